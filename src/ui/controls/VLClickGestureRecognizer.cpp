/*
 * Watches a view's mouse events as an event filter and runs the action on the release that
 * completes the click. The press only records whether its button counts and whether it was the
 * second of a double click.
 */
#include "ui/controls/VLClickGestureRecognizer.h"

#include <QMouseEvent>

VLClickGestureRecognizer::VLClickGestureRecognizer(QWidget *view, Action action, Qt::MouseButtons buttonMask,
                                                   int numberOfClicksRequired)
    : QObject(view), m_view(view), m_action(std::move(action)), m_buttonMask(buttonMask),
      m_clicks(qMax(1, numberOfClicksRequired))
{
    if (view)
        view->installEventFilter(this);
}

bool VLClickGestureRecognizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_view)
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        m_pressedInside = (static_cast<QMouseEvent *>(event)->button() & m_buttonMask) != 0;
        m_secondPress = false;
        break;
    case QEvent::MouseButtonDblClick:
        m_pressedInside = (static_cast<QMouseEvent *>(event)->button() & m_buttonMask) != 0;
        m_secondPress = true;
        break;
    case QEvent::MouseButtonRelease: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        const bool inside = m_view->rect().contains(mouse->position().toPoint());
        // Qt reports a double click as press, release, double-click event, release. A single-click
        // recogniser therefore acts on the first release only, and a double-click one on the
        // second.
        const bool counted = m_clicks == 1 ? !m_secondPress : m_secondPress;
        if (m_pressedInside && inside && counted && (mouse->button() & m_buttonMask) && m_action)
            m_action(mouse->position());
        m_pressedInside = false;
        break;
    }
    default:
        break;
    }
    // The view still gets each event.
    return false;
}
