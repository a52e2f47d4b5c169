#pragma once

#include "platform/ReadProgress.h"
#include "ui/WorkProgress.h"

#include <QString>

class QProgressDialog;
class QWidget;

// The progress of opening one file, with Cancel: window-modal over `window`, or application-modal
// when the program has no window yet. The read fills the bar up to kReadShare, the building of the
// window that shows the plan the rest; a Cancel taken at any moment, the last stretch included,
// means no window shows the file. It shows only once the open has run a moment (see WorkProgress).
class OpenProgress
{
public:
    static constexpr int kShowAfterMs = 500;
    // Of ReadProgress::kSteps: the read's share of the bar.
    static constexpr int kReadShare = 850;

    OpenProgress(QWidget *window, const QString &fileName, int showAfterMs = kShowAfterMs);
    OpenProgress(const OpenProgress &) = delete;
    OpenProgress &operator=(const OpenProgress &) = delete;

    // What the reader reports to.
    ReadProgress *reader() { return &m_reader; }
    // The window being built for the plan: `done` of `total` pieces. False once cancelled.
    bool building(qint64 done, qint64 total);
    // The window is built: false when the open was cancelled, also in its last stretch.
    bool finish() { return m_progress.finish(); }
    bool wasCanceled() const { return m_progress.wasCanceled(); }
    QProgressDialog *dialog() const { return m_progress.dialog(); }

private:
    ReadProgress m_reader;
    WorkProgress m_progress;
};
