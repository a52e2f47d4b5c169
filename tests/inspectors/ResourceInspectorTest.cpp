/*
 * Drives the task window's resource pane with set, typed and clicked input, then reads the result
 * back from both the model and the pane. Each test starts from the fixture's two resources, the
 * work resource first and the material second, so popup index 0 and 1 stand for them. An edit runs
 * from a field through the pane into the project, and an undo must bring both the stored value and
 * what the pane shows back. Changes made directly in the model are followed by a reload of the
 * pane before its fields are used.
 */
#include "InspectorFixture.h"

#include "app/toolbar/MainToolBar.h"
#include <QToolButton>

#include "inspectors/ResourceInspectorController.h"
#include "app/menus/WindowCommands.h"
#include "model/Materials.h"
#include "model/Staff.h"
#include "platform/DateLib.h"
#include "model/TaskProtocol.h"
#include "ui/controls/PopUpButtonCells.h"
#include "ui/controls/SegmentView.h"
#include "testsupport/ZoneAndLocale.h"

#include <QLocale>
#include <QPushButton>
#include <QRadioButton>

using namespace inspectortest;

namespace {

// A plan with a work resource and a material, in that order.
class ResourceInspectorTest : public InspectorTest
{
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        // Loops over a copy of the order, since removing a resource changes the list being walked.
        for (qint64 id : QList<qint64>(project->resourcesOrder()))
            project->removeResource(id);
        // The order of these two calls fixes the popup indexes that the tests pass to choose().
        worker = project->addResource();
        material = project->addResource();
        project->transformResource(material, ResourceProtocolGSME::kMaterialResource);
        showTab(VLTabBarController::ResourceTab);
        pane = tabs->resourceInspectorController();
        // A hidden field would not take the keyboard focus that the typing tests set.
        ASSERT_TRUE(pane->isVisible());
    }

    // An undo selects its task, which brings the Task tab forward: the Resource tab is shown again.
    void undoAndReturn()
    {
        undo();
        showTab(VLTabBarController::ResourceTab);
    }

    // Looks the resource up anew on each call through the document's current project, so no test
    // carries a resource pointer across an undo. The result is null once the resource is gone,
    // which the deletion test relies on.
    ResourceProtocolGSME *resource(qint64 id) const { return document->project()->resourceFromID(id); }

    void choose(int index)
    {
        pane->popUpButtonResource()->setCurrentIndex(index);
        // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the
        // signal is sent by hand to make the change count as one.
        emit pane->popUpButtonResource()->activated(index);
    }

    ResourceInspectorController *pane = nullptr;
    qint64 worker = -1;
    qint64 material = -1;
};

TEST_F(ResourceInspectorTest, TheShownResourceFollowsItsKind)
{
    EXPECT_EQ(pane->selectedResourceID(), worker);
    EXPECT_EQ(pane->segmentViewType()->selectedIndex(), 0);
    for (QWidget *field : std::initializer_list<QWidget *>{pane->textFieldUnits(), pane->textFieldCostHour(),
                                                           pane->textFieldProductivity()})
        EXPECT_TRUE(field->isEnabled());

    // The material closes the fields that only make sense for work: units, cost per hour and
    // productivity, the last reading 0. Cost per use stays open for both kinds.
    choose(1);
    EXPECT_EQ(pane->selectedResourceID(), material);
    EXPECT_EQ(pane->segmentViewType()->selectedIndex(), 1);
    EXPECT_FALSE(pane->textFieldUnits()->isEnabled());
    EXPECT_FALSE(pane->textFieldCostHour()->isEnabled());
    EXPECT_FALSE(pane->textFieldProductivity()->isEnabled());
    EXPECT_EQ(pane->textFieldProductivity()->text(), QStringLiteral("0"));
    EXPECT_TRUE(pane->textFieldCostUse()->isEnabled());
}

TEST_F(ResourceInspectorTest, TypedValuesAreReadRoundedAndCut)
{
    // Texts with a decimal point; decimal commas have their own test.
    const testsupport::ZoneAndLocale point(QLocale::c());
    struct Case
    {
        const char *name;
        // Held as functions, so the field is fetched when its case runs, and the stored value is
        // read only after the edit has ended.
        std::function<ValidationTextField *()> field;
        QString typed;
        std::function<double()> stored;
        double expected;
    };
    auto units = [this] { return resource(worker)->unit(); };
    auto costUse = [this] { return resource(worker)->costToUse(); };
    // Units and productivity round to whole numbers, half upwards: 12.5 gives 13, 12.4 gives 12,
    // and 1,5 reads as 1.5 and gives 2. Costs are cut to two decimals, not rounded: 45.678 gives
    // 45.67, where rounding would give 45.68. The 0.29 case catches a bare cut in binary floating
    // point, where 0.29 * 100 falls just under 29 and would come out as 0.28. The currency sign
    // and the space in a cost are passed over.
    const Case cases[] = {
        {"units half up", [this] { return pane->textFieldUnits(); }, QStringLiteral("12.5"), units, 13.0},
        {"units down", [this] { return pane->textFieldUnits(); }, QStringLiteral("12.4"), units, 12.0},
        {"units comma", [this] { return pane->textFieldUnits(); }, QStringLiteral("1,5"), units, 2.0},
        {"units capped", [this] { return pane->textFieldUnits(); }, QStringLiteral("99999"), units, 9999.0},
        {"cost cut", [this] { return pane->textFieldCostUse(); }, QStringLiteral("12.349"), costUse, 12.34},
        {"cost kept", [this] { return pane->textFieldCostUse(); }, QStringLiteral("0.29"), costUse, 0.29},
        {"cost text", [this] { return pane->textFieldCostUse(); }, QStringLiteral("$1 234.50"), costUse,
         1234.5},
        {"cost per hour", [this] { return pane->textFieldCostHour(); }, QStringLiteral("45.678"),
         [this] { return resource(worker)->costPerHour(); }, 45.67},
        {"productivity", [this] { return pane->textFieldProductivity(); }, QStringLiteral("80.5"),
         [this] { return resource(worker)->productivity(); }, 81.0},
    };
    for (const Case &test : cases) {
        ValidationTextField *field = test.field();
        // The text as the field holds it when the user leaves it.
        field->setStringValue(test.typed);
        // In a QLineEdit typing raises this flag and setText clears it. Raised here, it makes the
        // field count as edited when the end of editing is reported directly, without any focus
        // change.
        field->setModified(true);
        pane->controlTextDidEndEditing(field);
        EXPECT_DOUBLE_EQ(test.stored(), test.expected) << test.name;
    }
}

TEST_F(ResourceInspectorTest, TheKeystrokeFilterGuardsEachField)
{
    struct Case
    {
        const char *name;
        std::function<ValidationTextField *()> field;
        QString current;
        QString typed;
        bool accepted;
    };
    auto units = [this] { return pane->textFieldUnits(); };
    // The limits apply to the text as it would become: 999 plus a 9 makes 9999 and passes, 9999
    // plus a 9 makes 99999 and is refused. For names the limit is 200 characters, so 190 plus a
    // paste of 11 fails as a whole. The check is looser than the final reading of the value, since
    // a pasted 12a passes while a lone letter does not.
    const Case cases[] = {
        {"letter", units, QStringLiteral("12"), QStringLiteral("a"), false},
        {"paste with a letter after a digit", units, QString(), QStringLiteral("12a"), true},
        {"second point", units, QStringLiteral("1.5"), QStringLiteral("."), false},
        {"over the limit", units, QStringLiteral("9999"), QStringLiteral("9"), false},
        {"at the limit", units, QStringLiteral("999"), QStringLiteral("9"), true},
        {"name at 200", [this] { return pane->textFieldName(); }, QString(200, QLatin1Char('n')),
         QStringLiteral("x"), false},
        {"name paste too long", [this] { return pane->textFieldName(); }, QString(190, QLatin1Char('n')),
         QString(11, QLatin1Char('x')), false},
    };
    for (const Case &test : cases) {
        ValidationTextField *field = test.field();
        field->setStringValue(test.current);
        // Position at the end of the current text and length 0: a pure insertion that replaces
        // nothing.
        EXPECT_EQ(pane->textFieldShouldChangeTextInRange(field, int(test.current.size()), 0, test.typed), test.accepted)
            << test.name;
    }
}

TEST_F(ResourceInspectorTest, ArrowsStepThroughTheSetters)
{
    resource(worker)->unit(9999.0);
    // The units were set behind the pane's back, so the field must load 9999 before an arrow steps
    // from it.
    pane->reload();
    // A step up at the limit leaves 9999 in place, and the step down then gives 9998, so the
    // refused step has left nothing behind to be undone first.
    QTest::keyClick(pane->textFieldUnits(), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(resource(worker)->unit(), 9999.0);
    QTest::keyClick(pane->textFieldUnits(), Qt::Key_Down);
    EXPECT_DOUBLE_EQ(resource(worker)->unit(), 9998.0);
    QTest::keyClick(pane->textFieldCostUse(), Qt::Key_Up);
    // Counts on a new resource costing nothing per use: one step from 0 gives 1.
    EXPECT_DOUBLE_EQ(resource(worker)->costToUse(), 1.0);
}

TEST_F(ResourceInspectorTest, TheNameIsOneUndoStep)
{
    const QString before = resource(worker)->title();
    pane->textFieldName()->setFocus();
    pane->textFieldName()->selectAll();
    QTest::keyClicks(pane->textFieldName(), QStringLiteral("Ann"));
    QTest::keyClick(pane->textFieldName(), Qt::Key_Return);
    EXPECT_EQ(resource(worker)->title(), QStringLiteral("Ann"));
    EXPECT_EQ(pane->popUpButtonResource()->itemText(0), QStringLiteral("Ann"));
    // Three letters were typed, yet a single undo must restore the whole former name, in the model
    // and in the popup's entry alike.
    undoAndReturn();
    EXPECT_EQ(resource(worker)->title(), before);
    EXPECT_EQ(pane->popUpButtonResource()->itemText(0), before);
}

TEST_F(ResourceInspectorTest, KindChangesAndUndoes)
{
    pane->changeKind(1);
    EXPECT_EQ(resource(worker)->resourceType(), ResourceProtocolGSME::kMaterialResource);
    EXPECT_FALSE(pane->textFieldUnits()->isEnabled());
    // Two undos come before the kind is read, so this test does not hold the change of kind to a
    // single undo step.
    undoAndReturn();
    undoAndReturn();
    EXPECT_EQ(resource(worker)->resourceType(), ResourceProtocolGSME::kWorkResource);
    EXPECT_EQ(pane->segmentViewType()->selectedIndex(), 0);
}

TEST_F(ResourceInspectorTest, NewAndDeleteAreUndoable)
{
    QTest::mouseClick(pane->buttonNewResource(), Qt::LeftButton);
    ASSERT_EQ(pane->resourcesIDs().size(), 3);
    // The new resource joins at the end, giving worker, material, added. Its ID is kept to check
    // later that undoing its creation removes it.
    const qint64 added = pane->resourcesIDs().last();
    EXPECT_EQ(pane->selectedResourceID(), added);
    EXPECT_TRUE(pane->radioButtonHide()->isChecked());

    // Deleting the last shows the one before it; deleting the first shows the former second.
    QTest::mouseClick(pane->buttonDeleteResource(), Qt::LeftButton);
    EXPECT_EQ(pane->selectedResourceID(), material);
    choose(0);
    QTest::mouseClick(pane->buttonDeleteResource(), Qt::LeftButton);
    EXPECT_EQ(pane->selectedResourceID(), material);
    // The closed units field shows that the pane has really moved on to the material, not just
    // changed its selected ID.
    EXPECT_FALSE(pane->textFieldUnits()->isEnabled());

    // Undo runs backwards through the three actions: this one restores the worker, the next the
    // added resource, and the third takes back its creation. Worker and material remain for the
    // deletions below.
    undoAndReturn();
    EXPECT_NE(resource(worker), nullptr);
    EXPECT_EQ(pane->resourcesIDs().size(), 2);
    undoAndReturn();
    undoAndReturn();
    EXPECT_EQ(resource(added), nullptr);

    // The only resource gone: nothing left to edit.
    for (int i = 0; i < 2; ++i)
        QTest::mouseClick(pane->buttonDeleteResource(), Qt::LeftButton);
    EXPECT_TRUE(pane->resourcesIDs().isEmpty());
    EXPECT_EQ(pane->selectedResource(), nullptr);
    EXPECT_FALSE(pane->buttonDeleteResource()->isEnabled());
    EXPECT_FALSE(pane->textFieldName()->isEnabled());
}

TEST_F(ResourceInspectorTest, ShowAndHideMarkTheDocumentEditedWithoutAnUndoStep)
{
    // The setup has already changed the document, so the edited mark is cleared for the check
    // below to tell of the click alone.
    document->updateChangeCount(VLDocument::kChangeCleared);
    QTest::mouseClick(pane->radioButtonShow(), Qt::LeftButton);
    EXPECT_EQ(project->showingResources(), QList<qint64>{worker});
    EXPECT_TRUE(document->isDocumentEdited());
    // With the worker shown and the material hidden, neither of the buttons for all resources may
    // be checked.
    EXPECT_FALSE(pane->radioButtonShowAll()->isChecked());
    EXPECT_FALSE(pane->radioButtonHideAll()->isChecked());

    QTest::mouseClick(pane->radioButtonShowAll(), Qt::LeftButton);
    // A second click while all are shown must not list any resource twice.
    QTest::mouseClick(pane->radioButtonShowAll(), Qt::LeftButton);
    EXPECT_EQ(project->showingResources(), (QList<qint64>{worker, material}));
    QTest::mouseClick(pane->radioButtonHideAll(), Qt::LeftButton);
    EXPECT_TRUE(project->showingResources().isEmpty());
    EXPECT_TRUE(pane->radioButtonHide()->isChecked());
}

// What a person types reaches the model as the outline's cells read it: a decimal comma passes the
// keystroke check and reads as the decimals, in a German locale and in the C locale alike.
TEST_F(ResourceInspectorTest, TypedDecimalCommasReadAsTheOutlineReadsThem)
{
    // The locale is shared by the whole process. The destructor puts the saved one back however
    // the test ends, so later tests do not read numbers the German way.
    struct LocaleGuard
    {
        QLocale saved = DateLib::locale();
        ~LocaleGuard() { DateLib::setup(DateLib::timeZone(), saved); }
    } guard;
    struct Case
    {
        QLocale locale;
        std::function<ValidationTextField *()> field;
        QString typed;
        std::function<double()> stored;
        double expected;
    };
    auto costUse = [this] { return resource(worker)->costToUse(); };
    auto units = [this] { return resource(worker)->unit(); };
    const QLocale german(QLocale::German, QLocale::Germany);
    const Case cases[] = {
        {german, [this] { return pane->textFieldCostUse(); }, QStringLiteral("12,5"), costUse, 12.5},
        {german, [this] { return pane->textFieldCostHour(); }, QStringLiteral("45,678"),
         [this] { return resource(worker)->costPerHour(); }, 45.67},
        {german, [this] { return pane->textFieldUnits(); }, QStringLiteral("1,5"), units, 2.0},
        {german, [this] { return pane->textFieldProductivity(); }, QStringLiteral("80,4"),
         [this] { return resource(worker)->productivity(); }, 80.0},
        {QLocale::c(), [this] { return pane->textFieldCostUse(); }, QStringLiteral("7,25"), costUse, 7.25},
        {QLocale::c(), [this] { return pane->textFieldUnits(); }, QStringLiteral("50.4"), units, 50.0},
    };
    for (const Case &test : cases) {
        DateLib::setup(DateLib::timeZone(), test.locale);
        ValidationTextField *field = test.field();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, test.typed);
        // Checks that the keystroke filter let each character through. Without this a dropped
        // comma would show up only as a wrong number, 125 for 12,5.
        EXPECT_EQ(field->text(), test.typed) << test.typed.toStdString();
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_DOUBLE_EQ(test.stored(), test.expected) << test.typed.toStdString();
    }
}

// New units reach every assignment of the person in the same undo step as the units themselves.
TEST_F(ResourceInspectorTest, AUnitsEditIsOneUndoStepWithItsAssignments)
{
    QList<qint64> tasks;
    for (int i = 0; i < 2; ++i) {
        tasks << project->addNewTask(kTaskKind, tasks.isEmpty() ? -1 : tasks.last());
        project->taskFromID(tasks.last())->addResourceWithID(worker);
    }
    // The assignments were made in the model, so the pane is reloaded before its field is edited.
    pane->reload();
    const double before = resource(worker)->unit();
    // Counted after the tasks and assignments are made, so only the units edit can add to it.
    const qsizetype steps = qsizetype(document->undoManager()->undoArr().size());
    ValidationTextField *field = pane->textFieldUnits();
    field->setFocus();
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, QStringLiteral("50"));
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_DOUBLE_EQ(resource(worker)->unit(), 50.0);
    for (qint64 task : tasks)
        EXPECT_DOUBLE_EQ(project->taskFromID(task)->resources().value(worker), 50.0);
    EXPECT_EQ(qsizetype(document->undoManager()->undoArr().size()), steps + 1);

    undoAndReturn();
    EXPECT_DOUBLE_EQ(resource(worker)->unit(), before);
    // The same single undo must restore the assignments too, which took the worker's own units
    // when they were made.
    for (qint64 task : tasks)
        EXPECT_DOUBLE_EQ(project->taskFromID(task)->resources().value(worker), before);
}

// A name typed and not yet left is the person's earlier act: a command given from the window (its
// menu action, the toolbar's button) commits it first, so the first Undo takes the command back and
// the second the rename.
TEST_F(ResourceInspectorTest, ANameTypedBeforeACommandIsCommittedFirst)
{
    const struct
    {
        const char *name;
        std::function<void()> give;
    } ways[] = {
        {"menu action", [this] { controller->commands()->action(WindowCommands::AddTask)->trigger(); }},
        {"toolbar button", [this] { controller->toolBar()->button(QStringLiteral("Add"))->click(); }},
    };
    for (const auto &way : ways) {
        SCOPED_TRACE(way.name);
        const QString before = resource(worker)->title();
        const qsizetype tasks = document->project()->tasks().size();
        showTab(VLTabBarController::ResourceTab);
        choose(0);
        ASSERT_EQ(pane->selectedResourceID(), worker);
        pane->textFieldName()->setFocus();
        pane->textFieldName()->selectAll();
        // No Return follows and the focus stays in the field, so the name is still pending when
        // the command is given.
        QTest::keyClicks(pane->textFieldName(), QStringLiteral("Ann"));
        way.give();
        QCoreApplication::processEvents();
        ASSERT_EQ(document->project()->tasks().size(), tasks + 1);
        ASSERT_EQ(resource(worker)->title(), QStringLiteral("Ann"));
        // Takes back the added task only: the count returns to its former value while the name
        // stays Ann, which proves that the rename was recorded before the command.
        undoAndReturn();
        EXPECT_EQ(document->project()->tasks().size(), tasks);
        EXPECT_EQ(resource(worker)->title(), QStringLiteral("Ann"));
        // Besides checking the rename's own step, this restores the old name, so typing Ann is a
        // real change again in the next round.
        undoAndReturn();
        EXPECT_EQ(resource(worker)->title(), before);
    }
}

} // namespace
