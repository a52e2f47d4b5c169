/*
 * Registers an editor factory under each editable column's string key. The factories hold no
 * state, so everything an editor needs to know about its column is in the class named and the enum
 * value given to its constructor. Document and task reach the editor later, as arguments of its
 * methods.
 */
#include "table/cells/GanttTableCellEditors.h"

#include "table/cells/AssignedGanttTableCell.h"
#include "table/cells/CompletedCostGanttTableCell.h"
#include "table/cells/DateGanttTableCell.h"
#include "table/cells/DurationEffortGanttTableCell.h"
#include "table/cells/NotesGanttTableCell.h"
#include "table/cells/RelationGanttTableCell.h"
#include "table/cells/TitleGanttTableCell.h"

// A new editable column needs its header included above and a registration here, under the key by
// which the column is looked up.
void installGanttTableCellEditors()
{
    using namespace TableCellEditors;
    registerEditor(QStringLiteral("title"), [] { return std::make_unique<TitleGanttTableCell>(); });
    // Duration and effort share one class, which picks the task's getter, setter and notification
    // from this Amount.
    registerEditor(QStringLiteral("duration"), [] {
        return std::make_unique<DurationEffortGanttTableCell>(DurationEffortGanttTableCell::Amount::Duration);
    });
    registerEditor(QStringLiteral("effort"), [] {
        return std::make_unique<DurationEffortGanttTableCell>(DurationEffortGanttTableCell::Amount::Effort);
    });
    registerEditor(QStringLiteral("completed"), [] {
        return std::make_unique<CompletedCostGanttTableCell>(CompletedCostGanttTableCell::Amount::Completed);
    });
    registerEditor(QStringLiteral("taskCost"), [] {
        return std::make_unique<CompletedCostGanttTableCell>(CompletedCostGanttTableCell::Amount::TaskCost);
    });
    // Start and end differ only in the Edge they pass.
    registerEditor(QStringLiteral("start"),
                   [] { return std::make_unique<DateGanttTableCell>(DateGanttTableCell::Edge::Start); });
    registerEditor(QStringLiteral("end"), [] { return std::make_unique<DateGanttTableCell>(DateGanttTableCell::Edge::End); });
    // Predecessors belong to the "prerequisite" key and Successors to "dependents"; exchanging
    // them would turn the relations round.
    registerEditor(QStringLiteral("prerequisite"), [] {
        return std::make_unique<RelationGanttTableCell>(RelationGanttTableCell::Direction::Predecessors);
    });
    registerEditor(QStringLiteral("dependents"), [] {
        return std::make_unique<RelationGanttTableCell>(RelationGanttTableCell::Direction::Successors);
    });
    registerEditor(QStringLiteral("assigned"), [] { return std::make_unique<AssignedGanttTableCell>(); });
    registerEditor(QStringLiteral("notes"), [] { return std::make_unique<NotesGanttTableCell>(); });
}
