/*
 * Turns menu commands, arrow keys and mouse input on the chart into requests for one document. The
 * constructor builds one action per Command value, and that value is also the action's index, so
 * the table, the enum and the shared edit requests must stay in step. Notifications, focus changes
 * and shortcut matching all lead to updateEnabled(), which reads the states afresh instead of
 * tracking them. Arrow moves start from the row keeper's last tapped row, search the outline order
 * for a shown neighbour, then post a selection and a scroll request.
 */
#include "chart/commands/ChartEditActions.h"

#include "chart/commands/ChartEditingCommands.h"
#include "chart/bars/PGRow.h"
#include "chart/rows/RowOrganizer.h"
#include "document/VLDocument.h"
#include "editing/EditRequests.h"
#include "editing/ProjectOrganizer.h"
#include "editing/TaskBuffers.h"
#include "editing/UndoRedoManager.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"
#include "ui/controls/PastePositionMenu.h"

#include <QAction>
#include <QGraphicsView>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QSet>
#include <QWidget>

ChartEditActions::ChartEditActions(VLDocument *document, RowOrganizer *rows, QWidget *canvas)
    : QObject(canvas), m_document(document), m_rows(rows), m_canvas(canvas)
{
    // The entries stand in the order of Command: action() and updateEnabled() index m_actions by
    // the enum value, and the arrow test below compares an entry's offset with MoveUp and
    // MoveDown. A new command needs its entry at the matching place.
    const struct
    {
        const char *title;
        QKeySequence keys;
        std::function<void()> run;
    } table[CommandCount] = {
        {"Undo", QKeySequence::Undo, [this] { undo(); }},
        {"Redo", QKeySequence::Redo, [this] { redo(); }},
        {"Cut", QKeySequence::Cut, [this] { cut(); }},
        {"Copy", QKeySequence::Copy, [this] { copy(); }},
        {"Paste", QKeySequence::Paste, [this] { paste(QCursor::pos()); }},
        {"Delete", QKeySequence::Delete, [this] { deleteSelection(); }},
        {"Select All", QKeySequence::SelectAll, [this] { selectAll(); }},
        {"Deselect All", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A), [this] { deselectAll(); }},
        {"Move Up", QKeySequence(Qt::Key_Up), [this] { moveUp(); }},
        {"Move Down", QKeySequence(Qt::Key_Down), [this] { moveDown(); }},
    };
    for (const auto &entry : table) {
        auto *action = new QAction(TQLocalized::string(QString::fromLatin1(entry.title)), this);
        // The table is gone when the constructor returns, so the connection keeps its own copy of
        // the function, not a reference to the entry.
        const std::function<void()> run = entry.run;
        connect(action, &QAction::triggered, this, [run] { run(); });
        m_actions.append(action);
        // The window's Edit menu owns the edit shortcuts and hands them here; the arrows stay the canvas's.
        if (canvas && (&entry - table == MoveUp || &entry - table == MoveDown)) {
            action->setShortcut(entry.keys);
            // This context answers while the canvas or one of its children has the focus, and it
            // needs the action added to the canvas to know which widget that is.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            canvas->addAction(action);
        }
    }
    updateEnabled();
    // A disabled action takes no shortcut: the states follow whatever can change them.
    // A re-dating pass changes thousands of tasks: the states are read once, when it ends.
    for (const char *name : {"ChangedSelectedTask", "PDidUndo", "PDidRedo", "MoveCopyModeChanged", "ReloadAllRowsInGanttView",
                             "ChangeTask", "PDidNewTask", "PDidDeleteTask", "ChangeRelationsCount", "RedatePassEnded"}) {
        NotificationCenter::defaultCenter().addObserver(static_cast<QObject *>(this), QString::fromLatin1(name),
                                                        [this](const Notification &n) {
                                                            if (!n.isForDocument(m_document))
                                                                return;
                                                            if (const Project *project = m_document->project();
                                                                project && project->isPassRunning())
                                                                return;
                                                            updateEnabled();
                                                        });
    }
    // A graphics view receives its mouse and context menu events on the viewport, while the focus
    // and shortcut checks in eventFilter() look for the canvas itself. That is why the filter sits
    // on both objects.
    if (auto *view = qobject_cast<QGraphicsView *>(canvas))
        view->viewport()->installEventFilter(this);
    // The outline's Copy and Cut fill the same buffers: the states are read again on focus.
    if (canvas)
        canvas->installEventFilter(this);
}

// Returns true only for a context menu it has shown itself. Other events go on to their target, so
// the view still handles the presses seen here.
bool ChartEditActions::eventFilter(QObject *watched, QEvent *event)
{
    // A drag's undo step reaches the list with no notification these states follow, and a disabled
    // action takes no shortcut: the states are read again before every shortcut is matched.
    if ((event->type() == QEvent::FocusIn || event->type() == QEvent::ShortcutOverride) && watched == m_canvas)
        updateEnabled();
    if (event->type() == QEvent::ContextMenu && m_rows && m_contextMenuHandler) {
        auto *view = qobject_cast<QGraphicsView *>(m_canvas);
        const auto *request = static_cast<QContextMenuEvent *>(event);
        // mapToScene() expects viewport coordinates, so only an event delivered to the viewport
        // may be used for finding the row.
        if (view && watched == view->viewport()) {
            // The row under the pointer becomes the selection before the menu reads it.
            if (PGRow *row = m_rows->rowAtPoint(view->mapToScene(request->pos()))) {
                // paste() reads the last tapped row, so a Paste chosen from the menu refers to the
                // row the menu was opened on.
                m_rows->setLastTappedRow(row);
                post(QStringLiteral("SelectTask"), QVariant::fromValue(QList<qint64>{row->taskId()}));
            }
            m_contextMenuHandler(request->globalPos());
            return true;
        }
    }
    if (event->type() != QEvent::MouseButtonPress || !m_rows)
        return QObject::eventFilter(watched, event);
    auto *view = qobject_cast<QGraphicsView *>(m_canvas);
    const auto *press = static_cast<QMouseEvent *>(event);
    if (!view)
        return false;
    const QPointF scenePoint = view->mapToScene(press->position().toPoint());
    if (press->button() == Qt::RightButton) {
        // The event does not outlive this call, so the point is captured by value. As a scene
        // point it still means the same spot if the view scrolls before the timer fires.
        QTimer::singleShot(0, this, [this, scenePoint] { secondaryClickAt(scenePoint); });
    } else if (press->button() == Qt::LeftButton && !m_rows->rowAtPoint(scenePoint)) {
        m_rows->deselectAllRows();
    }
    return false;
}

void ChartEditActions::secondaryClickAt(const QPointF &scenePoint)
{
    // Below the last row the selection stays as it is.
    if (const PGRow *row = m_rows ? m_rows->rowAtPoint(scenePoint) : nullptr)
        post(QStringLiteral("SelectTask"), QVariant::fromValue(QList<qint64>{row->taskId()}));
}

void ChartEditActions::post(const QString &name, const QVariant &object) const
{
    // The document goes along as the sender's mark, which lets observers drop requests meant for
    // another document through isForDocument().
    NotificationCenter::defaultCenter().postNotification(name, object, m_document);
}

void ChartEditActions::updateEnabled()
{
    for (int command = 0; command < CommandCount; ++command)
        m_actions.at(command)->setEnabled(isEnabled(Command(command)));
}

// The arrow commands stay enabled even at the first or last task: there the search returns the
// starting id and nothing is posted.
bool ChartEditActions::isEnabled(Command command) const
{
    // The first eight commands are the shared Edit requests, in the same order.
    if (command == MoveUp || command == MoveDown)
        return true;
    // The cast carries the number over unchanged, so Paste, which is 4 here, must also be 4 in
    // EditRequests::Request.
    return EditRequests::isEnabled(m_document, EditRequests::Request(command));
}

void ChartEditActions::undo() const
{
    EditRequests::undo(m_document);
}

void ChartEditActions::redo() const
{
    EditRequests::redo(m_document);
}

void ChartEditActions::deleteSelection() const
{
    EditRequests::deleteSelection(m_document);
}

void ChartEditActions::selectAll() const
{
    EditRequests::selectAll(m_document);
}

void ChartEditActions::deselectAll() const
{
    EditRequests::deselectAll(m_document);
}

void ChartEditActions::copy()
{
    if (m_document)
        TaskBuffers::copySelectedTasks(m_document);
    // Filling the buffers can change what is possible next, so the states are read at once and not
    // at the next focus change.
    updateEnabled();
}

void ChartEditActions::cut()
{
    if (m_document)
        TaskBuffers::cutSelectedTasks(m_document);
    updateEnabled();
}

void ChartEditActions::paste(const QPoint &globalPosition) const
{
    const PGRow *row = m_rows ? m_rows->lastTappedRow() : nullptr;
    // Here -1 stands for no tapped row, while lastTappedTaskID() uses 0 for the same case.
    execPastePositionMenu(m_document, row ? row->taskId() : -1, m_canvas, globalPosition);
}

qint64 ChartEditActions::lastTappedTaskID() const
{
    const PGRow *row = m_rows ? m_rows->lastTappedRow() : nullptr;
    return row ? row->taskId() : 0;
}

void ChartEditActions::moveUp() const
{
    const qint64 from = lastTappedTaskID();
    const qint64 to = moveUpTaskID(from);
    // An unchanged id means there is no neighbour to go to, so neither the selection nor the
    // scroll position is touched.
    if (to == from)
        return;
    post(QStringLiteral("SelectTask"), QVariant::fromValue(QList<qint64>{to}));
    post(QStringLiteral("MoveRowToVisibleRect"), to);
}

void ChartEditActions::moveDown() const
{
    const qint64 from = lastTappedTaskID();
    const qint64 to = moveDownTaskID(from);
    if (to == from)
        return;
    post(QStringLiteral("SelectTask"), QVariant::fromValue(QList<qint64>{to}));
    post(QStringLiteral("MoveRowToVisibleRect"), to);
}

qint64 ChartEditActions::moveUpTaskID(qint64 taskID) const
{
    const Project *project = m_document ? m_document->project() : nullptr;
    if (!project || !m_rows)
        return taskID;
    // The list holds hidden tasks too, because a task's place in the outline does not depend on
    // its row. With 1, 2, 3, 4 in order and 2 and 3 hidden, going up from 4 passes both and
    // returns 1.
    const QList<qint64> ids = project->taskIDsSortedByWBS(project->tasks().keys());
    qsizetype at = ids.indexOf(taskID);
    // Covers both the first task, at index 0, and an id that is not in the project, for which
    // indexOf() gives -1.
    if (at <= 0)
        return taskID;
    // Walk up over hidden rows and tasks without a row; with none shown above, the task stays.
    while (at > 0) {
        --at;
        const PGRow *row = m_rows->rowForTaskID(ids.at(at));
        if (row && !row->isHiddenRow())
            return ids.at(at);
    }
    return taskID;
}

qint64 ChartEditActions::moveDownTaskID(qint64 taskID) const
{
    const Project *project = m_document ? m_document->project() : nullptr;
    if (!project || !m_rows)
        return taskID;
    // Tasks held for a move are left out of the downward walk. If the starting task is itself
    // held, it is not found below and comes back unchanged.
    const QSet<qint64> held = m_document->dataContainer()->tasksIDsForMove();
    QList<qint64> shown;
    for (qint64 id : project->tasks().keys()) {
        if (!held.contains(id))
            shown.append(id);
    }
    const QList<qint64> ids = project->taskIDsSortedByWBS(shown);
    qsizetype at = ids.indexOf(taskID);
    if (at < 0 || at + 1 >= ids.size())
        return taskID;
    const QList<PGRow *> &visible = m_rows->visibleRows();
    const PGRow *lastShown = visible.isEmpty() ? nullptr : visible.last();
    // Walk down over hidden rows, never past the last task: a hidden tail ends at the collapsed group
    // that is the last shown row, or where the walk started.
    while (at + 1 < ids.size()) {
        ++at;
        const qint64 candidate = ids.at(at);
        const PGRow *row = m_rows->rowForTaskID(candidate);
        if (!row)
            continue;
        if (!row->isHiddenRow())
            return candidate;
        const TaskProtocolMTG *task = project->taskFromID(candidate);
        // Suppose 1 is a collapsed group and the last shown row, with 2 and 3 hidden inside it.
        // Going down from 1 meets 2, finds 1 among its fathers and returns 1, so the caller sees
        // no change and stays put.
        if (task && task->father() != -1 && lastShown) {
            for (qint64 group : task->fathers()) {
                if (m_rows->rowForTaskID(group) == lastShown)
                    return group;
            }
        }
    }
    return taskID;
}
