// What the application's event loop delivers while a benchmark waits for it to go idle.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QSet>

namespace benchapp {

// Notes when anything was last delivered to any object but the one left out (the idle poll), and,
// when asked, which objects painted.
class ActivityWatch : public QObject
{
public:
    enum class Paints { Ignored, Recorded };

    explicit ActivityWatch(const QObject *ignored, Paints paints = Paints::Ignored)
        : m_ignored(ignored), m_recordsPaints(paints == Paints::Recorded)
    {
        m_clock.start();
        qApp->installEventFilter(this);
    }
    ~ActivityWatch() override { qApp->removeEventFilter(this); }

    // Nanoseconds since the watch was made.
    qint64 now() const { return m_clock.nsecsElapsed(); }
    qint64 last() const { return m_last; }
    qint64 quietNs() const { return now() - m_last; }
    qint64 elapsedMs() const { return m_clock.elapsed(); }
    // Called as the loop returns: whatever was delivered since the last call ended only now. An event
    // is seen as it starts, and one longer than the quiet stretch would otherwise look like the quiet
    // after it.
    void settle()
    {
        if (m_settled == m_seen)
            return;
        m_settled = m_seen;
        m_last = now();
    }
    bool painted(const QObject *object) const { return m_painted.contains(object); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_ignored) {
            ++m_seen;
            m_last = now();
            if (m_recordsPaints && event->type() == QEvent::Paint)
                m_painted.insert(watched);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    const QObject *m_ignored;
    const bool m_recordsPaints;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    quint64 m_seen = 0;
    quint64 m_settled = 0;
    QSet<const QObject *> m_painted;
};

} // namespace benchapp
