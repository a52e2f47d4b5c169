#pragma once

// The plan several benchmarks share: a chain of one-day tasks, finish-to-start, where every fifth
// task also follows the task five places back by a start-to-start relation with a two-hour lag.

#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "scheduling/WeekScheduleEnvironment.h"

#include <memory>
#include <vector>

namespace benchplan {

// The document's generated project on the week schedule, emptied of the items a new project starts with.
inline Project *emptyGeneratedProject(VLDocument *document)
{
    document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Generated"), document);
    QList<qint64> existing;
    for (const auto &[id, t] : project->allTasks())
        existing << id;
    for (qint64 id : existing)
        project->removeTask(id);
    return project;
}

// Adds tasks after those the project already has until it holds `count`, with their relations.
// The caller holds the drawing lock. Answers every task identifier in chain order.
inline std::vector<qint64> extendChain(Project *project, VLDocument *document, int count)
{
    std::vector<qint64> ids;
    ids.reserve(size_t(count));
    for (const auto &[id, task] : project->allTasks())
        ids.push_back(id);
    for (int i = int(ids.size()); i < count; ++i) {
        ids.push_back(project->addTask(
            Task::initWithDefaultsAndTitle(QStringLiteral("Task %1").arg(i + 1), -1, -1, document)));
        if (i == 0)
            continue;
        Relation::createDefaultFrom(ids[size_t(i - 1)], ids[size_t(i)], document);
        if (i >= 5 && i % 5 == 0)
            Relation::createDefaultFrom(ids[size_t(i - 5)], ids[size_t(i)], kStartToStart, 7200.0, document);
    }
    return ids;
}

} // namespace benchplan
