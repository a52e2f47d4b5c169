/*
 * Follows project settings into a ProjectSettingsSerializingFactory, through the archive and back
 * into a ProjectSettings object. RecordHost plays the document's part: it gives out calendar
 * identifiers, offers an address to compare and notes the settings handed to it by
 * deserializedSettings(). The tests start either from the full sample or from an empty record,
 * then change single fields or archive entries. They tell three outcomes apart: a missing key
 * gives zero, nothing or a default, a number of another kind is converted, and a value of the
 * wrong type makes the whole read fail.
 */
#include "RecordTestSupport.h"

#include "document/CalendarSerializingFactory.h"
#include "document/ColorSerializingFactory.h"
#include "document/SettingsSerializingFactory.h"
#include "model/CriticalPaths.h"

using namespace recordtest;

namespace {

// Settings in which every stored field differs from its default and from zero.
std::unique_ptr<ProjectSettings> sampleSettings(RecordHost *host)
{
    ProjectSettingsRecordValues values;
    // The scales and the position are fractions that single precision holds exactly, so they still
    // compare equal after being narrowed on reading.
    values.horizontalScale = 12.5;
    values.verticalScale = 44.0;
    values.timeMode = 3;
    values.positionX = 1234.5;
    values.positionY = 67.25;
    values.granularity = 4;
    values.leftLabelInfo = 2;
    values.rightLabelInfo = 5;
    values.leftLabelPrefix = 1;
    values.colorTheme = 3;
    values.timeOfDay = true;
    values.currency = "EUR";
    // Keys and values are parallel lists joined by position: unit 2 goes with 1800.0 and unit 6
    // with 6048000.0. Adding to one list means adding to the other at the same place.
    values.effortUnitConversionsKeys = {2, 3, 4, 5, 6};
    values.effortUnitConversionsValues = {1800.0, 25200.0, 126000.0, 504000.0, 6048000.0};
    values.durationFormatKeys = {0, 1, 2, 3, 4, 5, 6};
    values.durationFormatValues = {true, true, false, true, false, true, false};
    // Covers three units and not all seven as the duration format does, so a table with gaps is
    // stored too.
    values.effortFormatKeys = {0, 3, 6};
    values.effortFormatValues = QList<bool>{false, true, true};
    auto settings = ProjectSettings::initWithFactoryObject(values, host);
    auto calendar = VLCalendar::initWithDefaultsNight(host);
    // One day with special hours and one rest day fill the two lists that the round trip compares
    // besides the weekly plan.
    calendar->setExceptionIntervals({2026, 12, 24}, {TimeInterval::fromHoursMinutes(9, 0, 12, 0)});
    calendar->addRestDay({2026, 12, 31});
    // Different from the host's counter, which starts at 40. Finding 17 after reading shows that
    // the identifier came from the archive and was not drawn anew.
    calendar->setUniqueID(17);
    // The pointer is given away here, so changes to the calendar have to be made before this line.
    settings->setCalendar(std::move(calendar));
    // Print settings belong to the document itself, whereas the calendar above is tied to the
    // host.
    auto print = PrintSettings::initWithDefault(host->hostDocument());
    // 0.8 has no exact binary form, so the exact comparison in the round trip would fail if the
    // factor passed through single precision.
    print->setNsScalingFactor(0.8);
    print->setNsOrientation(1);
    print->setNsTopMargin(36.0);
    print->setNsBottomMargin(36.0);
    print->setNsLeftMargin(18.5);
    print->setNsRightMargin(20.0);
    // Gives the centre of the footer a tag to carry through the archive. The other parts of header
    // and footer that the round trip compares stay as initWithDefault() made them.
    print->footer()->setCenters({PrintSettingsHeader::tagItem(PrintSettingsHeader::kPageCountIdentifier)});
    settings->setPrintSettings(print);
    return settings;
}

// Reads the record back and attaches the host, which the archive does not hold.
// deserializedSettings() reports its result to that host, so the host has to be set first where a
// test looks at it. A refused record is returned as null.
std::shared_ptr<ProjectSettingsSerializingFactory> readBack(const ProjectSettingsSerializingFactory &record,
                                                            RecordHost *host, QString *error = nullptr)
{
    auto read = archivedAndRead<ProjectSettingsSerializingFactory>(record, error);
    if (read)
        read->setDocument(host);
    return read;
}

} // namespace

TEST(SettingsRecord, RoundTripKeepsEveryField)
{
    RecordHost host;
    const auto settings = sampleSettings(&host);
    const auto record = ProjectSettingsSerializingFactory::initWithSettings(*settings, &host);
    EXPECT_EQ(record->document(), &host);
    // The owner is passed on to the nested records: the calendar gets the host, the print settings
    // get the host's document.
    EXPECT_EQ(record->calendar()->document(), &host);
    EXPECT_EQ(record->printSettings()->document(), host.hostDocument());
    // These names and their order are the stored format. "granuality" is the spelling used in the
    // archive, while the accessors say granularity.
    EXPECT_EQ(rootKeys(KeyedArchiver::archivedDataWithRootObject(*record)),
              (QStringList{"horizontalScale", "currency", "verticalScale", "timeMode", "positionX", "positionY",
                           "granuality", "calendar", "criticalPaths", "printSettings", "effortUnitConversionsKeys",
                           "effortUnitConversionsValues", "durationFormatKeys", "durationFormatValues",
                           "effortFormatKeys", "effortFormatValues", "leftLabelInfo", "rightLabelInfo",
                           "leftLabelPrefix", "dateHoursDictionaryKeys", "dateHoursDictionaryValues", "colorTheme",
                           "timeOfDay"}));

    QString error;
    const auto read = readBack(*record, &host, &error);
    ASSERT_TRUE(read) << error.toStdString();
    // Numbers keep the kinds they were boxed as.
    EXPECT_EQ(read->horizontalScale().kind(), ArchiveValue::Kind::Float);
    EXPECT_EQ(read->verticalScale().kind(), ArchiveValue::Kind::Float);
    // Written in double precision, unlike the scales, although reading narrows the position to
    // single precision, as a later test shows.
    EXPECT_EQ(read->positionX().kind(), ArchiveValue::Kind::Double);
    for (const ArchiveValue &value : {read->timeMode(), read->granularity(), read->leftLabelInfo(), read->rightLabelInfo(),
                                      read->leftLabelPrefix(), read->colorTheme()})
        EXPECT_EQ(value.kind(), ArchiveValue::Kind::UnsignedInteger);
    EXPECT_EQ(read->timeOfDay().kind(), ArchiveValue::Kind::Bool);

    // Checked before rebuilding: setDocument() on the record that was read has to reach the nested
    // records too, because they come out of the archive without an owner.
    EXPECT_EQ(read->calendar()->document(), &host);
    EXPECT_EQ(read->printSettings()->document(), host.hostDocument());
    const auto rebuilt = read->deserializedSettings();
    // The host receives a plain pointer to the object returned here. The smart pointer in
    // `rebuilt` keeps the ownership.
    EXPECT_EQ(host.settings, rebuilt.get());
    EXPECT_EQ(rebuilt->document(), &host);
    EXPECT_EQ(rebuilt->horizontalScale(), 12.5f);
    // The stored 44 is answered by verticalScaleIOS(). verticalScale() gives 30 both here and for
    // the stored values 55 and none in the tests below.
    EXPECT_EQ(rebuilt->verticalScaleIOS(), 44.0f);
    EXPECT_EQ(rebuilt->verticalScale(), 30.0f);
    EXPECT_EQ(rebuilt->timeMode(), 3u);
    EXPECT_EQ(rebuilt->position(), QPointF(1234.5, 67.25));
    EXPECT_EQ(rebuilt->granularity(), 4u);
    EXPECT_EQ(rebuilt->currency().ISOcode(), "EUR");
    // The three tables are compared with those of the source settings, not with the key and value
    // lists that were passed in.
    EXPECT_EQ(rebuilt->effortUnitConversions(), settings->effortUnitConversions());
    EXPECT_EQ(rebuilt->durationFormat(), settings->durationFormat());
    EXPECT_EQ(rebuilt->effortFormat(), settings->effortFormat());
    EXPECT_EQ(rebuilt->leftLabelInfo(), 2u);
    EXPECT_EQ(rebuilt->rightLabelInfo(), 5u);
    EXPECT_EQ(rebuilt->leftLabelPrefix(), 1u);
    EXPECT_EQ(rebuilt->colorTheme(), 3u);
    EXPECT_TRUE(rebuilt->timeOfDay());

    ASSERT_TRUE(rebuilt->calendar());
    EXPECT_EQ(rebuilt->calendar()->document(), &host);
    EXPECT_EQ(rebuilt->calendar()->uniqueID(), 17);
    EXPECT_EQ(rebuilt->calendar()->title(), settings->calendar()->title());
    EXPECT_EQ(rebuilt->calendar()->workingPlanCalendar(), settings->calendar()->workingPlanCalendar());
    EXPECT_EQ(rebuilt->calendar()->workDayExceptions(), settings->calendar()->workDayExceptions());
    EXPECT_EQ(rebuilt->calendar()->restDays(), settings->calendar()->restDays());

    const auto &print = rebuilt->printSettings();
    ASSERT_TRUE(print);
    EXPECT_EQ(print->document(), host.hostDocument());
    EXPECT_EQ(print->nsScalingFactor(), 0.8);
    EXPECT_EQ(print->nsOrientation(), 1);
    EXPECT_EQ(print->nsTopMargin(), 36.0);
    EXPECT_EQ(print->nsBottomMargin(), 36.0);
    EXPECT_EQ(print->nsLeftMargin(), 18.5);
    EXPECT_EQ(print->nsRightMargin(), 20.0);
    // Compared with the source settings, since these parts were filled by default and not by
    // literals in sampleSettings().
    EXPECT_EQ(print->header()->lefts(), settings->printSettings()->header()->lefts());
    EXPECT_EQ(print->header()->rights(), settings->printSettings()->header()->rights());
    EXPECT_EQ(print->footer()->centers(), settings->printSettings()->footer()->centers());
    EXPECT_EQ(print->footer()->rights(), settings->printSettings()->footer()->rights());
    // The document has to reach the footer inside the print settings, one level further down.
    EXPECT_EQ(print->footer()->document(), host.hostDocument());
}

TEST(SettingsRecord, ReadingNarrowsAsTheSettingsTakeEachKey)
{
    struct Case
    {
        const char *name;
        void (*store)(ProjectSettingsSerializingFactory &);
        bool (*check)(const ProjectSettings &);
    };
    // Two results are easy to misread. 2^32 + 3 keeps its low 32 bits and gives 3. -1 keeps its
    // sign when it is widened again, so the time mode becomes the largest 64-bit value and not
    // 4294967295.
    const Case cases[] = {
        {"horizontal scale through single precision",
         [](ProjectSettingsSerializingFactory &r) { r.setHorizontalScale(ArchiveValue::fromDouble(0.1)); },
         [](const ProjectSettings &s) { return s.horizontalScale() == 0.1f; }},
        {"vertical scale is the stored row height, the model's is 30",
         [](ProjectSettingsSerializingFactory &r) { r.setVerticalScale(ArchiveValue::fromInt64(55)); },
         [](const ProjectSettings &s) { return s.verticalScaleIOS() == 55.0f && s.verticalScale() == 30.0f; }},
        {"time mode through 32 bits",
         [](ProjectSettingsSerializingFactory &r) { r.setTimeMode(ArchiveValue::fromUInt64((quint64(1) << 32) + 3)); },
         [](const ProjectSettings &s) { return s.timeMode() == 3u; }},
        {"negative time mode through 32 bits",
         [](ProjectSettingsSerializingFactory &r) { r.setTimeMode(ArchiveValue::fromInt64(-1)); },
         [](const ProjectSettings &s) { return s.timeMode() == quint64(qint64(-1)); }},
        {"position through single precision",
         [](ProjectSettingsSerializingFactory &r) {
             r.setPositionX(ArchiveValue::fromDouble(0.1));
             // 16777217 is 2^24 + 1, the first whole number that single precision cannot hold. It
             // becomes 16777216.
             r.setPositionY(ArchiveValue::fromDouble(16777217.0));
         },
         [](const ProjectSettings &s) {
             // QPointF compares with a small tolerance, but the rounding of both coordinates is
             // far larger than that, so an unnarrowed position would fail.
             return s.position() == QPointF(double(0.1f), 16777216.0);
         }},
        {"granularity stored as a real is an integer",
         [](ProjectSettingsSerializingFactory &r) { r.setGranularity(ArchiveValue::fromDouble(2.7)); },
         [](const ProjectSettings &s) { return s.granularity() == 2u; }},
        {"colour theme stored as a boolean",
         [](ProjectSettingsSerializingFactory &r) { r.setColorTheme(ArchiveValue::fromBool(true)); },
         [](const ProjectSettings &s) { return s.colorTheme() == 1u; }},
        {"time of day stored as a number",
         [](ProjectSettingsSerializingFactory &r) { r.setTimeOfDay(ArchiveValue::fromInt64(2)); },
         [](const ProjectSettings &s) { return s.timeOfDay(); }},
        {"unit shown stored as numbers",
         [](ProjectSettingsSerializingFactory &r) {
             // Neither list holds the kind that is written normally. The keys 2 and 4 come as a
             // signed and an unsigned integer, and the values 0 and 1.0 have to read as false and
             // true.
             r.setDurationFormatKeys(ArchiveValue::fromList({ArchiveValue::fromInt64(2), ArchiveValue::fromUInt64(4)}));
             r.setDurationFormatValues(ArchiveValue::fromList({ArchiveValue::fromInt64(0), ArchiveValue::fromDouble(1.0)}));
         },
         [](const ProjectSettings &s) { return s.durationFormat() == ProjectSettings::UnitFormat{{2, false}, {4, true}}; }},
    };
    for (const Case &c : cases) {
        // Each case gets its own host and an otherwise empty record, so nothing is left over from
        // the case before.
        RecordHost host;
        ProjectSettingsSerializingFactory record;
        c.store(record);
        QString error;
        const auto read = readBack(record, &host, &error);
        ASSERT_TRUE(read) << c.name << ": " << error.toStdString();
        // The rebuilt settings are a temporary that lasts until the end of this statement, so the
        // check has to run within it.
        EXPECT_TRUE(c.check(*read->deserializedSettings())) << c.name;
    }
}

TEST(SettingsRecord, MissingKeysReadAsZeroEmptyOrTheirDefaults)
{
    RecordHost host;
    // The record has no fields set, so what is found below comes from the reading rules alone.
    const auto read = readBack(ProjectSettingsSerializingFactory(), &host);
    ASSERT_TRUE(read);
    const auto rebuilt = read->deserializedSettings();
    EXPECT_EQ(rebuilt->horizontalScale(), 0.0f);
    EXPECT_EQ(rebuilt->verticalScaleIOS(), 0.0f);
    EXPECT_EQ(rebuilt->verticalScale(), 30.0f);
    EXPECT_EQ(rebuilt->timeMode(), 0u);
    EXPECT_EQ(rebuilt->position(), QPointF(0, 0));
    EXPECT_EQ(rebuilt->granularity(), 0u);
    EXPECT_EQ(rebuilt->calendar(), nullptr);
    // The code must be null, which QString tells apart from a text that is merely empty.
    EXPECT_TRUE(rebuilt->currency().ISOcode().isNull());
    // The two formats differ here: a missing duration format stays empty, while a missing effort
    // format is replaced by its default.
    EXPECT_TRUE(rebuilt->durationFormat().isEmpty());
    EXPECT_EQ(rebuilt->effortFormat(), ProjectSettings::defaultEffortFormat());
    EXPECT_EQ(rebuilt->leftLabelInfo(), 0u);
    EXPECT_EQ(rebuilt->rightLabelInfo(), 0u);
    EXPECT_EQ(rebuilt->leftLabelPrefix(), 0u);
    EXPECT_EQ(rebuilt->colorTheme(), 0u);
    EXPECT_FALSE(rebuilt->timeOfDay());
    // Missing critical-path and print settings get the defaults.
    ASSERT_NE(rebuilt->criticalPath(), nullptr);
    ASSERT_NE(rebuilt->printSettings(), nullptr);
    // The margin that default print settings have. The sample uses 36.0, so the two cannot be
    // mixed up.
    EXPECT_EQ(rebuilt->printSettings()->nsTopMargin(), 54.0);
    EXPECT_TRUE(read->dateHoursTable().isEmpty());

    // The effort format falls back to its default whenever its values are missing.
    const QByteArray full =
        KeyedArchiver::archivedDataWithRootObject(*ProjectSettingsSerializingFactory::initWithSettings(*sampleSettings(&host), &host));
    // This record and the next are rebuilt without a host, which deserializedSettings() accepts.
    const auto withoutValues = KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSettingsSerializingFactory>(
        withoutRootField(full, "effortFormatValues"), SerializingFactory::recordClassRegistry());
    ASSERT_TRUE(withoutValues);
    // The keys 0, 3 and 6 are still in the archive but have no effect without values. The whole
    // default table is used, with units 2 and 3 switched on.
    EXPECT_EQ(withoutValues->deserializedSettings()->effortFormat(),
              (ProjectSettings::UnitFormat{{0, false}, {1, false}, {2, true}, {3, true}, {4, false}, {5, false}, {6, false}}));
    const auto withoutCalendar = KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSettingsSerializingFactory>(
        withoutRootField(full, "calendar"), SerializingFactory::recordClassRegistry());
    ASSERT_TRUE(withoutCalendar);
    // A missing calendar is not replaced by a default one, unlike the critical-path and print
    // settings.
    EXPECT_EQ(withoutCalendar->deserializedSettings()->calendar(), nullptr);
}

TEST(SettingsRecord, StoredCriticalPathRecordIsRead)
{
    // Written by another writer: only two of the three keys.
    class StoredCriticalPaths : public KeyedArchivable
    {
    public:
        // With this name the registry reads the data as the application's own critical-path
        // record.
        QString archiveClassName() const override { return "CriticalPathsSerializingFactory"; }
        void encodeWithCoder(KeyedArchiver &coder) const override
        {
            // One field is a plain boolean and the other a nested record. The slack limit is not
            // written.
            coder.encodeBool(true, "enabled");
            coder.encodeObject(Color::initFromNSColor(VLColor(1.0f, 0.0f, 0.0f)), "color");
        }
        void initWithCoder(KeyedUnarchiver &) override {}
    };
    RecordHost host;
    auto record = ProjectSettingsSerializingFactory::initWithSettings(*sampleSettings(&host), &host);
    // Replaces the record that initWithSettings() made, so the archive holds the two fields
    // written above.
    record->setCriticalPaths(std::make_shared<StoredCriticalPaths>());
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*record);
    EXPECT_TRUE(rootKeys(archive).contains("criticalPaths"));
    QString error;
    const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSettingsSerializingFactory>(
        archive, SerializingFactory::recordClassRegistry(), &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_NE(read->criticalPaths(), nullptr);
    read->setDocument(&host);
    const auto settings = read->deserializedSettings();
    // Shows that the settings around the nested record were read as usual.
    EXPECT_EQ(settings->timeMode(), 3u);
    ASSERT_NE(settings->criticalPath(), nullptr);
    EXPECT_TRUE(settings->criticalPath()->enabled());
    EXPECT_EQ(settings->criticalPath()->storedColor().toQColor(), QColor(255, 0, 0));
    // The missing limit reads as a 64-bit integer zero, not as an invalid QVariant.
    EXPECT_EQ(settings->criticalPath()->slackLimit(), QVariant(qint64(0)));
}

TEST(SettingsRecord, UnequalTableListsPairUpToTheShorterAndLog)
{
    RecordHost host;
    auto record = ProjectSettingsSerializingFactory::initWithSettings(*sampleSettings(&host), &host);
    // Two keys now face the sample's five values. Pairs are formed in list order, so key 3 gets
    // 1800.0, key 2 gets 25200.0, and the last three values go unused.
    record->setEffortUnitConversionsKeys(ArchiveValue::fromList({ArchiveValue::fromInt64(3), ArchiveValue::fromInt64(2)}));
    // An empty ArchiveValue takes the list away altogether. The seven keys have nothing to pair
    // with, so the format comes out empty.
    record->setDurationFormatValues(ArchiveValue());
    // Unequal lists do not make the read fail, so the log is where the mismatch shows.
    LogCapture log;
    const auto rebuilt = readBack(*record, &host)->deserializedSettings();
    // Unit 3 takes the first stored length; the others keep their defaults.
    ProjectSettings::UnitConversions expected = ProjectSettings::defaultEffortUnitConversions();
    expected[3] = 1800.0;
    expected[2] = 25200.0;
    EXPECT_EQ(rebuilt->effortUnitConversions(), expected);
    EXPECT_TRUE(rebuilt->durationFormat().isEmpty());
    // The message has to name the table and give both counts, since the rebuilt settings no longer
    // show what was dropped.
    EXPECT_TRUE(log.contains("ProjectSettingsSerializingFactory: \"effortUnitConversions\" has 2 keys but 5 values"));
    EXPECT_TRUE(log.contains("ProjectSettingsSerializingFactory: \"durationFormat\" has 7 keys but 0 values"));
}

TEST(SettingsRecord, DayHoursListsSurviveAndUnusablePairsAreLeftOut)
{
    ProjectSettingsSerializingFactory record;
    // Three days in a row, 86400 seconds apart. The last has zero hours and has to be kept,
    // because zero is a value and not a missing entry.
    const WorkHoursTable table{{Date(0.0), 8.0f}, {Date(86400.0), 7.5f}, {Date(172800.0), 0.0f}};
    record.setDateHoursTable(table);
    const auto read = archivedAndRead<ProjectSettingsSerializingFactory>(record);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->dateHoursTable(), table);

    // The second pair fails on its key, which is text instead of a date, and the third on its
    // value, which is text instead of a number. The first pair, with 6.0 hours, remains.
    record.setDateHoursDictionaryKeys(ArchiveValue::fromList(
        {ArchiveValue::fromDate(Date(0.0)), ArchiveValue::fromString("Tuesday"), ArchiveValue::fromDate(Date(5.0))}));
    record.setDateHoursDictionaryValues(
        ArchiveValue::fromList({ArchiveValue::fromDouble(6.0), ArchiveValue::fromDouble(3.0), ArchiveValue::fromString("x")}));
    // Bad elements cost just their own pair here. In the duration format, by contrast, a text
    // element makes the whole record unreadable, as the next test shows.
    EXPECT_EQ(archivedAndRead<ProjectSettingsSerializingFactory>(record)->dateHoursTable(),
              (WorkHoursTable{{Date(0.0), 6.0f}}));
}

TEST(SettingsRecord, FieldsOfTheWrongKindAreRefused)
{
    RecordHost host;
    const QByteArray good =
        KeyedArchiver::archivedDataWithRootObject(*ProjectSettingsSerializingFactory::initWithSettings(*sampleSettings(&host), &host));
    // Each value replaces one field of a valid archive. A currency given as a number is not turned
    // into text, and a date is refused for timeOfDay although numbers are accepted there.
    const std::pair<const char *, PlistValue> cases[] = {
        {"horizontalScale", PlistValue::string("wide")},
        {"currency", PlistValue::integer(978)},
        {"timeMode", PlistValue::string("days")},
        {"printSettings", PlistValue::string("A4")},
        {"durationFormatKeys", PlistValue::real64(1.0)},
        {"dateHoursDictionaryKeys", PlistValue::string("today")},
        {"timeOfDay", PlistValue::date(0.0)},
    };
    // withRootField() adds the value as a new object and points the field at it, so other fields
    // that share the old object are unaffected.
    for (const auto &[key, value] : cases) {
        QString error;
        EXPECT_EQ(KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSettingsSerializingFactory>(
                      withRootField(good, key, value), SerializingFactory::recordClassRegistry(), &error),
                  nullptr)
            << key;
        EXPECT_FALSE(error.isEmpty()) << key;
    }
    // A table list holding text, and a nested record of the wrong class.
    auto textFormat = ProjectSettingsSerializingFactory::initWithSettings(*sampleSettings(&host), &host);
    // The field is still a list, as it should be, and it is the element inside that has the wrong
    // kind.
    textFormat->setDurationFormatValues(ArchiveValue::fromList({ArchiveValue::fromString("yes")}));
    EXPECT_EQ(archivedAndRead<ProjectSettingsSerializingFactory>(*textFormat), nullptr);

    PlistValue tree = *BinaryPlistReader::read(good);
    const qsizetype rootIndex = static_cast<qsizetype>(tree.value("$top").value("root").toUid());
    PlistValue objects = tree.value("$objects");
    PlistValue root = objects.items().at(rootIndex);
    // Points the calendar field at the stored print settings, a complete record of a known class
    // in the wrong place. The reference is copied by hand because withRootField() stores a new
    // value and does not reuse an object already there.
    root.insert("calendar", root.value("printSettings"));
    objects.replace(rootIndex, root);
    // Both levels have to be put back, the root into the object list and the list into the tree,
    // before the archive is written.
    tree.insert("$objects", objects);
    QString error;
    EXPECT_EQ(KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSettingsSerializingFactory>(
                  BinaryPlistWriter::write(tree), SerializingFactory::recordClassRegistry(), &error),
              nullptr);
    EXPECT_FALSE(error.isEmpty());
}
