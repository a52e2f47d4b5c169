#include "worktime/TQTimeSpanFormatter.h"

#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "worktime/TQTimeSpan.h"
#include "worktime/TQTimeSpanUnit.h"

#include <QStringView>

#include <algorithm>
#include <cmath>

namespace {

constexpr float kWorkDay = 8.0f, kWorkWeek = 40.0f, kWorkMonth = 160.0f, kWorkYear = 1920.0f;
constexpr float kCalendarDay = 24.0f, kCalendarWeek = 168.0f, kCalendarMonth = 720.0f, kCalendarYear = 8760.0f;

bool isAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

void skipWhiteSpace(const QString &text, qsizetype &position)
{
    while (position < text.size() && text[position].isSpace())
        ++position;
}

} // namespace

// ---- numbers ----------------------------------------------------------------------------------------

TQDecimalNumberFormat::TQDecimalNumberFormat() : m_locale(DateLib::locale()) {}

QString TQDecimalNumberFormat::stringFromNumber(double value) const
{
    if (!std::isfinite(value))
        return {};
    if (value == 0.0)
        return QStringLiteral("0");
    QString text = m_locale.toString(value, 'f', 3);
    const QString decimal = m_locale.decimalPoint();
    const qsizetype point = text.lastIndexOf(decimal);
    if (point >= 0) {
        qsizetype end = text.size();
        while (end > point + decimal.size() && text[end - 1] == m_locale.zeroDigit().front())
            --end;
        if (end == point + decimal.size())
            end = point;
        text.truncate(end);
    }
    if (text == QLatin1String("-0"))
        return QStringLiteral("0");
    return text;
}

bool TQDecimalNumberFormat::scanNumber(const QString &text, qsizetype &position, double &value) const
{
    const QString group = m_locale.numberOptions().testFlag(QLocale::OmitGroupSeparator) ? QString()
                                                                                          : m_locale.groupSeparator();
    const QString decimal = m_locale.decimalPoint();
    const QStringView view(text);
    auto digitsAt = [&text](qsizetype at) {
        qsizetype count = 0;
        while (at + count < text.size() && isAsciiDigit(text[at + count]))
            ++count;
        return count;
    };
    qsizetype i = position;
    QString digits;
    const qsizetype leading = digitsAt(i);
    digits += view.mid(i, leading);
    i += leading;
    // A group separator counts only where it groups: after one to three digits, then before exactly
    // three each time, so "2,5" in English is not twenty-five.
    if (!group.isEmpty() && leading > 0 && leading <= 3) {
        while (view.mid(i).startsWith(group) && digitsAt(i + group.size()) == 3) {
            digits += view.mid(i + group.size(), 3);
            i += group.size() + 3;
        }
    }
    if (view.mid(i).startsWith(decimal) && digitsAt(i + decimal.size()) > 0) {
        digits += u'.';
        i += decimal.size();
        const qsizetype fraction = digitsAt(i);
        digits += view.mid(i, fraction);
        i += fraction;
    }
    if (digits.isEmpty() || digits == QLatin1String("."))
        return false;
    bool ok = false;
    const double number = digits.toDouble(&ok);
    if (!ok)
        return false;
    value = number;
    position = i;
    return true;
}

bool TQDecimalNumberFormat::numberFromString(const QString &text, double &value) const
{
    const QString trimmed = text.trimmed();
    qsizetype position = 0;
    bool negative = false;
    if (trimmed.startsWith(u'-') || trimmed.startsWith(m_locale.negativeSign())) {
        negative = true;
        position = trimmed.startsWith(u'-') ? 1 : m_locale.negativeSign().size();
    }
    double number = 0.0;
    if (!scanNumber(trimmed, position, number) || position != trimmed.size() || !std::isfinite(number))
        return false;
    value = negative ? -number : number;
    return true;
}

// ---- settings ---------------------------------------------------------------------------------------

TQTimeSpanFormatter::TQTimeSpanFormatter() = default;

void TQTimeSpanFormatter::setStandardCalendarTime()
{
    m_hoursPerDay = kCalendarDay;
    m_hoursPerWeek = kCalendarWeek;
    m_hoursPerMonth = kCalendarMonth;
    m_hoursPerYear = kCalendarYear;
}

void TQTimeSpanFormatter::setStandardWorkTimeProject(const QMap<int, double> &conversions)
{
    // A missing or non-positive length keeps the current size instead of making the unit worth nothing.
    auto hours = [&conversions](int code, float current) {
        const double seconds = conversions.value(code, 0.0);
        return seconds > 0.0 && std::isfinite(seconds) ? float(seconds / 3600.0) : current;
    };
    m_hoursPerDay = hours(3, m_hoursPerDay);
    m_hoursPerWeek = hours(4, m_hoursPerWeek);
    m_hoursPerMonth = hours(5, m_hoursPerMonth);
    m_hoursPerYear = hours(6, m_hoursPerYear);
}

bool TQTimeSpanFormatter::isStandardWorkTime() const
{
    return m_hoursPerDay == kWorkDay && m_hoursPerWeek == kWorkWeek && m_hoursPerMonth == kWorkMonth
        && m_hoursPerYear == kWorkYear;
}

void TQTimeSpanFormatter::setDisplayUnitsValues(const QMap<int, bool> &unitCodes)
{
    // Settings codes run 0 seconds .. 6 years, the table the other way.
    for (int code = 0; code <= 6; ++code)
        m_display[6 - code] = unitCodes.value(code, false);
}

QString TQTimeSpanFormatter::localizedPluralStringForUnits(int unitIndex)
{
    const auto &units = TQTimeSpanUnit::units();
    return unitIndex >= 0 && unitIndex < units.size() ? units[unitIndex].localizedPluralString : QString();
}

QString TQTimeSpanFormatter::invalidFormatMessage()
{
    return TQLocalized::string(QStringLiteral("Invalid time span format (formatter input error)"));
}

QString TQTimeSpanFormatter::signedLagText(const QString &durationText, double seconds)
{
    QString magnitude = durationText.trimmed();
    while (!magnitude.isEmpty()
           && (magnitude[0] == QLatin1Char('-') || magnitude[0] == QLatin1Char('+') || magnitude[0] == QChar(0x2212)))
        magnitude.remove(0, 1);
    // Rounded to the shown precision a small lag may show only zeros, with a sign or without.
    const bool showsTime = std::any_of(magnitude.cbegin(), magnitude.cend(),
                                       [](QChar c) { return c.isDigit() && c.digitValue() != 0; });
    if (!showsTime || seconds == 0.0 || std::isnan(seconds))
        return QString();
    return (seconds < 0.0 ? QLatin1Char('-') : QLatin1Char('+')) + magnitude.trimmed();
}

// ---- display text -----------------------------------------------------------------------------------

int TQTimeSpanFormatter::smallestShownUnit() const
{
    for (int i = 6; i >= 0; --i) {
        if (m_display[i])
            return i;
    }
    return -1;
}

QString TQTimeSpanFormatter::unitString(int unitIndex, bool plural) const
{
    const TQTimeSpanUnit &unit = TQTimeSpanUnit::units()[unitIndex];
    if (m_usesArchiveUnitStrings)
        return unit.abbreviatedString;
    if (m_shouldUseVerboseFormat)
        return QLatin1Char(' ') + (plural ? unit.localizedPluralString : unit.localizedSingularString);
    return unit.localizedAbbreviatedString;
}

float TQTimeSpanFormatter::useRoundingOnValue(float value) const
{
    const float step = m_roundingInterval;
    if (step == 0.0f)
        return value;
    const float remainder = std::fmod(value, step);
    if (remainder > step / 2.0f)
        return value + (step - remainder);
    return value - remainder;
}

QString TQTimeSpanFormatter::textForSeconds(double seconds, bool withRounding) const
{
    const auto &units = TQTimeSpanUnit::units();
    const double total = std::round(seconds);
    double rest = std::fabs(total);
    QString text;
    QString prefix;
    QString zeroUnit;
    const int smallest = smallestShownUnit();
    for (int i = 0; i <= smallest; ++i) {
        if (!m_display[i])
            continue;
        const double perUnit = units[i].secondsPerUnit(*this);
        if (!(perUnit > 0.0) || !std::isfinite(perUnit))
            continue;
        const double q = rest / perUnit;
        const bool smallerShown = i < smallest;
        if (!smallerShown) {
            const TQTimeSpanUnit &unit = units[i];
            zeroUnit = m_usesArchiveUnitStrings ? unit.abbreviatedString
                       : m_shouldUseVerboseFormat ? unit.localizedPluralString
                                                  : unit.localizedAbbreviatedString;
        }
        QString number;
        double amount = 0.0;
        if (smallerShown) {
            const double whole = std::floor(q);
            rest -= perUnit * whole;
            number = m_numberFormatter.stringFromNumber(whole);
            amount = whole;
        } else if (!withRounding) {
            number = m_numberFormatter.stringFromNumber(q);
            amount = q;
            rest = 0.0;
        } else {
            // Single precision throughout, so that no rounding step reads as a difference.
            const float value = float(q);
            const float rounded = useRoundingOnValue(value);
            if (rounded != 0.0f)
                number = m_numberFormatter.stringFromNumber(rounded);
            amount = value;
            if (value > rounded)
                prefix = QStringLiteral("> ");
            else if (value < rounded)
                prefix = QStringLiteral("< ");
            rest = 0.0;
        }
        if (!number.isEmpty() && amount != 0.0) {
            if (!text.isEmpty())
                text += QLatin1Char(' ');
            else if (total < 0)
                text += QLatin1Char('-');
            text += number + unitString(i, amount > 1.0);
        }
    }
    if (text.isEmpty() && !zeroUnit.isEmpty())
        text = QLatin1Char('0') + zeroUnit;
    return prefix + text;
}

QString TQTimeSpanFormatter::textForUnmodifiedTimeSpan(const TQTimeSpan &span) const
{
    QString text;
    for (int i = 0; i < TQTimeSpanUnit::Count; ++i) {
        const float amount = span.amount(i);
        if (amount == 0.0f)
            continue;
        const QString number = m_numberFormatter.stringFromNumber(std::fabs(amount));
        if (number.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        else if (amount < 0.0f)
            text += QLatin1Char('-');
        text += number + unitString(i, std::fabs(amount) > 1.0f);
    }
    return text;
}

QString TQTimeSpanFormatter::stringForObjectValue(const QVariant &value, bool withRounding) const
{
    if (value.canConvert<QVariantList>() && value.typeId() == QMetaType::QVariantList) {
        const QVariantList list = value.toList();
        return list.isEmpty() ? QString() : stringForObjectValue(list.first(), withRounding);
    }
    if (value.typeId() == qMetaTypeId<TQTimeSpan>()) {
        const TQTimeSpan span = value.value<TQTimeSpan>();
        if (m_displayUnmodifiedTimeSpan)
            return textForUnmodifiedTimeSpan(span);
        return textForSeconds(span.floatValueInSeconds(), withRounding);
    }
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        const double number = value.toDouble();
        return textForSeconds(m_floatValuesInSeconds ? number : number * 3600.0, withRounding);
    }
    default:
        return {};
    }
}

QString TQTimeSpanFormatter::stringForObjectValue(const QVariant &value) const
{
    return stringForObjectValue(value, true);
}

QString TQTimeSpanFormatter::stringForObjectValue(double number) const
{
    return stringForObjectValue(QVariant(number), true);
}

QString TQTimeSpanFormatter::stringForObjectValue(const TQTimeSpan &span) const
{
    return stringForObjectValue(QVariant::fromValue(span), true);
}

QString TQTimeSpanFormatter::editingStringForObjectValue(const QVariant &value) const
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == qMetaTypeId<TQTimeSpan>() && value.value<TQTimeSpan>().isZero())
        return {};
    return stringForObjectValue(value, false);
}

QString TQTimeSpanFormatter::placeholderString() const
{
    return stringForObjectValue(QVariant(0.0), false);
}

TQTimeSpan TQTimeSpanFormatter::timeSpanValueForNumberValue(double number) const
{
    const auto &units = TQTimeSpanUnit::units();
    TQTimeSpan span(*this);
    const double seconds = m_floatValuesInSeconds ? number : number * 3600.0;
    double rest = std::fabs(seconds);
    const double sign = number < 0 ? -1.0 : 1.0;
    const int smallest = smallestShownUnit();
    for (int i = 0; i <= smallest; ++i) {
        if (!m_display[i])
            continue;
        const double perUnit = units[i].secondsPerUnit(*this);
        if (!(perUnit > 0.0))
            continue;
        double amount = 0.0;
        if (i < smallest) {
            amount = std::floor(rest / perUnit);
            rest -= perUnit * amount;
        } else {
            amount = rest / perUnit;
            rest = 0.0;
        }
        span.setAmount(i, float(sign * amount));
    }
    return span;
}

// ---- parsing ----------------------------------------------------------------------------------------

bool TQTimeSpanFormatter::getObjectValue(QVariant *object, const QString &string, QString *errorDescription) const
{
    auto fail = [errorDescription]() {
        if (errorDescription)
            *errorDescription = invalidFormatMessage();
        return false;
    };
    auto succeedEmpty = [object]() {
        if (object)
            *object = QVariant();
        return true;
    };
    if (string.isEmpty())
        return succeedEmpty();

    QString text = string;
    if (text.front().isLetter())
        text.prepend(QLatin1Char('1'));
    const QStringView view(text);
    const auto &units = TQTimeSpanUnit::units();

    qsizetype position = 0;
    while (position < text.size() && (text[position] == u'<' || text[position] == u'>'))
        ++position;

    TQTimeSpan span(*this);
    bool negative = false;
    bool parsed = false;
    const int smallest = smallestShownUnit();

    auto matchUnit = [&](qsizetype at) -> std::pair<int, qsizetype> {
        const QStringView rest = view.mid(at);
        auto starts = [&rest](const QString &word) { return !word.isEmpty() && rest.startsWith(word, Qt::CaseInsensitive); };
        if (!m_usesArchiveUnitStrings) {
            for (int i = 0; i < units.size(); ++i) {
                if (starts(units[i].localizedPluralString))
                    return {i, units[i].localizedPluralString.size()};
                if (starts(units[i].localizedSingularString))
                    return {i, units[i].localizedSingularString.size()};
            }
            for (int i = 0; i < units.size(); ++i) {
                if (starts(units[i].localizedAbbreviatedString))
                    return {i, units[i].localizedAbbreviatedString.size()};
            }
            for (int i = 0; i < units.size(); ++i) {
                if (starts(units[i].pluralString))
                    return {i, units[i].pluralString.size()};
                if (starts(units[i].singularString))
                    return {i, units[i].singularString.size()};
            }
        }
        for (int i = 0; i < units.size(); ++i) {
            if (starts(units[i].abbreviatedString))
                return {i, units[i].abbreviatedString.size()};
        }
        return {-1, 0};
    };

    // The word at a matched unit must be one of that unit's words or the start of its plural ("min"),
    // so that no stray letters pass for a unit.
    auto isWordOfUnit = [&units](int unitIndex, QStringView word) {
        const TQTimeSpanUnit &unit = units[unitIndex];
        for (const QString &candidate : {unit.localizedPluralString, unit.localizedSingularString,
                                         unit.localizedAbbreviatedString, unit.pluralString, unit.singularString,
                                         unit.abbreviatedString}) {
            if (!candidate.isEmpty() && word.compare(candidate, Qt::CaseInsensitive) == 0)
                return true;
        }
        for (const QString &plural : {unit.localizedPluralString, unit.pluralString}) {
            if (plural.startsWith(word, Qt::CaseInsensitive))
                return true;
        }
        return false;
    };

    // The whole text must read: every part a number with an optional unit, nothing left over.
    for (;;) {
        skipWhiteSpace(text, position);
        if (parsed && position == text.size())
            break;
        bool signed_ = false;
        if (position < text.size() && text[position] == u'-') {
            negative = true;
            signed_ = true;
            ++position;
        } else if (position < text.size() && text[position] == u'+') {
            negative = false;
            signed_ = true;
            ++position;
        }

        skipWhiteSpace(text, position);
        double number = 0.0;
        if (!m_numberFormatter.scanNumber(text, position, number)) {
            if (!parsed && !signed_ && view.mid(position) == QLatin1String("."))
                return succeedEmpty();
            return fail();
        }

        if (position < text.size() && text[position] == u'/') {
            ++position;
            double denominator = 0.0;
            if (!m_numberFormatter.scanNumber(text, position, denominator))
                return fail();
            // A zero denominator would give an infinite or undefined duration.
            if (denominator == 0.0)
                return fail();
            number /= denominator;
        }
        if (!std::isfinite(float(number)))
            return fail();

        const float value = float(negative ? -number : number);
        const qsizetype numberEnd = position;
        skipWhiteSpace(text, position);
        const qsizetype wordStart = position;
        auto [unitIndex, length] = matchUnit(position);
        position += length;
        while (position < text.size() && text[position].isLetter())
            ++position;
        if (unitIndex >= 0 && !isWordOfUnit(unitIndex, view.mid(wordStart, position - wordStart)))
            return fail();
        // A number without a unit ends at a blank, a sign or the end ("2.5.1d" is no two parts).
        if (unitIndex < 0
            && (position > wordStart
                || (wordStart == numberEnd && position < text.size() && text[position] != u'+'
                    && text[position] != u'-')))
            return fail();
        if (unitIndex < 0)
            unitIndex = smallest;
        if (unitIndex >= 0) {
            const float sum = span.amount(unitIndex) + value;
            if (!std::isfinite(sum))
                return fail();
            span.setAmount(unitIndex, sum);
        }
        parsed = true;
    }

    if (object) {
        if (m_returnNumber)
            *object = QVariant(double(span.floatValue()));
        else
            *object = QVariant::fromValue(span);
    }
    return true;
}

QVariant TQTimeSpanFormatter::timeSpanValueForString(const QString &string, QString *errorDescription) const
{
    QVariant object;
    if (!getObjectValue(&object, string, errorDescription))
        return {};
    return object;
}

bool TQTimeSpanFormatter::secondsFromString(const QString &text, double *seconds, QString *why,
                                            bool allowNegative) const
{
    const QString trimmed = text.trimmed();
    QVariant value;
    if (!trimmed.isEmpty() && !getObjectValue(&value, trimmed)) {
        if (why)
            *why = TQLocalized::string(QStringLiteral("“%1” is not a duration")).arg(trimmed);
        return false;
    }
    double result = 0.0;
    if (value.typeId() == qMetaTypeId<TQTimeSpan>())
        result = double(value.value<TQTimeSpan>().floatValueInSeconds());
    else if (value.isValid())
        result = m_floatValuesInSeconds ? value.toDouble() : value.toDouble() * 3600.0;
    if (!std::isfinite(result) || (result < 0.0 && !allowNegative)) {
        if (why)
            *why = TQLocalized::string(QStringLiteral("“%1” is less than nothing: a duration cannot be negative"))
                       .arg(trimmed);
        return false;
    }
    if (seconds)
        *seconds = result;
    return true;
}

// ---- archiving --------------------------------------------------------------------------------------

void TQTimeSpanFormatter::encodeWithCoder(QDataStream &stream) const
{
    quint32 displayBits = 0;
    for (int i = 0; i < 7; ++i) {
        if (m_display[i])
            displayBits |= 1u << i;
    }
    stream << m_numberFormatter.locale().name() << m_shouldUseVerboseFormat << m_hoursPerDay << m_hoursPerWeek
           << m_hoursPerMonth << m_hoursPerYear << m_roundingInterval << quint32(m_returnNumber)
           << quint32(m_floatValuesInSeconds) << displayBits << quint32(m_usesArchiveUnitStrings);
}

bool TQTimeSpanFormatter::initWithCoder(QDataStream &stream)
{
    QString localeName;
    bool verbose = false;
    float day = 0, week = 0, month = 0, year = 0, rounding = 0;
    quint32 returnNumber = 0, inSeconds = 0, displayBits = 0, archiveStrings = 0;
    stream >> localeName >> verbose >> day >> week >> month >> year >> rounding >> returnNumber >> inSeconds
        >> displayBits >> archiveStrings;
    if (stream.status() != QDataStream::Ok)
        return false;
    m_numberFormatter = TQDecimalNumberFormat(QLocale(localeName));
    m_shouldUseVerboseFormat = verbose;
    m_hoursPerDay = day;
    m_hoursPerWeek = week;
    m_hoursPerMonth = month;
    m_hoursPerYear = year;
    m_roundingInterval = rounding;
    m_returnNumber = returnNumber != 0;
    m_floatValuesInSeconds = inSeconds != 0;
    for (int i = 0; i < 7; ++i)
        m_display[i] = (displayBits & (1u << i)) != 0;
    m_usesArchiveUnitStrings = archiveStrings != 0;
    m_displayUnmodifiedTimeSpan = false;
    return true;
}
