#include "CellsFixture.h"

#include "scheduling/MileStone.h"
#include "scheduling/Task.h"
#include "table/cells/CompletedCostGantTableCell.h"

using namespace cellstest;

TEST_F(CellsTest, CompletionTypedTextsAndMilestoneRule)
{
    const struct
    {
        QString name;
        QString typed;
        float after;
        bool changed;
    } cases[] = {
        {QStringLiteral("A"), QStringLiteral("40"), 40.0f, true},
        {QStringLiteral("A"), QStringLiteral("12,5"), 12.5f, true}, // a comma reads as a point
        {QStringLiteral("A"), QStringLiteral("0"), 0.0f, false},   // as it was
        {QStringLiteral("m1"), QStringLiteral("30"), 100.0f, true}, // a milestone is done or not
        {QStringLiteral("m1"), QStringLiteral("0"), 0.0f, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.name + QLatin1Char(' ') + c.typed).toStdString());
        const QString before = state();
        const size_t stepsBefore = steps();
        NotificationRecorder recorder(document.get(), {"GTVCompleteTask"});
        const TableCellEditor::Commit result = type(QStringLiteral("completed"), c.name, c.typed);
        EXPECT_FLOAT_EQ(project->taskFromID(id(c.name))->complitedValue(), c.after);
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_EQ(steps() - stepsBefore, c.changed ? 1u : 0u);
        EXPECT_EQ(recorder.posts.size(), 1); // after every end of editing
        if (c.changed) {
            doUndo();
            EXPECT_EQ(state(), before);
        }
    }
}

TEST_F(CellsTest, CompletionOrCostLeftAsShownKeepsItsValue)
{
    // Shown as "<1%", "33%" and a grouped currency amount: none of them reads back as stored.
    const struct
    {
        QString column;
        std::function<void(Task *)> set;
        std::function<double(Task *)> get;
    } cases[] = {
        {QStringLiteral("completed"), [](Task *t) { t->setComplitedValue(0.5f); }, [](Task *t) { return double(t->complitedValue()); }},
        {QStringLiteral("completed"), [](Task *t) { t->setComplitedValue(33.3f); }, [](Task *t) { return double(t->complitedValue()); }},
        {QStringLiteral("taskCost"), [](Task *t) { t->setTaskCostValue(1234.5); }, [](Task *t) { return t->taskCost(); }},
    };
    for (const auto &c : cases) {
        Task *t = task(id("A"));
        t->setEffortValue(0); // completion is then held, not derived from effort done
        c.set(t);
        const double before = c.get(t);
        const TableCellEditor::Commit result = leaveAsShown(c.column, QStringLiteral("A"));
        EXPECT_FALSE(result.changed);
        EXPECT_EQ(c.get(task(id("A"))), before);
        EXPECT_EQ(steps(), 0u);
    }
}

TEST_F(CellsTest, CostTypedTextsAreCutToHundredths)
{
    const struct
    {
        QString typed;
        double after;
    } cases[] = {
        {QStringLiteral("12.345"), 12.34},
        {QStringLiteral("0.299"), 0.29},
        {QStringLiteral("0.29"), 0.29},
        {QStringLiteral("999999999.99"), 999999999.99},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        task(id("A"))->setTaskCostValue(5.0);
        const QString before = state();
        const size_t stepsBefore = steps();
        EXPECT_TRUE(type(QStringLiteral("taskCost"), QStringLiteral("A"), c.typed).changed);
        EXPECT_DOUBLE_EQ(task(id("A"))->taskCost(), c.after);
        EXPECT_EQ(steps() - stepsBefore, 1u);
        doUndo();
        EXPECT_EQ(state(), before);
    }
}

TEST_F(CellsTest, CostEditedInItsShownFormKeepsItsThousands)
{
    task(id("A"))->setTaskCostValue(1234.0);
    const TableCellEditor *editor = cell(QStringLiteral("taskCost"));
    std::unique_ptr<QWidget> widget(editor->createEditor(&parent, document.get(), id("A")));
    editor->setEditorData(widget.get(), document.get(), id("A"));
    auto *line = static_cast<QLineEdit *>(widget.get());
    // "…1,234.00" becomes "…1,234.50": the person changed one digit.
    QString text = line->text();
    text.replace(text.lastIndexOf(QLatin1Char('0')) - 1, 1, QLatin1Char('5'));
    line->setText(text);
    EXPECT_TRUE(editor->commit(widget.get(), document.get(), id("A")).changed);
    EXPECT_DOUBLE_EQ(task(id("A"))->taskCost(), 1234.5);
}

TEST_F(CellsTest, NumberFieldsFilterKeystrokes)
{
    makeTable();
    const QModelIndex index = row(QStringLiteral("A"), column(QStringLiteral("completed")));
    outline()->setCurrentIndex(index);
    outline()->edit(index);
    auto *line = qobject_cast<QLineEdit *>(outline()->indexWidget(index));
    ASSERT_TRUE(line);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, QStringLiteral("1000"));
    EXPECT_EQ(line->text(), QStringLiteral("100")); // the fourth digit passes 100
    QTest::keyClicks(line, QStringLiteral(".5"));
    EXPECT_EQ(line->text(), QStringLiteral("100.")); // 100.5 passes 100
    QTest::keyClicks(line, QStringLiteral("."));
    EXPECT_EQ(line->text(), QStringLiteral("100.")); // a second point
    line->clear();
    QTest::keyClicks(line, QStringLiteral("a"));
    EXPECT_EQ(line->text(), QString()); // a letter first

    NumberFieldValidator cost(-1e300, 999999999.99, nullptr);
    cost.prime(QString());
    QString text = QStringLiteral("1000000000");
    int position = 0;
    EXPECT_EQ(cost.validate(text, position), QValidator::Invalid);
    text = QStringLiteral("999999999.99");
    EXPECT_EQ(cost.validate(text, position), QValidator::Acceptable);
}

TEST_F(CellsTest, GroupsOpenNoCompletionOrCostEditor)
{
    EXPECT_EQ(cell(QStringLiteral("completed"))->createEditor(&parent, document.get(), id("G")), nullptr);
    EXPECT_EQ(cell(QStringLiteral("taskCost"))->createEditor(&parent, document.get(), id("G")), nullptr);
}
