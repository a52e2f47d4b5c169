/*
 * Shows how selected rows look on the canvas after a plain, a Shift and a Ctrl click.
 * SelectionShot does its work in the constructor: it fills a project, puts a GanttView in a
 * layout, has a RowOrganizer build rows in that view's scene, then replays the clicks. The gallery
 * only has to show the finished widget.
 */
#include "Gallery.h"

#include "chart/pane/GanttView.h"
#include "chart/rows/RowOrganizer.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/TaskProtocol.h"
#include "scheduling/WeekScheduleEnvironment.h"

#include <gtest/gtest.h>

#include <QVBoxLayout>
#include <QWidget>

namespace {

// The canvas with its rows and a selection made by clicks: a plain click, a Shift range and a Ctrl
// toggle. The row keeper goes before the canvas whose scene holds its rows.
class SelectionShot : public QWidget
{
public:
    SelectionShot()
    {
        document = std::make_unique<VLDocument>();
        document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
        Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Selection"), document.get());
        QList<qint64> ids;
        const char *titles[] = {"Brief", "Sketches", "Review", "Prototype", "Tests", "Launch", "Report"};
        qint64 after = -1;
        int day = 0;
        for (const char *title : titles) {
            // Each new ID is the anchor for the next task, which keeps the rows in the order of
            // the titles.
            after = project->addNewTask(2, after);
            TaskProtocolMTG *task = project->taskFromID(after);
            task->setTitle(QString::fromLatin1(title));
            // A staircase of bars, one working day apart.
            task->startDate(project->startDate()->addingTimeInterval(86400.0 * day++));
            ids.append(after);
        }
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new GanttView(document.get(), this);
        layout->addWidget(view);
        view->startConfiguration();
        keeper = std::make_unique<RowOrganizer>(document.get(), view->canvasScene(), view);
        // Fixed to the picture's size, because the widget hasn't been shown yet while the
        // constructor runs.
        keeper->hooks().visibleRect = [] { return QRectF(0, 0, 900, 300); };
        keeper->reBuildAllRows();
        keeper->drawAllRows();
        view->rowNumbersChanged();
        view->fitAllParentViewsToContent();
        keeper->refreshTaskInfoViewsForRect(QRectF(0, 0, 900, 300));
        // The three clicks end with Sketches, Review, Prototype and Launch selected; Tests stays
        // out, so the selection has a gap.
        keeper->selectBodyView(keeper->rowForTaskID(ids.at(1)), 1, Qt::NoModifier);
        keeper->selectBodyView(keeper->rowForTaskID(ids.at(3)), 1, Qt::ShiftModifier);
        keeper->selectBodyView(keeper->rowForTaskID(ids.at(5)), 1, Qt::ControlModifier);
        // Refreshes the grid now that the selection is final.
        view->updateGrid();
    }
    ~SelectionShot() override
    {
        keeper.reset();
        // Left to Qt, the child view would be deleted in the base class destructor, after the
        // document member is already gone.
        delete view;
    }
    std::unique_ptr<VLDocument> document;
    GanttView *view = nullptr;
    std::unique_ptr<RowOrganizer> keeper;
};

TEST(ChartSelectionGallery, SelectionAcrossRows)
{
    gallery::shoot(QStringLiteral("chart-selection"), [] { return new SelectionShot; }, QSize(900, 300));
}

} // namespace
