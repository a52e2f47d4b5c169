// The outline of the real window: date columns shown from the header's menu open wide enough for
// their dates beside the calendar button, and titles typed and ended with Return leave the log quiet.

#include "../ShellFixture.h"

#include "chart/pane/GanttSplitViewController.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/TaskProtocol.h"
#include "platform/NotificationCenter.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "table/cells/GanttTableCellEditors.h"
#include "table/OutlineViewHideableOutline.h"
#include "testsupport/TestSupport.h"
#include "ui/controls/DatePicker.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

using namespace shelltest;

namespace {

QStringList *g_messages = nullptr;
QtMessageHandler g_previous = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_messages && type != QtDebugMsg && type != QtInfoMsg)
        g_messages->append(message);
    if (g_previous)
        g_previous(type, context, message);
}

class OutlineColumnsWindowTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        installGanttTableCellEditors(); // as the application does at launch
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        project = controller->document()->project();
        controller->window()->resize(1400, 800);
        controller->window()->show();
        settle();
    }

    static void settle() { testsupport::settle(4, 2); }
    OutlineViewHideableOutline *outline() const
    {
        return controller->ganttSplitViewController()->ganttTableViewController()->ganttOutlineView();
    }
    QModelIndex cell(qint64 id, const QString &column) const
    {
        return dynamic_cast<GanttTableModel *>(outline()->model())->indexForTask(id, GanttTableColumns::indexOf(column));
    }

    MainWindowController *controller = nullptr;
    Project *project = nullptr;
};

// Shown from the header's menu, with and without times of day, a date column is as wide as the
// calendar field its cells open: the text and the button beside it.
TEST_F(OutlineColumnsWindowTest, ADateColumnOpensWideEnoughForItsFieldAndButton)
{
    const qint64 task = project->projectTasks().first()->uniqueID();
    for (bool withTime : {false, true}) {
        SCOPED_TRACE(withTime ? "with times of day" : "days only");
        controller->document()->projectSettings()->setTimeOfDay(withTime);
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllInGanttView"), QVariant(),
                                                             controller->document());
        settle();
        for (const QString &column : {QStringLiteral("start"), QStringLiteral("end")}) {
            SCOPED_TRACE(column.toStdString());
            const int logical = GanttTableColumns::indexOf(column);
            if (outline()->isColumnShown(column))
                outline()->columnMenu()->actions().at(logical)->trigger();
            ASSERT_FALSE(outline()->isColumnShown(column));
            outline()->columnMenu()->actions().at(logical)->trigger();
            settle();
            ASSERT_TRUE(outline()->isColumnShown(column));
            const QModelIndex index = cell(task, column);
            outline()->setCurrentIndex(index);
            outline()->edit(index);
            settle();
            auto *picker = qobject_cast<TFDatePicker *>(outline()->indexWidget(index));
            // The end of a task planned forward is not typed in; its start is.
            if (column == QLatin1String("end")) {
                EXPECT_EQ(picker, nullptr);
                continue;
            }
            ASSERT_NE(picker, nullptr);
            EXPECT_LE(picker->fittedWidth(), outline()->header()->sectionSize(logical));
            EXPECT_LE(picker->fittedWidth(), picker->width());
            QTest::keyClick(picker, Qt::Key_Escape);
            settle();
        }
    }
}

// A title typed and ended with Return: the title is taken, a task is asked for after it, and no
// warning is logged on the way.
TEST_F(OutlineColumnsWindowTest, ATitleEndedWithReturnLogsNoWarning)
{
    QStringList messages;
    // Recorded for the length of the test only, however it ends.
    g_messages = &messages;
    g_previous = qInstallMessageHandler(recordMessage);
    const auto restore = qScopeGuard([] {
        qInstallMessageHandler(g_previous);
        g_messages = nullptr;
    });
    const qint64 task = project->projectTasks().first()->uniqueID();
    const qsizetype before = qsizetype(project->allTasks().size());
    const QModelIndex index = cell(task, GanttTableColumns::kTitle);
    // Chosen and opened as a person does: a click on the row, then Return opens its title.
    QTest::mouseClick(outline()->viewport(), Qt::LeftButton, Qt::NoModifier, outline()->visualRect(index).center());
    settle();
    if (!outline()->indexWidget(index)) {
        outline()->setCurrentIndex(index);
        outline()->edit(index);
        settle();
    }
    auto *line = qobject_cast<QLineEdit *>(outline()->indexWidget(index));
    ASSERT_NE(line, nullptr);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("Survey"));
    QTest::keyClick(line, Qt::Key_Return);
    settle();
    EXPECT_EQ(project->taskFromID(task)->title(), QStringLiteral("Survey"));
    EXPECT_EQ(qsizetype(project->allTasks().size()), before + 1);
    EXPECT_EQ(messages, QStringList());
}

} // namespace
