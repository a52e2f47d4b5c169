#pragma once

#include <QString>

#include <memory>

class VLDocument;
class ProjectSerializingFactory;
class ProjectSettingsSerializingFactory;

// The whole project of a document as one undo step holds it: the project record and the settings
// record, the same ones the document file holds, kept in memory. Restoring rebuilds both; a snapshot
// can be restored once.
class ProjectSnapshot
{
public:
    ~ProjectSnapshot();
    ProjectSnapshot(const ProjectSnapshot &) = delete;
    ProjectSnapshot &operator=(const ProjectSnapshot &) = delete;

    // Null when the document has no project.
    static std::unique_ptr<ProjectSnapshot> take(VLDocument *document);

    // Puts settings and a project rebuilt from the snapshot in the document's place. The present
    // file path, title, baseline and filter code carry over. The present project leaves the document before the
    // rebuild, so everything the rebuild looks up through the document is the new project. False
    // (and the document unchanged) when the snapshot was already used or the document has no project.
    bool restoreInto(VLDocument *document);

private:
    ProjectSnapshot() = default;
    std::shared_ptr<ProjectSerializingFactory> m_record;
    std::shared_ptr<ProjectSettingsSerializingFactory> m_settingsRecord;
};
