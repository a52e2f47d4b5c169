/*
 * Fills the exposed area of an otherwise empty pane with the palette's base colour at each
 * repaint.
 */
#include "app/window/PlaceholderPane.h"

#include <QPainter>
#include <QPaintEvent>

PlaceholderPane::PlaceholderPane(const QString &name, QWidget *parent) : QWidget(parent)
{
    setObjectName(name);
}

void PlaceholderPane::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
}
