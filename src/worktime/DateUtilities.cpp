#include "worktime/DateUtilities.h"

#include "platform/DateLib.h"
#include "platform/Functional.h"

namespace DateUtilities {

Date roundedToQuarterHour(Date date)
{
    // One rule for the calendar editors and the working-time pieces.
    return Functional::dateToNearest15Minutes(date);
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
