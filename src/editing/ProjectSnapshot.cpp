#include "editing/ProjectSnapshot.h"

#include "document/VLDocument.h"
#include "model/Materials.h"
#include "model/Project.h"
#include "model/Staff.h"
#include "scheduling/Group.h"
#include "scheduling/MileStone.h"
#include "scheduling/Relation.h"
#include "scheduling/Task.h"

namespace {
std::unique_ptr<TaskProtocolMTG> cloneTask(const TaskProtocolMTG *task)
{
    if (const auto *t = dynamic_cast<const Task *>(task))
        return std::make_unique<Task>(*t);
    if (const auto *g = dynamic_cast<const Group *>(task))
        return std::make_unique<Group>(*g);
    if (const auto *m = dynamic_cast<const MileStone *>(task))
        return std::make_unique<MileStone>(*m);
    return nullptr;
}

std::unique_ptr<ResorceProtocolGSME> cloneResource(const ResorceProtocolGSME *resource)
{
    if (const auto *s = dynamic_cast<const Staff *>(resource))
        return std::make_unique<Staff>(*s);
    if (const auto *m = dynamic_cast<const Materials *>(resource))
        return std::make_unique<Materials>(*m);
    return nullptr;
}
} // namespace

ProjectSnapshot::ProjectSnapshot() : m_contents(std::make_unique<ProjectContents>()) {}
ProjectSnapshot::~ProjectSnapshot() = default;

std::unique_ptr<ProjectSnapshot> ProjectSnapshot::take(VLDocument *document)
{
    const Project *project = document ? document->project() : nullptr;
    if (!project)
        return nullptr;
    std::unique_ptr<ProjectSnapshot> snapshot(new ProjectSnapshot());
    ProjectContents &c = *snapshot->m_contents;
    c.direction = qint64(project->direction());
    c.duration = project->duration();
    c.taskCurID = project->taskCurID();
    c.relationCurID = project->relationCurID();
    c.resourceCurID = project->resourceCurID();
    c.conflictCurID = project->conflictCurID();
    c.calendarCurID = project->calendarCurID();
    c.lastTaskEditedID = project->lastTaskEditedID();
    c.startDate = project->startDate();
    c.endDate = project->endDate();
    c.notes = project->notes();
    Project *mutableProject = const_cast<Project *>(project);
    c.attachments = mutableProject->attachments();
    c.resourcesOrder = mutableProject->resourcesOrder();
    c.showingResources = mutableProject->showingResources();
    c.calendars = project->calendars();
    c.calendarUID = project->calendarUID();
    qint64 bytes = qint64(sizeof(ProjectContents));
    c.tasks.reserve(project->allTasks().size());
    for (const auto &[id, task] : project->allTasks()) {
        if (auto copy = cloneTask(task.get())) {
            bytes += qint64(sizeof(Task)) + qint64(copy->relations().size() + copy->resources().size()) * 24
                     + qint64(copy->title().size() + copy->notes().size() + copy->WBSString().size()) * 2;
            c.tasks.push_back(std::move(copy));
        }
    }
    c.relations.reserve(project->allRelations().size());
    for (const auto &[id, relation] : project->allRelations()) {
        c.relations.push_back(std::make_unique<Relation>(*relation));
        bytes += qint64(sizeof(Relation));
    }
    for (const auto &[id, resource] : project->resources()) {
        if (auto copy = cloneResource(resource.get())) {
            bytes += qint64(sizeof(Staff));
            c.resources.push_back(std::move(copy));
        }
    }
    snapshot->m_bytes = bytes;
    return snapshot;
}

bool ProjectSnapshot::restoreInto(VLDocument *document)
{
    if (!m_contents || !document || !document->project())
        return false;
    // The present project leaves the document first, so that the rebuild and everything it calls
    // see only the new one.
    std::unique_ptr<Project> present(document->takeProject());
    const QString path = present->path();
    const QString title = present->title();
    const qint64 filterCode = present->filter();
    std::unique_ptr<Project> base = present->takeBase();

    std::unique_ptr<ProjectContents> contents = std::move(m_contents);
    for (auto &task : contents->tasks)
        task->setDocument(document);
    for (auto &resource : contents->resources)
        resource->setDocument(document);
    Project *rebuilt = Project::initWithContents(std::move(*contents), document);
    if (document->project() != rebuilt)
        document->setProject(rebuilt);
    rebuilt->setPath(path);
    rebuilt->setTitle(title);
    rebuilt->setBaseQuietly(std::move(base));
    if (filterCode != 0) {
        rebuilt->setFilterValue(filterCode);
        rebuilt->reloadTasks();
    }
    present.reset();
    return true;
}
