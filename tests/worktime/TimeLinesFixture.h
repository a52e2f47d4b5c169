/*
 * Supplies the fake project, tasks and resources and the date helpers that the engine's tests
 * share. A StandardProject holds the calendar host, the project and, from the first timeLines()
 * call on, the engine, which reads calendar, resources and tasks back through the fakes' interface
 * methods. The engine builds its lines when it is created, so whatever it should see from the
 * start is set up before that call; later changes need one of the engine's own update calls. Dates
 * are written as offsets from one fixed Monday.
 */
#pragma once

#include "FakeCalendarHost.h"

#include "testsupport/TestSupport.h"
#include "worktime/TimeLinesInterfaces.h"
#include "worktime/VLCalendar.h"
#include "worktime/VLTimeLinePieces.h"
#include "worktime/VLTimeLines.h"

#include <map>
#include <memory>
#include <vector>

namespace timelinestest {

class FakeResource : public TimeLinesResource
{
public:
    bool work = true;
    double units = 100.0;
    double productivityPercent = 100.0;
    VLCalendar *ownCalendar = nullptr;

    bool isWorkResource() const override { return work; }
    double unit() const override { return units; }
    double productivity() const override { return productivityPercent; }
    VLCalendar *calendar() const override { return ownCalendar; }
};

class FakeProject;

class FakeTask : public TimeLinesTask
{
public:
    FakeTask(const FakeProject *project, QHash<qint64, double> assignments = {})
        : m_project(project), m_assignments(std::move(assignments))
    {
    }
    // Worked out from the current assignments at each call, so setAssignments changes the key at
    // once while the engine still holds its line under the old one.
    QString effortLineID() const override { return VLTimeLineDay::idEffortTimeLineWithTask(this); }
    QString title() const override { return QStringLiteral("Task"); }
    QHash<qint64, double> resources() const override { return m_assignments; }
    QList<qint64> orderResources() const override
    {
        // A QHash has no fixed key order, so sorting is what makes the order repeatable.
        QList<qint64> order = m_assignments.keys();
        std::sort(order.begin(), order.end());
        return order;
    }
    const TimeLinesProject *timeLinesProject() const override;
    void setAssignments(QHash<qint64, double> assignments) { m_assignments = std::move(assignments); }

private:
    const FakeProject *m_project;
    QHash<qint64, double> m_assignments;
};

class FakeProject : public TimeLinesProject
{
public:
    OptionalDate start;
    VLCalendar *calendar = nullptr;
    QList<qint64> order;
    // Resources and tasks are held through unique_ptr, so the raw pointers that addResource and
    // addTask return stay valid while the containers grow.
    std::map<qint64, std::unique_ptr<FakeResource>> resourcesByID;
    std::vector<std::unique_ptr<FakeTask>> tasks;

    OptionalDate startDate() const override { return start; }
    QList<qint64> resourcesOrder() const override { return order; }
    QList<qint64> resourceIdentifiers() const override
    {
        QList<qint64> ids;
        for (const auto &[id, resource] : resourcesByID)
            ids.append(id);
        return ids;
    }
    const TimeLinesResource *timeLinesResource(qint64 identifier) const override
    {
        const auto found = resourcesByID.find(identifier);
        return found == resourcesByID.end() ? nullptr : found->second.get();
    }
    QList<const TimeLinesTask *> timeLinesTasks() const override
    {
        QList<const TimeLinesTask *> list;
        for (const auto &task : tasks)
            list.append(task.get());
        return list;
    }
    VLCalendar *projectCalendar() const override { return calendar; }

    // Add each identifier once: a second call would destroy the first resource, leave its pointer
    // dangling and list the identifier twice in order.
    FakeResource *addResource(qint64 identifier)
    {
        auto resource = std::make_unique<FakeResource>();
        FakeResource *raw = resource.get();
        resourcesByID[identifier] = std::move(resource);
        order.append(identifier);
        return raw;
    }
    FakeTask *addTask(QHash<qint64, double> assignments = {})
    {
        tasks.push_back(std::make_unique<FakeTask>(this, std::move(assignments)));
        return tasks.back().get();
    }
};

// Defined down here because turning a FakeProject pointer into a TimeLinesProject pointer needs
// the complete class.
inline const TimeLinesProject *FakeTask::timeLinesProject() const
{
    return m_project;
}

// 2025-06-02 is a Monday; the tests run in Europe/Berlin.
inline Date day(int dayOffset, int hour = 0, int minute = 0, int second = 0)
{
    // Offset 0 is the Monday itself, so day(5, 10) is Saturday 10:00 and day(-3) is the Friday
    // before.
    return DateLib::addingDays(dayOffset, testsupport::localDate(2025, 6, 2, hour, minute, second));
}
inline Date monday(int hour, int minute = 0) { return day(0, hour, minute); }
inline Date tuesday(int hour, int minute = 0) { return day(1, hour, minute); }
inline Date friday(int hour, int minute = 0) { return day(4, hour, minute); }
inline Date saturday(int hour, int minute = 0) { return day(5, hour, minute); }
inline Date previousFriday(int hour, int minute = 0) { return day(-3, hour, minute); }
inline Date nextMonday(int hour, int minute = 0) { return day(7, hour, minute); }

inline QString text(OptionalDate date)
{
    return date ? DateLib::format(*date, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) : QStringLiteral("none");
}

// A project on the "Standard" calendar that starts on Monday 08:00, with its engine.
struct StandardProject
{
    // Members are destroyed in reverse order, so the engine goes before the project it points to,
    // and the project before the host that holds its calendar. Keep this order.
    FakeCalendarHost host;
    FakeProject project;
    std::unique_ptr<VLTimeLines> engine;

    explicit StandardProject(std::unique_ptr<VLCalendar> calendar = nullptr, OptionalDate start = monday(8))
    {
        project.calendar = host.add(calendar ? std::move(calendar) : VLCalendar::initWithDefaults(&host));
        project.start = start;
    }
    VLTimeLines &timeLines()
    {
        if (!engine)
            engine = std::make_unique<VLTimeLines>(&project);
        return *engine;
    }
};

// "Standard" with a two-month break and scattered days off: neighbouring entries of its lines are not
// always a day apart.
inline void makeUneven(VLCalendar *calendar)
{
    // Day 20 is a Sunday and day 80 a Thursday, so with weekends free the lines jump from Friday,
    // day 18, straight to day 80.
    for (int offset = 20; offset < 80; ++offset)
        calendar->addRestDay(CalendarDay::fromDate(day(offset)));
    for (int offset : {2, 3, 90, 91, 92, 150})
        calendar->addRestDay(CalendarDay::fromDate(day(offset)));
}

// The uneven calendar's plain effort line, grown over the first 200 days.
inline const VLEffortLine &unevenEffortLine(StandardProject &fixture)
{
    // The calendar is changed first because the first timeLines() call builds the day list from
    // it. A fixture whose engine already exists would still hold the even days.
    makeUneven(fixture.project.calendar);
    VLTimeLines &engine = fixture.timeLines();
    fixture.project.addTask();
    engine.checkingBoundariesTimelineWithDate(day(200));
    engine.addCalendarLines();
    return *engine.getEffortLine(QStringLiteral("None"));
}

inline TimeInterval hm(int beginHour, int beginMinute, int endHour, int endMinute)
{
    return TimeInterval::fromHoursMinutes(beginHour, beginMinute, endHour, endMinute);
}

} // namespace timelinestest
