#include "table/OutlineViewHideableOutline.h"

#include "document/VLDocument.h"
#include "editing/BranchTreeProject.h"
#include "editing/ProjectOrganizer.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "model/TaskProtocol.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableDelegate.h"
#include "table/GanttTableHeaderView.h"
#include "table/GanttTableModel.h"
#include "table/TableCellEditor.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/controls/ControlPainting.h"

#include <QAccessible>
#include <QCursor>
#include <QDropEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QPainter>
#include <QScrollBar>
#include <QVariantMap>

#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {
constexpr double kMinimumStoredWidth = 20.0;
constexpr double kMaximumStoredWidth = 4000.0;
constexpr int kFitStartWidth = 30;
constexpr int kTitleFitMargin = 10;
} // namespace

OutlineViewHideableOutline::OutlineViewHideableOutline(QWidget *parent) : QTreeView(parent), m_columnMenu(this)
{
    m_header = new GanttTableHeaderView(this);
    setHeader(m_header);
    m_delegate = new GanttTableDelegate(this);
    setItemDelegate(m_delegate);
    m_delegate->watchHover(this);
    setUniformRowHeights(true);
    setSelectionBehavior(SelectRows);
    setSelectionMode(ExtendedSelection);
    setEditTriggers(EditKeyPressed);
    setDragEnabled(true);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    // Drops only from this outline: a drag from another document's outline is refused.
    setDragDropMode(InternalMove);
    setDefaultDropAction(Qt::MoveAction);
    // No style focus frame: it is drawn over the cells and tints their text and pictures; the row
    // marks the current row itself, under its cells.
    setAllColumnsShowFocus(false);
    setExpandsOnDoubleClick(false);
    setAnimated(false);
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    setFrameShape(QFrame::NoFrame);
    // The arrow over the table, whatever cursor the chart beside it set.
    viewport()->setCursor(Qt::ArrowCursor);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, AppColors::color(QStringLiteral("GanttFillColor")).toQColor());
    // Rows draw their own selection; the style's highlight would cover it.
    colors.setColor(QPalette::Highlight, Qt::transparent);
    colors.setColor(QPalette::HighlightedText, colors.color(QPalette::Text));
    setPalette(colors);

    m_header->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_header, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &position) { m_columnMenu.popup(m_header->mapToGlobal(position)); });
    connect(m_header, &GanttTableHeaderView::clicked, this, [this] { selectTasks({}); });
    connect(m_header, &GanttTableHeaderView::fitRequested, this,
            [this](int logical, bool titleFit) { sizeToFitColumn(logical, titleFit); });
    connect(m_header, &QHeaderView::sectionMoved, this, [this] {
        if (!m_restoringColumns)
            saveTableColumns();
    });
    connect(m_header, &QHeaderView::sectionResized, this, [this] {
        if (!m_restoringColumns)
            saveTableColumns();
    });
    connect(m_delegate, &GanttTableDelegate::commitRefused, this, &OutlineViewHideableOutline::commitRefused);
    connect(m_delegate, &GanttTableDelegate::commitRefused, this, &OutlineViewHideableOutline::showRefusal);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex &index) {
        if (!m_reloading && m_extendedDelegate)
            m_extendedDelegate->didExpandItem(index);
    });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex &index) {
        if (!m_reloading && m_extendedDelegate)
            m_extendedDelegate->didCollapseItem(index);
    });
}

OutlineViewHideableOutline::~OutlineViewHideableOutline()
{
    // The viewport still sends events while the base classes go; the delegate reads this view, so none
    // may reach it then.
    viewport()->removeEventFilter(m_delegate);
}

void OutlineViewHideableOutline::setDocument(VLDocument *document)
{
    m_document = document;
    m_commands.setDocument(document);
    m_delegate->setDocument(document);
    m_lastTappedTaskID = -1;
}

void OutlineViewHideableOutline::setTableModel(GanttTableModel *model)
{
    m_model = model;
    setModel(model);
}

// --- columns ---------------------------------------------------------------------------------------

void OutlineViewHideableOutline::createHideableColumnContextualMenu()
{
    m_columnMenu.clear();
    for (int logical = 0; logical < GanttTableColumns::count(); ++logical) {
        QAction *action = m_columnMenu.addAction(GanttTableColumns::title(logical));
        action->setCheckable(true);
        action->setChecked(true);
        action->setData(logical);
        // The title column carries the outline: it can't be hidden.
        if (GanttTableColumns::identifier(logical) == GanttTableColumns::kTitle)
            action->setEnabled(false);
        else
            connect(action, &QAction::triggered, this, [this, action] { menuItemPressed(action); });
    }
    applyColumnState(UserDefaults::standardUserDefaults().objectForKey(kStateKey));
}

void OutlineViewHideableOutline::applyColumnState(const QVariant &state)
{
    // Anything but a list is not a state: every column stays as it is.
    if (state.typeId() != QMetaType::QVariantList)
        return;
    QList<int> order;
    QList<double> widths;
    for (const QVariant &entry : state.toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        const QVariantMap map = entry.toMap();
        const int logical = GanttTableColumns::indexOf(map.value(QStringLiteral("title")).toString());
        if (logical < 0 || order.contains(logical))
            continue;
        bool ok = false;
        const double width = map.value(QStringLiteral("width")).toDouble(&ok);
        order.append(logical);
        widths.append(ok && width >= kMinimumStoredWidth && width <= kMaximumStoredWidth ? width : -1.0);
    }
    // A state without the title column would lose the outline's titles for good.
    const int title = GanttTableColumns::indexOf(GanttTableColumns::kTitle);
    if (!order.contains(title)) {
        order.prepend(title);
        widths.prepend(-1.0);
    }
    m_restoringColumns = true;
    for (int logical = 0; logical < GanttTableColumns::count(); ++logical) {
        const bool shown = order.contains(logical);
        m_header->setSectionHidden(logical, !shown);
        m_columnMenu.actions().at(logical)->setChecked(shown);
    }
    for (int i = 0; i < order.size(); ++i) {
        m_header->moveSection(m_header->visualIndex(order[i]), i);
        if (widths[i] > 0)
            m_header->resizeSection(order[i], int(widths[i]));
    }
    m_restoringColumns = false;
}

void OutlineViewHideableOutline::hideColumnWithIdentifiers(const QStringList &identifiers)
{
    m_restoringColumns = true;
    for (const QString &identifier : identifiers) {
        const int logical = GanttTableColumns::indexOf(identifier);
        if (logical < 0 || identifier == GanttTableColumns::kTitle || m_header->isSectionHidden(logical))
            continue;
        m_header->setSectionHidden(logical, true);
        if (logical < m_columnMenu.actions().size())
            m_columnMenu.actions().at(logical)->setChecked(false);
    }
    m_restoringColumns = false;
}

bool OutlineViewHideableOutline::isColumnShown(const QString &identifier) const
{
    const int logical = GanttTableColumns::indexOf(identifier);
    return logical >= 0 && !m_header->isSectionHidden(logical);
}

void OutlineViewHideableOutline::setColumnShown(const QString &identifier, bool shown)
{
    const int logical = GanttTableColumns::indexOf(identifier);
    if (logical < 0 || logical >= m_columnMenu.actions().size() || isColumnShown(identifier) == shown)
        return;
    QAction *action = m_columnMenu.actions().at(logical);
    if (!action->isEnabled())
        return;
    action->setChecked(shown);
    menuItemPressed(action);
}

void OutlineViewHideableOutline::menuItemPressed(QAction *action)
{
    const int logical = action->data().toInt();
    m_restoringColumns = true;
    if (m_header->isSectionHidden(logical)) {
        m_header->setSectionHidden(logical, false);
        // A column shown again joins at the right end.
        m_header->moveSection(m_header->visualIndex(logical), m_header->count() - 1);
        // As wide as its texts need at least (its editor's button beside them), never narrower than
        // a column's usual width.
        const int least = std::max(m_header->defaultSectionSize(), contentWidth(logical, true));
        if (m_header->sectionSize(logical) < least)
            m_header->resizeSection(logical, least);
    } else {
        m_header->setSectionHidden(logical, true);
    }
    m_restoringColumns = false;
    action->setChecked(!m_header->isSectionHidden(logical));
    viewport()->update();
    saveTableColumns();
}

QStringList OutlineViewHideableOutline::shownColumnIdentifiers() const
{
    QStringList shown;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (!m_header->isSectionHidden(logical))
            shown.append(GanttTableColumns::identifier(logical));
    }
    return shown;
}

void OutlineViewHideableOutline::saveTableColumns() const
{
    QVariantList state;
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (m_header->isSectionHidden(logical))
            continue;
        QVariantMap entry;
        entry.insert(QStringLiteral("title"), GanttTableColumns::identifier(logical));
        entry.insert(QStringLiteral("width"), double(m_header->sectionSize(logical)));
        state.append(entry);
    }
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    defaults.setObject(state, kStateKey);
    defaults.synchronize();
}

void OutlineViewHideableOutline::sizeToFitColumn(const QString &identifier, bool isTitleFit)
{
    const int logical = GanttTableColumns::indexOf(identifier);
    if (logical >= 0)
        sizeToFitColumn(logical, isTitleFit);
}

void OutlineViewHideableOutline::sizeToFitColumn(int logicalIndex, bool isTitleFit)
{
    if (!m_model || logicalIndex < 0 || logicalIndex >= GanttTableColumns::count())
        return;
    m_header->resizeSection(logicalIndex, contentWidth(logicalIndex, isTitleFit));
}

void OutlineViewHideableOutline::fitTitleColumnOnFirstLayout()
{
    m_titleFitPending = true;
    fitTitleColumnIfPending();
}

// The widths the texts of some columns need (their titles' too, with `isTitleFit`) in the rows shown,
// from the top down, a piece of rows at a time. A row's font is read once for all its columns, and
// one font's metrics serve every row drawn in it.
class OutlineViewHideableOutline::ColumnMeasure
{
public:
    ColumnMeasure(const OutlineViewHideableOutline &outline, const QList<int> &columns, bool isTitleFit)
        : m_outline(outline), m_columns(columns)
    {
        const int tree = outline.treePosition();
        for (const int logical : columns) {
            int width = kFitStartWidth;
            if (isTitleFit) {
                const QFontMetrics metrics(AppFonts::SFProTextLight12(), outline.m_header->viewport());
                width = metrics.horizontalAdvance(GanttTableColumns::title(logical)) + 2 * kTitleFitMargin;
            }
            m_widths.append(width);
            const TableCellEditor *editor = TableCellEditors::editorForColumn(GanttTableColumns::identifier(logical));
            m_extras.append(editor ? editor->editorExtraWidth() : 0);
            m_treeColumns.append(logical == tree || (tree < 0 && logical == 0));
        }
        m_next = outline.m_model->index(0, 0);
    }

    bool done() const { return !m_next.isValid(); }
    qint64 measured() const { return m_measured; }
    int width(int logical) const { return m_widths.value(m_columns.indexOf(logical), kFitStartWidth); }

    // Up to `rows` more rows (rows of collapsed groups are not shown and not measured).
    void measure(qint64 rows)
    {
        for (; m_next.isValid() && rows > 0; --rows, ++m_measured, m_next = m_outline.indexBelow(m_next)) {
            const int depth = depthOf(m_next);
            const QVariant font = m_next.data(Qt::FontRole);
            const QFont rowFont = font.isValid() ? font.value<QFont>() : QFont();
            if (!m_metrics || rowFont != m_font) {
                m_font = rowFont;
                // Measured at the resolution the text is drawn at.
                m_metrics.emplace(rowFont, m_outline.viewport());
            }
            for (qsizetype i = 0; i < m_columns.size(); ++i) {
                const QString text =
                    m_next.siblingAtColumn(m_columns[i]).data(GanttTableModel::MeasuredTextRole).toString();
                int candidate = GanttTableDelegate::textWidth(text, *m_metrics) + m_extras[i];
                if (m_treeColumns[i])
                    candidate += depth * m_outline.indentation();
                m_widths[i] = std::max(m_widths[i], candidate);
            }
        }
    }

private:
    // The rows come in outline order, so a row's parent lies on the path down to the row before it.
    int depthOf(const QModelIndex &row)
    {
        const QModelIndex parent = row.parent();
        while (!m_path.isEmpty() && m_path.last() != parent)
            m_path.removeLast();
        if (m_path.isEmpty()) {
            for (QModelIndex up = parent; up.isValid(); up = up.parent())
                m_path.prepend(up);
        }
        m_path.append(row);
        return int(m_path.size());
    }

    const OutlineViewHideableOutline &m_outline;
    QList<int> m_columns;
    QList<int> m_widths;
    QList<int> m_extras;
    QList<bool> m_treeColumns;
    QModelIndex m_next;
    QList<QModelIndex> m_path;
    QFont m_font;
    std::optional<QFontMetrics> m_metrics;
    qint64 m_measured = 0;
};

bool OutlineViewHideableOutline::fitIsDue() const
{
    // Not before it is laid out.
    return m_titleFitPending && m_model && isVisible() && m_model->rowCount() > 0
        && viewport()->width() >= 2 * m_header->defaultSectionSize();
}

void OutlineViewHideableOutline::holdPendingFit(bool held)
{
    m_fitHeld = held;
}

// On a first start the other columns take what their texts need, and the title column what its
// titles need, as far as the outline's width leaves room, never less than a column's usual width.
void OutlineViewHideableOutline::fitTitleColumnIfPending()
{
    if (!m_fitHeld && fitIsDue())
        fitPendingColumnsInPieces({});
}

bool OutlineViewHideableOutline::fitPendingColumnsInPieces(const std::function<bool(qint64, qint64)> &piece)
{
    // About a frame's worth of measuring on a large plan.
    constexpr qint64 kRowsPerPiece = 2048;
    if (!fitIsDue()) {
        m_fitHeld = false;
        return true;
    }
    const int title = GanttTableColumns::indexOf(GanttTableColumns::kTitle);
    QList<int> columns;
    for (int logical = 0; logical < m_header->count(); ++logical) {
        if (logical == title || !m_header->isSectionHidden(logical))
            columns.append(logical);
    }
    const qint64 total =
        m_document && m_document->project() ? qint64(m_document->project()->allTasks().size()) : m_model->rowCount();
    // While the pieces turn the event loop, a resize must not start a fit of its own.
    m_fitHeld = true;
    // Rows that come or go meanwhile (a reload the open announced) start the measure again.
    int changes = 0;
    const auto changed = [&changes] { ++changes; };
    const QList<QMetaObject::Connection> watches{
        connect(m_model, &QAbstractItemModel::modelReset, this, changed),
        connect(m_model, &QAbstractItemModel::layoutChanged, this, changed),
        connect(m_model, &QAbstractItemModel::rowsInserted, this, changed),
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, changed),
        connect(m_model, &QAbstractItemModel::rowsMoved, this, changed),
        connect(this, &QTreeView::expanded, this, changed),
        connect(this, &QTreeView::collapsed, this, changed),
    };
    const QPointer<OutlineViewHideableOutline> self(this);
    auto measure = std::make_unique<ColumnMeasure>(*this, columns, true);
    bool stopped = false;
    // Rows that keep changing are measured at once after a few new starts.
    bool inPieces = bool(piece);
    int restarts = 0;
    while (!measure->done()) {
        measure->measure(inPieces ? kRowsPerPiece : std::numeric_limits<qint64>::max());
        if (!inPieces || measure->done())
            continue;
        const int seen = changes;
        stopped = !piece(std::min(measure->measured(), total), total);
        if (!self)
            return false;
        if (stopped)
            break;
        if (changes != seen) {
            measure = std::make_unique<ColumnMeasure>(*this, columns, true);
            inPieces = ++restarts < 3;
        }
    }
    for (const QMetaObject::Connection &watch : watches)
        disconnect(watch);
    m_fitHeld = false;
    if (stopped)
        return false;
    m_titleFitPending = false;
    // Widths the program chose are no choice of the person's: a fit keeps nothing in the settings.
    const bool wasRestoring = std::exchange(m_restoringColumns, true);
    int others = 0;
    for (const int logical : columns) {
        if (logical == title || m_header->isSectionHidden(logical))
            continue;
        m_header->resizeSection(logical, measure->width(logical));
        others += m_header->sectionSize(logical);
    }
    const int room = viewport()->width() - others;
    const int least = m_header->defaultSectionSize();
    m_header->resizeSection(title, std::clamp(measure->width(title), least, std::max(least, room)));
    m_restoringColumns = wasRestoring;
    return true;
}

int OutlineViewHideableOutline::contentWidth(int logicalIndex, bool isTitleFit) const
{
    if (!m_model || logicalIndex < 0 || logicalIndex >= GanttTableColumns::count())
        return kFitStartWidth;
    ColumnMeasure measure(*this, {logicalIndex}, isTitleFit);
    measure.measure(std::numeric_limits<qint64>::max());
    return measure.width(logicalIndex);
}

void OutlineViewHideableOutline::sizeToFitAllColumn()
{
    for (const QString &identifier : shownColumnIdentifiers())
        sizeToFitColumn(identifier, true);
}

void OutlineViewHideableOutline::printView()
{
    m_restoringColumns = true;
    for (int logical = 0; logical < m_header->count(); ++logical)
        m_header->setSectionHidden(logical, false);
    m_restoringColumns = false;
    viewport()->update();
}

// --- rows ------------------------------------------------------------------------------------------

void OutlineViewHideableOutline::setRowHeight(int height)
{
    m_delegate->setRowHeight(std::max(1, height));
    doItemsLayout();
}

int OutlineViewHideableOutline::rowHeight() const
{
    return m_delegate->rowHeight();
}

void OutlineViewHideableOutline::reloadData()
{
    if (!m_model)
        return;
    m_model->reload();
    reloadExpandedStates();
    fitTitleColumnIfPending();
}

void OutlineViewHideableOutline::resizeEvent(QResizeEvent *event)
{
    QTreeView::resizeEvent(event);
    fitTitleColumnIfPending();
}

void OutlineViewHideableOutline::showEvent(QShowEvent *event)
{
    QTreeView::showEvent(event);
    fitTitleColumnIfPending();
}

void OutlineViewHideableOutline::reloadExpandedStates()
{
    const ProjectOrganizer *organizer = m_model ? m_model->organizer() : nullptr;
    if (!organizer || !m_model->accessReload())
        return;
    const Project *project = m_model->document() ? m_model->document()->project() : nullptr;
    if (!project)
        return;
    m_reloading = true;
    // Every group open unless the person collapsed it; after a reset the view only notes them. Tasks
    // are looked up by identifier: the tree may still hold a node whose task the project freed.
    std::function<void(const QList<BranchTreeProject *> &)> walk = [&](const QList<BranchTreeProject *> &nodes) {
        for (const BranchTreeProject *node : nodes) {
            const TaskProtocolMTG *task = node && node->group() ? project->taskFromID(node->taskID()) : nullptr;
            if (!task)
                continue;
            const QModelIndex index = m_model->indexForTask(node->taskID());
            setExpanded(index, !task->collapsedInUI());
            if (node->children())
                walk(*node->children());
        }
    };
    walk(organizer->objectsTree());
    m_reloading = false;
    applyOrganizerSelection();
}

void OutlineViewHideableOutline::followCollapsedState(const QList<qint64> &taskIDs)
{
    const Project *project = m_model && m_model->document() ? m_model->document()->project() : nullptr;
    if (!project)
        return;
    const bool wasReloading = std::exchange(m_reloading, true);
    for (qint64 id : taskIDs) {
        const TaskProtocolMTG *task = project->taskFromID(id);
        const QModelIndex index = task ? m_model->indexForTask(id) : QModelIndex();
        if (index.isValid() && isExpanded(index) == task->collapsedInUI())
            setExpanded(index, !task->collapsedInUI());
    }
    m_reloading = wasReloading;
}

void OutlineViewHideableOutline::applyOrganizerSelection()
{
    if (!m_model || !selectionModel())
        return;
    const ProjectOrganizer *organizer = m_model->organizer();
    // Runs of neighbouring rows become one range each: the selection model compares old and new
    // ranges pairwise, so one range per task would make selecting all of a large plan quadratic.
    std::vector<std::pair<QModelIndex, int>> shown;
    if (organizer) {
        shown.reserve(size_t(organizer->selectedTaskID().size()));
        for (qint64 id : organizer->selectedTaskID()) {
            const QModelIndex index = m_model->indexForTask(id);
            if (index.isValid())
                shown.emplace_back(index.parent(), index.row());
        }
    }
    std::sort(shown.begin(), shown.end());
    QItemSelection rows;
    const int last = m_model->columnCount() - 1;
    for (size_t first = 0; first < shown.size();) {
        size_t end = first + 1;
        while (end < shown.size() && shown[end].first == shown[first].first
               && shown[end].second <= shown[end - 1].second + 1)
            ++end;
        const QModelIndex &parent = shown[first].first;
        rows.append(QItemSelectionRange(m_model->index(shown[first].second, 0, parent),
                                        m_model->index(shown[end - 1].second, last, parent)));
        first = end;
    }
    // Mirroring an unchanged selection would only repaint.
    if (selectionModel()->selection() == rows)
        return;
    selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    viewport()->update();
}

void OutlineViewHideableOutline::redrawGrid(int first, int end)
{
    if (first < 0 || first >= end)
        return;
    viewport()->update();
}

void OutlineViewHideableOutline::drawRow(QPainter *painter, const QStyleOptionViewItem &option,
                                         const QModelIndex &index) const
{
    const int height = std::max(1, rowHeight());
    const QRect band(0, option.rect.y(), viewport()->width(), option.rect.height());
    const int visualRow = (option.rect.top() + verticalOffset()) / height;
    // The viewport has filled itself with its base colour already; a row of that colour is not filled
    // again.
    const QColor fill = AppColors::color(QStringLiteral("GanttFillColor")).toQColor();
    const QColor zebra = visualRow % 2 == 1 ? AppColors::color(QStringLiteral("GanttZebraColor")).toQColor() : QColor();
    // The zebra tint over the base colour is one colour: the band takes it in one fill.
    if (const QColor tinted = zebra.isValid() ? ControlPainting::blendedOver(*painter, zebra, fill) : QColor();
        tinted.isValid()) {
        painter->fillRect(band, tinted);
    } else {
        if (!viewport()->autoFillBackground() || viewport()->palette().color(viewport()->backgroundRole()) != fill)
            painter->fillRect(band, fill);
        if (zebra.isValid())
            painter->fillRect(band, zebra);
    }
    const QItemSelectionModel *selection = selectionModel();
    if (selection && selection->isSelected(index)) {
        painter->fillRect(band, AppColors::color(QStringLiteral("GanttSelectRowColor")).toQColor());
        // A run of selected rows is one block: a border above its first row and below its last.
        const QColor border = AppColors::color(QStringLiteral("GanttRowBorderColor")).toQColor();
        const QModelIndex above = indexAbove(index);
        const QModelIndex below = indexBelow(index);
        ControlPainting::fillRowBorders(*painter, QRectF(band), !above.isValid() || !selection->isSelected(above),
                                        !below.isValid() || !selection->isSelected(below), border);
    } else if (hasFocus() && currentIndex().isValid() && currentIndex().row() == index.row()
               && currentIndex().parent() == index.parent()) {
        // Where the keys act, though nothing is selected there.
        const QColor border = AppColors::color(QStringLiteral("GanttRowBorderColor")).toQColor();
        painter->save();
        painter->setPen(QPen(border, 1.0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(QRectF(band).adjusted(0.5, 0.5, -0.5, -0.5));
        painter->restore();
    }
    QTreeView::drawRow(painter, option, index);
}

void OutlineViewHideableOutline::updateRowOf(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QRect cell = visualRect(index);
    if (cell.isValid())
        viewport()->update(QRect(0, cell.top(), viewport()->width(), cell.height()));
}

void OutlineViewHideableOutline::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    QTreeView::currentChanged(current, previous);
    updateRowOf(previous);
    updateRowOf(current);
}

void OutlineViewHideableOutline::focusInEvent(QFocusEvent *event)
{
    QTreeView::focusInEvent(event);
    updateRowOf(currentIndex());
}

void OutlineViewHideableOutline::focusOutEvent(QFocusEvent *event)
{
    QTreeView::focusOutEvent(event);
    updateRowOf(currentIndex());
}

void OutlineViewHideableOutline::dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                                             const QList<int> &roles)
{
    // The tree view finds each row of an announcement by a search through its rows, which for the
    // outline's very first row goes through every row there is, and a re-dating pass announces runs
    // of rows on every move of a bar. Rows of one height whose values changed change no height and no
    // children: the rows of the run in view are repainted, found by their place. An open editor or an
    // assistive tool still goes the tree view's way.
    const bool run = topLeft.isValid() && bottomRight.isValid() && topLeft.row() < bottomRight.row()
                     && topLeft.parent() == bottomRight.parent() && uniformRowHeights() && state() != EditingState
                     && !QAccessible::isActive() && header()->logicalIndexAt(0) >= 0;
    if (!run) {
        QTreeView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    const QModelIndex parent = topLeft.parent();
    const int height = std::max(1, rowHeight());
    const int width = viewport()->width();
    QRegion dirty;
    for (int top = -(verticalOffset() % height); top < viewport()->height(); top += height) {
        const QModelIndex shown = indexAt(QPoint(0, std::max(0, top)));
        if (!shown.isValid())
            break;
        if (shown.row() >= topLeft.row() && shown.row() <= bottomRight.row() && shown.parent() == parent)
            dirty += QRect(0, top, width, height);
    }
    if (!dirty.isEmpty())
        viewport()->update(dirty);
}

void OutlineViewHideableOutline::drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const
{
    // In a title column too narrow for the triangle and some of the title, the triangle goes.
    const int tree = std::max(0, treePosition());
    const int needed = rect.right() - columnViewportPosition(tree) + 20;
    if (columnWidth(tree) < needed)
        return;
    if (!m_model || !m_model->hasChildren(index))
        return;
    const DataContainer *data = m_document ? m_document->dataContainer() : nullptr;
    if (!data)
        return;
    // The group's own pictures: folded while collapsed, unfolded while expanded, in the last indent.
    const QImage &image = data->groupArrowImage(!isExpanded(index));
    if (image.isNull())
        return;
    const int box = std::max(1, indentation());
    const int side = std::min({box, rect.height(), 16});
    const QRect slot(rect.right() + 1 - box, rect.top(), box, rect.height());
    const QRect target(slot.center().x() - side / 2 + 1, slot.center().y() - side / 2 + 1, side, side);
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(target, image);
    painter->restore();
}

// --- selection and clicks --------------------------------------------------------------------------

QItemSelectionModel::SelectionFlags OutlineViewHideableOutline::selectionCommand(const QModelIndex &, const QEvent *) const
{
    // The selection changes only through the organizer.
    return QItemSelectionModel::NoUpdate;
}

void OutlineViewHideableOutline::closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint)
{
    // A commit may reload the rows, which takes their editors away: the close that follows the commit
    // (Return's, Tab's, a loss of focus's) then finds its editor gone, and has nothing left to do.
    const QModelIndex edited = m_delegate && editor ? m_delegate->editedIndex(editor) : QModelIndex();
    if (editor && (!edited.isValid() || indexWidget(edited) != editor)) {
        if (state() == EditingState && !indexWidget(currentIndex()))
            setState(NoState);
        return;
    }
    // Tab and Backtab end the edit on its row. The view would move its current row to the next one by
    // itself, past the organizer, and leave the chart and the inspector on the edited row.
    if (hint == QAbstractItemDelegate::EditNextItem || hint == QAbstractItemDelegate::EditPreviousItem)
        hint = QAbstractItemDelegate::NoHint;
    QTreeView::closeEditor(editor, hint);
}

void OutlineViewHideableOutline::selectTasks(const QList<qint64> &ids) const
{
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("SelectTask"), QVariant::fromValue(ids),
                                                         m_document);
}

void OutlineViewHideableOutline::tapTask(qint64 taskID, Qt::KeyboardModifiers modifiers)
{
    const ProjectOrganizer *organizer = m_model ? m_model->organizer() : nullptr;
    if (!organizer)
        return;
    QList<qint64> selection = organizer->selectedTaskID();
    const qint64 anchor = lastTappedTaskID();
    if (modifiers & Qt::ControlModifier) {
        if (selection.contains(taskID))
            selection.removeAll(taskID);
        else
            selection.append(taskID);
        m_lastTappedTaskID = taskID;
    } else if ((modifiers & Qt::ShiftModifier) && anchor >= 0 && shownIndex(anchor).isValid()) {
        // The shown rows from the anchor to the clicked one, in row order.
        const QModelIndex from = shownIndex(anchor);
        const QModelIndex to = m_model->indexForTask(taskID);
        const bool downwards = visualRect(from).top() <= visualRect(to).top();
        selection.clear();
        for (QModelIndex row = downwards ? from : to; row.isValid(); row = indexBelow(row)) {
            selection.append(GanttTableModel::taskID(row));
            if (GanttTableModel::taskID(row) == GanttTableModel::taskID(downwards ? to : from))
                break;
        }
    } else {
        selection = {taskID};
        m_lastTappedTaskID = taskID;
    }
    selectTasks(selection);
}

qint64 OutlineViewHideableOutline::lastTappedTaskID() const
{
    const ProjectOrganizer *organizer = m_model ? m_model->organizer() : nullptr;
    if (!organizer || !m_document || !m_document->project())
        return -1;
    const QList<qint64> &selection = organizer->selectedTaskID();
    if (m_lastTappedTaskID >= 0 && m_document->project()->taskFromID(m_lastTappedTaskID)
        && (selection.isEmpty() || selection.contains(m_lastTappedTaskID)))
        return m_lastTappedTaskID;
    for (auto it = selection.crbegin(); it != selection.crend(); ++it) {
        if (m_document->project()->taskFromID(*it))
            return *it;
    }
    return -1;
}

void OutlineViewHideableOutline::showRefusal(const QString &message)
{
    if (message.isEmpty())
        return;
    if (!m_refusal) {
        m_refusal = new QLabel(viewport());
        m_refusal->setWordWrap(true);
        m_refusal->setMargin(4);
        m_refusal->setForegroundRole(QPalette::ToolTipText);
        m_refusal->setBackgroundRole(QPalette::ToolTipBase);
        m_refusal->setAutoFillBackground(true);
        m_refusal->setFrameShape(QFrame::Box);
        m_refusal->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_refusalTimer.setSingleShot(true);
        connect(&m_refusalTimer, &QTimer::timeout, this, &OutlineViewHideableOutline::hideRefusal);
    }
    m_refusal->setText(message);
    // Under the cell just edited, within the outline; above it when the cell is at the bottom.
    const QRect cell = visualRect(currentIndex());
    const int width = std::max(120, std::min(360, viewport()->width() - std::max(0, cell.left()) - 4));
    m_refusal->setFixedWidth(width);
    m_refusal->adjustSize();
    const int x = std::clamp(cell.isValid() ? cell.left() : 0, 0, std::max(0, viewport()->width() - width));
    int y = cell.isValid() ? cell.bottom() + 1 : 0;
    if (y + m_refusal->height() > viewport()->height() && cell.isValid())
        y = std::max(0, cell.top() - m_refusal->height());
    m_refusal->move(x, y);
    m_refusal->show();
    m_refusal->raise();
    m_refusalShown = true;
    // A click elsewhere that ended the edit must not take it away at once: it goes with the next
    // key, edit or scroll, or after time enough to read it.
    m_refusalTimer.start(std::max(8000, int(message.size()) * 80));
}

void OutlineViewHideableOutline::hideRefusal()
{
    m_refusalTimer.stop();
    if (m_refusal)
        m_refusal->hide();
    m_refusalShown = false;
}

bool OutlineViewHideableOutline::edit(const QModelIndex &index, EditTrigger trigger, QEvent *event)
{
    const bool started = QTreeView::edit(index, trigger, event);
    if (started)
        hideRefusal();
    return started;
}

void OutlineViewHideableOutline::scrollContentsBy(int dx, int dy)
{
    hideRefusal();
    QTreeView::scrollContentsBy(dx, dy);
}

void OutlineViewHideableOutline::mousePressEvent(QMouseEvent *event)
{
    m_mouseDragged = false;
    m_pressKeptSelection = false;
    m_pressedTaskID = -1;
    const QModelIndex index = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        if (!index.isValid()) {
            // A click below the last row clears the selection in the table and the chart.
            selectTasks({});
        } else {
            const qint64 id = GanttTableModel::taskID(index);
            const ProjectOrganizer *organizer = m_model->organizer();
            const bool selected = organizer && organizer->selectedTaskID().contains(id);
            m_pressedTaskID = id;
            // A plain press on one of several selected rows may start dragging them all.
            if (event->modifiers() == Qt::NoModifier && selected && organizer->selectedTaskID().size() > 1)
                m_pressKeptSelection = true;
            else
                tapTask(id, event->modifiers());
        }
    }
    QTreeView::mousePressEvent(event);
}

void OutlineViewHideableOutline::mouseReleaseEvent(QMouseEvent *event)
{
    QTreeView::mouseReleaseEvent(event);
    const qint64 pressed = m_pressedTaskID;
    m_pressedTaskID = -1;
    if (m_mouseDragged) {
        // The release ended a drag of rows: no click.
        m_mouseDragged = false;
        return;
    }
    const QPoint position = event->position().toPoint();
    const QModelIndex index = indexAt(position);
    if (event->button() != Qt::LeftButton || !index.isValid() || GanttTableModel::taskID(index) != pressed)
        return;
    if (m_pressKeptSelection)
        tapTask(pressed, Qt::NoModifier);
    m_pressKeptSelection = false;
    // The disclosure triangle's area opens and closes the group; it edits nothing.
    if (position.x() < visualRect(index).left())
        return;
    if (m_extendedDelegate)
        m_extendedDelegate->didMouseClickedRow(index);
}

void OutlineViewHideableOutline::mouseDoubleClickEvent(QMouseEvent *event)
{
    QTreeView::mouseDoubleClickEvent(event);
}

void OutlineViewHideableOutline::contextMenuEvent(QContextMenuEvent *event)
{
    // The row under a right click becomes the selection, then the window shows its context menu here
    // (the event goes no further, to no tool bar's own menu).
    const QModelIndex index = indexAt(event->pos());
    if (index.isValid()) {
        m_lastTappedTaskID = GanttTableModel::taskID(index);
        selectTasks({m_lastTappedTaskID});
    }
    event->accept();
    emit contextMenuRequested(event->globalPos());
}

// --- keyboard --------------------------------------------------------------------------------------

QModelIndex OutlineViewHideableOutline::shownIndex(qint64 taskID) const
{
    if (!m_model)
        return {};
    QModelIndex index = m_model->indexForTask(taskID);
    // Inside a collapsed group the row shown is that of the outermost collapsed ancestor.
    QModelIndex shown = index;
    for (QModelIndex up = index.parent(); up.isValid(); up = up.parent()) {
        if (!isExpanded(up))
            shown = up;
    }
    return shown;
}

qint64 OutlineViewHideableOutline::moveUpTaskID(qint64 taskID) const
{
    const QModelIndex from = shownIndex(taskID);
    if (!from.isValid())
        return taskID;
    const QModelIndex above = from == m_model->indexForTask(taskID) ? indexAbove(from) : from;
    return above.isValid() ? GanttTableModel::taskID(above) : taskID;
}

qint64 OutlineViewHideableOutline::moveDownTaskID(qint64 taskID) const
{
    const QModelIndex from = shownIndex(taskID);
    if (!from.isValid())
        return taskID;
    const QModelIndex below = indexBelow(from);
    return below.isValid() ? GanttTableModel::taskID(below) : taskID;
}

void OutlineViewHideableOutline::moveUpRow()
{
    moveSelectionTo([this](qint64 start) { return moveUpTaskID(start); });
}

void OutlineViewHideableOutline::moveDownRow()
{
    moveSelectionTo([this](qint64 start) { return moveDownTaskID(start); });
}

void OutlineViewHideableOutline::moveSelectionTo(const std::function<qint64(qint64)> &neighbour)
{
    const qint64 start = lastTappedTaskID();
    if (start < 0)
        return;
    const qint64 target = neighbour(start);
    if (target == start)
        return;
    m_lastTappedTaskID = target;
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("MoveRowToVisibleRect"), target, m_document);
    selectTasks({target});
    scrollTo(m_model->indexForTask(target));
}

void OutlineViewHideableOutline::keyPressEvent(QKeyEvent *event)
{
    hideRefusal();
    if (state() == EditingState) {
        QTreeView::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A new ordinary task after the selection.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("WillAddTask"), kTaskKind, m_document);
        event->accept();
        return;
    case Qt::Key_Up:
        moveUpRow();
        event->accept();
        return;
    case Qt::Key_Down:
        moveDownRow();
        event->accept();
        return;
    default:
        QTreeView::keyPressEvent(event);
    }
}

// --- drag and drop ---------------------------------------------------------------------------------

void OutlineViewHideableOutline::startDrag(Qt::DropActions supportedActions)
{
    m_mouseDragged = true;
    QTreeView::startDrag(supportedActions);
}

void OutlineViewHideableOutline::dropEvent(QDropEvent *event)
{
    QTreeView::dropEvent(event);
    // The organizer moved the tasks and the outline was reloaded; reported as a copy, the view does
    // not remove the source rows a second time.
    if (event->isAccepted())
        event->setDropAction(Qt::CopyAction);
}
