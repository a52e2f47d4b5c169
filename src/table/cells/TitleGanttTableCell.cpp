#include "table/cells/TitleGanttTableCell.h"

#include "model/TaskProtocol.h"
#include "ui/WindowServices.h"

#include <QValidator>

namespace {
// Refuses a change that would make the title longer than the limit as a whole: a paste is not cut.
class TitleLengthValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        return input.size() <= TitleGanttTableCell::kMaxTitleLength ? Acceptable : Invalid;
    }
};
} // namespace

QWidget *TitleGanttTableCell::createEditor(QWidget *parent, VLDocument *document, qint64) const
{
    touchstrip::titleEditStarted(document);
    QLineEdit *editor = CellSupport::makeLineEditor(parent);
    editor->setValidator(new TitleLengthValidator(editor));
    return editor;
}

void TitleGanttTableCell::setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const
{
    if (const TaskProtocolMTG *task = CellSupport::taskOf(document, taskID))
        CellSupport::setShownText(static_cast<QLineEdit *>(editor), task->title());
}

TableCellEditor::Commit TitleGanttTableCell::commit(QWidget *editor, VLDocument *document, qint64 taskID) const
{
    TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    if (!task)
        return {};
    const QString text = static_cast<QLineEdit *>(editor)->text();
    Commit result;
    // An emptied title is never stored: the old one shows again. The snapshot is taken only when the
    // edit ends, so that a task added or deleted while the title was open keeps its own step.
    if (!text.isEmpty() && text != task->title()) {
        CellSupport::recordEditedTask(document, taskID);
        CellSupport::openUndoBuffer(document);
        task->title(text);
        CellSupport::closeUndoBuffer(document, true);
        result.changed = true;
    }
    CellSupport::post(QStringLiteral("GTVTitleTask"), taskID, document);
    return result;
}

TableCellEditor::KeyCommand TitleGanttTableCell::keyCommand(QWidget *editor, int key, VLDocument *document,
                                                           qint64 taskID) const
{
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return KeyCommand::CommitAndAddTask;
    case Qt::Key_Escape:
        return KeyCommand::CommitAndLeave;
    case Qt::Key_Up:
        return KeyCommand::CommitAndMoveUp;
    case Qt::Key_Down:
        return KeyCommand::CommitAndMoveDown;
    default:
        return TextCellEditor::keyCommand(editor, key, document, taskID);
    }
}
