#pragma once

#include <QMenu>

#include <functional>

class WindowCommands;
class VLDocument;

// The context menu of the chart and the outline: add, cut, copy, paste (before, inside or after the
// row last clicked), delete, move, group, ungroup, expand or collapse the selected group and the
// task's kind. It works on its window's document; the items shared with the Editor menu are the same
// actions, with the same rules.
class GanttContextMenu : public QMenu
{
    Q_OBJECT
public:
    GanttContextMenu(WindowCommands *commands, QWidget *parent);

    // The target of Paste's position menu: the task of the row last clicked, -1 for none.
    void setPasteTarget(std::function<qint64()> target) { m_pasteTarget = std::move(target); }
    // Brings the items up to date; called as the menu opens.
    void validate();

    QAction *itemCut() const { return m_cut; }
    QAction *itemCopy() const { return m_copy; }
    QAction *itemPaste() const { return m_paste; }
    QAction *itemDelete() const { return m_delete; }
    QAction *itemCollapsed() const { return m_collapsed; }
    QAction *itemUncollapsed() const { return m_uncollapsed; }
    QMenu *subMenuChangeTaskType() const { return m_typeMenu; }
    QMenu *subMenuAddTask() const { return m_addMenu; }
    QMenu *subMenuMoveTask() const { return m_moveMenu; }

    // Changes the last selected task to kind `taskType` (2 task, 1 milestone, 3 group) as one undo
    // step; nothing when it already is of that kind.
    void transformToType(int taskType);

private:
    VLDocument *document() const;
    qint64 pasteTarget() const { return m_pasteTarget ? m_pasteTarget() : -1; }

    WindowCommands *m_commands;
    std::function<qint64()> m_pasteTarget;
    QAction *m_cut = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QAction *m_delete = nullptr;
    QAction *m_collapsed = nullptr;
    QAction *m_uncollapsed = nullptr;
    QMenu *m_addMenu = nullptr;
    QMenu *m_moveMenu = nullptr;
    QMenu *m_typeMenu = nullptr;
    QMenu *m_positionMenu = nullptr;
    QList<QAction *> m_typeItems;
};
