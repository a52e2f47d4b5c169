#pragma once

#include <QtGlobal>

#include <functional>
#include <utility>

// While one lives on this thread, a re-date of the whole plan tells it the tasks dated so far of all,
// every so many; false stops the re-date there, its dates left half done (for a caller that drops the
// plan, as a cancelled open does). Kept aside from the plan's interface: only an open needs it.
class RedateProgress
{
public:
    using Report = std::function<bool(qint64 done, qint64 total)>;

    explicit RedateProgress(Report report) : m_report(std::move(report)), m_outer(current()) { current() = this; }
    ~RedateProgress() { current() = m_outer; }
    RedateProgress(const RedateProgress &) = delete;
    RedateProgress &operator=(const RedateProgress &) = delete;

    // The one in effect on this thread, or null.
    static RedateProgress *&current()
    {
        static thread_local RedateProgress *told = nullptr;
        return told;
    }
    bool tell(qint64 done, qint64 total) { return !m_report || m_report(done, total); }

private:
    Report m_report;
    RedateProgress *m_outer;
};
