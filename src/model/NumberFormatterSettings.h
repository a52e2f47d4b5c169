#pragma once

#include <QString>

// The shared number style of cost, unit, productivity and currency texts: thousands grouped with a blank
// and a point as decimal separator, whatever the user's locale. (Duration text keeps the locale's own.)
class NumberFormatterSettings
{
public:
    static inline const QString kGroupSeparator = QStringLiteral(" ");
    static inline const QString kDecimalSeparator = QStringLiteral(".");

    // |value| with grouping, rounded half away from zero to `maximumFractionDigits` and padded to
    // `minimumFractionDigits`; a leading "-" for negative values that do not round to zero.
    static QString formatterGroupSymbol(double value, int minimumFractionDigits, int maximumFractionDigits);
};
