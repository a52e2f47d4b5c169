/*
 * Turns a task's assignments, kept in m_resources as units by resource ID, into effort, finish
 * dates, a least duration and a cost. IDs are looked up through the project, and one that finds no
 * resource adds nothing. Units and productivity are percentages, so both are divided by 100 before
 * they scale working seconds. minDurationForDate drives the date work:
 * resourcesFinishesFromStartDate spreads effort over the staff, overEffort measures what is worked
 * past the first finish, and that excess is spread again. measuredResourcesCost reads the same map
 * and remembers in m_costMembersAt when the resources last confirmed the task.
 */
#include "model/Task.h"

#include "model/ProjectHost.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "model/SchedulingEnvironment.h"
#include "worktime/TimeLinesCalendarAccess.h"
#include "worktime/VLCalendar.h"

#include <algorithm>


// --- resources -----------------------------------------------------------------------------------

QSet<qint64> Task::staffResources() const
{
    QSet<qint64> result;
    if (m_resources.isEmpty())
        return result;
    const Project *p = project();
    for (auto it = m_resources.constBegin(); it != m_resources.constEnd(); ++it) {
        const ResourceProtocolGSME *resource = p ? p->resourceFromID(it.key()) : nullptr;
        if (resource && resource->resourceType() == ResourceProtocolGSME::kWorkResource)
            result.insert(it.key());
    }
    return result;
}

QSet<qint64> Task::materialResources() const
{
    QSet<qint64> result;
    if (m_resources.isEmpty())
        return result;
    const Project *p = project();
    for (auto it = m_resources.constBegin(); it != m_resources.constEnd(); ++it) {
        const ResourceProtocolGSME *resource = p ? p->resourceFromID(it.key()) : nullptr;
        if (resource && resource->resourceType() == ResourceProtocolGSME::kMaterialResource)
            result.insert(it.key());
    }
    return result;
}

// Resources are reloaded before the sum runs, because the cost is worked out from their rates.
void Task::refreshResources()
{
    // Without assignments the cost still has to drop to nothing, so the sum always runs.
    if (const Project *p = project()) {
        for (auto it = m_resources.constBegin(), end = m_resources.constEnd(); it != end; ++it) {
            if (ResourceProtocolGSME *resource = p->resourceFromID(it.key()))
                resource->reloadData();
        }
    }
    recalculateResourcesCost();
}

// Working seconds between the task's dates, scaled by the assigned units: 50 units over 28800
// seconds give 14400. An ID that is not assigned reads as 0 units and so gives 0.
double Task::assignmentEffortForResource(qint64 resourceID) const
{
    const Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    SchedulingEnvironment *e = env();
    if (!resource || !e || resource->resourceType() != ResourceProtocolGSME::kWorkResource)
        return 0.0;
    return m_resources.value(resourceID) / 100.0 * double(e->workSeconds(this, m_startDate, m_endDate));
}

// The same effort weighted by productivity: 14400 seconds at a productivity of 80 count as 11520.
double Task::assignmentSecondsForResource(qint64 resourceID) const
{
    const Project *p = project();
    const auto *staff = dynamic_cast<const ResourceProtocolGSE *>(p ? p->resourceFromID(resourceID) : nullptr);
    if (!staff || staff->resourceType() != ResourceProtocolGSME::kWorkResource)
        return 0.0;
    return assignmentEffortForResource(resourceID) * staff->productivity() / 100.0;
}

double Task::calculateAssignForResource(const ResourceProtocolGSME *resource, bool forFullAssign) const
{
    if (!resource)
        return 0.0;
    return forFullAssign ? resource->unit() : m_resources.value(resource->uniqueID());
}

// Splits the effort evenly and runs each share through the resource's calendar, forward from the
// date or backward from it. With 36000 seconds for two people at full productivity, one at 100
// units and one at 50, both get 18000 but need 18000 and 36000 seconds of working time.
QHash<qint64, Date> Task::resourcesFinishesFromStartDate(bool forward, Date date, double effort,
                                                         const QList<qint64> &resourceIDs, bool forFullAssign) const
{
    QHash<qint64, Date> finishes;
    const Project *p = project();
    if (!p || resourceIDs.isEmpty())
        return finishes;
    const VLCalendar *projectCalendar = p->projectCalendar();
    double remaining = effort;
    const qsizetype count = resourceIDs.size();
    for (qsizetype i = 0; i < count; ++i) {
        const auto *staff = dynamic_cast<const ResourceProtocolGSE *>(p->resourceFromID(resourceIDs[i]));
        if (!staff)
            continue;
        // Shares are at least one second, so a tiny effort goes to the first few: 2 seconds over
        // five people give 1, 1, 0, 0, 0. The last in the list takes what remains, including
        // shares of those skipped earlier.
        double share = std::max(effort / double(count), 1.0);
        if (remaining <= share || i == count - 1)
            share = remaining;
        // Effort delivered per second worked: 50 units at a productivity of 80 make 0.4.
        const double rate = calculateAssignForResource(staff, forFullAssign) / 100.0 * staff->productivity() / 100.0;
        // A resource that delivers nothing cannot finish; it is left out.
        if (rate <= 0.0)
            continue;
        const double needed = share / rate;
        // A person's calendar without a week of its own keeps the project calendar's hours.
        const VLCalendar *calendar = timelinescalendar::hasWeeklyPlan(staff->calendar()) ? staff->calendar() : projectCalendar;
        const OptionalDate finish = !calendar ? std::nullopt
                                    : forward  ? calendar->addWorkTimeInterval(needed, date, false)
                                               : calendar->minusWorkTimeInterval(needed, date, true);
        // The share counts as handed out even when the calendar gives no date; the resource is
        // then missing from the result.
        remaining -= share;
        if (finish)
            finishes.insert(resourceIDs[i], *finish);
    }
    return finishes;
}

// Effort worked from the date to the given finishes. If the date is the first finish, that one
// adds nothing, and a colleague at 50 units who works 18000 seconds longer adds 9000.
double Task::overEffort(const QHash<qint64, Date> &finishes, Date date) const
{
    const Project *p = project();
    SchedulingEnvironment *e = env();
    if (!p || !e)
        return 0.0;
    double sum = 0.0;
    for (auto it = finishes.constBegin(); it != finishes.constEnd(); ++it) {
        const auto *staff = dynamic_cast<const ResourceProtocolGSE *>(p->resourceFromID(it.key()));
        if (!staff)
            continue;
        const double seconds = double(e->workSeconds(this, date, it.value()));
        sum += m_resources.value(it.key()) / 100.0 * staff->productivity() / 100.0 * seconds;
    }
    return sum;
}

// Evens out the finishes until at most one second of effort is left over. In the example of 18000
// and 36000 seconds on one shared calendar, the excess is 9000; spread again from the first finish
// it drops to 2250, then to about 562, and the duration closes in on 24000, which is 36000 divided
// by the joint rate of 1.5.
double Task::minDurationForDate(Date date, bool likeForStart) const
{
    const QSet<qint64> staff = staffResources();
    const Project *p = project();
    if (staff.isEmpty() || !p)
        return m_duration;
    QList<qint64> order(staff.cbegin(), staff.cend());
    // Puts the finish nearest the given date first: ascending when counting forward, descending
    // when counting backward. The rounds below restart from the first entry, and the duration is
    // measured to the last.
    auto sortedFinishes = [likeForStart](const QHash<qint64, Date> &finishes) {
        QList<Date> dates = finishes.values();
        std::sort(dates.begin(), dates.end());
        if (!likeForStart)
            std::reverse(dates.begin(), dates.end());
        return dates;
    };
    QHash<qint64, Date> finishes = resourcesFinishesFromStartDate(likeForStart, date, m_effort, order, false);
    QList<Date> dates = sortedFinishes(finishes);
    if (dates.isEmpty())
        return m_duration;
    double over = overEffort(finishes, dates.first());
    // Each round hands the effort left over to the resources in the order they finish; a bounded
    // number of rounds keeps a resource that hardly works from stretching this without end.
    for (int round = 0; over > 1.0 && round < 32; ++round) {
        std::sort(order.begin(), order.end(), [&finishes](qint64 a, qint64 b) {
            return finishes.value(a) < finishes.value(b);
        });
        finishes = resourcesFinishesFromStartDate(likeForStart, dates.first(), over, order, false);
        dates = sortedFinishes(finishes);
        if (dates.isEmpty())
            break;
        over = overEffort(finishes, dates.first());
    }
    const VLCalendar *calendar = p->projectCalendar();
    if (!calendar || dates.isEmpty())
        return m_duration;
    return calendar->workSecondsForTimePeriodWithStart(date, dates.last());
}

double Task::measuredResourcesCost() const
{
    double sum = 0.0;
    const Project *p = project();
    if (p) {
        // A person's share is what Staff::costOfTask gives, worked out here from the units at hand and
        // one measure of the task's working time for all of them: a re-date reaches every task. Only
        // for the task the project holds (a conversion asks before it holds the new one).
        const bool held = p->taskFromID(m_uniqueID) == this;
        SchedulingEnvironment *e = env();
        // Measured on first need and then reused, so a task whose people have no hourly rate asks
        // for no working time at all.
        std::optional<double> seconds;
        const quint64 generation = assignmentgeneration::current();
        const bool membersKnown = m_costMembersAt == generation;
        bool allMembers = true;
        for (auto it = m_resources.constBegin(), end = m_resources.constEnd(); it != end; ++it) {
            ResourceProtocolGSME *resource = p->resourceFromID(it.key());
            if (!resource)
                continue;
            if (!held || resource->resourceType() != ResourceProtocolGSME::kWorkResource) {
                sum += resource->costForTask(m_uniqueID);
                continue;
            }
            // A person whose own task list lacks this task costs nothing here. Such a miss also
            // withholds the stamp below, so the next call checks again.
            if (!membersKnown && !resource->tasks().contains(m_uniqueID)) {
                allMembers = false;
                continue;
            }
            const double units = it.value();
            const double perUse = units / 100.0 * resource->costToUse();
            if (resource->costPerHour() == 0.0) {
                sum += perUse;
                continue;
            }
            double effort = 0.0;
            if (e) {
                if (!seconds)
                    seconds = double(e->workSeconds(this, m_startDate, m_endDate));
                effort = units / 100.0 * *seconds;
            }
            // With 50 units, 28800 seconds, 10 per use and 20 per hour: 5 for use plus 20 times 4
            // hours gives 85.
            sum += perUse + resource->costPerHour() * (effort / 3600.0);
        }
        if (held && allMembers)
            m_costMembersAt = generation;
    }
    return sum;
}

double Task::recalculateResourcesCost()
{
    return workOutResourcesCost();
}
