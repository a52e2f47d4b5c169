/*
 * Wires a canvas, a row keeper, the editing commands and the edit actions around the document of
 * the base fixture, and adds a recorder for notifications. A test builds an outline from text,
 * posts a notification or calls a helper, and then reads the outcome back as lists of titles or as
 * text lines. Call buildChart first, since the other helpers look up the tasks and rows it
 * creates.
 */
#pragma once

#include "editing/EditingFixture.h"

#include "chart/commands/ChartEditActions.h"
#include "chart/commands/ChartEditingCommands.h"
#include "chart/pane/GanttView.h"
#include "chart/bars/PGRow.h"
#include "chart/rows/RowOrganizer.h"
#include "model/DataContainer.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"

#include <QCoreApplication>
#include <QElapsedTimer>

namespace charttest {

using namespace editingtest;

// Records what is posted under some names while it lives.
class PostLog
{
public:
    // Registers one callback per name, with this object as the observer. The callbacks hold its
    // address, so the log has to stay where it was constructed.
    explicit PostLog(const QStringList &names)
    {
        for (const QString &name : names) {
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) {
                posts.append(n.name);
                objects.append(n.object);
            });
        }
    }
    // One call ends the registrations for the whole list of names, as they share the same observer
    // pointer. Without it, a later post would call into a destroyed log.
    ~PostLog() { NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this)); }
    int count(const QString &name) const { return int(posts.count(name)); }
    // Finds the newest post by its position in the names and takes the object at that position:
    // after posts A, B, A, the last A is at index 2. A name that was not posted gives an invalid
    // QVariant.
    QVariant last(const QString &name) const
    {
        const qsizetype at = posts.lastIndexOf(name);
        return at >= 0 ? objects.at(at) : QVariant();
    }
    // The two lists grow together, so an index in one belongs to the same post in the other.
    QStringList posts;
    QVariantList objects;
};

// The chart as the pane holds it: the canvas, a row keeper on its scene with the canvas as axis,
// the editing commands and the edit actions, all following the document's notifications.
class CommandsTest : public EditingTest
{
protected:
    void SetUp() override
    {
        // The order follows the dependencies: the base creates the document, the keeper needs the
        // view's scene and axis, and the commands and actions need the keeper.
        EditingTest::SetUp();
        view = std::make_unique<GanttView>(document.get());
        view->resize(800, 400);
        view->startConfiguration();
        keeper = std::make_unique<RowOrganizer>(document.get(), view->canvasScene(), view.get());
        keeper->addNotifications();
        commands = std::make_unique<ChartEditingCommands>(document.get(), keeper.get());
        commands->addNotifications();
        actions = std::make_unique<ChartEditActions>(document.get(), keeper.get(), view.get());
    }
    void TearDown() override
    {
        // Users go before what they use, in the reverse order of SetUp, and the base fixture comes
        // last because the chart objects were built on its document.
        actions.reset();
        commands.reset();
        keeper.reset();
        view.reset();
        EditingTest::TearDown();
    }

    // Builds the outline, its rows and an empty undo history.
    void buildChart(const QString &text)
    {
        build(text);
        keeper->reBuildAllRows();
        keeper->drawAllRows();
        organizer->setSelectedTaskID({});
    }
    // Collapses or expands a summary task and re-stacks the rows.
    void setCollapsed(const QString &name, bool collapsed)
    {
        group(id(name))->setCollapsedInUI(collapsed);
        // Setting the flag changes the group alone; the keeper then applies it to the rows and
        // rebuilds them.
        keeper->applyCollapsedState();
        keeper->scaleReBuildAllRows();
    }
    // The name must have a row, as the result of the lookup is used without a null check.
    bool hidden(const QString &name) const { return keeper->rowForTaskID(id(name))->isHiddenRow(); }
    PGRow *row(const QString &name) const { return keeper->rowForTaskID(id(name)); }
    int undoSteps() const { return int(undo->undoArr().size()); }

    void post(const QString &name, const QVariant &object = {})
    {
        NotificationCenter::defaultCenter().postNotification(name, object, document.get());
        // Reads the project again after the post, so that later helpers work on the one the
        // document holds now.
        project = document->project();
    }
    void selectTasks(const QStringList &names) { post(QStringLiteral("SelectTask"), QVariant::fromValue(idsOf(names))); }
    QStringList selectedTitles() const
    {
        QStringList titles;
        for (qint64 taskID : organizer->selectedTaskID()) {
            const TaskProtocolMTG *task = project->taskFromID(taskID);
            // A selected id without a task in the project shows as "#" and the id, so a stale
            // selection is visible in a comparison.
            titles << (task ? task->title() : QStringLiteral("#%1").arg(taskID));
        }
        return titles;
    }
    QStringList rowTitles() const
    {
        QStringList titles;
        for (const PGRow *r : keeper->rows())
            titles << (r->task() ? r->task()->title() : QStringLiteral("?"));
        return titles;
    }
    QStringList shownTitles() const
    {
        QStringList titles;
        for (const PGRow *r : keeper->visibleRows())
            titles << (r->task() ? r->task()->title() : QStringLiteral("?"));
        return titles;
    }
    // The relations as "from>to:type" by title, sorted.
    QStringList relationsText() const
    {
        QStringList lines;
        for (const auto &[rid, relation] : project->allRelations()) {
            const TaskProtocolMTG *from = project->taskFromID(relation->from());
            const TaskProtocolMTG *to = project->taskFromID(relation->to());
            lines << QStringLiteral("%1>%2:%3").arg(from ? from->title() : QStringLiteral("?"),
                                                     to ? to->title() : QStringLiteral("?"))
                         .arg(relation->typeOfRelation());
        }
        // Sorting makes the text independent of the order in which the project stores its
        // relations.
        lines.sort();
        return lines;
    }
    qint64 idByTitle(const QString &title) const
    {
        // With duplicate titles the first one in the container's order wins; -1 means no task has
        // the title.
        for (const auto &[tid, task] : project->allTasks()) {
            if (task->title() == title)
                return tid;
        }
        return -1;
    }
    void connect(const QString &from, const QString &to, quint64 type = 0)
    {
        Relation::createDefaultFrom(id(from), id(to), type, document.get());
    }
    void waitFor(int milliseconds)
    {
        QElapsedTimer timer;
        timer.start();
        // Keeps handling events in turns of up to 20 ms, so timers can fire while the test waits.
        // Zero or less returns without handling events.
        while (timer.elapsed() < milliseconds)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::unique_ptr<GanttView> view;
    std::unique_ptr<RowOrganizer> keeper;
    std::unique_ptr<ChartEditingCommands> commands;
    std::unique_ptr<ChartEditActions> actions;
};

} // namespace charttest
