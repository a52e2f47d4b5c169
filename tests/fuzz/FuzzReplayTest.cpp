/*
 * Replays stored byte files through the readers' harness functions as one parameterised test. Each
 * entry of kTargets becomes its own test instance: its name picks the two folders to read, and its
 * function gets each file's bytes. An empty string back from a harness is a pass, and any other
 * text fails the test and is shown with the file's path.
 */
#include <gtest/gtest.h>

#include "../../fuzz/harness/document_package.h"
#include "../../fuzz/harness/duration_text.h"
#include "../../fuzz/harness/keyed_archive.h"
#include "../../fuzz/harness/mspdi_calendar.h"
#include "../../fuzz/harness/mspdi_document.h"
#include "../../fuzz/harness/mspdi_import.h"
#include "../../fuzz/harness/relation_text.h"
#include "../../fuzz/harness/vcard.h"
#include "../../fuzz/harness/zip_unpack.h"

#include <QDir>
#include <QFile>

// Every input a fuzz run found a fault with (tests/fixtures/fuzz/<target>/) and every seed of the
// runs (fuzz/corpus/<target>/) goes through its reader again, with the same checks as the run.

namespace {

struct Target
{
    // Doubles as the folder name under both roots, so it must match the folders' spelling.
    const char *name;
    QString (*harness)(QByteArrayView);
};

const Target kTargets[] = {
    {"vcard", fuzzharness::vcard},
    {"zip_unpack", fuzzharness::zip_unpack},
    {"mspdi_document", fuzzharness::mspdi_document},
    {"mspdi_calendar", fuzzharness::mspdi_calendar},
    {"duration_text", fuzzharness::duration_text},
    {"keyed_archive", fuzzharness::keyed_archive},
    {"document_package", fuzzharness::document_package},
    {"mspdi_import", fuzzharness::mspdi_import},
    {"relation_text", fuzzharness::relation_text},
};

class FuzzReplay : public ::testing::TestWithParam<Target>
{
};

QStringList filesIn(const QString &folder)
{
    QStringList files;
    // A folder that doesn't exist lists as empty, so a target without fixtures still runs. Sorting
    // by name keeps the order the same on each machine.
    for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name))
        files.append(folder + QLatin1Char('/') + name);
    return files;
}

} // namespace

TEST_P(FuzzReplay, KeptInputsAndSeedsAreHandled)
{
    const Target &target = GetParam();
    const QString fixtures = QStringLiteral(VELMORA_FIXTURES "/fuzz/") + QLatin1String(target.name);
    const QString seeds = QStringLiteral(VELMORA_FIXTURES "/../../fuzz/corpus/") + QLatin1String(target.name);
    const QStringList seedFiles = filesIn(seeds);
    // Only seeds are required. An empty seed folder fails the test, but the fixtures are still
    // replayed.
    EXPECT_FALSE(seedFiles.isEmpty()) << "no seeds in " << seeds.toStdString();
    for (const QString &path : filesIn(fixtures) + seedFiles) {
        QFile file(path);
        // An unreadable file ends this target's test, while a harness complaint below lets the
        // remaining files run.
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        EXPECT_EQ(target.harness(bytes).toStdString(), std::string()) << path.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const ::testing::TestParamInfo<Target> &info) {
                             // GoogleTest doesn't allow underscores in parameter names, so
                             // "zip_unpack" runs as "zipunpack".
                             return QString::fromLatin1(info.param.name).remove(QLatin1Char('_')).toStdString();
                         });
