#include "chart/bars/PGRow.h"

#include "chart/axis/ChartAxis.h"
#include "chart/rows/ChartBands.h"
#include "chart/rows/RowOrganizer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/CriticalPaths.h"
#include "model/Group.h"

#include <QGraphicsSceneMouseEvent>
#include <QPainter>

#include <cmath>

namespace {

// Labels reach this far beyond the row's content on either side; the bounding rectangle covers them.
constexpr double kLabelReach = 600.0;

} // namespace

PGRow::PGRow(VLDocument *document, RowOrganizer *rowOrganizer)
    : m_document(document), m_rowOrganizer(rowOrganizer)
{
    // Rows never overlap; caching by the view would cost a pixmap per row.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, false);
    setAcceptedMouseButtons(Qt::LeftButton);
    m_extraSeen = rowOrganizer ? rowOrganizer->extraWidth() : 0.0;
}

PGRow::~PGRow() = default;

QRectF PGRow::boundingRect() const
{
    return QRectF(-kLabelReach, 0.0, m_boundWidth + 2.0 * kLabelReach, m_height);
}

void PGRow::setTaskId(qint64 value)
{
    if (value == m_taskId)
        return;
    m_taskId = value;
    markLabelsDirty();
}

TaskProtocolMTG *PGRow::task() const
{
    if (!m_document || !m_document->project() || m_taskId < 0)
        return nullptr;
    return m_document->project()->tasks().value(m_taskId);
}

void PGRow::setRowOrganizer(RowOrganizer *value)
{
    // The width set so far stays what it was under the new keeper.
    m_width = width();
    m_rowOrganizer = value;
    m_extraSeen = value ? value->extraWidth() : 0.0;
}

double PGRow::width() const
{
    return m_rowOrganizer ? m_width + (m_rowOrganizer->extraWidth() - m_extraSeen) : m_width;
}

void PGRow::setFrame(const QRectF &frame)
{
    const double newWidth = frame.width();
    const bool boundsHold = newWidth <= m_boundWidth && newWidth * 4.0 >= m_boundWidth;
    if (frame.height() != m_height || !boundsHold) {
        prepareGeometryChange();
        if (frame.height() != m_height)
            markLabelsDirty();
        m_height = frame.height();
        if (!boundsHold)
            m_boundWidth = newWidth * 1.5;
    }
    m_width = newWidth;
    m_extraSeen = 0.0;
    if (m_rowOrganizer) {
        m_extraSeen = m_rowOrganizer->extraWidth();
        m_rowOrganizer->noteRowWidthLimit(widthLimit());
    }
    const bool moved = frame.left() != m_left || frame.top() != m_top;
    if (moved) {
        setPos(frame.topLeft());
        m_left = frame.left();
        m_top = frame.top();
    }
    // A row that kept its place and bounds hangs in its band already: widening thousands of rows
    // with the axis need not look each one's band up.
    if (m_rowOrganizer && (moved || !boundsHold || !ChartBand::of(this)))
        m_rowOrganizer->fileRow(this);
}

void PGRow::settleWidth()
{
    const QRectF placed = std::isnan(m_left) ? frame() : QRectF(m_left, m_top, width(), m_height);
    setFrame(placed);
}

bool PGRow::getPeriodForDate(OptionalDate date) const
{
    const ChartAxis *axis = m_rowOrganizer ? m_rowOrganizer->axis() : nullptr;
    if (!axis || !date)
        return false;
    // The axis clamps at its ends: a date beyond them lies in no period.
    const Date first = axis->dateForX(0.0);
    const Date last = axis->dateForX(axis->canvasWidth());
    return date->timeIntervalSinceDate(first) >= 0.0 && date->timeIntervalSinceDate(last) <= 0.0;
}

void PGRow::searchTaskWidth(const TaskProtocolMTG *task)
{
    const double pixelsPerHour = m_rowOrganizer->axis()->pixelsPerWorkingHour();
    double width = task->duration() / 3600.0 * pixelsPerHour;
    if (width == 0.0 && !task->isMileStone())
        width = 40.0;
    m_taskWidth = std::max(width, 2.0);
}

void PGRow::rowChangeTaskType(const TaskProtocolMTG *task)
{
    const int kind = task->taskType();
    if (m_taskView && m_taskView->kind() == kind)
        return;
    m_taskView = makeBarViewForKind(kind);
    m_taskKind = kind;
    update();
}

BarState PGRow::barStateFor(const TaskProtocolMTG *task) const
{
    BarState state;
    state.completed = task->completedValue();
    const Project *project = m_document->project();
    state.baselineShown = project && project->base();
    const ProjectSettings *settings = m_document->projectSettings();
    if (settings && settings->criticalPath() && settings->criticalPath()->enabled() && task->isCriticalPath()) {
        state.critical = true;
        state.criticalColor = settings->criticalPath()->color().toQColor().rgba();
    }
    state.collapsed = !task->isGroup() || task->collapsedInUI();
    return state;
}

void PGRow::taskViewObjectRedrawing(const TaskProtocolMTG *task)
{
    // A stale bar is placed first (a start off the axis keeps the old place, and is drawn anew here).
    ensureBar();
    rowChangeTaskType(task);
    const double h = m_height;
    const double x = m_distanceToTaskFromStartInPx;
    const double w = m_taskWidth;
    const double m = m_document->projectSettings() ? m_document->projectSettings()->verticalScale() * 8.0 / 10.0
                                                  : h * 0.8;
    const bool baseline = m_document->project() && m_document->project()->base();
    QRectF frame;
    switch (task->taskType()) {
    case kMileStoneKind:
        frame = QRectF(x - m / 2.0, 0.5 * h - m / 2.0, m, baseline ? m / 2.0 : m);
        break;
    case kGroupKind:
        frame = QRectF(task->duration() == 0.0 ? x - 20.0 : x, 0.2 * h, w, m_groupCollapsed ? 0.6 * h : 0.5 * h);
        break;
    default:
        frame = QRectF(x, 0.2 * h, w, baseline ? 0.3 * h : 0.6 * h);
        break;
    }
    m_taskView->setFrame(frame);
    m_taskView->drawTask(task, barStateFor(task));
    setLabelsFrame();
    update();
}

void PGRow::reDrawBaseTask(const TaskProtocolMTG *task)
{
    const Project *project = m_document->project();
    const Project *base = project ? project->base() : nullptr;
    const TaskProtocolMTG *baseTask = nullptr;
    if (base) {
        const auto found = base->allTasks().find(m_taskId);
        if (found != base->allTasks().end())
            baseTask = found->second.get();
    }
    if (!baseTask || task->isGroup() || !getPeriodForDate(baseTask->startDate())) {
        m_baseView.reset();
        return;
    }
    const ChartAxis *axis = m_rowOrganizer->axis();
    m_distanceToBaseFromStart = axis->xForDate(*baseTask->startDate());
    const double h = m_height;
    const double m = m_document->projectSettings() ? m_document->projectSettings()->verticalScale() * 8.0 / 10.0
                                                  : h * 0.8;
    const double y = 0.5 * h + 1.0;
    if (!m_baseView)
        m_baseView = std::make_unique<BaseObjectView>();
    // Drawn by the current kind: a task that was a milestone in the baseline gets a bar.
    if (task->isMileStone()) {
        m_baseView->frame = QRectF(m_distanceToBaseFromStart - m / 2.0, y, m, m / 2.0);
        m_baseView->type = 2;
    } else {
        m_baseView->frame = QRectF(m_distanceToBaseFromStart, y,
                                   baseTask->duration() / 3600.0 * axis->pixelsPerWorkingHour(), 0.3 * h + 1.0);
        m_baseView->type = 0;
    }
}

void PGRow::ensureBar() const
{
    // The row is never made const: a const reader only asks for what is due.
    if (m_barStale)
        const_cast<PGRow *>(this)->framesRefreshment();
}

void PGRow::layoutBar(const TaskProtocolMTG *task, bool relayoutLabels)
{
    m_barStale = false;
    if (!task || !m_rowOrganizer || !m_rowOrganizer->axis())
        return;
    if (!m_taskView) {
        m_taskView = makeBarViewForKind(task->taskType());
        m_taskKind = task->taskType();
    }
    // A start that lies in no period keeps the previous frames rather than a bar at a guessed place.
    if (!getPeriodForDate(task->startDate()))
        return;
    if (task->isGroup())
        m_groupCollapsed = task->collapsedInUI();
    searchTaskWidth(task);
    m_distanceToTaskFromStartInPx = m_rowOrganizer->axis()->xForDate(*task->startDate());
    reDrawBaseTask(task);
    if (relayoutLabels)
        markLabelsDirty();
    taskViewObjectRedrawing(task);
    setFrameToGroupCollapsingButtonFrame();
}

void PGRow::reDraw()
{
    markLabelsDirty();
    layoutBar(task(), true);
}

void PGRow::framesRefreshment()
{
    layoutBar(task(), false);
}

void PGRow::scaleRowRefreshment()
{
    layoutBar(task(), true);
}

QPointF PGRow::offsetToShowTask(const QRectF &visible) const
{
    ensureBar();
    if (!m_taskView)
        return visible.topLeft();
    const QRectF bar = m_taskView->frame();
    double x = visible.left();
    if (bar.left() < visible.left())
        x = bar.left() - 20.0;
    else if (bar.right() > visible.right())
        x = bar.right() - visible.width() + 20.0;
    x = std::max(x, 0.0);
    // Vertically the last tapped row is the target, not necessarily this one.
    const PGRow *tapped = m_rowOrganizer ? m_rowOrganizer->lastTappedRow() : nullptr;
    double y = visible.top();
    if (tapped) {
        const QRectF r = tapped->frame();
        if (r.bottom() + 5.0 > visible.bottom())
            y = r.bottom() - visible.height();
        else if (r.top() < visible.top() + RowOrganizer::kHeaderHeight)
            y = r.top() - RowOrganizer::kHeaderHeight;
    }
    return {x, y};
}

void PGRow::moveTaskToTheVisibleRect()
{
    const QRectF visible = m_rowOrganizer->visibleRect();
    if (visible.isNull() || !m_rowOrganizer->hooks().scrollToOffset)
        return;
    m_rowOrganizer->hooks().scrollToOffset(offsetToShowTask(visible));
}

void PGRow::setGroupCollapsed(bool collapsed)
{
    m_groupCollapsed = collapsed;
    TaskProtocolMTG *current = task();
    auto *group = dynamic_cast<Group *>(current);
    if (!group)
        return;
    group->setCollapsedInUI(collapsed);
    ensureBar();
    if (m_taskView)
        m_taskView->drawTask(current, barStateFor(current));
    update();
}

void PGRow::groupCollapseButtonPressed()
{
    if (m_groupCollapsed)
        unCollapseGroup();
    else
        collapseGroup();
}

void PGRow::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    ensureBar();
    if (m_taskKind == kGroupKind && m_groupCollapsingViewFrame.adjusted(-3, -3, 3, 3).contains(event->pos())) {
        event->accept();
        m_rowOrganizer->groupCollapsingButtonClicked(this);
        return;
    }
    if (const std::optional<MoveToTaskButton> button = moveToTaskButton();
        button && button->frame.contains(event->pos())) {
        event->accept();
        m_rowOrganizer->hooks().moveToTaskButtonPressed(this);
        return;
    }
    // Bar editing and selection belong to the chart's mouse handling.
    event->ignore();
}

void PGRow::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    ensureBar();
    if (!m_taskView)
        return;
    // The row reaches across the whole chart, its bar and labels lie in a small part of it: a page or
    // area that holds none of them draws nothing of the row.
    if (painter->hasClipping()) {
        QRectF drawn = m_clearInfoBodyView | m_taskView->frame() | m_leftViewFrame | m_rightViewFrame;
        if (m_baseView)
            drawn |= m_baseView->frame;
        drawn |= m_groupCollapsingViewFrame;
        if (const std::optional<MoveToTaskButton> button = moveToTaskButton())
            drawn |= button->frame;
        constexpr double kHandleReach = 40.0;
        drawn = QRectF(drawn.left() - kHandleReach, 0.0, drawn.width() + 2.0 * kHandleReach, m_height);
        if (!painter->clipBoundingRect().intersects(drawn))
            return;
    }
    painter->setRenderHint(QPainter::Antialiasing, true);
    if (m_baseView)
        m_baseView->paint(painter);
    m_taskView->paint(painter);
    paintLabels(painter);
    m_taskView->leftConnectView().paint(painter);
    m_taskView->rightConnectView().paint(painter);
}
