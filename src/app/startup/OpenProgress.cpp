#include "app/startup/OpenProgress.h"

#include "platform/Localized.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <climits>

namespace {

// Often enough for a live window and a heard Cancel, rarely enough to cost nothing next to the read.
constexpr qint64 kEventsEveryMs = 100;

} // namespace

OpenProgress::OpenProgress(QWidget *window, const QString &fileName, int showAfterMs)
    : m_reader([this](int done) { return report(done); }), m_showAfterMs(showAfterMs)
{
    m_dialog = std::make_unique<QProgressDialog>(window);
    m_dialog->setObjectName(QStringLiteral("OpenProgress"));
    m_dialog->setWindowTitle(TQLocalized::string(QStringLiteral("Opening")));
    m_dialog->setLabelText(TQLocalized::string(QStringLiteral("Opening “%1”…")).arg(fileName));
    // Every window waits: an open or a quit asked from another window must not run inside this one.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setCancelButtonText(TQLocalized::string(QStringLiteral("Cancel")));
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    // Shown here, when the open has run long enough, not by the dialog's own guess.
    m_dialog->setMinimumDuration(INT_MAX);
    m_dialog->setRange(0, ReadProgress::kSteps);
    m_dialog->setMinimumWidth(360);
    QObject::connect(m_dialog.get(), &QProgressDialog::canceled, m_dialog.get(), [this] { m_canceled = true; });
    m_dialog->hide();
    m_sinceStart.start();
    m_sinceEvents.start();
}

OpenProgress::~OpenProgress()
{
    m_dialog->hide();
}

bool OpenProgress::report(int done)
{
    if (m_canceled)
        return false;
    const bool due = m_sinceEvents.elapsed() >= kEventsEveryMs;
    if (m_dialog->isHidden() && m_sinceStart.elapsed() >= m_showAfterMs) {
        m_dialog->setValue(done);
        m_dialog->show();
        QCoreApplication::processEvents();
        m_sinceEvents.restart();
    } else if (!m_dialog->isHidden()) {
        // Reports come only when the count moves, at most a thousand times: each is shown.
        m_dialog->setValue(done);
        if (due) {
            QCoreApplication::processEvents();
            m_sinceEvents.restart();
        }
    } else if (due) {
        // Not shown yet: the program still repaints and answers the desktop, but the person's input
        // waits until the dialog guards the window.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_sinceEvents.restart();
    }
    // Cancel clicked, or the dialog cancelled any other way (Escape, closing it).
    m_canceled = m_canceled || m_dialog->wasCanceled();
    return !m_canceled;
}
