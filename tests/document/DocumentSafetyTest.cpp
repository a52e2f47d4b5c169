#include "PackageTestSupport.h"
#include "testsupport/HeldFolder.h"
#include "testsupport/TestSupport.h"

#include "document/BaselineDisplay.h"
#include "document/DocumentRecovery.h"
#include "document/PackageRecords.h"
#include "document/ProjectSerializingFactory.h"
#include "document/VLDocumentController.h"
#include "document/WorkWithFileSystem.h"
#include "document/VLZDocument.h"
#include "document/ZipArchive.h"
#include "editing/UndoRedoManager.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QThread>

#include <optional>
#include <thread>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

using namespace packagetest;

namespace {

// Set in a child process started by a test below: the child does its part and nothing else.
const char kAutosaveChild[] = "VELMORA_TEST_AUTOSAVE_CHILD";
const char kSavingChild[] = "VELMORA_TEST_SAVING_CHILD";
const char kRecoveryChild[] = "VELMORA_TEST_RECOVERY_CHILD";
const char kRacingChild[] = "VELMORA_TEST_RACING_CHILD";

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

// Stores the plan as it is now as a baseline and shows it, as the baseline sheet and the View
// inspector do.
void showNewBaseline(VLDocument &document, const QString &name)
{
    const auto record = ProjectSerializingFactory::initWithProject(*document.project(), &document);
    ASSERT_TRUE(WorkWithFileSystem::saveBaseline(name, &document, KeyedArchiver::archivedDataWithRootObject(*record)));
    ASSERT_TRUE(BaselineDisplay::showBaseline(&document, name));
}

QString shownBaseline(const VLDocument &document)
{
    const Project *base = document.project() ? document.project()->base() : nullptr;
    return base ? base->title() : QStringLiteral("<none>");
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

    // Saving refuses to write over it; replacing it is a choice of its own.
    bool changed = false;
    EXPECT_FALSE(first->saveDocument(nullptr, &changed));
    EXPECT_TRUE(changed);
    EXPECT_EQ(notesOnDisk(path()), "second");
    ASSERT_TRUE(first->saveToURL(path()));
    EXPECT_FALSE(first->packageChangedOnDisk());
    EXPECT_TRUE(first->saveDocument(nullptr, &changed));
    EXPECT_FALSE(changed);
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

TEST_F(DocumentSafetyTest, AutosaveWritesTheRecoveryCopyAndNeverThePackage)
{
    DocumentRecovery recovery(path(QStringLiteral("Recovery")));
    struct Case
    {
        const char *what;
        bool saved;
        bool changedOnDisk; // another program saved the package meanwhile
    };
    const QList<Case> cases = {
        {"an untitled document", false, false},
        {"a saved document", true, false},
        {"a saved document whose package changed on disk", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto document = c.saved ? savedDocument(path(), QStringLiteral("as saved"))
                                : VLDocument::initWithType(VLDocument::nativeTypeName());
        if (c.changedOnDisk)
            savedDocument(path(), QStringLiteral("theirs"));
        const QString packageBefore = c.saved ? notesOnDisk(path()) : QString();
        const QString copy = recovery.newCopyPath();
        document->setRecoveryURL(copy);
        document->setAutosaveDelay(30);
        editNotes(*document, QStringLiteral("edited"));
        EXPECT_TRUE(document->isAutosavePending());
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(copy) && !document->isAutosaveWriting(); }));
        EXPECT_EQ(notesOnDisk(copy), "edited");
        // The copy is no save: the document stays edited, its package as it was.
        EXPECT_TRUE(document->isDocumentEdited());
        if (c.saved) {
            EXPECT_EQ(notesOnDisk(path()), packageBefore);
        } else {
            EXPECT_TRUE(document->fileURL().isEmpty());
        }
        EXPECT_EQ(document->packageChangedOnDisk(), c.changedOnDisk);

        // Undo survives the autosave; undone back to what was saved, nothing is left to recover.
        ASSERT_EQ(document->undoManager()->undoArr().size(), 1u);
        document->undoManager()->undo();
        EXPECT_EQ(document->project()->notes(), c.saved ? "as saved" : "");
        EXPECT_FALSE(document->isDocumentEdited());
        ASSERT_TRUE(waitFor([&] { return !QFileInfo::exists(copy); }));
        document->undoManager()->redo();
        ASSERT_TRUE(waitFor([&] { return notesOnDisk(copy) == "edited"; }));

        // Saving takes the copy away; the next autosave writes it again.
        ASSERT_TRUE(document->saveToURL(path()));
        EXPECT_FALSE(QFileInfo::exists(copy));
        editNotes(*document, QStringLiteral("after the save"));
        ASSERT_TRUE(waitFor([&] { return notesOnDisk(copy) == "after the save"; }));
        document->setAutosaveDelay(0);
        document->dropRecoveryCopy();
        EXPECT_FALSE(QFileInfo::exists(copy));
        QDir(path()).removeRecursively();
    }
}

TEST_F(DocumentSafetyTest, AutosaveWaitsWhileADragOrAPostponerIsUnderWay)
{
    auto document = savedDocument(path(), QStringLiteral("before"));
    DocumentRecovery recovery(path(QStringLiteral("Recovery")));
    const QString copy = recovery.newCopyPath();
    document->setRecoveryURL(copy);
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
        EXPECT_FALSE(waitFor([&] { return QFileInfo::exists(copy) && notesOnDisk(copy) == notes; }, 300));
        c.end();
        ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(copy) && notesOnDisk(copy) == notes; }));
    }
    EXPECT_EQ(notesOnDisk(path()), "before");
    document->setAutosaveDelay(0);
}

TEST_F(DocumentSafetyTest, TheRecoveryCopyHoldsThePlanOfTheMomentTheAutosaveStarted)
{
    DocumentRecovery recovery(path(QStringLiteral("Recovery")));
    auto document = savedDocument(path(), QStringLiteral("saved"));
    const QString copy = recovery.newCopyPath();
    document->setRecoveryURL(copy);
    editNotes(*document, QStringLiteral("autosaved"));
    Project *project = document->project();
    project->addNewTask(kTaskKind, -1);
    document->startAutosave();
    // The model goes on changing while the worker encodes and writes.
    editNotes(*document, QStringLiteral("typed while it was written"));
    project->addNewTask(kTaskKind, -1);
    document->waitForAutosave();
    EXPECT_TRUE(document->lastAutosaveError().isEmpty()) << document->lastAutosaveError().toStdString();
    VLDocument fromCopy;
    ASSERT_TRUE(fromCopy.readFromURL(copy));
    EXPECT_EQ(fromCopy.project()->notes(), "autosaved");
    EXPECT_EQ(fromCopy.project()->allTasks().size() + 1, project->allTasks().size());
}

// As the program ends on a signal, a copy already being written is never given up for nothing: one
// that holds all there is, however slowly written, is waited for; one that holds less is stopped and
// the ending writes its own in its place, which the stopped one, let go later, never replaces.
TEST_F(DocumentSafetyTest, TheCopyWrittenAsTheProgramEndsHoldsTheNewestWork)
{
    const struct
    {
        const char *name;
        int slowMs;
        bool held;
        bool editedAfter;
    } cases[] = {
        {"a copy of all there is, written slowly", 150, false, false},
        {"a copy of less, written slowly", 150, false, true},
        {"a copy of less, held in a write", 0, true, true},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString package = path(QStringLiteral("Plan%1.vpj").arg(++round));
        DocumentRecovery recovery(path(QStringLiteral("Recovery%1").arg(round)));
        auto document = savedDocument(package, QStringLiteral("as saved"));
        const QString copy = recovery.newCopyPath();
        document->setRecoveryURL(copy);
        testsupport::HeldFolder files(recovery.folder(), {}, c.slowMs);
        files.holding = c.held;
        document->setPackageFileWriter(&files);
        editNotes(*document, QStringLiteral("first"));
        document->startAutosave();
        ASSERT_TRUE(waitFor([&] { return files.reached > 0; }));
        // What reaches the folder from now on is answered; the call held stays held.
        files.holding = false;
        if (c.editedAfter)
            editNotes(*document, QStringLiteral("second"));

        document->startCopyBeforeEnding();
        EXPECT_TRUE(document->finishCopyBeforeEnding(60000));
        const QString newest = c.editedAfter ? QStringLiteral("second") : QStringLiteral("first");
        EXPECT_EQ(notesOnDisk(copy), newest);
        // The stopped copy goes on once let go, takes its own folder away and nothing else.
        files.letGo();
        const QDir session(QFileInfo(copy).absolutePath());
        ASSERT_TRUE(waitFor([&] { return session.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).size() == 1; }))
            << session.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
        EXPECT_EQ(notesOnDisk(copy), newest);
        std::unique_ptr<VLDocument> recovered = VLDocument::recoverFromCopy(copy);
        ASSERT_TRUE(recovered);
        EXPECT_EQ(recovered->fileURL(), QFileInfo(package).absoluteFilePath());
        document->setPackageFileWriter(nullptr);
    }
}

// As the program ends on a signal, a copy already written that holds all there is is neither encoded
// nor written again; one that holds less, or that is gone, is written anew.
TEST_F(DocumentSafetyTest, TheEndingWritesACopyOnlyWhereNoneHoldsTheWork)
{
    const struct
    {
        const char *name;
        std::function<void(VLDocument &, const QString &copy)> since;
        bool written;
        const char *copied;
    } cases[] = {
        {"the autosave's copy holds all there is", [](VLDocument &, const QString &) {}, false, "first"},
        {"edited after the autosave's copy",
         [](VLDocument &document, const QString &) { editNotes(document, QStringLiteral("second")); }, true, "second"},
        {"the copy removed since", [](VLDocument &document, const QString &) { document.removeRecoveryCopy(); }, true,
         "first"},
        {"the copy taken away from outside", [](VLDocument &, const QString &copy) { QDir(copy).removeRecursively(); },
         true, "first"},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DocumentRecovery recovery(path(QStringLiteral("Recovery%1").arg(++round)));
        auto document = savedDocument(path(QStringLiteral("Plan%1.vpj").arg(round)), QStringLiteral("as saved"));
        const QString copy = recovery.newCopyPath();
        document->setRecoveryURL(copy);
        testsupport::HeldFolder files(recovery.folder());
        document->setPackageFileWriter(&files);
        editNotes(*document, QStringLiteral("first"));
        ASSERT_TRUE(document->autosave());
        c.since(*document, copy);
        const int before = files.reached;

        document->startCopyBeforeEnding();
        EXPECT_TRUE(document->finishCopyBeforeEnding(60000));
        EXPECT_EQ(files.reached > before, c.written);
        EXPECT_EQ(notesOnDisk(copy), c.copied);
        document->setPackageFileWriter(nullptr);
    }
}

// As the program ends, the copies are waited for while they advance, however long they take in all;
// only copies that went the bound without advancing are given up, all of them within that one bound,
// and those written are kept.
TEST_F(DocumentSafetyTest, TheEndingWaitsForACopyAsLongAsItAdvances)
{
    constexpr int kStallMs = 1500;
    constexpr int kStepMs = 400; // each call of the copy, well within the bound
    const struct
    {
        const char *name;
        QList<bool> held;
    } cases[] = {
        {"a copy advancing slowly", {false}},
        {"a copy held in a write", {true}},
        {"a copy advancing slowly beside one held", {false, true}},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        struct Ending
        {
            std::unique_ptr<DocumentRecovery> recovery;
            std::unique_ptr<testsupport::HeldFolder> files;
            std::unique_ptr<VLDocument> document;
            QString copy;
        };
        std::vector<Ending> endings;
        QList<VLDocument *> documents;
        for (const bool held : c.held) {
            Ending &ending = endings.emplace_back();
            ++round;
            ending.recovery = std::make_unique<DocumentRecovery>(path(QStringLiteral("Recovery%1").arg(round)));
            ending.files = std::make_unique<testsupport::HeldFolder>(ending.recovery->folder(), QString(), held ? 0 : kStepMs);
            ending.files->holding = held;
            ending.document = savedDocument(path(QStringLiteral("Plan%1.vpj").arg(round)), QStringLiteral("as saved"));
            ending.copy = ending.recovery->newCopyPath();
            ending.document->setRecoveryURL(ending.copy);
            ending.document->setPackageFileWriter(ending.files.get());
            editNotes(*ending.document, QStringLiteral("edited"));
            ending.document->startCopyBeforeEnding();
            documents.append(ending.document.get());
        }

        const QList<VLDocument *> copied = VLDocument::finishCopiesBeforeEnding(documents, kStallMs);
        for (int i = 0; i < int(endings.size()); ++i) {
            const Ending &ending = endings[size_t(i)];
            EXPECT_EQ(copied.contains(ending.document.get()), !c.held[i]) << i;
            if (c.held[i])
                continue;
            EXPECT_EQ(notesOnDisk(ending.copy), "edited");
            // Longer in all than the bound: the wait outlasted it.
            EXPECT_GT(ending.files->reached * kStepMs, kStallMs);
        }
        for (Ending &ending : endings) {
            ending.files->letGo();
            ending.document->waitForAutosave();
            ending.document->setPackageFileWriter(nullptr);
        }
    }
}

TEST_F(DocumentSafetyTest, TheRecordsWrittenAwayFromTheMainThreadAreThoseASaveWrites)
{
    auto document = savedDocument(path(), QStringLiteral("plan"));
    Project *project = document->project();
    SharedRecordMemo *memo = document->undoManager()->recordMemo();
    for (int i = 0; i < 12; ++i)
        project->addNewTask(kTaskKind, -1);
    struct Case
    {
        const char *what;
        std::function<void()> change;
    };
    const QList<Case> cases = {
        {"as opened", [] {}},
        {"after edits that share the undo step's records", [&] { editNotes(*document, QStringLiteral("edited")); }},
        {"after an item was retitled and the plan re-dated",
         [&] {
             editNotes(*document, QStringLiteral("again"));
             project->taskFromID(project->allTasks().begin()->first)->setTitle(QStringLiteral("Renamed"));
             project->reDateAllTasks();
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        const auto detached = ProjectSerializingFactory::initForDetachedWriting(*project, document.get(), memo);
        ASSERT_TRUE(detached);
        EXPECT_EQ(KeyedArchiver::archivedDataWithRootObject(*detached), PackageRecords::projectData(*project, document.get()));
    }
}

// The people's records (loads included) are made ahead while the autosave waits; they are written
// only for the content they were made for, never after a later edit moved a load.
TEST_F(DocumentSafetyTest, PeoplesRecordsMadeAheadServeOnlyTheContentTheyWereMadeFor)
{
    DocumentRecovery recovery(path(QStringLiteral("Recovery")));
    auto document = savedDocument(path(), QStringLiteral("saved"));
    Project *project = document->project();
    const qint64 person = project->addResource();
    const qint64 first = project->addNewTask(kTaskKind, -1);
    const qint64 second = project->addNewTask(kTaskKind, -1);
    project->taskFromID(first)->addResourceWithID(person);
    const QString copy = recovery.newCopyPath();
    document->setRecoveryURL(copy);
    const QString projectEntry = QLatin1Char('/') + VLDocumentPackage::projectEntryName();
    const auto entryOnDisk = [&](const QString &package) {
        QFile file(package + projectEntry);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };

    // The autosave after a pause, from records made in slices meanwhile.
    document->setAutosaveDelay(1);
    editNotes(*document, QStringLiteral("autosaved"));
    ASSERT_TRUE(waitFor([&] { return !document->isAutosavePending() && !document->isAutosaveWriting(); }));
    ASSERT_TRUE(document->lastAutosaveError().isEmpty()) << document->lastAutosaveError().toStdString();
    EXPECT_EQ(entryOnDisk(copy), PackageRecords::projectData(*project, document.get()));
    document->setAutosaveDelay(0);

    struct Case
    {
        const char *what;
        std::function<void()> edit;
    };
    const QList<Case> cases = {
        {"the person takes on another task",
         [&] {
             editNotes(*document, QStringLiteral("more work"));
             project->taskFromID(second)->addResourceWithID(person);
         }},
        {"a new person", [&] {
             editNotes(*document, QStringLiteral("newcomer"));
             project->taskFromID(second)->addResourceWithID(project->addResource());
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        // Saved at once: the records made ahead are behind the plan now.
        QString error;
        ASSERT_TRUE(document->saveDocument(&error)) << error.toStdString();
        EXPECT_EQ(entryOnDisk(path()), PackageRecords::projectData(*project, document.get()));
        VLDocument reopened;
        ASSERT_TRUE(reopened.readFromURL(path()));
        EXPECT_EQ(reopened.project()->resources().size(), project->resources().size());
    }
}

// While the autosave waits after a change, the items' and the people's records are made in idle turns
// for the next save. A save hands them over only for the very content they were made for: what it writes is the full
// record of the plan at the moment it began, never records an edit, an undo or a drag left behind.
TEST_F(DocumentSafetyTest, RecordsMadeAheadAreWrittenOnlyForTheContentTheyWereMadeFor)
{
    auto document = savedDocument(path(), QStringLiteral("saved"));
    // An undo may put a rebuilt project in place: asked for each time.
    const auto project = [&] { return document->project(); };
    const qint64 person = project()->addResource();
    QList<qint64> tasks;
    for (int i = 0; i < 6; ++i)
        tasks << project()->addNewTask(kTaskKind, -1);
    project()->taskFromID(tasks[0])->addResourceWithID(person);
    UndoRedoManager *undo = document->undoManager();
    // No recovery copy: the autosave's wait makes the records, and then writes nothing.
    document->setAutosaveDelay(1);
    const QString projectEntry = QLatin1Char('/') + VLDocumentPackage::projectEntryName();
    const auto entryOnDisk = [&] {
        QFile file(path() + projectEntry);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    };
    const auto makeAhead = [&](const QString &title) {
        editNotes(*document, title);
        project()->taskFromID(tasks[1])->setTitle(title);
        project()->taskFromID(tasks[1])->addResourceWithID(person);
        ASSERT_TRUE(waitFor([&] { return document->recordsAheadAreCurrent(); }));
    };
    const auto post = [&](const char *name) {
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), QVariant(), document.get());
    };

    struct Case
    {
        const char *what;
        std::function<void()> after; // what happens between making them and saving
        bool handedOver;
    };
    const QList<Case> cases = {
        {"saved after a pause", [] {}, true},
        {"an edit moved a load since",
         [&] {
             editNotes(*document, QStringLiteral("more work"));
             project()->taskFromID(tasks[2])->addResourceWithID(person);
         },
         false},
        {"an edit and its undo since",
         [&] {
             editNotes(*document, QStringLiteral("taken back"));
             project()->taskFromID(tasks[3])->setTitle(QStringLiteral("Taken back"));
             undo->undo();
         },
         false},
        {"a task added and the edit undone",
         [&] {
             editNotes(*document, QStringLiteral("added"));
             project()->addNewTask(kTaskKind, -1);
             undo->undo();
         },
         false},
        {"a drag under way", [&] {
             post("UndoManagerAddProjectToBuffer");
             project()->taskFromID(tasks[4])->setTitle(QStringLiteral("Dragged"));
             project()->taskFromID(tasks[4])->addResourceWithID(person);
         },
         false},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeAhead(QStringLiteral("round %1").arg(++round));
        c.after();
        EXPECT_EQ(document->recordsAheadAreCurrent(), c.handedOver);
        const QByteArray full = PackageRecords::projectData(*project(), document.get());
        QString error;
        ASSERT_TRUE(document->saveDocument(&error)) << error.toStdString();
        EXPECT_EQ(entryOnDisk(), full);
        VLDocument reopened;
        ASSERT_TRUE(reopened.readFromURL(path(), &error)) << error.toStdString();
        EXPECT_EQ(reopened.project()->notes(), project()->notes());
        if (undo->hasBuffer())
            post("UndoManagerMoveBufferProjectToList");
    }
}

// A plan whose dates lie outside the years a package can hold is not saved: the package stays the
// last save, the document stays edited, and the reason names what lies outside.
TEST_F(DocumentSafetyTest, APlanDatedOutsideTheYearsIsNotSaved)
{
    const struct
    {
        const char *name;
        std::function<void(Project *, TaskProtocolMTG *)> date;
        const char *reason;
    } cases[] = {
        {"a task in 2300", [](Project *, TaskProtocolMTG *task) {
             task->setStartDateValue(testsupport::localDate(2300, 3, 2, 8, 0));
             task->setEndDateValue(testsupport::localDate(2300, 3, 2, 17, 0));
         }, "The dates of task “Far” lie outside the years 1900 to 2199."},
        {"the project starting in 1850", [](Project *project, TaskProtocolMTG *) {
             project->setStartDateValue(testsupport::localDate(1850, 3, 2, 8, 0));
         }, "The project's dates lie outside the years 1900 to 2199."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto document = savedDocument(path(), QStringLiteral("saved"));
        Project *project = document->project();
        const qint64 id = project->addNewTask(kTaskKind, -1);
        project->taskFromID(id)->setTitle(QStringLiteral("Far"));
        editNotes(*document, QStringLiteral("far"));
        c.date(project, project->taskFromID(id));
        QString error;
        EXPECT_FALSE(document->saveDocument(&error));
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("could not be opened again"))) << error.toStdString();
        EXPECT_TRUE(document->isDocumentEdited());
        EXPECT_EQ(notesOnDisk(path()), "saved");
    }
}

TEST_F(DocumentSafetyTest, ReopenedOrRecoveredDocumentsShowWhatTheyShowed)
{
    DocumentRecovery recovery(path(QStringLiteral("Recovery")));
    struct Case
    {
        const char *what;
        bool saved;
        bool recovered;
        QString name;  // display name afterwards
        QString title; // project title afterwards
    };
    const QList<Case> cases = {
        {"a saved package reopened", true, false, QStringLiteral("Plan.vpj"), QStringLiteral("Plan")},
        {"a saved document recovered", true, true, QStringLiteral("Plan.vpj"), QStringLiteral("Plan")},
        {"an untitled document with a typed title recovered", false, true, QStringLiteral("Roadmap"),
         QStringLiteral("Roadmap")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        document->setDisplayName(QStringLiteral("Roadmap"));
        if (c.saved) {
            ASSERT_TRUE(document->saveToURL(path()));
        }
        showNewBaseline(*document, QStringLiteral("Approved"));
        editNotes(*document, QStringLiteral("work"));
        std::unique_ptr<VLDocument> again;
        if (c.recovered) {
            const QString copy = recovery.newCopyPath();
            document->setRecoveryURL(copy);
            ASSERT_TRUE(document->autosave()) << document->lastAutosaveError().toStdString();
            again = VLDocument::recoverFromCopy(copy);
        } else {
            ASSERT_TRUE(document->saveDocument());
            again = std::make_unique<VLDocument>();
            if (!again->readFromURL(path()))
                again.reset();
        }
        ASSERT_TRUE(again);
        EXPECT_EQ(again->displayName(), c.name);
        EXPECT_EQ(again->project()->title(), c.title);
        EXPECT_EQ(shownBaseline(*again), "Approved");
        EXPECT_EQ(again->project()->notes(), "work");
        EXPECT_EQ(again->fileURL(), c.saved ? QFileInfo(path()).absoluteFilePath() : QString());
        EXPECT_EQ(again->isDocumentEdited(), c.recovered);
        document->dropRecoveryCopy();
        again->dropRecoveryCopy();
        QDir(path()).removeRecursively();
    }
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

// The note that a session was ended with its copies kept is a file of the session's own: a link left
// under its name is replaced, and what it pointed at stays as it was; a session without the note is
// not told as kept.
TEST_F(DocumentSafetyTest, TheNoteOfCopiesKeptAtTheEndIsWrittenInTheSessionAndNeverThroughALink)
{
    const QString folder = path(QStringLiteral("Recovery"));
    const QString outside = path(QStringLiteral("outside.txt"));
    {
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("someone else's");
    }
    for (const bool linkLeft : {false, true}) {
        SCOPED_TRACE(linkLeft ? "a link under the note's name" : "nothing under it");
        DocumentRecovery running(folder);
        const QString copy = running.newCopyPath();
        ASSERT_TRUE(savedDocument(copy, QStringLiteral("kept")));
        EXPECT_FALSE(DocumentRecovery::wasKeptAtEnd(copy));
        const QString mark = QFileInfo(copy).absolutePath() + QStringLiteral("/ended-with-copies-kept");
        if (linkLeft)
            ASSERT_TRUE(QFile::link(outside, mark));
        running.noteEndedWithCopiesKept();
        EXPECT_TRUE(DocumentRecovery::wasKeptAtEnd(copy));
        EXPECT_FALSE(QFileInfo(mark).isSymLink());
        QFile file(outside);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), "someone else's");
    }
}

// What a recovery copy's info says is checked field by field: a name or a package path that does not
// read as one is left out (the work comes back untitled, or unsaved), and the work is still offered.
// A fingerprint that does not read makes the first save over the package ask, as a change there does.
TEST_F(DocumentSafetyTest, ARecoveryCopysInfoIsTakenOnlyWhereItReads)
{
    const QString package = path();
    savedDocument(package, QStringLiteral("as saved"));
    const QByteArray print = VLDocumentPackage::fingerprintOnDisk(package);
    const QByteArray encodedPackage = package.toUtf8().toPercentEncoding();
    struct Case
    {
        const char *what;
        QByteArray info; // the file's bytes; a pipe when empty
        const char *name;
        QString packagePath;
        bool saveAsks;
    };
    const QByteArray garbage("\xff\xfe\x00\x01\x9f\x92\x96garbage\x1b[31m", 19);
    const QList<Case> cases{
        {"whole", "Plan.vpj\n" + encodedPackage + '\n' + print.toPercentEncoding() + '\n', "Plan.vpj", package, false},
        {"all garbage", garbage + '\n' + garbage + '\n' + garbage + '\n', "Untitled", QString(), false},
        {"one line of garbage", garbage, "Untitled", QString(), false},
        {"a name over lines, a relative path", "Evil%0Aname.vpj\nPlan.vpj\n\n", "Untitled", QString(), false},
        {"a name with a folder, a path to no package", "../../Plan.vpj\n%2Fetc%2Fpasswd\n\n", "Untitled", QString(), false},
        {"a path through ..", "Roadmap\n" + (dir.path() + QStringLiteral("/x/../Plan.vpj")).toUtf8().toPercentEncoding() + "\n\n",
         "Roadmap", QString(), false},
        {"an overlong name", QByteArray(300, 'n') + "\n\n\n", "Untitled", QString(), false},
        {"a garbage fingerprint", "Plan.vpj\n" + encodedPackage + '\n' + garbage.toPercentEncoding() + '\n', "Plan.vpj",
         package, true},
        {"a pipe", QByteArray(), "Untitled", QString(), false},
    };
    int serial = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString copy = path(QStringLiteral("Recovery/Untitled-%1.vpj").arg(++serial));
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
        savedDocument(copy, QStringLiteral("unsaved work"));
        const QString info = copy + QStringLiteral(".info");
        if (c.info.isEmpty()) {
            ASSERT_EQ(::mkfifo(QFile::encodeName(info).constData(), 0600), 0);
        } else {
            ASSERT_TRUE(ziptest::writeFile(info, c.info));
        }

        std::unique_ptr<VLDocument> recovered = VLDocument::recoverFromCopy(copy);
        ASSERT_TRUE(recovered);
        EXPECT_EQ(recovered->project()->notes(), "unsaved work");
        EXPECT_TRUE(recovered->isDocumentEdited());
        EXPECT_EQ(recovered->displayName(), QLatin1String(c.name));
        EXPECT_EQ(recovered->fileURL(), c.packagePath);
        if (!c.packagePath.isEmpty()) {
            bool asks = false;
            EXPECT_EQ(recovered->saveDocument(nullptr, &asks), !c.saveAsks);
            EXPECT_EQ(asks, c.saveAsks);
            EXPECT_EQ(notesOnDisk(package), c.saveAsks ? "as saved" : "unsaved work");
            savedDocument(package, QStringLiteral("as saved"));
        }
        recovered->dropRecoveryCopy();
    }
}

// The child: opens the package, edits, lets autosave write its recovery copy, says so and waits to be
// killed. An untitled document with a typed name beside it autosaves to a recovery copy too.
TEST(DocumentSafetyChild, EditAndAutosave)
{
    const QString package = qEnvironmentVariable(kAutosaveChild);
    if (package.isEmpty())
        GTEST_SKIP() << "run by AutosavedWorkSurvivesAKill";
    DocumentRecovery recovery(QFileInfo(package).absolutePath() + QStringLiteral("/Recovery"));
    VLDocument document;
    ASSERT_TRUE(document.readFromURL(package));
    document.setRecoveryURL(recovery.newCopyPath());
    document.setAutosaveDelay(20);
    editNotes(document, QStringLiteral("edited before the kill"));

    auto untitled = VLDocument::initWithType(VLDocument::nativeTypeName());
    untitled->setDisplayName(QStringLiteral("Roadmap"));
    untitled->setRecoveryURL(recovery.newCopyPath());
    untitled->setAutosaveDelay(20);
    editNotes(*untitled, QStringLiteral("untitled before the kill"));

    ASSERT_TRUE(waitFor([&] {
        for (VLDocument *each : {&document, untitled.get()}) {
            if (each->isAutosavePending() || each->isAutosaveWriting() || !QFileInfo::exists(each->recoveryURL()))
                return false;
        }
        return true;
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

    // The package is the last explicit save; the killed run's work is offered at the next start.
    EXPECT_EQ(notesOnDisk(path()), "as saved");
    DocumentRecovery next(path(QStringLiteral("Recovery")));
    const QStringList copies = next.orphanedCopies();
    ASSERT_EQ(copies.size(), 2);
    QMap<QString, std::shared_ptr<VLDocument>> recovered; // by notes
    for (const QString &copy : copies) {
        std::shared_ptr<VLDocument> document = VLDocument::recoverFromCopy(next.adopt(copy));
        ASSERT_TRUE(document);
        recovered.insert(document->project()->notes(), document);
    }
    ASSERT_EQ(recovered.keys(), (QStringList{QStringLiteral("edited before the kill"), QStringLiteral("untitled before the kill")}));
    // The saved document's work comes back over its package, unsaved; saving writes it there.
    VLDocument &saved = *recovered.value(QStringLiteral("edited before the kill"));
    EXPECT_EQ(saved.fileURL(), QFileInfo(path()).absoluteFilePath());
    EXPECT_EQ(saved.displayName(), "Plan.vpj");
    EXPECT_TRUE(saved.isDocumentEdited());
    EXPECT_FALSE(saved.packageChangedOnDisk());
    ASSERT_TRUE(saved.saveDocument());
    EXPECT_EQ(notesOnDisk(path()), "edited before the kill");
    // The untitled work comes back untitled, under the name it had.
    VLDocument &untitled = *recovered.value(QStringLiteral("untitled before the kill"));
    EXPECT_TRUE(untitled.fileURL().isEmpty());
    EXPECT_EQ(untitled.displayName(), "Roadmap");
    EXPECT_TRUE(untitled.isDocumentEdited());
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

// Copies that stopped saves left beside the name are read through before anything goes: the package
// itself, then the copies newest first. The first whole one is what opens; a broken package under the
// name is kept under a visible name, and nothing is removed while nothing read whole.
TEST_F(DocumentSafetyTest, OnlyAWholeCopyIsPutBackAndNothingWholeIsRemovedForABrokenOne)
{
    const QString previousA = QStringLiteral(".Plan.vpj.previous-aaaaaaaaaaaa");
    const QString savingA = QStringLiteral(".Plan.vpj.saving-aaaaaaaaaaaa");
    const QString previousB = QStringLiteral(".Plan.vpj.previous-bbbbbbbbbbbb");
    const QString aside = QStringLiteral("Plan (unreadable).vpj");
    enum class Copy { Whole, Empty, HalfRecord, EmptyRecord };
    struct Sibling
    {
        QString name;
        const char *notes;
        Copy copy;
        bool aged = false; // its files a day older than the others'
    };
    struct Case
    {
        const char *what;
        std::optional<Copy> named; // the package under the name, when there is one
        QList<Sibling> siblings;
        const char *opens;         // the notes the open finds; empty where it is refused
        QStringList left;          // what the folder holds afterwards
        QStringList told;          // what the answer says, among others
    };
    const QList<Case> cases{
        {"an empty new copy beside the whole old one", std::nullopt,
         {{previousA, "old", Copy::Whole}, {savingA, "new", Copy::Empty}}, "old", {"Plan.vpj"},
         {savingA, "unreadable", "as it was before that save"}},
        {"a new copy whose plan is cut in half", std::nullopt,
         {{previousA, "old", Copy::Whole}, {savingA, "new", Copy::HalfRecord}}, "old", {"Plan.vpj"},
         {savingA, "unreadable", "as it was before that save"}},
        {"a new copy whose plan is empty", std::nullopt,
         {{previousA, "old", Copy::Whole}, {savingA, "new", Copy::EmptyRecord}}, "old", {"Plan.vpj"},
         {savingA, "unreadable", "as it was before that save"}},
        {"the package cut in half beside a whole old one", Copy::HalfRecord, {{previousB, "old", Copy::Whole}}, "old",
         {"Plan.vpj", aside}, {"“Plan.vpj” could not be read", previousB, aside}},
        {"only a whole new copy", std::nullopt, {{savingA, "new", Copy::Whole}}, "new", {"Plan.vpj"},
         {"as that save wrote it"}},
        // Saved apart, nothing tells the two apart but their times, which a copy resets: the older stays.
        {"the newest of two whole old copies", std::nullopt,
         {{previousA, "older", Copy::Whole, true}, {previousB, "newer", Copy::Whole}}, "newer", {"Plan.vpj", previousA},
         {"nothing tells that it is older"}},
        {"nothing whole anywhere", Copy::HalfRecord, {{previousB, "old", Copy::EmptyRecord}}, "",
         {"Plan.vpj", previousB}, {previousB, "kept"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir place;
        const auto make = [&](const QString &name, const char *notes, Copy copy, bool aged) {
            const QString at = place.filePath(name);
            if (copy == Copy::Empty) {
                ASSERT_TRUE(QDir().mkpath(at));
                return;
            }
            savedDocument(place.filePath(QStringLiteral("Made.vpj")), QString::fromUtf8(notes));
            ASSERT_TRUE(QDir().rename(place.filePath(QStringLiteral("Made.vpj")), at));
            const QString record = at + QStringLiteral("/Project.vbin");
            const QByteArray bytes = ziptest::readFile(record);
            if (copy != Copy::Whole) {
                ASSERT_TRUE(ziptest::writeFile(record, copy == Copy::HalfRecord ? bytes.left(bytes.size() / 2) : QByteArray()));
            }
            if (aged) {
                for (const QString &file : QDir(at).entryList(QDir::Files)) {
                    QFile entry(QDir(at).filePath(file));
                    ASSERT_TRUE(entry.open(QIODevice::ReadWrite));
                    entry.setFileTime(QDateTime::currentDateTimeUtc().addDays(-1), QFileDevice::FileModificationTime);
                }
            }
        };
        if (c.named)
            make(QStringLiteral("Plan.vpj"), "named", *c.named, false);
        for (const Sibling &s : c.siblings)
            make(s.name, s.notes, s.copy, s.aged);
        const QString package = place.filePath(QStringLiteral("Plan.vpj"));
        const QByteArray namedRecord = ziptest::readFile(package + QStringLiteral("/Project.vbin"));

        const VLDocumentPackage::StoppedSaves stopped = VLDocument::restoreInterruptedSave(package);
        EXPECT_EQ(stopped.putBack, *c.opens != '\0');
        for (const QString &words : c.told)
            EXPECT_TRUE(stopped.told.contains(words)) << words.toStdString() << " in: " << stopped.told.toStdString();
        VLDocument opened;
        QString error;
        if (*c.opens) {
            ASSERT_TRUE(opened.readFromURL(package, &error)) << error.toStdString();
            EXPECT_EQ(opened.project()->notes(), c.opens);
        } else {
            EXPECT_FALSE(opened.readFromURL(package, &error));
            EXPECT_TRUE(error.contains(c.siblings.first().name)) << error.toStdString();
        }
        HiddenCopyRule::waitForRemovals();
        QStringList left = QDir(place.path()).entryList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
        QStringList expected = c.left;
        left.sort();
        expected.sort();
        EXPECT_EQ(left, expected);
        // The broken package that had the name is kept as it was.
        if (c.left.contains(aside)) {
            EXPECT_EQ(ziptest::readFile(place.filePath(aside) + QStringLiteral("/Project.vbin")), namedRecord);
        }
    }
}

// A recovery copy is written as a package is saved: one a write stopped between its renames hid is put
// back when the work is recovered, the new copy where it is whole and the old one where it is not.
TEST_F(DocumentSafetyTest, ARecoveryCopyHiddenByAStoppedWriteIsRecovered)
{
    for (const bool newCopyWhole : {true, false}) {
        SCOPED_TRACE(newCopyWhole ? "the new copy is whole" : "the new copy is empty");
        QTemporaryDir place;
        const QString copy = place.filePath(QStringLiteral("Untitled-1.vpj"));
        auto document = savedDocument(copy, QStringLiteral("older work"));
        // The next copy stops between its renames: both stay hidden beside the name.
        document->project()->setNotes(QStringLiteral("newer work"));
        FailingRenames stopped({2, 3}, EIO);
        document->setPackageFileWriter(&stopped);
        EXPECT_FALSE(document->saveToURL(copy));
        document->setPackageFileWriter(nullptr);
        QStringList hidden = QDir(place.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        ASSERT_EQ(hidden.size(), 2) << hidden.join(' ').toStdString();
        const QString newCopy = place.filePath(hidden.filter(QStringLiteral(".saving-")).value(0));
        if (!newCopyWhole) {
            ASSERT_TRUE(QDir(newCopy).removeRecursively());
            ASSERT_TRUE(QDir().mkpath(newCopy));
        }

        std::unique_ptr<VLDocument> recovered = VLDocument::recoverFromCopy(copy);
        ASSERT_TRUE(recovered);
        EXPECT_EQ(recovered->project()->notes(), newCopyWhole ? "newer work" : "older work");
        HiddenCopyRule::waitForRemovals();
        EXPECT_EQ(QDir(place.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Untitled-1.vpj")});
    }
}

namespace {

// Four versions of one plan, each saved over the one before ("zero" to "three"), kept as copies of
// their folders: each knows the versions it replaced, as the saves recorded it.
class Versions
{
public:
    Versions()
    {
        const QString work = m_dir.filePath(QStringLiteral("Work.vpj"));
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        for (const char *notes : {"zero", "one", "two", "three"}) {
            document->project()->setNotes(QString::fromUtf8(notes));
            EXPECT_TRUE(document->saveToURL(work));
            EXPECT_TRUE(copyFolder(work, m_dir.filePath(QString::fromUtf8(notes))));
        }
    }
    enum class As { Whole, Broken, Unrecorded };
    // The version placed at `at`: whole, its plan cut in half, or without the record of its save.
    bool place(const char *notes, const QString &at, As as = As::Whole) const
    {
        if (!copyFolder(m_dir.filePath(QString::fromUtf8(notes)), at))
            return false;
        const QString record = at + QStringLiteral("/Project.vbin");
        if (as == As::Broken)
            return ziptest::writeFile(record, ziptest::readFile(record).left(ziptest::readFile(record).size() / 2));
        if (as == As::Unrecorded)
            return QFile::remove(at + QLatin1Char('/') + HiddenCopyRule::recordFileName());
        return true;
    }
    // What the save of that version recorded.
    QByteArray record(const char *notes) const
    {
        return ziptest::readFile(m_dir.filePath(QString::fromUtf8(notes)) + QLatin1Char('/') + HiddenCopyRule::recordFileName());
    }
    // The plan of that version, as its package holds it.
    QByteArray plan(const char *notes) const
    {
        return ziptest::readFile(m_dir.filePath(QString::fromUtf8(notes)) + QStringLiteral("/Project.vbin"));
    }

private:
    QTemporaryDir m_dir;
};

QStringList entriesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

} // namespace

// What stopped saves leave beside the name goes only when it holds nothing newer than what bears the
// name once the open is through (the same, or older by what the saves recorded) or when it is broken. A
// copy the system would not let be read stays, named with the reason; a whole copy newer than a whole
// package under the name is put back, that package kept under a visible name.
TEST_F(DocumentSafetyTest, ACopyGoesOnlyWhenItHoldsNothingNewerThanWhatBearsTheName)
{
    const Versions versions;
    enum class Named { WholeOlder, Broken, Absent };
    enum class Copy { WholeNewer, ReadFails, Broken, Older };
    const QString copyNewer = QStringLiteral(".Plan.vpj.saving-cccccccccccc");
    const QString copyOlder = QStringLiteral(".Plan.vpj.previous-cccccccccccc");
    const QString earlier = QStringLiteral(".Plan.vpj.previous-eeeeeeeeeeee"); // an earlier stopped save's
    const QString older = QStringLiteral("Plan (older).vpj");
    const QString unreadable = QStringLiteral("Plan (unreadable).vpj");
    const QString ioError = QString::fromLocal8Bit(std::strerror(EIO));
    struct Case
    {
        Named named;
        Copy copy;
        bool twoSaves;
        const char *opens; // the notes the open finds; empty where nothing opens
        QStringList left;  // besides "Plan.vpj" where something opens
        QStringList told;  // words the answer holds; none for an answer that is empty
    };
    // Named "two"; the copy "three" (or "one" where older); the earlier save's copy "zero".
    const QList<Case> cases{
        {Named::WholeOlder, Copy::WholeNewer, false, "three", {older}, {copyNewer, "put back", older}},
        {Named::WholeOlder, Copy::WholeNewer, true, "three", {older}, {copyNewer, earlier, "older than", older}},
        {Named::WholeOlder, Copy::ReadFails, false, "two", {copyNewer}, {copyNewer, "could not be read, kept", ioError}},
        {Named::WholeOlder, Copy::ReadFails, true, "two", {copyNewer}, {copyNewer, ioError, earlier, "removed"}},
        {Named::WholeOlder, Copy::Broken, false, "two", {}, {copyNewer, "unreadable, removed"}},
        {Named::WholeOlder, Copy::Broken, true, "two", {}, {copyNewer, "unreadable, removed", earlier, "older than"}},
        {Named::WholeOlder, Copy::Older, false, "two", {}, {copyOlder, "older than the document under the name, removed"}},
        {Named::WholeOlder, Copy::Older, true, "two", {}, {copyOlder, earlier, "older than"}},
        {Named::Broken, Copy::WholeNewer, false, "three", {unreadable}, {copyNewer, "put back", unreadable}},
        {Named::Broken, Copy::WholeNewer, true, "three", {unreadable}, {copyNewer, earlier, "older than", unreadable}},
        {Named::Broken, Copy::ReadFails, false, "", {"Plan.vpj", copyNewer}, {copyNewer, ioError, "kept as they are"}},
        {Named::Broken, Copy::ReadFails, true, "zero", {unreadable, copyNewer}, {earlier, "put back", copyNewer, ioError}},
        {Named::Broken, Copy::Broken, false, "", {"Plan.vpj", copyNewer}, {copyNewer, "unreadable, kept"}},
        {Named::Broken, Copy::Broken, true, "zero", {unreadable}, {earlier, "put back", copyNewer, "unreadable, removed"}},
        {Named::Broken, Copy::Older, false, "one", {unreadable}, {copyOlder, "put back", unreadable}},
        {Named::Broken, Copy::Older, true, "one", {unreadable}, {copyOlder, "put back", earlier, "older than"}},
        {Named::Absent, Copy::WholeNewer, false, "three", {}, {copyNewer, "as that save wrote it"}},
        {Named::Absent, Copy::WholeNewer, true, "three", {}, {copyNewer, earlier, "older than"}},
        {Named::Absent, Copy::ReadFails, false, "", {copyNewer}, {copyNewer, ioError, "kept as they are"}},
        {Named::Absent, Copy::ReadFails, true, "zero", {copyNewer}, {earlier, "put back", copyNewer, ioError}},
        {Named::Absent, Copy::Broken, false, "", {copyNewer}, {copyNewer, "unreadable, kept"}},
        {Named::Absent, Copy::Broken, true, "zero", {}, {earlier, "put back", copyNewer, "unreadable, removed"}},
        {Named::Absent, Copy::Older, false, "one", {}, {copyOlder, "put back"}},
        {Named::Absent, Copy::Older, true, "one", {}, {copyOlder, "put back", earlier, "older than"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "named " << int(c.named) << ", copy " << int(c.copy) << ", "
                                        << (c.twoSaves ? "two stopped saves" : "one stopped save"));
        QTemporaryDir place;
        const QString package = place.filePath(QStringLiteral("Plan.vpj"));
        if (c.named != Named::Absent)
            ASSERT_TRUE(versions.place("two", package, c.named == Named::Broken ? Versions::As::Broken : Versions::As::Whole));
        const QString copy = place.filePath(c.copy == Copy::Older ? copyOlder : copyNewer);
        ASSERT_TRUE(versions.place(c.copy == Copy::Older ? "one" : "three", copy,
                                   c.copy == Copy::Broken ? Versions::As::Broken : Versions::As::Whole));
        if (c.twoSaves)
            ASSERT_TRUE(versions.place("zero", place.filePath(earlier)));
        const QByteArray copied = ziptest::readFile(copy + QStringLiteral("/Project.vbin"));
        // A failing medium: every read of the copy's files fails.
        VLDocumentPackage::failReadsForTesting(c.copy == Copy::ReadFails ? copy : QString(), c.copy == Copy::ReadFails ? EIO : 0);
        const auto readAgain = qScopeGuard([] { VLDocumentPackage::failReadsForTesting(QString(), 0); });

        const VLDocumentPackage::StoppedSaves stopped = VLDocument::restoreInterruptedSave(package);
        VLDocumentPackage::failReadsForTesting(QString(), 0);
        HiddenCopyRule::waitForRemovals();
        for (const QString &words : c.told)
            EXPECT_TRUE(stopped.told.contains(words)) << words.toStdString() << " in: " << stopped.told.toStdString();
        EXPECT_EQ(stopped.told.isEmpty(), c.told.isEmpty()) << stopped.told.toStdString();
        // Looked at as it lies: an open would judge the copies again.
        if (*c.opens) {
            EXPECT_EQ(ziptest::readFile(package + QStringLiteral("/Project.vbin")), versions.plan(c.opens));
        } else {
            EXPECT_FALSE(stopped.putBack);
        }
        QStringList expected = c.left;
        if (*c.opens)
            expected.append(QStringLiteral("Plan.vpj"));
        expected.sort();
        EXPECT_EQ(entriesOf(place.path()), expected);
        // What stays is as it was.
        if (c.left.contains(QFileInfo(copy).fileName())) {
            EXPECT_EQ(ziptest::readFile(copy + QStringLiteral("/Project.vbin")), copied);
        }
    }
}

// The layouts a stopped save leaves that nothing tells apart by their times, each told by what the
// saves recorded or by the bytes.
TEST_F(DocumentSafetyTest, StoppedSavesAreToldApartByWhatTheyRecordedNotByTheirTimes)
{
    const Versions versions;
    using As = Versions::As;
    struct Placed
    {
        const char *name;
        const char *notes;
        As as = As::Whole;
    };
    struct Case
    {
        const char *what;
        QList<Placed> placed;
        const char *opens;
        QStringList left; // besides "Plan.vpj"
    };
    const QList<Case> cases{
        // Killed after its new package was whole, before the swap: the edits are put back.
        {"a whole new copy beside the package it was to replace",
         {{"Plan.vpj", "two"}, {".Plan.vpj.saving-aaaaaaaaaaaa", "three"}}, "three", {"Plan (older).vpj"}},
        // The newest new copy is broken; the old one of its pair is newer than the other save's new one.
        {"two stopped saves, the newer one's new copy broken",
         {{".Plan.vpj.previous-aaaaaaaaaaaa", "zero"}, {".Plan.vpj.saving-aaaaaaaaaaaa", "one"},
          {".Plan.vpj.previous-bbbbbbbbbbbb", "two"}, {".Plan.vpj.saving-bbbbbbbbbbbb", "three", As::Broken}},
         "two", {}},
        {"an old copy newer than the package under the name",
         {{"Plan.vpj", "two"}, {".Plan.vpj.previous-aaaaaaaaaaaa", "three"}}, "three", {"Plan (older).vpj"}},
        // Left by a version that recorded nothing: only the same bytes tell that nothing is lost.
        {"an unrecorded copy with the package's bytes",
         {{"Plan.vpj", "two"}, {".Plan.vpj.previous-aaaaaaaaaaaa", "two", As::Unrecorded}}, "two", {}},
        {"an unrecorded copy with other bytes",
         {{"Plan.vpj", "two"}, {".Plan.vpj.previous-aaaaaaaaaaaa", "one", As::Unrecorded}}, "two",
         {".Plan.vpj.previous-aaaaaaaaaaaa"}},
        {"an unrecorded package under the name beside a recorded older copy",
         {{"Plan.vpj", "two", As::Unrecorded}, {".Plan.vpj.previous-aaaaaaaaaaaa", "one"}}, "two",
         {".Plan.vpj.previous-aaaaaaaaaaaa"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir place;
        for (const Placed &p : c.placed) {
            const QString at = place.filePath(QString::fromUtf8(p.name));
            ASSERT_TRUE(versions.place(p.notes, at, p.as));
            // Their times tell the opposite of their order: the newer the version, the older its files.
            const qint64 age = 3600 * (1 + QByteArrayList{"zero", "one", "two", "three"}.indexOf(p.notes));
            for (const QString &file : QDir(at).entryList(QDir::Files | QDir::Hidden)) {
                QFile entry(QDir(at).filePath(file));
                ASSERT_TRUE(entry.open(QIODevice::ReadWrite));
                entry.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-age), QFileDevice::FileModificationTime);
            }
        }
        const QString package = place.filePath(QStringLiteral("Plan.vpj"));
        VLDocument::restoreInterruptedSave(package);
        HiddenCopyRule::waitForRemovals();
        EXPECT_EQ(ziptest::readFile(package + QStringLiteral("/Project.vbin")), versions.plan(c.opens));
        QStringList expected = c.left + QStringList{QStringLiteral("Plan.vpj")};
        expected.sort();
        EXPECT_EQ(entriesOf(place.path()), expected);
    }
}

// A save's record goes with its folder where the rest of it may not (a copy, a sync, a restore): a
// copy's record tells it the same as the package under the name, or older, only while its files are
// the ones that save wrote. Otherwise it is read, and kept where its bytes differ. Every copy that goes
// is named in the answer.
TEST_F(DocumentSafetyTest, ACopyGoesByItsRecordOnlyWhereItsFilesAreThoseTheRecordNames)
{
    const Versions versions;
    const QString copyName = QStringLiteral(".Plan.vpj.previous-cccccccccccc");
    struct Case
    {
        const char *what;
        const char *content;
        const char *recorded; // whose record the copy holds
        bool kept;
        QStringList told;
    };
    const QList<Case> cases{
        {"the package's own files and record", "two", "two", false, {copyName, "the same as the document under the name, removed"}},
        {"an older save's files and record", "one", "one", false, {copyName, "older than the document under the name, removed"}},
        {"newer files under the package's record", "three", "two", true, {copyName, "nothing tells that it is older"}},
        {"newer files under an older save's record", "three", "one", true, {copyName, "nothing tells that it is older"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir place;
        const QString package = place.filePath(QStringLiteral("Plan.vpj"));
        ASSERT_TRUE(versions.place("two", package));
        const QString copy = place.filePath(copyName);
        ASSERT_TRUE(versions.place(c.content, copy));
        ASSERT_TRUE(ziptest::writeFile(copy + QLatin1Char('/') + HiddenCopyRule::recordFileName(), versions.record(c.recorded)));

        const VLDocumentPackage::StoppedSaves stopped = VLDocument::restoreInterruptedSave(package);
        HiddenCopyRule::waitForRemovals();
        EXPECT_FALSE(stopped.putBack);
        for (const QString &words : c.told)
            EXPECT_TRUE(stopped.told.contains(words)) << words.toStdString() << " in: " << stopped.told.toStdString();
        EXPECT_EQ(ziptest::readFile(package + QStringLiteral("/Project.vbin")), versions.plan("two"));
        EXPECT_EQ(ziptest::readFile(copy + QStringLiteral("/Project.vbin")), c.kept ? versions.plan(c.content) : QByteArray());
    }
}

// Where every name the package under the name could be kept as is taken, nothing moves, and the answer
// says what is in the way (no system error of another file) and what frees it in the person's folder.
TEST_F(DocumentSafetyTest, EveryNameAsideTakenIsToldWithWhatFreesOne)
{
    const Versions versions;
    const QString copyName = QStringLiteral(".Plan.vpj.saving-cccccccccccc");
    const QString package = path();
    ASSERT_TRUE(versions.place("two", package));
    ASSERT_TRUE(versions.place("three", path(copyName)));
    for (int i = 1; i <= 99; ++i) {
        const QString aside = i == 1 ? QStringLiteral("Plan (older).vpj") : QStringLiteral("Plan (older %1).vpj").arg(i);
        ASSERT_TRUE(ziptest::writeFile(path(aside) + QStringLiteral("/notes.txt"), "mine"));
    }

    const VLDocumentPackage::StoppedSaves stopped = VLDocument::restoreInterruptedSave(package);
    HiddenCopyRule::waitForRemovals();
    EXPECT_FALSE(stopped.putBack);
    for (const QString &words : {copyName, QStringLiteral("“Plan (older).vpj” to “Plan (older 99).vpj” are all taken"),
                                 QStringLiteral("Nothing was changed"), QStringLiteral("Move or remove some of them")})
        EXPECT_TRUE(stopped.told.contains(words)) << words.toStdString() << " in: " << stopped.told.toStdString();
    for (const QString &untrue : {QString::fromLocal8Bit(std::strerror(EEXIST)), QStringLiteral("whoever may change")})
        EXPECT_FALSE(stopped.told.contains(untrue)) << untrue.toStdString() << " in: " << stopped.told.toStdString();
    EXPECT_EQ(ziptest::readFile(package + QStringLiteral("/Project.vbin")), versions.plan("two"));
    EXPECT_EQ(ziptest::readFile(path(copyName) + QStringLiteral("/Project.vbin")), versions.plan("three"));
}

// Where the renames of a put-back fail, the answer says what lies where: "nothing was changed" only
// where nothing moved.
TEST_F(DocumentSafetyTest, APutBackWhoseRenamesFailSaysWhatWasMovedWhere)
{
    const Versions versions;
    const QString copyName = QStringLiteral(".Plan.vpj.saving-cccccccccccc");
    const QString aside = QStringLiteral("Plan (unreadable).vpj");
    struct Case
    {
        const char *what;
        QList<int> failing; // 1: the broken package aside, 2: the copy onto the name, 3: the package back
        bool nameStays;
        QStringList told;
        const char *untrue;
    };
    const QList<Case> cases{
        {"the broken package cannot be moved aside", {1}, true, {"nothing was changed"}, "was moved to"},
        {"the copy cannot take the name; the package goes back", {2}, true, {"nothing was changed"}, "was moved to"},
        {"neither the copy nor the package can take the name", {2, 3}, false,
         {"was moved to “Plan (unreadable).vpj”", "nothing is under the name “Plan.vpj”", copyName},
         "nothing was changed"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir place;
        const QString package = place.filePath(QStringLiteral("Plan.vpj"));
        ASSERT_TRUE(versions.place("two", package, Versions::As::Broken));
        const QByteArray broken = ziptest::readFile(package + QStringLiteral("/Project.vbin"));
        ASSERT_TRUE(versions.place("three", place.filePath(copyName)));
        FailingRenames failing(c.failing, EIO);

        const VLDocumentPackage::StoppedSaves stopped = VLDocumentPackage::restoreInterruptedSave(package, &failing);
        HiddenCopyRule::waitForRemovals();
        EXPECT_FALSE(stopped.putBack);
        for (const QString &words : c.told + QStringList{QString::fromLocal8Bit(std::strerror(EIO))})
            EXPECT_TRUE(stopped.told.contains(words)) << words.toStdString() << " in: " << stopped.told.toStdString();
        EXPECT_FALSE(stopped.told.contains(QString::fromUtf8(c.untrue))) << stopped.told.toStdString();
        // Every copy stays whole where the answer says.
        const QString brokenAt = c.nameStays ? package : place.filePath(aside);
        EXPECT_EQ(ziptest::readFile(brokenAt + QStringLiteral("/Project.vbin")), broken);
        EXPECT_EQ(ziptest::readFile(place.filePath(copyName) + QStringLiteral("/Project.vbin")), versions.plan("three"));
        EXPECT_EQ(entriesOf(place.path()),
                  c.nameStays ? (QStringList{copyName, QStringLiteral("Plan.vpj")}) : (QStringList{copyName, aside}));
    }
}

// A link or a file under the name is told as what it is, with or without copies beside it, and those
// copies stay.
TEST_F(DocumentSafetyTest, ALinkOrAFileUnderTheNameIsToldAsWhatItIs)
{
    const Versions versions;
    const QString copyName = QStringLiteral(".Plan.vpj.saving-cccccccccccc");
    struct Case
    {
        const char *what;
        bool link;
        bool copyBeside;
        const char *told;
    };
    const QList<Case> cases{
        {"a link to a package", true, true, "a symbolic link"},
        {"a link to a package, nothing beside", true, false, "a symbolic link"},
        {"a file", false, true, "a file"},
        {"a file, nothing beside", false, false, "a file"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir place;
        const QString package = place.filePath(QStringLiteral("Plan.vpj"));
        if (c.link) {
            ASSERT_TRUE(versions.place("two", place.filePath(QStringLiteral("Elsewhere.vpj"))));
            ASSERT_TRUE(QFile::link(place.filePath(QStringLiteral("Elsewhere.vpj")), package));
        } else {
            ASSERT_TRUE(ziptest::writeFile(package, "not a package"));
        }
        if (c.copyBeside)
            ASSERT_TRUE(versions.place("three", place.filePath(copyName)));

        VLDocument opened;
        QString error;
        EXPECT_FALSE(opened.readFromURL(package, &error));
        HiddenCopyRule::waitForRemovals();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.told))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("could not be found"))) << error.toStdString();
        if (c.copyBeside) {
            EXPECT_TRUE(error.contains(copyName)) << error.toStdString();
            EXPECT_EQ(ziptest::readFile(place.filePath(copyName) + QStringLiteral("/Project.vbin")), versions.plan("three"));
        }
    }
}

// A stale copy goes away from the open: it leaves the name at once and its files go while the window is
// already up. What a removal stopped part-way left goes the next time, and only names of that form.
TEST_F(DocumentSafetyTest, AStaleCopyGoesWithoutHoldingTheOpen)
{
    const Versions versions;
    ASSERT_TRUE(versions.place("two", path()));
    ASSERT_TRUE(versions.place("one", path(QStringLiteral(".Plan.vpj.previous-cccccccccccc"))));
    ASSERT_TRUE(ziptest::writeFile(path(QStringLiteral(".Plan.vpj.removing-0123456789ab/Project.vbin")), "half"));
    const QStringList lookalikes{QStringLiteral(".Plan.vpj.removing-0123"), QStringLiteral("Plan.vpj.removing-0123456789ab"),
                                 QStringLiteral(".Other.vpj.removing-0123456789ab"),
                                 QStringLiteral(".Plan.vpj.removing-0123456789ab.mine")};
    for (const QString &name : lookalikes)
        ASSERT_TRUE(ziptest::writeFile(path(name + QStringLiteral("/notes.txt")), "mine"));
    HiddenCopyRule::holdRemovalsForTesting(true);
    auto letGo = qScopeGuard([] { HiddenCopyRule::holdRemovalsForTesting(false); });

    VLDocument opened;
    QString error;
    ASSERT_TRUE(opened.readFromURL(path(), &error)) << error.toStdString();
    EXPECT_EQ(opened.project()->notes(), "two");
    // Through, while no file of the copy has gone yet.
    const QStringList going = QDir(dir.path()).entryList({QStringLiteral(".Plan.vpj.removing-????????????")},
                                                         QDir::Dirs | QDir::Hidden);
    EXPECT_EQ(going.size(), 2) << going.join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral(".Plan.vpj.previous-cccccccccccc"))));
    for (const QString &name : going)
        EXPECT_TRUE(QFileInfo(path(name + QStringLiteral("/Project.vbin"))).isFile()) << name.toStdString();

    letGo.dismiss();
    HiddenCopyRule::holdRemovalsForTesting(false);
    HiddenCopyRule::waitForRemovals();
    QStringList expected = lookalikes + QStringList{QStringLiteral("Plan.vpj")};
    expected.sort();
    EXPECT_EQ(entriesOf(dir.path()), expected);
}

// What a failed save told the person it kept beside the package is there for the next open, which puts
// it back: no Quit or Discard in between loses it.
TEST_F(DocumentSafetyTest, WhatAFailedSaveSaysItKeptIsPutBackByTheNextOpen)
{
    auto document = savedDocument(path(), QStringLiteral("saved"));
    document->project()->setNotes(QStringLiteral("edited"));
    // The new package cannot take the name; the old one goes back.
    FailingRenames refusing({2}, EIO);
    document->setPackageFileWriter(&refusing);
    EXPECT_FALSE(document->saveToURL(path()));
    document->setPackageFileWriter(nullptr);
    // Discarded: the window goes without saving.
    document.reset();

    VLDocument reopened;
    ASSERT_TRUE(reopened.readFromURL(path()));
    EXPECT_EQ(reopened.project()->notes(), "edited");
    HiddenCopyRule::waitForRemovals();
    EXPECT_EQ(notesOnDisk(path(QStringLiteral("Plan (older).vpj"))), "saved");
}

// A whole copy this account may not move stays where it is, and the answer says why and what can be
// done instead.
TEST_F(DocumentSafetyTest, ACopyThatCannotBeMovedStaysAndIsToldWithTheReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any folder";
    const QString shared = path(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkpath(shared));
    const QString copy = shared + QStringLiteral("/.Plan.vpj.saving-aaaaaaaaaaaa");
    savedDocument(copy, QStringLiteral("theirs"));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 0555), 0);
    const auto writable = qScopeGuard([&] { ::chmod(QFile::encodeName(shared).constData(), 0755); });

    const QString package = shared + QStringLiteral("/Plan.vpj");
    const VLDocumentPackage::StoppedSaves stopped = VLDocument::restoreInterruptedSave(package);
    EXPECT_FALSE(stopped.putBack);
    for (const QString &words : {QStringLiteral(".Plan.vpj.saving-aaaaaaaaaaaa"), QStringLiteral("could not be put back"),
                                 QString::fromLocal8Bit(std::strerror(EACCES)), QStringLiteral("to another name and open the copy")})
        EXPECT_TRUE(stopped.told.contains(words)) << words.toStdString() << " in: " << stopped.told.toStdString();
    EXPECT_TRUE(QFileInfo(copy + QStringLiteral("/Project.vbin")).isFile());
    EXPECT_FALSE(QFileInfo::exists(package));
}

// Holds a save at the moment after its check outside the lock and before its swap, until told to go.
class SwapGate : public PackageFileWriter
{
public:
    explicit SwapGate(QString go) : m_go(std::move(go)) {}
    bool flushToDisk(const QString &path, QString *error) override
    {
        // The new package's own folder is the last thing flushed before the swap.
        if (QFileInfo(path).fileName().contains(QStringLiteral(".saving-"))) {
            printf("at the swap\n");
            fflush(stdout);
            while (!QFileInfo::exists(m_go))
                QThread::msleep(5);
        }
        return PackageFileWriter::flushToDisk(path, error);
    }

private:
    QString m_go;
};

// The child: reads the package, changes it, and saves as the Save command does (asking first when the
// package changed already); the save is held before its swap until the parent says go.
TEST(DocumentSafetyChild, SaveAtTheSameMoment)
{
    // The parent passes "package|go file|notes".
    const QString errand = qEnvironmentVariable(kRacingChild);
    if (errand.isEmpty())
        GTEST_SKIP() << "run by TwoSavesAtOneMomentNeverBothPass";
    const QStringList fields = errand.split(QLatin1Char('|'));
    ASSERT_EQ(fields.size(), 3);
    VLDocument document;
    ASSERT_TRUE(document.readFromURL(fields[0]));
    SwapGate gate(fields[1]);
    document.setPackageFileWriter(&gate);
    editNotes(document, fields[2]);
    QString error;
    bool changed = document.packageChangedOnDisk();
    const bool saved = !changed && document.saveDocument(&error, &changed);
    printf("%s edited=%d changed=%d\n", saved ? "saved" : "refused", int(document.isDocumentEdited()), int(changed));
    fflush(stdout);
}

TEST_F(DocumentSafetyTest, TwoSavesAtOneMomentNeverBothPass)
{
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        savedDocument(path(), QStringLiteral("as saved"));
        const QString go = path(QStringLiteral("go-%1").arg(round));
        QObject owner;
        QList<QProcess *> children;
        for (const QString &notes : {QStringLiteral("first"), QStringLiteral("second")})
            children.append(startChild(&owner, kRacingChild, path() + QLatin1Char('|') + go + QLatin1Char('|') + notes,
                                       QStringLiteral("DocumentSafetyChild.SaveAtTheSameMoment")));
        // Both have read the package, checked it and written theirs beside it: now both swap.
        for (QProcess *child : children)
            ASSERT_TRUE(waitForLine(*child, "at the swap")) << child->readAll().toStdString();
        QFile(go).open(QIODevice::WriteOnly);
        QStringList outcomes;
        for (QProcess *child : children) {
            ASSERT_TRUE(child->waitForFinished(20000));
            const QByteArray output = child->readAll();
            outcomes.append(output.contains("saved edited=0") ? QStringLiteral("saved")
                            : output.contains("refused edited=1 changed=1") ? QStringLiteral("refused")
                                                                            : QString::fromUtf8(output));
        }
        // One wins; the other is told the package changed, and its window still shows unsaved work.
        std::sort(outcomes.begin(), outcomes.end());
        ASSERT_EQ(outcomes, (QStringList{QStringLiteral("refused"), QStringLiteral("saved")}));
        const QString onDisk = notesOnDisk(path());
        EXPECT_TRUE(onDisk == "first" || onDisk == "second") << onDisk.toStdString();
        QFile::remove(go);
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("Plan.vpj")});
    }
}

TEST(DocumentSafetyChild, SaveInALoop)
{
    // The parent passes "package|stop file".
    const QStringList fields = qEnvironmentVariable(kSavingChild).split(QLatin1Char('|'));
    if (fields.size() != 2)
        GTEST_SKIP() << "run by SavingInOneProcessWhileAnotherOpens";
    VLDocument document;
    ASSERT_TRUE(document.readFromURL(fields[0]));
    printf("saving\n");
    fflush(stdout);
    // Saves until the parent has opened enough times, however long that takes; a parent gone stops it.
    const pid_t parent = getppid();
    int saves = 0;
    while ((saves < 3 || !QFileInfo::exists(fields[1])) && getppid() == parent) {
        document.project()->setNotes(QStringLiteral("save %1").arg(++saves));
        QString error;
        ASSERT_TRUE(document.saveToURL(fields[0], &error)) << "save " << saves << ": " << error.toStdString();
    }
    printf("saved %d times\n", saves);
}

TEST_F(DocumentSafetyTest, SavingInOneProcessWhileAnotherOpens)
{
    savedDocument(path(), QStringLiteral("save 0"));
    const QString stop = path(QStringLiteral("stop"));
    QObject owner;
    QProcess *child = startChild(&owner, kSavingChild, path() + QLatin1Char('|') + stop,
                                 QStringLiteral("DocumentSafetyChild.SaveInALoop"));
    ASSERT_TRUE(waitForLine(*child, "saving")) << child->readAll().toStdString();
    // A number of opens while the other saves, not a span of time: a slow build opens as often.
    constexpr int kOpens = 12;
    int opens = 0;
    while (child->state() != QProcess::NotRunning) {
        VLDocument opened;
        QString error;
        ASSERT_TRUE(opened.readFromURL(path(), &error)) << "open " << opens << ": " << error.toStdString();
        EXPECT_TRUE(opened.project()->notes().startsWith(QStringLiteral("save "))) << opened.project()->notes().toStdString();
        if (++opens == kOpens)
            QFile(stop).open(QIODevice::WriteOnly);
        child->waitForFinished(5);
    }
    const QByteArray output = child->readAll();
    EXPECT_EQ(child->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child->exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("saved ")) << output.toStdString();
    EXPECT_GE(opens, kOpens);
    QFile::remove(stop);
    // Nothing is left beside the package once both are done.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("Plan.vpj")});
}

TEST_F(DocumentSafetyTest, AnOpenWaitsOutASaveThatHoldsThePackageOrHasRenamedItAway)
{
    savedDocument(path(), QStringLiteral("as saved"));
    // A save swaps while holding the package folder's lock: an open meanwhile reads the package
    // that bears the name once the save lets go.
    {
        savedDocument(path(QStringLiteral("New.vpj")), QStringLiteral("swapped in"));
        const int held = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        std::thread swap([&] {
            QThread::msleep(100);
            QDir().rename(path(), path(QStringLiteral("Old.vpj")));
            QDir().rename(path(QStringLiteral("New.vpj")), path());
            ::close(held);
        });
        EXPECT_EQ(notesOnDisk(path()), "swapped in");
        swap.join();
        QDir(path(QStringLiteral("Old.vpj"))).removeRecursively();
    }
    // Where folders cannot be exchanged in one step, the old package is renamed away before the new
    // one takes the name: an open in that moment waits for it rather than finding nothing, nor takes
    // for a stopped save's what the save still holds.
    {
        const QString away = path(QStringLiteral(".Plan.vpj.previous-0123456789ab"));
        const int held = ::open(QFile::encodeName(path()).constData(), O_RDONLY | O_DIRECTORY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        ASSERT_TRUE(QDir().rename(path(), away));
        std::thread back([&] {
            QThread::msleep(100);
            QDir().rename(away, path());
            ::close(held);
        });
        EXPECT_EQ(notesOnDisk(path()), "swapped in");
        back.join();
    }
    // With nothing renamed away, a missing package is told at once.
    QDir(path()).removeRecursively();
    EXPECT_TRUE(notesOnDisk(path()).startsWith(QStringLiteral("<unreadable: "))) << notesOnDisk(path()).toStdString();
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
