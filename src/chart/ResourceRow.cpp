/*
 * Draws one resource's load as a row with a label and a bar per period, and opens a popover for a
 * pressed bar. The row keeps only the resource's id and looks it up through the keeper's document
 * each time, so a resource that has gone shows up as null. elementsBuilding makes the bars anew,
 * elementsRefresh reuses them, and frameReDrawing only lays them out again. All three end in the
 * bar's formFrameToPeriod, which needs the period, the axis and the resource to be there first.
 */
#include "chart/ResourceRow.h"

#include "chart/ChartAxis.h"
#include "chart/GantView.h"
#include "chart/ResourceLoadView.h"
#include "model/Project.h"
#include "model/ResorceProtocolGSME.h"
#include "platform/Localized.h"
#include "scheduling/TaskProtocol.h"
#include "ui/controls/AppColors.h"
#include "ui/controls/AppFonts.h"

#include <QGraphicsSceneMouseEvent>
#include <QGraphicsView>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

// ---- the popover ----

ResourceAssignmentInfoController::ResourceAssignmentInfoController(VLDocument *document,
                                                                   const ResorceProtocolGSME *resource,
                                                                   const TMTimePeriod &period, QWidget *parent)
    : QFrame(parent, Qt::Popup)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    // Appended even when there is no resource, so that the first line is always the title, which
    // the loop below sets in bold.
    m_lines.append(resource ? resource->title() : QString());
    // Only a resource that is not a work resource gets the plain number; a null one takes the
    // percent form too. Six significant digits are kept.
    const QString units = resource && !resource->isWorkResource()
                              ? QString::number(period.unitsSumValue(), 'g', 6)
                              : QStringLiteral("%1 %").arg(period.unitsSumValue(), 0, 'g', 6);
    m_lines.append(TQLocalized::string(QStringLiteral("Units")) + QStringLiteral(": ") + units);
    const Project *project = document ? document->project() : nullptr;
    for (qint64 id : period.tasksIDs()) {
        // Ids that the project no longer resolves are left out of the list.
        const TaskProtocolMTG *task = project ? project->taskFromID(id) : nullptr;
        if (task)
            m_lines.append(task->title());
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        auto *label = new QLabel(m_lines.at(i), this);
        if (i == 0) {
            QFont bold = label->font();
            bold.setBold(true);
            label->setFont(bold);
        }
        layout->addWidget(label);
    }
}

// ---- ResourcePeriodView ----

ResourcePeriodView::ResourcePeriodView(RSRow *parentRow) : QGraphicsObject(parentRow), m_parentRow(parentRow)
{
    setAcceptedMouseButtons(Qt::LeftButton);
}

void ResourcePeriodView::formFrameToPeriod()
{
    // Qt has to be told before the size changes, or the scene goes on using the old bounds.
    prepareGeometryChange();
    const ChartAxis *axis = m_parentRow ? m_parentRow->axis() : nullptr;
    const ResorceProtocolGSME *resource = m_parentRow ? m_parentRow->resource() : nullptr;
    // With any of the three missing the bar shrinks to nothing, and paint skips it.
    if (!axis || !resource || !m_timePeriod) {
        m_size = QSizeF();
        setPos(0.0, 0.0);
        update();
        return;
    }
    const double x1 = axis->xForDate(m_timePeriod->StartDate());
    const double x2 = axis->xForDate(m_timePeriod->EndDate());
    double largest = resource->periodsForVisualDiagram().maxUnitVal();
    // Written as a negated test so that a NaN is caught as well; the division below then uses 1.
    if (!(largest > 0.0))
        largest = 1.0;
    const double units = m_timePeriod->unitsSumValue();
    // Only units above the resource's own unit count as overload; an equal value keeps the normal
    // colour.
    m_periodColor = units > resource->unit() ? AppColors::LoadedRecourceColor().toQColor()
                                             : AppColors::NormalResourceColor().toQColor();
    const double rowHeight = RSRow::kHeight;
    // The bar with the most units fills nine tenths of the row: with a largest value of 200, a
    // period of 50 units gets 0.25 * 0.9 of the row height. More than the largest or less than
    // zero is cut to that range.
    const double height = std::clamp(units / largest, 0.0, 1.0) * rowHeight * 0.9;
    // A piece of no length, or one the axis folds to nothing, draws nothing.
    m_size = QSizeF(std::max(0.0, x2 - x1), std::isfinite(height) ? height : 0.0);
    // The space left over is split evenly above and below, so bars of different heights share one
    // centre line.
    setPos(x1, (rowHeight - m_size.height()) / 2.0);
    update();
}

void ResourcePeriodView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (m_size.width() <= 0.0 || m_size.height() <= 0.0)
        return;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(), m_size), 2.0, 2.0);
    painter->fillPath(path, m_periodColor);
    painter->restore();
}

void ResourcePeriodView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // In a graphics view the event's widget is the viewport, so its parent is the view that was
    // pressed. Without one, m_viewController stands in.
    QWidget *view = event->widget() ? event->widget()->parentWidget() : nullptr;
    if (!view)
        view = m_viewController;
    QPoint point = event->screenPos();
    if (view)
        point = view->mapFromGlobal(event->screenPos());
    setPopoverFromPoint(point, view);
    // Accepted even if no popover opened, so the press does not pass to an item beneath.
    event->accept();
}

void ResourcePeriodView::setPopoverFromPoint(QPoint point, QWidget *view)
{
    // The controller is dropped when its popover closes, so the next click opens a new one.
    if (m_info) {
        m_info->close();
        return;
    }
    // Without a view to show it from there is nothing to hold either.
    if (!m_timePeriod || !m_parentRow || !m_viewController || !view)
        return;
    m_info = new ResourceAssignmentInfoController(m_parentRow->document(), m_parentRow->resource(), *m_timePeriod,
                                                  m_viewController);
    // The popover needs its final size before the move below, which uses half its width to centre
    // it on the press.
    m_info->adjustSize();
    const QPoint global = view->mapToGlobal(point);
    m_info->move(global.x() - m_info->width() / 2, global.y() + 4);
    m_info->show();
}

// ---- RSRow ----

RSRow::RSRow(RSRowsOrginizer *keeper) : m_keeper(keeper)
{
    m_label = new QGraphicsSimpleTextItem(this);
    m_label->setFont(AppFonts::SFProTextLight13());
    // The label is a sibling of the bars, and the higher z keeps it readable on top of them.
    m_label->setZValue(10.0);
}

RSRow::~RSRow() = default;

void RSRow::setFrame(const QRectF &frame)
{
    prepareGeometryChange();
    // Only the corner and the width are taken from the frame; its height is not used. The label's
    // place depends on the row's x, so setLablePosition has to run again after a move in x.
    setPos(frame.topLeft());
    m_width = frame.width();
}

VLDocument *RSRow::document() const
{
    return m_keeper ? m_keeper->document() : nullptr;
}

const ChartAxis *RSRow::axis() const
{
    const ResourceScrollView *view = m_keeper ? m_keeper->resourceView() : nullptr;
    return view ? view->gantView() : nullptr;
}

ResorceProtocolGSME *RSRow::resource() const
{
    const VLDocument *doc = document();
    const Project *project = doc ? doc->project() : nullptr;
    return project ? project->resourceFromID(m_resourceID) : nullptr;
}

void RSRow::clearBars()
{
    // Deleting a graphics item also takes it out of its parent and scene, so only the list is left
    // to empty.
    for (ResourcePeriodView *bar : std::as_const(m_bars))
        delete bar;
    m_bars.clear();
}

ResourcePeriodView *RSRow::makeBar()
{
    auto *bar = new ResourcePeriodView(this);
    const ResourceScrollView *view = m_keeper ? m_keeper->resourceView() : nullptr;
    bar->setViewController(view ? view->popoverViewController() : nullptr);
    return bar;
}

void RSRow::elementsBuilding()
{
    clearBars();
    const ResorceProtocolGSME *own = resource();
    m_label->setText(own ? own->title() : QString());
    m_label->setBrush(AppColors::color(QStringLiteral("ResourcePeriodViewFontColor")).toQColor());
    const QRectF text = m_label->boundingRect();
    // Only y is set here; setLablePosition sets x and leaves y alone.
    m_label->setPos(m_label->pos().x(), kHeight / 2.0 - text.height() / 2.0);
    setLablePosition();
    if (!own)
        return;
    for (const TMTimePeriod &period : own->periodsForVisualDiagram().periods()) {
        ResourcePeriodView *bar = makeBar();
        bar->setTimePeriod(period);
        bar->formFrameToPeriod();
        m_bars.append(bar);
    }
}

void RSRow::elementsRefresh()
{
    const ResorceProtocolGSME *own = resource();
    if (!own) {
        // The resource went while shown: its bars go with it.
        clearBars();
        return;
    }
    const QList<TMTimePeriod> &periods = own->periodsForVisualDiagram().periods();
    // The list is grown or cut at its end to match: 3 bars for 5 periods make two more, 3 bars for
    // 1 period lose the last two. After that bar i stands for period i.
    while (m_bars.size() < periods.size())
        m_bars.append(makeBar());
    while (m_bars.size() > periods.size())
        delete m_bars.takeLast();
    for (qsizetype i = 0; i < periods.size(); ++i) {
        m_bars.at(i)->setTimePeriod(periods.at(i));
        m_bars.at(i)->formFrameToPeriod();
    }
}

// Enough when the axis has changed but the periods have not: the bars keep their periods and just
// work out their place again.
void RSRow::frameReDrawing()
{
    for (ResourcePeriodView *bar : std::as_const(m_bars))
        bar->formFrameToPeriod();
}

void RSRow::setLablePosition()
{
    const ResourceScrollView *view = m_keeper ? m_keeper->resourceView() : nullptr;
    if (!view || !document())
        return;
    // Taking off the row's own x turns a canvas position into a row position, so the label stays
    // at the left edge of the visible part. With an offset of 300 and a row at 20 it sits at 280
    // plus the margin, and it has to be set again after each scroll.
    m_label->setPos(view->offsetX() + MARGE_FROM_SIDE - pos().x(), m_label->pos().y());
}
