/*
 * Words the messages about plans whose dates cannot be placed in the supported years or whose
 * tasks lack a valid end. The two project checks gather the affected tasks, order just the few to
 * be named, and pass names and total count to tasksText(). An empty text means there is nothing to
 * report.
 */
#include "model/PlanYears.h"

#include "model/Project.h"
#include "model/TaskProtocol.h"
#include "platform/Localized.h"
#include "platform/ZoneOffsets.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace {

bool placed(const OptionalDate &date)
{
    // A missing date counts as placed; tasksWithoutEnd() is the check that reports it.
    return !date || ZoneOffsets::placesDate(*date);
}

} // namespace

namespace PlanYears {

namespace {

QString yearsText()
{
    return TQLocalized::string(QStringLiteral("the years %1 to %2")).arg(ZoneOffsets::kFirstYear).arg(ZoneOffsets::kLastYear);
}

// A sentence about `count` tasks, the first few `named`: `one` takes the name and the years, `several`
// the count, the years and the names.
QString tasksText(const QString &one, const QString &several, const QStringList &named, qsizetype count)
{
    if (count == 0)
        return {};
    if (count == 1)
        return TQLocalized::string(one).arg(named.value(0), yearsText());
    // Years and names go in with a single call, so a task title that contains "%2" is not taken
    // for a placeholder.
    QString text = TQLocalized::string(several).arg(count).arg(yearsText(), named.join(QStringLiteral(", ")));
    // With 3 names for 5 tasks this adds " and 2 more"; the full stop comes after it.
    if (count > named.size())
        text += TQLocalized::string(QStringLiteral(" and %1 more")).arg(count - named.size());
    return text + QLatin1Char('.');
}

} // namespace

std::pair<Date, Date> span()
{
    // Second 86399 is 23:59:59, so the last day belongs to the span.
    return {ZoneOffsets::localMidnight(QDate(ZoneOffsets::kFirstYear, 1, 1)),
            ZoneOffsets::localInstant(QDate(ZoneOffsets::kLastYear, 12, 31), 86399)};
}

QString outsideYearsText(bool projectOutside, const QStringList &named, qsizetype count)
{
    // The project takes precedence: names and count are ignored when its flag is set.
    if (projectOutside)
        return TQLocalized::string(QStringLiteral("The project's dates lie outside %1.")).arg(yearsText());
    return tasksText(QStringLiteral("The dates of task %1 lie outside %2."),
                     QStringLiteral("The dates of %1 tasks lie outside %2: %3"), named, count);
}

QString tasksWithoutEnd(const Project &project)
{
    std::vector<const TaskProtocolMTG *> unfinished;
    for (const auto &[id, task] : project.allTasks()) {
        const OptionalDate start = task ? task->startDate() : std::nullopt;
        const OptionalDate end = task ? task->endDate() : std::nullopt;
        // Catches a missing start, a missing end, or an end before the start. Equal dates pass, as
        // a milestone has them.
        if (task && !(start && end && !(*end < *start)))
            unfinished.push_back(task.get());
    }
    // Limited to the number found, so the sort and the loop below stay inside the vector. Tasks
    // past this point remain unordered and are just counted.
    const auto named = unfinished.begin() + std::min<qsizetype>(kNamedTasks, qsizetype(unfinished.size()));
    std::partial_sort(unfinished.begin(), named, unfinished.end(),
                      [](const TaskProtocolMTG *a, const TaskProtocolMTG *b) { return a->uniqueID() < b->uniqueID(); });
    QStringList names;
    for (auto task = unfinished.begin(); task != named; ++task)
        names << TQLocalized::string(QStringLiteral("“%1”")).arg((*task)->title());
    return tasksText(QStringLiteral("The calendars leave task %1 no working time to end in within %2."),
                     QStringLiteral("The calendars leave %1 tasks no working time to end in within %2: %3"), names,
                     qsizetype(unfinished.size()));
}

QString datesOutsideYears(const Project &project)
{
    std::vector<const TaskProtocolMTG *> outside;
    for (const auto &[id, task] : project.allTasks()) {
        if (task && (!placed(task->startDate()) || !placed(task->endDate())))
            outside.push_back(task.get());
    }
    // The project's own dates follow its tasks: when they lie outside, the tasks that do are what the
    // person can change, so they are named whenever there are some.
    if (outside.empty())
        return outsideYearsText(!placed(project.startDate()) || !placed(project.endDate()), {}, 0);
    // The earliest first: in a plan the schedule carried past the last year, where it crossed.
    const auto earlier = [](const TaskProtocolMTG *a, const TaskProtocolMTG *b) {
        // False sorts before true, so tasks without a start come after those with one, and the
        // empty Date is compared just between tasks that both lack it. The identifier settles
        // ties, which keeps the choice of names stable.
        const auto key = [](const TaskProtocolMTG *task) {
            return std::tuple(!task->startDate(), task->startDate().value_or(Date()), !task->endDate(),
                              task->endDate().value_or(Date()), task->uniqueID());
        };
        return key(a) < key(b);
    };
    const auto named = outside.begin() + std::min<qsizetype>(kNamedTasks, qsizetype(outside.size()));
    std::partial_sort(outside.begin(), named, outside.end(), earlier);
    QStringList names;
    for (auto task = outside.begin(); task != named; ++task)
        names << TQLocalized::string(QStringLiteral("“%1”")).arg((*task)->title());
    return outsideYearsText(false, names, qsizetype(outside.size()));
}

} // namespace PlanYears
