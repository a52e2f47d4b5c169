#include "../ShellFixture.h"

#include "document/PackageOpenLock.h"
#include "model/Project.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>

#include <csignal>
#include <cstdio>

using namespace shelltest;

namespace {

// Set in a child process started by the test below: the folder whose packages the child opens.
const char kTerminationChild[] = "VELMORA_TEST_TERMINATION_CHILD";

void edit(VLDocument *document, const QString &notes)
{
    document->project()->setNotes(notes);
    document->updateChangeCount(VLDocument::kChangeDone);
}

QString notesOnDisk(const QString &package)
{
    VLDocument opened;
    return opened.readFromURL(package) ? opened.project()->notes() : QStringLiteral("<unreadable>");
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
    delegate.setPanels(std::make_unique<FakePanels>());
    delegate.endOnTerminationSignals();
    VLDocument *edited = delegate.openDocument(folder + QStringLiteral("/Edited.vpj"));
    ASSERT_TRUE(edited);
    edit(edited, QStringLiteral("edited before the end"));
    ASSERT_TRUE(delegate.openDocument(folder + QStringLiteral("/Kept.vpj")));
    VLDocument *untitled = delegate.newDocument();
    ASSERT_TRUE(untitled);
    edit(untitled, QStringLiteral("untitled work"));
    std::printf("ready\n");
    std::fflush(stdout);
    QCoreApplication::exec();
    ADD_FAILURE() << "the event loop ended without the signal ending the process";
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
};

// A logout or shutdown (SIGTERM), a closed terminal (SIGHUP) or Ctrl+C (SIGINT) ends the program with
// nothing asked; the lock files beside its packages go, and the next start offers back the work that
// was not saved, as after a crash, with the packages as last saved.
TEST_F(TerminationTest, ATerminationSignalEndsWithNothingAskedKeepingTheWorkAndNoLocks)
{
    const struct
    {
        const char *name;
        int signal;
    } cases[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGINT", SIGINT}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = path(QString::fromLatin1(c.name));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString edited = savedPackage(folder + QStringLiteral("/Edited.vpj"), QStringLiteral("as saved"));
        const QString kept = savedPackage(folder + QStringLiteral("/Kept.vpj"), QStringLiteral("kept"));

        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(kTerminationChild), folder);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=TerminationChild.WorkUntilASignalEndsIt")});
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

        ASSERT_EQ(::kill(pid_t(child.processId()), c.signal), 0);
        ASSERT_TRUE(child.waitForFinished(60000)) << "still running after the signal";
        seen += child.readAll();
        // Ended by the signal itself, as whoever sent it expects.
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit) << seen.toStdString();
        for (const QString &package : {edited, kept})
            EXPECT_FALSE(QFileInfo::exists(PackageOpenLock::lockFilePath(package))) << package.toStdString();
        EXPECT_EQ(notesOnDisk(edited), "as saved");

        auto next = std::make_unique<AppDelegate>();
        next->setQuitsWhenLastWindowCloses(false);
        next->setRecoveryFolder(folder + QStringLiteral("/Recovery"));
        auto fake = std::make_unique<FakePanels>();
        FakePanels *answers = fake.get();
        next->setPanels(std::move(fake));
        next->applicationDidFinishLaunching({});
        EXPECT_EQ(answers->recoveryOffers, QList<int>{2});
        QStringList recovered;
        for (MainWindowController *window : next->windowControllers()) {
            VLDocument *document = window->document();
            EXPECT_TRUE(document->isDocumentEdited());
            recovered << QFileInfo(document->fileURL()).fileName() + QStringLiteral(": ") + document->project()->notes();
        }
        recovered.sort();
        EXPECT_EQ(recovered, (QStringList{QStringLiteral(": untitled work"), QStringLiteral("Edited.vpj: edited before the end")}));
        next.reset();
        flushDeletes();
    }
}
