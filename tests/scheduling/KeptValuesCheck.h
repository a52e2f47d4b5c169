/*
 * Works out again, from the plan as it stands, what the items have cached, and lists the values
 * that no longer match. A group is first set against sums and counts over its listed children;
 * then each item, group or not, has its rate computed anew through a small task object carrying
 * the resource table. The project is read, not edited, and an empty list means nothing compared
 * was stale.
 */
#pragma once

#include "model/Project.h"
#include "model/Group.h"
#include "worktime/VLTimeLinePieces.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace schedtest {

// What items keep between edits (a group's assignment tally and effort-line key, its children's
// roll-up, every item's rate) set against the same worked out afresh from the plan as it is now.
// Each entry names a kept value that differs.
inline QStringList staleKeptValues(const Project *project)
{
    // An item as the rate sees it, with the assignments given.
    struct Fresh : TimeLinesTask
    {
        QHash<qint64, double> table;
        // Borrowed, not owned: the project outlives each Fresh.
        const TimeLinesProject *owner = nullptr;
        QString effortLineID() const override { return {}; }
        QString title() const override { return {}; }
        QHash<qint64, double> resources() const override { return table; }
        QList<qint64> orderResources() const override { return {}; }
        const TimeLinesProject *timeLinesProject() const override { return owner; }
    };
    QStringList stale;
    for (const auto &[id, item] : project->allTasks()) {
        Fresh fresh;
        fresh.owner = project;
        // Stands for tasks and milestones; a group's is replaced by the recount below, so a stale
        // table cannot feed the fresh rate.
        fresh.table = item->resources();
        if (const auto *group = dynamic_cast<const Group *>(item.get())) {
            // Resource number and how many children have it: two tasks holding resource 7 at 50
            // and 100 units give (7, 2.0), not 150.
            std::vector<std::pair<qint64, double>> counts;
            double effort = 0.0;
            double resourcesCost = 0.0;
            for (qint64 childID : group->allChildren()) {
                const TaskProtocolMTG *child = project->taskFromID(childID);
                if (!child)
                    continue;
                if (!child->isMileStone())
                    effort += child->effort();
                resourcesCost += child->resourcesCost();
                // A child group has already added its effort and cost, but its assignments stay
                // out of this count.
                if (child->isGroup())
                    continue;
                const QHash<qint64, double> assigned = child->resources();
                for (auto it = assigned.cbegin(); it != assigned.cend(); ++it) {
                    auto at = std::find_if(counts.begin(), counts.end(), [&](const auto &e) { return e.first == it.key(); });
                    if (at == counts.end())
                        counts.emplace_back(it.key(), 1.0);
                    else
                        at->second += 1.0;
                }
            }
            // Hash order varies, so the order list and the effort-line key need this sort. Each
            // resource occurs once, so the counts never decide it.
            std::sort(counts.begin(), counts.end());
            fresh.table.clear();
            fresh.table.reserve(qsizetype(counts.size()));
            QList<qint64> order;
            for (const auto &[resourceID, count] : counts) {
                fresh.table.insert(resourceID, count);
                order.append(resourceID);
            }
            if (group->resources() != fresh.table)
                stale << QStringLiteral("group %1: assignment table").arg(id);
            if (group->orderResources() != order)
                stale << QStringLiteral("group %1: resource order").arg(id);
            if (group->effortLineID() != VLTimeLineDay::idEffortTimeLineWithAssignments(counts))
                stale << QStringLiteral("group %1: effort line %2").arg(id).arg(group->effortLineID());
            // An exact comparison: a roll-up adding the children in another order could differ in
            // its last bits and be reported.
            if (group->effort() != effort)
                stale << QStringLiteral("group %1: effort %2, children %3").arg(id).arg(group->effort()).arg(effort);
            if (group->resourcesCost() != resourcesCost)
                stale << QStringLiteral("group %1: resources cost").arg(id);
        }
        const std::optional<double> kept = item->knownRate();
        const double rate = TimeLinesRateTerms::forTask(&fresh).rate();
        // A rate not known counts as stale too, and is shown as -1.
        if (!kept || *kept != rate)
            stale << QStringLiteral("item %1: rate %2, afresh %3").arg(id).arg(kept.value_or(-1)).arg(rate);
    }
    return stale;
}

} // namespace schedtest
