#pragma once

#include "platform/Localized.h"
#include "print/DocumentPrinting.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <algorithm>
#include <climits>

// The print and preview dialogs of any printable view (the chart and outline, the network diagram).
// A job is a QObject holding the document's copy and its view: view(), document(), printTo(printer).
namespace DocumentPrinting {

// Prints the printer's page range, then the document keeps the orientation chosen.
template <class View>
bool printRange(View &view, QPrinter &printer, VLDocument *document)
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
    const bool printed = drawPages(view, printer, from, to);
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
    QObject::connect(dialog, &QDialog::finished, job, [job, printer](int result) {
        if (result == QDialog::Accepted) {
            job->printTo(*printer);
            return;
        }
        // Cancelled: the panes' changes stay written; only the orientation is taken over.
        job->view()->printInfo().takePaperAndOrientation(printer->pageLayout());
        printOperationDidRun(job->document(), job->view()->printInfo(), false);
    });
    dialog->open();
    return dialog;
}

// Opens the job's print preview window-modal on the window; it goes with the preview.
template <class Job>
QPrintPreviewDialog *openPrintPreview(Job *job, QWidget *window)
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    preparePrinter(*printer, job->view()->printInfo());
    auto *dialog = new QPrintPreviewDialog(printer, window);
    dialog->setWindowTitle(TQLocalized::string(QStringLiteral("Print Preview")));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    job->setParent(dialog);
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, job, [job](QPrinter *target) {
        // The preview's own paper and orientation buttons change the printer.
        job->view()->printInfo().takePaperAndOrientation(target->pageLayout());
        drawPages(*job->view(), *target, 0, 0);
    });
    dialog->open();
    return dialog;
}

} // namespace DocumentPrinting
