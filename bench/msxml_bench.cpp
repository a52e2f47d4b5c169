// Reading and writing the element tree of an interchange file of 10,000 tasks, 10,000 links,
// 100 resources and 10,000 assignments.
// Run: ./build/bench/msxml_bench --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
// Peak memory of one part: /usr/bin/time -v ./build/bench/msxml_bench --benchmark_filter=ReadTree

#include <benchmark/benchmark.h>

#include "msxml/MSPImportPlan.h"
#include "msxml/XMLProjectDocument.h"


namespace {

// Times reading, writing and import planning on two inputs: XML text assembled by hand, and an
// element tree built directly in the shape of an export. The text is generated once and cached;
// ReadTree parses it, while WriteTree and PlanImport parse it before their loops and then work on
// the tree. The export-shaped tree is written in one benchmark, and its text is read back in
// another. Inputs are prepared outside the timed loops, and the loops check their results, so that
// an incomplete read or plan is reported as an error and not as a fast time.
constexpr int kTasks = 10000;
// Counts only the named people; both inputs also carry a resource with UID 0 in front of them.
constexpr int kResources = 100;

// A file as a planning tool writes it: a summary task, phases of 20 tasks, each task linked to the one
// before it and assigned one resource.
QByteArray generatedFile()
{
    QByteArray xml;
    // The reservation only saves regrowing the array while it is filled; it does not limit the
    // size.
    xml.reserve(16 * 1024 * 1024);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
           "<SaveVersion>14</SaveVersion><Title>Generated</Title><ScheduleFromStart>1</ScheduleFromStart>"
           "<StartDate>2024-01-01T08:00:00</StartDate><FinishDate>2026-12-31T17:00:00</FinishDate>"
           "<CalendarUID>1</CalendarUID>\n<Calendars><Calendar><UID>1</UID><Name>Standard</Name>"
           "<IsBaseCalendar>1</IsBaseCalendar></Calendar></Calendars>\n<Tasks>\n"
           "<Task><UID>0</UID><ID>0</ID><Name>Generated</Name><Summary>1</Summary><OutlineLevel>0</OutlineLevel></Task>\n";
    // The elements that are the same for each task, put together once and appended after the
    // varying ones. The Baseline block repeats Start, Work and Cost one level deeper, so the
    // reader meets the same names as children of the task and of its baseline.
    const QByteArray common =
        "<Type>1</Type><IsNull>0</IsNull><CreateDate>2024-01-01T08:00:00</CreateDate><Priority>500</Priority>"
        "<Start>2024-01-01T08:00:00</Start><Finish>2024-01-02T17:00:00</Finish><DurationFormat>7</DurationFormat>"
        "<ResumeValid>0</ResumeValid><EffortDriven>0</EffortDriven><Recurring>0</Recurring>"
        "<OverAllocated>0</OverAllocated><Estimated>0</Estimated><Critical>1</Critical>"
        "<EarlyStart>2024-01-01T08:00:00</EarlyStart><EarlyFinish>2024-01-02T17:00:00</EarlyFinish>"
        "<LateStart>2024-01-01T08:00:00</LateStart><LateFinish>2024-01-02T17:00:00</LateFinish>"
        "<FreeSlack>0</FreeSlack><TotalSlack>0</TotalSlack><FixedCost>0</FixedCost><PercentComplete>0</PercentComplete>"
        "<Cost>0</Cost><ActualDuration>PT0H0M0S</ActualDuration><RemainingDuration>PT16H0M0S</RemainingDuration>"
        "<ConstraintType>0</ConstraintType><CalendarUID>-1</CalendarUID><LevelAssignments>1</LevelAssignments>"
        "<ExtendedAttribute><FieldID>188743731</FieldID><Value>x</Value></ExtendedAttribute>"
        "<Baseline><Number>0</Number><Start>2024-01-01T08:00:00</Start><Work>PT16H0M0S</Work><Cost>0</Cost></Baseline>";
    for (int uid = 1; uid <= kTasks; ++uid) {
        // Tasks 1, 21, 41 and so on up to 9981 are phases at level 1, and the 19 after each are
        // its children at level 2. That makes 500 phases, all counted within kTasks.
        const bool phase = uid % 20 == 1;
        xml += "<Task><UID>" + QByteArray::number(uid) + "</UID><ID>" + QByteArray::number(uid) + "</ID><Name>Task "
               + QByteArray::number(uid) + " &amp; more</Name><WBS>" + QByteArray::number(uid)
               + "</WBS><OutlineLevel>" + (phase ? "1" : "2") + "</OutlineLevel><Summary>" + (phase ? "1" : "0")
               + "</Summary><Milestone>0</Milestone><Duration>PT16H0M0S</Duration><Work>PT16H0M0S</Work>" + common;
        // The chain follows the numbering and ignores the outline: phase 21 is linked to task 20,
        // and task 22 to its own phase 21. Types cycle through 0 to 3 and lags run from -1800 to
        // 1800, negative ones being leads; task 2 gets type 2 and lag -600. Task 1 has no
        // predecessor, so the loop writes 9,999 links.
        if (uid > 1)
            xml += "<PredecessorLink><PredecessorUID>" + QByteArray::number(uid - 1) + "</PredecessorUID><Type>"
                   + QByteArray::number(uid % 4) + "</Type><CrossProject>0</CrossProject><LinkLag>"
                   + QByteArray::number((uid % 7 - 3) * 600) + "</LinkLag><LagFormat>7</LagFormat></PredecessorLink>";
        xml += "</Task>\n";
    }
    // One more link, so that there are 10,000.
    xml.chop(int(sizeof("</Task>\n") - 1));
    // The chop took off the eight characters of the last closing tag and its newline, sizeof also
    // counting the terminating null. Task 10000 is therefore still open and takes a second
    // predecessor before the tag is written again. This link has no LinkLag, so the reader also
    // meets one without it.
    xml += "<PredecessorLink><PredecessorUID>1</PredecessorUID><Type>1</Type></PredecessorLink></Task>\n</Tasks>\n<Resources>\n"
           "<Resource><UID>0</UID><ID>0</ID><Type>1</Type><IsNull>0</IsNull></Resource>\n";
    // Calendar identifiers run from 2 to 101, because 1 is the standard calendar.
    for (int uid = 1; uid <= kResources; ++uid)
        xml += "<Resource><UID>" + QByteArray::number(uid) + "</UID><ID>" + QByteArray::number(uid) + "</ID><Name>Person "
               + QByteArray::number(uid) + "</Name><Type>1</Type><MaxUnits>1.00</MaxUnits><StandardRate>40</StandardRate>"
               "<CostPerUse>0</CostPerUse><CalendarUID>" + QByteArray::number(uid + 1) + "</CalendarUID>"
               "<ExtendedAttribute><FieldID>205521219</FieldID><Value>7</Value></ExtendedAttribute></Resource>\n";
    xml += "</Resources>\n<Assignments>\n";
    // Resources are handed out in turn: task 1 gets resource 2, task 99 gets 100 and task 100 gets
    // 1, so each one has 100 assignments. The TimephasedData block has its own UID, Start and
    // Finish, nested inside an assignment that has the same names.
    for (int uid = 1; uid <= kTasks; ++uid)
        xml += "<Assignment><UID>" + QByteArray::number(uid) + "</UID><TaskUID>" + QByteArray::number(uid)
               + "</TaskUID><ResourceUID>" + QByteArray::number(uid % kResources + 1) + "</ResourceUID>"
               "<PercentWorkComplete>0</PercentWorkComplete><Units>1</Units><Work>PT16H0M0S</Work>"
               "<Start>2024-01-01T08:00:00</Start><Finish>2024-01-02T17:00:00</Finish>"
               "<TimephasedData><Type>1</Type><UID>" + QByteArray::number(uid) + "</UID><Start>2024-01-01T08:00:00</Start>"
               "<Finish>2024-01-02T08:00:00</Finish><Unit>2</Unit><Value>PT8H0M0S</Value></TimephasedData></Assignment>\n";
    xml += "</Assignments>\n</Project>\n";
    return xml;
}

const QByteArray &file()
{
    // Built on the first call and kept until the program ends. The benchmarks call file() before
    // their loops, so whichever runs first does not have the generation in its time.
    static const QByteArray bytes = generatedFile();
    return bytes;
}

void ReadTree(benchmark::State &state)
{
    const QByteArray &bytes = file();
    for (auto _ : state) {
        // The result lives for one pass only, so letting go of it falls inside the measured time
        // as well.
        const XMLProjectDocument::ReadResult read = XMLProjectDocument::readBytes(bytes);
        // One more than kTasks, for the project summary task with UID 0. The null check has to
        // come first, as the count is read through the project.
        if (!read.project || read.project->pTasks->pTask.size() != kTasks + 1)
            state.SkipWithError("the file did not read whole");
        benchmark::DoNotOptimize(read.project.get());
    }
    // The size of the input in units of 1024 * 1024 bytes, not a rate.
    state.counters["MB"] = double(bytes.size()) / (1024.0 * 1024.0);
}
BENCHMARK(ReadTree)->Unit(benchmark::kMillisecond);

void WriteTree(benchmark::State &state)
{
    // The shared pointer outlives the temporary ReadResult it is taken from, and the same tree is
    // then written on each pass.
    const std::shared_ptr<MSPProject> tree = XMLProjectDocument::readBytes(file()).project;
    // A fixed instant, so the text does not depend on when the benchmark is run.
    const Date now = Date::fromSecsSinceEpoch(1714558830);
    for (auto _ : state) {
        // A new document for each pass keeps state from one export out of the next; making it is
        // part of the measured time.
        XMLProjectDocument document;
        const QByteArray text = document.exportText(tree, now);
        if (text.isEmpty())
            state.SkipWithError("the tree did not write");
        benchmark::DoNotOptimize(text.constData());
    }
}
BENCHMARK(WriteTree)->Unit(benchmark::kMillisecond);

// What the import decides before it touches the model: identifiers, outline, relations, assignments.
void PlanImport(benchmark::State &state)
{
    const std::shared_ptr<MSPProject> tree = XMLProjectDocument::readBytes(file()).project;
    for (auto _ : state) {
        // The two identifier plans come first because the later steps take them as input: outline
        // levels and relations need the one for tasks, assignments need both.
        const MSPIdentifierPlan tasks = mspimport::planTaskIdentifiers(tree->pTasks->pTask);
        const MSPIdentifierPlan resources = mspimport::planResourceIdentifiers(tree->pResources->pResource);
        const QList<int> parents = mspimport::outlineParents(mspimport::importedOutlineLevels(tree->pTasks->pTask, tasks));
        const MSPRelationsPlan relations = mspimport::planRelations(tree->pTasks->pTask, tasks);
        const auto assignments = mspimport::planAssignments(*tree, tasks, resources);
        // Each link and each assignment of the generated file must survive planning: 9,999 chained
        // links and the extra one make 10,000. A planner that dropped some would otherwise just
        // look faster.
        if (relations.relations.size() != kTasks || assignments.size() != kTasks)
            state.SkipWithError("the plan is incomplete");
        benchmark::DoNotOptimize(parents.constData());
    }
}
BENCHMARK(PlanImport)->Unit(benchmark::kMillisecond);

// A tree shaped as the export builds it: the export's child orders, the same counts.
std::shared_ptr<MSPProject> exportShapedTree()
{
    auto project = std::make_shared<MSPProject>();
    project->nodeName = QStringLiteral("Project");
    // The nodes filled in by hand in this function get their nodeName and nodesOrder here. The
    // child order is taken from the model's own functions where they are used, so a change of the
    // export order carries over to this benchmark.
    project->nodesOrder = MSPProject::exportOrder();
    project->xmlns = MSPProject::mspdiNamespace();
    project->pTitle = QStringLiteral("Generated");
    project->pSaveVersion = 14;
    project->pStartDate = QStringLiteral("2024-01-01T08:00:00");
    project->pFinishDate = QStringLiteral("2026-12-31T17:00:00");
    project->pTasks = std::make_shared<MSPTasks>();
    project->pTasks->pTask.reserve(kTasks + 1);
    // The summary task goes in first, which is why room is reserved for kTasks + 1.
    project->pTasks->pTask << MSPTask::projectSummaryTask(Date(725875200), Date(820000000), 6000 * 3600.0);
    for (int uid = 1; uid <= kTasks; ++uid) {
        auto task = std::make_shared<MSPTask>();
        task->nodeName = QStringLiteral("Task");
        task->nodesOrder = MSPTask::taskOrder();
        task->pUID = uid;
        // exportedID takes a position counted from 0, while UIDs count from 1: task 1 passes 0.
        task->pID = MSPTask::exportedID(uid - 1);
        task->pName = QStringLiteral("Task %1 & more").arg(uid);
        task->pType = 2;
        task->pIsNull = 0;
        task->pPriority = 1000;
        task->pStart = QStringLiteral("2024-01-01T08:00:00");
        task->pFinish = QStringLiteral("2024-01-02T17:00:00");
        // Remaining duration and work equal the totals and the actual values are zero, which
        // describes a task without progress.
        task->pDuration = task->pRemainingDuration = task->pWork = task->pRemainingWork = QStringLiteral("PT16H0M0S");
        task->pActualDuration = task->pActualWork = QStringLiteral("PT0H0M0S");
        task->pMilestone = 0;
        // The same outline as in the generated file: task 21 is a summary at level 1, task 22 an
        // ordinary task at level 2.
        task->pSummary = uid % 20 == 1 ? 1 : 0;
        task->pLevelingCanSplit = task->pIgnoreResourceCalendar = task->pActive = 1;
        task->pManual = 0;
        task->pOutlineLevel = uid % 20 == 1 ? 1 : 2;
        if (uid > 1) {
            auto link = std::make_shared<MSPPredecessorLink>();
            link->nodeName = QStringLiteral("PredecessorLink");
            // Lists just the three children that are filled in below.
            link->nodesOrder = QStringList{QStringLiteral("PredecessorUID"), QStringLiteral("Type"), QStringLiteral("LinkLag")};
            link->pPredecessorUID = uid - 1;
            link->pType = uid % 4;
            // The factor is 3600 here, where the generated text writes multiples of 600 directly,
            // because this value still goes through linkLag. Task 2 passes -3600 and task 6 passes
            // 10800.
            link->pLinkLag = MSPPredecessorLink::linkLag((uid % 7 - 3) * 3600.0);
            task->pPredecessorLink << link;
        }
        project->pTasks->pTask << task;
    }
    project->pResources = std::make_shared<MSPResources>();
    // Stands ahead of the 100 people, as the resource with UID 0 does in the generated file.
    project->pResources->pResource << MSPResource::placeholderResource();
    for (int uid = 1; uid <= kResources; ++uid) {
        auto resource = std::make_shared<MSPResource>();
        resource->nodeName = QStringLiteral("Resource");
        resource->nodesOrder = MSPResource::resourceOrder();
        resource->pUID = uid;
        resource->pName = QStringLiteral("Person %1").arg(uid);
        resource->pType = 1;
        resource->pMaxUnits = 1.0;
        resource->pStandardRate = 40.0;
        resource->pCalendarUID = uid + 1;
        project->pResources->pResource << resource;
    }
    project->pAssignments = std::make_shared<MSPAssignments>();
    for (int uid = 1; uid <= kTasks; ++uid) {
        auto assignment = std::make_shared<MSPAssignment>();
        assignment->nodeName = QStringLiteral("Assignment");
        assignment->nodesOrder = MSPAssignment::assignmentOrder();
        assignment->pUID = uid;
        assignment->pTaskUID = uid;
        // The same turn as in the generated file, ending with task 10000 on resource 1.
        assignment->pResourceUID = uid % kResources + 1;
        assignment->pMilestone = 0;
        assignment->pUnits = 1.0;
        assignment->pWork = assignment->pRemainingWork = QStringLiteral("PT16H0M0S");
        assignment->pActualWork = QStringLiteral("PT0H0M0S");
        assignment->pStart = QStringLiteral("2024-01-01T08:00:00");
        assignment->pFinish = QStringLiteral("2024-01-02T17:00:00");
        project->pAssignments->pAssignment << assignment;
    }
    return project;
}

void WriteExportShapedTree(benchmark::State &state)
{
    // Built once before the loop, so only the writing is timed. Its tasks and assignments are
    // given no baseline, extended attribute or timephased data here, unlike those in the generated
    // text.
    const std::shared_ptr<MSPProject> tree = exportShapedTree();
    const Date now = Date::fromSecsSinceEpoch(1714558830);
    // Declared outside the loop because the counter is set after it; it keeps the length from the
    // last pass.
    qsizetype size = 0;
    for (auto _ : state) {
        XMLProjectDocument document;
        const QByteArray text = document.exportText(tree, now);
        if (text.isEmpty())
            state.SkipWithError("the tree did not write");
        size = text.size();
        benchmark::DoNotOptimize(text.constData());
    }
    state.counters["MB"] = double(size) / (1024.0 * 1024.0);
}
BENCHMARK(WriteExportShapedTree)->Unit(benchmark::kMillisecond);

void ReadExportShapedTree(benchmark::State &state)
{
    XMLProjectDocument document;
    // Writing happens once, before the loop. The passes then read what exportText itself produced,
    // and the count of kTasks + 1 also shows that the summary task came through writing and
    // reading.
    const QByteArray bytes = document.exportText(exportShapedTree(), Date::fromSecsSinceEpoch(1714558830));
    for (auto _ : state) {
        const XMLProjectDocument::ReadResult read = XMLProjectDocument::readBytes(bytes);
        if (!read.project || read.project->pTasks->pTask.size() != kTasks + 1)
            state.SkipWithError("the file did not read whole");
        benchmark::DoNotOptimize(read.project.get());
    }
}
BENCHMARK(ReadExportShapedTree)->Unit(benchmark::kMillisecond);

} // namespace

