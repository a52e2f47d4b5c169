#include "ui/WorkProgress.h"

#include "platform/Localized.h"

#include <QApplication>
#include <QEvent>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <climits>

int &WorkProgress::turnEveryMs()
{
    // Often enough for a live window and a heard Cancel, rarely enough to cost nothing next to the work.
    static int ms = 40;
    return ms;
}

WorkProgress::WorkProgress(QWidget *window, const QString &objectName, const QString &title, const QString &label,
                           qint64 total, int showAfterMs)
    : m_window(window), m_hadWindow(window != nullptr), m_objectName(objectName), m_title(title), m_label(label),
      m_showAfterMs(std::max(0, showAfterMs))
{
    setTotal(total);
    m_sinceStart.start();
    m_sinceTurn.start();
    // Questions and alerts are seen as they show, wherever they come from.
    qApp->installEventFilter(this);
}

WorkProgress::~WorkProgress()
{
    qApp->removeEventFilter(this);
    // It may have gone with its window meanwhile.
    delete m_dialog.data();
}

void WorkProgress::setTotal(qint64 total)
{
    m_total = std::max<qint64>(1, total);
    // The bar counts in steps an int holds.
    m_scale = int(std::max<qint64>(1, m_total / INT_MAX + 1));
    if (m_dialog)
        m_dialog->setRange(0, int(m_total / m_scale));
}

void WorkProgress::setLabel(const QString &label)
{
    m_label = label;
    if (m_dialog)
        m_dialog->setLabelText(label);
}

QProgressDialog *WorkProgress::dialog() const
{
    return m_dialog.data();
}

bool WorkProgress::isShown() const
{
    return m_dialog && m_dialog->isVisible();
}

void WorkProgress::makeDialog()
{
    m_dialog = new QProgressDialog(m_window);
    m_dialog->setObjectName(m_objectName);
    m_dialog->setWindowTitle(m_title);
    m_dialog->setLabelText(m_label);
    // Every window waits: a quit, a close or an edit asked from another window must not run inside
    // this work, nor take its window away.
    m_dialog->setWindowModality(Qt::ApplicationModal);
    m_dialog->setCancelButtonText(TQLocalized::string(QStringLiteral("Cancel")));
    m_dialog->setAutoReset(false);
    m_dialog->setAutoClose(false);
    m_dialog->setMinimumWidth(360);
    // The dialog would show itself on a timer of its own (started when it is made) and when a value set
    // suggests a long wait: shown here only, never after the work, over what its end shows.
    m_dialog->setMinimumDuration(INT_MAX);
    for (QTimer *timer : m_dialog->findChildren<QTimer *>(Qt::FindDirectChildrenOnly)) {
        timer->stop();
        QObject::disconnect(timer, nullptr, m_dialog.data(), nullptr);
    }
    m_dialog->setRange(0, int(m_total / m_scale));
    QObject::connect(m_dialog.data(), &QProgressDialog::canceled, this, [this] { m_canceled = true; });
}

void WorkProgress::showValue(qint64 done)
{
    // A value set on a visible modal progress dialog handles the events by itself: set only when shown,
    // just before the events are handled here anyway.
    m_dialog->setValue(int(std::clamp<qint64>(done, 0, m_total) / m_scale));
}

bool WorkProgress::blocked()
{
    m_blockers.removeIf([](const QPointer<QWidget> &widget) { return !widget || !widget->isVisible(); });
    return !m_blockers.isEmpty();
}

void WorkProgress::turn(bool withInput)
{
    QCoreApplication::processEvents(withInput ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    m_sinceTurn.restart();
}

bool WorkProgress::step(qint64 done)
{
    m_done = std::max(m_done, done);
    if (m_canceled)
        return false;
    // Gone with its window: nothing to show it over, and the caller finds its window gone.
    if (m_hadWindow && !m_window)
        return true;
    const bool due = m_sinceTurn.elapsed() >= turnEveryMs();
    if (m_closed || blocked() || (m_window && !m_window->isVisible())) {
        // An alert shown during the work is answered meanwhile: its input is let through.
        if (due)
            turn(!m_blockers.isEmpty());
        return !m_canceled;
    }
    if (!isShown()) {
        if (m_sinceStart.elapsed() < m_showAfterMs) {
            // The windows repaint, but the person's input waits until the dialog holds every window.
            if (due)
                turn(false);
            return true;
        }
        if (!m_dialog)
            makeDialog();
        showValue(m_done);
        m_dialog->show();
        m_dialog->raise();
        turn(true);
    } else if (due) {
        showValue(m_done);
        turn(true);
    }
    // Cancel clicked, or the dialog cancelled any other way (Escape, closing it).
    m_canceled = m_canceled || (m_dialog && m_dialog->wasCanceled());
    return !m_canceled;
}

bool WorkProgress::finish()
{
    if (!m_canceled && isShown()) {
        // A Cancel clicked in the last stretch waits in the queue: heard before the result shows.
        showValue(m_total);
        turn(true);
        m_canceled = m_canceled || (m_dialog && m_dialog->wasCanceled());
    }
    close();
    return !m_canceled;
}

void WorkProgress::close()
{
    m_closed = true;
    if (m_dialog)
        m_dialog->hide();
}

bool WorkProgress::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && watched->isWidgetType() && watched != m_dialog.data()) {
        auto *widget = static_cast<QWidget *>(watched);
        if (widget->isWindow() && widget->isModal() && !m_blockers.contains(widget)) {
            m_blockers.append(widget);
            if (m_dialog)
                m_dialog->hide();
        }
    }
    return QObject::eventFilter(watched, event);
}
