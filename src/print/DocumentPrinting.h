#pragma once

#include "print/PageOutput.h"
#include "print/PrintInfo.h"

#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QObject>
#include <QPointer>
#include <QPrinter>

#include <algorithm>
#include <functional>
#include <memory>

class QPagedPaintDevice;
class QPrintDialog;
class PrintPreviewDialog;
class QPrinter;
class QWidget;
class PrintView;
class VLDocument;

// One print of a document: an off-screen copy laid out for paper and its printable view. The
// document on screen is left alone but for what the print dialog's panes write through to it and the
// orientation chosen, which it keeps afterwards.
class PrintJob : public QObject
{
    Q_OBJECT
public:
    // Content type 0 outline, 1 chart, 2 both. The copy shows no resource rows. `step`, when given,
    // is called after the copy and between the stages of the view's layout; false stops there, and
    // the job then has no pages (isReady() false).
    PrintJob(VLDocument *document, quint64 printContentType, QObject *parent = nullptr,
             const std::function<bool()> &step = {});
    ~PrintJob() override;

    VLDocument *document() const { return m_document; }
    VLDocument *copy() const { return m_copy.get(); }
    PrintView *view() const { return m_view.get(); }
    bool isReady() const;

    // The print dialog for the printer, with the view's three panes as option tabs.
    QPrintDialog *makePrintDialog(QPrinter *printer, QWidget *parent);
    // Prints every page (or the printer's page range) and then stores the orientation chosen; false,
    // with the reason in `refusal` when nothing could be printed as set. With a window, many pages
    // are first confirmed there and print with progress.
    bool printTo(QPrinter &printer, QString *refusal = nullptr, QWidget *window = nullptr);
    // Goes in pieces, one on each turn of the loop, so that the window answers meanwhile: the chart of a
    // large plan takes seconds to take down. It goes at once with `owner` (the window) if that goes first.
    void dropInPieces(QObject *owner);

private:
    VLDocument *m_document = nullptr;
    // The view goes before the copy it draws.
    std::unique_ptr<VLDocument> m_copy;
    std::unique_ptr<PrintView> m_view;
};

namespace DocumentPrinting {

// A print of the document laid out for paper. A large plan takes seconds to copy and lay out: with a
// window, an application-modal progress titled `title` with Cancel shows meanwhile. Null when there is
// no plan, when it was cancelled, or when the window closed meanwhile.
std::unique_ptr<PrintJob> layOutPrint(VLDocument *document, quint64 printContentType, QWidget *window,
                                      const QString &title);
// Print… for a document window: the print dialog as a sheet on the window, then the printout.
// Answers the dialog (already open) so that callers and tests can reach it; null when the layout
// before it was cancelled.
QPrintDialog *printDocument(VLDocument *document, QWidget *window);
// The print preview of the chart and outline, window-modal on the window, with the print panes beside it.
PrintPreviewDialog *printPreview(VLDocument *document, QWidget *window);

// A printer (or PDF writer) prepared for the view's pages: 72 dots per inch, the sheet without
// margins of its own, the view's paper and orientation.
void preparePrinter(QPrinter &printer, const PrintInfo &info);
// Draws the view's pages `from` to `to` (from 1; 0 for all) onto the device, one at a time.
bool printPages(PrintView &view, QPagedPaintDevice &device, qint64 from = 0, qint64 to = 0,
                pageoutput::PageProgress *progress = nullptr);
// One page as a picture, `zoom` pixels to the point, on white paper.
QImage renderPage(PrintView &view, qint64 page, double zoom = 1.0);
// Writes the view's pages as one PDF file; false with the reason when it cannot be written. With
// `progress` it can be cancelled: false with an empty reason, and no file was written.
bool writePDF(PrintView &view, const QString &path, QString *error = nullptr,
              pageoutput::PageProgress *progress = nullptr);
// After a print ran, printed or not: the document keeps the orientation chosen.
void printOperationDidRun(VLDocument *document, const PrintInfo &info, bool success);

// Room the page loop's device reuses from page to page, held while the pages are drawn. Qt's PDF
// writer reads and compresses every page through two buffers of some megabytes each; made at the
// top of the heap and freed there, they go back to the system after each page and must be faulted in
// again for the next, which cost most of the time of a long export. Room freed below a block still
// held stays in the process, so every page reuses it. No setting of the allocator changes, and the
// room goes back when the output ends.
class PageBufferRoom
{
public:
    PageBufferRoom();
    ~PageBufferRoom();
    PageBufferRoom(const PageBufferRoom &) = delete;
    PageBufferRoom &operator=(const PageBufferRoom &) = delete;

private:
    void *m_holder = nullptr;
};

// The page loop of any printable view (the chart and outline, the network diagram): pages `from`
// to `to` (from 1; 0 for all), one at a time. With `progress`, each page is counted there, and a
// cancel stops the loop (a printer's job is then aborted), up to the end of the last page: false, with
// the progress cancelled.
template <class View>
bool drawPages(View &view, QPagedPaintDevice &device, qint64 from, qint64 to,
               pageoutput::PageProgress *progress = nullptr)
{
    const qint64 count = view.knowsPageRange();
    from = from > 0 ? std::min(from, count) : 1;
    to = to > 0 ? std::min(to, count) : count;
    const PageBufferRoom room;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    for (qint64 page = from; page <= to; ++page) {
        if (page != from && !device.newPage()) {
            painter.end();
            return false;
        }
        view.drawPage(&painter, page, view.pageContext(page));
        // A Cancel taken while the last page was drawn is heard before the output ends.
        if (progress && (!progress->pageDone(page - from + 1) || (page == to && !progress->finish()))) {
            if (auto *printer = dynamic_cast<QPrinter *>(&device))
                printer->abort();
            painter.end();
            return false;
        }
    }
    return painter.end();
}

// One page of any printable view as a picture, `zoom` pixels to the point, on white paper.
template <class View>
QImage drawPageImage(View &view, qint64 page, double zoom)
{
    view.knowsPageRange();
    const QSizeF paper = view.printInfo().paperSize() * zoom;
    QImage image(paper.toSize(), QImage::Format_RGB32);
    // Drawn at 72 dots per inch, as the printer's pages: text sizes follow the zoom like everything else.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(zoom, zoom);
        view.drawPage(&painter, page, view.pageContext(page));
    }
    // The file states the resolution the pixels have, so the page keeps its paper size when printed.
    const int dotsPerMetre = qRound(72.0 * zoom / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    return image;
}

} // namespace DocumentPrinting
