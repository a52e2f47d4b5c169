#include "model/PlanYears.h"

#include "model/Project.h"
#include "model/TaskProtocol.h"
#include "platform/Localized.h"
#include "platform/ZoneOffsets.h"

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
    if (!placed(project.startDate()) || !placed(project.endDate()))
        return outsideYearsText(true, {}, 0);
    QStringList named;
    qsizetype count = 0;
    for (const auto &[id, task] : project.allTasks()) {
        if (!task || (placed(task->startDate()) && placed(task->endDate())))
            continue;
        if (++count <= kNamedTasks)
            named << TQLocalized::string(QStringLiteral("“%1”")).arg(task->title());
    }
    return outsideYearsText(false, named, count);
}

} // namespace PlanYears
