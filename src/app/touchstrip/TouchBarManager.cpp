/*
 * Builds a window's six touch strip bars and the items they share, and keeps those items in step
 * with the document. The constructor makes the items, then set1() to set4() give each bar its
 * identifiers, and a bar's request for an identifier is answered by makeItemForIdentifier(). The
 * state calls enable a bar's items at once; for every bar but the first, a delayed refresh() then
 * sets the slider and, except for bar 4, the colour, move buttons and collapse segments. Delayed
 * work hangs on m_pending, so windowWillClose() ends it by deleting that object.
 */
#include "app/touchstrip/TouchBarManager.h"

#include "app/window/MainWindowController.h"
#include "app/touchstrip/TouchBarItemAssignments.h"
#include "app/touchstrip/TouchBarItemCompletion.h"
#include "app/touchstrip/TouchBarItemTaskColor.h"
#include "app/touchstrip/TouchBarItems.h"
#include "app/menus/WindowCommands.h"
#include "chart/bars/PGRow.h"
#include "chart/rows/RowOrganizer.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Task.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Each identifier must stay distinct: makeItemForIdentifier() returns the first match, and
// customizationLabelKey() uses the same strings as keys.
const QString kAddTask = QStringLiteral("touchBarItemAddTask");
const QString kAddMilestone = QStringLiteral("touchBarItemAddMilestone");
const QString kAddGroup = QStringLiteral("touchBarItemAddGroup");
const QString kCollapseExpand = QStringLiteral("touchBarItemCollapseExpand");
const QString kCollapseExpandAll = QStringLiteral("touchBarItemCollapseExpandAll");
const QString kSetBaseline = QStringLiteral("touchBarItemSetBaseline");
const QString kReports = QStringLiteral("touchBarItemReports");
const QString kInfo = QStringLiteral("touchBarItemInfo");
const QString kAssignments = QStringLiteral("touchBarItemAssigments");
const QString kCompletion = QStringLiteral("touchBarItemComplition");
const QString kGroup = QStringLiteral("touchBarItemGroupe");
const QString kUngroup = QStringLiteral("touchBarItemUngroupe");
const QString kMoveUp = QStringLiteral("touchBarItemMoveUp");
const QString kMoveDown = QStringLiteral("touchBarItemMoveDown");
const QString kMoveLeft = QStringLiteral("touchBarItemMoveLeft");
const QString kMoveRight = QStringLiteral("touchBarItemMoveRight");
const QString kTaskColor = QStringLiteral("touchBarItemTaskColor");

// Serves both as the wait before a refresh and as the pause between two looks for the chart's
// rows.
constexpr int kRefreshDelayMs = 100;

// Tries the concrete types in turn and falls back to completedValue() for anything else. That last
// call dereferences the pointer, so the task must not be null; makeItemForIdentifier() and
// refresh() both test it first.
float completionOf(TaskProtocolMTG *task)
{
    if (auto *group = dynamic_cast<Group *>(task))
        return group->completed();
    if (auto *plain = dynamic_cast<Task *>(task))
        return plain->completed();
    if (auto *milestone = dynamic_cast<MileStone *>(task))
        return milestone->completed();
    return task->completedValue();
}

// Null when the controller, its commands or the row organizer is missing, so callers test one
// pointer for all three cases. The rows can appear later, so ask again each time instead of
// keeping a null answer.
RowOrganizer *rowsOf(MainWindowController *controller)
{
    WindowCommands *commands = controller ? controller->commands() : nullptr;
    return commands ? commands->rowOrganizer() : nullptr;
}

} // namespace

const QString TouchBarManager::kCharacterPickerIdentifier = QStringLiteral("NSTouchBarItemIdentifierCharacterPicker");

QString TouchBarManager::customizationLabelKey(const QString &identifier)
{
    static const QHash<QString, QString> labels = {
        {kAddTask, QStringLiteral("Add Task")},
        {kAddMilestone, QStringLiteral("Add Milestone")},
        {kAddGroup, QStringLiteral("Add Group")},
        {kCollapseExpand, QStringLiteral("Expand and Collapse")},
        {kCollapseExpandAll, QStringLiteral("Expand and Collapse")},
        {kSetBaseline, QStringLiteral("Set Baseline")},
        {kReports, QStringLiteral("Reports")},
        {kInfo, QStringLiteral("Inspectors")},
        {kAssignments, QStringLiteral("Assignments")},
        {kCompletion, QStringLiteral("Completed")},
        {kGroup, QStringLiteral("Group create")},
        {kUngroup, QStringLiteral("Ungroup")},
        {kMoveUp, QStringLiteral("Move Up")},
        {kMoveDown, QStringLiteral("Move Down")},
        {kMoveLeft, QStringLiteral("Move Left")},
        {kMoveRight, QStringLiteral("Move Right")},
        {kTaskColor, QStringLiteral("Bar Color")},
    };
    // An identifier without an entry, such as kCharacterPickerIdentifier, gives an empty string.
    return labels.value(identifier);
}

// m_pending is a child of the manager, so a timer that has it as context and captures this cannot
// fire once the manager is gone.
TouchBarManager::TouchBarManager(MainWindowController *controller, QObject *parent)
    : QObject(parent), m_controller(controller), m_pending(new QObject(this))
{
    m_touchBar1 = makeBar("com.velmora.touchbar1");
    m_touchBar2_1 = makeBar("com.velmora.touchbar2_1");
    m_touchBar2_2 = makeBar("com.velmora.touchbar2_2");
    m_touchBar2_3 = makeBar("com.velmora.touchbar2_3");
    m_touchBar3 = makeBar("com.velmora.touchbar3");
    m_touchBar4 = makeBar("com.velmora.touchbar4");

    // The items must exist before set1() to set4() make this object the bars' delegate:
    // makeItemForIdentifier() hands out these pointers, which are null until here.
    m_touchBarItemAddTask = new TouchBarItemAddTask(kAddTask, controller, this);
    m_touchBarItemAddMilestone = new TouchBarItemAddMilestone(kAddMilestone, controller, this);
    m_touchBarItemAddGroup = new TouchBarItemAddGroup(kAddGroup, controller, this);
    m_touchBarItemCollapse = new TouchBarItemCollapseExpand(kCollapseExpand, controller, this);
    m_touchBarItemCollapseAll = new TouchBarItemCollapseExpandAll(kCollapseExpandAll, controller, this);
    m_touchBarItemSetBaseline = new TouchBarItemSetBaseline(kSetBaseline, controller, this);
    m_touchBarItemReports = new TouchBarItemReports(kReports, controller, this);
    m_touchBarItemInfo = new TouchBarItemInfo(kInfo, controller, this);
    m_touchBarItemAssignments = new TouchBarItemAssignments(kAssignments, controller, this);
    m_touchBarItemCompletion = new TouchBarItemCompletion(kCompletion, controller, this);
    m_touchBarItemGroup = new TouchBarItemGroup(kGroup, controller, this);
    m_touchBarItemUngroup = new TouchBarItemUngroup(kUngroup, controller, this);
    m_touchBarItemMoveUp = new TouchBarItemMoveUp(kMoveUp, controller, this);
    m_touchBarItemMoveDown = new TouchBarItemMoveDown(kMoveDown, controller, this);
    m_touchBarItemMoveLeft = new TouchBarItemMoveLeft(kMoveLeft, controller, this);
    m_touchBarItemMoveRight = new TouchBarItemMoveRight(kMoveRight, controller, this);
    m_touchBarItemTaskColor = new TouchBarItemTaskColor(kTaskColor, controller, this);

    set1();
    set2_1();
    set2_2();
    set2_3();
    set3();
    set4();

    // The chart makes its rows only once the window is shown; the collapse segments wait for them.
    if (controller && controller->window())
        controller->window()->installEventFilter(this);
}

// Starts the wait for the chart each time the window is shown. The event itself is not consumed,
// so the window still handles its own show.
bool TouchBarManager::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && m_controller && watched == m_controller->window() && m_pending) {
        // A new show gets the full number of retries, even if an earlier wait used them up.
        m_chartWaits = 0;
        // Queued after the chart's own first layout, which the same show started.
        QTimer::singleShot(0, m_pending.data(), [this] { judgeCollapsesWhenChartIsThere(); });
    }
    return QObject::eventFilter(watched, event);
}

// Looks for the rows and, if there are none, looks again every 100 ms. m_chartWaits lets 0 to 19
// through, so 20 retries cover about 2 seconds and the look after the last one gives up. A hidden
// window ends the wait without using up a retry, because isVisible() is tested before the count
// goes up.
void TouchBarManager::judgeCollapsesWhenChartIsThere()
{
    MainWindowController *controller = m_controller.data();
    if (!controller || !controller->document())
        return;
    if (!rowsOf(controller)) {
        // Not laid out yet: a few more turns of the event loop, while the window stays shown.
        if (controller->window()->isVisible() && m_chartWaits++ < 20 && m_pending)
            QTimer::singleShot(kRefreshDelayMs, m_pending.data(), [this] { judgeCollapsesWhenChartIsThere(); });
        return;
    }
    setCollapseAllSegments();
    stateCollapseExpand();
}

TouchBarManager::~TouchBarManager() = default;

MainWindowController *TouchBarManager::windowController() const
{
    return m_controller.data();
}

QList<TQTouchBar *> TouchBarManager::bars() const
{
    return {m_touchBar1, m_touchBar2_1, m_touchBar2_2, m_touchBar2_3, m_touchBar3, m_touchBar4};
}

TQTouchBar *TouchBarManager::makeBar(const char *identifier)
{
    return new TQTouchBar(QString::fromLatin1(identifier), this);
}

// Every default should also be in the allowed list: enableItems() walks that list alone, so a
// default missing from it would not be switched back on there.
void TouchBarManager::fill(TQTouchBar *bar, const QStringList &defaults, const QStringList &allowed)
{
    if (!bar)
        return;
    bar->setDefaultItemIdentifiers(defaults);
    bar->setCustomizationAllowedItemIdentifiers(allowed);
    bar->setDelegate(this);
}

namespace {

// Takes the list by value, so the removals leave the caller's shared list as it was.
QStringList without(QStringList list, const QStringList &removed)
{
    for (const QString &identifier : removed)
        list.removeAll(identifier);
    return list;
}

// The 16 identifiers offered by bar 2_1. Bars 2_2 and 2_3 derive theirs from it, so an entry added
// here reaches all three bars unless set2_2() or set2_3() removes it.
const QStringList &offered2_1()
{
    static const QStringList list = {kMoveUp,      kMoveDown,    kMoveLeft, kMoveRight,      kAssignments,  kCompletion,
                                     kAddTask,     kAddMilestone, kAddGroup, kTaskColor,      kGroup,      kUngroup,
                                     kCollapseExpand, kSetBaseline, kReports, kInfo};
    return list;
}

} // namespace

// One list serves as both the defaults and the offered items. No other bar lists
// kCollapseExpandAll, and stateTouchBar1FromTasks() is the state call that judges it.
void TouchBarManager::set1()
{
    const QStringList items = {kAddTask, kAddMilestone, kAddGroup, kCollapseExpandAll, kSetBaseline, kReports, kInfo};
    fill(m_touchBar1, items, items);
}

void TouchBarManager::set2_1()
{
    fill(m_touchBar2_1, {kAddTask, kMoveUp, kMoveDown, kMoveLeft, kMoveRight, kAssignments, kCompletion}, offered2_1());
}

// Taking two of the 16 shared identifiers away leaves 14 on offer.
void TouchBarManager::set2_2()
{
    fill(m_touchBar2_2, {kAddTask, kMoveUp, kMoveDown, kMoveLeft, kMoveRight, kGroup, kUngroup, kTaskColor, kInfo},
         without(offered2_1(), {kAssignments, kCompletion}));
}

// Taking three away leaves 13; kUngroup stays on offer although kGroup goes, since it is a default
// here.
void TouchBarManager::set2_3()
{
    fill(m_touchBar2_3, {kMoveUp, kMoveDown, kMoveLeft, kMoveRight, kCollapseExpand, kUngroup, kInfo},
         without(offered2_1(), {kAssignments, kCompletion, kGroup}));
}

// This offer is written out in full, so a change to offered2_1() does not reach bar 3.
void TouchBarManager::set3()
{
    fill(m_touchBar3, {kMoveUp, kMoveDown, kMoveLeft, kMoveRight, kCharacterPickerIdentifier},
         {kTaskColor, kMoveUp, kMoveDown, kMoveLeft, kMoveRight, kCharacterPickerIdentifier, kAddTask, kAddMilestone,
          kAddGroup, kSetBaseline, kReports, kInfo});
}

// The slider is this bar's one item, so its state call asks for Refresh::SliderOnly.
void TouchBarManager::set4()
{
    fill(m_touchBar4, {kCompletion}, {kCompletion});
}

// Items that depend on the rows or the selection are judged on the way out, so a bar that asks for
// one between refreshes does not get it in an outdated state.
TouchBarItem *TouchBarManager::makeItemForIdentifier(TQTouchBar *, const QString &identifier)
{
    if (identifier == kAddTask)
        return m_touchBarItemAddTask;
    if (identifier == kAddMilestone)
        return m_touchBarItemAddMilestone;
    if (identifier == kAddGroup)
        return m_touchBarItemAddGroup;
    if (identifier == kSetBaseline)
        return m_touchBarItemSetBaseline;
    if (identifier == kReports)
        return m_touchBarItemReports;
    if (identifier == kAssignments)
        return m_touchBarItemAssignments;
    if (identifier == kCompletion)
        return m_touchBarItemCompletion;
    if (identifier == kGroup)
        return m_touchBarItemGroup;
    if (identifier == kUngroup)
        return m_touchBarItemUngroup;
    if (identifier == kCollapseExpand) {
        stateCollapseExpand();
        return m_touchBarItemCollapse;
    }
    if (identifier == kCollapseExpandAll) {
        setCollapseAllSegments();
        return m_touchBarItemCollapseAll;
    }
    if (identifier == kInfo) {
        // The one item made anew on each request; the one before goes once the strip let it go.
        if (m_touchBarItemInfo)
            m_touchBarItemInfo->deleteLater();
        // The member moves to the new button here, so a pointer taken earlier from
        // touchBarItemInfo() must not be kept across a request.
        m_touchBarItemInfo = new TouchBarItemInfo(kInfo, m_controller.data(), this);
        return m_touchBarItemInfo;
    }
    // One call judges all four buttons, whichever of them was asked for.
    if (identifier == kMoveUp || identifier == kMoveDown || identifier == kMoveLeft || identifier == kMoveRight) {
        moveButtonState();
        return identifier == kMoveUp     ? m_touchBarItemMoveUp
               : identifier == kMoveDown ? m_touchBarItemMoveDown
               : identifier == kMoveLeft ? m_touchBarItemMoveLeft
                                         : m_touchBarItemMoveRight;
    }
    if (identifier == kTaskColor) {
        // No task IDs reach this method, so the last tapped row supplies the task. Its completion
        // goes to the shared slider as well as its colour to the colour item; without such a row
        // both keep their earlier values.
        RowOrganizer *rows = rowsOf(m_controller.data());
        const PGRow *row = rows ? rows->lastTappedRow() : nullptr;
        if (TaskProtocolMTG *task = row ? row->task() : nullptr) {
            m_touchBarItemCompletion->setValue(completionOf(task));
            m_touchBarItemTaskColor->setSelectedColor(task->color());
        }
        return m_touchBarItemTaskColor;
    }
    // kCharacterPickerIdentifier ends here too, so a null item is a normal answer that callers
    // must accept, as enableItems() does.
    return nullptr;
}

// Switches items on whatever the selection is, which overwrites the last verdict of
// moveButtonState(). The refresh therefore has to come after this call, or moves that do not apply
// would stay enabled.
void TouchBarManager::enableItems(TQTouchBar *bar)
{
    // Nothing here turns an item off: the move and collapse refreshes do that.
    for (const QString &identifier : bar->customizationAllowedItemIdentifiers()) {
        TouchBarItem *item = bar->itemForIdentifier(identifier);
        if (!item)
            continue;
        // For a segment item this sets the flag of the whole control, which is kept apart from the
        // two per-segment flags written by setEnabled(). An item of none of these three types is
        // passed over.
        if (auto *button = qobject_cast<TouchBarCommandItem *>(item))
            button->setItemEnabled(true);
        else if (auto *segments = qobject_cast<TouchBarSegmentItem *>(item))
            segments->setControlEnabled(true);
        else if (auto *slider = qobject_cast<TouchBarItemCompletion *>(item))
            slider->view()->setEnabled(true);
    }
}

// Each segment gets its own verdict. If isCollapseAll(false) answers false and isCollapseAll(true)
// answers true, segment 0 (expand) is on and segment 1 (collapse) is off.
void TouchBarManager::setCollapseAllSegments()
{
    RowOrganizer *rows = rowsOf(m_controller.data());
    // Before the chart has rows there is nothing to expand or collapse.
    m_touchBarItemCollapseAll->setEnabled(rows && !rows->isCollapseAll(false), 0);
    m_touchBarItemCollapseAll->setEnabled(rows && !rows->isCollapseAll(true), 1);
}

// The task IDs are not used and nothing is delayed, so refreshed() does not follow from this call.
void TouchBarManager::stateTouchBar1FromTasks(const QList<qint64> &)
{
    enableItems(m_touchBar1);
    setCollapseAllSegments();
}

void TouchBarManager::stateTouchBar2_1FromTasks(const QList<qint64> &taskIDs)
{
    enableItems(m_touchBar2_1);
    scheduleRefresh(taskIDs, Refresh::Full);
}

void TouchBarManager::stateTouchBar2_2FromTasks(const QList<qint64> &taskIDs)
{
    enableItems(m_touchBar2_2);
    scheduleRefresh(taskIDs, Refresh::Full);
}

void TouchBarManager::stateTouchBar2_3FromTasks(const QList<qint64> &taskIDs)
{
    enableItems(m_touchBar2_3);
    scheduleRefresh(taskIDs, Refresh::Full);
}

void TouchBarManager::stateTouchBar3FromTasks(const QList<qint64> &taskIDs)
{
    enableItems(m_touchBar3);
    scheduleRefresh(taskIDs, Refresh::Full);
}

void TouchBarManager::stateTouchBar4FromTasks(const QList<qint64> &taskIDs)
{
    enableItems(m_touchBar4);
    scheduleRefresh(taskIDs, Refresh::SliderOnly);
}

// Calls are not merged: three within 100 ms lead to three refreshes, and refreshed() can be
// emitted for each.
void TouchBarManager::scheduleRefresh(const QList<qint64> &taskIDs, Refresh kind)
{
    // Owned by the manager: a closed window's refreshes never run, and each keeps its own selection.
    if (!m_pending)
        return;
    QTimer::singleShot(kRefreshDelayMs, m_pending.data(), [this, taskIDs, kind] { refresh(taskIDs, kind); });
}

// Without a project it returns early and does not emit refreshed(). Only the first ID counts: for
// {7, 9} the slider and colour show task 7. With an empty list, or an ID that finds no task, they
// keep their values, while a full refresh still judges the buttons.
void TouchBarManager::refresh(const QList<qint64> &taskIDs, Refresh kind)
{
    VLDocument *document = m_controller ? m_controller->document() : nullptr;
    Project *project = document ? document->project() : nullptr;
    if (!project)
        return;
    if (TaskProtocolMTG *task = taskIDs.isEmpty() ? nullptr : project->taskFromID(taskIDs.first())) {
        m_touchBarItemCompletion->setValue(completionOf(task));
        if (kind == Refresh::Full)
            m_touchBarItemTaskColor->setSelectedColor(task->color());
    }
    // These two take no IDs. They read the commands and rows as they stand when the timer fires,
    // which can already reflect a later selection than taskIDs.
    if (kind == Refresh::Full) {
        moveButtonState();
        stateCollapseExpand();
    }
    emit refreshed();
}

// All four buttons are set from one SelectionFacts value, so they agree with each other. Without a
// controller or commands, a default-constructed value decides.
void TouchBarManager::moveButtonState()
{
    WindowCommands *commands = m_controller ? m_controller->commands() : nullptr;
    // The same facts the Editor menu's moves read, computed once per change.
    const SelectionFacts facts = commands ? commands->facts() : SelectionFacts();
    m_touchBarItemMoveLeft->setItemEnabled(facts.moveLeft);
    m_touchBarItemMoveRight->setItemEnabled(facts.moveRight);
    m_touchBarItemMoveUp->setItemEnabled(facts.moveUp);
    m_touchBarItemMoveDown->setItemEnabled(facts.moveDown);
}

// Works like setCollapseAllSegments() but for the selected groups; without rows both segments are
// off.
void TouchBarManager::stateCollapseExpand()
{
    RowOrganizer *rows = rowsOf(m_controller.data());
    m_touchBarItemCollapse->setEnabled(rows && !rows->isCollapseSelections(false), 0);
    m_touchBarItemCollapse->setEnabled(rows && !rows->isCollapseSelections(true), 1);
}

// Deleting the object also clears the QPointer, which scheduleRefresh(), eventFilter() and the
// chart wait test before they start a timer. A second call deletes null, which does nothing.
void TouchBarManager::windowWillClose()
{
    delete m_pending.data();
}
