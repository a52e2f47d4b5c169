#include "table/cells/DurationEffortGanttTableCell.h"

#include "document/VLDocument.h"
#include "editing/TypedValues.h"
#include "model/ProjectSettings.h"
#include "platform/Localized.h"
#include "model/Task.h"
#include "worktime/TQTimeSpan.h"
#include "worktime/TQTimeSpanFormatter.h"

QWidget *DurationEffortGanttTableCell::createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const
{
    if (!CellSupport::taskAs<Task>(document, taskID))
        return nullptr;
    return CellSupport::makeLineEditor(parent);
}

void DurationEffortGanttTableCell::setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const
{
    if (const Task *task = CellSupport::taskAs<Task>(document, taskID))
        CellSupport::setShownText(static_cast<QLineEdit *>(editor), m_amount == Amount::Duration
                                                                        ? task->durationStringValue()
                                                                        : task->effortStringValue());
}

TableCellEditor::Commit DurationEffortGanttTableCell::commit(QWidget *widget, VLDocument *document, qint64 taskID) const
{
    Task *task = CellSupport::taskAs<Task>(document, taskID);
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    auto *editor = static_cast<QLineEdit *>(widget);
    // A text left as shown commits nothing: its read-back may differ from a long stored value.
    if (!task || !settings || CellSupport::textUnchanged(editor))
        return {};
    const bool effort = m_amount == Amount::Effort;
    double seconds = 0.0;
    QString why;
    if (!TypedValues::readSeconds(*settings, effort, editor->text(), &seconds, &why))
        return {false, TQLocalized::string(QStringLiteral("%1; nothing was changed.")).arg(why)};
    // The editor shows the task's value again as soon as the row changes.
    const QString typed = editor->text();
    const double current = effort ? task->effort() : task->duration();
    if (seconds == current)
        return {};
    // An emptied field counts as 0: the model makes that its shortest duration, or no effort; one
    // longer than the longest is cut to it, and told.
    if (effort)
        task->setEffortWithNumber(seconds);
    else
        task->setDurationWithNumber(seconds);
    CellSupport::post(effort ? QStringLiteral("TTEffort") : QStringLiteral("TTDuration"), QVariant(), document);
    const Task *held = CellSupport::taskAs<Task>(document, taskID);
    if (!held)
        return {true, {}};
    return {true, TypedValues::cutAmountNote(effort, typed, seconds, effort ? held->effort() : held->duration(),
                                             effort ? held->effortStringValue() : held->durationStringValue())};
}

TableCellEditor::KeyCommand DurationEffortGanttTableCell::keyCommand(QWidget *editor, int key, VLDocument *document,
                                                                    qint64 taskID) const
{
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return TextCellEditor::keyCommand(editor, key, document, taskID);
    Task *task = CellSupport::taskAs<Task>(document, taskID);
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    if (!task || !settings)
        return KeyCommand::Consumed;
    const bool effort = m_amount == Amount::Effort;
    const double step = TypedValues::stepLength(*settings, effort);
    if (effort)
        key == Qt::Key_Up ? task->addEffort(step) : task->minusEffort(step);
    else
        key == Qt::Key_Up ? task->addDuration(step) : task->minusDuration(step);
    // The field shows the stepped value; the end of the edit then finds it unchanged.
    setEditorData(editor, document, taskID);
    CellSupport::post(effort ? QStringLiteral("TTEffort") : QStringLiteral("TTDuration"), QVariant(), document);
    return KeyCommand::Consumed;
}
