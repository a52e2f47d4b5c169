/*
 * Translates between the numeric format codes of a file and units of time. Reading knows elapsed,
 * percent and estimated codes, while the code chosen for a lag is always a plain working-time one.
 * lagFormatter takes what it needs from the settings, and lagFormatForLag then works from that
 * formatter alone.
 */
#include "MSPFormats.h"

#include "model/ProjectSettings.h"
#include "worktime/TQTimeSpan.h"
#include "worktime/TQTimeSpanFormatter.h"

#include <cmath>

namespace mspformat {

namespace {
constexpr qint64 kMinutes = 3;
constexpr qint64 kHours = 5;
constexpr qint64 kDays = 7;
constexpr qint64 kWeeks = 9;
constexpr qint64 kMonths = 11;
} // namespace

Format format(std::optional<qint64> code)
{
    if (!code)
        return {};
    // 39 becomes 7 and reads as working days; 45 to 50 land on 13 to 18, which have no case and
    // give Unit::Other.
    qint64 value = *code;
    // 35 to 52 are the estimated ("?") variants of 3 to 20.
    if (value >= 35 && value <= 52)
        value -= 32;
    switch (value) {
    case 3: return {Unit::Minutes, false};
    case 4: return {Unit::Minutes, true};
    case 5: return {Unit::Hours, false};
    case 6: return {Unit::Hours, true};
    case 7: return {Unit::Days, false};
    case 8: return {Unit::Days, true};
    case 9: return {Unit::Weeks, false};
    case 10: return {Unit::Weeks, true};
    case 11: return {Unit::Months, false};
    case 12: return {Unit::Months, true};
    case 19: return {Unit::Percent, false};
    case 20: return {Unit::Percent, true};
    default: return {};
    }
}

TQTimeSpanFormatter lagFormatter(const ProjectSettings &settings)
{
    // The same spread over units as the relation text.
    TQTimeSpanFormatter formatter;
    formatter.setStandardWorkTimeProject(settings.effortUnitConversions());
    formatter.setDisplayUnitsValues(settings.durationFormat());
    formatter.setFloatValuesInSeconds(true);
    return formatter;
}

qint64 lagFormatForLag(const TQTimeSpanFormatter *formatter, double seconds)
{
    if (!formatter || seconds == 0 || !std::isfinite(seconds))
        return kDays;
    // The sign is dropped, so -7200 seconds gets the same code as 7200. The tests run from the
    // largest unit down and the first non-zero part decides; years count as months.
    const TQTimeSpan span = formatter->timeSpanValueForNumberValue(std::fabs(seconds));
    if (span.years() != 0 || span.months() != 0)
        return kMonths;
    if (span.weeks() != 0)
        return kWeeks;
    if (span.days() != 0)
        return kDays;
    if (span.hours() != 0)
        return kHours;
    if (span.minutes() != 0 || span.seconds() != 0)
        return kMinutes;
    return kDays;
}

} // namespace mspformat
