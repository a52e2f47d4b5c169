#pragma once

#include "chart/axis/ChartAxis.h"
#include "chart/rows/ChartBands.h"
#include "chart/axis/Period.h"
#include "document/VLDocument.h"
#include "platform/Date.h"

#include <QDateTime>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QList>
#include <QMap>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ConnectionOrganizer;
class CurrentTimeDashLineView;
class GanttGridView;
class GanttPeriodLinesView;
struct Notification;
class VLCalendar;
struct WorkHoursCache;

// The two instants a period was made from.
struct PGDateBound
{
    Date start;
    Date end;
    static PGDateBound dateBoundWithStart(Date start, Date end) { return {start, end}; }
};

// The chart canvas of one document: a view over the scene that holds the rows, bars, connectors and
// the current-time line, laid out on the working-time axis it owns. x counts working hours only:
// pixels per working hour = 720 / the settings' horizontal scale. Captions of the axis' periods live
// in a second scene, the time-scale header's.
class GanttView : public QGraphicsView, public GanttViewInterface, public ChartAxis, public PreviewImageSource
{
    Q_OBJECT
public:
    // Attaches itself to the document as its chart (a print copy too, not only a canvas in a window).
    explicit GanttView(VLDocument *document, QWidget *parent = nullptr);
    ~GanttView() override;

    VLDocument *doc() const { return m_doc; }
    QGraphicsScene *canvasScene() { return &m_scene; }
    // The header scene the captions go into; the canvas' own one until the header hands over its.
    QGraphicsScene *timeHeaderView() const { return m_timeHeaderView; }
    void setTimeHeaderView(QGraphicsScene *header);

    // ---- configuration and layout ----
    // What the first view shows left of the first task's bar.
    static constexpr double kFirstViewMargin = 60.0;
    // `piece`, when given, is told between the stretches of the build (the axis, the rows built, drawn,
    // joined by connectors) and stops it when it answers false, the chart left unfinished for its
    // window to go; meanwhile the canvas paints nothing. False when stopped.
    bool startConfiguration(const std::function<bool()> &piece = {});
    void timerFunction();
    void fillMissingViewsReDrawVerticalLinesOnAllScreen(bool allPeriods);
    void redrawVerticalViewLinesInAllScreen(bool allPeriods);
    void resetWidthAndDateArray();
    void rowNumbersChanged();
    // The header holds the first period's caption: the chart has been configured.
    bool isConfigured() const;
    bool makingPDF() const { return m_makingPDF; }
    // Print and export: the connectors are drawn by their view instead of their paths.
    void setMakingPDF(bool value);
    bool locked() const { return m_locked; }

    // ---- time and space (-1 for an instant on no period) ----
    double xCoordinateForDateAtGanttView(Date date) const;
    double getDistanceFromStartOfProjectToDate(Date date) const;
    const Period *periodFromDate(Date date) const;
    const Period *periodFrom(double hours) const;
    // Clamped to the axis: left of it the first period's start, right of it the last period's end.
    Date dateForPointAtGanttView(QPointF point) const;
    const Period *fatherPeriodFromDate(Date date) const;
    const Period *getFatherPeriodForDate(Date date) const { return fatherPeriodFromDate(date); }
    // Working hours of the whole axis.
    double axisHours() const;

    // ChartAxis: instants off the axis are clamped to its ends.
    double xForDate(Date date) const override;
    Date dateForX(double x) const override;
    double pixelsPerWorkingHour() const override;
    double canvasWidth() const override;

    // ---- growth and refresh ----
    void addPeriodToTheEnd();
    void addPeriodToTheBeginning();
    // Something drawn reaches left of the axis to x (below 0): soon after, periods are put in front
    // until it fits, and the rows are laid out again.
    void makeRoomBefore(double x);
    void taskFrameChangedNotificationReceived(const Notification &notification);
    // The end of a re-dating pass: the axis checks what the pass's tasks need, once.
    void redatePassEndedNotificationReceived(const Notification &notification);
    // `sameCalendar`: only the scale changed, so the days measured so far still hold.
    void refreshGanttView(const Notification &notification, bool sameCalendar = false);
    // The plan given back whole (an undo, a redo) or re-dated at once (a new direction or day length)
    // may start elsewhere, work on another calendar or other hours, or reach past the axis: the axis
    // is then laid out anew, as a new window on the plan lays it out, keeping the date at the left
    // edge in view. True when it was: every bar moved, and the rows are drawn anew by the caller.
    bool layOutAxisForPlan();
    void refreshLockAllDrawNotificationFired(const Notification &notification);
    void reBuildTasksAndConnections() override;
    void reDrawTasksAndConnections() override;
    void redrawLinesVertical() override;
    void updateGrid() override;
    void addNotifications();
    void removeNotifications();

    // ---- zoom and time modes ----
    void changeHorizontalScale(double delta);
    // A touchpad pinch: began, a magnification step, ended.
    void pinchBegan(QPointF scenePoint);
    void pinchChanged(double magnification);
    void pinchEnded();
    static double scaleFactory(double scale) { return std::abs(2.0 - scale); }
    void timeModeChangedNotification(const Notification &notification);
    // The mode a zoom step chooses for pixels per working hour, and the pinch's with hysteresis.
    static quint64 timeModeForPixelsPerHour(double pixelsPerHour);
    static quint64 pinchTimeMode(quint64 currentMode, float pixelsPerHour);
    // The scale of the header menu's choice of a mode.
    static float fixedScaleForTimeMode(quint64 timeMode);

    // ---- current-time line and fitting ----
    void setCurrentTimeViewPositionWithTimer();
    CurrentTimeDashLineView *currentTimeView() const { return m_currentTimeView; }
    void fitAllParentViewsToContent() override;
    void fitAllParentViewsToContentPrint();

    // ---- grid, period lines and connectors ----
    GanttGridView *ganttGridView() const { return m_gridView; }
    GanttPeriodLinesView *ganttPeriodLinesView() const { return m_periodLinesView; }
    ConnectionOrganizer *connectionOrganizer() const { return m_connections; }

    // ---- the scroll position ----
    QPointF contentOffset() const;
    // Kept within the canvas: 0 .. canvas width minus visible width (and the same for y).
    void setContentOffset(QPointF offset);
    QRectF documentVisibleRect() const;
    std::optional<QPointF> scrollOffset() const override { return contentOffset(); }
    // The load rows' area above the chart: the rows start below it.
    void setTopContentInset(int inset);
    int topContentInset() const { return m_topInset; }

    // ---- the document's preview picture: the visible part of the chart ----
    QByteArray previewJPEG() override;
    QImage previewPicture() override;

    // ---- the axis as lists ----
    const std::vector<std::unique_ptr<Period>> &periodArray() const { return m_periodArray; }
    const QList<Date> &datePeriodArray() const { return m_datePeriodArray; }
    const QList<double> &widthsOfEveryPeriodInPixelsArray() const { return m_widths; }
    const QList<PGDateBound> &dateBoundsArray() const { return m_dateBoundsArray; }
    std::optional<quint64> lastLayoutTimeMode() const { return m_lastLayoutTimeMode; }

signals:
    // The scroll position changed: the header and the resource rows follow it.
    void contentOffsetChanged(QPointF offset);
    // The axis or the canvas size changed: the resource rows and the header lay out again.
    void axisChanged();

protected:
    bool viewportEvent(QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    ProjectSettings *settings() const;
    float scale() const;
    quint64 timeMode() const;
    double paneWidth() const;
    QList<Date> drawingPeriod();
    void storeDrawingDates(const QList<Date> &dates, bool start, bool end) const;
    void writeDrawingDates() const;
    // The day cache with every day of [from, to); `replace` builds it anew from the calendar.
    std::shared_ptr<WorkHoursCache> ensureDayCache(Date from, Date to, bool replace = false);
    double unitHours(quint64 mode, Date unitStartDate);
    Date clampedToProject(Date date) const;
    void addCaption(Period *period);
    void bandCaptions();
    void dropCaptionBands();
    void dropPeriodsFrom(size_t index);
    void clearAxis();
    // The periods anew from the plan's drawn range, rows left as they are; `sameCalendar` keeps the
    // days measured so far.
    void layOutAxisAnew(bool sameCalendar);
    void postLock(bool value);
    // Where connectors are routed at once: the visible part and a margin; null when not shown.
    QRectF connectorWindow() const;
    static constexpr double kConnectorMargin = 200.0;
    void refreshInfoViews();

    VLDocument *m_doc = nullptr;
    QGraphicsScene m_scene;
    QGraphicsScene m_ownHeader;
    QGraphicsScene *m_timeHeaderView = nullptr;
    // The captions hang in bands along x, so a paint of the header passes over the ones out of view.
    ChartBands m_captionBands{Qt::Horizontal};
    QTimer m_timer;
    QTimer m_currentTimeViewTimer;
    // The drawing dates reach the user defaults a moment after the axis last changed: a drag grows
    // it a day at a time, and every write has the settings file rewritten.
    mutable QTimer m_drawingDatesTimer;
    mutable std::optional<QDateTime> m_pendingDrawingStart;
    mutable std::optional<QDateTime> m_pendingDrawingEnd;
    bool m_locked = false;
    // What the tasks a re-dating pass moved ask of the axis, gathered while it runs.
    struct PassSpan
    {
        bool any = false;
        bool refresh = false; // a task without a row or a start: the chart is laid out anew
        OptionalDate earliestStart;
        qint64 earliestTask = -1;
        OptionalDate latestStart;
        OptionalDate latestEnd;
    };
    PassSpan m_passSpan;
    // The leftmost x asked to fit since the last growth in front; 0 when nothing waits.
    double m_roomBefore = 0.0;
    void growForRoom();
    // Adds the tasks a re-dating pass changed to that span.
    void gatherPassSpan(const QList<qint64> &taskIDs);
    bool m_makingPDF = false;
    bool m_timersStarted = false;
    // Set while startConfiguration runs, which may let events through between its pieces.
    bool m_configuring = false;
    int m_topInset = 0;
    std::optional<quint64> m_lastLayoutTimeMode;
    // What of the plan and its settings the axis was laid out from. Growth at either end leaves it:
    // a new window lays its axis out from these alone.
    struct AxisBasis
    {
        OptionalDate projectStart;
        std::weak_ptr<VLCalendar> calendar;
        QMap<int, double> unitLengths;
        bool operator==(const AxisBasis &other) const;
    };
    AxisBasis basisNow() const;
    AxisBasis m_basis;
    QList<Date> m_datePeriodArray;
    QList<double> m_widths;
    QList<PGDateBound> m_dateBoundsArray;
    // After the scenes: periods delete their captions first.
    std::vector<std::unique_ptr<Period>> m_periodArray;
    CurrentTimeDashLineView *m_currentTimeView = nullptr;
    GanttGridView *m_gridView = nullptr;
    GanttPeriodLinesView *m_periodLinesView = nullptr;
    ConnectionOrganizer *m_connections = nullptr;
    // The pinch under way.
    Date m_pinchAnchorDate;
    double m_pinchAnchorOffset = 0.0;
    double m_pinchLastFactor = 0.0;
};
