// The task inspector in the real document window, offscreen: what a click on a bar shows, the edits
// of each field by kind with their undo steps, the kind rules right after the pane appears, the
// relation and assignment tables through add, retype, undo and redo, a refused link, the colour of a
// multi-selection and an undo while a task is shown.

#include "../app/ShellFixture.h"
#include "testsupport/ZoneAndLocale.h"

#include "app/window/VLTabBarController.h"
#include "chart/rows/ChartRowKeeper.h"
#include "chart/pane/GanttScrollViews.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/axis/GanttHeaderView.h"
#include "chart/pane/GanttView.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/ProjectViewController.h"
#include "editing/EditRequests.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "inspectors/AssignmentSettingsPopover.h"
#include "inspectors/ResourceInspectorController.h"
#include "inspectors/TaskAssignmentTable.h"
#include "inspectors/TaskInspectorController.h"
#include "inspectors/TaskRelationTable.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "app/menus/WindowCommands.h"
#include "app/toolbar/MainToolBar.h"
#include "model/CriticalPaths.h"
#include "model/ResourceProtocolGSME.h"
#include "ui/controls/PopUpButtonCells.h"
#include "table/cells/DateGanttTableCell.h"
#include "platform/DateLib.h"
#include "platform/NotificationCenter.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "testsupport/TestSupport.h"
#include "appearance/AppColors.h"
#include "ui/controls/ExpandedView.h"
#include "ui/controls/SegmentView.h"

#include <QApplication>
#include <QAction>
#include <QLabel>
#include <QTimeZone>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

using namespace shelltest;

namespace {

constexpr double kDay = 28800.0;

class TaskInspectorTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        Project *project = document->project();
        testsupport::removeAllTasks(project);
        for (qint64 resource : QList<qint64>(project->resourcesOrder()))
            project->removeResource(resource);
        project->setStartDateValue(testsupport::localDate(2026, 3, 2, 8, 0));
        VLDocument *raw = document.get();
        auto add = [&](std::unique_ptr<TaskProtocolMTG> task, qint64 father, int day) {
            const qint64 id = project->addTask(std::move(task));
            TaskProtocolMTG *added = project->taskFromID(id);
            added->father(father);
            const Date start = testsupport::localDate(2026, 3, 2 + day, 8, 0);
            added->setStartDateValue(start);
            added->setEndDateValue(added->isMileStone() ? start : start.addingTimeInterval(9 * 3600.0));
            return id;
        };
        ids["A"] = add(Task::initWithDefaultsAndTitle(QStringLiteral("Survey"), -1, -1, raw), -1, 0);
        ids["B"] = add(Task::initWithDefaultsAndTitle(QStringLiteral("Design"), -1, -1, raw), -1, 1);
        ids["M"] = add(MileStone::initWithDefaultsAndTitle(QStringLiteral("Approval"), -1, -1, raw), -1, 2);
        ids["G"] = add(Group::initWithDefaultsAndTitle(QStringLiteral("Build"), -1, -1, raw), -1, 3);
        ids["C"] = add(Task::initWithDefaultsAndTitle(QStringLiteral("Walls"), -1, ids["G"], raw), ids["G"], 3);
        ids["E"] = add(Group::initWithDefaultsAndTitle(QStringLiteral("Spare"), -1, -1, raw), -1, 4);
        project->formWBSStrings();
        project->reloadTasks();
        ids["Ada"] = project->addResource();
        project->resourceFromID(ids["Ada"])->setTitle(QStringLiteral("Ada"));
        const QString package = path(QStringLiteral("inspector.vpj"));
        ASSERT_TRUE(document->saveToURL(package));
        document.reset();
        VLDocument *opened = delegate->openDocument(package);
        ASSERT_NE(opened, nullptr);
        controller = delegate->windowControllerForDocument(opened);
        controller->window()->resize(1400, 800);
        controller->window()->show();
        // Focus moves, and the commits they make, reach only an active window.
        controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        settle();
    }
    void TearDown() override
    {
        panels->reviewAnswers = {ShellPanels::Review::Discard};
        if (controller)
            controller->window()->close();
        flushDeletes();
        ShellTest::TearDown();
    }

    static void settle() { testsupport::settle(4, 2); }

    VLDocument *document() const { return controller->document(); }
    Project *project() const { return document()->project(); }
    VLTabBarController *tabs() const { return controller->masterViewController(); }
    TaskInspectorController *inspector() const { return tabs()->taskInspectorController(); }
    TaskProtocolMTG *task(const char *name) const { return project()->taskFromID(ids.value(name)); }
    size_t undoSteps() const { return document()->undoManager()->undoArr().size(); }

    void select(QList<qint64> selection)
    {
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"),
                                                             QVariant::fromValue(selection), document());
        settle();
    }
    void select(const char *name) { select(QList<qint64>{ids.value(name)}); }

    // Types over the field's text and ends the edit with Return, as a person does.
    static void typeInto(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    // Switching tabs hides and shows the pane again.
    void reappear()
    {
        tabs()->selectItem(VLTabBarController::ProjectTab);
        settle();
        tabs()->selectItem(VLTabBarController::TaskTab);
        settle();
    }

    MainWindowController *controller = nullptr;
    QHash<QString, qint64> ids;
};

TEST_F(TaskInspectorTest, AClickOnABarShowsThatTaskInTheInspector)
{
    tabs()->selectItem(VLTabBarController::ProjectTab);
    ProjectViewController *pane = controller->ganttSplitViewController()->projectViewController();
    GanttView *canvas = pane->ganttView();
    const QRectF bar = pane->rowOrganizer()->barFrameForTask(ids["B"]);
    canvas->setContentOffset(QPointF(bar.x() - 100.0, 0.0));
    settle();
    QTest::mouseClick(canvas->viewport(), Qt::LeftButton, Qt::NoModifier, canvas->mapFromScene(bar.center()));
    settle();
    EXPECT_EQ(tabs()->selectedTabNumber(), VLTabBarController::TaskTab);
    EXPECT_EQ(inspector()->taskID(), ids["B"]);
    EXPECT_TRUE(inspector()->isVisible());
    EXPECT_EQ(inspector()->textFieldTaskName()->text(), QStringLiteral("Design"));
    EXPECT_TRUE(inspector()->textFieldTaskName()->isEnabled());
    EXPECT_EQ(inspector()->segmentViewTaskType()->selectedIndex(), 0);
}

// One edit per row: the shown text before, what is typed, the model after, then one undo step that
// undoing takes back.
TEST_F(TaskInspectorTest, FieldEditsByKindTakeOneUndoStepEach)
{
    // Typed with a decimal point.
    const testsupport::ZoneAndLocale point(QLocale::c());
    auto settings = [this] { return document()->projectSettings(); };
    struct Case
    {
        const char *task;
        QLineEdit *(*field)(TaskInspectorController *);
        std::function<QString(ProjectSettings *)> typed;
        std::function<double(TaskProtocolMTG *)> value;
        double expected;
    };
    auto completion = [](TaskInspectorController *i) -> QLineEdit * { return i->textFieldCompletion(); };
    auto cost = [](TaskInspectorController *i) -> QLineEdit * { return i->textFieldTaskCost(); };
    auto duration = [](TaskInspectorController *i) -> QLineEdit * { return i->textFieldDuration(); };
    auto effort = [](TaskInspectorController *i) -> QLineEdit * { return i->textFieldEffort(); };
    auto completed = [](TaskProtocolMTG *t) { return double(t->completedValue()); };
    auto taskCost = [](TaskProtocolMTG *t) { return t->taskCost(); };
    const Case cases[] = {
        {"A", completion, [](ProjectSettings *) { return QStringLiteral("40"); }, completed, 40.0},
        {"M", completion, [](ProjectSettings *) { return QStringLiteral("30"); }, completed, 100.0},
        {"A", cost, [](ProjectSettings *) { return QStringLiteral("12.345"); }, taskCost, 12.34},
        {"M", cost, [](ProjectSettings *) { return QStringLiteral("7"); }, taskCost, 7.0},
        {"A", duration, [](ProjectSettings *s) { return s->parseDurationNSTimeInterval(3 * kDay); },
         [](TaskProtocolMTG *t) { return t->duration(); }, 3 * kDay},
        {"B", effort, [](ProjectSettings *s) { return s->parseEffortNSTimeInterval(2 * kDay); },
         [](TaskProtocolMTG *t) { return t->effort(); }, 2 * kDay},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.task)).arg(c.typed(settings())).toStdString());
        select(c.task);
        const double before = c.value(task(c.task));
        const size_t steps = undoSteps();
        typeInto(c.field(inspector()), c.typed(settings()));
        EXPECT_DOUBLE_EQ(c.value(task(c.task)), c.expected);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_EQ(inspector()->lastMessage(), QString());
        EditRequests::undo(document());
        settle();
        EXPECT_DOUBLE_EQ(c.value(task(c.task)), before);
    }

    // The name: one step, and an emptied name changes nothing.
    select("B");
    size_t steps = undoSteps();
    typeInto(inspector()->textFieldTaskName(), QStringLiteral("Detailed design"));
    EXPECT_EQ(task("B")->title(), QStringLiteral("Detailed design"));
    EXPECT_EQ(undoSteps(), steps + 1);
    typeInto(inspector()->textFieldTaskName(), QString());
    EXPECT_EQ(task("B")->title(), QStringLiteral("Detailed design"));
    EXPECT_EQ(inspector()->textFieldTaskName()->text(), QStringLiteral("Detailed design"));
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(TaskInspectorTest, UnreadableEntriesChangeNothingAndSayWhy)
{
    select("A");
    Task *a = static_cast<Task *>(task("A"));
    const double duration = a->duration();
    const double effort = a->effort();
    const size_t steps = undoSteps();
    struct Case
    {
        QLineEdit *field;
        const char *typed;
    };
    const Case cases[] = {{inspector()->textFieldDuration(), "soon"},
                          {inspector()->textFieldEffort(), "a lot"},
                          {inspector()->textFieldCompletion(), "."}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        typeInto(c.field, QString::fromUtf8(c.typed));
        EXPECT_FALSE(inspector()->lastMessage().isEmpty());
    }
    EXPECT_DOUBLE_EQ(task("A")->duration(), duration);
    EXPECT_DOUBLE_EQ(task("A")->effort(), effort);
    EXPECT_EQ(undoSteps(), steps);

    // A note edit that ends without a change records nothing; a changed one records one step.
    QPlainTextEdit *note = inspector()->textViewTaskNote();
    note->setFocus();
    settle();
    inspector()->textFieldTaskName()->setFocus();
    settle();
    EXPECT_EQ(undoSteps(), steps);
    note->setFocus();
    QTest::keyClicks(note, QStringLiteral("Call the surveyor"));
    inspector()->textFieldTaskName()->setFocus();
    settle();
    EXPECT_EQ(task("A")->notes(), QStringLiteral("Call the surveyor"));
    EXPECT_EQ(undoSteps(), steps + 1);
}

TEST_F(TaskInspectorTest, KindRulesHoldRightAfterThePaneAppears)
{
    struct Case
    {
        const char *task;
        bool amounts; // effort and duration
        bool completionAndCost;
        bool kindSegment;
    };
    const Case cases[] = {{"A", true, true, true}, {"M", false, true, true}, {"G", false, false, false},
                          {"E", false, false, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.task);
        select(c.task);
        reappear();
        EXPECT_EQ(inspector()->textFieldEffort()->isEnabled(), c.amounts);
        EXPECT_EQ(inspector()->textFieldDuration()->isEnabled(), c.amounts);
        EXPECT_EQ(inspector()->textFieldCompletion()->isEnabled(), c.completionAndCost);
        EXPECT_EQ(inspector()->textFieldTaskCost()->isEnabled(), c.completionAndCost);
        EXPECT_EQ(inspector()->segmentViewTaskType()->isEnabled(), c.kindSegment);
    }

    // A group's cost field, typed into after the pane appeared, leaves the group as it was.
    select("G");
    reappear();
    const double cost = task("G")->taskCost();
    typeInto(inspector()->textFieldTaskCost(), QStringLiteral("500"));
    EXPECT_DOUBLE_EQ(task("G")->taskCost(), cost);

    // No task: the whole no-task list is disabled, the fields empty and the note read-only.
    select(QList<qint64>{});
    reappear();
    EXPECT_EQ(inspector()->taskID(), -1);
    ASSERT_EQ(inspector()->noTaskControls().size(), 26);
    for (QWidget *control : inspector()->noTaskControls())
        EXPECT_FALSE(control->isEnabled()) << control->metaObject()->className();
    EXPECT_TRUE(inspector()->textFieldTaskName()->text().isEmpty());
    EXPECT_TRUE(inspector()->textViewTaskNote()->isReadOnly());
}

TEST_F(TaskInspectorTest, RelationTablesFollowAddRetypeUndoAndRedo)
{
    select("B");
    TaskRelationTable *predecessors = inspector()->tablePrerequisites();
    EXPECT_TRUE(predecessors->placeholderLabel()->isVisibleTo(inspector()));
    const size_t steps = undoSteps();
    // Typing the start of a title in lower case completes it; Return adds it.
    QLineEdit *typed = predecessors->comboBox()->lineEdit();
    typed->setFocus();
    QTest::keyClicks(typed, QStringLiteral("sur"));
    EXPECT_EQ(typed->text(), QStringLiteral("Survey"));
    QTest::keyClick(typed, Qt::Key_Return);
    settle();
    ASSERT_EQ(predecessors->rows().size(), 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_FALSE(predecessors->placeholderLabel()->isVisibleTo(inspector()));
    TaskRelationRow *row = predecessors->rows().first();
    EXPECT_EQ(row->numberLabel()->text(), QString::number(ids["A"]));
    EXPECT_EQ(row->titleField()->text(), QStringLiteral("Survey"));
    // Room for the identifiers of a large plan, five digits and six.
    const QLabel *number = row->numberLabel();
    EXPECT_GE(number->contentsRect().width(), number->fontMetrics().horizontalAdvance(QStringLiteral("109998")));
    EXPECT_EQ(inspector()->tableDependents()->rows().size(), 0);

    // Start to start, in the row's pop-up.
    emit row->typePopUp()->activated(3);
    settle();
    const qint64 relationID = predecessors->relationIDs().first();
    ASSERT_NE(project()->relationFromID(relationID), nullptr);
    EXPECT_EQ(project()->relationFromID(relationID)->typeOfRelation(), quint64(kStartToStart));
    EXPECT_EQ(undoSteps(), steps + 2);

    // Undo and redo put new relation objects in place; the rows show them.
    EditRequests::undo(document());
    settle();
    ASSERT_EQ(predecessors->rows().size(), 1);
    EXPECT_EQ(predecessors->rows().first()->typePopUp()->currentIndex(), 0);
    EditRequests::undo(document());
    settle();
    EXPECT_EQ(predecessors->rows().size(), 0);
    EXPECT_TRUE(predecessors->placeholderLabel()->isVisibleTo(inspector()));
    EditRequests::redo(document());
    settle();
    ASSERT_EQ(predecessors->rows().size(), 1);
    EditRequests::redo(document());
    settle();
    EXPECT_EQ(predecessors->rows().first()->typePopUp()->currentIndex(), 3);

    // A typed lag that reads changes it; one that does not changes nothing.
    TaskRelationRow *current = predecessors->rows().first();
    const QString twoDays = QStringLiteral("+") + document()->projectSettings()->parseDurationNSTimeInterval(2 * kDay);
    typeInto(current->lagField(), twoDays);
    EXPECT_DOUBLE_EQ(project()->relationFromID(predecessors->relationIDs().first())->connectionTimeBuffer(), 2 * kDay);
    typeInto(predecessors->rows().first()->lagField(), QStringLiteral("whenever"));
    EXPECT_DOUBLE_EQ(project()->relationFromID(predecessors->relationIDs().first())->connectionTimeBuffer(), 2 * kDay);
    EXPECT_FALSE(inspector()->lastMessage().isEmpty());

    // Renaming the other task to nothing keeps its title.
    typeInto(predecessors->rows().first()->titleField(), QString());
    EXPECT_EQ(task("A")->title(), QStringLiteral("Survey"));

    // Deleting the row's relation leaves the placeholder.
    QTest::mouseClick(predecessors->rows().first()->deleteButton(), Qt::LeftButton);
    settle();
    EXPECT_EQ(predecessors->rows().size(), 0);
    EXPECT_TRUE(task("B")->toMeRelations().isEmpty());
}

// A relation changed in the plan (not through the pane) shows in the shown task's tables when it is
// one of the task's own, whichever end the task is at; others leave the tables as they are.
TEST_F(TaskInspectorTest, RelationTablesFollowAChangedRelationOfTheShownTaskOnly)
{
    const Relation *before = Relation::createDefaultFrom(ids["A"], ids["B"], document());
    const Relation *after = Relation::createDefaultFrom(ids["B"], ids["M"], document());
    const Relation *elsewhere = Relation::createDefaultFrom(ids["M"], ids["C"], document());
    ASSERT_TRUE(before && after && elsewhere);
    select("B");
    settle();
    TaskRelationTable *predecessors = inspector()->tablePrerequisites();
    TaskRelationTable *dependants = inspector()->tableDependents();
    ASSERT_EQ(predecessors->rows().size(), 1);
    ASSERT_EQ(dependants->rows().size(), 1);
    const struct
    {
        const char *what;
        qint64 relationID;
        TaskRelationTable *table; // the table that shows it, none when the task has no part in it
    } cases[] = {
        {"a predecessor's link", before->uniqueID(), predecessors},
        {"a dependant's link", after->uniqueID(), dependants},
        {"a link between two other tasks", elsewhere->uniqueID(), nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        project()->relationFromID(c.relationID)->typeOfRelation(kStartToStart);
        settle();
        if (c.table) {
            ASSERT_EQ(c.table->rows().size(), 1);
            EXPECT_EQ(c.table->rows().first()->typePopUp()->currentIndex(), 3);
        }
        EXPECT_EQ(predecessors->rows().size(), 1);
        EXPECT_EQ(dependants->rows().size(), 1);
    }
}

// A click in the chart's time scale selects nothing: the relation tables empty, whether the task shown
// before had relations or none (two empty lists of relations compared; run under the sanitizer build
// too).
TEST_F(TaskInspectorTest, AClickInTheTimeScaleLeavesTheRelationTablesEmpty)
{
    ASSERT_NE(Relation::createDefaultFrom(ids["A"], ids["B"], document()), nullptr);
    settle();
    GanttHeaderView *timeScale =
        controller->ganttSplitViewController()->projectViewController()->headerScrollView()->headerView();
    ASSERT_NE(timeScale, nullptr);
    const struct
    {
        const char *name;
        qsizetype predecessors;
        qsizetype dependants;
    } cases[] = {{"B", 1, 0}, {"C", 0, 0}, {"A", 0, 1}, {"M", 0, 0}, {"C", 0, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        select(c.name);
        ASSERT_EQ(inspector()->taskID(), ids[c.name]);
        EXPECT_EQ(inspector()->tablePrerequisites()->rows().size(), c.predecessors);
        EXPECT_EQ(inspector()->tableDependents()->rows().size(), c.dependants);
        QTest::mouseClick(timeScale->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 10));
        settle();
        EXPECT_EQ(inspector()->taskID(), -1);
        EXPECT_TRUE(document()->editingOrganizer()->selectedTaskID().isEmpty());
        for (TaskRelationTable *table : {inspector()->tablePrerequisites(), inspector()->tableDependents()}) {
            EXPECT_TRUE(table->rows().isEmpty());
            EXPECT_TRUE(table->relationIDs().isEmpty());
        }
    }
}

TEST_F(TaskInspectorTest, ARefusedRelationIsToldAndChangesNothing)
{
    select("A");
    TaskRelationTable *predecessors = inspector()->tablePrerequisites();
    predecessors->comboBox()->loadCandidates();
    int designRow = -1;
    for (int i = 0; i < predecessors->comboBox()->candidates().size(); ++i) {
        if (predecessors->comboBox()->candidates().at(i).identifier == ids["B"])
            designRow = i;
    }
    ASSERT_GE(designRow, 0);
    // Meanwhile the chart links A to B: B can no longer come before A.
    ASSERT_NE(Relation::createDefaultFrom(ids["A"], ids["B"], document()), nullptr);
    settle();
    const size_t steps = undoSteps();
    const qsizetype relations = project()->relations().size();
    int posted = 0;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("TTPrerequisite"),
                                                    [&posted](const Notification &) { ++posted; });
    emit predecessors->comboBox()->activated(designRow);
    settle();
    NotificationCenter::defaultCenter().removeObserver(this);
    EXPECT_EQ(project()->relations().size(), relations);
    EXPECT_EQ(undoSteps(), steps);
    EXPECT_EQ(posted, 0);
    EXPECT_EQ(predecessors->rows().size(), 0);
    EXPECT_TRUE(inspector()->lastMessage().contains(QStringLiteral("loop")))
        << inspector()->lastMessage().toStdString();
}

TEST_F(TaskInspectorTest, AssignmentsAreAddedChangedAndRemoved)
{
    select("A");
    TaskAssignmentTable *table = inspector()->tableAssignments();
    EXPECT_TRUE(table->placeholderLabel()->isVisibleTo(inspector()));
    size_t steps = undoSteps();
    QLineEdit *typed = table->comboBox()->lineEdit();
    typed->setFocus();
    QTest::keyClicks(typed, QStringLiteral("ad"));
    QTest::keyClick(typed, Qt::Key_Return);
    settle();
    ASSERT_EQ(table->rows().size(), 1);
    EXPECT_TRUE(task("A")->resources().contains(ids["Ada"]));
    EXPECT_EQ(undoSteps(), steps + 1);
    // Assigning again changes nothing and takes no step.
    table->assignResource(ids["Ada"]);
    EXPECT_EQ(undoSteps(), steps + 1);

    // The row opens the popover; typed units reach the model, an unreadable entry does not.
    QTest::mouseClick(table->rows().first(), Qt::LeftButton);
    settle();
    ResourceSettingsViewController *popover = table->resourceSettingsViewController();
    ASSERT_NE(popover, nullptr);
    EXPECT_EQ(popover->textFieldAssign()->text(), QStringLiteral("100%"));
    steps = undoSteps();
    typeInto(popover->textFieldAssign(), QStringLiteral("50"));
    EXPECT_DOUBLE_EQ(task("A")->resources().value(ids["Ada"]), 50.0);
    EXPECT_EQ(popover->textFieldAssign()->text(), QStringLiteral("50%"));
    EXPECT_EQ(undoSteps(), steps + 1);
    typeInto(popover->textFieldAssign(), QString());
    EXPECT_DOUBLE_EQ(task("A")->resources().value(ids["Ada"]), 50.0);
    EXPECT_FALSE(popover->lastMessage().isEmpty());
    // A field showing "1 000%" still takes a correction: the length rule counts digits.
    ValidationTextField *units = popover->textFieldAssign();
    units->setStringValue(QStringLiteral("1 000%"));
    units->setFocus();
    units->setCursorPosition(5);
    QTest::keyClick(units, Qt::Key_Backspace);
    EXPECT_EQ(units->text(), QStringLiteral("1 00%"));
    QTest::keyClicks(units, QStringLiteral("5"));
    EXPECT_EQ(units->text(), QStringLiteral("1 005%"));
    QTest::keyClicks(units, QStringLiteral("5"));
    EXPECT_EQ(units->text(), QStringLiteral("1 005%"));
    QTest::keyClicks(units, QStringLiteral("x"));
    EXPECT_EQ(units->text(), QStringLiteral("1 005%"));
    popover->startValue();
    QTest::mouseClick(popover->buttonAssignPlus(), Qt::LeftButton);
    EXPECT_DOUBLE_EQ(task("A")->resources().value(ids["Ada"]), 60.0);
    popover->close();
    settle();
    EXPECT_TRUE(table->rows().first()->detailLabel()->text().contains(QStringLiteral("60")));

    // The delete button removes it again.
    steps = undoSteps();
    QTest::mouseClick(table->rows().first()->buttonDelete(), Qt::LeftButton);
    settle();
    EXPECT_FALSE(task("A")->resources().contains(ids["Ada"]));
    EXPECT_EQ(table->rows().size(), 0);
    EXPECT_EQ(undoSteps(), steps + 1);
}

// The assignment list answers Delete itself: none of its rows is ever selected, so it beeps, and the
// window's Delete takes nothing away.
TEST_F(TaskInspectorTest, DeleteInTheAssignmentListBeepsAndRemovesNothing)
{
    select("A");
    TaskAssignmentTable *table = inspector()->tableAssignments();
    table->assignResource(ids["Ada"]);
    settle();
    ASSERT_EQ(table->rows().size(), 1);
    const qsizetype tasks = qsizetype(project()->allTasks().size());
    QTest::mouseClick(table, Qt::LeftButton, {}, QPoint(2, 1));
    ASSERT_EQ(QApplication::focusWidget(), table);
    QTest::keyClick(table, Qt::Key_Delete);
    settle();
    ExtendedTableDeleteKey *key = ExtendedTableDeleteKey::of(table);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->beeps(), 1);
    EXPECT_TRUE(task("A")->resources().contains(ids["Ada"]));
    EXPECT_EQ(qsizetype(project()->allTasks().size()), tasks);
}

TEST_F(TaskInspectorTest, UpAndDownStepTheShownField)
{
    ProjectSettings *settings = document()->projectSettings();
    // Days shown, hours not: the step is one day.
    settings->setDurationFormat(2, false);
    settings->setDurationFormat(3, true);
    struct Case
    {
        const char *task;
        QLineEdit *(*field)(TaskInspectorController *);
        std::function<void(TaskProtocolMTG *)> before;
        int key;
        std::function<double(TaskProtocolMTG *)> value;
        double expected;
    };
    auto completion = [](TaskInspectorController *i) -> QLineEdit * { return i->textFieldCompletion(); };
    auto cost = [](TaskInspectorController *i) -> QLineEdit * { return i->textFieldTaskCost(); };
    auto duration = [](TaskInspectorController *i) -> QLineEdit * { return i->textFieldDuration(); };
    auto name = [](TaskInspectorController *i) -> QLineEdit * { return i->textFieldTaskName(); };
    auto completed = [](TaskProtocolMTG *t) { return double(t->completedValue()); };
    auto setCompleted = [](float value) {
        return [value](TaskProtocolMTG *t) {
            if (auto *milestone = dynamic_cast<MileStone *>(t))
                milestone->completed(value);
            else
                static_cast<Task *>(t)->completed(value);
        };
    };
    const Case cases[] = {
        {"A", completion, setCompleted(99.5f), Qt::Key_Up, completed, 100.0},
        {"A", completion, setCompleted(0.5f), Qt::Key_Down, completed, 0.0},
        {"M", completion, setCompleted(0.0f), Qt::Key_Up, completed, 100.0},
        {"M", completion, setCompleted(100.0f), Qt::Key_Down, completed, 0.0},
        {"A", cost, [](TaskProtocolMTG *t) { t->setTaskCostValue(0.4); }, Qt::Key_Down,
         [](TaskProtocolMTG *t) { return t->taskCost(); }, 0.0},
        {"A", cost, [](TaskProtocolMTG *t) { t->setTaskCostValue(999999999.5); }, Qt::Key_Up,
         [](TaskProtocolMTG *t) { return t->taskCost(); }, 999999999.99},
        {"A", duration, [](TaskProtocolMTG *t) { static_cast<Task *>(t)->setDurationWithNumber(4 * 3600.0); },
         Qt::Key_Down, [](TaskProtocolMTG *t) { return t->duration(); }, 60.0},
        {"A", duration, [](TaskProtocolMTG *t) { static_cast<Task *>(t)->setDurationWithNumber(kDay); }, Qt::Key_Up,
         [](TaskProtocolMTG *t) { return t->duration(); }, 2 * kDay},
        {"A", name, [](TaskProtocolMTG *) {}, Qt::Key_Up, [](TaskProtocolMTG *t) { return double(t->title().size()); },
         6.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.task);
        select(c.task);
        c.before(task(c.task));
        inspector()->getAndShowInfo();
        QLineEdit *field = c.field(inspector());
        field->setFocus();
        field->setCursorPosition(1);
        QTest::keyClick(field, Qt::Key(c.key));
        settle();
        EXPECT_DOUBLE_EQ(c.value(task(c.task)), c.expected);
        EXPECT_EQ(field->cursorPosition() == 1, field == inspector()->textFieldTaskName());
    }
}

// Numbers and dates as a person in Tokyo with a German locale reads and types them.
TEST_F(TaskInspectorTest, TypedNumbersAndDatesFollowTheLocaleAndZone)
{
    DateLib::setup(QTimeZone("Asia/Tokyo"), QLocale(QStringLiteral("de_DE")));
    const std::shared_ptr<void> restore(nullptr, [](void *) { DateLib::setupCurrent(); });
    select("A");
    typeInto(inspector()->textFieldCompletion(), QStringLiteral("12,5"));
    EXPECT_FLOAT_EQ(task("A")->completedValue(), 12.5f);
    typeInto(inspector()->textFieldTaskCost(), QStringLiteral("1234,56"));
    EXPECT_DOUBLE_EQ(task("A")->taskCost(), 1234.56);

    // The start picker shows the task's start in the zone, and a step of its day moves the task.
    TFDatePicker *start = inspector()->datePickerStartDate();
    ASSERT_TRUE(start->isEnabled());
    const Date before = *task("A")->startDate();
    EXPECT_EQ(start->dateValue(), before);
    EXPECT_EQ(start->date(), before.toQDateTime().toTimeZone(QTimeZone("Asia/Tokyo")).date());
    const size_t steps = undoSteps();
    start->setFocus();
    start->setCurrentSection(QDateTimeEdit::DaySection);
    QTest::keyClick(start, Qt::Key_Up);
    settle();
    ASSERT_TRUE(task("A")->startDate().has_value());
    EXPECT_GT(task("A")->startDate()->timeIntervalSinceReferenceDate(), before.timeIntervalSinceReferenceDate());
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(start->dateValue(), *task("A")->startDate());
}

TEST_F(TaskInspectorTest, ColouringSeveralSelectedTasksIsOneStep)
{
    const QList<qint64> chosen{ids["A"], ids["B"], ids["M"]};
    const QColor before = task("A")->color();
    select(chosen);
    EXPECT_EQ(inspector()->taskID(), -1);
    EXPECT_TRUE(inspector()->colorWell()->isEnabled());
    const size_t steps = undoSteps();
    const VLColor red = AppColors::defaultTaskColors().at(3);
    inspector()->colorWell()->setColor(red);
    settle();
    for (qint64 id : chosen)
        EXPECT_EQ(VLColor::fromQColor(project()->taskFromID(id)->color()), red);
    EXPECT_EQ(undoSteps(), steps + 1);
    EditRequests::undo(document());
    settle();
    for (qint64 id : chosen)
        EXPECT_EQ(project()->taskFromID(id)->color(), before);
}

TEST_F(TaskInspectorTest, AnUndoWhileATaskIsShownLeavesThePaneOnTheNewObjects)
{
    select("A");
    typeInto(inspector()->textFieldTaskName(), QStringLiteral("Site survey"));
    EditRequests::undo(document());
    settle();
    ASSERT_NE(task("A"), nullptr);
    EXPECT_EQ(inspector()->textFieldTaskName()->text(), QStringLiteral("Survey"));
    // Edits after the undo reach the object now in the model.
    typeInto(inspector()->textFieldCompletion(), QStringLiteral("25"));
    EXPECT_FLOAT_EQ(task("A")->completedValue(), 25.0f);
    // A change of kind replaces the object as well.
    select("B");
    TQSegmentView *kinds = inspector()->segmentViewTaskType();
    const QPoint milestone(int(kinds->itemWidth() * 1.5), kinds->height() / 2);
    QTest::mousePress(kinds, Qt::LeftButton, Qt::NoModifier, milestone);
    QTest::mouseRelease(kinds, Qt::LeftButton, Qt::NoModifier, milestone);
    settle();
    ASSERT_TRUE(task("B")->isMileStone());
    typeInto(inspector()->textFieldTaskName(), QStringLiteral("Design signed"));
    EXPECT_EQ(task("B")->title(), QStringLiteral("Design signed"));
}

// An add that follows an undone add may give the new task the removed one's identifier: the pane shows
// the new task as soon as it is selected, and follows changes to it. Added with nothing selected, the
// undo leaves the selection (and the pane) on the removed task's identifier.
TEST_F(TaskInspectorTest, ATaskAddedAfterAnUndoneAddIsShownAtOnce)
{
    QToolButton *add = controller->toolBar()->button(QStringLiteral("Add"));
    ProjectOrganizer *organizer = document()->editingOrganizer();
    select(QList<qint64>{});
    add->click();
    settle();
    const qint64 removed = organizer->selectedTaskID().value(0, -1);
    ASSERT_NE(project()->taskFromID(removed), nullptr);
    ASSERT_EQ(inspector()->taskID(), removed);
    controller->toolBar()->button(QStringLiteral("Undo"))->click();
    settle();
    ASSERT_EQ(project()->taskFromID(removed), nullptr);

    add->click();
    settle();
    ASSERT_EQ(organizer->selectedTaskID().size(), 1);
    const qint64 added = organizer->selectedTaskID().first();
    TaskProtocolMTG *shown = project()->taskFromID(added);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(added, removed) << "the fault shows only where the identifier comes back";
    EXPECT_EQ(tabs()->selectedTabNumber(), VLTabBarController::TaskTab);
    EXPECT_FALSE(shown->title().isEmpty());
    EXPECT_EQ(inspector()->textFieldTaskName()->text(), shown->title());
    EXPECT_TRUE(inspector()->textFieldTaskName()->isEnabled());
    EXPECT_EQ(inspector()->datePickerStartDate()->dateValue(), *shown->startDate());
    typeInto(inspector()->textFieldTaskName(), QStringLiteral("Fence"));
    EXPECT_EQ(project()->taskFromID(added)->title(), QStringLiteral("Fence"));
    // Observed as the new object: a change made elsewhere shows.
    project()->taskFromID(added)->title(QStringLiteral("Gate"));
    EXPECT_EQ(inspector()->textFieldTaskName()->text(), QStringLiteral("Gate"));
}

// A date typed key by key is placed once, when the edit ends, as the outline's date cell
// does: the task does not jump through the dates on the way. The pickers step within the dates the
// outline can place.
TEST_F(TaskInspectorTest, ATypedDateIsPlacedOnceWhenTheEditEnds)
{
    select("A");
    TFDatePicker *start = inspector()->datePickerStartDate();
    const Date before = *task("A")->startDate();
    const size_t steps = undoSteps();
    const QDate target(2027, 1, 20);
    start->setFocus();
    start->findChild<QLineEdit *>()->selectAll();
    // The target's text in the field's own format, one key after another.
    for (const QChar key : QDateTime(target, DateLib::toLocal(before).time()).toString(start->displayFormat())) {
        QTest::keyClicks(start, QString(key));
        QCoreApplication::processEvents();
        EXPECT_EQ(*task("A")->startDate(), before) << start->text().toStdString();
    }
    EXPECT_EQ(undoSteps(), steps);
    QTest::keyClick(start, Qt::Key_Return);
    settle();
    ASSERT_TRUE(task("A")->startDate().has_value());
    EXPECT_EQ(DateLib::toLocal(*task("A")->startDate()).date(), target);
    EXPECT_EQ(undoSteps(), steps + 1);
    EXPECT_EQ(start->dateValue(), *task("A")->startDate());

    const auto [earliest, latest] = DateGanttTableCell::placeableRange(document());
    for (TFDatePicker *picker : {start, inspector()->datePickerEndDate()}) {
        EXPECT_EQ(picker->minimumDate(), DateLib::toLocal(earliest).date());
        EXPECT_EQ(picker->maximumDate(), DateLib::toLocal(latest).date());
    }
}

// A name typed and not yet left is the person's earlier act: a command given from the window (its
// menu action, the toolbar's button) commits it first, so the first Undo takes the command back and
// the second the rename.
TEST_F(TaskInspectorTest, ANameTypedBeforeACommandIsCommittedFirst)
{
    const struct
    {
        const char *name;
        std::function<void()> give;
    } ways[] = {
        {"menu action", [this] { controller->commands()->action(WindowCommands::AddTask)->trigger(); }},
        {"toolbar button", [this] { controller->toolBar()->button(QStringLiteral("Add"))->click(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        select("A");
        const qsizetype tasks = project()->tasks().size();
        QLineEdit *name = inspector()->textFieldTaskName();
        name->setFocus();
        name->selectAll();
        QTest::keyClicks(name, QStringLiteral("Site survey"));
        way.give();
        settle();
        ASSERT_EQ(project()->tasks().size(), tasks + 1);
        ASSERT_EQ(task("A")->title(), QStringLiteral("Site survey"));

        EditRequests::undo(document());
        settle();
        EXPECT_EQ(project()->tasks().size(), tasks);
        EXPECT_EQ(task("A")->title(), QStringLiteral("Site survey"));
        EditRequests::undo(document());
        settle();
        EXPECT_EQ(task("A")->title(), QStringLiteral("Survey"));
    }
}

// A date typed key by key in the field's own format gives exactly that date, whether the whole text,
// the first section or nothing was selected when the typing began; a day off is not silently moved
// to the next working day, and a text that reads as no date changes nothing and says why.
TEST_F(TaskInspectorTest, ATypedDateGivesThatDateOrIsRefusedWithTheReason)
{
    enum class Selection { Whole, FirstSection, CaretAtEnd };
    struct Case
    {
        const char *name;
        Selection selection;
        QString typed;
        QDate placed;   // invalid: nothing changes
        bool told;
    };
    auto text = [](const QDate &date) { return DateLib::locale().toString(date, QLocale::ShortFormat); };
    // 8 March 2026 is a Sunday: the task starts on Monday the 9th, and the person is told.
    const Case cases[] = {
        {"whole text", Selection::Whole, text(QDate(2026, 4, 8)), QDate(2026, 4, 8), false},
        {"first section", Selection::FirstSection, text(QDate(2026, 4, 7)), QDate(2026, 4, 7), false},
        {"caret at the end", Selection::CaretAtEnd, text(QDate(2026, 4, 9)), QDate(2026, 4, 9), false},
        {"a Sunday", Selection::Whole, text(QDate(2026, 3, 8)), QDate(2026, 3, 9), true},
        {"no date", Selection::Whole, QStringLiteral("soon"), QDate(), true},
    };
    select("A");
    TFDatePicker *start = inspector()->datePickerStartDate();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Date before = *task("A")->startDate();
        const size_t steps = undoSteps();
        start->setFocus();
        switch (c.selection) {
        case Selection::Whole: start->findChild<QLineEdit *>()->selectAll(); break;
        case Selection::FirstSection: start->setSelectedSection(start->sectionAt(0)); break;
        case Selection::CaretAtEnd: start->findChild<QLineEdit *>()->deselect(); start->findChild<QLineEdit *>()->end(false); break;
        }
        QTest::keyClicks(start, c.typed);
        QCoreApplication::processEvents();
        EXPECT_EQ(*task("A")->startDate(), before);
        QTest::keyClick(start, Qt::Key_Return);
        settle();
        ASSERT_TRUE(task("A")->startDate().has_value());
        if (c.placed.isValid()) {
            EXPECT_EQ(DateLib::toLocal(*task("A")->startDate()).date(), c.placed);
            EXPECT_EQ(undoSteps(), steps + 1);
        } else {
            EXPECT_EQ(*task("A")->startDate(), before);
            EXPECT_EQ(undoSteps(), steps);
        }
        EXPECT_EQ(start->dateValue(), *task("A")->startDate());
        EXPECT_EQ(!inspector()->lastMessage().isEmpty(), c.told) << inspector()->lastMessage().toStdString();
    }
}

// Every value the pane shows follows its task, whichever view or pass changed it.
TEST_F(TaskInspectorTest, ShownValuesFollowChangesMadeElsewhere)
{
    ASSERT_NE(Relation::createDefaultFrom(ids["A"], ids["B"], document()), nullptr);
    task("B")->addResourceWithID(ids["Ada"]);
    settle();
    select("B");
    struct Case
    {
        const char *name;
        std::function<void()> change;
    };
    const Case cases[] = {
        // The outline's duration cell on an assigned task moves its end.
        {"duration", [this] { static_cast<Task *>(task("B"))->setDurationWithNumber(1.5 * kDay); }},
        // A longer predecessor moves it whole.
        {"predecessor", [this] { static_cast<Task *>(task("A"))->setDurationWithNumber(3 * kDay); }},
        {"undo", [this] { EditRequests::undo(document()); }},
    };
    for (const Case &c : cases) {
        c.change();
        settle();
        if (inspector()->taskID() != ids["B"])
            select("B");
        TaskProtocolMTG *shown = task("B");
        ASSERT_TRUE(shown->startDate() && shown->endDate()) << c.name;
        EXPECT_EQ(inspector()->datePickerStartDate()->dateValue(), *shown->startDate()) << c.name;
        EXPECT_EQ(inspector()->datePickerEndDate()->dateValue(), *shown->endDate()) << c.name;
        EXPECT_EQ(inspector()->textFieldDuration()->text(), static_cast<Task *>(shown)->durationStringValue()) << c.name;
        EXPECT_EQ(inspector()->textFieldEffort()->text(), static_cast<Task *>(shown)->effortStringValue()) << c.name;
    }
}

// A pane left without a task, whichever way, is empty and greyed and its pickers show the project's
// dates, never those of the item it showed last.
TEST_F(TaskInspectorTest, APaneLeftWithoutATaskShowsTheProjectsDates)
{
    struct Case
    {
        const char *name;
        std::function<void()> leave;
    };
    const Case cases[] = {
        {"nothing selected", [&] { select(QList<qint64>{}); }},
    };
    for (const Case &c : cases) {
        select("C");
        ASSERT_EQ(inspector()->taskID(), ids["C"]) << c.name;
        c.leave();
        EXPECT_EQ(inspector()->taskID(), -1) << c.name;
        EXPECT_TRUE(inspector()->textFieldTaskName()->text().isEmpty()) << c.name;
        EXPECT_FALSE(inspector()->textFieldTaskName()->isEnabled()) << c.name;
        EXPECT_FALSE(inspector()->datePickerStartDate()->isEnabled()) << c.name;
        ASSERT_TRUE(project()->startDate() && project()->endDate()) << c.name;
        EXPECT_EQ(inspector()->datePickerStartDate()->dateValue(), *project()->startDate()) << c.name;
        EXPECT_EQ(inspector()->datePickerEndDate()->dateValue(), *project()->endDate()) << c.name;
    }
}

// A copy pasted and then undone: whatever the undo leaves selected, the pane shows that item's present
// dates (or, with none, the project's), never the removed copy's.
TEST_F(TaskInspectorTest, AnUndonePasteLeavesNoneOfTheCopysValues)
{
    ProjectViewController *pane = controller->ganttSplitViewController()->projectViewController();
    // The copy lies later than anything else, so its dates are told apart from every other item's.
    task("C")->setStartDateValue(testsupport::localDate(2026, 4, 20, 8, 0));
    task("C")->setEndDateValue(testsupport::localDate(2026, 4, 20, 17, 0));
    project()->reloadTasks();
    settle();
    select("G");
    pane->ganttView()->setFocus();
    settle();
    controller->commands()->action(WindowCommands::Copy)->trigger();
    settle();
    QSet<qint64> before;
    for (const auto &[tid, item] : project()->allTasks())
        before.insert(tid);
    EditRequests::pasteAt(document(), 1, ids["A"]);
    // The pasted copy is selected, and so shown, a moment after the paste.
    ASSERT_TRUE(QTest::qWaitFor([&] { 
        const qint64 shown = inspector()->taskID();
        return !before.contains(shown) && project()->taskFromID(shown) != nullptr;
    }, 3000));
    settle();
    const qint64 copy = inspector()->taskID();
    ASSERT_NE(project()->taskFromID(copy), nullptr);
    const Date copyStart = inspector()->datePickerStartDate()->dateValue();
    const Date copyEnd = inspector()->datePickerEndDate()->dateValue();

    controller->toolBar()->button(QStringLiteral("Undo"))->click();
    settle();
    ASSERT_EQ(project()->taskFromID(copy), nullptr);
    const TaskProtocolMTG *shown = project()->taskFromID(inspector()->taskID());
    const Date start = shown ? *shown->startDate() : *project()->startDate();
    const Date end = shown ? *shown->endDate() : *project()->endDate();
    EXPECT_EQ(inspector()->datePickerStartDate()->dateValue(), start);
    EXPECT_EQ(inspector()->datePickerEndDate()->dateValue(), end);
    EXPECT_EQ(inspector()->textFieldTaskName()->isEnabled(), shown != nullptr);
    if (!shown) {
        EXPECT_TRUE(inspector()->textFieldTaskName()->text().isEmpty());
    }
    EXPECT_FALSE(inspector()->datePickerEndDate()->dateValue() == copyEnd && end != copyEnd);
    EXPECT_FALSE(inspector()->datePickerStartDate()->dateValue() == copyStart && start != copyStart);
}

// The shown task deleted from the window: the pane greys and empties at once, showing no dates of the
// gone task; Undo brings the task back into the pane with working controls and its own values.
TEST_F(TaskInspectorTest, ADeletedTaskLeavesThePaneAndComesBackWithUndo)
{
    // C lies later than everything else, so its dates are told apart from the project's.
    task("C")->setStartDateValue(testsupport::localDate(2026, 4, 20, 8, 0));
    task("C")->setEndDateValue(testsupport::localDate(2026, 4, 20, 17, 0));
    project()->reloadTasks();
    settle();
    select("C");
    const Date start = *task("C")->startDate();
    const Date end = *task("C")->endDate();
    const QString name = task("C")->title();
    controller->ganttSplitViewController()->projectViewController()->ganttView()->setFocus();
    settle();
    QAction *remove = controller->commands()->action(WindowCommands::Delete);
    ASSERT_TRUE(remove->isEnabled());
    remove->trigger();
    settle();
    ASSERT_EQ(project()->taskFromID(ids["C"]), nullptr);
    const TaskProtocolMTG *shown = project()->taskFromID(inspector()->taskID());
    EXPECT_EQ(inspector()->textFieldTaskName()->isEnabled(), shown != nullptr);
    EXPECT_NE(inspector()->textFieldTaskName()->text(), name);
    EXPECT_NE(inspector()->datePickerStartDate()->dateValue(), start);
    EXPECT_EQ(inspector()->datePickerEndDate()->dateValue(), shown ? *shown->endDate() : *project()->endDate());

    controller->toolBar()->button(QStringLiteral("Undo"))->click();
    settle();
    ASSERT_NE(project()->taskFromID(ids["C"]), nullptr);
    select("C");
    EXPECT_EQ(inspector()->taskID(), ids["C"]);
    EXPECT_TRUE(inspector()->textFieldTaskName()->isEnabled());
    EXPECT_EQ(inspector()->textFieldTaskName()->text(), name);
    EXPECT_EQ(inspector()->datePickerStartDate()->dateValue(), start);
    EXPECT_EQ(inspector()->datePickerEndDate()->dateValue(), end);
}

// A start past the years the zone table holds (as an imported or stored plan may ask for) leaves the
// task where it was, with its end: it never becomes a task without an end, saved and reopened so.
TEST_F(TaskInspectorTest, AStartPastTheZoneTableLeavesTheTaskWithItsEnd)
{
    const Date start = *task("A")->startDate();
    const Date end = *task("A")->endDate();
    for (Date far : {testsupport::localDate(2300, 3, 2, 8, 0), testsupport::localDate(1850, 3, 2, 8, 0)}) {
        task("A")->startDate(far);
        task("A")->endDate(far);
        EXPECT_EQ(*task("A")->startDate(), start);
        ASSERT_TRUE(task("A")->endDate().has_value());
        EXPECT_EQ(*task("A")->endDate(), end);
    }
    const QString package = path(QStringLiteral("far.vpj"));
    ASSERT_TRUE(document()->saveToURL(package));
    panels->reviewAnswers = {ShellPanels::Review::Discard};
    controller->window()->close();
    controller = nullptr;
    flushDeletes();
    VLDocument *opened = delegate->openDocument(package);
    ASSERT_NE(opened, nullptr);
    controller = delegate->windowControllerForDocument(opened);
    controller->window()->show();
    settle();
    for (const auto &[id, item] : project()->allTasks()) {
        SCOPED_TRACE(item->title().toStdString());
        EXPECT_TRUE(item->startDate().has_value());
        EXPECT_TRUE(item->endDate().has_value());
    }
    select("A");
    EXPECT_EQ(inspector()->datePickerEndDate()->dateValue(), end);
}

// Survey (ten days) ends Design (five days of Ada's work) with a finish-to-finish relation; both end
// the plan and are drawn critical. Whatever doubles Design's length in the window (Ada's units on it,
// its effort, Ada's productivity) places it by that relation, as a re-date does:
// it starts earlier and still ends with Survey, and both bars stay red. Undo puts it back.
TEST_F(TaskInspectorTest, ALengthChangedInTheWindowKeepsTheTaskOnItsRelation)
{
    using testsupport::localDate;
    auto *survey = static_cast<Task *>(task("A"));
    auto *design = static_cast<Task *>(task("B"));
    survey->duration(10 * kDay);
    design->duration(5 * kDay);
    ASSERT_TRUE(Relation::createDefaultFrom(ids["A"], ids["B"], kFinishToFinish, 0.0, document()));
    design->addResourceWithID(ids["Ada"]);
    document()->projectSettings()->criticalPath()->setEnabled(true);
    project()->calculatingCriticalPath(true);
    settle();
    const Date surveyEnd = localDate(2026, 3, 13, 17, 0);
    const Date designStart = localDate(2026, 3, 9, 8, 0);
    ASSERT_EQ(survey->endDate(), surveyEnd);
    ASSERT_EQ(design->startDate(), designStart);
    ASSERT_EQ(design->endDate(), surveyEnd);

    auto redBar = [this](const char *name) {
        const PGRow *row =
            controller->ganttSplitViewController()->projectViewController()->rowOrganizer()->rowForTaskID(ids[name]);
        return row && row->taskViewObject() && row->taskViewObject()->state().critical;
    };
    struct Case
    {
        const char *cause;
        // False when the window offered no way to make the edit.
        std::function<bool()> doubleDesignsLength;
    };
    const Case cases[] = {
        {"units on the task",
         [&] {
             select("B");
             TaskAssignmentTable *table = inspector()->tableAssignments();
             if (table->rows().size() != 1)
                 return false;
             QTest::mouseClick(table->rows().first(), Qt::LeftButton);
             settle();
             ResourceSettingsViewController *popover = table->resourceSettingsViewController();
             if (!popover)
                 return false;
             typeInto(popover->textFieldAssign(), QStringLiteral("50"));
             popover->close();
             settle();
             return true;
         }},
        {"effort in the inspector",
         [&] {
             select("B");
             typeInto(inspector()->textFieldEffort(), document()->projectSettings()->parseEffortNSTimeInterval(10 * kDay));
             return true;
         }},
        {"productivity of the person",
         [&] {
             tabs()->selectItem(VLTabBarController::ResourceTab);
             settle();
             ResourceInspectorController *pane = tabs()->resourceInspectorController();
             pane->popUpButtonResource()->setCurrentIndex(0);
             emit pane->popUpButtonResource()->activated(0);
             settle();
             typeInto(pane->textFieldProductivity(), QStringLiteral("50"));
             return true;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.cause);
        const size_t steps = undoSteps();
        ASSERT_TRUE(c.doubleDesignsLength());
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_DOUBLE_EQ(design->duration(), 10 * kDay);
        EXPECT_EQ(design->startDate(), localDate(2026, 3, 2, 8, 0));
        EXPECT_EQ(design->endDate(), surveyEnd);
        EXPECT_EQ(project()->endDate(), surveyEnd);
        EXPECT_TRUE(redBar("A"));
        EXPECT_TRUE(redBar("B"));

        EditRequests::undo(document());
        settle();
        design = static_cast<Task *>(task("B"));
        EXPECT_DOUBLE_EQ(design->duration(), 5 * kDay);
        EXPECT_EQ(design->startDate(), designStart);
        EXPECT_EQ(design->endDate(), surveyEnd);
        EXPECT_TRUE(redBar("A"));
        EXPECT_TRUE(redBar("B"));
    }
}

} // namespace
