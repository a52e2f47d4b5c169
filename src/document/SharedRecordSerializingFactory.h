#pragma once

#include "document/ConflictSerializingFactory.h"
#include "document/RelationSerializingFactory.h"
#include "document/ResourceSerializingFactory.h"
#include "document/TaskSerializingFactory.h"

#include <QColor>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class Project;
class Relation;
struct TaskRecordValues;

class MileStone;
class Task;
class Group;

// An item seen as the kind its record is written for: a milestone, a task or a group (kind 0 and no
// view for anything else).
struct TaskRecordKind
{
    int kind = 0;
    const MileStone *milestone = nullptr;
    const Task *task = nullptr;
    const Group *group = nullptr;
    static TaskRecordKind of(const TaskProtocolMTG &item);
};

// The numbers of an item's record that scheduling changes: its dates, amounts, costs and completion.
// A milestone stores no span: its end, duration, effort and effort done stay unset.
struct TaskRecordNumbers
{
    OptionalDate startDate;
    OptionalDate endDate;
    double duration = 0.0;
    double effort = 0.0;
    double effortDone = 0.0;
    double taskCost = 0.0;
    double totalTaskCost = 0.0;
    double resourcesCost = 0.0;
    float completed = 0.0f;

    // Bit for bit, so that a stored number comes back exactly.
    bool sameAs(const TaskRecordNumbers &other) const;
    // The same with only the two dates possibly different.
    bool sameApartFromDates(const TaskRecordNumbers &other) const;
    static TaskRecordNumbers of(const TaskProtocolMTG &task);
    static TaskRecordNumbers of(const TaskProtocolMTG &task, const TaskRecordKind &kind);
    // Writes them into a record of the item's kind, as a record made from the item holds them.
    void writeInto(TaskSerializingFactory &record) const;
    // Puts them into the values a rebuild takes.
    void writeInto(TaskRecordValues &values, int kind) const;
    // Puts them into a present item of that kind as its rebuild from a record holding them would
    // (a milestone ends where it starts; a completion that is no number reads 0).
    void putInto(TaskProtocolMTG &item, int kind) const;
    static void putDatesInto(TaskProtocolMTG &item, int kind, const OptionalDate &start, const OptionalDate &end);
};

// The numbers of a project record's task records that differ from what the shared records hold,
// by position in the record's task list. Most edits move dates only, kept in two plain numbers. The
// positions are held in blocks: a block the step before holds the same way is shared with it, so that
// an edit keeps only the blocks whose numbers it moved.
class TaskNumbersOverlay
{
public:
    bool isEmpty() const { return size() == 0; }
    void clear();
    // In ascending `index`.
    void add(qint32 index, const TaskRecordNumbers &numbers, const TaskRecordNumbers &recorded);
    // Gives back what the lists reserved beyond their entries: a step keeps its overlay for long. The
    // blocks that hold what `previous` (the step before) holds there are taken from it.
    void finish(const TaskNumbersOverlay *previous = nullptr);
    // The numbers of the record at `index` with the overlay applied, or none when it adds nothing there.
    bool lookUp(qint32 index, const TaskRecordNumbers &recorded, TaskRecordNumbers *out) const;
    size_t size() const;
    // How many of the entries lie in blocks `other` holds too, the very same, not only equal ones.
    size_t sharedEntries(const TaskNumbersOverlay &other) const;
    // About how much memory the blocks hold that `other` does not hold too.
    size_t bytesNotIn(const TaskNumbersOverlay &other) const;

private:
    friend class TaskNumbersCursor;
    static constexpr qint32 kBlockPositions = 256;
    struct Block
    {
        std::vector<qint32> dateIndexes;                        // ascending
        std::vector<std::pair<double, double>> dates;           // start, end; NaN for none
        std::vector<std::pair<qint32, TaskRecordNumbers>> wide; // ascending by index
        bool sameAs(const Block &other) const;
        size_t size() const { return dateIndexes.size() + wide.size(); }
    };
    const Block *block(qint32 index) const
    {
        const size_t at = size_t(index / kBlockPositions);
        return index >= 0 && at < m_blocks.size() ? m_blocks[at].get() : nullptr;
    }
    // By position / kBlockPositions; null where nothing differs. Never changed once finished:
    // overlays of several steps may hold the same blocks.
    std::vector<std::shared_ptr<Block>> m_blocks;
};

// Walks an overlay alongside its record list, in ascending position.
class TaskNumbersCursor
{
public:
    explicit TaskNumbersCursor(const TaskNumbersOverlay &overlay) : m_overlay(overlay) {}
    // Puts what the overlay holds for the record at `index` into the values of its rebuild.
    void apply(qint32 index, int kind, TaskRecordValues &values);
    // What the overlay holds for the record at `index`: nothing, its two dates (start, end; NaN for
    // none), or all its numbers.
    enum class Held { Nothing, Dates, Numbers };
    Held find(qint32 index, std::pair<double, double> *dates, const TaskRecordNumbers **numbers);

private:
    const TaskNumbersOverlay &m_overlay;
    const TaskNumbersOverlay::Block *m_block = nullptr;
    size_t m_date = 0;
    size_t m_wide = 0;
};

// The records an undo keeper made last time, by item: a snapshot takes an item's record over when
// everything but its numbers is as it was, so consecutive snapshots share the records of unchanged
// items. The comparison reads the item's fields directly; only a changed item is archived anew.
class SharedRecordMemo
{
public:
    // The task list and its overlay for the project's items in ascending identifier order.
    void taskRecords(const Project &project, VLDocument *document,
                     QList<std::shared_ptr<TaskSerializingFactory>> *records, TaskNumbersOverlay *overlay);
    // The relation list in ascending identifier order.
    QList<std::shared_ptr<RelationSerializingFactory>> relationRecords(const Project &project, VLDocument *document);
    // The resource list in ascending identifier order. The records leave out each resource's load,
    // which the tasks give back whole: a step that moves tasks would otherwise hold every load again.
    QList<std::shared_ptr<ResourceSerializingFactory>> resourceRecords(const Project &project, VLDocument *document);
    // The conflict list in ascending identifier order.
    QList<std::shared_ptr<ConflictSerializingFactory>> conflictRecords(const Project &project);
    // The numbers a shared record holds, as it was made.
    static TaskRecordNumbers recordedNumbers(const TaskSerializingFactory &record);
    // No snapshot has been taken with the memo yet: the next one records every item.
    bool isEmpty() const { return m_tasks.empty() && m_relations.empty(); }
    // About how much memory the records, lists and number blocks made since the last call hold: what a
    // snapshot adds beyond what it shares with the one before.
    std::size_t takeBytesMade() { return std::exchange(m_bytesMade, 0); }

private:
    // Everything of an item's record but its numbers.
    struct TaskBody
    {
        int kind = 0;
        QString title;
        QList<qint64> conflicts;
        qint64 currentPosition = 0;
        qint64 father = 0;
        qint64 priority = 0;
        QString notes;
        IdentifierSet relations;
        bool isStartDateConstant = false;
        qint64 fixedTaskType = 0;
        QColor color;
        QColor borderColor;
        QColor completeColor;
        qint64 direction = 0;
        QString WBSString;
        QHash<qint64, double> resources;
        bool isEndDateConstant = false;
        QSet<qint64> children;
        bool collapsedInUI = false;
        bool collapsedInUIND = false;
        bool operator==(const TaskBody &) const = default;
        // Takes the item's present values; answers whether any differed from those held.
        bool refresh(const TaskProtocolMTG &task, const TaskRecordKind &kind);
    };
    struct TaskEntry
    {
        qint64 id = 0;
        TaskBody body;
        TaskRecordNumbers numbers; // as the record holds them
        std::shared_ptr<TaskSerializingFactory> record;
    };
    struct RelationEntry
    {
        qint64 id = 0;
        qint64 from = 0;
        qint64 to = 0;
        quint64 type = 0;
        double lag = 0.0;
        std::shared_ptr<RelationSerializingFactory> record;
    };
    // `aligned`: the entries are known to follow `tasks` one for one.
    void taskRecords(const std::vector<const TaskProtocolMTG *> &tasks, bool aligned, VLDocument *document,
                     QList<std::shared_ptr<TaskSerializingFactory>> *records, TaskNumbersOverlay *overlay);
    // Forgets every record when the document differs from the one they were made for.
    void bindTo(VLDocument *document);
    // Whether an order made at `generation` still lists the project's objects: the same project, and
    // no change of which items and relations exist since.
    bool orderHolds(const Project &project, quint64 generation) const;

    // Ascending by identifier, as snapshots list the items: the next snapshot walks them alongside.
    std::vector<TaskEntry> m_tasks;
    // The entries follow the task order one for one (no item was left out last time).
    bool m_entriesFollowOrder = false;
    std::vector<RelationEntry> m_relations;
    QList<std::shared_ptr<TaskSerializingFactory>> m_lastTasks;
    // The overlay of the last snapshot, whose lists the next one shares when it holds the same.
    TaskNumbersOverlay m_lastOverlay;
    QList<std::shared_ptr<RelationSerializingFactory>> m_lastRelations;
    std::unordered_map<qint64, std::shared_ptr<ResourceSerializingFactory>> m_resources;
    std::unordered_map<qint64, std::shared_ptr<ConflictSerializingFactory>> m_conflicts;
    // The document every record was made for.
    VLDocument *m_document = nullptr;
    // Reused from snapshot to snapshot, and kept while the structure is (see `orderHolds`).
    std::vector<const TaskProtocolMTG *> m_taskOrder;
    std::vector<const Relation *> m_relationOrder;
    quint64 m_orderProject = 0;
    quint64 m_taskOrderGeneration = 0;
    quint64 m_relationOrderGeneration = 0;
    std::size_t m_bytesMade = 0;
};
