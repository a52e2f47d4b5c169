/*
 * Checks the texts, icons and frames placed beside a bar, and the button that points to a bar out
 * of view. Label codes go into the project settings, rows are made from an outline string, and a
 * row lays out its side labels when refreshed; the frames are then compared with the bar's frame
 * and the row height of 30. Rows can also be refreshed in bulk through the keeper, for a band
 * around a rectangle or for printing. The button instead depends on the visible rectangle, which
 * the row asks for through a hook.
 */
#include "../RowFixture.h"

#include "platform/DateLib.h"
#include "testsupport/ZoneAndLocale.h"
#include "model/Task.h"

namespace charttest {
namespace {

class RowLabelsTest : public RowTest
{
protected:
    // Stores the codes that choose the texts. For the content 1 gives the name, 3 the start date
    // and 6 the duration; for the prefix 1 gives the WBS number, 2 the position and 3 the unique
    // ID. 0 gives no text.
    void labels(quint64 left, quint64 prefix, quint64 right)
    {
        document->projectSettings()->setLeftLabelInfo(left);
        document->projectSettings()->leftLabelPrefix(prefix);
        document->projectSettings()->setRightLabelInfo(right);
    }
    // Refreshes the row first, because labels are not built along with the rows. The tests call it
    // again after changing a task, to read labels that match the new state.
    const RowLabels &built(const QString &name)
    {
        row(name)->refreshSideViews();
        return *row(name)->labels();
    }
};

TEST_F(RowLabelsTest, LeftSideReadsPrefixLabelNoteThenTheBar)
{
    labels(1, 1, 6);
    buildRows(QStringLiteral("A,G{x}"));
    const RowLabels &l = built(QStringLiteral("A"));
    const PGRow *r = row(QStringLiteral("A"));
    const double h = 30;
    EXPECT_EQ(l.prefixText, item(id(QStringLiteral("A")))->WBSString());
    EXPECT_EQ(l.leftText, QStringLiteral("A"));
    EXPECT_DOUBLE_EQ(l.prefixFrame.x(), 0);
    // The gap between prefix and label is a quarter of the row height, 7.5 here.
    EXPECT_DOUBLE_EQ(l.leftLabelFrame.x(), l.prefixFrame.right() + 0.25 * h);
    EXPECT_NEAR(l.leftLabelFrame.center().y(), h / 2, 1e-9);
    // Without notes the left view ends 10 before the bar.
    EXPECT_DOUBLE_EQ(r->leftTaskInfoViewFrame().right(), r->taskViewObject()->frame().left() - 10);
    EXPECT_DOUBLE_EQ(r->rightTaskInfoViewFrame().left(), r->taskViewObject()->frame().right() + 10);
    // The clear body reaches from the left end of the left labels to the right end of the right
    // ones, bar included. The button tests below measure against this rectangle.
    EXPECT_EQ(r->clearInfoBodyView().left(), r->leftTaskInfoViewFrame().left());
    EXPECT_EQ(r->clearInfoBodyView().right(), r->rightTaskInfoViewFrame().right());

    // A note: its icon 17 after the label, the view widened by 17 plus the icon, 0.25 h + 10 before the bar.
    const double widthBefore = r->leftTaskInfoViewFrame().width();
    // The old width was copied out beforehand, since the next refresh replaces the row's frames.
    item(id(QStringLiteral("A")))->setNotes(QStringLiteral("see me"));
    const RowLabels &noted = built(QStringLiteral("A"));
    ASSERT_TRUE(noted.noteShown);
    EXPECT_DOUBLE_EQ(noted.noteFrame.x(), noted.leftLabelFrame.right() + 17);
    EXPECT_DOUBLE_EQ(r->leftTaskInfoViewFrame().width(), widthBefore + 17 + noted.noteFrame.width());
    // With a note the gap to the bar grows from 10 to 17.5, so the view gets wider and also ends
    // further left.
    EXPECT_DOUBLE_EQ(r->leftTaskInfoViewFrame().right(), r->taskViewObject()->frame().left() - 10 - 0.25 * h);
    // The application's note picture marks the row inside it, with room above and below.
    EXPECT_GT(noted.noteFrame.top(), 0.0);
    EXPECT_LT(noted.noteFrame.bottom(), h);
    EXPECT_NEAR(noted.noteFrame.center().y(), h / 2, 1e-9);
}

TEST_F(RowLabelsTest, SummaryRowMakesRoomForItsArrowAndHasNoResourceText)
{
    labels(1, 0, 2);
    buildRows(QStringLiteral("G{x}"));
    const RowLabels &l = built(QStringLiteral("G"));
    const PGRow *g = row(QStringLiteral("G"));
    EXPECT_TRUE(l.rightText.isEmpty());
    // With no text the right frame shrinks to zero size and touches the bar, without the usual gap
    // of 10.
    EXPECT_EQ(g->rightTaskInfoViewFrame(), QRectF(g->taskViewObject()->frame().right(), 0, 0, 0));
    const QRectF arrow = g->groupCollapsingViewFrame();
    EXPECT_DOUBLE_EQ(arrow.right(), g->taskViewObject()->frame().left() - 17);
    // The arrow ends 17 before the bar, so this puts the end of the left labels 10 before the
    // arrow's left edge.
    EXPECT_DOUBLE_EQ(g->leftTaskInfoViewFrame().right(), g->taskViewObject()->frame().left() - 10 - arrow.width() - 17);
}

TEST_F(RowLabelsTest, CompletionModeShowsOnlyTheCompletion)
{
    labels(1, 1, 6);
    buildRows(QStringLiteral("A"));
    task(id(QStringLiteral("A")))->setCompletedValue(40);
    // From here the rows show completion in place of the codes set above: prefix and name vanish,
    // and the right side gives the completion although its code 6 means the duration.
    keeper->refreshTaskInfoViewsCompletedChanged(true);
    const RowLabels &l = built(QStringLiteral("A"));
    EXPECT_FALSE(l.prefixShown);
    EXPECT_TRUE(l.leftText.isEmpty());
    EXPECT_EQ(l.leftLabelFrame.size(), QSizeF(0, 0));
    EXPECT_EQ(l.rightText, task(id(QStringLiteral("A")))->completedStringValue());
}

TEST_F(RowLabelsTest, ConflictIconKeepsItsPlaceOnceMade)
{
    labels(1, 0, 0);
    buildRows(QStringLiteral("A"));
    item(id(QStringLiteral("A")))->setConflicts({1});
    const RowLabels &with = built(QStringLiteral("A"));
    EXPECT_TRUE(with.conflictShown);
    // The icon is 10 by 10 and centred in the row: (30 - 10) / 2 = 10.
    EXPECT_EQ(with.conflictFrame, QRectF(0, 10, 10, 10));
    EXPECT_DOUBLE_EQ(with.leftLabelFrame.x(), 10 + 7.5);
    item(id(QStringLiteral("A")))->setConflicts({});
    const RowLabels &without = built(QStringLiteral("A"));
    EXPECT_FALSE(without.conflictShown);
    // The icon is hidden but its width stays reserved, so the label remains at 17.5 and does not
    // jump when a conflict is solved.
    EXPECT_DOUBLE_EQ(without.leftLabelFrame.x(), 10 + 7.5);
}

// A date label names the day and writes the date as the person's locale does.
TEST_F(RowLabelsTest, DateLabelsFollowTheLocale)
{
    buildRows(QStringLiteral("A"));
    // Without the time of day the label is only the day name and the date, which the exact texts
    // below rely on.
    document->projectSettings()->setTimeOfDay(false);
    const struct
    {
        QLocale locale;
        const char *start;
    } cases[] = {
        {QLocale(QLocale::German, QLocale::Germany), "Di. 06.01.26"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "Tue 1/6/26"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        // Declared inside the loop, so it covers both setting the date and reading the label, and
        // is gone before the next case.
        testsupport::ZoneAndLocale locale(c.locale);
        item(id(QStringLiteral("A")))->setStartDateValue(localDate(2026, 1, 6, 9, 0));
        EXPECT_EQ(row(QStringLiteral("A"))->labelText(3).toStdString(), c.start);
    }
}

TEST_F(RowLabelsTest, ContentAndPrefixCodes)
{
    buildRows(QStringLiteral("A,G{x}"));
    document->projectSettings()->setTimeOfDay(false);
    const PGRow *a = row(QStringLiteral("A"));
    // This local name hides the fixture's task() method, which is why the duration check below
    // needs this->task.
    TaskProtocolMTG *task = item(id(QStringLiteral("A")));
    task->setStartDateValue(localDate(2026, 1, 6, 9, 0));
    const QString startDate = a->labelText(3);
    // Qt numbers the days from Monday = 1, so 2 is Tuesday, the weekday of 6 January 2026.
    EXPECT_TRUE(startDate.startsWith(DateLib::locale().dayName(2, QLocale::ShortFormat) + QLatin1Char(' ')))
        << startDate.toStdString();
    EXPECT_TRUE(startDate.endsWith(DateLib::locale().toString(QDate(2026, 1, 6), QLocale::ShortFormat)));
    document->projectSettings()->setTimeOfDay(true);
    // Only the length is compared, so the check holds however the locale writes the time.
    EXPECT_GT(a->labelText(3).size(), startDate.size());
    EXPECT_EQ(a->labelText(1), QStringLiteral("A"));
    EXPECT_TRUE(a->labelText(2).isEmpty());
    EXPECT_EQ(a->labelText(6), this->task(id(QStringLiteral("A")))->durationStringValue());
    // A code with no content, 0 included, gives an empty text and not an error.
    for (quint64 code : {0ull, 9ull, 1000ull})
        EXPECT_TRUE(a->labelText(code).isEmpty()) << code;
    EXPECT_EQ(a->prefixTextFor(1), task->WBSString());
    EXPECT_EQ(a->prefixTextFor(2), QString::number(task->currentPosition()));
    EXPECT_EQ(a->prefixTextFor(3), QString::number(task->uniqueID()));
    EXPECT_TRUE(a->prefixTextFor(4).isEmpty());
}

TEST_F(RowLabelsTest, LabelsAreBuiltOnlyNearTheView)
{
    labels(1, 0, 6);
    QString outline;
    for (int i = 0; i < 60; ++i)
        outline += (i ? QStringLiteral(",t") : QStringLiteral("t")) + QString::number(i);
    buildRows(outline);
    // Building the rows leaves the labels unbuilt; they come only with a refresh.
    for (const PGRow *r : keeper->rows())
        EXPECT_FALSE(r->labelsBuilt());
    keeper->refreshTaskInfoViewsForRect(QRectF(0, 34, 800, 300));
    int built = 0;
    for (const PGRow *r : keeper->rows())
        built += r->labelsBuilt() ? 1 : 0;
    // 300 points of rows plus 200 on either side.
    EXPECT_GE(built, 10);
    // The rectangle ends at 334 and the margin takes it to 534, which is less than 18 rows of 30.
    // The lower limit of 10 is what 300 points hold by themselves.
    EXPECT_LE(built, 18);
    // A print shows the whole chart, so each row gets its labels, wherever the view is.
    keeper->setFramesForInfoViewsForPdfPrint();
    for (const PGRow *r : keeper->rows())
        EXPECT_TRUE(r->labelsBuilt());
}

TEST_F(RowLabelsTest, MoveToTaskButtonAtTheEdgeTowardTheBody)
{
    keeper->hooks().moveToTaskButtonPressed = [](PGRow *) {};
    QRectF view;
    // The hook reads the variable by reference: assigning a new view below is enough, with no
    // further refresh of the row.
    keeper->hooks().visibleRect = [&view] { return view; };
    buildRows(QStringLiteral("A"));
    PGRow *r = row(QStringLiteral("A"));
    r->refreshSideViews();
    const QRectF body = r->clearInfoBodyView();
    // The view lies left of the body: the right-arrow button 0.25 h inside the right edge.
    view = QRectF(body.left() - 500, 0, 300, 400);
    // This view ends at body.left() - 200, and the button's right edge lies 7.5 inside that.
    EXPECT_EQ(r->taskInfoLabelPositions(), quint64(PGRow::kBodyRightOfView));
    EXPECT_TRUE(r->moveToTaskButtonShown());
    EXPECT_FALSE(r->moveToTaskButtonState());
    EXPECT_DOUBLE_EQ(r->moveToTaskButtonFrame().right(), body.left() - 200 - 7.5);
    EXPECT_DOUBLE_EQ(r->moveToTaskButtonFrame().center().y(), 15);
    // Back in view: hidden.
    view = QRectF(body.left() - 10, 0, 300, 400);
    EXPECT_FALSE(r->moveToTaskButtonShown());
    view = QRectF(body.right() + 50, 0, 300, 400);
    // True is the button for a body left of the view. It moves to the view's left edge, again 7.5
    // inside.
    EXPECT_TRUE(r->moveToTaskButtonState());
    EXPECT_DOUBLE_EQ(r->moveToTaskButtonFrame().left(), body.right() + 50 + 7.5);
    // No view (the chart not shown, or a print of it): no button.
    view = QRectF();
    // A null rectangle means that nothing is visible, which must not be taken for a body out of
    // view.
    EXPECT_FALSE(r->moveToTaskButtonShown());
}

// A body wider than the view, with both its ends out of it, is in view: a task's and a summary
// task's alike show no arrow over their bars.
TEST_F(RowLabelsTest, ABodyAcrossTheWholeViewShowsNoButton)
{
    keeper->hooks().moveToTaskButtonPressed = [](PGRow *) {};
    QRectF view;
    keeper->hooks().visibleRect = [&view] { return view; };
    buildRows(QStringLiteral("G{a,b}"));
    for (const QString &name : {QStringLiteral("G"), QStringLiteral("a")}) {
        SCOPED_TRACE(name.toStdString());
        PGRow *r = row(name);
        r->refreshSideViews();
        const QRectF body = r->clearInfoBodyView();
        // The view inside the body is 10 narrower than the body, so the body must be wide enough
        // to leave a real width.
        ASSERT_GT(body.width(), 20.0);
        for (const QRectF &seen : {QRectF(body.right() + 40, 0, 300, 400), QRectF(body.left() + 5, 0, body.width() - 10, 400),
                                   QRectF(body.left() - 400, 0, 300, 400)}) {
            view = seen;
            // The expected value comes from the overlap. Widening the body by 1000 up and down
            // leaves only the horizontal position to decide, whichever row is tested. The views
            // lie right of the body, inside it and left of it, so only the middle one hides the
            // button.
            EXPECT_EQ(r->moveToTaskButtonShown(), !seen.intersects(body.adjusted(0, -1000, 0, 1000)));
        }
        // Back inside the body after being right of it: still in view.
        view = QRectF(body.left() + 5, 0, body.width() - 10, 400);
        EXPECT_EQ(r->taskInfoLabelPositions(), quint64(PGRow::kBodyInView));
    }
}

} // namespace
} // namespace charttest
