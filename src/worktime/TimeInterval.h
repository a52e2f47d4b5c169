#pragma once

#include "platform/Date.h"
#include "platform/DateLib.h"

#include <QList>

// One working interval of a day, from a start time of day to an end time of day. An end of 00:00 is
// 24:00, the end of the interval's own day; a start of 00:00 is the midnight that begins it.
//
// A value type: calendars and their copies never share intervals, so editing a copy leaves the
// original alone.
class TimeInterval
{
public:
    static constexpr double kEndOfDay = 86400.0;

    // Both sides empty (no hour, minute or second); the seconds stay 0 until a side is set.
    TimeInterval() = default;

    // Start and end 00:00:00, the whole day.
    static TimeInterval initWithDefaults();
    static TimeInterval initWithBeginningDataComponents(const DateComponents &beginning, const DateComponents &end);
    // Hour and minute on both sides (seconds unset), the form the presets and editors use.
    static TimeInterval fromHoursMinutes(int beginHour, int beginMinute, int endHour, int endMinute);

    const DateComponents &beginning() const { return m_beginning; }
    const DateComponents &end() const { return m_end; }
    void setBeginning(const DateComponents &components);
    void setEnd(const DateComponents &components);

    // Seconds after midnight; the end of 00:00 is 86,400.
    double beginningInterval() const { return m_beginningInterval; }
    double endInterval() const { return m_endInterval; }
    void setBeginningInterval(double seconds) { m_beginningInterval = seconds; }
    void setEndInterval(double seconds) { m_endInterval = seconds; }

    // The two times placed on a fixed reference day (an end of 00:00 on the following midnight); none
    // while the side was never set.
    OptionalDate beginningDate() const;
    OptionalDate endDate() const;
    double nstimeIntervalFromTimeInterval() const;

    bool operator==(const TimeInterval &other) const
    {
        return m_beginning == other.m_beginning && m_end == other.m_end;
    }

private:
    DateComponents m_beginning;
    DateComponents m_end;
    bool m_hasBeginning = false;
    bool m_hasEnd = false;
    double m_beginningInterval = 0.0;
    double m_endInterval = 0.0;
};

using TimeIntervalList = QList<TimeInterval>;
