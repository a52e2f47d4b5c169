/*
 * Pictures the popovers that open from table cells: assignment, notes, and duration units. The
 * three tests share one CellsSample, built on first use, whose document outlives the popovers made
 * from it. asWidget() turns each popover into an ordinary widget before it is pictured.
 */
#include "Gallery.h"

#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "model/TaskProtocol.h"
#include "scheduling/WeekScheduleEnvironment.h"
#include "table/cells/AssignedGanttTableCell.h"
#include "table/cells/DurationEffortSettingsViewController.h"
#include "table/cells/NotesGanttTableCell.h"

#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// A small plan with three people, one of them on the first task; the document outlives the popovers.
struct CellsSample
{
    CellsSample()
    {
        document = std::make_unique<VLDocument>();
        document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
        project = Project::initWithDefaultsAndTitle(QStringLiteral("Office move"), document.get());
        // Removes any resources the new project comes with, so the assignment list holds just the
        // three people added below.
        for (qint64 existing : project->resourcesOrder())
            project->removeResource(existing);
        taskID = project->addNewTask(kTaskKind, -1);
        project->taskFromID(taskID)->setTitle(QStringLiteral("Pack the archive"));
        project->taskFromID(taskID)->setNotes(QStringLiteral("Boxes arrive on Monday.\nLabel every box with its room."));
        for (const char *name : {"Ada", "Grace", "Linus"}) {
            const qint64 resource = project->addResource();
            project->resourceFromID(resource)->setTitle(QString::fromLatin1(name));
            // One person of the three is assigned, so the popover shows both assigned and
            // unassigned rows.
            if (QLatin1String(name) == QLatin1String("Grace"))
                project->taskFromID(taskID)->addResourceWithID(resource);
        }
    }
    std::unique_ptr<VLDocument> document;
    Project *project = nullptr;
    qint64 taskID = -1;
};

CellsSample &sample()
{
    // A function-local static is built on the first call and kept until the program ends. Changes
    // one test makes to it are seen by later ones.
    static CellsSample plan;
    return plan;
}

// A popover drawn in place, as a plain widget.
template<class Popover>
QWidget *asWidget(Popover *popover)
{
    // Replaces the popover's window type with that of a plain widget. Returning QWidget also gives
    // the callbacks one common result type.
    popover->setWindowFlags(Qt::Widget);
    return popover;
}

} // namespace

TEST(TableCellsGallery, AssignmentPopover)
{
    gallery::shoot("table-cells-assignment-popover", [] {
        return asWidget(new AssignedGanttTablePopoverController(sample().document.get(), sample().taskID));
    }, QSize(220, 240));
}

TEST(TableCellsGallery, NotePopover)
{
    gallery::shoot("table-cells-note-popover", [] {
        return asWidget(new NotePopoverController(sample().document.get(), sample().taskID));
    }, QSize(280, 180));
}

TEST(TableCellsGallery, UnitPopover)
{
    gallery::shoot("table-cells-unit-popover", [] {
        auto *popover = new DurationEffortSettingsViewController;
        popover->setDocument(sample().document.get());
        // Three weeks of 40 hours, two days of 8 hours and three hours, in seconds: 432000 + 57600
        // + 10800 = 500400. The value is in place before setupPeriodsCounts() and startValue()
        // run, so both can work from it.
        popover->setPropertyForChange(3 * 144000.0 + 2 * 28800.0 + 3 * 3600.0);
        popover->setupPeriodsCounts();
        popover->startValue();
        return asWidget(popover);
    }, QSize(340, 80));
}
