/*
 * Checks the toolbar's pictures and the buttons that carry them, first as drawings made by name,
 * ratio and palette, then on a real window. The window tests share one small plan built in SetUp;
 * select() changes the selection as the program would, and shown() and picture() give the two
 * images to compare, what a button displays and what a name draws. Later tests go past the
 * pictures to which commands the buttons follow, where they lie, and which widget gets the edit
 * keys.
 */
#include "testsupport/TestSupport.h"
#include "../ShellFixture.h"

#include "app/toolbar/MainToolBar.h"
#include "app/window/MainViewController.h"
#include "app/startup/ShellImages.h"
#include "app/window/VLTabBarController.h"
#include "app/menus/WindowCommands.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/ProjectViewController.h"
#include "editing/ProjectOrganizer.h"
#include "inspectors/ProjectInspectorController.h"
#include "inspectors/ResourceInspectorController.h"
#include "inspectors/ViewInspectorController.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"

#include <QAction>
#include <algorithm>
#include <functional>
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace shelltest;

namespace {

// QImage compares equal only when the formats match too, so both sides of a comparison go through
// this one. Being premultiplied, it also gives fully transparent pixels one value, whatever colour
// lay under them.
QImage pixels(const QPixmap &pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// More than one colour: something was drawn.
bool drawn(const QImage &image)
{
    // Each pixel is held against the top left one. An image of one flat colour, a fully
    // transparent one and an empty one, for which the loops never run, all count as not drawn.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0))
                return true;
    return false;
}

// The names the selection, the view switch and the touch strip ask for.
const char *const kNamedPictures[] = {
    "Group", "Ungroup", "Disconnect_active", "Disconnect_inactive", "tb_gantt", "tb_gantt_selected", "tb_network",
    "tb_network_selected", "tb_gantt_11", "tb_network_selected_11", "tb_add_task", "tb_add_milestone",
    "tb_add_group", "tb_group", "tb_ungroup", "tb_move_up", "tb_move_down", "tb_move_left", "tb_move_right",
    "tb_set_baseline", "tb_reports", "tb_inspectors", "tb_expand", "tb_collapse", "tb_colorbar",
    "tb_assignment",
};

TEST(ShellPictures, EveryNamedPictureIsDrawnSharpAtBothRatios)
{
    for (const char *name : kNamedPictures) {
        for (qreal ratio : {1.0, 2.0}) {
            const QPixmap picture = shellimages::image(QString::fromLatin1(name), ratio);
            SCOPED_TRACE(std::string(name) + " at " + std::to_string(ratio));
            ASSERT_FALSE(picture.isNull());
            // Drawn at the ratio, not scaled from another one.
            EXPECT_EQ(picture.size(), QSize(shellimages::kPictureSize, shellimages::kPictureSize) * ratio);
            // size() counts device pixels, so at 2.0 the picture has twice as many each way; the
            // ratio it carries makes it take the same room on screen as the one at 1.0.
            EXPECT_EQ(picture.devicePixelRatio(), ratio);
            EXPECT_TRUE(drawn(pixels(picture)));
        }
    }
    EXPECT_TRUE(shellimages::image(QStringLiteral("no_such_picture"), 1.0).isNull());
    EXPECT_TRUE(shellimages::icon(QStringLiteral("no_such_picture")).isNull());
}

TEST(ShellPictures, PicturesFollowTheAppearanceAndStatesDiffer)
{
    // The palette belongs to the whole application, so it is put back before the comparison and
    // the tests that follow.
    const QPalette saved = QApplication::palette();
    const QImage light = pixels(shellimages::image(QStringLiteral("Group"), 1.0));
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    // The same name and ratio as before, with only the palette changed: a picture kept from the
    // first call would come back equal to the light one and fail the test.
    const QImage inDark = pixels(shellimages::image(QStringLiteral("Group"), 1.0));
    QApplication::setPalette(saved);
    EXPECT_NE(light, inDark);

    // Names a person must be able to tell apart. A pair that ended up with one drawing would still
    // pass the test above, which looks at each picture alone.
    const struct
    {
        const char *first;
        const char *second;
    } pairs[] = {{"Group", "Ungroup"}, {"Disconnect_active", "Disconnect_inactive"},
                 {"tb_gantt", "tb_gantt_selected"}, {"tb_network", "tb_network_selected"},
                 {"tb_expand", "tb_collapse"}, {"tb_move_left", "tb_move_right"}};
    for (const auto &pair : pairs) {
        EXPECT_NE(pixels(shellimages::image(QString::fromLatin1(pair.first), 1.0)),
                  pixels(shellimages::image(QString::fromLatin1(pair.second), 1.0)))
            << pair.first;
    }
}

// A shown window on a, b, c and a group g holding x; a → b joined.
class ToolbarWindowTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        document = controller->document();
        project = document->project();
        testsupport::removeAllTasks(project);
        // Each task is added with the id of the one before it, and the first with -1, as the plan
        // is empty by then. The ids are needed at once by the calls that follow, so this order
        // matters.
        a = project->addNewTask(kTaskKind, -1);
        b = project->addNewTask(kTaskKind, a);
        c = project->addNewTask(kTaskKind, b);
        g = project->addNewTask(kGroupKind, c);
        x = project->addNewTask(kTaskKind, g);
        // Adding x with g's id does not settle that it lies in the group; father() is called to
        // put it there.
        project->taskFromID(x)->father(g);
        ASSERT_NE(Relation::createDefaultFrom(a, b, document), nullptr);
        controller->window()->show();
        // Posted only when the tasks, the group and the relation are all in place, so the chart
        // reloads the finished plan; the wait after it lets the window handle its events.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllInGanttView"), QVariant(), document);
        QTest::qWait(20);
    }
    void TearDown() override
    {
        // The last test adds observers under this object whose lambdas refer to its local
        // counters. They go before the base class takes its things down, so that no notification
        // sent then reaches them.
        NotificationCenter::defaultCenter().removeObserver(this);
        ShellTest::TearDown();
    }

    // Selects the tasks as a click in the chart would leave them: the notification, the window
    // controller and the project's blocks are all given the same ids. The commands are validated
    // last, once the selection is known, so a caller can read the buttons straight away without
    // running the event loop.
    void select(const QList<qint64> &ids)
    {
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("SelectTask"), QVariant::fromValue(ids),
                                                             document);
        controller->selectionRowsWasChanged(ids, nullptr);
        project->generateBlocks(ids);
        controller->commands()->invalidate();
        controller->commands()->validate();
    }
    // What the button shows now, in its mode and check state.
    QImage shown(const QString &key) const
    {
        QToolButton *button = controller->toolBar()->button(key);
        // An icon can hold a different picture for each mode and check state, so the button's own
        // are asked for. Always asking for Normal and Off would miss the disabled Disconnect and
        // the chosen view.
        const QIcon::Mode mode = button->isEnabled() ? QIcon::Normal : QIcon::Disabled;
        const QIcon::State state = button->isChecked() ? QIcon::On : QIcon::Off;
        return pixels(button->icon().pixmap(QSize(shellimages::kPictureSize, shellimages::kPictureSize), 1.0, mode, state));
    }
    // Drawn under the palette in force at the call, so a test that switches palettes must call it
    // while the wanted one is set.
    static QImage picture(const char *name) { return pixels(shellimages::image(QString::fromLatin1(name), 1.0)); }
    qsizetype taskCount() const { return qsizetype(project->allTasks().size()); }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
    // Valid only until an undo, which gives the document another project; a test that undoes must
    // take it from the document again.
    Project *project = nullptr;
    // -1 until SetUp has added the tasks.
    qint64 a = -1, b = -1, c = -1, g = -1, x = -1;
};

TEST_F(ToolbarWindowTest, EveryButtonShowsAPictureAtBothRatios)
{
    MainToolBar *bar = controller->toolBar();
    EXPECT_EQ(bar->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
    for (const QString &key : bar->itemKeys()) {
        QToolButton *button = bar->button(key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonTextUnderIcon) << key.toStdString();
        for (qreal ratio : {1.0, 2.0}) {
            // Here the pixmap comes through the button's icon, so this also proves that the icon
            // can supply 40 by 40 pixels for a 20 by 20 picture at ratio 2.0.
            const QPixmap pixmap = button->icon().pixmap(QSize(20, 20), ratio);
            EXPECT_EQ(pixmap.size(), QSize(20, 20) * ratio) << key.toStdString();
            EXPECT_TRUE(drawn(pixels(pixmap))) << key.toStdString() << " at " << ratio;
        }
    }
    // The menus share some of these actions and show no pictures.
    EXPECT_FALSE(controller->commands()->action(WindowCommands::Undo)->isIconVisibleInMenu());
}

// A change of appearance redraws the buttons' pictures in the new colours.
TEST_F(ToolbarWindowTest, ButtonsRedrawInANewAppearance)
{
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    QApplication::setPalette(dark);
    // Lets the window handle the palette change before the button's icon is read.
    QCoreApplication::processEvents();
    QToolButton *undo = controller->toolBar()->button(QStringLiteral("Undo"));
    const QImage inDark = pixels(undo->icon().pixmap(QSize(20, 20), 1.0, QIcon::Normal));
    // Taken while the dark palette is still set; after the next line the same call gives the light
    // picture.
    const QImage expected = picture("toolbar_undo");
    QApplication::setPalette(saved);
    QCoreApplication::processEvents();
    EXPECT_EQ(inDark, expected);
    EXPECT_EQ(pixels(undo->icon().pixmap(QSize(20, 20), 1.0, QIcon::Normal)), picture("toolbar_undo"));
    // Without this, a button and a drawing that both ignored the palette would satisfy the two
    // checks above.
    EXPECT_NE(inDark, picture("toolbar_undo"));
}

// The Group button turns into Ungroup for one group, and Disconnect shows its active picture only
// while two tasks of the selection are joined.
TEST_F(ToolbarWindowTest, GroupAndDisconnectPicturesFollowTheSelection)
{
    // The rows run in one window, so each also tests the change from the row before, such as
    // Ungroup turning back into Group. The relation runs from a to b, and the last row selects b
    // first: the order of the selection must not matter.
    const struct
    {
        const char *name;
        QList<qint64> selection;
        const char *group;
        const char *disconnect;
        bool disconnectEnabled;
    } cases[] = {
        {"nothing", {}, "Group", "Disconnect_inactive", false},
        {"one group", {g}, "Ungroup", "Disconnect_inactive", false},
        {"one task", {a}, "Group", "Disconnect_inactive", false},
        {"two joined", {a, b}, "Group", "Disconnect_active", true},
        {"two apart", {a, c}, "Group", "Disconnect_inactive", false},
        {"joined again", {b, a}, "Group", "Disconnect_active", true},
    };
    for (const auto &test : cases) {
        select(test.selection);
        SCOPED_TRACE(test.name);
        QToolButton *group = controller->toolBar()->button(QStringLiteral("Group create"));
        // Normal is asked for whether or not the button is enabled, as only the choice between the
        // two pictures is tested here.
        EXPECT_EQ(pixels(group->icon().pixmap(QSize(20, 20), 1.0, QIcon::Normal)), picture(test.group));
        EXPECT_EQ(controller->toolBar()->button(QStringLiteral("Disconnect"))->isEnabled(), test.disconnectEnabled);
        // The button's own picture in both modes, so the inactive one is never the style's greyed copy.
        EXPECT_EQ(shown(QStringLiteral("Disconnect")), picture(test.disconnect));
    }
}

// The buttons after Group stay where they are when it becomes Ungroup and back: a person's pointer
// on the next button still finds it there.
TEST_F(ToolbarWindowTest, TheButtonsStayPutWhenGroupBecomesUngroup)
{
    MainToolBar *bar = controller->toolBar();
    controller->window()->resize(1400, 800);
    QCoreApplication::processEvents();
    // The left edges within the bar, in the order of the keys. Hidden buttons are left out, so one
    // that vanished would change the list as surely as one that moved.
    const auto places = [bar] {
        QList<int> lefts;
        for (const QString &key : bar->itemKeys()) {
            if (QToolButton *button = bar->button(key); button && button->isVisible())
                lefts.append(button->mapTo(bar, QPoint(0, 0)).x());
        }
        return lefts;
    };
    select({a});
    QCoreApplication::processEvents();
    const QList<int> before = places();
    // An almost empty list would compare equal without proving anything.
    ASSERT_GT(before.size(), 3);
    // To Ungroup, back to Group and to Ungroup again, so a shift that appears only on the way back
    // is caught too.
    for (const QList<qint64> &selection : {QList<qint64>{g}, QList<qint64>{a}, QList<qint64>{g}}) {
        select(selection);
        QCoreApplication::processEvents();
        // The label must really have changed, or buttons that stayed put would prove nothing.
        EXPECT_EQ(bar->button(QStringLiteral("Group create"))->text(),
                  controller->commands()->action(selection.first() == g ? WindowCommands::Ungroup : WindowCommands::Group)->text());
        EXPECT_EQ(places(), before);
    }
}

// Every toolbar button that runs a menu command is enabled exactly when the Editor's or Edit's item is,
// also after a change that leaves the selection as it was (a connect, a disconnect, an undo), and the
// button acts on the plan as the item would.
TEST_F(ToolbarWindowTest, TheButtonsFollowTheirCommandsWhateverChangesThem)
{
    using C = WindowCommands;
    MainToolBar *bar = controller->toolBar();
    const struct
    {
        const char *key;
        QList<C::Command> commands; // the button is enabled when one of them is
    } items[] = {
        {"Add", {C::AddTask}},           {"Group create", {C::Group, C::Ungroup}},
        {"Connect", {C::ConnectFS}},     {"Disconnect", {C::Disconnect}},
        {"Undo", {C::Undo}},             {"Redo", {C::Redo}},
        {"Set Baseline", {C::SetBaseline}}, {"Critical Path", {C::CriticalPath}},
        {"Inspectors", {C::Inspectors}},
    };
    // Both ends are compared, so a relation of the same task with another one, or one running the
    // other way, does not count. It reads the project member at each call, which must therefore be
    // current.
    auto joined = [this](qint64 from, qint64 to) {
        for (const Relation *relation : project->taskFromID(from)->relationsObjectsArray())
            if (relation && relation->from() == from && relation->to() == to)
                return true;
        return false;
    };
    auto click = [bar](const char *key) {
        QToolButton *button = bar->button(QString::fromLatin1(key));
        // click() does nothing on a disabled button, so a wrong state is reported here and not
        // only as a step without effect.
        EXPECT_TRUE(button->isEnabled()) << key;
        button->click();
        testsupport::settle(4, 2);
    };
    // An undo selects the task it gave back, so the two are selected again after it.
    const struct
    {
        // Each step starts from the plan the one before it left. The tasks b and c begin apart,
        // Connect joins them, Disconnect parts them, and Undo takes back that last change, so they
        // are joined again.
        const char *name;
        std::function<void()> step;
        bool bJoinedToC;
    } steps[] = {
        {"two tasks apart selected", [this] { select({b, c}); }, false},
        {"Connect from the toolbar", [&] { click("Connect"); }, true},
        {"Disconnect from the toolbar", [&] { click("Disconnect"); }, false},
        {"Undo from the toolbar", [&] { click("Undo"); }, true},
        {"the two selected again", [this] { select({b, c}); }, true},
        {"Disconnect from the Editor menu", [this] { controller->commands()->action(C::Disconnect)->trigger(); }, false},
        {"Connect from the Editor menu", [this] { controller->commands()->action(C::ConnectFS)->trigger(); }, true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        step.step();
        testsupport::settle(4, 2);
        // An undo puts a new project in place of the one the test began with.
        project = document->project();
        // Stops the test at the first wrong state, since the later steps build on it.
        ASSERT_EQ(joined(b, c), step.bJoinedToC);
        // Whether b and c are joined decides the Disconnect button only while exactly these two
        // are selected, which is not so right after the undo.
        if (document->editingOrganizer()->selectedTaskID() == QList<qint64>{b, c}) {
            EXPECT_EQ(bar->button(QStringLiteral("Disconnect"))->isEnabled(), step.bJoinedToC);
        }
        for (const auto &item : items) {
            // The Group button stands for two commands and is enabled when either is; for the
            // other rows this is simply the one action's state.
            const bool expected = std::any_of(item.commands.cbegin(), item.commands.cend(), [this](C::Command command) {
                return controller->commands()->action(command)->isEnabled();
            });
            EXPECT_EQ(bar->button(QString::fromLatin1(item.key))->isEnabled(), expected) << item.key;
        }
    }
    // The connect menu's entries follow the Editor's Connect items.
    for (const QList<qint64> &selection : {QList<qint64>{b}, QList<qint64>{a, c}}) {
        // One task leaves nothing to connect, so each entry is disabled; with two, each is
        // enabled.
        select(selection);
        for (QAction *entry : bar->connectMenu()->actions())
            EXPECT_EQ(entry->isEnabled(), selection.size() >= 2) << entry->text().toStdString();
    }
}

TEST_F(ToolbarWindowTest, TheViewSwitchShowsTheChosenViewSelected)
{
    // The network comes first and the Gantt chart after it, so each button is seen both chosen and
    // not chosen. shown() takes the check state into account, so a button with the right icon but
    // the wrong state fails.
    const struct
    {
        quint64 mode;
        const char *gantt;
        const char *network;
    } cases[] = {{1, "tb_gantt", "tb_network_selected"}, {0, "tb_gantt_selected", "tb_network"}};
    for (const auto &test : cases) {
        controller->setViewMode(test.mode);
        QCoreApplication::processEvents();
        EXPECT_EQ(shown(QStringLiteral("Gantt chart")), picture(test.gantt)) << test.mode;
        EXPECT_EQ(shown(QStringLiteral("Network diagram")), picture(test.network)) << test.mode;
    }
}

// Keys typed while an inspector's control has the focus are not the chart's: Delete, Backspace,
// Ctrl+C and Ctrl+A leave the selected tasks alone, and a text field there edits its own text.
TEST_F(ToolbarWindowTest, EditKeysInAnInspectorLeaveTheChartsSelectionAlone)
{
    QWidget *window = controller->window();
    window->activateWindow();
    // Keyboard focus needs an active window; without one focusWidget() would not return the
    // control below.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    VLTabBarController *tabs = controller->masterViewController();
    ASSERT_NE(tabs, nullptr);
    int deletes = 0, copies = 0;
    auto &center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("GDeleteTask"), [&](const Notification &) { ++deletes; });
    center.addObserver(this, QStringLiteral("MoveCopyModeChanged"), [&](const Notification &) { ++copies; });
    const struct
    {
        const char *name;
        VLTabBarController::Tab tab;
        // A function, so that the control is looked up when its case runs, after its tab was
        // selected.
        std::function<QWidget *()> control;
    } cases[] = {
        {"resource button", VLTabBarController::ResourceTab,
         [tabs] { return tabs->resourceInspectorController()->buttonNewResource(); }},
        {"critical path box", VLTabBarController::ViewTab,
         [tabs] { return tabs->viewInspectorController()->checkBoxShowCriticalPath(); }},
        {"hours field", VLTabBarController::ProjectTab,
         [tabs] { return tabs->projectInspectorController()->textFieldECDay(); }},
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(test.name);
        tabs->selectItem(test.tab);
        QCoreApplication::processEvents();
        // Two tasks must be selected before the keys are typed, or a Delete that reached the chart
        // would find nothing to remove and go unnoticed.
        select({a, b});
        QWidget *control = test.control();
        ASSERT_TRUE(control->isVisible());
        control->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), control);
        auto *field = qobject_cast<QLineEdit *>(control);
        if (field) {
            field->setText(QStringLiteral("78"));
            // With the cursor before the 7, Delete removes it and Backspace finds nothing to its
            // left. Ctrl+C and Ctrl+A leave the text as it is, so 8 remains.
            field->setCursorPosition(0);
        }
        const qsizetype before = taskCount();
        deletes = copies = 0;
        QTest::keyClick(control, Qt::Key_Delete);
        QTest::keyClick(control, Qt::Key_Backspace);
        QTest::keyClick(control, Qt::Key_C, Qt::ControlModifier);
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(deletes, 0);
        EXPECT_EQ(copies, 0);
        EXPECT_EQ(taskCount(), before);
        // The plan has five tasks, so a Ctrl+A taken by the chart would select more than these
        // two.
        EXPECT_EQ(document->editingOrganizer()->selectedTaskID().size(), 2);
        // The Edit menu's Delete, chosen with the mouse, acts there too.
        if (field) {
            EXPECT_EQ(field->text(), QStringLiteral("8"));
            field->setText(QStringLiteral("78"));
            // Only the 7 is selected, so the menu's Delete must again leave 8.
            field->setSelection(0, 1);
        }
        // Brings the commands in line with the control that has the focus now, before Delete is
        // triggered.
        controller->commands()->validate();
        controller->commands()->action(WindowCommands::Delete)->trigger();
        EXPECT_EQ(taskCount(), before);
        if (field) {
            EXPECT_EQ(field->text(), QStringLiteral("8"));
        } else {
            // A button or a check box has no text to delete, so the command is disabled, and
            // triggering a disabled action does nothing.
            EXPECT_FALSE(controller->commands()->action(WindowCommands::Delete)->isEnabled());
        }
    }
    // With the focus back in the chart the same key deletes the selection.
    GanttView *chart = controller->ganttSplitViewController()->projectViewController()->ganttView();
    chart->setFocus();
    select({c});
    QTest::keyClick(chart, Qt::Key_Delete);
    // The counter was last set to zero before the keys typed in the hours field, so a GDeleteTask
    // posted by the menu's Delete there would make it 2.
    EXPECT_EQ(deletes, 1);
}

} // namespace
