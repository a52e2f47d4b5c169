#include "../ChartFixture.h"

#include "chart/connectors/ArrowView.h"
#include "chart/bars/ChartBarFrames.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/rows/GanttGridView.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"

#include <QGraphicsPathItem>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <map>
#include <random>

using namespace charttest;

namespace {

// Rows of 30 points from y 34 in outline order; a collapsed task's row takes another row's frame.
class FakeFrames : public ChartBarFrames
{
public:
    QRectF rowFrameForTask(qint64 taskID) const override
    {
        if (!order.contains(taskID))
            return {};
        const qint64 shownAs = hiddenUnder.value(taskID, taskID);
        return QRectF(0.0, 34.0 + 30.0 * order.indexOf(shownAs), 2000.0, 30.0);
    }
    QRectF barFrameForTask(qint64 taskID) const override
    {
        if (!order.contains(taskID))
            return {};
        const QRectF row = rowFrameForTask(taskID);
        return QRectF(40.0 + 25.0 * order.indexOf(taskID) + shift.value(taskID), row.top() + 6.0, 60.0, 18.0);
    }
    QList<qint64> order;
    QHash<qint64, double> shift; // task -> how far its bar was moved along its row
    QHash<qint64, qint64> hiddenUnder; // task -> the task whose row line it lies on
};

class KeeperTest : public ChartTest
{
protected:
    void SetUp() override
    {
        ChartTest::SetUp();
        canvas = makeView();
        keeper = canvas->connectionOrganizer();
        keeper->setBarFrames(&frames);
        canvas->addNotifications();
        for (int i = 0; i < 8; ++i)
            frames.order.append(project->addNewTask(kTaskKind, -1));
    }
    Relation *connect(int from, int to, quint64 type)
    {
        return Relation::createDefaultFrom(frames.order[from], frames.order[to], type, 0.0, document.get());
    }
    const ArrowOrganizer *arrow(qint64 relationID) const
    {
        return keeper->relationsToArrowOrganizers().value(relationID).get();
    }
    QList<qint64> shownIDs() const
    {
        QList<qint64> ids;
        for (auto it = keeper->relationsToArrowOrganizers().cbegin(); it != keeper->relationsToArrowOrganizers().cend();
             ++it) {
            if ((*it)->isShown())
                ids.append(it.key());
        }
        std::sort(ids.begin(), ids.end());
        return ids;
    }
    // No connector for a relation that is gone or not to be drawn, none missing for one that is.
    QStringList mismatches() const
    {
        QStringList wrong;
        const auto &relations = project->relations();
        for (const Relation *relation : relations) {
            const QRectF from = frames.rowFrameForTask(relation->from());
            const QRectF to = frames.rowFrameForTask(relation->to());
            const bool drawn = from.height() > 0 && to.height() > 0 && from.y() != to.y();
            const ArrowOrganizer *a = arrow(relation->uniqueID());
            if (drawn != (a && a->isShown()))
                wrong << QStringLiteral("relation %1 drawn %2").arg(relation->uniqueID()).arg(drawn);
            if (a && a->isShown()) {
                const QRectF bar = frames.barFrameForTask(relation->from());
                const bool leavesStart = relation->typeOfRelation() == 2 || relation->typeOfRelation() == 3;
                const QPointF start(leavesStart ? bar.left() + 2 : bar.right() - 2, from.center().y());
                if (a->arrowRoute().points[0] != start || a->arrowStartType() != (leavesStart ? 0u : 1u))
                    wrong << QStringLiteral("relation %1 starts elsewhere").arg(relation->uniqueID());
            }
        }
        for (qint64 id : shownIDs()) {
            if (!relations.contains(id))
                wrong << QStringLiteral("connector %1 of no relation").arg(id);
        }
        return wrong;
    }

    // What the scene shows wrong across `area`: a connector drawn that no relation has there (left
    // behind, or routed from bars that have moved since), or one whose start lies in the area missing.
    QStringList wrongInView(const QRectF &area) const
    {
        QList<QPointF> drawn;
        for (const QGraphicsItem *item : canvas->canvasScene()->items()) {
            const auto *path = dynamic_cast<const QGraphicsPathItem *>(item);
            if (path && path->isVisible() && path->sceneBoundingRect().intersects(area))
                drawn.append(path->mapToScene(QPointF(path->path().elementAt(0))));
        }
        QList<QPointF> expected;
        for (const Relation *relation : project->relations()) {
            const QRectF from = frames.rowFrameForTask(relation->from());
            const QRectF to = frames.rowFrameForTask(relation->to());
            if (!(from.height() > 0 && to.height() > 0 && from.y() != to.y()))
                continue;
            const QRectF bar = frames.barFrameForTask(relation->from());
            const bool leavesStart = relation->typeOfRelation() == 2 || relation->typeOfRelation() == 3;
            expected.append(QPointF(leavesStart ? bar.left() + 2 : bar.right() - 2, from.center().y()));
        }
        QStringList wrong;
        for (QPointF start : std::as_const(drawn)) {
            if (!expected.contains(start))
                wrong << QStringLiteral("drawn from %1,%2").arg(start.x()).arg(start.y());
        }
        for (QPointF start : std::as_const(expected)) {
            if (area.contains(start) && !drawn.contains(start))
                wrong << QStringLiteral("missing from %1,%2").arg(start.x()).arg(start.y());
        }
        return wrong;
    }

    // Collapse or expand: the task's row moves onto the other task's line, or back.
    void toggleHidden(qint64 task, qint64 under)
    {
        if (frames.hiddenUnder.contains(task))
            frames.hiddenUnder.remove(task);
        else
            frames.hiddenUnder.insert(task, under);
    }

    GanttView *canvas = nullptr;
    ConnectionOrganizer *keeper = nullptr;
    FakeFrames frames;
};

} // namespace

TEST_F(KeeperTest, EndsOfEachRelationType)
{
    const struct
    {
        int from;
        int to;
        quint64 type;
        QPointF start;
        QPointF end;
    } cases[] = {
        // Finish-to-start down: from the bar's right end minus 2 to the successor's start, upper edge (a
        // bar wider than its row is high takes the connector half a row height in).
        {0, 2, 0, {40 + 60 - 2, 49}, {90 + 15.0, 34 + 60 + 6}},
        // Start-to-start up: from the left end plus 2 to the successor's start, lower edge.
        {3, 1, 3, {40 + 75 + 2, 34 + 90 + 15}, {65 + 15.0, 64 + 24}},
        // Finish-to-finish down: to the successor's finish.
        {1, 4, 1, {65 + 60 - 2, 79}, {140 + 60 - 15.0, 34 + 120 + 6}},
        // Start-to-finish up: from the start to the successor's finish, lower edge.
        {5, 0, 2, {165 + 2, 34 + 150 + 15}, {100 - 15.0, 34 + 24}},
    };
    for (const auto &c : cases) {
        const Relation *relation = connect(c.from, c.to, c.type);
        ASSERT_NE(relation, nullptr);
        keeper->reBuildArrowDueToRelation(relation);
        const ArrowOrganizer *a = arrow(relation->uniqueID());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->arrowRoute().points[0], c.start) << c.type;
        EXPECT_DOUBLE_EQ(a->arrowRoute().points[3].x(), c.end.x()) << c.type;
        EXPECT_NEAR(a->arrowRoute().points[3].y(), c.end.y(), 0.31) << c.type;
        EXPECT_EQ(a->lineWidth(), 0.5);
    }
}

TEST_F(KeeperTest, ConnectorsFollowAddRemoveRetypeAndCollapseAfterRandomEdits)
{
    std::mt19937 random(24);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    qsizetype mostShown = 0;
    for (int step = 0; step < 300; ++step) {
        const QList<Relation *> relations = project->allRelations().empty() ? QList<Relation *>() : [&] {
            QList<Relation *> list;
            for (const auto &[id, relation] : project->allRelations())
                list.append(relation.get());
            return list;
        }();
        switch (pick(5)) {
        case 0:
        case 1: // a new relation (refused ones change nothing); the row keeper's rebuild follows
            connect(pick(8), pick(8), quint64(pick(4)));
            keeper->reDrawAllArrowsConnections();
            break;
        case 2: // removal announces itself
            if (!relations.isEmpty())
                project->removeRelation(relations[pick(int(relations.size()))]->uniqueID());
            break;
        case 3: // a new type announces itself as a changed relation
            if (!relations.isEmpty())
                relations[pick(int(relations.size()))]->typeOfRelation(quint64(pick(4)));
            break;
        default: { // collapse or expand: a task's row moves onto another row's line, or back
            const qint64 task = frames.order[pick(8)];
            toggleHidden(task, frames.order[pick(8)]);
            keeper->reDrawAllArrowsConnections();
            break;
        }
        }
        ASSERT_EQ(mismatches(), QStringList()) << "after step " << step;
        mostShown = std::max(mostShown, shownIDs().size());
    }
    EXPECT_GE(mostShown, 5); // the edits did build up connectors
}

// With a view window, connectors out of it wait. Whatever happens meanwhile (bars moved along their
// rows, relations changed, rows collapsed, the window moved), the connectors drawn in the window are
// always the right ones, and reading them gives every connector routed.
TEST_F(KeeperTest, ConnectorsOutOfViewWaitAndAreRightWhenTheViewReachesThem)
{
    QRectF window(0.0, 34.0, 2000.0, 60.0);
    keeper->setViewWindow([&window] { return window; });
    for (int i = 0; i + 1 < 8; ++i)
        connect(i, i + 1, 0);
    connect(0, 7, 3); // spans every row: always in view
    keeper->reDrawAllArrowsConnections();
    ASSERT_EQ(wrongInView(window), QStringList());
    EXPECT_TRUE(keeper->hasDeferred());

    std::mt19937 random(7);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    for (int step = 0; step < 400; ++step) {
        const int kind = pick(6);
        const QList<const Relation *> relations = [&] {
            QList<const Relation *> list;
            for (const Relation *relation : project->relations())
                list.append(relation);
            return list;
        }();
        switch (kind) {
        case 0: { // a re-dating pass: bars move along their rows, then their relations are announced
            QList<const TaskProtocolMTG *> moved;
            for (int i = pick(8); i < 8; i += 1 + pick(3)) {
                frames.shift[frames.order[i]] += 10.0 * (pick(5) - 2);
                moved.append(project->taskFromID(frames.order[i]));
            }
            keeper->reDrawArrowsConnectionsForRedatedTasks(moved);
            for (const TaskProtocolMTG *task : moved) {
                for (qint64 relationID : task->relations())
                    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangeRelation"), relationID,
                                                                         document.get());
            }
            break;
        }
        case 1: // the view scrolls; it routes what came into it before painting
            window.moveTop(34.0 + 30.0 * pick(8) - 15.0);
            keeper->routeDeferred(window);
            break;
        case 2: // a new relation; the row keeper's rebuild follows
            connect(pick(8), pick(8), quint64(pick(4)));
            keeper->reDrawAllArrowsConnections();
            break;
        case 3: // a new type announces itself
            if (!relations.isEmpty())
                const_cast<Relation *>(relations[pick(int(relations.size()))])->typeOfRelation(quint64(pick(4)));
            break;
        case 4: { // rows restacked: two tasks swap rows, or one goes onto another's line
            if (pick(2) == 0) {
                frames.order.swapItemsAt(pick(8), pick(8));
            } else {
                const qint64 task = frames.order[pick(8)];
                toggleHidden(task, frames.order[pick(8)]);
            }
            keeper->reDrawAllArrowsConnections();
            break;
        }
        default: // removal announces itself
            if (relations.size() > 4)
                project->removeRelation(relations[pick(int(relations.size()))]->uniqueID());
            break;
        }
        ASSERT_EQ(wrongInView(window), QStringList()) << "after step " << step << " of kind " << kind;
    }
    EXPECT_EQ(mismatches(), QStringList());
    EXPECT_FALSE(keeper->hasDeferred());
}

TEST_F(KeeperTest, AChangedRelationWhoseRowsShareALineLosesItsConnector)
{
    Relation *relation = connect(0, 3, 0);
    keeper->reDrawAllArrowsConnections();
    ASSERT_TRUE(arrow(relation->uniqueID())->isShown());
    const QGraphicsPathItem *item = arrow(relation->uniqueID())->shapeLayer();
    // Collapsed together: a change of the relation must not leave the old connector standing.
    frames.hiddenUnder.insert(frames.order[3], frames.order[0]);
    relation->typeOfRelation(3);
    EXPECT_FALSE(arrow(relation->uniqueID())->isShown());
    // Expanded again: the same item gets the new route.
    frames.hiddenUnder.clear();
    relation->typeOfRelation(1);
    EXPECT_TRUE(arrow(relation->uniqueID())->isShown());
    EXPECT_EQ(arrow(relation->uniqueID())->shapeLayer(), item);
    EXPECT_EQ(arrow(relation->uniqueID())->arrowStartType(), 1u);

    // While the drawing lock is on, changes are ignored.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("RefreshLockAllDrawNotifications"), true,
                                                         document.get());
    frames.hiddenUnder.insert(frames.order[3], frames.order[0]);
    relation->typeOfRelation(0);
    EXPECT_TRUE(arrow(relation->uniqueID())->isShown());
}

TEST_F(KeeperTest, ARedrawReroutesOnlyConnectorsThatChanged)
{
    for (int i = 0; i + 1 < 8; ++i)
        connect(i, i + 1, 0);
    keeper->reDrawAllArrowsConnections();
    const qint64 before = keeper->routings();
    keeper->reDrawAllArrowsConnections();
    EXPECT_EQ(keeper->routings(), before);
    frames.hiddenUnder.insert(frames.order[4], frames.order[3]); // moves both connectors of task 4
    keeper->reDrawAllArrowsConnections();
    EXPECT_EQ(keeper->routings(), before + 1); // 3-4 now shares a line: hidden; 4-5 re-routed

    // Told which task moved, the keeper looks at its connectors only.
    frames.hiddenUnder.clear(); // task 4 back on its own row
    frames.order.move(6, 7);    // tasks 6 and 7 swap rows
    keeper->reDrawArrowsConnectionsForTasks({frames.order[4], frames.order[6], frames.order[7]});
    EXPECT_EQ(mismatches(), QStringList());
    EXPECT_FALSE(arrow(project->relations().begin().value()->uniqueID()) == nullptr);
}

TEST_F(KeeperTest, ScreenAndPrintShowTheSameConnectorsAtTheSamePlaces)
{
    // Tasks 2 and 5 hidden in two different collapsed groups (under 1 and 4): both rows hidden, on
    // different lines, so the connector between them shows on screen and must print too.
    frames.hiddenUnder.insert(frames.order[2], frames.order[1]);
    frames.hiddenUnder.insert(frames.order[5], frames.order[4]);
    connect(2, 5, 0);
    connect(1, 2, 0);   // a group and its hidden child share a line: neither on screen nor in print
    connect(0, 6, 3);
    connect(7, 3, 1);
    keeper->reDrawAllArrowsConnections();
    QList<qint64> printed = canvas->ganttGridView()->pdfArrowsView()->pdfRelationIDs();
    std::sort(printed.begin(), printed.end());
    EXPECT_EQ(printed, shownIDs());
    EXPECT_EQ(printed.size(), 3);

    // Printing draws them (the paths are hidden meanwhile) with the print width.
    canvas->setMakingPDF(true);
    EXPECT_FALSE(arrow(printed.first())->shapeLayer()->isVisible());
    QImage page(2000, 400, QImage::Format_ARGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    canvas->canvasScene()->render(&painter, QRectF(0, 0, 2000, 400), QRectF(0, 0, 2000, 400));
    painter.end();
    const QPointF tip = arrow(printed.first())->arrowRoute().points[3];
    bool inked = false;
    for (int dx = -3; dx <= 3 && !inked; ++dx)
        for (int dy = -3; dy <= 3 && !inked; ++dy)
            inked = page.pixelColor(int(tip.x()) + dx, int(tip.y()) + dy).lightness() < 200;
    EXPECT_TRUE(inked);
    canvas->setMakingPDF(false);
    EXPECT_TRUE(arrow(printed.first())->shapeLayer()->isVisible());
}

TEST_F(ChartTest, GridStripesSelectionAndNoStripesLeftWithoutRows)
{
    FakeRows rows;
    document->setRowOrganizer(&rows);
    GanttView *canvas = makeView();
    GanttGridView *grid = canvas->ganttGridView();
    rows.rows = 8;
    canvas->updateGrid();
    ASSERT_EQ(grid->rows().size(), 8);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(grid->rows()[i]->frame().top(), 34.0 + 30.0 * i);
        EXPECT_NE(grid->rows()[i]->color, grid->rows()[i + 1]->color);
    }
    rows.selection = {2, 3, 4, 7, 12};
    grid->selectRows();
    const struct
    {
        int index;
        bool top;
        bool bottom;
    } bands[] = {{2, true, false}, {3, false, false}, {4, false, true}, {7, true, true}};
    for (const auto &b : bands) {
        EXPECT_TRUE(grid->rows()[b.index]->selectColor.has_value()) << b.index;
        EXPECT_EQ(grid->rows()[b.index]->drawTopBorder, b.top) << b.index;
        EXPECT_EQ(grid->rows()[b.index]->drawBottomBorder, b.bottom) << b.index;
    }
    EXPECT_EQ(grid->selectedRowsIndex(), (QList<int>{2, 3, 4, 7}));

    // Every task deleted: no stripe and no band stays behind.
    rows.rows = 0;
    canvas->updateGrid();
    EXPECT_TRUE(grid->rows().isEmpty());
    EXPECT_TRUE(grid->selectedRowsIndex().isEmpty());
    document->setRowOrganizer(nullptr);
}

// The canvas fills itself with its background brush, so a stripe of that colour is left alone in the
// view; on paper there is no such fill, and every stripe is laid down.
TEST_F(ChartTest, StripesOfTheBackgroundColourShowInTheViewAndOnPaper)
{
    FakeRows rows;
    document->setRowOrganizer(&rows);
    GanttView *canvas = makeView(QSize(400, 300));
    rows.rows = 6;
    canvas->updateGrid();
    GanttGridView *grid = canvas->ganttGridView();
    ASSERT_EQ(grid->rows().size(), 6);
    const QColor background = canvas->backgroundBrush().color();
    const QColor plain = *grid->rows()[0]->color;
    const QColor zebra = *grid->rows()[1]->color;
    ASSERT_EQ(plain, background);
    ASSERT_NE(zebra, plain);
    const int x = 50;
    auto rowY = [](int row) { return 34 + 30 * row + 15; };

    // In the view: the plain row shows the background, the zebra row its tint over it.
    const QImage shown = canvas->viewport()->grab().toImage();
    const QColor plainShown = shown.pixelColor(x, rowY(0) - int(canvas->contentOffset().y()));
    const QColor zebraShown = shown.pixelColor(x, rowY(1) - int(canvas->contentOffset().y()));
    EXPECT_EQ(plainShown.rgb(), background.rgb());
    EXPECT_NE(zebraShown.rgb(), background.rgb());

    // On paper of another colour: the plain stripe is laid down as it is in the view.
    QImage paper(400, 300, QImage::Format_ARGB32);
    paper.fill(Qt::red);
    QPainter painter(&paper);
    canvas->canvasScene()->render(&painter, QRectF(0, 0, 400, 300), QRectF(0, 0, 400, 300));
    painter.end();
    EXPECT_EQ(paper.pixelColor(x, rowY(0)).rgb(), plainShown.rgb());
    document->setRowOrganizer(nullptr);
}

TEST_F(ChartTest, PeriodLinesAtEveryPeriodEndInsideTheArea)
{
    GanttView *canvas = makeView();
    const auto &periods = canvas->periodArray();
    const double first = periods[0]->getPeriodEndLineXCoordinate();
    const double third = periods[2]->getPeriodEndLineXCoordinate();
    // Lines exactly on either edge of the area are drawn.
    EXPECT_EQ(canvas->ganttPeriodLinesView()->linesIn(QRectF(first, 0, third - first, 100)),
              (QList<double>{first, periods[1]->getPeriodEndLineXCoordinate(), third}));
}

// Set aside, taken back and set aside again between paints, with identifiers in the flat arrays, far
// beyond them and moving into them as they grow, spans of a row or two and some across much of the
// chart: the set answers as a plain map would.
TEST(DeferredConnectorsTest, ChurnAnswersAsAMapWould)
{
    DeferredConnectors set;
    std::map<qint64, DeferredConnectors::Span> expected;
    std::mt19937 random(11);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(random)); };
    size_t room = 64;
    for (int step = 0; step < 20000; ++step) {
        const qint64 id = pick(10) == 0 ? 100000 + pick(5) : pick(300);
        switch (pick(4)) {
        case 0:
        case 1: {
            const double top = 30.0 * pick(400);
            const DeferredConnectors::Span span{top, top + 30.0 * (pick(10) == 0 ? pick(300) : pick(5))};
            set.insert(id, span, room);
            expected[id] = span;
            break;
        }
        case 2:
            set.remove(id);
            expected.erase(id);
            break;
        default: {
            if (pick(50) == 0)
                room = std::min<size_t>(room * 2, 512); // the arrays may grow over hashed identifiers
            if (pick(5) != 0)
                break;
            const double top = 30.0 * pick(400);
            const double bottom = top + 30.0 * pick(60);
            QList<qint64> taken = set.takeReaching(top, bottom, false);
            std::sort(taken.begin(), taken.end());
            QList<qint64> reaching;
            for (auto it = expected.begin(); it != expected.end();) {
                if (it->second.second >= top && it->second.first <= bottom) {
                    reaching.append(it->first);
                    it = expected.erase(it);
                } else {
                    ++it;
                }
            }
            ASSERT_EQ(taken, reaching) << "at step " << step;
        }
        }
        ASSERT_EQ(set.isEmpty(), expected.empty()) << "at step " << step;
        ASSERT_EQ(set.contains(id), expected.count(id) == 1) << "at step " << step;
    }
    QList<qint64> rest = set.takeReaching(0.0, 0.0, true);
    std::sort(rest.begin(), rest.end());
    QList<qint64> left;
    for (const auto &entry : expected)
        left.append(entry.first);
    EXPECT_EQ(rest, left);
    EXPECT_TRUE(set.isEmpty());
}
