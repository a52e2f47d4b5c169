/*
 * Checks how calendars are read out of sample project XML files by reading the same bytes a second
 * way. rawCalendars walks the XML with a stream reader and fills a CalendarFacts per calendar,
 * while the mapping builds its own tree, makeCalendar turns an entry into a calendar and factsOf
 * brings that into the same form. The two readings are paired by position, so both must keep file
 * order. A second test holds two named files to fixed values, which can catch a mistake both
 * readings share. Without the sample files the tests skip instead of failing.
 */
#include <gtest/gtest.h>

#include "CalendarTestSupport.h"
#include "msxml/MSPProject.h"
#include "worktime/VLCalendar.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

using namespace msxmltest;

namespace {

// What one calendar of a file says, gathered by a plain walk over the XML, apart from the mapping.
struct RawCalendar
{
    QString uid;
    // Counts WeekDay elements outside work weeks, dated ones included. Zero marks a calendar that
    // cannot be built alone, and its facts are then not compared.
    int weekDayCount = 0;
    CalendarFacts facts;
};

// Seconds are dropped: "08:30:00" gives 8 * 3600 + 30 * 60 = 30600. A missing part counts as 0,
// since value() yields an empty string past the end of the list.
int secondsOf(const QString &time)
{
    const QStringList parts = time.split(QLatin1Char(':'));
    return parts.value(0).toInt() * 3600 + parts.value(1).toInt() * 60;
}

Spans rawSpans(const QList<QPair<QString, QString>> &times)
{
    Spans spans;
    for (const auto &time : times) {
        // Midnight as an end means the end of the day: 23:00:00 to 00:00:00 becomes 82800 to
        // 86400. As a start it stays 0.
        const int end = time.second == QLatin1String("00:00:00") ? 86400 : secondsOf(time.second);
        spans.append({secondsOf(time.first), end});
    }
    std::sort(spans.begin(), spans.end());
    return spans;
}

QList<CalendarDay> rawDays(const QString &from, const QString &to)
{
    QList<CalendarDay> days;
    // The end is exclusive and keeps its time of day: from 2005-11-01T00:00:00, both
    // 2005-11-04T23:59:00 and 2005-11-05T00:00:00 give the four days 1 to 4 November.
    QDateTime day = QDateTime::fromString(from, Qt::ISODate);
    const QDateTime end = QDateTime::fromString(to, Qt::ISODate);
    for (; day < end; day = day.addDays(1))
        days.append(CalendarDay::fromQDate(day.date()));
    return days;
}

bool isTrue(const QString &flag)
{
    // An empty text counts as false, so a dated entry without DayWorking is taken as days off.
    return flag == QLatin1String("1") || flag == QLatin1String("true");
}

QList<RawCalendar> rawCalendars(const QByteArray &xml)
{
    QList<RawCalendar> calendars;
    QXmlStreamReader reader(xml);
    // Names of the open elements, outermost first: path[1] is the section below the root, and a
    // calendar's own element makes the size 3.
    QStringList path;
    // The entry being read: a week day or an exception.
    QString dayType, dayWorking, fromDate, toDate, fromTime;
    QList<QPair<QString, QString>> times;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.name().toString();
            path.append(name);
            if (path.value(1) != QLatin1String("Calendars")) {
                continue;
            } else if (name == QLatin1String("Calendar") && path.size() == 3) {
                calendars.append(RawCalendar());
            } else if (name == QLatin1String("WeekDay") || name == QLatin1String("Exception")) {
                // Values left from the previous entry must go, or a day without working times
                // would inherit those of the day before it.
                dayType.clear(), dayWorking.clear(), fromDate.clear(), toDate.clear(), times.clear();
            } else if (path.size() > 3 && path[2] == QLatin1String("Calendar") && path.contains(QLatin1String("WorkWeeks"))) {
                continue; // work weeks are not read
            } else if (name == QLatin1String("UID") && path.size() == 4 && !calendars.isEmpty()) {
                // readElementText() also consumes the closing tag, so the loop never sees that end
                // element. The name must be popped here, or every later depth test would be off by
                // one.
                calendars.last().uid = reader.readElementText();
                path.removeLast();
            } else if (name == QLatin1String("DayType") || name == QLatin1String("DayWorking")
                       || name == QLatin1String("FromDate") || name == QLatin1String("ToDate")
                       || name == QLatin1String("FromTime") || name == QLatin1String("ToTime")) {
                const QString text = reader.readElementText();
                path.removeLast();
                if (name == QLatin1String("DayType"))
                    dayType = text;
                else if (name == QLatin1String("DayWorking"))
                    dayWorking = text;
                else if (name == QLatin1String("FromDate"))
                    fromDate = text;
                else if (name == QLatin1String("ToDate"))
                    toDate = text;
                else if (name == QLatin1String("FromTime"))
                    fromTime = text;
                else
                    times.append({fromTime, text});
            }
        } else if (reader.isEndElement()) {
            // An entry is judged at its closing tag, when its child values have been gathered.
            // With its own name taken off, path now holds the parents only.
            const QString name = path.takeLast();
            if (calendars.isEmpty() || path.value(1) != QLatin1String("Calendars") || path.contains(QLatin1String("WorkWeeks")))
                continue;
            CalendarFacts &facts = calendars.last().facts;
            // A WeekDay with DayType 0 carries a date range like an Exception and must not land
            // among the weekdays under key 0.
            const bool dated = name == QLatin1String("Exception") || (name == QLatin1String("WeekDay") && dayType == QLatin1String("0"));
            if (name == QLatin1String("WeekDay"))
                ++calendars.last().weekDayCount;
            if (dated) {
                const QList<CalendarDay> days = rawDays(fromDate, toDate);
                if (!isTrue(dayWorking)) {
                    // A working dated entry without times is recorded neither here nor among the
                    // exceptions.
                    facts.restDays.append(days);
                } else if (!times.isEmpty()) {
                    for (const CalendarDay &day : days)
                        facts.exceptions.insert(day, rawSpans(times));
                }
            } else if (name == QLatin1String("WeekDay") && isTrue(dayWorking) && !times.isEmpty()) {
                // The key is the file's DayType, where 1 is Sunday and 2 is Monday. A day off gets
                // no key at all.
                facts.weekdays.insert(dayType.toInt(), rawSpans(times));
            }
        }
    }
    // Date ranges may stand in any order in the file, while lists compare position by position.
    for (RawCalendar &calendar : calendars)
        std::sort(calendar.facts.restDays.begin(), calendar.facts.restDays.end());
    return calendars;
}

QString samplesFolder()
{
    return QStringLiteral(VELMORA_SAMPLES) + QStringLiteral("/mspdi");
}

TEST(MSPSampleCalendars, EveryCalendarOfEverySampleReadsAsTheFileSays)
{
    const QDir folder(samplesFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "no sample files in " << samplesFolder().toStdString();

    int calendarsChecked = 0;
    for (const QString &fileName : files) {
        SCOPED_TRACE(fileName.toStdString());
        QFile file(folder.filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray xml = file.readAll();

        QString error;
        auto project = MSPMapping::readDocument<MSPProject>(xml, &error);
        ASSERT_TRUE(project) << error.toStdString();
        ASSERT_TRUE(project->xmlns);
        EXPECT_TRUE(project->xmlns->contains(QStringLiteral("schemas.microsoft.com/project")));
        ASSERT_TRUE(project->pCalendars);

        const QList<RawCalendar> raw = rawCalendars(xml);
        const auto &calendars = project->pCalendars->pCalendar;
        ASSERT_EQ(calendars.size(), raw.size());
        for (qsizetype i = 0; i < calendars.size(); ++i) {
            SCOPED_TRACE(raw[i].uid.toStdString());
            EXPECT_EQ(calendars[i]->pUID, raw[i].uid.toLongLong());
            // Declared before the calendar that is given its address, so it is destroyed after it.
            CalendarHost host;
            auto calendar = calendars[i]->makeCalendar(&host, &error);
            if (raw[i].weekDayCount == 0) {
                // A calendar that takes its week from a base calendar cannot stand alone.
                EXPECT_FALSE(calendar);
                // Such a calendar is left out of calendarsChecked too, so the count covers full
                // comparisons only.
                continue;
            }
            ASSERT_TRUE(calendar) << error.toStdString();
            EXPECT_EQ(factsOf(*calendar), raw[i].facts) << describe(factsOf(*calendar)) << "expected\n"
                                                        << describe(raw[i].facts);
            ++calendarsChecked;
        }
    }
    // Keeps the test from passing when the files yield hardly any calendar to compare.
    EXPECT_GE(calendarsChecked, 10);
}

// A few values read off the files by hand.
TEST(MSPSampleCalendars, KnownValues)
{
    auto load = [](const QString &name) -> std::shared_ptr<MSPProject> {
        QFile file(samplesFolder() + QLatin1Char('/') + name);
        if (!file.open(QIODevice::ReadOnly))
            return nullptr;
        return MSPMapping::readDocument<MSPProject>(file.readAll());
    };
    auto sample = load(QStringLiteral("sample.xml"));
    auto caltest = load(QStringLiteral("caltest.xml"));
    if (!sample || !caltest)
        GTEST_SKIP() << "sample files absent";

    CalendarHost host;
    // "Night Shift": Monday 23:00 to midnight, Tuesday three ranges, Sunday off.
    ASSERT_GE(sample->pCalendars->pCalendar.size(), 2);
    auto night = sample->pCalendars->pCalendar[1]->makeCalendar(&host);
    ASSERT_TRUE(night);
    const CalendarFacts nightFacts = factsOf(*night);
    EXPECT_EQ(nightFacts.weekdays.value(2), (Spans{{hm(23), hm(24)}}));
    EXPECT_EQ(nightFacts.weekdays.value(3), (Spans{{hm(0), hm(3)}, {hm(4), hm(8)}, {hm(23), hm(24)}}));
    // contains() is asked because value() would give the same empty list for a missing day and for
    // one stored without spans.
    EXPECT_FALSE(nightFacts.weekdays.contains(1));

    // "Resource Three": 1 to 4 and 21 to 25 November 2005 off, kept the older way.
    ASSERT_EQ(caltest->pCalendars->pCalendar.size(), 5);
    auto resourceThree = caltest->pCalendars->pCalendar[4]->makeCalendar(&host);
    ASSERT_TRUE(resourceThree);
    QList<CalendarDay> expected;
    for (int d : {1, 2, 3, 4, 21, 22, 23, 24, 25})
        expected.append({2005, 11, d});
    EXPECT_EQ(factsOf(*resourceThree).restDays, expected);
    // Dated entries alone leave the week empty, yet the calendar is still built.
    EXPECT_TRUE(factsOf(*resourceThree).weekdays.isEmpty());

    // The standard calendar of the files: Monday to Friday 8 to 12 and 13 to 17.
    auto standard = caltest->pCalendars->pCalendar[0]->makeCalendar(&host);
    ASSERT_TRUE(standard);
    for (int weekday = 2; weekday <= 6; ++weekday)
        EXPECT_EQ(factsOf(*standard).weekdays.value(weekday), (Spans{{hm(8), hm(12)}, {hm(13), hm(17)}}));
    // The loop above would not notice working hours on Saturday or Sunday; the size does.
    EXPECT_EQ(factsOf(*standard).weekdays.size(), 5);
}

} // namespace
