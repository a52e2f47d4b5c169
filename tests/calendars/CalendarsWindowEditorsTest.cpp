#include "CalendarFixture.h"

#include "calendars/CalendarsWindowEditors.h"
#include "platform/Localized.h"
#include "worktime/CalendarDay.h"

#include <QImage>

#include <cmath>
#include <QPainter>

namespace caltest {
namespace {

int minutesOf(Date date)
{
    const DateComponents c = DateLib::components(date);
    return c.hour * 60 + c.minute;
}

// Both grids at several sizes: times go to positions and back to the same quarter hour, columns to
// their middles and back, and a grid with no room for an hour or a column answers without dividing
// by zero.
TEST_F(CalendarTest, WindowGridsConvertAtEverySize)
{
    for (const char *zone : {"Europe/Berlin", "Asia/Tokyo"}) {
    SCOPED_TRACE(zone);
    useLocale(zone, "de_DE");
    const Date day = localDate(2026, 3, 29); // the clocks go forward in Berlin

    struct Case
    {
        QSize size;
        bool drawable;
    } cases[] = {{QSize(440, 530), true}, {QSize(1000, 1010), true}, {QSize(300, 290), true},
                 {QSize(60, 50), false},  {QSize(0, 0), false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2").arg(c.size.width()).arg(c.size.height()).toStdString());
        TQCRegularGrid week;
        TQCTimeLineGrid dayGrid;
        week.resize(c.size);
        dayGrid.resize(c.size);
        dayGrid.setCurrentDate(day);
        for (const TQCGridGeometry &g : {week.geometry(), dayGrid.geometry()}) {
            EXPECT_EQ(g.isDrawable(), c.drawable);
            for (int minutes = 0; minutes < 24 * 60; minutes += 15) {
                const int y = g.positionOfTime(minutes / 60, minutes % 60);
                const int back = g.minutesAtPosition(y + 1);
                EXPECT_EQ(c.drawable ? CalendarTimes::roundedToQuarterHour(back) : back, c.drawable ? minutes : 0)
                    << minutes;
                // As an instant, on the day asked for.
                EXPECT_TRUE(DateLib::isSameDay(g.timeAtPosition(y + 1, day), day));
            }
        }
        const TQCGridGeometry g = week.geometry();
        for (int column = 0; column < 7; ++column) {
            const double middle = g.contentRect().x() + g.columnWidth() * (column + 0.5);
            EXPECT_EQ(g.columnAtPosition(middle), g.columnWidth() > 0.0 ? column : 0);
        }
        EXPECT_EQ(g.columnAtPosition(-5), 0);
        // Painting a grid too small to draw draws nothing and does not fail.
        QImage image(std::max(1, c.size.width()), std::max(1, c.size.height()), QImage::Format_ARGB32);
        week.render(&image);
        dayGrid.render(&image);
    }
    }
}

TEST_F(CalendarTest, WindowGridsMeasureAsLaidOut)
{
    TQCRegularGrid week;
    week.resize(440, 530);
    const TQCGridGeometry g = week.geometry();
    EXPECT_EQ(g.contentRect(), QRectF(55, 46, 385, 480));
    EXPECT_EQ(g.hourHeight(), 20.0);
    EXPECT_EQ(g.columnWidth(), 55.0);
    EXPECT_EQ(g.positionOfTime(9, 30), 236);
    const Date day = localDate(2026, 3, 3);
    struct
    {
        double y;
        int minutes;
    } times[] = {{236, 9 * 60 + 30}, {237, 9 * 60 + 33}, {10, 0}};
    for (const auto &t : times)
        EXPECT_EQ(minutesOf(g.timeAtPosition(t.y, day)), t.minutes) << t.y;
    for (const auto &[x, column] : {std::pair{110.0, 1}, {440.0, 6}, {500.0, 6}, {20.0, 0}})
        EXPECT_EQ(g.columnAtPosition(x), column) << x;
    // German: Monday first.
    EXPECT_EQ(TQCRegularGrid::weekdayTitles().first(), QLocale(QStringLiteral("de_DE")).dayName(1, QLocale::ShortFormat));
    for (const QLabel *label : week.workTimeLabelArray())
        EXPECT_EQ(label->text(), QStringLiteral("0 h"));

    TQCTimeLineGrid dayGrid;
    dayGrid.resize(300, 530);
    EXPECT_EQ(dayGrid.contentRect(), QRectF(34, 46, 266, 480));
    dayGrid.setCurrentDate(localDate(2026, 12, 10));
    EXPECT_TRUE(dayGrid.dayLabel()->text().endsWith(QStringLiteral("2026")));
    EXPECT_EQ(dayGrid.workTimeLabel()->text(), QStringLiteral("0 h"));
}

// A day editor on the standard calendar, shown on screen at the size the grid examples use.
class DayEditorTest : public CalendarTest
{
protected:
    void SetUp() override
    {
        CalendarTest::SetUp();
        editor.resize(300, 530);
        editor.show();
        editor.setCalendar(&calendar());
        editor.setCurrentDate(localDate(2026, 3, 4)); // a Wednesday on the plan
    }
    int y(int hour, int minute = 0) const { return editor.gridView()->positionOfTime(hour, minute) + 1; }
    std::string shown() const { return text(intervals()).toStdString(); }
    TimeIntervalList intervals() const
    {
        TimeIntervalList list;
        for (const TQTimeIntervalItemPtr &item : editor.intervals().value_or(QList<TQTimeIntervalItemPtr>()))
            list << *item->interval;
        return CalendarTimes::sortedWorkIntervals(list);
    }
    std::string exception(int day = 4) const
    {
        const auto stored = calendar().exceptionIntervalsForDay(CalendarDay{2026, 3, day});
        return stored ? text(*stored).toStdString() : std::string("none");
    }
    TQCDayTimeLines editor;
};

TEST_F(DayEditorTest, DrawingJoinsWhatItOverlapsAndStartsOnTheMinute)
{
    EXPECT_EQ(shown(), std::string("08:00-12:00 13:00-17:00"));
    EXPECT_EQ(editor.arrayTimePeriod().first()->type(), CalendarIntervalType::regular);
    // Sunday 8 March: no plan, nothing shown.
    editor.setCurrentDate(localDate(2026, 3, 8));
    EXPECT_FALSE(editor.intervals().has_value());
    struct Case
    {
        QPoint from;
        QPoint to;
        const char *want;
    } cases[] = {
        // Drawn upwards: 10:20 rounds to 10:15, 08:05 to 08:00.
        {QPoint(100, y(10, 20)), QPoint(100, y(8, 5)), "08:00-10:15"},
        {QPoint(100, y(12)), QPoint(100, y(10)), "08:00-12:00"},
        {QPoint(100, y(6)), QPoint(100, y(7)), "06:00-07:00 08:00-12:00"},
        {QPoint(100, y(7, 30)), QPoint(100, y(6, 30)), "06:00-07:30 08:00-12:00"},
        // Touching intervals join too.
        {QPoint(100, y(13)), QPoint(100, y(12)), "06:00-07:30 08:00-13:00"},
        {QPoint(10, y(18)), QPoint(100, y(20)), "06:00-07:30 08:00-13:00"},   // on the hour labels
        {QPoint(100, y(19, 1)), QPoint(100, y(19, 5)), "06:00-07:30 08:00-13:00"}, // one quarter hour
    };
    for (const Case &c : cases) {
        drag(&editor, c.from, c.to);
        EXPECT_EQ(shown(), c.want) << c.from.y();
    }
    EXPECT_EQ(editor.arrayTimePeriod().size(), 2);
    for (const TQCTimeLineIntervalView *block : editor.arrayTimePeriod())
        EXPECT_EQ(block->type(), CalendarIntervalType::extra);
    // On the minute, not a second past it.
    for (const TQTimeIntervalItemPtr &item : *editor.intervals())
        EXPECT_EQ(std::fmod(item->interval->beginningInterval(), 60.0), 0.0);
    EXPECT_EQ(exception(8), std::string("none"));
    editor.setCurrentDate(localDate(2026, 3, 9));
    EXPECT_EQ(exception(8), std::string("06:00-07:30 08:00-13:00"));
}

TEST_F(DayEditorTest, EditsAreWrittenBackBeforeAnotherDayCalendarOrTheSameDate)
{
    drag(&editor, QPoint(100, y(18)), QPoint(100, y(20)));
    // The same instant again keeps what was drawn.
    editor.setCurrentDate(editor.currentDate());
    EXPECT_EQ(exception(), std::string("08:00-12:00 13:00-17:00 18:00-20:00"));
    EXPECT_EQ(shown(), std::string("08:00-12:00 13:00-17:00 18:00-20:00"));
    // Another calendar: this one keeps the day, the other shows its own.
    drag(&editor, QPoint(100, y(21)), QPoint(100, y(22)));
    std::unique_ptr<VLCalendar> other = VLCalendar::initWithDefaults(document.get());
    editor.setCalendar(other.get());
    EXPECT_EQ(exception(), std::string("08:00-12:00 13:00-17:00 18:00-20:00 21:00-22:00"));
    EXPECT_EQ(shown(), std::string("08:00-12:00 13:00-17:00"));
    editor.setCalendar(nullptr);
}

TEST_F(DayEditorTest, DeletingTheLastBlockMakesARestDay)
{
    for (int i = 0; i < 2; ++i) {
        TQCTimeLineIntervalView *block = editor.arrayTimePeriod().first();
        click(&editor, block->geometry().center());
        ASSERT_EQ(editor.selectedTimeIntervalIndex(), 0);
        QTest::keyClick(block, Qt::Key_Delete);
    }
    EXPECT_TRUE(editor.arrayTimePeriod().isEmpty());
    EXPECT_TRUE(calendar().isRestDay(CalendarDay{2026, 3, 4}));
    EXPECT_EQ(exception(), std::string("none"));
    // A rest day shows nothing, even read again.
    editor.setCurrentDate(localDate(2026, 3, 4, 12, 0));
    EXPECT_TRUE(editor.intervals().has_value());
    EXPECT_TRUE(editor.intervals()->isEmpty());
}

// The day the clocks go forward: the hour that day skips is still drawn and stored as shown.
TEST_F(DayEditorTest, TimesOfDayStayOnADayOfClockChange)
{
    editor.setCurrentDate(localDate(2026, 3, 29));
    drag(&editor, QPoint(100, y(2)), QPoint(100, y(2, 30)));
    EXPECT_EQ(shown(), std::string("02:00-02:30"));
}

// Blocks: the middle moves in quarter hours within the day, the ends resize to no less than a quarter
// hour, a release stores rounded times, a plain click changes nothing.
TEST_F(DayEditorTest, BlocksMoveAndResizeOnQuarterHours)
{
    const double hour = editor.gridView()->hourHeight();
    ASSERT_EQ(hour, 20.0);
    TQCTimeLineIntervalView *morning = editor.arrayTimePeriod().first();
    EXPECT_EQ(morning->intervalTitle().count(QLatin1Char('\n')), 1); // 4 hours: two lines

    click(&editor, morning->geometry().center());
    EXPECT_EQ(shown(), std::string("08:00-12:00 13:00-17:00"));

    // Moved up by 1h 10: snaps to 06:45.
    const QPoint middle = morning->geometry().center();
    drag(&editor, middle, middle - QPoint(0, int(hour * 7 / 6)));
    EXPECT_EQ(exception(), std::string("none"));
    EXPECT_EQ(shown(), std::string("06:45-10:45 13:00-17:00"));

    // The bottom edge of the afternoon dragged far below the day stops at its end.
    TQCTimeLineIntervalView *afternoon = editor.arrayTimePeriod().last();
    const QRect frame = afternoon->geometry();
    drag(&editor, QPoint(frame.center().x(), frame.y() + frame.height() - 1), QPoint(frame.center().x(), 900));
    EXPECT_EQ(shown(), std::string("06:45-10:45 13:00-24:00"));

    // A top edge pulled past the bottom keeps a quarter hour.
    afternoon = editor.arrayTimePeriod().last();
    afternoon->newIntervalStartY = afternoon->y() + afternoon->height();
    afternoon->resizeTimeBlock(afternoon->newIntervalStartY + 1);
    EXPECT_GE(afternoon->height(), int(hour / 4));
}

TEST_F(CalendarTest, BlockTitlesAndColoursFollowTheKind)
{
    TQCTimeLineGrid grid;
    grid.resize(300, 530);
    grid.setCurrentDate(localDate(2026, 3, 3));
    TQCTimeLineIntervalView block;
    block.setGridView(&grid);
    auto item = std::make_shared<TQTimeIntervalItem>();
    item->interval = CalendarTimes::intervalFromMinutes(9 * 60, 10 * 60 + 30);
    block.setIntervalItem(item);
    block.setType(CalendarIntervalType::extra);
    EXPECT_EQ(item->type, CalendarIntervalType::extra);
    block.setGeometry(34, grid.positionOfTime(9, 0), 200, 30);
    EXPECT_FALSE(block.intervalTitle().contains(QLatin1Char('\n')));
    EXPECT_TRUE(block.intervalTitle().contains(QStringLiteral(" - ")));
    block.setGeometry(34, grid.positionOfTime(9, 0), 200, 35);
    EXPECT_TRUE(block.intervalTitle().contains(QLatin1Char('\n')));
    block.setIsNewTimeBlock(true);
    block.setType(CalendarIntervalType::nonWorking);
    EXPECT_FALSE(block.isNewTimeBlock());
    EXPECT_NE(block.backgroundColor(), QColor(Qt::gray));
    block.setGridView(nullptr);
    block.setType(CalendarIntervalType::regular);
    EXPECT_EQ(block.intervalTitle(), TQLocalized::string(QStringLiteral("None")));
    EXPECT_FALSE(calendarIntervalTypeFromRaw(3).has_value());
}

class WeekEditorWindowTest : public CalendarTest
{
protected:
    void SetUp() override
    {
        CalendarTest::SetUp();
        editor.resize(440, 530);
        editor.show();
        editor.setCalendar(&calendar());
    }
    QPoint at(int column, int hour, int minute = 0) const
    {
        const TQCGridGeometry g = editor.gridView()->geometry();
        return QPoint(int(g.contentRect().x() + g.columnWidth() * (column + 0.5)), g.positionOfTime(hour, minute) + 1);
    }
    std::string shown(int weekday) const
    {
        TimeIntervalList list;
        for (const auto &item : editor.intervalsDic().value(weekday))
            list << *item->interval;
        return text(list).toStdString();
    }
    TQCWeekTimeLines editor;
};

TEST_F(WeekEditorWindowTest, DrawsInTheColumnAndWritesTheWeekBackSortedAndJoined)
{
    // Monday first: Sunday is the last column.
    EXPECT_EQ(editor.columnsWeekday(), (QList<int>{2, 3, 4, 5, 6, 7, 1}));
    EXPECT_TRUE(editor.arrayTimePeriod(1).isEmpty());
    EXPECT_EQ(editor.arrayTimePeriod(2).size(), 2);
    // Upwards from about 10:20 to about 08:05 on Sunday.
    drag(&editor, at(6, 10, 20), at(6, 8, 5));
    EXPECT_EQ(shown(1), std::string("08:00-10:15"));
    const QRect block = editor.arrayTimePeriod(1).first()->geometry();
    EXPECT_EQ(block.y(), editor.gridView()->positionOfTime(8, 0));
    // Overlapping on Monday: both shown until written back.
    drag(&editor, at(0, 18), at(0, 16));
    drag(&editor, at(0, 20, 1), at(0, 20, 5)); // one quarter: nothing
    drag(&editor, QPoint(10, 300), QPoint(10, 400)); // the hour labels: nothing
    EXPECT_EQ(shown(2), std::string("08:00-12:00 13:00-17:00 16:00-18:00"));
    EXPECT_EQ(editor.arrayTimePeriod(2).size(), 3);
    EXPECT_TRUE(editor.writeBack());
    EXPECT_EQ(text(calendar().workingPlanCalendar().value(2)), QStringLiteral("08:00-12:00 13:00-18:00"));
    EXPECT_EQ(text(calendar().workingPlanCalendar().value(1)), QStringLiteral("08:00-10:15"));
    EXPECT_FALSE(editor.writeBack());
    // Setting the calendar again shows its plan.
    editor.setCalendar(&calendar());
    EXPECT_EQ(shown(2), std::string("08:00-12:00 13:00-18:00"));
}

TEST_F(WeekEditorWindowTest, ResizingTheEditorPlacesTheBlocksAgain)
{
    TQCWeekTimeLineIntervalView *monday = editor.arrayTimePeriod(2).first();
    const int before = monday->y();
    editor.resize(880, 1010);
    EXPECT_EQ(monday->y(), editor.gridView()->positionOfTime(8, 0));
    EXPECT_NE(monday->y(), before);
    editor.resize(0, 0);
    editor.resize(440, 530);
    EXPECT_EQ(monday->y(), before);
}

} // namespace
} // namespace caltest
