// The outline's cells in the real window, typed in and left with Tab: an amount the plan cannot hold
// is refused with the reason under its cell, and an entry that changes nothing leaves no undo step and
// the window unedited.

#include "OutlineEditFixture.h"

#include "testsupport/ZoneAndLocale.h"

using namespace outlineedit;

namespace {

using AmountEditsWindowTest = OutlineEditTest;

TEST_F(AmountEditsWindowTest, EachCellRefusesWhatThePlanCannotHoldAndRecordsNoEmptyStep)
{
    // Typed with a decimal point.
    const testsupport::ZoneAndLocale point(QLocale::c());
    struct Case
    {
        const char *what;
        const char *task;
        const char *column;
        std::function<void(TaskProtocolMTG *)> before; // the plan made so first, through the model
        QString typed;
        bool refused;
        std::function<bool(TaskProtocolMTG *)> holds;
    };
    auto cost = [](double expected) { return [expected](TaskProtocolMTG *t) { return t->taskCost() == expected; }; };
    auto costOf = [](double value) { return [value](TaskProtocolMTG *t) { t->taskCost(value); }; };
    auto completion = [](float expected) {
        return [expected](TaskProtocolMTG *t) { return t->completedValue() == expected; };
    };
    auto untouched = [](TaskProtocolMTG *) { return true; };
    const Case cases[] = {
        {"a negative cost on a task without one", "Survey", "taskCost", nullptr, QStringLiteral("-5"), true, cost(0.0)},
        {"a negative cost on a task with one", "Design", "taskCost", costOf(3.0), QStringLiteral("-5"), true, cost(3.0)},
        {"a negative cost on a milestone", "Approval", "taskCost", nullptr, QStringLiteral("-0.5"), true, cost(0.0)},
        {"the cost typed as it is", "Design", "taskCost", costOf(3.0), QStringLiteral("3"), false, cost(3.0)},
        {"no cost typed as none", "Survey", "taskCost", nullptr, QStringLiteral("0"), false, cost(0.0)},
        {"a negative completion", "Survey", "completed", nullptr, QStringLiteral("-5"), true, completion(0.0f)},
        {"the completion typed as it is", "Survey", "completed", nullptr, QStringLiteral("0"), false, completion(0.0f)},
        {"a milestone's completion as it is", "Approval", "completed", nullptr, QStringLiteral("0"), false,
         completion(0.0f)},
        {"a negative duration", "Survey", "duration", nullptr, QStringLiteral("-1d"), true, untouched},
        {"a negative effort", "Survey", "effort", nullptr, QStringLiteral("-1d"), true, untouched},
        {"the title typed as it is", "Survey", "title", nullptr, QStringLiteral("Survey"), false,
         [](TaskProtocolMTG *t) { return t->title() == QLatin1String("Survey"); }},
        {"no predecessors typed as none", "Design", "prerequisite", nullptr, QString(), false, untouched},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.what);
        TaskProtocolMTG *target = task(QString::fromLatin1(test.task));
        ASSERT_NE(target, nullptr);
        if (test.before) {
            test.before(target);
            document()->updateChangeCount(VLDocument::kChangeCleared);
            settle();
        }
        ASSERT_FALSE(document()->isDocumentEdited());
        const size_t steps = undoSteps();
        // Tab, which ends the edit on its row (Return in a title goes on to a new task).
        ASSERT_TRUE(
            typeInto(QString::fromLatin1(test.task), QString::fromLatin1(test.column), test.typed, Qt::Key_Tab));
        target = task(QString::fromLatin1(test.task));
        EXPECT_TRUE(test.holds(target));
        EXPECT_EQ(!refusal().isEmpty(), test.refused) << refusal().toStdString();
        EXPECT_EQ(undoSteps(), steps);
        EXPECT_FALSE(document()->isDocumentEdited());
        EXPECT_FALSE(controller->window()->isWindowModified());
    }
}

} // namespace
