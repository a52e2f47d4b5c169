#pragma once

#include <QList>
#include <QString>

class TQTimeSpan;
class TQTimeSpanFormatter;

// One unit of the duration text, with its words and how its amount is read from and stored into a span.
// The table runs from years (index 0) to seconds (index 6), the reverse of the settings' unit codes.
struct TQTimeSpanUnit
{
    enum Index { Years = 0, Months, Weeks, Days, Hours, Minutes, Seconds, Count };

    // Seconds per unit for hours, minutes and seconds; for the calendar-dependent units the seconds per
    // hour that multiply the formatter's hours.
    float fixedMultiplier = 1.0f;
    QString localizedSingularString;
    QString localizedPluralString;
    QString localizedAbbreviatedString;
    QString singularString;
    QString pluralString;
    QString abbreviatedString;
    float (*spanGetImplementation)(const TQTimeSpan &) = nullptr;
    void (*spanSetImplementation)(TQTimeSpan &, float) = nullptr;
    // Hours per unit of a formatter; null for hours, minutes and seconds.
    float (*formatterMultiplierImplementation)(const TQTimeSpanFormatter &) = nullptr;

    // Seconds in one unit under the formatter's settings.
    float secondsPerUnit(const TQTimeSpanFormatter &formatter) const;

    // The process-wide table, built on first use.
    static const QList<TQTimeSpanUnit> &units();
};
