#include "chart/rows/GanttGridView.h"

#include "chart/connectors/ArrowView.h"
#include "document/VLDocument.h"
#include "model/ProjectSettings.h"
#include "appearance/AppColors.h"
#include "ui/controls/ControlPainting.h"

#include <QGraphicsView>
#include <QPainter>
#include <QStyleOptionGraphicsItem>

#include <algorithm>

namespace {

// A scene rendered to paper exposes whole items; the painter's clip (the page) bounds what is drawn.
QRectF paintedArea(const QPainter *painter, const QRectF &exposed)
{
    return painter->hasClipping() ? exposed.intersected(painter->clipBoundingRect()) : exposed;
}

constexpr double kHeaderHeight = 34.0;

QColor named(const char *name)
{
    return AppColors::color(QString::fromLatin1(name)).toQColor();
}

} // namespace

void GanttGridRowView::paint(QPainter *painter, const QColor &border, const QColor &underneath) const
{
    // A stripe of the colour the canvas already has is not filled again; a tint over it is filled
    // with the colour it blends to, which writes the same pixels without blending each.
    if (color && *color != underneath) {
        const QColor opaque = ControlPainting::blendedOver(*painter, *color, underneath);
        painter->fillRect(m_frame, opaque.isValid() ? opaque : *color);
    }
    if (selectColor)
        painter->fillRect(m_frame, *selectColor);
    ControlPainting::fillRowBorders(*painter, m_frame, drawTopBorder, drawBottomBorder, border);
}

GanttGridView::GanttGridView(VLDocument *document) : m_document(document), m_arrows(new ArrowView(document))
{
    setFlag(ItemUsesExtendedStyleOption); // the exposed area bounds the stripes painted
    m_arrows->setParentItem(this);
    m_arrows->setZValue(1.0); // above the stripes
}

GanttGridView::~GanttGridView()
{
    qDeleteAll(m_rows);
}

void GanttGridView::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget)
{
    if (m_rows.isEmpty())
        return;
    // Stripes are stacked at one height from the header down: the exposed area names their range.
    const double height = m_rows.front()->frame().height();
    if (height <= 0.0)
        return;
    const QRectF area = paintedArea(painter, option ? option->exposedRect : m_frame);
    const qsizetype first = std::clamp<qsizetype>(qsizetype((area.top() - kHeaderHeight) / height), 0, m_rows.size());
    const qsizetype last = std::clamp<qsizetype>(qsizetype((area.bottom() - kHeaderHeight) / height) + 1, 0, m_rows.size());
    const QColor border = named("GanttRowBorderColor");
    // Painted in a view, the canvas has its background brush under the stripes already; rendered
    // elsewhere (paper), it has nothing.
    QColor underneath;
    if (const auto *view = widget ? qobject_cast<const QGraphicsView *>(widget->parentWidget()) : nullptr;
        view && view->backgroundBrush().style() == Qt::SolidPattern)
        underneath = view->backgroundBrush().color();
    for (qsizetype i = first; i < last; ++i)
        m_rows[i]->paint(painter, border, underneath);
}

void GanttGridView::setFrame(const QRectF &frame)
{
    if (frame == m_frame)
        return;
    prepareGeometryChange();
    m_frame = frame;
    m_arrows->setFrame(frame);
}

void GanttGridView::updateStripes()
{
    const RowOrganizerInterface *keeper = m_document ? m_document->rowOrganizer() : nullptr;
    const int count = keeper ? keeper->visibleRowCount() : 0;
    // No rows left (all deleted or filtered out): no stripe or band may stay behind.
    while (m_rows.size() > count)
        delete m_rows.takeLast();
    if (count == 0)
        m_selectedRowsIndex.clear();
    while (m_rows.size() < count)
        m_rows.append(new GanttGridRowView);
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    const double height = settings ? double(settings->verticalScale()) : 30.0;
    const QColor fill = named("GanttFillColor");
    const QColor zebra = named("GanttZebraColor");
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        GanttGridRowView *stripe = m_rows[i];
        stripe->color = i % 2 == 0 ? fill : zebra;
        stripe->setFrame(QRectF(0.0, kHeaderHeight + height * double(i), m_frame.width(), height));
            }
}

void GanttGridView::selectRows()
{
    for (int index : std::as_const(m_selectedRowsIndex)) {
        if (index < m_rows.size()) {
            GanttGridRowView *stripe = m_rows[index];
            stripe->selectColor.reset();
            stripe->drawTopBorder = false;
            stripe->drawBottomBorder = false;
                    }
    }
    m_selectedRowsIndex.clear();
    const RowOrganizerInterface *keeper = m_document ? m_document->rowOrganizer() : nullptr;
    const QList<qint64> selected = keeper ? keeper->selectedRowsIndex() : QList<qint64>();
    const QColor selection = named("GanttSelectRowColor");
    for (qsizetype j = 0; j < selected.size(); ++j) {
        const int index = selected[j];
        if (index < 0 || index >= m_rows.size())
            continue;
        m_selectedRowsIndex.append(index);
        GanttGridRowView *stripe = m_rows[index];
        stripe->selectColor = selection;
        stripe->drawTopBorder = !(j > 0 && index - selected[j - 1] == 1);
        stripe->drawBottomBorder = !(j + 1 < selected.size() && selected[j + 1] - index == 1);
            }
}

GanttPeriodLinesView::GanttPeriodLinesView(LinesSource source) : m_source(std::move(source))
{
    setFlag(ItemUsesExtendedStyleOption); // the exposed area bounds the lines drawn
}

void GanttPeriodLinesView::setFrame(const QRectF &frame)
{
    if (frame == m_frame)
        return;
    prepareGeometryChange();
    m_frame = frame;
}

QList<double> GanttPeriodLinesView::linesIn(const QRectF &area) const
{
    return m_source ? m_source(area.left(), area.right()) : QList<double>();
}

void GanttPeriodLinesView::paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *)
{
    const QRectF area = paintedArea(painter, option ? option->exposedRect.intersected(m_frame) : m_frame);
    painter->setPen(QPen(named("PeriodLineColor"), 0.5));
    for (double x : linesIn(area))
        painter->drawLine(QPointF(x, area.top()), QPointF(x, area.bottom()));
}
