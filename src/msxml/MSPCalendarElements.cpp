/*
 * Ties the XML element names of a Microsoft Project calendar to the members that hold their
 * values. A calendar nests week days, exceptions and work weeks, and those nest periods and
 * working times, so the tables together describe the whole tree. The tables hold member pointers
 * rather than values, which lets one table serve all instances of its class. A member without an
 * entry here has no element name tied to it.
 */
#include "MSPCalendarElements.h"

using mspbind::field;

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The same holds for the tables below.
const MSPBindings &MSPTimePeriod::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("FromDate"), &MSPTimePeriod::pFromDate),
        field(QStringLiteral("ToDate"), &MSPTimePeriod::pToDate),
    };
    return table;
}

const MSPBindings &MSPWorkingTime::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("FromTime"), &MSPWorkingTime::pFromTime),
        field(QStringLiteral("ToTime"), &MSPWorkingTime::pToTime),
    };
    return table;
}

// The member is a list, since the element may repeat: a day with a lunch break has two working
// times.
const MSPBindings &MSPWorkingTimes::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("WorkingTime"), &MSPWorkingTimes::pWorkingTime),
    };
    return table;
}

// DayType and DayWorking are optional numbers, so an element that was absent stays distinct from a
// written 0, which means non-working.
const MSPBindings &MSPWeekDay::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("DayType"), &MSPWeekDay::pDayType),
        field(QStringLiteral("DayWorking"), &MSPWeekDay::pDayWorking),
        field(QStringLiteral("TimePeriod"), &MSPWeekDay::pTimePeriod),
        field(QStringLiteral("WorkingTimes"), &MSPWeekDay::pWorkingTimes),
    };
    return table;
}

const MSPBindings &MSPWeekDays::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("WeekDay"), &MSPWeekDays::pWeekDay),
    };
    return table;
}

// The export sets its own nodesOrder for this class with these same names; a renamed element has
// to change in both places.
const MSPBindings &MSPWorkWeek::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("TimePeriod"), &MSPWorkWeek::pTimePeriod),
        field(QStringLiteral("Name"), &MSPWorkWeek::pName),
        field(QStringLiteral("WeekDays"), &MSPWorkWeek::pWeekDays),
    };
    return table;
}

const MSPBindings &MSPWorkWeeks::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("WorkWeek"), &MSPWorkWeeks::pWorkWeek),
    };
    return table;
}

const MSPBindings &MSPWorkDay::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("DayType"), &MSPWorkDay::pDayType),
        field(QStringLiteral("DayWorking"), &MSPWorkDay::pDayWorking),
    };
    return table;
}

const MSPBindings &MSPWorkDays::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("WorkDay"), &MSPWorkDays::pWorkDay),
    };
    return table;
}

// The export fills seven of these: the daily pattern with its period, count, name, type and
// working state, plus working times for working days. Period, DaysOfWeek and the Month fields stay
// unset there.
const MSPBindings &MSPException::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("EnteredByOccurrences"), &MSPException::pEnteredByOccurrences),
        field(QStringLiteral("TimePeriod"), &MSPException::pTimePeriod),
        field(QStringLiteral("Occurrences"), &MSPException::pOccurrences),
        field(QStringLiteral("Name"), &MSPException::pName),
        field(QStringLiteral("Type"), &MSPException::pType),
        field(QStringLiteral("Period"), &MSPException::pPeriod),
        field(QStringLiteral("DaysOfWeek"), &MSPException::pDaysOfWeek),
        field(QStringLiteral("MonthItem"), &MSPException::pMonthItem),
        field(QStringLiteral("MonthPosition"), &MSPException::pMonthPosition),
        field(QStringLiteral("Month"), &MSPException::pMonth),
        field(QStringLiteral("MonthDay"), &MSPException::pMonthDay),
        field(QStringLiteral("DayWorking"), &MSPException::pDayWorking),
        field(QStringLiteral("WorkingTimes"), &MSPException::pWorkingTimes),
    };
    return table;
}

const MSPBindings &MSPExceptions::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("Exception"), &MSPExceptions::pException),
    };
    return table;
}

// BaseCalendarUID refers to another calendar by its UID; the exported standard calendar writes -1
// because it has no base.
const MSPBindings &MSPCalendar::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("UID"), &MSPCalendar::pUID),
        field(QStringLiteral("Name"), &MSPCalendar::pName),
        field(QStringLiteral("IsBaseCalendar"), &MSPCalendar::pIsBaseCalendar),
        field(QStringLiteral("BaseCalendarUID"), &MSPCalendar::pBaseCalendarUID),
        field(QStringLiteral("WeekDays"), &MSPCalendar::pWeekDays),
        field(QStringLiteral("Exceptions"), &MSPCalendar::pExceptions),
        field(QStringLiteral("WorkWeeks"), &MSPCalendar::pWorkWeeks),
    };
    return table;
}

const MSPBindings &MSPCalendars::bindings() const
{
    static const MSPBindings table{
        field(QStringLiteral("Calendar"), &MSPCalendars::pCalendar),
    };
    return table;
}
