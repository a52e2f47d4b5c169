#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "worktime/TimeInterval.h"
#include "worktime/VLCalendar.h"

#include <memory>

// A working interval as archived: it codes itself under its own class name, with the start and end
// times of day as date components. A side that was never set is not written and stays unset on reading.
class TimeIntervalCoder : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("TimeIntervale");

    static std::shared_ptr<TimeIntervalCoder> initWithInterval(const TimeInterval &interval);
    // Both sides through the interval's setters, which derive its seconds.
    TimeInterval interval() const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;

    const ArchiveValue &beginning() const { return m_beginning; }
    void setBeginning(const ArchiveValue &value) { m_beginning = value; }
    const ArchiveValue &end() const { return m_end; }
    void setEnd(const ArchiveValue &value) { m_end = value; }

private:
    ArchiveValue m_beginning;
    ArchiveValue m_end;
};

// The archived record of a working-time calendar: the weekly plan and the exceptions as pairs of
// lists, the rest days, the base flag, the title and both identifiers.
class CalendarSerializingFactory : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("CalendarSerializingFactory");

    // Nothing for no calendar.
    static std::shared_ptr<CalendarSerializingFactory> initWithCalendar(const VLCalendar *calendar,
                                                                        VLCalendarHost *document);
    // A new calendar on this record's document.
    std::unique_ptr<VLCalendar> deserializedCalendar() const;
    // The values the calendar's rebuild takes; the dictionaries paired up to the shorter list.
    VLCalendarRecordValues recordValues() const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;

    // A list of weekday numbers, and a list of lists of `TimeInterval` records in the same order.
    const ArchiveValue &workingPlanCalendarKeys() const { return m_workingPlanCalendarKeys; }
    void setWorkingPlanCalendarKeys(const ArchiveValue &value) { m_workingPlanCalendarKeys = value; }
    const ArchiveValue &workingPlanCalendarValues() const { return m_workingPlanCalendarValues; }
    void setWorkingPlanCalendarValues(const ArchiveValue &value) { m_workingPlanCalendarValues = value; }
    // A list of days as date components, and their lists of intervals.
    const ArchiveValue &workDayExceptionsKeys() const { return m_workDayExceptionsKeys; }
    void setWorkDayExceptionsKeys(const ArchiveValue &value) { m_workDayExceptionsKeys = value; }
    const ArchiveValue &workDayExceptionsValues() const { return m_workDayExceptionsValues; }
    void setWorkDayExceptionsValues(const ArchiveValue &value) { m_workDayExceptionsValues = value; }
    const ArchiveValue &restDays() const { return m_restDays; }
    void setRestDays(const ArchiveValue &value) { m_restDays = value; }
    const ArchiveValue &isBaseCalendar() const { return m_isBaseCalendar; }
    void setIsBaseCalendar(const ArchiveValue &value) { m_isBaseCalendar = value; }
    const ArchiveValue &title() const { return m_title; }
    void setTitle(const ArchiveValue &value) { m_title = value; }
    const ArchiveValue &baseCalendarID() const { return m_baseCalendarID; }
    void setBaseCalendarID(const ArchiveValue &value) { m_baseCalendarID = value; }
    const ArchiveValue &uniqueID() const { return m_uniqueID; }
    void setUniqueID(const ArchiveValue &value) { m_uniqueID = value; }
    VLCalendarHost *document() const { return m_document; }
    void setDocument(VLCalendarHost *document) { m_document = document; }

private:
    ArchiveValue m_workingPlanCalendarKeys;
    ArchiveValue m_workingPlanCalendarValues;
    ArchiveValue m_workDayExceptionsKeys;
    ArchiveValue m_workDayExceptionsValues;
    ArchiveValue m_restDays;
    ArchiveValue m_isBaseCalendar;
    ArchiveValue m_title;
    ArchiveValue m_baseCalendarID;
    ArchiveValue m_uniqueID;
    VLCalendarHost *m_document = nullptr; // not archived
};
