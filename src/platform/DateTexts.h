#pragma once

#include "Date.h"

#include <QLocale>
#include <QString>

// Date texts shown to the person, each in the order and with the names of the locale.
enum class DateText {
    DayMonthYear,        // "December 14, 2026", "14. Dezember 2026"
    WeekdayDayMonthYear, // "Mon, Dec 14, 2026", "Mo., 14. Dez. 2026"
    WeekdayDayMonth,     // "Mon, Dec 14", "Mo., 14. Dez."
};

// Texts and whole units of the date library's locale and zone.
namespace DateTexts {

// A date text in the locale's order (its long date form, shortened as the kind says), and the
// pattern it is made with.
QString text(Date date, DateText kind);
QString pattern(DateText kind, const QLocale &locale);

// A date and time as a person reads it in a field, an outline cell, a diagram node or a report: the
// locale's short date and, when asked, its short time of day without seconds ("4/8/26 9:00 AM",
// "08.04.26 09:00"). The time pattern alone, and the text of an instant on the library's clock.
QString timeOfDayPattern(const QLocale &locale);
QString dateTimePattern(const QLocale &locale, bool withTime);
QString dateTimeText(Date date, bool withTime);

// The start of the instant's hour and minute on the local clock, and the nearest whole local hour
// (a zone may be a half or three quarters of an hour from UTC, and a day may lose or gain an hour).
Date startOfHour(Date date);
Date startOfMinute(Date date);
Date nearestHour(Date date);

} // namespace DateTexts
