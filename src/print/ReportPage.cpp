/*
 * Reads a report's HTML into a heading, titled columns, rows of cells and a closing line, gives it
 * back as HTML or plain text, and paints it as a bordered table on screen or paper. A page comes
 * from finished HTML, or from a builder that takes cells row by row and parses just the head and
 * tail. The layout needs a width before it can measure or draw. Rows start at an estimated height
 * of one line and are measured on demand, so row heights, row tops and the mark of where the tops
 * are stale change together inside const methods.
 */
#include "print/ReportPage.h"

#include <QFontMetricsF>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace {

// The look of the report stylesheet, in points: a 9 pt body, a 15 pt heading with room above and
// below, header cells on grey with 3 pt of padding, body cells with 2.25 pt above and below and
// 3.75 pt beside, hairline borders, and the 8 pt closing line indented by five of its ems.
constexpr double kPageMargin = 6.0;
constexpr double kBodyPoints = 9.0;
constexpr double kHeadingPoints = 15.0;
constexpr double kHeadingAbove = 10.5;
constexpr double kHeadingBelow = 7.5;
constexpr double kHeaderPadding = 3.0;
constexpr double kCellPaddingV = 2.25;
constexpr double kCellPaddingH = 3.75;
constexpr double kBorder = 0.75;
constexpr double kClosingPoints = 8.0;
constexpr double kClosingAbove = 9.0;
constexpr double kClosingIndent = 5.0 * kClosingPoints;
const QColor kBorderColour(0xb4, 0xb8, 0xbf);
const QColor kHeaderFill(0xdf, 0xe3, 0xea);
const QColor kHeaderText(0x1a, 0x1a, 0x1a);

// The no-break space is left out on purpose of this set: an &nbsp; decoded to U+00A0 survives
// collapsing and keeps its words together.
bool isSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\n') || c == QLatin1Char('\t') || c == QLatin1Char('\r')
        || c == QLatin1Char('\f');
}

// Runs of white space become one space, none at either end, as HTML shows text.
QString collapsed(const QString &text)
{
    // A first pass looks for text that is already collapsed, so that it can be returned as a
    // shared string without a new allocation. Empty text takes the slow path and comes out empty.
    bool plain = !text.isEmpty() && text.front() != QLatin1Char(' ') && text.back() != QLatin1Char(' ');
    for (qsizetype i = 0; plain && i < text.size(); ++i) {
        const QChar c = text[i];
        // Reading text[i + 1] stays in range: the last character is known not to be a space, so a
        // space found here has a successor.
        plain = !isSpace(c) || (c == QLatin1Char(' ') && text[i + 1] != QLatin1Char(' '));
    }
    if (plain)
        return text;
    QString result;
    result.reserve(text.size());
    bool space = false;
    for (QChar c : text) {
        if (isSpace(c)) {
            // A space is only remembered here and written before the next visible character, which
            // drops white space at both ends: "  a \n b " becomes "a b".
            space = !result.isEmpty();
            continue;
        }
        if (space)
            result += QLatin1Char(' ');
        space = false;
        result += c;
    }
    return result;
}

// Appends `text` with its character references resolved.
void appendDecoded(QString &out, QStringView text)
{
    // Works in one pass, so decoded output is not decoded again: "&amp;lt;" gives "&lt;", not "<".
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c != QLatin1Char('&')) {
            // The run up to the next reference at once.
            qsizetype end = text.indexOf(QLatin1Char('&'), i);
            if (end < 0)
                end = text.size();
            out += text.mid(i, end - i);
            // The loop's own increment then lands on the ampersand, or past the end when there is
            // none.
            i = end - 1;
            continue;
        }
        const qsizetype end = text.indexOf(QLatin1Char(';'), i);
        // A reference holds at most nine characters between the ampersand and the semicolon.
        // Beyond that the ampersand counts as plain text, and the characters after it are read as
        // usual.
        if (end < 0 || end - i > 10) {
            out += c;
            continue;
        }
        const QStringView name = text.mid(i + 1, end - i - 1);
        char32_t code = 0;
        if (name == u"amp")
            code = '&';
        else if (name == u"lt")
            code = '<';
        else if (name == u"gt")
            code = '>';
        else if (name == u"quot")
            code = '"';
        else if (name == u"apos")
            code = '\'';
        else if (name == u"nbsp")
            code = 0xA0;
        else if (name.startsWith(u"#x") || name.startsWith(u"#X"))
            code = name.mid(2).toUInt(nullptr, 16);
        else if (name.startsWith(u'#'))
            code = name.mid(1).toUInt();
        // Zero stands for an unknown name as well as a number that does not parse. The ampersand
        // is then kept and reading goes on right behind it, so "&foo;" comes out as written.
        if (code == 0) {
            out += c;
            continue;
        }
        out += QStringView(QChar::fromUcs4(code));
        i = end;
    }
}

// The value between the first pair of double quotes after the first occurrence of `name`, matched
// case-sensitively. Empty when the name or either quote is missing, so callers need no separate
// test for a tag without the attribute.
QString attribute(QStringView tag, QStringView name)
{
    const qsizetype at = tag.indexOf(name);
    if (at < 0)
        return {};
    const qsizetype open = tag.indexOf(QLatin1Char('"'), at);
    const qsizetype close = open < 0 ? -1 : tag.indexOf(QLatin1Char('"'), open + 1);
    return close < 0 ? QString() : tag.mid(open + 1, close - open - 1).toString();
}

// A body cell with the flags its opening tag's style gives it.
ReportPage::Cell cellOpenedBy(QStringView tag)
{
    // The declarations are matched letter for letter, with one space after the colon. Whatever
    // writes the cells has to keep that spelling, or the flags stay at their defaults.
    const QString style = attribute(tag, u"style");
    ReportPage::Cell cell;
    cell.centred = style.contains(QLatin1String("text-align: center"));
    cell.preformatted = style.contains(QLatin1String("white-space: pre-wrap"));
    cell.unbroken = style.contains(QLatin1String("white-space: nowrap"));
    return cell;
}

QFont fontOf(double points, double unitsPerPoint, QFont::Weight weight = QFont::Normal)
{
    // The size is set in pixels, so it follows the units of the layout and not the resolution of
    // the paint device. At 96 dots per inch a point is 1.333 units, and the 9 pt body becomes 12
    // pixels. The floor of 1 is there because Qt accepts only sizes above zero.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, qRound(points * unitsPerPoint)));
    font.setWeight(weight);
    return font;
}

// Measuring and drawing both take their options from here, so text breaks into the same lines in
// both. A word wider than its column is broken inside the word rather than left to run over the
// border.
QTextOption wrapping(Qt::Alignment alignment)
{
    QTextOption option(alignment | Qt::AlignTop);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

// The line separator makes a text layout start a new line within one paragraph. textHeight() makes
// the same replacement, which keeps the drawn lines equal to the measured ones. Cells that are not
// preformatted have lost their line breaks in collapsed() already.
QString shownText(const ReportPage::Cell &cell)
{
    if (!cell.preformatted)
        return cell.text;
    QString text = cell.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return text;
}

} // namespace

// ---- ReportPage ----

ReportPage ReportPage::fromHTML(const QString &html)
{
    // A single pass over the tags: `section` tells which element the text belongs to, and `text`
    // gathers it until the closing tag stores it. Tags not named below leave both alone, so text
    // inside a <b> within a cell still joins the cell. Text outside the known elements is dropped.
    ReportPage page;
    enum class Section { None, Heading, HeaderCell, BodyCell, Closing };
    Section section = Section::None;
    QString text;
    Cell cell;
    double width = 0.0;
    QList<Cell> row;
    bool headerRow = false;
    const qsizetype n = html.size();
    qsizetype i = 0;
    while (i < n) {
        const qsizetype open = html.indexOf(QLatin1Char('<'), i);
        const qsizetype textEnd = open < 0 ? n : open;
        if (section != Section::None && textEnd > i)
            appendDecoded(text, QStringView(html).mid(i, textEnd - i));
        if (open < 0)
            break;
        const qsizetype close = html.indexOf(QLatin1Char('>'), open);
        if (close < 0)
            break;
        const QStringView tag = QStringView(html).mid(open + 1, close - open - 1);
        i = close + 1;
        const bool ending = tag.startsWith(QLatin1Char('/'));
        const QStringView body = ending ? tag.mid(1) : tag;
        qsizetype nameEnd = 0;
        // The name stops at white space or a slash and is then compared whole, so <thead> is not
        // taken for <th>, nor <pre> for <p>.
        while (nameEnd < body.size() && !isSpace(body[nameEnd]) && body[nameEnd] != QLatin1Char('/'))
            ++nameEnd;
        const QStringView name = body.left(nameEnd);
        const auto is = [name](QLatin1StringView wanted) { return name.compare(wanted, Qt::CaseInsensitive) == 0; };
        // The stylesheet is jumped over in one go, because its text is not markup and must not be
        // searched for tags. The 8 is the length of "</style>"; without an end tag the rest of the
        // input is skipped.
        if (is(QLatin1StringView("style")) && !ending) {
            const qsizetype end = html.indexOf(QLatin1String("</style>"), i, Qt::CaseInsensitive);
            i = end < 0 ? n : end + 8;
        } else if (is(QLatin1StringView("h1"))) {
            if (ending)
                page.m_heading = collapsed(text);
            text.clear();
            section = ending ? Section::None : Section::Heading;
        } else if (is(QLatin1StringView("p"))) {
            if (ending)
                page.m_closing = collapsed(text);
            text.clear();
            section = ending ? Section::None : Section::Closing;
        } else if (is(QLatin1StringView("tr"))) {
            // A row with a <th> in it has already given its titles to the columns and is not
            // stored as a body row.
            if (ending && !headerRow)
                page.m_rows.push_back(std::move(row));
            // The list was moved from when the row was stored; clearing it gives the next row a
            // known empty start. An opening <tr> passes here too and discards cells left from a
            // row that was never closed.
            row.clear();
            headerRow = false;
        } else if (is(QLatin1StringView("th"))) {
            if (ending) {
                page.m_columns.append(Column{collapsed(text), width});
                section = Section::None;
            } else {
                const QString style = attribute(body, u"style");
                const qsizetype at = style.indexOf(QLatin1String("width:"));
                // For "width: 12.5%" the text after the colon is cut at the percent sign and read
                // as 12.5. A missing width, or one that is no number, gives 0; setWidth() decides
                // what such a column gets.
                width = at < 0 ? 0.0 : style.mid(at + 6).section(QLatin1Char('%'), 0, 0).trimmed().toDouble();
                headerRow = true;
                section = Section::HeaderCell;
            }
            text.clear();
        } else if (is(QLatin1StringView("td"))) {
            if (ending) {
                // Preformatted cells keep their line breaks and runs of spaces, which is why the
                // flags must be read from the opening tag before the text is stored.
                cell.text = cell.preformatted ? text : collapsed(text);
                row.append(std::move(cell));
                section = Section::None;
            } else {
                cell = cellOpenedBy(body);
                section = Section::BodyCell;
            }
            text.clear();
        }
    }
    // The source is kept whole, and no openings are recorded, so html() hands back exactly what
    // was read.
    page.m_htmlHead = html;
    return page;
}

// Cells of a built page hold their markup and an index into the list of opening tags, so the
// body's HTML is put together here on request and not stored a second time.
QString ReportPage::html() const
{
    // A page read, or one built without body rows.
    if (m_openings.isEmpty())
        return m_htmlHead + m_htmlTail;
    // Written as the report's HTML writes its rows: each row and cell on a line of its own.
    const QLatin1StringView rowStart("\n\n<tr>");
    const QLatin1StringView rowEnd("\n</tr>");
    const QLatin1StringView cellEnd("</td>");
    // The length is added up first, so the text grows into a single allocation. The 1 for each
    // cell is the line break before its opening tag; this sum has to follow any change to what the
    // loop below writes.
    qsizetype size = m_htmlHead.size() + m_htmlTail.size();
    for (const QList<Cell> &row : m_rows) {
        size += rowStart.size() + rowEnd.size();
        for (const Cell &cell : row)
            size += 1 + m_openings.at(cell.opening).size() + cell.markup.size() + cellEnd.size();
    }
    QString text;
    text.reserve(size);
    text += m_htmlHead;
    for (const QList<Cell> &row : m_rows) {
        text += rowStart;
        for (const Cell &cell : row) {
            text += QLatin1Char('\n');
            text += m_openings.at(cell.opening);
            text += cell.markup;
            text += cellEnd;
        }
        text += rowEnd;
    }
    text += m_htmlTail;
    return text;
}

// One line for the heading, one for the titles, one record for each row with tabs between cells,
// then the closing text without a line break after it. It uses the decoded cell text, not the
// markup.
QString ReportPage::toPlainText() const
{
    QString text = m_heading + QLatin1Char('\n');
    QStringList titles;
    for (const Column &column : m_columns)
        titles.append(column.title);
    text += titles.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const QList<Cell> &row : m_rows) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            if (i > 0)
                text += QLatin1Char('\t');
            text += row.at(i).text;
        }
        text += QLatin1Char('\n');
    }
    return text + m_closing;
}

// ---- ReportPageBuilder ----

ReportPageBuilder::ReportPageBuilder(const QString &head)
{
    // The heading and the header row are few: read as a page reads them.
    m_page = ReportPage::fromHTML(head);
    m_page.m_htmlHead = head;
}

// Gives each distinct opening tag one index, shared by m_openings and m_openingCells, so a tag's
// style is parsed once however many cells use it. It tries the last index, then shared data, then
// equal text, from cheapest to dearest.
int ReportPageBuilder::openingIndex(const QString &opening)
{
    // Rows repeat a handful of openings, each the same string: most are found by their data.
    const QList<QString> &openings = m_page.m_openings;
    // Comparing addresses is enough for a match: the list holds a shared copy of the string, so
    // its buffer stays alive and cannot be reused for another text.
    if (m_lastOpening >= 0 && openings.at(m_lastOpening).constData() == opening.constData())
        return m_lastOpening;
    qsizetype found = -1;
    for (qsizetype i = 0; i < openings.size() && found < 0; ++i) {
        if (openings.at(i).constData() == opening.constData())
            found = i;
    }
    for (qsizetype i = 0; i < openings.size() && found < 0; ++i) {
        if (openings.at(i) == opening)
            found = i;
    }
    if (found < 0) {
        found = openings.size();
        m_page.m_openings.append(opening);
        const qsizetype close = opening.lastIndexOf(QLatin1Char('>'));
        // Takes off the angle brackets, as cellOpenedBy() expects the inside of a tag: for "<td>"
        // the closing bracket is at 3, and two characters from position 1 give "td".
        const QStringView tag = QStringView(opening).mid(1, close < 0 ? opening.size() - 1 : close - 1);
        // Appended in step with m_openings; the two lists must keep the same length and order for
        // the index to fit both.
        m_openingCells.append(cellOpenedBy(tag));
    }
    m_lastOpening = int(found);
    return m_lastOpening;
}

// Rows are built as beginRow(), then cell() from left to right, then endRow(). Cells gathered but
// not ended are thrown away by the next beginRow().
void ReportPageBuilder::beginRow()
{
    m_row.clear();
    m_row.reserve(std::max<qsizetype>(m_page.m_columns.size(), 1));
}

void ReportPageBuilder::cell(const QString &opening, const QString &markup)
{
    // Starts from a copy of the flags parsed for this opening. The call also sets m_lastOpening,
    // which the next line stores, so the two lines cannot change places.
    ReportPage::Cell cell = m_openingCells.value(openingIndex(opening));
    cell.opening = m_lastOpening;
    cell.markup = markup;
    // The text as a page reads it from the markup; without references it is the markup itself,
    // kept as written or with its white space collapsed.
    if (markup.contains(QLatin1Char('&'))) {
        QString decoded;
        appendDecoded(decoded, markup);
        cell.text = cell.preformatted ? decoded : collapsed(decoded);
    } else {
        cell.text = cell.preformatted ? markup : collapsed(markup);
    }
    m_row.append(std::move(cell));
}

// A row joins the page only here. It is moved rather than copied, and the member is replaced by a
// fresh list, so nothing depends on the state a move leaves behind.
void ReportPageBuilder::endRow()
{
    m_page.m_rows.push_back(std::move(m_row));
    m_row = QList<ReportPage::Cell>();
}

// Reads the closing line from the tail and keeps the tail's HTML for html(). The page is moved
// out, so this is the last call on a builder.
ReportPage ReportPageBuilder::finish(const QString &tail)
{
    m_page.m_closing = ReportPage::fromHTML(tail).closing();
    m_page.m_htmlTail = tail;
    return std::move(m_page);
}

// ---- ReportPageLayout ----

ReportPageLayout::ReportPageLayout(const ReportPage &page, double unitsPerPoint)
    : m_page(page), m_units(unitsPerPoint), m_bodyFont(fontOf(kBodyPoints, unitsPerPoint)),
      m_headerFont(fontOf(kBodyPoints, unitsPerPoint, QFont::Bold)),
      m_headingFont(fontOf(kHeadingPoints, unitsPerPoint, QFont::Bold)),
      m_closingFont(fontOf(kClosingPoints, unitsPerPoint)), m_topsStale(0)
{
}

// Remembers widths by text alone, which works because it measures in the body font and no other.
// Titles are measured apart with the header font. Texts that repeat through a report, and the
// second look at a cell in measuredRowHeight(), then cost a lookup.
double ReportPageLayout::advance(const QString &text) const
{
    auto found = m_advances.constFind(text);
    if (found != m_advances.cend())
        return *found;
    const double width = QFontMetricsF(m_bodyFont).horizontalAdvance(text);
    m_advances.insert(text, width);
    return width;
}

// As a table of the page does: a column is never narrower than its longest word.
bool ReportPageLayout::measureColumns(const Step &step)
{
    // Often enough that a report of tens of thousands of rows moves its bar several times a second.
    constexpr size_t kRowsPerStep = 512;
    // The least width is the longest word plus the padding on both sides and one unit to spare. At
    // 1.333 units per point a body cell adds 2 * 3.75 * 1.333 + 1 = 11 units. setWidth() takes the
    // same padding off again, so the word still fits on a line.
    const double u = m_units;
    const QList<ReportPage::Column> &columns = m_page.columns();
    std::vector<double> widths(size_t(columns.size()), 0.0);
    const QFontMetricsF header(m_headerFont);
    for (qsizetype c = 0; c < columns.size(); ++c) {
        for (const QString &word : columns.at(c).title.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widths[size_t(c)] = std::max(widths[size_t(c)], header.horizontalAdvance(word));
        widths[size_t(c)] += 2.0 * kHeaderPadding * u + 1.0;
    }
    const std::vector<QList<ReportPage::Cell>> &rows = m_page.rows();
    for (size_t r = 0; r < rows.size(); ++r) {
        // For 1200 rows `step` is called with 0, 512 and 1024, and once more with 1200 after the
        // loop. A false answer at any of them ends the measuring without a result.
        if (step && r % kRowsPerStep == 0 && !step(r, rows.size()))
            return false;
        const QList<ReportPage::Cell> &row = rows[r];
        // Cells beyond the last column are passed over here, and likewise when rows are measured
        // and drawn.
        for (qsizetype c = 0; c < row.size() && c < columns.size(); ++c) {
            const QString &text = row.at(c).text;
            double widest = 0.0;
            // A cell that must not wrap counts as one long word, so its column is made wide enough
            // for the whole text.
            if (row.at(c).unbroken) {
                widest = advance(text);
            } else if (text.contains(QLatin1Char(' ')) || text.contains(QLatin1Char('\n'))) {
                for (const QString &word : QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))
                                               .split(QLatin1Char(' '), Qt::SkipEmptyParts))
                    widest = std::max(widest, advance(word));
            } else if (!text.isEmpty()) {
                widest = advance(text);
            }
            widths[size_t(c)] = std::max(widths[size_t(c)], widest + 2.0 * kCellPaddingH * u + 1.0);
        }
    }
    if (step && !step(rows.size(), rows.size()))
        return false;
    // Taken only whole: a stopped measuring leaves the columns to be measured again.
    m_minimumWidths = std::move(widths);
    return true;
}

// `width` is the room for the text without padding. `knownAdvance` spares measuring a text whose
// width the caller has; a negative value means it is not known, and it must come from the same
// font.
double ReportPageLayout::textHeight(const QString &text, const QFont &font, double width, bool preformatted,
                                    double knownAdvance) const
{
    const QFontMetricsF metrics(font);
    // Most cells hold one short line: measured alone, they need no text layout.
    if (!preformatted || !text.contains(QLatin1Char('\n'))) {
        // Empty text still takes the height of one line, so an empty heading, title or closing
        // line keeps its place.
        if (text.isEmpty())
            return metrics.height();
        const double wide = knownAdvance >= 0.0 ? knownAdvance : metrics.horizontalAdvance(text);
        if (wide <= width)
            return metrics.height();
    }
    QTextLayout layout(preformatted ? QString(text).replace(QLatin1Char('\n'), QChar::LineSeparator) : text, font);
    layout.setTextOption(wrapping(Qt::AlignLeft));
    double height = 0.0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width has a floor of one unit, so that a column narrower than its padding still
        // yields lines.
        line.setLineWidth(std::max(1.0, width));
        height += line.height();
    }
    layout.endLayout();
    return std::max(height, metrics.height());
}

// Must run before anything is drawn or asked for its height, as it fills the column edges, row
// heights and row tops those methods read. A new width discards all measured row heights, while
// the least column widths and cached text widths are kept, since they do not depend on it.
void ReportPageLayout::setWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    const double u = m_units;
    const double tableLeft = kPageMargin * u;
    const double tableWidth = std::max(1.0, width - 2.0 * kPageMargin * u);
    const QList<ReportPage::Column> &columns = m_page.columns();
    // A caller that wants progress or a way to stop calls measureColumns() with a step beforehand.
    // Otherwise the measuring happens here in one go.
    if (m_minimumWidths.size() != size_t(columns.size()))
        measureColumns();
    double total = 0.0;
    for (const ReportPage::Column &column : columns)
        total += std::max(0.0, column.width);
    // Shares that add up to more (or less) than the whole are taken as parts of it. A column too narrow
    // for its longest word takes that width from the columns that have room to spare.
    std::vector<double> widths;
    double spare = 0.0;
    double wanted = 0.0;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        // Widths of 50, 30 and 40 add up to 120, so a table of 600 units is divided into 250, 150
        // and 200. When no column names a width, all get equal parts; when some do, one without
        // gets no share and lives on its least width.
        const double share =
            total > 0.0 ? std::max(0.0, columns.at(c).width) / total : 1.0 / double(columns.size());
        const double preferred = share * tableWidth;
        const double least = m_minimumWidths[size_t(c)];
        widths.push_back(std::max(preferred, least));
        wanted += std::max(0.0, least - preferred);
        spare += std::max(0.0, preferred - least);
    }
    if (wanted > 0.0 && spare > 0.0) {
        // Say the shares give 100 and 300 where the words need 140 and 100: 40 are wanted and 200
        // are spare, so a fifth of the spare is taken and the columns become 140 and 260, still
        // 400 together. If the spare is too small, the factor stops at 1, every column ends at its
        // least width and the table grows wider than asked.
        const double taken = std::min(1.0, wanted / spare);
        for (size_t c = 0; c < widths.size(); ++c) {
            if (widths[c] > m_minimumWidths[c])
                widths[c] -= (widths[c] - m_minimumWidths[c]) * taken;
        }
    }
    // One entry more than there are columns: column c runs from entry c to entry c + 1, the first
    // is the table's left edge and the last its right edge.
    m_columnX.assign(1, tableLeft);
    for (double columnWidth : widths)
        m_columnX.push_back(m_columnX.back() + columnWidth);

    m_headingHeight =
        (kHeadingAbove + kHeadingBelow) * u + textHeight(m_page.heading(), m_headingFont, tableWidth, false);
    m_headerHeight = 0.0;
    for (qsizetype c = 0; c < columns.size(); ++c) {
        const double inner = m_columnX[size_t(c) + 1] - m_columnX[size_t(c)] - 2.0 * kHeaderPadding * u;
        m_headerHeight = std::max(m_headerHeight, textHeight(columns.at(c).title, m_headerFont, inner, false));
    }
    m_headerHeight += 2.0 * kHeaderPadding * u + kBorder * u;

    m_inner.clear();
    for (size_t c = 0; c + 1 < m_columnX.size(); ++c)
        m_inner.push_back(m_columnX[c + 1] - m_columnX[c] - 2.0 * kCellPaddingH * u);
    // Every row one line until it is measured.
    const size_t count = m_page.rows().size();
    // The same sum as measuredRowHeight() makes for a row of one line, so a row found to be that
    // high counts as unchanged. It is also the least a row can measure, so measuring can make the
    // page taller but not shorter.
    m_oneLineRow = QFontMetricsF(m_bodyFont).height() + 2.0 * kCellPaddingV * u + kBorder * u;
    m_rowHeights.assign(count, m_oneLineRow);
    m_rowMeasured.assign(count, false);
    // The extra entry is the end of the last row, hence the height of all rows together. It exists
    // for a report without rows too, where it is 0. The tops stay unset until settleTops() adds
    // them up.
    m_rowTops.assign(count + 1, 0.0);
    m_topsStale = 0;
    m_closingHeight = kClosingAbove * u
        + textHeight(m_page.closing(), m_closingFont, std::max(1.0, tableWidth - kClosingIndent * u), false);
}

// The tallest cell sets the height. Empty cells and cells that do not wrap are one line high by
// definition, which the starting value covers.
double ReportPageLayout::measuredRowHeight(size_t r) const
{
    const QList<ReportPage::Cell> &cells = m_page.rows()[r];
    double tallest = QFontMetricsF(m_bodyFont).height();
    for (qsizetype c = 0; c < cells.size() && size_t(c) < m_inner.size(); ++c) {
        const ReportPage::Cell &cell = cells.at(c);
        if (!cell.text.isEmpty() && !cell.unbroken) {
            tallest = std::max(tallest, textHeight(cell.text, m_bodyFont, m_inner[size_t(c)], cell.preformatted,
                                                   advance(cell.text)));
        }
    }
    return tallest + 2.0 * kCellPaddingV * m_units + kBorder * m_units;
}

// Measures the rows from `first` to `last`, both included, and tells whether a height changed.
// Each row is measured once for a width; the flag is what makes repeated calls cheap and lets
// measureWindow() come to an end.
bool ReportPageLayout::measureRows(size_t first, size_t last) const
{
    bool changed = false;
    for (size_t r = first; r <= last && r < m_rowHeights.size(); ++r) {
        if (m_rowMeasured[r])
            continue;
        m_rowMeasured[r] = true;
        const double height = measuredRowHeight(r);
        if (height != m_rowHeights[r]) {
            m_rowHeights[r] = height;
            // The top of row r depends on the rows above it and still holds; the tops after it do
            // not. The lowest changed row is kept, as several may change before the tops are added
            // up again.
            m_topsStale = std::min(m_topsStale, r);
            changed = true;
        }
    }
    return changed;
}

// Adds up only what changed: after row 3 has grown, tops 0 to 3 stay and the sum goes on from 4.
// Anything that reads m_rowTops directly has to call this first.
void ReportPageLayout::settleTops() const
{
    if (m_topsStale >= m_rowHeights.size())
        return;
    for (size_t r = m_topsStale; r < m_rowHeights.size(); ++r)
        m_rowTops[r + 1] = m_rowTops[r] + m_rowHeights[r];
    m_topsStale = m_rowHeights.size();
}

double ReportPageLayout::rowHeight(size_t row) const
{
    measureRows(row, row);
    return m_rowHeights[row];
}

// Does not measure anything: rows above that are not measured yet count as one line, so the answer
// can grow later. The row count itself is a valid argument and gives the end of the last row.
double ReportPageLayout::rowTop(size_t row) const
{
    settleTops();
    return m_rowTops[row];
}

// An estimate until every row is measured, for the same reason; a scroll range taken from it needs
// refreshing when measureWindow() returns true.
double ReportPageLayout::height() const
{
    settleTops();
    return m_headingHeight + m_headerHeight + m_rowTops.back() + m_closingHeight + kPageMargin * m_units;
}

// Measures the rows between `top` and `bottom`, given in page coordinates, and returns true if
// that moved anything. The loop ends because each further round needs a row not measured before.
bool ReportPageLayout::measureWindow(double top, double bottom) const
{
    const double rowsTop = m_headingHeight + m_headerHeight;
    bool changed = false;
    // A row that grows pushes the ones below it down: the rows shown then are measured in turn.
    while (!m_rowHeights.empty() && bottom > rowsTop) {
        if (!measureRows(rowAt(top - rowsTop), rowAt(bottom - rowsTop)))
            break;
        changed = true;
    }
    return changed;
}

// The row at `y`, counted from the top of the first row and held within the rows there are. With
// tops 0, 20, 40 and an end of 60, a y of 20 finds the entry 40 and steps back to row 1, so an
// edge belongs to the row below it; a y of 75 is held at row 2.
size_t ReportPageLayout::rowAt(double y) const
{
    const size_t count = m_page.rows().size();
    if (count == 0 || y <= 0.0)
        return 0;
    settleTops();
    const auto above = std::upper_bound(m_rowTops.begin(), m_rowTops.end(), y);
    return std::min(count - 1, size_t(std::max<std::ptrdiff_t>(0, (above - m_rowTops.begin()) - 1)));
}

// Draws at y = 0, so the caller moves the painter to the top of the row first.
void ReportPageLayout::drawCell(QPainter *painter, const ReportPage::Cell &cell, double x, double width,
                                double height, bool header) const
{
    const double u = m_units;
    const QRectF box(x, 0.0, width, height);
    if (header)
        painter->fillRect(box, kHeaderFill);
    painter->setPen(QPen(kBorderColour, kBorder * u));
    painter->setBrush(Qt::NoBrush);
    // The box comes before the test for empty text, so that empty cells keep their borders.
    // Neighbouring boxes share their edges, and the lines fall on each other.
    painter->drawRect(box);
    const double padH = (header ? kHeaderPadding : kCellPaddingH) * u;
    const double padV = (header ? kHeaderPadding : kCellPaddingV) * u;
    if (cell.text.isEmpty())
        return;
    painter->setPen(header ? kHeaderText : m_textColour);
    painter->setFont(header ? m_headerFont : m_bodyFont);
    const Qt::Alignment alignment = cell.centred || header ? Qt::AlignHCenter : Qt::AlignLeft;
    QTextOption option = wrapping(alignment);
    if (cell.unbroken)
        option.setWrapMode(QTextOption::NoWrap);
    // The padding taken off here is the one the measuring allowed for; changing one without the
    // other makes text wrap differently from the height reserved for it.
    painter->drawText(box.adjusted(padH, padV, -padH, -padV), shownText(cell), option);
}

void ReportPageLayout::drawHeading(QPainter *painter) const
{
    const double u = m_units;
    painter->setPen(m_textColour);
    painter->setFont(m_headingFont);
    // Centred over the table's width, not the window's. The area is as high as the measured text,
    // with the space above and below taken off.
    const QRectF area(m_columnX.front(), kHeadingAbove * u, m_columnX.back() - m_columnX.front(),
                      m_headingHeight - (kHeadingAbove + kHeadingBelow) * u);
    painter->drawText(area, m_page.heading(), wrapping(Qt::AlignHCenter));
}

void ReportPageLayout::drawHeaderRow(QPainter *painter) const
{
    const QList<ReportPage::Column> &columns = m_page.columns();
    for (qsizetype c = 0; c < columns.size(); ++c) {
        ReportPage::Cell cell;
        cell.text = columns.at(c).title;
        drawCell(painter, cell, m_columnX[size_t(c)], m_columnX[size_t(c) + 1] - m_columnX[size_t(c)], m_headerHeight,
                 true);
    }
}

void ReportPageLayout::drawRow(QPainter *painter, size_t row) const
{
    const QList<ReportPage::Cell> &cells = m_page.rows()[row];
    const double height = rowHeight(row);
    // Goes by the columns and not by the cells, so a row with too few cells is filled up with
    // empty bordered ones.
    for (size_t c = 0; c + 1 < m_columnX.size(); ++c) {
        static const ReportPage::Cell empty;
        const ReportPage::Cell &cell = qsizetype(c) < cells.size() ? cells.at(qsizetype(c)) : empty;
        drawCell(painter, cell, m_columnX[c], m_columnX[c + 1] - m_columnX[c], height, false);
    }
}

void ReportPageLayout::drawClosing(QPainter *painter) const
{
    const double u = m_units;
    painter->setPen(m_textColour);
    painter->setFont(m_closingFont);
    const double left = m_columnX.front() + kClosingIndent * u;
    const QRectF area(left, kClosingAbove * u, std::max(1.0, m_columnX.back() - left),
                      m_closingHeight - kClosingAbove * u);
    painter->drawText(area, m_page.closing(), wrapping(Qt::AlignLeft));
}

// The painter's origin is the top of the whole page, not of the window: a scrolled view shifts the
// painter itself, and `top` and `bottom` only choose what to draw.
void ReportPageLayout::drawWindow(QPainter *painter, double top, double bottom) const
{
    // Measuring comes before any drawing. drawRow() asks for the row's height, and if that changed
    // a height halfway, the tops used for the rows after it would be out of date.
    measureWindow(top, bottom);
    // Needed even after measureWindow(), which does not touch the tops when the window ends above
    // the rows, while m_rowTops.back() is read below in any case.
    settleTops();
    painter->save();
    if (top < m_headingHeight)
        drawHeading(painter);
    painter->translate(0.0, m_headingHeight);
    if (top < m_headingHeight + m_headerHeight)
        drawHeaderRow(painter);
    painter->translate(0.0, m_headerHeight);
    const double rowsTop = m_headingHeight + m_headerHeight;
    const size_t count = m_page.rows().size();
    if (count > 0 && bottom > rowsTop && top < rowsTop + m_rowTops.back()) {
        const size_t last = rowAt(bottom - rowsTop);
        for (size_t row = rowAt(top - rowsTop); row <= last; ++row) {
            painter->save();
            painter->translate(0.0, m_rowTops[row]);
            drawRow(painter, row);
            painter->restore();
        }
    }
    painter->translate(0.0, m_rowTops.back());
    if (bottom > rowsTop + m_rowTops.back())
        drawClosing(painter);
    painter->restore();
}

// Prints the heading once, then the rows with the header row repeated on every sheet that carries
// rows, then the closing line. Returns false when the device cannot be painted on or refuses a new
// sheet.
bool ReportPageLayout::print(const ReportPage &page, QPagedPaintDevice &device)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Layout units are the device's dots: at 1200 dots per inch a point is 16.67 units, and the 9
    // pt body is 150 dots high.
    ReportPageLayout layout(page, device.logicalDpiY() / 72.0);
    layout.setWidth(device.width());
    layout.measureAllRows();
    const double pageHeight = device.height();
    painter.setRenderHint(QPainter::Antialiasing);
    layout.drawHeading(&painter);
    double y = layout.headingHeight();
    bool rowsOnSheet = false;
    auto headerRow = [&] {
        painter.save();
        painter.translate(0.0, y);
        layout.drawHeaderRow(&painter);
        painter.restore();
        y += layout.headerRowHeight();
        // Marks the sheet as holding no rows yet. Without it, a row taller than a sheet would ask
        // for a new one even right below a fresh header row and leave a sheet with nothing but the
        // header.
        rowsOnSheet = false;
    };
    auto nextSheet = [&] {
        if (!device.newPage())
            return false;
        y = 0.0;
        return true;
    };
    headerRow();
    for (size_t row = 0; row < page.rows().size(); ++row) {
        const double height = layout.rowHeight(row);
        // A row too tall for any sheet goes on one of its own and is cut there.
        if (y + height > pageHeight && rowsOnSheet) {
            if (!nextSheet()) {
                painter.end();
                return false;
            }
            headerRow();
        }
        painter.save();
        painter.translate(0.0, y);
        // The clip is set after the painter has moved, so its height is what remains of the sheet
        // below y. Only a row too tall for its sheet is touched by it; y then lies beyond the
        // sheet, and the next row starts a new one.
        painter.setClipRect(QRectF(0.0, 0.0, device.width(), pageHeight - y));
        layout.drawRow(&painter, row);
        painter.restore();
        y += height;
        rowsOnSheet = true;
    }
    // The closing line moves to a new sheet as a whole when it does not fit, and no header row is
    // drawn there, since no rows follow.
    if (y + layout.closingHeight() > pageHeight && !nextSheet()) {
        painter.end();
        return false;
    }
    painter.translate(0.0, y);
    layout.drawClosing(&painter);
    return painter.end();
}
