// The task, resource and project inspectors in the real window: an amount the plan cannot hold is
// refused with the reason, as an unreadable one is, and an entry that changes nothing leaves no undo
// step and the window unedited.

#include "InspectorFixture.h"

#include "inspectors/ProjectInspectorController.h"
#include "inspectors/ResourceInspectorController.h"
#include "inspectors/TaskInspectorController.h"
#include "model/ProjectSettings.h"
#include "model/ResourceProtocolGSME.h"
#include "testsupport/TestSupport.h"
#include "testsupport/ZoneAndLocale.h"
#include "ui/controls/TextFields.h"

#include <QClipboard>
#include <QLineEdit>
#include <QRadioButton>

using namespace inspectortest;

namespace {

// Leaves the plan with a single resource, kept by its id in worker, and takes the first task as
// the one to edit. The getters ask the document and the tabs at each call, so no pane or settings
// pointer is held across an edit.
class AmountFieldsTest : public InspectorTest
{
protected:
    void SetUp() override
    {
        // The base opens the window and fills in project and tabs, which the lines below and the
        // getters use.
        InspectorTest::SetUp();
        // The loop walks a copy of the order, so removing resources cannot disturb it.
        for (qint64 id : QList<qint64>(project->resourcesOrder()))
            project->removeResource(id);
        worker = project->addResource();
        // Guards first() against an empty list; a failed assertion here also keeps the test body
        // from running.
        ASSERT_FALSE(project->projectTasks().isEmpty());
        taskID = project->projectTasks().first()->uniqueID();
    }

    static void settle() { testsupport::settle(4, 2); }
    ProjectSettings *settings() const { return document->projectSettings(); }
    TaskInspectorController *taskPane() const { return tabs->taskInspectorController(); }
    ResourceInspectorController *resourcePane() const { return tabs->resourceInspectorController(); }
    ProjectInspectorController *projectPane() const { return tabs->projectInspectorController(); }
    size_t undoSteps() const { return document->undoManager()->undoArr().size(); }

    // Shows the tab; the Task tab with the plan's first task chosen.
    void bring(VLTabBarController::Tab tab)
    {
        // The choice is posted before the tab is shown, so the pane comes up with the task already
        // chosen.
        if (tab == VLTabBarController::TaskTab)
            NotificationCenter::defaultCenter().postNotification(
                QStringLiteral("ChangedSelectedTask"), QVariant::fromValue(QList<qint64>{taskID}), document);
        // showTab goes to another tab first, so two cases in a row on one tab each get the pane
        // shown anew.
        showTab(tab);
        settle();
    }
    // Types over the field's text and ends the edit with Return.
    static void typeInto(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->selectAll();
        // The old text is cleared by a key of its own, so an empty text also works: keyClicks then
        // sends nothing and Return ends the edit on an empty field. The case "no hours" relies on
        // this.
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    // Pastes over the field's text and ends the edit with Return.
    static void pasteInto(QLineEdit *field, const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        field->setFocus();
        field->selectAll();
        // Pasting replaces the selected text in one change, where typing "5-3" would pass through
        // "5" and "5-" first. The clipboard keeps the text afterwards.
        QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Return);
        settle();
    }
    static void clickRadio(QAbstractButton *button)
    {
        // The click lands near the left edge, where the indicator is drawn in a left-to-right
        // layout. The centre of a wide button can lie beyond its label, where a click does
        // nothing.
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
        settle();
    }

    qint64 worker = -1;
    qint64 taskID = -1;
};

// Runs each entry in the table through the same steps: show the tab, make the entry, then check
// the value, the message, the undo count and the edited flag. An entry equal to what is held must
// pass without a message, an unacceptable one must leave a message, and neither may leave a trace
// in the document.
TEST_F(AmountFieldsTest, EachFieldRefusesWhatThePlanCannotHoldAndRecordsNoEmptyStep)
{
    // Typed with a decimal point.
    const testsupport::ZoneAndLocale point(QLocale::c());
    using Tab = VLTabBarController::Tab;
    // Objects are looked up by id at each call, so a check made after an entry reads what the plan
    // holds then, not a pointer taken before.
    auto resource = [this] { return document->project()->resourceFromID(worker); };
    auto staff = [resource] { return dynamic_cast<ResourceProtocolGSE *>(resource()); };
    auto task = [this] { return document->project()->taskFromID(taskID); };
    // The stored value is in seconds: 28800 divided by 3600 gives the 8 that the day field's case
    // types.
    auto hours = [this] { return settings()->effortUnitConversions().value(3) / 3600.0; };
    struct Case
    {
        const char *what;
        Tab tab;
        std::function<void()> enter;
        // True when the entry must leave a message, false when the pane must stay silent.
        bool refused;
        std::function<QString()> said; // what the pane says of the entry
        // Tells whether the plan still holds the old value. Rows that just return true rest on the
        // undo and edited checks.
        std::function<bool()> holds;
    };
    auto taskSaid = [this] { return taskPane()->lastMessage(); };
    auto resourceSaid = [this] { return resourcePane()->lastMessage(); };
    auto projectSaid = [this] { return projectPane()->lastMessage(); };
    // The texts typed "as it is" repeat the values a new task, resource and project start with,
    // such as 100 units or 8 hours. If such a default changes, the text and the check in its row
    // must change with it, or the row becomes a real edit and fails. The rows capture the lambdas
    // above by reference, so they can run only inside this test.
    const Case cases[] = {
        {"the task's name typed as it is", Tab::TaskTab,
         [&] { typeInto(taskPane()->textFieldTaskName(), task()->title()); }, false, taskSaid, [] { return true; }},
        {"the completion typed as it is", Tab::TaskTab, [&] { typeInto(taskPane()->textFieldCompletion(), "0"); },
         false, taskSaid, [&] { return task()->completedValue() == 0.0f; }},
        {"the cost typed as it is", Tab::TaskTab, [&] { typeInto(taskPane()->textFieldTaskCost(), "0"); }, false,
         taskSaid, [&] { return task()->taskCost() == 0.0; }},
        {"a cost that does not read", Tab::TaskTab, [&] { pasteInto(taskPane()->textFieldTaskCost(), "5-3"); }, true,
         taskSaid, [&] { return task()->taskCost() == 0.0; }},
        {"the resource's name typed as it is", Tab::ResourceTab,
         [&] { typeInto(resourcePane()->textFieldName(), resource()->title()); }, false, resourceSaid,
         [] { return true; }},
        {"the units typed as they are", Tab::ResourceTab, [&] { typeInto(resourcePane()->textFieldUnits(), "100"); },
         false, resourceSaid, [&] { return resource()->unit() == 100.0; }},
        {"units that do not read", Tab::ResourceTab, [&] { pasteInto(resourcePane()->textFieldUnits(), "5x"); }, true,
         resourceSaid, [&] { return resource()->unit() == 100.0; }},
        {"the cost per use typed as it is", Tab::ResourceTab,
         [&] { typeInto(resourcePane()->textFieldCostUse(), "0"); }, false, resourceSaid,
         [&] { return resource()->costToUse() == 0.0; }},
        {"a cost per hour that does not read", Tab::ResourceTab,
         [&] { pasteInto(resourcePane()->textFieldCostHour(), "5-3"); }, true, resourceSaid,
         [&] { return resource()->costPerHour() == 0.0; }},
        {"the productivity typed as it is", Tab::ResourceTab,
         [&] { typeInto(resourcePane()->textFieldProductivity(), "100"); }, false, resourceSaid,
         [&] { return staff()->productivity() == 100.0; }},
        {"no productivity", Tab::ResourceTab, [&] { typeInto(resourcePane()->textFieldProductivity(), "0"); }, true,
         resourceSaid, [&] { return staff()->productivity() == 100.0; }},
        {"the hours of a day typed as they are", Tab::ProjectTab,
         [&] { typeInto(projectPane()->textFieldECDay(), "8"); }, false, projectSaid, [&] { return hours() == 8.0; }},
        {"no hours", Tab::ProjectTab, [&] { typeInto(projectPane()->textFieldECDay(), ""); }, true, projectSaid,
         [&] { return hours() == 8.0; }},
        {"the date option already on", Tab::ProjectTab,
         [&] { clickRadio(settings()->timeOfDay() ? projectPane()->radioButtonDateAndTime()
                                                  : projectPane()->radioButtonDateOnly()); },
         false, nullptr, [] { return true; }},
        {"the project's name typed as it is", Tab::ProjectTab,
         [&] { typeInto(projectPane()->textFieldTitleProject(), projectPane()->textFieldTitleProject()->text()); },
         false, nullptr, [] { return true; }},
    };
    // The setup has already changed the resources, so the edited flag is cleared once here. It is
    // not cleared between cases: each must leave the document unedited for the next.
    document->updateChangeCount(VLDocument::kChangeCleared);
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        bring(test.tab);
        ASSERT_FALSE(document->isDocumentEdited());
        // Counted after the tab is shown, so that the entry alone is measured.
        const size_t steps = undoSteps();
        test.enter();
        EXPECT_TRUE(test.holds());
        // A null function counts as false, so rows without one skip the message check. For the
        // others the comparison works both ways: a missing message fails a refused entry, and a
        // stray one fails an accepted entry.
        if (test.said) {
            EXPECT_EQ(!test.said().isEmpty(), test.refused) << test.said().toStdString();
        }
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_FALSE(document->isDocumentEdited());
    }
}

} // namespace
