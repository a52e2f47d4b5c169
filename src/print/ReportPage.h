#pragma once

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QString>

#include <algorithm>
#include <functional>
#include <vector>

class QPagedPaintDevice;
class QPainter;

// A report page as the reports window shows, prints and exports it: the heading, the table's columns
// and rows and the closing line, read from the page's HTML. A report of a large plan holds tens of
// thousands of cells; a general text layout takes seconds over them, while these rows are laid out
// with plain font metrics and drawn only where they show.
class ReportPage
{
public:
    struct Cell
    {
        QString text;
        // The contents as the page's HTML writes them, references and all; a built page shares the
        // text's data when the two are the same.
        QString markup;
        // Which of the page's cell openings the HTML writes before the contents; -1 on a page read.
        int opening = -1;
        bool centred = false;
        // White space and line breaks kept as written.
        bool preformatted = false;
        // Never broken over lines (an amount): its column is at least as wide as the whole text.
        bool unbroken = false;
    };
    struct Column
    {
        QString title;
        double width = 0.0; // the share of the table's width, in per cent
    };

    // Reads the heading, columns, rows and closing line of a report's HTML.
    static ReportPage fromHTML(const QString &html);

    const QString &heading() const { return m_heading; }
    const QList<Column> &columns() const { return m_columns; }
    const std::vector<QList<Cell>> &rows() const { return m_rows; }
    const QString &closing() const { return m_closing; }
    // The page as text: the heading, one line per row with tabs between the cells, the closing line.
    QString toPlainText() const;
    // The page's HTML: the text it was read from, or the one a built page was made as.
    QString html() const;

private:
    friend class ReportPageBuilder;

    QString m_heading;
    QList<Column> m_columns;
    std::vector<QList<Cell>> m_rows;
    QString m_closing;
    // A page read keeps its text whole; a built one the markup before and after its rows, and the
    // distinct cell openings.
    QString m_htmlHead;
    QString m_htmlTail;
    QList<QString> m_openings;
};

// Makes the page that fromHTML() would read from a report's HTML, from the pieces that HTML is
// written from: what comes before the body rows, each body cell's opening tag and escaped
// contents, what comes after. A report of tens of thousands of rows is then neither written out
// nor read again to be shown; its HTML is written when it is exported.
class ReportPageBuilder
{
public:
    // `head`: the HTML up to and including the header row.
    explicit ReportPageBuilder(const QString &head);

    void reserveRows(size_t count) { m_page.m_rows.reserve(count); }
    void beginRow();
    // `opening` is a whole "<td …>" tag, `markup` the cell's contents with its text escaped.
    void cell(const QString &opening, const QString &markup);
    void endRow();
    // `tail`: the HTML after the last body row.
    ReportPage finish(const QString &tail);

private:
    int openingIndex(const QString &opening);

    ReportPage m_page;
    QList<ReportPage::Cell> m_row;
    QList<ReportPage::Cell> m_openingCells; // each opening's cell flags, read once
    int m_lastOpening = -1;
};

Q_DECLARE_TYPEINFO(ReportPage::Cell, Q_RELOCATABLE_TYPE);

// The page laid out for one width, in units of `unitsPerPoint` to the point: the heading above, the
// table with its header row, the closing line below. A row's height is worked out when it is first
// asked for or drawn; until then it counts as one line, which most rows are, so that a report of tens
// of thousands of rows shows its first screen without measuring every cell.
class ReportPageLayout
{
public:
    ReportPageLayout(const ReportPage &page, double unitsPerPoint);

    // The colour of the text outside the header row: black on paper, the view's text colour on screen.
    void setTextColour(const QColor &colour) { m_textColour = colour; }
    // Lays the page out for the width (in units); nothing is done again for the same width.
    void setWidth(double width);
    // Measures the narrowest each column can be, the part of the layout that reads every cell, in pieces
    // of rows: `step` is told the rows measured of all after each piece, and false from it stops the
    // measuring (false then). setWidth() measures what is not measured yet.
    using Step = std::function<bool(size_t done, size_t total)>;
    bool measureColumns(const Step &step);
    double width() const { return m_width; }
    // The width the page needs: the table's right edge and the margin after it, when its columns need
    // more than the width laid out for.
    double fullWidth() const { return m_columnX.empty() ? m_width : std::max(m_width, m_columnX.back() + m_columnX.front()); }
    double headingHeight() const { return m_headingHeight; }
    double headerRowHeight() const { return m_headerHeight; }
    // Measured now if it was not yet.
    double rowHeight(size_t row) const;
    double closingHeight() const { return m_closingHeight; }
    // Everything one below the other, as the window shows it, with the rows not measured yet at one line.
    double height() const;
    // The row at a height measured from the table's first body row (the first or last row beyond the ends).
    size_t rowAt(double y) const;
    // Where a row begins below the first body row's top.
    double rowTop(size_t row) const;
    // Measures the rows not measured yet; false when none changed its height.
    bool measureRows(size_t first, size_t last) const;
    void measureAllRows() const { measureRows(0, m_page.rows().empty() ? 0 : m_page.rows().size() - 1); }
    // Measures the rows shown from `top` to `bottom` (in units from the page's top), until those
    // shown there are all measured; false when no height changed.
    bool measureWindow(double top, double bottom) const;

    // Each part drawn with its top left corner at the painter's origin.
    void drawHeading(QPainter *painter) const;
    void drawHeaderRow(QPainter *painter) const;
    void drawRow(QPainter *painter, size_t row) const;
    void drawClosing(QPainter *painter) const;

    // The page as the window shows it, the part from `top` to `bottom` (in units from the page's top);
    // the rows there are measured first.
    void drawWindow(QPainter *painter, double top, double bottom) const;
    // The page printed in sheets onto the device, inside its page layout's margins: the heading on the
    // first, the header row on each, the rows that fit, the closing line after the last row. False when
    // the device cannot be painted on.
    static bool print(const ReportPage &page, QPagedPaintDevice &device);

private:
    // The width of a text in the body font, each text measured once.
    double advance(const QString &text) const;
    // The narrowest each column can be without breaking a word, padding included; worked out once.
    void measureColumns() { measureColumns(Step()); }
    double textHeight(const QString &text, const QFont &font, double width, bool preformatted,
                      double knownAdvance = -1.0) const;
    double measuredRowHeight(size_t row) const;
    // The tops brought up to date after heights changed.
    void settleTops() const;
    void drawCell(QPainter *painter, const ReportPage::Cell &cell, double x, double width, double height,
                  bool header) const;

    const ReportPage &m_page;
    double m_units;
    QFont m_bodyFont;
    QFont m_headerFont;
    QFont m_headingFont;
    QFont m_closingFont;
    QColor m_textColour = Qt::black;
    double m_width = -1.0;
    mutable QHash<QString, double> m_advances;
    std::vector<double> m_minimumWidths;
    std::vector<double> m_columnX; // the left edge of each column, and the table's right edge last
    std::vector<double> m_inner;   // the room for text in each column
    double m_headingHeight = 0.0;
    double m_headerHeight = 0.0;
    double m_closingHeight = 0.0;
    double m_oneLineRow = 0.0;
    mutable std::vector<double> m_rowHeights;
    mutable std::vector<bool> m_rowMeasured;
    mutable std::vector<double> m_rowTops; // one more than the rows: the bottom of the last
    mutable size_t m_topsStale;            // the first top not brought up to date
};
