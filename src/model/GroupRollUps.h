#pragma once

class Project;

// While alive, a group's roll-up of its children's work, work done, completion and cost is not handed
// up the outline at once: each group's own re-date sums its children, and when the hold ends every
// group of the project is summed once, deepest first. Handing every sum up the whole parent chain at
// each re-dated level costs the cube of the depth on a deep outline. Bulk work (an import) runs in one.
class GroupRollUpHold
{
public:
    explicit GroupRollUpHold(Project *project);
    ~GroupRollUpHold();
    GroupRollUpHold(const GroupRollUpHold &) = delete;
    GroupRollUpHold &operator=(const GroupRollUpHold &) = delete;

    static bool holds(const Project *project);

private:
    Project *m_project;
};
