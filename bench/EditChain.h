#pragma once

// The plan of the edit benchmarks: a chain of one-day tasks (8 h of work, no resources), a
// finish-to-start relation from each task to the next and one from task i to task i + 3 when i is a
// multiple of 7, on the document's own calendar from Monday 2024-01-01, the critical path shown.

#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/CriticalPaths.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <QDateTime>

#include <memory>
#include <vector>

namespace benchplan {

constexpr double kEditDay = 8 * 3600.0;

struct EditChain
{
    Project *project = nullptr;
    std::vector<qint64> ids;
    qsizetype relations = 0;
};

// Builds the plan into the document's new project, dated, with the critical path on.
inline EditChain buildEditChain(VLDocument *document, int taskCount)
{
    EditChain chain;
    Project *project = Project::initWithProjectSettings(document);
    chain.project = project;
    project->setStartDateValue(Date::fromQDateTime(QDateTime(QDate(2024, 1, 1), QTime(8, 0))));
    project->lockDrawing();
    chain.ids.reserve(size_t(taskCount));
    for (int i = 0; i < taskCount; ++i) {
        std::unique_ptr<Task> task = Task::initWithDefaultsAndTitle(QStringLiteral("Task %1").arg(i + 1), i, -1, document);
        task->setDurationValue(kEditDay);
        task->setEffortValue(kEditDay);
        chain.ids.push_back(project->addTask(std::move(task)));
    }
    // Built directly: the loop check of a relation made by hand walks the plan each time.
    auto link = [&](qint64 from, qint64 to) {
        const qint64 id = project->takeRelationID();
        project->addRelation(std::make_unique<Relation>(id, from, to, kFinishToStart, 0.0, document));
        for (qint64 end : {from, to})
            project->taskFromID(end)->addRelationWithID(id);
        ++chain.relations;
    };
    for (int i = 0; i + 1 < taskCount; ++i) {
        link(chain.ids[size_t(i)], chain.ids[size_t(i + 1)]);
        if (i % 7 == 0 && i + 3 < taskCount)
            link(chain.ids[size_t(i)], chain.ids[size_t(i + 3)]);
    }
    project->reDateAllTasks();
    project->unlockDrawing();
    project->findEndDateFromTasks();
    document->projectSettings()->criticalPath()->setEnabled(true);
    return chain;
}

} // namespace benchplan
