#include "app/window/MainWindowController.h"

#include "app/startup/AppDelegate.h"
#include "app/help/HelpMenu.h"
#include "app/exchange/ImportResourceViewController.h"
#include "app/menus/GanttContextMenu.h"
#include "app/toolbar/MainToolBar.h"
#include "app/touchstrip/TouchBarItemAssignments.h"
#include "app/touchstrip/TouchBarManager.h"
#include "app/touchstrip/TouchStrip.h"
#include "app/touchstrip/TouchStripRefresh.h"
#include "app/menus/FileMenu.h"
#include "app/window/MainViewController.h"
#include "app/startup/ShellPanels.h"
#include "app/window/PlaceholderPane.h"
#include "app/window/VLTabBarController.h"
#include "inspectors/ProjectInspectorController.h"
#include "inspectors/TaskInspectorController.h"
#include "app/menus/WindowCommands.h"
#include "chart/commands/ChartEditActions.h"
#include "chart/rows/ChartRowKeeper.h"
#include "chart/bars/PGRow.h"
#include "chart/pane/ProjectViewController.h"
#include "table/GanttTableViewController.h"
#include "chart/rows/RowOrganizer.h"
#include "chart/pane/GanttSplitViewController.h"
#include "network/NetworkDiagramOrganizer.h"
#include "network/NetworkDiagramPrinting.h"
#include "network/NetworkDiagramView.h"
#include "document/WorkWithFileSystem.h"
#include "editing/ProjectOrganizer.h"
#include "inspectors/BaselineSheet.h"
#include "model/Project.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "print/DocumentPrinting.h"
#include "print/ReportsWindowController.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopeGuard>
#include <QScreen>

#include <algorithm>

// Watches key presses of the whole application for the completion keys of one window, from the
// window's creation to its close.
class CompletionKeyMonitor : public QObject
{
public:
    explicit CompletionKeyMonitor(MainWindowController *controller) : QObject(controller), m_controller(controller)
    {
        qApp->installEventFilter(this);
    }
    ~CompletionKeyMonitor() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *receiver, QEvent *event) override
    {
        return m_controller->keyMonitorHandles(receiver, event);
    }

private:
    MainWindowController *m_controller;
};

// ---- MainWindow ----

WindowServices *MainWindow::windowServices() const
{
    return m_controller;
}

MainWindow::MainWindow(MainWindowController *controller) : m_controller(controller)
{
    setObjectName(QStringLiteral("MainWindow"));
    resize(1280, 800);
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    AppDelegate *delegate = AppDelegate::shared();
    if (delegate && !delegate->windowShouldClose(m_controller)) {
        event->ignore();
        return;
    }
    event->accept();
    m_controller->windowWillClose();
    if (delegate)
        delegate->windowDidClose(m_controller);
}

// ---- MainWindowController ----

MainWindowController::MainWindowController()
{
    m_window = new MainWindow(this);
    setParent(m_window);
    m_window->setCentralWidget(new MainViewController(m_window));
    buildMenus();
    windowDidLoad();
}

MainWindowController::~MainWindowController()
{
    // The children deleted after this body still send events (the touch strip's buttons among
    // them): no application event may reach a window controller that is going.
    delete m_keyMonitor;
    m_keyMonitor = nullptr;
    delete m_reportsWindowController;
    if (m_document && m_document->windowController() == this)
        m_document->setWindowController(nullptr);
    NotificationCenter::defaultCenter().removeObserver(this);
}

void MainWindowController::buildMenus()
{
    // The shortcuts every Linux desktop gives these commands, whatever the platform theme says.
    auto makeAction = [this](const char *title, QKeyCombination key, auto slot) {
        auto *action = new QAction(TQLocalized::string(QString::fromUtf8(title)), m_window);
        action->setShortcut(key);
        connect(action, &QAction::triggered, this, slot);
        return action;
    };
    m_newAction = makeAction("New", Qt::CTRL | Qt::Key_N, [] {
        if (AppDelegate *delegate = AppDelegate::shared())
            delegate->newDocument();
    });
    m_openAction = makeAction("Open…", Qt::CTRL | Qt::Key_O, [this] {
        if (AppDelegate *delegate = AppDelegate::shared())
            delegate->openDocumentFromPanel(m_window);
    });
    m_saveAction = makeAction("Save", Qt::CTRL | Qt::Key_S, [this] {
        if (AppDelegate *delegate = AppDelegate::shared())
            delegate->startSavingDocument(this);
    });
    m_closeAction = makeAction("Close", Qt::CTRL | Qt::Key_W, [this] { m_window->close(); });
    m_quitAction = makeAction("Quit", Qt::CTRL | Qt::Key_Q, [] {
        if (AppDelegate *delegate = AppDelegate::shared())
            delegate->terminate();
    });
    m_quitAction->setMenuRole(QAction::QuitRole);
    m_printAction = new QAction(TQLocalized::string(QStringLiteral("Print…")), m_window);
    m_printAction->setShortcut(Qt::CTRL | Qt::Key_P);
    connect(m_printAction, &QAction::triggered, this, [this] {
        if (m_viewMode == 1)
            NetworkDiagramPrinting::printDiagram(m_document, m_window);
        else
            DocumentPrinting::printDocument(m_document, m_window);
    });
    m_printPreviewAction = new QAction(TQLocalized::string(QStringLiteral("Print Preview…")), m_window);
    connect(m_printPreviewAction, &QAction::triggered, this,
            [this] {
                if (m_viewMode == 1)
                    NetworkDiagramPrinting::printPreview(m_document, m_window);
                else
                    DocumentPrinting::printPreview(m_document, m_window);
            });
    m_reportsAction = new QAction(TQLocalized::string(QStringLiteral("Reports…")), m_window);
    connect(m_reportsAction, &QAction::triggered, this, &MainWindowController::showReports);
    validatePrintActions();

    m_fileMenu = buildFileMenu(this, m_window->menuBar());
    const QList<QAction *> fileItems = m_fileMenu->actions();
    const qsizetype anchor = fileItems.indexOf(m_fileMenu->reportsAnchor());
    m_fileMenu->insertAction(anchor >= 0 && anchor + 1 < fileItems.size() ? fileItems.at(anchor + 1) : nullptr,
                             m_reportsAction);

    // Shared with the Editor menu's completion items once that menu exists.
    m_decreaseCompletion = new QAction(TQLocalized::string(QStringLiteral("Decrease Completion")), m_window);
    m_increaseCompletion = new QAction(TQLocalized::string(QStringLiteral("Increase Completion")), m_window);
    // The keys show in the menu and on the shortcuts page; the key monitor catches them as well
    // where the layout types "=" with Shift, which no shortcut matches.
    for (auto [completion, key] : {std::pair{m_decreaseCompletion, Qt::Key_Minus}, std::pair{m_increaseCompletion, Qt::Key_Equal}}) {
        completion->setShortcut(Qt::ALT | key);
        completion->setShortcutContext(Qt::WindowShortcut);
        m_window->addAction(completion);
    }
    connect(m_decreaseCompletion, &QAction::triggered, this, [this] { changeCompletion(false); });
    connect(m_increaseCompletion, &QAction::triggered, this, [this] { changeCompletion(true); });

    m_commands = new WindowCommands(this);
    m_commands->buildMenus(m_window->menuBar());
    m_window->menuBar()->addMenu(new MenuHelp(this, m_window));
    m_toolBar = new MainToolBar(this, m_commands);
    m_window->addToolBar(Qt::TopToolBarArea, m_toolBar);
    m_touchBarManager = new TouchBarManager(this, this);
    m_touchStrip = new TouchStrip(m_window);
    m_window->addToolBar(Qt::BottomToolBarArea, m_touchStrip);
    // A move ends with the move buttons set from where the selection now stands.
    for (WindowCommands::Command move :
         {WindowCommands::MoveUp, WindowCommands::MoveDown, WindowCommands::MoveLeft, WindowCommands::MoveRight})
        connect(m_commands->action(move), &QAction::triggered, m_touchBarManager, &TouchBarManager::moveButtonState);
}

// The chart and outline print in view mode 0, the network diagram in view mode 1.
void MainWindowController::validatePrintActions()
{
    const bool printable = m_document && m_document->project() && (m_viewMode == 0 || m_viewMode == 1);
    if (m_printAction)
        m_printAction->setEnabled(printable);
    if (m_printPreviewAction)
        m_printPreviewAction->setEnabled(printable);
    if (m_reportsAction)
        m_reportsAction->setEnabled(m_document && m_document->project());
}

ReportsWindowController *MainWindowController::reportsWindowController() const
{
    return static_cast<ReportsWindowController *>(m_reportsWindowController.data());
}

void MainWindowController::showReports()
{
    if (!m_document)
        return;
    if (m_reportsWindowController && m_reportsWindowController->isVisible()) {
        m_reportsWindowController->raise();
        m_reportsWindowController->activateWindow();
        return;
    }
    if (m_reportsWindowController)
        m_reportsWindowController->deleteLater();
    auto *reports = new ReportsWindowController(this);
    m_reportsWindowController = reports;
    reports->setWindowTitle(TQLocalized::string(QStringLiteral("Report")));
    // A window of its own: Quit reaches it only through the document window's command.
    reports->addAction(m_quitAction);
    reports->windowSizing();
    reports->show();
}

void MainWindowController::windowDidLoad()
{
    m_keyMonitor = new CompletionKeyMonitor(this);
}

SplitViewController *MainWindowController::splitViewController() const
{
    return m_mainViewController ? m_mainViewController->splitViewController() : nullptr;
}

VLTabBarController *MainWindowController::masterViewController() const
{
    SplitViewController *split = splitViewController();
    return split ? split->masterViewController() : nullptr;
}

ViewsDiagramViewController *MainWindowController::viewsDiagramViewController() const
{
    SplitViewController *split = splitViewController();
    return split ? split->viewsDiagramViewController() : nullptr;
}

void MainWindowController::setDocument(VLDocument *document)
{
    if (m_document && m_document->windowController() == this)
        m_document->setWindowController(nullptr);
    NotificationCenter::defaultCenter().removeObserver(this);
    m_document = document;
    validatePrintActions();
    if (m_fileMenu)
        m_fileMenu->validateItems();
    if (!document)
        return;
    document->setWindowController(this);
    m_toolBar->setWindowController(this);
    // Every view announces its selection of this document here, so the window follows it whichever
    // pane is shown (the chart's own observers stop while it is hidden).
    NotificationCenter::defaultCenter().addObserver(
        static_cast<QObject *>(this), QStringLiteral("ChangedSelectedTask"), [this](const Notification &n) {
            if (!n.isForDocument(m_document))
                return;
            const QList<qint64> selection = n.object.isValid() && !n.object.isNull()
                                                ? n.object.value<QList<qint64>>()
                                                : QList<qint64>();
            // The shown view made the change: the diagram's selection allows no grouping.
            ViewsDiagramViewController *views = viewsDiagramViewController();
            QObject *active = views && viewMode() == 1 ? static_cast<QObject *>(views->networkDiagramViewController())
                                                       : nullptr;
            selectionRowsWasChanged(selection, active);
        });
    setMainViewController(qobject_cast<MainViewController *>(m_window->centralWidget()));
    m_mainViewController->setDocument(document);
    installGanttPane(document);
    setViewMode(0);
    applyFrame();
    synchronizeWindowTitle();
    m_commands->invalidate();
    m_commands->validate();
    applySelectionToTouchStrip(m_document->editingOrganizer()->selectedTaskID(), nullptr);
}

bool MainWindowController::showBuildingViews(const std::function<bool(int done, int total)> &step)
{
    // Of kBuildSteps: the panes laid out, the outline's first fit of its columns up to kFitted, the
    // chart's pieces the rest.
    constexpr int kLaidOut = 5;
    constexpr int kFitted = 60;
    constexpr int kChartPieces = 4;
    OutlineViewHideableOutline *outline = nullptr;
    if (GanttTableViewController *table =
            m_ganttSplitViewController ? m_ganttSplitViewController->ganttTableViewController() : nullptr)
        outline = table->ganttOutlineView();
    ProjectViewController *chart =
        m_ganttSplitViewController ? m_ganttSplitViewController->projectViewController() : nullptr;
    // Neither the outline's first fit (a first start measures every row) nor the chart's first build
    // runs at once as the window shows: both are built below in pieces, each followed by a step.
    const auto hold = [outline = QPointer(outline), chart = QPointer(chart)](bool held) {
        if (outline)
            outline->holdPendingFit(held);
        if (chart)
            chart->holdFirstBuild(held);
    };
    hold(true);
    const auto release = qScopeGuard([&hold] { hold(false); });
    m_window->show();
    if (!step(0, kBuildSteps))
        return false;
    // The panes take their sizes first, as the outline's fit and the chart's first build expect.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    if (!step(kLaidOut, kBuildSteps))
        return false;
    const auto fitStep = [&step](qint64 done, qint64 total) {
        const qint64 share = (kFitted - kLaidOut) * std::clamp<qint64>(done, 0, total) / std::max<qint64>(1, total);
        return step(kLaidOut + int(share), kBuildSteps);
    };
    if (outline && !outline->fitPendingColumnsInPieces(fitStep))
        return false;
    if (!step(kFitted, kBuildSteps))
        return false;
    if (chart && chart->isVisible()) {
        int pieces = 0;
        const auto chartStep = [&] {
            pieces = std::min(pieces + 1, kChartPieces);
            return step(kFitted + (kBuildSteps - kFitted) * pieces / kChartPieces, kBuildSteps);
        };
        if (!chart->appearInPieces(chartStep))
            return false;
    }
    return step(kBuildSteps, kBuildSteps);
}

void MainWindowController::installGanttPane(VLDocument *document)
{
    ViewsDiagramViewController *views = viewsDiagramViewController();
    if (!views || m_ganttSplitViewController)
        return;
    m_ganttSplitViewController = new GanttSplitViewController(document, this);
    views->installGanttViews(m_ganttSplitViewController->outlineSide(),
                             m_ganttSplitViewController->projectViewController());
    m_ganttSplitViewController->installInto(views->ganttSplitView());
    if (GanttTableViewController *table = m_ganttSplitViewController->ganttTableViewController()) {
        OutlineViewHideableOutline *outline = table->ganttOutlineView();
        connect(outline, &OutlineViewHideableOutline::contextMenuRequested, this, [this, outline](const QPoint &at) {
            showContextMenu(at, [outline] { return outline->lastTappedTaskID(); });
        });
    }
    ensureChartWired();
    // The collapse commands were judged before the chart had rows: judged again once it has them.
    if (ProjectViewController *chart = m_ganttSplitViewController->projectViewController())
        connect(chart, &ProjectViewController::opened, this, [this] {
            ensureChartWired();
            m_commands->invalidate();
        });
    if (ProjectViewController *chart = m_ganttSplitViewController->projectViewController())
        connect(chart, &ProjectViewController::memoryRanOut, this, &MainWindowController::memoryRanOut);
    // The outline is hidden with the chart: it does not reload on every announcement meanwhile.
    connect(this, &MainWindowController::viewModeChanged, m_ganttSplitViewController, [this](quint64 mode) {
        if (GanttTableViewController *table = m_ganttSplitViewController->ganttTableViewController())
            table->setAccessReload(mode == 0);
    });
}

bool MainWindowController::lackedMemory() const
{
    const ProjectViewController *chart =
        m_ganttSplitViewController ? m_ganttSplitViewController->projectViewController() : nullptr;
    return chart && chart->lackedMemory();
}

GanttContextMenu *MainWindowController::ganttContextMenu()
{
    if (!m_contextMenu)
        m_contextMenu = new GanttContextMenu(m_commands, m_window);
    return m_contextMenu;
}

void MainWindowController::showContextMenu(const QPoint &globalPosition, std::function<qint64()> pasteTarget)
{
    GanttContextMenu *menu = ganttContextMenu();
    menu->setPasteTarget(std::move(pasteTarget));
    menu->popup(globalPosition);
}

void MainWindowController::ensureChartWired()
{
    // The chart's parts exist once it was first shown; they are wired the first time they are found.
    ProjectViewController *pane = m_ganttSplitViewController ? m_ganttSplitViewController->projectViewController() : nullptr;
    if (m_chartWired || !pane || !pane->editActions() || !pane->rowOrganizer())
        return;
    m_chartWired = true;
    if (ChartEditActions *chart = pane->editActions()) {
        chart->setContextMenuHandler([this, pane](const QPoint &at) {
            showContextMenu(at, [pane] {
                const PGRow *row = pane->rowOrganizer() ? pane->rowOrganizer()->lastTappedRow() : nullptr;
                return row ? row->taskId() : qint64(-1);
            });
        });
    }
    // A collapse changes what the collapse commands offer.
    RowOrganizer *rows = pane->rowOrganizer();
    std::function<void()> previous = rows->hooks().collapseStateChanged;
    rows->hooks().collapseStateChanged = [this, previous] {
        if (previous)
            previous();
        m_commands->invalidate();
        m_touchBarManager->stateCollapseExpand();
        m_touchBarManager->stateTouchBar1FromTasks({});
    };
    // The collapse-all segments had no rows to judge before.
    m_touchBarManager->stateTouchBar1FromTasks({});
}

void MainWindowController::setMainViewController(MainViewController *controller)
{
    if (controller == m_mainViewController && m_inspectorObserved)
        return;
    if (m_mainViewController && m_inspectorObserved)
        disconnect(m_mainViewController->splitViewController(), nullptr, this, nullptr);
    m_mainViewController = controller;
    m_inspectorObserved = false;
    if (!controller)
        return;
    connect(controller->splitViewController(), &SplitViewController::inspectorCollapsedChanged, this,
            &MainWindowController::inspectorCollapsedChanged);
    m_inspectorObserved = true;
    inspectorCollapsedChanged(controller->splitViewController()->isInspectorCollapsed());
}

void MainWindowController::inspectorCollapsedChanged(bool collapsed)
{
    Q_UNUSED(collapsed);
    // The toolbar's Inspectors button follows.
    if (m_commands)
        m_commands->validate();
}

QString MainWindowController::frameKeyForFile(const QString &packagePath)
{
    // Our saves swap a new package in, so the inode changes each time: the canonical path stays.
    const QFileInfo info(packagePath);
    const QString identifier = info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
    return QStringLiteral("NSFileSystemFileNumberFrame_%1").arg(identifier);
}

void MainWindowController::applyFrame()
{
    if (!m_document->fileURL().isEmpty()) {
        m_frameAutosaveName = frameKeyForFile(m_document->fileURL());
        const QByteArray saved = UserDefaults::standardUserDefaults().dataForKey(m_frameAutosaveName);
        if (!saved.isEmpty())
            m_window->restoreGeometry(saved);
        return;
    }
    m_frameAutosaveName = QStringLiteral("MainWindow");
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect frame = screen->geometry();
    const int width = qRound(frame.width() * 0.9);
    const int height = qRound(frame.height() * 0.9);
    m_window->setGeometry(frame.x() + (frame.width() - width) / 2, frame.y() + (frame.height() - height) / 2, width,
                          height);
}

QMetaObject::Connection MainWindowController::whenViewModeChanges(QObject *context, std::function<void()> slot)
{
    return connect(this, &MainWindowController::viewModeChanged, context, [slot = std::move(slot)] { slot(); });
}

void MainWindowController::showContactsImport(QWidget *anchor, std::function<void(qint64 resourceID)> imported)
{
    ::showContactsImport(m_document, anchor, std::move(imported));
}

void MainWindowController::setViewMode(quint64 mode)
{
    const quint64 previous = m_viewMode;
    m_viewMode = mode;
    validatePrintActions();
    // The collapse commands act on the shown view: the diagram's groups in view mode 1. The chart
    // makes its rows once it runs its project, so they are wired here.
    ProjectViewController *chart = m_ganttSplitViewController ? m_ganttSplitViewController->projectViewController() : nullptr;
    if (ChartRowKeeper *rows = chart ? chart->rowOrganizer() : nullptr; rows && !rows->hooks().viewMode) {
        rows->hooks().viewMode = [this] { return int(m_viewMode); };
        rows->hooks().rebuildNetworkDiagram = [this] {
            ViewsDiagramViewController *shown = viewsDiagramViewController();
            if (NetworkDiagramViewController *diagram = shown ? shown->networkDiagramViewController() : nullptr)
                diagram->networkDiagramView()->organizer()->drawTasksAndConnectsWithSavedSelected(true);
        };
    }
    if (m_ganttSplitViewController)
        m_ganttSplitViewController->setIsActive(mode == 0);
    ViewsDiagramViewController *views = viewsDiagramViewController();
    // The diagram is rebuilt whole each time it is shown, and stops listening as soon as it is left.
    if (NetworkDiagramViewController *diagram = views ? views->networkDiagramViewController() : nullptr) {
        diagram->setIsActive(mode == 1);
        // A long build cancelled by the person: the window stays on the view it showed.
        if (mode == 1 && !diagram->setDocument(m_document) && previous != 1) {
            setViewMode(previous);
            return;
        }
    }
    emit viewModeChanged(mode);
    if (views)
        views->showViewOfMode(mode);
}

void MainWindowController::enableInspector()
{
    if (SplitViewController *split = splitViewController())
        split->setInspectorCollapsed(!split->isInspectorCollapsed());
}

void MainWindowController::projectSetBaseline()
{
    if (m_document && m_window)
        NewBaselineWindowController::openSheet(m_document, m_window);
}

void MainWindowController::projectDeleteActualBaseline()
{
    Project *project = m_document ? m_document->project() : nullptr;
    // With no baseline shown there is nothing to delete.
    if (!project || !project->base())
        return;
    // The entry leaves the package for good: no undo brings it back.
    const QString name = project->base()->title();
    AppDelegate *application = AppDelegate::shared();
    if (application && application->panels()
        && !application->panels()->confirmDestructive(
            m_window, TQLocalized::string(QStringLiteral("Delete the baseline “%1”?")).arg(name),
            TQLocalized::string(QStringLiteral("The baseline is removed from the document. This cannot be undone.")),
            TQLocalized::string(QStringLiteral("Delete"))))
        return;
    WorkWithFileSystem::deleteBases({name}, m_document);
    project->setBase(nullptr);
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("ReloadAllRowsInGanttView"), QVariant(), m_document);
    center.postNotification(QStringLiteral("PBaselineChange"), QVariant(), m_document);
}

void MainWindowController::selectionRowsWasChanged(const QList<qint64> &taskIDs, QObject *activeViewController)
{
    if (!m_document)
        return;
    m_document->editingOrganizer()->setSelectedTaskID(taskIDs);
    const qsizetype n = taskIDs.size();
    const Project *project = m_document->project();
    auto taskFor = [project](qint64 taskID) { return project ? project->taskFromID(taskID) : nullptr; };

    SelectionCommandState state;
    state.group = true;
    state.resources = true;
    state.connect = true;
    if (n == 0) {
        state.group = state.resources = state.connect = false;
    } else if (n == 1) {
        // An identifier the project does not hold counts as a plain task.
        const TaskProtocolMTG *task = taskFor(taskIDs.last());
        state.connect = false;
        if (task && task->isGroup()) {
            state.resources = false;
            state.groupTitle = QStringLiteral("Ungroup");
            state.groupImage = QStringLiteral("Ungroup");
        }
    } else {
        // Disconnect needs two neighbours in selection order joined by a relation.
        for (qsizetype i = 1; i < n && !state.disconnect; ++i) {
            const TaskProtocolMTG *previous = taskFor(taskIDs.at(i - 1));
            if (!previous)
                continue;
            for (const Relation *relation : previous->relationsObjectsArray()) {
                if (relation && (relation->from() == taskIDs.at(i) || relation->to() == taskIDs.at(i))) {
                    state.disconnect = true;
                    state.disconnectImage = QStringLiteral("Disconnect_active");
                    break;
                }
            }
        }
    }
    ViewsDiagramViewController *views = viewsDiagramViewController();
    if (activeViewController && views && activeViewController == views->networkDiagramViewController())
        state.group = false;
    m_selectionState = state;
    ensureChartWired();
    // The facts are computed once per selection change, here, so shortcuts see them at once.
    m_commands->selectionAnnounced(taskIDs);
    m_commands->validate();
    // The diagram's selection leaves the strip as the chart's last selection set it.
    if (!activeViewController || !views || activeViewController != views->networkDiagramViewController())
        applySelectionToTouchStrip(taskIDs, n == 1 ? taskFor(taskIDs.last()) : nullptr);

    VLTabBarController *tabBar = masterViewController();
    TaskInspectorController *inspector = tabBar ? tabBar->taskInspectorController() : nullptr;
    if (!inspector)
        return;
    if (n != 1) {
        inspector->setTaskID(-1);
        return;
    }
    const qint64 taskID = taskIDs.last();
    if (inspector->taskID() != taskID)
        tabBar->selectItem(VLTabBarController::TaskTab);
    // The inspector keeps only a task the project holds.
    if (taskFor(taskID))
        inspector->setTaskID(taskID);
}

void MainWindowController::applySelectionToTouchStrip(const QList<qint64> &taskIDs, const TaskProtocolMTG *single)
{
    TouchBarManager *manager = m_touchBarManager;
    if (taskIDs.isEmpty()) {
        if (m_touchStrip->setTouchBar(manager->touchBar1()))
            manager->stateTouchBar1FromTasks(taskIDs);
    } else if (taskIDs.size() >= 2) {
        m_touchStrip->setTouchBar(manager->touchBar2_2());
        manager->stateTouchBar2_2FromTasks(taskIDs);
    } else if (single && single->isGroup()) {
        m_touchStrip->setTouchBar(manager->touchBar2_3());
        manager->stateTouchBar2_3FromTasks(taskIDs);
    } else {
        // An identifier the project does not hold counts as a plain task.
        m_touchStrip->setTouchBar(manager->touchBar2_1());
        manager->stateTouchBar2_1FromTasks(taskIDs);
        manager->touchBarItemAssignments()->selectedAssignments();
    }
}

bool MainWindowController::keyMonitorHandles(QObject *receiver, QEvent *event)
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride &&
        event->type() != QEvent::ContextMenu)
        return false;
    auto *widget = qobject_cast<QWidget *>(receiver);
    if (!widget || widget->window() != m_window)
        return false;
    if (event->type() == QEvent::ContextMenu) {
        // Seen here before the chart sees it, so the chart's menu is wired in time.
        ensureChartWired();
        return false;
    }
    if (event->type() == QEvent::ShortcutOverride) {
        ensureChartWired();
        // A disabled action takes no shortcut: the states are read again before keys are matched.
        m_commands->validate();
        m_commands->refreshUndoState();
        return false;
    }
    auto *key = static_cast<QKeyEvent *>(event);
    // Alt and the key that types "-" or "=": with Shift where the layout needs it for them (Shift
    // on a layout that has them unshifted types other characters), never Control, Meta or the keypad.
    if ((key->modifiers() & ~Qt::ShiftModifier) != Qt::AltModifier)
        return false;
    if (key->key() == Qt::Key_Minus || key->key() == Qt::Key_Equal)
        m_commands->validate();
    if (key->key() == Qt::Key_Minus)
        m_decreaseCompletion->trigger();
    else if (key->key() == Qt::Key_Equal)
        m_increaseCompletion->trigger();
    else
        return false;
    return true;
}

void MainWindowController::changeCompletion(bool increase)
{
    if (!m_document)
        return;
    TaskProtocolMTG *task = m_document->editingOrganizer()->lastSelectTask();
    // Nothing selected: nothing changes and nothing is announced.
    if (!task)
        return;
    if (auto *milestone = dynamic_cast<MileStone *>(task)) {
        milestone->completed(increase ? 100.0f : 0.0f);
        touchstrip::completionChanged(m_document, milestone->completed());
    } else if (auto *plain = dynamic_cast<Task *>(task)) {
        if (increase)
            plain->addCompletion(10);
        else
            plain->minusCompletion(10);
        touchstrip::completionChanged(m_document, plain->completed());
    }
    // A group's completion follows its children.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("TTCompletion"), QVariant(), m_document);
    center.postNotification(QStringLiteral("GTVCompleteTask"), QVariant(), m_document);
}

void MainWindowController::synchronizeWindowTitle()
{
    if (!m_document)
        return;
    m_window->setWindowTitle(m_document->displayName() + QStringLiteral("[*]"));
    m_window->setWindowModified(m_document->isDocumentEdited());
    // The project's title follows the document's name (a save under another name changes both); a
    // title being typed stays as typed. A field that only holds the focus shows the new name: left
    // with the old one, its end of editing would rename the package back.
    VLTabBarController *tabs = masterViewController();
    ProjectInspectorController *pane = tabs ? tabs->projectInspectorController() : nullptr;
    const QLineEdit *field = pane ? pane->textFieldTitleProject() : nullptr;
    if (field && m_document->project() && (!field->hasFocus() || !field->isModified()))
        pane->setTitleProject(m_document->project()->title());
}

void MainWindowController::autosaveFailed(const QString &reason)
{
    AppDelegate *application = AppDelegate::shared();
    if (!application || !application->panels() || !m_document)
        return;
    application->panels()->alert(
        m_window,
        TQLocalized::string(QStringLiteral("No recovery copy of “%1” could be written.")).arg(m_document->displayName()),
        reason + QStringLiteral("\n\n")
            + TQLocalized::string(QStringLiteral("Until one is written, a crash would lose the unsaved changes: save the "
                                                 "document to keep them. Velmora keeps trying.")));
}

void MainWindowController::editRefused(const QString &reason, bool takenBack)
{
    AppDelegate *application = AppDelegate::shared();
    if (!application || !application->panels())
        return;
    application->panels()->alert(
        m_window,
        takenBack ? TQLocalized::string(QStringLiteral("The change was taken back."))
                  : TQLocalized::string(QStringLiteral("The plan now runs beyond the years a project can hold.")),
        reason + QStringLiteral("\n\n")
            + (takenBack ? TQLocalized::string(QStringLiteral("A project with such dates could not be saved and opened again."))
                         : TQLocalized::string(QStringLiteral("It cannot be saved until its dates lie within them again."))));
}

void MainWindowController::windowWillClose()
{
    if (m_document && !m_document->fileURL().isEmpty())
        UserDefaults::standardUserDefaults().setData(m_window->saveGeometry(), frameKeyForFile(m_document->fileURL()));
    UserDefaults::standardUserDefaults().synchronize();
    NotificationCenter::defaultCenter().removeObserver(this);
    m_toolBar->setWindowController(nullptr);
    // The commands read the document no more once the window is closing.
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(m_commands));
    if (m_mainViewController && m_inspectorObserved)
        disconnect(m_mainViewController->splitViewController(), nullptr, this, nullptr);
    m_inspectorObserved = false;
    delete m_keyMonitor;
    m_keyMonitor = nullptr;
    m_touchBarManager->windowWillClose();
    // The reports read this document: they go with it.
    if (m_reportsWindowController)
        m_reportsWindowController->close();
    if (m_document && m_document->windowController() == this)
        m_document->setWindowController(nullptr);
}
