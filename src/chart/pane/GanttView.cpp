/*
 * Draws the chart canvas over a time axis measured in working hours rather than in elapsed time.
 * The axis is an ordered array of periods, each knowing its start and end in hours from the axis
 * origin; a date becomes hours through its period, and hours become pixels through the scale, with
 * the same path taken backwards for a point. Laying out the axis comes first: dates are chosen,
 * the working-hours cache is made to cover them, periods are built or redated, and only then are
 * the scene, grid, lines and rows fitted to the last period's end. Rows and connectors follow once
 * the axis stands, either in one go or in pieces between turns of the event loop. Scrolling is
 * announced by one signal, and connectors that waited out of view are routed before it is sent.
 */
#include "chart/pane/GanttView.h"

#include "chart/connectors/ArrowView.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/axis/CurrentTimeDashLineView.h"
#include "chart/rows/GanttGridView.h"
#include "chart/axis/DrawingNetForProject.h"
#include "chart/axis/WorkHoursCache.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "appearance/AppColors.h"
#include "worktime/VLCalendar.h"
#include "worktime/WorkCalendarSnapshot.h"

#include <QImage>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <utility>

// The header pointer starts at the canvas' own scene, so captions have a scene to hang in before a
// pane supplies one through setTimeHeaderView. The grid is made before the connector organizer,
// which needs the grid's arrow view.
GanttView::GanttView(VLDocument *document, QWidget *parent)
    : QGraphicsView(parent), m_doc(document), m_timeHeaderView(&m_ownHeader)
{
    setScene(&m_scene);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFrameShape(QFrame::NoFrame);
    setBackgroundBrush(AppColors::color(QStringLiteral("GanttFillColor")).toQColor());
    // The background brush covers every exposed pixel: neither the viewport nor the pane behind it
    // fills the area first. A drag repaints the whole canvas on every move.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    viewport()->setAttribute(Qt::WA_AcceptTouchEvents, true);
    // Without an index a lookup tests the scene's items one by one, but moving or rebuilding items
    // has no search tree to keep up to date.
    m_scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    m_scene.setSceneRect(0.0, 0.0, 0.0, 0.0);
    m_ownHeader.setSceneRect(0.0, 0.0, 0.0, 34.0);

    // The line stays hidden until setCurrentTimeViewPositionWithTimer finds the present on the
    // axis; before that there is no place to put it.
    m_currentTimeView = new CurrentTimeDashLineView;
    m_currentTimeView->setFrame(QRectF(0.0, 0.0, 2.0, 0.0));
    m_currentTimeView->setVisible(false);
    m_scene.addItem(m_currentTimeView);

    // Behind the rows: the grid with the connectors, then the period lines, then the present.
    m_gridView = new GanttGridView(m_doc);
    m_gridView->setZValue(-100.0);
    m_scene.addItem(m_gridView);
    // Periods lie in x order: a paint reads the few in its area, not every period of a long plan.
    m_periodLinesView = new GanttPeriodLinesView([this](double left, double right) {
        QList<double> lines;
        auto endLine = [](const std::unique_ptr<Period> &period) { return double(period->getPeriodEndLineXCoordinate()); };
        // The search finds the first end line at or right of `left`, which holds only while end
        // lines never decrease along the array. With lines at 80, 160, 240 and 320, an area from
        // 100 to 300 yields 160 and 240. The array is read at each call, so a rebuilt axis needs
        // no new callback.
        auto it = std::lower_bound(m_periodArray.cbegin(), m_periodArray.cend(), left,
                                   [&](const std::unique_ptr<Period> &period, double x) { return endLine(period) < x; });
        for (; it != m_periodArray.cend() && endLine(*it) <= right; ++it)
            lines.append(endLine(*it));
        // The loop stopped at the first line past `right`, so the periods after it were not asked
        // for their coordinate.
        return lines;
    });
    m_periodLinesView->setZValue(-50.0);
    m_scene.addItem(m_periodLinesView);
    m_connections = new ConnectionOrganizer(m_doc, this);
    m_connections->setArrowView(m_gridView->pdfArrowsView());
    m_gridView->pdfArrowsView()->setKeeper(m_connections);
    // The organizer asks for the window anew through this callback, so it gets the scroll place
    // and the print state of that moment, not those at construction.
    m_connections->setViewWindow([this] { return connectorWindow(); });

    auto follow = [this] {
        // Connectors that waited out of view are routed before they are painted.
        if (m_connections && m_connections->hasDeferred())
            m_connections->routeDeferred(connectorWindow());
        // Each scroll bar reports its own change, so a diagonal move through setContentOffset
        // emits twice: first with the new x and the old y, then with both new. Receivers must bear
        // the step between.
        emit contentOffsetChanged(contentOffset());
    };
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, follow);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, follow);

    // Tries five times a second to configure the chart until timerFunction sees it configured and
    // stops the timer.
    m_timer.setInterval(200);
    connect(&m_timer, &QTimer::timeout, this, &GanttView::timerFunction);
    // 900 * 1000 milliseconds: the present line is placed anew every 15 minutes.
    m_currentTimeViewTimer.setInterval(900 * 1000);
    connect(&m_currentTimeViewTimer, &QTimer::timeout, this, &GanttView::setCurrentTimeViewPositionWithTimer);
    // storeDrawingDates restarts this timer at each call, so a burst of axis changes is written
    // once, a second after the last of them.
    m_drawingDatesTimer.setSingleShot(true);
    m_drawingDatesTimer.setInterval(1000);
    connect(&m_drawingDatesTimer, &QTimer::timeout, this, &GanttView::writeDrawingDates);

    if (m_doc) {
        m_doc->setGanttView(this);
        m_doc->setPreviewImageSource(this);
    }
    // A stored scale or mode that the chart cannot draw (read unchecked from a file) is put in bounds.
    if (ProjectSettings *own = settings()) {
        own->setHorizontalScale(DrawingNetForProject::boundedScale(own->horizontalScale()));
        own->setTimeMode(DrawingNetForProject::boundedTimeMode(own->timeMode()));
    }
}

// Dates still waiting for the one-second timer are written here, or they would be lost with the
// canvas. The connectors go while the periods and the scene still exist. The document's pointers
// are cleared only if they still name this canvas, since another one may have registered in the
// meantime.
GanttView::~GanttView()
{
    writeDrawingDates();
    removeNotifications();
    delete m_connections;
    m_connections = nullptr;
    if (m_doc && m_doc->ganttView() == this)
        m_doc->setGanttView(nullptr);
    if (m_doc && m_doc->previewImageSource() == this)
        m_doc->setPreviewImageSource(nullptr);
    m_periodArray.clear();
    setScene(nullptr);
}

// Null brings the captions back to the canvas' own header scene. The captions are children of the
// bands, so moving the bands carries them along without touching the periods.
void GanttView::setTimeHeaderView(QGraphicsScene *header)
{
    QGraphicsScene *target = header ? header : &m_ownHeader;
    if (target == m_timeHeaderView)
        return;
    m_captionBands.forEach([target](ChartBand *band) {
        if (band->scene())
            band->scene()->removeItem(band);
        target->addItem(band);
    });
    m_timeHeaderView = target;
}

// A widget can be shown many times, but the timers are started at the first showing alone. A chart
// configured before it was shown skips the polling timer.
void GanttView::showEvent(QShowEvent *event)
{
    QGraphicsView::showEvent(event);
    if (m_timersStarted)
        return;
    m_timersStarted = true;
    m_locked = false;
    m_currentTimeViewTimer.start();
    if (!isConfigured())
        m_timer.start();
}

// ---- settings, read defensively ----

ProjectSettings *GanttView::settings() const
{
    return m_doc ? m_doc->projectSettings() : nullptr;
}

// Bounded at each read as well as in the constructor, because the setting can change later and
// pixelsPerWorkingHour divides by the result.
float GanttView::scale() const
{
    const ProjectSettings *own = settings();
    return DrawingNetForProject::boundedScale(own ? own->horizontalScale() : ProjectSettings::kDefaultHorizontalScale);
}

quint64 GanttView::timeMode() const
{
    const ProjectSettings *own = settings();
    return DrawingNetForProject::boundedTimeMode(own ? own->timeMode() : kTimeModeDay);
}

// A larger scale means a denser chart: at scale 72 a working hour takes 720 / 72 = 10 pixels, at
// scale 144 it takes 5. dateForPointAtGanttView applies the inverse, so the two must change
// together.
double GanttView::pixelsPerWorkingHour() const
{
    return 720.0 / double(scale());
}

double GanttView::paneWidth() const
{
    // A canvas that is not shown (a print copy, a test) gets no margin, as a document without a window.
    return isVisible() ? double(viewport()->width()) : 0.0;
}

QList<Date> GanttView::drawingPeriod()
{
    const ProjectSettings *own = settings();
    const VLCalendar *calendar = own && own->calendar() ? own->calendar().get() : nullptr;
    return DrawingNetForProject::requiredViewTimePeriodOfProject(m_doc ? m_doc->project() : nullptr, scale(),
                                                                  timeMode(), calendar, own, paneWidth());
}

// Keeps the chosen ends in memory and leaves the writing to writeDrawingDates. An end whose flag
// is false keeps the value already pending, so a growth at one side does not disturb the other.
void GanttView::storeDrawingDates(const QList<Date> &dates, bool start, bool end) const
{
    if (dates.isEmpty())
        return;
    if (start)
        m_pendingDrawingStart = dates.first().toQDateTime();
    if (end)
        m_pendingDrawingEnd = dates.last().toQDateTime();
    if (start || end)
        m_drawingDatesTimer.start();
}

// Runs from the timer and from the destructor. Taking each pending value out with exchange leaves
// it empty, so a second call writes nothing and an end that did not change is not written over.
void GanttView::writeDrawingDates() const
{
    m_drawingDatesTimer.stop();
    if (!m_pendingDrawingStart && !m_pendingDrawingEnd)
        return;
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    if (const std::optional<QDateTime> start = std::exchange(m_pendingDrawingStart, std::nullopt))
        defaults.setObject(*start, QStringLiteral("startDrawingDate"));
    if (const std::optional<QDateTime> end = std::exchange(m_pendingDrawingEnd, std::nullopt))
        defaults.setObject(*end, QStringLiteral("endDrawingDate"));
}

// Returns a cache that covers the asked range, or null without settings. A cache that covers it
// already is reused; `replace` or an empty cache leads to a new one; otherwise the old one is
// extended. The result is stored in the settings, where the date conversions below read it.
std::shared_ptr<WorkHoursCache> GanttView::ensureDayCache(Date from, Date to, bool replace)
{
    ProjectSettings *own = settings();
    if (!own)
        return nullptr;
    std::shared_ptr<WorkHoursCache> cache = own->dateHoursDictionary();
    if (!replace && cache && cache->covers(from, to))
        return cache;
    const WorkCalendarSnapshot calendar = WorkCalendarSnapshot::fromCalendar(own->calendar().get());
    if (replace || !cache || cache->isEmpty()) {
        // The end has the slack a growth would leave: the first day an axis grows by is there already.
        const auto days = size_t(std::max(0.0, to.timeIntervalSinceDate(from)) / 86400.0);
        cache = WorkHoursCache::build(from, to.addingTimeInterval(WorkHoursCache::growthSlackSeconds(days)), calendar);
    } else {
        // The new range is the span of both, so days already covered are not given up: a cache of
        // days 10 to 20 asked for 15 to 25 comes to span 10 to 25.
        cache = cache->extended(std::min(from, cache->firstDay()), std::max(to, cache->endOfLastDay()), calendar);
    }
    own->setDateHoursDictionary(cache);
    return cache;
}

// A year takes its nominal length from the settings, while the other modes count the calendar's
// working hours between the unit's start and the next one. A unit without working time therefore
// gives 0, and so do missing settings in those modes.
double GanttView::unitHours(quint64 mode, Date unitStartDate)
{
    if (mode == kTimeModeYear)
        return DrawingNetForProject::nominalUnitHours(kTimeModeYear, settings());
    const Date next = DrawingNetForProject::addingUnits(mode, 1, unitStartDate);
    const std::shared_ptr<WorkHoursCache> cache = ensureDayCache(unitStartDate, next);
    return cache ? cache->hoursBetween(unitStartDate, next) : 0.0;
}

// The start is tested last, so it wins if a project's start lies after its end. A missing bound
// leaves that side open.
Date GanttView::clampedToProject(Date date) const
{
    const Project *project = m_doc ? m_doc->project() : nullptr;
    if (!project)
        return date;
    if (project->endDate() && date > *project->endDate())
        date = *project->endDate();
    if (project->startDate() && date < *project->startDate())
        date = *project->startDate();
    return date;
}

void GanttView::postLock(bool value)
{
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshLockAllDrawNotifications"), value,
                                                         m_doc);
}

QRectF GanttView::connectorWindow() const
{
    // Off screen (a print copy, a hidden pane) every connector is routed at once.
    if (!isVisible() || m_makingPDF)
        return {};
    // Widened above and below but not at the sides, so connectors of rows just outside the view
    // are routed before they scroll in.
    return documentVisibleRect().adjusted(0.0, -kConnectorMargin, 0.0, kConnectorMargin);
}

// The flag is kept twice: here it turns off the connector window and configuration, and the arrow
// view needs it for its own painting. Set it through this method so that both agree.
void GanttView::setMakingPDF(bool value)
{
    m_makingPDF = value;
    m_gridView->pdfArrowsView()->setMakingPDF(value);
}

// ---- configuration ----

bool GanttView::isConfigured() const
{
    if (m_periodArray.empty())
        return false;
    // The first period stands for the whole axis: its caption reaches a scene through addCaption,
    // so a caption without a scene means the layout has not run.
    const PeriodCaptionItem *caption = m_periodArray.front()->timeBoundsLabel();
    return caption && caption->scene() != nullptr;
}

// Builds the axis, then the rows, then the connectors, and calls `piece` between the steps; a
// false answer ends the work and is returned. Without `piece` it all runs in one go. A canvas with
// no project, or one making a PDF, has nothing to build and answers true.
bool GanttView::startConfiguration(const std::function<bool()> &piece)
{
    if (m_makingPDF || !m_doc || !m_doc->project() || !settings())
        return true;
    // Between the pieces the event loop turns: a half-built chart is not painted.
    const bool painting = updatesEnabled();
    if (piece)
        setUpdatesEnabled(false);
    // Set back when the function is left by whatever path; while it is true, timerFunction stays
    // out of a build whose pieces let the event loop turn.
    const QScopedValueRollback configuring(m_configuring, true);
    bool going = true;
    const auto next = [&] {
        // Once `piece` has answered false it is not called again, and each later step is skipped
        // because `going` stays false.
        going = going && (!piece || piece());
        return going;
    };
    postLock(true);
    storeDrawingDates(drawingPeriod(), true, true);
    fillMissingViewsReDrawVerticalLinesOnAllScreen(true);
    RowOrganizerInterface *rows = m_doc->rowOrganizer();
    if (next() && isConfigured()) {
        // Rows that exist already are redrawn on the new axis; they are built from the project
        // only when there are none.
        if (rows && rows->rowCount() > 0) {
            reDrawTasksAndConnections();
        } else if (rows) {
            rows->reBuildAllRows();
            if (next())
                rows->drawAllRows();
            if (next())
                rows->reBuildConnections();
        }
        if (going)
            setCurrentTimeViewPositionWithTimer();
    }
    // The first view shows the plan from its first task on, with room for a milestone's diamond, never
    // the empty start of the axis (a stored place may belong to another scale). A selected task is
    // brought into view by the pane; a chart without rows keeps its place.
    if (going && rows && !rows->hasLastSelectedRow()) {
        // setContentOffset puts the place in bounds, so a bar that starts closer to the axis
        // origin than the margin gives a negative x and ends at 0.
        if (const std::optional<QRectF> bar = rows->firstRowBarFrame())
            setContentOffset(QPointF(bar->x() - kFirstViewMargin, contentOffset().y()));
    }
    if (going)
        emit axisChanged();
    // Reached after a stopped build too, as nothing between the two calls returns early. An early
    // return added above would leave the document's drawing locked.
    postLock(false);
    if (piece)
        setUpdatesEnabled(painting);
    return going;
}

void GanttView::timerFunction()
{
    // A chart the pane configured already needs no second run from the timer, nor one that is being
    // built in pieces: it fires between them, and would build the rest at once and then again.
    if (m_configuring)
        return;
    if (!isConfigured())
        startConfiguration();
    // If the project was not there yet the timer keeps running and tries again 200 milliseconds
    // later.
    if (isConfigured())
        m_timer.stop();
}

void GanttView::fillMissingViewsReDrawVerticalLinesOnAllScreen(bool allPeriods)
{
    redrawVerticalViewLinesInAllScreen(allPeriods);
    if (m_periodArray.empty())
        return;
    const double p = pixelsPerWorkingHour();
    // The test starts from the last period but one, so the axis goes beyond the window's edge:
    // with periods ending at 700 and 800 pixels and a window of 750, one more is still added. A
    // single period is measured itself.
    const size_t reference = m_periodArray.size() >= 2 ? m_periodArray.size() - 2 : 0;
    double right = m_periodArray[reference]->endInWorkHours() * p;
    const double visibleWidth = documentVisibleRect().width();
    // A calendar without working time adds no width: give up rather than grow for ever.
    for (int guard = 0; right < visibleWidth && guard < 1000; ++guard) {
        const double before = axisHours();
        addPeriodToTheEnd();
        right = m_periodArray.back()->endInWorkHours() * p;
        if (axisHours() <= before)
            break;
    }
}

// Hangs the caption in the band for its frame; the callback puts a band into the header scene in
// use. As a child of the band the caption joins that scene, which is what isConfigured looks for.
void GanttView::addCaption(Period *period)
{
    PeriodCaptionItem *caption = period->timeBoundsLabel();
    if (!caption)
        return;
    QGraphicsScene *header = m_timeHeaderView;
    caption->setParentItem(m_captionBands.bandFor(caption->frame(), [header](ChartBand *band) { header->addItem(band); }));
}

// After the axis moved under them (a new scale, periods added in front) captions sit in bands of their
// old places, which grew to hold them: hang each in the band of its place again.
void GanttView::bandCaptions()
{
    // Most redraws leave the captions where they were; this test spares them the rebuilding of the
    // bands.
    const bool placed = std::all_of(m_periodArray.cbegin(), m_periodArray.cend(), [this](const auto &period) {
        const PeriodCaptionItem *caption = period->timeBoundsLabel();
        return !caption || ChartBand::of(caption) == m_captionBands.existing(caption->frame());
    });
    if (placed)
        return;
    ChartBands old = std::exchange(m_captionBands, ChartBands(Qt::Horizontal));
    for (const auto &period : m_periodArray)
        addCaption(period.get());
    // Deleted only now, after addCaption has hung the captions in new bands: deleting a graphics
    // item deletes its children, so an earlier delete would take the captions with it.
    old.forEach([](ChartBand *band) { delete band; });
}

// Captions still hung in a band are deleted along with it, so the periods must be gone first, as
// in clearAxis, or have had their captions moved, as in bandCaptions.
void GanttView::dropCaptionBands()
{
    m_captionBands.forEach([](ChartBand *band) { delete band; });
    m_captionBands.forget();
}

void GanttView::dropPeriodsFrom(size_t index)
{
    if (index < m_periodArray.size())
        m_periodArray.erase(m_periodArray.begin() + qsizetype(index), m_periodArray.end());
}

// Throws away the period objects themselves, as a change of time mode needs. The next layout
// creates them anew from an empty array.
void GanttView::clearAxis()
{
    m_widths.clear();
    m_periodArray.clear();
    dropCaptionBands();
    m_datePeriodArray.clear();
    m_dateBoundsArray.clear();
}

// Empties the dates but keeps the periods. The empty date array makes the next layout choose its
// range again and give the existing period objects new dates.
void GanttView::resetWidthAndDateArray()
{
    m_widths.clear();
    m_datePeriodArray.clear();
}

// Brings the periods in line with the date array. An empty date array means the range is to be
// chosen anew; otherwise the dates stand and the periods are just redrawn, all of them or those
// the visible area concerns. Periods are reused by index, created where the array is short and
// dropped where it is too long.
void GanttView::redrawVerticalViewLinesInAllScreen(bool allPeriods)
{
    if (!m_doc || !settings())
        return;
    const quint64 mode = timeMode();
    // Per canvas: another document's chart in another mode must not rebuild this one.
    if (m_lastLayoutTimeMode != mode)
        clearAxis();
    bool redating = false;
    if (m_datePeriodArray.isEmpty()) {
        const QList<Date> range = drawingPeriod();
        storeDrawingDates(range, true, true);
        // The cache must reach from the first unit's beginning to the last unit's end before the
        // lines are computed, since their widths are read from it. The settings were checked
        // above, so it is not null here.
        const std::shared_ptr<WorkHoursCache> cache =
            ensureDayCache(DrawingNetForProject::axisFirstInstant(mode, range.first()),
                           DrawingNetForProject::axisLastInstant(mode, range.last()));
        m_widths.clear();
        DrawingNetForProject::verticalLinesWithHelpOfTimeMode(mode, scale(), range.first(), range.last(), *cache,
                                                              settings(), m_datePeriodArray, m_widths);
        m_dateBoundsArray.clear();
        redating = true;
        // Remembers what this layout was computed from, so that a later basisNow can tell whether
        // it still holds.
        m_basis = basisNow();
    }
    // Dates are bounds, one more than the periods between them: 11 dates make 10 periods. An empty
    // array gives 0 instead of -1.
    const qsizetype count = std::max<qsizetype>(0, m_datePeriodArray.size() - 1);
    const QRectF visible = documentVisibleRect();
    for (qsizetype i = 0; i < count; ++i) {
        const Date start = m_datePeriodArray[i];
        const Date end = m_datePeriodArray[i + 1];
        // Each period is given the one before it, so the loop must run from left to right: the
        // earlier period has its new dates by the time the next is set.
        Period *previous = i > 0 ? m_periodArray[size_t(i - 1)].get() : nullptr;
        if (size_t(i) >= m_periodArray.size()) {
            auto period = std::make_unique<Period>(m_doc);
            period->setStart(start, end, previous);
            m_dateBoundsArray.append(PGDateBound::dateBoundWithStart(start, end));
            addCaption(period.get());
            m_periodArray.push_back(std::move(period));
        } else if (redating) {
            m_periodArray[size_t(i)]->setStart(start, end, previous);
            m_dateBoundsArray.append(PGDateBound::dateBoundWithStart(start, end));
        } else if (allPeriods) {
            m_periodArray[size_t(i)]->reDraw();
        } else {
            m_periodArray[size_t(i)]->reDrawWithRect(visible);
        }
    }
    m_lastLayoutTimeMode = mode;
    // A shorter range than before leaves old periods at the end; they must go before the captions
    // are banded and the canvas is fitted.
    dropPeriodsFrom(size_t(count));
    bandCaptions();
    fitAllParentViewsToContent();
}

GanttView::AxisBasis GanttView::basisNow() const
{
    const Project *project = m_doc ? m_doc->project() : nullptr;
    const ProjectSettings *own = settings();
    AxisBasis basis;
    basis.projectStart = project ? project->startDate() : std::nullopt;
    if (own) {
        basis.calendar = own->calendar();
        basis.unitLengths = own->effortUnitConversions();
    }
    return basis;
}

// Calendars are compared by identity, not by content. The basis does not keep its calendar alive,
// so one that has been destroyed compares equal to having none.
bool GanttView::AxisBasis::operator==(const AxisBasis &other) const
{
    // A calendar given back by an undo is another object; one edited in place lays the axis out
    // anew itself.
    return projectStart == other.projectStart && calendar.lock() == other.calendar.lock()
        && unitLengths == other.unitLengths;
}

void GanttView::rowNumbersChanged()
{
    const RowOrganizerInterface *rows = m_doc ? m_doc->rowOrganizer() : nullptr;
    const int shown = rows ? rows->visibleRowCount() : 0;
    const float rowHeight = settings() ? settings()->verticalScale() : ProjectSettings::kDefaultVerticalScale;
    // Room for the shown rows plus 50, but never less than the viewport: 20 rows of 30 give 650,
    // which a viewport 800 high raises to 800. The width is left as the axis set it.
    const double height = std::max(double(rowHeight * float(shown)) + 50.0, double(viewport()->height()));
    QRectF frame = m_scene.sceneRect();
    frame.setHeight(height);
    m_scene.setSceneRect(frame);
    setSceneRect(frame);
}

// ---- time and space ----

double GanttView::axisHours() const
{
    return m_periodArray.empty() ? 0.0 : m_periodArray.back()->endInWorkHours();
}

// Binary search over periods in date order; null means the date lies before the axis or at or
// after the last period's next start.
const Period *GanttView::periodFromDate(Date date) const
{
    // Half-open on the next start, so that every instant of a period's last second finds it too.
    qsizetype low = 0;
    qsizetype high = qsizetype(m_periodArray.size()) - 1;
    while (low <= high) {
        const qsizetype middle = high - (high - low) / 2;
        const Period *period = m_periodArray[size_t(middle)].get();
        if (period->startDate() <= date && date < period->nextStartDate())
            return period;
        if (date >= period->nextStartDate())
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

// Differs from periodFromDate in its upper bound, which is the period's own end date. An instant
// after that end but before the next start finds nothing here, though periodFromDate would find
// it.
const Period *GanttView::fatherPeriodFromDate(Date date) const
{
    qsizetype low = 0;
    qsizetype high = qsizetype(m_periodArray.size()) - 1;
    while (low <= high) {
        const qsizetype middle = high - (high - low) / 2;
        const Period *period = m_periodArray[size_t(middle)].get();
        if (period->startDate() <= date && date < period->endDate())
            return period;
        if (date >= period->endDate())
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

// Searches by working hours. A period without working time starts and ends at the same hour and
// can never match, so with one period ending at 40, an empty one at 40 and the next from 40 to 80,
// the hour 40 finds the last of them.
const Period *GanttView::periodFrom(double hours) const
{
    if (!std::isfinite(hours))
        return nullptr;
    qsizetype low = 0;
    qsizetype high = qsizetype(m_periodArray.size()) - 1;
    while (low <= high) {
        const qsizetype middle = high - (high - low) / 2;
        const Period *period = m_periodArray[size_t(middle)].get();
        const double offset = period->distanceFromStartOfProjectInHours();
        if (offset <= hours && hours < period->endInWorkHours())
            return period;
        if (period->endInWorkHours() <= hours)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return nullptr;
}

// Hours before the date's period plus the working hours inside it, or -1 for a date off the axis.
// The cache is used if it covers the stretch, then the calendar; with neither, the period's start
// is the answer.
double GanttView::getDistanceFromStartOfProjectToDate(Date date) const
{
    const Period *period = periodFromDate(date);
    if (!period)
        return -1.0;
    const ProjectSettings *own = settings();
    const std::shared_ptr<WorkHoursCache> cache = own ? own->dateHoursDictionary() : nullptr;
    double inside = 0.0;
    if (cache && cache->covers(period->startDate(), date))
        inside = cache->hoursBetween(period->startDate(), date);
    else if (own && own->calendar())
        inside = own->calendar()->workHoursForTimePeriodWithStart(period->startDate(), date);
    // The cap keeps a date from reaching past its own period: one starting at 40 hours and 8 wide
    // gives 43 for 3 hours inside, and at most 48.
    return period->distanceFromStartOfProjectInHours() + std::min(inside, period->widthInWorkHours());
}

double GanttView::xCoordinateForDateAtGanttView(Date date) const
{
    const double x = getDistanceFromStartOfProjectToDate(date) * pixelsPerWorkingHour();
    // Scaling turns the -1 for a date off the axis into some other negative number; it is set back
    // to exactly -1, which setCurrentTimeViewPositionWithTimer compares against.
    return x < 0.0 ? -1.0 : x;
}

Date GanttView::dateForPointAtGanttView(QPointF point) const
{
    if (m_periodArray.empty()) {
        const Project *project = m_doc ? m_doc->project() : nullptr;
        return project && project->startDate() ? *project->startDate() : Date::now();
    }
    // The inverse of pixelsPerWorkingHour: at scale 72, x = 430 gives 430 * 72 / 720 = 43 hours.
    // The negated test below sends a NaN to the start of the axis along with negative values.
    const double hours = point.x() * double(scale()) / 720.0;
    // Off the axis: its nearer end, so that a bar dragged past an end stays at that end.
    if (!(hours >= 0.0))
        return m_periodArray.front()->startDate();
    const Period *period = periodFrom(hours);
    if (!period)
        return m_periodArray.back()->endDate();
    const double inside = hours - period->distanceFromStartOfProjectInHours();
    const ProjectSettings *own = settings();
    const std::shared_ptr<WorkHoursCache> cache = own ? own->dateHoursDictionary() : nullptr;
    // The cache must cover the period up to the next start, as the date sought may lie anywhere in
    // it. The result is held to the period's end date.
    if (cache && cache->covers(period->startDate(), period->nextStartDate()))
        return std::min(cache->dateAfterWorkHours(period->startDate(), inside), period->endDate());
    if (own && own->calendar()) {
        // The calendar counts in seconds, so 3 hours inside become 10800. If it finds no date the
        // period's start is returned.
        if (const OptionalDate date = own->calendar()->addWorkTimeInterval(inside * 3600.0, period->startDate(), false))
            return std::clamp(*date, period->startDate(), period->endDate());
    }
    return period->startDate();
}

// For drawing, where -1 would be a false place: dates before the axis give 0 and dates after it
// the full width. Use xCoordinateForDateAtGanttView when being off the axis must be told apart.
double GanttView::xForDate(Date date) const
{
    if (m_periodArray.empty())
        return 0.0;
    if (date < m_periodArray.front()->startDate())
        return 0.0;
    if (date >= m_periodArray.back()->nextStartDate())
        return axisHours() * pixelsPerWorkingHour();
    return std::max(0.0, xCoordinateForDateAtGanttView(date));
}

Date GanttView::dateForX(double x) const
{
    return dateForPointAtGanttView(QPointF(x, 0.0));
}

double GanttView::canvasWidth() const
{
    return m_scene.sceneRect().width();
}

// ---- scroll position ----

QPointF GanttView::contentOffset() const
{
    return QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
}

// Clamps to the scene's rectangle, so the canvas must be fitted before a new place is set. With a
// scene 2000 wide and a viewport of 800, x = 1500 becomes 1200. The lower limit of 0 on maxX and
// maxY keeps the clamp valid when the chart is smaller than the window; an infinite or NaN value
// goes to 0.
void GanttView::setContentOffset(QPointF offset)
{
    const QRectF frame = m_scene.sceneRect();
    const double maxX = std::max(0.0, frame.width() - viewport()->width());
    const double maxY = std::max(0.0, frame.height() - viewport()->height());
    const double x = std::isfinite(offset.x()) ? std::clamp(offset.x(), 0.0, maxX) : 0.0;
    const double y = std::isfinite(offset.y()) ? std::clamp(offset.y(), 0.0, maxY) : 0.0;
    horizontalScrollBar()->setValue(int(std::lround(x)));
    verticalScrollBar()->setValue(int(std::lround(y)));
}

// Takes scroll bar values for scene coordinates, which holds as long as the view has no transform;
// zooming goes through the scale setting and a new layout instead.
QRectF GanttView::documentVisibleRect() const
{
    const QPointF origin = contentOffset();
    return QRectF(origin, QSizeF(viewport()->width(), viewport()->height()));
}

// ---- current-time line and fitting ----

void GanttView::setCurrentTimeViewPositionWithTimer()
{
    const double x = xCoordinateForDateAtGanttView(Date::now());
    if (x == -1.0) {
        m_currentTimeView->setVisible(false);
        return;
    }
    m_currentTimeView->setVisible(true);
    // At a pixel ratio of 2 half a point is one device pixel; other ratios keep a full point.
    const double width = devicePixelRatioF() == 2.0 ? 0.5 : 1.0;
    m_currentTimeView->setFrame(QRectF(x, 0.0, width, m_scene.sceneRect().height()));
}

// Derives every size from the end of the last period, so it must run after the periods are set. It
// does nothing until there is an axis: with 11 dates the last period has index 9, and with fewer
// than two dates the index is negative.
void GanttView::fitAllParentViewsToContent()
{
    const qsizetype last = m_datePeriodArray.size() - 2;
    if (last < 0 || size_t(last) >= m_periodArray.size() || !settings())
        return;
    const double hours = m_periodArray[size_t(last)]->endInWorkHours();
    RowOrganizerInterface *rows = m_doc->rowOrganizer();
    const QRectF frame = DrawingNetForProject::getFrameForViewToHours(
        hours, pixelsPerWorkingHour(), rows ? rows->visibleRowCount() : 0, settings()->verticalScale(),
        QSizeF(viewport()->width(), viewport()->height()));
    // The rectangle is set on the view as well as on the scene: once a view has its own, that one
    // governs the scroll range, and changing the scene's alone would have no effect there.
    m_scene.setSceneRect(frame);
    setSceneRect(frame);
    m_ownHeader.setSceneRect(0.0, 0.0, frame.width(), 34.0);
    m_gridView->setFrame(frame);
    m_periodLinesView->setFrame(frame);
    // Only the height is taken from the frame; the line's x comes from the date and is set by
    // setCurrentTimeViewPositionWithTimer.
    QRectF line = m_currentTimeView->frame();
    line.setHeight(frame.height());
    m_currentTimeView->setFrame(line);
    // A chart without rows has nothing to widen.
    if (rows) {
        // Passes a rectangle of the first row's size set against the right edge: a canvas 2000
        // wide with a row 1500 wide gives one starting at x = 500.
        if (const std::optional<QRectF> first = rows->firstRowFrame())
            rows->makeRowsWiderToTheRightIn(
                QRectF(frame.width() - first->width(), first->y(), first->width(), first->height()));
    }
    emit axisChanged();
}

// On paper the height counts the project's tasks rather than the rows now shown: 40 tasks at a
// height of 30 give 1250. The general fit must come first, since it sets the width and would
// overwrite this height.
void GanttView::fitAllParentViewsToContentPrint()
{
    fitAllParentViewsToContent();
    if (!settings() || !m_doc->project())
        return;
    QRectF frame = m_scene.sceneRect();
    const float tasks = float(m_doc->project()->allTasks().size());
    frame.setHeight(std::max(double(settings()->verticalScale() * tasks + 50.0f), double(viewport()->height())));
    m_scene.setSceneRect(frame);
    setSceneRect(frame);
}

// Changing the margins resizes the viewport, which GanttScrollView answers by fitting the chart
// again; the early return spares that when the inset is the same. A negative inset counts as 0.
void GanttView::setTopContentInset(int inset)
{
    inset = std::max(0, inset);
    if (inset == m_topInset)
        return;
    m_topInset = inset;
    setViewportMargins(0, inset, 0, 0);
}

QByteArray GanttView::previewJPEG()
{
    return encodeJPEG(previewPicture());
}

QImage GanttView::previewPicture()
{
    // What the window shows of the chart; a canvas never shown gives its top left corner.
    QRectF source = documentVisibleRect();
    // A canvas that is hidden or barely has a size gives at most 800 by 600 from the top left
    // corner, less if the scene is smaller. A scene without area ends in a null image.
    if (source.width() < 2.0 || source.height() < 2.0 || !isVisible())
        source = QRectF(m_scene.sceneRect().topLeft(), QSizeF(std::min(800.0, m_scene.sceneRect().width()),
                                                              std::min(600.0, m_scene.sceneRect().height())));
    if (source.width() < 1.0 || source.height() < 1.0)
        return {};
    QImage image;
    if (isVisible() && source == documentVisibleRect()) {
        // Through the view's own paint, which passes over the rows and connectors out of view: the
        // scene's render visits every item of the plan and leaves a drawing record in each path.
        image = viewport()->grab().toImage();
        // A grab comes in device pixels, so at a pixel ratio of 2 it is twice as wide and high;
        // scaling brings the picture to the same size on every screen.
        if (image.size() != source.size().toSize())
            image = image.scaled(source.size().toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    } else {
        // Rendering the scene directly does not pass through the scroll handler, so connectors
        // still waiting in this area are routed first or they would be absent from the picture.
        m_connections->routeDeferred(source);
        image = QImage(source.size().toSize(), QImage::Format_RGB32);
        // A new image holds undefined pixels, and the scene does not paint the view's background
        // brush, so the colour is laid down here.
        image.fill(backgroundBrush().color());
        QPainter painter(&image);
        m_scene.render(&painter, QRectF(QPointF(), source.size()), source);
        painter.end();
    }
    return image;
}
