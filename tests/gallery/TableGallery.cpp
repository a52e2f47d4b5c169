/*
 * Pictures the task outline of a small plan, once with every column shown and once narrow with a
 * group folded. samplePlan() builds the plan and refreshes what is derived from it, then returns
 * ownership of the document. Each callback gives the controller a plain pointer and then passes
 * ownership to a DocumentHolder under the pane. The document therefore stays alive after the
 * callback has returned.
 */
#include "testsupport/TestSupport.h"
#include "Gallery.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/UserDefaults.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"
#include "scheduling/WeekScheduleEnvironment.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"

#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Owns the sample document for as long as the shown table lives.
class DocumentHolder : public QObject
{
public:
    // The parent deletes this object, and the document with it, so nobody needs to keep a pointer
    // to the holder.
    DocumentHolder(std::unique_ptr<VLDocument> document, QObject *parent)
        : QObject(parent), m_document(std::move(document))
    {
    }

private:
    std::unique_ptr<VLDocument> m_document;
};

std::unique_ptr<VLDocument> samplePlan()
{
    auto document = std::make_unique<VLDocument>();
    document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Office move"), document.get());
    testsupport::removeAllTasks(project);
    const qint64 person = project->addResource();
    project->resourceFromID(person)->setTitle(QStringLiteral("Ada"));
    // Creates the task at the top level and then moves it under `parent`. A negative parent leaves
    // it at the top.
    auto add = [&](int kind, const QString &title, qint64 parent) {
        const qint64 id = project->addNewTask(kind, -1);
        project->taskFromID(id)->setTitle(title);
        if (parent >= 0)
            project->taskFromID(id)->father(parent);
        return id;
    };
    const qint64 plan = add(kGroupKind, QStringLiteral("Planning"), -1);
    const qint64 survey = add(kTaskKind, QStringLiteral("Survey the new floor"), plan);
    const qint64 layout = add(kTaskKind, QStringLiteral("Draw the seating layout"), plan);
    const qint64 approved = add(kMileStoneKind, QStringLiteral("Layout approved"), plan);
    // The outline test finds this group by its title in order to fold it, so the two texts have to
    // agree.
    const qint64 move = add(kGroupKind, QStringLiteral("Moving"), -1);
    const qint64 pack = add(kTaskKind, QStringLiteral("Pack the archive"), move);
    const qint64 truck = add(kTaskKind, QStringLiteral("Book the truck"), move);
    add(kTaskKind, QStringLiteral("Housewarming"), -1);
    // Links survey to layout, layout to approval and approval to packing, so the chain runs from
    // the first group into the second.
    Relation::createDefaultFrom(survey, layout, document.get());
    Relation::createDefaultFrom(layout, approved, document.get());
    Relation::createDefaultFrom(approved, pack, document.get());
    project->taskFromID(survey)->addResourceWithID(person);
    project->taskFromID(pack)->addResourceWithID(person);
    project->taskFromID(truck)->taskCost(250.0);
    project->taskFromID(layout)->setNotes(QStringLiteral("Ask facilities for the fire exits"));
    // These steps come after the last change to tasks, groups and links. Run earlier, they would
    // work from an unfinished plan.
    project->formWBSStrings();
    project->reloadTasks();
    document->editingOrganizer()->refreshTreeTasks();
    // Selects two tasks once the tree is refreshed, so the picture also shows a selection of more
    // than one row.
    document->editingOrganizer()->setSelectedTaskID({layout, approved});
    return document;
}

} // namespace

TEST(TableGallery, OutlineWithAllColumns)
{
    // A settings file in a new directory keeps the user's own settings out of the picture. The
    // directory is deleted when the test ends.
    QTemporaryDir settings;
    UserDefaults::setStandardFileForTesting(settings.filePath(QStringLiteral("defaults.ini")));
    gallery::shoot(QStringLiteral("table-outline"), [] {
        auto *pane = new QWidget;
        auto *controller = new GanttTableViewController(nullptr, pane);
        std::unique_ptr<VLDocument> document = samplePlan();
        // The pointer is taken before the next line moves the document, after which `document`
        // would be null. Moving a unique_ptr leaves the object where it is, so the controller's
        // pointer stays valid.
        controller->setDocument(document.get());
        new DocumentHolder(std::move(document), pane);
        // Turns on each known column, whatever is shown by default.
        for (const GanttTableColumn &column : GanttTableColumns::all())
            controller->ganttOutlineView()->setColumnShown(column.identifier, true);
        // Follows the loop, so that the columns just turned on are fitted as well.
        controller->ganttOutlineView()->sizeToFitAllColumn();
        auto *layout = new QVBoxLayout(pane);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(controller->view());
        return pane;
    }, QSize(2300, 300));
    UserDefaults::setStandardFileForTesting(QString());
}

// The outline as it opens, narrow enough to read: a note's picture, one group open and one folded.
TEST(TableGallery, OutlineNotesAndGroups)
{
    QTemporaryDir settings;
    UserDefaults::setStandardFileForTesting(settings.filePath(QStringLiteral("defaults.ini")));
    gallery::shoot(QStringLiteral("table-outline-notes-groups"), [] {
        auto *pane = new QWidget;
        auto *controller = new GanttTableViewController(nullptr, pane);
        std::unique_ptr<VLDocument> document = samplePlan();
        controller->setDocument(document.get());
        OutlineViewHideableOutline *outline = controller->ganttOutlineView();
        // Without a parent index, rowCount() and index() cover the top level, which is where the
        // group sits.
        for (int row = 0; row < outline->model()->rowCount(); ++row) {
            const QModelIndex index = outline->model()->index(row, 0);
            if (outline->model()->data(index).toString() == QLatin1String("Moving"))
                outline->collapse(index);
        }
        // The controller and the fold above have finished with the local pointer by now. From here
        // the pane owns the document through the holder.
        new DocumentHolder(std::move(document), pane);
        auto *layout = new QVBoxLayout(pane);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(controller->view());
        return pane;
    }, QSize(520, 220));
    UserDefaults::setStandardFileForTesting(QString());
}
