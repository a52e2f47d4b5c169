// Paste at a position: copies of the tasks held by Copy, or the tasks held by Cut moved to the place.
// Cut left those tasks and their relations in the project, so a move only places them and drops the
// relations that would close a loop through a group around the place.

#include "chart/commands/ChartEditingCommands.h"

#include "chart/pane/GanttView.h"
#include "chart/bars/PGRow.h"
#include "chart/rows/RowOrganizer.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {
template<typename Ids>
QList<qint64> existing(const Project *p, const Ids &ids)
{
    QList<qint64> result;
    for (qint64 id : ids) {
        if (p->taskFromID(id))
            result.append(id);
    }
    return result;
}
} // namespace

QList<qint64> ChartEditingCommands::pasteCopies(const PositionObject &where)
{
    Project *p = project();
    // A copied task may have been deleted, or rebuilt by an undo, since: only live ids are pasted.
    const QList<qint64> sources = existing(p, m_document->dataContainer()->tasksIDsForCopy());
    if (sources.isEmpty())
        return {};
    if (where.position == 2)
        return p->copyAndInsertTasks(sources, where.ID);
    return p->copyTasks(sources, where.ID, where.position != 0);
}

QList<qint64> ChartEditingCommands::pasteMoved(const PositionObject &where)
{
    Project *p = project();
    DataContainer *data = m_document->dataContainer();
    QList<qint64> result;
    for (const TaskProtocolMTG *task : p->tasksSortedByPosition(existing(p, data->tasksIDsForMove())))
        result.append(task->uniqueID());
    if (result.isEmpty()) {
        data->setTasksIDsForMove({});
        return {};
    }
    // Groups around the place the tasks go to: none at the end of the outline.
    QSet<qint64> enclosing;
    const TaskProtocolMTG *target = where.position == 3 ? nullptr : p->taskFromID(where.ID);
    if (target) {
        enclosing = target->fathers();
        if (where.position == 2)
            enclosing.insert(target->uniqueID());
    }
    // Each relation of the moved tasks is judged once against every enclosing group, and one that
    // would close a loop is dropped at once, so later judgements see the relations that stay.
    if (!enclosing.isEmpty()) {
        QList<qint64> relationIDs;
        QSet<qint64> seen;
        for (qint64 id : std::as_const(result)) {
            for (const Relation *relation : p->taskFromID(id)->relationsObjectsArray()) {
                if (relation && !seen.contains(relation->uniqueID())) {
                    seen.insert(relation->uniqueID());
                    relationIDs.append(relation->uniqueID());
                }
            }
        }
        // Relations to an enclosing group close the loop themselves and go first; then those that
        // leave the moved set; relations inside it last, as they close no loop of their own.
        const QSet<qint64> moved(result.cbegin(), result.cend());
        auto rank = [&](qint64 relationID) {
            const Relation *relation = p->relationFromID(relationID);
            if (enclosing.contains(relation->from()) || enclosing.contains(relation->to()))
                return 0;
            return moved.contains(relation->from()) && moved.contains(relation->to()) ? 2 : 1;
        };
        std::stable_sort(relationIDs.begin(), relationIDs.end(),
                         [&](qint64 left, qint64 right) { return rank(left) < rank(right); });
        bool dropped = false;
        for (qint64 relationID : std::as_const(relationIDs)) {
            const Relation *relation = p->relationFromID(relationID);
            if (!relation)
                continue;
            for (qint64 group : std::as_const(enclosing)) {
                if (relation->checkForLoopToTask(group, true)) {
                    p->removeRelation(relationID);
                    dropped = true;
                    break;
                }
            }
        }
        if (dropped)
            post(QStringLiteral("ChangeRelationsCount"));
    }
    // The held tasks are shown again from here on, at their new place.
    data->setTasksIDsForMove({});
    p->reloadTasks();
    QSet<qint64> placed(result.cbegin(), result.cend());
    if (where.position == 2)
        p->insertTasks(placed, where.ID);
    else
        p->moveTasks(placed, where.ID, where.position != 0);
    // A second paste pastes copies of the tasks just moved.
    data->setTasksIDsForCopy(result);
    return result;
}

void ChartEditingCommands::copyOrMove(const Notification &notification)
{
    PositionObject where;
    if (!PositionObject::fromVariant(notification.object, &where))
        return;
    Project *p = project();
    DataContainer *data = m_document->dataContainer();
    const bool haveCopies = !existing(p, data->tasksIDsForCopy()).isEmpty();
    const bool haveMoves = !existing(p, data->tasksIDsForMove()).isEmpty();
    // Nothing held: no undo step, and the selection stays.
    if (!haveCopies && !haveMoves)
        return;
    if (where.position != 3 && !p->taskFromID(where.ID))
        return;
    p->setBlockCalculatingCriticalPath(true);
    p->setBlockOperation(true);
    post(QStringLiteral("SelectTask"));
    post(QStringLiteral("UndoManagerAddProjectToBuffer"));
    p->lockDrawing();
    const QList<qint64> result = haveCopies ? pasteCopies(where) : pasteMoved(where);
    p->unlockDrawing();
    // The outline numbers are current once the lock is released: positions follow them.
    const QList<TaskProtocolMTG *> ordered = p->tasksSortedByWBS(p->projectTasks());
    for (qsizetype i = 0; i < ordered.size(); ++i)
        ordered.at(i)->currentPosition(i);
    post(QStringLiteral("UndoManagerMoveBufferProjectToList"));
    post(QStringLiteral("ReloadAllRowsInGanttView"));
    refreshTreeAndTable();
    post(QStringLiteral("ReloadAllResourceView"));
    if (GanttViewInterface *chart = m_document->ganttView())
        chart->fitAllParentViewsToContent();
    if (!result.isEmpty()) {
        const qint64 last = result.last();
        // Tied to this controller: a closed document's pane takes its pending reselection with it.
        QTimer::singleShot(kReselectDelay, this, [this, last] { reselectPasted(last); });
    }
    p->setBlockOperation(false);
    p->setBlockCalculatingCriticalPath(false);
    p->calculatingCriticalPath(true);
}

void ChartEditingCommands::reselectPasted(qint64 taskID)
{
    post(QStringLiteral("SelectTask"), QVariant::fromValue(QList<qint64>{taskID}));
    if (m_rows) {
        m_rows->setLastTappedRow(m_rows->rowForTaskID(taskID));
        m_rows->setLastSelectedRow(m_rows->lastTappedRow());
    }
    post(QStringLiteral("MoveRowToVisibleRect"), QVariant::fromValue(QList<qint64>{taskID}));
}
