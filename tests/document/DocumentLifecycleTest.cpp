// What every document has however it came to be, and what a save leaves on disk.
#include "PackageTestSupport.h"

#include "document/HiddenCopyRule.h"
#include "document/WorkWithFileSystem.h"
#include "platform/DiskSync.h"
#include "model/PrintSettings.h"
#include "worktime/VLCalendar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <atomic>
#include <functional>

using namespace packagetest;

namespace {

// Gives each test its own temporary folder, which is removed with the fixture. path() only forms a
// name inside it and creates nothing.
class DocumentLifecycleTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("Plan.vpj")) const { return dir.filePath(name); }
};

// Checks a few defaults that tell filled-in print settings from empty ones. An ASSERT in here ends
// only this function, not the test that called it.
void expectDefaultPrintSettings(const VLDocument &document)
{
    const auto &print = document.projectSettings()->printSettings();
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->nsScalingFactor(), 1.0);
    EXPECT_EQ(print->nsTopMargin(), 54.0);
    EXPECT_EQ(print->nsLeftMargin(), 36.0);
    ASSERT_NE(print->header(), nullptr);
    EXPECT_EQ(print->header()->lefts(), QList<PrintHeaderItem>{PrintSettingsHeader::tagItem(PrintSettingsHeader::kProjectTitleIdentifier)});
}

} // namespace

TEST_F(DocumentLifecycleTest, EveryDocumentHasPrintSettingsAndSavesThem)
{
    // A settings record written without print settings, as an older or foreign file may be.
    QByteArray withoutPrint;
    {
        VLDocument source;
        // Taken away before the record is written, so the bytes hold no print settings for the
        // reader to find.
        source.projectSettings()->setPrintSettings(nullptr);
        withoutPrint = PackageRecords::settingsData(*source.projectSettings(), &source);
    }
    struct Case
    {
        const char *what;
        // Run inside the loop, so a failure while making a document is reported under the name of
        // its case.
        std::function<std::unique_ptr<VLDocument>()> make;
    };
    const Case cases[] = {
        {"new document", [] { return VLDocument::initWithType(VLDocument::nativeTypeName()); }},
        {"bare document", [] { return std::make_unique<VLDocument>(); }},
        {"opened settings record without them",
         [&] {
             // The package is put together by hand from the settings bytes above and the project
             // record of a new document, so that the print settings are the one thing it lacks.
             const QString package = path(QStringLiteral("Old.vpj"));
             QDir().mkpath(package);
             ziptest::writeFile(package + "/Settings.vbin", withoutPrint);
             auto plan = VLDocument::initWithType(VLDocument::nativeTypeName());
             ziptest::writeFile(package + "/Project.vbin", PackageRecords::projectData(*plan->project(), plan.get()));
             auto document = std::make_unique<VLDocument>();
             EXPECT_TRUE(document->readFromURL(package));
             return document;
         }},
        {"imported project",
         [] {
             auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
             // These settings replace the ones the document was created with, so the defaults have
             // to be present in settings handed over by setProject as well.
             std::unique_ptr<ProjectSettings> settings = ProjectSettings::initWithDefaults(document.get());
             Project *imported = Project::initWithProjectSettings(document.get());
             document->setProject(imported, std::move(settings));
             return document;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<VLDocument> document = c.make();
        ASSERT_NE(document, nullptr);
        expectDefaultPrintSettings(*document);
        // Repeated because a failed ASSERT in the helper returns here, and the next line uses the
        // pointer.
        ASSERT_NE(document->projectSettings()->printSettings(), nullptr);
        // 20 differs from the default of 54, so a reopened package that merely got fresh defaults
        // would be noticed.
        document->projectSettings()->printSettings()->setNsTopMargin(20.0);
        const QString saved = path(QStringLiteral("Saved.vpj"));
        // Only the bare document comes here: it has settings but was never given a project.
        if (!document->project()) {
            // Without a plan there is nothing that would open again: nothing is written.
            QString error;
            const QString bare = path(QStringLiteral("Bare.vpj"));
            EXPECT_FALSE(document->saveToURL(bare, &error));
            EXPECT_TRUE(error.contains(QLatin1String("no project"))) << error.toStdString();
            EXPECT_FALSE(QFileInfo::exists(bare));
            continue;
        }
        ASSERT_TRUE(document->saveToURL(saved));
        VLDocument reopened;
        ASSERT_TRUE(reopened.readFromURL(saved));
        ASSERT_NE(reopened.projectSettings()->printSettings(), nullptr);
        EXPECT_EQ(reopened.projectSettings()->printSettings()->nsTopMargin(), 20.0);
    }
}

// A new document is read back from the package it has just written, exactly as when it is reopened.
TEST_F(DocumentLifecycleTest, NewDocumentIsWhatReopeningItGives)
{
    auto created = VLDocument::initWithType(VLDocument::nativeTypeName());
    // Compared by address, not by content: equal calendars are fine, one shared object is not.
    // Settings and project are stored in separate records, so a reopened document has separate
    // objects.
    const VLCalendar *settingsCalendar = created->projectSettings()->calendar().get();
    for (const VLCalendarPtr &calendar : created->project()->calendars())
        EXPECT_NE(calendar.get(), settingsCalendar) << "the project shares the settings' calendar object";
    // Creating the document must not count as a change to be saved.
    EXPECT_FALSE(created->isDocumentEdited());

    ASSERT_TRUE(created->saveToURL(path()));
    VLDocument reopened;
    ASSERT_TRUE(reopened.readFromURL(path()));
    EXPECT_EQ(projectBytes(reopened), projectBytes(*created));
    EXPECT_EQ(settingsBytes(reopened), settingsBytes(*created));
    EXPECT_EQ(reopened.project()->calendars().size(), created->project()->calendars().size());
    // A calendar edit reaches the same objects in both.
    created->projectSettings()->calendar()->setTitle(QStringLiteral("Edited"));
    reopened.projectSettings()->calendar()->setTitle(QStringLiteral("Edited"));
    EXPECT_EQ(projectBytes(reopened), projectBytes(*created));
}

// Saves stopped part-way (killed, power lost) leave hidden folders beside the package; the next save
// or open of that package removes them, and nothing else.
TEST_F(DocumentLifecycleTest, LeftoversOfStoppedSavesGoWithTheNextSaveOrOpen)
{
    // A name to place beside the package, whether it is a folder or a plain file, and whether the
    // clean-up must take it.
    struct Leftover
    {
        QString name;
        bool folder;
        bool removed;
    };
    // The names that go are folders made of a dot, the full package name, ".saving-" or
    // ".previous-", and twelve lower-case hex digits. The others each depart from that: text after
    // the digits, eleven digits, capitals, another marker, another package, no leading dot, or a
    // plain file.
    const Leftover leftovers[] = {
        {".Plan.vpj.saving-0123456789ab", true, true},
        {".Plan.vpj.saving-ffffffffffff", true, true},
        {".Plan.vpj.previous-a1b2c3d4e5f6", true, true},
        {".Plan.vpj.saving-0123456789ab.keep", true, false},
        {".Plan.vpj.saving-0123456789a", true, false},
        {".Plan.vpj.saving-0123456789AB", true, false},
        {".Plan.vpj.unpacking-abc123", true, false},
        {".Other.vpj.saving-0123456789ab", true, false},
        {"Plan.vpj.saving-0123456789ab", true, false},
        {".Plan.vpj.saving-aaaaaaaaaaaa", false, false},
    };
    for (bool byOpening : {false, true}) {
        SCOPED_TRACE(byOpening ? "open" : "save");
        // A fresh folder for each pass, since the first pass has already removed part of the
        // leftovers.
        QTemporaryDir place;
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        const QString package = place.filePath(QStringLiteral("Plan.vpj"));
        ASSERT_TRUE(document->saveToURL(package));
        // Placed after the first save, which would otherwise clear them before the step being
        // checked.
        for (const Leftover &l : leftovers) {
            const QString at = place.filePath(l.name);
            if (l.folder)
                ASSERT_TRUE(ziptest::writeFile(at + "/Project.vbin", "half"));
            else
                ASSERT_TRUE(ziptest::writeFile(at, "a file"));
        }
        if (byOpening) {
            VLDocument opened;
            ASSERT_TRUE(opened.readFromURL(package));
        } else {
            document->project()->setNotes(QStringLiteral("again"));
            ASSERT_TRUE(document->saveDocument());
        }
        for (const Leftover &l : leftovers)
            EXPECT_EQ(QFileInfo::exists(place.filePath(l.name)), !l.removed) << l.name.toStdString();
        // The clean-up works beside the package and must leave the package itself in place.
        EXPECT_TRUE(QFileInfo(package + "/Project.vbin").isFile());
    }
}

// The files reach the disk (each, being few) and every folder after them, all while the old package
// still has the name; only the folder above it is left to flush after the swap.
TEST_F(DocumentLifecycleTest, SaveFlushesItsFilesThenEveryFolderBeforeTheSwap)
{
    // Notes each flush and passes it on to the real call, so the save behaves as usual. With each
    // path it keeps the project entry found under the package's own name at that moment, which
    // dates the flush: old bytes mean before the swap, new bytes after it.
    class RecordingCalls : public DiskSync::Calls
    {
    public:
        explicit RecordingCalls(QString package) : m_package(std::move(package)) {}
        int syncFileSystem(int descriptor, const QByteArray &path) override
        {
            // The prefix sets a flush of the whole file system apart from one of a single path;
            // the checks below look for it.
            record(QStringLiteral("every file below ") + QFile::decodeName(path));
            return Calls::syncFileSystem(descriptor, path);
        }
        int syncData(int descriptor, const QByteArray &path) override
        {
            record(QFile::decodeName(path));
            return Calls::syncData(descriptor, path);
        }
        int syncAll(int descriptor, const QByteArray &path) override
        {
            record(QFile::decodeName(path));
            return Calls::syncAll(descriptor, path);
        }
        QList<std::pair<QString, QByteArray>> flushed; // what, the package's project entry at that moment

    private:
        void record(const QString &what) { flushed.append({what, ziptest::readFile(m_package + "/Project.vbin")}); }
        QString m_package;
    };

    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    ASSERT_TRUE(document->saveToURL(path()));
    // The baseline puts a folder inside the package and one more file into it, so the order of
    // nested folders is covered too.
    ASSERT_TRUE(WorkWithFileSystem::saveBaseline(QStringLiteral("B"), document.get(), QByteArray("base")));
    const QByteArray before = ziptest::readFile(path() + "/Project.vbin");
    // The notes must change, because flushes are sorted into before and after by comparing the
    // project bytes.
    document->project()->setNotes(QStringLiteral("flushed"));
    RecordingCalls calls(path());
    {
        // Installed for this one save only, and taken out again before the recorder goes out of
        // scope.
        DiskSync::ScopedCalls installed(&calls);
        ASSERT_TRUE(document->saveDocument());
    }
    const QByteArray after = ziptest::readFile(path() + "/Project.vbin");
    ASSERT_NE(before, after);

    QStringList beforeSwap;
    for (const auto &[what, entry] : calls.flushed) {
        if (entry == before)
            beforeSwap.append(what);
    }
    // The new package's files first, each on its own; then only folders.
    const auto isFile = [](const QString &what) {
        return what.endsWith(QStringLiteral(".vbin")) || what.endsWith(QStringLiteral(".jpg"))
               || QFileInfo(what).fileName() == HiddenCopyRule::recordFileName();
    };
    qsizetype files = 0;
    // Counts the unbroken run of files at the start; everything after it has to be a folder.
    while (files < beforeSwap.size() && isFile(beforeSwap[files]))
        ++files;
    EXPECT_EQ(files, 4) << beforeSwap.join(", ").toStdString(); // the two records, the baseline and the save's record
    // Every file is flushed inside the hidden new package, not under the name still held by the
    // old one.
    for (qsizetype i = 0; i < files; ++i)
        EXPECT_TRUE(beforeSwap[i].startsWith(dir.path() + "/.Plan.vpj.saving-")) << beforeSwap[i].toStdString();
    for (qsizetype i = files; i < beforeSwap.size(); ++i)
        EXPECT_FALSE(isFile(beforeSwap[i]) || beforeSwap[i].startsWith(QStringLiteral("every file below ")))
            << beforeSwap[i].toStdString() << " is flushed after the folders";
    // Compares the last part of each path. For ".Plan.vpj.saving-" this finds the folder itself,
    // not the files in it, whose last part is their own name.
    const auto flushedFolder = [&](const QString &name) {
        return std::any_of(beforeSwap.cbegin(), beforeSwap.cend(),
                           [&](const QString &what) { return QFileInfo(what).fileName().startsWith(name); });
    };
    EXPECT_TRUE(flushedFolder(QStringLiteral("Bases"))) << "a folder inside the package was not flushed";
    EXPECT_TRUE(flushedFolder(QStringLiteral(".Plan.vpj.saving-"))) << "the new package's folder was not flushed";
    ASSERT_FALSE(calls.flushed.isEmpty());
    // A rename changes the entries of the folder that contains it, so that folder is flushed last,
    // when the new package already has the name.
    EXPECT_EQ(calls.flushed.last().first.toStdString(), dir.path().toStdString());
    EXPECT_EQ(calls.flushed.last().second, after);
}

// A save asked for while one is written starts nothing yet and returns at once; it takes the content of
// that moment and writes it once the first saved, and the two count as one: the bytes written go on
// rising from the first into the second.
TEST_F(DocumentLifecycleTest, ASaveAskedForDuringASaveFollowsItAndItsProgressOnlyRises)
{
    // Holds each save before its new package takes the name, until that save is let go (or a while passed).
    class GateWriter : public PackageFileWriter
    {
    public:
        // Counts the saves that have reached the gate, while letGo counts those allowed through.
        // Both are atomic because the save waits on one thread while the test sets and reads them
        // on another.
        std::atomic<int> held{0};
        std::atomic<int> letGo{0};
        bool flushToDisk(const QString &path, QString *error) override
        {
            // Only the flush of the new package's folder is held. By then its files are written,
            // and the swap is still to come.
            if (QFileInfo(path).fileName().contains(QStringLiteral(".saving-"))) {
                const int save = ++held;
                QElapsedTimer waited;
                waited.start();
                // The first save passes once letGo is 1, the second once it is 2. The time limit
                // keeps a failed test from hanging.
                while (letGo < save && waited.elapsed() < 3000)
                    QThread::msleep(2);
            }
            return PackageFileWriter::flushToDisk(path, error);
        }
    };
    // Polls for up to five seconds and then asks once more, so a timeout returns false instead of
    // blocking.
    const auto until = [](const std::function<bool()> &condition) {
        QElapsedTimer waited;
        waited.start();
        while (!condition() && waited.elapsed() < 5000)
            QThread::msleep(2);
        return condition();
    };
    // Reads the package through a separate document, so the answer is what lies on disk and not
    // what the edited document holds in memory.
    const auto notesOnDisk = [this] {
        VLDocument opened;
        return opened.readFromURL(path()) ? opened.project()->notes() : QStringLiteral("<unreadable>");
    };
    const auto edit = [](VLDocument *document, const QString &notes) {
        document->project()->setNotes(notes);
        // Marks the document as changed, which the check of isDocumentEdited at the end relies on.
        document->updateChangeCount(VLDocument::kChangeDone);
    };

    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    ASSERT_TRUE(document->saveToURL(path()));
    GateWriter writer;
    document->setPackageFileWriter(&writer);
    QStringList ended;
    // Makes the callback for one save. It appends to ended through a reference, so the list shows
    // the order in which the saves finished as well as their outcome.
    const auto record = [&ended](const char *which) {
        return [&ended, which](bool saved, const QString &, bool) { ended.append(QLatin1String(which) + (saved ? " saved" : " failed")); };
    };

    edit(document.get(), QStringLiteral("first"));
    ASSERT_TRUE(document->startSaveDocument(record("first")));
    ASSERT_TRUE(until([&] { return writer.held == 1; }));
    qint64 written = 0;
    qint64 total = 0;
    document->saveProgress(&written, &total);
    const qint64 firstSize = total;
    ASSERT_GT(firstSize, 0);
    // At the gate all bytes of the first save are written, though its package does not have the
    // name yet.
    EXPECT_EQ(written, firstSize);

    edit(document.get(), QStringLiteral("second"));
    ASSERT_TRUE(document->startSaveDocument(record("second")));
    // Back at once: the first is still held, and the second counts as much again.
    EXPECT_EQ(writer.held, 1);
    EXPECT_TRUE(document->isSaving());
    document->saveProgress(&written, &total);
    // Asking for another save leaves the written count alone and doubles the total: 5000 of 5000
    // would become 5000 of 10000.
    EXPECT_EQ(written, firstSize);
    EXPECT_EQ(total, 2 * firstSize);
    // Made after the second save took its content, so it must not reach the disk with that save.
    edit(document.get(), QStringLiteral("third"));

    writer.letGo = 1;
    ASSERT_TRUE(until([&] {
        // Called with 1 inside the poll, because the plain waitForSave() used below waits for both
        // saves and the second is about to be held at the gate.
        document->waitForSave(1);
        return writer.held == 2;
    }));
    // The second save is written but held before its swap, so the package still shows the first.
    EXPECT_EQ(notesOnDisk(), "first");
    document->saveProgress(&written, &total);
    // The count continues from the first save's bytes and does not start again at zero.
    EXPECT_GT(written, firstSize);
    EXPECT_EQ(written, total);

    writer.letGo = 2;
    document->waitForSave();
    EXPECT_EQ(ended, (QStringList{"first saved", "second saved"}));
    EXPECT_EQ(notesOnDisk(), "second");
    // The third edit is in neither save, so finishing them must not mark the document as
    // unchanged.
    EXPECT_TRUE(document->isDocumentEdited());
    // The writer is declared after the document and so is destroyed before it; the document must
    // not keep a pointer to it.
    document->setPackageFileWriter(nullptr);
}
