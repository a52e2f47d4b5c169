#pragma once

#include "platform/Date.h"
#include "platform/DateLib.h"

#include <QDate>
#include <QHashFunctions>

// A calendar day (year, month, day) in the user's calendar and time zone: the key of exception days and
// the element of rest-day lists. Equality is by the three fields only.
struct CalendarDay
{
    int year = 0;
    int month = 0;
    int day = 0;

    static CalendarDay fromDate(Date date)
    {
        const QDate local = DateLib::toLocal(date).date();
        return fromQDate(local);
    }
    static CalendarDay fromQDate(const QDate &date) { return {date.year(), date.month(), date.day()}; }
    // Takes only year, month and day; unset fields read as 0.
    static CalendarDay fromComponents(const DateComponents &components)
    {
        auto field = [](int value) { return DateComponents::isSet(value) ? value : 0; };
        return {field(components.year), field(components.month), field(components.day)};
    }

    DateComponents toComponents() const
    {
        DateComponents c;
        c.year = year;
        c.month = month;
        c.day = day;
        return c;
    }
    QDate toQDate() const { return QDate(year, month, day); }
    // The midnight that begins the day.
    Date startDate() const { return DateLib::dateFromComponents(toComponents()); }

    bool operator==(const CalendarDay &) const = default;
    auto operator<=>(const CalendarDay &) const = default;
};

inline size_t qHash(const CalendarDay &key, size_t seed = 0) noexcept
{
    return qHashMulti(seed, key.year, key.month, key.day);
}
