/*
 * Draws a row of equal segments and tracks the mouse over them. Painting and hit testing both rest
 * on m_itemWidth, which setItems takes from the current width and sizeToFit from the widest
 * content. Press, move and release keep the segment under the mouse in m_enteredItem; the release
 * turns it into the selection and tells the owner through the select block. The colour getters
 * return an override first and otherwise a named colour for the present state.
 */
#include "ui/controls/SegmentView.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "appearance/AppFonts.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"

using namespace ControlGeometry;
using ControlPainting::namedColor;

TQSegmentView::TQSegmentView(QWidget *parent) : QWidget(parent), m_titleFont(AppFonts::SFProTextLight13())
{
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void TQSegmentView::setItems(const QList<TQSegmentViewItem> &items)
{
    m_items = items;
    // Uses the width at the time of this call, so give the control its width first or call
    // sizeToFit afterwards.
    m_itemWidth = segmentItemWidth(width(), int(items.size()));
    update();
}

void TQSegmentView::setSelectedIndex(int index)
{
    // The index is not checked. Painting merely compares with it, so a value such as -1 shows no
    // segment as selected.
    m_selectedIndex = index;
    update();
}

void TQSegmentView::setSegmentType(int type)
{
    m_segmentType = type;
    update();
}

void TQSegmentView::setResizing(bool resizing)
{
    m_resizing = resizing;
    // The filter leaves the old parent before the new one is watched, so repeated calls never
    // leave a stale watch. The parent is read at this moment: after moving the control to another
    // parent, call this again.
    if (m_watchedParent)
        m_watchedParent->removeEventFilter(this);
    m_watchedParent = resizing ? parentWidget() : nullptr;
    if (m_watchedParent)
        m_watchedParent->installEventFilter(this);
}

bool TQSegmentView::eventFilter(QObject *watched, QEvent *event)
{
    // The parent already has its new size when this event arrives, so sizeToFit measures against
    // the right limit. The event is then passed on as usual.
    if (watched == m_watchedParent && event->type() == QEvent::Resize && m_resizing)
        sizeToFit();
    return QWidget::eventFilter(watched, event);
}

QColor TQSegmentView::fillColor() const
{
    return m_fillColor.isValid() ? m_fillColor : namedColor("ControlViewType2FillColor");
}

QColor TQSegmentView::borderColor() const
{
    if (m_borderColor.isValid())
        return m_borderColor;
    return namedColor(isEnabled() ? "ControlViewType2BorderColor" : "ControlViewType2BorderDisableColor");
}

QColor TQSegmentView::fontColor() const
{
    if (m_fontColor.isValid())
        return m_fontColor;
    return namedColor(isEnabled() ? "ControlViewType2FontColor" : "ControlViewType2FontDisableColor");
}

QColor TQSegmentView::fontSelectColor() const
{
    // An override is returned as it is; the disabled fade and the type-1 variant below touch only
    // the default colour. Of those two the fade comes first, so a disabled type-1 control is
    // faded, not given the pressed variant.
    if (m_fontSelectColor.isValid())
        return m_fontSelectColor;
    QColor color = namedColor("ControlViewType2FontSelectColor");
    if (!isEnabled()) {
        color.setAlphaF(0.6f);
        return color;
    }
    return m_segmentType == 1 ? ControlPainting::pressedVariant(color) : color;
}

qreal TQSegmentView::borderWidth() const
{
    return m_segmentType == 1 ? 1.0 : kHairline;
}

void TQSegmentView::sizeToFit()
{
    const QFontMetricsF metrics(m_titleFont);
    QList<qreal> natural;
    for (const TQSegmentViewItem &item : m_items) {
        qreal width = metrics.horizontalAdvance(item.title);
        // Only the unselected image is measured, so a change of selection does not alter the
        // widths.
        const qreal imageWidth = item.image.isNull() ? 0 : item.image.deviceIndependentSize().width();
        if (imageWidth > 0)
            width += imageWidth + kSegmentImageGap;
        width += kSegmentFitPadding;
        // A control that follows its parent gets the padding twice.
        if (m_resizing)
            width += kSegmentFitPadding;
        natural.append(width);
    }
    // Without a parent the limit is so large that it has no effect.
    const qreal limit = parentWidget() ? parentWidget()->width() - kSegmentSuperviewMargin : qreal(1e9);
    m_itemWidth = segmentFittedWidth(natural, limit);
    // The total is rounded, not the segment: three segments of 70.4 make 211.2 and the control
    // becomes 211 wide, while m_itemWidth stays 70.4.
    resize(qRound(m_itemWidth * m_items.size()), height());
    updateGeometry();
    update();
}

QSize TQSegmentView::sizeHint() const
{
    // At least 1 wide, as the item width is 0 until items or a fit have set it.
    return QSize(qMax(1, qRound(m_itemWidth * m_items.size())), 24);
}

int TQSegmentView::trackedIndex(const QPointF &point) const
{
    // Outside gives -1, so letting go beyond the control chooses nothing. The right and bottom
    // edges still count as inside.
    if (point.x() < 0 || point.x() > width() || point.y() < 0 || point.y() > height())
        return -1;
    return segmentIndexAt(point.x(), m_itemWidth, int(m_items.size()));
}

void TQSegmentView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_enteredItem = segmentIndexAt(event->position().x(), m_itemWidth, int(m_items.size()));
    update();
}

void TQSegmentView::mouseMoveEvent(QMouseEvent *event)
{
    m_enteredItem = trackedIndex(event->position());
}

void TQSegmentView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The release point is the last point tracked.
    m_enteredItem = trackedIndex(event->position());
    const int chosen = m_enteredItem;
    // Tracking ends before the select block runs, and the new index is stored before it too, so
    // the owner's code finds the control in its final state. Releasing on the segment already
    // selected calls nothing.
    m_enteredItem = -1;
    if (chosen >= 0 && chosen != m_selectedIndex) {
        setSelectedIndex(chosen);
        if (m_selectBlock)
            m_selectBlock(m_selectedIndex);
    }
    update();
}

void TQSegmentView::drawTitleAndImage(QPainter &painter, int index)
{
    if (index >= m_items.size())
        return;
    const TQSegmentViewItem &item = m_items.at(index);
    const bool selected = index == m_selectedIndex;
    QPixmap image = selected ? item.selectImage : item.image;
    // A missing disabled image falls back to the ordinary one for the same selection. Either is
    // drawn at 0.7 opacity below.
    if (!isEnabled()) {
        const QPixmap &disabledImage = selected ? item.disableSelectImage : item.disableImage;
        if (!disabledImage.isNull())
            image = disabledImage;
    }
    const QSizeF imageSize = image.isNull() ? QSizeF(0, 0) : image.deviceIndependentSize();
    const QFontMetricsF metrics(m_titleFont);
    const qreal titleWidth = metrics.horizontalAdvance(item.title);
    const qreal titleHeight = metrics.height();
    // The gap counts only with an image, so a title alone is placed by its own width.
    const qreal content = titleWidth + (imageSize.width() > 0 ? imageSize.width() + kSegmentImageGap : 0);
    const qreal x0 = segmentContentStart(index, m_itemWidth, content);
    qreal x1 = x0;
    if (!image.isNull()) {
        painter.save();
        painter.setOpacity(isEnabled() ? 1.0 : 0.7);
        painter.drawPixmap(QRectF(x0, (height() - imageSize.height()) / 2, imageSize.width(), imageSize.height()), image,
                           QRectF(image.rect()));
        painter.restore();
        x1 = x0 + imageSize.width() + kSegmentImageGap;
    }
    // The title may run from the end of the image to the segment's right edge less the side
    // indent. For segment 1 at an item width of 80 and x1 at 100, that leaves 160 - 100 = 60 less
    // the indent; a longer title is elided.
    const QRectF box(x1, (height() - titleHeight) / 2 - 1, m_itemWidth * (index + 1) - kSegmentSideIndent - x1,
                     titleHeight);
    // In a very narrow segment the image can use up all the room; the title is then left out.
    if (box.width() <= 0)
        return;
    painter.setFont(m_titleFont);
    painter.setPen(selected ? fontSelectColor() : fontColor());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, metrics.elidedText(item.title, Qt::ElideRight, box.width()));
}

void TQSegmentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // The box is drawn in two passes, fill first and border last, so that the border lies over the
    // fill and the ends of the separators.
    ControlPainting::drawFlatBox(painter, bounds, kBoxCornerRadius, fillColor(), QColor(), 0);
    for (int i = 0; i < m_items.size(); ++i) {
        drawTitleAndImage(painter, i);
        // Separators stand only between segments: three items get two.
        if (i + 1 < m_items.size())
            painter.fillRect(segmentSeparatorRect(i, m_itemWidth, height(), borderWidth()), borderColor());
    }
    ControlPainting::drawFlatBox(painter, bounds, kBoxCornerRadius, QColor(), borderColor(), borderWidth());
}
