/*
 * Shows HTML text and opens its links. One QTextDocument, wrapped to the contents width, serves
 * painting, link geometry and hit testing, all shifted by the same text origin so that they agree.
 * Setting the HTML or changing the palette rebuilds the document, while a resize or font change
 * only lays it out again. Link rectangles are computed from the current layout on each request, so
 * there is no cache to keep in step.
 */
#include "ui/controls/HyperlinkTextField.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "appearance/AppFonts.h"
#include "ui/controls/ControlPainting.h"

HyperlinkTextField::HyperlinkTextField(QWidget *parent) : QWidget(parent), m_document(new QTextDocument(this))
{
    // Without tracking, move events come only while a button is held, and the pointer would not
    // change on hover.
    setMouseTracking(true);
    // Setting the font can send a FontChange to changeEvent during construction, so m_document has
    // to exist already.
    setFont(AppFonts::SFProTextLight13());
    m_document->setDocumentMargin(0);
    m_document->setDefaultFont(font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

HyperlinkTextField::~HyperlinkTextField() = default;

void HyperlinkTextField::setHtml(const QString &html)
{
    m_html = html;
    rebuildDocument();
}

// Links take the accent colour of the appearance in force; the document is rebuilt when it changes.
void HyperlinkTextField::rebuildDocument()
{
    const QColor link = ControlPainting::namedColor("ControlViewType2FontSelectColor");
    // The style sheet affects only HTML set after it, so it comes before setHtml, and a new link
    // colour needs the HTML parsed again.
    m_document->setDefaultStyleSheet(QStringLiteral("a { color: %1; }").arg(link.name()));
    m_document->setHtml(m_html);
    layoutText();
    updateGeometry();
    update();
}

QString HyperlinkTextField::plainText() const
{
    return m_document->toPlainText();
}

void HyperlinkTextField::layoutText()
{
    m_document->setDefaultFont(font());
    // At least 1, because a negative text width would switch wrapping off in a widget with no
    // room.
    m_document->setTextWidth(qMax(1, contentsRect().width()));
}

QPointF HyperlinkTextField::textOrigin() const
{
    return QPointF(contentsRect().topLeft());
}

// Returns one record per link and text line, in widget coordinates. Start and length are document
// positions of the whole link, repeated in each of its records; only the rectangle belongs to the
// line.
QList<HyperlinkTextField::HyperlinkInfo> HyperlinkTextField::hyperlinkInfos() const
{
    QList<HyperlinkInfo> infos;
    const QPointF origin = textOrigin();
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        // The runs of the link attribute; neighbouring fragments of one address are one run.
        QList<HyperlinkInfo> runs;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid() || !fragment.charFormat().isAnchor())
                continue;
            const QUrl url(fragment.charFormat().anchorHref());
            if (url.isEmpty())
                continue;
            // A link with mixed formatting is split into fragments: one at 10 of length 4 and the
            // next at 14 with the same address become a run at 10 of length 7.
            if (!runs.isEmpty() && runs.last().url == url && runs.last().start + runs.last().length == fragment.position())
                runs.last().length += fragment.length();
            else
                runs.append({fragment.position(), fragment.length(), url, {}});
        }
        const QTextLayout *layout = block.layout();
        const QPointF blockOrigin = m_document->documentLayout()->blockBoundingRect(block).topLeft() + origin;
        for (const HyperlinkInfo &run : runs) {
            for (int line = 0; line < layout->lineCount(); ++line) {
                const QTextLine textLine = layout->lineAt(line);
                const int lineStart = block.position() + textLine.textStart();
                // The part of the run on this line, as a half-open range. A run from 10 to 17 over
                // lines starting at 0 and 13 gives 10 to 13 and 13 to 17, so two records; an empty
                // overlap is skipped.
                const int from = qMax(run.start, lineStart);
                const int to = qMin(run.start + run.length, lineStart + textLine.textLength());
                if (from >= to)
                    continue;
                // cursorToX counts from the start of the block, while the ranges are document
                // positions.
                const qreal x1 = textLine.cursorToX(from - block.position());
                const qreal x2 = textLine.cursorToX(to - block.position());
                HyperlinkInfo info = run;
                info.rect = QRectF(blockOrigin.x() + x1, blockOrigin.y() + textLine.y(), x2 - x1, textLine.height());
                infos.append(info);
            }
        }
    }
    return infos;
}

QList<QRectF> HyperlinkTextField::cursorRects() const
{
    QList<QRectF> rects;
    for (const HyperlinkInfo &info : hyperlinkInfos())
        rects.append(info.rect);
    return rects;
}

QSize HyperlinkTextField::sizeHint() const
{
    // A separate document without a text width measures the unwrapped text and leaves the wrapping
    // of the shown one alone. An ideal width of 100.3 gives 101 + 2 = 103.
    QTextDocument probe;
    probe.setDocumentMargin(0);
    probe.setDefaultFont(font());
    probe.setHtml(m_document->toHtml());
    return QSize(qCeil(probe.idealWidth()) + 2, qCeil(probe.size().height()) + 2);
}

int HyperlinkTextField::heightForWidth(int width) const
{
    QTextDocument probe;
    probe.setDocumentMargin(0);
    probe.setDefaultFont(font());
    probe.setHtml(m_document->toHtml());
    // Measured at the given width in a probe, so asking does not wrap the shown text anew.
    probe.setTextWidth(width);
    return qCeil(probe.size().height()) + 2;
}

void HyperlinkTextField::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.translate(textOrigin());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Text without a colour of its own is drawn in the palette's Text role, so that role takes the
    // label colour for the enabled or disabled state. Links keep the colour from the style sheet.
    context.palette.setColor(QPalette::Text, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                                             QPalette::WindowText));
    m_document->documentLayout()->draw(&painter, context);
}

void HyperlinkTextField::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutText();
}

void HyperlinkTextField::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The document keeps its own default font, so layoutText has to copy the widget's new one;
        // the preferred size changes with it.
        layoutText();
        updateGeometry();
    } else if (event->type() == QEvent::PaletteChange) {
        rebuildDocument();
    }
}

void HyperlinkTextField::mouseMoveEvent(QMouseEvent *event)
{
    bool overLink = false;
    for (const QRectF &rect : cursorRects())
        overLink = overLink || rect.contains(event->position());
    if (overLink)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
    QWidget::mouseMoveEvent(event);
}

void HyperlinkTextField::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The hit is a document position, on the same scale as the link records, once the text origin
    // is taken off; -1 means no hit.
    const int index = m_document->documentLayout()->hitTest(event->position() - textOrigin(), Qt::FuzzyHit);
    if (index < 0)
        return;
    // Records of one link share its range: the first that holds the character opens it, once.
    for (const HyperlinkInfo &info : hyperlinkInfos()) {
        // The end is exclusive: a link at 10 of length 7 answers for positions 10 to 16.
        if (index >= info.start && index < info.start + info.length) {
            emit linkOpened(info.url);
            QDesktopServices::openUrl(info.url);
            return;
        }
    }
}
