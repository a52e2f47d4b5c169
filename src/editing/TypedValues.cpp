/*
 * Turns typed text into seconds, plain numbers and costs, and gives keystroke checks the helpers
 * to judge unfinished text. Durations and efforts go through a formatter set up from the project's
 * display units and conversions, and a lag is the same reading with its sign taken off first. A
 * cost loses its currency, is tried as a blank-grouped number and then falls back to the general
 * number reader. Nothing is kept between calls except compiled patterns; the locale is asked for
 * each time.
 */
#include "editing/TypedValues.h"

#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "platform/Localized.h"
#include "worktime/TQTimeSpanFormatter.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace TypedValues {

namespace {
// Units 2 to 4 are hours, days and weeks. The same numbers key the display format and the
// conversion table.
constexpr int kHourUnit = 2;
constexpr int kWeekUnit = 4;

bool isBlank(QChar c)
{
    return c.isSpace() || c == QChar(0x202F);
}

// The currency text's own number form: blanks group the thousands, the locale's decimal separator (or
// a point or a comma) starts the decimals.
std::optional<double> readCurrencyNumber(const QString &text)
{
    // At least one blank-separated group of three is required: "1 234.50" fits, while "1234.50"
    // and "12 34" do not and are left to the caller's fallback.
    static const QRegularExpression form(QStringLiteral("^-?\\d{1,3}(?:[ \\x{00A0}\\x{202F}]\\d{3})+(?:[.,]\\d+)?$"));
    QString digits = text;
    const QString point = DateLib::locale().decimalPoint();
    if (point.size() == 1 && point != QLatin1String(".") && point != QLatin1String(","))
        digits.replace(point, QStringLiteral("."));
    if (!form.match(digits).hasMatch())
        return std::nullopt;
    // The pattern allowed one separator at most, so a comma left here can only start the decimals:
    // "1 234,50" becomes 1234.50.
    digits.remove(QLatin1Char(' ')).remove(QChar(0x00A0)).remove(QChar(0x202F)).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}
} // namespace

double stepLength(const ProjectSettings &settings, bool effort)
{
    const ProjectSettings::UnitFormat &format = effort ? settings.effortFormat() : settings.durationFormat();
    int unit = kHourUnit;
    // Goes from the smallest unit up, so a format showing days and weeks steps by a day. A unit
    // absent from the format counts as not shown.
    for (int candidate = kHourUnit; candidate <= kWeekUnit; ++candidate) {
        if (format.value(candidate, false)) {
            unit = candidate;
            break;
        }
    }
    return settings.effortUnitConversions().value(unit);
}

// The flag only picks which display units apply; both kinds of amount use the same conversions.
bool readSeconds(const ProjectSettings &settings, bool effort, const QString &text, double *seconds, QString *why)
{
    TQTimeSpanFormatter formatter;
    formatter.setShouldReturnNumber(false);
    formatter.setDisplayUnitsValues(effort ? settings.effortFormat() : settings.durationFormat());
    formatter.setStandardWorkTimeProject(settings.effortUnitConversions());
    *seconds = 0.0;
    return formatter.secondsFromString(text, seconds, why);
}

QString cutAmountNote(bool effort, const QString &typed, double seconds, double heldSeconds, const QString &held)
{
    // Both conditions are needed: the entry went over the limit and the task really ended up at
    // it. If the task holds some other amount, the note would be untrue.
    if (!(seconds > Task::kLongestAmount) || heldSeconds != Task::kLongestAmount)
        return QString();
    // Both texts go in with one arg call, so a "%2" within the typed text is not taken for a
    // placeholder.
    return TQLocalized::string(effort ? QStringLiteral("“%1” is more effort than a task holds; its effort is now %2, "
                                                       "the most it can be")
                                      : QStringLiteral("“%1” is longer than a task can last; its duration is now %2, "
                                                       "the longest it can be"))
        .arg(typed.trimmed(), held);
}

// The sign is handled here because readSeconds refuses negative amounts. "-2d" is read as "2d" and
// then negated; the limit is applied before the sign, so it bounds leads and lags alike.
bool readLag(const ProjectSettings &settings, const QString &text, double *seconds, QString *why)
{
    QString rest = text.trimmed();
    double sign = 1.0;
    if (rest.startsWith(QLatin1Char('-'))) {
        sign = -1.0;
        rest.remove(0, 1);
    } else if (rest.startsWith(QLatin1Char('+'))) {
        rest.remove(0, 1);
    }
    double amount = 0.0;
    *seconds = 0.0;
    if (!readSeconds(settings, false, rest.trimmed(), &amount, why))
        return false;
    *seconds = sign * std::min(amount, Relation::kMaxTimeBuffer);
    return true;
}

std::optional<double> readTypedNumber(const QString &text)
{
    const QString trimmed = text.trimmed();
    double value = 0.0;
    // The locale goes first, so a text that both forms accept takes the locale's meaning.
    if (TQDecimalNumberFormat(DateLib::locale()).numberFromString(trimmed, value))
        return value;
    // Digits with one point or one comma for the decimals, whatever the locale.
    static const QRegularExpression plain(QStringLiteral("^-?(?:\\d+(?:[.,]\\d*)?|[.,]\\d+)$"));
    if (!plain.match(trimmed).hasMatch())
        return std::nullopt;
    bool ok = false;
    value = QString(trimmed).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // A run of digits too large for a double yields no value rather than infinity.
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Strips the currency, takes one minus, then strips again, so "€-5" and "-€5" both give -5.
std::optional<double> readCostText(const QString &text)
{
    // The sign or code of the currency stands before or after the number, the minus before either.
    QString rest = text.trimmed();
    bool negative = false;
    auto stripCurrency = [&rest]() {
        // No list of currencies is consulted: letters, currency signs and blanks go from both ends
        // until another character stops the cut.
        auto isCurrency = [](QChar c) { return c.isLetter() || c.category() == QChar::Symbol_Currency || isBlank(c); };
        qsizetype begin = 0;
        qsizetype end = rest.size();
        while (begin < end && isCurrency(rest[begin]))
            ++begin;
        while (end > begin && isCurrency(rest[end - 1]))
            --end;
        rest = rest.mid(begin, end - begin);
    };
    stripCurrency();
    if (rest.startsWith(QLatin1Char('-'))) {
        negative = true;
        rest.remove(0, 1);
        stripCurrency();
    }
    std::optional<double> value = readCurrencyNumber(rest);
    if (!value)
        value = readTypedNumber(rest);
    // A second minus, as in "--5", is refused instead of cancelling the first.
    if (!value || (negative && *value < 0))
        return std::nullopt;
    return negative ? -*value : *value;
}

bool isTypedDecimalSeparator(QChar c)
{
    return c == QLatin1Char('.') || c == QLatin1Char(',') || DateLib::locale().decimalPoint() == QString(c);
}

int typedDecimalSeparators(const QString &text)
{
    return int(std::count_if(text.cbegin(), text.cend(), isTypedDecimalSeparator));
}

// Stops at the first character that cannot continue the number: "12,5 d" gives 12.5 and "1,234.5"
// gives 1.234, since a second separator ends it. A leading minus ends it at once, giving 0.
double leadingTypedNumber(const QString &text)
{
    QString digits;
    bool separator = false;
    for (QChar c : text.trimmed()) {
        if (c.isDigit()) {
            digits.append(c);
        } else if (isTypedDecimalSeparator(c) && !separator) {
            separator = true;
            digits.append(QLatin1Char('.'));
        } else {
            break;
        }
    }
    bool ok = false;
    const double value = digits.toDouble(&ok);
    return ok ? value : 0.0;
}

// Works toward zero on both sides: 1.239 gives 1.23 and -1.239 gives -1.23. The nudge is added
// after scaling, so it is a ten-millionth of a hundredth, and it follows the sign so negatives
// behave alike.
double cutToHundredths(double amount)
{
    // A hair over the value first, so that a typed 0.29 (held as 0.28999…) stays 0.29.
    return std::trunc(amount * 100.0 + (amount >= 0 ? 1e-7 : -1e-7)) / 100.0;
}

} // namespace TypedValues
