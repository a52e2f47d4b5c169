/*
 * Computes the rectangles, offsets and hit indexes of the controls from sizes that the caller has
 * already measured. Nothing is stored between calls, so drawing and hit testing agree only when
 * both pass the same widths and counts. Colour grid frames come out with y growing upwards and
 * need gridRectInWidget before they are used in a widget.
 */
#include "ui/controls/ControlGeometry.h"

namespace ControlGeometry {

QRectF comboFieldRect(const QRectF &frame)
{
    return QRectF(frame.x(), frame.y(), frame.width() + kComboFieldExtraWidth, frame.height());
}

// Only the frame's size counts; the result starts at the origin.
QRectF comboClearRect(const QRectF &frame)
{
    return QRectF(0, 0, frame.width() + kComboClearExtraWidth, frame.height() + kComboClearExtraHeight);
}

QPointF comboArrowOrigin(const QRectF &frame, const QSizeF &arrowImage)
{
    return QPointF(frame.x() + frame.width() + kComboFieldExtraWidth - kComboArrowRightInset - arrowImage.width(),
                   (frame.y() + frame.height() - arrowImage.height()) / 2 + kComboArrowDrop);
}

// The horizontal extent comes from the base rectangle, the vertical position from the bounds. Text
// taller than the bounds gets a start above them.
QRectF comboTitleRect(const QRectF &bounds, const QRectF &baseTitleRect, qreal textHeight)
{
    return QRectF(baseTitleRect.x(), bounds.y() + (bounds.height() - textHeight) / 2 - kComboTitleRaise,
                  baseTitleRect.width(), baseTitleRect.height() + kComboTitleExtraHeight);
}

ImageTitleFrames alignmentImageButtonFrames(qreal controlWidth, qreal titleWidth, qreal imageWidth,
                                            const QRectF &passed)
{
    // For a control of 100, a title of 40 and an image of 15, the group takes 60 and starts at 20,
    // so the title starts at 40. A group wider than the control starts at a negative x.
    const qreal start = (controlWidth - (titleWidth + imageWidth + kAlignmentGroupGap)) / 2;
    ImageTitleFrames frames;
    // Both frames keep the passed size; the measured widths only decide where they start.
    frames.image = QRectF(start, passed.y() + kAlignmentImageDrop, passed.width(), passed.height());
    frames.title = QRectF(imageWidth + start + kAlignmentGroupGap, passed.y() + kAlignmentTitleDrop, passed.width(),
                          passed.height());
    return frames;
}

QRectF buttonMenuArrowFrame(const QSizeF &buttonSize, const QSizeF &arrowImage)
{
    const qreal w = arrowImage.width() + kButtonMenuArrowPadding;
    const qreal h = arrowImage.height() + kButtonMenuArrowPadding;
    // A divisor below 2 puts the arrow a little under the centre: a gap of 12 gives y 6.67 instead
    // of 6.
    return QRectF(buttonSize.width() - w - kButtonMenuArrowRightInset,
                  (buttonSize.height() - h) / kButtonMenuArrowGapDivisor, w, h);
}

qreal checkButtonTitleY(qreal controlHeight, qreal titleHeight)
{
    return (controlHeight - titleHeight) / 2 - kCheckTitleRaise;
}

ChButtonLayout chButtonLayout(qreal controlWidth, qreal titleWidth, qreal imageWidth)
{
    const qreal group = titleWidth + imageWidth + kChButtonGap;
    ChButtonLayout layout;
    // With title 50 and image 14 the group is 74. In a control of 100 the title starts at 13 and
    // the image at 73; in one of 60 the title is cut to 41 and the image starts at 44.
    if (group <= controlWidth) {
        layout.titleX = (controlWidth - group) / 2;
        layout.titleWidth = -1;
        layout.imageX = (controlWidth + group) / 2 - imageWidth;
    } else {
        layout.titleX = 0;
        layout.titleWidth = controlWidth - imageWidth - kChButtonTitleGap;
        layout.imageX = controlWidth - imageWidth - kChButtonImageRightInset;
    }
    return layout;
}

PopUpArrows popUpArrowRects(const QRectF &frame, qreal upWidth, qreal downWidth)
{
    // What is left after margins and gap is halved: a height of 22 gives arrows 6 high, at 4 and
    // at 12.
    const qreal a = (frame.height() - 2 * kPopUpArrowMargin - kPopUpArrowGap) / 2;
    const qreal right = frame.x() + frame.width() - kPopUpArrowRightInset;
    return {QRectF(right - upWidth, kPopUpArrowMargin, upWidth, a),
            QRectF(right - downWidth, kPopUpArrowMargin + a + kPopUpArrowGap, downWidth, a)};
}

qreal popUpTitleY(qreal controlHeight, qreal titleHeight, qreal raise)
{
    return (controlHeight - titleHeight) / 2 - raise;
}

QRectF textBoxTitleRect(const QRectF &bounds, const QRectF &baseTitleRect, qreal textHeight)
{
    return QRectF(baseTitleRect.x(), bounds.y() + (bounds.height() - textHeight) / 2 - kTextBoxTitleRaise,
                  baseTitleRect.width(), baseTitleRect.height() + kTextBoxExtraHeight);
}

QRectF textCentringTitleRect(const QRectF &bounds, const QRectF &baseTitleRect, qreal textHeight)
{
    // Taking the bounds' height makes the centring term zero, leaving only the raise.
    const qreal t = textHeight < 0 ? bounds.height() : textHeight;
    return QRectF(baseTitleRect.x(), bounds.y() + (bounds.height() - t) / 2 - kTextCentringRaise,
                  baseTitleRect.width(), baseTitleRect.height());
}

QRectF searchTextRect(const QRectF &baseRect)
{
    // The width shrinks by the inset, so the right edge stays where it was.
    return QRectF(baseRect.x() + kSearchTextInset, kSearchTextTop, baseRect.width() - kSearchTextInset,
                  baseRect.height());
}

QSizeF datePickerPopoverSize(bool fullDate, bool time)
{
    // The combined case must be tested first, or a field with both parts would get the size for
    // time alone.
    if (fullDate && time)
        return QSizeF(278, 148);
    if (time)
        return QSizeF(122, 123);
    if (fullDate)
        return QSizeF(139, 148);
    return QSizeF(0, 0);
}

QRectF dateButtonFrame(const QSizeF &fieldSize)
{
    return QRectF(fieldSize.width() - kDateButtonRightInset - kDateButtonSize.width(),
                  (fieldSize.height() - kDateButtonSize.height()) / 2, kDateButtonSize.width(),
                  kDateButtonSize.height());
}

qreal segmentItemWidth(qreal width, int count)
{
    // The negated comparison also turns away a NaN width.
    if (count <= 0 || !(width > 0))
        return 0;
    return width / count;
}

int segmentIndexAt(qreal x, qreal itemWidth, int count)
{
    // Negative x is refused here because int() truncates towards zero and would turn a slot of
    // -0.5 into segment 0.
    if (count <= 0 || !(itemWidth > 0) || x < 0)
        return -1;
    const qreal slot = x / itemWidth;
    // Compared before the conversion, so a huge x cannot overflow the int. With three segments of
    // 30, x 89 gives 2 and x 90 gives -1.
    if (slot >= count)
        return -1;
    return int(slot);
}

QRectF segmentCellRect(int index, qreal itemWidth, qreal height)
{
    return QRectF(itemWidth * index, 0, itemWidth, height);
}

QRectF segmentSeparatorRect(int index, qreal itemWidth, qreal height, qreal separatorWidth)
{
    // The line stands at the segment's right edge and stops one point short of top and bottom.
    return QRectF(itemWidth * (index + 1), 1, separatorWidth, height - 2);
}

qreal segmentContentStart(int index, qreal itemWidth, qreal contentWidth)
{
    // The two cases meet without a jump: in a segment of 100, content of 90 starts at 5 by
    // centring, and anything wider stays at 5.
    const qreal offset = itemWidth - 2 * kSegmentSideIndent - contentWidth < 0 ? kSegmentSideIndent
                                                                               : (itemWidth - contentWidth) / 2;
    return itemWidth * index + offset;
}

qreal segmentFittedWidth(const QList<qreal> &naturalWidths, qreal limit)
{
    if (naturalWidths.isEmpty())
        return 0;
    qreal widest = 0;
    for (qreal width : naturalWidths)
        widest = qMax(widest, width);
    // Widths 40, 60 and 50 would need 180; under a limit of 150 each segment gets 50.
    if (widest * naturalWidths.size() > limit)
        widest = limit / naturalWidths.size();
    return qMax<qreal>(0, widest);
}

// Starts from equal shares and moves spare width to segments whose titles do not fit, so the total
// stays the same. Titles 50, 20 and 20 over 120 give shares of 40 and buffers of -14, 16 and 16;
// the first takes 14 from the second, for widths 54, 26 and 40.
QList<SegmentViewItem> multiSegmentLayout(const QList<qreal> &titleWidths, qreal controlWidth, bool equalParts)
{
    QList<SegmentViewItem> layout;
    const int count = int(titleWidths.size());
    const qreal share = segmentItemWidth(controlWidth, count);
    for (int i = 0; i < count; ++i) {
        SegmentViewItem item;
        item.index = i;
        item.width = share;
        item.bufferWidth = equalParts ? 0 : share - titleWidths[i] - kMultiSegmentTitlePadding;
        layout.append(item);
    }
    if (!equalParts) {
        for (SegmentViewItem &needy : layout) {
            if (needy.bufferWidth >= 0)
                continue;
            // Donors are used from the left and give no more than their spare, so none drops below
            // its title plus padding. When they run out, the needy segment keeps a negative buffer
            // and stays too narrow.
            for (SegmentViewItem &donor : layout) {
                if (donor.bufferWidth <= 0)
                    continue;
                const qreal need = -needy.bufferWidth;
                if (donor.bufferWidth < need) {
                    const qreal spare = donor.bufferWidth;
                    needy.bufferWidth += spare;
                    needy.width += spare;
                    donor.width -= spare;
                    donor.bufferWidth = 0;
                } else {
                    needy.width += need;
                    donor.bufferWidth -= need;
                    donor.width -= need;
                    needy.bufferWidth = 0;
                }
                if (needy.bufferWidth >= 0)
                    break;
            }
        }
    }
    // Positions wait until all widths are final; the first segment keeps its default x of 0.
    for (int i = 1; i < count; ++i)
        layout[i].x = layout[i - 1].x + layout[i - 1].width;
    return layout;
}

int multiSegmentIndexAt(const QList<SegmentViewItem> &layout, qreal x)
{
    for (const SegmentViewItem &item : layout)
        if (item.x <= x && x < item.x + item.width)
            return item.index;
    return -1;
}

QRectF wellStrokingRect(const QSizeF &wellSize)
{
    // A stroke is centred on its path, so half its width is kept free on each side to hold it
    // inside the well.
    const qreal half = kWellStrokeWidth / 2;
    return QRectF(half, half, wellSize.width() - kWellStrokeWidth, wellSize.height() - kWellStrokeWidth);
}

QSizeF colorGridIntrinsicSize(int rows)
{
    // No rows are measured like one row. Three rows give 138 by 72.
    const int last = rows > 0 ? rows - 1 : 0;
    return QSizeF(kGridCellWidth + 2 * kGridBorderPadding + kGridMarkerRoom,
                  kGridCellHeight + 2 * kGridBorderPadding + last * (kGridIntercellSpacing + kGridCellHeight));
}

QRectF colorGridCellFrame(int row, qreal gridHeight)
{
    const QRectF topLeft(kGridBorderPadding, gridHeight - kGridBorderPadding - kGridCellHeight, kGridCellWidth,
                         kGridCellHeight);
    // Later rows move down by subtracting: in a grid 72 high, rows 0, 1 and 2 lie at y 50, 30 and
    // 10.
    return topLeft.translated(0, -row * (kGridIntercellSpacing + kGridCellHeight));
}

QRectF gridRectInWidget(const QRectF &upward, qreal gridHeight)
{
    // The rectangle's upper edge becomes its y, so row 0 at 50 in a grid of 72 lands at 10.
    // Applying it twice gives back the original.
    return QRectF(upward.x(), gridHeight - upward.y() - upward.height(), upward.width(), upward.height());
}

QRectF cleanRowSeparatorRect(const QSizeF &rowSize)
{
    return QRectF(0, rowSize.height() - kRowSeparatorHeight, rowSize.width(), kRowSeparatorHeight);
}

} // namespace ControlGeometry
