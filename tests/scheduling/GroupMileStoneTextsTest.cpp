/*
 * Checks the texts and keys that groups derive from their children: cost texts in the document's
 * currency, and the tally of resources held by direct children. Each test changes what a value is
 * made from, the settings or the assignments, and asks again, so a result kept from before would
 * show up.
 */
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
        document->projectSettings()->setCurrency(currency);
        // The group's cost is the sum of its children, 100 + 25.5, while the milestone below shows
        // only its own 25.5.
        EXPECT_EQ(group(g)->taskCostStringValue(), currency.stringLikeCostFromDouble(125.5));
        EXPECT_EQ(group(g)->totalTaskCostStringValue(), currency.stringLikeCostFromDouble(group(g)->totalCost()));
        EXPECT_EQ(milestone(m)->taskCostStringValue(), currency.stringLikeCostFromDouble(25.5));
        EXPECT_EQ(milestone(m)->totalTaskCostStringValue(),
                  currency.stringLikeCostFromDouble(milestone(m)->totalCost()));
    }
    // Guards the loop above: if both currencies wrote the amount alike, texts that ignore the
    // settings would pass too.
    EXPECT_NE(Currency(QStringLiteral("JPY")).stringLikeCostFromDouble(125.5),
              Currency(QStringLiteral("EUR")).stringLikeCostFromDouble(125.5));
}

// A group's effort-line key is computed from its children's assignments whenever it is asked for.
TEST_F(OutlineTest, GroupEffortLineKeyFollowsTheChildrenAssignments)
{
    auto sand = Materials::initWithDefaultsAndTitle(QStringLiteral("Sand"), document.get());
    sand->setUniqueID(7);
    project->addResourceObject(std::move(sand));
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 b = addInto(g);
    EXPECT_EQ(group(g)->effortLineID(), QStringLiteral("None"));
    task(a)->addResourceWithID(7);
    // The middle number is the count of children holding resource 7: one here, two once the second
    // child has it.
    EXPECT_EQ(group(g)->effortLineID(), QStringLiteral("|7.1.0|"));
    task(b)->addResourceWithID(7);
    EXPECT_EQ(group(g)->effortLineID(), QStringLiteral("|7.2.0|"));
    // A key set from outside must not replace the computed one.
    group(g)->setEffortLineID(QStringLiteral("stale"));
    EXPECT_EQ(group(g)->effortLineID(), QStringLiteral("|7.2.0|"));
}

// The tally counts the working children holding each resource, in ascending resource order; a child
// group's own children are its tally, not this one's.
TEST_F(OutlineTest, GroupTallyCountsDirectWorkingChildrenInResourceOrder)
{
    // Added in descending order, so that ascending output cannot come from the order of insertion.
    for (qint64 id : {9, 3}) {
        auto material = Materials::initWithDefaultsAndTitle(QStringLiteral("M%1").arg(id), document.get());
        material->setUniqueID(id);
        project->addResourceObject(std::move(material));
    }
    const qint64 g = addGroup();
    const qint64 a = addInto(g);
    const qint64 b = addInto(g);
    const qint64 inner = addInto(g, kGroupKind);
    const qint64 deep = addInto(inner);
    task(a)->addResourceWithID(9);
    task(b)->addResourceWithID(9);
    task(b)->addResourceWithID(3);
    task(deep)->addResourceWithID(3);
    // Resource 3 counts once, for the second child; the task inside the inner group also holds it
    // but is left out. Resource 9 counts twice.
    EXPECT_EQ(group(g)->effortLineID(), QStringLiteral("|3.1.0||9.2.0|"));
    EXPECT_EQ(group(g)->orderResources(), (QList<qint64>{3, 9}));
    EXPECT_EQ(group(g)->resources(), (QHash<qint64, double>{{3, 1.0}, {9, 2.0}}));
    EXPECT_EQ(group(inner)->effortLineID(), QStringLiteral("|3.1.0|"));
}
