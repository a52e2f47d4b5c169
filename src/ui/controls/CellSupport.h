#pragma once

#include <QLineEdit>
#include <QString>
#include <QVariant>

class Project;
class TaskProtocolMTG;
class VLDocument;

// What the outline's cells and the inspectors share: finding a task by identifier (an undo replaces
// the objects), posting the undo protocol's notices and the one-line editors they edit in.
namespace CellSupport {

Project *projectOf(VLDocument *document);
TaskProtocolMTG *taskOf(VLDocument *document, qint64 taskID);
template<class Kind>
Kind *taskAs(VLDocument *document, qint64 taskID)
{
    return dynamic_cast<Kind *>(taskOf(document, taskID));
}

void post(const QString &name, const QVariant &object, VLDocument *document);
// Marks the task as the project's last edited one, which an undo reselects.
void recordEditedTask(VLDocument *document, qint64 taskID);

// The buffered snapshot around a change made of several model calls: one undo step when it changed
// something, none otherwise.
void openUndoBuffer(VLDocument *document);
void closeUndoBuffer(VLDocument *document, bool changed);

// The text the editor was given, so that an edit that leaves it as shown commits nothing.
void setShownText(QLineEdit *editor, const QString &text);
QString shownText(const QLineEdit *editor);
bool textUnchanged(const QLineEdit *editor);

// A one-line editor of the outline's row height, without a frame.
QLineEdit *makeLineEditor(QWidget *parent);

} // namespace CellSupport
