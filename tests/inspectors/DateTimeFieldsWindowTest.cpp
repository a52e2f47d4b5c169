// Dates, times and amounts typed into the real document window, offscreen: one time of day in the
// fields, the outline, the diagram's nodes and the reports, 12-hour times typed in every date field,
// and the message a typed value that does not hold as typed leaves, in the outline and the inspector.

#include "../app/ShellFixture.h"
#include "testsupport/TestSupport.h"

#include "app/window/VLTabBarController.h"
#include "chart/pane/GanttSplitViewController.h"
#include "editing/UndoRedoManager.h"
#include "inspectors/ProjectInspectorController.h"
#include "inspectors/TaskInspectorController.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Task.h"
#include "network/NetworkDiagramSettings.h"
#include "platform/DateLib.h"
#include "platform/NotificationCenter.h"
#include "print/HTMLCreator.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"
#include "table/cells/GanttTableCellEditors.h"
#include "ui/controls/DatePicker.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimeZone>

using namespace shelltest;
using testsupport::localDate;

namespace {

class DateTimeFieldsWindowTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        installGanttTableCellEditors(); // as the application does at launch
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        Project *project = document->project();
        testsupport::removeAllTasks(project);
        project->setStartDateValue(localDate(2026, 3, 2, 8, 0));
        document->projectSettings()->setTimeOfDay(true);
        for (const char *name : {"A", "B"}) {
            const qint64 id = project->addTask(
                Task::initWithDefaultsAndTitle(QString::fromLatin1(name), -1, -1, document.get()));
            TaskProtocolMTG *added = project->taskFromID(id);
            added->father(-1);
            const Date start = localDate(2026, 3, 3, 8, 0);
            added->setStartDateValue(start);
            added->setEndDateValue(start.addingTimeInterval(9 * 3600.0));
            ids[name] = id;
        }
        project->formWBSStrings();
        project->reloadTasks();
        const QString package = path(QStringLiteral("fields.vpj"));
        ASSERT_TRUE(document->saveToURL(package));
        document.reset();
        VLDocument *opened = delegate->openDocument(package);
        ASSERT_NE(opened, nullptr);
        controller = delegate->windowControllerForDocument(opened);
        controller->window()->resize(1400, 800);
        controller->window()->show();
        settle();
    }
    void TearDown() override
    {
        DateLib::setupCurrent();
        panels->reviewAnswers = {ShellPanels::Review::Discard};
        if (controller)
            controller->window()->close();
        flushDeletes();
        ShellTest::TearDown();
    }

    static void settle() { testsupport::settle(4, 2); }

    VLDocument *document() const { return controller->document(); }
    Project *project() const { return document()->project(); }
    Task *task(const char *name) const { return static_cast<Task *>(project()->taskFromID(ids.value(name))); }
    size_t undoSteps() const { return document()->undoManager()->undoArr().size(); }
    VLTabBarController *tabs() const { return controller->masterViewController(); }
    TaskInspectorController *inspector() const { return tabs()->taskInspectorController(); }
    OutlineViewHideableOutline *outline() const
    {
        return controller->ganttSplitViewController()->ganttTableViewController()->ganttOutlineView();
    }
    QModelIndex cell(const char *name, const char *column) const
    {
        const auto *model = dynamic_cast<const GanttTableModel *>(outline()->model());
        return model ? model->indexForTask(ids.value(name), GanttTableColumns::indexOf(QString::fromLatin1(column)))
                     : QModelIndex();
    }

    // The task shown in the inspector's Task tab, its fields set up afresh (in the present locale).
    void showInInspector(const char *name)
    {
        tabs()->selectItem(VLTabBarController::TaskTab);
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"),
                                                             QVariant::fromValue(QList<qint64>{}), document());
        NotificationCenter::defaultCenter().postNotification(
            QStringLiteral("ChangedSelectedTask"), QVariant::fromValue(QList<qint64>{ids.value(name)}), document());
        settle();
    }

    // Types over the whole text and ends the edit with Return, as a person does.
    static void typeInto(QWidget *field, const QString &text)
    {
        field->setFocus();
        QLineEdit *line = qobject_cast<QLineEdit *>(field);
        if (!line)
            line = field->findChild<QLineEdit *>();
        line->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }

    // Opens the outline's cell, types over its text and ends with Return; the message the outline
    // shows under the cell after, if any.
    QString typeIntoCell(const char *name, const char *column, const QString &text)
    {
        const QModelIndex index = cell(name, column);
        outline()->setFocus();
        outline()->setCurrentIndex(index);
        outline()->edit(index);
        QWidget *editor = outline()->indexWidget(index);
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return {};
        typeInto(editor, text);
        EXPECT_EQ(outline()->indexWidget(index), nullptr);
        const QLabel *said = outline()->refusalLabel();
        return said && said->isVisible() ? said->text() : QString();
    }

    MainWindowController *controller = nullptr;
    QHash<QString, qint64> ids;
};

// The start of a task reads the same in its inspector field, its outline cell, its diagram node (after
// the weekday) and the reports: the locale's short date and time in minutes, on the locale's clock.
TEST_F(DateTimeFieldsWindowTest, ADateAndTimeReadTheSameInFieldsOutlineNodesAndReports)
{
    struct Case
    {
        const char *zone;
        const char *locale;
        const char *pattern;
    };
    const Case cases[] = {
        {"Europe/Berlin", "en_US", "M/d/yy h:mm AP"}, {"Asia/Kolkata", "en_US", "M/d/yy h:mm AP"},
        {"Europe/Berlin", "de_DE", "dd.MM.yy HH:mm"}, {"Asia/Kolkata", "de_DE", "dd.MM.yy HH:mm"},
        {"Europe/Berlin", "C", "d MMM yyyy HH:mm"},   {"Asia/Kolkata", "C", "d MMM yyyy HH:mm"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        DateLib::setup(QTimeZone(c.zone), locale);
        showInInspector("A");
        const QDateTime start = DateLib::toLocal(*task("A")->startDate());
        const QString expected = locale.toString(start, QString::fromLatin1(c.pattern));
        EXPECT_EQ(inspector()->datePickerStartDate()->text(), expected);
        EXPECT_EQ(cell("A", "start").data(Qt::DisplayRole).toString(), expected);
        EXPECT_EQ(NetworkDiagramSettings::valueText(LabelNetworkInfoViewLabelType::startDate, task("A")),
                  locale.toString(start, QStringLiteral("ddd")) + QLatin1Char(' ') + expected);
        for (const QString &report : {HTMLCreator::taskShortReports(document()), HTMLCreator::taskFullReports(document())})
            EXPECT_TRUE(report.contains(QStringLiteral(">%1<").arg(expected.toHtmlEscaped()))) << expected.toStdString();
    }
}

// "4/8/26 9:00 AM" is taken by every date field under en_US, in either zone: the task inspector's,
// the outline's and the project inspector's.
TEST_F(DateTimeFieldsWindowTest, TwelveHourTimesAreTakenInEveryDateField)
{
    for (const char *zone : {"Europe/Berlin", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        DateLib::setup(QTimeZone(zone), QLocale(QStringLiteral("en_US")));
        showInInspector("A");
        typeInto(inspector()->datePickerStartDate(), QStringLiteral("3/4/26 1:30 PM"));
        EXPECT_EQ(inspector()->lastMessage(), QString());
        EXPECT_EQ(*task("A")->startDate(), localDate(2026, 3, 4, 13, 30));
        EXPECT_EQ(inspector()->datePickerStartDate()->text(), QStringLiteral("3/4/26 1:30 PM"));

        EXPECT_EQ(typeIntoCell("B", "start", QStringLiteral("3/5/26 9:15 AM")), QString());
        EXPECT_EQ(*task("B")->startDate(), localDate(2026, 3, 5, 9, 15));
        EXPECT_EQ(cell("B", "start").data(Qt::DisplayRole).toString(), QStringLiteral("3/5/26 9:15 AM"));

        tabs()->selectItem(VLTabBarController::ProjectTab);
        settle();
        TFDatePicker *projectStart = tabs()->projectInspectorController()->datePickerStart();
        panels->alerts.clear();
        typeInto(projectStart, QStringLiteral("3/2/26 10:15 AM"));
        EXPECT_EQ(panels->alerts, QStringList());
        ASSERT_TRUE(project()->startDate().has_value());
        EXPECT_EQ(*project()->startDate(), localDate(2026, 3, 2, 10, 15));
        EXPECT_EQ(projectStart->text(), QStringLiteral("3/2/26 10:15 AM"));
        project()->startDate(localDate(2026, 3, 2, 8, 0));
        settle();
    }
}

// A typed start the model places elsewhere says where the task went and why, in the outline and in
// the inspector: a day off is not working time, a day before the project's start is before it, and
// the task did move, so nothing says otherwise.
TEST_F(DateTimeFieldsWindowTest, ATypedStartPlacedElsewhereSaysWhereAndWhy)
{
    struct Case
    {
        const char *what;
        bool outline;
        QDate typed;
        QDate placed;
        const char *because;
    };
    // 7 March 2026 is a Saturday; the project starts on Monday 2 March.
    const Case cases[] = {
        {"outline, a Saturday", true, QDate(2026, 3, 7), QDate(2026, 3, 9), "not working time"},
        {"outline, before the project", true, QDate(2026, 2, 26), QDate(2026, 3, 2), "before the project's start"},
        {"inspector, a Saturday", false, QDate(2026, 3, 7), QDate(2026, 3, 9), "not working time"},
        {"inspector, before the project", false, QDate(2026, 2, 26), QDate(2026, 3, 2), "before the project's start"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        showInInspector("A");
        TFDatePicker *field = inspector()->datePickerStartDate();
        const QString text = DateLib::locale().toString(QDateTime(c.typed, QTime(8, 0)), field->displayFormat());
        const size_t steps = undoSteps();
        QString said;
        if (c.outline) {
            said = typeIntoCell("A", "start", text);
        } else {
            typeInto(field, text);
            said = inspector()->lastMessage();
        }
        ASSERT_TRUE(task("A")->startDate().has_value());
        EXPECT_EQ(DateLib::toLocal(*task("A")->startDate()).date(), c.placed);
        EXPECT_EQ(undoSteps(), steps + 1);
        EXPECT_TRUE(said.contains(QLatin1String(c.because))) << said.toStdString();
        EXPECT_FALSE(said.contains(QLatin1String("nothing was changed"))) << said.toStdString();
        // Back where it was for the next case.
        document()->undoManager()->undo();
        settle();
    }
}

// A duration or effort typed longer than a task holds is cut to the longest, and the person is told
// what it became, wherever it was typed; one within the bound says nothing.
TEST_F(DateTimeFieldsWindowTest, AnAmountCutToTheLongestIsTold)
{
    struct Case
    {
        const char *what;
        const char *typed;
        bool outline;
        bool effort;
        bool cut;
    };
    const Case cases[] = {
        {"outline duration", "100000d", true, false, true},
        {"inspector duration", "100000d", false, false, true},
        {"inspector effort", "100000d", false, true, true},
        {"outline duration within", "12d", true, false, false},
        {"inspector effort within", "12d", false, true, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        showInInspector("A");
        QString said;
        if (c.outline) {
            said = typeIntoCell("A", c.effort ? "effort" : "duration", QString::fromLatin1(c.typed));
        } else {
            typeInto(c.effort ? inspector()->textFieldEffort() : inspector()->textFieldDuration(),
                     QString::fromLatin1(c.typed));
            said = inspector()->lastMessage();
        }
        const double held = c.effort ? task("A")->effort() : task("A")->duration();
        const QString heldText = c.effort ? task("A")->effortStringValue() : task("A")->durationStringValue();
        if (c.cut) {
            EXPECT_EQ(held, Task::kLongestAmount);
            EXPECT_TRUE(said.contains(heldText)) << said.toStdString();
            EXPECT_TRUE(said.contains(QLatin1String(c.typed))) << said.toStdString();
        } else {
            EXPECT_LT(held, Task::kLongestAmount);
            EXPECT_EQ(said, QString());
        }
        document()->undoManager()->undo();
        settle();
    }
}

} // namespace
