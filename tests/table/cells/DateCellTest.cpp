/*
 * Checks the start and end date columns of the task table: which one can be edited, how a proposed
 * date becomes an undo step, what text is shown and which dates are refused. Tests of placing a
 * date usually create the picker with createEditor, load it with setEditorData and then push dates
 * through the picker's delegate; one test types into the live table instead. A state() snapshot
 * taken before the edit is compared after undo, or after an edit that must change nothing.
 * DateLib's zone and locale are static and outlive a test, so the tests that switch them put the
 * saved values back.
 */
#include "CellsFixture.h"

#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "table/cells/DateGanttTableCell.h"
#include "ui/controls/DatePicker.h"

#include <QTimeZone>

using namespace cellstest;

namespace {
// The picker proposes a date as when the person types or picks it.
void propose(QWidget *editor, Date date)
{
    // The cast is unchecked: the widget must come from createEditor of a date column.
    auto *picker = static_cast<TFDatePicker *>(editor);
    // The call takes an interval as well; the value is not looked at afterwards.
    double interval = 0;
    // Calling the delegate directly needs no key events, focus or visible window, and each call
    // counts as one finished proposal.
    picker->delegate()->datePickerCellValidateProposedDateValue(picker, date, interval);
}
} // namespace

TEST_F(CellsTest, PlanningDirectionDecidesWhichDateIsEditable)
{
    const auto *start = static_cast<const DateGanttTableCell *>(cell(QStringLiteral("start")));
    const auto *end = static_cast<const DateGanttTableCell *>(cell(QStringLiteral("end")));
    // Until backward() is called the plan runs forward, so the start is open to editing and the
    // end is not.
    EXPECT_TRUE(start->editable(document.get(), id("A")));
    EXPECT_FALSE(end->editable(document.get(), id("A")));
    EXPECT_FALSE(start->editable(document.get(), id("G")));
    backward(localDate(2026, 3, 2, 18, 0));
    EXPECT_FALSE(start->editable(document.get(), id("A")));
    EXPECT_TRUE(end->editable(document.get(), id("A")));
    // A milestone's end follows the same rule as a task's, while the group G stays closed in both
    // directions.
    EXPECT_TRUE(end->editable(document.get(), id("m1")));
    EXPECT_FALSE(end->editable(document.get(), id("G")));
}

TEST_F(CellsTest, EachPlacedStartDateIsOneStepAndUndoRestoresIt)
{
    const TableCellEditor *editor = cell(QStringLiteral("start"));
    // The unique_ptr can own the picker even when it is a child of parent, because a QWidget
    // detaches from its parent on destruction.
    std::unique_ptr<QWidget> picker(editor->createEditor(&parent, document.get(), id("A")));
    ASSERT_TRUE(picker);
    // Set up before setEditorData, so that a post caused by mere loading would be caught.
    NotificationRecorder recorder(document.get(), {"UndoManagerAddProjectToBuffer", "UndoManagerMoveBufferProjectToList",
                                                   "UndoManagerCleanBuffer", "GTVStartDateTask"});
    editor->setEditorData(picker.get(), document.get(), id("A"));
    EXPECT_TRUE(recorder.posts.isEmpty()); // loading is no edit
    const QString before = state();
    // Proposes 6, 7 and 8 January in turn, so the task ends up on the 8th with three steps
    // recorded.
    for (int day = 1; day <= 3; ++day)
        propose(picker.get(), localDate(2026, 1, 5 + day, 9, 0));
    EXPECT_EQ(*task(id("A"))->startDate(), localDate(2026, 1, 8, 9, 0));
    EXPECT_EQ(steps(), 3u);
    // The first proposal accounts for these three posts: the project is buffered, the buffer moves
    // to the undo list, and then the task's change is announced. UndoManagerCleanBuffer is
    // recorded too, so a dropped buffer among them would break the match.
    EXPECT_EQ(recorder.posts.mid(0, 3),
              (QStringList{"UndoManagerAddProjectToBuffer", "UndoManagerMoveBufferProjectToList",
                           QStringLiteral("GTVStartDateTask:%1").arg(id("A"))}));
    for (int i = 0; i < 3; ++i)
        doUndo();
    EXPECT_EQ(state(), before);
}

TEST_F(CellsTest, ADateThatLeavesTheTaskWhereItWasRecordsNoStep)
{
    const TableCellEditor *editor = cell(QStringLiteral("start"));
    std::unique_ptr<QWidget> picker(editor->createEditor(&parent, document.get(), id("A")));
    editor->setEditorData(picker.get(), document.get(), id("A"));
    const QString before = state();
    propose(picker.get(), *task(id("A"))->startDate()); // the same date
    // Before the project starts: the model keeps the task at the project start.
    propose(picker.get(), localDate(2026, 1, 2, 9, 0));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(steps(), 0u);
    // An edit that records no step must not leave a buffered project behind either.
    EXPECT_FALSE(document->undoManager()->hasBuffer());
}

TEST_F(CellsTest, BackwardPlanningPlacesTheEndDate)
{
    backward(localDate(2026, 3, 2, 18, 0));
    const TableCellEditor *editor = cell(QStringLiteral("end"));
    std::unique_ptr<QWidget> picker(editor->createEditor(&parent, document.get(), id("A")));
    ASSERT_TRUE(picker);
    editor->setEditorData(picker.get(), document.get(), id("A"));
    const QString before = state();
    // Steps are counted from here, so the result does not depend on whether backward() recorded
    // any itself.
    const size_t stepsBefore = steps();
    // A Friday before the project end of 2 March, at the hour the working day ends, so the model
    // can keep the end exactly as proposed.
    const Date target = localDate(2026, 2, 20, 18, 0);
    propose(picker.get(), target);
    EXPECT_EQ(*task(id("A"))->endDate(), target);
    EXPECT_EQ(steps() - stepsBefore, 1u);
    doUndo();
    EXPECT_EQ(state(), before);
}

// The date columns show the wall clock of the date library's zone, in the user's locale, as the date
// picker does. Task A runs from Monday 5 January 2026 09:00 to 18:00 in Berlin (08:00 to 17:00 UTC).
TEST_F(CellsTest, DateColumnsShowTheLocalWallClock)
{
    // The same instants whatever zone the run is in.
    const auto utc = [](int hour) { return DateLib::fromLocal(QDateTime(QDate(2026, 1, 5), QTime(hour, 0), QTimeZone::utc())); };
    task(id("A"))->setStartDateValue(utc(8));
    task(id("A"))->setEndDateValue(utc(17));
    // The first two expectations in the loop need the time in the text, so it is switched on
    // before the first case.
    document->projectSettings()->setTimeOfDay(true);
    const QTimeZone savedZone = DateLib::timeZone();
    const QLocale savedLocale = DateLib::locale();
    const QLocale german(QLocale::German, QLocale::Germany);
    // The expected values are written out, not computed with DateLib. Tokyo is nine hours ahead of
    // UTC, so 08:00 becomes 17:00 and 17:00 becomes 02:00 on the 6th, which is why the end has a
    // day of its own. Los Angeles is eight hours behind, giving 00:00 and 09:00. The German case
    // changes just the way the day is written.
    const struct
    {
        const char *zone;
        QLocale locale;
        QDate startDay;
        const char *startTime;
        QDate endDay;
        const char *endTime;
    } cases[] = {
        {"Europe/Berlin", QLocale::c(), QDate(2026, 1, 5), "09:00", QDate(2026, 1, 5), "18:00"},
        {"Asia/Tokyo", QLocale::c(), QDate(2026, 1, 5), "17:00", QDate(2026, 1, 6), "02:00"},
        {"America/Los_Angeles", QLocale::c(), QDate(2026, 1, 5), "00:00", QDate(2026, 1, 5), "09:00"},
        {"Europe/Berlin", german, QDate(2026, 1, 5), "09:00", QDate(2026, 1, 5), "18:00"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.locale.name().toStdString());
        DateLib::setup(QTimeZone(c.zone), c.locale);
        const TaskProtocolMTG *t = project->taskFromID(id("A"));
        // The day's text comes from QLocale itself, so the test does not fix one spelling of the
        // short format.
        const QString day = c.locale.toString(c.startDay, QLocale::ShortFormat);
        EXPECT_EQ(GanttTableColumns::readOnlyText(QStringLiteral("start"), document.get(), t),
                  day + QLatin1Char(' ') + QLatin1String(c.startTime));
        EXPECT_EQ(GanttTableColumns::readOnlyText(QStringLiteral("end"), document.get(), t),
                  c.locale.toString(c.endDay, QLocale::ShortFormat) + QLatin1Char(' ') + QLatin1String(c.endTime));
        // Without the time of day, the local day alone.
        document->projectSettings()->setTimeOfDay(false);
        // In the Tokyo case this must still give the 6th, although the instant falls on the 5th in
        // UTC.
        EXPECT_EQ(GanttTableColumns::readOnlyText(QStringLiteral("end"), document.get(), t),
                  c.locale.toString(c.endDay, QLocale::ShortFormat));
        // Switched back on for the next case, which starts by expecting times.
        document->projectSettings()->setTimeOfDay(true);
    }
    DateLib::setup(savedZone, savedLocale);
}

// Typing a day is placing nothing until the edit ends: "1" on the way to "15" moves no task.
TEST_F(CellsTest, ATypedDateIsPlacedWhenTheEditEnds)
{
    const QLocale savedLocale = DateLib::locale();
    // German dates put the day first, followed by a point, which the check for "15." relies on.
    // The locale is set before the table and its editor exist.
    DateLib::setup(DateLib::timeZone(), QLocale(QLocale::German, QLocale::Germany));
    makeTable();
    const QString before = state();
    const QModelIndex index = row(QStringLiteral("A"), column(QStringLiteral("start")));
    outline()->setCurrentIndex(index);
    outline()->edit(index);
    // While an edit is open, indexWidget returns the editor the view placed on that cell.
    auto *picker = qobject_cast<TFDatePicker *>(outline()->indexWidget(index));
    ASSERT_TRUE(picker);
    // With the day section selected the typed digits replace the day alone; month, year and time
    // stay as loaded.
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClicks(picker, QStringLiteral("15"));
    EXPECT_EQ(state(), before); // nothing placed while typing
    EXPECT_EQ(steps(), 0u);
    EXPECT_TRUE(picker->text().startsWith(QStringLiteral("15."))); // and the field keeps what was typed
    // Stands for the end of the edit: the view reacts to this signal by passing the editor's
    // content on.
    emit outline()->itemDelegate()->commitData(picker);
    // The 15th comes from the keys, the 09:00 from the loaded start. Two digits typed still make
    // one step.
    EXPECT_EQ(*task(id("A"))->startDate(), localDate(2026, 1, 15, 9, 0));
    EXPECT_EQ(steps(), 1u);
    doUndo();
    EXPECT_EQ(state(), before);
    DateLib::setup(DateLib::timeZone(), savedLocale);
}

// A date far beyond the plan is refused with the reason, typed or picked, and the task keeps its end.
TEST_F(CellsTest, ADateTooFarFromThePlanIsRefused)
{
    const struct
    {
        const char *what;
        bool backwardPlanning;
        Date date;
    } cases[] = {
        {"forward start in 2300", false, localDate(2300, 3, 4, 9, 0)},
        {"backward end in 1850", true, localDate(1850, 3, 4, 18, 0)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh plan for each case, so neither planning direction nor steps carry over. Task ids
        // are looked up again after it.
        build(QStringLiteral("A,B"));
        if (c.backwardPlanning)
            backward(localDate(2026, 3, 2, 18, 0));
        const QString column = c.backwardPlanning ? QStringLiteral("end") : QStringLiteral("start");
        const TableCellEditor *editor = cell(column);
        std::unique_ptr<QWidget> picker(editor->createEditor(&parent, document.get(), id("A")));
        ASSERT_TRUE(picker);
        editor->setEditorData(picker.get(), document.get(), id("A"));
        const QString before = state();
        const size_t stepsBefore = steps();
        propose(picker.get(), c.date);
        // The proposal has no return value, so the refusal's text is read from the commit that
        // follows it.
        const TableCellEditor::Commit result = editor->commit(picker.get(), document.get(), id("A"));
        EXPECT_FALSE(result.changed);
        EXPECT_FALSE(result.message.isEmpty());
        EXPECT_EQ(state(), before);
        EXPECT_EQ(steps(), stepsBefore);
        EXPECT_TRUE(task(id("A"))->endDate().has_value());
        // The picker itself offers no such date.
        const auto [earliest, latest] = DateGanttTableCell::placeableRange(document.get());
        EXPECT_TRUE(c.date < earliest || latest < c.date);
        auto *field = static_cast<TFDatePicker *>(picker.get());
        // The field's limits are QDate and the range's are Date, so the two are compared by year.
        EXPECT_LE(field->maximumDate().year(), DateLib::year(latest));
        EXPECT_GE(field->minimumDate().year(), DateLib::year(earliest));
    }
}
