// A chain of links closed into a loop imports with the link that would close the loop left out: the
// first link, in file order, whose addition closes it.
#include "ConversionTestSupport.h"

#include <QSet>

using namespace msxmltest;

namespace {

struct ChainCase
{
    const char *name;
    QList<int> fileOrder; // the tasks' UIDs in the order the file lists them
    int tasks; // task n follows n - 1; task 1 follows the last
    std::pair<int, int> dropped; // the link left out
    QList<int> keptChain; // the order the kept links give, first to last
};

const ChainCase kChains[] = {
    // The closing link comes first (task 1 lists it): the chain's own last link closes the loop.
    {"ClosingLinkFirst", {1, 2, 3, 4, 5, 6}, 6, {5, 6}, {6, 1, 2, 3, 4, 5}},
    // Task 1 listed last: its link to the last task closes the loop and is left out.
    {"ClosingLinkLast", {2, 3, 4, 5, 6, 1}, 6, {6, 1}, {1, 2, 3, 4, 5, 6}},
    // Two tasks that precede each other.
    {"TwoTasks", {1, 2}, 2, {1, 2}, {2, 1}},
};

QByteArray chainFile(const ChainCase &c)
{
    QString tasks;
    for (int uid : c.fileOrder) {
        const int predecessor = uid == 1 ? c.tasks : uid - 1;
        tasks += QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><Name>T%1</Name><OutlineLevel>1</OutlineLevel>"
                                "<Start>2024-05-06T08:00:00</Start><Duration>PT8H0M0S</Duration>"
                                "<PredecessorLink><PredecessorUID>%2</PredecessorUID><Type>1</Type></PredecessorLink></Task>")
                     .arg(uid)
                     .arg(predecessor);
    }
    return projectFile(QStringLiteral("<Tasks>%1</Tasks>").arg(tasks));
}

class ClosedChainImport : public ::testing::TestWithParam<ChainCase>
{
};

} // namespace

TEST_P(ClosedChainImport, LeavesOutTheLinkThatClosesTheLoop)
{
    const ChainCase &c = GetParam();
    const auto document = importBytes(chainFile(c));
    const Project *project = document->project();
    ASSERT_EQ(project->allTasks().size(), size_t(c.tasks));
    QSet<std::pair<qint64, qint64>> links;
    for (const auto &[id, relation] : project->allRelations())
        links.insert({relation->from(), relation->to()});
    QSet<std::pair<qint64, qint64>> expected;
    for (int uid = 1; uid <= c.tasks; ++uid) {
        const std::pair<qint64, qint64> link{uid == 1 ? c.tasks : uid - 1, uid};
        if (link != std::pair<qint64, qint64>(c.dropped.first, c.dropped.second))
            expected.insert(link);
    }
    EXPECT_EQ(links, expected);
    // The kept links place the tasks one after the other from the project's start.
    EXPECT_EQ(project->taskFromID(c.keptChain.front())->startDate(), project->startDate());
    for (qsizetype i = 1; i < c.keptChain.size(); ++i) {
        const TaskProtocolMTG *before = project->taskFromID(c.keptChain[i - 1]);
        const TaskProtocolMTG *after = project->taskFromID(c.keptChain[i]);
        EXPECT_GT(*after->startDate(), *before->startDate()) << c.keptChain[i];
        EXPECT_GE(*after->startDate(), *before->endDate()) << c.keptChain[i];
    }
}

INSTANTIATE_TEST_SUITE_P(Chains, ClosedChainImport, ::testing::ValuesIn(kChains),
                         [](const auto &info) { return std::string(info.param.name); });

// A long chain closed into a loop opens as reading it and one re-date: its links are made without a
// pass each, and the plan's order is worked out a few times, not once per link.
TEST(ClosedChainImportWork, OrdersThePlanOnceNotPerLink)
{
    ChainCase chain{"Long", {}, 300, {299, 300}, {}};
    for (int uid = 1; uid <= chain.tasks; ++uid)
        chain.fileOrder.append(uid);
    const auto document = importBytes(chainFile(chain));
    const Project *project = document->project();
    ASSERT_EQ(project->allTasks().size(), size_t(chain.tasks));
    EXPECT_EQ(project->allRelations().size(), size_t(chain.tasks - 1));
    EXPECT_EQ(Relation::isSuchRelationExistFrom(project->taskFromID(299), project->taskFromID(300), kFinishToStart),
              nullptr);
    EXPECT_LE(project->workDone().orders, 3u);
    EXPECT_LE(project->workDone().placements, 2u * quint64(chain.tasks));
}
