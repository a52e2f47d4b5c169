/*
 * Checks the step of an import that turns tasks, resources, links and assignments into plain plans
 * of identifiers, parents, relations and units. The identifier plan comes first, because the
 * outline levels, relations and assignments are worked out from it and refer to tasks and
 * resources by the identifiers it hands out, not by the file's UIDs. Input that cannot be planned
 * clears the plan's ok flag, while oddities that can be repaired leave it set and add log lines.
 * The small builders at the top make trees in memory with chosen fields left unset, so no XML is
 * read. The last test goes the other way: it takes a sound tree in the shape of an export, breaks
 * one thing at a time and expects the export checks to notice.
 */
#include <gtest/gtest.h>

#include "msxml/MSPImportPlan.h"

namespace {

// Arguments left out stay unset in the task, which is not the same as zero: task(0, 0) is the
// project summary, while task(0) is an ordinary task. An empty name also leaves the name field
// unset.
std::shared_ptr<MSPTask> task(std::optional<qint64> uid, std::optional<qint64> id = std::nullopt,
                              std::optional<qint64> level = std::nullopt, const QString &name = {})
{
    auto t = std::make_shared<MSPTask>();
    t->pUID = uid;
    t->pID = id;
    t->pOutlineLevel = level;
    if (!name.isEmpty())
        t->pName = name;
    return t;
}

// The type is the number as the file writes it, and the lag is in the file's own units, six
// seconds each.
std::shared_ptr<MSPPredecessorLink> link(std::optional<qint64> from, std::optional<qint64> type,
                                         std::optional<qint64> lag = std::nullopt)
{
    auto l = std::make_shared<MSPPredecessorLink>();
    l->pPredecessorUID = from;
    l->pType = type;
    l->pLinkLag = lag;
    return l;
}

std::shared_ptr<MSPResource> resource(std::optional<qint64> uid, const QString &name = {})
{
    auto r = std::make_shared<MSPResource>();
    r->pUID = uid;
    if (!name.isEmpty())
        r->pName = name;
    return r;
}

TEST(MSPImportPlan, TaskIdentifiers)
{
    // Identifiers stand in file order, with -1 for the skipped summary. Fresh ones start above the
    // highest UID in use and follow the order of the tasks that need them: for UIDs -2, -2, 1 the
    // highest is 1, so the first two tasks get 2 and 3 and the next free identifier is 4. Each
    // renumbered task adds one log line; skipping the summary adds none.
    const struct
    {
        const char *label;
        QList<std::shared_ptr<MSPTask>> tasks;
        QList<qint64> identifiers;
        qint64 next;
        int logLines;
    } cases[] = {
        {"summary skipped, UIDs kept", {task(0, 0), task(5, 1), task(9, 2)}, {-1, 5, 9}, 10, 0},
        // UID 0 without ID 0, or with another ID, is an ordinary task.
        {"UID 0 without ID", {task(0), task(1)}, {0, 1}, 2, 0},
        {"UID 0 with ID 3", {task(0, 3)}, {0}, 1, 0},
        {"empty list", {}, {}, 1, 0},
        // A repeated UID is not dropped: the later task gets a fresh identifier above every UID.
        {"repeated UID", {task(4, 1, 1, "A"), task(2), task(4, 3, 1, "B")}, {4, 2, 5}, 6, 1},
        // A negative UID would read as "no parent" in the model.
        {"negative UID", {task(-1, 1, 1, "N"), task(3)}, {4, 3}, 5, 1},
        {"two negatives", {task(-2), task(-2), task(1)}, {2, 3, 1}, 4, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const MSPIdentifierPlan plan = mspimport::planTaskIdentifiers(c.tasks);
        EXPECT_TRUE(plan.ok);
        EXPECT_EQ(plan.identifiers, c.identifiers);
        EXPECT_EQ(plan.nextIdentifier, c.next);
        EXPECT_EQ(plan.log.size(), c.logLines) << plan.log.join(QLatin1Char('\n')).toStdString();
    }

    const MSPIdentifierPlan repeated = mspimport::planTaskIdentifiers({task(4, 1, 1, "A"), task(4, 2, 1, "B")});
    // References to the UID go to its first bearer.
    EXPECT_EQ(repeated.identifierForUID.value(4), 4);
    // The log line has to name the later task, the one that was changed, and the identifier it
    // received.
    EXPECT_TRUE(repeated.log.first().contains(QStringLiteral("'B'")));
    EXPECT_TRUE(repeated.log.first().contains(QStringLiteral("identifier 5")));
    // A negative UID stays usable as a reference: links and assignments that name -7 are led to
    // the fresh identifier 3.
    const MSPIdentifierPlan negative = mspimport::planTaskIdentifiers({task(-7), task(2)});
    EXPECT_EQ(negative.identifierForUID.value(-7), 3);
}

TEST(MSPImportPlan, TaskIdentifierFailures)
{
    // One task without a UID fails the whole plan. The message must contain 2, the place of that
    // task in the list counted from one, and no partial identifiers are left behind for a caller
    // to use.
    const MSPIdentifierPlan missing = mspimport::planTaskIdentifiers({task(1), task(std::nullopt)});
    EXPECT_FALSE(missing.ok);
    EXPECT_TRUE(missing.error.contains(QStringLiteral("2")));
    EXPECT_TRUE(missing.identifiers.isEmpty());

    // A UID past what a package keeps is no failure: it is renumbered above the UIDs kept, and the
    // counter stays far from the end of the range.
    const qint64 largest = std::numeric_limits<qint64>::max();
    const qint64 kept = mspimport::largestKeptUID();
    // Just one of the four UIDs can be kept, so numbering resumes at kept + 1 in file order. The
    // third task shows why a renumbered UID must not be reused as it stands: its own UID is kept +
    // 1, but the first task has already taken that identifier, so it moves on to kept + 2. The
    // last task repeats the first one's UID and gets kept + 3, while lookups of that UID still
    // lead to the first.
    const MSPIdentifierPlan wide =
        mspimport::planTaskIdentifiers({task(largest, 1, 1, "L"), task(kept), task(kept + 1), task(largest)});
    ASSERT_TRUE(wide.ok);
    EXPECT_EQ(wide.identifiers, (QList<qint64>{kept + 1, kept, kept + 2, kept + 3}));
    EXPECT_EQ(wide.nextIdentifier, kept + 4);
    EXPECT_EQ(wide.renumbered.size(), 3);
    EXPECT_EQ(wide.renumbered.first(), QStringLiteral("L"));
    EXPECT_EQ(wide.identifierForUID.value(largest), kept + 1);
}

TEST(MSPImportPlan, ResourceIdentifiersSkipThePlaceholderAndKeepFileOrder)
{
    // Unlike a task, a resource with UID 0 is the placeholder even with no ID set. The highest UID
    // is 9, so the second 9 becomes 10 and -3 becomes 11, with one log line each. The placeholder
    // is also kept out of the UID lookup, so nothing can be assigned to it.
    const MSPIdentifierPlan plan =
        mspimport::planResourceIdentifiers({resource(0), resource(9, "Zed"), resource(2, "Amy"), resource(9, "Twin"), resource(-3)});
    ASSERT_TRUE(plan.ok);
    EXPECT_EQ(plan.identifiers, (QList<qint64>{-1, 9, 2, 10, 11}));
    EXPECT_EQ(plan.nextIdentifier, 12);
    EXPECT_EQ(plan.log.size(), 2);
    EXPECT_FALSE(plan.identifierForUID.contains(0));
    EXPECT_FALSE(mspimport::planResourceIdentifiers({resource(1), resource(std::nullopt)}).ok);
}

TEST(MSPImportPlan, OutlineParentsInOnePass)
{
    // Parents are positions in the list, not identifiers, and -1 means the top level. The parent
    // is the nearest earlier entry with a lower level, so gaps in the levels do no harm: in 1 3 2
    // both later entries hang under the first. In 1 2 3 4 2 3 the last entry belongs to position
    // 4, the nearer level 2, and not to position 1.
    const struct
    {
        const char *label;
        QList<qint64> levels;
        QList<int> parents;
    } cases[] = {
        // The first holds the second and the fourth, the second the third, the fifth is at the top.
        {"1 2 3 2 1", {1, 2, 3, 2, 1}, {-1, 0, 1, 0, -1}},
        {"no levels", {0, 0, 0}, {-1, -1, -1}},
        {"level 1 after level 0", {0, 1, 1}, {-1, 0, 0}},
        {"jump of two levels", {1, 3, 2}, {-1, 0, 0}},
        {"deep then shallow", {1, 2, 3, 4, 2, 3}, {-1, 0, 1, 2, 0, 4}},
        {"empty", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(mspimport::outlineParents(c.levels), c.parents);
    }

    // A long flat list and a long chain stay fast and right.
    QList<qint64> flat(200000, 1);
    // Looking back through all earlier entries for each one would take about 20 billion steps on
    // the flat list. The chain covers the opposite case, where each entry opens a new level and
    // the last, at position 199999, hangs under 199998.
    const QList<int> flatParents = mspimport::outlineParents(flat);
    EXPECT_EQ(std::count(flatParents.begin(), flatParents.end(), -1), 200000);
    QList<qint64> chain;
    for (int i = 0; i < 200000; ++i)
        chain.append(i + 1);
    EXPECT_EQ(mspimport::outlineParents(chain).last(), 199998);

    // The summary is left out of the result, so four tasks give three levels and positions shift
    // by one against the task list. A task with no level counts as 0.
    const QList<std::shared_ptr<MSPTask>> tasks{task(0, 0, 0), task(1, 1, 1), task(2, 2), task(3, 3, 2)};
    const MSPIdentifierPlan plan = mspimport::planTaskIdentifiers(tasks);
    EXPECT_EQ(mspimport::importedOutlineLevels(tasks, plan), (QList<qint64>{1, 0, 2}));
}

TEST(MSPImportPlan, RelationsWithTheirTypesAndLags)
{
    auto a = task(1, 1, 1, "A");
    auto b = task(2, 2, 1, "B");
    // The file's types 1, 0, 2 and 3 become 0, 1, 2 and 3 in the plan, and the unknown 7 is
    // treated like 1. Several links between the same two tasks are all kept at this stage.
    b->pPredecessorLink << link(1, 1) << link(1, 0, 4800) << link(1, 2, -60) << link(1, 3, 600) << link(1, 7)
                        << link(42, 1);
    auto twin = task(2, 3, 1, "Twin"); // a repeated UID: gets identifier 3
    twin->pPredecessorLink << link(2, 1);
    // A link on the project summary yields no relation and, as the single log line expected below
    // shows, no message either.
    auto summary = task(0, 0, 0);
    summary->pPredecessorLink << link(1, 1);
    const QList<std::shared_ptr<MSPTask>> tasks{summary, a, b, twin};
    const MSPIdentifierPlan plan = mspimport::planTaskIdentifiers(tasks);

    const MSPRelationsPlan relations = mspimport::planRelations(tasks, plan);
    ASSERT_TRUE(relations.ok);
    // The plan carries the lag twice, in seconds and in the file's units: 4800 units become 28800
    // seconds, or eight hours, and -60 becomes a lead of six minutes.
    auto planned = [](qint64 from, qint64 to, int type, qint64 linkLag) {
        MSPRelationPlan relation{from, to, type, linkLag * 6, std::nullopt, 0};
        relation.linkLag = linkLag;
        return relation;
    };
    const QList<MSPRelationPlan> expected{
        planned(1, 2, 0, 0), planned(1, 2, 1, 4800), planned(1, 2, 2, -60), planned(1, 2, 3, 600), planned(1, 2, 0, 0),
        // The twin's predecessor UID 2 is the first task with that UID.
        planned(2, 3, 0, 0),
    };
    EXPECT_EQ(relations.relations, expected);
    // The link to a UID no task has is reported, not silently lost.
    ASSERT_EQ(relations.log.size(), 1);
    EXPECT_TRUE(relations.log.first().contains(QStringLiteral("42")));

    // A link that names no predecessor at all fails the plan, whereas one naming an unknown UID is
    // just dropped and logged.
    auto broken = task(5);
    broken->pPredecessorLink << link(std::nullopt, 1);
    const QList<std::shared_ptr<MSPTask>> brokenTasks{a, broken};
    EXPECT_FALSE(mspimport::planRelations(brokenTasks, mspimport::planTaskIdentifiers(brokenTasks)).ok);
    // A lag beyond the 64-bit range of seconds is held at its end; the import clamps it with a log line.
    auto far = task(6);
    // Half the largest value, times six seconds, is about three times what 64 bits hold, so the
    // product must stop at the limit instead of wrapping round to a wrong lag.
    far->pPredecessorLink << link(1, 1, std::numeric_limits<qint64>::max() / 2);
    const QList<std::shared_ptr<MSPTask>> farTasks{a, far};
    const MSPRelationsPlan farPlan = mspimport::planRelations(farTasks, mspimport::planTaskIdentifiers(farTasks));
    ASSERT_TRUE(farPlan.ok);
    EXPECT_EQ(farPlan.relations.first().lagSeconds, std::numeric_limits<qint64>::max());
}

TEST(MSPImportPlan, AssignmentsByTask)
{
    MSPProject project;
    project.pAssignments = std::make_shared<MSPAssignments>();
    // Units are given as the file's fraction and come out as a percentage, so 0.5 stands for 50.
    auto assign = [&](std::optional<qint64> taskUID, std::optional<qint64> resourceUID, std::optional<double> units) {
        auto a = std::make_shared<MSPAssignment>();
        a->pTaskUID = taskUID;
        a->pResourceUID = resourceUID;
        a->pUnits = units;
        project.pAssignments->pAssignment << a;
    };
    assign(1, 7, 0.5);
    assign(1, 3, std::nullopt); // no units: 0
    assign(2, 7, 1.0);
    assign(1, 7, 0.25);         // the same pair again: replaces the units
    assign(2, 99, 1.0);         // no such resource
    assign(77, 7, 1.0);         // no such task
    assign(std::nullopt, 7, 1.0);
    assign(0, 7, 1.0);          // the project summary task takes no assignment

    // Task 0 needs its ID 0 here; without it, it would be an ordinary task and the last assignment
    // above would count.
    const MSPIdentifierPlan tasks = mspimport::planTaskIdentifiers({task(0, 0), task(1), task(2)});
    const MSPIdentifierPlan resources = mspimport::planResourceIdentifiers({resource(0), resource(7), resource(3)});
    const QHash<qint64, QList<MSPAssignmentPlan>> byTask = mspimport::planAssignments(project, tasks, resources);
    EXPECT_EQ(byTask.size(), 2);
    // The repeated pair changes the units in place: resource 7 goes from 50 to 25 but stays ahead
    // of resource 3.
    EXPECT_EQ(byTask.value(1), (QList<MSPAssignmentPlan>{{7, 25.0}, {3, 0.0}}));
    EXPECT_EQ(byTask.value(2), (QList<MSPAssignmentPlan>{{7, 100.0}}));
    EXPECT_TRUE(mspimport::planAssignments(MSPProject(), tasks, resources).isEmpty());
}

// A tree as the export builds it, for the checks.
std::shared_ptr<MSPProject> exportedTree()
{
    // The cases below reach into this tree by position: task 0 is the summary, 1 is First and 2 is
    // Second, which holds the one link; resource 0 is the placeholder and 1 is Ann. Adding or
    // reordering entries here means adjusting those cases.
    auto project = std::make_shared<MSPProject>();
    project->pStartDate = QStringLiteral("2024-05-01T08:00:00");
    project->pFinishDate = QStringLiteral("2024-05-10T17:00:00");
    project->pTasks = std::make_shared<MSPTasks>();
    auto summary = MSPTask::projectSummaryTask(MSPDateTime::date(*project->pStartDate).value(),
                                               MSPDateTime::date(*project->pFinishDate).value(), 288000);
    auto first = task(1, MSPTask::exportedID(0), 1, "First");
    auto second = task(2, MSPTask::exportedID(1), 1, "Second");
    second->pPredecessorLink << link(1, 1);
    project->pTasks->pTask << summary << first << second;
    project->pResources = std::make_shared<MSPResources>();
    project->pResources->pResource << MSPResource::placeholderResource() << resource(1, "Ann");
    project->pAssignments = std::make_shared<MSPAssignments>();
    auto a = std::make_shared<MSPAssignment>();
    a->pUID = 1;
    a->pTaskUID = 2;
    a->pResourceUID = 1;
    project->pAssignments->pAssignment << a;
    return project;
}

TEST(MSPImportPlan, ExportChecksFindEachFault)
{
    // The unspoiled tree must pass without a complaint, or the cases below would prove nothing
    // about their own change.
    EXPECT_EQ(mspimport::exportProblems(*exportedTree()), QStringList());

    const struct
    {
        const char *label;
        std::function<void(MSPProject &)> spoil;
    } cases[] = {
        {"first task with the summary's ID", [](MSPProject &p) { p.pTasks->pTask[1]->pID = 0; }},
        {"task with UID 0", [](MSPProject &p) { p.pTasks->pTask[1]->pUID = 0; }},
        {"summary not first", [](MSPProject &p) { p.pTasks->pTask.move(0, 2); }},
        {"summary of a made-up day", [](MSPProject &p) { p.pTasks->pTask[0]->pFinish = QStringLiteral("2024-05-02T17:00:00"); }},
        {"repeated task UID", [](MSPProject &p) { p.pTasks->pTask[2]->pUID = 1; }},
        {"negative task UID", [](MSPProject &p) { p.pTasks->pTask[1]->pUID = -1; }},
        {"link to nothing", [](MSPProject &p) { p.pTasks->pTask[2]->pPredecessorLink[0]->pPredecessorUID = 9; }},
        {"link to the summary", [](MSPProject &p) { p.pTasks->pTask[2]->pPredecessorLink[0]->pPredecessorUID = 0; }},
        {"resource with the placeholder's UID", [](MSPProject &p) { p.pResources->pResource[1]->pUID = 0; }},
        {"repeated resource UID", [](MSPProject &p) { p.pResources->pResource << resource(1, "Twin"); }},
        {"assignment to the summary", [](MSPProject &p) { p.pAssignments->pAssignment[0]->pTaskUID = 0; }},
        {"assignment of the placeholder", [](MSPProject &p) { p.pAssignments->pAssignment[0]->pResourceUID = 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh tree for each case keeps one change from leaking into the next. A single change
        // can break more than one rule: giving Second the UID 1 also leaves the assignment to task
        // 2 without a target. The check therefore asks for some problem, not for a particular one.
        auto tree = exportedTree();
        c.spoil(*tree);
        EXPECT_FALSE(mspimport::exportProblems(*tree).isEmpty());
    }
}

} // namespace
