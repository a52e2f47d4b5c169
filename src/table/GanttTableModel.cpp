/*
 * Presents the organizer's tree of tasks as a Qt item model and moves tasks by drag and drop. An
 * index carries a task's ID, not a pointer; each access looks up the node in the organizer and the
 * task in the project, so an index whose task has gone yields nothing. Reading a cell for display
 * starts observing its task, and a change comes back as dataChanged, at once or gathered until a
 * running pass has ended. A drop saves the state for undo, moves the tasks, rebuilds the tree,
 * reloads and then keeps or discards the undo step.
 */
#include "table/GanttTableModel.h"

#include "document/VLDocument.h"
#include "editing/BranchTreeProject.h"
#include "editing/ProjectOrganizer.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"
#include "table/GanttTableColumns.h"
#include "table/TableCellEditor.h"

#include <QMimeData>

#include <algorithm>
#include <atomic>
#include <vector>

namespace {
// Gives each model in the process its own number, by which a model recognises drags that began in
// itself.
std::atomic<quint64> nextSerial{1};

// Where every task stands in the outline: a drop that leaves this unchanged changed nothing.
QHash<qint64, QPair<qint64, qint64>> outlinePlaces(const Project *project)
{
    // From a task's ID to its position and its father's ID. Two such maps, taken before and after
    // a move, are compared as a whole.
    QHash<qint64, QPair<qint64, qint64>> places;
    places.reserve(qsizetype(project->allTasks().size()));
    for (const auto &[id, task] : project->allTasks())
        places.insert(id, {task->currentPosition(), task->father()});
    return places;
}
} // namespace

GanttTableModel::GanttTableModel(QObject *parent) : QAbstractItemModel(parent), m_serial(nextSerial++)
{
    // The document is read when the notification arrives, so setDocument need not register again.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("RedatePassEnded"), [this](const Notification &n) {
        if (n.isForDocument(m_document))
            announceRowsChangedInPass();
    });
}

GanttTableModel::~GanttTableModel()
{
    // The registered lambda holds this object's address and must not be called once it is gone.
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

void GanttTableModel::setDocument(VLDocument *document)
{
    beginResetModel();
    m_document = document;
    // All three stores are keyed by task ID and were filled from the former document, where the
    // same number may mean another task.
    m_rowCache.clear();
    m_observed.clear();
    m_changedInPass.clear();
    endResetModel();
}

ProjectOrganizer *GanttTableModel::organizer() const
{
    return m_document ? m_document->editingOrganizer() : nullptr;
}

// Unlike setDocument this keeps m_changedInPass, so rows gathered during a running pass are still
// announced when it ends.
void GanttTableModel::reload()
{
    beginResetModel();
    m_rowCache.clear();
    m_observed.clear();
    endResetModel();
}

// --- tree ------------------------------------------------------------------------------------------

const QList<BranchTreeProject *> *GanttTableModel::siblings(const BranchTreeProject *node) const
{
    if (!node)
        return nullptr;
    // A nested node stands in its parent's list, a top-level one in the organizer's. The result
    // points into the tree itself and holds until that is next changed.
    if (const BranchTreeProject *parent = node->parent())
        return parent->children() ? &*parent->children() : nullptr;
    const ProjectOrganizer *o = organizer();
    return o ? &o->objectsTree() : nullptr;
}

int GanttTableModel::rowOf(BranchTreeProject *node) const
{
    const QList<BranchTreeProject *> *list = siblings(node);
    if (!list || node->taskID() < 0)
        return -1;
    // Identifiers only: a node may outlive its task until the tree is rebuilt (an ungroup frees the
    // group before the outline hears of it).
    const qint64 id = node->taskID();
    // The cached row is a hint, believed only if this very node stands there. With A, B, C cached
    // as 0, 1, 2 and A gone, C's row 2 is past the end; the scan below stores 0 for B and 1 for C,
    // and B is then found without another.
    const int cached = m_rowCache.value(id, -1);
    if (cached >= 0 && cached < list->size() && list->at(cached) == node)
        return cached;
    // The tree changed since: number this sibling list again, once for all its members.
    int found = -1;
    for (int i = 0; i < list->size(); ++i) {
        const BranchTreeProject *sibling = list->at(i);
        if (sibling && sibling->taskID() >= 0)
            m_rowCache.insert(sibling->taskID(), i);
        if (sibling == node)
            found = i;
    }
    return found;
}

// The answer -1 stands for no task, and the rest of the model treats negative IDs that way.
qint64 GanttTableModel::taskID(const QModelIndex &index)
{
    return index.isValid() ? qint64(index.internalId()) : -1;
}

BranchTreeProject *GanttTableModel::node(const QModelIndex &index) const
{
    const ProjectOrganizer *o = organizer();
    return o && index.isValid() ? o->nodeForTask(taskID(index)) : nullptr;
}

TaskProtocolMTG *GanttTableModel::task(const QModelIndex &index) const
{
    // The project answers, never the node: its task may already be gone.
    const Project *project = m_document ? m_document->project() : nullptr;
    // Both have to know the ID: a task outside the tree has no row, and a node left over from a
    // freed task has nothing to show.
    return project && node(index) ? project->taskFromID(taskID(index)) : nullptr;
}

QModelIndex GanttTableModel::indexForTask(qint64 taskID, int column) const
{
    const ProjectOrganizer *o = organizer();
    BranchTreeProject *n = o ? o->nodeForTask(taskID) : nullptr;
    // While m_accessReload is false this method, index and rowCount all answer as for an empty
    // outline; they have to agree, or a view would ask for rows it cannot get.
    if (!n || !m_accessReload)
        return {};
    const int row = rowOf(n);
    return row < 0 ? QModelIndex() : createIndex(row, column, quintptr(taskID));
}

QModelIndex GanttTableModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!m_accessReload || row < 0 || column < 0 || column >= columnCount())
        return {};
    const QList<BranchTreeProject *> *list = nullptr;
    if (parent.isValid()) {
        const BranchTreeProject *p = node(parent);
        list = p && p->children() ? &*p->children() : nullptr;
    } else if (const ProjectOrganizer *o = organizer()) {
        list = &o->objectsTree();
    }
    if (!list || row >= list->size() || !list->at(row) || list->at(row)->taskID() < 0)
        return {};
    const qint64 id = list->at(row)->taskID();
    // Noted in passing, so that a later parent or indexForTask call finds the row without a scan.
    m_rowCache.insert(id, row);
    return createIndex(row, column, quintptr(id));
}

QModelIndex GanttTableModel::parent(const QModelIndex &child) const
{
    const BranchTreeProject *n = node(child);
    BranchTreeProject *p = n ? n->parent() : nullptr;
    if (!p || p->taskID() < 0)
        return {};
    const int row = rowOf(p);
    // Parents are given in column 0, the one column whose indexes have children in rowCount and
    // hasChildren.
    return row < 0 ? QModelIndex() : createIndex(row, 0, quintptr(p->taskID()));
}

int GanttTableModel::rowCount(const QModelIndex &parent) const
{
    if (!m_accessReload)
        return 0;
    if (parent.isValid()) {
        if (parent.column() != 0)
            return 0;
        const BranchTreeProject *p = node(parent);
        // Children count only for a group, and a group whose list is missing counts as empty.
        return p && p->group() && p->children() ? int(p->children()->size()) : 0;
    }
    const ProjectOrganizer *o = organizer();
    return o ? int(o->objectsTree().size()) : 0;
}

int GanttTableModel::columnCount(const QModelIndex &) const
{
    return GanttTableColumns::count();
}

bool GanttTableModel::hasChildren(const QModelIndex &parent) const
{
    if (!parent.isValid())
        return rowCount() > 0;
    const BranchTreeProject *p = node(parent);
    // True for an empty group as well, so a view can mark it as a group although rowCount gives 0.
    return parent.column() == 0 && p && p->group();
}

// --- cells -----------------------------------------------------------------------------------------

void GanttTableModel::observe(TaskProtocolMTG *task) const
{
    const qint64 id = task->uniqueID();
    const auto found = m_observed.constFind(id);
    // The pointer is compared too: a task object put in place of another under the same ID, as by
    // an undo, has no observers yet and gets its own.
    if (found != m_observed.constEnd() && found.value() == task)
        return;
    m_observed.insert(id, task);
    // data() is const, yet the callback has to emit signals. It captures the ID and not the task,
    // so the row is looked up when the change arrives.
    auto *self = const_cast<GanttTableModel *>(this);
    for (const QString &keyPath : GanttTableColumns::observedKeyPaths()) {
        task->addSafeObserverWithObserver(self, keyPath, ObservingOptions::New,
                                          [self, id](const ObservedChange &) { self->taskChanged(id); });
    }
}

void GanttTableModel::refreshColumns(const QStringList &identifiers)
{
    QList<int> columns;
    for (int column = 0; column < columnCount(); ++column)
        if (identifiers.contains(GanttTableColumns::identifier(column)))
            columns.append(column);
    if (columns.isEmpty())
        return;
    // The span may take in columns nobody named: for columns 2 and 5 it announces 2 to 5, which
    // costs some repainting but needs one signal per parent.
    const auto [first, last] = std::minmax_element(columns.cbegin(), columns.cend());
    // One announcement per parent, for the span of columns; the tree is walked once.
    QList<QModelIndex> parents{QModelIndex()};
    while (!parents.isEmpty()) {
        const QModelIndex parent = parents.takeLast();
        const int rows = rowCount(parent);
        // An empty group gets onto the list through hasChildren, and rows - 1 would make an
        // invalid index of it.
        if (rows == 0)
            continue;
        emit dataChanged(index(0, *first, parent), index(rows - 1, *last, parent), {Qt::DisplayRole});
        for (int row = 0; row < rows; ++row) {
            const QModelIndex child = index(row, 0, parent);
            if (hasChildren(child))
                parents.append(child);
        }
    }
}

void GanttTableModel::taskChanged(qint64 taskID)
{
    // A pass changes several values of each task it re-dates: each row is announced once, at its end.
    if (const Project *project = m_document ? m_document->project() : nullptr; project && project->isPassRunning()) {
        // A set, so a task whose start, end and length all change is kept once.
        m_changedInPass.insert(taskID);
        return;
    }
    const QModelIndex first = indexForTask(taskID, 0);
    // The whole row, since one value may show in several cells. A task no longer in the tree gives
    // an invalid index and no signal.
    if (first.isValid())
        emit dataChanged(first, first.siblingAtColumn(columnCount() - 1));
}

void GanttTableModel::announceRowsChangedInPass()
{
    // Emptied before anything is emitted: a change noted while views react goes into a fresh set
    // and is not lost or repeated.
    const QSet<qint64> changed = std::exchange(m_changedInPass, {});
    if (changed.isEmpty())
        return;
    // A pass re-dates runs of neighbouring rows: one announcement per run of rows under one parent,
    // where a view works out the rectangle of every cell of each row announced alone.
    struct Row
    {
        QModelIndex parent;
        QModelIndex index;
    };
    std::vector<Row> rows;
    rows.reserve(size_t(changed.size()));
    for (qint64 id : changed) {
        // Tasks that left the tree during the pass have no row and drop out here.
        if (const QModelIndex first = indexForTask(id, 0); first.isValid())
            rows.push_back({first.parent(), first});
    }
    // Brings rows of one parent together in ascending order, which the search for runs below
    // depends on.
    std::sort(rows.begin(), rows.end(), [](const Row &a, const Row &b) {
        return a.parent != b.parent ? a.parent < b.parent : a.index.row() < b.index.row();
    });
    const int lastColumn = columnCount() - 1;
    for (size_t i = 0; i < rows.size();) {
        size_t j = i;
        // Rows 3, 4, 5 and 8 under one parent make two runs, 3 to 5 and 8 alone. A different
        // parent ends a run even if the row numbers go on.
        while (j + 1 < rows.size() && rows[j + 1].parent == rows[i].parent
               && rows[j + 1].index.row() <= rows[j].index.row() + 1)
            ++j;
        emit dataChanged(rows[i].index, rows[j].index.siblingAtColumn(lastColumn));
        i = j + 1;
    }
}

QVariant GanttTableModel::data(const QModelIndex &index, int role) const
{
    TaskProtocolMTG *t = task(index);
    if (!t)
        return {};
    const QString column = GanttTableColumns::identifier(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
    case MeasuredTextRole: {
        // A fit of a column measures every row; watching each measured task would make every later
        // re-date announce every row of the plan.
        if (role != MeasuredTextRole)
            observe(t);
        // The column's editor is asked first; where there is none, or it gives no text, the
        // read-only text is shown. An empty text from the editor counts as an answer.
        if (const TableCellEditor *editor = TableCellEditors::editorForColumn(column)) {
            if (const std::optional<QString> text = editor->displayText(m_document, t->uniqueID()))
                return *text;
        }
        return GanttTableColumns::readOnlyText(column, m_document, t);
    }
    case Qt::ForegroundRole: {
        const QColor color = GanttTableColumns::textColor(column, m_document, t);
        // An invalid variant tells the delegate to use the palette's text colour.
        return color.isValid() ? QVariant(color) : QVariant();
    }
    case Qt::FontRole:
        return m_document ? QVariant(m_document->dataContainer()->fontForTaskInfoLabels(t)) : QVariant();
    case TaskIDRole:
        return t->uniqueID();
    case HasNotesRole:
        // The delegate draws a note cell from this role without asking for its text, so the task
        // has to be observed here too.
        observe(t);
        return !t->notes().isEmpty();
    default:
        return {};
    }
}

QVariant GanttTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return GanttTableColumns::title(section);
    // The identifier does not depend on the language, unlike the title, and so suits code that has
    // to recognise a column.
    if (role == Qt::UserRole)
        return GanttTableColumns::identifier(section);
    return {};
}

Qt::ItemFlags GanttTableModel::flags(const QModelIndex &index) const
{
    // The invalid index is the outline itself, which must accept drops for tasks to land between
    // top-level rows.
    if (!index.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    // Only a group takes tasks among its children; over any other row a drop goes above or below it.
    if (const BranchTreeProject *n = node(index); n && n->group())
        result |= Qt::ItemIsDropEnabled;
    const TableCellEditor *editor = TableCellEditors::editorForColumn(GanttTableColumns::identifier(index.column()));
    // Matches createEditor in the delegate, which gives no widget for a popover column.
    if (editor && !editor->opensPopover())
        result |= Qt::ItemIsEditable;
    return result;
}

// --- rows added and removed one at a time ------------------------------------------------------------

bool GanttTableModel::removeTaskRow(qint64 taskID)
{
    // True when the views were told of the removal row by row. After false the branch, if there
    // was one, is gone from the tree all the same, but no view has heard of it.
    ProjectOrganizer *o = organizer();
    BranchTreeProject *n = o ? o->nodeForTask(taskID) : nullptr;
    if (!n)
        return false;
    const int row = rowOf(n);
    const QModelIndex parentIndex = n->parent() ? indexForTask(n->parent()->taskID()) : QModelIndex();
    // Without a row, or with a parent that has no index, there is nothing valid to announce.
    if (row < 0 || !m_accessReload || (n->parent() && !parentIndex.isValid())) {
        o->removeBranch(n);
        m_rowCache.clear();
        return false;
    }
    // Has to come before the tree changes, while row still names the task; the siblings behind it
    // move up by one afterwards, so the cache is dropped before views ask again.
    beginRemoveRows(parentIndex, row, row);
    o->removeBranch(n);
    m_rowCache.clear();
    endRemoveRows();
    return true;
}

// --- drag and drop ---------------------------------------------------------------------------------

QStringList GanttTableModel::mimeTypes() const
{
    return {kDragType, kDragSourceType};
}

QMimeData *GanttTableModel::mimeData(const QModelIndexList &indexes) const
{
    QList<qint64> ids;
    QSet<qint64> seen;
    // A selected row may arrive as one index per column. The set reduces these to one ID, and the
    // list keeps the order in which the rows came.
    for (const QModelIndex &index : indexes) {
        const qint64 id = taskID(index);
        if (id >= 0 && !seen.contains(id) && task(index)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    // Given no data, the view starts no drag.
    if (ids.isEmpty())
        return nullptr;
    auto *data = new QMimeData;
    data->setData(kDragType, KeyedArchiver::archivedDataWithRootObject(ArchiveValue::fromInt64List(ids)));
    data->setData(kDragSourceType, QByteArray::number(m_serial));
    return data;
}

QList<qint64> GanttTableModel::draggedTaskIDs(const QMimeData *data) const
{
    // A drag from another model is refused by its serial, because its IDs could name different
    // tasks here.
    if (!data || !m_document || !m_document->project() || data->data(kDragSourceType) != QByteArray::number(m_serial))
        return {};
    const QByteArray archive = data->data(kDragType);
    if (archive.isEmpty())
        return {};
    const KeyedClassRegistry registry;
    const ArchiveValue root = KeyedUnarchiver::unarchivedRootObject(archive, registry);
    QList<qint64> ids;
    for (const ArchiveValue &value : root.toList()) {
        // Entries that are no numbers are skipped, as are tasks deleted since the drag began, so
        // the callers can rely on each ID having a task.
        if (value.isNumber() && m_document->project()->taskFromID(value.toInt64()))
            ids.append(value.toInt64());
    }
    return ids;
}

QList<TaskProtocolMTG *> GanttTableModel::dropSiblings(const QModelIndex &parent) const
{
    // The rows as the outline shows them, each task looked up afresh: a list of task objects kept
    // beside the tree may still hold one the project has freed.
    const QList<BranchTreeProject *> *nodes = nullptr;
    if (parent.isValid()) {
        const BranchTreeProject *p = node(parent);
        nodes = p && p->group() && p->children() ? &*p->children() : nullptr;
    } else if (const ProjectOrganizer *o = organizer()) {
        nodes = &o->objectsTree();
    }
    const Project *project = m_document ? m_document->project() : nullptr;
    QList<TaskProtocolMTG *> tasks;
    if (!nodes || !project)
        return tasks;
    tasks.reserve(nodes->size());
    for (const BranchTreeProject *n : *nodes) {
        if (TaskProtocolMTG *t = n ? project->taskFromID(n->taskID()) : nullptr)
            tasks.append(t);
    }
    return tasks;
}

// Asked repeatedly during a drag, and once more by dropMimeData, so it changes nothing. A row of
// -1 means the pointer is on an item or on the free area, not between two rows.
bool GanttTableModel::canDropMimeData(const QMimeData *data, Qt::DropAction, int row, int,
                                     const QModelIndex &parent) const
{
    const QList<qint64> ids = draggedTaskIDs(data);
    if (ids.isEmpty())
        return false;
    if (parent.isValid() && parent.column() != 0)
        return false;
    // Tasks are never dropped onto a row; a drop on the outline as a whole goes to the end.
    if (row == -1)
        return !parent.isValid();
    const QSet<qint64> dragged(ids.cbegin(), ids.cend());
    // Into a dragged branch, also an empty dragged group: a branch never goes inside itself.
    if (const TaskProtocolMTG *target = task(parent)) {
        if (dragged.contains(target->uniqueID()))
            return false;
        // The dragged task may be any ancestor of the target, not just its direct parent.
        for (qint64 ancestor : target->fathers()) {
            if (dragged.contains(ancestor))
                return false;
        }
    } else if (parent.isValid()) {
        return false;
    }
    const QList<TaskProtocolMTG *> list = dropSiblings(parent);
    // The task the dragged ones are placed against: the one now at row, or the last when the drop
    // is past the end.
    const TaskProtocolMTG *reference = list.isEmpty() ? nullptr : (row < list.size() ? list[row] : list.last());
    if (!reference)
        return true;
    // A task that is itself moving cannot mark the place. With A, B, C and B dragged, row 1 is
    // refused; row 2 is allowed with C as the mark.
    if (dragged.contains(reference->uniqueID()))
        return false;
    for (qint64 ancestor : reference->fathers()) {
        if (dragged.contains(ancestor))
            return false;
    }
    return true;
}

bool GanttTableModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                                  const QModelIndex &parent)
{
    // Checked again because the project may have changed since the last question; past this point
    // the document, the project and at least one dragged task exist.
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    Project *project = m_document->project();
    const QList<qint64> ids = draggedTaskIDs(data);
    const QSet<qint64> dragged(ids.cbegin(), ids.cend());
    const QList<TaskProtocolMTG *> list = dropSiblings(parent);
    qint64 referenceID = -1;
    bool after = true;
    if (row != -1) {
        // An empty group has no child to place against, so the group itself becomes the reference.
        const TaskProtocolMTG *reference = list.isEmpty() ? task(parent) : (row < list.size() ? list[row] : list.last());
        if (!reference)
            return false;
        referenceID = reference->uniqueID();
        // Among three tasks, row 1 means before the second and row 3 after the third. For an empty
        // group 0 >= 0 gives after.
        after = row >= list.size();
    } else {
        // A drop on the outline as a whole goes after the last top-level task; after is still true
        // from its declaration.
        if (list.isEmpty())
            return false;
        referenceID = list.last()->uniqueID();
    }
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // This map and the undo buffer both have to be taken before moveTasks, or they would hold the
    // state after the move.
    const auto before = outlinePlaces(project);
    center.postNotification(QStringLiteral("UndoManagerAddProjectToBuffer"), QVariant(), m_document);
    if (row != -1) {
        const TaskProtocolMTG *group = task(parent);
        // Announced while parent still fits the tree; the rebuild below may give its rows new
        // places.
        if (group && group->isGroup() && group->collapsedInUI())
            emit expandBeforeDrop(parent);
    }
    project->moveTasks(dragged, referenceID, after);
    const bool changed = outlinePlaces(project) != before;
    // The tree has to follow the project before the reload, which makes the views read it again.
    if (ProjectOrganizer *o = organizer())
        o->rebuildTreeThroughRows();
    if (GanttTableInterface *table = m_document->ganttTableViewController())
        table->reloadData();
    else
        reload();
    // A drop that left every task where it was is no step to undo.
    center.postNotification(changed ? QStringLiteral("UndoManagerMoveBufferProjectToList")
                                    : QStringLiteral("UndoManagerCleanBuffer"),
                            QVariant(), m_document);
    // Comes last because a model reset clears the selection in the views; the moved tasks are
    // selected at their new places.
    center.postNotification(QStringLiteral("SelectTask"), QVariant::fromValue(ids), m_document);
    return true;
}
