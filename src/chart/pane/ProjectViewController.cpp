#include "chart/pane/ProjectViewController.h"

#include "chart/commands/ChartEditActions.h"
#include "chart/commands/ChartEditingCommands.h"
#include "chart/rows/ChartRowKeeper.h"
#include "chart/mouse/RowMouseTracking.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/pane/GanttView.h"
#include "chart/axis/GanttHeaderView.h"
#include "chart/pane/GanttScrollViews.h"
#include "chart/bars/PGRow.h"
#include "chart/load/ResourceLoadView.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/GraphGeneration.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "table/GanttTableViewController.h"
#include "appearance/AppColors.h"
#include "document/VLDocument.h"
#include "platform/HeapReserve.h"
#include "platform/IdentifierLists.h"
#include "platform/MemoryShortage.h"
#include "platform/NotificationCenter.h"
#include "worktime/VLCalendar.h"

#include <QEvent>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <cmath>

ProjectViewController::ProjectViewController(VLDocument *document, QWidget *parent)
    : QWidget(parent), m_document(document)
{
    setAutoFillBackground(true);
    QPalette own = palette();
    own.setColor(QPalette::Window, AppColors::color(QStringLiteral("GanttFillColor")).toQColor());
    setPalette(own);
}

ProjectViewController::~ProjectViewController()
{
    stopWatching();
    removeNotifications();
    m_commands.reset();
    // What the canvas holds that points at the rows goes before them: the canvas still filters its
    // own events through these while it goes (the focus-out it sends itself, say).
    delete m_mouse;
    m_mouse = nullptr;
    delete m_actions;
    m_actions = nullptr;
    // The rows leave the canvas' scene before the canvas goes.
    delete m_rows;
    m_rows = nullptr;
}

void ProjectViewController::setGanttTableViewController(GanttTableViewController *table)
{
    m_table = table;
    if (m_isOpen)
        joinOutline();
}

bool ProjectViewController::runProject(VLDocument *document, const std::function<bool()> &piece)
{
    m_document = document;
    if (!document || !document->project())
        return true;
    if (!m_canvas) {
        m_canvas = new GanttView(document, this);
        m_rows = new ChartRowKeeper(m_canvas);
        const auto focusChart = [canvas = m_canvas] { canvas->setFocus(); };
        m_rows->hooks().focusChart = focusChart;
        m_commands = std::make_unique<ChartEditingCommands>(document, m_rows);
        m_commands->hooks().focusChart = focusChart;
        m_actions = new ChartEditActions(document, m_rows, m_canvas);
        // The canvas owns its mouse handling; a click on a row body selects through the row keeper.
        m_mouse = new RowMouseTracking(m_canvas, m_rows);
        m_mouse->selectBodyView = [rows = m_rows](PGRow *row, qint64 phase, Qt::KeyboardModifiers modifiers) {
            rows->selectBodyView(row, phase, modifiers);
        };
        m_headerScrollView = new GanttHeaderScrollView(document, this);
        m_headerScrollView->headerView()->setGanttView(m_canvas);
        ResourceScrollView *resources = m_headerScrollView->resourceView();
        resources->setGanttView(m_canvas);
        resources->setPopoverViewController(this);
        m_scrollView = new GanttScrollView(m_canvas, m_headerScrollView, this);
        connect(m_headerScrollView, &GanttHeaderScrollView::areaHeightChanged, this,
                &ProjectViewController::resourceAreaChanged);
        connect(m_canvas, &GanttView::axisChanged, this, [this] {
            m_headerScrollView->resourceView()->refreshFramesOfViewsInResourceView();
            m_headerScrollView->setOffsetX(m_canvas->contentOffset().x());
            m_headerScrollView->headerView()->viewport()->update();
        });
        m_canvas->show();
        m_headerScrollView->show();
        m_headerScrollView->raise();
        // A pane resized while hidden (the network diagram shown) lays its canvas out only when shown
        // again: the header and the load rows follow the canvas's viewport whenever it changes.
        m_canvas->viewport()->installEventFilter(this);
    }
    layoutChildren();
    joinOutline();
    if (!m_canvas->startConfiguration(piece))
        return false;
    m_rows->refreshTaskInfoViewsForRect(m_canvas->documentVisibleRect());
    m_headerScrollView->resourceView()->reDrawAllResources();
    document->undoManager()->changeButtonStatus();
    m_canvas->setFocus();
    return true;
}

void ProjectViewController::joinOutline()
{
    if (!m_table || !m_canvas)
        return;
    m_table->setGanttView(m_canvas);
    if (m_joinedTable == m_table)
        return;
    m_joinedTable = m_table;
    auto *outline = qobject_cast<QAbstractScrollArea *>(m_table->view());
    if (!outline)
        return;
    QScrollBar *chartBar = m_canvas->verticalScrollBar();
    QScrollBar *outlineBar = outline->verticalScrollBar();
    // One vertical position for both: rows of one height start level, so the offsets are the same
    // number. The equality tests end the echo.
    connect(outlineBar, &QScrollBar::valueChanged, chartBar, [chartBar](int value) {
        if (chartBar->value() != value)
            chartBar->setValue(value);
    });
    connect(chartBar, &QScrollBar::valueChanged, outlineBar, [outlineBar](int value) {
        if (outlineBar->value() != value)
            outlineBar->setValue(value);
    });
    // The chart reaches 50 points under its last row, the outline to its last row: beside the outline
    // the chart stops where the outline does, its last row at its bottom edge, and both keep one range.
    GanttView *canvas = m_canvas;
    const auto level = [canvas, chartBar, outlineBar, outline] {
        const int own = std::max(0, int(std::ceil(canvas->sceneRect().bottom())) - canvas->viewport()->height());
        const int reach = outline->isVisible() ? std::min(own, outlineBar->maximum()) : own;
        if (chartBar->maximum() != reach)
            chartBar->setMaximum(reach);
        if (outlineBar->value() != chartBar->value())
            outlineBar->setValue(chartBar->value());
    };
    // Each tied to the other bar, so that neither pane reaches the other once it is gone.
    connect(chartBar, &QScrollBar::rangeChanged, outlineBar, level);
    connect(outlineBar, &QScrollBar::rangeChanged, chartBar, level);
    level();
    outlineBar->setValue(chartBar->value());
}

void ProjectViewController::resourceAreaChanged()
{
    layoutChildren();
    emit resourceAreaHeightChanged(m_headerScrollView ? m_headerScrollView->resourceView()->areaHeight() : 0);
}

void ProjectViewController::layoutChildren()
{
    if (!m_canvas)
        return;
    const int resources = m_headerScrollView->resourceView()->areaHeight();
    m_canvas->setGeometry(rect());
    m_canvas->setTopContentInset(resources);
    // Over the chart's viewport only: the vertical scroller stays reachable.
    m_headerScrollView->setGeometry(0, 0, m_canvas->viewport()->width(), m_headerScrollView->areaHeight());
}

bool ProjectViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (m_canvas && watched == m_canvas->viewport() && event->type() == QEvent::Resize
        && m_headerScrollView->width() != m_canvas->viewport()->width())
        m_headerScrollView->setGeometry(0, 0, m_canvas->viewport()->width(), m_headerScrollView->areaHeight());
    return QWidget::eventFilter(watched, event);
}

void ProjectViewController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutChildren();
}

void ProjectViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // After the layout has given the pane its size.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && !m_buildHeld)
            viewWillAppear();
    });
}

void ProjectViewController::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    viewWillDisappear();
}

void ProjectViewController::reserveHeapAhead(std::size_t bytesPerItem, std::size_t most, std::function<void()> then)
{
    if (!m_document || !m_document->project())
        return;
    const std::size_t target = std::min(most, std::size_t(m_document->project()->allTasks().size()) * bytesPerItem);
    m_heapReserve = std::make_unique<hugepageheap::HeapReserve>();
    QTimer::singleShot(0, this, [this, target, then = std::move(then)] { reserveHeapSlice(target, then); });
}

void ProjectViewController::reserveHeapSlice(std::size_t target, const std::function<void()> &then)
{
    constexpr std::size_t kSlice = std::size_t(8) << 20;
    if (!m_heapReserve)
        return;
    const std::size_t held = m_heapReserve->held();
    // One slice a turn: input that comes meanwhile goes first.
    if (held < target && m_heapReserve->grow(std::min(kSlice, target - held))) {
        QTimer::singleShot(0, this, [this, target, then] { reserveHeapSlice(target, then); });
        return;
    }
    m_heapReserve->release();
    if (then)
        then();
}

bool ProjectViewController::appearInPieces(const std::function<bool()> &piece)
{
    m_buildHeld = false;
    if (m_observing || m_isOpen || !m_document || !m_document->project()) {
        viewWillAppear();
        return true;
    }
    return openOnFirstAppearance(piece);
}

bool ProjectViewController::openOnFirstAppearance(const std::function<bool()> &piece)
{
    if (m_lackedMemory)
        return false;
    {
        const QScopedValueRollback inPieces(m_buildingInPieces, bool(piece));
        bool built = false;
        if (!MemoryShortage::run([&] {
                MemoryShortage::probe(MemoryShortage::Stage::FirstView);
                built = runProject(m_document, piece);
            })) {
            lackMemory();
            return false;
        }
        if (!built)
            return false;
    }
    m_isOpen = true;
    addNotifications();
    // Once the plan is drawn, so that the first drag finds it ready; then, in later passes of the
    // event loop (input that came meanwhile goes first), the records the first edit's undo step
    // would otherwise make of every item. Those take fresh memory, about this much an item: faulted in
    // a slice a turn before, rather than in one long stretch while the records are made.
    constexpr std::size_t kRecordBytesPerItem = std::size_t(3) << 10;
    constexpr std::size_t kRecordsMost = std::size_t(256) << 20;
    // Then about what the network diagram takes per item, more than a report and about what a print
    // preview's copy and its pages take beyond the room the open left. Fresh memory costs the first
    // view that takes it a third of its time on a large plan; faulted in slices now, it is ready. At
    // most what a few dozen idle turns take, input going first between them.
    constexpr std::size_t kViewBytesPerItem = std::size_t(6) << 10;
    constexpr std::size_t kViewsMost = std::size_t(256) << 20;
    QTimer::singleShot(0, this, [this] {
        if (m_printsOnly)
            return;
        if (m_document && m_document->project())
            m_document->project()->prepareForPasses();
        reserveHeapAhead(kRecordBytesPerItem, kRecordsMost, [this] {
            if (m_document && m_document->project() && !m_document->undoManager()->recordEveryItemAhead()) {
                lackMemory();
                return;
            }
            reserveHeapAhead(kViewBytesPerItem, kViewsMost, {});
        });
    });
    emit opened();
    return true;
}

void ProjectViewController::lackMemory()
{
    m_lackedMemory = true;
    m_heapReserve.reset();
    emit memoryRanOut();
}

void ProjectViewController::viewWillAppear()
{
    // Asked again while the first build turns the loop between its pieces: that build shows the plan.
    if (m_observing || m_buildingInPieces || m_lackedMemory)
        return;
    if (m_document && m_document->project() && !m_isOpen) {
        openOnFirstAppearance({});
        return;
    }
    const bool stale = staleSinceAway();
    stopWatching();
    if (!stale) {
        // The rows still show the plan: only a selection made in the other view is new to them.
        showSelectionMadeAway();
        addNotifications();
        return;
    }
    if (m_canvas)
        m_canvas->layOutAxisForPlan();
    if (m_rows) {
        m_rows->reBuildAllRows();
        m_rows->drawAllRows();
        m_rows->reBuildConnections();
        m_rows->refreshTreeTasks();
    }
    if (m_table)
        m_table->reloadData();
    if (m_headerScrollView)
        m_headerScrollView->resourceView()->reDrawAllResources();
    if (m_rows && m_document && m_document->editingOrganizer()) {
        const QList<qint64> selected = m_document->editingOrganizer()->selectedTaskID();
        if (!selected.isEmpty()) {
            if (PGRow *row = m_rows->rowForTaskID(selected.last())) {
                m_rows->setLastSelectedRow(row);
                row->moveTaskToTheVisibleRect();
            }
        }
    }
    addNotifications();
}

void ProjectViewController::showSelectionMadeAway()
{
    if (!m_rows || !m_document || !m_document->editingOrganizer())
        return;
    const QList<qint64> selected = m_document->editingOrganizer()->selectedTaskID();
    if (sameIdentifiers(selected, m_awaySelection))
        return;
    m_rows->selectRowsWithTasks(selected, Qt::NoModifier);
    if (!selected.isEmpty()) {
        if (PGRow *row = m_rows->rowForTaskID(selected.last())) {
            m_rows->setLastSelectedRow(row);
            row->moveTaskToTheVisibleRect();
        }
    }
}

bool ProjectViewController::staleSinceAway() const
{
    return m_changedAway || !m_document || m_document->project() != m_awayProject
           || graphgeneration::current() != m_awayGeneration || assignmentgeneration::current() != m_awayAssignments
           || m_document->changeCount() != m_awayChangeCount;
}

void ProjectViewController::watchWhileAway()
{
    stopWatching();
    m_changedAway = true;
    if (!m_isOpen || !m_document || !m_document->project())
        return;
    m_changedAway = false;
    m_awayProject = m_document->project();
    m_awayGeneration = graphgeneration::current();
    m_awayAssignments = assignmentgeneration::current();
    m_awayChangeCount = m_document->changeCount();
    m_awaySelection = m_document->editingOrganizer() ? m_document->editingOrganizer()->selectedTaskID() : QList<qint64>();
    // One listener stands in for everything the chart observes while shown: the first change heard
    // marks the rows stale and stops listening, so edits made meanwhile cost nothing more.
    m_awayWatcher = new QObject(this);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const char *name :
         {"UndoManagerAddChanges", "UndoManagerAddProjectToBuffer", "PDidUndo", "PDidRedo", "ChangeTask",
          "RedatePassEnded", "PDidNewTask", "PDidDeleteTask", "GDeleteTask", "PGroupTask", "TasksRemoved",
          "IsTransformTask", "ChangeRelationsCount", "RemoveRelation", "ChangeRelation", "ChangeCompleted",
          "TaskColorChanged", "RedrawRowExceptRelations", "RefreshSideInfoViews", "RefreshLockAllDrawNotifications",
          "ReloadAllInGanttView", "ReloadAllRowsInGanttView", "GanttViewSettingTimeMode", "MoveCopyModeChanged",
          "ChangeResource", "ChangeResourcesCount", "ReloadAllResourceView", "RefreshAssignment", "PBaselineChange"}) {
        center.addObserver(m_awayWatcher, QString::fromLatin1(name), [this](const Notification &n) {
            if (n.document && !n.isForDocument(m_document))
                return;
            m_changedAway = true;
            NotificationCenter::defaultCenter().removeObserver(m_awayWatcher);
        });
    }
}

void ProjectViewController::stopWatching()
{
    if (!m_awayWatcher)
        return;
    NotificationCenter::defaultCenter().removeObserver(m_awayWatcher);
    // It may be the one delivering now.
    m_awayWatcher->deleteLater();
    m_awayWatcher = nullptr;
}

void ProjectViewController::viewWillDisappear()
{
    const bool wasObserving = m_observing;
    removeNotifications();
    if (wasObserving)
        watchWhileAway();
}

void ProjectViewController::addNotifications()
{
    if (m_observing || !m_canvas)
        return;
    m_observing = true;
    m_canvas->addNotifications();
    m_rows->addNotifications();
    m_commands->addNotifications(); // the canvas has its connector keeper observe
    m_headerScrollView->resourceView()->rowOrganizer()->addNotifications();
}

void ProjectViewController::removeNotifications()
{
    if (!m_observing)
        return;
    m_observing = false;
    if (m_commands)
        m_commands->removeNotifications();
    if (m_rows)
        m_rows->removeNotifications();
    if (m_canvas) {
        m_canvas->removeNotifications();
        m_canvas->connectionOrganizer()->removeNotifications();
    }
    if (m_headerScrollView)
        m_headerScrollView->resourceView()->rowOrganizer()->removeNotifications();
}
