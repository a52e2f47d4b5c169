/*
 * Carries a project's settings between the model, a record of boxed values and the keyed archive.
 * Saving runs from initWithSettings to encodeWithCoder; loading runs from initWithCoder through
 * setDocument to deserializedSettings, which unpacks the fields with recordValues. The host
 * document is not archived, so it has to be set after reading and before the rebuild, or the
 * nested parts are rebuilt without one. Dictionaries travel as parallel key and value lists. The
 * work-hours lists are the one part guarded by a mutex, and they are reached through their
 * accessors.
 */
#include "document/SettingsSerializingFactory.h"

#include "document/CriticalPathSerializingFactory.h"
#include "document/SerializingFactory.h"

#include <QMutexLocker>

namespace {

// Names this record in the log line that pairedCount writes when a dictionary's two lists differ
// in length.
const QString kRecordName = ProjectSettingsSerializingFactory::kClassName;

// The critical-path and print records take the document itself and not its host. A missing host
// gives a null document instead of a call through a null pointer.
VLDocument *hostDocument(ProjectSettingsHost *host)
{
    return host ? host->hostDocument() : nullptr;
}

// Key converter shared by the three unit dictionaries; unitCodeFrom is its counterpart when the
// lists are read back.
ArchiveValue unitCode(int code)
{
    return ArchiveValue::fromInt64(code);
}

int unitCodeFrom(const ArchiveValue &value)
{
    return value.toInt32();
}

} // namespace

// Copies the settings into boxed values, so later changes to those plain values do not reach the
// record. Critical paths and print settings are optional: without them the nested record stays
// null, and recordValues tests for that. The shown baseline is not taken from the settings and
// stays empty here.
std::shared_ptr<ProjectSettingsSerializingFactory> ProjectSettingsSerializingFactory::initWithSettings(
    const ProjectSettings &settings, ProjectSettingsHost *document)
{
    auto record = std::make_shared<ProjectSettingsSerializingFactory>();
    record->m_document = document;
    record->m_horizontalScale = ArchiveValue::fromFloat(settings.horizontalScale());
    // The record has a single vertical scale, and it is taken from verticalScaleIOS().
    record->m_verticalScale = ArchiveValue::fromFloat(settings.verticalScaleIOS());
    record->m_timeMode = ArchiveValue::fromUInt64(settings.timeMode());
    record->m_positionX = ArchiveValue::fromDouble(settings.position().x());
    record->m_positionY = ArchiveValue::fromDouble(settings.position().y());
    record->m_granularity = ArchiveValue::fromUInt64(settings.granularity());
    record->m_calendar = CalendarSerializingFactory::initWithCalendar(settings.calendar().get(), document);
    if (settings.criticalPath())
        record->m_criticalPaths =
            CriticalPathsSerializingFactory::initWithAnyCriticalPaths(*settings.criticalPath(), hostDocument(document));
    if (settings.printSettings())
        record->m_printSettings =
            PrintSettingsSerializingFactory::initWithPrinterSettings(*settings.printSettings(), hostDocument(document));
    // Just the ISO code is stored, a text such as "EUR"; recordValues hands the same text on for
    // the settings to resolve.
    record->m_currency = ArchiveValue::fromString(settings.currency().ISOcode());
    // Both lists are filled in one pass over the map, so value i belongs to key i. A map {1:
    // 3600.0, 2: 86400.0} becomes the keys [1, 2] and the values [3600.0, 86400.0]. The two format
    // maps below are stored the same way, with booleans as values.
    SerializingFactory::listsFromDictionary(settings.effortUnitConversions(), unitCode,
                                            [](double seconds) { return ArchiveValue::fromDouble(seconds); },
                                            &record->m_effortUnitConversionsKeys, &record->m_effortUnitConversionsValues);
    SerializingFactory::listsFromDictionary(settings.durationFormat(), unitCode,
                                            [](bool shown) { return ArchiveValue::fromBool(shown); },
                                            &record->m_durationFormatKeys, &record->m_durationFormatValues);
    SerializingFactory::listsFromDictionary(settings.effortFormat(), unitCode,
                                            [](bool shown) { return ArchiveValue::fromBool(shown); },
                                            &record->m_effortFormatKeys, &record->m_effortFormatValues);
    record->setDateHoursTable(settings.dateHoursTable());
    record->m_leftLabelInfo = ArchiveValue::fromUInt64(settings.leftLabelInfo());
    record->m_rightLabelInfo = ArchiveValue::fromUInt64(settings.rightLabelInfo());
    record->m_leftLabelPrefix = ArchiveValue::fromUInt64(settings.leftLabelPrefix());
    record->m_colorTheme = ArchiveValue::fromUInt64(settings.colorTheme());
    record->m_timeOfDay = ArchiveValue::fromBool(settings.timeOfDay());
    return record;
}

// Unboxes the fields into the plain structure that ProjectSettings is built from. The critical
// paths and print settings are rebuilt here on m_document, so the document must already be set;
// the calendar is passed on as values.
ProjectSettingsRecordValues ProjectSettingsSerializingFactory::recordValues() const
{
    ProjectSettingsRecordValues values;
    values.horizontalScale = m_horizontalScale.toFloat();
    values.verticalScale = m_verticalScale.toFloat();
    values.timeMode = m_timeMode.toInt64();
    values.positionX = m_positionX.toDouble();
    values.positionY = m_positionY.toDouble();
    values.granularity = m_granularity.toUInt64();
    values.leftLabelInfo = m_leftLabelInfo.toUInt64();
    values.rightLabelInfo = m_rightLabelInfo.toUInt64();
    values.leftLabelPrefix = m_leftLabelPrefix.toUInt64();
    values.colorTheme = m_colorTheme.toUInt64();
    values.timeOfDay = m_timeOfDay.toBool();
    values.currency = m_currency.toString();
    if (m_calendar)
        values.calendar = m_calendar->recordValues(); // rebuilt by the settings, on their document
    // Pairs beyond the shorter list are dropped with a log line, so damaged lists still give keys
    // and values of equal length.
    SerializingFactory::dictionaryFromLists(
        m_effortUnitConversionsKeys, m_effortUnitConversionsValues, kRecordName, QStringLiteral("effortUnitConversions"),
        unitCodeFrom, [](const ArchiveValue &value) { return value.toDouble(); }, &values.effortUnitConversionsKeys,
        &values.effortUnitConversionsValues);
    SerializingFactory::dictionaryFromLists(
        m_durationFormatKeys, m_durationFormatValues, kRecordName, QStringLiteral("durationFormat"), unitCodeFrom,
        [](const ArchiveValue &value) { return value.toBool(); }, &values.durationFormatKeys,
        &values.durationFormatValues);
    // Runs only if effort format values were stored. Otherwise the effort format in the result
    // keeps its initial state, and keys stored without values cause no mismatch log.
    if (!m_effortFormatValues.isNull()) {
        QList<bool> shown;
        SerializingFactory::dictionaryFromLists(
            m_effortFormatKeys, m_effortFormatValues, kRecordName, QStringLiteral("effortFormat"), unitCodeFrom,
            [](const ArchiveValue &value) { return value.toBool(); }, &values.effortFormatKeys, &shown);
        values.effortFormatValues = shown;
    }
    // The chart's own cache is built again for its drawn period; the stored table comes back as it was.
    values.dateHoursDictionary = nullptr;
    values.dateHoursTable = dateHoursTable();
    // Without a stored record the settings fall back to the document's default critical-path settings.
    values.criticalPaths = nullptr;
    // The cast gives null both when no record is stored and when it is of another class; in either
    // case the critical paths stay null. The nested record is bound to the document first, because
    // setDocument on this record does not do that for it. The binding changes the shared nested
    // record even though this method is const.
    if (const auto paths = std::dynamic_pointer_cast<CriticalPathsSerializingFactory>(m_criticalPaths)) {
        paths->setDocument(hostDocument(m_document));
        values.criticalPaths = paths->deserializedAnyCriticalPaths();
    }
    if (m_printSettings)
        values.printSettings = PrintSettings::initWithFactoryObject(*m_printSettings, hostDocument(m_document));
    return values;
}

// Needs setDocument to have run if the record came from an archive, since the host goes both into
// the nested rebuilds and into the settings themselves.
std::unique_ptr<ProjectSettings> ProjectSettingsSerializingFactory::deserializedSettings() const
{
    return ProjectSettings::initWithFactoryObject(recordValues(), m_document);
}

// Reaches the nested records that exist at the time of the call, so it belongs after
// initWithCoder, which replaces them. The critical paths are left out because recordValues binds
// them just before their rebuild.
void ProjectSettingsSerializingFactory::setDocument(ProjectSettingsHost *document)
{
    m_document = document;
    if (m_calendar)
        m_calendar->setDocument(document);
    if (m_printSettings)
        m_printSettings->setDocument(hostDocument(document));
}

// Returns a copy taken under the lock, so the caller can work on it after the lock is released.
// QMutex is not recursive by default: code that already holds m_dateHoursLock must not call this
// or the other accessors, or it would block itself.
ArchiveValue ProjectSettingsSerializingFactory::dateHoursDictionaryKeys() const
{
    QMutexLocker locker(&m_dateHoursLock);
    return m_dateHoursDictionaryKeys;
}

// Replaces the keys alone. To change keys and values as one step use setDateHoursTable, which
// assigns both under a single lock.
void ProjectSettingsSerializingFactory::setDateHoursDictionaryKeys(const ArchiveValue &value)
{
    QMutexLocker locker(&m_dateHoursLock);
    m_dateHoursDictionaryKeys = value;
}

ArchiveValue ProjectSettingsSerializingFactory::dateHoursDictionaryValues() const
{
    QMutexLocker locker(&m_dateHoursLock);
    return m_dateHoursDictionaryValues;
}

void ProjectSettingsSerializingFactory::setDateHoursDictionaryValues(const ArchiveValue &value)
{
    QMutexLocker locker(&m_dateHoursLock);
    m_dateHoursDictionaryValues = value;
}

// Builds the table from copies of the two lists, so the conversion runs without holding the lock.
WorkHoursTable ProjectSettingsSerializingFactory::dateHoursTable() const
{
    const ArchiveValue keys = dateHoursDictionaryKeys();
    const ArchiveValue values = dateHoursDictionaryValues();
    const qsizetype count = SerializingFactory::pairedCount(keys, values, kRecordName, QStringLiteral("dateHoursDictionary"));
    WorkHoursTable table;
    for (qsizetype i = 0; i < count; ++i) {
        const OptionalDate day = keys.toList().at(i).toDate();
        const ArchiveValue &hours = values.toList().at(i);
        // Reading checks just that the keys and values are lists, so the items are checked here. A
        // pair with a key that is not a date or a value that is not a number is skipped without a
        // log line: keys [day A, "x", day B] with values [8, 4, 7.5] give day A 8 hours and day B
        // 7.5.
        if (day && hours.isNumber())
            table.insert(*day, hours.toFloat());
    }
    return table;
}

// Converts the table into local lists before taking the lock, so the lock covers just the two
// assignments. Holding it across both means no other thread can take the lock between the new keys
// and the new values.
void ProjectSettingsSerializingFactory::setDateHoursTable(const WorkHoursTable &table)
{
    ArchiveValue keys;
    ArchiveValue values;
    SerializingFactory::listsFromDictionary(
        table, [](Date day) { return ArchiveValue::fromDate(day); },
        [](float hours) { return ArchiveValue::fromFloat(hours); }, &keys, &values);
    QMutexLocker locker(&m_dateHoursLock);
    m_dateHoursDictionaryKeys = keys;
    m_dateHoursDictionaryValues = values;
}

// The key texts are part of the stored format and must match those in initWithCoder letter for
// letter; a key changed on one side alone would no longer be found on the other.
void ProjectSettingsSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(m_horizontalScale, QStringLiteral("horizontalScale"));
    coder.encodeObject(m_currency, QStringLiteral("currency"));
    coder.encodeObject(m_verticalScale, QStringLiteral("verticalScale"));
    coder.encodeObject(m_timeMode, QStringLiteral("timeMode"));
    coder.encodeObject(m_positionX, QStringLiteral("positionX"));
    coder.encodeObject(m_positionY, QStringLiteral("positionY"));
    // The stored key is "granuality", unlike the field's name, and initWithCoder reads the same
    // spelling. Correcting it would lose the value from archives already written.
    coder.encodeObject(m_granularity, QStringLiteral("granuality"));
    coder.encodeObject(m_calendar, QStringLiteral("calendar"));
    coder.encodeObject(m_criticalPaths, QStringLiteral("criticalPaths"));
    coder.encodeObject(m_printSettings, QStringLiteral("printSettings"));
    coder.encodeObject(m_effortUnitConversionsKeys, QStringLiteral("effortUnitConversionsKeys"));
    coder.encodeObject(m_effortUnitConversionsValues, QStringLiteral("effortUnitConversionsValues"));
    coder.encodeObject(m_durationFormatKeys, QStringLiteral("durationFormatKeys"));
    coder.encodeObject(m_durationFormatValues, QStringLiteral("durationFormatValues"));
    coder.encodeObject(m_effortFormatKeys, QStringLiteral("effortFormatKeys"));
    coder.encodeObject(m_effortFormatValues, QStringLiteral("effortFormatValues"));
    coder.encodeObject(m_leftLabelInfo, QStringLiteral("leftLabelInfo"));
    coder.encodeObject(m_rightLabelInfo, QStringLiteral("rightLabelInfo"));
    coder.encodeObject(m_leftLabelPrefix, QStringLiteral("leftLabelPrefix"));
    // Read through the locking accessors and not from the fields, because the table may be
    // replaced while the record is being written.
    coder.encodeObject(dateHoursDictionaryKeys(), QStringLiteral("dateHoursDictionaryKeys"));
    coder.encodeObject(dateHoursDictionaryValues(), QStringLiteral("dateHoursDictionaryValues"));
    coder.encodeObject(m_colorTheme, QStringLiteral("colorTheme"));
    coder.encodeObject(m_timeOfDay, QStringLiteral("timeOfDay"));
    // Written only when a baseline name is set, so an archive without one does not contain the key
    // at all.
    if (!m_shownBaseline.isNull())
        coder.encodeObject(m_shownBaseline, QStringLiteral("shownBaseline"));
}

// Fills the fields with the kind of each one checked by the coder, but converts nothing; that is
// left to recordValues. The document is not touched, so the caller sets it afterwards.
void ProjectSettingsSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    using Kind = ArchiveValue::Kind;
    m_horizontalScale = coder.decodeObjectForKey(QStringLiteral("horizontalScale"), Kind::Float);
    m_currency = coder.decodeObjectForKey(QStringLiteral("currency"), Kind::String);
    m_verticalScale = coder.decodeObjectForKey(QStringLiteral("verticalScale"), Kind::Float);
    m_timeMode = coder.decodeObjectForKey(QStringLiteral("timeMode"), Kind::UnsignedInteger);
    m_positionX = coder.decodeObjectForKey(QStringLiteral("positionX"), Kind::Double);
    m_positionY = coder.decodeObjectForKey(QStringLiteral("positionY"), Kind::Double);
    m_granularity = coder.decodeObjectForKey(QStringLiteral("granuality"), Kind::UnsignedInteger);
    // Nested records are asked for by class, so that recordValues and setDocument can use them
    // without checking their type again.
    m_calendar = coder.decodeObjectOfClassForKey<CalendarSerializingFactory>(QStringLiteral("calendar"));
    m_criticalPaths = coder.decodeObjectOfClassForKey<CriticalPathsSerializingFactory>(QStringLiteral("criticalPaths"));
    m_printSettings = coder.decodeObjectOfClassForKey<PrintSettingsSerializingFactory>(QStringLiteral("printSettings"));
    // The unit dictionaries have their items checked while reading, unlike the work-hours lists
    // below: an item that is not a number stops the reading. The number kind itself is free, so
    // format values stored as 1 and 0 pass and become booleans in recordValues.
    m_effortUnitConversionsKeys =
        SerializingFactory::decodeListOfKind(coder, QStringLiteral("effortUnitConversionsKeys"), Kind::Integer);
    m_effortUnitConversionsValues =
        SerializingFactory::decodeListOfKind(coder, QStringLiteral("effortUnitConversionsValues"), Kind::Double);
    m_durationFormatKeys = SerializingFactory::decodeListOfKind(coder, QStringLiteral("durationFormatKeys"), Kind::Integer);
    m_durationFormatValues =
        SerializingFactory::decodeListOfKind(coder, QStringLiteral("durationFormatValues"), Kind::Bool);
    m_effortFormatKeys = SerializingFactory::decodeListOfKind(coder, QStringLiteral("effortFormatKeys"), Kind::Integer);
    m_effortFormatValues = SerializingFactory::decodeListOfKind(coder, QStringLiteral("effortFormatValues"), Kind::Bool);
    m_leftLabelInfo = coder.decodeObjectForKey(QStringLiteral("leftLabelInfo"), Kind::UnsignedInteger);
    m_rightLabelInfo = coder.decodeObjectForKey(QStringLiteral("rightLabelInfo"), Kind::UnsignedInteger);
    m_leftLabelPrefix = coder.decodeObjectForKey(QStringLiteral("leftLabelPrefix"), Kind::UnsignedInteger);
    // Checked item by item where the table is used (dateHoursTable).
    setDateHoursDictionaryKeys(coder.decodeObjectForKey(QStringLiteral("dateHoursDictionaryKeys"), Kind::List));
    setDateHoursDictionaryValues(coder.decodeObjectForKey(QStringLiteral("dateHoursDictionaryValues"), Kind::List));
    m_colorTheme = coder.decodeObjectForKey(QStringLiteral("colorTheme"), Kind::UnsignedInteger);
    m_timeOfDay = coder.decodeObjectForKey(QStringLiteral("timeOfDay"), Kind::Bool);
    // Kept in the record alone: recordValues does not hand it to the settings, and encodeWithCoder
    // writes it again if it was present.
    m_shownBaseline = coder.decodeObjectForKey(QStringLiteral("shownBaseline"), Kind::String);
}
