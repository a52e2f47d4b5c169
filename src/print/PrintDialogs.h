#pragma once

#include "platform/Localized.h"
#include "print/DocumentPrinting.h"
#include "print/PrintPreview.h"

#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>

#include <algorithm>
#include <climits>
#include <functional>

// The print and preview dialogs of any printable view (the chart and outline, the network diagram).
// A job is a QObject holding the document's copy and its view: view(), document(), printTo(printer).
namespace DocumentPrinting {

// Prints the printer's page range, then the document keeps the orientation chosen. With a window,
// many pages are first confirmed and the pages print with progress there.
template <class View>
bool printRange(View &view, QPrinter &printer, VLDocument *document, QWidget *window = nullptr)
{
    PrintInfo &info = view.printInfo();
    info.takePaperAndOrientation(printer.pageLayout());
    // Pages are laid out in points on the sheet: no margins of the printer's own.
    preparePrinter(printer, info);
    qint64 from = 0;
    qint64 to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    const qint64 count = view.knowsPageRange();
    const qint64 first = from > 0 ? std::min(from, count) : 1;
    const qint64 last = to > 0 ? std::min(to, count) : count;
    // A range of a few pages is what was asked for; all pages of a huge layout may not be.
    if (last - first + 1 > pageoutput::kManyPages && !pageoutput::confirmPageCount(view, window)) {
        printOperationDidRun(document, info, false);
        return false;
    }
    // The question may have changed the scale: the pages are counted again.
    const qint64 now = view.knowsPageRange();
    const qint64 pages = std::max<qint64>(1, (to > 0 ? std::min(to, now) : now) - std::min(first, now) + 1);
    pageoutput::PageProgress progress(window, TQLocalized::string(QStringLiteral("Printing")), pages);
    const bool printed = drawPages(view, printer, from, to, &progress);
    PrintInfo::shared().portraitPaperSize = info.portraitPaperSize;
    printOperationDidRun(document, info, printed);
    return printed;
}

// The print dialog for the printer, with the view's page range and its three panes as option tabs.
template <class View>
QPrintDialog *makePrintDialog(View &view, QPrinter *printer, QWidget *parent)
{
    auto *dialog = new QPrintDialog(printer, parent);
    dialog->setWindowTitle(TQLocalized::string(QStringLiteral("Print")));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                       | QAbstractPrintDialog::PrintShowPageSize);
    dialog->setMinMax(1, int(std::min<qint64>(view.knowsPageRange(), INT_MAX)));
    // The content pane is made first: the other two read nothing from it.
    dialog->setOptionTabs({view.printContentAccessoryController(), view.printHeaderFooterAccessoryController(),
                           view.pageMarginsAccessoryController()});
    return dialog;
}

// Opens the job's print dialog window-modal on the window; the job, its copy and the printer go with
// the dialog, printed or cancelled.
template <class Job>
QPrintDialog *openPrintDialog(Job *job, QWidget *window)
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    preparePrinter(*printer, job->view()->printInfo());
    QPrintDialog *dialog = makePrintDialog(*job->view(), printer, window);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    job->setParent(dialog);
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    QObject::connect(dialog, &QDialog::finished, job, [job, printer, window = QPointer<QWidget>(window)](int result) {
        if (result == QDialog::Accepted) {
            printRange(*job->view(), *printer, job->document(), window);
            return;
        }
        // Cancelled: the panes' changes stay written; only the orientation is taken over.
        job->view()->printInfo().takePaperAndOrientation(printer->pageLayout());
        printOperationDidRun(job->document(), job->view()->printInfo(), false);
    });
    dialog->open();
    return dialog;
}

// Opens the job's print preview window-modal on the window, its pages drawn as they come into view
// and the view's three panes beside them; the job goes with the preview. Print… closes the preview
// and calls `print`.
template <class Job>
PrintPreviewDialog *openPrintPreview(Job *job, QWidget *window, std::function<void()> print = {})
{
    auto *view = job->view();
    PreviewPages pages;
    pages.count = [view] { return view->knowsPageRange(); };
    pages.paper = [view] { return view->printInfo().paperSize(); };
    pages.render = [view](qint64 page, double zoom) { return drawPageImage(*view, page, zoom); };
    pages.orientation = [view] { return view->printInfo().orientation; };
    pages.setOrientation = [view](qint64 orientation) { view->printInfo().orientation = orientation; };
    // The content pane is made first: the other two read nothing from it.
    QList<QWidget *> panes {view->printContentAccessoryController(), view->printHeaderFooterAccessoryController(),
                            view->pageMarginsAccessoryController()};
    auto *dialog = new PrintPreviewDialog(std::move(pages), panes, window);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->printRequested = std::move(print);
    job->setParent(dialog);
    dialog->open();
    return dialog;
}

} // namespace DocumentPrinting
