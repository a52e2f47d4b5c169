#pragma once

#include "worktime/VLCalendarHost.h"

#include <QList>
#include <QPointF>
#include <QRectF>

#include <functional>
#include <memory>
#include <optional>

class CriticalPaths;
class DataContainer;
class PrintSettings;
class Project;
class ProjectHost;
class ProjectSettings;
class SchedulingEnvironment;
class TaskProtocolMTG;

// What the settings need of their document and its project. The document implements it; until the
// project exists every answer is harmless.
class ProjectSettingsHost : public VLCalendarHost
{
public:
    // The document takes the settings as its own (`setProjectSettings:`).
    virtual void setProjectSettings(ProjectSettings *settings) { (void)settings; }
    // Before an undoable settings change: the project's `lastTaskEditedID` becomes the editing
    // organizer's last selected task (0 when none).
    virtual void recordLastSelectedTaskAsEdited() {}
    // Tells the document's change count that a change was done.
    virtual void markDocumentEdited() {}
    // The calendar hand-off: rebuild the project's working-time lines, then send every task, milestone
    // and group `enumerateStartDate` in WBS order (parents before their children).
    virtual void refreshTimeLines() {}
    virtual void enumerateStartDatesInWBSOrder() {}
    // Default critical-path and print settings of the document, until those types are built.
    virtual std::shared_ptr<CriticalPaths> defaultCriticalPaths() { return nullptr; }
    virtual std::shared_ptr<PrintSettings> defaultPrintSettings() { return nullptr; }
    // The host as the plan's host, when it is one (the document); none for a host of settings only.
    virtual ProjectHost *projectHost() { return nullptr; }
};

// What the model asks of the chart's row keeper; the chart implements it, headless use leaves it empty.
class RowOrganizerInterface
{
public:
    virtual ~RowOrganizerInterface() = default;
    virtual void refreshTreeTasks() {}
    virtual void insertTaskToTree(TaskProtocolMTG *, qint64 /*afterTaskID*/, qint64 /*fatherID*/) {}
    virtual void reDrawAllRow() {}

    // What the chart canvas asks of the row keeper.
    virtual int rowCount() const { return 0; }
    virtual int visibleRowCount() const { return 0; }
    virtual bool hasRowForTask(qint64 /*taskID*/) const { return false; }
    virtual bool hasLastSelectedRow() const { return false; }
    // Frame of the first row's bar, none without rows.
    virtual std::optional<QRectF> firstRowBarFrame() const { return std::nullopt; }
    virtual std::optional<QRectF> firstRowFrame() const { return std::nullopt; }
    virtual void reBuildAllRows() {}
    virtual void drawAllRows() {}
    virtual void reBuildConnections() {}
    virtual void refreshTaskInfoViewsForRect(const QRectF & /*visibleRect*/) {}
    virtual void makeRowsWiderToTheRightIn(const QRectF & /*rect*/) {}
    virtual void refreshAllRowsWithConnectionsExceptRow(qint64 /*taskID*/) {}
    // Indexes (among the visible rows) of the selected rows, in selection order.
    virtual const QList<qint64> &selectedRowsIndex() const
    {
        static const QList<qint64> none;
        return none;
    }
    // Collapses or expands a group's row as a user action, with the group's flag; false when the
    // chart did not (the table then sets the flag itself).
    virtual bool collapseUncollapseGroup(qint64 /*groupID*/) { return false; }
};

// What the model asks of the task outline table.
class GanttTableInterface
{
public:
    virtual ~GanttTableInterface() = default;
    virtual void reloadData() {}
    // The chart collapsed or expanded a summary task; the outline follows.
    virtual void collapseItem(qint64 /*taskID*/) {}
    virtual void expandItem(qint64 /*taskID*/) {}
    // Takes one task's row out before the task is deleted.
    virtual void removeTask(qint64 /*taskID*/) {}
    // Shows the organizer's selection again.
    virtual void selectItems() {}
};

// What the model asks of the chart canvas.
class GanttViewInterface
{
public:
    virtual ~GanttViewInterface() = default;
    virtual void updateGrid() {}
    // Rows and connectors anew (after the project was replaced), or only redrawn.
    virtual void reBuildTasksAndConnections() {}
    virtual void reDrawTasksAndConnections() {}
    // Canvas size after the axis or the rows changed.
    virtual void fitAllParentViewsToContent() {}
    // Every period's geometry and caption at the current scale (before the chart is rendered).
    virtual void redrawLinesVertical() {}
    // The chart's scroll position, which undo steps keep; none where no chart is shown.
    virtual std::optional<QPointF> scrollOffset() const { return std::nullopt; }
};

// What the model asks of the editing organizer.
class ProjectOrganizerInterface
{
public:
    virtual ~ProjectOrganizerInterface() = default;
    // Identifier of the last selected task, 0 when none is selected.
    virtual qint64 lastSelectTaskID() const { return 0; }
};

// What the plan and its items ask of the document that holds them: the project and its settings, the
// scheduling environment, the views to tell, the change count and undo. The document implements it;
// the plan never sees the document itself, only hands it on (`hostDocument`) to what reports to it.
class ProjectHost : public ProjectSettingsHost
{
public:
    ProjectHost *projectHost() override { return this; }

    virtual Project *project() const = 0;
    // Takes the project over; the project's constructors call it themselves.
    virtual void setProject(Project *project) = 0;
    virtual ProjectSettings *projectSettings() const = 0;
    virtual SchedulingEnvironment *schedulingEnvironment() const = 0;
    // The data container when one was made, without making it.
    virtual DataContainer *existingDataContainer() const = 0;

    virtual RowOrganizerInterface *rowOrganizer() const = 0;
    virtual GanttTableInterface *ganttTableViewController() const = 0;
    virtual GanttViewInterface *ganttView() const = 0;
    virtual ProjectOrganizerInterface *projectOrganizer() const = 0;

    // Runs `edit` as one undo step, recorded only when it answers true: the undoable changes it makes
    // are covered by that step. Without an undo keeper it just runs.
    virtual void editAsOneUndoStep(const std::function<bool()> &edit) = 0;
};

// The document behind a host, taken when the host is handed in: the plan names its document (in
// notifications, in comparisons) without asking a host that may since be gone.
inline VLDocument *documentOf(ProjectHost *host) { return host ? host->hostDocument() : nullptr; }
