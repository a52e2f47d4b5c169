#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>

// Every measure of the custom controls in one place, as plain functions of their inputs, so that the
// drawing code and the tests share them. Coordinates are flipped (y grows downward) unless said.
namespace ControlGeometry {

// Flat boxes of the controls.
inline constexpr qreal kBoxCornerRadius = 4.0;
inline constexpr qreal kHairline = 0.5;

// Combo box cell: the field runs over the arrow button's area, the arrow sits 7 points in from the
// field's right end and 2 points below centre.
inline constexpr qreal kComboFieldExtraWidth = 16.0;
inline constexpr qreal kComboClearExtraWidth = 20.0;
inline constexpr qreal kComboClearExtraHeight = 4.0;
inline constexpr qreal kComboArrowRightInset = 7.0;
inline constexpr qreal kComboArrowDrop = 2.0;
inline constexpr qreal kComboTitleRaise = 3.0;
inline constexpr qreal kComboTitleExtraHeight = 10.0;
QRectF comboFieldRect(const QRectF &frame);
QRectF comboClearRect(const QRectF &frame);
QPointF comboArrowOrigin(const QRectF &frame, const QSizeF &arrowImage);
QRectF comboTitleRect(const QRectF &bounds, const QRectF &baseTitleRect, qreal textHeight);

// Push-button cells.
inline constexpr qreal kButtonTitleDrop = 1.0;         // ButtonCell, ButtonCell2
inline constexpr qreal kButtonHighlightAlpha = 0.3;    // ButtonCell2's veil while pressed
inline constexpr qreal kButtonImageTitleGap = 4.0;     // ButtonCell2: image left of its title
inline constexpr qreal kAlignmentGroupGap = 5.0;       // image to title
inline constexpr qreal kAlignmentImageDrop = 1.0;
inline constexpr qreal kAlignmentTitleDrop = 2.0;
struct ImageTitleFrames
{
    QRectF image;
    QRectF title;
};
// Image and title centred as one group in a control `controlWidth` wide; x values are absolute.
ImageTitleFrames alignmentImageButtonFrames(qreal controlWidth, qreal titleWidth, qreal imageWidth,
                                            const QRectF &passed);

// Menu button: a fixed intrinsic size and the arrow 2 points from the right, at the gap over 1.8.
inline constexpr QSizeF kButtonMenuIntrinsicSize{50.0, 24.0};
inline constexpr qreal kButtonMenuArrowPadding = 4.0;
inline constexpr qreal kButtonMenuArrowRightInset = 2.0;
inline constexpr qreal kButtonMenuArrowGapDivisor = 1.8;
QRectF buttonMenuArrowFrame(const QSizeF &buttonSize, const QSizeF &arrowImage);

// Check boxes and radio buttons.
inline constexpr qreal kCheckCellExtraWidth = 5.0;
inline constexpr qreal kRadioTitleShift = 5.0;
inline constexpr qreal kCheckTitleRaise = 3.0;
qreal checkButtonTitleY(qreal controlHeight, qreal titleHeight);

// Right-hand check box: title, 10 points, image, centred as one group.
inline constexpr qreal kChButtonGap = 10.0;
inline constexpr qreal kChButtonImageRightInset = 2.0;
inline constexpr qreal kChButtonTitleGap = 5.0;
inline constexpr qreal kChButtonTitleRaise = 2.0;
struct ChButtonLayout
{
    qreal titleX = 0;
    qreal titleWidth = 0; // negative: the passed width stays
    qreal imageX = 0;
};
ChButtonLayout chButtonLayout(qreal controlWidth, qreal titleWidth, qreal imageWidth);

// Pop-up button cells: arrows 6 points from the right, 4-point margins and a 2-point gap.
inline constexpr qreal kPopUpArrowRightInset = 6.0;
inline constexpr qreal kPopUpArrowMargin = 4.0;
inline constexpr qreal kPopUpArrowGap = 2.0;
inline constexpr qreal kPopUpTitleRaise = 2.0;   // PopUpButtonCell
inline constexpr qreal kTQPopUpTitleRaise = 3.0; // TQPopUpButtonCell
struct PopUpArrows
{
    QRectF up;
    QRectF down;
};
PopUpArrows popUpArrowRects(const QRectF &frame, qreal upWidth, qreal downWidth);
qreal popUpTitleY(qreal controlHeight, qreal titleHeight, qreal raise);

// Text field cells.
inline constexpr qreal kTextBoxTitleRaise = 3.0;
inline constexpr qreal kTextBoxExtraHeight = 5.0;
inline constexpr qreal kTextCentringRaise = 1.0;
inline constexpr qreal kSearchTextInset = 5.0;
inline constexpr qreal kSearchTextTop = 1.0;
// TQTextFieldCell and TextFieldCell; `textHeight` is the height of the cell's text.
QRectF textBoxTitleRect(const QRectF &bounds, const QRectF &baseTitleRect, qreal textHeight);
// VLTextFieldCell; a negative `textHeight` stands for no text (the bounds' height is taken).
QRectF textCentringTitleRect(const QRectF &bounds, const QRectF &baseTitleRect, qreal textHeight);
QRectF searchTextRect(const QRectF &baseRect);

// Date picker: the calendar button inside the field's right edge, the popover's content and the
// graphical picker's size by what the field shows.
inline constexpr QSizeF kDateButtonSize{14.0, 12.0};
inline constexpr qreal kDateButtonRightInset = 10.0;
inline constexpr qreal kDateFieldButtonExtraWidth = 22.0;
inline constexpr QSizeF kDatePopoverContentSize{400.0, 180.0};
inline constexpr qreal kDatePopoverInset = 5.0;
QSizeF datePickerPopoverSize(bool fullDate, bool time);
QRectF dateButtonFrame(const QSizeF &fieldSize);

// Segment views: equal segments, content 5 points in from a segment's sides when it does not fit.
inline constexpr qreal kSegmentSideIndent = 5.0; // rightLeftIndent
inline constexpr qreal kSegmentImageGap = 5.0;
inline constexpr qreal kSegmentFitPadding = 10.0;
inline constexpr qreal kSegmentSuperviewMargin = 50.0;
inline constexpr qreal kMultiSegmentTitlePadding = 4.0;
inline constexpr qreal kMultiSegmentHighlightAlpha = 0.1;
// Width of each of `count` segments over `width`; 0 when there are none or no room (nothing divides by 0).
qreal segmentItemWidth(qreal width, int count);
// The segment under x, or -1 (outside, no segments, or no width).
int segmentIndexAt(qreal x, qreal itemWidth, int count);
QRectF segmentCellRect(int index, qreal itemWidth, qreal height);
QRectF segmentSeparatorRect(int index, qreal itemWidth, qreal height, qreal separatorWidth);
// Where segment i's content (image and title, `contentWidth` wide) starts.
qreal segmentContentStart(int index, qreal itemWidth, qreal contentWidth);
// The fitted segment width: the widest natural width, shared out when they pass the limit.
qreal segmentFittedWidth(const QList<qreal> &naturalWidths, qreal limit);

struct SegmentViewItem
{
    qreal bufferWidth = 0;
    int index = 0;
    qreal x = 0;
    qreal width = 0;
};
// The multi-select layout: equal parts, or widths shared out so that every title fits where room allows.
QList<SegmentViewItem> multiSegmentLayout(const QList<qreal> &titleWidths, qreal controlWidth, bool equalParts);
int multiSegmentIndexAt(const QList<SegmentViewItem> &layout, qreal x);

// Colour well and grid. The grid's layout is taken with y growing upwards (row 0 on top), as drawn
// from its bottom edge; gridRectInWidget turns a rectangle into widget coordinates.
inline constexpr qreal kWellStrokeWidth = 0.5;
inline constexpr qreal kWellCornerRadius = 3.0;
inline constexpr qreal kGridBorderPadding = 10.0;
inline constexpr qreal kGridIntercellSpacing = 8.0;
inline constexpr qreal kGridCellWidth = 98.0;
inline constexpr qreal kGridCellHeight = 12.0;
inline constexpr qreal kGridMarkerRoom = 20.0;
inline constexpr qreal kGridMarkerGap = 10.0;
inline constexpr qreal kGridCellCornerRadius = 2.0;
// The sample completion bar of a grid cell is the cell's width over k, k drawn from 0 to one less than
// this (0 counting as 1): from the whole cell down to a ninth of it.
inline constexpr int kGridSampleDivisors = 10;
QRectF wellStrokingRect(const QSizeF &wellSize);
QSizeF colorGridIntrinsicSize(int rows);
QRectF colorGridCellFrame(int row, qreal gridHeight);
QRectF gridRectInWidget(const QRectF &upward, qreal gridHeight);

// Row views.
inline constexpr qreal kRowSeparatorHeight = 0.5;
QRectF cleanRowSeparatorRect(const QSizeF &rowSize);

} // namespace ControlGeometry
