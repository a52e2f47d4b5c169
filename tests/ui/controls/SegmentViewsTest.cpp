/*
 * Checks the single-choice and the multiple-choice segment control, along with the geometry
 * functions that place and hit-test their segments. Simulated presses, moves and releases go to
 * shown controls, whose callbacks append indices to lists, so a test can tell a user's choice from
 * a change made by code. The geometry functions are also called directly with numbers small enough
 * to work out by hand. Title-dependent sizes are measured with the control's own font, not written
 * down as constants.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/ControlPainting.h"
#include "appearance/AppFonts.h"
#include "ui/controls/MultiSelectSegmentView.h"
#include "ui/controls/SegmentView.h"

using namespace ControlGeometry;
using controlstest::shown;

namespace {

// Three items in a 300-wide view make segments of 100, and the tests pick their x positions by
// that. Segment 0 is the selected one at the start.
struct SegmentFixture
{
    std::unique_ptr<TQSegmentView> view = shown(std::make_unique<TQSegmentView>(), QSize(300, 24));
    QList<int> chosen;

    SegmentFixture()
    {
        view->setItems({TQSegmentViewItem(QStringLiteral("Task")), TQSegmentViewItem(QStringLiteral("Milestone")),
                        TQSegmentViewItem(QStringLiteral("Group"))});
        // The callback holds this, so the fixture must stay where it was built.
        view->setSelectBlock([this](int index) { chosen.append(index); });
    }
    // The move is sent even when both points are equal, so the control is tracking the release
    // point before the button goes up.
    void pressMoveRelease(QPoint press, QPoint release)
    {
        QTest::mousePress(view.get(), Qt::LeftButton, {}, press);
        QTest::mouseMove(view.get(), release);
        QTest::mouseRelease(view.get(), Qt::LeftButton, {}, release);
    }
};

} // namespace

TEST(TQSegmentView, ChoosesOnReleaseTheSegmentLastTracked)
{
    struct Case
    {
        const char *what;
        QPoint press, release;
        QList<int> chosen;
        int selected;
    };
    // x = 150 lies in segment 1 and x = 290 in segment 2. A release at y = 40 is below the 24-high
    // control and one at x = 320 is beside it, so neither chooses and 0 stays selected. Going from
    // 20 to 60 stays within segment 0, which is already selected, so the callback stays quiet.
    const Case cases[] = {
        {"press on one, release on another", {50, 12}, {150, 12}, {1}, 1},
        {"release outside the control", {150, 12}, {150, 40}, {}, 0},
        {"release past the right edge", {250, 12}, {320, 12}, {}, 0},
        {"release on the selected one", {20, 12}, {60, 12}, {}, 0},
        {"press and release on the last", {290, 5}, {290, 5}, {2}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A new fixture for each case, because a choice made in one would be the starting
        // selection of the next.
        SegmentFixture f;
        f.pressMoveRelease(c.press, c.release);
        EXPECT_EQ(f.chosen, c.chosen);
        EXPECT_EQ(f.view->selectedIndex(), c.selected);
    }
}

TEST(TQSegmentView, SettingFromCodeIsSilentAndADisabledControlChoosesNothing)
{
    SegmentFixture f;
    f.view->setSelectedIndex(2);
    EXPECT_TRUE(f.chosen.isEmpty());
    // x = 250 is in segment 2, which is already selected, so there is nothing to report.
    f.pressMoveRelease({250, 12}, {250, 12});
    EXPECT_TRUE(f.chosen.isEmpty());
    f.view->setEnabled(false);
    // x = 50 is in segment 0, which an enabled control would choose over the selected 2.
    f.pressMoveRelease({50, 12}, {50, 12});
    EXPECT_EQ(f.view->selectedIndex(), 2);
    EXPECT_TRUE(f.chosen.isEmpty());
    QColor select = ControlPainting::namedColor("ControlViewType2FontSelectColor");
    // While disabled, the selected title has the select colour at 60 % opacity and the other
    // titles have the disabled colour.
    select.setAlphaF(0.6f);
    EXPECT_EQ(f.view->fontSelectColor(), select);
    EXPECT_EQ(f.view->fontColor(), ControlPainting::namedColor("ControlViewType2FontDisableColor"));
}

TEST(TQSegmentView, NoItemsOrNoWidthChoosesNothingAndNeverDivides)
{
    auto empty = shown(std::make_unique<TQSegmentView>(), QSize(300, 24));
    int calls = 0;
    // Both views in this test share the counter, which has to stay at 0 to the end.
    empty->setSelectBlock([&](int) { ++calls; });
    empty->setItems({});
    EXPECT_EQ(empty->itemWidth(), 0);
    QTest::mouseClick(empty.get(), Qt::LeftButton, {}, QPoint(100, 12));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(controlstest::hasContent(empty->grab().toImage())); // background and border only

    // Fitted into a parent narrower than its 50-point margin: no width to share out.
    QWidget parent;
    // 40 less the margin of 50 is -10, which has to end up as an item width of 0 and not as a
    // negative one.
    parent.resize(40, 30);
    auto *squeezed = new TQSegmentView(&parent);
    squeezed->setItems({TQSegmentViewItem(QStringLiteral("A")), TQSegmentViewItem(QStringLiteral("B"))});
    squeezed->setSelectBlock([&](int) { ++calls; });
    squeezed->sizeToFit();
    EXPECT_EQ(squeezed->itemWidth(), 0);
    parent.show();
    QTest::mouseClick(squeezed, Qt::LeftButton, {}, QPoint(0, 5));
    EXPECT_EQ(calls, 0);

    // A zero item width and a zero item count both give -1, the answer for no segment; a negative
    // total width gives an item width of 0.
    EXPECT_EQ(segmentIndexAt(10, 0, 3), -1);
    EXPECT_EQ(segmentIndexAt(10, 100, 0), -1);
    EXPECT_EQ(segmentItemWidth(-5, 2), 0);
}

TEST(TQSegmentView, GeometryOfSegmentsSeparatorsAndContent)
{
    EXPECT_DOUBLE_EQ(segmentItemWidth(300, 3), 100);
    // A separator stands at the right edge of its segment, (0 + 1) * 100, and stops 1 short of the
    // top and the bottom: 24 - 2 = 22.
    EXPECT_EQ(segmentSeparatorRect(0, 100, 24, 0.5), QRectF(100, 1, 0.5, 22));
    EXPECT_EQ(segmentSeparatorRect(1, 100, 24, 0.5), QRectF(200, 1, 0.5, 22));
    EXPECT_EQ(segmentCellRect(2, 100, 24), QRectF(200, 0, 100, 24));
    // Segment 1 starts at 100 and (100 - 40) / 2 = 30 is added. For content of 95 centring would
    // leave 2.5, less than the minimum of 5, so the minimum is used.
    EXPECT_DOUBLE_EQ(segmentContentStart(1, 100, 40), 130);  // centred
    EXPECT_DOUBLE_EQ(segmentContentStart(1, 100, 95), 105);  // too wide: 5 in from the left
    // The right edge is exclusive: 299.9 still belongs to segment 2, while 300 is outside the
    // control.
    EXPECT_EQ(segmentIndexAt(299.9, 100, 3), 2);
    EXPECT_EQ(segmentIndexAt(300, 100, 3), -1);
}

TEST(TQSegmentView, SizeToFitTakesTheWidestTitleWithinTheParent)
{
    QWidget parent;
    parent.resize(1000, 40);
    parent.show();
    auto *reports = new TQSegmentView(&parent);
    reports->setResizing(true);
    reports->setItems({TQSegmentViewItem(QStringLiteral("Task Report (Short)")),
                       TQSegmentViewItem(QStringLiteral("Task Report (Full)")),
                       TQSegmentViewItem(QStringLiteral("Resource Report"))});
    reports->sizeToFit();
    const QFontMetricsF metrics(reports->titleFont());
    // The widest title plus 20 sets the width of all three segments. This holds as long as the
    // total stays below the parent's 1000 less 50.
    const qreal widest = metrics.horizontalAdvance(QStringLiteral("Task Report (Short)")) + 20;
    EXPECT_NEAR(reports->itemWidth(), widest, 0.001);
    // A parent narrower than the total: the segments share its width less 50.
    parent.resize(300, 40);
    // The width follows the parent without a second call to sizeToFit.
    EXPECT_NEAR(reports->itemWidth(), 250.0 / 3, 0.001);
}

TEST(TQMultiSelectSegmentView, LayoutSharesOutRoomByTitleWidth)
{
    struct Case
    {
        QList<qreal> titles;
        qreal width;
        QList<qreal> widths;
        QList<qreal> xs;
    };
    // Equal shares are kept when all titles fit: 240 / 6 = 40. With 150, 20 and 20 in 300, the
    // long title takes 150 + 4 = 154, the last keeps its share of 100 and the middle one is left
    // with 46. With 250, the short titles stop at 20 + 4 = 24 and the long one gets the remaining
    // 252. No titles give an empty layout.
    const Case cases[] = {
        {{10, 12, 10, 12, 20, 10}, 240, {40, 40, 40, 40, 40, 40}, {0, 40, 80, 120, 160, 200}},
        {{150, 20, 20}, 300, {154, 46, 100}, {0, 154, 200}},
        {{250, 20, 20}, 300, {252, 24, 24}, {0, 252, 276}},
        {{}, 300, {}, {}},
    };
    for (const Case &c : cases) {
        const QList<SegmentViewItem> layout = multiSegmentLayout(c.titles, c.width, false);
        // Stops the test on a wrong count, since the loop indexes the expected lists by the
        // layout's size.
        ASSERT_EQ(layout.size(), c.widths.size());
        for (int i = 0; i < layout.size(); ++i) {
            EXPECT_DOUBLE_EQ(layout[i].width, c.widths[i]);
            EXPECT_DOUBLE_EQ(layout[i].x, c.xs[i]);
        }
    }
    // With the last argument true, title widths are ignored: 300 / 3 = 100 each, even for the
    // title of 150.
    const QList<SegmentViewItem> equal = multiSegmentLayout({150, 20, 20}, 300, true);
    EXPECT_DOUBLE_EQ(equal[0].width, 100);
    EXPECT_DOUBLE_EQ(equal[2].x, 200);
}

// The unit letters are 12 as the kit counts sizes (pixels for points), so they stand no larger than
// the 13-point labels beside them.
TEST(TQMultiSelectSegmentView, UnitLettersAreNoLargerThanTheLabelsBesideThem)
{
    TQMultiSelectSegmentView units;
    EXPECT_EQ(units.titleFont().pixelSize(), 12);
    EXPECT_EQ(units.titleFont().family(), QApplication::font().family());
    const QFontMetricsF letters(units.titleFont());
    const QFontMetricsF labels(AppFonts::SFProTextLight13());
    EXPECT_LT(letters.height(), labels.height());
    EXPECT_LT(letters.horizontalAdvance(QStringLiteral("mo")), labels.horizontalAdvance(QStringLiteral("mo")));
}

TEST(TQMultiSelectSegmentView, ClicksToggleAndReleaseOffTheControlChangesNothing)
{
    auto units = shown(std::make_unique<TQMultiSelectSegmentView>(), QSize(240, 24));
    units->setItems({QStringLiteral("m"), QStringLiteral("h"), QStringLiteral("d"), QStringLiteral("w"),
                     QStringLiteral("mo"), QStringLiteral("y")});
    QList<int> on, off;
    units->setSelectBlock([&](int index) { on.append(index); });
    units->setDeselectBlock([&](int index) { off.append(index); });
    // Six short titles in 240 get 40 each, so x = 50 falls in segment 1 and x = 90 in segment 2.
    QTest::mouseClick(units.get(), Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_TRUE(units->selectedSegment(1));
    QTest::mouseClick(units.get(), Qt::LeftButton, {}, QPoint(50, 12));
    EXPECT_FALSE(units->selectedSegment(1));
    EXPECT_EQ(on, QList<int>{1});
    EXPECT_EQ(off, QList<int>{1});

    QTest::mousePress(units.get(), Qt::LeftButton, {}, QPoint(90, 12));
    EXPECT_EQ(units->enteredItem(), 2);
    QTest::mouseMove(units.get(), QPoint(90, 60));
    // Leaving the control clears the tracked segment, so the release that follows has nothing to
    // toggle.
    EXPECT_EQ(units->enteredItem(), -1);
    QTest::mouseRelease(units.get(), Qt::LeftButton, {}, QPoint(90, 60));
    EXPECT_TRUE(units->selectedItems().isEmpty());

    // Code switches segments silently.
    units->selectSegment(4);
    EXPECT_EQ(on, QList<int>{1});
    units->setItems({QStringLiteral("a"), QStringLiteral("b")});
    // Selection is kept by index and survives new items: 4 stays selected though the new items are
    // only 0 and 1.
    EXPECT_TRUE(units->selectedSegment(4));
}
