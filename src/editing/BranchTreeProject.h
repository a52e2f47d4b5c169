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

    bool group() const { return m_group; }
    // Either value starts both child lists afresh, empty.
    void setGroup(bool value)
    {
        m_group = value;
        m_children = QList<BranchTreeProject *>();
        m_childrenObjects = QList<TaskProtocolMTG *>();
    }
    qint64 level() const { return m_level; }
    void setLevel(qint64 value) { m_level = value; }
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
    const std::optional<QList<BranchTreeProject *>> &children() const { return m_children; }
    const std::optional<QList<TaskProtocolMTG *>> &childrenObjects() const { return m_childrenObjects; }
    std::optional<QList<BranchTreeProject *>> &children() { return m_children; }
    std::optional<QList<TaskProtocolMTG *>> &childrenObjects() { return m_childrenObjects; }

private:
    bool m_group = false;
    qint64 m_level = -1;
    BranchTreeProject *m_parent = nullptr;
    TaskProtocolMTG *m_task = nullptr;
    qint64 m_taskID = -1;
    std::optional<QList<BranchTreeProject *>> m_children;
    std::optional<QList<TaskProtocolMTG *>> m_childrenObjects;
};
