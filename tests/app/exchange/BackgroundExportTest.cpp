// File ▸ Export as Microsoft Project XML or as an archive, through the window's own action with the
// panel answered: the file is written on a worker while the window goes on. It holds the plan as it was
// when the command was given, equals what the export that held the window wrote, and is put in place
// only once whole; Cancel in its progress, at any step, leaves nothing under the chosen name or beside it.
#include "app/exchange/BackgroundExport.h"
#include "app/exchange/ExportDialog.h"
#include "app/exchange/ExportFormats.h"
#include "app/menus/FileMenu.h"
#include "app/menus/WindowCommands.h"
#include "document/ZipArchive.h"
#include "document/ZipTestSupport.h"
#include "model/Project.h"
#include "model/TaskProtocol.h"
#include "msxml/MSPDocumentExchange.h"
#include "platform/ReadProgress.h"
#include "print/PrintFixture.h"
#include "../ShellFixture.h"
#include "ExportFixture.h"

#include <QAction>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSemaphore>
#include <QThreadPool>

#include <atomic>
#include <unistd.h>

namespace {

using namespace shelltest;
using ExportFormats::Content;
using ExportFormats::Format;

// Holds the export's worker at the first step it reaches at or after `step`, until released.
class WorkerHold
{
public:
    explicit WorkerHold(int step)
    {
        BackgroundExport::stepHookForTesting() = [this, step](int reached) {
            if (m_reached.load())
                m_toldAfter.fetch_add(1);
            if (reached < step || m_reached.exchange(true))
                return;
            m_heldAt.store(reached);
            m_held.release();
            m_release.acquire();
        };
    }
    ~WorkerHold()
    {
        release();
        for (BackgroundExport *running : BackgroundExport::running())
            running->waitForFinished();
        BackgroundExport::stepHookForTesting() = nullptr;
    }
    // Runs the event loop until the worker stands at the step.
    bool waitUntilHeld()
    {
        QElapsedTimer waited;
        waited.start();
        while (!m_held.tryAcquire() && waited.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return m_reached.load();
    }
    void release()
    {
        if (!m_released.exchange(true))
            m_release.release();
    }
    // The step the worker was held at, and how many it told after it.
    int heldAt() const { return m_heldAt.load(); }
    int toldAfter() const { return m_toldAfter.load(); }

private:
    QSemaphore m_held;
    QSemaphore m_release;
    std::atomic<bool> m_reached{false};
    std::atomic<bool> m_released{false};
    std::atomic<int> m_heldAt{-1};
    std::atomic<int> m_toldAfter{0};
};

class BackgroundExportTest : public ShellTest
{
protected:
    MainWindowController *openPlan(int count)
    {
        return exporttest::openSavedPlan(*delegate, path(QStringLiteral("Plan.vpj")), count);
    }

    // The command as a person gives it; the write goes on after it returned.
    void startExport(MainWindowController *controller, const QString &target, Format format)
    {
        panels->exportAnswers.push_back({target, format, Content::ChartAndOutline});
        controller->fileMenu()->itemExport()->trigger();
    }

    // Every file in the test's folder but the settings, hidden ones included.
    QStringList filesBeside() const
    {
        QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
        files.removeAll(QStringLiteral("settings.ini"));
        return files;
    }

    // The task titles of an exported file, read back as the program opens it.
    std::optional<QStringList> titlesIn(const QString &file, Format format)
    {
        QString error;
        std::unique_ptr<VLDocument> read;
        if (format == Format::MicrosoftProjectXML) {
            read = mspdocument::importDocument(file, &error);
        } else {
            const QString unpacked = path(QStringLiteral("Unpacked %1.vpj").arg(++m_unpacked));
            read = std::make_unique<VLDocument>();
            if (!ZipArchive::unpackToFolder(file, unpacked, &error) || !read->readFromURL(unpacked, &error))
                read.reset();
        }
        EXPECT_TRUE(read) << error.toStdString();
        if (!read)
            return std::nullopt;
        QStringList titles;
        for (const auto &[id, task] : read->project()->allTasks())
            titles << task->title();
        titles.sort();
        return titles;
    }

    static QStringList titlesOf(VLDocument *document)
    {
        QStringList titles;
        for (const auto &[id, task] : document->project()->allTasks())
            titles << task->title();
        titles.sort();
        return titles;
    }

    static QProgressDialog *shownProgress(QWidget *window)
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 10000) {
            for (QProgressDialog *dialog : window->findChildren<QProgressDialog *>()) {
                if (dialog->isVisible())
                    return dialog;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
        return nullptr;
    }

    // Turns the loop until the bar shows `value` or ten seconds pass; answers what it shows then.
    static int barReaching(QProgressDialog *progress, int value)
    {
        QElapsedTimer waited;
        waited.start();
        while (progress->value() != value && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return progress->value();
    }

    int m_unpacked = 0;
};

const struct
{
    Format format;
    const char *name;
} kFormats[] = {{Format::MicrosoftProjectXML, "Plan.xml"}, {Format::Archive, "Plan.vpjz"}};

// What the worker wrote is what the export that held the window writes for the same plan.
TEST_F(BackgroundExportTest, TheFileWrittenOnTheWorkerEqualsTheOneWrittenAtOnce)
{
    MainWindowController *controller = openPlan(120);
    ASSERT_TRUE(controller);
    VLDocument *document = controller->document();
    // The XML file names the moment it was written.
    setDateClockForTesting(Date::fromSecsSinceEpoch(1714558830));
    for (const auto &c : kFormats) {
        SCOPED_TRACE(c.name);
        const QString atOnce = path(QStringLiteral("At once ") + QString::fromUtf8(c.name));
        const QString worker = path(QString::fromUtf8(c.name));
        QString error;
        const bool written = c.format == Format::MicrosoftProjectXML ? document->exportToMicrosoftProjectXML(atOnce, &error)
                                                                     : document->writeArchiveOfCurrentState(atOnce, &error);
        ASSERT_TRUE(written) << error.toStdString();

        startExport(controller, worker, c.format);
        waitForBackgroundExports();
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char(' ')).toStdString();
        ASSERT_TRUE(QFileInfo::exists(worker));
        if (c.format == Format::MicrosoftProjectXML) {
            EXPECT_EQ(ziptest::readFile(worker), ziptest::readFile(atOnce));
        } else {
            // Entries carry the moment they were packed: their contents are compared.
            const QString first = path(QStringLiteral("First.vpj"));
            const QString second = path(QStringLiteral("Second.vpj"));
            ASSERT_TRUE(ZipArchive::unpackToFolder(atOnce, first, &error)) << error.toStdString();
            ASSERT_TRUE(ZipArchive::unpackToFolder(worker, second, &error)) << error.toStdString();
            EXPECT_EQ(ziptest::tree(second), ziptest::tree(first));
        }
        EXPECT_EQ(titlesIn(worker, c.format), titlesOf(document));
        // Written for the person alone no longer: readable as a file saved in place is.
        EXPECT_TRUE(QFileInfo(worker).permissions().testFlag(QFileDevice::ReadOther));
    }
    setDateClockForTesting(std::nullopt);
    EXPECT_FALSE(document->isDocumentEdited()) << "an export is no edit";
}

// The window goes on while the worker writes: a task added meanwhile is in the window, not in the file,
// and a window closed meanwhile still gets its file.
TEST_F(BackgroundExportTest, AnEditDuringTheWriteIsNotInTheFile)
{
    for (const auto &c : kFormats) {
        SCOPED_TRACE(c.name);
        MainWindowController *controller = openPlan(30);
        ASSERT_TRUE(controller);
        VLDocument *document = controller->document();
        const QStringList before = titlesOf(document);
        const QString target = path(QString::fromUtf8(c.name));
        {
            WorkerHold hold(ReadProgress::kSteps / 2);
            startExport(controller, target, c.format);
            ASSERT_TRUE(hold.waitUntilHeld());
            controller->commands()->action(WindowCommands::AddTask)->trigger();
            QCoreApplication::processEvents();
            EXPECT_EQ(document->project()->allTasks().size(), size_t(before.size() + 1));
            EXPECT_FALSE(QFileInfo::exists(target)) << "put in place only once whole";
        }
        waitForBackgroundExports();
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(titlesIn(target, c.format), before);

        // Closed while the worker writes: the file comes all the same.
        QFile::remove(target);
        {
            WorkerHold hold(ReadProgress::kSteps / 2);
            startExport(controller, target, c.format);
            ASSERT_TRUE(hold.waitUntilHeld());
            panels->reviewAnswers = {ShellPanels::Review::Discard};
            controller->window()->close();
            flushDeletes();
            EXPECT_TRUE(delegate->windowControllers().isEmpty());
        }
        waitForBackgroundExports();
        EXPECT_TRUE(panels->alerts.isEmpty());
        EXPECT_EQ(titlesIn(target, c.format).value_or(QStringList()).size(), before.size() + 1);
        QFile::remove(target);
        QDir(path(QStringLiteral("Plan.vpj"))).removeRecursively();
    }
}

// Every task deleted in the window while the worker stands at its first step, before it made anything
// of the plan: the file still holds them all, as they were.
TEST_F(BackgroundExportTest, TasksDeletedBeforeTheWorkerStartsAreInTheFile)
{
    for (const auto &c : kFormats) {
        SCOPED_TRACE(c.name);
        MainWindowController *controller = openPlan(40);
        ASSERT_TRUE(controller);
        VLDocument *document = controller->document();
        const QStringList before = titlesOf(document);
        const QString target = path(QString::fromUtf8(c.name));
        {
            WorkerHold hold(0);
            startExport(controller, target, c.format);
            ASSERT_TRUE(hold.waitUntilHeld());
            for (const WindowCommands::Command command : {WindowCommands::SelectAll, WindowCommands::Delete}) {
                controller->commands()->validate();
                controller->commands()->action(command)->trigger();
                QCoreApplication::processEvents();
            }
            ASSERT_TRUE(document->project()->allTasks().empty());
        }
        waitForBackgroundExports();
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(titlesIn(target, c.format), before);
        panels->reviewAnswers = {ShellPanels::Review::Discard};
        controller->window()->close();
        flushDeletes();
        QFile::remove(target);
        QDir(path(QStringLiteral("Plan.vpj"))).removeRecursively();
    }
}

// Cancel clicked in the progress while the worker stands at its first step, half-way, or with every
// byte written, or on the full bar just as the worker ended (before the window heard of it): nothing is
// put under the chosen name, an earlier file there stays, nothing hidden is left beside it, and nothing
// is said.
TEST_F(BackgroundExportTest, CancelAtAnyStepLeavesNoFile)
{
    MainWindowController *controller = openPlan(60);
    ASSERT_TRUE(controller);
    testsupport::ScopedValue showAtOnce(BackgroundExport::showAfterMs(), 0);
    const QString earlier = path(QStringLiteral("Earlier.xml"));
    {
        QFile file(earlier);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("earlier");
    }
    struct Case
    {
        Format format;
        const char *step;
        int at;
        QString target;
        // Clicked once the worker ended with the bar full, the click still waiting in the queue.
        bool ended = false;
    };
    QList<Case> cases;
    for (const auto &c : kFormats) {
        cases.append({c.format, "first", 0, path(QString::fromUtf8(c.name))});
        cases.append({c.format, "middle", ReadProgress::kSteps / 2, path(QString::fromUtf8(c.name))});
        cases.append({c.format, "last", ReadProgress::kSteps, path(QString::fromUtf8(c.name))});
        cases.append({c.format, "full bar", ReadProgress::kSteps, path(QString::fromUtf8(c.name)), true});
    }
    cases.append({Format::MicrosoftProjectXML, "middle", ReadProgress::kSteps / 2, earlier});
    cases.append({Format::MicrosoftProjectXML, "last", ReadProgress::kSteps, earlier});
    cases.append({Format::MicrosoftProjectXML, "full bar", ReadProgress::kSteps, earlier, true});
    cases.append({Format::Archive, "full bar", ReadProgress::kSteps, earlier, true});
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 at the %2 step").arg(QFileInfo(c.target).fileName(), QString::fromUtf8(c.step)).toStdString());
        const QStringList before = filesBeside();
        {
            WorkerHold hold(c.at);
            startExport(controller, c.target, c.format);
            ASSERT_TRUE(hold.waitUntilHeld());
            QProgressDialog *progress = shownProgress(controller->window());
            ASSERT_TRUE(progress);
            EXPECT_FALSE(progress->isModal()) << "the window goes on meanwhile";
            QPointer<QPushButton> cancel = progress->findChild<QPushButton *>();
            ASSERT_TRUE(cancel);
            if (c.ended) {
                hold.release();
                ASSERT_TRUE(QThreadPool::globalInstance()->waitForDone(30000));
                QMetaObject::invokeMethod(
                    cancel,
                    [cancel] {
                        if (cancel && cancel->isVisible())
                            QTest::mouseClick(cancel, Qt::LeftButton);
                    },
                    Qt::QueuedConnection);
                waitForBackgroundExports();
            } else {
                QTest::mouseClick(cancel, Qt::LeftButton);
                EXPECT_FALSE(progress->isVisible());
            }
        }
        waitForBackgroundExports();
        EXPECT_TRUE(panels->alerts.isEmpty()) << "a cancel is no failure";
        EXPECT_EQ(filesBeside(), before);
        EXPECT_EQ(ziptest::readFile(earlier), "earlier");
        for (QProgressDialog *dialog : controller->window()->findChildren<QProgressDialog *>())
            EXPECT_FALSE(dialog->isVisible());
    }
    // Not cancelled, the same export is written.
    startExport(controller, earlier, Format::MicrosoftProjectXML);
    waitForBackgroundExports();
    EXPECT_TRUE(ziptest::readFile(earlier).startsWith("<?xml"));
}

// Each stage of an export tells its progress as it goes, and Cancel clicked there stops it at its next
// step: the stage goes no further, and nothing is left. The archive encodes the plan's records, lays
// their bytes out and packs the package; the XML export makes its text, then encodes and writes it.
TEST_F(BackgroundExportTest, CancelInEachStageOfAnExportStopsIt)
{
    MainWindowController *controller = openPlan(60);
    ASSERT_TRUE(controller);
    testsupport::ScopedValue showAtOnce(BackgroundExport::showAfterMs(), 0);
    const QStringList before = filesBeside();
    // The archive's records are encoded up to 45 %, laid out as bytes by half way and packed from two
    // thirds on; the XML text is made up to 90 %, encoded and written up to 99 %.
    const struct
    {
        Format format;
        const char *stage;
        int from;
        int end;
    } stages[] = {
        {Format::Archive, "encoding", 1, 450},
        {Format::Archive, "laying out", 451, ReadProgress::kSteps / 2},
        {Format::Archive, "packing", ReadProgress::kSteps * 2 / 3, ReadProgress::kSteps},
        {Format::MicrosoftProjectXML, "writing the text", 901, ReadProgress::kSteps * 99 / 100},
    };
    for (const auto &c : stages) {
        SCOPED_TRACE(c.stage);
        const QString target = path(QString::fromUtf8(c.format == Format::Archive ? "Plan.vpjz" : "Plan.xml"));
        WorkerHold hold(c.from);
        startExport(controller, target, c.format);
        ASSERT_TRUE(hold.waitUntilHeld());
        EXPECT_LT(hold.heldAt(), c.end) << "the stage told no step before its end";
        QProgressDialog *progress = shownProgress(controller->window());
        ASSERT_TRUE(progress);
        // The bar shows the step the worker stands at, inside the stage.
        EXPECT_EQ(barReaching(progress, hold.heldAt()), hold.heldAt());
        QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        hold.release();
        waitForBackgroundExports();
        EXPECT_LE(hold.toldAfter(), 1) << "the stage went on after Cancel";
        EXPECT_TRUE(panels->alerts.isEmpty());
        EXPECT_EQ(filesBeside(), before);
    }
}

// The XML export's bar reaches its last percent only once every byte is written: the sync that makes
// the file durable and the move into place are that percent, so a full bar means a whole file under its
// name. Released there, the file in place is the one written; cancelled there, nothing is left.
TEST_F(BackgroundExportTest, TheLastPercentIsTheXMLFileMadeDurableAndPutInPlace)
{
    MainWindowController *controller = openPlan(300);
    ASSERT_TRUE(controller);
    testsupport::ScopedValue showAtOnce(BackgroundExport::showAfterMs(), 0);
    const QString target = path(QStringLiteral("Plan.xml"));
    const QStringList before = filesBeside();
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancelled" : "released");
        qint64 writtenAtHold = -1;
        {
            WorkerHold hold(ReadProgress::kSteps * 99 / 100);
            startExport(controller, target, Format::MicrosoftProjectXML);
            ASSERT_TRUE(hold.waitUntilHeld());
            ASSERT_EQ(BackgroundExport::running().size(), 1);
            writtenAtHold = QFileInfo(BackgroundExport::running().first()->hiddenPath()).size();
            EXPECT_LT(hold.heldAt(), ReadProgress::kSteps);
            QProgressDialog *progress = shownProgress(controller->window());
            ASSERT_TRUE(progress);
            EXPECT_EQ(barReaching(progress, hold.heldAt()), hold.heldAt()) << "the bar stands short of its end";
            EXPECT_FALSE(QFileInfo::exists(target));
            if (cancel)
                QTest::mouseClick(progress->findChild<QPushButton *>(), Qt::LeftButton);
        }
        waitForBackgroundExports();
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char(' ')).toStdString();
        if (cancel) {
            EXPECT_EQ(filesBeside(), before);
        } else {
            ASSERT_TRUE(QFileInfo::exists(target));
            EXPECT_EQ(QFileInfo(target).size(), writtenAtHold) << "every byte was written before the last percent";
            QFile::remove(target);
        }
    }
}

// A hidden file left beside a target by an export that never ended (the program was killed while it
// wrote) is taken away by the next export to that folder once it is old. Anything else stays: one
// still young (another window may be writing it), a file of another naming, a link.
TEST_F(BackgroundExportTest, TheNextExportTakesAwayOldLeftovers)
{
    MainWindowController *controller = openPlan(10);
    ASSERT_TRUE(controller);
    // The name a running export writes under, as a kill would have left it.
    QString leftover;
    {
        WorkerHold hold(0);
        startExport(controller, path(QStringLiteral("Plan.xml")), Format::MicrosoftProjectXML);
        ASSERT_TRUE(hold.waitUntilHeld());
        ASSERT_EQ(BackgroundExport::running().size(), 1);
        leftover = QFileInfo(BackgroundExport::running().first()->hiddenPath()).fileName();
    }
    waitForBackgroundExports();
    ASSERT_FALSE(QFileInfo::exists(path(leftover)));

    const QDateTime old = QDateTime::currentDateTime().addSecs(-2 * BackgroundExport::kLeftoverAgeSecs);
    const struct
    {
        QString name;
        bool aged;
        bool taken;
    } cases[] = {
        {leftover, true, true},
        {QStringLiteral(".Other plan.vpjz") + leftover.mid(leftover.lastIndexOf(QLatin1Char('.'))), true, true},
        {leftover.chopped(1) + QLatin1Char(leftover.endsWith(QLatin1Char('Y')) ? 'Z' : 'Y'), false, false},
        {QStringLiteral(".Plan.xml.a1B2c3"), true, false},
        {leftover.mid(1), true, false},
        {leftover.chopped(2), true, false},
    };
    for (const auto &c : cases) {
        QFile file(path(c.name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << c.name.toStdString();
        file.write("part");
        // Written out first: the bytes flushed at close would make it new again.
        file.flush();
        if (c.aged) {
            ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
        }
    }
    // A link under our naming to an old file of the person's: neither goes.
    const QString linkName = QStringLiteral(".Linked.xml") + leftover.mid(leftover.lastIndexOf(QLatin1Char('.')));
    {
        QFile kept(path(QStringLiteral("Kept.txt")));
        ASSERT_TRUE(kept.open(QIODevice::WriteOnly));
        kept.write("kept");
        kept.flush();
        ASSERT_TRUE(kept.setFileTime(old, QFileDevice::FileModificationTime));
    }
    ASSERT_TRUE(QFile::link(path(QStringLiteral("Kept.txt")), path(linkName)));

    startExport(controller, path(QStringLiteral("Another.xml")), Format::MicrosoftProjectXML);
    waitForBackgroundExports();
    EXPECT_TRUE(panels->alerts.isEmpty());
    for (const auto &c : cases)
        EXPECT_EQ(QFileInfo::exists(path(c.name)), !c.taken) << c.name.toStdString();
    EXPECT_TRUE(QFileInfo(path(linkName)).isSymLink());
    EXPECT_EQ(ziptest::readFile(path(QStringLiteral("Kept.txt"))), "kept");
}

// A place that cannot take the file is told at once, with the reason, and nothing is written.
TEST_F(BackgroundExportTest, AnUnwritablePlaceIsToldWithTheReason)
{
    MainWindowController *controller = openPlan(10);
    ASSERT_TRUE(controller);
    const QString locked = path(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const bool lockHolds = geteuid() != 0;
    const struct
    {
        const char *folder;
        const char *reason;
    } places[] = {{"missing", "No such file or directory"}, {"locked", "Permission denied"}};
    for (const auto &c : kFormats) {
        for (const auto &place : places) {
            if (!lockHolds && QString::fromUtf8(place.folder) == QLatin1String("locked"))
                continue;
            SCOPED_TRACE(std::string(c.name) + " in " + place.folder);
            panels->alerts.clear();
            const QString target = path(QString::fromUtf8(place.folder)) + QLatin1Char('/') + QString::fromUtf8(c.name);
            startExport(controller, target, c.format);
            waitForBackgroundExports();
            ASSERT_EQ(panels->alerts.size(), 2);
            EXPECT_TRUE(panels->alerts.at(0).contains(QStringLiteral("could not be exported")));
            EXPECT_TRUE(panels->alerts.at(1).contains(QString::fromUtf8(c.name))) << panels->alerts.at(1).toStdString();
            EXPECT_TRUE(panels->alerts.at(1).contains(QString::fromUtf8(place.reason))) << panels->alerts.at(1).toStdString();
            EXPECT_FALSE(QFileInfo::exists(target));
        }
    }
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(QDir(locked).isEmpty());
}

} // namespace
