#pragma once

#include "platform/Date.h"

#include <QMap>

class VLCalendar;
class WorkCalendarSnapshot;

// Day start to the working hours of that day.
using WorkHoursTable = QMap<Date, float>;

// The per-day work-hours tables the chart sums its working-time axis from.
class FormingDictWithDayAndWorkHoursClass
{
public:
    // The working hours of every day from the start's day up to the end, computed in parallel from an
    // immutable copy of the calendar; returns when every day is done.
    static WorkHoursTable getDictionaryWithWorkingDayAndTimePeriodForStartDate(Date startDate, Date endDate,
                                                                             const VLCalendar *calendar);
    static WorkHoursTable getDictionaryWithWorkingDayAndTimePeriodForStartDate(Date startDate, Date endDate,
                                                                             const WorkCalendarSnapshot &calendar);
    // Whole working hours of the days from start up to end; days the table lacks count 8 on Monday to
    // Friday and 0 at the weekend.
    static qint32 getHourCountForPeriodDictionaryWithStartDate(Date startDate, Date endDate, const WorkHoursTable &table);
};
