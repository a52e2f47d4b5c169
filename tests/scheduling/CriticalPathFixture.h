#pragma once

#include "SchedulingFixture.h"

#include "model/CriticalPaths.h"

namespace cptest {

using namespace schedtest;

constexpr double kHour = 3600.0;
constexpr double kDay = 8 * kHour;

// Counts the redraws the critical path asks of the chart's row keeper.
class CountingRows : public RowOrganizerInterface
{
public:
    void reDrawAllRow() override { ++redraws; }
    int redraws = 0;
};

// The scheduling fixture (Monday-to-Friday 09-13 and 14-18, start Monday 5 January 2026 09:00); the
// critical path is the document settings' own, not yet enabled.
class CriticalPathTest : public SchedulingTest
{
protected:
    void SetUp() override { setUpCriticalPath(false); }
    // `documentCalendar`: the document's own working-time lines (08-12, 13-17) instead of the stand-in.
    void setUpCriticalPath(bool documentCalendar)
    {
        setUpWith(documentCalendar);
        origin = *project->startDate();
        project->removeTask(0); // every test builds its own plan
        paths = document->projectSettings()->criticalPath();
        document->setRowOrganizer(&rows);
        document->setGanttView(&chart);
    }
    void TearDown() override
    {
        document->setRowOrganizer(nullptr);
        document->setGanttView(nullptr);
        SchedulingTest::TearDown();
    }

    TaskProtocolMTG *item(qint64 id) const { return project->taskFromID(id); }

    // A task of the given working days, at the project start until relations move it.
    qint64 addTaskOfDays(double days)
    {
        const qint64 id = addTask();
        task(id)->duration(days * kDay);
        return id;
    }

    // A task placed by hand on working days [first, last] (0 = Monday 5 January), 09:00 to 18:00.
    qint64 addPlacedTask(int first, int last)
    {
        const qint64 id = addTask();
        Task *t = task(id);
        t->setStartDateValue(localDate(2026, 1, 5 + first, 9, 0));
        t->setEndDateValue(localDate(2026, 1, 5 + last, 18, 0));
        t->setDurationValue((last - first + 1) * kDay);
        t->setEffortValue((last - first + 1) * kDay);
        return id;
    }

    // A group spanning working days [first, last]; children are put under it with `putUnder`.
    qint64 addGroup(int first, int last)
    {
        const qint64 id = project->takeTaskID();
        auto group = std::make_unique<FakeGroup>(document.get(), id, qint64(project->allTasks().size()));
        group->setStartDateValue(localDate(2026, 1, 5 + first, 9, 0));
        group->setEndDateValue(localDate(2026, 1, 5 + last, 18, 0));
        group->setDurationValue((last - first + 1) * kDay);
        project->addTask(std::move(group));
        return id;
    }
    void putUnder(qint64 child, qint64 group) { item(child)->setFatherValue(group); }

    // A relation entered as stored, without checks or re-dating (a loop from a damaged file passes).
    qint64 link(qint64 from, qint64 to, quint64 type = kFinishToStart, double lag = 0.0)
    {
        const qint64 id = project->takeRelationID();
        project->addRelation(std::make_unique<Relation>(id, from, to, type, lag, document.get()));
        for (qint64 end : {from, to}) {
            auto ids = item(end)->relations();
            ids.insert(id);
            item(end)->setRelations(ids);
        }
        return id;
    }

    // Working hours from the first working moment of Monday 5 January to the date.
    double hoursIn(OptionalDate date) const
    {
        return double(project->environment()->workSeconds(nullptr, origin, date)) / kHour;
    }

    QList<qint64> ids(const QList<TaskProtocolMTG *> &tasks) const { return Project::taskIDsWithTaskObjects(tasks); }

    std::shared_ptr<CriticalPaths> paths;
    Date origin;
    CountingRows rows;
    GanttViewInterface chart;
};

} // namespace cptest
