#include "DateTexts.h"

#include "DateLib.h"

#include <QRegularExpression>

#include <cmath>

namespace {

bool isDateField(QChar c)
{
    return c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y');
}

// Takes a field out of a date pattern with the separators that tied it to its neighbour: the ones
// after it when a field follows, else the ones before it.
QString withoutField(QString pattern, const QString &field)
{
    const qsizetype at = pattern.indexOf(field);
    if (at < 0)
        return pattern;
    qsizetype from = at;
    qsizetype to = at + field.size();
    qsizetype next = to;
    while (next < pattern.size() && !isDateField(pattern.at(next)) && !pattern.at(next).isLetter())
        ++next;
    if (next < pattern.size() && isDateField(pattern.at(next))) {
        to = next;
    } else {
        while (from > 0 && !isDateField(pattern.at(from - 1)) && !pattern.at(from - 1).isLetter()
               && pattern.at(from - 1) != QLatin1Char('\''))
            --from;
    }
    pattern.remove(from, to - from);
    return pattern.trimmed();
}

} // namespace

namespace DateTexts {

QString pattern(DateText kind, const QLocale &locale)
{
    QString longDate = locale.dateFormat(QLocale::LongFormat);
    if (kind == DateText::DayMonthYear)
        return withoutField(longDate, QStringLiteral("dddd"));
    longDate.replace(QStringLiteral("dddd"), QStringLiteral("ddd"));
    longDate.replace(QStringLiteral("MMMM"), QStringLiteral("MMM"));
    if (kind == DateText::WeekdayDayMonth)
        return withoutField(longDate, QStringLiteral("yyyy"));
    return longDate;
}

QString timeOfDayPattern(const QLocale &locale)
{
    // Some locales (C among them) give seconds even in the short form: minutes are what a plan shows
    // and what its fields take, so every place shows the same time.
    static const QRegularExpression seconds(QStringLiteral("[^A-Za-z']?\\bs{1,2}\\b"));
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    QString time = locale.timeFormat(QLocale::ShortFormat);
    time.remove(seconds);
    time.replace(zone, QStringLiteral(" "));
    return time.trimmed();
}

QString dateTimePattern(const QLocale &locale, bool withTime)
{
    // Views ask once per date shown, thousands at a time: the last locale's patterns are kept.
    struct Kept
    {
        QString localeName;
        QString date;
        QString dateTime;
    };
    thread_local Kept kept;
    const QString name = locale.name();
    if (kept.localeName != name || kept.date.isEmpty()) {
        kept.localeName = name;
        kept.date = locale.dateFormat(QLocale::ShortFormat);
        kept.dateTime = kept.date + QLatin1Char(' ') + timeOfDayPattern(locale);
    }
    return withTime ? kept.dateTime : kept.date;
}

QString dateTimeText(Date date, bool withTime)
{
    const QLocale shown = DateLib::locale();
    return shown.toString(DateLib::toLocal(date), dateTimePattern(shown, withTime));
}

QString text(Date date, DateText kind)
{
    const QLocale shown = DateLib::locale();
    return shown.toString(DateLib::toLocal(date), pattern(kind, shown));
}

// The local clock's offset is the same over a whole hour in every zone whose changes fall on the
// hour; the offset of the instant itself is what counts.
Date startOfHour(Date date)
{
    const double t = date.timeIntervalSinceReferenceDate();
    const double local = t + DateLib::toLocal(date).offsetFromUtc();
    return Date(t - (local - std::floor(local / 3600.0) * 3600.0));
}

Date startOfMinute(Date date)
{
    const double t = date.timeIntervalSinceReferenceDate();
    const double local = t + DateLib::toLocal(date).offsetFromUtc();
    return Date(t - (local - std::floor(local / 60.0) * 60.0));
}

Date nearestHour(Date date)
{
    const Date earlier = startOfHour(date);
    // The next whole hour on the clock, an hour of real time later on any day that keeps its hours.
    const Date later = startOfHour(earlier.addingTimeInterval(3600.0 + 1.0));
    return date.timeIntervalSinceDate(earlier) < later.timeIntervalSinceDate(date) ? earlier : later;
}

} // namespace DateTexts
