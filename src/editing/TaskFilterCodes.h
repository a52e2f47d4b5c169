#pragma once

#include <QtGlobal>

// The project's task filter codes, as the view inspector writes them and the filtered view reads them.
namespace taskfilter {

constexpr qint64 kNone = 0;
constexpr qint64 kNotStarted = 6;
constexpr qint64 kInProgress = 7;
constexpr qint64 kCompleted = 8;
constexpr qint64 kTasks = 9;
constexpr qint64 kMileStones = 10;
constexpr qint64 kGroups = 11;
// Tasks with at least one resource of any kind assigned. Its own code: 100000000 is the resource with
// identifier 0, which every project has.
constexpr qint64 kAssigned = 12;
// 100000000 plus a resource identifier: the tasks of that resource.
constexpr qint64 kResourceBase = 100000000;
constexpr qint64 kUnassignedArgument = 99999999;
constexpr qint64 kUnassigned = kResourceBase + kUnassignedArgument;

constexpr qint64 resourceCode(qint64 resourceID)
{
    return kResourceBase + resourceID;
}

} // namespace taskfilter
