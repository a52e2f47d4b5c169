#include "chart/connectors/ArrowView.h"

#include "chart/rows/ChartBands.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/CriticalPaths.h"
#include "model/Relation.h"
#include "appearance/AppColors.h"

#include <QPainter>

namespace {

// An item that paints nothing and only holds the connectors' bands.
class LayerItem : public QGraphicsItem
{
public:
    enum { Type = UserType + 0x4c41 };
    LayerItem() { setFlag(ItemHasNoContents); }
    int type() const override { return Type; }
    QRectF boundingRect() const override { return {}; }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

    QGraphicsItem *bandFor(const QRectF &bounds)
    {
        return m_bands.bandFor(bounds, [this](ChartBand *band) { band->setParentItem(this); });
    }

private:
    ChartBands m_bands; // children of the layer, which deletes them
};

} // namespace

QGraphicsItem *ArrowView::holderFor(QGraphicsItem *view, const QRectF &bounds)
{
    if (view && view->type() == LayerItem::Type)
        return static_cast<LayerItem *>(view)->bandFor(bounds);
    return view;
}

ArrowView::ArrowView(VLDocument *document) : m_document(document), m_layer(new LayerItem)
{
    m_layer->setParentItem(this);
    setFlag(ItemHasNoContents, true);
}

void ArrowView::setFrame(const QRectF &frame)
{
    if (frame == m_frame)
        return;
    prepareGeometryChange();
    m_frame = frame;
}

void ArrowView::setMakingPDF(bool value)
{
    m_makingPDF = value;
    m_pdfArrows.clear();
    m_pdfArrowsMade = false;
    setFlag(ItemHasNoContents, !value);
    m_layer->setVisible(!value);
    update();
}

namespace {

// Wider than any chart: a band of pages reaches across all of it.
constexpr double kFar = 1e12;
// A connector's path may leave its rows' span by a little: its turns and its head.
constexpr double kRouteMargin = 200.0;

} // namespace

bool ArrowView::printed(const Relation *relation, const ArrowOrganizer *arrow) const
{
    // The same rule as on screen, so that print and screen show the same connectors.
    return relation && arrow && m_keeper->isDrawable(relation) && arrow->isRouted();
}

QList<qint64> ArrowView::pdfRelationIDs() const
{
    QList<qint64> ids;
    const Project *project = m_document ? m_document->project() : nullptr;
    if (!m_keeper || !project)
        return ids;
    for (auto it = m_keeper->relationsToArrowOrganizers().cbegin(); it != m_keeper->relationsToArrowOrganizers().cend();
         ++it) {
        if (printed(project->relationFromID(it.key()), it->get()))
            ids.append(it.key());
    }
    return ids;
}

void ArrowView::addPdfArrows(const QList<qint64> &ids)
{
    const Project *project = m_document ? m_document->project() : nullptr;
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    if (!project || !settings)
        return;
    const double rowHeight = settings->verticalScale();
    const std::shared_ptr<CriticalPaths> &paths = settings->criticalPath();
    const QColor connectorColor = AppColors::color(QStringLiteral("ConnectArrowColor")).toQColor();
    for (qint64 id : ids) {
        const Relation *relation = project->relationFromID(id);
        const std::shared_ptr<ArrowOrganizer> arrow = m_keeper->arrowsAsTheyStand().value(id);
        if (!printed(relation, arrow.get()))
            continue;
        // Print keeps its own widths and colour.
        PdfArrow drawn;
        drawn.color = connectorColor;
        if (paths && paths->enabled() && relation->isCriticalPath()) {
            drawn.color = paths->color().toQColor();
            drawn.width = 0.75;
        }
        drawn.path = ArrowOrganizer::pathFor(arrow->arrowRoute(), rowHeight);
        drawn.bounds = drawn.path.controlPointRect().adjusted(-1.0, -1.0, 1.0, 1.0);
        m_pdfArrows.append(std::move(drawn));
    }
}

void ArrowView::routeForPrint(const QRectF &area)
{
    if (!m_makingPDF || !m_keeper)
        return;
    if (!m_pdfArrowsMade) {
        m_pdfArrowsMade = true;
        QList<qint64> routed;
        for (auto it = m_keeper->arrowsAsTheyStand().cbegin(); it != m_keeper->arrowsAsTheyStand().cend(); ++it) {
            if (!m_keeper->isDeferred(it.key()))
                routed.append(it.key());
        }
        addPdfArrows(routed);
    }
    // A long plan's connectors are routed as the pages that show them are drawn: its first page does
    // not wait for the routes of the last.
    if (!m_keeper->hasDeferred())
        return;
    const QRectF band = area.isNull()
        ? QRectF()
        : QRectF(-kFar, area.top() - kRouteMargin, 2 * kFar, area.height() + 2 * kRouteMargin);
    addPdfArrows(m_keeper->routeDeferred(band));
}

void ArrowView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    if (!m_makingPDF || !m_document || !m_keeper || !painter)
        return;
    const Project *project = m_document->project();
    const ProjectSettings *settings = m_document->projectSettings();
    if (!project || !settings)
        return;
    const QRectF clip = painter->hasClipping() ? painter->clipBoundingRect() : QRectF();
    // Those a page's drawer did not route before drawing the scene.
    routeForPrint(clip.isEmpty() ? QRectF() : clip);
    // Only the connectors that reach into the page being drawn.
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setBrush(Qt::NoBrush);
    for (const PdfArrow &arrow : std::as_const(m_pdfArrows)) {
        if (!clip.isEmpty() && !clip.intersects(arrow.bounds))
            continue;
        painter->setPen(QPen(arrow.color, arrow.width));
        painter->drawPath(arrow.path);
    }
}
