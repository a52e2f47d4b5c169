#pragma once

#include "platform/Date.h"
#include "platform/DateLib.h"
#include "worktime/CalendarDay.h"
#include "worktime/DefaultDayIntervals.h"
#include "worktime/TimeInterval.h"
#include "worktime/VLCalendarHost.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class VLCalendar;
using VLCalendarPtr = std::shared_ptr<VLCalendar>;

// The values a calendar record holds; lists with equal positions pair up. Filled by the record
// class when a document is read.
struct VLCalendarRecordValues
{
    QList<int> workingPlanCalendarKeys;
    QList<TimeIntervalList> workingPlanCalendarValues;
    QList<CalendarDay> workDayExceptionsKeys;
    QList<TimeIntervalList> workDayExceptionsValues;
    QList<CalendarDay> restDays;
    std::optional<bool> isBaseCalendar;
    QString title;
    std::optional<qint64> uniqueID;
    std::optional<qint64> baseCalendarID;
};

// A working-time calendar: a weekly plan of working intervals per weekday (1 Sunday .. 7 Saturday),
// exception days with intervals of their own, rest days without working time and a link to the base
// calendar it derives from. Answers which intervals a day has, and adds, subtracts and measures working
// time by walking days.
//
// Times of day are wall-clock times in the user's time zone: on a day with a daylight-saving change an
// interval keeps its wall-clock start and end, and its length is counted in wall-clock seconds.
class VLCalendar
{
public:
    using WeeklyPlan = QMap<int, TimeIntervalList>;
    using ExceptionMap = QMap<CalendarDay, TimeIntervalList>;

    // Constructors. Each one that takes a document gives the calendar a fresh identifier from the
    // project's calendar counter.
    static std::unique_ptr<VLCalendar> initWithDocument(VLCalendarHost *document);
    // A calendar derived from the project's calendar `calID`; null when the project has none.
    static std::unique_ptr<VLCalendar> initWithDocument(VLCalendarHost *document, qint64 calID);
    // A resource calendar; the caller gives the resource the returned calendar's identifier.
    static std::unique_ptr<VLCalendar> initWithResource(const QString &resourceTitle, VLCalendarHost *document);
    static std::unique_ptr<VLCalendar> initWithDefaults(VLCalendarHost *document);
    static std::unique_ptr<VLCalendar> initWithDefaults24(VLCalendarHost *document);
    static std::unique_ptr<VLCalendar> initWithDefaultsNight(VLCalendarHost *document);
    // Null without a record.
    static std::unique_ptr<VLCalendar> initWithFactoryObject(const VLCalendarRecordValues *record,
                                                             VLCalendarHost *document);

    // A new calendar on the same document (the counter advances) with the source's identifier, title
    // and maps. It owns its own intervals: editing the copy never touches the source.
    std::unique_ptr<VLCalendar> copy() const;

    // Interval lists of the presets, new each call.
    static TimeIntervalList standardIntervals();
    static TimeIntervalList standardIntervals24();
    static TimeIntervalList standardIntervalsNight(int weekday);

    // Fields.
    bool isBaseCalendar() const { return m_isBaseCalendar; }
    void setIsBaseCalendar(bool value) { m_isBaseCalendar = value; }
    const ExceptionMap &workDayExceptions() const { return m_workDayExceptions; }
    void setWorkDayExceptions(const ExceptionMap &exceptions) { m_workDayExceptions = exceptions; }
    const WeeklyPlan &workingPlanCalendar() const { return m_workingPlanCalendar; }
    // Stores the plan; the owner rebuilds the boundary table with `weekIntervals().setIntervals()`.
    void setWorkingPlanCalendar(const WeeklyPlan &plan) { m_workingPlanCalendar = plan; }
    const QList<CalendarDay> &restDays() const { return m_restDays; }
    void setRestDays(const QList<CalendarDay> &days);
    const QString &title() const { return m_title; }
    void setTitle(const QString &title) { m_title = title; }
    qint64 uniqueID() const { return m_uniqueID; }
    void setUniqueID(qint64 identifier) { m_uniqueID = identifier; }
    std::optional<qint64> baseCalendarID() const { return m_baseCalendarID; }
    void setBaseCalendarID(std::optional<qint64> identifier) { m_baseCalendarID = identifier; }
    VLCalendarHost *document() const { return m_document; }
    void setDocument(VLCalendarHost *document) { m_document = document; }
    const DefaultDayIntervals &weekIntervals() const { return m_weekIntervals; }
    DefaultDayIntervals &weekIntervals() { return m_weekIntervals; }

    // Editing helpers for the maps.
    void setWeekdayIntervals(int weekday, const TimeIntervalList &intervals);
    void removeWeekday(int weekday);
    void setExceptionIntervals(const CalendarDay &day, const TimeIntervalList &intervals);
    void removeException(const CalendarDay &day);
    void addRestDay(const CalendarDay &day);
    void removeRestDay(const CalendarDay &day);
    bool isRestDay(const CalendarDay &day) const { return m_restDaySet.contains(day); }

    // Day lookup: rest day first, then a non-empty exception list, then the weekly plan.
    std::optional<TimeIntervalList> intervalsWithDate(Date date) const;
    bool isExceptionsWithDate(Date date) const;
    // The same for a day already known by its key.
    bool isExceptionsWithDay(const CalendarDay &day) const;
    std::optional<TimeBoundaries> dayBoundariesForDate(Date date) const;
    std::optional<TimeIntervalList> weekdayIntervals(int weekday) const;
    std::optional<TimeIntervalList> exceptionIntervalsForDay(const CalendarDay &day) const;
    TimeBoundaries weekdayBoundaries(int weekday) const;
    // Rest-day check through the chain of base calendars; a chain that loops is cut where it closes.
    bool isRestDaysNewWithComponents(const CalendarDay &day, const VLCalendar *baseCalendar) const;
    std::optional<TimeIntervalList> intervalsNewWithDate(Date date) const;
    // Distinct start and end times in order of first appearance (unsorted).
    static TimeBoundaries intervalBoundaries(const TimeIntervalList &intervals);

    // Working-time arithmetic. Amounts are working seconds; the sign is ignored. `forStartDate` says the
    // result is a start (never the end of a working interval) or an end (never the start of one). None
    // when the amount is not a number or the calendar has no working time to reach.
    OptionalDate addWorkTimeInterval(double amount, OptionalDate date, bool forStartDate) const;
    OptionalDate minusWorkTimeInterval(double amount, OptionalDate date, bool forStartDate) const;
    double workSecondsForTimePeriodWithStart(OptionalDate start, OptionalDate end) const;
    double workHoursForTimePeriodWithStart(OptionalDate start, OptionalDate end) const;
    double workSecondsForDayFromDate(OptionalDate from, OptionalDate to) const;
    std::optional<DateComponents> startTimeOfWorkDay(OptionalDate date) const;
    std::optional<DateComponents> endTimeOfWorkDay(OptionalDate date) const;
    OptionalDate defaultStartDateForProject() const;
    OptionalDate defaultEndDateForProject() const;

    // True when some weekday or exception day has an interval of positive length.
    bool hasWorkingTime() const;

private:
    explicit VLCalendar(VLCalendarHost *document);
    VLCalendar(const VLCalendar &) = delete;
    VLCalendar &operator=(const VLCalendar &) = delete;

    void takeFreshIdentifier();
    static std::unique_ptr<VLCalendar> presetCalendar(VLCalendarHost *document, const QString &title,
                                                      int firstWeekday, int lastWeekday,
                                                      const std::function<TimeIntervalList(int)> &intervalsOfWeekday);
    // The stored list that applies to the day, or null.
    const TimeIntervalList *listForDay(const QDate &day) const;
    const VLCalendar *findBaseCalendar(const VLCalendar *of) const;
    // The walks, from a wall-clock time of day on a day.
    OptionalDate addOnDays(double amount, QDate day, double timeOfDay, bool forStartDate) const;
    OptionalDate minusOnDays(double amount, QDate day, double timeOfDay, bool forStartDate) const;
    using DayWalk = OptionalDate (VLCalendar::*)(double, QDate, double, bool) const;
    // The checks both directions share, then the walk.
    OptionalDate walkWorkTime(double amount, OptionalDate date, bool forStartDate, DayWalk walk) const;
    double measureDay(const QDate &day, double from, double to) const;
    int idleDayLimit() const;

    bool m_isBaseCalendar = true;
    ExceptionMap m_workDayExceptions;
    WeeklyPlan m_workingPlanCalendar;
    QList<CalendarDay> m_restDays;
    QSet<CalendarDay> m_restDaySet;
    QString m_title;
    qint64 m_uniqueID = 0;
    std::optional<qint64> m_baseCalendarID;
    VLCalendarHost *m_document = nullptr;
    DefaultDayIntervals m_weekIntervals{this};
};
