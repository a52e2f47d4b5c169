#include "document/VLDocument.h"

#include "model/DataContainer.h"
#include "model/Project.h"
#include "scheduling/WeekScheduleEnvironment.h"

VLDocument::VLDocument() : m_environment(std::make_unique<WeekScheduleEnvironment>()) {}

VLDocument::~VLDocument()
{
    // The project's teardown still reads the document; let it go first.
    m_project.reset();
}

void VLDocument::setProject(Project *project)
{
    if (m_project.get() == project)
        return;
    m_project.reset(project);
}

void VLDocument::setSchedulingEnvironment(std::unique_ptr<SchedulingEnvironment> environment)
{
    if (environment)
        m_environment = std::move(environment);
}

DataContainer *VLDocument::dataContainer()
{
    if (!m_dataContainer)
        m_dataContainer = std::make_unique<DataContainer>(this);
    return m_dataContainer.get();
}

void VLDocument::updateChangeCount(int kind)
{
    switch (kind) {
    case 0: // done
    case 4: // redone
        ++m_changeCount;
        break;
    case 2: // cleared
        m_changeCount = 0;
        break;
    default:
        break;
    }
}
