/*
 * Checks what a calendar holds and how it is looked up, not its arithmetic. Intervals become
 * seconds from midnight, weekly plans come from presets, copies, a base calendar or a stored
 * record, and a date is then resolved through rest days, exceptions and the plan. Each test
 * creates its own host before the calendars that point to it. The host supplies the identifier
 * counter and holds the calendars that others name as their base, so the order of creation fixes
 * the identifiers the tests expect.
 */
#include "FakeCalendarHost.h"

#include "testsupport/TestSupport.h"
#include "worktime/VLCalendar.h"

#include <gtest/gtest.h>

using testsupport::localDate;

namespace {

DateComponents hm(int hour, int minute)
{
    DateComponents c;
    c.hour = hour;
    c.minute = minute;
    return c;
}

} // namespace

TEST(TimeInterval, EndOfMidnightIsEndOfDay)
{
    struct Case {
        TimeInterval interval;
        double beginning;
        double end;
    };
    // The minute stays unset, to show that an end of hour 0 alone also counts as the end of the
    // day.
    DateComponents hourZeroOnly;
    hourZeroOnly.hour = 0;
    // Midnight means 0 as a beginning but 86400 as an end, so 00:00 to 00:00 is a whole day rather
    // than an empty one, and 23:00 to 00:00 lasts 3600 seconds.
    const Case cases[] = {
        {TimeInterval::fromHoursMinutes(0, 0, 0, 0), 0, 86400},
        {TimeInterval::fromHoursMinutes(23, 0, 0, 0), 82800, 86400},
        {TimeInterval::fromHoursMinutes(8, 30, 12, 15), 30600, 44100},
        {TimeInterval::initWithBeginningDataComponents(hm(20, 0), hourZeroOnly), 72000, 86400},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.interval.beginningInterval(), c.beginning);
        EXPECT_EQ(c.interval.endInterval(), c.end);
        EXPECT_EQ(c.interval.nstimeIntervalFromTimeInterval(), c.end - c.beginning);
    }
    // An end that was never set stays 0; it is not taken for midnight at the end of the day.
    const TimeInterval empty;
    EXPECT_FALSE(empty.beginningDate().has_value());
    EXPECT_EQ(empty.endInterval(), 0.0);
}

TEST(VLCalendarModel, PresetsHaveTheirWeeklyPlans)
{
    FakeCalendarHost host;
    auto standard = VLCalendar::initWithDefaults(&host);
    auto full = VLCalendar::initWithDefaults24(&host);
    auto night = VLCalendar::initWithDefaultsNight(&host);
    EXPECT_EQ(standard->title(), "Standard");
    EXPECT_EQ(full->title(), "24 Hours");
    EXPECT_EQ(night->title(), "Night Shift");
    // Weekdays are numbered from Sunday as 1 to Saturday as 7, so the five entries are Monday to
    // Friday.
    EXPECT_EQ(standard->workingPlanCalendar().size(), 5);
    EXPECT_FALSE(standard->weekdayIntervals(1).has_value());
    EXPECT_FALSE(standard->weekdayIntervals(7).has_value());
    EXPECT_EQ(full->workingPlanCalendar().size(), 7);
    // Sunday has just the hour before midnight and Saturday just the two morning parts. Other
    // numbers, even 0 and 9, which name no weekday, get the three-part list.
    EXPECT_EQ(VLCalendar::standardIntervalsNight(1).size(), 1);
    EXPECT_EQ(VLCalendar::standardIntervalsNight(7).size(), 2);
    for (int weekday : {2, 3, 4, 5, 6, 0, 9})
        EXPECT_EQ(VLCalendar::standardIntervalsNight(weekday).size(), 3) << weekday;
    // Identifiers 0, 1, 2 in creation order, counter left at 3.
    EXPECT_EQ(standard->uniqueID(), 0);
    EXPECT_EQ(full->uniqueID(), 1);
    EXPECT_EQ(night->uniqueID(), 2);
    EXPECT_EQ(host.calendarCurID, 3);
    EXPECT_TRUE(standard->isBaseCalendar());
}

TEST(VLCalendarModel, CopyOwnsItsIntervals)
{
    FakeCalendarHost host;
    auto original = VLCalendar::initWithDefaults(&host);
    original->setTitle("Office");
    const qint64 counterBefore = host.calendarCurID;
    auto copy = original->copy();
    // A copy is the same calendar: it takes no identifier from the counter.
    EXPECT_EQ(host.calendarCurID, counterBefore);
    EXPECT_EQ(copy->uniqueID(), original->uniqueID());
    EXPECT_EQ(copy->title(), "Office");

    // An editor changes an interval of the copy and then cancels: the original keeps its plan.
    TimeIntervalList monday = *copy->weekdayIntervals(2);
    monday[0].setBeginning(hm(6, 0));
    copy->setWeekdayIntervals(2, monday);
    copy->removeWeekday(3);
    copy->addRestDay({2026, 3, 2});
    // Destroying the copy before the checks shows that the original's plan does not depend on
    // anything the copy owned.
    copy.reset();
    EXPECT_EQ(original->weekdayIntervals(2)->first().beginningInterval(), 8 * 3600.0);
    EXPECT_TRUE(original->weekdayIntervals(3).has_value());
    EXPECT_TRUE(original->restDays().isEmpty());
}

TEST(VLCalendarModel, DerivedCalendarCopiesItsBase)
{
    FakeCalendarHost host;
    // The calendar is handed to the host because a derived calendar finds its base there by
    // identifier; the returned pointer is used for further changes.
    VLCalendar *base = host.add(VLCalendar::initWithDefaults(&host));
    base->addRestDay({2026, 12, 24});
    // An unknown base yields no calendar and uses up no identifier: the counter stays at 1, which
    // the derived calendar then receives.
    EXPECT_EQ(VLCalendar::initWithDocument(&host, 42), nullptr);
    EXPECT_EQ(host.calendarCurID, 1);
    auto derived = VLCalendar::initWithDocument(&host, base->uniqueID());
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->uniqueID(), 1);
    EXPECT_EQ(derived->baseCalendarID(), base->uniqueID());
    EXPECT_EQ(derived->title(), "Calendar 2");
    // The rest day was added before deriving, so it comes along with the five-day plan.
    EXPECT_EQ(derived->restDays().size(), 1);
    EXPECT_EQ(derived->weekIntervals().intervals().size(), 5);
}

TEST(VLCalendarModel, RecordFallbacks)
{
    FakeCalendarHost host;
    host.calendarCurID = 7;
    // The null record leaves the counter alone, as the next calendar still receives 7.
    EXPECT_EQ(VLCalendar::initWithFactoryObject(nullptr, &host), nullptr);

    VLCalendarRecordValues record;
    // Keys and values are paired by position. Weekday 3 has no value, so it is dropped and the
    // plan keeps one entry.
    record.workingPlanCalendarKeys = {2, 3};
    record.workingPlanCalendarValues = {VLCalendar::standardIntervals()}; // one value short
    auto calendar = VLCalendar::initWithFactoryObject(&record, &host);
    // Fields the record leaves unset fall back: the title to Standard, the calendar to a base
    // calendar, and the identifier to the counter, which moves from 7 to 8.
    EXPECT_EQ(calendar->title(), "Standard");
    EXPECT_TRUE(calendar->isBaseCalendar());
    EXPECT_EQ(calendar->uniqueID(), 7);
    EXPECT_EQ(host.calendarCurID, 8);
    EXPECT_EQ(calendar->workingPlanCalendar().size(), 1);

    record.title = "Shop";
    // An identifier in the record is used as it stands and the counter is not advanced, so it
    // remains at 8.
    record.uniqueID = 3;
    record.isBaseCalendar = false;
    // Zero is a real identifier here, that of the first calendar on a new counter, and must not be
    // read as no base.
    record.baseCalendarID = 0;
    calendar = VLCalendar::initWithFactoryObject(&record, &host);
    EXPECT_EQ(calendar->title(), "Shop");
    EXPECT_EQ(calendar->uniqueID(), 3);
    EXPECT_FALSE(calendar->isBaseCalendar());
    EXPECT_EQ(calendar->baseCalendarID(), 0);
    EXPECT_EQ(host.calendarCurID, 8);
}

TEST(VLCalendarLookup, PrecedenceRestDayExceptionPlan)
{
    FakeCalendarHost host;
    auto calendar = VLCalendar::initWithDefaults(&host);
    const CalendarDay monday{2026, 3, 2};
    const CalendarDay tuesday{2026, 3, 3};
    const CalendarDay wednesday{2026, 3, 4};
    calendar->addRestDay(monday);
    calendar->setExceptionIntervals(monday, {TimeInterval::fromHoursMinutes(9, 0, 10, 0)});
    calendar->setExceptionIntervals(tuesday, {}); // empty list: not an exception
    calendar->setExceptionIntervals(wednesday, {TimeInterval::fromHoursMinutes(9, 0, 10, 0)});

    // The rest day wins over the exception stored for the same Monday, yet isExceptionsWithDate
    // still answers true. That call reports the stored exception and does not say whether the day
    // is worked.
    EXPECT_FALSE(calendar->intervalsWithDate(localDate(2026, 3, 2, 10)).has_value());
    EXPECT_TRUE(calendar->isExceptionsWithDate(localDate(2026, 3, 2, 10)));
    EXPECT_FALSE(calendar->dayBoundariesForDate(localDate(2026, 3, 2)).has_value());

    // An empty exception list falls through to the weekly plan with its two intervals, although
    // the list itself can still be read back.
    EXPECT_EQ(calendar->intervalsWithDate(localDate(2026, 3, 3))->size(), 2);
    EXPECT_FALSE(calendar->isExceptionsWithDate(localDate(2026, 3, 3)));
    EXPECT_TRUE(calendar->exceptionIntervalsForDay(tuesday).has_value());

    EXPECT_EQ(calendar->intervalsWithDate(localDate(2026, 3, 4))->size(), 1);
    EXPECT_TRUE(calendar->isExceptionsWithDate(localDate(2026, 3, 4)));
    // The 23:00 in the argument lies outside the exception and changes nothing: the lookup is by
    // day.
    EXPECT_EQ(*calendar->dayBoundariesForDate(localDate(2026, 3, 4, 23)), (TimeBoundaries{9 * 3600.0, 10 * 3600.0}));
}

TEST(VLCalendarLookup, BoundariesOfThePresets)
{
    FakeCalendarHost host;
    auto standard = VLCalendar::initWithDefaults(&host);
    auto full = VLCalendar::initWithDefaults24(&host);
    auto night = VLCalendar::initWithDefaultsNight(&host);
    const double h = 3600.0;
    // A day without a plan gives an empty list of boundaries, whereas a rest day gives no value at
    // all.
    EXPECT_EQ(*standard->dayBoundariesForDate(localDate(2026, 3, 7)), TimeBoundaries{}); // Saturday
    EXPECT_EQ(*standard->dayBoundariesForDate(localDate(2026, 3, 2)), (TimeBoundaries{8 * h, 12 * h, 13 * h, 17 * h}));
    for (int weekday = 1; weekday <= 7; ++weekday)
        EXPECT_EQ(full->weekIntervals().intervals().value(weekday), (TimeBoundaries{0, 24 * h}));
    // Boundaries run in ascending order as start and end pairs, so the shift that begins at 23:00
    // comes last, after that day's early morning hours.
    EXPECT_EQ(night->weekIntervals().intervals().value(2), (TimeBoundaries{0, 3 * h, 4 * h, 8 * h, 23 * h, 24 * h}));
    EXPECT_EQ(night->weekIntervals().intervals().value(1), (TimeBoundaries{23 * h, 24 * h}));

    // Intervals that meet share their boundary.
    EXPECT_EQ(VLCalendar::intervalBoundaries({TimeInterval::fromHoursMinutes(8, 0, 12, 0),
                                              TimeInterval::fromHoursMinutes(12, 0, 17, 0)}).size(), 3);

    // A weekday that loses its last interval loses its entry when the table is rebuilt.
    standard->setWeekdayIntervals(2, {});
    standard->weekIntervals().setIntervals();
    EXPECT_FALSE(standard->weekIntervals().intervals().contains(2));
    EXPECT_EQ(standard->weekIntervals().intervals().size(), 4);
}

TEST(VLCalendarLookup, RestDaysThroughBaseChain)
{
    FakeCalendarHost host;
    VLCalendar *a = host.add(VLCalendar::initWithDefaults(&host));
    VLCalendar *b = host.add(VLCalendar::initWithDefaults(&host));
    VLCalendar *c = host.add(VLCalendar::initWithDefaults(&host));
    const CalendarDay day{2026, 3, 2};
    c->addRestDay(day);
    // Only c holds the rest day, so a finds it by following two links, through b.
    a->setBaseCalendarID(b->uniqueID());
    b->setBaseCalendarID(c->uniqueID());
    EXPECT_TRUE(a->isRestDaysNewWithComponents(day, b));
    EXPECT_FALSE(a->intervalsNewWithDate(localDate(2026, 3, 2, 9)).has_value());
    // The plain lookup ignores the base.
    EXPECT_TRUE(a->intervalsWithDate(localDate(2026, 3, 2, 9)).has_value());

    // A loop a -> b -> a answers at once.
    c->removeRestDay(day);
    b->setBaseCalendarID(a->uniqueID());
    EXPECT_FALSE(a->isRestDaysNewWithComponents(day, b));
    EXPECT_TRUE(a->intervalsNewWithDate(localDate(2026, 3, 2, 9)).has_value());
    // The loop is still in place, so a rest day inside it must be found without circling.
    b->addRestDay(day);
    EXPECT_TRUE(a->isRestDaysNewWithComponents(day, b));
    // With a as its own base, b and its rest day drop out of the chain, and a has none itself.
    a->setBaseCalendarID(a->uniqueID()); // its own base
    EXPECT_FALSE(a->isRestDaysNewWithComponents(day, a));
}
