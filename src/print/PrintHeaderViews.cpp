/*
 * Paints and drives the small widgets of a header editor: a separator line, two framed blocks, a
 * draggable tag chip, a text area that answers image drags, and a pane background. Pressing a chip
 * selects it and tells its delegate; moving it with the left button down runs a drag, which blocks
 * until the drop or cancel and then resets the chip. The chip's look follows its selected and
 * highlighted flags, read while painting, so a changed flag needs an update() to show. The text
 * area applies one test, acceptsImage(), to paste, drag enter and drag move alike.
 */
#include "print/PrintHeaderViews.h"

#include <QApplication>
#include <QBuffer>
#include <QDrag>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QVBoxLayout>

#include "appearance/AppColors.h"

namespace {

// The colour is looked up at each call, so a paint takes what AppColors gives at that moment. A
// chip's title is different: its colour sits in the label's palette until setIsSelected() runs
// again.
QColor named(const char *name)
{
    return AppColors::color(QString::fromLatin1(name)).toQColor();
}

// A rounded rectangle on the drawn rectangle, filled when a fill is given, stroked while clipped to
// itself so the line stays inside.
void drawBlock(QWidget *view, const QRect &drawn, qreal radius, const QColor &fill, const QColor &border)
{
    QPainter painter(view);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(drawn), radius, radius);
    // An invalid colour, such as a default QColor, means no fill, which is how the plain block
    // gets its border alone.
    if (fill.isValid())
        painter.fillPath(shape, fill);
    // The pen is centred on the outline, so half of its 1.0 width would fall outside the shape.
    // The clip has to be set before the stroke to cut that half off.
    painter.setClipPath(shape);
    painter.setPen(QPen(border, 1.0));
    painter.drawPath(shape);
}

} // namespace

void TQPrintHeaderSeparatorView::paintEvent(QPaintEvent *event)
{
    FlippedView::paintEvent(event);
    QPainter(this).fillRect(event->rect(), named("TQPrintHeaderSeparator"));
}

void TQPrintHeaderBlockView::paintEvent(QPaintEvent *event)
{
    FlippedView::paintEvent(event);
    drawBlock(this, event->rect(), 1.0, QColor(), named("TQPrintHeaderBorder"));
}

void TQPrintHeaderTagBlockView::paintEvent(QPaintEvent *event)
{
    FlippedView::paintEvent(event);
    drawBlock(this, event->rect(), 3.5, named("TQPrintHeaderBlockFill"), named("TQPrintHeaderBlockBorder"));
}

// ---- Tag chip ----------------------------------------------------------------------------------------

TQPrintHeaderTagView::TQPrintHeaderTagView(QWidget *parent) : FlippedView(parent)
{
    m_titleTextField = new QLabel(this);
    m_titleTextField->setAlignment(Qt::AlignCenter);
    // The label covers the whole chip, so mouse events must pass through it to reach the chip's
    // own handlers.
    m_titleTextField->setAttribute(Qt::WA_TransparentForMouseEvents);
    // This reads and writes the label's palette, so the label has to exist first.
    setIsSelected(false);
    setDefaultValue();
}

void TQPrintHeaderTagView::setDefaultValue()
{
    m_highlighted = false;
    m_dragStarted = false;
}

void TQPrintHeaderTagView::setIsSelected(bool selected)
{
    m_isSelected = selected;
    QPalette palette = m_titleTextField->palette();
    palette.setColor(QPalette::WindowText, named(selected ? "TQPrintHeaderTagSelectTitle" : "TQPrintHeaderTagTitle"));
    m_titleTextField->setPalette(palette);
    update();
}

void TQPrintHeaderTagView::resizeEvent(QResizeEvent *event)
{
    FlippedView::resizeEvent(event);
    m_titleTextField->setGeometry(rect());
}

void TQPrintHeaderTagView::paintEvent(QPaintEvent *event)
{
    FlippedView::paintEvent(event);
    // The colours named "Select" belong to the chip at rest.
    const bool marked = m_isSelected || m_highlighted;
    // Selection and a running drag share one look; the title's colour follows setIsSelected()
    // alone.
    drawBlock(this, event->rect(), 3.5, named(marked ? "TQPrintHeaderTagFill" : "TQPrintHeaderTagSelectFill"),
              named(marked ? "TQPrintHeaderTagBorder" : "TQPrintHeaderTagSelectBorder"));
}

void TQPrintHeaderTagView::mousePressEvent(QMouseEvent *event)
{
    FlippedView::mousePressEvent(event);
    // The chip is marked before the delegate hears of it, so isSelected() is already true inside
    // didSelectTagView(). Other chips are not touched here.
    setIsSelected(true);
    if (m_delegate)
        m_delegate->didSelectTagView(this);
}

void TQPrintHeaderTagView::mouseReleaseEvent(QMouseEvent *event)
{
    FlippedView::mouseReleaseEvent(event);
    // Selection is left as it is, so a plain click leaves the chip selected.
    m_dragStarted = false;
    m_highlighted = false;
    update();
}

void TQPrintHeaderTagView::mouseMoveEvent(QMouseEvent *event)
{
    FlippedView::mouseMoveEvent(event);
    // The first move with the left button down starts the drag; m_dragStarted keeps later moves
    // from starting a second one while it runs.
    if (m_dragStarted || !(event->buttons() & Qt::LeftButton))
        return;
    m_highlighted = true;
    m_dragStarted = true;
    update();
    auto *drag = new QDrag(this);
    // The drag object takes ownership of the mime data.
    drag->setMimeData(dragData());
    // Fifty points wide, in the chip's proportions.
    const QPixmap picture = snapshot();
    // A chip of 120 by 24 gives a picture of 50 by 10. The size test prevents a division by zero,
    // and qMax keeps a very flat chip at least one pixel high. The highlight was set before the
    // snapshot, so the picture shows the marked colours.
    if (!picture.isNull() && width() > 0 && height() > 0)
        drag->setPixmap(picture.scaled(50, qMax(1, 50 * height() / width()), Qt::IgnoreAspectRatio,
                                       Qt::SmoothTransformation));
    // exec() returns when the drag is over. Its result is not looked at, so a drop and a cancelled
    // drag reset the chip in the same way.
    drag->exec(Qt::CopyAction);
    draggingSessionEnded();
}

QMimeData *TQPrintHeaderTagView::dragData() const
{
    auto *data = new QMimeData;
    data->setText(m_titleTextField->text());
    return data;
}

QPixmap TQPrintHeaderTagView::snapshot()
{
    return grab(rect());
}

void TQPrintHeaderTagView::draggingSessionEnded()
{
    // A drag can swallow the mouse release, so the flags that mouseReleaseEvent() clears are
    // cleared here as well.
    m_highlighted = false;
    m_dragStarted = false;
    // The flag alone: the title keeps the colour it had.
    m_isSelected = false;
    update();
}

// ---- Text view ---------------------------------------------------------------------------------------

TQPrintTextView::TQPrintTextView(QWidget *parent) : QTextEdit(parent)
{
    setAcceptDrops(true);
}

bool TQPrintTextView::acceptsImage(const QMimeData *data)
{
    if (!data)
        return false;
    // A drag without a file counts as a PDF one, which is refused.
    const QList<QUrl> urls = data->urls();
    // The first URL alone decides. Pixels copied without a local file are refused here, before
    // hasImage() is asked.
    if (urls.isEmpty() || !urls.first().isLocalFile())
        return false;
    const QString path = urls.first().toLocalFile();
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0)
        return false;
    // The file is opened for probing only when the data does not already offer an image.
    return data->hasImage() || QImageReader(path).canRead();
}

QByteArray TQPrintTextView::pdfData()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setResolution(logicalDpiX() > 0 ? logicalDpiX() : 96);
    // The page gets one point for each pixel of the view, and at least one point each way, because
    // an empty page size is not valid.
    writer.setPageSize(QPageSize(QSizeF(qMax(1, width()), qMax(1, height())), QPageSize::Point));
    writer.setPageMargins(QMarginsF());
    QPainter painter(&writer);
    render(&painter);
    // Ending the painter finishes the document, so it must come before the bytes are returned.
    painter.end();
    return bytes;
}

// Paste and drop take nothing in: the view only shows that a picture could come.
bool TQPrintTextView::canInsertFromMimeData(const QMimeData *source) const
{
    return acceptsImage(source);
}

void TQPrintTextView::insertFromMimeData(const QMimeData *)
{
}

void TQPrintTextView::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptsImage(event->mimeData()) && (event->possibleActions() & Qt::CopyAction)) {
        viewport()->update();
        // Copy is set explicitly, since the source may propose a move and would then remove its
        // original.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TQPrintTextView::dragMoveEvent(QDragMoveEvent *event)
{
    if (acceptsImage(event->mimeData()) && (event->possibleActions() & Qt::CopyAction)) {
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TQPrintTextView::dropEvent(QDropEvent *event)
{
    viewport()->update();
    event->setDropAction(Qt::CopyAction);
    // QTextEdit's own drop handling is not called, so the text stays unchanged although the source
    // is told that its copy was taken.
    event->accept();
}

// ---- Pane background -----------------------------------------------------------------------------

void TQPrintAccessoryView::mousePressEvent(QMouseEvent *event)
{
    QWidget::mousePressEvent(event);
    // focusWidget() is null when no widget in the window has taken the focus, and then there is no
    // editing to end.
    if (QWidget *focused = window()->focusWidget())
        focused->clearFocus();
}
