#include "chart/pane/GanttScrollViews.h"

#include "chart/pane/GanttView.h"
#include "chart/axis/GanttHeaderView.h"
#include "chart/load/ResourceLoadView.h"

#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

GanttHeaderScrollView::GanttHeaderScrollView(VLDocument *document, QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_headerView = new GanttHeaderView(document, this);
    m_resourceView = new ResourceScrollView(document, this);
    layout->addWidget(m_headerView);
    layout->addWidget(m_resourceView);
    connect(m_headerView, &GanttHeaderView::scrollRequested, this, &GanttHeaderScrollView::scrollRequested);
    connect(m_resourceView, &ResourceScrollView::scrollRequested, this, &GanttHeaderScrollView::scrollRequested);
    connect(m_resourceView, &ResourceScrollView::areaHeightChanged, this,
            [this](int) { emit areaHeightChanged(areaHeight()); });
}

int GanttHeaderScrollView::areaHeight() const
{
    return GanttHeaderView::kHeight + m_resourceView->areaHeight();
}

double GanttHeaderScrollView::offsetX() const
{
    return m_headerView->offsetX();
}

void GanttHeaderScrollView::setOffsetX(double x)
{
    m_headerView->setOffsetX(x);
    m_resourceView->setOffsetX(x);
}

GanttScrollView::GanttScrollView(GanttView *canvas, GanttHeaderScrollView *header, QObject *parent)
    : QObject(parent), m_canvas(canvas), m_header(header)
{
    m_canvas->viewport()->installEventFilter(this);
    connect(m_canvas, &GanttView::contentOffsetChanged, this, &GanttScrollView::chartScrolled);
    connect(m_header, &GanttHeaderScrollView::scrollRequested, this, [this](double dx) {
        const QPointF offset = m_canvas->contentOffset();
        // The chart's own signal brings the header along; the equality tests end the exchange.
        m_canvas->setContentOffset(QPointF(offset.x() + dx, offset.y()));
    });
}

std::optional<double> GanttScrollView::zoomDeltaForWheel(const QWheelEvent *event)
{
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier)))
        return std::nullopt;
    int steps = event->angleDelta().y();
    // X11 turns a wheel with Alt into a horizontal one; a touchpad's horizontal swipe stays one.
    if (steps == 0 && (event->modifiers() & Qt::AltModifier) && event->pixelDelta().isNull() &&
        event->phase() == Qt::NoScrollPhase)
        steps = event->angleDelta().x();
    return -2.0 * double(steps) / 120.0;
}

bool GanttScrollView::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: while the chart is being destroyed its viewport still reports, and the chart
    // is no longer a scroll area to ask for it.
    if (event->type() == QEvent::Wheel && watched == m_canvas->viewport()) {
        if (const std::optional<double> delta = zoomDeltaForWheel(static_cast<QWheelEvent *>(event))) {
            if (*delta != 0.0)
                m_canvas->changeHorizontalScale(*delta);
            event->accept();
            return true;
        }
        // A step the chart cannot take (held at the outline's end) still leaves the labels of the
        // rows in view laid out.
        QTimer::singleShot(0, this, [this] {
            if (RowOrganizerInterface *rows = m_canvas->doc() ? m_canvas->doc()->rowOrganizer() : nullptr)
                rows->refreshTaskInfoViewsForRect(m_canvas->documentVisibleRect());
        });
    }
    // The viewport's size is final only once it has been resized itself.
    if (event->type() == QEvent::Resize && watched == m_canvas->viewport()) {
        const auto *resize = static_cast<QResizeEvent *>(event);
        if (resize->oldSize() != resize->size())
            chartResized();
    }
    return QObject::eventFilter(watched, event);
}

void GanttScrollView::chartScrolled(QPointF offset)
{
    m_header->setOffsetX(offset.x());
    if (offset != m_lastOffset) {
        m_lastOffset = offset;
        if (RowOrganizerInterface *rows = m_canvas->doc() ? m_canvas->doc()->rowOrganizer() : nullptr)
            rows->refreshTaskInfoViewsForRect(m_canvas->documentVisibleRect());
    }
}

void GanttScrollView::chartResized()
{
    if (m_canvas->isConfigured())
        m_canvas->fitAllParentViewsToContent();
    if (RowOrganizerInterface *rows = m_canvas->doc() ? m_canvas->doc()->rowOrganizer() : nullptr)
        rows->refreshTaskInfoViewsForRect(m_canvas->documentVisibleRect());
    m_header->setOffsetX(m_canvas->contentOffset().x());
}
