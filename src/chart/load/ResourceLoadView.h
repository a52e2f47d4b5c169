#pragma once

#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

class GanttView;
class RSRow;
class ResourceScrollView;
class VLDocument;
struct Notification;

// Keeps one load row per shown resource, in the project's shown order, and sizes the load area to
// the rows: at most seven rows high, more scroll.
class RSRowsOrganizer : public QObject
{
    Q_OBJECT
public:
    static constexpr int kMaxShownRows = 7;

    explicit RSRowsOrganizer(ResourceScrollView *view);
    ~RSRowsOrganizer() override;

    ResourceScrollView *resourceView() const { return m_view; }
    VLDocument *document() const;
    const QList<RSRow *> &rows() const { return m_rows; }
    const QHash<qint64, RSRow *> &rowsToResourceIDs() const { return m_rowsToResourceIDs; }
    bool locked() const { return m_locked; }

    void addNotifications();
    void removeNotifications();

    void reDrawAllResources();
    // That resource's row refreshes its bars; an identifier without a row rebuilds them all.
    void reDrawAllResource(qint64 resourceID);
    void refreshFramesInAllRows();
    void refreshResourceLabelPositions();
    // Sizes the load area (and through the view, the chart's inset and the table's strip) by the rows.
    void resetParentHeadersFrames();
    void removeResourceWithID(qint64 resourceID);

    // The load area's height for this many rows.
    static int areaHeightForRows(qsizetype rows);

    void refreshLockAllDrawNotificationFired(const Notification &notification);
    void resourceReDrawNotificationUsed(const Notification &notification);
    void resourceReDrawAllViewNotificationUsed(const Notification &notification);

private:
    void dropRows();

    ResourceScrollView *m_view;
    bool m_locked = false;
    QList<RSRow *> m_rows;
    QHash<qint64, RSRow *> m_rowsToResourceIDs;
};

// The load area under the time scale: the rows on their own scene, following the chart horizontally
// and scrolling vertically by itself when more than seven rows are shown.
class ResourceScrollView : public QGraphicsView
{
    Q_OBJECT
public:
    ResourceScrollView(VLDocument *document, QWidget *parent = nullptr);
    ~ResourceScrollView() override;

    VLDocument *document() const { return m_document; }
    GanttView *ganttView() const { return m_canvas; }
    void setGanttView(GanttView *canvas) { m_canvas = canvas; }
    RSRowsOrganizer *rowOrganizer() const { return m_keeper; }
    QGraphicsScene *rowsScene() { return &m_scene; }
    // The widget bar clicks show their popover from.
    QWidget *popoverViewController() const { return m_popoverView; }
    void setPopoverViewController(QWidget *view) { m_popoverView = view; }

    void reDrawAllResources();
    void refreshFramesOfViewsInResourceView();

    double offsetX() const { return m_offset.x(); }
    void setOffsetX(double x);
    double offsetY() const { return m_offset.y(); }
    void setOffsetY(double y);
    // The rows' content height and the area's height, as the keeper last sized them.
    double contentHeight() const { return m_contentHeight; }
    int areaHeight() const { return m_areaHeight; }
    void setAreaSize(int areaHeight, double contentHeight);

signals:
    // The area's height changed: the header, the chart's inset and the table's strip follow.
    void areaHeightChanged(int height);
    // A horizontal wheel over the area: the chart scrolls by this much.
    void scrollRequested(double dx);

protected:
    void wheelEvent(QWheelEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void applyOffset();

    VLDocument *m_document;
    GanttView *m_canvas = nullptr;
    QGraphicsScene m_scene;
    RSRowsOrganizer *m_keeper;
    QPointer<QWidget> m_popoverView;
    QPointF m_offset;
    double m_contentHeight = 0.0;
    int m_areaHeight = 0;
};

// The strip the table shows beside the load rows, in the load area's colour.
class TQTableResourcesView : public QWidget
{
    Q_OBJECT
public:
    explicit TQTableResourcesView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
