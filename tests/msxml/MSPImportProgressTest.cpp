#include "document/VLDocument.h"
#include "document/VLDocumentController.h"
#include "model/Project.h"
#include "msxml/MSPDocumentExchange.h"
#include "platform/ReadProgress.h"
#include "testsupport/LargePlanXml.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int kTasks = 2000;

// The large plan as the fast reader takes it, or with a declared encoding that only the general reader
// reads.
QString writtenPlan(const QTemporaryDir &dir, bool generalReader)
{
    QByteArray xml = largeplan::mspdiPlan(kTasks);
    if (generalReader)
        xml.replace("encoding=\"UTF-8\"", "encoding=\"ISO-8859-1\"");
    const QString path = dir.filePath(generalReader ? QStringLiteral("latin.xml") : QStringLiteral("plan.xml"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(xml) != xml.size())
        return {};
    return path;
}

class RecordingHost : public VLDocumentControllerHost
{
public:
    QStringList errors;
    int shown = 0;
    void presentError(const QString &message, const QString &) override { errors.append(message); }
    void showDocument(VLDocument *) override { ++shown; }
};

class ImportProgress : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        plan = writtenPlan(dir, GetParam());
        ASSERT_FALSE(plan.isEmpty());
    }
    QTemporaryDir dir;
    QString plan;
};

TEST_P(ImportProgress, RisesThroughEveryStageToTheEnd)
{
    QList<int> reports;
    ReadProgress progress([&reports](int done) {
        reports.append(done);
        return true;
    });
    QString error;
    std::unique_ptr<VLDocument> document = mspdocument::importDocument(plan, &error, nullptr, nullptr, &progress);
    ASSERT_NE(document, nullptr) << error.toStdString();
    EXPECT_EQ(document->project()->allTasks().size(), size_t(kTasks));
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    EXPECT_EQ(reports.last(), ReadProgress::kSteps);
    // The text is read in pieces, and the tasks are built in pieces, each told.
    const auto within = [&reports](int from, int to) {
        return std::count_if(reports.begin(), reports.end(), [&](int done) { return done > from && done < to; });
    };
    EXPECT_GE(within(0, 420), 4);
    EXPECT_GE(within(540, 740), kTasks / 128 - 1);
    // The passes that make the import's plan are told, the one over every task's values in pieces; the
    // links are checked and made in pieces, and the plan is dated in pieces, each told.
    EXPECT_GE(within(420, 540), kTasks / 128);
    EXPECT_GE(within(740, 825), 12);
    EXPECT_GE(within(825, 970), 8);
}

// Stopped in the check of the text, in its reading, while the import's plan is made, while the tasks are
// built, before and while the links are made, before the dates and while the plan is dated: the stop is
// heard within its stage, nothing comes back, nothing is said, and the reader is not heard from again.
TEST_P(ImportProgress, StoppedAnywhereOpensNothingAndSaysNothing)
{
    // Where the stop is asked, and the step by which it must have been heard: within the stage.
    const struct
    {
        int stopAt;
        int heardBy;
    } cases[] = {{1, 420},   {200, 420}, {421, 460}, {480, 539}, {600, 740}, {740, 825}, {741, 780},
                 {790, 824}, {825, 970}, {826, 969}, {910, 969}, {970, 1000}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stopAt);
        RecordingHost host;
        VLDocumentController controller(&host);
        mspdocument::installImport(controller);
        int afterStop = 0;
        bool stopped = false;
        int stoppedAt = -1;
        ReadProgress progress([&](int done) {
            if (stopped)
                ++afterStop;
            if (!stopped && done >= c.stopAt) {
                stopped = true;
                stoppedAt = done;
            }
            return !stopped;
        });
        QString error;
        EXPECT_EQ(controller.openDocumentWithContentsOfURL(plan, true, &error, &progress), nullptr);
        EXPECT_TRUE(stopped);
        EXPECT_LE(stoppedAt, c.heardBy);
        EXPECT_TRUE(progress.stopped());
        EXPECT_EQ(afterStop, 0);
        EXPECT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_TRUE(host.errors.isEmpty());
        EXPECT_EQ(host.shown, 0);
        EXPECT_TRUE(controller.documents().empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Readers, ImportProgress, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? std::string("GeneralReader") : std::string("FastReader");
                         });

// A file that is not what it claims is refused as before, whether or not anyone waits on the import.
TEST(ImportProgressRefusals, NotAPlanIsStillRefusedWithItsReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.xml"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("<?xml version=\"1.0\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\"><Tasks><Task>");
    out.close();
    for (const bool withProgress : {false, true}) {
        SCOPED_TRACE(withProgress);
        ReadProgress progress([](int) { return true; });
        QString error;
        QString details;
        EXPECT_EQ(mspdocument::importDocument(path, &error, &details, nullptr, withProgress ? &progress : nullptr), nullptr);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(details.isEmpty());
        EXPECT_FALSE(progress.stopped());
    }
}

} // namespace
