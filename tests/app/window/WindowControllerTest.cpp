/*
 * Drives a real main window through its controller and checks its frame, menu, panes and title,
 * then closing, quitting and reopening. The fixture opens one untitled window before each case,
 * and further windows are reached through the delegate. Answers to prompts are queued in the
 * panels before the step that asks for them, and reviewedNames shows afterwards how often a review
 * was asked. A successful close or quit is followed by flushDeletes before the results are read,
 * because windows and documents are only gone once pending deletions have run.
 */
#include "../ShellFixture.h"

#include "app/window/MainViewController.h"
#include "network/NetworkDiagramView.h"
#include "app/window/PlaceholderPane.h"
#include "app/window/VLTabBarController.h"
#include "inspectors/TaskInspectorController.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"

#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>

using namespace shelltest;

namespace {

class WindowTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        controller = openUntitled();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the cases use
        // controller and document without checking them again.
        ASSERT_NE(controller, nullptr);
        document = controller->document();
    }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
};

TEST_F(WindowTest, AnUntitledWindowCoversNinetyPercentOfTheScreenCentred)
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QRect frame = controller->window()->geometry();
    EXPECT_EQ(controller->frameAutosaveName(), QStringLiteral("MainWindow"));
    // The tolerance of one pixel absorbs rounding. A screen of 1366 by 768 gives 1229.4 by 691.2,
    // which no whole-pixel frame can match exactly.
    EXPECT_NEAR(frame.width(), screen.width() * 0.9, 1);
    EXPECT_NEAR(frame.height(), screen.height() * 0.9, 1);
    EXPECT_NEAR(frame.center().x(), screen.center().x(), 1);
    EXPECT_NEAR(frame.center().y(), screen.center().y(), 1);
    // windowTitle returns the raw text, in which [*] is Qt's placeholder for the modified marker.
    // Without it, setWindowModified has no place in the title to show the edited state.
    EXPECT_EQ(controller->window()->windowTitle(), document->displayName() + QStringLiteral("[*]"));
    EXPECT_EQ(document->windowController(), controller);
}

TEST_F(WindowTest, TheFileMenuHoldsItsCommandsWithStandardShortcuts)
{
    const QList<QAction *> menus = controller->window()->menuBar()->actions();
    // The application menu comes first, then File; Help is last.
    ASSERT_GE(menus.size(), 2);
    QStringList shortcuts;
    // Separators are skipped but commands without a shortcut add an empty string, so the
    // comparison fixes the number and order of the commands as well as their keys.
    for (QAction *action : menus.at(1)->menu()->actions()) {
        if (!action->isSeparator())
            shortcuts << action->shortcut().toString();
    }
    // Open Recent, New From Template, Duplicate, Revert, Save as Template, Reports and Print Preview have
    // none of their own.
    EXPECT_EQ(shortcuts, (QStringList{"Ctrl+N", "Ctrl+O", "", "", "Ctrl+W", "Ctrl+S", "Ctrl+Shift+S", "", "", "", "",
                                      "Ctrl+Alt+E", "", "Ctrl+P", "Ctrl+Q"}));
}

TEST_F(WindowTest, TheInspectorPaneIsThreeHundredWideOrCollapsed)
{
    // The splitter gives its panes their real widths only when it is laid out, so the window is
    // shown before any width is read.
    controller->window()->show();
    SplitViewController *split = controller->splitViewController();
    QWidget *inspector = split->masterViewController();
    EXPECT_EQ(inspector->width(), 300);
    // Dragging the divider to the left cannot widen it.
    split->splitView()->setSizes({100, 900});
    // QSplitter treats the sizes as proportions, so 100 to 900 asks for nine tenths of the width
    // for the inspector. The pane's own limit has to hold it at 300.
    EXPECT_EQ(inspector->width(), 300);

    QSignalSpy spy(split, &SplitViewController::inspectorCollapsedChanged);
    // Despite its name this call toggles: the first one collapses the pane and the second brings
    // it back at its old width.
    controller->enableInspector();
    EXPECT_TRUE(split->isInspectorCollapsed());
    EXPECT_EQ(split->splitView()->sizes().at(1), 0);
    controller->enableInspector();
    EXPECT_FALSE(split->isInspectorCollapsed());
    EXPECT_EQ(inspector->width(), 300);
    // One signal for each toggle. The spy is created after the setSizes call, so that step is not
    // part of the count.
    EXPECT_EQ(spy.count(), 2);
}

TEST_F(WindowTest, ViewModeSwitchesTheBorderViewAndKeepsTheSameViews)
{
    ViewsDiagramViewController *views = controller->viewsDiagramViewController();
    // Both pointers are taken before the first switch and compared afterwards, which shows that a
    // mode change hides and reuses the views instead of building new ones.
    QWidget *gantt = views->ganttSplitViewController();
    QWidget *network = views->networkDiagramViewController();
    QSignalSpy spy(controller, &MainWindowController::viewModeChanged);
    EXPECT_EQ(controller->viewMode(), 0u);
    EXPECT_EQ(gantt->parentWidget(), views->borderView());
    EXPECT_TRUE(views->isGanttActive());

    controller->setViewMode(1);
    EXPECT_EQ(network->parentWidget(), views->borderView());
    EXPECT_TRUE(gantt->isHidden());
    EXPECT_TRUE(views->isNetworkDiagramActive());
    EXPECT_FALSE(views->isGanttActive());

    controller->setViewMode(0);
    EXPECT_EQ(views->ganttSplitViewController(), gantt);
    EXPECT_EQ(gantt->parentWidget(), views->borderView());
    EXPECT_FALSE(gantt->isHidden());
    EXPECT_TRUE(network->isHidden());

    // Mode 5 belongs to neither view, so both end up hidden. It still counts as a change, which
    // makes three signals, for modes 1, 0 and 5.
    controller->setViewMode(5);
    EXPECT_TRUE(gantt->isHidden());
    EXPECT_TRUE(network->isHidden());
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(WindowTest, InstallingTheGanttViewsReplacesThePlaceholders)
{
    ViewsDiagramViewController *views = controller->viewsDiagramViewController();
    // QPointer turns null when its widget is destroyed, so the old panes can be checked after the
    // swap without touching freed memory.
    QPointer<QWidget> oldOutline = views->outlineView();
    QPointer<QWidget> oldChart = views->chartView();
    // Created without a parent on purpose: the splitter becomes the parent of both when they are
    // installed, and deletes them with itself.
    auto *outline = new QWidget;
    auto *chart = new QWidget;
    views->installGanttViews(outline, chart);
    // No flushDeletes comes before this check, so the placeholders must already be destroyed when
    // installGanttViews returns.
    EXPECT_TRUE(oldOutline.isNull());
    EXPECT_TRUE(oldChart.isNull());
    EXPECT_EQ(views->ganttSplitView()->widget(0), outline);
    EXPECT_EQ(views->ganttSplitView()->widget(1), chart);
    EXPECT_EQ(views->outlineView(), outline);
    // The outline can be narrowed to almost nothing.
    EXPECT_LE(outline->minimumWidth(), 1);
}

TEST_F(WindowTest, TheSeparatorLineAndTheSplitAreInTheContent)
{
    MainViewController *content = controller->mainViewController();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->document(), document);
    EXPECT_EQ(content->topSeparator()->height(), 1);
    // The controller's shortcut and the path through the content view must lead to the same
    // inspector pane, or callers would act on different objects.
    EXPECT_EQ(controller->masterViewController(), content->splitViewController()->masterViewController());
}

TEST_F(WindowTest, TheTitleFollowsTheEditedState)
{
    document->updateChangeCount(VLDocument::kChangeDone);
    // No events are processed between the change and the check, so the window's flag has to follow
    // the document within the call.
    EXPECT_TRUE(controller->window()->isWindowModified());
    document->updateChangeCount(VLDocument::kChangeCleared);
    EXPECT_FALSE(controller->window()->isWindowModified());
}

// ---- closing ----

TEST_F(WindowTest, ClosingRemovesTheMonitorAndDestroysViewsThenTheDocument)
{
    EXPECT_TRUE(controller->isKeyMonitorInstalled());
    bool documentAliveWhenViewWent = false;
    // destroyed is emitted while the inspector is being torn down, and the lambda then looks
    // whether the document is still registered. The flag starts as false, so the case also fails
    // if the signal never comes. It is captured by reference and must outlive flushDeletes.
    QObject::connect(controller->masterViewController()->taskInspectorController(), &QObject::destroyed, [&] {
        documentAliveWhenViewWent = delegate->documentController()->documents().size() == 1;
    });
    QPointer<QWidget> window = controller->window();
    ASSERT_TRUE(window->close());
    flushDeletes();
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(documentAliveWhenViewWent);
    EXPECT_TRUE(delegate->documentController()->documents().empty());
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}

TEST_F(WindowTest, AnEditedDocumentIsReviewedBeforeItsWindowCloses)
{
    document->updateChangeCount(VLDocument::kChangeDone);
    panels->reviewAnswers = {ShellPanels::Review::Cancel};
    EXPECT_FALSE(controller->window()->close());
    EXPECT_EQ(delegate->windowControllers().size(), 1);
    EXPECT_TRUE(controller->isKeyMonitorInstalled());

    // Save on an untitled document asks for a file; cancelling that keeps the window too.
    panels->reviewAnswers = {ShellPanels::Review::Save};
    // This case has queued no save answer yet, and that plays the part of a cancelled file panel.
    EXPECT_FALSE(controller->window()->close());

    panels->reviewAnswers = {ShellPanels::Review::Save};
    panels->saveAnswers = {path(QStringLiteral("Saved"))};
    EXPECT_TRUE(controller->window()->close());
    flushDeletes();
    // The answer had no suffix, so saving added .vpj. The package is a directory, hence isDir and
    // not isFile.
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Saved.vpj"))).isDir());
    // Each of the three close attempts asked for a review, including the two that were cancelled.
    EXPECT_EQ(panels->reviewedNames.size(), 3);
}

TEST_F(WindowTest, DiscardClosesWithoutSaving)
{
    document->updateChangeCount(VLDocument::kChangeDone);
    panels->reviewAnswers = {ShellPanels::Review::Discard};
    EXPECT_TRUE(controller->window()->close());
    flushDeletes();
    EXPECT_TRUE(delegate->documentController()->documents().empty());
}

TEST_F(WindowTest, QuittingReviewsEveryEditedDocumentAndCancelStopsIt)
{
    MainWindowController *second = openUntitled();
    document->updateChangeCount(VLDocument::kChangeDone);
    second->document()->updateChangeCount(VLDocument::kChangeDone);
    panels->reviewAnswers = {ShellPanels::Review::Discard, ShellPanels::Review::Cancel};
    EXPECT_FALSE(delegate->terminate());
    // The answers are used in order, so one document was already answered with Discard when the
    // other was cancelled. Both windows are still there, which means nothing closes until every
    // review has passed.
    EXPECT_EQ(delegate->windowControllers().size(), 2);

    panels->reviewAnswers = {ShellPanels::Review::Discard, ShellPanels::Review::Discard};
    EXPECT_TRUE(delegate->terminate());
    flushDeletes();
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
    EXPECT_TRUE(delegate->documentController()->documents().empty());
    // Each document was asked about once per quit.
    EXPECT_EQ(panels->reviewedNames.size(), 4);
}

// ---- frame per file ----

TEST_F(WindowTest, ASavedDocumentReopensAtItsFrameAfterSavesThatSwapThePackage)
{
    const QString package = path(QStringLiteral("Plan.vpj"));
    panels->saveAnswers = {package};
    ASSERT_TRUE(delegate->saveDocument(controller));
    // Still the untitled name while the window stays open.
    EXPECT_EQ(controller->frameAutosaveName(), QStringLiteral("MainWindow"));
    const QString key = MainWindowController::frameKeyForFile(package);
    // A second save swaps a new package in; the key stays.
    document->updateChangeCount(VLDocument::kChangeDone);
    // No new save answer is queued: the document has its file by now.
    ASSERT_TRUE(delegate->saveDocument(controller));
    EXPECT_EQ(MainWindowController::frameKeyForFile(package), key);

    controller->window()->setGeometry(40, 50, 700, 500);
    // The geometry is read back instead of reusing the numbers above, as the platform may adjust
    // what was asked for.
    const QRect frame = controller->window()->geometry();
    ASSERT_TRUE(controller->window()->close());
    flushDeletes();
    // The frame must be stored under the file's key by the time the window is gone, although the
    // window carried the untitled name after its first save.
    EXPECT_FALSE(UserDefaults::standardUserDefaults().dataForKey(key).isEmpty());

    VLDocument *reopened = delegate->openDocument(package);
    ASSERT_NE(reopened, nullptr);
    MainWindowController *again = delegate->windowControllerForDocument(reopened);
    EXPECT_EQ(again->frameAutosaveName(), key);
    EXPECT_EQ(again->window()->geometry(), frame);
}

} // namespace

namespace {

TEST_F(WindowTest, TheFileMenuCommandsActOnTheApplication)
{
    controller->newAction()->trigger();
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    MainWindowController *second = delegate->windowControllers().last();
    EXPECT_NE(second->document(), document);
    EXPECT_EQ(second->masterViewController()->document(), second->document());

    // Save on an untitled document asks where; the window then carries the file's name.
    panels->saveAnswers = {path(QStringLiteral("Menu"))};
    second->saveAction()->trigger();
    // The package is written on the worker; the name follows once it is.
    second->document()->waitForSave();
    EXPECT_EQ(second->document()->fileURL(), path(QStringLiteral("Menu.vpj")));
    EXPECT_TRUE(second->window()->windowTitle().startsWith(QStringLiteral("Menu.vpj")));

    // Open while it is open: its window comes forward, no second document is made.
    panels->openAnswer = {path(QStringLiteral("Menu.vpj"))};
    controller->openAction()->trigger();
    EXPECT_EQ(delegate->windowControllers().size(), 2);
    EXPECT_EQ(delegate->documentController()->documents().size(), 2u);

    second->closeAction()->trigger();
    flushDeletes();
    EXPECT_EQ(delegate->windowControllers().size(), 1);
    // The open answer set earlier is used again, but now the document is closed, so the same path
    // makes a new window.
    controller->openAction()->trigger();
    ASSERT_EQ(delegate->windowControllers().size(), 2);
    EXPECT_EQ(delegate->windowControllers().last()->document()->fileURL(), path(QStringLiteral("Menu.vpj")));

    controller->quitAction()->trigger();
    flushDeletes();
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}

TEST_F(WindowTest, TheWindowFollowsTheDesktopPalette)
{
    controller->window()->show();
    QWidget *strip = controller->masterViewController()->tabNavigation();
    // The sampled pixel is in row 10, above the tab labels that start at row 29, so their text
    // does not affect the reading.
    auto lightness = [strip] { return strip->grab().toImage().pixelColor(strip->width() - 2, 10).lightnessF(); };
    const QPalette light = QApplication::palette();
    const double inLight = lightness();
    QPalette dark = light;
    // A grey of 30 out of 255 has a lightness of about 0.12, well under the limit of 0.4 checked
    // below.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    dark.setColor(QPalette::Base, QColor(20, 20, 20));
    QApplication::setPalette(dark);
    const double inDark = lightness();
    // The palette belongs to the whole application, so it is put back before the checks and later
    // cases start with the usual colours.
    QApplication::setPalette(light);
    EXPECT_GT(inLight, 0.6);
    EXPECT_LT(inDark, 0.4);
}

} // namespace
