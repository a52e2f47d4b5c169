// The task inspector's edits: the end of typing in each field, the checks while typing, the kind,
// the dates, the fixed type, the notes, the steps of Up and Down and the bar colour.

#include "inspectors/TaskInspectorController.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "editing/TaskColoring.h"
#include "editing/TypedValues.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "model/TextByKind.h"
#include "table/cells/DateGanttTableCell.h"
#include "ui/controls/DatePicker.h"
#include "ui/WindowServices.h"
#include "ui/controls/CellSupport.h"
#include "ui/controls/SegmentView.h"

#include "model/TextBounds.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace {

constexpr int kNameLimit = int(TextBounds::kName);
// Checked while typing and again when editing ends. The refusal text in costDidEndEditing spells
// this number out, so the two have to change together.
constexpr double kMaxCost = 999999999.99;

// Segment index = row.
constexpr int kKindCodes[] = {kTaskKind, kMileStoneKind, kGroupKind};

QString completionText(TaskProtocolMTG *task)
{
    return textByKind(task, [](auto *t) { return t->completedStringValue(); });
}

QString costText(TaskProtocolMTG *task)
{
    return textByKind(task, [](auto *t) { return t->taskCostStringValue(); });
}

} // namespace

// ---- field editing ----

bool TaskInspectorController::textFieldShouldChangeTextInRange(ValidationTextField *field, int location, int length,
                                                               const QString &replacement)
{
    const QString current = field->acceptedText();
    if (location < 0 || location + length > current.size())
        return false;
    QString proposed = current;
    proposed.replace(location, length, replacement);
    if (field == m_textFieldTaskName)
        return proposed.size() <= kNameLimit;
    if (field != m_textFieldCompletion && field != m_textFieldTaskCost)
        return true;
    if (!replacement.isEmpty() && !replacement.front().isDigit()
        && !TypedValues::isTypedDecimalSeparator(replacement.front()))
        return false;
    if (TypedValues::typedDecimalSeparators(proposed) > 1)
        return false;
    const double value = TypedValues::leadingTypedNumber(proposed);
    // Both ends of the completion range are allowed: a 5 typed after 100 proposes 1005 and is
    // refused, while 100 itself passes. For a cost just the upper limit is tested here; a negative
    // amount is turned down in costDidEndEditing.
    return field == m_textFieldCompletion ? value >= 0.0 && value <= 100.0 : value <= kMaxCost;
}

void TaskInspectorController::nameDidBeginEditing()
{
    // Nothing is recorded while the name is typed: a command given meanwhile takes its own step.
    if (selectedTask())
        m_nameEditing = true;
}

void TaskInspectorController::nameDidEndEditing()
{
    // The mark set in nameDidBeginEditing makes an end without a beginning, or a second end in a
    // row, do nothing.
    if (!m_nameEditing)
        return;
    m_nameEditing = false;
    VLDocument *document = this->document();
    TaskProtocolMTG *task = selectedTask();
    const QString typed = m_textFieldTaskName->text();
    // A title of spaces alone counts as empty. Otherwise the text is stored as typed, outer spaces
    // included, because the trimming serves the test and not the title.
    if (task && !typed.trimmed().isEmpty() && typed != task->title()) {
        // The title is set between opening and closing the buffer so that the buffer covers it.
        // Closing with true fits here because the text has already been found to differ.
        CellSupport::recordEditedTask(document, task->uniqueID());
        CellSupport::openUndoBuffer(document);
        task->title(typed);
        CellSupport::closeUndoBuffer(document, true);
    }
    // An emptied name comes back.
    if (task)
        CellSupport::setShownText(m_textFieldTaskName, task->title());
    CellSupport::post(QStringLiteral("TTTitle"), QVariant(), document);
}

void TaskInspectorController::completionDidEndEditing()
{
    VLDocument *document = this->document();
    TaskProtocolMTG *task = selectedTask();
    // Untouched text is left alone, since reading a shown, possibly rounded, percentage back could
    // replace the finer value the task holds.
    if (!task || task->isGroup() || CellSupport::textUnchanged(m_textFieldCompletion))
        return;
    QString typed = m_textFieldCompletion->text().trimmed();
    const QString percent = DateLib::locale().percent();
    // One trailing sign is removed, the plain one or the locale's, so 45% is read as 45. The
    // locale's sign can be longer than one character, hence the cut by its own size.
    if (typed.endsWith(QLatin1Char('%')))
        typed.chop(1);
    else if (!percent.isEmpty() && typed.endsWith(percent))
        typed.chop(percent.size());
    std::optional<double> read;
    if (!typed.isEmpty())
        read = TypedValues::readTypedNumber(typed);
    const QString unchanged = TQLocalized::string(QStringLiteral("%1; nothing was changed."));
    if (!read) {
        say(m_textFieldCompletion, unchanged.arg(TQLocalized::string(QStringLiteral("“%1” is not a percentage"))
                                                     .arg(m_textFieldCompletion->text().trimmed())));
    } else if (*read < 0.0 || *read > 100.0) {
        say(m_textFieldCompletion, unchanged.arg(TQLocalized::string(QStringLiteral("A completion lies between 0 and "
                                                                                    "100 %, not %1"))
                                                     .arg(typed)));
    } else {
        say(nullptr, QString());
        if (auto *milestone = dynamic_cast<MileStone *>(task)) {
            // A milestone is either open or done: 30 becomes 100, and 0 stays 0.
            const float value = *read > 0.0 ? 100.0f : 0.0f;
            if (value != milestone->completed())
                milestone->completed(value);
            touchstrip::completionChanged(document, milestone->completed());
        } else if (auto *ordinary = dynamic_cast<Task *>(task)) {
            if (*read != double(ordinary->completed()))
                ordinary->completed(float(*read));
            touchstrip::completionChanged(document, ordinary->completed());
        }
    }
    // Runs after a refusal too: 150 typed over 40 is told and the field returns to 40, because the
    // text comes from the task.
    CellSupport::setShownText(m_textFieldCompletion, completionText(task));
    CellSupport::post(QStringLiteral("TTCompletion"), QVariant(), document);
}

void TaskInspectorController::costDidEndEditing()
{
    VLDocument *document = this->document();
    TaskProtocolMTG *task = selectedTask();
    if (!task || task->isGroup() || CellSupport::textUnchanged(m_textFieldTaskCost))
        return;
    const QString typed = m_textFieldTaskCost->text().trimmed();
    std::optional<double> read;
    if (!typed.isEmpty())
        read = TypedValues::readCostText(typed);
    const QString unchanged = TQLocalized::string(QStringLiteral("%1; nothing was changed."));
    // The missing value is tested first, so nothing is read from an empty optional. A blank field
    // lands here as well and is not taken as a cost of zero.
    if (!read || *read < 0.0) {
        say(m_textFieldTaskCost,
            unchanged.arg(TQLocalized::string(QStringLiteral("“%1” is not an amount")).arg(typed)));
    } else if (*read > kMaxCost) {
        say(m_textFieldTaskCost, unchanged.arg(TQLocalized::string(QStringLiteral("A cost can be at most "
                                                                                 "999 999 999.99, not %1"))
                                                   .arg(typed)));
    } else {
        say(nullptr, QString());
        // The limit was tested on the number as read; the comparison uses it cut to hundredths,
        // the form in which it is stored, so a difference in finer digits alone does not set the
        // cost again.
        const double value = TypedValues::cutToHundredths(*read);
        if (value != task->taskCost())
            task->taskCost(value);
    }
    CellSupport::setShownText(m_textFieldTaskCost, costText(task));
    CellSupport::post(QStringLiteral("TTCost"), QVariant(), document);
}

// One routine serves both amounts: effort selects the field, getter, setter and notification
// together, and these must stay in step. The cast leaves out a selection that is not a Task.
void TaskInspectorController::amountDidEndEditing(bool effort)
{
    VLDocument *document = this->document();
    auto *task = dynamic_cast<Task *>(selectedTask());
    QLineEdit *field = effort ? static_cast<QLineEdit *>(m_textFieldEffort) : m_textFieldDuration;
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    // A text left as shown changes nothing: its read-back may differ from a long stored value.
    if (!task || !settings || CellSupport::textUnchanged(field))
        return;
    double seconds = 0.0;
    QString why;
    // A refusal puts the model's text back and ends here, before the setter, the notification and
    // reloadTextField.
    if (!TypedValues::readSeconds(*settings, effort, field->text(), &seconds, &why)) {
        say(field, TQLocalized::string(QStringLiteral("%1; nothing was changed.")).arg(why));
        CellSupport::setShownText(field, effort ? task->effortStringValue() : task->durationStringValue());
        return;
    }
    say(nullptr, QString());
    // Kept before the model is changed and the field rewritten, because the note about a cut
    // amount is built from what was typed.
    const QString typed = field->text();
    // Both sides are in seconds. An equal amount skips the setter and the notification, though the
    // field is still rewritten in the model's own wording.
    if (seconds != (effort ? task->effort() : task->duration())) {
        if (effort)
            task->setEffortWithNumber(seconds);
        else
            task->setDurationWithNumber(seconds);
        CellSupport::post(effort ? QStringLiteral("TTEffort") : QStringLiteral("TTDuration"), QVariant(),
                          task->document());
    }
    const QString held = effort ? task->effortStringValue() : task->durationStringValue();
    // One longer than a task holds was cut to the longest: said, as a refusal is.
    if (const QString note = TypedValues::cutAmountNote(effort, typed, seconds,
                                                        effort ? task->effort() : task->duration(), held);
        !note.isEmpty())
        say(field, note);
    CellSupport::setShownText(field, held);
    reloadTextField();
}

// Type 0 fixes the effort and 1 the duration. The value goes to the setter of the concrete kind,
// tried one after another; the buttons are set first and do not wait for the model.
void TaskInspectorController::fixedTypeClicked(qint64 type)
{
    TaskProtocolMTG *task = selectedTask();
    if (!task)
        return;
    m_radioFixedEffort->setChecked(type == 0);
    m_radioFixedDuration->setChecked(type == 1);
    if (auto *ordinary = dynamic_cast<Task *>(task))
        ordinary->fixedTaskType(type);
    else if (auto *milestone = dynamic_cast<MileStone *>(task))
        milestone->fixedTaskType(type);
    else if (auto *group = dynamic_cast<Group *>(task))
        group->fixedTaskType(type);
    CellSupport::post(QStringLiteral("TTOptions"), QVariant(), document());
}

void TaskInspectorController::changeKind(int segmentIndex)
{
    VLDocument *document = this->document();
    Project *project = CellSupport::projectOf(document);
    TaskProtocolMTG *task = selectedTask();
    if (!project || !task || segmentIndex < 0 || segmentIndex >= int(std::size(kKindCodes)))
        return;
    // A group that has children keeps its kind, and the control is put back to segment 2, the
    // place of kGroupKind in kKindCodes, so that number must follow the table. An empty group may
    // be changed.
    if (const auto *group = dynamic_cast<const Group *>(task); group && !group->allChildren().isEmpty()) {
        m_segmentViewTaskType->setSelectedIndex(2);
        return;
    }
    const int kind = kKindCodes[segmentIndex];
    if (kind == task->taskType())
        return;
    // The steps after transformTask go by identifier, so they do not depend on the old task object
    // outliving the change of kind.
    const qint64 taskID = task->uniqueID();
    project->setLastTaskEditedID(taskID);
    // The order matters: the undo notification goes out while the task still has its old kind, and
    // the observers come off so that the inspector is not told about a task in mid-change.
    // getAndShowInfo then reads the task afresh.
    CellSupport::post(QStringLiteral("UndoManagerAddChanges"), QVariant(), document);
    removeObservers();
    project->transformTask(taskID, kind);
    CellSupport::post(QStringLiteral("ReloadAllRowsInGanttView"), taskID, document);
    getAndShowInfo();
    reloadRelationsData();
    CellSupport::post(QStringLiteral("TTType"), QVariant(), document);
    CellSupport::post(QStringLiteral("MoveRowToVisibleRect"), taskID, document);
}

void TaskInspectorController::datePickerCellValidateProposedDateValue(TFDatePicker *picker, Date &proposed, double &)
{
    if (!m_isChangeDate || !selectedTask())
        return;
    placeDate(picker, proposed);
}

// proposed carries the wish in and the date to show out. The result is true when either end of the
// task moved, and false for no task, an unchanged date, a refused one or one the model did not
// follow.
bool TaskInspectorController::placeDate(TFDatePicker *picker, Date &proposed)
{
    VLDocument *document = this->document();
    TaskProtocolMTG *task = selectedTask();
    if (!task)
        return false;
    const bool start = picker == m_datePickerStartDate;
    const OptionalDate current = start ? task->startDate() : task->endDate();
    if (current && *current == proposed)
        return false;
    const auto [earliest, latest] = DateGanttTableCell::placeableRange(document);
    if (proposed < earliest || latest < proposed) {
        const QLocale locale = DateLib::locale();
        // The three days go into one arg call together, which fills %1 to %3 in a single pass.
        // They are turned to local time first so that the day named is the user's.
        auto day = [&locale](Date date) { return locale.toString(DateLib::toLocal(date).date(), QLocale::ShortFormat); };
        say(picker, TQLocalized::string(QStringLiteral("%1; nothing was changed."))
                        .arg(TQLocalized::string(QStringLiteral("%1 is too far from the plan to place a task; dates "
                                                                "from %2 to %3 can be set"))
                                 .arg(day(proposed), day(earliest), day(latest))));
        if (current)
            proposed = *current;
        return false;
    }
    say(nullptr, QString());
    const Date asked = proposed;
    // Both ends are remembered, since setting one date can shift the other, and a move of either
    // is worth an undo step.
    const OptionalDate startBefore = task->startDate();
    const OptionalDate endBefore = task->endDate();
    const qint64 taskID = task->uniqueID();
    // Paired with StopLoadingCycle below, as the opened undo buffer is with its closing. A return
    // added in between would leave them open.
    CellSupport::post(QStringLiteral("StartLoadingCycle"), QVariant(), nullptr);
    CellSupport::recordEditedTask(document, taskID);
    CellSupport::openUndoBuffer(document);
    start ? task->startDate(proposed) : task->endDate(proposed);
    // The model may leave the task where it was (a bound, a non-working day): no step then.
    task = selectedTask();
    // Compared with the dates from before and not with the wish. A task that is gone after the
    // edit counts as not moved.
    const bool moved = task && (task->startDate() != startBefore || task->endDate() != endBefore);
    CellSupport::closeUndoBuffer(document, moved);
    // The picker shows the date the model took (it keeps tasks on working time); a typed date that
    // did not hold is told.
    if (task) {
        if (const OptionalDate taken = start ? task->startDate() : task->endDate()) {
            proposed = *taken;
            if (picker->isProposingTypedDate())
                say(picker, DateGanttTableCell::placedElsewhere(document, task, asked, *taken, start,
                                                                showsTime(picker->datePickerElements())));
        }
    }
    dateInfo();
    CellSupport::post(QStringLiteral("StopLoadingCycle"), QVariant(), nullptr);
    CellSupport::post(start ? QStringLiteral("TTStartDate") : QStringLiteral("TTEndDate"), QVariant(), document);
    return moved;
}

// Reached when the note loses focus and from saveNote. A second call in a row finds the text equal
// to the stored note and returns.
void TaskInspectorController::noteDidEndEditing()
{
    VLDocument *document = this->document();
    TaskProtocolMTG *task = selectedTask();
    // A note left as it was records no step.
    if (!task || m_textViewTaskNote->isReadOnly() || m_textViewTaskNote->toPlainText() == task->notes())
        return;
    CellSupport::recordEditedTask(document, task->uniqueID());
    CellSupport::post(QStringLiteral("UndoManagerAddChanges"), QVariant(), document);
    task->setNotes(m_textViewTaskNote->toPlainText());
    task->notesChanged();
    m_textViewTaskNote->document()->setModified(false);
    CellSupport::post(QStringLiteral("RefreshSideInfoViews"), task->uniqueID(), document);
    CellSupport::post(QStringLiteral("TTNotes"), QVariant(), document);
}

void TaskInspectorController::saveNote()
{
    noteDidEndEditing();
}

// ---- keys ----

bool TaskInspectorController::eventFilter(QObject *watched, QEvent *event)
{
    // The resize and focus cases do their work and let the event travel on to the end of the
    // method; the arrow keys are the ones held back. The note is left out of those because Up and
    // Down move the caret between its lines.
    if (watched == m_segmentViewTaskType && event->type() == QEvent::Resize) {
        // The segments share the control's width as laid out.
        m_segmentViewTaskType->setItems(QList<TQSegmentViewItem>(m_segmentViewTaskType->items()));
    } else if (watched == m_textViewTaskNote && event->type() == QEvent::FocusOut) {
        noteDidEndEditing();
    } else if (event->type() == QEvent::KeyPress && watched != m_textViewTaskNote) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            stepField(static_cast<QWidget *>(watched), key == Qt::Key_Up ? 1 : -1);
            // Handled in every field: the caret does not move.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Returns true when the field is one that steps, even if no task of a fitting kind is selected;
// then the value stays and the notification is still sent.
bool TaskInspectorController::stepField(QWidget *field, int direction)
{
    VLDocument *document = this->document();
    TaskProtocolMTG *task = selectedTask();
    const bool up = direction > 0;
    if (field == m_textFieldCompletion) {
        if (auto *milestone = dynamic_cast<MileStone *>(task)) {
            // A milestone has no steps in between: Up completes it and Down reopens it, while an
            // ordinary task moves by one percent.
            milestone->completed(up ? 100.0f : 0.0f);
            touchstrip::completionChanged(document, milestone->completed());
        } else if (auto *ordinary = dynamic_cast<Task *>(task)) {
            up ? ordinary->addCompletion(1) : ordinary->minusCompletion(1);
            touchstrip::completionChanged(document, ordinary->completed());
        }
        if (task)
            CellSupport::setShownText(m_textFieldCompletion, completionText(task));
        CellSupport::post(QStringLiteral("TTCompletion"), QVariant(), document);
        return true;
    }
    if (field == m_textFieldTaskCost) {
        if (auto *milestone = dynamic_cast<MileStone *>(task))
            up ? milestone->addTaskCost(1.0) : milestone->minusTaskCost(1.0);
        else if (auto *ordinary = dynamic_cast<Task *>(task))
            up ? ordinary->addTaskCost(1.0) : ordinary->minusTaskCost(1.0);
        if (task)
            CellSupport::setShownText(m_textFieldTaskCost, costText(task));
        CellSupport::post(QStringLiteral("TTCost"), QVariant(), document);
        return true;
    }
    if (field == m_textFieldDuration || field == m_textFieldEffort) {
        const bool effort = field == m_textFieldEffort;
        const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
        if (auto *ordinary = dynamic_cast<Task *>(task); ordinary && settings) {
            // The length of a step comes from the project's settings and can differ between effort
            // and duration, so it is asked for anew with the key press.
            const double step = TypedValues::stepLength(*settings, effort);
            if (effort)
                up ? ordinary->addEffort(step) : ordinary->minusEffort(step);
            else
                up ? ordinary->addDuration(step) : ordinary->minusDuration(step);
            // The task is looked up again after the edit. The static casts rely on a step changing
            // the amount of the task and not its kind.
            if (TaskProtocolMTG *after = selectedTask())
                CellSupport::setShownText(static_cast<QLineEdit *>(field),
                                          effort ? static_cast<Task *>(after)->effortStringValue()
                                                 : static_cast<Task *>(after)->durationStringValue());
        }
        reloadTextField();
        CellSupport::post(effort ? QStringLiteral("TTEffort") : QStringLiteral("TTDuration"), QVariant(), document);
        return true;
    }
    return false;
}

// ---- colour ----

VLColor TaskInspectorController::colorWell(DFColorWell *, int row)
{
    return m_colors.value(row);
}

VLColor TaskInspectorController::colorBorderWell(DFColorWell *, int row)
{
    return m_colorsBorder.value(row);
}

void TaskInspectorController::colorWellAction(DFColorWell *well)
{
    const VLColor chosen = well ? well->color() : VLColor();
    if (!chosen.isValid())
        return;
    VLDocument *document = this->document();
    QList<qint64> targets;
    if (selectedTask()) {
        // The task shown in the inspector goes before the selection; the organizer's selected
        // tasks are coloured when none is shown here.
        targets = {m_taskID};
    } else {
        if (!document || document->editingOrganizer()->selectedTaskID().isEmpty())
            return;
        targets = document->editingOrganizer()->selectedTaskID();
    }
    TaskColoring::colorTasks(document, targets, chosen.toQColor());
    touchstrip::colorChanged(document, chosen.toQColor());
    CellSupport::post(QStringLiteral("TTColor"), QVariant(), document);
}
