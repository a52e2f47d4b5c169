#include "HandCalculation.h"
#include "OutlineFixture.h"

#include <random>

using namespace schedtest;

namespace {

// Small random plans without people on the document's own calendar: tasks, milestones and groups
// nested up to three deep, relations of every type with lags and leads into, out of and between
// groups. A whole re-date must place every item where the hand calculation does.
class RedateAgainstHandCalculation : public OutlineTest
{
protected:
    void SetUp() override
    {
        setUpWith(true);
        testsupport::removeAllTasks(project);
    }

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    // An outline listed parents first; relations only from an item listed earlier to one listed later
    // and never between a group and what it holds, so that no loop forms.
    handcalc::Plan randomPlan()
    {
        handcalc::Plan plan;
        const int count = pick(5, 14);
        std::vector<int> open; // the groups the next item may go into, outermost first
        for (int i = 0; i < count; ++i) {
            // Mostly into the group opened last, so that groups hold several items and nest.
            if (pick(0, 2) == 0)
                open.resize(size_t(pick(0, int(open.size()))));
            handcalc::Item item;
            item.parent = open.empty() ? -1 : open.back();
            const int roll = pick(0, 9);
            const bool mayGroup = open.size() < 3 && i < count - 1;
            item.kind = roll < 4 && mayGroup ? handcalc::Kind::Group
                        : roll == 4          ? handcalc::Kind::Milestone
                                             : handcalc::Kind::Task;
            if (item.kind == handcalc::Kind::Task)
                item.length = pick(1, 24) * handcalc::kHour / (pick(0, 2) == 0 ? 4 : 1);
            plan.items.push_back(item);
            if (item.kind == handcalc::Kind::Group)
                open.push_back(i);
        }
        // An empty group has no span of its own to compare: each gets a task.
        for (int i = 0; i < int(plan.items.size()); ++i) {
            if (plan.items[size_t(i)].kind != handcalc::Kind::Group)
                continue;
            const bool empty = std::none_of(plan.items.begin(), plan.items.end(),
                                            [i](const handcalc::Item &item) { return item.parent == i; });
            if (!empty)
                continue;
            plan.items.insert(plan.items.begin() + i + 1, handcalc::Item{handcalc::Kind::Task, i, 8 * handcalc::kHour});
            // The parents listed after it move down one place.
            for (size_t j = size_t(i) + 2; j < plan.items.size(); ++j) {
                if (plan.items[j].parent > i)
                    ++plan.items[j].parent;
            }
        }
        auto holds = [&](int group, int item) {
            for (int up = plan.items[size_t(item)].parent; up >= 0; up = plan.items[size_t(up)].parent) {
                if (up == group)
                    return true;
            }
            return false;
        };
        const int size = int(plan.items.size());
        for (int n = pick(size / 2, 2 * size + 3); n > 0; --n) {
            int from = pick(0, size - 1);
            int to = pick(0, size - 1);
            if (from == to)
                continue;
            if (from > to)
                std::swap(from, to);
            if (holds(from, to))
                continue;
            const int type = pick(0, 3);
            const bool duplicate = std::any_of(plan.links.begin(), plan.links.end(), [&](const handcalc::Link &l) {
                return l.from == from && l.to == to && l.type == type;
            });
            if (duplicate)
                continue;
            plan.links.push_back({from, to, type, pick(-12, 20) * handcalc::kHour / (pick(0, 3) == 0 ? 4 : 1)});
        }
        return plan;
    }

    // The plan through the model's API: each group's children are added as its first child, last
    // first, so that they stand in the listed order.
    std::vector<qint64> build(const handcalc::Plan &plan)
    {
        std::vector<qint64> ids(plan.items.size(), -1);
        auto kindOf = [](handcalc::Kind kind) {
            return kind == handcalc::Kind::Group ? kGroupKind : kind == handcalc::Kind::Milestone ? kMileStoneKind : kTaskKind;
        };
        std::function<void(int)> fill = [&](int group) {
            for (int i = int(plan.items.size()) - 1; i >= 0; --i) {
                if (plan.items[size_t(i)].parent == group)
                    ids[size_t(i)] = project->addNewTask(kindOf(plan.items[size_t(i)].kind), ids[size_t(group)]);
            }
            for (int i = 0; i < int(plan.items.size()); ++i) {
                if (plan.items[size_t(i)].parent == group && plan.items[size_t(i)].kind == handcalc::Kind::Group)
                    fill(i);
            }
        };
        for (int i = 0; i < int(plan.items.size()); ++i) {
            if (plan.items[size_t(i)].parent >= 0)
                continue;
            ids[size_t(i)] = project->addNewTask(kindOf(plan.items[size_t(i)].kind), -1);
            if (plan.items[size_t(i)].kind == handcalc::Kind::Group)
                fill(i);
        }
        for (size_t i = 0; i < plan.items.size(); ++i) {
            if (plan.items[i].kind == handcalc::Kind::Task)
                task(ids[i])->duration(plan.items[i].length);
        }
        for (const handcalc::Link &link : plan.links) {
            EXPECT_TRUE(Relation::createDefaultFrom(ids[size_t(link.from)], ids[size_t(link.to)], quint64(link.type),
                                                    link.lag, document.get()));
        }
        return ids;
    }

    std::string describe(const handcalc::Plan &plan) const
    {
        static const char *kinds[] = {"task", "milestone", "group"};
        static const char *types[] = {"FS", "FF", "SF", "SS"};
        std::string out;
        for (size_t i = 0; i < plan.items.size(); ++i)
            out += "  " + std::to_string(i) + " " + kinds[int(plan.items[i].kind)] + " in "
                   + std::to_string(plan.items[i].parent) + " "
                   + std::to_string(plan.items[i].length / handcalc::kHour) + "h\n";
        for (const handcalc::Link &link : plan.links)
            out += "  " + std::to_string(link.from) + " -" + types[link.type] + " "
                   + std::to_string(link.lag / handcalc::kHour) + "h-> " + std::to_string(link.to) + "\n";
        return out;
    }

    // Where the plan and the calculation differ, item by item, as text; empty when they agree. The plan
    // is built in the direction it is planned in; `redate` re-dates it whole before the comparison.
    std::string compare(unsigned seed, bool backward, bool redate)
    {
        random.seed(seed);
        const handcalc::Plan plan = randomPlan();
        const handcalc::WorkClock clock(QDate(2026, 1, 5));
        // A Monday's opening forward; backward a Friday's close some weeks on.
        const QDateTime start(QDate(2026, 1, 5), QTime(8, 0));
        const QDateTime end(QDate(2026, 3, 27), QTime(17, 0));
        project->startDate(Date::fromQDateTime(start));
        if (backward) {
            project->endDate(Date::fromQDateTime(end));
            project->direction(kDirectionBackward);
        }
        const std::vector<qint64> ids = build(plan);
        if (redate)
            project->reDateAllTasks();
        const std::vector<handcalc::Span> expected =
            backward ? handcalc::backward(plan, clock.at(end)) : handcalc::forward(plan, clock.at(start));
        std::string differences;
        for (size_t i = 0; i < ids.size(); ++i) {
            const TaskProtocolMTG *placed = item(ids[i]);
            const OptionalDate startDate = placed->startDate();
            const OptionalDate endDate = placed->endDate();
            const double start = startDate ? clock.at(startDate->toQDateTime()) : -1;
            const double finish = endDate ? clock.at(endDate->toQDateTime()) : -1;
            // A second either way: the settle of a group held through its length finds its bound by
            // halving to the second.
            if (std::abs(start - expected[i].start) > 1.5 || std::abs(finish - expected[i].end) > 1.5) {
                auto text = [&](double seconds) {
                    return clock.moment(seconds).toString(QStringLiteral("ddd MM-dd HH:mm:ss")).toStdString();
                };
                differences += "  item " + std::to_string(i) + ": " + text(start) + " - " + text(finish)
                               + ", by hand " + text(expected[i].start) + " - " + text(expected[i].end) + "\n";
            }
        }
        if (differences.empty())
            return {};
        return "seed " + std::to_string(seed) + (backward ? " backward" : " forward") + "\n" + describe(plan)
               + differences;
    }

    std::mt19937 random;
};

class RedateAgainstHandCalculationSeeds : public RedateAgainstHandCalculation,
                                         public ::testing::WithParamInterface<std::pair<unsigned, bool>>
{
};

} // namespace

// The calculation itself, on plans whose dates are worked out here: a chain through a group and a
// group held through its length, forward and backward.
TEST(HandCalculation, PlacesAKnownPlan)
{
    using namespace handcalc;
    const WorkClock clock(QDate(2026, 1, 5));
    EXPECT_EQ(clock.at(QDateTime(QDate(2026, 1, 9), QTime(17, 0))), clock.at(QDateTime(QDate(2026, 1, 12), QTime(8, 0))));
    EXPECT_EQ(clock.moment(clock.at(QDateTime(QDate(2026, 1, 13), QTime(14, 30)))), QDateTime(QDate(2026, 1, 13), QTime(14, 30)));
    EXPECT_EQ(clock.at(QDateTime(QDate(2026, 1, 6), QTime(12, 30))), 12 * kHour);
    // A 8h; G { B 4h, C 8h }; A -FS-> B; A -FF+2h-> G: B after A ends G late enough. With A -FF+20h-> G
    // alone, G's children wait until the group can end twenty hours after A.
    Plan plan;
    plan.items = {{Kind::Task, -1, 8 * kHour}, {Kind::Group, -1, 0}, {Kind::Task, 1, 4 * kHour}, {Kind::Task, 1, 8 * kHour}};
    plan.links = {{0, 2, FinishToStart, 0}, {0, 1, FinishToFinish, 2 * kHour}};
    std::vector<Span> spans = forward(plan, 0);
    EXPECT_EQ(spans[0].end, 8 * kHour);
    EXPECT_EQ(spans[2].start, 8 * kHour);
    EXPECT_EQ(spans[3].start, 0);
    EXPECT_EQ(spans[1].start, 0);
    EXPECT_EQ(spans[1].end, 12 * kHour);
    plan.links = {{0, 1, FinishToFinish, 20 * kHour}};
    spans = forward(plan, 0);
    EXPECT_EQ(spans[1].end, 28 * kHour);
    EXPECT_EQ(spans[3].start, 20 * kHour);
    EXPECT_EQ(spans[2].start, 20 * kHour);
    // Backward to 40h: G -SS+4h-> A holds G's start four hours before A's; A ends at 40h.
    plan.items = {{Kind::Group, -1, 0}, {Kind::Task, 0, 4 * kHour}, {Kind::Task, 0, 8 * kHour}, {Kind::Task, -1, 8 * kHour}};
    plan.links = {{0, 3, StartToStart, 4 * kHour}};
    spans = backward(plan, 40 * kHour);
    EXPECT_EQ(spans[3].start, 32 * kHour);
    EXPECT_EQ(spans[0].start, 28 * kHour);
    EXPECT_EQ(spans[2].start, 28 * kHour);
    EXPECT_EQ(spans[1].end, 36 * kHour);
}

TEST_P(RedateAgainstHandCalculationSeeds, AWholeRedatePlacesEachItemAsTheHandCalculation)
{
    const std::string differences = compare(GetParam().first, GetParam().second, true);
    EXPECT_TRUE(differences.empty()) << differences;
}

// Each relation made one after the other, as a plan is built, leaves every item where the calculation
// puts it, without a re-date.
TEST_P(RedateAgainstHandCalculationSeeds, RelationsMadeOneByOnePlaceEachItemAsTheHandCalculation)
{
    const std::string differences = compare(GetParam().first, GetParam().second, false);
    EXPECT_TRUE(differences.empty()) << differences;
}

namespace {
std::vector<std::pair<unsigned, bool>> seeds()
{
    std::vector<std::pair<unsigned, bool>> all;
    for (unsigned seed = 1; seed <= 150; ++seed) {
        all.emplace_back(seed, false);
        all.emplace_back(seed, true);
    }
    return all;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(Plans, RedateAgainstHandCalculationSeeds, ::testing::ValuesIn(seeds()),
                         [](const auto &info) {
                             return std::to_string(info.param.first) + (info.param.second ? "Backward" : "Forward");
                         });
