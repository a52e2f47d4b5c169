/*
 * Tests the conversion between project XML and the planning model in both directions. The import
 * tests put XML together from small string builders, read it into an MSPProject tree, convert that
 * into a VLDocument and check the Project in it. The export tests start from a document made in
 * memory or imported, turn it into a tree, often by way of the written text, and in many cases
 * import that tree again to compare dates, costs and order. Two tests replace the process-wide
 * date clock and rely on a guard object to put it back, since a clock left set would carry over
 * into later tests.
 */
#include "CalendarTestSupport.h"
#include "ConversionTestSupport.h"

#include "model/Materials.h"
#include "model/Staff.h"
#include "msxml/MSPDateTime.h"
#include "msxml/MSPImportPlan.h"
#include "msxml/XMLProjectDocument.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Task.h"
#include "model/CriticalPaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

using namespace msxmltest;

namespace {

// The uid serves as both UID and ID. A missing level leaves out OutlineLevel and an empty duration
// leaves out Duration, so a test can tell an absent element from a zero one. Name and extra go in
// unescaped, so they must already be valid XML.
QString taskXml(qint64 uid, const QString &name, std::optional<qint64> level, const QString &extra = {},
                const QString &duration = QStringLiteral("PT8H0M0S"))
{
    // The marker %1 stands twice in the text, and one arg(uid) fills both places; the next arg
    // then fills %2.
    QString text = QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><Name>%2</Name>").arg(uid).arg(name);
    if (level)
        text += QStringLiteral("<OutlineLevel>%1</OutlineLevel>").arg(*level);
    if (!duration.isEmpty())
        text += QStringLiteral("<Duration>%1</Duration>").arg(duration);
    return text + extra + QStringLiteral("</Task>");
}

// Type and lag are the raw numbers of the file format, so a test can also write a type that does
// not exist. The lag counts tenths of a minute: 600 is one hour. A missing value leaves its
// element out, which is not the same input as a written 0.
QString linkXml(qint64 predecessor, std::optional<qint64> type, std::optional<qint64> lag)
{
    QString text = QStringLiteral("<PredecessorLink><PredecessorUID>%1</PredecessorUID>").arg(predecessor);
    if (type)
        text += QStringLiteral("<Type>%1</Type>").arg(*type);
    if (lag)
        text += QStringLiteral("<LinkLag>%1</LinkLag>").arg(*lag);
    return text + QStringLiteral("</PredecessorLink>");
}

// Tasks are joined in list order with nothing between them. The order matters because the outline
// is read from the sequence of levels.
QString tasksXml(const QStringList &tasks)
{
    return QStringLiteral("<Tasks>") + tasks.join(QString()) + QStringLiteral("</Tasks>");
}

// A fixed time handed to the writers, so the tests do not pass them the current time.
const Date kMoment = Date::fromSecsSinceEpoch(1714558830);

// The tree of a document as written to a file and read back.
std::shared_ptr<MSPProject> exportedTree(VLDocument *document)
{
    // Going through text and back means the callers check what the XML really carries. A value
    // that lived only in the in-memory tree would be missing from the result.
    std::shared_ptr<MSPProject> tree = MSPProject::exportProject(document);
    // EXPECT and a plain return are used because the fatal ASSERT macros work only in functions
    // returning void. Callers get null on failure and have to check for it.
    EXPECT_TRUE(tree);
    if (!tree)
        return nullptr;
    XMLProjectDocument writer;
    QString error;
    const QByteArray text = writer.exportText(tree, kMoment, &error);
    EXPECT_FALSE(text.isEmpty()) << error.toStdString();
    // Null if the text does not parse; the parser's message is then shown with the failed
    // expectation.
    std::shared_ptr<MSPProject> back = MSPProject::fromXml(text, &error);
    EXPECT_TRUE(back) << error.toStdString();
    return back;
}

// A task goes under the nearest earlier task with a lower level. D at level 2 comes after C at
// level 3, so it leaves B and becomes the second child of A, while E at level 1 returns to the
// top.
TEST(MSPTaskImport, OutlineLevelsBuildTheHierarchyInFileOrder)
{
    // Levels 1, 2, 3, 2, 1: the plain task "A" holds others and so becomes a group.
    const auto document = importBytes(projectFile(tasksXml({
        QStringLiteral("<Task><UID>0</UID><ID>0</ID><Summary>1</Summary><OutlineLevel>0</OutlineLevel></Task>"),
        taskXml(1, QStringLiteral("A"), 1),
        taskXml(2, QStringLiteral("B"), 2),
        taskXml(3, QStringLiteral("C"), 3),
        taskXml(4, QStringLiteral("D"), 2),
        taskXml(5, QStringLiteral("E"), 1),
    })));
    Project *project = document->project();
    ASSERT_TRUE(project);
    // Six Task elements give five tasks: the one with UID 0, marked as a summary at level 0,
    // stands for the project itself and is not imported.
    ASSERT_EQ(project->allTasks().size(), 5u);

    // A father of -1 means the task stands at the top. B is expected as a group as well, because C
    // lies below it, although neither A nor B is marked as a summary in the file.
    const struct
    {
        qint64 id;
        qint64 father;
        int kind;
        const char *wbs;
    } expected[] = {
        {1, -1, kGroupKind, "1"}, {2, 1, kGroupKind, "1.1"}, {3, 2, kTaskKind, "1.1.1"},
        {4, 1, kTaskKind, "1.2"}, {5, -1, kTaskKind, "2"},
    };
    for (const auto &e : expected) {
        SCOPED_TRACE(e.id);
        TaskProtocolMTG *task = project->taskFromID(e.id);
        ASSERT_TRUE(task);
        EXPECT_EQ(task->father(), e.father);
        EXPECT_EQ(task->taskType(), e.kind);
        EXPECT_EQ(task->WBSString(), QString::fromLatin1(e.wbs));
    }
    auto *top = dynamic_cast<Group *>(project->taskFromID(1));
    ASSERT_TRUE(top);
    // Only direct children count here: task 3 belongs to group 2 and so is absent from the set of
    // group 1.
    EXPECT_EQ(top->allChildren(), (QSet<qint64>{2, 4}));
    // A group spans what it holds.
    EXPECT_EQ(top->startDate(), project->taskFromID(3)->startDate());
    EXPECT_GE(*top->endDate(), *project->taskFromID(4)->endDate());
}

// An outline nested deep: every summary adds up the work and the cost of everything
// below it, the outermost all of the file's tasks.
TEST(MSPTaskImport, EverySummaryOfADeepOutlineAddsUpWhatItHolds)
{
    constexpr int kLevels = 40;
    QStringList tasks;
    // Each round adds a summary with an odd UID at the given level and a work task with an even
    // UID one level deeper. The next round's summary has that same deeper level, so both become
    // children of this summary. For level 3 these are summary 5 at level 3 and task 6 at level 4.
    for (int level = 1; level <= kLevels; ++level) {
        tasks << taskXml(2 * level - 1, QStringLiteral("Level %1").arg(level), level, QStringLiteral("<Summary>1</Summary>"));
        // Length, work, completion and cost vary with the level, so a sum that misses a task or
        // counts one twice comes out different. Level 3 gives 24 hours, 60 percent and a fixed
        // cost of 300, which is 3.00 because FixedCost is in hundredths.
        tasks << taskXml(2 * level, QStringLiteral("Work %1").arg(level), level + 1,
                         QStringLiteral("<Work>PT%1H0M0S</Work><PercentComplete>%2</PercentComplete><FixedCost>%3</FixedCost>")
                             .arg(8 * level)
                             .arg(level % 5 * 20)
                             .arg(100 * level),
                         QStringLiteral("PT%1H0M0S").arg(8 * level));
    }
    const auto document = importBytes(projectFile(tasksXml(tasks)));
    Project *project = document->project();
    ASSERT_EQ(project->allTasks().size(), size_t(2 * kLevels));
    // Running totals over the levels already visited. They are compared with each summary in turn,
    // so one wrong level is reported by its own trace.
    double effort = 0.0;
    double cost = 0.0;
    // From the innermost summary out: each holds its own task and the next summary.
    for (int level = kLevels; level >= 1; --level) {
        SCOPED_TRACE(level);
        const TaskProtocolMTG *work = project->taskFromID(2 * level);
        const TaskProtocolMTG *summary = project->taskFromID(2 * level - 1);
        ASSERT_TRUE(work && summary && summary->isGroup());
        EXPECT_EQ(work->father(), summary->uniqueID());
        // The level's own task is added before the comparison, since its summary already contains
        // it. Summary 79 must equal task 80 alone, and summary 77 must equal tasks 78 and 80
        // together.
        effort += work->effort();
        cost += work->taskCost();
        EXPECT_DOUBLE_EQ(summary->effort(), effort);
        EXPECT_DOUBLE_EQ(summary->taskCost(), cost);
    }
    // If neither effort nor cost had been imported, the comparisons above would pass as zero
    // against zero; these two checks rule that out.
    EXPECT_GT(effort, 0.0);
    EXPECT_GT(cost, 0.0);
}

// A missing level counts as 0. A and B are therefore equals and stay at the top, and C at level 1
// goes under B, the last one before it.
TEST(MSPTaskImport, WithoutOutlineLevelsEveryTaskStaysAtTheTop)
{
    const auto document = importBytes(projectFile(tasksXml({
        taskXml(1, QStringLiteral("A"), std::nullopt),
        taskXml(2, QStringLiteral("B"), std::nullopt),
        taskXml(3, QStringLiteral("C"), 1), // level 1 after level 0 goes under it
    })));
    Project *project = document->project();
    EXPECT_EQ(project->taskFromID(1)->father(), -1);
    EXPECT_EQ(project->taskFromID(2)->father(), -1);
    EXPECT_EQ(project->taskFromID(3)->father(), 2);
    // B has neither a Summary flag nor a level; having a child is enough to make it a group.
    EXPECT_TRUE(project->taskFromID(2)->isGroup());
}

// Each task isolates one rule for choosing the kind. A missing or zero duration gives a milestone,
// the Milestone flag wins over a duration of eight hours, and the Summary flag gives a group even
// when nothing lies below it.
TEST(MSPTaskImport, KindsCostsAndCompletion)
{
    const auto document = importBytes(projectFile(tasksXml({
        taskXml(1, QStringLiteral("plain"), 1,
                QStringLiteral("<FixedCost>150000</FixedCost><Cost>99</Cost><PercentComplete>25</PercentComplete>")),
        taskXml(2, QStringLiteral("no duration"), 1, QStringLiteral("<Cost>1500</Cost>"), QString()),
        taskXml(3, QStringLiteral("zero duration"), 1, {}, QStringLiteral("PT0H0M0S")),
        taskXml(4, QStringLiteral("flagged"), 1, QStringLiteral("<Milestone>1</Milestone>")),
        taskXml(5, QStringLiteral("summary"), 1, QStringLiteral("<Summary>1</Summary><Cost>1500</Cost>")),
        taskXml(6, QStringLiteral("too complete"), 1, QStringLiteral("<PercentComplete>150</PercentComplete>")),
    })));
    Project *project = document->project();
    EXPECT_EQ(project->taskFromID(1)->taskType(), kTaskKind);
    // FixedCost is in hundredths, so 150000 becomes 1500.0. It takes precedence over the Cost of
    // 99 in the same task.
    EXPECT_DOUBLE_EQ(project->taskFromID(1)->taskCost(), 1500.0);
    EXPECT_FLOAT_EQ(dynamic_cast<Task *>(project->taskFromID(1))->completed(), 25.0f);
    EXPECT_EQ(project->taskFromID(2)->taskType(), kMileStoneKind);
    // Without a FixedCost the milestone takes its Cost, and that is read unscaled: 1500 stays
    // 1500.0.
    EXPECT_DOUBLE_EQ(project->taskFromID(2)->taskCost(), 1500.0);
    EXPECT_EQ(project->taskFromID(3)->taskType(), kMileStoneKind);
    EXPECT_EQ(project->taskFromID(4)->taskType(), kMileStoneKind);
    EXPECT_EQ(project->taskFromID(5)->taskType(), kGroupKind);
    // Held to the whole task, and told.
    EXPECT_FLOAT_EQ(dynamic_cast<Task *>(project->taskFromID(6))->completed(), 100.0f);
}

// A written Start does not hold a task by itself. Task 1 falls back to the project's start, while
// task 2 has the same Start plus a constraint of type 4 with a date, and so keeps away from it.
// Task 3 has no Start and is placed by its Finish.
TEST(MSPTaskImport, StartRule)
{
    const auto document = importBytes(projectFile(tasksXml({
        taskXml(1, QStringLiteral("free"), 1, QStringLiteral("<Start>2024-05-20T08:00:00</Start>")),
        taskXml(2, QStringLiteral("constrained"), 1,
                QStringLiteral("<Start>2024-05-20T08:00:00</Start><ConstraintType>4</ConstraintType>"
                               "<ConstraintDate>2024-05-20T08:00:00</ConstraintDate>")),
        taskXml(3, QStringLiteral("milestone at finish"), 1,
                QStringLiteral("<Finish>2024-05-22T17:00:00</Finish>"), QString()),
    })));
    Project *project = document->project();
    EXPECT_EQ(project->taskFromID(1)->startDate(), project->startDate());
    const OptionalDate finish = MSPDateTime::date(QStringLiteral("2024-05-22T17:00:00"));
    // This checks only that the constraint moved the task away from the project's start, not the
    // exact moment it landed on.
    EXPECT_NE(project->taskFromID(2)->startDate(), project->startDate());
    // The finish at the end of a working day snaps onto the next working moment.
    ASSERT_TRUE(project->taskFromID(3)->startDate().has_value());
    // The window runs from the finish itself to less than 86400 seconds after it. That admits the
    // next working morning without tying the test to the hour at which the calendar's day begins.
    EXPECT_GE(*project->taskFromID(3)->startDate(), *finish);
    EXPECT_LT(project->taskFromID(3)->startDate()->timeIntervalSinceDate(*finish), 86400.0);
}

// The type numbers in the file are 0 finish-to-finish, 1 finish-to-start, 2 start-to-finish and 3
// start-to-start. Lags turn from tenths of a minute into seconds, a factor of 6: 4800 becomes
// 28800, -60 becomes -360 and 600 becomes 3600. A link without a lag gets 0.
TEST(MSPTaskImport, FourLinkTypesWithLagsAndLeads)
{
    const auto document = importBytes(projectFile(tasksXml({
        taskXml(1, QStringLiteral("P"), 1),
        taskXml(2, QStringLiteral("FF"), 1, linkXml(1, 0, 4800)),
        taskXml(3, QStringLiteral("FS lead"), 1, linkXml(1, 1, -60)),
        taskXml(4, QStringLiteral("SF"), 1, linkXml(1, 2, std::nullopt)),
        taskXml(5, QStringLiteral("SS"), 1, linkXml(1, 3, 600)),
        // Unknown type is finish-to-start; the repeat and the link to no task are left out.
        taskXml(6, QStringLiteral("odd"), 1, linkXml(1, 7, std::nullopt) + linkXml(1, 7, std::nullopt) + linkXml(42, 1, 0)),
    })));
    Project *project = document->project();
    using Key = std::tuple<qint64, qint64, quint64>;
    // The key is predecessor, successor and type, the value the lag in seconds. Comparing the
    // whole map also proves that nothing extra was made: task 6 has three links in the file and
    // keeps one.
    const QMap<Key, double> expected{
        {Key{1, 2, kFinishToFinish}, 28800.0}, {Key{1, 3, kFinishToStart}, -360.0}, {Key{1, 4, kStartToFinish}, 0.0},
        {Key{1, 5, kStartToStart}, 3600.0},    {Key{1, 6, kFinishToStart}, 0.0},
    };
    EXPECT_EQ(relationsOf(*project), expected);
    // The successors follow their links: a finish-to-start lead of 6 minutes.
    EXPECT_LT(*project->taskFromID(3)->startDate(), *project->taskFromID(1)->endDate());
    EXPECT_GT(project->relationCurID(), 0);
}

// Tasks 1, 2 and 3 each wait for another of the three, which closes a ring, and task 5 waits for
// the group that holds it. Four links go in and two relations remain. The test leaves open which
// link of the ring is given up.
TEST(MSPTaskImport, RelationsThatCloseALoopAreRefusedAndLogged)
{
    QStringList log;
    const auto document = importBytes(projectFile(tasksXml({
                                          taskXml(1, QStringLiteral("A"), 1, linkXml(3, 1, std::nullopt)),
                                          taskXml(2, QStringLiteral("B"), 1, linkXml(1, 1, std::nullopt)),
                                          taskXml(3, QStringLiteral("C"), 1, linkXml(2, 1, std::nullopt)),
                                          taskXml(4, QStringLiteral("G"), 1, QStringLiteral("<Summary>1</Summary>")),
                                          taskXml(5, QStringLiteral("in G"), 2, linkXml(4, 1, std::nullopt)),
                                      })),
                                      &log);
    Project *project = document->project();
    EXPECT_EQ(project->allRelations().size(), 2u);
    // Each kind of refusal must show up in exactly one log line, so a refused link neither
    // vanishes silently nor is reported again.
    EXPECT_EQ(log.filter(QStringLiteral("loop")).size(), 1);
    EXPECT_EQ(log.filter(QStringLiteral("cannot be made")).size(), 1);
}

// Two tasks share UID 0. The first is marked as a summary and is dropped as the project's own
// entry; the second is an ordinary task and keeps the identifier 0. So 0 has to be treated as a
// valid identifier, not as a sign for none.
TEST(MSPTaskImport, SummaryTaskIdentifiersAndCounters)
{
    QStringList log;
    const auto document = importBytes(projectFile(tasksXml({
                                          QStringLiteral("<Task><UID>0</UID><ID>0</ID><Name>Summary</Name><Summary>1</Summary></Task>"),
                                          QStringLiteral("<Task><UID>0</UID><Name>zero</Name><Duration>PT8H0M0S</Duration></Task>"),
                                          taskXml(9, QStringLiteral("nine"), std::nullopt),
                                          taskXml(9, QStringLiteral("again nine"), std::nullopt),
                                          taskXml(-4, QStringLiteral("negative"), std::nullopt, linkXml(9, 1, std::nullopt)),
                                      }) + QStringLiteral("<Resources><Resource><UID>0</UID></Resource>"
                                                           "<Resource><UID>7</UID><Name>R7</Name><Type>1</Type></Resource>"
                                                           "<Resource><UID>7</UID><Name>R7 again</Name><Type>1</Type></Resource>"
                                                           "</Resources>")),
                                      &log);
    Project *project = document->project();
    // Five Task elements less the project's summary entry. The repeated and the negative UID do
    // not cost a task; they only change its identifier.
    ASSERT_EQ(project->allTasks().size(), 4u);
    EXPECT_EQ(project->taskFromID(0)->title(), QStringLiteral("zero"));
    EXPECT_EQ(project->taskFromID(9)->title(), QStringLiteral("nine"));
    // The repeat and the negative get fresh identifiers above every UID; the log says so.
    EXPECT_EQ(project->taskFromID(10)->title(), QStringLiteral("again nine"));
    // The highest UID among the tasks is 9, so the repeat becomes 10 and the task written as -4
    // becomes 11, in file order.
    EXPECT_EQ(project->taskFromID(11)->title(), QStringLiteral("negative"));
    EXPECT_EQ(project->taskFromID(11)->father(), -1);
    // One line for the second task 9 and one for the second resource 7. The two tasks with UID 0
    // do not count as a repeat, because the first was never imported.
    EXPECT_EQ(log.filter(QStringLiteral("repeats the UID")).size(), 2);
    EXPECT_EQ(log.filter(QStringLiteral("negative UID")).size(), 1);
    // The link was written inside the task with UID -4 and has to follow it to its new identifier
    // 11. Its predecessor 9 means the first task with that UID, not the repeat.
    EXPECT_EQ(relationsOf(*project).keys(), (QList<std::tuple<qint64, qint64, quint64>>{{9, 11, kFinishToStart}}));
    // Counters are above every identifier: new items never take an imported one.
    EXPECT_EQ(project->taskCurID(), 12);
    // Resource 7 keeps its identifier and the repeat needs one above it, so the counter has to be
    // at least 9.
    EXPECT_GE(project->resourceCurID(), 9);
    const qint64 added = project->addNewTask(kTaskKind, 9);
    EXPECT_EQ(added, 12);
    const qint64 resource = project->addResource();
    EXPECT_GT(resource, 8);
    // The two resources numbered 7 in the file and the one just added. The entry with UID 0 is a
    // placeholder and does not become a resource.
    EXPECT_EQ(project->resources().size(), 3u);
}

// The resource with UID 0 is left out even though it has a name and a type here. Type 1 becomes
// Staff, types 0 and 2 become Materials.
TEST(MSPResourceImport, FileOrderKindsValuesAndAssignments)
{
    const auto document = importBytes(projectFile(
        tasksXml({taskXml(1, QStringLiteral("T"), 1), taskXml(2, QStringLiteral("M"), 1, {}, QString())})
        + QStringLiteral("<Resources>"
                         "<Resource><UID>0</UID><Name>placeholder</Name><Type>1</Type></Resource>"
                         "<Resource><UID>9</UID><Name>Nine</Name><Type>1</Type><MaxUnits>0.5</MaxUnits>"
                         "<CostPerUse>1250</CostPerUse><StandardRate>40</StandardRate><Notes>n</Notes></Resource>"
                         "<Resource><UID>3</UID><Name>Concrete</Name><Type>0</Type><MaxUnits>3</MaxUnits></Resource>"
                         "<Resource><UID>5</UID><Type>2</Type></Resource>"
                         "</Resources>"
                         "<Assignments>"
                         "<Assignment><UID>1</UID><TaskUID>1</TaskUID><ResourceUID>9</ResourceUID><Units>0.5</Units></Assignment>"
                         "<Assignment><UID>2</UID><TaskUID>1</TaskUID><ResourceUID>3</ResourceUID><Units>2</Units></Assignment>"
                         "<Assignment><UID>3</UID><TaskUID>2</TaskUID><ResourceUID>9</ResourceUID><Units>1</Units></Assignment>"
                         "<Assignment><UID>4</UID><TaskUID>1</TaskUID><ResourceUID>77</ResourceUID><Units>1</Units></Assignment>"
                         "</Assignments>")));
    Project *project = document->project();
    // The UIDs are out of numeric order in the file on purpose of the check: 9, 3, 5 must stay as
    // written, not be sorted.
    EXPECT_EQ(project->resourcesOrder(), (QList<qint64>{9, 3, 5}));
    auto *nine = dynamic_cast<Staff *>(project->resourceFromID(9));
    ASSERT_TRUE(nine);
    EXPECT_EQ(nine->title(), QStringLiteral("Nine"));
    EXPECT_EQ(nine->notes(), QStringLiteral("n"));
    // The scales differ from field to field. MaxUnits is a fraction and becomes a percentage, 0.5
    // to 50; CostPerUse is in hundredths, 1250 to 12.5; StandardRate is taken as it stands, 40 to
    // 40. The file has no element for productivity, so 100 is what a resource gets without one.
    EXPECT_DOUBLE_EQ(nine->unit(), 50.0);
    EXPECT_DOUBLE_EQ(nine->productivity(), 100.0);
    EXPECT_DOUBLE_EQ(nine->costToUse(), 12.5);
    EXPECT_DOUBLE_EQ(nine->costPerHour(), 40.0);
    EXPECT_TRUE(dynamic_cast<Materials *>(project->resourceFromID(3)));
    EXPECT_TRUE(dynamic_cast<Materials *>(project->resourceFromID(5)));
    // A resource without a name is still imported, with an empty title.
    EXPECT_EQ(project->resourceFromID(5)->title(), QString());

    // The fourth assignment names resource 77, which the file does not have. It is dropped without
    // failing the import, so only two entries are expected for task 1.
    const QHash<qint64, double> taskUnits = project->taskFromID(1)->resources();
    // A work resource's units are a share, a material's a quantity.
    EXPECT_EQ(taskUnits, (QHash<qint64, double>{{9, 50.0}, {3, 2.0}}));
    EXPECT_EQ(project->taskFromID(2)->resources(), (QHash<qint64, double>{{9, 100.0}}));
    // An assignment is visible from both sides: the tasks list their resources, and the resource
    // lists both tasks it works on.
    EXPECT_EQ(nine->tasks(), (QSet<qint64>{1, 2}));
    EXPECT_GT(project->taskFromID(1)->resourcesCost(), 0.0);
}

// A summary's cost is its children's from the start: the file's items get their costs before the
// outline joins them, and nothing re-dates them after the import.
TEST(MSPResourceImport, SummariesAddUpTheirChildrenCosts)
{
    // The outline is 1 holding 2 and 5, with 2 holding 3 and 4. Only the three leaves have
    // assignments, so a cost on a summary can come from nowhere but its children.
    const auto document = importBytes(projectFile(
        tasksXml({taskXml(1, QStringLiteral("Summary"), 1, QStringLiteral("<Summary>1</Summary>"), QString()),
                  taskXml(2, QStringLiteral("Inner"), 2, QStringLiteral("<Summary>1</Summary>"), QString()),
                  taskXml(3, QStringLiteral("A"), 3), taskXml(4, QStringLiteral("B"), 3), taskXml(5, QStringLiteral("C"), 2)})
        + QStringLiteral("<Resources>"
                         "<Resource><UID>9</UID><Name>Nine</Name><Type>1</Type><StandardRate>40</StandardRate></Resource>"
                         "</Resources>"
                         "<Assignments>"
                         "<Assignment><UID>1</UID><TaskUID>3</TaskUID><ResourceUID>9</ResourceUID><Units>1</Units></Assignment>"
                         "<Assignment><UID>2</UID><TaskUID>4</TaskUID><ResourceUID>9</ResourceUID><Units>1</Units></Assignment>"
                         "<Assignment><UID>3</UID><TaskUID>5</TaskUID><ResourceUID>9</ResourceUID><Units>1</Units></Assignment>"
                         "</Assignments>")));
    Project *project = document->project();
    // The sums below make sense only for this nesting, so a wrong outline stops the test here
    // instead of showing up as a wrong cost.
    ASSERT_EQ(project->taskFromID(3)->father(), 2);
    ASSERT_EQ(project->taskFromID(2)->father(), 1);
    // Eight hours at a rate of 40 make 320 for each leaf. The inner summary holds two leaves and
    // costs 640; the outer one adds the third and costs 960, which also shows that the inner
    // leaves are not counted twice.
    const double day = 8 * 40.0;
    for (qint64 id : {3, 4, 5})
        EXPECT_DOUBLE_EQ(project->taskFromID(id)->resourcesCost(), day) << id;
    EXPECT_DOUBLE_EQ(project->taskFromID(2)->resourcesCost(), 2 * day);
    EXPECT_DOUBLE_EQ(project->taskFromID(1)->resourcesCost(), 3 * day);
}

TEST(MSPImport, FailuresEndTheImport)
{
    // Each case spoils one thing in an otherwise usable file. In the calendar case the first
    // weekday is off and the second has hours but a DayWorking value of 2, which must not pass for
    // a working day, so no working day is left.
    const struct
    {
        const char *label;
        QString children;
    } cases[] = {
        {"task without UID", tasksXml({QStringLiteral("<Task><Name>x</Name></Task>")})},
        {"link without predecessor", tasksXml({taskXml(1, QStringLiteral("x"), 1, QStringLiteral("<PredecessorLink><Type>1</Type></PredecessorLink>"))})},
        {"unreadable duration", tasksXml({taskXml(1, QStringLiteral("x"), 1, {}, QStringLiteral("T"))})},
        {"unreadable start", tasksXml({taskXml(1, QStringLiteral("x"), 1, QStringLiteral("<Start>soon</Start>"))})},
        {"resource without UID", QStringLiteral("<Resources><Resource><Name>r</Name></Resource></Resources>")},
        {"project calendar without a working week",
         QStringLiteral("<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><IsBaseCalendar>1</IsBaseCalendar><WeekDays>"
                        "<WeekDay><DayType>1</DayType><DayWorking>0</DayWorking></WeekDay>"
                        "<WeekDay><DayType>2</DayType><DayWorking>2</DayWorking><WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime>"
                        "<ToTime>12:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay></WeekDays></Calendar></Calendars>")
             + tasksXml({taskXml(1, QStringLiteral("x"), 1)})},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // Reading the XML has to succeed in these cases. That places the failure in importInto,
        // where the values are interpreted, and not in the parser.
        std::shared_ptr<MSPProject> tree = MSPProject::fromXml(projectFile(c.children));
        ASSERT_TRUE(tree);
        // A new document for each case, so that the check for a missing project cannot be affected
        // by an earlier round.
        VLDocument document;
        QString error;
        EXPECT_FALSE(mspconvert::importInto(*tree, &document, nullptr, &error));
        EXPECT_FALSE(error.isEmpty());
        // Planned before the model is touched: no project was made.
        EXPECT_FALSE(document.project());
    }
    // One start that is no date, and two well-formed dates that lie before and after the range the
    // import accepts.
    for (const char *start : {"someday", "1899-12-31T08:00:00", "2200-01-01T08:00:00"}) {
        SCOPED_TRACE(start);
        std::shared_ptr<MSPProject> tree = MSPProject::fromXml(projectFile(QString(), QString::fromLatin1(start)));
        VLDocument document;
        QString error;
        EXPECT_FALSE(mspconvert::importInto(*tree, &document, nullptr, &error));
        EXPECT_FALSE(error.isEmpty());
    }
}

// A calendar whose rest days run for decades puts the tasks after them: the plan reaches that far and
// is imported, not refused.
TEST(MSPImport, APlanPlacedDecadesOutIsImported)
{
    // Day types 2 to 6 are Monday to Friday, each with working time from 08:00 to 16:00.
    QString weekDays;
    for (int day = 2; day <= 6; ++day)
        weekDays += QStringLiteral("<WeekDay><DayType>%1</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime>"
                                   "<FromTime>08:00:00</FromTime><ToTime>16:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>")
                        .arg(day);
    // Day type 0 marks an exception with its own period instead of a weekday. Here it switches off
    // work from the start of May 2024 until the date put in for %2.
    const QString calendar = QStringLiteral(
        "<CalendarUID>1</CalendarUID><Calendars><Calendar><UID>1</UID><IsBaseCalendar>1</IsBaseCalendar><WeekDays>%1"
        "<WeekDay><DayType>0</DayType><TimePeriod><FromDate>2024-05-01T00:00:00</FromDate><ToDate>%2</ToDate></TimePeriod>"
        "<DayWorking>0</DayWorking></WeekDay></WeekDays></Calendar></Calendars>");
    const QString tasks = tasksXml({taskXml(1, QStringLiteral("Dig"), 1)});
    // The short rest period is the control: the same file with a plan that stays in 2024. Only the
    // end of the rest differs in the second round, so a failure there is due to the distance. The
    // first pair is spelled out because the loop deduces the element type from it.
    for (const auto &[restUntil, year] : {std::pair{"2024-05-10T23:59:00", 2024}, {"2070-01-01T23:59:00", 2070}}) {
        SCOPED_TRACE(restUntil);
        const std::shared_ptr<MSPProject> tree =
            MSPProject::fromXml(projectFile(calendar.arg(weekDays, QString::fromLatin1(restUntil)) + tasks));
        ASSERT_TRUE(tree);
        VLDocument document;
        QString error;
        EXPECT_TRUE(mspconvert::importInto(*tree, &document, nullptr, &error)) << error.toStdString();
        ASSERT_TRUE(document.project() && document.project()->taskFromID(1)->startDate());
        // The year alone shows that the task waited for the rest period to end, without fixing the
        // exact working moment.
        EXPECT_EQ(document.project()->taskFromID(1)->startDate()->toQDateTime().date().year(), year);
    }
}

// A ScheduleFromStart of 0 means planning backward from the finish. The currency code is written
// in lower case and must arrive in upper case, and both values have to come out again on export.
TEST(MSPImport, ProjectFields)
{
    const auto document = importBytes(projectFile(QStringLiteral("<Title>Bridge</Title><ScheduleFromStart>0</ScheduleFromStart>"
                                                                 "<CurrencyCode>eur</CurrencyCode>")
                                                  + tasksXml({taskXml(1, QStringLiteral("T"), 1)})));
    Project *project = document->project();
    EXPECT_EQ(project->title(), QStringLiteral("Bridge"));
    EXPECT_EQ(project->direction(), quint64(kDirectionBackward));
    EXPECT_EQ(document->projectSettings()->currency().ISOcode(), QStringLiteral("EUR"));
    const std::shared_ptr<MSPProject> tree = mspconvert::exportProject(document.get());
    EXPECT_EQ(tree->pCurrencyCode, QStringLiteral("EUR"));
    EXPECT_EQ(tree->pScheduleFromStart, 0);
}

TEST(MSPImport, DirectionEndAndTheNamedBaseCalendar)
{
    // A new plan starts today: a clock near the file's dates keeps the plan within the import's horizon
    // whatever today is.
    setDateClockForTesting(MSPDateTime::date(QStringLiteral("2024-05-06T08:00:00")));
    // The destructor restores the real clock however the test ends, including the early return of
    // a failed ASSERT.
    struct ClockReset { ~ClockReset() { setDateClockForTesting(std::nullopt); } } clockReset;
    // The calls fill the markers in order: arg(day) takes %1, and the call with two arguments then
    // takes the lowest ones left, %2 and %3.
    auto week = [](const QString &from, const QString &to) {
        QString days;
        for (int day = 2; day <= 6; ++day)
            days += QStringLiteral("<WeekDay><DayType>%1</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime>"
                                   "<FromTime>%2</FromTime><ToTime>%3</ToTime></WorkingTime></WorkingTimes></WeekDay>")
                        .arg(day)
                        .arg(from, to);
        return QStringLiteral("<WeekDays>") + days + QStringLiteral("</WeekDays>");
    };
    // CalendarUID points at the second calendar. An import that simply took the first base
    // calendar, or the one named Standard, would get days beginning at 08:00 and fail the checks
    // at the end.
    const QString calendars =
        QStringLiteral("<CalendarUID>2</CalendarUID><Calendars>"
                       "<Calendar><UID>1</UID><Name>Standard</Name><IsBaseCalendar>1</IsBaseCalendar>%1</Calendar>"
                       "<Calendar><UID>2</UID><Name>Early</Name><IsBaseCalendar>1</IsBaseCalendar>%2</Calendar>"
                       "</Calendars>")
            .arg(week(QStringLiteral("08:00:00"), QStringLiteral("17:00:00")),
                 week(QStringLiteral("06:00:00"), QStringLiteral("14:00:00")));
    // The document is written out here without a FinishDate, which the check of the project's end
    // depends on.
    const QByteArray bytes = (QStringLiteral("<Project xmlns=\"http://schemas.microsoft.com/project\">"
                                             "<ScheduleFromStart>7</ScheduleFromStart><StartDate>2024-05-06T06:00:00</StartDate>")
                              + calendars + tasksXml({taskXml(1, QStringLiteral("T"), 1)}) + QStringLiteral("</Project>"))
                                 .toUtf8();
    const std::shared_ptr<MSPProject> tree = MSPProject::fromXml(bytes);
    ASSERT_TRUE(tree);
    const auto document = importTree(*tree);
    Project *project = document->project();
    // Only 0 is known to mean backward; an unexpected value such as 7 falls back to planning
    // forward.
    EXPECT_EQ(project->direction(), quint64(kDirectionForward));
    // Without a finish in the file the end is what the tasks give.
    ASSERT_TRUE(project->endDate());
    EXPECT_EQ(project->endDate(), project->taskFromID(1)->endDate());
    CalendarHost host;
    // The expected calendar is built from the tree's second Calendar element by its own
    // conversion, and both are compared through their facts because they are separate objects.
    const std::unique_ptr<VLCalendar> early = tree->pCalendars->pCalendar[1]->makeCalendar(&host);
    ASSERT_TRUE(early);
    EXPECT_EQ(factsOf(*document->projectSettings()->calendar()), factsOf(*early));
    // The hour decides this check: 06:00 on that Monday is working time in Early, but two hours
    // too soon in Standard.
    EXPECT_EQ(project->taskFromID(1)->startDate(), MSPDateTime::date(QStringLiteral("2024-05-06T06:00:00")));
}

TEST(MSPImportFile, LogLinesOnSuccessAndFailure)
{
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.xml"));
    const QString bad = dir.filePath(QStringLiteral("bad.xml"));
    {
        // Both files live in an inner block so that they are closed, and their contents written
        // out, before the import opens them by path.
        QFile file(good);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(projectFile(tasksXml({taskXml(1, QStringLiteral("T"), 1)})));
        QFile other(bad);
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
        // Well-formed XML that can be read but not imported, which is a different failure from a
        // file that cannot be opened.
        other.write("<Project><Title>x</Title></Project>");
    }
    QStringList log;
    VLDocument document;
    EXPECT_TRUE(mspconvert::importFile(good, &document, &log));
    EXPECT_EQ(log.last(), XMLProjectDocument::importEndLog());
    EXPECT_EQ(log.first(), QStringLiteral("Import from URL:'") + QUrl::fromLocalFile(good).toString() + QStringLiteral("'"));

    QStringList failed;
    VLDocument other;
    // Starts as true so that the expected false proves that importFile sets it. The later call
    // with a missing file has to turn it back to true.
    bool unreadable = true;
    EXPECT_FALSE(mspconvert::importFile(bad, &other, &failed, nullptr, &unreadable));
    EXPECT_FALSE(unreadable);
    // Only the tail of the log is compared, so lines logged before the failure do not matter.
    EXPECT_EQ(failed.mid(failed.size() - 2), XMLProjectDocument::importFailureLog());

    VLDocument missing;
    // Log and error may both be null; the caller still learns from the flag that the file could
    // not be read.
    EXPECT_FALSE(mspconvert::importFile(dir.filePath(QStringLiteral("none.xml")), &missing, nullptr, nullptr, &unreadable));
    EXPECT_TRUE(unreadable);
}

// --- export ---

TEST(MSPExport, SummaryTaskSpansTheProjectAndOurFirstTaskIsNotID0)
{
    VLDocument document;
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("P"), &document);
    // The second task is added after the one the new project already has, and then moved five days
    // on so that the project's end differs from that of its first task.
    const qint64 second = project->addNewTask(kTaskKind, project->projectTasks().first()->uniqueID());
    project->taskFromID(second)->startDate(project->startDate()->addingTimeInterval(5 * 86400.0));

    const std::shared_ptr<MSPProject> tree = exportedTree(&document);
    ASSERT_TRUE(tree);
    // An empty list of problems is expected; if there are some, they are printed with the failure.
    EXPECT_TRUE(mspimport::exportProblems(*tree).isEmpty()) << mspimport::exportProblems(*tree).join('\n').toStdString();
    const auto &tasks = tree->pTasks->pTask;
    // The project's summary entry comes first, followed by the two tasks. That is why the indexes
    // below are one higher than the position in the project.
    ASSERT_EQ(tasks.size(), 3);
    EXPECT_TRUE(tasks[0]->isProjectSummaryTask());
    // The summary entry must carry the same dates as the project element, and its finish must also
    // agree with the model, so the two cannot be wrong together.
    EXPECT_EQ(tasks[0]->pStart, tree->pStartDate);
    EXPECT_EQ(tasks[0]->pFinish, tree->pFinishDate);
    EXPECT_EQ(tasks[0]->pFinish, MSPDateTime::dateText(*project->endDate()));
    EXPECT_EQ(tasks[1]->pID, 1);
    EXPECT_EQ(tasks[2]->pID, 2);
    // The project holds task 0, so every UID moves up by one.
    ASSERT_TRUE(project->contains0IdTask());
    // UID 0 is taken by the summary entry, so the model's task 0 is written as 1. Without the
    // shift an import would face two tasks with the same UID.
    EXPECT_EQ(tasks[1]->pUID, 1);
    EXPECT_EQ(tasks[1]->pOutlineLevel, 1);

    // Importing the export skips only the summary task.
    const auto back = importTree(*tree);
    EXPECT_EQ(back->project()->allTasks().size(), 2u);
}

// A plan made here, not read from a file: tasks without links stand where their start dates put them.
// Written out and read back, each comes back at its dates; what only its own date placed travels as
// a constraint, what the project start or a link places travels without one.
TEST(MSPExport, UnlinkedTasksComeBackAtTheirOwnDates)
{
    // The whole plan is built again for each direction, since the direction is set before the
    // tasks get their dates.
    for (const bool backward : {false, true}) {
        SCOPED_TRACE(backward ? "backward" : "forward");
        VLDocument document;
        Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("P"), &document);
        if (backward)
            project->direction(kDirectionBackward);
        const qint64 first = project->projectTasks().first()->uniqueID();
        const qint64 later = project->addNewTask(kTaskKind, first);
        const qint64 gate = project->addNewTask(kMileStoneKind, later);
        const qint64 linked = project->addNewTask(kTaskKind, gate);
        const Date start = *project->startDate();
        project->taskFromID(first)->startDate(start);
        project->taskFromID(later)->startDate(start.addingTimeInterval(2 * 86400.0));
        project->taskFromID(gate)->startDate(start.addingTimeInterval(3 * 86400.0 + 4 * 3600.0));
        // The link places the last task, so its date follows from the predecessor and needs no
        // constraint of its own.
        ASSERT_TRUE(Relation::createDefaultFrom(later, linked, kFinishToStart, 0.0, &document));
        // None of these tasks has a fixed start in the model. A constraint found in the file
        // therefore comes from where the task stands, not from a setting the exporter merely
        // copied.
        for (const qint64 id : {first, later, gate, linked})
            ASSERT_FALSE(project->taskFromID(id)->isStartDateConstant());

        const std::shared_ptr<MSPProject> tree = exportedTree(&document);
        ASSERT_TRUE(tree);
        const struct
        {
            const char *name;
            qint64 id;
            bool constrained;
        } cases[] = {
            {"at the project start", first, false},
            {"two days in", later, true},
            {"milestone three days in", gate, true},
            {"placed by its link", linked, false},
        };
        // The exported UIDs are one higher whenever the project has a task 0, and the import keeps
        // them. The same shift therefore finds a task both in the written tree and in the project
        // read back.
        const qint64 shift = project->contains0IdTask() ? 1 : 0;
        const auto back = importTree(*tree);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            const TaskProtocolMTG *task = project->taskFromID(c.id);
            const auto written = std::find_if(tree->pTasks->pTask.cbegin(), tree->pTasks->pTask.cend(),
                                              [&](const auto &element) { return element->pUID == c.id + shift; });
            // Stops before the iterator is dereferenced if no element with the shifted UID was
            // written.
            ASSERT_NE(written, tree->pTasks->pTask.cend());
            // Planning backward the tasks hang from the project's end, and its start follows them; which
            // of them a constraint holds differs, but each comes back all the same (below).
            if (!backward) {
                EXPECT_EQ((*written)->pConstraintType.has_value(), c.constrained);
                EXPECT_EQ((*written)->pConstraintDate.has_value(), c.constrained);
            }
            // Forward, the constraint is type 4, start no earlier than, and holds the start.
            // Backward, it is type 7, finish no later than, and holds the end, except for a
            // milestone, where the start is the date compared.
            if ((*written)->pConstraintType) {
                const OptionalDate held = backward ? (task->isMileStone() ? task->startDate() : task->endDate())
                                                   : task->startDate();
                EXPECT_EQ((*written)->pConstraintType, backward ? 7 : 4);
                EXPECT_EQ((*written)->pConstraintDate, MSPDateTime::dateText(*held));
            }
            const TaskProtocolMTG *again = back->project()->taskFromID(c.id + shift);
            ASSERT_TRUE(again);
            EXPECT_EQ(again->startDate(), task->startDate());
            EXPECT_EQ(again->endDate(), task->endDate());
        }
    }
}

// Plans whose items have no length: the project's dates are what the items and the plan's own date
// give, never the day the file is written or read. Built on one day, each is written and read back on
// another, and comes back with the project's start and finish and every item's dates, as read, after a
// critical-path pass and after a re-date.
TEST(MSPExport, PlansWithoutLengthComeBackAtTheirDatesWhateverTheDay)
{
    struct ClockReset { ~ClockReset() { setDateClockForTesting(std::nullopt); } } clockReset;
    // Looked up anew in each plan, since every round makes its own project.
    const auto firstOf = [](Project &project) { return project.projectTasks().first()->uniqueID(); };
    const struct
    {
        const char *name;
        std::function<void(Project &, VLDocument &)> build;
    } plans[] = {
        {"one milestone", [&](Project &project, VLDocument &) { project.transformTask(firstOf(project), kMileStoneKind); }},
        {"milestones linked finish to start with lags",
         [&](Project &project, VLDocument &document) {
             // The milestones form a chain with lags of 16 and 4 hours, so they get different
             // dates although none has a length. The ASSERT macros are allowed here because the
             // function returns nothing; a failure leaves only this function.
             const qint64 first = firstOf(project);
             project.transformTask(first, kMileStoneKind);
             const qint64 second = project.addNewTask(kMileStoneKind, first);
             const qint64 third = project.addNewTask(kMileStoneKind, second);
             ASSERT_TRUE(Relation::createDefaultFrom(first, second, kFinishToStart, 16 * 3600.0, &document));
             ASSERT_TRUE(Relation::createDefaultFrom(second, third, kFinishToStart, 4 * 3600.0, &document));
         }},
        {"milestones in a group",
         [&](Project &project, VLDocument &) {
             const qint64 group = firstOf(project);
             project.transformTask(group, kGroupKind);
             // The inner call runs first, and the identifier it returns tells the outer call where
             // to put the second milestone.
             project.addNewTask(kMileStoneKind, project.addNewTask(kMileStoneKind, group));
         }},
        {"one task without length", [&](Project &project, VLDocument &) {
             static_cast<Task *>(project.taskFromID(firstOf(project)))->duration(0);
         }},
        {"no item", [&](Project &project, VLDocument &) { project.removeTask(firstOf(project)); }},
    };
    // Outline code, start and end of every item, after the project's start and finish.
    const auto datesOf = [](Project &project) {
        // A missing date becomes the word none, so it is compared like any other value instead of
        // being dereferenced.
        const auto text = [](OptionalDate date) { return date ? MSPDateTime::dateText(*date) : QStringLiteral("none"); };
        QStringList dates{QStringLiteral("project %1 %2").arg(text(project.startDate()), text(project.endDate()))};
        QList<TaskProtocolMTG *> all;
        for (const auto &[id, task] : project.allTasks())
            all.append(task.get());
        // Items are ordered and named by outline code because their identifiers may be one higher
        // after the round trip; a list with identifiers would differ even when the dates agree.
        for (TaskProtocolMTG *task : project.tasksSortedByWBS(all))
            dates << QStringLiteral("%1 %2 %3").arg(task->WBSString(), text(task->startDate()), text(task->endDate()));
        return dates.join(QLatin1Char('\n')).toStdString();
    };
    for (const auto &plan : plans) {
        for (const bool backward : {false, true}) {
            SCOPED_TRACE(std::string(plan.name) + (backward ? ", backward" : ", forward"));
            // Plan dates are set explicitly below, away from both clock settings. A date taken
            // from the clock by mistake would show up as 10:17 on this day or as a day in 2031.
            setDateClockForTesting(MSPDateTime::date(QStringLiteral("2024-05-06T10:17:00")));
            VLDocument document;
            Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("P"), &document);
            project->criticalPaths()->setEnabled(true);
            if (backward)
                project->direction(kDirectionBackward);
            plan.build(*project, document);
            // Each direction fixes the end it plans from: the finish when backward, the start when
            // forward. It is set after the items exist, so that they move with it.
            if (backward)
                project->endDate(*MSPDateTime::date(QStringLiteral("2024-06-28T17:00:00")));
            else
                project->startDate(*MSPDateTime::date(QStringLiteral("2024-06-03T08:00:00")));
            // The expected dates are taken after a critical-path pass, so the pass repeated on the
            // imported project has to arrive at the same state.
            project->calculatingCriticalPath(true);
            const std::string before = datesOf(*project);

            // From here on it is years later for the code under test; writing and reading must not
            // notice.
            setDateClockForTesting(MSPDateTime::date(QStringLiteral("2031-03-03T10:00:00")));
            const std::shared_ptr<MSPProject> tree = exportedTree(&document);
            ASSERT_TRUE(tree);
            // Compared as plain strings with an empty one for a missing date, so a failure prints
            // readable text and an absent element is a mismatch.
            EXPECT_EQ(tree->pStartDate.value_or(QString()).toStdString(), MSPDateTime::dateText(*project->startDate()).toStdString());
            EXPECT_EQ(tree->pFinishDate.value_or(QString()).toStdString(), MSPDateTime::dateText(*project->endDate()).toStdString());
            const auto back = importTree(*tree);
            Project &again = *back->project();
            // The same text is compared three times, and the order counts: first the dates as
            // read, before anything recalculates them, then after the critical-path pass, then
            // after a full re-date. The message tells which step moved something.
            EXPECT_EQ(datesOf(again), before) << "as read";
            again.criticalPaths()->setEnabled(true);
            again.calculatingCriticalPath(true);
            EXPECT_EQ(datesOf(again), before) << "after a critical-path pass";
            again.reDateAllTasks();
            EXPECT_EQ(datesOf(again), before) << "re-dated";
        }
    }

    // A backward plan stored without a start runs from its finish in the file, not from the day it is
    // written, and its milestone stays at that finish.
    setDateClockForTesting(MSPDateTime::date(QStringLiteral("2024-05-06T10:17:00")));
    VLDocument document;
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("P"), &document);
    project->direction(kDirectionBackward);
    const qint64 milestone = firstOf(*project);
    project->transformTask(milestone, kMileStoneKind);
    const Date finish = *MSPDateTime::date(QStringLiteral("2024-06-28T17:00:00"));
    project->endDate(finish);
    // The start is cleared after the finish has been set, leaving a plan that knows only its
    // finish when the clock moves on.
    project->setStartDateValue(std::nullopt);
    setDateClockForTesting(MSPDateTime::date(QStringLiteral("2031-03-03T10:00:00")));
    const std::shared_ptr<MSPProject> tree = exportedTree(&document);
    ASSERT_TRUE(tree);
    // With no stored start and only a milestone in the plan, start and finish are written as the
    // same moment.
    EXPECT_EQ(tree->pStartDate.value_or(QString()).toStdString(), MSPDateTime::dateText(finish).toStdString());
    EXPECT_EQ(tree->pFinishDate.value_or(QString()).toStdString(), MSPDateTime::dateText(finish).toStdString());
    const auto back = importTree(*tree);
    const TaskProtocolMTG *again = back->project()->taskFromID(milestone + (project->contains0IdTask() ? 1 : 0));
    ASSERT_TRUE(again);
    // A missing date gives an empty string here, which cannot equal the finish and so fails the
    // check.
    const auto text = [](OptionalDate date) { return date ? MSPDateTime::dateText(*date).toStdString() : std::string(); };
    EXPECT_EQ(text(again->startDate()), text(finish));
    EXPECT_EQ(text(back->project()->endDate()), text(finish));
}

// Task and resource both have identifier 0, the value reserved for the placeholder entries of the
// file. Each place that refers to them, the link and the assignment included, has to move up with
// them or it would point at the placeholder.
TEST(MSPExport, UIDShiftReachesLinksAndAssignments)
{
    VLDocument document;
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("P"), &document);
    const qint64 first = project->projectTasks().first()->uniqueID();
    const qint64 second = project->addNewTask(kTaskKind, first);
    // The numbers below are written for identifiers 0; if the defaults of a new project change,
    // the test stops here.
    ASSERT_EQ(first, 0);
    ASSERT_TRUE(Relation::createDefaultFrom(first, second, kStartToStart, 3600.0, &document));
    const qint64 person = project->resourcesOrder().first();
    ASSERT_EQ(person, 0);
    project->taskFromID(second)->addResourceWithID(person);
    project->taskFromID(second)->setAssignment(50.0, person);
    ASSERT_EQ(project->taskFromID(second)->resources().value(person), 50.0);

    const std::shared_ptr<MSPProject> tree = exportedTree(&document);
    ASSERT_TRUE(tree);
    EXPECT_TRUE(mspimport::exportProblems(*tree).isEmpty()) << mspimport::exportProblems(*tree).join('\n').toStdString();
    // Index 2, after the project's summary entry and the first task.
    const MSPTask &successor = *tree->pTasks->pTask[2];
    ASSERT_EQ(successor.pPredecessorLink.size(), 1);
    EXPECT_EQ(successor.pPredecessorLink[0]->pPredecessorUID, 1);
    EXPECT_EQ(successor.pPredecessorLink[0]->pType, 3);
    // The lag goes from seconds to tenths of a minute: 3600 divided by 6 is 600. Start-to-start is
    // written as type 3.
    EXPECT_EQ(successor.pPredecessorLink[0]->pLinkLag, 600);
    // The placeholder with UID 0 and the one person, who becomes UID 1 and refers to the second of
    // the two calendars written.
    ASSERT_EQ(tree->pResources->pResource.size(), 2);
    EXPECT_EQ(tree->pResources->pResource[1]->pUID, 1);
    EXPECT_EQ(tree->pResources->pResource[1]->pCalendarUID, 2);
    ASSERT_EQ(tree->pAssignments->pAssignment.size(), 1);
    const MSPAssignment &assignment = *tree->pAssignments->pAssignment[0];
    EXPECT_EQ(assignment.pTaskUID, second + 1);
    EXPECT_EQ(assignment.pResourceUID, 1);
    // The share of 50 percent goes back to the fraction the file uses.
    EXPECT_EQ(assignment.pUnits, 0.5);
    ASSERT_EQ(tree->pCalendars->pCalendar.size(), 2);
}

TEST(MSPExport, ResourcesInTheProjectsOrder)
{
    const auto document = importBytes(projectFile(
        tasksXml({taskXml(1, QStringLiteral("T"), 1)})
        + QStringLiteral("<Resources><Resource><UID>4</UID><Name>a</Name><Type>1</Type></Resource>"
                         "<Resource><UID>2</UID><Name>b</Name><Type>0</Type></Resource>"
                         "<Resource><UID>8</UID><Name>c</Name><Type>1</Type></Resource></Resources>"
                         "<Assignments>"
                         "<Assignment><TaskUID>1</TaskUID><ResourceUID>8</ResourceUID><Units>1</Units></Assignment>"
                         "<Assignment><TaskUID>1</TaskUID><ResourceUID>4</ResourceUID><Units>1</Units></Assignment>"
                         "</Assignments>")));
    Project *project = document->project();
    // Moves the resource at index 2 to the front. The order is then neither that of the file nor
    // that of the identifiers, so the export has to read it from the project.
    project->changeResourceOrderFrom(2, 0); // c, a, b
    const std::shared_ptr<MSPProject> tree = mspconvert::exportProject(document.get());
    QStringList names;
    for (const auto &resource : tree->pResources->pResource)
        names << resource->pName.value_or(QStringLiteral("-"));
    // The dash stands for the placeholder entry, which is written first and has no name.
    EXPECT_EQ(names, (QStringList{"-", "c", "a", "b"}));
    QList<qint64> assigned;
    for (const auto &assignment : tree->pAssignments->pAssignment)
        assigned << *assignment->pResourceUID;
    EXPECT_EQ(assigned, (QList<qint64>{8, 4}));
    // The assignments in the source had no UID; the export numbers them from 1.
    EXPECT_EQ(tree->pAssignments->pAssignment[0]->pUID, 1);
    EXPECT_EQ(tree->pAssignments->pAssignment[1]->pUID, 2);
    EXPECT_EQ(tree->pResources->pResource[3]->pType, 0);

    // The tree returned by exportedTree is a temporary that lives until the end of this statement,
    // long enough for importTree to read it.
    const auto back = importTree(*exportedTree(document.get()));
    EXPECT_EQ(back->project()->resourcesOrder(), (QList<qint64>{8, 4, 2}));
}

// The milestone's cost comes in through Cost but goes out through FixedCost, in hundredths: 1500
// becomes 150000 in the file and 1500 again after the second import.
TEST(MSPExport, MilestoneCostSurvivesTheRoundTrip)
{
    const auto document = importBytes(projectFile(tasksXml({
        taskXml(1, QStringLiteral("gate"), 1, QStringLiteral("<Milestone>1</Milestone><Cost>1500</Cost>")),
        taskXml(2, QStringLiteral("work"), 1, QStringLiteral("<FixedCost>2500</FixedCost>")),
    })));
    ASSERT_DOUBLE_EQ(document->project()->taskFromID(1)->taskCost(), 1500.0);
    const std::shared_ptr<MSPProject> tree = exportedTree(document.get());
    EXPECT_EQ(tree->pTasks->pTask[1]->pFixedCost, 150000.0);
    EXPECT_EQ(tree->pTasks->pTask[1]->pMilestone, 1);
    // A milestone is written with equal start and finish and with no Duration element at all,
    // rather than a zero one.
    EXPECT_EQ(tree->pTasks->pTask[1]->pFinish, tree->pTasks->pTask[1]->pStart);
    EXPECT_FALSE(tree->pTasks->pTask[1]->pDuration);
    const auto back = importTree(*tree);
    EXPECT_DOUBLE_EQ(back->project()->taskFromID(1)->taskCost(), 1500.0);
    EXPECT_DOUBLE_EQ(back->project()->taskFromID(2)->taskCost(), 25.0);
}

TEST(MSPExport, TitlesXmlCannotHoldAndWriteFailures)
{
    VLDocument document;
    // XML 1.0 cannot hold the control characters 1 and 2, not even escaped, so they are dropped on
    // writing. The characters &, < and > are escaped and come back. A hex escape takes in any hex
    // digits that follow it, so the text right after \x01 must not begin with one; here a space
    // ends it.
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("A\x01 & <B>"), &document);
    project->projectTasks().first()->title(QStringLiteral("x < y & z\x02"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.xml"));
    QString error;
    ASSERT_TRUE(mspconvert::exportToFile(&document, path, kMoment, &error)) << error.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::shared_ptr<MSPProject> back = MSPProject::fromXml(file.readAll(), &error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->pTitle, QStringLiteral("A & <B>"));
    // Index 1 is the project's first task; index 0 holds the summary entry.
    EXPECT_EQ(back->pTasks->pTask[1]->pName, QStringLiteral("x < y & z"));

    // The folder does not exist. The export has to fail with a message and leave nothing at the
    // path, not create the folder.
    EXPECT_FALSE(mspconvert::exportToFile(&document, dir.filePath(QStringLiteral("missing/out.xml")), kMoment, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("missing/out.xml"))));
}

} // namespace
