// What people read: menu titles as written, and the alert of a file that cannot be imported.

#include "../ShellFixture.h"

#include "app/startup/ShellPanels.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

using namespace shelltest;

namespace {

using TextsTest = ShellTest;

// Text decoded with the wrong character set: UTF-8 bytes read as Latin-1 or Windows-1252.
bool looksMisdecoded(const QString &text)
{
    // U+2026 is E2 80 A6 in UTF-8, which Windows-1252 shows as "â€¦", so the first two characters
    // give away a broken ellipsis, dash or curly quote. C3 and C2 are the lead bytes for U+0080 to
    // U+00FF: "é" (C3 A9) turns into "Ã©". U+FFFD is what a decoder puts in for bytes it cannot
    // read. A title that rightly contains "Ã" or "Â" would be reported too.
    return text.contains(QStringLiteral("â€")) || text.contains(QChar(0x00C3)) || text.contains(QChar(0x00C2))
        || text.contains(QChar(0xFFFD));
}

// Walks depth first, so the entries of a submenu come directly after its own title in one flat
// list.
QStringList menuTexts(QMenu *menu)
{
    QStringList texts;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator())
            continue;
        texts << action->text();
        if (action->menu())
            texts << menuTexts(action->menu());
    }
    return texts;
}

TEST_F(TextsTest, MenuTitlesShowAsWritten)
{
    MainWindowController *controller = openUntitled();
    ASSERT_NE(controller, nullptr);
    QStringList texts;
    QStringList fileMenu;
    for (QAction *top : controller->window()->menuBar()->actions()) {
        texts << top->text();
        if (top->menu()) {
            texts << menuTexts(top->menu());
            if (top->text() == QStringLiteral("&File"))
                fileMenu = menuTexts(top->menu());
        }
    }
    // Reaches actions that sit in no menu, and tooltips as well. Texts gathered twice do no harm,
    // as each is only checked for bad characters.
    for (QAction *action : controller->window()->findChildren<QAction *>())
        texts << action->text() << action->toolTip();
    // The match is exact in wording and order, so adding, renaming or moving a File entry means
    // changing this list. If no top-level title equals "&File", fileMenu stays empty and the
    // comparison fails.
    EXPECT_EQ(fileMenu, (QStringList{QStringLiteral("New"), QStringLiteral("Open\u2026"), QStringLiteral("Open Recent"),
                                     QStringLiteral("Clear Menu"), QStringLiteral("New From Template"),
                                     QStringLiteral("Close"), QStringLiteral("Save"), QStringLiteral("Save As\u2026"),
                                     QStringLiteral("Duplicate"), QStringLiteral("Revert to Saved\u2026"),
                                     QStringLiteral("Save as Template\u2026"), QStringLiteral("Reports\u2026"),
                                     QStringLiteral("Export\u2026"), QStringLiteral("Print Preview\u2026"),
                                     QStringLiteral("Print\u2026"), QStringLiteral("Quit")}));
    for (const QString &text : std::as_const(texts))
        EXPECT_FALSE(looksMisdecoded(text)) << text.toStdString();
}

// The real alert, not a stand-in: what is wrong and in which file up front, the import's log behind
// the details button.
TEST_F(TextsTest, AFailedImportSaysWhatIsWrongAndKeepsTheLogBehindDetails)
{
    delegate->setPanels(std::make_unique<ShellPanels>());
    const QString file = path(QStringLiteral("Broken plan.xml"));
    QFile broken(file);
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    // Name is closed by the Task end tag on the third line, which is where the parser's message
    // must point.
    broken.write("<Project xmlns=\"http://schemas.microsoft.com/project\">\n<Tasks>\n<Task><Name>A</Task>\n");
    broken.close();

    QString title;
    QString information;
    QString details;
    bool hasDetailsButton = false;
    bool seen = false;
    // The alert is modal: read it and close it from inside its own event loop.
    std::function<void()> inspect = [&] {
        // Null until a message box is the active modal widget, in which case the check runs again
        // 20 ms later.
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box) {
            QTimer::singleShot(20, inspect);
            return;
        }
        seen = true;
        title = box->text();
        information = box->informativeText();
        details = box->detailedText();
        // Qt gives the button it adds for detailed text the action role.
        for (QAbstractButton *button : box->buttons())
            hasDetailsButton = hasDetailsButton || box->buttonRole(button) == QMessageBox::ActionRole;
        // Ends the alert's event loop so that openDocument can return.
        box->accept();
    };
    // Queued before the call, because openDocument does not return while the alert is open.
    QTimer::singleShot(0, inspect);
    EXPECT_EQ(delegate->openDocument(file), nullptr);
    ASSERT_TRUE(seen);

    EXPECT_TRUE(title.contains(QStringLiteral("“Broken plan.xml”"))) << title.toStdString();
    EXPECT_TRUE(information.contains(QStringLiteral("Broken plan.xml"))) << information.toStdString();
    EXPECT_TRUE(information.contains(QStringLiteral("Line 3, column "))) << information.toStdString();
    EXPECT_TRUE(information.contains(QStringLiteral("Opening and ending tag mismatch."))) << information.toStdString();
    // Log lines belong in the details alone, so the same phrase is refused here and required
    // there.
    EXPECT_FALSE(information.contains(QStringLiteral("Importing XML (MSPDI) file"))) << information.toStdString();
    EXPECT_FALSE(information.contains(QStringLiteral("Process XML DOM"))) << information.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("Importing XML (MSPDI) file"))) << details.toStdString();
    EXPECT_TRUE(details.contains(QStringLiteral("Import FAILED."))) << details.toStdString();
    EXPECT_TRUE(hasDetailsButton);
    // A failed import leaves no window behind.
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}

} // namespace
