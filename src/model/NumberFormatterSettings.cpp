/*
 * Turns numbers into display text by formatting them in fixed notation, then regrouping and
 * trimming the digits as strings.
 */
#include "model/NumberFormatterSettings.h"

#include "platform/DateLib.h"

#include <cmath>

QString NumberFormatterSettings::decimalSeparator()
{
    const QString point = DateLib::locale().decimalPoint();
    return point.isEmpty() ? QStringLiteral(".") : point;
}

QString NumberFormatterSettings::formatterGroupSymbol(double value, int minimumFractionDigits, int maximumFractionDigits)
{
    // Infinity and NaN give an empty text.
    if (!std::isfinite(value))
        return {};
    // The maximum is limited first because the minimum is then held to it: a request for 2 to 0
    // digits becomes 0 to 0.
    maximumFractionDigits = std::max(0, std::min(maximumFractionDigits, 9));
    minimumFractionDigits = std::max(0, std::min(minimumFractionDigits, maximumFractionDigits));
    // Fixed notation, then grouping of the integer part and trimming of surplus zeros.
    QString text = QString::number(std::fabs(value), 'f', maximumFractionDigits);
    QString integerPart = text;
    QString fraction;
    if (const qsizetype point = text.indexOf(QLatin1Char('.')); point >= 0) {
        integerPart = text.left(point);
        fraction = text.mid(point + 1);
    }
    while (fraction.size() > minimumFractionDigits && fraction.endsWith(QLatin1Char('0')))
        fraction.chop(1);
    QString grouped;
    for (qsizetype i = 0; i < integerPart.size(); ++i) {
        // Counts the digits still to come: "1234567" gets a blank before the 2 and the 5.
        if (i > 0 && (integerPart.size() - i) % 3 == 0)
            grouped += kGroupSeparator;
        grouped += integerPart[i];
    }
    // Judged on the rounded text, so -0.001 with two digits gives no minus sign.
    const bool isZero = std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c == u'0' || c == u'.'; });
    QString result = value < 0 && !isZero ? QStringLiteral("-") : QString();
    result += grouped;
    if (!fraction.isEmpty())
        result += decimalSeparator() + fraction;
    return result;
}
