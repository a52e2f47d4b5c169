#pragma once

#include <QString>

// The shared number style of cost, unit, productivity and currency texts: thousands grouped with a blank
// (which no locale reads as decimals) and the decimal separator of the user's locale, the one duration
// texts show, so that one window never shows two.
class NumberFormatterSettings
{
public:
    static inline const QString kGroupSeparator = QStringLiteral(" ");
    static QString decimalSeparator();

    // |value| with grouping, rounded half away from zero to `maximumFractionDigits` and padded to
    // `minimumFractionDigits`; a leading "-" for negative values that do not round to zero.
    static QString formatterGroupSymbol(double value, int minimumFractionDigits, int maximumFractionDigits);
};
