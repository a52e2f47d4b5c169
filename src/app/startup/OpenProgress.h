#pragma once

#include "platform/ReadProgress.h"

#include <QElapsedTimer>
#include <QString>

#include <memory>

class QProgressDialog;
class QWidget;

// The progress of opening one file, with Cancel: window-modal over `window`, or application-modal
// when the program has no window yet. It shows only once the open has run a moment, and while the
// reader works it lets the application handle its events now and then, so that windows repaint and
// Cancel is heard.
class OpenProgress
{
public:
    static constexpr int kShowAfterMs = 500;

    OpenProgress(QWidget *window, const QString &fileName, int showAfterMs = kShowAfterMs);
    ~OpenProgress();
    OpenProgress(const OpenProgress &) = delete;
    OpenProgress &operator=(const OpenProgress &) = delete;

    // What the reader reports to.
    ReadProgress *reader() { return &m_reader; }
    bool wasCanceled() const { return m_canceled; }
    QProgressDialog *dialog() const { return m_dialog.get(); }

private:
    bool report(int done);

    ReadProgress m_reader;
    std::unique_ptr<QProgressDialog> m_dialog;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceEvents;
    int m_showAfterMs;
    bool m_canceled = false;
};
