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

    // The four files of the fixture, and as many more as make them `count`.
    QStringList filesMadeUpTo(int count)
    {
        QStringList files{root + "/Bases/Deeper/Two.vbin", root + "/Bases/One.vbin", root + "/Other/empty",
                          root + "/Project.vbin"};
        for (int i = int(files.size()); i < count; ++i) {
            files.append(root + QStringLiteral("/Attachments/file%1").arg(i));
            write(files.last(), "attached");
        }
        files.sort();
        return files;
    }
};

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

} // namespace

TEST_F(DiskSyncTest, AFolderIsMadeDurableFilesFirstThenItsFoldersDeepestFirst)
{
    RecordingCalls calls;
    DiskSync::ScopedCalls installed(&calls);
    ASSERT_TRUE(DiskSync::syncTree(root));

    EXPECT_TRUE(calls.fileSystemSyncs.isEmpty());
    EXPECT_EQ(sorted(calls.dataSyncs), filesMadeUpTo(4));
    // Only folders, each once, every one after the folders inside it, the folder itself last.
    const QStringList folders{root + "/Bases/Deeper", root + "/Bases", root + "/Other", root};
    ASSERT_EQ(calls.fullSyncs.size(), folders.size()) << calls.fullSyncs.join(", ").toStdString();
    for (const QString &folder : folders)
        EXPECT_TRUE(calls.fullSyncs.contains(folder)) << folder.toStdString();
    EXPECT_LT(calls.fullSyncs.indexOf(root + "/Bases/Deeper"), calls.fullSyncs.indexOf(root + "/Bases"));
    EXPECT_EQ(calls.fullSyncs.last(), root);
}

// A few files are flushed each; many in one flush of their file system, but only where that flush is
// known to reach the disk: over FUSE and network file systems syncfs may send nothing through, so
// there each file is flushed however many there are.
TEST_F(DiskSyncTest, ManyFilesTakeOneFlushOnlyOnAFileSystemWhoseFlushReachesTheDisk)
{
    struct Type
    {
        const char *name;
        long magic;
        bool reachesDisk;
    };
    const Type types[] = {
        {"ext4", 0xef53, true},         {"xfs", 0x58465342, true},     {"btrfs", 0x9123683e, true},
        {"fuse", 0x65735546, false},    {"nfs", 0x6969, false},         {"smb2", 0xfe534d42, false},
        {"9p", 0x01021997, false},      {"overlay", 0x794c7630, false}, {"tmpfs", 0x01021994, false},
        {"not told (0)", 0, false},
    };
    for (const int count : {4, DiskSync::kEachFileAtMost, DiskSync::kEachFileAtMost + 1, 300}) {
        const QStringList files = filesMadeUpTo(count);
        for (const Type &type : types) {
            SCOPED_TRACE(std::to_string(count) + " files on " + type.name);
            RecordingCalls calls;
            calls.type = type.magic;
            DiskSync::ScopedCalls installed(&calls);
            ASSERT_TRUE(DiskSync::syncFiles(root));
            const bool once = type.reachesDisk && count > DiskSync::kEachFileAtMost;
            EXPECT_EQ(calls.fileSystemSyncs, once ? QStringList{root} : QStringList());
            EXPECT_EQ(sorted(calls.dataSyncs), once ? QStringList() : files);
            EXPECT_TRUE(calls.fullSyncs.isEmpty());
        }
    }
}

// Where the file system refuses the one flush, each file is flushed instead; a file that cannot be is
// told with its reason.
TEST_F(DiskSyncTest, WhereTheOneFlushIsRefusedEachFileIsFlushed)
{
    const QStringList files = filesMadeUpTo(DiskSync::kEachFileAtMost + 1);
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
        EXPECT_EQ(calls.fileSystemSyncs, QStringList{root});
        if (c.synced) {
            EXPECT_EQ(sorted(calls.dataSyncs), files);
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
