#include "TestSupport.h"

#include "platform/DateLib.h"

namespace testsupport {

Date localDate(int year, int month, int day, int hour, int minute, int second)
{
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    return DateLib::dateFromComponents(c);
}

} // namespace testsupport
