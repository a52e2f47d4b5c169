#include "document/ReadOnWorker.h"

#include "platform/MemoryShortage.h"
#include "platform/ReadProgress.h"

#include <QCoreApplication>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace ReadOnWorker {

Ended run(ReadProgress *progress, const std::function<void(Report &report)> &work)
{
    Report report;
    std::atomic<bool> outOfMemory{false};
    QFuture<void> running = QtConcurrent::run([&report, &work, &outOfMemory] {
        if (!MemoryShortage::run([&] { work(report); })) {
            outOfMemory = true;
            report.stop = true;
        }
    });
    while (!running.isFinished()) {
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
    if (outOfMemory)
        return Ended::OutOfMemory;
    return report.stop || progress->stopped() ? Ended::Stopped : Ended::Done;
}

} // namespace ReadOnWorker
