/*
 * Checks what the critical-path settings keep, default to and restore, and how a single item turns
 * its dates into slack. The settings tests go through the setters or the stored-value factory and
 * read the result back. The slack tests write dates straight into an item and call the refresh
 * methods themselves, so the figures come from those dates and not from a pass over the plan.
 */
#include "CriticalPathFixture.h"

#include "model/ProjectSettings.h"
#include "appearance/AppColors.h"

using namespace cptest;

namespace {

class CriticalPathSettings : public CriticalPathTest {};

} // namespace

TEST_F(CriticalPathSettings, EverySetterAsksForASnapshotFirstEvenForTheSameValue)
{
    const qint64 a = addTaskOfDays(1);
    NotificationRecorder recorder(document.get(), {QStringLiteral("UndoManagerAddChanges")});
    const VLColor blue(0.0f, 0.0f, 1.0f);
    paths->color(blue);
    paths->color(blue);
    paths->setSlackLimit(QVariant(qint64(5)));
    // Already off by default, so this too repeats a value and must still post, the fourth post
    // after two colours and the slack limit.
    paths->setEnabled(false);
    EXPECT_EQ(recorder.posts.size(), 4);
    EXPECT_EQ(project->lastTaskEditedID(), std::optional<qint64>(0)); // no task selected
    EXPECT_EQ(paths->storedColor(), blue);
    // The getter answers the application's colour even with blue stored; only storedColor() gives
    // the stored one back.
    EXPECT_EQ(paths->color(), AppColors::CriticalPathColor());
    // The slack limit is kept, and plays no part in the passes.
    paths->setEnabled(true);
    EXPECT_EQ(paths->slackLimit(), QVariant(qint64(5)));
    EXPECT_TRUE(item(a)->isCriticalPath());
}

TEST_F(CriticalPathSettings, DefaultsAndStoredValues)
{
    EXPECT_FALSE(paths->enabled());
    EXPECT_EQ(paths->slackLimit(), QVariant(qint64(0)));
    EXPECT_FALSE(paths->storedColor().isValid());

    // Values go in as colour, slack limit, enabled. Restoring them as enabled runs no pass, so the
    // forward order is still empty below.
    const auto stored = CriticalPaths::initWithFactoryObject(
        {VLColor(1.0f, 0.0f, 0.0f), QVariant(2.5), QVariant(qint64(1))}, document.get());
    EXPECT_TRUE(stored->enabled());
    EXPECT_EQ(stored->slackLimit(), QVariant(2.5));
    EXPECT_EQ(stored->storedColor(), VLColor(1.0f, 0.0f, 0.0f));
    EXPECT_TRUE(stored->tasksForwardDirection().isEmpty());

    // New settings always carry critical-path settings, switched off.
    ProjectSettings settings(nullptr);
    ASSERT_TRUE(settings.criticalPath());
    EXPECT_FALSE(settings.criticalPath()->enabled());
    // The settings were built without a document; handing their critical path to the project is
    // what ties it to this one.
    project->setCriticalPaths(settings.criticalPath());
    EXPECT_EQ(settings.criticalPath()->document(), document.get());
}

// ---- the slack of one item ----------------------------------------------------------------------------

namespace {

struct SlackCase
{
    const char *name;
    int earlySecond; // seconds after Monday 09:00
    // Empty means the item has no late start, which gives slack 0.
    std::optional<int> lateSecond;
    qint64 slack;
};

// Both dates are cut to the start of their minute before the working seconds are measured.
const SlackCase kSlackCases[] = {
    {"WholeMinuteApart", 40, 70, 60},
    {"SameMinute", 10, 50, 0},
    {"OneMinuteIsNotCritical", 0, 60, 60},
    {"LateBeforeEarly", 3600, 0, -3600},
    {"NoLateStart", 0, std::nullopt, 0},
};

class StartSlack : public CriticalPathTest, public ::testing::WithParamInterface<SlackCase> {};

} // namespace

TEST_P(StartSlack, MeasuredInWholeMinutesOfWorkingTime)
{
    const SlackCase &c = GetParam();
    const qint64 id = addTaskOfDays(1);
    TaskProtocolMTG *t = item(id);
    const Date monday = localDate(2026, 1, 5, 9, 0);
    t->setStartDateValue(monday.addingTimeInterval(c.earlySecond)); // forward: the early start
    t->setLateStartDate(c.lateSecond ? OptionalDate(monday.addingTimeInterval(*c.lateSecond)) : std::nullopt);
    t->refreshStartDateTimeReserve();
    EXPECT_EQ(t->startDateTimeReserve(), c.slack);
    // Zero and negative slack are both critical, so an item without a late start counts as
    // critical too.
    EXPECT_EQ(t->isCriticalPath(), c.slack < 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, StartSlack, ::testing::ValuesIn(kSlackCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(CriticalPathSettings, FinishSlackAndTheDatesOfThePlanningDirection)
{
    const qint64 id = addPlacedTask(0, 0);
    TaskProtocolMTG *t = item(id);
    // The task ends Monday 18:00, so a late finish on Tuesday 18:00 leaves one working day; the
    // night between adds nothing.
    t->setLateFinishDate(localDate(2026, 1, 6, 18, 0));
    t->setEarlyStartDate(localDate(2026, 1, 1, 9, 0));
    t->refreshFinishDateTimeReserve();
    EXPECT_EQ(t->finishDateTimeReserve(), qint64(kDay));
    EXPECT_EQ(t->earlyStartDate(), t->startDate()); // forward: the scheduled start whatever is stored
    project->setCriticalPaths(nullptr);                // no pass while the direction changes
    project->direction(kDirectionBackward);
    EXPECT_EQ(t->lateFinishDate(), t->endDate());
    // The date stored above shows only now that planning runs backward; a backward pass would have
    // replaced it.
    EXPECT_EQ(t->earlyStartDate(), localDate(2026, 1, 1, 9, 0));
}
