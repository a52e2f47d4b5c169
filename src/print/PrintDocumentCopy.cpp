#include "print/PrintDocumentCopy.h"

#include "document/ProjectSerializingFactory.h"
#include "document/VLDocument.h"
#include "editing/ProjectSnapshot.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "platform/Localized.h"
#include "model/TaskProtocol.h"

static_assert(kCopySteps == 1 + ProjectSerializingFactory::kRebuildSteps, "one step before the rebuild, and the rebuild's");

std::unique_ptr<VLDocument> copyDocumentForPrinting(VLDocument &source, const std::function<bool()> &step, bool loads)
{
    auto copy = std::make_unique<VLDocument>();
    const Project *original = source.project();
    if (!original)
        return copy;
    // The snapshot restores into a project in place; this one only carries the filter and the baseline
    // shown over, which the restore hands to the rebuilt project.
    Project *placeholder = Project::initWithDefaultsAndTitle(original->title(), copy.get());
    placeholder->filter(original->filter());
    if (const Project *base = original->base()) {
        std::shared_ptr<ProjectSerializingFactory> record =
            ProjectSerializingFactory::initWithProject(*base, copy.get());
        if (Project *rebuilt = record ? record->deserializedProject() : nullptr; rebuilt && rebuilt != placeholder) {
            rebuilt->setTitle(base->title());
            placeholder->setBase(std::unique_ptr<Project>(rebuilt));
        }
    }
    // Items that did not change since the last edit are copied from the undo keeper's records
    // instead of being recorded again.
    std::unique_ptr<ProjectSnapshot> snapshot = ProjectSnapshot::takeForCopy(&source, loads);
    // The same calendar: the copy's time scale reads the working hours of each day the original's has.
    const ProjectSettings *sourceSettings = source.projectSettings();
    std::shared_ptr<WorkHoursCache> dayHours = sourceSettings ? sourceSettings->dateHoursDictionary() : nullptr;
    // Between taking the records and rebuilding from them, and between the pieces of the rebuild.
    if (step && !step())
        return nullptr;
    if (snapshot) {
        bool stopped = false;
        if (step)
            snapshot->setRebuildStep([&step, &stopped] { return !(stopped = !step()); });
        if (!snapshot->restoreInto(copy.get()) && stopped)
            return nullptr;
    }
    if (Project *project = copy->project()) {
        project->setTitle(original->title());
        project->setPath(original->path());
    }
    if (ProjectSettings *settings = copy->projectSettings(); settings && dayHours && !settings->dateHoursDictionary())
        settings->setDateHoursDictionary(std::move(dayHours));
    return copy;
}

namespace {

QString maskedNotes(QString notes)
{
    for (QChar &c : notes) {
        if (c != QLatin1Char(' '))
            c = QLatin1Char('x');
    }
    return notes;
}

} // namespace

std::unique_ptr<VLDocument> reportsDocument(VLDocument &source)
{
    std::unique_ptr<VLDocument> copy = copyDocumentForPrinting(source);
    Project *project = copy->project();
    if (!project)
        return copy;
    const QString taskWord = TQLocalized::string(QStringLiteral("Task"));
    for (const auto &[id, task] : project->allTasks()) {
        task->setTitle(QStringLiteral("%1 %2").arg(taskWord).arg(id));
        if (!task->notes().isEmpty())
            task->setNotes(maskedNotes(task->notes()));
    }
    const QString resourceWord = TQLocalized::string(QStringLiteral("Resource"));
    for (const auto &[id, resource] : project->resources()) {
        resource->setTitleValue(QStringLiteral("%1 %2").arg(resourceWord).arg(id));
        resource->setNotes(maskedNotes(resource->notes()));
        resource->setAttachments({});
        if (auto *staff = dynamic_cast<Staff *>(resource.get())) {
            staff->setEmails({});
            staff->setAddresses({});
            staff->setPhoneNumbers({});
        }
    }
    project->setNotes(maskedNotes(project->notes()));
    project->attachments().clear();
    // A baseline holds the plan's old titles.
    project->takeBase();
    copy->changeFileWrapperProject(copy->documentFileWrapper());
    copy->changeFileWrapperProjectSettings(copy->documentFileWrapper());
    return copy;
}
