/*
 * Renders a whole Gantt pane from a small house plan in three states: at the plan's start, with a
 * collapsed summary task, and scrolled into its middle. buildPlan fills a document with tasks,
 * relations and resources, and each test builds document and window anew inside its render
 * function, so both appearances start from the same plan. The tests use shootImage rather than
 * shoot because the chart has to be scrolled after the window is shown. The order is plan, window,
 * events, scroll offset, events, grab, since the offset is worked out from the laid out chart.
 */
#include "Gallery.h"

#include "chart/rows/ChartRowKeeper.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/ProjectViewController.h"
#include "document/VLDocument.h"
#include "model/Materials.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "model/Group.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "testsupport/TestSupport.h"

#include <QApplication>
#include <QSplitter>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using testsupport::localDate;

// A small house-building plan: a chain of work with two crews and the concrete it uses, two crews
// overloaded where their tasks overlap.
void buildPlan(VLDocument *document)
{
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("House"), document);
    project->setStartDateValue(localDate(2026, 3, 2, 8, 0));
    project->setEndDateValue(localDate(2026, 4, 24, 17, 0));
    document->projectSettings()->setHorizontalScale(72.0f);
    const QStringList names = {QStringLiteral("Survey"),      QStringLiteral("Permits"),  QStringLiteral("Excavation"),
                               QStringLiteral("Foundations"), QStringLiteral("Drainage"), QStringLiteral("Walls"),
                               QStringLiteral("Roof frame"),  QStringLiteral("Roofing"),  QStringLiteral("Windows"),
                               QStringLiteral("Wiring"),      QStringLiteral("Plumbing"), QStringLiteral("Plaster"),
                               QStringLiteral("Handover")};
    // Days of March 2026 and lengths in days, matched to names by index, so the three lists need
    // the same number of entries. The start day counts as the first: Excavation starts on 5 and
    // lasts 4, so it runs from 5 March 08:00 to 8 March 17:00.
    const int starts[] = {2, 3, 5, 9, 10, 12, 16, 18, 18, 19, 19, 23, 26};
    const int lengths[] = {2, 3, 4, 4, 2, 5, 3, 3, 2, 4, 3, 3, 0};
    QList<TaskProtocolMTG *> tasks;
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Length 0 marks a milestone, which ends at the moment it starts. The formula for ordinary
        // tasks would put Handover's end at 26 + 0 - 1, the day before its start.
        const bool milestone = lengths[i] == 0;
        TaskProtocolMTG *task = project->taskFromID(project->addNewTask(milestone ? kMileStoneKind : kTaskKind, -1));
        task->setTitle(names.at(i));
        const Date start = localDate(2026, 3, starts[i], 8, 0);
        task->setStartDateValue(start);
        task->setEndDateValue(milestone ? start : localDate(2026, 3, starts[i] + lengths[i] - 1, 17, 0));
        tasks.append(task);
    }
    // Pairs of indexes into tasks, from predecessor to successor: {2, 3} joins Excavation to
    // Foundations. Walls, index 5, leads on to both Roof frame and Windows, while Permits,
    // Drainage, Wiring and Plumbing stay unlinked.
    const int links[][2] = {{0, 2}, {2, 3}, {3, 5}, {5, 6}, {6, 7}, {5, 8}, {7, 11}, {11, 12}};
    for (const auto &link : links)
        Relation::createDefaultFrom(tasks[link[0]]->uniqueID(), tasks[link[1]]->uniqueID(), 0, 0.0, document);

    auto *crew = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    crew->setTitle(QStringLiteral("Builders"));
    auto *trades = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    trades->setTitle(QStringLiteral("Electrician"));
    trades->unit(50.0);
    auto made = Materials::initWithDefaultsAndTitle(QStringLiteral("Concrete"), document);
    // The plain pointer is taken before the move, because made no longer holds the object
    // afterwards and the id is still needed below.
    Materials *concrete = made.get();
    project->addResourceObject(std::move(made));
    // Foundations covers 9 to 12 March and Drainage 10 to 11, so Builders has both on those two
    // days. Walls then starts on 12, the last day of Foundations.
    for (int i : {2, 3, 4, 5, 6, 7})
        tasks[i]->addResourceWithID(crew->uniqueID());
    // Wiring runs from 19 to 22 March and Plumbing from 19 to 21, so the electrician has two
    // assignments of 50 on three days. Each assignment is set after the resource has joined the
    // task.
    for (int i : {9, 10}) {
        tasks[i]->addResourceWithID(trades->uniqueID());
        tasks[i]->setAssignment(50.0, trades->uniqueID());
    }
    tasks[3]->addResourceWithID(concrete->uniqueID());
    tasks[3]->setAssignment(12.0, concrete->uniqueID());
    project->setShowingResources({crew->uniqueID(), trades->uniqueID(), concrete->uniqueID()});
}

TEST(GanttPaneGallery, WholeGanttPaneWithTheLoadView)
{
    // The clock is fixed at a moment inside the plan, so that the picture does not change with the
    // day of the run. It stays fixed for both appearances and is released after shootImage
    // returns.
    setDateClockForTesting(localDate(2026, 3, 11, 10, 0));
    gallery::shootImage(QStringLiteral("gantt-pane"), [] {
        // Declared before the window and so destroyed after it; the views that work on the
        // document go first.
        VLDocument document;
        buildPlan(&document);
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *split = new QSplitter(&window);
        layout->addWidget(split);
        auto *controller = new GanttSplitViewController(&document, &window);
        split->addWidget(controller->outlineSide());
        split->addWidget(controller->projectViewController());
        controller->installInto(split);
        window.resize(1200, 560);
        // The two widths add up to the 1200 of the window, leaving the chart the larger part.
        split->setSizes({420, 780});
        window.show();
        // Handling one event can post others, such as a layout request, so several rounds run
        // before positions are read from the chart.
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // From just before the plan's first day.
        GanttView *chart = controller->projectViewController()->ganttView();
        // The offset is the chart's x for the first morning less 40, which leaves a strip of 40
        // before the first bar.
        chart->setContentOffset(QPointF(chart->xForDate(localDate(2026, 3, 2, 8, 0)) - 40.0, 0.0));
        QApplication::processEvents();
        QImage image = window.grab().toImage();
        window.hide();
        return image;
    });
    setDateClockForTesting(std::nullopt);
}

// The same plan with Foundations and Drainage in a collapsed summary task, whose connector to Walls
// leaves from the summary row, scrolled so that the first bars lie left of the view and show their
// move-to-task buttons at the chart's left edge.
TEST(GanttPaneGallery, CollapsedGroupAndBarsOutsideTheView)
{
    setDateClockForTesting(localDate(2026, 3, 11, 10, 0));
    gallery::shootImage(QStringLiteral("gantt-pane-collapsed"), [] {
        VLDocument document;
        buildPlan(&document);
        Project *project = document.project();
        QSet<qint64> inside;
        // The tasks are found by title, so these two strings must match the names in buildPlan;
        // otherwise the set handed to groupTasks would lack them.
        for (const auto &[id, task] : project->allTasks()) {
            if (task->title() == QStringLiteral("Foundations") || task->title() == QStringLiteral("Drainage"))
                inside.insert(id);
        }
        const qint64 group = project->groupTasks(inside);
        if (TaskProtocolMTG *summary = project->taskFromID(group)) {
            summary->setTitle(QStringLiteral("Groundworks"));
            // Folded before the window is built, so the outline and the chart are both created
            // with the group already collapsed.
            if (auto *folded = dynamic_cast<Group *>(summary))
                folded->setCollapsedInUI(true);
        }
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *split = new QSplitter(&window);
        layout->addWidget(split);
        auto *controller = new GanttSplitViewController(&document, &window);
        split->addWidget(controller->outlineSide());
        split->addWidget(controller->projectViewController());
        controller->installInto(split);
        window.resize(1200, 560);
        split->setSizes({420, 780});
        window.show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        // The summary bar a little in from the left edge: the bars before it lie outside the view.
        GanttView *chart = controller->projectViewController()->ganttView();
        // The id that groupTasks returned finds the bar of the summary row. It is asked for after
        // the event rounds, when the rows have been laid out.
        const QRectF summary = controller->projectViewController()->rowOrganizer()->barFrameForTask(group);
        chart->setContentOffset(QPointF(summary.left() - 60.0, 0.0));
        // The scroll changes which bars lie outside the view, so more events are handled before
        // the grab for the buttons to follow.
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QImage image = window.grab().toImage();
        window.hide();
        return image;
    });
    setDateClockForTesting(std::nullopt);
}

// The plan scrolled into its middle in a narrow chart: the rows whose bars lie left of the view show
// the left arrow at its left edge, those right of it the right arrow at its right edge.
TEST(GanttPaneGallery, MoveToTaskButtonsOnBothSides)
{
    setDateClockForTesting(localDate(2026, 3, 11, 10, 0));
    gallery::shootImage(QStringLiteral("gantt-pane-move-buttons"), [] {
        VLDocument document;
        buildPlan(&document);
        QWidget window;
        window.setAttribute(Qt::WA_DontShowOnScreen);
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto *split = new QSplitter(&window);
        layout->addWidget(split);
        auto *controller = new GanttSplitViewController(&document, &window);
        split->addWidget(controller->outlineSide());
        split->addWidget(controller->projectViewController());
        controller->installInto(split);
        window.resize(1000, 640);
        split->setSizes({380, 620});
        window.show();
        for (int i = 0; i < 5; ++i)
            QApplication::processEvents();
        GanttView *chart = controller->projectViewController()->ganttView();
        // The left edge becomes 5 March 08:00. Survey, planned for 2 to 3 March, then lies wholly
        // to the left, while Permits still reaches into the view because it ends at 17:00 that
        // day.
        chart->setContentOffset(QPointF(chart->xForDate(localDate(2026, 3, 5, 8, 0)), 0.0));
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
        QImage image = window.grab().toImage();
        window.hide();
        return image;
    });
    setDateClockForTesting(std::nullopt);
}

} // namespace
