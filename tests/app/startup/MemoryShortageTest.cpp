// An open that cannot get the memory it needs stops with the reason and takes nothing else with it.
#include "../ShellFixture.h"

#include "app/exchange/ExportDialog.h"
#include "app/exchange/ExportFormats.h"
#include "app/menus/FileMenu.h"
#include "document/ReadOnWorker.h"
#include "document/SharedRecordSerializingFactory.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "model/TaskProtocol.h"
#include "platform/MemoryShortage.h"
#include "testsupport/LargePlanXml.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>

#include <new>

using namespace shelltest;

namespace {

using Stage = MemoryShortage::Stage;

class MemoryShortageTest : public ShellTest
{
protected:
    void TearDown() override
    {
        MemoryShortage::setProbeForTesting({});
        ReadOnWorker::setWorkerRefusedForTesting(false);
        ShellTest::TearDown();
    }
    // Runs the event loop until `done` answers true, for at most 20 s.
    template <typename Done>
    static bool waitFor(Done done)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }
    // Every file under `folder` with its bytes.
    static QMap<QString, QByteArray> filesUnder(const QString &folder)
    {
        QMap<QString, QByteArray> files;
        QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            files.insert(QDir(folder).relativeFilePath(file.fileName()), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
        }
        return files;
    }
};

// Memory that runs out at any stretch of an open (the read on its worker or the start of that worker,
// the plan's build or import, the window's first drawing, the records made ahead for the first edit)
// ends that open with an alert that says so: its window goes with everything it held, so the package
// opens again once there is memory, and another window keeps its unsaved work and goes on being edited.
TEST_F(MemoryShortageTest, AnOpenThatRunsOutOfMemoryGoesAloneWithTheReason)
{
    const QString package = savedPackage(QStringLiteral("Large.vpj"), 40);
    const QString xml = savedXml(QStringLiteral("Large.xml"), 40);
    MainWindowController *other = openUntitled();
    ASSERT_NE(other, nullptr);
    VLDocument *work = other->document();
    const qint64 kept = work->project()->addNewTask(kTaskKind, -1);
    work->updateChangeCount(VLDocument::kChangeDone);
    // The other window's own first build and records are behind it.
    ASSERT_TRUE(waitFor([&] { return other->window()->isVisible() && !work->undoManager()->recordMemo()->isEmpty(); }));
    ASSERT_TRUE(work->isDocumentEdited());

    const struct
    {
        const char *name;
        Stage stage;
        QString file;
        bool noThread = false; // the system makes no thread for the reader instead
    } cases[] = {
        {"reading the package", Stage::Read, package},
        {"starting the package's reader", Stage::Read, package, true},
        {"building the plan", Stage::Build, package},
        {"importing the XML file", Stage::Build, xml},
        {"drawing the window", Stage::FirstView, package},
        {"drawing the imported plan", Stage::FirstView, xml},
        {"recording the items ahead of the first edit", Stage::Snapshot, package},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        int refused = 0;
        MemoryShortage::setProbeForTesting([&](Stage stage) {
            if (stage == c.stage && !c.noThread && refused++ == 0)
                throw std::bad_alloc();
        });
        ReadOnWorker::setWorkerRefusedForTesting(c.noThread);
        refused += c.noThread;
        panels->alerts.clear();
        delegate->openDocument(c.file);
        ASSERT_TRUE(waitFor([&] { return refused > 0 && delegate->windowControllers().size() == 1; }));
        MemoryShortage::setProbeForTesting({});
        ReadOnWorker::setWorkerRefusedForTesting(false);
        QCoreApplication::processEvents();
        EXPECT_EQ(delegate->windowControllers().first(), other);
        EXPECT_EQ(delegate->documentController()->documents().size(), 1u);
        ASSERT_EQ(panels->alerts.size(), 2) << panels->alerts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(panels->alerts[0].contains(QStringLiteral("could not be opened"))) << panels->alerts[0].toStdString();
        EXPECT_TRUE(panels->alerts[1].startsWith(QStringLiteral("There is not enough memory to open")))
            << panels->alerts[1].toStdString();

        // The other window's work stands, and it takes another edit.
        ASSERT_TRUE(work->isDocumentEdited());
        Project *project = work->project();
        ASSERT_NE(project->taskFromID(kept), nullptr);
        const size_t tasks = project->allTasks().size();
        project->addNewTask(kTaskKind, -1);
        work->updateChangeCount(VLDocument::kChangeDone);
        QCoreApplication::processEvents();
        EXPECT_EQ(work->project()->allTasks().size(), tasks + 1);
    }

    // With memory the same files open, the package's lock gone with the window that failed.
    panels->alerts.clear();
    for (const QString &file : {package, xml}) {
        VLDocument *opened = delegate->openDocument(file);
        ASSERT_NE(opened, nullptr) << panels->alerts.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(opened->project()->allTasks().size(), 40u);
    }
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(work->saveToURL(path(QStringLiteral("Work.vpj"))));
    VLDocument reread;
    QString error;
    ASSERT_TRUE(reread.readFromURL(path(QStringLiteral("Work.vpj")), &error)) << error.toStdString();
    EXPECT_NE(reread.project()->taskFromID(kept), nullptr);
}

// Memory that runs out while a save or an export takes the plan (on the window's thread) or encodes
// it (on its worker) fails that command with the reason and takes nothing else with it: the plan stays
// open and edited, the package and an earlier export stay as they were, with nothing left beside them,
// and with memory the same commands write.
TEST_F(MemoryShortageTest, ASaveOrAnExportThatRunsOutOfMemoryFailsAloneWithTheReason)
{
    // No recovery copy meanwhile: each command here is the only one that takes the plan.
    delegate->setAutosaveDelay(0);
    const QString package = savedPackage(QStringLiteral("Plan.vpj"), 20);
    VLDocument *document = delegate->openDocument(package);
    ASSERT_NE(document, nullptr);
    MainWindowController *controller = delegate->windowControllerForDocument(document);
    ASSERT_NE(controller, nullptr);
    const qint64 added = document->project()->addNewTask(kTaskKind, -1);
    document->updateChangeCount(VLDocument::kChangeDone);
    ASSERT_TRUE(waitFor([&] { return !document->undoManager()->recordMemo()->isEmpty(); }));
    const QMap<QString, QByteArray> saved = filesUnder(package);
    const QString exports = path(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(exports));

    enum class Command { Save, Export };
    const struct
    {
        const char *name;
        Stage stage;
        Command command;
        ExportFormats::Format format;
        const char *file;
    } cases[] = {
        {"taking the plan to save it", Stage::Take, Command::Save, ExportFormats::MicrosoftProjectXML, "Plan.vpj"},
        {"encoding the saved plan", Stage::Write, Command::Save, ExportFormats::MicrosoftProjectXML, "Plan.vpj"},
        {"taking the plan to export it", Stage::Take, Command::Export, ExportFormats::MicrosoftProjectXML, "Old.xml"},
        {"writing the XML file", Stage::Write, Command::Export, ExportFormats::MicrosoftProjectXML, "Old.xml"},
        {"writing the archive", Stage::Write, Command::Export, ExportFormats::Archive, "Old.vpjz"},
    };
    const auto run = [&](Command command, ExportFormats::Format format, const QString &target) {
        if (command == Command::Save) {
            controller->saveAction()->trigger();
            return waitFor([&] { return !document->isSaving(); });
        }
        panels->exportAnswers.push_back({target, format, ExportFormats::ChartAndOutline});
        controller->fileMenu()->itemExport()->trigger();
        waitForBackgroundExports();
        return true;
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QString::fromUtf8(c.file);
        const QString target = c.command == Command::Save ? package : exports + QLatin1Char('/') + file;
        if (c.command == Command::Export) {
            QFile old(target);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        const QMap<QString, QByteArray> exported = filesUnder(exports);
        int refused = 0;
        MemoryShortage::setProbeForTesting([&](Stage stage) {
            if (stage == c.stage && refused++ == 0)
                throw std::bad_alloc();
        });
        panels->alerts.clear();
        ASSERT_TRUE(run(c.command, c.format, target));
        MemoryShortage::setProbeForTesting({});
        EXPECT_EQ(refused, 1);
        ASSERT_EQ(panels->alerts.size(), 2) << panels->alerts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(panels->alerts[0].contains(c.command == Command::Save ? QStringLiteral("could not be saved")
                                                                          : QStringLiteral("could not be exported")))
            << panels->alerts[0].toStdString();
        EXPECT_TRUE(panels->alerts[1].startsWith(QStringLiteral("There is not enough memory to write “%1”").arg(file)))
            << panels->alerts[1].toStdString();

        EXPECT_EQ(delegate->windowControllers().size(), 1);
        EXPECT_TRUE(document->isDocumentEdited());
        EXPECT_TRUE(controller->window()->isWindowModified());
        EXPECT_NE(document->project()->taskFromID(added), nullptr);
        EXPECT_EQ(filesUnder(package), saved);
        EXPECT_EQ(filesUnder(exports), exported);
    }

    // With memory the same commands write, and the package holds the edit.
    panels->alerts.clear();
    for (const auto &c : cases) {
        if (c.command == Command::Export) {
            ASSERT_TRUE(run(c.command, c.format, exports + QLatin1Char('/') + QString::fromUtf8(c.file)));
        }
    }
    ASSERT_TRUE(run(Command::Save, ExportFormats::MicrosoftProjectXML, package));
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(document->isDocumentEdited());
    for (const char *file : {"Old.xml", "Old.vpjz"})
        EXPECT_GT(QFileInfo(exports + QLatin1Char('/') + QString::fromUtf8(file)).size(), 3) << file;
    VLDocument reread;
    QString error;
    ASSERT_TRUE(reread.readFromURL(package, &error)) << error.toStdString();
    EXPECT_NE(reread.project()->taskFromID(added), nullptr);
}

// A recovery copy whose records cannot be taken for want of memory is told once with the reason, is
// not tried again until the next edit (which would press the memory to its end again), and then holds
// both edits.
TEST_F(MemoryShortageTest, ARecoveryCopyThatRunsOutOfMemoryIsToldAndWrittenAtTheNextEdit)
{
    delegate->setAutosaveDelay(20);
    MainWindowController *controller = openUntitled();
    ASSERT_NE(controller, nullptr);
    VLDocument *document = controller->document();
    int refused = 0;
    MemoryShortage::setProbeForTesting([&](Stage stage) {
        if (stage == Stage::Take && refused++ == 0)
            throw std::bad_alloc();
    });
    const qint64 added = document->project()->addNewTask(kTaskKind, -1);
    document->updateChangeCount(VLDocument::kChangeDone);
    ASSERT_TRUE(waitFor([&] { return refused > 0 && !panels->alerts.isEmpty(); }));
    // Not tried again on its own.
    QElapsedTimer quiet;
    quiet.start();
    while (quiet.elapsed() < 200)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(refused, 1);
    EXPECT_FALSE(document->isAutosavePending());

    const qint64 next = document->project()->addNewTask(kTaskKind, -1);
    document->updateChangeCount(VLDocument::kChangeDone);
    ASSERT_TRUE(waitFor([&] {
        return refused > 1 && QFileInfo::exists(document->recoveryURL()) && !document->isAutosaveWriting();
    }));
    MemoryShortage::setProbeForTesting({});
    const QString copy = document->recoveryURL();

    ASSERT_EQ(panels->alerts.size(), 2) << panels->alerts.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(panels->alerts[0].startsWith(QStringLiteral("No recovery copy"))) << panels->alerts[0].toStdString();
    EXPECT_TRUE(panels->alerts[1].contains(QStringLiteral("not enough memory"))) << panels->alerts[1].toStdString();
    EXPECT_TRUE(document->isDocumentEdited());
    VLDocument recovered;
    QString error;
    ASSERT_TRUE(recovered.readFromURL(copy, &error)) << error.toStdString();
    EXPECT_NE(recovered.project()->taskFromID(added), nullptr);
    EXPECT_NE(recovered.project()->taskFromID(next), nullptr);
}

} // namespace
