#pragma once

#include <QRect>
#include <QString>

#include <functional>
#include <optional>
#include <memory>

class QWidget;
class VLDocument;

// One column's in-place editing in the task outline: what the cell shows, the editor it opens and the
// commit through the model's setters. The outline's item model and delegate ask the registry by column
// identifier; a column without an entry is shown by the outline itself and is read-only.
class TableCellEditor
{
public:
    virtual ~TableCellEditor() = default;

    // The text the cell shows for the task; an empty optional lets the outline show its own.
    virtual std::optional<QString> displayText(VLDocument *document, qint64 taskID) const
    {
        (void)document, (void)taskID;
        return std::nullopt;
    }

    // The editor for the task's cell, or null when the cell cannot be edited for this task.
    virtual QWidget *createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const = 0;
    virtual void setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const = 0;

    struct Commit
    {
        bool changed = false; // the model was changed (one undo step was recorded)
        QString message;      // what the person must know (why nothing or not all was changed); empty when all went well
    };
    virtual Commit commit(QWidget *editor, VLDocument *document, qint64 taskID) const = 0;

    // Keys the cell turns into table commands while its editor is open. The delegate carries out what
    // the answer asks; `None` leaves the key to the editor and the delegate's usual handling.
    enum class KeyCommand {
        None,
        Consumed,          // the cell acted on the key itself (a step); the editor stays open
        CommitAndAddTask,  // commit, close, then ask for a new task after this one
        CommitAndMoveUp,   // commit, close, then edit the same column of the row above
        CommitAndMoveDown, // commit, close, then edit the same column of the row below
        CommitAndLeave,    // commit, close, and hand the keyboard back to the outline
        DeleteTask,        // close without committing and ask to delete the selected tasks
    };
    virtual KeyCommand keyCommand(QWidget *editor, int key, VLDocument *document, qint64 taskID) const
    {
        (void)editor, (void)key, (void)document, (void)taskID;
        return KeyCommand::None;
    }

    // The room the in-place editor takes beside the cell's text (a button at its end): a column fitted
    // to its texts leaves that much more, so that the editor covers none of its text.
    virtual int editorExtraWidth() const { return 0; }

    // Cells edited in a popover (resources, notes) open it here instead of an in-place editor.
    virtual bool opensPopover() const { return false; }
    virtual void openPopover(QWidget *view, const QRect &cellRect, VLDocument *document, qint64 taskID) const
    {
        (void)view, (void)cellRect, (void)document, (void)taskID;
    }
};

// A column edited only in a popover (resources, notes): no in-place editor, nothing to commit there.
class PopoverTableCellEditor : public TableCellEditor
{
public:
    QWidget *createEditor(QWidget *, VLDocument *, qint64) const override { return nullptr; }
    void setEditorData(QWidget *, VLDocument *, qint64) const override {}
    Commit commit(QWidget *, VLDocument *, qint64) const override { return {}; }
    bool opensPopover() const override { return true; }
};

namespace TableCellEditors {

using Factory = std::function<std::unique_ptr<TableCellEditor>()>;

// Registers the editor of a column identifier (the outline's column identifiers); a later call replaces it.
void registerEditor(const QString &columnIdentifier, Factory factory);
// The editor of the column, or null.
const TableCellEditor *editorForColumn(const QString &columnIdentifier);
void clear();

} // namespace TableCellEditors
