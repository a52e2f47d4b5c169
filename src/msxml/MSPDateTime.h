#pragma once

#include "platform/Date.h"
#include "platform/DateLib.h"

#include <QString>

#include <optional>

// Date, time-of-day and duration texts of the interchange format. Texts are read and written in the
// Gregorian calendar with ASCII digits, in the time zone of the date library, whatever the user's locale.
class MSPDateTime
{
public:
    // "2024-05-01T08:00:00" or "2024-05-01" (midnight), local time. A fraction of a second is kept; a
    // zone designator ("Z", "+02:00") makes the text name that absolute instant.
    static OptionalDate date(const QString &text);
    // "08:00:00" (also "08:00" and a fraction of a second); "24:00:00" is the end of the day. An instant
    // on 2001-01-01 whose time of day is the parsed one.
    static OptionalDate time(const QString &text);
    // The same time as hour, minute and second; hour 24 stands for the end of the day.
    static std::optional<DateComponents> timeComponents(const QString &text);
    // "PT8H0M0S", "-PT1H30M0S", "P1DT2H", "PT8.5H": seconds, fractions kept; a year counts 365 days and
    // a month 30 days.
    static std::optional<double> durationSeconds(const QString &text);

    // "yyyy-MM-ddTHH:mm:ss" in local time.
    static QString dateText(Date date);
    // "HH:mm:ss" of an hour, minute and second (unset fields count 0).
    static QString timeText(const DateComponents &time);
};

class MSPDuration
{
public:
    // "PT<hours>H<minutes>M<seconds>S" of the whole seconds, "-" in front when negative.
    static QString durationText(double seconds);
};
