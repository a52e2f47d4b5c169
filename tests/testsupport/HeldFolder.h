#pragma once

#include "document/PackageOpenLock.h"
#include "document/VLDocumentPackage.h"

#include <QFile>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

namespace testsupport {

// Stands in for a file system under `folder` (a share, a network home) that stops answering or answers
// slowly: the writes, flushes and renames a package or a copy makes there, and the removal of lock
// files there, each wait `slowMs` first; a call made while `holding` is set waits until letGo() or the
// stand-in goes (a call that never returns, as a share that stopped answering gives). Paths under
// `except` and elsewhere take the real calls at once.
class HeldFolder : public PackageFileWriter, public PackageOpenLock::Calls
{
public:
    explicit HeldFolder(QString folder, QString except = {}, int slowMs = 0)
        : m_folder(std::move(folder)), m_except(std::move(except)), m_slowMs(slowMs)
    {
    }
    // Lets every held call go and waits until none is inside.
    ~HeldFolder() override
    {
        letGo();
        while (m_inside > 0)
            QThread::msleep(2);
    }
    void letGo() { m_going = true; }
    HeldFolder(const HeldFolder &) = delete;
    HeldFolder &operator=(const HeldFolder &) = delete;

    std::atomic<bool> holding{false};
    // Calls that reached the folder, held or slowed.
    std::atomic<int> reached{0};
    // Told of each call that reaches the folder, on the thread that makes it, before it is counted or
    // waits; set before any call is made.
    std::function<void(const QString &path)> told;

    bool writeFile(const QString &path, const QByteArray &data, QString *error) override
    {
        const Inside inside(*this, path);
        return PackageFileWriter::writeFile(path, data, error);
    }
    bool flushToDisk(const QString &path, QString *error) override
    {
        const Inside inside(*this, path);
        return PackageFileWriter::flushToDisk(path, error);
    }
    bool renameFolder(const QString &from, const QString &to, Rename how) override
    {
        const Inside inside(*this, from);
        return PackageFileWriter::renameFolder(from, to, how);
    }
    int unlink(const QByteArray &path) override
    {
        const Inside inside(*this, QFile::decodeName(path));
        return PackageOpenLock::Calls::unlink(path);
    }

private:
    static bool isUnder(const QString &path, const QString &folder)
    {
        return !folder.isEmpty() && (path == folder || path.startsWith(folder + QLatin1Char('/')));
    }

    // Waits as the folder answers, for as long as the call is made.
    struct Inside
    {
        Inside(HeldFolder &held, const QString &path) : m_held(held)
        {
            ++m_held.m_inside;
            if (!isUnder(path, m_held.m_folder) || isUnder(path, m_held.m_except))
                return;
            if (m_held.told)
                m_held.told(path);
            ++m_held.reached;
            if (m_held.m_slowMs > 0)
                QThread::msleep(unsigned(m_held.m_slowMs));
            if (m_held.holding) {
                while (!m_held.m_going)
                    QThread::msleep(2);
            }
        }
        ~Inside() { --m_held.m_inside; }
        HeldFolder &m_held;
    };

    const QString m_folder;
    const QString m_except;
    const int m_slowMs;
    std::atomic<bool> m_going{false};
    std::atomic<int> m_inside{0};
};

} // namespace testsupport
