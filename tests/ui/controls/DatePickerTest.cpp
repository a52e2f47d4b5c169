/*
 * Drives a date field and the calendar and clock in its popover, and follows each date from the
 * user's action to the field. A pick, a clock change or a key press becomes a proposed date, the
 * delegate sees it and may rewrite it, and the field then shows the result. The fixture's delegate
 * records each proposal, so tests can also tell when nobody was asked. Calendar helpers work only
 * after the popover has been opened.
 */
#include <gtest/gtest.h>

#include <QFontMetricsF>
#include <QTest>
#include <QTimeEdit>
#include <QToolButton>

#include "ControlsTestSupport.h"
#include "platform/DateLib.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZoneAndLocale.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/DatePicker.h"

using controlstest::shown;
using testsupport::localDate;

namespace {

// The owner: applies every proposed date, or replaces it with a fixed one.
class Owner : public TFDatePickerDelegate
{
public:
    QList<Date> proposed;
    std::optional<Date> replacement;

    // The date comes in by reference: leaving it alone accepts the proposal, writing to it puts
    // another date in its place.
    void datePickerCellValidateProposedDateValue(TFDatePicker *, Date &date, double &) override
    {
        proposed.append(date);
        if (replacement)
            date = *replacement;
    }
};

struct PickerFixture
{
    std::unique_ptr<TFDatePicker> field = shown(std::make_unique<TFDatePicker>(), QSize(180, 22));
    Owner owner;

    explicit PickerFixture(Date start, unsigned elements = YearMonthDayDatePickerElementFlag)
    {
        field->setDatePickerElements(elements);
        field->setDateValue(start);
        field->setDelegate(&owner);
    }
    // Hides the popover while the field and its controller still exist.
    ~PickerFixture()
    {
        if (popover())
            popover()->hide();
    }

    void open() { QTest::mouseClick(field->showPopoverButton(), Qt::LeftButton); }
    // Null as long as the field has no view controller, which the test of the disabled field
    // relies on.
    InfoPopover *popover() const
    {
        return field->datePickerViewController() ? field->datePickerViewController()->popover() : nullptr;
    }
    // Has no null check, so open() must come first; the same holds for calendar(), pickDay() and
    // step().
    GraphicalDatePicker *picker() const { return field->datePickerViewController()->datePicker(); }
    MonthCalendarView *calendar() const { return picker()->calendar(); }
    // The day belongs to the month the calendar shows at that moment, not to the month of the
    // field's date.
    void pickDay(int day)
    {
        QTest::mouseClick(calendar(), Qt::LeftButton, {}, calendar()->dayRect(day).center().toPoint());
    }
    // The buttons are 0 for a year back, 1 for a month back, 2 for a month forward and 3 for a
    // year forward.
    void step(int which)
    {
        QTest::mouseClick(calendar(), Qt::LeftButton, {}, calendar()->stepButtonRect(which).center().toPoint());
    }
};

} // namespace

TEST(TFDatePicker, PopoverSizeFollowsWhatTheFieldShows)
{
    struct Case
    {
        unsigned elements;
        QSize size;
    };
    // A field with only year and month shows neither a full date nor a time, so its popover size
    // is empty.
    const Case cases[] = {
        {YearMonthDayDatePickerElementFlag | HourMinuteDatePickerElementFlag, {278, 148}},
        {YearMonthDayDatePickerElementFlag, {139, 148}},
        {HourMinuteDatePickerElementFlag, {122, 123}},
        {YearMonthDatePickerElementFlag, {0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.elements);
        EXPECT_EQ(ControlGeometry::datePickerPopoverSize(showsFullDate(c.elements), showsTime(c.elements)).toSize(),
                  c.size);
    }
    PickerFixture f(localDate(2026, 5, 4, 9, 0), YearMonthDayDatePickerElementFlag | HourMinuteDatePickerElementFlag);
    f.open();
    ASSERT_NE(f.popover(), nullptr);
    EXPECT_TRUE(f.popover()->isVisible());
    EXPECT_EQ(f.picker()->size(), QSize(278, 148));
    EXPECT_EQ(f.picker()->pos(), QPoint(5, 5));
}

TEST(TFDatePicker, EveryPickGoesThroughTheOwnerAndThePopoverStaysOpen)
{
    PickerFixture f(localDate(2026, 5, 4, 9, 30));
    f.open();
    f.pickDay(10);
    f.pickDay(11);
    f.pickDay(12);
    // Stops the test on a wrong count, because the next line indexes into the list.
    ASSERT_EQ(f.owner.proposed.size(), 3);
    // A picked day replaces only the date; the 9:30 from the start value is kept.
    EXPECT_EQ(f.owner.proposed[0], localDate(2026, 5, 10, 9, 30));
    EXPECT_EQ(f.field->dateValue(), localDate(2026, 5, 12, 9, 30));
    EXPECT_EQ(f.field->dateTime().date(), QDate(2026, 5, 12));
    EXPECT_TRUE(f.popover()->isVisible());

    // The owner may replace the date: the field shows the owner's answer.
    f.owner.replacement = localDate(2026, 5, 1, 8, 0);
    // Day 20 is proposed, but the owner's fixed answer also changes the time, and both parts must
    // reach the field.
    f.pickDay(20);
    EXPECT_EQ(f.field->dateValue(), localDate(2026, 5, 1, 8, 0));
    EXPECT_EQ(f.field->dateTime().date(), QDate(2026, 5, 1));
}

TEST(TFDatePicker, WithoutOwnerAPickChangesNothing)
{
    PickerFixture f(localDate(2026, 5, 4, 9, 30));
    // Takes away the owner that the fixture installed. With nobody to accept the proposal, the
    // field keeps its date.
    f.field->setDelegate(nullptr);
    f.open();
    f.pickDay(10);
    EXPECT_EQ(f.field->dateValue(), localDate(2026, 5, 4, 9, 30));
}

TEST(TFDatePicker, PickAcrossTheDaylightSavingChangeKeepsTheWallClockTime)
{
    // Berlin moves its clocks on 2026-03-29 and 2026-10-25.
    const testsupport::ZoneAndLocale berlin("Europe/Berlin");
    // Built after the zone is in place, because localDate has to give Berlin times.
    PickerFixture f(localDate(2026, 3, 28, 9, 30));
    f.open();
    f.pickDay(29);
    EXPECT_EQ(f.field->dateValue(), localDate(2026, 3, 29, 9, 30));
    // One hour is skipped that night, so equal wall-clock times are 23 hours apart; adding a flat
    // 24 hours would show 10:30.
    EXPECT_DOUBLE_EQ(f.field->dateValue().timeIntervalSinceDate(localDate(2026, 3, 28, 9, 30)), 23 * 3600.0);
    EXPECT_EQ(f.field->dateTime().time(), QTime(9, 30));
    // Back across the autumn change the day is 25 hours long.
    f.field->setDateValue(localDate(2026, 10, 24, 9, 30));
    f.open();
    f.pickDay(25);
    EXPECT_DOUBLE_EQ(f.field->dateValue().timeIntervalSinceDate(localDate(2026, 10, 24, 9, 30)), 25 * 3600.0);
}

TEST(TFDatePicker, MonthAndYearStepsCrossTheYear)
{
    PickerFixture f(localDate(2026, 12, 20, 10, 0));
    f.open();
    // The steps run December 2026, January 2027, January 2026, December 2025, then a year and a
    // month forward to January 2027, where day 15 is picked.
    f.step(2);
    EXPECT_EQ(f.calendar()->shownYear(), 2027);
    EXPECT_EQ(f.calendar()->shownMonth(), 1);
    f.step(0);
    EXPECT_EQ(f.calendar()->shownYear(), 2026);
    f.step(1);
    EXPECT_EQ(f.calendar()->shownMonth(), 12);
    EXPECT_EQ(f.calendar()->shownYear(), 2025);
    f.step(3);
    f.step(2);
    f.pickDay(15);
    EXPECT_EQ(f.field->dateValue(), localDate(2027, 1, 15, 10, 0));
    // Stepping alone picks nothing.
    EXPECT_EQ(f.owner.proposed.size(), 1);
}

// The header names every month whole between the step buttons, the longest names of en_US and de_DE
// included, in the date popover and the date-and-time one; a name that fits keeps the header's size.
TEST(TFDatePicker, EveryMonthsNameFitsTheHeader)
{
    for (const char *locale : {"en_US", "de_DE"}) {
        testsupport::ZoneAndLocale scope(QLocale(QString::fromLatin1(locale)));
        // The casts give both entries the same type, which a braced list in a range-based for
        // needs.
        for (unsigned elements : {unsigned(YearMonthDayDatePickerElementFlag),
                                  unsigned(YearMonthDayDatePickerElementFlag | HourMinuteDatePickerElementFlag)}) {
            PickerFixture f(localDate(2026, 1, 10, 9, 0), elements);
            f.open();
            // Holds the largest title font size met during the year, not a width.
            int widest = 0;
            for (int month = 1; month <= 12; ++month) {
                SCOPED_TRACE(std::string(locale) + " " + std::to_string(month) + " of " + std::to_string(elements));
                MonthCalendarView *calendar = f.calendar();
                // Each round ends with one step forward, so the shown month must keep pace with
                // the loop.
                ASSERT_EQ(calendar->shownMonth(), month);
                const QString title = calendar->title();
                EXPECT_TRUE(title.endsWith(QStringLiteral(" 2026"))) << title.toStdString();
                const QRectF room = calendar->titleRect();
                EXPECT_GE(room.left(), calendar->stepButtonRect(1).right());
                EXPECT_LE(room.right(), calendar->stepButtonRect(2).left());
                EXPECT_LE(QFontMetricsF(calendar->titleFont()).horizontalAdvance(title), room.width())
                    << title.toStdString();
                widest = std::max(widest, calendar->titleFont().pixelSize());
                f.step(2);
            }
            // Short names are not shrunk with the long ones.
            EXPECT_EQ(widest, f.calendar()->font().pixelSize());
        }
    }
}

TEST(TFDatePicker, ClockOfADateAndTimeFieldSetsTheTime)
{
    PickerFixture f(localDate(2026, 5, 4, 9, 30), YearMonthDayDatePickerElementFlag | HourMinuteDatePickerElementFlag);
    f.open();
    QTimeEdit *clock = f.picker()->clock()->timeEdit();
    ASSERT_TRUE(clock->isVisible());
    // Changing the time in the editor sends one proposal that keeps the day, and no separate
    // confirmation is needed.
    clock->setTime(QTime(14, 45));
    EXPECT_EQ(f.field->dateValue(), localDate(2026, 5, 4, 14, 45));
    EXPECT_TRUE(f.field->text().contains(QStringLiteral("14:45")));
    EXPECT_EQ(f.owner.proposed.size(), 1);
}

TEST(TFDatePicker, TypedDateGoesThroughTheOwner)
{
    PickerFixture f(localDate(2026, 5, 4, 9, 30));
    f.field->setFocus();
    // The Up key changes only the current section, so the day has to be selected for 4 May to
    // become 5 May.
    f.field->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(f.field.get(), Qt::Key_Up);
    ASSERT_EQ(f.owner.proposed.size(), 1);
    EXPECT_EQ(f.field->dateValue(), localDate(2026, 5, 5, 9, 30));
    // Setting from code asks nobody.
    f.field->setDateValue(localDate(2026, 6, 1));
    EXPECT_EQ(f.owner.proposed.size(), 1);
}

TEST(TFDatePicker, DisabledFieldOpensNothingAndShowsItsDisabledText)
{
    PickerFixture f(localDate(2026, 5, 4));
    f.field->setEnabled(false);
    EXPECT_FALSE(f.field->showPopoverButton()->isEnabled());
    // Calls the click from code, which must be refused just like a real one: no popover may be
    // created.
    f.field->performClick();
    EXPECT_EQ(f.popover(), nullptr);
    QTest::keyClick(f.field.get(), Qt::Key_Up);
    EXPECT_TRUE(f.owner.proposed.isEmpty());
    EXPECT_EQ(f.field->currentTextColor(), ControlPainting::namedColor("ControlViewType2FontDisableColor"));
    // The disabled text colour depends on this switch as well, changing from the type-2 to the
    // type-1 colour.
    f.field->setUsesDatePickerCell(false);
    EXPECT_EQ(f.field->currentTextColor(), ControlPainting::namedColor("ControlViewType1FontDisableColor"));
}

TEST(TFDatePicker, SizeToFitLeavesRoomForAVisibleButton)
{
    PickerFixture f(localDate(2026, 5, 4));
    const int withButton = f.field->fittedWidth();
    f.field->showPopoverButton()->hide();
    // A visible button takes 22 points of the fitted width, and hiding it gives exactly those
    // back.
    EXPECT_EQ(f.field->fittedWidth(), withButton - 22);
    f.field->sizeToFit();
    EXPECT_EQ(f.field->width(), withButton - 22);
    // Fitting the width must not bring the hidden button back.
    EXPECT_EQ(f.field->showPopoverButton()->isHidden(), true);
}
