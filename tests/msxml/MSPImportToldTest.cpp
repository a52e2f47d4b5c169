// What an import changes of its file is told in the window, a line per kind; the identifiers it keeps
// or gives survive a save and a reopen whole; and the texts it takes in have the lengths typed ones have.

#include "CalendarTestSupport.h"
#include "ConversionTestSupport.h"

#include "model/Group.h"
#include "model/Materials.h"
#include "model/ProjectSettings.h"
#include "model/ResourceProtocolGSME.h"
#include "model/TextBounds.h"
#include "msxml/MSPImportPlan.h"
#include "testsupport/ZoneAndLocale.h"
#include "worktime/VLCalendar.h"

#include <QSet>
#include <QTemporaryDir>

#include <limits>

using namespace msxmltest;

namespace {

// Outcome of one import. The document exists from the start, so importInto has something to fill,
// and it is non-null even when the import failed; ok tells the two apart, and error then holds the
// reason.
struct Imported
{
    std::unique_ptr<VLDocument> document = std::make_unique<VLDocument>();
    QString notice;
    QString error;
    bool ok = false;
};

// Parses the bytes into a tree, then converts the tree into the fresh document. If parsing gives
// no tree, the conversion is skipped: ok stays false, error is what the parser left, and the
// notice stays empty. Tests therefore assert ok before they look at the rest.
Imported import(const QByteArray &bytes)
{
    Imported result;
    // The tree is released when this function returns, so the tests judge only what the conversion
    // put into the document, the notice and the error.
    std::shared_ptr<MSPProject> tree = MSPProject::fromXml(bytes, &result.error);
    if (tree)
        result.ok = mspconvert::importInto(*tree, result.document.get(), nullptr, &result.error, &result.notice);
    return result;
}

// One task element, its UID used as its ID too. The default start, 6 May 2024, is a Monday, and
// eight hours are one full day of kWeek. The name goes in without XML escaping, so callers must
// pass text that is valid inside an element; more takes further child elements, such as a link.
QString plainTask(qint64 uid, const QString &name, const QString &more = QString())
{
    // The number is filled in first, in both places of %1. Name and more then go in together in
    // one pass, so a percent sign followed by a digit in the name is not taken for a place to
    // fill.
    return QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><Name>%2</Name><Start>2024-05-06T08:00:00</Start>"
                          "<Duration>PT8H0M0S</Duration>%3</Task>")
        .arg(uid)
        .arg(name, more);
}

// The link element belongs inside the task that follows, and from is the UID of the task before
// it: plainTask(2, b, link(1)) gives a link from task 1 to task 2. More takes further children,
// such as a lag.
QString link(qint64 from, const QString &more = QString())
{
    return QStringLiteral("<PredecessorLink><PredecessorUID>%1</PredecessorUID><Type>1</Type>%2</PredecessorLink>")
        .arg(from)
        .arg(more);
}

// Wraps the task elements; rest is put after them, for resources and assignments. Calendars are
// not passed here: the cases that need them write them in front of the result.
QString withTasks(const QString &tasks, const QString &rest = QString())
{
    return QStringLiteral("<Tasks>") + tasks + QStringLiteral("</Tasks>") + rest;
}

// Monday to Friday from 08:00 to 16:00 without a break, Saturday and Sunday off; day type 1 is
// Sunday and 2 is Monday. Two tests edit this text by searching for exact pieces of it, Monday's
// opening tags and the closing WeekDays tag, and a search that finds nothing changes nothing. Keep
// those pieces in step with the tests when changing the week.
const QString kWeek = QStringLiteral(
    "<WeekDays>"
    "<WeekDay><DayType>1</DayType><DayWorking>0</DayWorking></WeekDay>"
    "<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime>"
    "<ToTime>16:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>"
    "<WeekDay><DayType>3</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime>"
    "<ToTime>16:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>"
    "<WeekDay><DayType>4</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime>"
    "<ToTime>16:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>"
    "<WeekDay><DayType>5</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime>"
    "<ToTime>16:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>"
    "<WeekDay><DayType>6</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime>"
    "<ToTime>16:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>"
    "<WeekDay><DayType>7</DayType><DayWorking>0</DayWorking></WeekDay>"
    "</WeekDays>");

// An element of two optional children, e.g. a working time's FromTime and ToTime; a null text leaves
// its child out.
QString fromTo(const char *element, const char *fromTag, const char *from, const char *toTag, const char *to)
{
    QString children;
    // The pointer is tested, not the text, so an empty string still writes an empty child. The
    // working times test needs both: a missing start is told as a question mark, an empty one as
    // nothing before the dash.
    if (from)
        children += QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(fromTag), QString::fromLatin1(from));
    if (to)
        children += QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(toTag), QString::fromLatin1(to));
    return QStringLiteral("<%1>%2</%1>").arg(QString::fromLatin1(element), children);
}

// Two resources, Ann and Bob, that follow the calendar of UID 5.
const QString kTwoOnCalendarFive = QStringLiteral(
    "<Resources><Resource><UID>1</UID><ID>1</ID><Name>Ann</Name><Type>1</Type><CalendarUID>5</CalendarUID></Resource>"
    "<Resource><UID>2</UID><ID>2</ID><Name>Bob</Name><Type>1</Type><CalendarUID>5</CalendarUID></Resource>"
    "</Resources>");

// Titles of all tasks, groups included. They are sorted so that two projects can be compared
// without regard to the order or the values of their task IDs; equal titles stay in the list as
// often as they occur.
QStringList titlesOf(const Project &project)
{
    QStringList titles;
    for (const auto &[id, task] : project.allTasks())
        titles.append(task->title());
    titles.sort();
    return titles;
}

// Each link as "A -> B", predecessor first, sorted for comparison. Ends are written as titles
// because an import may renumber tasks, so a test must give its tasks distinct titles for a line
// to identify one link.
QStringList linksOf(const Project &project)
{
    QStringList links;
    // Both ends are looked up and used at once, which relies on every relation joining two tasks
    // that the project holds.
    for (const auto &[id, relation] : project.allRelations())
        links.append(project.taskFromID(relation->from())->title() + QStringLiteral(" -> ")
                     + project.taskFromID(relation->to())->title());
    links.sort();
    return links;
}

} // namespace

// Each kind of change has its line: counted, with the thing it touched named. A file holding none of
// them says nothing (see the moved-tasks test beside this one).
TEST(MSPImportNotice, EachKindOfChangeIsToldOnItsOwnLine)
{
    // Here a is a whole task element with UID 1, while b is only a title, so that each case can
    // give the second task its own UID, link or outline level.
    const QString a = plainTask(1, QStringLiteral("A"));
    const QString b = QStringLiteral("B");
    // One file per kind of change. The UID 9223372036854775808 is 2^63, one more than a qint64
    // holds, so plainTask cannot write it: the case writes 99 and then replaces the UID element,
    // which leaves the ID at 99. In the two cases with a second calendar, that calendar must not
    // be the project's own, or there would be nothing to tell about the task or resource that
    // follows it.
    const struct Case
    {
        const char *name;
        // Child elements of the project, handed to projectFile to be wrapped into a whole file.
        QString children;
        const char *line; // the start of the notice's line
        // Text that must stand in that same line. The loop case asks only for " to ", since either
        // of the two links may be the one left out, and the cut name is given without its closing
        // quote because only its beginning is checked.
        const char *named;
    } cases[] = {
        {"negative task UID", withTasks(plainTask(-4, QStringLiteral("Minus"))), "1 task had a UID a plan cannot keep",
         "\u201cMinus\u201d"},
        {"task UID past what a package holds", withTasks(a + plainTask(std::numeric_limits<qint64>::max(), b)),
         "1 task had a UID a plan cannot keep", "\u201cB\u201d"},
        {"task UID past 64 bits",
         withTasks(a + plainTask(99, b).replace(QStringLiteral("<UID>99</UID>"), QStringLiteral("<UID>9223372036854775808</UID>"))),
         "1 task had a UID a plan cannot keep", "\u201cB\u201d"},
        {"repeated resource UID",
         withTasks(a, QStringLiteral("<Resources><Resource><UID>3</UID><ID>1</ID><Name>Ann</Name><Type>1</Type></Resource>"
                                     "<Resource><UID>3</UID><ID>2</ID><Name>Bob</Name><Type>1</Type></Resource></Resources>")),
         "1 resource had a UID a plan cannot keep", "\u201cBob\u201d"},
        {"name longer than a typed one", withTasks(plainTask(1, QString(TextBounds::kName + 1, QLatin1Char('n')))),
         "1 text was longer than a plan holds and was cut", "\u201cnnnn"},
        {"link to a task the file lacks", withTasks(a + plainTask(2, b, link(99))),
         "1 link named a task the file does not hold and was left out", "\u201cUID 99 to B\u201d"},
        {"task linked to itself", withTasks(plainTask(1, QStringLiteral("A"), link(1))),
         "1 link joined a task to itself or a group to what it holds", "\u201cA to A\u201d"},
        {"repeated link", withTasks(a + plainTask(2, b, link(1) + link(1))), "1 link repeated an earlier one",
         "\u201cA to B\u201d"},
        {"links in a loop", withTasks(plainTask(1, QStringLiteral("A"), link(2)) + plainTask(2, b, link(1))),
         "1 link would have closed a loop", " to "},
        {"lag past what a link holds",
         withTasks(a + plainTask(2, b, link(1, QStringLiteral("<LinkLag>20000000</LinkLag><LagFormat>7</LagFormat>")))),
         "1 lag was longer than a link can hold and was shortened", "\u201cA to B\u201d"},
        {"duration past the calendar's reach",
         withTasks(QStringLiteral("<Task><UID>1</UID><ID>1</ID><Name>Forever</Name><Start>2024-05-06T08:00:00</Start>"
                                  "<Duration>PT99999999H0M0S</Duration></Task>")),
         "1 task took longer than the calendar's working time allows", "\u201cForever\u201d"},
        {"negative duration",
         withTasks(QStringLiteral("<Task><UID>1</UID><ID>1</ID><Name>Back</Name><Start>2024-05-06T08:00:00</Start>"
                                  "<Duration>-PT8H0M0S</Duration></Task>")),
         "1 task had a negative duration or work", "\u201cBack\u201d"},
        {"negative work",
         withTasks(QStringLiteral("<Task><UID>1</UID><ID>1</ID><Name>Owed</Name><Start>2024-05-06T08:00:00</Start>"
                                  "<Duration>PT8H0M0S</Duration><Work>-PT8H0M0S</Work></Task>")),
         "1 task had a negative duration or work", "\u201cOwed\u201d"},
        {"completions outside 0 to 100",
         withTasks(plainTask(1, QStringLiteral("Minus"), QStringLiteral("<PercentComplete>-5</PercentComplete>"))
                   + plainTask(2, QStringLiteral("Over"), QStringLiteral("<PercentComplete>150</PercentComplete>"))),
         "2 tasks had completions outside 0 to 100 %", "\u201cMinus\u201d, \u201cOver\u201d"},
        {"assignment of a resource the file lacks",
         withTasks(a, QStringLiteral("<Assignments><Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>42</ResourceUID>"
                                     "<Units>1</Units></Assignment></Assignments>")),
         "1 assignment named a task or resource the file does not hold", "resource UID 42"},
        {"assignments of a summary",
         withTasks(QStringLiteral("<Task><UID>1</UID><ID>1</ID><Name>Phase</Name><OutlineLevel>1</OutlineLevel>"
                                  "<Summary>1</Summary></Task>")
                       + plainTask(2, b, QStringLiteral("<OutlineLevel>2</OutlineLevel>")),
                   QStringLiteral("<Resources><Resource><UID>1</UID><ID>1</ID><Name>Ann</Name><Type>1</Type></Resource>"
                                  "</Resources><Assignments><Assignment><UID>1</UID><TaskUID>1</TaskUID>"
                                  "<ResourceUID>1</ResourceUID><Units>1</Units></Assignment></Assignments>")),
         "1 task holds other tasks and became a group; its assignments were left out", "\u201cPhase\u201d"},
        {"material cost per use",
         withTasks(a, QStringLiteral("<Resources><Resource><UID>1</UID><ID>1</ID><Name>Sand</Name><Type>0</Type>"
                                     "<CostPerUse>5</CostPerUse></Resource></Resources>")),
         "1 material had a cost per use", "\u201cSand\u201d"},
        {"task on a calendar of its own",
         QStringLiteral("<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><Name>Standard</Name>"
                        "<IsBaseCalendar>1</IsBaseCalendar>%1</Calendar><Calendar><UID>5</UID><Name>Night</Name>"
                        "<IsBaseCalendar>1</IsBaseCalendar>%1</Calendar></Calendars>")
                 .arg(kWeek)
             + withTasks(plainTask(1, QStringLiteral("Owl"), QStringLiteral("<CalendarUID>5</CalendarUID>"))),
         "1 task or resource follows a calendar the plan cannot use", "\u201cOwl\u201d"},
        {"calendar exception over ten thousand years",
         QStringLiteral("<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><Name>Standard</Name>"
                        "<IsBaseCalendar>1</IsBaseCalendar>%1<Exceptions><Exception><TimePeriod>"
                        "<FromDate>0001-01-01T00:00:00</FromDate><ToDate>9999-12-31T23:59:00</ToDate></TimePeriod>"
                        "<DayWorking>0</DayWorking></Exception></Exceptions></Calendar></Calendars>")
                 .arg(kWeek)
             + withTasks(a),
         "1 calendar exception covered more days than a calendar takes and was cut short", "\u201cStandard\u201d"},
        {"project calendar with every day of the plan's years off",
         QStringLiteral("<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><Name>Shut</Name>"
                        "<IsBaseCalendar>1</IsBaseCalendar>%1<Exceptions><Exception><TimePeriod>"
                        "<FromDate>2000-01-01T00:00:00</FromDate><ToDate>2199-12-31T23:59:00</ToDate></TimePeriod>"
                        "<DayWorking>0</DayWorking></Exception></Exceptions></Calendar></Calendars>")
                 .arg(kWeek)
             + withTasks(a),
         "1 project calendar has no working time in the years a plan takes", "\u201cShut\u201d"},
        {"resource calendar with every day of the plan's years off",
         QStringLiteral("<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><Name>Standard</Name>"
                        "<IsBaseCalendar>1</IsBaseCalendar>%1</Calendar><Calendar><UID>5</UID><Name>Away</Name>"
                        "<IsBaseCalendar>1</IsBaseCalendar>%1<Exceptions><Exception><TimePeriod>"
                        "<FromDate>2024-01-01T00:00:00</FromDate><ToDate>2199-12-31T23:59:00</ToDate></TimePeriod>"
                        "<DayWorking>0</DayWorking></Exception></Exceptions></Calendar></Calendars>")
                 .arg(kWeek)
             + withTasks(a, QStringLiteral("<Resources><Resource><UID>1</UID><ID>1</ID><Name>Ann</Name><Type>1</Type>"
                                           "<CalendarUID>5</CalendarUID></Resource></Resources>")),
         "1 task or resource follows a calendar the plan cannot use", "\u201cAnn\u201d"},
    };
    // A failed ASSERT ends the whole test, so the cases after it are not run; the trace names the
    // case that stopped it.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Imported imported = import(projectFile(c.children));
        ASSERT_TRUE(imported.ok) << imported.error.toStdString();
        // A file may cause more than one line, so the wanted line is searched for by its
        // beginning, and its place in the notice is not checked. An empty notice splits into one
        // empty text, which matches no case.
        const QStringList lines = imported.notice.split(QLatin1Char('\n'));
        const auto line = std::find_if(lines.cbegin(), lines.cend(), [&](const QString &text) {
            // The expected texts are narrow strings that hold curly quotes, so they must be read
            // as UTF-8; read as Latin-1 the quotes would turn into other characters and not match.
            return text.startsWith(QString::fromUtf8(c.line));
        });
        // Must come before the next check, which reads through the iterator; the end iterator may
        // not be read.
        ASSERT_NE(line, lines.cend()) << imported.notice.toStdString();
        EXPECT_TRUE(line->contains(QString::fromUtf8(c.named))) << line->toStdString();
    }
}

// A working time whose times cannot be read is left out and the rest of its calendar kept; the notice
// names the calendar, the day and the times as the file writes them, once for a calendar that several
// resources follow. A range that ends before it begins is a time of the file, kept as written.
TEST(MSPImportNotice, WorkingTimesThatCannotBeReadAreLeftOutAndTold)
{
    // The expected lines hold the English day name Monday, so the test fixes the locale instead of
    // taking the machine's.
    const testsupport::ZoneAndLocale english{QLocale::c()};
    // A null start or end leaves that child out of the working time, while an empty string keeps
    // the child without text.
    const auto range = [](const char *from, const char *to) {
        return fromTo("WorkingTime", "FromTime", from, "ToTime", to);
    };
    // The week of kWeek, Monday's working times after those given.
    const auto mondayWith = [](const QString &times) {
        // A copy, because replace changes the string it is called on. The search text has to match
        // kWeek letter for letter. If it did not, the week would come back unchanged, and the
        // cases that expect a notice would fail for want of one.
        QString week = kWeek;
        const QString monday = QStringLiteral("<DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes>");
        return week.replace(monday, monday + times);
    };
    // The project's CalendarUID is 1, which makes Standard the project calendar, the one whose
    // facts the cases compare. The first text is the body of that calendar, its week and perhaps
    // exceptions after it; more takes whole further calendars.
    const auto calendars = [](const QString &standard, const QString &more = QString()) {
        return QStringLiteral("<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><Name>Standard</Name>"
                              "<IsBaseCalendar>1</IsBaseCalendar>%1</Calendar>%2</Calendars>")
            .arg(standard, more);
    };
    // An exception on 11 May 2024, a Saturday. The week has no work on that day, so hours found
    // there after the import can only come from the exception. With a null name the Name element
    // is missing, and the notice then calls the exception by its first day.
    const auto shift = [](const char *name, const QString &times) {
        return QStringLiteral("<Exceptions><Exception><TimePeriod><FromDate>2024-05-11T00:00:00</FromDate>"
                              "<ToDate>2024-05-11T23:59:00</ToDate></TimePeriod>%1<DayWorking>1</DayWorking>"
                              "<WorkingTimes>%2</WorkingTimes></Exception></Exceptions>")
            .arg(name ? QStringLiteral("<Name>%1</Name>").arg(QString::fromLatin1(name)) : QString(), times);
    };
    const Spans weekday{{hm(8), hm(16)}};
    // Keyed by day type, 2 for Monday to 6 for Friday; days off have no entry. This is kWeek as it
    // should be after the import, so a case that expects it says that Monday lost only the
    // unreadable range and kept 08:00 to 16:00.
    const QMap<int, Spans> week{{2, weekday}, {3, weekday}, {4, weekday}, {5, weekday}, {6, weekday}};
    const QList<CalendarDay> noDays;
    // Only the readable range of the two that each exception case writes, 09:00 to 13:00; the
    // other one is left out.
    const QMap<CalendarDay, Spans> saturdayShift{{CalendarDay{2024, 5, 11}, Spans{{hm(9), hm(13)}}}};
    // Each unreadable case spoils one end of one range: a word, a minute of 75, a start of 24:00,
    // a missing or an empty child. The last case writes 17:00 to 13:00, which is readable: Monday
    // is then expected to hold 08:00 to 16:00 and 17:00 to 13:00, in that order, though the file
    // writes the added range first.
    const struct Case
    {
        const char *name;
        QString children;
        const char *named; // the notice's name of what was left out; none when nothing was
        QMap<int, Spans> weekdays;
        // Working hours on single dates. Days wholly off are compared apart from these, as rest
        // days, and no case here expects one.
        QMap<CalendarDay, Spans> exceptions;
    } cases[] = {
        {"start that is no time", calendars(mondayWith(range("bogus", "12:00:00"))), "Standard, Monday: bogus\u201312:00:00",
         week, {}},
        {"end that is no time", calendars(mondayWith(range("13:00:00", "noon"))), "Standard, Monday: 13:00:00\u2013noon",
         week, {}},
        {"minutes past the hour", calendars(mondayWith(range("08:75:00", "12:00:00"))),
         "Standard, Monday: 08:75:00\u201312:00:00", week, {}},
        {"start at the end of the day", calendars(mondayWith(range("24:00:00", "12:00:00"))),
         "Standard, Monday: 24:00:00\u201312:00:00", week, {}},
        {"no end", calendars(mondayWith(range("13:00:00", nullptr))), "Standard, Monday: 13:00:00\u2013?", week, {}},
        {"no start", calendars(mondayWith(range(nullptr, "12:00:00"))), "Standard, Monday: ?\u201312:00:00", week, {}},
        {"in a named exception",
         calendars(kWeek + shift("Shift", range("bogus", "09:00:00") + range("09:00:00", "13:00:00"))),
         "Standard, exception Shift: bogus\u201309:00:00", week, saturdayShift},
        {"in an exception without a name",
         calendars(kWeek + shift(nullptr, range("09:00:00", "13:00:00") + range("", "17:00:00"))),
         "Standard, exception from 2024-05-11: \u201317:00:00", week, saturdayShift},
        {"ends before it begins", calendars(mondayWith(range("17:00:00", "13:00:00"))), nullptr,
         {{2, {{hm(8), hm(16)}, {hm(17), hm(13)}}}, {3, weekday}, {4, weekday}, {5, weekday}, {6, weekday}}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The case's children bring the calendars, so the tasks are added behind them.
        const Imported imported = import(projectFile(c.children + withTasks(plainTask(1, QStringLiteral("A")))));
        ASSERT_TRUE(imported.ok) << imported.error.toStdString();
        const CalendarFacts facts = factsOf(*imported.document->projectSettings()->calendar());
        EXPECT_EQ(facts.weekdays, c.weekdays) << describe(facts);
        EXPECT_EQ(facts.exceptions, c.exceptions) << describe(facts);
        // Losing a range must not turn the day into a day off: an exception that keeps one of its
        // two ranges stays a working exception.
        EXPECT_EQ(facts.restDays, noDays) << describe(facts);
        // The whole line is built, count, quotes and full stop included, and compared with whole
        // lines of the notice. A second range left out by mistake would change the count or the
        // list and fail the case. Where named is null the text is built but not used.
        const QString line = QStringLiteral("1 working time of a calendar could not be read and was left out: \u201c%1\u201d.")
                                 .arg(QString::fromUtf8(c.named));
        // With nothing left out, the words "working time" may not occur anywhere in the notice,
        // which is wider than the absence of this one line.
        if (c.named)
            EXPECT_TRUE(imported.notice.split(QLatin1Char('\n')).contains(line)) << imported.notice.toStdString();
        else
            EXPECT_FALSE(imported.notice.contains(QStringLiteral("working time"))) << imported.notice.toStdString();
    }

    // Two resources on one calendar of their own: both keep the rest of it, and it is told once.
    const Imported shared = import(projectFile(
        calendars(kWeek, QStringLiteral("<Calendar><UID>5</UID><Name>Night</Name><IsBaseCalendar>1</IsBaseCalendar>%1"
                                        "</Calendar>")
                             .arg(mondayWith(range("25:00:00", "12:00:00"))))
        + withTasks(plainTask(1, QStringLiteral("A")), kTwoOnCalendarFive)));
    ASSERT_TRUE(shared.ok) << shared.error.toStdString();
    // Ann and Bob have the UIDs 1 and 2 and both follow calendar 5. Each one's calendar is read
    // through the resource itself, so a loss in either of them would show.
    for (qint64 id : {1, 2}) {
        const ResourceProtocolGSME *resource = shared.document->project()->resourceFromID(id);
        ASSERT_TRUE(resource && resource->calendar()) << id;
        // Night's Monday was written with 25:00 to 12:00 in front of its normal hours; with that
        // range dropped it is the plain week again.
        EXPECT_EQ(factsOf(*resource->calendar()).weekdays, week) << describe(factsOf(*resource->calendar()));
    }
    // The count of 1 and the full stop right after the closing quote show that the range is told
    // once, although two resources lead to it; a second mention would raise the count or lengthen
    // the list.
    EXPECT_TRUE(shared.notice.contains(QStringLiteral("1 working time of a calendar could not be read and was left out: "
                                                      "\u201cNight, Monday: 25:00:00\u201312:00:00\u201d.")))
        << shared.notice.toStdString();
}

// An exception whose dates cannot be read is left out whole, the calendar's other exceptions kept, and
// the notice names the calendar, the exception and the dates it could not read as the file writes
// them, once for a calendar that several resources follow.
TEST(MSPImportNotice, ExceptionsWhoseDatesCannotBeReadAreLeftOutAndTold)
{
    // Whole notice lines are compared here too, so the locale is fixed as in the test above.
    const testsupport::ZoneAndLocale english{QLocale::c()};
    // A null date leaves its element out; the cases use this for an exception with a start only.
    const auto period = [](const char *from, const char *to) {
        return fromTo("TimePeriod", "FromDate", from, "ToDate", to);
    };
    // A day or span without work. The null name is for the case in which the notice has to fall
    // back on the exception's start date to say which one it means.
    const auto dayOff = [](const char *name, const QString &period) {
        return QStringLiteral("<Exception>%1%2<DayWorking>0</DayWorking></Exception>")
            .arg(name ? QStringLiteral("<Name>%1</Name>").arg(QString::fromLatin1(name)) : QString(), period);
    };
    // Whit Monday off, as written, then the exception of the case.
    const QString whitMonday = dayOff("Whit Monday", period("2024-05-20T00:00:00", "2024-05-20T23:59:00"));
    // Standard gets UID 1 and any other name UID 5, which fits the project calendar set in
    // projectOn and the resources of kTwoOnCalendarFive. A file can therefore hold one calendar
    // besides Standard; a third would repeat UID 5. Whit Monday is written first in each calendar,
    // as the exception that must survive.
    const auto calendar = [&](const char *name, const QString &exception) {
        return QStringLiteral("<Calendar><UID>%1</UID><Name>%2</Name><IsBaseCalendar>1</IsBaseCalendar>%3"
                              "<Exceptions>%4%5</Exceptions></Calendar>")
            .arg(QString::fromLatin1(name) == QStringLiteral("Standard") ? 1 : 5)
            .arg(QString::fromLatin1(name), kWeek, whitMonday, exception);
    };
    // Makes the calendar of UID 1 the project's and adds one plain task; resources, when given,
    // follow the tasks.
    const auto projectOn = [](const QString &calendars, const QString &resources = QString()) {
        return QStringLiteral("<CalendarUID>1</CalendarUID><Calendars>%1</Calendars>").arg(calendars)
               + withTasks(plainTask(1, QStringLiteral("A")), resources);
    };
    // 20 May 2024, the day off that stays when the exception of the case is left out.
    const QList<CalendarDay> whitMondayOnly{CalendarDay{2024, 5, 20}};
    // The notice names only the dates it could not read. With 2024-02-28 to 2024-02-30 the start
    // is good, so it serves to name the exception, and only the end is told as unreadable,
    // February 2024 having 29 days. When both are unreadable, both are listed. An exception with a
    // good start and no end is kept as a single day off.
    const struct Case
    {
        const char *name;
        // Empty for the old-style case, whose dated day is not an exception element but is put
        // among the week days in the loop below.
        QString exception;
        const char *named; // none when nothing is left out
        // The days off the project calendar must have afterwards: Whit Monday alone when the
        // exception was dropped, 21 May as well when it was kept.
        QList<CalendarDay> restDays;
    } cases[] = {
        {"start that is no date", dayOff("Fair", period("bogus", "2024-05-21T23:59:00")),
         "Standard, exception Fair: bogus", whitMondayOnly},
        {"end past the month's days", dayOff(nullptr, period("2024-02-28T00:00:00", "2024-02-30T23:59:00")),
         "Standard, exception from 2024-02-28: 2024-02-30T23:59:00", whitMondayOnly},
        {"end with no time of day that is no date", dayOff("Fair", period("2024-05-21T00:00:00", "2024-13-01")),
         "Standard, exception Fair: 2024-13-01", whitMondayOnly},
        {"neither date readable", dayOff("Fair", period("soon", "later")), "Standard, exception Fair: soon, later",
         whitMondayOnly},
        {"one readable date only", dayOff("Fair", period("2024-05-21T00:00:00", nullptr)), nullptr,
         {CalendarDay{2024, 5, 20}, CalendarDay{2024, 5, 21}}},
        {"old-style dated week day",
         QString(), "Standard, exception from 21.05.2024: 21.05.2024", whitMondayOnly},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Not const, because the old-style case still edits it. With an empty exception the
        // calendar holds Whit Monday as its only exception element.
        QString standard = calendar("Standard", c.exception);
        // An empty exception text marks the old-style case. Its day is written as 21.05.2024,
        // which is not read as a date, so the notice shows that text twice: once to name the
        // exception and once as the date it could not read.
        if (c.exception.isEmpty()) {
            // Older writers keep a dated day as a week day of type 0.
            standard.replace(QStringLiteral("</WeekDays>"),
                             QStringLiteral("<WeekDay><DayType>0</DayType><DayWorking>0</DayWorking>%1</WeekDay>"
                                            "</WeekDays>")
                                 .arg(period("21.05.2024", nullptr)));
        }
        const Imported imported = import(projectFile(projectOn(standard)));
        ASSERT_TRUE(imported.ok) << imported.error.toStdString();
        const CalendarFacts facts = factsOf(*imported.document->projectSettings()->calendar());
        // Compares the full list, so both a lost Whit Monday and a day wrongly made from an
        // unreadable date fail the case.
        EXPECT_EQ(facts.restDays, c.restDays) << describe(facts);
        // As with the working times, a telling case needs its exact line, and the one case that
        // keeps its exception may not have the word "exception" anywhere in the notice.
        if (c.named)
            EXPECT_TRUE(imported.notice.split(QLatin1Char('\n'))
                            .contains(QStringLiteral("1 calendar exception had dates that could not be read and was "
                                                     "left out: \u201c%1\u201d.")
                                          .arg(QString::fromUtf8(c.named))))
                << imported.notice.toStdString();
        else
            EXPECT_FALSE(imported.notice.contains(QStringLiteral("exception"))) << imported.notice.toStdString();
    }

    // Two resources on one calendar of their own: both keep the rest of it, and it is told once.
    const Imported shared = import(projectFile(projectOn(
        calendar("Standard", QString()) + calendar("Night", dayOff("Fair", period("someday", "2024-05-21T23:59:00"))),
        kTwoOnCalendarFive)));
    ASSERT_TRUE(shared.ok) << shared.error.toStdString();
    // Both resources follow Night, whose Fair exception starts on "someday". Night carries Whit
    // Monday as well, so each of them must have that one day off and no other.
    for (qint64 id : {1, 2}) {
        const ResourceProtocolGSME *resource = shared.document->project()->resourceFromID(id);
        ASSERT_TRUE(resource && resource->calendar()) << id;
        EXPECT_EQ(factsOf(*resource->calendar()).restDays, whitMondayOnly) << describe(factsOf(*resource->calendar()));
    }
    // Compared as a whole line with a count of 1, so the same exception told again for the second
    // resource would fail.
    EXPECT_TRUE(shared.notice.split(QLatin1Char('\n'))
                    .contains(QStringLiteral("1 calendar exception had dates that could not be read and was left out: "
                                             "\u201cNight, exception Fair: someday\u201d.")))
        << shared.notice.toStdString();
}

// Two loops in one file: each loses the one link that closes it, and both are told.
TEST(MSPImportNotice, AFileWithTwoLoopsTellsBothLinksLeftOut)
{
    // A and B follow each other, and so do C and D: four links in two separate loops. Leaving out
    // one link of each is enough to open both.
    const Imported imported = import(projectFile(withTasks(
        plainTask(1, QStringLiteral("A"), link(2)) + plainTask(2, QStringLiteral("B"), link(1))
        + plainTask(3, QStringLiteral("C"), link(4)) + plainTask(4, QStringLiteral("D"), link(3)))));
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    EXPECT_TRUE(imported.notice.startsWith(QStringLiteral("2 links would have closed loops and were left out: ")))
        << imported.notice.toStdString();
    const QStringList links = linksOf(*imported.document->project());
    // Two of the four links remain. The loop below finds out which, since the test does not settle
    // which link of a loop has to go.
    EXPECT_EQ(links.size(), 2);
    for (const QString &kept : links) {
        // The link told as left out is the other one of its loop.
        const QStringList ends = kept.split(QStringLiteral(" -> "));
        // The ends are swapped on purpose: if "A -> B" was kept, the notice must name "B to A" as
        // left out. If both kept links came from one loop, each would have to be told as left out
        // too, and the check would fail.
        EXPECT_TRUE(imported.notice.contains(QStringLiteral("\u201c%1 to %2\u201d").arg(ends[1], ends[0])))
            << imported.notice.toStdString();
    }
}

// Many changes of one kind: the first few are named, the rest counted.
TEST(MSPImportNotice, ManyOfAKindNameTheFirstFew)
{
    QString tasks;
    // The UIDs run from -1 to -8. A negative UID cannot be kept, so this gives eight changes of
    // the same kind.
    for (int i = 1; i <= 8; ++i)
        tasks += plainTask(-i, QStringLiteral("Minus %1").arg(i));
    const Imported imported = import(projectFile(withTasks(tasks)));
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    EXPECT_TRUE(imported.notice.startsWith(QStringLiteral("8 tasks had UIDs"))) << imported.notice.toStdString();
    // The limit lies between the fifth and the sixth name: five are named, and 8 - 5 leaves the "3
    // more" checked below.
    EXPECT_TRUE(imported.notice.contains(QStringLiteral("\u201cMinus 5\u201d"))) << imported.notice.toStdString();
    EXPECT_FALSE(imported.notice.contains(QStringLiteral("\u201cMinus 6\u201d"))) << imported.notice.toStdString();
    // The notice must also end here, so the eight UIDs may cause no line of another kind after
    // this one.
    EXPECT_TRUE(imported.notice.endsWith(QStringLiteral(" and 3 more."))) << imported.notice.toStdString();
}

// UIDs of any width: the plan keeps what a package holds and renumbers the rest, and whatever it holds
// is saved and opens again with every task, its outline and every link.
TEST(MSPImportIdentifiers, EveryTaskAndLinkSurvivesSaveAndReopen)
{
    // Used to build UIDs on both sides of the 32-bit limits. For example 1, 2^32 + 1 and 2 * 2^32
    // + 1 all have 1 in their low 32 bits; code that kept only those bits would take three tasks
    // for one.
    constexpr qint64 k31 = qint64(1) << 31;
    constexpr qint64 k32 = qint64(1) << 32;
    const qint64 largest = std::numeric_limits<qint64>::max();
    // A UID is renumbered when it is negative, above largestKeptUID() or already taken by an
    // earlier task. In the repeated case 7, 7, 2^32 + 7, 2^32 + 7 the first bearer of each number
    // keeps it and the second is renumbered, which makes 2. In the case around 2^31 only the
    // negative one changes.
    const struct Case
    {
        const char *name;
        QList<qint64> uids; // the first is a summary holding the others
        // How many tasks the notice must report as renumbered; 0 means that it may not mention
        // UIDs at all.
        int renumbered;
    } cases[] = {
        {"small", {0, 1, 2}, 0},
        {"around 2^31", {k31 - 1, k31, -k31}, 1},
        {"alike in the low 32 bits", {1, k32 + 1, 2 * k32 + 1}, 0},
        {"the largest 64-bit UID", {5, largest, largest - 1}, 2},
        {"past half of what a package holds", {3, mspimport::largestKeptUID() + 1, mspimport::largestKeptUID()}, 1},
        {"repeated", {7, 7, k32 + 7, k32 + 7}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QString tasks;
        QStringList expectedLinks;
        // Tasks are titled by position, T0, T1 and so on, so they can be recognised after
        // renumbering. T0 has outline level 1 and the others level 2, which puts them all inside
        // T0.
        for (qsizetype i = 0; i < c.uids.size(); ++i) {
            const QString name = QStringLiteral("T%1").arg(i);
            QString more = QStringLiteral("<OutlineLevel>%1</OutlineLevel>").arg(i == 0 ? 1 : 2);
            if (i >= 2) {
                // Each task after the first member follows the task that holds the previous member's UID
                // first in the file.
                const qsizetype bearer = c.uids.indexOf(c.uids[i - 1]);
                // A link gives only a UID, and when tasks share one it means the first of them. In
                // the repeated case T2 names UID 7, the number of T1 but first held by T0, so the
                // link expected is "T0 -> T2"; T3 names 2^32 + 7 and gets "T2 -> T3".
                more += link(c.uids[i - 1]);
                expectedLinks.append(QStringLiteral("T%1 -> %2").arg(bearer).arg(name));
            }
            // The ID is the position counted from 1, not the UID as in plainTask, so IDs stay
            // small and distinct while the UIDs are huge or repeated.
            tasks += QStringLiteral("<Task><UID>%1</UID><ID>%2</ID><Name>%3</Name><Start>2024-05-06T08:00:00</Start>"
                                    "<Duration>PT8H0M0S</Duration>%4</Task>")
                         .arg(c.uids[i])
                         .arg(i + 1)
                         .arg(name, more);
        }
        expectedLinks.removeDuplicates();
        // T0 is the group that holds the others, and a link from a group to what it holds is left
        // out by the import. In the repeated case this drops "T0 -> T2" and leaves "T2 -> T3".
        expectedLinks.removeIf([](const QString &text) { return text.startsWith(QStringLiteral("T0 ")); });
        // linksOf returns its list sorted, so this one must be sorted too before they are
        // compared.
        expectedLinks.sort();
        Imported imported = import(projectFile(withTasks(tasks)));
        ASSERT_TRUE(imported.ok) << imported.error.toStdString();
        // The text stops at "task", so it fits both "1 task had" and "2 tasks had". It must open
        // the notice, ahead of any line about a link that was left out.
        if (c.renumbered > 0)
            EXPECT_TRUE(imported.notice.startsWith(QStringLiteral("%1 task").arg(c.renumbered))) << imported.notice.toStdString();
        else
            EXPECT_FALSE(imported.notice.contains(QStringLiteral("UID"))) << imported.notice.toStdString();

        QTemporaryDir dir;
        const QString package = dir.filePath(QStringLiteral("Plan.vpj"));
        QString error;
        ASSERT_TRUE(imported.document->saveToURL(package, &error)) << error.toStdString();
        // A new document that gets everything from the package, so nothing that only the imported
        // document held in memory can make the checks below pass.
        VLDocument reopened;
        ASSERT_TRUE(reopened.readFromURL(package, &error)) << error.toStdString();
        const Project &project = *reopened.project();
        ASSERT_EQ(titlesOf(project), titlesOf(*imported.document->project()));
        // Titles equal on both sides would not show a task lost during the import itself, so the
        // count is also held against the number of tasks written to the file.
        EXPECT_EQ(project.allTasks().size(), size_t(c.uids.size()));
        EXPECT_EQ(linksOf(project), expectedLinks);
        // Looked up by title, which does not depend on the numbers the tasks ended up with. The
        // pointer belongs to the reopened document and is valid as long as that document is.
        const TaskProtocolMTG *summary = nullptr;
        for (const auto &[id, task] : project.allTasks()) {
            if (task->title() == QStringLiteral("T0"))
                summary = task.get();
        }
        // Ends the test before the cast to Group below, which is right only for a task that is a
        // group.
        ASSERT_TRUE(summary && summary->isGroup());
        EXPECT_EQ(static_cast<const Group *>(summary)->children().size(), qsizetype(c.uids.size() - 1));
        for (const auto &[id, task] : project.allTasks()) {
            // The key a task is stored under and the ID it carries must agree; renumbering that
            // changed only one of them would show here.
            EXPECT_EQ(task->uniqueID(), id);
            if (task.get() != summary) {
                EXPECT_EQ(task->father(), summary->uniqueID()) << task->title().toStdString();
            }
        }
        // Saved again as it opened, it opens again.
        const QString again = dir.filePath(QStringLiteral("Again.vpj"));
        // This saves the reopened document, not the imported one, and so checks that what was read
        // from the package is enough to write a full package again.
        ASSERT_TRUE(reopened.saveToURL(again, &error)) << error.toStdString();
        VLDocument third;
        ASSERT_TRUE(third.readFromURL(again, &error)) << error.toStdString();
        EXPECT_EQ(linksOf(*third.project()), expectedLinks);
    }
}

// Names, notes and calendar names of the file get the lengths typed texts have; what is cut is told.
// A cut never splits a character in two.
TEST(MSPImportTexts, LongTextsAreCutToTheirBoundsAndTold)
{
    // QString counts UTF-16 units, and the emoji takes two. With kName - 1 letters before it, a
    // plain cut at kName would keep the first half of the emoji and lose the second. The cut must
    // step back by one, which leaves the kName - 1 letters expected below.
    const QString longName = QString(TextBounds::kName - 1, QLatin1Char('a')) + QString::fromUtf8("\U0001F600") + QStringLiteral("tail");
    // A few megabytes past the bound of notes.
    const QString longNotes = QString(TextBounds::kLongText + 3 * 1024 * 1024, QLatin1Char('x'));
    const QString longResource = QString(TextBounds::kName + 50, QLatin1Char('r'));
    // One unit over the bound, the smallest excess that has to be cut. The name goes to calendar
    // 2, which is based on calendar 1 and followed by the resource.
    const QString longCalendar = QString(TextBounds::kName + 1, QLatin1Char('c'));
    const QString children =
        QStringLiteral("<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><Name>Standard</Name>"
                       "<IsBaseCalendar>1</IsBaseCalendar>%1</Calendar><Calendar><UID>2</UID><Name>%2</Name>"
                       "<IsBaseCalendar>0</IsBaseCalendar><BaseCalendarUID>1</BaseCalendarUID>%1</Calendar></Calendars>")
            .arg(kWeek, longCalendar)
        + withTasks(plainTask(1, longName, QStringLiteral("<Notes>%1</Notes>").arg(longNotes)) + plainTask(2, QStringLiteral("Short")),
                    QStringLiteral("<Resources><Resource><UID>1</UID><ID>1</ID><Name>%1</Name><Type>1</Type>"
                                   "<CalendarUID>2</CalendarUID><Notes>%2</Notes></Resource></Resources>")
                        .arg(longResource, longNotes));
    const Imported imported = import(projectFile(children));
    ASSERT_TRUE(imported.ok) << imported.error.toStdString();
    const Project &project = *imported.document->project();
    const TaskProtocolMTG *task = project.taskFromID(1);
    ASSERT_TRUE(task);
    // Compared as a whole text, since a length alone would not show whether half an emoji was left
    // at the end.
    EXPECT_EQ(task->title(), QString(TextBounds::kName - 1, QLatin1Char('a')));
    EXPECT_EQ(task->notes().size(), TextBounds::kLongText);
    // The second task's name is within the bound and must come through unchanged.
    EXPECT_EQ(project.taskFromID(2)->title(), QStringLiteral("Short"));
    const ResourceProtocolGSME *resource = project.resourceFromID(1);
    ASSERT_TRUE(resource);
    EXPECT_EQ(resource->title().size(), TextBounds::kName);
    EXPECT_EQ(resource->notes().size(), TextBounds::kLongText);
    ASSERT_TRUE(resource->calendar());
    // The calendar's name is read through the resource that follows it, so this also depends on
    // the resource having a calendar, asserted just above.
    EXPECT_EQ(resource->calendar()->title().size(), TextBounds::kName);
    // Five texts: the task's name and notes, the resource's name and notes, and the calendar's
    // name. Failure messages print only the first 400 characters of the notice.
    EXPECT_TRUE(imported.notice.startsWith(QStringLiteral("5 texts were longer than a plan holds and were cut: ")))
        << imported.notice.left(400).toStdString();
    EXPECT_TRUE(imported.notice.contains(QStringLiteral("the notes of "))) << imported.notice.left(400).toStdString();
    // The notes are megabytes long even after the cut, so a notice that quoted the texts in full
    // would go far beyond this limit.
    EXPECT_LT(imported.notice.size(), 1000);
}

// The log names the years a replaced project calendar was judged on from the plan's first day on its
// own clock: east of UTC a plan that starts on New Year's morning starts in that year, not the last.
TEST(MSPImportNotice, AReplacedCalendarsYearsStartWithThePlansOwnYear)
{
    // Tokyo is nine hours ahead of UTC, so 08:00 on 1 January 2026 there is 23:00 on 31 December
    // 2025 in UTC. A year taken from the UTC time would be 2025.
    const testsupport::ZoneAndLocale tokyo("Asia/Tokyo");
    // Every day from 2000 to 2199 is off, so the calendar has no working time in any year from the
    // plan's start on and has to be replaced.
    const QString shut = QStringLiteral(
                             "<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><Name>Shut</Name>"
                             "<IsBaseCalendar>1</IsBaseCalendar>%1<Exceptions><Exception><TimePeriod>"
                             "<FromDate>2000-01-01T00:00:00</FromDate><ToDate>2199-12-31T23:59:00</ToDate></TimePeriod>"
                             "<DayWorking>0</DayWorking></Exception></Exceptions></Calendar></Calendars>")
                             .arg(kWeek);
    QStringList log;
    // Goes through importBytes, which takes a list for the log; the import function above returns
    // the notice but no log. The second argument of projectFile sets the start that the expected
    // years depend on.
    importBytes(projectFile(shut + withTasks(plainTask(1, QStringLiteral("A"))), QStringLiteral("2026-01-01T08:00:00")),
                &log);
    // The whole entry is compared. Its first year must be the 2026 of the local start, and its
    // last is 2199, where the exception ends as well.
    EXPECT_TRUE(log.contains(QStringLiteral("The project calendar 'Shut' has no working time in the years 2026 to 2199; "
                                            "the standard calendar is used instead.")))
        << log.join(QLatin1Char('\n')).toStdString();
}
