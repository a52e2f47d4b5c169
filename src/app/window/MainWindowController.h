#pragma once

#include "document/VLDocument.h"
#include "ui/WindowServices.h"

#include <QList>
#include <QMainWindow>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class GanttSplitViewController;
class GanttContextMenu;
class MainToolBar;
class WindowCommands;
class MenuFile;
class QAction;
class MainViewController;
class ReportsWindowController;
class MainWindowController;
class SplitViewController;
class VLTabBarController;
class ViewsDiagramViewController;
class TouchBarManager;
class TouchStrip;

// A document window. Printing goes through the document, so the window has no print command of its
// own; closing asks its controller first.
class MainWindow : public QMainWindow, public ServicedWindow
{
    Q_OBJECT
public:
    explicit MainWindow(MainWindowController *controller);
    MainWindowController *windowController() const { return m_controller; }
    WindowServices *windowServices() const override;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    MainWindowController *m_controller = nullptr;
};

// What the window controller reads from a selection for the commands that depend on it. The toolbar
// follows the commands' own actions, as the menus do.
struct SelectionCommandState
{
    bool group = false;
    bool resources = false;
    bool connect = false;
    bool disconnect = false;
    QString disconnectImage = QStringLiteral("Disconnect_inactive");
    QString groupTitle = QStringLiteral("Group create"); // the localisation key
    QString groupImage = QStringLiteral("Group");
};

// Runs one document window: its content, its menu bar, the frame kept per file, the view mode,
// the completion keys and the selection as the views report it.
class MainWindowController : public QObject, public DocumentWindowInterface, public WindowServices
{
    Q_OBJECT
    Q_PROPERTY(quint64 viewMode READ viewMode WRITE setViewMode NOTIFY viewModeChanged)
public:
    MainWindowController();
    ~MainWindowController() override;

    MainWindow *window() const { return m_window; }
    VLDocument *document() const override { return m_document; }
    // Wires the window for the document (null detaches it).
    void setDocument(VLDocument *document);
    // Shows the window and builds its views now rather than on the event loop's next turns: an open's
    // progress runs on until the plan is drawn, and its Cancel is heard on the way. `step` is told the
    // work done of all (kBuildSteps) after each piece; false from it stops the build (the window is
    // then thrown away). False when stopped.
    static constexpr int kBuildSteps = 100;
    bool showBuildingViews(const std::function<bool(int done, int total)> &step);
    // The chart could not get the memory its first build or its first edit's records asked for: the
    // window cannot show the plan and is to go (memoryRanOut tells when).
    bool lackedMemory() const;

    MainViewController *mainViewController() const { return m_mainViewController; }
    void setMainViewController(MainViewController *controller);
    SplitViewController *splitViewController() const;
    VLTabBarController *masterViewController() const;
    ViewsDiagramViewController *viewsDiagramViewController() const;
    // The outline and chart pane of the Gantt view, made for the document.
    GanttSplitViewController *ganttSplitViewController() const override { return m_ganttSplitViewController; }

    // 0 Gantt chart, 1 network diagram.
    quint64 viewMode() const override { return m_viewMode; }
    QMetaObject::Connection whenViewModeChanges(QObject *context, std::function<void()> slot) override;
    void setViewMode(quint64 mode);

    // The frame's key in the settings: per file, or "MainWindow" for a document without one.
    QString frameAutosaveName() const { return m_frameAutosaveName; }
    static QString frameKeyForFile(const QString &packagePath);

    // Flips the inspector panel between shown and collapsed.
    void enableInspector();
    // Removes the shown baseline from the package and from the chart, once the user agrees.
    void projectDeleteActualBaseline();
    // Opens the new-baseline sheet on the window, for its document.
    void projectSetBaseline();

    // A view's selection, in selection order; `activeViewController` is the view that changed it.
    void selectionRowsWasChanged(const QList<qint64> &taskIDs, QObject *activeViewController) override;
    const SelectionCommandState &selectionCommandState() const { return m_selectionState; }

    // Alt+- and Alt+=: 10 % less or more completion for the last selected task (a milestone goes to
    // 0 or 100). The Editor menu's completion items share these actions.
    QAction *decreaseCompletionAction() const { return m_decreaseCompletion; }
    QAction *increaseCompletionAction() const { return m_increaseCompletion; }
    // The window's File menu commands.
    QAction *newAction() const { return m_newAction; }
    QAction *openAction() const { return m_openAction; }
    QAction *saveAction() const { return m_saveAction; }
    QAction *closeAction() const { return m_closeAction; }
    QAction *quitAction() const { return m_quitAction; }
    // Print… (Ctrl+P) and Print Preview…: the chart of the window's document.
    QAction *printAction() const { return m_printAction; }
    QAction *printPreviewAction() const { return m_printPreviewAction; }
    // The Edit, Editor, Project, View, Inspectors, Window and application menus' commands.
    WindowCommands *commands() const { return m_commands; }
    MainToolBar *toolBar() const { return m_toolBar; }
    // The chart's and the outline's context menu, made on first use.
    GanttContextMenu *ganttContextMenu();
    // Opens it at a global position; `pasteTarget` names the task a paste goes beside (-1 none).
    void showContextMenu(const QPoint &globalPosition, std::function<qint64()> pasteTarget);

    // Reports…: brings this window's reports window forward while it is shown, else opens a new one.
    void showReports();
    ReportsWindowController *reportsWindowController() const;
    QAction *reportsAction() const { return m_reportsAction; }

    // The window's File menu.
    MenuFile *fileMenu() const { return m_fileMenu; }
    // The touch strip's bars and items.
    TouchBarManager *touchBarManager() const { return m_touchBarManager; }
    // The strip along the bottom of the window that shows the installed bar.
    TouchStrip *touchStrip() const { return m_touchStrip; }

    // The close sequence: frame saved, observations and the key monitor removed.
    void windowWillClose();
    bool isKeyMonitorInstalled() const { return m_keyMonitor != nullptr; }

    // The title and the edited mark follow the document.
    void synchronizeWindowTitle() override;
    void documentChangeCountChanged() override { synchronizeWindowTitle(); }
    void autosaveFailed(const QString &reason) override;
    void editRefused(const QString &reason, bool takenBack) override;

    QMainWindow *windowWidget() const override { return m_window; }
    QObject *servicesObject() override { return this; }

    // The touch strip follows edits made in the views (defined beside the strip's refresh).
    void touchStripCompletionChanged(double percent) override;
    void touchStripColorChanged(const QColor &color) override;
    void touchStripAssignmentsChanged() override;
    void touchStripTitleEditStarted() override;

    void showContactsImport(QWidget *anchor, std::function<void(qint64 resourceID)> imported) override;

signals:
    void viewModeChanged(quint64 mode);
    void memoryRanOut();

private:
    void windowDidLoad();
    void installGanttPane(VLDocument *document);
    void buildMenus();
    void ensureChartWired();
    void validatePrintActions();
    void applyFrame();
    void changeCompletion(bool increase);
    bool keyMonitorHandles(QObject *receiver, QEvent *event);
    void inspectorCollapsedChanged(bool collapsed);
    void applySelectionToTouchStrip(const QList<qint64> &taskIDs, const TaskProtocolMTG *single);

    friend class CompletionKeyMonitor;

    MainWindow *m_window = nullptr;
    VLDocument *m_document = nullptr;
    MainViewController *m_mainViewController = nullptr;
    GanttSplitViewController *m_ganttSplitViewController = nullptr;
    QObject *m_keyMonitor = nullptr;
    quint64 m_viewMode = 0;
    QString m_frameAutosaveName;
    SelectionCommandState m_selectionState;
    bool m_inspectorObserved = false;
    QAction *m_decreaseCompletion = nullptr;
    QAction *m_increaseCompletion = nullptr;
    QAction *m_newAction = nullptr;
    QAction *m_openAction = nullptr;
    QAction *m_saveAction = nullptr;
    QAction *m_closeAction = nullptr;
    QAction *m_quitAction = nullptr;
    QAction *m_printAction = nullptr;
    QAction *m_printPreviewAction = nullptr;
    QAction *m_reportsAction = nullptr;
    QPointer<QMainWindow> m_reportsWindowController; // a ReportsWindowController
    WindowCommands *m_commands = nullptr;
    MainToolBar *m_toolBar = nullptr;
    GanttContextMenu *m_contextMenu = nullptr;
    bool m_chartWired = false;
    MenuFile *m_fileMenu = nullptr;
    TouchBarManager *m_touchBarManager = nullptr;
    TouchStrip *m_touchStrip = nullptr;
};
