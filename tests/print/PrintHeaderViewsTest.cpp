/*
 * Drives the header tag chips, the picture text view and the accessory pane with mouse clicks,
 * grabbed pixels and mime data. The tag tests give two chips one pane as delegate, so that a click
 * on one can be seen to change the other and the pane's last selected tag. Chip colours are
 * compared with a pixel sampled earlier in the same test, not with fixed values. The widgets need
 * a QApplication to exist before a test runs.
 */
#include "print/PrintAccessories.h"
#include "print/PrintHeaderViews.h"
#include "print/PrintView.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

// The colour the chip's middle shows once drawn (the title does not cover it: it is one character).
QColor chipFill(TQPrintHeaderTagView &tag)
{
    return tag.grab().toImage().pixelColor(4, tag.height() / 2);
}

struct TagPair
{
    // Must stay declared before the chips: members are initialised in order, and both chips take
    // its address.
    PrintHeaderFooterAccessoryController pane;
    TQPrintHeaderTagView *first = new TQPrintHeaderTagView(&pane);
    TQPrintHeaderTagView *second = new TQPrintHeaderTagView(&pane);
    TagPair()
    {
        for (TQPrintHeaderTagView *tag : {first, second}) {
            tag->setDelegate(&pane);
            tag->resize(80, 22);
            tag->titleTextField()->setText(QStringLiteral("x"));
        }
        pane.resize(300, 300);
    }
};

TEST(PrintHeaderTagView, OnlyTheTagClickedLastStaysSelected)
{
    // The chips are given no positions and may overlap, which does not matter because QTest sends
    // each click straight to the widget named.
    TagPair tags;
    QTest::mouseClick(tags.first, Qt::LeftButton);
    EXPECT_TRUE(tags.first->isSelected());
    EXPECT_EQ(tags.pane.lastSelectedTag(), tags.first);

    QTest::mouseClick(tags.second, Qt::LeftButton);
    EXPECT_FALSE(tags.first->isSelected());
    EXPECT_TRUE(tags.second->isSelected());

    // A second click on the selected tag keeps it selected.
    QTest::mouseClick(tags.second, Qt::LeftButton);
    EXPECT_TRUE(tags.second->isSelected());
    EXPECT_EQ(tags.pane.lastSelectedTag(), tags.second);
}

TEST(PrintHeaderTagView, ADragEndsWithTheRestingColoursWhileTheTitleKeepsItsSelectedColour)
{
    TagPair tags;
    TQPrintHeaderTagView &tag = *tags.first;
    // Taken before the click, as the baseline for both later comparisons.
    const QColor resting = chipFill(tag);

    QTest::mouseClick(&tag, Qt::LeftButton);
    const QColor selected = chipFill(tag);
    const QColor selectedTitle = tag.titleTextField()->palette().color(QPalette::WindowText);
    EXPECT_NE(selected, resting);

    // Called directly, so no real drag has to run.
    tag.draggingSessionEnded();
    EXPECT_FALSE(tag.isSelected());
    EXPECT_FALSE(tag.isHighlighted());
    EXPECT_EQ(chipFill(tag), resting);
    EXPECT_EQ(tag.titleTextField()->palette().color(QPalette::WindowText), selectedTitle);
}

TEST(PrintHeaderTagView, ADragCarriesTheTitleAsPlainText)
{
    TQPrintHeaderTagView tag;
    tag.titleTextField()->setText(QStringLiteral("Page number"));
    // The caller owns the returned data.
    std::unique_ptr<QMimeData> data(tag.dragData());
    EXPECT_EQ(data->text(), QStringLiteral("Page number"));
    tag.resize(100, 20);
    // The snapshot is in device pixels: 200 by 40 at a ratio of 2.
    EXPECT_EQ(tag.snapshot().size(), QSize(100, 20) * tag.devicePixelRatioF());
}

TEST(PrintTextView, TakesDroppedPicturesButNeitherDropNorPasteInsertsAnything)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("p.png"));
    QImage(4, 4, QImage::Format_ARGB32).save(png);
    const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
    // Opening for writing creates an empty file, and the temporary closes it at the end of the
    // statement.
    QFile(pdf).open(QIODevice::WriteOnly);
    const QString text = dir.filePath(QStringLiteral("t.txt"));
    QFile file(text);
    file.open(QIODevice::WriteOnly);
    file.write("not a picture");
    file.close();

    struct Case
    {
        const char *name;
        QList<QUrl> urls;
        bool image;
        bool accepted;
    };
    const Case cases[] = {
        {"a picture file", {QUrl::fromLocalFile(png)}, false, true},
        {"a PDF file", {QUrl::fromLocalFile(pdf)}, false, false},
        {"a text file", {QUrl::fromLocalFile(text)}, false, false},
        {"picture data without a file", {}, true, false},
        {"nothing", {}, false, false},
    };
    for (const Case &c : cases) {
        QMimeData data;
        // An empty list set here would still add a URL format, so "nothing" would not be bare.
        if (!c.urls.isEmpty())
            data.setUrls(c.urls);
        if (c.image)
            data.setImageData(QImage(2, 2, QImage::Format_RGB32));
        EXPECT_EQ(TQPrintTextView::acceptsImage(&data), c.accepted) << c.name;
    }

    TQPrintTextView view;
    view.setPlainText(QStringLiteral("kept"));
    // On the heap because the clipboard takes ownership.
    auto *clip = new QMimeData;
    // Both a picture file and text are offered, so neither may be inserted by the paste.
    clip->setUrls({QUrl::fromLocalFile(png)});
    clip->setText(QStringLiteral("pasted"));
    QGuiApplication::clipboard()->setMimeData(clip);
    view.paste();
    EXPECT_EQ(view.toPlainText(), QStringLiteral("kept"));

    view.resize(120, 60);
    EXPECT_TRUE(view.pdfData().startsWith("%PDF"));
}

TEST(PrintAccessoryView, AClickOnThePaneEndsTheFieldsEditing)
{
    TQPrintAccessoryView pane;
    auto *field = new QLineEdit(&pane);
    field->setGeometry(0, 0, 100, 20);
    pane.resize(200, 200);
    pane.show();
    QApplication::setActiveWindow(&pane);
    field->setFocus();
    // Without this wait the last check would also pass if the field had never gained focus.
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 1000));
    // (150, 150) lies outside the field's 100 by 20 area.
    QTest::mouseClick(&pane, Qt::LeftButton, {}, QPoint(150, 150));
    EXPECT_FALSE(field->hasFocus());
}

} // namespace
