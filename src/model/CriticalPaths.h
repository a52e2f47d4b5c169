#pragma once

#include "model/ProjectHost.h"
#include "platform/Date.h"
#include "platform/Observable.h"
#include "appearance/VLColor.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <memory>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

class Project;
class Relation;
class SchedulingEnvironment;
class TaskProtocolMTG;
class VLDocument;

// The values a stored critical-path record hands over.
struct CriticalPathsRecordValues
{
    VLColor color;
    QVariant slackLimit; // kept as stored
    QVariant enabled;    // a number read as a Boolean
};

// The document's critical-path settings (computed and shown, colour, slack limit) and the two passes
// that give every task, milestone and group the dates of the other planning direction, its branch ends
// and its start slack. Each pass visits the items in a cached order built from the relations and the
// outline; the order is rebuilt only after changes of structure. Announces "enabled".
class CriticalPaths : public Observable
{
public:
    static std::shared_ptr<CriticalPaths> initWithDefault(ProjectHost *document);
    static std::shared_ptr<CriticalPaths> initWithFactoryObject(const CriticalPathsRecordValues &record,
                                                                ProjectHost *document);
    explicit CriticalPaths(ProjectHost *document) : m_document(document) {}

    // Settings. Each setter records the last selected task and asks for an undo snapshot first.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool value);
    VLColor color() const;
    void color(const VLColor &value);
    VLColor storedColor() const { return m_color; }
    QVariant slackLimit() const { return m_slackLimit; }
    void setSlackLimit(const QVariant &value);
    // The document, asked of the host on use: settings read from a record may be handed a host that
    // is only an address until a document adopts them.
    VLDocument *document() const { return documentOf(m_document); }
    ProjectHost *host() const { return m_document; }
    void setDocument(ProjectHost *document) { m_document = document; }

    // Visiting orders. The forward order has successors before predecessors and children before their
    // groups; the backward order predecessors before successors, children before groups. Items caught
    // in a relation loop, and those that lead into one, come last in the order of the given list.
    QList<TaskProtocolMTG *> allTasksObjects() const;
    QList<TaskProtocolMTG *> tasksSortByRelationsSuccessors(const QList<TaskProtocolMTG *> &tasks) const;
    QList<TaskProtocolMTG *> tasksSortByRelationsPrerequisite(const QList<TaskProtocolMTG *> &tasks) const;
    bool taskHasRelationToTask(const TaskProtocolMTG *first, const TaskProtocolMTG *second) const;
    // The cached orders, as the items the project holds now; an item deleted since is left out.
    QList<TaskProtocolMTG *> tasksForwardDirection() const;
    QList<TaskProtocolMTG *> tasksBackwardDirection() const;

    // Passes: planning forward the late dates, planning backward the early dates; then the start slack.
    // A new order is built only when the relations or the outline changed since the cached one.
    void criticalPathDirectionForward(bool newOrder);
    void criticalPathDirectionBackward(bool newOrder);
    void calculatingLateStartDateTask(TaskProtocolMTG *task);

    // Takes over the cached orders of the settings this one replaces (an undo step's); they are used
    // only while the graph they were built from is the present one.
    void adoptOrdersFrom(const CriticalPaths &other);

private:
    // A digest of what the orders are built from: the items, their parents, kinds and relation views,
    // and the ends of every relation. Equal digests, equal orders.
    quint64 graphSignature() const;
    void refreshOrder(bool forward);
    // A relation of the item being computed with the task at its other end (none when missing).
    struct Link
    {
        const Relation *relation;
        TaskProtocolMTG *other;
    };
    // The item's relations that leave it (`outgoing`) or enter it, in ascending identifier, with the
    // other ends looked up; answers how many relations run the other way.
    int linksOf(const TaskProtocolMTG *task, bool outgoing, std::vector<Link> &links) const;
    std::vector<Link> groupStartToStartLinks(const TaskProtocolMTG *task) const;
    void lateFinish(TaskProtocolMTG *task, std::span<const Link> successors, int predecessorCount);
    OptionalDate minLateFinishWith(TaskProtocolMTG *task, std::span<const Link> successors);
    OptionalDate lateFinishBound(const Link &link, TaskProtocolMTG *task);
    OptionalDate groupsLateFinish(TaskProtocolMTG *task);
    void earlyStart(TaskProtocolMTG *task, std::span<const Link> predecessors);
    void earlyFinish(TaskProtocolMTG *task, bool hasPredecessors);
    OptionalDate maxEarlyStartWith(TaskProtocolMTG *task, std::span<const Link> predecessors);
    OptionalDate earlyStartBound(const Link &link, TaskProtocolMTG *task);
    OptionalDate groupsEarlyStart(TaskProtocolMTG *task);

    Project *project() const;
    SchedulingEnvironment *engine() const;
    TaskProtocolMTG *lookUp(qint64 taskID) const;
    void runPass(bool forward);
    void beforeSettingChange();
    QList<qint64> peelingOrder(const QList<TaskProtocolMTG *> &tasks, bool forward) const;
    QList<TaskProtocolMTG *> resolved(const QList<qint64> &taskIDs) const;
    // Direct children of every group, by identifier, gathered with each new order (a change of parent
    // asks for one); outside a pass the project is scanned.
    void collectChildren();
    std::vector<TaskProtocolMTG *> childrenOf(const TaskProtocolMTG *group) const;
    std::vector<TaskProtocolMTG *> ancestorsOf(const TaskProtocolMTG *task) const;
    TaskProtocolMTG *parentGroupOf(const TaskProtocolMTG *task) const;
    // Working-time walks on the item's line; a negative amount walks the other way.
    OptionalDate plus(const TaskProtocolMTG *task, double seconds, OptionalDate date) const;
    OptionalDate minus(const TaskProtocolMTG *task, double seconds, OptionalDate date) const;

    // Identifiers rather than objects: a converted item is found under its identifier, a deleted one
    // is passed over.
    QList<qint64> m_tasksForwardDirection;
    QList<qint64> m_tasksBackwardDirection;
    std::optional<quint64> m_forwardSignature;
    std::optional<quint64> m_backwardSignature;
    std::optional<quint64> m_childrenSignature;
    // The project and structure generation each order (and the children) was last found good at: the
    // digest is taken only when they differ.
    struct GraphStamp
    {
        quint64 project = 0;
        quint64 generation = 0;
        bool operator==(const GraphStamp &) const = default;
    };
    GraphStamp stampNow() const;
    GraphStamp m_forwardChecked;
    GraphStamp m_backwardChecked;
    GraphStamp m_childrenChecked;
    // What a pass reads of the structure, gathered once per order and structure: the item at each
    // place of the order, and its relations of the pass's side with their other ends.
    struct PassTable
    {
        GraphStamp stamp;
        std::vector<TaskProtocolMTG *> tasks;
        std::vector<Link> links;
        std::vector<int> firstLink; // per place, and one past the last
        std::vector<int> opposite;  // relations running the other way, per place
    };
    void fillPassTable(PassTable &table, const QList<qint64> &order, bool forward);
    PassTable m_forwardTable;
    PassTable m_backwardTable;
    const PassTable *m_passTable = nullptr;
    bool m_enabled = false;
    VLColor m_color;
    QVariant m_slackLimit = QVariant(qint64(0));
    ProjectHost *m_document = nullptr;

    bool m_inPass = false;
    Project *m_passProject = nullptr;
    SchedulingEnvironment *m_passEngine = nullptr;
    std::unordered_map<qint64, std::vector<qint64>> m_childIDs;
    std::vector<Link> m_links;
    // Where each item stands in each order, and the items the running pass has looked up so far: the
    // other end of a relation is mostly one of them.
    QHash<qint64, int> m_forwardPositions;
    QHash<qint64, int> m_backwardPositions;
    const QHash<qint64, int> *m_passPositions = nullptr;
};
