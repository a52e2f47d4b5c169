// The real document window on a large plan: a generated Microsoft Project XML file of 10,000 rows
// (one-day tasks in a chain with a cross link from every seventh, a summary heading each phase of 20,
// 100 people, 9,000 assignments to 10 of them) opened through the application delegate as the program
// opens it, with everything the window shows: outline, chart, resource load, inspector placeholders.
// Each action is timed from its input event to the end of the next paint of the window.
//  - StartWithFile: opening the XML file to the window shown, and to its outline and chart painted;
//    first_content_ms and first_resident_MB: time and memory of the process's first opening, as when the
//    program starts with the file (the rest of the process's memory is fresh then, and each new page costs).
//  - ReopenPackage: the same for the package the plan was saved to.
//  - MemoryAfterOpening: memory with the plan open again after that save and those openings.
//  - SelectAll, ClickRowAfterSelectAll, ClickTriangleAfterSelectAll: Ctrl+A in the outline, and one
//    click on a row or a group's disclosure triangle with everything selected.
//  - DragMoveEvent: one mouse move while dragging a bar in the chart; UndoDrag: Ctrl+Z after a drag.
//  - DragMoveUntilIdle: the same move, timed as the process's CPU (every thread) from the event until the
//    event loop is idle: nothing delivered and no timer fired for a while, so the deferred work (timers,
//    queued notifications, idle jobs) and the drawing to the screen are in. It tells most run on the
//    xcb platform under Xvfb, as the program runs (see "On X" below).
//  - YearScale: the time-scale menu's Year (and back to Day, untimed).
//  - StepMemory: heap one drag's undo step adds.
//  - AutosaveStall: the longest the window's event loop is held from an edit through the autosave it
//    brings about (its recovery copy written); Save: an explicit save of the plan, main thread time.
//  - DiagramAfterDrag: the network diagram shown again after a bar was dragged in the chart;
//    FirstReturnToChart: a window's first return from the diagram to the chart, with the cost of that
//    first diagram in its counters; each also At50000.
//  - PreviewFirstPage: File > Print Preview until the preview's first page is drawn; also At50000.
//  - PrintDialogShown: File > Print… until its print dialog shows; also At50000.
//  - PreviewCancelledAtTheEndAt50000: File > Print Preview cancelled at the last step of its layout, the
//    longest stretch without a turn of the loop after the Cancel (the 10,000 rows' layout ends before its
//    progress shows).
//  - DiagramPreviewCancelledAtTheEndAt50000: the same with the network diagram shown.
//  - Fresh/<view>/<rows>: one-off views each timed in a process started for it (see "one-off views in a
//    fresh process" below), so that no earlier window warmed the caches and the heap.
//  - ExportStall: File > Export as Microsoft Project XML (/0) or as an archive (/1), the longest the event
//    loop was held until the file was in place; also At50000.
// Run: TZ=Europe/Berlin QT_QPA_PLATFORM=offscreen ./build/bench/window_bench --benchmark_repetitions=5
//      --benchmark_report_aggregates_only=true
// On X: VELMORA_BENCH_ON_X=1 TZ=Europe/Berlin scripts/with-display.sh --screen 1920x1200x24 ./build/bench/window_bench
//      --benchmark_filter=DragMoveUntilIdle
// With VELMORA_BENCH_KEEP_PLAN=/some/plan.xml it only writes the XML file there, for timing the real
// program on it (VELMORA_BENCH_KEEP_PLAN_ROWS=50000 for another size). With VELMORA_BENCH_KILL_AFTER_OPEN
// set it ends itself right after the window opened,
// so that a heap profiler's "leaked" list is what the open window holds.
#include <benchmark/benchmark.h>

#include "../../tests/testsupport/LargePlanXml.h"
#include "../SharedDelegate.h"
#include "ActivityWatch.h"

#include "app/exchange/BackgroundExport.h"
#include "app/menus/FileMenu.h"
#include "app/startup/AppDelegate.h"
#include "app/window/MainViewController.h"
#include "app/window/MainWindowController.h"
#include "app/menus/WindowCommands.h"
#include "network/NetworkDiagramOrganizer.h"
#include "network/NetworkDiagramView.h"
#include "model/Task.h"
#include "app/startup/ShellPanels.h"
#include "chart/rows/ChartRowKeeper.h"
#include "chart/pane/GanttView.h"
#include "chart/axis/GanttHeaderView.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/ProjectViewController.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/HugePageHeap.h"
#include "platform/NotificationCenter.h"
#include "print/PrintPreview.h"
#include "table/GanttTableModel.h"
#include "table/OutlineViewHideableOutline.h"
#include "print/ReportsWindowController.h"
#include "ui/controls/SegmentView.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>

#include <functional>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QPrintDialog>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QMap>
#include <QPointer>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <malloc.h>
#include <csignal>
#include <cstdio>
#include <ctime>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <memory>
#include <utility>

namespace {

// Edited documents close without a question.
class DiscardingPanels : public ShellPanels
{
public:
    // Save As answers the path set here.
    static QString &savePathToGive()
    {
        static QString path;
        return path;
    }
    QString savePath(QWidget *, const QString &) override { return savePathToGive(); }
    // File > Export answers the request set here.
    static ExportRequest &exportToGive()
    {
        static ExportRequest request;
        return request;
    }
    ExportRequest exportRequest(QWidget *, const QString &) override { return exportToGive(); }
    Review reviewChanges(QWidget *, const QString &) override { return Review::Discard; }
    void alert(QWidget *, const QString &message, const QString &information, const QString &) override
    {
        qWarning("alert: %s %s", qPrintable(message), qPrintable(information));
    }
};

// Counts paints of the widgets of one window (of any window until one is named), and notes which
// widgets painted.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(QWidget *window = nullptr) : m_window(window) { qApp->installEventFilter(this); }
    ~PaintWatch() override { qApp->removeEventFilter(this); }
    void setWindow(QWidget *window) { m_window = window; }
    bool painted(const QWidget *widget) const { return m_painted.contains(widget); }
    int paints = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            auto *widget = static_cast<QWidget *>(watched);
            if (!m_window || widget->window() == m_window) {
                ++paints;
                m_painted.insert(widget);
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    QWidget *m_window = nullptr;
    QSet<const QWidget *> m_painted;
};

// How long the bar of a progress dialog stood still as a person sees it: between two paints of a bar
// that show another filled width or percentage, from its first paint, and from its last change until
// its dialog hid. A bar that moves on its own thread but is not repainted (the loop held) stands still too.
class BarWatch : public QObject
{
public:
    BarWatch()
    {
        m_clock.start();
        qApp->installEventFilter(this);
    }
    ~BarWatch() override { qApp->removeEventFilter(this); }
    // The longest stand so far, the bars still shown counted to now; its percentage in `at`.
    double longestMs(double *at = nullptr)
    {
        const qint64 now = m_clock.nsecsElapsed();
        for (auto it = m_bars.cbegin(); it != m_bars.cend(); ++it) {
            if (it->bar)
                note(now - it->since, it->text);
        }
        if (at)
            *at = m_longestAt;
        return double(m_longest) / 1e6;
    }
    bool sawBar() const { return m_sawBar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            auto *bar = qobject_cast<QProgressBar *>(watched);
            if (bar && qobject_cast<QProgressDialog *>(bar->window())) {
                m_sawBar = true;
                const qint64 now = m_clock.nsecsElapsed();
                // The filled part's width in pixels, as a screen grab tells a move.
                const qint64 span = std::max(1, bar->maximum() - bar->minimum());
                const QString text = bar->text() + QLatin1Char(' ')
                    + QString::number(qint64(bar->value() - bar->minimum()) * bar->width() / span);
                auto found = m_bars.find(bar);
                if (found == m_bars.end()) {
                    m_bars.insert(bar, {text, now, bar});
                } else if (found->text != text) {
                    note(now - found->since, found->text);
                    *found = {text, now, bar};
                }
            }
        } else if (event->type() == QEvent::Hide) {
            if (auto *dialog = qobject_cast<QProgressDialog *>(watched)) {
                const qint64 now = m_clock.nsecsElapsed();
                for (auto it = m_bars.begin(); it != m_bars.end();) {
                    // A bar gone with its dialog ended its stand there too.
                    if (!it->bar || it->bar->window() == dialog) {
                        note(now - it->since, it->text);
                        it = m_bars.erase(it);
                    } else {
                        ++it;
                    }
                }
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    struct Shown
    {
        QString text;
        qint64 since = 0;
        QPointer<QProgressBar> bar;
    };
    void note(qint64 stood, const QString &text)
    {
        // With VELMORA_BENCH_BAR_STANDS set, every stand over 0.4 s is told, for finding the phases.
        static const bool tell = qEnvironmentVariableIsSet("VELMORA_BENCH_BAR_STANDS");
        if (tell && stood > 400000000)
            std::fprintf(stderr, "bar stood %.0f ms at %s\n", double(stood) / 1e6, qPrintable(text));
        if (stood <= m_longest)
            return;
        m_longest = stood;
        QString digits = text.section(QLatin1Char(' '), 0, 0);
        digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
        m_longestAt = digits.toDouble();
    }
    QElapsedTimer m_clock;
    QHash<const QProgressBar *, Shown> m_bars;
    qint64 m_longest = 0;
    double m_longestAt = 0.0;
    bool m_sawBar = false;
};

// Counters of the bars' stands over the iterations: bar_still_ms, the median of each iteration's longest;
// bar_still_max_ms, the longest of all, and bar_still_at, the percentage it stood at.
void noteBarStills(benchmark::State &state, const QList<double> &stills, const QList<double> &stillsAt)
{
    if (stills.isEmpty())
        return;
    QList<double> sorted = stills;
    std::sort(sorted.begin(), sorted.end());
    const qsizetype longest = std::max_element(stills.begin(), stills.end()) - stills.begin();
    state.counters["bar_still_ms"] = sorted.at(sorted.size() / 2);
    state.counters["bar_still_max_ms"] = stills.at(longest);
    state.counters["bar_still_at"] = stillsAt.value(longest);
}

// Runs the event loop until `done` holds; a pass of the loop paints whole, so when it returns after a
// paint the paint has ended.
template<typename Done>
bool spinUntil(Done done, int limitMs = 120000)
{
    QElapsedTimer limit;
    limit.start();
    while (!done()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        if (limit.elapsed() > limitMs)
            return false;
    }
    return true;
}

const QString &planPath()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString file = dir.filePath(QStringLiteral("Large plan.xml"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(largeplan::mspdiPlan()) < 0)
            return QString();
        return file;
    }();
    return path;
}

AppDelegate &delegate()
{
    return benchapp::sharedDelegate([]() -> std::unique_ptr<ShellPanels> { return std::make_unique<DiscardingPanels>(); },
                                    [](AppDelegate &made) {
                                        made.applicationWillFinishLaunching();
                                    });
}

double residentMB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0.0;
}

double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

struct Opened
{
    VLDocument *document = nullptr;
    MainWindowController *controller = nullptr;
    double windowMs = 0.0;
    double contentMs = 0.0;
};

// Opens `path` in a window: the time to the window shown and to its outline and chart painted.
Opened openTimed(const QString &path)
{
    Opened opened;
    PaintWatch watch;
    QElapsedTimer clock;
    clock.start();
    opened.document = delegate().openDocument(path);
    if (!opened.document)
        return opened;
    opened.controller = delegate().windowControllerForDocument(opened.document);
    QWidget *window = opened.controller->window();
    // The open turns the event loop while it builds the window: it may paint before its chart is in.
    spinUntil([&] { return window->isVisible() && watch.paints > 0 && window->findChild<GanttView *>(); });
    opened.windowMs = double(clock.nsecsElapsed()) / 1e6;
    auto *outline = window->findChild<OutlineViewHideableOutline *>();
    auto *chart = window->findChild<GanttView *>();
    if (outline && chart)
        spinUntil([&] { return watch.painted(outline->viewport()) && watch.painted(chart->viewport()); });
    opened.contentMs = double(clock.nsecsElapsed()) / 1e6;
    return opened;
}

void closeWindow(MainWindowController *controller)
{
    controller->window()->close();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The window the actions are timed in, opened once.
struct Window
{
    VLDocument *document = nullptr;
    MainWindowController *controller = nullptr;
    QWidget *window = nullptr;
    OutlineViewHideableOutline *outline = nullptr;
    GanttView *chart = nullptr;
    ChartRowKeeper *rows = nullptr;
    GanttHeaderView *header = nullptr;
    double residentAfterOpen = 0.0;
    double heapAfterOpen = 0.0;
    QString error;

    explicit Window(const QString &path = planPath())
    {
        if (path.isEmpty()) {
            error = QStringLiteral("the plan could not be written");
            return;
        }
        const Opened opened = openTimed(path);
        residentAfterOpen = residentMB();
        heapAfterOpen = heapInUse() / (1024.0 * 1024.0);
        if (qEnvironmentVariableIsSet("VELMORA_BENCH_KILL_AFTER_OPEN"))
            ::raise(SIGKILL);
        adopt(opened);
    }
    // A window opened already.
    explicit Window(const Opened &opened) { adopt(opened); }

    void adopt(const Opened &opened)
    {
        document = opened.document;
        controller = opened.controller;
        if (!controller) {
            error = QStringLiteral("the plan did not open");
            return;
        }
        window = controller->window();
        window->resize(1600, 1000);
        outline = window->findChild<OutlineViewHideableOutline *>();
        chart = window->findChild<GanttView *>();
        header = window->findChild<GanttHeaderView *>();
        auto *pane = window->findChild<ProjectViewController *>();
        rows = pane ? pane->rowOrganizer() : nullptr;
        if (!outline || !chart || !rows || !header)
            error = QStringLiteral("the window lacks its outline or chart");
        window->activateWindow();
        outline->setFocus();
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }

    // Sends what `input` sends and answers the milliseconds to the end of the next paint.
    template<typename Input>
    double timed(Input input)
    {
        QCoreApplication::processEvents();
        PaintWatch watch(window);
        QElapsedTimer clock;
        clock.start();
        input();
        spinUntil([&] { return watch.paints > 0; });
        return double(clock.nsecsElapsed()) / 1e6;
    }

    QPoint rowPoint(int row) const
    {
        const QModelIndex index = outline->model()->index(row, 0);
        const QRect rect = outline->visualRect(index);
        return QPoint(rect.left() + 40, rect.center().y());
    }
    // A summary row's disclosure triangle: left of its title.
    QPoint trianglePoint(int row) const
    {
        const QModelIndex index = outline->model()->index(row, 0);
        const QRect rect = outline->visualRect(index);
        return QPoint(rect.left() - outline->indentation() / 2, rect.center().y());
    }
    void selectAll() { QTest::keyClick(outline, Qt::Key_A, Qt::ControlModifier); }
    void clickRow(int row) { QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, rowPoint(row)); }

    // The chart point over the middle of a task's bar in view.
    QPoint barPoint(qint64 taskID) const
    {
        const PGRow *row = rows->rowForTaskID(taskID);
        if (!row || !row->taskViewObject())
            return {};
        const QRectF frame = row->taskViewObject()->frame();
        return chart->mapFromScene(QPointF(frame.center().x(), row->frame().center().y()));
    }
    // The first working task in view, a few rows down.
    qint64 taskInView() const
    {
        const int height = std::max(1, outline->visualRect(outline->model()->index(0, 0)).height());
        for (int row = 2; row < 20; ++row) {
            const qint64 id = GanttTableModel::taskID(outline->indexAt(QPoint(60, height * row + height / 2)));
            const TaskProtocolMTG *task = document->project()->taskFromID(id);
            if (task && task->taskType() == kTaskKind && !barPoint(id).isNull())
                return id;
        }
        return -1;
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
    {
        QWidget *target = chart->viewport();
        QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    double dayPixels() const { return chart->pixelsPerWorkingHour() * 8.0; }
};

Window &window()
{
    static Window *shared = new Window;
    return *shared;
}

bool ready(benchmark::State &state, Window &own)
{
    if (!own.error.isEmpty()) {
        state.SkipWithError(qPrintable(own.error));
        return false;
    }
    return true;
}

// Times opening path to drawn content per iteration, and keeps the median time to the window.
void timeOpenings(benchmark::State &state, const QString &path, const char *failure)
{
    QList<double> windows;
    bool first = true;
    for (auto _ : state) {
        const Opened opened = openTimed(path);
        if (!opened.controller) {
            state.SkipWithError(failure);
            return;
        }
        state.SetIterationTime(opened.contentMs / 1000.0);
        windows.append(opened.windowMs);
        if (std::exchange(first, false)) {
            state.counters["first_content_ms"] = opened.contentMs;
            state.counters["huge_page_heap"] = hugepageheap::allocatorTold() ? 1.0 : 0.0;
            state.counters["first_resident_MB"] = residentMB();
            state.counters["first_heap_MB"] = heapInUse() / (1024.0 * 1024.0);
        }
        state.PauseTiming();
        closeWindow(opened.controller);
        state.ResumeTiming();
    }
    std::sort(windows.begin(), windows.end());
    state.counters["window_ms"] = windows.isEmpty() ? 0.0 : windows.at(windows.size() / 2);
}

void BM_StartWithFile(benchmark::State &state)
{
    const QString &path = planPath();
    if (path.isEmpty()) {
        state.SkipWithError("the plan could not be written");
        return;
    }
    timeOpenings(state, path, "the plan did not open");
}
BENCHMARK(BM_StartWithFile)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ReopenPackage(benchmark::State &state)
{
    static QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Large plan.vpj"));
    {
        const Opened opened = openTimed(planPath());
        QString error;
        if (!opened.document || !opened.document->saveToURL(package, &error)) {
            state.SkipWithError("the plan could not be saved");
            return;
        }
        closeWindow(opened.controller);
    }
    timeOpenings(state, package, "the package did not open");
}
BENCHMARK(BM_ReopenPackage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_MemoryAfterOpening(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(own.residentAfterOpen);
    state.counters["resident_MB"] = own.residentAfterOpen;
    // In use by the allocator: what the resident figure holds beyond it is free memory kept by the
    // process (from the save and the plans opened and closed before) and the libraries.
    state.counters["heap_MB"] = own.heapAfterOpen;
    state.counters["tasks"] = double(own.document->project()->allTasks().size());
    state.counters["resources"] = double(own.document->project()->resources().size());
}
BENCHMARK(BM_MemoryAfterOpening)->Iterations(1);

void BM_SelectAll(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        own.clickRow(1);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        state.SetIterationTime(own.timed([&] { own.selectAll(); }) / 1000.0);
    }
    state.counters["selected"] = double(own.document->editingOrganizer()->selectedTaskID().size());
}
BENCHMARK(BM_SelectAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_ClickRowAfterSelectAll(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    for (auto _ : state) {
        state.PauseTiming();
        own.selectAll();
        QCoreApplication::processEvents();
        state.ResumeTiming();
        state.SetIterationTime(own.timed([&] { own.clickRow(3); }) / 1000.0);
    }
    state.counters["selected"] = double(own.document->editingOrganizer()->selectedTaskID().size());
}
BENCHMARK(BM_ClickRowAfterSelectAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ClickTriangleAfterSelectAll(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    // The second phase's summary: row 0 is the first phase, its 19 rows follow.
    const int summaryRow = 1;
    for (auto _ : state) {
        state.PauseTiming();
        own.selectAll();
        QCoreApplication::processEvents();
        const QPoint at = own.trianglePoint(summaryRow);
        state.ResumeTiming();
        state.SetIterationTime(
            own.timed([&] { QTest::mouseClick(own.outline->viewport(), Qt::LeftButton, {}, at); }) / 1000.0);
    }
}
BENCHMARK(BM_ClickTriangleAfterSelectAll)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(4);

// Moves of a quarter day onwards while the bar is held: every move takes the bar later than it has been,
// so each one re-dates the whole chain after it (moving back, successors inside summaries stay where
// they were pushed, and a move back would time a pass that stops at once). Undone after, untimed.
void BM_DragMoveEvent(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    own.clickRow(1);
    QCoreApplication::processEvents();
    const qint64 task = own.taskInView();
    const QPoint from = own.barPoint(task);
    if (task < 0 || from.isNull()) {
        state.SkipWithError("no bar in view");
        return;
    }
    Project *project = own.document->project();
    const Date start = *project->taskFromID(task)->startDate();
    // The chain's last task: the one that starts latest.
    qint64 last = -1;
    Date lastStart = start;
    for (const auto &[id, each] : project->allTasks()) {
        if (each->taskType() == kTaskKind && each->startDate() && *each->startDate() > lastStart) {
            last = id;
            lastStart = *each->startDate();
        }
    }
    own.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    own.mouse(QEvent::MouseMove, from + QPoint(2, 0), Qt::LeftButton);
    QCoreApplication::processEvents();
    const int step = std::max(1, int(own.dayPixels() / 4.0));
    int moves = 0;
    QPoint to = from;
    for (auto _ : state) {
        to = from + QPoint(step * ++moves, 0);
        state.SetIterationTime(own.timed([&] { own.mouse(QEvent::MouseMove, to, Qt::LeftButton); }) / 1000.0);
    }
    const double moved = project->taskFromID(task)->startDate()->timeIntervalSinceDate(start);
    const double chainMoved = last < 0 ? 0.0 : project->taskFromID(last)->startDate()->timeIntervalSinceDate(lastStart);
    own.mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    QCoreApplication::processEvents();
    // The next repetition finds the plan as it was.
    QTest::keyClick(own.outline, Qt::Key_Z, Qt::ControlModifier);
    QCoreApplication::processEvents();
    state.counters["moved_h"] = moved / 3600.0;
    state.counters["last_task_moved_h"] = chainMoved / 3600.0;
}
BENCHMARK(BM_DragMoveEvent)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);

// A drag of two days (press, moves, release), then Ctrl+Z timed.
void BM_UndoDrag(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    own.clickRow(1);
    QCoreApplication::processEvents();
    const qint64 task = own.taskInView();
    if (task < 0) {
        state.SkipWithError("no bar in view");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QPoint from = own.barPoint(task);
        own.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            own.mouse(QEvent::MouseMove, from + QPoint(int(own.dayPixels() * i / 2), 0), Qt::LeftButton);
        own.mouse(QEvent::MouseButtonRelease, from + QPoint(int(own.dayPixels() * 2), 0), Qt::NoButton);
        QCoreApplication::processEvents();
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : own.outline;
        state.ResumeTiming();
        state.SetIterationTime(own.timed([&] { QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier); }) / 1000.0);
    }
}
BENCHMARK(BM_UndoDrag)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_YearScale(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    const quint64 before = own.document->projectSettings()->timeMode();
    QList<QAction *> items = own.header->timeStyleMenu()->actions();
    for (auto _ : state) {
        state.SetIterationTime(own.timed([&] { items.at(3)->trigger(); }) / 1000.0);
        state.PauseTiming();
        items.at(int(before))->trigger();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_YearScale)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// CPU time of the process, every thread, in milliseconds.
double processCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

using benchapp::ActivityWatch;

constexpr int kQuietMs = 25;

// Runs the event loop until nothing has happened for kQuietMs (a timer due sooner fires inside that
// stretch and counts as work); false when that never came within the limit.
bool runUntilIdle(int limitMs = 5000)
{
    QTimer poll;
    poll.setInterval(2);
    ActivityWatch watch(&poll);
    poll.start();
    while (watch.quietNs() < qint64(kQuietMs) * 1000000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        watch.settle();
        if (watch.elapsedMs() > limitMs)
            return false;
    }
    return true;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0.0 : values.at(values.size() / 2);
}

// The moves of BM_DragMoveEvent, each timed as CPU until the loop is idle. Counters (medians):
// cpu_to_paint_ms and cpu_after_paint_ms split that CPU at the end of the next paint; to_paint_ms is the
// wall time to it, as BM_DragMoveEvent times it; wall_until_idle_ms leaves out the quiet stretch;
// x_input tells whether the moves came through the X server. Run it on its own (--benchmark_filter).
void BM_DragMoveUntilIdle(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    own.clickRow(1);
    runUntilIdle();
    const qint64 task = own.taskInView();
    const QPoint from = own.barPoint(task);
    if (task < 0 || from.isNull()) {
        state.SkipWithError("no bar in view");
        return;
    }
    const Date start = *own.document->project()->taskFromID(task)->startDate();
    // On X the pointer is moved in the server, so that each move comes in as the program gets it: an X
    // event read from the connection and sent through the window. Elsewhere the event goes to the chart.
    const QString xdotool = QGuiApplication::platformName() == QLatin1String("xcb")
                                ? QStandardPaths::findExecutable(QStringLiteral("xdotool"))
                                : QString();
    auto pointer = [&](const QStringList &arguments) { QProcess::execute(xdotool, arguments); };
    auto screenPoint = [&](QPoint at) {
        const QPoint global = own.chart->viewport()->mapToGlobal(at);
        return QStringList{QString::number(global.x()), QString::number(global.y())};
    };
    if (!xdotool.isEmpty()) {
        own.window->raise();
        runUntilIdle();
        pointer(QStringList{QStringLiteral("mousemove")} + screenPoint(from)
                + QStringList{QStringLiteral("mousedown"), QStringLiteral("1")});
        runUntilIdle();
        pointer(QStringList{QStringLiteral("mousemove")} + screenPoint(from + QPoint(2, 0)));
    } else {
        own.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        own.mouse(QEvent::MouseMove, from + QPoint(2, 0), Qt::LeftButton);
    }
    runUntilIdle();
    const int step = std::max(1, int(own.dayPixels() / 4.0));
    int moves = 0;
    QPoint to = from;
    QList<double> toPaint;
    QList<double> wall;
    QList<double> cpuToPaint;
    QList<double> cpuAfterPaint;
    bool idle = true;
    for (auto _ : state) {
        to = from + QPoint(step * ++moves, 0);
        PaintWatch paints(own.window);
        // The pointer helper runs before the clocks start; the event waits in the connection meanwhile.
        if (!xdotool.isEmpty())
            pointer(QStringList{QStringLiteral("mousemove")} + screenPoint(to));
        QElapsedTimer clock;
        const double cpu = processCpuMs();
        clock.start();
        if (xdotool.isEmpty())
            own.mouse(QEvent::MouseMove, to, Qt::LeftButton);
        if (!spinUntil([&] { return paints.paints > 0; }, 5000)) {
            state.SkipWithError("a move drew nothing");
            break;
        }
        toPaint.append(double(clock.nsecsElapsed()) / 1e6);
        const double cpuPaint = processCpuMs();
        idle = runUntilIdle() && idle;
        const double cpuIdle = processCpuMs();
        wall.append(double(clock.nsecsElapsed()) / 1e6 - kQuietMs);
        cpuToPaint.append(cpuPaint - cpu);
        cpuAfterPaint.append(cpuIdle - cpuPaint);
        state.SetIterationTime((cpuIdle - cpu) / 1000.0);
    }
    if (!xdotool.isEmpty())
        pointer({QStringLiteral("mouseup"), QStringLiteral("1")});
    else
        own.mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    runUntilIdle();
    const double moved = own.document->project()->taskFromID(task)->startDate()->timeIntervalSinceDate(start);
    QTest::keyClick(own.outline, Qt::Key_Z, Qt::ControlModifier);
    runUntilIdle();
    state.counters["moved_h"] = moved / 3600.0;
    state.counters["to_paint_ms"] = median(toPaint);
    state.counters["wall_until_idle_ms"] = median(wall);
    state.counters["cpu_to_paint_ms"] = median(cpuToPaint);
    state.counters["cpu_after_paint_ms"] = median(cpuAfterPaint);
    state.counters["x_input"] = xdotool.isEmpty() ? 0.0 : 1.0;
    if (!idle)
        state.SkipWithError("the event loop never went idle");
}
BENCHMARK(BM_DragMoveUntilIdle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(16);

// Heap grown over ten drags of one day there and back, each leaving its undo step.
void BM_StepMemory(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    own.clickRow(1);
    QCoreApplication::processEvents();
    const qint64 task = own.taskInView();
    if (task < 0) {
        state.SkipWithError("no bar in view");
        return;
    }
    auto drag = [&](int days) {
        const QPoint from = own.barPoint(task);
        own.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        own.mouse(QEvent::MouseMove, from + QPoint(int(own.dayPixels() * days / 2), 0), Qt::LeftButton);
        own.mouse(QEvent::MouseMove, from + QPoint(int(own.dayPixels() * days), 0), Qt::LeftButton);
        own.mouse(QEvent::MouseButtonRelease, from + QPoint(int(own.dayPixels() * days), 0), Qt::NoButton);
        QCoreApplication::processEvents();
    };
    drag(1);
    drag(-1);
    double perStep = 0.0;
    for (auto _ : state) {
        malloc_trim(0);
        const double before = heapInUse();
        for (int i = 0; i < 10; ++i)
            drag(i % 2 == 0 ? 1 : -1);
        perStep = (heapInUse() - before) / 10.0 / (1024.0 * 1024.0);
    }
    state.counters["step_MB"] = perStep;
}
BENCHMARK(BM_StepMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// An edit as the views make one: the undo keeper's step, then the change.
void editNotes(VLDocument *document, int serial)
{
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(), document);
    document->project()->setNotes(QStringLiteral("edited %1").arg(serial));
}

// A timer that would tick every millisecond: the longest gap between two ticks is how long the event
// loop was held while the meter lived.
class LoopHoldMeter
{
public:
    LoopHoldMeter()
    {
        m_clock.start();
        m_tick.setInterval(1);
        QObject::connect(&m_tick, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
        m_tick.start();
    }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    double longestSeconds() const { return double(m_longest) / 1e9; }

private:
    QElapsedTimer m_clock;
    QTimer m_tick;
    qint64 m_last = 0;
    qint64 m_longest = 0;
};

void BM_AutosaveStall(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    constexpr int kDelay = 50;
    own.document->setAutosaveDelay(kDelay);
    int serial = 0;
    for (auto _ : state) {
        editNotes(own.document, ++serial);
        const LoopHoldMeter meter;
        spinUntil([&] { return meter.elapsedMs() > kDelay + 1500; });
        state.SetIterationTime(meter.longestSeconds());
    }
    own.document->setAutosaveDelay(0);
}
BENCHMARK(BM_AutosaveStall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_Save(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    static QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Saved plan.vpj"));
    int serial = 0;
    for (auto _ : state) {
        editNotes(own.document, ++serial);
        QElapsedTimer clock;
        clock.start();
        QString error;
        if (!own.document->saveToURL(package, &error)) {
            state.SkipWithError(qPrintable(error));
            return;
        }
        state.SetIterationTime(double(clock.nsecsElapsed()) / 1e9);
        QCoreApplication::processEvents();
    }
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// File > Save of a saved plan: the longest the event loop was held while the save ran on the worker.
void BM_SaveStall(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    static QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("Stalled plan.vpj"));
    QString error;
    if (!own.document->saveToURL(package, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    int serial = 0;
    for (auto _ : state) {
        editNotes(own.document, ++serial);
        const LoopHoldMeter meter;
        bool saved = false;
        QTimer::singleShot(0, [&] { own.document->startSaveDocument([&](bool ok, const QString &, bool) { saved = ok; }); });
        spinUntil([&] { return meter.elapsedMs() > 50 && !own.document->isSaving(); });
        if (!saved) {
            state.SkipWithError("not saved");
            return;
        }
        state.SetIterationTime(meter.longestSeconds());
    }
}
BENCHMARK(BM_SaveStall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// ---- view switches and the diagram left behind ----
// Each is timed as the main thread's CPU from the input until the event loop is idle (counter wall_ms:
// the wall time to the end of the next paint). Run these on their own: EditAfterDiagram/0 needs a window
// whose diagram was never shown, so it runs first.

double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

NetworkDiagramOrganizer *diagramOf(Window &own)
{
    ViewsDiagramViewController *views = own.controller->viewsDiagramViewController();
    NetworkDiagramViewController *pane = views ? views->networkDiagramViewController() : nullptr;
    return pane ? pane->networkDiagramView()->organizer() : nullptr;
}

// What one input cost until the loop was idle again.
struct UntilIdle
{
    double cpuMs = 0.0;
    // Wall time to the end of the first paint of the window; the time the work took when nothing painted.
    double wallMs = 0.0;
    bool painted = false;
    // The longest stretch between two turns of the event loop (at the resolution of a 2 ms timer).
    double heldMs = 0.0;
    // Wall time to the end of the last work before the loop went quiet: what a person waits.
    double idleMs = 0.0;
};

// Main-thread CPU from `input` until the loop is idle, without waiting for a paint that never comes:
// the loop sleeps between events, so the wait costs no CPU of its own.
template<typename Input>
UntilIdle measureUntilIdle(Window &own, Input input, int limitMs = 120000)
{
    runUntilIdle();
    UntilIdle result;
    PaintWatch paints(own.window);
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 longest = 0;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
    });
    ActivityWatch watch(&poll);
    const double cpu = threadCpuMs();
    clock.start();
    poll.start();
    input();
    qint64 workEnded = clock.nsecsElapsed();
    while (watch.quietNs() < qint64(kQuietMs) * 1000000 && watch.elapsedMs() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        watch.settle();
        if (!result.painted && paints.paints > 0) {
            result.painted = true;
            result.wallMs = double(clock.nsecsElapsed()) / 1e6;
        }
        if (watch.quietNs() < 3 * 1000000)
            workEnded = clock.nsecsElapsed();
    }
    result.cpuMs = threadCpuMs() - cpu;
    result.idleMs = double(workEnded) / 1e6;
    if (!result.painted)
        result.wallMs = result.idleMs;
    result.heldMs = double(std::max(longest, workEnded - lastTurn)) / 1e6;
    return result;
}

// Main-thread CPU milliseconds from `input` until the loop is idle; `wallMs` gets the time to the paint.
template<typename Input>
double cpuUntilIdle(Window &own, Input input, double *wallMs = nullptr)
{
    const UntilIdle measured = measureUntilIdle(own, input);
    if (wallMs)
        *wallMs = measured.wallMs;
    return measured.cpuMs;
}

void showView(Window &own, WindowCommands::Command view)
{
    own.controller->commands()->action(view)->trigger();
}

// A duration typed for the first task of the chain, as the outline makes the edit: the undo keeper's
// step, then the change, which re-dates the whole chain after it.
void editFirstDuration(Window &own, int serial)
{
    Project *project = own.document->project();
    const QList<qint64> order = project->taskIDsSortedByPosition(project->tasks().keys());
    for (qint64 id : order) {
        if (auto *task = dynamic_cast<Task *>(project->taskFromID(id)); task && task->taskType() == kTaskKind) {
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(),
                                                                 own.document);
            task->setDurationWithNumber(28800.0 * (1 + serial % 2));
            return;
        }
    }
}

// One edit with the chart shown: /0 before the diagram was ever shown, /1 after it was shown once and
// left, /2 the same with every task selected while the diagram was shown. The three should cost the same.
void editAfterDiagram(benchmark::State &state, Window &own)
{
    if (!ready(state, own))
        return;
    NetworkDiagramOrganizer *diagram = diagramOf(own);
    if (state.range(0) == 0 && diagram && !diagram->taskViews.isEmpty()) {
        state.SkipWithError("the diagram was shown already: run EditAfterDiagram/0 first");
        return;
    }
    if (state.range(0) >= 1) {
        if (state.range(0) == 2)
            own.selectAll();
        // The first showing of the diagram builds it (after /0, this is that first showing).
        const bool first = !diagram || diagram->taskViews.isEmpty();
        const double shown = cpuUntilIdle(own, [&] { showView(own, WindowCommands::Network); });
        if (first)
            state.counters["diagram_built_ms"] = shown;
        showView(own, WindowCommands::Gantt);
        runUntilIdle();
    }
    static int serial = 0;
    // The first edit after opening builds what later ones find made: outside the count, and told apart
    // (after the diagram it is the first the diagram, away, hears of).
    state.counters["first_ms"] = cpuUntilIdle(own, [&] { editFirstDuration(own, ++serial); });
    QList<double> walls;
    for (auto _ : state) {
        double wall = 0.0;
        state.SetIterationTime(cpuUntilIdle(own, [&] { editFirstDuration(own, ++serial); }, &wall) / 1000.0);
        walls.append(wall);
    }
    state.counters["wall_ms"] = median(walls);
}
void BM_EditAfterDiagram(benchmark::State &state)
{
    editAfterDiagram(state, window());
}
BENCHMARK(BM_EditAfterDiagram)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(8);

// From the diagram back to the chart, both built already.
void switchBackToChart(benchmark::State &state, Window &own)
{
    if (!ready(state, own))
        return;
    showView(own, WindowCommands::Network);
    runUntilIdle();
    showView(own, WindowCommands::Gantt);
    runUntilIdle();
    QList<double> walls;
    for (auto _ : state) {
        state.PauseTiming();
        showView(own, WindowCommands::Network);
        runUntilIdle();
        state.ResumeTiming();
        double wall = 0.0;
        state.SetIterationTime(cpuUntilIdle(own, [&] { showView(own, WindowCommands::Gantt); }, &wall) / 1000.0);
        walls.append(wall);
    }
    state.counters["wall_ms"] = median(walls);
}
void BM_SwitchBackToChart(benchmark::State &state)
{
    switchBackToChart(state, window());
}
BENCHMARK(BM_SwitchBackToChart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// To the diagram again: /0 with nothing changed since it was left, /1 after one edit in the chart.
void switchToDiagram(benchmark::State &state, Window &own)
{
    if (!ready(state, own))
        return;
    showView(own, WindowCommands::Network);
    runUntilIdle();
    static int serial = 0;
    QList<double> walls;
    for (auto _ : state) {
        state.PauseTiming();
        showView(own, WindowCommands::Gantt);
        runUntilIdle();
        if (state.range(0) == 1) {
            editFirstDuration(own, ++serial);
            runUntilIdle();
        }
        state.ResumeTiming();
        double wall = 0.0;
        state.SetIterationTime(cpuUntilIdle(own, [&] { showView(own, WindowCommands::Network); }, &wall) / 1000.0);
        walls.append(wall);
    }
    showView(own, WindowCommands::Gantt);
    runUntilIdle();
    state.counters["wall_ms"] = median(walls);
}
void BM_SwitchToDiagram(benchmark::State &state)
{
    switchToDiagram(state, window());
}
BENCHMARK(BM_SwitchToDiagram)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Ctrl+A with the diagram shown.
void selectAllInDiagram(benchmark::State &state, Window &own)
{
    if (!ready(state, own))
        return;
    showView(own, WindowCommands::Network);
    runUntilIdle();
    NetworkDiagramOrganizer *diagram = diagramOf(own);
    QList<double> walls;
    for (auto _ : state) {
        state.PauseTiming();
        if (diagram)
            diagram->deselectTaskViews();
        runUntilIdle();
        state.ResumeTiming();
        double wall = 0.0;
        const int computed = own.controller->commands()->factComputations();
        state.SetIterationTime(
            cpuUntilIdle(own, [&] { own.controller->commands()->action(WindowCommands::SelectAll)->trigger(); }, &wall)
            / 1000.0);
        walls.append(wall);
        state.counters["fact_readings"] = own.controller->commands()->factComputations() - computed;
    }
    state.counters["selected"] = double(own.document->editingOrganizer()->selectedTaskID().size());
    showView(own, WindowCommands::Gantt);
    runUntilIdle();
    state.counters["wall_ms"] = median(walls);
}
void BM_SelectAllInDiagram(benchmark::State &state)
{
    selectAllInDiagram(state, window());
}
BENCHMARK(BM_SelectAllInDiagram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- saving at 50,000 rows, and the first edit after opening ----

// The same plan with 50,000 rows, in a window of its own, opened once.
Window &largeWindow()
{
    static QTemporaryDir dir;
    static Window *shared = [] {
        const QString file = dir.filePath(QStringLiteral("Larger plan.xml"));
        QFile out(file);
        const bool written = out.open(QIODevice::WriteOnly) && out.write(largeplan::mspdiPlan(50000)) > 0;
        out.close();
        return new Window(written ? file : QString());
    }();
    return *shared;
}

// Runs the event loop a while longer, so that a hold that ended the wait is measured too.
void settle(const LoopHoldMeter &meter)
{
    const qint64 until = meter.elapsedMs() + 30;
    spinUntil([&] { return meter.elapsedMs() > until; });
}

// The longest the event loop was held from an edit through the autosave it brings about.
void autosaveStall(benchmark::State &state, Window &own)
{
    constexpr int kDelay = 50;
    own.document->setAutosaveDelay(kDelay);
    int serial = 0;
    for (auto _ : state) {
        editNotes(own.document, ++serial);
        const LoopHoldMeter meter;
        spinUntil([&] { return meter.elapsedMs() > kDelay + 300 && !own.document->isAutosaveWriting(); });
        settle(meter);
        state.SetIterationTime(meter.longestSeconds());
    }
    own.document->setAutosaveDelay(0);
}

// Ctrl+S as the window's Save command runs it: the longest the event loop was held until it ended.
void saveCommandStall(benchmark::State &state, Window &own, const QString &package)
{
    QString error;
    if (own.document->fileURL() != package && !own.document->saveToURL(package, &error)) {
        state.SkipWithError(qPrintable(error));
        return;
    }
    int serial = 0;
    QList<double> afterPause;
    for (auto _ : state) {
        editNotes(own.document, ++serial);
        const LoopHoldMeter meter;
        QTimer::singleShot(0, [&] { own.controller->saveAction()->trigger(); });
        spinUntil([&] { return meter.elapsedMs() > 50 && !own.document->isSaving(); });
        settle(meter);
        if (own.document->isDocumentEdited()) {
            state.SkipWithError("not saved");
            return;
        }
        state.SetIterationTime(meter.longestSeconds());
        // As a person saves: a while after the edit, once the idle turns after it have run.
        state.PauseTiming();
        editNotes(own.document, ++serial);
        QElapsedTimer pause;
        pause.start();
        spinUntil([&] { return pause.elapsed() > 300; });
        const LoopHoldMeter pausedMeter;
        QTimer::singleShot(0, [&] { own.controller->saveAction()->trigger(); });
        spinUntil([&] { return pausedMeter.elapsedMs() > 50 && !own.document->isSaving(); });
        settle(pausedMeter);
        afterPause.append(pausedMeter.longestSeconds() * 1e3);
        state.ResumeTiming();
    }
    // The save's own hold a while after the edit.
    state.counters["after_pause_held_ms"] = median(afterPause);
}

void BM_AutosaveStallAt50000(benchmark::State &state)
{
    Window &own = largeWindow();
    if (ready(state, own))
        autosaveStall(state, own);
}
BENCHMARK(BM_AutosaveStallAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// File > Save As… of the plan never saved (the first save of an imported plan), then Ctrl+S: each the
// longest the event loop was held from the command until the package was written.
void BM_SaveAsThenSaveAt50000(benchmark::State &state)
{
    Window &own = largeWindow();
    if (!ready(state, own))
        return;
    static QTemporaryDir dir;
    auto *menu = own.window->findChild<MenuFile *>();
    if (!menu) {
        state.SkipWithError("no File menu");
        return;
    }
    int serial = 0;
    QList<double> saves;
    for (auto _ : state) {
        const QString package = dir.filePath(QStringLiteral("Saved as %1.vpj").arg(++serial));
        DiscardingPanels::savePathToGive() = package;
        const LoopHoldMeter meter;
        QTimer::singleShot(0, [&] { menu->itemSaveAs()->trigger(); });
        spinUntil([&] {
            return meter.elapsedMs() > 50 && !own.document->isSaving() && QFileInfo(own.document->fileURL()) == QFileInfo(package);
        });
        settle(meter);
        state.SetIterationTime(meter.longestSeconds());
        state.PauseTiming();
        editNotes(own.document, serial);
        const LoopHoldMeter saveMeter;
        QTimer::singleShot(0, [&] { own.controller->saveAction()->trigger(); });
        spinUntil([&] { return saveMeter.elapsedMs() > 50 && !own.document->isSaving(); });
        settle(saveMeter);
        saves.append(saveMeter.longestSeconds() * 1e3);
        state.ResumeTiming();
        if (own.document->isDocumentEdited()) {
            state.SkipWithError("not saved");
            return;
        }
    }
    DiscardingPanels::savePathToGive().clear();
    state.counters["save_held_ms"] = median(saves);
}
BENCHMARK(BM_SaveAsThenSaveAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SaveCommandStall(benchmark::State &state)
{
    Window &own = window();
    if (!ready(state, own))
        return;
    static QTemporaryDir dir;
    saveCommandStall(state, own, dir.filePath(QStringLiteral("Saved by command.vpj")));
}
BENCHMARK(BM_SaveCommandStall)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SaveCommandStallAt50000(benchmark::State &state)
{
    Window &own = largeWindow();
    if (!ready(state, own))
        return;
    static QTemporaryDir dir;
    saveCommandStall(state, own, dir.filePath(QStringLiteral("Saved by command.vpj")));
}
BENCHMARK(BM_SaveCommandStallAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The machine's load average now.
double loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return 0.0;
    return file.readAll().split(' ').value(0).toDouble();
}

// File > Export as Microsoft Project XML (/0) or as an archive (/1) of the plan: the longest the event
// loop was held from the command until the file was in place. Counters: written_ms, the wall time to
// the file in place; main_cpu_ms, the main thread's CPU over that time (the worker's not counted, the
// meter's own turns of the loop in it); command_cpu_ms, the main thread's CPU in the command itself,
// before the loop turns again; step_gap_ms, the longest the worker went from the command or a step of
// its progress to the next (the bar standing, a Cancel waiting to be heard); MB, the file's size;
// load1, the machine's load average when the row started; bar_still_ms, bar_still_max_ms and bar_still_at,
// the longest the dialog's bar stood still as drawn (see BarWatch).
void exportStall(benchmark::State &state, Window &own)
{
    state.counters["load1"] = loadAverage();
    if (!ready(state, own))
        return;
    auto *menu = own.window->findChild<MenuFile *>();
    if (!menu) {
        state.SkipWithError("no File menu");
        return;
    }
    static QTemporaryDir dir;
    const bool archive = state.range(0) == 1;
    int serial = 0;
    QList<double> walls;
    QList<double> cpus;
    QList<double> commands;
    QList<double> stepGaps;
    QList<double> stills;
    QList<double> stillsAt;
    double megabytes = 0.0;
    for (auto _ : state) {
        const QString file = dir.filePath(QStringLiteral("Exported %1.%2").arg(++serial).arg(archive ? "vpjz" : "xml"));
        DiscardingPanels::exportToGive() = {file, archive ? 1 : 0, 0};
        BarWatch bars;
        const LoopHoldMeter meter;
        const double cpu = threadCpuMs();
        // The longest the worker went without a step of its progress: how long the bar may stand still
        // and a Cancel wait to be heard.
        std::atomic<qint64> lastStep{0};
        std::atomic<qint64> longestGap{0};
        QElapsedTimer sinceCommand;
        BackgroundExport::stepHookForTesting() = [&](int) {
            const qint64 now = sinceCommand.nsecsElapsed();
            longestGap.store(std::max(longestGap.load(), now - lastStep.exchange(now)));
        };
        QTimer::singleShot(0, [&] {
            const double before = threadCpuMs();
            sinceCommand.start();
            menu->itemExport()->trigger();
            commands.append(threadCpuMs() - before);
        });
        // Waiting for events between turns, as the program's own loop does, so that the main thread's
        // CPU is what the export costs it.
        while (!(meter.elapsedMs() > 50 && QFileInfo::exists(file)) && meter.elapsedMs() < 120000)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        walls.append(double(meter.elapsedMs()));
        cpus.append(threadCpuMs() - cpu);
        BackgroundExport::stepHookForTesting() = nullptr;
        stepGaps.append(double(longestGap.load()) / 1e6);
        settle(meter);
        state.SetIterationTime(meter.longestSeconds());
        double at = 0.0;
        stills.append(bars.longestMs(&at));
        stillsAt.append(at);
        megabytes = double(QFileInfo(file).size()) / 1e6;
        QFile::remove(file);
    }
    DiscardingPanels::exportToGive() = {};
    state.counters["written_ms"] = median(walls);
    state.counters["main_cpu_ms"] = median(cpus);
    state.counters["command_cpu_ms"] = median(commands);
    state.counters["step_gap_ms"] = median(stepGaps);
    state.counters["MB"] = megabytes;
    noteBarStills(state, stills, stillsAt);
}

void BM_ExportStall(benchmark::State &state)
{
    exportStall(state, window());
}
BENCHMARK(BM_ExportStall)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_ExportStallAt50000(benchmark::State &state)
{
    exportStall(state, largeWindow());
}
BENCHMARK(BM_ExportStallAt50000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The view switches and the diagram left behind at 50,000 rows, in the window of the saves above (its
// diagram never shown before EditAfterDiagramAt50000/0). Aims: within five times those at 10,000.
void BM_EditAfterDiagramAt50000(benchmark::State &state)
{
    editAfterDiagram(state, largeWindow());
}
BENCHMARK(BM_EditAfterDiagramAt50000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SwitchBackToChartAt50000(benchmark::State &state)
{
    switchBackToChart(state, largeWindow());
}
BENCHMARK(BM_SwitchBackToChartAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SwitchToDiagramAt50000(benchmark::State &state)
{
    switchToDiagram(state, largeWindow());
}
BENCHMARK(BM_SwitchToDiagramAt50000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SelectAllInDiagramAt50000(benchmark::State &state)
{
    selectAllInDiagram(state, largeWindow());
}
BENCHMARK(BM_SelectAllInDiagramAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The first drag of a bar after a package opened and the window went idle, against the drags after
// it: press and one move, timed to the end of the next paint (released and undone untimed). The bar is
// selected by a click before the first drag, so that every drag finds it selected. Each iteration
// opens the package anew. Counters: steady_ms, the median of the next four drags; select_ms, the click
// that selected the bar.
void BM_FirstEditAfterOpen(benchmark::State &state)
{
    static QTemporaryDir dir;
    const QString package = dir.filePath(QStringLiteral("First edit.vpj"));
    {
        const Opened opened = openTimed(planPath());
        QString error;
        if (!opened.document || !opened.document->saveToURL(package, &error)) {
            state.SkipWithError("the plan could not be saved");
            return;
        }
        closeWindow(opened.controller);
    }
    QList<double> steady;
    QList<double> selects;
    for (auto _ : state) {
        state.PauseTiming();
        const Opened opened = openTimed(package);
        if (!opened.controller) {
            state.SkipWithError("the package did not open");
            return;
        }
        Window own(opened);
        own.window->resize(1600, 1000);
        runUntilIdle();
        runUntilIdle(); // the work set aside for idle time runs in a few passes
        own.clickRow(1);
        runUntilIdle();
        const qint64 task = own.taskInView();
        if (task < 0) {
            state.SkipWithError("no bar in view");
            return;
        }
        // The bar is selected first, as the drags after the first find it: the first drag is timed for
        // the edit alone, and the click that selects the bar on its own.
        const QPoint bar = own.barPoint(task);
        selects.append(own.timed([&] {
            own.mouse(QEvent::MouseButtonPress, bar, Qt::LeftButton);
            own.mouse(QEvent::MouseButtonRelease, bar, Qt::NoButton);
        }));
        runUntilIdle();
        auto drag = [&] {
            const QPoint from = own.barPoint(task);
            const double ms = own.timed([&] {
                own.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
                own.mouse(QEvent::MouseMove, from + QPoint(int(own.dayPixels()), 0), Qt::LeftButton);
            });
            own.mouse(QEvent::MouseButtonRelease, from + QPoint(int(own.dayPixels()), 0), Qt::NoButton);
            runUntilIdle();
            QTest::keyClick(own.outline, Qt::Key_Z, Qt::ControlModifier);
            runUntilIdle();
            return ms;
        };
        state.ResumeTiming();
        state.SetIterationTime(drag() / 1000.0);
        state.PauseTiming();
        for (int i = 0; i < 4; ++i)
            steady.append(drag());
        closeWindow(opened.controller);
        state.ResumeTiming();
    }
    state.counters["steady_ms"] = median(steady);
    state.counters["select_ms"] = median(selects);
}
BENCHMARK(BM_FirstEditAfterOpen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- the diagram after a drag, and the first return to the chart ----
// Timed as the view switches above: main-thread CPU from the input until the loop is idle. Counters:
// wall_ms (to the end of the next paint), held_ms (the longest stretch between two turns of the loop).

// A bar of the chart held, moved two days later in four moves, and let go.
void dragBarInChart(Window &own)
{
    const qint64 task = own.taskInView();
    const QPoint from = own.barPoint(task);
    if (task < 0 || from.isNull())
        return;
    own.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
    for (int i = 1; i <= 4; ++i)
        own.mouse(QEvent::MouseMove, from + QPoint(int(own.dayPixels() * i / 2), 0), Qt::LeftButton);
    own.mouse(QEvent::MouseButtonRelease, from + QPoint(int(own.dayPixels() * 2), 0), Qt::NoButton);
}

// To the diagram after a bar was dragged in the chart (the diagram built once before). Counter
// builds: the diagram's full builds over all iterations (a drag changes no structure: none).
void diagramAfterDrag(benchmark::State &state, Window &own)
{
    if (!ready(state, own))
        return;
    showView(own, WindowCommands::Network);
    runUntilIdle();
    NetworkDiagramOrganizer *diagram = diagramOf(own);
    const quint64 builds = diagram ? diagram->buildCount() : 0;
    QList<double> walls;
    QList<double> helds;
    for (auto _ : state) {
        state.PauseTiming();
        showView(own, WindowCommands::Gantt);
        runUntilIdle();
        own.clickRow(1);
        runUntilIdle();
        if (own.taskInView() < 0) {
            state.SkipWithError("no bar in view");
            return;
        }
        dragBarInChart(own);
        runUntilIdle();
        state.ResumeTiming();
        const UntilIdle shown = measureUntilIdle(own, [&] { showView(own, WindowCommands::Network); });
        state.SetIterationTime(shown.cpuMs / 1000.0);
        walls.append(shown.wallMs);
        helds.append(shown.heldMs);
    }
    showView(own, WindowCommands::Gantt);
    runUntilIdle();
    state.counters["builds"] = double((diagram ? diagram->buildCount() : 0) - builds);
    state.counters["wall_ms"] = median(walls);
    state.counters["held_ms"] = median(helds);
}
void BM_DiagramAfterDrag(benchmark::State &state)
{
    diagramAfterDrag(state, window());
}
BENCHMARK(BM_DiagramAfterDrag)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_DiagramAfterDragAt50000(benchmark::State &state)
{
    diagramAfterDrag(state, largeWindow());
}
BENCHMARK(BM_DiagramAfterDragAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The XML plan of `rows` rows, written once.
QString xmlOfPlan(int rows)
{
    static QTemporaryDir dir;
    static QMap<int, QString> files;
    if (files.contains(rows))
        return files.value(rows);
    const QString xml = dir.filePath(QStringLiteral("Started %1.xml").arg(rows));
    QFile out(xml);
    if (!out.open(QIODevice::WriteOnly) || out.write(largeplan::mspdiPlan(rows)) <= 0)
        return {};
    out.close();
    files.insert(rows, xml);
    return xml;
}

// A package of the plan with `rows` rows, saved once.
QString packageOfPlan(int rows)
{
    static QTemporaryDir dir;
    static QMap<int, QString> packages;
    if (packages.contains(rows))
        return packages.value(rows);
    const QString xml = xmlOfPlan(rows);
    if (xml.isEmpty())
        return {};
    const QString package = dir.filePath(QStringLiteral("Plan %1.vpj").arg(rows));
    const Opened opened = openTimed(xml);
    QString error;
    const bool saved = opened.document && opened.document->saveToURL(package, &error);
    if (opened.controller)
        closeWindow(opened.controller);
    if (!saved)
        return {};
    packages.insert(rows, package);
    return package;
}

// In a window opened anew each iteration: the diagram shown for the first time, then the first return
// to the chart, timed. Counters: diagram_ms, diagram_wall_ms and diagram_held_ms for that first
// showing of the diagram; steady_ms, the returns after it (median of two more round trips); close_ms,
// closing the window with its diagram built.
void firstReturnToChart(benchmark::State &state, int rows)
{
    const QString package = packageOfPlan(rows);
    if (package.isEmpty()) {
        state.SkipWithError("the plan could not be saved");
        return;
    }
    QList<double> diagrams;
    QList<double> diagramWalls;
    QList<double> diagramHelds;
    QList<double> walls;
    QList<double> helds;
    QList<double> steady;
    QList<double> closes;
    for (auto _ : state) {
        state.PauseTiming();
        const Opened opened = openTimed(package);
        if (!opened.controller) {
            state.SkipWithError("the package did not open");
            return;
        }
        Window own(opened);
        runUntilIdle();
        runUntilIdle();
        const UntilIdle diagram = measureUntilIdle(own, [&] { showView(own, WindowCommands::Network); });
        diagrams.append(diagram.cpuMs);
        diagramWalls.append(diagram.wallMs);
        diagramHelds.append(diagram.heldMs);
        state.ResumeTiming();
        const UntilIdle back = measureUntilIdle(own, [&] { showView(own, WindowCommands::Gantt); });
        state.SetIterationTime(back.cpuMs / 1000.0);
        walls.append(back.wallMs);
        helds.append(back.heldMs);
        state.PauseTiming();
        for (int i = 0; i < 2; ++i) {
            showView(own, WindowCommands::Network);
            runUntilIdle();
            steady.append(measureUntilIdle(own, [&] { showView(own, WindowCommands::Gantt); }).cpuMs);
        }
        QElapsedTimer closing;
        closing.start();
        closeWindow(opened.controller);
        closes.append(double(closing.nsecsElapsed()) / 1e6);
        state.ResumeTiming();
    }
    state.counters["diagram_ms"] = median(diagrams);
    state.counters["diagram_wall_ms"] = median(diagramWalls);
    state.counters["diagram_held_ms"] = median(diagramHelds);
    state.counters["wall_ms"] = median(walls);
    state.counters["held_ms"] = median(helds);
    state.counters["steady_ms"] = median(steady);
    state.counters["close_ms"] = median(closes);
}
void BM_FirstReturnToChart(benchmark::State &state)
{
    firstReturnToChart(state, 10000);
}
BENCHMARK(BM_FirstReturnToChart)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_FirstReturnToChartAt50000(benchmark::State &state)
{
    firstReturnToChart(state, 50000);
}
BENCHMARK(BM_FirstReturnToChartAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// ---- the print preview's first page ----
// File > Print Preview through the window's command until the preview's first page is drawn: main-thread
// CPU from the command to that page. Counters: wall_ms (wall time to it), held_ms (the longest stretch
// between two turns of the loop on the way), pages (the preview's page count), bar_still_ms,
// bar_still_max_ms and bar_still_at (the longest its progress bar stood still as drawn, see BarWatch).

// What a command cost until `shown` held: main-thread CPU, wall time, and the longest stretch between
// two turns of the loop on the way.
struct UntilShown
{
    bool shown = false;
    double cpuMs = 0.0;
    double wallMs = 0.0;
    double heldMs = 0.0;
};

template <typename Shown>
UntilShown commandUntilShown(QAction *command, Shown shown)
{
    runUntilIdle();
    UntilShown result;
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 longest = 0;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
    });
    const double cpu = threadCpuMs();
    clock.start();
    poll.start();
    command->trigger();
    result.shown = spinUntil(shown);
    result.cpuMs = threadCpuMs() - cpu;
    const qint64 end = clock.nsecsElapsed();
    poll.stop();
    result.wallMs = double(end) / 1e6;
    result.heldMs = double(std::max(longest, end - lastTurn)) / 1e6;
    return result;
}

void previewFirstPage(benchmark::State &state, Window &own)
{
    if (!ready(state, own))
        return;
    QAction *preview = own.controller->printPreviewAction();
    QList<double> walls;
    QList<double> helds;
    qint64 pages = 0;
    QList<double> stills;
    QList<double> stillsAt;
    for (auto _ : state) {
        PrintPreviewDialog *dialog = nullptr;
        BarWatch bars;
        const UntilShown shown = commandUntilShown(preview, [&] {
            dialog = own.window->findChild<PrintPreviewDialog *>();
            return dialog && dialog->pages()->pagesDrawn() > 0;
        });
        if (!shown.shown) {
            state.SkipWithError("the preview showed no page");
            return;
        }
        state.SetIterationTime(shown.cpuMs / 1000.0);
        walls.append(shown.wallMs);
        helds.append(shown.heldMs);
        pages = dialog->pages()->pageCount();
        double at = 0.0;
        stills.append(bars.longestMs(&at));
        stillsAt.append(at);
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        runUntilIdle();
    }
    state.counters["wall_ms"] = median(walls);
    state.counters["held_ms"] = median(helds);
    state.counters["pages"] = double(pages);
    noteBarStills(state, stills, stillsAt);
}
void BM_PreviewFirstPage(benchmark::State &state)
{
    previewFirstPage(state, window());
}
BENCHMARK(BM_PreviewFirstPage)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_PreviewFirstPageAt50000(benchmark::State &state)
{
    previewFirstPage(state, largeWindow());
}
BENCHMARK(BM_PreviewFirstPageAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// File > Print… through the window's command until its print dialog shows (opened, not run: the
// bench closes it), main-thread CPU. Counters: wall_ms, held_ms as above.
void printDialogShown(benchmark::State &state, Window &own)
{
    if (!ready(state, own))
        return;
    QAction *print = own.controller->printAction();
    QList<double> walls;
    QList<double> helds;
    for (auto _ : state) {
        QPrintDialog *dialog = nullptr;
        const UntilShown shown = commandUntilShown(print, [&] {
            dialog = own.window->findChild<QPrintDialog *>();
            return dialog && dialog->isVisible();
        });
        if (!shown.shown) {
            state.SkipWithError("the print dialog did not show");
            return;
        }
        state.SetIterationTime(shown.cpuMs / 1000.0);
        walls.append(shown.wallMs);
        helds.append(shown.heldMs);
        dialog->reject();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        runUntilIdle();
    }
    state.counters["wall_ms"] = median(walls);
    state.counters["held_ms"] = median(helds);
}
void BM_PrintDialogShown(benchmark::State &state)
{
    printDialogShown(state, window());
}
BENCHMARK(BM_PrintDialogShown)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_PrintDialogShownAt50000(benchmark::State &state)
{
    printDialogShown(state, largeWindow());
}
BENCHMARK(BM_PrintDialogShownAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// File > Print Preview cancelled once the bar of its layout stands at its end (the last step): the
// preview does not show, and what the layout built goes. Timed as the longest stretch the main thread
// went without turning its loop from the click on Cancel to two seconds after the command returned, the
// teardown in it. Counters: command_ms (from the click until the command returned), load1.

// Clicks Cancel in the layout's progress once its bar reaches the end; notes when the click came.
class CancelAtTheEnd : public QObject
{
public:
    explicit CancelAtTheEnd(const QElapsedTimer &clock) : m_clock(clock) { qApp->installEventFilter(this); }
    ~CancelAtTheEnd() override { qApp->removeEventFilter(this); }
    qint64 clickedNs = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QProgressDialog *>(watched);
        if (!dialog || event->type() != QEvent::Show || dialog->objectName() != QLatin1String("PageProgress"))
            return false;
        QPointer<QProgressDialog> guarded(dialog);
        if (auto *bar = dialog->findChild<QProgressBar *>()) {
            connect(bar, &QProgressBar::valueChanged, this, [this, guarded, bar](int value) {
                if (m_pressed || !guarded || value < bar->maximum())
                    return;
                m_pressed = true;
                QMetaObject::invokeMethod(
                    this,
                    [this, guarded] {
                        if (auto *cancel = guarded ? guarded->findChild<QPushButton *>() : nullptr) {
                            clickedNs = m_clock.nsecsElapsed();
                            QTest::mouseClick(cancel, Qt::LeftButton);
                        }
                    },
                    Qt::QueuedConnection);
            });
        }
        return false;
    }

private:
    const QElapsedTimer &m_clock;
    bool m_pressed = false;
};

void previewCancelledAtTheEnd(benchmark::State &state, Window &own)
{
    state.counters["load1"] = loadAverage();
    if (!ready(state, own))
        return;
    QAction *preview = own.controller->printPreviewAction();
    QList<double> commands;
    for (auto _ : state) {
        runUntilIdle();
        QElapsedTimer clock;
        clock.start();
        CancelAtTheEnd cancel(clock);
        qint64 lastTurn = 0;
        qint64 longest = 0;
        QTimer poll;
        poll.setInterval(2);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            if (cancel.clickedNs >= 0)
                longest = std::max(longest, now - std::max(lastTurn, cancel.clickedNs));
            lastTurn = now;
        });
        poll.start();
        preview->trigger();
        const qint64 returned = clock.nsecsElapsed();
        if (cancel.clickedNs < 0 || own.window->findChild<PrintPreviewDialog *>()) {
            state.SkipWithError("the layout was not cancelled at its end");
            return;
        }
        spinUntil([&] { return clock.nsecsElapsed() - returned > 2000000000LL; });
        longest = std::max(longest, returned - std::max(lastTurn, cancel.clickedNs));
        state.SetIterationTime(double(longest) / 1e9);
        commands.append(double(returned - cancel.clickedNs) / 1e6);
    }
    state.counters["command_ms"] = median(commands);
}
void BM_PreviewCancelledAtTheEndAt50000(benchmark::State &state)
{
    previewCancelledAtTheEnd(state, largeWindow());
}
BENCHMARK(BM_PreviewCancelledAtTheEndAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The same with the network diagram shown, whose preview lays out a diagram of its own.
void BM_DiagramPreviewCancelledAtTheEndAt50000(benchmark::State &state)
{
    Window &own = largeWindow();
    showView(own, WindowCommands::Network);
    runUntilIdle();
    previewCancelledAtTheEnd(state, own);
    showView(own, WindowCommands::Gantt);
    runUntilIdle();
}
BENCHMARK(BM_DiagramPreviewCancelledAtTheEndAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- the reports window and the start with a file ----
// Each timed as the main thread's CPU from the input until the event loop is idle; counters wall_ms
// (to the end of the first paint of what the input shows) and held_ms (the longest stretch between two
// turns of the event loop, the call itself included).

// What `input` cost until `shown` held and the loop was idle again.
template<typename Input, typename Shown>
UntilIdle measureShown(Input input, Shown shown, int limitMs = 300000)
{
    runUntilIdle();
    UntilIdle result;
    QElapsedTimer clock;
    qint64 lastTurn = 0;
    qint64 longest = 0;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - lastTurn);
        lastTurn = now;
    });
    ActivityWatch watch(&poll);
    const double cpu = threadCpuMs();
    clock.start();
    poll.start();
    input();
    qint64 workEnded = clock.nsecsElapsed();
    while ((!result.painted || watch.quietNs() < qint64(kQuietMs) * 1000000) && watch.elapsedMs() < limitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        watch.settle();
        if (!result.painted && shown()) {
            result.painted = true;
            result.wallMs = double(clock.nsecsElapsed()) / 1e6;
        }
        if (watch.quietNs() < 3 * 1000000)
            workEnded = clock.nsecsElapsed();
    }
    result.cpuMs = threadCpuMs() - cpu;
    result.heldMs = double(std::max(longest, workEnded - lastTurn)) / 1e6;
    return result;
}

QAbstractScrollArea *reportPageOf(MainWindowController *controller)
{
    ReportsWindowController *reports = controller->reportsWindowController();
    return reports ? reports->findChild<QAbstractScrollArea *>(QStringLiteral("reportsWebView")) : nullptr;
}

void closeReports(MainWindowController *controller)
{
    if (ReportsWindowController *reports = controller->reportsWindowController()) {
        reports->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// File > Reports… to the short report's first screen painted.
void firstReportScreen(benchmark::State &state, Window &own)
{
    if (!ready(state, own))
        return;
    QList<double> walls;
    QList<double> helds;
    for (auto _ : state) {
        PaintWatch paints;
        const UntilIdle shown = measureShown([&] { own.controller->reportsAction()->trigger(); },
                                             [&] {
                                                 QAbstractScrollArea *page = reportPageOf(own.controller);
                                                 return page && paints.painted(page->viewport());
                                             });
        state.SetIterationTime(shown.cpuMs / 1000.0);
        walls.append(shown.wallMs);
        helds.append(shown.heldMs);
        state.PauseTiming();
        closeReports(own.controller);
        runUntilIdle();
        state.ResumeTiming();
    }
    state.counters["wall_ms"] = median(walls);
    state.counters["held_ms"] = median(helds);
}

// In the reports window showing the short report, the full one chosen, to its first screen painted.
void switchToFullReport(benchmark::State &state, Window &own)
{
    if (!ready(state, own))
        return;
    QList<double> walls;
    QList<double> helds;
    for (auto _ : state) {
        state.PauseTiming();
        own.controller->reportsAction()->trigger();
        ReportsWindowController *reports = own.controller->reportsWindowController();
        QAbstractScrollArea *page = reportPageOf(own.controller);
        {
            PaintWatch shortShown;
            spinUntil([&] { return shortShown.painted(page->viewport()); });
        }
        TQSegmentView *segments = reports->reportsViewController()->reportsSegmentedControl();
        // The middle of the second of the three segments.
        const QPoint full(segments->width() / 2, segments->height() / 2);
        state.ResumeTiming();
        PaintWatch paints;
        const UntilIdle shown = measureShown([&] { QTest::mouseClick(segments, Qt::LeftButton, {}, full); },
                                             [&] { return paints.painted(page->viewport()); });
        state.SetIterationTime(shown.cpuMs / 1000.0);
        walls.append(shown.wallMs);
        helds.append(shown.heldMs);
        state.PauseTiming();
        if (segments->selectedIndex() != 1)
            state.SkipWithError("the click did not choose the full report");
        closeReports(own.controller);
        runUntilIdle();
        state.ResumeTiming();
    }
    state.counters["wall_ms"] = median(walls);
    state.counters["held_ms"] = median(helds);
}

void BM_FirstReportScreen(benchmark::State &state)
{
    firstReportScreen(state, window());
}
BENCHMARK(BM_FirstReportScreen)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_FirstReportScreenAt50000(benchmark::State &state)
{
    firstReportScreen(state, largeWindow());
}
BENCHMARK(BM_FirstReportScreenAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SwitchToFullReport(benchmark::State &state)
{
    switchToFullReport(state, window());
}
BENCHMARK(BM_SwitchToFullReport)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_SwitchToFullReportAt50000(benchmark::State &state)
{
    switchToFullReport(state, largeWindow());
}
BENCHMARK(BM_SwitchToFullReportAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// The event loop after `open`, for each of the state's iterations, until the window it opened has its
// outline and chart painted and the loop is idle; the iteration's time is the main thread's CPU meanwhile.
// Counters: window_ms, the wall time to the window's first paint; content_ms, to the outline and chart
// painted; held_ms, the longest the loop was held, the open itself included; bar_still_ms,
// bar_still_max_ms and bar_still_at, the longest the open's progress bar stood still as drawn.
void timeOpenUntilContent(benchmark::State &state, const std::function<void()> &open, const char *failure)
{
    QList<double> windows;
    QList<double> contents;
    QList<double> helds;
    QList<double> stills;
    QList<double> stillsAt;
    for (auto _ : state) {
        state.PauseTiming();
        const qsizetype before = delegate().windowControllers().size();
        PaintWatch paints;
        MainWindowController *opened = nullptr;
        double windowMs = 0.0;
        QElapsedTimer clock;
        auto content = [&] {
            if (!opened && delegate().windowControllers().size() > before)
                opened = delegate().windowControllers().last();
            if (!opened)
                return false;
            QWidget *window = opened->window();
            if (windowMs == 0.0 && window->isVisible() && paints.paints > 0)
                windowMs = double(clock.nsecsElapsed()) / 1e6;
            auto *outline = window->findChild<OutlineViewHideableOutline *>();
            auto *chart = window->findChild<GanttView *>();
            return outline && chart && paints.painted(outline->viewport()) && paints.painted(chart->viewport());
        };
        BarWatch bars;
        state.ResumeTiming();
        const UntilIdle shown = measureShown(
            [&] {
                clock.start();
                open();
            },
            content);
        state.SetIterationTime(shown.cpuMs / 1000.0);
        double at = 0.0;
        stills.append(bars.longestMs(&at));
        stillsAt.append(at);
        windows.append(windowMs);
        contents.append(shown.wallMs);
        helds.append(shown.heldMs);
        state.PauseTiming();
        if (!opened) {
            state.SkipWithError(failure);
            return;
        }
        closeWindow(opened);
        runUntilIdle();
        state.ResumeTiming();
    }
    state.counters["window_ms"] = median(windows);
    state.counters["content_ms"] = median(contents);
    state.counters["held_ms"] = median(helds);
    noteBarStills(state, stills, stillsAt);
}

// The start as the program makes it with a file named: the delegate's launch, timed as above.
void startWithFileFromLaunch(benchmark::State &state, int rows)
{
    const QString xml = xmlOfPlan(rows);
    if (xml.isEmpty()) {
        state.SkipWithError("the plan could not be written");
        return;
    }
    // The launch offers back recovery copies it finds: none in a folder of its own.
    static QTemporaryDir recovery;
    delegate().setRecoveryFolder(recovery.path());
    timeOpenUntilContent(state, [&] { delegate().applicationDidFinishLaunching({xml}); }, "the plan did not open");
}

void BM_StartFromLaunch(benchmark::State &state)
{
    startWithFileFromLaunch(state, 10000);
}
BENCHMARK(BM_StartFromLaunch)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_StartFromLaunchAt50000(benchmark::State &state)
{
    startWithFileFromLaunch(state, 50000);
}
BENCHMARK(BM_StartFromLaunchAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

} // namespace

int keepPlanOnly = [] {
    const QByteArray keep = qgetenv("VELMORA_BENCH_KEEP_PLAN");
    if (!keep.isEmpty()) {
        QFile out(QString::fromLocal8Bit(keep));
        // VELMORA_BENCH_KEEP_PLAN_ROWS sets the rows (10,000 unless told).
        const int rows = qEnvironmentVariableIntValue("VELMORA_BENCH_KEEP_PLAN_ROWS");
        const bool written =
            out.open(QIODevice::WriteOnly) && out.write(rows > 0 ? largeplan::mspdiPlan(rows) : largeplan::mspdiPlan()) > 0;
        out.close();
        std::exit(written ? 0 : 1);
    }
    return 0;
}();

// ---- undo, Select All in the outline, and the first drags, at 10,000 and 50,000 rows ----
// Timed as the view switches above: main-thread CPU from the input until the loop is idle. Counters:
// held_ms, the longest stretch between two turns of the loop; wall_ms, to the end of the next paint.

// A drag of a task's bar a day later (`days` -1: earlier) as a person makes it, timed whole: the press,
// two moves (the loop turning between them, as the moves come in), the release that commits the move
// and re-dates the plan, until the window is idle again with every view redrawn. Drags that follow one
// another go back and forth, so that the bar stays in view under the pointer.
UntilIdle dragOnce(Window &own, qint64 task, int days = 1)
{
    const QPoint from = own.barPoint(task);
    const QPoint to = from + QPoint(days * int(own.dayPixels()), 0);
    return measureUntilIdle(own, [&] {
        own.mouse(QEvent::MouseButtonPress, from, Qt::LeftButton);
        QCoreApplication::processEvents();
        own.mouse(QEvent::MouseMove, from + QPoint(days * int(own.dayPixels() / 2), 0), Qt::LeftButton);
        QCoreApplication::processEvents();
        own.mouse(QEvent::MouseMove, to, Qt::LeftButton);
        QCoreApplication::processEvents();
        own.mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    });
}

// The window brought to the front with the outline focused: its shortcuts answer the keys again
// after another window was the active one.
void bringToFront(Window &own)
{
    own.window->activateWindow();
    own.outline->setFocus();
    runUntilIdle();
}

// Ctrl+Z in the outline, timed until the window is idle again.
UntilIdle undoOnce(Window &own)
{
    return measureUntilIdle(own, [&] { QTest::keyClick(own.outline, Qt::Key_Z, Qt::ControlModifier); });
}

// A bar dragged two days (press, four moves, release), then Ctrl+Z, timed. Counters drag_ms and
// drag_held_ms: the drag it undid, timed the same way (an undo should cost no more); fact_readings:
// how often the undo had the window read the selection's facts.
void undoDragUntilIdle(benchmark::State &state, Window &own)
{
    if (!ready(state, own))
        return;
    bringToFront(own);
    own.clickRow(1);
    runUntilIdle();
    const qint64 task = own.taskInView();
    if (task < 0) {
        state.SkipWithError("no bar in view");
        return;
    }
    QList<double> drags;
    QList<double> dragHelds;
    QList<double> walls;
    QList<double> helds;
    for (auto _ : state) {
        state.PauseTiming();
        const UntilIdle drag = measureUntilIdle(own, [&] { dragBarInChart(own); });
        drags.append(drag.cpuMs);
        dragHelds.append(drag.heldMs);
        QWidget *focus = QApplication::focusWidget() ? QApplication::focusWidget() : own.outline;
        const int computed = own.controller->commands()->factComputations();
        state.ResumeTiming();
        const UntilIdle undo =
            measureUntilIdle(own, [&] { QTest::keyClick(focus, Qt::Key_Z, Qt::ControlModifier); });
        state.SetIterationTime(undo.cpuMs / 1000.0);
        state.counters["fact_readings"] = own.controller->commands()->factComputations() - computed;
        walls.append(undo.wallMs);
        helds.append(undo.heldMs);
    }
    state.counters["drag_ms"] = median(drags);
    state.counters["drag_held_ms"] = median(dragHelds);
    state.counters["wall_ms"] = median(walls);
    state.counters["held_ms"] = median(helds);
}
void BM_UndoDragUntilIdle(benchmark::State &state)
{
    undoDragUntilIdle(state, window());
}
BENCHMARK(BM_UndoDragUntilIdle)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_UndoDragUntilIdleAt50000(benchmark::State &state)
{
    undoDragUntilIdle(state, largeWindow());
}
BENCHMARK(BM_UndoDragUntilIdleAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Ctrl+A in the outline, one row selected before.
void selectAllInOutline(benchmark::State &state, Window &own)
{
    if (!ready(state, own))
        return;
    bringToFront(own);
    QList<double> walls;
    QList<double> helds;
    for (auto _ : state) {
        state.PauseTiming();
        own.clickRow(1);
        runUntilIdle();
        state.ResumeTiming();
        const UntilIdle selected = measureUntilIdle(own, [&] { own.selectAll(); });
        state.SetIterationTime(selected.cpuMs / 1000.0);
        walls.append(selected.wallMs);
        helds.append(selected.heldMs);
    }
    state.counters["selected"] = double(own.document->editingOrganizer()->selectedTaskID().size());
    state.counters["wall_ms"] = median(walls);
    state.counters["held_ms"] = median(helds);
    own.clickRow(1);
    runUntilIdle();
}
void BM_SelectAllInOutline(benchmark::State &state)
{
    selectAllInOutline(state, window());
}
BENCHMARK(BM_SelectAllInOutline)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_SelectAllInOutlineAt50000(benchmark::State &state)
{
    selectAllInOutline(state, largeWindow());
}
BENCHMARK(BM_SelectAllInOutlineAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// The first drag of a bar (press, moves and release of a day, until the window is idle again) in a
// window of the saved plan: /0 the first after opening, in a window opened anew each iteration; /1 the
// first after an undo. Timed as the wall time a person waits; counters: cpu_ms (main thread), held_ms,
// and the same for the drags that follow a drag (steady_ms, steady_cpu_ms, steady_held_ms, medians);
// undo_ms and undo_cpu_ms, a Ctrl+Z of such a drag until idle; undone, the share of those undos that
// took the bar back. The bar is selected by a click before, untimed, so that every drag finds it selected.
void firstDrag(benchmark::State &state, int rows)
{
    const QString package = packageOfPlan(rows);
    if (package.isEmpty()) {
        state.SkipWithError("the plan could not be saved");
        return;
    }
    const bool afterUndo = state.range(0) == 1;
    std::unique_ptr<Window> kept;
    qint64 task = -1;
    auto open = [&] {
        const Opened opened = openTimed(package);
        if (!opened.controller)
            return false;
        kept = std::make_unique<Window>(opened);
        runUntilIdle();
        runUntilIdle(); // the work set aside for idle time runs in a few passes
        kept->clickRow(1);
        runUntilIdle();
        task = kept->taskInView();
        if (task < 0)
            return false;
        const QPoint bar = kept->barPoint(task);
        kept->mouse(QEvent::MouseButtonPress, bar, Qt::LeftButton);
        kept->mouse(QEvent::MouseButtonRelease, bar, Qt::NoButton);
        runUntilIdle();
        return true;
    };
    QList<double> cpus;
    QList<double> helds;
    QList<double> steady;
    QList<double> steadyCpus;
    QList<double> steadyHelds;
    QList<double> undos;
    QList<double> undoCpus;
    int undone = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!kept || !afterUndo) {
            if (kept)
                closeWindow(kept->controller);
            if (!open()) {
                state.SkipWithError("the package did not open with a bar in view");
                return;
            }
        }
        Window &own = *kept;
        if (afterUndo) {
            dragOnce(own, task);
            undoOnce(own);
        }
        state.ResumeTiming();
        const UntilIdle first = dragOnce(own, task);
        state.SetIterationTime(first.idleMs / 1000.0);
        cpus.append(first.cpuMs);
        helds.append(first.heldMs);
        state.PauseTiming();
        for (int i = 0; i < 3; ++i) {
            const UntilIdle next = dragOnce(own, task, i % 2 == 0 ? -1 : 1);
            steady.append(next.idleMs);
            steadyCpus.append(next.cpuMs);
            steadyHelds.append(next.heldMs);
        }
        for (int i = 0; i < 4; ++i) {
            const OptionalDate before = own.document->project()->taskFromID(task)->startDate();
            const UntilIdle undo = undoOnce(own);
            undos.append(undo.idleMs);
            undoCpus.append(undo.cpuMs);
            undone += own.document->project()->taskFromID(task)->startDate() != before ? 1 : 0;
        }
        state.ResumeTiming();
    }
    if (kept)
        closeWindow(kept->controller);
    state.counters["cpu_ms"] = median(cpus);
    state.counters["held_ms"] = median(helds);
    state.counters["steady_ms"] = median(steady);
    state.counters["steady_cpu_ms"] = median(steadyCpus);
    state.counters["steady_held_ms"] = median(steadyHelds);
    state.counters["undo_ms"] = median(undos);
    state.counters["undo_cpu_ms"] = median(undoCpus);
    state.counters["undone"] = undos.isEmpty() ? 0.0 : double(undone) / double(undos.size());
    state.counters["load1"] = loadAverage();
}
void BM_FirstDrag(benchmark::State &state)
{
    firstDrag(state, 10000);
}
BENCHMARK(BM_FirstDrag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_FirstDragAt50000(benchmark::State &state)
{
    firstDrag(state, 50000);
}
BENCHMARK(BM_FirstDragAt50000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- reopening a package of 50,000 rows ----
// Opening the package the 50,000-row plan was saved to, as File > Open does, timed as the start is.
void BM_ReopenPackageAt50000(benchmark::State &state)
{
    const QString package = packageOfPlan(50000);
    if (package.isEmpty()) {
        state.SkipWithError("the plan could not be saved");
        return;
    }
    timeOpenUntilContent(state, [&] { delegate().openDocument(package); }, "the package did not open");
}
BENCHMARK(BM_ReopenPackageAt50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

// ---- one-off views in a fresh process ----
// Each row starts this program anew three times on the saved plan of its size (/10000, /50000), opens
// the plan there as the program does, lets it go idle and times one view, so that the font, glyph and
// text caches are as cold as a person meets them; the row's time and counters are the medians of the
// three. Run under Xvfb to time them as drawn on a screen (the children follow the parent's platform):
//   VELMORA_BENCH_ON_X=1 TZ=Europe/Berlin scripts/with-display.sh --screen 1920x1200x24 ./build/bench/window_bench
//       --benchmark_filter=BM_Fresh
// Rows: Network (the first network view), NetworkAfterDrag (the diagram again after a bar was dragged in
// the chart), FirstReturnToChart (back from that first diagram), each timed as the wall time from the
// command until the window is idle again (the first paint of the window may be a button's, long before
// the view is drawn: wall_ms); PreviewFirstPage and FirstReportScreen, timed to the first paint of their
// page. Each with cpu_ms (main thread, until the loop is idle) and held_ms (the longest stretch between two
// turns of the loop). FirstDrag: the first drag after opening (press, moves, release, until idle), against
// steady ones (steady_ms) and the first after an undo, with the undos until idle (undo_ms; undone, the
// share that took the bar back). Counter load1: the machine's load average when the row started.

void addMeasured(QJsonObject &out, const QString &prefix, const UntilIdle &measured)
{
    out.insert(prefix + QStringLiteral("wall_ms"), measured.wallMs);
    out.insert(prefix + QStringLiteral("cpu_ms"), measured.cpuMs);
    out.insert(prefix + QStringLiteral("held_ms"), measured.heldMs);
    out.insert(prefix + QStringLiteral("idle_ms"), measured.idleMs);
}

// The child's one measurement of `view` in the window of the plan just opened; empty when it failed.
QJsonObject measureFreshView(const QString &view, Window &own)
{
    QJsonObject out;
    const auto showNetwork = [&] { showView(own, WindowCommands::Network); };
    const auto showChart = [&] { showView(own, WindowCommands::Gantt); };
    if (view == QLatin1String("Network")) {
        addMeasured(out, {}, measureUntilIdle(own, showNetwork));
    } else if (view == QLatin1String("NetworkAfterDrag")) {
        showNetwork();
        runUntilIdle();
        showChart();
        runUntilIdle();
        own.clickRow(1);
        runUntilIdle();
        if (own.taskInView() < 0)
            return {};
        dragBarInChart(own);
        runUntilIdle();
        addMeasured(out, {}, measureUntilIdle(own, showNetwork));
    } else if (view == QLatin1String("FirstReturnToChart")) {
        addMeasured(out, QStringLiteral("diagram_"), measureUntilIdle(own, showNetwork));
        addMeasured(out, {}, measureUntilIdle(own, showChart));
    } else if (view == QLatin1String("PreviewFirstPage") || view == QLatin1String("NetworkPreviewFirstPage")) {
        // The diagram's preview, with the diagram shown; the chart's, with the chart.
        if (view.startsWith(QLatin1String("Network"))) {
            showNetwork();
            runUntilIdle();
        }
        PaintWatch paints;
        const UntilIdle shown = measureShown([&] { own.controller->printPreviewAction()->trigger(); }, [&] {
            auto *dialog = own.window->findChild<PrintPreviewDialog *>();
            return dialog && dialog->pages()->pagesDrawn() > 0;
        });
        if (!shown.painted)
            return {};
        addMeasured(out, {}, shown);
    } else if (view == QLatin1String("FirstReportScreen")) {
        PaintWatch paints;
        const UntilIdle shown = measureShown([&] { own.controller->reportsAction()->trigger(); }, [&] {
            QAbstractScrollArea *page = reportPageOf(own.controller);
            return page && paints.painted(page->viewport());
        });
        if (!shown.painted)
            return {};
        addMeasured(out, {}, shown);
    } else if (view == QLatin1String("FirstDrag")) {
        own.clickRow(1);
        runUntilIdle();
        const qint64 task = own.taskInView();
        if (task < 0)
            return {};
        const QPoint bar = own.barPoint(task);
        own.mouse(QEvent::MouseButtonPress, bar, Qt::LeftButton);
        own.mouse(QEvent::MouseButtonRelease, bar, Qt::NoButton);
        runUntilIdle();
        Project *project = own.document->project();
        const UntilIdle first = dragOnce(own, task);
        QList<double> steady;
        QList<double> steadyCpus;
        for (int i = 0; i < 3; ++i) {
            const UntilIdle next = dragOnce(own, task, i % 2 == 0 ? -1 : 1);
            steady.append(next.idleMs);
            steadyCpus.append(next.cpuMs);
        }
        QList<double> undos;
        QList<double> undoHelds;
        int undone = 0;
        auto undoMeasured = [&] {
            const OptionalDate before = project->taskFromID(task)->startDate();
            const UntilIdle undo = undoOnce(own);
            undos.append(undo.idleMs);
            undoHelds.append(undo.heldMs);
            undone += project->taskFromID(task)->startDate() != before ? 1 : 0;
        };
        for (int i = 0; i < 4; ++i)
            undoMeasured();
        dragOnce(own, task);
        undoMeasured();
        const UntilIdle afterUndo = dragOnce(own, task);
        undoMeasured();
        const double steadyMs = median(steady);
        addMeasured(out, {}, first);
        out.insert(QStringLiteral("steady_ms"), steadyMs);
        out.insert(QStringLiteral("steady_cpu_ms"), median(steadyCpus));
        out.insert(QStringLiteral("after_undo_ms"), afterUndo.idleMs);
        out.insert(QStringLiteral("open_ratio"), steadyMs > 0 ? first.idleMs / steadyMs : 0.0);
        out.insert(QStringLiteral("undo_ratio"), steadyMs > 0 ? afterUndo.idleMs / steadyMs : 0.0);
        out.insert(QStringLiteral("undo_ms"), median(undos));
        out.insert(QStringLiteral("undo_held_ms"), median(undoHelds));
        out.insert(QStringLiteral("undone"), undos.isEmpty() ? 0.0 : double(undone) / double(undos.size()));
        out.insert(QStringLiteral("undos_over_30ms"),
                   double(std::count_if(undoHelds.begin(), undoHelds.end(), [](double ms) { return ms > 30.0; })));
    } else {
        return {};
    }
    out.insert(QStringLiteral("on_x"), QGuiApplication::platformName() == QLatin1String("xcb") ? 1.0 : 0.0);
    return out;
}

// In the child: opens the plan, goes idle, measures, writes the counters as JSON and ends at once (a
// window of 50,000 rows takes a while to close, and nothing of it is measured).
void BM_FreshChild(benchmark::State &state)
{
    const QString view = qEnvironmentVariable("VELMORA_BENCH_FRESH_VIEW");
    const QString out = qEnvironmentVariable("VELMORA_BENCH_FRESH_OUT");
    for (auto _ : state) {
        const Opened opened = openTimed(qEnvironmentVariable("VELMORA_BENCH_FRESH_PLAN"));
        if (!opened.controller) {
            state.SkipWithError("the plan did not open");
            return;
        }
        Window own(opened);
        runUntilIdle();
        runUntilIdle(); // the work set aside for idle time runs in a few passes
        // With VELMORA_BENCH_PERF_CTL naming the control fifo of `perf record -D -1 --control=fifo:...`,
        // the profile holds the measured part alone.
        const auto perfControl = [](const char *command) {
            QFile control(qEnvironmentVariable("VELMORA_BENCH_PERF_CTL"));
            if (!control.fileName().isEmpty() && control.open(QIODevice::WriteOnly))
                control.write(command);
        };
        const double residentBefore = residentMB();
        const struct mallinfo2 heapBefore = mallinfo2();
        perfControl("enable\n");
        QJsonObject measured = measureFreshView(view, own);
        perfControl("disable\n");
        if (!measured.isEmpty()) {
            // What the view took of memory the process had not touched before, against the heap's
            // free memory it could have used.
            measured.insert(QStringLiteral("resident_grown_MB"), residentMB() - residentBefore);
            measured.insert(QStringLiteral("heap_free_before_MB"), double(heapBefore.fordblks) / (1024.0 * 1024.0));
            measured.insert(QStringLiteral("resident_before_MB"), residentBefore);
        }
        QFile file(out);
        if (measured.isEmpty() || !file.open(QIODevice::WriteOnly)
            || file.write(QJsonDocument(measured).toJson()) < 0 || !file.flush()) {
            state.SkipWithError("nothing measured");
            return;
        }
        file.close();
        std::fflush(nullptr);
        std::_Exit(0);
    }
}

int freshChildRegistered = [] {
    if (qEnvironmentVariableIsSet("VELMORA_BENCH_FRESH_VIEW"))
        benchmark::RegisterBenchmark("BM_FreshChild", BM_FreshChild)->Iterations(1);
    return 0;
}();

// Starts a child for `view` on `plan`; its counters, or empty with `error` set.
QJsonObject runFreshChild(const QString &view, const QString &plan, QString *error)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("measured.json"));
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("VELMORA_BENCH_FRESH_VIEW"), view);
    environment.insert(QStringLiteral("VELMORA_BENCH_FRESH_PLAN"), plan);
    environment.insert(QStringLiteral("VELMORA_BENCH_FRESH_OUT"), out);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        environment.insert(QStringLiteral("VELMORA_BENCH_ON_X"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // What the child says is shown only when it measured nothing.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--benchmark_filter=^BM_FreshChild/")});
    if (!child.waitForFinished(600000)) {
        child.kill();
        child.waitForFinished();
        *error = QStringLiteral("the child did not end");
        return {};
    }
    QFile file(out);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fputs(child.readAll().constData(), stderr);
        *error = QStringLiteral("the child measured nothing (exit %1)").arg(child.exitCode());
        return {};
    }
    return QJsonDocument::fromJson(file.readAll()).object();
}

void BM_Fresh(benchmark::State &state, const char *view)
{
    const int rows = int(state.range(0));
    const QString package = packageOfPlan(rows);
    if (package.isEmpty()) {
        state.SkipWithError("the plan could not be saved");
        return;
    }
    runUntilIdle();
    state.counters["load1"] = loadAverage();
    QMap<QString, QList<double>> values;
    // What a person does to the end, timed until the window is idle; a view, to its first paint.
    const QString name = QString::fromLatin1(view);
    const bool untilIdle = name != QLatin1String("PreviewFirstPage") && name != QLatin1String("NetworkPreviewFirstPage")
        && name != QLatin1String("FirstReportScreen");
    const QString timed = untilIdle ? QStringLiteral("idle_ms") : QStringLiteral("wall_ms");
    for (auto _ : state) {
        for (int run = 0; run < 3; ++run) {
            QString error;
            const QJsonObject measured = runFreshChild(QString::fromLatin1(view), package, &error);
            if (measured.isEmpty()) {
                state.SkipWithError(qPrintable(error));
                return;
            }
            for (auto it = measured.begin(); it != measured.end(); ++it)
                values[it.key()].append(it.value().toDouble());
        }
        state.SetIterationTime(median(values.value(timed)) / 1000.0);
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        state.counters[it.key().toStdString()] = median(it.value());
}
BENCHMARK_CAPTURE(BM_Fresh, Network, "Network")->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Fresh, NetworkAfterDrag, "NetworkAfterDrag")->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Fresh, FirstReturnToChart, "FirstReturnToChart")->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Fresh, PreviewFirstPage, "PreviewFirstPage")->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Fresh, NetworkPreviewFirstPage, "NetworkPreviewFirstPage")->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Fresh, FirstReportScreen, "FirstReportScreen")->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_Fresh, FirstDrag, "FirstDrag")->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
