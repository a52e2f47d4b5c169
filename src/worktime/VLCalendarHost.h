#pragma once

#include "platform/Date.h"

#include <QList>
#include <QString>

class VLCalendar;
class VLDocument;

// What a calendar needs of its document and the document's project. The document implements it
// (forwarding to its project); tests use a small fake. Every answer has a harmless default for a
// document whose project is not built yet.
class VLCalendarHost
{
public:
    virtual ~VLCalendarHost() = default;

    // The document itself, for notifications; null in headless use.
    virtual VLDocument *hostDocument() const { return nullptr; }

    // The project's calendar counter: answers its value and stores the value + 1 back. A document
    // without a project answers 0 and keeps nothing.
    virtual qint64 takeNextCalendarID() = 0;
    // The project's calendars in the order added (`calendars`), and the lookup by identifier
    // (`calendarsDictionary`).
    virtual QList<VLCalendar *> calendars() const { return {}; }
    virtual VLCalendar *calendarForID(qint64 calendarID) const;
    // A title for a new calendar that no calendar of the project bears.
    virtual QString newCalendarName() const { return QStringLiteral("Calendar 1"); }

    virtual OptionalDate projectEndDate() const { return std::nullopt; }
    virtual int projectDirection() const { return 0; }

    // The project's working-time lines, without a task: add or subtract working seconds, and measure.
    virtual OptionalDate timeLinesAddWorkTime(double duration, Date startDate, bool forStartDate)
    {
        (void)duration, (void)startDate, (void)forStartDate;
        return std::nullopt;
    }
    virtual OptionalDate timeLinesMinusWorkTime(double duration, Date endDate, bool forStartDate)
    {
        (void)duration, (void)endDate, (void)forStartDate;
        return std::nullopt;
    }
    virtual double timeLinesWorkSeconds(Date startDate, Date endDate)
    {
        (void)startDate, (void)endDate;
        return 0.0;
    }
};
