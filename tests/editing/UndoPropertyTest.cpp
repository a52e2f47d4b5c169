#include "EditingFixture.h"

#include "document/PackageRecords.h"
#include "document/SharedRecordSerializingFactory.h"
#include "editing/ProjectSnapshot.h"
#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "platform/UserDefaults.h"
#include "print/PrintDocumentCopy.h"
#include "model/CriticalPaths.h"

#include <QTemporaryDir>

#include <malloc.h>

#include <functional>
#include <random>

namespace editingtest {
namespace {

QString date(OptionalDate d)
{
    return d ? QString::number(d->timeIntervalSinceReferenceDate(), 'g', 17) : QStringLiteral("none");
}

// Every stored field of the project, one line per object, in identifier order: two projects with the
// same lines hold the same plan.
QStringList fields(const Project *project)
{
    QStringList lines;
    lines << QStringLiteral("project %1 %2 %3 %4 %5 %6 %7 dir %8 dur %9")
                 .arg(project->taskCurID()).arg(project->relationCurID()).arg(project->resourceCurID())
                 .arg(project->conflictCurID()).arg(project->calendarCurID())
                 .arg(date(project->startDate()), date(project->endDate()))
                 .arg(project->direction()).arg(project->duration(), 0, 'g', 17);
    std::map<qint64, const TaskProtocolMTG *> tasks;
    for (const auto &[id, task] : project->allTasks())
        tasks.emplace(id, task.get());
    for (const auto &[id, t] : tasks) {
        QStringList resources;
        const QHash<qint64, double> assigned = t->resources();
        QList<qint64> keys = assigned.keys();
        std::sort(keys.begin(), keys.end());
        for (qint64 r : keys)
            resources << QStringLiteral("%1=%2").arg(r).arg(assigned.value(r), 0, 'g', 17);
        QStringList relations;
        for (qint64 r : t->relations())
            relations << QString::number(r);
        double effortDone = 0.0;
        if (const auto *tg = dynamic_cast<const TaskProtocolTG *>(t))
            effortDone = tg->effortDone();
        // A task's completion follows from its effort; the others keep their own.
        float completion = t->completedValue();
        if (auto *plain = dynamic_cast<Task *>(const_cast<TaskProtocolMTG *>(t)))
            completion = plain->completed();
        lines << QStringLiteral("task %1 k%2 '%3' f%4 p%5 w%6 %7 %8 d%9 e%10 ed%11 c%12 cost%13 rc%14 [%15] {%16} fix%17")
                     .arg(id).arg(t->taskType()).arg(t->title()).arg(t->father()).arg(t->currentPosition())
                     .arg(t->WBSString(), date(t->startDate()), date(t->endDate()))
                     .arg(t->duration(), 0, 'g', 17).arg(t->effort(), 0, 'g', 17).arg(effortDone, 0, 'g', 17)
                     .arg(double(completion), 0, 'g', 9).arg(t->taskCost(), 0, 'g', 17)
                     .arg(t->resourcesCost(), 0, 'g', 17)
                     .arg(resources.join(QLatin1Char(' ')), relations.join(QLatin1Char(' ')))
                     .arg(t->fixedTaskType());
        lines << QStringLiteral("plain %1 '%2' p%3 dir%4 c%5 %6 %7 %8 %9")
                     .arg(id)
                     .arg(t->notes())
                     .arg(t->priority())
                     .arg(t->direction())
                     .arg(t->colorValue().name(QColor::HexArgb), t->borderColorValue().name(QColor::HexArgb),
                          t->completeColorValue().name(QColor::HexArgb))
                     .arg(t->isStartDateConstant())
                     .arg(t->isEndDateConstant());
        // What the critical-path pass leaves on the item.
        lines << QStringLiteral("path %1 %2 %3 %4 %5 r%6 %7")
                     .arg(id)
                     .arg(date(t->earlyStartDate()), date(t->earlyFinishDate()), date(t->lateStartDate()),
                          date(t->lateFinishDate()))
                     .arg(t->startDateTimeReserve())
                     .arg(t->finishDateTimeReserve());
    }
    std::map<qint64, const Relation *> relations;
    for (const auto &[id, relation] : project->allRelations())
        relations.emplace(id, relation.get());
    for (const auto &[id, r] : relations)
        lines << QStringLiteral("relation %1 %2->%3 t%4 lag%5")
                     .arg(id).arg(r->from()).arg(r->to()).arg(r->typeOfRelation())
                     .arg(r->connectionTimeBuffer(), 0, 'g', 17);
    std::map<qint64, const ResourceProtocolGSME *> resources;
    for (const auto &[id, resource] : project->resources())
        resources.emplace(id, resource.get());
    for (const auto &[id, r] : resources) {
        QList<qint64> taskIDs(r->tasks().cbegin(), r->tasks().cend());
        std::sort(taskIDs.begin(), taskIDs.end());
        QStringList ids;
        for (qint64 t : taskIDs)
            ids << QString::number(t);
        lines << QStringLiteral("resource %1 '%2' tasks %3").arg(id).arg(r->title(), ids.join(QLatin1Char(' ')));
    }
    QStringList order;
    for (qint64 r : const_cast<Project *>(project)->resourcesOrder())
        order << QString::number(r);
    lines << QStringLiteral("order ") + order.join(QLatin1Char(' '));
    return lines;
}

// The plan and the document settings, the settings as the bytes of their record.
QStringList fields(VLDocument *document)
{
    QStringList lines = fields(document->project());
    lines << QStringLiteral("settings ")
                 + QString::fromLatin1(PackageRecords::settingsData(*document->projectSettings(), document).toBase64());
    return lines;
}

QString diff(const QStringList &a, const QStringList &b)
{
    QStringList out;
    for (const QString &line : a)
        if (!b.contains(line))
            out << QStringLiteral("- ") + line;
    for (const QString &line : b)
        if (!a.contains(line))
            out << QStringLiteral("+ ") + line;
    return out.join(QLatin1Char('\n'));
}

class UndoPropertyTest : public EditingTest
{
protected:
    int lastKind = -1;
    QSet<int> skippedKinds;
    qint64 anyTask(std::mt19937 &random)
    {
        QList<qint64> all;
        for (const auto &[id, t] : project->allTasks())
            all.append(id);
        std::sort(all.begin(), all.end());
        if (all.isEmpty())
            return -1;
        return all[std::uniform_int_distribution<qsizetype>(0, all.size() - 1)(random)];
    }
    qint64 anyResource(std::mt19937 &random)
    {
        QList<qint64> all = project->resourcesOrder();
        if (all.isEmpty())
            return -1;
        return all[std::uniform_int_distribution<qsizetype>(0, all.size() - 1)(random)];
    }
    void selectRandom(std::mt19937 &random, int count)
    {
        QList<qint64> chosen;
        for (int i = 0; i < count; ++i)
            chosen.append(anyTask(random));
        organizer->setSelectedTaskID(chosen);
        project->generateBlocks(chosen);
    }

    // One random edit as the user would make it; false when it was one that may change nothing.
    void edit(std::mt19937 &random)
    {
        const int kind = std::uniform_int_distribution<int>(0, 13)(random);
        selectRandom(random, std::uniform_int_distribution<int>(1, 3)(random));
        lastKind = kind;
        if (skippedKinds.contains(kind))
            return;
        switch (kind) {
        case 0: {
            const qint64 t = anyTask(random);
            post(QStringLiteral("UndoManagerAddProjectToBuffer"));
            project->taskFromID(t)->title(QStringLiteral("T%1").arg(random() % 1000));
            post(QStringLiteral("UndoManagerMoveBufferProjectToList"));
            break;
        }
        case 1:
            if (auto *t = task(anyTask(random)))
                t->duration(3600.0 * std::uniform_int_distribution<int>(1, 30)(random));
            break;
        case 2: {
            const float value = float(std::uniform_int_distribution<int>(0, 99)(random)) + 0.25f;
            TaskProtocolMTG *item = project->taskFromID(anyTask(random));
            if (auto *t = dynamic_cast<Task *>(item))
                t->completed(value);
            else if (auto *m = dynamic_cast<MileStone *>(item))
                m->completed(value);
            break;
        }
        case 3:
            organizer->connectSelectedTasksWithConnectType(random() % 4);
            break;
        case 4:
            organizer->disconnectTasks();
            break;
        case 5:
            organizer->selectAssignments(anyResource(random));
            break;
        case 6:
            organizer->deleteAssignments(anyResource(random));
            break;
        case 7:
            organizer->clearAssignments();
            break;
        case 8:
            project->moveTasksUp();
            break;
        case 9:
            project->moveTasksDown();
            break;
        case 10:
            project->moveTasksRight(organizer->selectedTaskID());
            break;
        case 11:
            project->moveTasksLeft(organizer->selectedTaskID());
            break;
        case 12:
            post(QStringLiteral("UndoManagerAddChanges"));
            if (random() % 2)
                project->addNewTask(random() % 3 == 0 ? kMileStoneKind : kTaskKind, anyTask(random));
            else if (const qint64 r = anyResource(random); r >= 0 && project->resources().size() > 1)
                project->removeResource(r);
            else
                project->addResource();
            break;
        case 13:
            // Settings setters ask for their own snapshot.
            if (random() % 2)
                document->projectSettings()->granularity(quint64(random() % 5));
            else
                document->projectSettings()->colorTheme(quint64(random() % 6));
            break;
        }
    }
    void post(const QString &name)
    {
        NotificationCenter::defaultCenter().postNotification(name, QVariant(), document.get());
    }

    // Starts the keeper's lists afresh.
    void emptyLists()
    {
        while (!undo->undoArr().empty())
            doUndo();
        post(QStringLiteral("UndoManagerAddChanges"));
        doUndo();
    }

    // `count` random edits, then every step undone and redone, each state compared with the one it
    // must give back.
    void checkExactSequence(unsigned seed, int count, size_t leastSteps)
    {
        std::mt19937 random(seed);
        std::vector<QStringList> before;
        QStringList current = fields(document.get());
        const QStringList first = current;
        const size_t base = undo->undoArr().size();
        for (int i = 0; i < count; ++i) {
            const size_t steps = undo->undoArr().size();
            edit(random);
            const QStringList now = fields(document.get());
            if (undo->undoArr().size() == steps) {
                ASSERT_EQ(now, current) << "an edit without a step changed the plan (" << lastKind << "):\n"
                                        << diff(current, now).toStdString();
                continue;
            }
            ASSERT_EQ(undo->undoArr().size(), steps + 1);
            before.push_back(current);
            current = now;
        }
        const QStringList last = current;
        ASSERT_GT(before.size(), leastSteps);
        // Each undo gives back exactly the state before its edit.
        for (auto it = before.rbegin(); it != before.rend(); ++it) {
            doUndo();
            const QStringList now = fields(document.get());
            ASSERT_EQ(now, *it) << diff(*it, now).toStdString();
        }
        EXPECT_EQ(undo->undoArr().size(), base);
        EXPECT_EQ(fields(document.get()), first);
        while (!undo->redoArr().empty())
            doRedo();
        const QStringList now = fields(document.get());
        EXPECT_EQ(now, last) << diff(last, now).toStdString();
        EXPECT_FALSE(project->blockOperation());
        EXPECT_FALSE(project->blockCalculatingCriticalPath());
    }

    // A plan of `count` tasks and a few groups, each task following the one before.
    void buildChain(int count)
    {
        QStringList names;
        for (int i = 0; i < count; ++i) {
            if (i % 50 == 10)
                names << QStringLiteral("G%1{a%1,b%1}").arg(i);
            names << QStringLiteral("t%1").arg(i);
        }
        emptyLists();
        build(names.join(QLatin1Char(',')));
        for (int i = 1; i < count; ++i)
            Relation::createDefaultFrom(id(QStringLiteral("t%1").arg(i - 1)), id(QStringLiteral("t%1").arg(i)),
                                        document.get());
        project->addResource();
        project->addResource();
        ASSERT_EQ(project->allTasks().size(), size_t(count + (count + 39) / 50 * 3));
    }
};

TEST_F(UndoPropertyTest, UndoAndRedoAreExact)
{
    for (unsigned seed : {7u, 19u, 2026u}) {
        SCOPED_TRACE(seed);
        build(QStringLiteral("A,B,G{x,y,H{z}},C,m1,D"));
        project->addResource();
        project->addResource();
        // A fresh keeper for each run.
        emptyLists();
        checkExactSequence(seed, 60, 20);
    }
}

// Consecutive steps share the records of what did not change: long histories stay exact, and a
// step whose edit re-dates the whole plan holds its dates, not the whole plan again.
TEST_F(UndoPropertyTest, LongSequencesStayExactAndStepsShareRecords)
{
    document->projectSettings()->criticalPath()->setEnabled(true);
    buildChain(240);
    // Choosing assignments may still change a plan without a step; the short runs above cover it.
    skippedKinds = {5};
    checkExactSequence(11u, 400, 150);

    // A fresh chain: the random edits may have made the first task a group.
    buildChain(240);
    const double firstDuration = task(id(QStringLiteral("t0")))->duration();
    const size_t base = undo->undoArr().size();
    malloc_trim(0);
    const size_t heapBefore = mallinfo2().uordblks;
    const int edits = 40;
    for (int i = 0; i < edits; ++i)
        task(id(QStringLiteral("t0")))->setDurationWithNumber(firstDuration + 3600.0 * (8 + i % 2 * 8));
    const double perStep = (double(mallinfo2().uordblks) - double(heapBefore)) / edits;
    ASSERT_EQ(undo->undoArr().size(), base + size_t(edits));
    // Whole records would take some kilobytes per item; the dates of an item take a few bytes, and the
    // settings and calendar records come with every step.
    EXPECT_LT(perStep, 240 * 100.0 + 128 * 1024.0);
    for (int i = 0; i < edits; ++i)
        doUndo();
    EXPECT_EQ(task(id(QStringLiteral("t0")))->duration(), firstDuration);
}

// The history's budget goes by what each step is reckoned to hold, told from its records so that it
// costs the same however fragmented the heap is; the reckoning must stay near what the step really
// adds to the heap, or the budget would keep far more or far fewer steps than it says.
TEST_F(UndoPropertyTest, WhatAStepIsReckonedToHoldIsWhatItAddsToTheHeap)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator leaves glibc's heap statistics empty";
#endif
    document->projectSettings()->criticalPath()->setEnabled(true);
    buildChain(500);
    struct Case
    {
        const char *what;
        std::function<void()> edit;
    };
    const std::vector<Case> cases = {
        {"a duration that re-dates the chain", [&] { task(id(QStringLiteral("t0")))->setDurationWithNumber(3 * 8 * 3600.0); }},
        {"a title", [&] { task(id(QStringLiteral("t7")))->title(QStringLiteral("Renamed with a longer title than before")); }},
        {"a new task", [&] { project->addNewTask(kTaskKind, -1); }},
        {"a new relation", [&] {
             Relation::createDefaultFrom(id(QStringLiteral("t3")), id(QStringLiteral("t400")), document.get());
         }},
    };
    SharedRecordMemo memo;
    std::vector<std::unique_ptr<ProjectSnapshot>> kept;
    kept.push_back(ProjectSnapshot::take(document.get(), &memo));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        c.edit();
        malloc_trim(0);
        const double heapBefore = double(mallinfo2().uordblks);
        kept.push_back(ProjectSnapshot::take(document.get(), &memo));
        const double added = double(mallinfo2().uordblks) - heapBefore;
        const double reckoned = double(kept.back()->heldBytes());
        EXPECT_GT(reckoned, 0.75 * added) << "added " << added << ", reckoned " << reckoned;
        EXPECT_LT(reckoned, 1.33 * added) << "added " << added << ", reckoned " << reckoned;
    }
}

// Random edits: the state an undo step gives back the way the keeper restores it (keeping what equals
// the present state) and the state a rebuild from the same step gives must be the same, and so must the
// next edit made on each.
TEST_F(UndoPropertyTest, RestoredStateAndTheNextEditMatchARebuild)
{
    document->projectSettings()->criticalPath()->setEnabled(true);
    std::mt19937 random(5u);
    int keptObjects = 0;
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        if (round % 15 == 0)
            buildChain(40);
        project->calculatingCriticalPath(true);
        SharedRecordMemo memo;
        std::unique_ptr<ProjectSnapshot> asKept = ProjectSnapshot::take(document.get(), &memo);
        std::unique_ptr<ProjectSnapshot> asRebuilt = ProjectSnapshot::take(document.get());
        const QStringList before = fields(document.get());
        edit(random);
        const int firstKind = lastKind;
        std::unique_ptr<ProjectSnapshot> present = ProjectSnapshot::take(document.get(), &memo);
        const Project *presentProject = project;
        ASSERT_TRUE(asKept->restoreInto(document.get(), present.get()));
        project = document->project();
        keptObjects += project == presentProject;
        organizer->rebuildTreeThroughRows();
        project->calculatingCriticalPath(true);
        QStringList now = fields(document.get());
        ASSERT_EQ(now, before) << "after edit " << firstKind << ":\n" << diff(before, now).toStdString();

        std::mt19937 sameNext = random;
        edit(random);
        const int nextKind = lastKind;
        const QStringList nextOnKept = fields(document.get());

        ASSERT_TRUE(asRebuilt->restoreInto(document.get()));
        project = document->project();
        organizer->rebuildTreeThroughRows();
        project->calculatingCriticalPath(true);
        now = fields(document.get());
        ASSERT_EQ(now, before) << diff(before, now).toStdString();
        edit(sameNext);
        now = fields(document.get());
        ASSERT_EQ(now, nextOnKept) << "edit " << nextKind << " after edit " << firstKind << ":\n"
                                   << diff(nextOnKept, now).toStdString();
    }
    // Date, completion and title edits keep the objects; the others rebuild.
    EXPECT_GT(keptObjects, 5);
}

// A rebuild reads whole percents and then puts the exact completions back: a filter by completion
// must choose by the exact ones, as before the edit.
TEST_F(UndoPropertyTest, FilterByCompletionChoosesByTheCompletionGivenBack)
{
    build(QStringLiteral("A,m1,B"));
    emptyLists();
    milestone(id(QStringLiteral("m1")))->completed(0.25f);
    constexpr qint64 kInProgress = 7;
    project->filter(kInProgress);
    ASSERT_TRUE(project->tasks().contains(id(QStringLiteral("m1"))));
    post(QStringLiteral("UndoManagerAddChanges"));
    project->addNewTask(kTaskKind, id(QStringLiteral("A")));
    doUndo();
    EXPECT_EQ(milestone(id(QStringLiteral("m1")))->completed(), 0.25f);
    EXPECT_TRUE(project->tasks().contains(id(QStringLiteral("m1"))));
}

// An undo whose items and relations are the same keeps the present objects and puts back their
// numbers: the plan, its critical path and the next edit on it must be what a rebuild gives.
TEST_F(UndoPropertyTest, KeptObjectsGiveWhatARebuildGives)
{
    struct Case
    {
        const char *name;
        std::function<void()> first;
        std::function<void()> next;
    };
    auto duration = [this](const char *name, double days) {
        return [this, name, days] { task(id(QLatin1String(name)))->setDurationWithNumber(days * 8 * 3600.0); };
    };
    const std::vector<Case> cases = {
        // The group's span moves with its child and is handed on to the task after it.
        {"child then its sibling", duration("x", 3), duration("y", 4)},
        // The group takes the span again that it handed on before the undo.
        {"the same edit again", duration("x", 3), duration("x", 3)},
        {"predecessor then child", duration("a", 5), duration("y", 2)},
        {"completion then duration",
         [this] { task(id(QStringLiteral("y")))->completed(40.5f); }, duration("x", 2)},
        {"last task then first", duration("c", 3), duration("a", 2)},
        // Fields nothing else refers to go back into the kept item.
        {"title, notes and colour then duration",
         [this] {
             TaskProtocolMTG *x = item(id(QStringLiteral("x")));
             x->title(QStringLiteral("renamed"));
             x->setNotes(QStringLiteral("a note"));
             x->color(QColor(10, 120, 200));
             item(id(QStringLiteral("G")))->title(QStringLiteral("group renamed"));
             item(id(QStringLiteral("m1")))->priority(900);
         },
         duration("y", 3)},
    };
    document->projectSettings()->criticalPath()->setEnabled(true);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        build(QStringLiteral("a,G{x,y,m1},b,c"));
        for (const auto &[from, to] : {std::pair{"a", "x"}, {"y", "b"}, {"G", "c"}, {"x", "m1"}})
            Relation::createDefaultFrom(id(QLatin1String(from)), id(QLatin1String(to)), document.get());
        project->calculatingCriticalPath(true);
        // Each step keeps the chart position of its moment.
        document->projectSettings()->setPosition(QPointF(120.0, 48.0));
        SharedRecordMemo memo;
        std::unique_ptr<ProjectSnapshot> kept = ProjectSnapshot::take(document.get(), &memo);
        std::unique_ptr<ProjectSnapshot> rebuilt = ProjectSnapshot::take(document.get());
        const QStringList before = fields(document.get());

        document->projectSettings()->setPosition(QPointF(300.0, 96.0));
        c.first();
        std::unique_ptr<ProjectSnapshot> present = ProjectSnapshot::take(document.get(), &memo);
        ASSERT_NE(fields(document.get()), before);
        const Project *presentProject = project;
        ASSERT_TRUE(kept->restoreInto(document.get(), present.get()));
        ASSERT_EQ(document->project(), presentProject) << "the objects were rebuilt";
        project->calculatingCriticalPath(true);
        QStringList now = fields(document.get());
        EXPECT_EQ(now, before) << diff(before, now).toStdString();
        c.next();
        const QStringList nextOnKept = fields(document.get());

        ASSERT_TRUE(rebuilt->restoreInto(document.get()));
        project = document->project();
        ASSERT_NE(project, presentProject);
        project->calculatingCriticalPath(true);
        now = fields(document.get());
        EXPECT_EQ(now, before) << diff(before, now).toStdString();
        c.next();
        now = fields(document.get());
        EXPECT_EQ(now, nextOnKept) << diff(nextOnKept, now).toStdString();
    }
}

// The window records every item ahead of the first edit once the plan is drawn; an edit may come
// first, and then takes its whole snapshot itself. Either way every step gives back the exact state.
TEST_F(UndoPropertyTest, StepsAreExactWhetherTheItemsWereRecordedAheadOrNot)
{
    enum class Ahead { BeforeTheFirstEdit, AfterTheFirstEdit, Never };
    for (Ahead ahead : {Ahead::BeforeTheFirstEdit, Ahead::AfterTheFirstEdit, Ahead::Never}) {
        SCOPED_TRACE(int(ahead));
        // A document whose keeper has taken no snapshot yet.
        document = std::make_unique<VLDocument>();
        project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), document.get());
        organizer = document->editingOrganizer();
        document->projectSettings()->criticalPath()->setEnabled(true);
        build(QStringLiteral("t0,t1,G{a,b},t2,m1,t3"));
        for (const auto &[from, to] : {std::pair{"t0", "t1"}, {"t1", "a"}, {"b", "t2"}, {"t2", "t3"}})
            Relation::createDefaultFrom(id(QLatin1String(from)), id(QLatin1String(to)), document.get());
        project->addResource();
        undo = document->undoManager();
        ASSERT_TRUE(undo->recordMemo()->isEmpty());
        ASSERT_TRUE(undo->undoArr().empty());

        if (ahead == Ahead::BeforeTheFirstEdit) {
            undo->recordEveryItemAhead();
            EXPECT_FALSE(undo->recordMemo()->isEmpty());
            EXPECT_TRUE(undo->undoArr().empty()) << "recording ahead is no step";
        }
        const QStringList original = fields(document.get());
        task(id(QStringLiteral("t0")))->setDurationWithNumber(3 * 8 * 3600.0);
        task(id(QStringLiteral("t2")))->title(QStringLiteral("renamed"));
        post(QStringLiteral("UndoManagerAddChanges"));
        const QStringList afterFirst = fields(document.get());
        ASSERT_EQ(undo->undoArr().size(), 2u);
        if (ahead == Ahead::AfterTheFirstEdit)
            undo->recordEveryItemAhead(); // too late: does nothing
        task(id(QStringLiteral("t1")))->setDurationWithNumber(2 * 8 * 3600.0);
        const QStringList afterSecond = fields(document.get());

        doUndo();
        EXPECT_EQ(fields(document.get()), afterFirst) << diff(afterFirst, fields(document.get())).toStdString();
        doUndo();
        doUndo();
        EXPECT_EQ(fields(document.get()), original) << diff(original, fields(document.get())).toStdString();
        doRedo();
        doRedo();
        doRedo();
        EXPECT_EQ(fields(document.get()), afterSecond) << diff(afterSecond, fields(document.get())).toStdString();
    }
}

// Past its budget the history lets its oldest steps go, keeping the newest (at least the last one),
// and those still undo exactly; the records the dropped steps shared with the kept ones stay intact.
TEST_F(UndoPropertyTest, TheHistoryBudgetDropsTheOldestStepsAndKeepsTheRestExact)
{
    document->projectSettings()->criticalPath()->setEnabled(true);
    buildChain(120);
    // Building left steps: no budget at all keeps only the last.
    undo->setMemoryBudget(0);
    ASSERT_EQ(undo->undoArr().size(), 1u);
    undo->setMemoryBudget(std::size_t(1) << 40);
    // Every edit re-dates the chain after t0 and costs its step some kilobytes.
    std::vector<QStringList> states{fields(document.get())};
    const double firstDuration = task(id(QStringLiteral("t0")))->duration();
    constexpr int kEdits = 12;
    for (int i = 0; i < kEdits; ++i) {
        task(id(QStringLiteral("t0")))->setDurationWithNumber(firstDuration + 3600.0 * (i + 1));
        states.push_back(fields(document.get()));
    }
    ASSERT_EQ(undo->undoArr().size(), size_t(kEdits) + 1);
    // What the newest six steps hold: the older ones go.
    std::size_t newest = 0;
    for (size_t i = undo->undoArr().size() - 6; i < undo->undoArr().size(); ++i)
        newest += undo->undoArr()[i]->heldBytes;
    ASSERT_GT(newest, 0u);
    undo->setMemoryBudget(newest);
    const size_t kept = undo->undoArr().size();
    EXPECT_GE(kept, 6u);
    EXPECT_LT(kept, size_t(kEdits));
    EXPECT_LE(undo->heldBytes(), newest);
    for (size_t i = 0; i < kept; ++i) {
        doUndo();
        const QStringList &expected = states[states.size() - 2 - i];
        ASSERT_EQ(fields(document.get()), expected) << diff(expected, fields(document.get())).toStdString();
    }
    EXPECT_TRUE(undo->undoArr().empty());
    for (size_t i = 0; i < kept; ++i)
        doRedo();
    EXPECT_EQ(fields(document.get()), states.back()) << diff(states.back(), fields(document.get())).toStdString();

    // No budget at all still keeps the last step, and a new edit goes on being undoable.
    undo->setMemoryBudget(0);
    EXPECT_EQ(undo->undoArr().size(), 1u);
    const QStringList beforeEdit = fields(document.get());
    task(id(QStringLiteral("t5")))->setDurationWithNumber(4 * 8 * 3600.0);
    EXPECT_EQ(undo->undoArr().size(), 1u);
    doUndo();
    EXPECT_EQ(fields(document.get()), beforeEdit) << diff(beforeEdit, fields(document.get())).toStdString();
}

// The budget is a plain settings key in megabytes, read when a document's keeper is made; without
// it, or with a value that is no size, the default holds.
TEST_F(UndoPropertyTest, TheHistoryBudgetComesFromTheSettings)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    UserDefaults::setStandardFileForTesting(folder.filePath(QStringLiteral("defaults.ini")));
    struct Case
    {
        QVariant stored;
        std::size_t budget;
    };
    const std::size_t byDefault = std::size_t(UndoRedoManager::kDefaultUndoBudgetMB) << 20;
    for (const Case &c : {Case{QVariant(), byDefault}, Case{QVariant(64), std::size_t(64) << 20},
                          Case{QVariant(0), byDefault}, Case{QVariant(-5), byDefault}}) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        if (c.stored.isValid())
            UserDefaults::standardUserDefaults().setObject(c.stored, UndoRedoManager::kUndoBudgetKey);
        else
            UserDefaults::standardUserDefaults().removeObjectForKey(UndoRedoManager::kUndoBudgetKey);
        VLDocument other;
        Project::initWithDefaultsAndTitle(QStringLiteral("Other"), &other);
        EXPECT_EQ(other.undoManager()->memoryBudget(), c.budget);
    }
    UserDefaults::setStandardFileForTesting(QString());
}

// A print copy made between two edits takes the undo keeper's records of the items that did not
// change: the copy is the plan, and what it recorded anew (the renamed items) is still counted in the
// next undo step, which shares it, so the history's budget goes on telling what the steps hold.
TEST_F(UndoPropertyTest, APrintCopyBetweenEditsIsThePlanAndLeavesItsNewRecordsToTheNextStep)
{
    buildChain(200);
    undo->setMemoryBudget(std::size_t(1) << 40);
    const qint64 last = id(QStringLiteral("t199"));
    const double duration = task(last)->duration();
    // Renames `count` items from `first` on, then changes the last task's duration: that step's bytes.
    const auto stepAfterRenames = [&](int first, int count, bool copyBetween) {
        for (int i = first; i < first + count; ++i)
            task(id(QStringLiteral("t%1").arg(i)))->title(QStringLiteral("A title long enough to weigh: %1").arg(i));
        if (copyBetween) {
            const std::unique_ptr<VLDocument> copy = copyDocumentForPrinting(*document);
            EXPECT_EQ(fields(copy->project()), fields(project))
                << diff(fields(copy->project()), fields(project)).toStdString();
        }
        task(last)->setDurationWithNumber(duration + double(first) * 3600.0);
        return double(undo->undoArr().back()->heldBytes);
    };
    stepAfterRenames(1, 1, false);
    const double plain = stepAfterRenames(20, 40, false);
    const QStringList beforeLastEdit = [&] {
        for (int i = 60; i < 100; ++i)
            task(id(QStringLiteral("t%1").arg(i)))->title(QStringLiteral("A title long enough to weigh: %1").arg(i));
        return fields(document.get());
    }();
    const double withCopy = stepAfterRenames(60, 40, true);
    EXPECT_GT(withCopy, 0.95 * plain);
    EXPECT_LT(withCopy, 1.2 * plain);

    const QStringList edited = fields(document.get());
    doUndo();
    EXPECT_EQ(fields(document.get()), beforeLastEdit) << diff(beforeLastEdit, fields(document.get())).toStdString();
    doRedo();
    EXPECT_EQ(fields(document.get()), edited) << diff(edited, fields(document.get())).toStdString();
}

} // namespace
} // namespace editingtest
