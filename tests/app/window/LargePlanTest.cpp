// A plan of 10,000 rows in the real window: selecting everything and clicking afterwards.
#include "../ShellFixture.h"
#include "testsupport/LargePlanXml.h"

#include "document/SharedRecordSerializingFactory.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "table/GanttTableModel.h"
#include "table/OutlineViewHideableOutline.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <set>

namespace {

using shelltest::ShellTest;

class LargePlanTest : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        const QString file = path(QStringLiteral("Large plan.xml"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        ASSERT_GT(out.write(largeplan::mspdiPlan()), 0);
        out.close();
        document = delegate->openDocument(file);
        ASSERT_NE(document, nullptr) << panels->alerts.join(QLatin1Char('\n')).toStdString();
        controller = delegate->windowControllerForDocument(document);
        ASSERT_NE(controller, nullptr);
        controller->window()->resize(1400, 900);
        outline = controller->window()->findChild<OutlineViewHideableOutline *>();
        ASSERT_NE(outline, nullptr);
        // The keys go to the active window, as a person's do: an earlier test's window may still be it.
        controller->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(controller->window()));
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        panels->reviewAnswers.assign(4, shelltest::FakePanels::Review::Discard);
        if (controller)
            controller->window()->close();
        flushDeletes();
        ShellTest::TearDown();
    }

    // A point in the row's ID cell: a click there selects the row and opens no cell editor, whether
    // or not the editors were installed by an earlier test.
    QPoint rowPoint(int row) const
    {
        const QRect rect = outline->visualRect(outline->model()->index(row, 1));
        return QPoint(rect.left() + 10, rect.center().y());
    }
    const QList<qint64> &selected() const { return document->editingOrganizer()->selectedTaskID(); }
    // Every row the outline shows as selected, walking the whole tree.
    std::set<qint64> rowsShownSelected() const
    {
        std::set<qint64> ids;
        const QAbstractItemModel *model = outline->model();
        std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
            for (int row = 0; row < model->rowCount(parent); ++row) {
                const QModelIndex index = model->index(row, 0, parent);
                if (outline->selectionModel()->isSelected(index))
                    ids.insert(GanttTableModel::taskID(index));
                walk(index);
            }
        };
        walk({});
        return ids;
    }

    VLDocument *document = nullptr;
    MainWindowController *controller = nullptr;
    OutlineViewHideableOutline *outline = nullptr;
};

TEST_F(LargePlanTest, SelectingAllThenClickingARowSelectsThatRowAlone)
{
    ASSERT_EQ(document->project()->allTasks().size(), size_t(largeplan::kDefaultTasks));
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, rowPoint(2));
    QTest::keyClick(outline, Qt::Key_A, Qt::ControlModifier);
    ASSERT_EQ(selected().size(), largeplan::kDefaultTasks);
    // Runs of rows are handed over whole: a range per phase and one for the phases, not one per task.
    EXPECT_LE(outline->selectionModel()->selection().size(), largeplan::kDefaultTasks / largeplan::kPhaseRows + 1);
    EXPECT_EQ(rowsShownSelected().size(), size_t(largeplan::kDefaultTasks));

    // The same selection again changes nothing in the outline.
    QSignalSpy changes(outline->selectionModel(), &QItemSelectionModel::selectionChanged);
    QTest::keyClick(outline, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(changes.count(), 0);

    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, rowPoint(3));
    const qint64 clicked = GanttTableModel::taskID(outline->indexAt(rowPoint(3)));
    EXPECT_EQ(selected(), QList<qint64>{clicked});
    EXPECT_EQ(rowsShownSelected(), std::set<qint64>{clicked});
}

TEST_F(LargePlanTest, ClickingAGroupsTriangleWithEverythingSelectedClosesTheGroup)
{
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {}, rowPoint(2));
    QTest::keyClick(outline, Qt::Key_A, Qt::ControlModifier);
    const QModelIndex phase = outline->model()->index(1, 0);
    ASSERT_TRUE(outline->isExpanded(phase));
    const QRect rect = outline->visualRect(phase);
    QTest::mouseClick(outline->viewport(), Qt::LeftButton, {},
                      QPoint(rect.left() - outline->indentation() / 2, rect.center().y()));
    EXPECT_FALSE(outline->isExpanded(phase));
    // The outline still shows just what the organizer holds.
    const QList<qint64> ids = selected();
    EXPECT_EQ(rowsShownSelected(), std::set<qint64>(ids.cbegin(), ids.cend()));
}

// A plan read from a file has no order for its passes yet: the window makes it once the plan is
// drawn, so that the first drag of a bar does not; and it records every item for the undo keeper,
// so that the first edit's step shares those records instead of making them.
TEST_F(LargePlanTest, TheShownPlanIsReadyForItsFirstDragAndEdit)
{
    UndoRedoManager *keeper = document->undoManager();
    for (int i = 0; i < 10 && (!document->project()->hasScheduleOrder() || keeper->recordMemo()->isEmpty()); ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(document->project()->hasScheduleOrder());
    EXPECT_FALSE(keeper->recordMemo()->isEmpty());
    EXPECT_TRUE(keeper->undoArr().empty()) << "recording ahead is no step and no unsaved change";
}

// Scattered tasks (by place in identifier order, which is the file's order): each row shows selected
// exactly when the organizer holds it.
TEST_F(LargePlanTest, ScatteredSelectionsAreMirroredRowForRow)
{
    const QList<QList<int>> cases = {
        {3, 4, 5, 6},            // one run inside a phase
        {3, 5, 7, 40, 41, 42},   // gaps, and a run in another phase
        {0, 1, 2, 20, 21, 9999}, // phases with their first rows, and the last row
    };
    for (const QList<int> &rows : cases) {
        QList<qint64> ids;
        const QList<qint64> all = [&] {
            QList<qint64> list;
            for (const auto &[id, task] : document->project()->allTasks())
                list.append(id);
            std::sort(list.begin(), list.end());
            return list;
        }();
        for (int row : rows)
            ids.append(all.at(row));
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("SelectTask"), QVariant::fromValue(ids),
                                                             document);
        EXPECT_EQ(rowsShownSelected(), std::set<qint64>(ids.cbegin(), ids.cend())) << rows.size();
    }
}

} // namespace
