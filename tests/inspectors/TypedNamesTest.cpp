// Every field of the window where a name is typed holds it to the length a name read from a file has.

#include "InspectorFixture.h"

#include "app/exchange/TemplateWindows.h"
#include "chart/pane/GanttSplitViewController.h"
#include "inspectors/BaselineSheet.h"
#include "inspectors/ProjectInspectorController.h"
#include "inspectors/ResourceInspectorController.h"
#include "inspectors/TaskInspectorController.h"
#include "model/TextBounds.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "table/OutlineViewHideableOutline.h"
#include "table/cells/GanttTableCellEditors.h"
#include "testsupport/TestSupport.h"
#include "ui/controls/TextFields.h"

#include <QLineEdit>

using namespace inspectortest;

namespace {

using TypedNamesTest = InspectorTest;

// Each case opens one field and hands it back; the loop then fills it to one character short of
// the limit and types two more, so the first must land and the second must be refused.
TEST_F(TypedNamesTest, EveryTypedNameHoldsToTheLengthOfANameReadFromAFile)
{
    installGanttTableCellEditors(); // as the application does at launch
    const qint64 task = project->projectTasks().first()->uniqueID();
    project->addResource();
    auto settle = [] { testsupport::settle(4, 2); };
    // Owns the window that the last two cases open. They return a bare pointer to a field inside
    // it, so the window has to outlive the lambda and stay up until the loop has finished typing.
    std::unique_ptr<QWidget> sheet;
    struct Case
    {
        const char *where;
        // Called only when the loop reaches the case, so each editor, tab or window opens in its
        // turn and not while the table is built.
        std::function<QLineEdit *()> field;
    };
    const Case cases[] = {
        {"the outline's title cell",
         [&]() -> QLineEdit * {
             OutlineViewHideableOutline *outline =
                 controller->ganttSplitViewController()->ganttTableViewController()->ganttOutlineView();
             const QModelIndex index = dynamic_cast<GanttTableModel *>(outline->model())
                                           ->indexForTask(task, GanttTableColumns::indexOf(GanttTableColumns::kTitle));
             outline->setCurrentIndex(index);
             // The line edit exists only while the cell is being edited, so editing has to start
             // before the index is asked for its widget.
             outline->edit(index);
             settle();
             return qobject_cast<QLineEdit *>(outline->indexWidget(index));
         }},
        {"the task inspector's name",
         [&]() -> QLineEdit * {
             NotificationCenter::defaultCenter().postNotification(
                 QStringLiteral("ChangedSelectedTask"), QVariant::fromValue(QList<qint64>{task}), document);
             showTab(VLTabBarController::TaskTab);
             return tabs->taskInspectorController()->textFieldTaskName();
         }},
        {"the resource inspector's name",
         [&]() -> QLineEdit * {
             showTab(VLTabBarController::ResourceTab);
             return tabs->resourceInspectorController()->textFieldName();
         }},
        {"the project inspector's name",
         [&]() -> QLineEdit * {
             showTab(VLTabBarController::ProjectTab);
             return tabs->projectInspectorController()->textFieldTitleProject();
         }},
        {"the new baseline's name",
         [&]() -> QLineEdit * {
             // The parent window would delete this only when it goes itself; resetting the sheet
             // deletes it sooner, and Qt then takes it off the parent's list of children.
             auto *baseline = new NewBaselineWindowController(document, controller->window());
             sheet.reset(baseline);
             baseline->show();
             return baseline->textFieldBaselineName();
         }},
        {"the template's name",
         [&]() -> QLineEdit * {
             auto *naming = new TemplateNameWindowController(controller->window());
             sheet.reset(naming);
             naming->show();
             return naming->textFieldFilename();
         }},
    };
    const int most = int(TextBounds::kName);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.where);
        QLineEdit *field = test.field();
        // A failed cast in a case also ends up here as null, and stops the whole test, later cases
        // included.
        ASSERT_NE(field, nullptr);
        settle();
        if (auto *validated = qobject_cast<ValidationTextField *>(field))
            validated->setStringValue(QString(most - 1, QLatin1Char('b')));
        else
            field->setText(QString(most - 1, QLatin1Char('b')));
        field->setFocus();
        // Puts the cursor after the last character with nothing selected, since typing over a
        // selection would replace the filler.
        field->end(false);
        QTest::keyClicks(field, QStringLiteral("cd"));
        EXPECT_EQ(field->text().size(), most);
        // The length alone would also pass if the field had dropped the c and kept the d. With a
        // limit of 10, nine b's and the c fill it.
        EXPECT_TRUE(field->text().endsWith(QLatin1Char('c')));
        // Must come before the reset, which deletes the field along with its window in the last
        // two cases.
        QTest::keyClick(field, Qt::Key_Escape);
        sheet.reset();
        settle();
    }
}

} // namespace
