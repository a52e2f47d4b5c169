/*
 * Tests editing of the completion and cost columns. Most tests give a cell editor some text,
 * commit it, and check the stored value, the returned change flag and message, and the undo steps.
 * Others work in a shown table, where key presses, the delegate's signals and the label explaining
 * a refusal come into play. Text that is out of range or not a number must leave the task as it
 * was.
 */
#include "CellsFixture.h"

#include "model/MileStone.h"
#include "model/Task.h"
#include "table/cells/CompletedCostGanttTableCell.h"
#include "platform/DateLib.h"
#include "testsupport/ZoneAndLocale.h"
#include "table/GanttTableDelegate.h"

#include <QLabel>

using namespace cellstest;

// Each changed case is undone at the end of its round, so the next one starts again from 0. That
// is why typing "0" counts as no change.
TEST_F(CellsTest, CompletionTypedTextsAndMilestoneRule)
{
    const struct
    {
        QString name;
        QString typed;
        float after;
        // Also decides whether one undo step is expected or none.
        bool changed;
        bool message;
    } cases[] = {
        {QStringLiteral("A"), QStringLiteral("40"), 40.0f, true, false},
        {QStringLiteral("A"), QStringLiteral("40 %"), 40.0f, true, false},
        {QStringLiteral("A"), QStringLiteral("12,5"), 12.5f, true, false}, // a comma reads as a point
        {QStringLiteral("A"), QStringLiteral("12.5"), 12.5f, true, false},
        {QStringLiteral("A"), QStringLiteral("0"), 0.0f, false, false},   // as it was
        // Outside 0-100 or not a number: unchanged, with a message; never cut to a smaller number.
        {QStringLiteral("A"), QStringLiteral("150"), 0.0f, false, true},
        {QStringLiteral("A"), QStringLiteral("-10"), 0.0f, false, true},
        {QStringLiteral("A"), QStringLiteral("12abc"), 0.0f, false, true},
        {QStringLiteral("m1"), QStringLiteral("30"), 100.0f, true, false}, // a milestone is done or not
        {QStringLiteral("m1"), QStringLiteral("0"), 0.0f, false, false},
        {QStringLiteral("m1"), QStringLiteral("101"), 0.0f, false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.name + QLatin1Char(' ') + c.typed).toStdString());
        const QString before = state();
        const size_t stepsBefore = steps();
        // Created anew in each round, so it counts the posts of this edit alone.
        NotificationRecorder recorder(document.get(), {"GTVCompleteTask"});
        const TableCellEditor::Commit result = type(QStringLiteral("completed"), c.name, c.typed);
        EXPECT_FLOAT_EQ(project->taskFromID(id(c.name))->completedValue(), c.after);
        EXPECT_EQ(result.changed, c.changed);
        EXPECT_EQ(!result.message.isEmpty(), c.message);
        EXPECT_EQ(steps() - stepsBefore, c.changed ? 1u : 0u);
        // One post is expected for refused and unchanged entries too, not just for stored ones.
        EXPECT_EQ(recorder.posts.size(), 1); // after every end of editing
        if (c.changed) {
            doUndo();
            EXPECT_EQ(state(), before);
        }
    }
}

// In a decimal-comma locale the fraction is kept, and a decimal point still reads.
TEST_F(CellsTest, CompletionAndCostReadTheUsersDecimalComma)
{
    // The locale is shared state, so it is put back at the end. The checks in between are EXPECTs,
    // which do not leave the test when they fail, so the last line is still reached.
    const QLocale saved = DateLib::locale();
    DateLib::setup(DateLib::timeZone(), QLocale(QLocale::German, QLocale::Germany));
    const struct
    {
        // The expected 33.3 goes through float because completion is stored as one; the plain
        // double 33.3 would not compare equal. In "1.234,56" the point groups thousands, while in
        // "1 234.56 €" it marks the fraction.
        QString column;
        QString typed;
        double after;
    } cases[] = {
        {QStringLiteral("completed"), QStringLiteral("12,5"), 12.5},
        {QStringLiteral("completed"), QStringLiteral("33.3"), double(33.3f)},
        {QStringLiteral("taskCost"), QStringLiteral("12,5"), 12.5},
        {QStringLiteral("taskCost"), QStringLiteral("1.234,56"), 1234.56},
        {QStringLiteral("taskCost"), QStringLiteral("1 234.56 €"), 1234.56},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE((c.column + QLatin1Char(' ') + c.typed).toStdString());
        Task *t = task(id("A"));
        t->setEffortValue(0); // completion is then held, not derived from effort done
        // Both values go back to 0 so that each typed text is a real change, even when two cases
        // expect the same number.
        t->setCompletedValue(0.0f);
        t->setTaskCostValue(0.0);
        const TableCellEditor::Commit result = type(c.column, QStringLiteral("A"), c.typed);
        EXPECT_TRUE(result.changed);
        EXPECT_TRUE(result.message.isEmpty()) << result.message.toStdString();
        const double value = c.column == QLatin1String("completed") ? double(task(id("A"))->completedValue())
                                                                      : task(id("A"))->taskCost();
        EXPECT_DOUBLE_EQ(value, c.after);
    }
    DateLib::setup(DateLib::timeZone(), saved);
}

// Committing untouched text must be recognised as no edit. If it were parsed instead, a stored
// 33.3 shown as "33%" would silently become 33.
TEST_F(CellsTest, CompletionOrCostLeftAsShownKeepsItsValue)
{
    // Shown as "<1%", "33%" and a grouped currency amount: none of them reads back as stored.
    const struct
    {
        QString column;
        // Setting and reading are kept per case because completion and cost have different
        // accessors.
        std::function<void(Task *)> set;
        std::function<double(Task *)> get;
    } cases[] = {
        {QStringLiteral("completed"), [](Task *t) { t->setCompletedValue(0.5f); }, [](Task *t) { return double(t->completedValue()); }},
        {QStringLiteral("completed"), [](Task *t) { t->setCompletedValue(33.3f); }, [](Task *t) { return double(t->completedValue()); }},
        {QStringLiteral("taskCost"), [](Task *t) { t->setTaskCostValue(1234.5); }, [](Task *t) { return t->taskCost(); }},
    };
    for (const auto &c : cases) {
        Task *t = task(id("A"));
        t->setEffortValue(0); // completion is then held, not derived from effort done
        c.set(t);
        const double before = c.get(t);
        const TableCellEditor::Commit result = leaveAsShown(c.column, QStringLiteral("A"));
        EXPECT_FALSE(result.changed);
        // Compared exactly, with no tolerance, since even a small rounding would mean the value
        // was rewritten.
        EXPECT_EQ(c.get(task(id("A"))), before);
        // An absolute count: neither the fixture's setup nor the direct setters above may have
        // recorded a step.
        EXPECT_EQ(steps(), 0u);
    }
}

TEST_F(CellsTest, CostTypedTextsAreCutToHundredths)
{
    // Typed as with a decimal point.
    const testsupport::ZoneAndLocale point(QLocale::c());
    const struct
    {
        // Digits past the hundredths are dropped, not rounded: 0.299 gives 0.29, not 0.30. Plain
        // 0.29 is here because 0.29 * 100 is slightly under 29 in binary, so simply cutting that
        // product would give 0.28.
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
        // A start value that no case types, so each entry is a change and adds exactly one step.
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
    // Driven by hand because type() clears the line first, and this test needs the text the editor
    // shows.
    const TableCellEditor *editor = cell(QStringLiteral("taskCost"));
    std::unique_ptr<QWidget> widget(editor->createEditor(&parent, document.get(), id("A")));
    editor->setEditorData(widget.get(), document.get(), id("A"));
    auto *line = static_cast<QLineEdit *>(widget.get());
    // "…1,234.00" becomes "…1,234.50": the person changed one digit.
    QString text = line->text();
    // The last 0 is the hundredths digit, so the character before it is the tenths. Searching for
    // the digit keeps this right even if a currency sign follows the number.
    text.replace(text.lastIndexOf(QLatin1Char('0')) - 1, 1, QLatin1Char('5'));
    line->setText(text);
    EXPECT_TRUE(editor->commit(widget.get(), document.get(), id("A")).changed);
    EXPECT_DOUBLE_EQ(task(id("A"))->taskCost(), 1234.5);
}

// Uses the real view, so that key presses pass through the open editor and the commit passes
// through the delegate.
TEST_F(CellsTest, NumberFieldsKeepWhatIsTypedAndJudgeItAtTheEnd)
{
    makeTable();
    const QModelIndex index = row(QStringLiteral("A"), column(QStringLiteral("completed")));
    outline()->setCurrentIndex(index);
    outline()->edit(index);
    auto *line = qobject_cast<QLineEdit *>(outline()->indexWidget(index));
    ASSERT_TRUE(line);
    line->selectAll();
    QTest::keyClick(line, Qt::Key_Backspace);
    QTest::keyClicks(line, QStringLiteral("150"));
    // If the last key were swallowed, "15" would remain and be stored as a valid completion the
    // person never meant.
    EXPECT_EQ(line->text(), QStringLiteral("150")); // no keystroke is dropped
    auto *delegate = static_cast<GanttTableDelegate *>(outline()->itemDelegate());
    QStringList refusals;
    QObject::connect(delegate, &GanttTableDelegate::commitRefused, [&refusals](const QString &why) { refusals << why; });
    // Stands in for the end of editing: the view answers this signal by having the delegate write
    // the editor's value.
    emit delegate->commitData(line);
    EXPECT_EQ(refusals.size(), 1);
    EXPECT_FLOAT_EQ(task(id("A"))->completedValue(), 0.0f);
    EXPECT_EQ(steps(), 0u);

    // Costs above the bound are refused alike; the bound itself is taken.
    const struct
    {
        QString typed;
        bool message;
    } costs[] = {{QStringLiteral("1000000000"), true}, {QStringLiteral("999999999.99"), false}, {QStringLiteral("abc"), true}};
    // The order matters: the second cost is stored and the third refused, so the final check also
    // shows that "abc" left the stored cost alone.
    for (const auto &c : costs) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(!type(QStringLiteral("taskCost"), QStringLiteral("A"), c.typed).message.isEmpty(), c.message);
    }
    EXPECT_DOUBLE_EQ(task(id("A"))->taskCost(), 999999999.99);
}

// A refused entry says why under its cell, where the person is looking, after the editor has closed,
// until the person goes on to the next edit.
TEST_F(CellsTest, ARefusedEntrySaysWhyUnderItsCell)
{
    makeTable();
    // Lets pending layout work finish, so the cell has its final place before the editor opens.
    QCoreApplication::processEvents();
    const QModelIndex index = row(QStringLiteral("A"), column(QStringLiteral("completed")));
    outline()->setCurrentIndex(index);
    outline()->edit(index);
    auto *line = qobject_cast<QLineEdit *>(outline()->indexWidget(index));
    ASSERT_TRUE(line);
    line->selectAll();
    QTest::keyClicks(line, QStringLiteral("150"));
    QTest::keyClick(line, Qt::Key_Return);
    QCoreApplication::processEvents();
    // The editor is gone, so the message cannot depend on it to stay on screen.
    EXPECT_EQ(outline()->indexWidget(index), nullptr);
    const QLabel *said = outline()->refusalLabel();
    // An ASSERT, because the lines below use the pointer.
    ASSERT_NE(said, nullptr);
    EXPECT_TRUE(said->isVisible());
    EXPECT_FALSE(said->text().isEmpty());
    const QRect cell = outline()->visualRect(index);
    EXPECT_TRUE(outline()->viewport()->rect().contains(said->geometry())) << said->geometry().y();
    // QRect's bottom() is the last row inside the rectangle, hence the 1: a cell covering rows 20
    // to 39 has the label start at 40, or end at 19 when it sits above the cell. Either way it
    // touches the cell without covering it.
    EXPECT_TRUE(said->geometry().top() == cell.bottom() + 1 || said->geometry().bottom() == cell.top() - 1);
    EXPECT_FLOAT_EQ(task(id("A"))->completedValue(), 0.0f);
    // Still there once the events of the closing editor have passed; gone with the next edit.
    QTest::qWait(50);
    // Asked for again instead of using the earlier pointer, which would dangle if the label had
    // been deleted meanwhile.
    EXPECT_NE(outline()->refusalLabel(), nullptr);
    const QModelIndex next = row(QStringLiteral("A"), column(QStringLiteral("title")));
    outline()->setCurrentIndex(next);
    // Opening another editor is what removes the message; the title column of the same task is
    // enough.
    outline()->edit(next);
    EXPECT_EQ(outline()->refusalLabel(), nullptr);
}

// A null editor is how a cell says it cannot be edited, so nothing is created under the parent
// widget for a group.
TEST_F(CellsTest, GroupsOpenNoCompletionOrCostEditor)
{
    EXPECT_EQ(cell(QStringLiteral("completed"))->createEditor(&parent, document.get(), id("G")), nullptr);
    EXPECT_EQ(cell(QStringLiteral("taskCost"))->createEditor(&parent, document.get(), id("G")), nullptr);
}
