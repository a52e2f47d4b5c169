#include "MSPConversion.h"

#include "MSPDateTime.h"
#include "MSPFormats.h"
#include "MSPImportConversions.h"
#include "MSPImportPlan.h"
#include "XMLProjectDocument.h"
#include "document/VLDocument.h"
#include "model/Currency.h"
#include "model/CurrencySymbols.h"
#include "model/Materials.h"
#include "model/PlanYears.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "platform/DateLib.h"
#include "platform/DerivedSeconds.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/ReadProgress.h"
#include "model/Group.h"
#include "model/GroupRollUps.h"
#include "model/MileStone.h"
#include "model/RedateProgress.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "model/TaskHelper.h"
#include "model/TextBounds.h"
#include "worktime/TimeLinesCalendarAccess.h"
#include "worktime/VLCalendar.h"
#include "worktime/VLTimeLinePieces.h"

#include <QDate>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace {

// A refusal of the import: by default the file's structure is at fault; `refuse` is for a file of the
// format that holds a plan the program does not take (its years, its depth, a week without work).
struct Failure
{
    QString *error;
    bool *refused = nullptr;
    bool operator()(const QString &message) const
    {
        if (error)
            *error = message;
        return false;
    }
    bool refuse(const QString &message) const
    {
        if (refused)
            *refused = true;
        return (*this)(message);
    }
};

QString nameOf(const MSPTask &task)
{
    return task.pName.value_or(QString());
}

// A date element that is present must read; an absent one gives no value and no failure.
bool readDate(const std::optional<QString> &text, OptionalDate *date)
{
    *date = std::nullopt;
    if (!text)
        return true;
    *date = MSPDateTime::date(*text);
    return date->has_value();
}

bool readSeconds(const std::optional<QString> &text, double *seconds)
{
    *seconds = 0;
    if (!text)
        return true;
    const std::optional<double> value = MSPDateTime::durationSeconds(*text);
    if (!value)
        return false;
    // Fractions of hours and minutes ("PT4.1H") land beside the second they mean.
    *seconds = std::trunc(derivedseconds::snapped(*value));
    return true;
}

// The years the working-time engine places; a date outside them is one the plan cannot use.
constexpr int kFirstYear = 1900;
constexpr int kLastYear = 2199;

bool withinYears(const OptionalDate &date)
{
    if (!date)
        return true;
    // The year on the plan's clock, as the file gave it: in a zone east of UTC the first hours of 2200
    // are still 2199 in UTC. A zone moves a date by less than a day, so only a year at either end
    // needs the clock's reading, which costs more than all the rest.
    const int utcYear = date->toQDateTime().date().year();
    if (utcYear > kFirstYear && utcYear < kLastYear)
        return true;
    const int year = DateLib::toLocal(*date).date().year();
    return year >= kFirstYear && year <= kLastYear;
}

// The deepest outline an imported plan may have.
constexpr int kMaxOutlineDepth = 1000;

struct TaskValues
{
    MSPTask::Kind kind = MSPTask::TaskKind;
    OptionalDate start;
    OptionalDate finish;
    double duration = 0;
    double work = 0;
    // The file dates the task outside the years the engine places: the schedule places it instead.
    bool outsideYears = false;
};

// The tasks the plan could not keep where the file put them, for the notice: a task before the file's
// own project start, a constraint the engine does not honour, a date outside the years the engine
// places. Tasks whose start moved by less than a minute count as kept (the file's times may carry
// seconds the plan drops).
void noteMovedTasks(const std::vector<TaskProtocolMTG *> &created, const std::vector<TaskValues> &values,
                    const QStringList &names, MSPImportNotice &told)
{
    for (size_t k = 0; k < created.size(); ++k) {
        const TaskProtocolMTG *task = created[k];
        const TaskValues &v = values[k];
        if (!task || task->isGroup())
            continue;
        if (!v.outsideYears
            && (!v.start || !task->startDate() || std::fabs(task->startDate()->timeIntervalSinceDate(*v.start)) < 60.0))
            continue;
        told.add(MSPImportNotice::MovedTasks, names[qsizetype(k)]);
    }
}

// A text of the file held to the length the plan gives such texts; one that was longer is told under
// `name`, or under the text's own start when `name` is empty.
QString boundedText(const QString &text, qsizetype limit, MSPImportNotice &told, const QString &name = QString())
{
    bool cut = false;
    QString kept = TextBounds::bounded(text, limit, &cut);
    if (cut)
        told.add(MSPImportNotice::CutTexts, name.isEmpty() ? kept : name);
    return kept;
}

// A link as the notice names it: its tasks' titles.
QString linkNameOf(const Project &project, const MSPRelationPlan &relation)
{
    const TaskProtocolMTG *from = project.taskFromID(relation.from);
    const TaskProtocolMTG *to = project.taskFromID(relation.to);
    return TQLocalized::string(QStringLiteral("%1 to %2"))
        .arg(from ? from->title() : QString::number(relation.from), to ? to->title() : QString::number(relation.to));
}

// A completion the file gives, held to 0 to 100 %.
// A work resource works at the normal rate unless the file carries its productivity, as this program's
// export does; a carried one outside what a person can have is held to it.
double importedProductivity(const MSPResource &element, bool carried, const QString &name, MSPImportNotice &told)
{
    constexpr double kNormal = 100.0;
    const std::optional<double> value = carried ? MSPProject::productivityOf(element) : std::nullopt;
    if (!value)
        return kNormal;
    const double held = std::isfinite(*value) ? std::clamp(*value, Staff::kMinProductivity, Staff::kMaxProductivity) : kNormal;
    if (held != *value)
        told.add(MSPImportNotice::HeldProductivities, name);
    return held;
}

float heldCompletion(double percent, const QString &name, MSPImportNotice &told)
{
    if (percent >= 0.0 && percent <= 100.0)
        return float(percent);
    told.add(MSPImportNotice::HeldCompletions, name);
    return std::isnan(percent) ? 0.0f : float(std::clamp(percent, 0.0, 100.0));
}

QString notesOf(const QString &name)
{
    return TQLocalized::string(QStringLiteral("the notes of %1")).arg(name);
}

QString yearsError()
{
    return TQLocalized::string(QStringLiteral("The project's dates lie outside the years %1 to %2."))
        .arg(kFirstYear)
        .arg(kLastYear);
}

// Log lines for the tasks the schedule could not place within the years the engine handles: they stay
// in the plan, undated or as far as the engine took them.
QStringList unplacedTasks(const Project &project)
{
    QStringList lines;
    for (const auto &[id, task] : project.allTasks()) {
        if (!task->startDate() || !withinYears(task->startDate())
            || (!task->isMileStone() && (!task->endDate() || !withinYears(task->endDate()))))
            lines.append(TQLocalized::string(QStringLiteral("Task '%1' cannot be placed within the years %2 to %3."))
                             .arg(task->title())
                             .arg(kFirstYear)
                             .arg(kLastYear));
    }
    return lines;
}

// What the file says of one task, read and checked before the model is touched.

// The working seconds of a calendar's week. Days 1 (Sunday) to 7 only: a file's other day types go
// into the plan but no date falls on them.
double weeklyWorkSeconds(const VLCalendar &calendar)
{
    double seconds = 0;
    const VLCalendar::WeeklyPlan &plan = calendar.workingPlanCalendar();
    for (auto day = plan.lowerBound(1); day != plan.cend() && day.key() <= 7; ++day) {
        for (const TimeInterval &interval : day.value())
            seconds += std::max(0.0, interval.endInterval() - interval.beginningInterval());
    }
    return seconds;
}

// Whether the calendar gives working time on some day from `start` (the first year the engine places
// when none) to the end of the last: a file may take every working day of those years off, and the
// scheduler would then find nowhere to put a task.
bool worksWithinYears(const VLCalendar &calendar, const OptionalDate &start)
{
    const auto works = [](const TimeIntervalList &intervals) {
        return std::any_of(intervals.cbegin(), intervals.cend(),
                           [](const TimeInterval &interval) { return interval.endInterval() > interval.beginningInterval(); });
    };
    // Day by day as the calendar itself reads a day, stopping at the first that works: at once for a
    // calendar of ordinary weeks.
    for (QDate day = start ? DateLib::toLocal(*start).date() : QDate(kFirstYear, 1, 1); day.year() <= kLastYear;
         day = day.addDays(1)) {
        const CalendarDay key = CalendarDay::fromQDate(day);
        if (calendar.isRestDay(key))
            continue;
        if (const std::optional<TimeIntervalList> exception = calendar.exceptionIntervalsForDay(key);
            exception && !exception->isEmpty()) {
            if (works(*exception))
                return true;
            continue;
        }
        if (const std::optional<TimeIntervalList> week = calendar.weekdayIntervals(day.dayOfWeek() % 7 + 1); week && works(*week))
            return true;
    }
    return false;
}

void applyAssignments(TaskProtocolMTG *task, const QList<MSPAssignmentPlan> &assignments, Project *project)
{
    if (assignments.isEmpty())
        return;
    QHash<qint64, double> units;
    for (const MSPAssignmentPlan &assignment : assignments) {
        ResourceProtocolGSME *resource = project->resourceFromID(assignment.resource);
        if (!resource)
            continue;
        resource->insertTaskID(task->uniqueID());
        units.insert(assignment.resource, assignment.units);
    }
    task->setResourcesValue(units);
    task->sortedResources();
    task->setEffortLineID(VLTimeLineDay::idEffortTimeLineWithTask(task));
}

// The model's loop rule for a whole set of relations at once: an edge per relation, a group leads to
// what it holds, and what a group holds leads on to the group's successors. True when the graph has a
// loop.
bool relationsHaveLoop(const QList<MSPRelationPlan> &relations, Project *project)
{
    std::unordered_map<qint64, std::vector<qint64>> successors;
    std::unordered_map<qint64, int> inDegree;
    auto addEdge = [&](qint64 a, qint64 b) {
        successors[a].push_back(b);
        inDegree.try_emplace(a, 0);
        ++inDegree[b];
    };
    std::unordered_map<qint64, std::vector<qint64>> relationSuccessors;
    for (const MSPRelationPlan &relation : relations) {
        addEdge(relation.from, relation.to);
        relationSuccessors[relation.from].push_back(relation.to);
    }
    for (const auto &[id, task] : project->allTasks()) {
        for (qint64 parent = task->father(), guard = 0; parent >= 0 && guard < 10000; ++guard) {
            addEdge(parent, id);
            const auto found = relationSuccessors.find(parent);
            if (found != relationSuccessors.end()) {
                for (qint64 successor : found->second)
                    addEdge(id, successor);
            }
            const TaskProtocolMTG *parentTask = project->taskFromID(parent);
            parent = parentTask ? parentTask->father() : -1;
        }
    }
    std::vector<qint64> ready;
    for (const auto &[id, degree] : inDegree) {
        if (degree == 0)
            ready.push_back(id);
    }
    size_t removed = 0;
    while (!ready.empty()) {
        const qint64 id = ready.back();
        ready.pop_back();
        ++removed;
        const auto found = successors.find(id);
        if (found == successors.end())
            continue;
        for (qint64 next : found->second) {
            if (--inDegree[next] == 0)
                ready.push_back(next);
        }
    }
    return removed != inDegree.size();
}

struct PairKey
{
    qint64 from;
    qint64 to;
    int type;
    bool operator==(const PairKey &) const = default;
};
struct PairKeyHash
{
    size_t operator()(const PairKey &key) const
    {
        return std::hash<qint64>()(key.from) * 1000003u ^ std::hash<qint64>()(key.to) * 31u ^ size_t(key.type);
    }
};

// Registers the relations of the file. Pairs the model refuses (a group and what it holds, a task with
// itself) and repeats are left out with a log line; a file whose relations close a loop has them
// checked one by one, as an edit would.
// Makes the planned links, telling `progress` within its current stage as it goes; false once it said
// stop (the links made so far stay, for the caller to drop with the document).
bool importRelations(const QList<MSPRelationPlan> &planned, VLDocument *document, QStringList *log,
                     MSPImportNotice &told, ReadProgress *progress)
{
    // The stage's share of each part, in thousandths, after what each takes on a large plan: the checks
    // of each link, the search for a loop among them all, then the making of each.
    constexpr qint64 kChecked = 150;
    constexpr qint64 kLoopSought = 600;
    constexpr qint64 kWhole = 1000;
    constexpr qsizetype kLinksPerReport = 256;
    const auto tell = [progress](qint64 from, qint64 to, qsizetype done, qsizetype total) {
        return !progress || progress->advance(from + (total > 0 ? (to - from) * done / total : to - from), kWhole);
    };
    Project *project = document->project();
    auto linkName = [project](const MSPRelationPlan &relation) { return linkNameOf(*project, relation); };
    QList<MSPRelationPlan> accepted;
    accepted.reserve(planned.size());
    std::unordered_set<PairKey, PairKeyHash> seen;
    seen.reserve(size_t(planned.size()));
    for (qsizetype k = 0; k < planned.size(); ++k) {
        if (k % kLinksPerReport == 0 && !tell(0, kChecked, k, planned.size()))
            return false;
        const MSPRelationPlan &relation = planned[k];
        TaskProtocolMTG *from = project->taskFromID(relation.from);
        TaskProtocolMTG *to = project->taskFromID(relation.to);
        if (relation.from == relation.to || !Relation::areTasksValidateForRelationFromTask(from, to)) {
            if (log)
                log->append(TQLocalized::string(QStringLiteral("The link from task %1 to task %2 cannot be made; it is left out."))
                                .arg(relation.from)
                                .arg(relation.to));
            told.add(MSPImportNotice::RefusedLinks, linkName(relation));
            continue;
        }
        if (!seen.insert({relation.from, relation.to, relation.type}).second) {
            if (log)
                log->append(TQLocalized::string(QStringLiteral("The link from task %1 to task %2 repeats an earlier one; it is left out."))
                                .arg(relation.from)
                                .arg(relation.to));
            told.add(MSPImportNotice::RepeatedLinks, linkName(relation));
            continue;
        }
        accepted.append(relation);
    }

    if (!tell(0, kChecked, 1, 1))
        return false;
    const bool loop = relationsHaveLoop(accepted, project);
    if (!tell(kChecked, kLoopSought, 1, 1))
        return false;
    // Where they close a loop, each is checked against those made before it, as an edit checks it;
    // the plan is dated once after, so each is made without placing anything.
    for (qsizetype k = 0; k < accepted.size(); ++k) {
        if (k % kLinksPerReport == 0 && !tell(kLoopSought, kWhole, k, accepted.size()))
            return false;
        const MSPRelationPlan &relation = accepted[k];
        if (loop && Relation::checkLoopFrom(relation.from, relation.to, quint64(relation.type), document)) {
            if (log)
                log->append(TQLocalized::string(QStringLiteral("The link from task %1 to task %2 would close a loop; it is left out."))
                                .arg(relation.from)
                                .arg(relation.to));
            told.add(MSPImportNotice::LoopLinks, linkName(relation));
            continue;
        }
        auto made = std::make_unique<Relation>(project->takeRelationID(), relation.from, relation.to,
                                               quint64(relation.type), double(relation.lagSeconds), document);
        const qint64 id = made->uniqueID();
        project->taskFromID(relation.to)->addRelationWithID(id);
        project->taskFromID(relation.from)->addRelationWithID(id);
        project->addRelation(std::move(made));
    }
    return true;
}

// Takes out of a calendar with a week of its own the dated days that give what its week gives: the
// base's days off the file folds into it, with the calendar's own hours set over them again, change
// nothing here, where such a calendar keeps its week on the project's days off.
void dropDaysItsWeekGives(VLCalendar &calendar)
{
    const auto weekHours = [&calendar](const CalendarDay &day) {
        return calendar.workingPlanCalendar().value(day.toQDate().dayOfWeek() % 7 + 1);
    };
    QList<CalendarDay> restDays;
    for (const CalendarDay &day : calendar.restDays()) {
        if (!weekHours(day).isEmpty())
            restDays.append(day);
    }
    VLCalendar::ExceptionMap exceptions;
    for (auto day = calendar.workDayExceptions().cbegin(); day != calendar.workDayExceptions().cend(); ++day) {
        if (day.value() != weekHours(day.key()))
            exceptions.insert(day.key(), day.value());
    }
    calendar.setRestDays(restDays);
    calendar.setWorkDayExceptions(exceptions);
}

} // namespace

namespace mspconvert {

namespace {

// Where the stages of an import start, in steps of the whole read; the shares follow what each takes
// on a large plan (the file's text, then building the tasks, linking them and dating them).
constexpr int kPlanStep = 420;
constexpr int kTasksStep = 540;
constexpr int kRelationsStep = 740;
constexpr int kDatesStep = 825;
// Within the dating: the outline numbers, the order the tasks are dated in, then the dating itself.
constexpr int kNumberedStep = 843;
constexpr int kOrderedStep = 900;
constexpr int kFinishStep = 970;
constexpr qsizetype kTasksPerReport = 128;

// `owned`, when given, is `tree` itself, held by nobody else: its assignments and tasks are let go as
// soon as the plan and the model hold what they say, so that a large file's elements and its model are
// not held at once.
bool importTree(const MSPProject &tree, MSPProject *owned, VLDocument *document, QStringList *log, QString *error,
                QString *notice, bool *refused = nullptr, ReadProgress *progress = nullptr)
{
    const Failure fail{error, refused};
    MSPImportNotice told;
    // Resources that share a calendar read it each, from an element made anew each time: what it left
    // out or cut is told once, by the calendar's UID.
    QSet<std::optional<qint64>> toldCalendars;
    const auto readCalendar = [&told, &toldCalendars, document](const MSPCalendar &element,
                                                                const std::optional<qint64> &calendarUID,
                                                                QString *error) {
        MSPCalendar::ReadNotes notes;
        std::unique_ptr<VLCalendar> calendar = element.makeCalendar(document, error, &notes);
        if (toldCalendars.contains(calendarUID))
            return calendar;
        toldCalendars.insert(calendarUID);
        for (int i = 0; i < notes.cutExceptions; ++i)
            told.add(MSPImportNotice::CalendarExceptionsCut, element.pName.value_or(QString()));
        for (const QString &name : std::as_const(notes.leftOutTimes))
            told.add(MSPImportNotice::WorkingTimesLeftOut, name);
        for (const QString &name : std::as_const(notes.leftOutExceptions))
            told.add(MSPImportNotice::CalendarExceptionsLeftOut, name);
        return calendar;
    };
    // Told between the stages and every so many tasks; a stop leaves the document half built, for
    // the caller to drop, with nothing said.
    const auto stage = [progress](int from, int to) { return !progress || progress->stage(from, to); };
    if (!stage(kPlanStep, kTasksStep))
        return false;
    if (!document || !document->projectSettings())
        return fail(QStringLiteral("There is no document to import into."));

    // --- planning: everything that can fail is found before the model changes ---
    OptionalDate startDate;
    OptionalDate finishDate;
    if (!readDate(tree.pStartDate, &startDate))
        return fail(TQLocalized::string(QStringLiteral("The project's start date cannot be read.")));
    if (!readDate(tree.pFinishDate, &finishDate))
        return fail(TQLocalized::string(QStringLiteral("The project's finish date cannot be read.")));
    // The date the plan runs from (the start planning forward, the finish planning backward) must be
    // one the engine places; the other follows the tasks once they are placed, so one out of reach is
    // left out with a log line, as in a file without it.
    QStringList notes; // import-log lines of the conversions, added after the plan's own
    const bool plansBackward = tree.pScheduleFromStart && *tree.pScheduleFromStart == 0;
    OptionalDate &anchor = plansBackward ? finishDate : startDate;
    OptionalDate &follower = plansBackward ? startDate : finishDate;
    if (!withinYears(anchor))
        return fail.refuse(yearsError());
    if (!withinYears(follower)) {
        notes.append(TQLocalized::string(QStringLiteral("The project's %1 date lies outside the years %2 to %3; "
                                                        "the schedule sets it."))
                         .arg(plansBackward ? TQLocalized::string(QStringLiteral("start"))
                                            : TQLocalized::string(QStringLiteral("finish")))
                         .arg(kFirstYear)
                         .arg(kLastYear));
        follower.reset();
    }

    // The plan is made in whole passes over the file's elements: each one told, so that the bar moves
    // and a Cancel is heard between them.
    constexpr int kPlanPasses = 6;
    int passes = 0;
    const auto passed = [progress, &passes] { return !progress || progress->advance(++passes, kPlanPasses); };
    // Within a pass over every task, told every so many of them.
    const auto passing = [progress, &passes](qsizetype done, qsizetype total) {
        return !progress || progress->advance(qint64(passes) * total + done, qint64(kPlanPasses) * total);
    };
    const QList<std::shared_ptr<MSPResource>> resourceElements =
        tree.pResources ? tree.pResources->pResource : QList<std::shared_ptr<MSPResource>>();
    const MSPIdentifierPlan resourcePlan = mspimport::planResourceIdentifiers(resourceElements);
    if (!resourcePlan.ok)
        return resourcePlan.refused ? fail.refuse(resourcePlan.error) : fail(resourcePlan.error);
    if (!passed())
        return false;

    QList<std::shared_ptr<MSPTask>> taskElements = tree.pTasks ? tree.pTasks->pTask : QList<std::shared_ptr<MSPTask>>();
    const MSPIdentifierPlan taskPlan = mspimport::planTaskIdentifiers(taskElements);
    if (!taskPlan.ok)
        return taskPlan.refused ? fail.refuse(taskPlan.error) : fail(taskPlan.error);
    if (!passed())
        return false;
    const MSPRelationsPlan relationPlan = mspimport::planRelations(taskElements, taskPlan);
    if (!relationPlan.ok)
        return fail(relationPlan.error);
    if (!passed())
        return false;

    // The imported tasks in file order, with what they say and their outline parents.
    QList<int> fileIndex;
    fileIndex.reserve(taskElements.size());
    for (qsizetype i = 0; i < taskPlan.identifiers.size(); ++i) {
        if (taskPlan.identifiers[i] >= 0)
            fileIndex.append(int(i));
    }
    std::vector<TaskValues> values(size_t(fileIndex.size()));
    for (qsizetype k = 0; k < fileIndex.size(); ++k) {
        if (k % kTasksPerReport == 0 && !passing(k, fileIndex.size()))
            return false;
        const MSPTask &element = *taskElements[fileIndex[k]];
        TaskValues &v = values[size_t(k)];
        const std::optional<MSPTask::Kind> kind = element.importKind();
        if (!kind || !readDate(element.pStart, &v.start) || !readDate(element.pFinish, &v.finish)
            || !readSeconds(element.pDuration, &v.duration) || !readSeconds(element.pWork, &v.work))
            return fail(TQLocalized::string(QStringLiteral("A date or duration of task '%1' cannot be read.")).arg(nameOf(element)));
        if (!withinYears(v.start) || !withinYears(v.finish)) {
            notes.append(TQLocalized::string(QStringLiteral("The dates of task '%1' lie outside the years %2 to %3; "
                                                            "the schedule places it."))
                             .arg(nameOf(element))
                             .arg(kFirstYear)
                             .arg(kLastYear));
            v.start.reset();
            v.finish.reset();
            v.outsideYears = true;
        }
        v.kind = *kind;
        if (v.kind == MSPTask::TaskKind && (v.duration < 0 || v.work < 0))
            told.add(MSPImportNotice::NegativeAmounts, nameOf(element));
    }
    if (!passed())
        return false;
    const QList<int> parents = mspimport::outlineParents(mspimport::importedOutlineLevels(taskElements, taskPlan));
    {
        // Each level's outline number repeats its parent's, so the numbers alone grow with the square of
        // the depth: a plan nested deeper than any outline a person reads is refused before it is built.
        std::vector<int> depth(size_t(parents.size()), 1);
        for (qsizetype k = 0; k < parents.size(); ++k) {
            if (parents[k] >= 0)
                depth[size_t(k)] = depth[size_t(parents[k])] + 1;
            if (depth[size_t(k)] > kMaxOutlineDepth)
                return fail.refuse(TQLocalized::string(QStringLiteral("The file nests its tasks more than %1 levels deep, "
                                                                      "deeper than a plan can be shown; task '%2' lies %3 "
                                                                      "levels down."))
                                       .arg(kMaxOutlineDepth)
                                       .arg(nameOf(*taskElements[fileIndex[k]]))
                                       .arg(depth[size_t(k)]));
        }
    }
    std::vector<bool> holdsChildren(size_t(fileIndex.size()), false);
    for (int parent : parents) {
        if (parent >= 0)
            holdsChildren[size_t(parent)] = true;
    }
    if (!passed())
        return false;
    QStringList assignmentsLeftOut;
    const QHash<qint64, QList<MSPAssignmentPlan>> assignments =
        mspimport::planAssignments(tree, taskPlan, resourcePlan, &assignmentsLeftOut);
    if (!passed())
        return false;
    for (const QString &name : std::as_const(assignmentsLeftOut))
        told.add(MSPImportNotice::AssignmentsLeftOut, name);
    for (const QString &name : taskPlan.renumbered)
        told.add(MSPImportNotice::RenumberedTasks, name);
    for (const QString &name : resourcePlan.renumbered)
        told.add(MSPImportNotice::RenumberedResources, name);
    for (const QString &name : relationPlan.missing)
        told.add(MSPImportNotice::LinksToMissingTasks, name);
    if (owned)
        owned->pAssignments.reset();
    if (log) {
        log->append(resourcePlan.log);
        log->append(taskPlan.log);
        log->append(relationPlan.log);
        log->append(notes);
    }

    if (!stage(kPlanStep, kTasksStep))
        return false;

    // --- settings, calendar, currency, project ---
    ProjectSettings *settings = document->projectSettings();
    if (const std::shared_ptr<MSPCalendar> calendarElement = mspimport::projectCalendarElement(tree)) {
        QString calendarError;
        std::unique_ptr<VLCalendar> calendar = readCalendar(*calendarElement, tree.pCalendarUID, &calendarError);
        if (!calendar)
            return fail(calendarError);
        // Without a working hour in its week the scheduler has nowhere to put a task.
        if (weeklyWorkSeconds(*calendar) <= 0)
            return fail.refuse(TQLocalized::string(QStringLiteral("The project calendar has no working time in its week.")));
        // Nor when every working day of the plan's years is taken off: the plan keeps the standard
        // calendar instead, and says so.
        if (worksWithinYears(*calendar, startDate)) {
            settings->setCalendar(VLCalendarPtr(std::move(calendar)));
            document->refreshTimeLines();
        } else {
            const QString name = calendarElement->pName.value_or(QString::number(tree.pCalendarUID.value_or(0)));
            told.add(MSPImportNotice::ProjectCalendarReplaced, name);
            if (log)
                log->append(TQLocalized::string(QStringLiteral("The project calendar '%1' has no working time in the "
                                                               "years %2 to %3; the standard calendar is used instead."))
                                .arg(name)
                                .arg(startDate ? DateLib::toLocal(*startDate).date().year() : kFirstYear)
                                .arg(kLastYear));
        }
    }
    if (!mspimport::projectCalendarElement(tree) && tree.pCalendars && !tree.pCalendars->pCalendar.isEmpty() && log)
        log->append(TQLocalized::string(QStringLiteral("The file names no calendar of its own as the project's; the default calendar is used.")));
    {
        QStringList replaced;
        const QStringList lines = mspimport::calendarsNotHeld(tree, tree.pCalendarUID, &replaced);
        if (log)
            log->append(lines);
        for (const QString &name : std::as_const(replaced))
            told.add(MSPImportNotice::CalendarsReplaced, name);
    }
    if (settings->calendar()) {
        // A task longer than the calendar's working time up to the last year the engine places could
        // never end; it is held to that.
        const int firstYear = startDate ? DateLib::toLocal(*startDate).date().year() : kFirstYear;
        const double reach = weeklyWorkSeconds(*settings->calendar()) * ((kLastYear + 1 - firstYear) * 366.0 / 7.0);
        for (qsizetype k = 0; k < fileIndex.size(); ++k) {
            TaskValues &v = values[size_t(k)];
            if (v.duration <= reach && v.work <= reach)
                continue;
            v.duration = std::min(v.duration, reach);
            v.work = std::min(v.work, reach);
            told.add(MSPImportNotice::ShortenedDurations, nameOf(*taskElements[fileIndex[k]]));
            if (log)
                log->append(TQLocalized::string(QStringLiteral("Task '%1' takes longer than the calendar's working time "
                                                               "up to %2; it is shortened to that."))
                                .arg(nameOf(*taskElements[fileIndex[k]]))
                                .arg(kLastYear));
        }
    }
    if (const std::optional<Currency> currency =
            currencyFromCodeAndSymbol(tree.pCurrencyCode.value_or(QString()), tree.pCurrencySymbol.value_or(QString())))
        settings->setCurrency(*currency);

    Project *project = Project::initWithProjectSettings(document);
    if (tree.pTitle)
        project->setTitle(boundedText(*tree.pTitle, TextBounds::kName, told));
    project->direction(tree.pScheduleFromStart && *tree.pScheduleFromStart == 0 ? kDirectionBackward : kDirectionForward);
    // The date the plan runs from places the tasks; the other one is the schedule's, and the file's is
    // taken as it stands (planning backward the start's setter would refuse it and leave the start at
    // today). Without it the tasks give it once they are placed.
    if (startDate) {
        if (plansBackward)
            project->setStartDateValue(*startDate);
        else
            project->startDate(*startDate);
    }
    if (finishDate)
        project->endDate(*finishDate);
    else if (plansBackward)
        project->endDate(Date::now());
    if (project->startDate() && project->endDate())
        project->duration(document->timeLinesWorkSeconds(*project->startDate(), *project->endDate()));
    // Elapsed durations run in calendar time: the task gets the working time between its start and
    // finish in the file.
    for (qsizetype k = 0; k < fileIndex.size(); ++k) {
        if (k % kTasksPerReport == 0 && !passing(k, fileIndex.size()))
            return false;
        const MSPTask &element = *taskElements[fileIndex[k]];
        TaskValues &v = values[size_t(k)];
        if (v.kind != MSPTask::TaskKind || !mspformat::isElapsed(element.pDurationFormat))
            continue;
        if (!v.start || !v.finish || *v.finish < *v.start) {
            if (log)
                log->append(TQLocalized::string(QStringLiteral("The elapsed duration of task '%1' has no dates to measure; "
                                                               "it is taken as working time."))
                                .arg(nameOf(element)));
            continue;
        }
        const double working = document->timeLinesWorkSeconds(*v.start, *v.finish);
        if (log)
            log->append(TQLocalized::string(QStringLiteral("The elapsed duration of task '%1' becomes %2 hours of working time."))
                            .arg(nameOf(element))
                            .arg(working / 3600.0));
        v.duration = working;
    }

    // --- the bulk part: no drawing, no per-element re-dating or critical path ---
    bool canceled = !stage(kTasksStep, kRelationsStep);
    project->lockDrawing();
    const bool blocked = project->blockCalculatingCriticalPath();
    project->setBlockCalculatingCriticalPath(true);
    {
        DeferProjectReload deferReload(project);
        ResourceReloadBatch resourceReloads;

        // Resources in the file's order, the counter above every identifier of the file.
        const bool carriesProductivity = tree.declaresProductivity();
        std::vector<std::unique_ptr<ResourceProtocolGSME>> resources;
        resources.reserve(size_t(resourceElements.size()));
        bool ownCalendars = false;
        for (qsizetype i = 0; i < resourceElements.size(); ++i) {
            const qint64 identifier = resourcePlan.identifiers[i];
            if (identifier < 0)
                continue;
            const MSPResource &element = *resourceElements[i];
            const QString name = boundedText(element.pName.value_or(QString()), TextBounds::kName, told);
            std::unique_ptr<ResourceProtocolGSME> resource;
            if (element.isWorkResource())
                resource = Staff::initWithDefaultsAndTitle(name, document);
            else
                resource = Materials::initWithDefaultsAndTitle(name, document);
            resource->setTitle(name);
            if (element.pNotes)
                resource->setNotes(boundedText(*element.pNotes, TextBounds::kLongText, told, notesOf(name)));
            resource->setUniqueID(identifier);
            if (auto *staff = dynamic_cast<Staff *>(resource.get())) {
                if (element.pMaxUnits)
                    resource->unit(*element.pMaxUnits * 100.0);
                staff->productivity(importedProductivity(element, carriesProductivity, name, told));
                staff->linkCalendar(project);
                bool followsProjectWeek = false;
                if (const std::shared_ptr<MSPCalendar> own =
                        mspimport::resourceCalendarElement(tree, element, tree.pCalendarUID, &followsProjectWeek)) {
                    QString calendarError;
                    std::unique_ptr<VLCalendar> calendar = readCalendar(*own, element.pCalendarUID, &calendarError);
                    // A calendar without a working hour would leave the resource's tasks nowhere to go.
                    const bool usable = calendar && weeklyWorkSeconds(*calendar) > 0 && worksWithinYears(*calendar, startDate);
                    if (usable) {
                        calendar->setIsBaseCalendar(false);
                        // Days off on the project's week keep following that week, as they did when written.
                        if (followsProjectWeek) {
                            calendar->setWorkingPlanCalendar(VLCalendar::WeeklyPlan());
                            timelinescalendar::rebuildWeekIntervals(calendar.get());
                        } else {
                            dropDaysItsWeekGives(*calendar);
                        }
                        if (own->pName)
                            calendar->setTitle(boundedText(*own->pName, TextBounds::kName, told));
                        // The file's hours go into the calendar the project keeps for the person, which
                        // the calendars window shows and edits.
                        if (VLCalendar *kept = staff->calendar()) {
                            kept->setTitle(calendar->title());
                            kept->setIsBaseCalendar(false);
                            kept->setWorkingPlanCalendar(calendar->workingPlanCalendar());
                            kept->setWorkDayExceptions(calendar->workDayExceptions());
                            kept->setRestDays(calendar->restDays());
                            timelinescalendar::rebuildWeekIntervals(kept);
                        } else {
                            resource->setCalendar(std::shared_ptr<VLCalendar>(std::move(calendar)));
                        }
                        ownCalendars = true;
                    } else if (log) {
                        log->append(TQLocalized::string(QStringLiteral("Resource '%1' follows the calendar '%2', which has no "
                                                                       "working time; the project calendar is used instead."))
                                        .arg(name, own->pName.value_or(QString::number(element.pCalendarUID.value_or(0)))));
                    }
                    if (!usable)
                        told.add(MSPImportNotice::CalendarsReplaced, name);
                }
                if (element.pCostPerUse)
                    resource->costToUse(*element.pCostPerUse / 100.0);
                if (element.pStandardRate)
                    resource->costPerHour(*element.pStandardRate);
            } else {
                // A material's units are the quantities its tasks use, and its "StandardRate" is the
                // price of one unit; a material has one price, so a cost per use of its own is logged.
                if (element.pStandardRate)
                    resource->costToUse(*element.pStandardRate);
                if (element.pCostPerUse && *element.pCostPerUse != 0) {
                    if (log)
                        log->append(TQLocalized::string(QStringLiteral("The cost per use of material '%1' is not carried over; "
                                                                       "its price per unit is."))
                                        .arg(name));
                    told.add(MSPImportNotice::MaterialCostsLeftOut, name);
                }
            }
            resources.push_back(std::move(resource));
        }
        project->addResourcesObjects(std::move(resources));
        // The resources' own hours cut the engine's days: they must be known before a task is placed.
        if (ownCalendars)
            document->refreshTimeLines();
        project->setResourceCurID(std::max(project->resourceCurID(), resourcePlan.nextIdentifier));

        // Tasks in file order; an entry that holds others is a group from the start.
        const Date projectStart = project->startDate().value_or(Date::now());
        const bool backward = project->direction() == kDirectionBackward;
        std::vector<TaskProtocolMTG *> created(size_t(fileIndex.size()), nullptr);
        // Tasks the file holds at their dates and nothing else places: the re-date would move unpinned
        // ones to the earliest start, so they are put back afterwards.
        std::vector<std::pair<TaskProtocolMTG *, Date>> constrained;
        // The names stay for the notice of moved tasks; each element goes once its task is made.
        QStringList names;
        names.reserve(fileIndex.size());
        if (owned)
            owned->pTasks.reset();
        for (qsizetype k = 0; k < fileIndex.size() && !canceled; ++k) {
            if (progress && k % kTasksPerReport == 0)
                canceled = !progress->advance(k, fileIndex.size());
            if (canceled)
                break;
            const std::shared_ptr<MSPTask> held =
                owned ? std::move(taskElements[fileIndex[k]]) : taskElements[fileIndex[k]];
            const MSPTask &element = *held;
            names.append(boundedText(nameOf(element), TextBounds::kName, told));
            const QString title = names.last();
            const std::optional<QString> notes = element.pNotes
                ? std::optional<QString>(boundedText(*element.pNotes, TextBounds::kLongText, told, notesOf(title)))
                : std::nullopt;
            const TaskValues &v = values[size_t(k)];
            const qint64 identifier = taskPlan.identifiers[fileIndex[k]];
            const bool group = v.kind == MSPTask::GroupKind || holdsChildren[size_t(k)];
            const std::optional<int> fixedType = MSPTask::fixedTaskType(element.pType);
            const std::optional<double> cost = element.importedCost(v.kind);
            const QList<MSPAssignmentPlan> taskAssignments = assignments.value(identifier);
            mspimport::ConstraintDecision constraint;
            if (!group)
                constraint = mspimport::constraintDecision(element, v.start, backward);
            if (!constraint.log.isEmpty() && log)
                log->append(constraint.log);
            const bool startsAtProjectStart =
                element.pPredecessorLink.isEmpty() && !element.pConstraintDate && !constraint.pin;

            std::unique_ptr<TaskProtocolMTG> made;
            if (group) {
                // A summary of the file's other tasks holds none of their work: its assignments are its
                // children's, and one the writer gave the summary itself cannot be kept on a group.
                if (!taskAssignments.isEmpty()) {
                    if (log)
                        log->append(TQLocalized::string(QStringLiteral("Task '%1' holds other tasks and becomes a group; "
                                                                       "its %2 assignments are left out."))
                                        .arg(title)
                                        .arg(taskAssignments.size()));
                    told.add(MSPImportNotice::GroupAssignmentsLeftOut, title);
                }
                std::unique_ptr<Group> g = Group::initWithDocument(document);
                Group *raw = g.get();
                made = std::move(g);
                if (fixedType)
                    raw->fixedTaskType(*fixedType);
                raw->setUniqueID(identifier);
                raw->currentPosition(k);
                project->addTask(std::move(made));
                raw->setOutlineLevel(element.pOutlineLevel.value_or(0));
                if (element.pName)
                    raw->title(title);
                if (notes)
                    raw->setNotes(*notes);
                if (startsAtProjectStart)
                    raw->startDate(projectStart);
                else if (v.start)
                    raw->startDate(*v.start);
                if (cost)
                    raw->taskCost(*cost);
                raw->recalculateResourcesCost();
                created[size_t(k)] = raw;
            } else if (v.kind == MSPTask::MileStoneKind) {
                std::unique_ptr<MileStone> m = MileStone::initWithDocument(document);
                MileStone *raw = m.get();
                made = std::move(m);
                raw->currentPosition(k);
                if (fixedType)
                    raw->fixedTaskType(*fixedType);
                raw->setUniqueID(identifier);
                project->addTask(std::move(made));
                if (startsAtProjectStart)
                    raw->startDate(projectStart);
                else if (v.start)
                    raw->startDate(*v.start);
                if (v.start)
                    raw->startDate(*v.start);
                else if (v.finish)
                    raw->startDate(*v.finish);
                raw->isStartDateConstant(constraint.pin);
                raw->setOutlineLevel(element.pOutlineLevel.value_or(0));
                if (element.pName)
                    raw->title(title);
                if (notes)
                    raw->setNotes(*notes);
                if (cost)
                    raw->taskCost(*cost);
                applyAssignments(raw, taskAssignments, project);
                raw->recalculateResourcesCost();
                if (element.pPercentComplete)
                    raw->completed(heldCompletion(*element.pPercentComplete, title, told));
                created[size_t(k)] = raw;
                if ((constraint.pin || (element.pPredecessorLink.isEmpty() && (v.start || v.finish))) && raw->startDate())
                    constrained.emplace_back(raw, *raw->startDate());
            } else {
                std::unique_ptr<Task> t = Task::initWithDocument(document);
                Task *raw = t.get();
                made = std::move(t);
                raw->currentPosition(k);
                raw->setUniqueID(identifier);
                project->addTask(std::move(made));
                if (fixedType)
                    raw->fixedTaskType(*fixedType);
                raw->setOutlineLevel(element.pOutlineLevel.value_or(0));
                if (startsAtProjectStart)
                    raw->startDate(projectStart);
                else if (v.start)
                    raw->startDate(*v.start);
                raw->isStartDateConstant(constraint.pin);
                raw->duration(v.duration);
                if (element.pName)
                    raw->title(title);
                if (notes)
                    raw->setNotes(*notes);
                if (cost)
                    raw->taskCost(*cost);
                applyAssignments(raw, taskAssignments, project);
                raw->recalculateResourcesCost();
                raw->effort(v.work);
                raw->duration(v.duration);
                // The file holds whole seconds: where its work at the people's rate lies within the second
                // of its duration, the work is the finer figure (a rate of 1.75 does not divide a day).
                if (const double rate = TaskHelper::workRate(raw); rate > 0 && v.work > 0
                    && std::fabs(v.work / rate - v.duration) < 1.0)
                    raw->effort(v.work);
                // With its people known, the file's start lands in their own hours.
                if (ownCalendars && (startsAtProjectStart || v.start)) {
                    raw->isStartDateConstant(false);
                    raw->startDate(startsAtProjectStart ? projectStart : *v.start);
                    raw->isStartDateConstant(constraint.pin);
                }
                if (element.pPercentComplete)
                    raw->completed(heldCompletion(*element.pPercentComplete, title, told));
                created[size_t(k)] = raw;
                if ((constraint.pin || (element.pPredecessorLink.isEmpty() && element.pConstraintDate)) && raw->startDate())
                    constrained.emplace_back(raw, *raw->startDate());
            }
        }
        if (!canceled) {
            project->setTaskCurID(std::max(project->taskCurID(), taskPlan.nextIdentifier));

            // The outline in one pass: file order is already the outline order, each entry after its parent.
            std::unordered_map<qint64, QSet<qint64>> children;
            for (qsizetype k = 0; k < parents.size(); ++k) {
                if (parents[k] < 0)
                    continue;
                TaskProtocolMTG *parent = created[size_t(parents[k])];
                created[size_t(k)]->setFatherValue(parent->uniqueID());
                children[parent->uniqueID()].insert(created[size_t(k)]->uniqueID());
            }
            for (auto &[id, ids] : children) {
                if (auto *group = dynamic_cast<Group *>(project->taskFromID(id)))
                    group->setChildrenValue(ids);
            }
            project->invalidateScheduleOrder();
            canceled = !stage(kRelationsStep, kDatesStep);
        }
        if (!canceled) {
            // Lags in elapsed time or in percent become working time, measured on the file's own dates.
            QList<MSPRelationPlan> relations = relationPlan.relations;
            {
                QHash<qint64, qsizetype> position;
                position.reserve(fileIndex.size());
                for (qsizetype k = 0; k < fileIndex.size(); ++k)
                    position.insert(taskPlan.identifiers[fileIndex[k]], k);
                for (MSPRelationPlan &relation : relations) {
                    mspimport::TaskDates dates;
                    const auto found = position.constFind(relation.from);
                    if (found != position.constEnd()) {
                        const TaskValues &v = values[size_t(*found)];
                        dates = {v.start, v.kind == MSPTask::MileStoneKind && !v.finish ? v.start : v.finish, v.duration};
                    }
                    double lag = mspimport::workingLag(relation, dates, document, log);
                    if (std::fabs(lag) > Relation::kMaxTimeBuffer) {
                        lag = std::clamp(lag, -Relation::kMaxTimeBuffer, Relation::kMaxTimeBuffer);
                        told.add(MSPImportNotice::ShortenedLags, linkNameOf(*project, relation));
                        if (log)
                            log->append(TQLocalized::string(QStringLiteral("The lag from task %1 to task %2 is longer than a link can hold; "
                                                                           "it is shortened to %3 hours."))
                                            .arg(relation.from)
                                            .arg(relation.to)
                                            .arg(lag / 3600.0));
                    }
                    relation.lagSeconds = qint64(std::llround(lag));
                }
            }
            canceled = !importRelations(relations, document, log, told, progress) || !stage(kDatesStep, kNumberedStep);
        }
        if (!canceled) {
            project->formPendingWBSStrings();
            // The order the plan is dated in is worked out before the first task is dated.
            canceled = !stage(kNumberedStep, kOrderedStep);
        }
        if (!canceled) {
            // Every group is summed once below, after the dates settle, rather than up its whole
            // parent chain at each re-dated level.
            {
                GroupRollUpHold rollUps(project);
                {
                    // Most of the stage: the bar moves and a Cancel is heard while the plan is dated.
                    RedateProgress dating([progress, ordered = false](qint64 done, qint64 total) mutable {
                        if (!progress)
                            return true;
                        if (!ordered && !progress->stage(kOrderedStep, kFinishStep))
                            return false;
                        ordered = true;
                        return progress->advance(done, total);
                    });
                    project->reDateAllTasks();
                }
                canceled = progress && progress->stopped();
                for (const auto &[task, start] : constrained) {
                    if (!canceled && task->startDate() != start)
                        task->startDate(start);
                }
            }
            if (!canceled) {
                noteMovedTasks(created, values, names, told);
                // The items' costs were worked out before the outline joined them: each summary adds up
                // its own now.
                project->recalculateGroupCosts();
            }
        }
    }
    // A stopped import's document is dropped as it is.
    if (canceled || !stage(kFinishStep, ReadProgress::kSteps))
        return false;
    project->setBlockCalculatingCriticalPath(blocked);
    project->unlockDrawing();
    if (!follower)
        project->reloadDates();
    project->reloadTasks();
    project->calculatingCriticalPath(true);
    if (log)
        log->append(unplacedTasks(*project));
    // Long chains or a calendar with little working time can still carry a task past the years the
    // engine places: such a plan could be saved but never opened again, so it is refused here.
    if (const QString outside = PlanYears::datesOutsideYears(*project); !outside.isEmpty())
        return fail.refuse(outside + QLatin1Char(' ')
                           + TQLocalized::string(QStringLiteral("The schedule carries the plan beyond the years a saved "
                                                                "project can hold, so it was not imported.")));
    // Nor is a plan some task of which the calendars give no end after its start.
    if (const QString unfinished = PlanYears::tasksWithoutEnd(*project); !unfinished.isEmpty())
        return fail.refuse(unfinished + QLatin1Char(' ')
                           + TQLocalized::string(QStringLiteral("The plan cannot be finished, so it was not imported.")));
    if (const QString unlogged = told.unloggedText(); !unlogged.isEmpty() && log)
        log->append(unlogged.split(QLatin1Char('\n')));
    if (notice)
        *notice = told.text();
    project->post(QStringLiteral("ReloadAllRowsInGanttView"));
    project->post(QStringLiteral("ReloadAllResourceView"));
    project->post(QStringLiteral("ChangeResourcesCount"));
    return true;
}

} // namespace

bool importInto(const MSPProject &tree, VLDocument *document, QStringList *log, QString *error, QString *notice)
{
    return importTree(tree, nullptr, document, log, error, notice);
}

bool importFile(const QString &path, VLDocument *document, QStringList *log, QString *error, bool *unreadable,
                QString *notice, bool *refused, ReadProgress *progress)
{
    if (unreadable)
        *unreadable = false;
    if (refused)
        *refused = false;
    const QUrl source = QUrl::fromLocalFile(path);
    if (log)
        log->append(XMLProjectDocument::importStartLog(source));
    if (progress && !progress->stage(0, kPlanStep))
        return false;
    const XMLProjectDocument::ReadResult read = XMLProjectDocument::readFile(path, progress);
    if (read.canceled)
        return false;
    if (read.unreadable) {
        if (unreadable)
            *unreadable = true;
        if (error)
            *error = read.error;
        return false;
    }
    QString reason = read.error;
    bool refusedPlan = read.refused;
    MSPProject *owned = read.project.use_count() == 1 ? read.project.get() : nullptr;
    if (read.project && importTree(*read.project, owned, document, log, &reason, notice, &refusedPlan, progress)) {
        if (log)
            log->append(XMLProjectDocument::importEndLog());
        if (progress)
            progress->finish();
        return true;
    }
    if (progress && progress->stopped())
        return false;
    if (log) {
        if (!reason.isEmpty())
            log->append(reason);
        log->append(refusedPlan ? XMLProjectDocument::importRefusalLog() : XMLProjectDocument::importFailureLog());
    }
    if (error)
        *error = reason;
    if (refused)
        *refused = refusedPlan;
    return false;
}

} // namespace mspconvert

bool MSPProject::importInto(VLDocument *document, QStringList *log, QString *error) const
{
    return mspconvert::importInto(*this, document, log, error);
}
