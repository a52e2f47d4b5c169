#pragma once

#include "MSPElement.h"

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
};

class MSPCalendars : public MSPElement
{
public:
    QList<std::shared_ptr<MSPCalendar>> pCalendar;

    const MSPBindings &bindings() const override;
};
