#include "ui/controls/ControlGeometry.h"

namespace ControlGeometry {

QRectF comboFieldRect(const QRectF &frame)
{
    return QRectF(frame.x(), frame.y(), frame.width() + kComboFieldExtraWidth, frame.height());
}

QRectF comboClearRect(const QRectF &frame)
{
    return QRectF(0, 0, frame.width() + kComboClearExtraWidth, frame.height() + kComboClearExtraHeight);
}

QPointF comboArrowOrigin(const QRectF &frame, const QSizeF &arrowImage)
{
    return QPointF(frame.x() + frame.width() + kComboFieldExtraWidth - kComboArrowRightInset - arrowImage.width(),
                   (frame.y() + frame.height() - arrowImage.height()) / 2 + kComboArrowDrop);
}

QRectF comboTitleRect(const QRectF &bounds, const QRectF &baseTitleRect, qreal textHeight)
{
    return QRectF(baseTitleRect.x(), bounds.y() + (bounds.height() - textHeight) / 2 - kComboTitleRaise,
                  baseTitleRect.width(), baseTitleRect.height() + kComboTitleExtraHeight);
}

ImageTitleFrames alignmentImageButtonFrames(qreal controlWidth, qreal titleWidth, qreal imageWidth,
                                            const QRectF &passed)
{
    const qreal start = (controlWidth - (titleWidth + imageWidth + kAlignmentGroupGap)) / 2;
    ImageTitleFrames frames;
    frames.image = QRectF(start, passed.y() + kAlignmentImageDrop, passed.width(), passed.height());
    frames.title = QRectF(imageWidth + start + kAlignmentGroupGap, passed.y() + kAlignmentTitleDrop, passed.width(),
                          passed.height());
    return frames;
}

QRectF buttonMenuArrowFrame(const QSizeF &buttonSize, const QSizeF &arrowImage)
{
    const qreal w = arrowImage.width() + kButtonMenuArrowPadding;
    const qreal h = arrowImage.height() + kButtonMenuArrowPadding;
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
    const qreal t = textHeight < 0 ? bounds.height() : textHeight;
    return QRectF(baseTitleRect.x(), bounds.y() + (bounds.height() - t) / 2 - kTextCentringRaise,
                  baseTitleRect.width(), baseTitleRect.height());
}

QRectF searchTextRect(const QRectF &baseRect)
{
    return QRectF(baseRect.x() + kSearchTextInset, kSearchTextTop, baseRect.width() - kSearchTextInset,
                  baseRect.height());
}

QSizeF datePickerPopoverSize(bool fullDate, bool time)
{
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

QRectF cleanRowSeparatorRect(const QSizeF &rowSize)
{
    return QRectF(0, rowSize.height() - kRowSeparatorHeight, rowSize.width(), kRowSeparatorHeight);
}

} // namespace ControlGeometry
