// The chart after a change to the whole project (its start, end, direction, calendar, hours of a day)
// and after its undo and redo, in the real window: rows, bars and the time-scale header are those a
// new window opened on the same plan shows.
#include "../ShellFixture.h"

#include "app/menus/WindowCommands.h"
#include "app/window/VLTabBarController.h"
#include "calendars/WorkHoursView.h"
#include "calendars/WorkHoursWindowController.h"
#include "chart/axis/DrawingNetForProject.h"
#include "chart/axis/Period.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/rows/ChartRowKeeper.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "inspectors/ProjectInspectorController.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Task.h"
#include "platform/DateLib.h"
#include "platform/NotificationCenter.h"
#include "testsupport/TestSupport.h"
#include "ui/controls/ButtonCells.h"
#include "ui/controls/DatePicker.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

using namespace shelltest;

namespace {

using C = WindowCommands;

// Counted in working seconds, 28800 to a day of eight hours, so the task of 2.0 days gets 57600.
// The shifts of project dates further down count calendar days of 86400 seconds instead.
constexpr double kDay = 8.0 * 3600.0;

// The chart is compared as text: chartOf writes down what a window shows, and freshChartOf gets
// the same text from a copy of the plan saved and opened in a window of its own. The edits go
// through the commands, inspector and sheet of the window, and each helper settles before it
// returns, so that the text can be read straight after it.
class ProjectChangeChartTest : public ShellTest
{
public:
    // A new window on a plan of five tasks from Monday 2 March 2026: a (2d) → b (3d) → c (1d), d (4d)
    // and e (1d) beside them, shown at the time mode given.
    MainWindowController *openPlan(quint64 timeMode)
    {
        MainWindowController *window = openUntitled();
        VLDocument *document = window->document();
        Project *project = document->project();
        testsupport::removeAllTasks(project);
        project->startDate(testsupport::localDate(2026, 3, 2, 8));
        qint64 after = -1;
        QList<qint64> ids;
        // The first task is added after -1, each later one after the id that the call before it
        // returned.
        for (double days : {2.0, 3.0, 1.0, 4.0, 1.0}) {
            after = project->addNewTask(kTaskKind, after);
            dynamic_cast<Task *>(project->taskFromID(after))->duration(days * kDay);
            ids.append(after);
        }
        connect(document, ids[0], ids[1]);
        connect(document, ids[1], ids[2]);
        show(window, timeMode);
        return window;
    }

    static void connect(VLDocument *document, qint64 from, qint64 to)
    {
        // The organizer links whatever is selected, so the pair has to replace the selection
        // before the call.
        document->editingOrganizer()->setSelectedTaskID({from, to});
        document->editingOrganizer()->connectSelectedTasksWithConnectType(kFinishToStart);
    }

    void show(MainWindowController *window, quint64 timeMode)
    {
        // The inspector the edits use is beside the chart from the start.
        projectInspector(window);
        // Any size would do as long as both windows share it: freshChartOf reads it back from this
        // window for the copy's.
        window->window()->resize(1400, 700);
        window->window()->show();
        settle();
        // As the header's menu chooses a mode.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("GanttViewSettingTimeMode"),
                                                             QVariant::fromValue(qint64(timeMode)), window->document());
        settle();
    }

    static void settle() { testsupport::settle(5, 5); }
    static ProjectViewController *pane(MainWindowController *window)
    {
        return window->ganttSplitViewController()->projectViewController();
    }

    // What the chart shows, in its scene's coordinates: the header's first period with its caption,
    // then per row its task and its bar.
    static std::string chartOf(MainWindowController *window)
    {
        GanttView *chart = pane(window)->ganttView();
        ChartRowKeeper *rows = pane(window)->rowOrganizer();
        QString shown;
        // Without periods there is no front() to read, so the text stops here and leaves out the
        // rows too.
        if (chart->periodArray().empty())
            return "no periods";
        const Period *first = chart->periodArray().front().get();
        // A period without a label prints an empty caption. Both strings go into one arg call, so
        // that a percent sign and digit in the caption cannot be taken for a place to fill.
        shown += QStringLiteral("header %1 \"%2\"\n")
                     .arg(first->startDate().toQDateTime().toString(Qt::ISODate),
                          first->timeBoundsLabel() ? first->timeBoundsLabel()->text() : QString());
        for (const PGRow *row : rows->rows()) {
            // Bars are written to one decimal, which hides rounding noise: 12.31 and 12.34 both
            // read 12.3, while a shift of a whole pixel shows.
            const QRectF bar = rows->barFrameForTask(row->taskId());
            shown += QStringLiteral("row %1 at %2: bar %3,%4 %5x%6\n")
                         .arg(row->taskId())
                         .arg(row->frame().y())
                         .arg(bar.x(), 0, 'f', 1)
                         .arg(bar.y(), 0, 'f', 1)
                         .arg(bar.width(), 0, 'f', 1)
                         .arg(bar.height(), 0, 'f', 1);
        }
        return shown.toStdString();
    }

    // The same of a new window opened on a saved copy of the window's plan, at the window's size and
    // with the same inspector beside the chart, its chart laid out for that size.
    std::string freshChartOf(MainWindowController *window)
    {
        // The counter goes up with each call and is not reset between windows of a test, so the
        // copies become copy-1, copy-2 and so on, and none is saved over another.
        const QString package = path(QStringLiteral("copy-%1.vpj").arg(++m_copies));
        {
            // A duplicate is saved, not the window's own document, whose undo and redo the tests
            // still need. The block ends its life before the package is opened.
            std::unique_ptr<VLDocument> copy = window->document()->duplicateDocument();
            EXPECT_NE(copy, nullptr);
            // The text returned is one chartOf never gives, so the caller's comparison fails as
            // well.
            if (!copy || !copy->saveToURL(package))
                return "not saved";
        }
        VLDocument *opened = delegate->openDocument(package);
        EXPECT_NE(opened, nullptr);
        if (!opened)
            return "not opened";
        MainWindowController *fresh = delegate->windowControllerForDocument(opened);
        fresh->window()->resize(window->window()->size());
        // The inspector takes its place beside the chart, as show() arranged in the first window,
        // before the layout that is compared.
        projectInspector(fresh);
        settle();
        // A window opens at a size of its own: laid out again at the size compared.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllInGanttView"), QVariant(), opened);
        settle();
        const std::string shown = chartOf(fresh);
        close(fresh);
        return shown;
    }

    void close(MainWindowController *window)
    {
        // Set before closing, because an edited document asks what to do with its changes. The
        // window pointer is not to be used after this call.
        panels->reviewAnswers = {ShellPanels::Review::Discard};
        window->window()->close();
        flushDeletes();
    }

    static void run(MainWindowController *window, C::Command command)
    {
        // Validating first brings the enabled state up to date with the present selection and undo
        // stack. A disabled action ignores trigger(), so without the check below a step could pass
        // by unnoticed.
        window->commands()->validate();
        QAction *action = window->commands()->action(command);
        // A failed ASSERT leaves only this helper; the calling test goes on to its next line.
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
        settle();
    }

    static size_t undoSteps(MainWindowController *window)
    {
        // The tests compare this with an earlier count and never with a fixed number, since the
        // setup may leave steps of its own.
        return window->document()->undoManager()->undoArr().size();
    }

    static ProjectInspectorController *projectInspector(MainWindowController *window)
    {
        // The tab is chosen on every call, so an edit finds the project's fields in front whatever
        // was shown before.
        window->masterViewController()->selectItem(VLTabBarController::ProjectTab);
        QCoreApplication::processEvents();
        return window->masterViewController()->projectInspectorController();
    }

    static void pickDate(TFDatePicker *picker, Date date)
    {
        ASSERT_TRUE(picker->isEnabled());
        picker->setDateTime(DateLib::toLocal(date));
        settle();
    }

    static void typeInto(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        // With the old text selected the first key replaces it, and Return commits the new value.
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    // Mondays made rest days on the working-hours sheet, confirmed with OK.
    static void restOnMondays(MainWindowController *window)
    {
        WorkHoursWindowController *sheet = WorkHoursWindowController::openSheet(window->document(), window->window());
        QCoreApplication::processEvents();
        WorkHoursView *week = sheet->workHoursView();
        // Weekday 2 is Monday, with Sunday counted as 1. The click toggles the button, so Mondays
        // become rest days only where they were working days before.
        week->checkButtonAtColumn(week->columnOfWeekday(2))->click();
        QTest::mouseClick(sheet->buttonOK(), Qt::LeftButton);
        settle();
    }

    int m_copies = 0;
};

// One row of the table. The test runs prepare, notes the undo count and the chart, and only then
// runs edit, so that undoing once leads back to the prepared plan and not to the one first opened.
struct ProjectChange
{
    const char *what;
    // Made first, as a step of its own (the end is set only when planning backward).
    std::function<void(ProjectChangeChartTest &, MainWindowController *)> prepare;
    // Has to alter what chartOf writes and, where undoable is set, to add exactly one undo step.
    std::function<void(ProjectChangeChartTest &, MainWindowController *)> edit;
    // When false, the test ends after the comparison that follows the edit.
    bool undoable;
};

TEST_F(ProjectChangeChartTest, AfterAProjectChangeItsUndoAndRedoTheChartIsThatOfANewWindow)
{
    using T = ProjectChangeChartTest;
    // The same moment openPlan gives the project, so the shifts count from the plan's own start:
    // 21 days lead to 23 March, 14 days back to 16 February, Mondays both.
    const Date start = testsupport::localDate(2026, 3, 2, 8);
    const ProjectChange changes[] = {
        {"start three weeks later", nullptr,
         [start](T &, MainWindowController *w) {
             pickDate(projectInspector(w)->datePickerStart(), start.addingTimeInterval(21 * 86400.0));
         },
         true},
        {"start two weeks earlier", nullptr,
         [start](T &, MainWindowController *w) {
             pickDate(projectInspector(w)->datePickerStart(), start.addingTimeInterval(-14 * 86400.0));
         },
         true},
        {"end four weeks later, planning backward", [](T &, MainWindowController *w) { run(w, C::Backward); },
         [](T &, MainWindowController *w) {
             // Read when the edit runs, after prepare has turned the plan backward, so the four
             // weeks count from the end it then has.
             const Date end = *w->document()->project()->endDate();
             pickDate(projectInspector(w)->datePickerEnd(), end.addingTimeInterval(28 * 86400.0));
         },
         true},
        {"direction backward", nullptr, [](T &, MainWindowController *w) { run(w, C::Backward); }, true},
        {"direction backward in the inspector", nullptr,
         [](T &, MainWindowController *w) {
             QRadioButton *backward = projectInspector(w)->buttonDirectionFixedEnd();
             // A radio button answers clicks on its indicator and label only. The default point,
             // the middle of the widget, can lie beyond the label when the button is wide, so the
             // click goes near the left edge.
             QTest::mouseClick(backward, Qt::LeftButton, {}, QPoint(8, backward->height() / 2));
             settle();
         },
         true},
        {"calendar: Mondays off", nullptr, [](T &, MainWindowController *w) { restOnMondays(w); }, true},
        {"hours of a day", nullptr,
         [](T &, MainWindowController *w) { typeInto(projectInspector(w)->textFieldECDay(), QStringLiteral("5")); },
         false},
    };
    for (const quint64 mode : {quint64(kTimeModeWeek), quint64(kTimeModeDay)}) {
        for (const ProjectChange &change : changes) {
            SCOPED_TRACE(testing::Message() << change.what << ", time mode " << mode);
            MainWindowController *window = openPlan(mode);
            if (change.prepare)
                change.prepare(*this, window);
            const size_t steps = undoSteps(window);
            const std::string before = chartOf(window);
            // Shows that the two windows agree before the edit, so that a later difference comes
            // from the change.
            EXPECT_EQ(before, freshChartOf(window));

            change.edit(*this, window);
            const std::string edited = chartOf(window);
            // Had the edit changed nothing, the comparisons after it would hold without testing
            // anything.
            ASSERT_NE(edited, before) << "the change shows in the chart";
            EXPECT_EQ(edited, freshChartOf(window)) << "after the change";
            if (change.undoable) {
                // Exactly one step, because a single Undo has to take back the whole edit.
                ASSERT_EQ(undoSteps(window), steps + 1);
                run(window, C::Undo);
                EXPECT_EQ(chartOf(window), freshChartOf(window)) << "after undo";
                // The comparison with the new window shows that the chart fits the plan as it now
                // is; this one shows that the plan itself came back.
                EXPECT_EQ(chartOf(window), before) << "after undo";
                run(window, C::Redo);
                EXPECT_EQ(chartOf(window), freshChartOf(window)) << "after redo";
                EXPECT_EQ(chartOf(window), edited) << "after redo";
            }
            close(window);
        }
    }
}

// A plan built step by step, undone to nothing and redone whole: after each, the chart is a new
// window's on the same plan.
TEST_F(ProjectChangeChartTest, AfterUndoingAPlanToNothingAndRedoingItTheChartIsThatOfANewWindow)
{
    for (const quint64 mode : {quint64(kTimeModeWeek), quint64(kTimeModeDay)}) {
        SCOPED_TRACE(testing::Message() << "time mode " << mode);
        MainWindowController *window = openUntitled();
        testsupport::removeAllTasks(window->document()->project());
        show(window, mode);
        const size_t first = undoSteps(window);
        // Copied before the first step, so both later shifts count from the original start: the
        // second ends 21 days before it, not 14 days after.
        const Date start = *window->document()->project()->startDate();
        const std::string empty = chartOf(window);
        ProjectOrganizer *organizer = window->document()->editingOrganizer();
        // The organizer holds the selection that the commands work on, and the notification tells
        // the window of it. This adds no undo step of its own, which the count after each step
        // relies on.
        const auto select = [organizer, window](QList<qint64> ids) {
            organizer->setSelectedTaskID(ids);
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("SelectTask"), QVariant::fromValue(ids),
                                                                 window->document());
            settle();
        };
        // Read anew at each call, as the steps add and group tasks. Sorting by WBS makes a
        // position mean a place in the outline.
        const auto tasks = [window] {
            const Project *project = window->document()->project();
            QList<TaskProtocolMTG *> all;
            for (const auto &entry : project->allTasks())
                all.append(entry.second.get());
            return project->tasksSortedByWBS(all);
        };
        // The order matters: positions 2 and 3 are used only once enough tasks exist, and each
        // entry must leave exactly one undo step, so selecting and connecting share one.
        const std::function<void()> steps[] = {
            [&] { run(window, C::AddTask); },
            [&] { run(window, C::AddTask); },
            [&] { run(window, C::AddTask); },
            [&] { run(window, C::AddMilestone); },
            [&] { pickDate(projectInspector(window)->datePickerStart(), start.addingTimeInterval(35 * 86400.0)); },
            [&] {
                select({tasks().at(0)->uniqueID(), tasks().at(1)->uniqueID()});
                run(window, C::ConnectFS);
            },
            [&] { run(window, C::AddTask); },
            [&] {
                select({tasks().at(1)->uniqueID(), tasks().at(2)->uniqueID()});
                run(window, C::ConnectFS);
            },
            [&] { restOnMondays(window); },
            [&] {
                select({tasks().at(2)->uniqueID(), tasks().at(3)->uniqueID()});
                run(window, C::Group);
            },
            [&] { run(window, C::Backward); },
            [&] { run(window, C::Forward); },
            [&] { pickDate(projectInspector(window)->datePickerStart(), start.addingTimeInterval(-21 * 86400.0)); },
            [&] { run(window, C::AddTask); },
        };
        // Counts the steps done, 14 at the end, and so how many times to undo and redo. In a
        // failure message it is the step's index from 0.
        int made = 0;
        for (const auto &step : steps) {
            const size_t before = undoSteps(window);
            step();
            ASSERT_EQ(undoSteps(window), before + 1) << "step " << made;
            ++made;
        }
        const std::string built = chartOf(window);
        EXPECT_EQ(built, freshChartOf(window)) << "as built";

        for (int i = 0; i < made; ++i)
            run(window, C::Undo);
        // Undone to nothing means back to the count before the first step, which need not be zero.
        EXPECT_EQ(undoSteps(window), first);
        EXPECT_EQ(chartOf(window), freshChartOf(window)) << "undone to nothing";
        EXPECT_EQ(chartOf(window), empty) << "undone to nothing";

        // Redo lasts only while no new edit is made. The comparison above worked on a duplicate,
        // so this window's steps are still there to redo.
        for (int i = 0; i < made; ++i)
            run(window, C::Redo);
        EXPECT_EQ(chartOf(window), freshChartOf(window)) << "redone whole";
        EXPECT_EQ(chartOf(window), built) << "redone whole";
        close(window);
    }
}

} // namespace
