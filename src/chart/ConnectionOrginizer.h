#pragma once

#include "chart/ArrowOrginizer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <memory>
#include <optional>

class ArrowView;
class ChartBarFrames;
class Relation;
class VLDocument;
struct Notification;

// Keeps one connector per drawn relation in step with the relations, the rows and the redraws.
// A relation is drawn when both its tasks have rows of some height on different lines.
class ConnectionOrginizer : public QObject
{
    Q_OBJECT
public:
    explicit ConnectionOrginizer(VLDocument *document, QObject *parent = nullptr);
    ~ConnectionOrginizer() override;

    void setBarFrames(const ChartBarFrames *frames) { m_frames = frames; }
    const ChartBarFrames *barFrames() const { return m_frames; }
    void setArrowView(ArrowView *view) { m_view = view; }

    void addNotifications();
    void removeNotifications();

    // Every relation of the shown tasks; unchanged connectors keep their paths, gone ones go.
    void reDrawAllArrowsConnections();
    // After some rows moved: the connectors of those tasks only; the others kept their ends.
    void reDrawArrowsConnectionsForTasks(const QSet<qint64> &taskIDs);
    // Routes the relation's connector again, or hides it when the relation is not to be drawn.
    void reBuildArrowDueToRelation(const Relation *relation);
    // Every connector of a task's row.
    void reBuildRowConnections(qint64 taskID);
    QList<qint64> connectedRowsIDsForRow(qint64 taskID) const;
    void removeAllConnectionsForRow(qint64 taskID);
    void removeArrowsFromInsideHiddenRows();
    void removeAllArrows();

    // The rule on screen and in print: both rows have height and lie on different lines.
    bool isDrawable(const Relation *relation) const;
    bool locked() const { return m_locked; }
    const QHash<qint64, std::shared_ptr<ArrowOrginizer>> &relationsToArrowOrginizers() const { return m_arrows; }
    // Routings done since creation (benchmarks and tests count them).
    qint64 routings() const { return m_routings; }

    void refrashLockAllDrawNotificationFired(const Notification &notification);
    void relationChangedNotificationFired(const Notification &notification);
    void relationRemovedNotificationFired(const Notification &notification);

    // Where the successor's bar takes a connector of the incoming kind (0..3: start or finish side,
    // upper or lower edge).
    QPointF pointToInCommingConnectionType(qint64 taskID, int kind) const;

private:
    struct Ends
    {
        QPointF start;
        QPointF end;
        quint64 startType = 1;
        QRectF row;
    };
    // What every connector of one redraw shares, read once.
    struct Style
    {
        QColor plain;
        QColor critical;
        bool criticalShown = false;
        double rowHeight = 30.0;
    };
    Style currentStyle() const;
    // True when the relation has a connector entry afterwards.
    bool reBuildArrow(const Relation *relation, const Style &style);
    std::optional<Ends> endsFor(const Relation *relation, const Style &style) const;
    QPointF incomingPoint(qint64 taskID, int kind, const QRectF &row, double rowHeight) const;
    double rowHeight() const;

    VLDocument *m_document = nullptr;
    const ChartBarFrames *m_frames = nullptr;
    ArrowView *m_view = nullptr;
    bool m_locked = false;
    qint64 m_routings = 0;
    QHash<qint64, std::shared_ptr<ArrowOrginizer>> m_arrows;
};
