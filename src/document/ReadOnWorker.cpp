#include "document/ReadOnWorker.h"

#include "platform/MemoryShortage.h"
#include "platform/ReadProgress.h"

#include <QCoreApplication>
#include <QThread>

#include <system_error>
#include <thread>

namespace ReadOnWorker {

namespace {

bool &workerRefusedForTesting()
{
    static bool refused = false;
    return refused;
}

// A thread of its own rather than the pool's: the pool cannot say that it failed to start one (the
// work would then never run and the open wait for it), a thread made here can.
template<class Job>
std::thread startWorker(Job job)
{
    if (workerRefusedForTesting())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(job));
}

} // namespace

Ended run(ReadProgress *progress, const std::function<void(Report &report)> &work)
{
    Report report;
    std::atomic<bool> outOfMemory{false};
    std::atomic<bool> finished{false};
    std::thread worker;
    try {
        worker = startWorker([&report, &work, &outOfMemory, &finished] {
            if (!MemoryShortage::run([&] { work(report); })) {
                outOfMemory = true;
                report.stop = true;
            }
            finished = true;
        });
    } catch (const std::system_error &) {
        // The system makes no thread where memory runs out: the read ends as one that ran out does.
        return Ended::OutOfMemory;
    } catch (const std::bad_alloc &) {
        MemoryShortage::shortageMet();
        return Ended::OutOfMemory;
    }
    while (!finished) {
        // The worker holds references into this frame: whatever the main thread meets, it waits.
        const bool told = MemoryShortage::run([&] {
            if (!report.stop && (!progress->advance(report.reached, ReadProgress::kSteps) || !progress->tick()))
                report.stop = true;
            // Stopped, the work ends as soon as it hears so; the windows still repaint meanwhile.
            if (report.stop)
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
        if (!told) {
            outOfMemory = true;
            report.stop = true;
        }
        QThread::msleep(5);
    }
    worker.join();
    if (outOfMemory)
        return Ended::OutOfMemory;
    return report.stop || progress->stopped() ? Ended::Stopped : Ended::Done;
}

void setWorkerRefusedForTesting(bool refused)
{
    workerRefusedForTesting() = refused;
}

} // namespace ReadOnWorker
