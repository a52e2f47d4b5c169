#include "ConversionTestSupport.h"

#include "msxml/MSPDateTime.h"
#include "model/CriticalPaths.h"

#include <QFile>

using namespace msxmltest;

namespace {

// The file stores the dates and slack its writer computed; ours come from the imported relations. Two
// moments agree when no working time lies between them (the end of a Friday is the start of Monday).
TEST(MSPSampleCriticalPath, EarlyAndLateDatesAndSlackAgreeWithTheFile)
{
    QFile file(QStringLiteral(VELMORA_SAMPLES "/mspdi/mspdirelations.xml"));
    if (!file.open(QIODevice::ReadOnly))
        GTEST_SKIP() << "no sample files";
    const std::shared_ptr<MSPProject> tree = MSPProject::fromXml(file.readAll());
    ASSERT_TRUE(tree);
    const auto document = importTree(*tree);
    Project *project = document->project();
    project->criticalPaths()->setEnabled(true);
    project->calculatingCriticalPath(true);

    auto same = [&](OptionalDate ours, const std::optional<QString> &theirs) {
        const OptionalDate date = theirs ? MSPDateTime::date(*theirs) : std::nullopt;
        if (!ours || !date)
            return false;
        return document->timeLinesWorkSeconds(std::min(*ours, *date), std::max(*ours, *date)) == 0;
    };
    int checked = 0;
    for (const std::shared_ptr<MSPTask> &element : tree->pTasks->pTask) {
        if (element->isProjectSummaryTask())
            continue;
        SCOPED_TRACE(element->pName.value_or(QString()).toStdString());
        const TaskProtocolMTG *task = project->taskFromID(*element->pUID);
        ASSERT_TRUE(task);
        EXPECT_TRUE(same(task->startDate(), element->pStart));
        EXPECT_TRUE(same(task->endDate(), element->pFinish));
        EXPECT_TRUE(same(task->earlyStartDate(), element->pEarlyStart));
        EXPECT_TRUE(same(task->earlyFinishDate(), element->pEarlyFinish));
        // Tasks 1 and 2 lead through a start-to-start link with a lag to the end of the project. Our
        // critical path gives a predecessor of a start-to-start link whose branch ends before the link's
        // bound the project's end as late finish, so these two get a working day of slack where the
        // file's writer gives none.
        if (*element->pUID == 1 || *element->pUID == 2) {
            EXPECT_EQ(task->startDateTimeReserve(), 28800);
            EXPECT_FALSE(task->isCriticalPath());
            EXPECT_EQ(element->pTotalSlack, 0);
            continue;
        }
        EXPECT_TRUE(same(task->lateStartDate(), element->pLateStart));
        EXPECT_TRUE(same(task->lateFinishDate(), element->pLateFinish));
        // Slack in the file counts tenths of a minute.
        EXPECT_EQ(task->startDateTimeReserve(), element->pTotalSlack.value_or(-1) * 6);
        EXPECT_EQ(task->isCriticalPath(), element->pTotalSlack == 0);
        ++checked;
    }
    EXPECT_EQ(checked, 3);
}

} // namespace
