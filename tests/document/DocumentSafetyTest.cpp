#include "PackageTestSupport.h"

#include "document/DocumentRecovery.h"
#include "document/VLDocumentController.h"
#include "document/VLZDocument.h"
#include "document/ZipArchive.h"
#include "editing/UndoRedoManager.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using namespace packagetest;

namespace {

// Set in a child process started by a test below: the child does its part and nothing else.
const char kAutosaveChild[] = "VELMORA_TEST_AUTOSAVE_CHILD";
const char kSavingChild[] = "VELMORA_TEST_SAVING_CHILD";
const char kRecoveryChild[] = "VELMORA_TEST_RECOVERY_CHILD";

std::unique_ptr<VLDocument> savedDocument(const QString &package, const QString &notes)
{
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    document->project()->setNotes(notes);
    EXPECT_TRUE(document->saveToURL(package));
    return document;
}

QString notesOnDisk(const QString &package)
{
    VLDocument opened;
    QString error;
    if (!opened.readFromURL(package, &error))
        return QStringLiteral("<unreadable: %1>").arg(error);
    return opened.project()->notes();
}

// An edit as the views make one: the undo keeper's snapshot first, then the change.
void editNotes(VLDocument &document, const QString &notes)
{
    document.undoManager();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(), &document);
    document.project()->setNotes(notes);
}

bool waitFor(const std::function<bool()> &condition, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// This test program again, running only the named child test with the given variable set.
QProcess *startChild(QObject *parent, const char *variable, const QString &value, const QString &test)
{
    auto *child = new QProcess(parent);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(variable), value);
    child->setProcessEnvironment(environment);
    child->setProcessChannelMode(QProcess::MergedChannels);
    child->start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    return child;
}

bool waitForLine(QProcess &child, const QByteArray &line, int milliseconds = 20000)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray seen;
    while (timer.elapsed() < milliseconds) {
        child.waitForReadyRead(100);
        seen += child.readAll();
        if (seen.contains(line))
            return true;
        if (child.state() == QProcess::NotRunning)
            return false;
    }
    return false;
}

class DocumentSafetyTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString path(const QString &name = QStringLiteral("Plan.vpj")) const { return dir.filePath(name); }
};

} // namespace

// ---- the package changed on disk ----

TEST_F(DocumentSafetyTest, AChangeOnDiskIsNoticedUntilTheDocumentSavesAgain)
{
    auto first = savedDocument(path(), QStringLiteral("first"));
    EXPECT_FALSE(first->packageChangedOnDisk());

    // Another instance (or program) saves the same package.
    VLDocument second;
    ASSERT_TRUE(second.readFromURL(path()));
    second.project()->setNotes(QStringLiteral("second"));
    ASSERT_TRUE(second.saveDocument());
    EXPECT_TRUE(first->packageChangedOnDisk());
    EXPECT_FALSE(second.packageChangedOnDisk());

    // A file changed in place, keeping its size and folder, counts too.
    QFile project(path() + QStringLiteral("/Project.vbin"));
    ASSERT_TRUE(project.open(QIODevice::ReadWrite));
    project.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    project.close();
    EXPECT_TRUE(second.packageChangedOnDisk());

    ASSERT_TRUE(first->saveDocument());
    EXPECT_FALSE(first->packageChangedOnDisk());
    // A package that is gone is written anew, not asked about; an untitled document has none.
    QDir(path()).removeRecursively();
    EXPECT_FALSE(first->packageChangedOnDisk());
    EXPECT_FALSE(VLDocument::initWithType(VLDocument::nativeTypeName())->packageChangedOnDisk());
}

TEST_F(DocumentSafetyTest, TheControllerKeepsOneDocumentPerPackageAndNumbersUntitledOnes)
{
    savedDocument(path(), QStringLiteral("plan"));
    ASSERT_TRUE(QFile::link(dir.path(), path(QStringLiteral("link"))));
    VLDocumentController controller;
    VLDocument *opened = controller.openDocumentWithContentsOfURL(path(), true);
    ASSERT_TRUE(opened);
    opened->project()->setNotes(QStringLiteral("not saved yet"));
    for (const QString &again : {path(), dir.path() + QStringLiteral("/./Plan.vpj/"), path(QStringLiteral("link/Plan.vpj"))}) {
        SCOPED_TRACE(again.toStdString());
        EXPECT_EQ(controller.openDocumentWithContentsOfURL(again, true), opened);
    }
    EXPECT_EQ(controller.documents().size(), 1u);
    EXPECT_EQ(opened->project()->notes(), "not saved yet");

    QStringList names;
    QList<VLDocument *> untitled;
    for (int i = 0; i < 3; ++i) {
        untitled.append(controller.newDocument());
        names.append(untitled.last()->displayName());
    }
    EXPECT_EQ(names, (QStringList{QStringLiteral("Untitled"), QStringLiteral("Untitled 2"), QStringLiteral("Untitled 3")}));
    controller.removeDocument(untitled[1]);
    EXPECT_EQ(controller.newDocument()->displayName(), "Untitled 2");
}

// ---- autosave ----

TEST_F(DocumentSafetyTest, AutosaveWritesInPlaceAfterTheEditsPauseAndKeepsUndo)
{
    auto document = savedDocument(path(), QStringLiteral("before"));
    document->setAutosaveDelay(30);
    editNotes(*document, QStringLiteral("after"));
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(document->isAutosavePending());
    ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); }));
    EXPECT_EQ(notesOnDisk(path()), "after");
    EXPECT_FALSE(document->packageChangedOnDisk());

    // The undo step survives the autosave, and undoing it is an edit that is saved in turn.
    ASSERT_EQ(document->undoManager()->undoArr().size(), 1u);
    document->undoManager()->undo();
    EXPECT_EQ(document->project()->notes(), "before");
    EXPECT_TRUE(document->isDocumentEdited());
    ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); }));
    EXPECT_EQ(notesOnDisk(path()), "before");
    document->setAutosaveDelay(0);
}

TEST_F(DocumentSafetyTest, AutosaveWaitsWhileADragOrAPostponerIsUnderWay)
{
    auto document = savedDocument(path(), QStringLiteral("before"));
    NotificationCenter &center = NotificationCenter::defaultCenter();
    document->undoManager();
    bool buttonHeld = false;
    document->setAutosavePostponer([&] { return buttonHeld; });
    document->setAutosaveDelay(20);

    struct Case
    {
        const char *what;
        std::function<void()> begin;
        std::function<void()> end;
    };
    const QList<Case> cases = {
        {"a bar drag (an undo buffer open)",
         [&] { center.postNotification(QStringLiteral("UndoManagerAddProjectToBuffer"), QVariant(), document.get()); },
         [&] { center.postNotification(QStringLiteral("UndoManagerMoveBufferProjectToList"), QVariant(), document.get()); }},
        {"a mouse button held", [&] { buttonHeld = true; }, [&] { buttonHeld = false; }},
    };
    int step = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString notes = QStringLiteral("dragged %1").arg(++step);
        c.begin();
        document->project()->setNotes(notes);
        document->updateChangeCount(VLDocument::kChangeDone);
        EXPECT_FALSE(waitFor([&] { return !document->isDocumentEdited(); }, 300));
        EXPECT_NE(notesOnDisk(path()), notes);
        c.end();
        ASSERT_TRUE(waitFor([&] { return !document->isDocumentEdited(); }));
        EXPECT_EQ(notesOnDisk(path()), notes);
    }
    document->setAutosaveDelay(0);
}

TEST_F(DocumentSafetyTest, AutosaveNeverWritesOverAPackageChangedOnDisk)
{
    auto document = savedDocument(path(), QStringLiteral("mine"));
    auto other = savedDocument(path(), QStringLiteral("theirs"));
    document->project()->setNotes(QStringLiteral("mine, edited"));
    document->updateChangeCount(VLDocument::kChangeDone);
    EXPECT_FALSE(document->autosave());
    EXPECT_FALSE(document->lastAutosaveError().isEmpty());
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(notesOnDisk(path()), "theirs");
}

TEST_F(DocumentSafetyTest, AnUntitledDocumentAutosavesToItsRecoveryCopyUntilSaved)
{
    DocumentRecovery recovery(path(QStringLiteral("Recovery")));
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    const QString copy = recovery.newCopyPath();
    ASSERT_FALSE(copy.isEmpty());
    document->setRecoveryURL(copy);
    document->project()->setNotes(QStringLiteral("unsaved work"));
    document->updateChangeCount(VLDocument::kChangeDone);
    ASSERT_TRUE(document->autosave());
    // Still untitled and still edited: the copy is no save.
    EXPECT_TRUE(document->fileURL().isEmpty());
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_EQ(notesOnDisk(copy), "unsaved work");

    ASSERT_TRUE(document->saveToURL(path()));
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_TRUE(document->recoveryURL().isEmpty());
}

TEST_F(DocumentSafetyTest, RecoveryOffersOnlyCopiesOfSessionsNobodyRuns)
{
    const QString folder = path(QStringLiteral("Recovery"));
    auto running = std::make_unique<DocumentRecovery>(folder);
    const QString liveCopy = running->newCopyPath();
    ASSERT_TRUE(savedDocument(liveCopy, QStringLiteral("live")));
    // A session folder without its lock: its instance ended without closing its documents.
    const QString orphan = folder + QStringLiteral("/session-ended/Untitled-1.vpj");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(orphan).absolutePath()));
    ASSERT_TRUE(savedDocument(orphan, QStringLiteral("orphaned")));

    DocumentRecovery starting(folder);
    const QStringList offered = starting.orphanedCopies();
    ASSERT_EQ(offered, QStringList{orphan});
    const QString adopted = starting.adopt(offered.first());
    ASSERT_FALSE(adopted.isEmpty());
    starting.removeOrphanedSessions();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/session-ended")));
    EXPECT_TRUE(QFileInfo::exists(liveCopy));

    auto recovered = VLDocument::recoverFromCopy(adopted);
    ASSERT_TRUE(recovered);
    EXPECT_TRUE(recovered->fileURL().isEmpty());
    EXPECT_TRUE(recovered->isDocumentEdited());
    EXPECT_EQ(recovered->project()->notes(), "orphaned");
    EXPECT_EQ(recovered->recoveryURL(), adopted);

    // A session that ends normally takes its folder and copies along.
    const QString runningSession = QFileInfo(liveCopy).absolutePath();
    running.reset();
    EXPECT_FALSE(QFileInfo::exists(runningSession));
}

// The child: opens the package, edits, lets autosave write, says so and waits to be killed. An
// untitled document beside it autosaves to a recovery copy.
TEST(DocumentSafetyChild, EditAndAutosave)
{
    const QString package = qEnvironmentVariable(kAutosaveChild);
    if (package.isEmpty())
        GTEST_SKIP() << "run by AutosavedWorkSurvivesAKill";
    VLDocument document;
    ASSERT_TRUE(document.readFromURL(package));
    document.setAutosaveDelay(20);
    editNotes(document, QStringLiteral("edited before the kill"));

    DocumentRecovery recovery(QFileInfo(package).absolutePath() + QStringLiteral("/Recovery"));
    auto untitled = VLDocument::initWithType(VLDocument::nativeTypeName());
    untitled->setRecoveryURL(recovery.newCopyPath());
    untitled->setAutosaveDelay(20);
    editNotes(*untitled, QStringLiteral("untitled before the kill"));

    ASSERT_TRUE(waitFor([&] {
        return !document.isDocumentEdited() && !untitled->isAutosavePending()
            && QFileInfo::exists(untitled->recoveryURL());
    }));
    printf("autosaved\n");
    fflush(stdout);
    for (;;)
        QThread::msleep(100);
}

TEST_F(DocumentSafetyTest, AutosavedWorkSurvivesAKill)
{
    savedDocument(path(), QStringLiteral("as saved"));
    QObject owner;
    QProcess *child = startChild(&owner, kAutosaveChild, path(), QStringLiteral("DocumentSafetyChild.EditAndAutosave"));
    ASSERT_TRUE(waitForLine(*child, "autosaved")) << child->readAll().toStdString();
    child->kill();
    child->waitForFinished();

    EXPECT_EQ(notesOnDisk(path()), "edited before the kill");
    // The killed run's untitled work is offered at the next start.
    DocumentRecovery next(path(QStringLiteral("Recovery")));
    const QStringList copies = next.orphanedCopies();
    ASSERT_EQ(copies.size(), 1);
    auto recovered = VLDocument::recoverFromCopy(next.adopt(copies.first()));
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->project()->notes(), "untitled before the kill");
}

// ---- saves of one package in two processes ----

TEST_F(DocumentSafetyTest, TidyingUpRemovesOnlyLeftoversNoSaveHolds)
{
    savedDocument(path(), QStringLiteral("plan"));
    const QString stale = dir.filePath(QStringLiteral(".Plan.vpj.saving-0123456789ab"));
    const QString live = dir.filePath(QStringLiteral(".Plan.vpj.saving-ba9876543210"));
    ASSERT_TRUE(QDir().mkpath(stale + QStringLiteral("/half")));
    ASSERT_TRUE(QDir().mkpath(live + QStringLiteral("/half")));
    // The lock a save in another process holds on its folder while it writes.
    const int descriptor = ::open(QFile::encodeName(live).constData(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(descriptor, 0);
    ASSERT_EQ(::flock(descriptor, LOCK_EX), 0);

    VLDocument opened;
    ASSERT_TRUE(opened.readFromURL(path()));
    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(live + QStringLiteral("/half")));

    ::close(descriptor);
    VLDocumentPackage::removeLeftoversOfEarlierSaves(path());
    EXPECT_FALSE(QFileInfo::exists(live));
}

TEST(DocumentSafetyChild, SaveInALoop)
{
    const QString package = qEnvironmentVariable(kSavingChild);
    if (package.isEmpty())
        GTEST_SKIP() << "run by SavingInOneProcessWhileAnotherOpens";
    VLDocument document;
    ASSERT_TRUE(document.readFromURL(package));
    printf("saving\n");
    fflush(stdout);
    QElapsedTimer timer;
    timer.start();
    int saves = 0;
    while (timer.elapsed() < 2500) {
        document.project()->setNotes(QStringLiteral("save %1").arg(++saves));
        QString error;
        ASSERT_TRUE(document.saveToURL(package, &error)) << "save " << saves << ": " << error.toStdString();
    }
    printf("saved %d times\n", saves);
}

TEST_F(DocumentSafetyTest, SavingInOneProcessWhileAnotherOpens)
{
    savedDocument(path(), QStringLiteral("save 0"));
    QObject owner;
    QProcess *child = startChild(&owner, kSavingChild, path(), QStringLiteral("DocumentSafetyChild.SaveInALoop"));
    ASSERT_TRUE(waitForLine(*child, "saving")) << child->readAll().toStdString();
    int opens = 0;
    while (child->state() != QProcess::NotRunning) {
        VLDocument opened;
        QString error;
        ASSERT_TRUE(opened.readFromURL(path(), &error)) << "open " << opens << ": " << error.toStdString();
        EXPECT_TRUE(opened.project()->notes().startsWith(QStringLiteral("save "))) << opened.project()->notes().toStdString();
        ++opens;
        child->waitForFinished(5);
    }
    const QByteArray output = child->readAll();
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("saved ")) << output.toStdString();
    EXPECT_GT(opens, 5);
    // Nothing is left beside the package once both are done.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Plan.vpj")});
}

// ---- unpacking an archive ----

TEST_F(DocumentSafetyTest, AnArchiveThatWouldUnpackTooFarIsRefusedAndLeavesNothing)
{
    struct Case
    {
        const char *what;
        QList<ziptest::RawEntry> entries;
        ZipLimits limits;
    };
    QByteArray noise(3000, '\0');
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 7919) % 251);
    const QList<Case> cases = {
        // The default limits: 16 MiB of zeros in a few kilobytes, as a bomb is made.
        {"an entry far more compressed than any project file", {{"Project.vbin", QByteArray(16 << 20, '\0')}}, {}},
        {"an entry beyond the size a project file may have", {{"Project.vbin", noise}},
         [] { ZipLimits limits; limits.maxEntryBytes = 2000; return limits; }()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir folder;
        const QString archive = folder.filePath(QStringLiteral("Bomb.vpjz"));
        ASSERT_TRUE(ziptest::writeRawZip(archive, c.entries));
        QString error;
        EXPECT_FALSE(ZipArchive::unpackToFolder(archive, folder.filePath(QStringLiteral("new/Plan.vpj")), &error, c.limits));
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(ziptest::tree(folder.path()).keys(), QStringList{QStringLiteral("Bomb.vpjz")});
    }
}

TEST_F(DocumentSafetyTest, APackageRefusedAfterUnpackingIsTakenAwayWithTheFoldersMadeForIt)
{
    struct RefusingHost : VLZDocumentHost
    {
        QString answer;
        QString unpackLocationForArchive(const UnzipPanelRequest &) override { return answer; }
        bool packageWasUnpacked(VLZDocument *, const QString &, QString *error) override
        {
            *error = QStringLiteral("the package cannot be read");
            return false;
        }
    } host;
    const QString package = path(QStringLiteral("Source.vpj"));
    savedDocument(package, QStringLiteral("plan"));
    const QString archive = path(QStringLiteral("Plan.vpjz"));
    ASSERT_TRUE(VLZDocument::writeArchiveOfPackage(package, archive));
    QDir(package).removeRecursively();

    host.answer = path(QStringLiteral("made/for/it/Plan.vpj"));
    VLZDocument document(&host);
    QString error;
    EXPECT_FALSE(document.readFromURL(archive, QStringLiteral("vpjz"), &error));
    EXPECT_EQ(error, "the package cannot be read");
    EXPECT_EQ(ziptest::tree(dir.path()).keys(), QStringList{QStringLiteral("Plan.vpjz")});
}
