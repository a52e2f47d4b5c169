#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QProgressDialog;
class QWidget;

// The progress, with Cancel, of one long piece of work done on the main thread: opening a file, laying
// out pages, building a report or the network diagram, writing an export. Every such work shows its
// progress through this class, so that they all behave alike:
// - It shows only from step(), once the work has run `showAfterMs`: the dialog's own timer, which would
//   show it on its own seconds later (over whatever the work's end brought up), is taken away.
// - While it shows, the whole application waits (application-modal over `window`, or over nothing at
//   the start), and every few dozen milliseconds the events are handled, so that windows repaint and
//   Cancel is heard; before it shows, all but the person's input.
// - A question or an alert shown while it lives (any other modal window) hides it; it comes back at the
//   next step once they are answered. It never covers one.
// - finish() hears the events that came in the last stretch of the work, so a Cancel taken while the
//   bar stood at its end is honoured: the caller shows its result only when finish() answers true.
class WorkProgress : public QObject
{
public:
    // How long a work runs before its progress shows, unless the caller says otherwise.
    static constexpr int kShowAfterMs = 400;

    // `objectName` names the dialog (tests find it by it); `total` is the count step() reaches at the end.
    WorkProgress(QWidget *window, const QString &objectName, const QString &title, const QString &label, qint64 total,
                 int showAfterMs = kShowAfterMs);
    ~WorkProgress() override;
    WorkProgress(const WorkProgress &) = delete;
    WorkProgress &operator=(const WorkProgress &) = delete;

    // After a piece of the work: the bar at `done` of the total. False once the person cancelled (or,
    // with a window given, once that window went).
    bool step(qint64 done);
    // The work is done and its result about to show: the bar full, the events that came meanwhile
    // heard, the dialog hidden. False when the person cancelled, also in the last stretch.
    bool finish();
    // Hidden for good: what follows shows on its own.
    void close();

    void setLabel(const QString &label);
    void setTotal(qint64 total);
    qint64 total() const { return m_total; }
    bool wasCanceled() const { return m_canceled; }
    // Null until it first shows.
    QProgressDialog *dialog() const;
    // Whether the dialog stands on the screen now.
    bool isShown() const;
    // How often the events are handled while a work runs, in milliseconds (tests make it every step).
    static int &turnEveryMs();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void makeDialog();
    void showValue(qint64 done);
    bool blocked();
    void turn(bool withInput);

    QPointer<QWidget> m_window;
    bool m_hadWindow = false;
    QPointer<QProgressDialog> m_dialog;
    QString m_objectName;
    QString m_title;
    QString m_label;
    qint64 m_total = 1;
    qint64 m_done = 0;
    int m_scale = 1;
    int m_showAfterMs = kShowAfterMs;
    QElapsedTimer m_sinceStart;
    QElapsedTimer m_sinceTurn;
    // Questions and alerts shown while the work runs: the dialog stays hidden while one of them shows.
    QList<QPointer<QWidget>> m_blockers;
    bool m_canceled = false;
    bool m_closed = false;
};
