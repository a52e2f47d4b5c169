// Zoom steps, the touchpad pinch and the header menu's time modes, each keeping one date in place.
#include "chart/pane/GanttView.h"

#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/axis/CurrentTimeDashLineView.h"
#include "chart/axis/DrawingNetForProject.h"
#include "model/ProjectSettings.h"
#include "platform/NotificationCenter.h"

#include <QNativeGestureEvent>
#include <QTimer>

#include <algorithm>
#include <cmath>

quint64 GanttView::timeModeForPixelsPerHour(double pixelsPerHour)
{
    if (pixelsPerHour <= 0.6)
        return kTimeModeYear;
    if (pixelsPerHour < 3.5)
        return kTimeModeMonth;
    if (pixelsPerHour < 11.1)
        return kTimeModeWeek;
    return kTimeModeDay;
}

// Moves at most one mode per call: from day, 0.5 gives week, and later calls at that value give
// month, then year. At 11.5 both day and week stay as they are.
quint64 GanttView::pinchTimeMode(quint64 currentMode, float pixelsPerHour)
{
    // Two thresholds per boundary, so that a pinch hovering at one does not flip the axis to and fro.
    switch (currentMode) {
    case kTimeModeDay:
        return pixelsPerHour < 11.1f ? kTimeModeWeek : currentMode;
    case kTimeModeWeek:
        if (pixelsPerHour > 12.3f)
            return kTimeModeDay;
        return pixelsPerHour < 3.5f ? kTimeModeMonth : currentMode;
    case kTimeModeMonth:
        if (pixelsPerHour > 3.6f)
            return kTimeModeWeek;
        return pixelsPerHour < 0.6f ? kTimeModeYear : currentMode;
    case kTimeModeYear:
        return pixelsPerHour > 0.7f ? kTimeModeMonth : currentMode;
    default:
        return currentMode;
    }
}

// Scales run against pixels per hour, which is 720 / scale: week's 200 gives 3.6 and year's 3600
// gives 0.2. Day and unlisted modes share the default.
float GanttView::fixedScaleForTimeMode(quint64 timeMode)
{
    switch (timeMode) {
    case kTimeModeWeek:
        return 200.0f;
    case kTimeModeMonth:
        return float(720.0 / 0.7);
    case kTimeModeYear:
        return 3600.0f;
    default:
        return float(720.0 / 11.1);
    }
}

// A positive delta raises the scale and so zooms out. The date in the middle of the view is held.
void GanttView::changeHorizontalScale(double delta)
{
    ProjectSettings *own = settings();
    if (!own || !std::isfinite(delta))
        return;
    const double current = scale();
    // Pixels per hour change little per unit at large scales, so steps grow fivefold there: a
    // delta of 10 moves 1000 to 1010, but 1400 to 1450.
    const double step = current > 1300.0 ? 5.0 * delta : delta;
    const double visibleWidth = documentVisibleRect().width();
    // Must be read before the scale changes, while positions still belong to the old axis.
    const Date centre = clampedToProject(dateForPointAtGanttView(QPointF(contentOffset().x() + visibleWidth / 2.0, 0.0)));
    const double bounded = std::clamp(current + step, double(DrawingNetForProject::kMinimumScale),
                                      double(DrawingNetForProject::kMaximumScale));
    resetWidthAndDateArray();
    own->setHorizontalScale(float(bounded));
    // Taken from the bounded scale, not the requested one, so that mode and stored scale agree at
    // the limits.
    own->setTimeMode(timeModeForPixelsPerHour(720.0 / bounded));
    fillMissingViewsReDrawVerticalLinesOnAllScreen(true);
    reDrawTasksAndConnections();
    setCurrentTimeViewPositionWithTimer();
    // Kept within the canvas, as close to centring the date as that allows (near the end too).
    setContentOffset(QPointF(xForDate(centre) - visibleWidth / 2.0, contentOffset().y()));
    refreshInfoViews();
}

void GanttView::pinchBegan(QPointF scenePoint)
{
    m_currentTimeView->setVisible(false);
    // Distance of the fingers from the left edge. At x 900 with offset 600 it is 300; if the date
    // later lies at 1500, the offset becomes 1200.
    m_pinchAnchorOffset = scenePoint.x() - contentOffset().x();
    m_pinchAnchorDate = clampedToProject(dateForPointAtGanttView(scenePoint));
}

// Each event multiplies the scale the previous one stored, so the steps of a pinch compound.
void GanttView::pinchChanged(double magnification)
{
    ProjectSettings *own = settings();
    if (!own || !std::isfinite(magnification))
        return;
    const double factor = scaleFactory(magnification + 1.0);
    m_pinchLastFactor = factor;
    if (factor == 1.0)
        return;
    const float current = scale();
    const float next = DrawingNetForProject::boundedScale(float(double(current) * factor));
    const quint64 mode = pinchTimeMode(timeMode(), float(720.0 / double(next)));
    // Stored before the unchanged-scale return below, so the mode can still step on at a scale
    // limit; pinchEnded then lays the axis out.
    if (mode != timeMode())
        own->setTimeMode(mode);
    if (next == current)
        return;
    own->setHorizontalScale(next);
    fillMissingViewsReDrawVerticalLinesOnAllScreen(true);
    reDrawTasksAndConnections();
    // Only after the layout does the anchor date have its new x.
    setContentOffset(QPointF(xForDate(m_pinchAnchorDate) - m_pinchAnchorOffset, contentOffset().y()));
    setCurrentTimeViewPositionWithTimer();
    refreshInfoViews();
}

void GanttView::pinchEnded()
{
    m_pinchLastFactor = 0.0;
    fillMissingViewsReDrawVerticalLinesOnAllScreen(true);
    setContentOffset(QPointF(xForDate(m_pinchAnchorDate) - m_pinchAnchorOffset, contentOffset().y()));
    reDrawTasksAndConnections();
    setCurrentTimeViewPositionWithTimer();
    refreshInfoViews();
}

bool GanttView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::NativeGesture) {
        const auto *gesture = static_cast<QNativeGestureEvent *>(event);
        switch (gesture->gestureType()) {
        case Qt::BeginNativeGesture:
            pinchBegan(mapToScene(gesture->position().toPoint()));
            return true;
        case Qt::ZoomNativeGesture:
            pinchChanged(gesture->value());
            return true;
        case Qt::EndNativeGesture:
            pinchEnded();
            return true;
        default:
            break;
        }
    }
    // Whatever brought them into view (a scroll, a resize, rows shown), connectors that waited out
    // of view are routed before the viewport paints them.
    if (event->type() == QEvent::Paint && m_connections && m_connections->hasDeferred())
        m_connections->routeDeferred(connectorWindow());
    return QGraphicsView::viewportEvent(event);
}

void GanttView::timeModeChangedNotification(const Notification &notification)
{
    if (!notification.isForDocument(m_doc))
        return;
    bool isNumber = false;
    const qint64 mode = notification.object.toLongLong(&isNumber);
    // Negative numbers are refused before the cast to unsigned would turn them into huge modes.
    if (!isNumber || mode < 0 || mode > qint64(kTimeModeYear))
        return;
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("StartLoadingCycle"));
    // Runs in a later turn of the event loop, and not at all if the canvas is destroyed first.
    QTimer::singleShot(0, this, [this, mode] {
        ProjectSettings *own = settings();
        if (!own)
            return;
        const QPointF origin = contentOffset();
        const Date leftEdge = clampedToProject(dateForPointAtGanttView(origin));
        own->setTimeMode(quint64(mode));
        own->setHorizontalScale(fixedScaleForTimeMode(quint64(mode)));
        // Only the scale changed, so measured days need not be taken anew. The refresh sets its
        // own offset, which is replaced below.
        refreshGanttView(Notification{QStringLiteral("404"), {}, m_doc}, true);
        double x = xForDate(leftEdge);
        const double visibleWidth = documentVisibleRect().width();
        // With a canvas of 5000 and 800 visible, an x of 4500 is pulled back to 4200.
        if (canvasWidth() - x < visibleWidth)
            x = canvasWidth() - visibleWidth;
        setContentOffset(QPointF(x, origin.y()));
        if (RowOrganizerInterface *rows = m_doc->rowOrganizer())
            rows->refreshTaskInfoViewsForRect(documentVisibleRect());
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("StopLoadingCycle"));
    });
}
