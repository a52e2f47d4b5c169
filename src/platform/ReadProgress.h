#pragma once

#include <QtGlobal>

#include <algorithm>
#include <functional>
#include <utility>

// How a long read tells whoever waits how far it got, and hears that it should stop. The whole read
// counts kSteps; each stage of it takes a share, and reports inside a stage land within that share.
class ReadProgress
{
public:
    static constexpr int kSteps = 1000;
    // Told the steps done so far (rising, up to kSteps); false stops the read.
    using Report = std::function<bool(int done)>;

    ReadProgress() = default;
    explicit ReadProgress(Report report) : m_report(std::move(report)) {}

    // The stage that runs from step `from` to step `to` of the whole; reports its start.
    bool stage(int from, int to)
    {
        m_from = std::clamp(from, m_done, kSteps);
        m_to = std::clamp(to, m_from, kSteps);
        return reach(m_from);
    }
    // `done` of `total` of the current stage. False once stopped, and from then on.
    bool advance(qint64 done, qint64 total)
    {
        if (m_stopped)
            return false;
        if (total <= 0)
            return reach(m_from);
        const double share = double(std::clamp<qint64>(done, 0, total)) / double(total);
        return reach(m_from + int(share * (m_to - m_from)));
    }
    // The whole read is done.
    bool finish() { return reach(kSteps); }
    // Tells the step reached again, so that whoever waits hears of the read while it stalls (work on
    // another thread between its reports). False once stopped.
    bool tick()
    {
        if (!m_stopped && m_report && !m_report(m_done))
            m_stopped = true;
        return !m_stopped;
    }
    bool stopped() const { return m_stopped; }
    int done() const { return m_done; }
    // The current stage's first and last step, for a reader that splits it further.
    int stageStart() const { return m_from; }
    int stageEnd() const { return m_to; }

private:
    bool reach(int step)
    {
        if (m_stopped)
            return false;
        if (step <= m_done && m_started)
            return true;
        m_started = true;
        m_done = std::max(m_done, step);
        if (m_report && !m_report(m_done))
            m_stopped = true;
        return !m_stopped;
    }

    Report m_report;
    int m_done = 0;
    int m_from = 0;
    int m_to = kSteps;
    bool m_started = false;
    bool m_stopped = false;
};
