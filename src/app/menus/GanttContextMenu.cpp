/*
 * Fills a plan's context menu with two sorts of items: actions borrowed from WindowCommands, which
 * are run and enabled there, and items of its own, which call the editing helpers or post a
 * notification for the current document. An opening goes through validate(), which first refreshes
 * the shared SelectionFacts and then sets the menu's own items from them. Cut, copy and a change
 * of kind mark those facts stale again, so that the next reading is fresh.
 */
#include "app/menus/GanttContextMenu.h"

#include "app/menus/WindowCommands.h"
#include "document/VLDocument.h"
#include "editing/EditRequests.h"
#include "editing/ProjectOrganizer.h"
#include "editing/TaskBuffers.h"
#include "model/Project.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"
#include "ui/controls/PastePositionMenu.h"

namespace {
QString tr_(const char *key)
{
    return TQLocalized::string(QString::fromUtf8(key));
}
} // namespace

GanttContextMenu::GanttContextMenu(WindowCommands *commands, QWidget *parent) : QMenu(parent), m_commands(commands)
{
    setObjectName(QStringLiteral("GanttContextMenu"));
    using C = WindowCommands;
    // The document is looked up when an item is clicked, not when the menu is built, so the lambda
    // keeps only the menu.
    auto post = [this](const char *name) {
        NotificationCenter::defaultCenter().postNotification(QString::fromLatin1(name), QVariant(), document());
    };

    m_addMenu = addMenu(tr_("Add"));
    // Shared actions bring their own handlers, so nothing is connected here, and their states come
    // from m_commands->validate().
    m_addMenu->addActions({commands->action(C::AddTask), commands->action(C::AddGroup), commands->action(C::AddMilestone)});
    m_cut = addAction(tr_("Cut"));
    connect(m_cut, &QAction::triggered, this, [this] {
        TaskBuffers::cutSelectedTasks(document());
        m_commands->invalidate();
    });
    m_copy = addAction(tr_("Copy"));
    connect(m_copy, &QAction::triggered, this, [this] {
        TaskBuffers::copySelectedTasks(document());
        m_commands->invalidate();
    });
    m_paste = addAction(tr_("Paste"));
    // Without a row to paste beside, the tasks go to the end; with one the item opens the positions.
    connect(m_paste, &QAction::triggered, this, [this] { EditRequests::pasteAt(document(), 3, -1); });
    m_delete = addAction(tr_("Delete"));
    connect(m_delete, &QAction::triggered, this, [post] { post("GDeleteTask"); });
    addSeparator();
    m_moveMenu = addMenu(tr_("Move"));
    m_moveMenu->addActions({commands->action(C::MoveDown), commands->action(C::MoveRight), commands->action(C::MoveUp),
                            commands->action(C::MoveLeft)});
    addAction(commands->action(C::Group));
    addAction(commands->action(C::Ungroup));
    // Both act on the group the rule checked: the selected one.
    m_uncollapsed = addAction(tr_("Expand Group"));
    connect(m_uncollapsed, &QAction::triggered, this, [this] { m_commands->collapseSelections(false); });
    m_collapsed = addAction(tr_("Collapsed Group"));
    connect(m_collapsed, &QAction::triggered, this, [this] { m_commands->collapseSelections(true); });
    m_typeMenu = addMenu(tr_("Type"));
    const struct
    {
        const char *title;
        int kind;
    } kinds[] = {{"Task", kTaskKind}, {"Group", kGroupKind}, {"Milestone", kMileStoneKind}};
    for (const auto &kind : kinds) {
        QAction *item = m_typeMenu->addAction(tr_(kind.title));
        item->setCheckable(true);
        // validate() reads the kind back from here to place the check mark and to enable the item.
        item->setData(kind.kind);
        // Copied by value, since `kinds` is a local array that is gone by the time an item is
        // clicked.
        const int code = kind.kind;
        connect(item, &QAction::triggered, this, [this, code] { transformToType(code); });
        m_typeItems.append(item);
    }
    connect(this, &QMenu::aboutToShow, this, &GanttContextMenu::validate);
}

VLDocument *GanttContextMenu::document() const
{
    return m_commands->document();
}

void GanttContextMenu::validate()
{
    // Has to come first: it brings the facts read below up to date and sets the states of the
    // shared actions.
    m_commands->validate();
    const SelectionFacts &facts = m_commands->facts();
    const qsizetype n = facts.count;
    for (QAction *item : {m_cut, m_copy, m_delete})
        item->setEnabled(n >= 1);
    m_uncollapsed->setEnabled(n == 1 && facts.lastIsGroup && facts.lastCollapsed);
    m_collapsed->setEnabled(n == 1 && facts.lastIsGroup && !facts.lastCollapsed);

    const bool paste = facts.paste;
    const qint64 target = pasteTarget();
    // The position menu is built anew at each opening, because a target row may have appeared or
    // gone. It is detached from Paste before its deferred deletion; without a menu, Paste fires
    // its own triggered handler again.
    if (m_positionMenu) {
        m_paste->setMenu(nullptr);
        m_positionMenu->deleteLater();
        m_positionMenu = nullptr;
    }
    if (paste && target >= 0) {
        m_positionMenu = makePastePositionMenu(document(), [this] { return pasteTarget(); }, this);
        m_paste->setMenu(m_positionMenu);
    }
    m_paste->setEnabled(paste);

    // A group's check mark also stands for "no task".
    const int kind = facts.lastKind == 0 ? kGroupKind : facts.lastKind;
    for (QAction *item : m_typeItems) {
        const int itemKind = item->data().toInt();
        item->setChecked(itemKind == kind);
        // A group with children can only stay a group: Task and Milestone are disabled for it,
        // Group is not. An empty group or a plain task may take each of the three kinds. With no
        // task or several selected, all three items are disabled.
        const bool emptiable = !(facts.lastIsGroup && facts.lastGroupHasChildren);
        item->setEnabled(n == 1 && (itemKind == kGroupKind || emptiable));
    }
}

void GanttContextMenu::transformToType(int taskType)
{
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    TaskProtocolMTG *task = project ? doc->editingOrganizer()->lastSelectTask() : nullptr;
    // Choosing the current kind ends here, before an undo step is asked for. Qt has toggled the
    // item's mark by then; the next validate() sets the marks anew.
    if (!task || task->taskType() == taskType)
        return;
    const qint64 taskID = task->uniqueID();
    project->setLastTaskEditedID(taskID);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // The undo notice goes out ahead of transformTask(), and GCMType only once the new kind is in
    // place.
    center.postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(), doc);
    project->transformTask(taskID, taskType);
    center.postNotification(QStringLiteral("GCMType"), QVariant(), doc);
    center.postNotification(QStringLiteral("MoveRowToVisibleRect"), taskID, doc);
    m_commands->invalidate();
}
