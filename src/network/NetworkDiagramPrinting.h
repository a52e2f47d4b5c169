#pragma once

#include "print/PrintScaleAccessory.h"
#include "print/PrintInfo.h"
#include "print/PrintOrganizer.h"
#include "print/PrintSettingsEdits.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <memory>

class NetworkDiagramView;
class PageMarginsAccessoryController;
class PrintHeaderFooterAccessoryController;
class QPagedPaintDevice;
class QPainter;
class QPrintDialog;
class PrintPreviewDialog;
class VLDocument;

class NDPrintView;

// "Content" of the diagram's print dialog: the scale, and the pages across and down it gives; a page
// count asked for sets the scale that needs it.
class NDPrintContentAccessoryController : public PrintScaleAccessory
{
    Q_OBJECT
public:
    explicit NDPrintContentAccessoryController(QWidget *parent = nullptr);

    // The view goes first: taking the document reads its page counts.
    void setPrintView(NDPrintView *view) { m_printView = view; }
    void setPrintDocument(VLDocument *document);
    // Reads the scale and the page counts again; shown quietly, without pagesChanged, since the
    // dialog answers that signal by counting the pages, which reads them here again.
    void refreshRect();
    void paperChanged() override;

    // Written to the copy and to the document on screen.
    void setContentScale(double scale) override;
    void setContentWidth(double pages) override;
    void setContentHeight(double pages) override;
    void stepperMax();

private:
    void setPageCount(double pages, bool across);
    void pagesStrings(bool announce = true);

    QPointer<NDPrintView> m_printView;
};

// The network diagram of a document copy laid out for paper: cut into pages of one printable area
// each at the print scale, with the page header and footer in every page's margins. The copy is
// drawn in the light appearance with its critical path computed afresh.
class NDPrintView : public QObject
{
    Q_OBJECT
public:
    // A large diagram takes a while to build: `report`, when given, is told the steps done (about four
    // a task) and may let the application handle its events; false stops the build, and the view then
    // stays without a diagram (isLaidOut() false).
    NDPrintView(VLDocument *document, VLDocument *mainDocument = nullptr, const PrintInfo &paper = PrintInfo::shared(),
                const std::function<bool(qint64 done)> &report = {});
    ~NDPrintView() override;

    // False when the build was stopped before its end.
    bool isLaidOut() const { return m_laidOut; }

    VLDocument *document() const { return m_document; }
    VLDocument *mainDocument() const { return m_mainDocument; }
    // What the print dialog's panes wrote through to the document on screen.
    printpanes::SettingsEdits &settingsEdits() { return m_settingsEdits; }
    NetworkDiagramView *canvas() const { return m_canvas.get(); }
    PrintInfo &printInfo() { return m_printInfo; }
    const PrintInfo &printInfo() const { return m_printInfo; }

    // What the pages cover: every shown node whole with its margin; empty for an empty diagram.
    QRectF printedRect() const;
    // What a PDF or image export shows: the printed rectangle, or one empty grid cell.
    QRectF exportRect() const;

    // Pages across and down at a scale (at least one each), and at the set-up's scale.
    qint64 columns(double scale) const;
    qint64 rows(double scale) const;
    qint64 columns() const { return columns(m_printInfo.scalingFactor); }
    qint64 rows() const { return rows(m_printInfo.scalingFactor); }
    // Takes the printed rectangle anew and answers the page count.
    qint64 knowsPageRange();
    // The part of the diagram page `page` (from 1, left to right, then down) prints, clipped to the
    // printed rectangle; empty past the diagram.
    QRectF rectForPage(qint64 page) const;
    qint64 pageCount() const { return m_pageCount; }

    // Draws a page with its header and footer; the painter's unit is the point, its origin the sheet's
    // top left corner.
    void drawPage(QPainter *painter, qint64 page, const PrintPageContext &context);
    PrintPageContext pageContext(qint64 page) const;
    // Draws `source` (canvas coordinates) into `target` as paper shows it.
    void drawDiagram(QPainter *painter, const QRectF &target, const QRectF &source);

    NDPrintContentAccessoryController *printContentAccessoryController();
    PrintHeaderFooterAccessoryController *printHeaderFooterAccessoryController();
    PageMarginsAccessoryController *pageMarginsAccessoryController();

private:
    VLDocument *m_document = nullptr;
    VLDocument *m_mainDocument = nullptr;
    printpanes::SettingsEdits m_settingsEdits;
    PrintInfo m_printInfo;
    std::unique_ptr<NetworkDiagramView> m_canvas;
    QRectF m_printRect;
    qint64 m_pageCount = 1;
    bool m_laidOut = false;
    QPointer<NDPrintContentAccessoryController> m_contentPane;
    QPointer<PrintHeaderFooterAccessoryController> m_headerFooterPane;
    QPointer<PageMarginsAccessoryController> m_marginsPane;
};

namespace NetworkDiagramPrinting {

// Draws the pages `from` to `to` (from 1; 0 for all) onto the device, one at a time.
bool printPages(NDPrintView &view, QPagedPaintDevice &device, qint64 from = 0, qint64 to = 0);
// One page as a picture, `zoom` pixels to the point, on white paper.
QImage renderPage(NDPrintView &view, qint64 page, double zoom = 1.0);

// Print… and Print Preview… of a window showing the diagram: the dialog, already open, window-modal
// on the window. Null without a project.
QPrintDialog *printDiagram(VLDocument *document, QWidget *window);
PrintPreviewDialog *printPreview(VLDocument *document, QWidget *window);

} // namespace NetworkDiagramPrinting

// Writes the diagram of the document as one PDF page ("pdf") or one image ("png", "tiff", "jpeg" or
// "jpg") at `path`, replacing a file there. A long export shows its progress over `window`, with
// Cancel. False with the reason when it cannot be written, without one when cancelled; a failed or
// cancelled write leaves no file behind.
bool exportNetworkDiagram(VLDocument *document, const QString &path, const QByteArray &format,
                          QString *error = nullptr, QWidget *window = nullptr);
