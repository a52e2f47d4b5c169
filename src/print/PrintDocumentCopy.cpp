#include "print/PrintDocumentCopy.h"

#include "document/VLDocument.h"
#include "editing/ProjectSnapshot.h"
#include "model/Project.h"

std::unique_ptr<VLDocument> copyDocumentForPrinting(VLDocument &source)
{
    auto copy = std::make_unique<VLDocument>();
    const Project *original = source.project();
    if (!original)
        return copy;
    // The snapshot restores into a project in place; this one only carries the filter over.
    Project *placeholder = Project::initWithDefaultsAndTitle(original->title(), copy.get());
    placeholder->filter(original->filter());
    std::unique_ptr<ProjectSnapshot> snapshot = ProjectSnapshot::take(&source);
    if (snapshot)
        snapshot->restoreInto(copy.get());
    if (Project *project = copy->project()) {
        project->setTitle(original->title());
        project->setPath(original->path());
    }
    return copy;
}
