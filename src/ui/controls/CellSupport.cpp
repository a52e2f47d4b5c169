/*
 * Gathers small helpers for code that edits tasks in place. Lookups go from the document to its
 * project to the task and give null as soon as a link is missing. Undo is driven by posting named
 * notifications with the document attached, and the text an editor was last given is kept on the
 * editor itself.
 */
#include "ui/controls/CellSupport.h"

#include "document/VLDocument.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"
#include "ui/controls/TextFields.h"

namespace CellSupport {

namespace {
// A dynamic property, so the remembered text lives and dies with its editor and needs no separate
// table.
const char *const kShownTextProperty = "velmoraShownText";
}

Project *projectOf(VLDocument *document)
{
    return document ? document->project() : nullptr;
}

TaskProtocolMTG *taskOf(VLDocument *document, qint64 taskID)
{
    Project *project = projectOf(document);
    return project ? project->taskFromID(taskID) : nullptr;
}

void post(const QString &name, const QVariant &object, VLDocument *document)
{
    NotificationCenter::defaultCenter().postNotification(name, object, document);
}

void recordEditedTask(VLDocument *document, qint64 taskID)
{
    if (Project *project = projectOf(document))
        project->setLastTaskEditedID(taskID);
}

void openUndoBuffer(VLDocument *document)
{
    post(QStringLiteral("UndoManagerAddProjectToBuffer"), QVariant(), document);
}

// Ends what openUndoBuffer() began: a change moves the buffered project to the list, no change
// clears the buffer. Each opening needs one such call on every path out.
void closeUndoBuffer(VLDocument *document, bool changed)
{
    post(changed ? QStringLiteral("UndoManagerMoveBufferProjectToList") : QStringLiteral("UndoManagerCleanBuffer"),
         QVariant(), document);
}

void setShownText(QLineEdit *editor, const QString &text)
{
    // Stored before the text is set, so that a handler run by the text change already compares
    // with the new value.
    editor->setProperty(kShownTextProperty, text);
    // Text set by the program is not put to a validating field's delegate.
    if (auto *validating = qobject_cast<ValidationTextField *>(editor))
        validating->setStringValue(text);
    else
        editor->setText(text);
}

QString shownText(const QLineEdit *editor)
{
    return editor->property(kShownTextProperty).toString();
}

bool textUnchanged(const QLineEdit *editor)
{
    // The validity test matters for an empty editor: without a remembered text shownText() is
    // empty too, and the two would compare as equal.
    return editor->property(kShownTextProperty).isValid() && editor->text() == shownText(editor);
}

QLineEdit *makeLineEditor(QWidget *parent)
{
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    return editor;
}

} // namespace CellSupport
