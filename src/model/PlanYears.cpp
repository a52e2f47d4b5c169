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
    return !date || ZoneOffsets::placesDate(*date);
}

} // namespace

namespace PlanYears {

QString outsideYearsText(bool projectOutside, const QStringList &named, qsizetype count)
{
    const QString years = TQLocalized::string(QStringLiteral("the years %1 to %2"))
                              .arg(ZoneOffsets::kFirstYear)
                              .arg(ZoneOffsets::kLastYear);
    if (projectOutside)
        return TQLocalized::string(QStringLiteral("The project's dates lie outside %1.")).arg(years);
    if (count == 0)
        return {};
    if (count == 1)
        return TQLocalized::string(QStringLiteral("The dates of task %1 lie outside %2.")).arg(named.value(0), years);
    QString text = TQLocalized::string(QStringLiteral("The dates of %1 tasks lie outside %2: %3"))
                       .arg(count)
                       .arg(years, named.join(QStringLiteral(", ")));
    if (count > named.size())
        text += TQLocalized::string(QStringLiteral(" and %1 more")).arg(count - named.size());
    return text + QLatin1Char('.');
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
