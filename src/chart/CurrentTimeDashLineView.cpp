/*
 * Draws one dashed vertical line down the middle of the frame it is given; the frame's width
 * doubles as the pen width.
 */
#include "chart/CurrentTimeDashLineView.h"

#include "ui/controls/AppColors.h"

#include <QPainter>
#include <QPen>

CurrentTimeDashLineView::CurrentTimeDashLineView()
{
    setZValue(1000.0); // above the rows and connectors
}

void CurrentTimeDashLineView::setFrame(const QRectF &frame)
{
    if (frame == m_frame)
        return;
    prepareGeometryChange();
    m_frame = frame;
}

void CurrentTimeDashLineView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    QPen pen(AppColors::color(QStringLiteral("TableSeperatorColor")).toQColor());
    pen.setWidthF(m_frame.width());
    // Dash lengths count in pen widths: a frame 2 wide gives 8 drawn and 8 left out.
    pen.setDashPattern({4.0, 4.0});
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    const double x = m_frame.center().x();
    painter->drawLine(QPointF(x, m_frame.top()), QPointF(x, m_frame.bottom()));
}
