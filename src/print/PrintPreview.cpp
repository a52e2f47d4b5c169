/*
 * Shows a print job on screen as a scrolling column of pages, inside a dialog with zoom,
 * orientation and settings panes. The pages come through the callbacks in PreviewPages: painting
 * asks for the pictures in view, which are rendered on demand and kept in a store limited by
 * bytes. Whatever may change how pages look empties that store. Changes in a pane or of the
 * orientation lead to refresh(), which counts the pages again and renews the label. The panes are
 * borrowed for the dialog's lifetime and released in its destructor.
 */
#include "print/PrintPreview.h"

#include "platform/Localized.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPaintEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

QString localized(const char *text)
{
    // Read as UTF-8 because some keys, such as the one with an ellipsis, go beyond ASCII.
    return TQLocalized::string(QString::fromUtf8(text));
}

constexpr int kGap = 14;
// The drawn pages kept for scrolling back: a few screens' worth.
constexpr qint64 kKeptBytes = 96ll * 1024 * 1024;

} // namespace

// ---- pages ----

PrintPreviewPages::PrintPreviewPages(PreviewPages pages, QWidget *parent)
    : QAbstractScrollArea(parent), m_pages(std::move(pages))
{
    setObjectName(QStringLiteral("PrintPreviewPages"));
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    m_kept.setMaxCost(kKeptBytes);
    reload();
}

void PrintPreviewPages::reload()
{
    // A job that reports no pages still shows one; without a count callback there are none and
    // nothing is painted.
    m_count = m_pages.count ? std::max<qint64>(1, m_pages.count()) : 0;
    m_kept.clear();
    m_drawn = 0;
    // The scroll range depends on the count, so it is renewed after the count and before the
    // current page is announced.
    updateBars();
    viewport()->update();
    emit currentPageChanged(currentPage());
}

double PrintPreviewPages::zoom() const
{
    // Zero stands for fitting the width, the value carried by the "Fit Width" entry.
    if (m_zoom > 0.0)
        return m_zoom;
    const QSizeF paper = m_pages.paper ? m_pages.paper() : QSizeF();
    if (paper.width() <= 0.0)
        return 1.0;
    // A viewport 623 wide, less a gap of 14 on each side, shows a 595-point paper at 1.0. The
    // floor keeps the zoom positive in a very narrow window.
    return std::max(0.05, double(viewport()->width() - 2 * kGap) / paper.width());
}

void PrintPreviewPages::setZoom(double zoom)
{
    // The page is read while the old zoom still matches the scroll offset. The bars are then
    // renewed before showPage(), because a scroll bar limits its value to its range.
    const qint64 page = currentPage();
    m_zoom = zoom;
    m_kept.clear();
    updateBars();
    showPage(page);
    viewport()->update();
}

QSize PrintPreviewPages::pageSize() const
{
    const QSizeF paper = m_pages.paper ? m_pages.paper() : QSizeF();
    // At least one pixel each way, so the page stride stays above zero and can be divided by.
    return (paper * zoom()).toSize().expandedTo(QSize(1, 1));
}

qint64 PrintPreviewPages::pageStride() const
{
    return qint64(pageSize().height()) + kGap;
}

qint64 PrintPreviewPages::offset() const
{
    return qint64(verticalScrollBar()->value()) * m_unit;
}

void PrintPreviewPages::updateBars()
{
    const QSize page = pageSize();
    const qint64 total = m_count * pageStride() + kGap;
    const qint64 visible = viewport()->height();
    // Scroll bars count in int, so a very tall column is scrolled in units of several pixels. A
    // total of 100,000 keeps a unit of 1; 3,000,000,000 gives 3. It is set before the ranges,
    // since changing those can move the bar and call for the offset.
    m_unit = std::max<qint64>(1, total / (INT_MAX / 2) + 1);
    verticalScrollBar()->setRange(0, int(std::max<qint64>(0, total - visible) / m_unit));
    verticalScrollBar()->setPageStep(int(std::max<qint64>(1, visible / m_unit)));
    verticalScrollBar()->setSingleStep(int(std::max<qint64>(1, 40 / m_unit)));
    horizontalScrollBar()->setRange(0, std::max(0, page.width() + 2 * kGap - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
}

qint64 PrintPreviewPages::currentPage() const
{
    if (m_count < 1)
        return 0;
    // Pages count from one. With a stride of 856, an offset of 900 lies in page 2.
    return std::clamp<qint64>(offset() / pageStride() + 1, 1, m_count);
}

void PrintPreviewPages::showPage(qint64 page)
{
    page = std::clamp<qint64>(page, 1, std::max<qint64>(1, m_count));
    verticalScrollBar()->setValue(int(((page - 1) * pageStride()) / m_unit));
}

const QImage *PrintPreviewPages::picture(qint64 page)
{
    if (const QImage *kept = m_kept.object(page))
        return kept;
    const double ratio = devicePixelRatioF();
    // Rendered in device pixels, so a display with ratio 2 gets twice the pixels each way and the
    // page stays sharp.
    auto *image = new QImage(m_pages.render ? m_pages.render(page, zoom() * ratio) : QImage());
    image->setDevicePixelRatio(ratio);
    ++m_drawn;
    // One picture larger than the store is still kept until the next one comes.
    m_kept.setMaxCost(std::max<qint64>(kKeptBytes, 3 * image->sizeInBytes()));
    // The store owns the picture and would delete it at once if it cost more than the limit, which
    // is why the limit was raised first: a picture of 40 MiB lifts it to 120 MiB. The pointer
    // returned is good until the store next changes.
    m_kept.insert(page, image, image->sizeInBytes());
    return m_kept.object(page);
}

void PrintPreviewPages::paintEvent(QPaintEvent *event)
{
    QPainter painter(viewport());
    if (m_count < 1)
        return;
    const QSize size = pageSize();
    const qint64 stride = pageStride();
    const qint64 top = offset();
    // A page narrower than the viewport is centred; a wider one starts after the gap and moves
    // with the horizontal bar.
    const int left = std::max(kGap, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    const QRect exposed = event->rect();
    // Starts at the first page that can touch the exposed area and stops below it, so the work
    // depends on what is visible, not on the page count. With a stride of 856 and an offset of
    // 900, it starts at page 2, drawn at y = -30.
    for (qint64 page = std::max<qint64>(1, (top + exposed.top()) / stride + 1); page <= m_count; ++page) {
        const qint64 y = kGap + (page - 1) * stride - top;
        if (y > exposed.bottom())
            break;
        const QRect sheet(left, int(y), size.width(), size.height());
        // When just the gap between sheets is exposed, no page is rendered for it.
        if (!sheet.intersects(exposed))
            continue;
        painter.fillRect(sheet.translated(2, 2), QColor(0, 0, 0, 60));
        if (const QImage *image = picture(page))
            painter.drawImage(sheet, *image);
    }
}

void PrintPreviewPages::resizeEvent(QResizeEvent *event)
{
    QAbstractScrollArea::resizeEvent(event);
    const qint64 page = currentPage();
    // Fitting the width ties the zoom to the viewport, so kept pictures have the wrong size after
    // a resize; at a fixed zoom they stay usable.
    if (m_zoom <= 0.0)
        m_kept.clear();
    updateBars();
    if (m_zoom <= 0.0)
        showPage(page);
}

void PrintPreviewPages::scrollContentsBy(int dx, int dy)
{
    Q_UNUSED(dx);
    Q_UNUSED(dy);
    // The content is repainted rather than shifted, which is cheap while the pictures are still in
    // the store.
    viewport()->update();
    emit currentPageChanged(currentPage());
}

// ---- dialog ----

PrintPreviewDialog::PrintPreviewDialog(PreviewPages pages, const QList<QWidget *> &panes, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("PrintPreviewDialog"));
    setWindowTitle(localized("Print Preview"));
    resize(1100, 760);
    auto *layout = new QVBoxLayout(this);

    auto *bar = new QHBoxLayout;
    m_zoom = new QComboBox(this);
    m_zoom->setObjectName(QStringLiteral("previewZoom"));
    m_zoom->addItem(localized("Fit Width"), 0.0);
    for (int percent : {25, 50, 75, 100, 150, 200})
        m_zoom->addItem(QStringLiteral("%1 %").arg(percent), percent / 100.0);
    bar->addWidget(new QLabel(localized("Zoom:"), this));
    bar->addWidget(m_zoom);
    m_orientation = new QComboBox(this);
    m_orientation->setObjectName(QStringLiteral("previewOrientation"));
    m_orientation->addItem(localized("Portrait"));
    m_orientation->addItem(localized("Landscape"));
    m_orientation->setEnabled(bool(pages.setOrientation));
    // Set before the signal is connected further down, so the starting value does not call
    // setOrientation or trigger a refresh.
    if (pages.orientation)
        m_orientation->setCurrentIndex(pages.orientation() == 1 ? 1 : 0);
    bar->addWidget(m_orientation);
    m_pageLabel = new QLabel(this);
    m_pageLabel->setObjectName(QStringLiteral("previewPageLabel"));
    bar->addStretch(1);
    bar->addWidget(m_pageLabel);
    bar->addStretch(1);
    m_print = new QPushButton(localized("Print…"), this);
    m_print->setObjectName(QStringLiteral("previewPrint"));
    auto *close = new QPushButton(localized("Close"), this);
    close->setObjectName(QStringLiteral("previewClose"));
    // Return in a pane's field takes its value; it presses neither button.
    for (QPushButton *button : {m_print, close})
        button->setAutoDefault(false);
    bar->addWidget(m_print);
    bar->addWidget(close);
    layout->addLayout(bar);

    auto *split = new QSplitter(Qt::Horizontal, this);
    // Copied first, because `pages` is moved away on the next line.
    const auto setOrientation = pages.setOrientation;
    m_pagesView = new PrintPreviewPages(std::move(pages), split);
    m_panes = new QTabWidget(split);
    m_panes->setObjectName(QStringLiteral("previewPanes"));
    for (QWidget *pane : panes) {
        if (!pane)
            continue;
        // A single ampersand in a tab's text marks a shortcut key; doubled, it is shown as itself.
        m_panes->addTab(pane, pane->windowTitle().replace(QLatin1Char('&'), QStringLiteral("&&")));
        m_paneList.append(pane);
        watch(pane);
    }
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    layout->addWidget(split, 1);

    connect(m_zoom, &QComboBox::currentIndexChanged, this,
            [this] { m_pagesView->setZoom(m_zoom->currentData().toDouble()); });
    connect(m_orientation, &QComboBox::currentIndexChanged, this, [this, setOrientation](int index) {
        if (setOrientation)
            setOrientation(index == 1 ? 1 : 0);
        refresh();
    });
    connect(m_pagesView, &PrintPreviewPages::currentPageChanged, this, &PrintPreviewDialog::showPageNumber);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_print, &QPushButton::clicked, this, [this] {
        // The callback is copied before the dialog closes and is started from the event loop with
        // no tie to the dialog, so it runs even if closing destroys it.
        const std::function<void()> print = printRequested;
        reject();
        if (print)
            QTimer::singleShot(0, print);
    });
    // The page view announced its first page in its constructor, before the signal was connected,
    // so the label is filled here.
    showPageNumber();
}

PrintPreviewDialog::~PrintPreviewDialog()
{
    // The panes belong to the print view, which may outlive the preview by a moment.
    for (const QPointer<QWidget> &pane : std::as_const(m_paneList)) {
        // Adding a pane as a tab made it a child of this dialog. Releasing it here keeps the
        // dialog from deleting it along with its other children; a pane already destroyed reads as
        // null.
        if (pane) {
            pane->hide();
            pane->setParent(nullptr);
        }
    }
}

void PrintPreviewDialog::watch(QWidget *pane)
{
    // Any value a pane takes may change the pages: they are counted and drawn anew once the pane has
    // stored it.
    auto later = [this] {
        // Several changes in one turn of the event loop lead to a single refresh. The zero timer
        // is bound to the dialog, so it does not fire once the dialog is gone.
        if (m_refreshPending)
            return;
        m_refreshPending = true;
        QTimer::singleShot(0, this, &PrintPreviewDialog::refresh);
    };
    // The search covers nested controls but only those present now; controls added to the pane
    // later are not watched.
    for (QAbstractButton *button : pane->findChildren<QAbstractButton *>())
        connect(button, &QAbstractButton::toggled, this, later);
    for (QSpinBox *box : pane->findChildren<QSpinBox *>())
        connect(box, &QSpinBox::valueChanged, this, later);
    for (QDoubleSpinBox *box : pane->findChildren<QDoubleSpinBox *>())
        connect(box, &QDoubleSpinBox::valueChanged, this, later);
    for (QComboBox *box : pane->findChildren<QComboBox *>())
        connect(box, &QComboBox::currentIndexChanged, this, later);
}

void PrintPreviewDialog::refresh()
{
    // Cleared before the reload, so a change that arrives during it can queue another refresh.
    m_refreshPending = false;
    m_pagesView->reload();
    showPageNumber();
}

void PrintPreviewDialog::showPageNumber()
{
    const QLocale locale;
    // Numbers follow the user's locale, so 1200 reads "1,200" in US English. Both go in through
    // one arg() call, which replaces the two markers in a single pass.
    m_pageLabel->setText(localized("Page %1 of %2")
                             .arg(locale.toString(m_pagesView->currentPage()), locale.toString(m_pagesView->pageCount())));
}
