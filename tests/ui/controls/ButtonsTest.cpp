/*
 * Drives the button controls with simulated clicks and keys and reads back their signals, colours,
 * image names and pixels. Expected colours are looked up by name in the same palette, so the
 * checks compare a state with its palette entry and not with fixed numbers. Where a control must
 * stay still, the same control or a sibling is usually also shown reacting, which ties the
 * stillness to the state under test. Buttons that take clicks or are rendered are put on screen
 * first.
 */
#include <gtest/gtest.h>

#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "ControlsTestSupport.h"
#include "ui/controls/ButtonCells.h"
#include "ui/controls/ButtonMenu.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/PushButtonCells.h"
#include "ui/controls/VLClickGestureRecognizer.h"

using controlstest::shown;
using ControlPainting::namedColor;

namespace {

// A button with an arrow and a one-entry menu, with a spy on the button's own click. The order of
// the members matters: the spy is built from the button, so the button has to come before it.
struct MenuButtonFixture
{
    std::unique_ptr<ButtonMenu> button = shown(std::make_unique<ButtonMenu>(QStringLiteral("Add")), QSize(50, 24));
    QMenu menu;
    QSignalSpy bodyClicks{button.get(), &QPushButton::clicked};

    MenuButtonFixture()
    {
        menu.addAction(QStringLiteral("Task"));
        button->setButtonMenu(&menu);
    }
    // A test may end with the menu still popped up, so it is closed before the members are
    // destroyed.
    ~MenuButtonFixture() { menu.hide(); }

    void clickArrow() { QTest::mouseClick(button->bottomButton(), Qt::LeftButton); }
};

} // namespace

TEST(ButtonMenu, ArrowPopsTheMenuAndTheBodySendsTheButtonsOwnClick)
{
    MenuButtonFixture f;
    // The arrow ends at 34 + 14 = 48, two short of the button's width of 50. The body click below,
    // at x 10, is therefore well clear of it.
    EXPECT_EQ(f.button->bottomButton()->geometry(), QRect(34, 8, 14, 10));
    f.clickArrow();
    EXPECT_TRUE(f.menu.isVisible());
    EXPECT_EQ(f.bodyClicks.count(), 0);
    // Clicking the arrow returns while the menu is still open. It is closed here so that the later
    // visibility check speaks for the body click alone.
    f.menu.hide();

    QTest::mouseClick(f.button.get(), Qt::LeftButton, {}, QPoint(10, 12));
    EXPECT_EQ(f.bodyClicks.count(), 1);
    EXPECT_FALSE(f.menu.isVisible());
    EXPECT_EQ(f.button->sizeHint(), QSize(50, 24));
}

TEST(ButtonMenu, DoesNothingWithoutMenuWithTheArrowOffOrWhenDisabled)
{
    {
        MenuButtonFixture f;
        f.button->setButtonMenu(nullptr);
        // Calling the handler directly gets round the arrow's own state, so the handler itself has
        // to cope with a missing menu, a switched-off arrow and a disabled button.
        f.button->downButtonClick();
        EXPECT_FALSE(f.menu.isVisible());
    }
    {
        MenuButtonFixture f;
        f.button->setIsShowArrow(false);
        // Asks for the hidden flag, which belongs to the arrow itself, whereas visibility would
        // also depend on its parents being shown.
        EXPECT_TRUE(f.button->bottomButton()->isHidden());
        f.button->downButtonClick();
        EXPECT_FALSE(f.menu.isVisible());
        // With the arrow off, enabling never shows it.
        f.button->setEnabled(false);
        f.button->setEnabled(true);
        EXPECT_TRUE(f.button->bottomButton()->isHidden());
    }
    {
        MenuButtonFixture f;
        f.button->setEnabled(false);
        EXPECT_TRUE(f.button->bottomButton()->isHidden());
        f.button->downButtonClick();
        QTest::mouseClick(f.button.get(), Qt::LeftButton, {}, QPoint(10, 12));
        QTest::keyClick(f.button.get(), Qt::Key_Space);
        EXPECT_FALSE(f.menu.isVisible());
        EXPECT_EQ(f.bodyClicks.count(), 0);
        f.button->setEnabled(true);
        // With the arrow left switched on, enabling brings it back, unlike in the case before.
        EXPECT_FALSE(f.button->bottomButton()->isHidden());
    }
}

TEST(PushButtonCells, TitleColourFollowsStateAndPress)
{
    auto button = shown(std::make_unique<ButtonCell>(QStringLiteral("Toggle")), QSize(80, 24));
    button->setCheckable(true);
    EXPECT_EQ(button->currentTitleColor(), namedColor("ControlViewType2FontColor"));
    button->setChecked(true);
    EXPECT_EQ(button->currentTitleColor(), namedColor("ControlViewType2FontSelectColor"));
    // Unchecked again before the press, since checked and pressed share one colour and the press
    // would otherwise prove nothing.
    button->setChecked(false);
    button->setDown(true);
    EXPECT_EQ(button->currentTitleColor(), namedColor("ControlViewType2FontSelectColor"));
    button->setDown(false);
    // Once read, the colours stay until replaced.
    button->setTextColor(Qt::red);
    EXPECT_EQ(button->currentTitleColor(), QColor(Qt::red));
}

// How far the title's strongest pixel stands from the box's fill, in lightness.
qreal titleInk(QWidget &button)
{
    const QImage image = controlstest::render(button);
    // Samples the fill near the left edge at half height, a spot taken to lie inside the border
    // and before the title.
    const qreal fill = image.pixelColor(3, image.height() / 2).lightnessF();
    qreal strongest = 0;
    // The margins of 4 and 6 pixels keep the border out, as its contrast could outdo the title's.
    // The strongest pixel is kept rather than an average, which would mostly measure the empty box
    // and the length of the title.
    for (int y = 4; y < image.height() - 4; ++y)
        for (int x = 6; x < image.width() - 6; ++x)
            strongest = qMax(strongest, qAbs(image.pixelColor(x, y).lightnessF() - fill));
    return strongest;
}

// An enabled button's title reaches its colour and stands clearly apart from a disabled one's.
TEST(PushButtonCells, EnabledTitlesStandApartFromDisabledOnes)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Set before the buttons are made and the colours looked up, so that both belong to the
        // same appearance.
        controlstest::AppearanceGuard appearance(dark);
        auto on = shown(std::make_unique<ButtonCell>(QStringLiteral("Apply")), QSize(80, 24));
        auto off = shown(std::make_unique<ButtonCell>(QStringLiteral("Apply")), QSize(80, 24));
        off->setEnabled(false);
        const qreal fill = namedColor("ControlViewType2FillColor").lightnessF();
        const qreal full = qAbs(namedColor("ControlViewType2FontColor").lightnessF() - fill);
        const qreal enabledInk = titleInk(*on);
        const qreal disabledInk = titleInk(*off);
        // Smoothed glyph edges may fall short of the full colour, hence the 0.85. With a full
        // distance of 0.8 the enabled title must pass 0.68; if it reaches 0.7, the disabled one
        // must stay under 0.49, yet above zero so that it can still be seen.
        EXPECT_GT(enabledInk, full * 0.85);
        EXPECT_LT(disabledInk, enabledInk * 0.7);
        EXPECT_GT(disabledInk, 0.0);
    }
}

TEST(PushButtonCells, OnlyButtonCell2VeilsItsBoxWhilePressed)
{
    // Neither button gets a title, so the middle pixel shows the box. A title there could change
    // colour with the press and be mistaken for a veil.
    auto veiled = shown(std::make_unique<ButtonCell2>(), QSize(80, 24));
    auto plain = shown(std::make_unique<ButtonCell>(), QSize(80, 24));
    const QRgb veiledBefore = veiled->grab().toImage().pixel(40, 12);
    const QRgb plainBefore = plain->grab().toImage().pixel(40, 12);
    veiled->setDown(true);
    plain->setDown(true);
    EXPECT_NE(veiled->grab().toImage().pixel(40, 12), veiledBefore);
    EXPECT_EQ(plain->grab().toImage().pixel(40, 12), plainBefore);
}

TEST(ButtonCells, CheckAndRadioImagesFollowTheEnabledState)
{
    struct Case
    {
        bool enabled;
        bool checked;
        const char *checkImage;
        const char *radioImage;
    };
    const Case cases[] = {
        {true, false, "checkbox_11", "radiobutton_11"},
        {true, true, "checkbox_checked_11", "radiobutton_checked_11"},
        {false, false, "checkbox_inactive", "radiobutton_inactive"},
        {false, true, "checkbox_checked_inactive", "radiobutton_checked_inactive"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.checkImage);
        CheckButtonCell check(QStringLiteral("Check"));
        RadioButtonCell radio(QStringLiteral("Radio"));
        check.setChecked(c.checked);
        radio.setChecked(c.checked);
        check.setEnabled(c.enabled);
        radio.setEnabled(c.enabled);
        EXPECT_EQ(check.currentImageName(), QLatin1String(c.checkImage));
        EXPECT_EQ(radio.currentImageName(), QLatin1String(c.radioImage));
    }
    // Five points wider than the image, gap and title need.
    CustomCheckButtonCell narrow;
    // Without a title that is 14 for the image, 4 for the gap and 5 to spare, 23 in all.
    EXPECT_EQ(narrow.sizeHint().width(), 14 + 4 + 5);
}

TEST(ButtonCells, DisabledCheckBoxIgnoresClicksAndKeys)
{
    auto check = shown(std::make_unique<CustomCheckButtonCell>(QStringLiteral("Check")), QSize(100, 20));
    // The first click, on the enabled box, shows that this spot does toggle it; the same click
    // after disabling then has to leave the check in place.
    QTest::mouseClick(check.get(), Qt::LeftButton, {}, QPoint(5, 10));
    EXPECT_TRUE(check->isChecked());
    check->setEnabled(false);
    QTest::mouseClick(check.get(), Qt::LeftButton, {}, QPoint(5, 10));
    QTest::keyClick(check.get(), Qt::Key_Space);
    EXPECT_TRUE(check->isChecked());
}

TEST(ButtonCells, ServiceButtonHandsColoursToItsCellOnly)
{
    ServiceButton withCell;
    // A new button already has a cell, filled with the palette's colours; a colour set on the
    // button later is read back from that cell.
    EXPECT_EQ(withCell.cell()->backgroundColor(), namedColor("STBButtonFill"));
    EXPECT_EQ(withCell.cell()->borderColor(), namedColor("STBButtonBorder"));
    withCell.setBackgroundColor(Qt::green);
    EXPECT_EQ(withCell.cell()->backgroundColor(), QColor(Qt::green));

    ServiceButton plain;
    // With the cell taken away the setter has nothing to hand the colour to, so it must do without
    // one and the button answers with the colour itself.
    plain.setCell(nullptr);
    plain.setBorderColor(Qt::blue);
    EXPECT_EQ(plain.borderColor(), QColor(Qt::blue));
    EXPECT_EQ(plain.cell(), nullptr);
}

TEST(ClickGestureRecognizer, RunsOnAReleaseInsideAfterAPressInside)
{
    auto view = shown(std::make_unique<QWidget>(), QSize(50, 50));
    int clicks = 0;
    new VLClickGestureRecognizer(view.get(), [&](const QPointF &) { ++clicks; });
    // Only the first of these gestures counts: the second uses the right button, and the third
    // lets go at x 80, beyond the view's width of 50.
    QTest::mouseClick(view.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseClick(view.get(), Qt::RightButton, {}, QPoint(10, 10));
    QTest::mousePress(view.get(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(view.get(), Qt::LeftButton, {}, QPoint(80, 10));
    EXPECT_EQ(clicks, 1);
}
