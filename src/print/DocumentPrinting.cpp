#include "print/DocumentPrinting.h"

#include "document/VLDocument.h"
#include "model/PrintSettings.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/Localized.h"
#include "print/PrintAccessories.h"
#include "print/PrintDocumentCopy.h"
#include "print/PrintView.h"

#include <QFileInfo>
#include <QPainter>

#include <malloc.h>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

#include <climits>

PrintJob::PrintJob(VLDocument *document, quint64 printContentType, QObject *parent)
    : QObject(parent), m_document(document)
{
    if (!document)
        return;
    m_copy = copyDocumentForPrinting(*document);
    if (Project *project = m_copy->project())
        project->setShowingResources({});
    m_view = std::make_unique<PrintView>(m_copy.get(), printContentType, document, PrintInfo::shared());
}

PrintJob::~PrintJob() = default;

QPrintDialog *PrintJob::makePrintDialog(QPrinter *printer, QWidget *parent)
{
    auto *dialog = new QPrintDialog(printer, parent);
    dialog->setWindowTitle(TQLocalized::string(QStringLiteral("Print")));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                       | QAbstractPrintDialog::PrintShowPageSize);
    if (m_view) {
        dialog->setMinMax(1, int(std::min<qint64>(m_view->knowsPageRange(), INT_MAX)));
        dialog->setOptionTabs({m_view->printContentAccessoryController(), m_view->printHeaderFooterAccessoryController(),
                               m_view->pageMarginsAccessoryController()});
    }
    return dialog;
}

bool PrintJob::printTo(QPrinter &printer)
{
    if (!m_view)
        return false;
    PrintInfo &info = m_view->printInfo();
    info.takePaperAndOrientation(printer.pageLayout());
    // Pages are laid out in points on the sheet: no margins of the printer's own.
    DocumentPrinting::preparePrinter(printer, info);
    qint64 from = 0;
    qint64 to = 0;
    if (printer.printRange() == QPrinter::PageRange) {
        from = printer.fromPage();
        to = printer.toPage();
    }
    const bool printed = DocumentPrinting::printPages(*m_view, printer, from, to);
    PrintInfo::shared().portraitPaperSize = info.portraitPaperSize;
    DocumentPrinting::printOperationDidRun(m_document, info, printed);
    return printed;
}


namespace DocumentPrinting {

void preparePrinter(QPrinter &printer, const PrintInfo &info)
{
    printer.setResolution(72);
    printer.setFullPage(true);
    printer.setPageLayout(info.pageLayout());
}

// The PDF engine takes two 10 MB buffers for every page it finishes. Left to its own rule the allocator
// trims the heap after each page and every page then pays for fresh memory: while pages are drawn the
// heap keeps what it had, and afterwards gives it back.
HeapKeptForPages::HeapKeptForPages()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
}

HeapKeptForPages::~HeapKeptForPages()
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    malloc_trim(0);
}

bool printPages(PrintView &view, QPagedPaintDevice &device, qint64 from, qint64 to)
{
    return drawPages(view, device, from, to);
}

QImage renderPage(PrintView &view, qint64 page, double zoom)
{
    return drawPageImage(view, page, zoom);
}

bool writePDF(PrintView &view, const QString &path, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    bool drawn = false;
    {
        QPdfWriter writer(&file);
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("Velmora"));
        writer.setPageLayout(view.printInfo().pageLayout());
        drawn = printPages(view, writer);
    }
    if (!drawn || !file.commit()) {
        if (error)
            *error = drawn ? file.errorString() : TQLocalized::string(QStringLiteral("The pages could not be drawn."));
        return false;
    }
    return true;
}

void printOperationDidRun(VLDocument *document, const PrintInfo &info, bool success)
{
    Q_UNUSED(success);
    PrintSettings *settings = printpanes::printSettings(document);
    if (!settings || settings->nsOrintation() == info.orientation)
        return;
    settings->setNsOrintation(info.orientation);
    printpanes::markEdited(document);
}

QPrintDialog *printDocument(VLDocument *document, QWidget *window)
{
    if (!document || !document->project())
        return nullptr;
    auto *job = new PrintJob(document, PrintView::kChart);
    auto *printer = new QPrinter(QPrinter::HighResolution);
    preparePrinter(*printer, job->view()->printInfo());
    QPrintDialog *dialog = job->makePrintDialog(printer, window);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The job, its copy and the printer go with the dialog, printed or cancelled.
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

QPrintPreviewDialog *printPreview(VLDocument *document, QWidget *window)
{
    if (!document || !document->project())
        return nullptr;
    auto *job = new PrintJob(document, PrintView::kChart);
    auto *printer = new QPrinter(QPrinter::HighResolution);
    preparePrinter(*printer, job->view()->printInfo());
    auto *dialog = new QPrintPreviewDialog(printer, window);
    dialog->setWindowTitle(TQLocalized::string(QStringLiteral("Print Preview")));
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    job->setParent(dialog);
    QObject::connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, job, [job](QPrinter *target) {
        PrintInfo &info = job->view()->printInfo();
        // The preview's own paper and orientation buttons change the printer.
        info.takePaperAndOrientation(target->pageLayout());
        printPages(*job->view(), *target);
    });
    dialog->open();
    return dialog;
}

} // namespace DocumentPrinting
