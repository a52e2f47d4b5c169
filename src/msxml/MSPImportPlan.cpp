/*
 * Works out, from the parsed lists of tasks, resources, links and assignments, what an import will
 * create, and returns it as plain plans. The identifier plans come first: the outline, link and
 * assignment steps read them, by position in the task list or by the file's UID. The task list
 * given to those steps must therefore be the one the plan was made from, in the same order. Apart
 * from that, the code words the notice of what an import changed and checks a project tree before
 * export.
 */
#include "MSPImportPlan.h"

#include "document/SerializingFactory.h"
#include "platform/Localized.h"
#include "model/Relation.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// The negated value fits in 64 bits as well, so a lag can be held at either end of the range.
constexpr qint64 kLargest = std::numeric_limits<qint64>::max();

// Gives the bare name, since the messages bring their own quote marks. An entry without a name
// shows as an empty text between them.
QString quoted(const std::optional<QString> &name)
{
    return name.value_or(QString());
}

// The shared rule of tasks and resources; `skipped` says which entries are not imported.
template <class Element>
MSPIdentifierPlan planIdentifiers(const QList<std::shared_ptr<Element>> &entries,
                                  const std::function<bool(const Element &)> &skipped, const QString &kind)
{
    // Two passes: the first finds the largest UID that can stay, the second hands out identifiers,
    // with new ones starting above it. The UIDs 3, 3, -5, 7 give a largest of 7, so the entries
    // become 3, 8, 9, 7, and the lookup holds 3 to 3, -5 to 9 and 7 to 7.
    MSPIdentifierPlan plan;
    // Empties what a caller could take for a usable plan. It is called only from the first pass,
    // before any entry has been given an identifier.
    auto fail = [&plan](const QString &message) {
        plan.ok = false;
        plan.error = message;
        plan.identifiers.clear();
        plan.identifierForUID.clear();
        plan.log.clear();
        return plan;
    };
    const qint64 largestKept = mspimport::largestKeptUID();
    auto kept = [largestKept](qint64 uid) { return uid >= 0 && uid <= largestKept; };
    qint64 largest = 0;
    // Entries that will be skipped are checked here too, so a missing UID on one of them also
    // fails the whole plan. The second pass and the `skipped` callbacks read the UID without
    // testing it and rely on this loop having run to its end.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const Element *entry = entries[i].get();
        if (!entry || !entry->pUID)
            return fail(TQLocalized::string(QStringLiteral("%1 number %2 of the file has no UID."))
                            .arg(kind)
                            .arg(i + 1));
        // UIDs out of range don't count towards the largest. Otherwise a single huge one would
        // push the new identifiers up to where a plan can't keep them.
        if (kept(*entry->pUID))
            largest = std::max(largest, *entry->pUID);
    }

    plan.identifiers.reserve(entries.size());
    plan.identifierForUID.reserve(entries.size());
    // At most half the range a package holds plus one per entry: never near its end.
    plan.nextIdentifier = largest + 1;
    // Holds the identifiers given out so far, not the file's UIDs. A skipped entry adds nothing,
    // so a later entry with the same UID can still keep it.
    QSet<qint64> used;
    used.reserve(entries.size());
    for (const std::shared_ptr<Element> &entry : entries) {
        const qint64 uid = *entry->pUID;
        // A skipped entry still takes a place, marked -1, so that identifiers[i] goes on belonging
        // to entries[i]. It gets no entry in the UID lookup, so links and assignments that name it
        // find nothing.
        if (skipped(*entry)) {
            plan.identifiers.append(-1);
            continue;
        }
        qint64 identifier = uid;
        // A new identifier can't clash with a kept one, earlier or later in the list, because
        // counting starts above the largest kept UID. The order of the list decides who keeps a
        // repeated UID: the first one does.
        if (!kept(uid) || used.contains(uid)) {
            identifier = plan.nextIdentifier++;
            // The negative case is tested first, because `kept` is false for negative and for too
            // large UIDs alike. What remains after both tests is a repeated UID.
            const QString text = uid < 0
                ? TQLocalized::string(QStringLiteral("%1 '%2' has the negative UID %3; it is imported with the identifier %4."))
                : !kept(uid)
                ? TQLocalized::string(QStringLiteral("%1 '%2' has the UID %3, larger than a plan keeps; it is imported with the identifier %4."))
                : TQLocalized::string(QStringLiteral("%1 '%2' repeats the UID %3 of an earlier one; it is imported with the identifier %4."));
            plan.log.append(text.arg(kind, quoted(entry->pName)).arg(uid).arg(identifier));
            plan.renumbered.append(quoted(entry->pName));
        }
        used.insert(identifier);
        // The first entry with a UID owns it in the lookup. When two tasks carry the UID 3 and
        // become 3 and 8, links naming 3 lead to the first, and nothing in the file can lead to
        // the second.
        if (!plan.identifierForUID.contains(uid))
            plan.identifierForUID.insert(uid, identifier);
        plan.identifiers.append(identifier);
    }
    return plan;
}

} // namespace

bool MSPImportNotice::isEmpty() const
{
    return std::all_of(m_entries.cbegin(), m_entries.cend(), [](const MSPToldNames &entry) { return entry.count() == 0; });
}

// Gives one line for each kind that has something to tell, in the order of the kinds. The
// sentences are found by the kind's number, so their order must follow the enumeration. A new kind
// needs its pair at the same place; one added without a pair would leave null texts at the end of
// the array.
QString MSPImportNotice::text(bool unloggedOnly) const
{
    // The kinds whose changes the import logs one by one as it makes them.
    static constexpr std::array kLogged = {RenumberedTasks,   RenumberedResources,     LinksToMissingTasks,
                                           RefusedLinks,      RepeatedLinks,           LoopLinks,
                                           ShortenedLags,     ShortenedDurations,      GroupAssignmentsLeftOut,
                                           MaterialCostsLeftOut, CalendarsReplaced, ProjectCalendarReplaced};
    // For each kind the sentence for one (%1 the name) and for several (%1 the count, %2 the names).
    static const std::array<std::pair<const char *, const char *>, KindCount> kSentences = {{
        {"1 task had a UID a plan cannot keep (negative, repeated or too large) and was given another: %1",
         "%1 tasks had UIDs a plan cannot keep (negative, repeated or too large) and were given others: %2"},
        {"1 resource had a UID a plan cannot keep (negative, repeated or too large) and was given another: %1",
         "%1 resources had UIDs a plan cannot keep (negative, repeated or too large) and were given others: %2"},
        {"1 text was longer than a plan holds and was cut: %1", "%1 texts were longer than a plan holds and were cut: %2"},
        {"1 link named a task the file does not hold and was left out: %1",
         "%1 links named tasks the file does not hold and were left out: %2"},
        {"1 link joined a task to itself or a group to what it holds and was left out: %1",
         "%1 links joined a task to itself or a group to what it holds and were left out: %2"},
        {"1 link repeated an earlier one and was left out: %1", "%1 links repeated earlier ones and were left out: %2"},
        {"1 link would have closed a loop and was left out: %1", "%1 links would have closed loops and were left out: %2"},
        {"1 lag was longer than a link can hold and was shortened: %1",
         "%1 lags were longer than a link can hold and were shortened: %2"},
        {"1 task took longer than the calendar's working time allows and was shortened: %1",
         "%1 tasks took longer than the calendar's working time allows and were shortened: %2"},
        {"1 task had a negative duration or work and takes the shortest a task can: %1",
         "%1 tasks had negative durations or work and take the shortest a task can: %2"},
        {"1 task had a completion outside 0 to 100 % and was held to that range: %1",
         "%1 tasks had completions outside 0 to 100 % and were held to that range: %2"},
        {"1 assignment named a task or resource the file does not hold and was left out: %1",
         "%1 assignments named tasks or resources the file does not hold and were left out: %2"},
        {"1 task holds other tasks and became a group; its assignments were left out: %1",
         "%1 tasks hold other tasks and became groups; their assignments were left out: %2"},
        {"1 material had a cost per use, which a material does not keep: %1",
         "%1 materials had a cost per use, which a material does not keep: %2"},
        {"1 person had a productivity outside 1 to 999 % and was held to that range: %1",
         "%1 people had productivities outside 1 to 999 % and were held to that range: %2"},
        {"1 task or resource follows a calendar the plan cannot use and follows the project calendar instead: %1",
         "%1 tasks or resources follow calendars the plan cannot use and follow the project calendar instead: %2"},
        {"1 calendar exception covered more days than a calendar takes and was cut short: %1",
         "%1 calendar exceptions covered more days than a calendar takes and were cut short: %2"},
        {"1 working time of a calendar could not be read and was left out: %1",
         "%1 working times of calendars could not be read and were left out: %2"},
        {"1 calendar exception had dates that could not be read and was left out: %1",
         "%1 calendar exceptions had dates that could not be read and were left out: %2"},
        {"1 project calendar has no working time in the years a plan takes, so the plan follows the standard "
         "calendar: %1",
         "%1 project calendars have no working time in the years a plan takes, so the plan follows the standard "
         "calendar: %2"},
        {"1 task could not keep the start the file gives it and was moved: %1",
         "%1 tasks could not keep the starts the file gives them and were moved: %2"},
    }};
    QStringList lines;
    for (size_t kind = 0; kind < m_entries.size(); ++kind) {
        // With `unloggedOnly` the kinds listed in kLogged are passed over, which leaves just the
        // changes the import log doesn't name one by one.
        if (unloggedOnly && std::find(kLogged.cbegin(), kLogged.cend(), Kind(kind)) != kLogged.cend())
            continue;
        if (const QString line = m_entries[kind].line(kSentences[kind].first, kSentences[kind].second); !line.isEmpty())
            lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

namespace mspimport {

// Half the range is left free above the kept UIDs for the identifiers handed out anew. With a
// limit of 1000, UIDs up to 500 would stay and new ones would start at 501 at the latest.
qint64 largestKeptUID()
{
    return SerializingFactory::kIdentifierLimit / 2;
}

MSPIdentifierPlan planTaskIdentifiers(const QList<std::shared_ptr<MSPTask>> &tasks)
{
    qsizetype nullTasks = 0;
    // The callback counts blank rows as it skips them. The count is right because planIdentifiers
    // asks it once per entry, in its second pass only. The summary task is tested first, so it
    // isn't counted as a blank row.
    MSPIdentifierPlan plan = planIdentifiers<MSPTask>(
        tasks,
        [&nullTasks](const MSPTask &task) {
            if (task.isProjectSummaryTask())
                return true;
            if (task.pIsNull == 1) {
                ++nullTasks;
                return true;
            }
            return false;
        },
        TQLocalized::string(QStringLiteral("Task")));
    // A failed plan keeps its log empty, hence the test of `ok`.
    if (plan.ok && nullTasks > 0)
        plan.log.append(TQLocalized::string(QStringLiteral("%1 blank rows (null tasks) of the file are left out.")).arg(nullTasks));
    return plan;
}

MSPIdentifierPlan planResourceIdentifiers(const QList<std::shared_ptr<MSPResource>> &resources)
{
    // The resource with UID 0 is a placeholder and isn't imported. Reading its UID unchecked is
    // fine here, because planIdentifiers has already failed for a list with a missing UID.
    return planIdentifiers<MSPResource>(
        resources, [](const MSPResource &resource) { return *resource.pUID == 0; },
        TQLocalized::string(QStringLiteral("Resource")));
}

QList<int> outlineParents(const QList<qint64> &levels)
{
    // Each entry's parent is the nearest earlier one with a lower level, or -1 at the top. The
    // levels 1, 2, 3, 3, 2, 1 give the parents -1, 0, 1, 1, 0, -1. A jump in levels does no harm:
    // 1, 4, 3 gives -1, 0, 0.
    QList<int> parents;
    parents.reserve(levels.size());
    QList<int> open; // indexes of the entries that may still take children, levels strictly rising
    for (int i = 0; i < int(levels.size()); ++i) {
        // Entries at the same level are closed too, as they are siblings and not parents. This
        // keeps the levels in `open` strictly rising, so its last entry is the parent.
        while (!open.isEmpty() && levels[open.last()] >= levels[i])
            open.removeLast();
        parents.append(open.isEmpty() ? -1 : open.last());
        open.append(i);
    }
    return parents;
}

QList<qint64> importedOutlineLevels(const QList<std::shared_ptr<MSPTask>> &tasks, const MSPIdentifierPlan &plan)
{
    // Skipped tasks leave no gap, so positions in the result count imported tasks and not rows of
    // the file. Parents worked out from these levels are positions in that shorter list.
    QList<qint64> levels;
    levels.reserve(tasks.size());
    // A failed plan has no identifiers, so the second bound ends the loop at once and the result
    // is empty.
    for (qsizetype i = 0; i < tasks.size() && i < plan.identifiers.size(); ++i) {
        // A task without an outline level counts as level 0, which puts it at the top and closes
        // the groups before it.
        if (plan.identifiers[i] >= 0)
            levels.append(tasks[i]->pOutlineLevel.value_or(0));
    }
    return levels;
}

MSPRelationsPlan planRelations(const QList<std::shared_ptr<MSPTask>> &tasks, const MSPIdentifierPlan &plan)
{
    // Turns the file's links into pairs of plan identifiers. Links from a task to itself, repeated
    // links and loops pass through unchanged; only links without a usable predecessor are dealt
    // with here.
    MSPRelationsPlan result;
    for (qsizetype i = 0; i < tasks.size() && i < plan.identifiers.size(); ++i) {
        const MSPTask &task = *tasks[i];
        for (const std::shared_ptr<MSPPredecessorLink> &link : task.pPredecessorLink) {
            // This comes before the test for skipped tasks, so a link without a predecessor UID
            // fails the plan even on a row that isn't imported.
            if (!link->pPredecessorUID) {
                result.ok = false;
                result.error = TQLocalized::string(QStringLiteral("A link of task '%1' has no predecessor UID."))
                                   .arg(quoted(task.pName));
                result.relations.clear();
                return result;
            }
            // Beyond the 64-bit range the lag is held at its end; the import clamps it further.
            const qint64 linkLag = link->pLinkLag.value_or(0);
            const qint64 lag = MSPPredecessorLink::lagSeconds(linkLag).value_or(linkLag < 0 ? -kLargest : kLargest);
            const qint64 to = plan.identifiers[i];
            if (to < 0)
                continue; // links of the project summary task
            // Goes through the UID lookup and not the raw UID, because the predecessor may have
            // been renumbered. A predecessor that was skipped, such as a blank row, is treated as
            // missing as well.
            const auto from = plan.identifierForUID.constFind(*link->pPredecessorUID);
            if (from == plan.identifierForUID.constEnd()) {
                result.log.append(
                    TQLocalized::string(QStringLiteral("A link of task '%1' names the UID %2, which no task of the file has; it is left out."))
                        .arg(quoted(task.pName))
                        .arg(*link->pPredecessorUID));
                result.missing.append(TQLocalized::string(QStringLiteral("UID %1 to %2"))
                                          .arg(*link->pPredecessorUID)
                                          .arg(quoted(task.pName)));
                continue;
            }
            // The file's own lag value and its format go along with the seconds, since the seconds
            // alone don't tell an elapsed or percent lag from a working-time one.
            result.relations.append(MSPRelationPlan{*from, to, MSPPredecessorLink::relationType(link->pType), lag,
                                                    link->pLagFormat, linkLag});
        }
    }
    return result;
}

QHash<qint64, QList<MSPAssignmentPlan>> planAssignments(const MSPProject &project, const MSPIdentifierPlan &tasks,
                                                       const MSPIdentifierPlan &resources, QStringList *leftOut)
{
    QHash<qint64, QList<MSPAssignmentPlan>> byTask;
    if (!project.pAssignments)
        return byTask;
    // Holds UIDs as the file gives them, not plan identifiers, because it is compared with the
    // assignment's resource UID below.
    QSet<qint64> materials;
    if (project.pResources) {
        for (const std::shared_ptr<MSPResource> &resource : project.pResources->pResource) {
            if (resource && resource->pUID && !resource->isWorkResource())
                materials.insert(*resource->pUID);
        }
    }
    for (const std::shared_ptr<MSPAssignment> &assignment : project.pAssignments->pAssignment) {
        // An assignment that lacks either UID is dropped without an entry in `leftOut`, as there
        // is no pair to name.
        if (!assignment->pTaskUID || !assignment->pResourceUID)
            continue;
        const auto task = tasks.identifierForUID.constFind(*assignment->pTaskUID);
        const auto resource = resources.identifierForUID.constFind(*assignment->pResourceUID);
        if (task == tasks.identifierForUID.constEnd() || resource == resources.identifierForUID.constEnd()) {
            // Writers pair a task without people with the placeholder (UID 0) or with -65535: that is
            // no lost assignment.
            constexpr qint64 kNobody = -65535;
            if (leftOut && *assignment->pResourceUID != 0 && *assignment->pResourceUID != kNobody)
                leftOut->append(TQLocalized::string(QStringLiteral("task UID %1, resource UID %2"))
                                    .arg(*assignment->pTaskUID)
                                    .arg(*assignment->pResourceUID));
            continue;
        }
        // Work units are a share of one person in the file and a percentage in the plan, so 0.5
        // becomes 50. For a material the number is a quantity and stays as it is: 3 remains 3.
        // Missing units count as 0.
        const double units = materials.contains(*assignment->pResourceUID) ? assignment->pUnits.value_or(0)
                                                                            : assignment->pUnits.value_or(0) * 100.0;
        // The list is created only once both ends are known, so no task ends up in the result with
        // an empty list.
        QList<MSPAssignmentPlan> &list = byTask[*task];
        // A task holds a resource once. When a pair is repeated, the later units replace the
        // earlier ones and aren't added: 50 and then 100 gives 100, at the first one's place in
        // the list.
        auto same = std::find_if(list.begin(), list.end(),
                                 [&](const MSPAssignmentPlan &entry) { return entry.resource == *resource; });
        if (same != list.end())
            same->units = units;
        else
            list.append({*resource, units});
    }
    return byTask;
}

QStringList exportProblems(const MSPProject &project)
{
    // Collects problems and goes on after each, so one call reports as much as it can. The list is
    // empty when none of these checks finds anything.
    QStringList problems;
    QSet<qint64> taskUIDs;
    QSet<qint64> resourceUIDs;
    // A project without a task element is treated as having an empty list, which is then reported
    // as lacking its summary task.
    const QList<std::shared_ptr<MSPTask>> tasks = project.pTasks ? project.pTasks->pTask : QList<std::shared_ptr<MSPTask>>();
    if (tasks.isEmpty() || !tasks.first()->isProjectSummaryTask()) {
        problems << QStringLiteral("The first task is not the project summary task (UID 0, ID 0).");
    } else {
        const MSPTask &summary = *tasks.first();
        if (summary.pStart != project.pStartDate || summary.pFinish != project.pFinishDate)
            problems << QStringLiteral("The project summary task does not span the project's start and finish.");
    }
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        const MSPTask &task = *tasks[i];
        if (!task.pUID) {
            problems << QStringLiteral("Task %1 has no UID.").arg(i);
            continue;
        }
        // Only the first row may hold UID 0 or ID 0. A missing ID is read as -1, so it isn't
        // mistaken for the summary task's.
        if (i > 0 && (*task.pUID == 0 || task.pID.value_or(-1) == 0))
            problems << QStringLiteral("Task '%1' takes an identifier of the project summary task.").arg(quoted(task.pName));
        if (*task.pUID < 0)
            problems << QStringLiteral("Task '%1' has a negative UID.").arg(quoted(task.pName));
        if (taskUIDs.contains(*task.pUID))
            problems << QStringLiteral("The task UID %1 is repeated.").arg(*task.pUID);
        taskUIDs.insert(*task.pUID);
    }
    const QList<std::shared_ptr<MSPResource>> resources =
        project.pResources ? project.pResources->pResource : QList<std::shared_ptr<MSPResource>>();
    for (qsizetype i = 0; i < resources.size(); ++i) {
        const MSPResource &resource = *resources[i];
        if (!resource.pUID) {
            problems << QStringLiteral("Resource %1 has no UID.").arg(i);
            continue;
        }
        // UID 0 is accepted on the first resource only, where the placeholder stands.
        if (*resource.pUID == 0 && i > 0)
            problems << QStringLiteral("Resource '%1' takes the placeholder's UID 0.").arg(quoted(resource.pName));
        if (*resource.pUID < 0)
            problems << QStringLiteral("Resource '%1' has a negative UID.").arg(quoted(resource.pName));
        if (resourceUIDs.contains(*resource.pUID))
            problems << QStringLiteral("The resource UID %1 is repeated.").arg(*resource.pUID);
        resourceUIDs.insert(*resource.pUID);
    }
    // Needs a loop of its own after the task loop, because a link may name a task further down the
    // list and the set of UIDs must be complete by then.
    for (const std::shared_ptr<MSPTask> &task : tasks) {
        for (const std::shared_ptr<MSPPredecessorLink> &link : task->pPredecessorLink) {
            // UID 0 is tested separately: the summary task's UID is in the set too, but a link
            // mustn't start from it.
            if (!link->pPredecessorUID || *link->pPredecessorUID == 0 || !taskUIDs.contains(*link->pPredecessorUID))
                problems << QStringLiteral("A link of task '%1' names no exported task.").arg(quoted(task->pName));
        }
    }
    if (project.pAssignments) {
        for (const std::shared_ptr<MSPAssignment> &assignment : project.pAssignments->pAssignment) {
            // A missing UID becomes -1, which is in the set only if an entry carries that UID, and
            // such an entry has already been reported as negative.
            const qint64 task = assignment->pTaskUID.value_or(-1);
            const qint64 resource = assignment->pResourceUID.value_or(-1);
            if (task == 0 || !taskUIDs.contains(task))
                problems << QStringLiteral("Assignment %1 names no exported task.").arg(assignment->pUID.value_or(-1));
            if (resource == 0 || !resourceUIDs.contains(resource))
                problems << QStringLiteral("Assignment %1 names no exported resource.").arg(assignment->pUID.value_or(-1));
        }
    }
    return problems;
}

} // namespace mspimport
