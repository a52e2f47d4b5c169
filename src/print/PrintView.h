#pragma once

#include "print/PrintInfo.h"
#include "print/PrintOrganizer.h"
#include "print/PrintSettingsEdits.h"

#include <QObject>
#include <QPointer>
#include <QRectF>

#include <functional>
#include <memory>

class GanttView;
class GanttSplitViewController;
class OutlineViewHideableOutline;
class PageMarginsAccessoryController;
class PrintContentAccessoryController;
class PrintHeaderFooterAccessoryController;
class QPainter;
class QWidget;
class VLDocument;

// The printable Gantt chart, outline or both, cut into pages of one printable area each at the chosen
// scale, with the page header and footer in every page's margins. It needs only a document without
// views of its own (the print or export copy): it builds the outline and chart for it off screen and
// lays them out for paper. Pages are drawn one at a time, straight from the chart's scene and the
// outline's rows, so a large plan never becomes one picture.
//
// Coordinates are view units: points divided by the scale. Content type 0 is the outline, 1 the
// chart, anything else both side by side.
class PrintView : public QObject
{
    Q_OBJECT
public:
    enum ContentType : quint64 { kOutline = 0, kChart = 1, kChartAndOutline = 2 };
    // How many times a layout calls its step when it runs to its end.
    static constexpr int kLayoutSteps = 6;

    // `mainDocument` is the document on screen the copy was made from: the panes write through to its
    // print settings, and the file path and last edit time come from its file. The paper comes from
    // `paper`, scale, orientation and margins from the document's print settings.
    //
    // A large plan takes a while to lay out: `step`, when given, is called between the stages of the
    // layout (kLayoutSteps of them, each a part of the whole) and may let the application handle its
    // events; false stops the layout there, and the view then stays without pages (isLaidOut() false).
    PrintView(VLDocument *document, quint64 printContentType, VLDocument *mainDocument = nullptr,
              const PrintInfo &paper = PrintInfo::shared(), const std::function<bool()> &step = {});
    ~PrintView() override;

    // False when the layout was stopped before its end.
    bool isLaidOut() const { return m_laidOut; }
    // Takes a piece of what the layout built away, for a view that goes next (a cancelled print's): a
    // large plan's chart then goes between turns of the loop. False once the rest goes quickly at once.
    bool dropPiece();

    VLDocument *document() const { return m_document; }
    VLDocument *mainDocument() const { return m_mainDocument; }
    // What the print dialog's panes wrote through to the document on screen.
    printpanes::SettingsEdits &settingsEdits() { return m_settingsEdits; }
    PrintInfo &printInfo() { return m_printInfo; }
    const PrintInfo &printInfo() const { return m_printInfo; }

    quint64 printContentType() const { return m_printContentType; }
    // Lays the content out anew for the type and recomputes the frames.
    void setPrintContentType(quint64 type);

    // The content size after enlargement, and the rectangle of content printed.
    QRectF originalFrame() const { return m_originalFrame; }
    QRectF frame() const { return m_frame; }
    QRectF printFrame() const { return m_printFrame; }
    void setPrintFrame(const QRectF &rect) { m_printFrame = rect; }
    void printSize();

    // Pages across and down at a scale, and at the set-up's scale.
    qint64 columns(double scale) const;
    qint64 rows(double scale) const;
    qint64 columns() const { return columns(m_printInfo.scalingFactor); }
    qint64 rows() const { return rows(m_printInfo.scalingFactor); }
    // Recomputes the layout for the current set-up and answers the page count.
    qint64 knowsPageRange();
    // The part of the content one page prints (pages from 1, row by row, left to right).
    QRectF rectForPage(qint64 page);

    // Draws page `page` with its header and footer. The painter's unit is the point, its origin the
    // sheet's top left corner (a 72-dot device with no margins of its own).
    void drawPage(QPainter *painter, qint64 page, const PrintPageContext &context);
    // Draws the content inside `rect`; the painter is in view units.
    void drawContent(QPainter *painter, const QRectF &rect);
    // The context for a page of this view: its documents and the page count of the last pagination.
    PrintPageContext pageContext(qint64 page) const;
    qint64 pageCount() const { return m_pageCount; }

    // The print dialog's panes, made on first request.
    PrintContentAccessoryController *printContentAccessoryController();
    PrintHeaderFooterAccessoryController *printHeaderFooterAccessoryController();
    PageMarginsAccessoryController *pageMarginsAccessoryController();

    // What the current type hosts.
    bool hostsChart() const { return m_printContentType != kOutline; }
    bool hostsOutline() const { return m_printContentType != kChart; }
    GanttView *ganttView() const;
    OutlineViewHideableOutline *outlineView() const;
    // Where the outline ends on the page: 0 when only the chart prints.
    double outlineWidth() const;
    // Where the printed chart begins, in the chart's own x: at its first drawing.
    double chartLeft() const { return m_span.left; }

private:
    bool buildContent(const std::function<bool()> &step);
    // The frame from the content's size and the printable size of the paper as it is now.
    void enlarge();
    bool prepareForPaper(const std::function<bool()> &step);
    // The outline stays hidden until a content type prints it: shown, it measures every row's texts.
    void showOutline();
    // Fits the outline's columns once, for the whole print, and takes its width.
    void settleOutlineColumns();
    // The chart's drawn span from the rows' extents; empty without rows.
    struct ChartSpan
    {
        double left = 0.0;
        double right = 0.0;
        double height = 0.0;
    };
    // Walk every row: counted once per layout (setPrintContentType), never per page.
    ChartSpan measureChartSpan() const;
    double measureOutlineHeight() const;
    ChartSpan chartSpan() const { return m_span; }
    double outlineContentHeight() const { return m_outlineHeight; }
    void drawChart(QPainter *painter, const QRectF &rect, double dx, double maxHeight);
    // The time-scale captions whose text shows in `visible` (chart coordinates).
    void drawCaptions(QPainter *painter, const QRectF &visible);
    void drawOutline(QPainter *painter, const QRectF &rect);

    VLDocument *m_document = nullptr;
    VLDocument *m_mainDocument = nullptr;
    printpanes::SettingsEdits m_settingsEdits;
    PrintInfo m_printInfo;
    quint64 m_printContentType = kChart;
    // The content's own rectangle, before enlargement.
    QRectF m_contentFrame;
    QRectF m_originalFrame;
    QRectF m_frame;
    QRectF m_printFrame;
    QPointF m_boundsOrigin;
    qint64 m_pageCount = 1;
    bool m_laidOut = false;
    ChartSpan m_span;
    double m_outlineHeight = 0.0;
    // The outline's columns' width, fixed when the content is laid out: every page draws with it.
    double m_outlineWidth = 0.0;
    std::unique_ptr<QWidget> m_host;
    GanttSplitViewController *m_split = nullptr;
    QPointer<PrintContentAccessoryController> m_contentPane;
    QPointer<PrintHeaderFooterAccessoryController> m_headerFooterPane;
    QPointer<PageMarginsAccessoryController> m_marginsPane;
};
