/*
 * Exercises the text fields and their cells: the delegate that may veto an edit, the one that
 * takes clicks and arrow keys, the colours and insets, and the field with links. Recording
 * delegates and a URL handler note what reaches them, so the tests can check calls that must not
 * happen as well as those that must. The painting tests render a field to an image and measure
 * lightness, which proves what was drawn and not only which colour was chosen. The slot of the URL
 * handler needs the moc output included at the end.
 */
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QLineEdit>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include "ControlsTestSupport.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/HyperlinkTextField.h"
#include "ui/controls/TextFields.h"

using controlstest::shown;
using ControlPainting::namedColor;

namespace {

// Allows every change but digits, and records what it was asked.
class NoDigits : public ValidationTextFieldDelegate
{
public:
    // One question to the delegate: length characters from location on are to be replaced. A
    // length of 0 is an insertion, an empty replacement a deletion.
    struct Ask
    {
        int location, length;
        QString replacement;
    };
    QList<Ask> asked;

    bool textFieldShouldChangeTextInRange(ValidationTextField *, int location, int length,
                                          const QString &replacement) override
    {
        // Recorded before the decision, so vetoed edits are in the list too.
        asked.append({location, length, replacement});
        // A deletion has an empty replacement, so the loop finds nothing and the edit is allowed.
        for (QChar c : replacement)
            if (c.isDigit())
                return false;
        return true;
    }
};

class Recorder : public VLTextFieldDelegate
{
public:
    // Decides the answer of respondsToTextFieldClick, and can be switched between two clicks on
    // the same field.
    bool takesClicks = false;
    int clicks = 0, ups = 0, downs = 0;
    bool respondsToTextFieldClick() const override { return takesClicks; }
    void textFieldClick(VLTextField *) override { ++clicks; }
    void textFieldPressKeyUp(VLTextField *) override { ++ups; }
    void textFieldPressKeyDown(VLTextField *) override { ++downs; }
};

} // namespace

// Stands in for the browser: opening a link lands here.
class UrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // Looked up by its name when a link is opened, so it has to stay a slot that takes one QUrl.
    void open(const QUrl &url) { opened.append(url); }
};

TEST(ValidationTextField, DelegateAllowsAndVetoesEachChange)
{
    auto field = shown(std::make_unique<ValidationTextField>(), QSize(150, 22));
    NoDigits delegate;
    field->setVtfDelegate(&delegate);
    field->setFocus();
    QTest::keyClicks(field.get(), QStringLiteral("a1b"));
    EXPECT_EQ(field->text(), QStringLiteral("ab"));
    // Three questions for three keys: "a" at 0, "1" at 1, which is vetoed, and "b" again at 1
    // because the caret did not move.
    ASSERT_EQ(delegate.asked.size(), 3);
    EXPECT_EQ(delegate.asked[1].location, 1);
    EXPECT_EQ(delegate.asked[1].length, 0);
    EXPECT_EQ(delegate.asked[1].replacement, QStringLiteral("1"));
    QTest::keyClick(field.get(), Qt::Key_Backspace);
    EXPECT_EQ(field->text(), QStringLiteral("a"));
    // Backspace with the caret at 2 asks to replace the one character at 1 with nothing.
    EXPECT_EQ(delegate.asked.last().location, 1);
    EXPECT_EQ(delegate.asked.last().length, 1);
    EXPECT_TRUE(delegate.asked.last().replacement.isEmpty());

    // Text from code is not asked about; without a delegate every edit is taken.
    const qsizetype asks = delegate.asked.size();
    // Digits on purpose: the delegate would veto them if it were asked.
    field->setStringValue(QStringLiteral("42"));
    EXPECT_EQ(field->text(), QStringLiteral("42"));
    EXPECT_EQ(delegate.asked.size(), asks);
    field->setVtfDelegate(nullptr);
    QTest::keyClicks(field.get(), QStringLiteral("7"));
    // The key lands after "42", so the caret is at the end once text is set from code.
    EXPECT_EQ(field->text(), QStringLiteral("427"));
}

TEST(VLTextField, UpAndDownReachTheDelegateOtherKeysDoNot)
{
    auto field = shown(std::make_unique<VLTextField>(), QSize(150, 22));
    Recorder delegate;
    field->setVlDelegate(&delegate);
    QTest::keyClick(field.get(), Qt::Key_Up);
    QTest::keyClick(field.get(), Qt::Key_Down);
    QTest::keyClick(field.get(), Qt::Key_Down);
    QTest::keyClick(field.get(), Qt::Key_A);
    EXPECT_EQ(delegate.ups, 1);
    EXPECT_EQ(delegate.downs, 2);
}

TEST(VLTextField, ClickGoesToADelegateThatTakesItAndNeverStartsEditing)
{
    auto window = shown(std::make_unique<QWidget>(), QSize(200, 60));
    // Holds the focus first, so that a click which started editing would visibly take it away.
    auto *other = new QLineEdit(window.get());
    auto *field = new VLTextField(window.get());
    field->setGeometry(0, 30, 150, 22);
    // Children made after their window is shown stay hidden until they are shown themselves.
    other->show();
    field->show();
    window->activateWindow();
    other->setFocus();
    Recorder delegate;
    delegate.takesClicks = true;
    field->setVlDelegate(&delegate);
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 11));
    EXPECT_EQ(delegate.clicks, 1);
    EXPECT_FALSE(field->hasFocus());

    // Without the operation the click edits as usual.
    delegate.takesClicks = false;
    QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 11));
    EXPECT_EQ(delegate.clicks, 1);
    // Asks the window for its focus widget, which is set even if the window system has not made
    // the window active.
    EXPECT_EQ(window->focusWidget(), field);
}

TEST(VLTextField, DisabledFieldTakesNoKeysOrClicks)
{
    auto field = shown(std::make_unique<VLTextField>(), QSize(150, 22));
    Recorder delegate;
    // The delegate is willing, so a count of 0 is due to the disabled field alone.
    delegate.takesClicks = true;
    field->setVlDelegate(&delegate);
    field->setEnabled(false);
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, QPoint(20, 11));
    QTest::keyClicks(field.get(), QStringLiteral("abc"));
    QTest::keyClick(field.get(), Qt::Key_Up);
    EXPECT_EQ(delegate.clicks, 0);
    EXPECT_EQ(delegate.ups, 0);
    EXPECT_TRUE(field->text().isEmpty());
}

TEST(TextFieldCells, ColoursByStateAndNoBoxWithoutBackground)
{
    TQTextFieldCell tq;
    TextFieldCell plain;
    // The third flag is true in both states; the call to drawBackground below passes false there
    // and must paint nothing.
    const TextFieldCellBase::State readOnly{true, false, true};
    const TextFieldCellBase::State disabled{false, true, true};
    // The two cells part ways on read-only text: tq keeps the normal colour, plain takes the
    // disabled one, though its border stays normal. A disabled field dims both text and border.
    EXPECT_EQ(tq.textColor(readOnly), namedColor("ControlViewType1FontColor"));
    EXPECT_EQ(plain.textColor(readOnly), namedColor("ControlViewType1FontDisableColor"));
    EXPECT_EQ(plain.borderColor(readOnly), namedColor("ControlViewType1BorderColor"));
    EXPECT_EQ(tq.textColor(disabled), namedColor("ControlViewType1FontDisableColor"));
    EXPECT_EQ(tq.borderColor(disabled), namedColor("ControlViewType1BorderDisableColor"));

    QImage image(100, 22, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, so it has to be cleared before it can show that nothing
    // was drawn.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    tq.drawBackground(painter, QRectF(0, 0, 100, 22), {true, true, false});
    // Painting is finished before the image is examined.
    painter.end();
    EXPECT_FALSE(controlstest::hasContent(image));
}

TEST(ContactSearchFieldCell, ImagePlaceholderAndInset)
{
    auto shownField = shown(std::make_unique<ContactSearchField>(), QSize(200, 22));
    ContactSearchField &field = *shownField;
    ContactSearchFieldCell *cell = field.searchCell();
    EXPECT_EQ(cell->searchButtonImageName(), QStringLiteral("Icon - Search"));
    EXPECT_EQ(cell->placeholderString(), QStringLiteral("Search"));
    EXPECT_EQ(cell->placeholderFont().pixelSize(), 13);
    EXPECT_EQ(cell->placeholderColor(), QColor::fromRgbF(225 / 255.0f, 225 / 255.0f, 225 / 255.0f, 0.7f));
    EXPECT_EQ(field.font().pixelSize(), 12);
    const QRectF base(20, 3, 160, 16);
    const QRectF text = cell->searchTextRectForBounds(base);
    // The left edge moves in by 5 and the width shrinks by 5, so the right edge stays at 180. The
    // top moves up by 2 with the height unchanged.
    EXPECT_EQ(text, QRectF(25, 1, 155, 16));
    // The line edit's own margin has to match the cell's text rectangle, rounded to whole pixels,
    // or typed text would not start where the cell places it.
    EXPECT_EQ(field.textMargins().left(), qRound(field.searchTextRect().x()));
}

// The leftmost column at or after `from` holding a pixel at least `apart` from the lightness of the
// field's background; -1 when none.
int firstInkColumn(const QImage &image, int from, qreal apart)
{
    // The background is sampled near the right edge at half height, so the text must be short
    // enough not to reach that pixel.
    const qreal ground = image.pixelColor(image.width() - 3, image.height() / 2).lightnessF();
    // Columns on the outside and rows on the inside make the first hit the leftmost one. Three
    // rows at the top and bottom are left out, which keeps the border lines from counting as ink.
    for (int x = from; x < image.width(); ++x)
        for (int y = 3; y < image.height() - 3; ++y)
            if (qAbs(ground - image.pixelColor(x, y).lightnessF()) >= apart)
                return x;
    return -1;
}

// Text keeps clear of the box's rounded border, as in a platform text field, in both appearances and
// whether the field is editable or not.
TEST(TextFieldCells, TextKeepsClearOfTheBorder)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        // Set before the field is created and in force until it has been rendered.
        controlstest::AppearanceGuard appearance(dark);
        for (const bool editable : {true, false}) {
            auto field = shown(std::make_unique<ValidationTextField>(std::make_unique<TextFieldCell>(), nullptr),
                               QSize(120, 22));
            field->setStringValue(QStringLiteral("Wide"));
            field->setReadOnly(!editable);
            // The search below starts at column 2 to pass over the left border.
            const QImage image = controlstest::render(*field);
            // The border is a hairline at the left edge; the first stroke of the "W" comes after a gap.
            const int ink = firstInkColumn(image, 2, 0.2);
            // Also catches a field that painted no text, for which the column is -1.
            EXPECT_GE(ink, 5) << "editable " << editable;
            EXPECT_LE(ink, 10) << "editable " << editable;
        }
    }
}

// The placeholder keeps its set colour where it stands out (the dark fill) and takes the disabled text
// colour on the light fill, where the set colour would all but vanish; the painted word shows it.
TEST(ContactSearchFieldCell, PlaceholderReadsOnEitherFill)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        controlstest::AppearanceGuard appearance(dark);
        auto field = shown(std::make_unique<ContactSearchField>(), QSize(200, 22));
        // Read under the guard, so it is the fill of the appearance being tested.
        const QColor fill = namedColor("ControlViewType1FillColor");
        // From here on shown is a colour that hides the helper of the same name, so the field has
        // to be created before this line.
        const QColor shown = field->searchCell()->shownPlaceholderColor(fill);
        EXPECT_EQ(shown, dark ? field->searchCell()->placeholderColor() : namedColor("ControlViewType1FontDisableColor"));
        const QImage image = controlstest::render(*field);
        // The largest lightness difference from the fill, on a scale from 0 to 1, within the first
        // columns of the text area. A placeholder that was given the right colour but never
        // painted would leave it near 0.
        qreal strongest = 0;
        const QRectF area = field->searchTextRect();
        // Starts 2 columns in and leaves out 4 rows at the top and bottom, so that border pixels
        // are not taken for text.
        for (int x = int(area.left()) + 2; x < int(area.left()) + 40; ++x)
            for (int y = 4; y < image.height() - 4; ++y)
                strongest = qMax(strongest, qAbs(image.pixelColor(x, y).lightnessF() - fill.lightnessF()));
        EXPECT_GE(strongest, 0.3);
    }
}

TEST(HyperlinkTextField, LinkOverTwoLinesOpensOncePerClick)
{
    UrlCatcher catcher;
    // Sends https links to the catcher for the whole process, so no browser opens.
    QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
    // At 120 wide the link text has to wrap, which gives it more than one rectangle.
    auto field = shown(std::make_unique<HyperlinkTextField>(), QSize(120, 80));
    field->setHtml(QStringLiteral("See <a href=\"https://velmora.example/help\">the manual of the planner here</a> now."));
    QSignalSpy opened(field.get(), &HyperlinkTextField::linkOpened);

    const QList<HyperlinkTextField::HyperlinkInfo> infos = field->hyperlinkInfos();
    // Both entries are read by index below, so fewer than two must end the test here.
    ASSERT_GE(infos.size(), 2);
    // An equal start marks the two rectangles as parts of one link; the lower bottom edge puts the
    // second on a later line.
    EXPECT_EQ(infos[0].start, infos[1].start);
    EXPECT_LT(infos[0].rect.bottom(), infos[1].rect.bottom());
    EXPECT_EQ(field->cursorRects().size(), infos.size());

    // Clicks the second part, which must open the same address as the first would, and only once
    // although the link has several rectangles.
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, infos[1].rect.center().toPoint());
    EXPECT_EQ(opened.count(), 1);
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl(QStringLiteral("https://velmora.example/help"))});

    // A click on plain text opens nothing.
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, QPoint(2, int(infos[0].rect.center().y())));
    EXPECT_EQ(opened.count(), 1);
    // The handler is process-wide, so it is removed for the tests that run after this one.
    QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
}

TEST(HyperlinkTextField, WithoutLinksNoCursorRectsAndClicksDoNothing)
{
    auto field = shown(std::make_unique<HyperlinkTextField>(), QSize(200, 30));
    field->setHtml(QStringLiteral("Plain words"));
    QSignalSpy opened(field.get(), &HyperlinkTextField::linkOpened);
    // Cursor rectangles exist only for links, one for each entry of hyperlinkInfos, so plain text
    // has none.
    EXPECT_TRUE(field->cursorRects().isEmpty());
    QTest::mouseClick(field.get(), Qt::LeftButton, {}, QPoint(10, 8));
    EXPECT_EQ(opened.count(), 0);
}

#include "TextFieldsTest.moc"
