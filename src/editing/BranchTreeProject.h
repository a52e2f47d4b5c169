#pragma once

#include <QList>

#include <optional>

#include "model/TaskProtocol.h"


// One node of the editing organizer's task tree. The organizer owns every node (through its
// dictionary); parent and child links are plain references. Only group nodes have child lists.
class BranchTreeProject
{
public:
    BranchTreeProject() = default;
    BranchTreeProject(const BranchTreeProject &) = delete;
    BranchTreeProject &operator=(const BranchTreeProject &) = delete;

    bool groupe() const { return m_groupe; }
    // Either value starts both child lists afresh, empty.
    void setGroupe(bool value)
    {
        m_groupe = value;
        m_childrens = QList<BranchTreeProject *>();
        m_childrensObjects = QList<TaskProtocolMTG *>();
    }
    qint64 lavel() const { return m_lavel; }
    void setLavel(qint64 value) { m_lavel = value; }
    BranchTreeProject *parent() const { return m_parent; }
    void setParent(BranchTreeProject *value) { m_parent = value; }
    TaskProtocolMTG *task() const { return m_task; }
    void setTask(TaskProtocolMTG *value)
    {
        m_task = value;
        m_taskID = value ? value->uniqueID() : -1;
    }
    // The task's identifier as it was set: readable after the project has freed the task, which the
    // tree may still hold until its next rebuild.
    qint64 taskID() const { return m_taskID; }
    // Present (possibly empty) on a group node, absent otherwise.
    const std::optional<QList<BranchTreeProject *>> &childrens() const { return m_childrens; }
    const std::optional<QList<TaskProtocolMTG *>> &childrensObjects() const { return m_childrensObjects; }
    std::optional<QList<BranchTreeProject *>> &childrens() { return m_childrens; }
    std::optional<QList<TaskProtocolMTG *>> &childrensObjects() { return m_childrensObjects; }

private:
    bool m_groupe = false;
    qint64 m_lavel = -1;
    BranchTreeProject *m_parent = nullptr;
    TaskProtocolMTG *m_task = nullptr;
    qint64 m_taskID = -1;
    std::optional<QList<BranchTreeProject *>> m_childrens;
    std::optional<QList<TaskProtocolMTG *>> m_childrensObjects;
};
