/*
 * Prepares calendars, lags and constraints of a read project tree for a plan that cannot take them
 * as they stand. Calendars built on a base are flattened by `resolved`, which the project and
 * resource lookups share; each lookup then decides whether the outcome has a week to hand on. Lags
 * become seconds of working time, and constraints become a choice between holding a task at its
 * start and leaving it to its links. The tree itself is not altered: a changed calendar is a copy
 * with new lists. Much of what changes on the way is told in log texts.
 */
#include "MSPImportConversions.h"

#include "MSPDateTime.h"
#include "MSPFormats.h"
#include "document/VLDocument.h"
#include "platform/Localized.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace mspimport {

namespace {

// The first match in file order wins. The pointer belongs to the tree and lives no longer than it.
// Both UIDs are optional, so an absent `uid` matches a calendar that has none.
const MSPCalendar *calendarWithUID(const MSPProject &tree, const std::optional<qint64> &uid, bool baseOnly)
{
    if (!tree.pCalendars)
        return nullptr;
    for (const std::shared_ptr<MSPCalendar> &calendar : tree.pCalendars->pCalendar) {
        if (!calendar || calendar->pUID != uid)
            continue;
        if (!baseOnly || calendar->pIsBaseCalendar == 1)
            return calendar.get();
    }
    return nullptr;
}

bool isWeekDay(const MSPWeekDay &day)
{
    // A missing day type counts as 0 and so falls outside the week; such entries are treated as
    // dated days further down.
    return day.pDayType.value_or(0) >= 1 && day.pDayType.value_or(0) <= 7;
}

// A week day that sets its day; a working day without times of its own keeps the base's times.
bool isOwnWeekDay(const MSPWeekDay &day)
{
    return isWeekDay(day)
        && (day.pDayWorking != 1 || (day.pWorkingTimes && !day.pWorkingTimes->pWorkingTime.isEmpty()));
}

// A calendar with what it inherits folded in; a chain of bases is followed as far as it goes, without
// loops.
std::shared_ptr<MSPCalendar> resolved(const MSPProject &tree, const MSPCalendar &calendar, QSet<qint64> &visited)
{
    // The copy still shares its week and exception lists with the tree, so the code below builds
    // new lists and swaps them in rather than appending to these.
    auto result = std::make_shared<MSPCalendar>(calendar);
    // A base calendar is complete as it stands. Without a UID of its own a calendar could not be
    // entered in `visited`, so its base is not followed either.
    if (calendar.pIsBaseCalendar == 1 || !calendar.pBaseCalendarUID || !calendar.pUID)
        return result;
    // Entered before the base is looked up, so a calendar that names itself as base stops here
    // too. With 3 based on 5 and 5 on 3, resolving 3 reaches 5, finds 3 visited and returns 5
    // unchanged; 3 then inherits just what 5 lists.
    visited.insert(*calendar.pUID);
    const MSPCalendar *base = visited.contains(*calendar.pBaseCalendarUID)
        ? nullptr
        : calendarWithUID(tree, calendar.pBaseCalendarUID, false);
    if (!base)
        return result;
    const std::shared_ptr<MSPCalendar> inherited = resolved(tree, *base, visited);

    // The base's week, each weekday the calendar lists itself taken from it instead.
    auto weekDays = std::make_shared<MSPWeekDays>();
    // Keyed by day type, so the last of several entries for one weekday counts. A working weekday
    // without times goes into neither list, which leaves the inherited entry in place.
    QHash<qint64, std::shared_ptr<MSPWeekDay>> own;
    QList<std::shared_ptr<MSPWeekDay>> dated;
    if (calendar.pWeekDays) {
        for (const std::shared_ptr<MSPWeekDay> &day : calendar.pWeekDays->pWeekDay) {
            if (!day)
                continue;
            if (isOwnWeekDay(*day))
                own.insert(*day->pDayType, day);
            else if (!isWeekDay(*day))
                dated.append(day);
        }
    }
    // Inherited dated days pass this filter, since `own` holds types 1 to 7 only. Null entries
    // pass as well, so users of the list must test each pointer.
    if (inherited->pWeekDays) {
        for (const std::shared_ptr<MSPWeekDay> &day : inherited->pWeekDays->pWeekDay) {
            if (day && day->pDayType && own.contains(*day->pDayType))
                continue;
            weekDays->pWeekDay.append(day);
        }
    }
    // The hash gives the weekdays in no fixed order; only the dated days keep the order of the
    // file, at the end.
    for (const std::shared_ptr<MSPWeekDay> &day : std::as_const(own))
        weekDays->pWeekDay.append(day);
    weekDays->pWeekDay.append(dated);
    result->pWeekDays = weekDays;

    // The base's exceptions first, so that the calendar's own take a day they share.
    auto exceptions = std::make_shared<MSPExceptions>();
    if (inherited->pExceptions)
        exceptions->pException = inherited->pExceptions->pException;
    if (calendar.pExceptions)
        exceptions->pException.append(calendar.pExceptions->pException);
    result->pExceptions = exceptions;
    // The copy now carries its whole week, so resolving it again would return at once. Callers
    // that ask whether the calendar was derived must look at the original.
    result->pIsBaseCalendar = 1;
    return result;
}

QString quoted(const std::optional<QString> &name)
{
    return name.value_or(QString());
}

// Counts raw entries, so a weekday that merely keeps the base's times is enough here, although
// isOwnWeekDay turns it down.
bool ownsSomething(const MSPCalendar &calendar)
{
    const bool weekDays = calendar.pWeekDays && !calendar.pWeekDays->pWeekDay.isEmpty();
    const bool exceptions = calendar.pExceptions && !calendar.pExceptions->pException.isEmpty();
    return weekDays || exceptions;
}

} // namespace

std::shared_ptr<MSPCalendar> projectCalendarElement(const MSPProject &tree)
{
    // A base calendar with the project's UID is preferred even when a derived one with the same
    // UID comes earlier in the file.
    const MSPCalendar *calendar = calendarWithUID(tree, tree.pCalendarUID, true);
    if (!calendar)
        calendar = calendarWithUID(tree, tree.pCalendarUID, false);
    if (!calendar)
        return nullptr;
    QSet<qint64> visited;
    std::shared_ptr<MSPCalendar> result = resolved(tree, *calendar, visited);
    // A derived calendar whose base is missing has no week to import.
    if (calendar->pIsBaseCalendar != 1 && (!result->pWeekDays || result->pWeekDays->pWeekDay.isEmpty()))
        return nullptr;
    return result;
}

std::shared_ptr<MSPCalendar> resourceCalendarElement(const MSPProject &tree, const MSPResource &resource,
                                                     const std::optional<qint64> &projectCalendarUID,
                                                     bool *followsProjectWeek)
{
    // Set before the first return, so that the caller gets a definite answer along with a null
    // result too.
    if (followsProjectWeek)
        *followsProjectWeek = false;
    if (!resource.pCalendarUID || resource.pCalendarUID == projectCalendarUID || resource.pUID == 0)
        return nullptr;
    const MSPCalendar *calendar = calendarWithUID(tree, resource.pCalendarUID, false);
    // Only a direct base counts. A calendar that reaches the project calendar through another one
    // is imported with its full folded week.
    const bool onProjectCalendar = calendar && calendar->pIsBaseCalendar != 1 && calendar->pBaseCalendarUID == projectCalendarUID;
    // A calendar with nothing of its own on the project calendar is the project calendar.
    if (!calendar || (!ownsSomething(*calendar) && onProjectCalendar))
        return nullptr;
    QSet<qint64> visited;
    std::shared_ptr<MSPCalendar> result = resolved(tree, *calendar, visited);
    if (!result->pWeekDays || result->pWeekDays->pWeekDay.isEmpty())
        return nullptr;
    const QList<std::shared_ptr<MSPWeekDay>> ownDays =
        calendar->pWeekDays ? calendar->pWeekDays->pWeekDay : QList<std::shared_ptr<MSPWeekDay>>();
    // Asked of the calendar as the file gives it, because in `result` the inherited weekdays can
    // no longer be told from its own.
    const bool ownWeek = std::any_of(ownDays.cbegin(), ownDays.cend(),
                                     [](const std::shared_ptr<MSPWeekDay> &day) { return day && isOwnWeekDay(*day); });
    if (onProjectCalendar && !ownWeek) {
        // No week of its own: the resource follows the project's week and days off, and its calendar
        // holds its own dated days only. The project's week stays in the element so that it reads.
        auto weekDays = std::make_shared<MSPWeekDays>();
        for (const std::shared_ptr<MSPWeekDay> &day : std::as_const(result->pWeekDays->pWeekDay)) {
            if (day && isWeekDay(*day))
                weekDays->pWeekDay.append(day);
        }
        weekDays->pWeekDay.append(ownDays);
        result->pWeekDays = weekDays;
        // Undoes the merge of `resolved`: the project's exceptions go out again and the calendar's
        // own remain, which may be none.
        result->pExceptions = calendar->pExceptions;
        if (followsProjectWeek)
            *followsProjectWeek = true;
    }
    return result;
}

// Gives one message per affected task. `names`, when given, gets that task's name at the same
// step, so the entries added to both lists run in parallel; it is not cleared first.
QStringList calendarsNotHeld(const MSPProject &tree, const std::optional<qint64> &projectCalendarUID, QStringList *names)
{
    QStringList log;
    if (!tree.pCalendars)
        return log;
    QHash<qint64, const MSPCalendar *> byUID;
    for (const std::shared_ptr<MSPCalendar> &calendar : tree.pCalendars->pCalendar) {
        // The first calendar with a UID is kept, the same choice calendarWithUID makes.
        if (calendar && calendar->pUID && !byUID.contains(*calendar->pUID))
            byUID.insert(*calendar->pUID, calendar.get());
    }
    auto nameOf = [&byUID](qint64 uid) {
        const MSPCalendar *calendar = byUID.value(uid);
        return calendar && calendar->pName ? *calendar->pName : QString::number(uid);
    };
    if (tree.pTasks) {
        for (const std::shared_ptr<MSPTask> &task : tree.pTasks->pTask) {
            // A negative UID counts as no calendar. Summary and null tasks are passed over without
            // a message.
            if (!task || !task->pCalendarUID || *task->pCalendarUID < 0 || task->pCalendarUID == projectCalendarUID
                || task->isProjectSummaryTask() || task->pIsNull == 1)
                continue;
            log.append(TQLocalized::string(QStringLiteral("Task '%1' follows the calendar '%2'; the project calendar is used instead."))
                           .arg(quoted(task->pName), nameOf(*task->pCalendarUID)));
            if (names)
                names->append(quoted(task->pName));
        }
    }
    return log;
}

double workingLag(const MSPRelationPlan &relation, const TaskDates &predecessor, VLDocument *document, QStringList *log)
{
    const mspformat::Format format = mspformat::format(relation.lagFormat);
    // A linkLag of 500 is 50 %: after a predecessor of 28800 seconds the lag is 14400. The message
    // shows whole seconds, while the returned value keeps its fraction.
    if (format.unit == mspformat::Unit::Percent) {
        // A percent lag counts tenths of a percent of the predecessor's duration.
        const double lag = double(relation.linkLag) / 1000.0 * predecessor.duration;
        if (log)
            log->append(TQLocalized::string(QStringLiteral("The lag of %1 % from task %2 to task %3 becomes %4 seconds of working time."))
                            .arg(double(relation.linkLag) / 10.0)
                            .arg(relation.from)
                            .arg(relation.to)
                            .arg(std::trunc(lag)));
        return lag;
    }
    // Working-time lags need no conversion, and a zero lag returns before a missing date could
    // cause a message.
    if (!format.elapsed || relation.lagSeconds == 0)
        return double(relation.lagSeconds);
    // Finish-to-start (0) and finish-to-finish (1) lags run from the predecessor's finish.
    const OptionalDate anchor = relation.type == 0 || relation.type == 1 ? predecessor.finish : predecessor.start;
    if (!anchor || !document) {
        if (log)
            log->append(TQLocalized::string(QStringLiteral("The elapsed lag from task %1 to task %2 has no date to start from; it is taken as working time."))
                            .arg(relation.from)
                            .arg(relation.to));
        return double(relation.lagSeconds);
    }
    // Kept within two centuries either way, the years the engine places.
    const double elapsed = std::clamp(double(relation.lagSeconds), -200 * 366 * 86400.0, 200 * 366 * 86400.0);
    const Date other = anchor->addingTimeInterval(elapsed);
    // The earlier date goes first in both calls, and the minus sign restores the direction of a
    // negative lag. An elapsed 24 hours from Friday 17:00 ends on Saturday 17:00, which is 0
    // working seconds on a Monday to Friday week.
    const double working = elapsed > 0 ? document->timeLinesWorkSeconds(*anchor, other)
                                       : -document->timeLinesWorkSeconds(other, *anchor);
    if (log)
        log->append(TQLocalized::string(QStringLiteral("The elapsed lag of %1 hours from task %2 to task %3 becomes %4 hours of working time."))
                        .arg(elapsed / 3600.0)
                        .arg(relation.from)
                        .arg(relation.to)
                        .arg(working / 3600.0));
    return working;
}

// The tests go from strongest to weakest: no start, manual, natural type, fixed types, the held
// type, then the rest. Each returns, so a later test may rely on the earlier ones having failed.
ConstraintDecision constraintDecision(const MSPTask &element, const OptionalDate &start, bool backward)
{
    enum { ASAP = 0, ALAP = 1, MSO = 2, MFO = 3, SNET = 4, SNLT = 5, FNET = 6, FNLT = 7 };
    ConstraintDecision decision;
    const bool linked = !element.pPredecessorLink.isEmpty();
    // A missing type becomes the natural one for the direction, so it never leads to the message
    // about types the plan cannot hold.
    const qint64 type = element.pConstraintType.value_or(backward ? ALAP : ASAP);
    const OptionalDate constraintDate = element.pConstraintDate ? MSPDateTime::date(*element.pConstraintDate) : std::nullopt;
    const QString name = quoted(element.pName);
    // Without a start there is nothing to pin to. The message is left out for an automatic task of
    // type 0 or 1, which asked for no date.
    if (!start) {
        if (element.pManual == 1 || (type != ASAP && type != ALAP))
            decision.log = TQLocalized::string(QStringLiteral("Task '%1' has a constraint but no start; it is scheduled by its links."))
                               .arg(name);
        return decision;
    }
    if (element.pManual == 1) {
        decision.pin = true;
        return decision;
    }
    // Forward these are 0 and 4, backward 1 and 7.
    const qint64 natural = backward ? ALAP : ASAP;
    const qint64 held = backward ? FNLT : SNET;
    if (type == natural) {
        // A file that dates an unlinked task holds it there.
        decision.pin = !linked && constraintDate.has_value();
        return decision;
    }
    if (type == MSO || type == MFO) {
        decision.pin = true;
        return decision;
    }
    if (type == held) {
        // Forward, a start later than the constraint date means the links moved the task. With the
        // date on 10 March, a linked task starting on the 10th is pinned and one starting on the
        // 12th is not. Backward, having a date is enough.
        const bool binding = constraintDate && (backward ? true : *start <= *constraintDate);
        decision.pin = !linked || binding;
        if (!decision.pin)
            decision.log = TQLocalized::string(QStringLiteral("The constraint date of task '%1' does not hold it; its links place it."))
                               .arg(name);
        return decision;
    }
    // Forward this takes types 1, 5, 6 and 7, backward 0, 4, 5 and 6, and unknown codes either
    // way. The pin is settled first because the wording of the message depends on it.
    decision.pin = !linked;
    decision.log = decision.pin
        ? TQLocalized::string(QStringLiteral("Task '%1' has a constraint of type %2, which the plan cannot hold; it keeps the file's start."))
              .arg(name)
              .arg(type)
        : TQLocalized::string(QStringLiteral("Task '%1' has a constraint of type %2, which the plan cannot hold; its links place it."))
              .arg(name)
              .arg(type);
    return decision;
}

} // namespace mspimport
