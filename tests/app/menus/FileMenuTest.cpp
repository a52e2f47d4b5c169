// The File menu of a document window, driven through its own actions: Duplicate, Revert, Save as
// Template, New From Template and the template preferences window.
#include "app/menus/FileMenu.h"
#include "app/startup/ShellApplicationInfo.h"
#include "app/exchange/TemplateWindows.h"
#include "app/menus/WindowCommands.h"
#include "chart/rows/ChartRowKeeper.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/ProjectViewController.h"
#include "document/TemplateManager.h"
#include "print/PrintFixture.h"
#include "model/TaskProtocol.h"
#include "../ShellFixture.h"
#include "platform/DiskWrite.h"
#include "platform/UserDefaults.h"
#include "testsupport/FullDisk.h"

#include <QAction>
#include <QDir>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iostream>

#include <sys/stat.h>
#include <unistd.h>

#include "ui/controls/ButtonMenu.h"
#include "ui/controls/ExpandedView.h"

namespace {

using namespace shelltest;

// Fixture for driving the File menu against a throwaway directory. A test queues its answers in
// panels, triggers a menu action, then reads back what panels recorded: names proposed, questions
// asked, alerts shown. One alert adds two strings, its title and then its text, so a single
// message makes alerts.size() 2.
class FileMenuTest : public ShellTest
{
protected:
    // The base goes first because the lines below use its dir and delegate. Tests that trash or
    // save a template rely on both redirections made here.
    void SetUp() override
    {
        ShellTest::SetUp();
        // The Trash of this run, not of the person running the tests.
        m_dataHome = qgetenv("XDG_DATA_HOME");
        // The folder exists before the variable names it. Trashed packages are later looked for
        // under data/Trash/files, which follows from this location.
        QDir().mkpath(dir.filePath(QStringLiteral("data")));
        qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("data")).toUtf8());
        // Templates the tests save land in a Support folder of the test's own directory, so every
        // test starts without templates left by another. The delegate takes over ownership of the
        // manager.
        delegate->applicationInfo()->setTemplateManager(std::make_unique<TemplateManager>(path(QStringLiteral("Support"))));
    }
    void TearDown() override
    {
        // The base is torn down while XDG_DATA_HOME still points into the test directory, so
        // nothing done during closing reaches the real data folder.
        ShellTest::TearDown();
        // qgetenv gives an empty array both for an unset variable and for an empty one, so either
        // case ends as unset. The XDG rules treat the two alike.
        if (m_dataHome.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", m_dataHome);
    }

    // Writes a generated plan of count tasks to the test directory, then opens it through the
    // delegate as a user's open would, which also puts it first in Open Recent. A failed save is
    // an EXPECT because ASSERT cannot return from a function with a result, so callers check the
    // returned pointer themselves. An existing file of that name is saved over.
    MainWindowController *openPlan(int count, const QString &name = QStringLiteral("Plan.vpj"))
    {
        auto plan = printtest::makePlan(count);
        EXPECT_TRUE(plan->saveToURL(path(name)));
        return delegate->windowControllerForDocument(delegate->openDocument(path(name)));
    }

    // Flattens a menu into strings in display order. Separators become "-", so a comparison checks
    // their position as well as the items.
    static QStringList titles(QMenu *menu)
    {
        QStringList result;
        for (QAction *action : menu->actions())
            result.append(action->isSeparator() ? QStringLiteral("-") : action->text());
        return result;
    }

    // Matches the raw action text exactly, doubled ampersands included, and takes the first of
    // several equal titles. Null comes back when nothing matches, and the tests trigger the result
    // directly, so the title must be one the menu holds at that moment.
    static QAction *item(QMenu *menu, const QString &title)
    {
        for (QAction *action : menu->actions())
            if (action->text() == title)
                return action;
        return nullptr;
    }

    // Takes whichever task the container yields first, which is enough to recognise one plan
    // before and after an action. The project must hold at least one task, since begin() is
    // dereferenced.
    static QString firstTaskTitle(VLDocument *document)
    {
        const Project *project = document->project();
        return project->taskFromID(project->allTasks().begin()->first)->title();
    }

    // XDG_DATA_HOME as it was before SetUp, kept until TearDown puts it back.
    QByteArray m_dataHome;
};

// No aboutToShow is emitted here, so shortcuts and enabled states must be in place from the menu's
// construction. An action disabled until the menu opens would leave its shortcut dead.
TEST_F(FileMenuTest, TheDocumentCommandsAreReadyBeforeTheMenuFirstOpens)
{
    MainWindowController *controller = openUntitled();
    MenuFile *menu = controller->fileMenu();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->itemSaveAs()->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    EXPECT_EQ(menu->itemExport()->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_E));
    // Reached by its shortcut without the menu ever opening.
    EXPECT_TRUE(menu->itemExport()->isEnabled());
    EXPECT_TRUE(menu->itemSaveAsTemplate()->isEnabled());
    // Nothing saved to go back to.
    menu->validateItems();
    // An untitled document has no file, so Revert must be off once validateItems has looked at it.
    EXPECT_FALSE(menu->itemRevertTo()->isEnabled());
}

// A duplicate is a separate project in a second window, without a file and marked as edited. The
// original must keep its tasks and stay unedited throughout.
TEST_F(FileMenuTest, DuplicateOpensAnEditedUntitledCopyAndLeavesTheOriginal)
{
    MainWindowController *controller = openPlan(4);
    ASSERT_TRUE(controller);
    VLDocument *original = controller->document();
    controller->fileMenu()->itemDuplicateDocument()->trigger();
    // Checked before last() is used: without a second window, last() would hand back the original
    // and the comparisons below would mean nothing.
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    VLDocument *copy = delegate->windowControllers().last()->document();
    ASSERT_NE(copy, original);
    EXPECT_EQ(copy->displayName(), "Plan copy");
    EXPECT_TRUE(copy->fileURL().isEmpty());
    // The copied content exists in no file yet, so the copy has to count as edited. Contrast a
    // document made from a template, which starts unedited.
    EXPECT_TRUE(copy->isDocumentEdited());
    EXPECT_EQ(copy->project()->allTasks().size(), original->project()->allTasks().size());
    // Equal task counts with different project objects show a real copy. A shared project would
    // let the title change below show up in the original.
    EXPECT_NE(copy->project(), original->project());
    // Edits of the copy stay in the copy.
    copy->project()->taskFromID(copy->project()->allTasks().begin()->first)->setTitle(QStringLiteral("Only in the copy"));
    EXPECT_NE(firstTaskTitle(original), "Only in the copy");
    EXPECT_FALSE(original->isDocumentEdited());
}

// Reverting is tried twice on one edited plan, first refused and then accepted. The refusal must
// leave the edit alone, and the acceptance must bring back the title stored in the file.
TEST_F(FileMenuTest, RevertAsksThenShowsTheSavedPlanInPlaceOfTheEditedOne)
{
    MainWindowController *controller = openPlan(4);
    ASSERT_TRUE(controller);
    VLDocument *document = controller->document();
    const QString saved = firstTaskTitle(document);
    document->project()->taskFromID(document->project()->allTasks().begin()->first)->setTitle(QStringLiteral("Unsaved"));
    // The title was set straight on the task, so the document is told of the change explicitly.
    document->updateChangeCount(VLDocument::kChangeDone);
    // Brings the item states up to date without opening the menu.
    controller->fileMenu()->validateItems();
    ASSERT_TRUE(controller->fileMenu()->itemRevertTo()->isEnabled());

    // The question is answered with no: it is still counted, but the unsaved title stays.
    panels->revertAnswer = false;
    controller->fileMenu()->itemRevertTo()->trigger();
    EXPECT_EQ(panels->revertQuestions, 1);
    EXPECT_EQ(firstTaskTitle(document), "Unsaved");

    panels->revertAnswer = true;
    controller->fileMenu()->itemRevertTo()->trigger();
    // Lets the replaced window and its document go before the windows are counted. The controller
    // and document pointers from above must not be used after this, which is why the reverted
    // document is fetched from the delegate again.
    flushDeletes();
    ASSERT_EQ(delegate->windowControllers().size(), 1);
    VLDocument *reverted = delegate->windowControllers().constFirst()->document();
    EXPECT_EQ(firstTaskTitle(reverted), saved);
    EXPECT_FALSE(reverted->isDocumentEdited());
    EXPECT_EQ(QFileInfo(reverted->fileURL()).fileName(), "Plan.vpj");
    EXPECT_TRUE(panels->reviewedNames.isEmpty()) << "reverting asks once, not again on closing";
    // The file itself was not touched by the thrown-away edits.
    VLDocument onDisk;
    // A separate document reads the package afresh, so the result does not depend on anything the
    // open window holds in memory.
    ASSERT_TRUE(onDisk.readFromURL(path(QStringLiteral("Plan.vpj"))));
    EXPECT_EQ(firstTaskTitle(&onDisk), saved);
}

// Follows one template through its life: saved from a plan, used for a new document, renamed,
// moved to the Trash. The steps build on each other, so their order matters: "Weekly plan" must
// exist before the submenu lists it, and "Monthly plan" comes from renaming it.
TEST_F(FileMenuTest, ATemplateIsSavedUsedRenamedAndRemoved)
{
    MainWindowController *controller = openPlan(6);
    ASSERT_TRUE(controller);
    VLDocument *document = controller->document();
    TemplateManager *manager = delegate->templateManager();

    // Cancelled: nothing happens.
    controller->fileMenu()->itemSaveAsTemplate()->trigger();
    // No answer was queued, which the fake panel treats as a cancel. The proposal is recorded all
    // the same and is the document's name without its extension.
    EXPECT_EQ(panels->templateNameProposals, QStringList{"Plan"});
    EXPECT_FALSE(manager->allTemplates().contains("Plan.vpj"));

    panels->templateNameAnswers = {QStringLiteral("Weekly plan")};
    controller->fileMenu()->itemSaveAsTemplate()->trigger();
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(' ').toStdString();
    // The typed name gains the .vpj extension, and a package is a folder on disk, hence isDir
    // below.
    const QString templatePackage = QDir(manager->urlTemplateDirectory()).filePath(QStringLiteral("Weekly plan.vpj"));
    EXPECT_TRUE(QFileInfo(templatePackage).isDir());
    // Canonical paths resolve symbolic links, so two spellings of the same folder still compare
    // equal.
    EXPECT_EQ(QFileInfo(document->fileURL()).canonicalFilePath(), QFileInfo(templatePackage).canonicalFilePath());
    // It now works on the template: named after it, and saving there asks nothing.
    EXPECT_EQ(document->displayName(), "Weekly plan.vpj");
    EXPECT_TRUE(controller->window()->windowTitle().startsWith("Weekly plan.vpj"));
    // The document must have taken the new package's state on disk as its own. If it still
    // compared against the old one, the save below would ask about a change made by somebody else.
    EXPECT_FALSE(document->packageChangedOnDisk());
    document->updateChangeCount(VLDocument::kChangeDone);
    controller->saveAction()->trigger();
    // The save may still be running when trigger returns, so the edited flag is read only after it
    // has finished.
    document->waitForSave();
    EXPECT_EQ(panels->diskChangeQuestions, 0);
    EXPECT_FALSE(document->isDocumentEdited());

    // A built-in name is refused with a message.
    panels->templateNameAnswers = {QStringLiteral("Software Development")};
    controller->fileMenu()->itemSaveAsTemplate()->trigger();
    // Two strings, title and text, are one refusal. They are cleared next so that the later
    // isEmpty check sees only what renaming and trashing report.
    EXPECT_EQ(panels->alerts.size(), 2);
    panels->alerts.clear();

    SubMenuNewFromTemplate *submenu = controller->fileMenu()->subMenuNewFromTemplate();
    submenu->settingsTemplates();
    // settingsTemplates fills the submenu. Templates are titled without their extension, and the
    // user's own stands beside the two built-in ones, before the separator.
    EXPECT_EQ(titles(submenu), (QStringList{"Cycle Six Sigma", "Software Development", "Weekly plan", "-",
                                            "Template Preferences"}));
    item(submenu, QStringLiteral("Weekly plan"))->trigger();
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    VLDocument *fromTemplate = delegate->windowControllers().last()->document();
    // Without a file of its own, the new document cannot be saved over the template by a plain
    // Save.
    EXPECT_TRUE(fromTemplate->fileURL().isEmpty());
    EXPECT_FALSE(fromTemplate->isDocumentEdited());
    EXPECT_EQ(fromTemplate->project()->allTasks().size(), document->project()->allTasks().size());

    TemplatePreferencesWindowController *window = delegate->showTemplatePreferences();
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), "Templates Preferences");
    TemplatePreferencesViewController *list = window->viewController();
    // selectTemplate takes the title without extension, while dataSource lists package names with
    // it.
    ASSERT_TRUE(list->selectTemplate(QStringLiteral("Weekly plan")));
    panels->templateNameAnswers = {QStringLiteral("Monthly plan")};
    list->menuItemRename()->trigger();
    // Renaming proposes the current name, whereas copying a built-in template proposes a new one.
    EXPECT_EQ(panels->templateNameProposals.last(), "Weekly plan");
    EXPECT_TRUE(list->dataSource().contains("Monthly plan.vpj"));
    EXPECT_FALSE(list->dataSource().contains("Weekly plan.vpj"));

    // The renamed template is selected again under its new title, so the Trash command acts on a
    // known row.
    ASSERT_TRUE(list->selectTemplate(QStringLiteral("Monthly plan")));
    list->menuItemMoveToTrash()->trigger();
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(' ').toStdString();
    EXPECT_FALSE(manager->allTemplates().contains("Monthly plan.vpj"));
    EXPECT_FALSE(list->dataSource().contains("Monthly plan.vpj"));
    // The Trash keeps the whole package folder under its own name, inside the data folder that
    // SetUp chose.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("data/Trash/files/Monthly plan.vpj"))).isDir());
    window->close();
}

// Opening the preferences window from the submenu switches off the templates and the preferences
// item itself; closing the window brings them back. The states are read after settingsTemplates,
// which stands in for the menu being opened.
TEST_F(FileMenuTest, TheSubmenuIsDisabledWhileThePreferencesWindowIsShown)
{
    MainWindowController *controller = openUntitled();
    SubMenuNewFromTemplate *submenu = controller->fileMenu()->subMenuNewFromTemplate();
    // Separators are skipped, so the three values are the two built-in templates followed by
    // Template Preferences.
    auto enabledStates = [submenu] {
        QList<bool> states;
        for (QAction *action : submenu->actions())
            if (!action->isSeparator())
                states.append(action->isEnabled());
        return states;
    };
    submenu->settingsTemplates();
    EXPECT_EQ(enabledStates(), (QList<bool>{true, true, true}));
    item(submenu, QStringLiteral("Template Preferences"))->trigger();
    TemplatePreferencesWindowController *window = delegate->templatePreferencesWindowController();
    ASSERT_TRUE(window && window->isVisible());
    submenu->settingsTemplates();
    EXPECT_EQ(enabledStates(), (QList<bool>{false, false, false}));
    window->close();
    // Closing may leave the window to a deferred delete, so it is flushed before the submenu looks
    // whether the window is still there.
    flushDeletes();
    submenu->settingsTemplates();
    EXPECT_EQ(enabledStates(), (QList<bool>{true, true, true}));
}

// A built-in template can be copied but not edited, renamed or trashed in place. Copies are
// numbered with the first free number.
TEST_F(FileMenuTest, BuiltInTemplatesOfferOnlyAnEditedCopyUnderAFreeName)
{
    openUntitled();
    TemplatePreferencesWindowController *window = delegate->showTemplatePreferences();
    TemplatePreferencesViewController *list = window->viewController();
    // The "built in" mark belongs to the displayed text. Selection by title and the package names
    // do without it.
    EXPECT_EQ(list->tableTemplates()->model()->index(0, 0).data().toString(), "Cycle Six Sigma - built in");
    // Nothing selected: nothing to do.
    list->tableTemplates()->clearSelection();
    for (QAction *action : {list->menuItemEdit(), list->menuItemEdit_a_Copy(), list->menuItemRename(), list->menuItemMoveToTrash()})
        EXPECT_FALSE(action->isEnabled()) << action->text().toStdString();

    ASSERT_TRUE(list->selectTemplate(QStringLiteral("Software Development")));
    EXPECT_FALSE(list->menuItemEdit()->isEnabled());
    EXPECT_TRUE(list->menuItemEdit_a_Copy()->isEnabled());
    EXPECT_FALSE(list->menuItemRename()->isEnabled());
    EXPECT_FALSE(list->menuItemMoveToTrash()->isEnabled());

    panels->templateNameAnswers = {QStringLiteral("Software Development 1")};
    list->menuItemEdit_a_Copy()->trigger();
    // The proposal is the source name plus the first free number: no copy exists yet, so it is 1.
    EXPECT_EQ(panels->templateNameProposals.last(), "Software Development 1");
    EXPECT_TRUE(delegate->templateManager()->allTemplates().contains("Software Development 1.vpj"));
    // The copy opens as an ordinary document on its file, and the list goes.
    VLDocument *opened = delegate->windowControllers().last()->document();
    // The copy has a file URL, unlike a document made through New From Template, because here it
    // is the template itself that gets edited.
    EXPECT_EQ(QFileInfo(opened->fileURL()).fileName(), "Software Development 1.vpj");
    EXPECT_FALSE(window->isVisible());
    flushDeletes();

    // The earlier window was closed and flushed, so the old pointer is replaced before anything
    // else is asked of it.
    window = delegate->showTemplatePreferences();
    ASSERT_TRUE(window->viewController()->selectTemplate(QStringLiteral("Software Development")));
    // A name taken already is made free.
    panels->templateNameAnswers = {QStringLiteral("Software Development 1")};
    window->viewController()->menuItemEdit_a_Copy()->trigger();
    // "Software Development 1" exists by now, so 2 is proposed. The queued answer still says 1,
    // which is taken, and the copy ends up as 2 as well.
    EXPECT_EQ(panels->templateNameProposals.last(), "Software Development 2");
    EXPECT_TRUE(delegate->templateManager()->allTemplates().contains("Software Development 2.vpj"));
}

// The list's own keys and look: Delete moves the selected template to the Trash, a built-in one stays, and
// Delete with nothing selected beeps; the selected row is flat light grey.
TEST_F(FileMenuTest, TheTemplateListDeletesWithItsKeyAndShowsTheSelectionGrey)
{
    openUntitled();
    TemplateManager *manager = delegate->templateManager();
    auto plan = printtest::makePlan(2);
    // The package is written straight into the template folder before the window is built, so the
    // list finds it when it first loads.
    ASSERT_TRUE(plan->saveToURL(QDir(manager->urlTemplateDirectory()).filePath(QStringLiteral("Own plan.vpj"))));
    TemplatePreferencesWindowController *window = delegate->showTemplatePreferences();
    ASSERT_TRUE(window);
    TemplatePreferencesViewController *list = window->viewController();
    TableViewExtended *table = list->tableTemplates();
    ASSERT_TRUE(list->dataSource().contains("Own plan.vpj"));
    table->setFocus();

    ASSERT_TRUE(list->selectTemplate(QStringLiteral("Software Development")));
    QTest::keyClick(table, Qt::Key_Delete);
    // A built-in template survives the key silently: the beep count checked further down covers
    // this key press too.
    EXPECT_TRUE(manager->allTemplates().contains("Software Development.vpj"));

    ASSERT_TRUE(list->selectTemplate(QStringLiteral("Own plan")));
    // Rows follow the order of dataSource, so an index in the list can be used as the table row.
    const int row = int(list->dataSource().indexOf("Own plan.vpj"));
    // visualRect is in viewport coordinates, which is why the viewport is grabbed and not the
    // table with its frame. The rectangle is used as image pixels directly, which assumes one
    // image pixel per logical pixel.
    const QRect rowRect = table->visualRect(table->model()->index(row, 0));
    const QImage image = table->viewport()->grab().toImage();
    // Sampled four pixels in from the right edge at mid height, inside the row. An exact colour
    // matches only if the selection is painted flat, with no gradient or style tint there.
    EXPECT_EQ(image.pixelColor(rowRect.right() - 4, rowRect.center().y()), QColor(220, 220, 220));

    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(' ').toStdString();
    EXPECT_FALSE(manager->allTemplates().contains("Own plan.vpj"));
    EXPECT_FALSE(list->dataSource().contains("Own plan.vpj"));
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("data/Trash/files/Own plan.vpj"))).isDir());
    // Neither Delete so far may have beeped: one hit a built-in template, the other removed the
    // user's own.
    EXPECT_EQ(table->beeps(), 0);

    table->clearSelection();
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(table->beeps(), 1);
    // The two built-in templates are what is left.
    EXPECT_EQ(list->dataSource().size(), 2);
    window->close();
}

// The list's Settings button is a menu button: its arrow and its body both pop the four commands up.
TEST_F(FileMenuTest, TheTemplateSettingsButtonPopsItsMenuFromArrowAndBody)
{
    openUntitled();
    TemplatePreferencesWindowController *window = delegate->showTemplatePreferences();
    ASSERT_TRUE(window);
    ButtonMenu *settings = window->viewController()->buttonSettings();
    ASSERT_NE(settings, nullptr);
    QMenu *menu = settings->buttonMenu();
    ASSERT_NE(menu, nullptr);
    // The lists compare action pointers and their order, so the button has to show the
    // controller's own actions. Separate copies would miss the enabled states kept on those.
    EXPECT_EQ(menu->actions(), (QList<QAction *>{window->viewController()->menuItemEdit(),
                                                 window->viewController()->menuItemEdit_a_Copy(),
                                                 window->viewController()->menuItemRename(),
                                                 window->viewController()->menuItemMoveToTrash()}));
    EXPECT_TRUE(settings->bottomButton()->isVisible());
    QTest::mouseClick(settings->bottomButton(), Qt::LeftButton);
    EXPECT_TRUE(menu->isVisible());
    // Hidden again so that the next visibility check can succeed only through the click on the
    // button's body.
    menu->hide();
    settings->click();
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
    window->close();
}

// Checks the order of Open Recent, its survival across a restart, a missing file and Clear Menu,
// in one run. Later expectations depend on the order of the earlier opens.
TEST_F(FileMenuTest, OpenRecentListsWhatWasOpenedAndSavedAcrossARestart)
{
    auto plan = printtest::makePlan(3);
    ASSERT_TRUE(plan->saveToURL(path(QStringLiteral("Archived.vpj"))));
    ASSERT_TRUE(plan->save_VPJZ_Format(path(QStringLiteral("Plan.vpjz"))));
    // Opened: a package, then an archive; saved: an untitled plan. Opening one again moves it up.
    ASSERT_TRUE(openPlan(3, QStringLiteral("First.vpj")));
    // Opening an archive asks where to unpack it, so the answer must be queued before
    // openDocument.
    panels->unpackAnswer = path(QStringLiteral("Unpacked.vpj"));
    ASSERT_TRUE(delegate->openDocument(path(QStringLiteral("Plan.vpjz"))));
    // The answer has no extension; the saved file, and so the list entry, gets .vpj.
    panels->saveAnswers = {path(QStringLiteral("Saved"))};
    ASSERT_TRUE(delegate->saveDocument(openUntitled()));
    ASSERT_TRUE(delegate->openDocument(path(QStringLiteral("First.vpj"))));

    // A new run: new windows, the settings read again from their file.
    delegate.reset();
    flushDeletes();
    // Naming the standard file again, even the same one, makes the settings come from disk.
    // Without it the list could be right merely because it was still in memory.
    UserDefaults::setStandardFileForTesting(dir.filePath(QStringLiteral("settings.ini")));
    // The new delegate starts after the settings were reloaded, so its windows see what the file
    // holds.
    startAgain();
    MainWindowController *controller = openUntitled();
    SubMenuOpenRecent *recent = controller->fileMenu()->subMenuOpenRecent();
    ASSERT_TRUE(recent);
    EXPECT_TRUE(controller->fileMenu()->actions().contains(recent->menuAction()));
    // Emitting aboutToShow fills the submenu as opening it would.
    emit recent->aboutToShow();
    // Traced newest first: First; then Plan.vpjz, First; then Saved, Plan.vpjz, First; opening
    // First again gives First, Saved, Plan.vpjz with no duplicate. The archive is listed under its
    // own path, not the place it was unpacked to.
    EXPECT_EQ(recent->recentPaths(), (QStringList{path(QStringLiteral("First.vpj")), path(QStringLiteral("Saved.vpj")),
                                                  path(QStringLiteral("Plan.vpjz"))}));
    EXPECT_EQ(titles(recent), (QStringList{"First.vpj", "Saved.vpj", "Plan.vpjz", "-", "Clear Menu"}));

    // Chosen: opened in a window of its own, and first in the list.
    panels->unpackAnswer = path(QStringLiteral("Unpacked again.vpj"));
    item(recent, QStringLiteral("Plan.vpjz"))->trigger();
    // The window works on the unpacked package, while the recent entry stays the archive that was
    // chosen.
    EXPECT_EQ(delegate->windowControllers().last()->document()->fileURL(), path(QStringLiteral("Unpacked again.vpj")));
    emit recent->aboutToShow();
    EXPECT_EQ(recent->recentPaths().first(), path(QStringLiteral("Plan.vpjz")));

    // Gone from the disk: it leaves the list, and the alert says so.
    ASSERT_TRUE(QDir(path(QStringLiteral("Saved.vpj"))).removeRecursively());
    // Counted just before the trigger, since the number of windows is what must not change.
    const qsizetype windows = delegate->windowControllers().size();
    item(recent, QStringLiteral("Saved.vpj"))->trigger();
    EXPECT_EQ(delegate->windowControllers().size(), windows);
    // One message: the title names the file and the text gives its full path.
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_TRUE(panels->alerts.at(0).contains(QStringLiteral("Saved.vpj")));
    EXPECT_TRUE(panels->alerts.at(1).contains(path(QStringLiteral("Saved.vpj"))));
    emit recent->aboutToShow();
    // With Saved.vpj gone, the rest keep their order, Plan.vpjz first because it was chosen last.
    EXPECT_EQ(titles(recent), (QStringList{"Plan.vpjz", "First.vpj", "-", "Clear Menu"}));

    // Clear Menu empties it for every window and the next run.
    recent->itemClearMenu()->trigger();
    // Reloading from the file shows that the emptied list was written and not just cleared in
    // memory.
    UserDefaults::setStandardFileForTesting(dir.filePath(QStringLiteral("settings.ini")));
    MainWindowController *other = openUntitled();
    emit other->fileMenu()->subMenuOpenRecent()->aboutToShow();
    // With no entries the separator goes too, and Clear Menu stays behind disabled.
    EXPECT_EQ(titles(other->fileMenu()->subMenuOpenRecent()), QStringList{"Clear Menu"});
    EXPECT_FALSE(other->fileMenu()->subMenuOpenRecent()->itemClearMenu()->isEnabled());
}

// Saving the document that is already the newest entry leaves the list, and so the settings file, as
// they are: a save costs no write of the settings. Another document saved still goes first.
TEST_F(FileMenuTest, SavingTheNewestRecentDocumentAgainWritesNoSettings)
{
    MainWindowController *first = openPlan(3, QStringLiteral("First.vpj"));
    ASSERT_TRUE(first);
    const QString settingsFile = dir.filePath(QStringLiteral("settings.ini"));
    ASSERT_TRUE(QFile::exists(settingsFile));
    // The file is deleted to serve as a probe: any write of the settings would create it again, so
    // its absence after the save proves that none took place.
    ASSERT_TRUE(QFile::remove(settingsFile));
    first->document()->project()->setNotes(QStringLiteral("edited"));
    first->document()->updateChangeCount(VLDocument::kChangeDone);
    ASSERT_TRUE(delegate->saveDocument(first));
    EXPECT_FALSE(first->document()->isDocumentEdited());
    EXPECT_FALSE(QFile::exists(settingsFile));

    MainWindowController *second = openPlan(2, QStringLiteral("Second.vpj"));
    ASSERT_TRUE(second);
    // Opening Second made the list Second, First. Saving First therefore changes it to First,
    // Second and has to be written.
    ASSERT_TRUE(delegate->saveDocument(first));
    EXPECT_TRUE(QFile::exists(settingsFile));
    // A separate UserDefaults on the same path reads what is on disk, not the running program's
    // copy.
    UserDefaults reread(settingsFile);
    EXPECT_EQ(reread.objectForKey(QStringLiteral("RecentDocuments")).toStringList(),
              (QStringList{path(QStringLiteral("First.vpj")), path(QStringLiteral("Second.vpj"))}));
}

// A settings file listing far more entries than the menu keeps (written by hand, or by another
// program): Open Recent shows the newest ten, and the next document opened keeps the list at ten.
TEST_F(FileMenuTest, OpenRecentShowsTheNewestTenWhateverTheSettingsHold)
{
    QStringList stored;
    for (int i = 0; i < 10000; ++i)
        stored.append(path(QStringLiteral("Plan %1.vpj").arg(i)));
    // Position 0 is the newest entry, so "Plan 0.vpj" should come out on top.
    UserDefaults::standardUserDefaults().setObject(stored, QStringLiteral("RecentDocuments"));
    // The long list is written out and then read back from the file, so the submenu meets it the
    // way a new run would.
    ASSERT_TRUE(UserDefaults::standardUserDefaults().synchronize());
    UserDefaults::setStandardFileForTesting(dir.filePath(QStringLiteral("settings.ini")));

    MainWindowController *controller = openUntitled();
    SubMenuOpenRecent *recent = controller->fileMenu()->subMenuOpenRecent();
    emit recent->aboutToShow();
    EXPECT_EQ(recent->recentPaths(), stored.mid(0, 10));
    const QStringList shown = titles(recent);
    // Ten entries, a separator and Clear Menu make 12; positions 0 to 9 are the documents.
    ASSERT_EQ(shown.size(), 12);
    EXPECT_EQ(shown.first(), "Plan 0.vpj");
    EXPECT_EQ(shown.at(9), "Plan 9.vpj");
    EXPECT_EQ(shown.mid(10), (QStringList{"-", "Clear Menu"}));

    ASSERT_TRUE(openPlan(2, QStringLiteral("Newest.vpj")));
    UserDefaults reread(dir.filePath(QStringLiteral("settings.ini")));
    const QStringList written = reread.objectForKey(QStringLiteral("RecentDocuments")).toStringList();
    // Newest goes in front and the list is cut to ten: Newest plus Plan 0 to Plan 8. Plan 9 and
    // everything after it drop out of the file.
    ASSERT_EQ(written.size(), 10);
    EXPECT_EQ(written.first(), path(QStringLiteral("Newest.vpj")));
    EXPECT_EQ(written.last(), path(QStringLiteral("Plan 8.vpj")));
}

// The settings are read whole at the start. A file far larger than the program writes (a value of
// megabytes put there by hand or by another program) is moved aside unread and the settings start
// afresh; one of a sane size is read as it is.
TEST_F(FileMenuTest, ASettingsFileTooLargeToReadIsSetAsideAndTheSettingsStartAfresh)
{
    const QString settings = dir.filePath(QStringLiteral("settings.ini"));
    const QString aside = settings + QStringLiteral(".set-aside");
    const QString listed = path(QStringLiteral("Listed.vpj"));
    // Returns a function that writes the settings file with a filler of the given size. The inner
    // lambda captures by value because it runs after withFiller has returned and its parameter is
    // gone.
    const auto withFiller = [&](qsizetype bytes) {
        return [=] {
            QFile file(settings);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                return false;
            // The recent entry is valid in both rows, so whether it shows up in the menu tells
            // whether the file was read.
            file.write("[General]\nRecentDocuments=" + listed.toUtf8() + "\nFiller=");
            // "x," is two bytes, so bytes / 2 repeats give the size asked for: 1 << 19 makes
            // 262144 repeats and 524288 bytes. Commas separate list values in this format, so the
            // text also turns into a very long list when parsed.
            file.write(QByteArray("x,").repeated(bytes / 2));
            file.write("\n");
            return true;
        };
    };
    // A row pairs a way of making the file with the outcome expected. The two sizes lie on either
    // side of the limit: half a megabyte is read, a megabyte plus the lines around it is not.
    const struct Case
    {
        const char *name;
        std::function<bool()> make;
        bool setAside;
    } cases[] = {
        {"a value of half a megabyte", withFiller(1 << 19), false},
        {"a value of a megabyte, a list at each comma", withFiller(1 << 20), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The last run's settings written out first, elsewhere.
        UserDefaults::setStandardFileForTesting(dir.filePath(QStringLiteral("between.ini")));
        // Both files go, so that a set-aside file from an earlier row cannot pass for this row's
        // result.
        QFile::remove(settings);
        QFile::remove(aside);
        ASSERT_TRUE(c.make());
        // Switching to the file is what loads it, so it has to be complete by now.
        UserDefaults::setStandardFileForTesting(settings);
        MainWindowController *controller = openUntitled();
        SubMenuOpenRecent *recent = controller->fileMenu()->subMenuOpenRecent();
        emit recent->aboutToShow();
        // A file set aside contributes nothing, so the list starts empty; the smaller one yields
        // its single entry.
        EXPECT_EQ(recent->recentPaths(), c.setAside ? QStringList() : QStringList{listed});
        EXPECT_EQ(QFileInfo::exists(aside), c.setAside);
        // The settings go on working: what the window remembers is written and read again.
        ASSERT_TRUE(openPlan(2, QStringLiteral("Newest.vpj")));
        // In both rows the path under the usual name holds working settings again: a fresh file
        // after setting aside, the extended one otherwise.
        UserDefaults reread(settings);
        EXPECT_EQ(reread.objectForKey(QStringLiteral("RecentDocuments")).toStringList().first(),
                  path(QStringLiteral("Newest.vpj")));
        // The windows are closed before the next row, which starts with none of its own.
        for (MainWindowController *window : delegate->windowControllers())
            window->window()->close();
        flushDeletes();
    }
}

// Save as Template onto a disk that fills part-way: the alert gives the system's reason and says what
// was kept; no half template joins the list, and the plan stays as it was.
TEST_F(FileMenuTest, SaveAsTemplateOnAFullDiskSaysWhyAndWhatWasKept)
{
    MainWindowController *controller = openPlan(40, QStringLiteral("Review.vpj"));
    ASSERT_TRUE(controller);
    TemplateManager *manager = delegate->templateManager();
    const QString folder = manager->urlTemplateDirectory();
    // The list before the attempt, to be matched exactly afterwards.
    const QStringList before = manager->allTemplates();
    // The fault is a global switch. The guard lifts it even when an ASSERT leaves the test early,
    // so later tests can write.
    const auto lift = qScopeGuard([] { DiskWrite::setFaultForTesting(QString()); });
    panels->alerts.clear();
    panels->templateNameAnswers = {QStringLiteral("Review")};
    // The fault names the templates folder, so it is the writing of the template that fails there.
    // The plan itself was saved before, elsewhere.
    DiskWrite::setFaultForTesting(folder, 64);
    controller->fileMenu()->itemSaveAsTemplate()->trigger();
    DiskWrite::setFaultForTesting(QString());
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_EQ(panels->alerts.at(0), QStringLiteral("The document could not be saved as a template."));
    // The expected words come from strerror at run time, so the check holds whatever language the
    // system reports errors in.
    EXPECT_TRUE(panels->alerts.at(1).contains(QString::fromLocal8Bit(std::strerror(ENOSPC))))
        << panels->alerts.at(1).toStdString();
    EXPECT_TRUE(panels->alerts.at(1).contains(QStringLiteral("The templates are as they were")))
        << panels->alerts.at(1).toStdString();
    EXPECT_EQ(manager->allTemplates(), before);
    // Hidden entries are counted too, so a half-written package under a temporary name would show.
    // The comparison works because the built-in templates lie in this folder as well, one entry
    // each.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size(), before.size());
    // A successful Save as Template moves the document to the template's package; a failed one
    // must leave it on its own file.
    EXPECT_EQ(controller->document()->fileURL(), path(QStringLiteral("Review.vpj")));
}

// The settings on a full disk: the file keeps the last settings written, the window says once that they
// could not be saved, and what was noted meanwhile is written once there is room.
TEST_F(FileMenuTest, SettingsThatCannotBeWrittenAreToldOnceAndTheFileStaysWhole)
{
    // The disk that can be filled covers the config folder, where the settings go. The plans lie
    // outside it and stay readable.
    testsupport::FullDisk disk(path(QStringLiteral("config")));
    const QString settings = path(QStringLiteral("config/settings.ini"));
    UserDefaults::setStandardFileForTesting(settings);
    const QStringList plans{QStringLiteral("First.vpj"), QStringLiteral("Second.vpj"), QStringLiteral("Third.vpj"),
                            QStringLiteral("Fourth.vpj")};
    // The plans are written up front, leaving the opens below with just the settings to write.
    for (const QString &plan : plans)
        ASSERT_TRUE(printtest::makePlan(2)->saveToURL(path(plan)));
    // Gives the raw bytes of the settings file, or an empty array if it cannot be opened. Bytes
    // are compared instead of values so that a truncated or partly rewritten file is noticed.
    const auto read = [&] {
        QFile file(settings);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const auto saysNotSaved = [&] {
        return panels->alerts.count(QStringLiteral("The settings could not be saved."));
    };

    ASSERT_TRUE(delegate->openDocument(path(plans[0])));
    // Runs what the open has queued, so the file and the alerts are looked at once things have
    // settled.
    QCoreApplication::processEvents();
    const QByteArray before = read();
    ASSERT_TRUE(before.contains("First.vpj"));

    disk.fill();
    // Two opens while the disk is full give two chances to complain, yet one message is expected.
    ASSERT_TRUE(delegate->openDocument(path(plans[1])));
    ASSERT_TRUE(delegate->openDocument(path(plans[2])));
    QCoreApplication::processEvents();
    EXPECT_EQ(read(), before);
    EXPECT_EQ(saysNotSaved(), 1) << panels->alerts.join(u'\n').toStdString();

    disk.makeRoom();
    ASSERT_TRUE(delegate->openDocument(path(plans[3])));
    QCoreApplication::processEvents();
    // Still 1: the write that succeeds adds no further message.
    EXPECT_EQ(saysNotSaved(), 1);
    // The second and third plans were opened while nothing could be written. Their presence shows
    // that the list was kept in memory and written whole with the fourth.
    EXPECT_EQ(UserDefaults(settings).objectForKey(QStringLiteral("RecentDocuments")).toStringList(),
              (QStringList{path(plans[3]), path(plans[2]), path(plans[1]), path(plans[0])}));
}

// What the window was told about the settings under that title, one text for each time.
QStringList toldAboutSettings(const FakePanels *panels, const QString &title)
{
    QStringList told;
    // Steps over title and text pairs; i + 1 in the condition keeps an unpaired last string from
    // being read past. With alerts A, a, B, b and the title B, the result holds just b.
    for (qsizetype i = 0; i + 1 < panels->alerts.size(); i += 2)
        if (panels->alerts.at(i) == title)
            told.append(panels->alerts.at(i + 1));
    return told;
}

// The system's own text for an error code. It is converted at once because strerror may reuse its
// buffer on the next call.
QString systemReason(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A settings file that cannot be read, or something else under its name, is kept as it is: the window
// says so once with the reason, and Open Recent goes on with what this run opened.
TEST_F(FileMenuTest, SettingsThatCannotBeReadAreKeptAndTheWindowSaysSoOnce)
{
    // Whatever sits under the settings' name must still be there afterwards, the same object with
    // the same content. Each row makes one kind of obstacle, opens two plans, then compares with
    // the state taken before.
    const QString settings = path(QStringLiteral("config/settings.ini"));
    const QByteArray earlier = "[General]\nRecentDocuments=/plans/Earlier.vpj\n";
    // Returns a maker for a settings file of the given mode; the value capture keeps mode alive
    // after this call.
    const auto settingsFile = [&](mode_t mode) {
        return [=] {
            QFile file(settings);
            // The mode is set after opening. Permissions are checked when a file is opened, so
            // even mode 000 does not stop the buffered bytes from being written as the file
            // closes.
            return file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size()
                && ::chmod(QFile::encodeName(settings).constData(), mode) == 0;
        };
    };
    // reason is a piece of text the alert must contain: the system's words for an error, or the
    // kind of object found. The named pipe is a special risk, since opening one for reading can
    // wait forever for a writer; its type has to be looked at before it is opened.
    const struct Case
    {
        const char *what;
        std::function<bool()> make;
        QString reason;
        // An error code for reads to fail with, handed to failReadsForTesting; 0 leaves reading
        // alone.
        int failReads = 0;
        bool asOrdinaryUser = false; // root reads a file whatever its mode
    } cases[] = {
        {"a file that gives an I/O error", settingsFile(0600), systemReason(EIO), EIO},
        {"a file at mode 000", settingsFile(0), systemReason(EACCES), 0, true},
        {"a folder", [&] { return QDir().mkdir(settings); }, QStringLiteral("a folder")},
        {"a named pipe", [&] { return ::mkfifo(QFile::encodeName(settings).constData(), 0600) == 0; },
         QStringLiteral("a named pipe")},
    };
    const QString first = path(QStringLiteral("First.vpj"));
    const QString second = path(QStringLiteral("Second.vpj"));
    for (const QString &plan : {first, second})
        ASSERT_TRUE(printtest::makePlan(2)->saveToURL(plan));
    // Clears the injected read error on an early return as well.
    const auto readAgain = qScopeGuard([] { UserDefaults::failReadsForTesting(0); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The effective user decides what the system lets the process read, hence geteuid.
        if (c.asOrdinaryUser && ::geteuid() == 0) {
            std::cout << "row left out as root (" << c.what << "): root reads it" << std::endl;
            continue;
        }
        // The settings leave the config folder before it is removed. Otherwise a late write could
        // create the file again next to what this row makes.
        UserDefaults::setStandardFileForTesting(path(QStringLiteral("between.ini")));
        ASSERT_TRUE(QDir(path(QStringLiteral("config"))).removeRecursively());
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("config"))));
        ASSERT_TRUE(c.make());
        struct stat before {};
        // lstat describes the entry itself and does not open it, so it works for the pipe and for
        // the unreadable file.
        ASSERT_EQ(::lstat(QFile::encodeName(settings).constData(), &before), 0);
        panels->alerts.clear();
        // Set before the switch on the next line, because the file is read when it becomes the
        // standard one.
        UserDefaults::failReadsForTesting(c.failReads);
        UserDefaults::setStandardFileForTesting(settings);

        ASSERT_TRUE(delegate->openDocument(first));
        QCoreApplication::processEvents();
        ASSERT_TRUE(delegate->openDocument(second));
        QCoreApplication::processEvents();

        const QStringList told =
            toldAboutSettings(panels, QStringLiteral("The settings are kept for this run only."));
        // Two documents were opened, but the notice may come once per settings file and not once
        // per open.
        ASSERT_EQ(told.size(), 1) << panels->alerts.join(u'\n').toStdString();
        EXPECT_TRUE(told.first().contains(c.reason)) << told.first().toStdString();
        // The settings were never going to be written here, so the message about a failed save
        // would be misleading.
        EXPECT_TRUE(toldAboutSettings(panels, QStringLiteral("The settings could not be saved.")).isEmpty());
        SubMenuOpenRecent *recent = delegate->windowControllers().last()->fileMenu()->subMenuOpenRecent();
        emit recent->aboutToShow();
        // Just this run's documents, newest first. Earlier.vpj is absent because the file was not
        // read.
        EXPECT_EQ(recent->recentPaths(), (QStringList{second, first}));

        for (MainWindowController *window : delegate->windowControllers())
            window->window()->close();
        flushDeletes();
        // Leaving the file gives the settings their last chance to write to it, so the comparison
        // comes after this.
        UserDefaults::setStandardFileForTesting(path(QStringLiteral("between.ini")));
        UserDefaults::failReadsForTesting(0);
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(settings).constData(), &after), 0);
        // An equal inode number means the entry was not replaced by a new file of the same name;
        // the mode covers both its kind and its permissions.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        // Only a regular file has content to compare. It is made readable first, since the mode
        // 000 row would refuse the open.
        if (S_ISREG(before.st_mode)) {
            ::chmod(QFile::encodeName(settings).constData(), 0600);
            QFile file(settings);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), earlier);
        }
    }
}

// Where the settings' folder cannot be made (a read-only home, a file where a folder goes) the window
// says that, with the reason, and speaks of no file keeping anything: there is none.
TEST_F(FileMenuTest, SettingsWhoseFolderCannotBeMadeAreToldWithTheReason)
{
    const QString home = path(QStringLiteral("home"));
    const QString folder = home + QStringLiteral("/.config/Velmora");
    // reason is the error code whose system text the alert must quote.
    const struct Case
    {
        const char *what;
        std::function<bool()> make;
        int reason;
        bool asOrdinaryUser = false; // root writes in a read-only folder
    } cases[] = {
        {"a file where the home folder goes",
         [&] {
             QFile file(home);
             return file.open(QIODevice::WriteOnly);
         },
         ENOTDIR},
        {"a read-only home", [&] { return QDir().mkdir(home) && QFile::setPermissions(home, QFile::ReadOwner | QFile::ExeOwner); },
         EACCES, true},
    };
    const QString plan = path(QStringLiteral("Plan.vpj"));
    ASSERT_TRUE(printtest::makePlan(2)->saveToURL(plan));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asOrdinaryUser && ::geteuid() == 0) {
            std::cout << "row left out as root (" << c.what << "): root writes there" << std::endl;
            continue;
        }
        UserDefaults::setStandardFileForTesting(path(QStringLiteral("between.ini")));
        ASSERT_TRUE(c.make());
        // Declared inside the loop, so it cleans up after each row and also when an ASSERT ends
        // the test. The next row needs the home path free again.
        const auto tidy = qScopeGuard([&] {
            // The settings of this case go first: written as they go, they would make the folder.
            UserDefaults::setStandardFileForTesting(path(QStringLiteral("between.ini")));
            // Write permission is given back first, since entries cannot be removed from a
            // read-only folder.
            QFile::setPermissions(home, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            if (QFileInfo(home).isDir())
                QDir(home).removeRecursively();
            else
                QFile::remove(home);
        });
        panels->alerts.clear();
        // Neither the file nor the folders leading to it exist, so the settings have to make them,
        // which this row prevents.
        UserDefaults::setStandardFileForTesting(folder + QStringLiteral("/Velmora.conf"));

        ASSERT_TRUE(delegate->openDocument(plan));
        QCoreApplication::processEvents();

        const QStringList told = toldAboutSettings(panels, QStringLiteral("The settings could not be saved."));
        ASSERT_EQ(told.size(), 1) << panels->alerts.join(u'\n').toStdString();
        // Both values go into one arg call, which fills the placeholders in a single pass; a
        // percent sign in the path is then not taken for a placeholder.
        EXPECT_TRUE(told.first().contains(QStringLiteral("“%1” for the settings could not be made: %2")
                                              .arg(folder, systemReason(c.reason))))
            << told.first().toStdString();
        // That phrase promises that an existing file was preserved, which would be false here.
        EXPECT_FALSE(told.first().contains(QStringLiteral("keeps what it held"))) << told.first().toStdString();

        for (MainWindowController *window : delegate->windowControllers())
            window->window()->close();
        flushDeletes();
    }
}

// Two entries share a file name, so each title gains its folder. An entry whose name is unique
// shows the name alone.
TEST_F(FileMenuTest, OpenRecentTellsApartEntriesOfOneName)
{
    QDir().mkpath(path(QStringLiteral("a")));
    // The folder name has an ampersand on purpose. In menu text a single one marks a shortcut
    // letter, so it must be doubled to appear as itself.
    QDir().mkpath(path(QStringLiteral("b & c")));
    ASSERT_TRUE(openPlan(2, QStringLiteral("a/Plan.vpj")));
    ASSERT_TRUE(openPlan(2, QStringLiteral("b & c/Plan.vpj")));
    SubMenuOpenRecent *recent = delegate->windowControllers().last()->fileMenu()->subMenuOpenRecent();
    emit recent->aboutToShow();
    // Newest first, with the ampersand of the folder doubled and the path otherwise unchanged.
    EXPECT_EQ(titles(recent), (QStringList{QStringLiteral("Plan.vpj — %1").arg(path(QStringLiteral("b && c"))),
                                           QStringLiteral("Plan.vpj — %1").arg(path(QStringLiteral("a"))), "-",
                                           "Clear Menu"}));
}

// File ▸ New From Template in a window of its own: the phases hold their tasks in the outline, and
// the collapse commands are ready before anything was clicked.
TEST_F(FileMenuTest, ATemplateOpensWithItsPhasesReadyToCollapse)
{
    MainWindowController *first = openUntitled();
    SubMenuNewFromTemplate *templates = first->fileMenu()->subMenuNewFromTemplate();
    templates->settingsTemplates();
    // Templates are the first items of the submenu, in the order of templates(), so the index
    // found here also picks the action.
    const qsizetype index = templates->templates().indexOf(QStringLiteral("Software Development.vpj"));
    ASSERT_GE(index, 0);
    templates->actions().at(index)->trigger();
    MainWindowController *controller = delegate->windowControllers().last();
    ASSERT_NE(controller, first);
    ProjectViewController *chart = controller->ganttSplitViewController()->projectViewController();
    // The chart opens some time after the window. The loop polls for up to about a second, 100
    // waits of 10 ms, and stops as soon as it is open.
    for (int i = 0; i < 100 && !chart->isOpen(); ++i)
        QTest::qWait(10);
    ASSERT_TRUE(chart->isOpen());
    QCoreApplication::processEvents();

    const Project *project = controller->document()->project();
    int phases = 0;
    for (const auto &[id, task] : project->allTasks()) {
        if (!task->isGroup())
            continue;
        ++phases;
        // A group must have its children attached and a row in the chart; without children there
        // would be nothing to collapse.
        EXPECT_FALSE(task->attachedChildren().isEmpty()) << task->title().toStdString();
        EXPECT_TRUE(chart->rowOrganizer()->hasRowForTask(id));
    }
    // The exact count also keeps the loop honest, as its checks would pass unnoticed if there were
    // no groups.
    EXPECT_EQ(phases, 5);
    WindowCommands *commands = controller->commands();
    // The outline starts fully expanded, so there is something to collapse and nothing to expand.
    // Collapse All then swaps the two states.
    EXPECT_TRUE(commands->action(WindowCommands::CollapseAll)->isEnabled());
    EXPECT_FALSE(commands->action(WindowCommands::ExpandAll)->isEnabled());
    commands->action(WindowCommands::CollapseAll)->trigger();
    EXPECT_FALSE(commands->action(WindowCommands::CollapseAll)->isEnabled());
    EXPECT_TRUE(commands->action(WindowCommands::ExpandAll)->isEnabled());
}

} // namespace
