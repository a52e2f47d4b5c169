// What a stored project settles once its own objects are in place.
#include "model/ProjectHost.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "worktime/VLTimeLinePieces.h"

#include <algorithm>

// Assignments are checked against this project's resources, never against the document's present
// project, which during an undo or a baseline read is another one. Milestones keep every stored pair.
void Project::dropAssignmentsToUnknownResources(TaskProtocolMTG &task) const
{
    if (task.taskType() != kTaskKind)
        return;
    const QHash<qint64, double> stored = task.resources();
    // Almost always every one is known: look before making anything, in the sorted list of the same
    // identifiers where it is there (a walk of a small hash reads its whole bucket array).
    const auto known = [this](qint64 resource) { return m_allResources.count(resource) > 0; };
    const QList<qint64> order = task.orderResources();
    if (order.size() == stored.size() ? std::all_of(order.cbegin(), order.cend(), known)
                                      : std::all_of(stored.keyBegin(), stored.keyEnd(), known))
        return;
    QHash<qint64, double> kept;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        if (m_allResources.count(it.key()))
            kept.insert(it.key(), it.value());
    }
    task.setResourcesValue(kept);
    task.sortedResources();
    task.setEffortLineID(VLTimeLineDay::idEffortTimeLineWithTask(&task));
}

// A record without a calendar list works by the settings' calendar: the same object, and it becomes
// the default calendar.
void Project::takeSettingsCalendarWhenNoneStored(ProjectContents &contents)
{
    if (!contents.calendarsAbsent)
        return;
    ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    if (!settings || !settings->calendar())
        return;
    addCalendar(settings->calendar());
    contents.calendarUID = settings->calendar()->uniqueID();
}

std::unique_ptr<TaskProtocolMTG> Project::releaseTaskObject(qint64 taskID)
{
    const auto found = m_allTasks.find(taskID);
    if (found == m_allTasks.end())
        return nullptr;
    std::unique_ptr<TaskProtocolMTG> task = std::move(found->second);
    m_allTasks.erase(found);
    dropTaskSlot(taskID);
    m_tasks.remove(taskID);
    return task;
}
