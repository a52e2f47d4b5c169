#include "../RowFixture.h"

#include "model/Task.h"

namespace charttest {
namespace {

// Every bar kind placed from its dates, the scale and the row height: x, y, width, height of the bar
// and of the baseline bar when the project has one.
struct GeometryCase
{
    const char *name;
    const char *outline;  // the row under test is "r" (a group is "r{x}")
    int kind;
    double startHours;    // after the project start, on the linear test axis
    double durationHours;
    float rowHeight;
    double pixelsPerHour;
    bool baseline;
    bool collapsed;
    QRectF bar;
    QRectF base;          // empty: no baseline bar
};

void PrintTo(const GeometryCase &c, std::ostream *os)
{
    *os << c.name;
}

class RowGeometryTest : public RowTest, public ::testing::WithParamInterface<GeometryCase>
{
};

TEST_P(RowGeometryTest, BarFrame)
{
    const GeometryCase &c = GetParam();
    document->projectSettings()->setVerticalScale(c.rowHeight);
    axis->setPixelsPerHour(c.pixelsPerHour);
    build(QString::fromLatin1(c.outline));
    const QString name = c.kind == kMileStoneKind ? QStringLiteral("mr") : QStringLiteral("r");
    TaskProtocolMTG *item = project->taskFromID(id(name));
    ASSERT_TRUE(item);
    ASSERT_EQ(item->taskType(), c.kind);
    const Date start = project->startDate()->addingTimeInterval(c.startHours * 3600.0);
    item->setStartDateValue(start);
    item->setDurationValue(c.durationHours * 3600.0);
    if (c.collapsed)
        group(item->uniqueID())->setCollapsedInUI(true);
    if (c.baseline) {
        auto base = std::make_unique<Project>(document.get());
        std::unique_ptr<TaskProtocolMTG> copy;
        if (c.kind == kMileStoneKind)
            copy = MileStone::initWithDefaultsAndTitle(QStringLiteral("r"), 0, -1, document.get());
        else
            copy = Task::initWithDefaultsAndTitle(QStringLiteral("r"), 0, -1, document.get());
        copy->setUniqueID(item->uniqueID());
        copy->setStartDateValue(start.addingTimeInterval(-2 * 3600.0));
        copy->setDurationValue(3 * 3600.0);
        base->addTask(std::move(copy));
        project->setBase(std::move(base));
    }
    keeper->reBuildAllRows();
    const PGRow *r = row(name);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->taskViewObject()->kind(), c.kind);
    const QRectF bar = r->taskViewObject()->frame();
    EXPECT_NEAR(bar.x(), c.bar.x(), 1e-4);
    EXPECT_NEAR(bar.y(), c.bar.y(), 1e-4);
    EXPECT_NEAR(bar.width(), c.bar.width(), 1e-4);
    EXPECT_NEAR(bar.height(), c.bar.height(), 1e-4);
    EXPECT_DOUBLE_EQ(r->frame().y(), 34.0);
    EXPECT_DOUBLE_EQ(r->frame().height(), c.rowHeight);
    if (c.base.isEmpty()) {
        EXPECT_EQ(r->baseView(), nullptr);
    } else {
        ASSERT_NE(r->baseView(), nullptr);
        const QRectF base = r->baseView()->frame;
        EXPECT_NEAR(base.x(), c.base.x(), 1e-4);
        EXPECT_NEAR(base.y(), c.base.y(), 1e-4);
        EXPECT_NEAR(base.width(), c.base.width(), 1e-4);
        EXPECT_NEAR(base.height(), c.base.height(), 1e-4);
        EXPECT_EQ(r->baseView()->type, c.kind == kMileStoneKind ? 2 : 0);
    }
}

std::string caseName(const ::testing::TestParamInfo<GeometryCase> &info)
{
    return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, RowGeometryTest,
    ::testing::Values(
        GeometryCase{"Task", "r", kTaskKind, 24, 4, 30, 10, false, false, {240, 6, 40, 18}, {}},
        GeometryCase{"TaskOtherScale", "r", kTaskKind, 24, 4, 40, 20, false, false, {480, 8, 80, 24}, {}},
        GeometryCase{"TaskWithBaseline", "r", kTaskKind, 24, 4, 30, 10, true, false, {240, 6, 40, 9}, {220, 16, 30, 10}},
        GeometryCase{"TaskZeroDuration", "r", kTaskKind, 24, 0, 30, 10, false, false, {240, 6, 40, 18}, {}},
        GeometryCase{"TaskMinimumWidth", "r", kTaskKind, 24, 1.0 / 60.0, 30, 10, false, false, {240, 6, 2, 18}, {}},
        GeometryCase{"Milestone", "mr", kMileStoneKind, 24, 0, 30, 10, false, false, {228, 3, 24, 24}, {}},
        GeometryCase{"MilestoneWithBaseline", "mr", kMileStoneKind, 24, 0, 30, 10, true, false, {228, 3, 24, 12},
                     {208, 16, 24, 12}},
        GeometryCase{"GroupExpanded", "r{x}", kGroupKind, 24, 8, 30, 10, false, false, {240, 6, 80, 15}, {}},
        GeometryCase{"GroupCollapsed", "r{x}", kGroupKind, 24, 8, 30, 10, false, true, {240, 6, 80, 18}, {}},
        GeometryCase{"GroupZeroDuration", "r{x}", kGroupKind, 24, 0, 30, 10, false, false, {220, 6, 40, 15}, {}},
        GeometryCase{"GroupWithBaselineHasNone", "r{x}", kGroupKind, 24, 8, 30, 10, true, false, {240, 6, 80, 15}, {}}),
    caseName);

TEST_F(RowTest, StartOutsideTheAxisKeepsThePreviousFrame)
{
    buildRows(QStringLiteral("A"));
    const QRectF before = row(QStringLiteral("A"))->taskViewObject()->frame();
    task(id(QStringLiteral("A")))->setStartDateValue(project->startDate()->addingTimeInterval(-48 * 3600.0));
    row(QStringLiteral("A"))->reDraw();
    row(QStringLiteral("A"))->framesRefreshment();
    row(QStringLiteral("A"))->scaleRowRefreshment();
    EXPECT_EQ(row(QStringLiteral("A"))->taskViewObject()->frame(), before);
}

// A row paints nowhere outside its bounds, however the canvas grows (a day at a time while a bar is
// dragged past the end) or shrinks (a coarser scale).
TEST_F(RowTest, BoundsCoverTheRowAsTheCanvasGrowsAndShrinks)
{
    buildRows(QStringLiteral("A"));
    PGRow *a = row(QStringLiteral("A"));
    const QRectF start = a->frame();
    // What the labels reach beside a row of no width.
    a->setFrame(QRectF(start.topLeft(), QSizeF(0.0, start.height())));
    const double labels = a->boundingRect().width();
    for (const double width : {start.width(), start.width() + 30.0, start.width() * 1.4, start.width() * 3.0,
                               start.width() * 0.5, start.width() * 0.1, start.width() * 0.1 + 1.0, 0.0, 2000.0}) {
        a->setFrame(QRectF(start.topLeft(), QSizeF(width, start.height())));
        EXPECT_EQ(a->frame().width(), width);
        const QRectF bounds = a->boundingRect().translated(a->pos());
        EXPECT_TRUE(width == 0.0 || bounds.contains(a->frame())) << width;
        // Reaching far past the row would have the view paint it for nothing.
        EXPECT_LE(bounds.width(), 4.0 * width + labels) << width;
    }
}

// The keeper widens its rows a day at a time under a drag, past the reach their bounds were given and
// on; rows laid out again meanwhile, or given their frame only now, are as wide as the rest.
TEST_F(RowTest, WidenedRowsSpanTheContentWithinTheirBounds)
{
    buildRows(QStringLiteral("A,B,C"));
    PGRow *a = row(QStringLiteral("A"));
    PGRow *b = row(QStringLiteral("B"));
    for (int step = 1; step <= 40; ++step) {
        keeper->makeRowsWiderToTheRightIn(0.1 * keeper->contentWidth());
        if (step == 7)
            b->setFrame(QRectF(b->frame().topLeft(), QSizeF(keeper->contentWidth(), b->frame().height())));
        if (step == 13)
            b->setRowOrganizer(keeper.get());
        for (const QString &name : {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}) {
            const PGRow *each = row(name);
            ASSERT_DOUBLE_EQ(each->frame().width(), keeper->contentWidth()) << qPrintable(name) << " step " << step;
            const QRectF bounds = each->boundingRect().translated(each->pos());
            EXPECT_TRUE(bounds.contains(each->frame())) << qPrintable(name) << " step " << step;
        }
    }
    // A row placed anew keeps its place and takes the width.
    a->setFrame(QRectF(0.0, 300.0, keeper->contentWidth(), a->frame().height()));
    keeper->makeRowsWiderToTheRightIn(50.0);
    EXPECT_EQ(a->frame().topLeft(), QPointF(0.0, 300.0));
    EXPECT_DOUBLE_EQ(a->frame().width(), keeper->contentWidth());
}

TEST_F(RowTest, BringingABarIntoView)
{
    build(QStringLiteral("A,B"));
    task(id(QStringLiteral("A")))->setStartDateValue(project->startDate()->addingTimeInterval(100 * 3600.0));
    keeper->reBuildAllRows();
    PGRow *a = row(QStringLiteral("A")); // bar 1000 .. 1080, row 34 .. 64
    PGRow *b = row(QStringLiteral("B")); // bar 0 .. 80
    keeper->setLastTappedRow(a);
    struct Case { const PGRow *row; QRectF visible; QPointF offset; };
    const Case cases[] = {
        {a, {1010, 0, 500, 400}, {980, 0}}, // starts 10 left of the view: x - 20
        {b, {10, 0, 500, 400}, {0, 0}},     // never below 0
        {a, {400, 0, 500, 400}, {600, 0}},  // ends beyond the right edge: ends 20 before it
        {a, {900, 0, 500, 400}, {900, 0}},  // in view: stays
        {a, {900, 40, 500, 400}, {900, 0}}, // the tapped row under the header: row y - 34
        {a, {900, 0, 500, 50}, {900, 14}},  // the tapped row below the bottom: ends at it
    };
    for (const Case &c : cases)
        EXPECT_EQ(c.row->offsetToShowTask(c.visible), c.offset) << c.visible.x() << "," << c.visible.y();
    QPointF scrolled(-1, -1);
    keeper->hooks().visibleRect = [] { return QRectF(300, 0, 500, 400); };
    keeper->hooks().scrollToOffset = [&scrolled](QPointF offset) { scrolled = offset; };
    a->moveTaskToTheVisibleRect();
    EXPECT_EQ(scrolled, QPointF(600, 0));
}

TEST_F(RowTest, KindChangeReplacesTheBarView)
{
    buildRows(QStringLiteral("A,B"));
    EXPECT_EQ(row(QStringLiteral("B"))->taskViewObject()->kind(), kTaskKind);
    project->transformTask(id(QStringLiteral("B")), kMileStoneKind);
    keeper->reBuildAllRows();
    const TaskProtocolMTG *b = project->tasksSortedByPosition(project->projectTasks()).at(1);
    EXPECT_EQ(keeper->rowForTaskID(b->uniqueID())->taskViewObject()->kind(), kMileStoneKind);
}

} // namespace
} // namespace charttest
