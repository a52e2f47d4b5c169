#pragma once

#include "platform/Localized.h"
#include "print/DocumentPrinting.h"
#include "print/PrintAccessories.h"
#include "print/PrintPreview.h"

#include <QPrintDialog>
#include <QPointer>
#include <QPrinter>

#include <algorithm>
#include <climits>
#include <functional>

// The print and preview dialogs of any printable view (the chart and outline, the network diagram).
// A job is a QObject holding the document's copy and its view: view(), document(), and
// printTo(printer, refusal, window), which prints with progress on the window.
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
// `refusal`. With a window, many pages are first confirmed and the pages print with progress there.
template <class View>
bool printRange(View &view, QPrinter &printer, VLDocument *document, QString *refusal = nullptr,
                QWidget *window = nullptr)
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
    const qint64 count = view.knowsPageRange();
    const QString reason = typedRefused ? typedMarginsRefusal() : printRefusal(info, pageRange, from, to, count);
    if (refusal)
        *refusal = reason;
    if (!reason.isEmpty()) {
        PrintInfo::shared().portraitPaperSize = info.portraitPaperSize;
        printOperationDidRun(document, info, false);
        return false;
    }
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
    QString failure;
    pageoutput::PrintFileAside aside(printer);
    bool printed = aside.ready(&failure) && drawPages(view, printer, from, to, &progress);
    printed = aside.end(printed, &failure);
    if (refusal && !failure.isEmpty())
        *refusal = failure;
    PrintInfo::shared().portraitPaperSize = info.portraitPaperSize;
    printOperationDidRun(document, info, printed);
    return printed;
}

// Sets the dialog's page limits, and those of its page range fields, to the view's page count.
void setPageLimit(QPrintDialog *dialog, qint64 count);

// Gives each pane's tab its title as written: a lone "&" would mark a shortcut letter.
void showPaneTitlesAsWritten(const QList<QWidget *> &panes);

// The row of tabs holding the panes shows every tab whole: the dialog grows to it rather than scroll it.
void showTabsWhole(const QList<QWidget *> &panes);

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
    const QList<QWidget *> panes{content, view.printHeaderFooterAccessoryController(), margins};
    dialog->setOptionTabs(panes);
    showPaneTitlesAsWritten(panes);
    showTabsWhole(panes);
    QPointer<View> viewWhileAlive(&view);
    auto follow = [dialog, viewWhileAlive] {
        if (viewWhileAlive)
            setPageLimit(dialog, viewWhileAlive->knowsPageRange());
    };
    QObject::connect(content, &PrintScaleAccessory::pagesChanged, dialog, follow);
    // New margins change the printable area: the Content pane counts its pages again, and the page
    // range follows through its pagesChanged.
    QObject::connect(margins, &PageMarginsAccessoryController::marginsChanged, dialog, [dialog, viewWhileAlive, content] {
        content->paperChanged();
        if (viewWhileAlive)
            showMarginsOn(*dialog->printer(), viewWhileAlive->printInfo());
    });
    return dialog;
}

// A job done with goes in pieces on the window's loop where it can (its copy of a large plan takes
// seconds to take down), at once otherwise.
template <class Job>
void dropJob(Job *job, QWidget *window)
{
    if constexpr (requires { job->dropInPieces(window); }) {
        if (window) {
            job->dropInPieces(window);
            return;
        }
    }
    job->setParent(nullptr);
    job->deleteLater();
}

// A job made under a progress of `total` steps over the window, "Laying out the pages…" with Cancel:
// `make` builds it, calling `step` with the steps done (false once cancelled or the window went). Null
// when cancelled, up to the last step; what was built then goes in pieces on the window's loop.
template <class Job>
std::unique_ptr<Job> layOutJob(QWidget *window, const QString &title, qint64 total,
                               const std::function<std::unique_ptr<Job>(const std::function<bool(qint64)> &step)> &make)
{
    QPointer<QWidget> owner(window);
    std::unique_ptr<Job> job;
    const auto dropped = [&] {
        if (owner)
            job.release()->dropInPieces(owner);
        return nullptr;
    };
    {
        pageoutput::PageProgress progress(window, title, total,
                                          TQLocalized::string(QStringLiteral("Laying out the pages…")));
        job = make([&](qint64 done) { return progress.pageDone(std::min(done, total)) && (!window || owner); });
        // A Cancel taken while the last step ran: no dialog or preview follows.
        if (!progress.finish())
            return dropped();
    }
    if (!job->isReady() || (window && !owner))
        return dropped();
    return job;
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
    // The printer goes with the job: a print that shows its progress may outlive the closed dialog.
    QObject::connect(job, &QObject::destroyed, [printer] { delete printer; });
    QObject::connect(dialog, &QDialog::finished, job, [job, printer, window = QPointer<QWidget>(window)](int result) {
        if (result == QDialog::Accepted) {
            // The pages print once the dialog has closed: the progress shown meanwhile lets waiting
            // deletions run, the dialog's among them. The job (and with it the printer) stays until then.
            job->setParent(nullptr);
            QMetaObject::invokeMethod(
                job,
                [job, printer, window] {
                    QString refusal;
                    if (!job->printTo(*printer, &refusal, window) && !refusal.isEmpty())
                        showPrintRefusal(window, refusal);
                    dropJob(job, window);
                },
                Qt::QueuedConnection);
            return;
        }
        // Cancelled: the document keeps none of the panes' changes; the orientation is taken over.
        job->view()->settingsEdits().putBack();
        job->view()->printInfo().takePaperAndOrientation(printer->pageLayout());
        printOperationDidRun(job->document(), job->view()->printInfo(), false);
        dropJob(job, window);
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
    // The document keeps the orientation chosen here, as after a print: the next print, preview or
    // export lays its pages out on the paper as it lies now.
    pages.setOrientation = [view, document = job->document()](qint64 orientation) {
        view->printInfo().orientation = orientation;
        if (PrintSettings *copy = printpanes::printSettings(view->document()))
            copy->setNsOrientation(orientation);
        printOperationDidRun(document, view->printInfo(), false);
        view->printContentAccessoryController()->paperChanged();
    };
    // The content pane is made first: the other two read nothing from it.
    auto *content = view->printContentAccessoryController();
    auto *margins = view->pageMarginsAccessoryController();
    QList<QWidget *> panes {content, view->printHeaderFooterAccessoryController(), margins};
    QObject::connect(margins, &PageMarginsAccessoryController::marginsChanged, content,
                     [content] { content->paperChanged(); });
    auto *dialog = new PrintPreviewDialog(std::move(pages), panes, window);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->printRequested = std::move(print);
    job->setParent(dialog);
    QObject::connect(dialog, &QDialog::finished, job, [job, window = QPointer<QWidget>(window)] { dropJob(job, window); });
    dialog->open();
    return dialog;
}

} // namespace DocumentPrinting
