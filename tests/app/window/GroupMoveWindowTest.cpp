// A group moved by hand and back again, through the real window: by dragging its bar, by typing its
// date into the inspector and by picking the day in the inspector's calendar (the outline keeps a
// group's dates to its children). Its children end where the same plan without the group has them,
// whatever relations they have, however deep the group sits; undo and redo too.
#include "../ShellFixture.h"

#include "app/window/VLTabBarController.h"
#include "chart/axis/DrawingNetForProject.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/rows/ChartRowKeeper.h"
#include "editing/UndoRedoManager.h"
#include "inspectors/TaskInspectorController.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "platform/DateLib.h"
#include "platform/NotificationCenter.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"
#include "testsupport/TestSupport.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/DatePickerPopover.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

#include <map>

using namespace shelltest;
using testsupport::localDate;

namespace {

enum class Mover { DragBar, TypedInInspector, PickedInCalendar };

struct MoveCase
{
    bool forward;
    int depth; // groups nested around A and B
    bool innermost; // the group moved holds A and B itself, else the outermost is moved
    Mover mover;
};

std::string caseName(const MoveCase &c)
{
    static const char *movers[] = {"drag", "typed", "calendar"};
    return std::string(c.forward ? "forward" : "backward") + ", depth " + std::to_string(c.depth)
        + (c.innermost ? ", innermost" : ", outermost") + ", " + movers[int(c.mover)];
}

// P outside the groups; A and B in the innermost, A free, B bound to P: P precedes B planning forward,
// B precedes P planning backward. With depth 0 the same plan has no groups.
struct Plan
{
    qint64 p = -1, a = -1, b = -1;
    std::vector<qint64> groups; // outermost first
};

Plan buildPlan(VLDocument *document, bool forward, int depth)
{
    Project *project = document->project();
    testsupport::removeAllTasks(project);
    document->projectSettings()->setTimeOfDay(true);
    if (forward) {
        project->startDate(localDate(2026, 3, 2, 8, 0));
    } else {
        project->endDate(localDate(2026, 3, 27, 17, 0));
        project->direction(kDirectionBackward);
    }
    auto add = [&](int kind, qint64 after, const char *title, double days) {
        const qint64 id = project->addNewTask(kind, after);
        project->taskFromID(id)->title(QString::fromLatin1(title));
        if (auto *task = dynamic_cast<Task *>(project->taskFromID(id)))
            task->duration(days * 8 * 3600.0);
        return id;
    };
    Plan plan;
    plan.p = add(kTaskKind, -1, "P", 3);
    qint64 parent = plan.p;
    for (int level = 0; level < depth; ++level) {
        parent = add(kGroupKind, parent, "G", 0);
        plan.groups.push_back(parent);
    }
    plan.a = add(kTaskKind, parent, "A", 2); // inside the innermost group, or after P
    plan.b = add(kTaskKind, plan.a, "B", 2);
    if (forward)
        EXPECT_NE(Relation::createDefaultFrom(plan.p, plan.b, document), nullptr);
    else
        EXPECT_NE(Relation::createDefaultFrom(plan.b, plan.p, document), nullptr);
    return plan;
}

using Dates = std::map<std::string, std::string>;

std::string text(const OptionalDate &date)
{
    return date ? DateLib::toLocal(*date).toString(Qt::ISODate).toStdString() : std::string("none");
}

// P, A and B by name, and each group as the span of A and B.
Dates datesOf(const Project *project, const Plan &plan)
{
    Dates dates;
    for (const auto &[name, id] : {std::pair{"P", plan.p}, {"A", plan.a}, {"B", plan.b}}) {
        const TaskProtocolMTG *task = project->taskFromID(id);
        dates[name] = text(task->startDate()) + " .. " + text(task->endDate());
    }
    for (size_t level = 0; level < plan.groups.size(); ++level) {
        const TaskProtocolMTG *group = project->taskFromID(plan.groups[level]);
        dates["group " + std::to_string(level)] = text(group->startDate()) + " .. " + text(group->endDate());
    }
    return dates;
}

// The flat plan's dates under the names the grouped one uses: every group spans A and B.
Dates expectedDates(const Project *flat, const Plan &flatPlan, size_t groups)
{
    Dates dates = datesOf(flat, flatPlan);
    const TaskProtocolMTG *a = flat->taskFromID(flatPlan.a);
    const TaskProtocolMTG *b = flat->taskFromID(flatPlan.b);
    const Date start = std::min(*a->startDate(), *b->startDate());
    const Date end = std::max(*a->endDate(), *b->endDate());
    for (size_t level = 0; level < groups; ++level)
        dates["group " + std::to_string(level)] = text(start) + " .. " + text(end);
    return dates;
}

class GroupMoveWindowTest : public ShellTest
{
protected:
    static void settle() { testsupport::settle(4, 2); }
    Project *project() const { return controller->document()->project(); }
    TaskProtocolMTG *item(qint64 id) const { return project()->taskFromID(id); }
    size_t undoSteps() const { return controller->document()->undoManager()->undoArr().size(); }
    GanttView *chart() const { return controller->ganttSplitViewController()->projectViewController()->ganttView(); }
    ChartRowKeeper *keeper() const { return controller->ganttSplitViewController()->projectViewController()->rowOrganizer(); }
    OutlineViewHideableOutline *outline() const
    {
        return controller->ganttSplitViewController()->ganttTableViewController()->ganttOutlineView();
    }
    VLTabBarController *tabs() const { return controller->masterViewController(); }
    TaskInspectorController *inspector() const { return tabs()->taskInspectorController(); }
    void post(const char *name, const QVariant &object = QVariant())
    {
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), object, controller->document());
    }

    void mouse(QEvent::Type type, QPoint at)
    {
        QWidget *target = chart()->viewport();
        QMouseEvent event(type, at, target->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
    // The group's bar held in its middle, moved by whole working days (negative: earlier), let go.
    void dragBar(qint64 id, int days)
    {
        const PGRow *row = keeper()->rowForTaskID(id);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->taskViewObject(), nullptr);
        const QRectF bar = row->taskViewObject()->frame();
        const QPoint from = chart()->mapFromScene(QPointF(bar.center().x(), row->frame().center().y()));
        const double step = chart()->pixelsPerWorkingHour() * 8.0 * days;
        mouse(QEvent::MouseButtonPress, from);
        for (int i = 1; i <= 4; ++i)
            mouse(QEvent::MouseMove, from + QPoint(int(std::lround(step * i / 4.0)), 0));
        mouse(QEvent::MouseButtonRelease, from + QPoint(int(std::lround(step)), 0));
        settle();
    }
    // The date that moves the group (its start planning forward, its end backward), as the fields show it.
    QString dateText(Date date)
    {
        return DateLib::locale().toString(DateLib::toLocal(date), inspector()->datePickerStartDate()->displayFormat());
    }
    // Types over the whole text and ends with Return, as a person does.
    static void typeInto(QWidget *field, const QString &text)
    {
        field->setFocus();
        QLineEdit *line = qobject_cast<QLineEdit *>(field);
        if (!line)
            line = field->findChild<QLineEdit *>();
        ASSERT_NE(line, nullptr);
        line->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    // The group shown in the inspector's Task tab, the field of its moving end.
    TFDatePicker *inspectorField(qint64 id, bool forward)
    {
        post("SelectTask", QVariant::fromValue(QList<qint64>{id}));
        tabs()->selectItem(VLTabBarController::TaskTab);
        settle();
        EXPECT_EQ(inspector()->taskID(), id);
        return forward ? inspector()->datePickerStartDate() : inspector()->datePickerEndDate();
    }
    // The day clicked in the field's calendar, the popover closed after.
    static void pickInCalendar(TFDatePicker *field, Date to)
    {
        field->performClick();
        QCoreApplication::processEvents();
        ASSERT_NE(field->datePickerViewController(), nullptr);
        MonthCalendarView *calendar = field->datePickerViewController()->datePicker()->calendar();
        ASSERT_EQ(DateLib::toLocal(field->dateValue()).date().month(), DateLib::toLocal(to).date().month());
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->dayRect(DateLib::day(to)).center().toPoint());
        QCoreApplication::processEvents();
        QWidget *popover = field->datePickerViewController()->popover();
        ASSERT_NE(popover, nullptr);
        QTest::keyClick(popover, Qt::Key_Escape);
        settle();
        ASSERT_FALSE(popover->isVisible());
    }

    // Moves the group as the case says, to the day its moving end is to reach.
    void moveGroup(const MoveCase &c, qint64 id, Date to)
    {
        const TaskProtocolMTG *group = item(id);
        const Date from = c.forward ? *group->startDate() : *group->endDate();
        switch (c.mover) {
        case Mover::DragBar:
            dragBar(id, workingDays(from, to));
            break;
        case Mover::TypedInInspector: typeInto(inspectorField(id, c.forward), dateText(to)); break;
        case Mover::PickedInCalendar: pickInCalendar(inspectorField(id, c.forward), to); break;
        }
    }
    // Whole working days between two dates of the plan's Monday-to-Friday weeks.
    static int workingDays(Date from, Date to)
    {
        const QDate a = DateLib::toLocal(from).date();
        const QDate b = DateLib::toLocal(to).date();
        int days = 0;
        for (QDate d = std::min(a, b); d < std::max(a, b); d = d.addDays(1))
            days += d.dayOfWeek() <= 5 ? 1 : 0;
        return a <= b ? days : -days;
    }

    // The bar of B where the plan without groups has B.
    void expectBarOfBAt(Date start)
    {
        const PGRow *row = keeper()->rowForTaskID(plan.b);
        ASSERT_NE(row, nullptr);
        ASSERT_NE(row->taskViewObject(), nullptr);
        EXPECT_NEAR(row->taskViewObject()->frame().left(), chart()->xForDate(start), 0.5);
    }

    MainWindowController *controller = nullptr;
    Plan plan;
};

std::vector<MoveCase> moveCases()
{
    std::vector<MoveCase> cases;
    for (bool forward : {true, false})
        for (int depth : {1, 2, 3})
            for (bool innermost : {true, false})
                for (Mover mover : {Mover::DragBar, Mover::TypedInInspector, Mover::PickedInCalendar}) {
                    if (depth == 1 && !innermost)
                        continue; // one group is both
                    cases.push_back({forward, depth, innermost, mover});
                }
    return cases;
}

} // namespace

TEST_F(GroupMoveWindowTest, AGroupMovedAndBackLeavesItsChildrenAsThePlanWithoutIt)
{
    for (const MoveCase &c : moveCases()) {
        SCOPED_TRACE(caseName(c));
        auto flatDocument = VLDocument::initWithType(VLDocument::nativeTypeName());
        const Plan flatPlan = buildPlan(flatDocument.get(), c.forward, 0);
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        plan = buildPlan(controller->document(), c.forward, c.depth);
        // Weeks across, so that the plan and a week's move stay in view.
        controller->document()->projectSettings()->setTimeMode(kTimeModeWeek);
        controller->document()->projectSettings()->setHorizontalScale(GanttView::fixedScaleForTimeMode(kTimeModeWeek));
        controller->window()->resize(1400, 700);
        controller->window()->show();
        post("ReloadAllInGanttView");
        settle();
        const Dates expected = expectedDates(flatDocument->project(), flatPlan, plan.groups.size());
        ASSERT_EQ(datesOf(project(), plan), expected) << "as built";

        // Later by a week planning forward, earlier by a week backward, and back.
        const qint64 moved = c.innermost ? plan.groups.back() : plan.groups.front();
        const Date home = c.forward ? *item(moved)->startDate() : *item(moved)->endDate();
        const Date away = localDate(2026, 3, c.forward ? 9 : 20, c.forward ? 8 : 17, 0);
        const size_t steps = undoSteps();
        moveGroup(c, moved, away);
        ASSERT_EQ(undoSteps(), steps + 1);
        // A dragged bar keeps to the pointer, though a summary bar narrows while its tasks follow.
        const Date reached = c.forward ? *item(moved)->startDate() : *item(moved)->endDate();
        ASSERT_EQ(text(reached), text(away));
        const Dates awayDates = datesOf(project(), plan);
        for (qint64 child : {plan.a, plan.b}) {
            const TaskProtocolMTG *task = item(child);
            EXPECT_TRUE(c.forward ? *task->startDate() >= away : *task->endDate() <= away) << "the move took " << child;
        }

        moveGroup(c, moved, home);
        ASSERT_EQ(undoSteps(), steps + 2);
        EXPECT_EQ(datesOf(project(), plan), expected) << "moved back";
        expectBarOfBAt(*flatDocument->project()->taskFromID(flatPlan.b)->startDate());

        QTest::keyClick(outline(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(datesOf(project(), plan), awayDates) << "undone";
        QTest::keyClick(outline(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        settle();
        EXPECT_EQ(datesOf(project(), plan), expected) << "redone";
        expectBarOfBAt(*flatDocument->project()->taskFromID(flatPlan.b)->startDate());
        QTest::keyClick(outline(), Qt::Key_Z, Qt::ControlModifier);
        QTest::keyClick(outline(), Qt::Key_Z, Qt::ControlModifier);
        settle();
        EXPECT_EQ(datesOf(project(), plan), expected) << "both undone";

        panels->reviewAnswers = {ShellPanels::Review::Discard};
        controller->window()->close();
        flushDeletes();
        controller = nullptr;
    }
}
