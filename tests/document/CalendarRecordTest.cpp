/*
 * A calendar is taken through its archive and back, and what comes out is compared with what went
 * in. initWithCalendar() makes a record, the archiver turns it into bytes, the unarchiver gives
 * back a record without a document, and deserializedCalendar() builds the calendar once
 * setDocument() has been called. The document also holds the counter that supplies an identifier
 * when none was stored. Missing keys and lists of unequal length are tolerated and give defaults
 * or shorter plans, while values of the wrong kind or out of range make the whole read fail with
 * an error.
 */
#include "RecordTestSupport.h"

#include "document/CalendarSerializingFactory.h"
#include "platform/Localized.h"

#include <limits>

using namespace recordtest;

namespace {

// Hours are passed on unchecked, and the refusal cases rely on that with 30 and -3.
TimeInterval interval(int beginHour, int beginMinute, int endHour, int endMinute)
{
    return TimeInterval::fromHoursMinutes(beginHour, beginMinute, endHour, endMinute);
}

// A derived calendar with a five-day plan, two exception days (one of them without work) and a rest day.
std::unique_ptr<VLCalendar> sampleCalendar(RecordHost *host)
{
    auto calendar = VLCalendar::initWithDocument(host);
    // Weekdays 2 to 6 give five keys with two intervals each, the count that the log message about
    // unequal lists names.
    for (int weekday = 2; weekday <= 6; ++weekday)
        calendar->setWeekdayIntervals(weekday, {interval(8, 0, 12, 0), interval(13, 0, 17, 30)});
    calendar->setExceptionIntervals({2026, 12, 24}, {interval(9, 15, 11, 45)});
    calendar->setExceptionIntervals({2027, 1, 2}, {interval(22, 0, 0, 0)});
    calendar->addRestDay({2026, 12, 31});
    // These four values differ from what missing keys read as, namely a base calendar, the
    // standard title, the next counter value and no base calendar, so a field lost on the way
    // shows up.
    calendar->setIsBaseCalendar(false);
    calendar->setTitle("Night shift");
    calendar->setUniqueID(-7);
    calendar->setBaseCalendarID(3);
    return calendar;
}

} // namespace

TEST(CalendarRecord, RoundTripKeepsEveryField)
{
    RecordHost host;
    const auto calendar = sampleCalendar(&host);
    const auto record = CalendarSerializingFactory::initWithCalendar(calendar.get(), &host);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->document(), &host);
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*record);
    // The comparison covers the order and the exact spelling of the keys.
    // "workDayExceptionsValuas" is the name in the archive: under any other spelling, stored
    // exceptions would count as missing and read as empty.
    EXPECT_EQ(rootKeys(archive),
              (QStringList{"workingPlanCalendarKeys", "workingPlanCalendarValues", "workDayExceptionsKeys",
                           "workDayExceptionsValuas", "restDays", "isBaseCalendar", "title", "baseCalendarID",
                           "uniqueID"}));

    QString error;
    const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<CalendarSerializingFactory>(
        archive, SerializingFactory::recordClassRegistry(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->document(), nullptr);
    // The document is not part of the archive, so it has to be set before the calendar is built.
    read->setDocument(&host);
    // The counter is read before the rebuild to show that a stored identifier uses up no new one.
    const qint64 counter = host.calendarCurID;
    const auto rebuilt = read->deserializedCalendar();
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(host.calendarCurID, counter); // the stored identifier is kept
    EXPECT_EQ(rebuilt->document(), &host);
    EXPECT_EQ(rebuilt->workingPlanCalendar(), calendar->workingPlanCalendar());
    EXPECT_EQ(rebuilt->workDayExceptions(), calendar->workDayExceptions());
    EXPECT_EQ(rebuilt->restDays(), calendar->restDays());
    EXPECT_EQ(rebuilt->isBaseCalendar(), false);
    EXPECT_EQ(rebuilt->title(), "Night shift");
    EXPECT_EQ(rebuilt->uniqueID(), -7);
    EXPECT_EQ(rebuilt->baseCalendarID(), std::optional<qint64>(3));
    // The intervals' seconds are derived again by their setters; an end of 00:00 is the day's end.
    const TimeInterval night = rebuilt->workDayExceptions().value({2027, 1, 2}).first();
    EXPECT_EQ(night.beginningInterval(), 22 * 3600.0);
    EXPECT_EQ(night.endInterval(), 86400.0);
    // The second interval of weekday 4 ends at 17:30, which is 17.5 * 3600 = 63000 seconds.
    EXPECT_EQ(rebuilt->workingPlanCalendar().value(4).at(1).endInterval(), 17.5 * 3600.0);
}

TEST(CalendarRecord, NoCalendarGivesNoRecord)
{
    // The null calendar alone decides the result: the caller gets null, not an empty record.
    EXPECT_EQ(CalendarSerializingFactory::initWithCalendar(nullptr, nullptr), nullptr);
}

TEST(CalendarRecord, MissingKeysReadAsEmptyWithTheCalendarDefaults)
{
    RecordHost host;
    const auto calendar = sampleCalendar(&host);
    const QByteArray full =
        KeyedArchiver::archivedDataWithRootObject(*CalendarSerializingFactory::initWithCalendar(calendar.get(), &host));
    // Takes one key out of a complete archive, so each check sees the effect of that key alone.
    const auto readWithout = [&](const QString &key) {
        const auto record = KeyedUnarchiver::unarchivedRootObjectOfClass<CalendarSerializingFactory>(
            withoutRootField(full, key), SerializingFactory::recordClassRegistry());
        EXPECT_TRUE(record) << key.toStdString();
        record->setDocument(&host);
        return record->deserializedCalendar();
    };
    // Keys and values are stored as two lists and paired by place, so losing either one leaves no
    // pairs at all.
    EXPECT_TRUE(readWithout("workingPlanCalendarKeys")->workingPlanCalendar().isEmpty());
    EXPECT_TRUE(readWithout("workingPlanCalendarValues")->workingPlanCalendar().isEmpty());
    EXPECT_TRUE(readWithout("workDayExceptionsKeys")->workDayExceptions().isEmpty());
    EXPECT_TRUE(readWithout("workDayExceptionsValuas")->workDayExceptions().isEmpty());
    EXPECT_TRUE(readWithout("restDays")->restDays().isEmpty());
    EXPECT_TRUE(readWithout("isBaseCalendar")->isBaseCalendar());
    EXPECT_EQ(readWithout("title")->title(), TQLocalized::string("Standard"));
    EXPECT_EQ(readWithout("baseCalendarID")->baseCalendarID(), std::nullopt);
    // The counter is read right before the call, so the check does not depend on the reads above.
    // A missing identifier takes the current value and moves the counter on by one.
    const qint64 next = host.calendarCurID;
    EXPECT_EQ(readWithout("uniqueID")->uniqueID(), next);
    EXPECT_EQ(host.calendarCurID, next + 1);

    // An empty title is named like a missing one.
    auto record = CalendarSerializingFactory::initWithCalendar(calendar.get(), &host);
    record->setTitle(ArchiveValue::fromString(""));
    EXPECT_EQ(archivedAndRead<CalendarSerializingFactory>(*record)->deserializedCalendar()->title(),
              TQLocalized::string("Standard"));
}

TEST(CalendarRecord, UnequalPlanListsPairUpToTheShorterAndLog)
{
    RecordHost host;
    const auto calendar = sampleCalendar(&host);
    auto record = CalendarSerializingFactory::initWithCalendar(calendar.get(), &host);
    // Five keys now face three values, so only the first three weekdays, 2, 3 and 4, get a plan.
    record->setWorkingPlanCalendarValues(ArchiveValue::fromList(record->workingPlanCalendarValues().toList().first(3)));
    // An empty value stands in for the key list and counts as 0 keys, so both exception days are
    // dropped.
    record->setWorkDayExceptionsKeys(ArchiveValue());
    // The capture opens before the reading and the rebuilding, so it catches the message whichever
    // of the two steps logs it.
    LogCapture log;
    const auto read = archivedAndRead<CalendarSerializingFactory>(*record);
    ASSERT_TRUE(read);
    const auto rebuilt = read->deserializedCalendar();
    EXPECT_EQ(rebuilt->workingPlanCalendar().keys(), (QList<int>{2, 3, 4}));
    EXPECT_TRUE(rebuilt->workDayExceptions().isEmpty());
    EXPECT_TRUE(log.contains("CalendarSerializingFactory: \"workingPlanCalendar\" has 5 keys but 3 values"));
    EXPECT_TRUE(log.contains("CalendarSerializingFactory: \"workDayExceptions\" has 0 keys but 2 values"));
}

TEST(CalendarRecord, ItemsOfTheWrongKindAreRefused)
{
    RecordHost host;
    const auto calendar = sampleCalendar(&host);
    const auto record = CalendarSerializingFactory::initWithCalendar(calendar.get(), &host);
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(*record);
    const ArchiveValue text = ArchiveValue::fromString("Monday");
    // An empty calendar record is of a class the registry knows, but it is not an interval, so the
    // refusal has to come from a check of the kind expected at that place.
    const ArchiveValue color = ArchiveValue::fromObject(std::make_shared<CalendarSerializingFactory>());
    struct Case
    {
        const char *name;
        // Only lambdas without captures convert to a plain function pointer, which is why the bad
        // value comes in as an argument.
        void (*change)(CalendarSerializingFactory &, const ArchiveValue &);
        ArchiveValue value;
    };
    // Several cases also leave the two lists unequal in length. That alone is only logged, so the
    // refusal must come from the bad item.
    const Case cases[] = {
        {"weekday key is text",
         [](CalendarSerializingFactory &r, const ArchiveValue &v) { r.setWorkingPlanCalendarKeys(ArchiveValue::fromList({v})); },
         text},
        {"plan value is not a list",
         [](CalendarSerializingFactory &r, const ArchiveValue &v) { r.setWorkingPlanCalendarValues(ArchiveValue::fromList({v})); },
         text},
        {"interval is another record",
         [](CalendarSerializingFactory &r, const ArchiveValue &v) {
             // The outer list holds the days and the inner one the intervals of a day; with both
             // in place the wrong item sits exactly where an interval is expected.
             r.setWorkDayExceptionsValues(ArchiveValue::fromList({ArchiveValue::fromList({v})}));
         },
         color},
        {"rest day is a number",
         [](CalendarSerializingFactory &r, const ArchiveValue &) { r.setRestDays(ArchiveValue::fromList({ArchiveValue::fromInt64(3)})); },
         text},
        {"title is a number",
         [](CalendarSerializingFactory &r, const ArchiveValue &) { r.setTitle(ArchiveValue::fromInt64(3)); }, text},
        {"identifier is text", [](CalendarSerializingFactory &r, const ArchiveValue &v) { r.setUniqueID(v); }, text},
        // Counting on from it would overflow.
        {"identifier at the end of the range", [](CalendarSerializingFactory &r, const ArchiveValue &) {
             r.setUniqueID(ArchiveValue::fromInt64(std::numeric_limits<qint64>::max()));
         }, text},
        {"base identifier beyond the range", [](CalendarSerializingFactory &r, const ArchiveValue &) {
             // The largest quint64 does not fit into the signed qint64 of an identifier.
             r.setBaseCalendarID(ArchiveValue::fromUInt64(std::numeric_limits<quint64>::max()));
         }, text},
        // Interval ends count from the start of the day.
        {"interval ends after the day", [](CalendarSerializingFactory &r, const ArchiveValue &) {
             // 30:00 is 108000 seconds, beyond the 86400 of a day.
             r.setWorkingPlanCalendarValues(ArchiveValue::fromList({ArchiveValue::fromList(
                 {ArchiveValue::fromObject(TimeIntervalCoder::initWithInterval(interval(8, 0, 30, 0)))})}));
         }, text},
        {"interval begins before the day", [](CalendarSerializingFactory &r, const ArchiveValue &) {
             // -3:00 is 10800 seconds before the day starts, while the end at 8:00 is within
             // range.
             r.setWorkDayExceptionsValues(ArchiveValue::fromList({ArchiveValue::fromList(
                 {ArchiveValue::fromObject(TimeIntervalCoder::initWithInterval(interval(-3, 0, 8, 0)))})}));
         }, text},
    };
    for (const Case &c : cases) {
        // Each case damages a fresh record, so one change cannot hide behind another.
        auto damaged = CalendarSerializingFactory::initWithCalendar(calendar.get(), &host);
        c.change(*damaged, c.value);
        QString error;
        EXPECT_EQ(archivedAndRead<CalendarSerializingFactory>(*damaged, &error), nullptr) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    // An interval whose end is not date components.
    PlistValue tree = *BinaryPlistReader::read(good);
    PlistValue objects = tree.value("$objects");
    for (qsizetype i = 0; i < objects.items().size(); ++i) {
        if (objects.items().at(i).contains("beginning")) {
            PlistValue intervalObject = objects.items().at(i);
            intervalObject.insert("end", PlistValue::string("noon"));
            // The edit was made on a copy, so the entry goes back into the table and the table
            // back into the tree before it is written.
            objects.replace(i, intervalObject);
            // One damaged interval is enough, as the read has to fail as a whole.
            break;
        }
    }
    tree.insert("$objects", objects);
    QString error;
    EXPECT_EQ(KeyedUnarchiver::unarchivedRootObjectOfClass<CalendarSerializingFactory>(
                  BinaryPlistWriter::write(tree), SerializingFactory::recordClassRegistry(), &error),
              nullptr);
    EXPECT_FALSE(error.isEmpty());
}
