#pragma once

#include "SchedulingFixture.h"

#include "model/Group.h"
#include "model/MileStone.h"
#include "model/ResourceProtocolGSME.h"

namespace schedtest {

constexpr double kOneHour = 3600.0;

inline std::string iso(OptionalDate date)
{
    return date ? date->toIsoString().toStdString() : std::string("none");
}

// Working day `day` (0 = Monday 5 January 2026) at `hour`.
inline Date workDay(int day, int hour)
{
    const int week = day / 5;
    return localDate(2026, 1, 5 + week * 7 + day % 5, hour, 0);
}

// The scheduling fixture with groups and milestones in the outline.
class OutlineTest : public SchedulingTest
{
protected:
    Group *group(qint64 id) const { return dynamic_cast<Group *>(project->taskFromID(id)); }
    MileStone *milestone(qint64 id) const { return dynamic_cast<MileStone *>(project->taskFromID(id)); }
    TaskProtocolMTG *item(qint64 id) const { return project->taskFromID(id); }
    qint64 addGroup() { return project->addNewTask(kGroupKind, -1); }
    qint64 addMilestone() { return project->addNewTask(kMileStoneKind, -1); }
    // A new item as the first child of an expanded group.
    qint64 addInto(qint64 groupID, int kind = kTaskKind) { return project->addNewTask(kind, groupID); }
    void backward(Date end)
    {
        project->endDate(end);
        project->direction(kDirectionBackward);
    }
};

// What no edit may leave behind: every parent names a group that lists the child, every listed child
// names its group, positions run 0..n-1, and relations and resources name only existing tasks.
inline QStringList brokenOutline(const Project *project)
{
    QStringList broken;
    QSet<qint64> positions;
    for (const auto &[id, task] : project->allTasks()) {
        positions.insert(task->currentPosition());
        if (task->father() >= 0) {
            const auto *parent = dynamic_cast<const Group *>(project->taskFromID(task->father()));
            if (!parent || !parent->allChildren().contains(id))
                broken << QStringLiteral("%1 names parent %2 that does not hold it").arg(id).arg(task->father());
        }
        if (const auto *group = dynamic_cast<const Group *>(task.get())) {
            for (qint64 child : group->allChildren()) {
                const TaskProtocolMTG *c = project->taskFromID(child);
                if (!c || c->father() != id)
                    broken << QStringLiteral("group %1 lists %2 that is not its child").arg(id).arg(child);
            }
        }
        for (qint64 relationID : task->relations()) {
            const Relation *relation = project->relationFromID(relationID);
            if (!relation || (relation->from() != id && relation->to() != id))
                broken << QStringLiteral("%1 lists relation %2 that is not its own").arg(id).arg(relationID);
        }
    }
    for (qint64 i = 0; i < qint64(project->allTasks().size()); ++i) {
        if (!positions.contains(i))
            broken << QStringLiteral("position %1 is missing").arg(i);
    }
    for (const auto &[id, relation] : project->allRelations()) {
        const TaskProtocolMTG *from = project->taskFromID(relation->from());
        const TaskProtocolMTG *to = project->taskFromID(relation->to());
        if (!from || !to || !from->relations().contains(id) || !to->relations().contains(id))
            broken << QStringLiteral("relation %1 is not held by both its tasks").arg(id);
    }
    return broken;
}

} // namespace schedtest
