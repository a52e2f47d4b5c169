// The row keeper follows the model: each handler checks the document, most wait while a bulk
// operation holds the drawing lock, and the reload that ends it brings the rows up to date.

#include "chart/rows/RowOrganizer.h"

#include "chart/bars/BarViews.h"
#include "chart/rows/GanttGridView.h"
#include "chart/pane/GanttView.h"
#include "chart/bars/PGRow.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"

#include <QGuiApplication>
#include <QSet>

#include <limits>
#include <utility>

namespace {

// As far beyond the visible rectangle as labels are laid out when the chart scrolls.
constexpr double kPassLabelMargin = 200.0;

// More rows than a view shows: repainting the whole chart once costs less than tracking each.
constexpr qsizetype kManyRows = 200;

// The grid re-stripes and paints the selection bands from the row keeper's positions.
void gridSelectRows(VLDocument *document)
{
    if (!document || !document->ganttView())
        return;
    document->ganttView()->updateGrid();
    if (auto *chart = dynamic_cast<GanttView *>(document->ganttView()); chart && chart->ganttGridView())
        chart->ganttGridView()->selectRows();
}
qint64 idOf(const QVariant &object, bool *ok)
{
    return object.toLongLong(ok);
}

QList<qint64> idsOf(const QVariant &object)
{
    if (object.canConvert<QList<qint64>>() && object.userType() == QMetaType::fromType<QList<qint64>>().id())
        return object.value<QList<qint64>>();
    QList<qint64> ids;
    for (const QVariant &v : object.toList())
        ids.append(v.toLongLong());
    return ids;
}
} // namespace

bool RowOrganizer::isNearView(const PGRow *row, const QRectF &visible)
{
    const double top = row->frameTop();
    return visible.isNull()
        || (top + row->frameHeight() >= visible.top() - kPassLabelMargin && top <= visible.bottom() + kPassLabelMargin);
}

void RowOrganizer::addNotifications()
{
    // Asked again (a pane shown once more) it observes once, not once per ask.
    removeNotifications();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    const auto own = [this](void (RowOrganizer::*handler)(const Notification &), bool waitsForLock) {
        return [this, handler, waitsForLock](const Notification &n) {
            if (!n.isForDocument(m_document) || (waitsForLock && m_locked))
                return;
            (this->*handler)(n);
        };
    };
    center.addObserver(this, QStringLiteral("MoveCopyModeChanged"), [](const Notification &) {});
    center.addObserver(this, QStringLiteral("RefreshLockAllDrawNotifications"), [this](const Notification &n) {
        if (n.isForDocument(m_document))
            m_locked = n.object.toBool();
    });
    center.addObserver(this, QStringLiteral("ChangeCompleted"), own(&RowOrganizer::completedNotificationChanged, true));
    center.addObserver(this, QStringLiteral("ChangeTask"), own(&RowOrganizer::taskChangedNotificationUsed, true));
    center.addObserver(this, QStringLiteral("RedatePassEnded"),
                       own(&RowOrganizer::redatePassEndedNotificationUsed, false));
    center.addObserver(this, QStringLiteral("TasksRemoved"), own(&RowOrganizer::removeRowsNotificationUsed, true));
    center.addObserver(this, QStringLiteral("ReloadAllRowsInGanttView"), own(&RowOrganizer::reloadAllRowNotificationUsed, true));
    center.addObserver(this, QStringLiteral("RefreshSideInfoViews"),
                       own(&RowOrganizer::reloadSideInfoViewsForRowNotificationUsed, true));
    center.addObserver(this, QStringLiteral("RedrawRowExceptRelations"),
                       own(&RowOrganizer::reloadRowExceptConnectionsNotificationUsed, true));
    center.addObserver(this, QStringLiteral("SelectTask"), own(&RowOrganizer::selectRowsWithTasksNotificationUsed, true));
    center.addObserver(this, QStringLiteral("TaskColorChanged"), own(&RowOrganizer::taskObjectColorChangedNotification, false));
    center.addObserver(this, QStringLiteral("MoveRowToVisibleRect"),
                       own(&RowOrganizer::moveRowToVisiblePositionNotificationUsed, false));
}

void RowOrganizer::removeNotifications()
{
    NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
}

void RowOrganizer::completedNotificationChanged(const Notification &notification)
{
    bool ok = false;
    PGRow *row = rowForTaskID(idOf(notification.object, &ok));
    if (ok && row)
        row->taskViewObjectRedrawing(row->task());
}

void RowOrganizer::taskChangedNotificationUsed(const Notification &notification)
{
    // A pass re-dates a chain of thousands and its summary tasks once per child, and names them all
    // in one post at its end: each row waits for "RedatePassEnded" and is refreshed once.
    if (notification.namesList()) {
        m_passLists.append(notification.object.value<QList<qint64>>());
        return;
    }
    bool ok = false;
    const qint64 id = idOf(notification.object, &ok);
    PGRow *row = ok ? rowForTaskID(id) : nullptr;
    if (!row)
        return;
    // A re-date outside a pass names each item it moves, one by one: out of view the bar waits, and
    // the connectors wait by their rows' places.
    if (!isNearView(row, visibleRect())) {
        row->markBarStale();
        if (notification.reloadConnection)
            reDrawConnectionsForRows({row}, nullptr);
        return;
    }
    refreshRowWithConnections(row, notification.reloadConnection);
}

void RowOrganizer::redatePassEndedNotificationUsed(const Notification &)
{
    const QList<QList<qint64>> lists = std::exchange(m_passLists, {});
    const QList<qint64> sideViews = std::exchange(m_passSideViews, {});
    m_passSideViewsSeen.clear();
    // A bulk operation's closing reload brings every row up to date.
    if (m_locked)
        return;
    if (m_passListed.size() != m_rowSlots.size())
        m_passListed.assign(m_rowSlots.size(), false);
    auto slotted = [&](qint64 id) { return id >= 0 && id < qint64(m_passListed.size()); };
    // Bars and labels are laid out for the rows in view (and a margin) only; the others are laid
    // out when scrolled to, painted or read.
    const QRectF visible = visibleRect();
    // The connectors follow from the pass's "ChangeRelation", which names the arrows of every item
    // that passed the change on: those of the rows asking for theirs here among them.
    QList<PGRow *> labelled;
    // Identifiers beyond the slots are met each time they are named; a row is refreshed twice at worst.
    QSet<qint64> unslotted;
    for (const QList<qint64> &ids : lists) {
        for (const qint64 id : ids) {
            if (slotted(id)) {
                if (m_passListed[size_t(id)])
                    continue;
                m_passListed[size_t(id)] = true;
            }
            PGRow *row = rowForTaskID(id);
            if (!row)
                continue;
            if (!slotted(id) && !sideViews.isEmpty())
                unslotted.insert(id);
            // The canvas leaves a changed row's labels to this too.
            if (isNearView(row, visible)) {
                row->framesRefreshment();
                labelled.append(row);
            } else {
                row->markBarStale();
                row->markLabelsDirty();
            }
        }
    }
    auto changed = [&](qint64 id) { return slotted(id) ? bool(m_passListed[size_t(id)]) : unslotted.contains(id); };
    for (qint64 id : sideViews) {
        PGRow *row = changed(id) ? nullptr : rowForTaskID(id);
        if (!row)
            continue;
        if (isNearView(row, visible))
            labelled.append(row);
        else
            row->markLabelsDirty();
    }
    for (const QList<qint64> &ids : lists) {
        for (const qint64 id : ids) {
            if (slotted(id))
                m_passListed[size_t(id)] = false;
        }
    }
    for (PGRow *row : std::as_const(labelled))
        row->refreshSideViews();
}

void RowOrganizer::removeRowsNotificationUsed(const Notification &notification)
{
    // Every listed id is handled: a cut lists descendants that the filter hides and that have no row.
    const QList<qint64> ids = idsOf(notification.object);
    QSet<const PGRow *> removed;
    for (qint64 id : ids) {
        PGRow *row = forgetRowForTask(id);
        if (row)
            removed.insert(row);
    }
    if (!removed.isEmpty()) {
        // One pass re-stacks the rows left: each moves up by the rows removed above it.
        const double height = rowHeight();
        QList<PGRow *> kept;
        kept.reserve(m_rows.size() - removed.size());
        int above = 0;
        for (PGRow *row : std::as_const(m_rows)) {
            if (removed.contains(row)) {
                if (!row->isHiddenRow())
                    ++above;
                continue;
            }
            if (above > 0) {
                const QRectF frame = row->frame();
                row->setFrame(QRectF(frame.x(), frame.y() - above * height, frame.width(), frame.height()));
            }
            kept.append(row);
        }
        m_rows = kept;
        m_visibleRows.removeIf([&](PGRow *row) { return removed.contains(row); });
        for (const PGRow *row : std::as_const(removed))
            removeRow(const_cast<PGRow *>(row));
        reBuildConnections();
        if (m_hooks.fitAllParentViewsToContent)
            m_hooks.fitAllParentViewsToContent();
    }
    if (m_document)
        m_document->editingOrganizer()->setSelectedTaskID({});
    m_selectedRowsIndex.clear();
    setLastSelectedRow(nullptr);
    gridSelectRows(m_document);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("PDidDeleteTask"), QVariant(), m_document);
    if (m_document && m_document->ganttTableViewController())
        m_document->ganttTableViewController()->reloadData();
    postChangedSelectedTask();
}

void RowOrganizer::reloadAllRowNotificationUsed(const Notification &notification)
{
    // The axis first: a plan that starts elsewhere or works other hours moves every bar.
    const bool axisLaidOut = m_hooks.axisFollowsPlan && m_hooks.axisFollowsPlan();
    // An undo or redo that kept every item in its place names what it changed.
    if (!axisLaidOut && notification.object.userType() == QMetaType::QVariantMap
        && reloadChangedRows(notification.object.toMap()))
        return;
    reBuildAllRows();
    drawAllRows();
    reBuildConnections();
    PGRow *anchor = lastSelectedRow();
    if (anchor && anchor->isHiddenRow() && m_document) {
        m_document->editingOrganizer()->setSelectedTaskID({anchor->taskId()});
        m_selectedRowsIndex = {std::numeric_limits<qint64>::max()};
        postChangedSelectedTask();
    }
    gridSelectRows(m_document);
    repaintWholeChart();
}

bool RowOrganizer::reloadChangedRows(const QVariantMap &changed)
{
    const Project *own = project();
    const QVariant tasks = changed.value(QStringLiteral("tasks"));
    const QVariant relations = changed.value(QStringLiteral("relations"));
    const int listType = QMetaType::fromType<QList<qint64>>().id();
    if (!own || tasks.userType() != listType || relations.userType() != listType)
        return false;
    // The rows must be the ones a rebuild would make: one per shown item, as wide as the axis.
    if (m_rows.size() != own->tasks().size() || m_rowsToTasksIdsDict.size() != m_rows.size()
        || (!m_rows.isEmpty() && m_rows.first()->frame().width() != contentWidth()))
        return false;
    const QList<qint64> taskIDs = tasks.value<QList<qint64>>();
    QList<PGRow *> refreshed;
    QSet<qint64> seen;
    // As at a pass's end, only the rows in view are laid out now; the others when reached.
    const QRectF visible = visibleRect();
    QList<PGRow *> inView;
    const auto refresh = [&](qint64 id) {
        if (seen.contains(id))
            return;
        seen.insert(id);
        if (PGRow *row = rowForTaskID(id)) {
            if (isNearView(row, visible)) {
                row->scaleRowRefreshment();
                inView.append(row);
            } else {
                row->markBarStale();
                row->markLabelsDirty();
            }
            refreshed.append(row);
        }
    };
    for (qint64 id : taskIDs) {
        refresh(id);
        // A summary task shows what its children hold.
        const TaskProtocolMTG *task = own->taskFromID(id);
        for (qint64 father = task ? task->father() : -1; father >= 0 && !seen.contains(father);) {
            refresh(father);
            const TaskProtocolMTG *parent = own->taskFromID(father);
            father = parent ? parent->father() : -1;
        }
    }
    // Every row keeps its place and task, so only the changed tasks' connectors change, and those
    // waiting for the view go on waiting where they are, even when a whole chain was given back.
    if (!refreshed.isEmpty())
        reDrawConnectionsForRows(refreshed, nullptr);
    const QList<qint64> relationIDs = relations.value<QList<qint64>>();
    if (!relationIDs.isEmpty() && m_hooks.reBuildRelationConnections)
        m_hooks.reBuildRelationConnections(relationIDs);
    // Labels and the buttons to bars out of view are placed for the view, not kept from before.
    for (PGRow *row : std::as_const(inView))
        row->refreshSideViews();
    gridSelectRows(m_document);
    if (refreshed.size() > kManyRows)
        repaintWholeChart();
    return true;
}

void RowOrganizer::reloadSideInfoViewsForRowNotificationUsed(const Notification &notification)
{
    bool ok = false;
    const qint64 id = idOf(notification.object, &ok);
    PGRow *row = ok ? rowForTaskID(id) : nullptr;
    if (!row)
        return;
    if (const Project *own = project(); own && own->isPassRunning()) {
        if (!m_passSideViewsSeen.contains(id)) {
            m_passSideViewsSeen.insert(id);
            m_passSideViews.append(id);
        }
        return;
    }
    // Out of view, as a pass leaves them.
    if (!isNearView(row, visibleRect())) {
        row->markBarStale();
        row->markLabelsDirty();
        return;
    }
    row->refreshSideViews();
}

void RowOrganizer::reloadRowExceptConnectionsNotificationUsed(const Notification &notification)
{
    bool ok = false;
    const qint64 id = idOf(notification.object, &ok);
    PGRow *old = ok ? rowForTaskID(id) : nullptr;
    if (!old)
        return;
    PGRow *row = makeRow();
    row->setFrame(QRectF(0.0, old->frame().y(), old->frame().width(), old->frame().height()));
    row->setRowOrganizer(this);
    row->setTaskId(id);
    row->setHiddenRow(old->isHiddenRow());
    row->reDraw();
    row->setZValue(old->zValue());
    m_rows.replace(m_rows.indexOf(old), row);
    const qsizetype shownAt = m_visibleRows.indexOf(old);
    if (shownAt >= 0)
        m_visibleRows.replace(shownAt, row);
    keepRowForTask(id, row);
    removeRow(old);
    setLastSelectedRow(row);
}

void RowOrganizer::taskObjectColorChangedNotification(const Notification &notification)
{
    bool ok = false;
    PGRow *row = rowForTaskID(idOf(notification.object, &ok));
    if (ok && row)
        row->taskViewObjectRedrawing(row->task());
}

void RowOrganizer::moveRowToVisiblePositionNotificationUsed(const Notification &notification)
{
    if (notification.object.isNull() || !notification.object.isValid())
        return;
    qint64 id = 0;
    if (notification.object.userType() == QMetaType::fromType<QList<qint64>>().id()
        || notification.object.userType() == QMetaType::QVariantList) {
        const QList<qint64> ids = idsOf(notification.object);
        if (ids.isEmpty())
            return;
        id = ids.last();
    } else {
        bool ok = false;
        id = idOf(notification.object, &ok);
        if (!ok)
            return;
    }
    if (PGRow *row = rowForTaskID(id))
        row->moveTaskToTheVisibleRect();
}

void RowOrganizer::selectRowsWithTasksNotificationUsed(const Notification &notification)
{
    const QList<qint64> ids = notification.object.isValid() && !notification.object.isNull()
                                  ? idsOf(notification.object)
                                  : QList<qint64>();
    selectRowsWithTasks(ids, QGuiApplication::keyboardModifiers());
}
