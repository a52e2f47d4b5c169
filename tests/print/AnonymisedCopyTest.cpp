// The copy a problem report attaches keeps the plan and drops everything personal.
#include "print/PrintDocumentCopy.h"

#include "ReportFixture.h"

#include "document/VLDocument.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace reporttest {
namespace {

// Fills the plan's free text, contact details and attachment paths with recognisable values, then
// checks the copy three ways: against the live original, for leaving that original alone, and
// after a save and reload.
TEST(AnonymisedCopy, KeepsThePlanAndScrubsEveryPersonalField)
{
    Plan plan;
    Project *project = plan.project;
    project->taskFromID(plan.dig)->setNotes(QStringLiteral("Call Ann at 555"));
    project->setNotes(QStringLiteral("Budget: secret"));
    // attachments() hands out a reference to the project's own list, so this assignment changes
    // the plan itself.
    project->attachments() = {QStringLiteral("/home/ann/contract.pdf")};
    auto *ann = dynamic_cast<Staff *>(project->resourceFromID(plan.ann));
    ann->setNotes(QStringLiteral("Allergic"));
    ann->setEmails({QStringLiteral("ann@example.org")});
    ann->setAddresses({QStringLiteral("Gartenweg 1, Berlin")});
    ann->setPhoneNumbers({QStringLiteral("+49 30 1234")});
    ann->setAttachments({QStringLiteral("/home/ann/cv.pdf")});

    // Made only after the personal values are set, so that they are there to be scrubbed.
    std::unique_ptr<VLDocument> copy = reportsDocument(*plan.document);
    Project *anonymous = copy->project();
    ASSERT_NE(anonymous, nullptr);

    // The plan's shape and dates stay.
    ASSERT_EQ(anonymous->allTasks().size(), project->allTasks().size());
    ASSERT_EQ(anonymous->allRelations().size(), project->allRelations().size());
    for (const auto &[id, task] : project->allTasks()) {
        // Looked up by the original's id: the copy must keep ids, since the replacement titles,
        // fathers and relations all lean on them.
        const TaskProtocolMTG *kept = anonymous->taskFromID(id);
        ASSERT_NE(kept, nullptr) << id;
        EXPECT_EQ(kept->title(), QStringLiteral("Task %1").arg(id));
        EXPECT_EQ(kept->startDate(), task->startDate()) << id;
        EXPECT_EQ(kept->endDate(), task->endDate()) << id;
        EXPECT_EQ(kept->father(), task->father()) << id;
        EXPECT_EQ(kept->taskType(), task->taskType()) << id;
    }
    // Masking goes character by character and keeps the spaces: "Call Ann at 555" has words of 4,
    // 3, 2 and 3 characters, digits masked like letters.
    EXPECT_EQ(anonymous->taskFromID(plan.dig)->notes(), QStringLiteral("xxxx xxx xx xxx"));

    // Nothing personal is left on the resources or the project.
    for (const auto &[id, resource] : anonymous->resources()) {
        EXPECT_EQ(resource->title(), QStringLiteral("Resource %1").arg(id));
        EXPECT_FALSE(resource->notes().contains(QStringLiteral("Allergic")));
        EXPECT_TRUE(resource->attachments().isEmpty());
        // Only Staff carry contact details; a resource of another kind is checked for title, notes
        // and attachments alone.
        if (auto *staff = dynamic_cast<Staff *>(resource.get())) {
            EXPECT_TRUE(staff->emails().isEmpty());
            EXPECT_TRUE(staff->addresses().isEmpty());
            EXPECT_TRUE(staff->phoneNumbers().isEmpty());
        }
    }
    // Who works on what belongs to the plan's shape, so the assignments must survive the
    // scrubbing.
    EXPECT_EQ(anonymous->resourceFromID(plan.ann)->tasks(), ann->tasks());
    // Punctuation is masked too: "Budget:" becomes seven x's, its colon included.
    EXPECT_EQ(anonymous->notes(), QStringLiteral("xxxxxxx xxxxxx"));
    EXPECT_TRUE(anonymous->attachments().isEmpty());

    // The original is untouched.
    EXPECT_EQ(project->taskFromID(plan.dig)->title(), QStringLiteral("Dig"));
    // Would fail if scrubbing reached through to objects shared with the original.
    EXPECT_EQ(ann->emails(), QStringList{QStringLiteral("ann@example.org")});
    EXPECT_EQ(project->notes(), QStringLiteral("Budget: secret"));

    // What is saved and read back holds none of it either.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("copy.vpj"));
    QString error;
    ASSERT_TRUE(copy->saveToURL(path, &error)) << error.toStdString();
    // A fresh document, so what is checked below can come only from the saved file, which would
    // show a personal value that the copy still held outside the getters tested above.
    VLDocument reread;
    ASSERT_TRUE(reread.readFromURL(path, &error)) << error.toStdString();
    ASSERT_NE(reread.project(), nullptr);
    EXPECT_EQ(reread.project()->taskFromID(plan.pour)->title(), QStringLiteral("Task %1").arg(plan.pour));
    auto *rereadAnn = dynamic_cast<Staff *>(reread.project()->resourceFromID(plan.ann));
    ASSERT_NE(rereadAnn, nullptr);
    EXPECT_TRUE(rereadAnn->emails().isEmpty());
    EXPECT_EQ(reread.project()->notes(), QStringLiteral("xxxxxxx xxxxxx"));
}

} // namespace
} // namespace reporttest
