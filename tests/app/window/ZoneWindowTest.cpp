// A plan made in one zone and opened in another, in the real window: it keeps the dates and the
// times of day it was made with, and the bars, the load rows, the outline and both inspectors show
// the same working hours.

#include "../ShellFixture.h"

#include "app/window/VLTabBarController.h"
#include "chart/axis/DrawingNetForProject.h"
#include "chart/bars/PGRow.h"
#include "chart/load/ResourceLoadView.h"
#include "chart/load/ResourceRow.h"
#include "chart/pane/GanttScrollViews.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/GanttView.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/rows/ChartRowKeeper.h"
#include "inspectors/ProjectInspectorController.h"
#include "inspectors/TaskInspectorController.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "model/Task.h"
#include "platform/NotificationCenter.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZoneAndLocale.h"

#include <QTest>
#include <QTreeView>

using namespace shelltest;

namespace {

// Builds a plan under one zone and reopens it under another. planMadeInBerlin must run first,
// because it fills in the two task ids, and open must succeed before the accessors are used, since
// they go through controller without a check.
class ZoneWindowTest : public ShellTest
{
protected:
    // Made and saved in Berlin: "Survey site" on Monday 2 March 2026 from 08:00 to 17:00 and "Report"
    // on the Tuesday, one person on both, shown in the load rows, times of day shown.
    QString planMadeInBerlin()
    {
        // Kept as a named local so that it stays alive while the dates are built and the package
        // is saved.
        const testsupport::ZoneAndLocale berlin("Europe/Berlin");
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        Project *project = document->project();
        testsupport::removeAllTasks(project);
        project->setStartDateValue(testsupport::localDate(2026, 3, 2, 8, 0));
        const qint64 person = project->addResource();
        for (int day : {2, 3}) {
            auto *task = dynamic_cast<Task *>(project->taskFromID(project->addNewTask(kTaskKind, -1)));
            task->setTitle(day == 2 ? QStringLiteral("Survey site") : QStringLiteral("Report"));
            task->setStartDateValue(testsupport::localDate(2026, 3, day, 8, 0));
            task->setEndDateValue(testsupport::localDate(2026, 3, day, 17, 0));
            // From 08:00 to 17:00 is nine hours on the clock, but the duration counts eight
            // working hours, 28800 seconds. The bar's width is later checked against those eight.
            task->setDurationValue(8 * 3600.0);
            task->setEffortValue(8 * 3600.0);
            task->addResourceWithID(person);
            (day == 2 ? survey : report) = task->uniqueID();
        }
        project->formWBSStrings();
        project->reloadTasks();
        project->setShowingResources({person});
        // The outline texts checked later end in 08:00 and 17:00, so the plan has to show times of
        // day.
        document->projectSettings()->setTimeOfDay(true);
        document->projectSettings()->setTimeMode(kTimeModeDay);
        const QString package = path(QStringLiteral("survey.vpj"));
        // An ASSERT macro returns without a value and would not compile in a function that returns
        // a QString, so EXPECT is used.
        EXPECT_TRUE(document->saveToURL(package));
        return package;
    }

    MainWindowController *open(const QString &package)
    {
        VLDocument *document = delegate->openDocument(package);
        // A failed open leaves controller null and so returns null, which the test catches with
        // its ASSERT before anything else is read.
        controller = document ? delegate->windowControllerForDocument(document) : nullptr;
        if (controller) {
            controller->window()->resize(1400, 800);
            controller->window()->show();
            settle();
        }
        return controller;
    }

    static void settle() { testsupport::settle(5, 5); }

    VLDocument *document() const { return controller->document(); }
    Project *project() const { return document()->project(); }
    ProjectViewController *pane() const { return controller->ganttSplitViewController()->projectViewController(); }
    GanttView *canvas() const { return pane()->ganttView(); }
    VLTabBarController *tabs() const { return controller->masterViewController(); }

    void select(qint64 task)
    {
        // The selection is given time to take effect before the Task tab opens, and the inspector
        // gets time again before its pickers are read.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"),
                                                             QVariant::fromValue(QList<qint64>{task}), document());
        settle();
        tabs()->selectItem(VLTabBarController::TaskTab);
        settle();
    }

    QString outlineText(qint64 task, const QString &column) const
    {
        // The model is taken from the tree view itself, so the text is what the outline's cells
        // display and not a value worked out separately.
        auto *model = dynamic_cast<GanttTableModel *>(
            qobject_cast<QTreeView *>(controller->ganttSplitViewController()->ganttTableViewController()->view())->model());
        return model->data(model->indexForTask(task, GanttTableColumns::indexOf(column)), Qt::DisplayRole).toString();
    }

    MainWindowController *controller = nullptr;
    qint64 survey = -1;
    qint64 report = -1;
};

TEST_F(ZoneWindowTest, APlanOpenedInAnotherZoneKeepsItsWorkingHoursInEveryView)
{
    const QString package = planMadeInBerlin();
    // Kathmandu is 4:45 ahead of Berlin; Los Angeles 9 hours behind, the day before at 08:00 Berlin.
    for (const char *zone : {"Asia/Kathmandu", "America/Los_Angeles"}) {
        SCOPED_TRACE(zone);
        // Must be in place before the plan is opened and before the expected dates are built, as
        // both depend on the current zone.
        const testsupport::ZoneAndLocale there{QByteArray(zone)};
        ASSERT_NE(open(package), nullptr);
        // This is 08:00 on the local clock, not the moment the plan was made with. 08:00 in Berlin
        // is 07:00 UTC, which would read 12:45 in Kathmandu and 23:00 on 1 March in Los Angeles. A
        // plan that kept only the moment would therefore fail here.
        const Date start = testsupport::localDate(2026, 3, 2, 8, 0);
        const Date end = testsupport::localDate(2026, 3, 2, 17, 0);
        const Date reportEnd = testsupport::localDate(2026, 3, 3, 17, 0);

        ASSERT_TRUE(project()->startDate());
        EXPECT_EQ(*project()->startDate(), start);
        tabs()->selectItem(VLTabBarController::ProjectTab);
        settle();
        EXPECT_EQ(tabs()->projectInspectorController()->datePickerStart()->dateValue(), start);

        select(survey);
        TaskInspectorController *inspector = tabs()->taskInspectorController();
        EXPECT_EQ(inspector->datePickerStartDate()->dateValue(), start);
        EXPECT_EQ(inspector->datePickerEndDate()->dateValue(), end);
        EXPECT_TRUE(inspector->datePickerStartDate()->text().contains(QStringLiteral("08:00")))
            << inspector->datePickerStartDate()->text().toStdString();

        // The day is formatted with the application's own locale, so the expected text holds for
        // whichever short date format is in force.
        const QString day = DateLib::locale().toString(QDate(2026, 3, 2), QLocale::ShortFormat);
        EXPECT_EQ(outlineText(survey, QStringLiteral("start")), day + QStringLiteral(" 08:00"));
        EXPECT_EQ(outlineText(survey, QStringLiteral("end")), day + QStringLiteral(" 17:00"));

        // The bar covers the day's working hours; the load row covers both bars without a gap.
        const QRectF bar = pane()->rowOrganizer()->barFrameForTask(survey);
        const QRectF next = pane()->rowOrganizer()->barFrameForTask(report);
        EXPECT_NEAR(bar.left(), canvas()->xForDate(start), 1.0);
        EXPECT_NEAR(bar.right(), canvas()->xForDate(end), 1.0);
        // Nine clock hours are drawn eight working hours wide, because the scale leaves out time
        // that is not worked.
        EXPECT_NEAR(bar.width(), canvas()->pixelsPerWorkingHour() * 8.0, 1.0);
        // For the same reason the night takes up no width: Monday 17:00 and Tuesday 08:00 fall on
        // the same x.
        EXPECT_NEAR(next.left(), bar.right(), 1.0);
        EXPECT_NEAR(next.right(), canvas()->xForDate(reportEnd), 1.0);

        RSRowsOrganizer *loads = pane()->headerScrollView()->resourceView()->rowOrganizer();
        ASSERT_EQ(loads->rows().size(), 1);
        QList<QRectF> pieces;
        // Hidden pieces and slivers of half a pixel or less are left out, as they show no load and
        // would upset the comparison of neighbours.
        for (const ResourcePeriodView *piece : loads->rows().first()->periodViewArray())
            if (piece->isVisible() && piece->frame().width() > 0.5)
                pieces.append(piece->frame());
        // Sorted from left to right, since the checks below take the first and last piece as the
        // ends and compare each piece with the one before it.
        std::sort(pieces.begin(), pieces.end(), [](const QRectF &a, const QRectF &b) { return a.left() < b.left(); });
        // Fatal, because first and last must not be called on an empty list.
        ASSERT_FALSE(pieces.isEmpty());
        EXPECT_NEAR(pieces.first().left(), bar.left(), 1.0);
        EXPECT_NEAR(pieces.last().right(), next.right(), 1.0);
        for (qsizetype i = 1; i < pieces.size(); ++i)
            EXPECT_NEAR(pieces[i].left(), pieces[i - 1].right(), 1.0) << "gap before piece " << i;

        // Queued in case the document counts as edited. Discard leaves the package as it was
        // saved, so the second zone opens the same plan as the first.
        panels->reviewAnswers = {ShellPanels::Review::Discard};
        controller->window()->close();
        // The window and its views are destroyed while this pass's zone is still in force, before
        // the next pass sets another.
        flushDeletes();
        controller = nullptr;
    }
}

} // namespace
