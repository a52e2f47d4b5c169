// The copy a print lays out: the plan as it stands, working by the same hours, and on its own once made.
#include "print/PrintDocumentCopy.h"

#include "ReportFixture.h"

#include "model/ResourceProtocolGSME.h"
#include "worktime/VLTimeLines.h"

#include <gtest/gtest.h>

namespace reporttest {
namespace {

// A copy made without the people's loads works them out when asked, and shares the original's working
// days without their calendars: it answers as the original did after the original is gone.
TEST(PrintCopy, WorksByTheOriginalsHoursAndLoadsAfterTheOriginalIsGone)
{
    Plan plan;
    Project *original = plan.project;
    TaskProtocolMTG *pour = original->taskFromID(plan.pour);
    const Date start = *pour->startDate();
    // A week of working time from the task's start, and a load asked for before the copy is made.
    const OptionalDate weekLater = original->timeLines()->addWorkTimeIntervalDuration(pour, 5 * 8 * 3600.0, start, false);
    ASSERT_TRUE(weekLater);
    QHash<qint64, TMTimePeriodCollection> loads;
    QHash<qint64, double> costs;
    for (const auto &[id, resource] : original->resources()) {
        loads.insert(id, resource->periodsForVisualDiagram());
        costs.insert(id, resource->totalCost());
    }
    ASSERT_GT(loads.value(plan.ann).count(), 0);

    std::unique_ptr<VLDocument> copy = copyDocumentForPrinting(*plan.document, {}, false);
    Project *copied = copy->project();
    ASSERT_NE(copied, nullptr);
    VLTimeLines *lines = copied->timeLines();
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->project(), copied);
    // The copy's own calendars, never the original's.
    ASSERT_FALSE(lines->allCalendars().isEmpty());
    EXPECT_EQ(lines->allCalendars().first(), copied->projectCalendar());
    EXPECT_NE(lines->allCalendars().first(), original->projectCalendar());

    plan.document.reset();

    TaskProtocolMTG *copiedPour = copied->taskFromID(plan.pour);
    ASSERT_NE(copiedPour, nullptr);
    EXPECT_EQ(lines->addWorkTimeIntervalDuration(copiedPour, 5 * 8 * 3600.0, start, false), weekLater);
    // Four hundred working days reach past the year built: the copy grows days of its own.
    EXPECT_TRUE(lines->addWorkTimeIntervalDuration(copiedPour, 400 * 8 * 3600.0, start, false));
    for (const auto &[id, resource] : copied->resources()) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(resource->periodsForVisualDiagram() == loads.value(id));
        EXPECT_DOUBLE_EQ(resource->totalCost(), costs.value(id));
    }
}

// The copy holds items of its own, field for field the original's as they stood, and works out what
// they derive (a group's span, a task's cost) in its own plan, after the original is gone too.
TEST(PrintCopy, HoldsItemsOfItsOwnAsTheOriginalsStood)
{
    Plan plan;
    Project *original = plan.project;
    original->taskFromID(plan.pour)->setCompletedValue(37.5f);
    original->taskFromID(plan.plant)->setNotes(QStringLiteral("Water daily"));
    auto *group = dynamic_cast<Group *>(original->taskFromID(plan.group));
    ASSERT_NE(group, nullptr);
    // What the items work out from the objects around them, asked for before the copy is made.
    group->reloadDates();
    const OptionalDate groupStart = group->startDate();
    const OptionalDate groupEnd = group->endDate();
    const double pourCost = original->taskFromID(plan.pour)->resourcesCost();
    ASSERT_GT(pourCost, 0.0);
    for (const auto &[id, item] : original->allTasks())
        item->resolvedRelations(*original);

    std::unique_ptr<VLDocument> copy = copyDocumentForPrinting(*plan.document, {}, false);
    Project *copied = copy->project();
    ASSERT_NE(copied, nullptr);
    ASSERT_EQ(copied->allTasks().size(), original->allTasks().size());
    for (const auto &[id, item] : original->allTasks()) {
        SCOPED_TRACE(id);
        const TaskProtocolMTG *own = copied->taskFromID(id);
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, item.get());
        EXPECT_EQ(own->taskType(), item->taskType());
        EXPECT_EQ(own->title(), item->title());
        EXPECT_EQ(own->notes(), item->notes());
        EXPECT_EQ(own->startDate(), item->startDate());
        EXPECT_EQ(own->endDate(), item->endDate());
        EXPECT_EQ(own->father(), item->father());
        EXPECT_EQ(own->resources(), item->resources());
        EXPECT_EQ(own->relations(), item->relations());
        EXPECT_FLOAT_EQ(own->completedValue(), item->completedValue());
        for (const TaskProtocolMTG::ResolvedRelation &relation : own->resolvedRelations(*copied)) {
            EXPECT_EQ(relation.relation, copied->relationFromID(relation.id));
            EXPECT_EQ(relation.other, copied->taskFromID(relation.other ? relation.other->uniqueID() : -1));
        }
    }

    // Changed in the copy, never in the original.
    copied->taskFromID(plan.pour)->setTitle(QStringLiteral("Pour twice"));
    copied->taskFromID(plan.dig)->setResourcesValue({});
    EXPECT_EQ(original->taskFromID(plan.pour)->title(), QStringLiteral("Pour"));
    EXPECT_TRUE(original->taskFromID(plan.dig)->resources().contains(plan.ann));

    plan.document.reset();
    auto *ownGroup = dynamic_cast<Group *>(copied->taskFromID(plan.group));
    ASSERT_NE(ownGroup, nullptr);
    ownGroup->reloadDates();
    EXPECT_EQ(ownGroup->startDate(), groupStart);
    EXPECT_EQ(ownGroup->endDate(), groupEnd);
    EXPECT_DOUBLE_EQ(copied->taskFromID(plan.pour)->resourcesCost(), pourCost);
}

} // namespace
} // namespace reporttest
