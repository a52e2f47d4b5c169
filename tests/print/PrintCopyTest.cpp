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

} // namespace
} // namespace reporttest
