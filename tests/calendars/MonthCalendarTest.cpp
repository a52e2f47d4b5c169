/*
 * Drives the month calendar through real widgets: clicks, key presses and grabbed images go in,
 * and cell frames, title text, pixel colours and the current date are checked. One fixture shows
 * the calendar alone and collects in a list the dates it hands on, so a test can tell a changed
 * month from a picked day. The other opens the whole calendars window and checks that a pick
 * reaches the day editor while turning the month does not. Both build their widgets after the base
 * set-up and destroy them before the base tear-down.
 */
#include "CalendarFixture.h"

#include "app/help/HelpMenu.h"
#include "calendars/CalendarsMonthCalendar.h"
#include "calendars/CalendarsWindowEditors.h"
#include "calendars/ProjectCalendars.h"
#include "ui/controls/SegmentView.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace caltest {
namespace {

// The month calendar on its own, 280 by 321, on Tuesday 3 March 2026 with Monday as the first weekday.
class MonthCalendarTest : public CalendarTest
{
protected:
    void SetUp() override
    {
        CalendarTest::SetUp();
        month = std::make_unique<TQCDayTimeLinesCalendar>();
        month->resize(280, 321);
        // A date the widget hands on is appended here, so a test can check both how often and with
        // what date it happened.
        month->changeCalendarDateBlock = [this](Date date) { handed.append(date); };
        month->show();
    }
    void TearDown() override
    {
        // The widget may still point at the fixture's calendar, so it goes before the base class
        // tears down.
        month.reset();
        CalendarTest::TearDown();
    }
    // Days count from 1 and the list from 0: day 18 is item 17. The day must exist in the month
    // shown.
    const TQCalendarItem &cell(int day) const { return month->dayItems().at(day - 1); }
    QLabel *title() const { return month->navigationView()->titleLabel(); }
    void key(int k) { QTest::keyClick(title(), Qt::Key(k)); }
    // Splits the title at its first space. In "März 2026" the space is at 4: the month word is 4
    // characters from 0, the year is 9 - 4 - 1 = 4 characters from 5. A title without a space
    // would break this.
    void selectWord(bool monthWord)
    {
        const QString text = title()->text();
        const int space = int(text.indexOf(QLatin1Char(' ')));
        if (monthWord)
            title()->setSelection(0, space);
        else
            title()->setSelection(space + 1, int(text.size()) - space - 1);
    }
    // The strongest mark in the cell's number: the darkest pixel, and whether any pixel is clearly blue.
    struct Ink
    {
        // Starts at white, so a cell without marks stays at 255. The HSV value is the largest of
        // the three colour channels, which means a strong blue does not count as dark.
        int darkest = 255;
        bool blue = false;
    };
    Ink inkOf(const QImage &image, int day) const
    {
        Ink ink;
        // The frame is used directly as image pixels, which fits a device pixel ratio of 1.
        // QRect's right and bottom are the last pixels inside it, so the loops below leave out the
        // final column and row.
        const QRect area = cell(day).frame.toRect();
        for (int y = area.top(); y < area.bottom(); ++y) {
            for (int x = area.left(); x < area.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                ink.darkest = std::min(ink.darkest, c.value());
                // Greys and black have equal channels and give a difference of 0; the margin of 60
                // keeps faint colour fringes of smoothed text from counting as blue.
                ink.blue = ink.blue || c.blue() - c.red() > 60;
            }
        }
        return ink;
    }

    std::unique_ptr<TQCDayTimeLinesCalendar> month;
    QList<Date> handed;
};

TEST_F(MonthCalendarTest, CellsFollowTheViewsSizeAndTheFirstWeekday)
{
    // March 2026 begins on a Sunday: the last column of the first row, and runs into a sixth row.
    EXPECT_EQ(month->dayItems().size(), 31);
    // A column is 280 / 7 = 40 wide, and six rows share the 321 - 81 = 240 below the headings, 40
    // each. Six empty places precede day 1, so day 31 has index 36: row 5, column 1, hence x 40
    // and y 81 + 200 = 281.
    const struct
    {
        int day;
        QRectF frame;
    } cases[] = {
        {1, QRectF(240, 81, 40, 40)},
        {2, QRectF(0, 121, 40, 40)},
        {8, QRectF(240, 121, 40, 40)},
        {31, QRectF(40, 281, 40, 40)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.day);
        EXPECT_EQ(cell(c.day).frame, c.frame);
        EXPECT_EQ(cell(c.day).str, QString::number(c.day));
    }
    // The bar: 16 in from the left, to the right edge, 50 tall.
    EXPECT_EQ(month->navigationView()->geometry(), QRect(16, 0, 264, 50));
    EXPECT_EQ(title()->text(), QStringLiteral("März 2026"));
    month->resize(350, 381);
    // The top 81 stay fixed while the cells grow: 350 / 7 = 50 wide and (381 - 81) / 6 = 50 tall,
    // so the second row starts at 131.
    EXPECT_EQ(cell(2).frame, QRectF(0, 131, 50, 50));
    EXPECT_EQ(month->navigationView()->geometry(), QRect(16, 0, 334, 50));
}

TEST_F(MonthCalendarTest, TheTitleNamesTheMonthInTheUsersLanguage)
{
    const struct
    {
        const char *locale;
        QString title;
    } cases[] = {
        {"en_GB", QStringLiteral("March 2026")},
        {"de_DE", QStringLiteral("März 2026")},
        {"fr_FR", QStringLiteral("Mars 2026")},
    };
    for (const auto &c : cases) {
        useLocale("Europe/Berlin", c.locale);
        // The widget was built under the earlier locale; rebuilding the items renews the title.
        // French writes its months in lower case, so "Mars" also shows that the first letter is
        // raised.
        month->generateDayItems();
        EXPECT_EQ(title()->text(), c.title) << c.locale;
    }
}

TEST_F(MonthCalendarTest, NumbersTakeTheColoursOfThePlanRestDaysAndExceptions)
{
    // Without a calendar every number but the picked one is an off day, and nothing is underlined.
    QImage image = month->grab().toImage();
    // Above 90 is a grey number, while a working day further down must be below 60. The gap
    // between the limits keeps small rendering differences from flipping a result.
    EXPECT_GT(inkOf(image, 4).darkest, 90) << "Wednesday without a calendar";
    EXPECT_FALSE(inkOf(image, 7).blue);

    VLCalendar &shown = calendar();
    shown.addRestDay(CalendarDay{2026, 3, 11});
    shown.setExceptionIntervals(CalendarDay{2026, 3, 7}, {TimeInterval::fromHoursMinutes(9, 0, 12, 0)});
    month->setCalendar(&shown);
    // The first image is a snapshot taken without a calendar, so the widget has to be grabbed
    // again.
    image = month->grab().toImage();
    const struct
    {
        const char *what;
        int day;
        bool working;
        bool blue;
    } cases[] = {
        {"a Wednesday of the plan", 4, true, false},
        {"a Saturday", 14, false, false},
        {"a Wednesday at rest", 11, false, false},
        {"a Saturday with an exception keeps its colour and is underlined", 7, false, true},
        {"today, picked: the picked colour", 3, false, true},
    };
    // The picked day is blue and therefore not dark, which is why its row expects working to be
    // false although Tuesday is a day of the plan.
    for (const auto &c : cases) {
        const Ink ink = inkOf(image, c.day);
        EXPECT_EQ(ink.darkest < 60, c.working) << c.what << " darkest " << ink.darkest;
        EXPECT_EQ(ink.blue, c.blue) << c.what;
    }
}

TEST_F(MonthCalendarTest, TodayIsRingedOnlyWhileAnotherDayIsPicked)
{
    // Day 3 has its frame at x 40, y 121. The scan runs along y 143 from x 40 to 51, stopping 8
    // short of the centre so that the digit is not taken for the ring.
    auto ringed = [this] {
        const QImage image = month->grab().toImage();
        const QRectF frame = cell(3).frame;
        // Left of the number, on the ring's left edge.
        for (int x = int(frame.left()); x < int(frame.center().x()) - 8; ++x) {
            const QColor c = image.pixelColor(x, int(frame.center().y()) + 2);
            if (c.blue() - c.red() > 60)
                return true;
        }
        return false;
    };
    EXPECT_FALSE(ringed());
    click(month.get(), cell(5).frame.center().toPoint());
    EXPECT_EQ(month->currentDay(), 5);
    EXPECT_TRUE(ringed());
    // Turning forward and back returns to March with day 5 still picked, so today must keep its
    // ring.
    month->upButtonPressed();
    month->downButtonPressed();
    EXPECT_TRUE(ringed());
}

TEST_F(MonthCalendarTest, AClickPicksADayAndHandsItOn)
{
    // The cases run on one widget, so a miss must leave the day picked before it: 18 stays through
    // three misses. The point (200, 318) is inside the sixth row but past the 31st, where there is
    // no cell.
    const struct
    {
        const char *where;
        QPoint at;
        int picked;
        bool handedOn;
    } cases[] = {
        {"on day 18", cell(18).frame.center().toPoint(), 18, true},
        {"on the weekday names", QPoint(100, 60), 18, false},
        {"below the last row", QPoint(200, 318), 18, false},
        {"in the bar beside the title", QPoint(40, 45), 18, false},
        {"on day 2", cell(2).frame.center().toPoint(), 2, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.where);
        // Emptied for each case, so the count below belongs to this click alone.
        handed.clear();
        click(month.get(), c.at);
        EXPECT_EQ(month->currentDay(), c.picked);
        EXPECT_EQ(month->currentMonth(), 3);
        ASSERT_EQ(handed.size(), c.handedOn ? 1 : 0);
        if (c.handedOn) {
            EXPECT_EQ(handed.first(), localDate(2026, 3, c.picked));
        }
    }
}

TEST_F(MonthCalendarTest, TheBarsButtonsTurnTheMonthWithoutHandingADayOn)
{
    // Covers both turns of the year, a 31st going into a month of 28 days, which must stop at
    // February and not spill into March, and a jump back to the fixture's today from years ahead.
    const struct
    {
        const char *button;
        Date from;
        int year, month;
    } cases[] = {
        {"next", localDate(2026, 12, 15), 2027, 1},
        {"previous", localDate(2027, 1, 15), 2026, 12},
        {"next", localDate(2026, 1, 31), 2026, 2},
        {"today", localDate(2030, 7, 1), 2026, 3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.button);
        month->setCurrentDate(c.from);
        // A name other than "next" or "previous" falls through to the today button.
        QPushButton *button = QLatin1String(c.button) == QLatin1String("next")       ? month->navigationView()->upButton()
                              : QLatin1String(c.button) == QLatin1String("previous") ? month->navigationView()->downButton()
                                                                                      : month->navigationView()->todayButton();
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(month->currentYear(), c.year);
        EXPECT_EQ(month->currentMonth(), c.month);
        EXPECT_TRUE(title()->text().endsWith(QString::number(c.year)));
    }
    // The list is not cleared between the cases, so this covers all four clicks and the
    // setCurrentDate calls before them.
    EXPECT_TRUE(handed.isEmpty());
    // The bar's controls stay in it, around the centred title.
    const QRect bar = month->navigationView()->rect();
    EXPECT_LT(month->navigationView()->downButton()->geometry().right(), title()->geometry().left());
    EXPECT_GT(month->navigationView()->upButton()->geometry().left(), title()->geometry().right());
    // Centres are whole pixels, so an odd and an even width can differ by one.
    EXPECT_NEAR(title()->geometry().center().x(), bar.center().x(), 1);
    EXPECT_EQ(month->navigationView()->todayButton()->x(), 1);
}

TEST_F(MonthCalendarTest, KeysInTheTitleStepTheMonthOrTheYear)
{
    // The selected word decides what a key steps. After a month step the new month's name is
    // selected again, ready for another key, while a year step leaves nothing selected. The 31st
    // of January steps to the 28th of February.
    const struct
    {
        const char *what;
        Date from;
        bool monthWord;
        int key;
        Date shown;
        bool handedOn;
        QString selected;
    } cases[] = {
        {"up on December", localDate(2026, 12, 15), true, Qt::Key_Up, localDate(2027, 1, 15), true, QStringLiteral("Januar")},
        {"down on January", localDate(2027, 1, 15), true, Qt::Key_Down, localDate(2026, 12, 15), true, QStringLiteral("Dezember")},
        {"up on the 31st of January", localDate(2026, 1, 31), true, Qt::Key_Up, localDate(2026, 2, 28), true, QStringLiteral("Februar")},
        {"up on the year", localDate(2026, 5, 10), false, Qt::Key_Up, localDate(2027, 5, 10), true, QString()},
        {"down on the year", localDate(2026, 5, 10), false, Qt::Key_Down, localDate(2025, 5, 10), true, QString()},
        {"right on the month", localDate(2026, 5, 10), true, Qt::Key_Right, localDate(2026, 5, 10), false, QStringLiteral("2026")},
        {"left on the year", localDate(2026, 5, 10), false, Qt::Key_Left, localDate(2026, 5, 10), false, QStringLiteral("Mai")},
        {"escape", localDate(2026, 5, 10), true, Qt::Key_Escape, localDate(2026, 5, 10), false, QString()},
        {"return, then up", localDate(2026, 5, 10), true, Qt::Key_Return, localDate(2026, 5, 10), false, QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        month->setCurrentDate(c.from);
        // The title has to name this case's month before selectWord measures its words.
        month->generateDayItems();
        handed.clear();
        selectWord(c.monthWord);
        key(c.key);
        // Return drops the selection, so the Up that follows has no word to step: the date stays
        // and nothing is handed on.
        if (c.key == Qt::Key_Return)
            key(Qt::Key_Up);
        EXPECT_EQ(month->currentDate(), c.shown);
        EXPECT_EQ(title()->selectedText(), c.selected);
        // An assertion, because first() below needs a filled list.
        ASSERT_EQ(handed.size(), c.handedOn ? 1 : 0);
        if (c.handedOn) {
            EXPECT_EQ(handed.first(), c.shown);
        }
    }
}

// Through the window: the pane shows the calendar, a pick moves the day editor, the buttons do not.
class CalendarsWindowMonthTest : public CalendarTest
{
protected:
    void SetUp() override
    {
        CalendarTest::SetUp();
        window = std::make_unique<TQProjectCalendarsWindowController>(document.get());
        window->resize(1200, 700);
        // Qt reports a child as visible only when its window is shown, and the test below asks the
        // month calendar for that.
        window->show();
        calendars = window->viewController();
        calendars->setEditMode(CalendarEditMode::exceptions);
    }
    void TearDown() override
    {
        // The window was given a bare pointer to the document, so it is destroyed before the base
        // class tears down.
        window.reset();
        CalendarTest::TearDown();
    }
    std::unique_ptr<TQProjectCalendarsWindowController> window;
    TQProjectCalendars *calendars = nullptr;
};

TEST_F(CalendarsWindowMonthTest, APickMovesTheDayEditorAndTheBarDoesNot)
{
    ASSERT_EQ(calendars->editMode(), CalendarEditMode::exceptions);
    TQCDayTimeLinesCalendar *month = calendars->monthCalendar();
    ASSERT_TRUE(month->isVisible());
    EXPECT_EQ(month->calendar(), calendars->currentCalendar());
    TQCDayTimeLines *day = calendars->timeLineView();
    EXPECT_TRUE(DateLib::isSameDay(*day->currentDate(), month->currentDate()));

    // Item 19 is the 20th of March.
    click(month, month->dayItems().at(19).frame.center().toPoint());
    EXPECT_EQ(*day->currentDate(), localDate(2026, 3, 20));
    QTest::mouseClick(month->navigationView()->upButton(), Qt::LeftButton);
    EXPECT_EQ(month->currentMonth(), 4);
    // The month has moved on to April, but only a pick moves the day editor, so it keeps its March
    // date.
    EXPECT_EQ(*day->currentDate(), localDate(2026, 3, 20));

    // The month follows the calendar chosen in the table.
    calendars->selectRow(2);
    EXPECT_EQ(month->calendar(), calendars->currentCalendar());
}

TEST_F(CalendarsWindowMonthTest, ThePanelsDrawTheirOwnBlocks)
{
    // The settings panel: a rounded border in the block colour around the block's own ground; the
    // table's block has the thinner border.
    const struct
    {
        const char *block;
        QWidget *view;
        bool exactBorder;
    } cases[] = {
        {"settings panel", calendars->segmentTimeLineType()->parentWidget(), true},
        {"table", calendars->table()->parentWidget(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.block);
        ASSERT_NE(dynamic_cast<TQCalendarsBlockView *>(c.view), nullptr);
        const QImage image = c.view->grab().toImage();
        // The middle of the top edge is clear of the rounded corners. Row 0 lies on the border and
        // row 2 already on the white ground. For the table's thinner border only a tint is
        // required, not the exact colour.
        const QColor border = image.pixelColor(c.view->width() / 2, 0);
        if (c.exactBorder)
            EXPECT_EQ(border.rgb(), QColor(213, 213, 214).rgb());
        else
            EXPECT_LT(border.value(), 255);
        EXPECT_EQ(image.pixelColor(c.view->width() / 2, 2).rgb(), QColor(Qt::white).rgb());
    }
}

TEST_F(CalendarsWindowMonthTest, TheHelpButtonOpensTheHelpPages)
{
    QList<QUrl> opened;
    // The opener is shared by the whole program, so the test swaps in one that records the address
    // and starts no browser.
    MenuHelp::setUrlOpener([&opened](const QUrl &url, DesktopLauncher::Failure) { opened.append(url); });
    QTest::mouseClick(calendars->buttonHelp(), Qt::LeftButton);
    // Taken out before the assertion, which returns from the test when it fails; otherwise the
    // opener would keep a reference to the local list after its end.
    MenuHelp::setUrlOpener({});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().toString().endsWith(QStringLiteral("/index.html")));
}

} // namespace
} // namespace caltest
