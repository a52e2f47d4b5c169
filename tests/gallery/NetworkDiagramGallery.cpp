/*
 * Draws one sample plan as a network diagram, once as the pane on screen and once as a printed
 * page. makeDiagram() fills a document supplied by the test and returns a pane showing it, so the
 * document must outlive the pane. Both tests hold the clock at a fixed time while they work. They
 * also run queued deletions before the document goes away.
 */
#include "Gallery.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/ResourceProtocolGSME.h"
#include "network/NDTaskView.h"
#include "network/NetworkDiagramOrganizer.h"
#include "network/NetworkDiagramPrinting.h"
#include "network/NetworkDiagramView.h"
#include "model/CriticalPaths.h"
#include "model/Group.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "print/PrintDocumentCopy.h"
#include "testsupport/TestSupport.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// A small release plan: design, a group of two parallel builds, tests, a milestone; one resource;
// the critical path shown and one node selected.
QWidget *makeDiagram(VLDocument &document)
{
    using testsupport::localDate;
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Release"), &document);
    project->setStartDateValue(localDate(2026, 3, 2, 8, 0));
    // Clears out whatever tasks the new project starts with, leaving just the ones added below.
    // keys() gives a separate list, so removing tasks does not disturb the loop.
    for (qint64 id : project->tasks().keys())
        project->removeTask(id);
    // Returns the new id, which later calls pass as `after` and which the links below use as an
    // end point.
    auto add = [&](int kind, qint64 after, const QString &title) {
        const qint64 id = project->addNewTask(kind, after);
        project->taskFromID(id)->setTitle(title);
        return id;
    };
    const qint64 design = add(kTaskKind, -1, QStringLiteral("Design the release"));
    const qint64 build = add(kGroupKind, design, QStringLiteral("Build"));
    const qint64 server = add(kTaskKind, build, QStringLiteral("Server"));
    const qint64 client = add(kTaskKind, server, QStringLiteral("Client application with a long title that wraps"));
    const qint64 test = add(kTaskKind, build, QStringLiteral("Test"));
    const qint64 docs = add(kTaskKind, test, QStringLiteral("Documentation"));
    const qint64 ship = add(kMileStoneKind, docs, QStringLiteral("Ship"));
    // Puts the client task into the group if adding it after `server` did not already do so.
    if (TaskProtocolMTG *c = project->taskFromID(client); c && c->father() != build)
        c->father(build);
    Relation::createDefaultFrom(design, server, &document);
    Relation::createDefaultFrom(design, client, &document);
    Relation::createDefaultFrom(server, test, &document);
    Relation::createDefaultFrom(client, test, &document);
    Relation::createDefaultFrom(test, ship, &document);
    Relation::createDefaultFrom(design, docs, &document);
    Relation::createDefaultFrom(docs, ship, &document);
    // The duration is set through Task, hence the cast from the type taskFromID() returns. The
    // value is in seconds: 3 * 8 * 3600 = 86400, or three days of eight hours.
    if (auto *longer = dynamic_cast<Task *>(project->taskFromID(client)))
        longer->duration(3 * 8 * 3600.0);
    const qint64 ada = project->addResource();
    project->resourceFromID(ada)->setTitle(QStringLiteral("Ada"));
    project->taskFromID(server)->addResourceWithID(ada);
    document.projectSettings()->criticalPath()->setEnabled(true);
    // Runs once the tasks, links and the longer duration are in place, so the path is worked out
    // from the finished plan.
    project->calculatingCriticalPath(true);
    document.editingOrganizer()->setSelectedTaskID({test});

    // The pane has no parent, so ownership passes to the caller. It holds on to the document by
    // plain pointer and has to be deleted first.
    auto *pane = new NetworkDiagramViewController;
    pane->setDocument(&document);
    return pane;
}

} // namespace

TEST(NetworkDiagramGallery, SamplePlanWithSelectionAndCriticalPath)
{
    // One hour after the plan starts. With a fixed clock the picture does not change with the day
    // of the run.
    setDateClockForTesting(testsupport::localDate(2026, 3, 2, 9, 0));
    // Declared outside the callback, so that the document is still there after the callback
    // returns and the pane is drawn.
    std::unique_ptr<VLDocument> document;
    gallery::shoot(
        QStringLiteral("network-diagram"),
        [&] {
            document = std::make_unique<VLDocument>();
            return makeDiagram(*document);
        },
        QSize(1300, 760));
    // Runs deletions queued with deleteLater() now, while the document they may still refer to
    // exists.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    document.reset();
    setDateClockForTesting(std::nullopt);
}

// The first printed page of the sample plan at 80 %, with the page header and footer.
TEST(NetworkDiagramGallery, PrintedPage)
{
    setDateClockForTesting(testsupport::localDate(2026, 3, 2, 9, 0));
    VLDocument document;
    std::unique_ptr<QWidget> pane(makeDiagram(document));
    gallery::shootImage(QStringLiteral("network-diagram-printed"), [&] {
        // The copy is declared before the view, so it is destroyed after it. The view is given
        // both the copy and the original document.
        std::unique_ptr<VLDocument> copy = copyDocumentForPrinting(document);
        PrintInfo info;
        NDPrintView view(copy.get(), &document, info);
        view.printInfo().scalingFactor = 0.8;
        return NetworkDiagramPrinting::renderPage(view, 1, 1.5);
    });
    // The pane was built on `document` and must go first. Objects it queued for deletion are then
    // removed before the document leaves scope.
    pane.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    setDateClockForTesting(std::nullopt);
}
