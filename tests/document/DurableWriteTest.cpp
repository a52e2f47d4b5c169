// What is written to be kept reaches the disk before it takes its name, and the recovery copy takes
// what is unchanged since it was read without writing it (a clone, or a link), and never gives back a
// taken file another program changed since as the document's.
#include "PackageTestSupport.h"

#include "document/DocumentRecovery.h"
#include "document/HiddenCopyRule.h"
#include "document/TakenFiles.h"
#include "document/ZipArchive.h"
#include "platform/DiskSync.h"
#include "platform/NotificationCenter.h"
#include "testsupport/RecordingDiskSync.h"
#include "testsupport/RewriteKeepingTimes.h"
#include "testsupport/StandInClones.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>

#include <functional>
#include <mutex>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

using namespace packagetest;

namespace {

using RecordingCalls = testsupport::RecordingDiskSync;
using testsupport::rewriteKeepingTimes;

struct stat statusOf(const QString &path)
{
    struct stat status {};
    ::lstat(QFile::encodeName(path).constData(), &status);
    return status;
}

// Writes `bytes` over the start of the file where it lies, the same file and size, and dates it ten
// seconds later: changed as a program editing in place changes it.
bool rewriteInPlaceLater(const QString &path, const QByteArray &bytes)
{
    {
        QFile file(path);
        if (!file.open(QIODevice::ReadWrite) || file.write(bytes) != bytes.size())
            return false;
    }
    const struct stat status = statusOf(path);
    struct utimbuf later {status.st_atime + 10, status.st_mtime + 10};
    return ::utime(QFile::encodeName(path).constData(), &later) == 0;
}

// Another program writes the file where it lies, as `cp` onto it does: opened with O_TRUNC, then
// written (or stopped once it truncated it, when `bytes` is empty).
bool rewriteInPlace(const QString &path, const QByteArray &bytes)
{
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool written = ::write(descriptor, bytes.constData(), size_t(bytes.size())) == ssize_t(bytes.size());
    return ::close(descriptor) == 0 && written;
}

void editNotes(VLDocument &document, const QString &notes)
{
    document.undoManager();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(), &document);
    document.project()->setNotes(notes);
}

// Stands for a file system that keeps a name only once the folder holding it is flushed (the POSIX
// promise, as network and FUSE file systems keep it): each flush of a folder notes the names it holds
// then, and a power cut leaves each folder with the names its last flush noted, none where it was never
// flushed. Files are taken as flushed: every write of one flushes it.
class FlushedNames : public DiskSync::Calls
{
public:
    // The names `root` holds now are kept already.
    explicit FlushedNames(const QString &root) : m_root(QDir::cleanPath(root))
    {
        const int descriptor = ::open(QFile::encodeName(m_root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        note(descriptor, QFile::encodeName(m_root));
        ::close(descriptor);
    }

    int syncAll(int descriptor, const QByteArray &path) override
    {
        note(descriptor, path);
        return Calls::syncAll(descriptor, path);
    }
    // A FUSE layer, where flushing the whole file system reaches no disk.
    long fileSystemType(int, const QByteArray &) override { return 0x65735546; }

    // Whether `path`, below the root, would be there after a power cut now: each folder on the way down
    // held the next name when it was last flushed.
    bool survivesPowerCut(const QString &path) const
    {
        QString folder = m_root;
        for (const QString &name : QDir(m_root).relativeFilePath(path).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
            struct stat status {};
            if (::lstat(QFile::encodeName(folder).constData(), &status) != 0)
                return false;
            std::lock_guard<std::mutex> guard(m_mutex);
            const auto noted = m_names.constFind({quint64(status.st_dev), quint64(status.st_ino)});
            if (noted == m_names.cend() || !noted->contains(name))
                return false;
            folder += QLatin1Char('/') + name;
        }
        return true;
    }

private:
    void note(int descriptor, const QByteArray &path)
    {
        struct stat status {};
        if (::fstat(descriptor, &status) != 0 || !S_ISDIR(status.st_mode))
            return;
        const QStringList names = QDir(QFile::decodeName(path))
                                      .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        std::lock_guard<std::mutex> guard(m_mutex);
        m_names.insert({quint64(status.st_dev), quint64(status.st_ino)}, QSet<QString>(names.cbegin(), names.cend()));
    }

    QString m_root;
    mutable std::mutex m_mutex; // flushes come from the workers that write copies and saves too
    QHash<QPair<quint64, quint64>, QSet<QString>> m_names;
};

class DurableWriteTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Whatever the tests run on, a file system that makes no clones unless a test says otherwise.
    testsupport::StandInClones fileSystem;
    FileClone::ScopedCalls fileSystemInstalled{&fileSystem};

    QString path(const QString &name) const { return dir.filePath(name); }

    // The package saved as "Plan.vpj": its entries as written, each with the file written for it.
    VLDocumentPackage::EntryMap savedAsPlan(const VLDocumentPackage &package) const
    {
        VLDocumentPackage::EntryMap written;
        QString error;
        EXPECT_TRUE(package.writeToFolder(path(QStringLiteral("Plan.vpj")), &error, nullptr, nullptr, nullptr, nullptr,
                                          PackageWriteKind::Document, &written))
            << error.toStdString();
        return written;
    }

    // An archive of a package with files in nested folders, more than are flushed each.
    QString archive()
    {
        QList<ziptest::RawEntry> entries{{"Project.vbin", "project"}, {"Bases/One.vbin", "base"}};
        for (int i = 0; i < DiskSync::kEachFileAtMost; ++i)
            entries.append({"Attachments/Deeper/file" + QByteArray::number(i), "line " + QByteArray::number(i)});
        const QString zip = path(QStringLiteral("Plan.vpjz"));
        EXPECT_TRUE(ziptest::writeRawZip(zip, entries));
        return zip;
    }
};

} // namespace

// Unpacked to be kept, the files reach the disk in one flush, then the folders, before the package
// takes its name; unpacked to be read once, nothing is flushed.
TEST_F(DurableWriteTest, AnUnpackedPackageIsFlushedOnceBeforeItTakesItsName)
{
    const QString zip = archive();
    for (const bool durable : {true, false}) {
        SCOPED_TRACE(durable ? "kept" : "read once");
        const QString target = path(durable ? QStringLiteral("Kept.vpj") : QStringLiteral("Once.vpj"));
        RecordingCalls calls;
        calls.watched = target;
        ZipLimits limits;
        limits.durable = durable;
        QString error;
        {
            DiskSync::ScopedCalls installed(&calls);
            ASSERT_TRUE(ZipArchive::unpackToFolder(zip, target, &error, limits)) << error.toStdString();
        }
        EXPECT_EQ(ziptest::readFile(target + "/Attachments/Deeper/file7"), "line 7");
        EXPECT_TRUE(calls.dataSyncs.isEmpty());
        if (!durable) {
            EXPECT_TRUE(calls.fileSystemSyncs.isEmpty());
            EXPECT_TRUE(calls.fullSyncs.isEmpty());
            continue;
        }
        ASSERT_EQ(calls.fileSystemSyncs.size(), 1);
        EXPECT_TRUE(QFileInfo(calls.fileSystemSyncs.first()).fileName().startsWith(QStringLiteral(".Kept.vpj.unpacking-")));
        EXPECT_EQ(calls.watchedExisted, QList<bool>{false}) << "the package took its name before its files were flushed";
        // The folders only, each once (the staging folder's three, then the one holding the new name).
        for (const QString &synced : std::as_const(calls.fullSyncs))
            EXPECT_FALSE(synced.contains(QStringLiteral("file")) || synced.endsWith(QStringLiteral(".vbin"))) << synced.toStdString();
        EXPECT_EQ(calls.fullSyncs.size(), 5) << calls.fullSyncs.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(calls.fullSyncs.last(), dir.path());
    }
}

TEST_F(DurableWriteTest, AnUnpackedPackageThatCannotReachTheDiskIsNotKept)
{
    const QString zip = archive();
    const QString target = path(QStringLiteral("Plan.vpj"));
    RecordingCalls calls;
    calls.fileSystemError = EINVAL;
    calls.dataError = EIO;
    ZipLimits limits;
    limits.durable = true;
    QString error;
    {
        DiskSync::ScopedCalls installed(&calls);
        EXPECT_FALSE(ZipArchive::unpackToFolder(zip, target, &error, limits));
    }
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(strerror(EIO)))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(target));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Plan.vpjz")});
}

// A package opened, changed on disk in places and edited: its recovery copy links the files that are
// still as they were read, writes the rest from what the document holds, and reads back whole. Removing
// the copy leaves the package as it was.
TEST_F(DurableWriteTest, TheRecoveryCopyLinksWhatIsUnchangedSinceItWasReadAndWritesTheRest)
{
    const QString package = path(QStringLiteral("Plan.vpj"));
    {
        auto saved = VLDocument::initWithType(VLDocument::nativeTypeName());
        saved->project()->setNotes(QStringLiteral("saved"));
        ASSERT_TRUE(saved->saveToURL(package));
    }
    for (const char *name : {"kept", "rewritten", "replaced"})
        ASSERT_TRUE(ziptest::writeFile(package + "/Attachments/" + name, QByteArray("as read: ") + name));
    VLDocument document;
    ASSERT_TRUE(document.readFromURL(package));
    const QMap<QString, QByteArray> asRead = ziptest::tree(package);

    // Written over in place (same size, later date), and replaced by another file.
    ASSERT_TRUE(rewriteInPlaceLater(package + "/Attachments/rewritten", "AS READ: rewritten"));
    ASSERT_TRUE(ziptest::writeFile(package + "/replacing", "as read: replaced"));
    ASSERT_TRUE(QFile::remove(package + "/Attachments/replaced"));
    ASSERT_TRUE(QFile::rename(package + "/replacing", package + "/Attachments/replaced"));
    const QMap<QString, QByteArray> onDisk = ziptest::tree(package);

    DocumentRecovery recovery(path(QStringLiteral("Recovery")));
    const QString copy = recovery.newCopyPath();
    document.setRecoveryURL(copy);
    for (const QString &notes : {QStringLiteral("first edit"), QStringLiteral("second edit"), QStringLiteral("third edit")}) {
        SCOPED_TRACE(notes.toStdString());
        editNotes(document, notes);
        RecordingCalls calls;
        {
            DiskSync::ScopedCalls installed(&calls);
            ASSERT_TRUE(document.autosave()) << document.lastAutosaveError().toStdString();
        }
        // A few files: each flushed, those taken too.
        EXPECT_TRUE(calls.fileSystemSyncs.isEmpty());
        EXPECT_EQ(calls.dataSyncs.size(), filesBelow(copy).size() + 1); // and the save's record

        struct Case
        {
            const char *entry;
            bool linked;
        };
        const Case cases[] = {
            {"Attachments/kept", true},
            {"Attachments/rewritten", false},
            {"Attachments/replaced", false},
            {"Project.vbin", false},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.entry);
            const struct stat inCopy = statusOf(copy + "/" + c.entry);
            const struct stat inPackage = statusOf(package + "/" + c.entry);
            ASSERT_NE(inCopy.st_ino, ino_t(0)) << "missing from the copy";
            EXPECT_EQ(inCopy.st_ino == inPackage.st_ino, c.linked);
        }
        // The copy holds what the document read, never what the disk holds now.
        const QMap<QString, QByteArray> copied = ziptest::tree(copy);
        for (const char *entry : {"Attachments/kept", "Attachments/rewritten", "Attachments/replaced"})
            EXPECT_EQ(copied.value(QLatin1String(entry)), asRead.value(QLatin1String(entry))) << entry;
        VLDocumentPackage readBack;
        QString error;
        ASSERT_TRUE(VLDocumentPackage::readFromFolder(copy, &readBack, &error)) << error.toStdString();
        VLDocument recovered;
        ASSERT_TRUE(recovered.readFromURL(copy, &error)) << error.toStdString();
        EXPECT_EQ(recovered.project()->notes(), notes);
    }
    DocumentRecovery::removeCopy(copy);
    EXPECT_EQ(ziptest::tree(package), onDisk);
}

// A package on another file system than its recovery copy (a share, a removable disk) is asked for
// nothing while the copy is written: no file of it is cloned or linked, which could not be done there
// anyway, and which a share that stopped answering would hold. The copy is written whole from what
// the document holds.
TEST_F(DurableWriteTest, ACopyOnAnotherFileSystemThanItsPackageTakesNothingFromIt)
{
    QTemporaryDir elsewhere(QStringLiteral("/dev/shm/velmora-share-XXXXXX"));
    if (!elsewhere.isValid() || statusOf(elsewhere.path()).st_dev == statusOf(dir.path()).st_dev)
        GTEST_SKIP() << "no second file system to put the package on";
    for (const bool clones : {false, true}) {
        SCOPED_TRACE(clones ? "a file system that clones" : "one that links");
        fileSystem.clones = clones;
        fileSystem.cloneCalls = fileSystem.linkCalls = 0;
        const QString package = elsewhere.filePath(clones ? QStringLiteral("Cloned.vpj") : QStringLiteral("Linked.vpj"));
        {
            auto saved = VLDocument::initWithType(VLDocument::nativeTypeName());
            saved->project()->setNotes(QStringLiteral("saved"));
            ASSERT_TRUE(saved->saveToURL(package));
        }
        ASSERT_TRUE(ziptest::writeFile(package + "/Attachments/kept", "as read"));
        VLDocument document;
        ASSERT_TRUE(document.readFromURL(package));
        DocumentRecovery recovery(path(QStringLiteral("Recovery")));
        const QString copy = recovery.newCopyPath();
        document.setRecoveryURL(copy);
        editNotes(document, QStringLiteral("edited"));
        ASSERT_TRUE(document.autosave()) << document.lastAutosaveError().toStdString();
        EXPECT_EQ(fileSystem.cloneCalls, 0);
        EXPECT_EQ(fileSystem.linkCalls, 0);
        EXPECT_FALSE(QFileInfo::exists(copy + "/" + TakenFiles::entryName()));
        EXPECT_EQ(ziptest::tree(copy).value(QStringLiteral("Attachments/kept")), "as read");
        VLDocument recovered;
        ASSERT_TRUE(recovered.readFromURL(copy));
        EXPECT_EQ(recovered.project()->notes(), "edited");
        document.dropRecoveryCopy();
    }
}

namespace {

// A file system that cannot swap two folders in one step: a save renames the package away, then its
// new one in.
class TwoRenames : public PackageFileWriter
{
public:
    bool renameFolder(const QString &from, const QString &to, Rename how) override
    {
        if (how == Rename::Exchange) {
            errno = EINVAL;
            return false;
        }
        return PackageFileWriter::renameFolder(from, to, how);
    }
};

} // namespace

// A save replaces the files the document was read from: its recovery copy then links the files the
// save wrote that the document still holds as written, however the save took the name, and writes
// the rest: the edited record, and a file changed on disk since the save.
TEST_F(DurableWriteTest, AfterASaveTheRecoveryCopyLinksTheSavedFilesThatAreUnchanged)
{
    struct Way
    {
        const char *name;
        bool newName;
        bool exchange;
    };
    const Way ways[] = {
        {"saved over it in one swap", false, true},
        {"saved over it by two renames", false, false},
        {"saved under another name", true, true},
    };
    int round = 0;
    for (const Way &way : ways) {
        SCOPED_TRACE(way.name);
        const QString folder = path(QString::number(++round));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString package = folder + "/Plan.vpj";
        {
            auto saved = VLDocument::initWithType(VLDocument::nativeTypeName());
            ASSERT_TRUE(saved->saveToURL(package));
        }
        for (const char *name : {"kept", "rewritten"})
            ASSERT_TRUE(ziptest::writeFile(package + "/Attachments/" + name, QByteArray("as read: ") + name));
        VLDocument document;
        TwoRenames renames;
        if (!way.exchange)
            document.setPackageFileWriter(&renames);
        ASSERT_TRUE(document.readFromURL(package));

        editNotes(document, QStringLiteral("saved"));
        const QString saved = way.newName ? folder + "/Other.vpj" : package;
        QString error;
        ASSERT_TRUE(way.newName ? document.saveToURL(saved, &error) : document.saveDocument(&error)) << error.toStdString();
        const QMap<QString, QByteArray> asSaved = ziptest::tree(saved);
        // Written over in place after the save: same file and size, a later date.
        ASSERT_TRUE(rewriteInPlaceLater(saved + "/Attachments/rewritten", "AS READ: rewritten"));

        editNotes(document, QStringLiteral("edited after the save"));
        DocumentRecovery recovery(folder + "/Recovery");
        const QString copy = recovery.newCopyPath();
        document.setRecoveryURL(copy);
        ASSERT_TRUE(document.autosave()) << document.lastAutosaveError().toStdString();

        struct Case
        {
            const char *entry;
            bool linked;
        };
        const Case cases[] = {
            {"Attachments/kept", true},
            {"Settings.vbin", false}, // taken from the model again for every copy
            {"Attachments/rewritten", false},
            {"Project.vbin", false},
        };
        for (const Case &c : cases) {
            SCOPED_TRACE(c.entry);
            const struct stat inCopy = statusOf(copy + "/" + c.entry);
            const struct stat inSaved = statusOf(saved + "/" + c.entry);
            ASSERT_NE(inCopy.st_ino, ino_t(0)) << "missing from the copy";
            ASSERT_NE(inSaved.st_ino, ino_t(0)) << "missing from the saved package";
            EXPECT_EQ(inCopy.st_ino == inSaved.st_ino, c.linked);
        }
        // The copy holds what the save wrote, never what the disk holds now.
        const QMap<QString, QByteArray> copied = ziptest::tree(copy);
        for (const char *entry : {"Attachments/kept", "Attachments/rewritten"})
            EXPECT_EQ(copied.value(QLatin1String(entry)), asSaved.value(QLatin1String(entry))) << entry;
        VLDocument recovered;
        ASSERT_TRUE(recovered.readFromURL(copy, &error)) << error.toStdString();
        EXPECT_EQ(recovered.project()->notes(), QStringLiteral("edited after the save"));
        EXPECT_EQ(ziptest::readFile(copy + "/Attachments/kept"), "as read: kept");
        DocumentRecovery::removeCopy(copy);
        document.setPackageFileWriter(nullptr);
    }
}

// Only an entry that is still the very bytes a save wrote, with their date, takes the file written
// for it: bytes that merely compare equal, new bytes or a new date are written into the copy.
TEST_F(DurableWriteTest, OnlyWhatStillIsAsASaveWroteItTakesTheSavedFile)
{
    VLDocumentPackage package;
    for (const char *name : {"same", "equalBytes", "replaced", "redated"})
        package.setData(QStringLiteral("Attachments/") + QLatin1String(name), QByteArray("bytes of ") + name);
    const QString saved = path(QStringLiteral("Plan.vpj"));
    const VLDocumentPackage::EntryMap written = savedAsPlan(package);
    ASSERT_EQ(written.size(), 4);
    QString error;

    package.setData(QStringLiteral("Attachments/equalBytes"), QByteArray("bytes of equalBytes"));
    package.setData(QStringLiteral("Attachments/replaced"), QByteArray("new bytes"));
    PackageEntry redated{package.data(QStringLiteral("Attachments/redated")), Date::fromQDateTime(QDateTime::currentDateTimeUtc().addDays(-1)), {}};
    package.setEntry(QStringLiteral("Attachments/redated"), redated);
    package.takeOriginsOf(written);
    const QString copy = path(QStringLiteral("Copy.vpj"));
    ASSERT_TRUE(package.writeToFolder(copy, &error, nullptr, nullptr, nullptr, nullptr, PackageWriteKind::RecoveryCopy))
        << error.toStdString();

    struct Case
    {
        const char *name;
        bool linked;
    };
    const Case cases[] = {{"same", true}, {"equalBytes", false}, {"replaced", false}, {"redated", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString entry = QStringLiteral("Attachments/") + QLatin1String(c.name);
        EXPECT_EQ(statusOf(copy + "/" + entry).st_ino == statusOf(saved + "/" + entry).st_ino, c.linked);
        EXPECT_EQ(ziptest::readFile(copy + "/" + entry), package.data(entry));
    }
}

// A recovery copy takes the files unchanged since they were read without writing them. Another program
// writing over one of them in the package afterwards (in place) changes a linked file along with it,
// never a clone: recovering gives back the document's own bytes, or names the file and leaves it out,
// so that saving over the package never writes that program's bytes as the document's.
TEST_F(DurableWriteTest, ARecoveredDocumentNeverGivesBackAFileAnotherProgramChangedAsItsOwn)
{
    struct Change
    {
        const char *what;
        bool changed;
        QByteArray bytes;
        qint64 grownTo = -1; // grown in place (holes) to that size instead
    };
    const Change changes[] = {
        {"untouched", false, QByteArray()},
        {"rewritten in place", true, "another program's bytes"},
        {"truncated to nothing", true, QByteArray()},
        {"grown past what an entry may hold", true, QByteArray(), VLDocumentPackage::maxEntryBytes() + (qint64(44) << 20)},
    };
    const QString notes = QStringLiteral("Attachments/notes.txt");
    const QString kept = QStringLiteral("Attachments/kept.txt");
    int round = 0;
    for (const bool clones : {true, false}) {
        for (const Change &change : changes) {
            SCOPED_TRACE(std::string(clones ? "clones" : "links only") + ", " + change.what);
            const QString folder = path(QString::number(++round));
            ASSERT_TRUE(QDir().mkpath(folder));
            const QString package = folder + "/Plan.vpj";
            {
                auto saved = VLDocument::initWithType(VLDocument::nativeTypeName());
                ASSERT_TRUE(saved->saveToURL(package));
            }
            ASSERT_TRUE(ziptest::writeFile(package + "/" + notes, "the document's notes"));
            ASSERT_TRUE(ziptest::writeFile(package + "/" + kept, "kept as read"));
            VLDocument document;
            ASSERT_TRUE(document.readFromURL(package));
            editNotes(document, QStringLiteral("edited"));
            DocumentRecovery recovery(folder + "/Recovery");
            const QString copy = recovery.newCopyPath();
            document.setRecoveryURL(copy);
            fileSystem.clones = clones;
            fileSystem.linkCalls = 0;
            ASSERT_TRUE(document.autosave()) << document.lastAutosaveError().toStdString();
            EXPECT_EQ(fileSystem.linkCalls, clones ? 0 : 2);
            if (change.grownTo >= 0) {
                ASSERT_EQ(::truncate(QFile::encodeName(package + "/" + notes).constData(), change.grownTo), 0);
            } else if (change.changed) {
                ASSERT_TRUE(rewriteInPlace(package + "/" + notes, change.bytes));
            }

            QString error;
            QString lost;
            std::unique_ptr<VLDocument> recovered = VLDocument::recoverFromCopy(copy, &error, &lost);
            ASSERT_TRUE(recovered) << error.toStdString();
            EXPECT_EQ(recovered->project()->notes(), QStringLiteral("edited"));
            const VLDocumentPackage &held = recovered->fileWrapperOfType();
            EXPECT_EQ(held.data(kept), "kept as read");
            EXPECT_FALSE(held.contains(TakenFiles::entryName()));
            const bool own = clones || !change.changed;
            if (own) {
                EXPECT_EQ(held.data(notes), "the document's notes");
                EXPECT_TRUE(lost.isEmpty()) << lost.toStdString();
            } else {
                EXPECT_FALSE(held.contains(notes));
                EXPECT_TRUE(lost.contains(QStringLiteral("“%1”").arg(notes))) << lost.toStdString();
                EXPECT_FALSE(lost.contains(kept)) << lost.toStdString();
            }
            // Saved over the package (Overwrite), it writes the document's bytes there, or none.
            ASSERT_TRUE(recovered->saveToURL(package, &error)) << error.toStdString();
            const QMap<QString, QByteArray> saved = ziptest::tree(package);
            EXPECT_EQ(saved.value(notes, "<none>"), own ? QByteArray("the document's notes") : QByteArray("<none>"));
            EXPECT_EQ(saved.value(kept), "kept as read");
            EXPECT_FALSE(saved.contains(TakenFiles::entryName()));
            recovered->dropRecoveryCopy();
        }
    }
}

// Another program writes over a saved file in place, keeping its size, and puts its modification time
// back. Before the recovery copy is written, the copy holds the document's own bytes (the change time
// tells the file apart); after, the recovery names the file and leaves it out, saying when it changed.
TEST_F(DurableWriteTest, AFileRewrittenWithItsTimesPutBackIsNotTakenAsUnchanged)
{
    const QString keep = QStringLiteral("Other/keep.bin");
    const QByteArray own("the document's own bytes");
    const QByteArray theirs("another program's bytes!");
    ASSERT_EQ(own.size(), theirs.size());
    for (const bool beforeTheCopy : {true, false}) {
        SCOPED_TRACE(beforeTheCopy ? "rewritten before the copy" : "rewritten after the copy");
        const QString folder = path(beforeTheCopy ? QStringLiteral("before") : QStringLiteral("after"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString package = folder + "/Plan.vpj";
        {
            auto saved = VLDocument::initWithType(VLDocument::nativeTypeName());
            ASSERT_TRUE(saved->saveToURL(package));
        }
        ASSERT_TRUE(ziptest::writeFile(package + "/" + keep, own));
        VLDocument document;
        ASSERT_TRUE(document.readFromURL(package));
        editNotes(document, QStringLiteral("saved"));
        QString error;
        ASSERT_TRUE(document.saveDocument(&error)) << error.toStdString();
        editNotes(document, QStringLiteral("edited after the save"));
        if (beforeTheCopy) {
            ASSERT_TRUE(rewriteKeepingTimes(package + "/" + keep, theirs));
        }
        DocumentRecovery recovery(folder + "/Recovery");
        const QString copy = recovery.newCopyPath();
        document.setRecoveryURL(copy);
        ASSERT_TRUE(document.autosave()) << document.lastAutosaveError().toStdString();
        EXPECT_EQ(statusOf(copy + "/" + keep).st_ino == statusOf(package + "/" + keep).st_ino, !beforeTheCopy);
        if (!beforeTheCopy) {
            ASSERT_TRUE(rewriteKeepingTimes(package + "/" + keep, theirs));
        }

        QString lost;
        std::unique_ptr<VLDocument> recovered = VLDocument::recoverFromCopy(copy, &error, &lost);
        ASSERT_TRUE(recovered) << error.toStdString();
        EXPECT_EQ(recovered->project()->notes(), QStringLiteral("edited after the save"));
        const VLDocumentPackage &held = recovered->fileWrapperOfType();
        if (beforeTheCopy) {
            EXPECT_EQ(held.data(keep), own);
            EXPECT_TRUE(lost.isEmpty()) << lost.toStdString();
        } else {
            EXPECT_FALSE(held.contains(keep));
            EXPECT_TRUE(lost.contains(QStringLiteral("“%1”").arg(keep))) << lost.toStdString();
            EXPECT_TRUE(lost.contains(QStringLiteral("after the recovery copy took them"))) << lost.toStdString();
        }
        recovered->dropRecoveryCopy();
    }
}

// A recovery copy that a newer one replaced goes on a worker, out of the way under a hidden name; its
// links going change the change times of the files both copies took. The copies after it still take
// those files; one that another program rewrote in place with its times put back, once the removal was
// through, is not taken: the copy holds the document's own bytes.
TEST_F(DurableWriteTest, TheRemovalOfAReplacedCopyNeitherStopsTakingFilesNorHidesARewrite)
{
    const QString keep = QStringLiteral("Other/keep.bin");
    const QByteArray own("the document's own bytes");
    const QByteArray theirs("another program's bytes!");
    const QString package = path(QStringLiteral("Plan.vpj"));
    {
        auto saved = VLDocument::initWithType(VLDocument::nativeTypeName());
        ASSERT_TRUE(saved->saveToURL(package));
    }
    ASSERT_TRUE(ziptest::writeFile(package + "/" + keep, own));
    VLDocument document;
    ASSERT_TRUE(document.readFromURL(package));
    DocumentRecovery recovery(path(QStringLiteral("Recovery")));
    const QString copy = recovery.newCopyPath();
    document.setRecoveryURL(copy);
    const auto copied = [&](const QString &notes) {
        editNotes(document, notes);
        EXPECT_TRUE(document.autosave()) << document.lastAutosaveError().toStdString();
        return statusOf(copy + "/" + keep).st_ino == statusOf(package + "/" + keep).st_ino;
    };
    // The links the copies make and remove are this program's own: the package is not changed for them.
    const auto changedOnDisk = [&] {
        HiddenCopyRule::waitForRemovals();
        return document.packageChangedOnDisk();
    };
    const auto besideTheCopy = [&] {
        return QDir(QFileInfo(copy).absolutePath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const auto letGo = qScopeGuard([] {
        HiddenCopyRule::holdRemovalsForTesting(false);
        HiddenCopyRule::waitForRemovals();
    });
    EXPECT_TRUE(copied(QStringLiteral("first")));
    HiddenCopyRule::holdRemovalsForTesting(true);
    EXPECT_TRUE(copied(QStringLiteral("second")));
    // The first copy waits to go under a hidden name of its own; nothing of it is offered as a copy.
    EXPECT_EQ(besideTheCopy().filter(QStringLiteral(".removing-")).size(), 1) << besideTheCopy().join(' ').toStdString();
    HiddenCopyRule::holdRemovalsForTesting(false);
    HiddenCopyRule::waitForRemovals();
    EXPECT_EQ(statusOf(package + "/" + keep).st_nlink, nlink_t(2));
    EXPECT_TRUE(copied(QStringLiteral("third")));
    HiddenCopyRule::waitForRemovals();
    EXPECT_FALSE(changedOnDisk());
    EXPECT_TRUE(copied(QStringLiteral("fourth")));
    EXPECT_FALSE(changedOnDisk());
    ASSERT_TRUE(rewriteKeepingTimes(package + "/" + keep, theirs));
    EXPECT_TRUE(changedOnDisk());
    EXPECT_FALSE(copied(QStringLiteral("fifth")));
    HiddenCopyRule::waitForRemovals();
    EXPECT_TRUE(besideTheCopy().filter(QStringLiteral(".removing-")).isEmpty()) << besideTheCopy().join(' ').toStdString();

    QString error;
    QString lost;
    std::unique_ptr<VLDocument> recovered = VLDocument::recoverFromCopy(copy, &error, &lost);
    ASSERT_TRUE(recovered) << error.toStdString();
    EXPECT_EQ(recovered->project()->notes(), QStringLiteral("fifth"));
    EXPECT_EQ(recovered->fileWrapperOfType().data(keep), own);
    EXPECT_TRUE(lost.isEmpty()) << lost.toStdString();
    recovered->dropRecoveryCopy();
}

// Taken files recorded for a package of many: the record stays small beside what it stands for, and a
// copy read back finds every one of them unchanged.
TEST_F(DurableWriteTest, TheRecordOfTakenFilesIsSmallAndReadsBack)
{
    constexpr int kFiles = 2000;
    VLDocumentPackage package;
    for (int i = 0; i < kFiles; ++i)
        package.setData(QStringLiteral("Attachments/file%1").arg(i), "a line of an attachment\n");
    package.setData(QStringLiteral("Attachments/odd name %1\n100%"), "an odd name's line\n");
    package.takeOriginsOf(savedAsPlan(package));
    QString error;
    const QString copy = path(QStringLiteral("Copy.vpj"));
    ASSERT_TRUE(package.writeToFolder(copy, &error, nullptr, nullptr, nullptr, nullptr, PackageWriteKind::RecoveryCopy))
        << error.toStdString();

    const QByteArray recordBytes = ziptest::readFile(copy + "/" + TakenFiles::entryName());
    EXPECT_LT(recordBytes.size(), 16 * (kFiles + 1)) << "bytes a taken file";
    const TakenFiles::Record record = TakenFiles::recordAt(copy);
    ASSERT_TRUE(record.read);
    EXPECT_EQ(record.sizes.size(), kFiles + 1);
    VLDocumentPackage readBack;
    ASSERT_TRUE(VLDocumentPackage::readFromFolder(copy, &readBack, &error, &record.sizes)) << error.toStdString();
    EXPECT_TRUE(TakenFiles::removeChanged(&readBack, record).isEmpty());
    EXPECT_EQ(readBack.paths(), package.paths());
}

// On a file system that keeps a name only once its folder is flushed, a power cut right after a
// recovery copy was written finds it, with the folders made for it, wherever it was written or moved
// to; and not also where it was moved from.
TEST_F(DurableWriteTest, ARecoveryCopyOutlivesAPowerCutWithTheFoldersMadeForIt)
{
    const QString package = path(QStringLiteral("Plan.vpj"));
    {
        auto saved = VLDocument::initWithType(VLDocument::nativeTypeName());
        ASSERT_TRUE(saved->saveToURL(package));
    }
    // Where the copy lies once written (or moved), and where it lay before it was moved there.
    struct Placed
    {
        QString copy;
        QString left;
    };
    const auto written = [&](DocumentRecovery &recovery) {
        VLDocument document;
        EXPECT_TRUE(document.readFromURL(package));
        editNotes(document, QStringLiteral("edited"));
        const QString copy = recovery.newCopyPath();
        document.setRecoveryURL(copy);
        EXPECT_TRUE(document.autosave()) << document.lastAutosaveError().toStdString();
        return copy;
    };
    // The session folder that holds a copy of that name and is not `besides`.
    const auto sessionHolding = [](const QString &root, const QString &name, const QString &besides) {
        for (const QFileInfo &session : QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (session.absoluteFilePath() != besides && QFileInfo::exists(session.absoluteFilePath() + "/" + name))
                return session.absoluteFilePath() + "/" + name;
        }
        return QString();
    };
    struct Case
    {
        const char *what;
        std::function<Placed(DocumentRecovery &)> place;
    };
    const QList<Case> cases = {
        {"written in the run's first folders", [&](DocumentRecovery &recovery) { return Placed{written(recovery), {}}; }},
        {"kept for the next start",
         [&](DocumentRecovery &recovery) {
             const QString copy = written(recovery);
             EXPECT_TRUE(recovery.keepForNextStart(copy));
             return Placed{sessionHolding(recovery.folder(), QFileInfo(copy).fileName(), QFileInfo(copy).absolutePath()),
                           copy};
         }},
        {"adopted from a run that ended",
         [&](DocumentRecovery &recovery) {
             const QString copy = written(recovery);
             EXPECT_TRUE(recovery.keepForNextStart(copy));
             DocumentRecovery next(recovery.folder());
             const QStringList orphans = next.orphanedCopies();
             EXPECT_EQ(orphans.size(), 1);
             const QString left = orphans.value(0);
             const QString adopted = next.adopt(left);
             // Kept past this instance's end, as a copy the person chose to keep is.
             EXPECT_TRUE(next.keepForNextStart(adopted));
             Placed placed{sessionHolding(recovery.folder(), QFileInfo(adopted).fileName(), QFileInfo(left).absolutePath()),
                           left};
             return placed;
         }},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString root = path(QStringLiteral("home%1").arg(++round));
        ASSERT_TRUE(QDir().mkpath(root));
        FlushedNames names(root);
        DiskSync::ScopedCalls installed(&names);
        DocumentRecovery recovery(root + QStringLiteral("/data/velmora/Recovery"));
        const Placed placed = c.place(recovery);
        ASSERT_FALSE(placed.copy.isEmpty());
        ASSERT_TRUE(QFileInfo::exists(placed.copy + "/" + VLDocumentPackage::projectEntryName()));
        EXPECT_TRUE(names.survivesPowerCut(placed.copy + "/" + VLDocumentPackage::projectEntryName()));
        EXPECT_TRUE(names.survivesPowerCut(placed.copy + ".info"));
        if (!placed.left.isEmpty()) {
            EXPECT_FALSE(names.survivesPowerCut(placed.left));
            EXPECT_FALSE(names.survivesPowerCut(placed.left + ".info"));
        }
    }
}

// Edit, copy, save, edit, copy, save: a power cut right after either save brings back no copy, which
// the next start would offer over the newer package.
TEST_F(DurableWriteTest, APowerCutAfterASaveBringsBackNoCopyOlderThanThePackage)
{
    const QString package = path(QStringLiteral("Plan.vpj"));
    {
        auto saved = VLDocument::initWithType(VLDocument::nativeTypeName());
        ASSERT_TRUE(saved->saveToURL(package));
    }
    FlushedNames names(dir.path());
    DiskSync::ScopedCalls installed(&names);
    DocumentRecovery recovery(path(QStringLiteral("Recovery")));
    VLDocument document;
    ASSERT_TRUE(document.readFromURL(package));
    const QString copy = recovery.newCopyPath();
    document.setRecoveryURL(copy);
    for (const QString &notes : {QStringLiteral("first"), QStringLiteral("second")}) {
        SCOPED_TRACE(notes.toStdString());
        editNotes(document, notes);
        ASSERT_TRUE(document.autosave()) << document.lastAutosaveError().toStdString();
        EXPECT_TRUE(names.survivesPowerCut(copy + "/" + VLDocumentPackage::projectEntryName()));
        QString error;
        ASSERT_TRUE(document.saveDocument(&error)) << error.toStdString();
        EXPECT_FALSE(QFileInfo::exists(copy));
        EXPECT_FALSE(names.survivesPowerCut(copy));
        EXPECT_FALSE(names.survivesPowerCut(copy + ".info"));
    }
    document.dropRecoveryCopy();
}
