#include "app/ShellFixture.h"

#include "app/window/MainViewController.h"
#include "app/window/VLTabBarController.h"
#include "app/menus/WindowCommands.h"
#include "chart/rows/ChartRowKeeper.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/ProjectViewController.h"
#include "inspectors/TaskInspectorController.h"
#include "inspectors/TaskRelationTable.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "network/NDTaskView.h"
#include "network/NetworkDiagramConnect.h"
#include "network/NetworkDiagramOrganizer.h"
#include "network/NetworkDiagramView.h"
#include "platform/NotificationCenter.h"
#include "model/CriticalPaths.h"
#include "model/DataContainer.h"
#include "model/ResourceProtocolGSME.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "chart/bars/PGRow.h"
#include "table/GanttTableViewController.h"
#include "testsupport/ProgressCancel.h"
#include "testsupport/TestSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGraphicsView>
#include <QImage>
#include <QPainter>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace networktest {
namespace {

using namespace shelltest;

// A document window switched to the network diagram, shown offscreen.
class DiagramWindowTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        document = controller->document();
        controller->window()->resize(1400, 900);
        controller->window()->show();
        QApplication::setActiveWindow(controller->window());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ShellTest::TearDown();
    }

    Project *project() const { return document->project(); }
    NetworkDiagramViewController *pane() const
    {
        return controller->viewsDiagramViewController()->networkDiagramViewController();
    }
    NetworkDiagramOrganizer *diagram() const { return pane()->networkDiagramView()->organizer(); }
    QWidget *viewport() const { return pane()->networkScrollView()->viewport(); }
    QList<qint64> &selection() const { return document->editingOrganizer()->selectedTaskID(); }
    int undoSteps() const { return int(document->undoManager()->undoArr().size()); }

    // Tasks named in outline order; the diagram shown afterwards.
    QList<qint64> plan(const QStringList &titles)
    {
        for (qint64 existing : project()->tasks().keys())
            project()->removeTask(existing);
        QList<qint64> ids;
        for (const QString &title : titles) {
            const qint64 after = ids.isEmpty() ? -1 : ids.last();
            ids << project()->addNewTask(kTaskKind, after);
            project()->taskFromID(ids.last())->setTitle(title);
        }
        document->editingOrganizer()->refreshTreeTasks();
        document->editingOrganizer()->setSelectedTaskID({});
        controller->setViewMode(1);
        QCoreApplication::processEvents();
        return ids;
    }
    NDTaskView *node(qint64 taskID) const { return diagram()->taskIDViews.value(taskID); }
    QPoint at(qint64 taskID, QPointF inside = QPointF(-1, -1)) const
    {
        const NDTaskView *view = node(taskID);
        const QPointF point = inside.x() < 0 ? view->frame().center() : view->frame().topLeft() + inside;
        return pane()->networkScrollView()->mapFromScene(point);
    }
    void mouse(QEvent::Type type, QPoint point, Qt::MouseButtons buttons, Qt::KeyboardModifiers keys = {})
    {
        QMouseEvent event(type, point, viewport()->mapToGlobal(point),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, keys);
        QApplication::sendEvent(viewport(), &event);
    }
    void click(qint64 taskID, Qt::KeyboardModifiers keys = {})
    {
        mouse(QEvent::MouseButtonPress, at(taskID), Qt::LeftButton, keys);
        mouse(QEvent::MouseButtonRelease, at(taskID), Qt::NoButton, keys);
    }
    void drag(qint64 from, QPoint to)
    {
        mouse(QEvent::MouseButtonPress, at(from), Qt::LeftButton);
        mouse(QEvent::MouseMove, (at(from) + to) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, to, Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, to, Qt::NoButton);
    }
    void post(const QString &name, const QVariant &object = {})
    {
        NotificationCenter::defaultCenter().postNotification(name, object, document);
    }
    bool linked(qint64 from, qint64 to) const
    {
        for (const Relation *relation : project()->taskFromID(from)->fromMeRelationsObjectsArray()) {
            if (relation->to() == to)
                return true;
        }
        return false;
    }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
};

TEST_F(DiagramWindowTest, ClicksSelectByModifierAndTheWindowFollows)
{
    const QList<qint64> ids = plan({"A", "B", "C"});
    click(ids[0]);
    EXPECT_EQ(selection(), QList<qint64>{ids[0]});
    // The window knows the diagram as the view that changed the selection: no grouping from there.
    EXPECT_FALSE(controller->selectionCommandState().group);
    EXPECT_TRUE(controller->selectionCommandState().resources);
    click(ids[1], Qt::ShiftModifier);
    click(ids[0], Qt::ShiftModifier);
    EXPECT_EQ(selection(), (QList<qint64>{ids[1], ids[0]}));
    click(ids[1], Qt::ControlModifier);
    EXPECT_EQ(selection(), QList<qint64>{ids[0]});
    click(ids[0]);
    EXPECT_TRUE(selection().isEmpty());
    click(ids[2]);
    // A click on the empty canvas deselects.
    mouse(QEvent::MouseButtonPress, QPoint(5, 850), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, QPoint(5, 850), Qt::NoButton);
    EXPECT_TRUE(selection().isEmpty());
}

TEST_F(DiagramWindowTest, RequestsAreCarriedOutAndTheDiagramRebuildsAfterEach)
{
    const QList<qint64> ids = plan({"A", "B"});
    click(ids[1]);
    const int steps = undoSteps();
    post(QStringLiteral("WillAddTask"), kTaskKind);
    ASSERT_EQ(project()->tasks().size(), 3);
    const qint64 added = selection().value(0, -1);
    ASSERT_EQ(selection().size(), 1);
    EXPECT_TRUE(linked(ids[1], added));
    EXPECT_TRUE(node(added) && node(added)->selected());
    EXPECT_EQ(node(added)->column(), 1);
    // The task and its link go as one step.
    EXPECT_EQ(undoSteps(), steps + 1);

    // Return on the canvas adds after the selection; Delete removes the selection.
    QTest::keyClick(viewport(), Qt::Key_Return);
    ASSERT_EQ(project()->tasks().size(), 4);
    const qint64 second = selection().value(0, -1);
    EXPECT_TRUE(linked(added, second));
    const int beforeDelete = undoSteps();
    QTest::keyClick(viewport(), Qt::Key_Delete);
    EXPECT_EQ(project()->tasks().size(), 3);
    EXPECT_EQ(undoSteps(), beforeDelete + 1);
    EXPECT_EQ(diagram()->taskViews.size(), 3);

    post(QStringLiteral("WillUndo"));
    EXPECT_EQ(project()->tasks().size(), 4);
    EXPECT_EQ(diagram()->taskViews.size(), 4);
    post(QStringLiteral("WillRedo"));
    EXPECT_EQ(diagram()->taskViews.size(), 3);

    // Connect and disconnect the selection.
    click(ids[0]);
    click(added, Qt::ShiftModifier);
    post(QStringLiteral("WillConnectTasks"), 0);
    EXPECT_TRUE(linked(ids[0], added));
    EXPECT_EQ(node(added)->row(), 0);
    click(ids[0]);
    click(added, Qt::ShiftModifier);
    post(QStringLiteral("WillDisconnectTasks"));
    EXPECT_FALSE(linked(ids[0], added));

    // Assignments reach the node without a rebuild.
    const qint64 resource = project()->addResource();
    click(ids[0]);
    NDTaskView *before = node(ids[0]);
    post(QStringLiteral("WillSelectAssignments"), resource);
    EXPECT_EQ(node(ids[0]), before);
    EXPECT_EQ(before->rowsViews().last().first().type, LabelNetworkInfoViewLabelType::resourceNames);
    post(QStringLiteral("WillClearAssignments"));
    EXPECT_NE(before->rowsViews().last().first().type, LabelNetworkInfoViewLabelType::resourceNames);
}

TEST_F(DiagramWindowTest, DragFromNodeToNodeLinksThemOrSaysWhyNot)
{
    const QList<qint64> ids = plan({"A", "B", "C"});
    int steps = undoSteps();
    drag(ids[0], at(ids[1]));
    EXPECT_TRUE(linked(ids[0], ids[1]));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(selection(), (QList<qint64>{ids[0], ids[1]}));
    EXPECT_EQ(diagram()->diagramView->connectOrganizer()->taskConnections.size(), 1);
    EXPECT_EQ(node(ids[1])->column(), 1);
    EXPECT_TRUE(panels->alerts.isEmpty());

    struct Refused
    {
        qint64 from;
        qint64 to;
        const char *reason;
    } refused[] = {
        {ids[1], ids[0], "loop"},
        {ids[0], ids[1], "already linked"},
    };
    for (const Refused &r : refused) {
        steps = undoSteps();
        const qsizetype relations = project()->allRelations().size();
        panels->alerts.clear();
        drag(r.from, at(r.to));
        EXPECT_EQ(undoSteps(), steps) << r.reason;
        EXPECT_EQ(qsizetype(project()->allRelations().size()), relations) << r.reason;
        ASSERT_EQ(panels->alerts.size(), 2) << r.reason;
        EXPECT_TRUE(panels->alerts.at(1).contains(QString::fromLatin1(r.reason))) << panels->alerts.at(1).toStdString();
    }
    // Released over empty canvas: nothing linked, the band gone, the start node selected.
    steps = undoSteps();
    drag(ids[2], QPoint(1300, 850));
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(diagram()->diagramView->connectOrganizer()->rubberBand(), nullptr);
    EXPECT_EQ(selection(), QList<qint64>{ids[2]});
}

TEST_F(DiagramWindowTest, TitleIsEditedInPlaceAsOneUndoStep)
{
    const QList<qint64> ids = plan({"A"});
    const NetworkTextField *title = node(ids[0])->titleField();
    ASSERT_NE(title, nullptr);
    const QPoint point = at(ids[0], title->frame.center());
    const int steps = undoSteps();
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, point);
    NetworkTitleEditor *editor = node(ids[0])->titleEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(viewport(), QStringLiteral("BC"));
    QTest::keyClick(viewport(), Qt::Key_Return);
    EXPECT_EQ(project()->taskFromID(ids[0])->title(), QStringLiteral("ABC"));
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(node(ids[0])->titleField()->text, QStringLiteral("ABC"));
    post(QStringLiteral("WillUndo"));
    EXPECT_EQ(project()->taskFromID(ids[0])->title(), QStringLiteral("A"));
}

// The canvas is active while the diagram is shown in the active window, and only then, whatever the
// window did while the chart was shown: leaving the diagram keeps it active for the return instead of
// telling every node twice.
TEST_F(DiagramWindowTest, TheCanvasIsActiveWhileShownInTheActiveWindow)
{
    plan({"A", "B"});
    QWidget *window = controller->window();
    const QGraphicsScene *canvas = pane()->networkDiagramView();
    const auto activate = [&](bool active) {
        QApplication::setActiveWindow(active ? window : nullptr);
        QCoreApplication::processEvents();
    };
    const auto show = [&](int mode) {
        controller->setViewMode(mode);
        QCoreApplication::processEvents();
    };
    const struct
    {
        const char *away;
        std::function<void()> act;
    } cases[] = {
        {"nothing", [] {}},
        {"the window left", [&] { activate(false); }},
        {"the window left and came back", [&] {
             activate(false);
             activate(true);
         }},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.away);
        ASSERT_TRUE(canvas->isActive());
        show(0);
        each.act();
        show(1);
        EXPECT_EQ(canvas->isActive(), window->isActiveWindow());
        activate(true);
        EXPECT_TRUE(canvas->isActive());
        activate(false);
        EXPECT_FALSE(canvas->isActive());
        activate(true);
    }
}

TEST_F(DiagramWindowTest, WheelWithAltZoomsByStepsWithinTheLimits)
{
    plan({"A"});
    NetworkDiagramScrollView *view = pane()->networkScrollView();
    auto wheel = [&](QPoint delta, Qt::KeyboardModifiers keys) {
        QWheelEvent event(QPointF(200, 200), viewport()->mapToGlobal(QPointF(200, 200)), QPoint(), delta, Qt::NoButton,
                          keys, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport(), &event);
    };
    wheel(QPoint(0, 120), Qt::AltModifier);
    EXPECT_DOUBLE_EQ(view->magnification(), 1.02);
    wheel(QPoint(0, -720), Qt::AltModifier);
    EXPECT_DOUBLE_EQ(view->magnification(), 1.0);
    const int scrolled = view->horizontalScrollBar()->value();
    wheel(QPoint(120, 0), Qt::ControlModifier);
    EXPECT_DOUBLE_EQ(view->magnification(), 1.0);
    EXPECT_EQ(view->horizontalScrollBar()->value(), scrolled);
    for (int i = 0; i < 300; ++i)
        pane()->networkDiagramView()->boundsZoomWithDelta(0.05);
    EXPECT_DOUBLE_EQ(view->magnification(), view->maxMagnification());
    for (int i = 0; i < 300; ++i)
        pane()->networkDiagramView()->boundsZoomWithDelta(-0.05);
    EXPECT_DOUBLE_EQ(view->magnification(), view->minMagnification());
}

TEST_F(DiagramWindowTest, EachRequestIsCarriedOutByTheShownViewAlone)
{
    const QList<qint64> ids = plan({"A", "B"});
    controller->setViewMode(1);
    EXPECT_TRUE(diagram()->isObserving());
    EXPECT_EQ(diagram()->taskViews.size(), 2);
    controller->setViewMode(0);
    QCoreApplication::processEvents();
    EXPECT_FALSE(diagram()->isObserving());
    EXPECT_FALSE(pane()->isObservingAddTask());
    // The chart adds the task now; the hidden diagram does not add a second one.
    document->editingOrganizer()->setSelectedTaskID({ids[1]});
    post(QStringLiteral("WillAddTask"), kTaskKind);
    EXPECT_EQ(project()->tasks().size(), 3);
    EXPECT_EQ(diagram()->taskViews.size(), 2);
    // The outline reloads again once it is shown.
    EXPECT_TRUE(controller->ganttSplitViewController()->ganttTableViewController()->accessReload());
    controller->setViewMode(1);
    EXPECT_FALSE(controller->ganttSplitViewController()->ganttTableViewController()->accessReload());
    EXPECT_EQ(diagram()->taskViews.size(), 3);
}

TEST_F(DiagramWindowTest, EditCommandsApplyByTheSelection)
{
    const QList<qint64> ids = plan({"A", "B"});
    EXPECT_TRUE(pane()->canSelectAll());
    EXPECT_FALSE(pane()->canDeselectAll());
    EXPECT_FALSE(pane()->canDelete());
    pane()->networkDiagramView()->selectAll();
    EXPECT_FALSE(pane()->canSelectAll());
    EXPECT_TRUE(pane()->canDelete());
    pane()->deselectAll();
    EXPECT_TRUE(selection().isEmpty());
    // A request for another document is not this pane's.
    VLDocument other;
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("WillAddTask"), kTaskKind, &other);
    EXPECT_EQ(project()->tasks().size(), 2);
}


// The chart's collapse commands act on the diagram's groups while it is shown, and the diagram
// rebuilds; the chart's own collapse state is left alone.
TEST_F(DiagramWindowTest, CollapseCommandsFoldTheDiagramsGroupsInViewModeOne)
{
    QList<qint64> ids = plan({"x", "y"});
    ids.prepend(project()->addNewTask(kGroupKind, -1));
    for (qint64 child : {ids[1], ids[2]})
        project()->taskFromID(child)->father(ids[0]);
    project()->formWBSStrings();
    project()->reloadTasks();
    document->editingOrganizer()->refreshTreeTasks();
    controller->setViewMode(0);
    controller->setViewMode(1);
    ASSERT_TRUE(node(ids[1])->drawing());
    ChartRowKeeper *rows = controller->ganttSplitViewController()->projectViewController()->rowOrganizer();
    rows->collapseAll(true);
    auto *group = dynamic_cast<Group *>(project()->taskFromID(ids[0]));
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->collapsedInUIND());
    EXPECT_FALSE(group->collapsedInUI());
    EXPECT_FALSE(node(ids[1])->drawing());
    EXPECT_TRUE(rows->isCollapseAll(true));
    rows->collapseAll(false);
    EXPECT_TRUE(node(ids[1])->drawing());
}

// Switching the critical path on or off repaints the diagram's lines and nodes without a rebuild.
TEST_F(DiagramWindowTest, CriticalPathSwitchRepaintsWithoutARebuild)
{
    const QList<qint64> ids = plan({"A", "B"});
    post(QStringLiteral("WillConnectTasks"), 0);
    const QList<NDTaskView *> before = diagram()->taskViews;
    CriticalPaths *critical = document->projectSettings()->criticalPath().get();
    for (bool on : {!critical->enabled(), critical->enabled()}) {
        QCoreApplication::processEvents();
        QSignalSpy repaint(pane()->networkDiagramView(), &QGraphicsScene::changed);
        critical->setEnabled(on);
        QCoreApplication::processEvents();
        EXPECT_GE(repaint.count(), 1) << on;
        EXPECT_EQ(diagram()->taskViews, before);
    }
}

// A relation made in another view while the diagram is shown (here the task inspector's predecessor
// list) is drawn at once, its successor moved one column on.
TEST_F(DiagramWindowTest, ARelationMadeElsewhereIsDrawnAtOnce)
{
    const QList<qint64> ids = plan({"A", "B"});
    click(ids[1]);
    VLTabBarController *tabs = controller->masterViewController();
    tabs->selectItem(VLTabBarController::TaskTab);
    QCoreApplication::processEvents();
    ASSERT_EQ(tabs->taskInspectorController()->taskID(), ids[1]);
    QLineEdit *typed = tabs->taskInspectorController()->tablePrerequisites()->comboBox()->lineEdit();
    typed->setFocus();
    QTest::keyClicks(typed, QStringLiteral("A"));
    QTest::keyClick(typed, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(linked(ids[0], ids[1]));
    EXPECT_EQ(diagram()->diagramView->connectOrganizer()->taskConnections.size(), 1);
    ASSERT_EQ(node(ids[1])->toConnections.size(), 1);
    EXPECT_EQ(node(ids[1])->column(), 1);

    // And from the model's own call, as the outline and the chart make it.
    const qint64 c = project()->addNewTask(kTaskKind, ids[1]);
    controller->setViewMode(0);
    controller->setViewMode(1);
    ASSERT_NE(Relation::createDefaultFrom(ids[1], c, document), nullptr);
    ASSERT_NE(node(c), nullptr);
    EXPECT_EQ(node(c)->toConnections.size(), 1);
    EXPECT_EQ(node(c)->column(), 2);

    // A start-to-start link moves nothing, so no task announces a change: the new line still shows.
    const qint64 d = project()->addNewTask(kTaskKind, c);
    controller->setViewMode(0);
    controller->setViewMode(1);
    QCoreApplication::processEvents();
    ASSERT_NE(Relation::createDefaultFrom(ids[0], d, kStartToStart, document), nullptr);
    QCoreApplication::processEvents();
    ASSERT_NE(node(d), nullptr);
    EXPECT_EQ(node(d)->toConnections.size(), 1);
    EXPECT_EQ(node(d)->column(), 1);
}

// What the diagram shows of every node: its frame, the texts of its rows, and the whole canvas drawn.
struct DiagramPicture
{
    QList<QRectF> frames;
    QList<QStringList> texts;
    QImage image;
    bool operator==(const DiagramPicture &) const = default;
};

// The diagram's nodes take in the tasks' changes through the organizer: showing it or coming back to it
// adds no observation to any task.
bool anyNodeObserves(const NetworkDiagramOrganizer *organizer, const Project *project)
{
    for (NDTaskView *view : organizer->taskViews) {
        const TaskProtocolMTG *task = view->viewID() ? project->taskFromID(*view->viewID()) : nullptr;
        for (const char *key : {"title", "startDate", "endDate", "duration", "complited", "relations"}) {
            if (task && task->hasSafeObserver(view, QString::fromLatin1(key)))
                return true;
        }
    }
    return false;
}

class DiagramAwayTest : public DiagramWindowTest
{
protected:
    // A and B linked, C, D and the milestone E on their own; the critical path shown.
    QList<qint64> linkedPlan()
    {
        document->projectSettings()->criticalPath()->setEnabled(true);
        QList<qint64> ids = plan({"A", "B", "C", "D"});
        ids << project()->addNewTask(kMileStoneKind, ids.last());
        document->editingOrganizer()->refreshTreeTasks();
        document->editingOrganizer()->setSelectedTaskID({ids[0], ids[1]});
        post(QStringLiteral("WillConnectTasks"), 0);
        document->editingOrganizer()->setSelectedTaskID({});
        QCoreApplication::processEvents();
        return ids;
    }
    Task *task(qint64 id) const { return dynamic_cast<Task *>(project()->taskFromID(id)); }
    // With the chart shown, the task made three days long, re-dating what follows it; then the diagram
    // shown again.
    void reDateAway(qint64 id)
    {
        controller->setViewMode(0);
        QCoreApplication::processEvents();
        post(QStringLiteral("UndoManagerAddChanges"));
        task(id)->setDurationWithNumber(3 * 28800.0);
        QCoreApplication::processEvents();
        controller->setViewMode(1);
    }
    DiagramPicture picture(const QList<qint64> &ids) const
    {
        DiagramPicture shown;
        for (qint64 id : ids) {
            shown.frames << node(id)->frame();
            QStringList texts;
            for (const QList<NetworkRowCellView> &row : node(id)->rowsViews()) {
                for (const NetworkRowCellView &cell : row)
                    texts << cell.value.text;
            }
            shown.texts << texts;
        }
        QGraphicsScene *canvas = diagram()->diagramView;
        shown.image = QImage(canvas->sceneRect().size().toSize(), QImage::Format_ARGB32);
        shown.image.fill(Qt::white);
        QPainter painter(&shown.image);
        canvas->render(&painter, QRectF(), canvas->sceneRect());
        return shown;
    }
    // What a build anew shows now.
    DiagramPicture rebuiltPicture(const QList<qint64> &ids)
    {
        diagram()->drawTasksAndConnectsWithSavedSelected(true);
        QCoreApplication::processEvents();
        return picture(ids);
    }
};

// An edit made while the diagram is away shows on return in the nodes of the tasks it changed, as a
// build anew would show them (values, frames, critical marks), with the same nodes and no build.
TEST_F(DiagramAwayTest, AnEditMadeAwayShowsOnReturnInExactlyTheNodesItChanged)
{
    const struct
    {
        const char *edit;
        std::function<void(const QList<TaskProtocolMTG *> &)> make;
        QList<int> changed; // indexes into the plan's tasks
    } cases[] = {
        {"a re-date that moves the successor",
         [](const QList<TaskProtocolMTG *> &tasks) { static_cast<Task *>(tasks[0])->setDurationWithNumber(3 * 28800.0); }, {0, 1}},
        {"a rename", [](const QList<TaskProtocolMTG *> &tasks) { tasks[2]->title(QStringLiteral("Renamed")); },
         {2}},
        {"a completion", [](const QList<TaskProtocolMTG *> &tasks) { static_cast<MileStone *>(tasks[4])->completed(100.0f); }, {4}},
        // D outlasts the linked pair: the critical path moves to it.
        {"a change of the critical path",
         [](const QList<TaskProtocolMTG *> &tasks) { static_cast<Task *>(tasks[3])->setDurationWithNumber(6 * 28800.0); }, {3}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.edit);
        const QList<qint64> ids = linkedPlan();
        const QList<NDTaskView *> built = diagram()->taskViews;
        const quint64 builds = diagram()->buildCount();
        QList<const NetworkRowCellView *> rowsBefore;
        for (qint64 id : ids)
            rowsBefore << node(id)->rowsViews().constFirst().constData();
        const DiagramPicture before = picture(ids);

        controller->setViewMode(0);
        QCoreApplication::processEvents();
        post(QStringLiteral("UndoManagerAddChanges"));
        QList<TaskProtocolMTG *> tasks;
        for (qint64 id : ids)
            tasks << project()->taskFromID(id);
        each.make(tasks);
        QCoreApplication::processEvents();
        controller->setViewMode(1);
        QCoreApplication::processEvents();

        EXPECT_EQ(diagram()->buildCount(), builds);
        EXPECT_EQ(diagram()->taskViews, built);
        EXPECT_FALSE(anyNodeObserves(diagram(), project()));
        const DiagramPicture shown = picture(ids);
        for (int i = 0; i < ids.size(); ++i) {
            // A node not concerned keeps the rows it had; one concerned shows new values.
            if (each.changed.contains(i))
                EXPECT_NE(shown.texts[i], before.texts[i]) << "task " << i;
            else
                EXPECT_EQ(node(ids[i])->rowsViews().constFirst().constData(), rowsBefore[i]) << "task " << i;
        }
        EXPECT_NE(shown.image, before.image);
        EXPECT_TRUE(shown == rebuiltPicture(ids));
    }
}

// Shown, the diagram takes an edit into its nodes at once, without a build and without observing the
// tasks one by one.
TEST_F(DiagramAwayTest, AnEditMadeWhileShownShowsAtOnce)
{
    const QList<qint64> ids = linkedPlan();
    const quint64 builds = diagram()->buildCount();
    EXPECT_FALSE(anyNodeObserves(diagram(), project()));
    post(QStringLiteral("UndoManagerAddChanges"));
    task(ids[2])->title(QStringLiteral("Renamed"));
    ASSERT_NE(node(ids[2])->titleField(), nullptr);
    EXPECT_EQ(node(ids[2])->titleField()->text, QStringLiteral("Renamed"));
    post(QStringLiteral("UndoManagerAddChanges"));
    task(ids[0])->setDurationWithNumber(3 * 28800.0);
    post(QStringLiteral("UndoManagerAddChanges"));
    static_cast<MileStone *>(project()->taskFromID(ids[4]))->completed(100.0f);
    const DiagramPicture shown = picture(ids);
    EXPECT_EQ(diagram()->buildCount(), builds);
    EXPECT_TRUE(shown == rebuiltPicture(ids));
}

// Undo and redo made while the diagram is away show on return, as a build anew would show them.
TEST_F(DiagramAwayTest, UndoAndRedoMadeAwayShowOnReturn)
{
    const QList<qint64> ids = linkedPlan();
    reDateAway(ids[0]);
    QCoreApplication::processEvents();
    const DiagramPicture edited = picture(ids);
    EXPECT_FALSE(anyNodeObserves(diagram(), project()));

    const struct
    {
        const char *step;
        void (UndoRedoManager::*take)();
    } steps[] = {{"undo", &UndoRedoManager::undo}, {"redo", &UndoRedoManager::redo}};
    for (const auto &each : steps) {
        SCOPED_TRACE(each.step);
        controller->setViewMode(0);
        QCoreApplication::processEvents();
        (document->undoManager()->*each.take)();
        QCoreApplication::processEvents();
        controller->setViewMode(1);
        QCoreApplication::processEvents();
        const DiagramPicture shown = picture(ids);
        EXPECT_FALSE(anyNodeObserves(diagram(), project()));
        EXPECT_EQ(shown.texts != edited.texts, each.take == &UndoRedoManager::undo);
        EXPECT_TRUE(shown == rebuiltPicture(ids));
    }
}

// What the chart and the Edit menu do while the diagram is away: a bar dragged, its undo and redo change
// no structure, and the return takes them in without a build, showing what a build anew would; an undo
// that gives back another structure (the task added goes again) builds anew.
TEST_F(DiagramAwayTest, AChartDragAndItsUndoMadeAwayNeedNoBuild)
{
    QList<qint64> ids = linkedPlan();
    ProjectViewController *chart = controller->ganttSplitViewController()->projectViewController();
    const auto dragBar = [&](qint64 taskID) {
        const PGRow *row = chart->rowOrganizer()->rowForTaskID(taskID);
        ASSERT_NE(row, nullptr);
        const QRectF bar = row->taskViewObject()->frame();
        QWidget *target = chart->ganttView()->viewport();
        const QPoint from = chart->ganttView()->mapFromScene(QPointF(bar.center().x(), row->frame().center().y()));
        const double day = chart->ganttView()->pixelsPerWorkingHour() * 8.0;
        const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
            QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                              buttons, Qt::NoModifier);
            QApplication::sendEvent(target, &event);
        };
        send(QEvent::MouseButtonPress, from, Qt::LeftButton);
        for (int i = 1; i <= 4; ++i)
            send(QEvent::MouseMove, from + QPoint(int(day * i / 2.0), 0), Qt::LeftButton);
        send(QEvent::MouseButtonRelease, from + QPoint(int(day * 2.0), 0), Qt::NoButton);
    };
    WindowCommands *commands = controller->commands();
    const auto command = [&](WindowCommands::Command which) {
        commands->invalidate();
        ASSERT_TRUE(commands->action(which)->isEnabled());
        commands->action(which)->trigger();
    };
    qint64 added = -1;
    const struct
    {
        const char *away;
        std::function<void()> act;
        bool builds;
    } cases[] = {
        {"a bar dragged in the chart", [&] { dragBar(ids[0]); }, false},
        {"the drag undone", [&] { command(WindowCommands::Undo); }, false},
        {"the drag redone", [&] { command(WindowCommands::Redo); }, false},
        {"a task added", [&] {
             document->editingOrganizer()->setSelectedTaskID({ids[2]});
             command(WindowCommands::AddTask);
             added = document->editingOrganizer()->selectedTaskID().value(0, -1);
         }, true},
        {"the task added undone", [&] { command(WindowCommands::Undo); }, true},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.away);
        controller->setViewMode(0);
        QCoreApplication::processEvents();
        const DiagramPicture before = picture(ids);
        const quint64 builds = diagram()->buildCount();
        each.act();
        QCoreApplication::processEvents();
        controller->setViewMode(1);
        QCoreApplication::processEvents();
        EXPECT_EQ(diagram()->buildCount() > builds, each.builds);
        const DiagramPicture shown = picture(ids);
        if (!each.builds) {
            EXPECT_NE(shown.texts, before.texts);
        }
        EXPECT_TRUE(shown == rebuiltPicture(ids));
    }
    ASSERT_NE(added, -1);
    EXPECT_EQ(project()->taskFromID(added), nullptr);
    EXPECT_EQ(node(added), nullptr);
}

// A re-date of a long chain made away: on return the nodes already painted show their new values at
// once, with no build; the others are measured in idle turns, a node read before its turn shows its new
// values all the same, and once the turns passed the diagram is what a build anew shows.
TEST_F(DiagramAwayTest, ALongReDateMadeAwayShowsWhereSeenAtOnceAndEverywhereOnceIdle)
{
    QStringList titles;
    for (int i = 1; i <= 40; ++i)
        titles << QStringLiteral("T%1").arg(i);
    const QList<qint64> ids = plan(titles);
    document->editingOrganizer()->setSelectedTaskID(ids);
    post(QStringLiteral("WillConnectTasks"), 0);
    document->editingOrganizer()->setSelectedTaskID({});
    QCoreApplication::processEvents();
    ASSERT_TRUE(linked(ids[38], ids[39]));
    const auto startText = [&](qint64 id) {
        for (const QList<NetworkRowCellView> &row : node(id)->rowsViews()) {
            for (const NetworkRowCellView &cell : row) {
                if (cell.type == LabelNetworkInfoViewLabelType::startDate)
                    return cell.value.text;
            }
        }
        return QString();
    };
    // Scrolled to the start, the first nodes are painted; one half way lies far off, never painted.
    const qint64 seen = ids[1];
    const qint64 far = ids[20];
    pane()->networkScrollView()->scrollToOrigin(QPointF(0.0, 0.0));
    pane()->networkScrollView()->viewport()->repaint();
    ASSERT_TRUE(node(seen)->rowsReady());
    ASSERT_FALSE(node(far)->rowsReady());
    const QString seenBefore = startText(seen);
    const QString farBefore = startText(far);
    const quint64 builds = diagram()->buildCount();
    const QList<NDTaskView *> built = diagram()->taskViews;

    testsupport::ScopedValue fewAtOnce(NetworkDiagramOrganizer::remeasureAtOnceUpTo(), 5);
    reDateAway(ids[0]);

    EXPECT_EQ(diagram()->buildCount(), builds);
    EXPECT_EQ(diagram()->taskViews, built);
    EXPECT_TRUE(diagram()->isRemeasuring());
    EXPECT_NE(startText(seen), seenBefore);
    EXPECT_NE(startText(far), farBefore);
    for (int turn = 0; turn < 1000 && diagram()->isRemeasuring(); ++turn)
        QCoreApplication::processEvents();
    EXPECT_FALSE(diagram()->isRemeasuring());
    EXPECT_EQ(diagram()->buildCount(), builds);
    EXPECT_TRUE(picture(ids) == rebuiltPicture(ids));
}

// The nodes a re-date made away changed are measured again in idle turns, never painted: whatever
// goes on over lines there (dates in a long format, long names of people) or not, each node is as
// high as its texts laid out, and the diagram is what a build anew shows.
TEST_F(DiagramAwayTest, AReDateMadeAwayMeasuresEachNodeAsItsTextsLieWhateverWraps)
{
    const struct
    {
        const char *what;
        QString dateFormat;
        bool longNames;
    } cases[] = {
        {"dates on one line", QString(), false},
        {"dates over two lines", QStringLiteral("dddd, d. MMMM yyyy, HH:mm:ss"), false},
        {"names of people over two lines", QString(), true},
    };
    QStringList titles;
    for (int i = 1; i <= 40; ++i)
        titles << QStringLiteral("T%1").arg(i);
    qreal oneLine = 0.0;
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        const QList<qint64> ids = plan(titles);
        document->editingOrganizer()->setSelectedTaskID(ids);
        post(QStringLiteral("WillConnectTasks"), 0);
        document->editingOrganizer()->setSelectedTaskID({});
        if (each.longNames) {
            for (const char *name : {"Alexandra Featherstonehaugh", "Bartholomew Worthington-Smythe"}) {
                const qint64 resource = project()->addResource();
                project()->resourceFromID(resource)->setTitle(QString::fromLatin1(name));
                for (qint64 id : ids)
                    project()->taskFromID(id)->addResourceWithID(resource);
            }
        }
        document->dataContainer()->projectDateFormatter()->setFormat(each.dateFormat);
        diagram()->drawTasksAndConnectsWithSavedSelected(true);
        QCoreApplication::processEvents();
        const qint64 far = ids[30];
        const QString farStart = NetworkDiagramSettings::valueText(LabelNetworkInfoViewLabelType::startDate, task(far));

        testsupport::ScopedValue fewAtOnce(NetworkDiagramOrganizer::remeasureAtOnceUpTo(), 5);
        reDateAway(ids[0]);
        for (int turn = 0; turn < 1000 && diagram()->isRemeasuring(); ++turn)
            QCoreApplication::processEvents();
        ASSERT_FALSE(diagram()->isRemeasuring());
        ASSERT_NE(NetworkDiagramSettings::valueText(LabelNetworkInfoViewLabelType::startDate, task(far)), farStart);
        if (oneLine == 0.0)
            oneLine = node(far)->size().height();
        else
            EXPECT_GT(node(far)->size().height(), oneLine);
        EXPECT_TRUE(picture(ids) == rebuiltPicture(ids));
        document->dataContainer()->projectDateFormatter()->setFormat(QString());
    }
}

// A re-dating edit made while the diagram is away is taken into the nodes in place on return: the
// edited task and those it re-dated show their new values in the same cells, the other nodes keep
// their rows as laid out, and nothing is built anew. A change of the plan's structure builds anew.
TEST_F(DiagramWindowTest, AReDatingEditMadeAwayIsShownWithoutARebuild)
{
    const QList<qint64> ids = plan({"A", "B", "C"});
    document->editingOrganizer()->setSelectedTaskID({ids[0], ids[1]});
    post(QStringLiteral("WillConnectTasks"), 0);
    const QList<NDTaskView *> built = diagram()->taskViews;
    auto text = [&](qint64 id, LabelNetworkInfoViewLabelType type) {
        for (const QList<NetworkRowCellView> &row : node(id)->rowsViews()) {
            for (const NetworkRowCellView &cell : row) {
                if (cell.type == type)
                    return cell.value.text;
            }
        }
        return QString();
    };
    const QString duration = text(ids[0], LabelNetworkInfoViewLabelType::duration);
    const QString successorStart = text(ids[1], LabelNetworkInfoViewLabelType::startDate);
    const auto *untouchedRows = node(ids[2])->rowsViews().constData();
    const quint64 builds = diagram()->buildCount();

    controller->setViewMode(0);
    QCoreApplication::processEvents();
    post(QStringLiteral("UndoManagerAddChanges"));
    dynamic_cast<Task *>(project()->taskFromID(ids[0]))->setDurationWithNumber(3 * 28800.0);
    controller->setViewMode(1);
    QCoreApplication::processEvents();

    EXPECT_EQ(diagram()->buildCount(), builds);
    EXPECT_EQ(diagram()->taskViews, built);
    EXPECT_NE(text(ids[0], LabelNetworkInfoViewLabelType::duration), duration);
    EXPECT_NE(text(ids[1], LabelNetworkInfoViewLabelType::startDate), successorStart);
    EXPECT_EQ(node(ids[2])->rowsViews().constData(), untouchedRows);
    EXPECT_TRUE(diagram()->isObserving());
    // What a build anew would show: the same values in the same places.
    QList<QRectF> frames;
    QStringList texts;
    for (qint64 id : ids) {
        frames << node(id)->frame();
        texts << text(id, LabelNetworkInfoViewLabelType::startDate) << text(id, LabelNetworkInfoViewLabelType::endDate);
    }
    diagram()->drawTasksAndConnectsWithSavedSelected(true);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        EXPECT_EQ(node(ids[i])->frame(), frames[i]);
        EXPECT_EQ(text(ids[i], LabelNetworkInfoViewLabelType::startDate), texts[2 * i]);
        EXPECT_EQ(text(ids[i], LabelNetworkInfoViewLabelType::endDate), texts[2 * i + 1]);
    }

    controller->setViewMode(0);
    QCoreApplication::processEvents();
    const qint64 added = project()->addNewTask(kTaskKind, ids[2]);
    post(QStringLiteral("PDidNewTask"), added);
    controller->setViewMode(1);
    QCoreApplication::processEvents();
    EXPECT_GT(diagram()->buildCount(), builds);
    EXPECT_NE(node(added), nullptr);
}

// A rebuild that empties the selection says so: the commands that need a selection are disabled.
TEST_F(DiagramWindowTest, ARebuildThatDropsTheSelectionDisablesConnectAndDisconnect)
{
    const QList<qint64> ids = plan({"A", "B"});
    WindowCommands *commands = controller->commands();
    click(ids[0]);
    click(ids[1], Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(commands->action(WindowCommands::ConnectFS)->isEnabled());
    commands->action(WindowCommands::ConnectFS)->trigger();
    QCoreApplication::processEvents();
    ASSERT_TRUE(linked(ids[0], ids[1]));
    EXPECT_TRUE(selection().isEmpty());
    // The toolbar's buttons follow the window's selection state.
    EXPECT_FALSE(controller->selectionCommandState().connect);
    EXPECT_FALSE(controller->selectionCommandState().disconnect);
    EXPECT_FALSE(commands->action(WindowCommands::ConnectFS)->isEnabled());
    EXPECT_FALSE(commands->action(WindowCommands::Disconnect)->isEnabled());

    click(ids[0]);
    click(ids[1], Qt::ShiftModifier);
    QCoreApplication::processEvents();
    ASSERT_TRUE(commands->action(WindowCommands::Disconnect)->isEnabled());
    commands->action(WindowCommands::Disconnect)->trigger();
    QCoreApplication::processEvents();
    EXPECT_FALSE(linked(ids[0], ids[1]));
    EXPECT_FALSE(controller->selectionCommandState().connect);
    EXPECT_FALSE(controller->selectionCommandState().disconnect);
    EXPECT_FALSE(commands->action(WindowCommands::Disconnect)->isEnabled());
    EXPECT_FALSE(commands->action(WindowCommands::ConnectFS)->isEnabled());
}

// Escape ends the title edit leaving the title as it was, with no undo step.
TEST_F(DiagramWindowTest, EscapeCancelsTheTitleEdit)
{
    const QList<qint64> ids = plan({"A"});
    const QPoint point = at(ids[0], node(ids[0])->titleField()->frame.center());
    const int steps = undoSteps();
    QTest::mouseDClick(viewport(), Qt::LeftButton, {}, point);
    ASSERT_NE(node(ids[0])->titleEditor(), nullptr);
    QTest::keyClicks(viewport(), QStringLiteral("BC"));
    QTest::keyClick(viewport(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(node(ids[0])->titleEditor(), nullptr);
    EXPECT_EQ(project()->taskFromID(ids[0])->title(), QStringLiteral("A"));
    EXPECT_EQ(node(ids[0])->titleField()->text, QStringLiteral("A"));
    EXPECT_EQ(undoSteps(), steps);
}

// Every change of the selection in the diagram is told once, however many nodes it marks: the window's
// commands are judged again once, and the views hear one notice.
TEST_F(DiagramWindowTest, EachSelectionChangeIsToldOnce)
{
    const QList<qint64> ids = plan({"A", "B", "C", "D", "E"});
    int notices = 0;
    QObject listener;
    NotificationCenter::defaultCenter().addObserver(&listener, QStringLiteral("ChangedSelectedTask"),
                                                    [&](const Notification &) { ++notices; });
    WindowCommands *commands = controller->commands();
    const struct
    {
        const char *change;
        std::function<void()> act;
        QList<qint64> selected;
    } cases[] = {
        {"select all", [&] { commands->action(WindowCommands::SelectAll)->trigger(); }, ids},
        {"click on empty space", [&] {
             mouse(QEvent::MouseButtonPress, QPoint(5, 850), Qt::LeftButton);
             mouse(QEvent::MouseButtonRelease, QPoint(5, 850), Qt::NoButton);
         }, {}},
        {"click on a node", [&] { click(ids[1]); }, {ids[1]}},
        {"click on another node", [&] { click(ids[3]); }, {ids[3]}},
        {"select all again", [&] { commands->action(WindowCommands::SelectAll)->trigger(); },
         {ids[3], ids[0], ids[1], ids[2], ids[4]}},
        {"deselect all", [&] { commands->action(WindowCommands::DeselectAll)->trigger(); }, {}},
        {"selection asked for by another view", [&] { post(QStringLiteral("SelectTask"), QVariant::fromValue(QList<qint64>{ids[2], ids[4]})); },
         {ids[2], ids[4]}},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.change);
        notices = 0;
        each.act();
        QCoreApplication::processEvents();
        EXPECT_EQ(notices, 1);
        EXPECT_EQ(selection(), each.selected);
        for (qint64 id : ids)
            EXPECT_EQ(node(id)->selected(), each.selected.contains(id));
        EXPECT_EQ(controller->selectionCommandState().connect, each.selected.size() > 1);
    }
    NotificationCenter::defaultCenter().removeObserver(&listener);
}

// Away from the window the diagram leaves the project's settings alone, so a re-date asks it nothing;
// a setting changed meanwhile is shown on return.
TEST_F(DiagramWindowTest, SettingsAreObservedOnlyWhileTheDiagramIsShown)
{
    ProjectSettings *settings = document->projectSettings();
    CriticalPaths *critical = settings->criticalPath().get();
    controller->setViewMode(0);
    QCoreApplication::processEvents();
    const int settingsObservers = settings->safeObserverCount();
    const int criticalObservers = critical->safeObserverCount();
    const QList<qint64> ids = plan({"A", "B"});
    EXPECT_GT(settings->safeObserverCount(), settingsObservers);
    EXPECT_GT(critical->safeObserverCount(), criticalObservers);

    controller->setViewMode(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(settings->safeObserverCount(), settingsObservers);
    EXPECT_EQ(critical->safeObserverCount(), criticalObservers);

    auto startText = [&] {
        for (const QList<NetworkRowCellView> &row : node(ids[0])->rowsViews()) {
            for (const NetworkRowCellView &cell : row) {
                if (cell.type == LabelNetworkInfoViewLabelType::startDate)
                    return cell.value.text;
            }
        }
        return QString();
    };
    const QString dayOnly = startText();
    settings->setTimeOfDay(!settings->timeOfDay());
    controller->setViewMode(1);
    QCoreApplication::processEvents();
    EXPECT_NE(startText(), dayOnly);
    EXPECT_GT(settings->safeObserverCount(), settingsObservers);

    // The critical-path switch flipped while away repaints on return, and is observed again.
    controller->setViewMode(0);
    QCoreApplication::processEvents();
    const QList<NDTaskView *> built = diagram()->taskViews;
    critical->setEnabled(!critical->enabled());
    controller->setViewMode(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(diagram()->taskViews, built);
    EXPECT_GT(critical->safeObserverCount(), criticalObservers);
}


// Back on the chart with the plan as it was, the rows and the outline stand and only a selection
// made in the diagram is new; after an edit made meanwhile they are rebuilt and show it. The outline's
// resets tell a rebuild: the switch itself hides and shows the outline's rows either way.
TEST_F(DiagramWindowTest, TheChartIsRebuiltOnReturnOnlyAfterThePlanChanged)
{
    const QList<qint64> ids = plan({"A", "B"});
    controller->setViewMode(0);
    QCoreApplication::processEvents();
    ProjectViewController *chart = controller->ganttSplitViewController()->projectViewController();
    ASSERT_TRUE(chart->isOpen());
    auto *outline = qobject_cast<QAbstractItemView *>(chart->ganttTableViewController()->view());
    ASSERT_NE(outline, nullptr);
    ChartRowKeeper *rows = chart->rowOrganizer();
    const auto roundTrip = [&](const std::function<void()> &meanwhile) {
        QSignalSpy resets(outline->model(), &QAbstractItemModel::modelReset);
        controller->setViewMode(1);
        QCoreApplication::processEvents();
        meanwhile();
        controller->setViewMode(0);
        QCoreApplication::processEvents();
        return resets.count();
    };

    const qsizetype unchanged = roundTrip([&] { click(ids[1]); });
    EXPECT_EQ(rows->lastSelectedRow(), rows->rowForTaskID(ids[1]));
    EXPECT_EQ(rows->selectedRowsIndex(), QList<qint64>{1});
    EXPECT_EQ(outline->selectionModel()->selectedRows().size(), 1);

    const double before = rows->rowForTaskID(ids[0])->taskWidth();
    const qsizetype edited = roundTrip([&] {
        post(QStringLiteral("UndoManagerAddChanges"));
        dynamic_cast<Task *>(project()->taskFromID(ids[0]))->setDurationWithNumber(3 * 28800.0);
    });
    EXPECT_LT(unchanged, edited);
    EXPECT_GT(rows->rowForTaskID(ids[0])->taskWidth(), before * 2);
}

// A build that runs long shows an application-modal progress while the event loop turns. Cancel leaves the
// window on the chart with its selection, builds nothing, and the diagram builds whole when asked again.
TEST_F(DiagramWindowTest, CancellingALongBuildStaysOnTheChartAndBuildsLater)
{
    QStringList titles;
    for (int i = 0; i < 600; ++i)
        titles << QStringLiteral("T%1").arg(i);
    const QList<qint64> ids = plan(titles);
    controller->setViewMode(0);
    // A task added away: the next showing builds the diagram anew.
    project()->addNewTask(kTaskKind, ids.last());
    document->editingOrganizer()->refreshTreeTasks();
    document->editingOrganizer()->setSelectedTaskID({ids[3]});
    QCoreApplication::processEvents();

    testsupport::ScopedValue showAtOnce(NetworkDiagramOrganizer::progressAfterMs(), 0);
    bool seen = false;
    bool modal = false;
    std::function<void()> cancelWhenShown = [&] {
        auto *progress = controller->window()->findChild<QProgressDialog *>(QStringLiteral("DiagramBuildProgress"));
        if (!progress || !progress->isVisible()) {
            QTimer::singleShot(0, controller->window(), cancelWhenShown);
            return;
        }
        seen = true;
        modal = progress->windowModality() == Qt::ApplicationModal;
        QPushButton *cancel = progress->findChild<QPushButton *>();
        ASSERT_NE(cancel, nullptr);
        QTest::mouseClick(cancel, Qt::LeftButton);
    };
    QTimer::singleShot(0, controller->window(), cancelWhenShown);
    const quint64 builds = diagram()->buildCount();
    controller->commands()->action(WindowCommands::Network)->trigger();
    EXPECT_EQ(diagram()->buildCount(), builds + 1);

    ASSERT_TRUE(seen);
    EXPECT_TRUE(modal);
    for (const QProgressDialog *progress : controller->window()->findChildren<QProgressDialog *>())
        EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(controller->viewMode(), 0u);
    EXPECT_TRUE(controller->viewsDiagramViewController()->ganttSplitView()->isVisible());
    EXPECT_FALSE(pane()->isVisible());
    EXPECT_TRUE(diagram()->taskViews.isEmpty());
    EXPECT_TRUE(pane()->networkDiagramView()->connectOrganizer()->allConnections().isEmpty());
    EXPECT_EQ(selection(), QList<qint64>{ids[3]});

    // Asked again, with time to spare: the whole diagram, nothing more to cancel.
    NetworkDiagramOrganizer::progressAfterMs() = 1000000;
    controller->commands()->action(WindowCommands::Network)->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller->viewMode(), 1u);
    EXPECT_TRUE(pane()->isVisible());
    EXPECT_EQ(diagram()->taskViews.size(), project()->tasks().size());
    ASSERT_NE(node(ids[3]), nullptr);
    EXPECT_TRUE(node(ids[3])->selected());
}

// A Cancel taken at any step of a long build, the last lines drawn included, leaves the window on the
// chart with nothing of the diagram built and the selection as it was.
TEST_F(DiagramWindowTest, CancelAtAnyStepOfABuildShowsNoDiagram)
{
    QStringList titles;
    for (int i = 0; i < 600; ++i)
        titles << QStringLiteral("T%1").arg(i);
    const QList<qint64> ids = plan(titles);
    controller->setViewMode(0);
    testsupport::ScopedValue showAtOnce(NetworkDiagramOrganizer::progressAfterMs(), 0);
    for (const testsupport::CancelPoint at :
         {testsupport::CancelPoint::First, testsupport::CancelPoint::Middle, testsupport::CancelPoint::Last}) {
        SCOPED_TRACE(testsupport::cancelPointName(at));
        // A task added away: the next showing builds the diagram anew.
        project()->addNewTask(kTaskKind, ids.last());
        document->editingOrganizer()->refreshTreeTasks();
        document->editingOrganizer()->setSelectedTaskID({ids[3]});
        QCoreApplication::processEvents();
        testsupport::CancelProgressAt cancel(QStringLiteral("DiagramBuildProgress"), at);
        controller->commands()->action(WindowCommands::Network)->trigger();
        QCoreApplication::processEvents();
        EXPECT_TRUE(cancel.pressed);
        if (at == testsupport::CancelPoint::Last) {
            EXPECT_EQ(cancel.pressedAt, cancel.maximum);
        }
        for (const QProgressDialog *progress : controller->window()->findChildren<QProgressDialog *>())
            EXPECT_FALSE(progress->isVisible());
        EXPECT_EQ(controller->viewMode(), 0u);
        EXPECT_TRUE(controller->viewsDiagramViewController()->ganttSplitView()->isVisible());
        EXPECT_FALSE(pane()->isVisible());
        EXPECT_TRUE(diagram()->taskViews.isEmpty());
        EXPECT_TRUE(pane()->networkDiagramView()->connectOrganizer()->allConnections().isEmpty());
        EXPECT_EQ(selection(), QList<qint64>{ids[3]});
    }
}

// While the diagram is built behind its progress, the other windows take no input: a quit asked from
// one of them would close the building window from inside its own build. Once built, the same key quits.
TEST_F(DiagramWindowTest, AQuitFromAnotherWindowWaitsForALongBuild)
{
    QStringList titles;
    for (int i = 0; i < 600; ++i)
        titles << QStringLiteral("T%1").arg(i);
    plan(titles);
    controller->setViewMode(0);
    QCoreApplication::processEvents();
    MainWindowController *other = openUntitled();
    ASSERT_NE(other, nullptr);
    other->window()->show();
    QCoreApplication::processEvents();
    document->updateChangeCount(VLDocument::kChangeDone);
    panels->reviewAnswers = {ShellPanels::Review::Discard, ShellPanels::Review::Discard};

    testsupport::ScopedValue showAtOnce(NetworkDiagramOrganizer::progressAfterMs(), 0);
    const auto quitFromOther = [&] { pressIn(other->window(), Qt::Key_Q, Qt::ControlModifier); };
    bool seen = false;
    std::function<void()> quitWhenShown = [&] {
        auto *progress = controller->window()->findChild<QProgressDialog *>(QStringLiteral("DiagramBuildProgress"));
        if (!progress || !progress->isVisible()) {
            QTimer::singleShot(0, controller->window(), quitWhenShown);
            return;
        }
        seen = true;
        quitFromOther();
    };
    QTimer::singleShot(0, controller->window(), quitWhenShown);
    controller->commands()->action(WindowCommands::Network)->trigger();
    QCoreApplication::processEvents();

    ASSERT_TRUE(seen);
    EXPECT_TRUE(panels->reviewedNames.isEmpty());
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    EXPECT_EQ(controller->viewMode(), 1u);
    EXPECT_EQ(diagram()->taskViews.size(), project()->tasks().size());

    quitFromOther();
    flushDeletes();
    EXPECT_FALSE(panels->reviewedNames.isEmpty());
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}
} // namespace
} // namespace networktest
