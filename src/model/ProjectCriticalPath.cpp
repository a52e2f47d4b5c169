#include "model/Project.h"

#include "model/ProjectHost.h"
#include "model/ProjectSettings.h"
#include "model/CriticalPaths.h"

#include <utility>

// Structure edits pass true (new visiting orders), date edits false (the cached ones). A bulk edit
// holds the pass off with `blockCalculatingCriticalPath` and ends with one pass of its own.
void Project::calculatingCriticalPath(bool resort)
{
    CriticalPaths *paths = criticalPaths();
    if (!paths || !paths->enabled() || m_blockCalculatingCriticalPath)
        return;
    // A pass or a re-date moves many items, each of which asks for it: it runs once, at the end.
    if (m_passRunning || m_bulkRedate || m_criticalPathHoldDepth > 0) {
        m_criticalPathOwed = true;
        m_criticalPathResortOwed = m_criticalPathResortOwed || resort;
        return;
    }
    resort = resort || std::exchange(m_criticalPathResortOwed, false);
    m_criticalPathOwed = false;
    ++m_workDone.criticalPathPasses;
    // Only the free end follows the items: planning backward the end is given, and taking it from the
    // items (whose last end a re-date may snap to the close of a working piece) would move the bound
    // the next re-date plans to.
    if (m_direction == kDirectionForward)
        findEndDateFromTasks();
    else
        findStartDateFromTasks();
    if (m_direction != kDirectionForward)
        paths->criticalPathDirectionBackward(resort);
    else
        paths->criticalPathDirectionForward(resort);
    if (m_document && m_document->ganttView() && m_document->rowOrganizer())
        m_document->rowOrganizer()->reDrawAllRow();
}

void Project::runOwedCriticalPath()
{
    if (std::exchange(m_criticalPathOwed, false))
        calculatingCriticalPath(std::exchange(m_criticalPathResortOwed, false));
}

CriticalPathHold::CriticalPathHold(Project *project) : m_project(project)
{
    if (m_project)
        ++m_project->m_criticalPathHoldDepth;
}

CriticalPathHold::~CriticalPathHold()
{
    if (m_project && --m_project->m_criticalPathHoldDepth == 0 && !m_project->isPassRunning()
        && !m_project->isBulkRedate())
        m_project->runOwedCriticalPath();
}

// Settings made before their document existed get this project's document.
void Project::setCriticalPaths(std::shared_ptr<CriticalPaths> value)
{
    m_criticalPaths = std::move(value);
    if (m_criticalPaths && !m_criticalPaths->document())
        m_criticalPaths->setDocument(m_document);
}

CriticalPaths *Project::criticalPaths() const
{
    if (m_criticalPaths)
        return m_criticalPaths.get();
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    CriticalPaths *paths = settings ? settings->criticalPath().get() : nullptr;
    if (paths && !paths->document())
        paths->setDocument(m_document);
    return paths;
}
