/*
 * Small widget variants that differ from their Qt bases in background painting, focus, mouse or
 * wheel handling.
 */
#include "ui/controls/FlippedView.h"

#include <QPaintEvent>
#include <QPainter>
#include <QWheelEvent>

FlippedView::FlippedView(QWidget *parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
}

void FlippedView::paintEvent(QPaintEvent *event)
{
    if (!m_vColor.isValid())
        return;
    QPainter painter(this);
    // Source mode writes the colour with its alpha over the existing pixels; the default mode
    // would blend a translucent colour.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(event->rect(), m_vColor);
}

PopoverV::PopoverV(QWidget *parent) : FlippedView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

CalendarTextField::CalendarTextField(QWidget *parent) : QLineEdit(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

ScrollViewPassive::ScrollViewPassive(QWidget *parent) : QScrollArea(parent) {}

void ScrollViewPassive::wheelEvent(QWheelEvent *event)
{
    // An ignored wheel event goes on to the parent widget, and skipping the base handler keeps
    // this view still.
    event->ignore();
}
