/*
 * Drives a tab bar controller on its own, with no document, and checks that the selected number,
 * the tabs' selected look and the visible inspector change together. GoogleTest builds a new
 * fixture for each case, so every case starts on tab 0. Selection comes through selectItem or a
 * simulated click, and the outcome is read back from the panes and from the geometry.
 */
#include "app/window/PlaceholderPane.h"
#include "app/window/VLTabBarController.h"
#include "inspectors/ProjectInspectorController.h"
#include "inspectors/ResourceInspectorController.h"
#include "inspectors/TaskInspectorController.h"
#include "inspectors/ViewInspectorController.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct TabBar : ::testing::Test
{
    VLTabBarController bar;

    // isHidden reads the pane's own flag, whereas isVisible would stay false until the bar itself
    // is shown, which several cases never do. Null means that all four inspectors are hidden.
    QWidget *shownInspector() const
    {
        for (QWidget *pane : {static_cast<QWidget *>(bar.projectInspectorController()),
                              static_cast<QWidget *>(bar.viewInspectorController()),
                              static_cast<QWidget *>(bar.resourceInspectorController()),
                              static_cast<QWidget *>(bar.taskInspectorController())}) {
            if (!pane->isHidden())
                return pane;
        }
        return nullptr;
    }
};

TEST_F(TabBar, FiveTabsAQuarterWideWithTheNoteTabPastTheStrip)
{
    ASSERT_EQ(bar.tabItems().size(), 5);
    const char *titles[] = {"Project", "View", "Resource", "Task", "Note"};
    for (int i = 0; i < 5; ++i) {
        const VLTabBarItem *item = bar.tabItems().at(i);
        EXPECT_EQ(item->title(), QString::fromLatin1(titles[i]));
        EXPECT_EQ(item->number(), i);
        EXPECT_EQ(item->geometry(), QRect(i * 75, 0, 75, 49)) << i;
        EXPECT_EQ(item->tabLabel()->geometry(), QRect(0, 29, 75, 20));
        EXPECT_FALSE(item->itemImage().isNull());
        EXPECT_FALSE(item->itemSelectImage().isNull());
    }
    EXPECT_DOUBLE_EQ(bar.tabWidth(), 75.0);
    // Tab 4 starts at 4 * 75 = 300, so the strip may be at most 300 wide here: four tabs fit and
    // the fifth lies outside it.
    EXPECT_GE(bar.tabItems().at(4)->x(), bar.tabNavigation()->width());
    EXPECT_EQ(bar.tabItems().at(4)->viewController(), nullptr);
    EXPECT_EQ(bar.tabNavigation()->height(), 50);
    // The strip fills rows 0 to 49, so the content begins directly below it with no overlap.
    EXPECT_EQ(bar.tabContentView()->geometry().top(), 50);
}

TEST_F(TabBar, OpensOnTheProjectInspector)
{
    EXPECT_EQ(bar.selectedTabNumber(), 0);
    EXPECT_EQ(shownInspector(), bar.projectInspectorController());
    EXPECT_TRUE(bar.tabItems().at(0)->selected());
}

TEST_F(TabBar, AClickMakesTheTabCurrentAndShowsItsInspector)
{
    bar.show();
    QTest::mouseClick(bar.tabItems().at(2), Qt::LeftButton, {}, QPoint(30, 20));
    EXPECT_EQ(bar.selectedTabNumber(), 2);
    EXPECT_TRUE(bar.tabItems().at(2)->selected());
    EXPECT_FALSE(bar.tabItems().at(0)->selected());
    EXPECT_EQ(shownInspector(), bar.resourceInspectorController());
    EXPECT_EQ(bar.resourceInspectorController()->geometry(), QRect(QPoint(0, 0), bar.tabContentView()->size()));
}

TEST_F(TabBar, SelectingTheCurrentTabChangesNothing)
{
    bar.selectItem(3);
    ASSERT_EQ(bar.selectedTabNumber(), 3);
    // Its selected look cleared by hand: choosing it again from a command leaves it as it is.
    bar.tabItems().at(3)->setSelected(false);
    bar.selectItem(3);
    EXPECT_FALSE(bar.tabItems().at(3)->selected());
    EXPECT_EQ(shownInspector(), bar.taskInspectorController());
}

TEST_F(TabBar, TheNoteTabEmptiesTheContentArea)
{
    bar.selectItem(4);
    EXPECT_EQ(bar.selectedTabNumber(), 4);
    EXPECT_EQ(shownInspector(), nullptr);
    // Leaving the empty tab has to bring an inspector back, not only change the number.
    bar.selectItem(1);
    EXPECT_EQ(shownInspector(), bar.viewInspectorController());
}

TEST_F(TabBar, NumbersOutsideTheTabsAreIgnored)
{
    bar.selectItem(7);
    bar.selectItem(-1);
    EXPECT_EQ(bar.selectedTabNumber(), 0);
}

TEST_F(TabBar, StripAndContentFollowTheWidthWhileTabsKeepTheirFrames)
{
    // Qt holds back the resize event of a hidden widget, so the bar is shown before it is resized.
    bar.show();
    bar.resize(420, 500);
    EXPECT_EQ(bar.tabNavigation()->width(), 420);
    // The 50 pixel strip comes off the height: 500 - 50 = 450.
    EXPECT_EQ(bar.tabContentView()->size(), QSize(420, 450));
    EXPECT_EQ(bar.tabItems().at(1)->geometry(), QRect(75, 0, 75, 49));
}

TEST_F(TabBar, ThePointerOverTheBarIsTheArrow)
{
    EXPECT_EQ(bar.cursor().shape(), Qt::ArrowCursor);
}

} // namespace
