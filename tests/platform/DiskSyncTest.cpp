#include <gtest/gtest.h>

#include "platform/DiskSync.h"
#include "testsupport/RecordingDiskSync.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <cerrno>

namespace {

using RecordingCalls = testsupport::RecordingDiskSync;

void write(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
}

class DiskSyncTest : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString root = dir.filePath(QStringLiteral("Plan.vpj"));

    void SetUp() override
    {
        write(root + "/Project.vbin", "project");
        write(root + "/Bases/One.vbin", "base");
        write(root + "/Bases/Deeper/Two.vbin", "deeper");
        write(root + "/Other/empty", "");
        // A link is neither flushed through nor taken for a folder.
        ASSERT_TRUE(QFile::link(dir.path(), root + "/Other/outside"));
    }
};

} // namespace

TEST_F(DiskSyncTest, AFolderIsMadeDurableInOneFlushThenItsFoldersDeepestFirst)
{
    RecordingCalls calls;
    DiskSync::ScopedCalls installed(&calls);
    ASSERT_TRUE(DiskSync::syncTree(root));

    EXPECT_EQ(calls.fileSystemSyncs, QStringList{root});
    EXPECT_TRUE(calls.dataSyncs.isEmpty()) << calls.dataSyncs.join(", ").toStdString();
    // Only folders, each once, every one after the folders inside it, the folder itself last.
    const QStringList folders{root + "/Bases/Deeper", root + "/Bases", root + "/Other", root};
    ASSERT_EQ(calls.fullSyncs.size(), folders.size()) << calls.fullSyncs.join(", ").toStdString();
    for (const QString &folder : folders)
        EXPECT_TRUE(calls.fullSyncs.contains(folder)) << folder.toStdString();
    EXPECT_LT(calls.fullSyncs.indexOf(root + "/Bases/Deeper"), calls.fullSyncs.indexOf(root + "/Bases"));
    EXPECT_EQ(calls.fullSyncs.last(), root);
}

// Where the file system refuses the one flush, each file is flushed instead; a file that cannot be is
// told with its reason.
TEST_F(DiskSyncTest, WhereTheOneFlushIsRefusedEachFileIsFlushed)
{
    struct Case
    {
        const char *what;
        int dataError;
        bool synced;
    };
    const Case cases[] = {
        {"files flush", 0, true},
        {"a file fails", EIO, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingCalls calls;
        calls.fileSystemError = ENOSYS;
        calls.dataError = c.dataError;
        DiskSync::ScopedCalls installed(&calls);
        errno = 0;
        EXPECT_EQ(DiskSync::syncTree(root), c.synced);
        if (c.synced) {
            QStringList files = calls.dataSyncs;
            files.sort();
            EXPECT_EQ(files, (QStringList{root + "/Bases/Deeper/Two.vbin", root + "/Bases/One.vbin",
                                          root + "/Other/empty", root + "/Project.vbin"}));
            EXPECT_FALSE(calls.fullSyncs.isEmpty());
        } else {
            EXPECT_EQ(errno, EIO);
            EXPECT_EQ(calls.dataSyncs.size(), 1);
            EXPECT_TRUE(calls.fullSyncs.isEmpty()) << "folders flushed over a file that is not on the disk";
        }
    }
}

TEST_F(DiskSyncTest, AMissingFolderIsAFailureWithItsReason)
{
    errno = 0;
    EXPECT_FALSE(DiskSync::syncTree(dir.filePath(QStringLiteral("gone"))));
    EXPECT_EQ(errno, ENOENT);
}
