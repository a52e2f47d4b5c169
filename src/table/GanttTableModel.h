#pragma once

#include <QAbstractItemModel>
#include <QHash>
#include <QSet>

class BranchTreeProject;
class ProjectOrganizer;
class TaskProtocolMTG;
class VLDocument;

// The task outline's item model: it answers from the editing organizer's task tree and keeps no copy
// of it. An index carries its task's identifier, never a node or a task, so an index that outlives a
// rebuilt tree or a restored project finds nothing instead of freed memory. Rows follow their tasks'
// changes by observation, one row at a time.
class GanttTableModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    // HasNotesRole: whether the row's task has notes, which its note cell marks with a picture.
    // MeasuredTextRole: the display text, for measuring a column over rows that need not be in view;
    // asking it does not make the model follow the task's changes, as showing the text does.
    enum Role { TaskIDRole = Qt::UserRole + 1, HasNotesRole, MeasuredTextRole };
    static inline const QString kDragType = QStringLiteral("DragTaskID");
    // Names the outline a drag began in; a drop from any other outline is refused.
    static inline const QString kDragSourceType = QStringLiteral("application/x-velmora-outline-source");

    explicit GanttTableModel(QObject *parent = nullptr);
    ~GanttTableModel() override;

    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document);
    // While false the outline has no rows at all (the table pane is hidden).
    bool accessReload() const { return m_accessReload; }
    void setAccessReload(bool value) { m_accessReload = value; }

    // The whole outline again, from the organizer's tree as it is now.
    void reload();
    // Takes the task's row out, then its branch out of the organizer's tree.
    bool removeTaskRow(qint64 taskID);

    QModelIndex indexForTask(qint64 taskID, int column = 0) const;
    // Every row's cells of these columns show their text anew (after a change of the display units).
    void refreshColumns(const QStringList &identifiers);
    static qint64 taskID(const QModelIndex &index);
    TaskProtocolMTG *task(const QModelIndex &index) const;
    BranchTreeProject *node(const QModelIndex &index) const;
    ProjectOrganizer *organizer() const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    bool hasChildren(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // Dragging tasks: the drag carries their identifiers as a keyed archive of numbers.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDropActions() const override { return Qt::MoveAction; }
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    // The identifiers a drag from this outline carries; empty for anything else.
    QList<qint64> draggedTaskIDs(const QMimeData *data) const;

signals:
    // A drop is about to move tasks into a group the outline shows collapsed.
    void expandBeforeDrop(const QModelIndex &group);

private:
    const QList<BranchTreeProject *> *siblings(const BranchTreeProject *node) const;
    int rowOf(BranchTreeProject *node) const;
    void observe(TaskProtocolMTG *task) const;
    void taskChanged(qint64 taskID);
    QList<TaskProtocolMTG *> dropSiblings(const QModelIndex &parent) const;

    VLDocument *m_document = nullptr;
    bool m_accessReload = true;
    quint64 m_serial = 0;
    // Row of each node among its siblings, checked on use and refreshed when the tree moved on.
    mutable QHash<qint64, int> m_rowCache;
    // The task object each identifier was observed on; another object under the same identifier
    // (after an undo or a kind change) is observed afresh.
    mutable QHash<qint64, const TaskProtocolMTG *> m_observed;
    // Rows changed while a re-dating pass runs, announced once when it ends.
    QSet<qint64> m_changedInPass;
    void announceRowsChangedInPass();
};
