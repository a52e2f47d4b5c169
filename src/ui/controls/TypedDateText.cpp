/*
 * Turns typed text into a date, or into a sentence saying why it can't be read. The display format
 * is reduced to an ordered list of parts and the text to runs of digits or letters, and the two
 * are matched by position. An AM or PM marker has to come out before the text is split, or its
 * letters would take up a position of their own. Fields left untyped start from the shown date,
 * and month, year, day and time are checked in that order before a date is built. Reading an edit
 * isolates the newly typed characters first, then uses the same reading.
 */
#include "ui/controls/TypedDateText.h"

#include "platform/DateLib.h"
#include "platform/Localized.h"

#include <QDate>
#include <QList>
#include <QLocale>

#include <algorithm>
#include <cstdlib>

namespace {

enum class Part { Day, Month, Year, Hour, Minute, Second };

// A run of digits or a run of letters, never a mix; `number` says which.
struct Token
{
    QString text;
    bool number = false;
};

// The text is looked up with its %1 marks still in it, and callers fill them in afterwards. It is
// decoded as UTF-8 because the messages hold curly quotes.
QString tr(const char *text)
{
    return TQLocalized::string(QString::fromUtf8(text));
}

// The parts of a display format in their order, quoted literals skipped.
QList<Part> partsOf(const QString &format)
{
    QList<Part> parts;
    bool quoted = false;
    for (const QChar c : format) {
        // A doubled quote flips the flag twice and so leaves it as it was.
        if (c == QLatin1Char('\'')) {
            quoted = !quoted;
            continue;
        }
        if (quoted)
            continue;
        Part part;
        switch (c.unicode()) {
        case 'd': part = Part::Day; break;
        case 'M': part = Part::Month; break;
        case 'y': part = Part::Year; break;
        case 'H': case 'h': part = Part::Hour; break;
        case 'm': part = Part::Minute; break;
        case 's': part = Part::Second; break;
        default: continue;
        }
        // Repeated letters count once, at their first place: "dd.MM.yyyy HH:mm" gives Day, Month,
        // Year, Hour, Minute.
        if (!parts.contains(part))
            parts.append(part);
    }
    return parts;
}

// Splits at every character that is neither letter nor digit, and also where digits meet letters:
// "12May2024" gives "12", "May" and "2024".
QList<Token> tokensOf(const QString &text)
{
    QList<Token> tokens;
    Token current;
    auto flush = [&] {
        if (!current.text.isEmpty())
            tokens.append(current);
        current = Token();
    };
    for (const QChar c : text) {
        const bool digit = c.isDigit();
        const bool letter = c.isLetter();
        if (!digit && !letter) {
            flush();
            continue;
        }
        if (!current.text.isEmpty() && current.number != digit)
            flush();
        current.number = digit;
        // Digits of other scripts become ASCII ones, so that toInt() can read them later.
        current.text.append(digit ? QChar(QLatin1Char(char('0' + c.digitValue()))) : c);
    }
    flush();
    return tokens;
}

// 1 to 12 for a month name of the locale (long, short or narrow, in a sentence or standing alone) or
// of English; 0 for none.
int monthNamed(const QString &name)
{
    for (const QLocale &locale : {DateLib::locale(), QLocale::c()}) {
        for (int month = 1; month <= 12; ++month) {
            for (QLocale::FormatType type : {QLocale::LongFormat, QLocale::ShortFormat}) {
                for (QString candidate : {locale.monthName(month, type), locale.standaloneMonthName(month, type)}) {
                    // Tokens carry no punctuation, so a short name such as "Jan." has to lose its
                    // dot to match a typed "Jan".
                    if (candidate.endsWith(QLatin1Char('.')))
                        candidate.chop(1);
                    if (!candidate.isEmpty() && candidate.compare(name, Qt::CaseInsensitive) == 0)
                        return month;
                }
            }
        }
    }
    return 0;
}

enum class Half { None, Morning, Afternoon };

// Takes an AM or PM marker (the locale's, or English "AM", "PM", "a.m.", "p.m.") out of the text, where
// it stands as a word of its own. More than one marker gives nothing to read: `several` says so.
Half takeHalfOfDay(QString &text, bool *several)
{
    const QLocale locale = DateLib::locale();
    struct Marker
    {
        QString text;
        Half half;
    };
    QList<Marker> markers = {{locale.amText(), Half::Morning},     {locale.pmText(), Half::Afternoon},
                             {QStringLiteral("AM"), Half::Morning}, {QStringLiteral("PM"), Half::Afternoon},
                             {QStringLiteral("a.m."), Half::Morning}, {QStringLiteral("p.m."), Half::Afternoon}};
    // The longest first: "a.m." before a locale's "a", were it one.
    std::stable_sort(markers.begin(), markers.end(),
                     [](const Marker &a, const Marker &b) { return a.text.size() > b.text.size(); });
    // Only letters next to a marker disqualify it. "5pm" therefore holds a marker, while the "am"
    // inside a longer word is left alone.
    const auto standsAlone = [&text](qsizetype at, qsizetype length) {
        return (at == 0 || !text.at(at - 1).isLetter())
               && (at + length >= text.size() || !text.at(at + length).isLetter());
    };
    Half found = Half::None;
    *several = false;
    for (const Marker &marker : std::as_const(markers)) {
        if (marker.text.trimmed().isEmpty())
            continue;
        qsizetype at = 0;
        while ((at = text.indexOf(marker.text, at, Qt::CaseInsensitive)) >= 0) {
            if (!standsAlone(at, marker.text.size())) {
                at += 1;
                continue;
            }
            if (found != Half::None)
                *several = true;
            found = marker.half;
            // A space rather than nothing keeps the neighbours apart: "5pm30" becomes "5 30", not
            // "530". Taking the match out also means that a locale whose own marker is "AM"
            // doesn't have it counted again by the English entry.
            text.replace(at, marker.text.size(), QStringLiteral(" "));
        }
    }
    return found;
}

QString shortDate(const QDate &date)
{
    return DateLib::locale().toString(date, QLocale::ShortFormat);
}

TypedDateReading refused(const QString &reason)
{
    return {std::nullopt, reason};
}

} // namespace

TypedDateReading TypedDateText::read(const QString &typed, const QString &format, Date shown)
{
    const QList<Part> parts = partsOf(format);
    QString text = typed;
    bool severalHalves = false;
    const Half half = takeHalfOfDay(text, &severalHalves);
    if (severalHalves)
        return refused(tr("“%1” has more than one AM or PM").arg(typed.trimmed()));
    const QList<Token> tokens = tokensOf(text);
    if (tokens.isEmpty())
        return refused(tr("Nothing was typed"));
    // This also keeps the lookup by position in the loop below within the list of parts.
    if (tokens.size() > parts.size())
        return refused(tr("“%1” has more parts than a date of this field").arg(typed.trimmed()));

    const DateComponents was = DateLib::components(shown);
    DateComponents typedFields;
    typedFields.year = was.year;
    typedFields.month = was.month;
    // A format without a day reads as the first of the month. Keeping the shown day would refuse
    // "02.2024" in a month and year field that shows 31 January.
    typedFields.day = parts.contains(Part::Day) ? was.day : 1;
    typedFields.hour = was.hour;
    typedFields.minute = was.minute;
    typedFields.second = was.second;
    bool timeTyped = false;
    int dateParts = 0;
    for (Part part : parts)
        dateParts += part == Part::Day || part == Part::Month || part == Part::Year;
    // Day and month alone take the shown year.
    QList<Part> order = parts;
    // With "dd.MM.yyyy HH:mm", "5.3" leaves the year out of the order. This needs exactly two
    // tokens, so the year can be left out only together with the whole time.
    if (tokens.size() == dateParts - 1 && dateParts == 3)
        order.removeAll(Part::Year);
    else if (tokens.size() < dateParts)
        return refused(tr("“%1” is not a whole date").arg(typed.trimmed()));

    for (int i = 0; i < tokens.size(); ++i) {
        const Token &token = tokens.at(i);
        const Part part = order.at(i);
        // A word is accepted only in the month's position, so "May 5" is refused where the format
        // puts the day first.
        if (!token.number) {
            const int month = part == Part::Month ? monthNamed(token.text) : 0;
            if (month == 0)
                return refused(tr("“%1” is not a month name").arg(token.text));
            typedFields.month = month;
            continue;
        }
        // Four digits at most also keeps the conversion to int from overflowing.
        if (token.text.size() > 4)
            return refused(tr("“%1” is too long for a part of a date").arg(token.text));
        const int value = token.text.toInt();
        switch (part) {
        case Part::Day: typedFields.day = value; break;
        case Part::Month: typedFields.month = value; break;
        case Part::Year:
            if (token.text.size() == 4) {
                typedFields.year = value;
            } else if (token.text.size() <= 2) {
                // The year with these last digits nearest the shown date's.
                int year = was.year - ((was.year % 100) - value);
                // With 2024 shown, "80" first gives 2080, which is 56 years ahead, and becomes
                // 1980. With 2080 shown, "10" first gives 2010 and becomes 2110. A year exactly 50
                // away resolves to the later one: "74" typed against 2024 stays 2074.
                if (year - was.year > 50)
                    year -= 100;
                else if (was.year - year >= 50)
                    year += 100;
                typedFields.year = year;
            } else {
                return refused(tr("A year has two or four digits, not “%1”").arg(token.text));
            }
            break;
        case Part::Hour:
            typedFields.hour = value;
            timeTyped = true;
            break;
        case Part::Minute: typedFields.minute = value; break;
        case Part::Second: typedFields.second = value; break;
        }
    }
    // A typed hour stands for the whole time: what is not typed of it is zero.
    if (timeTyped) {
        // A part was typed only if its position lies within the tokens. With 09:45:30 shown,
        // "5.3.2024 14" gives 14:00:00; without this the shown minutes and seconds would remain.
        const qsizetype minuteAt = order.indexOf(Part::Minute);
        const qsizetype secondAt = order.indexOf(Part::Second);
        if (minuteAt < 0 || minuteAt >= tokens.size())
            typedFields.minute = 0;
        if (secondAt < 0 || secondAt >= tokens.size())
            typedFields.second = 0;
    }

    // AM and PM count the hours of a 12-hour clock, typed in whatever format the field shows.
    if (half != Half::None) {
        if (!timeTyped)
            return refused(tr("“%1” has AM or PM but no hour").arg(typed.trimmed()));
        if (typedFields.hour < 1 || typedFields.hour > 12)
            return refused(tr("%1 is not an hour of a 12-hour clock, which AM and PM count").arg(typedFields.hour));
        // The remainder turns 12 into 0 before the afternoon's 12 is added: 12 AM is 0, 12 PM is
        // 12 and 5 PM is 17.
        typedFields.hour = typedFields.hour % 12 + (half == Half::Afternoon ? 12 : 0);
    }

    if (typedFields.month < 1 || typedFields.month > 12)
        return refused(tr("There is no month %1").arg(typedFields.month));
    // The month has to be in range by now, so an invalid date here can only be the year's doing,
    // such as 0000. The first of the month also supplies the month's length, leap years included.
    const QDate first(typedFields.year, typedFields.month, 1);
    if (!first.isValid())
        return refused(tr("There is no year %1").arg(typedFields.year));
    if (typedFields.day < 1 || typedFields.day > first.daysInMonth())
        return refused(tr("%1 has no day %2").arg(DateLib::locale().toString(first, QStringLiteral("MMMM yyyy")))
                           .arg(typedFields.day));
    // Upper bounds are enough, because tokens of digits alone can't give a negative value.
    if (typedFields.hour > 23 || typedFields.minute > 59 || typedFields.second > 59)
        return refused(tr("“%1” is not a time of day")
                           .arg(QStringLiteral("%1:%2:%3")
                                    .arg(typedFields.hour, 2, 10, QLatin1Char('0'))
                                    .arg(typedFields.minute, 2, 10, QLatin1Char('0'))
                                    .arg(typedFields.second, 2, 10, QLatin1Char('0'))));
    const Date date = DateLib::dateFromComponents(typedFields);
    // A time the clocks skip (a change to summer time) names no instant.
    const DateComponents back = DateLib::components(date);
    // Every field has to survive the trip to a date and back. Where clocks jump from 02:00 to
    // 03:00, a typed 02:30 can't come back as 02:30, and it is refused instead of being silently
    // moved.
    if (back.year != typedFields.year || back.month != typedFields.month || back.day != typedFields.day
        || back.hour != typedFields.hour || back.minute != typedFields.minute || back.second != typedFields.second)
        return refused(tr("%1 %2:%3 does not exist in the time zone %4: the clocks change then")
                           .arg(shortDate(QDate(typedFields.year, typedFields.month, typedFields.day)))
                           .arg(typedFields.hour, 2, 10, QLatin1Char('0'))
                           .arg(typedFields.minute, 2, 10, QLatin1Char('0'))
                           .arg(QString::fromUtf8(DateLib::timeZone().id())));
    return {date, QString()};
}

// Finds the typed characters by removing what still matches on both sides of the old selection.
// With the caret at the end of "05.03.2024", typing "12.04.2024" leaves exactly that as the
// insertion, and it is read alone.
TypedDateReading TypedDateText::readEdit(const QString &before, int selectionStart, int selectionEnd,
                                         const QString &after, const QString &format, Date shown)
{
    // The text left of the typing and right of it stayed as it was, unless erased.
    const int start = std::clamp(std::min(selectionStart, selectionEnd), 0, int(before.size()));
    // The selection may come with its ends in either order or outside the text; both ends are
    // brought into the text, with the end never before the start.
    const int end = std::clamp(std::max(selectionStart, selectionEnd), start, int(before.size()));
    int prefix = 0;
    while (prefix < start && prefix < after.size() && before.at(prefix) == after.at(prefix))
        ++prefix;
    int suffix = 0;
    const int keptRight = int(before.size()) - end;
    // Counting the prefix here stops one character from being claimed by both sides: when "11" is
    // cut to "1" with the caret in the middle, the insertion is empty.
    while (suffix < keptRight && prefix + suffix < after.size()
           && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    const QString inserted = after.mid(prefix, after.size() - prefix - suffix);
    // A single part, such as a month replaced by "04", means something only within the whole text.
    if (inserted != after && tokensOf(inserted).size() > 1) {
        const TypedDateReading alone = read(inserted, format, shown);
        if (alone.date)
            return alone;
        // Replacing "14:30" by "15:45" fails alone, with 45 taken as a month, but reads well
        // within the whole text. If both fail, the reason given is the one for the typed part.
        const TypedDateReading whole = read(after, format, shown);
        return whole.date ? whole : alone;
    }
    return read(after, format, shown);
}
