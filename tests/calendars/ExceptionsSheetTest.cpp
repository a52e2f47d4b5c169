#include "CalendarFixture.h"

#include "calendars/CalendarView.h"
#include "calendars/CalendarWindowController.h"
#include "calendars/CalendarsWindowGrids.h"
#include "calendars/DayTimeline.h"
#include "model/Project.h"
#include "model/TaskProtocol.h"
#include "ui/controls/ButtonCells.h"

#include <QPushButton>
#include <QToolButton>

namespace caltest {
namespace {

// The day grid: hour 0 at y 40, 20 points an hour; blocks span the content from x 59.
int y(int hour, int minute = 0)
{
    return 40 + 20 * hour + minute / 3;
}
constexpr int kX = 120;

// The sheet opens on today, Tuesday 3 March 2026, of the standard calendar.
class ExceptionsSheetTest : public CalendarTest
{
protected:
    void SetUp() override
    {
        CalendarTest::SetUp();
        open();
    }
    void open()
    {
        sheet = std::make_unique<CalendarWindowController>(document.get());
        sheet->resize(800, 640);
        day = sheet->dayTimeline();
        day->resize(360, 540);
        month = sheet->calendarView();
    }
    // Picks a day of the shown month with a click on its cell.
    void pick(int dayOfMonth)
    {
        for (const CalendarViewRect &cell : month->dayRects()) {
            if (cell.value == dayOfMonth)
                QTest::mouseClick(month, Qt::LeftButton, {}, cell.frame.center().toPoint());
        }
        ASSERT_EQ(month->currentDay(), dayOfMonth);
    }
    const VLCalendar &copy() const { return *sheet->calendarCopy(); }
    QString exception(const VLCalendar &calendar, int dayOfMonth) const
    {
        const auto list = calendar.exceptionIntervalsForDay(CalendarDay{2026, 3, dayOfMonth});
        return list ? text(*list) : QStringLiteral("none");
    }
    QString shown() const { return text(day->intervals()); }

    std::unique_ptr<CalendarWindowController> sheet;
    DayTimeline *day = nullptr;
    CalendarView *month = nullptr;
};

TEST_F(ExceptionsSheetTest, OpensOnTodayWithThePlansIntervals)
{
    EXPECT_EQ(shown(), QStringLiteral("08:00-12:00 13:00-17:00"));
    ASSERT_EQ(day->arrayTimePeriod().size(), 2);
    EXPECT_EQ(day->arrayTimePeriod()[0]->y(), 200);
    EXPECT_EQ(day->arrayTimePeriod()[0]->height(), 80);
    EXPECT_EQ(day->arrayTimePeriod()[1]->y(), 300);
    EXPECT_FALSE(sheet->checkButton()->isChecked());
    EXPECT_EQ(sheet->checkButton()->text(), QStringLiteral("3. MÄRZ 2026  "));
    EXPECT_EQ(sheet->labelTitle()->text(), QStringLiteral("MÄRZ 2026"));
    // Saturday has no plan: it opens switched on.
    pick(7);
    EXPECT_TRUE(sheet->checkButton()->isChecked());
    ASSERT_EQ(day->arrayTimePeriod().size(), 1);
    EXPECT_TRUE(day->arrayTimePeriod()[0]->isNonWorking());
}

// Drags on the day grid, each on a fresh sheet; what is shown stays in drawing order, what is
// written back is ascending.
// The sheet's title and the day grid's label are the locale's, in its order.
TEST_F(ExceptionsSheetTest, TitleAndDayLabelFollowTheLocale)
{
    const struct
    {
        const char *locale;
        const char *title;
        const char *dayLabel;
    } cases[] = {
        {"de_DE", "3. MÄRZ 2026", "Di., 3. März 2026"},
        {"en_US", "MARCH 3, 2026", "Tue, Mar 3, 2026"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        useLocale("Asia/Kolkata", c.locale);
        open();
        EXPECT_EQ(sheet->checkButton()->text().trimmed().toStdString(), c.title);
        TQCTimeLineGrid grid;
        grid.setCurrentDate(localDate(2026, 3, 3));
        EXPECT_EQ(grid.dayLabel()->text().toStdString(), c.dayLabel);
    }
}

TEST_F(ExceptionsSheetTest, DragsOnTheDayGrid)
{
    struct Case
    {
        const char *what;
        QPoint from;
        QPoint to;
        const char *shown;
        const char *stored;
    };
    const Case cases[] = {
        {"draw in the gap keeps a quarter hour from both", {kX, 283}, {kX, y(14)},
         "08:00-12:00 13:00-17:00 12:15-12:45", "08:00-12:00 12:15-12:45 13:00-17:00"},
        {"draw to the bottom works until 24:00", {kX, y(23)}, {kX, 535},
         "08:00-12:00 13:00-17:00 23:00-24:00", "08:00-12:00 13:00-17:00 23:00-24:00"},
        {"move over the neighbour", {kX, y(10)}, {kX, y(19, 30)},
         "17:30-21:30 13:00-17:00", "13:00-17:00 17:30-21:30"},
        {"move against the neighbour stops short", {kX, y(15)}, {kX, y(12)},
         "08:00-12:00 12:15-16:15", "08:00-12:00 12:15-16:15"},
        {"stretch the bottom to the end of the day", {kX, y(17) - 1}, {kX, 535},
         "08:00-12:00 13:00-24:00", "08:00-12:00 13:00-24:00"},
        {"stretch the top up to the neighbour", {kX, y(13) + 2}, {kX, y(9)},
         "08:00-12:00 12:15-17:00", "08:00-12:00 12:15-17:00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        open();
        drag(day, c.from, c.to);
        EXPECT_EQ(shown(), QString::fromLatin1(c.shown));
        pick(4);
        EXPECT_EQ(exception(copy(), 3), QString::fromLatin1(c.stored));
    }
}

TEST_F(ExceptionsSheetTest, DayFollowingThePlanAgainLosesItsException)
{
    drag(day, QPoint(kX, y(10)), QPoint(kX, y(10, 15)));
    EXPECT_EQ(shown(), QStringLiteral("08:15-12:15 13:00-17:00"));
    pick(4);
    EXPECT_EQ(exception(copy(), 3), QStringLiteral("08:15-12:15 13:00-17:00"));
    pick(3);
    drag(day, QPoint(kX, y(10, 15)), QPoint(kX, y(10)));
    pick(4);
    EXPECT_EQ(exception(copy(), 3), QStringLiteral("none"));
}

TEST_F(ExceptionsSheetTest, RestSwitch)
{
    sheet->checkButton()->click(); // Tuesday non-working
    EXPECT_TRUE(day->arrayTimePeriod()[0]->isNonWorking());
    pick(4);
    pick(3);
    EXPECT_TRUE(sheet->checkButton()->isChecked());
    pick(4);
    EXPECT_EQ(copy().restDays().count(CalendarDay{2026, 3, 3}), 1);
    EXPECT_EQ(exception(copy(), 3), QStringLiteral("none"));

    // A Saturday switched off gets the standard day as its exception; switched on again it is
    // non-working by the plan alone.
    pick(7);
    sheet->checkButton()->click();
    EXPECT_EQ(shown(), QStringLiteral("08:00-12:00 13:00-17:00"));
    pick(8);
    EXPECT_EQ(exception(copy(), 7), QStringLiteral("08:00-12:00 13:00-17:00"));
    pick(7);
    sheet->checkButton()->click();
    pick(8);
    EXPECT_EQ(exception(copy(), 7), QStringLiteral("none"));
    EXPECT_FALSE(copy().isRestDay(CalendarDay{2026, 3, 7}));
}

// The switch is titled with the date alone: its tool tip and its accessible name say that it makes
// that day non-working, for the day picked now.
TEST_F(ExceptionsSheetTest, TheRestSwitchSaysWhatItDoes)
{
    for (const char *locale : {"en_US", "de_DE"}) {
        SCOPED_TRACE(locale);
        useLocale("Europe/Berlin", locale);
        open();
        for (int dayOfMonth : {3, 28}) {
            pick(dayOfMonth);
            const QString title = sheet->checkButton()->text().trimmed();
            EXPECT_EQ(sheet->checkButton()->accessibleName(), QStringLiteral("Non-working day"));
            EXPECT_TRUE(sheet->checkButton()->toolTip().startsWith(QStringLiteral("Non-working day")));
            EXPECT_TRUE(sheet->checkButton()->toolTip().contains(title)) << sheet->checkButton()->toolTip().toStdString();
            EXPECT_EQ(sheet->checkButton()->accessibleDescription(), title);
        }
    }
}

TEST_F(ExceptionsSheetTest, DeleteStoresTheOtherBlockAtOnce)
{
    TimeBlockView *second = day->arrayTimePeriod()[1];
    QTest::mouseClick(second, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::keyClick(second, Qt::Key_Backspace);
    EXPECT_EQ(shown(), QStringLiteral("08:00-12:00"));
    EXPECT_EQ(exception(copy(), 3), QStringLiteral("08:00-12:00"));
    TimeBlockView *only = day->arrayTimePeriod()[0];
    QTest::mouseClick(only, Qt::LeftButton, {}, QPoint(40, 40));
    QTest::keyClick(only, Qt::Key_Backspace);
    EXPECT_EQ(shown(), QStringLiteral("08:00-12:00"));
}

TEST_F(ExceptionsSheetTest, NonWorkingBlockIgnoresTheMouse)
{
    pick(7);
    TimeBlockView *marker = day->arrayTimePeriod()[0];
    drag(day, QPoint(kX, y(8)), QPoint(kX, y(12)));
    QTest::keyClick(marker, Qt::Key_Backspace);
    EXPECT_EQ(day->arrayTimePeriod().size(), 1);
    EXPECT_TRUE(day->intervals().isEmpty());
    EXPECT_EQ(day->selectedTimeIntervalIndex(), -1);
}

TEST_F(ExceptionsSheetTest, CancelLeavesTheCalendarExactly)
{
    // The sheet of the fixture is already open: a fresh one is counted from here, on a calendar that
    // knows its document as the calendar of an opened plan does.
    sheet.reset();
    calendar().setDocument(document.get());
    document->updateChangeCount(VLDocument::kChangeCleared);
    const qint64 calendarCounter = document->project()->calendarCurID();
    open();
    const QString before = describe(calendar());
    const qsizetype steps = undoSteps();
    drag(day, QPoint(kX, y(10)), QPoint(kX, y(10, 15)));
    pick(10);
    sheet->checkButton()->click();
    pick(11);
    QTest::mouseClick(sheet->buttonCancel(), Qt::LeftButton);
    EXPECT_EQ(describe(calendar()), before);
    EXPECT_EQ(undoSteps(), steps);
    // No identifier used up, nothing marked.
    EXPECT_EQ(document->project()->calendarCurID(), calendarCounter);
    EXPECT_FALSE(document->isDocumentEdited());
    open();
    EXPECT_EQ(describe(copy()), before);
}

TEST_F(ExceptionsSheetTest, OkIsOneUndoStepAndRedatesTheProject)
{
    Project *project = document->project();
    const qint64 taskID = project->addNewTask(2, -1);
    // Planned forward, the task starts with the project, today.
    ASSERT_EQ(*project->taskFromID(taskID)->startDate(), localDate(2026, 3, 3, 8, 0));
    const QString before = describe(calendar());
    const qsizetype steps = undoSteps();
    PostLog log({QStringLiteral("UndoManagerAddProjectToBuffer"), QStringLiteral("PCalendar")});

    // Today shown and edited, then OK: the shown day is saved first.
    sheet->checkButton()->click();
    QTest::mouseClick(sheet->buttonOK(), Qt::LeftButton);

    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(log.posts, QStringList({QStringLiteral("UndoManagerAddProjectToBuffer"), QStringLiteral("PCalendar")}));
    EXPECT_TRUE(calendar().isRestDay(CalendarDay{2026, 3, 3}));
    // The project's calendar list names the same calendar as the settings.
    EXPECT_EQ(document->project()->projectCalendar(), &calendar());
    EXPECT_EQ(*document->project()->taskFromID(taskID)->startDate(), localDate(2026, 3, 4, 8, 0));

    document->undoManager()->undo();
    EXPECT_EQ(describe(calendar()), before);
}

// The end of the day is 24:00 in the engine too: the exception's last hour counts as working time.
TEST_F(ExceptionsSheetTest, DayWorkingUntilMidnight)
{
    drag(day, QPoint(kX, y(22)), QPoint(kX, 560));
    QTest::mouseClick(sheet->buttonOK(), Qt::LeftButton);
    const auto stored = calendar().exceptionIntervalsForDay(CalendarDay{2026, 3, 3});
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->last().endInterval(), TimeInterval::kEndOfDay);
    EXPECT_EQ(calendar().workSecondsForTimePeriodWithStart(localDate(2026, 3, 3, 21, 0), localDate(2026, 3, 4, 7, 0)),
              2 * 3600.0);
}

TEST_F(ExceptionsSheetTest, MonthCalendar)
{
    // Monday first: March 2026 begins on a Sunday, in the last column.
    const QList<CalendarViewRect> &cells = month->dayRects();
    ASSERT_EQ(cells.size(), 31);
    EXPECT_EQ(cells[0].frame, QRectF(300, 28, 50, 40));
    EXPECT_EQ(cells[1].frame, QRectF(0, 68, 50, 40));
    EXPECT_EQ(cells[30].frame.y(), 228);

    pick(31);
    QTest::mouseClick(sheet->upButton(), Qt::LeftButton);
    EXPECT_EQ(month->currentMonth(), 4);
    EXPECT_EQ(month->currentDay(), 30);
    EXPECT_EQ(sheet->checkButton()->text(), QStringLiteral("30. APRIL 2026  "));
    EXPECT_EQ(sheet->labelTitle()->text(), QStringLiteral("APRIL 2026"));
    EXPECT_EQ(*day->date(), localDate(2026, 4, 30));
    QTest::mouseClick(sheet->downButton(), Qt::LeftButton);
    EXPECT_EQ(month->currentMonth(), 3);
    EXPECT_EQ(month->currentDay(), 30);

    // A click on the header band picks nothing.
    QTest::mouseClick(month, Qt::LeftButton, {}, QPoint(120, 10));
    EXPECT_EQ(month->currentDay(), 30);
}

TEST_F(ExceptionsSheetTest, SundayFirstAndAFarEastZone)
{
    sheet.reset();
    useLocale("Asia/Tokyo", "en_US");
    setDateClockForTesting(localDate(2026, 3, 3, 10, 0));
    open();
    EXPECT_EQ(month->dayRects()[0].frame.x(), 0); // 1 March 2026 is a Sunday
    EXPECT_EQ(sheet->checkButton()->text(), QStringLiteral("MARCH 3, 2026  "));
    EXPECT_EQ(shown(), QStringLiteral("08:00-12:00 13:00-17:00"));
    pick(1);
    EXPECT_TRUE(sheet->checkButton()->isChecked());
}

} // namespace
} // namespace caltest
