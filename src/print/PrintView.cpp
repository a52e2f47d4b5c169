#include "print/PrintView.h"

#include "chart/connectors/ArrowView.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/rows/GanttGridView.h"
#include "chart/rows/ChartRowKeeper.h"
#include "chart/pane/GanttView.h"
#include "chart/axis/GanttHeaderView.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/axis/Period.h"
#include "chart/pane/ProjectViewController.h"
#include "document/VLDocument.h"
#include "model/PrintSettings.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "print/PrintAccessories.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"
#include "appearance/PageTexts.h"
#include "appearance/AppColors.h"
#include "appearance/ForcedAppearance.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPicture>
#include <QScrollBar>
#include <QStyle>

#include <cmath>
#include <limits>

namespace {

// Rows and connectors a piece of a cancelled view's teardown takes away: a few dozen milliseconds' worth.
constexpr qsizetype kRowsPerPiece = 2000;
constexpr qsizetype kConnectorsPerPiece = 2000;

} // namespace

namespace {

constexpr double kOutlineHeaderHeight = 34.0;

// A widget rendered straight onto a printer becomes a bitmap; recorded first, it stays text and lines.
void renderWidget(QWidget *widget, QPainter *painter, const QPoint &target, const QRegion &source)
{
    if (painter->device()->devType() != QInternal::Printer) {
        widget->render(painter, target, source);
        return;
    }
    QPicture picture;
    {
        QPainter recorder(&picture);
        widget->render(&recorder, QPoint(), source);
    }
    // A picture plays itself back scaled by the device's resolution over its own: at the printer's 72
    // dots per inch it would come out smaller than the page it fills, and the next page would start
    // inside what this one showed. Undone here, it is drawn a point a unit like everything else.
    const QPaintDevice *device = painter->device();
    painter->save();
    painter->translate(target);
    painter->scale(double(picture.logicalDpiX()) / double(device->logicalDpiX()),
                   double(picture.logicalDpiY()) / double(device->logicalDpiY()));
    painter->drawPicture(QPoint(), picture);
    painter->restore();
}

QColor paperColor()
{
    return AppColors::color(QStringLiteral("GanttFillColor")).toQColor();
}

} // namespace

PrintView::PrintView(VLDocument *document, quint64 printContentType, VLDocument *mainDocument, const PrintInfo &paper,
                     const std::function<bool()> &step)
    : m_document(document), m_mainDocument(mainDocument), m_settingsEdits(mainDocument), m_printInfo(paper)
{
    // The shared paper, the document's own scale, orientation and margins.
    if (document && document->projectSettings() && document->projectSettings()->printSettings())
        m_printInfo.takeSettings(*document->projectSettings()->printSettings());
    const ScopedAppearance light(AppColors::Appearance::Light);
    const std::function<bool()> go = step ? step : [] { return true; };
    if (!buildContent(go) || !prepareForPaper(go))
        return;
    setPrintContentType(printContentType);
    m_laidOut = true;
}

PrintView::~PrintView()
{
    // Panes the print dialog never took are still ours.
    for (QWidget *pane : {static_cast<QWidget *>(m_contentPane.data()), static_cast<QWidget *>(m_headerFooterPane.data()),
                          static_cast<QWidget *>(m_marginsPane.data())}) {
        if (pane && !pane->parent())
            delete pane;
    }
    m_host.reset();
}

bool PrintView::dropPiece()
{
    GanttView *chart = ganttView();
    ChartRowKeeper *rows = m_split ? m_split->projectViewController()->rowOrganizer() : nullptr;
    if (!chart || !rows)
        return false;
    // Items leave a scene without an index at no cost of their own.
    chart->canvasScene()->setItemIndexMethod(QGraphicsScene::NoIndex);
    // The connectors first, then the rows: each item searches the scene's list of items as it leaves.
    if (ConnectionOrganizer *connectors = chart->connectionOrganizer();
        connectors && connectors->dropArrows(kConnectorsPerPiece))
        return true;
    if (rows->rows().isEmpty())
        return false;
    rows->dropRows(kRowsPerPiece);
    return true;
}

bool PrintView::buildContent(const std::function<bool()> &step)
{
    m_host = std::make_unique<QWidget>();
    m_host->setAttribute(Qt::WA_DontShowOnScreen);
    m_host->setPalette(QApplication::style()->standardPalette());
    if (!m_document || !m_document->project())
        return true;
    m_split = new GanttSplitViewController(m_document, m_host.get());
    ProjectViewController *pane = m_split->projectViewController();
    pane->setPrintsOnly();
    QWidget *outlineSide = m_split->outlineSide();
    outlineSide->setParent(m_host.get());
    pane->setParent(m_host.get());
    outlineSide->setGeometry(0, 0, 400, 300);
    pane->setGeometry(400, 0, 600, 300);
    // Out of the side's layout: the pages size and scroll it as they need.
    if (OutlineViewHideableOutline *outline = outlineView()) {
        outline->setParent(m_host.get());
        outline->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        outline->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        outline->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        outline->setGeometry(0, 0, 400, 300);
        outline->hide();
    }
    m_host->resize(1000, 300);
    // Built below in pieces between the steps, not all at once on the loop's next turn.
    pane->holdFirstBuild(true);
    m_host->show();
    // Nobody sees the chart's views: the pages draw from its scene. Painted at every turn of the loop
    // while the layout lets events through, they would draw the plan for nothing. (The outline draws
    // its own rows onto the pages, and shows only once a content type prints it.)
    pane->setUpdatesEnabled(false);
    outlineSide->setUpdatesEnabled(false);
    if (!step())
        return false;
    return pane->appearInPieces(step) && step();
}

void PrintView::showOutline()
{
    OutlineViewHideableOutline *outline = outlineView();
    if (!outline || !outline->isHidden())
        return;
    // At the size it had when the whole host was shown at once, so its columns fit as they did then.
    outline->setGeometry(0, 0, 400, 300);
    outline->show();
}

bool PrintView::prepareForPaper(const std::function<bool()> &step)
{
    if (!m_split)
        return true;
    GanttTableViewController *table = m_split->ganttTableViewController();
    ProjectViewController *pane = m_split->projectViewController();
    GanttView *chart = pane->ganttView();
    ChartRowKeeper *rows = pane->rowOrganizer();
    if (!chart || !rows)
        return true;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    table->reloadData();
    if (!step())
        return false;
    // The rows, connectors and time scale were built for this copy a moment ago: nothing needs building
    // again. The connectors left for later are routed as the pages that show them are drawn.
    chart->setMakingPDF(true);
    // Made before the lock below, so that it hears it: a copy never takes an undo step.
    m_document->undoManager();
    if (!step())
        return false;
    // The copy stays locked: nothing redraws it behind the pages' back.
    center.postNotification(QStringLiteral("RefreshLockAllDrawNotifications"), QVariant(1), m_document);
    m_document->project()->calculatingCriticalPath(true);
    chart->updateGrid();
    if (!step())
        return false;
    chart->fitAllParentViewsToContent();
    chart->fitAllParentViewsToContentPrint();
    chart->redrawLinesVertical();
    // Pages ask the scene for small areas many times; an index answers them without a walk of all rows.
    chart->canvasScene()->setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    return step();
}

GanttView *PrintView::ganttView() const
{
    return m_split ? m_split->projectViewController()->ganttView() : nullptr;
}

OutlineViewHideableOutline *PrintView::outlineView() const
{
    return m_split ? m_split->ganttTableViewController()->ganttOutlineView() : nullptr;
}

double PrintView::outlineWidth() const
{
    return hostsOutline() ? m_outlineWidth : 0.0;
}

void PrintView::settleOutlineColumns()
{
    OutlineViewHideableOutline *outline = outlineView();
    if (!outline) {
        m_outlineWidth = 0.0;
        return;
    }
    // A first fit of the columns that waits for room would run when a page resizes the outline to
    // draw it, and widen the outline between one page and the next: the chart would start further
    // right on the later pages than on the earlier ones, and the outline's last column would show
    // on both. The fit runs now, or never during this print.
    outline->fitPendingColumnsInPieces({});
    outline->holdPendingFit(true);
    m_outlineWidth = double(outline->header()->length());
}

double PrintView::measureOutlineHeight() const
{
    const OutlineViewHideableOutline *outline = outlineView();
    if (!outline || !outline->model())
        return kOutlineHeaderHeight;
    // An empty outline is its header alone.
    qint64 shown = 0;
    for (QModelIndex row = outline->model()->index(0, 0); row.isValid(); row = outline->indexBelow(row))
        ++shown;
    return kOutlineHeaderHeight + double(shown) * outline->rowHeight();
}

PrintView::ChartSpan PrintView::measureChartSpan() const
{
    ChartSpan span;
    const ChartRowKeeper *rows = m_split ? m_split->projectViewController()->rowOrganizer() : nullptr;
    if (!rows)
        return span;
    span.height = rows->getVisiblePositionY().y();
    // Without rows the keeper's left edge is the largest double: the chart then has no drawn span.
    const QPointF x = rows->getVisiblePositionX();
    if (!rows->rows().isEmpty() && std::isfinite(x.x()) && std::isfinite(x.y()) && x.x() <= x.y()
        && x.x() < std::numeric_limits<double>::max() / 2) {
        span.left = x.x();
        span.right = x.y();
    }
    return span;
}

void PrintView::setPrintContentType(quint64 type)
{
    m_printContentType = type;
    const ScopedAppearance light(AppColors::Appearance::Light);
    if (hostsOutline())
        showOutline();
    if (m_split)
        m_split->ganttTableViewController()->reloadData();
    GanttView *chart = ganttView();
    if (hostsChart() && chart) {
        m_split->projectViewController()->rowOrganizer()->setFramesForInfoViewsForPdfPrint();
        chart->fitAllParentViewsToContentPrint();
    }
    if (hostsOutline())
        settleOutlineColumns();
    m_span = measureChartSpan();
    // Only what prints the outline needs its height, a walk of every row.
    m_outlineHeight = hostsOutline() ? measureOutlineHeight() : 0.0;
    QRectF frame;
    if (type == kOutline) {
        frame = QRectF(0.0, 0.0, outlineWidth(), outlineContentHeight());
    } else if (type == kChart) {
        frame = chart ? chart->canvasScene()->sceneRect() : QRectF();
    } else {
        const ChartSpan span = chartSpan();
        const double chartHeight = chart ? chart->canvasScene()->sceneRect().height() : span.height;
        frame = QRectF(0.0, 0.0, outlineWidth() + (span.right - span.left), chartHeight);
    }
    m_contentFrame = frame;
    enlarge();
    printSize();
}

void PrintView::enlarge()
{
    // From the paper as it is now: enlarged for paper chosen earlier, the bounds of a larger sheet at a
    // large scale would end inside the content, and cut it off.
    const QSizeF printable = PrintOrganizer::printListSize(m_printInfo);
    m_originalFrame = QRectF(m_contentFrame.x(), m_contentFrame.y(), 2.0 * std::max(m_contentFrame.width(), printable.width()),
                             2.0 * std::max(m_contentFrame.height(), printable.height()));
    m_frame = m_originalFrame;
}

void PrintView::printSize()
{
    if (m_printContentType == kOutline) {
        m_printFrame = QRectF(0.0, 0.0, outlineWidth(), outlineContentHeight());
        return;
    }
    const ChartSpan span = chartSpan();
    if (m_printContentType == kChart)
        m_printFrame = QRectF(span.left, 0.0, span.right - span.left, span.height);
    else
        m_printFrame = QRectF(0.0, 0.0, (span.right - span.left) + outlineWidth(), span.height);
}

qint64 PrintView::columns(double scale) const
{
    return PrintOrganizer::columnsFromRect(m_printInfo, m_printFrame, scale);
}

qint64 PrintView::rows(double scale) const
{
    return PrintOrganizer::rowsFromRect(m_printInfo, m_printFrame, scale);
}

qint64 PrintView::knowsPageRange()
{
    enlarge();
    printSize();
    m_pageCount = columns() * rows();
    return m_pageCount;
}

QRectF PrintView::rectForPage(qint64 page)
{
    const double s = m_printInfo.scalingFactor;
    const double width = PrintOrganizer::printWidth(m_printInfo);
    const double height = PrintOrganizer::printHeight(m_printInfo);
    const qint64 across = std::max<qint64>(1, columns());
    const qint64 index = std::max<qint64>(0, page - 1);
    const qint64 row = index / across;
    const qint64 column = index - row * across;
    const double x = m_printFrame.x() + double(column) * width;
    const double y = m_printFrame.y() + double(row) * height;
    m_boundsOrigin = s > 1.0 ? QPointF(x - 1.0, y - 1.0) : QPointF(0.0, 0.0);
    const double right = m_boundsOrigin.x() + m_originalFrame.width() / s;
    const double bottom = m_boundsOrigin.y() + m_originalFrame.height() / s;
    return QRectF(x, y, std::min(right - x, width), std::min(bottom - y, height));
}

PrintPageContext PrintView::pageContext(qint64 page) const
{
    PrintPageContext context;
    context.document = m_document;
    context.mainDocument = m_mainDocument;
    context.pageNumber = page;
    context.pageCount = m_pageCount;
    return context;
}

void PrintView::drawPage(QPainter *painter, qint64 page, const PrintPageContext &context)
{
    if (!painter)
        return;
    const ScopedAppearance light(AppColors::Appearance::Light);
    const double s = m_printInfo.scalingFactor;
    painter->save();
    painter->scale(s, s);
    PrintOrganizer::drawHeader(painter, m_printInfo, context, PrintHeaderType::header, 8.0, 2.0);
    PrintOrganizer::drawHeader(painter, m_printInfo, context, PrintHeaderType::footer, 8.0, 2.0);
    const QRectF area = rectForPage(page);
    if (area.width() > 0.0 && area.height() > 0.0) {
        painter->translate(m_printInfo.leftMargin / s, m_printInfo.topMargin / s);
        const QRectF local(0.0, 0.0, area.width(), area.height());
        painter->setClipRect(local, Qt::IntersectClip);
        painter->fillRect(local, paperColor());
        painter->translate(-area.x(), -area.y());
        drawContent(painter, area);
    }
    painter->restore();
}

void PrintView::drawContent(QPainter *painter, const QRectF &rect)
{
    if (m_printContentType == kOutline) {
        drawOutline(painter, rect);
        return;
    }
    if (m_printContentType == kChart) {
        drawChart(painter, rect, 0.0, std::numeric_limits<double>::max());
        return;
    }
    // The chart's first drawn point lands where the outline ends; only what lies right of the outline
    // is drawn of it, so nothing of the chart hides under the outline.
    const ChartSpan span = chartSpan();
    const double outline = outlineWidth();
    const QRectF chartPart = rect.intersected(QRectF(outline, rect.top(), std::max(0.0, rect.right() - outline), rect.height()));
    if (!chartPart.isEmpty()) {
        painter->save();
        painter->setClipRect(chartPart, Qt::IntersectClip);
        drawChart(painter, chartPart, outline - span.left, span.height);
        painter->restore();
    }
    const QRectF covered = rect.intersected(QRectF(0.0, 0.0, outline, span.height));
    if (!covered.isEmpty())
        painter->fillRect(covered, paperColor());
    drawOutline(painter, rect.intersected(QRectF(0.0, 0.0, outline, span.height)));
}

void PrintView::drawChart(QPainter *painter, const QRectF &rect, double dx, double maxHeight)
{
    GanttView *chart = ganttView();
    if (!chart)
        return;
    QGraphicsScene *scene = chart->canvasScene();
    const QRectF scene_rect = scene->sceneRect();
    const QRectF source = rect.translated(-dx, 0.0).intersected(
        QRectF(scene_rect.x(), scene_rect.y(), scene_rect.width(), std::min(scene_rect.height(), maxHeight)));
    if (source.isEmpty())
        return;
    // The connectors that wait for this part are routed before the scene is walked to draw it.
    chart->ganttGridView()->pdfArrowsView()->routeForPrint(source);
    painter->save();
    painter->translate(dx, 0.0);
    painter->setClipRect(source, Qt::IntersectClip);
    const PageTexts::Showing showing(scene, painter, source);
    scene->render(painter, source, source, Qt::IgnoreAspectRatio);
    // The time scale over the chart's top.
    const QRectF scale = source.intersected(QRectF(source.x(), 0.0, source.width(), GanttHeaderView::kHeight));
    if (!scale.isEmpty()) {
        painter->setClipRect(scale, Qt::IntersectClip);
        GanttHeaderView::paintScale(painter, scale, chart);
        drawCaptions(painter, scale);
    }
    painter->restore();
}

void PrintView::drawCaptions(QPainter *painter, const QRectF &visible)
{
    QGraphicsScene *captions = ganttView() ? ganttView()->timeHeaderView() : nullptr;
    if (!captions)
        return;
    // A caption is centred in its period, which may reach far beyond the page: only a caption whose
    // text shows is drawn, else the file would hold text nobody sees (and a search would find it).
    const QList<QGraphicsItem *> items = captions->items(visible, Qt::IntersectsItemBoundingRect, Qt::AscendingOrder);
    const PageTexts::Showing showing(captions, painter, visible);
    // The printed chart begins with its first drawing, often inside a period: the caption of that
    // period would stand there as a meaningless tail of letters. A page edge within the chart cuts a
    // caption too, but the next page goes on with it.
    for (QGraphicsItem *item : items) {
        auto *caption = dynamic_cast<PeriodCaptionItem *>(item);
        if (!caption || !caption->isVisible() || caption->text().isEmpty())
            continue;
        const QRectF text = caption->sceneTransform().mapRect(caption->textRect());
        if (!text.intersects(visible) || text.left() < chartLeft())
            continue;
        painter->save();
        painter->setTransform(caption->sceneTransform(), true);
        caption->paint(painter, nullptr, nullptr);
        painter->restore();
    }
}

void PrintView::drawOutline(QPainter *painter, const QRectF &rect)
{
    OutlineViewHideableOutline *outline = outlineView();
    if (!outline)
        return;
    const double width = outlineWidth();
    const QRectF area = rect.intersected(QRectF(0.0, 0.0, width, outlineContentHeight()));
    if (area.isEmpty())
        return;
    // The header paints only the columns within the outline's width: it is widened to the printed
    // width before anything of it is drawn, or the first page would lack the captions on the right.
    const int wide = int(std::ceil(width)) + 2 * outline->frameWidth();
    if (outline->width() != wide)
        outline->resize(wide, outline->height());
    const QRectF headerPart = area.intersected(QRectF(0.0, 0.0, width, kOutlineHeaderHeight));
    if (!headerPart.isEmpty()) {
        const QRect source = headerPart.toAlignedRect();
        const PageTexts::Showing showing(static_cast<const QWidget *>(outline->header()), headerPart);
        renderWidget(outline->header(), painter, source.topLeft(), QRegion(source));
    }
    const QRectF rowsPart = area.intersected(QRectF(0.0, kOutlineHeaderHeight, width, area.bottom()));
    if (rowsPart.isEmpty())
        return;
    const int left = int(std::floor(rowsPart.left()));
    const int top = int(std::floor(rowsPart.top()));
    const int bottom = int(std::ceil(rowsPart.bottom()));
    // The outline shows the page's rows in its viewport, scrolled to them.
    const int viewportHeight = bottom - top + 2 * outline->rowHeight();
    const QSize size(int(std::ceil(width)) + 2 * outline->frameWidth(),
                     int(kOutlineHeaderHeight) + viewportHeight + 2 * outline->frameWidth());
    if (outline->size() != size)
        outline->resize(size);
    QScrollBar *bar = outline->verticalScrollBar();
    const int wanted = top - int(kOutlineHeaderHeight);
    bar->setValue(wanted);
    const int sourceTop = wanted - bar->value();
    const QRect source(left, sourceTop, int(std::ceil(rowsPart.right())) - left, bottom - top);
    const PageTexts::Showing showing(static_cast<const QWidget *>(outline), rowsPart.translated(0.0, double(sourceTop - top)));
    renderWidget(outline->viewport(), painter, QPoint(left, top), QRegion(source));
}

PrintContentAccessoryController *PrintView::printContentAccessoryController()
{
    if (!m_contentPane) {
        m_contentPane = new PrintContentAccessoryController();
        m_contentPane->setPrintView(this);
        m_contentPane->setPrintDocument(m_document);
        m_contentPane->setWindowTitle(TQLocalized::string(QStringLiteral("Content")));
        QPointer<PrintView> view(this);
        m_contentPane->setPrintContentTypeChangeBlock([view](quint64 type) {
            if (view)
                view->setPrintContentType(type);
        });
    }
    return m_contentPane;
}

PrintHeaderFooterAccessoryController *PrintView::printHeaderFooterAccessoryController()
{
    if (!m_headerFooterPane) {
        m_headerFooterPane = PrintHeaderFooterAccessoryController::makeForPrint(m_document, &m_settingsEdits);
    }
    return m_headerFooterPane;
}

PageMarginsAccessoryController *PrintView::pageMarginsAccessoryController()
{
    if (!m_marginsPane) {
        m_marginsPane = PageMarginsAccessoryController::makeForPrint(&m_printInfo, m_document, &m_settingsEdits);
    }
    return m_marginsPane;
}
