/*
 * Edits one amount of a Task, its duration or its effort as m_amount says, in seconds throughout.
 * The field is filled from the task's own display string, and commit turns the text back into
 * seconds with readSeconds before it calls a setter. The arrow keys skip the parser: keyCommand
 * changes the task at once by stepLength and refills the field, so the closing commit has nothing
 * left to store. Both paths post the same notification, after the task has changed.
 */
#include "table/cells/DurationEffortGantTableCell.h"

#include "document/VLDocument.h"
#include "model/ProjectSettings.h"
#include "platform/Localized.h"
#include "scheduling/Task.h"
#include "worktime/TQTimeSpan.h"
#include "worktime/TQTimeSpanFormatter.h"

namespace {
constexpr int kHourUnit = 2;
constexpr int kWeekUnit = 4;
} // namespace

// The search runs from the smallest unit up, so a format showing days and weeks but no hours steps
// by a day: 28800 seconds when a day is 8 hours. Duration and effort differ in their display
// format but share one table of unit lengths.
double DurationEffortGantTableCell::stepLength(const ProjectSettings &settings, bool effort)
{
    const ProjectSettings::UnitFormat &format = effort ? settings.effortFormat() : settings.durationFormat();
    int unit = kHourUnit;
    for (int candidate = kHourUnit; candidate <= kWeekUnit; ++candidate) {
        if (format.value(candidate, false)) {
            unit = candidate;
            break;
        }
    }
    return settings.effortUnitConversions().value(unit);
}

bool DurationEffortGantTableCell::readSeconds(const ProjectSettings &settings, bool effort, const QString &text,
                                              double *seconds, QString *why)
{
    TQTimeSpanFormatter formatter;
    formatter.setShouldReturnNumber(false);
    // The text is read under the same display format and project settings that belong to the
    // chosen amount, so the effort flag must match the column.
    formatter.setDisplayUnitsValues(effort ? settings.effortFormat() : settings.durationFormat());
    formatter.setStandardWorkTimeProject(settings);
    *seconds = 0.0;
    return formatter.secondsFromString(text, seconds, why);
}

QWidget *DurationEffortGantTableCell::createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const
{
    if (!CellSupport::taskAs<Task>(document, taskID))
        return nullptr;
    return CellSupport::makeLineEditor(parent);
}

void DurationEffortGantTableCell::setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const
{
    if (const Task *task = CellSupport::taskAs<Task>(document, taskID))
        CellSupport::setShownText(static_cast<QLineEdit *>(editor), m_amount == Amount::Duration
                                                                        ? task->durationStringValue()
                                                                        : task->effortStringValue());
}

TableCellEditor::Commit DurationEffortGantTableCell::commit(QWidget *widget, VLDocument *document, qint64 taskID) const
{
    Task *task = CellSupport::taskAs<Task>(document, taskID);
    const ProjectSettings *settings = document ? document->projectSetings() : nullptr;
    auto *editor = static_cast<QLineEdit *>(widget);
    // A text left as shown commits nothing: its read-back may differ from a long stored value.
    if (!task || !settings || CellSupport::textUnchanged(editor))
        return {};
    const bool effort = m_amount == Amount::Effort;
    double seconds = 0.0;
    QString why;
    // Parsing comes before any setter, so a refused text leaves the task untouched and only the
    // reason is returned.
    if (!readSeconds(*settings, effort, editor->text(), &seconds, &why))
        return {false, TQLocalized::string(QStringLiteral("%1; nothing was changed.")).arg(why)};
    const double current = effort ? task->effort() : task->duration();
    // Catches a text that was rewritten but means the same amount, such as 8 hours typed for one
    // 8-hour day: both are 28800 seconds, and neither a setter nor a notification follows.
    if (seconds == current)
        return {};
    // An emptied field counts as 0: the model makes that its shortest duration, or no effort.
    if (effort)
        task->setEffortWithNumber(seconds);
    else
        task->setDurationWithNumber(seconds);
    CellSupport::post(effort ? QStringLiteral("TTEffort") : QStringLiteral("TTDuration"), QVariant(), document);
    return {true, {}};
}

TableCellEditor::KeyCommand DurationEffortGantTableCell::keyCommand(QWidget *editor, int key, VLDocument *document,
                                                                    qint64 taskID) const
{
    if (key != Qt::Key_Up && key != Qt::Key_Down)
        return TextCellEditor::keyCommand(editor, key, document, taskID);
    Task *task = CellSupport::taskAs<Task>(document, taskID);
    const ProjectSettings *settings = document ? document->projectSetings() : nullptr;
    if (!task || !settings)
        return KeyCommand::Consumed;
    const bool effort = m_amount == Amount::Effort;
    const double step = stepLength(*settings, effort);
    // No lower bound is applied here; the refill below shows whatever value the task holds after
    // the step.
    if (effort)
        key == Qt::Key_Up ? task->addEffort(step) : task->minusEffort(step);
    else
        key == Qt::Key_Up ? task->addDuration(step) : task->minusDuration(step);
    // The field shows the stepped value; the end of the edit then finds it unchanged.
    setEditorData(editor, document, taskID);
    CellSupport::post(effort ? QStringLiteral("TTEffort") : QStringLiteral("TTDuration"), QVariant(), document);
    return KeyCommand::Consumed;
}
