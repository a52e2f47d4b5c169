#pragma once

#include "platform/Date.h"

#include <QString>
#include <QStringList>

#include <utility>

class Project;

// The years a plan's dates may take: those the working-time engine places (ZoneOffsets::placesDate).
// One rule for every way into a plan and out of it: an import, an edit and a save refuse what an
// opening would refuse, so that whatever the program writes opens again.
namespace PlanYears {

// The first and the last moment of the years, local time: where a date of the plan as a whole can lie.
std::pair<Date, Date> span();

// Why the plan cannot be kept as it stands: the project's dates or some tasks' dates lie outside the
// years; empty when every date lies within them. Undated tasks count as within. The tasks outside are
// named, the earliest first, also when the project's own dates lie outside with them.
QString datesOutsideYears(const Project &project);

// The text for dates found outside: the project's own, or `count` tasks of which the first few are
// `named` (already quoted).
QString outsideYearsText(bool projectOutside, const QStringList &named, qsizetype count);

// Why the plan cannot be kept as it stands: some tasks have no end, or one before their start, where
// the calendars leave them no working time the engine reaches; empty when every task ends.
QString tasksWithoutEnd(const Project &project);

// How many tasks a text names before it says how many more.
inline constexpr qsizetype kNamedTasks = 3;

} // namespace PlanYears
