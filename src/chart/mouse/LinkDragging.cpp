/*
 * Draws a rubber band from a bar's connect handle to the pointer and creates a relation when it is
 * dropped on another task's row. The left and right entry points share one handler, which fixes
 * the start point at the begin phase, redraws the band on each continue phase and links and cleans
 * up at the end. The same row and side lookups serve the band and the drop, so the band snaps to
 * the side that a release there would link.
 */
#include "chart/mouse/LinkDragging.h"

#include "chart/connectors/ArrowOrganizer.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/rows/GanttGridView.h"
#include "chart/pane/GanttView.h"
#include "chart/connectors/ArrowView.h"
#include "chart/bars/PGRow.h"
#include "chart/mouse/RowMouseTracking.h"
#include "chart/rows/RowOrganizer.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"
#include "appearance/AppColors.h"

LinkDragging::LinkDragging() = default;
// Defined here, where ArrowOrganizer is a complete type, because the unique_ptr member has to be
// able to delete it.
LinkDragging::~LinkDragging() = default;

namespace {

// A bar's frame is relative to its row, while pointer positions are in chart coordinates.
QRectF barInChart(const PGRow *row)
{
    const QRectF bar = row->taskViewObject() ? row->taskViewObject()->frame() : QRectF();
    return bar.translated(row->frame().topLeft());
}

} // namespace

// The first visible row that contains q settles the answer, and the search does not go on past the
// drag's own row. With rows at 0 to 30 and 30 to 60, y 30 belongs to the first. Only the height
// counts, so a drop beside the bar still finds its row.
PGRow *LinkDragging::findRowToWhichConnectionIsDone(const RowOrganizer *rows, const PGRow *from, QPointF q)
{
    if (!rows)
        return nullptr;
    for (PGRow *row : rows->rows()) {
        const QRectF frame = row->frame();
        if (row->isHiddenRow() || frame.height() <= 0.0)
            continue;
        // On the line between two rows the upper one is meant.
        if (frame.top() < q.y() && q.y() <= frame.bottom())
            return row == from ? nullptr : row;
    }
    return nullptr;
}

// The left half, its middle included, is the start side. Without a bar the frame is empty, and the
// side is judged from the row's left end.
quint64 LinkDragging::getSideTypeToPoint(const PGRow *target, QPointF q)
{
    const QRectF bar = barInChart(target);
    if (q.x() <= bar.x() + bar.width() / 2.0)
        return 0;
    const TaskProtocolMTG *task = target->task();
    return task && task->isGroup() ? 0 : 1;
}

QPointF LinkDragging::getPointToIncomingConnectionType(const PGRow *target, quint64 type, double milestoneSide)
{
    const QRectF row = target->frame();
    const QRectF bar = target->taskViewObject() ? target->taskViewObject()->frame() : QRectF();
    const double height = row.height();
    // Keeps the arrow's tip off the bar's corners. In a row 40 high, a bar 100 wide gets an inset
    // of 20, while one 24 wide gets 3, since half the row's height would overshoot so short a bar.
    const double inset = bar.width() < height ? bar.width() / 8.0 : height / 2.0;
    const bool finish = (type & 1) != 0;
    const bool lower = (type & 2) != 0;
    const TaskProtocolMTG *task = target->task();
    if (task && task->isMileStone()) {
        // A milestone is met at its middle, at the top or bottom of a square centred in the row.
        // With height 40 and side 20 the two points lie 10 and 30 below the row's top.
        const double y = lower ? row.top() + height - (height - milestoneSide) / 2.0
                               : row.top() + height / 2.0 - milestoneSide / 2.0;
        return QPointF(bar.x() + bar.width() / 2.0, y);
    }
    const double x = (task && task->isGroup()) || !finish ? bar.x() + inset : bar.right() - inset;
    return QPointF(x, lower ? row.top() + 0.8 * height : row.top() + bar.y());
}

// These numbers are not the arrival types of getPointToIncomingConnectionType, though both run
// from 0 to 3: here 3 is start-to-start, there it is the finish side at the lower edge.
quint64 LinkDragging::relationTypeFor(bool leftHandle, quint64 side)
{
    // Left handle: start-to-start or start-to-finish; right handle: finish-to-start or finish-to-finish.
    if (leftHandle)
        return side == 0 ? 3 : 2;
    return side == 0 ? 0 : 1;
}

void LinkDragging::leftConnectChanged(BarDragContext &context, qint64 phase, QPointF q)
{
    connectChanged(context, phase, q, true);
}

void LinkDragging::rightConnectChanged(BarDragContext &context, qint64 phase, QPointF q)
{
    connectChanged(context, phase, q, false);
}

// The begin phase only prepares the band, which is first drawn by the next movement. A continue
// phase without a begin scrolls but draws nothing.
void LinkDragging::connectChanged(BarDragContext &context, qint64 phase, QPointF q, bool left)
{
    RowDrag &drag = *context.drag;
    PGRow *row = context.row;
    RowOrganizer *rows = row->rowOrganizer();
    const QRectF bar = barInChart(row);
    const QRectF frame = row->frame();
    if (phase == kDragBegin) {
        drag.viewsArePanning = true;
        // The left handle's band starts from the middle of the bar, the right handle's from its
        // right end, both at half the row's height.
        m_startPoint = left ? QPointF(bar.x() + bar.width() / 2.0, frame.top() + frame.height() / 2.0)
                            : QPointF(bar.right(), frame.top() + frame.height() / 2.0);
        // A drawer of this drag's own; the keeper's map is rebuilt by redraws and never holds it.
        m_band = std::make_unique<ArrowOrganizer>(context.document);
        return;
    }
    if (phase == kDragContinue) {
        drag.lastPanningPoint = q;
        context.tracking->scrollingGanttViewWithPoint(q);
        if (!m_band)
            return;
        QPointF end = q;
        if (PGRow *target = findRowToWhichConnectionIsDone(rows, row, q)) {
            const quint64 side = getSideTypeToPoint(target, q);
            // Adding 2 sets the lower-edge bit. Since y grows downwards, a start point at 200 with
            // the pointer at 120 means the band comes from below and meets the target's lower
            // edge.
            const quint64 type = m_startPoint.y() >= q.y() ? side + 2 : side;
            const QRectF targetBar = target->taskViewObject() ? target->taskViewObject()->frame() : QRectF();
            end = getPointToIncomingConnectionType(target, type, targetBar.width());
        }
        GanttGridView *grid = context.ganttView->ganttGridView();
        const QColor color = AppColors::isDarkAppearance() ? AppColors::ConnectArrowColorDark().toQColor()
                                                           : AppColors::ConnectArrowColorAqua().toQColor();
        // The band names no relation, so it is never drawn as critical; twice a connector's width.
        m_band->setArrowToView(grid ? static_cast<QGraphicsItem *>(grid->pdfArrowsView()) : nullptr, m_startPoint,
                               end, left ? 0 : 1, frame, -1, 2.0, color);
        return;
    }
    if (phase != kDragEnd)
        return;
    // The target is looked up again from the release point, not taken from the last band drawn.
    if (PGRow *target = findRowToWhichConnectionIsDone(rows, row, q); target && row->task() && target->task()) {
        const quint64 type = relationTypeFor(left, getSideTypeToPoint(target, q));
        // The constructor refuses loops and summary-task pairs silently and answers an existing equal
        // relation instead of a second one.
        if (Relation *relation = Relation::createDefaultFrom(row->task()->uniqueID(), target->task()->uniqueID(),
                                                             type, context.document)) {
            if (ConnectionOrganizer *connections = context.ganttView->connectionOrganizer())
                connections->reBuildArrowDueToRelation(relation);
            NotificationCenter::defaultCenter().postNotification(QStringLiteral("GConnectTask"),
                                                                 row->task()->uniqueID(), context.document);
        }
    }
    // Runs whether or not a relation came about, so that a drop on empty space also takes the band
    // away.
    if (m_band)
        m_band->removeArrow();
    m_band.reset();
    drag.lastPanningPoint = QPointF();
    drag.viewsArePanning = false;
    if (GanttGridView *grid = context.ganttView->ganttGridView()) {
        grid->update();
        grid->selectRows();
    }
}
