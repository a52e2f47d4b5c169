/*
 * Converts a working-time calendar to archive values and back, with the record's fields as the
 * halfway form. Saving runs initWithCalendar() and then encodeWithCoder(); loading runs
 * initWithCoder(), which checks the shape of the lists and reports bad input to the unarchiver,
 * and then deserializedCalendar(), which builds on recordValues(). The weekly plan and the
 * exceptions are each stored as two parallel lists, so position alone ties a day to its intervals.
 * The document is not archived: a freshly read record has none until setDocument() is called.
 */
#include "document/CalendarSerializingFactory.h"

#include "document/SerializingFactory.h"

namespace {

// Copying another static at start-up works because the inline kClassName is defined earlier in
// this translation unit, through the header, and so is initialised first.
const QString kRecordName = CalendarSerializingFactory::kClassName;

// Intervals keep their order, each wrapped in its own TimeIntervalCoder.
ArchiveValue intervalsToArchive(const TimeIntervalList &intervals)
{
    QList<ArchiveValue> items;
    items.reserve(intervals.size());
    for (const TimeInterval &interval : intervals)
        items.append(ArchiveValue::fromObject(TimeIntervalCoder::initWithInterval(interval)));
    return ArchiveValue::fromList(items);
}

// Items that are not TimeIntervalCoder objects are skipped, so the result can be shorter than the
// list. Lists that came through initWithCoder() have already been checked for this; the test
// matters for values put in through the setters.
TimeIntervalList intervalsFromArchive(const ArchiveValue &list)
{
    TimeIntervalList intervals;
    intervals.reserve(list.toList().size());
    for (const ArchiveValue &item : list.toList()) {
        if (const auto coder = item.toObject<TimeIntervalCoder>())
            intervals.append(coder->interval());
    }
    return intervals;
}

ArchiveValue daysToArchive(const QList<CalendarDay> &days)
{
    QList<ArchiveValue> items;
    items.reserve(days.size());
    for (const CalendarDay &day : days)
        items.append(ArchiveValue::fromDateComponents(day.toComponents()));
    return ArchiveValue::fromList(items);
}

// Serves the exception keys and the rest days alike, as both are stored as date components.
CalendarDay dayFromArchive(const ArchiveValue &value)
{
    return CalendarDay::fromComponents(value.toDateComponents());
}

// A list whose items are lists of intervals: checked here, as the generic reader checks one level.
ArchiveValue decodeListOfIntervalLists(KeyedUnarchiver &coder, const QString &key)
{
    const ArchiveValue lists = coder.decodeObjectForKey(key, ArchiveValue::Kind::List);
    for (const ArchiveValue &list : lists.toList()) {
        const bool isList = list.kind() == ArchiveValue::Kind::List || list.kind() == ArchiveValue::Kind::Set;
        // Starting from isList makes an item that is no list fail even when the inner loop has
        // nothing to visit. An empty inner list passes: with intervals a and b, [[a, b], []] is
        // accepted and [[a], 5] is not.
        bool intervalsOnly = isList;
        for (const ArchiveValue &item : list.toList())
            intervalsOnly = intervalsOnly && item.toObject<TimeIntervalCoder>() != nullptr;
        // One bad item rejects the entire value: the caller gets a null value, not the part that
        // was good, and the coder is told why.
        if (!intervalsOnly) {
            coder.failWithError(QStringLiteral("The list \"%1\" of a calendar holds something other than lists "
                                               "of working intervals.")
                                    .arg(key));
            return ArchiveValue();
        }
    }
    return lists;
}

// The ends of a working interval count as seconds from the start of a day: hours, minutes and
// seconds that add up to more than a day (or less than nothing) would put the interval days away.
bool isTimeOfDay(const ArchiveValue &value)
{
    // A side that was never set is null and has to pass, or an interval with one open side could
    // not be read back.
    if (value.isNull())
        return true;
    const DateComponents c = value.toDateComponents();
    // An unset field adds 0, so the number that marks it as unset never enters the sum. The units
    // are doubles, which keeps a huge hour count from overflowing an int.
    const auto seconds = [](int field, double unit) { return DateComponents::isSet(field) ? field * unit : 0.0; };
    // Only the sum is tested, not each field: 8 hours 30 minutes give 28800 + 1800 = 30600, and 90
    // minutes without an hour give 5400. The upper limit is included, so an interval may end
    // exactly at kEndOfDay.
    const double total = seconds(c.hour, 3600.0) + seconds(c.minute, 60.0) + seconds(c.second, 1.0);
    return total >= 0.0 && total <= TimeInterval::kEndOfDay;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// TimeIntervalCoder

std::shared_ptr<TimeIntervalCoder> TimeIntervalCoder::initWithInterval(const TimeInterval &interval)
{
    auto coder = std::make_shared<TimeIntervalCoder>();
    // beginningDate() and endDate() serve only as the test for presence; what is stored are the
    // components from beginning() and end().
    if (interval.beginningDate())
        coder->m_beginning = ArchiveValue::fromDateComponents(interval.beginning());
    if (interval.endDate())
        coder->m_end = ArchiveValue::fromDateComponents(interval.end());
    return coder;
}

TimeInterval TimeIntervalCoder::interval() const
{
    TimeInterval interval;
    // A null side skips its setter, so the new interval keeps its default state there.
    if (!m_beginning.isNull())
        interval.setBeginning(m_beginning.toDateComponents());
    if (!m_end.isNull())
        interval.setEnd(m_end.toDateComponents());
    return interval;
}

void TimeIntervalCoder::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(m_beginning, QStringLiteral("beginning"));
    coder.encodeObject(m_end, QStringLiteral("end"));
}

void TimeIntervalCoder::initWithCoder(KeyedUnarchiver &coder)
{
    m_beginning = coder.decodeObjectForKey(QStringLiteral("beginning"), ArchiveValue::Kind::DateComponents);
    m_end = coder.decodeObjectForKey(QStringLiteral("end"), ArchiveValue::Kind::DateComponents);
    // Both sides are cleared even when only one is out of range, so no half interval remains. A
    // beginning of 8:00 with an end of 30 hours (108000 seconds) leaves neither.
    if (!isTimeOfDay(m_beginning) || !isTimeOfDay(m_end)) {
        coder.failWithError(QStringLiteral("A working interval in the archive does not lie within one day."));
        m_beginning = ArchiveValue();
        m_end = ArchiveValue();
    }
}

// ---------------------------------------------------------------------------------------------------
// CalendarSerializingFactory

std::shared_ptr<CalendarSerializingFactory> CalendarSerializingFactory::initWithCalendar(const VLCalendar *calendar,
                                                                                         VLCalendarHost *document)
{
    if (!calendar)
        return nullptr;
    auto record = std::make_shared<CalendarSerializingFactory>();
    // This is a plain pointer that the record does not own, so the document must outlive any later
    // deserializedCalendar() call.
    record->m_document = document;
    // The lambda converts the key and intervalsToArchive() the value. A weekday 2 with 9:00 to
    // 13:00 and 14:00 to 18:00 becomes the key 2 and, at the same position in the other list, a
    // list of two TimeIntervalCoder objects.
    SerializingFactory::listsFromDictionary(
        calendar->workingPlanCalendar(), [](int weekday) { return ArchiveValue::fromInt64(weekday); },
        intervalsToArchive, &record->m_workingPlanCalendarKeys, &record->m_workingPlanCalendarValues);
    SerializingFactory::listsFromDictionary(
        calendar->workDayExceptions(),
        [](const CalendarDay &day) { return ArchiveValue::fromDateComponents(day.toComponents()); },
        intervalsToArchive, &record->m_workDayExceptionsKeys, &record->m_workDayExceptionsValues);
    record->m_restDays = daysToArchive(calendar->restDays());
    record->m_isBaseCalendar = ArchiveValue::fromBool(calendar->isBaseCalendar());
    record->m_title = ArchiveValue::fromString(calendar->title());
    // Without a base calendar the field stays null, which recordValues() leaves as unset; storing
    // 0 instead would come back as a base calendar with the identifier 0.
    if (calendar->baseCalendarID())
        record->m_baseCalendarID = ArchiveValue::fromInt64(*calendar->baseCalendarID());
    record->m_uniqueID = ArchiveValue::fromInt64(calendar->uniqueID());
    return record;
}

VLCalendarRecordValues CalendarSerializingFactory::recordValues() const
{
    VLCalendarRecordValues values;
    // Undoes the split made in initWithCalendar(): the same pairs of fields, with converters for
    // the other direction.
    SerializingFactory::dictionaryFromLists(
        m_workingPlanCalendarKeys, m_workingPlanCalendarValues, kRecordName, QStringLiteral("workingPlanCalendar"),
        [](const ArchiveValue &key) { return int(key.toInt32()); }, intervalsFromArchive,
        &values.workingPlanCalendarKeys, &values.workingPlanCalendarValues);
    SerializingFactory::dictionaryFromLists(
        m_workDayExceptionsKeys, m_workDayExceptionsValues, kRecordName, QStringLiteral("workDayExceptions"),
        dayFromArchive, intervalsFromArchive, &values.workDayExceptionsKeys, &values.workDayExceptionsValues);
    for (const ArchiveValue &day : m_restDays.toList())
        values.restDays.append(dayFromArchive(day));
    // A null flag or identifier leaves the default of VLCalendarRecordValues in place instead of
    // overwriting it with a converted null.
    if (!m_isBaseCalendar.isNull())
        values.isBaseCalendar = m_isBaseCalendar.toBool();
    values.title = m_title.toString();
    if (!m_uniqueID.isNull())
        values.uniqueID = m_uniqueID.toInt64();
    if (!m_baseCalendarID.isNull())
        values.baseCalendarID = m_baseCalendarID.toInt64();
    return values;
}

std::unique_ptr<VLCalendar> CalendarSerializingFactory::deserializedCalendar() const
{
    // The values are a local passed by pointer, so the calendar must not hold on to that pointer
    // after the call.
    const VLCalendarRecordValues values = recordValues();
    return VLCalendar::initWithFactoryObject(&values, m_document);
}

void CalendarSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(m_workingPlanCalendarKeys, QStringLiteral("workingPlanCalendarKeys"));
    coder.encodeObject(m_workingPlanCalendarValues, QStringLiteral("workingPlanCalendarValues"));
    coder.encodeObject(m_workDayExceptionsKeys, QStringLiteral("workDayExceptionsKeys"));
    // This spelling is part of the stored format. initWithCoder() asks for the same key, and
    // changing it would leave the exceptions in existing archives unread.
    coder.encodeObject(m_workDayExceptionsValues, QStringLiteral("workDayExceptionsValuas"));
    coder.encodeObject(m_restDays, QStringLiteral("restDays"));
    coder.encodeObject(m_isBaseCalendar, QStringLiteral("isBaseCalendar"));
    coder.encodeObject(m_title, QStringLiteral("title"));
    coder.encodeObject(m_baseCalendarID, QStringLiteral("baseCalendarID"));
    coder.encodeObject(m_uniqueID, QStringLiteral("uniqueID"));
}

void CalendarSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    using Kind = ArchiveValue::Kind;
    // The keys are one level deep, so the generic check is enough for them; the value lists hold
    // lists and need decodeListOfIntervalLists().
    m_workingPlanCalendarKeys =
        SerializingFactory::decodeListOfKind(coder, QStringLiteral("workingPlanCalendarKeys"), Kind::Integer);
    m_workingPlanCalendarValues = decodeListOfIntervalLists(coder, QStringLiteral("workingPlanCalendarValues"));
    m_workDayExceptionsKeys =
        SerializingFactory::decodeListOfKind(coder, QStringLiteral("workDayExceptionsKeys"), Kind::DateComponents);
    m_workDayExceptionsValues = decodeListOfIntervalLists(coder, QStringLiteral("workDayExceptionsValuas"));
    m_restDays = SerializingFactory::decodeListOfKind(coder, QStringLiteral("restDays"), Kind::DateComponents);
    m_isBaseCalendar = coder.decodeObjectForKey(QStringLiteral("isBaseCalendar"), Kind::Bool);
    m_title = SerializingFactory::decodeBoundedText(coder, QStringLiteral("title"), TextBounds::kName, kRecordName);
    m_baseCalendarID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("baseCalendarID"), kRecordName);
    m_uniqueID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("uniqueID"), kRecordName);
}
