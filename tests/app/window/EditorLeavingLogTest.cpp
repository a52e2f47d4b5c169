// Every in-place editor of the outline, given a change and left in each way a person leaves a cell,
// closes without the view warning about an editor that is not its own.

#include "OutlineEditFixture.h"

#include "app/window/VLTabBarController.h"
#include "inspectors/TaskInspectorController.h"
#include "model/Relation.h"
#include "ui/controls/TextFields.h"

#include "testsupport/ZoneAndLocale.h"

#include <QApplication>

using namespace outlineedit;

namespace {

// Adds the ways of leaving a cell to the outline fixture; the test pairs each of them with each
// kind of cell.
class EditorLeavingLogTest : public OutlineEditTest
{
protected:
    enum class Leave { Tab, Backtab, Return, Escape, ClickOtherRow, ClickChart, FocusInspector };

    // Keys go to the editor itself, while clicks go to the widget that takes over from it. All
    // ways end in the same settle, so that the closing is over before the caller looks.
    void leave(QWidget *editor, Leave how)
    {
        switch (how) {
        case Leave::Tab:
            QTest::keyClick(editor, Qt::Key_Tab);
            break;
        case Leave::Backtab:
            // Shift+Tab reaches a widget as the Backtab key with Shift still held.
            QTest::keyClick(editor, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Leave::Return:
            QTest::keyClick(editor, Qt::Key_Return);
            break;
        case Leave::Escape:
            QTest::keyClick(editor, Qt::Key_Escape);
            break;
        case Leave::ClickOtherRow: {
            // Approval is never the row being edited, so this click always leaves the cell. The
            // rectangle is in viewport coordinates, hence the click on the viewport and not on the
            // outline.
            const QRect row = outline()->visualRect(cell(QStringLiteral("Approval"), GanttTableColumns::kTitle));
            QTest::mouseClick(outline()->viewport(), Qt::LeftButton, Qt::NoModifier, row.center());
            break;
        }
        case Leave::ClickChart:
            // Below the last row: a click on the chart's empty ground.
            QTest::mouseClick(chart()->viewport(), Qt::LeftButton, Qt::NoModifier,
                              QPoint(chart()->viewport()->width() / 2, chart()->viewport()->height() - 20));
            break;
        case Leave::FocusInspector: {
            QLineEdit *name = controller->masterViewController()->taskInspectorController()->textFieldTaskName();
            QTest::mouseClick(name, Qt::LeftButton, Qt::NoModifier, name->rect().center());
            break;
        }
        }
        settle();
    }
};

TEST_F(EditorLeavingLogTest, CellsLeftEveryWayLogNoForeignEditor)
{
    // A fixed locale, so that the typed numbers do not depend on the machine's settings.
    const testsupport::ZoneAndLocale point(QLocale::c());
    // A successor, which edits of its predecessor move.
    ASSERT_NE(Relation::createDefaultFrom(ids.value(QStringLiteral("Design")), ids.value(QStringLiteral("Approval")),
                                          document()),
              nullptr);
    // The inspector's name field has to be on show before a way of leaving can click it.
    controller->masterViewController()->selectItem(VLTabBarController::TaskTab);
    settle();
    // Counts on over all cells and ways and is never reset, so two rounds in a row differ in
    // parity.
    int round = 0;
    // Each cell's text for round n: a change every time.
    struct Cell
    {
        const char *task;
        const char *column;
        std::function<QString(int)> text; // empty: the cell is left as it opened
    };
    const QString survey = QString::number(ids.value(QStringLiteral("Survey")));
    // Seven ways per cell: the title gets rounds 0 to 6 and the duration 7 to 13, typed as 3d, 2d,
    // 3d and so on. The prerequisite begins at round 35, which is odd and empties the cell; round
    // 36 types Survey's number.
    const Cell cells[] = {
        {"Design", "title", [](int n) { return QStringLiteral("Design %1").arg(n); }},
        {"Design", "duration", [](int n) { return QStringLiteral("%1d").arg(2 + n % 2); }},
        {"Design", "effort", [](int n) { return QStringLiteral("%1d").arg(2 + n % 2); }},
        {"Design", "completed", [](int n) { return QString::number(10 + n % 2 * 10); }},
        {"Design", "taskCost", [](int n) { return QString::number(100 + n); }},
        {"Design", "prerequisite", [survey](int n) { return n % 2 ? QString() : survey; }},
        {"Survey", "dependents", [](int) { return QString(); }},
        {"Design", "start", nullptr},
    };
    const struct
    {
        const char *name;
        Leave how;
    } ways[] = {{"Tab", Leave::Tab},
                {"Backtab", Leave::Backtab},
                {"Return", Leave::Return},
                {"Escape", Leave::Escape},
                {"a click on another row", Leave::ClickOtherRow},
                {"a click on the chart", Leave::ClickChart},
                {"the inspector", Leave::FocusInspector}};
    // The plan is not rebuilt between rounds: each starts from what the one before left.
    for (const Cell &each : cells) {
        for (const auto &way : ways) {
            SCOPED_TRACE(std::string(each.column) + " left with " + way.name);
            // A new log each round, begun before the editor opens, ties a warning to the cell and
            // way named in the trace.
            WarningLog log;
            QWidget *editor = open(QString::fromLatin1(each.task), QString::fromLatin1(each.column));
            ASSERT_NE(editor, nullptr);
            editor->setFocus();
            if (each.text) {
                QLineEdit *line = lineOf(editor);
                ASSERT_NE(line, nullptr);
                // Typing an empty text sends no keys, so for the prerequisite and dependents cells
                // this clearing is the whole edit.
                line->selectAll();
                QTest::keyClick(line, Qt::Key_Backspace);
                QTest::keyClicks(line, each.text(round++));
            }
            leave(editor, way.how);
            // Return in a title goes on to a new task's title: that one is left as it came.
            if (QWidget *next = QApplication::focusWidget(); next && outline()->viewport()->isAncestorOf(next)) {
                // An editor left open here would carry over into the next round. The ancestor test
                // spares the inspector's field and the outline itself, which are not inside the
                // viewport.
                QTest::keyClick(next, Qt::Key_Escape);
                settle();
            }
            // The view gives an open editor as the widget of its index, so null means that the
            // cell's editor is gone.
            EXPECT_EQ(outline()->indexWidget(cell(QString::fromLatin1(each.task), QString::fromLatin1(each.column))),
                      nullptr);
            // Qt names closeEditor in its warning about an editor that does not belong to the
            // view; other warnings do not fail the test.
            const QStringList foreign = log.messages.filter(QStringLiteral("closeEditor"));
            EXPECT_TRUE(foreign.isEmpty()) << foreign.join(QLatin1Char('\n')).toStdString();
        }
    }
}

} // namespace
