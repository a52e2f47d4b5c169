#pragma once

#include <QtGlobal>

#include <optional>

class ProjectSettings;
class TQTimeSpanFormatter;

// The format codes a file gives durations and lags ("DurationFormat", "LagFormat"): a unit, whether it
// runs in elapsed (calendar) time rather than working time, or a share of the predecessor's duration.
// Estimated variants count as their plain unit.
namespace mspformat {

enum class Unit { Minutes, Hours, Days, Weeks, Months, Percent, Other };

struct Format
{
    Unit unit = Unit::Other;
    bool elapsed = false;
};

Format format(std::optional<qint64> code);

inline bool isElapsed(std::optional<qint64> code)
{
    return format(code).elapsed;
}

inline bool isPercent(std::optional<qint64> code)
{
    return format(code).unit == Unit::Percent;
}

// The formatter that spreads lags over units as the relation text does under the settings. A copy
// of it needs nothing of the settings, so lagFormatForLag may run on any thread.
TQTimeSpanFormatter lagFormatter(const ProjectSettings &settings);
// The working-time "LagFormat" of a lag: the largest unit its relation text shows under the formatter
// (days without one), days for a lag of zero.
qint64 lagFormatForLag(const TQTimeSpanFormatter *formatter, double seconds);

} // namespace mspformat
