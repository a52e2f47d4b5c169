/*
 * Turns the start and end times of a working interval into seconds after midnight, and from there
 * into dates on a shared reference day whose difference is the length. The setters keep the
 * components, the seconds and a "was set" flag in step, and the date methods read only the flag
 * and the seconds.
 */
#include "worktime/TimeInterval.h"

namespace {

// An unset component counts as zero, so 8 hours with no minute or second is 08:00:00.
int field(int value)
{
    return DateComponents::isSet(value) ? value : 0;
}

double secondsOfDay(const DateComponents &c)
{
    return field(c.hour) * 3600.0 + field(c.minute) * 60.0 + field(c.second);
}

// Copies the time fields alone, so a date in the caller's components does not enter the interval;
// unset fields stay unset.
DateComponents timeOnly(const DateComponents &c)
{
    DateComponents result;
    result.hour = c.hour;
    result.minute = c.minute;
    result.second = c.second;
    return result;
}

// The reference day is the first day DateLib builds for components without a date.
Date onReferenceDay(double seconds)
{
    DateComponents c;
    // The whole offset goes into the seconds field, leaving DateLib to carry it into hours or the
    // next day; the cast drops any fraction.
    c.second = static_cast<int>(seconds);
    return DateLib::dateFromComponents(c);
}

} // namespace

TimeInterval TimeInterval::initWithDefaults()
{
    TimeInterval interval;
    DateComponents midnight;
    midnight.hour = 0;
    midnight.minute = 0;
    midnight.second = 0;
    interval.m_beginning = midnight;
    interval.m_end = midnight;
    return interval;
}

TimeInterval TimeInterval::initWithBeginningDataComponents(const DateComponents &beginning, const DateComponents &end)
{
    // Going through the setters fills in the seconds and flags along with the components.
    TimeInterval interval;
    interval.setBeginning(timeOnly(beginning));
    interval.setEnd(timeOnly(end));
    return interval;
}

TimeInterval TimeInterval::fromHoursMinutes(int beginHour, int beginMinute, int endHour, int endMinute)
{
    DateComponents beginning;
    beginning.hour = beginHour;
    beginning.minute = beginMinute;
    DateComponents end;
    end.hour = endHour;
    end.minute = endMinute;
    return initWithBeginningDataComponents(beginning, end);
}

void TimeInterval::setBeginning(const DateComponents &components)
{
    m_beginning = components;
    m_hasBeginning = true;
    m_beginningInterval = secondsOfDay(components);
}

void TimeInterval::setEnd(const DateComponents &components)
{
    m_end = components;
    m_hasEnd = true;
    const double seconds = secondsOfDay(components);
    // An end at midnight closes the day: 22:00 to 00:00 runs from 79200 to 86400, not back to 0.
    // Components with no time set also add up to zero and get the same end.
    m_endInterval = seconds == 0.0 ? kEndOfDay : seconds;
}

OptionalDate TimeInterval::beginningDate() const
{
    if (!m_hasBeginning)
        return std::nullopt;
    return onReferenceDay(m_beginningInterval);
}

OptionalDate TimeInterval::endDate() const
{
    if (!m_hasEnd)
        return std::nullopt;
    return onReferenceDay(m_endInterval);
}

double TimeInterval::nstimeIntervalFromTimeInterval() const
{
    const OptionalDate b = beginningDate();
    const OptionalDate e = endDate();
    // An interval with a side never set has length 0. An end earlier than the beginning is not
    // wrapped to the next day, so the result is then negative.
    if (!b || !e)
        return 0.0;
    return e->timeIntervalSinceDate(*b);
}
