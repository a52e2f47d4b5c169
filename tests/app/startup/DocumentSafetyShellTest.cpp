#include "../ShellFixture.h"

#include "app/menus/FileMenu.h"
#include "app/menus/WindowCommands.h"
#include "editing/UndoRedoManager.h"
#include "document/DocumentRecovery.h"
#include "document/HiddenCopyRule.h"
#include "document/PackageOpenLock.h"
#include "document/TemplateManager.h"
#include "document/VLDocumentPackage.h"
#include "document/ZipArchive.h"
#include "app/startup/RecentDocuments.h"
#include "app/startup/ShellApplicationInfo.h"
#include "model/Project.h"
#include "model/TaskProtocol.h"
#include "testsupport/RewriteKeepingTimes.h"
#include "testsupport/StandInClones.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QAbstractButton>
#include <QProcess>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

using namespace shelltest;

namespace {

// Set in a child process started by a test below: the child opens that package and waits.
const char kOpeningChild[] = "VELMORA_TEST_OPENING_CHILD";

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

bool waitFor(const std::function<bool()> &condition, int milliseconds = 5000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < milliseconds)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}

// Runs `quit` while, every 20 ms, `look` is shown the save-wait bar when it is up: the bar only
// shows while the quit lets the events through.
void quitWatchingTheSaveWaitBar(MainWindowController *controller,
                                const std::function<void(QProgressDialog *)> &look)
{
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *progress = qobject_cast<QProgressDialog *>(widget);
            if (progress && progress->objectName() == QStringLiteral("SaveWaitProgress") && progress->isVisible())
                look(progress);
        }
    });
    timer.start(20);
    controller->quitAction()->trigger();
    timer.stop();
}

// Holds a save before it takes the package's name until told to go (or a while passed), and can fail
// every file it writes.
class HeldWriter : public PackageFileWriter
{
public:
    std::atomic<bool> held{false};
    std::atomic<bool> go{false};
    std::atomic<bool> failing{false};

    bool writeFile(const QString &path, const QByteArray &data, QString *error) override
    {
        if (failing) {
            if (error)
                *error = QStringLiteral("the disk is full");
            return false;
        }
        return PackageFileWriter::writeFile(path, data, error);
    }
    bool flushToDisk(const QString &path, QString *error) override
    {
        if (QFileInfo(path).fileName().contains(QStringLiteral(".saving-"))) {
            held = true;
            QElapsedTimer waited;
            waited.start();
            while (!go && waited.elapsed() < 3000)
                QThread::msleep(2);
        }
        return PackageFileWriter::flushToDisk(path, error);
    }
};

// Held as HeldWriter holds; then, when told to, fails the step it was held in, once.
class HeldThenFailingWriter : public HeldWriter
{
public:
    std::atomic<bool> failFirst{false};
    std::atomic<bool> failedOnce{false};

    bool flushToDisk(const QString &path, QString *error) override
    {
        const bool flushed = HeldWriter::flushToDisk(path, error);
        if (failFirst && held && !failedOnce.exchange(true)) {
            if (error)
                *error = QStringLiteral("the disk is full");
            return false;
        }
        return flushed;
    }
};

class DocumentSafetyShellTest : public ShellTest
{
protected:
    // The package opened in a window and edited, its Save started from the window and held by
    // `writer` before the new package takes the name; null when it did not get that far.
    MainWindowController *startHeldSave(const QString &package, HeldWriter &writer)
    {
        VLDocument *document = delegate->openDocument(package);
        if (!document)
            return nullptr;
        MainWindowController *controller = delegate->windowControllerForDocument(document);
        document->setPackageFileWriter(&writer);
        edit(document, QStringLiteral("saved"));
        controller->saveAction()->trigger();
        return waitFor([&] { return writer.held.load(); }) ? controller : nullptr;
    }

    QString savedPackage(const QString &name, const QString &notes)
    {
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        document->project()->setNotes(notes);
        const QString package = path(name);
        EXPECT_TRUE(document->saveToURL(package));
        return package;
    }

    static QString notesOnDisk(const QString &package)
    {
        VLDocument opened;
        return opened.readFromURL(package) ? opened.project()->notes() : QStringLiteral("<unreadable>");
    }

    // Whether the document's recovery copy is there with its plan: under a path, never a file name
    // joined to an empty one.
    static bool copyHoldsAPlan(const VLDocument *document)
    {
        const QString copy = document->recoveryURL();
        return !copy.isEmpty() && QFileInfo(QDir(copy).filePath(VLDocumentPackage::projectEntryName())).isFile();
    }

    static void edit(VLDocument *document, const QString &notes)
    {
        document->project()->setNotes(notes);
        document->updateChangeCount(VLDocument::kChangeDone);
    }

    // What lies beside the packages in the test folder, hidden leftovers included (not the lock files
    // of packages open in a window).
    QStringList folderEntries() const
    {
        QStringList names = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        names.removeIf([](const QString &name) {
            return name.startsWith(QStringLiteral("settings.ini")) || name == QStringLiteral("Recovery")
                || (name.startsWith(QLatin1Char('.')) && name.endsWith(QStringLiteral(".vpj.lock")));
        });
        return names;
    }
};

} // namespace

// ---- one document per package ----

TEST_F(DocumentSafetyShellTest, OpeningAnOpenPackageAgainGivesItsOneWindow)
{
    const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("plan"));
    ASSERT_TRUE(QFile::link(dir.path(), path(QStringLiteral("link"))));
    VLDocument *first = delegate->openDocument(package);
    ASSERT_TRUE(first);
    edit(first, QStringLiteral("unsaved change"));
    // The same package by other spellings of its path.
    for (const QString &again : {package, dir.path() + QStringLiteral("/./Plan.vpj/"), path(QStringLiteral("link/Plan.vpj"))}) {
        SCOPED_TRACE(again.toStdString());
        EXPECT_EQ(delegate->openDocument(again), first);
    }
    EXPECT_EQ(delegate->windowControllers().size(), 1);
    EXPECT_EQ(delegate->documentController()->documents().size(), 1u);
    // Not read again: the unsaved change is still there.
    EXPECT_EQ(first->project()->notes(), "unsaved change");
}

TEST_F(DocumentSafetyShellTest, SavingOverAPackageChangedOnDiskAsksFirst)
{
    // How another program changes the package in the meantime: it saves it anew, or it changes one
    // letter of the plan in place and puts the file's and the folder's times back.
    enum class Change { SavedAnew, OneLetterTimesPutBack };
    struct Case
    {
        const char *what;
        Change change;
        ShellPanels::DiskChange answer;
        bool saved;
        QString onDisk;
    };
    const QList<Case> cases = {
        {"cancel", Change::SavedAnew, ShellPanels::DiskChange::Cancel, false, QStringLiteral("theirs")},
        {"overwrite", Change::SavedAnew, ShellPanels::DiskChange::Overwrite, true, QStringLiteral("mine")},
        {"save under another name", Change::SavedAnew, ShellPanels::DiskChange::SaveAs, true, QStringLiteral("theirs")},
        {"one letter, cancel", Change::OneLetterTimesPutBack, ShellPanels::DiskChange::Cancel, false,
         QStringLiteral("as reaD")},
        {"one letter, overwrite", Change::OneLetterTimesPutBack, ShellPanels::DiskChange::Overwrite, true,
         QStringLiteral("mine")},
        {"one letter, save under another name", Change::OneLetterTimesPutBack, ShellPanels::DiskChange::SaveAs, true,
         QStringLiteral("as reaD")},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString package = savedPackage(QStringLiteral("Plan%1.vpj").arg(++round), QStringLiteral("as read"));
        VLDocument *document = delegate->openDocument(package);
        ASSERT_TRUE(document);
        MainWindowController *controller = delegate->windowControllerForDocument(document);
        edit(document, QStringLiteral("mine"));
        if (c.change == Change::SavedAnew) {
            savedPackage(QFileInfo(package).fileName(), QStringLiteral("theirs"));
        } else {
            const QString plan = QDir(package).filePath(VLDocumentPackage::projectEntryName());
            QFile file(plan);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            file.close();
            const qsizetype at = bytes.indexOf("as read");
            ASSERT_GE(at, 0);
            bytes[at + 6] = 'D';
            ASSERT_TRUE(testsupport::rewriteKeepingTimes(plan, bytes));
        }

        panels->diskChangeQuestions = 0;
        panels->diskChangeAnswers = {c.answer};
        const QString other = path(QStringLiteral("Mine%1.vpj").arg(round));
        panels->saveAnswers = {other};
        EXPECT_EQ(delegate->saveDocument(controller), c.saved);
        EXPECT_EQ(panels->diskChangeQuestions, 1);
        EXPECT_EQ(notesOnDisk(package), c.onDisk);
        if (c.answer == ShellPanels::DiskChange::SaveAs) {
            EXPECT_EQ(notesOnDisk(other), "mine");
            EXPECT_EQ(document->fileURL(), other);
        }
        EXPECT_EQ(document->isDocumentEdited(), !c.saved);
        // Once saved, the next save asks nothing.
        if (c.saved) {
            edit(document, QStringLiteral("mine again"));
            EXPECT_TRUE(delegate->saveDocument(controller));
            EXPECT_EQ(panels->diskChangeQuestions, 1);
        }
    }
}

// ---- saving onto an existing package ----

TEST_F(DocumentSafetyShellTest, SavingOntoAnExistingPackageReplacesItAndNeverNests)
{
    const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("old plan"));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/Attachments")));
    QFile stray(package + QStringLiteral("/Attachments/old.txt"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    MainWindowController *controller = openUntitled();
    edit(controller->document(), QStringLiteral("new plan"));
    // The panel hands back the package itself, with or without its extension.
    panels->saveAnswers = {path(QStringLiteral("Plan"))};
    ASSERT_TRUE(delegate->saveDocument(controller)) << panels->alerts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(controller->document()->fileURL(), package);
    EXPECT_EQ(notesOnDisk(package), "new plan");
    // Replaced whole, through the save that writes beside and swaps in: nothing old, nothing nested.
    EXPECT_FALSE(QFileInfo::exists(package + QStringLiteral("/Attachments")));
    EXPECT_FALSE(QFileInfo::exists(package + QStringLiteral("/Plan.vpj")));
    EXPECT_EQ(folderEntries(), QStringList{QStringLiteral("Plan.vpj")});

    // A name inside a package is refused.
    MainWindowController *second = openUntitled();
    panels->alerts.clear();
    panels->saveAnswers = {package + QStringLiteral("/Inner.vpj")};
    EXPECT_FALSE(delegate->saveDocument(second));
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_TRUE(panels->alerts[1].contains(QStringLiteral("Plan.vpj"))) << panels->alerts[1].toStdString();
    EXPECT_FALSE(QFileInfo::exists(package + QStringLiteral("/Inner.vpj")));
    // So is the package of another open window.
    panels->alerts.clear();
    panels->saveAnswers = {package};
    EXPECT_FALSE(delegate->saveDocument(second));
    EXPECT_EQ(panels->alerts.size(), 2);
    EXPECT_TRUE(second->document()->fileURL().isEmpty());
}

// Whatever lock file the crash or power cut left beside the package, nobody runs with it any more: the
// work comes back over its package, not untitled.
TEST_F(DocumentSafetyShellTest, ASavedDocumentsWorkLeftByACrashComesBackOverItsPackage)
{
    struct Case
    {
        const char *what;
        QByteArray lockLeft; // none when null
    };
    const QList<Case> cases{
        {"no lock left", QByteArray()},
        {"an empty lock left by a power cut", QByteArray("")},
        {"a lock naming this process's id, taken by the crashed one before", PackageOpenLock::contentsFor(::getpid())},
        {"garbage", QByteArray("\x7f\x13 not a lock")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A run that was killed while the package was open and edited: its copy names the package.
        const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("as saved"));
        const QString copy = recoveryFolder() + QStringLiteral("/session-killed/Untitled-1.vpj");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
        savedPackage(QStringLiteral("copy.vpj"), QStringLiteral("left by the crash"));
        ASSERT_TRUE(QDir().rename(path(QStringLiteral("copy.vpj")), copy));
        ASSERT_TRUE(DocumentRecovery::writeCopyInfo(
            copy, {QStringLiteral("Plan.vpj"), package, VLDocumentPackage::fingerprintOnDisk(package)}));
        if (!c.lockLeft.isNull())
            writeBytes(PackageOpenLock::lockFilePath(package), c.lockLeft);

        startAgain();
        delegate->applicationDidFinishLaunching({});
        EXPECT_EQ(panels->recoveryOffers, QList<int>{1});
        ASSERT_EQ(delegate->windowControllers().size(), 1);
        MainWindowController *controller = delegate->windowControllers().first();
        VLDocument *document = controller->document();
        EXPECT_EQ(document->fileURL(), package);
        EXPECT_EQ(document->project()->notes(), "left by the crash");
        EXPECT_TRUE(document->isDocumentEdited());
        EXPECT_TRUE(document->openLock());
        // Revert goes back to the package, untouched until saved; Save writes the work over it.
        EXPECT_EQ(notesOnDisk(package), "as saved");
        ASSERT_TRUE(delegate->saveDocument(controller));
        EXPECT_EQ(panels->diskChangeQuestions, 0);
        EXPECT_EQ(notesOnDisk(package), "left by the crash");
        EXPECT_FALSE(document->isDocumentEdited());
        delegate.reset();
        flushDeletes();
        EXPECT_FALSE(QFileInfo::exists(PackageOpenLock::lockFilePath(package)));
        QDir(package).removeRecursively();
    }
    delegate = std::make_unique<AppDelegate>();
}

// A file of the package that another program wrote over in place after the recovery copy took it by a
// link, or grew past what an entry may hold: the work comes back without it, and an alert names it.
TEST_F(DocumentSafetyShellTest, ARecoveredFileAnotherProgramChangedSinceIsNamedAndLeftOut)
{
    testsupport::StandInClones linksOnly;
    FileClone::ScopedCalls installed(&linksOnly);
    struct Case
    {
        const char *package;
        qint64 grownTo; // in place, with holes; else rewritten
    };
    const Case cases[] = {{"Plan.vpj", -1}, {"Grown.vpj", VLDocumentPackage::maxEntryBytes() + (qint64(44) << 20)}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.package);
        // Only this case's copy is offered.
        QDir(recoveryFolder()).removeRecursively();
        const QString package = savedPackage(QString::fromUtf8(c.package), QStringLiteral("as saved"));
        const QString notes = package + QStringLiteral("/Attachments/notes.txt");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(notes).absolutePath()));
        writeBytes(notes, "the document's notes");
        // A run that was killed once the copy was written.
        const QString copy = recoveryFolder() + QStringLiteral("/session-killed/Untitled-1.vpj");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
        linksOnly.linkCalls = 0;
        {
            VLDocument killed;
            ASSERT_TRUE(killed.readFromURL(package));
            edit(&killed, QStringLiteral("left by the crash"));
            killed.setRecoveryURL(copy);
            ASSERT_TRUE(killed.autosave()) << killed.lastAutosaveError().toStdString();
        }
        ASSERT_EQ(linksOnly.linkCalls, 1);
        if (c.grownTo >= 0) {
            ASSERT_EQ(::truncate(QFile::encodeName(notes).constData(), c.grownTo), 0);
        } else {
            writeBytes(notes, "another program's bytes");
        }

        startAgain();
        delegate->applicationDidFinishLaunching({});
        ASSERT_EQ(delegate->windowControllers().size(), 1) << panels->alerts.join('\n').toStdString();
        VLDocument *document = delegate->windowControllers().first()->document();
        EXPECT_EQ(document->project()->notes(), "left by the crash");
        EXPECT_FALSE(document->documentFileWrapper().contains(QStringLiteral("Attachments/notes.txt")));
        ASSERT_EQ(panels->alerts.size(), 2) << panels->alerts.join('\n').toStdString();
        EXPECT_EQ(panels->alerts.first(), QStringLiteral("Some files of “%1” could not be recovered.").arg(c.package));
        EXPECT_TRUE(panels->alerts.last().contains(QStringLiteral("“Attachments/notes.txt”"))) << panels->alerts.last().toStdString();
        EXPECT_TRUE(panels->alerts.last().contains(QStringLiteral("is lost"))) << panels->alerts.last().toStdString();
        startAgain();
    }
}

// ---- untitled names and cascaded windows ----

TEST_F(DocumentSafetyShellTest, UntitledDocumentsAreNumberedAndTheirWindowsCascade)
{
    MainWindowController *first = openUntitled();
    MainWindowController *second = openUntitled();
    MainWindowController *third = openUntitled();
    EXPECT_EQ(first->document()->displayName(), "Untitled");
    EXPECT_EQ(second->document()->displayName(), "Untitled 2");
    EXPECT_EQ(third->document()->displayName(), "Untitled 3");
    EXPECT_TRUE(third->window()->windowTitle().startsWith(QStringLiteral("Untitled 3")));
    // Each window steps down and to the right of the one before.
    const QPoint a = first->window()->geometry().topLeft();
    const QPoint b = second->window()->geometry().topLeft();
    const QPoint c = third->window()->geometry().topLeft();
    EXPECT_GT(b.x(), a.x());
    EXPECT_GT(b.y(), a.y());
    EXPECT_TRUE(c != b);
    EXPECT_EQ(first->window()->size(), second->window()->size());

    // The review names the document it is about.
    edit(second->document(), QStringLiteral("work"));
    panels->reviewAnswers = {ShellPanels::Review::Discard};
    ASSERT_TRUE(second->window()->close());
    flushDeletes();
    EXPECT_EQ(panels->reviewedNames, QStringList{QStringLiteral("Untitled 2")});
    // A freed number is given again.
    EXPECT_EQ(openUntitled()->document()->displayName(), "Untitled 2");
}

// Every new window, however it is made, stands one step below and to the right of the last one and
// stays on the screen, giving up size near its edge rather than going back to the corner.
TEST_F(DocumentSafetyShellTest, EveryNewWindowStepsFromTheLastAndStaysOnTheScreen)
{
    delegate->applicationInfo()->setTemplateManager(std::make_unique<TemplateManager>(path(QStringLiteral("Support"))));
    const QStringList templates = delegate->templateManager()->allTemplates();
    ASSERT_FALSE(templates.isEmpty());
    const QString saved = savedPackage(QStringLiteral("Saved.vpj"), QStringLiteral("notes"));
    const struct
    {
        const char *how;
        std::function<VLDocument *()> make;
    } ways[] = {
        {"first untitled", [this] { return delegate->newDocument(); }},
        {"second untitled", [this] { return delegate->newDocument(); }},
        {"third untitled", [this] { return delegate->newDocument(); }},
        {"from a template", [this, &templates] { return delegate->openTemplate(templates.first()); }},
        {"opened package", [this, &saved] { return delegate->openDocument(saved); }},
        {"fourth untitled", [this] { return delegate->newDocument(); }},
    };
    QRect last;
    for (const auto &way : ways) {
        VLDocument *document = way.make();
        ASSERT_NE(document, nullptr) << way.how;
        MainWindowController *made = delegate->windowControllerForDocument(document);
        ASSERT_NE(made, nullptr) << way.how;
        const QRect frame = made->window()->geometry();
        const QRect screen = made->window()->screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(frame)) << way.how;
        EXPECT_GE(frame.width(), screen.width() / 2) << way.how;
        EXPECT_GE(frame.height(), screen.height() / 2) << way.how;
        if (last.isValid()) {
            EXPECT_EQ(frame.topLeft(), last.topLeft() + QPoint(28, 28)) << way.how;
        }
        last = frame;
    }
}

// ---- autosave and recovery in the shell ----

TEST_F(DocumentSafetyShellTest, QuittingAsksAboutEveryEditedDocumentAndSavesOnlyWhenTold)
{
    const QString kept = savedPackage(QStringLiteral("Kept.vpj"), QStringLiteral("before"));
    const QString thrown = savedPackage(QStringLiteral("Thrown.vpj"), QStringLiteral("before"));
    edit(delegate->openDocument(kept), QStringLiteral("edited"));
    edit(delegate->openDocument(thrown), QStringLiteral("edited"));
    MainWindowController *untitled = openUntitled();
    edit(untitled->document(), QStringLiteral("untitled work"));

    panels->reviewAnswers = {ShellPanels::Review::Save, ShellPanels::Review::Discard, ShellPanels::Review::Discard};
    EXPECT_TRUE(delegate->terminate());
    flushDeletes();
    EXPECT_EQ(panels->reviewedNames, (QStringList{QStringLiteral("Kept.vpj"), QStringLiteral("Thrown.vpj"), QStringLiteral("Untitled")}));
    EXPECT_EQ(notesOnDisk(kept), "edited");
    EXPECT_EQ(notesOnDisk(thrown), "before");
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}

TEST_F(DocumentSafetyShellTest, RevertAfterAnAutosaveGoesBackToTheLastSave)
{
    delegate->setAutosaveDelay(20);
    const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("saved"));
    VLDocument *document = delegate->openDocument(package);
    ASSERT_TRUE(document);
    MainWindowController *controller = delegate->windowControllerForDocument(document);
    const QString copy = document->recoveryURL();
    ASSERT_FALSE(copy.isEmpty());
    edit(document, QStringLiteral("autosaved, never saved"));
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(copy) && !document->isAutosaveWriting(); }));
    EXPECT_EQ(notesOnDisk(package), "saved");
    EXPECT_EQ(notesOnDisk(copy), "autosaved, never saved");

    controller->fileMenu()->validateItems();
    ASSERT_TRUE(controller->fileMenu()->itemRevertTo()->isEnabled());
    controller->fileMenu()->itemRevertTo()->trigger();
    flushDeletes();
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    VLDocument *reverted = delegate->windowControllers().constFirst()->document();
    EXPECT_EQ(reverted->project()->notes(), "saved");
    EXPECT_FALSE(reverted->isDocumentEdited());
    EXPECT_FALSE(QFileInfo::exists(copy));
    EXPECT_EQ(notesOnDisk(package), "saved");
}

// The child: a running instance that has the package open in a window.
TEST(DocumentSafetyShellChild, KeepAPackageOpen)
{
    const QString package = qEnvironmentVariable(kOpeningChild);
    if (package.isEmpty())
        GTEST_SKIP() << "run by APackageOpenInAnotherInstanceIsNotOpenedTwice";
    QTemporaryDir own;
    UserDefaults::setStandardFileForTesting(own.filePath(QStringLiteral("settings.ini")));
    AppDelegate delegate;
    delegate.setQuitsWhenLastWindowCloses(false);
    delegate.setRecoveryFolder(own.filePath(QStringLiteral("Recovery")));
    delegate.setPanels(std::make_unique<FakePanels>());
    ASSERT_TRUE(delegate.openDocument(package));
    printf("open\n");
    fflush(stdout);
    for (;;) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
}

TEST_F(DocumentSafetyShellTest, APackageOpenInAnotherInstanceIsNotOpenedTwice)
{
    const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("plan"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(kOpeningChild), package);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=DocumentSafetyShellChild.KeepAPackageOpen")});
    QByteArray seen;
    ASSERT_TRUE(waitFor([&] {
        child.waitForReadyRead(20);
        seen += child.readAll();
        return seen.contains("open\n") || child.state() == QProcess::NotRunning;
    }, 20000));
    ASSERT_TRUE(seen.contains("open\n")) << seen.toStdString();

    // Opening it here opens nothing and says who has it.
    EXPECT_EQ(delegate->openDocument(package), nullptr);
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_TRUE(panels->alerts[1].contains(QStringLiteral("another Velmora (process %1)").arg(child.processId())))
        << panels->alerts[1].toStdString();
    // Nor is it saved over from here.
    MainWindowController *untitled = openUntitled();
    panels->alerts.clear();
    panels->saveAnswers = {package};
    EXPECT_FALSE(delegate->saveDocument(untitled));
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_TRUE(panels->alerts[1].contains(QStringLiteral("another Velmora"))) << panels->alerts[1].toStdString();
    EXPECT_EQ(notesOnDisk(package), "plan");

    // Once that instance is gone (even killed), the package opens here, and is held here in turn.
    child.kill();
    child.waitForFinished();
    VLDocument *opened = delegate->openDocument(package);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(opened->openLock());
    EXPECT_EQ(PackageOpenLock::acquire(package), opened->openLock());
}

TEST_F(DocumentSafetyShellTest, AnUntitledDocumentKeepsARecoveryCopyUntilItIsSavedOrDiscarded)
{
    delegate->setAutosaveDelay(20);
    MainWindowController *controller = openUntitled();
    VLDocument *document = controller->document();
    const QString copy = document->recoveryURL();
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_TRUE(copy.startsWith(recoveryFolder()));
    edit(document, QStringLiteral("recover me"));
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(copy) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(notesOnDisk(copy), "recover me");

    panels->saveAnswers = {path(QStringLiteral("Saved.vpj"))};
    ASSERT_TRUE(delegate->saveDocument(controller));
    EXPECT_FALSE(QFileInfo::exists(copy));

    // Discarding a second one takes its copy away too.
    MainWindowController *second = openUntitled();
    edit(second->document(), QStringLiteral("throw away"));
    const QString secondCopy = second->document()->recoveryURL();
    ASSERT_TRUE(second->document()->autosave());
    ASSERT_TRUE(QFileInfo::exists(secondCopy));
    panels->reviewAnswers = {ShellPanels::Review::Discard};
    ASSERT_TRUE(second->window()->close());
    flushDeletes();
    EXPECT_FALSE(QFileInfo::exists(secondCopy));
}

TEST_F(DocumentSafetyShellTest, WorkLeftByACrashIsOfferedBackAtTheNextStart)
{
    struct Case
    {
        const char *what;
        bool recover;
    };
    for (const Case &c : {Case{"recovered", true}, Case{"declined", false}}) {
        SCOPED_TRACE(c.what);
        // What a run that was killed leaves: a session folder nobody holds, with a copy in it.
        const QString copy = recoveryFolder() + QStringLiteral("/session-killed/Untitled-1.vpj");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
        savedPackage(QStringLiteral("copy.vpj"), QStringLiteral("left by the crash"));
        ASSERT_TRUE(QDir().rename(path(QStringLiteral("copy.vpj")), copy));
        ASSERT_TRUE(DocumentRecovery::writeCopyInfo(copy, {QStringLiteral("Roadmap"), QString(), QByteArray()}));

        auto next = std::make_unique<AppDelegate>();
        next->setQuitsWhenLastWindowCloses(false);
        next->setRecoveryFolder(recoveryFolder());
        auto fake = std::make_unique<FakePanels>();
        FakePanels *answers = fake.get();
        answers->recoverAnswer = c.recover;
        next->setPanels(std::move(fake));
        next->applicationDidFinishLaunching({});

        EXPECT_EQ(answers->recoveryOffers, QList<int>{1});
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(copy).absolutePath()));
        ASSERT_EQ(next->windowControllers().size(), 1);
        VLDocument *document = next->windowControllers().first()->document();
        EXPECT_TRUE(document->fileURL().isEmpty());
        if (c.recover) {
            EXPECT_EQ(document->project()->notes(), "left by the crash");
            EXPECT_EQ(document->displayName(), "Roadmap");
            EXPECT_TRUE(document->isDocumentEdited());
            // Kept recoverable in this run's folder until saved.
            const QString kept = document->recoveryURL();
            EXPECT_TRUE(QFileInfo::exists(kept));
            answers->saveAnswers = {path(QStringLiteral("Recovered.vpj"))};
            ASSERT_TRUE(next->saveDocument(next->windowControllers().first()));
            EXPECT_FALSE(QFileInfo::exists(kept));
        } else {
            // Declined: the copy is gone and a new untitled document opens instead.
            EXPECT_NE(document->project()->notes(), "left by the crash");
        }
        next.reset();
        flushDeletes();
    }
    // A run that ends normally leaves no recovery folder of its own behind.
    EXPECT_TRUE(QDir(recoveryFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
}

// Copies of one document that an ended run left in two session folders (it made a second where it
// could not reach its first): the one written last comes back once, over its package, and the other
// goes. Where nothing proves which is older, both come back: the newer over the package, the other
// untitled under a name of its own. The offer says the run was ended only where every copy says so.
TEST_F(DocumentSafetyShellTest, CopiesOfOneDocumentInTwoSessionsComeBackOnceAsTheLatest)
{
    const QByteArray one("0123456789abcdef0123456789abcdef");
    const QByteArray other("fedcba9876543210fedcba9876543210");
    struct Case
    {
        const char *what;
        QByteArray firstLineage;
        QByteArray lastLineage;
        bool keptAtEnd;
        QStringList windows; // "name, over the package or not: notes", sorted
    };
    const QList<Case> cases{
        {"one lineage", one, one, true, {"Plan.vpj, over the package: written last"}},
        {"two lineages", one, other, false,
         {"Plan, untitled: written first", "Plan.vpj, over the package: written last"}},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QDir(recoveryFolder()).removeRecursively();
        const QString package = savedPackage(QStringLiteral("Plan%1.vpj").arg(++round), QStringLiteral("as saved"));
        const QString plan = path(QStringLiteral("Plan.vpj"));
        QDir(plan).removeRecursively();
        ASSERT_TRUE(QDir().rename(package, plan));
        const QDateTime now = QDateTime::currentDateTime();
        // The first session's copy is the older by its date too; only the second session noted the end.
        const auto leave = [&](const QString &session, const QString &notes, const QByteArray &lineage,
                               quint64 generation, const QDateTime &written, bool noted) {
            const QString copy = recoveryFolder() + QLatin1Char('/') + session + QStringLiteral("/Untitled-1.vpj");
            ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
            const QString made = savedPackage(QStringLiteral("copy.vpj"), notes);
            for (const QString &file : ZipArchive::regularFilesBelow(made)) {
                QFile entry(QDir(made).filePath(file));
                ASSERT_TRUE(entry.open(QIODevice::ReadWrite));
                ASSERT_TRUE(entry.setFileTime(written, QFileDevice::FileModificationTime));
            }
            ASSERT_TRUE(QDir().rename(made, copy));
            RecoveryCopyInfo info{QStringLiteral("Plan.vpj"), plan, VLDocumentPackage::fingerprintOnDisk(plan), lineage,
                                  generation};
            ASSERT_TRUE(DocumentRecovery::writeCopyInfo(copy, info));
            if (noted)
                writeBytes(QFileInfo(copy).absolutePath() + QStringLiteral("/ended-with-copies-kept"), QByteArray());
        };
        leave(QStringLiteral("session-first"), QStringLiteral("written first"), c.firstLineage, 3, now.addSecs(-3600),
              false);
        leave(QStringLiteral("session-last"), QStringLiteral("written last"), c.lastLineage, 5, now, true);

        startAgain();
        delegate->applicationDidFinishLaunching({});
        EXPECT_EQ(panels->recoveryOffers, QList<int>{int(c.windows.size())});
        EXPECT_EQ(panels->recoveryOffersKeptAtEnd, QList<bool>{c.keptAtEnd});
        QStringList windows;
        QSet<QString> titles;
        for (MainWindowController *controller : delegate->windowControllers()) {
            VLDocument *document = controller->document();
            windows << document->displayName() + (document->fileURL() == plan ? QStringLiteral(", over the package: ")
                                                                              : QStringLiteral(", untitled: "))
                    + document->project()->notes();
            titles.insert(controller->window()->windowTitle());
        }
        windows.sort();
        EXPECT_EQ(windows, c.windows);
        EXPECT_EQ(titles.size(), windows.size());
        // Nothing else is kept: each window's copy is the only one left.
        QStringList copies;
        for (const QString &session : QDir(recoveryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            copies += QDir(recoveryFolder() + QLatin1Char('/') + session).entryList({QStringLiteral("*.vpj")}, QDir::Dirs);
        EXPECT_EQ(copies.size(), windows.size()) << copies.join(' ').toStdString();
        startAgain();
        QDir(plan).removeRecursively();
    }
}

// Copies left by more runs than windows a start opens: the first ones open, the rest stay in the
// folder, an alert says how many and where, and the next start offers them again.
TEST_F(DocumentSafetyShellTest, ManyRecoveryCopiesOpenAFewAtATimeAndKeepTheRest)
{
    const int count = AppDelegate::kRecoveredWindowsAtOnce + 2;
    for (int i = 0; i < count; ++i) {
        const QString copy = recoveryFolder() + QStringLiteral("/session-killed-%1/Untitled-1.vpj").arg(i % 3);
        const QString kept = QFileInfo(copy).absolutePath() + QStringLiteral("/Untitled-%1.vpj").arg(i + 1);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(kept).absolutePath()));
        savedPackage(QStringLiteral("copy.vpj"), QStringLiteral("copy %1").arg(i));
        ASSERT_TRUE(QDir().rename(path(QStringLiteral("copy.vpj")), kept));
    }
    const auto start = [this](FakePanels **answers) {
        auto next = std::make_unique<AppDelegate>();
        next->setQuitsWhenLastWindowCloses(false);
        next->setRecoveryFolder(recoveryFolder());
        auto fake = std::make_unique<FakePanels>();
        *answers = fake.get();
        next->setPanels(std::move(fake));
        next->applicationDidFinishLaunching({});
        return next;
    };
    const auto notesOf = [](const AppDelegate &delegate) {
        QStringList notes;
        for (MainWindowController *controller : delegate.windowControllers())
            notes.append(controller->document()->project()->notes());
        notes.sort();
        return notes;
    };

    FakePanels *answers = nullptr;
    auto first = start(&answers);
    EXPECT_EQ(answers->recoveryOffers, QList<int>{count});
    EXPECT_EQ(first->windowControllers().size(), AppDelegate::kRecoveredWindowsAtOnce);
    ASSERT_EQ(answers->alerts.size(), 2);
    EXPECT_EQ(answers->alerts.at(0), QStringLiteral("%1 of the %2 recovered documents were opened.")
                                         .arg(AppDelegate::kRecoveredWindowsAtOnce)
                                         .arg(count));
    EXPECT_TRUE(answers->alerts.at(1).startsWith(QStringLiteral("The other 2 stay in %1").arg(recoveryFolder())))
        << answers->alerts.at(1).toStdString();
    QStringList seen = notesOf(*first);
    first.reset();
    flushDeletes();

    // The next start offers the two left, and only those.
    auto second = start(&answers);
    EXPECT_EQ(answers->recoveryOffers, QList<int>{2});
    EXPECT_TRUE(answers->alerts.isEmpty()) << answers->alerts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(second->windowControllers().size(), 2);
    seen += notesOf(*second);
    seen.sort();
    QStringList all;
    for (int i = 0; i < count; ++i)
        all.append(QStringLiteral("copy %1").arg(i));
    all.sort();
    EXPECT_EQ(seen, all);
    second.reset();
    flushDeletes();
}

// ---- the Save command writes on the worker ----

TEST_F(DocumentSafetyShellTest, TheSaveCommandLeavesTheWindowFreeAndKeepsWhatWasTypedMeanwhile)
{
    const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("as read"));
    HeldWriter writer;
    // The command came back while the package was still being written.
    MainWindowController *controller = startHeldSave(package, writer);
    ASSERT_TRUE(controller);
    VLDocument *document = controller->document();
    EXPECT_TRUE(document->isSaving());
    EXPECT_EQ(notesOnDisk(package), "as read");
    edit(document, QStringLiteral("typed meanwhile"));
    writer.go = true;
    ASSERT_TRUE(waitFor([&] { return !document->isSaving(); }));

    EXPECT_EQ(notesOnDisk(package), "saved");
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(controller->window()->isWindowModified());
    EXPECT_FALSE(document->packageChangedOnDisk()); // the next save asks nothing
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(' ').toStdString();

    // The next save writes it.
    controller->saveAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return !document->isSaving(); }));
    EXPECT_EQ(notesOnDisk(package), "typed meanwhile");
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(controller->window()->isWindowModified());
    EXPECT_EQ(panels->diskChangeQuestions, 0);
}

TEST_F(DocumentSafetyShellTest, AFailedSaveOnTheWorkerIsShownAndLeavesTheDocumentEdited)
{
    const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("as read"));
    VLDocument *document = delegate->openDocument(package);
    ASSERT_TRUE(document);
    MainWindowController *controller = delegate->windowControllerForDocument(document);
    HeldWriter writer;
    writer.go = true;
    writer.failing = true;
    document->setPackageFileWriter(&writer);

    edit(document, QStringLiteral("mine"));
    controller->saveAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return !document->isSaving(); }));
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_EQ(panels->alerts.first(), "The document “Plan.vpj” could not be saved.");
    EXPECT_TRUE(panels->alerts.last().contains("the disk is full")) << panels->alerts.last().toStdString();
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(controller->window()->isWindowModified());
    EXPECT_EQ(notesOnDisk(package), "as read");
    EXPECT_EQ(folderEntries(), QStringList{"Plan.vpj"});
}

// File > Save As… writes on the worker too: the window goes on meanwhile, the new package holds the
// plan of the moment the command was given, and the window takes the package's name once it is written.
TEST_F(DocumentSafetyShellTest, SaveAsLeavesTheWindowFreeAndNamesItAfterThePackageOnceWritten)
{
    struct Case
    {
        const char *what;
        bool untitled;
    };
    const QList<Case> cases = {{"an untitled plan", true}, {"a saved plan", false}};
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ++round;
        VLDocument *document = nullptr;
        QString old;
        if (c.untitled) {
            document = openUntitled()->document();
        } else {
            old = savedPackage(QStringLiteral("Old%1.vpj").arg(round), QStringLiteral("as read"));
            document = delegate->openDocument(old);
        }
        ASSERT_TRUE(document);
        MainWindowController *controller = delegate->windowControllerForDocument(document);
        auto *menu = controller->window()->findChild<MenuFile *>();
        ASSERT_TRUE(menu);
        HeldWriter writer;
        document->setPackageFileWriter(&writer);
        const QString package = path(QStringLiteral("Saved as %1.vpj").arg(round));
        panels->saveAnswers = {package};

        edit(document, QStringLiteral("saved"));
        menu->itemSaveAs()->trigger();
        // The command came back while the package was still being written.
        ASSERT_TRUE(waitFor([&] { return writer.held.load(); }));
        EXPECT_TRUE(document->isSaving());
        EXPECT_FALSE(controller->window()->windowTitle().contains(QStringLiteral("Saved as")));
        edit(document, QStringLiteral("typed meanwhile"));
        writer.go = true;
        ASSERT_TRUE(waitFor([&] { return !document->isSaving(); }));

        EXPECT_EQ(notesOnDisk(package), "saved");
        EXPECT_EQ(QFileInfo(document->fileURL()), QFileInfo(package));
        EXPECT_TRUE(controller->window()->windowTitle().contains(QFileInfo(package).fileName()))
            << controller->window()->windowTitle().toStdString();
        EXPECT_TRUE(document->isDocumentEdited());
        EXPECT_TRUE(controller->window()->isWindowModified());
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(' ').toStdString();
        if (!c.untitled) {
            EXPECT_EQ(notesOnDisk(old), "as read");
        }

        // The next Save writes the newer work into the new package, without a question.
        controller->saveAction()->trigger();
        ASSERT_TRUE(waitFor([&] { return !document->isSaving(); }));
        EXPECT_EQ(notesOnDisk(package), "typed meanwhile");
        EXPECT_FALSE(controller->window()->isWindowModified());
        EXPECT_EQ(panels->diskChangeQuestions, 0);
        document->setPackageFileWriter(nullptr);
        controller->window()->close();
        flushDeletes();
    }
}

TEST_F(DocumentSafetyShellTest, AFailedSaveAsOnTheWorkerIsShownAndLeavesTheDocumentAsItWas)
{
    // Fails the package's files, once told to go on.
    class HeldFailingWriter : public HeldWriter
    {
    public:
        bool writeFile(const QString &, const QByteArray &, QString *error) override
        {
            held = true;
            QElapsedTimer waited;
            waited.start();
            while (!go && waited.elapsed() < 3000)
                QThread::msleep(2);
            if (error)
                *error = QStringLiteral("the disk is full");
            return false;
        }
    };
    MainWindowController *controller = openUntitled();
    VLDocument *document = controller->document();
    const QString name = document->displayName();
    auto *menu = controller->window()->findChild<MenuFile *>();
    ASSERT_TRUE(menu);
    HeldFailingWriter writer;
    document->setPackageFileWriter(&writer);
    panels->saveAnswers = {path(QStringLiteral("Nowhere.vpj"))};

    edit(document, QStringLiteral("mine"));
    menu->itemSaveAs()->trigger();
    ASSERT_TRUE(waitFor([&] { return writer.held.load(); }));
    EXPECT_TRUE(document->isSaving());
    EXPECT_TRUE(panels->alerts.isEmpty());
    writer.go = true;
    ASSERT_TRUE(waitFor([&] { return !document->isSaving() && !panels->alerts.isEmpty(); }));

    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_EQ(panels->alerts.first(), QStringLiteral("The document “%1” could not be saved.").arg(name));
    EXPECT_TRUE(panels->alerts.last().contains("the disk is full")) << panels->alerts.last().toStdString();
    EXPECT_TRUE(document->fileURL().isEmpty());
    EXPECT_EQ(document->displayName(), name);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(controller->window()->isWindowModified());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Nowhere.vpj"))));
    document->setPackageFileWriter(nullptr);
}

TEST_F(DocumentSafetyShellTest, ClosingOrRevertingDuringASaveWaitsForIt)
{
    struct Case
    {
        const char *what;
        std::function<void(AppDelegate *, MainWindowController *)> command;
        int windowsAfter;
    };
    const QList<Case> cases = {
        {"close", [](AppDelegate *, MainWindowController *c) { c->closeAction()->trigger(); }, 0},
        {"quit", [](AppDelegate *d, MainWindowController *) { d->terminate(); }, 0},
        // Nothing is left to revert once the save ended.
        {"revert", [](AppDelegate *d, MainWindowController *c) { d->revertDocumentToSaved(c); }, 1},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("Plan%1.vpj").arg(++round);
        const QString package = savedPackage(name, QStringLiteral("as read"));
        HeldWriter writer;
        MainWindowController *controller = startHeldSave(package, writer);
        ASSERT_TRUE(controller);
        std::thread release([&] {
            QThread::msleep(150);
            writer.go = true;
        });
        c.command(delegate.get(), controller);
        release.join();
        flushDeletes();
        // No question: the save ended before the command went on, and left nothing to ask about.
        EXPECT_TRUE(panels->reviewedNames.isEmpty());
        EXPECT_EQ(panels->revertQuestions, 0);
        EXPECT_EQ(delegate->windowControllers().size(), c.windowsAfter);
        EXPECT_EQ(notesOnDisk(package), "saved");
        EXPECT_TRUE(folderEntries().contains(name));
        for (MainWindowController *left : delegate->windowControllers()) {
            left->window()->close();
            flushDeletes();
        }
    }
    EXPECT_EQ(folderEntries(), (QStringList{"Plan1.vpj", "Plan2.vpj", "Plan3.vpj"}));
}

// Saved, one edit undone, then another made: the document no longer holds what was saved, however
// many edits and undos brought it there.
TEST_F(DocumentSafetyShellTest, AnEditAfterUndoingPastTheSaveKeepsTheWindowUnsaved)
{
    const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("as read"));
    VLDocument *document = delegate->openDocument(package);
    ASSERT_TRUE(document);
    MainWindowController *controller = delegate->windowControllerForDocument(document);
    const Date start = *document->project()->startDate();
    // An undoable edit, as the project inspector's start date makes it.
    const auto moveStart = [&](int days) {
        document->project()->startDate(start.addingTimeInterval(days * 86400.0));
        QCoreApplication::processEvents();
    };

    document->undoManager();
    moveStart(7);
    ASSERT_EQ(document->undoManager()->undoArr().size(), 1u);
    controller->saveAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return !document->isSaving(); }));
    EXPECT_FALSE(controller->window()->isWindowModified());
    document->undoManager()->undo();
    EXPECT_TRUE(controller->window()->isWindowModified());
    moveStart(14);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(controller->window()->isWindowModified());

    // Closing asks, and saving writes what the window shows.
    panels->reviewAnswers.push_back(ShellPanels::Review::Save);
    controller->closeAction()->trigger();
    flushDeletes();
    EXPECT_EQ(panels->reviewedNames, QStringList{"Plan.vpj"});
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
    VLDocument reopened;
    ASSERT_TRUE(reopened.readFromURL(package));
    EXPECT_EQ(reopened.project()->startDate(), start.addingTimeInterval(14 * 86400.0));
}

// Undo and redo across the save come back to it: the window is clean exactly where the save was.
TEST_F(DocumentSafetyShellTest, UndoAndRedoAcrossTheSaveFindItAgain)
{
    const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("as read"));
    VLDocument *document = delegate->openDocument(package);
    ASSERT_TRUE(document);
    MainWindowController *controller = delegate->windowControllerForDocument(document);
    const Date start = *document->project()->startDate();
    UndoRedoManager *undo = document->undoManager();
    const auto moveStart = [&](int days) { document->project()->startDate(start.addingTimeInterval(days * 86400.0)); };
    moveStart(7);
    moveStart(14);
    controller->saveAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return !document->isSaving(); }));
    struct Step
    {
        const char *what;
        std::function<void()> act;
        bool modified;
    };
    const QList<Step> steps{
        {"undo", [&] { undo->undo(); }, true},      {"undo again", [&] { undo->undo(); }, true},
        {"redo", [&] { undo->redo(); }, true},      {"redo to the save", [&] { undo->redo(); }, false},
        {"a new edit", [&] { moveStart(21); }, true}, {"its undo", [&] { undo->undo(); }, false},
    };
    for (const Step &step : steps) {
        step.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(controller->window()->isWindowModified(), step.modified) << step.what;
    }
}

// Autosave that cannot write its copy (no folder for it, or a full disk) says so once, in the window,
// and keeps trying: once it can write again, the copy is there.
TEST_F(DocumentSafetyShellTest, AFailingAutosaveIsToldOnceAndKeepsTrying)
{
    struct Case
    {
        const char *what;
        bool folderBlocked;
        bool diskFull;
        const char *reason;
    };
    const QList<Case> cases{
        {"the recovery folder cannot be made", true, false, "cannot be written"},
        {"the copy cannot be written", false, true, "the disk is full"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        panels->alerts.clear();
        const QString folder = path(QStringLiteral("Recovery-%1").arg(c.folderBlocked));
        // A file where the folder should be: no user, root included, can make the folder there.
        if (c.folderBlocked)
            writeBytes(folder, "in the way");
        delegate->setRecoveryFolder(folder);
        delegate->setAutosaveDelay(20);
        MainWindowController *controller = openUntitled();
        VLDocument *document = controller->document();
        HeldWriter writer;
        writer.go = true;
        writer.failing = c.diskFull;
        document->setPackageFileWriter(&writer);

        edit(document, QStringLiteral("unsaved work"));
        ASSERT_TRUE(waitFor([&] { return !panels->alerts.isEmpty(); }));
        ASSERT_EQ(panels->alerts.size(), 2);
        EXPECT_EQ(panels->alerts.first(), "No recovery copy of “Untitled” could be written.");
        EXPECT_TRUE(panels->alerts.last().contains(QLatin1String(c.reason))) << panels->alerts.last().toStdString();
        // The reason is the copy's: the document itself was never being saved.
        EXPECT_TRUE(panels->alerts.last().contains(QLatin1String("recovery"))) << panels->alerts.last().toStdString();
        EXPECT_FALSE(panels->alerts.last().contains(QLatin1String("document could not be saved")))
            << panels->alerts.last().toStdString();
        // It tries again, without a second alert.
        QTest::qWait(150);
        EXPECT_EQ(panels->alerts.size(), 2);

        if (c.folderBlocked)
            QFile::remove(folder);
        writer.failing = false;
        ASSERT_TRUE(waitFor([&] { return copyHoldsAPlan(document); }));
        ASSERT_TRUE(waitFor([&] { return !document->isAutosaveWriting(); }));
        EXPECT_TRUE(document->lastAutosaveError().isEmpty());
        EXPECT_EQ(panels->alerts.size(), 2);
        document->setPackageFileWriter(nullptr);
        document->updateChangeCount(VLDocument::kChangeCleared);
        controller->window()->close();
        flushDeletes();
    }
}

// A recovery copy that cannot be read is named with the reason and kept until the person deletes it:
// one whose project record is cut short, and one without the record as a regular file, which would
// otherwise come back as a new one-task plan.
TEST_F(DocumentSafetyShellTest, ADamagedRecoveryCopyIsNamedAndKeptUntilDeleted)
{
    struct Case
    {
        const char *what;
        std::function<bool(const QString &record)> damage;
        bool deleteIt;
    };
    const auto cutShort = [](const QString &record) {
        QFile recordFile(record);
        if (!recordFile.open(QIODevice::ReadOnly))
            return false;
        const QByteArray bytes = recordFile.readAll();
        recordFile.close();
        writeBytes(record, bytes.left(bytes.size() / 2));
        return true;
    };
    const QList<Case> cases{
        {"cut short, kept", cutShort, false},
        {"cut short, deleted", cutShort, true},
        {"record missing", [](const QString &record) { return QFile::remove(record); }, false},
        {"record a pipe",
         [](const QString &record) {
             return QFile::remove(record) && ::mkfifo(QFile::encodeName(record).constData(), 0600) == 0;
         },
         false},
        {"record a link to a device",
         [](const QString &record) { return QFile::remove(record) && QFile::link(QStringLiteral("/dev/zero"), record); },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Left by a run that was killed: a copy of Plan.vpj, damaged.
        QDir(recoveryFolder()).removeRecursively();
        const QString copy = recoveryFolder() + QStringLiteral("/session-ended/Untitled-1.vpj");
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
        auto work = VLDocument::initWithType(VLDocument::nativeTypeName());
        ASSERT_TRUE(work->saveToURL(copy));
        ASSERT_TRUE(c.damage(copy + QStringLiteral("/Project.vbin")));
        ASSERT_TRUE(DocumentRecovery::writeCopyInfo(copy, {QStringLiteral("Plan.vpj"), path(QStringLiteral("Plan.vpj")), {}}));

        startAgain();
        panels->confirmAnswer = c.deleteIt;

        EXPECT_TRUE(delegate->recoverDocuments().isEmpty());
        EXPECT_TRUE(delegate->windowControllers().isEmpty());
        ASSERT_EQ(panels->confirmations, QStringList{"The unsaved work of “Plan.vpj” could not be recovered."});
        EXPECT_TRUE(panels->confirmationTexts.first().contains("Project.vbin")) << panels->confirmationTexts.first().toStdString();
        // The copy's own folder name means nothing to the person.
        EXPECT_FALSE(panels->confirmationTexts.first().contains("Untitled-1")) << panels->confirmationTexts.first().toStdString();
        // Quitting leaves it in place when kept: the next start offers it again.
        delegate.reset();
        DocumentRecovery next(recoveryFolder());
        EXPECT_EQ(next.orphanedCopies().size(), c.deleteIt ? 0 : 1);
    }
    delegate = std::make_unique<AppDelegate>();
}

TEST_F(DocumentSafetyShellTest, SavingOverAReadOnlyPackageAsksFirstAndLeavesNothingBehind)
{
    struct Case
    {
        const char *what;
        ShellPanels::DiskChange answer;
        bool saved;
        QString onDisk;
    };
    const QList<Case> cases = {
        {"cancel", ShellPanels::DiskChange::Cancel, false, QStringLiteral("as read")},
        {"overwrite", ShellPanels::DiskChange::Overwrite, true, QStringLiteral("mine")},
        {"save under another name", ShellPanels::DiskChange::SaveAs, true, QStringLiteral("as read")},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString package = savedPackage(QStringLiteral("Plan%1.vpj").arg(++round), QStringLiteral("as read"));
        VLDocument *document = delegate->openDocument(package);
        ASSERT_TRUE(document);
        MainWindowController *controller = delegate->windowControllerForDocument(document);
        // Made read-only as `chmod -R a-w` does.
        for (const QString &file : QDir(package).entryList(QDir::Files))
            ::chmod(QFile::encodeName(package + QLatin1Char('/') + file).constData(), 0444);
        ::chmod(QFile::encodeName(package).constData(), 0555);
        QStringList before = folderEntries();
        before.sort();
        edit(document, QStringLiteral("mine"));

        panels->readOnlyQuestions = 0;
        panels->readOnlyAnswers = {c.answer};
        const QString other = path(QStringLiteral("Mine%1.vpj").arg(round));
        panels->saveAnswers = {other};
        controller->saveAction()->trigger();
        ASSERT_TRUE(waitFor([&] { return !document->isSaving(); }));
        EXPECT_EQ(panels->readOnlyQuestions, 1);
        EXPECT_EQ(panels->diskChangeQuestions, 0);
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(' ').toStdString();
        EXPECT_EQ(notesOnDisk(package), c.onDisk);
        EXPECT_EQ(document->isDocumentEdited(), !c.saved);
        QStringList expected = before;
        if (c.answer == ShellPanels::DiskChange::SaveAs) {
            EXPECT_EQ(notesOnDisk(other), "mine");
            EXPECT_EQ(document->fileURL(), other);
            expected.append(QFileInfo(other).fileName());
            expected.sort();
        }
        // Nothing hidden is left beside the packages, whatever the answer.
        QStringList now = folderEntries();
        now.sort();
        EXPECT_EQ(now, expected);
        // A replaced package is the document's own again: the next save asks nothing.
        if (c.answer == ShellPanels::DiskChange::Overwrite) {
            edit(document, QStringLiteral("mine again"));
            controller->saveAction()->trigger();
            ASSERT_TRUE(waitFor([&] { return !document->isSaving(); }));
            EXPECT_EQ(panels->readOnlyQuestions, 1);
            EXPECT_EQ(notesOnDisk(package), "mine again");
        }
    }
}

// ---- a stopped save, a package too large, a quit during a slow save ----

namespace {

// What a kill does to a save: it stops where it is, and nothing after runs.
struct SaveStopped
{
};

// A file system that cannot swap two folders in one step (a network one): the save renames the
// package away and then its new one in, and is stopped between the two.
class StoppedBetweenRenames : public PackageFileWriter
{
public:
    bool renameFolder(const QString &from, const QString &to, Rename how) override
    {
        if (how == Rename::Exchange) {
            errno = EINVAL;
            return false;
        }
        if (how == Rename::Plain && ++m_plainRenames == 2)
            throw SaveStopped{};
        return PackageFileWriter::renameFolder(from, to, how);
    }

private:
    int m_plainRenames = 0;
};

} // namespace

// The package a save stopped between its renames left under another name is put back by the next
// open, and the person is told which one it is.
TEST_F(DocumentSafetyShellTest, APackageHiddenByAStoppedSaveIsPutBackWhenOpened)
{
    struct Case
    {
        const char *what;
        bool newOneLost; // the new package went too (a save stopped while taking it away)
        bool fromRecent;
        const char *notes;
        const char *told;
    };
    const QList<Case> cases = {
        {"the new package, which is whole", false, false, "new", "as that save wrote it"},
        {"the old package where the new one is gone", true, false, "old", "as it was before that save"},
        {"the new package, from Open Recent", false, true, "new", "as that save wrote it"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("old"));
        VLDocumentPackage newer;
        ASSERT_TRUE(VLDocumentPackage::readFromFolder(savedPackage(QStringLiteral("New.vpj"), QStringLiteral("new")), &newer));
        QDir(path(QStringLiteral("New.vpj"))).removeRecursively();
        StoppedBetweenRenames fileSystem;
        EXPECT_THROW(newer.writeToFolder(package, nullptr, &fileSystem), SaveStopped);
        QStringList left = folderEntries();
        ASSERT_EQ(left.size(), 2) << left.join(' ').toStdString();
        ASSERT_FALSE(left.contains(QStringLiteral("Plan.vpj")));
        if (c.newOneLost) {
            for (const QString &name : left) {
                if (name.contains(QStringLiteral(".saving-")))
                    QDir(path(name)).removeRecursively();
            }
        }

        panels->alerts.clear();
        VLDocument *document = c.fromRecent ? delegate->openRecentDocument(package) : delegate->openDocument(package);
        ASSERT_TRUE(document) << panels->alerts.join(' ').toStdString();
        EXPECT_EQ(document->project()->notes(), c.notes);
        EXPECT_TRUE(delegate->windowControllerForDocument(document));
        ASSERT_EQ(panels->alerts.size(), 2);
        EXPECT_EQ(panels->alerts.first(), "The document “Plan.vpj” was put back.");
        EXPECT_TRUE(panels->alerts.last().contains(QLatin1String(c.told))) << panels->alerts.last().toStdString();
        // The rest of the stopped save is gone.
        HiddenCopyRule::waitForRemovals();
        EXPECT_EQ(folderEntries(), QStringList{"Plan.vpj"});

        delegate->windowControllerForDocument(document)->window()->close();
        flushDeletes();
        QDir(package).removeRecursively();
    }
}

// A package that lies under its name opens at once, as it is, beside the copies stopped saves left:
// they are judged away from the main thread once its window shows, and what became of them is told
// when it is known. A newer copy goes back under the name and the window shows it, unless the document
// was edited meanwhile: then nothing moves under it and the copy is told as kept.
TEST_F(DocumentSafetyShellTest, APackageBesideCopiesOfStoppedSavesShowsFirstAndHearsOfThemLater)
{
    enum class Beside { SameCopy, NewerCopy };
    struct Case
    {
        const char *what;
        Beside beside;
        bool editedMeanwhile;
        const char *notes;       // of the window's document once the copies are judged
        const char *alert;       // null for none
        QStringList left;        // beside the package once the copies are judged
    };
    const QList<Case> cases{
        {"a copy the same as the package", Beside::SameCopy, false, "old", "Copies of “Plan.vpj” were found beside it.",
         {"Plan.vpj"}},
        {"a newer copy", Beside::NewerCopy, false, "new", "The document “Plan.vpj” was put back.",
         {"Plan (older).vpj", "Plan.vpj"}},
        {"a newer copy, the document edited meanwhile", Beside::NewerCopy, true, "edited",
         "Copies of “Plan.vpj” were found beside it.", {".Plan.vpj.saving-", "Plan.vpj"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("old"));
        if (c.beside == Beside::SameCopy) {
            const QString copy = path(QStringLiteral(".Plan.vpj.previous-0123456789ab"));
            for (const QString &file : ZipArchive::regularFilesBelow(package)) {
                ASSERT_TRUE(QDir().mkpath(QFileInfo(QDir(copy).filePath(file)).absolutePath()));
                ASSERT_TRUE(QFile::copy(QDir(package).filePath(file), QDir(copy).filePath(file)));
            }
        } else {
            // A save stopped between its renames, and the old package put back under the name by hand.
            VLDocumentPackage newer;
            ASSERT_TRUE(VLDocumentPackage::readFromFolder(savedPackage(QStringLiteral("New.vpj"), QStringLiteral("new")), &newer));
            QDir(path(QStringLiteral("New.vpj"))).removeRecursively();
            StoppedBetweenRenames fileSystem;
            EXPECT_THROW(newer.writeToFolder(package, nullptr, &fileSystem), SaveStopped);
            for (const QString &name : folderEntries()) {
                if (name.contains(QStringLiteral(".previous-")))
                    ASSERT_TRUE(QDir().rename(path(name), package));
            }
        }
        ASSERT_EQ(folderEntries().size(), 2);

        panels->alerts.clear();
        VLDocument *document = delegate->openDocument(package);
        ASSERT_TRUE(document);
        // Shown before anything beside it was judged.
        EXPECT_TRUE(delegate->windowControllerForDocument(document));
        EXPECT_EQ(document->project()->notes(), "old");
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join('\n').toStdString();
        EXPECT_EQ(folderEntries().size(), 2);
        if (c.editedMeanwhile)
            edit(document, QStringLiteral("edited"));

        delegate->waitForStoppedSavesJudged();
        HiddenCopyRule::waitForRemovals();
        ASSERT_EQ(delegate->windowControllers().size(), 1);
        VLDocument *shown = delegate->windowControllers().first()->document();
        EXPECT_EQ(shown->project()->notes(), c.notes);
        EXPECT_EQ(shown->fileURL(), package);
        if (c.alert) {
            ASSERT_EQ(panels->alerts.size(), 2);
            EXPECT_EQ(panels->alerts.first(), c.alert);
        } else {
            EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join('\n').toStdString();
        }
        QStringList left = folderEntries();
        left.replaceInStrings(QRegularExpression(QStringLiteral("-[0-9a-f]{12}$")), QStringLiteral("-"));
        EXPECT_EQ(left, c.left);

        if (c.editedMeanwhile)
            shown->updateChangeCount(VLDocument::kChangeCleared);
        delegate->windowControllers().first()->window()->close();
        flushDeletes();
        for (const QString &name : folderEntries())
            QDir(path(name)).removeRecursively();
    }
}

namespace {

// A network file system that cannot swap two folders in one step and whose renames fail (EIO) once a
// few worked; or a folder on a read-only file system, which it tells through the folder check alone.
class FailingFileSystem : public PackageFileWriter
{
public:
    int renamesThatWork = -1; // -1: every rename works
    QString readOnlyFolder;

    bool renameFolder(const QString &from, const QString &to, Rename how) override
    {
        if (renamesThatWork >= 0) {
            if (how == Rename::Exchange || renamesThatWork == 0) {
                errno = how == Rename::Exchange ? EINVAL : EIO;
                return false;
            }
            --renamesThatWork;
        }
        return PackageFileWriter::renameFolder(from, to, how);
    }
    int folderWriteError(const QString &folder) override
    {
        return folder == readOnlyFolder ? EROFS : PackageFileWriter::folderWriteError(folder);
    }
};

} // namespace

// A save whose renames keep failing tells where the package lies now and why, and a Quit that
// discards the edit afterwards leaves both whole copies; the next open puts the new one back.
TEST_F(DocumentSafetyShellTest, ASaveWhoseRenamesFailSaysWhereThePackageLies)
{
    const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("as read"));
    VLDocument *document = delegate->openDocument(package);
    ASSERT_TRUE(document);
    MainWindowController *controller = delegate->windowControllerForDocument(document);
    // Moving the old package aside works; every rename after it fails.
    FailingFileSystem fileSystem;
    fileSystem.renamesThatWork = 1;
    document->setPackageFileWriter(&fileSystem);
    edit(document, QStringLiteral("mine"));

    controller->saveAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return !document->isSaving(); }));
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_EQ(panels->alerts.first(), "The document “Plan.vpj” could not be saved.");
    QStringList hidden = folderEntries();
    ASSERT_EQ(hidden.size(), 2) << hidden.join(' ').toStdString();
    const QString told = panels->alerts.last();
    for (const QString &name : hidden)
        EXPECT_TRUE(told.contains(QStringLiteral("“%1”").arg(name))) << told.toStdString();
    EXPECT_TRUE(told.contains(QString::fromLocal8Bit(std::strerror(EIO)))) << told.toStdString();
    EXPECT_TRUE(told.contains(QDir::toNativeSeparators(dir.path()))) << told.toStdString();
    EXPECT_TRUE(document->isDocumentEdited());

    panels->reviewAnswers = {ShellPanels::Review::Discard};
    EXPECT_TRUE(delegate->terminate());
    flushDeletes();
    EXPECT_EQ(folderEntries(), hidden);
    EXPECT_EQ(notesOnDisk(package), "mine");
}

// On a read-only file system neither a save nor Overwrite can work: the save offers only Save As and
// Cancel, with the system's reason, and never asks to replace the package.
TEST_F(DocumentSafetyShellTest, ASaveOnAReadOnlyFileSystemOffersOnlySaveAs)
{
    struct Case
    {
        const char *what;
        bool saveAs;
    };
    const QList<Case> cases{{"cancel", false}, {"save as", true}};
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString mounted = path(QStringLiteral("Mounted%1").arg(++round));
        ASSERT_TRUE(QDir().mkpath(mounted));
        const QString package = savedPackage(QStringLiteral("Mounted%1/Plan.vpj").arg(round), QStringLiteral("as read"));
        VLDocument *document = delegate->openDocument(package);
        ASSERT_TRUE(document);
        MainWindowController *controller = delegate->windowControllerForDocument(document);
        FailingFileSystem fileSystem;
        fileSystem.readOnlyFolder = mounted;
        document->setPackageFileWriter(&fileSystem);
        edit(document, QStringLiteral("mine"));

        panels->saveElsewhereQuestions.clear();
        panels->saveElsewhereAnswers = {c.saveAs};
        const QString other = path(QStringLiteral("Mine%1.vpj").arg(round));
        panels->saveAnswers = {other};
        controller->saveAction()->trigger();
        ASSERT_TRUE(waitFor([&] { return !document->isSaving(); }));
        EXPECT_EQ(panels->saveElsewhereQuestions,
                  (QStringList{mounted, QString::fromLocal8Bit(std::strerror(EROFS))}));
        EXPECT_EQ(panels->readOnlyQuestions, 0);
        EXPECT_EQ(panels->diskChangeQuestions, 0);
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(' ').toStdString();
        EXPECT_EQ(notesOnDisk(package), "as read");
        EXPECT_EQ(document->isDocumentEdited(), !c.saveAs);
        EXPECT_EQ(QFileInfo::exists(other), c.saveAs);
        if (c.saveAs) {
            EXPECT_EQ(notesOnDisk(other), "mine");
        }
        document->setPackageFileWriter(nullptr);
    }

    // The alert itself: the folder and the reason, Save As and Cancel, and no Overwrite.
    ShellPanels real;
    QStringList buttons;
    QString information;
    QTimer::singleShot(0, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        information = box->informativeText();
        for (QAbstractButton *button : box->buttons())
            buttons << button->text();
        box->button(QMessageBox::Cancel)->click();
    });
    EXPECT_FALSE(real.saveElsewhere(nullptr, QStringLiteral("Plan.vpj"), QStringLiteral("/media/disc"),
                                    QString::fromLocal8Bit(std::strerror(EROFS))));
    buttons.sort();
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("Cancel"), QStringLiteral("Save As…")}));
    EXPECT_TRUE(information.contains(QStringLiteral("/media/disc"))) << information.toStdString();
    EXPECT_TRUE(information.contains(QString::fromLocal8Bit(std::strerror(EROFS)))) << information.toStdString();
}

// Copies that stopped saves left beside the name: the open puts back only one that reads whole, keeps
// an unreadable package under a visible name, and says what lay there; where nothing can be put back
// it says what lies there and what can be done, not that there is no file.
TEST_F(DocumentSafetyShellTest, CopiesBesideTheNameAreReadBeforeAnyIsPutBackAndAreTold)
{
    const QString saving = QStringLiteral(".Plan.vpj.saving-aaaaaaaaaaaa");
    const QString previous = QStringLiteral(".Plan.vpj.previous-aaaaaaaaaaaa");
    const QString aside = QStringLiteral("Plan (unreadable).vpj");
    enum class Copy { None, Whole, Empty, HalfRecord };
    struct Case
    {
        const char *what;
        Copy named;
        Copy newCopy;      // the .saving one
        Copy oldCopy;      // the .previous one
        bool readOnlyFolder;
        const char *opens; // the notes of the document opened; none where nothing opens
        QStringList left;
        QStringList told;
    };
    const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
    const QList<Case> cases{
        {"an empty new copy beside the whole old one", Copy::None, Copy::Empty, Copy::Whole, false, "old",
         {"Plan.vpj"}, {saving, "unreadable", "as it was before that save"}},
        {"the package cut in half beside a whole old one", Copy::HalfRecord, Copy::None, Copy::Whole, false, "old",
         {"Plan.vpj", aside}, {"“Plan.vpj” could not be read", aside}},
        {"only a whole new copy", Copy::None, Copy::Whole, Copy::None, false, "new", {"Plan.vpj"},
         {"as that save wrote it"}},
        {"only a new copy cut in half", Copy::None, Copy::HalfRecord, Copy::None, false, nullptr, {saving},
         {saving, "unreadable", "kept"}},
        {"a whole copy in a folder this account cannot write", Copy::None, Copy::Whole, Copy::None, true, nullptr,
         {saving}, {saving, "could not be put back", denied}},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.readOnlyFolder && ::geteuid() == 0)
            continue; // root writes any folder
        const QString place = path(QStringLiteral("case%1").arg(++round));
        ASSERT_TRUE(QDir().mkpath(place));
        const auto make = [&](const QString &name, Copy copy, const QString &notes) {
            if (copy == Copy::None)
                return;
            const QString at = place + QLatin1Char('/') + name;
            if (copy == Copy::Empty) {
                ASSERT_TRUE(QDir().mkpath(at));
                return;
            }
            savedPackage(QStringLiteral("Made.vpj"), notes);
            ASSERT_TRUE(QDir().rename(path(QStringLiteral("Made.vpj")), at));
            if (copy == Copy::HalfRecord) {
                QFile record(at + QStringLiteral("/Project.vbin"));
                ASSERT_TRUE(record.open(QIODevice::ReadOnly));
                const QByteArray bytes = record.readAll();
                record.close();
                writeBytes(at + QStringLiteral("/Project.vbin"), bytes.left(bytes.size() / 2));
            }
        };
        make(QStringLiteral("Plan.vpj"), c.named, QStringLiteral("named"));
        make(saving, c.newCopy, QStringLiteral("new"));
        make(previous, c.oldCopy, QStringLiteral("old"));
        if (c.readOnlyFolder) {
            ASSERT_EQ(::chmod(QFile::encodeName(place).constData(), 0555), 0);
        }
        const auto writable = qScopeGuard([&] { ::chmod(QFile::encodeName(place).constData(), 0755); });

        panels->alerts.clear();
        const QString package = place + QStringLiteral("/Plan.vpj");
        VLDocument *document = delegate->openDocument(package);
        ASSERT_EQ(panels->alerts.size(), 2) << panels->alerts.join('\n').toStdString();
        if (c.opens) {
            ASSERT_TRUE(document);
            EXPECT_EQ(document->project()->notes(), c.opens);
            EXPECT_EQ(panels->alerts.first(), "The document “Plan.vpj” was put back.");
        } else {
            EXPECT_FALSE(document);
            EXPECT_EQ(panels->alerts.first(), "The document “Plan.vpj” could not be opened.");
            EXPECT_FALSE(panels->alerts.last().contains(QStringLiteral("does not exist")));
        }
        for (const QString &words : c.told)
            EXPECT_TRUE(panels->alerts.last().contains(words)) << words.toStdString() << " in: " << panels->alerts.last().toStdString();
        HiddenCopyRule::waitForRemovals();
        QStringList left = QDir(place).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
        left.removeIf([](const QString &name) { return name.endsWith(QStringLiteral(".lock")); });
        left.sort();
        QStringList expected = c.left;
        expected.sort();
        EXPECT_EQ(left, expected);

        if (document) {
            delegate->windowControllerForDocument(document)->window()->close();
            flushDeletes();
        } else {
            // Open Recent tells the same and keeps the entry: the document is not gone.
            RecentDocuments::note(package);
            panels->alerts.clear();
            EXPECT_FALSE(delegate->openRecentDocument(package));
            ASSERT_EQ(panels->alerts.size(), 2) << panels->alerts.join('\n').toStdString();
            EXPECT_TRUE(panels->alerts.last().contains(saving)) << panels->alerts.last().toStdString();
            EXPECT_TRUE(RecentDocuments::paths().contains(QFileInfo(package).absoluteFilePath()));
        }
    }
}

// A package whose files together hold more than a document may is refused with the reason before
// any of it is read, however each file keeps within its own bound.
TEST_F(DocumentSafetyShellTest, APackageLargerThanADocumentMayHoldIsRefusedUnread)
{
    const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("plan"));
    ASSERT_TRUE(QDir().mkpath(package + QStringLiteral("/Other")));
    const qint64 each = qint64(250) << 20;
    ASSERT_LT(each, VLDocumentPackage::maxEntryBytes());
    // Sparse: they take no room on the disk, yet a read would take every byte of them.
    for (int i = 0; i < 5; ++i) {
        QFile file(package + QStringLiteral("/Other/part%1.bin").arg(i));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(file.resize(each));
    }

    EXPECT_FALSE(delegate->openDocument(package));
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_EQ(panels->alerts.first(), "The document “Plan.vpj” could not be opened.");
    EXPECT_TRUE(panels->alerts.last().contains(QLocale().formattedDataSize(5 * each))) << panels->alerts.last().toStdString();
    EXPECT_TRUE(panels->alerts.last().contains(QLocale().formattedDataSize(VLDocumentPackage::maxTotalBytes())))
        << panels->alerts.last().toStdString();
}

// Quit while a save is being written on a slow disk: the window stays live, the save's progress shows
// until it ends, and Cancel keeps the window open while the save goes on.
TEST_F(DocumentSafetyShellTest, QuittingDuringASlowSaveShowsTheSaveUntilItEnds)
{
    struct Case
    {
        const char *what;
        bool cancel;
    };
    const QList<Case> cases = {{"waited for", false}, {"cancelled", true}};
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString name = QStringLiteral("Plan%1.vpj").arg(++round);
        const QString package = savedPackage(name, QStringLiteral("as read"));
        HeldWriter writer;
        MainWindowController *controller = startHeldSave(package, writer);
        ASSERT_TRUE(controller);
        VLDocument *document = controller->document();

        QString shown;
        quitWatchingTheSaveWaitBar(controller, [&](QProgressDialog *progress) {
            shown = progress->labelText();
            if (c.cancel)
                progress->cancel();
            else
                writer.go = true;
        });
        flushDeletes();
        EXPECT_TRUE(shown.contains(name)) << shown.toStdString();
        EXPECT_EQ(delegate->windowControllers().size(), c.cancel ? 1 : 0);
        // The save went on either way.
        writer.go = true;
        ASSERT_TRUE(waitFor([&] { return delegate->windowControllers().isEmpty() || !document->isSaving(); }));
        flushDeletes();
        EXPECT_EQ(notesOnDisk(package), "saved");
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(' ').toStdString();
        EXPECT_TRUE(panels->reviewedNames.isEmpty());
        for (MainWindowController *left : delegate->windowControllers()) {
            left->window()->close();
            flushDeletes();
        }
    }
}

// Save pressed again while a save is being written: the window goes on at once, and the second save,
// holding what the document held at that press, follows the first. When the first fails, the second
// is not tried: one alert, and the document stays edited.
TEST_F(DocumentSafetyShellTest, SavingAgainDuringASaveLeavesTheWindowFreeAndWritesTheNewerContentAfterIt)
{
    struct Case
    {
        const char *what;
        bool firstFails;
        const char *onDisk;
        int alerts;
    };
    const QList<Case> cases = {{"the first saved", false, "pressed again", 0}, {"the first failed", true, "as read", 2}};
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        panels->alerts.clear();
        const QString name = QStringLiteral("Plan%1.vpj").arg(++round);
        const QString package = savedPackage(name, QStringLiteral("as read"));
        HeldThenFailingWriter writer;
        writer.failFirst = c.firstFails;
        MainWindowController *controller = startHeldSave(package, writer);
        ASSERT_TRUE(controller);
        VLDocument *document = controller->document();

        edit(document, QStringLiteral("pressed again"));
        controller->saveAction()->trigger();
        // The command came back with the first save still held, and the window goes on.
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        ASSERT_TRUE(waitFor([&] { return ticked; }));
        EXPECT_TRUE(document->isSaving());
        EXPECT_EQ(notesOnDisk(package), "as read");
        edit(document, QStringLiteral("typed after"));

        writer.go = true;
        ASSERT_TRUE(waitFor([&] { return !document->isSaving(); }));
        EXPECT_EQ(notesOnDisk(package), c.onDisk);
        EXPECT_EQ(panels->alerts.size(), c.alerts) << panels->alerts.join(' ').toStdString();
        EXPECT_EQ(panels->diskChangeQuestions, 0);
        // What was typed after the second press is not in the package.
        EXPECT_TRUE(document->isDocumentEdited());
        EXPECT_TRUE(controller->window()->isWindowModified());
        document->setPackageFileWriter(nullptr);
        document->updateChangeCount(VLDocument::kChangeCleared);
        controller->window()->close();
        flushDeletes();
    }
}

// Quit while a large plan is being saved: the save-wait bar moves with the bytes of the plan's file
// as they are written, not only once the whole file is.
TEST_F(DocumentSafetyShellTest, TheSaveWaitBarMovesWithTheBytesOfALargeFile)
{
    // Holds the save after the first piece of the plan's file until told to go (or a while passed).
    class HeldInsideTheFile : public PackageFileWriter
    {
    public:
        std::atomic<bool> held{false};
        std::atomic<bool> go{false};

    protected:
        void pieceWritten(const QString &path, qint64 bytes) override
        {
            PackageFileWriter::pieceWritten(path, bytes);
            if (QFileInfo(path).fileName() != VLDocumentPackage::projectEntryName() || held.exchange(true))
                return;
            QElapsedTimer waited;
            waited.start();
            while (!go && waited.elapsed() < 3000)
                QThread::msleep(2);
        }
    };
    const QString package = savedPackage(QStringLiteral("Large.vpj"), QStringLiteral("as read"));
    VLDocument *document = delegate->openDocument(package);
    ASSERT_TRUE(document);
    MainWindowController *controller = delegate->windowControllerForDocument(document);
    HeldInsideTheFile writer;
    document->setPackageFileWriter(&writer);
    // Several pieces of the plan's file.
    const QString large(int(4 * PackageFileWriter::kPieceBytes), QLatin1Char('x'));
    edit(document, large);
    controller->saveAction()->trigger();
    ASSERT_TRUE(waitFor([&] { return writer.held.load(); }));

    int valueWhileHeld = 0;
    int maximum = 0;
    quitWatchingTheSaveWaitBar(controller, [&](QProgressDialog *progress) {
        if (writer.go)
            return;
        valueWhileHeld = progress->value();
        maximum = progress->maximum();
        if (valueWhileHeld > 0)
            writer.go = true;
    });
    writer.go = true;
    flushDeletes();

    EXPECT_GT(valueWhileHeld, 0);
    EXPECT_LT(valueWhileHeld, maximum);
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
    EXPECT_TRUE(notesOnDisk(package) == large);
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(' ').toStdString();
}

// Save As pressed while a save is being written: the window goes on at once, and the Save As, holding
// what the document held at that press, follows the save, and is written even when that save fails.
// Save pressed while it waits means the package it makes, with the newer content. A quit meanwhile
// waits for all, its bar naming the package the Save As writes.
TEST_F(DocumentSafetyShellTest, SaveAsDuringASaveLeavesTheWindowFreeAndFollowsIt)
{
    struct Case
    {
        const char *what;
        bool firstFails;
        bool savePressedAfter;
        const char *onDisk;
        const char *savedAsHolds;
        int alerts;
    };
    const QList<Case> cases = {
        {"the first saved", false, false, "saved", "saved as", 0},
        {"the first failed", true, false, "as read", "saved as", 2},
        {"Save pressed after the Save As", false, true, "saved", "pressed after", 0},
    };
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        panels->alerts.clear();
        ++round;
        const QString package = savedPackage(QStringLiteral("Plan%1.vpj").arg(round), QStringLiteral("as read"));
        const QString savedAs = path(QStringLiteral("Saved as %1.vpj").arg(round));
        HeldThenFailingWriter writer;
        writer.failFirst = c.firstFails;
        MainWindowController *controller = startHeldSave(package, writer);
        ASSERT_TRUE(controller);
        VLDocument *document = controller->document();
        auto *menu = controller->window()->findChild<MenuFile *>();
        ASSERT_TRUE(menu);

        edit(document, QStringLiteral("saved as"));
        panels->saveAnswers = {savedAs};
        menu->itemSaveAs()->trigger();
        // The command came back with the first save still held, and the window goes on.
        bool ticked = false;
        QTimer::singleShot(0, [&] { ticked = true; });
        ASSERT_TRUE(waitFor([&] { return ticked; }));
        EXPECT_TRUE(document->isSaving());
        EXPECT_EQ(notesOnDisk(package), "as read");
        EXPECT_FALSE(QFileInfo::exists(savedAs));
        if (c.savePressedAfter) {
            edit(document, QStringLiteral("pressed after"));
            controller->saveAction()->trigger();
            EXPECT_EQ(notesOnDisk(package), "as read");
        }

        QString shown;
        quitWatchingTheSaveWaitBar(controller, [&](QProgressDialog *progress) {
            shown = progress->labelText();
            writer.go = true;
        });
        writer.go = true;
        flushDeletes();
        EXPECT_TRUE(shown.contains(QFileInfo(savedAs).fileName())) << shown.toStdString();
        EXPECT_TRUE(delegate->windowControllers().isEmpty());
        EXPECT_EQ(notesOnDisk(package), c.onDisk);
        EXPECT_EQ(notesOnDisk(savedAs), c.savedAsHolds);
        EXPECT_EQ(panels->alerts.size(), c.alerts) << panels->alerts.join(' ').toStdString();
        EXPECT_TRUE(panels->reviewedNames.isEmpty());
        EXPECT_EQ(RecentDocuments::paths().value(0), QFileInfo(savedAs).absoluteFilePath());
    }
}

// Save pressed while the recovery copy is being written: the window goes on at once, and the save,
// holding what the document held at that press, follows the copy.
TEST_F(DocumentSafetyShellTest, SavingWhileTheRecoveryCopyIsWrittenLeavesTheWindowFreeAndFollowsIt)
{
    // Holds the writing of the recovery copy until told to go (or a while passed).
    class HeldCopyWriter : public PackageFileWriter
    {
    public:
        explicit HeldCopyWriter(QString folder) : m_folder(std::move(folder)) {}
        std::atomic<bool> held{false};
        std::atomic<bool> go{false};

        bool writeFile(const QString &path, const QByteArray &data, QString *error) override
        {
            if (path.startsWith(m_folder + QLatin1Char('/'))) {
                held = true;
                QElapsedTimer waited;
                waited.start();
                while (!go && waited.elapsed() < 3000)
                    QThread::msleep(2);
            }
            return PackageFileWriter::writeFile(path, data, error);
        }

    private:
        const QString m_folder;
    };
    delegate->setAutosaveDelay(3600 * 1000);
    const QString package = savedPackage(QStringLiteral("Plan.vpj"), QStringLiteral("as read"));
    VLDocument *document = delegate->openDocument(package);
    ASSERT_TRUE(document);
    MainWindowController *controller = delegate->windowControllerForDocument(document);
    HeldCopyWriter writer(recoveryFolder());
    document->setPackageFileWriter(&writer);
    edit(document, QStringLiteral("copied"));
    document->startAutosave();
    ASSERT_TRUE(waitFor([&] { return writer.held.load(); }));

    edit(document, QStringLiteral("saved"));
    controller->saveAction()->trigger();
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    ASSERT_TRUE(waitFor([&] { return ticked; }));
    EXPECT_TRUE(document->isAutosaveWriting());
    EXPECT_TRUE(document->isSaving());
    EXPECT_EQ(notesOnDisk(package), "as read");

    writer.go = true;
    ASSERT_TRUE(waitFor([&] { return !document->isSaving() && !document->isAutosaveWriting(); }));
    EXPECT_EQ(notesOnDisk(package), "saved");
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(controller->window()->isWindowModified());
    // Saved, the document keeps no copy.
    EXPECT_FALSE(QFileInfo::exists(document->recoveryURL()));
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(' ').toStdString();
    document->setPackageFileWriter(nullptr);
}

// The recovery folder removed while the program runs (by hand, by a cleaner) is made again by the
// next autosave, which writes the copy there without a word.
TEST_F(DocumentSafetyShellTest, ARecoveryFolderRemovedWhileRunningIsMadeAgain)
{
    delegate->setAutosaveDelay(20);
    MainWindowController *controller = openUntitled();
    VLDocument *document = controller->document();
    const auto copyHolds = [&](const QString &notes) {
        if (!copyHoldsAPlan(document) || document->isAutosaveWriting())
            return false;
        std::unique_ptr<VLDocument> copy = VLDocument::recoverFromCopy(document->recoveryURL());
        return copy && copy->project()->notes() == notes;
    };
    edit(document, QStringLiteral("before"));
    ASSERT_TRUE(waitFor([&] { return copyHolds(QStringLiteral("before")); }));
    for (const char *round : {"removed once", "removed again"}) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(QDir(recoveryFolder()).removeRecursively());
        edit(document, QString::fromLatin1(round));
        ASSERT_TRUE(waitFor([&] { return copyHolds(QString::fromLatin1(round)); }));
        EXPECT_TRUE(document->recoveryURL().startsWith(recoveryFolder() + QLatin1Char('/')))
            << document->recoveryURL().toStdString();
    }
    EXPECT_TRUE(document->lastAutosaveError().isEmpty());
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(' ').toStdString();
    document->updateChangeCount(VLDocument::kChangeCleared);
    controller->window()->close();
    flushDeletes();
}

// A recovery copy belongs to the recovery folder: opened in place, its window would save it there,
// and the document it is a copy of would remove it under that window. However it is asked for, it is
// refused with the reason and how the work comes back, and the copy stays as it was.
TEST_F(DocumentSafetyShellTest, ARecoveryCopyIsNotOpenedAsADocument)
{
    delegate->setAutosaveDelay(3600 * 1000);
    MainWindowController *controller = openUntitled();
    VLDocument *document = controller->document();
    edit(document, QStringLiteral("unsaved work"));
    ASSERT_TRUE(document->autosave());
    const QString copy = document->recoveryURL();
    ASSERT_TRUE(copyHoldsAPlan(document));
    const auto copyIsAsWritten = [&] {
        std::unique_ptr<VLDocument> read = VLDocument::recoverFromCopy(copy);
        return read && read->project()->notes() == QLatin1String("unsaved work");
    };

    struct Route
    {
        const char *what;
        // Asks for the copy to be opened; answers the alerts told and the windows open after.
        std::function<std::pair<QStringList, qsizetype>()> open;
        qsizetype windowsAfter;
    };
    const Route routes[] = {
        {"File > Open",
         [&]() -> std::pair<QStringList, qsizetype> {
             panels->openAnswer = {copy};
             controller->openAction()->trigger();
             return {panels->alerts, delegate->windowControllers().size()};
         },
         1},
        {"Open Recent",
         [&]() -> std::pair<QStringList, qsizetype> {
             delegate->openRecentDocument(copy);
             return {panels->alerts, delegate->windowControllers().size()};
         },
         1},
        {"a second instance's command line, and a path inside the copy",
         [&]() -> std::pair<QStringList, qsizetype> {
             auto second = std::make_unique<AppDelegate>();
             second->setQuitsWhenLastWindowCloses(false);
             second->setRecoveryFolder(recoveryFolder());
             auto fake = std::make_unique<FakePanels>();
             FakePanels *told = fake.get();
             second->setPanels(std::move(fake));
             second->applicationDidFinishLaunching({copy + QLatin1Char('/')});
             waitFor([&] { return !second->isLaunching(); });
             second->openDocument(QDir(copy).filePath(VLDocumentPackage::projectEntryName()));
             std::pair<QStringList, qsizetype> seen{told->alerts, second->windowControllers().size()};
             second.reset();
             flushDeletes();
             return seen;
         },
         0},
    };
    for (const Route &route : routes) {
        SCOPED_TRACE(route.what);
        panels->alerts.clear();
        const auto [alerts, windows] = route.open();
        EXPECT_EQ(windows, route.windowsAfter);
        ASSERT_FALSE(alerts.isEmpty());
        EXPECT_TRUE(alerts.first().contains(QStringLiteral("could not be opened"))) << alerts.join(' ').toStdString();
        EXPECT_TRUE(alerts.last().contains(QStringLiteral("recovery copy"))) << alerts.join(' ').toStdString();
        EXPECT_TRUE(alerts.last().contains(QStringLiteral("next start"))) << alerts.join(' ').toStdString();
        EXPECT_TRUE(copyIsAsWritten());
        EXPECT_EQ(document->recoveryURL(), copy);
        EXPECT_FALSE(QFileInfo::exists(PackageOpenLock::lockFilePath(copy)));
    }
    document->updateChangeCount(VLDocument::kChangeCleared);
}
