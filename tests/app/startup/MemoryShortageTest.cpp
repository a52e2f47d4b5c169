// An open that cannot get the memory it needs stops with the reason and takes nothing else with it.
#include "../ShellFixture.h"

#include "document/SharedRecordSerializingFactory.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "model/TaskProtocol.h"
#include "platform/MemoryShortage.h"
#include "testsupport/LargePlanXml.h"

#include <QElapsedTimer>
#include <QFile>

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
};

// Memory that runs out at any stretch of an open (the read on its worker, the plan's build or import,
// the window's first drawing, the records made ahead for the first edit) ends that open with an
// alert that says so: its window goes with everything it held, so the package opens again once there
// is memory, and another window keeps its unsaved work and goes on being edited.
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
    } cases[] = {
        {"reading the package", Stage::Read, package},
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
            if (stage == c.stage && refused++ == 0)
                throw std::bad_alloc();
        });
        panels->alerts.clear();
        delegate->openDocument(c.file);
        ASSERT_TRUE(waitFor([&] { return refused > 0 && delegate->windowControllers().size() == 1; }));
        MemoryShortage::setProbeForTesting({});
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

} // namespace
