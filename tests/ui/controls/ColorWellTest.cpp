/*
 * Drives a colour well and its popover grid with synthetic mouse events and checks what comes out
 * at the other end: the well's colour, the colours handed to its target, the marked row and the
 * painted pixels. Most tests share one fixture whose delegate supplies the rows and whose target
 * callback appends to a list, so that list shows both which colour was reported and how often. The
 * grid is reached through the well once a click has opened the popover, and cell positions are
 * asked from the grid itself. Expected layout numbers come from the geometry functions, which one
 * test checks without any widget.
 */
#include <gtest/gtest.h>

#include <QSet>
#include <QTest>

#include <cmath>

#include "ControlsTestSupport.h"
#include "appearance/AppColors.h"
#include "ui/controls/ColorWell.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/InfoPopover.h"

using controlstest::shown;

namespace {

// The inspectors' delegate: eight bar colours, some rows maybe without one.
class BarColours : public DFColorWellDelegate
{
public:
    QList<VLColor> colours = AppColors::defaultTaskColors();
    int numberOfRowsInColorWell(DFColorWell *) override { return int(colours.size()); }
    // An out-of-range row answers with a default VLColor, the same value that stands for a row
    // without a colour.
    VLColor colorWell(DFColorWell *, int row) override { return row >= 0 && row < colours.size() ? colours[row] : VLColor(); }
    VLColor colorBorderWell(DFColorWell *, int) override { return VLColor(); }
};

// Members are destroyed in reverse order, so the owner widget, and with it the child well, goes
// before the delegate it points to.
struct WellFixture
{
    BarColours colours; // outlives the well, as an owner's delegate does
    std::unique_ptr<QWidget> owner = shown(std::make_unique<QWidget>(), QSize(200, 100));
    DFColorWell *well = new DFColorWell(owner.get());
    QList<VLColor> reported;

    WellFixture()
    {
        well->setGeometry(10, 10, 44, 22);
        well->show();
        well->setDelegate(&colours);
        well->setTarget(owner.get(), [this](DFColorWell *sender) { reported.append(sender->color()); });
    }
    // The popover is hidden while the well still exists; the owner's destructor deletes the well
    // only afterwards.
    ~WellFixture()
    {
        if (well->popover())
            well->popover()->hide();
    }
    void clickWell() { QTest::mouseClick(well, Qt::LeftButton, {}, QPoint(20, 11)); }
    DFColorGridView *grid() const { return well->colorGridView(); }
    // Needs an open popover, since the grid pointer is used unchecked. The rectangle is already in
    // the grid's own widget coordinates: row 3 lies at y 70 to 82, so the click lands at y 76.
    QPoint cell(int row) const { return grid()->cellRect(row).center().toPoint(); }
};

} // namespace

TEST(DFColorWell, PickedColourReachesTheTargetAndClosesThePopover)
{
    WellFixture f;
    f.clickWell();
    ASSERT_TRUE(f.well->isPopoverShown());
    // Eight rows of 12 points at a pitch of 20, with 10 points above and below: 10 + 7 * 20 + 12 +
    // 10 = 172.
    EXPECT_EQ(f.grid()->size(), QSize(138, 172));
    QTest::mouseClick(f.grid(), Qt::LeftButton, {}, f.cell(3));
    EXPECT_EQ(f.well->color(), AppColors::defaultTaskColors()[3]);
    // Comparing with a one-element list also proves that a single pick calls the target exactly
    // once.
    EXPECT_EQ(f.reported, QList<VLColor>{AppColors::defaultTaskColors()[3]});
    EXPECT_FALSE(f.well->isPopoverShown());
    // Leaving the popover moved the marker to the picked row.
    EXPECT_EQ(f.grid()->mouseDownInRowIndex(), 3);
}

TEST(DFColorWell, AbsentColourIsIgnoredAndAClearedTargetHearsNothing)
{
    WellFixture f;
    f.clickWell();
    const VLColor before = f.well->color();
    // An absent colour is dropped entirely: the old colour stays, the target is not called and the
    // popover is left open.
    f.well->setColor(VLColor());
    EXPECT_EQ(f.well->color(), before);
    EXPECT_TRUE(f.reported.isEmpty());
    EXPECT_TRUE(f.well->isPopoverShown());

    // A real colour set from code is reported just like a picked one, which is why other tests
    // clear the list after calling setColor.
    f.well->setColor(AppColors::defaultTaskColors()[1]);
    EXPECT_EQ(f.reported.size(), 1);
    f.well->clearTarget();
    // Without a target the colour still changes; only the report is gone, so the count stays at 1.
    f.well->setColor(AppColors::defaultTaskColors()[2]);
    EXPECT_EQ(f.reported.size(), 1);
    EXPECT_EQ(f.well->color(), AppColors::defaultTaskColors()[2]);
}

TEST(DFColorWell, SecondClickClosesAndADisabledWellIgnoresClicks)
{
    WellFixture f;
    f.clickWell();
    EXPECT_TRUE(f.well->isPopoverShown());
    // The same click that opens the popover closes it when it is already showing.
    f.clickWell();
    EXPECT_FALSE(f.well->isPopoverShown());
    f.well->setEnabled(false);
    f.clickWell();
    EXPECT_FALSE(f.well->isPopoverShown());
    // A fresh well starts in the type-1 fill colour.
    DFColorWell fresh;
    EXPECT_EQ(fresh.color(), AppColors::color(QStringLiteral("ControlViewType1FillColor")));
}

TEST(DFColorGridView, LayoutOfOneAndEightRows)
{
    using namespace ControlGeometry;
    EXPECT_EQ(colorGridIntrinsicSize(1), QSizeF(138, 32));
    // No rows take the same space as one row, so an empty grid never collapses.
    EXPECT_EQ(colorGridIntrinsicSize(0), QSizeF(138, 32));
    EXPECT_EQ(colorGridIntrinsicSize(8), QSizeF(138, 172));
    // Cell frames count y from the bottom edge, so row 0 is the highest at 150 and row 7 the
    // lowest at 10. gridRectInWidget turns this into Qt's downward y: 172 - (150 + 12) = 10.
    EXPECT_EQ(colorGridCellFrame(0, 172), QRectF(10, 150, 98, 12));
    EXPECT_EQ(colorGridCellFrame(7, 172), QRectF(10, 10, 98, 12));
    EXPECT_EQ(gridRectInWidget(colorGridCellFrame(0, 172), 172), QRectF(10, 10, 98, 12));
}

// This well has no delegate set, so the grid falls back to its one-row size, and a click on that
// row has no colour to give.
TEST(DFColorGridView, DefaultDelegateShowsNothingAndCannotPick)
{
    auto owner = shown(std::make_unique<QWidget>(), QSize(200, 100));
    auto *well = new DFColorWell(owner.get());
    well->show();
    QTest::mouseClick(well, Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_NE(well->colorGridView(), nullptr);
    EXPECT_EQ(well->colorGridView()->size(), QSize(138, 32));
    const VLColor before = well->color();
    QTest::mouseClick(well->colorGridView(), Qt::LeftButton, {}, well->colorGridView()->cellRect(0).center().toPoint());
    EXPECT_EQ(well->color(), before);
    // No fixture is used here, so the popover has to be hidden by hand before the owner deletes
    // the well.
    well->popover()->hide();
}

// A pick needs the release on the row that holds the marker. Pressing a cell moves the marker
// there, while pressing a gap leaves it on the pre-selected row, so the third case can still pick
// row 5.
TEST(DFColorGridView, PressDragAndReleaseRules)
{
    struct Case
    {
        const char *what;
        int press;          // row, or -1 for the gap below row 5
        QList<int> path;    // rows the pointer moves over (-2: outside every cell)
        int release;
        int picked;         // row picked, or -1
    };
    const Case cases[] = {
        {"press on 2, release on 3", 2, {3}, 3, -1},
        {"press on 2, out and back, release on 2", 2, {-2, 2}, 2, 2},
        {"press between cells after pre-selection, release on it", -1, {}, 5, 5},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WellFixture f;
        // Set before the popover opens, so that the grid starts with row 5 marked. The call itself
        // reports a colour, which is cleared on the next line.
        f.well->setColor(AppColors::defaultTaskColors()[5]);
        f.reported.clear();
        f.clickWell();
        DFColorGridView *grid = f.grid();
        EXPECT_EQ(grid->mouseDownInRowIndex(), 5); // pre-selected from the well's colour
        // Row 5 ends at y 122 and row 6 starts at 130; halfway between their centres, 116 and 136,
        // is 126, inside neither.
        const QPoint gap = (f.cell(5) + f.cell(6)) / 2;
        QTest::mousePress(grid, Qt::LeftButton, {}, c.press >= 0 ? f.cell(c.press) : gap);
        for (int row : c.path) {
            // Cells end at x 108, so x 130 is outside each of them but still within the 138-point
            // grid.
            QTest::mouseMove(grid, row >= 0 ? f.cell(row) : QPoint(130, f.cell(0).y()));
            // Only the moves that leave the pressed row are checked here; the move back onto row 2
            // is not.
            if (row == 3 || row == -2) {
                EXPECT_FALSE(grid->shouldDrawSelectorRing()); // hidden as soon as the pointer left
            }
        }
        QTest::mouseRelease(grid, Qt::LeftButton, {}, f.cell(c.release));
        if (c.picked >= 0) {
            EXPECT_EQ(f.reported, QList<VLColor>{AppColors::defaultTaskColors()[c.picked]});
        } else {
            EXPECT_TRUE(f.reported.isEmpty());
        }
    }
}

TEST(DFColorGridView, GapsMarkerOnTheLastMatchAndIdenticalPaints)
{
    WellFixture f;
    // Both rows are changed before the first click, so the grid opens with them: row 4 has no
    // colour and row 6 repeats row 1.
    f.colours.colours[4] = VLColor();
    f.colours.colours[6] = AppColors::defaultTaskColors()[1];
    f.well->setColor(AppColors::defaultTaskColors()[1]);
    f.reported.clear();
    f.clickWell();
    DFColorGridView *grid = f.grid();
    EXPECT_EQ(grid->mouseDownInRowIndex(), 6); // two equal rows: the later one
    QTest::mouseClick(grid, Qt::LeftButton, {}, f.cell(4));
    EXPECT_TRUE(f.reported.isEmpty());

    const QImage first = grid->grab().toImage();
    const QImage second = grid->grab().toImage();
    EXPECT_EQ(first, second);
    // Two blank pictures would be equal too, so the comparison counts only if something was
    // painted.
    EXPECT_TRUE(controlstest::hasContent(first));
}

// Each showing of the grid draws new sample bars, each the cell's width over a whole number from 1 to 9,
// and holds them while shown: the picture shows the bar at that length, the same at every repaint.
TEST(DFColorGridView, EachShowingDrawsNewSampleLengthsAndHoldsThemWhileShown)
{
    WellFixture f;
    QSet<QList<qreal>> seen;
    for (int showing = 0; showing < 6; ++showing) {
        SCOPED_TRACE(showing);
        f.clickWell();
        ASSERT_TRUE(f.well->isPopoverShown());
        DFColorGridView *grid = f.grid();
        const QImage picture = grid->grab().toImage();
        QList<qreal> lengths;
        for (int row = 0; row < f.colours.numberOfRowsInColorWell(f.well); ++row) {
            SCOPED_TRACE(row);
            const QRectF cell = grid->cellRect(row);
            const qreal length = grid->sampleLength(row);
            lengths.append(length);
            // For a 98-point cell and a divisor of 3 the bar is about 32.67 points long; dividing
            // back must give a whole number within rounding error.
            const qreal divisor = cell.width() / length;
            EXPECT_GE(divisor, 1.0 - 1e-9);
            EXPECT_LE(divisor, 9.0 + 1e-9);
            EXPECT_NEAR(divisor, std::round(divisor), 1e-9);
            // The bar is one colour up to its end, and the swatch's own colour follows it.
            const int y = int(cell.center().y());
            // Samples are taken a few pixels inside the ends. The shortest bar, 98 / 9 or about
            // 10.9 points, still leaves room for both.
            const QColor start = picture.pixelColor(int(cell.left()) + 3, y);
            EXPECT_EQ(picture.pixelColor(int(cell.left() + length) - 2, y), start);
            // A divisor of 1 fills the cell and leaves no swatch to sample. The next longest bar
            // is 49 points, well below the limit of 94.
            if (length < cell.width() - 4.0) {
                EXPECT_NE(picture.pixelColor(int(cell.left() + length) + 2, y), start);
            }
        }
        EXPECT_EQ(grid->grab().toImage(), picture);
        seen.insert(lengths);
        // Closing ends this showing; without it the next round's click would close the popover
        // instead of opening it.
        f.clickWell();
        ASSERT_FALSE(f.well->isPopoverShown());
    }
    // Eight bars of nine lengths each: six showings all alike would be far less than a one in 10^30 chance.
    EXPECT_GT(seen.size(), 1);
}
