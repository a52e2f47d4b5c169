/*
 * Edits a task's start or end date through a date picker that writes to the model while it is
 * still open. createEditor attaches a DateCellOwner as the picker's delegate; each proposed date
 * goes to it, is placed by the model inside an undo buffer, and comes back as the date the field
 * then shows. setEditorData raises the owner's loading flag so that filling the field does not
 * count as such a proposal. By the time commit runs, nothing is left to write.
 */
#include "table/cells/DateGantTableCell.h"

#include "document/VLDocument.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "table/cells/CellSupport.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/DatePickerPopover.h"

namespace {

// The fallback needs a project; createEditor makes a picker only after editable has found one.
OptionalDate shownDate(VLDocument *document, const TaskProtocolMTG *task, DateGantTableCell::Edge edge)
{
    if (edge == DateGantTableCell::Edge::End)
        return task->endDate();
    // A task without a start shows the project's.
    const OptionalDate start = task->startDate();
    return start ? start : CellSupport::projectOf(document)->startDate();
}

// The picker's owner: it applies each date the person enters to the task, looked up by identifier.
class DateCellOwner : public QObject, public TFDatePickerDelegate
{
public:
    // The picker is the QObject parent, so the owner is deleted together with it and needs no
    // other cleanup.
    DateCellOwner(TFDatePicker *picker, VLDocument *document, qint64 taskID, DateGantTableCell::Edge edge)
        : QObject(picker), m_document(document), m_taskID(taskID), m_edge(edge)
    {
    }
    bool loading = false;

    void datePickerCellValidateProposedDateValue(TFDatePicker *picker, Date &proposed, double &) override
    {
        TaskProtocolMTG *task = CellSupport::taskOf(m_document, m_taskID);
        if (loading || !task)
            return;
        const bool start = m_edge == DateGantTableCell::Edge::Start;
        // This is the task's own date, not the one shown: when a task has no start, confirming the
        // project's date that the field displays still places the task.
        const OptionalDate current = start ? task->startDate() : task->endDate();
        if (current && *current == proposed)
            return;
        // Both edges are remembered, since setting one may shift the other, and either shift
        // counts as a move.
        const OptionalDate startBefore = task->startDate();
        const OptionalDate endBefore = task->endDate();
        CellSupport::post(QStringLiteral("StartLoadingCicle"), QVariant(), nullptr);
        CellSupport::recordEditedTask(m_document, m_taskID);
        // There must be no return between here and closeUndoBuffer, or the buffer would stay open.
        CellSupport::openUndoBuffer(m_document);
        start ? task->startDate(proposed) : task->endDate(proposed);
        // The model may place the task where it already was (a bound, a non-working day): no step then.
        task = CellSupport::taskOf(m_document, m_taskID);
        // If a task stands on Monday and the model turns a typed Saturday into that same Monday,
        // both dates equal the earlier ones and moved is false. A task that can no longer be found
        // also counts as not moved.
        const bool moved = task && (task->startDate() != startBefore || task->endDate() != endBefore);
        CellSupport::closeUndoBuffer(m_document, moved);
        CellSupport::post(QStringLiteral("StopLoadingCicle"), QVariant(), nullptr);
        CellSupport::post(start ? QStringLiteral("GTVStartDateTask") : QStringLiteral("GTVEndDateTask"), m_taskID,
                          m_document);
        // The field shows where the model put the task.
        if (task) {
            // proposed is a reference to the picker's value, so writing to it corrects the field
            // without a second proposal.
            if (const OptionalDate placed = start ? task->startDate() : task->endDate())
                proposed = *placed;
        }
        Q_UNUSED(picker);
    }

private:
    VLDocument *m_document;
    qint64 m_taskID;
    DateGantTableCell::Edge m_edge;
};

} // namespace

// Exactly one edge is open per direction: the start when planning forward, the end otherwise.
// Groups, missing tasks and missing projects are refused.
bool DateGantTableCell::editable(VLDocument *document, qint64 taskID) const
{
    const TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    const Project *project = CellSupport::projectOf(document);
    if (!task || !project || task->isGroup())
        return false;
    const bool forward = project->direction() == kDirectionForward;
    return m_edge == Edge::Start ? forward : !forward;
}

QWidget *DateGantTableCell::createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const
{
    if (!editable(document, taskID))
        return nullptr;
    auto *picker = new TFDatePicker(parent);
    auto *owner = new DateCellOwner(picker, document, taskID, m_edge);
    picker->setDelegate(owner);
    return picker;
}

void DateGantTableCell::setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const
{
    auto *picker = static_cast<TFDatePicker *>(editor);
    const TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    // A picker whose delegate is not a DateCellOwner is left alone, because there would be no
    // loading flag to hold back its proposals.
    auto *owner = dynamic_cast<DateCellOwner *>(picker->delegate());
    if (!task || !owner)
        return;
    // Loading the field is never an edit.
    owner->loading = true;
    if (DataContainer *data = document->dataContainer())
        picker->setFont(data->fontForTaskInfoLables(task));
    if (const OptionalDate date = shownDate(document, task, m_edge))
        picker->setDateValue(*date);
    const ProjectSettings *settings = document->projectSetings();
    // Hours and minutes appear only when the project settings use the time of day; without
    // settings the field shows just the date.
    picker->setDatePickerElements(YearMonthDayDatePickerElementFlag
                                  | (settings && settings->timeOfDay() ? HourMinuteDatePickerElementFlag : 0u));
    // Lowered last, after the elements are set; a return added above this line would leave the
    // field ignoring every later edit.
    owner->loading = false;
}

TableCellEditor::Commit DateGantTableCell::commit(QWidget *, VLDocument *, qint64) const
{
    return {};
}
