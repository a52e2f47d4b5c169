#include "print/ReportsWindowController.h"

#include "document/VLDocument.h"
#include "platform/DiskWrite.h"
#include "platform/Localized.h"
#include "print/HTMLCreator.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/WindowServices.h"
#include "ui/controls/SegmentView.h"
#include "print/PageOutput.h"
#include "ui/WorkProgress.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QScreen>
#include <QPaintEvent>
#include <QScrollBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <climits>
#include <cmath>

namespace {

const QString kPDFFilter = QStringLiteral("Portable Document Format (*.pdf)");
const QString kHTMLFilter = QStringLiteral("HTML Report (*.html)");

QString extensionOf(int format)
{
    return format == ReportsWindowController::kHTML ? QStringLiteral("html") : QStringLiteral("pdf");
}

// The locale's paper in landscape at 100 %, the margins of a fresh print.
PrintInfo reportsDefaults()
{
    PrintInfo info;
    info.portraitPaperSize = PrintInfo::defaultPaperSize();
    info.orientation = 1;
    info.scalingFactor = 1.0;
    return info;
}

QPageLayout reportLayout(const PrintInfo &info)
{
    return QPageLayout(QPageSize(info.portraitPaperSize, QPageSize::Point), info.orientation == 1 ? QPageLayout::Landscape
                                                                                              : QPageLayout::Portrait,
                       QMarginsF(info.leftMargin, info.topMargin, info.rightMargin, info.bottomMargin),
                       QPageLayout::Point);
}

} // namespace

// ---- ReportsView ----

ReportsView::ReportsView(QWidget *parent) : QWidget(parent) {}

void ReportsView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::color(QStringLiteral("ReportFillColor")).toQColor());
}

// ---- ReportPageView ----

ReportPageView::ReportPageView(QWidget *parent) : QAbstractScrollArea(parent), m_page(std::make_unique<ReportPage>())
{
    setFrameShape(QFrame::NoFrame);
    // A page whose columns need more than the window's width scrolls sideways.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Always there, so that the page keeps the width it was laid out for whatever its length.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The page draws no background of its own: the view's colour shows behind it.
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
}

ReportPageView::~ReportPageView() = default;

void ReportPageView::setPage(ReportPage page)
{
    setPage(Prepared{std::make_unique<ReportPage>(std::move(page)), nullptr});
}

ReportPageView::Prepared ReportPageView::prepare(ReportPage page, const ReportPageLayout::Step &step) const
{
    Prepared prepared{std::make_unique<ReportPage>(std::move(page)), nullptr};
    prepared.layout = std::make_unique<ReportPageLayout>(*prepared.page, viewport()->logicalDpiY() / 72.0);
    if (!prepared.layout->measureColumns(step))
        return {};
    return prepared;
}

void ReportPageView::setPage(Prepared prepared)
{
    if (!prepared)
        return;
    m_layout = std::move(prepared.layout);
    m_page = std::move(prepared.page);
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    // Laid out when the view has its size: on a window just made it has not.
    if (isVisible())
        fitScrollBar();
    viewport()->update();
}

const ReportPageLayout &ReportPageView::pageLayout()
{
    if (!m_layout)
        m_layout = std::make_unique<ReportPageLayout>(*m_page, viewport()->logicalDpiY() / 72.0);
    m_layout->setTextColour(palette().color(QPalette::Text));
    m_layout->setWidth(viewport()->width());
    return *m_layout;
}

void ReportPageView::fitScrollBar()
{
    const ReportPageLayout &layout = pageLayout();
    const int step = viewport()->height();
    verticalScrollBar()->setRange(0, std::max(0, int(std::ceil(layout.height())) - step));
    verticalScrollBar()->setPageStep(step);
    verticalScrollBar()->setSingleStep(std::max(1, step / 20));
    const int across = viewport()->width();
    horizontalScrollBar()->setRange(0, std::max(0, int(std::ceil(layout.fullWidth())) - across));
    horizontalScrollBar()->setPageStep(across);
    horizontalScrollBar()->setSingleStep(std::max(1, across / 20));
}

void ReportPageView::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (isVisible())
        fitScrollBar();
}

void ReportPageView::paintEvent(QPaintEvent *event)
{
    const ReportPageLayout &layout = pageLayout();
    const double top = verticalScrollBar()->value();
    const QRect dirty = event->rect();
    // Rows are measured as they come into view; the page grows by what they need beyond one line.
    const bool atEnd = top > 0 && top >= verticalScrollBar()->maximum();
    if (layout.measureWindow(top + dirty.top(), top + dirty.bottom() + 1)) {
        fitScrollBar();
        // A view at the end stays there: the rows it now shows are measured in turn, until the page
        // ends at the bottom of the view as a person dragging the thumb down expects.
        if (atEnd && verticalScrollBar()->maximum() > top)
            QMetaObject::invokeMethod(
                this, [this] { verticalScrollBar()->setValue(verticalScrollBar()->maximum()); }, Qt::QueuedConnection);
    }
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(-horizontalScrollBar()->value(), -top);
    layout.drawWindow(&painter, top + dirty.top(), top + dirty.bottom() + 1);
}

// ---- ReportsViewController ----

ReportsViewController::ReportsViewController(ReportsWindowController *windowController)
    : m_windowController(windowController)
{
    setObjectName(QStringLiteral("ReportsViewController"));
    m_segments = new TQSegmentView(this);
    m_segments->setObjectName(QStringLiteral("reportsSegmentedControl"));
    m_segments->setItems({TQSegmentViewItem(TQLocalized::string(QStringLiteral("Task Report (Short)"))),
                          TQSegmentViewItem(TQLocalized::string(QStringLiteral("Task Report (Full)"))),
                          TQSegmentViewItem(TQLocalized::string(QStringLiteral("Resource Report")))});
    m_segments->setSegmentType(1);
    m_segments->setSelectBlock([this](int index) { selectReport(index); });
    m_segments->setEnabled(true);
    m_segments->setResizing(true);
    m_segments->setTitleFont(AppFonts::SFProTextLight13());

    m_webView = new ReportPageView(this);
    m_webView->setObjectName(QStringLiteral("reportsWebView"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 0);
    layout->setSpacing(10);
    layout->addWidget(m_segments, 0, Qt::AlignHCenter);
    layout->addWidget(m_webView, 1);
}

VLDocument *ReportsViewController::document() const
{
    WindowServices *window = m_windowController ? m_windowController->documentWindow() : nullptr;
    return window ? window->document() : nullptr;
}

// Soon enough that, with laying out the page after it (up to about as long again as the build), no
// second passes without progress.
int ReportsViewController::s_progressDelay = 400;

bool ReportsViewController::selectReport(int index)
{
    VLDocument *source = document();
    // The document went with its window: there is nothing to report on.
    if (!source || index < 0 || index > 2)
        return false;
    // A report of a large plan takes a while: past the delay its progress shows, with Cancel. The
    // whole application waits meanwhile, so that nothing changes the plan half way through. The bar
    // counts the rows twice: as they are written, and as the page's columns are measured over them.
    WorkProgress progress(window(), QStringLiteral("reportProgress"), window()->windowTitle(),
                          TQLocalized::string(QStringLiteral("Preparing the report…")), 0, s_progressDelay);
    const QPointer<ReportsViewController> alive(this);
    qsizetype rows = 0;
    const auto tell = [&](qsizetype written, qsizetype total) {
        if (written % 64 != 0)
            return true;
        if (rows != total)
            progress.setTotal(2 * qint64(rows = total));
        return progress.step(written) && alive;
    };
    std::optional<ReportPage> built = HTMLCreator::reportPage(index, source, tell);
    ReportPageView::Prepared prepared;
    if (built && alive && !progress.wasCanceled()) {
        const qsizetype count = qsizetype(built->rows().size());
        progress.setTotal(2 * qint64(rows = std::max(rows, count)));
        prepared = m_webView->prepare(std::move(*built), [&](size_t done, size_t) {
            return progress.step(rows + qint64(done)) && alive;
        });
    }
    // Heard before the page shows: a Cancel taken while the bar stood at its end.
    const bool goOn = progress.finish();
    if (!alive)
        return false;
    if (!goOn) {
        // The report shown before stays, and so does its choice; with none yet, the window goes.
        if (m_shownReport < 0) {
            if (m_windowController)
                QMetaObject::invokeMethod(m_windowController, &QWidget::close, Qt::QueuedConnection);
        } else {
            m_segments->setSelectedIndex(m_shownReport);
        }
        return false;
    }
    // The dialog went with its window while the report was made.
    if (!prepared)
        return false;
    m_webView->setPage(std::move(prepared));
    m_shownReport = index;
    return true;
}

void ReportsViewController::openReportsWithHTML(const QString &text)
{
    openReport(ReportPage::fromHTML(text));
}

void ReportsViewController::openReport(ReportPage page)
{
    m_webView->setPage(std::move(page));
}

QByteArray ReportsViewController::loadedBytes() const
{
    // UTF-16 in the machine's byte order with its byte-order mark, as the exported file holds it.
    const QString text = page().html();
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    const char16_t mark = 0xFEFF;
    bytes.append(reinterpret_cast<const char *>(&mark), 2);
    bytes.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    return bytes;
}

const ReportPage &ReportsViewController::page() const
{
    return m_webView->page();
}

void ReportsViewController::showEvent(QShowEvent *event)
{
    ReportsView::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    m_segments->setSelectedIndex(0);
    selectReport(0);
}

// ---- ReportsWindowController ----

ReportsWindowController::ReportsWindowController(WindowServices *documentWindow)
    : m_documentWindow(documentWindow), m_documentWindowAlive(documentWindow ? documentWindow->servicesObject() : nullptr)
{
    setObjectName(QStringLiteral("ReportsWindowController"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_viewController = new ReportsViewController(this);
    setCentralWidget(m_viewController);

    QToolBar *toolbar = addToolBar(TQLocalized::string(QStringLiteral("Report")));
    toolbar->setMovable(false);
    toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    m_printItem = toolbar->addAction(QIcon::fromTheme(QStringLiteral("document-print")),
                                     TQLocalized::string(QStringLiteral("Print")));
    m_printItem->setShortcut(QKeySequence::Print);
    connect(m_printItem, &QAction::triggered, this, [this] { printDocument(); });
    m_exportItem = toolbar->addAction(QIcon::fromTheme(QStringLiteral("document-save-as")),
                                      TQLocalized::string(QStringLiteral("Export")));
    connect(m_exportItem, &QAction::triggered, this, [this] { exportDocument(); });
    auto *closeItem = new QAction(TQLocalized::string(QStringLiteral("Close")), this);
    closeItem->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)});
    connect(closeItem, &QAction::triggered, this, &QWidget::close);
    addAction(closeItem);
    windowSizing();
}

WindowServices *ReportsWindowController::documentWindow() const
{
    return m_documentWindowAlive ? m_documentWindow : nullptr;
}

ReportsWindowController::~ReportsWindowController() = default;

PrintInfo &ReportsWindowController::reportsPrintInfo()
{
    static PrintInfo info = reportsDefaults();
    return info;
}

void ReportsWindowController::windowSizing()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = screen->geometry();
    const QSize size(qRound(frame.width() * 0.75), qRound(frame.height() * 0.75));
    setGeometry(QRect(frame.topLeft() + QPoint((frame.width() - size.width()) / 2, (frame.height() - size.height()) / 2),
                      size));
}

bool ReportsWindowController::drawPage(QPagedPaintDevice &device)
{
    // The page kept from the window, laid out anew for the sheet inside its page layout's margins.
    return ReportPageLayout::print(m_viewController->page(), device);
}

QPrintDialog *ReportsWindowController::printDocument()
{
    // Every print starts on the locale's paper in landscape at 100 %; margins stay as they are.
    PrintInfo &info = reportsPrintInfo();
    info.portraitPaperSize = PrintInfo::defaultPaperSize();
    info.orientation = 1;
    info.scalingFactor = 1.0;
    auto *printer = new QPrinter(QPrinter::HighResolution);
    printer->setPageLayout(reportLayout(info));
    auto *dialog = new QPrintDialog(printer, this);
    dialog->setWindowTitle(TQLocalized::string(QStringLiteral("Print")));
    dialog->setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange
                       | QAbstractPrintDialog::PrintShowPageSize);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QObject::destroyed, [printer] { delete printer; });
    connect(dialog, &QDialog::finished, this, [this, printer](int result) {
        if (result == QDialog::Accepted)
            printTo(*printer);
    });
    dialog->open();
    return dialog;
}

bool ReportsWindowController::printTo(QPrinter &printer)
{
    // What the dialog chose becomes the reports' settings, for the next PDF export too.
    PrintInfo &info = reportsPrintInfo();
    const QPageLayout chosen = printer.pageLayout();
    info.portraitPaperSize = chosen.pageSize().size(QPageSize::Point);
    info.orientation = chosen.orientation() == QPageLayout::Landscape ? 1 : 0;
    // Printed to a file, it goes in place only whole.
    pageoutput::PrintFileAside aside(printer);
    return aside.ready() && aside.end(drawPage(printer));
}

QFileDialog *ReportsWindowController::exportDocument()
{
    if (!m_savePanel) {
        m_savePanel = new QFileDialog(this, TQLocalized::string(QStringLiteral("Save Report")));
        m_savePanel->setObjectName(QStringLiteral("savePanel"));
        m_savePanel->setOption(QFileDialog::DontUseNativeDialog);
        m_savePanel->setAcceptMode(QFileDialog::AcceptSave);
        m_savePanel->setFileMode(QFileDialog::AnyFile);
        m_savePanel->setNameFilters({kPDFFilter, kHTMLFilter});
        m_savePanel->setLabelText(QFileDialog::FileType,
                                  TQLocalized::string(QStringLiteral("%1:")).arg(
                                      TQLocalized::string(QStringLiteral("Formats"))));
        m_savePanel->setWindowModality(Qt::WindowModal);
        connect(m_savePanel, &QFileDialog::filterSelected, this,
                [this](const QString &filter) { selectFormat(filter == kHTMLFilter ? kHTML : kPDF); });
        connect(m_savePanel, &QFileDialog::accepted, this, &ReportsWindowController::exportAccepted);
    }
    // The panel opens where the last export of this window went, under its name (a name typed with
    // its folder leaves the panel's own folder where it was); the format starts at PDF each time.
    if (!m_lastExport.isEmpty()) {
        const QFileInfo last(m_lastExport);
        m_savePanel->setDirectory(last.absolutePath());
        m_savePanel->selectFile(last.fileName());
    }
    m_savePanel->selectNameFilter(kPDFFilter);
    m_savePanel->open();
    return m_savePanel;
}

void ReportsWindowController::selectFormat(int index)
{
    if (!m_savePanel)
        return;
    // The name as typed in the panel's name field.
    auto *nameField = m_savePanel->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    const QString typed = nameField ? nameField->text() : QString();
    if (typed.isEmpty())
        return;
    const QString base = QFileInfo(typed).suffix().isEmpty() ? typed : typed.left(typed.size() - QFileInfo(typed).suffix().size() - 1);
    const QString renamed = QStringLiteral("%1.%2").arg(base, extensionOf(index));
    if (nameField)
        nameField->setText(renamed);
}

QString ReportsWindowController::pathWithFormatExtension(const QString &path, int format)
{
    const QString wanted = extensionOf(format);
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == wanted)
        return path;
    if (suffix == QLatin1String("pdf") || suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return path.left(path.size() - suffix.size()) + wanted;
    return path + QLatin1Char('.') + wanted;
}

void ReportsWindowController::exportAccepted()
{
    const QStringList files = m_savePanel->selectedFiles();
    if (files.isEmpty())
        return;
    const int format = m_savePanel->selectedNameFilter() == kHTMLFilter ? kHTML : kPDF;
    const QString path = pathWithFormatExtension(files.first(), format);
    m_lastExport = path;
    // The panel asked about the name it was given; a name the format changed is asked about here.
    if (path != files.first() && QFileInfo::exists(path)) {
        const auto answer = QMessageBox::question(
            this, TQLocalized::string(QStringLiteral("Save Report")),
            TQLocalized::string(QStringLiteral("“%1” already exists. Do you want to replace it?"))
                .arg(QFileInfo(path).fileName()));
        if (answer != QMessageBox::Yes)
            return;
    }
    QString error;
    if (!writeReport(path, format, &error)) {
        auto *alert = new QMessageBox(QMessageBox::Warning, TQLocalized::string(QStringLiteral("Save Report")),
                                      TQLocalized::string(QStringLiteral("The report could not be saved.")),
                                      QMessageBox::Ok, this);
        alert->setObjectName(QStringLiteral("exportFailureAlert"));
        alert->setInformativeText(QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(path), error));
        alert->setWindowModality(Qt::WindowModal);
        alert->setAttribute(Qt::WA_DeleteOnClose);
        alert->open();
    }
}

bool ReportsWindowController::writeReport(const QString &path, int format, QString *error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The bytes go out through DiskWrite: the file's own writes keep no reason after a short one.
    int failure = 0;
    if (format == kHTML) {
        failure = DiskWrite::writeAll(file.handle(), m_viewController->loadedBytes());
    } else {
        DiskWrite::Device device(file.handle());
        {
            // The writer finishes the file when it goes.
            QPdfWriter writer(&device);
            writer.setCreator(QStringLiteral("Velmora"));
            writer.setTitle(QFileInfo(path).completeBaseName());
            writer.setPageLayout(reportLayout(reportsPrintInfo()));
            drawPage(writer);
        }
        device.finish();
        failure = device.failure();
    }
    if (failure) {
        if (error)
            *error = DiskWrite::reason(failure);
        file.cancelWriting();
        return false;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
