#include "table/cells/DateGanttTableCell.h"

#include "document/VLDocument.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "table/cells/CellSupport.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/DatePickerPopover.h"

#include <QKeyEvent>

#include <optional>

namespace {

OptionalDate shownDate(VLDocument *document, const TaskProtocolMTG *task, DateGanttTableCell::Edge edge)
{
    if (edge == DateGanttTableCell::Edge::End)
        return task->endDate();
    // A task without a start shows the project's.
    const OptionalDate start = task->startDate();
    return start ? start : CellSupport::projectOf(document)->startDate();
}

// A date typed element by element is complete only when the person leaves the field: "1" on the way
// to "15" is no date to place. Keys that type are told apart from those that step (Up, Down, Page Up,
// Page Down), whose date, like one picked in the calendar, is placed at once.
bool isTypingKey(const QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return false;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        return true;
    default:
        return !event->text().isEmpty() && event->text().front().isPrint();
    }
}

// The picker's owner: it applies each date the person enters to the task, looked up by identifier.
class DateCellOwner : public QObject, public TFDatePickerDelegate
{
public:
    DateCellOwner(TFDatePicker *picker, VLDocument *document, qint64 taskID, DateGanttTableCell::Edge edge)
        : QObject(picker), m_document(document), m_taskID(taskID), m_edge(edge)
    {
        picker->installEventFilter(this);
    }
    bool loading = false;
    // The date typed so far, placed when the edit ends.
    std::optional<Date> pending;
    // Why the last date was not placed, for the cell to say.
    QString refusal;

    void datePickerCellValidateProposedDateValue(TFDatePicker *, Date &proposed, double &) override
    {
        if (loading || !CellSupport::taskOf(m_document, m_taskID))
            return;
        // The proposal is left as the person typed it.
        if (m_typing) {
            m_typing = false;
            pending = proposed;
            return;
        }
        pending.reset();
        place(proposed);
    }

    // Places the date; true when the task moved. A date out of reach is refused with the reason.
    bool place(Date &proposed)
    {
        refusal.clear();
        TaskProtocolMTG *task = CellSupport::taskOf(m_document, m_taskID);
        if (!task)
            return false;
        const bool start = m_edge == DateGanttTableCell::Edge::Start;
        const OptionalDate current = start ? task->startDate() : task->endDate();
        if (current && *current == proposed)
            return false;
        const auto [earliest, latest] = DateGanttTableCell::placeableRange(m_document);
        if (proposed < earliest || latest < proposed) {
            refusal = TQLocalized::string(QStringLiteral("%1 is too far from the plan to place a task; dates "
                                                         "from %2 to %3 can be set"))
                          .arg(DateLib::locale().toString(DateLib::toLocal(proposed).date(), QLocale::ShortFormat),
                               DateLib::locale().toString(DateLib::toLocal(earliest).date(), QLocale::ShortFormat),
                               DateLib::locale().toString(DateLib::toLocal(latest).date(), QLocale::ShortFormat));
            if (current)
                proposed = *current;
            return false;
        }
        const OptionalDate startBefore = task->startDate();
        const OptionalDate endBefore = task->endDate();
        CellSupport::post(QStringLiteral("StartLoadingCicle"), QVariant(), nullptr);
        CellSupport::recordEditedTask(m_document, m_taskID);
        CellSupport::openUndoBuffer(m_document);
        start ? task->startDate(proposed) : task->endDate(proposed);
        // The model may place the task where it already was (a bound, a non-working day): no step then.
        task = CellSupport::taskOf(m_document, m_taskID);
        const bool moved = task && (task->startDate() != startBefore || task->endDate() != endBefore);
        CellSupport::closeUndoBuffer(m_document, moved);
        CellSupport::post(QStringLiteral("StopLoadingCicle"), QVariant(), nullptr);
        CellSupport::post(start ? QStringLiteral("GTVStartDateTask") : QStringLiteral("GTVEndDateTask"), m_taskID,
                          m_document);
        // The field shows where the model put the task.
        if (task) {
            if (const OptionalDate placed = start ? task->startDate() : task->endDate())
                proposed = *placed;
        }
        return moved;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress)
            m_typing = isTypingKey(static_cast<QKeyEvent *>(event));
        return QObject::eventFilter(watched, event);
    }

private:
    VLDocument *m_document;
    qint64 m_taskID;
    DateGanttTableCell::Edge m_edge;
    bool m_typing = false;
};

} // namespace

bool DateGanttTableCell::editable(VLDocument *document, qint64 taskID) const
{
    const TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    const Project *project = CellSupport::projectOf(document);
    if (!task || !project || task->isGroup())
        return false;
    const bool forward = project->direction() == kDirectionForward;
    return m_edge == Edge::Start ? forward : !forward;
}

QWidget *DateGanttTableCell::createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const
{
    if (!editable(document, taskID))
        return nullptr;
    auto *picker = new TFDatePicker(parent);
    auto *owner = new DateCellOwner(picker, document, taskID, m_edge);
    picker->setDelegate(owner);
    return picker;
}

void DateGanttTableCell::setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const
{
    auto *picker = static_cast<TFDatePicker *>(editor);
    const TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    auto *owner = dynamic_cast<DateCellOwner *>(picker->delegate());
    if (!task || !owner)
        return;
    // Loading the field is never an edit.
    owner->loading = true;
    if (DataContainer *data = document->dataContainer())
        picker->setFont(data->fontForTaskInfoLabels(task));
    // The calendar and the steps stay where a date can be placed, and where the task stands now.
    const auto [earliest, latest] = placeableRange(document);
    picker->showDateWithin(shownDate(document, task, m_edge), earliest, latest);
    const ProjectSettings *settings = document->projectSetings();
    picker->setDatePickerElements(YearMonthDayDatePickerElementFlag
                                  | (settings && settings->timeOfDay() ? HourMinuteDatePickerElementFlag : 0u));
    owner->loading = false;
}

TableCellEditor::Commit DateGanttTableCell::commit(QWidget *editor, VLDocument *document, qint64 taskID) const
{
    auto *picker = static_cast<TFDatePicker *>(editor);
    auto *owner = dynamic_cast<DateCellOwner *>(picker->delegate());
    if (!owner || !CellSupport::taskOf(document, taskID))
        return {};
    Commit result;
    if (owner->pending) {
        Date date = *owner->pending;
        owner->pending.reset();
        result.changed = owner->place(date);
    }
    if (!owner->refusal.isEmpty())
        result.message = TQLocalized::string(QStringLiteral("%1; nothing was changed.")).arg(owner->refusal);
    owner->refusal.clear();
    return result;
}

std::pair<Date, Date> DateGanttTableCell::placeableRange(VLDocument *document)
{
    // The working-time engine builds the calendar day by day out from the project: far from it a
    // placement takes seconds, and beyond its reach it finds no end at all.
    const Project *project = CellSupport::projectOf(document);
    const OptionalDate start = project ? project->startDate() : std::nullopt;
    const OptionalDate end = project ? project->endDate() : std::nullopt;
    const Date from = start ? *start : DateLib::startOfDay(Date::now());
    const Date to = end && from < *end ? *end : from;
    return {DateLib::adding(CalendarUnit::Year, -kPlaceableYears, DateLib::startOfDay(from)),
            DateLib::adding(CalendarUnit::Year, kPlaceableYears, DateLib::startOfNextDay(to))};
}
