#include "EditingFixture.h"

#include "worktime/CalendarDay.h"
#include "worktime/VLCalendar.h"
#include "worktime/VLTimeLines.h"

namespace editingtest {
namespace {

// The document's own working-time lines (08-12, 13-17): an undo keeps them only while what they are
// made of, the calendars, resources and settings, is the same in the restored state.
class UndoWorkingTimeTest : public EditingTest
{
protected:
    void SetUp() override
    {
        setUpWith(true);
        organizer = document->editingOrganizer();
        undo = document->undoManager();
        build(QStringLiteral("A,B,C,D"));
        for (const char *pair : {"AB", "BC", "CD"})
            Relation::createDefaultFrom(id(QString(QLatin1Char(pair[0]))), id(QString(QLatin1Char(pair[1]))),
                                        document.get());
    }
    QStringList dates() const
    {
        QStringList lines;
        for (const char *name : {"A", "B", "C", "D"}) {
            const TaskProtocolMTG *t = project->taskFromID(id(QString::fromLatin1(name)));
            lines << QStringLiteral("%1 %2 %3").arg(QString::fromLatin1(name))
                         .arg(t->startDate()->timeIntervalSinceReferenceDate(), 0, 'f', 0)
                         .arg(t->endDate()->timeIntervalSinceReferenceDate(), 0, 'f', 0);
        }
        return lines;
    }
    void post(const QString &name)
    {
        NotificationCenter::defaultCenter().postNotification(name, QVariant(), document.get());
    }
};

TEST_F(UndoWorkingTimeTest, CalendarChangeIsUndoneWithItsWorkingTime)
{
    const QStringList before = dates();
    // A rest day on the second task's day, as one undoable step; the plan is re-dated on it.
    post(QStringLiteral("UndoManagerAddChanges"));
    const Date secondDay = *project->taskFromID(id(QStringLiteral("B")))->startDate();
    project->projectCalendar()->addRestDay(CalendarDay::fromDate(secondDay));
    document->refreshTimeLines();
    project->reDateAllTasks();
    const QStringList after = dates();
    ASSERT_NE(after, before);

    doUndo();
    EXPECT_EQ(dates(), before);
    project->reDateAllTasks(); // on the working time of the restored calendar
    EXPECT_EQ(dates(), before);
    doRedo();
    EXPECT_EQ(dates(), after);
    project->reDateAllTasks();
    EXPECT_EQ(dates(), after);
}

TEST_F(UndoWorkingTimeTest, EditOutsideTheWorkingTimeKeepsTheLines)
{
    // Lines grown far beyond the first year, as a long plan grows them.
    Task *last = task(id(QStringLiteral("D")));
    last->setDurationWithNumber(8 * 3600.0 * 900);
    const qsizetype grown = project->timeLines()->generalTimeLines().size();
    ASSERT_GT(grown, 700);
    const QStringList before = dates();
    post(QStringLiteral("UndoManagerAddChanges"));
    project->taskFromID(id(QStringLiteral("A")))->setTitle(QStringLiteral("Renamed"));
    doUndo();
    EXPECT_EQ(project->taskFromID(id(QStringLiteral("A")))->title(), QStringLiteral("A"));
    EXPECT_EQ(project->timeLines()->generalTimeLines().size(), grown);
    EXPECT_EQ(project->timeLines()->project(), project);
    project->reDateAllTasks();
    EXPECT_EQ(dates(), before);
}

} // namespace
} // namespace editingtest
