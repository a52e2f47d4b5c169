#pragma once

#include "MSPNotice.h"
#include "MSPProject.h"

#include <QHash>
#include <QList>
#include <QStringList>

#include <array>

// What the import decides from the element tree alone, before it touches the model: the identifier
// every task and resource gets, the outline parents, the relations and the assignments of each task.
// Everything here is linear in the size of the file.

// The identifiers given to the entries of one list of the file (tasks or resources).
struct MSPIdentifierPlan
{
    // False when the file cannot be imported (an entry without UID); `error` says why.
    bool ok = true;
    QString error;
    // The failure is the program's limit, not a fault of the file.
    bool refused = false;
    // One per entry, in file order: the identifier in the model, or -1 for an entry that is not
    // imported (the project summary task, the placeholder resource).
    QList<qint64> identifiers;
    // The file's UID to the identifier of the first imported entry that bears it; references (links,
    // assignments) are resolved through it.
    QHash<qint64, qint64> identifierForUID;
    // Above every identifier handed out and every UID kept.
    qint64 nextIdentifier = 1;
    // Import-log lines for entries whose UID could not be kept (negative, repeated or too large).
    QStringList log;
    // The names of those entries, in file order.
    QStringList renumbered;
};

// A relation to create, in the model's codes.
struct MSPRelationPlan
{
    qint64 from = -1;
    qint64 to = -1;
    int type = 0;
    // "LinkLag" x 6: seconds of working time, or of elapsed time for an elapsed "LagFormat". Held to
    // the 64-bit range.
    qint64 lagSeconds = 0;
    // The link's "LagFormat" and "LinkLag" as written: elapsed and percent lags are turned into working
    // time once the calendar and the tasks' dates are known.
    std::optional<qint64> lagFormat;
    qint64 linkLag = 0;

    bool operator==(const MSPRelationPlan &) const = default;
};

struct MSPRelationsPlan
{
    bool ok = true;
    QString error;
    QList<MSPRelationPlan> relations;
    // Links naming a task that is not in the file: a log line and a name for the notice each.
    QStringList log;
    QStringList missing;
};

// One assignment to apply: resource identifier and units in percent.
struct MSPAssignmentPlan
{
    qint64 resource = -1;
    double units = 0;

    bool operator==(const MSPAssignmentPlan &) const = default;
};

// What the import changed of the file's plan, told in the window once the plan is open: every kind of
// change the file's content underwent (left out, shortened, held to a range, renumbered, moved) on a
// line of its own, counted, with the first few things it touched named.
class MSPImportNotice
{
public:
    enum Kind {
        RenumberedTasks,
        RenumberedResources,
        CutTexts,
        LinksToMissingTasks,
        RefusedLinks,
        RepeatedLinks,
        LoopLinks,
        ShortenedLags,
        ShortenedDurations,
        NegativeAmounts,
        HeldCompletions,
        AssignmentsLeftOut,
        GroupAssignmentsLeftOut,
        MaterialCostsLeftOut,
        HeldProductivities,
        CalendarsReplaced,
        CalendarExceptionsCut,
        WorkingTimesLeftOut,
        CalendarExceptionsLeftOut,
        ProjectCalendarReplaced,
        MovedTasks,
        KindCount
    };
    // How many names each line shows; the rest are counted.
    static constexpr qsizetype kNamed = MSPToldNames::kNamed;

    void add(Kind kind, const QString &name) { m_entries[size_t(kind)].add(name); }
    qsizetype count(Kind kind) const { return m_entries[size_t(kind)].count(); }
    bool isEmpty() const;
    // One line per kind that occurred, in the order of the kinds; empty when nothing changed.
    QString text() const { return text(false); }
    // The lines of the kinds whose every change has no import-log line of its own.
    QString unloggedText() const { return text(true); }

private:
    QString text(bool unloggedOnly) const;
    std::array<MSPToldNames, KindCount> m_entries;
};

namespace mspimport {

// The largest UID the import keeps as an identifier: half of what a saved package holds, so that the
// counters of new items always have room above.
qint64 largestKeptUID();

// Task identifiers. The summary task (UID 0, ID 0) and null tasks ("IsNull" 1, a writer's blank rows)
// are left out; a log line counts the null tasks. A task keeps its UID as identifier; a negative UID
// (the model's "no parent"), one above `largestKeptUID` or one repeated by a later task gets a fresh
// identifier above every UID kept, with a log line. A task without UID fails the plan.
MSPIdentifierPlan planTaskIdentifiers(const QList<std::shared_ptr<MSPTask>> &tasks);
// Resource identifiers, the same way; UID 0 is the placeholder that other writers put first and is left
// out.
MSPIdentifierPlan planResourceIdentifiers(const QList<std::shared_ptr<MSPResource>> &resources);

// The outline parent of every entry given its outline levels in file order: the index of the nearest
// earlier entry with a smaller level, or -1. One pass over a stack of open ancestors.
QList<int> outlineParents(const QList<qint64> &levels);
// The levels of the imported tasks in file order ("OutlineLevel", 0 when absent), the skipped ones left
// out, so that they line up with the tasks the import creates.
QList<qint64> importedOutlineLevels(const QList<std::shared_ptr<MSPTask>> &tasks, const MSPIdentifierPlan &plan);

// Every link of every task, in file order, with its predecessor resolved through the plan. A link
// without "PredecessorUID" fails; a link to a UID no imported task bears is left out with a log line.
MSPRelationsPlan planRelations(const QList<std::shared_ptr<MSPTask>> &tasks, const MSPIdentifierPlan &plan);

// The assignments of the file by task identifier, each task's in file order; an assignment whose task
// or resource is not imported is left out, named in `leftOut` when given. A work resource's units are a share (1 is 100 %), a
// material's a quantity taken as it stands. A later assignment of the same resource to the same task
// replaces the earlier one's units.
QHash<qint64, QList<MSPAssignmentPlan>> planAssignments(const MSPProject &project, const MSPIdentifierPlan &tasks,
                                                       const MSPIdentifierPlan &resources, QStringList *leftOut = nullptr);

// Checks a tree built for export: the project summary task comes first with UID 0 and ID 0 and spans
// the project's start and finish; no other task has UID 0 or ID 0; task and resource UIDs are unique
// and not negative; the only resource with UID 0 is the placeholder, first; every link and assignment
// names a task and resource of the tree. Empty when all holds; otherwise one line per fault.
QStringList exportProblems(const MSPProject &project);

} // namespace mspimport
