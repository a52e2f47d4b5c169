#include "../ShellFixture.h"
#include "testsupport/HeldFolder.h"

#include "document/FolderLock.h"
#include "document/PackageOpenLock.h"
#include "document/VLDocumentPackage.h"
#include "model/Project.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTimer>

#include <csignal>
#include <cstdio>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

using namespace shelltest;

namespace {

// Set in a child process started by the test below: the folder whose packages the child opens, and
// what it is doing when the signal comes ("save": saving the edited package, whose lock the test
// holds; "held": the same save, waited for on the main thread; "alerts": showing two alerts, one over
// the other; "hung share": saving while its packages' folder stops answering, the removal of their
// lock files too; "slow copy": writing the recovery copy of what the edited package holds to a home
// whose every write takes 300 ms; "slow copy behind": the same, edited again once the copy began;
// "long copy, save behind": writing the copy to a home whose every write takes long, the copy taking
// longer in all than the ending gives a copy that does not advance, with a save asked for behind it
// (whose package the test holds);
// "held home": with an older copy written, edited again while the recovery folder stops answering;
// "autosaved": waiting with copies of an earlier state written;
// anything else: waiting in its event loop).
const char kTerminationChild[] = "VELMORA_TEST_TERMINATION_CHILD";
const char kTerminationDoing[] = "VELMORA_TEST_TERMINATION_DOING";
// Set in a child process that plays the next start (see TerminationChild.StartAgain): the recovery folder.
const char kNextStart[] = "VELMORA_TEST_TERMINATION_NEXT_START";
// Each call of the copy in the child's "long copy, save behind", well within the moments the ending
// gives a copy that does not advance: the few calls of a copy outlast those moments, and the bound past
// which the process is ended anyway.
constexpr int kLongCopyStepMs = 1500;
// What the child prints of each call that reaches the share in its "hung share".
const QByteArray kShareReached("reached the share: ");
// The user whom permissions bind, as whom a run as root plays the person: "nobody".
constexpr uid_t kOrdinaryUser = 65534;

QList<QMessageBox *> visibleMessageBoxes()
{
    QList<QMessageBox *> boxes;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(widget); box && box->isVisible())
            boxes.append(box);
    }
    return boxes;
}

void edit(VLDocument *document, const QString &notes)
{
    document->project()->setNotes(notes);
    document->updateChangeCount(VLDocument::kChangeDone);
}

// What the next start showed, with the dialogs a person sees, the offer answered Recover: the texts of
// its alerts (message, then information) and each recovered window as "PACKAGE: NOTES".
struct NextStart
{
    QStringList offered;
    QStringList recovered;
    bool allEdited = true;
};

NextStart startAgainAndRecover(const QString &recoveryFolder)
{
    NextStart seen;
    auto next = std::make_unique<AppDelegate>();
    next->setQuitsWhenLastWindowCloses(false);
    next->setRecoveryFolder(recoveryFolder);
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        for (QMessageBox *box : visibleMessageBoxes()) {
            seen.offered << box->text() << box->informativeText();
            for (QAbstractButton *button : box->buttons()) {
                if (button->text() == QLatin1String("Recover"))
                    button->click();
            }
        }
    });
    answer.start(20);
    next->applicationDidFinishLaunching({});
    answer.stop();
    for (MainWindowController *window : next->windowControllers()) {
        VLDocument *document = window->document();
        seen.allEdited = seen.allEdited && document->isDocumentEdited();
        // A package's work comes back bound to it: a lock left by the ended run is taken over.
        seen.recovered << QFileInfo(document->fileURL()).fileName() + QStringLiteral(": ") + document->project()->notes();
    }
    seen.recovered.sort();
    next.reset();
    QCoreApplication::sendPostedEvents();
    return seen;
}

// The next start's lines as the child prints them, one field a line, percent-encoded.
const QByteArray kOfferedLine("offered ");
const QByteArray kRecoveredLine("recovered ");
const QByteArray kNotEditedLine("not edited");

// Hands a folder and all below it to the user.
bool giveTo(const QString &folder, uid_t user)
{
    std::error_code code;
    const std::filesystem::path root(QFile::encodeName(folder).toStdString());
    if (::lchown(root.c_str(), user, user) != 0)
        return false;
    for (auto it = std::filesystem::recursive_directory_iterator(root, code);
         !code && it != std::filesystem::recursive_directory_iterator(); it.increment(code)) {
        if (::lchown(it->path().c_str(), user, user) != 0)
            return false;
    }
    return !code;
}

} // namespace

// The child: a running instance with an edited package, an unedited one and edited untitled work, none
// of it autosaved yet, waiting in its event loop until a signal ends it.
TEST(TerminationChild, WorkUntilASignalEndsIt)
{
    const QString folder = qEnvironmentVariable(kTerminationChild);
    if (folder.isEmpty())
        GTEST_SKIP() << "run by ATerminationSignalEndsWithNothingAskedKeepingTheWorkAndNoLocks";
    UserDefaults::setStandardFileForTesting(folder + QStringLiteral("/child-settings.ini"));
    AppDelegate delegate;
    delegate.setQuitsWhenLastWindowCloses(false);
    delegate.setRecoveryFolder(folder + QStringLiteral("/Recovery"));
    delegate.setAutosaveDelay(3600 * 1000);
    const QString doing = qEnvironmentVariable(kTerminationDoing);
    if (doing == QLatin1String("alerts"))
        delegate.setPanels(std::make_unique<ShellPanels>());
    else
        delegate.setPanels(std::make_unique<FakePanels>());
    delegate.endOnTerminationSignals();
    const QString recoveryFolder = folder + QStringLiteral("/Recovery");
    // Where the packages lie, their copies aside; or the copies' folder.
    testsupport::HeldFolder share(folder, recoveryFolder);
    testsupport::HeldFolder slowHome(recoveryFolder, {}, 300);
    testsupport::HeldFolder longHome(recoveryFolder, {}, kLongCopyStepMs);
    testsupport::HeldFolder heldHome(recoveryFolder);
    testsupport::HeldFolder *files = doing == QLatin1String("hung share")      ? &share
        : doing.startsWith(QLatin1String("slow copy"))                       ? &slowHome
        : doing.startsWith(QLatin1String("long copy"))                       ? &longHome
        : doing == QLatin1String("held home")                                ? &heldHome
                                                                             : nullptr;
    share.told = [](const QString &path) {
        std::printf("%s%s\n", kShareReached.constData(), qPrintable(path));
        std::fflush(stdout);
    };
    PackageOpenLock::ScopedCalls lockFiles(files);
    VLDocument *edited = delegate.openDocument(folder + QStringLiteral("/Edited.vpj"));
    ASSERT_TRUE(edited);
    edited->setPackageFileWriter(files);
    if (doing == QLatin1String("held home")) {
        edit(edited, QStringLiteral("older work"));
        ASSERT_TRUE(edited->autosave());
    }
    edit(edited, doing == QLatin1String("slow copy behind") ? QStringLiteral("edited before the copy")
                                                            : QStringLiteral("edited before the end"));
    ASSERT_TRUE(delegate.openDocument(folder + QStringLiteral("/Kept.vpj")));
    VLDocument *untitled = delegate.newDocument();
    ASSERT_TRUE(untitled);
    untitled->setPackageFileWriter(files);
    edit(untitled, QStringLiteral("untitled work"));
    const auto ready = [] {
        std::printf("ready\n");
        std::fflush(stdout);
    };
    QTimer look;
    if (doing == QLatin1String("hung share")) {
        share.holding = true;
        delegate.windowControllerForDocument(edited)->saveAction()->trigger();
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (share.reached > 0) {
                look.stop();
                ready();
            }
        });
        look.start(20);
    } else if (doing.startsWith(QLatin1String("slow copy"))) {
        // Ready once the copy is on its way, some 0.3 s in.
        edited->startAutosave();
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (slowHome.reached > 0) {
                look.stop();
                if (doing == QLatin1String("slow copy behind"))
                    edit(edited, QStringLiteral("edited before the end"));
                ready();
            }
        });
        look.start(20);
    } else if (doing == QLatin1String("long copy, save behind")) {
        // Saved from the window once the copy is on its way: the save waits for it.
        edited->startAutosave();
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (longHome.reached > 0) {
                look.stop();
                delegate.windowControllerForDocument(edited)->saveAction()->trigger();
                ready();
            }
        });
        look.start(20);
    } else if (doing == QLatin1String("held home")) {
        heldHome.holding = true;
        ready();
    } else if (doing == QLatin1String("save")) {
        // Started from the window: it cannot take the package's lock, and waits.
        delegate.windowControllerForDocument(edited)->saveAction()->trigger();
        ready();
    } else if (doing == QLatin1String("held")) {
        QTimer::singleShot(0, [&] {
            ready();
            edited->saveDocument();
        });
    } else if (doing == QLatin1String("autosaved")) {
        // Copies of an earlier state are written first; the last edits come after them.
        edit(edited, QStringLiteral("autosaved"));
        edit(untitled, QStringLiteral("autosaved"));
        ASSERT_TRUE(edited->autosave());
        ASSERT_TRUE(untitled->autosave());
        edit(edited, QStringLiteral("edited before the end"));
        edit(untitled, QStringLiteral("untitled work"));
        ready();
    } else if (doing == QLatin1String("alerts")) {
        // The second shows over the first, in the first's loop; ready once both are up.
        QTimer::singleShot(0, [&] { delegate.openDocument(folder + QStringLiteral("/Missing.vpj")); });
        QTimer::singleShot(50, [&] { delegate.openDocument(folder + QStringLiteral("/Also missing.vpj")); });
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (visibleMessageBoxes().size() == 2) {
                look.stop();
                ready();
            }
        });
        look.start(20);
    } else {
        ready();
    }
    QCoreApplication::exec();
    ADD_FAILURE() << "the event loop ended without the signal ending the process";
}

// The child that plays the next start as another user: it prints what it saw (see startAgainAndRecover).
TEST(TerminationChild, StartAgain)
{
    const QString recoveryFolder = qEnvironmentVariable(kNextStart);
    if (recoveryFolder.isEmpty())
        GTEST_SKIP() << "run by ATerminationSignalEndsWithNothingAskedKeepingTheWorkAndNoLocks";
    UserDefaults::setStandardFileForTesting(recoveryFolder + QStringLiteral("/../next-settings.ini"));
    const NextStart seen = startAgainAndRecover(recoveryFolder);
    for (const QString &text : seen.offered)
        std::printf("%s%s\n", kOfferedLine.constData(), text.toUtf8().toPercentEncoding().constData());
    for (const QString &window : seen.recovered)
        std::printf("%s%s\n", kRecoveredLine.constData(), window.toUtf8().toPercentEncoding().constData());
    if (!seen.allEdited)
        std::printf("%s\n", kNotEditedLine.constData());
    std::fflush(stdout);
}

class TerminationTest : public ShellTest
{
protected:
    QString savedPackage(const QString &packagePath, const QString &notes)
    {
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        document->project()->setNotes(notes);
        EXPECT_TRUE(document->saveToURL(packagePath));
        return packagePath;
    }

    // The plan's file as it lies in the package, read without opening the package.
    static QByteArray planBytes(const QString &packagePath)
    {
        QFile file(QDir(packagePath).filePath(VLDocumentPackage::projectEntryName()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
    }
};

// A logout or shutdown (SIGTERM), a closed terminal (SIGHUP) or Ctrl+C (SIGINT) ends the program with
// nothing asked, whatever it is doing: a save that cannot end (another process holds its package's
// lock, or its share stopped answering), alerts nobody answers and a recovery folder that stopped
// answering hold nothing up; a copy being written slowly is waited for while it advances, however
// long it takes, and a save asked for behind it is not lost. The lock files beside its packages go,
// but nothing is asked of a folder where a save is still being written; one left there is taken over
// by the next start. The next start offers back the newest work that reached the disk, as kept when
// the program was ended only where every copy was, with the packages as last saved. A recovery folder removed while it ran is
// made again for those copies; where none can be made, the program still ends, with nothing told; one
// made unreadable while it ran comes back with one copy of each document, the last.
// Even with its event loop held, where the signal cannot be taken up, it ends.
TEST_F(TerminationTest, ATerminationSignalEndsWithNothingAskedKeepingTheWorkAndNoLocks)
{
    enum class RecoveryFolder { Kept, Removed, Blocked, Unreadable };
    const QStringList allWork{QStringLiteral(": untitled work"), QStringLiteral("Edited.vpj: edited before the end")};
    const struct
    {
        const char *name;
        int signal;
        const char *doing;
        RecoveryFolder recoveryFolder;
        bool locksLeft;
        bool keptAtEnd;
        QStringList recovered;
    } cases[] = {
        {"SIGTERM", SIGTERM, "", RecoveryFolder::Kept, false, true, allWork},
        {"SIGHUP", SIGHUP, "", RecoveryFolder::Kept, false, true, allWork},
        {"SIGINT", SIGINT, "", RecoveryFolder::Kept, false, true, allWork},
        {"SIGTERM during a save held by another process", SIGTERM, "save", RecoveryFolder::Kept, true, true, allWork},
        {"SIGTERM under two alerts", SIGTERM, "alerts", RecoveryFolder::Kept, false, true, allWork},
        {"SIGTERM after the recovery folder was removed", SIGTERM, "", RecoveryFolder::Removed, false, true, allWork},
        {"SIGTERM under alerts, where no recovery folder can be made", SIGTERM, "alerts", RecoveryFolder::Blocked, false,
         false, {}},
        {"SIGTERM while the loop is held waiting for a save", SIGTERM, "held", RecoveryFolder::Kept, false, false, {}},
        {"SIGTERM during a save on a share that stopped answering", SIGTERM, "hung share", RecoveryFolder::Kept, true,
         true, allWork},
        {"SIGHUP during a save on a share that stopped answering", SIGHUP, "hung share", RecoveryFolder::Kept, true,
         true, allWork},
        {"SIGTERM while the copy of all there is is written slowly", SIGTERM, "slow copy", RecoveryFolder::Kept, false,
         true, allWork},
        {"SIGTERM while a copy of less is written slowly", SIGTERM, "slow copy behind", RecoveryFolder::Kept, false,
         true, allWork},
        {"SIGTERM while a save waits behind a copy that takes longer than the bound", SIGTERM,
         "long copy, save behind", RecoveryFolder::Kept, true, true, allWork},
        {"SIGINT while the recovery folder does not answer", SIGINT, "held home", RecoveryFolder::Kept, false, false,
         {QStringLiteral("Edited.vpj: older work")}},
        {"SIGTERM after the recovery folder was made unreadable", SIGTERM, "autosaved", RecoveryFolder::Unreadable, false,
         true, allWork},
    };
    // Root reads through any folder's mode: as root, the run whose recovery folder is made unreadable
    // and the next start after it play an ordinary user, with a folder and a home of that user's own.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    const auto asUser = [&](const QStringList &arguments) {
        return QStringList{QStringLiteral("--reuid=%1").arg(kOrdinaryUser), QStringLiteral("--regid=%1").arg(kOrdinaryUser),
                           QStringLiteral("--clear-groups"), QCoreApplication::applicationFilePath()}
            + arguments;
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const bool asOrdinaryUser = c.recoveryFolder == RecoveryFolder::Unreadable && ::geteuid() == 0;
        if (asOrdinaryUser && setpriv.isEmpty()) {
            std::printf("row left out as root (%s): no setpriv to run it as an ordinary user\n", c.name);
            continue;
        }
        const QString folder = path(QStringLiteral("run%1").arg(++round));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString edited = savedPackage(folder + QStringLiteral("/Edited.vpj"), QStringLiteral("as saved"));
        const QString kept = savedPackage(folder + QStringLiteral("/Kept.vpj"), QStringLiteral("kept"));
        const QByteArray editedPlan = planBytes(edited);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        if (asOrdinaryUser) {
            for (const char *place : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
                const QString made = folder + QStringLiteral("/home/") + QString::fromLatin1(place);
                ASSERT_TRUE(QDir().mkpath(made));
                ASSERT_EQ(::chmod(QFile::encodeName(made).constData(), 0700), 0);
                environment.insert(QString::fromLatin1(place), made);
            }
            ASSERT_TRUE(giveTo(folder, kOrdinaryUser));
            // Only passed through on the way to the run's folder.
            ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
        }
        // Shared, as a reader of the package holds it: the child opens the package, and its save waits.
        FolderLock heldElsewhere;
        const QLatin1String doing(c.doing);
        if (doing == QLatin1String("save") || doing == QLatin1String("held")
            || doing == QLatin1String("long copy, save behind")) {
            ASSERT_TRUE(heldElsewhere.lock(edited, false, true));
        }

        QProcess child;
        QProcessEnvironment childEnvironment = environment;
        childEnvironment.insert(QString::fromLatin1(kTerminationChild), folder);
        childEnvironment.insert(QString::fromLatin1(kTerminationDoing), QString::fromLatin1(c.doing));
        child.setProcessEnvironment(childEnvironment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        const QStringList childArguments{QStringLiteral("--gtest_filter=TerminationChild.WorkUntilASignalEndsIt")};
        // setpriv becomes the child itself: the signal goes to the process that runs the program.
        if (asOrdinaryUser)
            child.start(setpriv, asUser(childArguments));
        else
            child.start(QCoreApplication::applicationFilePath(), childArguments);
        QByteArray seen;
        QElapsedTimer waited;
        waited.start();
        while (!seen.contains("ready\n") && child.state() != QProcess::NotRunning && waited.elapsed() < 60000) {
            child.waitForReadyRead(50);
            seen += child.readAll();
        }
        ASSERT_TRUE(seen.contains("ready\n")) << seen.toStdString();
        for (const QString &package : {edited, kept})
            ASSERT_TRUE(QFileInfo::exists(PackageOpenLock::lockFilePath(package)));

        const QString recoveryFolder = folder + QStringLiteral("/Recovery");
        // The copies are the ordinary user's: permissions bind the run.
        if (asOrdinaryUser)
            ASSERT_EQ(QFileInfo(recoveryFolder).ownerId(), kOrdinaryUser);
        const auto readable = qScopeGuard([&] { ::chmod(QFile::encodeName(recoveryFolder).constData(), 0700); });
        if (c.recoveryFolder == RecoveryFolder::Unreadable) {
            ASSERT_EQ(::chmod(QFile::encodeName(recoveryFolder).constData(), 0), 0);
        } else if (c.recoveryFolder != RecoveryFolder::Kept) {
            ASSERT_TRUE(QDir(recoveryFolder).removeRecursively());
        }
        // A file where the folder should be: no user, root included, can make the folder there.
        if (c.recoveryFolder == RecoveryFolder::Blocked) {
            QFile blocking(recoveryFolder);
            ASSERT_TRUE(blocking.open(QIODevice::WriteOnly));
        }

        ASSERT_EQ(::kill(pid_t(child.processId()), c.signal), 0);
        // A bound only for a program that hangs: it ends in a few seconds.
        ASSERT_TRUE(child.waitForFinished(20000)) << "still running 20 s after the signal";
        seen += child.readAll();
        heldElsewhere.release();
        // Ended by the signal itself, as whoever sent it expects.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << seen.toStdString();
        EXPECT_EQ(planBytes(edited), editedPlan);
        // Where a save is held, nothing more was asked of its folder once the signal came.
        EXPECT_FALSE(seen.mid(seen.indexOf("ready\n")).contains(kShareReached)) << seen.toStdString();
        // A loop that never took the signal up wrote nothing: it only ended.
        if (doing == QLatin1String("held"))
            continue;
        for (const QString &package : {edited, kept})
            EXPECT_EQ(QFileInfo::exists(PackageOpenLock::lockFilePath(package)), c.locksLeft) << package.toStdString();
        if (c.recoveryFolder == RecoveryFolder::Blocked)
            continue;

        // The next start, as the same user.
        NextStart seenNext;
        if (asOrdinaryUser) {
            QProcess start;
            QProcessEnvironment startEnvironment = environment;
            startEnvironment.insert(QString::fromLatin1(kNextStart), recoveryFolder);
            start.setProcessEnvironment(startEnvironment);
            start.start(setpriv, asUser({QStringLiteral("--gtest_filter=TerminationChild.StartAgain")}));
            ASSERT_TRUE(start.waitForFinished(60000)) << "the next start did not end";
            const QByteArray output = start.readAllStandardOutput();
            ASSERT_EQ(start.exitCode(), 0) << output.toStdString() << start.readAllStandardError().toStdString();
            for (const QByteArray &line : output.split('\n')) {
                const auto field = [&](const QByteArray &mark) {
                    return QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(mark.size())));
                };
                if (line.startsWith(kOfferedLine))
                    seenNext.offered << field(kOfferedLine);
                else if (line.startsWith(kRecoveredLine))
                    seenNext.recovered << field(kRecoveredLine);
                else if (line == kNotEditedLine)
                    seenNext.allEdited = false;
            }
        } else {
            seenNext = startAgainAndRecover(recoveryFolder);
        }
        const QStringList &offered = seenNext.offered;
        ASSERT_EQ(offered.size(), 2) << offered.join(' ').toStdString();
        EXPECT_EQ(offered[0], c.keptAtEnd ? "Velmora was ended while documents had unsaved changes, and kept them as it ended."
                                          : "Velmora quit unexpectedly while documents had unsaved changes.");
        EXPECT_TRUE(offered[1].startsWith(c.recovered.size() == 1 ? QStringLiteral("One document can be recovered.")
                                                                  : QStringLiteral("%1 documents can be recovered.")
                                                                        .arg(c.recovered.size())))
            << offered[1].toStdString();
        EXPECT_TRUE(seenNext.allEdited);
        EXPECT_EQ(seenNext.recovered, c.recovered);
    }
}
