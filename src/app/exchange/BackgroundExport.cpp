#include "app/exchange/BackgroundExport.h"

#include "platform/Localized.h"
#include "platform/MemoryShortage.h"
#include "platform/ReadProgress.h"

#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QWidget>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>
#include <climits>

namespace {

QString localized(const char *text)
{
    return TQLocalized::string(QString::fromUtf8(text));
}

// The bar follows the worker this often: a moving bar and a heard Cancel, at no cost to the window.
constexpr int kTickMs = 50;

QList<BackgroundExport *> &runningExports()
{
    static QList<BackgroundExport *> list;
    return list;
}

} // namespace

// What the worker and this thread both reach.
struct BackgroundExport::Shared
{
    std::atomic<int> done{0};
    std::atomic<bool> canceled{false};
};

int &BackgroundExport::showAfterMs()
{
    static int ms = kShowAfterMs;
    return ms;
}

std::function<void(int step)> &BackgroundExport::stepHookForTesting()
{
    static std::function<void(int)> hook;
    return hook;
}

QList<BackgroundExport *> BackgroundExport::running()
{
    return runningExports();
}

BackgroundExport::BackgroundExport(QObject *owner, QWidget *window, const QString &target, const QString &hidden)
    : QObject(owner), m_window(window), m_target(target), m_hidden(hidden), m_shared(std::make_shared<Shared>())
{
}

BackgroundExport *BackgroundExport::start(QObject *owner, QWidget *window, const QString &target, Writer writer,
                                          Finished finished, QString *error)
{
    const QFileInfo info(target);
    // Hidden beside the target, on its file system, so that putting it in place is one rename.
    const QString hidden = AsideFile::create(info.absoluteFilePath(), error);
    if (hidden.isEmpty())
        return nullptr;

    auto *job = new BackgroundExport(owner, window, info.absoluteFilePath(), hidden);
    job->m_finished = std::move(finished);
    job->m_running = true;
    runningExports().append(job);
    QObject::connect(&job->m_watcher, &QFutureWatcher<Result>::finished, job, [job] {
        if (!job->m_running)
            return;
        if (job->m_dialog && job->m_dialog->isVisible() && !job->wasCanceled()) {
            // The bar stands full for one more tick before the file goes in place: a Cancel clicked
            // as the worker ended, still waiting in the queue, is heard.
            job->m_dialog->setValue(ReadProgress::kSteps);
            QTimer::singleShot(kTickMs, job, [job] {
                if (job->m_running)
                    job->conclude(true);
            });
            return;
        }
        job->conclude(true);
    });
    job->m_ticks.setInterval(kTickMs);
    QObject::connect(&job->m_ticks, &QTimer::timeout, job, [job] { job->tick(); });
    job->m_sinceStart.start();
    job->m_ticks.start();
    job->m_watcher.setFuture(QtConcurrent::run([shared = job->m_shared, path = job->m_hidden, writer = std::move(writer),
                                                 hook = stepHookForTesting(), folder = info.absolutePath(),
                                                 target = info.absoluteFilePath()]() {
        removeLeftovers(folder);
        ReadProgress progress([&shared, &hook](int done) {
            shared->done.store(done, std::memory_order_relaxed);
            if (hook)
                hook(done);
            return !shared->canceled.load();
        });
        Result result;
        // A plan that takes more memory to write than there is left is not exported: the file is not
        // put in place, and the reason is told.
        if (!MemoryShortage::run([&] {
                MemoryShortage::probe(MemoryShortage::Stage::Write);
                result.written = writer(path, &progress, &result.error) && progress.finish();
            })) {
            result.written = false;
            result.error = MemoryShortage::writeRefusal(target);
        }
        return result;
    }));
    return job;
}

BackgroundExport::~BackgroundExport()
{
    // The owner is going (the application ends): a file being written is finished and put in place,
    // with nobody left to tell.
    if (m_running) {
        m_watcher.waitForFinished();
        conclude(false);
    }
    delete m_dialog.data();
}

void BackgroundExport::cancel()
{
    m_shared->canceled.store(true);
    if (m_dialog)
        m_dialog->hide();
}

QProgressDialog *BackgroundExport::dialog() const
{
    return m_dialog.data();
}

bool BackgroundExport::wasCanceled() const
{
    return m_shared->canceled.load();
}

void BackgroundExport::waitForFinished()
{
    if (!m_running)
        return;
    m_watcher.waitForFinished();
    conclude(true);
}

void BackgroundExport::tick()
{
    if (!m_running)
        return;
    if (!m_dialog && !wasCanceled() && m_window && m_sinceStart.elapsed() >= showAfterMs())
        showDialog();
    if (m_dialog)
        m_dialog->setValue(m_shared->done.load(std::memory_order_relaxed));
}

void BackgroundExport::showDialog()
{
    auto *dialog = new QProgressDialog(m_window);
    dialog->setObjectName(QStringLiteral("ExportProgress"));
    dialog->setWindowTitle(localized("Exporting"));
    dialog->setLabelText(localized("Exporting “%1”…").arg(QFileInfo(m_target).fileName()));
    // The window goes on meanwhile, as it does while a save is written.
    dialog->setWindowModality(Qt::NonModal);
    dialog->setCancelButtonText(localized("Cancel"));
    dialog->setAutoReset(false);
    dialog->setAutoClose(false);
    // Shown here, once the export has run a moment, not by the dialog's own guess.
    dialog->setMinimumDuration(INT_MAX);
    dialog->setRange(0, ReadProgress::kSteps);
    dialog->setMinimumWidth(360);
    QObject::connect(dialog, &QProgressDialog::canceled, this, [this] { cancel(); });
    m_dialog = dialog;
    dialog->setValue(m_shared->done.load(std::memory_order_relaxed));
    dialog->show();
}

void BackgroundExport::conclude(bool tell)
{
    m_running = false;
    m_ticks.stop();
    runningExports().removeOne(this);
    if (m_dialog)
        m_dialog->hide();
    const Result result = m_watcher.future().resultCount() > 0 ? m_watcher.result() : Result();
    // Decided here, on the thread Cancel is clicked on: a Cancel up to this moment keeps the file out.
    const bool canceled = wasCanceled();
    bool written = result.written && !canceled;
    QString reason = canceled ? QString() : result.error;
    if (written)
        written = AsideFile::putInPlace(m_hidden, m_target, &reason);
    else if (reason.isEmpty() && !canceled)
        reason = localized("“%1” could not be written.").arg(QFileInfo(m_target).fileName());
    if (!written)
        QFile::remove(m_hidden);
    if (!tell)
        return;
    deleteLater();
    if (m_finished)
        m_finished(written, reason);
}
