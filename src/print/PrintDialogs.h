#pragma once

#include "platform/Localized.h"
#include "print/DocumentPrinting.h"
#include "print/PrintAccessories.h"

#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPointer>

#include <algorithm>
#include <climits>

// The print and preview dialogs of any printable view (the chart and outline, the network diagram).
// A job is a QObject holding the document's copy and its view: view(), document(), printTo(printer).
namespace DocumentPrinting {

// The print's margins, and whether two sets are the same to a tenth of a point (the printer's set-up
// holds them in its own units).
QMarginsF marginsOf(const PrintInfo &info);
bool sameMargins(const QMarginsF &a, const QMarginsF &b);
// Gives the printer the print's margins to show in its own page set-up; it still prints the whole sheet.
void showMarginsOn(QPrinter &printer, const PrintInfo &info);

// Why a print with these margins and page range cannot be made, or empty when it can; and why margins
// typed in the printer's page set-up were not taken.
QString printRefusal(const PrintInfo &info, bool pageRange, qint64 from, qint64 to, qint64 count);
QString typedMarginsRefusal();

// Prints the printer's page range, then the document keeps the orientation chosen. Margins typed in the
// printer's own page set-up become the print's margins. Margins that leave no room on the paper and
// orientation chosen, or a page range beyond the page count, print nothing: false with the reason in
// `refusal`.
template <class View>
bool printRange(View &view, QPrinter &printer, VLDocument *document, QString *refusal = nullptr)
{
    PrintInfo &info = view.printInfo();
    const QPageLayout chosen = printer.pageLayout();
    info.takePaperAndOrientation(chosen);
    // The printer's page set-up shows the print's margins (see showMarginsOn): others there were typed.
    const QMarginsF typed = chosen.margins(QPageLayout::Point);
    const bool wereTyped = !typed.isNull() && !sameMargins(typed, marginsOf(info));
    const bool typedRefused = wereTyped && !view.pageMarginsAccessoryController()->setMargins(typed);
    // Pages are laid out in points on the sheet: no margins of the printer's own.
    preparePrinter(printer, info);
    const bool pageRange = printer.printRange() == QPrinter::PageRange;
    const qint64 from = pageRange ? printer.fromPage() : 0;
    const qint64 to = pageRange ? printer.toPage() : 0;
    const QString reason =
        typedRefused ? typedMarginsRefusal() : printRefusal(info, pageRange, from, to, view.knowsPageRange());
    const bool printed = reason.isEmpty() && drawPages(view, printer, from, to);
    if (refusal)
        *refusal = reason;
    PrintInfo::shared().portraitPaperSize = info.portraitPaperSize;
    printOperationDidRun(document, info, printed);
    return printed;
}

// Sets the dialog's page limits, and those of its page range fields, to the view's page count.
void setPageLimit(QPrintDialog *dialog, qint64 count);

// The print dialog for the printer, with the view's page range and its three panes as option tabs. The
// page range follows the page count as the panes change it.
template <class View>
QPrintDialog *makePrintDialog(View &view, QPrinter *printer, QWidget *parent)
{
    auto *dialog = new QPrintDialog(printer, parent);
    dialog->setWindowTitle(TQLocalized::string(QStringLiteral("Print")));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                       | QAbstractPrintDialog::PrintShowPageSize);
    setPageLimit(dialog, view.knowsPageRange());
    // The content pane is made first: the other two read nothing from it.
    auto *content = view.printContentAccessoryController();
    auto *margins = view.pageMarginsAccessoryController();
    dialog->setOptionTabs({content, view.printHeaderFooterAccessoryController(), margins});
    QPointer<View> viewWhileAlive(&view);
    auto follow = [dialog, viewWhileAlive] {
        if (viewWhileAlive)
            setPageLimit(dialog, viewWhileAlive->knowsPageRange());
    };
    QObject::connect(content, &PrintScaleAccessory::pagesChanged, dialog, follow);
    QObject::connect(margins, &PageMarginsAccessoryController::marginsChanged, dialog, [dialog, viewWhileAlive, follow] {
        follow();
        if (viewWhileAlive)
            showMarginsOn(*dialog->printer(), viewWhileAlive->printInfo());
    });
    return dialog;
}

// Tells, window-modal on the window, why nothing was printed.
void showPrintRefusal(QWidget *window, const QString &refusal);

// Opens the job's print dialog window-modal on the window; the job, its copy and the printer go with
// the dialog, printed or cancelled.
template <class Job>
QPrintDialog *openPrintDialog(Job *job, QWidget *window)
{
    auto *printer = new QPrinter(QPrinter::HighResolution);
    preparePrinter(*printer, job->view()->printInfo());
    showMarginsOn(*printer, job->view()->printInfo());
    QPrintDialog *dialog = makePrintDialog(*job->view(), printer, window);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    job->setParent(dialog);
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    QObject::connect(dialog, &QDialog::finished, job, [job, printer, window = QPointer<QWidget>(window)](int result) {
        if (result == QDialog::Accepted) {
            QString refusal;
            if (!job->printTo(*printer, &refusal) && !refusal.isEmpty())
                showPrintRefusal(window, refusal);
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
