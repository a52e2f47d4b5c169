/*
 * Lets calendar tests run without a real project: the VLCalendarHost overrides answer from public
 * fields that a test can set directly, and count ids up from 0.
 */
#pragma once

#include "TestPrinters.h"
#include "worktime/VLCalendar.h"

#include <vector>

// A project stand-in that owns calendars and keeps the calendar counter.
class FakeCalendarHost : public VLCalendarHost
{
public:
    qint64 calendarCurID = 0;
    OptionalDate endDate;
    int direction = 0;
    std::vector<std::unique_ptr<VLCalendar>> owned;

    qint64 takeNextCalendarID() override { return calendarCurID++; }
    QList<VLCalendar *> calendars() const override
    {
        QList<VLCalendar *> list;
        for (const auto &calendar : owned)
            list.append(calendar.get());
        return list;
    }
    QString newCalendarName() const override { return QStringLiteral("Calendar %1").arg(owned.size() + 1); }
    OptionalDate projectEndDate() const override { return endDate; }
    int projectDirection() const override { return direction; }

    VLCalendar *add(std::unique_ptr<VLCalendar> calendar)
    {
        // Growing the vector moves only the unique_ptrs, so pointers returned earlier stay valid
        // as long as the host keeps the calendars.
        owned.push_back(std::move(calendar));
        return owned.back().get();
    }
};
