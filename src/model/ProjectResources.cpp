/*
 * Adds resources to a project and converts an existing one between Staff and Materials under the
 * same ID. A conversion first has the project's state buffered for undo, builds the replacement,
 * puts it in m_allResources in place of the old object, and then renews the effort lines and task
 * data that depended on it. The undo buffer is cleaned if no replacement could be built, and moved
 * to the list as the last step otherwise.
 */
#include "model/Project.h"

#include "model/ProjectHost.h"
#include "model/Materials.h"
#include "model/ResourceProtocolGSME.h"
#include "model/Staff.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "worktime/VLTimeLinePieces.h"
#include "worktime/VLTimeLines.h"

qint64 Project::addResource()
{
    std::unique_ptr<Staff> staff = Staff::initWithDefaultsAndTitle(newResourceName(), m_document);
    // The ID has to be read before std::move, since staff is null once addResourceObject has taken
    // the object.
    const qint64 id = staff->uniqueID();
    staff->linkCalendar(this);
    addResourceObject(std::move(staff));
    post(QStringLiteral("ChangeResourcesCount"));
    return id;
}

// Builds the replacement without touching m_allResources; the caller owns it. Null means an
// unknown ID or a type with no conversion: 0 and 3 are refused silently, while other unexpected
// values are also logged.
std::unique_ptr<ResourceProtocolGSME> Project::transformedResourceFromResource(qint64 resourceID, int resourceType)
{
    const ResourceProtocolGSME *resource = resourceFromID(resourceID);
    switch (resourceType) {
    case ResourceProtocolGSME::kWorkResource:
        return resource ? Staff::toStaffFrom(*resource, m_document) : nullptr;
    case ResourceProtocolGSME::kMaterialResource:
        return resource ? Materials::toMaterialsFrom(*resource, m_document) : nullptr;
    case 0:
    case 3:
        return nullptr;
    default:
        logNeverHere("-[Project transformedResourceFromResource:toResourceType:]");
        return nullptr;
    }
}

void Project::transformResource(qint64 resourceID, int resourceType)
{
    recordLastSelectedTask();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("UndoManagerAddProjectToBuffer"), QVariant(), document());
    const ResourceProtocolGSME::RateChange rateChange(resourceFromID(resourceID));
    std::unique_ptr<ResourceProtocolGSME> converted = transformedResourceFromResource(resourceID, resourceType);
    if (!converted) {
        center.postNotification(QStringLiteral("UndoManagerCleanBuffer"), QVariant(), document());
        return;
    }
    // Taken before the move empties converted. The object keeps its address, so this pointer
    // serves the steps below.
    ResourceProtocolGSME *resource = converted.get();
    // A person again works by the calendar kept under the person's number, as after a reopen.
    if (auto *staff = dynamic_cast<Staff *>(resource))
        staff->linkCalendar(this);
    m_allResources[resourceID] = std::move(converted);
    assignmentgeneration::bump();
    // The converted units give the tasks new effort lines, and the engine's lines that still count the
    // resource at its old kind are stale.
    for (qint64 taskID : resource->tasks()) {
        if (TaskProtocolMTG *task = taskFromID(taskID))
            task->setEffortLineID(VLTimeLineDay::idEffortTimeLineWithTask(task));
    }
    if (m_timeLines)
        m_timeLines->changeResourcesParameters({resourceID});
    resource->refreshTasks();
    resource->reloadData();
    reloadTasks();
    post(QStringLiteral("ChangeResource"), resourceID);
    for (qint64 taskID : resource->tasks())
        post(QStringLiteral("RefreshSideInfoViews"), taskID);
    center.postNotification(QStringLiteral("UndoManagerMoveBufferProjectToList"), QVariant(), document());
}
