// The chart's move-to-task buttons in the real window: after every change of rows, bars, scroll and
// size, the buttons shown are those a new window opened on the same plan, at the same scroll and
// size, shows.
#include "../ShellFixture.h"

#include "app/menus/WindowCommands.h"
#include "app/window/MainViewController.h"
#include "app/window/VLTabBarController.h"
#include "chart/axis/DrawingNetForProject.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/rows/ChartRowKeeper.h"
#include "editing/ProjectOrganizer.h"
#include "inspectors/ProjectInspectorController.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "platform/DateLib.h"
#include "platform/NotificationCenter.h"
#include "testsupport/TestSupport.h"
#include "ui/controls/DatePicker.h"

#include <QScrollBar>
#include <QSplitter>

#include <functional>

using namespace shelltest;

namespace {

using C = WindowCommands;

// Eight hours in seconds, 28800: a day of work as a task's duration counts it. It is not the 86400
// seconds of a calendar day that moveStart uses, so a two-day task is given 57600.
constexpr double kDay = 8.0 * 3600.0;

class MoveToTaskButtonsTest : public ShellTest
{
public:
    // A window on a saved plan of twelve two-day tasks one after another from Monday 2 March 2026, the
    // second and third in a summary task, shown at Day scale: the later bars lie right of the view.
    MainWindowController *openPlan()
    {
        // The counter gives each plan its own package, since one test opens many of them in turn.
        const QString package = path(QStringLiteral("plan-%1.vpj").arg(++m_plans));
        {
            // The inner block ends this document's life before the package is opened again, so the
            // window works on what was read from disk and not on the object built here.
            auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
            Project *project = document->project();
            testsupport::removeAllTasks(project);
            project->startDate(testsupport::localDate(2026, 3, 2, 8));
            qint64 after = -1;
            // Refilled for each plan, so index i stands for the task titled "t" and i. The ids are
            // taken here but used on the reopened document, so they have to come through saving
            // and loading unchanged.
            m_ids.clear();
            for (int i = 0; i < 12; ++i) {
                after = project->addNewTask(kTaskKind, after);
                TaskProtocolMTG *task = project->taskFromID(after);
                dynamic_cast<Task *>(task)->duration(2.0 * kDay);
                task->title(QStringLiteral("t%1").arg(i));
                m_ids.append(after);
            }
            // Starts at 1 because each task is tied to the one before it: twelve tasks get eleven
            // relations, t0 to t1 up to t10 to t11.
            for (int i = 1; i < m_ids.size(); ++i)
                Relation::createDefaultFrom(m_ids.at(i - 1), m_ids.at(i), document.get());
            project->groupTasks({m_ids.at(1), m_ids.at(2)});
            project->reloadTasks();
            // The mode and its scale are both saved with the plan, so a window opened on it, or on
            // a copy of it, starts at the same scale.
            document->projectSettings()->setTimeMode(kTimeModeDay);
            document->projectSettings()->setHorizontalScale(GanttView::fixedScaleForTimeMode(kTimeModeDay));
            EXPECT_TRUE(document->saveToURL(package));
        }
        VLDocument *opened = delegate->openDocument(package);
        // EXPECT with a plain return, because ASSERT can't be used in a function that returns a
        // value. The null goes back to the test, which asserts on it.
        EXPECT_NE(opened, nullptr);
        if (!opened)
            return nullptr;
        MainWindowController *window = delegate->windowControllerForDocument(opened);
        // Called for its side effect: it brings the Project tab to the front. freshButtonsOf does
        // the same, so the two windows are laid out alike when they are compared.
        projectInspector(window);
        window->window()->resize(1400, 700);
        window->window()->show();
        settle();
        return window;
    }

    static void settle() { testsupport::settle(5, 5); }
    static ProjectViewController *pane(MainWindowController *window)
    {
        return window->ganttSplitViewController()->projectViewController();
    }
    static GanttView *canvas(MainWindowController *window) { return pane(window)->ganttView(); }
    static QSplitter *splitter(MainWindowController *window)
    {
        return qobject_cast<QSplitter *>(window->ganttSplitViewController()->outlineSide()->parentWidget());
    }
    static qint64 groupOf(MainWindowController *window, qint64 taskID)
    {
        return window->document()->project()->taskFromID(taskID)->father();
    }

    static void select(MainWindowController *window, const QList<qint64> &ids)
    {
        // The organizer takes the ids before the notification goes out, so a receiver that asks it
        // finds the new selection. An empty list clears the selection.
        window->document()->editingOrganizer()->setSelectedTaskID(ids);
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("SelectTask"), QVariant::fromValue(ids),
                                                             window->document());
        settle();
    }
    static void run(MainWindowController *window, C::Command command)
    {
        // Validated first so that the enabled state matches the selection just made. Triggering a
        // disabled action does nothing, and the step would then pass without having changed the
        // plan, hence the assertion.
        window->commands()->validate();
        QAction *action = window->commands()->action(command);
        ASSERT_TRUE(action->isEnabled()) << action->text().toStdString();
        action->trigger();
        settle();
    }
    static void scrollTo(MainWindowController *window, double fraction)
    {
        QScrollBar *bar = canvas(window)->horizontalScrollBar();
        // The fraction is taken of the scroll bar's maximum and cut to a whole number: 0.5 of 2001
        // gives 1000.
        bar->setValue(int(bar->maximum() * fraction));
        settle();
    }
    static ProjectInspectorController *projectInspector(MainWindowController *window)
    {
        window->masterViewController()->selectItem(VLTabBarController::ProjectTab);
        QCoreApplication::processEvents();
        return window->masterViewController()->projectInspectorController();
    }
    static void moveStart(MainWindowController *window, double days)
    {
        TFDatePicker *picker = projectInspector(window)->datePickerStart();
        // Counts from the project's present start in calendar days: from 2 March, 21 leads to 23
        // March and -14 to 16 February. The date goes in through the inspector's picker, not
        // straight into the model.
        picker->setDateTime(DateLib::toLocal(window->document()->project()->startDate()->addingTimeInterval(days * 86400.0)));
        settle();
    }

    // The buttons of the rows in view, placed against the view's top left corner.
    static std::string buttonsOf(MainWindowController *window)
    {
        const GanttView *chart = canvas(window);
        const QRectF visible = chart->documentVisibleRect();
        ChartRowKeeper *rows = pane(window)->rowOrganizer();
        // The vertical offset and the size are part of the text, so windows that differ in either
        // don't compare equal. The horizontal offset is left out, because freshButtonsOf matches
        // the date at the left edge and not the raw x.
        QString shown = QStringLiteral("view %1 down, %2x%3\n")
                            .arg(visible.y())
                            .arg(visible.width())
                            .arg(visible.height());
        for (const PGRow *row : rows->visibleRows()) {
            // A row that merely touches an edge is out: with a view from 0 to 600, a row from 600
            // to 624 is skipped and one from 590 to 614 is kept.
            if (row->frame().bottom() <= visible.top() || row->frame().top() >= visible.bottom())
                continue;
            // The title is written even when the row has no button, so a missing button or a
            // changed row order shows up as a difference.
            shown += row->task()->title();
            if (row->moveToTaskButtonShown()) {
                // The button's frame is relative to its row. With the row at 0,240, the button at
                // 500,4 in it and the view at 450,200, the text reads 50.0,44.0. One decimal keeps
                // tiny rounding differences out of the comparison.
                const QRectF button = row->moveToTaskButtonFrame().translated(row->frame().topLeft());
                shown += QStringLiteral(": %1 arrow at %2,%3")
                             .arg(row->moveToTaskButtonState() ? QStringLiteral("left") : QStringLiteral("right"))
                             .arg(button.x() - visible.x(), 0, 'f', 1)
                             .arg(button.y() - visible.y(), 0, 'f', 1);
            }
            shown += QLatin1Char('\n');
        }
        return shown.toStdString();
    }

    // The same of a new window opened on a saved copy of the window's plan, at the window's size and
    // split, scrolled to the same date and row.
    std::string freshButtonsOf(MainWindowController *window)
    {
        const QString package = path(QStringLiteral("copy-%1.vpj").arg(++m_copies));
        {
            // The copy is saved under a name of its own, so comparing does not save the window's
            // own document in the middle of a case.
            std::unique_ptr<VLDocument> copy = window->document()->duplicateDocument();
            EXPECT_NE(copy, nullptr);
            // The error texts can't equal a result of buttonsOf, which begins with "view", so a
            // failure here also fails the caller's comparison.
            if (!copy || !copy->saveToURL(package))
                return "not saved";
        }
        VLDocument *opened = delegate->openDocument(package);
        EXPECT_NE(opened, nullptr);
        if (!opened)
            return "not opened";
        MainWindowController *fresh = delegate->windowControllerForDocument(opened);
        projectInspector(fresh);
        fresh->window()->resize(window->window()->size());
        fresh->window()->show();
        settle();
        // Size, then split, then scroll, settling after each: the split shares out the final
        // window width, and the scroll range depends on the width the chart is left with.
        splitter(fresh)->setSizes(splitter(window)->sizes());
        settle();
        const QPointF offset = canvas(window)->contentOffset();
        // The left edge is carried over as a date, because the same date may lie at another x in
        // the new window. The vertical offset is copied as it is.
        canvas(fresh)->setContentOffset(
            QPointF(canvas(fresh)->xForDate(canvas(window)->dateForX(offset.x())), offset.y()));
        settle();
        const std::string shown = buttonsOf(fresh);
        close(fresh);
        return shown;
    }

    void close(MainWindowController *window)
    {
        // Closing a changed plan may ask what to do with the changes; the answer is set anew each
        // time, so none is left over from an earlier close. Deferred deletes are then flushed, so
        // the closed window is gone before the next one opens.
        panels->reviewAnswers = {ShellPanels::Review::Discard};
        window->window()->close();
        flushDeletes();
    }

    QList<qint64> m_ids;
    int m_plans = 0;
    int m_copies = 0;
};

TEST_F(MoveToTaskButtonsTest, AfterEveryChangeTheButtonsAreThoseOfANewWindow)
{
    using T = MoveToTaskButtonsTest;
    using Step = std::function<void(T &, MainWindowController *)>;
    // Makes a step that selects the given tasks and runs the command. The numbers are indexes into
    // m_ids, not rows on screen. Without any, the selection stays as it is, which suits undo, redo
    // and the planning direction.
    const auto command = [](C::Command c, QList<int> rows = {}) -> Step {
        return [c, rows](T &t, MainWindowController *w) {
            QList<qint64> ids;
            // Looked up when the step runs, not when the table is built: the summary task's id is
            // not in m_ids and is found as the father of t1 in the window's own plan.
            for (int row : rows)
                ids.append(row < 0 ? groupOf(w, t.m_ids.at(1)) : t.m_ids.at(row));
            if (!rows.isEmpty())
                select(w, ids);
            run(w, c);
        };
    };
    const auto resize = [](int width, int height) -> Step {
        return [width, height](T &, MainWindowController *w) {
            w->window()->resize(width, height);
            settle();
        };
    };
    const Step dragSplitter = [](T &, MainWindowController *w) {
        const QList<int> sizes = splitter(w)->sizes();
        // What the outline gains the chart loses, so the total stays the same: 500 and 900 become
        // 650 and 750.
        splitter(w)->setSizes({sizes.at(0) + 150, sizes.at(1) - 150});
        settle();
    };
    const Step later = [](T &, MainWindowController *w) { moveStart(w, 21.0); };
    const Step earlier = [](T &, MainWindowController *w) { moveStart(w, -14.0); };
    // The summary task is named by row -1.
    const struct
    {
        const char *what;
        double scroll; // where the chart is scrolled to first, as a share of its width
        // Run in order on one window, each settling before the next. No expected positions are
        // listed, since the new window supplies them; a further case needs just a line here.
        QList<Step> steps;
    } changes[] = {
        {"group two rows right of the view", 0.0, {command(C::Group, {6, 7})}},
        {"ungroup", 0.0, {command(C::Ungroup, {-1})}},
        {"indent", 0.0, {command(C::MoveRight, {5})}},
        {"outdent", 0.0, {command(C::MoveLeft, {2})}},
        {"collapse", 0.0, {command(C::Collapse, {-1})}},
        {"expand", 0.0, {command(C::Collapse, {-1}), command(C::Expand, {-1})}},
        {"plan backward, scrolled near the end", 0.85, {command(C::Backward)}},
        {"plan backward, scrolled to the start", 0.0, {command(C::Backward)}},
        {"plan backward and forward again, in the middle", 0.5, {command(C::Backward), command(C::Forward)}},
        {"project start later", 0.5, {later}},
        {"project start earlier, near the end", 0.85, {earlier}},
        {"project start, splitter drag, undo", 0.5, {later, dragSplitter, command(C::Undo)}},
        {"group, undo", 0.0, {command(C::Group, {6, 7}), command(C::Undo)}},
        {"group, undo, redo", 0.0, {command(C::Group, {6, 7}), command(C::Undo), command(C::Redo)}},
        {"indent, undo, in the middle", 0.5, {command(C::MoveRight, {5}), command(C::Undo)}},
        {"window narrower", 0.3, {resize(1000, 700)}},
        {"window wider", 0.5, {resize(1700, 800)}},
        {"splitter drag", 0.3, {dragSplitter}},
        {"scroll", 0.0, {[](T &, MainWindowController *w) { scrollTo(w, 0.6); }}},
    };
    for (const auto &change : changes) {
        SCOPED_TRACE(change.what);
        MainWindowController *window = openPlan();
        ASSERT_NE(window, nullptr);
        scrollTo(window, change.scroll);
        // Compared before any step too, so that a difference present from opening is not blamed on
        // the change. Failing here ends the whole test, while the comparison after the steps lets
        // the remaining cases run.
        ASSERT_EQ(buttonsOf(window), freshButtonsOf(window)) << "as opened";
        for (const Step &step : change.steps)
            step(*this, window);
        // The steps leave tasks selected, while the new window has had nothing selected in it;
        // clearing puts both in the same state.
        select(window, {});
        EXPECT_EQ(buttonsOf(window), freshButtonsOf(window));
        close(window);
    }
}

} // namespace
