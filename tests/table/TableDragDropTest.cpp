/*
 * Tests what dropping dragged rows does to a task outline. Plans written as text such as "A,G{x}"
 * are built into a document, the model packs the dragged rows with mimeData(), and that data goes
 * to canDropMimeData() and dropMimeData(). The effect is read back as outline text, undo steps and
 * selection. The later tests cover a collapsed target group and drag data that must be turned
 * away, the last of it through a drop event on the view.
 */
#include "TableFixture.h"

#include <QDropEvent>
#include <QMimeData>

namespace tabletest {

namespace {
// One drop to try. The row counts the parent's children with the dragged ones still in place: in
// "A,B,C", dropping A at row 3 gives "B,C,A".
struct DropCase
{
    const char *name;
    const char *plan;
    QStringList dragged;
    const char *parent; // "" for the top level
    int row;            // -1: onto the parent itself
    const char *after;  // the outline after the drop; nullptr when the drop is refused
    // Separate from the outcome, because a drop can be accepted and still change nothing: B of
    // "A,B,C" dropped at row 2 returns true but adds no step.
    bool recordsStep;
};
} // namespace

TEST_F(TableTest, DropsMoveTasksAsOneUndoStep)
{
    // Some refused cases lie close to accepted ones: B at row 2 is taken in "A,B,C", where C
    // follows, but not in "A,B", where B is already last. The group cases aim a group at itself or
    // at a group inside it, which would make it its own ancestor.
    const DropCase cases[] = {
        {"before a task", "A,B,C", {"C"}, "", 0, "C,A,B", true},
        {"after the last top-level task", "A,B,C", {"A"}, "", 3, "B,C,A", true},
        {"inside a group at its end", "A,G{x},B", {"B"}, "G", 1, "A,G{x,B}", true},
        {"inside a group before a child", "A,G{x},B", {"A", "B"}, "G", 0, "G{A,B,x}", true},
        {"into an empty group", "A,G{}", {"A"}, "G", 0, "G{A}", true},
        {"on the outline as a whole", "A,B,C", {"B"}, "", -1, "A,C,B", true},
        {"just after itself changes nothing", "A,B,C", {"B"}, "", 2, "A,B,C", false},
        {"just before itself", "A,B,C", {"B"}, "", 1, nullptr, false},
        {"after itself as the last one", "A,B", {"B"}, "", 2, nullptr, false},
        {"onto a row", "A,B", {"A"}, "B", -1, nullptr, false},
        {"a group between its own children", "G{x,y},A", {"G"}, "G", 1, nullptr, false},
        {"a group below its own last child", "G{x,y},A", {"G"}, "G", 2, nullptr, false},
        {"an empty group into itself", "A,G{}", {"G"}, "G", 0, nullptr, false},
        {"a group into its own subgroup", "G{H{z}},A", {"G"}, "H", 0, nullptr, false},
    };
    for (const DropCase &c : cases) {
        SCOPED_TRACE(c.name);
        build(QString::fromLatin1(c.plan));
        makeTable();
        // Qualified because the table fixture's own outline() returns the view and hides the one
        // that gives the text.
        const QString before = EditingTest::outline();
        QModelIndexList indexes;
        // Looked up after makeTable(), which replaces the controller and so the model these
        // indexes belong to.
        for (const QString &name : c.dragged)
            indexes << row(name);
        std::unique_ptr<QMimeData> data(model()->mimeData(indexes));
        ASSERT_TRUE(data);
        const QModelIndex parent = QString::fromLatin1(c.parent).isEmpty() ? QModelIndex() : row(QString::fromLatin1(c.parent));
        // Compared as a difference, so steps present before the drop do not count.
        const size_t steps = undo->undoArr().size();
        const bool allowed = model()->canDropMimeData(data.get(), Qt::MoveAction, c.row, 0, parent);
        EXPECT_EQ(allowed, c.after != nullptr);
        // Called even when canDropMimeData() said no: the drop has to refuse by itself and leave
        // the outline alone.
        const bool dropped = model()->dropMimeData(data.get(), Qt::MoveAction, c.row, 0, parent);
        EXPECT_EQ(dropped, c.after != nullptr);
        EXPECT_EQ(EditingTest::outline(), c.after ? QString::fromLatin1(c.after) : before);
        EXPECT_EQ(undo->undoArr().size(), steps + (c.recordsStep ? 1 : 0));
        // Holds for refused drops as well as for accepted ones.
        EXPECT_FALSE(undo->hasBuffer());
        if (!dropped)
            continue;
        // The moved tasks are the selection, and the outline shows the new order.
        QStringList selected = selectedNames();
        // Both lists are sorted, so only which tasks are selected matters, not their order.
        QStringList expectedSelection = c.dragged;
        selected.sort();
        expectedSelection.sort();
        EXPECT_EQ(selected, expectedSelection);
        EXPECT_TRUE(brokenOutline(project).isEmpty());
        // Without a step of its own, there is nothing of this drop for an undo to take back.
        if (c.recordsStep) {
            doUndo();
            EXPECT_EQ(EditingTest::outline(), before);
        }
    }
}

TEST_F(TableTest, DropIntoACollapsedGroupOpensIt)
{
    build(QStringLiteral("A,G{x}"));
    makeTable();
    outline()->collapse(row("G"));
    ASSERT_TRUE(group(id("G"))->collapsedInUI());
    std::unique_ptr<QMimeData> data(model()->mimeData({row("A")}));
    // Row 1 of G{x} is the place after x, so A becomes the last child although the view shows no
    // children at that moment.
    ASSERT_TRUE(model()->dropMimeData(data.get(), Qt::MoveAction, 1, 0, row("G")));
    EXPECT_EQ(EditingTest::outline(), QStringLiteral("G{x,A}"));
    EXPECT_FALSE(group(id("G"))->collapsedInUI());
    // G is looked up again because A left the top level, which moves G from row 1 to row 0.
    EXPECT_TRUE(outline()->isExpanded(row("G")));
}

TEST_F(TableTest, DragsFromAnotherOutlineOrWithoutDataMoveNothing)
{
    build(QStringLiteral("A,B,C"));
    makeTable();
    // Another document's outline names its own tasks by identifiers that mean other tasks here.
    VLDocument otherDocument;
    // Created while its document is still unfilled, so the tree is refreshed and the table
    // reloaded below before its rows are read.
    GanttTableViewController other(&otherDocument);
    Project::initWithDefaultsAndTitle(QStringLiteral("Other"), &otherDocument);
    otherDocument.editingOrganizer()->refreshTreeTasks();
    other.reloadData();
    // Without a row to drag, the refusals below would prove nothing about foreign tasks.
    ASSERT_GT(other.model()->rowCount(), 0);
    std::unique_ptr<QMimeData> foreign(other.model()->mimeData({other.model()->index(0, 0)}));
    ASSERT_TRUE(foreign);
    QMimeData empty;
    QMimeData forged;
    // The same bytes under the same type, but in an object that no model's mimeData() returned.
    // The right type and content alone must not be enough.
    forged.setData(GanttTableModel::kDragType, foreign->data(GanttTableModel::kDragType));
    const size_t steps = undo->undoArr().size();
    for (const QMimeData *data : {static_cast<const QMimeData *>(foreign.get()), static_cast<const QMimeData *>(&empty),
                                  static_cast<const QMimeData *>(&forged)}) {
        EXPECT_FALSE(model()->canDropMimeData(data, Qt::MoveAction, 0, 0, {}));
        EXPECT_FALSE(model()->dropMimeData(data, Qt::MoveAction, 0, 0, {}));
    }
    EXPECT_EQ(EditingTest::outline(), QStringLiteral("A,B,C"));
    EXPECT_EQ(undo->undoArr().size(), steps);

    // Through the view: a drop whose drag did not start in this outline is not taken.
    std::unique_ptr<QMimeData> own(model()->mimeData({row("C")}));
    // The data comes from this outline's own model, but no drag is running, so the event has no
    // source widget. The point lies just inside the top edge of A, where a drop that was taken
    // could move C.
    QDropEvent drop(QPointF(outline()->visualRect(row("A")).topLeft() + QPoint(5, 1)), Qt::MoveAction, own.get(),
                    Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(outline()->viewport(), &drop);
    EXPECT_EQ(EditingTest::outline(), QStringLiteral("A,B,C"));
}

} // namespace tabletest
