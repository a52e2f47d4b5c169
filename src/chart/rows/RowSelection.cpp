// The chart's side of the one selection: the organizer holds the ids, the row keeper derives the
// stripes' positions, the anchor, the last tapped row and the last Shift range from them.

#include "chart/rows/RowOrganizer.h"

#include "chart/rows/GanttGridView.h"
#include "chart/pane/GanttView.h"
#include "chart/bars/PGRow.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"

#include <QSet>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace {

// The grid re-stripes and paints the selection bands from the row keeper's positions.
void gridSelectRows(VLDocument *document)
{
    if (!document || !document->ganttView())
        return;
    document->ganttView()->updateGrid();
    if (auto *chart = dynamic_cast<GanttView *>(document->ganttView()); chart && chart->ganttGridView())
        chart->ganttGridView()->selectRows();
}
// The largest qint64 sorts behind every real position, so entries without a visible row gather at
// the end of the index.
constexpr qint64 kNotFound = std::numeric_limits<qint64>::max();

// std::unique drops only neighbouring equals, so the sort has to come first. Positions 5,
// kNotFound, 2, kNotFound become 2, 5, kNotFound: however many ids lack a visible row, one marker
// stands for them.
void sortDistinct(QList<qint64> &positions)
{
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
}
} // namespace

// One pass over the visible rows spares a search for each selected id. These positions skip hidden
// rows, so they are not interchangeable with indexes into m_rows, which the Shift range uses.
QHash<const PGRow *, qint64> RowOrganizer::visiblePositions() const
{
    QHash<const PGRow *, qint64> positions;
    positions.reserve(m_visibleRows.size());
    for (qsizetype i = 0; i < m_visibleRows.size(); ++i)
        positions.insert(m_visibleRows.at(i), i);
    return positions;
}

// Derives the positions afresh from the organizer's ids, so it has to run after the selection has
// changed and before the grid is told.
void RowOrganizer::rebuildSelectedRowsIndex()
{
    if (!m_document)
        return;
    m_selectedRowsIndex.clear();
    const QHash<const PGRow *, qint64> positions = visiblePositions();
    for (qint64 id : m_document->editingOrganizer()->selectedTaskID()) {
        const PGRow *row = m_rowsToTasksIdsDict.value(id);
        // An id without a row and a row missing from the visible ones both end as kNotFound, so a
        // selected but hidden task still leaves a trace in the index.
        m_selectedRowsIndex.append(row ? positions.value(row, kNotFound) : kNotFound);
    }
    sortDistinct(m_selectedRowsIndex);
}

void RowOrganizer::postChangedSelectedTask()
{
    const QList<qint64> selection = m_document ? m_document->editingOrganizer()->selectedTaskID() : QList<qint64>();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"),
                                                         QVariant::fromValue(selection), m_document);
}

// Expects the ids and the positions to agree already: the grid paints from the positions, while
// the blocks and the notification take the ids.
void RowOrganizer::announceSelection()
{
    if (!m_document)
        return;
    gridSelectRows(m_document);
    if (Project *p = project())
        p->generateBlocks(m_document->editingOrganizer()->selectedTaskID());
    if (GanttTableInterface *table = m_document->ganttTableViewController())
        table->selectItems();
    postChangedSelectedTask();
}

void RowOrganizer::moveToButtonRowPressingSelection()
{
    if (m_document && m_document->ganttView())
        m_document->ganttView()->updateGrid();
    postChangedSelectedTask();
}

// An empty list clears the selection, Shift extends it from the anchor, and any other modifier,
// Control included, replaces it.
void RowOrganizer::selectRowsWithTasks(const QList<qint64> &taskIDs, Qt::KeyboardModifiers modifiers)
{
    if (!m_document)
        return;
    ProjectOrganizer *organizer = m_document->editingOrganizer();
    if (taskIDs.isEmpty()) {
        setLastSelectedRow(nullptr);
        setLastTappedRow(nullptr);
        // A range kept from before would be withdrawn by the next Shift selection, taking out ids
        // that may have been selected anew since.
        m_lastSelectedRowsID.clear();
        organizer->setSelectedTaskID({});
        m_selectedRowsIndex.clear();
        postChangedSelectedTask();
        if (GanttTableInterface *table = m_document->ganttTableViewController())
            table->selectItems();
        gridSelectRows(m_document);
        return;
    }
    if (modifiers & Qt::ShiftModifier) {
        setLastTappedRow(rowForTaskID(taskIDs.last()));
        addTaskToArraySelectedRowsShift(taskIDs);
    } else {
        m_lastSelectedRowsID.clear();
        setLastSelectedRow(nullptr);
        PGRow *last = rowForTaskID(taskIDs.last());
        setLastTappedRow(last);
        // A task inside a collapsed group is selected as it stands, without expanding the group (that
        // would change the saved collapse state); it is the anchor as well as the last tapped row.
        if (taskIDs.size() == 1 && taskIDs.first() >= 0)
            setLastSelectedRow(last);
        m_selectedRowsIndex.clear();
        organizer->setSelectedTaskID(taskIDs);
        // With everything selected, the first row becomes the anchor and all rows count as the
        // last range. A Shift click on the fourth of ten rows then withdraws all ten and selects
        // the first four.
        if (taskIDs.size() == m_rows.size() && !m_rows.isEmpty()) {
            setLastSelectedRow(m_rows.first());
            setLastTappedRow(m_rows.last());
            m_lastSelectedRowsID.clear();
            m_lastSelectedRowsID.reserve(m_rows.size());
            for (const PGRow *row : std::as_const(m_rows))
                m_lastSelectedRowsID.append(row->taskId());
        }
    }
    rebuildSelectedRowsIndex();
    announceSelection();
}

void RowOrganizer::deselectAllRows()
{
    if (!m_document)
        return;
    ProjectOrganizer *organizer = m_document->editingOrganizer();
    setLastSelectedRow(nullptr);
    setLastTappedRow(nullptr);
    organizer->setSelectedTaskID({});
    m_selectedRowsIndex.clear();
    gridSelectRows(m_document);
    if (GanttTableInterface *table = m_document->ganttTableViewController())
        table->selectItems();
    postChangedSelectedTask();
    if (Project *p = project())
        p->generateBlocks(organizer->selectedTaskID());
}

// Toggles the row: a selected id is taken out, another is appended. The reference edits the
// organizer's own list in place, and telling the views is left to the caller.
void RowOrganizer::addRowToArraySelectedRows(PGRow *row)
{
    if (!m_document || !row)
        return;
    QList<qint64> &selection = m_document->editingOrganizer()->selectedTaskID();
    const qint64 id = row->taskId();
    const qsizetype at = selection.indexOf(id);
    if (at >= 0) {
        selection.removeAll(id);
    } else {
        selection.append(id);
    }
    m_selectedRowsIndex.clear();
    rebuildSelectedRowsIndex();
}

// Each id replaces the range made before it, while the anchor stays put, so successive Shift
// clicks pivot around one row. The organizer's list is edited in place and the caller announces
// the result.
void RowOrganizer::addTaskToArraySelectedRowsShift(const QList<qint64> &taskIDs)
{
    if (!m_document)
        return;
    QList<qint64> &selection = m_document->editingOrganizer()->selectedTaskID();
    // Indexes count all rows, hidden ones too, so a range across a collapsed group also takes in
    // the tasks inside it.
    QHash<const PGRow *, qsizetype> rowIndex;
    rowIndex.reserve(m_rows.size());
    for (qsizetype i = 0; i < m_rows.size(); ++i)
        rowIndex.insert(m_rows.at(i), i);
    for (qint64 id : taskIDs) {
        PGRow *clicked = rowForTaskID(id);
        // The previous range is withdrawn: one pass over the selection, not a search per id.
        if (!m_lastSelectedRowsID.isEmpty()) {
            const QSet<qint64> withdrawn(m_lastSelectedRowsID.cbegin(), m_lastSelectedRowsID.cend());
            selection.removeIf([&](qint64 v) { return withdrawn.contains(v); });
            m_lastSelectedRowsID.clear();
        }
        PGRow *anchor = lastSelectedRow();
        // Without an anchor the id only becomes one and adds nothing to the selection; the next id
        // spans a range from it.
        if (!anchor) {
            setLastSelectedRow(clicked);
            continue;
        }
        const qsizetype i = clicked ? rowIndex.value(clicked, -1) : -1;
        const qsizetype a = rowIndex.value(anchor, -1);
        // The earlier range is already withdrawn here, so an id without a row leaves the selection
        // without any range.
        if (i < 0 || a < 0)
            continue;
        QList<qint64> range;
        range.reserve(std::abs(i - a) + 1);
        // The range runs from top to bottom whichever way the click went. With the anchor at 5 and
        // a click at 2, the loop takes rows 2, 3 and 4 and the anchor closes it: four ids, as
        // reserved.
        if (i > a) {
            for (qsizetype k = a; k < i; ++k)
                range.append(m_rows.at(k)->taskId());
            range.append(clicked->taskId());
        } else if (i < a) {
            for (qsizetype k = i; k < a; ++k)
                range.append(m_rows.at(k)->taskId());
            range.append(anchor->taskId());
        } else {
            range.append(clicked->taskId());
        }
        m_lastSelectedRowsID = range;
        const QSet<qint64> inRange(range.cbegin(), range.cend());
        // Ids already selected are taken out before the range is appended, so none appears twice.
        // Selection 8, 3 with range 2, 3, 4 becomes 8, 2, 3, 4.
        selection.removeIf([&](qint64 v) { return inRange.contains(v); });
        selection.append(range);
    }
    m_selectedRowsIndex.clear();
    rebuildSelectedRowsIndex();
}

// Acts in phase 1 only, so the other phases of a press cannot toggle a row back. Control is tested
// before Shift and wins when both are held.
void RowOrganizer::selectBodyView(PGRow *row, qint64 phase, Qt::KeyboardModifiers modifiers)
{
    if (phase != 1 || !row || !m_document)
        return;
    ProjectOrganizer *organizer = m_document->editingOrganizer();
    setLastTappedRow(row);
    if (modifiers & Qt::ControlModifier) {
        m_lastSelectedRowsID.clear();
        // The row becomes the anchor even when the toggle below deselects it, so a following Shift
        // click still measures from here.
        setLastSelectedRow(row);
        addRowToArraySelectedRows(row);
    } else if (modifiers & Qt::ShiftModifier) {
        addTaskToArraySelectedRowsShift({row->taskId()});
    } else {
        m_lastSelectedRowsID.clear();
        setLastSelectedRow(row);
        organizer->setSelectedTaskID({row->taskId()});
        m_selectedRowsIndex.clear();
        rebuildSelectedRowsIndex();
    }
    announceSelection();
    if (m_hooks.focusChart)
        m_hooks.focusChart();
}
