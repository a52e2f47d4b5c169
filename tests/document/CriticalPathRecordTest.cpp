/*
 * Takes critical-path settings through their archive record, first alone and then nested in the
 * project settings record. A sample with no field at its default is archived, read back through
 * the class registry and rebuilt. Fields are then removed, which must give defaults, or replaced
 * by another kind, which must make the read fail. The owning document is not part of the archive,
 * so it is handed to the record after reading and before the rebuild.
 */
#include "RecordTestSupport.h"

#include "document/CriticalPathSerializingFactory.h"
#include "document/SettingsSerializingFactory.h"
#include "document/VLDocument.h"

using namespace recordtest;

namespace {

// Each field differs from its default of no colour, 0 and off, so a field that gets lost cannot
// pass for one that was kept. The colour parts are binary fractions, which a float holds exactly.
std::shared_ptr<CriticalPaths> samplePaths(VLDocument *document)
{
    CriticalPathsRecordValues values;
    values.color = VLColor(0.5f, 0.25f, 1.0f, 0.75f);
    values.slackLimit = qint64(-3);
    values.enabled = true;
    return CriticalPaths::initWithFactoryObject(values, document);
}

// Gives null when the archive is refused; the reason goes to error if the caller passes one.
std::shared_ptr<CriticalPathsSerializingFactory> read(const QByteArray &archive, QString *error = nullptr)
{
    return KeyedUnarchiver::unarchivedRootObjectOfClass<CriticalPathsSerializingFactory>(
        archive, SerializingFactory::recordClassRegistry(), error);
}

} // namespace

TEST(CriticalPathRecord, RoundTripKeepsEveryField)
{
    VLDocument document;
    const auto paths = samplePaths(&document);
    const auto record = CriticalPathsSerializingFactory::initWithAnyCriticalPaths(*paths, &document);
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*record);
    EXPECT_EQ(rootKeys(archive), (QStringList{"color", "slackLimit", "enabled"}));
    QString error;
    const auto stored = read(archive, &error);
    ASSERT_TRUE(stored) << error.toStdString();
    // The kinds are checked as well as the values, because a switch stored as the number 1 could
    // still read as true.
    EXPECT_EQ(stored->slackLimit().kind(), ArchiveValue::Kind::Integer);
    EXPECT_EQ(stored->enabled().kind(), ArchiveValue::Kind::Bool);
    // Must come before the rebuild, which passes the record's document on to the new object.
    stored->setDocument(&document);
    const auto rebuilt = stored->deserializedAnyCriticalPaths();
    ASSERT_TRUE(rebuilt);
    EXPECT_EQ(rebuilt->document(), &document);
    EXPECT_TRUE(rebuilt->enabled());
    EXPECT_EQ(rebuilt->slackLimit(), QVariant(qint64(-3)));
    EXPECT_EQ(rebuilt->storedColor().toQColor(), paths->storedColor().toQColor());
}

TEST(CriticalPathRecord, MissingKeysReadAsOffZeroAndNoColour)
{
    VLDocument document;
    const QByteArray full = KeyedArchiver::archivedDataWithRootObject(
        *CriticalPathsSerializingFactory::initWithAnyCriticalPaths(*samplePaths(&document), &document));
    for (const char *key : {"color", "slackLimit", "enabled"}) {
        SCOPED_TRACE(key);
        const auto stored = read(withoutRootField(full, key));
        ASSERT_TRUE(stored);
        const auto rebuilt = stored->deserializedAnyCriticalPaths();
        // Each check compares "has its default" with "is the removed key". Without "color", the
        // colour must be invalid while the slack limit stays -3 and the switch stays on, so one
        // pass covers the missing field and its two neighbours.
        EXPECT_EQ(!rebuilt->storedColor().isValid(), QString(key) == "color");
        EXPECT_EQ(rebuilt->slackLimit() == QVariant(qint64(0)), QString(key) == "slackLimit");
        EXPECT_EQ(!rebuilt->enabled(), QString(key) == "enabled");
    }
}

TEST(CriticalPathRecord, WrongKindsAreRefused)
{
    VLDocument document;
    const QByteArray full = KeyedArchiver::archivedDataWithRootObject(
        *CriticalPathsSerializingFactory::initWithAnyCriticalPaths(*samplePaths(&document), &document));
    // The text "3" is refused for the slack limit: a string is not converted, even when it spells
    // a number.
    for (const auto &[key, value] : {std::pair{"enabled", PlistValue::string("yes")},
                                     std::pair{"slackLimit", PlistValue::string("3")},
                                     std::pair{"color", PlistValue::integer(4)}}) {
        SCOPED_TRACE(key);
        QString error;
        EXPECT_EQ(read(withRootField(full, key, value), &error), nullptr);
        EXPECT_FALSE(error.isEmpty());
    }
}

// The settings carry their critical-path settings through their own record; without one they read
// the defaults: off, slack limit 0, no colour.
TEST(CriticalPathRecord, SettingsRecordCarriesIt)
{
    VLDocument document;
    document.projectSettings()->setCriticalPath(samplePaths(&document));
    const auto record = ProjectSettingsSerializingFactory::initWithSettings(*document.projectSettings(), &document);
    // The settings record must hold the critical paths as a record of their own class, since the
    // archive is written from it.
    ASSERT_NE(std::dynamic_pointer_cast<CriticalPathsSerializingFactory>(record->criticalPaths()), nullptr);
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*record);

    VLDocument other;
    // The first pass reads the archive as written, the second without the nested record. In both,
    // the settings must end up with a critical-path object and never with null.
    for (bool withPaths : {true, false}) {
        SCOPED_TRACE(withPaths);
        QString error;
        const auto stored = KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSettingsSerializingFactory>(
            withPaths ? archive : withoutRootField(archive, "criticalPaths"), SerializingFactory::recordClassRegistry(),
            &error);
        ASSERT_TRUE(stored) << error.toStdString();
        // Set on the outer record only; the check of document() at the end of the loop shows that
        // it also reaches the critical paths, stored or default.
        stored->setDocument(&other);
        const auto settings = stored->deserializedSettings();
        ASSERT_NE(settings->criticalPath(), nullptr);
        EXPECT_EQ(settings->criticalPath()->enabled(), withPaths);
        EXPECT_EQ(settings->criticalPath()->slackLimit(), QVariant(qint64(withPaths ? -3 : 0)));
        EXPECT_EQ(settings->criticalPath()->storedColor().isValid(), withPaths);
        EXPECT_EQ(settings->criticalPath()->document(), &other);
    }
}
