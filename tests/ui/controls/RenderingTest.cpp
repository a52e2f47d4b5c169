/*
 * Builds every listed control twice, draws it once in the light and once in the dark appearance,
 * and judges the two images. A table row supplies a factory and a size, renderIn turns the row
 * into a picture, and the loop compares the pair. No widget is carried from one picture to the
 * next, so the order of the rows does not matter.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ControlsTestSupport.h"
#include "ui/controls/ButtonCells.h"
#include "ui/controls/ButtonMenu.h"
#include "ui/controls/ColorWell.h"
#include "ui/controls/ComboBoxes.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/ExpandedView.h"
#include "ui/controls/MultiSelectSegmentView.h"
#include "ui/controls/SegmentView.h"
#include "ui/controls/HyperlinkTextField.h"
#include "ui/controls/PopUpButtonCells.h"
#include "ui/controls/PushButtonCells.h"
#include "ui/controls/TextFields.h"

namespace {

struct Family
{
    const char *name;
    // A factory rather than a widget, because each picture needs a new one built under its own
    // appearance.
    std::function<QWidget *()> make;
    QSize size;
};

QImage renderIn(bool dark, const Family &family)
{
    // The guard is declared before the widget, so the widget is built, painted and destroyed while
    // the guard is alive.
    controlstest::AppearanceGuard guard(dark);
    std::unique_ptr<QWidget> widget(family.make());
    widget->resize(family.size);
    // grab() paints a widget that was never shown, so no window has to open.
    return widget->grab().toImage();
}

} // namespace

// Each family paints something in both appearances, and the two pictures differ: the colours follow the
// palette at drawing time.
TEST(ControlsRendering, EachFamilyPaintsInLightAndDark)
{
    const Family families[] = {
        {"combo box", [] { auto *box = new LMComboBox; box->addItem(QStringLiteral("Euro")); return box; }, {140, 22}},
        {"push button", [] { return new ButtonCell(QStringLiteral("Apply")); }, {90, 24}},
        {"push button 2", [] { return new ButtonCell2(QStringLiteral("Apply")); }, {90, 24}},
        {"menu button", [] { return new ButtonMenu(QStringLiteral("Add")); }, {60, 24}},
        {"check box", [] { auto *b = new CheckButtonCell(QStringLiteral("Show")); b->setChecked(true); return b; }, {90, 20}},
        {"right-hand check box", [] { return new ChButtonCell(QStringLiteral("Work")); }, {90, 20}},
        {"pop-up button", [] { auto *b = new PopUpButton; b->addItem(QStringLiteral("Days")); return b; }, {120, 22}},
        {"text field", [] { auto *f = new ValidationTextField; f->setStringValue(QStringLiteral("12 d")); return f; }, {120, 22}},
        {"search field", [] { return new ContactSearchField; }, {160, 22}},
        {"date field", [] { return new TFDatePicker; }, {160, 22}},
        {"calendar", [] { return new GraphicalDatePicker; }, {139, 148}},
        {"segment view", [] {
             auto *view = new TQSegmentView;
             // Sized before its items are set, and to the same 200 by 24 as the row, so the resize
             // in renderIn changes nothing.
             view->resize(200, 24);
             view->setItems({TQSegmentViewItem(QStringLiteral("Task")), TQSegmentViewItem(QStringLiteral("Group"))});
             return view;
         }, {200, 24}},
        {"multi-select segment view", [] {
             auto *view = new TQMultiSelectSegmentView;
             view->resize(120, 24);
             view->setItems({QStringLiteral("h"), QStringLiteral("d")});
             // One segment selected and one not, so the picture holds both states.
             view->selectSegment(0);
             return view;
         }, {120, 24}},
        {"collapsible section", [] { return new ExpandedView(QStringLiteral("Scheduling")); }, {200, 30}},
        {"colour well", [] { return new DFColorWell; }, {44, 22}},
    };
    for (const Family &family : families) {
        SCOPED_TRACE(family.name);
        const QImage light = renderIn(false, family);
        const QImage dark = renderIn(true, family);
        EXPECT_TRUE(controlstest::hasContent(light));
        EXPECT_TRUE(controlstest::hasContent(dark));
        // QImage compares pixels: a control with the same colours in both appearances has content
        // but fails here.
        EXPECT_NE(light, dark);
    }
}
