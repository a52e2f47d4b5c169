#include "CellsFixture.h"

#include "editing/TypedValues.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "testsupport/ZoneAndLocale.h"
#include "model/Task.h"
#include "table/cells/DurationEffortGanttTableCell.h"

using namespace cellstest;

namespace {
constexpr double kDay = 28800.0;
}

TEST_F(CellsTest, DurationTypedTextsChangeTheModelOrSayWhy)
{
    // Typed as with a decimal point.
    const testsupport::ZoneAndLocale point(QLocale::c());
    task(id("A"))->setDurationWithNumber(2 * kDay);
    const QString threeDays = [&] {
        // The way the column writes three days, so that the test follows the display format.
        Task *t = task(id("B"));
        const double old = t->duration();
        t->setDurationValue(3 * kDay);
        const QString text = t->durationStringValue();
        t->setDurationValue(old);
        return text;
    }();
    const struct
    {
        QString typed;
        double after;
        bool changed;
        bool message;
    } cases[] = {
        {threeDays, 3 * kDay, true, false},
        {QStringLiteral("?3"), 2 * kDay, false, true}, // unreadable: nothing, and a reason
        {QStringLiteral("%"), 2 * kDay, false, true},
        {QStringLiteral("abc"), 2 * kDay, false, true},    // no unit, not one hour
        {QStringLiteral("-2d"), 2 * kDay, false, true},    // below zero, not the shortest duration
        {QStringLiteral("7FF+2d"), 2 * kDay, false, true}, // a relation, not a duration
        {QStringLiteral("2,5d"), 2 * kDay, false, true},   // no grouping of that shape
        {QStringLiteral("3d 4"), 3 * kDay + 4 * 3600.0, true, false}, // a bare number in the smallest unit
        {QString(), 60.0, true, false},                 // emptied: the shortest duration, as before
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        task(id("A"))->setDurationWithNumber(2 * kDay);
        const QString before = state();
        const size_t stepsBefore = steps();
        NotificationRecorder recorder(document.get(), {"TTDuration"});
        const TableCellEditor::Commit result = type(QStringLiteral("duration"), QStringLiteral("A"), c.typed);
        EXPECT_DOUBLE_EQ(task(id("A"))->duration(), c.after);
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_EQ(!result.message.isEmpty(), c.message);
        EXPECT_EQ(steps() - stepsBefore, c.changed ? 1u : 0u);
        EXPECT_EQ(recorder.posts.size(), c.changed ? 1 : 0);
        if (c.changed) {
            doUndo();
            EXPECT_EQ(state(), before);
        }
    }
}

TEST_F(CellsTest, LeavingALongDurationAsShownCommitsNothing)
{
    // More seconds than single precision holds exactly: read back it would differ.
    task(id("A"))->setDurationWithNumber(16777217.0 + 3600.0);
    const double before = task(id("A"))->duration();
    const size_t stepsBefore = steps();
    const TableCellEditor::Commit result = leaveAsShown(QStringLiteral("duration"), QStringLiteral("A"));
    EXPECT_FALSE(result.changed);
    EXPECT_EQ(task(id("A"))->duration(), before);
    EXPECT_EQ(steps(), stepsBefore);
}

TEST_F(CellsTest, EffortUnreadableTextChangesNothing)
{
    const double before = task(id("A"))->effort();
    const TableCellEditor::Commit result = type(QStringLiteral("effort"), QStringLiteral("A"), QStringLiteral("#3"));
    EXPECT_FALSE(result.changed);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(task(id("A"))->effort(), before);
    EXPECT_EQ(steps(), 0u);
}

TEST_F(CellsTest, MilestonesAndGroupsOpenNoDurationEditor)
{
    for (const QString &name : {QStringLiteral("m1"), QStringLiteral("G")}) {
        EXPECT_EQ(cell(QStringLiteral("duration"))->createEditor(&parent, document.get(), id(name)), nullptr);
        EXPECT_EQ(cell(QStringLiteral("effort"))->createEditor(&parent, document.get(), id(name)), nullptr);
    }
}

TEST_F(CellsTest, ArrowKeysStepTheDurationOneUnitEachAsItsOwnStep)
{
    makeTable();
    const double step = TypedValues::stepLength(*document->projectSettings(), false);
    task(id("A"))->setDurationWithNumber(2 * step);
    const QString before = state();
    const size_t stepsBefore = steps();
    const QModelIndex index = row(QStringLiteral("A"), column(QStringLiteral("duration")));
    outline()->setCurrentIndex(index);
    outline()->edit(index);
    auto *line = qobject_cast<QLineEdit *>(outline()->indexWidget(index));
    ASSERT_TRUE(line);
    // Down never leaves less than a minute, and from one step or less it sets just that.
    const struct
    {
        Qt::Key key;
        double after;
    } presses[] = {{Qt::Key_Up, 3 * step}, {Qt::Key_Down, 2 * step}, {Qt::Key_Down, step}, {Qt::Key_Down, 60.0}};
    for (const auto &press : presses) {
        QTest::keyClick(line, press.key);
        EXPECT_DOUBLE_EQ(task(id("A"))->duration(), press.after);
        EXPECT_EQ(line->text(), task(id("A"))->durationStringValue());
    }
    EXPECT_EQ(steps() - stepsBefore, 4u);
    // Ending the edit finds the stepped value as shown: nothing more.
    emit outline()->itemDelegate()->commitData(line);
    EXPECT_EQ(steps() - stepsBefore, 4u);
    for (int i = 0; i < 4; ++i)
        doUndo();
    EXPECT_EQ(state(), before);
}

TEST_F(CellsTest, StepLengthFollowsTheDisplayUnits)
{
    ProjectSettings &settings = *document->projectSettings();
    const struct
    {
        QMap<int, bool> shown;
        double step;
    } cases[] = {
        {{{3, true}}, kDay},
        {{{2, true}, {3, true}}, 3600.0},
        {{{4, true}, {5, true}}, 144000.0},
        {{{5, true}}, 3600.0}, // months only: an hour
    };
    for (const auto &c : cases) {
        for (int unit = 0; unit <= 6; ++unit)
            settings.setDurationFormat(unit, c.shown.value(unit, false));
        EXPECT_DOUBLE_EQ(TypedValues::stepLength(settings, false), c.step);
    }
}

// In a decimal-comma locale the comma is the decimal point and the point groups thousands.
TEST_F(CellsTest, DurationsReadTheUsersDecimalComma)
{
    const QLocale saved = DateLib::locale();
    DateLib::setup(DateLib::timeZone(), QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        QString typed;
        double after;
        bool message;
    } cases[] = {
        {QStringLiteral("2,5d"), 2.5 * kDay, false},
        {QStringLiteral("2.5d"), 2 * kDay, true}, // not twenty-five days
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        task(id("A"))->setDurationWithNumber(2 * kDay);
        const TableCellEditor::Commit result = type(QStringLiteral("duration"), QStringLiteral("A"), c.typed);
        EXPECT_DOUBLE_EQ(task(id("A"))->duration(), c.after);
        EXPECT_EQ(!result.message.isEmpty(), c.message);
    }
    DateLib::setup(DateLib::timeZone(), saved);
}
