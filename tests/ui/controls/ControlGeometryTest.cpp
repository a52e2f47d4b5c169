#include <gtest/gtest.h>

#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"

using namespace ControlGeometry;

namespace {

void expectRect(const QRectF &actual, const QRectF &expected)
{
    EXPECT_NEAR(actual.x(), expected.x(), 0.01);
    EXPECT_NEAR(actual.y(), expected.y(), 0.01);
    EXPECT_NEAR(actual.width(), expected.width(), 0.01);
    EXPECT_NEAR(actual.height(), expected.height(), 0.01);
}

} // namespace

TEST(ControlGeometry, ComboBoxCellFieldClearAreaArrowAndTitle)
{
    const QRectF frame(0, 0, 100, 22);
    expectRect(comboFieldRect(frame), QRectF(0, 0, 116, 22));
    expectRect(comboClearRect(frame), QRectF(0, 0, 120, 26));
    const QPointF arrow = comboArrowOrigin(frame, QSizeF(8, 5));
    EXPECT_DOUBLE_EQ(arrow.x(), 101);
    EXPECT_DOUBLE_EQ(arrow.y(), 10.5);
    // A 16-point text in 22 points: 3 above centre, 10 points taller than the platform's rectangle.
    expectRect(comboTitleRect(frame, QRectF(2, 0, 96, 17), 16), QRectF(2, 0, 96, 27));
}

TEST(ControlGeometry, ImageAndTitleGroupOfTheAlignmentButton)
{
    const ImageTitleFrames frames = alignmentImageButtonFrames(100, 40, 16, QRectF(0, 3, 100, 20));
    EXPECT_DOUBLE_EQ(frames.image.x(), 19.5);
    EXPECT_DOUBLE_EQ(frames.title.x(), 40.5);
    EXPECT_DOUBLE_EQ(frames.image.y(), 4);
    EXPECT_DOUBLE_EQ(frames.title.y(), 5);
}

TEST(ControlGeometry, MenuButtonArrowSitsAtTheGapOverOnePointEight)
{
    expectRect(buttonMenuArrowFrame(QSizeF(50, 24), QSizeF(10, 6)), QRectF(34, 7.78, 14, 10));
    expectRect(buttonMenuArrowFrame(QSizeF(80, 30), QSizeF(10, 6)), QRectF(64, 11.11, 14, 10));
}

TEST(ControlGeometry, RightHandCheckBoxGroup)
{
    struct Case
    {
        qreal control, title, image;
        qreal titleX, titleWidth, imageX;
    };
    const Case cases[] = {
        {100, 50, 14, 13, -1, 73}, // fits: centred as one group
        {60, 50, 14, 0, 41, 44},   // too wide: image at the right, title from the left edge
        {74, 50, 14, 0, -1, 60},   // exactly fits
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.control);
        const ChButtonLayout layout = chButtonLayout(c.control, c.title, c.image);
        EXPECT_DOUBLE_EQ(layout.titleX, c.titleX);
        EXPECT_DOUBLE_EQ(layout.titleWidth, c.titleWidth);
        EXPECT_DOUBLE_EQ(layout.imageX, c.imageX);
    }
    EXPECT_DOUBLE_EQ(checkButtonTitleY(20, 14), 0);
}

TEST(ControlGeometry, PopUpArrowsAndTitles)
{
    const PopUpArrows arrows = popUpArrowRects(QRectF(0, 0, 120, 24), 7, 7);
    expectRect(arrows.up, QRectF(107, 4, 7, 7));
    expectRect(arrows.down, QRectF(107, 13, 7, 7));
    // Taken in the control's coordinates: a frame lower down keeps the same y values.
    const PopUpArrows shifted = popUpArrowRects(QRectF(10, 30, 120, 24), 7, 9);
    expectRect(shifted.up, QRectF(117, 4, 7, 7));
    expectRect(shifted.down, QRectF(115, 13, 9, 7));
    EXPECT_DOUBLE_EQ(popUpTitleY(22, 16, kPopUpTitleRaise), 1);
    EXPECT_DOUBLE_EQ(popUpTitleY(22, 16, kTQPopUpTitleRaise), 0);
}

TEST(ControlGeometry, TextFieldTitleRulesAndSearchInset)
{
    const QRectF bounds(0, 0, 100, 22);
    const QRectF base(2, 3, 96, 16);
    expectRect(textBoxTitleRect(bounds, base, 16), QRectF(2, 0, 96, 21));
    expectRect(textCentringTitleRect(bounds, base, 16), QRectF(2, 2, 96, 16));
    // Without text the bounds' own height is taken: the rectangle sits one point above the top.
    expectRect(textCentringTitleRect(bounds, base, -1), QRectF(2, -1, 96, 16));
    expectRect(searchTextRect(QRectF(22, 4, 150, 14)), QRectF(27, 1, 145, 14));
}

TEST(ControlGeometry, CleanRowSeparatorIsTheBottomHairline)
{
    expectRect(cleanRowSeparatorRect(QSizeF(300, 20)), QRectF(0, 19.5, 300, 0.5));
}

TEST(ControlGeometry, RoundedRectPathRoundsOnlyTheNamedCorners)
{
    const QRectF rect(0, 0, 40, 20);
    const QPainterPath left = ControlPainting::roundedRectPath(rect, ControlPainting::MinXMinY | ControlPainting::MinXMaxY, 4, 4);
    EXPECT_FALSE(left.contains(QPointF(0.3, 0.3)));  // rounded top left
    EXPECT_TRUE(left.contains(QPointF(39.7, 0.3)));  // square top right
    EXPECT_TRUE(left.contains(QPointF(39.7, 19.7))); // square bottom right
    EXPECT_FALSE(left.contains(QPointF(0.3, 19.7))); // rounded bottom left
    // Narrower than twice the radius: both radii become half the width.
    const QPainterPath narrow = ControlPainting::roundedRectPath(QRectF(0, 0, 6, 20), ControlPainting::AllCorners, 4, 4);
    EXPECT_TRUE(narrow.contains(QPointF(3, 10)));
    EXPECT_FALSE(narrow.contains(QPointF(0.2, 0.5)));
}
