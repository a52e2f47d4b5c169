/*
 * Draws one colour patch and passes a left press on to a stored action; the setters change the
 * state that paintEvent reads and request the repaint themselves.
 */
#include "app/touchstrip/TouchBarColorViewItem.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal kCornerRadius = 6.0;
constexpr qreal kRingWidth = 4.0;
} // namespace

TouchBarColorViewItem::TouchBarColorViewItem(QWidget *parent) : FlippedView(parent)
{
    // Keeps a press from taking the keyboard focus away from the widget that has it.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void TouchBarColorViewItem::setSelected(bool selected)
{
    m_selected = selected;
    update();
}

void TouchBarColorViewItem::setColor(const QColor &color)
{
    m_color = color;
    update();
}

void TouchBarColorViewItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.fillPath(path, m_color);
    if (!m_selected)
        return;
    // Clipped to the patch, only the inner half of the stroke shows: a ring inside the edge.
    painter.setClipPath(path);
    // The pen is 4 wide and centred on the outline, so 2 remain visible inside it.
    painter.strokePath(path, QPen(QColor::fromRgbF(253.0f / 255.0f, 253.0f / 255.0f, 253.0f / 255.0f), kRingWidth));
}

void TouchBarColorViewItem::mousePressEvent(QMouseEvent *event)
{
    FlippedView::mousePressEvent(event);
    // Calling an empty std::function would throw, hence the second test.
    if (event->button() == Qt::LeftButton && m_actionSelected)
        m_actionSelected(this);
}
