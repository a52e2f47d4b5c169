#pragma once

#include <QColor>
#include <QPainterPath>
#include <QPointF>
#include <QRectF>

#include <array>

class QGraphicsItem;
class QGraphicsPathItem;
class VLDocument;

// The elbow route of one connector: start, two bends and the tip.
struct ArrowRoute
{
    std::array<QPointF, 4> points;
    quint64 verticalDirection = 0; // 1 down, 0 up (equal y included)
    quint64 rangePosition = 0;     // 0 left, 1 beside the start, 2 right
};

// One relation's connector: routes it from the predecessor's bar to the successor's and shows it as a
// path item under the arrow view. The item is made once and given a new path at each routing.
class ArrowOrganizer
{
public:
    explicit ArrowOrganizer(VLDocument *document);
    ~ArrowOrganizer();
    ArrowOrganizer(const ArrowOrganizer &) = delete;
    ArrowOrganizer &operator=(const ArrowOrganizer &) = delete;

    // The route for a start S, an end E, a start type (1 the predecessor's finish, 0 its start) and
    // the predecessor's row frame; `rowHeight` is the document's row height (tip pulled back by 1 %).
    static ArrowRoute route(QPointF start, QPointF end, quint64 arrowStartType, const QRectF &row, double rowHeight);
    static std::array<QPointF, 2> findTwoPointsWithConnectedLinesWithStartPoint(QPointF start, QPointF tip,
                                                                               quint64 arrowStartType,
                                                                               const QRectF &row,
                                                                               quint64 verticalDirection,
                                                                               quint64 rangePosition);
    // The open chevron at the tip, its arms on the side the line comes from.
    static void addHeadOfArrowWithPoint(QPointF tip, quint64 verticalDirection, QPainterPath &path, double rowHeight);
    // The route's three segments and its head.
    static QPainterPath pathFor(const ArrowRoute &route, double rowHeight);

    // Routes the connector and shows it under `view` with the colour and width given.
    void setArrowToView(QGraphicsItem *view, QPointF start, QPointF end, quint64 arrowStartType, const QRectF &row,
                        qint64 relationID, double width, const QColor &color);
    // Moves a shown connector up or down by `dy` as it stands: its route is the same, shifted.
    void shiftVertically(double dy);
    // Hides the connector; the item stays for the next routing.
    void removeArrow();
    bool isShown() const;

    qint64 relationID() const { return m_relationID; }
    const ArrowRoute &arrowRoute() const { return m_route; }
    bool isRouted() const { return m_routed; }
    double rowHeight() const { return m_rowHeight; }
    QGraphicsPathItem *shapeLayer() const { return m_item; }
    double lineWidth() const { return m_width; }
    QColor lineColor() const { return m_color; }
    quint64 arrowStartType() const { return m_startType; }

    // What the keeper read for the last routing: rows, bars, type and look of the two ends.
    struct Sources
    {
        QRectF fromRow;
        QRectF toRow;
        QRectF fromBar;
        QRectF toBar;
        quint64 type = 0;
        bool critical = false;
        QColor color;
        bool operator==(const Sources &) const = default;
    };
    Sources sources;

    // The inputs of the last routing, so that an unchanged connector is not routed again.
    bool sameInputs(QPointF start, QPointF end, quint64 startType, const QRectF &row, double width,
                    const QColor &color) const;

private:
    VLDocument *m_document = nullptr;
    QGraphicsPathItem *m_item = nullptr;
    ArrowRoute m_route;
    bool m_routed = false;
    bool m_shown = false;
    qint64 m_relationID = -1;
    quint64 m_startType = 1;
    double m_rowHeight = 0.0;
    double m_width = 0.0;
    QColor m_color;
    QPointF m_start;
    QPointF m_end;
    QRectF m_row;
};
