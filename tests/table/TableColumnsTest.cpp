/*
 * Checks the table's columns: their names and texts, which of them show, their widths and saved
 * state, and which rows are announced and repainted when a task changes. Tests change task objects
 * directly and listen to the model's signals or the viewport's paint events, so a row must have
 * been read or painted before it counts as observed. Column state goes through the standard user
 * defaults under kStateKey, and a new controller on the same document picks it up. Columns are
 * addressed by their index in GanttTableColumns, which does not change when they are hidden or
 * shown in another order.
 */
#include "TableFixture.h"

#include "model/ProjectSettings.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableHeaderView.h"

#include <QHeaderView>
#include <QSignalSpy>
#include <QVariantMap>

#include <algorithm>

namespace tabletest {

namespace {
// One column in the form the saved state uses. The width is a QVariant so that a test can also
// store one of the wrong type, such as a text.
QVariantMap entry(const QString &identifier, QVariant width)
{
    return QVariantMap{{QStringLiteral("title"), identifier}, {QStringLiteral("width"), width}};
}
} // namespace

// The order of the expected list matters as much as its content: an entry's place in it is the
// column index that the model, the header and the column menu share.
TEST_F(TableTest, ColumnTableNamesEveryColumnWithItsTitle)
{
    const struct
    {
        const char *identifier;
        const char *title;
        bool shownAtFirst;
    } expected[] = {
        {"title", "Title", true},         {"duration", "Duration", false},
        {"completed", "Completed", false}, {"effort", "Effort", false},
        {"start", "Start Date", false},   {"end", "End Date", false},
        {"uniqueID", "ID", true},         {"WBSNumber", "WBS Number", true},
        {"taskCost", "Task Cost", false}, {"totalTaskCost", "Total Task Cost", false},
        {"resourceCost", "Resource Cost", false}, {"assigned", "Resources", false},
        {"dependents", "Successors", false}, {"prerequisite", "Predecessors", false},
        {"effortDone", "Effort Done", false}, {"remainingEffort", "Remaining Effort", false},
        {"notes", "Note", true},
    };
    build(QStringLiteral("A"));
    makeTable();
    // Fatal on a mismatch, because the loop below uses the same index for the model and the
    // expected list.
    ASSERT_EQ(model()->columnCount(), int(std::size(expected)));
    for (int column = 0; column < int(std::size(expected)); ++column) {
        SCOPED_TRACE(expected[column].identifier);
        EXPECT_EQ(GanttTableColumns::identifier(column), QString::fromLatin1(expected[column].identifier));
        EXPECT_EQ(model()->headerData(column, Qt::Horizontal).toString(), QString::fromLatin1(expected[column].title));
        EXPECT_EQ(outline()->isColumnShown(QString::fromLatin1(expected[column].identifier)), expected[column].shownAtFirst);
    }
    EXPECT_EQ(outline()->shownColumnIdentifiers(),
              (QStringList{"title", "uniqueID", "WBSNumber", "notes"}));
}

TEST_F(TableTest, ReadOnlyCellsShowEachKindsValues)
{
    build(QStringLiteral("A,G{x,m1}"));
    item(id("A"))->setNotes(QStringLiteral("first line\nsecond"));
    makeTable();
    auto text = [&](const QString &name, const char *column) {
        return model()->data(row(name, GanttTableColumns::indexOf(QString::fromLatin1(column)))).toString();
    };
    const ProjectSettings *settings = document->projectSettings();
    // Covers a plain task, a group, a child of that group and m1, so that each kind's values go
    // through the same columns.
    for (const QString name : {"A", "G", "x", "m1"}) {
        SCOPED_TRACE(name.toStdString());
        const TaskProtocolMTG *t = item(id(name));
        EXPECT_EQ(text(name, "title"), name);
        EXPECT_EQ(text(name, "uniqueID"), QString::number(t->uniqueID()));
        EXPECT_EQ(text(name, "WBSNumber"), t->WBSString());
        // The expected text is made with the project's own currency settings, so the test holds
        // for whatever format they give and checks only that the cell shows the task's value
        // through them.
        EXPECT_EQ(text(name, "resourceCost"), settings->currency().stringLikeCostFromDouble(t->resourcesCost()));
        // A milestone has no effort done and nothing remaining.
        if (t->isMileStone()) {
            EXPECT_EQ(text(name, "effortDone"), QString());
            EXPECT_EQ(text(name, "remainingEffort"), QString());
        } else {
            // The effort values are reached through TaskProtocolTG, which is why milestones are
            // dealt with in the other branch and never get here.
            const auto *tg = dynamic_cast<const TaskProtocolTG *>(t);
            EXPECT_EQ(text(name, "effortDone"), settings->parseEffortNSTimeInterval(tg->effortDone()));
            EXPECT_EQ(text(name, "remainingEffort"), settings->parseEffortNSTimeInterval(tg->effortRemaining()));
            EXPECT_FALSE(text(name, "remainingEffort").isEmpty());
        }
    }
    EXPECT_EQ(text("A", "totalTaskCost"), task(id("A"))->totalTaskCostStringValue());
    // The note cell marks notes with a picture, never with their text.
    EXPECT_EQ(text("A", "notes"), QString());
    EXPECT_TRUE(model()->data(row("A", GanttTableColumns::indexOf(QStringLiteral("notes"))), GanttTableModel::HasNotesRole).toBool());
    EXPECT_FALSE(model()->data(row("x", GanttTableColumns::indexOf(QStringLiteral("notes"))), GanttTableModel::HasNotesRole).toBool());
    EXPECT_EQ(text("A", "WBSNumber"), QStringLiteral("1"));
    // The number follows the place in the outline: A is 1, G is 2, and x, the first child of G, is
    // 2.1.
    EXPECT_EQ(text("x", "WBSNumber"), QStringLiteral("2.1"));
    // Read-only cells open no editor.
    EXPECT_FALSE(model()->flags(row("A", GanttTableColumns::indexOf("uniqueID"))) & Qt::ItemIsEditable);
}

TEST_F(TableTest, RegisteredCellEditorAnswersForItsColumn)
{
    // Its text differs from the stored title, so the cell shows which of the two the model used.
    struct Shouting : LineTitleEditor
    {
        // A value returned here replaces the model's own text for the cell, although no editor is
        // open. The task is looked up by id on each call, so no pointer to it is kept.
        std::optional<QString> displayText(VLDocument *document, qint64 taskID) const override
        {
            return document->project()->taskFromID(taskID)->title().toUpper();
        }
    };
    TableCellEditors::registerEditor(QStringLiteral("title"), [] { return std::make_unique<Shouting>(); });
    build(QStringLiteral("abc"));
    makeTable();
    EXPECT_EQ(model()->data(row("abc")).toString(), QStringLiteral("ABC"));
    EXPECT_TRUE(model()->flags(row("abc")) & Qt::ItemIsEditable);
}

TEST_F(TableTest, AnObservedChangeUpdatesOnlyItsRow)
{
    build(QStringLiteral("A,B,C"));
    makeTable();
    QCoreApplication::processEvents();
    outline()->viewport()->repaint(); // the rows in view are read, and so observed
    // The spies are set up after the repaint, so that signals from showing the table are not
    // counted.
    QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
    QSignalSpy reset(model(), &QAbstractItemModel::modelReset);
    item(id("B"))->title(QStringLiteral("Renamed"));
    ASSERT_GE(changed.count(), 1);
    for (const QList<QVariant> &signal : changed) {
        // The two arguments are the first and last index of the announced range. Both must lie in
        // B's row, or the range would take in a neighbour as well.
        EXPECT_EQ(signal.at(0).toModelIndex().row(), row("B").row());
        EXPECT_EQ(signal.at(1).toModelIndex().row(), row("B").row());
    }
    // A reset would show the new title too, but it makes a view drop its selection and open
    // editors, so a changed title must not lead to one.
    EXPECT_EQ(reset.count(), 0);
    EXPECT_EQ(model()->data(row("B")).toString(), QStringLiteral("Renamed"));
}

// A re-dating pass changes several values of every task it moves: each row in view is announced
// once, when the pass has ended, and shows the new dates by then.
TEST_F(TableTest, ARedatingPassAnnouncesEachMovedRowOnce)
{
    showChainOfThree(QStringLiteral("A,B,C"));
    // A fatal assertion in a helper returns from the helper only, so the test has to stop itself
    // before it uses rows that may not be there.
    if (HasFatalFailure())
        return;
    const int startColumn = GanttTableColumns::indexOf(QStringLiteral("start"));
    ASSERT_GE(startColumn, 0);
    const QString before = model()->data(row("C", startColumn)).toString();
    QMap<int, int> announced;
    QString shownWhenAnnounced;
    // Neighbouring rows may be announced in one range: every row it covers counts.
    QObject::connect(model(), &QAbstractItemModel::dataChanged, model(),
                     [&](const QModelIndex &first, const QModelIndex &last) {
                         for (int covered = first.row(); covered <= last.row(); ++covered)
                             ++announced[covered];
                         // C's date is read inside the signal, because reading it after the pass
                         // would not show whether the row was announced too early, with its old
                         // date.
                         if (first.row() <= row("C").row() && row("C").row() <= last.row())
                             shownWhenAnnounced = model()->data(row("C", startColumn)).toString();
                     });
    auto *a = dynamic_cast<Task *>(item(id("A")));
    // Moves A by two days, 2 * 24 * 3600 = 172800 seconds. Only A is set here; the dates of B and
    // C have to follow through the chain.
    a->startDate(a->startDate()->addingTimeInterval(2 * 24 * 3600.0));
    for (const char *name : {"B", "C"})
        EXPECT_EQ(announced.value(row(QLatin1String(name)).row()), 1) << name;
    EXPECT_NE(shownWhenAnnounced, before);
}

// A pass announces runs of rows; the outline repaints the rows of a run where they show, the
// outline's first row among them, and nothing of the rows the pass left alone.
TEST_F(TableTest, ARedatingPassRepaintsTheRowsItMovedWhereTheyShow)
{
    showChainOfThree(QStringLiteral("A,B,C,D,E"));
    if (HasFatalFailure())
        return;
    // Gathers the regions of all paint events the viewport gets. It is a QObject on the stack, so
    // Qt takes the filter off by itself when the test ends.
    struct PaintRegions : QObject
    {
        QRegion painted;
        bool eventFilter(QObject *, QEvent *event) override
        {
            if (event->type() == QEvent::Paint)
                painted += static_cast<QPaintEvent *>(event)->region();
            // False lets the event go on to the viewport, so the rows are painted as usual while
            // they are being recorded.
            return false;
        }
    } paints;
    outline()->viewport()->installEventFilter(&paints);
    // visualRect covers a single cell, so the band is widened to the whole viewport, keeping the
    // cell's top and height. A repaint in another column of the row is then counted too.
    auto rowBand = [&](const char *name) {
        const QRect cell = outline()->visualRect(row(QLatin1String(name)));
        return QRect(0, cell.top(), outline()->viewport()->width(), cell.height());
    };
    ASSERT_EQ(row("A").row(), 0);
    auto *a = dynamic_cast<Task *>(item(id("A")));
    a->startDate(a->startDate()->addingTimeInterval(2 * 24 * 3600.0));
    // Repaints are requested during the pass but delivered by the event loop, so the region is
    // complete only after this.
    QCoreApplication::processEvents();
    for (const char *name : {"A", "B", "C"})
        EXPECT_TRUE(paints.painted.contains(rowBand(name))) << name;
    // Not a pixel of D or E may be painted, which an update of the entire viewport would fail.
    for (const char *name : {"D", "E"})
        EXPECT_FALSE(paints.painted.intersects(rowBand(name))) << name;
}

TEST_F(TableTest, ColumnStateRoundTripsOrderAndWidths)
{
    build(QStringLiteral("A"));
    makeTable();
    // Starts from no saved state, so what the second controller finds must come from the changes
    // below.
    EXPECT_FALSE(UserDefaults::standardUserDefaults().contains(OutlineViewHideableOutline::kStateKey));
    outline()->setColumnShown(QStringLiteral("uniqueID"), false);
    outline()->setColumnShown(QStringLiteral("effort"), true);
    outline()->tableHeader()->resizeSection(GanttTableColumns::indexOf("effort"), 123);
    // A column that is shown again goes to the end: effort stands fourth in the column table but
    // comes last here, after notes.
    const QStringList shown{"title", "WBSNumber", "notes", "effort"};
    EXPECT_EQ(outline()->shownColumnIdentifiers(), shown);

    // The new controller is built before the assignment destroys the old one, so the state has to
    // be stored when the columns change and can't wait for the old controller's end.
    controller = std::make_unique<GanttTableViewController>(document.get());
    EXPECT_EQ(outline()->shownColumnIdentifiers(), shown);
    EXPECT_EQ(outline()->tableHeader()->sectionSize(GanttTableColumns::indexOf("effort")), 123);
    // The menu says the same as the columns.
    EXPECT_FALSE(outline()->columnMenu()->actions().at(GanttTableColumns::indexOf("uniqueID"))->isChecked());
    // The menu keeps an action for hidden columns too, in the order of the column table, so
    // actions are found by column index and not by place on screen.
    EXPECT_TRUE(outline()->columnMenu()->actions().at(GanttTableColumns::indexOf("effort"))->isChecked());
    // The title column's item can't be used.
    EXPECT_FALSE(outline()->columnMenu()->actions().at(GanttTableColumns::indexOf("title"))->isEnabled());
}

TEST_F(TableTest, DamagedOrPartialColumnStatesKeepTheTitle)
{
    // An empty shown list stands for every column. A missing title is put in front. In the case of
    // mixed entries the first WBSNumber counts and the second is dropped, as are the 5, which is
    // no map, and the unknown name. The entries for title and end keep their places, though -4 and
    // "wide" are no widths to use, which leaves WBSNumber, title, end.
    const struct
    {
        const char *name;
        QVariant state;
        QStringList shown;
    } cases[] = {
        {"not a list: every column stays", QVariant(QStringLiteral("garbage")), {}},
        {"no title column", QVariantList{entry("effort", 80.0), entry("notes", 60.0)}, {"title", "effort", "notes"}},
        {"unknown, repeated and malformed entries",
         QVariantList{entry("WBSNumber", 70.0), QVariant(5), entry("nonsense", 40.0), entry("WBSNumber", 90.0),
                      entry("title", -4.0), entry("end", QStringLiteral("wide"))},
         {"WBSNumber", "title", "end"}},
        {"empty list", QVariantList{}, {"title"}},
    };
    build(QStringLiteral("A"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Stored before the controller is made, since it is a new controller that takes the state
        // up.
        UserDefaults::standardUserDefaults().setObject(c.state, OutlineViewHideableOutline::kStateKey);
        controller = std::make_unique<GanttTableViewController>(document.get());
        // Turns the empty list into the names of all columns, so the case doesn't have to repeat
        // the column table.
        const QStringList expected = c.shown.isEmpty() ? [] {
            QStringList all;
            for (const GanttTableColumn &column : GanttTableColumns::all())
                all << column.identifier;
            return all;
        }() : c.shown;
        EXPECT_EQ(outline()->shownColumnIdentifiers(), expected);
        for (const QString &shown : outline()->shownColumnIdentifiers())
            EXPECT_GE(outline()->tableHeader()->sectionSize(GanttTableColumns::indexOf(shown)), 20) << shown.toStdString();
    }
}

TEST_F(TableTest, RowsTakeTheChartsRowHeightAtLeastOne)
{
    build(QStringLiteral("A,B"));
    // A scale of 26 gives rows of 26 pixels. A scale of 0.2 would come to 0 as a whole number, and
    // rows without height could be neither seen nor clicked, so it is held at 1.
    for (const auto &[scale, expected] : {std::pair{26.0f, 26}, std::pair{0.2f, 1}}) {
        document->projectSettings()->setVerticalScale(scale);
        makeTable();
        QCoreApplication::processEvents();
        EXPECT_EQ(outline()->visualRect(row("B")).height(), expected);
    }
}

TEST_F(TableTest, DoubleClickOnAHeaderFitsTheColumn)
{
    build(QStringLiteral("A"));
    // Sixty wide letters need far more than the 40 pixels the column is set to below, so only a
    // fit can make room for them.
    item(id("A"))->setTitle(QString(60, QLatin1Char('W')));
    makeTable();
    QCoreApplication::processEvents();
    const int title = GanttTableColumns::indexOf("title");
    outline()->tableHeader()->resizeSection(title, 40);
    GanttTableHeaderView *header = outline()->tableHeader();
    // The section is 40 pixels wide, so 20 from its left edge is its middle: the fit has to work
    // anywhere on the header, not just on a divider.
    const QPoint middle(header->sectionViewportPosition(title) + 20, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, middle);
    // Measured in the font the model gives for the cell. It is a lower bound, because the column
    // may add room around the text.
    EXPECT_GE(header->sectionSize(title),
              QFontMetrics(model()->data(row("A"), Qt::FontRole).value<QFont>(), outline()->viewport()).horizontalAdvance(item(id("A"))->title()));
    EXPECT_TRUE(UserDefaults::standardUserDefaults().contains(OutlineViewHideableOutline::kStateKey));
}

// A fit measures every row, shown or not; the rows out of view must not be followed from then on, or
// every re-date of a large plan announces every row of it.
TEST_F(TableTest, AColumnFitLeavesTheRowsOutOfViewUnfollowed)
{
    QStringList names;
    for (int i = 0; i < 120; ++i)
        names << QStringLiteral("T%1").arg(i);
    // 120 rows, meant to be more than the viewport holds; the assertions before the spy make sure
    // that T119 is out of view and T1 in it.
    build(names.join(QLatin1Char(',')));
    makeTable();
    QCoreApplication::processEvents();
    outline()->viewport()->repaint();
    const int title = GanttTableColumns::indexOf("title");
    GanttTableHeaderView *header = outline()->tableHeader();
    // One pixel inside the section's right edge, where the header takes the pointer to be on the
    // divider.
    const QPoint divider(header->sectionViewportPosition(title) + header->sectionSize(title) - 1, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, divider);
    ASSERT_FALSE(outline()->viewport()->rect().intersects(outline()->visualRect(row("T119"))));
    ASSERT_TRUE(outline()->viewport()->rect().intersects(outline()->visualRect(row("T1"))));

    QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
    item(id("T119"))->title(QStringLiteral("Far below"));
    // The fit has read T119's title to measure it. A signal here would mean that this reading left
    // the row followed.
    EXPECT_EQ(changed.count(), 0);
    item(id("T1"))->title(QStringLiteral("In view"));
    // Shows that the silence about T119 isn't simply a table that no longer follows its rows at
    // all.
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), row("T1").row());
    // Scrolled into view, the far row reads its new title.
    EXPECT_EQ(model()->data(row("T119")).toString(), QStringLiteral("Far below"));
}

} // namespace tabletest

namespace tabletest {

// A first start's fit of a long outline, measured in pieces while the event loop turns between them
// (as a window built under an open's progress does), gives each column the width a fit at once gives;
// stopped part way it changes no width and stays pending, and a later fit completes it.
TEST_F(TableTest, AFirstFitInPiecesGivesTheWidthsOfOneAtOnce)
{
    // Groups three deep, the widest title and the deepest row far below the first piece of rows.
    QStringList outlineText;
    // Thirty groups of a hundred tasks give 30 + 3000 rows, and the nested branch after them adds
    // 3, so the outline has 3033 rows to measure.
    for (int g = 0; g < 30; ++g) {
        QStringList tasks;
        for (int t = 0; t < 100; ++t)
            tasks << QStringLiteral("T%1x%2").arg(g).arg(t);
        outlineText << QStringLiteral("G%1{%2}").arg(g).arg(tasks.join(QLatin1Char(',')));
    }
    outlineText << QStringLiteral("Last{Deeper{Deepest}}");
    build(outlineText.join(QLatin1Char(',')));
    item(id("Deepest"))->setTitle(QString(30, QLatin1Char('W')));
    // Goes through outline() on each call, so it reads the header of whichever controller is
    // current at the time.
    const auto widths = [this] {
        QList<int> sizes;
        for (const QString &shown : outline()->shownColumnIdentifiers())
            sizes << outline()->tableHeader()->sectionSize(GanttTableColumns::indexOf(shown));
        return sizes;
    };

    ASSERT_FALSE(UserDefaults::standardUserDefaults().contains(OutlineViewHideableOutline::kStateKey));
    makeTable();
    QCoreApplication::processEvents();
    const QList<int> atOnce = widths();

    controller = std::make_unique<GanttTableViewController>(document.get());
    // Held before the outline is resized and shown, so that showing it doesn't carry out the
    // pending fit at once.
    outline()->holdPendingFit(true);
    outline()->resize(900, 600);
    outline()->show();
    QCoreApplication::processEvents();
    const QList<int> unfitted = widths();
    // If the widths were equal before the fit, the checks below would pass without any fit taking
    // place.
    ASSERT_NE(unfitted, atOnce);

    QList<qint64> told;
    // The callback's answer decides whether the measuring goes on. False stops it at the first
    // report, so it is told just once, and the call returns false for an unfinished fit.
    EXPECT_FALSE(outline()->fitPendingColumnsInPieces([&](qint64 done, qint64 total) {
        told << done;
        EXPECT_LE(done, total);
        return false;
    }));
    EXPECT_EQ(told.size(), 1);
    EXPECT_EQ(widths(), unfitted);

    told.clear();
    EXPECT_TRUE(outline()->fitPendingColumnsInPieces([&](qint64 done, qint64) {
        told << done;
        // Turns the event loop in the middle of the measuring, as a progress display would; the
        // resulting widths must not suffer from what runs then.
        QCoreApplication::processEvents();
        return true;
    }));
    EXPECT_GE(told.size(), 1);
    // The count done never goes back, so a progress bar fed from it doesn't either.
    EXPECT_TRUE(std::is_sorted(told.cbegin(), told.cend()));
    EXPECT_EQ(widths(), atOnce);
    // Done: nothing fits again, and the person's widths stay.
    outline()->tableHeader()->resizeSection(GanttTableColumns::indexOf("title"), 77);
    // Gives a fit that was still pending an occasion to run; the title's 77 pixels would not
    // survive it.
    outline()->resize(950, 600);
    QCoreApplication::processEvents();
    EXPECT_EQ(outline()->tableHeader()->sectionSize(GanttTableColumns::indexOf("title")), 77);
}

} // namespace tabletest
