// One drag event that moves the first task of a finish-to-start chain of 1,000 and 10,000 tasks:
// the whole event (pointer to model edit, re-date of every successor, critical path, the rows in
// view placed again and one screen painted), the model's part alone, and the chart's part alone.
// The chart's share is the whole less the model's.
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/chart_mouse_bench
#include <benchmark/benchmark.h>

#include "../GeneratedChain.h"

#include "chart/axis/DrawingNetForProject.h"
#include "chart/pane/GanttView.h"
#include "chart/bars/PGRow.h"
#include "chart/mouse/RowMouseTracking.h"
#include "chart/rows/RowOrganizer.h"
#include "model/ProjectSettings.h"
#include "scheduling/WeekScheduleEnvironment.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include <memory>

namespace {

const Date kToday = Date(788947200.0);

struct Chart
{
    std::unique_ptr<VLDocument> document;
    std::unique_ptr<GanttView> view;
    std::unique_ptr<RowOrganizer> keeper;
    RowMouseTracking *tracking = nullptr;
    qint64 first = -1;
    QImage screen{QSize(1200, 700), QImage::Format_ARGB32_Premultiplied};

    explicit Chart(int count)
    {
        setDateClockForTesting(kToday);
        document = std::make_unique<VLDocument>();
        document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
        Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Chain"), document.get());
        project->lockDrawing();
        first = benchplan::extendChain(project, document.get(), count).front();
        project->unlockDrawing();
        project->reloadTasks();
        document->projectSettings()->setTimeMode(kTimeModeDay);
        document->projectSettings()->setHorizontalScale(72.0f);
        view = std::make_unique<GanttView>(document.get());
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(screen.size());
        view->show();
        QCoreApplication::processEvents();
        keeper = std::make_unique<RowOrganizer>(document.get(), view->canvasScene(), view.get());
        keeper->hooks().visibleRect = [this] { return view->documentVisibleRect(); };
        view->startConfiguration();
        keeper->reBuildAllRows();
        keeper->drawAllRows();
        view->fitAllParentViewsToContent();
        tracking = new RowMouseTracking(view.get(), keeper.get());
    }
    ~Chart()
    {
        keeper.reset();
        view.reset();
    }

    void send(QEvent::Type type, QPointF scenePoint)
    {
        const QPoint at = view->mapFromScene(scenePoint);
        QMouseEvent event(type, at, view->viewport()->mapToGlobal(at),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(view->viewport(), &event);
    }
    // The rows in view placed again from the model: the layout of one event.
    void layoutRowsInView()
    {
        const QRectF visible = view->documentVisibleRect();
        for (double y = std::max(visible.top(), RowOrganizer::kHeaderHeight); y < visible.bottom();
             y += keeper->rowHeight()) {
            if (PGRow *row = keeper->rowAtPoint(QPointF(0.0, y + 1.0)))
                row->framesRefreshment();
        }
    }
    void paint()
    {
        QPainter painter(&screen);
        view->canvasScene()->render(&painter, QRectF(QPointF(), screen.size()), view->documentVisibleRect());
    }
    QPointF grab() const
    {
        const PGRow *row = keeper->rowForTaskID(first);
        return QPointF(row->taskViewObject()->frame().x() + 30.0, row->frame().center().y());
    }
};

// Drags the first task's bar back and forth by an hour: each iteration one drag event, the rows in
// view placed again and one screen painted.
void dragBackAndForth(benchmark::State &state, Chart &chart)
{
    const QPointF from = chart.grab();
    chart.send(QEvent::MouseButtonPress, from);
    chart.send(QEvent::MouseMove, from + QPointF(1.0, 0.0));
    const double hour = chart.view->pixelsPerWorkingHour();
    int step = 0;
    for (auto _ : state) {
        chart.send(QEvent::MouseMove, from + QPointF(hour * double(1 + step++ % 2), 0.0));
        chart.layoutRowsInView();
        chart.paint();
    }
    chart.send(QEvent::MouseButtonRelease, from);
}

void BM_DragEventWhole(benchmark::State &state)
{
    Chart chart(int(state.range(0)));
    const Date start = *chart.document->project()->taskFromID(chart.first)->startDate();
    dragBackAndForth(state, chart);
    // Proof that the events moved the task: its start after the last one, in hours from the first.
    const TaskProtocolMTG *task = chart.document->project()->taskFromID(chart.first);
    state.counters["moved_h"] = task->startDate()->timeIntervalSinceDate(start) / 3600.0;
}
BENCHMARK(BM_DragEventWhole)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The model's part: the same start dates set on the task directly.
void BM_DragEventModel(benchmark::State &state)
{
    Chart chart(int(state.range(0)));
    TaskProtocolMTG *task = chart.document->project()->taskFromID(chart.first);
    const Date start = *task->startDate();
    int step = 0;
    for (auto _ : state)
        task->startDate(start.addingTimeInterval(3600.0 * double(1 + step++ % 2)));
}
BENCHMARK(BM_DragEventModel)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The chart's part: the event's lookups and conversions with the task pinned, the rows in view
// placed again and one screen painted.
void BM_DragEventChart(benchmark::State &state)
{
    Chart chart(int(state.range(0)));
    chart.document->project()->taskFromID(chart.first)->isStartDateConstant(true);
    dragBackAndForth(state, chart);
}
BENCHMARK(BM_DragEventChart)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace
