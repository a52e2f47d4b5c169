#pragma once

#include "platform/Date.h"
#include "platform/DateLib.h"

#include <QString>

// Small date helpers shared by the calendar views and the working-time pieces, in the current calendar
// and time zone.
namespace DateUtilities {

// Minutes 0-7 of a quarter round down, 8-14 up; after 23:45 the time stays in its day at 23:59.
Date roundedToQuarterHour(Date date);
// Weekday (1 Sunday .. 7 Saturday) of the first day of the date's month.
int firstWeekdayOfMonth(Date date);
// The date's day at the hour, minute and second of `time` (unset parts count as zero).
Date withTimeOfDay(Date date, const DateComponents &time);
// "MM-dd HH:mm:ss SSS", or "None".
QString debugText(OptionalDate date);

} // namespace DateUtilities
