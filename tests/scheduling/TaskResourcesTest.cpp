#include "SchedulingFixture.h"

#include "model/Materials.h"
#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "worktime/VLCalendar.h"
#include "worktime/VLTimeLinePieces.h"

#include <vector>

using namespace schedtest;

namespace {

class TaskResourcesTest : public SchedulingTest
{
protected:
    void addResource(qint64 id, int kind, const QString &name, double units)
    {
        project->setResourceCurID(id);
        if (kind == ResourceProtocolGSME::kWorkResource) {
            auto staff = Staff::initWithDefaultsAndTitle(name, document.get());
            staff->unit(units);
            project->addResourceObject(std::move(staff));
        } else {
            project->addResourceObject(Materials::initWithDefaultsAndTitle(name, document.get()));
        }
    }
    void assign(qint64 resourceID, double units)
    {
        QHash<qint64, double> assigned = task(0)->resources();
        assigned.insert(resourceID, units);
        task(0)->setResourcesValue(assigned);
        task(0)->sortedResources();
        task(0)->setEffortLineID(VLTimeLineDay::idEffortTimeLineWithTask(task(0)));
    }
};

} // namespace

TEST_F(TaskResourcesTest, AssignmentLabelsShowUnitsOnlyWhenTheyDiffer)
{
    addResource(1, ResourceProtocolGSME::kWorkResource, QStringLiteral("Ann"), 100);
    addResource(2, ResourceProtocolGSME::kWorkResource, QStringLiteral("Bo"), 250);
    addResource(3, ResourceProtocolGSME::kMaterialResource, QStringLiteral("Sand"), 0);
    const struct
    {
        qint64 resource;
        double units;
        const char *label;
        const char *shortText;
    } kCases[] = {
        {1, 100, "Ann", " 100% assigned"},
        {1, 99.6, "Ann", " 99% assigned"},
        {1, 99.4, "Ann [99% of 100%]", " 99% assigned"},
        {1, 50, "Ann [50% of 100%]", " 50% assigned"},
        {2, 100, "Bo [100% of 250%]", " 100% assigned"},
        {3, 1, "Sand", "1 units assigned"},
        {3, 1.9, "Sand", "1 units assigned"},
        {3, 2.7, "Sand [2]", "2 units assigned"},
        {3, 12345, "Sand [12 345]", "12 345 units assigned"},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.label);
        assign(c.resource, c.units);
        EXPECT_EQ(task(0)->infoStringForResource(c.resource), QString::fromUtf8(c.label));
        EXPECT_EQ(task(0)->assignmentStringValueForResourceID(c.resource), QString::fromUtf8(c.shortText));
    }
    EXPECT_FALSE(task(0)->infoStringForResource(9).has_value());
    EXPECT_EQ(task(0)->staffResources(), QSet<qint64>({1, 2}));
    EXPECT_EQ(task(0)->materialResources(), QSet<qint64>({3}));
}

// One person at half time: a duration of 8 hours holds 4 hours of effort, and 8 hours of effort take
// 16 hours.
TEST_F(TaskResourcesTest, WorkResourcesSetTheRate)
{
    addResource(1, ResourceProtocolGSME::kWorkResource, QStringLiteral("Ann"), 100);
    assign(1, 50);
    task(0)->duration(4 * 3600.0);
    task(0)->duration(8 * 3600.0);
    EXPECT_EQ(task(0)->duration(), 8 * 3600.0);
    EXPECT_EQ(task(0)->effort(), 4 * 3600.0);
    task(0)->effort(8 * 3600.0);
    EXPECT_EQ(task(0)->duration(), 16 * 3600.0);
    EXPECT_EQ(task(0)->endDate(), localDate(2026, 1, 6, 18, 0));
    EXPECT_DOUBLE_EQ(task(0)->assignmentEffortForResource(1), 8 * 3600.0);
}

TEST_F(TaskResourcesTest, StoredTaskDropsAssignmentsToMissingResources)
{
    addResource(3, ResourceProtocolGSME::kWorkResource, QStringLiteral("Ann"), 100);
    TaskRecordValues record;
    record.uniqueID = 7;
    record.title = QStringLiteral("Stored");
    record.startDate = localDate(2026, 1, 5, 9, 0);
    record.endDate = localDate(2026, 1, 5, 18, 0);
    record.duration = record.effort = 28800;
    record.completed = 37.6;
    record.resourcesKeys = {9, 3};
    record.resourcesValues = {100, 50};
    record.relations = {4, 2};
    const std::unique_ptr<Task> stored = Task::initWithFactoryObject(record, document.get());
    EXPECT_EQ(stored->resources(), (QHash<qint64, double>{{3, 50}}));
    EXPECT_EQ(stored->orderResources(), QList<qint64>{3});
    EXPECT_FLOAT_EQ(stored->completedValue(), 37.0f);
    EXPECT_EQ(stored->relations(), (IdentifierSet{2, 4}));
    EXPECT_EQ(stored->startDate(), record.startDate);
    EXPECT_EQ(stored->uniqueID(), 7);
}

namespace {
class TaskResourcesOnDocumentCalendar : public TaskResourcesTest
{
protected:
    void SetUp() override { setUpWith(true); }
};
} // namespace

// Monday 08:00 on the standard calendar (08-12, 13-17): the people share the effort, each on their
// calendar, and the task needs as long as the last of them works.
TEST_F(TaskResourcesOnDocumentCalendar, MinimumDurationSharesTheEffort)
{
    addResource(1, ResourceProtocolGSME::kWorkResource, QStringLiteral("Ann"), 100);
    addResource(2, ResourceProtocolGSME::kWorkResource, QStringLiteral("Bo"), 100);
    const Date monday = localDate(2026, 1, 5, 8, 0);
    task(0)->setEffortValue(8 * 3600.0);
    assign(1, 100);
    EXPECT_DOUBLE_EQ(task(0)->minDurationForDate(monday, true), 8 * 3600.0);
    task(0)->setEffortValue(16 * 3600.0);
    assign(2, 100);
    EXPECT_DOUBLE_EQ(task(0)->minDurationForDate(monday, true), 8 * 3600.0);
    assign(2, 50);
    const QHash<qint64, Date> finishes =
        task(0)->resourcesFinishesFromStartDate(true, monday, 16 * 3600.0, {1, 2}, false);
    EXPECT_EQ(finishes.value(1), localDate(2026, 1, 5, 17, 0));
    EXPECT_EQ(finishes.value(2), localDate(2026, 1, 6, 17, 0));
    // Ann takes over what Bo leaves after Monday: together they do 1.5 hours of work an hour, so the
    // 16 hours take about 10.67 working hours.
    EXPECT_NEAR(task(0)->minDurationForDate(monday, true), 16.0 / 1.5 * 3600.0, 120.0);
}

// A day off on one person's calendar (the one the project keeps under the person's calendar number)
// keeps that person's work off the day; the work of others, and of tasks without people, goes on.
// Ann is off on Tuesday planning forward from Monday 08:00, on Thursday planning backward to Friday
// 17:00; Bo works every day. Both tasks of people take 16 hours of Ann's or Bo's work; the task of
// both takes 24 hours, which both do on Monday (Friday) and Bo alone on the day Ann is off.
TEST_F(TaskResourcesOnDocumentCalendar, APersonsDayOffKeepsOnlyTheirWorkOffTheDay)
{
    struct Case
    {
        const char *name;
        bool backward;
        int dayOff; // of January 2026
        // Where each task ends (forward) or starts (backward): nobody, Ann, Bo, Ann and Bo.
        Date nobody, ann, bo, both;
    };
    const Case cases[] = {
        {"Forward", false, 6, localDate(2026, 1, 6, 17, 0), localDate(2026, 1, 7, 17, 0), localDate(2026, 1, 6, 17, 0),
         localDate(2026, 1, 6, 17, 0)},
        {"Backward", true, 8, localDate(2026, 1, 8, 8, 0), localDate(2026, 1, 7, 8, 0), localDate(2026, 1, 8, 8, 0),
         localDate(2026, 1, 8, 8, 0)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setUpWith(true);
        project->startDate(localDate(2026, 1, 5, 8, 0));
        auto *ann = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
        auto *bo = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
        VLCalendar *annsDays = project->calendarsDictionary().value(*ann->calendarID());
        ASSERT_TRUE(annsDays);
        annsDays->addRestDay(CalendarDay::fromDate(localDate(2026, 1, c.dayOff, 12, 0)));
        document->projectSettings()->calendarWasChanged(annsDays);
        const qint64 nobody = 0;
        task(nobody)->duration(16 * 3600.0);
        const std::vector<std::pair<std::vector<Staff *>, double>> people{{{ann}, 16}, {{bo}, 16}, {{ann, bo}, 24}};
        std::vector<qint64> ids;
        for (const auto &[who, hours] : people) {
            const qint64 id = addTask();
            for (Staff *person : who)
                task(id)->addResourceWithID(person->uniqueID());
            task(id)->effort(hours * 3600.0);
            ids.push_back(id);
        }
        if (c.backward) {
            project->endDate(localDate(2026, 1, 9, 17, 0));
            project->direction(kDirectionBackward);
        }
        project->reDateAllTasks();
        const auto placed = [&](qint64 id) { return c.backward ? task(id)->startDate() : task(id)->endDate(); };
        EXPECT_EQ(placed(nobody), c.nobody) << placed(nobody)->toIsoString().toStdString();
        EXPECT_EQ(placed(ids[0]), c.ann) << placed(ids[0])->toIsoString().toStdString();
        EXPECT_EQ(placed(ids[1]), c.bo) << placed(ids[1])->toIsoString().toStdString();
        EXPECT_EQ(placed(ids[2]), c.both) << placed(ids[2])->toIsoString().toStdString();
    }
}
