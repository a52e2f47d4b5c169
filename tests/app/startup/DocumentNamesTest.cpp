// One rule names a plan: the project's title is the document's name without its extension, and the
// window shows that name. An untitled window is "Untitled", a typed title or an imported file's
// title, numbered when another untitled window has it; a saved one is its package's name.
#include "../ShellFixture.h"

#include "app/exchange/ExportDialog.h"
#include "app/exchange/ExportFormats.h"
#include "app/menus/FileMenu.h"
#include "app/window/VLTabBarController.h"
#include "inspectors/ProjectInspectorController.h"
#include "model/Project.h"

#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

using namespace shelltest;

namespace {

class DocumentNamesTest : public ShellTest
{
protected:
    QString importFile(const QString &name, const QString &title)
    {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                 "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>%1</Title>"
                                 "<StartDate>2026-03-02T08:00:00</StartDate><FinishDate>2026-03-02T17:00:00</FinishDate>"
                                 "</Project>\n")
                      .arg(title)
                      .toUtf8());
        return file;
    }

    // What the person sees of a plan's name: the window's title, the inspector's title field, the
    // project's title.
    static QStringList names(MainWindowController *window)
    {
        ProjectInspectorController *pane = window->masterViewController()->projectInspectorController();
        return {window->window()->windowTitle().remove(QStringLiteral("[*]")), pane->textFieldTitleProject()->text(),
                window->document()->project()->title()};
    }
};

} // namespace

TEST_F(DocumentNamesTest, ImportedPlansAreNamedAfterTheirTitleAndToldApart)
{
    // Two files of one title, and an untitled window already open.
    openUntitled();
    VLDocument *first = delegate->openDocument(importFile(QStringLiteral("garden.xml"), QStringLiteral("Garden")));
    VLDocument *second = delegate->openDocument(importFile(QStringLiteral("copy.xml"), QStringLiteral("Garden")));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(names(delegate->windowControllerForDocument(first)), (QStringList{"Garden", "Garden", "Garden"}));
    EXPECT_EQ(names(delegate->windowControllerForDocument(second)), (QStringList{"Garden 2", "Garden 2", "Garden 2"}));
}

// A plan exported as XML and opened again while the plan it came from is open comes up numbered, whether
// that plan is saved under the name or only titled so.
TEST_F(DocumentNamesTest, AReimportedPlanIsNumberedWhileItsNameIsOpen)
{
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "saved" : "untitled");
        MainWindowController *window = openUntitled();
        window->masterViewController()->selectItem(VLTabBarController::ProjectTab);
        QLineEdit *title = window->masterViewController()->projectInspectorController()->textFieldTitleProject();
        title->setFocus();
        title->selectAll();
        QTest::keyClicks(title, QStringLiteral("OfficeMove"));
        QTest::keyClick(title, Qt::Key_Return);
        window->window()->setFocus();
        if (saved) {
            panels->saveAnswers = {path(QStringLiteral("OfficeMove"))};
            ASSERT_TRUE(delegate->saveDocumentAs(window));
            window->document()->waitForSave();
        }
        const QString name = saved ? QStringLiteral("OfficeMove.vpj") : QStringLiteral("OfficeMove");
        ASSERT_EQ(names(window), (QStringList{name, "OfficeMove", "OfficeMove"}));

        const QString xml = path(QStringLiteral("OfficeMove.xml"));
        panels->exportAnswers.push_back({xml, ExportFormats::MicrosoftProjectXML, ExportFormats::ChartAndOutline});
        window->fileMenu()->itemExport()->trigger();
        waitForBackgroundExports();
        ASSERT_TRUE(QFileInfo::exists(xml));

        panels->openAnswer = {xml};
        window->openAction()->trigger();
        ASSERT_EQ(delegate->windowControllers().size(), 2);
        MainWindowController *imported = delegate->windowControllers().back();
        ASSERT_NE(imported, window);
        EXPECT_EQ(names(imported), (QStringList{"OfficeMove 2", "OfficeMove 2", "OfficeMove 2"}));
        EXPECT_EQ(names(window), (QStringList{name, "OfficeMove", "OfficeMove"}));

        for (MainWindowController *open : {imported, window}) {
            panels->reviewAnswers = {ShellPanels::Review::Discard};
            open->window()->close();
            flushDeletes();
        }
        QFile::remove(xml);
    }
}

TEST_F(DocumentNamesTest, SavingUnderANameNamesTheProjectAfterItsPackage)
{
    MainWindowController *window = openUntitled();
    ProjectInspectorController *pane = window->masterViewController()->projectInspectorController();
    window->masterViewController()->selectItem(VLTabBarController::ProjectTab);
    QLineEdit *title = pane->textFieldTitleProject();
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Garden Office"));
    QTest::keyClick(title, Qt::Key_Return);
    window->window()->setFocus();
    EXPECT_EQ(names(window), (QStringList{"Garden Office", "Garden Office", "Garden Office"}));

    // The save panel proposes the name; the person types another.
    panels->saveAnswers = {path(QStringLiteral("garden"))};
    ASSERT_TRUE(delegate->saveDocumentAs(window));
    EXPECT_EQ(names(window), (QStringList{"garden.vpj", "garden", "garden"}));

    // Opened again, it is named the same way.
    const QString package = window->document()->fileURL();
    panels->reviewAnswers = {ShellPanels::Review::Discard};
    window->window()->close();
    flushDeletes();
    VLDocument *again = delegate->openDocument(package);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(names(delegate->windowControllerForDocument(again)), (QStringList{"garden.vpj", "garden", "garden"}));
}

// A save under another name while the title field only holds the focus shows the new name there, and
// leaving the field then keeps the package's new name; a title being typed stays as typed.
TEST_F(DocumentNamesTest, SavingUnderANameWhileTheTitleFieldHasTheFocusShowsTheNewName)
{
    MainWindowController *window = openUntitled();
    window->window()->show();
    window->window()->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window->window()));
    window->masterViewController()->selectItem(VLTabBarController::ProjectTab);
    ProjectInspectorController *pane = window->masterViewController()->projectInspectorController();
    QLineEdit *title = pane->textFieldTitleProject();
    panels->saveAnswers = {path(QStringLiteral("garden"))};
    ASSERT_TRUE(delegate->saveDocumentAs(window));
    window->document()->waitForSave();

    title->setFocus();
    QCoreApplication::processEvents();
    ASSERT_TRUE(title->hasFocus());
    panels->saveAnswers = {path(QStringLiteral("orchard"))};
    ASSERT_TRUE(delegate->saveDocumentAs(window));
    window->document()->waitForSave();
    QCoreApplication::processEvents();
    ASSERT_TRUE(title->hasFocus());
    EXPECT_EQ(names(window), (QStringList{"orchard.vpj", "orchard", "orchard"}));

    window->window()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(names(window), (QStringList{"orchard.vpj", "orchard", "orchard"}));
    EXPECT_EQ(QFileInfo(window->document()->fileURL()).fileName(), QStringLiteral("orchard.vpj"));
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char(' ')).toStdString();

    // Typed and not yet left: the typing stays, and leaving renames as asked.
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("meadow"));
    panels->saveAnswers = {path(QStringLiteral("field"))};
    ASSERT_TRUE(delegate->saveDocumentAs(window));
    window->document()->waitForSave();
    QCoreApplication::processEvents();
    EXPECT_EQ(title->text(), QStringLiteral("meadow"));
    window->window()->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(names(window), (QStringList{"meadow.vpj", "meadow", "meadow"}));
}
