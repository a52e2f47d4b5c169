/*
 * Checks the print settings model, its defaults and its keyed-archive record. Most tests turn
 * settings into a PrintSettingsSerializingFactory, archive it to a binary property list, read it
 * back and rebuild the settings with archivedAndRead(). Others open the property list itself, to
 * check how values are stored or to damage single fields and see the reader refuse them. The last
 * tests cover the conversion of zone items and the mapping between tag identifiers and titles.
 */
#include <gtest/gtest.h>

#include "model/PrintSettings.h"
#include "platform/BinaryPlistReader.h"
#include "platform/BinaryPlistWriter.h"

namespace {

// Stands for a document: only its address is compared.
VLDocument *fakeDocument()
{
    // Static, so each call returns the same address and equality checks work across calls. One
    // char is no document: the pointer must never be dereferenced.
    static char storage;
    return reinterpret_cast<VLDocument *>(&storage);
}

// The unarchiver builds objects through this registry, so both the good and the damaged archives
// are read with the same set of classes.
KeyedClassRegistry printRegistry()
{
    KeyedClassRegistry registry;
    PrintSettingsSerializingFactory::registerClasses(registry);
    return registry;
}

// Returns null when the unarchiver refuses the data, with the reason in error if the caller passed
// one.
std::shared_ptr<PrintSettings> archivedAndRead(const PrintSettingsSerializingFactory &record, QString *error = nullptr)
{
    const auto read = KeyedUnarchiver::unarchivedRootObjectOfClass<PrintSettingsSerializingFactory>(
        KeyedArchiver::archivedDataWithRootObject(record), printRegistry(), error);
    if (!read)
        return nullptr;
    // Must come before the settings are rebuilt: the document reaches them, their header and their
    // footer from the record. Records made with a null document still produce settings that point
    // to this one.
    read->setDocument(fakeDocument());
    return read->deserializedPrintSettings();
}

// Builds a zone of exactly one tag item, the form in which the default zones are filled.
QList<PrintHeaderItem> tags(const QString &identifier)
{
    return {PrintSettingsHeader::tagItem(identifier)};
}

} // namespace

TEST(PrintSettings, NewDocumentDefaults)
{
    // The title, edit time and page number tags belong to the defaults of the whole settings. A
    // header made by its own initWithDefault, at the end of this test, has three empty zones.
    const auto settings = PrintSettings::initWithDefault(fakeDocument());
    EXPECT_EQ(settings->nsScalingFactor(), 1.0);
    EXPECT_EQ(settings->nsOrientation(), 0);
    EXPECT_EQ(settings->nsTopMargin(), 54.0);
    EXPECT_EQ(settings->nsBottomMargin(), 54.0);
    EXPECT_EQ(settings->nsLeftMargin(), 36.0);
    EXPECT_EQ(settings->nsRightMargin(), 36.0);
    EXPECT_EQ(settings->document(), fakeDocument());
    EXPECT_EQ(settings->header()->lefts(), tags("TQProjectTitleHeaderIdentifier"));
    EXPECT_TRUE(settings->header()->centers().isEmpty());
    EXPECT_EQ(settings->header()->rights(), tags("TQLastEditTimeHeaderIdentifier"));
    EXPECT_TRUE(settings->footer()->lefts().isEmpty());
    EXPECT_TRUE(settings->footer()->centers().isEmpty());
    EXPECT_EQ(settings->footer()->rights(), tags("TQPageNumberHeaderIdentifier"));
    EXPECT_EQ(settings->header()->lefts().first().value("type").toString(), "tags");
    EXPECT_EQ(settings->footer()->document(), fakeDocument());

    const auto empty = PrintSettingsHeader::initWithDefault(fakeDocument());
    EXPECT_TRUE(empty->lefts().isEmpty() && empty->centers().isEmpty() && empty->rights().isEmpty());
}

TEST(PrintSettings, RecordRoundTripKeepsEveryField)
{
    const auto settings = PrintSettings::initWithDefault(nullptr);
    // Each number differs from its default and the four margins differ from each other, so a lost
    // field or two swapped margins would show. 0.8 and 0.1 have no exact binary form, so the exact
    // comparisons below also fail if a value passes through a narrower type than double.
    settings->setNsScalingFactor(0.8);
    settings->setNsOrientation(1);
    settings->setNsTopMargin(36.0);
    settings->setNsBottomMargin(12.25);
    settings->setNsLeftMargin(0.1);
    settings->setNsRightMargin(72.5);
    // Six zones with six different tags, so that no mix-up between zones or between header and
    // footer can go unnoticed.
    settings->header()->setLefts(tags("TQPrintTimeHeaderIdentifier"));
    settings->header()->setCenters(tags("TQPathFileHeaderIdentifier"));
    settings->header()->setRights(tags("TQPageCountHeaderIdentifier"));
    settings->footer()->setLefts(tags("TQProjectTitleHeaderIdentifier"));
    settings->footer()->setCenters(tags("TQLastEditTimeHeaderIdentifier"));
    settings->footer()->setRights(tags("TQPageNumberHeaderIdentifier"));

    const auto record = PrintSettingsSerializingFactory::initWithPrinterSettings(*settings, fakeDocument());
    // The settings were made with a null document; the record and its header take the one passed
    // as second argument.
    EXPECT_EQ(record->document(), fakeDocument());
    EXPECT_EQ(record->header()->document(), fakeDocument());
    QString error;
    const auto read = archivedAndRead(*record, &error);
    ASSERT_TRUE(read) << error.toStdString();

    EXPECT_EQ(read->nsScalingFactor(), 0.8);
    EXPECT_EQ(read->nsOrientation(), 1);
    EXPECT_EQ(read->nsTopMargin(), 36.0);
    EXPECT_EQ(read->nsBottomMargin(), 12.25);
    EXPECT_EQ(read->nsLeftMargin(), 0.1);
    EXPECT_EQ(read->nsRightMargin(), 72.5);
    EXPECT_EQ(read->document(), fakeDocument());
    const std::pair<const std::shared_ptr<PrintSettingsHeader> &, const std::shared_ptr<PrintSettingsHeader> &> pairs[] = {
        {read->header(), settings->header()}, {read->footer(), settings->footer()}};
    for (const auto &[rebuilt, original] : pairs) {
        EXPECT_EQ(rebuilt->lefts(), original->lefts());
        EXPECT_EQ(rebuilt->centers(), original->centers());
        EXPECT_EQ(rebuilt->rights(), original->rights());
        EXPECT_EQ(rebuilt->document(), fakeDocument());
    }
}

TEST(PrintSettings, RecordStoresNumbersWithTheirKindsUnderTheirKeys)
{
    const auto record = PrintSettingsSerializingFactory::initWithPrinterSettings(*PrintSettings::initWithDefault(nullptr), nullptr);
    const std::optional<PlistValue> tree = BinaryPlistReader::read(KeyedArchiver::archivedDataWithRootObject(*record));
    ASSERT_TRUE(tree);
    const QList<PlistValue> &objects = tree->value("$objects").items();
    // In a keyed archive "$top" names the root by its index into "$objects", and objects refer to
    // each other by such Uid indexes. Each lookup below follows one of these references.
    const PlistValue &root = objects.at(static_cast<qsizetype>(tree->value("$top").value("root").toUid()));
    const PlistValue &cls = objects.at(static_cast<qsizetype>(root.value("$class").toUid()));
    EXPECT_EQ(cls.value("$classname").toString(), "PrintSettingsSerializingFactory");
    struct Case { const char *key; PlistValue::Kind kind; };
    // The keys must match the archive letter for letter, including "nsOrintation", which differs
    // from the accessor nsOrientation. Scaling and margins have to be stored as reals even when
    // they are whole numbers, such as 1.0 or 54.0.
    const Case cases[] = {
        {"nsScalingFactor", PlistValue::Kind::Real64}, {"nsOrintation", PlistValue::Kind::Integer},
        {"nsTopMargin", PlistValue::Kind::Real64},     {"nsBottomMargin", PlistValue::Kind::Real64},
        {"nsLeftMargin", PlistValue::Kind::Real64},    {"nsRightMargin", PlistValue::Kind::Real64},
    };
    for (const Case &c : cases) {
        // The root holds a reference and not the number itself, so the kind is checked on the
        // object it points to.
        const PlistValue &reference = root.value(c.key);
        ASSERT_EQ(reference.kind(), PlistValue::Kind::Uid) << c.key;
        EXPECT_EQ(objects.at(static_cast<qsizetype>(reference.toUid())).kind(), c.kind) << c.key;
    }
    const PlistValue &header = objects.at(static_cast<qsizetype>(root.value("footer").toUid()));
    const PlistValue &headerClass = objects.at(static_cast<qsizetype>(header.value("$class").toUid()));
    EXPECT_EQ(headerClass.value("$classname").toString(), "PrintSettingsHeaderSerializingFactory");
    // The default footer fills only its right zone, so this also shows that empty zones are still
    // written under their keys.
    for (const char *key : {"lefts", "centers", "rights"})
        EXPECT_EQ(header.value(key).kind(), PlistValue::Kind::Uid) << key;
}

TEST(PrintSettings, MissingHeaderOrFooterRebuildsEmptyNotDefault)
{
    const auto settings = PrintSettings::initWithDefault(nullptr);
    auto record = PrintSettingsSerializingFactory::initWithPrinterSettings(*settings, nullptr);
    // Removed before archiving. The rebuilt footer must be an object with empty zones, neither
    // null nor the default footer with its page number.
    record->setFooter(nullptr);
    const auto read = archivedAndRead(*record);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->header()->lefts(), tags("TQProjectTitleHeaderIdentifier"));
    EXPECT_EQ(read->header()->rights(), tags("TQLastEditTimeHeaderIdentifier"));
    ASSERT_TRUE(read->footer());
    EXPECT_TRUE(read->footer()->lefts().isEmpty());
    EXPECT_TRUE(read->footer()->centers().isEmpty());
    EXPECT_TRUE(read->footer()->rights().isEmpty());
    EXPECT_EQ(read->footer()->document(), fakeDocument());
}

// A default-constructed record yields zeros and not the defaults of a new document: the scaling
// factor is 0.0 here, where initWithDefault gives 1.0. Header and footer are still created, with
// empty zones.
TEST(PrintSettings, RecordWithoutAnyKeyReadsAsZeros)
{
    const auto read = archivedAndRead(PrintSettingsSerializingFactory());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->nsScalingFactor(), 0.0);
    EXPECT_EQ(read->nsOrientation(), 0);
    EXPECT_EQ(read->nsTopMargin(), 0.0);
    EXPECT_EQ(read->nsBottomMargin(), 0.0);
    EXPECT_EQ(read->nsLeftMargin(), 0.0);
    EXPECT_EQ(read->nsRightMargin(), 0.0);
    for (const auto &zone : {read->header(), read->footer()}) {
        ASSERT_TRUE(zone);
        EXPECT_TRUE(zone->lefts().isEmpty() && zone->centers().isEmpty() && zone->rights().isEmpty());
    }
}

TEST(PrintSettings, FieldsOfTheWrongKindAreRefused)
{
    const QByteArray good = KeyedArchiver::archivedDataWithRootObject(
        *PrintSettingsSerializingFactory::initWithPrinterSettings(*PrintSettings::initWithDefault(nullptr), nullptr));
    const PlistValue tree = *BinaryPlistReader::read(good);
    // Kept as an index because it is needed twice: to put the changed root back in its place, and
    // to make the footer refer to the root.
    const qsizetype rootIndex = static_cast<qsizetype>(tree.value("$top").value("root").toUid());
    const PlistValue &root = tree.value("$objects").items().at(rootIndex);
    struct Case { const char *key; PlistValue value; };
    const Case cases[] = {
        {"nsScalingFactor", PlistValue::string("big")},
        {"nsOrintation", PlistValue::string("landscape")},
        {"header", root.value("nsTopMargin")},  // a number where a header record belongs
        {"footer", PlistValue::uid(rootIndex)}, // the record itself
    };
    for (const Case &c : cases) {
        // Works on copies, so each case damages one field of an otherwise good archive. The change
        // has to be carried outwards step by step, from the root into the object list and from
        // there into the tree, because editing a copy does not alter the value it came from.
        PlistValue objects = tree.value("$objects");
        PlistValue changed = root;
        changed.insert(c.key, c.value);
        objects.replace(rootIndex, changed);
        PlistValue damaged = tree;
        damaged.insert("$objects", objects);
        QString error;
        EXPECT_EQ(KeyedUnarchiver::unarchivedRootObjectOfClass<PrintSettingsSerializingFactory>(
                      BinaryPlistWriter::write(damaged), printRegistry(), &error),
                  nullptr)
            << c.key;
        // A refusal must also give a reason, not only a null result.
        EXPECT_FALSE(error.isEmpty()) << c.key;
    }
}

TEST(PrintSettings, ZoneItemsThatAreNotDictionariesPrintNothing)
{
    auto record = std::make_shared<PrintSettingsHeaderSerializingFactory>();
    record->setLefts(ArchiveValue::fromList({ArchiveValue::fromString("TQPageNumberHeaderIdentifier")}));
    // The first list holds the keys and the second the values, paired by position: type is "tags"
    // and contents is the page count identifier. That equals what tagItem() builds.
    record->setRights(ArchiveValue::fromList({ArchiveValue::fromDictionary(
        {ArchiveValue::fromString("type"), ArchiveValue::fromString("contents")},
        {ArchiveValue::fromString("tags"), ArchiveValue::fromString("TQPageCountHeaderIdentifier")})}));
    const auto header = record->deserializedPrintSettingsHeader();
    // The bare string is not dropped: it becomes one empty item, so the zone keeps its length. The
    // centers were never set and come out empty.
    ASSERT_EQ(header->lefts().size(), 1);
    EXPECT_TRUE(header->lefts().first().isEmpty());
    EXPECT_TRUE(header->centers().isEmpty());
    EXPECT_EQ(header->rights(), tags("TQPageCountHeaderIdentifier"));
}

TEST(PrintSettings, TagTitlesAndIdentifiers)
{
    struct Case { const char *identifier; const char *title; };
    const Case cases[] = {
        {"TQPrintTimeHeaderIdentifier", "Print time"},       {"TQProjectTitleHeaderIdentifier", "Project title"},
        {"TQPageNumberHeaderIdentifier", "Page number"},     {"TQLastEditTimeHeaderIdentifier", "Last edit time"},
        {"TQPathFileHeaderIdentifier", "Path file"},         {"TQPageCountHeaderIdentifier", "Page count"},
    };
    // For these six tags the two functions are exact inverses.
    for (const Case &c : cases) {
        EXPECT_EQ(PrintSettingsHeader::stringIdentifierFrom(c.identifier), c.title);
        EXPECT_EQ(PrintSettingsHeader::typeIdentifierFrom(c.title), c.identifier);
    }
    // "None" works in one direction only: its title gives TQNoneHeaderIdentifier, but that
    // identifier gives an empty title, like any unknown one.
    for (const char *unknown : {"TQNoneHeaderIdentifier", "SomethingElse", ""})
        EXPECT_EQ(PrintSettingsHeader::stringIdentifierFrom(unknown), QString());
    // Titles are matched with their case, so "page number" is as unknown as an empty title and
    // falls back to the same identifier.
    for (const char *title : {"None", "", "page number"})
        EXPECT_EQ(PrintSettingsHeader::typeIdentifierFrom(title), "TQNoneHeaderIdentifier");
}
