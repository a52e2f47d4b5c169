#include "print/DocumentPrinting.h"

#include "document/VLDocument.h"
#include "model/PrintSettings.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/AsideFile.h"
#include "platform/DiskWrite.h"
#include "platform/Localized.h"
#include "print/PrintAccessories.h"
#include "print/PrintDialogs.h"
#include "print/PrintDocumentCopy.h"
#include "print/PrintView.h"

#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <climits>

PrintJob::PrintJob(VLDocument *document, quint64 printContentType, QObject *parent, const std::function<bool()> &step)
    : QObject(parent), m_document(document)
{
    if (!document)
        return;
    // The copy shows no load rows: the people's loads are not taken from the document.
    m_copy = copyDocumentForPrinting(*document, step, false);
    if (!m_copy)
        return;
    if (Project *project = m_copy->project())
        project->setShowingResources({});
    if (step && !step())
        return;
    m_view = std::make_unique<PrintView>(m_copy.get(), printContentType, document, PrintInfo::shared(), step);
}

PrintJob::~PrintJob() = default;

void PrintJob::dropInPieces(QObject *owner)
{
    setParent(owner);
    auto *turns = new QTimer(this);
    connect(turns, &QTimer::timeout, this, [this, turns] {
        if (m_view && m_view->dropPiece())
            return;
        // The rest of the view, then the copy, each on a turn of its own.
        if (m_view) {
            m_view.reset();
            return;
        }
        turns->stop();
        deleteLater();
    });
    turns->start(0);
}

bool PrintJob::isReady() const
{
    return m_view && m_view->isLaidOut();
}

QPrintDialog *PrintJob::makePrintDialog(QPrinter *printer, QWidget *parent)
{
    if (!m_view)
        return new QPrintDialog(printer, parent);
    return DocumentPrinting::makePrintDialog(*m_view, printer, parent);
}

bool PrintJob::printTo(QPrinter &printer, QString *refusal, QWidget *window)
{
    return m_view && DocumentPrinting::printRange(*m_view, printer, m_document, refusal, window);
}

namespace DocumentPrinting {

namespace {

// The steps a job reports: the copy's pieces, one after it, and the view's stages of layout.
constexpr qint64 kLayoutStages = kCopySteps + 1 + PrintView::kLayoutSteps;

// Pieces small enough to come from the heap rather than a mapping of their own; together they
// hold both page buffers with room to spare.
constexpr size_t kRoomPiece = 64 * 1024;
constexpr size_t kRoomPieces = 512; // 32 MB

} // namespace

PageBufferRoom::PageBufferRoom()
{
    std::vector<void *> pieces;
    pieces.reserve(kRoomPieces);
    for (size_t i = 0; i < kRoomPieces; ++i) {
        if (void *piece = std::malloc(kRoomPiece))
            pieces.push_back(piece);
    }
    // The last piece, made above the others, holds them in place once they are freed.
    m_holder = std::malloc(kRoomPiece);
    for (void *piece : pieces)
        std::free(piece);
}

PageBufferRoom::~PageBufferRoom()
{
    std::free(m_holder);
}

void preparePrinter(QPrinter &printer, const PrintInfo &info)
{
    printer.setResolution(72);
    printer.setFullPage(true);
    printer.setPageLayout(info.pageLayout());
}

bool printPages(PrintView &view, QPagedPaintDevice &device, qint64 from, qint64 to, pageoutput::PageProgress *progress)
{
    return drawPages(view, device, from, to, progress);
}

QImage renderPage(PrintView &view, qint64 page, double zoom)
{
    return drawPageImage(view, page, zoom);
}

bool writePDF(PrintView &view, const QString &path, QString *error, pageoutput::PageProgress *progress)
{
    // Written beside its place and put there once whole, as every export: nothing of a cancelled or
    // failed one is left under the name.
    AsideFile::removeLeftovers(QFileInfo(path).absolutePath());
    const QString hidden = AsideFile::create(path, error);
    if (hidden.isEmpty())
        return false;
    QFile file(hidden);
    bool drawn = false;
    QString reason;
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        // Written through a device of our own: the file's own writes keep no reason after a short one.
        DiskWrite::Device device(file.handle());
        {
            QPdfWriter writer(&device);
            writer.setResolution(72);
            writer.setCreator(QStringLiteral("Velmora"));
            writer.setPageLayout(view.printInfo().pageLayout());
            drawn = printPages(view, writer, 0, 0, progress);
        }
        if (!device.finish())
            reason = device.reason();
    } else {
        reason = file.errorString();
    }
    file.close();
    if (progress && progress->wasCanceled()) {
        QFile::remove(hidden);
        if (error)
            error->clear();
        return false;
    }
    if (!drawn || !reason.isEmpty()) {
        if (error)
            *error = !reason.isEmpty()
                ? TQLocalized::string(QStringLiteral("“%1” could not be written: %2")).arg(QFileInfo(path).fileName(), reason)
                : TQLocalized::string(QStringLiteral("The pages could not be drawn."));
        QFile::remove(hidden);
        return false;
    }
    return AsideFile::putInPlace(hidden, path, error);
}

QString printRefusal(const PrintInfo &info, bool pageRange, qint64 from, qint64 to, qint64 count)
{
    if (!info.marginsFitPaper()) {
        return TQLocalized::string(QStringLiteral("The page margins leave no room to print on this paper in this "
                                                  "orientation. Make them smaller in the Page Margins pane."));
    }
    if (pageRange && (from > count || to > count)) {
        return TQLocalized::string(QStringLiteral("The pages %1 to %2 lie beyond the %3 pages of this print."))
            .arg(from)
            .arg(to)
            .arg(count);
    }
    return {};
}

QMarginsF marginsOf(const PrintInfo &info)
{
    return QMarginsF(info.leftMargin, info.topMargin, info.rightMargin, info.bottomMargin);
}

bool sameMargins(const QMarginsF &a, const QMarginsF &b)
{
    return std::abs(a.left() - b.left()) < 0.1 && std::abs(a.top() - b.top()) < 0.1
        && std::abs(a.right() - b.right()) < 0.1 && std::abs(a.bottom() - b.bottom()) < 0.1;
}

void showMarginsOn(QPrinter &printer, const PrintInfo &info)
{
    printer.setPageMargins(marginsOf(info), QPageLayout::Point);
}

QString typedMarginsRefusal()
{
    return TQLocalized::string(QStringLiteral("The margins set in the printer's page set-up leave no room to print "
                                              "on this paper in this orientation."));
}

void setPageLimit(QPrintDialog *dialog, qint64 count)
{
    const int last = int(std::clamp<qint64>(count, 1, INT_MAX));
    dialog->setMinMax(1, last);
    // The dialog sets its range fields' limits only when it opens.
    for (const char *name : {"from", "to"}) {
        if (auto *field = dialog->findChild<QSpinBox *>(QLatin1String(name)))
            field->setRange(1, last);
    }
}

void showPaneTitlesAsWritten(const QList<QWidget *> &panes)
{
    for (QWidget *pane : panes) {
        QTabWidget *tabs = nullptr;
        for (QWidget *up = pane ? pane->parentWidget() : nullptr; up && !tabs; up = up->parentWidget())
            tabs = qobject_cast<QTabWidget *>(up);
        if (const int index = tabs ? tabs->indexOf(pane) : -1; index >= 0)
            tabs->setTabText(index, pane->windowTitle().replace(QLatin1Char('&'), QStringLiteral("&&")));
    }
}

void showTabsWhole(const QList<QWidget *> &panes)
{
    QTabWidget *tabs = nullptr;
    for (QWidget *up = panes.isEmpty() ? nullptr : panes.first()->parentWidget(); up && !tabs; up = up->parentWidget())
        tabs = qobject_cast<QTabWidget *>(up);
    if (!tabs)
        return;
    // Without scroll buttons or eliding, the row's width is the least the tab widget, and so the
    // dialog, takes.
    tabs->tabBar()->setUsesScrollButtons(false);
    tabs->tabBar()->setElideMode(Qt::ElideNone);
}

void showPrintRefusal(QWidget *window, const QString &refusal)
{
    auto *alert = new QMessageBox(QMessageBox::Warning, TQLocalized::string(QStringLiteral("Print")),
                                  TQLocalized::string(QStringLiteral("Nothing was printed.")), QMessageBox::Ok, window);
    alert->setObjectName(QStringLiteral("printRefusedAlert"));
    alert->setInformativeText(refusal);
    alert->setWindowModality(Qt::WindowModal);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->open();
}

void printOperationDidRun(VLDocument *document, const PrintInfo &info, bool success)
{
    Q_UNUSED(success);
    PrintSettings *settings = printpanes::printSettings(document);
    if (!settings || settings->nsOrientation() == info.orientation)
        return;
    settings->setNsOrientation(info.orientation);
    printpanes::markEdited(document);
}

std::unique_ptr<PrintJob> layOutPrint(VLDocument *document, quint64 printContentType, QWidget *window,
                                      const QString &title)
{
    if (!document || !document->project())
        return nullptr;
    return layOutJob<PrintJob>(window, title, kLayoutStages, [&](const std::function<bool(qint64)> &step) {
        return std::make_unique<PrintJob>(document, printContentType, nullptr,
                                          [&step, stage = qint64(0)]() mutable { return step(++stage); });
    });
}

QPrintDialog *printDocument(VLDocument *document, QWidget *window)
{
    std::unique_ptr<PrintJob> job =
        layOutPrint(document, PrintView::kChart, window, TQLocalized::string(QStringLiteral("Print")));
    if (!job)
        return nullptr;
    return openPrintDialog(job.release(), window);
}

PrintPreviewDialog *printPreview(VLDocument *document, QWidget *window)
{
    std::unique_ptr<PrintJob> job =
        layOutPrint(document, PrintView::kChart, window, TQLocalized::string(QStringLiteral("Print Preview")));
    if (!job)
        return nullptr;
    // Print… of the preview opens the print dialog of the same document.
    // The preview is the window's: while the window stands, so does its document.
    VLDocument *printed = document;
    QPointer<QWidget> owner(window);
    return openPrintPreview(job.release(), window, [printed, owner] {
        if (owner)
            printDocument(printed, owner);
    });
}

} // namespace DocumentPrinting
