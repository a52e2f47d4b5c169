#include "editing/ProjectSnapshot.h"

#include "document/ProjectSerializingFactory.h"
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
    Project *rebuilt = record->deserializedProject();
    if (!rebuilt) {
        document->setProject(present.release());
        return false;
    }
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
    present.reset();
    return true;
}
