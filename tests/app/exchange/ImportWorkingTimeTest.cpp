// A plan imported with a calendar whose days off run for years: its tasks are placed where working time
// comes back, however far that lies from today, in the outline, the groups and an XML export; a plan
// no calendar can finish within the years a plan holds is told, and no task ends before it starts.
#include "app/exchange/ExportFormats.h"
#include "app/menus/FileMenu.h"
#include "chart/pane/GanttSplitViewController.h"
#include "model/Project.h"
#include "model/TaskProtocol.h"
#include "platform/DateLib.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "testsupport/TestSupport.h"
#include "../ShellFixture.h"

#include <QAction>
#include <QDate>
#include <QFile>
#include <QRegularExpression>
#include <QTreeView>

namespace {

using namespace shelltest;

constexpr int kSteps = 20;

// "Play" holding Step 1 .. Step 20 of a working day each, one after the other, in a file starting
// 2025-01-06 whose calendar takes every day from 2025-01-01 to `lastDayOff` off.
QByteArray playWithDaysOffUntil(const QDate &lastDayOff)
{
    QString week;
    for (int day = 1; day <= 7; ++day) {
        const bool works = day >= 2 && day <= 6;
        week += QStringLiteral("<WeekDay><DayType>%1</DayType><DayWorking>%2</DayWorking>%3</WeekDay>")
                    .arg(day)
                    .arg(works ? 1 : 0)
                    .arg(works ? QStringLiteral("<WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime>"
                                                "<ToTime>16:00:00</ToTime></WorkingTime></WorkingTimes>")
                               : QString());
    }
    QString tasks = QStringLiteral("<Task><UID>1</UID><ID>1</ID><Name>Play</Name><OutlineLevel>1</OutlineLevel>"
                                   "<Summary>1</Summary></Task>");
    for (int step = 1; step <= kSteps; ++step) {
        const int uid = step + 1;
        tasks += QStringLiteral("<Task><UID>%1</UID><ID>%1</ID><Name>Step %2</Name><OutlineLevel>2</OutlineLevel>"
                                "<Duration>PT8H0M0S</Duration>")
                     .arg(uid)
                     .arg(step);
        if (step > 1)
            tasks += QStringLiteral("<PredecessorLink><PredecessorUID>%1</PredecessorUID><Type>1</Type></PredecessorLink>")
                         .arg(uid - 1);
        tasks += QStringLiteral("</Task>");
    }
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                          "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>Play</Title>"
                          "<StartDate>2025-01-06T08:00:00</StartDate><CalendarUID>1</CalendarUID><Calendars><Calendar>"
                          "<UID>1</UID><Name>Theatre</Name><IsBaseCalendar>1</IsBaseCalendar><WeekDays>%1</WeekDays>"
                          "<Exceptions><Exception><TimePeriod><FromDate>2025-01-01T00:00:00</FromDate>"
                          "<ToDate>%2T23:59:00</ToDate></TimePeriod><DayWorking>0</DayWorking></Exception></Exceptions>"
                          "</Calendar></Calendars><Tasks>%3</Tasks></Project>")
        .arg(week, lastDayOff.toString(Qt::ISODate), tasks)
        .toUtf8();
}

// The working days (Monday to Friday) after `day`, the first `count` of them.
QList<QDate> workingDaysAfter(QDate day, int count)
{
    QList<QDate> days;
    while (days.size() < count) {
        day = day.addDays(1);
        if (day.dayOfWeek() <= 5)
            days.append(day);
    }
    return days;
}

class ImportWorkingTimeTest : public ShellTest
{
protected:
    VLDocument *openFile(const QString &name, const QByteArray &bytes)
    {
        const QString file = path(name);
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        return delegate->openDocument(file);
    }
    static TaskProtocolMTG *named(const Project *project, const QString &title)
    {
        for (const auto &[id, task] : project->allTasks()) {
            if (task->title() == title)
                return task.get();
        }
        return nullptr;
    }
    static QString outlineText(MainWindowController *controller, qint64 task, const QString &column)
    {
        auto *model = dynamic_cast<GanttTableModel *>(
            qobject_cast<QTreeView *>(controller->ganttSplitViewController()->ganttTableViewController()->view())->model());
        return model->data(model->indexForTask(task, GanttTableColumns::indexOf(column)), Qt::DisplayRole).toString();
    }
};

} // namespace

// However far after today the days off end, the chain starts on the first working day after them and
// takes a day a step; the group spans it, the outline shows it and an XML export writes it.
TEST_F(ImportWorkingTimeTest, TasksAfterYearsOfDaysOffArePlacedWhereWorkComesBack)
{
    const QDate today = QDate::currentDate();
    const struct
    {
        const char *name;
        QDate lastDayOff;
    } cases[] = {
        {"to within a year from today", today.addYears(1).addDays(-1)},
        {"to a month past a year from today", today.addYears(1).addDays(30)},
        {"to six years from today", today.addYears(6)},
        {"to decades from today", QDate(2090, 3, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panels->alerts.clear();
        VLDocument *document = openFile(QStringLiteral("play-%1.xml").arg(c.lastDayOff.toString(Qt::ISODate)),
                                        playWithDaysOffUntil(c.lastDayOff));
        ASSERT_NE(document, nullptr) << panels->alerts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();
        MainWindowController *controller = delegate->windowControllerForDocument(document);
        ASSERT_NE(controller, nullptr);
        QCoreApplication::processEvents();
        const Project *project = document->project();

        const QList<QDate> days = workingDaysAfter(c.lastDayOff, kSteps);
        for (int step = 1; step <= kSteps; ++step) {
            SCOPED_TRACE(step);
            const TaskProtocolMTG *task = named(project, QStringLiteral("Step %1").arg(step));
            ASSERT_NE(task, nullptr);
            const QDate day = days[step - 1];
            ASSERT_TRUE(task->startDate() && task->endDate());
            EXPECT_EQ(*task->startDate(), testsupport::localDate(day.year(), day.month(), day.day(), 8, 0));
            EXPECT_EQ(*task->endDate(), testsupport::localDate(day.year(), day.month(), day.day(), 16, 0));
        }
        const TaskProtocolMTG *last = named(project, QStringLiteral("Step %1").arg(kSteps));
        const TaskProtocolMTG *group = named(project, QStringLiteral("Play"));
        ASSERT_TRUE(last && group);
        EXPECT_EQ(group->startDate(), named(project, QStringLiteral("Step 1"))->startDate());
        EXPECT_EQ(group->endDate(), last->endDate());
        const QString lastDay = DateLib::locale().toString(days.last(), QLocale::ShortFormat);
        EXPECT_EQ(outlineText(controller, last->uniqueID(), QStringLiteral("end")), lastDay + QStringLiteral(" 16:00"));
        EXPECT_EQ(outlineText(controller, group->uniqueID(), QStringLiteral("end")), lastDay + QStringLiteral(" 16:00"));

        // File ▸ Export writes the same ends.
        const QString exported = path(QStringLiteral("export-%1.xml").arg(c.lastDayOff.toString(Qt::ISODate)));
        panels->exportAnswers.push_back({exported, ExportFormats::Format::MicrosoftProjectXML,
                                         ExportFormats::Content::ChartAndOutline});
        controller->fileMenu()->itemExport()->trigger();
        waitForBackgroundExports();
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();
        QFile written(exported);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QString xml = QString::fromUtf8(written.readAll());
        const QRegularExpression finishOf(
            QStringLiteral("<Name>Step %1</Name>(?:(?!</Task>).)*?<Finish>([^<]*)</Finish>").arg(kSteps),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch finish = finishOf.match(xml);
        ASSERT_TRUE(finish.hasMatch());
        EXPECT_EQ(finish.captured(1), days.last().toString(Qt::ISODate) + QStringLiteral("T16:00:00"));

        panels->reviewAnswers = {ShellPanels::Review::Discard};
        controller->window()->close();
        flushDeletes();
    }
}

// Days off that leave no working time for the chain within the years a plan holds are told, never
// opened with tasks that end before they start: the schedule carried past the last year is refused,
// and a calendar without working time in those years gives way to the standard one.
TEST_F(ImportWorkingTimeTest, DaysOffPastThePlansYearsAreTold)
{
    const struct
    {
        const char *name;
        QDate lastDayOff;
        bool opens;
        const char *told; // a line of the alert's information
    } cases[] = {
        {"to the last days of the years", QDate(2199, 12, 20), false,
         "The dates of 14 tasks lie outside the years 1900 to 2199: "
         "“Play”, “Step 8”, “Step 9” and 11 more. The schedule carries the plan beyond the years a saved project "
         "can hold, so it was not imported."},
        {"past the years", QDate(2260, 6, 30), true,
         "1 project calendar has no working time in the years a plan takes, so the plan follows the standard "
         "calendar: “Theatre”."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        panels->alerts.clear();
        VLDocument *document = openFile(QStringLiteral("late.xml"), playWithDaysOffUntil(c.lastDayOff));
        ASSERT_EQ(panels->alerts.size(), 2) << panels->alerts.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(panels->alerts[1].split(QLatin1Char('\n')).contains(QString::fromUtf8(c.told)))
            << panels->alerts[1].toStdString();
        EXPECT_EQ(document != nullptr, c.opens);
        if (!document)
            continue;
        for (const auto &[id, task] : document->project()->allTasks()) {
            ASSERT_TRUE(task->startDate() && task->endDate()) << task->title().toStdString();
            EXPECT_LT(*task->startDate(), *task->endDate()) << task->title().toStdString();
        }
        panels->reviewAnswers = {ShellPanels::Review::Discard};
        delegate->windowControllerForDocument(document)->window()->close();
        flushDeletes();
    }
}
