// A group binds its children only by what binds the group itself (its own relations, its parent's
// bound, the project's start or end), never by the dates its children gave it: every plan re-dates
// its tasks exactly as the same plan without the groups, and each group spans its children after.
#include "OutlineFixture.h"

#include <map>

using namespace schedtest;

namespace {

enum class Edit { Shorten, Lengthen, AnchorEarlier, AnchorLater };

struct MoveCase
{
    int children; // 1: B alone; 3: B, B2 after B, and B3 bound like B
    int depth; // groups nested around the children (0: the plan without groups)
    bool ontoGroup; // the relation under test joins the outermost group rather than the children
    quint64 type;
    bool forward;
    Edit edit;
};

std::string caseName(const MoveCase &c)
{
    static const char *types[] = {"FS", "FF", "SF", "SS"}; // by relation type
    static const char *edits[] = {"Shorten", "Lengthen", "AnchorEarlier", "AnchorLater"};
    return std::string(c.forward ? "Forward" : "Backward") + edits[int(c.edit)] + types[c.type]
        + (c.ontoGroup ? "OntoGroup" : "OntoChild") + "Depth" + std::to_string(c.depth) + "Children"
        + std::to_string(c.children);
}

// The driver X, two days long, and the children inside `depth` nested groups. Forward: X precedes the
// children (or the outermost group) by the relation under test, X precedes C, and the last child
// precedes D. Backward, the mirror: the children (or the group) precede X, C precedes X, and D
// precedes the first child. Without groups a relation onto the group joins each child that nothing
// inside the group precedes (follows, backward).
struct Plan
{
    std::unique_ptr<VLDocument> document;
    Project *project = nullptr;
    std::map<std::string, qint64> ids;
    std::vector<qint64> groups; // outermost first

    TaskProtocolMTG *item(const std::string &name) const { return project->taskFromID(ids.at(name)); }
};

Plan buildPlan(const MoveCase &c, int depth)
{
    Plan plan;
    plan.document = std::make_unique<VLDocument>();
    plan.document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
    plan.project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), plan.document.get());
    Project *project = plan.project;
    ProjectHost *host = plan.document.get();
    if (!c.forward) {
        project->endDate(workDay(9, 18));
        project->direction(kDirectionBackward);
    }
    auto length = [&](const std::string &name, double hours) {
        dynamic_cast<Task *>(plan.item(name))->duration(hours * kOneHour);
    };
    plan.ids["X"] = 0;
    length("X", 16);
    qint64 parent = -1;
    for (int level = 0; level < depth; ++level) {
        parent = parent < 0 ? project->addNewTask(kGroupKind, -1) : project->addNewTask(kGroupKind, parent);
        plan.groups.push_back(parent);
    }
    auto add = [&](const std::string &name, double hours, bool inside) {
        plan.ids[name] = inside && parent >= 0 ? project->addNewTask(kTaskKind, parent) : project->addNewTask(kTaskKind, -1);
        length(name, hours);
    };
    add("B", 16, true);
    if (c.children > 1) {
        add("B2", 8, true);
        add("B3", 24, true);
    }
    add("C", 8, false);
    add("D", 8, false);
    const bool several = c.children > 1;
    auto link = [&](qint64 from, qint64 to, quint64 type) {
        EXPECT_NE(Relation::createDefaultFrom(from, to, type, 0.0, host), nullptr) << from << "->" << to;
    };
    const qint64 x = plan.ids["X"];
    // The children the relation under test binds when there is no group to carry it.
    std::vector<qint64> bound{plan.ids["B"]};
    if (several)
        bound.push_back(plan.ids["B3"]);
    if (c.forward) {
        if (c.ontoGroup && depth > 0)
            link(x, plan.groups.front(), c.type);
        else
            for (qint64 child : bound)
                link(x, child, c.type);
        link(x, plan.ids["C"], kFinishToStart);
        if (several)
            link(plan.ids["B"], plan.ids["B2"], kFinishToStart);
        link(plan.ids[several ? "B2" : "B"], plan.ids["D"], kFinishToStart);
    } else {
        if (c.ontoGroup && depth > 0)
            link(plan.groups.front(), x, c.type);
        else
            for (qint64 child : bound)
                link(child, x, c.type);
        link(plan.ids["C"], x, kFinishToStart);
        if (several)
            link(plan.ids["B2"], plan.ids["B"], kFinishToStart);
        link(plan.ids["D"], plan.ids[several ? "B2" : "B"], kFinishToStart);
    }
    return plan;
}

void applyEdit(Plan &plan, const MoveCase &c)
{
    Project *project = plan.project;
    auto *x = dynamic_cast<Task *>(plan.item("X"));
    switch (c.edit) {
    case Edit::Shorten: x->duration(8 * kOneHour); break;
    case Edit::Lengthen: x->duration(24 * kOneHour); break;
    case Edit::AnchorEarlier:
        if (c.forward)
            project->startDate(localDate(2026, 1, 1, 9, 0)); // two working days earlier
        else
            project->endDate(workDay(7, 18));
        break;
    case Edit::AnchorLater:
        if (c.forward)
            project->startDate(workDay(2, 9));
        else
            project->endDate(workDay(11, 18));
        break;
    }
}

// The tasks' dates by name, and the project's free end.
std::map<std::string, std::string> datesOf(const Plan &plan)
{
    std::map<std::string, std::string> dates;
    for (const auto &[name, id] : plan.ids) {
        const TaskProtocolMTG *t = plan.project->taskFromID(id);
        dates[name] = iso(t->startDate()) + " .. " + iso(t->endDate());
    }
    dates["project"] = iso(plan.project->startDate()) + " .. " + iso(plan.project->endDate());
    return dates;
}

// Each group runs from the earliest start to the latest end of what it holds.
QStringList groupsNotSpanningTheirChildren(const Plan &plan)
{
    QStringList wrong;
    for (qint64 id : plan.groups) {
        const auto *group = dynamic_cast<const Group *>(plan.project->taskFromID(id));
        OptionalDate start;
        OptionalDate end;
        for (qint64 child : group->children()) {
            const TaskProtocolMTG *t = plan.project->taskFromID(child);
            if (t->startDate() && (!start || *t->startDate() < *start))
                start = t->startDate();
            if (t->endDate() && (!end || *t->endDate() > *end))
                end = t->endDate();
        }
        if (group->startDate() != start || group->endDate() != end)
            wrong << QStringLiteral("group %1 spans %2 .. %3, its children %4 .. %5")
                         .arg(id)
                         .arg(QString::fromStdString(iso(group->startDate())), QString::fromStdString(iso(group->endDate())),
                              QString::fromStdString(iso(start)), QString::fromStdString(iso(end)));
    }
    return wrong;
}

std::vector<MoveCase> moveCases()
{
    std::vector<MoveCase> cases;
    for (bool forward : {true, false})
        for (Edit edit : {Edit::Shorten, Edit::Lengthen, Edit::AnchorEarlier, Edit::AnchorLater})
            for (quint64 type : {kFinishToStart, kStartToStart, kFinishToFinish, kStartToFinish})
                for (bool ontoGroup : {false, true})
                    for (int depth : {1, 2, 3})
                        for (int children : {1, 3}) {
                            // A relation that binds the group's far end (its finish planning
                            // forward, its start planning backward) places the group by its whole
                            // length: with several children no plan without the group says the same.
                            const bool bindsFarEnd = forward ? type == kFinishToFinish || type == kStartToFinish
                                                             : type == kStartToStart || type == kStartToFinish;
                            if (ontoGroup && children > 1 && bindsFarEnd)
                                continue;
                            cases.push_back({children, depth, ontoGroup, type, forward, edit});
                        }
    return cases;
}

class GroupedTaskMoves : public ::testing::TestWithParam<MoveCase>
{
protected:
    void SetUp() override { setDateClockForTesting(localDate(2026, 1, 5, 8, 0)); }
    void TearDown() override { setDateClockForTesting(std::nullopt); }
};

} // namespace

TEST_P(GroupedTaskMoves, AsInThePlanWithoutTheGroups)
{
    const MoveCase &c = GetParam();
    Plan grouped = buildPlan(c, c.depth);
    Plan flat = buildPlan(c, 0);
    ASSERT_EQ(datesOf(grouped), datesOf(flat)) << "as built";
    ASSERT_TRUE(groupsNotSpanningTheirChildren(grouped).isEmpty());

    applyEdit(grouped, c);
    applyEdit(flat, c);
    EXPECT_EQ(datesOf(grouped), datesOf(flat));
    const QStringList wrong = groupsNotSpanningTheirChildren(grouped);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(brokenRelationBounds(grouped.project).isEmpty())
        << brokenRelationBounds(grouped.project).join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Table, GroupedTaskMoves, ::testing::ValuesIn(moveCases()),
                         [](const auto &info) { return caseName(info.param); });
