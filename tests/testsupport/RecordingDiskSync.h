#pragma once

#include "platform/DiskSync.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStringList>

#include <cerrno>

namespace testsupport {

// Stands in for the flushing system calls: counts them, notes whether a watched path was there at
// each file-system flush, and refuses as told. The real calls are made where nothing is to fail. The
// file system is told to be ext4 unless another type is given, whatever the test runs on.
class RecordingDiskSync : public DiskSync::Calls
{
public:
    QString watched;
    int fileSystemError = 0; // errno of a refused syncfs, 0 to make the call
    int dataError = 0;       // errno of a refused fdatasync
    long type = kExt4;       // statfs's f_type
    static constexpr long kExt4 = 0xef53;
    QStringList fileSystemSyncs, dataSyncs, fullSyncs;
    QList<bool> watchedExisted; // at each file-system flush

    int syncFileSystem(int descriptor, const QByteArray &path) override
    {
        fileSystemSyncs.append(QFile::decodeName(path));
        watchedExisted.append(!watched.isEmpty() && QFileInfo::exists(watched));
        return refuseOr(fileSystemError, [&] { return Calls::syncFileSystem(descriptor, path); });
    }
    int syncData(int descriptor, const QByteArray &path) override
    {
        dataSyncs.append(QFile::decodeName(path));
        return refuseOr(dataError, [&] { return Calls::syncData(descriptor, path); });
    }
    int syncAll(int descriptor, const QByteArray &path) override
    {
        fullSyncs.append(QFile::decodeName(path));
        return Calls::syncAll(descriptor, path);
    }

    long fileSystemType(int, const QByteArray &) override { return type; }

private:
    template<typename Call>
    static int refuseOr(int code, Call call)
    {
        if (code == 0)
            return call();
        errno = code;
        return -1;
    }
};

} // namespace testsupport
