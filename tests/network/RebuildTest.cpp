#include "NetworkFixture.h"

#include "model/Project.h"

#include <QPointer>

namespace networktest {
namespace {

class RebuildTest : public DiagramTest
{
protected:
    // Every line joins two nodes of the current build, both on the canvas.
    void expectLinesBetweenShownNodes() const
    {
        for (NetworkDiagramConnect *line : canvas->connectOrganizer()->allConnections()) {
            ASSERT_NE(line->fromView, nullptr);
            ASSERT_NE(line->toView, nullptr);
            EXPECT_EQ(diagram()->taskIDViews.value(*line->fromView->viewID()), line->fromView);
            EXPECT_EQ(diagram()->taskIDViews.value(*line->toView->viewID()), line->toView);
            EXPECT_EQ(line->scene(), canvas.get());
            EXPECT_TRUE(line->fromView->fromConnections.contains(line));
            EXPECT_TRUE(line->toView->toConnections.contains(line));
        }
    }
    qsizetype lineCount() const { return canvas->connectOrganizer()->allConnections().size(); }
};

TEST_F(RebuildTest, NodesOfTasksStillShownStayAndTheOthersGoWithTheirLines)
{
    build("A,B,C");
    link("A", "B");
    link("B", "C");
    rebuild();
    QPointer<NDTaskView> a = node("A");
    QPointer<NDTaskView> b = node("B");
    rebuild();
    EXPECT_EQ(node("A"), a);
    EXPECT_EQ(node("B"), b);
    EXPECT_EQ(canvas->items().size(), 3 + 2);
    expectLinesBetweenShownNodes();

    // Another kind needs another node; the diagram rebuilds on the change by itself.
    project->transformTask(id("B"), kMileStoneKind);
    ASSERT_NE(dynamic_cast<NDMilestone *>(node("B")), nullptr);
    EXPECT_EQ(node("A"), a);
    EXPECT_EQ(b->scene(), nullptr);
    EXPECT_EQ(lineCount(), 2);
    expectLinesBetweenShownNodes();
    EXPECT_EQ(canvas->items().size(), 3 + 2);

    project->removeTask(id("C"));
    rebuild();
    EXPECT_EQ(node("C"), nullptr);
    EXPECT_EQ(lineCount(), 1);
    expectLinesBetweenShownNodes();
    EXPECT_EQ(canvas->items().size(), 2 + 1);

    // The replaced node is freed once the event loop gets to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());
    EXPECT_FALSE(a.isNull());
}

TEST_F(RebuildTest, KeptLinesLoseTheSelectionWithTheirEnds)
{
    build("A,B,G{x}");
    link("A", "B");
    rebuild();
    node("A")->setSelected(true);
    node("A")->selectionChanged();
    node("G")->setSelected(true);
    node("G")->selectionChanged();
    for (NetworkDiagramConnect *line : canvas->connectOrganizer()->allConnections())
        ASSERT_TRUE(line->selected);
    rebuild(false);
    for (NetworkDiagramConnect *line : canvas->connectOrganizer()->allConnections())
        EXPECT_FALSE(line->selected);
    EXPECT_FALSE(node("A")->selected());
}

TEST_F(RebuildTest, HiddenNodesLeaveTheCanvasAndComeBackWithTheirRows)
{
    build("G{x},T");
    link("x", "T");
    rebuild();
    NDTaskView *x = node("x");
    group(id("G"))->setCollapsedInUIND(true);
    rebuild();
    EXPECT_EQ(node("x"), x);
    EXPECT_EQ(x->scene(), nullptr);
    EXPECT_TRUE(x->rowsViews().isEmpty());
    expectLinesBetweenShownNodes();
    group(id("G"))->setCollapsedInUIND(false);
    rebuild();
    EXPECT_EQ(x->scene(), canvas.get());
    EXPECT_FALSE(x->rowsViews().isEmpty());
    EXPECT_EQ(lineCount(), 2); // x to T, and G to x
    expectLinesBetweenShownNodes();
}

// The diagram frees every node when it goes: those on the canvas and those of tasks inside a
// collapsed group, which are on none.
TEST_F(RebuildTest, EveryNodeGoesWithTheDiagram)
{
    const struct
    {
        QStringList collapsed;
        int hidden;
    } cases[] = {{{}, 0}, {{"H"}, 1}, {{"G"}, 3}, {{"G", "H"}, 3}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.collapsed.join(QLatin1Char(' ')).toStdString());
        if (!canvas) {
            canvas = std::make_unique<NetworkDiagramView>();
            diagram()->setDocument(document.get());
        }
        build("G{x,H{y}},T");
        link("x", "T");
        link("y", "T");
        rebuild();
        for (const QString &name : c.collapsed)
            group(id(name))->setCollapsedInUIND(true);
        rebuild();
        QList<QPointer<NDTaskView>> nodes;
        int hidden = 0;
        for (NDTaskView *view : std::as_const(diagram()->taskViews)) {
            nodes.append(view);
            hidden += view->scene() ? 0 : 1;
        }
        ASSERT_EQ(nodes.size(), 5);
        EXPECT_EQ(hidden, c.hidden);
        canvas.reset();
        for (const QPointer<NDTaskView> &view : nodes)
            EXPECT_TRUE(view.isNull());
    }
}

TEST_F(RebuildTest, AKeptNodeFollowsItsTaskAfterAnUndoReplacedTheProject)
{
    build("A,B");
    rebuild();
    NDTaskView *a = node("A");
    // Taken out and given back by an undo, without a rebuild between: the task is another object,
    // though perhaps at the same address.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(),
                                                         document.get());
    project->removeTask(id("A"));
    doUndo();
    rebuild();
    ASSERT_EQ(node("A"), a);
    project->taskFromID(id("A"))->title(QStringLiteral("Later"));
    ASSERT_NE(a->titleField(), nullptr);
    EXPECT_EQ(a->titleField()->text, QStringLiteral("Later"));
}

} // namespace
} // namespace networktest
