#pragma once

#include "platform/DiskWrite.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

// A folder whose disk can be filled and emptied again. Where a file system can be mounted (root), it
// is a small tmpfs of its own, filled to the last byte by a file beside what the test writes; elsewhere
// the program's writes into the folder fail with ENOSPC while it is full (no other file is touched).
class FullDisk
{
public:
    explicit FullDisk(const QString &folder) : m_folder(folder)
    {
        QDir().mkpath(folder);
        m_mounted = ::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, "size=256k") == 0;
    }
    ~FullDisk()
    {
        makeRoom();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;

    bool mounted() const { return m_mounted; }

    void fill()
    {
        if (m_full)
            return;
        m_full = true;
        if (!m_mounted) {
            DiskWrite::setFaultForTesting(m_folder);
            return;
        }
        const int filler = ::open(QFile::encodeName(fillerPath()).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        const QByteArray block(512, 'f');
        while (filler >= 0 && ::write(filler, block.constData(), size_t(block.size())) > 0) {
        }
        while (filler >= 0 && ::write(filler, block.constData(), 1) > 0) {
        }
        if (filler >= 0)
            ::close(filler);
    }

    void makeRoom()
    {
        if (!m_full)
            return;
        m_full = false;
        if (m_mounted) {
            QFile::remove(fillerPath());
            return;
        }
        DiskWrite::setFaultForTesting(QString());
    }

    QString fillerPath() const { return m_folder + QStringLiteral("/.filler"); }

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_full = false;
};

} // namespace testsupport
