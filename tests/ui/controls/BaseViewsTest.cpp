/*
 * Checks the base views by what they paint, how they stack and how they pass events on. Painting
 * is judged by single pixels of an image filled with a known colour beforehand, so that an
 * untouched pixel can be told from a painted one. Widgets that need real geometry, focus or events
 * are first put on screen through the shared helper, and the event loop is turned where a later
 * step relies on layout or focus having settled. Paths and shadows are plain values and are
 * checked without a window.
 */
#include <gtest/gtest.h>

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/FlippedView.h"
#include "ui/controls/RowViews.h"
#include "ui/controls/ViewHelpers.h"

using controlstest::shown;

namespace {

// Records the clicks that reach it.
class ClickCounter : public QWidget
{
public:
    using QWidget::QWidget;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

// Leaves out the flag that draws the window background, so `under` stays wherever the widget's own
// painting puts nothing.
QImage renderOver(QWidget &widget, QColor under)
{
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(under);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

TEST(FlippedView, BackgroundReplacesWhatLiesBeneathOrIsNotDrawn)
{
    FlippedView view;
    view.resize(20, 20);
    EXPECT_EQ(renderOver(view, Qt::red).pixel(5, 5), QColor(Qt::red).rgba());

    const QColor halfBlue(0, 0, 255, 128);
    view.setVColor(halfBlue);
    const QColor result = QColor::fromRgba(renderOver(view, Qt::red).pixel(5, 5));
    // Ordinary blending over opaque red would give alpha 255 and leave about half the red. Alpha
    // 128 with no red shows that the colour was written in place of what lay there; the blue is
    // given a little room for rounding.
    EXPECT_EQ(result.alpha(), 128);
    EXPECT_EQ(result.red(), 0);
    EXPECT_GT(result.blue(), 250);
}

TEST(FlippedView, PopoverBackgroundAndCalendarFieldLetClicksThroughAndRefuseFocus)
{
    auto host = shown(std::make_unique<ClickCounter>(), QSize(100, 60));
    auto *background = new PopoverV(host.get());
    background->setGeometry(0, 0, 100, 30);
    auto *calendarField = new CalendarTextField(host.get());
    calendarField->setGeometry(0, 30, 100, 30);
    background->show();
    calendarField->show();
    // The first point falls in the background, which covers y 0 to 29, the second in the calendar
    // field from y 30 to 59. The host has to count both presses.
    QTest::mouseClick(host.get(), Qt::LeftButton, {}, QPoint(50, 10));
    QTest::mouseClick(host.get(), Qt::LeftButton, {}, QPoint(50, 45));
    EXPECT_EQ(host->presses, 2);
    EXPECT_TRUE(background->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(calendarField->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(background->focusPolicy(), Qt::NoFocus);
}

TEST(RowViews, CleanRowDrawsOnlyItsBottomHairlineAndTemplateRowIsFlatGrey)
{
    QStandardItemModel model(2, 1);
    QTableView table;
    table.setModel(&model);
    table.resize(200, 100);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 20);
    // Every delegate below gets the selected state, so one that paints no selection does so by its
    // own choice and not for want of being asked.
    option.state = QStyle::State_Selected | QStyle::State_Enabled;

    QImage image(300, 20, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own block so that it has finished with the image before the
        // pixels are read and the image is filled again.
        QPainter painter(&image);
        CleanRowView clean;
        clean.paint(&painter, option, model.index(0, 0));
    }
    EXPECT_EQ(qAlpha(image.pixel(150, 5)), 0);   // no selection, no background
    // The row is 20 high, so y 19 is its last line of pixels.
    EXPECT_GT(qAlpha(image.pixel(150, 19)), 0);  // the separator along the bottom

    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        TemplateRowView templates;
        templates.paint(&painter, option, model.index(0, 0));
    }
    EXPECT_EQ(image.pixel(150, 5), TemplateRowView::selectionColor().rgba());

    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        ClearTableRowView clear;
        clear.paint(&painter, option, model.index(0, 0));
    }
    EXPECT_EQ(qAlpha(image.pixel(150, 5)), 0);
    // The same bottom line where the clean row has its separator stays empty here.
    EXPECT_EQ(qAlpha(image.pixel(150, 19)), 0);
}

TEST(ViewHelpers, CentreStackingAndFirstResponder)
{
    auto root = shown(std::make_unique<QWidget>(), QSize(200, 200));
    auto *child = new QWidget(root.get());
    auto *grandchild = new QWidget(child);
    grandchild->setFocusPolicy(Qt::StrongFocus);
    child->show();
    grandchild->show();

    // The size comes before the centre because the position is worked out from both: with 20 by 10
    // around (50, 50), the corner lies at 50 - 10 = 40 and 50 - 5 = 45.
    child->resize(20, 10);
    MyView::setCenter(child, QPointF(50, 50));
    EXPECT_EQ(child->pos(), QPoint(40, 45));
    EXPECT_EQ(MyView::center(child), QPointF(50, 50));

    EXPECT_EQ(MyView::findFirstResponder(root.get()), nullptr);
    root->activateWindow();
    grandchild->setFocus();
    QApplication::processEvents();
    // Whether the window becomes active is up to the platform, so the lookup is checked only where
    // the focus really arrived.
    if (grandchild->hasFocus()) {
        EXPECT_EQ(MyView::findFirstResponder(root.get()), grandchild);
    }

    auto *other = new QWidget(root.get());
    MyView::sendSubviewToBack(root.get(), other);
    // Qt keeps sibling widgets in the parent's child list in stacking order, the lowest first, so
    // the list's ends and neighbours show the result of each move.
    EXPECT_EQ(root->children().first(), other);
    MyView::bringSubviewToFront(root.get(), other);
    EXPECT_EQ(root->children().last(), other);
    MyView::insertSubviewBelowSubview(other, child);
    EXPECT_EQ(root->children().indexOf(other) + 1, root->children().indexOf(child));
}

TEST(ViewHelpers, ContentOffsetKeepsTheOtherAxis)
{
    auto scroll = shown(std::make_unique<QScrollArea>(), QSize(100, 100));
    scroll->setWidget(new QWidget);
    MyScrollView::setVlContentSize(scroll.get(), QSize(1000, 1000));
    EXPECT_EQ(MyScrollView::vlContentSize(scroll.get()), QSize(1000, 1000));
    // Scroll bars hold a value within their range, so the range has to follow the new content size
    // before an offset is set; otherwise 30 and 40 could be cut short.
    QApplication::processEvents();
    MyScrollView::setVlContentOffset(scroll.get(), QPoint(30, 40));
    // Only x is given: it goes from 30 to 70, while the 40 set for y has to survive.
    MyScrollView::setVlContentOffsetX(scroll.get(), 70);
    EXPECT_EQ(MyScrollView::vlContentOffset(scroll.get()), QPoint(70, 40));
}

TEST(ViewHelpers, ShadowTakesTheVerticalOffsetFirst)
{
    const KTShadow shadow = KTShadow::shadowWith(1, 0, 0.5, Qt::black);
    // The leading 1 ends up as y and the following 0 as x, the reverse of the order in a point.
    EXPECT_EQ(shadow.offset, QPointF(0, 1));
    EXPECT_EQ(KTShadow::scrollView().offset, QPointF(1, -1));
}

TEST(BezierPath, OpenShapesStayOpenAndClosedOnesCloseOnce)
{
    BezierPath chevron;
    chevron.moveTo({0, 0});
    chevron.lineTo({10, 5});
    chevron.lineTo({0, 10});
    const QPainterPath open = chevron.cgPath();
    // One move and two lines make three elements; closing adds a line back to the start, the
    // fourth, at (0, 0).
    ASSERT_EQ(open.elementCount(), 3);
    EXPECT_NE(open.elementAt(2), open.elementAt(0)); // no closing line back to the start

    BezierPath triangle = chevron;
    triangle.closePath();
    const QPainterPath closed = triangle.cgPath();
    EXPECT_EQ(closed.elementCount(), 4);
    EXPECT_EQ(QPointF(closed.elementAt(3)), QPointF(0, 0));

    BezierPath curve;
    curve.moveTo({0, 0});
    // The end point is given first and the two control points after it, unlike QPainterPath's
    // cubicTo, so the path ends at (10, 0).
    curve.curveTo({10, 0}, {3, 5}, {7, 5});
    // An element of another kind, here without points, must add nothing and leave the current
    // position alone.
    curve.addElement({BezierPath::ElementKind::Other, {}});
    EXPECT_EQ(curve.cgPath().currentPosition(), QPointF(10, 0));
    EXPECT_TRUE(BezierPath().cgPath().isEmpty());
}

// The view leaves the wheel event unaccepted, which is what lets Qt hand a real wheel event on to the
// enclosing scroll view.
TEST(ScrollViewPassive, LeavesTheWheelToTheEnclosingScrollView)
{
    auto outer = shown(std::make_unique<QScrollArea>(), QSize(200, 200));
    auto *content = new QWidget;
    content->resize(200, 2000);
    auto *inner = new ScrollViewPassive(content);
    inner->setGeometry(0, 0, 180, 150);
    auto *innerContent = new QWidget;
    // Content of 1000 in a view 150 high leaves the inner view plenty to scroll, so a bar still at
    // 0 means that the wheel was ignored and not that there was nowhere to go. The events handled
    // before the wheel let that range be set up.
    innerContent->resize(180, 1000);
    inner->setWidget(innerContent);
    outer->setWidget(content);
    QApplication::processEvents();
    const QPoint at(50, 50);
    // An angle of -120 is one ordinary notch downwards. The event is sent straight to the inner
    // viewport, so its accepted flag afterwards shows what the inner view decided.
    QWheelEvent wheel(at, inner->viewport()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(inner->viewport(), &wheel);
    EXPECT_FALSE(wheel.isAccepted());
    EXPECT_EQ(inner->verticalScrollBar()->value(), 0);
}
