/*
 * Drives a single chart pane without the outline: its first build, the header kept over the chart,
 * zooming, labels, selection, the header menu, and the drawing of bars and connectors after dates
 * change. Each test acts on the canvas, the header or the model, calls settle(), and reads back
 * frames, offsets, notifications or pixels. The re-dating tests link the tasks into one chain, so
 * that moving its first task moves the last, far below the view. Bars out of view may wait to be
 * laid out, so these tests compare a picture of the old pane with one of a pane built afresh on
 * the same plan. The fixture owns the pane and drops it before the base teardown.
 */
#include "../ChartFixture.h"
#include "testsupport/TestSupport.h"

#include "chart/rows/ChartRowKeeper.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/axis/GanttHeaderView.h"
#include "chart/pane/GanttScrollViews.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/load/ResourceLoadView.h"
#include "editing/ProjectOrganizer.h"
#include "editing/TaskFilterCodes.h"
#include "editing/UndoRedoManager.h"
#include "model/CriticalPaths.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <QDir>
#include <QFile>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

using namespace charttest;

namespace {

// A shown pane over a plan of 40 one-day tasks, one after another.
class PaneTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        for (int i = 0; i < 40; ++i) {
            auto *task = dynamic_cast<Task *>(project->taskFromID(project->addNewTask(kTaskKind, -1)));
            // i % 20 keeps the day of the month between 2 and 21, so task 20 starts on the same
            // day as task 0 and each day is used twice.
            const Date day = localDate(2026, 3, 2 + (i % 20), 8, 0);
            task->setStartDateValue(day);
            // 8:00 plus nine hours ends the task at 17:00 on the same day.
            task->setEndDateValue(day.addingTimeInterval(9 * 3600.0));
        }
        makePane();
    }
    void makePane()
    {
        // The old pane goes before the new one is built. With the assignment alone, the new pane
        // would be constructed while the old one still stood on the same document.
        pane.reset();
        pane = std::make_unique<ProjectViewController>(document.get());
        // Set before show(), so the pane is laid out and can be grabbed without appearing on the
        // screen.
        pane->setAttribute(Qt::WA_DontShowOnScreen);
        pane->resize(900, 500);
        pane->show();
        settle();
    }
    // A pane made now on the same plan shows `top` at `topOffset`; it is left scrolled to `offset`.
    void expectAFreshPaneShows(QPointF topOffset, const QImage &top, QPointF offset)
    {
        // From here canvas() means the new pane's canvas. Row, keeper and connector pointers the
        // caller took from the old pane are no longer valid.
        makePane();
        canvas()->setContentOffset(topOffset);
        settle();
        // The images are compared pixel by pixel, so selection, labels and scroll offset must all
        // match. That works because makePane() gives each pane the same size.
        EXPECT_TRUE(canvas()->viewport()->grab().toImage() == top);
        canvas()->setContentOffset(offset);
        settle();
        // A shorter scroll range in the new pane would stop it elsewhere, and the caller would
        // then compare two different places. A failed ASSERT leaves only this helper, not the
        // calling test.
        ASSERT_EQ(canvas()->contentOffset(), offset);
    }
    void TearDown() override
    {
        // The pane was built on the document, so it is released before the base fixture's
        // teardown.
        pane.reset();
        ChartTest::TearDown();
    }
    static void settle() { testsupport::settle(3); }
    GanttView *canvas() const { return pane->ganttView(); }
    // Links the tasks one after another in outline order; the ids in that order.
    QList<qint64> chainTheTasks()
    {
        QList<qint64> chain;
        // rows() rather than visibleRows() is walked, and rows of another task type are left out
        // of the chain.
        for (const PGRow *row : pane->rowOrganizer()->rows()) {
            if (row->task() && row->task()->taskType() == kTaskKind)
                chain.append(row->taskId());
        }
        // Pairs run from (0, 1) on, so 40 tasks get 39 relations. EXPECT is used because ASSERT
        // needs a function that returns void.
        for (qsizetype i = 1; i < chain.size(); ++i)
            EXPECT_NE(Relation::createDefaultFrom(chain.at(i - 1), chain.at(i), document.get()), nullptr);
        settle();
        return chain;
    }
    GanttHeaderView *header() const { return pane->headerScrollView()->headerView(); }
    // The window x of an instant in the chart and in the header.
    double chartX(Date date) const
    {
        // Only x is used, so the scene y of 100 is arbitrary. mapFromScene() rounds to whole
        // pixels.
        return canvas()->viewport()->mapTo(pane.get(), canvas()->mapFromScene(QPointF(canvas()->xForDate(date), 100.0))).x();
    }
    double headerX(Date date) const
    {
        // The header's scene is given the canvas's x for the date, so a difference from chartX()
        // comes from how the two views are placed, scrolled or scaled.
        return header()->viewport()->mapTo(pane.get(), header()->mapFromScene(QPointF(canvas()->xForDate(date), 10.0))).x();
    }

    std::unique_ptr<ProjectViewController> pane;
};

TEST_F(PaneTest, FirstAppearanceBuildsChartRowsAndHeaderOnce)
{
    ASSERT_TRUE(pane->isOpen());
    // Kept to show further down that hiding and showing the pane again does not build a second
    // canvas.
    GanttView *first = canvas();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(document->ganttView(), first);
    EXPECT_EQ(document->rowOrganizer(), pane->rowOrganizer());
    EXPECT_EQ(pane->rowOrganizer()->rowCount(), project->tasks().size());
    EXPECT_TRUE(first->isConfigured());
    EXPECT_EQ(first->geometry(), pane->rect());
    // Without a shown resource the header is just the 34 pixels of the time scale, and it is as
    // wide as the viewport, beside any vertical scroll bar.
    EXPECT_EQ(pane->headerScrollView()->geometry(), QRect(0, 0, first->viewport()->width(), 34));
    // Rows start under the time scale, and the connectors read their frames.
    EXPECT_EQ(pane->rowOrganizer()->rows().first()->frame().top(), 34.0);
    EXPECT_EQ(first->connectionOrganizer()->barFrames(), pane->rowOrganizer());

    pane->hide();
    pane->show();
    settle();
    EXPECT_EQ(canvas(), first);
    // A second build into the same keeper would show here as extra rows.
    EXPECT_EQ(pane->rowOrganizer()->rowCount(), project->tasks().size());
}

TEST_F(PaneTest, ResizeKeepsChartAndHeaderOverTheWholePane)
{
    // Scrolled first, so that the resize has an offset other than zero to keep in step.
    canvas()->setContentOffset(QPointF(250.0, 0.0));
    pane->resize(640, 380);
    settle();
    EXPECT_EQ(canvas()->geometry(), pane->rect());
    EXPECT_EQ(pane->headerScrollView()->width(), canvas()->viewport()->width());
    // Compared with the canvas's present offset and not with 250, since a resize can change the
    // scroll range.
    EXPECT_DOUBLE_EQ(pane->headerScrollView()->offsetX(), canvas()->contentOffset().x());
}

TEST_F(PaneTest, HeaderAndChartStayAlignedAfterScrollingAndZooming)
{
    const Date date = localDate(2026, 3, 12, 13, 0);
    struct Step
    {
        const char *what;
        std::function<void(GanttView *)> act;
    };
    // The steps add up: both zooms happen while the chart is still scrolled to the right and down,
    // where an offset that lags behind would show.
    const Step steps[] = {
        {"scroll right", [](GanttView *c) { c->setContentOffset(QPointF(420.0, 0.0)); }},
        {"scroll down", [](GanttView *c) { c->setContentOffset(QPointF(420.0, 300.0)); }},
        {"zoom in", [](GanttView *c) { c->changeHorizontalScale(-20.0); }},
        {"zoom out", [](GanttView *c) { c->changeHorizontalScale(60.0); }},
        {"back to the start", [](GanttView *c) { c->setContentOffset(QPointF(0.0, 0.0)); }},
    };
    for (const Step &step : steps) {
        step.act(canvas());
        settle();
        // Both values are whole pixels, so a tolerance of 0.5 asks for the very same pixel.
        EXPECT_NEAR(headerX(date), chartX(date), 0.5) << step.what;
        EXPECT_DOUBLE_EQ(pane->headerScrollView()->offsetX(), canvas()->contentOffset().x()) << step.what;
    }
}

TEST_F(PaneTest, AltSwitchesTheLabelsToTheCompletionUntilItIsReleased)
{
    // With these codes the left label is the title and the right one the duration, as the checks
    // for a released Alt expect.
    settings()->setLeftLabelInfo(1);
    settings()->setRightLabelInfo(6);
    canvas()->setContentOffset(QPointF(0.0, 0.0));
    settle();
    PGRow *row = pane->rowOrganizer()->visibleRows().at(2);
    auto *task = dynamic_cast<Task *>(row->task());
    task->completed(40.0f);
    const QString title = task->title();
    canvas()->setFocus();
    // Labels are refreshed for the rows in the given rect, so this runs before labels() is read,
    // here and after each step.
    pane->rowOrganizer()->refreshTaskInfoViewsForRect(canvas()->documentVisibleRect());
    ASSERT_EQ(row->labels()->leftText, title);

    struct Step
    {
        const char *what;
        std::function<void()> act;
        // Whether the labels should show the completion once the step is done.
        bool completion;
    };
    const Step steps[] = {
        {"Alt pressed", [this] { QTest::keyPress(canvas(), Qt::Key_Alt, Qt::AltModifier); }, true},
        {"Alt and the wheel zoom", [this] {
             // One notch down with Alt held. The zoom changes the scale in the middle of the key
             // press, and the completion must still be shown afterwards.
             QWheelEvent zoom(QPointF(100, 100), canvas()->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::AltModifier, Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(canvas()->viewport(), &zoom);
         }, true},
        {"Alt released", [this] { QTest::keyRelease(canvas(), Qt::Key_Alt, Qt::NoModifier); }, false},
        {"Alt again, then the window loses the keys", [this] {
             // A window that loses the focus gets no key release, so the focus-out event alone has
             // to end the Alt state.
             QTest::keyPress(canvas(), Qt::Key_Alt, Qt::AltModifier);
             QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
             QCoreApplication::sendEvent(canvas(), &out);
         }, false},
    };
    for (const Step &step : steps) {
        step.act();
        settle();
        // The row is looked up by id after each step, so the check does not depend on the step
        // having kept the same row object.
        row = pane->rowOrganizer()->rowForTaskID(task->uniqueID());
        pane->rowOrganizer()->refreshTaskInfoViewsForRect(canvas()->documentVisibleRect());
        ASSERT_NE(row->labels(), nullptr) << step.what;
        if (step.completion) {
            EXPECT_TRUE(row->labels()->leftText.isEmpty()) << step.what;
            EXPECT_EQ(row->labels()->rightText, task->completedStringValue()) << step.what;
        } else {
            EXPECT_EQ(row->labels()->leftText, title) << step.what;
            EXPECT_EQ(row->labels()->rightText, task->durationStringValue()) << step.what;
        }
    }
}

// A pane closed while its chart has the keys: the canvas tells itself of the focus it loses as it
// goes, after the rows are gone, and what handles its events must not reach them then. Alt held over
// a bar leaves the row keeper with state the focus-out would clear.
TEST_F(PaneTest, APaneClosedWhileItsChartHasTheKeysGoesCleanly)
{
    // A window of its own that takes the keys.
    pane.reset();
    // makePane() is not used here because it keeps the pane off the screen, and this pane has to
    // become the active window to get real keyboard focus.
    pane = std::make_unique<ProjectViewController>(document.get());
    pane->resize(900, 500);
    pane->show();
    pane->activateWindow();
    // Without an active window hasFocus() would be false and the test would not reach the case it
    // is about.
    ASSERT_TRUE(QTest::qWaitForWindowActive(pane.get()));
    settle();
    canvas()->setFocus();
    ASSERT_TRUE(canvas()->hasFocus());
    PGRow *row = pane->rowOrganizer()->visibleRows().at(1);
    // The bar's frame is relative to its row; shifted by the row's corner it becomes a scene rect
    // that can be mapped to the viewport.
    const QRectF bar = row->taskViewObject()->frame().translated(row->frame().topLeft());
    QTest::mouseMove(canvas()->viewport(), canvas()->mapFromScene(bar.center()));
    QTest::keyPress(canvas(), Qt::Key_Alt, Qt::AltModifier);
    // The focus-out comes during this destruction, with Alt still down. No check follows: the test
    // passes if the destructor gets through. The reset in TearDown then finds an empty pointer.
    pane.reset();
}

TEST_F(PaneTest, CtrlShiftClickTogglesTheSelectionWithoutChangingTheCompletion)
{
    ChartRowKeeper *keeper = pane->rowOrganizer();
    // Clicks the middle of a bar and returns its task's id. The view is scrolled to the top with
    // the bar about 200 pixels from the left, so the index must belong to one of the first rows.
    // The click point is mapped after the scroll has settled.
    auto clickBar = [&](int index, Qt::KeyboardModifiers modifiers) {
        const qint64 id = keeper->visibleRows().at(index)->taskId();
        const QRectF bar = keeper->barFrameForTask(id);
        canvas()->setContentOffset(QPointF(bar.x() - 200.0, 0.0));
        settle();
        QTest::mouseClick(canvas()->viewport(), Qt::LeftButton, modifiers, canvas()->mapFromScene(bar.center()));
        settle();
        return id;
    };
    const qint64 first = clickBar(1, Qt::NoModifier);
    const float before = dynamic_cast<Task *>(project->taskFromID(first))->completed();
    const qint64 second = clickBar(3, Qt::ControlModifier | Qt::ShiftModifier);
    // The ids are expected in the order they were clicked. The extra parentheses keep the macro
    // from splitting its arguments at the comma in the braces.
    EXPECT_EQ(document->editingOrganizer()->selectedTaskID(), (QList<qint64>{first, second}));
    // The same click again takes the second task out and leaves the first selected.
    clickBar(3, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(document->editingOrganizer()->selectedTaskID(), QList<qint64>{first});
    EXPECT_EQ(dynamic_cast<Task *>(project->taskFromID(second))->completed(), before);
    // Alt keeps to the completion: a plain selection.
    clickBar(3, Qt::AltModifier);
    EXPECT_EQ(document->editingOrganizer()->selectedTaskID(), QList<qint64>{second});
}

TEST_F(PaneTest, TheMoveToTaskButtonOfABarOutsideTheViewBringsItToTheMiddle)
{
    ChartRowKeeper *keeper = pane->rowOrganizer();
    PGRow *row = keeper->visibleRows().at(0);
    const QRectF bar = keeper->barFrameForTask(row->taskId());
    // The view then starts 600 pixels right of the bar's end, so no part of the bar is in it.
    canvas()->setContentOffset(QPointF(bar.right() + 600.0, 0.0));
    settle();
    // Confirms that the scroll range really let the view get past the bar; otherwise no button
    // would be due.
    ASSERT_GT(canvas()->documentVisibleRect().left(), bar.right());
    ASSERT_TRUE(row->moveToTaskButtonShown());
    EXPECT_TRUE(row->moveToTaskButtonState()) << "the left arrow, toward the bar";
    // The button's frame is relative to the row, so it is moved by the row's corner into scene
    // coordinates.
    const QRectF button = row->moveToTaskButtonFrame().translated(row->frame().topLeft());
    // The button keeps 7.5 pixels from the view's left edge, so its place depends on the scroll
    // offset and not on the bar.
    EXPECT_NEAR(button.left(), canvas()->documentVisibleRect().left() + 7.5, 0.5);
    // Drawn: the button's pixels differ from the empty row beside it.
    const QImage shot = canvas()->viewport()->grab().toImage();
    const QPoint inButton = canvas()->mapFromScene(button.center());
    const QPoint beside = canvas()->mapFromScene(button.center() + QPointF(200.0, 0.0));
    EXPECT_NE(shot.pixel(inButton), shot.pixel(beside));

    int announced = 0;
    // The callback holds a reference to a local counter, so the observer is removed before the
    // test ends. The test object serves as the key for that.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("ChangedSelectedTask"),
                                                    [&](const Notification &n) {
                                                        if (n.isForDocument(document.get()))
                                                            ++announced;
                                                    });
    QTest::mouseClick(canvas()->viewport(), Qt::LeftButton, Qt::NoModifier, inButton);
    settle();
    NotificationCenter::defaultCenter().removeObserver(this);
    const QRectF visible = canvas()->documentVisibleRect();
    // The jump centers the bar in the view, which also removes the need for the button, so it must
    // be gone.
    EXPECT_NEAR(visible.center().x(), bar.center().x(), 1.0);
    EXPECT_DOUBLE_EQ(pane->headerScrollView()->offsetX(), canvas()->contentOffset().x());
    EXPECT_FALSE(row->moveToTaskButtonShown());
    EXPECT_EQ(announced, 1);
}

TEST_F(PaneTest, HeaderSwipeScrollsTheChartHorizontallyOnly)
{
    canvas()->setContentOffset(QPointF(100.0, 200.0));
    // Read back instead of assuming 200, in case the vertical range ends earlier.
    const double before = canvas()->contentOffset().y();
    // The header's signal is sent directly, in place of a swipe. Its value is a distance added to
    // the offset: 100 + 150 = 250.
    emit pane->headerScrollView()->scrollRequested(150.0);
    EXPECT_DOUBLE_EQ(canvas()->contentOffset().x(), 250.0);
    EXPECT_DOUBLE_EQ(canvas()->contentOffset().y(), before);
    EXPECT_DOUBLE_EQ(header()->offsetX(), 250.0);
}

TEST_F(PaneTest, ZoomDeltaPerWheelNotch)
{
    struct Case
    {
        QPoint angle;
        QPoint pixels;
        Qt::KeyboardModifiers modifiers;
        // No value means the event is not a zoom and is left to scrolling; 0.0 means it counts as
        // a zoom gesture that changes nothing.
        std::optional<double> expected;
    };
    // One notch is an angle of 120 and gives -2.0, so the delta is the angle divided by -60: -360
    // gives 6.0 and 240 gives -4.0. Wheel up is negative, wheel down positive.
    const Case cases[] = {
        {{0, 120}, {}, Qt::AltModifier, -2.0},
        {{0, -360}, {}, Qt::AltModifier, 6.0},
        {{0, 240}, {}, Qt::ControlModifier, -4.0},
        {{120, 0}, {}, Qt::AltModifier, -2.0},           // X11 turns Alt+wheel sideways
        {{120, 0}, {40, 0}, Qt::AltModifier, 0.0},       // a touchpad swipe: neither zoom nor scroll
        {{0, 120}, {}, Qt::NoModifier, std::nullopt},     // plain scrolling
        {{0, 120}, {}, Qt::ShiftModifier, std::nullopt},
    };
    for (const Case &c : cases) {
        const QWheelEvent event(QPointF(10, 10), QPointF(10, 10), c.pixels, c.angle, Qt::NoButton, c.modifiers,
                                Qt::NoScrollPhase, false);
        EXPECT_EQ(GanttScrollView::zoomDeltaForWheel(&event), c.expected) << c.angle.x() << "," << c.angle.y();
    }
}

TEST_F(PaneTest, CtrlWheelZoomsWithoutScrollingAndPlainWheelScrolls)
{
    const float scale = settings()->horizontalScale();
    canvas()->setContentOffset(QPointF(0.0, 0.0));
    QWheelEvent zoom(QPointF(100, 100), canvas()->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                     QPoint(0, -120), Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    // Wheel events reach a scroll area through its viewport, so the event is sent there and not to
    // the canvas itself.
    QCoreApplication::sendEvent(canvas()->viewport(), &zoom);
    // One notch down is -120, which by the rule in the test above makes a delta of 2.
    EXPECT_FLOAT_EQ(settings()->horizontalScale(), scale + 2.0f);
    EXPECT_EQ(canvas()->contentOffset().y(), 0.0);

    QWheelEvent scroll(QPointF(100, 100), canvas()->viewport()->mapToGlobal(QPointF(100, 100)), QPoint(),
                       QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(canvas()->viewport(), &scroll);
    // Still the scale left by the zoom, so the plain wheel has changed only the offset.
    EXPECT_FLOAT_EQ(settings()->horizontalScale(), scale + 2.0f);
    EXPECT_GT(canvas()->contentOffset().y(), 0.0);
}

TEST_F(PaneTest, HeaderMenuChecksTheModeAndAsksForTheChoice)
{
    settings()->setTimeMode(kTimeModeWeek);
    HeaderTimeStyleMenu *menu = header()->timeStyleMenu();
    // Called directly because the menu is never opened here; the check marks read below come from
    // this call.
    menu->validateMenuItems();
    // The items read as titles, not as the string table's keys.
    EXPECT_EQ(menu->itemDay()->text(), QStringLiteral("Day"));
    EXPECT_EQ(menu->itemWeek()->text(), QStringLiteral("Week"));
    EXPECT_EQ(menu->itemMonth()->text(), QStringLiteral("Month"));
    EXPECT_FALSE(menu->itemDay()->isChecked());
    EXPECT_TRUE(menu->itemWeek()->isChecked());
    EXPECT_FALSE(menu->itemMonth()->isChecked());
    QList<QVariant> asked;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("GanttViewSettingTimeMode"),
                                                    [&](const Notification &n) {
                                                        if (n.isForDocument(document.get()))
                                                            asked.append(n.object);
                                                    });
    menu->itemMonth()->trigger();
    menu->itemWeek()->trigger();
    NotificationCenter::defaultCenter().removeObserver(this);
    // Choosing an item posts its mode as a number, 2 for the month and 1 for the week, in the
    // order the items were triggered.
    EXPECT_EQ(asked, (QList<QVariant>{qint64(2), qint64(1)}));
}

TEST_F(PaneTest, HeaderClickClearsTheSelection)
{
    int asked = 0;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("SelectTask"), [&](const Notification &n) {
        // Only a notification without an object counts, which is the form that asks for an empty
        // selection.
        if (n.isForDocument(document.get()) && n.object.isNull())
            ++asked;
    });
    QTest::mouseClick(header()->viewport(), Qt::LeftButton, {}, QPoint(40, 10));
    // The right button must not clear the selection, so the count stays at the one from the left
    // click.
    QTest::mouseClick(header()->viewport(), Qt::RightButton, {}, QPoint(40, 10));
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(asked, 1);
}

// Re-dating a chain moves every bar behind the edited one; the rows and connectors catch up once the
// pass has run, those out of view included.
TEST_F(PaneTest, ARedatedChainMovesEveryBarAndConnectorOnce)
{
    ChartRowKeeper *keeper = pane->rowOrganizer();
    const QList<qint64> chain = chainTheTasks();
    ASSERT_GE(chain.size(), 40);
    auto *first = dynamic_cast<Task *>(project->taskFromID(chain.first()));
    // A second pass too: what the first left behind must not keep a row from following.
    for (const Date start : {localDate(2026, 3, 3, 10, 0), localDate(2026, 3, 5, 10, 0)}) {
        // Copied before the edit, to prove that the chain moved. Had nothing moved, the
        // comparisons below would pass on an unchanged chart.
        const Date lastStartBefore = *project->taskFromID(chain.last())->startDate();
        // With an argument startDate() sets the date and takes the linked tasks along; without one
        // it reads the date.
        first->startDate(start);
        settle();
        ASSERT_GT(project->taskFromID(chain.last())->startDate()->timeIntervalSinceDate(lastStartBefore), 0.0);
        const ConnectionOrganizer *connectors = canvas()->connectionOrganizer();
        for (qsizetype i = 0; i < chain.size(); ++i) {
            const TaskProtocolMTG *task = project->taskFromID(chain.at(i));
            EXPECT_DOUBLE_EQ(keeper->barFrameForTask(chain.at(i)).left(), canvas()->xForDate(*task->startDate())) << i;
            // A relation in the middle of the chain is listed by both of its tasks, so it is
            // checked from either end.
            for (qint64 relationID : task->relations()) {
                const Relation *relation = project->relationFromID(relationID);
                const auto arrow = connectors->relationsToArrowOrganizers().value(relationID);
                ASSERT_TRUE(relation && arrow) << i;
                // sources holds the bar frames the connector was given. If they equal the present
                // frames, the connector has followed both of its bars.
                EXPECT_EQ(arrow->sources.fromBar, keeper->barFrameForTask(relation->from())) << i;
                EXPECT_EQ(arrow->sources.toBar, keeper->barFrameForTask(relation->to())) << i;
            }
        }
    }
}

// A filter hides half of a chain, and hidden tasks have no rows: a pass that re-dates them lays the chart
// out anew once, not once for each, and leaves every shown bar at its task's dates.
TEST_F(PaneTest, APassThroughTasksTheFilterHidesLaysTheChartOutOnce)
{
    const QList<qint64> chain = chainTheTasks();
    ASSERT_GE(chain.size(), 40);
    // Every second task, from the first on, is set to 100 and passes the filter, so 20 of 40
    // chained tasks keep a row and the ones between them lose theirs.
    for (qsizetype i = 0; i < chain.size(); i += 2)
        dynamic_cast<Task *>(project->taskFromID(chain.at(i)))->completed(100.0f);
    project->filter(taskfilter::kCompleted);
    settle();
    ChartRowKeeper *keeper = pane->rowOrganizer();
    ASSERT_FALSE(keeper->hasRowForTask(chain.at(1)));
    // What one whole layout announces.
    QSignalSpy layouts(canvas(), &GanttView::axisChanged);
    canvas()->refreshGanttView(Notification{QStringLiteral("404"), {}, document.get()});
    // Measured and not written as a fixed number, since one layout may emit the signal more than
    // once.
    const qsizetype onceOver = layouts.count();
    ASSERT_GT(onceOver, 0);
    // Cleared, so that the next count holds only what the re-dating causes.
    layouts.clear();
    // Later by two days: every task after the first moves, the hidden ones too.
    dynamic_cast<Task *>(project->taskFromID(chain.first()))->startDate(localDate(2026, 3, 4, 8, 0));
    // Counted before settle(), so it covers what is emitted while startDate() runs. A layout for
    // each hidden task would go far beyond the measured count.
    EXPECT_LE(layouts.count(), onceOver);
    settle();
    // In steps of two, because only the tasks at even places have a row and a bar.
    for (qsizetype i = 0; i < chain.size(); i += 2) {
        const TaskProtocolMTG *task = project->taskFromID(chain.at(i));
        EXPECT_DOUBLE_EQ(keeper->barFrameForTask(chain.at(i)).left(), canvas()->xForDate(*task->startDate())) << i;
    }
}

// The bars, labels and connectors a pass moved far below the view wait; in view and scrolled to, the
// chart shows them exactly as a chart laid out afresh does.
TEST_F(PaneTest, BarsAndConnectorsMovedOutOfViewAreDrawnRightOnceScrolledTo)
{
    document->projectSettings()->setRightLabelInfo(3); // the start date: every pass changes it
    const QList<qint64> chain = chainTheTasks();
    ASSERT_GE(chain.size(), 40);
    ChartRowKeeper *keeper = pane->rowOrganizer();
    const ConnectionOrganizer *connectors = canvas()->connectionOrganizer();
    // The last task of the chain has a single relation, the one from the task before it, so
    // begin() is that one. The same holds for the first task and the link after it.
    const qint64 lastRelation = *project->taskFromID(chain.last())->relations().begin();
    const qint64 firstRelation = *project->taskFromID(chain.first())->relations().begin();
    dynamic_cast<Task *>(project->taskFromID(chain.first()))->startDate(localDate(2026, 3, 3, 10, 0));
    settle();
    // The last row lies far below the 500 pixel high pane, so its bar and its connector may wait;
    // the first row is in view and must be up to date already.
    EXPECT_TRUE(keeper->rowForTaskID(chain.last())->barStale());
    EXPECT_TRUE(connectors->isDeferred(lastRelation));
    EXPECT_FALSE(keeper->rowForTaskID(chain.first())->barStale());
    EXPECT_FALSE(connectors->isDeferred(firstRelation));
    const QPointF topOffset = canvas()->contentOffset();
    // Taken while the rows below are still waiting, to be compared later with the top of a new
    // pane.
    const QImage top = canvas()->viewport()->grab().toImage();

    const QRectF lastBar = keeper->barFrameForTask(chain.last());
    // Leaves 300 pixels free to the left of the bar and asks for more height than the range should
    // allow, so the view stops at its lower end. The offset actually reached is read back below.
    canvas()->setContentOffset(QPointF(lastBar.left() - 300.0, keeper->rowFrameForTask(chain.last()).bottom()));
    settle();
    const QPointF offset = canvas()->contentOffset();
    // The picture proves something about the last bar only if the whole bar is in it.
    ASSERT_TRUE(canvas()->documentVisibleRect().contains(lastBar));
    EXPECT_FALSE(connectors->isDeferred(lastRelation));
    const QImage scrolledTo = canvas()->viewport()->grab().toImage();

    // The old pane ends in this call, so keeper and connectors must not be used after it; the next
    // check asks the new canvas for its connectors.
    expectAFreshPaneShows(topOffset, top, offset);
    EXPECT_FALSE(canvas()->connectionOrganizer()->isDeferred(lastRelation));
    EXPECT_TRUE(canvas()->viewport()->grab().toImage() == scrolledTo);
}

// An undo that moves a whole chain back lays out only the rows in view; far below, the bars and
// connectors are right once scrolled to, as in a pane made afresh.
TEST_F(PaneTest, AnUndoneChainIsDrawnRightOutOfViewOnceScrolledTo)
{
    const QList<qint64> chain = chainTheTasks();
    ASSERT_GE(chain.size(), 40);
    ChartRowKeeper *keeper = pane->rowOrganizer();
    const Date lastStartBefore = *project->taskFromID(chain.last())->startDate();
    // Posted before the edit, so that the undo step leads back to the dates as they are now, which
    // the comparison with lastStartBefore confirms.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), {}, document.get());
    dynamic_cast<Task *>(project->taskFromID(chain.first()))->startDate(localDate(2026, 3, 3, 10, 0));
    settle();
    // Seen at the chain's end, so the moved bars there are laid out before the undo.
    const QRectF movedBar = keeper->barFrameForTask(chain.last());
    canvas()->setContentOffset(QPointF(movedBar.left() - 300.0, keeper->rowFrameForTask(chain.last()).bottom()));
    settle();
    // Back to the top before the undo, because the last row has to be out of view for its layout
    // to be put off.
    canvas()->setContentOffset(QPointF(0.0, 0.0));
    settle();
    ASSERT_FALSE(document->undoManager()->undoArr().empty());
    document->undoManager()->undo();
    settle();
    ASSERT_EQ(*project->taskFromID(chain.last())->startDate(), lastStartBefore);
    // The undo selects the task it gave back; a new pane shows no selection.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("SelectTask"),
                                                         QVariant::fromValue(QList<qint64>{}), document.get());
    settle();
    // The last row was up to date when it was scrolled to, so its stale state comes from the undo.
    EXPECT_TRUE(keeper->rowForTaskID(chain.last())->barStale());
    EXPECT_FALSE(keeper->rowForTaskID(chain.first())->barStale());
    const QPointF topOffset = canvas()->contentOffset();
    const QImage top = canvas()->viewport()->grab().toImage();

    const QRectF lastBar = keeper->barFrameForTask(chain.last());
    // The frame is already right while the row is still marked stale, so it can be used to find
    // the place to scroll to.
    EXPECT_DOUBLE_EQ(lastBar.left(), canvas()->xForDate(lastStartBefore));
    canvas()->setContentOffset(QPointF(lastBar.left() - 300.0, keeper->rowFrameForTask(chain.last()).bottom()));
    settle();
    const QPointF offset = canvas()->contentOffset();
    ASSERT_TRUE(canvas()->documentVisibleRect().contains(lastBar));
    const QImage scrolledTo = canvas()->viewport()->grab().toImage();

    expectAFreshPaneShows(topOffset, top, offset);
    EXPECT_TRUE(canvas()->viewport()->grab().toImage() == scrolledTo);
}

// A re-date outside a pass names each task it moves, one at a time, and the critical path shown redraws
// the chart after it: far below the view the bars and labels wait, and scrolled to they are drawn as in a
// pane made afresh.
TEST_F(PaneTest, ARedateOutsideAPassWithTheCriticalPathIsDrawnRightOnceScrolledTo)
{
    document->projectSettings()->setRightLabelInfo(3); // the start date: the re-date changes it
    // Enabled before the chain is built, so the critical path is on during the re-dating too.
    document->projectSettings()->criticalPath()->setEnabled(true);
    const QList<qint64> chain = chainTheTasks();
    ASSERT_GE(chain.size(), 40);
    ChartRowKeeper *keeper = pane->rowOrganizer();
    const Date lastStartBefore = *project->taskFromID(chain.last())->startDate();
    // Three days of eight hours, 86400 seconds. The longer first task pushes the rest of the chain
    // back once the dates are worked out again.
    dynamic_cast<Task *>(project->taskFromID(chain.first()))->setDurationValue(3 * 8 * 3600.0);
    // The tasks are re-dated first and the critical path is calculated after that, so it works on
    // the new dates.
    project->reDateAllTasks();
    project->calculatingCriticalPath(true);
    settle();
    // Makes sure the last task has moved; otherwise its row would have no reason to be stale.
    ASSERT_NE(*project->taskFromID(chain.last())->startDate(), lastStartBefore);
    EXPECT_TRUE(keeper->rowForTaskID(chain.last())->barStale());
    EXPECT_FALSE(keeper->rowForTaskID(chain.first())->barStale());
    const QPointF topOffset = canvas()->contentOffset();
    const QImage top = canvas()->viewport()->grab().toImage();

    const QRectF lastBar = keeper->barFrameForTask(chain.last());
    EXPECT_DOUBLE_EQ(lastBar.left(), canvas()->xForDate(*project->taskFromID(chain.last())->startDate()));
    canvas()->setContentOffset(QPointF(lastBar.left() - 300.0, keeper->rowFrameForTask(chain.last()).bottom()));
    settle();
    const QPointF offset = canvas()->contentOffset();
    ASSERT_TRUE(canvas()->documentVisibleRect().contains(lastBar));
    const QImage scrolledTo = canvas()->viewport()->grab().toImage();

    expectAFreshPaneShows(topOffset, top, offset);
    EXPECT_TRUE(canvas()->viewport()->grab().toImage() == scrolledTo);
}

TEST_F(PaneTest, UndoStepKeepsTheChartsScrollOffset)
{
    canvas()->setContentOffset(QPointF(300.0, 120.0));
    // Compared with the offset the canvas reached and not with the numbers asked for, which the
    // scroll range may have cut.
    EXPECT_EQ(document->ganttView()->scrollOffset(), std::optional<QPointF>(canvas()->contentOffset()));
}

TEST_F(PaneTest, SavedPackageCarriesThePreviewPicture)
{
    QTemporaryDir dir;
    // The package is a folder, as the picture is read from inside it. The temporary directory
    // removes it when the test ends.
    const QString package = dir.filePath(QStringLiteral("Plan.vlpj"));
    ASSERT_TRUE(document->saveToURL(package));
    QFile preview(package + QStringLiteral("/QuickLook/Preview.jpg"));
    ASSERT_TRUE(preview.open(QIODevice::ReadOnly));
    QImage image;
    // The format is named, so data that is not a JPEG fails here even if it is some other image.
    ASSERT_TRUE(image.loadFromData(preview.readAll(), "JPG"));
    // The picture has the size of the chart's viewport, scroll bars excluded.
    EXPECT_EQ(image.size(), canvas()->viewport()->size());
}

} // namespace
