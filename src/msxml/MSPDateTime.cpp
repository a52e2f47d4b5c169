/*
 * Converts the date, time-of-day and duration texts of the XML files into instants, components and
 * seconds, and back. Dates and durations are first tried by a strict hand-written reader for the
 * common form; when that declines, a slower general parse takes over. Date texts without a zone go
 * through localDate, while those with a designator are built as absolute instants. Date and time
 * texts of the wrong shape or range give nullopt, but the general duration parse passes over what
 * it cannot read and counts it as zero.
 */
#include "MSPDateTime.h"

#include "platform/DerivedSeconds.h"
#include "platform/ZoneOffsets.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QStringList>
#include <QHash>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace {

// Fraction digits ("5" of ".5") as seconds.
double fractionOf(const QString &digits)
{
    if (digits.isEmpty())
        return 0.0;
    // The digits are read behind a decimal point, so leading zeros count: "05" gives 0.05, not
    // 0.5.
    return (QStringLiteral("0.") + digits).toDouble();
}

// Numbers as they stand in the text, not yet checked for range: a month of 13 can sit here until a
// QDate is built from it.
struct DateTimeFields
{
    int year, month, day, hour, minute, second;
};

// A wall-clock time of the local zone.
OptionalDate localDate(const DateTimeFields &f, double fraction)
{
    const QDate day(f.year, f.month, f.day);
    // Only upper bounds are tested because both callers pass digits without a sign. Hour 24 is
    // refused here, although timeComponents accepts it as the end of the day.
    if (!day.isValid() || f.hour > 23 || f.minute > 59 || f.second > 59)
        return std::nullopt;
    // A file holds thousands of dates: the zone's offsets come from the kept table, which settles
    // repeated and skipped times as the date library does.
    if (fraction == 0 && (day.year() >= ZoneOffsets::kFirstYear && day.year() <= ZoneOffsets::kLastYear)) {
        // Seconds since 1970 as if the wall clock were UTC: 1970-01-02T01:00:00 gives 1 * 86400 +
        // 3600 = 90000. The table then turns this into the real instant.
        const qint64 wall = (day.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 + f.hour * 3600 + f.minute * 60 + f.second;
        if (const std::optional<qint64> instant = ZoneOffsets::current().instantOfWall(wall))
            return Date::fromSecsSinceEpoch(double(*instant));
    }
    // Reached for a fraction of a second, a year outside the table, or a wall time the table does
    // not answer.
    DateComponents c;
    c.year = day.year();
    c.month = day.month();
    c.day = day.day();
    c.hour = f.hour;
    c.minute = f.minute;
    c.second = f.second;
    return DateLib::dateFromComponents(c).addingTimeInterval(fraction);
}

} // namespace

namespace {

// The digits of text[from, from + count) as a number, or -1 when any is not an ASCII digit.
int digitsAt(QStringView text, qsizetype from, qsizetype count)
{
    // There is no bounds check, so the caller must know that the range lies inside the text;
    // plainDateTime tests the length first.
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// "2024-01-01T08:00:00", the form nearly every date of a file takes, read without the pattern.
std::optional<DateTimeFields> plainDateTime(QStringView text)
{
    // The length comes first because the index accesses after it rely on it. A space instead of
    // "T", a fraction or a zone is left to the pattern in date().
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u'T' || text[13] != u':' || text[16] != u':')
        return std::nullopt;
    const DateTimeFields fields{digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2),
                                 digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2)};
    if (fields.year < 0 || fields.month < 0 || fields.day < 0 || fields.hour < 0 || fields.minute < 0 || fields.second < 0)
        return std::nullopt;
    return fields;
}

} // namespace

OptionalDate MSPDateTime::date(const QString &text)
{
    // Once the shape fits, the answer is final: "2024-13-01T08:00:00" is refused by localDate and
    // not tried again with the pattern.
    if (const std::optional<DateTimeFields> plain = plainDateTime(text))
        return localDate(*plain, 0.0);
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})"
        "(?:[T ](\\d{2}):(\\d{2})(?::(\\d{2})(?:[.,](\\d{1,9}))?)?)?"
        "(Z|[+-]\\d{2}(?::?\\d{2})?)?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    // Groups that did not take part in the match are empty and convert to 0, which makes a bare
    // date midnight.
    const DateTimeFields fields{match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                                 match.captured(4).toInt(), match.captured(5).toInt(), match.captured(6).toInt()};
    const double fraction = fractionOf(match.captured(7));
    const QString zone = match.captured(8);
    if (zone.isEmpty())
        return localDate(fields, fraction);
    const QDate day(fields.year, fields.month, fields.day);
    const int hour = fields.hour;
    const int minute = fields.minute;
    const int second = fields.second;
    // Zoned texts do not pass through localDate, so the same range checks are repeated here.
    if (!day.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    int offsetSeconds = 0;
    if (zone != QLatin1String("Z")) {
        // Without the sign and colon, "+02:00" and "+0200" both become "0200"; "+02" leaves two
        // digits and so zero minutes.
        QString digits = zone.mid(1);
        digits.remove(QLatin1Char(':'));
        const int hours = digits.left(2).toInt();
        const int minutes = digits.size() > 2 ? digits.mid(2, 2).toInt() : 0;
        if (hours > 18 || minutes > 59)
            return std::nullopt;
        // The sign covers hours and minutes together: "-01:30" gives -(3600 + 1800) = -5400.
        offsetSeconds = (hours * 3600 + minutes * 60) * (zone.startsWith(QLatin1Char('-')) ? -1 : 1);
    }
    const QDateTime instant(day, QTime(hour, minute, second), QTimeZone(offsetSeconds));
    if (!instant.isValid())
        return std::nullopt;
    return Date::fromQDateTime(instant).addingTimeInterval(fraction);
}

std::optional<DateComponents> MSPDateTime::timeComponents(const QString &text)
{
    // The hour may have one digit here, so "8:00" reads. The fraction is matched but not captured,
    // so it is accepted and dropped.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{1,2}):(\\d{2})(?::(\\d{2})(?:[.,]\\d{1,9})?)?$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    DateComponents c;
    c.hour = match.captured(1).toInt();
    c.minute = match.captured(2).toInt();
    c.second = match.captured(3).toInt();
    // Hour 24 passes only as exactly 24:00:00; "24:00:01" is refused.
    const bool endOfDay = c.hour == 24 && c.minute == 0 && c.second == 0;
    if ((c.hour > 23 && !endOfDay) || c.minute > 59 || c.second > 59)
        return std::nullopt;
    return c;
}

OptionalDate MSPDateTime::time(const QString &text)
{
    std::optional<DateComponents> c = timeComponents(text);
    if (!c)
        return std::nullopt;
    // With one fixed day for all times, the resulting instants can be compared by time of day.
    c->year = 2001;
    c->month = 1;
    c->day = 1;
    return DateLib::dateFromComponents(*c);
}

namespace {

// Scans "8H30M0.5S"-like text for numbers followed by one of the three unit letters; a number followed
// by anything else is dropped. A later number of the same unit replaces an earlier one.
void scanFields(const QString &part, const char units[3], std::optional<double> fields[3])
{
    int i = 0;
    const int size = int(part.size());
    while (i < size) {
        const QChar c = part.at(i);
        if (c == QLatin1Char('P') || c == QLatin1Char('T')) {
            ++i;
            continue;
        }
        int j = i;
        while (j < size && part.at(j).isSpace())
            ++j;
        const int numberStart = j;
        if (j < size && (part.at(j) == QLatin1Char('-') || part.at(j) == QLatin1Char('+')))
            ++j;
        const int digitsStart = j;
        while (j < size && part.at(j) >= QLatin1Char('0') && part.at(j) <= QLatin1Char('9'))
            ++j;
        // Stepping one character on keeps the loop moving past stray letters.
        if (j == digitsStart) {
            ++i; // no number here
            continue;
        }
        // A separator counts only with a digit behind it. In "8.H" the number ends before the
        // point, which is no unit, so the 8 is dropped.
        if (j + 1 < size && (part.at(j) == QLatin1Char('.') || part.at(j) == QLatin1Char(','))
            && part.at(j + 1).isDigit()) {
            ++j;
            while (j < size && part.at(j).isDigit())
                ++j;
        }
        QString number = part.mid(numberStart, j - numberStart);
        number.replace(QLatin1Char(','), QLatin1Char('.'));
        const double value = number.toDouble();
        if (j < size) {
            for (int unit = 0; unit < 3; ++unit) {
                if (part.at(j) == QLatin1Char(units[unit]))
                    fields[unit] = value;
            }
        }
        // The character after the number is consumed whether or not it was a unit: "5X3H" drops
        // the 5 and still reads 3 hours.
        i = j + 1;
    }
}

} // namespace

namespace {

// "PT8H0M0S", the form nearly every duration of a file takes: whole hours, minutes and seconds, each at
// most once and in that order, read without splitting the text.
std::optional<double> plainDurationSeconds(QStringView text)
{
    if (text.size() < 4 || text[0] != u'P' || text[1] != u'T')
        return std::nullopt;
    static constexpr char16_t kUnits[3] = {u'H', u'M', u'S'};
    static constexpr double kSeconds[3] = {3600.0, 60.0, 1.0};
    double total = 0;
    int unit = 0;
    qsizetype i = 2;
    while (i < text.size()) {
        const qsizetype digitsStart = i;
        qint64 value = 0;
        // Twelve digits at most keep the value far inside qint64. A thirteenth digit is then taken
        // for the unit, matches none, and sends the text to the general parse.
        while (i < text.size() && text[i] >= u'0' && text[i] <= u'9' && i - digitsStart < 12)
            value = value * 10 + (text[i++].unicode() - u'0');
        if (i == digitsStart || i == text.size())
            return std::nullopt;
        // The unit index only moves forward, which enforces the order. In "PT30M8H" it stands past
        // M when H comes, runs to 3 and declines; the general parse then reads 30600 seconds.
        while (unit < 3 && kUnits[unit] != text[i])
            ++unit;
        if (unit == 3)
            return std::nullopt;
        total += double(value) * kSeconds[unit++];
        ++i;
    }
    return total;
}

} // namespace

std::optional<double> MSPDateTime::durationSeconds(const QString &text)
{
    if (const std::optional<double> plain = plainDurationSeconds(text))
        return plain;
    QString rest = text;
    double sign = 1.0;
    if (rest.startsWith(QLatin1Char('-'))) {
        sign = -1.0;
        rest.remove(0, 1);
    }
    // "P1DT2H" splits into "P1D" and "2H", and "PT8.5H" into "P" and "8.5H". Empty text leaves no
    // pieces and gives nullopt.
    const QStringList pieces = rest.split(QLatin1Char('T'), Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QString timePart = pieces.last();
    const QStringList datePieces = pieces.first().split(QLatin1Char('P'), Qt::SkipEmptyParts);
    const QString datePart = datePieces.isEmpty() ? QString() : datePieces.last();
    // "P2M" is two months: without a "T" the text after "P" is a date part only.
    if (!rest.contains(QLatin1Char('T')) && rest.contains(QLatin1Char('P')))
        timePart.clear();

    std::optional<double> dateFields[3];
    std::optional<double> timeFields[3];
    // The two parts are scanned apart because "M" means months in one and minutes in the other.
    scanFields(datePart, "YMD", dateFields);
    scanFields(timePart, "HMS", timeFields);
    // Unset fields count as zero, so "P" alone gives 0 and not nullopt. "P1DT2H" gives 86400 +
    // 7200 = 93600.
    const double magnitude = dateFields[0].value_or(0) * 365 * 86400.0 + dateFields[1].value_or(0) * 30 * 86400.0
                             + dateFields[2].value_or(0) * 86400.0 + timeFields[0].value_or(0) * 3600.0
                             + timeFields[1].value_or(0) * 60.0 + timeFields[2].value_or(0);
    const double result = sign * magnitude;
    // Just below the largest qint64, so a caller can convert the result to one. The plain reader's
    // digit limit keeps it far under this.
    constexpr double limit = 9.2e18;
    if (!std::isfinite(result) || std::fabs(result) > limit)
        return std::nullopt;
    return result;
}

QString MSPDateTime::dateText(Date date)
{
    const DateComponents c = DateLib::components(date);
    // Zero padding gives four-digit years the 19-character shape that plainDateTime reads back. A
    // fraction of a second is not written.
    return QString::asprintf("%04d-%02d-%02dT%02d:%02d:%02d", c.year, c.month, c.day, c.hour, c.minute, c.second);
}

QString MSPDateTime::timeText(const DateComponents &time)
{
    auto value = [](int field) { return DateComponents::isSet(field) ? field : 0; };
    qint64 seconds = qint64(value(time.hour)) * 3600 + qint64(value(time.minute)) * 60 + value(time.second);
    // Adding a day before the second remainder brings negative sums into range: -60 becomes 86340,
    // written "23:59:00". Hour 24 wraps to "00:00:00".
    seconds = ((seconds % 86400) + 86400) % 86400;
    return QString::asprintf("%02d:%02d:%02d", int(seconds / 3600), int(seconds / 60 % 60), int(seconds % 60));
}

QString MSPDuration::durationText(double seconds)
{
    if (!std::isfinite(seconds))
        seconds = 0;
    // The cap keeps the conversion to qint64 defined for huge values. Using the magnitude lets
    // floor cut negative durations toward zero, with the sign added at the end.
    const double magnitude = std::min(std::fabs(seconds), double(std::numeric_limits<qint64>::max() / 2));
    const qint64 whole = qint64(std::floor(derivedseconds::snapped(magnitude)));
    // For 30600 seconds this gives 8 hours, 1800 / 60 = 30 minutes and 0 seconds: "PT8H30M0S".
    // Hours are not carried into days.
    const qint64 hours = whole / 3600;
    const qint64 minutes = whole % 3600 / 60;
    const qint64 rest = whole % 60;
    return QStringLiteral("%1PT%2H%3M%4S")
        .arg(seconds < 0 ? QStringLiteral("-") : QString())
        .arg(hours)
        .arg(minutes)
        .arg(rest);
}
