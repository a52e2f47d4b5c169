/*
 * Turns the two ends of a connector into an elbow line with an arrowhead and keeps it as one
 * graphics item. Routing picks a direction and a horizontal range, the two bends follow from
 * these, and the four points become a path whose bounds decide which holder the item hangs in. The
 * geometry functions are static and touch no members, so printing can build its own path from a
 * stored route. Hiding and shifting reuse the item and the route already made.
 */
#include "chart/connectors/ArrowOrganizer.h"

#include "chart/connectors/ArrowView.h"
#include "chart/rows/ChartBands.h"

#include <QGraphicsPathItem>
#include <QPen>

#include <algorithm>

namespace {

// Each new connector lies beneath those made before it.
double nextStackingOrder()
{
    // One counter serves every organizer: the first item gets -1, the next -2. A value is taken
    // only when an item is made, so routing again keeps its depth.
    static double order = 0.0;
    order -= 1.0;
    return order;
}

// Bounds from the path's points widened by the pen's reach: Qt's own bounds stroke the path, and a
// change of scale re-places every connector of the plan.
class ConnectorItem : public QGraphicsPathItem
{
public:
    QRectF boundingRect() const override
    {
        // A mitre reaches at most the mitre limit's half-width beyond a corner.
        const double reach = pen().widthF() * std::max(1.0, pen().miterLimit()) / 2.0 + 1.0;
        return path().controlPointRect().adjusted(-reach, -reach, reach, reach);
    }
};

} // namespace

ArrowOrganizer::ArrowOrganizer(VLDocument *document) : m_document(document)
{
}

ArrowOrganizer::~ArrowOrganizer()
{
    // Deleting the item also detaches it from its parent and scene. A parent deletes its children,
    // so the organizer has to go before the holder its item hangs in.
    delete m_item;
}

ArrowRoute ArrowOrganizer::route(QPointF start, QPointF end, quint64 arrowStartType, const QRectF &row,
                                 double rowHeight)
{
    ArrowRoute result;
    result.verticalDirection = start.y() < end.y() ? 1 : 0;
    const double depth = start.y() - row.top();
    // With the start at x 100 and 10 below the row's top, type 1 gives range 0 for an end at 100,
    // 1 at 108 and 2 at 111. Type 0 mirrors this to the left: 0 at 90, 1 at 95, 2 at 101.
    if (arrowStartType == 1)
        result.rangePosition = end.x() <= start.x() ? 0 : end.x() <= start.x() + depth ? 1 : 2;
    else
        result.rangePosition = end.x() <= start.x() - depth ? 0 : end.x() <= start.x() ? 1 : 2;
    // The tip stops a hair short of the bar, on the side the line comes from.
    const QPointF tip(end.x(), start.y() > end.y() ? end.y() + 0.01 * rowHeight : end.y() - 0.01 * rowHeight);
    const auto bends = findTwoPointsWithConnectedLinesWithStartPoint(start, tip, arrowStartType, row,
                                                                     result.verticalDirection, result.rangePosition);
    result.points = {start, bends[0], bends[1], tip};
    return result;
}

std::array<QPointF, 2> ArrowOrganizer::findTwoPointsWithConnectedLinesWithStartPoint(QPointF s, QPointF t,
                                                                                    quint64 arrowStartType,
                                                                                    const QRectF &row,
                                                                                    quint64 verticalDirection,
                                                                                    quint64 rangePosition)
{
    const double d = s.y() - row.top();
    const bool down = verticalDirection == 1;
    // The horizontal run stays 3 units inside the predecessor's row, at the edge facing the
    // successor.
    const double lane = down ? row.bottom() - 3.0 : row.top() + 3.0;
    if (arrowStartType == 1) {
        switch (rangePosition) {
        case 0:
            return {QPointF(s.x(), lane), QPointF(t.x(), lane)};
        case 1: {
            if (down) {
                // The first segment is a 45 degree diagonal that ends right at the tip's x, so the
                // rest is vertical. From (100, 10) to x 108 in a row ending at 20, y1 is 18, past
                // 17, and becomes 15.
                double y1 = s.y() + (t.x() - s.x());
                if (y1 > row.bottom() - 3.0)
                    y1 -= 3.0;
                return {QPointF(t.x(), y1), QPointF(t.x(), row.bottom())};
            }
            double y1 = s.y() - (t.x() - s.x());
            if (y1 < row.top() + 3.0)
                y1 += 3.0;
            return {QPointF(t.x(), y1), QPointF(t.x(), row.top() - 3.0)};
        }
        default:
            return {QPointF(s.x() + d, lane), QPointF(t.x(), lane)};
        }
    }
    switch (rangePosition) {
    case 0:
        return {QPointF(s.x() - d, lane), QPointF(t.x(), lane)};
    case 1:
        if (down)
            return {QPointF(t.x(), s.y() + (s.x() - t.x())), QPointF(t.x(), row.bottom() + 3.0)};
        return {QPointF(t.x(), s.y() - (s.x() - t.x())), QPointF(t.x(), row.top() - 3.0)};
    default:
        return {QPointF(s.x(), lane), QPointF(t.x(), lane)};
    }
}

void ArrowOrganizer::addHeadOfArrowWithPoint(QPointF tip, quint64 verticalDirection, QPainterPath &path,
                                             double rowHeight)
{
    const double k = rowHeight / 12.0;
    const double y = verticalDirection == 1 ? tip.y() - k : tip.y() + k;
    // A new subpath starts here, so the head is not joined to the route's last segment. A row
    // height of 24 gives arms reaching 2 units sideways and 2 back.
    path.moveTo(tip.x() - k, y);
    path.lineTo(tip);
    path.lineTo(tip.x() + k, y);
}

QPainterPath ArrowOrganizer::pathFor(const ArrowRoute &route, double rowHeight)
{
    QPainterPath path;
    path.moveTo(route.points[0]);
    path.lineTo(route.points[1]);
    path.lineTo(route.points[2]);
    path.lineTo(route.points[3]);
    addHeadOfArrowWithPoint(route.points[3], route.verticalDirection, path, rowHeight);
    return path;
}

bool ArrowOrganizer::sameInputs(QPointF start, QPointF end, quint64 startType, const QRectF &row, double width,
                                const QColor &color) const
{
    // Hiding does not reset these inputs, so a hidden connector can still match; whether it is
    // visible is a separate question for `isShown`.
    return m_routed && m_start == start && m_end == end && m_startType == startType && m_row == row &&
           m_width == width && m_color == color;
}

void ArrowOrganizer::setArrowToView(QGraphicsItem *view, QPointF start, QPointF end, quint64 arrowStartType,
                                    const QRectF &row, qint64 relationID, double width, const QColor &color)
{
    m_relationID = relationID;
    m_startType = arrowStartType;
    m_start = start;
    m_end = end;
    m_row = row;
    m_width = width;
    m_color = color;
    m_rowHeight = row.height();
    m_route = route(start, end, arrowStartType, row, row.height());
    m_routed = true;
    if (!m_item) {
        m_item = new ConnectorItem;
        m_item->setBrush(Qt::NoBrush);
        m_item->setZValue(nextStackingOrder());
    }
    QPen pen(color, width);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    m_item->setPen(pen);
    m_item->setPath(pathFor(m_route, m_rowHeight));
    // The bounds depend on both pen and path, so the holder is looked up only after both are set.
    // Without a holder the item keeps its present parent.
    if (QGraphicsItem *holder = ArrowView::holderFor(view, m_item->boundingRect()); holder && m_item->parentItem() != holder)
        m_item->setParentItem(holder);
    m_item->setVisible(true);
    m_shown = true;
}

void ArrowOrganizer::shiftVertically(double dy)
{
    const QPointF by(0.0, dy);
    // The stored inputs move along with the drawing, so a later `sameInputs` with the shifted rows
    // still matches and no new routing is needed.
    m_start += by;
    m_end += by;
    m_row.translate(by);
    for (QPointF &point : m_route.points)
        point += by;
    if (!m_item)
        return;
    m_item->setPath(m_item->path().translated(by));
    // Filed by its new place: the band it hung in may not reach there, and a band out of view is
    // passed over with everything in it.
    if (const ChartBand *band = ChartBand::of(m_item)) {
        QGraphicsItem *holder = ArrowView::holderFor(band->parentItem(), m_item->boundingRect());
        if (holder && holder != band)
            m_item->setParentItem(holder);
    }
}

void ArrowOrganizer::removeArrow()
{
    if (m_item)
        m_item->setVisible(false);
    // The route stays valid, and `isRouted` still answers true.
    m_shown = false;
}

bool ArrowOrganizer::isShown() const
{
    return m_shown;
}
