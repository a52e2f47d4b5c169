// The Gantt pane on a plan of 10,000 tasks and 100 resources of which 7 are shown: one scroll step
// of the chart with its repaint (the header and labels follow), and the load row of one resource
// after one of its assignments changed.
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/gantt_pane_bench
#include <benchmark/benchmark.h>

#include "chart/pane/GanttView.h"
#include "chart/axis/GanttHeaderView.h"
#include "chart/pane/GanttScrollViews.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/load/ResourceLoadView.h"
#include "chart/load/ResourceRow.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "model/Task.h"

#include <QApplication>
#include <QImage>

#include <memory>

namespace {

const Date kToday = Date(788947200.0);

struct Pane
{
    std::unique_ptr<VLDocument> document;
    std::unique_ptr<ProjectViewController> pane;
    QList<qint64> resources;
    qint64 changedTask = -1;
};

std::unique_ptr<Pane> makePane()
{
    setDateClockForTesting(kToday);
    auto made = std::make_unique<Pane>();
    made->document = std::make_unique<VLDocument>();
    VLDocument *document = made->document.get();
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Generated"), document);
    const Date origin = *project->startDate();
    project->setEndDateValue(origin.addingTimeInterval(400.0 * 86400.0));
    for (int i = 0; i < 100; ++i)
        made->resources.append(project->addResource());
    project->lockDrawing();
    for (int i = 0; i < 10000; ++i) {
        auto *task = dynamic_cast<Task *>(project->taskFromID(project->addNewTask(kTaskKind, -1)));
        const Date start = origin.addingTimeInterval(double((i / 10) % 250) * 86400.0);
        task->setStartDateValue(start);
        task->setEndDateValue(start.addingTimeInterval(2.0 * 86400.0));
        if (i % 10 == 0) {
            task->addResourceWithID(made->resources.at((i / 10) % 100));
            if (made->changedTask < 0 && (i / 10) % 100 == 3)
                made->changedTask = task->uniqueID();
        }
    }
    project->unlockDrawing();
    project->setShowingResources(made->resources.mid(0, 7));
    made->pane = std::make_unique<ProjectViewController>(document);
    made->pane->setAttribute(Qt::WA_DontShowOnScreen);
    made->pane->resize(1400, 900);
    made->pane->show();
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    return made;
}

std::unique_ptr<Pane> &sharedPane()
{
    static std::unique_ptr<Pane> shared;
    return shared;
}

Pane &pane()
{
    std::unique_ptr<Pane> &shared = sharedPane();
    if (!shared) {
        shared = makePane();
        // The pane's widgets go while the application object still exists.
        qAddPostRoutine([] { sharedPane().reset(); });
    }
    return *shared;
}

// One wheel step down or up (60 points) through the middle of the plan, with the chart's and the
// header area's repaint.
void BM_ScrollStepRepaint(benchmark::State &state)
{
    Pane &own = pane();
    GanttView *canvas = own.pane->ganttView();
    QWidget *header = own.pane->headerScrollView();
    canvas->setContentOffset(QPointF(2000.0, 150000.0));
    // Painted into one reused picture, as into the window's backing store.
    QImage chartImage(canvas->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QImage headerImage(header->size(), QImage::Format_ARGB32_Premultiplied);
    bool down = true;
    for (auto _ : state) {
        const QPointF at = canvas->contentOffset();
        canvas->setContentOffset(QPointF(at.x() + (down ? 40.0 : -40.0), at.y() + (down ? 60.0 : -60.0)));
        down = !down;
        canvas->viewport()->render(&chartImage);
        header->render(&headerImage);
        benchmark::DoNotOptimize(chartImage.bits());
    }
}
BENCHMARK(BM_ScrollStepRepaint)->Unit(benchmark::kMillisecond);

// One assignment of a shown resource changes its units; its load row follows, reusing its bars.
void BM_LoadRowAfterAssignmentChange(benchmark::State &state)
{
    Pane &own = pane();
    Project *project = own.document->project();
    auto *task = dynamic_cast<Task *>(project->taskFromID(own.changedTask));
    const qint64 resource = own.resources.at(3);
    RSRowsOrganizer *keeper = own.pane->headerScrollView()->resourceView()->rowOrganizer();
    bool half = true;
    for (auto _ : state) {
        task->setAssignment(half ? 50.0 : 100.0, resource);
        half = !half;
        keeper->reDrawAllResource(resource);
    }
    state.counters["bars"] = double(keeper->rowsToResourceIDs().value(resource)->periodViewArray().size());
}
BENCHMARK(BM_LoadRowAfterAssignmentChange)->Unit(benchmark::kMillisecond);

// The row refresh alone, the model's load pieces already recomputed.
void BM_LoadRowRefreshOnly(benchmark::State &state)
{
    Pane &own = pane();
    const qint64 resource = own.resources.at(3);
    RSRowsOrganizer *keeper = own.pane->headerScrollView()->resourceView()->rowOrganizer();
    for (auto _ : state)
        keeper->reDrawAllResource(resource);
}
BENCHMARK(BM_LoadRowRefreshOnly)->Unit(benchmark::kMillisecond);

} // namespace
