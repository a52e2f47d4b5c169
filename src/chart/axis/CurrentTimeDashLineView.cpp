#include "chart/axis/CurrentTimeDashLineView.h"

#include "appearance/AppColors.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

CurrentTimeDashLineView::CurrentTimeDashLineView()
{
    setZValue(-10.0); // above the grid, the connectors and the period lines; beneath the rows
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
    QPen pen(AppColors::color(QStringLiteral("TableSeparatorColor")).toQColor());
    const double width = std::max(0.1, m_frame.width());
    pen.setWidthF(width);
    // 4 points drawn, 4 left out, from 1 point into the pattern (the pattern counts in pen widths).
    pen.setDashPattern({4.0 / width, 4.0 / width});
    pen.setDashOffset(1.0 / width);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    const double x = m_frame.center().x();
    painter->drawLine(QPointF(x, m_frame.top()), QPointF(x, m_frame.bottom()));
}
