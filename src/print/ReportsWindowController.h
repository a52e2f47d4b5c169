#pragma once

#include "print/PrintInfo.h"
#include "print/ReportPage.h"

#include <QAbstractScrollArea>

#include <QByteArray>
#include <QMainWindow>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

class WindowServices;
class QAction;
class QFileDialog;
class QPagedPaintDevice;
class QPrintDialog;
class QPrinter;
class ReportsWindowController;
class TQSegmentView;
class VLDocument;

// The background behind and around the report page.
class ReportsView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportsView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The report page in the window: laid out for the view's width when it is first painted there, drawn
// only where it shows. The colour of the view behind shows around the page.
class ReportPageView : public QAbstractScrollArea
{
    Q_OBJECT
public:
    explicit ReportPageView(QWidget *parent = nullptr);
    ~ReportPageView() override;

    // A page with the part of its layout that reads every cell done ahead, to show once it is whole.
    struct Prepared
    {
        std::unique_ptr<ReportPage> page;
        std::unique_ptr<ReportPageLayout> layout;
        explicit operator bool() const { return page != nullptr; }
    };

    // Shows the page; its layout waits for the view's size.
    void setPage(ReportPage page);
    // Measures the page's columns for this view in pieces, telling `step` (see
    // ReportPageLayout::measureColumns); empty when `step` stopped it. The page shown stays meanwhile.
    Prepared prepare(ReportPage page, const ReportPageLayout::Step &step) const;
    void setPage(Prepared prepared);
    const ReportPage &page() const { return *m_page; }
    QString toPlainText() const { return m_page->toPlainText(); }
    // The layout at the view's present width (made now if it is not yet).
    const ReportPageLayout &pageLayout();

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void fitScrollBar();

    // Held apart, so that the layout made for it ahead can read it where it stays.
    std::unique_ptr<ReportPage> m_page;
    std::unique_ptr<ReportPageLayout> m_layout;
};

// The window's content: the three-segment report choice above the page.
class ReportsViewController : public ReportsView
{
    Q_OBJECT
public:
    explicit ReportsViewController(ReportsWindowController *windowController);

    TQSegmentView *reportsSegmentedControl() const { return m_segments; }
    ReportPageView *reportsWebView() const { return m_webView; }
    // The document of the window that opened the reports; null once that window is gone.
    VLDocument *document() const;

    // Builds report 0 (short tasks), 1 (full tasks) or 2 (resources) from the document as it is now
    // and shows it; any other index does nothing. A build that takes longer than the progress delay
    // shows its progress, with Cancel; false when cancelled (or nothing was done).
    bool selectReport(int index);
    // How long a report builds before its progress shows, in milliseconds.
    static void setProgressDelay(int milliseconds) { s_progressDelay = milliseconds; }
    static int progressDelay() { return s_progressDelay; }
    // Shows the page read from the HTML, or the page.
    void openReportsWithHTML(const QString &text);
    void openReport(ReportPage page);
    // The shown page's HTML as UTF-16 bytes with a byte-order mark, as the HTML export writes it.
    QByteArray loadedBytes() const;
    // The shown page, as printing and the PDF export lay it out again for paper.
    const ReportPage &page() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    ReportsWindowController *m_windowController;
    TQSegmentView *m_segments;
    ReportPageView *m_webView;
    bool m_appeared = false;
    int m_shownReport = -1;
    static int s_progressDelay;
};

// The reports window of one document window: shows a report, prints it and exports it as PDF or
// as its HTML source. Reports keep print settings of their own (the locale's paper in landscape at
// 100 %), so printing a report leaves the chart's print settings alone.
class ReportsWindowController : public QMainWindow
{
    Q_OBJECT
public:
    enum Format { kPDF = 0, kHTML = 1 };

    explicit ReportsWindowController(WindowServices *documentWindow);
    ~ReportsWindowController() override;

    ReportsViewController *reportsViewController() const { return m_viewController; }
    // The document window it reports on; null once that window went.
    WindowServices *documentWindow() const;
    QAction *printToolbarItem() const { return m_printItem; }
    QAction *exportToolbarItem() const { return m_exportItem; }

    // Paper, orientation and margins of report printouts and PDF exports.
    static PrintInfo &reportsPrintInfo();

    // Print…: the print dialog as a sheet on this window (answered so that tests can reach it).
    QPrintDialog *printDocument();
    // Prints the shown page on the printer, laid out by the reports' print settings.
    bool printTo(QPrinter &printer);

    // Export…: the save panel as a sheet, made on the first export and reused.
    QFileDialog *exportDocument();
    QFileDialog *savePanel() const { return m_savePanel; }
    // The format pop-up changed: the typed name takes the format's extension.
    void selectFormat(int index);
    // Writes the shown page to the file in the format; false with the reason when it failed.
    bool writeReport(const QString &path, int format, QString *error = nullptr);
    // The path with the extension of the format: a report extension of the other format is replaced,
    // anything else gets the extension added.
    static QString pathWithFormatExtension(const QString &path, int format);

    void windowSizing();

private:
    void exportAccepted();
    bool drawPage(QPagedPaintDevice &device);

    WindowServices *m_documentWindow = nullptr;
    QPointer<QObject> m_documentWindowAlive;
    ReportsViewController *m_viewController = nullptr;
    QAction *m_printItem = nullptr;
    QAction *m_exportItem = nullptr;
    QFileDialog *m_savePanel = nullptr;
    // The file the last export of this window was asked to write.
    QString m_lastExport;
};
