/*
 * Ties the outline's column identifiers to the editors that serve them. Each registration pairs a
 * string key with a small factory that captures nothing and builds its editor when it is called.
 * Columns that come in pairs share one class, and the enum value passed to the constructor tells
 * the two apart.
 */
#include "table/cells/GantTableCellEditors.h"

#include "table/cells/AssignedGantTableCell.h"
#include "table/cells/CompletedCostGantTableCell.h"
#include "table/cells/DateGantTableCell.h"
#include "table/cells/DurationEffortGantTableCell.h"
#include "table/cells/NotesGantTableCell.h"
#include "table/cells/RelationGantTableCell.h"
#include "table/cells/TitleGantTableCell.h"

void installGantTableCellEditors()
{
    using namespace TableCellEditors;
    registerEditor(QStringLiteral("title"), [] { return std::make_unique<TitleGantTableCell>(); });
    // The Amount is fixed at construction, so the key and the enum value must agree: swapped, the
    // duration column would read and write efforts.
    registerEditor(QStringLiteral("duration"), [] {
        return std::make_unique<DurationEffortGantTableCell>(DurationEffortGantTableCell::Amount::Duration);
    });
    registerEditor(QStringLiteral("effort"), [] {
        return std::make_unique<DurationEffortGantTableCell>(DurationEffortGantTableCell::Amount::Effort);
    });
    registerEditor(QStringLiteral("completed"), [] {
        return std::make_unique<CompletedCostGantTableCell>(CompletedCostGantTableCell::Amount::Completed);
    });
    registerEditor(QStringLiteral("taskCost"), [] {
        return std::make_unique<CompletedCostGantTableCell>(CompletedCostGantTableCell::Amount::TaskCost);
    });
    // One date class serves both columns; Edge selects which end of the task it edits.
    registerEditor(QStringLiteral("start"),
                   [] { return std::make_unique<DateGantTableCell>(DateGantTableCell::Edge::Start); });
    registerEditor(QStringLiteral("end"), [] { return std::make_unique<DateGantTableCell>(DateGantTableCell::Edge::End); });
    // The key and the enum use different words here: "prerequisite" goes with Predecessors and
    // "dependents" with Successors.
    registerEditor(QStringLiteral("prerequisite"), [] {
        return std::make_unique<RelationGantTableCell>(RelationGantTableCell::Direction::Predecessors);
    });
    registerEditor(QStringLiteral("dependents"), [] {
        return std::make_unique<RelationGantTableCell>(RelationGantTableCell::Direction::Successors);
    });
    registerEditor(QStringLiteral("assigned"), [] { return std::make_unique<AssignedGantTableCell>(); });
    registerEditor(QStringLiteral("notes"), [] { return std::make_unique<NotesGantTableCell>(); });
}
