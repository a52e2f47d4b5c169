/*
 * Draws one task of the network diagram as a node and handles its clicks, keys and title edit. The
 * node keeps its task's id and finds the task through view, organizer and project. quickHeight()
 * seeks its height from cached text widths; createRows() and placeRows() build the real rows when
 * that cannot decide, or later when ensureRows() runs, so both ways must follow the same rules.
 * The title editor reports each accepted text and its end to the node, which grows with it and,
 * unless cancelled, writes the title. Subclasses supply the row table and outline.
 */
#include "network/NDTaskView.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "network/NetworkDiagramConnect.h"
#include "network/NetworkDiagramOrganizer.h"
#include "network/NetworkDiagramView.h"
#include "platform/NotificationCenter.h"
#include "model/CriticalPaths.h"
#include "model/Group.h"
#include "platform/DateLib.h"
#include "ui/WindowServices.h"

#include <QFontMetricsF>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QHash>
#include <QPainter>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTimeZone>
#include <QTimer>
#include <QVarLengthArray>

#include <array>
#include <unordered_map>

namespace {

using Type = LabelNetworkInfoViewLabelType;

// Gaps along a row: kLabelValueIndent stands between a caption and its value, kValueLabelIndent
// before a later cell that has a caption, kValueValueIndent before a later cell without one.
// quickHeight() and placeRows() both add them, so a new gap must go into both.
constexpr qreal kLabelValueIndent = 5.0;
constexpr qreal kValueLabelIndent = 20.0;
constexpr qreal kValueValueIndent = 5.0;
constexpr qreal kRowGap = 8.0;
constexpr qreal kTrailingIndent = 34.0;
// Cap on the first cell of the first row unless it is the title: a longer text there stays on one
// line and is elided by paint() instead of wrapping.
constexpr qreal kFirstCellMaxWidth = 50.0;

// The order of the members matters: the metrics are built from the fonts and the line heights from
// the metrics, and members are initialised in the order they are declared.
struct NodeFonts
{
    QFont first = NetworkDiagramSettings::firstRowFont();
    QFont detail = NetworkDiagramSettings::detailFont();
    QFontMetricsF firstMetrics{first};
    QFontMetricsF detailMetrics{detail};
    // Asked for every row of every node measured: kept, as asking the metrics looks the font up.
    qreal firstLineHeight = firstMetrics.height();
    qreal detailLineHeight = detailMetrics.height();
};

const NodeFonts &fonts()
{
    // Built on the first call and kept for the rest of the run, so the font settings are read
    // once. The width and height caches below hold no font in their keys and rely on this.
    static const NodeFonts shared;
    return shared;
}

const QFontMetricsF &metricsFor(bool firstRow)
{
    return firstRow ? fonts().firstMetrics : fonts().detailMetrics;
}

qreal lineHeightFor(bool firstRow)
{
    return firstRow ? fonts().firstLineHeight : fonts().detailLineHeight;
}

// Widths of the texts nodes show. A rebuild shows the same dates, durations and titles again, and
// shaping a text costs more than the rest of a node's layout: each text is measured once.
qreal textAdvance(const QString &text, bool firstRow)
{
    // One cache for each of the two fonts, first row and detail: the same text has a different
    // width in each.
    static QHash<QString, qreal> measured[2];
    QHash<QString, qreal> &cache = measured[firstRow ? 0 : 1];
    if (const auto it = cache.constFind(text); it != cache.constEnd())
        return *it;
    // Bounded: a long session's texts come and go.
    if (cache.size() > 200000)
        cache.clear();
    // Measured after the bound was checked, so a full cache is emptied whole and this text becomes
    // its first entry again.
    const qreal advance = metricsFor(firstRow).horizontalAdvance(text);
    cache.insert(text, advance);
    return advance;
}

qreal wrappedHeight(const QString &text, qreal width, bool firstRow, int wrap = Qt::TextWrapAnywhere)
{
    const QFontMetricsF &metrics = metricsFor(firstRow);
    // Most titles fit on one line: measured without laying the text out.
    if (text.isEmpty() || width <= 1.0 || textAdvance(text, firstRow) <= width)
        return lineHeightFor(firstRow);
    // The wrap mode and the font belong to the key with the text and width, as each of them can
    // change where the lines break. Widths are compared exactly, which works because the same node
    // geometry gives the same number again.
    struct Key
    {
        QString text;
        qreal width;
        int wrap;
        bool firstRow;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        size_t operator()(const Key &key) const { return qHashMulti(0, key.text, key.width, key.wrap, key.firstRow); }
    };
    static std::unordered_map<Key, qreal, KeyHash> heights;
    const Key key{text, width, wrap, firstRow};
    if (const auto it = heights.find(key); it != heights.end())
        return it->second;
    if (heights.size() > 100000)
        heights.clear();
    // The rectangle is made 1e6 high so that the width alone limits the text.
    const QRectF bounds = metrics.boundingRect(QRectF(0, 0, width, 1e6), wrap, text);
    const qreal height = qMax(lineHeightFor(firstRow), bounds.height());
    heights.emplace(key, height);
    return height;
}

// What kerning and rounding may add to or take from a text's advance against the sum of its
// characters' own advances, per character or field joined.
qreal joinSlack(bool firstRow)
{
    // With a line height of 15 this is 0.5 + 1.5 = 2.0 for each character or field.
    return 0.5 + 0.1 * lineHeightFor(firstRow);
}

// Bounds of a text's advance without shaping it: the sum of its characters' own advances, widened by
// the slack. None for characters beyond the Latin blocks (other scripts shape their own way).
struct AdvanceBounds
{
    qreal low = 0.0;
    qreal high = 0.0;
};

// Widths are looked up by character, so a new text costs no shaping once its characters are known.
// Ten characters whose advances add up to 60, at a line height of 15, get a slack of 2 + 10 * 2 =
// 22 and so the bounds 38 and 82. The low bound stops at zero.
std::optional<AdvanceBounds> advanceBounds(QStringView text, bool firstRow)
{
    constexpr char16_t kTableEnd = 0x250;
    static std::array<std::array<float, kTableEnd>, 2> measured = [] {
        std::array<std::array<float, kTableEnd>, 2> table;
        // A negative width marks a character not measured yet; a real advance of zero must not be
        // taken for that.
        for (auto &widths : table)
            widths.fill(-1.0f);
        return table;
    }();
    auto &widths = measured[firstRow ? 0 : 1];
    qreal sum = 0.0;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        // Control characters such as tabs and line breaks have no plain advance to add up, so a
        // text holding one gets no bounds either, and the caller has to measure it another way.
        if (code < 0x20 || code >= kTableEnd)
            return std::nullopt;
        float &width = widths[code];
        if (width < 0.0f)
            width = float(metricsFor(firstRow).horizontalAdvance(c));
        sum += width;
    }
    const qreal slack = 2.0 + qreal(text.size()) * joinSlack(firstRow);
    return AdvanceBounds{std::max(0.0, sum - slack), sum + slack};
}

// Bounds of a text's advance closer than the characters' own advances give: what each pair of
// neighbours adds or takes (kerning) is measured once and added, leaving only rounding as slack.
// None for characters beyond the Latin blocks.
std::optional<AdvanceBounds> pairedAdvanceBounds(QStringView text, bool firstRow)
{
    const std::optional<AdvanceBounds> single = advanceBounds(text, firstRow);
    if (!single)
        return std::nullopt;
    static QHash<quint32, float> measured[2];
    QHash<quint32, float> &pairs = measured[firstRow ? 0 : 1];
    // Taken back from the high bound, not the low one: the low bound may have been cut off at zero
    // and would then give a wrong sum. The slack subtracted here must stay the same expression as
    // in advanceBounds().
    const QFontMetricsF &metrics = metricsFor(firstRow);
    // The characters' own advances, without the slack those bounds add.
    const qreal sum = single->high - (2.0 + qreal(text.size()) * joinSlack(firstRow));
    qreal adjustment = 0.0;
    for (qsizetype i = 1; i < text.size(); ++i) {
        // Both 16-bit codes packed into one key, the left character in the upper half: A before V
        // gives 0x00410056, and V before A another key, since kerning depends on the order.
        const quint32 key = (quint32(text[i - 1].unicode()) << 16) | text[i].unicode();
        auto found = pairs.constFind(key);
        if (found == pairs.constEnd()) {
            const QChar both[2] = {text[i - 1], text[i]};
            const QString pair(both, 2);
            // What is kept is the difference between the pair and its two characters apart:
            // negative where the font pulls them together, zero where it leaves them alone.
            found = pairs.insert(key, float(metrics.horizontalAdvance(pair) - metrics.horizontalAdvance(text[i - 1])
                                            - metrics.horizontalAdvance(text[i])));
        }
        adjustment += *found;
    }
    // Much tighter than the slack of the single characters: ten characters get 1.0 + 0.5 = 1.5 to
    // either side.
    const qreal slack = 1.0 + 0.05 * qreal(text.size());
    return AdvanceBounds{std::max(0.0, sum + adjustment - slack), sum + adjustment + slack};
}

// What measuring the dates of many nodes asks again and again, kept while the pattern, the language
// and the zone stay: a re-date of a long chain shows the same few thousand dates on every node.
struct DateMeasures
{
    // The formats are checked once per SameFormatsScope, which nothing changes them in.
    quint64 scope = 0;
    QString pattern;
    QLocale locale;
    QTimeZone zone;
    // Two levels of optional: the outer one is empty until the pattern has been asked about, the
    // inner one is empty when the pattern has no bound. Without the outer level an unbounded
    // pattern would be worked out again for every date. Index 0 is the first row's font, 1 the
    // detail font.
    std::optional<std::optional<qreal>> widest[2];
    // Keyed by the date's seconds since the reference date, so equal dates on different nodes
    // share one entry. An empty value records that the date's text could not be bounded, and is
    // kept for the same reason.
    QHash<double, std::optional<AdvanceBounds>> paired[2];
};

// Returns the one shared set of measures, emptied when the pattern, language or zone differs from
// the last call. The reference stays valid, but its content belongs to the latest pattern asked
// for, so it should not be held across a call with another pattern.
DateMeasures &dateMeasures(const QString &pattern)
{
    static DateMeasures kept;
    const quint64 scope = NetworkDiagramSettings::SameFormatsScope::current();
    // Inside one scope the pattern alone is compared, which skips looking up the locale and the
    // zone for each node. Scope 0 does not take this way and goes through the full check below.
    if (scope != 0 && kept.scope == scope && kept.pattern == pattern)
        return kept;
    const QLocale locale = DateLib::locale();
    const QTimeZone zone = DateLib::timeZone();
    // Bounded: a long session's dates come and go.
    constexpr qsizetype kMostDates = 100000;
    // A change of zone empties the measures as well, since the same instant then may give another
    // text.
    if (kept.pattern != pattern || kept.locale != locale || kept.zone != zone
        || kept.paired[0].size() + kept.paired[1].size() > kMostDates) {
        kept = DateMeasures{};
        kept.pattern = pattern;
        kept.locale = locale;
        kept.zone = zone;
    }
    // Recorded even when the measures were kept, so the next call in this scope can take the short
    // way above.
    kept.scope = scope;
    return kept;
}

// An upper bound of the advance of every date text a pattern gives after the short weekday and a
// space: the widest text of each of its fields, and its literal characters. None for a pattern with a
// field not bounded here (a time zone's name).
std::optional<qreal> widestDateAdvance(const QString &pattern, bool firstRow)
{
    struct Known
    {
        QString key;
        std::optional<qreal> widest;
    };
    static Known known[2];
    const QLocale locale = DateLib::locale();
    const QString key = pattern + QLatin1Char('|') + locale.name();
    Known &cached = known[firstRow ? 0 : 1];
    if (cached.key == key && !key.isEmpty())
        return cached.widest;
    const QFontMetricsF &metrics = metricsFor(firstRow);
    const auto widest = [&](const QStringList &texts) {
        qreal width = 0.0;
        for (const QString &text : texts)
            width = std::max(width, metrics.horizontalAdvance(text));
        return width;
    };
    QStringList digits;
    // The locale's own digits are measured, as a language may write numbers with other digits than
    // 0 to 9.
    for (int digit = 0; digit < 10; ++digit)
        digits << locale.toString(digit);
    const qreal digit = widest(digits);
    const auto names = [&](bool days, QLocale::FormatType format) {
        QStringList texts;
        for (int i = 1; i <= (days ? 7 : 12); ++i) {
            // Both the form used inside a date and the standalone one are measured, since some
            // languages spell them differently and the bound has to cover either.
            texts << (days ? locale.dayName(i, format) : locale.monthName(i, format))
                  << (days ? locale.standaloneDayName(i, format) : locale.standaloneMonthName(i, format));
        }
        return widest(texts);
    };
    std::optional<qreal> total = names(true, QLocale::ShortFormat) + metrics.horizontalAdvance(QLatin1Char(' '));
    // The weekday and the space after it are the first two fields, and each field gets its slack
    // at the end.
    int fields = 2;
    // The loop also ends as soon as the total is lost, so no later field can add to an empty one.
    for (qsizetype i = 0; i < pattern.size() && total;) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('\'')) {
            // Quoted text, '' standing for a quote.
            qsizetype end = i + 1;
            QString literal;
            while (end < pattern.size()) {
                if (pattern.at(end) == QLatin1Char('\'')) {
                    if (end + 1 < pattern.size() && pattern.at(end + 1) == QLatin1Char('\'')) {
                        literal += QLatin1Char('\'');
                        end += 2;
                        continue;
                    }
                    break;
                }
                literal += pattern.at(end++);
            }
            // Two quotes with nothing between them stand for a single quote character. The check
            // on the pattern's end keeps an opening quote that is the last character from being
            // read as such a pair.
            if (end == i + 1 && end < pattern.size())
                literal = QStringLiteral("'");
            *total += metrics.horizontalAdvance(literal);
            // Goes on behind the closing quote; a quoted text left open ran to the end of the
            // pattern, so the loop stops.
            i = end + 1;
            ++fields;
            continue;
        }
        qsizetype run = 1;
        while (i + run < pattern.size() && pattern.at(i + run) == c)
            ++run;
        qsizetype used = 1;
        switch (c.unicode()) {
        case 'y':
            // Years take four letters, else two, else a lone y that is literal text. Of yyy the
            // first two form a field and the third is read on its own in the next round, which is
            // why the index advances by used and not by run.
            used = run >= 4 ? 4 : run >= 2 ? 2 : 1;
            *total += used == 1 ? metrics.horizontalAdvance(c) : digit * qreal(used);
            break;
        case 'M':
        case 'd':
            // One or two letters give a number, counted as two digits even for d or M, because the
            // day or month may be 10 or more. Three letters give the short name and four the long
            // one; letters beyond four begin a new field.
            used = std::min<qsizetype>(run, 4);
            *total += used <= 2 ? 2.0 * digit
                                : names(c == QLatin1Char('d'), used == 3 ? QLocale::ShortFormat : QLocale::LongFormat);
            break;
        case 'h':
        case 'H':
        case 'm':
        case 's':
            used = std::min<qsizetype>(run, 2);
            *total += 2.0 * digit;
            break;
        case 'z':
            // Milliseconds are counted as three digits for both z and zzz, as the short form can
            // also show three.
            used = run >= 3 ? 3 : 1;
            *total += 3.0 * digit;
            break;
        case 'a':
        case 'A': {
            // The marker may be written with one letter or with a following p, which must be
            // consumed here or it would be counted as literal text. Upper and lower case are both
            // measured, whichever the pattern asks for, so the result stays an upper bound.
            used = i + 1 < pattern.size() && pattern.at(i + 1).toLower() == QLatin1Char('p') ? 2 : 1;
            *total += widest({locale.amText(), locale.pmText(), locale.amText().toUpper(), locale.pmText().toUpper(),
                              locale.amText().toLower(), locale.pmText().toLower()});
            break;
        }
        case 't':
            // The name of a time zone depends on the zone and the date, so there is no widest text
            // to add and the whole pattern counts as unbounded.
            total.reset();
            break;
        default:
            *total += metrics.horizontalAdvance(c);
            break;
        }
        i += used;
        ++fields;
    }
    if (total)
        *total += 2.0 + qreal(fields) * joinSlack(firstRow);
    // An unbounded result is stored too, so asking again for the same pattern costs nothing.
    cached = Known{key, total};
    return total;
}

} // namespace

// ---- NetworkTitleEditor ----

NetworkTitleEditor::NetworkTitleEditor(NDTaskView *node, const QString &text, const QRectF &frame)
    : QGraphicsTextItem(node), m_node(node), m_accepted(text)
{
    setFont(NetworkDiagramSettings::firstRowFont());
    setDefaultTextColor(NetworkDiagramSettings::color(QStringLiteral("NDLabelText")));
    // Without a margin the editor's text starts exactly at the frame's corner, where paint() draws
    // the title.
    document()->setDocumentMargin(0);
    QTextOption option = document()->defaultTextOption();
    // The same wrap as the title's measure and drawing: with another one the lines would break
    // elsewhere and the node's height would not match the editor.
    option.setWrapMode(QTextOption::WrapAnywhere);
    document()->setDefaultTextOption(option);
    setPlainText(text);
    setTextWidth(frame.width());
    setPos(frame.topLeft());
    setTextInteractionFlags(Qt::TextEditorInteraction);
    // Connected after the text is set, so the starting title does not come back as a change by the
    // user.
    connect(document(), &QTextDocument::contentsChanged, this, &NetworkTitleEditor::contentsChanged);
}

void NetworkTitleEditor::contentsChanged()
{
    // Putting the accepted text back changes the document and leads here again; without this flag
    // the restored text would be handled as a new edit.
    if (m_reverting)
        return;
    const QString text = toPlainText();
    // The whole change is judged at once, so a paste that would pass the limit is refused whole.
    if (!NDTaskView::shouldChangeText(m_accepted, 0, int(m_accepted.size()), text, Type::title)) {
        m_reverting = true;
        QTextCursor cursor = textCursor();
        // Setting the text moves the cursor, so its place is kept, but no further than the end of
        // the shorter accepted text, where a cursor position is still valid.
        const int position = qMin(cursor.position(), int(m_accepted.size()));
        setPlainText(m_accepted);
        cursor = textCursor();
        cursor.setPosition(position);
        setTextCursor(cursor);
        m_reverting = false;
        return;
    }
    // Stored before the node is told, so m_accepted is what the next refused change falls back to.
    m_accepted = text;
    m_node->titleEditTextChanged(text);
}

void NetworkTitleEditor::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        cancel();
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Tab) {
        finish();
        event->accept();
        return;
    }
    QGraphicsTextItem::keyPressEvent(event);
}

bool NetworkTitleEditor::sceneEvent(QEvent *event)
{
    // Escape belongs to the editor while it is open, before any window shortcut.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        // Accepting the override makes Qt send Escape on as an ordinary key press, which
        // keyPressEvent() turns into a cancel.
        event->accept();
        return true;
    }
    return QGraphicsTextItem::sceneEvent(event);
}

void NetworkTitleEditor::focusOutEvent(QFocusEvent *event)
{
    // Leaving the editor commits the text, unlike Escape. When the edit has already ended,
    // finish() returns without doing anything.
    QGraphicsTextItem::focusOutEvent(event);
    finish();
}

void NetworkTitleEditor::cancel()
{
    if (m_finished)
        return;
    // Set before finish(), as the node asks isCancelled() while finish() is still running.
    m_cancelled = true;
    finish();
}

void NetworkTitleEditor::finish()
{
    if (m_finished)
        return;
    // Set first: the steps below may take the focus away, and focusOutEvent() would then enter
    // finish() a second time and report the same edit twice.
    m_finished = true;
    setTextInteractionFlags(Qt::NoTextInteraction);
    m_node->editorFinished(this);
}

// ---- NDTaskView ----

NDTaskView::NDTaskView(QGraphicsItem *parent) : QGraphicsObject(parent)
{
    setFlag(QGraphicsItem::ItemIsFocusable);
    setAcceptedMouseButtons(Qt::LeftButton);
}

NDTaskView::~NDTaskView() = default;

// A plain node has no rows. The empty table is static because the method returns a reference,
// which must outlive the call.
const NetworkRowTable &NDTaskView::attributes() const
{
    static const NetworkRowTable none;
    return none;
}

// The colours are names which paint() resolves through NetworkDiagramSettings, so the same name
// can give another colour in print. Without a view the name is empty.
QString NDTaskView::backgroundColor() const
{
    return m_diagramView ? m_diagramView->settings().backgroundColor : QString();
}
QString NDTaskView::borderColor() const
{
    return m_diagramView ? m_diagramView->settings().borderColor : QString();
}
QString NDTaskView::selectBackgroundColor() const
{
    return m_diagramView ? m_diagramView->settings().selectBackgroundColor : QString();
}
QString NDTaskView::selectBorderColor() const
{
    return m_diagramView ? m_diagramView->settings().selectBorderColor : QString();
}

// The outline in the node's own coordinates, from the origin to m_size. paint() uses it as clip,
// fill and border, so a subclass that returns another shape changes all three.
QPainterPath NDTaskView::bezierPath() const
{
    QPainterPath path;
    path.addRect(QRectF(QPointF(0, 0), m_size));
    return path;
}

NetworkDiagramOrganizer *NDTaskView::organizer() const
{
    return m_diagramView ? m_diagramView->organizer() : nullptr;
}

Project *NDTaskView::project() const
{
    NetworkDiagramOrganizer *owner = organizer();
    return owner ? owner->project() : nullptr;
}

// Looked up anew on each call, since the node holds an id and no pointer. A missing view,
// organizer, project or id gives null, so callers check the result.
TaskProtocolMTG *NDTaskView::task() const
{
    Project *p = project();
    return p && m_viewID ? p->taskFromID(*m_viewID) : nullptr;
}

void NDTaskView::setTask(TaskProtocolMTG *task)
{
    // Without a task the id goes as well, so that a later task() gives null and not the task shown
    // before.
    if (!task) {
        m_viewID.reset();
        clearRows();
        return;
    }
    m_viewID = task->uniqueID();
    if (!m_drawing) {
        // Hidden nodes build no rows.
        clearRows();
        return;
    }
    remeasure();
}

const QList<QList<NetworkRowCellView>> &NDTaskView::rowsViews() const
{
    ensureRows();
    return m_rowsViews;
}

// Builds the rows the first time something needs them, such as paint() or titleField(). It is
// const because those readers are, and changes what amounts to a cache. A node that is not drawing
// stays without rows.
void NDTaskView::ensureRows() const
{
    if (m_rowsReady || !m_drawing)
        return;
    auto *self = const_cast<NDTaskView *>(this);
    // Marked before the work, as in layoutRows() and remeasure(): the flag says that m_rowsViews
    // belongs to the current values.
    self->m_rowsReady = true;
    self->createRows();
    const qreal height = self->placeRows();
    if (qFuzzyCompare(height, m_size.height()))
        return;
    // The measure and the texts disagree (it never should): the node takes the texts' height, outside
    // the paint that may have asked.
    QTimer::singleShot(0, self, [self, height] {
        // The node is the timer's context, so this does not run once the node is gone. The old
        // height is read here and not captured, because the node may have been resized in the
        // meantime.
        const qreal oldHeight = self->m_size.height();
        self->setHeight(height);
        self->heightMayHaveChanged(oldHeight);
    });
}

void NDTaskView::setHeight(qreal height)
{
    if (qFuzzyCompare(height, m_size.height()))
        return;
    // Has to come before m_size changes: boundingRect() is read from m_size, and the scene needs
    // the old rectangle to take the node out of its index and repaint the place it leaves.
    prepareGeometryChange();
    m_size = QSizeF(kWidth, height);
    update();
}

// Brings the height up to date after a change of task or values. When quickHeight() can tell, the
// rows are dropped and left for ensureRows() to build; otherwise they are built and placed now.
// Telling the organizer of a new height is left to the caller.
void NDTaskView::remeasure()
{
    if (!m_drawing)
        return;
    if (const std::optional<qreal> height = quickHeight()) {
        // Remembered before the flag is cleared: rows already on screen may hold old texts, so the
        // node is repainted even when its height stays the same.
        const bool shown = m_rowsReady;
        m_rowsViews.clear();
        m_rowsReady = false;
        if (!qFuzzyCompare(*height, m_size.height()))
            setHeight(*height);
        else if (shown)
            update();
        return;
    }
    m_rowsReady = true;
    createRows();
    layoutRows();
}

// Finds the height placeRows() would give without making the rows. It keeps a least and a greatest
// left edge for each cell and accepts a row when its values stay on one line, or keep a known
// wrap, wherever they fall in between. An empty result means that the bounds cannot decide and the
// rows have to be laid out. Every change to the geometry in placeRows() must be repeated here.
std::optional<qreal> NDTaskView::quickHeight() const
{
    // While a title is being edited, the height follows the editor's text and not the task's,
    // which this measure does not look at.
    if (m_titleEditHeight > 0.0)
        return std::nullopt;
    const TaskProtocolMTG *shown = task();
    const NetworkRowTable &table = attributes();
    struct Cell
    {
        LabelNetworkInfoViewLabelType type;
        bool label;
        QString text; // the title, or a value's text when it was made
    };
    // Every shown cell in order; row r holds those from rowStarts[r] to rowStarts[r + 1].
    QVarLengthArray<Cell, 12> cells;
    // Starts with 0, so the number of rows is one less than the number of entries. Table rows with
    // 2, 0 and 1 shown cells give 0, 2, 3: two rows, with cells 0 to 1 and cell 2.
    QVarLengthArray<qsizetype, 8> rowStarts{0};
    for (qsizetype r = 0; shown && r < table.size(); ++r) {
        for (const NetworkCellDescription &description : table.at(r)) {
            if (!description.value)
                continue;
            Cell cell{description.type, description.label, {}};
            switch (description.type) {
            case LabelNetworkInfoViewLabelType::id:
                cell.text = QString::number(shown->uniqueID());
                break;
            case LabelNetworkInfoViewLabelType::title:
                cell.text = shown->title();
                if (cell.text.isEmpty())
                    continue;
                break;
            case LabelNetworkInfoViewLabelType::startDate:
            case LabelNetworkInfoViewLabelType::endDate:
                // A date's text is left unmade here: the bound of its pattern is often enough, and
                // formatting it is put off until that fails.
                if (!(description.type == LabelNetworkInfoViewLabelType::startDate ? shown->startDate() : shown->endDate()))
                    continue;
                break;
            default:
                cell.text = NetworkDiagramSettings::valueText(description.type, shown);
                if (cell.text.isEmpty())
                    continue;
                break;
            }
            cells.append(cell);
        }
        // A row in which no cell has a value takes no place, just as createRows() leaves it out.
        if (cells.size() > rowStarts.last())
            rowStarts.append(cells.size());
    }
    const qreal width = kWidth;
    qreal bottom = 0.0;
    // The same for both dates: looked up once.
    DateMeasures *dates = nullptr;
    for (qsizetype r = 0; r + 1 < rowStarts.size(); ++r) {
        const Cell *row = cells.data() + rowStarts.at(r);
        const bool first = r == 0;
        qreal rowHeight = lineHeightFor(first);
        const qsizetype n = rowStarts.at(r + 1) - rowStarts.at(r);
        // A caption's width must be the same formula as in placeRows(). A cell alone in its row
        // gets 60; with two cells it is (width - 68 - 10 - 20) / 2 / 3, a third of each cell's
        // share.
        const qreal labelWidth = n == 1 ? 60.0 : (width - 68.0 - 5.0 * n - 20.0 * (n - 1)) / n / 3.0;
        const qreal top = first ? bottomIndent() - 5.0 : bottom + kRowGap;
        // The cells' left edges as far as the bounds tell: each value before takes between its least
        // and its greatest width.
        qreal leastX = leftTextIndent();
        qreal greatestX = leastX;
        for (qsizetype c = 0; c < n; ++c) {
            const Cell &cell = row[c];
            if (c > 0) {
                const qreal gap = cell.label ? kValueLabelIndent : kValueValueIndent;
                leastX += gap;
                greatestX += gap;
            }
            if (cell.label) {
                leastX += labelWidth + kLabelValueIndent;
                greatestX += labelWidth + kLabelValueIndent;
            }
            // The bounds cross over: the greatest left edge leaves the least room, and the least
            // left edge the greatest.
            const qreal leastAvailable = qMax(0.0, width - kTrailingIndent - greatestX);
            const qreal greatestAvailable = qMax(0.0, width - kTrailingIndent - leastX);
            std::optional<AdvanceBounds> bounds;
            if (cell.type == LabelNetworkInfoViewLabelType::startDate || cell.type == LabelNetworkInfoViewLabelType::endDate) {
                if (!dates)
                    dates = &dateMeasures(NetworkDiagramSettings::datePattern(shown));
                // First and cheapest try: one bound for the pattern, shared by all its dates. If
                // even the widest date fits, this one does, and its text is never made.
                std::optional<std::optional<qreal>> &widest = dates->widest[first ? 0 : 1];
                if (!widest)
                    widest = widestDateAdvance(dates->pattern, first);
                if (*widest)
                    bounds = AdvanceBounds{0.0, **widest};
                // The widest date of the pattern may not fit where this one does (a narrow place, a
                // pattern with the time): the date itself is bounded by its characters and their pairs,
                // and measured as the layout would measure it only where that bound cannot tell.
                if (!bounds || bounds->high + 1.0 > leastAvailable) {
                    const OptionalDate date = cell.type == LabelNetworkInfoViewLabelType::startDate ? shown->startDate()
                                                                                                     : shown->endDate();
                    QHash<double, std::optional<AdvanceBounds>> &paired = dates->paired[first ? 0 : 1];
                    // A missing date was already left out when the cells were gathered, so the 0.0
                    // is a fallback and not an entry that several undated tasks would share.
                    const double instant = date ? date->timeIntervalSinceReferenceDate() : 0.0;
                    auto found = paired.constFind(instant);
                    if (found == paired.cend())
                        found = paired.insert(instant, pairedAdvanceBounds(NetworkDiagramSettings::valueText(cell.type, shown), first));
                    bounds = *found;
                }
                if (!bounds || bounds->high + 1.0 > leastAvailable) {
                    // The last resort is the exact width, the same call placeRows() makes, so low
                    // and high are equal and the one-line test below cannot be undecided because
                    // of this value's own width.
                    const qreal exact = textAdvance(NetworkDiagramSettings::valueText(cell.type, shown), first);
                    bounds = AdvanceBounds{exact, exact};
                }
            } else {
                // For text outside the Latin blocks there are no bounds, and the whole node goes
                // to the full layout.
                bounds = advanceBounds(cell.text, first);
            }
            if (!bounds)
                return std::nullopt;
            // One line when the value fits even the narrowest place it may get, or when no place
            // wraps it (the first cell of the first row, a place too narrow to wrap in).
            const bool oneLine = cell.type == LabelNetworkInfoViewLabelType::title
                                     ? bounds->high <= leastAvailable || greatestAvailable <= 1.0
                                     : (first && c == 0) || bounds->high + 1.0 <= leastAvailable || greatestAvailable <= 1.0;
            // A title that may wrap, or a value beside others, is left to the full layout, since
            // its lines depend on an exact place. Alone in a row, a cell has no value before it,
            // so the least and the greatest room are the same number and the wrap can be measured
            // here.
            if (!oneLine) {
                // Alone in its row, a value too wide for its place goes on over lines whole, as many as
                // the layout gives it (each text's lines are measured once).
                if (n != 1 || first || cell.type == LabelNetworkInfoViewLabelType::title)
                    return std::nullopt;
                const QString text = cell.text.isEmpty() ? NetworkDiagramSettings::valueText(cell.type, shown) : cell.text;
                if (textAdvance(text, first) + 1.0 > leastAvailable && leastAvailable > 1.0)
                    rowHeight = qMax(rowHeight, wrappedHeight(text, leastAvailable, first, Qt::TextWordWrap));
            }
            // The next cell starts after this one's width, which is known as a range. Bounds of 0
            // to 80 in a wide enough place move the least edge by 1 and the greatest by 81, the
            // 1.0 being the same extra room placeRows() gives a value. A title takes all the room
            // there is.
            qreal leastWidth = leastAvailable;
            qreal greatestWidth = greatestAvailable;
            if (cell.type != LabelNetworkInfoViewLabelType::title) {
                leastWidth = qMin(leastAvailable, bounds->low + 1.0);
                greatestWidth = qMin(greatestAvailable, bounds->high + 1.0);
                if (first && c == 0) {
                    leastWidth = qMin(leastWidth, kFirstCellMaxWidth);
                    greatestWidth = qMin(greatestWidth, kFirstCellMaxWidth);
                }
            }
            leastX += leastWidth;
            greatestX += greatestWidth;
        }
        // In a row of single lines, or with one cell, the row's bottom is also the bottom of the
        // anchor in placeRows(), so the next row starts at the same height in both.
        bottom = top + rowHeight;
    }
    return qMax(kMinHeight, bottom + bottomIndent());
}

void NDTaskView::prepareForReuse()
{
    // Cleared directly and not through selectionChanged(), so the project's list of selected ids
    // is left untouched and nothing is announced.
    m_selected = false;
    setFocusMark(false);
    clearFocus();
}

void NDTaskView::settingsChanged(const QString &key)
{
    if (key == QLatin1String("durationFormat") || key == QLatin1String("effortUnitConversions")) {
        updateValue(Type::duration);
        updateValue(Type::effort);
    } else if (key == QLatin1String("timeOfDay")) {
        updateValue(Type::startDate);
        updateValue(Type::endDate);
    }
}

void NDTaskView::clearRows()
{
    m_rowsViews.clear();
}

// Makes the cells with their texts but without frames: placeRows() must run before they are drawn.
// Cells without text and rows without cells are left out, so the row numbers here may differ from
// those of the table.
void NDTaskView::createRows()
{
    if (!m_drawing)
        return;
    clearRows();
    const TaskProtocolMTG *shown = task();
    const NetworkRowTable &table = attributes();
    for (qsizetype r = 0; r < table.size(); ++r) {
        QList<NetworkRowCellView> cells;
        for (const NetworkCellDescription &description : table.at(r)) {
            if (!description.value)
                continue;
            const QString text = NetworkDiagramSettings::valueText(description.type, shown);
            if (text.isEmpty())
                continue;
            NetworkRowCellView cell;
            cell.type = description.type;
            cell.value.isValue = true;
            cell.value.typeValue = description.type;
            cell.value.firstRow = r == 0;
            cell.value.text = text;
            if (description.type == Type::title)
                cell.value.allowEditing = true;
            if (description.label) {
                NetworkTextField caption;
                caption.typeValue = description.type;
                caption.firstRow = r == 0;
                caption.text = NetworkDiagramSettings::labelText(description.type);
                if (description.type == Type::title)
                    caption.allowEditing = false;
                cell.label = caption;
            }
            cells.append(cell);
        }
        if (!cells.isEmpty())
            m_rowsViews.append(cells);
    }
}

// Places the rows again with their present texts, building them first if nobody has needed them
// yet. It does not read changed values into rows that exist; updateValue() and refreshValues() do
// that.
void NDTaskView::layoutRows()
{
    if (!m_drawing)
        return;
    if (!m_rowsReady) {
        m_rowsReady = true;
        createRows();
    }
    // Telling the scene of a new size re-indexes the node: only when the height changed.
    const qreal height = placeRows();
    if (!qFuzzyCompare(height, m_size.height())) {
        prepareGeometryChange();
        m_size = QSizeF(kWidth, height);
    }
    update();
}

// Gives every caption and value its frame, left to right and row by row, and returns the height
// the node needs without setting it. The callers decide how to apply it, as ensureRows() may run
// inside a paint, where the geometry must not change.
qreal NDTaskView::placeRows()
{
    const qreal width = kWidth;
    qreal anchorBottom = 0.0;
    qreal bottom = 0.0;
    for (qsizetype r = 0; r < m_rowsViews.size(); ++r) {
        QList<NetworkRowCellView> &cells = m_rowsViews[r];
        const bool first = r == 0;
        const qsizetype n = cells.size();
        const qreal labelWidth = n == 1 ? 60.0 : (width - 68.0 - 5.0 * n - 20.0 * (n - 1)) / n / 3.0;
        const qreal top = first ? bottomIndent() - 5.0 : anchorBottom + kRowGap;
        qreal x = leftTextIndent();
        const NetworkTextField *anchor = nullptr;
        for (qsizetype c = 0; c < n; ++c) {
            NetworkRowCellView &cell = cells[c];
            if (c > 0)
                x += cell.label ? kValueLabelIndent : kValueValueIndent;
            if (cell.label) {
                cell.label->frame = QRectF(x, top, labelWidth, lineHeightFor(first));
                x += labelWidth + kLabelValueIndent;
            }
            // What is left up to the trailing indent, and zero once earlier cells have used up the
            // row.
            const qreal available = qMax(0.0, width - kTrailingIndent - x);
            // The extra 1.0 leaves room for rounding, so that a text which fits is not elided when
            // drawn. A title needs no advance, as it takes the whole rest of the row.
            const qreal advance = cell.type == Type::title ? 0.0 : textAdvance(cell.value.text, first) + 1.0;
            qreal valueWidth = qMin(available, advance);
            qreal valueHeight = lineHeightFor(first);
            if (cell.type == Type::title) {
                // The title takes the rest of the row and wraps by characters.
                valueWidth = available;
                // While the title is edited, the higher of the stored title and the editor's text
                // counts, so the node grows with the typing but does not drop below the stored
                // title's height until the edit ends.
                valueHeight = qMax(wrappedHeight(cell.value.text, valueWidth, first), m_titleEditHeight);
            } else if (first && c == 0) {
                // With 200 available and an advance of 81, the frame gets 50 and stays one line
                // high.
                valueWidth = qMin(valueWidth, kFirstCellMaxWidth);
            } else if (advance > available && available > 1.0) {
                // A value too wide for a narrow node (a date with seconds) goes on over lines, whole.
                valueWidth = available;
                valueHeight = wrappedHeight(cell.value.text, valueWidth, first, Qt::TextWordWrap);
            }
            cell.value.frame = QRectF(x, top, valueWidth, valueHeight);
            x += valueWidth;
            // The anchor is the cell under which the next row hangs: the title if the row has one,
            // else the highest value, and the later one of equals. Once a title is found, no later
            // cell that is not a title replaces it.
            if (!anchor || anchor->typeValue != Type::title) {
                if (cell.type == Type::title || !anchor || anchor->frame.height() <= valueHeight)
                    anchor = &cell.value;
            }
            bottom = qMax(bottom, cell.value.frame.bottom());
        }
        anchorBottom = anchor ? anchor->frame.bottom() : top;
        // The node's height is taken from the last row alone, so the maximum gathered over the
        // rows before is started anew.
        if (r == m_rowsViews.size() - 1) {
            bottom = 0.0;
            for (const NetworkRowCellView &cell : cells)
                bottom = qMax(bottom, cell.value.frame.bottom());
        }
    }
    return qMax(kMinHeight, bottom + bottomIndent());
}

void NDTaskView::updateValue(LabelNetworkInfoViewLabelType type)
{
    if (!m_drawing)
        return;
    if (!m_rowsReady) {
        // Not painted yet: measured again, its texts made when it is.
        const qreal oldHeight = m_size.height();
        remeasure();
        heightMayHaveChanged(oldHeight);
        return;
    }
    if (m_rowsViews.isEmpty())
        return;
    // Looks for the first cell of this type and stops there, whether or not its text changed.
    // Comparing the texts first saves the layout and a repaint for a value that reads the same.
    for (QList<NetworkRowCellView> &cells : m_rowsViews) {
        for (NetworkRowCellView &cell : cells) {
            if (cell.type == type) {
                const QString text = NetworkDiagramSettings::valueText(type, task());
                if (text == cell.value.text)
                    return;
                cell.value.text = text;
                // A longer or shorter value may need another line: the rows are laid out again.
                const qreal oldHeight = m_size.height();
                layoutRows();
                heightMayHaveChanged(oldHeight);
                return;
            }
        }
    }
}

// Reads the task's values again and tells whether the node changed: for rows already built, a
// different text counts even at the same height; for rows not built, just the height does. An open
// editor stops it, since new rows would be laid out under the edit.
bool NDTaskView::refreshValues()
{
    if (!m_drawing || m_editor)
        return false;
    if (!m_rowsReady) {
        // Never painted: only its measure may have changed.
        const qreal oldHeight = m_size.height();
        remeasure();
        return !qFuzzyCompare(oldHeight, m_size.height());
    }
    // Moved aside first, because createRows() clears m_rowsViews before it fills it.
    QList<QList<NetworkRowCellView>> shown = std::move(m_rowsViews);
    createRows();
    const auto sameText = [](const NetworkRowCellView &a, const NetworkRowCellView &b) {
        return a.type == b.type && a.value.text == b.value.text && a.label.has_value() == b.label.has_value()
               && (!a.label || a.label->text == b.label->text);
    };
    bool same = shown.size() == m_rowsViews.size();
    for (qsizetype r = 0; same && r < shown.size(); ++r) {
        same = shown.at(r).size() == m_rowsViews.at(r).size();
        for (qsizetype c = 0; same && c < shown.at(r).size(); ++c)
            same = sameText(shown.at(r).at(c), m_rowsViews.at(r).at(c));
    }
    if (same) {
        // The laid-out rows stay as they were.
        m_rowsViews = std::move(shown);
        return false;
    }
    layoutRows();
    return true;
}

// Points into m_rowsViews: use it at once, as it no longer holds after the rows are cleared or
// made again. Null when the node shows no title.
const NetworkTextField *NDTaskView::titleField() const
{
    ensureRows();
    for (const QList<NetworkRowCellView> &cells : m_rowsViews) {
        for (const NetworkRowCellView &cell : cells) {
            if (cell.type == Type::title)
                return &cell.value;
        }
    }
    return nullptr;
}

// Passes a changed height on to the organizer. Callers take the old height before they lay out,
// because afterwards m_size already holds the new one. A node outside a scene is skipped.
void NDTaskView::heightMayHaveChanged(qreal oldHeight)
{
    if (!qFuzzyCompare(oldHeight, m_size.height()) && scene() && organizer())
        organizer()->updateRowHeight(this);
}

// The lines are redrawn after the move, since their paths depend on where the nodes stand. Those
// with one end missing or without a type have no path to update.
void NDTaskView::setOrigin(QPointF origin)
{
    setPos(origin);
    for (QList<NetworkDiagramConnect *> *list : {&fromConnections, &toConnections}) {
        for (NetworkDiagramConnect *connect : *list) {
            if (connect->fromView && connect->toView && connect->type != ConnectType::none)
                connect->updatePath();
        }
    }
}

void NDTaskView::setFocusMark(bool value)
{
    if (m_focus == value)
        return;
    m_focus = value;
    update();
}

// No margin for the border is needed, because paint() clips the stroke to the outline.
QRectF NDTaskView::boundingRect() const
{
    return QRectF(QPointF(0, 0), m_size);
}

void NDTaskView::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    const bool light = m_diagramView && m_diagramView->isPrinting();
    auto colour = [light](const QString &name) { return NetworkDiagramSettings::color(name, light); };
    const QPainterPath outline = bezierPath();
    // Half of each width falls outside the clip, so 2, 3 and 4 show as borders of 1, 1.5 and 2.
    // The focus mark wins over the selection.
    const qreal lineWidth = m_focus ? 4.0 : m_selected ? 3.0 : 2.0;
    const QColor fill = colour(m_selected || m_focus ? selectBackgroundColor() : backgroundColor());
    QColor stroke = colour(m_selected ? selectBorderColor() : borderColor());
    const TaskProtocolMTG *shown = task();
    VLDocument *document = organizer() ? organizer()->document() : nullptr;
    // Comes after the selection's colour and replaces it: a critical task keeps its critical
    // border while selected, and the selection then shows in the fill and the border's width.
    if (shown && document && document->projectSettings() && document->projectSettings()->criticalPath()
        && document->projectSettings()->criticalPath()->enabled() && shown->isCriticalPath())
        stroke = colour(QStringLiteral("NDCriticalPath"));

    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // The clip hides the outer half of the stroke: the border lies inside the outline. It narrows
    // the clip already set (a printed page's printable area), never widens it.
    painter->setClipPath(outline, Qt::IntersectClip);
    painter->fillPath(outline, fill);
    painter->strokePath(outline, QPen(stroke, lineWidth));
    painter->restore();

    const QColor text = colour(QStringLiteral("NDLabelText"));
    const QColor detail = colour(QStringLiteral("NDLabelDetail"));
    // Rows may not exist before the first paint, as measuring usually leaves them out.
    ensureRows();
    for (const QList<NetworkRowCellView> &cells : m_rowsViews) {
        for (const NetworkRowCellView &cell : cells) {
            const bool first = cell.value.firstRow;
            painter->setFont(first ? fonts().first : fonts().detail);
            const QFontMetricsF &metrics = metricsFor(first);
            if (cell.label) {
                painter->setPen(first ? text : detail);
                painter->drawText(cell.label->frame, Qt::AlignLeft | Qt::AlignTop,
                                  metrics.elidedText(cell.label->text, Qt::ElideRight, cell.label->frame.width()));
            }
            // The editor, a child item, draws its own text in this place; drawing the title too
            // would show both on top of each other.
            if (cell.type == Type::title && m_editor)
                continue;
            painter->setPen(text);
            if (cell.type == Type::title) {
                painter->drawText(cell.value.frame, Qt::AlignLeft | Qt::AlignTop | Qt::TextWrapAnywhere, cell.value.text);
            } else if (cell.value.frame.height() > metrics.height() + 0.5) {
                painter->drawText(cell.value.frame, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, cell.value.text);
            } else {
                painter->drawText(cell.value.frame, Qt::AlignLeft | Qt::AlignTop,
                                  metrics.elidedText(cell.value.text, Qt::ElideRight, cell.value.frame.width()));
            }
        }
    }
    paintDecorations(painter);
}

void NDTaskView::selectionChanged()
{
    NetworkDiagramOrganizer *owner = organizer();
    VLDocument *document = owner ? owner->document() : nullptr;
    ProjectOrganizer *projectOrganizer = document ? document->editingOrganizer() : nullptr;
    if (projectOrganizer && m_viewID) {
        // Removed first and then added at the end, so an id is never in the list twice and the
        // latest selected node stands last. The caller sets m_selected before calling.
        QList<qint64> &list = projectOrganizer->selectedTaskID();
        list.removeAll(*m_viewID);
        if (m_selected)
            list.append(*m_viewID);
    }
    showSelection();
    if (projectOrganizer)
        owner->announceSelection();
}

void NDTaskView::showSelection()
{
    update();
    for (QList<NetworkDiagramConnect *> *connections : {&fromConnections, &toConnections}) {
        for (NetworkDiagramConnect *connect : *connections) {
            connect->selected = m_selected;
            connect->updateStyle();
        }
    }
}

// Sets the flag on the lines without restyling or repainting them, unlike showSelection().
void NDTaskView::markLinesSelected()
{
    for (QList<NetworkDiagramConnect *> *connections : {&fromConnections, &toConnections}) {
        for (NetworkDiagramConnect *connect : *connections)
            connect->selected = m_selected;
    }
}

// Takes the focus and scrolls until the node is in view, but only for a side on which it lies
// wholly outside: a partly visible node is left where it is.
void NDTaskView::focusAndReveal()
{
    NetworkDiagramOrganizer *owner = organizer();
    if (!scene())
        return;
    if (!scene()->views().isEmpty())
        setFocus(Qt::OtherFocusReason);
    NetworkDiagramScrollView *view = owner ? owner->scrollView.data() : nullptr;
    if (!view)
        return;
    const QRectF f = frame();
    QRectF v = view->visibleRect();
    // A node whose right edge is at 500, in a view 300 wide, scrolls to 500 - 300 + 10 = 210, so
    // the view ends at 510, ten beyond the node.
    if (f.left() > v.right())
        view->scrollToOrigin(QPointF(f.right() - v.width() + 10.0, v.top()));
    // Read again after each step, because the view may now stand elsewhere and the next scroll
    // must keep the other coordinate as it is.
    v = view->visibleRect();
    if (f.right() < v.left())
        view->scrollToOrigin(QPointF(f.left() - 10.0, v.top()));
    v = view->visibleRect();
    if (f.top() > v.bottom())
        view->scrollToOrigin(QPointF(v.left(), f.bottom() - v.height() + 10.0));
    v = view->visibleRect();
    if (f.bottom() < v.top())
        view->scrollToOrigin(QPointF(v.left(), f.top() - 10.0));
}

void NDTaskView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    // A press on the node's button does not start a connection, so the release that follows does
    // not change the selection through this press.
    if (handleButtonPress(event->pos()))
        return;
    if (m_diagramView)
        m_diagramView->connectOrganizer()->setFromViewConnected(this);
}

void NDTaskView::mouseMoveEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    if (m_diagramView && m_diagramView->connectOrganizer()->fromViewConnected() == this)
        m_diagramView->connectOrganizer()->dragTo(event->scenePos());
}

// Ends what mousePressEvent() began and counts just for the node the press began on. It settles
// the selection first, then finishes a connection being drawn, and last clears the start node,
// which marks the gesture as over.
void NDTaskView::mouseReleaseEvent(QGraphicsSceneMouseEvent *event)
{
    event->accept();
    NetworkDiagramOrganizer *owner = organizer();
    if (!m_diagramView || !owner || m_diagramView->connectOrganizer()->fromViewConnected() != this)
        return;
    const Qt::KeyboardModifiers keys = event->modifiers();
    if (keys & Qt::ShiftModifier) {
        m_selected = true;
        selectionChanged();
    } else if (keys & Qt::ControlModifier) {
        m_selected = !m_selected;
        selectionChanged();
    } else if (!m_selected) {
        // The click's change of selection is told once, after this node is marked.
        owner->deselectTaskViews(false);
        m_selected = true;
        selectionChanged();
    } else {
        // A plain click on a selected node deselects everything. The node may already have been
        // cleared by this call, so the flag is checked again to avoid a second announcement.
        owner->deselectTaskViews();
        if (m_selected) {
            m_selected = false;
            selectionChanged();
        }
    }
    NetworkDiagramConnectOrganizer *connects = m_diagramView->connectOrganizer();
    if (connects->drawingNew)
        connects->finishNewConnection();
    connects->setFromViewConnected(nullptr);
    connects->drawingNew = false;
}

// Opens the editor when the click hits the title's frame. Anywhere else the second press counts as
// an ordinary one, so that quick clicks on a button or a connection are not lost.
void NDTaskView::mouseDoubleClickEvent(QGraphicsSceneMouseEvent *event)
{
    const NetworkTextField *title = titleField();
    if (title && title->allowEditing.value_or(false) && !m_editor && title->frame.contains(event->pos())) {
        event->accept();
        beginTitleEdit();
        return;
    }
    mousePressEvent(event);
}

void NDTaskView::keyPressEvent(QKeyEvent *event)
{
    // Accepted even when the key does nothing here, so it does not travel on to a parent item.
    event->accept();
    NetworkDiagramOrganizer *owner = organizer();
    if (!owner)
        return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        owner->addTaskAfterSelected(kTaskKind);
    else if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        owner->deleteSelectedTasks();
}

// ---- title editing ----

bool NDTaskView::shouldChangeText(const QString &current, int location, int length, const QString &replacement,
                                  std::optional<LabelNetworkInfoViewLabelType> type)
{
    // The sum is made in 64 bits, as two large int values could overflow before the comparison.
    if (location < 0 || length < 0 || qint64(location) + length > current.size())
        return false;
    // Replacing 3 of 10 characters by 5 gives 10 + 5 - 3 = 12. A text exactly at the limit passes,
    // and any type but the title has no limit.
    const qint64 newLength = current.size() + replacement.size() - length;
    return !(type == Type::title && newLength > kTitleLimit);
}

void NDTaskView::beginTitleEdit()
{
    const NetworkTextField *title = titleField();
    if (!title || m_editor)
        return;
    // The editor starts with the text and frame of the laid-out field, so it covers the title
    // exactly. The pointer to the field is not needed after this.
    m_editor = new NetworkTitleEditor(this, title->text, title->frame);
    // The editor needs the focus not just for typing: losing it is one of the ways the edit ends.
    m_editor->setFocus(Qt::MouseFocusReason);
    QTextCursor cursor = m_editor->textCursor();
    cursor.movePosition(QTextCursor::End);
    m_editor->setTextCursor(cursor);
    update();
}

void NDTaskView::titleEditTextChanged(const QString &text)
{
    const NetworkTextField *title = titleField();
    if (!title)
        return;
    const qreal oldHeight = m_size.height();
    // Measured at the width of the title's frame, which does not depend on the height and so stays
    // valid while the node grows.
    m_titleEditHeight = wrappedHeight(text, title->frame.width(), true);
    layoutRows();
    heightMayHaveChanged(oldHeight);
}

// The order matters: the text is read first, then the editor is let go, so that paint() draws the
// title again, and the edit height is dropped before the layout, which would otherwise keep the
// editor's height.
void NDTaskView::editorFinished(NetworkTitleEditor *editor)
{
    const QString text = editor->toPlainText();
    m_editor = nullptr;
    // Deleted later because this call comes from one of the editor's own event handlers, which
    // still has to return.
    editor->deleteLater();
    m_titleEditHeight = 0.0;
    const qreal oldHeight = m_size.height();
    layoutRows();
    // A cancelled edit keeps the title as it was and records nothing.
    if (!editor->isCancelled())
        commitTitleEdit(text);
    // Compared with the height from before the layout, so the organizer hears of a node that
    // shrank after a cancel as well as of one that grew.
    heightMayHaveChanged(oldHeight);
}

void NDTaskView::commitTitleEdit(const QString &text)
{
    TaskProtocolMTG *edited = task();
    VLDocument *document = edited ? edited->document() : nullptr;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // An empty or unchanged text leaves the task as it is and records no undo step; the buffer is
    // told to clean up instead. For a real change the first notification has to go out before the
    // title is written and the second after it.
    if (edited && text != edited->title() && !text.isEmpty()) {
        center.postNotification(QStringLiteral("UndoManagerAddProjectToBuffer"), QVariant(), document);
        edited->title(text);
        center.postNotification(QStringLiteral("UndoManagerMoveBufferProjectToList"), QVariant(), document);
    } else {
        center.postNotification(QStringLiteral("UndoManagerCleanBuffer"), QVariant(), document);
    }
    center.postNotification(QStringLiteral("TTTitle"), QVariant(), document);
}

// ---- kinds ----

const NetworkRowTable &NDTask::attributes() const
{
    static const NetworkRowTable none;
    return diagramView() ? diagramView()->settings().taskAttributes : none;
}

QPainterPath NDTask::bezierPath() const
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), m_size), 1.0, 1.0);
    return path;
}

const NetworkRowTable &NDMilestone::attributes() const
{
    static const NetworkRowTable none;
    return diagramView() ? diagramView()->settings().milestoneAttributes : none;
}

// A hexagon with its points at half height, 1.0 inside the left and right edges. With a width of
// 200, a height of 60 and an indent of 20 the corners are (1, 30), (20, 0), (180, 0), (199, 30),
// (180, 60) and (20, 60).
QPainterPath NDMilestone::bezierPath() const
{
    const qreal w = m_size.width();
    const qreal h = m_size.height();
    const qreal i = shapeIndent();
    QPainterPath path;
    path.moveTo(1.0, h / 2.0);
    path.lineTo(i, 0.0);
    path.lineTo(w - i, 0.0);
    path.lineTo(w - 1.0, h / 2.0);
    path.lineTo(w - i, h);
    path.lineTo(i, h);
    path.closeSubpath();
    return path;
}

const NetworkRowTable &NDGroup::attributes() const
{
    static const NetworkRowTable none;
    return diagramView() ? diagramView()->settings().groupAttributes : none;
}

QString NDGroup::backgroundColor() const
{
    return diagramView() ? diagramView()->settings().backgroundGroupColor : QString();
}
QString NDGroup::borderColor() const
{
    return diagramView() ? diagramView()->settings().borderGroupColor : QString();
}
QString NDGroup::selectBackgroundColor() const
{
    return diagramView() ? diagramView()->settings().selectGroupBackgroundColor : QString();
}
QString NDGroup::selectBorderColor() const
{
    return diagramView() ? diagramView()->settings().selectGroupBorderColor : QString();
}

// A parallelogram leaning right: with a width of 200, a height of 60 and an indent of 20 the
// corners are (0, 60), (20, 0), (200, 0) and (180, 60).
QPainterPath NDGroup::bezierPath() const
{
    const qreal w = m_size.width();
    const qreal h = m_size.height();
    const qreal s = shapeIndent();
    QPainterPath path;
    path.moveTo(0.0, h);
    path.lineTo(s, 0.0);
    path.lineTo(w, 0.0);
    path.lineTo(w - s, h);
    path.closeSubpath();
    return path;
}

// Empty when the task is missing or is no group, which is different from an expanded group.
std::optional<bool> NDGroup::isCollapsed() const
{
    if (const auto *group = dynamic_cast<const Group *>(task()))
        return group->collapsedInUIND();
    return std::nullopt;
}

void NDGroup::actionButtonCollapsed()
{
    auto *group = dynamic_cast<Group *>(task());
    if (!group)
        return;
    // Switched before the rebuild, which draws the diagram by the new state.
    group->setCollapsedInUIND(!group->collapsedInUIND());
    // A rebuild frees this node later, never while its handler runs.
    if (NetworkDiagramOrganizer *owner = organizer())
        owner->drawTasksAndConnectsWithSavedSelected(false);
}

// Returning true tells mousePressEvent() that the press is used up. The point is in the node's own
// coordinates, like buttonRect().
bool NDGroup::handleButtonPress(QPointF point)
{
    if (!buttonRect().contains(point))
        return false;
    actionButtonCollapsed();
    return true;
}

void NDGroup::paintDecorations(QPainter *painter)
{
    const QRectF button = buttonRect();
    const bool light = diagramView() && diagramView()->isPrinting();
    const QColor colour = NetworkDiagramSettings::color(QStringLiteral("NDLabelText"), light);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour, 1.0));
    painter->setBrush(Qt::NoBrush);
    // Moved in by half the pen's width of 1.0, so the line stays inside the button's rectangle,
    // the one that takes the clicks.
    painter->drawRoundedRect(button.adjusted(0.5, 0.5, -0.5, -0.5), 2.0, 2.0);
    // Collapsed shows a plus (there is more inside), expanded a minus.
    const QPointF c = button.center();
    painter->drawLine(QPointF(c.x() - 4.0, c.y()), QPointF(c.x() + 4.0, c.y()));
    // The horizontal stroke is drawn in either state and this one turns the minus into a plus.
    // Without a group the state is unknown and the minus stays.
    if (isCollapsed().value_or(false))
        painter->drawLine(QPointF(c.x(), c.y() - 4.0), QPointF(c.x(), c.y() + 4.0));
    painter->restore();
}
