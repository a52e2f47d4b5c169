// A plan written in one zone and read in another keeps the dates and times of day it was made with:
// its own entry, its baselines, and whatever is saved there and read back at home.
#include "PackageTestSupport.h"

#include "document/BaselineLoading.h"
#include "document/ProjectSerializingFactory.h"
#include "document/TaskSerializingFactory.h"
#include "document/WorkWithFileSystem.h"
#include "model/Task.h"
#include "platform/DateLib.h"
#include "platform/KeyedArchiver.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZoneAndLocale.h"

#include <QDir>

#include <algorithm>

using namespace packagetest;

namespace {

// A date as read off a clock, with no zone in it, so values taken in different zones can be
// compared directly. The year is left out.
struct Wall
{
    int month, day, hour, minute;
    bool operator==(const Wall &) const = default;
};

// Lets a failed comparison print readable times. Minutes are not padded, so eight o'clock on 2
// March prints as 3/2 8:0.
std::ostream &operator<<(std::ostream &out, const Wall &wall)
{
    return out << wall.month << "/" << wall.day << " " << wall.hour << ":" << wall.minute;
}

// Reads the date in the zone in force at the time of the call: the instant 07:00 UTC on 2 March is
// 8:00 in Berlin and 12:45 in Kathmandu. A missing date gives all zeros, which no real date can,
// so it cannot pass for an expected time.
Wall wallOf(OptionalDate date)
{
    if (!date)
        return {};
    const DateComponents c = DateLib::components(*date);
    return {c.month, c.day, c.hour, c.minute};
}

// Sorted by identifier so that lists from different copies of a plan line up task by task. The
// pointers belong to the project and are good only while it lives.
QList<const TaskProtocolMTG *> byIdentifier(const Project &project)
{
    QList<const TaskProtocolMTG *> tasks;
    for (const auto &[id, task] : project.allTasks())
        tasks.append(task.get());
    std::sort(tasks.begin(), tasks.end(), [](auto *a, auto *b) { return a->uniqueID() < b->uniqueID(); });
    return tasks;
}

// The start and end of every task on the local clock.
QList<Wall> wallTimes(const Project &project)
{
    QList<Wall> times;
    for (const TaskProtocolMTG *task : byIdentifier(project))
        times << wallOf(task->startDate()) << wallOf(task->endDate());
    return times;
}

// The absolute moments, which do not depend on the zone. They are the counterpart to wallTimes: a
// plan opened elsewhere keeps its wall times and so has other instants.
QList<Date> instants(const Project &project)
{
    QList<Date> dates;
    for (const TaskProtocolMTG *task : byIdentifier(project))
        dates << task->startDate().value_or(Date()) << task->endDate().value_or(Date());
    return dates;
}

class WallClockTest : public ::testing::Test
{
protected:
    // Made in Berlin: a winter task and one in summer time, each a working day from 08:00 to 17:00,
    // with a baseline of the same plan.
    void SetUp() override
    {
        const testsupport::ZoneAndLocale berlin("Europe/Berlin");
        made = VLDocument::initWithType(VLDocument::nativeTypeName());
        Project *project = made->project();
        // Leaves exactly the two tasks added below, as madeWalls expects.
        testsupport::removeAllTasks(project);
        project->setStartDateValue(testsupport::localDate(2026, 3, 2, 8, 0));
        // Berlin is one hour ahead of UTC in March and two in August, while Kathmandu stays at
        // 5:45. The gap is 4:45 for one task and 3:45 for the other, so shifting the whole plan by
        // one fixed amount would get one of them wrong.
        for (const auto &[month, day] : {std::pair{3, 2}, std::pair{8, 10}}) {
            TaskProtocolMTG *task = project->taskFromID(project->addNewTask(kTaskKind, -1));
            task->setStartDateValue(testsupport::localDate(2026, month, day, 8, 0));
            task->setEndDateValue(testsupport::localDate(2026, month, day, 17, 0));
        }
        madeInstants = instants(*project);
        // The baseline is added before the document is saved, so that the package on disk contains
        // it.
        ASSERT_TRUE(WorkWithFileSystem::saveBaseline(QStringLiteral("Approved"), made.get(),
                                                     PackageRecords::projectData(*project, made.get())));
        ASSERT_TRUE(made->saveToURL(path(QStringLiteral("Berlin.vpj"))));
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    QTemporaryDir dir;
    std::unique_ptr<VLDocument> made;
    QList<Date> madeInstants;
    // Start and end of the task with the lower identifier, then of the other, in the order
    // wallTimes lists them.
    const QList<Wall> madeWalls{{3, 2, 8, 0}, {3, 2, 17, 0}, {8, 10, 8, 0}, {8, 10, 17, 0}};
};

} // namespace

TEST_F(WallClockTest, APlanOpensAtItsWallClockTimesElsewhereAndComesBackWhole)
{
    for (const char *zone : {"Asia/Kathmandu", "America/Los_Angeles"}) {
        SCOPED_TRACE(zone);
        // Only the part after the slash is used, as in "Kathmandu.vpj", because a slash would turn
        // the name into a path.
        const QString savedThere = path(QStringLiteral("%1.vpj").arg(QString::fromLatin1(zone).section('/', 1)));
        {
            // The foreign zone is confined to this block, so it has ended before Berlin is set
            // again below.
            const testsupport::ZoneAndLocale there{QByteArray(zone)};
            VLDocument opened;
            ASSERT_TRUE(opened.readFromURL(path(QStringLiteral("Berlin.vpj"))));
            EXPECT_EQ(wallTimes(*opened.project()), madeWalls);
            EXPECT_EQ(wallOf(opened.project()->startDate()), (Wall{3, 2, 8, 0}));
            const BaselineLoad baseline = loadBaseline(QStringLiteral("Approved"), &opened);
            ASSERT_NE(baseline.project, nullptr) << baseline.error.toStdString();
            EXPECT_EQ(wallTimes(*baseline.project), madeWalls);
            // Saved there: the plan and the baseline written in Berlin both still read right there.
            ASSERT_TRUE(opened.saveToURL(savedThere));
            // Read into a new document in the same zone: times already adjusted once must not be
            // shifted a second time.
            VLDocument again;
            ASSERT_TRUE(again.readFromURL(savedThere));
            EXPECT_EQ(wallTimes(*again.project()), madeWalls);
            EXPECT_EQ(wallTimes(*loadBaseline(QStringLiteral("Approved"), &again).project), madeWalls);
        }
        const testsupport::ZoneAndLocale berlin("Europe/Berlin");
        VLDocument home;
        ASSERT_TRUE(home.readFromURL(savedThere));
        // Back home the instants must match, which is stricter than the wall times. August's 08:00
        // is 06:00 UTC as made, 02:15 UTC while open in Kathmandu, and has to be 06:00 UTC again
        // here.
        EXPECT_EQ(instants(*home.project()), madeInstants);
        EXPECT_EQ(instants(*loadBaseline(QStringLiteral("Approved"), &home).project), madeInstants);
    }
}

TEST_F(WallClockTest, ARecordWithoutItsZoneReadsAsStored)
{
    // Written before the zone was kept: the instants are all there is to go by.
    const auto record = ProjectSerializingFactory::initWithProject(*made->project(), made.get());
    ASSERT_NE(record, nullptr);
    // Archived directly, not through PackageRecords::projectData as the baseline in SetUp is, to
    // get data that does not name its zone.
    const QByteArray data = KeyedArchiver::archivedDataWithRootObject(*record);
    // A zone other than the one the plan was made in, so that any adjustment on reading would show
    // as changed instants.
    const testsupport::ZoneAndLocale there("Asia/Kathmandu");
    QString error;
    const auto read = PackageRecords::projectRecordFromData(data, &error);
    ASSERT_NE(read, nullptr) << error.toStdString();
    QList<Date> dates;
    for (const auto &task : read->tasks())
        dates << task->startDate().toDate().value_or(Date()) << task->endDate().toDate().value_or(Date());
    // Both lists are sorted because the record's tasks need not come in identifier order. Only the
    // set of moments is compared, not which task each belongs to.
    std::sort(dates.begin(), dates.end());
    QList<Date> stored = madeInstants;
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(dates, stored);
}
