/*
 * Tests how pressing and dragging on a task bar sets the share of the task that is complete. The
 * mapping from x to a percentage is checked by itself first; the other tests send presses, moves
 * and releases through the shared mouse fixture and read the value back from the chart items. Undo
 * steps and completion posts are counted along the way, and a recorder in place of the selection
 * hook shows which row and modifiers a press passes on.
 */
#include "../MouseFixture.h"

#include "chart/mouse/CompletionEditing.h"
#include "model/Task.h"

namespace charttest {
namespace {

TEST(CompletionAlongTheBar, FractionOfTheBar)
{
    const QRectF barFrame(100.0, 5.0, 200.0, 20.0);
    // The bar spans x 100 to 300, so 150 gives (150 - 100) / 200 = 25 percent. Points outside are
    // clamped: 40 gives 0 and 350 gives 100. The values near the ends, 100.5 and 299, show that
    // fractions are kept and not rounded.
    const struct
    {
        double x;
        float expected;
    } cases[] = {{150.0, 25.0f}, {100.0, 0.0f}, {40.0, 0.0f}, {300.0, 100.0f}, {350.0, 100.0f}, {299.0, 99.5f}, {100.5, 0.25f}};
    for (const auto &c : cases)
        EXPECT_FLOAT_EQ(CompletionEditing::completedForX(c.x, barFrame), c.expected) << c.x;
}

// Task A on Tuesday 6 January (x 80 to 160), milestone m on Wednesday 08:00, with B selected before.
class CompletionMouseTest : public MouseTest
{
protected:
    void SetUp() override
    {
        MouseTest::SetUp();
        makeChart(QStringLiteral("A,m,B"), [this] {
            item(QStringLiteral("A"))->startDate(localDate(2026, 1, 6, 8, 0));
            item(QStringLiteral("m"))->startDate(localDate(2026, 1, 7, 12, 0));
        });
        // Only logs the call, so the tests see the modifiers just as the press handed them over.
        tracking->selectBodyView = [this](PGRow *r, qint64 phase, Qt::KeyboardModifiers modifiers) {
            selections.append({r->taskId(), phase, modifiers});
        };
    }
    struct Selection
    {
        qint64 taskID;
        qint64 phase;
        Qt::KeyboardModifiers modifiers;
    };
    QList<Selection> selections;
};

TEST_F(CompletionMouseTest, EitherModifierSetsCompletionAlongTheBar)
{
    const Qt::KeyboardModifiers modifiers[] = {Qt::AltModifier, Qt::ControlModifier | Qt::ShiftModifier};
    for (Qt::KeyboardModifiers m : modifiers) {
        SCOPED_TRACE(int(m));
        // Through the task's setter: the work done follows, so the drag below starts from nothing done.
        dynamic_cast<Task *>(item(QStringLiteral("A")))->completed(0.0f);
        selections.clear();
        completePosts = 0;
        // Counted after the reset to zero, so that only the gesture is measured: press, drag and
        // release together make one step.
        const size_t before = undoSteps();
        const QRectF b = bar(QStringLiteral("A"));
        const double y = midY(QStringLiteral("A"));
        press(QPointF(b.x() + 10.0, y), m);
        dragTo(QPointF(b.x() + 30.0, y), m);
        EXPECT_NEAR(item(QStringLiteral("A"))->completedValue(), 30.0 / b.width() * 100.0, 0.01);
        release(QPointF(b.x() + 20.0, y), m);
        // The release position has the last word: on a bar 80 wide the drag to 30 gives 37.5 and
        // the release at 20 brings it back to 25.
        EXPECT_NEAR(item(QStringLiteral("A"))->completedValue(), 20.0 / b.width() * 100.0, 0.01);
        EXPECT_EQ(undoSteps(), before + 1);
        EXPECT_EQ(completePosts, 3);
        // An Alt press selects the row as a plain click; Ctrl+Shift toggles it as Ctrl does.
        ASSERT_FALSE(selections.isEmpty());
        EXPECT_EQ(selections.first().taskID, id(QStringLiteral("A")));
        EXPECT_EQ(selections.first().modifiers, m == Qt::AltModifier ? Qt::KeyboardModifiers() : m);
    }
}

TEST_F(CompletionMouseTest, ModifierClickWithoutMovingSetsTheClickedValue)
{
    const QRectF b = bar(QStringLiteral("A"));
    const QPointF p(b.x() + b.width() / 4.0, midY(QStringLiteral("A")));
    press(p, Qt::AltModifier);
    release(p, Qt::AltModifier);
    EXPECT_FLOAT_EQ(item(QStringLiteral("A"))->completedValue(), 25.0f);
    EXPECT_EQ(completePosts, 2);
}

TEST_F(CompletionMouseTest, CtrlShiftClickWithoutMovingLeavesTheCompletion)
{
    dynamic_cast<Task *>(item(QStringLiteral("A")))->completed(40.0f);
    item(QStringLiteral("m"))->setCompletedValue(40.0f);
    for (const char *name : {"A", "m"}) {
        SCOPED_TRACE(name);
        const QRectF b = bar(QString::fromLatin1(name));
        const QPointF p(b.x() + b.width() / 4.0, midY(QString::fromLatin1(name)));
        // The click lies at 25 percent of the bar, where an Alt click would set A to 25 and switch
        // m to 100. With Ctrl+Shift both keep their 40.
        press(p, Qt::ControlModifier | Qt::ShiftModifier);
        release(p, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_FLOAT_EQ(item(QString::fromLatin1(name))->completedValue(), 40.0f);
    }
}

TEST_F(CompletionMouseTest, MilestoneToggles)
{
    // Full completion goes back to 0, while the lower values tested, 0 and the partial 50, go to
    // 100.
    const float cases[][2] = {{0.0f, 100.0f}, {100.0f, 0.0f}, {50.0f, 100.0f}};
    for (const auto &c : cases) {
        item(QStringLiteral("m"))->setCompletedValue(c[0]);
        const size_t before = undoSteps();
        const QRectF b = bar(QStringLiteral("m"));
        const QPointF p = b.center();
        press(p, Qt::AltModifier);
        release(p, Qt::AltModifier);
        EXPECT_EQ(item(QStringLiteral("m"))->completedValue(), c[1]) << c[0];
        EXPECT_EQ(undoSteps(), before + 1);
    }
}

TEST_F(CompletionMouseTest, ShiftAloneDoesNotSetCompletion)
{
    const QRectF b = bar(QStringLiteral("A"));
    const QPointF p(b.x() + 20.0, midY(QStringLiteral("A")));
    press(p, Qt::ShiftModifier);
    release(p, Qt::ShiftModifier);
    EXPECT_EQ(item(QStringLiteral("A"))->completedValue(), 0.0f);
    ASSERT_FALSE(selections.isEmpty());
    EXPECT_EQ(selections.first().modifiers, Qt::ShiftModifier);
}

TEST_F(CompletionMouseTest, CompletionDragNeverScrolls)
{
    const QRectF b = bar(QStringLiteral("A"));
    const double y = midY(QStringLiteral("A"));
    press(QPointF(b.x() + 10.0, y), Qt::AltModifier);
    dragTo(QPointF(view->documentVisibleRect().right() - 10.0, y), Qt::AltModifier);
    // Checked before the release, while the pointer is still held near the visible right edge.
    EXPECT_FALSE(tracking->isScrollTimerActive());
    release(QPointF(view->documentVisibleRect().right() - 10.0, y), Qt::AltModifier);
    EXPECT_EQ(item(QStringLiteral("A"))->completedValue(), 100.0f);
}

} // namespace
} // namespace charttest
