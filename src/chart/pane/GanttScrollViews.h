#pragma once

#include <QObject>
#include <QPointF>
#include <QWidget>

#include <optional>

class GanttView;
class GanttHeaderView;
class ResourceScrollView;
class QWheelEvent;
class VLDocument;

// The header area over the chart: the 34-point time scale on top of the resource-load rows, both
// following the chart horizontally; a horizontal swipe over it scrolls the chart.
class GanttHeaderScrollView : public QWidget
{
    Q_OBJECT
public:
    GanttHeaderScrollView(VLDocument *document, QWidget *parent = nullptr);

    GanttHeaderView *headerView() const { return m_headerView; }
    ResourceScrollView *resourceView() const { return m_resourceView; }
    // 34 plus the load rows' area.
    int areaHeight() const;
    double offsetX() const;
    void setOffsetX(double x);

signals:
    void scrollRequested(double dx);
    void areaHeightChanged(int height);

private:
    GanttHeaderView *m_headerView = nullptr;
    ResourceScrollView *m_resourceView = nullptr;
};

// The chart's scrolling: keeps the header area level with the chart horizontally (both ways), the
// row labels laid out for what is in view, and turns Alt or Ctrl with the wheel into zoom.
class GanttScrollView : public QObject
{
    Q_OBJECT
public:
    GanttScrollView(GanttView *canvas, GanttHeaderScrollView *header, QObject *parent = nullptr);

    GanttView *ganttView() const { return m_canvas; }
    GanttHeaderScrollView *headerScrollView() const { return m_header; }

    // The scale change a wheel event asks for: -2 per notch (120 units) with Alt or Ctrl held; an empty
    // answer scrolls as usual. A zoom modifier with no vertical step answers 0: neither zoom nor scroll.
    static std::optional<double> zoomDeltaForWheel(const QWheelEvent *event);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void chartScrolled(QPointF offset);
    void chartResized();

    GanttView *m_canvas;
    GanttHeaderScrollView *m_header;
    QPointF m_lastOffset;
};
