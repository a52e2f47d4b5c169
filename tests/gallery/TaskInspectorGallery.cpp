/*
 * Pictures the task inspector for a task, a milestone, a group and no task at all. The tests share
 * one InspectorSample, built on first use and kept for the run. inspectorShowing() puts a new
 * inspector on a panel for one task id, and the shared document outlives each of those panels.
 */
#include "Gallery.h"

#include "app/window/VLTabBarController.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "inspectors/TaskInspectorController.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"
#include "scheduling/WeekScheduleEnvironment.h"

#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A small plan: two linked tasks, one with a person and a note, a milestone and a group holding a task.
struct InspectorSample
{
    InspectorSample()
    {
        document = std::make_unique<VLDocument>();
        document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
        project = Project::initWithDefaultsAndTitle(QStringLiteral("Office move"), document.get());
        // Clears the resources a new project may start with, so the two added below are the only
        // ones offered.
        for (qint64 existing : project->resourcesOrder())
            project->removeResource(existing);
        // The ids are kept in members, so that the tests can choose what to show without looking
        // tasks up by title.
        survey = project->addNewTask(kTaskKind, -1);
        task = project->addNewTask(kTaskKind, -1);
        milestone = project->addNewTask(kMileStoneKind, -1);
        group = project->addNewTask(kGroupKind, -1);
        project->taskFromID(survey)->setTitle(QStringLiteral("Survey the new floor"));
        project->taskFromID(task)->setTitle(QStringLiteral("Pack the archive"));
        project->taskFromID(task)->setNotes(QStringLiteral("Boxes arrive on Monday.\nLabel every box with its room."));
        project->taskFromID(milestone)->setTitle(QStringLiteral("Keys handed over"));
        project->taskFromID(group)->setTitle(QStringLiteral("Move day"));
        for (const char *name : {"Ada", "Grace"}) {
            const qint64 resource = project->addResource();
            project->resourceFromID(resource)->setTitle(QString::fromLatin1(name));
            // Grace is assigned and Ada is not, so the task's inspector has one person on the task
            // and one who is not.
            if (QLatin1String(name) == QLatin1String("Grace"))
                project->taskFromID(task)->addResourceWithID(resource);
        }
        // Made after both tasks exist. The task being pictured is the second end, so its inspector
        // has a predecessor to show.
        Relation::createDefaultFrom(survey, task, document.get());
    }
    std::unique_ptr<VLDocument> document;
    Project *project = nullptr;
    qint64 survey = -1;
    qint64 task = -1;
    qint64 milestone = -1;
    qint64 group = -1;
};

InspectorSample &sample()
{
    // Built on the first call and shared from then on, so a selection set by one test is still
    // there for the next.
    static InspectorSample plan;
    return plan;
}

// The pane on the inspector panel's background, as the tab bar shows it.
QWidget *inspectorShowing(qint64 taskID)
{
    auto *panel = new VLTabBarFlippedView;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *inspector = new TaskInspectorController(panel);
    // The document comes before the task id, because an id means something only within a document.
    inspector->setDetachedDocument(sample().document.get());
    inspector->setTaskID(taskID);
    layout->addWidget(inspector);
    // The inspector is a child of the panel, so deleting the panel deletes it too, while the
    // document stays with the sample.
    return panel;
}

} // namespace

TEST(TaskInspectorGallery, Kinds)
{
    const struct
    {
        const char *name;
        // A pointer to member names which id to show without building the sample here.
        // `sample().*shot.task` reads the id when the picture is made, so the
        // "task-inspector-group" entry yields the sample's `group`.
        qint64 InspectorSample::*task;
    } shots[] = {{"task-inspector-task", &InspectorSample::task},
                 {"task-inspector-milestone", &InspectorSample::milestone},
                 {"task-inspector-group", &InspectorSample::group}};
    for (const auto &shot : shots)
        gallery::shoot(QString::fromLatin1(shot.name), [&] { return inspectorShowing(sample().*shot.task); },
                       QSize(300, 980));
}

TEST(TaskInspectorGallery, NoSelection)
{
    // The sample's selection may have been changed earlier, so it is emptied here. The id of -1
    // then tells the inspector itself that there is no task.
    sample().document->editingOrganizer()->setSelectedTaskID({});
    gallery::shoot(QStringLiteral("task-inspector-none"), [] { return inspectorShowing(-1); }, QSize(300, 700));
}
