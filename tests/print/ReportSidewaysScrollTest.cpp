// The reports window narrower than its page: the page scrolls sideways to its last column.

#include "app/ShellFixture.h"
#include "print/ReportPage.h"
#include "print/ReportsWindowController.h"
#include "ui/controls/SegmentView.h"

#include <QAction>
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <cmath>

namespace {

class ReportSidewaysScrollTest : public shelltest::ShellTest
{
protected:
    // The reports windows are top-level widgets of their own, so they are closed here, and their
    // deferred deletes flushed, before the base fixture takes down the rest.
    void TearDown() override
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<ReportsWindowController *>(widget))
                widget->close();
        }
        flushDeletes();
        shelltest::ShellTest::TearDown();
    }
};

TEST_F(ReportSidewaysScrollTest, APageWiderThanTheWindowScrollsSidewaysToItsLastColumn)
{
    MainWindowController *controller = openUntitled();
    ASSERT_NE(controller, nullptr);
    controller->reportsAction()->trigger();
    ReportsWindowController *window = controller->reportsWindowController();
    ASSERT_NE(window, nullptr);
    window->resize(1400, 600);
    // A child of a hidden window reports isVisible() as false, so the scroll bar's visibility
    // means something only once the window is up.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    ReportsViewController *reports = window->reportsViewController();
    // The full task report, chosen as a person does: its columns are the most.
    TQSegmentView *segments = reports->reportsSegmentedControl();
    // The middle of the three segments is index 1, the full report.
    QTest::mouseClick(segments, Qt::LeftButton, {}, QPoint(segments->width() / 2, segments->height() / 2));
    ReportPageView *page = reports->reportsWebView();
    QScrollBar *sideways = page->horizontalScrollBar();
    // The second wide case checks that the bar goes away again after it has been shown.
    const struct
    {
        const char *name;
        int windowWidth;
        bool scrolls;
    } cases[] = {{"wide", 1400, false}, {"narrow", 420, true}, {"wide again", 1400, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window->resize(c.windowWidth, 600);
        QCoreApplication::processEvents();
        // Paints at once, so the layout and scroll range below are read after a paint at the new
        // width.
        page->viewport()->repaint();
        const ReportPageLayout &layout = page->pageLayout();
        // The range is the page's width, rounded up, less the viewport's: a page of 700.2 in a
        // viewport of 420 gives 701 - 420 = 281.
        EXPECT_EQ(sideways->maximum() > 0, c.scrolls);
        EXPECT_EQ(sideways->isVisible(), c.scrolls);
        // All of the page can be reached, and no more.
        EXPECT_EQ(sideways->maximum() + page->viewport()->width(),
                  std::max(page->viewport()->width(), int(std::ceil(layout.fullWidth()))));
        // With no range to scroll, both grabs would be the same picture.
        if (!c.scrolls)
            continue;
        const QImage left = page->viewport()->grab().toImage();
        sideways->setValue(sideways->maximum());
        QCoreApplication::processEvents();
        const QImage right = page->viewport()->grab().toImage();
        EXPECT_NE(left, right) << "the page moved";
        sideways->setValue(0);
    }
}

} // namespace
