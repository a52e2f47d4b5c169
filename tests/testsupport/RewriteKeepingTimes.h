#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// Another program writes `bytes` (as many as the file holds) over the file where it lies, the same
// file, and puts back the times of the file and of its folder (as `touch -r` or a sync that keeps times
// does), once the file system's clock has moved past the file's change time: only the change time
// tells it.
inline bool rewriteKeepingTimes(const QString &path, const QByteArray &bytes)
{
    const auto statusOf = [](const QString &at) {
        struct stat status {};
        ::lstat(QFile::encodeName(at).constData(), &status);
        return status;
    };
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const struct stat before = statusOf(path);
    const struct stat folderBefore = statusOf(QFile::decodeName(folder));
    if (qint64(before.st_size) != bytes.size())
        return false;
    const QString probe = path + QStringLiteral(".clock");
    for (struct stat now = before; now.st_ctim.tv_sec == before.st_ctim.tv_sec && now.st_ctim.tv_nsec == before.st_ctim.tv_nsec;) {
        QFile touched(probe);
        if (!touched.open(QIODevice::WriteOnly))
            return false;
        touched.close();
        now = statusOf(probe);
    }
    QFile::remove(probe);
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    const bool written = ::pwrite(descriptor, bytes.constData(), size_t(bytes.size()), 0) == ssize_t(bytes.size());
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    const bool dated = ::futimens(descriptor, times) == 0;
    const struct timespec folderTimes[2] = {folderBefore.st_atim, folderBefore.st_mtim};
    const bool folderDated = ::utimensat(AT_FDCWD, folder.constData(), folderTimes, 0) == 0;
    return ::close(descriptor) == 0 && written && dated && folderDated;
}

} // namespace testsupport
