// The task inspector's predecessor and successor tables in the real window, whichever view makes,
// changes or removes a relation of the task shown, at either end of it: the tables list the task's
// relations at once, without another task being selected first.
#include "InspectorFixture.h"

#include "app/menus/WindowCommands.h"
#include "app/window/MainViewController.h"
#include "chart/bars/BarViews.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/rows/ChartRowKeeper.h"
#include "editing/ProjectOrganizer.h"
#include "inspectors/TaskInspectorController.h"
#include "inspectors/TaskRelationTable.h"
#include "model/Relation.h"
#include "network/NDTaskView.h"
#include "network/NetworkDiagramOrganizer.h"
#include "network/NetworkDiagramView.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"
#include "table/cells/GanttTableCellEditors.h"
#include "testsupport/TestSupport.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>

#include <functional>

using namespace inspectortest;

namespace {

using C = WindowCommands;

// Tasks a, b and c in a shown window, the Task tab on.
class RelationTablesTest : public InspectorTest
{
public:
    using InspectorTest::controller;
    using InspectorTest::document;
    using InspectorTest::project;
    void SetUp() override
    {
        InspectorTest::SetUp();
        installGanttTableCellEditors();
        testsupport::removeAllTasks(project);
        qint64 after = -1;
        for (const char *title : {"a", "b", "c"}) {
            after = project->addNewTask(kTaskKind, after);
            project->taskFromID(after)->title(QString::fromLatin1(title));
            ids.append(after);
        }
        controller->window()->resize(1400, 900);
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllInGanttView"), QVariant(), document);
        settle();
        showTab(VLTabBarController::TaskTab);
    }

    static void settle() { testsupport::settle(4, 5); }
    TaskInspectorController *inspector() const { return tabs->taskInspectorController(); }
    ProjectViewController *pane() const { return controller->ganttSplitViewController()->projectViewController(); }
    GanttView *chart() const { return pane()->ganttView(); }

    // The task selected alone, as a click in the outline selects it: the inspector shows it.
    void show(qint64 taskID)
    {
        select({taskID});
        ASSERT_EQ(inspector()->taskID(), taskID);
    }
    void select(const QList<qint64> &taskIDs)
    {
        document->editingOrganizer()->setSelectedTaskID(taskIDs);
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("SelectTask"), QVariant::fromValue(taskIDs),
                                                             document);
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"),
                                                             QVariant::fromValue(taskIDs), document);
        settle();
    }
    void run(C::Command command)
    {
        controller->commands()->validate();
        QAction *action = controller->commands()->action(command);
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
        settle();
    }

    // What a table lists: the other task's number per row.
    static QStringList listed(const TaskRelationTable *table)
    {
        QStringList numbers;
        for (const TaskRelationRow *row : table->rows())
            numbers << row->numberLabel()->text() + QLatin1Char(':') + row->typePopUp()->currentText();
        return numbers;
    }
    // The same read from the model, for the task shown.
    QStringList expected(bool predecessors) const
    {
        const TaskProtocolMTG *task = project->taskFromID(inspector()->taskID());
        QStringList numbers;
        if (!task)
            return numbers;
        const QSet<qint64> own = predecessors ? task->toMeRelations() : task->fromMeRelations();
        QList<qint64> sorted(own.cbegin(), own.cend());
        std::sort(sorted.begin(), sorted.end());
        const QStringList types = {QStringLiteral("F → S"), QStringLiteral("F → F"), QStringLiteral("S → F"),
                                   QStringLiteral("S → S")};
        for (qint64 id : sorted) {
            const Relation *relation = project->relationFromID(id);
            numbers << QString::number(predecessors ? relation->from() : relation->to()) + QLatin1Char(':')
                           + types.value(int(relation->typeOfRelation()));
        }
        return numbers;
    }
    // The inspector, as it stands, lists the relations of the task it shows.
    void expectTablesShowTheModel(const char *when)
    {
        project = document->project();
        EXPECT_EQ(listed(inspector()->tablePrerequisites()), expected(true)) << when;
        EXPECT_EQ(listed(inspector()->tableDependents()), expected(false)) << when;
    }

    // ---- the ways a relation is made, changed or removed ----

    // From the left handle of the first task's bar onto the left part of the second's: start to
    // start, which moves neither task when both start together, so no re-dating tells of it.
    void dragLinkInChart(qint64 from, qint64 to)
    {
        ChartRowKeeper *rows = pane()->rowOrganizer();
        const PGRow *source = rows->rowForTaskID(from);
        const PGRow *target = rows->rowForTaskID(to);
        ASSERT_TRUE(source && target);
        const QRectF bar = rows->barFrameForTask(from);
        const QRectF targetBar = rows->barFrameForTask(to);
        const double handle = source->taskViewObject()->leftConnectView().imageSize().width() / 2.0;
        const QPoint start = chart()->mapFromScene(QPointF(bar.left() - handle, source->frame().center().y()));
        const QPoint end =
            chart()->mapFromScene(QPointF(targetBar.left() + targetBar.width() / 4.0, target->frame().center().y()));
        QWidget *viewport = chart()->viewport();
        QTest::mouseMove(viewport, start);
        QTest::mousePress(viewport, Qt::LeftButton, {}, start);
        for (const QPoint point : {start + QPoint(1, 0), (start + end) / 2, end}) {
            QMouseEvent move(QEvent::MouseMove, point, viewport->mapToGlobal(point), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &move);
        }
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, end);
        settle();
    }

    // Typed into the task's predecessor or successor cell of the outline, ended with Return.
    void typeInOutline(qint64 taskID, const char *column, const QString &text)
    {
        GanttTableViewController *table = controller->ganttSplitViewController()->ganttTableViewController();
        OutlineViewHideableOutline *outline = table->ganttOutlineView();
        const QModelIndex index =
            outline->tableModel()->indexForTask(taskID, GanttTableColumns::indexOf(QString::fromLatin1(column)));
        ASSERT_TRUE(index.isValid()) << column;
        outline->setColumnHidden(index.column(), false);
        outline->edit(index);
        auto *line = qobject_cast<QLineEdit *>(outline->indexWidget(index));
        ASSERT_NE(line, nullptr) << column;
        if (!line->text().isEmpty()) {
            line->selectAll();
            QTest::keyClick(line, Qt::Key_Backspace);
        }
        QTest::keyClicks(line, text);
        QTest::keyClick(line, Qt::Key_Return);
        settle();
    }

    // From one node to another in the network diagram, then back to the chart.
    void dragLinkInDiagram(qint64 from, qint64 to)
    {
        controller->setViewMode(1);
        settle();
        NetworkDiagramViewController *diagramPane = controller->viewsDiagramViewController()->networkDiagramViewController();
        NetworkDiagramOrganizer *diagram = diagramPane->networkDiagramView()->organizer();
        QWidget *viewport = diagramPane->networkScrollView()->viewport();
        const auto at = [&](qint64 taskID) {
            return diagramPane->networkScrollView()->mapFromScene(diagram->taskIDViews.value(taskID)->frame().center());
        };
        const auto mouse = [viewport](QEvent::Type type, QPoint point, Qt::MouseButtons buttons) {
            QMouseEvent event(type, point, viewport->mapToGlobal(point),
                              type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
            QCoreApplication::sendEvent(viewport, &event);
        };
        mouse(QEvent::MouseButtonPress, at(from), Qt::LeftButton);
        mouse(QEvent::MouseMove, (at(from) + at(to)) / 2, Qt::LeftButton);
        mouse(QEvent::MouseMove, at(to), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at(to), Qt::NoButton);
        settle();
    }

    bool linked(qint64 from, qint64 to) const
    {
        for (const Relation *relation : document->project()->relations())
            if (relation->from() == from && relation->to() == to)
                return true;
        return false;
    }

    QList<qint64> ids;
};

// Each way shown from either end: the task shown is the predecessor, then the successor. The way
// leaves the selection as a person's action there leaves it; the tables are read straight after.
TEST_F(RelationTablesTest, EveryWayARelationChangesShowsAtOnceAtEitherEnd)
{
    using T = RelationTablesTest;
    struct Way
    {
        const char *what;
        // Made while the task given is shown; true when the relation a → b stands after it.
        std::function<void(T &, qint64 shown)> act;
        bool linkedAfter;
    };
    const Way ways[] = {
        {"a link dragged in the chart",
         [](T &t, qint64) { t.dragLinkInChart(t.ids[0], t.ids[1]); }, true},
        {"the chart's link undone",
         [](T &t, qint64) {
             t.dragLinkInChart(t.ids[0], t.ids[1]);
             t.run(C::Undo);
         },
         false},
        {"the chart's link undone and redone",
         [](T &t, qint64) {
             t.dragLinkInChart(t.ids[0], t.ids[1]);
             t.run(C::Undo);
             t.run(C::Redo);
         },
         true},
        {"the toolbar's Connect, the task shown again",
         [](T &t, qint64 shown) {
             t.select({t.ids[0], t.ids[1]});
             t.run(C::ConnectFS);
             t.show(shown);
         },
         true},
        {"the toolbar's Disconnect, the task shown again",
         [](T &t, qint64 shown) {
             Relation::createDefaultFrom(t.ids[0], t.ids[1], t.document);
             t.select({t.ids[0], t.ids[1]});
             t.run(C::Disconnect);
             t.show(shown);
         },
         false},
        {"the predecessor typed in the outline",
         [](T &t, qint64) { t.typeInOutline(t.ids[1], "prerequisite", QString::number(t.ids[0])); }, true},
        {"the successor typed in the outline",
         [](T &t, qint64) { t.typeInOutline(t.ids[0], "dependents", QString::number(t.ids[1])); }, true},
        {"the type typed in the outline",
         [](T &t, qint64) {
             Relation::createDefaultFrom(t.ids[0], t.ids[1], t.document);
             t.typeInOutline(t.ids[1], "prerequisite", QString::number(t.ids[0]) + QStringLiteral("SS"));
         },
         true},
        {"the predecessor cleared in the outline",
         [](T &t, qint64) {
             Relation::createDefaultFrom(t.ids[0], t.ids[1], t.document);
             t.typeInOutline(t.ids[1], "prerequisite", QString());
         },
         false},
        {"a link dragged in the network diagram, the task shown again",
         [](T &t, qint64 shown) {
             t.dragLinkInDiagram(t.ids[0], t.ids[1]);
             t.controller->setViewMode(0);
             t.settle();
             t.show(shown);
         },
         true},
        {"a relation removed in the model, as a deleted task's are",
         [](T &t, qint64) {
             Relation::createDefaultFrom(t.ids[0], t.ids[1], t.document);
             t.document->project()->removeRelationBetweenTask(t.ids[0], t.ids[1]);
         },
         false},
    };
    for (const Way &way : ways) {
        for (const int end : {0, 1}) {
            SCOPED_TRACE(testing::Message() << way.what << (end == 0 ? ", predecessor shown" : ", successor shown"));
            const qint64 shown = ids[end];
            show(shown);
            // c stays linked to the shown task throughout: the tables are never empty to begin with.
            Relation::createDefaultFrom(shown, ids[2], document);
            settle();
            expectTablesShowTheModel("before");
            way.act(*this, shown);
            ASSERT_EQ(linked(ids[0], ids[1]), way.linkedAfter);
            expectTablesShowTheModel("after");
            // The next case starts from no relation.
            project = document->project();
            for (qint64 id : ids)
                for (qint64 other : ids)
                    if (id < other)
                        project->removeRelationBetweenTask(id, other);
            settle();
        }
    }
}

// The inspector's own edits show in its tables at once, and so does the other end when it is shown
// afterwards, without the table having been rebuilt meanwhile by another selection.
TEST_F(RelationTablesTest, TheInspectorsOwnLinkAndItsRemovalShowAtOnce)
{
    show(ids[1]);
    QLineEdit *typed = inspector()->tablePrerequisites()->comboBox()->lineEdit();
    typed->setFocus();
    QTest::keyClicks(typed, QStringLiteral("a"));
    QTest::keyClick(typed, Qt::Key_Return);
    settle();
    ASSERT_TRUE(linked(ids[0], ids[1]));
    EXPECT_EQ(listed(inspector()->tablePrerequisites()), expected(true));
    ASSERT_EQ(inspector()->tablePrerequisites()->rows().size(), 1);

    // Removed with the row's delete button; undone and redone.
    QTest::mouseClick(inspector()->tablePrerequisites()->rows().first()->deleteButton(), Qt::LeftButton);
    settle();
    ASSERT_FALSE(linked(ids[0], ids[1]));
    expectTablesShowTheModel("removed");
    run(C::Undo);
    ASSERT_TRUE(linked(ids[0], ids[1]));
    expectTablesShowTheModel("undone");
    run(C::Redo);
    ASSERT_FALSE(linked(ids[0], ids[1]));
    expectTablesShowTheModel("redone");
}

} // namespace
