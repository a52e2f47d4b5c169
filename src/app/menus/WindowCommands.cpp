/*
 * Creates one QAction per window command, keeps its state in step with the document, runs it and
 * builds the menus from the same actions. Notifications and finished commands mark the cached
 * SelectionFacts stale; a zero timer, an opening menu or a command about to run then calls
 * validate(), which rereads them through facts() and spreads them with applyStates(). m_dirty asks
 * for a full read, m_valuesDirty alone for the completion only. A click or shortcut enters run(),
 * which changes the model, posts a request, or hands Edit commands to runEdit(), where the
 * keyboard focus picks the receiver.
 */
#include "app/menus/WindowCommands.h"

#include "app/startup/AppDelegate.h"
#include "app/toolbar/MainToolBar.h"
#include "app/window/MainViewController.h"
#include "app/window/MainWindowController.h"
#include "app/touchstrip/TouchStrip.h"
#include "app/window/VLTabBarController.h"
#include "calendars/CalendarWindowController.h"
#include "calendars/ProjectCalendars.h"
#include "calendars/WorkHoursWindowController.h"
#include "chart/commands/ChartEditActions.h"
#include "chart/rows/ChartRowKeeper.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/ProjectViewController.h"
#include "document/VLDocument.h"
#include "editing/EditRequests.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/ResourceProtocolGSME.h"
#include "network/NetworkDiagramOrganizer.h"
#include "network/NetworkDiagramView.h"
#include "platform/ApplicationInfo.h"
#include "platform/Localized.h"
#include "platform/IdentifierLists.h"
#include "platform/NotificationCenter.h"
#include "model/CriticalPaths.h"
#include "table/GanttTableViewController.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMenuBar>
#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

// One row of the command table. The title serves both as the localisation key and as the action's
// object name, so rewording it changes both; an empty key sequence means no shortcut.
struct CommandEntry
{
    WindowCommands::Command command;
    const char *title;
    QKeySequence keys;
    bool checkable;
};

// Titles are the localisation keys; Ctrl stands for Command and Alt for Option. Built on first use:
// standard key bindings need the application object.
const std::vector<CommandEntry> &commandTable()
{
    static const std::vector<CommandEntry> table = {
    {WindowCommands::Undo, "Undo", QKeySequence::Undo, false},
    {WindowCommands::Redo, "Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), false},
    {WindowCommands::Cut, "Cut", QKeySequence::Cut, false},
    {WindowCommands::Copy, "Copy", QKeySequence::Copy, false},
    {WindowCommands::Paste, "Paste", QKeySequence::Paste, false},
    {WindowCommands::Delete, "Delete", QKeySequence(Qt::Key_Delete), false},
    {WindowCommands::SelectAll, "Select All", QKeySequence::SelectAll, false},
    {WindowCommands::DeselectAll, "Deselect All", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), false},
    {WindowCommands::AddTask, "Task", {}, false},
    {WindowCommands::AddMilestone, "Milestone", {}, false},
    {WindowCommands::AddGroup, "Group", {}, false},
    {WindowCommands::MoveUp, "Up", {}, false},
    {WindowCommands::MoveDown, "Down", {}, false},
    {WindowCommands::MoveLeft, "Left", {}, false},
    {WindowCommands::MoveRight, "Right", {}, false},
    {WindowCommands::Group, "Group create", {}, false},
    {WindowCommands::Ungroup, "Ungroup", {}, false},
    {WindowCommands::ConnectSS, "S → S", {}, false},
    {WindowCommands::ConnectSF, "S → F", {}, false},
    {WindowCommands::ConnectFS, "F → S", {}, false},
    {WindowCommands::ConnectFF, "F → F", {}, false},
    {WindowCommands::Disconnect, "Disconnect", {}, false},
    {WindowCommands::CollapseAll, "Collapse All", {}, false},
    {WindowCommands::ExpandAll, "Expand All", {}, false},
    {WindowCommands::Collapse, "Collapse", {}, false},
    {WindowCommands::Expand, "Expand", {}, false},
    {WindowCommands::ClearAssignments, "Clear Assignments", {}, false},
    {WindowCommands::SetBaseline, "Set Baseline", {}, false},
    {WindowCommands::DeleteBaseline, "Delete Baseline", {}, false},
    {WindowCommands::WorkHours, "Work Hours", {}, false},
    {WindowCommands::Calendar, "Calendar", {}, false},
    {WindowCommands::Forward, "Forward", {}, true},
    {WindowCommands::Backward, "Backward", {}, true},
    {WindowCommands::Exact, "Exact", {}, true},
    {WindowCommands::Hourly, "Hourly", {}, true},
    {WindowCommands::Daily, "Daily", {}, true},
    {WindowCommands::ShowToolbar, "Show Toolbar", {}, true},
    {WindowCommands::CustomizeToolbar, "Customize Toolbar", {}, false},
    {WindowCommands::ShowTouchBar, "Show Touch Bar", {}, true},
    {WindowCommands::CustomizeTouchBar, "Customize Touch Bar", {}, false},
    {WindowCommands::EnterFullScreen, "Enter Full Screen", QKeySequence(Qt::Key_F11), false},
    {WindowCommands::ZoomIn, "Zoom In", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Plus), false},
    {WindowCommands::ZoomOut, "Zoom Out", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Minus), false},
    {WindowCommands::Gantt, "Gantt", {}, true},
    {WindowCommands::Network, "Network", {}, true},
    {WindowCommands::InspectorProject, "Project", {}, false},
    {WindowCommands::InspectorView, "View", {}, false},
    {WindowCommands::InspectorResource, "Resource", {}, false},
    {WindowCommands::InspectorTask, "Task", {}, false},
    {WindowCommands::Minimize, "Minimize", QKeySequence(Qt::CTRL | Qt::Key_M), false},
    {WindowCommands::Zoom, "Zoom", {}, false},
    {WindowCommands::BringAllToFront, "Bring All to Front", {}, false},
    {WindowCommands::About, "About %@", {}, false},
    {WindowCommands::HideApplication, "Hide %@", QKeySequence(Qt::CTRL | Qt::Key_H), false},
    {WindowCommands::CriticalPath, "Critical Path", {}, true},
    {WindowCommands::Inspectors, "Inspectors", {}, true},
    };
    // A command added to the enum without a row in the table stops a debug build here. The check
    // compares counts, so the order of the rows and their commands are left to whoever edits the
    // table.
    Q_ASSERT(table.size() == size_t(WindowCommands::CommandCount));
    return table;
}

// Titles that open a dialog end with an ellipsis.
bool opensDialog(WindowCommands::Command command)
{
    // The constructor adds the ellipsis after translation, so the localisation keys in the table
    // stay without it.
    return command == WindowCommands::CustomizeToolbar || command == WindowCommands::CustomizeTouchBar ||
           command == WindowCommands::SetBaseline ||
           command == WindowCommands::WorkHours || command == WindowCommands::Calendar;
}

// Fills the %@ in the About and Hide titles and names the application menu; the fixed name serves
// while the application has no name set.
QString bundleName()
{
    return QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Velmora")
                                                         : QCoreApplication::applicationName();
}

// The notifications after which what the commands read may differ.
const char *const kInvalidating[] = {
    "ChangedSelectedTask", "PDidUndo", "PDidRedo", "MoveCopyModeChanged", "ReloadAllRowsInGanttView",
    "ReloadAllInGanttView", "PDidNewTask", "PDidDeleteTask", "PGroupTask", "PConnectTasks", "ChangeRelationsCount",
    "ChangeResourcesCount", "PAssignmentsChange", "ChangeCompleted", "IsTransformTask", "GCMType", "TTCompletion",
    "GTVCompleteTask", "PBaselineChange", "PDirection", "PDetailing", "UndoManagerAddChanges",
    "UndoManagerMoveBufferProjectToList", "TasksRemoved", "ChangeTask", "VTShowCriticalPath", "MoveCopyInPosition",
};

// A re-dating pass (whose items' changes are posted together at its end) moves dates and what follows
// from them, and so do the steps of a bar drag, inside the undo bracket of a change in several steps
// (which adds no undo step of its own): none touches the outline, the selection or the kinds, which
// have announcements of their own. The end of the bracket (its undo step reaching the list) has the
// facts read again.
bool onlyValuesChange(const Notification &notification)
{
    VLDocument *document = notification.document;
    // Asks for the existing undo manager only; where there is none, no bracket can be open.
    const UndoRedoManager *undo = document->existingUndoManager();
    const bool bracketed = undo && undo->hasBuffer();
    // A ChangeTask that carries a list of names counts as a change of values even outside a
    // bracket. UndoManagerAddChanges counts as one only inside a bracket; outside, it leads to a
    // full read.
    if (notification.name == QLatin1String("ChangeTask"))
        return bracketed || notification.namesList();
    return notification.name == QLatin1String("UndoManagerAddChanges") && bracketed;
}

// An announcement without a list counts as an empty selection. It then leads to a full read only
// if the facts are stale already or were last read with something selected.
QList<qint64> announcedSelection(const Notification &notification)
{
    return notification.object.isValid() && !notification.object.isNull()
               ? notification.object.value<QList<qint64>>()
               : QList<qint64>();
}

// An undo or redo step announces the restored rows (which has the facts read again), then selects
// the task it gave back (the window reads them right then, for the restored plan), then itself: facts
// read since the rows' notice are the restored plan's already.
bool readSinceRestore(const Notification &notification, bool dirty)
{
    // With `dirty` set the answer is no and the observer calls invalidate(), which keeps the
    // pending full read.
    return !dirty
        && (notification.name == QLatin1String("PDidUndo") || notification.name == QLatin1String("PDidRedo"));
}

// After an Edit command. A changed selection is announced, and the window reads the facts anew right
// then: reading them once more afterwards would walk a whole plan's selection twice. An undo or redo
// step announces what it restored; one that restored nothing changed nothing.
void invalidateAfterEdit(WindowCommands &commands, WindowCommands::Command command)
{
    // invalidateValues() leaves m_dirty as it is: if the restored rows asked for a full read that
    // has not taken place yet, it still will.
    if (command == WindowCommands::Undo || command == WindowCommands::Redo)
        commands.invalidateValues();
    else if (command != WindowCommands::SelectAll && command != WindowCommands::DeselectAll)
        commands.invalidate();
}

} // namespace

// The controller must already have its window and both completion actions: the window becomes the
// parent of the new actions, and applyStates() at the end sets the completion actions too. The
// actions belong to the window, while their connections use this object as context and end with
// it.
WindowCommands::WindowCommands(MainWindowController *controller) : QObject(controller), m_controller(controller)
{
    QWidget *window = controller->window();
    for (const CommandEntry &entry : commandTable()) {
        QString title = TQLocalized::string(QString::fromUtf8(entry.title));
        // The name is filled in after the translation, so each language can put it where its
        // wording needs it.
        if (entry.command == About || entry.command == HideApplication)
            title.replace(QStringLiteral("%@"), bundleName());
        if (opensDialog(entry.command))
            title += QStringLiteral("…");
        auto *action = new QAction(title, window);
        // Object names come from the untranslated titles and so do not depend on the language.
        // They are not unique: AddTask and InspectorTask are both "Task", so a search by name
        // alone can find either.
        action->setObjectName(QString::fromUtf8(entry.title));
        action->setCheckable(entry.checkable);
        // Adding the action to the window makes its shortcut work even when no menu holds it. Zoom
        // In and Delete get further keys below, but it is their entry in the table that brings
        // them to window->addAction(); without one, those keys would depend on a menu.
        if (!entry.keys.isEmpty()) {
            action->setShortcut(entry.keys);
            action->setShortcutContext(Qt::WindowShortcut);
            window->addAction(action);
        }
        const Command command = entry.command;
        connect(action, &QAction::triggered, this, [this, command] { run(command); });
        m_actions.append(action);
    }
    // Many keyboards type "+" with Shift on "="; both reach Zoom In.
    action(ZoomIn)->setShortcuts({QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Plus),
                                  QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_Equal)});
    // Choices of one setting show as radio items.
    for (const QList<Command> &choices :
         {QList<Command>{Gantt, Network}, QList<Command>{Forward, Backward}, QList<Command>{Exact, Hourly, Daily}}) {
        // A QActionGroup is exclusive by default: checking Hourly unchecks Exact or Daily, so two
        // choices of one setting do not show as checked together.
        auto *group = new QActionGroup(this);
        for (Command command : choices)
            group->addAction(action(command));
    }
    // Backspace deletes as well, as the outline always let it.
    action(Delete)->setShortcuts({QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)});
    action(About)->setMenuRole(QAction::AboutRole);

    // A notice takes one of three ways: a selection notice is compared with the selection last
    // read, a change of values asks for the light refresh, and the rest ask for a full read. To
    // have the commands follow a further notification, its name belongs in kInvalidating.
    for (const char *name : kInvalidating) {
        NotificationCenter::defaultCenter().addObserver(static_cast<QObject *>(this), QString::fromLatin1(name),
                                                        [this](const Notification &n) {
                                                            // Notices for other documents are dropped, since the
                                                            // facts describe the document of this window alone.
                                                            if (!n.isForDocument(document()))
                                                                return;
                                                            if (n.name == QLatin1String("ChangedSelectedTask"))
                                                                selectionAnnounced(announcedSelection(n));
                                                            else if (onlyValuesChange(n) || readSinceRestore(n, m_dirty))
                                                                invalidateValues();
                                                            else
                                                                invalidate();
                                                        });
    }
    // The rules differ between the chart (mode 0) and the network diagram (mode 1), so a switch of
    // view counts as a change.
    connect(controller, &MainWindowController::viewModeChanged, this, [this] { invalidate(); });
    // Gives the actions a first state before the facts have been read: m_facts still holds its
    // default values here.
    applyStates();
}

WindowCommands::~WindowCommands()
{
    // The registered lambdas hold this object's pointer, so they have to go before the object
    // does. The observer is given as the same QObject pointer as at registration.
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

// Not cached: the controller is asked each time. The result can be null, and so can the project of
// a document that exists.
VLDocument *WindowCommands::document() const
{
    return m_controller->document();
}

// Walks from the split view to the pane to its rows and gives null as soon as a step is missing,
// so callers have to test the result.
RowOrganizer *WindowCommands::rowOrganizer() const
{
    GanttSplitViewController *gantt = m_controller->ganttSplitViewController();
    ProjectViewController *pane = gantt ? gantt->projectViewController() : nullptr;
    return pane ? pane->rowOrganizer() : nullptr;
}

// Binds the notification to this window's document, so that observers can tell it from one meant
// for another window's plan.
void WindowCommands::post(const QString &name, const QVariant &object) const
{
    NotificationCenter::defaultCenter().postNotification(name, object, document());
}

// ---- facts and states ----

void WindowCommands::invalidate()
{
    // Has to be set before the refresh is scheduled below: with m_dirty set, facts() walks the
    // whole selection again; with m_valuesDirty alone it would reread just the completion.
    m_dirty = true;
    invalidateValues();
}

void WindowCommands::selectionAnnounced(const QList<qint64> &selection)
{
    // A repeated announcement of the selection already read costs nothing. While m_dirty is set
    // the remembered list may be out of date, so the comparison is skipped and the notice
    // invalidates.
    if (m_dirty || !sameIdentifiers(selection, m_factsSelection))
        invalidate();
}

// Gathers calls: however many arrive before the event loop turns, one timer is started and one
// validate() follows. It does not clear m_dirty, so a light request after a full one leaves the
// full read pending.
void WindowCommands::invalidateValues()
{
    m_valuesDirty = true;
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Cleared before validate(), so that a change announced while the states are being applied
        // can schedule another pass.
        m_scheduled = false;
        validate();
    });
}

// Returns the cached facts after bringing them up to date, at a cost set by the two flags. It does
// not touch the actions: a caller that wants their states right as well uses validate().
const SelectionFacts &WindowCommands::facts()
{
    // With values alone stale, the completion of the last task is the one fact read again;
    // selection, kinds and collapse flags are kept. With m_dirty set this step is left out, as the
    // full read covers it.
    if (!m_dirty && m_valuesDirty)
        m_facts.lastCompletion = SelectionFacts::lastCompletionOf(document());
    m_valuesDirty = false;
    if (m_dirty) {
        // Cleared before the reading, so an invalidation that arrives during it stays pending
        // instead of being wiped out afterwards.
        m_dirty = false;
        ++m_computations;
        m_facts = SelectionFacts::compute(document());
        VLDocument *doc = document();
        // Kept for selectionAnnounced(), which compares the next announcement with the selection
        // these facts belong to.
        m_factsSelection = doc && doc->project() ? doc->editingOrganizer()->selectedTaskID() : QList<qint64>();
        RowOrganizer *rows = rowOrganizer();
        // Before the chart was first shown there are no rows to collapse.
        m_collapseAllOpen = !rows || rows->isCollapseAll(false);
        // These flags say that the state is reached already, and applyStates() enables a command
        // by the opposite: a plan with everything closed has Collapse All disabled. Without rows
        // all four are true, so all four commands are disabled.
        m_collapseAllClosed = !rows || rows->isCollapseAll(true);
        m_collapseSelectionOpen = !rows || rows->isCollapseSelections(false);
        m_collapseSelectionClosed = !rows || rows->isCollapseSelections(true);
    }
    return m_facts;
}

// Refreshes at once, for callers that cannot wait for the timer. The states are applied even when
// the facts are fresh, because they also depend on the keyboard focus, the zoom and the visible
// panes, which the two flags do not track. A timer still pending fires later and may find nothing
// stale.
void WindowCommands::validate()
{
    if (m_dirty || m_valuesDirty)
        facts();
    applyStates();
}

// A cheap way for three commands alone: editEnabled() asks the document, the view and the focus,
// so the cached facts are neither needed nor refreshed here.
void WindowCommands::refreshUndoState()
{
    for (Command command : {Undo, Redo, Paste})
        action(command)->setEnabled(editEnabled(command));
}

// Applies the first rule that fits. With the focus outside the plan views, the commands other than
// Undo and Redo are on only for a line field; outside the network diagram EditRequests decides; in
// the diagram its own controller does. runEdit() picks its receiver by the same focus, so a change
// to one needs a look at the other.
bool WindowCommands::editEnabled(Command command) const
{
    VLDocument *doc = document();
    if (!doc)
        return false;
    // The cast relies on the Edit commands having the same numbers in both enums: moving a command
    // in one means moving it in the other.
    const EditRequests::Request request = EditRequests::Request(command);
    // With the caret in an inspector's line field, Copy is enabled even if no task is selected,
    // since it will copy text. Undo and Redo pass over this test because they work on the
    // document's list wherever the focus is.
    if (command != Undo && command != Redo && focusedView() == View::Other)
        return qobject_cast<QLineEdit *>(QApplication::focusWidget()) != nullptr;
    if (m_controller->viewMode() != 1)
        return EditRequests::isEnabled(doc, request);
    // The network diagram answers for itself; it has no cut, copy or paste.
    ViewsDiagramViewController *views = m_controller->viewsDiagramViewController();
    NetworkDiagramViewController *diagram = views ? views->networkDiagramViewController() : nullptr;
    // Undo and Redo still follow the document's list here; the three others ask the diagram and
    // are off while it does not exist.
    switch (command) {
    case Undo:
    case Redo:
        return EditRequests::isEnabled(doc, request);
    case Delete:
        return diagram && diagram->canDelete();
    case SelectAll:
        return diagram && diagram->canSelectAll();
    case DeselectAll:
        return diagram && diagram->canDeselectAll();
    default:
        return false;
    }
}

// Works from m_facts as it stands and reads nothing anew, so after a change the way in is
// validate(), which refreshes the facts first.
void WindowCommands::applyStates()
{
    VLDocument *doc = document();
    const bool has = doc && doc->project();
    const SelectionFacts &f = m_facts;
    const bool diagram = m_controller->viewMode() == 1;
    const qsizetype n = f.count;
    auto set = [this](Command command, bool enabled) { action(command)->setEnabled(enabled); };

    for (Command command : {Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, DeselectAll})
        set(command, editEnabled(command));

    for (Command command : {AddTask, AddMilestone, AddGroup})
        set(command, has);
    // Moving, grouping and ungrouping are off in the network diagram, while adding and connecting
    // stay available. A single plain task can be grouped, a single group can only be ungrouped,
    // and from two selected items on Group is enabled whatever their kinds.
    const bool moves = has && !diagram;
    set(MoveUp, moves && f.moveUp);
    set(MoveDown, moves && f.moveDown);
    set(MoveLeft, moves && f.moveLeft);
    set(MoveRight, moves && f.moveRight);
    set(Group, has && !diagram && (n >= 2 || (n == 1 && !f.lastIsGroup)));
    set(Ungroup, has && !diagram && n == 1 && f.lastIsGroup);
    // A link needs two ends, so two selected tasks are the least. Disconnect asks in addition for
    // a relation among the selected ones.
    for (Command command : {ConnectSS, ConnectSF, ConnectFS, ConnectFF})
        set(command, has && n >= 2);
    set(Disconnect, has && n >= 2 && f.relationInsideSelection);
    set(ExpandAll, has && !m_collapseAllOpen);
    set(CollapseAll, has && !m_collapseAllClosed);
    set(Expand, has && !m_collapseSelectionOpen);
    set(Collapse, has && !m_collapseSelectionClosed);
    set(ClearAssignments, has && n > 0);
    QAction *increase = m_controller->increaseCompletionAction();
    QAction *decrease = m_controller->decreaseCompletionAction();
    // A last kind of 0 stands for no task, which disables both actions. The limits are strict: at
    // 100 only the decrease is left, at 0 only the increase, and at 50 both are enabled.
    const bool last = has && f.lastKind != 0;
    increase->setEnabled(last && f.lastCompletion < 100.0f);
    decrease->setEnabled(last && f.lastCompletion > 0.0f);

    set(SetBaseline, has);
    const Project *base = has ? doc->project()->base() : nullptr;
    set(DeleteBaseline, base != nullptr);
    // With a baseline titled Plan A the item reads Delete 'Plan A' in English. The general title
    // has to be set again when there is none, or the name of a removed baseline would stay in the
    // menu.
    action(DeleteBaseline)->setText(base ? QStringLiteral("%1 '%2'").arg(TQLocalized::string(QStringLiteral("Delete")),
                                                                          base->title())
                                         : TQLocalized::string(QStringLiteral("Delete Baseline")));
    for (Command command : {WorkHours, Calendar, Forward, Backward, Exact, Hourly, Daily})
        set(command, has);
    // The calendars window edits the working hours too: then the Project menu has no Work Hours.
    action(WorkHours)->setVisible(!ApplicationInfo::useNewCalendars());
    // These are the codes run() stores: forward 0 and backward 1, then daily 0, hourly 1 and exact
    // 2. As 0 is also the fallback without a project, the test of `has` keeps Forward and Daily
    // from being checked when no plan is there.
    const quint64 direction = has ? doc->project()->direction() : 0;
    action(Forward)->setChecked(has && direction == 0);
    action(Backward)->setChecked(has && direction == 1);
    const quint64 granularity = has ? doc->projectSettings()->granularity() : 0;
    action(Exact)->setChecked(has && granularity == 2);
    action(Hourly)->setChecked(has && granularity == 1);
    action(Daily)->setChecked(has && granularity == 0);

    set(Gantt, has);
    set(Network, has);
    action(Gantt)->setChecked(has && m_controller->viewMode() == 0);
    action(Network)->setChecked(has && m_controller->viewMode() == 1);
    bool zoomIn = has;
    bool zoomOut = has;
    if (has && m_controller->viewMode() == 0) {
        // A smaller horizontal scale is the closer view, so the lower bound limits Zoom In: at
        // 15.5 it is disabled, at 60 both directions are enabled, and at 3700 Zoom Out is
        // disabled.
        const double scale = doc->projectSettings()->horizontalScale();
        zoomIn = scale > 15.5;
        zoomOut = scale < 3700.0;
    } else if (has && diagram) {
        ViewsDiagramViewController *views = m_controller->viewsDiagramViewController();
        NetworkDiagramScrollView *scroll =
            views && views->networkDiagramViewController() ? views->networkDiagramViewController()->networkScrollView()
                                                           : nullptr;
        // The comparison runs the other way here, as a larger magnification is the closer view.
        // Without a scroll view neither direction is offered.
        zoomIn = scroll && scroll->magnification() < scroll->maxMagnification();
        zoomOut = scroll && scroll->magnification() > scroll->minMagnification();
    }
    set(ZoomIn, zoomIn);
    set(ZoomOut, zoomOut);
    for (Command command : {InspectorProject, InspectorView, InspectorResource, InspectorTask, Inspectors})
        set(command, has);
    set(About, true);
    set(CriticalPath, has);
    if (has && doc->projectSettings()->criticalPath())
        action(CriticalPath)->setChecked(doc->projectSettings()->criticalPath()->enabled());
    // The marks of the inspectors, the toolbar and the strip are read from the widgets themselves,
    // so they show the present state and not the last request.
    SplitViewController *split = m_controller->splitViewController();
    action(Inspectors)->setChecked(split && !split->isInspectorCollapsed());
    // isHidden() and not the reverse of isVisible(): a bar that waits for its window to be shown
    // for the first time already counts as shown.
    if (MainToolBar *bar = m_controller->toolBar())
        action(ShowToolbar)->setChecked(!bar->isHidden());
    // Without a document the strip has nothing to show.
    TouchStrip *strip = m_controller->touchStrip();
    set(ShowTouchBar, has && strip);
    set(CustomizeTouchBar, has && strip && strip->touchBar());
    if (strip)
        action(ShowTouchBar)->setChecked(!strip->isHidden());
    // Sent last, so that listeners find the states above already set.
    emit statesApplied();
}

// ---- running ----

WindowCommands::View WindowCommands::focusedView() const
{
    // Only a focus in this window, outside the plan views and not on the menu bar, makes
    // View::Other. With no focus at all, or one in another window, the function goes on to the
    // view of the current mode, so an Edit command still has a receiver.
    QWidget *focus = QApplication::focusWidget();
    QWidget *views = m_controller->viewsDiagramViewController();
    // The menu bar holds the focus only while it is worked from the keyboard, for the view before.
    if (focus && views && focus->window() == m_controller->window() && focus != views && !views->isAncestorOf(focus) &&
        !qobject_cast<QMenuBar *>(focus))
        return View::Other;
    GanttSplitViewController *gantt = m_controller->ganttSplitViewController();
    if (focus && gantt && m_controller->viewMode() == 0) {
        if (GanttTableViewController *table = gantt->ganttTableViewController()) {
            QWidget *outline = table->ganttOutlineView();
            // The focus may sit on a child widget of the outline, which counts as the outline too;
            // without this the chart would get the command.
            if (outline && (focus == outline || outline->isAncestorOf(focus)))
                return View::Outline;
        }
    }
    return m_controller->viewMode() == 1 ? View::Diagram : View::Chart;
}

// Hands one Edit command to the receiver the focus picks: a line field, the network diagram, the
// outline or the chart. They are tried in that order, and a receiver that is missing means the
// command is dropped. What has to be refreshed afterwards differs by receiver, so each branch ends
// with a call of its own.
void WindowCommands::runEdit(Command command)
{
    VLDocument *doc = document();
    if (!doc)
        return;
    View view = focusedView();
    if (view == View::Other) {
        // A text field there does its own editing; the undo list stays the document's.
        if (auto *field = qobject_cast<QLineEdit *>(QApplication::focusWidget())) {
            // Undo and Redo do nothing to the field and go on below to the plan view of the
            // current mode. The six others end with this block, whether or not the focused widget
            // is a line field.
            switch (command) {
            case Cut: field->cut(); break;
            case Copy: field->copy(); break;
            case Paste: field->paste(); break;
            case Delete: field->del(); break;
            case SelectAll: field->selectAll(); break;
            case DeselectAll: field->deselect(); break;
            default: break;
            }
        }
        if (command != Undo && command != Redo)
            return;
        view = m_controller->viewMode() == 1 ? View::Diagram : View::Chart;
    }
    if (view == View::Diagram) {
        ViewsDiagramViewController *views = m_controller->viewsDiagramViewController();
        NetworkDiagramViewController *diagram = views ? views->networkDiagramViewController() : nullptr;
        if (!diagram)
            return;
        // Cut, Copy and Paste fall to the default and do nothing, in line with editEnabled(),
        // which keeps them disabled in the diagram.
        switch (command) {
        case Undo: diagram->networkDiagramView()->undo(); break;
        case Redo: diagram->networkDiagramView()->redo(); break;
        case SelectAll: diagram->networkDiagramView()->selectAll(); break;
        case DeselectAll: diagram->deselectAll(); break;
        case Delete: diagram->networkDiagramView()->organizer()->deleteSelectedTasks(); break;
        default: break;
        }
        // The diagram branch asks for a full read after each command, Select All included, and
        // does not rely on a selection notice as the outline and the chart do.
        invalidate();
        return;
    }
    if (view == View::Outline) {
        // focusedView() has just reached the outline through this same chain, so its links are
        // known to exist and are not tested again.
        OutlineViewHideableOutline *outline =
            m_controller->ganttSplitViewController()->ganttTableViewController()->ganttOutlineView();
        const OutlineEditCommands &commands = outline->commands();
        switch (command) {
        case Undo: commands.undo(); break;
        case Redo: commands.redo(); break;
        case Cut: commands.cut(); break;
        case Copy: commands.copy(); break;
        case Paste: commands.paste(outline->lastTappedTaskID(), outline, QCursor::pos()); break;
        case Delete: commands.deleteSelection(); break;
        case SelectAll: commands.selectAll(); break;
        case DeselectAll: commands.deselectAll(); break;
        default: break;
        }
        invalidateAfterEdit(*this, command);
        return;
    }
    GanttSplitViewController *gantt = m_controller->ganttSplitViewController();
    ChartEditActions *chart = gantt && gantt->projectViewController() ? gantt->projectViewController()->editActions()
                                                                       : nullptr;
    // The chart's edit actions exist only once its pane does; until then the command is dropped.
    if (!chart)
        return;
    switch (command) {
    case Undo: chart->undo(); break;
    case Redo: chart->redo(); break;
    case Cut: chart->cut(); break;
    case Copy: chart->copy(); break;
    case Paste: chart->paste(QCursor::pos()); break;
    case Delete: chart->deleteSelection(); break;
    case SelectAll: chart->selectAll(); break;
    case DeselectAll: chart->deselectAll(); break;
    default: break;
    }
    invalidateAfterEdit(*this, command);
}


// Shared by the Editor menu and the context menu. Folding a group changes which of Expand and
// Collapse still has something to do, so a full read is asked for, also when there were no rows to
// act on.
void WindowCommands::collapseSelections(bool collapse)
{
    if (RowOrganizer *rows = rowOrganizer())
        rows->collapseSelections(collapse);
    invalidate();
}

// Tells whether a focused line field will carry out the command itself. run() has to ask before it
// commits the edit: moving the focus away first would turn a Paste meant for the field into a
// paste of tasks.
bool WindowCommands::actsOnFocusedField(Command command) const
{
    switch (command) {
    case Cut: case Copy: case Paste: case Delete: case SelectAll: case DeselectAll:
        return focusedView() == View::Other && qobject_cast<QLineEdit *>(QApplication::focusWidget());
    default:
        return false;
    }
}

// Ends a field edit in progress by taking the focus away. It does nothing if the focus is in
// another window or on a widget that is not an editable text or number field, so commands given
// from the chart or outline leave the focus where it is.
void WindowCommands::commitFieldEdit()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->window() != m_controller->window())
        return;
    const auto *line = qobject_cast<QLineEdit *>(focus);
    const auto *spin = qobject_cast<QAbstractSpinBox *>(focus);
    const auto *plain = qobject_cast<QPlainTextEdit *>(focus);
    const auto *rich = qobject_cast<QTextEdit *>(focus);
    // A read-only field has no edit to commit, so it keeps the focus and the text selected in it.
    const bool editing = (line && !line->isReadOnly()) || (spin && !spin->isReadOnly())
                         || (plain && !plain->isReadOnly()) || (rich && !rich->isReadOnly());
    if (!editing)
        return;
    // Leaving the field ends its edit through the field's own path, as a click elsewhere does: an
    // inspector field commits, an outline cell commits and closes.
    m_controller->window()->setFocus(Qt::OtherFocusReason);
}

// A move that took out relations closing a loop through a group says which, as a refused link does.
void WindowCommands::tellOutlineEditNotes(Project *project)
{
    // A null project gives an empty list, so the move cases can call this without a test of their
    // own.
    const QStringList notes = project ? project->takeOutlineEditNotes() : QStringList();
    if (notes.isEmpty())
        return;
    // The notes share one alert, a line for each. It is shown with open(), which returns at once,
    // so run() goes on to refresh the states while the alert is still up; the alert deletes itself
    // when closed.
    auto *alert = new QMessageBox(QMessageBox::Information, TQLocalized::string(QStringLiteral("Move")),
                                  notes.join(QLatin1Char('\n')), QMessageBox::Ok, m_controller->window());
    alert->setObjectName(QStringLiteral("outlineEditNotes"));
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

// Carries out a command in a fixed order: commit a field edit, refresh stale states and ask the
// rule again, then act. Cases that end in break reach the refresh after the switch; those that
// return skip it, so a new case that changes what the states show should break unless an observed
// notification covers it.
void WindowCommands::run(Command command)
{
    // What was typed in a field came before the command: it is committed first, so that undo takes
    // the two back in the order the person acted.
    if (!actsOnFocusedField(command))
        commitFieldEdit();
    VLDocument *doc = document();
    // A shortcut may arrive before the states caught up with a change: the rule is asked again.
    if (m_dirty || m_valuesDirty) {
        // The commit above may itself have set the flags, which is why this comes after it. A
        // command the fresh rule refuses is dropped silently, for instance a second quick Delete
        // when the first left nothing selected.
        validate();
        if (!action(command)->isEnabled())
            return;
    }
    Project *project = doc ? doc->project() : nullptr;
    switch (command) {
    case Undo: case Redo: case Cut: case Copy: case Paste: case Delete: case SelectAll: case DeselectAll:
        runEdit(command);
        return;
    // The value sent along is the kind to add, in the codes used for a task's kind: 2 for a task,
    // 1 for a milestone, 3 for a group.
    case AddTask: post(QStringLiteral("WillAddTask"), 2); return;
    case AddMilestone: post(QStringLiteral("WillAddTask"), 1); return;
    case AddGroup: post(QStringLiteral("WillAddTask"), 3); return;
    case MoveUp:
        if (project)
            project->moveTasksUp();
        tellOutlineEditNotes(project);
        break;
    case MoveDown:
        if (project)
            project->moveTasksDown();
        tellOutlineEditNotes(project);
        break;
    case MoveLeft:
    case MoveRight:
        if (project) {
            const QList<qint64> &selection = doc->editingOrganizer()->selectedTaskID();
            // Passing through a set hands each selected ID over once, even if the selection lists
            // it twice. The order of the IDs is lost on the way, so nothing after this may rely on
            // it.
            const QSet<qint64> unique(selection.cbegin(), selection.cend());
            const QList<qint64> ids(unique.cbegin(), unique.cend());
            command == MoveLeft ? project->moveTasksLeft(ids) : project->moveTasksRight(ids);
        }
        tellOutlineEditNotes(project);
        break;
    case Group: post(QStringLiteral("GroupTasks")); return;
    case Ungroup: post(QStringLiteral("UngroupTasks")); return;
    // The link codes do not follow the order of the menu: F → S is 0, F → F is 1, S → F is 2 and S
    // → S is 3.
    case ConnectSS: post(QStringLiteral("WillConnectTasks"), 3); return;
    case ConnectSF: post(QStringLiteral("WillConnectTasks"), 2); return;
    case ConnectFS: post(QStringLiteral("WillConnectTasks"), 0); return;
    case ConnectFF: post(QStringLiteral("WillConnectTasks"), 1); return;
    case Disconnect: post(QStringLiteral("WillDisconnectTasks")); return;
    case CollapseAll:
    case ExpandAll:
        if (RowOrganizer *rows = rowOrganizer())
            rows->collapseAll(command == CollapseAll);
        break;
    case Collapse:
    case Expand:
        collapseSelections(command == Collapse);
        return;
    case ClearAssignments:
        post(QStringLiteral("WillClearAssignments"));
        // The strip's assignment item follows.
        post(QStringLiteral("TTAssigned"));
        return;
    case SetBaseline: m_controller->projectSetBaseline(); return;
    case DeleteBaseline: m_controller->projectDeleteActualBaseline(); break;
    case WorkHours:
        if (doc)
            WorkHoursWindowController::openSheet(doc, m_controller->window());
        return;
    case Calendar:
        // The same setting picks the calendar window here and hides Work Hours in applyStates(),
        // so the two have to stay in agreement.
        if (doc && ApplicationInfo::useNewCalendars())
            TQProjectCalendarsWindowController::openSheet(doc, m_controller->window());
        else if (doc)
            CalendarWindowController::openSheet(doc, m_controller->window());
        return;
    case Forward:
    case Backward:
        if (project) {
            // The loading notices enclose the change of direction and carry no document.
            // PDirection does, and it goes out only after the new direction is set, so observers
            // that read the project find the new value.
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("StartLoadingCycle"), QVariant(), nullptr);
            project->direction(command == Forward ? 0 : 1);
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("StopLoadingCycle"), QVariant(), nullptr);
            post(QStringLiteral("PDirection"));
        }
        break;
    case Exact:
    case Hourly:
    case Daily:
        if (doc) {
            // applyStates() compares these codes to place the radio mark, so both places have to
            // agree on exact 2, hourly 1 and daily 0.
            doc->projectSettings()->granularity(command == Exact ? 2 : command == Hourly ? 1 : 0);
            post(QStringLiteral("PDetailing"));
        }
        break;
    case ShowToolbar:
        if (MainToolBar *bar = m_controller->toolBar())
            bar->setVisible(action(ShowToolbar)->isChecked());
        return;
    case CustomizeToolbar:
        if (MainToolBar *bar = m_controller->toolBar())
            bar->customize();
        return;
    case ShowTouchBar:
        if (TouchStrip *strip = m_controller->touchStrip())
            strip->setVisible(action(ShowTouchBar)->isChecked());
        return;
    case CustomizeTouchBar:
        if (TouchStrip *strip = m_controller->touchStrip())
            strip->customize();
        return;
    case EnterFullScreen: {
        QWidget *window = m_controller->window();
        window->isFullScreen() ? window->showNormal() : window->showFullScreen();
        return;
    }
    case ZoomIn: zoom(true); break;
    case ZoomOut: zoom(false); break;
    case Gantt: m_controller->setViewMode(0); break;
    case Network: m_controller->setViewMode(1); break;
    case InspectorProject: showInspector(VLTabBarController::ProjectTab); break;
    case InspectorView: showInspector(VLTabBarController::ViewTab); break;
    case InspectorResource: showInspector(VLTabBarController::ResourceTab); break;
    case InspectorTask: showInspector(VLTabBarController::TaskTab); break;
    case Minimize: m_controller->window()->showMinimized(); return;
    case Zoom: {
        QWidget *window = m_controller->window();
        window->isMaximized() ? window->showNormal() : window->showMaximized();
        return;
    }
    case BringAllToFront:
    case HideApplication:
        if (AppDelegate *delegate = AppDelegate::shared()) {
            // Both commands go through the windows of the whole application. Hide minimises them,
            // so that they can still be brought back from the desktop; Bring All to Front raises
            // them and afterwards activates the window the command came from.
            for (MainWindowController *controller : delegate->windowControllers()) {
                if (command == HideApplication)
                    controller->window()->showMinimized();
                else
                    controller->window()->raise();
            }
        }
        if (command == BringAllToFront)
            m_controller->window()->activateWindow();
        return;
    case About:
        if (AppDelegate *delegate = AppDelegate::shared())
            delegate->about();
        return;
    case CriticalPath:
        // The stored flag is the source: it is flipped here, and applyStates() sets the action's
        // mark from it. Without critical path settings there is nothing to flip, and no notice is
        // posted.
        if (doc && doc->projectSettings()->criticalPath()) {
            const auto &paths = doc->projectSettings()->criticalPath();
            paths->setEnabled(!paths->enabled());
            post(QStringLiteral("VTShowCriticalPath"));
        }
        break;
    case Inspectors: m_controller->enableInspector(); break;
    case CommandCount: return;
    }
    // The result is read back at once and not left to the timer, so the states are up to date when
    // run() returns. The timer that invalidate() scheduled still fires, and reads the facts again
    // only if something changed in between.
    invalidate();
    validate();
}

// One step in the direction asked for, in the view now shown. The signs differ because the two
// scales run in opposite directions: -50 on the chart's horizontal scale and +0.05 in the diagram
// both zoom in. The limits are tested in applyStates(), so a changed sign here would need the
// comparisons there turned round too.
void WindowCommands::zoom(bool in)
{
    VLDocument *doc = document();
    if (!doc)
        return;
    if (m_controller->viewMode() == 0) {
        GanttSplitViewController *gantt = m_controller->ganttSplitViewController();
        if (GanttView *chart = gantt && gantt->projectViewController() ? gantt->projectViewController()->ganttView() : nullptr)
            chart->changeHorizontalScale(in ? -50.0 : 50.0);
    } else if (m_controller->viewMode() == 1) {
        ViewsDiagramViewController *views = m_controller->viewsDiagramViewController();
        if (NetworkDiagramViewController *diagram = views ? views->networkDiagramViewController() : nullptr)
            diagram->networkDiagramView()->boundsZoomWithDelta(in ? 0.05 : -0.05);
    }
}

void WindowCommands::showInspector(int tab)
{
    SplitViewController *split = m_controller->splitViewController();
    if (!split)
        return;
    // The pane is opened before the tab is chosen, so that the chosen tab can be seen; with the
    // pane open already, only the tab changes.
    if (split->isInspectorCollapsed())
        split->setInspectorCollapsed(false);
    if (VLTabBarController *tabs = m_controller->masterViewController())
        tabs->selectItem(tab);
}

// ---- menus ----

QMenu *WindowCommands::addMenu(QMenuBar *bar, const char *title)
{
    // Alt and the marked letter open a menu, as the File menu does.
    static const QHash<QString, QString> marked = {
        {QStringLiteral("Edit"), QStringLiteral("&Edit")},       {QStringLiteral("View"), QStringLiteral("&View")},
        {QStringLiteral("Project"), QStringLiteral("&Project")}, {QStringLiteral("Editor"), QStringLiteral("Edi&tor")},
        {QStringLiteral("Inspectors"), QStringLiteral("&Inspectors")},
        {QStringLiteral("Window"), QStringLiteral("&Window")},
    };
    // The marked title is what gets translated, so each language can place its own mark. A key
    // missing from the table, such as Application, is looked up without one. Editor marks its t
    // because E already opens Edit.
    const QString key = QString::fromUtf8(title);
    auto *menu = new QMenu(TQLocalized::string(marked.value(key, key)), bar);
    // The object name keeps the plain key, which lets menu() find the menu in each language.
    menu->setObjectName(key);
    // States are brought up to date as the menu opens.
    connect(menu, &QMenu::aboutToShow, this, [this] { validate(); });
    // The menu is created and listed here but not yet placed: the caller fills it and puts it in
    // the bar.
    m_menus.append(menu);
    return menu;
}

// Searches the top-level menus by their untranslated key. Submenus such as Time Scale are not in
// the list, so they are not found here, and before buildMenus() the answer is null.
QMenu *WindowCommands::menu(const QString &key) const
{
    for (QMenu *menu : m_menus) {
        if (menu->objectName() == key)
            return menu;
    }
    return nullptr;
}

// The calls are in the order of the bar, except that the application menu goes in front of
// whatever the bar already holds. Meant to run once for a bar: a second call would add all the
// menus again.
void WindowCommands::buildMenus(QMenuBar *bar)
{
    buildApplicationMenu(bar);
    buildEditMenu(bar);
    buildViewMenu(bar);
    buildProjectMenu(bar);
    buildEditorMenu(bar);
    buildInspectorsMenu(bar);
    buildWindowMenu(bar);
}

void WindowCommands::buildApplicationMenu(QMenuBar *bar)
{
    QMenu *menu = addMenu(bar, "Application");
    // Replaces the title addMenu() looked up by the application's own name; the object name stays
    // "Application".
    menu->setTitle(bundleName());
    menu->addAction(action(About));
    menu->addSeparator();
    menu->addAction(action(HideApplication));
    menu->addSeparator();
    menu->addAction(m_controller->quitAction());
    // Placed before the first menu present, if there is one. With an empty bar the null position
    // makes insertMenu() append.
    const QList<QAction *> existing = bar->actions();
    bar->insertMenu(existing.isEmpty() ? nullptr : existing.first(), menu);
}

void WindowCommands::buildEditMenu(QMenuBar *bar)
{
    QMenu *menu = addMenu(bar, "Edit");
    // Menus hold the shared actions themselves, not copies, so a state set by applyStates() shows
    // here without further work.
    menu->addActions({action(Undo), action(Redo)});
    menu->addSeparator();
    menu->addActions({action(Cut), action(Copy), action(Paste), action(Delete)});
    menu->addSeparator();
    menu->addActions({action(SelectAll), action(DeselectAll)});
    bar->addMenu(menu);
}

void WindowCommands::buildViewMenu(QMenuBar *bar)
{
    QMenu *menu = addMenu(bar, "View");
    menu->addActions({action(Gantt), action(Network)});
    menu->addSeparator();
    // Opening the View menu has already run validate(), so the submenu needs no refresh of its own
    // for its two items.
    QMenu *scale = menu->addMenu(TQLocalized::string(QStringLiteral("Time Scale")));
    scale->setObjectName(QStringLiteral("Time Scale"));
    scale->addActions({action(ZoomIn), action(ZoomOut)});
    menu->addSeparator();
    menu->addActions({action(ShowToolbar), action(CustomizeToolbar)});
    menu->addActions({action(ShowTouchBar), action(CustomizeTouchBar)});
    menu->addSeparator();
    menu->addAction(action(EnterFullScreen));
    bar->addMenu(menu);
}

void WindowCommands::buildProjectMenu(QMenuBar *bar)
{
    QMenu *menu = addMenu(bar, "Project");
    menu->addActions({action(SetBaseline), action(DeleteBaseline)});
    menu->addSeparator();
    // Both actions are added in either case; applyStates() hides Work Hours where the calendars
    // window takes its place.
    menu->addActions({action(WorkHours), action(Calendar)});
    menu->addSeparator();
    QMenu *direction = menu->addMenu(TQLocalized::string(QStringLiteral("Direction")));
    direction->setObjectName(QStringLiteral("Direction"));
    direction->addActions({action(Forward), action(Backward)});
    QMenu *granularity = menu->addMenu(TQLocalized::string(QStringLiteral("Granularity")));
    granularity->setObjectName(QStringLiteral("Granularity"));
    granularity->addActions({action(Exact), action(Hourly), action(Daily)});
    bar->addMenu(menu);
}

void WindowCommands::buildEditorMenu(QMenuBar *bar)
{
    QMenu *menu = addMenu(bar, "Editor");
    QMenu *add = menu->addMenu(TQLocalized::string(QStringLiteral("Add")));
    add->setObjectName(QStringLiteral("Add"));
    add->addActions({action(AddTask), action(AddMilestone), action(AddGroup)});
    QMenu *move = menu->addMenu(TQLocalized::string(QStringLiteral("Move")));
    move->setObjectName(QStringLiteral("Move"));
    move->addActions({action(MoveUp), action(MoveDown), action(MoveLeft), action(MoveRight)});
    menu->addSeparator();
    menu->addActions({action(Group), action(Ungroup)});
    menu->addSeparator();
    QMenu *connectMenu = menu->addMenu(TQLocalized::string(QStringLiteral("Connect")));
    connectMenu->setObjectName(QStringLiteral("Connect"));
    connectMenu->addActions({action(ConnectSS), action(ConnectSF), action(ConnectFS), action(ConnectFF)});
    menu->addAction(action(Disconnect));
    menu->addSeparator();
    menu->addActions({action(CollapseAll), action(ExpandAll), action(Collapse), action(Expand)});
    menu->addSeparator();
    QMenu *assigned = menu->addMenu(TQLocalized::string(QStringLiteral("Assigned Resource")));
    assigned->setObjectName(QStringLiteral("Assigned Resource"));
    // The resources of the plan can change between two openings, so the list is built anew each
    // time and not kept in step with the project.
    connect(assigned, &QMenu::aboutToShow, this, [this, assigned] { rebuildAssignmentsMenu(assigned); });
    menu->addAction(action(ClearAssignments));
    menu->addSeparator();
    QMenu *completion = menu->addMenu(TQLocalized::string(QStringLiteral("Completed")));
    completion->setObjectName(QStringLiteral("Completed"));
    // The window's completion actions, with their keys (Alt+- and Alt+=).
    QAction *increase = m_controller->increaseCompletionAction();
    QAction *decrease = m_controller->decreaseCompletionAction();
    // The texts are set on the window's own actions, not on copies, so they change wherever else
    // these actions are shown.
    increase->setText(TQLocalized::string(QStringLiteral("Increase")));
    decrease->setText(TQLocalized::string(QStringLiteral("Decrease")));
    completion->addActions({increase, decrease});
    bar->addMenu(menu);
}

// Lists the project's resources in its own order, marked by how they are assigned to the selected
// tasks. Without a project the submenu stays empty; without a selection the resources are listed
// but disabled.
void WindowCommands::rebuildAssignmentsMenu(QMenu *menu)
{
    // The menu owns the items of the last opening, so clearing it deletes them together with their
    // connections.
    menu->clear();
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    if (!project)
        return;
    // Goes through facts() and not m_facts, so that a change not yet picked up by the timer is
    // reflected in the marks.
    const SelectionFacts &f = facts();
    const bool selection = f.count > 0;
    for (qint64 resourceID : project->resourcesOrder()) {
        const auto *resource = project->resourceFromID(resourceID);
        // An ID in the order that has no resource is passed over, so the order list may hold more
        // entries than the menu shows.
        if (!resource)
            continue;
        QAction *item = menu->addAction(resource->title());
        item->setCheckable(true);
        // A resource missing from the map reads as 0, not assigned. State 2 gets the check mark;
        // state 1 is left unchecked and gets a dash before its title.
        const int state = f.assignmentState.value(resourceID);
        item->setChecked(state == 2);
        item->setEnabled(selection);
        item->setProperty("resourceID", resourceID);
        // A mixed state shows as a dash in the item's text.
        if (state == 1)
            item->setText(QStringLiteral("– ") + resource->title());
        // The click acts on the state seen when the submenu opened: 2 asks for the assignments to
        // be removed, 0 and 1 ask for them to be made, so a dash leads to assigning and not to
        // removal. The resource's ID is captured rather than its pointer, which need not outlive a
        // change to the project.
        connect(item, &QAction::triggered, this, [this, resourceID, state] {
            post(state == 2 ? QStringLiteral("WillDeleteAssignments") : QStringLiteral("WillSelectAssignments"),
                 resourceID);
            post(QStringLiteral("TTAssigned"), resourceID);
            invalidate();
        });
    }
}

void WindowCommands::buildInspectorsMenu(QMenuBar *bar)
{
    QMenu *menu = addMenu(bar, "Inspectors");
    // These four open the pane at a given tab. The checkable Inspectors action is a command of its
    // own and is not placed in a menu here.
    menu->addActions({action(InspectorProject), action(InspectorView), action(InspectorResource), action(InspectorTask)});
    bar->addMenu(menu);
}

void WindowCommands::buildWindowMenu(QMenuBar *bar)
{
    QMenu *menu = addMenu(bar, "Window");
    menu->addActions({action(Minimize), action(Zoom)});
    menu->addSeparator();
    // Set apart because it reaches the other windows as well; the two items above act on this
    // window alone.
    menu->addAction(action(BringAllToFront));
    bar->addMenu(menu);
}
