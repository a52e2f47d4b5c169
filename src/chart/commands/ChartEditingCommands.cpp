/*
 * Carries out the edit requests that arrive as notifications for one document. addNotifications()
 * ties each request name to a handler, and the shared observer lets a handler run only when the
 * document matches and has a project, so handlers use both without checking. Handlers that change
 * tasks directly first ask for an undo snapshot, then edit the project, then post the new
 * selection and scroll requests, and finish with the critical path. Linking, assignments, undo and
 * redo are left to the document's organizer. Optional hooks pass focus and selection changes
 * outwards.
 */
#include "chart/commands/ChartEditingCommands.h"

#include "chart/pane/GanttView.h"
#include "chart/rows/RowOrganizer.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/Group.h"
#include "model/TaskProtocol.h"

#include <QSet>
#include <QVariantMap>

// The key names are shared with fromVariant() and have to change in both places together.
QVariant PositionObject::toVariant() const
{
    QVariantMap map;
    map.insert(QStringLiteral("position"), position);
    map.insert(QStringLiteral("ID"), ID);
    return map;
}

// On failure it returns false and leaves *result untouched. Both keys must be present and
// convertible to numbers, since a missing key gives an invalid variant whose conversion reports
// false.
bool PositionObject::fromVariant(const QVariant &value, PositionObject *result)
{
    const QVariantMap map = value.toMap();
    bool okPosition = false;
    bool okID = false;
    const qint64 position = map.value(QStringLiteral("position")).toLongLong(&okPosition);
    const qint64 id = map.value(QStringLiteral("ID")).toLongLong(&okID);
    // The range is checked while the value is still signed; after the cast to quint64 a position
    // of -1 would be a huge positive number.
    if (!okPosition || !okID || position < 0 || position > 3)
        return false;
    result->position = quint64(position);
    // Position 3 refers to no task, so whatever ID came with it is replaced: position 3 with ID 42
    // is read as position 3 with ID -1. The ID must still have been a valid number to get this
    // far.
    result->ID = position == 3 ? -1 : id;
    return true;
}

ChartEditingCommands::ChartEditingCommands(VLDocument *document, RowOrganizer *rows, QObject *parent)
    : QObject(parent), m_document(document), m_rows(rows)
{
}

ChartEditingCommands::~ChartEditingCommands()
{
    // The observers capture this object, so they have to be gone before it is.
    removeNotifications();
}

Project *ChartEditingCommands::project() const
{
    return m_document ? m_document->project() : nullptr;
}

void ChartEditingCommands::post(const QString &name, const QVariant &object) const
{
    NotificationCenter::defaultCenter().postNotification(name, object, m_document);
}

void ChartEditingCommands::focusChart() const
{
    if (m_hooks.focusChart)
        m_hooks.focusChart();
}

// The row keeper's refresh is preferred and the organizer's is used when there is none. The table
// is reloaded after either, so it reads the refreshed tree.
void ChartEditingCommands::refreshTreeAndTable() const
{
    if (m_rows)
        m_rows->refreshTreeTasks();
    else if (m_document)
        m_document->editingOrganizer()->refreshTreeTasks();
    if (GanttTableInterface *table = m_document->ganttTableViewController())
        table->reloadData();
}

void ChartEditingCommands::addNotifications()
{
    // A second call must not register the handlers again, or one request could be carried out
    // twice. removeNotifications() clears the flag, so observing can be resumed later.
    if (m_observing)
        return;
    m_observing = true;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    const struct
    {
        const char *name;
        void (ChartEditingCommands::*handler)(const Notification &);
    } requests[] = {
        {"WillAddTask", &ChartEditingCommands::addTask},
        {"GDeleteTask", &ChartEditingCommands::deleteTask},
        {"WillConnectTasks", &ChartEditingCommands::connectTasks},
        {"WillDisconnectTasks", &ChartEditingCommands::disconnectTasks},
        {"WillSelectAssignments", &ChartEditingCommands::selectAssignments},
        {"WillDeleteAssignments", &ChartEditingCommands::deleteAssignments},
        {"WillClearAssignments", &ChartEditingCommands::clearAssignments},
        {"GroupTasks", &ChartEditingCommands::groupTasks},
        {"UngroupTasks", &ChartEditingCommands::ungroupTasks},
        {"WillUndo", &ChartEditingCommands::undo},
        {"WillRedo", &ChartEditingCommands::redo},
        {"ChangedSelectedTask", &ChartEditingCommands::selectionRowsWasChanged},
        {"MoveCopyInPosition", &ChartEditingCommands::copyOrMove},
    };
    for (const auto &request : requests) {
        const auto handler = request.handler;
        center.addObserver(static_cast<QObject *>(this), QString::fromLatin1(request.name),
                           [this, handler](const Notification &n) {
                               // This is the one place where the project is checked for null. A
                               // handler called by another route would need the same check first.
                               if (n.isForDocument(m_document) && project())
                                   (this->*handler)(n);
                           });
    }
}

void ChartEditingCommands::removeNotifications()
{
    m_observing = false;
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

void ChartEditingCommands::addTask(const Notification &notification)
{
    Project *p = project();
    ProjectOrganizer *organizer = m_document->editingOrganizer();
    const int kind = notification.object.toInt();
    const QList<qint64> &selection = organizer->selectedTaskID();
    // The new task is placed relative to the last selected one, with -1 when nothing is selected.
    // The id is copied out now because selection refers to the organizer's own list, which the
    // later selection request may change.
    const qint64 after = selection.isEmpty() ? -1 : selection.last();
    p->setLastTaskEditedID(selection.isEmpty() ? std::nullopt : std::optional<qint64>(after));
    // The snapshot has to come before the project changes, or undo would return to a state that
    // already holds the new task.
    post(QStringLiteral("UndoManagerAddChanges"));
    const qint64 newID = p->addNewTask(kind, after);
    post(QStringLiteral("SelectTask"), QVariant::fromValue(QList<qint64>{newID}));
    post(QStringLiteral("PDidNewTask"), newID);
    post(QStringLiteral("MoveRowToVisibleRect"), newID);
    // The project is fetched again and checked, since p dates from before the posts above.
    if (Project *current = project())
        current->calculatingCriticalPath(true);
    focusChart();
}

// Removes the selected tasks as one undo step and picks a surviving neighbour to select. Both
// early exits, for an empty selection and for a last selected task the project does not hold,
// still post the drawing lock notification with false.
void ChartEditingCommands::deleteTask(const Notification &)
{
    Project *p = project();
    ProjectOrganizer *organizer = m_document->editingOrganizer();
    const QList<qint64> selection = organizer->selectedTaskID();
    if (selection.isEmpty()) {
        post(QStringLiteral("RefreshLockAllDrawNotifications"), false);
        return;
    }
    const qint64 last = selection.last();
    p->setLastTaskEditedID(last);
    // The order is recorded before anything is removed, because the search for the next selection
    // needs the places of tasks that will be gone by then.
    const QList<qint64> order = p->taskIDsSortedByPosition(p->tasks().keys());
    const qsizetype index = order.indexOf(last);
    if (index < 0) {
        post(QStringLiteral("RefreshLockAllDrawNotifications"), false);
        return;
    }
    const QList<qint64> victims = p->reversedTaskIDsSortedByPosition(selection);
    post(QStringLiteral("UndoManagerAddChanges"));
    // The project's own lock posts the drawing lock and numbers the outline once, at its release.
    p->lockDrawing();
    GanttTableInterface *table = m_document->ganttTableViewController();
    for (qsizetype k = 0; k < victims.size(); ++k) {
        // Only the top-most removal runs the project's follow-up work.
        const bool lastOne = k + 1 == victims.size();
        // With three victims the flags are on for the first two removals and off for the third, so
        // the follow-up work sees the final set of tasks.
        p->setBlockOperation(!lastOne);
        p->setBlockCalculatingCriticalPath(!lastOne);
        // The table drops its row while the project still holds the task.
        if (table)
            table->removeTask(victims.at(k));
        p->removeTask(victims.at(k));
    }
    p->setBlockOperation(false);
    p->setBlockCalculatingCriticalPath(false);
    // The next selection is the first surviving task below the last selected one, else above it: a
    // neighbour may have been deleted with it, or as a child of a deleted group.
    qint64 next = -1;
    // With order 1, 2, 3, 4, 5 and tasks 2 and 3 deleted, the search starts below 3 and finds 4.
    // Had 4 and 5 gone too, the second loop would pass 2 and settle on 1.
    for (qsizetype k = index + 1; k < order.size() && next < 0; ++k) {
        if (p->taskFromID(order.at(k)))
            next = order.at(k);
    }
    for (qsizetype k = index - 1; k >= 0 && next < 0; --k) {
        if (p->taskFromID(order.at(k)))
            next = order.at(k);
    }
    p->unlockDrawing();
    post(QStringLiteral("ReloadAllRowsInGanttView"));
    // Releasing the lock is what renumbers the outline, so the chart is told about row numbers
    // only after it.
    if (auto *chart = dynamic_cast<GanttView *>(m_document->ganttView()))
        chart->rowNumbersChanged();
    // If no task survives, an empty list is posted, which clears the selection instead of leaving
    // deleted ids in it.
    post(QStringLiteral("SelectTask"),
         QVariant::fromValue(next >= 0 && !p->allTasks().empty() ? QList<qint64>{next} : QList<qint64>()));
    post(QStringLiteral("ReloadAllResourceView"));
    post(QStringLiteral("MoveRowToVisibleRect"));
    post(QStringLiteral("PDidDeleteTask"));
    p->calculatingCriticalPath(true);
}

// This handler and the four after it share one pattern: the organizer does the work, and its
// result decides whether the chart rows are reloaded. The notification's object, where used, is
// the argument handed to the organizer.
void ChartEditingCommands::connectTasks(const Notification &notification)
{
    if (m_document->editingOrganizer()->connectSelectedTasksWithConnectType(notification.object.toULongLong()))
        post(QStringLiteral("ReloadAllRowsInGanttView"));
}

void ChartEditingCommands::disconnectTasks(const Notification &)
{
    if (m_document->editingOrganizer()->disconnectTasks())
        post(QStringLiteral("ReloadAllRowsInGanttView"));
}

void ChartEditingCommands::selectAssignments(const Notification &notification)
{
    if (m_document->editingOrganizer()->selectAssignments(notification.object.toLongLong()))
        post(QStringLiteral("ReloadAllRowsInGanttView"));
}

void ChartEditingCommands::deleteAssignments(const Notification &notification)
{
    if (m_document->editingOrganizer()->deleteAssignments(notification.object.toLongLong()))
        post(QStringLiteral("ReloadAllRowsInGanttView"));
}

void ChartEditingCommands::clearAssignments(const Notification &)
{
    if (m_document->editingOrganizer()->clearAssignments())
        post(QStringLiteral("ReloadAllRowsInGanttView"));
}

void ChartEditingCommands::groupTasks(const Notification &)
{
    Project *p = project();
    const QList<qint64> &selection = m_document->editingOrganizer()->selectedTaskID();
    // The set drops repeated ids, and ids without a task in the project are skipped.
    QSet<qint64> grouped;
    for (qint64 id : selection) {
        if (p->taskFromID(id))
            grouped.insert(id);
    }
    // Nothing to group: no undo step, no selection of a group that was never made.
    if (grouped.isEmpty())
        return;
    post(QStringLiteral("UndoManagerAddChanges"));
    const qint64 group = p->groupTasks(grouped);
    // A negative id means no group was made, so there is nothing to select, scroll to or announce.
    if (group < 0)
        return;
    p->setLastTaskEditedID(group);
    const QVariant groupList = QVariant::fromValue(QList<qint64>{group});
    post(QStringLiteral("SelectTask"), groupList);
    post(QStringLiteral("ChangedSelectedTask"), groupList);
    post(QStringLiteral("MoveRowToVisibleRect"), group);
    post(QStringLiteral("PGroupTask"), group);
    post(QStringLiteral("ReloadAllRowsInGanttView"));
    refreshTreeAndTable();
    p->calculatingCriticalPath(true);
}

// Dissolves each selected group and keeps its children. The selection is copied because the loop
// changes the project while walking it.
void ChartEditingCommands::ungroupTasks(const Notification &)
{
    Project *p = project();
    const QList<qint64> selection = m_document->editingOrganizer()->selectedTaskID();
    bool dissolved = false;
    for (qint64 id : selection) {
        // The cast gives null both for an ordinary task and for an id that no longer has a task,
        // so a mixed selection is fine.
        const auto *group = dynamic_cast<const Group *>(p->taskFromID(id));
        if (!group)
            continue;
        p->setLastTaskEditedID(id);
        // Only the first request takes a snapshot: the lock is on for the later ones.
        post(QStringLiteral("UndoManagerAddChanges"));
        // The lock is taken once, at the first group, to match the single release after the loop.
        // It follows the undo request because a snapshot is not taken while the lock is on.
        if (!dissolved)
            p->lockDrawing();
        const QSet<qint64> children = group->allChildren();
        // The children are moved out before the group is removed, since removing a group takes its
        // children with it. Their ids are read first, while the group object still exists.
        p->moveTasks(children, id, false);
        p->removeTask(id);
        dissolved = true;
    }
    // Without a group in the selection the lock was never taken, so it must not be released
    // either.
    if (!dissolved)
        return;
    p->unlockDrawing();
    post(QStringLiteral("ReloadAllRowsInGanttView"));
    refreshTreeAndTable();
    post(QStringLiteral("SelectTask"));
    post(QStringLiteral("MoveRowToVisibleRect"));
    p->calculatingCriticalPath(true);
}

// Unlike the edits above, this asks for no snapshot, as stepping through the history is not a new
// change. Focus then returns to the chart so its keys keep working.
void ChartEditingCommands::undo(const Notification &)
{
    m_document->editingOrganizer()->undo();
    focusChart();
}

void ChartEditingCommands::redo(const Notification &)
{
    m_document->editingOrganizer()->redo();
    focusChart();
}

void ChartEditingCommands::selectionRowsWasChanged(const Notification &notification)
{
    if (!m_hooks.selectionRowsWasChanged)
        return;
    // A notification without an object counts as an empty selection, so the hook is called with an
    // empty list and not skipped.
    const QList<qint64> selection = notification.object.isNull() || !notification.object.isValid()
                                        ? QList<qint64>()
                                        : notification.object.value<QList<qint64>>();
    m_hooks.selectionRowsWasChanged(selection);
}
