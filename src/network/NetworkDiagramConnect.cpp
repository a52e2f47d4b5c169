/*
 * Draws the lines between diagram nodes and handles the drag that links two tasks. A line keeps
 * pointers to its two nodes, works out six corners from their frames and caches them, so painting
 * and bounds read the cache until updatePath runs again. The organizer below owns the lines in
 * three containers, while each node also lists the lines touching it, and both sides must change
 * together. Rebuilds reuse earlier lines by relation or by group and child. The relation pass
 * empties the nodes' lists, so the group pass has to follow it to put the group lines back.
 */
#include "network/NetworkDiagramConnect.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "network/NDTaskView.h"
#include "network/NetworkDiagramOrganizer.h"
#include "network/NetworkDiagramView.h"
#include "platform/Localized.h"
#include "platform/Log.h"
#include "model/CriticalPaths.h"
#include "model/Group.h"
#include "model/Relation.h"
#include "appearance/AppColors.h"
#include "ui/WindowServices.h"

#include <QGraphicsView>
#include <QPainter>
#include <QPainterPathStroker>

#include <algorithm>
#include <iterator>

namespace {

// Lines lie beneath the nodes, the rubber band above the lines.
constexpr qreal kLineZ = -2.0;
constexpr qreal kBandZ = -1.0;

} // namespace

// ---- NetworkDiagramConnect ----

NetworkDiagramConnect::NetworkDiagramConnect(NetworkDiagramOrganizer *owner, ConnectType kind)
    : organizer(owner), type(kind)
{
    setZValue(kLineZ);
    // Mouse presses fall through a line to whatever lies beneath it.
    setAcceptedMouseButtons(Qt::NoButton);
}

// Looked up by identifier on each call, so no relation pointer is held across an edit. The result
// is null without an organizer, a project or an identifier, which is the case for group and
// indirect lines.
Relation *NetworkDiagramConnect::relation() const
{
    Project *p = organizer ? organizer->project() : nullptr;
    return p && relationID ? p->relationFromID(*relationID) : nullptr;
}

namespace {

// The widest line drawn.
constexpr qreal kWidestLine = 3.0;

} // namespace

// Fills the six corners from the right side of the start node to the left side of the end node, or
// returns false and leaves them untouched when an end or the organizer is missing. With frames
// 0..260 by 0..60 in row 0 and 300..560 by 100..160 in row 1, and a half gap of 20, the corners
// are (260,30), (280,30), (280,90), (280,90), (280,130), (300,130).
bool NetworkDiagramConnect::route(QPointF (&corners)[kCorners]) const
{
    if (!fromView || !toView || !organizer)
        return false;
    const QRectF f = fromView->frame();
    const QRectF t = toView->frame();
    // Half the gap between neighbouring cells, so vertical runs go down the middle of it: sections
    // 300 wide with cells of 260 give 20.
    const qreal g = (organizer->widthSections - organizer->widthCell) / 2.0;
    // The slanted side of a group is half its indent inside the box at mid height, so the line
    // starts 34 / 2 = 17 in and touches the outline instead of stopping at the frame. Other nodes
    // are met at the frame edge.
    const qreal a = dynamic_cast<const NDGroup *>(fromView) ? fromView->shapeIndent() / 2.0 : 0.0;
    const qreal b = dynamic_cast<const NDGroup *>(toView) ? toView->shapeIndent() / 2.0 : 0.0;
    // The height of the long horizontal run. Within one row it is the target's middle; otherwise
    // it passes 10 outside the target's edge that faces the start row, so the run does not cross
    // the target's own box.
    qreal y = t.center().y();
    if (fromView->row() < toView->row())
        y = t.top() - 10.0;
    else if (fromView->row() > toView->row())
        y = t.bottom() + 10.0;
    // Keeps the last vertical run at least 10 from the canvas edge: a target at left 20 with a
    // half gap of 20 would put it at 0, and it is moved to 10.
    const qreal x = qMax(t.left() - g, 10.0);
    corners[0] = QPointF(f.right() - a, f.center().y());
    corners[1] = QPointF(f.right() + g, f.center().y());
    corners[2] = QPointF(f.right() + g, y);
    corners[3] = QPointF(x, y);
    corners[4] = QPointF(x, t.center().y());
    corners[5] = QPointF(t.left() + b, t.center().y());
    return true;
}

QPainterPath NetworkDiagramConnect::pathThrough(const QPointF (&corners)[kCorners])
{
    QPainterPath path;
    path.moveTo(corners[0]);
    for (int i = 1; i < kCorners; ++i)
        path.lineTo(corners[i]);
    return path;
}

QPainterPath NetworkDiagramConnect::calculatePath() const
{
    QPointF corners[kCorners];
    return route(corners) ? pathThrough(corners) : QPainterPath();
}

// Must be called after either end moves or is replaced, since painting and bounds use the cached
// corners. It does nothing while an end is missing, so the earlier route then stays cached.
void NetworkDiagramConnect::updatePath()
{
    if (!fromView || !toView || type == ConnectType::none)
        return;
    QPointF corners[kCorners];
    const bool routed = route(corners);
    // An unchanged route costs no index update or repaint, which matters when a rebuild visits
    // each line. Two unrouted states count as equal whatever the old corners hold.
    if (routed == m_routed && (!routed || std::equal(std::begin(corners), std::end(corners), std::begin(m_corners))))
        return;
    // The scene has to be told before the corners change, because boundingRect is computed from
    // them and the scene's index would otherwise keep the old rectangle.
    prepareGeometryChange();
    m_routed = routed;
    std::copy(std::begin(corners), std::end(corners), std::begin(m_corners));
    update();
}

QPainterPath NetworkDiagramConnect::path() const
{
    return m_routed ? pathThrough(m_corners) : QPainterPath();
}

// The smallest rectangle around the corners, widened by half the widest pen: a pen of 3 reaches
// 1.5 to each side. A wider pen in paint needs kWidestLine raised too, or its edges leave traces
// on the canvas.
QRectF NetworkDiagramConnect::boundingRect() const
{
    if (!m_routed)
        return QRectF();
    qreal left = m_corners[0].x();
    qreal right = left;
    qreal top = m_corners[0].y();
    qreal bottom = top;
    for (const QPointF &corner : m_corners) {
        left = std::min(left, corner.x());
        right = std::max(right, corner.x());
        top = std::min(top, corner.y());
        bottom = std::max(bottom, corner.y());
    }
    const qreal half = kWidestLine / 2.0;
    return QRectF(QPointF(left, top), QPointF(right, bottom)).adjusted(-half, -half, half, half);
}

// Follows the stroked line instead of the bounding rectangle, so the empty area enclosed by a bent
// route does not count as part of the line.
QPainterPath NetworkDiagramConnect::shape() const
{
    if (!m_routed)
        return QPainterPath();
    QPainterPathStroker stroker;
    stroker.setWidth(kWidestLine);
    const QPainterPath route = path();
    QPainterPath outline = stroker.createStroke(route);
    outline.addPath(route);
    return outline;
}

// True only when the project's critical path setting is present and enabled and the relation
// itself is marked critical; a missing document, settings or relation gives false.
bool NetworkDiagramConnect::isCritical() const
{
    VLDocument *document = organizer ? organizer->document() : nullptr;
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    const Relation *shown = relation();
    return shown && settings && settings->criticalPath() && settings->criticalPath()->enabled()
           && shown->isCriticalPath();
}

void NetworkDiagramConnect::updateStyle()
{
    // The pen is chosen at each paint: the appearance and the critical path may change meanwhile.
    update();
}

void NetworkDiagramConnect::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!fromView || !toView || type == ConnectType::none)
        return;
    const auto *canvas = organizer ? organizer->diagramView : nullptr;
    const bool printing = canvas && canvas->isPrinting();
    QPen pen;
    pen.setCapStyle(Qt::FlatCap);
    pen.setWidthF(1.0);
    QString colour = QStringLiteral("NDLine");
    // Only lines with a relation identifier react to selection and the critical path. Group and
    // indirect lines get none here, so they stay 1 wide in the plain line colour even when
    // selected.
    if (relationID) {
        if (isCritical()) {
            pen.setWidthF(selected ? 3.0 : 2.0);
            colour = QStringLiteral("NDCriticalPath");
        } else {
            pen.setWidthF(selected ? 2.0 : 1.0);
            // Paper always takes the plain line colour.
            if (!printing)
                colour = AppColors::isDarkAppearance() ? QStringLiteral("NDLineDark") : QStringLiteral("NDLineAqua");
        }
    }
    pen.setColor(NetworkDiagramSettings::color(colour, printing));
    // Qt measures dashes in pen widths, so dividing by the width keeps their length fixed: for a 2
    // wide pen 7 / 2 = 3.5 units, which is again 7 on the canvas.
    if (type == ConnectType::groupToChild)
        pen.setDashPattern({7.0 / pen.widthF(), 7.0 / pen.widthF()});
    else if (type == ConnectType::indirectRelation)
        pen.setDashPattern({5.0 / pen.widthF(), 3.0 / pen.widthF()});
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawPath(path());
}

// ---- NetworkDiagramConnectOrganizer ----

NetworkDiagramConnectOrganizer::NetworkDiagramConnectOrganizer(NetworkDiagramOrganizer *owner) : organizer(owner) {}

// Clearing the lines also walks the organizer's node list, so when an organizer is set, that list
// and its nodes must still be alive here.
NetworkDiagramConnectOrganizer::~NetworkDiagramConnectOrganizer()
{
    removeAllConnections();
    removeBand();
}

// Moves the drag's start mark from the old node to the new one; null only removes it. Setting the
// same node again leaves its mark alone. The old node is called, so it must be let go before it is
// freed.
void NetworkDiagramConnectOrganizer::setFromViewConnected(NDTaskView *view)
{
    if (m_fromViewConnected && m_fromViewConnected != view)
        m_fromViewConnected->setFocusMark(false);
    if (view && view != m_fromViewConnected)
        view->setFocusMark(true);
    m_fromViewConnected = view;
}

void NetworkDiagramConnectOrganizer::setToViewConnected(NDTaskView *view)
{
    if (m_toViewConnected && m_toViewConnected != view)
        m_toViewConnected->setFocusMark(false);
    if (view && view != m_toViewConnected)
        view->setFocusMark(true);
    m_toViewConnected = view;
}

// Deletes the lines and empties the list given, but leaves the nodes' own lists alone: the caller
// must clear those before anything reads them.
void NetworkDiagramConnectOrganizer::clearList(QList<NetworkDiagramConnect *> &list)
{
    // Last added first: the scene then takes each from the end of its list instead of searching it.
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
        NetworkDiagramConnect *connect = list.at(i);
        if (connect->scene())
            connect->scene()->removeItem(connect);
        delete connect;
    }
    list.clear();
}

void NetworkDiagramConnectOrganizer::removeAllConnections()
{
    // This list is a copy of the map's values, so the map still holds deleted lines after the next
    // call until it is cleared as well.
    QList<NetworkDiagramConnect *> indirect = indirectConnections.values();
    clearList(indirect);
    indirectConnections.clear();
    clearList(taskGroupToChild);
    clearList(taskConnections);
    forgetNodesLines();
}

// Gives up ownership of lines on a scene, which deletes its own items. Lines on no scene, such as
// relations whose end node is missing, have no other owner and are deleted here.
void NetworkDiagramConnectOrganizer::leaveShownLinesToScene()
{
    for (NetworkDiagramConnect *connect : allConnections()) {
        if (!connect->scene())
            delete connect;
    }
    indirectConnections.clear();
    taskGroupToChild.clear();
    taskConnections.clear();
    forgetNodesLines();
}

void NetworkDiagramConnectOrganizer::forgetNodesLines()
{
    // Nodes of an earlier build may still point at their lines until they are freed.
    if (organizer) {
        for (NDTaskView *view : std::as_const(organizer->taskViews)) {
            view->fromConnections.clear();
            view->toConnections.clear();
        }
    }
}

QList<NetworkDiagramConnect *> NetworkDiagramConnectOrganizer::allConnections() const
{
    QList<NetworkDiagramConnect *> all = indirectConnections.values();
    all += taskGroupToChild;
    all += taskConnections;
    return all;
}

// Climbs the father identifiers to the nearest drawn node, not counting the view itself. If hidden
// task 7 lies in hidden group 5 inside shown group 2, the answer is the node of 2. It is null at
// the top level (-1) or when a father has no node.
NDTaskView *NetworkDiagramConnectOrganizer::shownAncestor(NDTaskView *view) const
{
    const Project *p = organizer ? organizer->project() : nullptr;
    const TaskProtocolMTG *task = view ? view->task() : nullptr;
    // Fathers already visited end the climb, so a loop in the father identifiers cannot run
    // forever.
    QSet<qint64> seen;
    while (p && task && task->father() != -1 && !seen.contains(task->father())) {
        seen.insert(task->father());
        NDTaskView *parent = organizer->taskIDViews.value(task->father());
        if (!parent)
            return nullptr;
        if (parent->drawing())
            return parent;
        task = parent->task();
    }
    return nullptr;
}

// Detaches a line from both ends and the scene, then deletes it. The organizer's own container is
// not touched, so the caller has to take the pointer out there. Ends must be null or alive.
void NetworkDiagramConnectOrganizer::dropLine(NetworkDiagramConnect *connect)
{
    for (NDTaskView *end : {connect->fromView, connect->toView}) {
        if (end) {
            end->fromConnections.removeOne(connect);
            end->toConnections.removeOne(connect);
        }
    }
    if (connect->scene())
        connect->scene()->removeItem(connect);
    delete connect;
}

// The identifier must lead back to this very node: one left from an earlier build, whose task is
// now shown by another node, does not count.
bool NetworkDiagramConnectOrganizer::isShownNode(const NDTaskView *view) const
{
    return view && view->drawing() && view->viewID() && organizer
           && organizer->taskIDViews.value(*view->viewID()) == view;
}

// Deletes the lines the predicate accepts and removes them from their container in the same pass.
// The predicate runs while the line and its ends are still intact.
void NetworkDiagramConnectOrganizer::dropLinesWhere(const std::function<bool(const NetworkDiagramConnect *)> &goes)
{
    auto drop = [&](QList<NetworkDiagramConnect *> &list) {
        list.removeIf([&](NetworkDiagramConnect *connect) {
            if (!goes(connect))
                return false;
            dropLine(connect);
            return true;
        });
    };
    drop(taskConnections);
    drop(taskGroupToChild);
    for (auto it = indirectConnections.begin(); it != indirectConnections.end();) {
        if (goes(*it)) {
            dropLine(*it);
            it = indirectConnections.erase(it);
        } else {
            ++it;
        }
    }
}

void NetworkDiagramConnectOrganizer::dropLinesOf(NDTaskView *view)
{
    dropLinesWhere([view](const NetworkDiagramConnect *connect) {
        return connect->fromView == view || connect->toView == view;
    });
}

void NetworkDiagramConnectOrganizer::dropLinesOffTheDiagram()
{
    // A relation line may lack its end (a damaged file); every other end must be a shown node.
    dropLinesWhere([this](const NetworkDiagramConnect *connect) {
        return !isShownNode(connect->fromView)
               || (connect->toView ? !isShownNode(connect->toView) : connect->type != ConnectType::relation);
    });
}

void NetworkDiagramConnectOrganizer::drawRelationConnections()
{
    // Lines of relations still drawn are kept, so that a rebuild after one edit changes little on
    // the canvas; what is left over at the end goes.
    // The nodes were framed anew, moving their lines: those that go leave the canvas each at once.
    if (organizer && organizer->diagramView)
        organizer->diagramView->settleIndex();
    // Earlier lines by relation identifier. Those taken out below are reused, and the remainder
    // belongs to relations no longer drawn. A second line for the same relation is dropped at
    // once.
    QHash<qint64, NetworkDiagramConnect *> spare;
    for (NetworkDiagramConnect *connect : std::as_const(taskConnections)) {
        if (connect->relationID && !spare.contains(*connect->relationID))
            spare.insert(*connect->relationID, connect);
        else
            dropLine(connect);
    }
    taskConnections.clear();
    {
        QList<NetworkDiagramConnect *> indirect = indirectConnections.values();
        clearList(indirect);
        indirectConnections.clear();
    }
    auto dropSpare = [&] {
        for (NetworkDiagramConnect *connect : std::as_const(spare))
            dropLine(connect);
    };
    if (!organizer) {
        dropSpare();
        return;
    }
    // This also removes the group lines from the nodes' lists; drawGroupConnections adds them
    // again, so it has to run afterwards.
    for (NDTaskView *view : std::as_const(organizer->taskViews)) {
        view->fromConnections.clear();
        view->toConnections.clear();
    }
    QGraphicsScene *canvas = organizer->diagramView;
    // Adds at most one dashed line per ordered pair of nodes. If task 3 precedes hidden tasks 8
    // and 9, both inside shown group 5, the key "3 5" occurs twice and one line is made. A
    // relation that would join a node to itself is skipped.
    auto addIndirect = [&](NDTaskView *from, NDTaskView *to) {
        if (!drawingIndirectConnections || !from || !to || from == to)
            return;
        const QString key = QStringLiteral("%1 %2").arg(*from->viewID()).arg(*to->viewID());
        if (indirectConnections.contains(key))
            return;
        auto *connect = new NetworkDiagramConnect(organizer, ConnectType::indirectRelation);
        connect->fromView = from;
        connect->toView = to;
        from->fromConnections.append(connect);
        to->toConnections.append(connect);
        indirectConnections.insert(key, connect);
        // Routed before it joins the canvas, so the scene first sees it with its real bounds and
        // not an empty rectangle.
        connect->updatePath();
        if (canvas)
            canvas->addItem(connect);
    };
    for (NDTaskView *source : std::as_const(organizer->taskViews)) {
        // A cancelled build takes every line away afterwards.
        if (!organizer->buildGoesOn())
            break;
        const TaskProtocolMTG *task = source->task();
        if (!task)
            continue;
        for (const Relation *relation : task->fromMeRelationsObjectsArray()) {
            NDTaskView *target = organizer->taskIDViews.value(relation->to());
            if (source->drawing()) {
                // A missing end node still yields a line, kept in the list but off the canvas. A
                // hidden end leads to an indirect line to its shown ancestor instead.
                if (!target || target->drawing()) {
                    NetworkDiagramConnect *connect = spare.take(relation->uniqueID());
                    if (!connect)
                        connect = new NetworkDiagramConnect(organizer, ConnectType::relation);
                    connect->relationID = relation->uniqueID();
                    connect->fromView = source;
                    connect->toView = target;
                    // A reused line loses its earlier selection; whoever restores the nodes'
                    // selection has to mark the lines again.
                    connect->selected = false;
                    taskConnections.append(connect);
                    source->fromConnections.append(connect);
                    if (target) {
                        target->toConnections.append(connect);
                        connect->updatePath();
                        if (canvas && connect->scene() != canvas)
                            canvas->addItem(connect);
                        // updatePath repaints only when the route changed, while the selection or
                        // critical state may differ on an unmoved line.
                        connect->update();
                    } else if (connect->scene()) {
                        connect->scene()->removeItem(connect);
                    }
                } else {
                    addIndirect(source, shownAncestor(target));
                }
                continue;
            }
            // A hidden start: the line, if any, runs between the shown ancestors.
            if (!target || !target->drawing())
                continue;
            addIndirect(shownAncestor(source), target);
        }
    }
    for (NetworkDiagramConnect *connect : std::as_const(spare)) {
        // Its ends' lists were cleared above: only the canvas still holds it.
        connect->fromView = connect->toView = nullptr;
        dropLine(connect);
    }
}

// Joins each shown group to its shown children, reusing earlier lines by group and child. A child
// that follows another task with the same father gets no line: with 5 and 6 in group 4 and a
// relation from 5 to 6, only 4 to 5 is drawn.
void NetworkDiagramConnectOrganizer::drawGroupConnections()
{
    if (organizer && organizer->diagramView)
        organizer->diagramView->settleIndex();
    QHash<std::pair<qint64, qint64>, NetworkDiagramConnect *> spare;
    for (NetworkDiagramConnect *connect : std::as_const(taskGroupToChild)) {
        // A missing end or identifier becomes -1, and such a line is dropped instead of reused.
        // Each line in the spare table therefore has both ends, which the reuse step below relies
        // on without checking.
        const auto key = std::pair(connect->fromView && connect->fromView->viewID() ? *connect->fromView->viewID() : -1,
                                   connect->toView && connect->toView->viewID() ? *connect->toView->viewID() : -1);
        if (key.first != -1 && key.second != -1 && !spare.contains(key))
            spare.insert(key, connect);
        else
            dropLine(connect);
    }
    taskGroupToChild.clear();
    // Here the ends are kept, unlike in the relation pass, because the nodes' lists may still hold
    // these lines and dropLine has to remove them.
    auto dropSpare = [&] {
        for (NetworkDiagramConnect *connect : std::as_const(spare))
            dropLine(connect);
    };
    Project *p = organizer ? organizer->project() : nullptr;
    if (!drawingGroupToChild || !p) {
        dropSpare();
        return;
    }
    QGraphicsScene *canvas = organizer->diagramView;
    for (NDTaskView *groupView : std::as_const(organizer->taskViews)) {
        if (!organizer->buildGoesOn())
            break;
        if (!groupView->drawing())
            continue;
        const auto *group = dynamic_cast<const Group *>(groupView->task());
        if (!group)
            continue;
        // The children in outline order, so that the lines come out the same on every build.
        for (TaskProtocolMTG *child : p->tasksSortedByPosition(group->allChildren().values())) {
            NDTaskView *childView = organizer->taskIDViews.value(child->uniqueID());
            if (!childView || !childView->drawing())
                continue;
            bool fromSibling = false;
            for (const Relation *incoming : child->toMeRelationsObjectsArray()) {
                const TaskProtocolMTG *predecessor = p->taskFromID(incoming->from());
                if (predecessor && predecessor->father() == child->father()) {
                    fromSibling = true;
                    break;
                }
            }
            if (fromSibling)
                continue;
            NetworkDiagramConnect *connect = spare.take({*groupView->viewID(), *childView->viewID()});
            if (connect) {
                // Still on the lists of ends that may be other nodes now.
                for (NDTaskView *end : {connect->fromView, connect->toView}) {
                    end->fromConnections.removeOne(connect);
                    end->toConnections.removeOne(connect);
                }
            } else {
                connect = new NetworkDiagramConnect(organizer, ConnectType::groupToChild);
            }
            connect->fromView = groupView;
            connect->toView = childView;
            connect->selected = false;
            taskGroupToChild.append(connect);
            groupView->fromConnections.append(connect);
            childView->toConnections.append(connect);
            connect->updatePath();
            if (canvas && connect->scene() != canvas)
                canvas->addItem(connect);
            connect->update();
        }
    }
    dropSpare();
}

void NetworkDiagramConnectOrganizer::redrawAllLayers()
{
    for (NetworkDiagramConnect *connect : allConnections())
        connect->update();
}

// Called with canvas coordinates as the pointer moves. Over empty canvas the target is cleared;
// over another node it becomes that node.
void NetworkDiagramConnectOrganizer::dragTo(QPointF point)
{
    if (!organizer)
        return;
    NDTaskView *under = nullptr;
    for (NDTaskView *view : std::as_const(organizer->taskViews)) {
        // The whole frame counts as the node, including the corners outside a milestone's or
        // group's outline. The first match in list order wins.
        if (view->drawing() && view->scene() && view->frame().adjusted(0, 0, 0.001, 0.001).contains(point)) {
            under = view;
            break;
        }
    }
    // Once the pointer has left the start node the drag draws, even back over the start node.
    if (m_fromViewConnected && under != m_fromViewConnected)
        drawingNew = true;
    // Over the start node the target keeps its last value.
    if (under != m_fromViewConnected && under != m_toViewConnected)
        setToViewConnected(under);
    drawNewConnection(point);
}

void NetworkDiagramConnectOrganizer::removeBand()
{
    if (!m_band)
        return;
    if (m_band->scene())
        m_band->scene()->removeItem(m_band);
    delete m_band;
    m_band = nullptr;
}

// Shows the rubber band from the start node's centre to the target's centre, or to the pointer
// while there is no target. Without a start node, or before the pointer has left it, the band is
// removed.
void NetworkDiagramConnectOrganizer::drawNewConnection(QPointF pointer)
{
    if (!drawingNew || !m_fromViewConnected) {
        drawingNew = false;
        removeBand();
        return;
    }
    if (!m_band) {
        m_band = new QGraphicsPathItem;
        m_band->setZValue(kBandZ);
        m_band->setAcceptedMouseButtons(Qt::NoButton);
        m_band->setBrush(Qt::NoBrush);
        m_band->setPen(QPen(NetworkDiagramSettings::color(QStringLiteral("NDLine")), 2.0));
    }
    QPainterPath path;
    path.moveTo(m_fromViewConnected->frame().center());
    path.lineTo(m_toViewConnected ? m_toViewConnected->frame().center() : pointer);
    m_band->setPath(path);
    if (!m_band->scene() && organizer && organizer->diagramView)
        organizer->diagramView->addItem(m_band);
}

// Ends the drag: selects both ends, then links their tasks finish to start or reports why not. A
// drag without a target or without tasks at both ends makes no link. Whatever the outcome, the
// marks and band are gone afterwards.
void NetworkDiagramConnectOrganizer::finishNewConnection()
{
    m_lastRefusal.clear();
    NDTaskView *from = m_fromViewConnected;
    NDTaskView *to = m_toViewConnected;
    for (NDTaskView *end : {from, to}) {
        if (end && !end->selected()) {
            end->setSelected(true);
            end->selectionChanged();
        }
    }
    VLDocument *document = organizer ? organizer->document() : nullptr;
    Project *p = organizer ? organizer->project() : nullptr;
    const TaskProtocolMTG *predecessor = from ? from->task() : nullptr;
    const TaskProtocolMTG *successor = to ? to->task() : nullptr;
    if (p && predecessor && successor) {
        const qint64 fromID = predecessor->uniqueID();
        const qint64 toID = successor->uniqueID();
        // Judged before anything is recorded: a refused link leaves no undo step behind.
        QString reason = Relation::refusalReasonFrom(fromID, toID, kFinishToStart, document);
        // Checked only when there is no other refusal, so the more basic reason is the one shown.
        if (reason.isEmpty() && Relation::isSuchRelationExistFrom(predecessor, successor, kFinishToStart))
            reason = TQLocalized::string(QStringLiteral("These tasks are already linked."));
        if (!reason.isEmpty()) {
            m_lastRefusal = reason;
            if (AlertPanels *panels = ApplicationServices::panels()) {
                QWidget *parent = organizer->scrollView ? organizer->scrollView->window() : nullptr;
                panels->alert(parent, TQLocalized::string(QStringLiteral("The tasks cannot be linked.")),
                                          reason);
            } else {
                TQPrintLog::printLog(QStringLiteral("The tasks cannot be linked: %1").arg(reason));
            }
        } else {
            p->setBlockOperation(true);
            document->editingOrganizer()->connectFrom(fromID, toID, kFinishToStart);
            // Asked for again, since the edit may have left another project in place; the block is
            // lifted on the current one.
            if (Project *current = organizer->project())
                current->setBlockOperation(false);
            // The nodes are let go before the redraw, which may reuse or free them. The same calls
            // further down then find null and do nothing, and serve the drags that made no link.
            setFromViewConnected(nullptr);
            setToViewConnected(nullptr);
            organizer->drawTasksAndConnectsWithSavedSelected(true);
        }
    }
    setFromViewConnected(nullptr);
    setToViewConnected(nullptr);
    drawingNew = false;
    removeBand();
}

// Drops an unfinished drag without linking or selecting anything; the last refusal text stays as
// it was.
void NetworkDiagramConnectOrganizer::forgetDrag()
{
    // The nodes may stay for the next build: without their marks.
    setFromViewConnected(nullptr);
    setToViewConnected(nullptr);
    drawingNew = false;
    removeBand();
}
