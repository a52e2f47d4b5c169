// The reports window on a large plan, as File > Reports… opens it from the document window.
//  - OpenReports: the window made and shown with the short task report, up to its first paint.
//  - SelectReport: one segment chosen (0 short, 1 full, 2 resources) in the open window, the page
//    built and painted.
// Targets: 1,000 tasks under 0.3 s, 10,000 tasks under 2 s, each.
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/reports_bench
#include <benchmark/benchmark.h>

#include "GeneratedChain.h"
#include "SharedDelegate.h"

#include "app/startup/AppDelegate.h"
#include "app/window/MainWindowController.h"
#include "app/startup/ShellPanels.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/Staff.h"
#include "print/ReportsWindowController.h"
#include "model/TaskProtocol.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QMainWindow>

#include <map>

namespace {

class DiscardingPanels : public ShellPanels
{
public:
    Review reviewChanges(QWidget *, const QString &) override { return Review::Discard; }
};

AppDelegate &delegate()
{
    return benchapp::sharedDelegate([]() -> std::unique_ptr<ShellPanels> { return std::make_unique<DiscardingPanels>(); });
}

// A window on a generated chain of `count` tasks with twenty people, each on every tenth task.
MainWindowController *window(int count)
{
    static std::map<int, MainWindowController *> windows;
    MainWindowController *&made = windows[count];
    if (made)
        return made;
    VLDocument *document = delegate().newDocument();
    Project *project = document->project();
    project->lockDrawing();
    const std::vector<qint64> ids = benchplan::extendChain(project, document, count);
    for (int person = 0; person < 20; ++person) {
        const qint64 id = project->addResource();
        dynamic_cast<Staff *>(project->resourceFromID(id))->setTitleValue(QStringLiteral("Person %1").arg(person + 1));
        for (size_t i = size_t(person); i < ids.size(); i += 10)
            project->taskFromID(ids[i])->addResourceWithID(id);
    }
    project->unlockDrawing();
    made = delegate().windowControllerForDocument(document);
    QApplication::processEvents();
    return made;
}

// Runs the events until the page was painted once more.
void paintPage(ReportsWindowController *reports)
{
    QWidget *page = reports->findChild<QAbstractScrollArea *>(QStringLiteral("reportsWebView"))->viewport();
    page->repaint();
    QApplication::processEvents();
}

void closeReports(MainWindowController *controller)
{
    if (ReportsWindowController *reports = controller->reportsWindowController()) {
        reports->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

void BM_OpenReports(benchmark::State &state)
{
    MainWindowController *controller = window(int(state.range(0)));
    for (auto _ : state) {
        controller->showReports();
        paintPage(controller->reportsWindowController());
        state.PauseTiming();
        closeReports(controller);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenReports)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SelectReport(benchmark::State &state)
{
    MainWindowController *controller = window(int(state.range(0)));
    controller->showReports();
    ReportsWindowController *reports = controller->reportsWindowController();
    paintPage(reports);
    for (auto _ : state) {
        reports->reportsViewController()->selectReport(int(state.range(1)));
        paintPage(reports);
    }
    closeReports(controller);
}
BENCHMARK(BM_SelectReport)
    ->ArgsProduct({{1000, 10000}, {0, 1, 2}})
    ->Unit(benchmark::kMillisecond);

} // namespace
