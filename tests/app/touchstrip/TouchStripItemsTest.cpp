// The touch strip's colour row, resource toggles and completion slider in a real document window:
// what each edit does to the tasks and the undo history, and how edits made elsewhere reach them.
#include "testsupport/TestSupport.h"
#include "../ShellFixture.h"

#include "app/touchstrip/TouchBarColorViewItem.h"
#include "app/touchstrip/TouchBarItemAssignments.h"
#include "app/touchstrip/TouchBarItemCompletion.h"
#include "app/touchstrip/TouchBarItemTaskColor.h"
#include "app/touchstrip/TouchBarManager.h"
#include "app/touchstrip/TouchStripRefresh.h"
#include "app/window/VLTabBarController.h"
#include "chart/bars/BarViews.h"
#include "chart/rows/ChartRowKeeper.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/bars/PGRow.h"
#include "chart/rows/RowOrganizer.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "inspectors/ResourceInspectorController.h"
#include "inspectors/TaskInspectorController.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/NotificationCenter.h"
#include "model/MileStone.h"
#include "model/Task.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableDelegate.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"
#include "table/cells/AssignedGanttTableCell.h"
#include "table/cells/GanttTableCellEditors.h"
#include "ui/controls/ColorWell.h"
#include "ui/controls/InfoPopover.h"
#include "appearance/AppColors.h"
#include "ui/controls/MultiSelectSegmentView.h"
#include "appearance/VLColor.h"

#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

using namespace shelltest;

namespace {

// A window on tasks a, b, c and a milestone m.
class TouchStripItemsTest : public ShellTest
{
protected:
    // Every test starts from the same four items, each added with the previous one's id, and no
    // resources. The ASSERTs end only this function, but googletest then skips the test body, so
    // tests may use controller and manager without checking them.
    void SetUp() override
    {
        ShellTest::SetUp();
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        document = controller->document();
        project = document->project();
        testsupport::removeAllTasks(project);
        // The range is the list resourcesOrder() hands back, walked while resources are being
        // removed from the project.
        for (qint64 resource : project->resourcesOrder())
            project->removeResource(resource);
        a = project->addNewTask(kTaskKind, -1);
        b = project->addNewTask(kTaskKind, a);
        c = project->addNewTask(kTaskKind, b);
        m = project->addNewTask(kMileStoneKind, c);
        manager = controller->touchBarManager();
        ASSERT_NE(manager, nullptr);
        // The observers are added last, so nothing posted while the tasks are being built is
        // counted. The lambda keeps the bare name pointer, which is fine because it points at a
        // string literal and not into this local array.
        const char *watched[] = {"TTColor", "TTAssigned", "TTDeleteResource", "TTCompletion", "GTVCompleteTask"};
        for (const char *name : watched)
            NotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(name),
                                                            [this, name](const Notification &) { ++posts[name]; });
    }
    // The observers write into posts, a member of this fixture, so they must be gone before the
    // base class takes the shell down and notifications may still be posted.
    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(this);
        ShellTest::TearDown();
    }

    // Calls the window's own selection handler directly, without touching a table or chart. The
    // order of ids matters: the slider acts on the last one.
    void select(const QList<qint64> &ids) { controller->selectionRowsWasChanged(ids, nullptr); }
    // Tests compare this with a count taken just before the edit, so steps already on the stack do
    // not matter.
    size_t steps() const { return document->undoManager()->undoArr().size(); }
    // Looked up afresh: an undo puts new task records in place.
    Task *task(qint64 id) const { return dynamic_cast<Task *>(document->project()->taskFromID(id)); }
    // Null when the id is not a milestone, which completion() uses to tell the two kinds apart.
    MileStone *milestone(qint64 id) const { return dynamic_cast<MileStone *>(document->project()->taskFromID(id)); }
    // Reads the completion of either kind. The milestone cast is tried first; the id must then
    // belong to an existing task, since the second lookup is dereferenced unchecked.
    float completion(qint64 id) const
    {
        if (MileStone *stone = milestone(id))
            return stone->completed();
        return task(id)->completed();
    }
    // The title is what the toggle row shows as the segment's label, and the order of the calls
    // gives the order of the segments.
    qint64 addResource(const QString &title)
    {
        const qint64 id = project->addResource();
        project->resourceFromID(id)->setTitleValue(title);
        return id;
    }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
    Project *project = nullptr;
    TouchBarManager *manager = nullptr;
    // Ids, not pointers, so they stay usable after an undo has replaced the records.
    qint64 a = 0, b = 0, c = 0, m = 0;
    // Number of posts per notification name since setup. Checks read it with value(), which gives
    // 0 for a name that was never posted.
    QHash<QString, int> posts;
};

// Sends one mouse event with the buttons held, as a person's drag delivers it.
void sendMouse(QWidget *widget, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    // In Qt a move has no button of its own, because none changed state; the ones still down
    // travel in held. For a release the caller passes NoButton as held, since the button is
    // already up by then.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, held, Qt::NoModifier);
    // sendEvent delivers before returning, so a check can follow on the next line without running
    // the event loop.
    QApplication::sendEvent(widget, &event);
}

// Asks the style where the handle is drawn, as that depends on the slider's size and position.
// Resize the slider first, and call this again after its value moves, or a press may land on the
// groove instead of the handle.
QPoint handleCentre(QSlider *slider)
{
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.subControls = QStyle::SC_All;
    return slider->style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider).center();
}

// The segments are parts of one widget, so a click has to be aimed by position. A segment at x 40
// with width 30 is clicked at x 55, half way down.
QPoint segmentCentre(TQMultiSelectSegmentView *segments, int index)
{
    const auto &layout = segments->sectionsWidth();
    return QPoint(int(layout[index].x + layout[index].width / 2), segments->height() / 2);
}

// ---- colour row ----

TEST_F(TouchStripItemsTest, ATapColoursOnlyTheTasksOfAnotherColourInOneStep)
{
    const QList<VLColor> palette = AppColors::defaultTaskColors();
    // The tests index the palette with fixed numbers up to 7, so its size is checked before the
    // first use here.
    ASSERT_EQ(palette.size(), 8);
    const VLColor chosen = palette[3];
    // Set straight on the tasks, so that c is the only one of the three the tap has to change.
    task(a)->color(chosen.toQColor());
    task(b)->color(chosen.toQColor());
    const QColor cBefore = task(c)->color();
    select({a, b, c});
    TaskInspectorController *inspector = controller->masterViewController()->taskInspectorController();
    // The inspector is pointed at a beforehand, so the -1 expected later can only come from the
    // tap clearing it.
    inspector->setTaskID(a);
    const size_t before = steps();

    TouchBarItemTaskColor *item = manager->touchBarItemTaskColor();
    // The caller owns the returned row, while the item still gives access to its swatches through
    // items(). The strip therefore has to live as long as the swatches are clicked.
    std::unique_ptr<QWidget> strip(item->touchBarMakeItemForIdentifier(TouchBarItemTaskColor::kTaskColorsTouchItem));
    ASSERT_TRUE(strip);
    strip->show();
    ASSERT_EQ(item->items().size(), 8);
    QTest::mouseClick(item->items()[3], Qt::LeftButton);

    for (qint64 id : {a, b, c})
        EXPECT_EQ(VLColor::fromQColor(task(id)->color()), chosen) << id;
    // Three tasks are selected but the tap counts once, both in the undo history and in the
    // notifications.
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(posts.value("TTColor"), 1);
    EXPECT_EQ(inspector->taskID(), -1);
    EXPECT_EQ(item->selectIndex(), 3);
    EXPECT_TRUE(item->items()[3]->selected());

    // The one step takes back only the task that changed.
    document->editingOrganizer()->undo();
    EXPECT_EQ(task(c)->color(), cBefore);
    EXPECT_EQ(VLColor::fromQColor(task(a)->color()), chosen);
}

TEST_F(TouchStripItemsTest, ATapOnTheColourATaskHasStillAnnouncesAndNothingSelectedOnlyMovesTheMark)
{
    const QList<VLColor> palette = AppColors::defaultTaskColors();
    TouchBarItemTaskColor *item = manager->touchBarItemTaskColor();
    std::unique_ptr<QWidget> strip(item->touchBarMakeItemForIdentifier(TouchBarItemTaskColor::kTaskColorsTouchItem));
    strip->show();
    // The task already has the colour of swatch 2, so the first tap finds nothing to change: no
    // undo step, yet one TTColor post.
    task(a)->color(palette[2].toQColor());
    const size_t before = steps();

    select({a});
    QTest::mouseClick(item->items()[2], Qt::LeftButton);
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(posts.value("TTColor"), 1);

    select({});
    QTest::mouseClick(item->items()[5], Qt::LeftButton);
    EXPECT_EQ(item->selectIndex(), 5);
    EXPECT_EQ(steps(), before);
    // The count is cumulative. The 1 is still the post from the first tap, so the tap with an
    // empty selection added none.
    EXPECT_EQ(posts.value("TTColor"), 1);
}

TEST_F(TouchStripItemsTest, TheMarkFollowsTheColourAndTheIndex)
{
    const QList<VLColor> palette = AppColors::defaultTaskColors();
    TouchBarItemTaskColor *item = manager->touchBarItemTaskColor();
    // Marked before the row exists: the row, when built, marks the colour's swatch.
    item->setSelectedColor(palette[6].toQColor());
    std::unique_ptr<QWidget> strip(item->touchBarMakeItemForIdentifier(TouchBarItemTaskColor::kTaskColorsTouchItem));
    // Collects every marked swatch instead of stopping at the first, so a check also fails when an
    // old mark is left on beside the new one.
    auto marked = [item] {
        QList<qsizetype> on;
        for (TouchBarColorViewItem *swatch : item->items())
            if (swatch->selected())
                on.append(swatch->index());
        return on;
    };
    EXPECT_EQ(marked(), QList<qsizetype>{6});

    struct Case
    {
        const char *name;
        std::function<void()> act;
        qsizetype index;
        QList<qsizetype> marked;
    };
    // The cases run in order on one item, each starting from the marks the last one left. "no
    // colour" thus has to clear swatch 1. In the last case the index is kept as 8 although no
    // swatch carries a mark, so the index and the marks are checked separately.
    const Case cases[] = {
        {"a palette colour", [&] { item->setSelectedColor(palette[1].toQColor()); }, 1, {1}},
        {"no colour", [&] { item->setSelectedColor(QColor()); }, -1, {}},
        {"back to a palette colour", [&] { item->setSelectedColor(palette[4].toQColor()); }, 4, {4}},
        {"a colour not among the eight", [&] { item->setSelectedColor(QColor(1, 2, 3)); }, -1, {}},
        {"an index", [&] { item->setSelectIndex(7); }, 7, {7}},
        {"an index past the last swatch", [&] { item->setSelectIndex(8); }, 8, {}},
    };
    for (const Case &test : cases) {
        test.act();
        EXPECT_EQ(item->selectIndex(), test.index) << test.name;
        EXPECT_EQ(marked(), test.marked) << test.name;
    }
    // The item builds a row only for its own identifier; another one gives null, so there is
    // nothing to own here.
    EXPECT_EQ(item->touchBarMakeItemForIdentifier(QStringLiteral("other")), nullptr);
}

TEST_F(TouchStripItemsTest, TheButtonsOpenTheirRowsInAPopup)
{
    addResource(QStringLiteral("Ann"));
    // One resource and one selected task are in place before the buttons are pressed, so the
    // toggle popup has a segment to show.
    select({a});
    controller->window()->show();
    TouchBarItemTaskColor *colours = manager->touchBarItemTaskColor();
    TouchBarItemAssignments *toggles = manager->touchBarItemAssignments();
    for (TouchBarItem *item : std::initializer_list<TouchBarItem *>{colours, toggles}) {
        QWidget *button = item->view();
        // QWidget::setParent hides the widget it moves, so the button must be shown again before
        // it is clicked.
        button->setParent(controller->window());
        button->show();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    ASSERT_NE(colours->popover(), nullptr);
    EXPECT_TRUE(colours->popover()->isVisible());
    EXPECT_EQ(colours->items().size(), 8);
    ASSERT_NE(toggles->popover(), nullptr);
    EXPECT_TRUE(toggles->popover()->isVisible());
    EXPECT_EQ(toggles->segmentController()->items(), QStringList{QStringLiteral("Ann")});
}

// ---- resource toggles ----

TEST_F(TouchStripItemsTest, AProjectWithoutResourcesGivesNoToggles)
{
    select({a});
    TouchBarItemAssignments *item = manager->touchBarItemAssignments();
    std::unique_ptr<QWidget> strip(
        item->touchBarMakeItemForIdentifier(TouchBarItemAssignments::kTaskAssignmentsTouchItems));
    // Having no resources gives an empty control, not a missing one, so callers can still ask it
    // for its items.
    ASSERT_TRUE(item->segmentController());
    EXPECT_TRUE(item->segmentController()->items().isEmpty());
    EXPECT_TRUE(item->allAssignments().isEmpty());
}

TEST_F(TouchStripItemsTest, OnThenOffIsTwoStepsAndEachUndoes)
{
    const qint64 ann = addResource(QStringLiteral("Ann"));
    const qint64 bob = addResource(QStringLiteral("Bob"));
    // Ann is assigned before the row is built, so the row has to open with segment 0 already on.
    task(a)->addResourceWithID(ann);
    select({a});
    TouchBarItemAssignments *item = manager->touchBarItemAssignments();
    std::unique_ptr<QWidget> strip(
        item->touchBarMakeItemForIdentifier(TouchBarItemAssignments::kTaskAssignmentsTouchItems));
    strip->show();
    TQMultiSelectSegmentView *segments = item->segmentController();
    ASSERT_EQ(segments->items(), (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob")}));
    EXPECT_EQ(segments->selectedItems(), QSet<int>{0});
    const size_t before = steps();

    // Segment 1 is Bob. The click adds him to Ann rather than replacing her, as the control allows
    // several segments on at once.
    QTest::mouseClick(segments, Qt::LeftButton, {}, segmentCentre(segments, 1));
    EXPECT_TRUE(task(a)->resources().contains(bob));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_EQ(posts.value("TTAssigned"), 1);
    EXPECT_EQ(segments->selectedItems(), (QSet<int>{0, 1}));

    // The same click again goes the other way, and removal is announced under a different name
    // from assignment.
    QTest::mouseClick(segments, Qt::LeftButton, {}, segmentCentre(segments, 1));
    EXPECT_FALSE(task(a)->resources().contains(bob));
    EXPECT_EQ(steps(), before + 2);
    EXPECT_EQ(posts.value("TTDeleteResource"), 1);

    // Undo runs backwards: the first takes back the removal, so Bob returns, and the second takes
    // back the assignment. Ann was assigned before either click and stays through both.
    document->editingOrganizer()->undo();
    EXPECT_TRUE(task(a)->resources().contains(bob));
    document->editingOrganizer()->undo();
    EXPECT_FALSE(task(a)->resources().contains(bob));
    EXPECT_TRUE(task(a)->resources().contains(ann));
}

TEST_F(TouchStripItemsTest, AToggleWithNoTaskSelectedDoesNothing)
{
    addResource(QStringLiteral("Ann"));
    TouchBarItemAssignments *item = manager->touchBarItemAssignments();
    std::unique_ptr<QWidget> strip(
        item->touchBarMakeItemForIdentifier(TouchBarItemAssignments::kTaskAssignmentsTouchItems));
    strip->show();
    // The selection is emptied after the row was built, so the segment is there to be clicked but
    // has no task to act on.
    select({});
    const size_t before = steps();
    QTest::mouseClick(item->segmentController(), Qt::LeftButton, {}, segmentCentre(item->segmentController(), 0));
    EXPECT_EQ(steps(), before);
    EXPECT_EQ(posts.value("TTAssigned"), 0);
    // The clicked segment must not stay lit, since it would show an assignment no task has. The
    // buffer check below makes sure the click left no half-open undo group behind.
    EXPECT_TRUE(item->segmentController()->selectedItems().isEmpty());
    EXPECT_FALSE(document->undoManager()->hasBuffer());
}

// ---- completion slider ----

TEST_F(TouchStripItemsTest, OneDragOfTheSliderIsOneStepAndUndoGoesBackToItsStart)
{
    // The task and the slider start at the same value, so the drag begins from 20 and the undo has
    // a known value to return to.
    task(a)->completed(20.0f);
    select({a});
    TouchBarItemCompletion *item = manager->touchBarItemCompletion();
    item->setValue(20.0);
    QSlider *slider = item->tbslider();
    slider->resize(160, 24);
    slider->show();
    const size_t before = steps();

    // Taken once, before the press. The moves are offsets from this fixed point, not from the
    // moving handle.
    const QPoint start = handleCentre(slider);
    sendMouse(slider, QEvent::MouseButtonPress, start, Qt::LeftButton);
    // The press opens an undo buffer that gathers the edits of all four moves; the release closes
    // it into a single step.
    EXPECT_TRUE(document->undoManager()->hasBuffer());
    for (int dx : {10, 25, 40, 60})
        sendMouse(slider, QEvent::MouseMove, start + QPoint(dx, 0), Qt::LeftButton);
    sendMouse(slider, QEvent::MouseButtonRelease, start + QPoint(60, 0), Qt::NoButton);

    EXPECT_GT(completion(a), 20.0f);
    // The exact result depends on the style's handle width, so the test asks only that the
    // completion rose and that task and slider agree.
    EXPECT_FLOAT_EQ(completion(a), float(item->value()));
    EXPECT_EQ(steps(), before + 1);
    EXPECT_FALSE(document->undoManager()->hasBuffer());
    // One post for each move at the least, so observers follow the drag while the history still
    // gets one step.
    EXPECT_GE(posts.value("TTCompletion"), 4);

    document->editingOrganizer()->undo();
    EXPECT_FLOAT_EQ(completion(a), 20.0f);
}

TEST_F(TouchStripItemsTest, APressAndReleaseThatChangesNothingLeavesNoStep)
{
    task(a)->completed(30.0f);
    select({a});
    TouchBarItemCompletion *item = manager->touchBarItemCompletion();
    // Pressing the centre of the handle and letting go there leaves the value at 30, so the buffer
    // opened by the press has to be dropped rather than stored as an empty step.
    item->setValue(30.0);
    QSlider *slider = item->tbslider();
    slider->resize(160, 24);
    slider->show();
    const size_t before = steps();
    const QPoint at = handleCentre(slider);
    sendMouse(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
    sendMouse(slider, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_EQ(steps(), before);
    EXPECT_FALSE(document->undoManager()->hasBuffer());
    EXPECT_FLOAT_EQ(completion(a), 30.0f);
}

TEST_F(TouchStripItemsTest, TheSliderSetsTheLastSelectedTaskByKind)
{
    struct Case
    {
        const char *name;
        qint64 *task;
        float start;
        double slider;
        float completion;
        double shown;
    };
    // The slider counts in hundredths of a percent, so 37.5 is 3750. A milestone knows only 0 and
    // 100: 50.0 falls to 0 and 50.5 rises to 100, and the slider itself must jump to 0 or 10000 to
    // match.
    const Case cases[] = {
        {"milestone at 50 goes to 0", &m, 100.0f, 50.0, 0.0f, 0.0},
        {"milestone at 50.5 goes to 100", &m, 0.0f, 50.5, 100.0f, 100.0},
        {"milestone at 100 stays", &m, 0.0f, 100.0, 100.0f, 100.0},
        {"task at 37.5", &a, 0.0f, 37.5, 37.5f, 37.5},
    };
    TouchBarItemCompletion *item = manager->touchBarItemCompletion();
    QSlider *slider = item->tbslider();
    for (const Case &test : cases) {
        if (MileStone *stone = milestone(*test.task))
            stone->completed(test.start);
        else
            task(*test.task)->completed(test.start);
        // b is selected first and must be ignored, as the last id in the list is the one the
        // slider edits.
        select({b, *test.task});
        // Puts the slider at the case's start, because QSlider::setValue signals only a real
        // change. The first case goes from 10000 to 5000. The step count is read afterwards, so it
        // covers the slider's movement alone.
        item->setValue(test.start);
        const size_t before = steps();
        // The slider's own movement, as its keys or wheel would make it.
        slider->setValue(int(test.slider * 100));
        EXPECT_FLOAT_EQ(completion(*test.task), test.completion) << test.name;
        EXPECT_DOUBLE_EQ(item->value(), test.shown) << test.name;
        EXPECT_EQ(slider->value(), int(test.shown * 100)) << test.name;
        // There is no press or release here, so each change made without a drag must record its
        // own step.
        EXPECT_EQ(steps(), before + 1) << test.name;
    }
    // With nothing selected the slider moves and nothing else happens.
    select({});
    // The cases above have posted already, so the counts start again. 1234 differs from the 3750
    // the last case left, so the slider really moves.
    posts.clear();
    slider->setValue(1234);
    EXPECT_EQ(posts.value("TTCompletion"), 0);
}

TEST_F(TouchStripItemsTest, HoldingTheSliderShowsTheCompletionInTheRows)
{
    controller->window()->resize(1200, 700);
    controller->window()->show();
    // Lets the pending layout and show events run, so that the chart has its rows before they are
    // read.
    QCoreApplication::processEvents();
    auto *rows = dynamic_cast<RowOrganizer *>(document->rowOrganizer());
    ASSERT_NE(rows, nullptr);
    // The lambda below returns true for an empty list, so without this check both expectations
    // could pass with no rows at all.
    ASSERT_FALSE(rows->rows().isEmpty());
    // Looks at every row, not only the one for the selected task: holding the slider switches the
    // display for the whole chart.
    auto rowsShowCompletion = [rows](bool shown) {
        for (const PGRow *row : rows->rows())
            if (row->completedChanged() != shown)
                return false;
        return true;
    };
    select({a});
    QSlider *slider = manager->touchBarItemCompletion()->tbslider();
    slider->resize(160, 24);
    slider->show();
    const QPoint at = handleCentre(slider);
    sendMouse(slider, QEvent::MouseButtonPress, at, Qt::LeftButton);
    EXPECT_TRUE(rowsShowCompletion(true));
    sendMouse(slider, QEvent::MouseButtonRelease, at, Qt::NoButton);
    EXPECT_TRUE(rowsShowCompletion(false));

    // A touch that goes away with the slider ends like a release: no buffer is left open.
    task(a)->completed(10.0f);
    // The handle position is worked out again here instead of reusing the point from the first
    // press.
    sendMouse(slider, QEvent::MouseButtonPress, handleCentre(slider), Qt::LeftButton);
    slider->hide();
    EXPECT_TRUE(rowsShowCompletion(false));
    EXPECT_FALSE(document->undoManager()->hasBuffer());
}

// ---- edits made elsewhere ----

TEST_F(TouchStripItemsTest, ACompletionTypedInTheOutlineMovesTheSlider)
{
    installGanttTableCellEditors(); // as the application does at launch
    controller->window()->resize(1200, 700);
    controller->window()->show();
    GanttTableViewController *table = controller->ganttSplitViewController()->ganttTableViewController();
    OutlineViewHideableOutline *outline = table->ganttOutlineView();
    const QModelIndex index = table->model()->indexForTask(a, GanttTableColumns::indexOf(QStringLiteral("completed")));
    ASSERT_TRUE(index.isValid());
    // An editor can be reached only in a visible column, and this one may be hidden in the
    // outline.
    outline->setColumnHidden(index.column(), false);
    TouchBarItemCompletion *item = manager->touchBarItemCompletion();
    // Starts the slider at 0, so the 64 at the end can only have come from the typed value.
    item->setValue(0.0);
    outline->setCurrentIndex(index);
    outline->edit(index);
    auto *line = qobject_cast<QLineEdit *>(outline->indexWidget(index));
    ASSERT_TRUE(line);
    // The typed digits must replace the text already in the editor; otherwise they would be added
    // to it.
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("64"));
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents(); // the delegate commits on a queued call
    EXPECT_FLOAT_EQ(completion(a), 64.0f);
    EXPECT_DOUBLE_EQ(item->value(), 64.0);
}

TEST_F(TouchStripItemsTest, TheCompletionKeysAndTheResourceInspectorReachTheStrip)
{
    task(a)->completed(40.0f);
    select({a});
    TouchBarItemCompletion *slider = manager->touchBarItemCompletion();
    // The action raises completion by ten, from 40 to 50, and the slider has to follow although it
    // was not touched.
    controller->increaseCompletionAction()->trigger();
    EXPECT_DOUBLE_EQ(slider->value(), 50.0);

    TouchBarItemAssignments *toggles = manager->touchBarItemAssignments();
    std::unique_ptr<QWidget> strip(
        toggles->touchBarMakeItemForIdentifier(TouchBarItemAssignments::kTaskAssignmentsTouchItems));
    // The row is built while there are no resources. The one added through the inspector must then
    // appear in this existing row, in both the item's list and the control's segments.
    EXPECT_TRUE(toggles->allAssignments().isEmpty());
    controller->masterViewController()->resourceInspectorController()->actionButtonNewResource();
    EXPECT_EQ(toggles->allAssignments().size(), 1);
    EXPECT_EQ(toggles->segmentController()->items().size(), 1);
}

TEST_F(TouchStripItemsTest, AnAltDragAlongABarMovesTheSliderAsItGoes)
{
    controller->window()->resize(1400, 800);
    controller->window()->show();
    QCoreApplication::processEvents();
    ProjectViewController *pane = controller->ganttSplitViewController()->projectViewController();
    GanttView *canvas = pane->ganttView();
    PGRow *row = pane->rowOrganizer()->rowForTaskID(a);
    ASSERT_NE(row, nullptr);
    task(a)->completed(0.0f);
    // The bar's frame is relative to its row, so it is moved by the row's corner into chart
    // coordinates, which at() then maps to viewport pixels.
    const QRectF bar = row->taskViewObject()->frame().translated(row->frame().topLeft());
    const double y = row->frame().center().y();
    QWidget *viewport = canvas->viewport();
    auto at = [canvas](QPointF chartPoint) { return canvas->mapFromScene(chartPoint); };
    // The far end of the bar must be on screen, or the points used for the drag could fall outside
    // the viewport.
    ASSERT_TRUE(viewport->rect().contains(at(QPointF(bar.right(), y))));
    TouchBarItemCompletion *slider = manager->touchBarItemCompletion();

    QTest::mouseMove(viewport, at(QPointF(bar.left() + 1.0, y)));
    // The press lands one unit inside the bar's left edge, so the drag starts on the bar at nearly
    // no completion.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::AltModifier, at(QPointF(bar.left() + 1.0, y)));
    const QPoint half = at(QPointF(bar.left() + bar.width() / 2.0, y));
    // Built by hand because QTest::mouseMove takes no modifier keys, and this drag needs Alt and
    // the left button held throughout.
    QMouseEvent move(QEvent::MouseMove, half, viewport->mapToGlobal(half), Qt::NoButton, Qt::LeftButton,
                     Qt::AltModifier);
    QCoreApplication::sendEvent(viewport, &move);
    // Mid-drag, before any release: the slider already shows the bar's completion.
    EXPECT_GT(completion(a), 0.0f);
    EXPECT_DOUBLE_EQ(slider->value(), double(completion(a)));
    // Ends the drag, so the canvas is not left in the middle of one when the window is torn down.
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::AltModifier, half);
}

TEST_F(TouchStripItemsTest, TheInspectorsColourWellAndTheOutlinesResourceListReachTheStrip)
{
    const QList<VLColor> palette = AppColors::defaultTaskColors();
    select({a});
    TaskInspectorController *inspector = controller->masterViewController()->taskInspectorController();
    // The colour well acts on the inspector's current task, so that has to be set before the
    // action is called.
    inspector->setTaskID(a);
    DFColorWell well;
    well.setColor(palette[5]);
    inspector->colorWellAction(&well);
    // No colour row is built in this test; the item keeps its index up to date without one, ready
    // for a row made later.
    EXPECT_EQ(manager->touchBarItemTaskColor()->selectIndex(), 5);

    const qint64 ann = addResource(QStringLiteral("Ann"));
    TouchBarItemAssignments *toggles = manager->touchBarItemAssignments();
    std::unique_ptr<QWidget> strip(
        toggles->touchBarMakeItemForIdentifier(TouchBarItemAssignments::kTaskAssignmentsTouchItems));
    EXPECT_TRUE(toggles->segmentController()->selectedItems().isEmpty());
    QWidget parent;
    // Declared after parent, so it is destroyed first and never outlives the widget it was given.
    AssignedGanttTablePopoverController list(document, a, &parent);
    // Ann is the only resource, so row 0 of the list and segment 0 of the strip both stand for
    // her.
    ASSERT_EQ(list.resourceAtRow(0), ann);
    list.didClickedRow(0);
    EXPECT_EQ(toggles->segmentController()->selectedItems(), QSet<int>{0});
}

TEST_F(TouchStripItemsTest, RefreshesWithoutAWindowOrAfterItClosedDoNothing)
{
    // A document made without a window has no touch bar manager, so each call below must return
    // quietly after finding null.
    std::unique_ptr<VLDocument> loose = VLDocument::initWithType(VLDocument::nativeTypeName());
    EXPECT_EQ(touchstrip::managerOf(loose.get()), nullptr);
    touchstrip::completionChanged(loose.get(), 12.0);
    touchstrip::colorChanged(loose.get(), Qt::red);
    touchstrip::assignmentsChanged(loose.get());
    touchstrip::titleEditStarted(loose.get());

    // A title edit's delayed refresh outlives no window.
    touchstrip::titleEditStarted(document);
    // The tasks added in setup are unsaved changes, so the answer is queued up front to let the
    // close go through without waiting for someone.
    panels->reviewAnswers = {ShellPanels::Review::Discard};
    controller->window()->close();
    // Runs the deferred deletions, so the window is really gone before the wait. The fixture's
    // controller and document must not be used from here on.
    flushDeletes();
    // Gives the delayed refresh time to come due with its window closed. The test passes if
    // nothing crashes meanwhile, hence the bare SUCCEED.
    QTest::qWait(150);
    SUCCEED();
}

} // namespace
