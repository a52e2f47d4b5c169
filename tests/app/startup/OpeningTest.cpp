#include "../ShellFixture.h"

#include "app/startup/ShellApplicationInfo.h"
#include "document/VLZDocument.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Task.h"
#include "model/TaskProtocol.h"
#include "msxml/XMLProjectDocument.h"
#include "platform/DateLib.h"
#include "testsupport/LargePlanXml.h"
#include "testsupport/SpecialFiles.h"
#include "testsupport/TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QUrl>

#include <cstdio>
#include <sys/stat.h>

using namespace shelltest;

namespace {

class OpeningTest : public ShellTest
{
protected:
    bool waitUntilLaunched()
    {
        QElapsedTimer clock;
        clock.start();
        while (delegate->isLaunching() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return !delegate->isLaunching();
    }
};

TEST_F(OpeningTest, WithoutFilesTheLaunchOpensAnUntitledDocument)
{
    delegate->applicationWillFinishLaunching();
    // The connect handles' pictures ship with the program.
    EXPECT_FALSE(delegate->leftConnectImage().isNull());
    EXPECT_FALSE(delegate->rightConnectImage().isNull());
    delegate->applicationDidFinishLaunching({});
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    VLDocument *document = delegate->windowControllers().first()->document();
    EXPECT_TRUE(document->fileURL().isEmpty());
    EXPECT_FALSE(delegate->windowControllers().first()->window()->isHidden());
}

TEST_F(OpeningTest, EachFileOpensInItsOwnWindow)
{
    const QString xml = savedXml(QStringLiteral("Plan.xml"), 4);
    const QString package = savedPackage(QStringLiteral("Three.vpj"), 3);
    const QString archive = path(QStringLiteral("Three.vpjz"));
    ASSERT_TRUE(VLZDocument::writeArchiveOfPackage(package, archive));
    panels->unpackAnswer = path(QStringLiteral("Unpacked.vpj"));

    delegate->applicationDidFinishLaunching({package, archive, xml});
    ASSERT_TRUE(waitUntilLaunched());
    ASSERT_EQ(delegate->windowControllers().size(), 3);
    const QList<MainWindowController *> &windows = delegate->windowControllers();
    EXPECT_EQ(windows[0]->document()->fileURL(), package);
    EXPECT_EQ(windows[0]->document()->project()->allTasks().size(), 3u);
    EXPECT_EQ(windows[1]->document()->fileURL(), panels->unpackAnswer);
    EXPECT_EQ(windows[1]->document()->project()->allTasks().size(), 3u);
    // The XML file opens as a new untitled document.
    EXPECT_TRUE(windows[2]->document()->fileURL().isEmpty());
    EXPECT_EQ(windows[2]->document()->project()->allTasks().size(), 4u);
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();
}

// The launch's files open once the event loop runs, so that the program answers the desktop while a
// large one is read; the launch tells when every file was tried, whether it opened or not.
TEST_F(OpeningTest, TheLaunchOpensItsFilesFromTheEventLoopAndTellsWhenDone)
{
    const QString package = savedPackage(QStringLiteral("Three.vpj"), 3);
    const QString missing = path(QStringLiteral("missing.vpj"));
    struct Case
    {
        const char *name;
        QStringList files;
        int windows;
        int alerts;
    };
    const Case cases[] = {
        {"a package", {package}, 1, 0},
        {"a package and a file that is gone", {missing, package}, 1, 2},
        {"only a file that is gone", {missing}, 0, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        panels->alerts.clear();
        int finished = 0;
        const QMetaObject::Connection told =
            QObject::connect(delegate.get(), &AppDelegate::launchFinished, [&finished] { ++finished; });
        delegate->applicationDidFinishLaunching(c.files);
        // Nothing read yet: the call returns to let the event loop start.
        EXPECT_TRUE(delegate->isLaunching());
        EXPECT_TRUE(delegate->windowControllers().isEmpty());
        EXPECT_EQ(finished, 0);
        ASSERT_TRUE(waitUntilLaunched());
        QObject::disconnect(told);
        EXPECT_EQ(finished, 1);
        EXPECT_EQ(delegate->windowControllers().size(), c.windows);
        EXPECT_EQ(panels->alerts.size(), c.alerts) << panels->alerts.join(QLatin1Char('\n')).toStdString();
        // A file that failed is not "handed over": the program ends with an error when nothing opened.
        EXPECT_FALSE(delegate->launchHandedEverythingOver());
        for (MainWindowController *controller : QList<MainWindowController *>(delegate->windowControllers()))
            controller->window()->close();
        flushDeletes();
    }
}

TEST_F(OpeningTest, AFileThatCannotBeReadIsNamedInAnAlertAndOpensNothing)
{
    QFile broken(path(QStringLiteral("broken.xml")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<Project><Tasks><Task>");
    broken.close();
    QDir().mkpath(path(QStringLiteral("Empty.vpj")));
    QFile notAnArchive(path(QStringLiteral("junk.vpjz")));
    ASSERT_TRUE(notAnArchive.open(QIODevice::WriteOnly));
    notAnArchive.write("not a zip");
    notAnArchive.close();

    const QString files[] = {path(QStringLiteral("broken.xml")), path(QStringLiteral("missing.vpj")),
                             path(QStringLiteral("junk.vpjz"))};
    for (const QString &file : files) {
        panels->alerts.clear();
        panels->unpackAnswer = path(QStringLiteral("Out.vpj"));
        EXPECT_EQ(delegate->openDocument(file), nullptr) << file.toStdString();
        ASSERT_EQ(panels->alerts.size(), 2) << file.toStdString();
        EXPECT_TRUE(panels->alerts[0].contains(QFileInfo(file).fileName())) << panels->alerts[0].toStdString();
        EXPECT_FALSE(panels->alerts[1].isEmpty()) << file.toStdString();
    }
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
    EXPECT_TRUE(delegate->documentController()->documents().empty());
}

// A file or folder whose name on disk is not UTF-8 reaches the program with its stray bytes replaced
// and cannot be found by that name: the alert says so, naming the name, instead of saying that the
// file does not exist. A file that really is missing is still told so.
TEST_F(OpeningTest, ANameThatIsNotUtf8IsRefusedWithThatReason)
{
    const QByteArray folder = QFile::encodeName(dir.path());
    const QByteArray package = folder + "/Plan\xff.vpj";
    ASSERT_EQ(::mkdir(package.constData(), 0755), 0);
    const QByteArray inFolder = folder + "/Caf\xe9";
    ASSERT_EQ(::mkdir(inFolder.constData(), 0755), 0);
    ASSERT_EQ(::mkdir((inFolder + "/Plan.vpj").constData(), 0755), 0);
    const QByteArray xml = folder + "/plan\xe9.xml";
    const QByteArray plan = largeplan::mspdiPlan(3);
    FILE *file = ::fopen(xml.constData(), "w");
    ASSERT_TRUE(file);
    ::fwrite(plan.constData(), 1, size_t(plan.size()), file);
    ::fclose(file);
    const struct
    {
        const char *what;
        QByteArray path;
        QString says;
    } cases[] = {
        {"a package", package, QStringLiteral("the name “Plan\uFFFD.vpj” on its path holds bytes that are not UTF-8")},
        {"an XML file", xml, QStringLiteral("the name “plan\uFFFD.xml” on its path holds bytes that are not UTF-8")},
        {"a package in a folder", inFolder + "/Plan.vpj",
         QStringLiteral("“Plan.vpj” cannot be opened: the name “Caf\uFFFD” on its path")},
        {"a missing file", folder + "/Missing\xff.vpj", QStringLiteral("The file does not exist.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        panels->alerts.clear();
        EXPECT_EQ(delegate->openDocument(QFile::decodeName(c.path)), nullptr);
        ASSERT_EQ(panels->alerts.size(), 2);
        EXPECT_TRUE(panels->alerts[1].contains(c.says)) << panels->alerts[1].toStdString();
    }
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}

// A path with a slash at its end, as a shell's completion gives a folder, names the folder: a package
// opens as itself, and what cannot be opened is named in the alert by the folder's name.
TEST_F(OpeningTest, APathEndingInASlashNamesTheFolder)
{
    const QString package = savedPackage(QStringLiteral("Slashed.vpj"), 2);
    QDir().mkpath(path(QStringLiteral("Plain")));

    VLDocument *opened = delegate->openDocument(package + QStringLiteral("//"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->fileURL(), package);
    EXPECT_EQ(opened->displayName(), QFileInfo(package).fileName());
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();

    EXPECT_EQ(delegate->openDocument(path(QStringLiteral("Plain/"))), nullptr);
    ASSERT_FALSE(panels->alerts.isEmpty());
    EXPECT_TRUE(panels->alerts[0].contains(QStringLiteral("“Plain”"))) << panels->alerts[0].toStdString();
}

// A named pipe, a device or a folder under a file's name is refused at once with what it is, before
// any reader opens it: a pipe held the launch before any window until something wrote to it, and a
// link to /dev/zero filled the memory. An archive's refusal leaves no package folder behind.
TEST_F(OpeningTest, WhatIsNotARegularFileIsRefusedAtOnceWithWhatItIs)
{
    QList<std::shared_ptr<testsupport::WatchedPipe>> pipes;
    for (const char *name : {"plan.xml", "plan.vpjz", "plan.vpj"}) {
        pipes.append(std::make_shared<testsupport::WatchedPipe>(path(QString::fromLatin1(name))));
        ASSERT_TRUE(pipes.last()->made());
    }
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero.xml"))));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), path(QStringLiteral("zero.vpjz"))));
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("folder.xml"))));
    const struct
    {
        const char *name;
        const char *what;
    } cases[] = {
        {"plan.xml", "a named pipe (FIFO)"},   {"plan.vpjz", "a named pipe (FIFO)"},
        {"plan.vpj", "a named pipe (FIFO)"},   {"zero.xml", "a character device"},
        {"zero.vpjz", "a character device"},   {"folder.xml", "a folder"},
    };
    const QString unpacked = path(QStringLiteral("Unpacked.vpj"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panels->alerts.clear();
        panels->unpackAnswer = unpacked;
        EXPECT_EQ(delegate->openDocument(path(QString::fromLatin1(c.name))), nullptr);
        ASSERT_EQ(panels->alerts.size(), 2);
        EXPECT_TRUE(panels->alerts[0].contains(QString::fromLatin1(c.name))) << panels->alerts[0].toStdString();
        EXPECT_EQ(panels->alerts[1], QStringLiteral("“%1” is %2, not a regular file, so nothing was read from it.")
                                         .arg(QString::fromLatin1(c.name), QString::fromLatin1(c.what)));
        EXPECT_FALSE(QFileInfo::exists(unpacked));
    }
    for (const auto &pipe : pipes)
        EXPECT_FALSE(pipe->openedForReading());
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
    EXPECT_TRUE(delegate->documentController()->documents().empty());
    // The archive reader refuses on its own too, leaving nothing where it was to unpack.
    QString error;
    EXPECT_FALSE(VLZDocument::extractArchivedFileToPath(unpacked, path(QStringLiteral("plan.vpjz")), &error));
    EXPECT_EQ(error, QStringLiteral("“plan.vpjz” is a named pipe (FIFO), not a regular file, so nothing was read from it."));
    EXPECT_FALSE(QFileInfo::exists(unpacked));
    EXPECT_FALSE(pipes[1]->openedForReading());
}

// A file larger than the import can hold is refused before it is read, with its size: it is not
// blamed on the file's structure.
TEST_F(OpeningTest, AnXMLFileLargerThanTheImportCanHoldIsRefusedUnread)
{
    QFile large(path(QStringLiteral("large.xml")));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly));
    // Sparse: it takes no room on the disk.
    ASSERT_TRUE(large.resize(XMLProjectDocument::kMaxFileBytes + 1));
    large.close();
    EXPECT_EQ(delegate->openDocument(large.fileName()), nullptr);
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_TRUE(panels->alerts[1].startsWith(QStringLiteral("The document 'large.xml' could not be imported.")))
        << panels->alerts[1].toStdString();
    EXPECT_TRUE(panels->alerts[1].contains(QStringLiteral("more than an import can hold"))) << panels->alerts[1].toStdString();
    EXPECT_FALSE(panels->alerts[1].contains(QStringLiteral("structure"))) << panels->alerts[1].toStdString();
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}

TEST_F(OpeningTest, CancellingTheUnpackPanelOpensNothingWithoutAnAlert)
{
    const QString package = savedPackage(QStringLiteral("One.vpj"), 1);
    const QString archive = path(QStringLiteral("One.vpjz"));
    ASSERT_TRUE(VLZDocument::writeArchiveOfPackage(package, archive));
    panels->unpackAnswer.clear();
    EXPECT_EQ(delegate->openDocument(archive), nullptr);
    EXPECT_TRUE(panels->alerts.isEmpty());
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}

TEST_F(OpeningTest, SavingFailsWithAnAlertAndKeepsTheDocumentEdited)
{
    MainWindowController *controller = openUntitled();
    controller->document()->updateChangeCount(VLDocument::kChangeDone);
    panels->saveAnswers = {QStringLiteral("/proc/no-such-place/Plan.vpj")};
    EXPECT_FALSE(delegate->saveDocument(controller));
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_TRUE(controller->document()->isDocumentEdited());
    EXPECT_TRUE(controller->document()->fileURL().isEmpty());
}

TEST_F(OpeningTest, NewDocumentsOpenInWindowsOfTheirOwn)
{
    MainWindowController *first = openUntitled();
    MainWindowController *second = openUntitled();
    EXPECT_EQ(delegate->windowControllers().size(), 2);
    EXPECT_NE(first->window(), second->window());
    // Commands without a window of their own act on the active window's document.
    QApplication::setActiveWindow(first->window());
    EXPECT_EQ(delegate->currentDocument(), first->document());
    QApplication::setActiveWindow(second->window());
    EXPECT_EQ(delegate->currentDocument(), second->document());
}

TEST_F(OpeningTest, ApplicationInformation)
{
    ShellApplicationInfo *info = delegate->applicationInfo();
    EXPECT_EQ(delegate->applicationInfo(), info);
    EXPECT_EQ(info->templateManager(), info->templateManager());
    EXPECT_FALSE(info->useNewCalendars());
    EXPECT_TRUE(info->showingCurrentTimeLine());
    EXPECT_TRUE(info->cycleTest());
    EXPECT_FALSE(info->appIcon().isNull());
    EXPECT_TRUE(info->supportPath().isEmpty());
    EXPECT_TRUE(info->sitePath().isEmpty());
    for (const QString &address : {info->helpPath(), info->howToVideoPath()}) {
        const QUrl url(address);
        EXPECT_TRUE(url.isLocalFile()) << address.toStdString();
        EXPECT_TRUE(QFileInfo::exists(url.toLocalFile())) << address.toStdString();
    }
}

// A package that holds a date outside the years the engine places (one written before they were
// enforced) is refused with the reason, naming its task, instead of opening a task without an end.
TEST_F(OpeningTest, APackageDatedOutsideThePlacedYearsIsRefusedWithItsReason)
{
    using testsupport::localDate;
    const struct
    {
        const char *name;
        std::function<void(Project *, TaskProtocolMTG *)> date;
        const char *reason; // nothing: opens
    } cases[] = {
        {"a start in 2300 without an end", [](Project *, TaskProtocolMTG *task) {
             task->setStartDateValue(localDate(2300, 3, 2, 8, 0));
             task->setEndDateValue(std::nullopt);
         }, "The dates of task “Far” lie outside the years 1900 to 2199."},
        {"a start in 1850", [](Project *, TaskProtocolMTG *task) {
             task->setStartDateValue(localDate(1850, 3, 2, 8, 0));
             task->setEndDateValue(localDate(1850, 3, 2, 17, 0));
         }, "The dates of task “Far” lie outside the years 1900 to 2199."},
        {"an end on New Year 2200", [](Project *, TaskProtocolMTG *task) {
             task->setStartDateValue(localDate(2199, 12, 31, 8, 0));
             task->setEndDateValue(localDate(2200, 1, 1, 0, 30));
         }, "The dates of task “Far” lie outside the years 1900 to 2199."},
        {"the project starting in 2300", [](Project *project, TaskProtocolMTG *) {
             project->setStartDateValue(localDate(2300, 3, 2, 8, 0));
         }, "The project's dates lie outside the years 1900 to 2199."},
        {"the last day of 2199", [](Project *, TaskProtocolMTG *task) {
             task->setStartDateValue(localDate(2199, 12, 31, 8, 0));
             task->setEndDateValue(localDate(2199, 12, 31, 17, 0));
         }, nullptr},
    };
    int round = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        Project *project = document->project();
        const qint64 id = project->addNewTask(kTaskKind, -1);
        TaskProtocolMTG *task = project->taskFromID(id);
        ASSERT_NE(task, nullptr);
        task->setTitle(QStringLiteral("Far"));
        c.date(project, task);
        // Written as an older program wrote it: today's save refuses such dates.
        const QString package = path(QStringLiteral("far-%1.vpj").arg(++round));
        ASSERT_TRUE(document->fileWrapperOfType().writeToFolder(package));
        document.reset();
        panels->alerts.clear();
        VLDocument *opened = delegate->openDocument(package);
        if (!c.reason) {
            ASSERT_NE(opened, nullptr);
            EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();
            for (const auto &[taskID, item] : opened->project()->allTasks())
                EXPECT_TRUE(item->startDate() && item->endDate()) << item->title().toStdString();
            continue;
        }
        EXPECT_EQ(opened, nullptr);
        ASSERT_EQ(panels->alerts.size(), 2);
        EXPECT_TRUE(panels->alerts[0].contains(QFileInfo(package).fileName())) << panels->alerts[0].toStdString();
        EXPECT_EQ(panels->alerts[1], QString::fromUtf8(c.reason));
    }
}

} // namespace

namespace {

// A Microsoft Project XML file of `count` tasks of `hours` working hours each, one after the other.
QByteArray chainedPlan(int count, int hours)
{
    QString tasks;
    for (int uid = 1; uid <= count; ++uid) {
        tasks += QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><Name>Step %1</Name><Duration>PT%2H0M0S</Duration>")
                     .arg(uid)
                     .arg(hours);
        if (uid > 1)
            tasks += QStringLiteral("<PredecessorLink><PredecessorUID>%1</PredecessorUID><Type>1</Type></PredecessorLink>")
                         .arg(uid - 1);
        tasks += QStringLiteral("</Task>");
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>Long</Title>"
                          "<StartDate>2026-03-02T08:00:00</StartDate><Tasks>%1</Tasks></Project>")
        .arg(tasks)
        .toUtf8();
}

} // namespace

// An import whose schedule runs past the last year a package holds is refused with the reason; one
// that stays within opens, saves and opens again.
TEST_F(OpeningTest, AnImportScheduledPastTheYearsIsRefusedWithTheReason)
{
    const struct
    {
        const char *name;
        int steps;
        int hours;
        const char *told; // nothing: opens
    } cases[] = {
        {"twenty steps of about nine years each", 20, 19000, "The dates of task “Step 20” lie outside the years 1900 to 2199."},
        // Named in the order the schedule reaches them, where the chain crosses the last year.
        {"twenty-six steps of about eight years each", 26, 16000,
         "The dates of 4 tasks lie outside the years 1900 to 2199: “Step 23”, “Step 24”, “Step 25” and 1 more."},
        {"twenty steps of about four years each", 20, 8000, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panels->alerts.clear();
        const QString file = path(QStringLiteral("long-%1.xml").arg(c.hours));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(chainedPlan(c.steps, c.hours));
        out.close();
        VLDocument *document = delegate->openDocument(file);
        if (c.told) {
            EXPECT_EQ(document, nullptr);
            ASSERT_EQ(panels->alerts.size(), 2);
            // The plan is of the format: its years are what is wrong, not its structure.
            EXPECT_EQ(panels->alerts[1],
                      QStringLiteral("The document '%1' could not be imported.\n\n%2 The schedule carries the plan beyond "
                                     "the years a saved project can hold, so it was not imported.")
                          .arg(QFileInfo(file).fileName(), QString::fromUtf8(c.told)));
            continue;
        }
        ASSERT_NE(document, nullptr);
        const QString package = path(QStringLiteral("long.vpj"));
        QString error;
        ASSERT_TRUE(document->saveToURL(package, &error)) << error.toStdString();
        VLDocument reopened;
        EXPECT_TRUE(reopened.readFromURL(package, &error)) << error.toStdString();
    }
}

// An edit that carries the plan past the years is taken back at once, with the reason, and cannot be
// redone; a plan that got there some other way is not saved, so the package always opens again.
TEST_F(OpeningTest, AnEditPastTheYearsIsTakenBackAndSuchAPlanIsNeverSaved)
{
    using testsupport::localDate;
    const QString package = savedPackage(QStringLiteral("Late.vpj"), 1);
    VLDocument *document = delegate->openDocument(package);
    ASSERT_NE(document, nullptr);
    MainWindowController *controller = delegate->windowControllerForDocument(document);
    Project *project = document->project();
    project->startDate(localDate(2199, 6, 1, 8, 0));
    const qint64 id = project->addNewTask(kTaskKind, -1);
    auto *task = dynamic_cast<Task *>(project->taskFromID(id));
    ASSERT_NE(task, nullptr);
    QCoreApplication::processEvents();
    const OptionalDate end = task->endDate();
    ASSERT_TRUE(end);
    panels->alerts.clear();

    task->duration(3.0 * 365 * 86400); // years of working time from June 2199
    QCoreApplication::processEvents();
    project = document->project();
    task = dynamic_cast<Task *>(project->taskFromID(id));
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(task->endDate(), end);
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_EQ(panels->alerts[0], "The change was taken back.");
    EXPECT_TRUE(panels->alerts[1].contains(QStringLiteral("lie outside the years 1900 to 2199"))) << panels->alerts[1].toStdString();
    EXPECT_FALSE(document->undoManager()->redoButtonEnabled());

    // Dates set past every edit's check: the save is refused with the reason and writes nothing.
    controller->saveAction()->trigger();
    document->waitForSave();
    QCoreApplication::processEvents();
    VLDocument reopened;
    QString error;
    ASSERT_TRUE(reopened.readFromURL(package, &error)) << error.toStdString();
    panels->alerts.clear();
    task->setEndDateValue(localDate(2201, 1, 5, 17, 0));
    QString refused;
    EXPECT_FALSE(document->saveDocument(&refused));
    EXPECT_TRUE(refused.contains(QStringLiteral("lie outside the years 1900 to 2199"))) << refused.toStdString();
    VLDocument stillOpens;
    EXPECT_TRUE(stillOpens.readFromURL(package, &error)) << error.toStdString();
}

// Tasks the file dates in a year the plan cannot hold are placed by the schedule, and the window says
// so as it says of every task that could not keep its start; the tasks within the years keep theirs.
TEST_F(OpeningTest, TasksDatedOutsideTheYearsAreMovedAndToldInTheWindow)
{
    const QString file = path(QStringLiteral("ages.xml"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QStringLiteral(
                  "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                  "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>Ages</Title>"
                  "<StartDate>2026-03-02T08:00:00</StartDate><Tasks>"
                  "<Task><UID>1</UID><ID>1</ID><Name>Antiquity</Name><Start>0001-01-01T08:00:00</Start>"
                  "<Finish>0001-01-01T17:00:00</Finish><Duration>PT8H0M0S</Duration></Task>"
                  "<Task><UID>2</UID><ID>2</ID><Name>Far future</Name><Start>9999-12-30T08:00:00</Start>"
                  "<Finish>9999-12-30T17:00:00</Finish><Duration>PT8H0M0S</Duration></Task>"
                  "<Task><UID>3</UID><ID>3</ID><Name>Today</Name><Start>2026-03-02T08:00:00</Start>"
                  "<Finish>2026-03-02T17:00:00</Finish><Duration>PT8H0M0S</Duration></Task>"
                  "</Tasks></Project>")
                  .toUtf8());
    out.close();
    VLDocument *document = delegate->openDocument(file);
    ASSERT_NE(document, nullptr) << panels->alerts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_EQ(panels->alerts[0], QStringLiteral("The plan does not keep everything “ages.xml” holds as it was."));
    EXPECT_TRUE(panels->alerts[1].startsWith(QStringLiteral("2 tasks could not keep"))) << panels->alerts[1].toStdString();
    for (const char *name : {"“Antiquity”", "“Far future”"})
        EXPECT_TRUE(panels->alerts[1].contains(QString::fromUtf8(name))) << panels->alerts[1].toStdString();
    EXPECT_FALSE(panels->alerts[1].contains(QStringLiteral("Today"))) << panels->alerts[1].toStdString();
    for (const auto &[id, task] : document->project()->allTasks()) {
        ASSERT_TRUE(task->startDate()) << task->title().toStdString();
        EXPECT_EQ(task->startDate()->toQDateTime().date().year(), 2026) << task->title().toStdString();
    }
}

// A project calendar whose every day of the plan's years is taken off (one exception a day, as a
// writer lists holidays) leaves the scheduler nowhere to put a task: the plan follows the standard
// calendar instead, its dates and end are where that calendar puts them, and the window says so.
TEST_F(OpeningTest, ACalendarWithoutWorkingTimeInThePlansYearsIsReplacedAndTold)
{
    const QString week = QStringLiteral(
        "<WeekDays><WeekDay><DayType>1</DayType><DayWorking>0</DayWorking></WeekDay>%1"
        "<WeekDay><DayType>7</DayType><DayWorking>0</DayWorking></WeekDay></WeekDays>");
    QString workdays;
    for (int day = 2; day <= 6; ++day)
        workdays += QStringLiteral("<WeekDay><DayType>%1</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime>"
                                   "<FromTime>08:00:00</FromTime><ToTime>16:00:00</ToTime></WorkingTime></WorkingTimes>"
                                   "</WeekDay>")
                        .arg(day);
    QString exceptions;
    for (QDate day(2000, 1, 1); day.year() <= 2273; day = day.addDays(1))
        exceptions += QStringLiteral("<Exception><TimePeriod><FromDate>%1T00:00:00</FromDate><ToDate>%1T23:59:00</ToDate>"
                                     "</TimePeriod><DayWorking>0</DayWorking></Exception>")
                          .arg(day.toString(Qt::ISODate));
    const QString file = path(QStringLiteral("closed.xml"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>Closed</Title>"
                             "<StartDate>2026-03-02T08:00:00</StartDate><CalendarUID>1</CalendarUID><Calendars><Calendar>"
                             "<UID>1</UID><Name>Shut</Name><IsBaseCalendar>1</IsBaseCalendar>%1<Exceptions>%2</Exceptions>"
                             "</Calendar></Calendars><Tasks><Task><UID>1</UID><ID>1</ID><Name>Work</Name>"
                             "<Start>2026-03-02T08:00:00</Start><Duration>PT16H0M0S</Duration></Task></Tasks></Project>")
                  .arg(week.arg(workdays), exceptions)
                  .toUtf8());
    out.close();

    VLDocument *document = delegate->openDocument(file);
    ASSERT_NE(document, nullptr) << panels->alerts.join(QLatin1Char('\n')).toStdString();
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_EQ(panels->alerts[0], QStringLiteral("The plan does not keep everything “closed.xml” holds as it was."));
    EXPECT_TRUE(panels->alerts[1].startsWith(QStringLiteral("1 project calendar has no working time in the years a plan "
                                                            "takes, so the plan follows the standard calendar: “Shut”")))
        << panels->alerts[1].toStdString();
    EXPECT_TRUE(document->projectSettings()->calendar()->restDays().isEmpty());
    const Project *project = document->project();
    const Task *work = dynamic_cast<const Task *>(project->taskFromID(project->allTasks().begin()->first));
    ASSERT_NE(work, nullptr);
    ASSERT_TRUE(work->startDate() && work->endDate());
    // The file's times are on the plan's clock, and so are the days they fall on.
    EXPECT_EQ(work->startDate()->toQDateTime().toTimeZone(DateLib::timeZone()).date(), QDate(2026, 3, 2));
    EXPECT_EQ(work->endDate()->toQDateTime().toTimeZone(DateLib::timeZone()).date(), QDate(2026, 3, 3));
    ASSERT_TRUE(project->endDate());
    EXPECT_EQ(*project->endDate(), *work->endDate());
}
