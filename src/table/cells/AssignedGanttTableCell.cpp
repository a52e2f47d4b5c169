/*
 * Lets the person assign resources to a task from a checklist popover opened at its table cell.
 * openPopover replaces the popover still held in s_open with a new controller, whose constructor
 * fills the list from the project. A click on a row then goes through didClickedRow, which changes
 * the task, refreshes that row's check mark and posts the change. List rows and m_data share one
 * order, so a row number is enough to find its resource.
 */
#include "table/cells/AssignedGanttTableCell.h"

#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "table/cells/CellSupport.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/WindowServices.h"
#include "ui/controls/ExpandedView.h"
#include "ui/controls/RowViews.h"

#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kRowHeight = 30;
constexpr int kResourceRole = Qt::UserRole + 1;
} // namespace

// A QPointer turns null by itself once the popover is destroyed, so no stale pointer is left here.
QPointer<AssignedGanttTablePopoverController> AssignedGanttTableCell::s_open;

AssignedGanttTablePopoverController::AssignedGanttTablePopoverController(VLDocument *document, qint64 taskID,
                                                                       QWidget *parent)
    : TablePopover(document, taskID, parent), m_list(new QListWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_list);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFont(AppFonts::SFProTextLight13());
    // No selection, a hairline under each resource.
    RowViewDelegate::install(m_list, new CleanRowView);
    setFixedSize(220, 240);
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) { didClickedRow(m_list->row(item)); });
    // The list has the keys while the popover is open; it selects nothing, so Delete beeps.
    ExtendedTableDeleteKey::install(m_list);
    m_list->setFocus();
    getAllData();
}

void AssignedGanttTablePopoverController::getAllData()
{
    const Project *project = CellSupport::projectOf(document());
    m_data.clear();
    m_list->clear();
    if (!project)
        return;
    QList<std::pair<QString, qint64>> rows;
    for (qint64 resourceID : project->resourcesOrder()) {
        if (const ResourceProtocolGSME *resource = project->resourceFromID(resourceID))
            rows.append({resource->title(), resourceID});
    }
    // A plain comparison: "Zoe" comes before "adam".
    std::stable_sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[title, resourceID] : rows) {
        auto *item = new QListWidgetItem(title, m_list);
        item->setData(kResourceRole, resourceID);
        item->setSizeHint(QSize(0, kRowHeight));
        item->setForeground(AppColors::color(QStringLiteral("AssignmentsTitleFontColor")).toQColor());
        // Without Qt::ItemIsUserCheckable a click does not flip the box by itself; only
        // checkStatus sets it, from the task.
        item->setFlags(Qt::ItemIsEnabled);
        // The ID goes in before checkStatus, which looks it up through resourceAtRow for the row
        // just added.
        m_data.append(resourceID);
        checkStatus(m_list->count() - 1);
    }
}

qint64 AssignedGanttTablePopoverController::resourceAtRow(int row) const
{
    // With m_data holding 7 and 3, row 1 gives 3, while rows -1 and 2 give -1.
    return row >= 0 && row < m_data.size() ? m_data[row] : -1;
}

bool AssignedGanttTablePopoverController::isChecked(int row) const
{
    const QListWidgetItem *item = m_list->item(row);
    return item && item->checkState() == Qt::Checked;
}

void AssignedGanttTablePopoverController::checkStatus(int row)
{
    QListWidgetItem *item = m_list->item(row);
    const TaskProtocolMTG *task = CellSupport::taskOf(document(), taskID());
    if (item)
        item->setCheckState(task && task->resources().contains(resourceAtRow(row)) ? Qt::Checked : Qt::Unchecked);
}

void AssignedGanttTablePopoverController::didClickedRow(int row)
{
    TaskProtocolMTG *task = CellSupport::taskOf(document(), taskID());
    const qint64 resourceID = resourceAtRow(row);
    // A click does nothing when the task is gone or the resource has left the project since the
    // list was filled.
    if (!task || resourceID < 0 || !CellSupport::projectOf(document())->resourceFromID(resourceID))
        return;
    // The edit is recorded and announced while the task still has its old assignments.
    CellSupport::recordEditedTask(document(), taskID());
    CellSupport::post(QStringLiteral("UndoManagerAddChanges"), QVariant(), document());
    if (task->resources().contains(resourceID))
        task->removeResourceWithID(resourceID);
    else
        task->addResourceWithID(resourceID);
    // The mark is read back from the task, not toggled, so it shows what the model holds.
    checkStatus(row);
    touchstrip::assignmentsChanged(document());
    CellSupport::post(QStringLiteral("GTVAssignedTask"), taskID(), document());
}

void AssignedGanttTablePopoverController::popoverWillClose(bool)
{
    CellSupport::post(QStringLiteral("PopoverDurationClose"), QVariant(), document());
}

AssignedGanttTablePopoverController *AssignedGanttTableCell::openController()
{
    // A popover that still exists but is no longer showing counts as none.
    return s_open && s_open->isShowPopOver() ? s_open.data() : nullptr;
}

void AssignedGanttTableCell::openPopover(QWidget *view, const QRect &cellRect, VLDocument *document, qint64 taskID) const
{
    const TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    // A group or unknown task returns before the close below, so a popover already open stays.
    if (!task || task->isGroup())
        return;
    if (s_open)
        s_open->close();
    s_open = new AssignedGanttTablePopoverController(document, taskID, view);
    s_open->showRelativeTo(view, cellRect, 3);
}
