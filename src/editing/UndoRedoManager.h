#pragma once

#include "editing/ProjectSnapshot.h"

#include <QHash>
#include <QPointF>
#include <QString>
#include <QVariant>

#include <cstddef>

#include <memory>
#include <optional>
#include <vector>

class VLDocument;
class SharedRecordMemo;
struct Notification;

// One undo step: the project and the settings as they were (the settings with their saved chart
// position), the data container's work-hours cache, and the task to reselect after restoring it.
class UndoObject
{
public:
    std::unique_ptr<ProjectSnapshot> projectSnapshot;
    QHash<QString, QVariant> dict;
    std::optional<qint64> changedTaskID;
    // The heap taking the snapshot added: what the step holds that no earlier step shares.
    std::size_t heldBytes = 0;
    // The document's content state the snapshot holds (see VLDocument::contentState).
    quint64 contentState = 0;
};

// The undo keeper of one document: whole-project snapshots, taken on request before a change (single
// or buffered over several steps), popped and restored by undo and redo. While the document's
// drawing lock is on, no snapshot is taken and undo and redo wait.
class UndoRedoManager
{
public:
    UndoRedoManager(const QString &projectName, VLDocument *document);
    ~UndoRedoManager();
    UndoRedoManager(const UndoRedoManager &) = delete;
    UndoRedoManager &operator=(const UndoRedoManager &) = delete;

    VLDocument *document() const { return m_document; }
    QString projectName() const { return m_projectName; }
    const std::vector<std::unique_ptr<UndoObject>> &undoArr() const { return m_undoArr; }
    const std::vector<std::unique_ptr<UndoObject>> &redoArr() const { return m_redoArr; }
    bool lock() const { return m_lock; }
    bool hasBuffer() const { return m_buffer != nullptr; }

    void undo();
    void redo();
    // Forgets the step redo would bring back (an edit that was taken back for good).
    void dropLastRedo();
    // `present`, when given, is the snapshot of the document as it is now (see ProjectSnapshot), and
    // `changes` what the restore changed item by item, where that can be told.
    bool restoreProjectWithUndoObject(UndoObject &step, const UndoObject *present = nullptr,
                                      std::optional<SnapshotChanges> *changes = nullptr);

    // The records of the last snapshot, which a snapshot for writing the document shares too.
    SharedRecordMemo *recordMemo() const { return m_recordMemo.get(); }
    // Records every item once, while nothing else is asked of the program (after the window has
    // drawn), so that the first edit's snapshot shares them as later ones do. Does nothing once a
    // snapshot has been taken, while the drawing lock is on or a buffered step is pending: an edit
    // made before this still takes its whole snapshot itself. False when the memory for the records
    // could not be had: the memo is then empty again, and the plan cannot be edited with undo.
    bool recordEveryItemAhead();

    // The history's budget: past it, the oldest undo steps go (the last one always stays). Read from
    // the settings key kUndoBudgetKey (megabytes) when the keeper is made.
    static inline const QString kUndoBudgetKey = QStringLiteral("UndoHistoryMemoryMB");
    static constexpr qint64 kDefaultUndoBudgetMB = 256;
    void setMemoryBudget(std::size_t bytes);
    std::size_t memoryBudget() const { return m_budget; }
    // What the undo and redo steps hold, as measured when each was taken.
    std::size_t heldBytes() const;

    // The toolbar's two segments, as last set; unchanged while the lock is on.
    void changeButtonStatus();
    bool undoButtonEnabled() const { return m_undoEnabled; }
    bool redoButtonEnabled() const { return m_redoEnabled; }

    // A single change whose caller learns only afterwards whether it changed anything: the snapshot
    // is taken now (null when a buffer is pending or the lock is on) and recorded by `recordStep`.
    std::unique_ptr<UndoObject> snapshotForSingleChange();
    void recordStep(std::unique_ptr<UndoObject> step);
    // While an edit made of many single changes runs, their own requests are covered by its step.
    void beginCoveredEdit() { ++m_coveredDepth; }
    void endCoveredEdit()
    {
        if (m_coveredDepth > 0)
            --m_coveredDepth;
    }

private:
    void addNotifications();
    bool isOwn(const Notification &notification) const;
    std::unique_ptr<UndoObject> takeSnapshot(bool storePosition);
    void addChangesNotificationFired(const Notification &notification);
    void addProjectToBufferNotificationFired(const Notification &notification);
    void moveBufferProjectToListNotificationFired(const Notification &notification);
    void removeBufferNotificationFired(const Notification &notification);
    void refreshLockAllNotifs(const Notification &notification);
    // Whether the chart refreshes only the rows a step changed (see changedRows).
    bool rowsTakeChanges() const;
    void dropRemovedFromSelection();
    QVariant changedRows(const std::optional<SnapshotChanges> &changes, bool sameItemsShown, bool outlineKept) const;
    void keepWithinBudget();
    void step(std::vector<std::unique_ptr<UndoObject>> &from, std::vector<std::unique_ptr<UndoObject>> &to,
              int changeKind, const QString &didName);

    VLDocument *m_document = nullptr;
    QString m_projectName;
    std::unique_ptr<UndoObject> m_buffer;
    bool m_lock = false;
    int m_coveredDepth = 0;
    bool m_undoEnabled = false;
    bool m_redoEnabled = false;
    std::vector<std::unique_ptr<UndoObject>> m_undoArr;
    std::vector<std::unique_ptr<UndoObject>> m_redoArr;
    // The records of the last snapshot, shared by the next one where items did not change.
    std::unique_ptr<SharedRecordMemo> m_recordMemo;
    std::size_t m_budget = std::size_t(kDefaultUndoBudgetMB) << 20;
};

// The undo step of one bulk edit: the snapshot before the change, recorded only when the edit
// changed something, so that an edit without effect leaves no step and no unsaved change.
class UndoStep
{
public:
    explicit UndoStep(VLDocument *document);
    ~UndoStep();
    UndoStep(const UndoStep &) = delete;
    UndoStep &operator=(const UndoStep &) = delete;
    void commit(bool changed);

private:
    VLDocument *m_document;
    UndoRedoManager *m_manager = nullptr;
    std::unique_ptr<UndoObject> m_snapshot;
};
