// On the document's own working time (Monday to Friday, 08-12 and 13-17): the cost of resources that
// leave a task, and tasks whose effort is typed as nothing.
#include "OutlineFixture.h"

#include "document/PackageRecords.h"
#include "model/Materials.h"
#include "model/Staff.h"

using namespace schedtest;

namespace {

class DocumentEngineTest : public OutlineTest
{
protected:
    void SetUp() override { setUpWith(true); }
};

// A task two levels down (outer O holds G, G holds the task), one person and one material.
class ResourceCostTest : public DocumentEngineTest
{
protected:
    void SetUp() override
    {
        DocumentEngineTest::SetUp();
        outer = addGroup();
        inner = addInto(outer, kGroupKind);
        leaf = task(addInto(inner));
        person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
        person->costPerHour(10.0);
        person->costToUse(5.0);
        auto made = Materials::initWithDefaultsAndTitle(QStringLiteral("Cement"), document.get());
        cement = made.get();
        project->addResourceObject(std::move(made));
        cement->costToUse(7.0);
    }

    double savedResourcesCost() const
    {
        VLDocument reopened;
        std::unique_ptr<Project> copy(PackageRecords::projectFromData(PackageRecords::projectData(*project, document.get()),
                                                                      &reopened));
        const TaskProtocolMTG *saved = copy ? copy->taskFromID(leaf->uniqueID()) : nullptr;
        reopened.takeProject();
        return saved ? saved->resourcesCost() : -1.0;
    }

    qint64 outer = -1;
    qint64 inner = -1;
    Task *leaf = nullptr;
    Staff *person = nullptr;
    Materials *cement = nullptr;
};

} // namespace

TEST_F(ResourceCostTest, CostLeavesWithTheLastAssignment)
{
    struct Case
    {
        const char *what;
        qint64 fixedType;
        bool material;
        bool deleteResource;
    };
    const Case cases[] = {
        {"last person released, fixed effort", 0, false, false},
        {"last person released, fixed duration", 1, false, false},
        {"last material released", 0, true, false},
        {"person deleted from the project", 0, false, true},
        {"material deleted from the project", 1, true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        leaf->fixedTaskType(c.fixedType);
        ResourceProtocolGSME *resource = c.material ? static_cast<ResourceProtocolGSME *>(cement) : person;
        const qint64 resourceID = resource->uniqueID();
        leaf->addResourceWithID(resourceID);
        ASSERT_GT(leaf->resourcesCost(), 0.0);
        ASSERT_EQ(item(inner)->resourcesCost(), leaf->resourcesCost());
        ASSERT_EQ(item(outer)->resourcesCost(), leaf->resourcesCost());
        ASSERT_GT(savedResourcesCost(), 0.0);

        if (c.deleteResource)
            project->removeResource(resourceID);
        else
            leaf->removeResourceWithID(resourceID);

        EXPECT_TRUE(leaf->resources().isEmpty());
        EXPECT_EQ(leaf->resourcesCost(), 0.0);
        EXPECT_EQ(item(inner)->resourcesCost(), 0.0);
        EXPECT_EQ(item(outer)->resourcesCost(), 0.0);
        EXPECT_EQ(project->totalCostString(), project->document()->projectSettings()->currency().stringLikeCostFromDouble(0.0));
        EXPECT_EQ(savedResourcesCost(), 0.0);
        TearDown();
    }
}

// A start at the opening of a working piece, after lunch, a night or a weekend: no effort ends there
// too, never at the close of the piece before. Planned backward, the mirror at a piece's close. The plan
// starts (ends) there, so that a re-date too puts the task there.
TEST_F(DocumentEngineTest, NoEffortEndsWhereTheTaskStarts)
{
    struct Case
    {
        const char *what;
        Date anchor;
        bool backward;
        bool withPerson;
    };
    const Case cases[] = {
        {"first piece of a week", localDate(2026, 1, 5, 8, 0), false, false},
        {"after lunch", localDate(2026, 1, 5, 13, 0), false, false},
        {"after a night", localDate(2026, 1, 6, 8, 0), false, false},
        {"after a weekend", localDate(2026, 1, 12, 8, 0), false, false},
        {"after lunch, with a person assigned", localDate(2026, 1, 7, 13, 0), false, true},
        {"backward, before lunch", localDate(2026, 1, 7, 12, 0), true, false},
        {"backward, end of a Friday", localDate(2026, 1, 9, 17, 0), true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        if (c.backward)
            backward(c.anchor);
        else
            project->startDate(c.anchor);
        Task *t = task(addTask());
        if (c.withPerson)
            t->addResourceWithID(project->addResource());
        ASSERT_EQ(c.backward ? t->endDate() : t->startDate(), c.anchor);

        t->effort(0.0);
        EXPECT_EQ(t->effort(), 0.0);
        EXPECT_EQ(t->startDate(), c.anchor) << iso(t->startDate());
        EXPECT_EQ(t->endDate(), c.anchor) << iso(t->endDate());
        // Moving a task without effort keeps it whole.
        if (!c.backward) {
            t->startDate(localDate(2026, 1, 8, 13, 0));
            EXPECT_EQ(t->endDate(), t->startDate()) << iso(t->startDate()) << " " << iso(t->endDate());
        }
        TearDown();
    }
}
