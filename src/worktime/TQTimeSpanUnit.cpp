/*
 * Builds one table of seven duration units and works out how many seconds each is worth. A row
 * pairs a unit's words with functions that read and write its amount in a span, so code can loop
 * over units instead of naming them. Sizes that depend on the work calendar are not stored but
 * asked of the formatter passed to secondsPerUnit, so one table serves formatters with different
 * settings.
 */
#include "worktime/TQTimeSpanUnit.h"

#include "platform/Localized.h"
#include "worktime/TQTimeSpan.h"
#include "worktime/TQTimeSpanFormatter.h"

namespace {

// The accessors are plain function pointers, so the lambdas passed in must not capture anything.
TQTimeSpanUnit makeUnit(float fixedMultiplier, const char *plural, const char *singular, const char *abbreviated,
                        float (*get)(const TQTimeSpan &), void (*set)(TQTimeSpan &, float),
                        float (*multiplier)(const TQTimeSpanFormatter &))
{
    TQTimeSpanUnit unit;
    unit.fixedMultiplier = fixedMultiplier;
    unit.pluralString = QString::fromLatin1(plural);
    unit.singularString = QString::fromLatin1(singular);
    unit.abbreviatedString = QString::fromLatin1(abbreviated);
    // The plain word is the lookup key, and the result is kept in the row, so the translation is
    // fetched once, when the table is built.
    unit.localizedPluralString = TQLocalized::string(unit.pluralString);
    unit.localizedSingularString = TQLocalized::string(unit.singularString);
    unit.localizedAbbreviatedString = TQLocalized::string(unit.abbreviatedString);
    unit.spanGetImplementation = get;
    unit.spanSetImplementation = set;
    unit.formatterMultiplierImplementation = multiplier;
    return unit;
}

// Row order must match TQTimeSpanUnit::Index, because the formatter's display flags use the same
// positions, 0 for years to 6 for seconds.
QList<TQTimeSpanUnit> buildUnits()
{
    return {
        makeUnit(3600.0f, "years", "year", "y", [](const TQTimeSpan &s) { return s.years(); },
                 [](TQTimeSpan &s, float v) { s.setYears(v); },
                 [](const TQTimeSpanFormatter &f) { return f.hoursPerYear(); }),
        makeUnit(3600.0f, "months", "month", "mo", [](const TQTimeSpan &s) { return s.months(); },
                 [](TQTimeSpan &s, float v) { s.setMonths(v); },
                 [](const TQTimeSpanFormatter &f) { return f.hoursPerMonth(); }),
        makeUnit(3600.0f, "weeks", "week", "w", [](const TQTimeSpan &s) { return s.weeks(); },
                 [](TQTimeSpan &s, float v) { s.setWeeks(v); },
                 [](const TQTimeSpanFormatter &f) { return f.hoursPerWeek(); }),
        makeUnit(3600.0f, "days", "day", "d", [](const TQTimeSpan &s) { return s.days(); },
                 [](TQTimeSpan &s, float v) { s.setDays(v); },
                 [](const TQTimeSpanFormatter &f) { return f.hoursPerDay(); }),
        makeUnit(3600.0f, "hours", "hour", "h", [](const TQTimeSpan &s) { return s.hours(); },
                 [](TQTimeSpan &s, float v) { s.setHours(v); }, nullptr),
        makeUnit(60.0f, "minutes", "minute", "m", [](const TQTimeSpan &s) { return s.minutes(); },
                 [](TQTimeSpan &s, float v) { s.setMinutes(v); }, nullptr),
        makeUnit(1.0f, "seconds", "second", "s", [](const TQTimeSpan &s) { return s.seconds(); },
                 [](TQTimeSpan &s, float v) { s.setSeconds(v); }, nullptr),
    };
}

} // namespace

float TQTimeSpanUnit::secondsPerUnit(const TQTimeSpanFormatter &formatter) const
{
    // A null function marks a fixed size: a minute is 60 seconds whatever the formatter says.
    // Otherwise the hours are scaled, so an 8-hour day gives 3600 * 8 = 28800.
    return formatterMultiplierImplementation ? fixedMultiplier * formatterMultiplierImplementation(formatter)
                                             : fixedMultiplier;
}

const QList<TQTimeSpanUnit> &TQTimeSpanUnit::units()
{
    // Initialised once, on the first call, and kept until the program ends, so callers may hold
    // the returned reference.
    static const QList<TQTimeSpanUnit> table = buildUnits();
    return table;
}
