/*
 * Keeps a start and an end time of day both as components and as seconds after midnight, and
 * measures the span between them. Factories that take times pass through the setters, which derive
 * the seconds and mark the side as set; the length is then taken from two dates built on one
 * reference day.
 */
#include "worktime/TimeIntervale.h"

namespace {

int field(int value)
{
    return DateComponents::isSet(value) ? value : 0;
}

// For 08:30 this gives 8 * 3600 + 30 * 60 = 30600; missing fields add nothing.
double secondsOfDay(const DateComponents &c)
{
    return field(c.hour) * 3600.0 + field(c.minute) * 60.0 + field(c.second);
}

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
    // An end of 86400 seconds relies on DateLib rolling the overflow into the following midnight.
    c.second = static_cast<int>(seconds);
    return DateLib::dateFromComponents(c);
}

} // namespace

TimeIntervale TimeIntervale::initWithDefaults()
{
    TimeIntervale interval;
    DateComponents midnight;
    midnight.hour = 0;
    midnight.minute = 0;
    midnight.second = 0;
    interval.m_beginning = midnight;
    interval.m_end = midnight;
    return interval;
}

TimeIntervale TimeIntervale::initWithBeggingDataComponents(const DateComponents &beginning, const DateComponents &end)
{
    TimeIntervale interval;
    interval.setBeginning(timeOnly(beginning));
    interval.setEnd(timeOnly(end));
    return interval;
}

TimeIntervale TimeIntervale::fromHoursMinutes(int beginHour, int beginMinute, int endHour, int endMinute)
{
    DateComponents beginning;
    beginning.hour = beginHour;
    beginning.minute = beginMinute;
    DateComponents end;
    end.hour = endHour;
    end.minute = endMinute;
    // Seconds are left unset on both sides and count as zero when the setters compute the offsets.
    return initWithBeggingDataComponents(beginning, end);
}

void TimeIntervale::setBeginning(const DateComponents &components)
{
    // Components are stored as given; only the factory above strips date fields first.
    m_beginning = components;
    m_hasBeginning = true;
    m_beginningInterval = secondsOfDay(components);
}

void TimeIntervale::setEnd(const DateComponents &components)
{
    m_end = components;
    m_hasEnd = true;
    const double seconds = secondsOfDay(components);
    // Zero is replaced for the end alone, since a beginning of 0 rightly means the day's first
    // moment.
    m_endInterval = seconds == 0.0 ? kEndOfDay : seconds;
}

OptionalDate TimeIntervale::beginningDate() const
{
    // The flag is needed because 0 seconds is also a valid beginning, so the number alone cannot
    // show an unset side.
    if (!m_hasBeginning)
        return std::nullopt;
    return onReferenceDay(m_beginningInterval);
}

OptionalDate TimeIntervale::endDate() const
{
    if (!m_hasEnd)
        return std::nullopt;
    return onReferenceDay(m_endInterval);
}

double TimeIntervale::nstimeIntervalFromTimeInterval() const
{
    const OptionalDate b = beginningDate();
    const OptionalDate e = endDate();
    if (!b || !e)
        return 0.0;
    // From 08:00 to 12:30 the offsets are 28800 and 45000, a length of 16200 seconds.
    return e->timeIntervalSinceDate(*b);
}
