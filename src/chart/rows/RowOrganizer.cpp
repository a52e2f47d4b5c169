#include "chart/rows/RowOrganizer.h"

#include "chart/axis/ChartAxis.h"
#include "chart/bars/PGRow.h"
#include "editing/GroupFolding.h"
#include "editing/ProjectOrganizer.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/MemoryShortage.h"
#include "platform/NotificationCenter.h"

#include <QGraphicsScene>

#include <algorithm>
#include <vector>

namespace {
// Rows this far above or below the view get their labels laid out as well.
constexpr double kLabelMargin = 200.0;

// The shown tasks in outline order. Their outline positions nearly always give that order already:
// ordered by those numbers and checked pair by pair, a large plan skips the full sort of its outline
// numbers, which costs several times more. Any pair out of order or alike falls back to that sort.
QList<qint64> shownTaskIDsInOutlineOrder(const Project &project)
{
    const QHash<qint64, TaskProtocolMTG *> &shown = project.tasks();
    struct Entry
    {
        qint64 position;
        const TaskProtocolMTG *task;
    };
    std::vector<Entry> entries;
    entries.reserve(size_t(shown.size()));
    for (auto it = shown.cbegin(); it != shown.cend(); ++it) {
        // As the sort does: the tasks the identifiers name, those without one left out.
        if (const TaskProtocolMTG *task = project.taskFromID(it.key()))
            entries.push_back({task->currentPosition(), task});
    }
    std::sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.position < b.position; });
    for (size_t i = 1; i < entries.size(); ++i) {
        if (Project::compareWBS(entries[i - 1].task->WBSString(), entries[i].task->WBSString()) >= 0)
            return project.taskIDsSortedByWBS(shown.keys());
    }
    QList<qint64> ids;
    ids.reserve(qsizetype(entries.size()));
    for (const Entry &entry : entries)
        ids.append(entry.task->uniqueID());
    return ids;
}
} // namespace

RowOrganizer::RowOrganizer(VLDocument *document, QGraphicsScene *scene, const ChartAxis *axis)
    : m_document(document), m_scene(scene), m_axis(axis), m_taskMetrics(QFont()), m_groupMetrics(QFont())
{
    if (DataContainer *container = document ? document->dataContainer() : nullptr) {
        m_taskFont = container->fontForTaskInfoLabels(nullptr);
        m_arrowToLeft = container->arrowToLeftImage();
        m_arrowToRight = container->arrowToRightImage();
    }
    if (Project *p = project()) {
        for (const auto &[id, task] : p->allTasks()) {
            if (task->isGroup()) {
                m_groupFont = document->dataContainer()->fontForTaskInfoLabels(task.get());
                break;
            }
        }
    }
    if (m_groupFont == QFont())
        m_groupFont = m_taskFont;
    m_taskMetrics = QFontMetricsF(m_taskFont);
    m_groupMetrics = QFontMetricsF(m_groupFont);
    // Rows span the whole axis and move together when a group collapses; a BSP index would re-file
    // every moved row in every leaf it crosses, which makes a collapse quadratic in the rows.
    m_hadScene = scene != nullptr;
    if (m_scene)
        m_scene->setItemIndexMethod(QGraphicsScene::NoIndex);
    if (document)
        document->setRowOrganizer(this);
    // Folding is followed even while the chart's pane is hidden, so that it never shows stale rows.
    NotificationCenter::defaultCenter().addObserver(
        static_cast<const void *>(&m_collapseFollower), GroupFolding::kChanged,
        [this](const Notification &n) {
            if (n.isForDocument(m_document))
                followCollapsedState(n.identifiers());
        });
}

RowOrganizer::~RowOrganizer()
{
    NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(&m_collapseFollower));
    removeNotifications();
    if (m_document && m_document->rowOrganizer() == this)
        m_document->setRowOrganizer(nullptr);
    // Without the scene the rows went with it.
    if (m_hadScene && !m_scene)
        return;
    for (PGRow *row : std::as_const(m_rows)) {
        if (row->scene())
            row->scene()->removeItem(row);
        delete row;
    }
    m_bands.forEach([](ChartBand *band) { delete band; });
}

Project *RowOrganizer::project() const
{
    return m_document ? m_document->project() : nullptr;
}

double RowOrganizer::rowHeight() const
{
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    return settings ? double(settings->verticalScale()) : 30.0;
}

double RowOrganizer::contentWidth() const
{
    return (m_axis ? m_axis->canvasWidth() : 0.0) + m_extraWidth;
}

QFont RowOrganizer::labelFontFor(const TaskProtocolMTG *task) const
{
    return task && task->isGroup() ? m_groupFont : m_taskFont;
}

const QFontMetricsF &RowOrganizer::metricsFor(const QFont &font) const
{
    return font == m_groupFont ? m_groupMetrics : m_taskMetrics;
}

QRectF RowOrganizer::visibleRect() const
{
    return m_hooks.visibleRect ? m_hooks.visibleRect() : QRectF();
}

void RowOrganizer::fileRow(PGRow *row)
{
    // A row not in any scene yet (just made) comes into ours with its band.
    if (!m_scene || !row || (row->scene() && row->scene() != m_scene))
        return;
    const QRectF bounds = row->boundingRect().translated(row->pos());
    ChartBand *band = m_bands.bandFor(bounds, [this](ChartBand *made) { m_scene->addItem(made); });
    if (row->parentItem() != band)
        row->setParentItem(band);
}

PGRow *RowOrganizer::makeRow()
{
    // Not put in the scene here: its first frame hangs it in its band. An item of the scene's top level
    // has the scene renumber every other one whenever a band is added, and a large plan adds hundreds.
    return new PGRow(m_document, this);
}

void RowOrganizer::removeRow(PGRow *row)
{
    if (row->scene())
        row->scene()->removeItem(row);
    delete row;
}

bool RowOrganizer::dropRows(qsizetype count)
{
    // Nothing finds a row any more while the others wait for their turn.
    m_visibleRows.clear();
    forgetAllRowsForTasks(0);
    m_selectedRowsIndex.clear();
    // In the order they were made, which is the scene's: each leaves the front of its list at no cost.
    for (; count > 0 && !m_rows.isEmpty(); --count)
        removeRow(m_rows.takeFirst());
    return !m_rows.isEmpty();
}

void RowOrganizer::reBuildAllRows()
{
    Project *p = project();
    QList<qint64> ids;
    if (p)
        ids = shownTaskIDsInOutlineOrder(*p);
    const qsizetype count = ids.size();
    while (m_rows.size() > count)
        removeRow(m_rows.takeLast());
    m_rows.reserve(count);
    while (m_rows.size() < count)
        m_rows.append(makeRow());

    forgetAllRowsForTasks(count);
    const double width = contentWidth();
    const double height = rowHeight();
    for (qsizetype i = 0; i < count; ++i) {
        PGRow *row = m_rows.at(i);
        // Where the stacking below puts it while no row is hidden: new rows start in the band of their
        // place, not all in the first one, which their moves out of it would make quadratic.
        row->setFrame(QRectF(0.0, kHeaderHeight + double(i) * height, width, height));
        row->setRowOrganizer(this);
        row->setHiddenRow(false);
        row->setTaskId(ids.at(i));
        // The bar is laid out once, after the rows are stacked.
        row->markLabelsDirty();
        keepRowForTask(ids.at(i), row);
    }
    // The collapsed flags live in the tasks: one pass hides what they hide, whatever row each landed on.
    applyCollapsedState();
    scaleReBuildAllRows();
}

void RowOrganizer::restack()
{
    const double height = rowHeight();
    const double width = contentWidth();
    m_visibleRows.clear();
    double y = kHeaderHeight;
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        PGRow *row = m_rows.at(i);
        const bool shown = !row->isHiddenRow();
        if (i > 0 && shown)
            y += height;
        if (shown)
            m_visibleRows.append(row);
        row->setFrame(QRectF(0.0, y, width, height));
    }

    m_selectedRowsIndex.clear();
    if (m_document) {
        QHash<const PGRow *, qint64> positions;
        MemoryShortage::growing([&] {
            positions.reserve(m_visibleRows.size());
            for (qsizetype i = 0; i < m_visibleRows.size(); ++i)
                positions.insert(m_visibleRows.at(i), i);
        });
        for (qint64 id : m_document->editingOrganizer()->selectedTaskID()) {
            const PGRow *row = m_rowsToTasksIdsDict.value(id);
            const auto found = row ? positions.constFind(row) : positions.constEnd();
            if (found != positions.constEnd())
                m_selectedRowsIndex.append(found.value());
        }
        std::sort(m_selectedRowsIndex.begin(), m_selectedRowsIndex.end());
        m_selectedRowsIndex.erase(std::unique(m_selectedRowsIndex.begin(), m_selectedRowsIndex.end()),
                                  m_selectedRowsIndex.end());
        if (m_document->ganttView())
            m_document->ganttView()->updateGrid();
    }
}

void RowOrganizer::scaleReBuildAllRows()
{
    restack();
    for (PGRow *row : std::as_const(m_rows)) {
        row->setRowOrganizer(this);
        row->scaleRowRefreshment();
    }
    // The canvas follows the number of rows, or the chart scrolls less far than the outline.
    if (m_hooks.fitAllParentViewsToContent)
        m_hooks.fitAllParentViewsToContent();
}

void RowOrganizer::drawAllRows()
{
    for (PGRow *row : std::as_const(m_rows)) {
        if (!row->scene() && m_scene)
            m_scene->addItem(row);
        const TaskProtocolMTG *task = row->task();
        // Rows of nested tasks lie above top-level rows.
        row->setZValue(task && task->father() != -1 ? 1.0 : 0.0);
    }
}

void RowOrganizer::reDrawAllRow()
{
    // Each critical-path pass asks for this: of a large plan only the rows in view are laid out now.
    const QRectF visible = visibleRect();
    for (PGRow *row : std::as_const(m_rows)) {
        if (isNearView(row, visible))
            row->framesRefreshment();
        else
            row->markBarStale();
    }
    if (m_hooks.reBuildConnections)
        m_hooks.reBuildConnections();
}

void RowOrganizer::makeRowsWiderToTheRightIn(double extraWidth)
{
    m_extraWidth += extraWidth;
    // Rows read the widening with their frames. Only once some row's bounds no longer reach is every
    // row set again, and its bounds with it: once in a growth by half.
    if (m_extraWidth <= m_rowWidthLimit)
        return;
    m_rowWidthLimit = std::numeric_limits<double>::infinity();
    for (PGRow *row : std::as_const(m_rows))
        row->settleWidth();
}

void RowOrganizer::reBuildConnections()
{
    if (m_hooks.reBuildConnections)
        m_hooks.reBuildConnections();
}

void RowOrganizer::reDrawConnectionsForRows(const QList<PGRow *> &rows, PGRow *groupRow)
{
    if (!m_hooks.reBuildRowConnections)
        return;
    QList<PGRow *> all = rows;
    if (groupRow)
        all.append(groupRow);
    m_hooks.reBuildRowConnections(all);
}

void RowOrganizer::refreshRowWithConnections(PGRow *row, bool reloadConnection)
{
    if (!row)
        return;
    row->framesRefreshment();
    if (reloadConnection)
        reDrawConnectionsForRows({row}, nullptr);
}

void RowOrganizer::refreshAllRowsWithConnectionsExceptRow(const PGRow *row)
{
    for (PGRow *other : std::as_const(m_rows)) {
        if (other != row)
            refreshRowWithConnections(other, true);
    }
}

void RowOrganizer::keepRowForTask(qint64 taskID, PGRow *row)
{
    MemoryShortage::growing([&] { m_rowsToTasksIdsDict.insert(taskID, row); });
    if (taskID < 0)
        return;
    const size_t at = size_t(taskID);
    if (at >= m_rowSlots.size()) {
        // Identifiers are handed out from 0 up: slots for a few times the rows kept cover them all,
        // and one far beyond stays hashed only.
        const size_t limit = 4 * size_t(m_rowsToTasksIdsDict.size()) + 1024;
        if (at >= limit)
            return;
        const size_t oldSize = m_rowSlots.size();
        m_rowSlots.resize(std::min(limit, std::max(at + 1, 2 * oldSize)), nullptr);
        // Identifiers kept while beyond the slots come into them.
        for (auto it = m_rowsToTasksIdsDict.cbegin(); it != m_rowsToTasksIdsDict.cend(); ++it) {
            if (it.key() >= qint64(oldSize) && it.key() < qint64(m_rowSlots.size()))
                m_rowSlots[size_t(it.key())] = it.value();
        }
        return;
    }
    m_rowSlots[at] = row;
}

PGRow *RowOrganizer::forgetRowForTask(qint64 taskID)
{
    if (taskID >= 0 && taskID < qint64(m_rowSlots.size()))
        m_rowSlots[size_t(taskID)] = nullptr;
    return m_rowsToTasksIdsDict.take(taskID);
}

void RowOrganizer::forgetAllRowsForTasks(qsizetype expected)
{
    m_rowsToTasksIdsDict.clear();
    m_rowsToTasksIdsDict.reserve(expected);
    std::fill(m_rowSlots.begin(), m_rowSlots.end(), nullptr);
}

PGRow *RowOrganizer::rowAtTask(const TaskProtocolMTG *task) const
{
    if (!task)
        return nullptr;
    PGRow *row = m_rowsToTasksIdsDict.value(task->uniqueID());
    return row && row->task() == task ? row : nullptr;
}

PGRow *RowOrganizer::rowAtPoint(QPointF point) const
{
    if (m_rows.isEmpty() || point.y() < kHeaderHeight)
        return nullptr;
    // Rows are stacked in order, so the first row whose bottom reaches the point is found by halving.
    const auto it = std::lower_bound(m_rows.cbegin(), m_rows.cend(), point.y(),
                                     [](const PGRow *row, double y) { return row->frame().bottom() < y; });
    if (it == m_rows.cend())
        return nullptr;
    const QRectF frame = (*it)->frame();
    return frame.top() <= point.y() && point.y() <= frame.bottom() ? *it : nullptr;
}

PGRow *RowOrganizer::lastTappedRow() const
{
    return m_lastTappedTaskID ? m_rowsToTasksIdsDict.value(*m_lastTappedTaskID) : nullptr;
}

void RowOrganizer::setLastTappedRow(PGRow *row)
{
    m_lastTappedTaskID = row ? std::optional<qint64>(row->taskId()) : std::nullopt;
}

PGRow *RowOrganizer::lastSelectedRow() const
{
    return m_lastSelectedTaskID ? m_rowsToTasksIdsDict.value(*m_lastSelectedTaskID) : nullptr;
}

void RowOrganizer::setLastSelectedRow(PGRow *row)
{
    m_lastSelectedTaskID = row ? std::optional<qint64>(row->taskId()) : std::nullopt;
}

void RowOrganizer::setOptionHeld(bool held)
{
    if (held == m_optionHeld)
        return;
    m_optionHeld = held;
    for (PGRow *row : std::as_const(m_rows)) {
        row->markLabelsDirty();
        row->update();
    }
    refreshTaskInfoViews();
}

void RowOrganizer::refreshTaskInfoViews()
{
    const QRectF rect = visibleRect();
    if (rect.isNull()) {
        for (PGRow *row : std::as_const(m_rows))
            row->markLabelsDirty();
        return;
    }
    refreshTaskInfoViewsForRect(rect);
    for (PGRow *row : std::as_const(m_rows)) {
        if (!row->labelsBuilt())
            row->markLabelsDirty();
    }
}

void RowOrganizer::refreshTaskInfoViewsCompletedChanged(bool completedChanged)
{
    for (PGRow *row : std::as_const(m_rows)) {
        row->setCompletedChanged(completedChanged);
        row->markLabelsDirty();
        row->update();
    }
    refreshTaskInfoViewsForRect(visibleRect());
}

void RowOrganizer::refreshTaskInfoViewsForRect(const QRectF &rect)
{
    if (rect.isNull())
        return;
    const double top = rect.top() - kLabelMargin;
    const double bottom = rect.bottom() + kLabelMargin;
    auto it = std::lower_bound(m_rows.cbegin(), m_rows.cend(), top,
                               [](const PGRow *row, double y) { return row->frame().bottom() < y; });
    for (; it != m_rows.cend() && (*it)->frame().top() <= bottom; ++it) {
        PGRow *row = *it;
        if (row->isHiddenRow())
            continue;
        row->refreshSideViews();
    }
}

void RowOrganizer::setFramesForInfoViewsForPdfPrint()
{
    m_wholeChartPrinted = true;
    for (PGRow *row : std::as_const(m_rows))
        row->setFramesForInfoViewsForPDF();
}

void RowOrganizer::refreshTreeTasks()
{
    if (!m_document)
        return;
    m_document->editingOrganizer()->refreshTreeTasks();
}

void RowOrganizer::insertTaskToTree(TaskProtocolMTG *task, qint64 afterTaskID, qint64 fatherID)
{
    if (!m_document || !task)
        return;
    ProjectOrganizer *organizer = m_document->editingOrganizer();
    BranchTreeProject *afterNode = afterTaskID != -1 ? organizer->nodeForTask(afterTaskID) : nullptr;
    BranchTreeProject *fatherNode = fatherID != -1 ? organizer->nodeForTask(fatherID) : nullptr;
    if (!afterNode) {
        organizer->addTaskToTree(task, -1, fatherNode);
        return;
    }
    const bool afterIsSibling = afterNode->task() && afterNode->task()->father() == fatherID;
    organizer->addTaskToTree(task, afterIsSibling ? afterTaskID : task->father(), fatherNode);
}
