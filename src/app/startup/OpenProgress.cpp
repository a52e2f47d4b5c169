/*
 * Maps the two stretches of an open onto one bar: the reader's steps are scaled into the first
 * kReadShare, and building() fills the rest.
 */
#include "app/startup/OpenProgress.h"

#include "platform/Localized.h"

#include <QProgressDialog>

#include <algorithm>

OpenProgress::OpenProgress(QWidget *window, const QString &fileName, int showAfterMs)
    : m_reader([this](int done) { return m_progress.step(qint64(done) * kReadShare / ReadProgress::kSteps); }),
      m_progress(window, QStringLiteral("OpenProgress"), TQLocalized::string(QStringLiteral("Opening")),
                 TQLocalized::string(QStringLiteral("Opening “%1”…")).arg(fileName), ReadProgress::kSteps, showAfterMs)
{
}

bool OpenProgress::building(qint64 done, qint64 total)
{
    // A stopped read leaves nothing to build, so the bar is not moved again.
    if (m_reader.stopped())
        return false;
    // Over the window now shown, which the work is for.
    if (done == 0 && m_progress.isShown()) {
        m_progress.dialog()->raise();
        m_progress.dialog()->activateWindow();
    }
    const qint64 share = ReadProgress::kSteps - kReadShare;
    // A total of zero or less counts as all built and fills the bar; `done` beyond `total` is
    // clamped.
    return m_progress.step(kReadShare + (total > 0 ? share * std::clamp<qint64>(done, 0, total) / total : share));
}
