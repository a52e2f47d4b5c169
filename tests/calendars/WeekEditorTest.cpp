/*
 * Tests the weekly working hours sheet by dragging in its grid, clicking its rest-day switches and
 * pressing its buttons, and ends with how sheets attach to the document's window. The blocks in
 * the view are the unsaved state: OK writes them into the document's calendar as one undo step,
 * and Cancel leaves the calendar alone. Tests read view->workingIntervals for what is pending and
 * the calendar for what is saved. The view takes its blocks from the calendar when built, so a
 * test that changes the calendar afterwards has to generate them again.
 */
#include "CalendarFixture.h"

#include "calendars/WorkHoursView.h"
#include "calendars/WorkHoursWindowController.h"
#include "app/window/MainWindowController.h"
#include "calendars/CalendarWindowController.h"
#include "model/TaskProtocol.h"
#include "model/Project.h"
#include "ui/controls/ButtonCells.h"

#include <QPointer>
#include <QPushButton>

namespace caltest {
namespace {

// Weekdays count from 1 for Sunday to 7 for Saturday, and they are not column numbers: the column
// depends on the locale's first weekday.
constexpr int kMonday = 2;
constexpr int kTuesday = 3;
constexpr int kWednesday = 4;

// The week grid: hour 0 at y 36, 20 points an hour; the column of a weekday from Monday.
int y(int hour, int minute = 0)
{
    // A point is three minutes and the division drops the remainder: y(8, 6) is 36 + 160 + 2 =
    // 198, and y(8, 8) would be 198 too. Minutes passed in are therefore best kept to multiples of
    // three.
    return 36 + 20 * hour + minute / 3;
}

class WeekEditorTest : public CalendarTest
{
protected:
    void SetUp() override
    {
        CalendarTest::SetUp();
        // Wednesday works only in the evening, so its morning is free to draw in.
        calendar().setWeekdayIntervals(kWednesday, {TimeInterval::fromHoursMinutes(20, 0, 22, 0)});
        open();
    }
    void open()
    {
        sheet = std::make_unique<WorkHoursWindowController>(document.get());
        view = sheet->workHoursView();
    }
    // Fifty points into the column, near the middle of a block 107 wide. The column is looked up
    // by weekday in the view, so this needs an open sheet.
    int x(int weekday) const { return int(view->gridView()->xAtColumn(view->columnOfWeekday(weekday))) + 50; }
    TimeIntervalList plan(int weekday) const { return calendar().workingPlanCalendar().value(weekday); }
    void ok() { QTest::mouseClick(sheet->buttonOK(), Qt::LeftButton); }

    std::unique_ptr<WorkHoursWindowController> sheet;
    WorkHoursView *view = nullptr;
};

TEST_F(WeekEditorTest, ColumnsStartOnTheUsersFirstWeekday)
{
    EXPECT_EQ(view->weekdayAtColumn(0), kMonday);
    EXPECT_EQ(view->weekdayAtColumn(6), 1);
    EXPECT_EQ(view->checkButtonAtColumn(0)->text(), QStringLiteral("Montag"));
    // Saturday and Sunday have no plan: switched on, one non-working block each.
    for (int column : {5, 6}) {
        // A checked switch marks a rest day, not a working one.
        EXPECT_TRUE(view->checkButtonAtColumn(column)->isChecked());
        ASSERT_EQ(view->arrayTimePeriod(column).size(), 1);
        EXPECT_TRUE(view->arrayTimePeriod(column).first()->isNonWorking());
    }
    const QList<TimeBlockView *> monday = view->arrayTimePeriod(0);
    ASSERT_EQ(monday.size(), 2);
    // From 08:00 to 12:00: top 36 + 8 * 20 = 196, height 4 * 20 = 80. Columns repeat at 111
    // points, the 107 of a block and 4 between.
    EXPECT_EQ(monday[0]->geometry(), QRect(52, 196, 107, 80));
    EXPECT_EQ(monday[1]->geometry(), QRect(52, 296, 107, 80));

    // A whole day, 00:00-00:00, fills its column.
    calendar().setWeekdayIntervals(5, {TimeInterval::fromHoursMinutes(0, 0, 0, 0)});
    view->generateDateArray(2);
    EXPECT_EQ(view->arrayTimePeriod(3).first()->geometry(), QRect(52 + 3 * 111, 36, 107, 480));

    sheet.reset();
    useLocale("Asia/Tokyo", "en_US");
    open();
    EXPECT_EQ(view->weekdayAtColumn(0), 1);
    EXPECT_EQ(view->checkButtonAtColumn(0)->text(), QStringLiteral("Sunday"));
}

// Every drag ends in the plan as ascending intervals without overlap, whatever order the blocks were
// drawn or moved in.
TEST_F(WeekEditorTest, DragsEndInAscendingIntervals)
{
    struct Case
    {
        const char *what;
        int weekday;
        QPoint from; // x is filled from the weekday
        QPoint to;
        const char *expected;
    };
    // A few rules give the expected hours. Ends snap to the nearest quarter: 08:12 and 08:15 both
    // become 08:15, so nothing is drawn. A block stops a quarter hour from the one in its way:
    // 08:00-12:00 moved down an hour would reach 13:00, so it ends as 08:45-12:45. A y of 530 lies
    // below the grid's end at 36 + 480 = 516 and counts as 24:00. One point inside a block's edge
    // hits the grip that stretches it, not the body that moves it.
    const Case cases[] = {
        {"draw 08:06 to 11:54 snaps to 08:00-12:00", kWednesday, {0, y(8, 6)}, {0, y(11, 54)}, "08:00-12:00 20:00-22:00"},
        {"draw upwards", kWednesday, {0, y(12)}, {0, y(8)}, "08:00-12:00 20:00-22:00"},
        {"draw within one quarter adds nothing", kWednesday, {0, y(8, 12)}, {0, y(8, 15)}, "20:00-22:00"},
        {"draw to the bottom works until 24:00", kMonday, {0, y(18)}, {0, 530}, "08:00-12:00 13:00-17:00 18:00-24:00"},
        {"draw in a gap keeps a quarter hour from both", kMonday, {0, y(12, 9)}, {0, y(14)}, "08:00-12:00 12:15-12:45 13:00-17:00"},
        {"draw below a block stops a quarter hour short", kWednesday, {0, y(23)}, {0, y(12)}, "20:00-22:00 22:15-23:00"},
        {"move a block down", kMonday, {0, y(15)}, {0, y(18)}, "08:00-12:00 16:00-20:00"},
        {"move a block over its neighbour", kMonday, {0, y(10)}, {0, y(19, 30)}, "13:00-17:00 17:30-21:30"},
        {"move against the neighbour stops short", kMonday, {0, y(10)}, {0, y(11)}, "08:45-12:45 13:00-17:00"},
        {"stretch the top up to the neighbour", kTuesday, {0, y(13) + 1}, {0, y(9)}, "08:00-12:00 12:15-17:00"},
        {"stretch the bottom down to the neighbour", kTuesday, {0, y(12) - 1}, {0, y(16)}, "08:00-12:45 13:00-17:00"},
        {"stretch the bottom to the end of the day", kTuesday, {0, y(17) - 1}, {0, 530}, "08:00-12:00 13:00-24:00"},
        {"top grip dragged past the bottom grows downwards", kTuesday, {0, y(8) + 1}, {0, y(12, 42)}, "12:00-12:45 13:00-17:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The undo at the end of a case restores the calendar, while the old view would still hold
        // the previous blocks, so each case gets a new sheet.
        sheet.reset();
        open();
        drag(view, QPoint(x(c.weekday), c.from.y()), QPoint(x(c.weekday), c.to.y()));
        ok();
        EXPECT_EQ(text(plan(c.weekday)), QString::fromLatin1(c.expected));
        document->undoManager()->undo();
    }
}

TEST_F(WeekEditorTest, MovedBlockTopSitsOnAQuarterHour)
{
    const QList<TimeBlockView *> monday = view->arrayTimePeriod(view->columnOfWeekday(kMonday));
    TimeBlockView *block = monday[0];
    QTest::mousePress(block, Qt::LeftButton, {}, QPoint(50, 40));
    QTest::mouseMove(block, QPoint(50, 47)); // seven points down: 08:21, which rounds to 08:15
    EXPECT_EQ((block->y() - 36) % 5, 0);
    EXPECT_EQ(block->height(), 80);
    // The block has already moved five points, so 47 in its own coordinates is now 12 points below
    // the press. The result stays at 08:15, so the release must not count as a further move.
    QTest::mouseRelease(block, Qt::LeftButton, {}, QPoint(50, 47));
    EXPECT_EQ(text(view->workingIntervals(kMonday)), QStringLiteral("08:15-12:15 13:00-17:00"));
}

TEST_F(WeekEditorTest, DeleteKeepsTheLastBlockOfADay)
{
    const int column = view->columnOfWeekday(kMonday);
    TimeBlockView *second = view->arrayTimePeriod(column)[1];
    click(view, QPoint(x(kMonday), y(15)));
    EXPECT_EQ(view->selectedTimeIntervalIndex().index, 1);
    QTest::keyClick(second, Qt::Key_Backspace);
    EXPECT_EQ(text(view->workingIntervals(kMonday)), QStringLiteral("08:00-12:00"));
    // Fetched again, as the first deletion removed an entry from the array. Were this block to go,
    // Monday would have no hours; a rest day is made with the switch instead.
    TimeBlockView *only = view->arrayTimePeriod(column)[0];
    click(view, QPoint(x(kMonday), y(10)));
    QTest::keyClick(only, Qt::Key_Delete);
    EXPECT_EQ(text(view->workingIntervals(kMonday)), QStringLiteral("08:00-12:00"));
}

TEST_F(WeekEditorTest, NonWorkingBlockAndRestDaysIgnoreTheMouse)
{
    const int saturday = 7;
    drag(view, QPoint(x(saturday), y(8)), QPoint(x(saturday), y(12)));
    EXPECT_TRUE(view->workingIntervals(saturday).isEmpty());
    EXPECT_TRUE(view->arrayTimePeriod(view->columnOfWeekday(saturday)).first()->isNonWorking());
}

TEST_F(WeekEditorTest, RestSwitches)
{
    ChButtonCell *saturday = view->checkButtonAtColumn(view->columnOfWeekday(7));
    saturday->click(); // off: the standard day
    EXPECT_EQ(text(view->workingIntervals(7)), QStringLiteral("08:00-12:00 13:00-17:00"));
    ChButtonCell *wednesday = view->checkButtonAtColumn(view->columnOfWeekday(kWednesday));
    wednesday->click(); // on
    wednesday->click(); // off again: the standard day, not the evening it had
    EXPECT_EQ(text(view->workingIntervals(kWednesday)), QStringLiteral("08:00-12:00 13:00-17:00"));

    // The seventh rest day is refused: that day gets the standard intervals back.
    for (int column = 0; column < 7; ++column) {
        // Sunday, in column 6, is still a rest day from the start. The loop adds Monday to Friday,
        // which makes six, and the click on Saturday would make seven and is turned down.
        if (!view->checkButtonAtColumn(column)->isChecked())
            view->checkButtonAtColumn(column)->click();
    }
    int restDays = 0;
    for (int column = 0; column < 7; ++column)
        restDays += view->checkButtonAtColumn(column)->isChecked() ? 1 : 0;
    EXPECT_EQ(restDays, 6);
}

// The week written back does not depend on the weekday the columns start with: a plan whose only
// working day is Monday, with Monday made a rest day and Tuesday switched on, ends as Tuesday alone.
TEST_F(WeekEditorTest, WeekWrittenBackIsTheSameForEveryFirstWeekday)
{
    for (int firstWeekday : {1, 2, 3}) {
        SCOPED_TRACE(firstWeekday);
        VLCalendar::WeeklyPlan onlyMonday;
        onlyMonday.insert(kMonday, {TimeInterval::fromHoursMinutes(9, 0, 15, 0)});
        calendar().setWorkingPlanCalendar(onlyMonday);
        view->generateDateArray(firstWeekday);
        // Tuesday goes on before Monday goes off. The other way round, Monday would become the
        // seventh rest day and be refused.
        view->checkButtonAtColumn(view->columnOfWeekday(kTuesday))->click();
        view->checkButtonAtColumn(view->columnOfWeekday(kMonday))->click();
        view->save();
        EXPECT_EQ(describe(calendar()), QStringLiteral("w3 08:00-12:00 13:00-17:00"));
    }
}

TEST_F(WeekEditorTest, WrittenWeekSortsJoinsAndKeepsAWorkingDay)
{
    // The plan's 08:00-12:00 differs from what the new days yield, so the second check can tell
    // that the old plan came back. In the first, 12:00-12:30 touches 08:00-12:00 and is joined to
    // it, and an end of 00:00 is read as 24:00.
    VLCalendar::WeeklyPlan plan;
    plan.insert(kMonday, {TimeInterval::fromHoursMinutes(8, 0, 12, 0)});
    QMap<int, TimeIntervalList> days;
    days.insert(kMonday, {TimeInterval::fromHoursMinutes(13, 0, 17, 0), TimeInterval::fromHoursMinutes(8, 0, 12, 0),
                          TimeInterval::fromHoursMinutes(12, 0, 12, 30), TimeInterval::fromHoursMinutes(20, 0, 0, 0)});
    EXPECT_EQ(text(WorkHoursView::writtenWeek(plan, days, {}).value(kMonday)),
              QStringLiteral("08:00-12:30 13:00-17:00 20:00-24:00"));
    // Every day a rest day: the plan stays as it was.
    EXPECT_EQ(text(WorkHoursView::writtenWeek(plan, days, {kMonday}).value(kMonday)), QStringLiteral("08:00-12:00"));
}

TEST_F(WeekEditorTest, BlockTitlesFollowTheLocale)
{
    const QList<TimeBlockView *> monday = view->arrayTimePeriod(view->columnOfWeekday(kMonday));
    // Titles follow the block's geometry, even when it is set from outside. At 35 points, 105
    // minutes, the title takes two lines; 34 points are 102 minutes, which still round to 09:45
    // but go on one line.
    monday[0]->setGeometry(monday[0]->x(), y(8), monday[0]->width(), 35);
    EXPECT_EQ(monday[0]->title(), QStringLiteral("From 08:00\nTo 09:45"));
    monday[0]->setGeometry(monday[0]->x(), y(8), monday[0]->width(), 34);
    EXPECT_EQ(monday[0]->title(), QStringLiteral("08:00 - 09:45"));
    monday[1]->setGeometry(monday[1]->x(), y(23), monday[1]->width(), 20);
    EXPECT_EQ(monday[1]->title(), QStringLiteral("23:00 - 24:00"));

    sheet.reset();
    useLocale("Asia/Tokyo", "en_US");
    open();
    TimeBlockView *block = view->arrayTimePeriod(view->columnOfWeekday(kMonday))[1];
    block->setGeometry(block->x(), y(23), block->width(), 20);
    // A 12-hour clock has no 24:00: the end of the day reads as midnight.
    const QLocale us(QStringLiteral("en_US"));
    // The expected text is built with QLocale and not written out, since the characters between
    // the time and AM or PM depend on the locale data Qt carries.
    EXPECT_EQ(block->title(), us.toString(QTime(23, 0), QLocale::ShortFormat) + QStringLiteral(" - ") +
                                  us.toString(QTime(0, 0), QLocale::ShortFormat));
}

TEST_F(WeekEditorTest, OkIsOneUndoStepAndRedatesTheProject)
{
    Project *project = document->project();
    const qint64 taskID = project->addNewTask(2, -1);
    // Planned forward, the task starts with the project, on Tuesday 3 March.
    ASSERT_EQ(*project->taskFromID(taskID)->startDate(), localDate(2026, 3, 3, 8, 0));
    const qsizetype steps = undoSteps();
    const QString before = describe(calendar());
    PostLog log({QStringLiteral("PWorkHours"), QStringLiteral("UndoManagerAddProjectToBuffer")});

    view->checkButtonAtColumn(view->columnOfWeekday(kTuesday))->click();
    ok();

    EXPECT_EQ(undoSteps(), steps + 1);
    // The order counts as well: the undo post comes before the one for the changed hours.
    EXPECT_EQ(log.posts, QStringList({QStringLiteral("UndoManagerAddProjectToBuffer"), QStringLiteral("PWorkHours")}));
    EXPECT_FALSE(calendar().workingPlanCalendar().contains(kTuesday));
    // Wednesday works only from 20:00.
    EXPECT_EQ(*document->project()->taskFromID(taskID)->startDate(), localDate(2026, 3, 4, 20, 0));
    EXPECT_EQ(sheet->result(), QDialog::Accepted);

    document->undoManager()->undo();
    EXPECT_EQ(describe(calendar()), before);
}

TEST_F(WeekEditorTest, CancelWritesNothing)
{
    const QString before = describe(calendar());
    const qsizetype steps = undoSteps();
    drag(view, QPoint(x(kWednesday), y(8)), QPoint(x(kWednesday), y(12)));
    view->checkButtonAtColumn(view->columnOfWeekday(kMonday))->click();
    QTest::mouseClick(sheet->buttonCancel(), Qt::LeftButton);
    EXPECT_EQ(describe(calendar()), before);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(sheet->result(), QDialog::Rejected);
}

} // namespace
} // namespace caltest

namespace caltest {
namespace {

// Both sheets open window-modal on the document's own window and go when closed.
TEST_F(CalendarTest, SheetsOpenOnTheDocumentWindow)
{
    auto *controller = new MainWindowController();
    controller->setDocument(document.get());
    QWidget *window = controller->window();
    window->show();
    const QList<QDialog *> sheets{WorkHoursWindowController::openSheet(document.get()),
                                  CalendarWindowController::openSheet(document.get())};
    for (QDialog *opened : sheets) {
        // QPointer turns null when the dialog is destroyed, so the deletion can be checked without
        // touching a dead object.
        QPointer<QDialog> sheet(opened);
        EXPECT_TRUE(sheet->isVisible());
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_EQ(sheet->parentWidget(), window);
        sheet->reject();
        // Closing merely queues the deletion, and the test runs no event loop that would carry it
        // out, so the deferred deletes are delivered by hand.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(sheet.isNull());
    }
    delete window; // and its controller with it
}

} // namespace
} // namespace caltest
