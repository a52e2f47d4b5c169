#pragma once

#include "model/Materials.h"
#include "model/Staff.h"
#include "scheduling/SchedulingFixture.h"

namespace restest {

using schedtest::NotificationRecorder;
using testsupport::localDate;

constexpr double kHour = 3600.0;
constexpr double kDay = 8 * kHour; // one working day of the test calendar

// A plan on the Monday-to-Friday calendar (09-13, 14-18) with its first task (0) and its first work
// resource (0), and helpers to add resources and tasks.
class ResourceTest : public schedtest::SchedulingTest
{
protected:
    void SetUp() override
    {
        SchedulingTest::SetUp();
        if (!project->resourceFromID(0)) {
            ASSERT_EQ(project->addResource(), 0);
        }
    }

    Staff *staff(qint64 id) const { return dynamic_cast<Staff *>(project->resourceFromID(id)); }
    Materials *material(qint64 id) const { return dynamic_cast<Materials *>(project->resourceFromID(id)); }

    Staff *addStaff(double unit = 100.0)
    {
        Staff *person = staff(project->addResource());
        if (unit != 100.0)
            person->unit(unit);
        return person;
    }
    Materials *addMaterial(const QString &title = QStringLiteral("Cement"))
    {
        auto made = Materials::initWithDefaultsAndTitle(title, document.get());
        Materials *result = made.get();
        project->addResourceObject(std::move(made));
        return result;
    }
    // A task on working days [firstDay, firstDay + days) of the week of 5 January, 09:00 to 18:00.
    Task *taskOnDays(int firstDay, int days)
    {
        Task *t = task(addTask());
        t->setStartDateValue(localDate(2026, 1, 5 + firstDay, 9, 0));
        t->setEndDateValue(localDate(2026, 1, 5 + firstDay + days - 1, 18, 0));
        t->setDurationValue(days * kDay);
        t->setEffortValue(days * kDay);
        return t;
    }
};

} // namespace restest
