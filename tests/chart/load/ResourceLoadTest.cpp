/*
 * Exercises the strip of load rows kept above the Gantt chart: its height, its bars and their
 * popovers, and how it reacts to hiding, reloading and removing resources. The fixture fills a
 * project with tasks and resources first and then shows a real pane, so the rows exist when a test
 * body starts. Tests change the project or its list of shown resources, tell the row keeper
 * directly or through the shared notification centre, and read rows and bars back from the pane.
 * Changing the list by hand redraws nothing, so a keeper call or a notification has to follow.
 * Popovers are deleted later, so a test delivers that deletion itself after closing one.
 */
#include "../ChartFixture.h"

#include "chart/pane/GanttScrollViews.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/load/ResourceLoadView.h"
#include "chart/load/ResourceRow.h"
#include "model/Materials.h"
#include "model/Staff.h"
#include "platform/NotificationCenter.h"
#include "model/Task.h"
#include "appearance/AppColors.h"
#include "ui/controls/ExpandedView.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTableWidget>
#include <QTest>

using namespace charttest;

namespace {

// Three resources on a shown pane: a full-time worker on two overlapping tasks (overloaded where they
// meet), a half-time worker at exactly her units, and cement.
class ResourceLoadTest : public ChartTest
{
protected:
    void SetUp() override
    {
        // Comes first because everything below, addTask included, works on the document and
        // project of the base fixture.
        ChartTest::SetUp();
        // The first task covers 2 to 4 March and the second 4 to 6 March, so they meet on 4 March
        // only; that day is the single overloaded piece the tests below look for.
        Task *first = addTask(2, 3);
        Task *second = addTask(4, 3);
        Task *third = addTask(10, 2);
        worker = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
        partTime = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
        // Her limit equals the 50 assigned to her below, which puts her exactly on the border
        // between normal and overloaded.
        partTime->unit(50.0);
        auto made = Materials::initWithDefaultsAndTitle(QStringLiteral("Cement"), document.get());
        // The plain pointer is taken before the object is handed to the project, because the smart
        // pointer must not be relied on after the move.
        cement = made.get();
        project->addResourceObject(std::move(made));
        // The worker gets no explicit assignment on either task, so the default applies; the
        // popover test expects it to read 100 % per task.
        first->addResourceWithID(worker->uniqueID());
        second->addResourceWithID(worker->uniqueID());
        third->addResourceWithID(partTime->uniqueID());
        third->setAssignment(50.0, partTime->uniqueID());
        third->addResourceWithID(cement->uniqueID());
        // A fraction on purpose: the popover test expects 12.5 to be shown as 13 units.
        third->setAssignment(12.5, cement->uniqueID());
        // The order here is the order of the rows: worker in row 0, half-time worker in row 1,
        // cement in row 2. Tests address the rows by these indexes.
        project->setShowingResources({worker->uniqueID(), partTime->uniqueID(), cement->uniqueID()});

        // Built only now, with the data complete, so that the first layout already holds the three
        // rows and tests need no redraw of their own.
        pane = std::make_unique<ProjectViewController>(document.get());
        // Lets the pane go through showing and layout as usual without putting a window on the
        // screen.
        pane->setAttribute(Qt::WA_DontShowOnScreen);
        pane->resize(900, 500);
        pane->show();
        // Several passes, since handling one batch of events can queue more, such as a layout
        // after a resize.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The pane works on a plain pointer to the document, so it has to go before the base
        // fixture tears down.
        pane.reset();
        ChartTest::TearDown();
    }
    // Makes a task that runs from 8:00 on its first day to 17:00 on its last, with eight hours of
    // duration and effort per day, in seconds: 3 days from day 2 end on 4 March and give 86400.
    // The day goes straight into the date, so the last one must stay within March.
    Task *addTask(int firstDay, int days)
    {
        auto *task = dynamic_cast<Task *>(project->taskFromID(project->addNewTask(kTaskKind, -1)));
        task->setStartDateValue(localDate(2026, 3, firstDay, 8, 0));
        task->setEndDateValue(localDate(2026, 3, firstDay + days - 1, 17, 0));
        task->setDurationValue(days * 8 * 3600.0);
        task->setEffortValue(days * 8 * 3600.0);
        return task;
    }
    ResourceScrollView *loadView() const { return pane->headerScrollView()->resourceView(); }
    RSRowsOrganizer *keeper() const { return loadView()->rowOrganizer(); }
    // The index must be in range, as QList::at does not tolerate any other; check the row count
    // first where it is in doubt.
    RSRow *row(qsizetype i) const { return keeper()->rows().at(i); }
    // Adds workers without tasks to the project and to the shown list, but leaves the rows alone:
    // the caller redraws. Returns the last identifier, or -1 when count is 0.
    qint64 addShownWorkers(int count)
    {
        qint64 last = -1;
        for (int i = 0; i < count; ++i) {
            last = project->addResource();
            project->showingResources().append(last);
        }
        return last;
    }

    // These pointers own nothing; the project holds the resources. A test that removes one copies
    // its identifier beforehand.
    Staff *worker = nullptr;
    Staff *partTime = nullptr;
    Materials *cement = nullptr;
    std::unique_ptr<ProjectViewController> pane;
};

TEST_F(ResourceLoadTest, RowsAndBarsFollowTheLoad)
{
    ASSERT_EQ(keeper()->rows().size(), 3);
    // Three rows of 35 points. The chart below must be inset by the same amount, and the header
    // grows by it on top of its own 34.
    EXPECT_EQ(loadView()->areaHeight(), 105);
    EXPECT_EQ(pane->ganttView()->topContentInset(), 105);
    EXPECT_EQ(pane->headerScrollView()->height(), 34 + 105);
    EXPECT_EQ(row(0)->titleResourceLabel()->text(), worker->title());

    const QColor normal = AppColors::NormalResourceColor().toQColor();
    const QColor loaded = AppColors::LoadedResourceColor().toQColor();
    // Row 0 meets 200 % where its tasks overlap; the half-time worker sits at exactly her 50 %; the
    // cement is measured against its own quantity.
    const int overloadedBars[] = {1, 0, 0};
    for (int r = 0; r < 3; ++r) {
        const ResourceProtocolGSME *resource = row(r)->resource();
        const TMTimePeriodCollection &load = resource->periodsForVisualDiagram();
        const QList<ResourcePeriodView *> &bars = row(r)->periodViewArray();
        ASSERT_EQ(bars.size(), load.count()) << r;
        ASSERT_FALSE(bars.isEmpty()) << r;
        int overloaded = 0;
        for (qsizetype i = 0; i < bars.size(); ++i) {
            const TMTimePeriod &piece = load.periods().at(i);
            // Heights are relative to the largest load in the row, not to 100 %. With a maximum of
            // 200, a piece of 100 gets half of 0.9 times the 35-point row, 15.75, and the overlap
            // gets the full 31.5.
            const double share = piece.unitsSumValue() / load.maxUnitVal();
            EXPECT_NEAR(bars[i]->frame().height(), share * 0.9 * RSRow::kHeight, 0.01) << r << "/" << i;
            EXPECT_NEAR(bars[i]->frame().center().y(), RSRow::kHeight / 2.0, 0.01);
            // Strictly greater: 50 assigned of 50 available is a full load, not an overload.
            const bool over = piece.unitsSumValue() > resource->unit();
            overloaded += over ? 1 : 0;
            EXPECT_EQ(bars[i]->periodColor(), over ? loaded : normal) << r << "/" << i;
            // Positions come from the chart's own date scale, so a load bar lines up with the task
            // bars below it.
            EXPECT_NEAR(bars[i]->frame().left(), pane->ganttView()->xForDate(piece.StartDate()), 0.01);
            EXPECT_NEAR(bars[i]->frame().right(), pane->ganttView()->xForDate(piece.EndDate()), 0.01);
        }
        EXPECT_EQ(overloaded, overloadedBars[r]) << r;
    }
    // Her 50 units fill the whole bar height because 50 is also the maximum of her row.
    EXPECT_NEAR(row(1)->periodViewArray().first()->frame().height(), 0.9 * RSRow::kHeight, 0.01);
}

TEST_F(ResourceLoadTest, AreaIsAtMostSevenRowsHigh)
{
    struct Case
    {
        int shown;
        int area;
        double content;
    };
    // Seven rows make 7 x 35 = 245. An eighth leaves the area at 245 and only lengthens the
    // content to 280, which is then scrolled; with nothing shown both the area and the chart's
    // inset shrink to zero.
    const Case cases[] = {{0, 0, 0.0}, {7, 245, 245.0}, {8, 245, 280.0}};
    for (const Case &c : cases) {
        // Emptied for each case so that the count is exactly c.shown; workers of earlier cases
        // stay in the project but are no longer listed.
        project->setShowingResources({});
        addShownWorkers(c.shown);
        keeper()->reDrawAllResources();
        EXPECT_EQ(loadView()->areaHeight(), c.area) << c.shown;
        EXPECT_EQ(loadView()->contentHeight(), c.content) << c.shown;
        EXPECT_EQ(pane->ganttView()->topContentInset(), c.area) << c.shown;
    }
}

TEST_F(ResourceLoadTest, StaleIdentifierGetsNoRowAndLeavesNoGap)
{
    // The unknown identifier goes between the first two resources, so a slot reserved for it would
    // push the cement from 70 down to 105.
    project->showingResources().insert(1, 9999);
    keeper()->reDrawAllResources();
    ASSERT_EQ(keeper()->rows().size(), 3);
    EXPECT_EQ(loadView()->areaHeight(), 105);
    EXPECT_EQ(row(2)->frame().top(), 70.0);
    EXPECT_EQ(row(2)->resourceID(), cement->uniqueID());
}

TEST_F(ResourceLoadTest, HidingAndShowingResources)
{
    const qint64 cementID = cement->uniqueID();
    // Hiding through the keeper does it all in one call: the row goes, the rows below move up (the
    // cement from 70 to 35), the area shrinks and the identifier leaves the project's shown list.
    keeper()->removeResourceWithID(partTime->uniqueID());
    ASSERT_EQ(keeper()->rows().size(), 2);
    EXPECT_EQ(row(1)->resourceID(), cementID);
    EXPECT_EQ(row(1)->frame().top(), 35.0);
    EXPECT_EQ(loadView()->areaHeight(), 70);
    EXPECT_FALSE(project->showingResources().contains(partTime->uniqueID()));

    // Removing one that has no row only sizes the area again.
    keeper()->removeResourceWithID(4242);
    EXPECT_EQ(keeper()->rows().size(), 2);

    // Appended at the end, so the half-time worker returns below the cement, as row 2, and not in
    // her former place.
    project->showingResources().append(partTime->uniqueID());
    // The rows are checked right after this call with no event processing between, so the reload
    // has to run before the post returns.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllResourceView"), QVariant(),
                                                         document.get());
    ASSERT_EQ(keeper()->rows().size(), 3);
    EXPECT_EQ(row(2)->resourceID(), partTime->uniqueID());
    EXPECT_EQ(loadView()->areaHeight(), 105);
}

TEST_F(ResourceLoadTest, LockAndOtherDocumentsChangeNothing)
{
    VLDocument other;
    // The row object itself is the measure: finding the same pointer in place after a post is
    // taken to mean that no rebuild ran.
    RSRow *first = row(0);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("ReloadAllResourceView"), QVariant(), &other);
    EXPECT_EQ(row(0), first);
    center.postNotification(QStringLiteral("RefreshLockAllDrawNotifications"), true, document.get());
    center.postNotification(QStringLiteral("ReloadAllResourceView"), QVariant(), document.get());
    EXPECT_EQ(row(0), first);
    // Releasing the lock does not make up for the reload that was ignored while it was on; whoever
    // locks has to ask for a redraw afterwards.
    center.postNotification(QStringLiteral("RefreshLockAllDrawNotifications"), false, document.get());
    EXPECT_EQ(row(0), first);
}

TEST_F(ResourceLoadTest, EmptyLoadZeroPieceAndRemovedResourceDrawNothing)
{
    // A resource with no tasks still gets a row, only without bars.
    const qint64 idle = project->addResource();
    project->showingResources().append(idle);
    keeper()->reDrawAllResources();
    ASSERT_EQ(keeper()->rows().size(), 4);
    EXPECT_TRUE(row(3)->periodViewArray().isEmpty());

    // A piece of no length is placed with no width and paints nothing.
    ResourcePeriodView *bar = row(0)->periodViewArray().first();
    const Date at = localDate(2026, 3, 3, 10, 0);
    bar->setTimePeriod(TMTimePeriod(at, at, {}, 100.0));
    // The frame is not checked until it has been formed again from the new period; start and end
    // are equal, hence the width of 0.
    bar->formFrameToPeriod();
    EXPECT_EQ(bar->frame().width(), 0.0);
    QImage image(50, 50, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    bar->paint(&painter, nullptr, nullptr);
    painter.end();
    EXPECT_EQ(image.pixel(0, 25), QColor(Qt::transparent).rgba());

    // The resource goes while its row is shown: a refresh drops its bars, a rebuild its row.
    const qint64 gone = worker->uniqueID();
    // From here on the worker pointer must not be used, which is why its identifier was copied.
    // The next two calls meet a row whose resource no longer exists and have to cope with that.
    project->removeResource(gone);
    keeper()->reDrawAllResource(gone);
    keeper()->refreshFramesInAllRows();
    keeper()->reDrawAllResources();
    EXPECT_FALSE(keeper()->rowsToResourceIDs().contains(gone));
}

TEST_F(ResourceLoadTest, LoadBarClickOpensThePopoverEveryTimeAfterItCloses)
{
    ResourcePeriodView *bar = row(0)->periodViewArray().first();
    for (int round = 0; round < 3; ++round) {
        bar->setPopoverFromPoint(QPoint(20, 40), pane.get());
        ASSERT_NE(bar->resourceAssignmentInfoController(), nullptr) << round;
        EXPECT_EQ(bar->resourceAssignmentInfoController()->resourceID(), worker->uniqueID());
        // The popover closes by a click elsewhere.
        bar->resourceAssignmentInfoController()->close();
        // Deferred deletions are delivered explicitly because the test does not return to an event
        // loop. Only then does the bar report no popover, and the next round can open a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(bar->resourceAssignmentInfoController(), nullptr) << round;
    }
}

// The worker's overlap: two tasks at 100 % each against 100 % available, in outline order.
TEST_F(ResourceLoadTest, ThePopoverShowsThePieceAndItsTasks)
{
    const QList<ResourcePeriodView *> &bars = row(0)->periodViewArray();
    ResourcePeriodView *overlap = nullptr;
    for (ResourcePeriodView *bar : bars)
        if (bar->timePeriod() && bar->timePeriod()->tasksIDs().size() == 2)
            overlap = bar;
    ASSERT_NE(overlap, nullptr);
    overlap->setPopoverFromPoint(QPoint(20, 40), pane.get());
    ResourceAssignmentInfoController *info = overlap->resourceAssignmentInfoController();
    ASSERT_NE(info, nullptr);
    const QStringList lines = info->lines();
    // Three fixed lines (heading, totals, dates) and one for each of the two tasks.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines.at(0), QStringLiteral("ASSIGNMENTS"));
    EXPECT_EQ(lines.at(1), QStringLiteral("200% assigned of 100% available"));
    EXPECT_TRUE(lines.at(2).contains(QStringLiteral(" - "))) << lines.at(2).toStdString();
    EXPECT_TRUE(lines.at(3).endsWith(QStringLiteral(": 100% assigned"))) << lines.at(3).toStdString();
    EXPECT_EQ(info->sortedTaskIDs(), project->taskIDsSortedByPosition(overlap->timePeriod()->tasksIDs()));

    // A row's click scrolls the chart to its task.
    QList<QVariant> scrolledTo;
    NotificationCenter::defaultCenter().addObserver(&scrolledTo, QStringLiteral("MoveRowToVisibleRect"),
                                                    [&scrolledTo](const Notification &n) { scrolledTo << n.object; });
    // The index counts tasks from 0, not text lines, so 1 means the second task in outline order.
    info->tableViewDidClickedRow(1);
    NotificationCenter::defaultCenter().removeObserver(&scrolledTo);
    EXPECT_EQ(scrolledTo, QList<QVariant>{QVariant::fromValue(info->sortedTaskIDs().at(1))});
    info->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    // The cement reads in units.
    ResourcePeriodView *cementBar = row(2)->periodViewArray().first();
    cementBar->setPopoverFromPoint(QPoint(20, 40), pane.get());
    ASSERT_NE(cementBar->resourceAssignmentInfoController(), nullptr);
    EXPECT_EQ(cementBar->resourceAssignmentInfoController()->lines().at(1), QStringLiteral("13 units assigned"));
    EXPECT_TRUE(cementBar->resourceAssignmentInfoController()->lines().at(3).endsWith(QStringLiteral(": 13 units assigned")));
    cementBar->resourceAssignmentInfoController()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The task list is see-through: its rows show the popover's own background, not the table's base colour;
// a row still takes clicks through the labels that fill it.
TEST_F(ResourceLoadTest, ThePopoverTasksSitOnItsBackgroundAndTakeClicks)
{
    ResourcePeriodView *bar = nullptr;
    for (ResourcePeriodView *candidate : row(0)->periodViewArray())
        if (candidate->timePeriod() && candidate->timePeriod()->tasksIDs().size() == 2)
            bar = candidate;
    ASSERT_NE(bar, nullptr);
    bar->setPopoverFromPoint(QPoint(20, 40), pane.get());
    ResourceAssignmentInfoController *info = bar->resourceAssignmentInfoController();
    ASSERT_NE(info, nullptr);
    // Gives the popover a chance to lay itself out before it is grabbed and its widgets are
    // measured.
    QCoreApplication::processEvents();
    QTableWidget *table = info->tblView();
    const QImage image = info->grab().toImage();
    // Right of the text in the first row, and just above the table at the same x.
    const QPoint inRow = table->viewport()->mapTo(info, QPoint(table->viewport()->width() - 3, 3));
    const QPoint above = table->mapTo(info, QPoint(table->width() - 3, -2));
    EXPECT_EQ(image.pixelColor(inRow), image.pixelColor(above));

    // A click on the second task's title, through the table, scrolls the chart to that task.
    QList<QVariant> scrolledTo;
    NotificationCenter::defaultCenter().addObserver(&scrolledTo, QStringLiteral("MoveRowToVisibleRect"),
                                                    [&scrolledTo](const Notification &n) { scrolledTo << n.object; });
    QWidget *cell = table->cellWidget(1, 0);
    ASSERT_NE(cell, nullptr);
    // Probes the left part of the cell, an eighth of its width in and 8 points down, where the
    // title lies; childAt returns null if no child is there.
    QWidget *title = cell->childAt(cell->rect().center().x() / 4, 8);
    ASSERT_NE(title, nullptr);
    // The click is sent to the label and not to the table, so the chart scrolls only if the row
    // still receives it from there.
    QTest::mouseClick(title, Qt::LeftButton, {}, title->rect().center());
    NotificationCenter::defaultCenter().removeObserver(&scrolledTo);
    EXPECT_EQ(scrolledTo, QList<QVariant>{QVariant::fromValue(info->sortedTaskIDs().at(1))});
    info->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The task list of the popover selects nothing: Delete in it beeps and leaves the plan alone.
TEST_F(ResourceLoadTest, DeleteInThePopoversTaskListBeeps)
{
    ResourcePeriodView *bar = row(0)->periodViewArray().first();
    bar->setPopoverFromPoint(QPoint(20, 40), pane.get());
    ResourceAssignmentInfoController *info = bar->resourceAssignmentInfoController();
    ASSERT_NE(info, nullptr);
    QTableWidget *table = info->tblView();
    // Without the focus on the table, a Delete typed by the user would not reach it at all.
    EXPECT_EQ(info->focusWidget(), table);
    const qsizetype tasks = qsizetype(document->project()->allTasks().size());
    QTest::keyClick(table, Qt::Key_Delete);
    ExtendedTableDeleteKey *key = ExtendedTableDeleteKey::of(table);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->beeps(), 1);
    EXPECT_EQ(qsizetype(document->project()->allTasks().size()), tasks);
    info->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Hiding the resource's load takes its row away, and the popover with it.
TEST_F(ResourceLoadTest, ThePopoverGoesWithItsRow)
{
    ResourcePeriodView *bar = row(0)->periodViewArray().first();
    bar->setPopoverFromPoint(QPoint(20, 40), pane.get());
    // A QPointer turns null when its object is deleted, so it can still be asked after the popover
    // is gone. The bar must not be used after the click, since it goes with its row.
    QPointer<ResourceAssignmentInfoController> info = bar->resourceAssignmentInfoController();
    ASSERT_NE(info, nullptr);
    int changes = 0;
    NotificationCenter::defaultCenter().addObserver(&changes, QStringLiteral("ChangeResource"),
                                                    [&changes](const Notification &) { ++changes; });
    QTest::mouseClick(info->viewHideResource(), Qt::LeftButton);
    NotificationCenter::defaultCenter().removeObserver(&changes);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(info.isNull());
    // Hiding has to announce itself exactly once, however many steps it takes.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(keeper()->rowsToResourceIDs().contains(worker->uniqueID()));
    EXPECT_FALSE(project->showingResources().contains(worker->uniqueID()));
    EXPECT_EQ(keeper()->rows().size(), 2);
}

TEST_F(ResourceLoadTest, ClicksOnALoadBarInItsRow)
{
    ResourcePeriodView *bar = row(0)->periodViewArray().first();
    // Brings the bar to 100 points from the left edge, or leaves the chart at 0 if the bar starts
    // nearer than that. The load view follows the chart's scrolling, so the click position is
    // worked out only after this.
    pane->ganttView()->setContentOffset(QPointF(std::max(0.0, bar->scenePos().x() - 100.0), 0.0));
    QCoreApplication::processEvents();
    const QPoint at = loadView()->mapFromScene(bar->sceneBoundingRect().center());
    ASSERT_TRUE(loadView()->viewport()->rect().contains(at));
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(loadView()->viewport(), Qt::LeftButton, {}, at);
        ASSERT_NE(bar->resourceAssignmentInfoController(), nullptr) << round;
        bar->resourceAssignmentInfoController()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // A click beside the bars opens nothing.
    QTest::mouseClick(loadView()->viewport(), Qt::LeftButton, {}, QPoint(at.x(), 1));
    // Even the tallest bar, 31.5 points centred in a row of 35, begins 1.75 points down, so a
    // click at height 1 misses it at the same x.
    EXPECT_EQ(bar->resourceAssignmentInfoController(), nullptr);
}

TEST_F(ResourceLoadTest, NamesStayAtTheVisibleLeftEdge)
{
    pane->ganttView()->setContentOffset(QPointF(500.0, 0.0));
    // Read back instead of assuming 500, as the view may limit the offset. It must be above 0, or
    // a label that never moved would pass as well.
    const double offset = pane->ganttView()->contentOffset().x();
    ASSERT_GT(offset, 0.0);
    for (RSRow *r : keeper()->rows())
        EXPECT_DOUBLE_EQ(r->titleResourceLabel()->pos().x() + r->pos().x(), offset + RSRow::MARGIN_FROM_SIDE);
}

} // namespace
