#include "document/ReadOnWorker.h"

#include "platform/ReadProgress.h"

#include <QCoreApplication>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

namespace ReadOnWorker {

bool run(ReadProgress *progress, const std::function<void(Report &report)> &work)
{
    Report report;
    QFuture<void> running = QtConcurrent::run([&report, &work] { work(report); });
    while (!running.isFinished()) {
        if (!report.stop && (!progress->advance(report.reached, ReadProgress::kSteps) || !progress->tick()))
            report.stop = true;
        // Stopped, the work ends as soon as it hears so; the windows still repaint meanwhile.
        if (report.stop)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(5);
    }
    return !report.stop && !progress->stopped();
}

} // namespace ReadOnWorker
