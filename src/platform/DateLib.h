#pragma once

#include "Date.h"

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <climits>

// Calendar fields of an instant. A field left at kUndefined is not set (and counts as zero, or as the
// first day or month, when a date is built).
struct DateComponents
{
    static constexpr int kUndefined = INT_MAX;

    int year = kUndefined;
    int month = kUndefined;
    int day = kUndefined;
    int hour = kUndefined;
    int minute = kUndefined;
    int second = kUndefined;
    int nanosecond = kUndefined;
    int weekday = kUndefined; // 1 Sunday .. 7 Saturday

    static bool isSet(int field) { return field != kUndefined; }
    bool operator==(const DateComponents &) const = default;
};

enum class CalendarUnit { Second, Minute, Hour, Day, WeekOfYear, Month, Year };

// The date-arithmetic library: calendar fields, day starts, adding calendar units and comparisons in the
// Gregorian calendar, with a locale and time zone set once at start-up.
class DateLib
{
public:
    // Start-up: the current locale and the system time zone.
    static void setupCurrent();
    static void setup(const QTimeZone &timeZone, const QLocale &locale = QLocale());

    static QTimeZone timeZone();
    static QLocale locale();

    // Every field, weekday included.
    static DateComponents components(Date date);
    // The fields (weekday included) of a wall-clock reading given as seconds since 1970-01-01 00:00
    // on that clock: a zone's local time counted as if it were UTC.
    static DateComponents wallClockComponents(qint64 wallSeconds);
    // Builds an instant from fields in the current time zone; month and day default to 1, the time of
    // day to 0. Out-of-range fields carry (minute 60 is the next hour, day 0 the last of the month before).
    static Date dateFromComponents(const DateComponents &components);

    static int weekday(Date date); // 1 Sunday .. 7 Saturday
    static int year(Date date);
    static int month(Date date);
    static int day(Date date);
    static int hour(Date date);
    static int minute(Date date);
    static int second(Date date);

    static Date startOfDay(Date date);
    static Date startOfNextDay(Date date);
    // Seconds since the start of the instant's day, in wall-clock terms (ignores a daylight-saving jump).
    static double secondsIntoDay(Date date);
    static Date atTimeOfDay(Date day, int hour, int minute, int second = 0);

    // Adds whole calendar units; days keep the wall-clock time across a daylight-saving change.
    static Date adding(CalendarUnit unit, int value, Date date);
    static Date addingDays(int days, Date date) { return adding(CalendarUnit::Day, days, date); }

    static bool isSameDay(Date a, Date b);
    // Whole calendar days from a's day to b's day (negative when b is earlier).
    static int daysBetween(Date a, Date b);
    // -1, 0 or 1 comparing the two instants at the granularity of the unit.
    static int compare(Date a, Date b, CalendarUnit granularity);

    static QDateTime toLocal(Date date);
    static Date fromLocal(const QDateTime &local);
    // Formats with a QDateTime pattern in the current time zone.
    static QString format(Date date, const QString &pattern);
};
