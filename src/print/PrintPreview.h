#pragma once

#include <QAbstractScrollArea>
#include <QCache>
#include <QDialog>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QSizeF>

#include <functional>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;

// What a preview shows: the pages of one printable view, drawn one at a time when asked.
struct PreviewPages
{
    // Lays the pages out anew for the current set-up and answers their count.
    std::function<qint64()> count;
    // The sheet as it lies, in points.
    std::function<QSizeF()> paper;
    // One page (from 1) at `zoom` pixels to the point.
    std::function<QImage(qint64 page, double zoom)> render;
    // 0 portrait, 1 landscape.
    std::function<qint64()> orientation;
    std::function<void(qint64)> setOrientation;
};

// The pages of a preview, one below the other. Only the pages in view are drawn, when they come into
// view, and only a few drawn pages are kept: a plan of a million pages costs what a screenful does.
class PrintPreviewPages : public QAbstractScrollArea
{
    Q_OBJECT
public:
    PrintPreviewPages(PreviewPages pages, QWidget *parent = nullptr);

    // The page count and every drawn page anew (after a change of the set-up).
    void reload();
    qint64 pageCount() const { return m_count; }
    // Pixels to the point; 0 fits the page's width to the view.
    void setZoom(double zoom);
    double zoom() const;
    // The page at the top of the view, from 1.
    qint64 currentPage() const;
    void showPage(qint64 page);
    // One page as the preview draws it, `zoom` pixels to the point.
    QImage pageImage(qint64 page, double zoom) const { return m_pages.render ? m_pages.render(page, zoom) : QImage(); }
    // Pages drawn since the last reload, and what the kept pictures take.
    qint64 pagesDrawn() const { return m_drawn; }
    qint64 keptBytes() const { return m_kept.totalCost(); }

signals:
    void currentPageChanged(qint64 page);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    QSize pageSize() const;
    qint64 pageStride() const;
    qint64 offset() const;
    void updateBars();
    const QImage *picture(qint64 page);

    PreviewPages m_pages;
    qint64 m_count = 0;
    double m_zoom = 0.0;
    // Scroll bars count in ints: a very long preview scrolls in steps of this many pixels.
    qint64 m_unit = 1;
    qint64 m_drawn = 0;
    QCache<qint64, QImage> m_kept;
};

// Print Preview: the pages of a printout beside its panes (content and scale, header and footer,
// margins), each change shown at once; zoom, orientation, Print… and Close above.
class PrintPreviewDialog : public QDialog
{
    Q_OBJECT
public:
    // The panes move into the preview and go back to no parent when it closes.
    PrintPreviewDialog(PreviewPages pages, const QList<QWidget *> &panes, QWidget *parent = nullptr);
    ~PrintPreviewDialog() override;

    PrintPreviewPages *pages() const { return m_pagesView; }
    QTabWidget *panes() const { return m_panes; }
    QPushButton *printButton() const { return m_print; }
    QLabel *pageLabel() const { return m_pageLabel; }
    QComboBox *zoomBox() const { return m_zoom; }
    QComboBox *orientationBox() const { return m_orientation; }
    // Called after the preview closed for Print….
    std::function<void()> printRequested;

public slots:
    // The set-up changed: count and draw the pages anew.
    void refresh();

private:
    void watch(QWidget *pane);
    void showPageNumber();

    PrintPreviewPages *m_pagesView = nullptr;
    QTabWidget *m_panes = nullptr;
    QPushButton *m_print = nullptr;
    QLabel *m_pageLabel = nullptr;
    QComboBox *m_zoom = nullptr;
    QComboBox *m_orientation = nullptr;
    QList<QPointer<QWidget>> m_paneList;
    bool m_refreshPending = false;
};
