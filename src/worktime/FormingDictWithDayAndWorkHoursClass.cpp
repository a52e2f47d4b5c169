#include "worktime/FormingDictWithDayAndWorkHoursClass.h"

#include "platform/DateLib.h"
#include "worktime/WorkCalendarSnapshot.h"

#include <QList>
#include <QtConcurrent/QtConcurrentMap>

#include <cmath>
#include <numeric>

WorkHoursTable FormingDictWithDayAndWorkHoursClass::getDictionaryWithWorkingDayAndTimePeriodForStartDate(
    Date startDate, Date endDate, const VLCalendar *calendar)
{
    // Copied on the calling thread: no worker reads the live calendar.
    return getDictionaryWithWorkingDayAndTimePeriodForStartDate(startDate, endDate,
                                                               WorkCalendarSnapshot::fromCalendar(calendar));
}

WorkHoursTable FormingDictWithDayAndWorkHoursClass::getDictionaryWithWorkingDayAndTimePeriodForStartDate(
    Date startDate, Date endDate, const WorkCalendarSnapshot &calendar)
{
    QList<Date> days;
    for (Date day = DateLib::startOfDay(startDate); day < endDate; day = DateLib::startOfNextDay(day))
        days.append(day);
    WorkHoursTable table;
    if (days.isEmpty())
        return table;

    // Each worker writes only its own slot; the caller merges once all are done.
    QList<float> hours(days.size(), 0.0f);
    QList<qsizetype> indexes(days.size());
    std::iota(indexes.begin(), indexes.end(), 0);
    QtConcurrent::blockingMap(indexes, [&](qsizetype index) {
        const Date dayEnd = index + 1 < days.size() ? days[index + 1] : DateLib::startOfNextDay(days[index]);
        hours[index] = float(calendar.workHoursForTimePeriodWithStart(days[index], dayEnd));
    });
    for (qsizetype i = 0; i < days.size(); ++i)
        table.insert(days[i], hours[i]);
    return table;
}

qint32 FormingDictWithDayAndWorkHoursClass::getHourCountForPeriodDictionaryWithStartDate(Date startDate, Date endDate,
                                                                                         const WorkHoursTable &table)
{
    if (endDate <= startDate)
        return 0;
    qint64 sum = 0;
    // From day start to day start: a day whose 00:00 the clock skips begins later than 00:00.
    for (Date day = startDate; day < endDate; day = DateLib::startOfNextDay(day)) {
        const auto found = table.constFind(day);
        if (found != table.cend()) {
            sum += qint64(std::trunc(double(*found)));
        } else {
            const int weekday = DateLib::weekday(day);
            sum += weekday >= 2 && weekday <= 6 ? 8 : 0;
        }
    }
    return qint32(sum);
}
