#include "editing/UndoRedoManager.h"

#include "document/SharedRecordSerializingFactory.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/CriticalPaths.h"
#include "platform/MemoryShortage.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"


namespace {
const QString kAddChanges = QStringLiteral("UndoManagerAddChanges");
const QString kAddToBuffer = QStringLiteral("UndoManagerAddProjectToBuffer");
const QString kMoveBuffer = QStringLiteral("UndoManagerMoveBufferProjectToList");
const QString kCleanBuffer = QStringLiteral("UndoManagerCleanBuffer");
const QString kLock = QStringLiteral("RefreshLockAllDrawNotifications");

// Whether two views list the same items.
bool sameItems(const QHash<qint64, TaskProtocolMTG *> &a, const QHash<qint64, TaskProtocolMTG *> &b)
{
    if (a.size() != b.size())
        return false;
    for (auto it = a.keyBegin(); it != a.keyEnd(); ++it) {
        if (!b.contains(*it))
            return false;
    }
    return true;
}

// Document change kinds.
constexpr int kChangeDone = 0;
constexpr int kChangeUndone = 1;
constexpr int kChangeRedone = 5;
} // namespace

UndoRedoManager::UndoRedoManager(const QString &projectName, VLDocument *document)
    : m_document(document), m_projectName(projectName), m_recordMemo(std::make_unique<SharedRecordMemo>())
{
    addNotifications();
    changeButtonStatus();
    const UserDefaults &defaults = UserDefaults::standardUserDefaults();
    if (defaults.contains(kUndoBudgetKey)) {
        const qint64 megabytes = defaults.integerForKey(kUndoBudgetKey);
        if (megabytes > 0)
            m_budget = std::size_t(megabytes) << 20;
    }
}

void UndoRedoManager::setMemoryBudget(std::size_t bytes)
{
    m_budget = bytes;
    keepWithinBudget();
}

std::size_t UndoRedoManager::heldBytes() const
{
    std::size_t total = 0;
    for (const auto *list : {&m_undoArr, &m_redoArr}) {
        for (const auto &step : *list)
            total += step->heldBytes;
    }
    return total;
}

// A step's records that later steps share stay with them: dropping the oldest frees at most what it
// was charged, and the charges of the steps kept bound what the history holds.
void UndoRedoManager::keepWithinBudget()
{
    std::size_t held = heldBytes();
    size_t dropped = 0;
    while (held > m_budget && m_undoArr.size() - dropped > 1) {
        held -= m_undoArr[dropped]->heldBytes;
        ++dropped;
    }
    if (dropped > 0)
        m_undoArr.erase(m_undoArr.begin(), m_undoArr.begin() + qsizetype(dropped));
}

UndoRedoManager::~UndoRedoManager()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

void UndoRedoManager::addNotifications()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, kAddChanges, [this](const Notification &n) { addChangesNotificationFired(n); });
    center.addObserver(this, kAddToBuffer, [this](const Notification &n) { addProjectToBufferNotificationFired(n); });
    center.addObserver(this, kMoveBuffer, [this](const Notification &n) { moveBufferProjectToListNotificationFired(n); });
    center.addObserver(this, kCleanBuffer, [this](const Notification &n) { removeBufferNotificationFired(n); });
    center.addObserver(this, kLock, [this](const Notification &n) { refreshLockAllNotifs(n); });
}

bool UndoRedoManager::isOwn(const Notification &notification) const
{
    return notification.isForDocument(m_document);
}

std::unique_ptr<UndoObject> UndoRedoManager::takeSnapshot(bool storePosition)
{
    Project *project = m_document ? m_document->project() : nullptr;
    if (!project)
        return nullptr;
    auto step = std::make_unique<UndoObject>();
    step->projectSnapshot = ProjectSnapshot::take(m_document, m_recordMemo.get());
    if (!step->projectSnapshot)
        return nullptr;
    step->heldBytes = step->projectSnapshot->heldBytes();
    // The step carries the view position of the moment before the change.
    if (storePosition) {
        const GanttViewInterface *chart = m_document->ganttView();
        const std::optional<QPointF> offset = chart ? chart->scrollOffset() : std::nullopt;
        if (offset && m_document->projectSettings())
            m_document->projectSettings()->setPosition(*offset);
    }
    // A document without a data container has an empty cache: none is made for it.
    if (const DataContainer *container = m_document->existingDataContainer())
        step->dict = container->dateHoursDictionary();
    step->changedTaskID = project->lastTaskEditedID();
    step->contentState = m_document->contentState();
    return step;
}

bool UndoRedoManager::recordEveryItemAhead()
{
    if (m_lock || m_buffer || m_coveredDepth > 0 || !m_recordMemo->isEmpty() || !m_document)
        return true;
    // Taken and let go: what stays is the memo's records, which the next snapshot compares with the
    // items and shares where they did not change.
    if (MemoryShortage::run([this] {
            MemoryShortage::probe(MemoryShortage::Stage::Snapshot);
            ProjectSnapshot::take(m_document, m_recordMemo.get());
        }))
        return true;
    // Some records made, some not: none stays.
    m_recordMemo = std::make_unique<SharedRecordMemo>();
    return false;
}

void UndoRedoManager::changeButtonStatus()
{
    if (m_lock)
        return;
    m_undoEnabled = !m_undoArr.empty();
    m_redoEnabled = !m_redoArr.empty();
}

std::unique_ptr<UndoObject> UndoRedoManager::snapshotForSingleChange()
{
    if (m_lock || m_buffer || m_coveredDepth > 0)
        return nullptr;
    return takeSnapshot(true);
}

void UndoRedoManager::recordStep(std::unique_ptr<UndoObject> step)
{
    if (!step)
        return;
    m_undoArr.push_back(std::move(step));
    m_redoArr.clear();
    keepWithinBudget();
    changeButtonStatus();
    m_document->updateChangeCount(kChangeDone);
}

void UndoRedoManager::addChangesNotificationFired(const Notification &notification)
{
    if (!isOwn(notification) || m_lock)
        return;
    // A change in several steps is under way: its snapshot covers this one.
    if (m_buffer || m_coveredDepth > 0)
        return;
    recordStep(takeSnapshot(true));
}

void UndoRedoManager::addProjectToBufferNotificationFired(const Notification &notification)
{
    if (!isOwn(notification) || m_lock)
        return;
    m_buffer = takeSnapshot(true);
}

void UndoRedoManager::moveBufferProjectToListNotificationFired(const Notification &notification)
{
    if (!isOwn(notification) || m_lock)
        return;
    if (m_buffer)
        m_undoArr.push_back(std::move(m_buffer));
    m_buffer.reset();
    m_redoArr.clear();
    keepWithinBudget();
    changeButtonStatus();
    m_document->updateChangeCount(kChangeDone);
}

void UndoRedoManager::removeBufferNotificationFired(const Notification &notification)
{
    if (!isOwn(notification) || m_lock)
        return;
    m_buffer.reset();
}

void UndoRedoManager::refreshLockAllNotifs(const Notification &notification)
{
    if (!isOwn(notification))
        return;
    m_lock = notification.object.toBool();
}

bool UndoRedoManager::restoreProjectWithUndoObject(UndoObject &step, const UndoObject *present,
                                                   std::optional<SnapshotChanges> *changes)
{
    if (changes)
        changes->reset();
    const ProjectSnapshot *presentState = present ? present->projectSnapshot.get() : nullptr;
    if (!step.projectSnapshot || !step.projectSnapshot->restoreInto(m_document, presentState, changes))
        return false;
    if (DataContainer *container = m_document->existingDataContainer())
        container->setDateHoursDictionary(step.dict);
    else if (!step.dict.isEmpty())
        m_document->dataContainer()->setDateHoursDictionary(step.dict);
    return true;
}

void UndoRedoManager::step(std::vector<std::unique_ptr<UndoObject>> &from,
                           std::vector<std::unique_ptr<UndoObject>> &to, int changeKind, const QString &didName)
{
    if (m_lock || from.empty() || !m_document)
        return;
    std::unique_ptr<UndoObject> present = takeSnapshot(false);
    if (!present)
        return;
    std::unique_ptr<UndoObject> restored = std::move(from.back());
    from.pop_back();
    const std::optional<qint64> changedTaskID = restored->changedTaskID;
    const quint64 restoredState = restored->contentState;
    const Project *projectBefore = m_document->project();
    const QHash<qint64, TaskProtocolMTG *> shownBefore = projectBefore->tasks();
    // The item-by-item list is worked out only where the chart can use it: with the critical path
    // shown, or no chart rows, every row reloads anyway, and the list costs a walk over every item.
    std::optional<SnapshotChanges> changes;
    const bool rowsUseChanges = rowsTakeChanges();
    if (!restoreProjectWithUndoObject(*restored, present.get(), rowsUseChanges ? &changes : nullptr)) {
        // Nothing was replaced: the step stays where it was.
        if (restored->projectSnapshot)
            from.push_back(std::move(restored));
        changeButtonStatus();
        return;
    }
    to.push_back(std::move(present));
    changeButtonStatus();
    m_document->contentRestored(changeKind, restoredState);

    NotificationCenter &center = NotificationCenter::defaultCenter();
    // A project kept in place with the same items shown keeps its outline tree.
    const bool sameOutline =
        m_document->project() == projectBefore && m_document->project()->tasks().isSharedWith(shownBefore);
    const QVariant changedOnly =
        changedRows(changes, sameOutline || sameItems(m_document->project()->tasks(), shownBefore), sameOutline);
    center.postNotification(QStringLiteral("ReloadAllRowsInGanttView"), changedOnly, m_document);
    if (ProjectOrganizer *organizer = m_document->editingOrganizer(); organizer && !sameOutline)
        organizer->rebuildTreeThroughRows();
    // The outline's rows stay when its tree did: the notice had their cells show anew.
    if (GanttTableInterface *table = m_document->ganttTableViewController(); table && !(sameOutline && changedOnly.isValid()))
        table->reloadData();
    dropRemovedFromSelection();
    if (changedTaskID) {
        const QVariant ids = QVariant::fromValue(QList<qint64>{*changedTaskID});
        // A redone delete names a task that is gone: nothing to select or scroll to.
        const bool present = m_document->project()->taskFromID(*changedTaskID) != nullptr;
        if (present)
            center.postNotification(QStringLiteral("SelectTask"), ids, m_document);
        center.postNotification(didName, ids, m_document);
        if (present)
            center.postNotification(QStringLiteral("MoveRowToVisibleRect"), ids, m_document);
        center.postNotification(QStringLiteral("ReloadAllResourceView"), QVariant(), m_document);
    } else {
        center.postNotification(didName, QVariant(), m_document);
    }
}

// A step that took tasks away (an add undone, a delete redone) must not leave them selected: the
// commands would stay enabled on tasks that are gone and do nothing.
void UndoRedoManager::dropRemovedFromSelection()
{
    ProjectOrganizer *organizer = m_document->editingOrganizer();
    const Project *project = m_document->project();
    if (!organizer || !project)
        return;
    const QList<qint64> &selection = organizer->selectedTaskID();
    QList<qint64> kept;
    kept.reserve(selection.size());
    for (qint64 id : selection) {
        if (project->taskFromID(id))
            kept.append(id);
    }
    if (kept.size() == selection.size())
        return;
    organizer->setSelectedTaskID(kept);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"),
                                                         QVariant::fromValue(kept), m_document);
}

// With the chart's rows in place and nothing drawn from the whole plan shown (the critical path
// colours every row by a pass over all of it), the chart refreshes only the rows and connectors of
// what the step changed; otherwise it reloads them all.
bool UndoRedoManager::rowsTakeChanges() const
{
    if (!m_document->rowOrganizer())
        return false;
    const ProjectSettings *settings = m_document->projectSettings();
    return settings && !(settings->criticalPath() && settings->criticalPath()->enabled());
}

QVariant UndoRedoManager::changedRows(const std::optional<SnapshotChanges> &changes, bool sameItemsShown,
                                      bool outlineKept) const
{
    if (!changes || !sameItemsShown || !rowsTakeChanges())
        return {};
    QVariantMap rows;
    rows.insert(QStringLiteral("tasks"), QVariant::fromValue(changes->taskIDs));
    rows.insert(QStringLiteral("relations"), QVariant::fromValue(changes->relationIDs));
    // The outline's tree stays as it is (the project kept in place).
    rows.insert(QStringLiteral("outlineKept"), outlineKept);
    return rows;
}

void UndoRedoManager::undo()
{
    step(m_undoArr, m_redoArr, kChangeUndone, QStringLiteral("PDidUndo"));
}

void UndoRedoManager::redo()
{
    step(m_redoArr, m_undoArr, kChangeRedone, QStringLiteral("PDidRedo"));
}

void UndoRedoManager::dropLastRedo()
{
    if (m_lock || m_redoArr.empty())
        return;
    m_redoArr.pop_back();
    changeButtonStatus();
}

// --- one bulk edit's step ------------------------------------------------------------------------

UndoStep::UndoStep(VLDocument *document)
    : m_document(document), m_manager(document ? document->existingUndoManager() : nullptr)
{
    if (!m_manager)
        return;
    m_snapshot = m_manager->snapshotForSingleChange();
    m_manager->beginCoveredEdit();
}

UndoStep::~UndoStep()
{
    if (m_manager)
        m_manager->endCoveredEdit();
}

void UndoStep::commit(bool changed)
{
    if (!m_manager)
        return;
    m_manager->endCoveredEdit();
    UndoRedoManager *manager = m_manager;
    m_manager = nullptr;
    if (changed && m_snapshot)
        manager->recordStep(std::move(m_snapshot));
}
