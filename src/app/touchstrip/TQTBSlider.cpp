/*
 * Turns mouse events into touch phases for one listener while QSlider does the actual sliding.
 * m_touching opens with Began and closes with Ended or Cancelled, so Moved comes only between
 * them.
 */
#include "app/touchstrip/TQTBSlider.h"

#include <QMouseEvent>

TQTBSlider::TQTBSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent) {}

void TQTBSlider::report(TouchPhase phase)
{
    if (m_touchesChangedBlock)
        m_touchesChangedBlock(phase);
}

void TQTBSlider::mousePressEvent(QMouseEvent *event)
{
    // A press may move the knob at once: the listener hears of the touch before the value changes.
    const bool begins = !m_touching && isEnabled() && event->button() != Qt::RightButton;
    if (begins) {
        m_touching = true;
        report(TouchPhase::Began);
    }
    QSlider::mousePressEvent(event);
}

void TQTBSlider::mouseMoveEvent(QMouseEvent *event)
{
    QSlider::mouseMoveEvent(event);
    if (m_touching)
        report(TouchPhase::Moved);
}

void TQTBSlider::mouseReleaseEvent(QMouseEvent *event)
{
    QSlider::mouseReleaseEvent(event);
    // With two buttons held, releasing one leaves the other in buttons() and the touch goes on
    // until the last is up. The flag is cleared before reporting, so a listener that disables the
    // slider causes no extra Cancelled.
    if (m_touching && event->buttons() == Qt::NoButton) {
        m_touching = false;
        report(TouchPhase::Ended);
    }
}

void TQTBSlider::cancelTouch()
{
    if (!m_touching)
        return;
    m_touching = false;
    report(TouchPhase::Cancelled);
}

void TQTBSlider::hideEvent(QHideEvent *event)
{
    QSlider::hideEvent(event);
    cancelTouch();
}

void TQTBSlider::changeEvent(QEvent *event)
{
    QSlider::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled())
        cancelTouch();
}
