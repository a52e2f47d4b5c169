#include "NetworkFixture.h"

#include "model/DataContainer.h"
#include "model/Project.h"
#include "platform/DateLib.h"
#include "model/Group.h"
#include "model/ResourceProtocolGSME.h"
#include "testsupport/ZoneAndLocale.h"

#include <QTimeZone>

namespace networktest {
namespace {

using Type = LabelNetworkInfoViewLabelType;

QList<Type> rowTypes(const NDTaskView *view)
{
    QList<Type> types;
    for (const QList<NetworkRowCellView> &cells : view->rowsViews())
        types << cells.first().type;
    return types;
}

TEST_F(DiagramTest, EachKindShowsTheRowsOfItsTableWithoutEmptyValues)
{
    build("A,m1,G{x}");
    rebuild();
    // No resources: the Resources row is left out.
    EXPECT_EQ(rowTypes(node("A")),
              (QList<Type>{Type::id, Type::startDate, Type::endDate, Type::duration, Type::effort}));
    EXPECT_EQ(node("A")->rowsViews().first().size(), 2); // the identifier and the title
    EXPECT_EQ(rowTypes(node("m1")), (QList<Type>{Type::id, Type::startDate, Type::completed}));
    EXPECT_EQ(rowTypes(node("G")).size(), 5);
    EXPECT_NE(dynamic_cast<NDTask *>(node("A")), nullptr);
    EXPECT_NE(dynamic_cast<NDMilestone *>(node("m1")), nullptr);
    EXPECT_NE(dynamic_cast<NDGroup *>(node("G")), nullptr);
    // Every box is 260 wide and at least 60 high; a group's rows start further in.
    EXPECT_EQ(node("A")->size().width(), 260.0);
    EXPECT_GE(node("m1")->size().height(), 60.0);
    EXPECT_EQ(node("A")->rowsViews().at(1).first().label->frame.left(), 34.0);
    EXPECT_EQ(node("G")->rowsViews().at(1).first().label->frame.left(), 38.0);
    // An untitled task shows its identifier alone in the first row.
    project->taskFromID(id("A"))->setTitle(QString());
    rebuild();
    EXPECT_EQ(node("A")->rowsViews().first().size(), 1);
}

TEST_F(DiagramTest, DatesNameTheWeekdayInTheZoneAndLanguageOfTheUser)
{
    build("A");
    // The working day ends at 18:00 in Berlin on Monday 5 January, whatever clock the run keeps:
    // already Tuesday morning in Tokyo.
    const QTimeZone tokyoZone("Asia/Tokyo");
    const Date end = Date::fromQDateTime(QDateTime(QDate(2026, 1, 5), QTime(18, 0), QTimeZone("Europe/Berlin")));
    task(id("A"))->setEndDateValue(end);
    QString berlin;
    QString tokyo;
    {
        const testsupport::ZoneAndLocale there("Europe/Berlin", QLocale::c());
        berlin = NetworkDiagramSettings::valueText(Type::endDate, project->taskFromID(id("A")));
    }
    {
        const testsupport::ZoneAndLocale there("Asia/Tokyo", QLocale(QStringLiteral("de_DE")));
        tokyo = NetworkDiagramSettings::valueText(Type::endDate, project->taskFromID(id("A")));
    }
    EXPECT_TRUE(berlin.startsWith(QStringLiteral("Mon "))) << berlin.toStdString();
    const QDateTime local = end.toQDateTime().toTimeZone(tokyoZone);
    ASSERT_EQ(local.date(), QDate(2026, 1, 6));
    EXPECT_TRUE(tokyo.startsWith(QLocale(QStringLiteral("de_DE")).toString(local, QStringLiteral("ddd")) + QLatin1Char(' ')))
        << tokyo.toStdString();
}

// Within one build each duration and effort is formatted once per value: every kind of item still
// reads as it does outside a build, durations and efforts apart, and a value changed meanwhile shows.
TEST_F(DiagramTest, ABuildFormatsEachDurationOnceAndEveryItemStillReadsItsOwn)
{
    build("A,B,m1,G{x}");
    Task *b = dynamic_cast<Task *>(project->taskFromID(id("B")));
    b->setDurationWithNumber(2.5 * 8 * 3600.0);
    const QStringList names{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("m1"), QStringLiteral("G")};
    const auto texts = [&] {
        QStringList all;
        for (const QString &name : names) {
            for (Type type : {Type::duration, Type::effort})
                all << NetworkDiagramSettings::valueText(type, project->taskFromID(id(name)));
        }
        return all;
    };
    const QStringList outside = texts();
    ASSERT_NE(outside.at(0), outside.at(2)); // A's and B's durations differ
    const NetworkDiagramSettings::SameFormatsScope scope;
    EXPECT_EQ(texts(), outside);
    EXPECT_EQ(texts(), outside);
    b->setDurationWithNumber(8 * 3600.0);
    EXPECT_EQ(NetworkDiagramSettings::valueText(Type::duration, b), outside.at(0));
}

// A date too long for its cell (with seconds, in a long format) goes on over lines instead of being
// cut, and the node grows to hold it.
TEST_F(DiagramTest, LongDatesWrapWholeInsteadOfBeingCut)
{
    build("A");
    rebuild();
    const qreal shortHeight = node("A")->size().height();
    document->dataContainer()->projectDateFormatter()->setFormat(QStringLiteral("dddd, d. MMMM yyyy, HH:mm:ss"));
    rebuild();
    const QFontMetricsF metrics(NetworkDiagramSettings::detailFont());
    int wrapped = 0;
    for (const QList<NetworkRowCellView> &cells : node("A")->rowsViews()) {
        for (const NetworkRowCellView &cell : cells) {
            if (cell.type != Type::startDate && cell.type != Type::endDate)
                continue;
            const QRectF needed = metrics.boundingRect(QRectF(QPointF(0, 0), QSizeF(cell.value.frame.width(), 1e6)),
                                                       Qt::TextWordWrap, cell.value.text);
            EXPECT_TRUE(cell.value.text.contains(QLatin1Char(':')));
            EXPECT_LE(needed.width(), cell.value.frame.width() + 0.5) << cell.value.text.toStdString();
            EXPECT_LE(needed.height(), cell.value.frame.height() + 0.5) << cell.value.text.toStdString();
            wrapped += cell.value.frame.height() > metrics.height() + 0.5 ? 1 : 0;
        }
    }
    EXPECT_EQ(wrapped, 2);
    EXPECT_GT(node("A")->size().height(), shortHeight);
    document->dataContainer()->projectDateFormatter()->setFormat(QString());
}

TEST(NetworkLabelType, CodesOutsideTheRangeNameNoField)
{
    EXPECT_FALSE(labelTypeFromRaw(8).has_value());
    EXPECT_FALSE(labelTypeFromRaw(-1).has_value());
    EXPECT_EQ(labelTypeFromRaw(6), Type::resourceNames);
}

TEST(NetworkTitleLength, ChangesPastTheLimitOrOutsideTheTextAreRefused)
{
    const QString text199(199, QLatin1Char('a'));
    struct Case
    {
        QString current;
        int location;
        int length;
        QString replacement;
        std::optional<Type> type;
        bool allowed;
    } cases[] = {
        {text199, 199, 0, QStringLiteral("b"), Type::title, true},     // 200 characters
        {text199, 199, 0, QStringLiteral("bc"), Type::title, false},   // 201
        {text199, 0, 199, QString(200, QLatin1Char('c')), Type::title, true},
        {QStringLiteral("abc"), 2, 2, QString(), Type::title, false},  // the range ends past the text
        {text199, 199, 0, QStringLiteral("bc"), Type::duration, true}, // only the title is limited
    };
    for (const Case &c : cases) {
        EXPECT_EQ(NDTaskView::shouldChangeText(c.current, c.location, c.length, c.replacement, c.type), c.allowed)
            << c.current.size() << " +" << c.replacement.size();
    }
}

TEST_F(DiagramTest, TitleCommitIsOneUndoStepOrNone)
{
    build("A");
    rebuild();
    const int steps = int(undo->undoArr().size());
    {
        PostLog log({"UndoManagerAddProjectToBuffer", "UndoManagerMoveBufferProjectToList", "UndoManagerCleanBuffer",
                     "TTTitle"});
        node("A")->commitTitleEdit(QStringLiteral("Design"));
        EXPECT_EQ(log.posts, (QStringList{"UndoManagerAddProjectToBuffer", "UndoManagerMoveBufferProjectToList", "TTTitle"}));
    }
    EXPECT_EQ(project->taskFromID(id("A"))->title(), QStringLiteral("Design"));
    EXPECT_EQ(int(undo->undoArr().size()), steps + 1);
    for (const QString &unchanged : {QStringLiteral("Design"), QString()}) {
        PostLog log({"UndoManagerAddProjectToBuffer", "UndoManagerCleanBuffer", "TTTitle"});
        node("A")->commitTitleEdit(unchanged);
        EXPECT_EQ(log.posts, (QStringList{"UndoManagerCleanBuffer", "TTTitle"}));
    }
    EXPECT_EQ(int(undo->undoArr().size()), steps + 1);
    doUndo();
    EXPECT_EQ(project->taskFromID(id("A"))->title(), QStringLiteral("A"));
}

TEST_F(DiagramTest, CollapsingAGroupHidesItsDescendantsAndTakesNoUndoStep)
{
    build("G{x,H{y}},T");
    link("x", "T");
    rebuild();
    node("x")->setSelected(true);
    node("x")->selectionChanged();
    const int steps = int(undo->undoArr().size());
    auto *groupNode = dynamic_cast<NDGroup *>(node("G"));
    ASSERT_NE(groupNode, nullptr);
    groupNode->actionButtonCollapsed();
    EXPECT_EQ(cells(), QStringLiteral("G:0,0 x:- H:- y:- T:1,0"));
    EXPECT_TRUE(organizer->selectedTaskID().isEmpty());
    EXPECT_EQ(int(undo->undoArr().size()), steps);
    // Hidden nodes build no rows; the lines go only between shown nodes.
    EXPECT_TRUE(node("x")->rowsViews().isEmpty());
    for (NetworkDiagramConnect *line : canvas->connectOrganizer()->allConnections())
        EXPECT_TRUE(line->fromView->drawing() && (!line->toView || line->toView->drawing()));
    dynamic_cast<NDGroup *>(node("G"))->actionButtonCollapsed();
    EXPECT_EQ(cells(), QStringLiteral("G:0,0 x:1,0 H:1,1 y:2,1 T:2,0"));
}

// A node is measured when built and its texts laid out only when painted or read: the measure is the
// height the laid-out texts take, whatever wraps (a long title, long names, a date with seconds in a
// long format, a title in another script), so the grid never moves when a node is first painted.
TEST_F(DiagramTest, AMeasuredNodeIsAsHighAsItsLaidOutTexts)
{
    const struct
    {
        const char *what;
        std::function<void()> make;
        std::optional<bool> measured; // measured without laying out its texts (none: either may do)
    } cases[] = {
        {"a short title", [] {}, true},
        {"a title over several lines",
         [this] { project->taskFromID(id("A"))->setTitle(QString(70, QLatin1Char('W'))); }, false},
        {"a title just short of the width", [this] { project->taskFromID(id("A"))->setTitle(QStringLiteral("Wwwwwwwwwwwww")); }, {}},
        {"long names of people", [this] {
             for (const char *name : {"Alexandra Featherstonehaugh", "Bartholomew Worthington-Smythe"}) {
                 const qint64 resource = project->addResource();
                 project->resourceFromID(resource)->setTitle(QString::fromLatin1(name));
                 project->taskFromID(id("A"))->addResourceWithID(resource);
             }
         }, true},
        {"dates with seconds in a long format", [this] {
             document->dataContainer()->projectDateFormatter()->setFormat(QStringLiteral("dddd, d. MMMM yyyy, HH:mm:ss"));
         }, true},
        {"times of day, the widest of which would not fit where these do", [this] {
             document->dataContainer()->projectDateFormatter()->setFormat(QStringLiteral("dd.MM.yyyy HH:mm"));
         }, true},
        {"times of day after the month's name, measured by their characters and pairs", [this] {
             document->dataContainer()->projectDateFormatter()->setFormat(QStringLiteral("d MMM yyyy HH:mm"));
         }, true},
        {"a title in another script",
         [this] { project->taskFromID(id("A"))->setTitle(QStringLiteral("\u8a2d\u8a08\u3068\u691c\u67fb")); }, false},
    };
    for (const auto &each : cases) {
        SCOPED_TRACE(each.what);
        build("A,m1,G{x}");
        // Days alone: every date fits its place, as the bounds of the pattern tell without a text.
        document->dataContainer()->projectDateFormatter()->setFormat(QStringLiteral("dd.MM.yyyy"));
        each.make();
        rebuild();
        for (const QString name : {"A", "m1", "G", "x"}) {
            NDTaskView *view = node(name);
            const QRectF measured = view->frame();
            if (name == QLatin1String("A") && each.measured) {
                EXPECT_EQ(!view->rowsReady(), *each.measured);
            }
            view->layoutRows();
            EXPECT_EQ(view->frame(), measured) << name.toStdString();
        }
        document->dataContainer()->projectDateFormatter()->setFormat(QString());
    }
}

TEST_F(DiagramTest, SelectAllLeavesHiddenNodesAlone)
{
    build("A,G{x}");
    group(id("G"))->setCollapsedInUIND(true);
    rebuild();
    canvas->selectAll();
    EXPECT_EQ(organizer->selectedTaskID(), idsOf({"A", "G"}));
}

TEST_F(DiagramTest, ValuesFollowTheirTaskWithoutARebuild)
{
    build("A");
    rebuild();
    NDTaskView *before = node("A");
    const qint64 resource = project->addResource();
    project->resourceFromID(resource)->setTitle(QStringLiteral("Ada"));
    project->taskFromID(id("A"))->addResourceWithID(resource);
    EXPECT_EQ(node("A"), before);
    EXPECT_EQ(rowTypes(node("A")).last(), Type::resourceNames);
    EXPECT_EQ(node("A")->rowsViews().last().first().value.text, QStringLiteral("Ada"));
}

} // namespace
} // namespace networktest
