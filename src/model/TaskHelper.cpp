/*
 * Converts between effort and duration through the rate of a task's work resources, and puts a
 * completion percentage into words. Both conversions take the rate the item keeps and fall back on
 * summing the resources when it has none to offer.
 */
#include "model/TaskHelper.h"

#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/DerivedSeconds.h"
#include "platform/Localized.h"
#include "model/TaskProtocol.h"

#include <algorithm>

double TaskHelper::workRate(const TaskProtocolMTG *task)
{
    if (!task || task->resources().isEmpty())
        return 0.0;
    const Project *project = task->project();
    if (!project)
        return 0.0;
    double rate = 0.0;
    const QHash<qint64, double> assigned = task->resources();
    for (auto it = assigned.constBegin(); it != assigned.constEnd(); ++it) {
        const auto *staff = dynamic_cast<const ResourceProtocolGSE *>(project->resourceFromID(it.key()));
        if (!staff || staff->resourceType() != ResourceProtocolGSME::kWorkResource)
            continue;
        // Units above the resource's own unit do not count. One person at 100 units and
        // productivity 100 plus one at 50 units and productivity 80 give 1 + 0.4 = 1.4.
        rate += std::min(it.value(), staff->unit()) / 100.0 * staff->productivity() / 100.0;
    }
    return rate;
}

namespace {
// workRate's sum as the item keeps it (1 where workRate finds none, which converts alike): a re-date
// converts every item it reaches.
double keptRate(const TaskProtocolMTG *task)
{
    if (!task)
        return 0.0;
    if (const std::optional<double> known = task->knownRate())
        return *known;
    return TaskHelper::workRate(task);
}
} // namespace

double TaskHelper::convertDurationToEffortWithTask(const TaskProtocolMTG *task, double value)
{
    const double rate = keptRate(task);
    // At rate 1.4, 3600 s of duration are 5040 s of effort before snapping. Without a positive
    // rate the value passes unchanged, which in the reverse conversion also keeps zero out of the
    // division.
    return rate > 0.0 ? derivedseconds::snapped(value * rate) : value;
}

double TaskHelper::convertEffortToDurationWithTask(const TaskProtocolMTG *task, double value)
{
    const double rate = keptRate(task);
    return rate > 0.0 ? derivedseconds::snapped(value / rate) : value;
}

QString TaskHelper::completeString(double percent)
{
    if (percent == 0.0)
        return TQLocalized::string(QStringLiteral("Not started"));
    if (percent > 0.0 && percent < 100.0)
        return TQLocalized::string(QStringLiteral("In progress"));
    if (percent == 100.0)
        return TQLocalized::string(QStringLiteral("Completed"));
    // A percentage below 0, above 100 or not a number has no word.
    return QString();
}
