/*
 * Tests the element classes for tasks, links, resources and assignments on small XML texts kept in
 * the file. Most tests wrap a body in a Project root, read it into a tree and check single fields;
 * others call the static code and unit conversions directly, or build elements by hand and inspect
 * the XML they write. The two shared texts, kOutline and kResources, are read by their own tests
 * and joined for the final round trip, so a change to either affects more than one test.
 */
#include <gtest/gtest.h>

#include "msxml/MSPProject.h"

#include <QXmlStreamReader>

namespace {

// The body supplies only the children of Project; several sections may follow one another in it,
// as Resources and Assignments do in kResources.
QByteArray projectXml(const QByteArray &body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\">"
           + body + "</Project>";
}

// gtest's ASSERT macros need a function returning void, so a failed read is only recorded here and
// the null pointer is still returned. Callers must assert on the result before they use it.
std::shared_ptr<MSPProject> read(const QByteArray &body)
{
    QString error;
    auto project = MSPProject::fromXml(projectXml(body), &error);
    EXPECT_TRUE(project) << error.toStdString();
    return project;
}

// Each UID equals the task's position, and the outline test relies on that. Sign-off has both a
// milestone flag and a duration, Build & test has a zero duration and no flag, and Wrap-up carries
// children that the tree leaves out.
const QByteArray kOutline = R"(<Tasks>
  <Task><UID>0</UID><ID>0</ID><Name>Summary</Name><OutlineLevel>0</OutlineLevel><Summary>1</Summary></Task>
  <Task><UID>1</UID><ID>1</ID><Name>Phase</Name><OutlineLevel>1</OutlineLevel><Summary>1</Summary>
        <Duration>PT16H0M0S</Duration></Task>
  <Task><UID>2</UID><ID>2</ID><Name>Design</Name><OutlineLevel>2</OutlineLevel><Duration>PT8H0M0S</Duration>
        <Type>1</Type><FixedCost>150000</FixedCost><Cost>99</Cost></Task>
  <Task><UID>3</UID><ID>3</ID><Name>Sign-off</Name><OutlineLevel>3</OutlineLevel><Milestone>1</Milestone>
        <Duration>PT8H0M0S</Duration></Task>
  <Task><UID>4</UID><ID>4</ID><Name>Build &amp; test</Name><OutlineLevel>2</OutlineLevel>
        <Duration>PT0H0M0S</Duration></Task>
  <Task><UID>5</UID><ID>5</ID><Name>Wrap-up</Name><OutlineLevel>1</OutlineLevel><Duration>PT8H0M0S</Duration>
        <ActualWorkProtected>PT1H0M0S</ActualWorkProtected><NewerElement><Deep>1</Deep></NewerElement>
        <ExtendedAttribute><FieldID>188743731</FieldID><Value>x</Value></ExtendedAttribute></Task>
</Tasks>)";

TEST(MSPTaskElements, OutlineOfTasksReadsInFileOrderWithTheirFields)
{
    auto project = read(kOutline);
    ASSERT_TRUE(project && project->pTasks);
    const auto &tasks = project->pTasks->pTask;
    ASSERT_EQ(tasks.size(), 6);

    const struct
    {
        const char *name;
        qint64 level;
        // Optional because importKind gives no value when it cannot settle on a kind, as the empty
        // duration in TaskCodesAndCosts shows.
        std::optional<MSPTask::Kind> kind;
    } expected[] = {
        {"Summary", 0, MSPTask::GroupKind},
        {"Phase", 1, MSPTask::GroupKind},
        {"Design", 2, MSPTask::TaskKind},
        // "Milestone" 1 wins over a duration.
        {"Sign-off", 3, MSPTask::MileStoneKind},
        // A zero duration is a milestone whatever "Milestone" says.
        {"Build & test", 2, MSPTask::MileStoneKind},
        {"Wrap-up", 1, MSPTask::TaskKind},
    };
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tasks[i]->pName, QString::fromUtf8(expected[i].name));
        EXPECT_EQ(tasks[i]->pOutlineLevel, expected[i].level);
        EXPECT_EQ(tasks[i]->importKind(), expected[i].kind);
        EXPECT_EQ(tasks[i]->pUID, i);
    }
    // Both tasks are of group kind, but only the one at level 0 stands for the project itself.
    EXPECT_TRUE(tasks[0]->isProjectSummaryTask());
    EXPECT_FALSE(tasks[1]->isProjectSummaryTask());
    EXPECT_EQ(tasks[2]->pType, 1);
    EXPECT_EQ(tasks[2]->pFixedCost, 150000.0);
    // For a plain task the cost comes from "FixedCost" divided by 100, 150000 / 100 = 1500, and
    // the "Cost" of 99 plays no part. The field itself keeps the undivided number.
    EXPECT_EQ(tasks[2]->importedCost(MSPTask::TaskKind), 1500.0);
    // Unbound children and the duration-typed field stay out of the tree.
    EXPECT_FALSE(tasks[5]->pActualWorkProtected);
    EXPECT_TRUE(tasks[5]->pPredecessorLink.isEmpty());
}

// All five links name the same predecessor, so the list must keep duplicates and file order for
// the rows below to match.
TEST(MSPTaskElements, FourLinkTypesWithLagsAndLeads)
{
    auto project = read(R"(<Tasks>
      <Task><UID>1</UID><Name>A</Name></Task>
      <Task><UID>2</UID><Name>B</Name>
        <PredecessorLink><PredecessorUID>1</PredecessorUID><Type>0</Type><LinkLag>4800</LinkLag><LagFormat>7</LagFormat></PredecessorLink>
        <PredecessorLink><PredecessorUID>1</PredecessorUID><Type>1</Type><LinkLag>-60</LinkLag><LagFormat>5</LagFormat></PredecessorLink>
        <PredecessorLink><PredecessorUID>1</PredecessorUID><Type>2</Type><CrossProject>0</CrossProject></PredecessorLink>
        <PredecessorLink><PredecessorUID>1</PredecessorUID><Type>3</Type><LinkLag>0</LinkLag><LagFormat>53</LagFormat></PredecessorLink>
        <PredecessorLink><PredecessorUID>1</PredecessorUID><Type>7</Type><LinkLag>1.5</LinkLag></PredecessorLink>
      </Task></Tasks>)");
    ASSERT_TRUE(project && project->pTasks);
    const auto &links = project->pTasks->pTask[1]->pPredecessorLink;
    ASSERT_EQ(links.size(), 5);

    const struct
    {
        int relationType;       // finish-to-finish, finish-to-start, start-to-finish, start-to-start, unknown
        qint64 lagSeconds;      // tenths of a minute times 6
        std::optional<qint64> lagFormat;
    } expected[] = {{1, 28800, 7}, {0, -360, 5}, {2, 0, std::nullopt}, {3, 0, 53}, {0, 0, std::nullopt}};
    // First row: link type 0 becomes relation 1, and 4800 × 6 = 28800 seconds. Second row: type 1
    // becomes relation 0, and -60 × 6 = -360, a lead. Type 7 is unknown and falls back to relation
    // 0. The lag format is kept as read and does not alter the seconds.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(links[i]->pPredecessorUID, 1);
        EXPECT_EQ(MSPPredecessorLink::relationType(links[i]->pType), expected[i].relationType);
        EXPECT_EQ(MSPPredecessorLink::lagSeconds(links[i]->pLinkLag), expected[i].lagSeconds);
        EXPECT_EQ(links[i]->pLagFormat, expected[i].lagFormat);
    }
    // "1.5" is not a whole number: absent, as if there were no lag.
    EXPECT_FALSE(links[4]->pLinkLag);
    EXPECT_EQ(links[2]->pCrossProject, 0);
}

TEST(MSPTaskElements, LinkCodesBothWays)
{
    // Model relation type and the link "Type" written for it, and back.
    const std::pair<int, qint64> types[] = {{0, 1}, {1, 0}, {2, 2}, {3, 3}};
    // Codes 0 and 1 change places between the two numberings while 2 and 3 stay, so each
    // conversion undoes the other for these four values.
    for (const auto &[relation, link] : types) {
        EXPECT_EQ(MSPPredecessorLink::linkType(relation), link);
        EXPECT_EQ(MSPPredecessorLink::relationType(link), relation);
    }
    // The two fallbacks are not each other's inverse: an unknown relation is written as link type
    // 0, which reads back as relation 1, while a missing link type reads as relation 0.
    EXPECT_EQ(MSPPredecessorLink::linkType(9), 0);
    EXPECT_EQ(MSPPredecessorLink::relationType(std::nullopt), 0);

    const struct
    {
        double seconds;
        std::optional<qint64> linkLag;
    } lags[] = {{3600, 600}, {-90, -15}, {0.5, 0}, {0, std::nullopt}, {-0.0, std::nullopt}, {28800, 4800}, {7.9, 1}};
    // Seconds divided by 6 give the stored lag: -90 gives -15, and 7.9 gives 1 with the fraction
    // dropped. Zero, negative zero included, gives no value at all, yet 0.5 gives a present 0,
    // because the test for zero looks at the seconds and not at the result.
    for (const auto &lag : lags) {
        SCOPED_TRACE(lag.seconds);
        EXPECT_EQ(MSPPredecessorLink::linkLag(lag.seconds), lag.linkLag);
    }
    // Beyond the 64-bit range when multiplied by 6.
    EXPECT_FALSE(MSPPredecessorLink::lagSeconds(std::numeric_limits<qint64>::max() / 5));
    // A missing lag counts as zero seconds, so an empty result is left to mean a lag that could
    // not be converted.
    EXPECT_EQ(MSPPredecessorLink::lagSeconds(std::nullopt), 0);
}

TEST(MSPTaskElements, TaskCodesAndCosts)
{
    // Types 0 and 2 both read as 0, but 0 is written back as 2, so a file's type 0 does not
    // survive the two conversions. An unknown type reads as no value, whereas an unknown model
    // value is written as 0.
    EXPECT_EQ(MSPTask::fixedTaskType(0), 0);
    EXPECT_EQ(MSPTask::fixedTaskType(1), 1);
    EXPECT_EQ(MSPTask::fixedTaskType(2), 0);
    EXPECT_FALSE(MSPTask::fixedTaskType(5));
    EXPECT_FALSE(MSPTask::fixedTaskType(std::nullopt));
    EXPECT_EQ(MSPTask::typeForFixedTaskType(0), 2);
    EXPECT_EQ(MSPTask::typeForFixedTaskType(1), 1);
    EXPECT_EQ(MSPTask::typeForFixedTaskType(4), 0);

    const std::pair<const char *, int> codes[] = {{"1.2.3", 3}, {"4", 1}, {"1..2", 2}, {"", 0}, {"2.3.1", 3}};
    // The level is the number of non-empty parts between the dots: "1..2" has two, and an empty
    // code has none.
    for (const auto &[wbs, level] : codes)
        EXPECT_EQ(MSPTask::wbsLevelWithWbs(QString::fromLatin1(wbs)), level) << wbs;
    EXPECT_EQ(MSPTask::exportedID(0), 1);

    // A milestone exported with "FixedCost" 1500 comes back with a cost of 15; a file that fills only
    // "Cost" (with a zero "FixedCost") keeps its cost too.
    MSPTask exported;
    exported.pFixedCost = 1500;
    EXPECT_EQ(exported.importedCost(MSPTask::MileStoneKind), 15.0);
    MSPTask foreign;
    foreign.pFixedCost = 0;
    foreign.pCost = 1500;
    // With a zero "FixedCost", milestones and groups take "Cost" as it stands, without dividing by
    // 100. A plain task does not look at "Cost" and stays at zero.
    EXPECT_EQ(foreign.importedCost(MSPTask::MileStoneKind), 1500.0);
    EXPECT_EQ(foreign.importedCost(MSPTask::GroupKind), 1500.0);
    EXPECT_EQ(foreign.importedCost(MSPTask::TaskKind), 0.0);
    // With neither cost set the result is empty, which keeps "no cost given" apart from a cost of
    // 0.
    EXPECT_FALSE(MSPTask().importedCost(MSPTask::TaskKind));

    MSPTask broken;
    broken.pDuration = QStringLiteral("");
    EXPECT_FALSE(broken.importKind());
}

TEST(MSPTaskElements, ProjectSummaryTaskSpansTheProject)
{
    // value() throws if the text does not parse, so a bad date here ends the test instead of
    // passing on an empty start.
    const Date start = MSPDateTime::date(QStringLiteral("2024-05-01T08:00:00")).value();
    const Date finish = MSPDateTime::date(QStringLiteral("2024-06-14T17:00:00")).value();
    auto summary = MSPTask::projectSummaryTask(start, finish, 32 * 8 * 3600.0);
    EXPECT_TRUE(summary->isProjectSummaryTask());
    EXPECT_EQ(summary->pStart, QStringLiteral("2024-05-01T08:00:00"));
    EXPECT_EQ(summary->pFinish, QStringLiteral("2024-06-14T17:00:00"));
    // The duration comes from the third argument, not from the dates: 32 × 8 = 256 hours, far less
    // than the time between start and finish. Hours are not folded into days.
    EXPECT_EQ(summary->pDuration, QStringLiteral("PT256H0M0S"));
    EXPECT_EQ(summary->pSummary, 1);
    EXPECT_EQ(summary->pOutlineLevel, 0);
    EXPECT_FALSE(summary->pName);

    MSPTasks tasks;
    tasks.pTask << summary;
    const QByteArray xml = MSPMapping::write(tasks, QStringLiteral("Tasks"), QString());
    // Written in the order of the summary task: 19 children, "Name" and the percentages absent.
    QXmlStreamReader reader(xml);
    QStringList children;
    int depth = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        // depth goes up only on start elements, because && skips the increment otherwise. Tasks is
        // 1, Task is 2 and the task's children are 3, so anything nested deeper is not collected.
        if (reader.isStartElement() && ++depth == 3)
            children << reader.name().toString();
        else if (reader.isEndElement())
            --depth;
    }
    // The order also names fields the summary task leaves unset, and the writer omits those. If
    // projectSummaryTask starts to fill one of the three, its removal here has to go. Comparing
    // lists checks the sequence as well as the names.
    QStringList expected = MSPTask::projectSummaryOrder();
    expected.removeAll(QStringLiteral("Name"));
    expected.removeAll(QStringLiteral("PercentComplete"));
    expected.removeAll(QStringLiteral("PercentWorkComplete"));
    EXPECT_EQ(children, expected);
}

// The resources are deliberately not in UID order (0, 7, 3), so the tests find Ann by position 1.
// Her nested elements cover the child classes, while Sand has a MaxUnits that is no number. The
// first assignment repeats TimephasedData, both directly and inside its Baseline.
const QByteArray kResources = R"(<Resources>
  <Resource><UID>0</UID><ID>0</ID><Type>1</Type><IsNull>0</IsNull></Resource>
  <Resource><UID>7</UID><ID>1</ID><Name>Ann</Name><Type>1</Type><MaxUnits>0.5</MaxUnits><StandardRate>40</StandardRate>
    <CostPerUse>1250</CostPerUse><Notes>lead</Notes>
    <ExtendedAttribute><FieldID>205521219</FieldID><Value>7</Value><ValueID>12</ValueID></ExtendedAttribute>
    <OutlineCode><FieldID>205521</FieldID><ValueID>3</ValueID></OutlineCode>
    <Baseline><Number>0</Number><Work>PT8H0M0S</Work><Cost>320</Cost></Baseline>
    <AvailabilityPeriods><AvailabilityPeriod><AvailableFrom>2024-01-01T00:00:00</AvailableFrom><AvailableUnits>1</AvailableUnits></AvailabilityPeriod></AvailabilityPeriods>
    <Rates><Rate><RatesFrom>1984-01-01T00:00:00</RatesFrom><RateTable>0</RateTable><StandardRate>40</StandardRate></Rate></Rates>
  </Resource>
  <Resource><UID>3</UID><Name>Sand</Name><Type>0</Type><MaxUnits>n/a</MaxUnits></Resource>
</Resources>
<Assignments>
  <Assignment><UID>1</UID><TaskUID>2</TaskUID><ResourceUID>7</ResourceUID><Units>0.5</Units><Summary>0</Summary>
    <UpdateNeeded>1</UpdateNeeded><CreationDate>2024-01-02T08:00:00</CreationDate>
    <ExtendedAttribute><FieldID>255852</FieldID><ValueID>9</ValueID></ExtendedAttribute>
    <Baseline><TimephasedData><Type>4</Type><UID>1</UID><Value>PT8H0M0S</Value></TimephasedData><Number>0</Number><Cost>5</Cost></Baseline>
    <TimephasedData><Type>1</Type><UID>1</UID><Start>2024-01-02T08:00:00</Start><Unit>2</Unit><Value>PT4H0M0S</Value></TimephasedData>
    <TimephasedData><Type>1</Type><UID>1</UID><Start>2024-01-03T08:00:00</Start><Unit>2</Unit><Value>PT6H0M0S</Value></TimephasedData>
  </Assignment>
  <Assignment><UID>2</UID><TaskUID>3</TaskUID><ResourceUID>3</ResourceUID></Assignment>
</Assignments>)";

TEST(MSPResourceElements, ResourcesAndAssignmentsReadWhole)
{
    auto project = read(kResources);
    ASSERT_TRUE(project && project->pResources && project->pAssignments);
    const auto &resources = project->pResources->pResource;
    ASSERT_EQ(resources.size(), 3);
    const MSPResource &ann = *resources[1];
    EXPECT_EQ(ann.pName, QStringLiteral("Ann"));
    EXPECT_TRUE(ann.isWorkResource());
    EXPECT_EQ(ann.pMaxUnits, 0.5);
    // Costs and rates are stored as the file gives them; no division by 100 takes place on
    // reading.
    EXPECT_EQ(ann.pCostPerUse, 1250.0);
    EXPECT_EQ(ann.pStandardRate, 40.0);
    EXPECT_EQ(ann.pNotes, QStringLiteral("lead"));
    // One child, two fields of two classes.
    ASSERT_TRUE(ann.pExtendedAttribute && ann.pExtendedAttribute2);
    // The two classes type the same ValueID differently, as the number 12 in one and as the text
    // "12" in the other.
    EXPECT_EQ(ann.pExtendedAttribute->pValueID, 12);
    EXPECT_EQ(ann.pExtendedAttribute2->pValueID, QStringLiteral("12"));
    ASSERT_TRUE(ann.pOutlineCode && ann.pOutlineCode2);
    EXPECT_EQ(ann.pOutlineCode->pValueID, 3);
    ASSERT_TRUE(ann.pBaseline && ann.pAvailabilityPeriods && ann.pRates);
    EXPECT_EQ(ann.pBaseline->pCost, 320.0);
    ASSERT_TRUE(ann.pAvailabilityPeriods->pAvailablePeriod);
    EXPECT_EQ(ann.pAvailabilityPeriods->pAvailablePeriod->pAvailableUnits, 1.0);
    ASSERT_TRUE(ann.pRates->pRate);
    EXPECT_EQ(ann.pRates->pRate->pStandardRate, 40.0);

    const MSPResource &sand = *resources[2];
    EXPECT_FALSE(sand.isWorkResource());
    // "n/a" leaves the field absent, and the rest of the resource and the file still read.
    EXPECT_FALSE(sand.pMaxUnits);

    const auto &assignments = project->pAssignments->pAssignment;
    ASSERT_EQ(assignments.size(), 2);
    const MSPAssignment &first = *assignments[0];
    EXPECT_EQ(first.pTaskUID, 2);
    EXPECT_EQ(first.pResourceUID, 7);
    EXPECT_EQ(first.pUnits, 0.5);
    EXPECT_EQ(first.pSummary, 0);
    EXPECT_EQ(first.pUpdateNeeded, 1);
    EXPECT_EQ(first.pCreationDate, QStringLiteral("2024-01-02T08:00:00"));
    ASSERT_TRUE(first.pExtendedAttribute && first.pBaseline && first.pBaseline->pTimephasedData);
    // Here the baseline cost is text, unlike the resource's baseline, where "Cost" is a number.
    EXPECT_EQ(first.pBaseline->pCost, QStringLiteral("5"));
    // A single-element binding keeps the last of repeated children.
    ASSERT_TRUE(first.pTimephasedData);
    // The values are PT4H and then PT6H, so the later one stands. The PT8H inside Baseline belongs
    // to the baseline's own field and does not compete with them.
    EXPECT_EQ(first.pTimephasedData->pValue, QStringLiteral("PT6H0M0S"));
    EXPECT_FALSE(assignments[1]->pUnits);
}

TEST(MSPResourceElements, ExportOrdersWriteOnlyWhatIsSet)
{
    auto placeholder = MSPResource::placeholderResource();
    auto material = std::make_shared<MSPResource>();
    // nodesOrder names the children to write. A field that is set but not named, such as the
    // e-mail address below, is left out of the XML.
    material->nodesOrder = MSPResource::resourceOrder();
    material->pUID = 4;
    material->pName = QStringLiteral("Sand");
    material->pType = 0;
    material->pMaxUnits = 2.0;
    material->pCalendarUID = 3;
    material->pEmailAddress = QStringLiteral("never@written"); // outside the order
    MSPResources resources;
    resources.pResource << placeholder << material;
    const QByteArray xml = MSPMapping::write(resources, QStringLiteral("Resources"), QString());
    // The closing tag right after "Type" shows that the placeholder writes nothing beyond these
    // two children.
    EXPECT_TRUE(xml.contains("<Resource>\n    <UID>0</UID>\n    <Type>1</Type>\n  </Resource>")) << xml.constData();
    // Doubles are written with a decimal part, so 2.0 gives "2.0" and not "2", while whole-number
    // fields have none. The match also fixes the indentation and the order of the children.
    EXPECT_TRUE(xml.contains("<UID>4</UID>\n    <Name>Sand</Name>\n    <Type>0</Type>\n    <MaxUnits>2.0</MaxUnits>\n"
                             "    <CalendarUID>3</CalendarUID>"))
        << xml.constData();
    EXPECT_FALSE(xml.contains("never@written"));
}

TEST(MSPProjectTree, WholeTreeWritesAndReadsBackTheSame)
{
    const QByteArray original = projectXml("<Title>T</Title><Calendars/>" + kOutline + kResources);
    auto first = MSPProject::fromXml(original);
    ASSERT_TRUE(first);
    // The first write, not the original text, is the reference for comparison: reading drops
    // unbound elements and the layout differs, so the original could not come back unchanged.
    const QByteArray written = first->toXml();
    auto second = MSPProject::fromXml(written);
    ASSERT_TRUE(second);
    // Nothing of the tree is lost or changed by a write: writing the re-read tree gives the same text.
    EXPECT_EQ(second->toXml(), written);
    // Two empty trees would also write equal texts, so these checks make sure that the content
    // itself came through, including the escaped ampersand in the task name.
    EXPECT_EQ(second->pTasks->pTask.size(), 6);
    EXPECT_EQ(second->pTasks->pTask[4]->pName, QStringLiteral("Build & test"));
    EXPECT_EQ(second->pResources->pResource[1]->pExtendedAttribute->pValueID, 12);
    // Elements no class binds are not written.
    EXPECT_FALSE(written.contains("NewerElement"));
    EXPECT_FALSE(written.contains("ActualWorkProtected"));
}

} // namespace
