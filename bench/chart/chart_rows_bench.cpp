// The chart's rows on generated plans of 1,000 and 10,000 tasks: one big summary task of a tenth of
// the plan and 100 small collapsed summary tasks. From a loaded model to the first painted frame,
// from opening the package to the first frame, a full reload of the rows, painting one screen,
// collapsing the big summary task, and the chart's memory per task.
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/chart_rows_bench
#include <benchmark/benchmark.h>

#include "chart/axis/ChartAxis.h"
#include "chart/bars/PGRow.h"
#include "chart/rows/RowOrganizer.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/Group.h"
#include "model/Task.h"
#include "scheduling/WeekScheduleEnvironment.h"

#include <QGraphicsScene>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <malloc.h>

#include <memory>

namespace {

// Fixed clock value, handed to setDateClockForTesting before a document is built, so that a
// generated plan does not depend on the day of the run.
const Date kToday = Date(788947200.0);
const QSize kScreen(1400, 900);

// Plain calendar time at 10 pixels per hour: the canvas' own axis is measured elsewhere.
class BenchAxis : public ChartAxis
{
public:
    explicit BenchAxis(Date origin) : m_origin(origin) {}
    // 360 seconds make one pixel, so an hour is 3600 / 360 = 10 pixels, which has to agree with
    // pixelsPerWorkingHour(). Dates before the origin give a negative x.
    double xForDate(Date date) const override { return date.timeIntervalSinceDate(m_origin) / 360.0; }
    // Clamped to the canvas, unlike xForDate: x = -5 gives the origin, and anything past 200000
    // gives the origin plus 20,000 hours.
    Date dateForX(double x) const override { return m_origin.addingTimeInterval(std::clamp(x, 0.0, kWidth) * 360.0); }
    double pixelsPerWorkingHour() const override { return 10.0; }
    double canvasWidth() const override { return kWidth; }

private:
    static constexpr double kWidth = 200000.0;
    Date m_origin;
};

struct Plan
{
    std::unique_ptr<VLDocument> document;
    qint64 bigGroup = -1;
};

// Every kind except kGroupKind makes a Task. A father of -1 puts the item at the top level.
qint64 add(Project *project, VLDocument *document, int kind, qint64 father, int index)
{
    std::unique_ptr<TaskProtocolMTG> item;
    if (kind == kGroupKind)
        item = Group::initWithDefaultsAndTitle(QStringLiteral("Group %1").arg(index), -1, father, document);
    else
        item = Task::initWithDefaultsAndTitle(QStringLiteral("Task %1").arg(index), -1, father, document);
    const qint64 id = project->addTask(std::move(item));
    // The item was moved into the project and is null by now, so the father is set on the task
    // looked up by its ID.
    project->taskFromID(id)->father(father);
    return id;
}

// Replaces whatever the project holds with the test plan. The total equals `count` from 223 up;
// below that the minimum of 100 small tasks makes the plan larger than asked for.
void generate(VLDocument *document, Project *project, int count, Plan *plan)
{
    for (qint64 id : project->tasks().keys())
        project->removeTask(id);
    project->lockDrawing();
    int index = 0;
    const int bigChildren = count / 10;
    const qint64 big = add(project, document, kGroupKind, -1, index++);
    for (int i = 0; i < bigChildren; ++i)
        add(project, document, kTaskKind, big, index++);
    // The rest fills 100 small summary tasks, so that the plan holds exactly `count` items.
    const int rest = std::max(100, count - 1 - bigChildren - 100);
    for (int g = 0; g < 100; ++g) {
        const qint64 small = add(project, document, kGroupKind, -1, index++);
        // The remainder goes one task each to the first groups. For 1,000 items: rest = 1000 - 1 -
        // 100 - 100 = 799, so 99 groups get 8 tasks and the last gets 7.
        const int children = rest / 100 + (g < rest % 100 ? 1 : 0);
        for (int i = 0; i < children; ++i)
            add(project, document, kTaskKind, small, index++);
        dynamic_cast<Group *>(project->taskFromID(small))->setCollapsedInUI(true);
    }
    project->unlockDrawing();
    project->formWBSStrings();
    // Spread the bars over the axis so that a screen shows a mix of them.
    const Date origin = *project->startDate();
    // Starts repeat every 300 positions: position 299 begins 299 hours after the origin, at x =
    // 2990 on BenchAxis, and position 300 is back at 0. Groups get no date here.
    for (const auto &[id, item] : project->allTasks()) {
        if (item->isGroup())
            continue;
        item->setStartDateValue(origin.addingTimeInterval(double(item->currentPosition() % 300) * 3600.0));
    }
    project->reloadTasks();
    if (plan)
        plan->bigGroup = big;
}

// The clock is set before the document exists, and the calendar is installed before the project is
// created in it.
std::unique_ptr<Plan> makePlan(int count)
{
    setDateClockForTesting(kToday);
    auto plan = std::make_unique<Plan>();
    plan->document = std::make_unique<VLDocument>();
    plan->document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Generated"), plan->document.get());
    generate(plan->document.get(), project, count, plan.get());
    return plan;
}

// The chart of one document: scene, axis and row keeper.
struct Chart
{
    // The document must outlive the chart and its project must have a start date. The keeper is
    // given pointers to scene and axis, so it is declared after them: built last, destroyed first.
    explicit Chart(VLDocument *document)
        : axis(*document->project()->startDate()), keeper(document, &scene, &axis)
    {
        // The same rectangle that firstFrame refreshes the labels for and paintScreen renders;
        // change all three together.
        keeper.hooks().visibleRect = [] { return QRectF(QPointF(0, 34), QSizeF(kScreen)); };
    }
    ~Chart() { keeper.hooks() = {}; }
    QGraphicsScene scene;
    BenchAxis axis;
    RowOrganizer keeper;
};

QImage paintScreen(QGraphicsScene &scene)
{
    // A new QImage holds undefined pixels, hence the fill. Allocation and fill count in every
    // measurement that paints.
    QImage image(kScreen, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    const QRectF area(QPointF(0, 34), QSizeF(kScreen));
    scene.render(&painter, QRectF(QPointF(0, 0), QSizeF(kScreen)), area);
    return image;
}

// The steps build on each other: rows are built, then drawn, then connected, then labelled for the
// visible area, and only then painted.
void firstFrame(Chart &chart)
{
    chart.keeper.reBuildAllRows();
    chart.keeper.drawAllRows();
    chart.keeper.reBuildConnections();
    chart.keeper.refreshTaskInfoViewsForRect(QRectF(QPointF(0, 34), QSizeF(kScreen)));
    benchmark::DoNotOptimize(paintScreen(chart.scene));
}

void BM_LoadedModelToFirstFrame(benchmark::State &state)
{
    auto plan = makePlan(int(state.range(0)));
    std::unique_ptr<Chart> chart;
    for (auto _ : state) {
        state.PauseTiming();
        // The previous chart is torn down off the clock; in the first iteration there is none.
        chart.reset();
        state.ResumeTiming();
        chart = std::make_unique<Chart>(plan->document.get());
        firstFrame(*chart);
    }
    state.counters["rows"] = double(chart->keeper.rows().size());
}
BENCHMARK(BM_LoadedModelToFirstFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_OpenPackageToFirstFrame(benchmark::State &state)
{
    setDateClockForTesting(kToday);
    QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Generated.vpj"));
    {
        // This document sets no WeekScheduleEnvironment, unlike makePlan, so the two first-frame
        // timings differ in more than the reading of the file. The block closes it before anything
        // is opened.
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        generate(document.get(), document->project(), int(state.range(0)), nullptr);
        if (!document->saveToURL(package))
            state.SkipWithError("save failed");
    }
    std::unique_ptr<Chart> chart;
    std::unique_ptr<VLDocument> opened;
    for (auto _ : state) {
        state.PauseTiming();
        // The chart goes before the document it was built on.
        chart.reset();
        opened.reset();
        state.ResumeTiming();
        opened = std::make_unique<VLDocument>();
        if (!opened->readFromURL(package)) {
            state.SkipWithError("open failed");
            // SkipWithError does not leave the loop by itself.
            break;
        }
        chart = std::make_unique<Chart>(opened.get());
        firstFrame(*chart);
    }
    // `opened` is declared after `chart` and would be destroyed first, so the chart is released
    // here by hand.
    chart.reset();
}
BENCHMARK(BM_OpenPackageToFirstFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_ReloadAllRows(benchmark::State &state)
{
    auto plan = makePlan(int(state.range(0)));
    Chart chart(plan->document.get());
    // The first build stays outside the timing; the loop measures rebuilding over existing rows,
    // without labels or painting.
    firstFrame(chart);
    for (auto _ : state) {
        chart.keeper.reBuildAllRows();
        chart.keeper.drawAllRows();
        chart.keeper.reBuildConnections();
    }
}
BENCHMARK(BM_ReloadAllRows)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_PaintOneScreen(benchmark::State &state)
{
    auto plan = makePlan(int(state.range(0)));
    Chart chart(plan->document.get());
    firstFrame(chart);
    for (auto _ : state)
        benchmark::DoNotOptimize(paintScreen(chart.scene));
}
BENCHMARK(BM_PaintOneScreen)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The big summary task holds a tenth of the plan; 100 other summary tasks stay collapsed.
void BM_CollapseBigGroup(benchmark::State &state)
{
    auto plan = makePlan(int(state.range(0)));
    Chart chart(plan->document.get());
    firstFrame(chart);
    PGRow *row = chart.keeper.rowForTaskID(plan->bigGroup);
    // Nothing restores the group between iterations: each click starts from the state the last one
    // left, and the row pointer is fetched once for all of them.
    for (auto _ : state)
        chart.keeper.groupCollapsingButtonClicked(row);
    state.counters["group_rows"] = double(state.range(0) / 10);
}
BENCHMARK(BM_CollapseBigGroup)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// Heap held by the chart (scene, rows, bars, labels of one screen) beyond the model, per task.
void BM_ChartMemoryPerTask(benchmark::State &state)
{
    auto plan = makePlan(int(state.range(0)));
    double perTask = 0.0;
    for (auto _ : state) {
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        auto chart = std::make_unique<Chart>(plan->document.get());
        firstFrame(*chart);
        // The painted image is already freed here, so it is not counted. From the second round on,
        // anything an earlier chart left allocated is part of `before`.
        const size_t after = mallinfo2().uordblks;
        // Overwritten each round, so the counter reports the last one.
        perTask = double(after - before) / double(state.range(0));
        state.PauseTiming();
        chart.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_task"] = perTask;
}
BENCHMARK(BM_ChartMemoryPerTask)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
