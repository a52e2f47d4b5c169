#pragma once

#include "chart/mouse/BarEditing.h"

#include <QPointF>

#include <memory>

class ArrowOrganizer;
class RowOrganizer;

// Linking two tasks by dragging from a bar's connect handle to another bar. The rubber band's drawer
// belongs to the canvas' mouse handling and lives as long as the drag, apart from the connector
// keeper's map, so that a full redraw of the connectors during the drag cannot take it away.
class LinkDragging
{
public:
    LinkDragging();
    ~LinkDragging();

    void leftConnectChanged(BarDragContext &context, qint64 phase, QPointF q);
    void rightConnectChanged(BarDragContext &context, qint64 phase, QPointF q);

    // The band under way, or null between drags.
    const ArrowOrganizer *bandDrawer() const { return m_band.get(); }
    QPointF startPoint() const { return m_startPoint; }

    // The row a link dropped at chart point q goes to; null over no row or over `from` itself.
    static PGRow *findRowToWhichConnectionIsDone(const RowOrganizer *rows, const PGRow *from, QPointF q);
    // 0 the start side of the target's bar, 1 its finish side (a summary task only has a start side).
    static quint64 getSideTypeToPoint(const PGRow *target, QPointF q);
    // Where an arrow arrives at `target`: type 0..3 = start or finish side (bit 0), upper or lower
    // edge (bit 1). Chart coordinates.
    static QPointF getPointToIncomingConnectionType(const PGRow *target, quint64 type, double milestoneSide);
    // The relation type for a handle (left true) and a target side.
    static quint64 relationTypeFor(bool leftHandle, quint64 side);

private:
    void connectChanged(BarDragContext &context, qint64 phase, QPointF q, bool left);

    std::unique_ptr<ArrowOrganizer> m_band;
    QPointF m_startPoint;
};
