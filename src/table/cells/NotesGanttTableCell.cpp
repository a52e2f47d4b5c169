/*
 * Shows a task's notes in a popover and stores them when it closes. openPopover replaces the
 * popover held in s_open, the constructor loads the notes, and popoverWillClose writes them back
 * unless they are discarded or unchanged.
 */
#include "table/cells/NotesGanttTableCell.h"

#include "model/TaskProtocol.h"
#include "table/cells/CellSupport.h"
#include "appearance/AppFonts.h"
#include "ui/controls/PlainTextView.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

// A QPointer becomes null by itself when the controller is destroyed, so s_open never dangles.
QPointer<NotePopoverController> NotesGanttTableCell::s_open;

NotePopoverController::NotePopoverController(VLDocument *document, qint64 taskID, QWidget *parent)
    : TablePopover(document, taskID, parent), m_text(new VLPlainTextView(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(m_text);
    m_text->setFont(AppFonts::SFProTextLight13());
    m_text->setFrameShape(QFrame::NoFrame);
    setFixedSize(280, 180);
    if (const TaskProtocolMTG *task = CellSupport::taskOf(document, taskID))
        m_text->setPlainText(task->notes());
}

void NotePopoverController::popoverWillClose(bool discard)
{
    // The task is looked up again by its ID, since it may have gone while the popover was open.
    TaskProtocolMTG *task = CellSupport::taskOf(document(), taskID());
    // Unchanged notes make no step; the task an undo put in place is not the one these notes were for.
    if (discard || !task || m_text->toPlainText() == task->notes())
        return;
    // Recording comes before the setter, and the refresh notifications after it, so their
    // listeners find the new notes.
    CellSupport::recordEditedTask(document(), taskID());
    CellSupport::post(QStringLiteral("UndoManagerAddChanges"), QVariant(), document());
    task->setNotes(m_text->toPlainText());
    task->notesChanged();
    CellSupport::post(QStringLiteral("RefreshSideInfoViews"), taskID(), document());
    CellSupport::post(QStringLiteral("GTVNotesTask"), taskID(), document());
}

NotePopoverController *NotesGanttTableCell::openController()
{
    // A closed controller may still exist, so its shown state is checked too.
    return s_open && s_open->isShowPopOver() ? s_open.data() : nullptr;
}

void NotesGanttTableCell::openPopover(QWidget *view, const QRect &cellRect, VLDocument *document, qint64 taskID) const
{
    if (!CellSupport::taskOf(document, taskID))
        return;
    // The previous popover is closed while s_open still points to it.
    if (s_open)
        s_open->close();
    s_open = new NotePopoverController(document, taskID, view);
    s_open->showRelativeTo(view, cellRect, 2);
    s_open->noteTextView()->setFocus();
}
