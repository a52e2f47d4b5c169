/*
 * Lays a network diagram out on paper pages and exports it as a one-page PDF or a single image.
 * Both work on a copy of the document: NDPrintJob makes the copy, then an NDPrintView builds the
 * diagram in a canvas of its own, and page counts, page areas and drawing are taken from that
 * canvas. The content pane turns a wished number of pages into a scale and puts it into the view's
 * PrintInfo, with which the view counts its columns and rows. Copying and building can be stopped
 * by their callbacks, so a job has to be asked isReady() before its view is used.
 */
#include "network/NetworkDiagramPrinting.h"

#include "document/VLDocument.h"
#include "model/PrintSettings.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "network/NetworkDiagramOrganizer.h"
#include "network/NetworkDiagramView.h"
#include "platform/DiskWrite.h"
#include "platform/Localized.h"
#include "print/DocumentPrinting.h"
#include "print/PrintAccessories.h"
#include "print/PrintDialogs.h"
#include "print/PrintView.h"
#include "print/PrintDocumentCopy.h"
#include "appearance/AppColors.h"
#include "appearance/ForcedAppearance.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include "print/PrintPreview.h"
#include <QPrinter>
#include <QSaveFile>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

using printpanes::printSettings;

// ---- Content pane ----

NDPrintContentAccessoryController::NDPrintContentAccessoryController(QWidget *parent) : PrintScaleAccessory(parent)
{
    addScaleFields(new QVBoxLayout(this));
}

void NDPrintContentAccessoryController::setPrintDocument(VLDocument *document)
{
    m_printDocument = document;
    refreshRect();
}

// The scale goes into the view before the limits and counts are worked out, since both are
// measured with the view's PrintInfo. The fields are written without announcing: knowsPageRange()
// calls this, and paperChanged() emits pagesChanged itself afterwards, so listeners hear of one
// change once.
void NDPrintContentAccessoryController::refreshRect()
{
    const PrintSettings *settings = printSettings(m_printDocument);
    m_contentScale = PrintInfo::clampedScale(settings ? settings->nsScalingFactor() : 1.0);
    if (m_printView)
        m_printView->printInfo().scalingFactor = m_contentScale;
    stepperMax();
    pagesStrings(false);
}

// The view measures again and comes back through refreshRect() of its content pane, so the fields
// are up to date before the signal goes out.
void NDPrintContentAccessoryController::paperChanged()
{
    if (m_printView)
        m_printView->knowsPageRange();
    emit pagesChanged();
}

void NDPrintContentAccessoryController::setContentScale(double scale)
{
    // A scale that is not a number keeps the one in force; the fields are still rewritten below,
    // which replaces whatever was typed.
    if (std::isnan(scale))
        scale = m_contentScale;
    // What storeScale() returns is used from here on, not the value asked for, so that the view,
    // the fields and the stored setting agree.
    scale = storeScale(scale, m_printView ? &m_printView->settingsEdits() : nullptr);
    if (m_printView)
        m_printView->printInfo().scalingFactor = scale;
    m_contentScale = scale;
    stepperMax();
    pagesStrings();
}

void NDPrintContentAccessoryController::setContentWidth(double pages)
{
    setPageCount(pages, true);
}

void NDPrintContentAccessoryController::setContentHeight(double pages)
{
    setPageCount(pages, false);
}

// Finds the scale at which the content fills the wished number of pages in one direction; the
// other direction follows from the same scale. With 500 of printable width, content 2000 wide and
// 2 pages wanted, each page has to take 1000, which gives 500 / 1000 - 0.02 = 0.48.
void NDPrintContentAccessoryController::setPageCount(double pages, bool across)
{
    // Written as a negated comparison so that NaN is turned away along with counts below one.
    if (!m_printView || !(pages >= 1.0))
        return;
    const double current = double(across ? m_printView->columns() : m_printView->rows());
    const QRectF content = m_printView->printedRect();
    const double extent = across ? content.width() : content.height();
    // An unchanged count leaves the scale alone; working it out again would replace a scale that
    // already gives this count. Content without extent would lead to a division by zero. Either
    // way the fields are put back to the real counts.
    if (pages == current || extent <= 0.0) {
        pagesStrings();
        return;
    }
    const QSizeF printable = PrintOrganizer::printListSize(m_printView->printInfo());
    const double paper = across ? printable.width() : printable.height();
    // A hair under the exact scale, so that rounding never asks for one page more.
    setContentScale(paper / (extent / pages) - 0.02);
}

void NDPrintContentAccessoryController::pagesStrings(bool announce)
{
    // Marks the field changes up to the reset below as made by the code rather than by the person.
    m_updatingFields = true;
    const qint64 across = m_printView ? m_printView->columns() : 1;
    const qint64 down = m_printView ? m_printView->rows() : 1;
    m_scaleField->setValue(m_contentScale * 100.0);
    // The maximum is raised before the value is set, because a spin box cuts a value down to its
    // maximum and would then show fewer pages than there are. The counts are 64-bit and are capped
    // at INT_MAX for the fields.
    m_widthField->setMaximum(std::max<int>(m_widthField->maximum(), int(std::min<qint64>(across, INT_MAX))));
    m_heightField->setMaximum(std::max<int>(m_heightField->maximum(), int(std::min<qint64>(down, INT_MAX))));
    m_widthField->setValue(int(std::min<qint64>(across, INT_MAX)));
    m_heightField->setValue(int(std::min<qint64>(down, INT_MAX)));
    // Multiplied from the uncapped 64-bit counts, so the total can be larger than the product of
    // the two fields.
    m_totalField->setText(QString::number(across * down));
    m_updatingFields = false;
    if (announce)
        emit pagesChanged();
}

// Sets how many pages each field may ask for. Lowering a maximum can cut the value shown, so the
// update flag is held meanwhile, and both callers run pagesStrings() afterwards to write the real
// counts.
void NDPrintContentAccessoryController::stepperMax()
{
    if (!m_printView)
        return;
    const QSizeF printable = PrintOrganizer::printListSize(m_printView->printInfo());
    const QRectF content = m_printView->printedRect();
    m_updatingFields = true;
    m_widthField->setMaximum(pageLimit(content.width(), printable.width()));
    m_heightField->setMaximum(pageLimit(content.height(), printable.height()));
    m_updatingFields = false;
}

// ---- NDPrintView ----

NDPrintView::NDPrintView(VLDocument *document, VLDocument *mainDocument, const PrintInfo &paper,
                         const std::function<bool(qint64 done)> &report)
    : m_document(document), m_mainDocument(mainDocument), m_settingsEdits(mainDocument), m_printInfo(paper)
{
    // The settings are read from the document being printed, the copy, and laid over the paper
    // passed in, while edits made in the panes are directed at the main document through
    // m_settingsEdits.
    if (const PrintSettings *settings = printSettings(document))
        m_printInfo.takeSettings(*settings);
    m_canvas = std::make_unique<NetworkDiagramView>();
    // Without a project there is nothing to build, and the view counts as laid out with an empty
    // canvas, so that this case is not taken for a cancelled build.
    if (!document || !document->project()) {
        m_laidOut = true;
        return;
    }
    // Held until the constructor ends, so that the nodes are built with the light colours even
    // when the application is shown dark.
    const ScopedAppearance light(AppColors::Appearance::Light);
    // Done before the build, so that the nodes and lines are made from a calculated critical path.
    document->project()->calculatingCriticalPath(true);
    NetworkDiagramOrganizer *organizer = m_canvas->organizer();
    organizer->setDocument(document);
    // Paper follows no later change: the copy is drawn once.
    organizer->removeNotifications();
    if (report) {
        // A stopped build returns before m_laidOut is set; isLaidOut() is how the job learns of
        // it.
        if (!organizer->buildReporting(report))
            return;
    } else {
        organizer->drawTasksAndConnectsWithSavedSelected(false);
    }
    m_printRect = printedRect();
    m_laidOut = true;
}

// A pane that has been given a parent is deleted by that parent, so only those still without one
// are deleted here. They go while the canvas still exists, since the content pane reads its
// measures through this view.
NDPrintView::~NDPrintView()
{
    for (QWidget *pane : {static_cast<QWidget *>(m_contentPane.data()), static_cast<QWidget *>(m_headerFooterPane.data()),
                          static_cast<QWidget *>(m_marginsPane.data())}) {
        if (pane && !pane->parent())
            delete pane;
    }
    m_canvas.reset();
}

QRectF NDPrintView::printedRect() const
{
    return m_canvas->visiblePrintedRect();
}

// An empty diagram still needs a page or image with some size, so one grid cell stands in: with
// the organizer's default measures that is 260 + 2 x 20 = 300 wide and 140 high.
QRectF NDPrintView::exportRect() const
{
    const QRectF printed = printedRect();
    if (!printed.isEmpty())
        return printed;
    const NetworkDiagramOrganizer *organizer = m_canvas->organizer();
    return QRectF(0.0, 0.0, organizer->columnPitch(), organizer->maxHeightView);
}

// Counts over the rectangle kept in m_printRect, not over the canvas as it is now;
// knowsPageRange() has to run before a changed diagram shows in the counts. The same holds for
// rows().
qint64 NDPrintView::columns(double scale) const
{
    return PrintOrganizer::columnsFromRect(m_printInfo, m_printRect, scale);
}

qint64 NDPrintView::rows(double scale) const
{
    return PrintOrganizer::rowsFromRect(m_printInfo, m_printRect, scale);
}

// The order matters: the rectangle is taken first because the pane's refresh counts pages with it,
// and the pages are counted last because that refresh may put another scale into m_printInfo.
qint64 NDPrintView::knowsPageRange()
{
    m_printRect = printedRect();
    if (m_contentPane)
        m_contentPane->refreshRect();
    m_pageCount = columns() * rows();
    return m_pageCount;
}

// Pages are numbered from 1, left to right and then down. With 3 columns, page 5 has index 4,
// which is column 4 % 3 = 1 and row 4 / 3 = 1, the middle of the second row. Pages at the right
// and bottom edges are cut to what is left of the diagram. A page out of range gives an empty
// rectangle.
QRectF NDPrintView::rectForPage(qint64 page) const
{
    const qint64 across = columns();
    if (page < 1 || page > across * rows() || m_printRect.isEmpty())
        return QRectF();
    const double width = PrintOrganizer::printWidth(m_printInfo);
    const double height = PrintOrganizer::printHeight(m_printInfo);
    const qint64 index = page - 1;
    const double x = m_printRect.x() + double(index % across) * width;
    const double y = m_printRect.y() + double(index / across) * height;
    return QRectF(x, y, width, height).intersected(m_printRect);
}

PrintPageContext NDPrintView::pageContext(qint64 page) const
{
    PrintPageContext context;
    context.document = m_document;
    context.mainDocument = m_mainDocument;
    context.pageNumber = page;
    // The count is the one from the last knowsPageRange(), so that has to run before the contexts
    // are made.
    context.pageCount = m_pageCount;
    return context;
}

void NDPrintView::drawDiagram(QPainter *painter, const QRectF &target, const QRectF &source)
{
    const ScopedAppearance light(AppColors::Appearance::Light);
    m_canvas->renderDiagram(painter, target, source);
}

// The header and footer are drawn from the corner of the sheet, before the origin moves inside the
// margins. They are drawn even when the page has no part of the diagram.
void NDPrintView::drawPage(QPainter *painter, qint64 page, const PrintPageContext &context)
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
        // The painter is already scaled, so the margins are divided by the scale to keep their
        // size on paper: a margin of 36 at scale 0.5 moves by 72 units, which come out as 36.
        painter->translate(m_printInfo.leftMargin / s, m_printInfo.topMargin / s);
        const QRectF local(0.0, 0.0, area.width(), area.height());
        // Keeps a node or line that crosses the page edge from running into the margins; the rest
        // of it appears on the neighbouring page.
        painter->setClipRect(local, Qt::IntersectClip);
        drawDiagram(painter, local, area);
    }
    painter->restore();
}

NDPrintContentAccessoryController *NDPrintView::printContentAccessoryController()
{
    if (!m_contentPane) {
        m_contentPane = new NDPrintContentAccessoryController();
        // The view is given before the document, because setPrintDocument() refreshes at once and
        // hands the scale to the view it knows.
        m_contentPane->setPrintView(this);
        m_contentPane->setPrintDocument(m_document);
        m_contentPane->setWindowTitle(TQLocalized::string(QStringLiteral("Content")));
    }
    return m_contentPane;
}

PrintHeaderFooterAccessoryController *NDPrintView::printHeaderFooterAccessoryController()
{
    if (!m_headerFooterPane) {
        m_headerFooterPane = PrintHeaderFooterAccessoryController::makeForPrint(m_document, &m_settingsEdits);
    }
    return m_headerFooterPane;
}

PageMarginsAccessoryController *NDPrintView::pageMarginsAccessoryController()
{
    if (!m_marginsPane) {
        // The pane receives the address of this view's own PrintInfo, so margins changed there are
        // the ones the pages are counted and drawn with.
        m_marginsPane = PageMarginsAccessoryController::makeForPrint(&m_printInfo, m_document, &m_settingsEdits);
    }
    return m_marginsPane;
}

// ---- printing ----

namespace {

// A print or preview of one document: its copy and the view on it, gone with the dialog.
class NDPrintJob : public QObject
{
public:
    // `step` is called between the pieces of the copy, `report` as the diagram is built (see
    // NDPrintView); either may stop the layout, and the job is then not ready.
    NDPrintJob(VLDocument *document, const std::function<bool()> &step = {},
               const std::function<bool(qint64)> &report = {})
        : m_document(document)
    {
        // A stopped copy comes back null; the view is then not made and isReady() answers false.
        m_copy = copyDocumentForPrinting(*document, step);
        if (!m_copy)
            return;
        m_view = std::make_unique<NDPrintView>(m_copy.get(), document, PrintInfo::shared(), report);
    }
    // The view holds plain pointers into the copy, so it has to go first.
    ~NDPrintJob() override { m_view.reset(); }
    VLDocument *document() const { return m_document; }
    NDPrintView *view() const { return m_view.get(); }
    bool isReady() const { return m_view && m_view->isLaidOut(); }
    // Goes on the owner's loop, the diagram on one turn and the copy on the next, rather than both in
    // one stretch after a Cancel.
    void dropInPieces(QObject *owner)
    {
        // As a child of the owner, the job is also deleted if the owner goes before the timer
        // fires; the timer is bound to the job and is dropped with it.
        setParent(owner);
        QTimer::singleShot(0, this, [this] {
            m_view.reset();
            deleteLater();
        });
    }

    bool printTo(QPrinter &printer, QString *refusal = nullptr, QWidget *window = nullptr)
    {
        return DocumentPrinting::printRange(*m_view, printer, m_document, refusal, window);
    }

private:
    VLDocument *m_document;
    std::unique_ptr<VLDocument> m_copy;
    std::unique_ptr<NDPrintView> m_view;
};

} // namespace

namespace NetworkDiagramPrinting {

bool printPages(NDPrintView &view, QPagedPaintDevice &device, qint64 from, qint64 to)
{
    return DocumentPrinting::drawPages(view, device, from, to);
}

QImage renderPage(NDPrintView &view, qint64 page, double zoom)
{
    return DocumentPrinting::drawPageImage(view, page, zoom);
}

namespace {

// The copy and its diagram, laid out under a progress with Cancel; null when cancelled.
std::unique_ptr<NDPrintJob> layOutDiagramPrint(VLDocument *document, QWidget *window, const QString &title)
{
    // Matches the roughly four steps a task that the build reports. The project is used unchecked
    // here, as both callers have tested it.
    const qint64 buildSteps = 4 * qint64(document->project()->tasks().size());
    return DocumentPrinting::layOutJob<NDPrintJob>(
        window, title, kCopySteps + buildSteps, [&](const std::function<bool(qint64)> &step) {
            // The copy and the build share one scale: the copy counts its own pieces from 1, and
            // the build's steps are added after kCopySteps. With 10 tasks the scale ends at
            // kCopySteps + 40, and build step 7 is told as kCopySteps + 7.
            return std::make_unique<NDPrintJob>(
                document, [&step, stage = qint64(0)]() mutable { return step(++stage); },
                [&step](qint64 done) { return step(kCopySteps + done); });
        });
}

} // namespace

QPrintDialog *printDiagram(VLDocument *document, QWidget *window)
{
    if (!document || !document->project())
        return nullptr;
    std::unique_ptr<NDPrintJob> job = layOutDiagramPrint(document, window, TQLocalized::string(QStringLiteral("Print")));
    if (!job)
        return nullptr;
    // Ownership leaves this function with release(); the job has to outlive it, as the dialog
    // prints from it.
    return DocumentPrinting::openPrintDialog(job.release(), window);
}

PrintPreviewDialog *printPreview(VLDocument *document, QWidget *window)
{
    if (!document || !document->project())
        return nullptr;
    // Print… of the preview opens the print dialog of the same document.
    // The preview is the window's: while the window stands, so does its document.
    VLDocument *printed = document;
    // The callback can run long after this returns, so it asks whether the window still stands
    // before it uses the window or the document. Without a window it does nothing.
    QPointer<QWidget> owner(window);
    std::unique_ptr<NDPrintJob> job =
        layOutDiagramPrint(document, window, TQLocalized::string(QStringLiteral("Print Preview")));
    if (!job)
        return nullptr;
    return DocumentPrinting::openPrintPreview(job.release(), window, [printed, owner] {
        if (owner)
            printDiagram(printed, owner);
    });
}

} // namespace NetworkDiagramPrinting

// ---- export ----

namespace {

// Returns false whatever happens, so that a caller can give the reason and leave in one statement.
bool fail(QString *error, const QString &reason)
{
    if (error)
        *error = reason;
    return false;
}

} // namespace

// Answers true once the finished file is in place at the path. On false, a reason in `error` means
// a failure and an empty one means the export was cancelled. The data goes to a QSaveFile, so a
// file already at the path stays as it was until commit().
bool exportNetworkDiagram(VLDocument *document, const QString &path, const QByteArray &format, QString *error,
                          QWidget *window)
{
    if (!document || !document->project())
        return fail(error, TQLocalized::string(QStringLiteral("The document has no project to export.")));
    const QByteArray kind = format.toLower();
    const bool pdf = kind == "pdf";
    if (!pdf && kind != "png" && kind != "tiff" && kind != "tif" && kind != "jpeg" && kind != "jpg")
        return fail(error, TQLocalized::string(QStringLiteral("The diagram cannot be exported in this format.")));

    // The copy, its diagram and the drawing in bands of it, under one progress with Cancel.
    constexpr qint64 kDrawBands = 16;
    const qint64 buildSteps = 4 * qint64(document->project()->tasks().size());
    QPointer<QWidget> owner(window);
    pageoutput::PageProgress progress(window, TQLocalized::string(QStringLiteral("Export")),
                                      kCopySteps + buildSteps + kDrawBands,
                                      TQLocalized::string(QStringLiteral("Exporting the network diagram…")));
    // The window may be closed while the progress runs; the export then stops. An export started
    // without a window has nothing to lose and goes on.
    const auto going = [&] { return !window || owner; };
    int stage = 0;
    auto job = std::make_unique<NDPrintJob>(
        document, [&] { return progress.pageDone(++stage) && going(); },
        [&](qint64 done) { return progress.pageDone(kCopySteps + std::min(done, buildSteps)) && going(); });
    // What was built goes on the window's loop, in pieces, rather than in one stretch here.
    const auto dropped = [&](bool result) {
        // Empties `job`, so this belongs in the return statement: `view` refers into the job. With
        // the window gone, or none given, the job is deleted when the function returns.
        if (owner)
            job.release()->dropInPieces(owner);
        return result;
    };
    const auto cancelled = [&] {
        if (error)
            error->clear();
        return dropped(false);
    };
    if (!job->isReady() || !going())
        return cancelled();
    NDPrintView &view = *job->view();
    const QRectF source = view.exportRect();
    const QRectF target(QPointF(0.0, 0.0), source.size());
    // Band by band down the diagram, each part drawn where the whole would draw it; whole points high,
    // so that no row of pixels is drawn twice.
    const auto drawBands = [&](QPainter &painter) {
        // A diagram 1000 high gives bands of 63, the last starting at 945 and 55 high. One only 10
        // high gives bands of 1, and the last six have no height: they are not drawn but still
        // count as steps, so the progress reaches its end.
        const double band = std::ceil(source.height() / double(kDrawBands));
        for (qint64 i = 0; i < kDrawBands; ++i) {
            const double top = band * double(i);
            const double height = std::min(band, source.height() - top);
            if (height > 0.0) {
                const QRectF part(0.0, top, target.width(), height);
                painter.save();
                painter.setClipRect(part, Qt::IntersectClip);
                // The target starts at zero while the diagram's rectangle may start elsewhere, so
                // the same band is shifted by that corner to find its source.
                view.drawDiagram(&painter, part, part.translated(source.topLeft()));
                painter.restore();
            }
            if (!progress.pageDone(kCopySteps + buildSteps + i + 1) || !going())
                return false;
        }
        return true;
    };

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return dropped(fail(error, file.errorString()));
    if (pdf) {
        bool drawn = false;
        bool stopped = false;
        // The bytes go out through DiskWrite: the file's own writes keep no reason after a short one.
        DiskWrite::Device device(file.handle());
        {
            QPdfWriter writer(&device);
            // At 72 dots an inch one painter unit is one point, the unit of the page size below,
            // so the diagram fills the page without scaling.
            writer.setResolution(72);
            writer.setCreator(QStringLiteral("Velmora"));
            // One page the size of the diagram, in points.
            writer.setPageLayout(QPageLayout(QPageSize(source.size(), QPageSize::Point), QPageLayout::Portrait,
                                             QMarginsF()));
            QPainter painter;
            if (painter.begin(&writer)) {
                stopped = !drawBands(painter);
                // Ended here, inside the block, so that the closing parts of the PDF have gone to
                // the device before finish() asks whether all was written.
                drawn = painter.end();
            }
        }
        if (stopped) {
            file.cancelWriting();
            return cancelled();
        }
        // Asked before `drawn`, because a failed write can also spoil the drawing, and the
        // device's reason tells more than the general message.
        if (!device.finish()) {
            file.cancelWriting();
            return dropped(fail(error, device.reason()));
        }
        if (!drawn) {
            file.cancelWriting();
            return dropped(fail(error, TQLocalized::string(QStringLiteral("The diagram could not be drawn."))));
        }
    } else {
        // One pixel for each diagram unit, the size rounded to whole pixels. Qt gives a null image
        // when it cannot allocate one of this size. A new image holds undefined pixels, hence the
        // white fill.
        QImage image(source.size().toSize(), QImage::Format_RGB32);
        if (image.isNull()) {
            file.cancelWriting();
            return dropped(fail(error, TQLocalized::string(QStringLiteral("The diagram is too large for one image."))));
        }
        image.fill(Qt::white);
        bool stopped = false;
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            // The painter lives in its own block so that it has let go of the image before the
            // image is encoded.
            stopped = !drawBands(painter);
        }
        if (stopped) {
            file.cancelWriting();
            return cancelled();
        }
        // Encoded in memory first, then written through DiskWrite, so that a disk that fills part-way
        // is told with the system's reason.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The short spellings are turned into one name for each format before the writer is
        // chosen.
        QImageWriter writer(&buffer, kind == "jpg" ? QByteArray("jpeg") : kind == "tif" ? QByteArray("tiff") : kind);
        if (!writer.write(image)) {
            file.cancelWriting();
            return dropped(fail(error, writer.errorString()));
        }
        // Zero means that everything was written; another value is the failure from which the
        // reason is made.
        if (const int failure = DiskWrite::writeAll(file.handle(), bytes)) {
            file.cancelWriting();
            return dropped(fail(error, DiskWrite::reason(failure)));
        }
    }
    // A Cancel taken while the last band was drawn or the picture written: nothing goes in place.
    if (!progress.finish()) {
        file.cancelWriting();
        return cancelled();
    }
    // Puts the written file in place at the path; up to here each way out has left the path
    // untouched.
    if (!file.commit())
        return dropped(fail(error, file.errorString()));
    return dropped(true);
}
