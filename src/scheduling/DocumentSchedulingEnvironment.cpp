/*
 * Answers scheduling questions for one document by passing them to helpers that are looked up
 * again on each call: the project's time lines for walks that depend on a task, and the calendar
 * of the settings for plain date walks. Unit lengths and the text of durations and efforts come
 * from the same settings. Nothing is cached here, so a project or settings object exchanged in the
 * document is picked up by the next call. Each lookup may find nothing, and the method then
 * returns a fallback such as no date, 0 or a bare number.
 */
#include "scheduling/DocumentSchedulingEnvironment.h"

#include "model/ProjectHost.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/TaskProtocol.h"
#include "worktime/TQTimeSpan.h"
#include "worktime/TQTimeSpanFormatter.h"
#include "worktime/VLCalendar.h"
#include "worktime/VLTimeLines.h"

// Null when there is no document, no project in it or no time lines in the project; callers test
// this one pointer instead of the whole chain.
VLTimeLines *DocumentSchedulingEnvironment::engine() const
{
    const Project *project = m_document ? m_document->project() : nullptr;
    return project ? project->timeLines() : nullptr;
}

// The raw pointer taken out of the settings' smart pointer carries no ownership. The methods here
// use it within one call and do not store it.
VLCalendar *DocumentSchedulingEnvironment::calendar() const
{
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    return settings ? settings->calendar().get() : nullptr;
}

OptionalDate DocumentSchedulingEnvironment::addWorkTimeIntervalDuration(const TaskProtocolMTG *task, double duration,
                                                                        Date start, bool forStartDate)
{
    VLTimeLines *lines = engine();
    return lines ? lines->addWorkTimeIntervalDuration(task, duration, start, forStartDate) : std::nullopt;
}

OptionalDate DocumentSchedulingEnvironment::minusWorkTimeIntervalDuration(const TaskProtocolMTG *task,
                                                                          double duration, Date end, bool forStartDate)
{
    VLTimeLines *lines = engine();
    return lines ? lines->minusWorkTimeIntervalDuration(task, duration, end, forStartDate) : std::nullopt;
}

OptionalDate DocumentSchedulingEnvironment::addWorkTimeIntervalEffort(const TaskProtocolMTG *task, double effort,
                                                                      Date start, bool forStartDate)
{
    VLTimeLines *lines = engine();
    // Without an engine the optional stays empty and the correction below is skipped. With a
    // working day that closes at 18:00, an effort of 0 from Tuesday 09:00 comes back as Monday
    // 18:00; that is before the start, so Tuesday 09:00 is returned. A positive effort keeps the
    // engine's answer.
    const OptionalDate end = lines ? lines->addWorkTimeIntervalEffort(task, effort, start, forStartDate) : std::nullopt;
    // No work ends where it starts: the engine places a bare end at the close of the previous working
    // piece, which for a start at the opening of a piece lies before the start.
    if (end && effort <= 0.0 && *end < start)
        return start;
    return end;
}

OptionalDate DocumentSchedulingEnvironment::minusWorkTimeIntervalEffort(const TaskProtocolMTG *task, double effort,
                                                                        Date end, bool forStartDate)
{
    VLTimeLines *lines = engine();
    // If an effort of 0 back from Friday 18:00 came out as Monday 09:00, the check below would
    // return Friday 18:00.
    const OptionalDate start = lines ? lines->minusWorkTimeIntervalEffort(task, effort, end, forStartDate) : std::nullopt;
    // The mirror: no work starts where it ends, never after it.
    if (start && effort <= 0.0 && end < *start)
        return end;
    return start;
}

// Missing dates go to the engine as they are. A result of 0 can mean that there is no engine as
// well as that there is no work.
qint64 DocumentSchedulingEnvironment::workSeconds(const TaskProtocolMTG *task, OptionalDate start, OptionalDate end)
{
    VLTimeLines *lines = engine();
    return lines ? lines->workSeconds(task, start, end) : 0;
}

qint64 DocumentSchedulingEnvironment::effortSeconds(const TaskProtocolMTG *task, OptionalDate start, OptionalDate end)
{
    VLTimeLines *lines = engine();
    return lines ? lines->effortSeconds(task, start, end) : 0;
}

OptionalDate DocumentSchedulingEnvironment::calendarAddWorkTimeInterval(double seconds, OptionalDate date,
                                                                        bool forStartDate)
{
    const VLCalendar *projectCalendar = calendar();
    // The date is tested here too, so the calendar is not asked to walk from an empty one.
    return projectCalendar && date ? projectCalendar->addWorkTimeInterval(seconds, date, forStartDate) : std::nullopt;
}

OptionalDate DocumentSchedulingEnvironment::calendarMinusWorkTimeInterval(double seconds, OptionalDate date,
                                                                          bool forStartDate)
{
    const VLCalendar *projectCalendar = calendar();
    return projectCalendar && date ? projectCalendar->minusWorkTimeInterval(seconds, date, forStartDate)
                                   : std::nullopt;
}

Date DocumentSchedulingEnvironment::defaultStartDateForProject()
{
    const VLCalendar *projectCalendar = calendar();
    const OptionalDate start = projectCalendar ? projectCalendar->defaultStartDateForProject() : std::nullopt;
    // Falls back to the current moment both when there is no calendar and when the calendar has no
    // start to offer, so the caller gets a date in either case.
    return start.value_or(Date::now());
}

// Units 0 and 1 are fixed at 1 and 60 seconds and do not consult the settings. Other units come
// from the conversion table of the settings, or from the default table without a document. A unit
// missing from the table gives 0.0, so test the result before dividing by it.
double DocumentSchedulingEnvironment::effortUnitLength(int unit) const
{
    if (unit == 0)
        return 1.0;
    if (unit == 1)
        return 60.0;
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    const ProjectSettings::UnitConversions table =
        settings ? settings->effortUnitConversions() : ProjectSettings::defaultEffortUnitConversions();
    return table.value(unit, 0.0);
}

std::optional<double> DocumentSchedulingEnvironment::durationFromText(const QString &text) const
{
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    TQTimeSpanFormatter formatter;
    // Makes the formatter deliver a TQTimeSpan instead of a plain number; the conversion check
    // below relies on that.
    formatter.setShouldReturnNumber(false);
    // The units and their lengths have to be set before parsing, since they decide how the text is
    // read. Without settings the formatter keeps its own defaults.
    if (settings) {
        formatter.setDisplayUnitsValues(settings->durationFormat());
        formatter.setStandardWorkTimeProject(settings->effortUnitConversions());
    }
    QVariant value;
    // Text that cannot be parsed and a value of another type both end as no duration, which keeps
    // them apart from a valid duration of 0.
    if (!formatter.getObjectValue(&value, text) || !value.canConvert<TQTimeSpan>())
        return std::nullopt;
    return double(value.value<TQTimeSpan>().floatValueInSeconds());
}

QString DocumentSchedulingEnvironment::textFromDuration(double seconds) const
{
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    // Without settings the seconds are printed as a bare number with no unit: 28800 gives "28800".
    return settings ? settings->parseDurationNSTimeInterval(seconds) : QString::number(seconds);
}

QString DocumentSchedulingEnvironment::textFromEffort(double seconds) const
{
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    return settings ? settings->parseEffortNSTimeInterval(seconds) : QString::number(seconds);
}

void DocumentSchedulingEnvironment::refreshAll()
{
    if (VLTimeLines *lines = engine())
        lines->refreshAll();
}
