#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <unistd.h>

#include "document/ZipArchive.h"
#include "ZipTestSupport.h"

using namespace ziptest;

namespace {

// Makes an empty folder on a case-folding file system fold letter case (chattr +F).
int setCaseFolding(const QString &folder)
{
    const int descriptor = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (descriptor < 0)
        return -1;
    int flags = 0;
    int result = ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags);
    if (result == 0) {
        flags |= FS_CASEFOLD_FL;
        result = ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags);
    }
    ::close(descriptor);
    return result;
}

QByteArray everyByteValue(int repeats)
{
    QByteArray data;
    for (int r = 0; r < repeats; ++r)
        for (int b = 0; b < 256; ++b)
            data.append(char((b * 7 + r) & 0xff));
    return data;
}

class ZipArchiveTest : public ::testing::Test
{
protected:
    QTemporaryDir temp;
    QString path(const QString &relative) const { return temp.filePath(relative); }

    // A package as the document writes it, with a nested folder and binary entries.
    QString makePackage(const QString &name = QStringLiteral("Plan.vpj"))
    {
        const QString package = path(name);
        EXPECT_TRUE(writeFile(package + "/Settings.vbin", "settings record"));
        EXPECT_TRUE(writeFile(package + "/Project.vbin", everyByteValue(400)));
        EXPECT_TRUE(writeFile(package + "/Bases/Baseline (1).vbin", "first baseline"));
        EXPECT_TRUE(writeFile(package + "/Bases/Zoning/Ünïcode ✓.vbin", "nested, non-ASCII name"));
        EXPECT_TRUE(writeFile(package + "/QuickLook/Preview.jpg", everyByteValue(3)));
        EXPECT_TRUE(writeFile(package + "/Other/empty", QByteArray()));
        return package;
    }
};

} // namespace

TEST_F(ZipArchiveTest, PackageRoundTripKeepsPathsBytesAndDates)
{
    const QString package = makePackage();
    const QDateTime modified(QDate(2023, 6, 14), QTime(9, 30, 12), Qt::LocalTime);
    {
        QFile project(package + "/Project.vbin");
        ASSERT_TRUE(project.open(QIODevice::ReadWrite));
        ASSERT_TRUE(project.setFileTime(modified, QFileDevice::FileModificationTime));
    }
    const QString archive = path("Plan.vpjz");
    QString error;
    ASSERT_TRUE(ZipArchive::packFolder(package, archive, &error)) << error.toStdString();

    EXPECT_EQ(entryNames(archive),
              (QStringList{"Bases/Baseline (1).vbin", "Bases/Zoning/Ünïcode ✓.vbin", "Other/empty",
                           "Project.vbin", "QuickLook/Preview.jpg", "Settings.vbin"}));

    const QString unpacked = path("Unpacked/Plan.vpj");
    ASSERT_TRUE(ZipArchive::unpackToFolder(archive, unpacked, &error)) << error.toStdString();
    EXPECT_EQ(tree(unpacked), tree(package));
    EXPECT_EQ(QFileInfo(unpacked + "/Project.vbin").lastModified(), modified);
    // No staging folder is left beside the package.
    EXPECT_EQ(QDir(path("Unpacked")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Plan.vpj"});
}

TEST_F(ZipArchiveTest, SymbolicLinksAreNeitherFollowedNorStored)
{
    const QString package = makePackage();
    ASSERT_TRUE(writeFile(path("outside/secret.txt"), "not part of the package"));
    ASSERT_TRUE(QDir().mkpath(package + "/Attachments"));
    ASSERT_TRUE(QFile::link(path("outside/secret.txt"), package + "/Attachments/secret.txt"));
    ASSERT_TRUE(QFile::link(path("outside"), package + "/Other/outside"));

    const QString archive = path("Plan.vpjz");
    ASSERT_TRUE(ZipArchive::packFolder(package, archive));
    for (const QString &name : entryNames(archive)) {
        EXPECT_FALSE(name.startsWith("Attachments")) << name.toStdString();
        EXPECT_FALSE(name.startsWith("Other/outside")) << name.toStdString();
    }
    EXPECT_TRUE(entryNames(archive).contains("Project.vbin"));
}

TEST_F(ZipArchiveTest, PackingReplacesAnExistingArchiveAndRefusesAnUnsavedPackage)
{
    const QString archive = path("Plan.vpjz");
    ASSERT_TRUE(writeFile(path("First.vpj/Project.vbin"), "first"));
    ASSERT_TRUE(writeFile(path("Second.vpj/Settings.vbin"), "second"));
    ASSERT_TRUE(ZipArchive::packFolder(path("First.vpj"), archive));
    ASSERT_TRUE(ZipArchive::packFolder(path("Second.vpj"), archive));
    EXPECT_EQ(entryNames(archive), QStringList{"Settings.vbin"});

    // A document never saved has no package on disk: a failure, and the old archive stays.
    const QByteArray before = readFile(archive);
    QString error;
    EXPECT_FALSE(ZipArchive::packFolder(path("Never saved.vpj"), archive, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ZipArchive::packFolder(QString(), archive));
    EXPECT_EQ(readFile(archive), before);
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Plan.vpjz"});
}

// Names that climb out of the folder, or go up and back down, are refused before anything is written,
// each for its own reason: a name that comes back is not told as one that leaves.
TEST_F(ZipArchiveTest, ZipEntryOutsideFolderIsRefused)
{
    QTemporaryDir dir;
    // The absolute name points into the test's own folder, so a regression writes nowhere else.
    const QByteArray absolute = QFile::encodeName(dir.filePath("escaped"));
    const char *outside = "would be written outside the chosen folder";
    const char *comesBack = "leaves its folder through “..” and comes back";
    struct Case
    {
        QByteArray name;
        const char *reason;
    };
    const Case cases[] = {
        {"../x", outside},          {"Bases/../../x", outside},
        {"..", outside},            {absolute, outside},
        {"/", outside},             {"..\\x", outside},
        {"Bases\\..\\..\\x", outside}, {"\\x", outside},
        {"\\", outside},            {"C:/x", outside},
        {"C:\\x", outside},         {"c:x", outside},
        {"", outside},              {"QuickLook/../../QuickLook/x", outside},
        {"QuickLook/../Project.vbin", comesBack}, {"QuickLook\\..\\Project.vbin", comesBack},
        {"Bases/Deep/../../Settings.vbin", comesBack}, {"Bases/..", comesBack},
    };
    for (const auto &[name, reason] : cases) {
        SCOPED_TRACE(name.toStdString());
        const QString archive = dir.filePath("hostile.vpjz");
        // A harmless entry first: nothing at all may be written before the bad name is seen.
        ASSERT_TRUE(writeRawZip(archive, {{"Project.vbin", "project"}, {name, "payload"}}));
        const QString destination = dir.filePath("inside/Plan.vpj");
        QString error;
        EXPECT_FALSE(ZipArchive::unpackToFolder(archive, destination, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(reason))) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(destination));
        EXPECT_EQ(tree(dir.path()).keys(), QStringList{"hostile.vpjz"});
    }
}

TEST_F(ZipArchiveTest, EntryNameSafetyTable)
{
    struct Case { QByteArray name; bool safe; };
    const Case cases[] = {
        {"Project.vbin", true}, {"Bases/Plan (1).vbin", true}, {"a..b/c..", true}, {"./x", true},
        {"Folder/", true}, {"../x", false}, {"a/../b", false}, {"a/..", false}, {"/abs", false},
        {"a\\b", true}, {"Bases\\Plan (1).vbin", true}, {"Folder\\", true}, {"..\\x", false},
        {"a\\..\\..\\b", false}, {"a/..\\b", false}, {"\\abs", false}, {"C:\\x", false},
        {"Z:", false}, {"z:/x", false}, {QByteArray("a\0b", 3), false}, {"", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ZipArchive::isSafeEntryName(c.name), c.safe) << c.name.toStdString();
}

// Archives zipped on Windows name their folders with backslashes: the files land in those folders.
TEST_F(ZipArchiveTest, BackslashInAnEntryNameSeparatesFolders)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("windows.vpjz");
    ASSERT_TRUE(writeRawZip(archive, {{"Project.vbin", "project"}, {"Bases\\Plan (1).vbin", "base"},
                                      {"Other\\Deep\\note.txt", "note"}}));
    const QString destination = dir.filePath("Plan.vpj");
    QString error;
    ASSERT_TRUE(ZipArchive::unpackToFolder(archive, destination, &error)) << error.toStdString();
    EXPECT_EQ(readFile(destination + "/Project.vbin"), "project");
    EXPECT_EQ(readFile(destination + "/Bases/Plan (1).vbin"), "base");
    EXPECT_EQ(readFile(destination + "/Other/Deep/note.txt"), "note");
    EXPECT_EQ(ZipArchive::regularFilesBelow(destination),
              (QStringList{"Bases/Plan (1).vbin", "Other/Deep/note.txt", "Project.vbin"}));
}

// Two entries that would come out as one file: the later would silently replace the earlier (a different
// plan than the first). Refused before anything is written, naming the entry.
TEST_F(ZipArchiveTest, TwoEntriesUnpackedToOneFileAreRefusedNamingThem)
{
    struct Case
    {
        const char *what;
        QList<RawEntry> entries;
        QStringList named;
    };
    const QList<Case> cases{
        {"the same name", {{"Project.vbin", "first plan"}, {"Settings.vbin", "s"}, {"Project.vbin", "second plan"}},
         {"two entries named “Project.vbin”"}},
        {"a dot folder", {{"Project.vbin", "first plan"}, {"./Project.vbin", "second plan"}},
         {"“Project.vbin”", "“./Project.vbin”"}},
        {"a backslash", {{"Bases/Plan.vbin", "first"}, {"Bases\\Plan.vbin", "second"}},
         {"two entries named “Bases/Plan.vbin”"}},
        {"a doubled slash", {{"Bases/Plan.vbin", "first"}, {"Bases//Plan.vbin", "second"}},
         {"“Bases/Plan.vbin”", "“Bases//Plan.vbin”"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString archive = dir.filePath("twice.vpjz");
        ASSERT_TRUE(writeRawZip(archive, c.entries));
        QString error;
        EXPECT_FALSE(ZipArchive::unpackToFolder(archive, dir.filePath("Plan.vpj"), &error));
        for (const QString &text : c.named)
            EXPECT_TRUE(error.contains(text)) << error.toStdString();
        EXPECT_EQ(tree(dir.path()).keys(), QStringList{"twice.vpjz"});
    }
}

// Names that differ in letter case only are two files where the file system tells them apart, and one
// where it folds case: there the archive is refused as above.
TEST_F(ZipArchiveTest, NamesDifferingInCaseAreRefusedWhereTheFileSystemWouldMergeThem)
{
    const QList<RawEntry> entries{{"Project.vbin", "first plan"}, {"PROJECT.vbin", "second plan"}};
    QTemporaryDir dir;
    const QString archive = dir.filePath("cases.vpjz");
    ASSERT_TRUE(writeRawZip(archive, entries));
    QString error;
    ASSERT_TRUE(ZipArchive::unpackToFolder(archive, dir.filePath("Plan.vpj"), &error)) << error.toStdString();
    EXPECT_EQ(readFile(dir.filePath("Plan.vpj/Project.vbin")), "first plan");
    EXPECT_EQ(readFile(dir.filePath("Plan.vpj/PROJECT.vbin")), "second plan");

    // A folder that folds case needs a file system mounted for it (root, and a kernel that offers it).
    QTemporaryDir folding;
    if (::mount("tmpfs", QFile::encodeName(folding.path()).constData(), "tmpfs", 0, "casefold,size=4m") != 0)
        GTEST_SKIP() << "no case-folding file system can be mounted here";
    const auto unmount = qScopeGuard([&] { ::umount2(QFile::encodeName(folding.path()).constData(), MNT_DETACH); });
    const QString inside = folding.filePath("Shared");
    ASSERT_TRUE(QDir().mkdir(inside));
    ASSERT_EQ(setCaseFolding(inside), 0);
    error.clear();
    EXPECT_FALSE(ZipArchive::unpackToFolder(archive, inside + "/Plan.vpj", &error));
    EXPECT_TRUE(error.contains("“Project.vbin”") && error.contains("“PROJECT.vbin”")) << error.toStdString();
    EXPECT_TRUE(tree(inside).isEmpty());
}

// A NUL cannot be in a file name: said so, with the whole name shown.
TEST_F(ZipArchiveTest, ANulInAnEntryNameIsToldAsSuch)
{
    QTemporaryDir dir;
    const QString archive = dir.filePath("nul.vpjz");
    ASSERT_TRUE(writeRawZip(archive, {{"Project.vbin", "p"}, {"Bases/Plan#tail.vbin", "b"}}));
    // minizip takes names as C strings: the NUL goes in afterwards, in the local and the central header.
    QByteArray bytes = readFile(archive);
    ASSERT_EQ(bytes.count("#tail"), 2);
    bytes.replace("#tail", QByteArray("\0tail", 5));
    ASSERT_TRUE(writeFile(archive, bytes));
    QString error;
    EXPECT_FALSE(ZipArchive::unpackToFolder(archive, dir.filePath("Plan.vpj"), &error));
    EXPECT_TRUE(error.contains("NUL")) << error.toStdString();
    EXPECT_TRUE(error.contains("tail.vbin”")) << error.toStdString();
    EXPECT_FALSE(error.contains("outside")) << error.toStdString();
    EXPECT_EQ(tree(dir.path()).keys(), QStringList{"nul.vpjz"});
}

TEST_F(ZipArchiveTest, DamagedArchiveIsAReportedFailure)
{
    const QString package = makePackage();
    const QString good = path("good.vpjz");
    ASSERT_TRUE(ZipArchive::packFolder(package, good));
    const QByteArray bytes = readFile(good);

    QByteArray flipped = bytes;
    // Inside the first entry's compressed data, past its 30-byte local header and name.
    for (int i = 60; i < 90; ++i)
        flipped[i] = char(flipped[i] ^ 0xff);

    struct Case { const char *what; QByteArray content; };
    const QList<Case> cases = {
        {"not a zip", "just some text, not an archive"},
        {"empty file", QByteArray()},
        {"truncated", bytes.left(bytes.size() / 2)},
        {"damaged data", flipped},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString archive = dir.filePath("damaged.vpjz");
        ASSERT_TRUE(writeFile(archive, c.content));
        QString error;
        EXPECT_FALSE(ZipArchive::unpackToFolder(archive, dir.filePath("Plan.vpj"), &error));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(tree(dir.path()).keys(), QStringList{"damaged.vpjz"});
    }

    // An archive without entries would open as an empty project: refused too.
    QTemporaryDir dir;
    ASSERT_TRUE(writeRawZip(dir.filePath("empty.vpjz"), {}));
    QString error;
    EXPECT_FALSE(ZipArchive::unpackToFolder(dir.filePath("empty.vpjz"), dir.filePath("Plan.vpj"), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(ZipArchive::unpackToFolder(dir.filePath("missing.vpjz"), dir.filePath("Plan.vpj")));
}

TEST_F(ZipArchiveTest, UnpackOverExistingPackageReplacesEntriesAndKeepsTheRest)
{
    const QString existing = path("Plan.vpj");
    ASSERT_TRUE(writeFile(existing + "/Project.vbin", "old project"));
    ASSERT_TRUE(writeFile(existing + "/Bases/Old.vbin", "old baseline"));
    const QString archive = path("new.vpjz");
    ASSERT_TRUE(writeRawZip(archive, {{"Project.vbin", "new project"}, {"Bases/New.vbin", "new"}}));

    QString error;
    ASSERT_TRUE(ZipArchive::unpackToFolder(archive, existing, &error)) << error.toStdString();
    EXPECT_EQ(readFile(existing + "/Project.vbin"), "new project");
    EXPECT_EQ(readFile(existing + "/Bases/Old.vbin"), "old baseline");
    EXPECT_EQ(readFile(existing + "/Bases/New.vbin"), "new");
}

TEST_F(ZipArchiveTest, FailedUnpackLeavesTheExistingPackageAsItWas)
{
    const QString existing = path("Plan.vpj");
    ASSERT_TRUE(writeFile(existing + "/Project.vbin", "old project"));
    ASSERT_TRUE(writeFile(existing + "/Settings.vbin", "old settings"));
    const auto before = tree(existing);

    // The first entry is whole, the second fails its CRC: neither may land.
    const QString archive = path("half.vpjz");
    ASSERT_TRUE(writeRawZip(archive, {{"Project.vbin", "new project"},
                                      {"Settings.vbin", "new settings", true}}));
    QString error;
    EXPECT_FALSE(ZipArchive::unpackToFolder(archive, existing, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_EQ(tree(existing), before);
    EXPECT_EQ(tree(temp.path()).keys(),
              (QStringList{"Plan.vpj", "Plan.vpj/Project.vbin", "Plan.vpj/Settings.vbin", "half.vpjz"}));
}

TEST_F(ZipArchiveTest, LinkInsideExistingPackageCannotCarryEntriesOutside)
{
    const QString existing = path("Plan.vpj");
    ASSERT_TRUE(QDir().mkpath(path("elsewhere")));
    ASSERT_TRUE(QDir().mkpath(existing));
    ASSERT_TRUE(QFile::link(path("elsewhere"), existing + "/Bases"));
    const QString archive = path("bases.vpjz");
    ASSERT_TRUE(writeRawZip(archive, {{"Bases/Plan.vbin", "baseline"}}));

    EXPECT_FALSE(ZipArchive::unpackToFolder(archive, existing));
    EXPECT_TRUE(QDir(path("elsewhere")).isEmpty());
}

TEST_F(ZipArchiveTest, ZipBombLimitsRefuseBeforeWriting)
{
    const QByteArray zeros(100000, '\0'); // deflates to a few hundred bytes
    struct Case { const char *what; QList<RawEntry> entries; ZipLimits limits; };
    const QList<Case> cases = {
        {"too many entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}}, {3, 1 << 20}},
        {"too large in total", {{"a", zeros}, {"b", zeros}}, {100, 150000}},
        {"one entry too large", {{"a", zeros}}, {100, 99999}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString archive = dir.filePath("bomb.vpjz");
        ASSERT_TRUE(writeRawZip(archive, c.entries));
        QString error;
        EXPECT_FALSE(ZipArchive::unpackToFolder(archive, dir.filePath("Plan.vpj"), &error, c.limits));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(tree(dir.path()).keys(), QStringList{"bomb.vpjz"});
    }
    // The same archives pass within the default limits.
    QTemporaryDir dir;
    ASSERT_TRUE(writeRawZip(dir.filePath("fine.vpjz"), cases[1].entries));
    EXPECT_TRUE(ZipArchive::unpackToFolder(dir.filePath("fine.vpjz"), dir.filePath("Plan.vpj")));
}

// Packing writes no archive that its reader, under the same limits, would refuse: too many files, an
// entry or all of them too large are refused before anything is written, and an entry that deflates
// further than the reader believes a package's file does (a record of one repeated text) is stored as
// it is, so that the archive opens again with the same bytes.
TEST_F(ZipArchiveTest, PackingWritesOnlyWhatUnpackingTakes)
{
    ZipLimits small;
    small.maxEntries = 4;
    small.maxEntryBytes = 6000;
    small.maxTotalBytes = 10000;
    struct Case
    {
        const char *what;
        QList<QPair<QString, QByteArray>> files;
        ZipLimits limits;
        const char *refusal; // empty: packed, and it unpacks again
    };
    const QByteArray repeated(3 << 20, 'a'); // deflates about a thousandfold
    const QList<Case> cases{
        {"one entry deflating far", {{"Project.vbin", repeated}, {"Settings.vbin", "settings"}}, ZipLimits{}, ""},
        {"deflating far among others", {{"Project.vbin", everyByteValue(8000)}, {"Bases/Copy.vbin", repeated}},
         ZipLimits{}, ""},
        {"within small limits", {{"a", QByteArray(5000, 'a')}, {"b", "b"}}, small, ""},
        {"too many files", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}}, small, "5 files"},
        {"one entry too large", {{"a", "1"}, {"Bases/big.vbin", QByteArray(6001, 'b')}}, small, "Bases/big.vbin"},
        {"too large in total", {{"a", QByteArray(5000, 'a')}, {"b", QByteArray(5001, 'b')}}, small, "an archive"},
        {"no files", {}, ZipLimits{}, "no files"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString package = dir.filePath("Plan.vpj");
        ASSERT_TRUE(QDir().mkpath(package));
        for (const auto &[name, bytes] : c.files)
            ASSERT_TRUE(writeFile(package + QLatin1Char('/') + name, bytes));
        const QString archive = dir.filePath("Plan.vpjz");
        QString error;
        const bool packed = ZipArchive::packFolder(package, archive, &error, c.limits);
        if (*c.refusal) {
            EXPECT_FALSE(packed);
            EXPECT_TRUE(error.contains(QLatin1String(c.refusal))) << error.toStdString();
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                      QStringList{"Plan.vpj"});
            continue;
        }
        ASSERT_TRUE(packed) << error.toStdString();
        ASSERT_TRUE(ZipArchive::unpackToFolder(archive, dir.filePath("Again.vpj"), &error, c.limits))
            << error.toStdString();
        EXPECT_EQ(tree(dir.filePath("Again.vpj")), tree(package));
    }
}

// The classic end record counts entries in 16 bits, and 65,535 there means "see the zip64 record": an
// archive of that many entries or more opens again, here and in other unzippers. One package grows
// from the first count to the second; packing reads each archive back as the unpacker does, and the
// larger one is unpacked too.
TEST_F(ZipArchiveTest, ArchiveOfMoreEntriesThanTheClassicCountHoldsOpensAgain)
{
    const QString package = path("Many.vpj");
    ASSERT_TRUE(QDir().mkpath(package + "/Attachments"));
    int files = 0;
    for (const int count : {65535, 70000}) {
        SCOPED_TRACE(count);
        for (; files < count; ++files) {
            QFile file(package + QStringLiteral("/Attachments/%1").arg(files));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("x") == 1);
        }
        const QString archive = path("Many.vpjz");
        QString error;
        ASSERT_TRUE(ZipArchive::packFolder(package, archive, &error)) << error.toStdString();

        if (const QString unzip = QStandardPaths::findExecutable("unzip"); !unzip.isEmpty()) {
            QProcess test;
            test.start(unzip, {"-tqq", archive});
            ASSERT_TRUE(test.waitForFinished(120000));
            EXPECT_EQ(test.exitCode(), 0) << test.readAll().toStdString();
        }
    }
    const QString again = path("Again.vpj");
    QString error;
    ASSERT_TRUE(ZipArchive::unpackToFolder(path("Many.vpjz"), again, &error)) << error.toStdString();
    EXPECT_EQ(QDir(again + "/Attachments").entryList(QDir::Files).size(), files);
    EXPECT_EQ(readFile(again + QStringLiteral("/Attachments/%1").arg(files - 1)), "x");
}
