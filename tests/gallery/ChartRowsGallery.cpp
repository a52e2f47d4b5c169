/*
 * Draws the chart's rows and bars from a fixed table of items, once plain and once with a
 * baseline. makeSamplePlan() turns the table into a project, sets dates, nesting and critical
 * marks directly, and has a RowOrganizer fill a bare graphics scene. renderRows() paints that
 * scene over a simple background. GalleryAxis replaces the real time axis with a linear one, so a
 * bar's place follows from the table's hours alone. The test clock is set in makeSamplePlan() and
 * released in renderRows(), after painting.
 */
#include "Gallery.h"

#include "chart/axis/ChartAxis.h"
#include "chart/bars/PGRow.h"
#include "chart/rows/RowOrganizer.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/CriticalPaths.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "scheduling/WeekScheduleEnvironment.h"
#include "testsupport/TestSupport.h"
#include "appearance/AppColors.h"

#include <gtest/gtest.h>

#include <QGraphicsScene>
#include <QPainter>

namespace {

// Plain calendar time from the project's start: the gallery shows the rows, not the axis.
class GalleryAxis : public ChartAxis
{
public:
    explicit GalleryAxis(Date origin) : m_origin(origin) {}
    // Four pixels per hour: a date 24 hours after the origin lies at x = 96.
    double xForDate(Date date) const override { return date.timeIntervalSinceDate(m_origin) / 3600.0 * 4.0; }
    Date dateForX(double x) const override
    {
        // The inverse of xForDate(), limited to the canvas: an x beyond 1100 gives the date 275
        // hours after the origin.
        return m_origin.addingTimeInterval(std::clamp(x, 0.0, canvasWidth()) / 4.0 * 3600.0);
    }
    // Must agree with the factor in xForDate(). Nights and weekends take up room here like working
    // time.
    double pixelsPerWorkingHour() const override { return 4.0; }
    double canvasWidth() const override { return 1100.0; }

private:
    Date m_origin;
};

// One row of the sample plan. Names serve as lookup keys, so they must be unique, and a father
// must stand above its children in the table.
struct SampleItem
{
    const char *name;
    int kind;
    const char *father;   // empty: top level
    double startHours;    // after the project start
    double durationHours;
    float completed;
    // Becomes a start reserve of 0 when set and of 7200 otherwise.
    bool critical;
};

// Every bar kind: tasks with and without completion, a critical chain, milestones, an expanded and a
// collapsed summary task, a zero-duration task, a one-minute task, notes and a conflict mark.
const SampleItem kSample[] = {
    {"Design", kGroupKind, "", 0, 72, 40, true},
    {"Research", kTaskKind, "Design", 0, 24, 100, true},
    {"Sketches", kTaskKind, "Design", 24, 30, 50, true},
    {"Review", kMileStoneKind, "Design", 72, 0, 0, true},
    {"Build", kGroupKind, "", 80, 60, 0, false},
    {"Frame", kTaskKind, "Build", 80, 60, 0, false},
    {"Paperwork", kTaskKind, "", 30, 40, 20, false},
    {"Call supplier", kTaskKind, "", 50, 0, 0, false},
    {"Quick check", kTaskKind, "", 60, 1.0 / 60.0, 0, false},
    {"Approval", kMileStoneKind, "", 110, 0, 100, false},
    {"Launch", kMileStoneKind, "", 150, 0, 0, true},
};

// Members are destroyed in reverse order, so the keeper goes before the axis, the scene and the
// document it was given pointers to. Keep the keeper last.
struct SamplePlan
{
    std::unique_ptr<VLDocument> document;
    Project *project = nullptr;
    std::unique_ptr<GalleryAxis> axis;
    std::unique_ptr<QGraphicsScene> scene;
    std::unique_ptr<RowOrganizer> keeper;
};

std::unique_ptr<SamplePlan> makeSamplePlan(bool withBaseline)
{
    auto plan = std::make_unique<SamplePlan>();
    // Stays in force after this function returns, so the caller has to release it once the picture
    // is painted.
    setDateClockForTesting(testsupport::localDate(2026, 1, 5, 8, 0));
    plan->document = std::make_unique<VLDocument>();
    VLDocument *document = plan->document.get();
    document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
    plan->project = Project::initWithDefaultsAndTitle(QStringLiteral("Sample"), document);
    Project *project = plan->project;
    // Clears whatever tasks the new project came with, so that the rows come from kSample alone.
    testsupport::removeAllTasks(project);

    QHash<QString, qint64> ids;
    const Date origin = *project->startDate();
    for (const SampleItem &s : kSample) {
        const qint64 id = project->addNewTask(s.kind, -1);
        TaskProtocolMTG *item = project->taskFromID(id);
        item->setTitle(QString::fromUtf8(s.name));
        // The father's ID is already in the hash because the table lists fathers first.
        if (*s.father)
            item->father(ids.value(QString::fromUtf8(s.father)));
        ids.insert(QString::fromUtf8(s.name), id);
    }
    project->formWBSStrings();
    // Dates go in during a second pass, once the whole outline stands. Sketches, for example, runs
    // from hour 24 to hour 54.
    for (const SampleItem &s : kSample) {
        TaskProtocolMTG *item = project->taskFromID(ids.value(QString::fromUtf8(s.name)));
        item->setStartDateValue(origin.addingTimeInterval(s.startHours * 3600.0));
        item->setEndDateValue(origin.addingTimeInterval((s.startHours + s.durationHours) * 3600.0));
        // Durations are in seconds: Quick check's 1/60 hour becomes 60.
        item->setDurationValue(s.durationHours * 3600.0);
        item->setCompletedValue(s.completed);
    }
    project->taskFromID(ids.value(QStringLiteral("Paperwork")))->setNotes(QStringLiteral("Forms in the shared folder"));
    project->taskFromID(ids.value(QStringLiteral("Call supplier")))->setConflicts({1});
    // Hides Frame, the only child of Build, which leaves ten visible rows for eleven items. The
    // reload comes after this change.
    dynamic_cast<Group *>(project->taskFromID(ids.value(QStringLiteral("Build"))))->setCollapsedInUI(true);
    project->reloadTasks();

    ProjectSettings *settings = document->projectSettings();
    settings->setLeftLabelInfo(1);
    settings->leftLabelPrefix(1);
    settings->setRightLabelInfo(6);
    settings->setTimeOfDay(false);
    settings->criticalPath()->setEnabled(true);
    // The sample's own critical chain, in place of what a pass would find for these free-standing dates.
    for (const SampleItem &s : kSample)
        project->taskFromID(ids.value(QString::fromUtf8(s.name)))->setStartDateTimeReserve(s.critical ? 0 : 7200);

    if (withBaseline) {
        // The baseline is a second project on the same document, holding copies of the tasks and
        // milestones but not the groups.
        auto base = std::make_unique<Project>(document);
        for (const SampleItem &s : kSample) {
            if (s.kind == kGroupKind)
                continue;
            std::unique_ptr<TaskProtocolMTG> copy;
            if (s.kind == kMileStoneKind)
                copy = MileStone::initWithDefaultsAndTitle(QString::fromUtf8(s.name), 0, -1, document);
            else
                copy = Task::initWithDefaultsAndTitle(QString::fromUtf8(s.name), 0, -1, document);
            // The copy takes the live item's ID, so both projects know the item by the same
            // number.
            copy->setUniqueID(ids.value(QString::fromUtf8(s.name)));
            // Each copy starts 4 hours earlier and lasts 6 hours less, so the two differ visibly.
            // Research, hours 0 to 24, gets a baseline from -4 to 14.
            copy->setStartDateValue(origin.addingTimeInterval((s.startHours - 4.0) * 3600.0));
            // Items shorter than 6 hours, milestones among them, end up at zero, not below.
            copy->setDurationValue(std::max(s.durationHours - 6.0, 0.0) * 3600.0);
            base->addTask(std::move(copy));
        }
        // The project takes ownership of the baseline.
        project->setBase(std::move(base));
    }

    // Starts the axis 40 hours early, which puts the project start at x = 160 and leaves room for
    // labels on the left. Launch, at hour 150, lands at 760.
    plan->axis = std::make_unique<GalleryAxis>(origin.addingTimeInterval(-40 * 3600.0));
    plan->scene = std::make_unique<QGraphicsScene>();
    plan->keeper = std::make_unique<RowOrganizer>(document, plan->scene.get(), plan->axis.get());
    // The rows must exist before they can be drawn.
    plan->keeper->reBuildAllRows();
    plan->keeper->drawAllRows();
    return plan;
}

QImage renderRows(bool withBaseline)
{
    std::unique_ptr<SamplePlan> plan = makeSamplePlan(withBaseline);
    // A 34-pixel header and the ten visible rows of 30 pixels. The width equals the axis's canvas
    // width.
    const QSize size(1100, 34 + 30 * 10);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(AppColors::color(QStringLiteral("GanttFillColor")).toQColor());
    QPainter painter(&image);
    // A stand-in header band and zebra rows, so that the rows read as they will on the canvas.
    painter.fillRect(QRectF(0, 0, size.width(), 34), AppColors::color(QStringLiteral("TableHeaderFillColor")).toQColor());
    const QColor zebra = AppColors::color(QStringLiteral("GanttZebraColor")).toQColor();
    // Shades rows 0, 2, 4, 6 and 8.
    for (int i = 0; i < 10; i += 2)
        painter.fillRect(QRectF(0, 34 + 30 * i, size.width(), 30), zebra);
    const QRectF area(0, 0, size.width(), size.height());
    plan->scene->render(&painter, area, area);
    painter.end();
    setDateClockForTesting(std::nullopt);
    return image;
}

TEST(ChartRowsGallery, EveryBarKindWithCriticalPath)
{
    gallery::shootImage(QStringLiteral("chart-rows"), [] { return renderRows(false); });
}

TEST(ChartRowsGallery, EveryBarKindWithBaseline)
{
    gallery::shootImage(QStringLiteral("chart-rows-baseline"), [] { return renderRows(true); });
}

} // namespace
