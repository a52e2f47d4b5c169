#include "worktime/DateUtilities.h"

namespace DateUtilities {

Date roundedToQuarterHour(Date date)
{
    DateComponents c = DateLib::components(date);
    int quarter = 15 * (c.minute / 15);
    if (c.minute - quarter >= 8)
        quarter += 15;
    c.minute = c.hour == 23 && c.minute > 45 ? 59 : quarter;
    c.second = 0;
    c.nanosecond = DateComponents::kUndefined;
    c.weekday = DateComponents::kUndefined;
    return DateLib::dateFromComponents(c);
}

int firstWeekdayOfMonth(Date date)
{
    const DateComponents c = DateLib::components(date);
    DateComponents first;
    first.year = c.year;
    first.month = c.month;
    first.day = 1;
    return DateLib::weekday(DateLib::dateFromComponents(first));
}

Date withTimeOfDay(Date date, const DateComponents &time)
{
    const DateComponents c = DateLib::components(date);
    DateComponents result;
    result.year = c.year;
    result.month = c.month;
    result.day = c.day;
    result.hour = time.hour;
    result.minute = time.minute;
    result.second = time.second;
    return DateLib::dateFromComponents(result);
}

QString debugText(OptionalDate date)
{
    if (!date)
        return QStringLiteral("None");
    return DateLib::format(*date, QStringLiteral("MM-dd HH:mm:ss zzz"));
}

} // namespace DateUtilities
