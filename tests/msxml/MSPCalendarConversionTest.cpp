/*
 * Checks the conversion between VLCalendar and the XML Calendar element in both directions. Export
 * tests look at the element tree or the written text, import tests feed hand-built XML through
 * importXml, and round-trip tests push a calendar through roundTrip and compare both ends.
 * Comparison mostly goes through factsOf, which reduces a calendar to its weekday spans, rest days
 * and exception days. Tests that need a calendar declare their CalendarHost first, so that it
 * outlives the calendars made with it.
 */
#include <gtest/gtest.h>

#include "CalendarTestSupport.h"
#include "msxml/MSPCalendarElements.h"
#include "msxml/MSPDateTime.h"
#include "msxml/MSPElement.h"
#include "testsupport/TestSupport.h"
#include "worktime/VLCalendar.h"

#include <QXmlStreamReader>

using namespace msxmltest;

namespace {

// Months count from 1 here, so March is 3. The Month element in the recurrence cases below counts
// from 0 instead.
CalendarDay day(int year, int month, int dayOfMonth)
{
    return {year, month, dayOfMonth};
}

// Each span is start hour, start minute, end hour, end minute, and the spans keep the order given,
// so a test can pass an afternoon before a morning. An end of 0, 0 means midnight closing the day,
// as in {20, 0, 0, 0}.
TimeIntervalList intervals(std::initializer_list<std::array<int, 4>> spans)
{
    TimeIntervalList list;
    for (const auto &s : spans)
        list.append(TimeInterval::fromHoursMinutes(s[0], s[1], s[2], s[3]));
    return list;
}

// Export, write as text, read the text and import again.
std::unique_ptr<VLCalendar> roundTrip(const VLCalendar &calendar, VLCalendarHost *host, QByteArray *xmlOut = nullptr)
{
    std::shared_ptr<MSPCalendar> element = MSPCalendar::exportCalendar(calendar);
    // The element is written here as the document root, so its tag name has to be set before write
    // is called.
    element->nodeName = QStringLiteral("Calendar");
    const QByteArray xml = MSPMapping::write(*element);
    // Handed out before the text is read back, so the caller has it even when the import below
    // fails.
    if (xmlOut)
        *xmlOut = xml;
    QString error;
    auto read = MSPMapping::readDocument<MSPCalendar>(xml, &error);
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and so does not
    // compile in a function returning a pointer. The null check that follows does the early exit
    // instead.
    EXPECT_TRUE(read) << error.toStdString();
    if (!read)
        return nullptr;
    // Well-formed XML can still be refused at this second step, so its result gets its own check
    // and message.
    auto imported = read->makeCalendar(host, &error);
    EXPECT_TRUE(imported) << error.toStdString();
    return imported;
}

// Unlike roundTrip it records no test failure, so a test can expect a refusal. Null means either
// that the text could not be read as a Calendar or that makeCalendar refused it; error is handed
// to both steps, and may be null.
std::unique_ptr<VLCalendar> importXml(const QByteArray &calendarXml, VLCalendarHost *host, QString *error = nullptr)
{
    auto element = MSPMapping::readDocument<MSPCalendar>(calendarXml, error);
    if (!element)
        return nullptr;
    return element->makeCalendar(host, error);
}

// A calendar whose only weekday entry is Monday, 08:00 to 17:00, with extra placed right after the
// week days. The entry is needed because a calendar without week days is refused, which would hide
// whatever extra is meant to test. An empty extra gives a calendar with no Exceptions element.
QByteArray standardWeek(const QByteArray &extra)
{
    return "<Calendar><UID>1</UID><IsBaseCalendar>1</IsBaseCalendar><WeekDays>"
           "<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes>"
           "<WorkingTime><FromTime>08:00:00</FromTime><ToTime>17:00:00</ToTime></WorkingTime>"
           "</WorkingTimes></WeekDay></WeekDays>"
           + extra + "</Calendar>";
}

// A null from or to leaves that date out, and two nulls leave out the whole TimePeriod, which is
// how the half-open and undated cases are built. workingTimes is inserted as given whatever
// dayWorking says, so a non-working exception can carry times too.
QByteArray exceptionXml(const char *from, const char *to, int dayWorking, const QByteArray &workingTimes = {})
{
    QByteArray period;
    if (from || to) {
        period = "<TimePeriod>";
        if (from)
            period += QByteArray("<FromDate>") + from + "</FromDate>";
        if (to)
            period += QByteArray("<ToDate>") + to + "</ToDate>";
        period += "</TimePeriod>";
    }
    return "<Exception>" + period + "<DayWorking>" + QByteArray::number(dayWorking) + "</DayWorking>" + workingTimes
           + "</Exception>";
}

// Several tests expect exactly 9 to 13 on the days that use this text, among them the loop over
// exception spans in ExceptionsTable, so a change here must be made there as well.
const QByteArray kNineToOne = "<WorkingTimes><WorkingTime><FromTime>09:00:00</FromTime><ToTime>13:00:00</ToTime>"
                              "</WorkingTime></WorkingTimes>";

TEST(MSPCalendarRoundTrip, PresetsComeBackUnchanged)
{
    CalendarHost host;
    // The entries own their calendars through unique_ptr and cannot be copied, so the loop takes
    // them by reference.
    const struct
    {
        const char *name;
        std::unique_ptr<VLCalendar> calendar;
    } cases[] = {
        {"standard", VLCalendar::initWithDefaults(&host)},
        {"24 hours", VLCalendar::initWithDefaults24(&host)},
        {"night shift", VLCalendar::initWithDefaultsNight(&host)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto back = roundTrip(*c.calendar, &host);
        ASSERT_TRUE(back);
        EXPECT_EQ(factsOf(*back), factsOf(*c.calendar)) << describe(factsOf(*back));
        EXPECT_TRUE(back->isBaseCalendar());
    }
    // The night shift ends its days at midnight: no minute is lost on the way.
    auto night = VLCalendar::initWithDefaultsNight(&host);
    auto back = roundTrip(*night, &host);
    ASSERT_TRUE(back);
    // Key 1 is Sunday. Comparing the two ends would not notice if both held a wrong end, so the
    // span is pinned: the day ends at hour 24, not at 0 and not at 23:59.
    EXPECT_EQ(factsOf(*back).weekdays.value(1), (Spans{{hm(23), hm(24)}}));
}

TEST(MSPCalendarRoundTrip, ExceptionsAndRestDaysComeBack)
{
    CalendarHost host;
    auto calendar = VLCalendar::initWithDefaults(&host);
    // Rest days: a run, a lone day, a run over the new year, and both daylight-saving changes.
    calendar->setRestDays({day(2025, 3, 7), day(2025, 3, 3), day(2025, 3, 4), day(2025, 3, 5), day(2024, 12, 31),
                           day(2024, 12, 30), day(2025, 1, 1), day(2025, 3, 30), day(2025, 10, 26)});
    VLCalendar::ExceptionMap exceptions;
    exceptions.insert(day(2025, 3, 10), intervals({{9, 0, 13, 0}}));
    exceptions.insert(day(2025, 3, 11), intervals({{9, 0, 13, 0}}));
    // Afternoon before morning on purpose. The export writes an exception day's times sorted by
    // start, and the facts of both calendars must still be equal.
    exceptions.insert(day(2025, 3, 12), intervals({{14, 0, 18, 0}, {8, 0, 12, 0}}));
    exceptions.insert(day(2025, 3, 15), intervals({{20, 0, 0, 0}})); // a Saturday working until midnight
    // A working exception right before the rest day of 26 October: the two must stay separate
    // entries although the dates touch.
    exceptions.insert(day(2025, 10, 25), intervals({{8, 30, 12, 15}}));
    calendar->setWorkDayExceptions(exceptions);

    QByteArray xml;
    auto back = roundTrip(*calendar, &host, &xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(factsOf(*back), factsOf(*calendar)) << describe(factsOf(*back)) << xml.constData();
    // Pins the span itself, since the comparison above would also pass if both sides misread the
    // midnight end in the same way.
    EXPECT_EQ(factsOf(*back).exceptions.value(day(2025, 3, 15)), (Spans{{hm(20), hm(24)}}));
}

TEST(MSPCalendarRoundTrip, EmptyExceptionListStaysAnOrdinaryDay)
{
    // Our calendar schedules an empty exception list by the weekly plan; the file must say the same.
    CalendarHost host;
    auto calendar = VLCalendar::initWithDefaults(&host);
    VLCalendar::ExceptionMap exceptions;
    exceptions.insert(day(2025, 3, 12), {});
    exceptions.insert(day(2025, 3, 13), {});
    calendar->setWorkDayExceptions(exceptions);

    const MSPCalendar::ExceptionsAndWorkWeeks dated = MSPCalendar::exportExceptionsAndWorkWeeks(*calendar);
    // No exception is written at all. Writing these two days as non-working would turn ordinary
    // working days into days off for a reader of the file.
    EXPECT_TRUE(dated.exceptions.isEmpty());

    auto back = roundTrip(*calendar, &host);
    ASSERT_TRUE(back);
    // The empty lists are not carried over: the days come back neither as rest days nor as
    // exception days, which leaves the weekly plan in charge.
    EXPECT_TRUE(factsOf(*back).restDays.isEmpty());
    EXPECT_TRUE(factsOf(*back).exceptions.isEmpty());
    // This Wednesday has an empty list in the original and no entry in the copy. Both calendars
    // must agree on whether it has intervals.
    const Date wednesday = testsupport::localDate(2025, 3, 12, 12);
    EXPECT_EQ(back->intervalsWithDate(wednesday).has_value(), calendar->intervalsWithDate(wednesday).has_value());
}

// Child element names of every element with the given name, in document order.
QList<QStringList> childrenOf(const QByteArray &xml, const QString &name)
{
    QList<QStringList> result;
    QXmlStreamReader reader(xml);
    // Names of the elements now open, outermost first. An empty element such as <Exceptions/> is
    // reported as a start and an end, so pushes and pops stay balanced for it too.
    QList<QString> stack;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            // Checked before the new element is pushed, so the top of the stack is still its
            // parent. Only direct children are recorded: for Calendar this gives WeekDays but not
            // the WeekDay inside it. The name goes to the list opened last, which is right as long
            // as the searched element does not contain another of the same name.
            if (!stack.isEmpty() && stack.last() == name)
                result.last().append(reader.name().toString());
            stack.append(reader.name().toString());
            if (reader.name() == name)
                result.append(QStringList());
        } else if (reader.isEndElement()) {
            stack.removeLast();
        }
    }
    // Has one list per match, empty for an element without children. Callers read it with
    // value(n), which gives an empty list past the end, so a missing element fails the comparison
    // instead of crashing.
    return result;
}

TEST(MSPCalendarExport, StandardCalendarWeekDaysAndChildOrder)
{
    CalendarHost host;
    auto calendar = VLCalendar::initWithDefaults(&host);
    // A title that differs from the expected name shows that the exported Name is not taken from
    // it.
    calendar->setTitle(QStringLiteral("Night shift of the team"));
    auto element = MSPCalendar::exportCalendar(*calendar);
    element->nodeName = QStringLiteral("Calendar");
    EXPECT_EQ(element->pName, QStringLiteral("Standard"));
    EXPECT_EQ(element->pUID, 1);
    EXPECT_EQ(element->pIsBaseCalendar, 1);
    // A base calendar builds on no other calendar, which is written as -1.
    EXPECT_EQ(element->pBaseCalendarUID, -1);

    const auto &weekDays = element->pWeekDays->pWeekDay;
    // Stops the test on a wrong count, because the loop below indexes all seven entries.
    ASSERT_EQ(weekDays.size(), 7);
    // DayType runs from 1 for Sunday to 7 for Saturday and the entries are in that order, so day n
    // sits at index n - 1. Monday to Friday are 2 to 6.
    for (int weekday = 1; weekday <= 7; ++weekday) {
        SCOPED_TRACE(weekday);
        const auto &weekDay = weekDays[weekday - 1];
        EXPECT_EQ(weekDay->pDayType, weekday);
        const bool working = weekday >= 2 && weekday <= 6;
        EXPECT_EQ(weekDay->pDayWorking, working ? 1 : 0);
        // A day off must have no WorkingTimes at all, not an empty one. ASSERT is needed because
        // the pointer is dereferenced next; the bool cast turns it into something comparable with
        // the flag.
        ASSERT_EQ(bool(weekDay->pWorkingTimes), working);
        if (working) {
            const auto &times = weekDay->pWorkingTimes->pWorkingTime;
            ASSERT_EQ(times.size(), 2);
            EXPECT_EQ(times[0]->pFromTime, QStringLiteral("08:00:00"));
            EXPECT_EQ(times[0]->pToTime, QStringLiteral("12:00:00"));
            EXPECT_EQ(times[1]->pFromTime, QStringLiteral("13:00:00"));
            EXPECT_EQ(times[1]->pToTime, QStringLiteral("17:00:00"));
        }
    }

    const QByteArray xml = MSPMapping::write(*element);
    // The whole list is compared, so a child that is missing, added or moved fails the test.
    EXPECT_EQ(childrenOf(xml, QStringLiteral("Calendar")).value(0),
              (QStringList{"UID", "Name", "IsBaseCalendar", "BaseCalendarUID", "WeekDays", "Exceptions", "WorkWeeks"}));
    // Without dated entries both containers are still written, as empty elements.
    EXPECT_TRUE(xml.contains("<Exceptions/>")) << xml.constData();
    EXPECT_TRUE(xml.contains("<WorkWeeks/>"));
    // Index 0 is Sunday, a day off, and index 1 is Monday, so the two checks cover the child order
    // without and with working times.
    EXPECT_EQ(childrenOf(xml, QStringLiteral("WeekDay")).value(0), (QStringList{"DayType", "DayWorking"}));
    EXPECT_EQ(childrenOf(xml, QStringLiteral("WeekDay")).value(1),
              (QStringList{"DayType", "DayWorking", "WorkingTimes"}));
}

TEST(MSPCalendarExport, WeeklyPlanKeepsStoredOrderAndEmptyEntriesAreNonWorking)
{
    CalendarHost host;
    auto calendar = VLCalendar::initWithDefaults(&host);
    VLCalendar::WeeklyPlan plan;
    // The weekly plan is written in its stored order, 13:00 before 08:00, while the times of
    // exception days are sorted by start.
    plan.insert(2, intervals({{13, 0, 17, 0}, {8, 0, 12, 0}}));
    // Tuesday has an entry in the plan but no spans, and must come out as non-working at index 2,
    // one below its key.
    plan.insert(3, {});
    calendar->setWorkingPlanCalendar(plan);
    const auto weekDays = MSPCalendar::exportWeekDays(*calendar);
    ASSERT_TRUE(weekDays[1]->pWorkingTimes);
    EXPECT_EQ(weekDays[1]->pWorkingTimes->pWorkingTime[0]->pFromTime, QStringLiteral("13:00:00"));
    EXPECT_EQ(weekDays[1]->pWorkingTimes->pWorkingTime[1]->pFromTime, QStringLiteral("08:00:00"));
    EXPECT_EQ(weekDays[2]->pDayWorking, 0);
    EXPECT_FALSE(weekDays[2]->pWorkingTimes);
}

TEST(MSPCalendarExport, RestDaysAndExceptionDaysBecomeRunsAndWorkWeeks)
{
    CalendarHost host;
    auto calendar = VLCalendar::initWithDefaults(&host);
    // Unsorted, with 7 April listed twice. 3 to 5 April form one run; the missing 6 April ends it,
    // although that is a Sunday and free by the weekly plan anyway, so 7 April becomes a run of
    // its own.
    calendar->setRestDays({day(2025, 4, 7), day(2025, 4, 3), day(2025, 4, 4), day(2025, 4, 5), day(2025, 4, 7)});
    VLCalendar::ExceptionMap exceptions;
    // Earlier than the rest days, still written after them.
    exceptions.insert(day(2025, 3, 11), intervals({{9, 0, 13, 0}}));
    exceptions.insert(day(2025, 3, 12), intervals({{9, 0, 13, 0}})); // a Wednesday
    // The third day in a row with the same hours, so 11 to 13 March make one exception. 14 March
    // follows directly but has other hours, which starts a new one.
    exceptions.insert(day(2025, 3, 13), intervals({{9, 0, 13, 0}}));
    exceptions.insert(day(2025, 3, 14), intervals({{9, 0, 12, 0}, {13, 0, 18, 0}}));
    exceptions.insert(day(2025, 3, 17), intervals({{14, 0, 18, 0}, {8, 0, 12, 0}}));
    exceptions.insert(day(2025, 12, 31), intervals({{8, 0, 12, 0}}));
    calendar->setWorkDayExceptions(exceptions);

    const MSPCalendar::ExceptionsAndWorkWeeks dated = MSPCalendar::exportExceptionsAndWorkWeeks(*calendar);
    // In the order of export: the rest-day runs first, then the exception-day runs, each group by
    // date.
    const struct
    {
        const char *name;
        // Number of days in the run, for example 3 for 3 to 5 April.
        qint64 occurrences;
        const char *from;
        // Last second of the run's last day, not midnight of the day after.
        const char *to;
        qint64 dayWorking;
        // Spans written as from-to, in the form the loop below builds; empty for days off.
        QStringList times;
    } expected[] = {
        {"Time Off", 3, "2025-04-03T00:00:00", "2025-04-05T23:59:59", 0, {}},
        {"Time Off", 1, "2025-04-07T00:00:00", "2025-04-07T23:59:59", 0, {}}, // listed twice, written once
        {"Overtime", 3, "2025-03-11T00:00:00", "2025-03-13T23:59:59", 1, {"09:00:00-13:00:00"}},
        {"Overtime", 1, "2025-03-14T00:00:00", "2025-03-14T23:59:59", 1, {"09:00:00-12:00:00", "13:00:00-18:00:00"}},
        {"Overtime", 1, "2025-03-17T00:00:00", "2025-03-17T23:59:59", 1, {"08:00:00-12:00:00", "14:00:00-18:00:00"}},
        {"Overtime", 1, "2025-12-31T00:00:00", "2025-12-31T23:59:59", 1, {"08:00:00-12:00:00"}},
    };
    // The sizes must match before the loop uses the same index in both lists.
    ASSERT_EQ(dated.exceptions.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        SCOPED_TRACE(i);
        const auto &exception = dated.exceptions[i];
        EXPECT_EQ(exception->pName, QString::fromLatin1(expected[i].name));
        EXPECT_EQ(exception->pOccurrences, expected[i].occurrences);
        EXPECT_EQ(exception->pEnteredByOccurrences, 0);
        // Type 1 is the daily pattern. No Period goes with it, as the child lists further down
        // show, so the exception stands for all days from FromDate to ToDate.
        EXPECT_EQ(exception->pType, 1);
        EXPECT_EQ(exception->pDayWorking, expected[i].dayWorking);
        EXPECT_EQ(exception->pTimePeriod->pFromDate, QString::fromLatin1(expected[i].from));
        EXPECT_EQ(exception->pTimePeriod->pToDate, QString::fromLatin1(expected[i].to));
        QStringList times;
        // Days off carry no WorkingTimes, so times stays empty and matches the empty list in the
        // table.
        if (exception->pWorkingTimes) {
            for (const auto &time : exception->pWorkingTimes->pWorkingTime)
                times << *time->pFromTime + QLatin1Char('-') + *time->pToTime;
        }
        EXPECT_EQ(times, expected[i].times);
    }

    // One work week per exception day, each with that day's weekday, none for rest days.
    ASSERT_EQ(dated.workWeeks.size(), 6);
    // The weekdays of 11, 12, 13, 14 and 17 March and 31 December 2025, with Sunday as 1: the
    // first is a Tuesday, hence 3. Although 11 to 13 March share one exception, they still give
    // three work weeks.
    const qint64 weekdays[] = {3, 4, 5, 6, 2, 4};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto &workWeek = dated.workWeeks[i];
        EXPECT_EQ(workWeek->pName, QStringLiteral("Exception days"));
        ASSERT_EQ(workWeek->pWeekDays->pWeekDay.size(), 1);
        EXPECT_EQ(workWeek->pWeekDays->pWeekDay[0]->pDayType, weekdays[i]);
        // The work week marks the day as non-working; the hours worked on it are given by the
        // exception alone.
        EXPECT_EQ(workWeek->pWeekDays->pWeekDay[0]->pDayWorking, 0);
    }
    EXPECT_EQ(dated.workWeeks[1]->pTimePeriod->pFromDate, QStringLiteral("2025-03-12T00:00:00"));
    EXPECT_EQ(dated.workWeeks[1]->pTimePeriod->pToDate, QStringLiteral("2025-03-12T23:59:59"));
    EXPECT_EQ(dated.workWeeks[5]->pTimePeriod->pToDate, QStringLiteral("2025-12-31T23:59:59"));

    // Written in the published schema's order.
    auto element = MSPCalendar::exportCalendar(*calendar);
    element->nodeName = QStringLiteral("Calendar");
    const QByteArray xml = MSPMapping::write(*element);
    EXPECT_EQ(childrenOf(xml, QStringLiteral("WorkWeek")).value(0), (QStringList{"TimePeriod", "Name", "WeekDays"}));
    // Index 3 is 14 March: two rest-day runs and the run of 11 to 13 March come before it.
    EXPECT_EQ(childrenOf(xml, QStringLiteral("Exception")).value(3),
              (QStringList{"EnteredByOccurrences", "TimePeriod", "Occurrences", "Name", "Type", "DayWorking",
                           "WorkingTimes"}));
    // Index 0 is the rest-day run of 3 to 5 April, so the same order is expected without
    // WorkingTimes.
    EXPECT_EQ(childrenOf(xml, QStringLiteral("Exception")).value(0),
              (QStringList{"EnteredByOccurrences", "TimePeriod", "Occurrences", "Name", "Type", "DayWorking"}));
}

TEST(MSPCalendarExport, RestDaysOverTheNewYearAndADaylightSavingChangeFormOneRun)
{
    // Neighbouring days have to be recognised by calendar date. Where clocks go back on 26 October
    // 2025 that day lasts 25 hours, so stepping by 24 hours would miss the next midnight and split
    // the second run; comparing day numbers within a month would split the first.
    const auto runs = MSPExceptions::groupRestDays(
        {day(2024, 12, 30), day(2024, 12, 31), day(2025, 1, 1), day(2025, 10, 25), day(2025, 10, 26), day(2025, 10, 27)});
    ASSERT_EQ(runs.size(), 2);
    EXPECT_EQ(runs[0].size(), 3);
    EXPECT_EQ(runs[1].size(), 3);
    const auto exceptions = MSPExceptions::restDayExceptions(runs);
    EXPECT_EQ(exceptions[0]->pTimePeriod->pFromDate, QStringLiteral("2024-12-30T00:00:00"));
    EXPECT_EQ(exceptions[0]->pTimePeriod->pToDate, QStringLiteral("2025-01-01T23:59:59"));
    EXPECT_EQ(exceptions[1]->pTimePeriod->pToDate, QStringLiteral("2025-10-27T23:59:59"));
}

TEST(MSPCalendarImport, WeekDaysTable)
{
    const QByteArray working8to12 = "<DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime>"
                                    "<ToTime>12:00:00</ToTime></WorkingTime></WorkingTimes>";
    // The body has to bring its own DayWorking, which lets the cases vary or repeat the flag
    // freely.
    auto weekDay = [](int type, const QByteArray &body) {
        return "<WeekDay><DayType>" + QByteArray::number(type) + "</DayType>" + body + "</WeekDay>";
    };
    auto times = [](const char *from, const char *to) {
        return QByteArray("<DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>") + from
               + "</FromTime><ToTime>" + to + "</ToTime></WorkingTime></WorkingTimes>";
    };
    // Two entries for the same weekday are not treated alike. After 8 to 12, a second working
    // entry of 13 to 17 replaces the first, while a second non-working entry changes nothing and 8
    // to 12 stays. An unreadable time costs only its own range, and a start after the end is
    // passed on as 17 to 8 rather than swapped or dropped.
    const struct
    {
        const char *name;
        QByteArray weekDays;
        // Holds only weekdays with working spans. A day that is non-working, or working without
        // any times, has no key, hence the empty maps.
        QMap<int, Spans> expected;
    } cases[] = {
        {"all non-working", weekDay(1, "<DayWorking>0</DayWorking>") + weekDay(2, "<DayWorking>0</DayWorking>"), {}},
        {"non-working after working keeps the first",
         weekDay(2, working8to12) + weekDay(2, "<DayWorking>0</DayWorking>"), {{2, {{hm(8), hm(12)}}}}},
        {"later working replaces", weekDay(2, working8to12) + weekDay(2, times("13:00:00", "17:00:00")),
         {{2, {{hm(13), hm(17)}}}}},
        {"midnight end is the end of the day", weekDay(2, times("20:00:00", "00:00:00")), {{2, {{hm(20), hm(24)}}}}},
        {"24:00 end too", weekDay(3, times("20:00:00", "24:00:00")), {{3, {{hm(20), hm(24)}}}}},
        {"seconds dropped", weekDay(2, times("08:30:45", "12:00:00")), {{2, {{hm(8, 30), hm(12)}}}}},
        {"flag written as a word", weekDay(4, "<DayWorking>true</DayWorking><WorkingTimes><WorkingTime><FromTime>"
                                              "08:00:00</FromTime><ToTime>12:00:00</ToTime></WorkingTime>"
                                              "</WorkingTimes>"),
         {{4, {{hm(8), hm(12)}}}}},
        {"odd time drops its own range only",
         weekDay(2, "<DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>8 o'clock</FromTime><ToTime>"
                    "12:00:00</ToTime></WorkingTime><WorkingTime><FromTime>13:00:00</FromTime><ToTime>17:00:00"
                    "</ToTime></WorkingTime></WorkingTimes>"),
         {{2, {{hm(13), hm(17)}}}}},
        {"working day without working times", weekDay(2, "<DayWorking>1</DayWorking>"), {}},
        {"start after end kept as written", weekDay(5, times("17:00:00", "08:00:00")), {{5, {{hm(17), hm(8)}}}}},
    };
    CalendarHost host;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        auto calendar = importXml("<Calendar><WeekDays>" + c.weekDays + "</WeekDays></Calendar>", &host, &error);
        ASSERT_TRUE(calendar) << error.toStdString();
        EXPECT_EQ(factsOf(*calendar).weekdays, c.expected) << describe(factsOf(*calendar));
        // The XML in these cases has no IsBaseCalendar element, and the result must be a base
        // calendar all the same.
        EXPECT_TRUE(calendar->isBaseCalendar());
    }
}

TEST(MSPCalendarImport, ExceptionsTable)
{
    // A day belongs to the period if the period covers some part of it. An end of 3 March 23:59
    // includes 3 March, an end of 3 March 00:00 stops at 2 March, and a start equal to the end
    // covers nothing. With only one of the two dates, the day it names is taken, even for an end
    // at midnight. A zone offset does not move the date.
    const struct
    {
        const char *name;
        QByteArray exceptions;
        QList<CalendarDay> restDays;
        // Only the dates are listed, because the working cases that produce exception days all use
        // kNineToOne and the loop below checks that one span.
        QList<CalendarDay> exceptionDays;
    } cases[] = {
        {"until the last minute", exceptionXml("2025-03-01T00:00:00", "2025-03-03T23:59:00", 0),
         {day(2025, 3, 1), day(2025, 3, 2), day(2025, 3, 3)}, {}},
        {"until midnight", exceptionXml("2025-03-01T00:00:00", "2025-03-03T00:00:00", 0),
         {day(2025, 3, 1), day(2025, 3, 2)}, {}},
        {"from equals to", exceptionXml("2025-03-01T00:00:00", "2025-03-01T00:00:00", 0), {}, {}},
        {"only a start", exceptionXml("2025-03-04T00:00:00", nullptr, 0), {day(2025, 3, 4)}, {}},
        {"only an end", exceptionXml(nullptr, "2025-03-05T00:00:00", 0), {day(2025, 3, 5)}, {}},
        {"no period", exceptionXml(nullptr, nullptr, 0), {}, {}},
        {"non-working with times", exceptionXml("2025-03-01", "2025-03-01T23:59:00", 0, kNineToOne),
         {day(2025, 3, 1)}, {}},
        {"working", exceptionXml("2025-03-08T00:00:00", "2025-03-09T23:59:00", 1, kNineToOne), {},
         {day(2025, 3, 8), day(2025, 3, 9)}},
        {"working without times", exceptionXml("2025-03-08T00:00:00", "2025-03-09T23:59:00", 1, "<WorkingTimes/>"),
         {}, {}},
        {"clocks go back in the period", exceptionXml("2025-10-25T00:00:00", "2025-10-27T23:59:00", 0),
         {day(2025, 10, 25), day(2025, 10, 26), day(2025, 10, 27)}, {}},
        {"clocks go forward in the period", exceptionXml("2025-03-29T00:00:00", "2025-03-31T23:59:00", 0),
         {day(2025, 3, 29), day(2025, 3, 30), day(2025, 3, 31)}, {}},
        {"zone and fraction", exceptionXml("2025-03-01T00:00:00.000+01:00", "2025-03-01T23:59:00.5+01:00", 0),
         {day(2025, 3, 1)}, {}},
        {"odd date drops that exception only",
         exceptionXml("someday", "2025-03-02T00:00:00", 0) + exceptionXml("2025-03-06T00:00:00", nullptr, 0),
         {day(2025, 3, 6)}, {}},
        {"same day twice", exceptionXml("2025-03-06", nullptr, 0) + exceptionXml("2025-03-06", nullptr, 0),
         {day(2025, 3, 6)}, {}},
    };
    CalendarHost host;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        auto calendar = importXml(standardWeek("<Exceptions>" + c.exceptions + "</Exceptions>"), &host, &error);
        ASSERT_TRUE(calendar) << error.toStdString();
        const CalendarFacts facts = factsOf(*calendar);
        EXPECT_EQ(facts.restDays, c.restDays) << describe(facts);
        EXPECT_EQ(facts.exceptions.keys(), c.exceptionDays) << describe(facts);
        for (const Spans &spans : facts.exceptions)
            EXPECT_EQ(spans, (Spans{{hm(9), hm(13)}}));
        // Dated entries must leave the weekly plan alone: Monday keeps its 8 to 17 in all cases.
        EXPECT_EQ(facts.weekdays, (QMap<int, Spans>{{2, {{hm(8), hm(17)}}}}));
    }
}

TEST(MSPCalendarImport, OlderWritersExceptionsAsWeekDaysOfTypeZero)
{
    // In this form the dated entries sit among the week days, told apart by DayType 0 and a
    // TimePeriod: 1 and 2 November 2005 are off, 5 November is worked from 9 to 13.
    const QByteArray xml =
        "<Calendar><WeekDays>"
        "<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>08:00:00"
        "</FromTime><ToTime>17:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>"
        "<WeekDay><DayType>0</DayType><DayWorking>0</DayWorking><TimePeriod><FromDate>2005-11-01T00:00:00</FromDate>"
        "<ToDate>2005-11-02T23:59:00</ToDate></TimePeriod></WeekDay>"
        "<WeekDay><DayType>0</DayType><DayWorking>1</DayWorking><TimePeriod><FromDate>2005-11-05T00:00:00</FromDate>"
        "<ToDate>2005-11-05T23:59:00</ToDate></TimePeriod>"
        + kNineToOne + "</WeekDay></WeekDays></Calendar>";
    CalendarHost host;
    auto calendar = importXml(xml, &host);
    ASSERT_TRUE(calendar);
    const CalendarFacts facts = factsOf(*calendar);
    // The entries of type 0 must leave no weekday 0 behind and must not touch Monday.
    EXPECT_EQ(facts.weekdays, (QMap<int, Spans>{{2, {{hm(8), hm(17)}}}}));
    EXPECT_EQ(facts.restDays, (QList<CalendarDay>{day(2005, 11, 1), day(2005, 11, 2)}));
    EXPECT_EQ(facts.exceptions, (QMap<CalendarDay, Spans>{{day(2005, 11, 5), {{hm(9), hm(13)}}}}));
}

TEST(MSPCalendarImport, CalendarWithoutWeekDaysIsRefused)
{
    CalendarHost host;
    // WeekDays missing and WeekDays empty are refused alike. What counts is having no WeekDay
    // entry, not having no working hours: WeekDaysTable expects a calendar with only non-working
    // days to be accepted.
    for (const QByteArray &xml : {QByteArray("<Calendar><UID>4</UID></Calendar>"),
                                  QByteArray("<Calendar><WeekDays/></Calendar>")}) {
        SCOPED_TRACE(xml.constData());
        QString error;
        EXPECT_FALSE(importXml(xml, &host, &error));
        // The refusal must also come with a message for the caller.
        EXPECT_FALSE(error.isEmpty());
    }
    // No exceptions element: no exception days and no rest days.
    auto calendar = importXml(standardWeek({}), &host);
    ASSERT_TRUE(calendar);
    EXPECT_TRUE(calendar->workDayExceptions().isEmpty());
    EXPECT_TRUE(calendar->restDays().isEmpty());
}

TEST(MSPCalendarImport, RecurringExceptionsFallOnTheirPatternOnly)
{
    // Sets EnteredByOccurrences but gives no Occurrences, so the period is what limits the
    // pattern.
    auto recurring = [](const char *from, const char *to, const QByteArray &pattern, int dayWorking = 0,
                        const QByteArray &times = {}) {
        return QByteArray("<Exception><EnteredByOccurrences>1</EnteredByOccurrences><TimePeriod><FromDate>") + from
               + "</FromDate><ToDate>" + to + "</ToDate></TimePeriod>" + pattern + "<DayWorking>"
               + QByteArray::number(dayWorking) + "</DayWorking>" + times + "</Exception>";
    };
    auto days = [](int year, int month, std::initializer_list<int> list) {
        QList<CalendarDay> result;
        for (int d : list)
            result.append({year, month, d});
        return result;
    };
    // Month counts from 0, so 11 is December and 10 November. MonthPosition 3 is the fourth and 4
    // the last, which differ in January 2025, where the 31st is the fifth Friday. DaysOfWeek is a
    // bit mask starting with Sunday as 1: 34 is 2 + 32, Monday and Friday. With Period 2 the weeks
    // of 3 and 17 March count and the week of 10 March is skipped.
    const struct
    {
        const char *name;
        QByteArray exception;
        // The full list of days off, so a day between two hits of the pattern fails the comparison
        // too. A yearly pattern that lacks its month cannot be placed, and the plain period is
        // used: 1 and 2 March.
        QList<CalendarDay> restDays;
    } cases[] = {
        {"every 25 December", recurring("2023-12-25T00:00:00", "2025-12-25T23:59:00",
                                        "<Type>2</Type><Month>11</Month><MonthDay>25</MonthDay>"),
         {day(2023, 12, 25), day(2024, 12, 25), day(2025, 12, 25)}},
        {"fourth Thursday of November", recurring("2024-11-28T00:00:00", "2025-11-27T23:59:00",
                                                  "<Type>3</Type><MonthItem>7</MonthItem><MonthPosition>3"
                                                  "</MonthPosition><Month>10</Month>"),
         {day(2024, 11, 28), day(2025, 11, 27)}},
        {"every second month on the 15th", recurring("2025-01-15T00:00:00", "2025-05-15T23:59:00",
                                                     "<Type>4</Type><Period>2</Period><MonthDay>15</MonthDay>"),
         {day(2025, 1, 15), day(2025, 3, 15), day(2025, 5, 15)}},
        {"last Friday of the month", recurring("2025-01-31T00:00:00", "2025-03-28T23:59:00",
                                               "<Type>5</Type><MonthItem>8</MonthItem><MonthPosition>4</MonthPosition>"),
         {day(2025, 1, 31), day(2025, 2, 28), day(2025, 3, 28)}},
        {"Mondays and Fridays every other week",
         recurring("2025-03-03T00:00:00", "2025-03-21T23:59:00", "<Type>6</Type><Period>2</Period><DaysOfWeek>34</DaysOfWeek>"),
         days(2025, 3, {3, 7, 17, 21})},
        {"every third day", recurring("2025-03-01T00:00:00", "2025-03-07T23:59:00", "<Type>1</Type><Period>3</Period>"),
         days(2025, 3, {1, 4, 7})},
        {"working weekdays", recurring("2025-03-07T00:00:00", "2025-03-10T23:59:00", "<Type>8</Type>"),
         days(2025, 3, {7, 10})},
        {"yearly without its month covers the period",
         recurring("2025-03-01T00:00:00", "2025-03-02T23:59:00", "<Type>2</Type>"), days(2025, 3, {1, 2})},
    };
    CalendarHost host;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto calendar = importXml(standardWeek("<Exceptions>" + c.exception + "</Exceptions>"), &host);
        ASSERT_TRUE(calendar);
        EXPECT_EQ(factsOf(*calendar).restDays, c.restDays) << describe(factsOf(*calendar));
    }

    // A working one takes its working times on the days of its pattern.
    auto calendar = importXml(
        standardWeek("<Exceptions>"
                     + recurring("2025-01-01T00:00:00", "2025-03-01T23:59:00", "<Type>4</Type><MonthDay>1</MonthDay>", 1,
                                 kNineToOne)
                     + "</Exceptions>"),
        &host);
    ASSERT_TRUE(calendar);
    // Without a Period the pattern falls in every month, here on the 1st of January, February and
    // March. The last two are Saturdays, so the pattern does not depend on the weekly plan.
    EXPECT_EQ(factsOf(*calendar).exceptions.keys(), (QList<CalendarDay>{day(2025, 1, 1), day(2025, 2, 1), day(2025, 3, 1)}));
}

} // namespace

// Writers list each exception day twice: as an old-style week day of type 0 and under the exceptions,
// the latter with its recurrence. Each day comes in once, the exceptions' entry taking a day both name,
// and goes out again as runs that never overlap.
TEST(MSPCalendarRoundTrip, DaysListedTwiceComeInOnceAndGoOutWithoutOverlap)
{
    // Builds the older dated form, a week day of type 0 with its own period.
    auto weekDayEntry = [](const char *from, const char *to, int dayWorking, const QByteArray &times = {}) {
        return QByteArray("<WeekDay><DayType>0</DayType><DayWorking>") + QByteArray::number(dayWorking)
               + "</DayWorking><TimePeriod><FromDate>" + from + "</FromDate><ToDate>" + to + "</ToDate></TimePeriod>"
               + times + "</WeekDay>";
    };
    const QByteArray week =
        "<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>08:00:00"
        "</FromTime><ToTime>17:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>";
    // Collects the type 0 entries. The constData pointers passed in below come from temporaries
    // that live until the end of the full expression, by which time the returned array holds its
    // own copy of the text.
    QByteArray twice;
    // Christmas Day of three years, listed day by day as week days...
    for (const char *year : {"2024", "2025", "2026"})
        twice += weekDayEntry((QByteArray(year) + "-12-25T00:00:00").constData(),
                              (QByteArray(year) + "-12-25T23:59:00").constData(), 0);
    // ...and a working Saturday the week days call a day off, which the exceptions make working.
    twice += weekDayEntry("2025-03-15T00:00:00", "2025-03-15T23:59:00", 0);
    // 25 December 2025 is named three times in all: by a type 0 week day, by the yearly Christmas
    // entry and by the period of 24 to 26 December. The overlap between the last two lies within
    // the exceptions themselves.
    const QByteArray exceptions =
        "<Exceptions>"
        "<Exception><EnteredByOccurrences>1</EnteredByOccurrences><TimePeriod><FromDate>2024-12-25T00:00:00</FromDate>"
        "<ToDate>2026-12-25T23:59:00</ToDate></TimePeriod><Occurrences>3</Occurrences><Name>Christmas</Name>"
        "<Type>2</Type><Month>11</Month><MonthDay>25</MonthDay><DayWorking>0</DayWorking></Exception>"
        + exceptionXml("2025-03-15T00:00:00", "2025-03-15T23:59:00", 1, kNineToOne)
        + exceptionXml("2025-12-24T00:00:00", "2025-12-26T23:59:00", 0) + "</Exceptions>";
    CalendarHost host;
    auto calendar = importXml("<Calendar><UID>1</UID><IsBaseCalendar>1</IsBaseCalendar><WeekDays>" + week + twice
                                  + "</WeekDays>" + exceptions + "</Calendar>",
                              &host);
    ASSERT_TRUE(calendar);
    const CalendarFacts facts = factsOf(*calendar);
    // Three Christmas days plus 24 and 26 December 2025, each once. 15 March is absent because the
    // working exception overrides the week day that calls it off.
    EXPECT_EQ(facts.restDays, (QList<CalendarDay>{day(2024, 12, 25), day(2025, 12, 24), day(2025, 12, 25),
                                                  day(2025, 12, 26), day(2026, 12, 25)}))
        << describe(facts);
    EXPECT_EQ(facts.exceptions, (QMap<CalendarDay, Spans>{{day(2025, 3, 15), {{hm(9), hm(13)}}}}));

    QByteArray xml;
    auto back = roundTrip(*calendar, &host, &xml);
    ASSERT_TRUE(back);
    EXPECT_EQ(factsOf(*back), facts) << describe(factsOf(*back)) << xml.constData();

    // The written exceptions' periods, in order, each after the last one ends.
    std::shared_ptr<MSPCalendar> element = MSPCalendar::exportCalendar(*calendar);
    // Pairs of first and last moment. They compare by start and then by end, which the sort below
    // relies on; sorting is needed because the export puts days off before working exceptions, not
    // all in date order.
    QList<QPair<Date, Date>> periods;
    for (const auto &exception : element->pExceptions->pException)
        periods.append({*MSPDateTime::date(*exception->pTimePeriod->pFromDate),
                        *MSPDateTime::date(*exception->pTimePeriod->pToDate)});
    std::sort(periods.begin(), periods.end());
    // The runs are 25 December 2024, 15 March 2025, 24 to 26 December 2025 and 25 December 2026.
    EXPECT_EQ(periods.size(), 4) << xml.constData();
    // A run ends at 23:59:59, so one starting at the next midnight still passes, while two runs
    // sharing a day fail.
    for (qsizetype i = 1; i < periods.size(); ++i)
        EXPECT_LT(periods[i - 1].second, periods[i].first) << xml.constData();
}

// A day both a rest day and an exception day is a day off for scheduling, and is written once as such.
TEST(MSPCalendarExport, ARestDayWithAnExceptionListIsWrittenOnceAsADayOff)
{
    CalendarHost host;
    auto calendar = VLCalendar::initWithDefaults(&host);
    // 4 March is listed twice, and 5 March also gets working hours below, so both kinds of
    // duplicate meet in one run.
    calendar->setRestDays({day(2025, 3, 4), day(2025, 3, 4), day(2025, 3, 5)});
    VLCalendar::ExceptionMap exceptions;
    exceptions.insert(day(2025, 3, 5), intervals({{9, 0, 13, 0}}));
    calendar->setWorkDayExceptions(exceptions);
    std::shared_ptr<MSPCalendar> element = MSPCalendar::exportCalendar(*calendar);
    ASSERT_EQ(element->pExceptions->pException.size(), 1);
    EXPECT_EQ(element->pExceptions->pException.first()->pDayWorking, 0);
    // Two days, 4 and 5 March: the repeated entry is not counted again.
    EXPECT_EQ(element->pExceptions->pException.first()->pOccurrences, 2);
    auto back = roundTrip(*calendar, &host);
    ASSERT_TRUE(back);
    // Compared with the list itself: after the round trip the duplicate is gone and 5 March is
    // only a rest day, its working hours not having been written.
    EXPECT_EQ(back->restDays(), (QList<CalendarDay>{day(2025, 3, 4), day(2025, 3, 5)}));
    EXPECT_TRUE(back->workDayExceptions().isEmpty());
}
