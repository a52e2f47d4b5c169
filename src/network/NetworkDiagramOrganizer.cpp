#include "network/NetworkDiagramOrganizer.h"
#include "network/NetworkDiagramSettings.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "network/NDTaskView.h"
#include "network/NetworkDiagramConnect.h"
#include "network/NetworkDiagramView.h"
#include "platform/NotificationCenter.h"
#include "model/CriticalPaths.h"
#include "model/GraphGeneration.h"
#include "model/Group.h"
#include "model/Relation.h"

#include "platform/Localized.h"
#include "ui/WorkProgress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QTimer>
#include <QSet>
#include <QVarLengthArray>

#include <algorithm>
#include <memory>

// One pending step of the placement walk. The walk keeps its own stack, so a chain of any length
// is placed without deep recursion; a successor's step decides between the successor and its group
// only when its turn comes, after the steps before it have placed what they reach.
struct NetworkDiagramOrganizer::PlaceCall
{
    enum Kind { Place, Successor };
    Kind kind = Place;
    TaskProtocolMTG *task = nullptr;
    int row = 0;
    int column = 0;
    bool advance = false;
};

namespace {

// The progress of a long build takes its turn of the event loop this often.
constexpr qint64 kEventsEveryMs = 50;
// Steps of a build between two looks at the clock.
constexpr qint64 kStepsPerLook = 256;

// From this many nodes on, a change of selection repaints the canvas once.
constexpr qsizetype kManyNodes = 64;

// The enclosing groups of a task that the project holds; a damaged parent chain ends.
template <class Visit>
void forEachAncestor(const Project *project, const TaskProtocolMTG *task, Visit visit)
{
    // Outlines are shallow: a short list searched in place, without a set made for every node.
    QVarLengthArray<qint64, 16> seen;
    qint64 father = task->father();
    while (father != -1 && std::find(seen.cbegin(), seen.cend(), father) == seen.cend()) {
        seen.append(father);
        const TaskProtocolMTG *parent = project->taskFromID(father);
        if (!parent)
            return;
        if (!visit(parent))
            return;
        father = parent->father();
    }
}

} // namespace

int &NetworkDiagramOrganizer::progressAfterMs()
{
    static int ms = 300;
    return ms;
}

int &NetworkDiagramOrganizer::remeasureAtOnceUpTo()
{
    static int count = 1000;
    return count;
}

NetworkDiagramOrganizer::NetworkDiagramOrganizer(QObject *parent) : QObject(parent) {}

NetworkDiagramOrganizer::~NetworkDiagramOrganizer()
{
    stopWatchingChanges();
    stopObservingTaskNotices();
    removeNotifications();
    stopObservingSettings();
    // The scene frees the nodes it shows; the nodes of tasks inside a collapsed group and those
    // set aside for reuse are in no scene, so they go here.
    QSet<NDTaskView *> unshown;
    for (NDTaskView *view : std::as_const(taskViews)) {
        if (!view->scene())
            unshown.insert(view);
    }
    for (NDTaskView *view : std::as_const(m_spareNodes)) {
        if (!view->scene())
            unshown.insert(view);
    }
    taskViews.clear();
    taskIDViews.clear();
    m_spareNodes.clear();
    m_cells.clear();
    qDeleteAll(unshown);
}

Project *NetworkDiagramOrganizer::project() const
{
    return m_document ? m_document->project() : nullptr;
}

void NetworkDiagramOrganizer::setDocument(VLDocument *document)
{
    if (document != m_document) {
        // A build of another document is no build of this one.
        m_built = false;
        m_suspended = false;
        stopWatchingChanges();
    }
    stopObservingSettings();
    stopObservingTaskNotices();
    m_document = document;
    removeNotifications();
    if (!document)
        return;
    observeSettings();
    observeTaskNotices();
    addNotifications();
}

void NetworkDiagramOrganizer::observeTaskNotices()
{
    // One listener for every node, shown or away: a return finds it in place, and an edit made away
    // costs one note of the tasks it names.
    m_taskNoticeObserver = new QObject(this);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const char *name : {"ChangeTask", "RefreshSideInfoViews", "ChangeTaskStartDateObject",
                             "ChangeTaskEndDateObject", "ChangeTaskDurationObject", "ChangeCompleted",
                             "RefreshAssignment"}) {
        center.addObserver(m_taskNoticeObserver, QString::fromLatin1(name),
                           [this](const Notification &n) { taskNoticeHeard(n); });
    }
}

void NetworkDiagramOrganizer::stopObservingTaskNotices()
{
    if (!m_taskNoticeObserver)
        return;
    NotificationCenter::defaultCenter().removeObserver(m_taskNoticeObserver);
    // It may be the one delivering now.
    m_taskNoticeObserver->deleteLater();
    m_taskNoticeObserver = nullptr;
}

void NetworkDiagramOrganizer::taskNoticeHeard(const Notification &n)
{
    if (!n.isForDocument(m_document) || !m_built)
        return;
    Project *p = project();
    if (!p)
        return;
    const bool named = n.namesList() || n.object.canConvert<qint64>();
    if (m_suspended) {
        m_changedWhileSuspended = true;
        if (m_everyNodeStaleAway)
            return;
        if (!named) {
            m_everyNodeStaleAway = true;
            m_staleAway.clear();
            return;
        }
        for (qint64 id : n.identifiers())
            m_staleAway.insert(id);
        return;
    }
    if (!m_observing)
        return;
    checkRelationsSoon();
    // A relation added or taken away lays the diagram out again, as soon as the plan may be walked.
    if (p->relations().size() != m_builtRelationCount) {
        if (!p->blockOperation())
            drawTasksAndConnectsWithSavedSelected(true);
        return;
    }
    if (!named) {
        refreshNodesInPlace(nullptr);
        return;
    }
    const QList<qint64> ids = n.identifiers();
    const QSet<qint64> changed(ids.cbegin(), ids.cend());
    refreshNodesInPlace(&changed);
}

quint64 NetworkDiagramOrganizer::relationsFingerprint() const
{
    const Project *p = project();
    if (!p)
        return 0;
    // Independent of the hash's order: a sum of one mixed value per relation and its two ends.
    quint64 sum = 0;
    for (const Relation *relation : p->relations()) {
        if (relation)
            sum += qHashMulti(0x9e3779b9u, relation->uniqueID(), relation->from(), relation->to());
    }
    return sum;
}

void NetworkDiagramOrganizer::checkRelationsSoon()
{
    // A relation the model adds or re-ends on its own may come with no notice that names it (nothing
    // re-dated): once the edit's turn is over, the relations are compared with those the build drew.
    if (m_relationsCheckPending)
        return;
    m_relationsCheckPending = true;
    QTimer::singleShot(0, this, [this] {
        m_relationsCheckPending = false;
        Project *p = project();
        if (!m_observing || m_suspended || !m_built || !p || p->blockOperation())
            return;
        if (relationsFingerprint() != m_builtRelations)
            drawTasksAndConnectsWithSavedSelected(true);
    });
}

void NetworkDiagramOrganizer::observeSettings()
{
    ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    if (!settings)
        return;
    m_settingsObserver = new QObject(this);
    for (const QString &key : {QStringLiteral("durationFormat"), QStringLiteral("effortUnitConversions"),
                               QStringLiteral("timeOfDay")}) {
        settings->addSafeObserverWithObserver(m_settingsObserver, key, ObservingOption::New,
                                              [this](const ObservedChange &change) {
                                                  for (NDTaskView *view : std::as_const(taskViews))
                                                      view->settingsChanged(change.keyPath);
                                              });
    }
    if (const std::shared_ptr<CriticalPaths> &critical = settings->criticalPath()) {
        critical->addSafeObserverWithObserver(m_settingsObserver, QStringLiteral("enabled"), ObservingOption::New,
                                              [this](const ObservedChange &) { criticalPathDisplayChanged(); });
    }
}

void NetworkDiagramOrganizer::stopObservingSettings()
{
    // Deleting the observer leaves every registry it is in.
    delete m_settingsObserver;
    m_settingsObserver = nullptr;
}

void NetworkDiagramOrganizer::post(const QString &name, const QVariant &object) const
{
    NotificationCenter::defaultCenter().postNotification(name, object, m_document);
}

// ---- rebuild ----

void NetworkDiagramOrganizer::setAsideNodes()
{
    if (diagramView) {
        if (NetworkDiagramConnectOrganizer *connects = diagramView->existingConnectOrganizer())
            connects->forgetDrag();
        // Nodes that a rebuild hides or drops leave the canvas each at once.
        diagramView->settleIndex();
    }
    // Kept by task: the build takes back each node whose task it shows again with the same kind. A
    // node whose title is being edited goes now, editor and all, before the layout starts.
    m_spareNodes = std::move(taskIDViews);
    taskIDViews.clear();
    m_spareNodes.removeIf([this](const std::pair<const qint64 &, NDTaskView *&> &entry) {
        if (!entry.second->titleEditor())
            return false;
        discardNode(entry.second);
        return true;
    });
    taskViews.clear();
    m_cells.clear();
}

NDTaskView *NetworkDiagramOrganizer::nodeForTask(const TaskProtocolMTG *task)
{
    NDTaskView *view = m_spareNodes.take(task->uniqueID());
    if (view) {
        const bool sameKind = task->isGroup()       ? dynamic_cast<NDGroup *>(view) != nullptr
                              : task->isMileStone() ? dynamic_cast<NDMilestone *>(view) != nullptr
                                                    : dynamic_cast<NDTask *>(view) != nullptr;
        if (sameKind) {
            view->prepareForReuse();
            return view;
        }
        discardNode(view);
    }
    if (task->isGroup())
        return new NDGroup;
    if (task->isMileStone())
        return new NDMilestone;
    return new NDTask;
}

void NetworkDiagramOrganizer::discardNode(NDTaskView *view)
{
    if (diagramView) {
        if (NetworkDiagramConnectOrganizer *connects = diagramView->existingConnectOrganizer())
            connects->dropLinesOf(view);
    }
    view->clearFocus();
    if (view->scene())
        view->scene()->removeItem(view);
    // A rebuild may start in a node's own handler: the node goes once that handler is done.
    view->deleteLater();
}

void NetworkDiagramOrganizer::discardSpareNodes()
{
    for (NDTaskView *view : std::as_const(m_spareNodes))
        discardNode(view);
    m_spareNodes.clear();
}

void NetworkDiagramOrganizer::drawTaskViews(bool savedSelected)
{
    // A build asked for while the diagram is away (printing it) leaves it away, observing nothing.
    const bool away = m_suspended;
    m_built = true;
    m_suspended = false;
    stopWatchingChanges();
    buildNodes(savedSelected);
    if (m_buildCancelled) {
        m_built = false;
        if (away)
            suspend();
        return;
    }
    if (const Project *p = project())
        m_builtRelationCount = p->relations().size();
    m_builtRelations = relationsFingerprint();
    if (away)
        suspend();
}

bool NetworkDiagramOrganizer::buildGoesOn()
{
    if (m_buildCancelled)
        return false;
    if (!m_report || ++m_buildSteps % kStepsPerLook != 0)
        return true;
    if (!m_report(m_buildSteps))
        m_buildCancelled = true;
    return !m_buildCancelled;
}

bool NetworkDiagramOrganizer::buildForShowing()
{
    // Asked again while its own progress turns the loop: the build under way shows it.
    if (m_building)
        return true;
    const Project *p = project();
    QWidget *window = diagramViewController ? diagramViewController->window() : nullptr;
    // About two steps of the walk per task, then one per task for its relation lines and one for
    // its group lines.
    WorkProgress progress(window, QStringLiteral("DiagramBuildProgress"),
                          TQLocalized::string(QStringLiteral("Network Diagram")),
                          TQLocalized::string(QStringLiteral("Laying out the network diagram…")),
                          p ? 4 * qint64(p->tasks().size()) : 0, progressAfterMs());
    const QList<qint64> before = m_document ? m_document->editingOrganizer()->selectedTaskID() : QList<qint64>();
    const NetworkDiagramSettings::SameFormatsScope sameFormats;
    drawReporting([&progress](qint64 done) { return progress.step(done); }, true);
    // A Cancel taken while the last lines were drawn: the diagram does not show either. The events
    // heard meanwhile start no build of their own.
    m_building = true;
    const bool heard = progress.finish();
    m_building = false;
    if (!heard && !m_buildCancelled) {
        m_buildCancelled = true;
        abandonBuild(before);
    }
    return !std::exchange(m_buildCancelled, false);
}

bool NetworkDiagramOrganizer::buildReporting(const std::function<bool(qint64 done)> &report)
{
    // A stopped build takes itself down.
    drawReporting(report, false);
    return !std::exchange(m_buildCancelled, false);
}

void NetworkDiagramOrganizer::drawReporting(const std::function<bool(qint64)> &report, bool savedSelected)
{
    m_report = report;
    m_buildSteps = 0;
    m_buildCancelled = false;
    drawTasksAndConnectsWithSavedSelected(savedSelected);
    m_report = nullptr;
}

void NetworkDiagramOrganizer::abandonBuild(const QList<qint64> &selection)
{
    if (diagramView) {
        diagramView->settleIndex();
        if (NetworkDiagramConnectOrganizer *connects = diagramView->existingConnectOrganizer())
            connects->removeAllConnections();
    }
    for (NDTaskView *view : std::as_const(taskViews))
        discardNode(view);
    discardSpareNodes();
    taskViews.clear();
    taskIDViews.clear();
    m_cells.clear();
    rowsCount = 0;
    columnsCount = 0;
    contentSize.reset();
    m_built = false;
    if (m_document)
        m_document->editingOrganizer()->selectedTaskID() = selection;
}

void NetworkDiagramOrganizer::buildNodes(bool savedSelected)
{
    ++m_buildCount;
    forgetRemeasure();
    rowsCount = 0;
    columnsCount = 0;
    setAsideNodes();
    const QList<qint64> before = m_document ? m_document->editingOrganizer()->selectedTaskID() : QList<qint64>();
    if (!savedSelected && m_document)
        m_document->editingOrganizer()->selectedTaskID().clear();
    Project *p = project();
    if (p)
        layoutTaskViews(p->projectTasks());
    if (m_buildCancelled) {
        abandonBuild(before);
        return;
    }
    discardSpareNodes();
    if (diagramView) {
        if (NetworkDiagramConnectOrganizer *connects = diagramView->existingConnectOrganizer())
            connects->dropLinesOffTheDiagram();
    }
    frameAllNodes();
    if (!p)
        return;
    // A kept selection holds only what the diagram still shows.
    QList<qint64> &kept = m_document->editingOrganizer()->selectedTaskID();
    kept.removeIf([this](qint64 id) { return !taskIDViews.contains(id); });
    const QList<qint64> selection = kept;
    QList<NDTaskView *> marked;
    marked.reserve(selection.size());
    for (qint64 id : selection)
        marked.append(taskIDViews.value(id));
    setNodesSelected(marked, true);
    if (!marked.isEmpty())
        marked.last()->focusAndReveal();
    // A selection the rebuild emptied is announced too, so the window's commands that need a
    // selection follow.
    if (selection.isEmpty() && !before.isEmpty())
        announceSelection();
}

void NetworkDiagramOrganizer::announceSelection()
{
    if (!m_document)
        return;
    // The window follows the announcement, as it follows every view's.
    post(QStringLiteral("ChangedSelectedTask"), QVariant::fromValue(m_document->editingOrganizer()->selectedTaskID()));
}

void NetworkDiagramOrganizer::drawTasksAndConnectsWithSavedSelected(bool savedSelected)
{
    // A build turning the event loop for its progress is not started again from inside.
    if (m_building)
        return;
    m_building = true;
    const QList<qint64> before = m_document ? m_document->editingOrganizer()->selectedTaskID() : QList<qint64>();
    drawTaskViews(savedSelected);
    if (!diagramView || m_buildCancelled) {
        m_building = false;
        return;
    }
    NetworkDiagramConnectOrganizer *connects = diagramView->connectOrganizer();
    connects->drawRelationConnections();
    if (!m_buildCancelled)
        connects->drawGroupConnections();
    m_building = false;
    if (m_buildCancelled) {
        abandonBuild(before);
        return;
    }
    // The lines take the selection of their ends.
    for (NDTaskView *view : std::as_const(taskViews)) {
        if (!view->selected())
            continue;
        for (QList<NetworkDiagramConnect *> *list : {&view->fromConnections, &view->toConnections}) {
            for (NetworkDiagramConnect *connect : *list)
                connect->selected = true;
        }
    }
}

void NetworkDiagramOrganizer::layoutTaskViews(const QList<TaskProtocolMTG *> &tasks)
{
    Project *p = project();
    if (!p)
        return;
    m_taskNotDrawing.clear();
    const QList<TaskProtocolMTG *> sorted = p->tasksSortedByPosition(tasks);
    // A link whose other end the project cannot resolve (a damaged file) counts for nothing.
    auto hasPredecessor = [p](const TaskProtocolMTG *task) {
        for (const Relation *relation : task->toMeRelationsObjectsArray()) {
            if (p->taskFromID(relation->from()))
                return true;
        }
        return false;
    };
    QList<TaskProtocolMTG *> roots;
    for (TaskProtocolMTG *task : sorted) {
        if (task->father() != -1 || hasPredecessor(task))
            continue;
        const auto *group = dynamic_cast<const Group *>(task);
        if (!group || group->collapsedInUIND() || group->allChildren().isEmpty()) {
            roots.append(task);
            continue;
        }
        bool outside = false;
        for (const TaskProtocolMTG *child : p->taskObjectsWithTaskIDs(group->allChildren().values())) {
            for (const Relation *relation : child->toMeRelationsObjectsArray()) {
                const TaskProtocolMTG *predecessor = p->taskFromID(relation->from());
                if (!predecessor)
                    continue;
                if (!predecessor->fathers().contains(child->father())) {
                    outside = true;
                    break;
                }
            }
            if (outside)
                break;
        }
        if (outside)
            m_taskNotDrawing.append(task);
        else
            roots.append(task);
    }
    for (TaskProtocolMTG *root : roots) {
        if (m_buildCancelled)
            return;
        placeTaskView(root, rowsCount, 0, false);
    }
    for (TaskProtocolMTG *group : std::as_const(m_taskNotDrawing)) {
        if (m_buildCancelled)
            return;
        if (!taskIDViews.contains(group->uniqueID()))
            placeTaskView(group, rowsCount, 0, false);
    }
    // What no root reaches (tasks on a relation loop, their successors and groups) still gets its
    // node: each begins a band of its own from its outermost group that has none yet.
    for (TaskProtocolMTG *task : sorted) {
        if (m_buildCancelled)
            return;
        if (taskIDViews.contains(task->uniqueID()))
            continue;
        TaskProtocolMTG *start = task;
        forEachAncestor(p, task, [&](const TaskProtocolMTG *ancestor) {
            if (!taskIDViews.contains(ancestor->uniqueID()))
                start = const_cast<TaskProtocolMTG *>(ancestor);
            return true;
        });
        placeTaskView(start, rowsCount, 0, false);
        if (!taskIDViews.contains(task->uniqueID()))
            placeTaskView(task, rowsCount, 0, false);
    }
}

void NetworkDiagramOrganizer::placeTaskView(TaskProtocolMTG *task, int row, int column, bool advance)
{
    QList<PlaceCall> stack;
    stack.append(PlaceCall{PlaceCall::Place, task, row, column, advance});
    while (!stack.isEmpty()) {
        if (!buildGoesOn())
            return;
        const PlaceCall call = stack.takeLast();
        placeOne(call, stack);
    }
}

void NetworkDiagramOrganizer::placeOne(const PlaceCall &call, QList<PlaceCall> &stack)
{
    Project *p = project();
    TaskProtocolMTG *task = call.task;
    if (!task || !p)
        return;
    if (call.kind == PlaceCall::Successor) {
        const qint64 father = task->father();
        TaskProtocolMTG *group = father == -1 ? nullptr : p->taskFromID(father);
        if (group && !taskIDViews.contains(father))
            stack.append(PlaceCall{PlaceCall::Place, group, call.row, call.column, false});
        else
            stack.append(PlaceCall{PlaceCall::Place, task, call.row, call.column, true});
        return;
    }
    if (taskIDViews.contains(task->uniqueID()))
        return;

    NDTaskView *view = nodeForTask(task);

    int r = call.row;
    if (task->father() != -1) {
        if (NDTaskView *parentView = taskIDViews.value(task->father()))
            r = std::max(parentView->row(), call.row);
    }
    bool drawn = true;
    forEachAncestor(p, task, [&](const TaskProtocolMTG *ancestor) {
        const auto *group = dynamic_cast<const Group *>(ancestor);
        if (group && group->collapsedInUIND()) {
            drawn = false;
            return false;
        }
        return true;
    });
    view->setDrawing(drawn);
    if (!drawn && view->scene())
        view->scene()->removeItem(view);
    view->setDiagramView(diagramView);
    view->setTask(task);

    int c = call.column;
    if (drawn) {
        if (call.advance)
            c = call.column + 1;
        while (m_cells.contains(cellIndex(c, r)))
            ++r;
        rowsCount = std::max(rowsCount, r + 1);
        columnsCount = std::max(columnsCount, c + 1);
        view->setCell(c, r);
        m_cells.insert(cellIndex(c, r), view);
    }
    taskIDViews.insert(task->uniqueID(), view);
    taskViews.append(view);

    // Pushed in reverse, so that they run in order: successors (highest outline position first),
    // then the children in outline order.
    QList<PlaceCall> next;
    QList<std::pair<qint64, TaskProtocolMTG *>> successors;
    for (const Relation *relation : task->fromMeRelationsObjectsArray()) {
        if (TaskProtocolMTG *successor = p->taskFromID(relation->to()))
            successors.append({successor->currentPosition(), successor});
    }
    std::stable_sort(successors.begin(), successors.end(),
                     [](const auto &a, const auto &b) { return a.first > b.first; });
    for (const auto &[position, successor] : successors)
        next.append(PlaceCall{PlaceCall::Successor, successor, r, c, true});
    if (const auto *group = dynamic_cast<const Group *>(task)) {
        for (TaskProtocolMTG *child : p->tasksSortedByPosition(group->allChildren().values()))
            next.append(PlaceCall{PlaceCall::Place, child, r, c, true});
    }
    for (qsizetype i = next.size() - 1; i >= 0; --i)
        stack.append(next.at(i));
}

// ---- framing ----

void NetworkDiagramOrganizer::frameNode(NDTaskView *view)
{
    const qreal h = view->size().height();
    view->setOrigin(QPointF(leftIndent + columnPitch() * view->column(),
                            maxHeightView * view->row() + (maxHeightView - h) / 2.0));
}

void NetworkDiagramOrganizer::frameAllNodes()
{
    // Every shown node knows its height as soon as it is built: the grid is framed from the shown
    // nodes alone, whichever node comes last.
    qreal tallest = 0.0;
    for (NDTaskView *view : std::as_const(taskViews)) {
        if (view->drawing())
            tallest = std::max(tallest, view->size().height());
    }
    if (!taskViews.isEmpty())
        maxHeightView = tallest + 2.0 * topIndent;
    for (NDTaskView *view : std::as_const(taskViews)) {
        if (!view->drawing())
            continue;
        frameNode(view);
        if (diagramView && view->scene() != diagramView)
            diagramView->addItem(view);
    }
    contentSize = QSizeF(columnPitch() * columnsCount, maxHeightView * rowsCount);
    resizeDiagramView(contentSize->width(), contentSize->height());
}

void NetworkDiagramOrganizer::updateRowHeight(NDTaskView *changedView)
{
    qreal tallest = 0.0;
    for (NDTaskView *view : std::as_const(taskViews)) {
        if (view->drawing())
            tallest = std::max(tallest, view->size().height());
    }
    const qreal newHeight = tallest + 2.0 * topIndent;
    if (qFuzzyCompare(newHeight, maxHeightView)) {
        // The grid stays: only the node that changed is centred in its row again.
        if (changedView && changedView->drawing() && changedView->scene())
            frameNode(changedView);
        return;
    }
    maxHeightView = newHeight;
    for (NDTaskView *view : std::as_const(taskViews)) {
        if (view->drawing())
            frameNode(view);
    }
    contentSize = QSizeF(columnPitch() * columnsCount, maxHeightView * rowsCount);
    resizeDiagramView(contentSize->width(), contentSize->height());
}

void NetworkDiagramOrganizer::resizeDiagramView(qreal width, qreal height)
{
    if (scrollView) {
        const QRectF visible = scrollView->visibleRect();
        height = std::max(height, visible.height() - 20.0);
        width = std::max(width, visible.width());
    }
    if (diagramView)
        diagramView->setSceneRect(QRectF(0, 0, width, height));
}

// ---- requests and changes ----

void NetworkDiagramOrganizer::handle(const Notification &n,
                                     void (NetworkDiagramOrganizer::*handler)(const Notification &))
{
    if (!n.isForDocument(m_document) || !project())
        return;
    (this->*handler)(n);
}

void NetworkDiagramOrganizer::addNotifications()
{
    removeNotifications();
    m_observing = true;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    const struct
    {
        const char *name;
        void (NetworkDiagramOrganizer::*handler)(const Notification &);
    } observed[] = {
        {"IsTransformTask", &NetworkDiagramOrganizer::isTransformTask},
        {"WillSelectAssignments", &NetworkDiagramOrganizer::selectAssignments},
        {"WillClearAssignments", &NetworkDiagramOrganizer::clearAssignments},
        {"WillDeleteAssignments", &NetworkDiagramOrganizer::deleteAssignments},
        {"WillConnectTasks", &NetworkDiagramOrganizer::connectTasks},
        {"WillDisconnectTasks", &NetworkDiagramOrganizer::disconnectTasks},
        {"WillUndo", &NetworkDiagramOrganizer::undo},
        {"WillRedo", &NetworkDiagramOrganizer::redo},
        {"GConnectTask", &NetworkDiagramOrganizer::projectChangeRelation},
        {"PConnectTasks", &NetworkDiagramOrganizer::projectChangeRelation},
        {"PDidNewTask", &NetworkDiagramOrganizer::projectAddTask},
        {"PDidDeleteTask", &NetworkDiagramOrganizer::projectDeleteTask},
    };
    for (const auto &entry : observed) {
        const auto handler = entry.handler;
        center.addObserver(static_cast<QObject *>(this), QString::fromLatin1(entry.name),
                           [this, handler](const Notification &n) { handle(n, handler); });
    }
    center.addObserver(static_cast<QObject *>(this), QStringLiteral("UndoManagerAddChanges"), [this](const Notification &n) {
        if (n.isForDocument(m_document))
            checkRelationsSoon();
    });
    // A relation added or taken away lays the diagram out again.
    for (const char *name : {"ChangeRelationsCount", "RemoveRelation"}) {
        center.addObserver(static_cast<QObject *>(this), QString::fromLatin1(name), [this](const Notification &n) {
            Project *p = project();
            if (n.isForDocument(m_document) && p && !p->blockOperation()
                && p->relations().size() != m_builtRelationCount)
                drawTasksAndConnectsWithSavedSelected(true);
        });
    }
    // The chart carries out selection requests while it is shown; while the diagram is, it does.
    center.addObserver(static_cast<QObject *>(this), QStringLiteral("SelectTask"), [this](const Notification &n) {
        if (!n.isForDocument(m_document) || !project())
            return;
        const QList<qint64> wanted = n.object.metaType() == QMetaType::fromType<QList<qint64>>()
                                         ? n.object.value<QList<qint64>>()
                                         : QList<qint64>();
        const bool hadSelection = !m_document->editingOrganizer()->selectedTaskID().isEmpty();
        deselectTaskViews(false);
        m_document->editingOrganizer()->setSelectedTaskID({});
        QList<NDTaskView *> marked;
        for (qint64 id : wanted) {
            if (NDTaskView *view = taskIDViews.value(id))
                marked.append(view);
        }
        setNodesSelected(marked, true, false);
        if (hadSelection || !marked.isEmpty())
            announceSelection();
    });
}

void NetworkDiagramOrganizer::suspend()
{
    removeNotifications();
    if (m_suspended || !m_document)
        return;
    m_suspended = true;
    // Observers left on the settings would be asked on every re-date while the diagram is away.
    stopObservingSettings();
    m_settingsAtSuspend = settingsSeen();
    m_suspendedProject = project();
    m_suspendedGeneration = graphgeneration::current();
    m_suspendedChangeCount = m_document->changeCount();
    m_changedWhileSuspended = false;
    m_structureChangedAway = false;
    m_everyNodeStaleAway = false;
    m_staleAway.clear();
    // The task notices note which nodes changed; this listener hears the rest, and stops at the first
    // change of the plan's structure, after which the diagram is built anew anyway.
    stopWatchingChanges();
    m_changeWatcher = new QObject(this);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // A step's snapshot taken before an edit changes nothing: the edit announces what it changes, and an
    // undo that gives back another structure renews the structure's generation or the project.
    for (const char *name : {"PDidUndo", "PDidRedo", "PDidNewTask", "PDidDeleteTask", "ChangeRelationsCount",
                             "RemoveRelation", "ChangeRelation", "IsTransformTask", "ReloadAllInGanttView",
                             "ReloadAllRowsInGanttView", "ChangeResourcesCount"}) {
        center.addObserver(m_changeWatcher, QString::fromLatin1(name),
                           [this](const Notification &n) { changeHeardWhileAway(n); });
    }
}

void NetworkDiagramOrganizer::changeHeardWhileAway(const Notification &n)
{
    if (n.document && !n.isForDocument(m_document))
        return;
    m_changedWhileSuspended = true;
    static const QSet<QString> structural{
        QStringLiteral("PDidNewTask"), QStringLiteral("PDidDeleteTask"), QStringLiteral("ChangeRelationsCount"),
        QStringLiteral("RemoveRelation"), QStringLiteral("IsTransformTask"), QStringLiteral("ReloadAllInGanttView")};
    const bool listed = n.object.metaType() == QMetaType::fromType<QList<qint64>>();
    // A re-dating pass names the arrows it moved in a list; one relation changed alone may have
    // changed its kind.
    if (structural.contains(n.name) || (n.name == QLatin1String("ChangeRelation") && !listed)) {
        m_structureChangedAway = true;
        NotificationCenter::defaultCenter().removeObserver(m_changeWatcher);
        return;
    }
    if (n.name == QLatin1String("ChangeRelation"))
        return;
    // An undo or redo that kept the project in place names the items whose values it gave back, in the
    // rows' reload before it, and the task it selects.
    if (n.name == QLatin1String("PDidUndo") || n.name == QLatin1String("PDidRedo")) {
        if (!m_everyNodeStaleAway) {
            for (qint64 id : n.identifiers())
                m_staleAway.insert(id);
        }
        return;
    }
    if (n.name == QLatin1String("ReloadAllRowsInGanttView") && n.object.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariant tasks = n.object.toMap().value(QStringLiteral("tasks"));
        if (tasks.metaType() == QMetaType::fromType<QList<qint64>>()) {
            if (!m_everyNodeStaleAway) {
                for (qint64 id : tasks.value<QList<qint64>>())
                    m_staleAway.insert(id);
            }
            return;
        }
    }
    // What changed is not named: every node compares its values.
    m_everyNodeStaleAway = true;
    m_staleAway.clear();
}

bool NetworkDiagramOrganizer::resume()
{
    if (!m_suspended)
        return false;
    m_suspended = false;
    stopWatchingChanges();
    const bool sameStructure = m_built && m_document && !m_structureChangedAway && project() == m_suspendedProject
                               && graphgeneration::current() == m_suspendedGeneration;
    if (!sameStructure)
        return false;
    const SettingsSeen now = settingsSeen();
    SettingsSeen shownBefore = m_settingsAtSuspend;
    // Only the critical-path switch differs: the lines and nodes repaint, as when it is switched in view.
    const bool criticalSwitched = shownBefore.criticalPathEnabled != now.criticalPathEnabled;
    shownBefore.criticalPathEnabled = now.criticalPathEnabled;
    if (!(shownBefore == now))
        return false;
    observeSettings();
    if (criticalSwitched)
        criticalPathDisplayChanged();
    addNotifications();
    const bool countChanged = m_document->changeCount() != m_suspendedChangeCount;
    if (m_changedWhileSuspended || countChanged) {
        // An edit heard of by its count alone may have changed any node.
        const bool everyNode = m_everyNodeStaleAway || (countChanged && m_staleAway.isEmpty());
        refreshNodesInPlace(everyNode ? nullptr : &m_staleAway);
        // Critical marks and colours are read when painted: they may have moved on nodes whose
        // texts did not.
        if (diagramView)
            diagramView->update();
    }
    m_staleAway.clear();
    showListedSelection();
    return true;
}

void NetworkDiagramOrganizer::showListedSelection()
{
    const QList<qint64> &list = m_document->editingOrganizer()->selectedTaskID();
    const QSet<qint64> listed(list.cbegin(), list.cend());
    QList<NDTaskView *> changed;
    for (NDTaskView *view : std::as_const(taskViews)) {
        if (view->selected() != (view->viewID() && listed.contains(*view->viewID())))
            changed.append(view);
    }
    if (changed.isEmpty())
        return;
    const bool many = changed.size() > kManyNodes && diagramView;
    for (NDTaskView *view : std::as_const(changed)) {
        view->setSelected(!view->selected());
        if (many)
            view->markLinesSelected();
        else
            view->showSelection();
    }
    if (many)
        diagramView->update();
    // As a build shows a selection: its last node in view.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        if (NDTaskView *view = taskIDViews.value(list.at(i))) {
            view->focusAndReveal();
            break;
        }
    }
}

bool NetworkDiagramOrganizer::refreshNode(NDTaskView *view, QList<NDTaskView *> &taller)
{
    if (!view || !view->drawing())
        return false;
    const qreal before = view->size().height();
    if (!view->refreshValues())
        return false;
    if (!qFuzzyCompare(before, view->size().height()))
        taller.append(view);
    return true;
}

void NetworkDiagramOrganizer::refreshNodesInPlace(const QSet<qint64> *taskIDs)
{
    QList<NDTaskView *> views;
    if (taskIDs) {
        // A group shows what its members add up to: it is refreshed with them.
        QSet<qint64> groups;
        const Project *p = project();
        views.reserve(taskIDs->size());
        for (qint64 id : *taskIDs) {
            if (NDTaskView *view = taskIDViews.value(id))
                views.append(view);
            const TaskProtocolMTG *task = p ? p->taskFromID(id) : nullptr;
            qint64 father = task ? task->father() : -1;
            while (father != -1 && !taskIDs->contains(father) && !groups.contains(father)) {
                groups.insert(father);
                const TaskProtocolMTG *parent = p->taskFromID(father);
                father = parent ? parent->father() : -1;
            }
        }
        for (qint64 id : std::as_const(groups)) {
            if (NDTaskView *view = taskIDViews.value(id))
                views.append(view);
        }
    } else {
        views = taskViews;
    }
    // Many nodes (a re-date of a long chain): those painted take their new texts now; the others
    // show no text yet, and only their height may change, so they are measured in idle turns after
    // the diagram shows. One painted before its turn makes its texts from the task then.
    const bool later = views.size() > remeasureAtOnceUpTo();
    const NetworkDiagramSettings::SameFormatsScope sameFormats;
    QList<NDTaskView *> taller;
    bool changed = false;
    for (NDTaskView *view : std::as_const(views)) {
        if (later && view->drawing() && !view->rowsReady()) {
            if (view->viewID())
                m_remeasureQueue.append(*view->viewID());
            continue;
        }
        changed = refreshNode(view, taller) || changed;
    }
    followRefreshedNodes(taller, changed);
    if (!m_remeasureQueue.isEmpty())
        scheduleRemeasure();
}

void NetworkDiagramOrganizer::followRefreshedNodes(const QList<NDTaskView *> &taller, bool changed)
{
    if (!taller.isEmpty()) {
        qreal tallest = 0.0;
        for (NDTaskView *view : std::as_const(taskViews)) {
            if (view->drawing())
                tallest = std::max(tallest, view->size().height());
        }
        const qreal rowHeight = tallest + 2.0 * topIndent;
        if (!qFuzzyCompare(rowHeight, maxHeightView)) {
            maxHeightView = rowHeight;
            for (NDTaskView *view : std::as_const(taskViews)) {
                if (view->drawing())
                    frameNode(view);
            }
            contentSize = QSizeF(columnPitch() * columnsCount, maxHeightView * rowsCount);
            resizeDiagramView(contentSize->width(), contentSize->height());
        } else {
            for (NDTaskView *view : std::as_const(taller))
                frameNode(view);
        }
    }
    // The critical path may have moved with the dates: nodes and lines read it when painted.
    if (changed && diagramView)
        diagramView->update();
}

void NetworkDiagramOrganizer::scheduleRemeasure()
{
    if (m_remeasureScheduled)
        return;
    m_remeasureScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_remeasureScheduled = false;
        remeasureSlice();
    });
}

void NetworkDiagramOrganizer::remeasureSlice()
{
    // A share small enough that input and paints go on between turns.
    constexpr qint64 kSliceMs = 20;
    // Without its plan (the window closing) a node has nothing to measure.
    if (!project()) {
        forgetRemeasure();
        return;
    }
    QElapsedTimer clock;
    clock.start();
    const NetworkDiagramSettings::SameFormatsScope sameFormats;
    QList<NDTaskView *> taller;
    bool changed = false;
    while (m_remeasureNext < m_remeasureQueue.size()) {
        changed = refreshNode(taskIDViews.value(m_remeasureQueue.at(m_remeasureNext++)), taller) || changed;
        if (m_remeasureNext % 64 == 0 && clock.elapsed() >= kSliceMs)
            break;
    }
    if (m_remeasureNext >= m_remeasureQueue.size())
        forgetRemeasure();
    followRefreshedNodes(taller, changed);
    if (!m_remeasureQueue.isEmpty())
        scheduleRemeasure();
}

void NetworkDiagramOrganizer::forgetRemeasure()
{
    m_remeasureQueue.clear();
    m_remeasureNext = 0;
}

NetworkDiagramOrganizer::SettingsSeen NetworkDiagramOrganizer::settingsSeen() const
{
    SettingsSeen seen;
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    if (!settings)
        return seen;
    seen.timeOfDay = settings->timeOfDay();
    seen.effortUnitConversions = settings->effortUnitConversions();
    seen.durationFormat = settings->durationFormat();
    if (const std::shared_ptr<CriticalPaths> &critical = settings->criticalPath()) {
        seen.criticalPath = critical.get();
        seen.criticalPathEnabled = critical->enabled();
    }
    return seen;
}

void NetworkDiagramOrganizer::stopWatchingChanges()
{
    if (!m_changeWatcher)
        return;
    NotificationCenter::defaultCenter().removeObserver(m_changeWatcher);
    // It may be the one delivering now.
    m_changeWatcher->deleteLater();
    m_changeWatcher = nullptr;
}

void NetworkDiagramOrganizer::removeNotifications()
{
    m_observing = false;
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

void NetworkDiagramOrganizer::isTransformTask(const Notification &n)
{
    bool ok = false;
    n.object.toLongLong(&ok);
    if (ok)
        drawTasksAndConnectsWithSavedSelected(true);
}

void NetworkDiagramOrganizer::selectAssignments(const Notification &n)
{
    m_document->editingOrganizer()->selectAssignments(n.object.toLongLong());
}

void NetworkDiagramOrganizer::deleteAssignments(const Notification &n)
{
    m_document->editingOrganizer()->deleteAssignments(n.object.toLongLong());
}

void NetworkDiagramOrganizer::clearAssignments(const Notification &)
{
    m_document->editingOrganizer()->clearAssignments();
}

void NetworkDiagramOrganizer::connectTasks(const Notification &n)
{
    if (m_document->editingOrganizer()->connectSelectedTasksWithConnectType(n.object.toULongLong()))
        drawTasksAndConnectsWithSavedSelected(false);
}

void NetworkDiagramOrganizer::disconnectTasks(const Notification &)
{
    if (m_document->editingOrganizer()->disconnectTasks())
        drawTasksAndConnectsWithSavedSelected(false);
}

void NetworkDiagramOrganizer::undo(const Notification &)
{
    m_document->editingOrganizer()->undo();
    drawTasksAndConnectsWithSavedSelected(false);
}

void NetworkDiagramOrganizer::redo(const Notification &)
{
    m_document->editingOrganizer()->redo();
    drawTasksAndConnectsWithSavedSelected(false);
}

void NetworkDiagramOrganizer::projectChangeRelation(const Notification &)
{
    // A drag between two nodes rebuilds itself once the relation is made, keeping the selection.
    if (project()->blockOperation())
        return;
    drawTasksAndConnectsWithSavedSelected(false);
}

void NetworkDiagramOrganizer::projectDeleteTask(const Notification &)
{
    drawTasksAndConnectsWithSavedSelected(false);
}

void NetworkDiagramOrganizer::projectAddTask(const Notification &n)
{
    drawTasksAndConnectsWithSavedSelected(false);
    std::optional<qint64> chosen;
    if (n.object.metaType() == QMetaType::fromType<QList<qint64>>()) {
        const QList<qint64> ids = n.object.value<QList<qint64>>();
        if (!ids.isEmpty())
            chosen = ids.last();
    } else {
        bool ok = false;
        const qint64 single = n.object.toLongLong(&ok);
        if (ok)
            chosen = single;
    }
    if (!chosen)
        return;
    if (NDTaskView *view = taskIDViews.value(*chosen)) {
        view->setSelected(true);
        view->selectionChanged();
        view->focusAndReveal();
    }
}

void NetworkDiagramOrganizer::addTaskAfterSelected(int kind)
{
    Project *p = project();
    if (!p)
        return;
    const QList<qint64> selection = m_document->editingOrganizer()->selectedTaskID();
    NDTaskView *anchor = nullptr;
    if (!selection.isEmpty()) {
        p->setLastTaskEditedID(selection.last());
        anchor = taskIDViews.value(selection.last());
    }
    const TaskProtocolMTG *anchorTask = anchor ? anchor->task() : nullptr;
    post(QStringLiteral("UndoManagerAddChanges"));
    // The task and its link are one step: the link's own snapshot is not taken under the lock.
    p->lockDrawing();
    p->setBlockOperation(true);
    qint64 newID = -1;
    if (anchorTask) {
        const qint64 anchorID = anchorTask->uniqueID();
        newID = p->addNewTask(kind, anchorID);
        Relation::createDefaultFrom(anchorID, newID, m_document);
    } else {
        newID = p->addNewTask(kind, -1);
    }
    p->setBlockOperation(false);
    p->unlockDrawing();
    post(QStringLiteral("SelectTask"), QVariant::fromValue(QList<qint64>{newID}));
    post(QStringLiteral("PDidNewTask"), newID);
    if (Project *current = project())
        current->calculatingCriticalPath(true);
}

void NetworkDiagramOrganizer::deleteSelectedTasks()
{
    Project *p = project();
    if (!p)
        return;
    const QList<qint64> selection = m_document->editingOrganizer()->selectedTaskID();
    if (selection.isEmpty())
        return;
    p->setLastTaskEditedID(selection.last());
    post(QStringLiteral("UndoManagerAddChanges"));
    const QList<qint64> order = p->reversedTaskIDsSortedByPosition(selection);
    p->lockDrawing();
    p->setBlockOperation(true);
    for (qsizetype i = 0; i < order.size(); ++i) {
        p->setBlockCalculatingCriticalPath(i + 1 != order.size());
        // A child goes with its group: one removed earlier in the list is passed over.
        if (p->taskFromID(order.at(i)))
            p->removeTask(order.at(i));
    }
    p->setBlockCalculatingCriticalPath(false);
    p->setBlockOperation(false);
    p->unlockDrawing();
    // The outline's tree held the removed tasks: it is rebuilt before anyone reads it.
    m_document->editingOrganizer()->refreshTreeTasks();
    post(QStringLiteral("PDidDeleteTask"));
    if (Project *current = project())
        current->calculatingCriticalPath(true);
}

void NetworkDiagramOrganizer::deselectTaskViews(bool announce)
{
    if (!m_document)
        return;
    const QList<qint64> snapshot = m_document->editingOrganizer()->selectedTaskID();
    QList<NDTaskView *> marked;
    for (qint64 id : snapshot) {
        if (NDTaskView *view = taskIDViews.value(id))
            marked.append(view);
    }
    setNodesSelected(marked, false, announce);
}

void NetworkDiagramOrganizer::setNodesSelected(const QList<NDTaskView *> &views, bool selected, bool announce)
{
    if (!m_document || views.isEmpty())
        return;
    QSet<qint64> ids;
    ids.reserve(views.size());
    // Many nodes at once (select all) are marked, with their lines, and the canvas repaints once,
    // rather than each node and line asking for its own repaint.
    const bool many = views.size() > kManyNodes && diagramView;
    for (NDTaskView *view : views) {
        view->setSelected(selected);
        if (many)
            view->markLinesSelected();
        else
            view->showSelection();
        if (view->viewID())
            ids.insert(*view->viewID());
    }
    if (many)
        diagramView->update();
    // One walk over the list, however many nodes changed.
    QList<qint64> &list = m_document->editingOrganizer()->selectedTaskID();
    list.removeIf([&ids](qint64 id) { return ids.contains(id); });
    if (selected) {
        for (NDTaskView *view : views) {
            if (view->viewID() && ids.remove(*view->viewID()))
                list.append(*view->viewID());
        }
    }
    if (announce)
        announceSelection();
}

void NetworkDiagramOrganizer::criticalPathDisplayChanged()
{
    if (diagramView) {
        if (NetworkDiagramConnectOrganizer *connects = diagramView->existingConnectOrganizer())
            connects->redrawAllLayers();
    }
    for (NDTaskView *view : std::as_const(taskViews)) {
        if (view->drawing())
            view->update();
    }
}
