#pragma once

#include "table/cells/TablePopover.h"
#include "table/TableCellEditor.h"

#include <QPointer>

class QPlainTextEdit;

// A task's notes in a text view; they are stored when the popover closes, one undo step when they
// changed.
class NotePopoverController : public TablePopover
{
    Q_OBJECT

public:
    NotePopoverController(VLDocument *document, qint64 taskID, QWidget *parent = nullptr);

    QPlainTextEdit *noteTextView() const { return m_text; }

private:
    void popoverWillClose(bool discard) override;

    QPlainTextEdit *m_text;
};

// The notes column: a click opens the note popover, for every kind of task.
class NotesGanttTableCell : public PopoverTableCellEditor
{
public:
    void openPopover(QWidget *view, const QRect &cellRect, VLDocument *document, qint64 taskID) const override;

    static NotePopoverController *openController();

private:
    static QPointer<NotePopoverController> s_open;
};
