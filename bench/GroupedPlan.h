#pragma once

// Plans of groups related to each other, as a person builds them, for the edit benchmarks:
//  - related groups: groups of ten one- to three-day tasks in a row (each finish-to-start after the one
//    before it), each group finish-to-finish related to the next;
//  - a grouped plan: items in top-level groups of 10 to 30 (or each such block nested three deep),
//    about 1.15 relations per task, 70 % finish-to-start and the rest start-to-start, finish-to-finish
//    and start-to-finish, each to one of the next 40 items, with lags and leads, some from or into a
//    group; five people on 18 % of the tasks. The third task has a finish-to-start relation into the
//    second block's group.
// On the document's own calendar from Monday 2024-01-01 08:00, the critical path shown.

#include "document/VLDocument.h"
#include "model/CriticalPaths.h"
#include "model/Group.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <QDateTime>

#include <memory>
#include <random>
#include <set>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace benchplan {

constexpr double kPlanDay = 8 * 3600.0;

struct GroupedPlan
{
    Project *project = nullptr;
    std::vector<qint64> tasks;  // plain tasks, in outline order
    std::vector<qint64> groups; // top-level groups first in each block, in outline order
    std::vector<qint64> people;
    std::vector<qint64> relations;
    qint64 thirdTask = -1;
    qint64 thirdTaskRelation = -1; // its finish-to-start relation into a group
};

class GroupedPlanBuilder
{
public:
    GroupedPlanBuilder(VLDocument *document, unsigned seed) : m_document(document), m_random(seed)
    {
        m_plan.project = Project::initWithProjectSettings(document);
        m_plan.project->setStartDateValue(Date::fromQDateTime(QDateTime(QDate(2024, 1, 1), QTime(8, 0))));
        m_plan.project->lockDrawing();
    }

    GroupedPlan &plan() { return m_plan; }

    // A group under `father` (-1: top level); answers its identifier.
    qint64 group(qint64 father)
    {
        auto made = Group::initWithDefaultsAndTitle(QStringLiteral("Group %1").arg(m_items.size() + 1), qint64(m_items.size()),
                                                    -1, m_document);
        const qint64 id = m_plan.project->addTask(std::move(made));
        place(id, father, true);
        m_plan.groups.push_back(id);
        return id;
    }

    // A task of `days` working days under `father`.
    qint64 task(qint64 father, int days)
    {
        auto made = Task::initWithDefaultsAndTitle(QStringLiteral("Task %1").arg(m_items.size() + 1), qint64(m_items.size()),
                                                   -1, m_document);
        made->setDurationValue(days * kPlanDay);
        made->setEffortValue(days * kPlanDay);
        const qint64 id = m_plan.project->addTask(std::move(made));
        place(id, father, false);
        m_plan.tasks.push_back(id);
        return id;
    }

    // Made directly: the loop check of a relation made by hand walks the plan each time.
    qint64 link(qint64 from, qint64 to, quint64 type, double lag)
    {
        Project *project = m_plan.project;
        const qint64 id = project->takeRelationID();
        project->addRelation(std::make_unique<Relation>(id, from, to, type, lag, m_document));
        for (qint64 end : {from, to})
            project->taskFromID(end)->addRelationWithID(id);
        m_plan.relations.push_back(id);
        return id;
    }

    // The grouped plan's relations and people over the outline made so far.
    void relateAndStaff()
    {
        std::uniform_real_distribution<double> chance(0.0, 1.0);
        std::uniform_int_distribution<int> ahead(1, 40);
        const double lags[] = {0.0, 0.0, 0.0, 0.0, 2 * 3600.0, kPlanDay, 2 * kPlanDay, -4 * 3600.0, -kPlanDay};
        std::uniform_int_distribution<int> lagPick(0, int(std::size(lags)) - 1);
        std::set<std::tuple<qint64, qint64, quint64>> made;
        Project *project = m_plan.project;
        const int count = int(m_items.size());
        for (int i = 0; i < count; ++i) {
            if (m_items[size_t(i)].isGroup)
                continue;
            const int relationsHere = chance(m_random) < 0.15 ? 2 : 1;
            for (int r = 0; r < relationsHere; ++r) {
                int j = i + ahead(m_random);
                if (j >= count)
                    continue;
                qint64 from = m_items[size_t(i)].id;
                qint64 to = m_items[size_t(j)].id;
                // Out of the task's top-level group, where the other end lies past it.
                const int top = m_items[size_t(i)].topIndex;
                if (top >= 0 && chance(m_random) < 0.1 && m_items[size_t(top)].lastIndex < j)
                    from = m_items[size_t(top)].id;
                // Into the other end's innermost group, where this end lies before it.
                const int parent = m_items[size_t(j)].parentIndex;
                if (parent > i && chance(m_random) < 0.1)
                    to = m_items[size_t(parent)].id;
                const double pick = chance(m_random);
                const quint64 type = pick < 0.7   ? kFinishToStart
                                     : pick < 0.8 ? kStartToStart
                                     : pick < 0.9 ? kFinishToFinish
                                                  : kStartToFinish;
                if (from == to || !made.insert({from, to, type}).second)
                    continue;
                link(from, to, type, lags[lagPick(m_random)]);
            }
        }
        // Staffed as one edit: the plan is re-dated whole when it is finished.
        PassBatch batch(project, true);
        for (int k = 0; k < 5; ++k)
            m_plan.people.push_back(project->addResource());
        std::uniform_int_distribution<int> person(0, 4);
        for (qint64 id : m_plan.tasks) {
            if (chance(m_random) < 0.18)
                project->taskFromID(id)->addResourceWithID(m_plan.people[size_t(person(m_random))]);
        }
    }

    // Dated, with the critical path on.
    GroupedPlan &finish()
    {
        Project *project = m_plan.project;
        for (auto &[group, children] : m_children) {
            if (auto *made = dynamic_cast<Group *>(project->taskFromID(group)))
                made->setChildrenValue(children);
        }
        project->invalidateScheduleOrderNow();
        project->formPendingWBSStrings();
        project->reDateAllTasks();
        project->unlockDrawing();
        project->findEndDateFromTasks();
        m_document->projectSettings()->criticalPath()->setEnabled(true);
        return m_plan;
    }

    // The outline index of an item.
    int indexOf(qint64 id) const { return m_index.at(id); }

private:
    struct Item
    {
        qint64 id;
        bool isGroup;
        int parentIndex; // -1 at top level
        int topIndex;    // the top-level group holding it, -1 at top level
        int lastIndex;   // a group's last descendant
    };
    void place(qint64 id, qint64 father, bool isGroup)
    {
        const int index = int(m_items.size());
        int parentIndex = -1;
        int topIndex = -1;
        if (father >= 0) {
            parentIndex = m_index.at(father);
            topIndex = m_items[size_t(parentIndex)].topIndex >= 0 ? m_items[size_t(parentIndex)].topIndex : parentIndex;
            TaskProtocolMTG *item = m_plan.project->taskFromID(id);
            item->setFatherValue(father);
            m_children[father].insert(id);
            for (int up = parentIndex; up >= 0; up = m_items[size_t(up)].parentIndex)
                m_items[size_t(up)].lastIndex = index;
        }
        m_items.push_back({id, isGroup, parentIndex, topIndex, index});
        m_index[id] = index;
    }

    VLDocument *m_document;
    std::mt19937 m_random;
    GroupedPlan m_plan;
    std::vector<Item> m_items;
    std::unordered_map<qint64, int> m_index;
    std::unordered_map<qint64, QSet<qint64>> m_children;
};

// Groups of ten one- to three-day tasks in a row, each group finish-to-finish related to the next.
inline GroupedPlan buildRelatedGroups(VLDocument *document, int groupCount)
{
    GroupedPlanBuilder builder(document, 119);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> days(1, 3);
    qint64 previousGroup = -1;
    for (int g = 0; g < groupCount; ++g) {
        const qint64 group = builder.group(-1);
        qint64 previous = -1;
        for (int t = 0; t < 10; ++t) {
            const qint64 task = builder.task(group, days(random));
            if (previous >= 0)
                builder.link(previous, task, kFinishToStart, 0.0);
            previous = task;
        }
        if (previousGroup >= 0)
            builder.link(previousGroup, group, kFinishToFinish, 0.0);
        previousGroup = group;
    }
    return builder.finish();
}

// The grouped plan of about `itemCount` items; `depth` 1 or 3 (each block nested three deep).
inline GroupedPlan buildGroupedPlan(VLDocument *document, int itemCount, int depth)
{
    GroupedPlanBuilder builder(document, 2026);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> blockSize(10, 30);
    std::uniform_int_distribution<int> days(1, 3);
    int items = 0;
    std::vector<qint64> blockGroups;
    while (items < itemCount) {
        const int size = std::min(blockSize(random), itemCount - items);
        qint64 holder = builder.group(-1);
        blockGroups.push_back(holder);
        int made = 1;
        for (int level = 1; made < size; ++level) {
            // Three deep: a third of the block at each level, the next level's group among them.
            const int here = depth == 1 || level == depth ? size - made : std::max(1, (size - made) / 3);
            for (int k = 0; k < here && made < size; ++k, ++made)
                builder.task(holder, days(random));
            if (level < depth && made < size) {
                holder = builder.group(holder);
                ++made;
            }
        }
        items += made;
    }
    builder.relateAndStaff();
    GroupedPlan &plan = builder.plan();
    plan.thirdTask = plan.tasks.at(2);
    if (blockGroups.size() > 1)
        plan.thirdTaskRelation = builder.link(plan.thirdTask, blockGroups[1], kFinishToStart, kPlanDay);
    return builder.finish();
}

} // namespace benchplan
