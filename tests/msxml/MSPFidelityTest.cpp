// What other tools mean by the file's values: material quantities and prices, lag and duration formats,
// constraints and manual tasks, null tasks, derived project calendars, and files that reach far.

#include "ConversionTestSupport.h"

#include "model/Materials.h"
#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "msxml/MSPDateTime.h"
#include "msxml/XMLProjectDocument.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Task.h"
#include "worktime/VLCalendar.h"

#include <QXmlStreamReader>

#include <cmath>
#include <map>
#include <string>

using namespace msxmltest;

namespace {

// Monday 6 May 2024, 08:00; the default calendar works 08:00-12:00 and 13:00-17:00 on weekdays.
constexpr double kHour = 3600.0;
constexpr double kDay = 8 * kHour;

Date at(const char *text)
{
    return *MSPDateTime::date(QString::fromLatin1(text));
}

bool logHas(const QStringList &log, const QString &part)
{
    return std::any_of(log.cbegin(), log.cend(), [&](const QString &line) { return line.contains(part); });
}

QString joined(const QStringList &log)
{
    return log.join(QLatin1Char('\n'));
}

// The file written for a document, read back.
std::shared_ptr<MSPProject> roundTrip(VLDocument *document, QByteArray *text = nullptr)
{
    std::shared_ptr<MSPProject> tree = MSPProject::exportProject(document);
    XMLProjectDocument writer;
    QString error;
    const QByteArray bytes = writer.exportText(tree, Date::now(), &error);
    EXPECT_FALSE(bytes.isEmpty()) << error.toStdString();
    if (text)
        *text = bytes;
    return MSPProject::fromXml(bytes, &error);
}

TEST(MSPFidelity, MaterialUnitsAreQuantitiesAndStandardRateIsThePricePerUnit)
{
    const struct
    {
        const char *name;
        const char *resource;
        const char *units;
        double importedUnits;
        double costToUse;
        double costPerHour;
    } cases[] = {
        {"material: 5 t at 12.5 a ton", "<Type>0</Type><StandardRate>12.5</StandardRate><CostPerUse>0</CostPerUse>", "5", 5, 12.5, 0},
        {"material without a price", "<Type>0</Type>", "0.25", 0.25, 0, 0},
        {"work resource: a share and an hourly rate", "<Type>1</Type><MaxUnits>1</MaxUnits><StandardRate>40</StandardRate><CostPerUse>1250</CostPerUse>",
         "0.5", 50, 12.5, 40},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QStringLiteral(
                                 "<Tasks><Task><UID>1</UID><ID>1</ID><Name>Pour</Name><Duration>PT8H0M0S</Duration>"
                                 "<Start>2024-05-06T08:00:00</Start></Task></Tasks>"
                                 "<Resources><Resource><UID>3</UID><Name>R</Name>%1</Resource></Resources>"
                                 "<Assignments><Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>3</ResourceUID>"
                                 "<Units>%2</Units></Assignment></Assignments>")
                                 .arg(QString::fromLatin1(c.resource), QString::fromLatin1(c.units));
        const auto document = importBytes(projectFile(file));
        Project *project = document->project();
        ASSERT_TRUE(project);
        const TaskProtocolMTG *task = project->taskFromID(1);
        ResourceProtocolGSME *resource = project->resourceFromID(3);
        ASSERT_TRUE(task && resource);
        EXPECT_DOUBLE_EQ(task->resources().value(3), c.importedUnits);
        EXPECT_DOUBLE_EQ(resource->costToUse(), c.costToUse);
        EXPECT_DOUBLE_EQ(resource->costPerHour(), c.costPerHour);

        // Written back the same way.
        const std::shared_ptr<MSPProject> back = roundTrip(document.get());
        ASSERT_TRUE(back && back->pResources && back->pAssignments);
        const MSPResource &written = *back->pResources->pResource.last();
        const MSPAssignment &assignment = *back->pAssignments->pAssignment.first();
        EXPECT_DOUBLE_EQ(assignment.pUnits.value_or(-1), QString::fromLatin1(c.units).toDouble());
        if (resource->resourceType() == ResourceProtocolGSME::kMaterialResource) {
            EXPECT_EQ(written.pStandardRate, c.costToUse != 0 ? std::optional<double>(c.costToUse) : std::nullopt);
            EXPECT_FALSE(written.pCostPerUse);
            EXPECT_FALSE(written.pMaxUnits);
        } else {
            EXPECT_EQ(written.pStandardRate, std::optional<double>(c.costPerHour));
            EXPECT_EQ(written.pCostPerUse, std::optional<double>(c.costToUse * 100));
        }
    }
    // A material's cost for its task is its quantity times its price.
    const auto document = importBytes(projectFile(QStringLiteral(
        "<Tasks><Task><UID>1</UID><ID>1</ID><Name>Pour</Name><Duration>PT8H0M0S</Duration></Task></Tasks>"
        "<Resources><Resource><UID>3</UID><Name>Concrete</Name><Type>0</Type><StandardRate>80</StandardRate></Resource></Resources>"
        "<Assignments><Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>3</ResourceUID><Units>5</Units></Assignment></Assignments>")));
    EXPECT_DOUBLE_EQ(document->project()->resourceFromID(3)->costForTask(1), 400.0);
}

// A predecessor from Monday 08:00 to Tuesday 17:00 (two working days) and one successor whose link has
// the lag format under test.
QByteArray linkedPair(int type, qint64 linkLag, qint64 lagFormat)
{
    return projectFile(QStringLiteral(
                           "<Tasks><Task><UID>1</UID><ID>1</ID><Name>A</Name><Start>2024-05-06T08:00:00</Start>"
                           "<Finish>2024-05-07T17:00:00</Finish><Duration>PT16H0M0S</Duration></Task>"
                           "<Task><UID>2</UID><ID>2</ID><Name>B</Name><Start>2024-05-09T08:00:00</Start>"
                           "<Duration>PT8H0M0S</Duration><PredecessorLink><PredecessorUID>1</PredecessorUID>"
                           "<Type>%1</Type><LinkLag>%2</LinkLag><LagFormat>%3</LagFormat></PredecessorLink></Task></Tasks>")
                           .arg(type)
                           .arg(linkLag)
                           .arg(lagFormat));
}

TEST(MSPFidelity, EveryLagFormatBecomesWorkingTime)
{
    const struct
    {
        const char *name;
        int type; // file's link type
        qint64 linkLag;
        qint64 format;
        double lag;
        bool logged;
    } cases[] = {
        {"1 working day", 1, 4800, 7, kDay, false},
        {"1 working day, estimated", 1, 4800, 39, kDay, false},
        {"2 working hours", 1, 1200, 5, 2 * kHour, false},
        {"1 working week", 1, 24000, 9, 5 * kDay, false},
        {"30 working minutes", 1, 300, 3, 0.5 * kHour, false},
        {"1 elapsed day from Tuesday 17:00", 1, 14400, 8, kDay, true},
        {"1 elapsed day, estimated", 1, 14400, 40, kDay, true},
        {"2 elapsed days", 1, 28800, 8, 2 * kDay, true},
        {"1 elapsed hour after the working day", 1, 600, 6, 0, true},
        {"1 elapsed week", 1, 100800, 10, 5 * kDay, true},
        {"120 elapsed minutes", 1, 1200, 4, 0, true},
        {"an elapsed lead of 1 day", 1, -14400, 8, -kDay, true},
        {"start-to-start elapsed day from Monday 08:00", 3, 14400, 8, kDay, true},
        {"50 % of the predecessor", 1, 500, 19, kDay, true},
        {"25 % elapsed percent", 1, 250, 20, 0.5 * kDay, true},
        {"no format", 1, 4800, 0, kDay, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        const auto document = importBytes(linkedPair(c.type, c.linkLag, c.format), &log);
        const auto relations = relationsOf(*document->project());
        ASSERT_EQ(relations.size(), 1);
        EXPECT_NEAR(relations.first(), c.lag, 1.0);
        EXPECT_EQ(logHas(log, QStringLiteral("from task 1 to task 2 becomes")), c.logged) << joined(log).toStdString();
    }
    // The elapsed day places the successor where the file has it: Wednesday 17:00 is the end of the
    // working day, so it starts on Thursday.
    const auto document = importBytes(linkedPair(1, 14400, 8));
    EXPECT_EQ(document->project()->taskFromID(2)->startDate(), at("2024-05-09T08:00:00"));
}

TEST(MSPFidelity, ExportWritesALagFormatForEveryLinkInTheUnitItsTextShows)
{
    const struct
    {
        const char *name;
        qint64 linkLag;
        qint64 lagFormat;
    } cases[] = {
        {"no lag", 0, 7},
        {"one day", 4800, 7},
        {"a lead of two days", -9600, 7},
        {"two hours", 1200, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = importBytes(linkedPair(1, c.linkLag, 7));
        const std::shared_ptr<MSPProject> back = roundTrip(document.get());
        ASSERT_TRUE(back && back->pTasks);
        const MSPTask &successor = *back->pTasks->pTask.last();
        ASSERT_EQ(successor.pPredecessorLink.size(), 1);
        EXPECT_EQ(successor.pPredecessorLink.first()->pLagFormat, c.lagFormat);
        EXPECT_EQ(successor.pPredecessorLink.first()->pLinkLag.value_or(0), c.linkLag);
    }
}

TEST(MSPFidelity, ElapsedDurationsBecomeTheWorkingTimeBetweenStartAndFinish)
{
    const struct
    {
        const char *name;
        const char *start;
        const char *finish;
        const char *duration;
        qint64 format;
        double expected;
        bool logged;
    } cases[] = {
        {"working days", "2024-05-06T08:00:00", "2024-05-07T17:00:00", "PT16H0M0S", 7, 2 * kDay, false},
        {"estimated working days", "2024-05-06T08:00:00", "2024-05-07T17:00:00", "PT16H0M0S", 39, 2 * kDay, false},
        {"no format", "2024-05-06T08:00:00", "2024-05-07T17:00:00", "PT16H0M0S", 53, 2 * kDay, false},
        // 4.1 hours are 14,759.999999999998 seconds in binary.
        {"fractional hours", "2024-05-06T08:00:00", "2024-05-06T13:06:00", "PT4.1H", 7, 14760, false},
        {"one elapsed day", "2024-05-06T08:00:00", "2024-05-07T08:00:00", "PT24H0M0S", 8, kDay, true},
        {"three elapsed days over a weekend", "2024-05-10T08:00:00", "2024-05-13T08:00:00", "PT72H0M0S", 8, kDay, true},
        {"elapsed hours", "2024-05-06T10:00:00", "2024-05-06T14:00:00", "PT4H0M0S", 6, 3 * kHour, true},
        {"elapsed minutes", "2024-05-06T11:00:00", "2024-05-06T13:30:00", "PT2H30M0S", 4, 1.5 * kHour, true},
        {"elapsed weeks", "2024-05-06T08:00:00", "2024-05-13T08:00:00", "PT168H0M0S", 10, 5 * kDay, true},
        {"estimated elapsed days", "2024-05-06T08:00:00", "2024-05-07T08:00:00", "PT24H0M0S", 40, kDay, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        const auto document = importBytes(
            projectFile(QStringLiteral("<Tasks><Task><UID>1</UID><ID>1</ID><Name>A</Name><Start>%1</Start><Finish>%2</Finish>"
                                       "<Duration>%3</Duration><DurationFormat>%4</DurationFormat>"
                                       "<ConstraintType>4</ConstraintType><ConstraintDate>%1</ConstraintDate></Task></Tasks>")
                            .arg(QString::fromLatin1(c.start), QString::fromLatin1(c.finish), QString::fromLatin1(c.duration))
                            .arg(c.format)),
            &log);
        const TaskProtocolMTG *task = document->project()->taskFromID(1);
        ASSERT_TRUE(task);
        EXPECT_DOUBLE_EQ(task->duration(), c.expected) << joined(log).toStdString();
        EXPECT_EQ(logHas(log, QStringLiteral("elapsed duration")), c.logged) << joined(log).toStdString();
    }
}

// One unlinked task on Wednesday and one linked to a two-day predecessor, each with the constraint under
// test; the project plans forward from Monday.
TEST(MSPFidelity, ConstraintTypesAndManualTasksKeepTheFilesDates)
{
    const struct
    {
        const char *name;
        const char *fields;
        bool linked;
        const char *expectedStart;
        bool pinned;
        bool logged;
    } cases[] = {
        {"as soon as possible with a date", "<ConstraintType>0</ConstraintType><ConstraintDate>2024-05-08T08:00:00</ConstraintDate>", false, "2024-05-08T08:00:00", true, false},
        {"as soon as possible, no date", "<ConstraintType>0</ConstraintType>", false, "2024-05-06T08:00:00", false, false},
        {"as late as possible", "<ConstraintType>1</ConstraintType><ConstraintDate>2024-05-08T08:00:00</ConstraintDate>", false, "2024-05-08T08:00:00", true, true},
        {"must start on", "<ConstraintType>2</ConstraintType><ConstraintDate>2024-05-08T08:00:00</ConstraintDate>", false, "2024-05-08T08:00:00", true, false},
        {"must finish on", "<ConstraintType>3</ConstraintType><ConstraintDate>2024-05-08T17:00:00</ConstraintDate>", false, "2024-05-08T08:00:00", true, false},
        {"start no earlier than", "<ConstraintType>4</ConstraintType><ConstraintDate>2024-05-08T08:00:00</ConstraintDate>", false, "2024-05-08T08:00:00", true, false},
        {"start no later than", "<ConstraintType>5</ConstraintType><ConstraintDate>2024-05-08T08:00:00</ConstraintDate>", false, "2024-05-08T08:00:00", true, true},
        {"finish no earlier than", "<ConstraintType>6</ConstraintType><ConstraintDate>2024-05-08T17:00:00</ConstraintDate>", false, "2024-05-08T08:00:00", true, true},
        {"finish no later than", "<ConstraintType>7</ConstraintType><ConstraintDate>2024-05-08T17:00:00</ConstraintDate>", false, "2024-05-08T08:00:00", true, true},
        {"manual", "<Manual>1</Manual>", false, "2024-05-08T08:00:00", true, false},
        {"linked, start no earlier than a later day", "<ConstraintType>4</ConstraintType><ConstraintDate>2024-05-10T08:00:00</ConstraintDate>", true, "2024-05-10T08:00:00", true, false},
        {"linked, start no earlier than, links later", "<ConstraintType>4</ConstraintType><ConstraintDate>2024-05-06T08:00:00</ConstraintDate>", true, "2024-05-08T08:00:00", false, true},
        {"linked, finish no earlier than", "<ConstraintType>6</ConstraintType><ConstraintDate>2024-05-08T17:00:00</ConstraintDate>", true, "2024-05-08T08:00:00", false, true},
        {"linked, manual a day after its links", "<Manual>1</Manual>", true, "2024-05-09T08:00:00", true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString start = QString::fromLatin1(c.expectedStart);
        const QString link = c.linked ? QStringLiteral("<PredecessorLink><PredecessorUID>1</PredecessorUID><Type>1</Type></PredecessorLink>")
                                      : QString();
        QStringList log;
        const auto document = importBytes(
            projectFile(QStringLiteral("<Tasks><Task><UID>1</UID><ID>1</ID><Name>A</Name><Start>2024-05-06T08:00:00</Start>"
                                       "<Duration>PT16H0M0S</Duration></Task>"
                                       "<Task><UID>2</UID><ID>2</ID><Name>B</Name><Start>%1</Start><Duration>PT8H0M0S</Duration>%2%3</Task></Tasks>")
                            .arg(start, QString::fromLatin1(c.fields), link)),
            &log);
        Project *project = document->project();
        TaskProtocolMTG *task = project->taskFromID(2);
        ASSERT_TRUE(task);
        EXPECT_EQ(task->startDate(), at(c.expectedStart));
        EXPECT_EQ(task->isStartDateConstant(), c.pinned);
        EXPECT_EQ(logHas(log, QStringLiteral("'B'")), c.logged) << joined(log).toStdString();

        // Written with a constraint when pinned, and read back at the same dates.
        const std::shared_ptr<MSPProject> back = roundTrip(document.get());
        ASSERT_TRUE(back);
        const MSPTask &written = *back->pTasks->pTask.last();
        EXPECT_EQ(written.pConstraintType.has_value(), c.pinned);
        if (c.pinned) {
            EXPECT_EQ(written.pConstraintType, 4);
            EXPECT_EQ(written.pConstraintDate, MSPDateTime::dateText(*task->startDate()));
        }
        const auto again = importTree(*back);
        EXPECT_EQ(again->project()->taskFromID(2)->startDate(), task->startDate());
        EXPECT_EQ(again->project()->taskFromID(2)->endDate(), task->endDate());
    }
}

TEST(MSPFidelity, BackwardPlansWriteFinishNoLaterThan)
{
    const auto document = importBytes(projectFile(QStringLiteral(
        "<ScheduleFromStart>0</ScheduleFromStart><Tasks><Task><UID>1</UID><ID>1</ID><Name>A</Name>"
        "<Start>2024-05-08T08:00:00</Start><Finish>2024-05-08T17:00:00</Finish><Duration>PT8H0M0S</Duration>"
        "<ConstraintType>7</ConstraintType><ConstraintDate>2024-05-08T17:00:00</ConstraintDate></Task></Tasks>")));
    TaskProtocolMTG *task = document->project()->taskFromID(1);
    ASSERT_TRUE(task);
    EXPECT_TRUE(task->isStartDateConstant());
    EXPECT_EQ(task->startDate(), at("2024-05-08T08:00:00"));
    const std::shared_ptr<MSPProject> back = roundTrip(document.get());
    const MSPTask &written = *back->pTasks->pTask.last();
    EXPECT_EQ(written.pConstraintType, 7);
    EXPECT_EQ(written.pConstraintDate, MSPDateTime::dateText(*task->endDate()));
}

TEST(MSPFidelity, NullTasksAreLeftOutAndCounted)
{
    QStringList log;
    const auto document = importBytes(projectFile(QStringLiteral(
                                          "<Tasks><Task><UID>1</UID><ID>1</ID><Name>Phase</Name><OutlineLevel>1</OutlineLevel>"
                                          "<Summary>1</Summary></Task>"
                                          "<Task><UID>2</UID><ID>2</ID><IsNull>1</IsNull><OutlineLevel>0</OutlineLevel></Task>"
                                          "<Task><UID>3</UID><ID>3</ID><Name>Work</Name><OutlineLevel>2</OutlineLevel>"
                                          "<Duration>PT8H0M0S</Duration></Task>"
                                          "<Task><UID>4</UID><ID>4</ID><IsNull>1</IsNull></Task></Tasks>")),
                                      &log);
    Project *project = document->project();
    EXPECT_EQ(project->allTasks().size(), 2u);
    EXPECT_FALSE(project->taskFromID(2));
    EXPECT_FALSE(project->taskFromID(4));
    ASSERT_TRUE(project->taskFromID(3));
    EXPECT_EQ(project->taskFromID(3)->father(), 1);
    EXPECT_TRUE(logHas(log, QStringLiteral("2 blank rows"))) << joined(log).toStdString();
    EXPECT_GE(project->taskCurID(), 5);
}

TEST(MSPFidelity, ADerivedProjectCalendarKeepsItsBaseWeekAndItsExceptions)
{
    QStringList log;
    const auto document = importBytes(
        projectFile(QStringLiteral(
            "<CalendarUID>5</CalendarUID><Calendars>"
            "<Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar><WeekDays>"
            "<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>07:00:00</FromTime>"
            "<ToTime>15:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>"
            "<WeekDay><DayType>3</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>07:00:00</FromTime>"
            "<ToTime>15:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay></WeekDays>"
            "<Exceptions><Exception><TimePeriod><FromDate>2024-05-20T00:00:00</FromDate><ToDate>2024-05-20T23:59:00</ToDate>"
            "</TimePeriod><DayWorking>0</DayWorking></Exception></Exceptions></Calendar>"
            "<Calendar><UID>5</UID><Name>Site</Name><IsBaseCalendar>0</IsBaseCalendar><BaseCalendarUID>1</BaseCalendarUID>"
            "<WeekDays><WeekDay><DayType>3</DayType><DayWorking>0</DayWorking></WeekDay></WeekDays>"
            "<Exceptions><Exception><TimePeriod><FromDate>2024-05-13T00:00:00</FromDate><ToDate>2024-05-13T23:59:00</ToDate>"
            "</TimePeriod><DayWorking>0</DayWorking></Exception></Exceptions></Calendar>"
            "<Calendar><UID>7</UID><Name>Night</Name><IsBaseCalendar>1</IsBaseCalendar><WeekDays><WeekDay><DayType>1</DayType>"
            "<DayWorking>0</DayWorking></WeekDay></WeekDays></Calendar></Calendars>"
            "<Tasks><Task><UID>1</UID><ID>1</ID><Name>A</Name><Duration>PT8H0M0S</Duration><CalendarUID>7</CalendarUID></Task></Tasks>"
            "<Resources><Resource><UID>1</UID><Name>Ann</Name><Type>1</Type><CalendarUID>7</CalendarUID></Resource></Resources>")),
        &log);
    const VLCalendar &calendar = *document->projectSettings()->calendar();
    const VLCalendar::WeeklyPlan &plan = calendar.workingPlanCalendar();
    EXPECT_TRUE(plan.contains(2)) << "Monday comes from the base calendar";
    EXPECT_FALSE(plan.contains(3)) << "the calendar's own Tuesday is not working";
    EXPECT_TRUE(calendar.restDays().contains(CalendarDay::fromQDate(QDate(2024, 5, 13))));
    EXPECT_TRUE(calendar.restDays().contains(CalendarDay::fromQDate(QDate(2024, 5, 20))));
    EXPECT_TRUE(logHas(log, QStringLiteral("Task 'A' follows the calendar 'Night'"))) << joined(log).toStdString();
    EXPECT_TRUE(logHas(log, QStringLiteral("Resource 'Ann' follows the calendar 'Night'"))) << joined(log).toStdString();
}

TEST(MSPFidelity, DerivedProjectCalendarsWithoutAWeekFallBackOrInherit)
{
    const QString base = QStringLiteral(
        "<Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar><WeekDays>"
        "<WeekDay><DayType>2</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>07:00:00</FromTime>"
        "<ToTime>15:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay></WeekDays></Calendar>");
    const struct
    {
        const char *name;
        QString calendars;
        bool mondayFrom7;
        bool logged;
    } cases[] = {
        {"base missing, no week of its own",
         QStringLiteral("<Calendar><UID>5</UID><Name>Site</Name><IsBaseCalendar>0</IsBaseCalendar><BaseCalendarUID>9</BaseCalendarUID></Calendar>"),
         false, true},
        {"a working Monday without times keeps the base's",
         base + QStringLiteral("<Calendar><UID>5</UID><Name>Site</Name><IsBaseCalendar>0</IsBaseCalendar><BaseCalendarUID>1</BaseCalendarUID>"
                               "<WeekDays><WeekDay><DayType>2</DayType><DayWorking>1</DayWorking></WeekDay></WeekDays></Calendar>"),
         true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        const auto document = importBytes(projectFile(QStringLiteral("<CalendarUID>5</CalendarUID><Calendars>") + c.calendars
                                                      + QStringLiteral("</Calendars><Tasks><Task><UID>1</UID><ID>1</ID><Name>A</Name>"
                                                                       "<Duration>PT8H0M0S</Duration></Task></Tasks>")),
                                          &log);
        const TimeIntervalList monday = document->projectSettings()->calendar()->workingPlanCalendar().value(2);
        ASSERT_FALSE(monday.isEmpty());
        EXPECT_EQ(monday.first().beginning().hour == 7, c.mondayFrom7);
        EXPECT_EQ(logHas(log, QStringLiteral("default calendar")), c.logged) << joined(log).toStdString();
    }
}

TEST(MSPFidelity, AParentWithoutSummaryLogsTheAssignmentsItCannotKeep)
{
    QStringList log;
    const auto document = importBytes(projectFile(QStringLiteral(
                                          "<Tasks><Task><UID>1</UID><ID>1</ID><Name>Parent</Name><OutlineLevel>1</OutlineLevel>"
                                          "<Duration>PT8H0M0S</Duration></Task>"
                                          "<Task><UID>2</UID><ID>2</ID><Name>Child</Name><OutlineLevel>2</OutlineLevel>"
                                          "<Duration>PT8H0M0S</Duration></Task></Tasks>"
                                          "<Resources><Resource><UID>1</UID><Name>Ann</Name><Type>1</Type></Resource></Resources>"
                                          "<Assignments><Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID>"
                                          "<Units>1</Units></Assignment></Assignments>")),
                                      &log);
    EXPECT_TRUE(document->project()->taskFromID(1)->isGroup());
    EXPECT_TRUE(logHas(log, QStringLiteral("Task 'Parent' holds other tasks and becomes a group; its 1 assignments")))
        << joined(log).toStdString();
}

TEST(MSPFidelity, FarDatesAndLongLagsAreTakenWithLogLinesNotRefused)
{
    const struct
    {
        const char *name;
        QString tasks;
        bool importable;
        const char *logPart;
    } cases[] = {
        {"a task dated 2062", QStringLiteral("<Task><UID>1</UID><ID>1</ID><Name>Late</Name><Start>2062-03-01T08:00:00</Start>"
                                             "<Duration>PT8H0M0S</Duration><ConstraintType>4</ConstraintType>"
                                             "<ConstraintDate>2062-03-01T08:00:00</ConstraintDate></Task>"),
         true, nullptr},
        {"a lag beyond what a link holds", QStringLiteral("<Task><UID>1</UID><ID>1</ID><Name>A</Name><Duration>PT8H0M0S</Duration></Task>"
                                                          "<Task><UID>2</UID><ID>2</ID><Name>B</Name><Duration>PT8H0M0S</Duration>"
                                                          "<PredecessorLink><PredecessorUID>1</PredecessorUID><LinkLag>9000000000000000000</LinkLag>"
                                                          "</PredecessorLink></Task>"),
         true, "longer than a link can hold"},
        {"a task dated 2500", QStringLiteral("<Task><UID>1</UID><ID>1</ID><Name>Far</Name><Start>2500-03-01T08:00:00</Start>"
                                             "<Duration>PT8H0M0S</Duration><ConstraintType>4</ConstraintType>"
                                             "<ConstraintDate>2500-03-01T08:00:00</ConstraintDate></Task>"),
         true, "outside the years"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        auto document = std::make_unique<VLDocument>();
        QString error;
        const std::shared_ptr<MSPProject> tree = MSPProject::fromXml(projectFile(QStringLiteral("<Tasks>") + c.tasks + QStringLiteral("</Tasks>")));
        ASSERT_TRUE(tree);
        EXPECT_EQ(tree->importInto(document.get(), &log, &error), c.importable) << error.toStdString();
        if (c.logPart) {
            EXPECT_TRUE(logHas(log, QString::fromLatin1(c.logPart))) << joined(log).toStdString();
        }
    }
    // A project that starts outside the years the engine places is not usable.
    auto document = std::make_unique<VLDocument>();
    const std::shared_ptr<MSPProject> tree = MSPProject::fromXml(projectFile(QString(), QStringLiteral("2300-01-01T08:00:00")));
    QString error;
    EXPECT_FALSE(tree->importInto(document.get(), nullptr, &error));
}

// Children of every exported task, resource, assignment and of the project in the order of files the
// format's own application writes.
TEST(MSPFidelity, ExportWritesChildrenInTheApplicationsOrder)
{
    const QHash<QString, QStringList> order{
        {QStringLiteral("Project"),
         QStringLiteral("SaveVersion Name Title ScheduleFromStart StartDate FinishDate CurrencyDigits CurrencySymbol "
                        "CurrencyCode CurrencySymbolPosition CalendarUID WeekStartDay AutoAddNewResourcesAndTasks "
                        "ProjectExternallyEdited ExtendedAttributes Calendars Tasks Resources Assignments")
             .split(QLatin1Char(' '))},
        {QStringLiteral("ExtendedAttributes"), {QStringLiteral("ExtendedAttribute")}},
        // A field's definition, and a resource's value of it.
        {QStringLiteral("ExtendedAttribute"), QStringLiteral("FieldID FieldName Alias Value").split(QLatin1Char(' '))},
        {QStringLiteral("Task"),
         QStringLiteral("UID ID Name Active Manual Type IsNull OutlineLevel Priority Start Finish Duration DurationFormat "
                        "Work Milestone Summary FixedCost PercentComplete PercentWorkComplete ActualDuration ActualWork "
                        "RemainingDuration RemainingWork ConstraintType ConstraintDate LevelingCanSplit "
                        "IgnoreResourceCalendar Notes PredecessorLink")
             .split(QLatin1Char(' '))},
        {QStringLiteral("Resource"),
         QStringLiteral("UID Name Type MaxUnits StandardRate CostPerUse CalendarUID Notes ExtendedAttribute").split(QLatin1Char(' '))},
        {QStringLiteral("Assignment"),
         QStringLiteral("UID TaskUID ResourceUID PercentWorkComplete ActualWork Finish Milestone RemainingWork Start Units Work")
             .split(QLatin1Char(' '))},
        {QStringLiteral("PredecessorLink"), QStringLiteral("PredecessorUID Type LinkLag LagFormat").split(QLatin1Char(' '))},
    };
    const auto document = importBytes(projectFile(QStringLiteral(
        "<Title>Order</Title><Tasks><Task><UID>1</UID><ID>1</ID><Name>A</Name><Notes>n</Notes><Duration>PT8H0M0S</Duration>"
        "<FixedCost>500</FixedCost><PercentComplete>50</PercentComplete><Manual>1</Manual><Start>2024-05-07T08:00:00</Start></Task>"
        "<Task><UID>2</UID><ID>2</ID><Name>B</Name><Duration>PT8H0M0S</Duration><PredecessorLink><PredecessorUID>1</PredecessorUID>"
        "<LinkLag>4800</LinkLag></PredecessorLink></Task></Tasks>"
        "<Resources><Resource><UID>1</UID><Name>Ann</Name><Type>1</Type><Notes>x</Notes><MaxUnits>1</MaxUnits>"
        "<StandardRate>40</StandardRate><CostPerUse>100</CostPerUse></Resource></Resources>"
        "<Assignments><Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID><Units>1</Units></Assignment></Assignments>")));
    // A productivity other than normal is carried in a field the file declares.
    dynamic_cast<Staff *>(document->project()->resourceFromID(1))->productivity(150);
    QByteArray text;
    roundTrip(document.get(), &text);
    EXPECT_TRUE(text.contains("<ExtendedAttributes>"));
    QXmlStreamReader reader(text);
    QList<QString> parents;
    QList<int> lastIndex;
    int checked = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const QString name = reader.name().toString();
            if (!parents.isEmpty() && order.contains(parents.last())) {
                const int index = int(order.value(parents.last()).indexOf(name));
                EXPECT_GE(index, 0) << parents.last().toStdString() << " writes " << name.toStdString();
                EXPECT_GE(index, lastIndex.last()) << name.toStdString() << " comes too late in " << parents.last().toStdString();
                lastIndex.last() = std::max(lastIndex.last(), index);
                ++checked;
            }
            parents.append(name);
            lastIndex.append(-1);
        } else if (reader.isEndElement()) {
            parents.removeLast();
            lastIndex.removeLast();
        }
    }
    EXPECT_FALSE(reader.hasError());
    EXPECT_GT(checked, 40);
}

TEST(MSPFidelity, AnExceptionDayWithoutWorkingTimeIsWrittenNowhere)
{
    auto document = std::make_unique<VLDocument>();
    VLCalendar &calendar = *document->projectSettings()->calendar();
    VLCalendar::ExceptionMap exceptions;
    TimeInterval morning;
    DateComponents from;
    from.hour = 9;
    from.minute = 0;
    DateComponents to;
    to.hour = 12;
    to.minute = 0;
    morning.setBeginning(from);
    morning.setEnd(to);
    exceptions.insert(CalendarDay::fromQDate(QDate(2024, 5, 11)), {morning});
    exceptions.insert(CalendarDay::fromQDate(QDate(2024, 5, 15)), {});
    calendar.setWorkDayExceptions(exceptions);
    const MSPCalendar::ExceptionsAndWorkWeeks written = MSPCalendar::exportExceptionsAndWorkWeeks(calendar);
    ASSERT_EQ(written.exceptions.size(), 1);
    ASSERT_EQ(written.workWeeks.size(), 1);
    EXPECT_EQ(written.workWeeks.first()->pTimePeriod->pFromDate, QStringLiteral("2024-05-11T00:00:00"));
    EXPECT_EQ(written.exceptions.first()->pTimePeriod->pFromDate, QStringLiteral("2024-05-11T00:00:00"));
}

} // namespace

namespace {

// Dates far out read as quickly as near ones, and to the same instants as the date library gives,
// also on the days the clocks change and past the years of the zone's own table.
TEST(MSPFidelity, FarDatesReadToTheDateLibrarysInstants)
{
    int compared = 0;
    for (QDate day(2024, 1, 1); day.year() < 2075; day = day.addDays(3)) {
        for (const QTime &time : {QTime(0, 0), QTime(2, 30), QTime(8, 0), QTime(23, 59, 59)}) {
            const QString text = day.toString(Qt::ISODate) + QLatin1Char('T') + time.toString(QStringLiteral("HH:mm:ss"));
            DateComponents c;
            c.year = day.year();
            c.month = day.month();
            c.day = day.day();
            c.hour = time.hour();
            c.minute = time.minute();
            c.second = time.second();
            ASSERT_EQ(MSPDateTime::date(text), DateLib::dateFromComponents(c)) << text.toStdString();
            ++compared;
        }
    }
    // The days the clocks change in 2050 and 2024, at the hour that is skipped or repeated.
    for (const char *text : {"2050-03-27T02:30:00", "2050-10-30T02:30:00", "2024-03-31T02:30:00", "2024-10-27T02:30:00"}) {
        const QDateTime local = QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate);
        DateComponents c;
        c.year = local.date().year();
        c.month = local.date().month();
        c.day = local.date().day();
        c.hour = local.time().hour();
        c.minute = local.time().minute();
        c.second = 0;
        EXPECT_EQ(MSPDateTime::date(QString::fromLatin1(text)), DateLib::dateFromComponents(c)) << text;
    }
    EXPECT_GT(compared, 20000);
}

} // namespace

namespace {

QString workingDay(int dayType, const QStringList &times)
{
    QString text = QStringLiteral("<WeekDay><DayType>%1</DayType><DayWorking>%2</DayWorking>")
                       .arg(dayType)
                       .arg(times.isEmpty() ? 0 : 1);
    if (!times.isEmpty()) {
        text += QStringLiteral("<WorkingTimes>");
        for (qsizetype i = 0; i + 1 < times.size(); i += 2)
            text += QStringLiteral("<WorkingTime><FromTime>%1:00</FromTime><ToTime>%2:00</ToTime></WorkingTime>")
                        .arg(times[i], times[i + 1]);
        text += QStringLiteral("</WorkingTimes>");
    }
    return text + QStringLiteral("</WeekDay>");
}

// Standard weekdays 08-12, 13-17; Ann works nights (23:00-07:00, Monday night to Saturday morning) and
// has Wednesday 8 May off; Bob works around the clock on a base calendar of his own; Cara's calendar
// only derives from the standard one. Tasks carry the dates the writer placed them at.
QByteArray resourceCalendarsFile()
{
    QString standard;
    for (int day = 1; day <= 7; ++day)
        standard += workingDay(day, day == 1 || day == 7 ? QStringList() : QStringList{"08:00", "12:00", "13:00", "17:00"});
    QString night = workingDay(1, {"23:00", "00:00"}) + workingDay(7, {"00:00", "07:00"});
    for (int day = 2; day <= 6; ++day)
        night += workingDay(day, {"00:00", "07:00", "23:00", "00:00"});
    QString allDay;
    for (int day = 1; day <= 7; ++day)
        allDay += workingDay(day, {"00:00", "00:00"});
    const QString task = QStringLiteral(
        "<Task><UID>%1</UID><ID>%1</ID><Name>%2</Name><Start>%3</Start><Finish>%4</Finish><Duration>%5</Duration>"
        "<ConstraintType>4</ConstraintType><ConstraintDate>%3</ConstraintDate></Task>");
    return projectFile(
        QStringLiteral("<CalendarUID>1</CalendarUID><Calendars>"
                       "<Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar><WeekDays>%1</WeekDays></Calendar>"
                       "<Calendar><UID>2</UID><Name>Ann</Name><IsBaseCalendar>0</IsBaseCalendar><BaseCalendarUID>1</BaseCalendarUID>"
                       "<WeekDays>%2</WeekDays><Exceptions><Exception><TimePeriod><FromDate>2024-05-08T00:00:00</FromDate>"
                       "<ToDate>2024-05-08T23:59:00</ToDate></TimePeriod><DayWorking>0</DayWorking></Exception></Exceptions></Calendar>"
                       "<Calendar><UID>3</UID><Name>24 Hours</Name><IsBaseCalendar>1</IsBaseCalendar><WeekDays>%3</WeekDays></Calendar>"
                       "<Calendar><UID>4</UID><Name>Cara</Name><IsBaseCalendar>0</IsBaseCalendar><BaseCalendarUID>1</BaseCalendarUID></Calendar>"
                       "</Calendars><Tasks>")
            .arg(standard, night, allDay)
        + task.arg(QStringLiteral("1"), QStringLiteral("Night"), QStringLiteral("2024-05-06T23:00:00"),
                   QStringLiteral("2024-05-07T07:00:00"), QStringLiteral("PT8H0M0S"))
        + task.arg(QStringLiteral("2"), QStringLiteral("Night over a day off"), QStringLiteral("2024-05-07T23:00:00"),
                   QStringLiteral("2024-05-10T07:00:00"), QStringLiteral("PT16H0M0S"))
        + task.arg(QStringLiteral("3"), QStringLiteral("Around the clock"), QStringLiteral("2024-05-06T08:00:00"),
                   QStringLiteral("2024-05-16T08:00:00"), QStringLiteral("PT240H0M0S"))
        + task.arg(QStringLiteral("4"), QStringLiteral("Days"), QStringLiteral("2024-05-06T08:00:00"),
                   QStringLiteral("2024-05-06T17:00:00"), QStringLiteral("PT8H0M0S"))
        + QStringLiteral("</Tasks><Resources>"
                         "<Resource><UID>1</UID><Name>Ann</Name><Type>1</Type><CalendarUID>2</CalendarUID></Resource>"
                         "<Resource><UID>2</UID><Name>Bob</Name><Type>1</Type><CalendarUID>3</CalendarUID></Resource>"
                         "<Resource><UID>3</UID><Name>Cara</Name><Type>1</Type><CalendarUID>4</CalendarUID></Resource>"
                         "</Resources><Assignments>"
                         "<Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>1</ResourceUID><Units>1</Units></Assignment>"
                         "<Assignment><UID>2</UID><TaskUID>2</TaskUID><ResourceUID>1</ResourceUID><Units>1</Units></Assignment>"
                         "<Assignment><UID>3</UID><TaskUID>3</TaskUID><ResourceUID>2</ResourceUID><Units>1</Units></Assignment>"
                         "<Assignment><UID>4</UID><TaskUID>4</TaskUID><ResourceUID>3</ResourceUID><Units>1</Units></Assignment>"
                         "</Assignments>"));
}

const ResourceProtocolGSME *resourceNamed(const Project &project, const QString &name)
{
    for (const auto &[id, resource] : project.resources()) {
        if (resource->title() == name)
            return resource.get();
    }
    return nullptr;
}

} // namespace

TEST(MSPResourceCalendars, TasksKeepTheDatesTheirResourcesOwnHoursGive)
{
    QStringList log;
    const auto document = importBytes(resourceCalendarsFile(), &log);
    const Project &project = *document->project();
    const struct
    {
        qint64 task;
        const char *start;
        const char *finish;
    } cases[] = {
        {1, "2024-05-06T23:00:00", "2024-05-07T07:00:00"},
        {2, "2024-05-07T23:00:00", "2024-05-10T07:00:00"},
        {3, "2024-05-06T08:00:00", "2024-05-16T08:00:00"},
        {4, "2024-05-06T08:00:00", "2024-05-06T17:00:00"},
    };
    for (const auto &c : cases) {
        const TaskProtocolMTG *task = project.taskFromID(c.task);
        ASSERT_TRUE(task) << c.task;
        EXPECT_EQ(MSPDateTime::dateText(task->startDate().value_or(Date())).toStdString(), c.start) << c.task;
        EXPECT_EQ(MSPDateTime::dateText(task->endDate().value_or(Date())).toStdString(), c.finish) << c.task;
    }
    // Only what the model cannot hold is logged; Cara follows the project calendar.
    EXPECT_FALSE(logHas(log, QStringLiteral("follows the calendar"))) << joined(log).toStdString();
    EXPECT_FALSE(logHas(log, QStringLiteral("could not keep"))) << joined(log).toStdString();
    ASSERT_TRUE(resourceNamed(project, QStringLiteral("Cara")));
    EXPECT_FALSE(resourceNamed(project, QStringLiteral("Cara"))->calendar()
                 && !resourceNamed(project, QStringLiteral("Cara"))->calendar()->workingPlanCalendar().isEmpty());
    // Each person works by the calendar the project keeps under the person's number, which holds the
    // file's hours where the file gave some.
    for (const QString &name : {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cara")}) {
        const ResourceProtocolGSME *person = resourceNamed(project, name);
        ASSERT_TRUE(person && person->calendarID()) << name.toStdString();
        EXPECT_EQ(person->calendar(), project.calendarsDictionary().value(*person->calendarID())) << name.toStdString();
    }
}

TEST(MSPResourceCalendars, AResourcesWeekAndDaysOffGoOutAndComeBackTheSame)
{
    const auto document = importBytes(resourceCalendarsFile());
    QByteArray text;
    const std::shared_ptr<MSPProject> written = roundTrip(document.get(), &text);
    ASSERT_TRUE(written && written->pCalendars && written->pResources);
    // Ann's calendar derives from the project's and lists her own week and her day off.
    const MSPResource *ann = nullptr;
    for (const auto &resource : written->pResources->pResource) {
        if (resource && resource->pName == QStringLiteral("Ann"))
            ann = resource.get();
    }
    ASSERT_TRUE(ann && ann->pCalendarUID);
    const MSPCalendar *calendar = nullptr;
    for (const auto &element : written->pCalendars->pCalendar) {
        if (element && element->pUID == ann->pCalendarUID)
            calendar = element.get();
    }
    ASSERT_TRUE(calendar);
    EXPECT_EQ(calendar->pIsBaseCalendar, 0);
    EXPECT_EQ(calendar->pBaseCalendarUID, written->pCalendarUID);
    EXPECT_TRUE(text.contains("<FromTime>23:00:00</FromTime>")) << text.toStdString();

    EXPECT_TRUE(text.contains("2024-05-08T00:00:00")) << text.toStdString();
    // Her tasks are placed by her own hours.
    EXPECT_TRUE(text.contains("<IgnoreResourceCalendar>0</IgnoreResourceCalendar>")) << text.toStdString();

    // Read back, every resource has the calendar it had and every task its dates.
    const auto again = importTree(*written);
    for (const QString &name : {QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cara")}) {
        const ResourceProtocolGSME *before = resourceNamed(*document->project(), name);
        const ResourceProtocolGSME *after = resourceNamed(*again->project(), name);
        ASSERT_TRUE(before && after) << name.toStdString();
        const VLCalendar *a = before->calendar();
        const VLCalendar *b = after->calendar();
        const bool ownBefore = a && !a->workingPlanCalendar().isEmpty();
        const bool ownAfter = b && !b->workingPlanCalendar().isEmpty();
        ASSERT_EQ(ownBefore, ownAfter) << name.toStdString();
        if (!ownBefore)
            continue;
        EXPECT_EQ(a->workingPlanCalendar(), b->workingPlanCalendar()) << name.toStdString();
        EXPECT_EQ(a->workDayExceptions(), b->workDayExceptions()) << name.toStdString();
        EXPECT_EQ(a->restDays(), b->restDays()) << name.toStdString();
    }
    for (const auto &[id, task] : document->project()->allTasks()) {
        const TaskProtocolMTG *back = again->project()->taskFromID(id);
        ASSERT_TRUE(back) << id;
        EXPECT_EQ(MSPDateTime::dateText(back->startDate().value_or(Date())).toStdString(),
                  MSPDateTime::dateText(task->startDate().value_or(Date())).toStdString()) << id;
        EXPECT_EQ(MSPDateTime::dateText(back->endDate().value_or(Date())).toStdString(),
                  MSPDateTime::dateText(task->endDate().value_or(Date())).toStdString()) << id;
    }
}

namespace {

// The project calendar works weekdays 08-12, 13-17, and when asked is off on Thursday 9 May and
// Thursday 27 June. Ann does a task of 32 hours, Bob one of 30, from the project's start, or to its
// finish when the plan is scheduled backward, and a task of 30 hours without anyone runs beside them.
QByteArray daysOffFile(bool backward, bool projectDaysOff)
{
    QString standard;
    for (int day = 1; day <= 7; ++day)
        standard += workingDay(day, day == 1 || day == 7 ? QStringList() : QStringList{"08:00", "12:00", "13:00", "17:00"});
    const QString dayOff = QStringLiteral("<Exception><TimePeriod><FromDate>%1T00:00:00</FromDate><ToDate>%1T23:59:00</ToDate>"
                                          "</TimePeriod><DayWorking>0</DayWorking></Exception>");
    const QString task = QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><Name>%2</Name><Duration>%3</Duration></Task>");
    const QString resource = QStringLiteral("<Resource><UID>%1</UID><Name>%2</Name><Type>1</Type></Resource>");
    const QString assignment =
        QStringLiteral("<Assignment><UID>%1</UID><TaskUID>%1</TaskUID><ResourceUID>%1</ResourceUID><Units>1</Units></Assignment>");
    return projectFile(QStringLiteral("<ScheduleFromStart>%1</ScheduleFromStart><CalendarUID>1</CalendarUID><Calendars>"
                                      "<Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar>"
                                      "<WeekDays>%2</WeekDays><Exceptions>%3</Exceptions></Calendar></Calendars><Tasks>")
                           .arg(backward ? 0 : 1)
                           .arg(standard, projectDaysOff ? dayOff.arg(QStringLiteral("2024-05-09")) + dayOff.arg(QStringLiteral("2024-06-27"))
                                                         : QString())
                       + task.arg(QStringLiteral("1"), QStringLiteral("Ann's"), QStringLiteral("PT32H0M0S"))
                       + task.arg(QStringLiteral("2"), QStringLiteral("Bob's"), QStringLiteral("PT30H0M0S"))
                       + task.arg(QStringLiteral("3"), QStringLiteral("Nobody's"), QStringLiteral("PT30H0M0S"))
                       + QStringLiteral("</Tasks><Resources>") + resource.arg(QStringLiteral("1"), QStringLiteral("Ann"))
                       + resource.arg(QStringLiteral("2"), QStringLiteral("Bob")) + QStringLiteral("</Resources><Assignments>")
                       + assignment.arg(QStringLiteral("1")) + assignment.arg(QStringLiteral("2"))
                       + QStringLiteral("</Assignments>"));
}

CalendarDay day(int month, int dayOfMonth)
{
    return CalendarDay::fromQDate(QDate(2024, month, dayOfMonth));
}

} // namespace

// A person's days off go out and come back the same, and so does every task's date, whether the
// person's calendar follows the project's week or has one of its own. A calendar that follows the
// project's week is written as the project's calendar with the person's dated days over it, so that
// other programs read the project's week and days off for it too.
TEST(MSPResourceCalendars, APersonsDaysOffComeBackWithOrWithoutAWeekOfTheirOwn)
{
    struct Case
    {
        const char *name;
        bool ownWeek;
        bool backward;
        bool projectDaysOff;
    };
    const Case cases[] = {
        {"project's week, forward", false, false, true},
        {"project's week, backward", false, true, true},
        {"own week, forward", true, false, true},
        {"own week, backward", true, true, true},
        {"own week, no project days off", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto document = importBytes(daysOffFile(c.backward, c.projectDaysOff));
        Project &project = *document->project();
        const ResourceProtocolGSME *ann = resourceNamed(project, QStringLiteral("Ann"));
        ASSERT_TRUE(ann && ann->calendar());
        VLCalendar *calendar = ann->calendar();
        ASSERT_TRUE(calendar->workingPlanCalendar().isEmpty());
        // Off near the start and near the finish; a Saturday morning worked.
        calendar->setRestDays({day(5, 7), day(5, 13), day(6, 25)});
        calendar->setWorkDayExceptions({{day(5, 11), {TimeInterval::fromHoursMinutes(10, 0, 14, 0)}},
                                        {day(6, 22), {TimeInterval::fromHoursMinutes(9, 0, 12, 0)}}});
        if (c.ownWeek) {
            VLCalendar::WeeklyPlan week;
            for (int weekday = 2; weekday <= 6; ++weekday)
                week.insert(weekday, {TimeInterval::fromHoursMinutes(7, 0, 15, 0)});
            calendar->setWorkingPlanCalendar(week);
        }
        calendar->weekIntervals().setIntervals();
        document->projectSettings()->calendarWasChanged(calendar);
        project.reDateAllTasks();
        const TaskProtocolMTG *annsTask = project.taskFromID(1);
        const TaskProtocolMTG *nobodysTask = project.taskFromID(3);
        ASSERT_TRUE(annsTask && nobodysTask);
        // The days off hold Ann's task back from where the task without anyone is.
        EXPECT_NE(c.backward ? annsTask->startDate() : annsTask->endDate(),
                  c.backward ? nobodysTask->startDate() : nobodysTask->endDate());

        QByteArray text;
        const std::shared_ptr<MSPProject> written = roundTrip(document.get(), &text);
        ASSERT_TRUE(written && written->pCalendars && written->pResources);
        const MSPResource *annElement = nullptr;
        for (const auto &resource : written->pResources->pResource) {
            if (resource && resource->pName == QStringLiteral("Ann"))
                annElement = resource.get();
        }
        ASSERT_TRUE(annElement && annElement->pCalendarUID);
        const MSPCalendar *element = nullptr;
        for (const auto &candidate : written->pCalendars->pCalendar) {
            if (candidate && candidate->pUID == annElement->pCalendarUID)
                element = candidate.get();
        }
        ASSERT_TRUE(element);
        EXPECT_EQ(element->pIsBaseCalendar, 0);
        EXPECT_EQ(element->pBaseCalendarUID, written->pCalendarUID);
        EXPECT_EQ(element->pWeekDays && !element->pWeekDays->pWeekDay.isEmpty(), c.ownWeek);
        ASSERT_TRUE(element->pExceptions);
        // Three runs of days off and two worked days; the project's days off stay the project's, and
        // a week of her own keeps her hours on them.
        EXPECT_EQ(element->pExceptions->pException.size(), c.ownWeek && c.projectDaysOff ? 7 : 5) << text.toStdString();

        QStringList log;
        const auto again = importTree(*written, &log);
        const ResourceProtocolGSME *back = resourceNamed(*again->project(), QStringLiteral("Ann"));
        ASSERT_TRUE(back && back->calendar());
        EXPECT_EQ(back->calendar()->workingPlanCalendar(), calendar->workingPlanCalendar());
        EXPECT_EQ(back->calendar()->restDays(), calendar->restDays());
        EXPECT_EQ(back->calendar()->workDayExceptions(), calendar->workDayExceptions());
        for (const auto &[id, task] : project.allTasks()) {
            const TaskProtocolMTG *copy = again->project()->taskFromID(id);
            ASSERT_TRUE(copy) << id;
            EXPECT_EQ(MSPDateTime::dateText(copy->startDate().value_or(Date())).toStdString(),
                      MSPDateTime::dateText(task->startDate().value_or(Date())).toStdString()) << id;
            EXPECT_EQ(MSPDateTime::dateText(copy->endDate().value_or(Date())).toStdString(),
                      MSPDateTime::dateText(task->endDate().value_or(Date())).toStdString()) << id;
        }
    }
}

// A backward plan whose tasks start at a day's beginning and end at a day's end comes back with every
// start and end it had, and the import tells of no moved task: the instant a task starts at is the
// one the plan's own re-date gives, not the end of the working day before, which is the same working
// time. Re-dated again, each plan stays put.
TEST(MSPFidelity, ABackwardPlanKeepsStartsAndEndsAtTheEdgesOfItsDays)
{
    const QString task = QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><Name>%2</Name><OutlineLevel>%3</OutlineLevel>%4</Task>");
    const struct
    {
        const char *name;
        QString tasks;
    } cases[] = {
        {"a day", task.arg(1).arg("Day").arg(1).arg("<Duration>PT8H0M0S</Duration>")},
        {"four days", task.arg(1).arg("Four").arg(1).arg("<Duration>PT32H0M0S</Duration>")},
        {"a week, back over the weekend", task.arg(1).arg("Week").arg(1).arg("<Duration>PT40H0M0S</Duration>")},
        {"a group", task.arg(1).arg("Group").arg(1).arg("<Summary>1</Summary>")
                        + task.arg(2).arg("Week").arg(2).arg("<Duration>PT40H0M0S</Duration>")
                        + task.arg(3).arg("Day").arg(2).arg("<Duration>PT8H0M0S</Duration>")},
        {"a chain", task.arg(1).arg("First").arg(1).arg("<Duration>PT8H0M0S</Duration>")
                        + task.arg(2).arg("Week").arg(1).arg(
                            "<Duration>PT40H0M0S</Duration><PredecessorLink><PredecessorUID>1</PredecessorUID><Type>1</Type>"
                            "</PredecessorLink>")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Finishing Friday 28 June 17:00.
        const auto document =
            importBytes(projectFile(QStringLiteral("<ScheduleFromStart>0</ScheduleFromStart><Tasks>") + c.tasks + QStringLiteral("</Tasks>")));
        Project &project = *document->project();
        ASSERT_EQ(project.direction(), kDirectionBackward);
        const auto datesOf = [](Project &plan) {
            std::map<qint64, std::pair<std::string, std::string>> dates;
            for (const auto &[id, item] : plan.allTasks())
                dates[id] = {MSPDateTime::dateText(item->startDate().value_or(Date())).toStdString(),
                             MSPDateTime::dateText(item->endDate().value_or(Date())).toStdString()};
            return dates;
        };
        const auto before = datesOf(project);
        // Every start at a day's beginning, every end at a day's end.
        for (const auto &[id, dates] : before) {
            EXPECT_TRUE(dates.first.ends_with("T08:00:00")) << id << " " << dates.first;
            EXPECT_TRUE(dates.second.ends_with("T17:00:00")) << id << " " << dates.second;
        }
        project.reDateAllTasks();
        EXPECT_EQ(datesOf(project), before) << "re-dated in the first plan";

        QStringList log;
        QByteArray text;
        const auto again = importTree(*roundTrip(document.get(), &text), &log);
        EXPECT_EQ(datesOf(*again->project()), before) << text.toStdString();
        EXPECT_FALSE(logHas(log, QStringLiteral("could not keep"))) << joined(log).toStdString();
        again->project()->reDateAllTasks();
        EXPECT_EQ(datesOf(*again->project()), before) << "re-dated after the import";
    }
}
