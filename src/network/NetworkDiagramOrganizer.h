#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSizeF>
#include <QVariant>

#include <functional>
#include <optional>

class NDTaskView;
class NetworkDiagramScrollView;
class NetworkDiagramView;
class NetworkDiagramViewController;
class Project;
class TaskProtocolMTG;
class VLDocument;
struct Notification;

// Lays the diagram out on a grid of columns and rows: every task one column to the right of
// whichever node reaches it first along the relations and groups, roots at the left edge, each root
// on a new band of rows. Every redraw lays the whole diagram out again, keeping the nodes of the
// tasks it still shows. It also carries out the editing requests while the diagram is shown.
class NetworkDiagramOrganizer : public QObject
{
    Q_OBJECT
public:
    explicit NetworkDiagramOrganizer(QObject *parent = nullptr);
    ~NetworkDiagramOrganizer() override;

    qreal topIndent = 20.0;
    qreal leftIndent = 20.0;
    qreal widthSections = 300.0;
    qreal widthCell = 260.0;
    int rowsCount = 0;
    int columnsCount = 0;
    // The grid's extent after a build: pitch x columns wide, row height x rows high.
    std::optional<QSizeF> contentSize;
    qreal maxHeightView = 140.0;
    QPointer<NetworkDiagramScrollView> scrollView;
    NetworkDiagramView *diagramView = nullptr;
    QPointer<NetworkDiagramViewController> diagramViewController;

    QList<NDTaskView *> taskViews;
    QHash<qint64, NDTaskView *> taskIDViews;
    qreal columnPitch() const { return widthCell + 2.0 * leftIndent; }

    VLDocument *document() const { return m_document; }
    // Registers the observers again (null removes them).
    void setDocument(VLDocument *document);
    Project *project() const;

    // Full rebuild of the nodes; `savedSelected` keeps the selection.
    void drawTaskViews(bool savedSelected);
    // The build for showing the diagram in its window: one that runs long shows its progress with
    // Cancel, window-modal, and turns the event loop. False when cancelled: nothing stays built, the
    // selection is as it was, and a later showing builds again.
    bool buildForShowing();
    // How long a build for showing runs before its progress appears.
    static int &progressAfterMs();
    // The build of an off-screen copy (print, preview): every few nodes or lines `report` is told the
    // steps done, about four a task; false from it stops the build, and nothing stays built.
    bool buildReporting(const std::function<bool(qint64 done)> &report);
    // From how many changed nodes on the nodes never painted are measured again in idle turns, after
    // the diagram shows: their texts are made from the task when first painted anyway.
    static int &remeasureAtOnceUpTo();
    // Whether nodes wait to be measured again.
    bool isRemeasuring() const { return !m_remeasureQueue.isEmpty(); }
    // Called every node or line a build makes: false once the person cancelled the build.
    bool buildGoesOn();
    // The nodes, then the relation lines, then the group lines.
    void drawTasksAndConnectsWithSavedSelected(bool savedSelected);
    void layoutTaskViews(const QList<TaskProtocolMTG *> &tasks);
    void placeTaskView(TaskProtocolMTG *task, int row, int column, bool advance);
    // A node's height changed: the row height follows the tallest shown node.
    void updateRowHeight(NDTaskView *changedView);
    void resizeDiagramView(qreal width, qreal height);

    // Requests and changes, while the diagram is shown.
    void addNotifications();
    void removeNotifications();
    bool isObserving() const { return m_observing; }
    // The diagram leaves the window: it carries out no more requests, and the build is kept with a
    // note of the plan it shows and of the tasks announced changed since.
    void suspend();
    bool isSuspended() const { return m_suspended; }
    // The diagram comes back: when the plan's structure is as the build left it, the nodes of the
    // tasks announced changed meanwhile are refreshed in place and true is answered; otherwise false,
    // and the caller builds anew.
    bool resume();
    // How many full builds of the nodes were made.
    quint64 buildCount() const { return m_buildCount; }
    void addTaskAfterSelected(int kind);
    void deleteSelectedTasks();
    // Clears the selection marks; `announce` false leaves telling the window to the caller.
    void deselectTaskViews(bool announce = true);
    // Marks the nodes selected or not, in order, edits the selection list in one go and tells the
    // window once when `announce` holds and any node was given. A selected node goes to the end of the list.
    void setNodesSelected(const QList<NDTaskView *> &views, bool selected, bool announce = true);
    // Tells the window and every view the present selection.
    void announceSelection();
    // The critical-path display was switched: lines and nodes repaint.
    void criticalPathDisplayChanged();

private:
    struct PlaceCall;
    // The full build, telling `report` its steps as buildGoesOn counts them.
    void drawReporting(const std::function<bool(qint64)> &report, bool savedSelected);
    std::function<bool(qint64)> m_report;
    qint64 m_buildSteps = 0;
    bool m_building = false;
    bool m_buildCancelled = false;
    // Takes away whatever a cancelled build made.
    void abandonBuild(const QList<qint64> &selection);
    static quint64 cellIndex(int column, int row) { return (quint64(quint32(column)) << 32) | quint32(row); }
    void buildNodes(bool savedSelected);
    void frameAllNodes();
    void frameNode(NDTaskView *view);
    void setAsideNodes();
    NDTaskView *nodeForTask(const TaskProtocolMTG *task);
    void discardNode(NDTaskView *view);
    void discardSpareNodes();
    void placeOne(const PlaceCall &call, QList<PlaceCall> &stack);
    void handle(const Notification &n, void (NetworkDiagramOrganizer::*handler)(const Notification &));
    void isTransformTask(const Notification &n);
    void selectAssignments(const Notification &n);
    void deleteAssignments(const Notification &n);
    void clearAssignments(const Notification &n);
    void connectTasks(const Notification &n);
    void disconnectTasks(const Notification &n);
    void undo(const Notification &n);
    void redo(const Notification &n);
    void projectChangeRelation(const Notification &n);
    void projectAddTask(const Notification &n);
    void projectDeleteTask(const Notification &n);
    void observeSettings();
    void stopObservingSettings();
    void post(const QString &name, const QVariant &object = {}) const;

    VLDocument *m_document = nullptr;
    QHash<quint64, NDTaskView *> m_cells;
    QList<TaskProtocolMTG *> m_taskNotDrawing;
    // Nodes of the previous build that this one has not taken back yet.
    QHash<qint64, NDTaskView *> m_spareNodes;
    bool m_observing = false;
    QObject *m_settingsObserver = nullptr;
    // While suspended: the plan as the build showed it, and whether anything was heard to change since.
    bool m_built = false;
    bool m_suspended = false;
    bool m_changedWhileSuspended = false;
    const Project *m_suspendedProject = nullptr;
    quint64 m_suspendedGeneration = 0;
    int m_suspendedChangeCount = 0;
    QObject *m_changeWatcher = nullptr;
    void stopWatchingChanges();
    void changeHeardWhileAway(const Notification &n);
    // The changes the tasks announce, for every node at once: shown, the nodes named take their new
    // values; away, they are only noted.
    void observeTaskNotices();
    void stopObservingTaskNotices();
    void taskNoticeHeard(const Notification &n);
    QObject *m_taskNoticeObserver = nullptr;
    qsizetype m_builtRelationCount = 0;
    // The relations the build drew (their identifiers and ends), and a comparison after an edit.
    quint64 relationsFingerprint() const;
    void checkRelationsSoon();
    quint64 m_builtRelations = 0;
    bool m_relationsCheckPending = false;
    // Takes the current values into the nodes named (every node when null); nodes that changed are
    // laid out again, and the grid follows a changed height.
    void refreshNodesInPlace(const QSet<qint64> *taskIDs);
    // Takes the values into one node; true when any changed, with `taller` noting one whose height did.
    bool refreshNode(NDTaskView *view, QList<NDTaskView *> &taller);
    // The grid follows nodes whose height changed; the canvas repaints when any value did.
    void followRefreshedNodes(const QList<NDTaskView *> &taller, bool changed);
    // The tasks of the nodes left to measure again, and one idle turn's share of them.
    QList<qint64> m_remeasureQueue;
    qsizetype m_remeasureNext = 0;
    bool m_remeasureScheduled = false;
    void scheduleRemeasure();
    void remeasureSlice();
    void forgetRemeasure();
    // Back in place: the nodes take the selection made elsewhere meanwhile.
    void showListedSelection();
    quint64 m_buildCount = 0;
    bool m_structureChangedAway = false;
    bool m_everyNodeStaleAway = false;
    QSet<qint64> m_staleAway;
    // The settings the nodes show, as they were when the diagram left: they are not observed while it
    // is away, and a change found on return rebuilds.
    struct SettingsSeen
    {
        bool timeOfDay = false;
        QMap<int, double> effortUnitConversions;
        QMap<int, bool> durationFormat;
        const void *criticalPath = nullptr;
        bool criticalPathEnabled = false;
        bool operator==(const SettingsSeen &) const = default;
    };
    SettingsSeen settingsSeen() const;
    SettingsSeen m_settingsAtSuspend;
};
