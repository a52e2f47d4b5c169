#pragma once

#include "chart/connectors/ArrowOrganizer.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class ArrowView;
class ChartBarFrames;
class Relation;
class TaskProtocolMTG;
class VLDocument;
struct Notification;

// Connectors set aside until they are scrolled to: relation -> the rows they span (top, bottom).
// A pass sets aside thousands on each move of a bar and each paint looks for those in view, so
// identifiers from 0 up live in flat arrays (one far beyond is hashed), and each is listed under the
// bands of the chart its span crosses: a paint looks through the bands in view only.
class DeferredConnectors
{
public:
    using Span = std::pair<double, double>;

    bool isEmpty() const { return m_count == 0; }
    qsizetype size() const { return m_count; }
    bool contains(qint64 id) const
    {
        if (id >= 0 && id < qint64(m_flags.size()))
            return m_flags[size_t(id)] != 0;
        return m_overflow.contains(id);
    }
    // `room`: how far the flat arrays may grow, a few times the connectors there are.
    void insert(qint64 id, Span span, size_t room);
    void remove(qint64 id);
    void clear();
    // Takes out those whose span reaches into [top, bottom] (all of them when `all`), in no order.
    QList<qint64> takeReaching(double top, double bottom, bool all);

private:
    static constexpr double kBandHeight = 256.0;
    static constexpr qint64 kLastBand = 4095;
    // A span across more bands than this is listed once, among the wide ones every look goes through.
    static constexpr qint64 kMostBands = 8;
    struct Bands
    {
        qint64 first = 0;
        qint64 last = 0;
        bool wide() const { return last - first >= kMostBands; }
        bool operator==(const Bands &) const = default;
    };
    static qint64 bandOf(double y);
    static Bands bandsOf(const Span &span);
    // Lists a waiting identifier under its span's bands (or among the wide ones).
    void list(qint64 id, const Span &span);
    // Lists every waiting identifier afresh, dropping the entries left by those taken or moved.
    void relist();

    std::vector<quint8> m_flags;
    std::vector<Span> m_spans;
    // Identifiers by band; an entry whose identifier no longer waits or whose span moved elsewhere is
    // dropped when its band is next looked through.
    std::vector<std::vector<qint64>> m_bands;
    std::vector<qint64> m_wide;
    size_t m_entries = 0;
    QHash<qint64, Span> m_overflow;
    qsizetype m_count = 0;
};

// Keeps one connector per drawn relation in step with the relations, the rows and the redraws.
// A relation is drawn when both its tasks have rows of some height on different lines.
class ConnectionOrganizer : public QObject
{
    Q_OBJECT
public:
    explicit ConnectionOrganizer(VLDocument *document, QObject *parent = nullptr);
    ~ConnectionOrganizer() override;

    void setBarFrames(const ChartBarFrames *frames) { m_frames = frames; }
    const ChartBarFrames *barFrames() const { return m_frames; }
    void setArrowView(ArrowView *view) { m_view = view; }
    // The part of the chart in view (scene coordinates, with a margin); unset or null: all of it.
    // Connectors that do not reach into it wait until they do or until they are read.
    void setViewWindow(std::function<QRectF()> window) { m_viewWindow = std::move(window); }

    void addNotifications();
    void removeNotifications();

    // Every relation of the shown tasks; unchanged connectors keep their paths, gone ones go.
    void reDrawAllArrowsConnections();
    // After some rows moved: the connectors of those tasks only; the others kept their ends.
    void reDrawArrowsConnectionsForTasks(const QSet<qint64> &taskIDs);
    // After bars moved along their rows (a re-dating pass; no row moved up or down): the connectors
    // of these tasks. Those out of view wait, and those already waiting go on waiting.
    void reDrawArrowsConnectionsForRedatedTasks(const QList<const TaskProtocolMTG *> &tasks);
    // Routes the waiting connectors that reach into `window` (a null window: all of them) and answers
    // their relations.
    QList<qint64> routeDeferred(const QRectF &window = {});
    bool hasDeferred() const { return !m_deferred.isEmpty(); }
    bool isDeferred(qint64 relationID) const { return m_deferred.contains(relationID); }
    // Routes the relation's connector again, or hides it when the relation is not to be drawn.
    void reBuildArrowDueToRelation(const Relation *relation);
    // Every connector of a task's row.
    void reBuildRowConnections(qint64 taskID);
    void removeArrowsFromInsideHiddenRows();
    void removeAllArrows();
    // Takes up to `count` connectors away, for a chart that goes next: a large chart's connectors then
    // go in pieces between turns of the loop rather than all at once. False once none is left.
    bool dropArrows(qsizetype count);

    // The rule on screen and in print: both rows have height and lie on different lines.
    bool isDrawable(const Relation *relation) const;
    bool locked() const { return m_locked; }
    // Every connector, the waiting ones routed first.
    const QHash<qint64, std::shared_ptr<ArrowOrganizer>> &relationsToArrowOrganizers() const;
    // The connectors as they stand, the waiting ones with the route they had (or none).
    const QHash<qint64, std::shared_ptr<ArrowOrganizer>> &arrowsAsTheyStand() const { return m_arrows; }
    // Routings done since creation (benchmarks and tests count them).
    qint64 routings() const { return m_routings; }
    // Relation notices of its document handled since creation: one per post, however often the
    // chart was asked to observe.
    qint64 relationNotices() const { return m_relationNotices; }

    void refreshLockAllDrawNotificationFired(const Notification &notification);
    void relationChangedNotificationFired(const Notification &notification);
    void relationRemovedNotificationFired(const Notification &notification);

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
    // Where the successor's bar takes a connector of the incoming kind (0..3: start or finish side,
    // upper or lower edge).
    QPointF incomingPoint(qint64 taskID, int kind, const QRectF &row, double rowHeight) const;
    double rowHeight() const;
    // Rows spanned by the relation's connector, top and bottom; nullopt when an end has no row.
    std::optional<std::pair<double, double>> spanOf(const Relation *relation) const;
    // Routes the relation's connector when it reaches into `window` (or the window is null), else
    // leaves it to wait; true when it has a connector entry afterwards.
    // `rowsKept`: no row moved since the connector was last routed, so a shown one spans the rows it
    // was routed on.
    bool reBuildArrowIn(const Relation *relation, const Style &style, const QRectF &window, bool rowsKept = false);
    QRectF viewWindow() const { return m_viewWindow ? m_viewWindow() : QRectF(); }
    // A changed relation: `rebuild` routes one still in the plan, a gone one's connector is removed.
    template<typename Rebuild>
    void relationChanged(qint64 relationID, Rebuild rebuild);
    // Every change of the waiting connectors goes through these, which keep the flags alike.
    void defer(qint64 relationID, std::pair<double, double> span);
    void undefer(qint64 relationID);
    void undeferAll();

    VLDocument *m_document = nullptr;
    const ChartBarFrames *m_frames = nullptr;
    ArrowView *m_view = nullptr;
    bool m_locked = false;
    qint64 m_routings = 0;
    qint64 m_relationNotices = 0;
    QHash<qint64, std::shared_ptr<ArrowOrganizer>> m_arrows;
    std::function<QRectF()> m_viewWindow;
    // Connectors out of view whose rows or bars changed, with the rows they spanned when set aside.
    // Rows only move in restacks, which look at every connector again.
    DeferredConnectors m_deferred;
};
