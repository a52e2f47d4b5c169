// A plan around a move of the zone's clock, saved and opened in the real window: the outline, the
// Task inspector, a report and the XML export all show every one-day task from 08:00 to 17:00 by the
// wall clock, the day the clock moves and the days around it.

#include "../ShellFixture.h"

#include "app/window/VLTabBarController.h"
#include "inspectors/TaskInspectorController.h"
#include "model/Project.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "msxml/MSPConversion.h"
#include "platform/DateTexts.h"
#include "platform/NotificationCenter.h"
#include "print/HTMLCreator.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "chart/pane/GanttSplitViewController.h"
#include "testsupport/ClockChanges.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZoneAndLocale.h"

#include <QFile>
#include <QTreeView>

using namespace shelltest;

namespace {

using testsupport::ClockChange;

// Both moves of the first zone that skips 00:00 in spring and repeats it in autumn, and both of the
// first that moves at 02:00.
QList<ClockChange> movesToShow()
{
    // The list holds the changes of every zone it covers, so a zone with two moves in the year
    // stands in it twice.
    const QList<ClockChange> all = testsupport::clockChanges(2027, 2027);
    QList<ClockChange> chosen;
    // Finds the first change that fits, then takes every change of its zone and stops, so one zone
    // stands for each kind. The failure is reached only when nothing fits, and being non-fatal it
    // still lets the other kind be looked for.
    auto takeZone = [&](auto property) {
        for (const ClockChange &change : all) {
            if (!property(change))
                continue;
            // Goes through the whole list again, not on from the match, so that a zone whose
            // autumn move is listed before its spring one still gives both.
            for (const ClockChange &same : all) {
                if (same.zone == change.zone)
                    chosen.append(same);
            }
            return;
        }
        ADD_FAILURE() << "no zone of the kind";
    };
    // Minute 0 to minute 60: the clock goes from 00:00 straight to 01:00, so that day has no
    // midnight to count from.
    takeZone([](const ClockChange &c) { return c.forward() && c.minuteBefore() == 0 && c.minuteAfter() == 60; });
    // Minute 120 to minute 180: 02:00 becomes 03:00, and the day keeps its midnight but lasts 23
    // hours.
    takeZone([](const ClockChange &c) { return c.forward() && c.minuteBefore() == 120 && c.minuteAfter() == 180; });
    return chosen;
}

// Each round builds a chain in a document of its own, saves it and checks the copy opened from the
// package. The ids in chain come from the first document and are used on the second, so they have
// to survive saving.
class ClockChangeWindowTest : public ShellTest
{
protected:
    static Date wallInstant(const QDate &day, int hour, const QByteArray &zone)
    {
        // The offset is the one the zone has on that very day. Across a forward move of an hour,
        // 08:00 to the next day's 08:00 is 23 hours, so adding 24 hours to the day before would
        // give 09:00.
        return Date::fromQDateTime(QDateTime(day, QTime(hour, 0), QTimeZone(zone)));
    }

    // One-day tasks, each after the one before, from the start's working day on, saved as a package.
    QString savedChain(const QList<QDate> &days, const QByteArray &zone)
    {
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        Project *project = document->project();
        testsupport::removeAllTasks(project);
        // The only date set by hand; the later tasks get theirs from the relations. No duration is
        // set either, so the test counts on a new task taking one working day.
        project->startDate(wallInstant(days.first(), 8, zone));
        chain.clear();
        for (int i = 0; i < days.size(); ++i) {
            chain.append(project->addNewTask(kTaskKind, -1));
            // The first task has no predecessor and begins at the project's start; task 3 follows
            // task 2 and so should fall on days[3].
            if (i > 0)
                Relation::createDefaultFrom(chain[i - 1], chain[i], document.get());
        }
        const QString package = dir.filePath(QStringLiteral("chain-%1.vpj").arg(++saved));
        // An ASSERT cannot stand in a function that returns a value, so a failed save is only
        // recorded here and the test goes on to open the package.
        EXPECT_TRUE(document->saveToURL(package));
        return package;
    }

    QString outlineText(qint64 task, const QString &column) const
    {
        // Asks the model behind the visible tree for its display text, so the check covers the
        // formatting and not just the stored date. The controller must be set before.
        auto *model = dynamic_cast<GanttTableModel *>(
            qobject_cast<QTreeView *>(controller->ganttSplitViewController()->ganttTableViewController()->view())->model());
        return model->data(model->indexForTask(task, GanttTableColumns::indexOf(column)), Qt::DisplayRole).toString();
    }

    void select(qint64 task)
    {
        // The selection is announced and settled before the Task tab is chosen, so the inspector
        // is read with the new task in it.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"),
                                                             QVariant::fromValue(QList<qint64>{task}),
                                                             controller->document());
        testsupport::settle(3, 2);
        controller->masterViewController()->selectItem(VLTabBarController::TaskTab);
        testsupport::settle(3, 2);
    }

    // Valid only while a round's window is open; outlineText and select depend on it.
    MainWindowController *controller = nullptr;
    QList<qint64> chain;
    // Runs on through the rounds and keeps file names apart: the first round writes chain-1.vpj
    // and chain-1.xml.
    int saved = 0;
};

TEST_F(ClockChangeWindowTest, EveryViewShowsEightToFiveAroundTheMove)
{
    const QList<ClockChange> moves = movesToShow();
    // With no moves the loop below would pass without checking anything.
    ASSERT_FALSE(moves.isEmpty());
    for (const ClockChange &move : moves) {
        SCOPED_TRACE(move.describe().toStdString());
        // Set before the plan is built, so that building, opening and reading share one zone. The
        // German locale writes hours on the 24-hour clock, which the fixed texts 08:00 and 17:00
        // need.
        const testsupport::ZoneAndLocale zone(move.zone, QLocale(QStringLiteral("de_DE")));
        // A working week before the move and one after it.
        const QList<QDate> days = testsupport::workingDaysFrom(move.day().addDays(-6), 8);
        const QString package = savedChain(days, move.zone);

        VLDocument *document = delegate->openDocument(package);
        ASSERT_NE(document, nullptr);
        controller = delegate->windowControllerForDocument(document);
        ASSERT_NE(controller, nullptr);
        controller->window()->resize(1400, 800);
        controller->window()->show();
        testsupport::settle(5, 5);

        // Report and export are made once, before any task is selected, and serve all the tasks
        // below.
        const QString report = HTMLCreator::taskShortReports(document);
        const QString xmlPath = dir.filePath(QStringLiteral("chain-%1.xml").arg(saved));
        ASSERT_TRUE(mspconvert::exportToFile(document, xmlPath, Date::now()));
        QFile xmlFile(xmlPath);
        ASSERT_TRUE(xmlFile.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(xmlFile.readAll());

        for (int i = 0; i < days.size(); ++i) {
            SCOPED_TRACE("task " + std::to_string(i) + " on " + days[i].toString(Qt::ISODate).toStdString());
            const Date start = wallInstant(days[i], 8, move.zone);
            const Date end = wallInstant(days[i], 17, move.zone);
            // Only the day is formatted; the hours are written out, so a shifted clock time cannot
            // slip into the expected text too.
            const QString shownDay = DateLib::locale().toString(days[i], QLocale::ShortFormat);
            EXPECT_EQ(outlineText(chain[i], QStringLiteral("start")), shownDay + QStringLiteral(" 08:00"));
            EXPECT_EQ(outlineText(chain[i], QStringLiteral("end")), shownDay + QStringLiteral(" 17:00"));

            select(chain[i]);
            TaskInspectorController *inspector = controller->masterViewController()->taskInspectorController();
            // The value is compared as an instant and the text as shown, so a right instant
            // displayed an hour off still fails.
            EXPECT_EQ(inspector->datePickerStartDate()->dateValue(), start);
            EXPECT_EQ(inspector->datePickerEndDate()->dateValue(), end);
            EXPECT_TRUE(inspector->datePickerStartDate()->text().endsWith(QStringLiteral("08:00")))
                << inspector->datePickerStartDate()->text().toStdString();
            EXPECT_TRUE(inspector->datePickerEndDate()->text().endsWith(QStringLiteral("17:00")))
                << inspector->datePickerEndDate()->text().toStdString();

            EXPECT_TRUE(report.contains(DateTexts::dateTimeText(start, true)));
            EXPECT_TRUE(report.contains(DateTexts::dateTimeText(end, true)));
            const QString isoDay = days[i].toString(Qt::ISODate);
            EXPECT_TRUE(xml.contains(QStringLiteral("<Start>%1T08:00:00</Start>").arg(isoDay)));
            EXPECT_TRUE(xml.contains(QStringLiteral("<Finish>%1T17:00:00</Finish>").arg(isoDay)));
        }
        // Two hours added to 08:00 or 17:00 would give these. The searches above only prove that
        // the right times are present, not that a shifted one is absent.
        EXPECT_FALSE(xml.contains(QStringLiteral("T19:00:00")));
        EXPECT_FALSE(xml.contains(QStringLiteral("T10:00:00")));

        // The answer has to be waiting before the window closes, and the pointer is cleared once
        // the deferred deletes have run.
        panels->reviewAnswers = {ShellPanels::Review::Discard};
        controller->window()->close();
        flushDeletes();
        controller = nullptr;
    }
}

} // namespace
