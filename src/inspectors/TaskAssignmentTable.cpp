/*
 * Shows the resources assigned to the inspector's task as a column of rows, and lets a person add,
 * remove or open one. Rows and table keep identifiers and ask the inspector for the document and
 * the selected task at each use, so they hold no model object between calls. reload() turns the
 * task's assignments into an ordered list and rebuilds the rows only when that list differs from
 * the one shown. Adding and removing change the model first, then go through the inspector, which
 * reloads this table, and announce the change last.
 */
#include "inspectors/TaskAssignmentTable.h"

#include "document/VLDocument.h"
#include "inspectors/AssignmentSettingsPopover.h"
#include "inspectors/TaskInspectorController.h"
#include "inspectors/TaskRelationTable.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/IdentifierLists.h"
#include "platform/Localized.h"
#include "model/Task.h"
#include "appearance/AppFonts.h"
#include "ui/WindowServices.h"
#include "ui/controls/CellSupport.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/ExpandedView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Shared by the rows and the placeholder, so an empty list is as high as a list with one row.
constexpr int kRowHeight = 24;

void applyLook(QWidget *widget, const char *colour)
{
    widget->setFont(AppFonts::SFProTextLight13());
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ControlPainting::namedColor(colour));
    widget->setPalette(palette);
}

} // namespace

// ---- TaskAssignmentRow ----

TaskAssignmentRow::TaskAssignmentRow(TaskInspectorController *inspector, qint64 resourceID, QWidget *parent)
    : QWidget(parent), m_inspector(inspector), m_resourceID(resourceID), m_textLabel(new QLabel(this)),
      m_detailLabel(new QLabel(this)), m_buttonDelete(new QToolButton(this))
{
    setFixedHeight(kRowHeight);
    setCursor(Qt::PointingHandCursor);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_textLabel, 1);
    layout->addWidget(m_detailLabel);
    layout->addWidget(m_buttonDelete);
    m_detailLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_buttonDelete->setText(QStringLiteral("×"));
    m_buttonDelete->setAutoRaise(true);
    m_buttonDelete->setFixedSize(18, 18);
    m_buttonDelete->setToolTip(TQLocalized::string(QStringLiteral("Remove")));
    applyLook(m_textLabel, "ControlViewType1FontColor");
    applyLook(m_detailLabel, "ControlViewType1FontColor");
    // The row reaches its table through parentWidget(), which reload() sets by passing itself as
    // the parent; under another parent the button does nothing. The removal leads back to clear(),
    // which discards this very row while its click is still being handled.
    connect(m_buttonDelete, &QToolButton::clicked, this, [this] {
        if (auto *table = qobject_cast<TaskAssignmentTable *>(parentWidget()))
            table->removeResource(m_resourceID);
    });
    configurationCell();
}

// Runs in the constructor and again whenever reload() finds the list unchanged, so it must be
// repeatable. When the project no longer knows the resource it returns early and the row keeps the
// text it had.
void TaskAssignmentRow::configurationCell()
{
    VLDocument *document = m_inspector->document();
    Project *project = CellSupport::projectOf(document);
    const ResourceProtocolGSME *resource = project ? project->resourceFromID(m_resourceID) : nullptr;
    const TaskProtocolMTG *task = m_inspector->selectedTask();
    if (!resource)
        return;
    m_textLabel->setText(resource->title());
    // The cast gives null for no task as well as for a task that is not a Task object, and the
    // assignment text is then blank.
    const auto *ordinary = dynamic_cast<const Task *>(task);
    m_detailLabel->setText(ordinary ? ordinary->assignmentStringValueForResourceID(m_resourceID).value_or(QString())
                                    : QString());
    m_buttonDelete->setVisible(task && !task->isGroup());
}

void TaskAssignmentRow::mouseReleaseEvent(QMouseEvent *event)
{
    QWidget::mouseReleaseEvent(event);
    // Only a release inside the row counts, so a person can cancel by dragging off: with a row 24
    // high, letting go at y = 30 opens nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked(m_resourceID);
}

// ---- TaskAssignmentTable ----

TaskAssignmentTable::TaskAssignmentTable(TaskInspectorController *inspector, QWidget *parent)
    : QWidget(parent), m_inspector(inspector), m_rowsLayout(new QVBoxLayout),
      m_placeholder(new QLabel(TQLocalized::string(QStringLiteral("No Resource")), this)),
      m_comboBox(new TaskInspectorComboBox(false, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 2, 8, 6);
    layout->setSpacing(4);
    m_rowsLayout->setContentsMargins(0, 0, 0, 0);
    m_rowsLayout->setSpacing(0);
    layout->addLayout(m_rowsLayout);
    m_placeholder->setFixedHeight(kRowHeight);
    applyLook(m_placeholder, "ControlViewType1FontDisableColor");
    m_rowsLayout->addWidget(m_placeholder);
    layout->addWidget(m_comboBox);
    m_comboBox->lineEdit()->setPlaceholderText(TQLocalized::string(QStringLiteral("Assign Resource")));
    // The loader asks the inspector when it runs, not when it is installed, so the choices follow
    // whichever task is shown at that moment.
    m_comboBox->setLoader([this] {
        QList<TaskInspectorComboBox::Candidate> list;
        Project *project = CellSupport::projectOf(m_inspector->document());
        for (qint64 resourceID : m_inspector->assignmentCandidates()) {
            if (const ResourceProtocolGSME *resource = project ? project->resourceFromID(resourceID) : nullptr)
                list.append({resourceID, resource->title()});
        }
        return list;
    });
    connect(m_comboBox, &TaskInspectorComboBox::candidateChosen, this, &TaskAssignmentTable::assignResource);
    // A click on the list gives it the keys; its rows are never selected, so Delete beeps. Removing an
    // assignment is the row's delete button.
    setFocusPolicy(Qt::ClickFocus);
    ExtendedTableDeleteKey::install(this, nullptr);
}

void TaskAssignmentTable::clear()
{
    // Hidden at once but deleted later: the call may come from the click of a button inside one of
    // these rows, and deleting it here would destroy an object whose signal is still running.
    for (TaskAssignmentRow *row : std::as_const(m_rows)) {
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    m_resourceIDs.clear();
    m_placeholder->show();
    // The candidates leave out what was assigned when they were loaded, so they go stale together
    // with the rows.
    m_comboBox->forgetCandidates();
}

void TaskAssignmentTable::reload()
{
    const TaskProtocolMTG *task = m_inspector->selectedTask();
    QList<qint64> ids;
    if (task) {
        // The task's own order of its resources, else the identifiers ascending.
        ids = task->orderResources();
        const QHash<qint64, double> assigned = task->resources();
        // The ordering may name resources that are no longer assigned, and may lack some that are.
        // With the order 5, 9, 2 and the assignments 2, 5, 7, this leaves 5, 2; then 7 is
        // collected below, and the rows read 5, 2, 7.
        ids.removeIf([&assigned](qint64 id) { return !assigned.contains(id); });
        QList<qint64> rest;
        for (auto it = assigned.cbegin(); it != assigned.cend(); ++it) {
            if (!ids.contains(it.key()))
                rest.append(it.key());
        }
        // A QHash has no defined iteration order; unsorted, these rows could change places from
        // one reload to the next.
        std::sort(rest.begin(), rest.end());
        ids += rest;
    }
    // An unchanged list keeps its widgets and only refreshes their texts, so the frequent reloads
    // after edits neither flicker nor pull a row from under the pointer.
    if (sameIdentifiers(ids, m_resourceIDs) && m_rows.size() == ids.size()) {
        for (TaskAssignmentRow *row : std::as_const(m_rows))
            row->configurationCell();
        return;
    }
    clear();
    m_resourceIDs = ids;
    for (qint64 resourceID : ids) {
        auto *row = new TaskAssignmentRow(m_inspector, resourceID, this);
        m_rowsLayout->addWidget(row);
        m_rows.append(row);
        connect(row, &TaskAssignmentRow::clicked, this, &TaskAssignmentTable::didClickedRow);
    }
    m_placeholder->setVisible(ids.isEmpty());
}

void TaskAssignmentTable::assignResource(qint64 resourceID)
{
    VLDocument *document = m_inspector->document();
    Project *project = CellSupport::projectOf(document);
    TaskProtocolMTG *task = m_inspector->selectedTask();
    // Emptied before the checks, so the typed text goes away even when nothing gets assigned.
    m_comboBox->setEditText(QString());
    if (!project || !task || !project->resourceFromID(resourceID))
        return;
    // Already assigned: no change and no undo step.
    if (task->resources().contains(resourceID))
        return;
    CellSupport::recordEditedTask(document, task->uniqueID());
    CellSupport::openUndoBuffer(document);
    task->addResourceWithID(resourceID);
    // The model is asked again whether it took the resource, and the undo buffer is closed with
    // that answer rather than on the assumption that the call succeeded.
    const bool changed = task->resources().contains(resourceID);
    CellSupport::closeUndoBuffer(document, changed);
    m_comboBox->forgetCandidates();
    m_inspector->reloadResourceData();
    touchstrip::assignmentsChanged(document);
    CellSupport::post(QStringLiteral("TTAssigned"), QVariant(), document);
}

void TaskAssignmentTable::removeResource(qint64 resourceID)
{
    VLDocument *document = m_inspector->document();
    TaskProtocolMTG *task = m_inspector->selectedTask();
    if (!task || !task->resources().contains(resourceID))
        return;
    CellSupport::recordEditedTask(document, task->uniqueID());
    // Posted while the task still has the assignment; the model changes only on the next line.
    CellSupport::post(QStringLiteral("UndoManagerAddChanges"), QVariant(), document);
    task->removeResourceWithID(resourceID);
    // The list is now one shorter, so reload() rebuilds it, and clear() drops the combo box's
    // candidates on the way: the removed resource can be offered again.
    m_inspector->reloadResourceData();
    touchstrip::assignmentsChanged(document);
    CellSupport::post(QStringLiteral("TTDeleteResource"), QVariant(), document);
}

void TaskAssignmentTable::didClickedRow(qint64 resourceID)
{
    const TaskProtocolMTG *task = m_inspector->selectedTask();
    if (!dynamic_cast<const Task *>(task) || !m_resourceIDs.contains(resourceID))
        return;
    // One popover at a time; a click on another row while it is open is ignored. The guarded
    // pointer turns null by itself once the popover is destroyed.
    if (m_popover && m_popover->isShowPopOver())
        return;
    TaskAssignmentRow *row = nullptr;
    for (TaskAssignmentRow *candidate : std::as_const(m_rows)) {
        if (candidate->resourceID() == resourceID)
            row = candidate;
    }
    if (!row)
        return;
    // The table is handed over, not the row, because a reload can replace the rows while the
    // popover is still open.
    auto *popover = new ResourceSettingsViewController(m_inspector->document(), task->uniqueID(), resourceID, this);
    popover->setReload([this] { m_inspector->reloadResourceData(); });
    m_popover = popover;
    popover->showRelativeTo(row, row->rect(), 3);
}
