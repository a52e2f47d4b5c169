// Texts and bar colour of a task taken from its assignments, and the effort conversion by the rate of
// its work resources.
#include "model/ResourceFixture.h"

#include "platform/Localized.h"
#include "model/TaskHelper.h"
#include "appearance/AppColors.h"

namespace restest {
namespace {

class AssignmentTextsTest : public ResourceTest
{
protected:
    void SetUp() override
    {
        ResourceTest::SetUp();
        t = task(0);
        // The tests address this person as resource 0. The lower-case title matters for sorting:
        // by character code "ann" comes after "Bob" and "Cement", while a sort that ignores case
        // puts it first.
        staff(0)->setTitle(QStringLiteral("ann"));
    }
    Task *t = nullptr;
};

TEST_F(AssignmentTextsTest, ResourceTitlesFollowTheAssignmentOrder)
{
    Staff *bob = addStaff();
    bob->setTitle(QStringLiteral("Bob"));
    Materials *cement = addMaterial(QStringLiteral("Cement"));
    Staff *unnamed = addStaff();
    unnamed->setTitleValue(QString());
    // The ids go in as cement, unnamed, Bob, ann, yet the expected text starts with ann and ends
    // with Cement, so it does not mirror the order of these calls. The resource with an empty
    // title must leave no stray separator.
    for (qint64 id : {cement->uniqueID(), unnamed->uniqueID(), bob->uniqueID(), qint64(0)})
        t->addResourceWithID(id);
    EXPECT_EQ(TaskHelper::resourcesStringWithTask(t), QStringLiteral("ann; Bob; Cement"));
    EXPECT_EQ(TaskHelper::resourcesStringWithTask(task(addTask())), QString());
}

TEST_F(AssignmentTextsTest, AssignmentLabelsSortCapitalsFirst)
{
    Staff *bob = addStaff(250);
    bob->setTitle(QStringLiteral("Bob"));
    Materials *cement = addMaterial(QStringLiteral("Cement"));
    t->addResourceWithID(0);
    t->addResourceWithID(bob->uniqueID());
    t->addResourceWithID(cement->uniqueID());
    // Units come first and the resource id second. Bob's units are not set, so his label shows the
    // 100% he got on being assigned against his limit of 250%.
    t->setAssignment(12345, cement->uniqueID());
    t->setAssignment(50, 0);
    const QString of = TQLocalized::string(QStringLiteral("of"));
    EXPECT_EQ(TaskHelper::assignedResourcesWithTask(t),
              QStringLiteral("Bob [100% %1 250%]; Cement [12 345]; ann [50% %1 100%]").arg(of));
}

TEST_F(AssignmentTextsTest, AssignmentLabelRules)
{
    Materials *cement = addMaterial(QStringLiteral("Cement"));
    t->addResourceWithID(0);
    t->addResourceWithID(cement->uniqueID());
    struct Case
    {
        qint64 resource;
        double units;
        QString label;
    };
    const QString of = TQLocalized::string(QStringLiteral("of"));
    // Percentages are rounded and material units are cut down: 99.6 becomes 100, a full assignment
    // that needs no brackets, and 99.4 becomes 99. For cement 1.9 counts as 1, shown as the bare
    // title, and 2.7 as 2.
    const Case cases[] = {
        {0, 100, QStringLiteral("ann")},
        {0, 99.6, QStringLiteral("ann")},
        {0, 99.4, QStringLiteral("ann [99% %1 100%]").arg(of)},
        {cement->uniqueID(), 1.9, QStringLiteral("Cement")},
        {cement->uniqueID(), 2.7, QStringLiteral("Cement [2]")},
    };
    for (const Case &c : cases) {
        // Each case overwrites the units of the one before, so the table's order matters: the
        // checks after the loop rely on 99.4 for ann and 2.7 for cement.
        t->setAssignment(c.units, c.resource);
        EXPECT_EQ(t->infoStringForResource(c.resource).value_or(QString()), c.label) << c.units;
    }
    // A resource that is not assigned gives no value at all, which callers can tell from an empty
    // text.
    EXPECT_FALSE(t->infoStringForResource(12345).has_value());
    EXPECT_EQ(t->assignmentStringValueForResourceID(0),
              QStringLiteral(" 99% ") + TQLocalized::string(QStringLiteral("assigned")).toLower());
    EXPECT_EQ(t->assignmentStringValueForResourceID(cement->uniqueID()),
              QStringLiteral("2 ") + TQLocalized::string(QStringLiteral("units assigned")));
    EXPECT_FALSE(t->assignmentStringValueForResourceID(12345).has_value());
}

TEST_F(AssignmentTextsTest, BarColourComesFromTheLastColouredResource)
{
    const QColor fallback = AppColors::defaultTaskColor().toQColor();
    EXPECT_EQ(TaskHelper::getTaskColorWithTask(t), fallback);

    Staff *bob = addStaff();
    staff(0)->color(QColor(Qt::red));
    bob->color(QColor(Qt::green));
    t->addResourceWithID(0);
    t->addResourceWithID(bob->uniqueID());
    // Both resources have a colour of their own here, and the one assigned last decides.
    EXPECT_EQ(TaskHelper::getTaskColorWithTask(t), QColor(Qt::green));

    // A resource with the default colour adds nothing.
    bob->color(fallback);
    EXPECT_EQ(TaskHelper::getTaskColorWithTask(t), QColor(Qt::red));

    // A task's own colour wins.
    t->color(QColor(Qt::blue));
    EXPECT_EQ(TaskHelper::getTaskColorWithTask(t), QColor(Qt::blue));
}

TEST_F(AssignmentTextsTest, ConversionsFollowTheRateOfWorkResources)
{
    Materials *cement = addMaterial();
    t->addResourceWithID(cement->uniqueID());
    // With only a material assigned there is no work rate to apply, so both conversions return
    // their input.
    EXPECT_EQ(TaskHelper::convertEffortToDurationWithTask(t, 1000), 1000);
    EXPECT_EQ(TaskHelper::convertDurationToEffortWithTask(t, 1000), 1000);

    Staff *slow = addStaff();
    slow->productivity(80);
    t->addResourceWithID(slow->uniqueID());
    EXPECT_DOUBLE_EQ(TaskHelper::workRate(t), 0.8);
    const double duration = TaskHelper::convertEffortToDurationWithTask(t, 1000);
    // Cement is still assigned but does not alter the rate: 1000 / 0.8 = 1250, and back 1250 * 0.8
    // = 1000.
    EXPECT_DOUBLE_EQ(duration, 1250);
    EXPECT_DOUBLE_EQ(TaskHelper::convertDurationToEffortWithTask(t, duration), 1000);
}

} // namespace
} // namespace restest
