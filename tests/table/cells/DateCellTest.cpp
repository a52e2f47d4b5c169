#include "CellsFixture.h"

#include "table/cells/DateGantTableCell.h"
#include "ui/controls/DatePicker.h"

using namespace cellstest;

namespace {
// The picker proposes a date as when the person types or picks it.
void propose(QWidget *editor, Date date)
{
    auto *picker = static_cast<TFDatePicker *>(editor);
    double interval = 0;
    picker->delegate()->datePickerCellValidateProposedDateValue(picker, date, interval);
}
} // namespace

TEST_F(CellsTest, PlanningDirectionDecidesWhichDateIsEditable)
{
    const auto *start = static_cast<const DateGantTableCell *>(cell(QStringLiteral("start")));
    const auto *end = static_cast<const DateGantTableCell *>(cell(QStringLiteral("end")));
    EXPECT_TRUE(start->editable(document.get(), id("A")));
    EXPECT_FALSE(end->editable(document.get(), id("A")));
    EXPECT_FALSE(start->editable(document.get(), id("G")));
    backward(localDate(2026, 3, 2, 18, 0));
    EXPECT_FALSE(start->editable(document.get(), id("A")));
    EXPECT_TRUE(end->editable(document.get(), id("A")));
    EXPECT_TRUE(end->editable(document.get(), id("m1")));
    EXPECT_FALSE(end->editable(document.get(), id("G")));
}

TEST_F(CellsTest, EachPlacedStartDateIsOneStepAndUndoRestoresIt)
{
    const TableCellEditor *editor = cell(QStringLiteral("start"));
    std::unique_ptr<QWidget> picker(editor->createEditor(&parent, document.get(), id("A")));
    ASSERT_TRUE(picker);
    NotificationRecorder recorder(document.get(), {"UndoManagerAddProjectToBuffer", "UndoManagerMoveBufferProjectToList",
                                                   "UndoManagerCleanBuffer", "GTVStartDateTask"});
    editor->setEditorData(picker.get(), document.get(), id("A"));
    EXPECT_TRUE(recorder.posts.isEmpty()); // loading is no edit
    const QString before = state();
    for (int day = 1; day <= 3; ++day)
        propose(picker.get(), localDate(2026, 1, 5 + day, 9, 0));
    EXPECT_EQ(*task(id("A"))->startDate(), localDate(2026, 1, 8, 9, 0));
    EXPECT_EQ(steps(), 3u);
    EXPECT_EQ(recorder.posts.mid(0, 3),
              (QStringList{"UndoManagerAddProjectToBuffer", "UndoManagerMoveBufferProjectToList",
                           QStringLiteral("GTVStartDateTask:%1").arg(id("A"))}));
    for (int i = 0; i < 3; ++i)
        doUndo();
    EXPECT_EQ(state(), before);
}

TEST_F(CellsTest, ADateThatLeavesTheTaskWhereItWasRecordsNoStep)
{
    const TableCellEditor *editor = cell(QStringLiteral("start"));
    std::unique_ptr<QWidget> picker(editor->createEditor(&parent, document.get(), id("A")));
    editor->setEditorData(picker.get(), document.get(), id("A"));
    const QString before = state();
    propose(picker.get(), *task(id("A"))->startDate()); // the same date
    // Before the project starts: the model keeps the task at the project start.
    propose(picker.get(), localDate(2026, 1, 2, 9, 0));
    EXPECT_EQ(state(), before);
    EXPECT_EQ(steps(), 0u);
    EXPECT_FALSE(document->undoManager()->hasBuffer());
}

TEST_F(CellsTest, BackwardPlanningPlacesTheEndDate)
{
    backward(localDate(2026, 3, 2, 18, 0));
    const TableCellEditor *editor = cell(QStringLiteral("end"));
    std::unique_ptr<QWidget> picker(editor->createEditor(&parent, document.get(), id("A")));
    ASSERT_TRUE(picker);
    editor->setEditorData(picker.get(), document.get(), id("A"));
    const QString before = state();
    const size_t stepsBefore = steps();
    const Date target = localDate(2026, 2, 20, 18, 0);
    propose(picker.get(), target);
    EXPECT_EQ(*task(id("A"))->endDate(), target);
    EXPECT_EQ(steps() - stepsBefore, 1u);
    doUndo();
    EXPECT_EQ(state(), before);
}
