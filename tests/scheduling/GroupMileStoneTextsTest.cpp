#include "OutlineFixture.h"

#include "document/VLDocument.h"
#include "model/Currency.h"
#include "model/Materials.h"
#include "model/ProjectSettings.h"

using namespace schedtest;

// Cost texts of groups and milestones follow the currency of the document's settings.
TEST_F(OutlineTest, GroupAndMilestoneCostTextsUseTheSettingsCurrency)
{
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 m = addInto(g, kMileStoneKind);
    task(a)->taskCost(100);
    milestone(m)->taskCost(25.5);
    for (const QString &code : {QStringLiteral("JPY"), QStringLiteral("EUR")}) {
        SCOPED_TRACE(code.toStdString());
        const Currency currency(code);
        document->projectSetings()->setCurrency(currency);
        EXPECT_EQ(group(g)->taskCostStringValue(), currency.stringLikeCostFromDouble(125.5));
        EXPECT_EQ(group(g)->totalTaskCostStringValue(), currency.stringLikeCostFromDouble(group(g)->totalCost()));
        EXPECT_EQ(milestone(m)->taskCostStringValue(), currency.stringLikeCostFromDouble(25.5));
        EXPECT_EQ(milestone(m)->totalTaskCostStringValue(),
                  currency.stringLikeCostFromDouble(milestone(m)->totalCost()));
    }
    EXPECT_NE(Currency(QStringLiteral("JPY")).stringLikeCostFromDouble(125.5),
              Currency(QStringLiteral("EUR")).stringLikeCostFromDouble(125.5));
}

// A group's effort-line key is computed from its children's assignments whenever it is asked for.
TEST_F(OutlineTest, GroupEffortLineKeyFollowsTheChildrensAssignments)
{
    auto sand = Materials::initWithDefaultsAndTitle(QStringLiteral("Sand"), document.get());
    sand->setUniqueID(7);
    project->addResourceObject(std::move(sand));
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 b = addInto(g);
    EXPECT_EQ(group(g)->effortLineID(), QStringLiteral("None"));
    task(a)->addResourceWithID(7);
    EXPECT_EQ(group(g)->effortLineID(), QStringLiteral("|7.1.0|"));
    task(b)->addResourceWithID(7);
    EXPECT_EQ(group(g)->effortLineID(), QStringLiteral("|7.2.0|"));
    group(g)->setEffortLineID(QStringLiteral("stale"));
    EXPECT_EQ(group(g)->effortLineID(), QStringLiteral("|7.2.0|"));
}
