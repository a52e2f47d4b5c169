#pragma once

#include <QPointF>
#include <QString>

#include <memory>

class VLDocument;
class Project;
struct ProjectContents;

// The whole project of a document as one undo step holds it, and the rebuild of a project from it.
// Taking a snapshot leaves the project untouched; a snapshot can be restored once.
class ProjectSnapshot
{
public:
    ~ProjectSnapshot();
    ProjectSnapshot(const ProjectSnapshot &) = delete;
    ProjectSnapshot &operator=(const ProjectSnapshot &) = delete;

    // Null when the document has no project.
    static std::unique_ptr<ProjectSnapshot> take(VLDocument *document);

    // Puts a project rebuilt from the snapshot in the document's place. The present file path,
    // title, baseline and filter code carry over. The rebuild runs with the new project already
    // installed, so everything it looks up through the document is the new one. False (and the
    // document unchanged) when the snapshot was already used or the document has no project.
    bool restoreInto(VLDocument *document);

    // The bytes the snapshot holds, roughly: for the benchmark's memory figure.
    qint64 approximateBytes() const { return m_bytes; }

private:
    ProjectSnapshot();
    std::unique_ptr<ProjectContents> m_contents;
    qint64 m_bytes = 0;
};
