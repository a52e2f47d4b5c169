#pragma once

#include "MSPElement.h"
#include "worktime/CalendarDay.h"
#include "worktime/TimeInterval.h"

class VLCalendar;
class VLCalendarHost;

class MSPWeekDays;
class MSPWorkingTimes;
class MSPExceptions;
class MSPWorkWeeks;
class MSPTimePeriod;

class MSPTimePeriod : public MSPElement
{
public:
    std::optional<QString> pFromDate;
    std::optional<QString> pToDate;

    const MSPBindings &bindings() const override;
};

class MSPWorkingTime : public MSPElement
{
public:
    std::optional<QString> pFromTime;
    std::optional<QString> pToTime;

    const MSPBindings &bindings() const override;
};

class MSPWorkingTimes : public MSPElement
{
public:
    QList<std::shared_ptr<MSPWorkingTime>> pWorkingTime;

    // One working time ("HH:mm:ss" from and to) per interval, in the order given.
    static QList<std::shared_ptr<MSPWorkingTime>> workingTimesFromIntervals(const TimeIntervalList &intervals);

    const MSPBindings &bindings() const override;
};

class MSPWeekDay : public MSPElement
{
public:
    std::optional<qint64> pDayType;
    std::optional<qint64> pDayWorking;
    std::shared_ptr<MSPTimePeriod> pTimePeriod;
    std::shared_ptr<MSPWorkingTimes> pWorkingTimes;

    const MSPBindings &bindings() const override;
};

class MSPWeekDays : public MSPElement
{
public:
    QList<std::shared_ptr<MSPWeekDay>> pWeekDay;

    const MSPBindings &bindings() const override;
};

class MSPWorkWeek : public MSPElement
{
public:
    std::shared_ptr<MSPTimePeriod> pTimePeriod;
    std::optional<QString> pName;
    std::shared_ptr<MSPWeekDays> pWeekDays;

    const MSPBindings &bindings() const override;
};

class MSPWorkWeeks : public MSPElement
{
public:
    QList<std::shared_ptr<MSPWorkWeek>> pWorkWeek;

    // One work week per exception day (sorted ascending) that marks the day's weekday non-working for
    // that day; the day's own exception carries its working times.
    static QList<std::shared_ptr<MSPWorkWeek>> workWeeksForExceptionDays(const QList<CalendarDay> &days);

    const MSPBindings &bindings() const override;
};

class MSPWorkDay : public MSPElement
{
public:
    std::optional<qint64> pDayType;
    std::optional<qint64> pDayWorking;

    const MSPBindings &bindings() const override;
};

class MSPWorkDays : public MSPElement
{
public:
    QList<std::shared_ptr<MSPWorkDay>> pWorkDay;

    const MSPBindings &bindings() const override;
};

class MSPException : public MSPElement
{
public:
    std::optional<qint64> pEnteredByOccurrences;
    std::shared_ptr<MSPTimePeriod> pTimePeriod;
    std::optional<qint64> pOccurrences;
    std::optional<QString> pName;
    std::optional<qint64> pType;
    std::optional<qint64> pPeriod;
    std::optional<qint64> pDaysOfWeek;
    std::optional<qint64> pMonthItem;
    std::optional<qint64> pMonthPosition;
    std::optional<qint64> pMonth;
    std::optional<qint64> pMonthDay;
    std::optional<qint64> pDayWorking;
    std::shared_ptr<MSPWorkingTimes> pWorkingTimes;

    const MSPBindings &bindings() const override;
};

class MSPExceptions : public MSPElement
{
public:
    QList<std::shared_ptr<MSPException>> pException;

    // Consecutive exception days with equal working intervals; the intervals sorted by start.
    struct ExceptionDayRun
    {
        QList<CalendarDay> days;
        TimeIntervalList intervals;
    };

    // Runs of consecutive days from rest days sorted ascending; a day listed twice starts a run of its own.
    static QList<QList<CalendarDay>> groupRestDays(const QList<CalendarDay> &restDays);
    // Runs of consecutive exception days (sorted ascending) whose intervals match.
    static QList<ExceptionDayRun> groupExceptionDays(const VLCalendar &calendar, const QList<CalendarDay> &days);
    // One non-working "Time Off" exception per run.
    static QList<std::shared_ptr<MSPException>> restDayExceptions(const QList<QList<CalendarDay>> &runs);
    // One working "Overtime" exception per run; a run without working time is a non-working one.
    static QList<std::shared_ptr<MSPException>> exceptionDayExceptions(const QList<ExceptionDayRun> &runs);

    const MSPBindings &bindings() const override;
};

class MSPCalendar : public MSPElement
{
public:
    std::optional<qint64> pUID;
    std::optional<QString> pName;
    std::optional<qint64> pIsBaseCalendar;
    std::optional<qint64> pBaseCalendarUID;
    std::shared_ptr<MSPWeekDays> pWeekDays;
    std::shared_ptr<MSPExceptions> pExceptions;
    std::shared_ptr<MSPWorkWeeks> pWorkWeeks;

    const MSPBindings &bindings() const override;

    // What an import of the element could not take in as written.
    struct ReadNotes
    {
        // Exceptions whose days went beyond what a calendar takes in and were cut short.
        int cutExceptions = 0;
        // Working times whose times cannot be read, left out with the rest of their day kept: the
        // calendar, the day and the times as written.
        QStringList leftOutTimes;
        // Exceptions whose dates cannot be read, left out whole: the calendar, the exception and the
        // dates it could not read as written.
        QStringList leftOutExceptions;
    };

    // Import: a new base calendar of the document from this element's week days and exceptions. Null,
    // with the reason in `error`, when the element has no week days. What it left out or cut short goes
    // to `notes` when given.
    std::unique_ptr<VLCalendar> makeCalendar(VLCalendarHost *document, QString *error = nullptr,
                                             ReadNotes *notes = nullptr) const;

    // Export: the base calendar "Standard" (UID 1) written for the project calendar.
    static std::shared_ptr<MSPCalendar> exportCalendar(const VLCalendar &calendar);
    // The seven week days, Sunday (1) to Saturday (7).
    static QList<std::shared_ptr<MSPWeekDay>> exportWeekDays(const VLCalendar &calendar);
    struct ExceptionsAndWorkWeeks
    {
        QList<std::shared_ptr<MSPException>> exceptions;
        QList<std::shared_ptr<MSPWorkWeek>> workWeeks;
    };
    // Rest-day exceptions first, then exception-day exceptions, and one work week per exception day.
    static ExceptionsAndWorkWeeks exportExceptionsAndWorkWeeks(const VLCalendar &calendar);
    // For a calendar with a week of its own written over `base`: one exception for each dated day of
    // the base that the calendar does not set itself, giving the day the calendar's week hours, since
    // readers give a derived calendar its base's dated days and this one keeps its week on them.
    static QList<std::shared_ptr<MSPException>> exportWeekOverBaseDays(const VLCalendar &calendar, const VLCalendar &base);
};

class MSPCalendars : public MSPElement
{
public:
    QList<std::shared_ptr<MSPCalendar>> pCalendar;

    const MSPBindings &bindings() const override;
};
