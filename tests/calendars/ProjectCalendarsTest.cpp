/*
 * Drives the project calendars window with drags, clicks, keys and direct calls to its controller,
 * and checks what reaches the project. The window works on copies of the project's calendars: the
 * week and day editors write their edits into the copy when another calendar is selected or OK is
 * clicked, OK then installs the copies in the project, and Cancel drops them. The tests therefore
 * compare two states, the project's and the window's, on either side of the button. The document
 * must outlive the window, and pointers taken from the window go stale when it is reopened.
 */
#include "CalendarFixture.h"

#include "calendars/CalendarsWindowEditors.h"
#include "calendars/ProjectCalendars.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "model/TaskProtocol.h"
#include "ui/controls/AppImages.h"
#include "ui/controls/ButtonCells.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

namespace caltest {
namespace {

// A new document: the standard calendar (the default), the night and 24-hour presets, and the
// calendar of its first resource.
class ProjectCalendarsTest : public CalendarTest
{
protected:
    // The base fixture runs first because it creates the document. The task is there so that its
    // end date can show whether a calendar change re-dated the project.
    void SetUp() override
    {
        CalendarTest::SetUp();
        project = document->project();
        taskID = project->addNewTask(2, -1);
        open();
    }
    // The window was built on a raw pointer to the document, so it goes first.
    // SetAsDefaultMovesTheSchedule calls this and SetUp in mid-test, so the pair must stay
    // repeatable.
    void TearDown() override
    {
        window.reset();
        CalendarTest::TearDown();
    }
    // Also reopens: the new window is built before the assignment destroys the old one, and
    // calendars is then pointed at the new controller.
    void open()
    {
        window = std::make_unique<TQProjectCalendarsWindowController>(document.get());
        window->resize(1200, 700);
        window->show();
        calendars = window->viewController();
    }
    // A drag in the week editor's column of the weekday, from one whole hour to another.
    void drawInWeek(int weekday, int fromHour, int toHour)
    {
        // Adding 0.5 to the index puts x in the middle of the column. The weekday must be in
        // columnsWeekday(), as indexOf gives -1 otherwise.
        TQCWeekTimeLines *week = calendars->weekTimeLines();
        const TQCGridGeometry g = week->gridView()->geometry();
        const int x = int(g.contentRect().x() + g.columnWidth() * (week->columnsWeekday().indexOf(weekday) + 0.5));
        // Both ends lie one pixel below their hour lines, and the editor snaps them back: 18 and
        // 20 end up as 18:00-20:00.
        drag(week, QPoint(x, g.positionOfTime(fromHour, 0) + 1), QPoint(x, g.positionOfTime(toHour, 0) + 1));
    }
    void drawInDay(int fromHour, int toHour)
    {
        // Draws in the day shown at the moment, so the caller picks the exceptions mode and the
        // day first.
        TQCDayTimeLines *day = calendars->timeLineView();
        drag(day, QPoint(150, day->gridView()->positionOfTime(fromHour, 0) + 1),
             QPoint(150, day->gridView()->positionOfTime(toHour, 0) + 1));
    }
    // Selects each block of the shown day and deletes it.
    void deleteDaysBlocks()
    {
        TQCDayTimeLines *day = calendars->timeLineView();
        // The array is read afresh on each pass because the key press removes a block from it. The
        // loop relies on this editor giving up its last block, which leaves a rest day; the week
        // sheet's editor refuses that.
        while (!day->arrayTimePeriod().isEmpty()) {
            TQCTimeLineIntervalView *block = day->arrayTimePeriod().first();
            click(day, block->geometry().center());
            QTest::keyClick(block, Qt::Key_Delete);
        }
    }
    // The project's state that the window must leave alone until OK.
    QString projectState() const
    {
        QStringList lines;
        for (const VLCalendarPtr &calendar : project->calendars())
            lines << QStringLiteral("%1 %2 base=%3 link=%4\n%5")
                         .arg(calendar->uniqueID())
                         .arg(calendar->title())
                         .arg(calendar->isBaseCalendar())
                         .arg(calendar->baseCalendarID() ? QString::number(*calendar->baseCalendarID()) : QStringLiteral("-"))
                         .arg(describe(*calendar));
        // The counters belong to the state: a cancelled window that had used up identifiers would
        // change the numbers of later calendars and resources even with nothing else altered.
        lines << QStringLiteral("default %1 counters %2 %3 resources %4")
                     .arg(project->calendarUID())
                     .arg(project->calendarCurID())
                     .arg(project->resourceCurID())
                     .arg(project->resourceIdentifiers().size());
        return lines.join(QLatin1Char('\n'));
    }
    QStringList rowTexts() const
    {
        QStringList texts;
        for (const TQProjectCalendars::Row &row : calendars->calendarsArray())
            texts << (row.isCalendar() ? QStringLiteral("#%1").arg(row.calendar->uniqueID()) : row.text);
        return texts;
    }
    VLCalendar *resourceCalendar() const
    {
        for (const VLCalendarPtr &calendar : calendars->calendars()) {
            if (!calendar->isBaseCalendar())
                return calendar.get();
        }
        return nullptr;
    }
    // Undo installs a project of its own.
    Date taskEnd() const { return *document->project()->taskFromID(taskID)->endDate(); }
    void ok() { QTest::mouseClick(window->buttonOK(), Qt::LeftButton); }
    void cancel() { QTest::mouseClick(window->buttonCancel(), Qt::LeftButton); }

    // Read once in SetUp. An undo puts another project in the document, so what is checked after
    // one goes through document->project(), as taskEnd does.
    Project *project = nullptr;
    qint64 taskID = 0;
    std::unique_ptr<TQProjectCalendarsWindowController> window;
    TQProjectCalendars *calendars = nullptr;
};

TEST_F(ProjectCalendarsTest, ListsBaseAndResourceCalendarsAndShowsTheFirstBaseCalendar)
{
    const qint64 standard = project->calendarUID();
    const QStringList rows = rowTexts();
    // Asserted before rows are indexed, as a shorter list would be read past its end. Seven rows
    // are two headers, three base calendars, the separator and one resource calendar.
    ASSERT_GE(rows.size(), 7);
    EXPECT_EQ(rows[0], QStringLiteral("Base calendars"));
    EXPECT_EQ(rows[1], QStringLiteral("#%1").arg(standard));
    EXPECT_EQ(rows[4], TQProjectCalendars::kSeparator);
    EXPECT_EQ(rows[5], QStringLiteral("Resources calendars"));
    EXPECT_EQ(rows.size(), 7);
    EXPECT_EQ(calendars->currentCalendar()->uniqueID(), standard);
    // The default calendar cannot go; neither the header nor the separator can be selected.
    EXPECT_FALSE(calendars->buttonMinus()->isEnabled());
    calendars->selectRow(4);
    calendars->selectRow(0);
    EXPECT_EQ(calendars->selectedRow(), 1);
    EXPECT_EQ(calendars->table()->rowHeight(1), 30);
    EXPECT_EQ(calendars->table()->rowHeight(4), 15);
    EXPECT_EQ(calendars->table()->rowHeight(5), 25);
    // The editors edit a copy, never the project's own calendar.
    EXPECT_NE(calendars->currentCalendar(), project->calendarsDictionary().value(standard));
    EXPECT_EQ(calendars->weekTimeLines()->calendar(), calendars->currentCalendar());
}

TEST_F(ProjectCalendarsTest, TheTableDrawsItsRowsInTheirColours)
{
    QTableWidget *table = calendars->table();
    const QImage image = table->viewport()->grab().toImage();
    const QRect selected = table->visualRect(table->model()->index(1, 0));
    EXPECT_EQ(image.pixelColor(selected.x() + 20, selected.y() + 3), QColor(203, 224, 255));
    // The highlight is inset: the row's first pixels stay the table's background.
    EXPECT_EQ(image.pixelColor(selected.x() + 1, selected.center().y()), QColor(Qt::white));
    const QRect separator = table->visualRect(table->model()->index(4, 0));
    EXPECT_EQ(image.pixelColor(separator.x() + 5, separator.center().y()), QColor(Qt::white));
    // The separator is a rule half a point high, on a plain screen and on a sharp one: its ink down the
    // row adds up to half a point of the separator colour (199, 200, 201) over white.
    for (qreal ratio : {1.0, 2.0}) {
        // The image has ratio times as many pixels along each side, while its device pixel ratio
        // keeps painting in points; sample positions below are therefore multiplied by ratio.
        QImage sharp(table->viewport()->size() * ratio, QImage::Format_ARGB32);
        sharp.setDevicePixelRatio(ratio);
        sharp.fill(Qt::white);
        table->viewport()->render(&sharp);
        const int x = int(separator.center().x() * ratio);
        double ink = 0;
        // Each pixel adds its share of the separator colour, a span of 56 on red. At ratio 1 one
        // pixel at half strength reads 227 and gives 28 / 56 = 0.5; at ratio 2 one full pixel
        // gives 1, and 1 / 2 is again 0.5. QRect::bottom() is the last row inside, hence the + 1.
        for (int y = int(separator.top() * ratio); y < int((separator.bottom() + 1) * ratio); ++y)
            ink += (255.0 - sharp.pixelColor(x, y).red()) / (255.0 - 199.0);
        EXPECT_NEAR(ink / ratio, 0.5, 0.1) << ratio;
    }
}

// The add menu names each kind of calendar beside its picture.
TEST_F(ProjectCalendarsTest, TheAddMenuShowsEachKindWithItsPicture)
{
    // The click has to return while the menu is up, or the checks below could not run, so the menu
    // must open without blocking.
    QTest::mouseClick(calendars->buttonAdd(), Qt::LeftButton);
    QMenu *menu = calendars->addCalendarMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    const QList<QAction *> items = menu->actions();
    ASSERT_EQ(items.size(), 2);
    const struct
    {
        const char *title;
        const char *picture;
    } expected[] = {{"Base Calendar", "CalendarsCalendar"}, {"Resource Calendar", "CalendarsResource"}};
    for (int i = 0; i < 2; ++i) {
        const QString picture = QString::fromLatin1(expected[i].picture);
        EXPECT_EQ(items.at(i)->text(), QString::fromLatin1(expected[i].title));
        EXPECT_EQ(items.at(i)->icon().pixmap(AppImages::size(picture), 2.0).toImage().convertToFormat(QImage::Format_ARGB32),
                  AppImages::image(picture).toImage().convertToFormat(QImage::Format_ARGB32))
            << expected[i].title;
    }
    menu->hide();
}

TEST_F(ProjectCalendarsTest, CancelLeavesTheProjectAsItWasAfterEveryKindOfEdit)
{
    const QString before = projectState();
    const Date end = taskEnd();
    const qsizetype steps = undoSteps();

    // The rename and the choice of base calendar fall on the resource calendar, because adding a
    // calendar makes it current. The second call ties the default calendar to a copy, so the
    // removal is tried on another one.
    calendars->addCalendar(TQCalendarsAddMenuCompleted::base);
    calendars->addCalendar(TQCalendarsAddMenuCompleted::base, project->calendarUID());
    calendars->addCalendar(TQCalendarsAddMenuCompleted::resource);
    calendars->renameCurrentCalendar(QStringLiteral("Renamed"));
    calendars->didChangeBaseCalendar(1);
    calendars->selectRow(3);
    calendars->setCurrentAsDefault();
    calendars->selectRow(2);
    calendars->removeSelectedCalendar();
    calendars->selectRow(1);
    drawInWeek(2, 18, 20);
    calendars->setEditMode(CalendarEditMode::exceptions);
    calendars->showDayInEditor(localDate(2026, 3, 4));
    deleteDaysBlocks();
    cancel();

    EXPECT_EQ(projectState(), before);
    EXPECT_EQ(taskEnd(), end);
    EXPECT_EQ(undoSteps(), steps);
}

TEST_F(ProjectCalendarsTest, NewCalendarsTakeIdentifiersFromTheDocumentsCounter)
{
    // The counter holds the next free identifier: the first new calendar takes next, its copy next
    // + 1, and after OK the counter stands at next + 2. The failed copy below uses up no number.
    const qint64 next = project->calendarCurID();
    const qint64 standard = project->calendarUID();
    calendars->addCalendar(TQCalendarsAddMenuCompleted::base);
    VLCalendar *fresh = calendars->currentCalendar();
    EXPECT_EQ(fresh->uniqueID(), next);
    EXPECT_TRUE(fresh->isBaseCalendar());
    EXPECT_EQ(text(*fresh->weekdayIntervals(2)), QStringLiteral("08:00-12:00 13:00-17:00"));
    EXPECT_TRUE(calendars->isRemovable(fresh));

    // A copy derives from its source, which can then no longer go.
    calendars->addCalendar(TQCalendarsAddMenuCompleted::base, fresh->uniqueID());
    VLCalendar *copy = calendars->currentCalendar();
    EXPECT_EQ(copy->uniqueID(), next + 1);
    EXPECT_EQ(copy->baseCalendarID(), std::optional<qint64>(next));
    EXPECT_NE(copy->title(), fresh->title());
    EXPECT_FALSE(calendars->isRemovable(fresh));
    // A copy of a calendar that does not exist adds nothing.
    const size_t count = calendars->calendars().size();
    calendars->addCalendar(TQCalendarsAddMenuCompleted::base, 9999);
    EXPECT_EQ(calendars->calendars().size(), count);

    ok();
    ASSERT_TRUE(project->calendarsDictionary().contains(next));
    ASSERT_TRUE(project->calendarsDictionary().contains(next + 1));
    EXPECT_EQ(project->calendarsDictionary().value(next + 1)->baseCalendarID(), std::optional<qint64>(next));
    EXPECT_EQ(project->calendarCurID(), next + 2);
    EXPECT_EQ(project->calendarUID(), standard);
}

TEST_F(ProjectCalendarsTest, AResourceCalendarComesWithItsResourceOnlyOnOK)
{
    const qsizetype resources = project->resourceIdentifiers().size();
    // Read up front because it foretells the identifier of the resource that OK will create, which
    // is how that resource is found below.
    const qint64 nextResource = project->resourceCurID();
    calendars->addCalendar(TQCalendarsAddMenuCompleted::resource);
    VLCalendar *calendar = calendars->currentCalendar();
    EXPECT_FALSE(calendar->isBaseCalendar());
    EXPECT_EQ(calendars->rowOfCalendar(calendar), calendars->calendarsArray().size() - 1);
    EXPECT_EQ(project->resourceIdentifiers().size(), resources);
    // Its base-calendar section offers every base calendar and shows the default one.
    EXPECT_TRUE(calendars->baseCalendarSection()->isVisibleTo(calendars));
    EXPECT_EQ(calendars->popupSelectBaseCalendar()->count(), calendars->baseCalendars().size());
    EXPECT_EQ(calendars->popupSelectBaseCalendar()->currentIndex(), 0);
    calendars->didChangeBaseCalendar(2);
    // The popup's index counts through baseCalendars(), so entry 2 is the third base calendar.
    // Both identifiers are noted while the window still shows the calendar; after OK the project
    // is searched by number.
    const qint64 linked = calendars->baseCalendars()[2]->uniqueID();
    const qint64 id = calendar->uniqueID();

    const qsizetype steps = undoSteps();
    ok();
    EXPECT_EQ(undoSteps(), steps + 1);
    ASSERT_EQ(project->resourceIdentifiers().size(), resources + 1);
    const ResourceProtocolGSME *resource = project->resourceFromID(nextResource);
    ASSERT_NE(resource, nullptr);
    EXPECT_EQ(resource->calendarID(), std::optional<qint64>(id));
    ASSERT_TRUE(project->calendarsDictionary().contains(id));
    // The new person works by the calendar made here.
    EXPECT_EQ(resource->calendar(), project->calendarsDictionary().value(id));
    EXPECT_EQ(project->calendarsDictionary().value(id)->baseCalendarID(), std::optional<qint64>(linked));
}

TEST_F(ProjectCalendarsTest, RetitleKeepsTheOldTitleForAnEmptyOne)
{
    const QString old = calendars->currentCalendar()->title();
    // A null string and one of blanks are both refused: the old title returns in the calendar and
    // in the table cell, which must not be left showing the rejected text.
    for (const QString &title : {QString(), QStringLiteral("   ")}) {
        calendars->renameCurrentCalendar(title);
        EXPECT_EQ(calendars->currentCalendar()->title(), old);
        EXPECT_EQ(calendars->table()->item(1, 0)->text(), old);
    }
    // Setting the item's text takes the path of an edit made in the cell, unlike the direct calls
    // above.
    calendars->table()->item(1, 0)->setText(QStringLiteral("Office"));
    EXPECT_EQ(calendars->currentCalendar()->title(), QStringLiteral("Office"));
    EXPECT_EQ(project->calendarsDictionary().value(project->calendarUID())->title(), old);
    ok();
    EXPECT_EQ(project->calendarsDictionary().value(project->calendarUID())->title(), QStringLiteral("Office"));
}

TEST_F(ProjectCalendarsTest, RemovingSelectsTheRowAboveAtTheEndOfTheBaseSection)
{
    // Row 3 is the last base calendar, before the separator.
    const qint64 removed = calendars->calendarsArray()[3].calendar->uniqueID();
    calendars->selectRow(3);
    ASSERT_TRUE(calendars->buttonMinus()->isEnabled());
    QTest::mouseClick(calendars->buttonMinus(), Qt::LeftButton);
    EXPECT_EQ(calendars->calendarWithID(removed), nullptr);
    // The row that moved up into position 3 is the separator, which cannot be selected, so the
    // selection falls back to row 2.
    EXPECT_EQ(calendars->selectedRow(), 2);
    // The Delete key removes the selected base calendar; the default calendar and resource calendars stay.
    calendars->selectRow(2);
    const qint64 second = calendars->currentCalendar()->uniqueID();
    QTest::keyClick(calendars->table(), Qt::Key_Delete);
    EXPECT_EQ(calendars->calendarWithID(second), nullptr);
    // By now the default calendar is the one base calendar left, in row 1. The key, then direct
    // removal of that row and of the last row, a resource calendar, must change nothing.
    const size_t count = calendars->calendars().size();
    calendars->selectRow(1);
    QTest::keyClick(calendars->table(), Qt::Key_Delete);
    calendars->removeTableRow(1);
    calendars->removeTableRow(int(calendars->calendarsArray().size()) - 1);
    EXPECT_EQ(calendars->calendars().size(), count);
    EXPECT_TRUE(project->calendarsDictionary().contains(removed));
    ok();
    EXPECT_FALSE(project->calendarsDictionary().contains(removed));
    EXPECT_FALSE(project->calendarsDictionary().contains(second));
}

// OK writes back the week and the shown day, installs the calendars and re-dates once, as one step.
TEST_F(ProjectCalendarsTest, OKInstallsTheEditorsEditsAndRedatesOnce)
{
    const Date end = taskEnd();
    ASSERT_EQ(end, localDate(2026, 3, 3, 17, 0));
    // Wednesday starts at 06:00 in the week editor.
    drawInWeek(4, 6, 8);
    // Tuesday 3 March made a rest day in the day editor.
    calendars->setEditMode(CalendarEditMode::exceptions);
    calendars->showDayInEditor(localDate(2026, 3, 3));
    deleteDaysBlocks();
    // The copy changed, the project's calendar not yet.
    EXPECT_FALSE(calendar().isRestDay(CalendarDay{2026, 3, 3}));
    EXPECT_EQ(text(calendar().workingPlanCalendar().value(4)), QStringLiteral("08:00-12:00 13:00-17:00"));

    // The log starts after the edits, so it counts the posts made by OK alone. Edits from two
    // editors still bring one reload and one undo step.
    PostLog log({QStringLiteral("ReloadAllInGanttView")});
    const qsizetype steps = undoSteps();
    ok();
    EXPECT_EQ(log.posts.size(), 1);
    EXPECT_EQ(undoSteps(), steps + 1);
    // The drawn 06:00-08:00 touches the block that starts at 08:00, and the two are stored as one
    // interval.
    EXPECT_EQ(text(calendar().workingPlanCalendar().value(4)), QStringLiteral("06:00-12:00 13:00-17:00"));
    EXPECT_TRUE(calendar().isRestDay(CalendarDay{2026, 3, 3}));
    // Eight hours from Wednesday 06:00: six in the morning, two after the break.
    EXPECT_EQ(taskEnd(), localDate(2026, 3, 4, 15, 0));
    document->undoManager()->undo();
    EXPECT_EQ(taskEnd(), end);
}

TEST_F(ProjectCalendarsTest, TheDayEditorWritesItsDayBackBeforeShowingAnotherCalendar)
{
    calendars->setEditMode(CalendarEditMode::exceptions);
    calendars->showDayInEditor(localDate(2026, 3, 4));
    VLCalendar *first = calendars->currentCalendar();
    drawInDay(18, 20);
    // Selecting the second calendar is what triggers the write. The stored exception lists the
    // day's full hours and not just the new block, since it stands in for the weekday's plan on
    // that date.
    calendars->selectRow(2);
    const auto stored = first->exceptionIntervalsForDay(CalendarDay{2026, 3, 4});
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(text(*stored), QStringLiteral("08:00-12:00 13:00-17:00 18:00-20:00"));
    EXPECT_FALSE(calendars->currentCalendar()->exceptionIntervalsForDay(CalendarDay{2026, 3, 4}).has_value());
    EXPECT_EQ(calendars->timeLineView()->calendar(), calendars->currentCalendar());
}

TEST_F(ProjectCalendarsTest, TheWeekEditorWritesItsEditsBackBeforeShowingAnotherCalendar)
{
    VLCalendar *first = calendars->currentCalendar();
    drawInWeek(2, 18, 20);
    calendars->selectRow(2);
    EXPECT_EQ(text(first->workingPlanCalendar().value(2)), QStringLiteral("08:00-12:00 13:00-17:00 18:00-20:00"));
    EXPECT_EQ(calendars->weekTimeLines()->calendar(), calendars->currentCalendar());
}

// The project schedules on the settings' calendar: "set default" must move it there, even when the
// settings hold an object of their own under the default identifier, as after a reopen.
TEST_F(ProjectCalendarsTest, SetAsDefaultMovesTheSchedule)
{
    for (bool separateSettingsCalendar : {false, true}) {
        SCOPED_TRACE(separateSettingsCalendar);
        // GoogleTest has already run SetUp and will run TearDown at the end; this pair in between
        // gives both passes a new document, without the default set by the pass before.
        TearDown();
        SetUp();
        if (separateSettingsCalendar) {
            // The settings now hold an object apart from the one in the project's calendars; the
            // window is opened again below to start from this arrangement.
            VLCalendarPtr twin = calendar().copy();
            project->setCalendarCurID(project->calendarCurID() - 1);
            settings->setCalendar(twin);
        }
        open();
        // The 24-hour preset: the two-day task (16 working hours) starts at midnight and ends at 16:00.
        VLCalendar *allDay = nullptr;
        for (VLCalendar *base : calendars->baseCalendars()) {
            // The preset is found by its hours, not by title or row. Weekday 1 is Sunday, and
            // value_or turns a day without hours into an empty list, which does not match.
            if (text(base->weekdayIntervals(1).value_or(TimeIntervalList())) == QStringLiteral("00:00-24:00"))
                allDay = base;
        }
        ASSERT_NE(allDay, nullptr);
        const qint64 id = allDay->uniqueID();
        calendars->selectRow(calendars->rowOfCalendar(allDay));
        calendars->setCurrentAsDefault();
        EXPECT_EQ(calendars->defaultCalendarID(), id);
        EXPECT_FALSE(calendars->buttonMinus()->isEnabled());
        PostLog log({QStringLiteral("ReloadAllInGanttView")});
        ok();
        EXPECT_EQ(log.posts.size(), 1);
        EXPECT_EQ(project->calendarUID(), id);
        // The settings and the project must share one object after OK, in both passes. On the
        // standard calendar the task ends at 17:00, so 16:00 shows that the dates were reckoned
        // anew.
        EXPECT_EQ(settings->calendar().get(), project->calendarsDictionary().value(id));
        EXPECT_EQ(taskEnd(), localDate(2026, 3, 3, 16, 0));
    }
}

} // namespace
} // namespace caltest
