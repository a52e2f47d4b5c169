// The chart and the outline of the real window under the pointer: how a selected block of rows is
// drawn in both, what the pointer shows and a press does as the keys change, and a run of
// clicks that leaves nothing selected (run under the sanitizer too).

#include "../ShellFixture.h"

#include "app/menus/WindowCommands.h"
#include "appearance/AppColors.h"
#include "chart/bars/BarViews.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/rows/ChartRowKeeper.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "testsupport/TestSupport.h"

#include <QMouseEvent>
#include <cstdlib>
#include <functional>
#include <QTest>
#include <QTreeView>

using namespace shelltest;

namespace {

// A window on five one-day tasks t0 … t4, each starting a working day after the one before.
class SelectedRowsAndPointerTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        project = controller->document()->project();
        testsupport::removeAllTasks(project);
        qint64 after = -1;
        for (int i = 0; i < 5; ++i) {
            after = project->addNewTask(kTaskKind, after);
            ids.append(after);
        }
        // A Monday, so that all five fall on working days whatever day the test runs.
        project->startDate(testsupport::localDate(2026, 3, 2, 8));
        const Date start = *project->startDate();
        for (int i = 0; i < ids.size(); ++i)
            project->taskFromID(ids[i])->startDate(start.addingTimeInterval(86400.0 * i));
        controller->window()->resize(1400, 800);
        controller->window()->show();
        settle();
        canvas()->setContentOffset(QPointF(bar(ids[0]).left() - 100.0, 0.0));
        settle();
    }

    static void settle() { testsupport::settle(5, 5); }
    ProjectViewController *pane() const { return controller->ganttSplitViewController()->projectViewController(); }
    GanttView *canvas() const { return pane()->ganttView(); }
    ChartRowKeeper *keeper() const { return pane()->rowOrganizer(); }
    QTreeView *outline() const
    {
        return qobject_cast<QTreeView *>(controller->ganttSplitViewController()->ganttTableViewController()->view());
    }
    QModelIndex outlineIndex(qint64 id) const
    {
        return dynamic_cast<GanttTableModel *>(outline()->model())->indexForTask(id);
    }
    // An undo may put a new project in place of the one the test began with.
    Project *plan() const { return controller->document()->project(); }
    QList<qint64> selection() const { return controller->document()->editingOrganizer()->selectedTaskID(); }
    QRectF bar(qint64 id) const { return keeper()->barFrameForTask(id); }
    QRectF rowFrame(qint64 id) const { return keeper()->rowForTaskID(id)->frame(); }
    QPoint onCanvas(QPointF scenePoint) const { return canvas()->mapFromScene(scenePoint); }

    void moveOnCanvas(QPointF scenePoint, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons = Qt::NoButton)
    {
        const QPoint at = onCanvas(scenePoint);
        QMouseEvent event(QEvent::MouseMove, at, canvas()->viewport()->mapToGlobal(at), Qt::NoButton, buttons,
                          modifiers);
        QCoreApplication::sendEvent(canvas()->viewport(), &event);
    }

    // The share of the pixels of one line of an image that have the colour.
    static double shareOfColour(const QImage &image, int y, const QColor &colour)
    {
        if (y < 0 || y >= image.height())
            return 0.0;
        int same = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            same += std::abs(pixel.red() - colour.red()) <= 2 && std::abs(pixel.green() - colour.green()) <= 2
                    && std::abs(pixel.blue() - colour.blue()) <= 2;
        }
        return double(same) / double(image.width());
    }

    MainWindowController *controller = nullptr;
    Project *project = nullptr;
    QList<qint64> ids;
};

// A block of selected rows, one row or three, has its line above its first row and below its last
// in the outline and in the chart, on pixels of their own; rows inside the block have none.
TEST_F(SelectedRowsAndPointerTest, ASelectedBlockHasItsLineAboveAndBelowInBothViews)
{
    const struct
    {
        const char *name;
        int first;
        int last;
    } cases[] = {{"one row", 1, 1}, {"three rows", 1, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Chosen as a person does: a click on the first row's number, Shift and a click on the last's.
        // (A click on a title opens its editor, which covers part of the line wherever the window has
        // the focus.)
        const int number = GanttTableColumns::indexOf(QStringLiteral("uniqueID"));
        QTest::mouseClick(outline()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          outline()->visualRect(outlineIndex(ids[c.first]).siblingAtColumn(number)).center());
        if (c.last != c.first)
            QTest::mouseClick(outline()->viewport(), Qt::LeftButton, Qt::ShiftModifier,
                              outline()->visualRect(outlineIndex(ids[c.last]).siblingAtColumn(number)).center());
        settle();
        ASSERT_EQ(selection(), ids.mid(c.first, c.last - c.first + 1));
        const QColor border = AppColors::color(QStringLiteral("GanttRowBorderColor")).toQColor();

        const QImage table = outline()->viewport()->grab().toImage();
        const int tableTop = outline()->visualRect(outlineIndex(ids[c.first])).top();
        const int tableBottom = outline()->visualRect(outlineIndex(ids[c.last])).bottom();
        EXPECT_GT(shareOfColour(table, tableTop, border), 0.9) << "outline, line above";
        EXPECT_GT(shareOfColour(table, tableBottom, border), 0.9) << "outline, line below";
        EXPECT_LT(shareOfColour(table, tableTop - 1, border), 0.1) << "outline, above the block";
        EXPECT_LT(shareOfColour(table, tableBottom + 1, border), 0.1) << "outline, below the block";
        for (int inside = c.first; inside < c.last; ++inside) {
            const int between = outline()->visualRect(outlineIndex(ids[inside])).bottom();
            EXPECT_LT(shareOfColour(table, between, border), 0.1) << "outline, inside the block";
            EXPECT_LT(shareOfColour(table, between + 1, border), 0.1) << "outline, inside the block";
        }

        const QImage chart = canvas()->viewport()->grab().toImage();
        const double x = bar(ids[0]).left();
        const int chartTop = onCanvas(QPointF(x, rowFrame(ids[c.first]).top())).y();
        const int chartBottom = onCanvas(QPointF(x, rowFrame(ids[c.last]).bottom())).y() - 1;
        EXPECT_GT(shareOfColour(chart, chartTop, border), 0.8) << "chart, line above";
        EXPECT_GT(shareOfColour(chart, chartBottom, border), 0.8) << "chart, line below";
        EXPECT_LT(shareOfColour(chart, chartTop - 1, border), 0.1) << "chart, above the block";
        EXPECT_LT(shareOfColour(chart, chartBottom + 1, border), 0.1) << "chart, below the block";
        for (int inside = c.first; inside < c.last; ++inside) {
            const int between = onCanvas(QPointF(x, rowFrame(ids[inside]).bottom())).y();
            EXPECT_LT(shareOfColour(chart, between - 1, border), 0.1) << "chart, inside the block";
            EXPECT_LT(shareOfColour(chart, between, border), 0.1) << "chart, inside the block";
        }
    }
}

// With the completion key held over a bar, the pointer moved just past the bar's end (onto the link
// handle's place) says "nothing here"; the key let go there without moving, the pointing hand and the
// handle show, and a press and a drag onto another bar link the two, as they do when the handle was
// reached without the key.
TEST_F(SelectedRowsAndPointerTest, APressBesideABarAfterTheCompletionKeyWasLetGoLinks)
{
    const qint64 from = ids[0];
    const qint64 to = ids[2];
    const double handleWidth = keeper()->rowForTaskID(from)->taskViewObject()->rightConnectView().imageSize().width();
    ASSERT_GE(handleWidth, 4.0);
    const QPointF overBar(bar(from).center().x(), rowFrame(from).center().y());
    const QPointF handle(bar(from).right() + handleWidth / 2.0, overBar.y());
    const QPointF target(bar(to).center().x(), rowFrame(to).center().y());
    const struct
    {
        const char *name;
        bool completionKeyStory;
        qsizetype relations;
    } cases[] = {{"Alt held over the bar, moved past its end, let go", true, 1},
                 {"the handle reached without the key", false, 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(plan()->relations().size(), 0);
        if (c.completionKeyStory) {
            moveOnCanvas(overBar, Qt::NoModifier);
            QTest::keyPress(canvas(), Qt::Key_Alt, Qt::NoModifier);
            moveOnCanvas(overBar + QPointF(1.0, 0.0), Qt::AltModifier);
            moveOnCanvas(handle, Qt::AltModifier);
            QTest::keyRelease(canvas(), Qt::Key_Alt, Qt::AltModifier);
        } else {
            moveOnCanvas(handle, Qt::NoModifier);
        }
        QTest::mousePress(canvas()->viewport(), Qt::LeftButton, Qt::NoModifier, onCanvas(handle));
        moveOnCanvas(handle + QPointF(2.0, 0.0), Qt::NoModifier, Qt::LeftButton);
        moveOnCanvas((handle + target) / 2.0, Qt::NoModifier, Qt::LeftButton);
        moveOnCanvas(target, Qt::NoModifier, Qt::LeftButton);
        QTest::mouseRelease(canvas()->viewport(), Qt::LeftButton, Qt::NoModifier, onCanvas(target));
        settle();
        EXPECT_EQ(selection(), QList<qint64>{from});
        EXPECT_EQ(plan()->relations().size(), c.relations);
        EXPECT_EQ(plan()->taskFromID(from)->completedValue(), 0.0f);
        // Back to no relation for the next case.
        while (!plan()->relations().isEmpty() && controller->commands()->action(WindowCommands::Undo)->isEnabled()) {
            controller->commands()->action(WindowCommands::Undo)->trigger();
            settle();
        }
        moveOnCanvas(QPointF(bar(ids[4]).right() + 100.0, rowFrame(ids[4]).center().y()), Qt::NoModifier);
    }
}

// A click on an empty part of a row selects it, Ctrl and a click there again leaves nothing
// selected, a click below the last row of the outline leaves nothing selected still: each time the
// window's commands follow, and the two empty selections compared on the way are compared safely
// (the sanitizer's build stopped there).
TEST_F(SelectedRowsAndPointerTest, ClicksThatLeaveNothingSelectedAreFollowedByTheCommands)
{
    const qint64 clicked = ids[1];
    // Near the right edge of the chart, well past the row's bar and its labels.
    const double right = canvas()->mapToScene(QPoint(canvas()->viewport()->width() - 30, 0)).x();
    ASSERT_GT(right, bar(clicked).right() + 150.0);
    const QPointF empty(right, rowFrame(clicked).center().y());
    QTest::mouseClick(canvas()->viewport(), Qt::LeftButton, Qt::NoModifier, onCanvas(empty));
    settle();
    EXPECT_EQ(selection(), QList<qint64>{clicked});
    QAction *remove = controller->commands()->action(WindowCommands::Delete);
    EXPECT_TRUE(remove->isEnabled());

    QTest::mouseClick(canvas()->viewport(), Qt::LeftButton, Qt::ControlModifier, onCanvas(empty));
    settle();
    EXPECT_TRUE(selection().isEmpty());
    EXPECT_FALSE(remove->isEnabled());

    const QRect last = outline()->visualRect(outlineIndex(ids.last()));
    const QPoint below(last.center().x(), last.bottom() + 20);
    ASSERT_LT(below.y(), outline()->viewport()->height());
    QTest::mouseClick(outline()->viewport(), Qt::LeftButton, Qt::NoModifier, below);
    settle();
    EXPECT_TRUE(selection().isEmpty());
    EXPECT_FALSE(remove->isEnabled());
}

} // namespace

// What the pointer and the bar's link handles show at a place, after any change of the modifier keys
// there, is what a pointer just moved there with those keys shows; and a press there, dragged onto
// another bar, does what that look promises: the pointing hand links, the open hand moves, the
// resize cursor resizes, the completion cursor sets the completion, the arrow only selects.
TEST_F(SelectedRowsAndPointerTest, ThePointerShowsWhatAPressThereDoes)
{
    const qint64 pressed = ids[1];
    const qint64 target = ids[3];
    const double handleWidth = keeper()->rowForTaskID(pressed)->taskViewObject()->rightConnectView().imageSize().width();
    ASSERT_GE(handleWidth, 4.0);
    const double y = rowFrame(pressed).center().y();
    const QPointF onBar(bar(pressed).center().x(), y);
    const QPointF aboveBar(onBar.x(), (rowFrame(pressed).top() + bar(pressed).top()) / 2.0);
    const QPointF handle(bar(pressed).right() + handleWidth / 2.0, y);
    const QPointF freeEnd(bar(pressed).right() - 2.0, y);
    const QPointF empty(canvas()->mapToScene(QPoint(canvas()->viewport()->width() - 30, 0)).x(), y);
    ASSERT_GT(bar(pressed).top() - rowFrame(pressed).top(), 2.0);
    ASSERT_GT(empty.x(), bar(pressed).right() + 200.0);
    const QPointF away(empty.x(), rowFrame(ids.last()).bottom() + 60.0);

    struct Look
    {
        Qt::CursorShape cursor;
        bool leftHandle;
        bool rightHandle;
        bool operator==(const Look &) const = default;
    };
    const auto look = [&] {
        const TaskViewProtocol *view = keeper()->rowForTaskID(pressed)->taskViewObject();
        return Look{canvas()->viewport()->cursor().shape(), !view->leftConnectView().hidden,
                    !view->rightConnectView().hidden};
    };
    const auto promise = [](const Look &seen) {
        switch (seen.cursor) {
        case Qt::PointingHandCursor: return "links";
        case Qt::OpenHandCursor: return "moves";
        case Qt::SizeHorCursor: return "resizes";
        case Qt::BitmapCursor: return "sets the completion";
        default: return "only selects";
        }
    };
    // What a press at `at` dragged onto the target bar did, taken back after.
    const auto pressAndDrag = [&](QPointF at, Qt::KeyboardModifiers keys) {
        const TaskProtocolMTG *before = plan()->taskFromID(pressed);
        const std::string start = before->startDate()->toQDateTime().toString(Qt::ISODate).toStdString();
        const double duration = before->duration();
        const qsizetype relations = plan()->relations().size();
        const size_t steps = controller->document()->undoManager()->undoArr().size();
        const QPointF to(bar(target).center().x(), rowFrame(target).center().y());
        QTest::mousePress(canvas()->viewport(), Qt::LeftButton, keys, onCanvas(at));
        moveOnCanvas(at + QPointF(2.0, 0.0), keys, Qt::LeftButton);
        moveOnCanvas((at + to) / 2.0, keys, Qt::LeftButton);
        moveOnCanvas(to, keys, Qt::LeftButton);
        QTest::mouseRelease(canvas()->viewport(), Qt::LeftButton, keys, onCanvas(to));
        settle();
        const TaskProtocolMTG *after = plan()->taskFromID(pressed);
        const char *did = "only selects";
        if (plan()->relations().size() != relations)
            did = "links";
        else if (after->startDate()->toQDateTime().toString(Qt::ISODate).toStdString() != start)
            did = "moves";
        else if (after->duration() != duration)
            did = "resizes";
        else if (after->completedValue() != 0.0f)
            did = "sets the completion";
        while (controller->document()->undoManager()->undoArr().size() > steps) {
            controller->commands()->action(WindowCommands::Undo)->trigger();
            settle();
        }
        return std::string(did);
    };
    const auto keyDown = [this](Qt::Key key, Qt::KeyboardModifiers held) { QTest::keyPress(canvas(), key, held); };
    const auto keyUp = [this](Qt::Key key, Qt::KeyboardModifiers held) { QTest::keyRelease(canvas(), key, held); };
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const struct
    {
        const char *keys;
        Qt::KeyboardModifiers movedWith; // held while the pointer came
        std::function<void()> change;
        Qt::KeyboardModifiers held; // held after the change, and at the press
    } changes[] = {
        {"none", Qt::NoModifier, [] {}, Qt::NoModifier},
        {"Alt down", Qt::NoModifier, [&] { keyDown(Qt::Key_Alt, Qt::NoModifier); }, Qt::AltModifier},
        {"Alt down and up", Qt::NoModifier,
         [&] {
             keyDown(Qt::Key_Alt, Qt::NoModifier);
             keyUp(Qt::Key_Alt, Qt::AltModifier);
         },
         Qt::NoModifier},
        {"came with Alt, Alt up", Qt::AltModifier, [&] { keyUp(Qt::Key_Alt, Qt::AltModifier); }, Qt::NoModifier},
        {"Ctrl+Shift down", Qt::NoModifier,
         [&] {
             keyDown(Qt::Key_Control, Qt::NoModifier);
             keyDown(Qt::Key_Shift, Qt::ControlModifier);
         },
         ctrlShift},
        {"came with Ctrl+Shift, both up", ctrlShift,
         [&] {
             keyUp(Qt::Key_Shift, ctrlShift);
             keyUp(Qt::Key_Control, Qt::ControlModifier);
         },
         Qt::NoModifier},
    };
    const struct
    {
        const char *name;
        QPointF at;
        // The pointer reached the place over the bar's middle, with the same keys.
        bool fromTheBar;
    } places[] = {
        {"on the bar", onBar, false},
        {"at the bar's free end", freeEnd, false},
        {"in the link handle's zone", handle, false},
        {"in the link handle's zone, from the bar", handle, true},
        {"in the row above the bar, from the bar", aboveBar, true},
        {"on an empty part of the row", empty, false},
    };
    for (const auto &place : places) {
        for (const auto &change : changes) {
            SCOPED_TRACE(std::string(place.name) + ", keys: " + change.keys);
            moveOnCanvas(away, Qt::NoModifier);
            moveOnCanvas(place.at, change.held);
            const Look fresh = look();
            moveOnCanvas(away, change.held);

            if (place.fromTheBar)
                moveOnCanvas(onBar, change.movedWith);
            moveOnCanvas(place.at, change.movedWith);
            change.change();
            const Look seen = look();
            EXPECT_EQ(seen.cursor, fresh.cursor);
            EXPECT_EQ(seen.leftHandle, fresh.leftHandle);
            EXPECT_EQ(seen.rightHandle, fresh.rightHandle);
            EXPECT_EQ(pressAndDrag(place.at, change.held), promise(seen));
            // The keys let go again.
            if (change.held & Qt::AltModifier)
                keyUp(Qt::Key_Alt, Qt::AltModifier);
            if (change.held & Qt::ShiftModifier)
                keyUp(Qt::Key_Shift, change.held);
            if (change.held & Qt::ControlModifier)
                keyUp(Qt::Key_Control, Qt::ControlModifier);
        }
    }
}
