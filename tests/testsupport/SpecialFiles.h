#pragma once

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

// A named pipe that tells whether anything opened it for reading. A reader's open waits for a writer:
// the watch keeps trying to open the other end without waiting, which succeeds only while a reader
// has the pipe open; it then closes at once, so that the reader sees an empty pipe instead of hanging.
class WatchedPipe
{
public:
    explicit WatchedPipe(const QString &path) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        if (m_made)
            m_watch = std::thread([this] {
                while (!m_stop) {
                    const int end = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                    if (end >= 0) {
                        m_opened = true;
                        ::close(end);
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
            });
    }
    ~WatchedPipe()
    {
        m_stop = true;
        if (m_watch.joinable())
            m_watch.join();
    }
    WatchedPipe(const WatchedPipe &) = delete;
    WatchedPipe &operator=(const WatchedPipe &) = delete;

    bool made() const { return m_made; }
    bool openedForReading() const { return m_opened; }

private:
    QByteArray m_path;
    bool m_made = false;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_opened{false};
    std::thread m_watch;
};

} // namespace testsupport
