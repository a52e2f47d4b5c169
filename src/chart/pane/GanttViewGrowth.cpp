// Growth of the axis at its ends, the full refresh and the canvas' notification handlers.
#include "chart/pane/GanttView.h"

#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/axis/DrawingNetForProject.h"
#include "chart/rows/GanttGridView.h"
#include "chart/axis/WorkHoursCache.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"
#include "worktime/VLCalendar.h"

#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

// How far growth looks for a unit with working time before it takes the next one anyway.
constexpr int kGrowthSearchUnits = 400;

} // namespace

void GanttView::addPeriodToTheEnd()
{
    if (m_periodArray.empty() || m_datePeriodArray.size() < 2)
        return;
    const quint64 mode = timeMode();
    // The new period starts where the last one ends, so that no instant falls between the two; it
    // reaches to the next unit with working time, as the period builder's periods do.
    const Date start = m_datePeriodArray.last();
    Date end = DrawingNetForProject::addingUnits(mode, 1, start);
    for (int i = 0; i < kGrowthSearchUnits && !(unitHours(mode, end) > 0.0); ++i)
        end = DrawingNetForProject::addingUnits(mode, 1, end);
    // Its days are measured before the period is, on the document's own calendar.
    ensureDayCache(start, end);
    auto period = std::make_unique<Period>(m_doc);
    period->setStart(start, end, m_periodArray.back().get());
    m_dateBoundsArray.append(PGDateBound::dateBoundWithStart(start, end));
    addCaption(period.get());
    m_datePeriodArray.append(end);
    m_periodArray.push_back(std::move(period));
    storeDrawingDates({end}, false, true);
    if (m_lastLayoutTimeMode != mode) {
        redrawVerticalViewLinesInAllScreen(true);
    } else {
        // A period added at the end moves none before it: it alone is laid out, where a full redraw
        // would lay out every period of a long plan again for each one added.
        m_periodArray.back()->reDraw();
        // Its caption has its place only now; every other caption stays in its band.
        addCaption(m_periodArray.back().get());
        fitAllParentViewsToContent();
    }
    updateGrid();
}

void GanttView::addPeriodToTheBeginning()
{
    if (m_periodArray.empty() || m_datePeriodArray.size() < 2)
        return;
    const quint64 mode = timeMode();
    const Date end = m_datePeriodArray.first();
    Date start = DrawingNetForProject::addingUnits(mode, -1, end);
    for (int i = 0; i < kGrowthSearchUnits && !(unitHours(mode, start) > 0.0); ++i)
        start = DrawingNetForProject::addingUnits(mode, -1, start);
    ensureDayCache(start, end);
    auto period = std::make_unique<Period>(m_doc);
    period->setStart(start, end, nullptr);
    m_periodArray.front()->setPrePeriod(period.get());
    m_dateBoundsArray.prepend(PGDateBound::dateBoundWithStart(start, end));
    addCaption(period.get());
    m_datePeriodArray.prepend(start);
    const double addedWidth = period->widthInWorkHours() * pixelsPerWorkingHour();
    m_periodArray.insert(m_periodArray.begin(), std::move(period));
    storeDrawingDates({start}, true, false);
    for (size_t i = 1; i < m_periodArray.size(); ++i)
        m_periodArray[i]->setStart(m_datePeriodArray[qsizetype(i)], m_datePeriodArray[qsizetype(i) + 1],
                                   m_periodArray[i - 1].get());
    const QPointF offset = contentOffset();
    redrawVerticalViewLinesInAllScreen(true);
    // Every date moved right by the new period: the view follows so that what was shown stays shown.
    setContentOffset(QPointF(offset.x() + addedWidth, offset.y()));
    updateGrid();
}

void GanttView::makeRoomBefore(double x)
{
    // Printing lays out a copy that must stay as it is; a locked canvas lays everything out again
    // when the lock lifts, and asks again then.
    if (!(x < 0.0) || m_makingPDF || m_locked)
        return;
    const bool waiting = m_roomBefore < 0.0;
    m_roomBefore = std::min(m_roomBefore, x);
    // Rows ask while they are laid out: the axis grows once they are done.
    if (!waiting)
        QTimer::singleShot(0, this, &GanttView::growForRoom);
}

void GanttView::growForRoom()
{
    const double needed = -std::exchange(m_roomBefore, 0.0);
    if (!(needed > 0.0) || m_makingPDF || m_locked || !m_doc || m_periodArray.empty() || m_datePeriodArray.size() < 2)
        return;
    double added = 0.0;
    for (int i = 0; i < kGrowthSearchUnits && added < needed; ++i) {
        const double before = axisHours();
        addPeriodToTheBeginning();
        const double grown = (axisHours() - before) * pixelsPerWorkingHour();
        if (!(grown > 0.0))
            break;
        added += grown;
    }
    if (added > 0.0) {
        if (RowOrganizerInterface *keeper = m_doc->rowOrganizer())
            keeper->refreshAllRowsWithConnectionsExceptRow(-1);
    }
}

void GanttView::taskFrameChangedNotificationReceived(const Notification &notification)
{
    if (!notification.isForDocument(m_doc) || m_locked)
        return;
    const Project *project = m_doc->project();
    // A pass re-dates thousands, each of which could ask for a whole new layout (a task the filter
    // hides has no row): what they ask is gathered and answered once, at "RedatePassEnded". The row
    // keeper lays out the labels of every row it changed then too.
    if (notification.namesList()) {
        gatherPassSpan(notification.object.value<QList<qint64>>());
        return;
    }
    const qint64 taskID = notification.object.toLongLong();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshSideInfoViews"), taskID, m_doc);
    const TaskProtocolMTG *task = project ? project->taskFromID(taskID) : nullptr;
    const RowOrganizerInterface *rows = m_doc->rowOrganizer();
    const bool hasRow = task && (!rows || rows->hasRowForTask(taskID));
    const OptionalDate start = task ? task->startDate() : std::nullopt;
    const OptionalDate end = task ? task->endDate() : std::nullopt;
    if (!hasRow || !start || !getFatherPeriodForDate(*start)) {
        m_datePeriodArray.clear();
        refreshGanttView(Notification{QStringLiteral("404"), {}, m_doc});
        return;
    }
    // Only the two end periods can make the axis grow.
    auto holds = [](const Period *period, OptionalDate date) {
        return date && period->startDate() <= *date && *date < period->endDate();
    };
    const Period *first = m_periodArray.front().get();
    const Period *last = m_periodArray.back().get();
    if (first == last && holds(last, end)) {
        addPeriodToTheEnd();
    } else if (holds(first, start)) {
        addPeriodToTheBeginning();
        if (RowOrganizerInterface *keeper = m_doc->rowOrganizer())
            keeper->refreshAllRowsWithConnectionsExceptRow(taskID);
    } else if (holds(last, end)) {
        addPeriodToTheEnd();
    }
}

void GanttView::gatherPassSpan(const QList<qint64> &taskIDs)
{
    const Project *project = m_doc->project();
    const RowOrganizerInterface *rows = m_doc->rowOrganizer();
    PassSpan &span = m_passSpan;
    span.any = span.any || !taskIDs.isEmpty();
    for (const qint64 taskID : taskIDs) {
        const TaskProtocolMTG *task = project ? project->taskFromID(taskID) : nullptr;
        const OptionalDate start = task ? task->startDate() : std::nullopt;
        if (!start || (rows && !rows->hasRowForTask(taskID))) {
            span.refresh = true;
            continue;
        }
        if (!span.earliestStart || *start < *span.earliestStart) {
            span.earliestStart = start;
            span.earliestTask = taskID;
        }
        if (!span.latestStart || *start > *span.latestStart)
            span.latestStart = start;
        if (const OptionalDate end = task->endDate(); end && (!span.latestEnd || *end > *span.latestEnd))
            span.latestEnd = end;
    }
}

void GanttView::redatePassEndedNotificationReceived(const Notification &notification)
{
    if (!notification.isForDocument(m_doc))
        return;
    const PassSpan span = std::exchange(m_passSpan, PassSpan{});
    if (!span.any || m_locked || m_periodArray.empty())
        return;
    if (span.refresh || !getFatherPeriodForDate(*span.earliestStart) || !getFatherPeriodForDate(*span.latestStart)) {
        m_datePeriodArray.clear();
        refreshGanttView(Notification{QStringLiteral("404"), {}, m_doc});
        return;
    }
    // As for one task: the earliest start may need a period in front, the latest end one at the end.
    auto holds = [](const Period *period, OptionalDate date) {
        return date && period->startDate() <= *date && *date < period->endDate();
    };
    if (holds(m_periodArray.front().get(), span.earliestStart) && m_periodArray.size() > 1) {
        addPeriodToTheBeginning();
        if (RowOrganizerInterface *keeper = m_doc->rowOrganizer())
            keeper->refreshAllRowsWithConnectionsExceptRow(span.earliestTask);
    }
    if (holds(m_periodArray.back().get(), span.latestEnd))
        addPeriodToTheEnd();
}

void GanttView::refreshGanttView(const Notification &notification, bool sameCalendar)
{
    if (!notification.isForDocument(m_doc) || m_locked || !settings())
        return;
    Project *project = m_doc->project();
    if (!project)
        return;
    layOutAxisAnew(sameCalendar);
    const RowOrganizerInterface *rows = m_doc->rowOrganizer();
    if (rows && rows->rowCount() == int(project->tasks().size()))
        reDrawTasksAndConnections();
    else
        reBuildTasksAndConnections();
    setCurrentTimeViewPositionWithTimer();
    if (canvasWidth() >= 1.5 * double(width()))
        setContentOffset(settings()->position());
    else
        setContentOffset(QPointF(0.0, 0.0));
    emit axisChanged();
}

void GanttView::layOutAxisAnew(bool sameCalendar)
{
    const quint64 mode = timeMode();
    const QList<Date> range = drawingPeriod();
    // Unless only the scale changed, the calendar may have: every day is measured anew.
    ensureDayCache(DrawingNetForProject::axisFirstInstant(mode, range.first()),
                   DrawingNetForProject::axisLastInstant(mode, range.last()), !sameCalendar);
    resetWidthAndDateArray();
    storeDrawingDates(range, true, true);
    // Room asked for in front of the old axis: rows drawn on the new one ask again.
    m_roomBefore = 0.0;
    fillMissingViewsReDrawVerticalLinesOnAllScreen(true);
}

bool GanttView::layOutAxisForPlan()
{
    // An axis not laid out yet is laid out from the plan when the chart first shows.
    if (m_locked || m_makingPDF || !m_doc || !settings() || m_periodArray.empty() || m_datePeriodArray.size() < 2)
        return false;
    const Project *project = m_doc->project();
    if (!project)
        return false;
    const AxisBasis now = basisNow();
    const auto outside = [this](OptionalDate date) {
        return date && (*date < m_datePeriodArray.first() || *date >= m_datePeriodArray.last());
    };
    if (now == m_basis && !outside(project->startDate()) && !outside(project->endDate()))
        return false;
    const Date leftEdge = dateForX(contentOffset().x());
    layOutAxisAnew(now.calendar.lock() == m_basis.calendar.lock());
    setCurrentTimeViewPositionWithTimer();
    setContentOffset(QPointF(xForDate(leftEdge), contentOffset().y()));
    emit axisChanged();
    return true;
}

void GanttView::refreshLockAllDrawNotificationFired(const Notification &notification)
{
    if (!notification.isForDocument(m_doc))
        return;
    m_locked = notification.object.toBool();
}

void GanttView::refreshInfoViews()
{
    if (RowOrganizerInterface *rows = m_doc ? m_doc->rowOrganizer() : nullptr)
        rows->refreshTaskInfoViewsForRect(documentVisibleRect());
    emit axisChanged();
}

void GanttView::reBuildTasksAndConnections()
{
    if (RowOrganizerInterface *rows = m_doc ? m_doc->rowOrganizer() : nullptr) {
        rows->reBuildAllRows();
        rows->drawAllRows();
        rows->reBuildConnections();
        rows->refreshTaskInfoViewsForRect(documentVisibleRect());
    }
}

void GanttView::reDrawTasksAndConnections()
{
    if (RowOrganizerInterface *rows = m_doc ? m_doc->rowOrganizer() : nullptr) {
        rows->reDrawAllRow();
        rows->reBuildConnections();
        rows->refreshTaskInfoViewsForRect(documentVisibleRect());
    }
    updateGrid();
}

void GanttView::redrawLinesVertical()
{
    for (const auto &period : m_periodArray)
        period->reDraw();
}

void GanttView::updateGrid()
{
    m_gridView->updateStripes();
    m_periodLinesView->update();
}

void GanttView::changeEvent(QEvent *event)
{
    QGraphicsView::changeEvent(event);
    // Connectors take the colours of the new appearance.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        if (RowOrganizerInterface *rows = m_doc ? m_doc->rowOrganizer() : nullptr)
            rows->reBuildConnections();
        m_connections->reDrawAllArrowsConnections();
    }
}

void GanttView::addNotifications()
{
    // Asked again (a pane shown once more) it observes once, not once per ask.
    removeNotifications();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    QObject *owner = this;
    center.addObserver(owner, QStringLiteral("RefreshLockAllDrawNotifications"),
                       [this](const Notification &n) { refreshLockAllDrawNotificationFired(n); });
    center.addObserver(owner, QStringLiteral("ChangeTask"),
                       [this](const Notification &n) { taskFrameChangedNotificationReceived(n); });
    center.addObserver(owner, QStringLiteral("RedatePassEnded"),
                       [this](const Notification &n) { redatePassEndedNotificationReceived(n); });
    center.addObserver(owner, QStringLiteral("PDidNewTask"), [this](const Notification &n) {
        if (n.isForDocument(m_doc))
            rowNumbersChanged();
    });
    center.addObserver(owner, QStringLiteral("ReloadAllInGanttView"),
                       [this](const Notification &n) { refreshGanttView(n); });
    center.addObserver(owner, QStringLiteral("GanttViewSettingTimeMode"),
                       [this](const Notification &n) { timeModeChangedNotification(n); });
    m_connections->addNotifications();
}

void GanttView::removeNotifications()
{
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
    if (m_connections)
        m_connections->removeNotifications();
}
