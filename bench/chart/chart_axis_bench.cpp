// The chart's axis: building it, a zoom step with every bar and connector laid out again, date-to-x,
// and the growth check of a task change.
#include "chart/axis/DrawingNetForProject.h"
#include "chart/pane/GanttView.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/NotificationCenter.h"
#include "model/Task.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// Stands in for the row keeper: a redraw places every bar (both ends) and every connector (both
// ends, 1.3 per task) on the axis, as the rows and connectors do through the axis seam.
class LayoutRows : public RowOrganizerInterface
{
public:
    LayoutRows(const Project *project, const ChartAxis *axis) : m_axis(axis)
    {
        for (const auto &[id, task] : project->allTasks())
            m_tasks.push_back(task.get());
    }
    int rowCount() const override { return int(m_tasks.size()); }
    int visibleRowCount() const override { return int(m_tasks.size()); }
    bool hasRowForTask(qint64) const override { return true; }
    void reDrawAllRow() override
    {
        for (const TaskProtocolMTG *task : m_tasks)
            sink += m_axis->xForDate(*task->startDate()) + m_axis->xForDate(*task->endDate());
    }
    void reBuildConnections() override
    {
        const size_t connectors = m_tasks.size() * 13 / 10;
        for (size_t i = 0; i < connectors; ++i) {
            const TaskProtocolMTG *from = m_tasks[i % m_tasks.size()];
            const TaskProtocolMTG *to = m_tasks[(i + 1) % m_tasks.size()];
            sink += m_axis->xForDate(*from->endDate()) - m_axis->xForDate(*to->startDate());
        }
    }
    double sink = 0.0;

private:
    const ChartAxis *m_axis;
    std::vector<const TaskProtocolMTG *> m_tasks;
};

// A document with `count` one-day tasks spread over two years from Monday 4 January 2027.
struct Plan
{
    explicit Plan(int count)
    {
        project = Project::initWithDefaultsAndTitle(QStringLiteral("Axis"), &document);
        const Date start = DateLib::dateFromComponents({2027, 1, 4, 8, 0, 0});
        project->setStartDateValue(start);
        project->setEndDateValue(DateLib::adding(CalendarUnit::Year, 2, start));
        project->lockDrawing();
        for (int i = 0; i < count; ++i) {
            const qint64 id = project->addTask(
                Task::initWithDefaultsAndTitle(QStringLiteral("Task %1").arg(i), -1, -1, &document));
            auto *task = dynamic_cast<Task *>(project->taskFromID(id));
            const Date day = DateLib::addingDays((i * 7) % 720, start);
            task->setStartDateValue(day);
            task->setEndDateValue(day.addingTimeInterval(9 * 3600.0));
        }
        project->unlockDrawing();
        canvas = std::make_unique<GanttView>(&document);
        canvas->resize(1200, 800);
        rows = std::make_unique<LayoutRows>(project, canvas.get());
        document.setRowOrganizer(rows.get());
        canvas->startConfiguration();
    }
    ~Plan()
    {
        document.setRowOrganizer(nullptr);
        canvas.reset();
    }
    VLDocument document;
    Project *project = nullptr;
    std::unique_ptr<GanttView> canvas;
    std::unique_ptr<LayoutRows> rows;
};

Plan &plan(int count)
{
    static std::map<int, std::unique_ptr<Plan>> plans;
    auto &slot = plans[count];
    if (!slot)
        slot = std::make_unique<Plan>(count);
    return *slot;
}

// The whole axis anew in day mode: every day measured on the calendar, periods and captions built.
void BM_BuildAxis(benchmark::State &state)
{
    Plan &p = plan(int(state.range(0)));
    p.document.setRowOrganizer(nullptr);
    p.canvas->addNotifications();
    for (auto _ : state) {
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllInGanttView"), {}, &p.document);
        benchmark::DoNotOptimize(p.canvas->periodArray().size());
    }
    p.canvas->removeNotifications();
    p.document.setRowOrganizer(p.rows.get());
    state.counters["periods"] = double(p.canvas->periodArray().size());
}
BENCHMARK(BM_BuildAxis)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// One zoom step in and one out, each rebuilding the axis and placing every bar and connector again.
void BM_ZoomStep(benchmark::State &state)
{
    Plan &p = plan(int(state.range(0)));
    p.document.projectSettings()->setHorizontalScale(72.0f);
    double delta = 2.0;
    for (auto _ : state) {
        p.canvas->changeHorizontalScale(delta);
        delta = -delta;
    }
    benchmark::DoNotOptimize(p.rows->sink);
}
BENCHMARK(BM_ZoomStep)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_DateToX(benchmark::State &state)
{
    Plan &p = plan(1000);
    std::mt19937 random(7);
    const Date start = *p.project->startDate();
    std::vector<Date> dates;
    for (int i = 0; i < 4096; ++i)
        dates.push_back(start.addingTimeInterval(std::uniform_real_distribution<double>(0.0, 700 * 86400.0)(random)));
    size_t i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(p.canvas->xForDate(dates[i++ & 4095]));
}
BENCHMARK(BM_DateToX);

void BM_XToDate(benchmark::State &state)
{
    Plan &p = plan(1000);
    const double width = p.canvas->axisHours() * p.canvas->pixelsPerWorkingHour();
    double x = 0.0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(p.canvas->dateForX(x));
        x = x + 37.7 < width ? x + 37.7 : 0.0;
    }
}
BENCHMARK(BM_XToDate);

// A task change in the middle of the axis: only the end periods are looked at.
void BM_GrowthCheck(benchmark::State &state)
{
    Plan &p = plan(int(state.range(0)));
    qint64 id = -1;
    const Date middle = p.project->startDate()->addingTimeInterval(300 * 86400.0);
    for (const auto &[taskID, task] : p.project->allTasks()) {
        if (*task->startDate() > middle) {
            id = taskID;
            break;
        }
    }
    const Notification change{QStringLiteral("ChangeTask"), id, &p.document};
    for (auto _ : state)
        p.canvas->taskFrameChangedNotificationReceived(change);
    state.counters["periods"] = double(p.canvas->periodArray().size());
}
BENCHMARK(BM_GrowthCheck)->Arg(1000)->Arg(10000);

} // namespace
