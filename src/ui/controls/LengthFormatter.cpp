/*
 * Turns metres into text with a unit and sums such text back into metres. Writing picks a unit by
 * size unless one is given, divides by that unit's metres, and trims the locale's number. Reading
 * drops spaces, then walks the text number by number, multiplying each by the unit name found
 * right after it. Both directions share one unit table and its translated names, so reading
 * follows the current language.
 */
#include "ui/controls/LengthFormatter.h"

#include <algorithm>
#include <cmath>

#include "platform/Localized.h"

namespace {

using Unit = VLLengthFormatter::Unit;

// One row of the table: how many metres the unit holds, and its English names, which are the keys
// for translation.
struct UnitEntry
{
    Unit unit;
    double meters;
    const char *shortName;
    const char *mediumName;
    const char *longOne;
    const char *longMany;
};

// Data as data: every unit the reading knows, whatever the locale's system. A mile is 1609.34 m here.
constexpr UnitEntry kUnits[] = {
    {Unit::Millimetre, 0.001, "mm", "mm", "millimeter", "millimeters"},
    {Unit::Centimetre, 0.01, "cm", "cm", "centimeter", "centimeters"},
    {Unit::Metre, 1.0, "m", "m", "meter", "meters"},
    {Unit::Kilometre, 1000.0, "km", "km", "kilometer", "kilometers"},
    {Unit::Inch, 0.0254, "in", "in", "inch", "inches"},
    {Unit::Foot, 0.3048, "ft", "ft", "foot", "feet"},
    {Unit::Yard, 0.9144, "yd", "yd", "yard", "yards"},
    {Unit::Mile, 1609.34, "mi", "mi", "mile", "miles"},
};

const UnitEntry &entry(Unit unit)
{
    for (const UnitEntry &candidate : kUnits)
        if (candidate.unit == unit)
            return candidate;
    // Reached only for a value outside the table, which then counts as centimetres.
    return kUnits[1];
}

// An unsigned decimal number at `position` (digits with at most one point); its length, 0 when none.
qsizetype scanNumber(const QString &text, qsizetype position, double *value)
{
    qsizetype end = position;
    bool digits = false;
    bool point = false;
    while (end < text.size()) {
        const QChar c = text.at(end);
        // isDigit() also accepts digits of other scripts, so the range check keeps the run to
        // ASCII. A second point ends the number: "1.2.3" reads as 1.2 and then .3.
        if (c.isDigit() && c.unicode() < 128) {
            digits = true;
        } else if (c == QLatin1Char('.') && !point) {
            point = true;
        } else {
            break;
        }
        ++end;
    }
    // A lone point is no number. *value stays unwritten here.
    if (!digits)
        return 0;
    *value = text.mid(position, end - position).toDouble();
    return end - position;
}

// An exponent written after a number ("e1", "E-2"): its length, 0 when none, and its power of ten.
qsizetype scanExponent(const QString &text, qsizetype position, int *power)
{
    if (position >= text.size() || (text.at(position) != QLatin1Char('e') && text.at(position) != QLatin1Char('E')))
        return 0;
    qsizetype end = position + 1;
    const bool negative = end < text.size() && text.at(end) == QLatin1Char('-');
    if (end < text.size() && (text.at(end) == QLatin1Char('+') || negative))
        ++end;
    const qsizetype digitsStart = end;
    int value = 0;
    // The cap at each step keeps value * 10 + 9 below 100000, so a long run of digits cannot
    // overflow the int.
    while (end < text.size() && text.at(end).isDigit() && text.at(end).unicode() < 128) {
        // Far past any length a double holds: the reading ends up 0 or out of range either way.
        value = std::min(value * 10 + (text.at(end).unicode() - '0'), 9999);
        ++end;
    }
    // An "e" without digits is left unread, so the caller can still match it as the start of a
    // unit name.
    if (end == digitsStart)
        return 0;
    *power = negative ? -value : value;
    return end - position;
}

} // namespace

VLLengthFormatter::VLLengthFormatter(const QLocale &locale, UnitStyle style) : m_locale(locale), m_style(style) {}

bool VLLengthFormatter::isMetric() const
{
    // Both the US and the UK imperial systems count as not metric.
    return m_locale.measurementSystem() == QLocale::MetricSystem;
}

double VLLengthFormatter::metersPerUnit(Unit unit)
{
    return entry(unit).meters;
}

VLLengthUnit VLLengthFormatter::unitNames(Unit unit)
{
    const UnitEntry &e = entry(unit);
    VLLengthUnit names;
    names.longString = TQLocalized::string(QLatin1String(e.longOne));
    names.mLongString = TQLocalized::string(QLatin1String(e.longMany));
    names.mediumString = TQLocalized::string(QLatin1String(e.mediumName));
    // The medium name must be filled before the short one, which falls back to it.
    if (names.mediumString.isEmpty())
        names.mediumString = names.longString;
    names.shortString = TQLocalized::string(QLatin1String(e.shortName));
    if (names.shortString.isEmpty())
        names.shortString = names.mediumString;
    return names;
}

QString VLLengthFormatter::unitName(Unit unit, double value) const
{
    const VLLengthUnit names = unitNames(unit);
    switch (m_style) {
    case UnitStyle::Short:
        return names.shortString;
    case UnitStyle::Medium:
        return names.mediumString;
    case UnitStyle::Long:
        // Only exactly 1 takes the singular; 0.5 and -1 take the plural.
        return value == 1.0 ? names.longString : names.mLongString;
    }
    return names.shortString;
}

QString VLLengthFormatter::stringFromMeters(double meters) const
{
    // Zero has no magnitude to choose a unit by, so it gets the bare-number unit. Passing 0.01
    // rather than 1 selects the plural in the long style: "0 centimeters".
    if (meters == 0 || !std::isfinite(meters)) {
        const Unit unit = isMetric() ? Unit::Centimetre : Unit::Inch;
        return QStringLiteral("0 %1").arg(unitName(unit, 0.01));
    }
    const double magnitude = std::fabs(meters);
    Unit unit;
    // Each limit is the size of the next larger unit. With an imperial locale, 0.5 m lies between
    // a foot and a yard, and 0.5 / 0.3048 is shown as "1.64 ft".
    if (isMetric())
        unit = magnitude < 0.01 ? Unit::Millimetre : magnitude < 1 ? Unit::Centimetre : magnitude < 1000 ? Unit::Metre : Unit::Kilometre;
    else
        unit = magnitude < 0.3048 ? Unit::Inch : magnitude < 0.9144 ? Unit::Foot : magnitude < 1609.34 ? Unit::Yard : Unit::Mile;
    return stringFromMeters(meters, unit);
}

QString VLLengthFormatter::stringFromMeters(double meters, Unit unit) const
{
    if (!std::isfinite(meters))
        meters = 0;
    const double value = meters / metersPerUnit(unit);
    QString number = m_locale.toString(value, 'f', m_fractionDigits);
    // Trailing zeros and a bare decimal point say nothing.
    const QString point = m_locale.decimalPoint();
    // Without this check a whole number such as "100" would lose its own zeros.
    if (number.contains(point)) {
        while (number.endsWith(QLatin1Char('0')))
            number.chop(1);
        if (number.endsWith(point))
            number.chop(point.size());
    }
    // A grouped "1,500" would be read back as 1.5, because metersFromString turns commas into
    // points.
    number.remove(m_locale.groupSeparator());
    return number + QLatin1Char(' ') + unitName(unit, value);
}

double VLLengthFormatter::metersFromString(const QString &input) const
{
    QString text = input;
    // With the spaces gone a unit name directly follows its number: "1 m 20 cm" becomes "1m20cm".
    text.remove(QLatin1Char(' '));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text.isEmpty())
        return 0;

    // Every name of every unit, the longest first, so "mm" is not read as "m" nor "miles" as "mi".
    struct Name
    {
        QString text;
        Unit unit;
    };
    QList<Name> names;
    for (const UnitEntry &e : kUnits) {
        const VLLengthUnit unitNames = VLLengthFormatter::unitNames(e.unit);
        for (const QString &name : {unitNames.shortString, unitNames.mediumString, unitNames.longString, unitNames.mLongString})
            if (!name.isEmpty())
                names.append({name, e.unit});
    }
    // Names of equal length keep the table's order, so the earlier unit wins if two translations
    // are the same.
    std::stable_sort(names.begin(), names.end(), [](const Name &a, const Name &b) { return a.text.size() > b.text.size(); });
    const Unit bare = isMetric() ? Unit::Centimetre : Unit::Inch;

    double meters = 0;
    qsizetype position = 0;
    while (position < text.size()) {
        double number = 0;
        const qsizetype length = scanNumber(text, position, &number);
        // Whatever cannot start a number is stepped over one character at a time, a minus sign
        // included: "-5" counts as 5.
        if (length == 0) {
            ++position;
            continue;
        }
        qsizetype after = position + length;
        int power = 0;
        // The exponent is read before the unit, so "2.5e-2m" gives 2.5 * 0.01 = 0.025 and leaves
        // "m" to match.
        if (const qsizetype exponent = scanExponent(text, after, &power)) {
            number *= std::pow(10.0, power);
            after += exponent;
        }
        Unit unit = bare;
        // In "1m20cm" the 1 takes "m" and the 20 takes "cm", adding up to 1.2. The match is
        // case-sensitive; with no match the bare unit stands and the outer loop skips the letters.
        for (const Name &name : names) {
            if (QStringView(text).mid(after).startsWith(name.text)) {
                unit = name.unit;
                after += name.text.size();
                break;
            }
        }
        meters += number * metersPerUnit(unit);
        position = after;
    }
    // A number or sum beyond the range of a double has become infinite by now and is answered with
    // 0.
    return std::isfinite(meters) ? meters : 0;
}

bool VLLengthFormatter::getObjectValue(double *value, const QString &text) const
{
    if (value)
        *value = metersFromString(text);
    return true;
}
