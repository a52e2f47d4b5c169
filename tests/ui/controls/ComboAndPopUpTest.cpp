/*
 * Checks the combo box and pop-up button controls, partly as shown widgets and partly through the
 * cell classes that supply their colours, image names and title rectangles. The widget tests
 * follow state over time, such as a list being opened and closed, while the cell tests ask for
 * values directly and compare them with named colours or plain numbers.
 */
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QStyledItemDelegate>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/ComboBoxes.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/PopUpButtonCells.h"

using controlstest::shown;
using ControlPainting::namedColor;

TEST(LMComboBox, ReportsItsListAndInstallsTheOwnersDelegateOnceOpen)
{
    auto box = shown(std::make_unique<LMComboBox>(), QSize(120, 22));
    box->addItems({QStringLiteral("EUR"), QStringLiteral("USD")});
    QStyledItemDelegate ownerDelegate;
    box->setTableViewDelegate(&ownerDelegate);

    // Closed: no list window, and drawing installs nothing.
    EXPECT_FALSE(box->isPopUpOpen());
    EXPECT_EQ(box->comboBoxPopUpWindow(), nullptr);
    box->repaint();
    // The view keeps its own delegate until the box is drawn with its list open, so the repaint
    // after showPopup is the step that makes the exchange.
    EXPECT_NE(box->view()->itemDelegate(), &ownerDelegate);

    box->showPopup();
    EXPECT_TRUE(box->isPopUpOpen());
    ASSERT_NE(box->comboBoxPopUpWindow(), nullptr);
    EXPECT_TRUE(box->comboBoxPopUpWindow()->isVisible());
    box->repaint();
    EXPECT_EQ(box->view()->itemDelegate(), &ownerDelegate);

    box->hidePopup();
    EXPECT_FALSE(box->isPopUpOpen());
    EXPECT_EQ(box->comboBoxPopUpWindow(), nullptr);
    // Completion offers nothing, even though "EUR" is in the list above; the function is called on
    // the class and sees no particular box.
    EXPECT_TRUE(LMComboBox::comboBoxCompletedString(QStringLiteral("EU")).isEmpty());
}

TEST(ComboBoxCell, TextKeepsItsColourWhenDisabledAndTheTitleSitsThreeAboveCentre)
{
    EXPECT_EQ(ComboBoxCell::textColor(), namedColor("ControlViewType1FontColor"));
    const QRectF title = ComboBoxCell::titleRectForBounds(QRectF(0, 0, 100, 22), 16);
    // A 16-point text centred in 22 points starts at 3, and raising it by 3 gives 0.
    EXPECT_DOUBLE_EQ(title.y(), 0);
    EXPECT_DOUBLE_EQ(title.height(), ComboBoxCell::baseTitleRect(QRectF(0, 0, 100, 22)).height() + 10);
}

TEST(PopUpButtonCell, BorderFollowsTheEnabledStateUntilAColourIsSet)
{
    PopUpButtonCell cell;
    EXPECT_EQ(cell.borderColor(true), namedColor("ControlViewType1BorderColor"));
    EXPECT_EQ(cell.borderColor(false), namedColor("ControlViewType1BorderDisableColor"));
    EXPECT_EQ(cell.fillColor(), namedColor("ControlViewType1FillColor"));
    cell.setBorderColor(Qt::red);
    // A colour that has been set wins in both states, so even the disabled border is red.
    EXPECT_EQ(cell.borderColor(false), QColor(Qt::red));
    // The arrows still switch to the inactive images.
    EXPECT_EQ(PopUpButtonCell::upImageName(false), QStringLiteral("dropdown_up_inactive"));
    EXPECT_EQ(PopUpButtonCell::downImageName(true), QStringLiteral("dropdown_down"));
    // An invalid QColor removes the override, and the border follows the enabled state again.
    cell.setBorderColor(QColor());
    EXPECT_EQ(cell.borderColor(true), namedColor("ControlViewType1BorderColor"));
    EXPECT_EQ(TQPopUpButtonCell::borderColor(false), namedColor("ControlViewType1BorderDisableColor"));
}

TEST(PopUpButton, DisabledButtonOpensNoMenu)
{
    auto button = shown(std::make_unique<PopUpButton>(), QSize(120, 22));
    button->addItems({QStringLiteral("One"), QStringLiteral("Two")});
    button->setEnabled(false);
    QTest::mouseClick(button.get(), Qt::LeftButton, {}, QPoint(60, 11));
    // The Down key would move a working combo box to the next item, so the index staying at 0
    // shows that keys are refused as well as clicks.
    QTest::keyClick(button.get(), Qt::Key_Down);
    EXPECT_FALSE(button->view()->isVisible());
    EXPECT_EQ(button->currentIndex(), 0);
}
