#pragma once

#include "document/VLDocument.h"
#include "editing/BranchTreeProject.h"

#include <QHash>
#include <QList>

#include <memory>
#include <unordered_map>

class Project;
class TaskProtocolMTG;

// The editing organizer of one document: the task selection, the tree of the visible outline that
// the table shows, and the entry point of the bulk edits and of undo and redo.
class ProjectOrganizer : public ProjectOrganizerInterface
{
public:
    ProjectOrganizer() = default;
    ~ProjectOrganizer() override;
    ProjectOrganizer(const ProjectOrganizer &) = delete;
    ProjectOrganizer &operator=(const ProjectOrganizer &) = delete;

    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document) { m_document = document; }

    // The selection in the order its writer put it; may hold repeats until a bulk edit normalises it.
    const QList<qint64> &selectedTaskID() const { return m_selectedTaskID; }
    QList<qint64> &selectedTaskID() { return m_selectedTaskID; }
    void setSelectedTaskID(const QList<qint64> &value) { m_selectedTaskID = value; }

    const QList<TaskProtocolMTG *> &firstLevelObjects() const { return m_firstLevelObjects; }
    void setFirstLevelObjects(const QList<TaskProtocolMTG *> &value) { m_firstLevelObjects = value; }
    const QList<BranchTreeProject *> &objectsTree() const { return m_objectsTree; }
    const QHash<qint64, BranchTreeProject *> &objectsTreeDictionary() const { return m_objectsTreeDictionary; }
    BranchTreeProject *nodeForTask(qint64 taskID) const { return m_objectsTreeDictionary.value(taskID); }

    // Selection accessors: the tasks of the first and last selected identifiers, looked up among all
    // tasks; null without a document, with an empty selection or for an identifier that names none.
    TaskProtocolMTG *firstSelectTask() const;
    TaskProtocolMTG *lastSelectTask() const;
    qint64 lastSelectTaskID() const override;

    // Tree.
    QList<TaskProtocolMTG *> firstLevelTasks() const;
    void tree(const QList<TaskProtocolMTG *> &tasks, BranchTreeProject *parent);
    void addTaskToTree(TaskProtocolMTG *task, qint64 afterTaskID, BranchTreeProject *parent);
    void removeBranch(BranchTreeProject *node);
    // The whole rebuild: first level, empty roots and dictionary, then the nodes.
    void refreshTreeTasks();
    // Asks the row keeper for the rebuild when there is one; headless, rebuilds itself.
    void rebuildTreeThroughRows();

    // Bulk edits, each one undo step.
    // Connecting answers false when every link it tried was refused; connectRefusal() then says why.
    bool connectSelectedTasksWithConnectType(quint64 connectType);
    bool connectFrom(qint64 fromID, qint64 toID, quint64 connectType);
    // Why the last connect left links out, for the alert; empty when it made every one.
    const QString &connectRefusal() const { return m_connectRefusal; }
    bool disconnectTasks();
    bool selectAssignments(qint64 resourceID);
    bool deleteAssignments(qint64 resourceID);
    bool clearAssignments();

    // Undo and redo through the document's undo keeper, each followed by a critical-path pass.
    bool undo();
    bool redo();

private:
    Project *project() const;
    void post(const QString &name) const;
    void normaliseSelection(bool deduplicate);
    // Creates one relation; false, with the reason kept, when it is refused.
    bool connectPair(qint64 fromID, qint64 toID, quint64 connectType);
    // Assigns the resource to every selected task, or takes it off them, as one undo step.
    bool changeAssignments(qint64 resourceID, bool assign);
    void clearTree();
    BranchTreeProject *makeNode(TaskProtocolMTG *task, BranchTreeProject *parent);

    VLDocument *m_document = nullptr;
    QList<qint64> m_selectedTaskID;
    QString m_connectRefusal;
    QList<TaskProtocolMTG *> m_firstLevelObjects;
    QList<BranchTreeProject *> m_objectsTree;
    QHash<qint64, BranchTreeProject *> m_objectsTreeDictionary;
    // Every live node, owned here; removing a branch frees its nodes.
    std::unordered_map<const BranchTreeProject *, std::unique_ptr<BranchTreeProject>> m_nodes;
};
