#include "model/ProjectHost.h"
#include "model/Project.h"
#include "model/SchedulingEnvironment.h"
#include "model/TaskProtocol.h"

#include <cmath>

namespace {

// Seconds and fractions dropped. Every time zone in use is a whole number of minutes off UTC, so
// cutting the absolute instant cuts the wall-clock minute as well.
OptionalDate startOfMinute(OptionalDate date)
{
    if (!date)
        return std::nullopt;
    return Date(std::floor(date->timeIntervalSinceReferenceDate() / 60.0) * 60.0);
}

qint64 slackBetween(const TaskProtocolMTG *task, OptionalDate early, OptionalDate late)
{
    const Project *project = task->project();
    SchedulingEnvironment *engine = project ? project->environment() : nullptr;
    if (!engine || !early || !late)
        return 0;
    const OptionalDate from = startOfMinute(early);
    const OptionalDate to = startOfMinute(late);
    // No working time lies between an instant and itself: a critical item needs no walk.
    if (from == to)
        return 0;
    return engine->workSeconds(task, from, to);
}

} // namespace

void TaskProtocolMTG::refreshStartDateTimeReserve()
{
    setStartDateTimeReserve(slackBetween(this, earlyStartDate(), lateStartDate()));
}

void TaskProtocolMTG::refreshFinishDateTimeReserve()
{
    setFinishDateTimeReserve(slackBetween(this, earlyFinishDate(), lateFinishDate()));
}
