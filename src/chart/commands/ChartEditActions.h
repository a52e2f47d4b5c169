#pragma once

#include <QList>
#include <QObject>

#include <functional>

class QAction;
class QPoint;
class QPointF;
class QWidget;
class RowOrganizer;
class VLDocument;

// The Edit menu's commands and the arrow keys while the chart canvas has the focus. The canvas edits
// nothing itself: each command posts the request that the chart's editing commands and the row
// keeper carry out; Copy and Cut fill the document's buffers.
//
// The window's Edit menu owns the edit shortcuts and calls these commands while the chart has the
// focus; only the arrow keys are the canvas's own (widget-with-children shortcuts).
class ChartEditActions : public QObject
{
    Q_OBJECT
public:
    enum Command { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, DeselectAll, MoveUp, MoveDown, CommandCount };

    ChartEditActions(VLDocument *document, RowOrganizer *rows, QWidget *canvas);

    QAction *action(Command command) const { return m_actions.at(command); }
    // Re-reads every action's enabled state.
    void updateEnabled();
    bool isEnabled(Command command) const;

    void undo() const;
    void redo() const;
    void deleteSelection() const;
    void selectAll() const;
    void deselectAll() const;
    void copy();
    void cut();
    // With a last clicked row, asks where (before, inside, after) in a menu at `globalPosition`;
    // without one, pastes at the end.
    void paste(const QPoint &globalPosition) const;
    void moveUp() const;
    void moveDown() const;

    // The neighbours the arrow keys go to: the nearest shown task above or below, the id itself at an
    // end. Hidden rows are walked over iteratively.
    qint64 moveUpTaskID(qint64 taskID) const;
    qint64 moveDownTaskID(qint64 taskID) const;

    // A press on the canvas below the rows clears the selection; a secondary press selects the row
    // under it once the press is handled (queued, and dropped with this object).
    bool eventFilter(QObject *watched, QEvent *event) override;
    void secondaryClickAt(const QPointF &scenePoint);
    // Shows the window's context menu at a global position, once the row under it is the selection.
    void setContextMenuHandler(std::function<void(const QPoint &)> handler) { m_contextMenuHandler = std::move(handler); }

private:
    void post(const QString &name, const QVariant &object) const;
    qint64 lastTappedTaskID() const;

    VLDocument *m_document;
    RowOrganizer *m_rows;
    QWidget *m_canvas;
    QList<QAction *> m_actions;
    std::function<void(const QPoint &)> m_contextMenuHandler;
};
