#pragma once

#include <QGraphicsPathItem>
#include <QHash>
#include <QPointF>
#include <QList>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class NDTaskView;
class NetworkDiagramOrganizer;
class Relation;

enum class ConnectType : int { none = 0, relation = 1, groupToChild = 2, indirectRelation = 3 };

// One line of the diagram: a relation between two shown nodes, or a dashed line from a group to a
// child. It routes itself orthogonally through the gutters of the grid and lies beneath the nodes;
// its highlight follows the selection of its end nodes. A large diagram has tens of thousands of
// them: each keeps only the corners of its route, and makes the path when painted or asked.
class NetworkDiagramConnect : public QGraphicsItem
{
public:
    explicit NetworkDiagramConnect(NetworkDiagramOrganizer *organizer, ConnectType type = ConnectType::relation);

    // The relation shown, by identifier: a replaced project never leaves it dangling.
    std::optional<qint64> relationID;
    Relation *relation() const;
    NDTaskView *fromView = nullptr;
    NDTaskView *toView = nullptr;
    NetworkDiagramOrganizer *organizer = nullptr;
    ConnectType type = ConnectType::relation;
    bool selected = false;

    // The route from `fromView` to `toView`; empty with either missing.
    QPainterPath calculatePath() const;
    void updatePath();
    // The route as last updated.
    QPainterPath path() const;
    void updateStyle();
    bool isCritical() const;

    // The route's extent and half the widest pen: what a stroked outline of the route would give for
    // these right-angled lines, without stroking it.
    QRectF boundingRect() const override;
    // The route stroked as wide as the widest line drawn.
    QPainterPath shape() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    static constexpr int kCorners = 6;
    // The corners of the route from `fromView` to `toView`; false with either missing.
    bool route(QPointF (&corners)[kCorners]) const;
    static QPainterPath pathThrough(const QPointF (&corners)[kCorners]);
    QPointF m_corners[kCorners];
    bool m_routed = false;
};

// The keeper of every line of one canvas: it rebuilds them from the relations and the groups, and
// runs the drag that links two nodes with a finish-to-start relation.
class NetworkDiagramConnectOrganizer
{
public:
    explicit NetworkDiagramConnectOrganizer(NetworkDiagramOrganizer *organizer);
    ~NetworkDiagramConnectOrganizer();

    QList<NetworkDiagramConnect *> taskConnections;
    QList<NetworkDiagramConnect *> taskGroupToChild;
    QHash<QString, NetworkDiagramConnect *> indirectConnections;
    NetworkDiagramOrganizer *organizer = nullptr;
    bool drawingGroupToChild = true;
    bool drawingIndirectConnections = false;
    bool drawingNew = false;

    NDTaskView *fromViewConnected() const { return m_fromViewConnected; }
    void setFromViewConnected(NDTaskView *view);
    NDTaskView *toViewConnected() const { return m_toViewConnected; }
    void setToViewConnected(NDTaskView *view);

    void drawRelationConnections();
    void drawGroupConnections();
    // Takes every line off the canvas and frees it.
    void removeAllConnections();
    // For the diagram's end: lines on the canvas are left for the canvas to free along with it, which
    // it does in one pass, where taking each off on its own costs a search of all its items; the rest
    // go now.
    void leaveShownLinesToScene();
    void redrawAllLayers();
    QList<NetworkDiagramConnect *> allConnections() const;

    // One step of a connect drag at a canvas point.
    void dragTo(QPointF point);
    void drawNewConnection(QPointF pointer);
    void finishNewConnection();
    // Why the last drag made no relation; empty when it made one or was not refused.
    QString lastRefusal() const { return m_lastRefusal; }
    QGraphicsPathItem *rubberBand() const { return m_band; }
    // A rebuild took the nodes of a drag under way away.
    void forgetDrag();
    // A node goes: so do its lines.
    void dropLinesOf(NDTaskView *view);
    // After the nodes were rebuilt: the lines whose ends are no longer shown go.
    void dropLinesOffTheDiagram();

private:
    void clearList(QList<NetworkDiagramConnect *> &list);
    // Empties every node's lists of its lines, once the lines went.
    void forgetNodesLines();
    // Off the canvas, off its ends' lists, freed.
    void dropLine(NetworkDiagramConnect *connect);
    bool isShownNode(const NDTaskView *view) const;
    void dropLinesWhere(const std::function<bool(const NetworkDiagramConnect *)> &goes);
    void removeBand();
    NDTaskView *shownAncestor(NDTaskView *view) const;

    NDTaskView *m_fromViewConnected = nullptr;
    NDTaskView *m_toViewConnected = nullptr;
    QGraphicsPathItem *m_band = nullptr;
    QString m_lastRefusal;
};
