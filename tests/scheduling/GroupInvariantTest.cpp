/*
 * Puts a project outline through edits and checks that relation bounds and the parent-child
 * structure survive them. The random test builds an outline from a seed, then alternates one edit
 * with one round of checks; its draws come from a single generator, so a seed replays a failing
 * run, and the texts gathered from the edits tell how it got there. The fixed tests start from
 * small outlines, change one thing, and check exact dates, the posts sent or the removal of a
 * relation.
 */
#include "OutlineFixture.h"

#include <random>

using namespace schedtest;

namespace {

// Random outlines of tasks, groups and milestones joined by random relations, then random edits of
// dates, lengths, lags and the outline. After every step every relation's bound holds and the outline
// is whole.
class RandomOutline : public OutlineTest, public ::testing::WithParamInterface<int>
{
protected:
    // The ids are sorted before the draw so that the choice depends on the seed and the ids, not
    // on the order in which allTasks() hands them out. An empty outline gives -1, because pick()
    // needs something to choose from.
    qint64 anyItem()
    {
        QList<qint64> ids;
        for (const auto &[id, task] : project->allTasks())
            ids.append(id);
        std::sort(ids.begin(), ids.end());
        return ids.isEmpty() ? -1 : ids[pick(ids.size())];
    }
    // The distribution includes both ends, so n choices map to 0 to n - 1 and n must be at least
    // 1. Callers that draw from a list check that it is not empty first.
    qsizetype pick(qsizetype n) { return qsizetype(std::uniform_int_distribution<qsizetype>(0, n - 1)(random)); }
    Date anyDate() { return workDay(int(pick(15)), 9 + int(pick(9))); }
    quint64 anyType() { return quint64(pick(4)); }
    // Zero stands twice in the table, so two draws in five carry no lag. The negative entry lets a
    // successor overlap its predecessor.
    double anyLag()
    {
        static const double lags[] = {0, 0, 4 * kOneHour, 8 * kOneHour, -4 * kOneHour};
        return lags[pick(5)];
    }

    // Makes one random change and returns a text for the failure history. The results of the calls
    // are not looked at, so a refused edit, such as a relation that would close a loop, is still
    // listed; the checks that follow must hold either way.
    QString edit()
    {
        const qint64 id = anyItem();
        TaskProtocolMTG *item = project->taskFromID(id);
        if (!item)
            return QStringLiteral("nothing");
        switch (pick(10)) {
        case 0:
            // For an item that is not a plain task, task() gives null and the edit turns into a
            // start move, so a start move comes up more often than one time in ten.
            if (Task *t = task(id)) {
                t->duration(double(1 + pick(24)) * kOneHour);
                return QStringLiteral("duration of %1").arg(id);
            }
            [[fallthrough]];
        case 1: {
            const Date date = anyDate();
            item->startDate(date);
            return QStringLiteral("start of %1 to %2").arg(id).arg(date.toIsoString());
        }
        case 2: {
            const Date date = anyDate();
            item->endDate(date);
            return QStringLiteral("end of %1 to %2").arg(id).arg(date.toIsoString());
        }
        case 3: {
            const qint64 other = anyItem();
            Relation::createDefaultFrom(id, other, anyType(), anyLag(), document.get());
            return QStringLiteral("relation %1 -> %2").arg(id).arg(other);
        }
        case 4: {
            // Without this check pick() would be asked to choose among zero relations.
            if (project->allRelations().empty())
                return QStringLiteral("nothing");
            auto it = project->allRelations().begin();
            std::advance(it, pick(qsizetype(project->allRelations().size())));
            const qint64 relationID = it->first;
            it->second->connectionTimeBuffer(anyLag());
            return QStringLiteral("lag of relation %1").arg(relationID);
        }
        case 5: {
            const qint64 target = anyItem();
            const bool after = pick(2) == 1;
            project->moveTasks(QSet<qint64>{id}, target, after);
            return QStringLiteral("move %1 %2 %3").arg(id).arg(after ? "after" : "before").arg(target);
        }
        case 6: {
            const qint64 other = anyItem();
            const qint64 group = project->groupTasks({id, other});
            return QStringLiteral("group %1 and %2 into %3").arg(id).arg(other).arg(group);
        }
        case 7: {
            const qint64 target = anyItem();
            project->copyTasks({id}, target, true);
            return QStringLiteral("copy %1 after %2").arg(id).arg(target);
        }
        case 8: {
            const qint64 target = anyItem();
            QSet<qint64> moving{id};
            project->insertTasks(moving, target);
            return QStringLiteral("insert %1 into %2").arg(id).arg(target);
        }
        default:
            // The size is taken before the deletion. Removing a group takes its whole branch
            // along, so fewer than three items can be left afterwards; the null check at the top
            // covers a draw from an outline that has run empty.
            if (project->allTasks().size() > 3) {
                project->removeTask(id);
                return QStringLiteral("delete %1").arg(id);
            }
            return QStringLiteral("nothing");
        }
    }

    // Shared by the building phase and the edits, and seeded once at the start of the test. An
    // extra draw anywhere shifts everything drawn after it, so it changes what each seed produces.
    std::mt19937 random;
};

// Gives the state printed when a check fails. Items are listed by ascending id so that two dumps
// can be compared line by line; a missing date prints as an empty text, and lengths and lags are
// turned from seconds into hours, 57600 becoming 16.
QString dump(const Project *project)
{
    QStringList lines;
    QList<qint64> ids;
    for (const auto &[id, task] : project->allTasks())
        ids.append(id);
    std::sort(ids.begin(), ids.end());
    for (qint64 id : ids) {
        const TaskProtocolMTG *t = project->taskFromID(id);
        lines << QStringLiteral("%1 kind %2 father %3 %4..%5 dur %6").arg(id).arg(t->taskType()).arg(t->father())
                     .arg(t->startDate() ? t->startDate()->toIsoString() : QString())
                     .arg(t->endDate() ? t->endDate()->toIsoString() : QString())
                     .arg(t->duration() / 3600.0);
    }
    for (const auto &[id, r] : project->allRelations())
        lines << QStringLiteral("rel %1: %2->%3 type %4 lag %5").arg(id).arg(r->from()).arg(r->to())
                     .arg(r->typeOfRelation()).arg(r->connectionTimeBuffer() / 3600.0);
    return lines.join(QLatin1Char('\n'));
}

// The project finds its end among the items without a parent: every group must reach as far as
// anything below it.
QStringList endsPastTheTopLevel(const Project *project)
{
    // Two maxima are gathered in one pass: the latest end of all items, and the latest among those
    // without a parent. The second is taken from a subset of the first, so if they differ the
    // overall end is the later one. With a child ending on Friday and its top-level group on
    // Thursday, the result names Friday. If no item has an end, both stay empty and count as
    // equal.
    OptionalDate all;
    OptionalDate topLevel;
    for (const auto &[id, task] : project->allTasks()) {
        const OptionalDate end = task->endDate();
        if (end && (!all || *end > *all))
            all = end;
        if (task->father() < 0 && end && (!topLevel || *end > *topLevel))
            topLevel = end;
    }
    if (all == topLevel)
        return {};
    return {QStringLiteral("an item ends at %1, past every item without a parent (%2)")
                .arg(all ? all->toIsoString() : QString(), topLevel ? topLevel->toIsoString() : QString())};
}

} // namespace

TEST_P(RandomOutline, EveryBoundHoldsAfterEveryEdit)
{
    random.seed(unsigned(GetParam()));
    // Odd seeds plan backward from the end of day 9 and even ones forward, so the seeds are split
    // evenly between the two directions.
    if (GetParam() % 2)
        backward(workDay(9, 18));
    for (int i = 0; i < 18; ++i) {
        // The repeated entries are weights: half of the items are tasks, a third groups and a
        // sixth milestones. A third of them go to the top level; the others name any existing item
        // as parent, whether it is a group or not.
        static const int kinds[] = {kTaskKind, kTaskKind, kTaskKind, kGroupKind, kGroupKind, kMileStoneKind};
        const qint64 id = project->addNewTask(kinds[pick(6)], pick(3) == 0 ? -1 : anyItem());
        if (Task *t = task(id))
            t->duration(double(1 + pick(16)) * kOneHour);
    }
    // Relations that are refused are not replaced, so an outline has at most 14 of them.
    for (int i = 0; i < 14; ++i)
        Relation::createDefaultFrom(anyItem(), anyItem(), anyType(), anyLag(), document.get());
    // Checking before the first edit keeps a fault in building from being blamed on an edit.
    const QStringList built = brokenRelationBounds(project) + brokenOutline(project);
    ASSERT_TRUE(built.isEmpty()) << "after building: " << built.join(QStringLiteral("; ")).toStdString() << "\n"
                                 << dump(project).toStdString();

    QStringList history;
    for (int step = 0; step < 40; ++step) {
        history << edit();
        const QStringList broken = brokenRelationBounds(project) + brokenOutline(project) + endsPastTheTopLevel(project);
        // The test stops at the first broken step, because later steps would only report the same
        // damage again. The message holds every edit so far and the outline as it stands.
        ASSERT_TRUE(broken.isEmpty()) << broken.join(QStringLiteral("; ")).toStdString() << "\n after "
                                      << history.join(QStringLiteral("; ")).toStdString() << "\n"
                                      << dump(project).toStdString();
    }
}

// The upper end is excluded, so the seeds are 1 to 400.
INSTANTIATE_TEST_SUITE_P(Seeds, RandomOutline, ::testing::Range(1, 401));

// An edit of one task re-dates what depends on it, not the whole outline.
TEST_F(OutlineTest, EditReachesOnlyItsDependants)
{
    const qint64 a = addGroup();
    const qint64 inA = addInto(a);
    const qint64 sibling = addInto(a);
    const qint64 b = addGroup();
    const qint64 inB1 = addInto(b);
    const qint64 inB2 = addInto(b);
    const qint64 follower = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(inA, follower, document.get()));
    // Created after the outline is complete, so that only posts caused by the longer task are
    // recorded.
    NotificationRecorder recorder(document.get(), {QStringLiteral("ChangeTask")});
    task(inA)->duration(16 * kOneHour);
    // Sixteen hours fill days 0 and 1, which puts the follower at the start of day 2.
    EXPECT_EQ(task(follower)->startDate(), workDay(2, 9));
    const auto posted = [&recorder](qint64 id) {
        return recorder.posts.contains(QStringLiteral("ChangeTask:%1").arg(id));
    };
    EXPECT_TRUE(posted(inA));
    EXPECT_TRUE(posted(a));
    EXPECT_TRUE(posted(follower));
    // The sibling shares a group with the edited task, yet only the group's span changes. Item 0
    // is the task the project already holds before the test adds its own.
    for (qint64 untouched : {sibling, b, inB1, inB2, qint64(0)})
        EXPECT_FALSE(posted(untouched)) << untouched;
}

// Reduced from random outlines. A group placed by its parent's move stores its new span before it
// rolls its children up; its successors must still follow that span.
TEST_F(OutlineTest, GroupMovedByItsParentHandsItsSpanOn)
{
    const qint64 outer = addGroup();
    const qint64 inner = addInto(outer, kGroupKind);
    const qint64 deep = addInto(inner);
    const qint64 follower = addTask();
    const qint64 first = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(inner, follower, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(first, outer, document.get()));
    task(first)->duration(16 * kOneHour);
    EXPECT_EQ(item(outer)->startDate(), workDay(2, 9));
    EXPECT_EQ(item(deep)->startDate(), workDay(2, 9));
    // Only a lower limit is checked here: the follower may not start before the inner group ends.
    // The bound itself is checked by the line after.
    EXPECT_GE(*task(follower)->startDate(), *item(inner)->endDate()) << iso(task(follower)->startDate()) << " " << iso(item(inner)->endDate());
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join("; ").toStdString();
}

// The same with an empty group: it has no children to re-span it.
TEST_F(OutlineTest, EmptyGroupMovedByItsParentHandsItsSpanOn)
{
    const qint64 outer = addGroup();
    const qint64 inner = addInto(outer, kGroupKind);
    const qint64 follower = addTask();
    const qint64 first = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(inner, follower, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(first, outer, document.get()));
    task(first)->duration(16 * kOneHour);
    EXPECT_EQ(item(inner)->startDate(), workDay(2, 9));
    // An empty group has no length, so its follower can start at the very moment the group stands
    // at.
    EXPECT_EQ(task(follower)->startDate(), workDay(2, 9));
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join("; ").toStdString();
}

// A finish-to-finish bound on a group depends on its length: when its last child leaves, the empty
// group must move up to the bound.
TEST_F(OutlineTest, GroupLosingItsLastChildMovesToItsFinishBound)
{
    const qint64 first = addTask();
    const qint64 group = addGroup();
    const qint64 child = addInto(group);
    task(child)->duration(16 * kOneHour);
    ASSERT_TRUE(Relation::createDefaultFrom(first, group, kFinishToFinish, document.get()));
    // With 16 hours of work the group already ends after the first task, so the finish bound does
    // not move it from day 0.
    EXPECT_EQ(iso(item(group)->startDate()), iso(workDay(0, 9)));
    project->removeTask(child);
    // Without length the group's end is also its start. The bound is the close of day 0, and the
    // next working moment is 9:00 on day 1.
    EXPECT_EQ(iso(item(group)->startDate()), iso(workDay(1, 9)));
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty()) << brokenRelationBounds(project).join("; ").toStdString();
}

// A relation from a group to a task that an outline edit puts inside that group cannot hold (the
// group spans the task it must precede): the edit removes it, as it removes relations closing loops.
class TaskPutUnderItsPredecessorGroup : public OutlineTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(TaskPutUnderItsPredecessorGroup, LosesTheRelation)
{
    const bool grouping = GetParam();
    const qint64 group = addGroup();
    const qint64 inside = addInto(group);
    const qint64 outside = addTask();
    // The relation has to be made while the task is still outside, since one between a group and
    // its own member is refused.
    ASSERT_TRUE(Relation::createDefaultFrom(group, outside, document.get()));
    if (grouping)
        project->groupTasks({inside, outside});
    else
        project->moveTasks(QSet<qint64>{outside}, inside, true);
    // Both edits must really put the task below the group; otherwise the missing relation would
    // prove nothing.
    EXPECT_TRUE(item(group)->isAncestorFor(outside));
    EXPECT_TRUE(project->allRelations().empty());
    EXPECT_TRUE(brokenRelationBounds(project).isEmpty());
    EXPECT_TRUE(brokenOutline(project).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(GroupingOrMoving, TaskPutUnderItsPredecessorGroup, ::testing::Bool());

