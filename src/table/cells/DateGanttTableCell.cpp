#include "table/cells/DateGanttTableCell.h"

#include "document/VLDocument.h"
#include "model/DataContainer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/SchedulingEnvironment.h"
#include "model/TaskProtocol.h"
#include "platform/DateLib.h"
#include "platform/DateTexts.h"
#include "platform/Localized.h"
#include "table/cells/CellSupport.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/DatePickerPopover.h"

#include <QKeyEvent>

#include <cmath>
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

// The picker's owner: it applies each date the person enters to the task, looked up by identifier.
class DateCellOwner : public QObject, public TFDatePickerDelegate
{
public:
    DateCellOwner(TFDatePicker *picker, VLDocument *document, qint64 taskID, DateGanttTableCell::Edge edge)
        : QObject(picker), m_picker(picker), m_document(document), m_taskID(taskID), m_edge(edge)
    {
    }
    bool loading = false;
    // Whether the task moved since the editor opened or last committed (the field is loaded again
    // whenever the row changes, a move of its own included).
    bool moved = false;
    // Why the last date was not placed, or not where it was typed, for the cell to say.
    QString refusal;

    // The picker proposes a stepped or picked date at once, a typed one when its edit ends.
    void datePickerCellValidateProposedDateValue(TFDatePicker *, Date &proposed, double &) override
    {
        if (loading || !CellSupport::taskOf(m_document, m_taskID))
            return;
        moved = place(proposed) || moved;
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
        const Date asked = proposed;
        const OptionalDate startBefore = task->startDate();
        const OptionalDate endBefore = task->endDate();
        CellSupport::post(QStringLiteral("StartLoadingCycle"), QVariant(), nullptr);
        CellSupport::recordEditedTask(m_document, m_taskID);
        CellSupport::openUndoBuffer(m_document);
        start ? task->startDate(proposed) : task->endDate(proposed);
        // The model may place the task where it already was (a bound, a non-working day): no step then.
        task = CellSupport::taskOf(m_document, m_taskID);
        const bool moved = task && (task->startDate() != startBefore || task->endDate() != endBefore);
        CellSupport::closeUndoBuffer(m_document, moved);
        CellSupport::post(QStringLiteral("StopLoadingCycle"), QVariant(), nullptr);
        CellSupport::post(start ? QStringLiteral("GTVStartDateTask") : QStringLiteral("GTVEndDateTask"), m_taskID,
                          m_document);
        // The field shows where the model put the task.
        if (task) {
            if (const OptionalDate placed = start ? task->startDate() : task->endDate()) {
                proposed = *placed;
                if (m_picker->isProposingTypedDate())
                    refusal = DateGanttTableCell::placedElsewhere(m_document, task, asked, *placed, start,
                                                                  showsTime(m_picker->datePickerElements()));
            }
        }
        return moved;
    }

private:
    TFDatePicker *m_picker;
    VLDocument *m_document;
    qint64 m_taskID;
    DateGanttTableCell::Edge m_edge;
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

int DateGanttTableCell::editorExtraWidth() const
{
    return int(std::ceil(ControlGeometry::kDateFieldButtonExtraWidth));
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
    const ProjectSettings *settings = document->projectSettings();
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
    // A date being typed is read and placed now, or refused with the reason. Return has placed it
    // already (the outline commits after the field has handled the key): that move counts as well.
    if (!picker->finishTyping() && !picker->lastRefusal().isEmpty())
        owner->refusal = picker->lastRefusal();
    result.changed = owner->moved;
    if (!owner->refusal.isEmpty())
        result.message = result.changed ? owner->refusal
                                        : TQLocalized::string(QStringLiteral("%1; nothing was changed.")).arg(owner->refusal);
    owner->refusal.clear();
    owner->moved = false;
    return result;
}

QString DateGanttTableCell::placedElsewhere(VLDocument *document, TaskProtocolMTG *task, Date typed, Date placed,
                                            bool start, bool withTime)
{
    const QDateTime asked = DateLib::toLocal(typed);
    const QDateTime taken = DateLib::toLocal(placed);
    if (withTime ? asked == taken : asked.date() == taken.date())
        return QString();
    const QLocale locale = DateLib::locale();
    auto shown = [&locale, withTime](const QDateTime &date) {
        const QString day = locale.toString(date.date(), DateTexts::pattern(DateText::WeekdayDayMonthYear, locale));
        return withTime ? day + QLatin1Char(' ') + locale.toString(date.time(), DateTexts::timeOfDayPattern(locale)) : day;
    };
    // Said as it is: the project's bounds, the working time, or what else keeps the task from the date
    // (its predecessors, its group).
    const Project *project = CellSupport::projectOf(document);
    const OptionalDate projectStart = project ? project->startDate() : std::nullopt;
    const OptionalDate projectEnd = project ? project->endDate() : std::nullopt;
    const char *reason = nullptr;
    if (start && projectStart && typed < *projectStart) {
        reason = "%1 is before the project's start; the task starts on %2 instead";
    } else if (!start && projectEnd && project->direction() != kDirectionForward && *projectEnd < typed) {
        reason = "%1 is after the project's end; the task ends on %2 instead";
    } else {
        SchedulingEnvironment *environment = task && document ? document->schedulingEnvironment() : nullptr;
        // A walk of no working time from the date stays on it only in the task's working time.
        const OptionalDate working = !environment ? OptionalDate()
                                     : start      ? environment->addWorkTimeIntervalDuration(task, 0, typed, true)
                                                  : environment->minusWorkTimeIntervalDuration(task, 0, typed, false);
        const bool workingTime = working && *working == typed;
        if (workingTime)
            reason = start ? "The task cannot start on %1 (its predecessors or its group keep it from there); it "
                             "starts on %2 instead"
                           : "The task cannot end on %1 (its successors or its group keep it from there); it ends "
                             "on %2 instead";
        else
            reason = start ? "%1 is not working time; the task starts on %2 instead"
                           : "%1 is not working time; the task ends on %2 instead";
    }
    return TQLocalized::string(QString::fromUtf8(reason)).arg(shown(asked), shown(taken));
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
