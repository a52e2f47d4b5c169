#include "editing/ProjectSnapshot.h"

#include "document/ProjectSerializingFactory.h"
#include "document/SettingsSerializingFactory.h"
#include "document/TaskSerializingFactory.h"
#include "document/VLDocument.h"
#include "model/Project.h"

#include <cmath>

ProjectSnapshot::~ProjectSnapshot() = default;

std::unique_ptr<ProjectSnapshot> ProjectSnapshot::take(VLDocument *document)
{
    const Project *project = document ? document->project() : nullptr;
    if (!project)
        return nullptr;
    std::unique_ptr<ProjectSnapshot> snapshot(new ProjectSnapshot());
    snapshot->m_record = ProjectSerializingFactory::initWithProject(*project, document);
    if (!snapshot->m_record)
        return nullptr;
    if (const ProjectSettings *settings = document->projectSetings()) {
        snapshot->m_settingsRecord = ProjectSettingsSerializingFactory::initWithSettings(*settings, document);
        if (!snapshot->m_settingsRecord)
            return nullptr;
    }
    return snapshot;
}

bool ProjectSnapshot::restoreInto(VLDocument *document)
{
    if (!m_record || !document || !document->project())
        return false;
    std::unique_ptr<Project> present(document->takeProject());
    const QString path = present->path();
    const QString title = present->title();
    m_record->setDocument(document);
    m_record->setBase(present->takeBase());
    m_record->filter(present->filter());
    std::shared_ptr<ProjectSerializingFactory> record = std::move(m_record);

    // The settings go first, as when a file is read: the rebuilt project takes their calendar.
    ProjectSettings *presentSettings = document->projectSetings();
    std::unique_ptr<ProjectSettings> ownedPresentSettings;
    bool settingsReplaced = false;
    if (m_settingsRecord) {
        m_settingsRecord->setDocument(document);
        if (std::unique_ptr<ProjectSettings> settings = m_settingsRecord->deserializedSettings()) {
            ownedPresentSettings = document->exchangeProjectSetings(std::move(settings));
            settingsReplaced = true;
            document->refreshTimeLines();
        } else {
            document->setProjectSetings(presentSettings);
        }
    }
    Project *rebuilt = record->deserializedProject();
    if (!rebuilt) {
        if (settingsReplaced) {
            document->exchangeProjectSetings(std::move(ownedPresentSettings));
            document->setProjectSetings(presentSettings);
            document->refreshTimeLines();
        }
        m_record = std::move(record);
        document->setProject(present.release());
        return false;
    }
    m_settingsRecord.reset();
    // Reading a file keeps whole percents of a stored completion; an undo gives back the exact one.
    for (const auto &taskRecord : record->tasks()) {
        if (!taskRecord || taskRecord->comlited().isNull())
            continue;
        const double completion = taskRecord->comlited().toDouble();
        if (TaskProtocolMTG *task = rebuilt->taskFromID(taskRecord->uniqueID().toInt64());
            task && std::isfinite(completion))
            task->setComplitedValue(float(completion));
    }
    if (document->project() != rebuilt)
        document->setProject(rebuilt);
    rebuilt->setPath(path);
    rebuilt->setTitle(title);
    // The old project may still read settings on its way out; the old settings go after it.
    present.reset();
    ownedPresentSettings.reset();
    return true;
}
