// Work and material resources: defaults, clamped setters and steppers, kind changes, renaming, removal.
#include "ResourceFixture.h"

#include "model/ProjectSettings.h"
#include "platform/Localized.h"
#include "worktime/VLCalendar.h"
#include "worktime/VLTimeLines.h"

namespace restest {
namespace {

// Checks work resources (Staff) and materials (Materials) against a live project: defaults,
// bounds, texts, notifications, stored records, change of kind, calendars and removal. A typical
// test edits a resource, then reads it back together with what the edit reaches, such as tasks,
// the project's tables or the posts. After a change of kind or a removal, the resource is looked
// up again by its id, because the earlier pointer no longer stands for it. A person holds a
// calendar id, which has to be linked to a project before it leads to a calendar.
TEST_F(ResourceTest, NewResourcesTakeTheirDefaults)
{
    // Fixes the next id at 4. The three resources made below move the counter on to 7, although
    // none of them is added to the project.
    project->setResourceCurID(4);
    auto person = Staff::initWithDefaultsAndTitle(QString(), document.get());
    auto cement = Materials::initWithDefaultsAndTitle(QString(), document.get());
    auto named = Staff::initWithDefaultsAndTitle(QStringLiteral("Ann"), document.get());
    const QString word = TQLocalized::string(QStringLiteral("Resource"));

    EXPECT_EQ(person->uniqueID(), 4);
    // A person's default title carries the id plus one (4 gives 5), a material's the id itself (5
    // gives 5), so the two titles read the same here.
    EXPECT_EQ(person->title(), word + QStringLiteral(" 5"));
    EXPECT_EQ(cement->uniqueID(), 5);
    EXPECT_EQ(cement->title(), word + QStringLiteral(" 5"));
    EXPECT_EQ(named->title(), QStringLiteral("Ann"));
    EXPECT_EQ(project->resourceCurID(), 7);

    EXPECT_EQ(person->unit(), 100.0);
    EXPECT_EQ(person->productivity(), 100.0);
    // A null QString is also empty, so isEmpty() alone could not tell the kinds apart: a person
    // starts with null notes, a material with empty notes that are not null.
    EXPECT_TRUE(person->notes().isNull());
    EXPECT_EQ(cement->unit(), 0.0);
    EXPECT_FALSE(cement->notes().isNull());
    EXPECT_TRUE(cement->notes().isEmpty());
    EXPECT_TRUE(cement->periodsForVisualDiagram().periods().isEmpty());
}

TEST_F(ResourceTest, NewResourceGetsItsOwnCalendar)
{
    const qint64 id = project->addResource();
    const std::optional<qint64> calendarID = staff(id)->calendarID();
    ASSERT_TRUE(calendarID.has_value());
    // value() gives a null pointer for an id the project does not hold, which the next line
    // catches before the calendar is used.
    VLCalendar *calendar = project->calendarsDictionary().value(*calendarID);
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->title(), staff(id)->title());
    EXPECT_EQ(project->resourcesOrder().last(), id);
    // The person works by it: it is what the scheduling reads.
    EXPECT_EQ(staff(id)->calendar(), calendar);
    EXPECT_EQ(staff(id)->workingCalendar(), calendar);

    // The calendar bears the person's name, so renaming the person must rename it too.
    staff(id)->setTitle(QStringLiteral("Carol"));
    EXPECT_EQ(calendar->title(), QStringLiteral("Carol"));

    // The calendar goes with its person. The id was copied beforehand and can still be looked up,
    // whereas the calendar pointer must not be followed from here on.
    project->removeResource(id);
    EXPECT_FALSE(project->calendarsDictionary().contains(*calendarID));
}

// A day off on a person's calendar makes the working-time lines cut their days at it; removing the
// person takes the calendar out of them too, so that no later growth of the lines reads it.
TEST_F(ResourceTest, RemovingAPersonWithADayOffTakesTheirCalendarOutOfTheWorkingTime)
{
    setUpWith(true);
    Staff *person = addStaff();
    VLCalendar *days = person->workingCalendar();
    // The day off must land on a calendar of the person's own. On the project calendar it would
    // concern everyone, and removing the person would prove nothing.
    ASSERT_NE(days, project->projectCalendar());
    days->addRestDay(CalendarDay::fromDate(localDate(2026, 1, 6, 12, 0)));
    // Adding the rest day is followed by this announcement, and the lines must then list the
    // calendar. Without that being asserted, the last check could pass with the calendar never
    // having been there.
    document->projectSettings()->calendarWasChanged(days);
    ASSERT_TRUE(project->timeLines()->allCalendars().contains(days));
    project->removeResource(person->uniqueID());
    // The pointer is only compared here, not followed, so the check holds even if the calendar no
    // longer exists.
    EXPECT_FALSE(project->timeLines()->allCalendars().contains(days));
}

// Each setter bounds its value; each stepper goes through its setter.
TEST_F(ResourceTest, SettersAndSteppersKeepTheirBounds)
{
    struct Case
    {
        const char *name;
        std::function<void(Staff &)> edit;
        std::function<double(const Staff &)> read;
        double expected;
    };
    // A setter given units or productivity below its range jumps to the top: -5 units give 9999
    // and a productivity of 0.5 gives 999. The steppers must therefore stop at 1 before they call
    // the setter; 3 less 5 passed on as -2 would come out as 999 instead of 1. Units of 0 can be
    // set directly but not reached by a step. Costs have no such jump: below zero they become 0,
    // and above the range they become the cap.
    const Case cases[] = {
        {"units above the top stay", [](Staff &s) { s.unit(9999); s.addUnits(1); }, [](const Staff &s) { return s.unit(); }, 9999},
        {"units near the top stop there", [](Staff &s) { s.unit(9995); s.addUnits(10); }, [](const Staff &s) { return s.unit(); }, 9999},
        {"units at one stay", [](Staff &s) { s.unit(1); s.minusUnits(1); }, [](const Staff &s) { return s.unit(); }, 1},
        {"units step down", [](Staff &s) { s.unit(50); s.minusUnits(20); }, [](const Staff &s) { return s.unit(); }, 30},
        {"negative units become the top", [](Staff &s) { s.unit(-5); }, [](const Staff &s) { return s.unit(); }, 9999},
        {"units of zero are kept", [](Staff &s) { s.unit(0); }, [](const Staff &s) { return s.unit(); }, 0},
        {"productivity below one becomes the top", [](Staff &s) { s.productivity(0.5); }, [](const Staff &s) { return s.productivity(); }, 999},
        {"productivity steps up to the top", [](Staff &s) { s.productivity(995); s.addEfficiency(10); }, [](const Staff &s) { return s.productivity(); }, 999},
        {"productivity steps down to one", [](Staff &s) { s.productivity(3); s.minusEfficiency(5); }, [](const Staff &s) { return s.productivity(); }, 1},
        {"cost per use steps to zero", [](Staff &s) { s.costToUse(0.5); s.minusCostUse(1); }, [](const Staff &s) { return s.costToUse(); }, 0},
        {"cost per use is capped", [](Staff &s) { s.costToUse(999999998); s.addCostUse(5); }, [](const Staff &s) { return s.costToUse(); }, 999999999.99},
        {"cost per hour is capped", [](Staff &s) { s.costPerHour(999999); s.addCostHour(5); }, [](const Staff &s) { return s.costPerHour(); }, 999999.99},
        {"cost per hour steps to zero", [](Staff &s) { s.costPerHour(3); s.minusCostHour(7); }, [](const Staff &s) { return s.costPerHour(); }, 0},
        {"a negative cost becomes zero", [](Staff &s) { s.costPerHour(-12); }, [](const Staff &s) { return s.costPerHour(); }, 0},
    };
    for (const Case &c : cases) {
        // Each row edits a person of its own, so no row depends on values set by another.
        Staff *person = addStaff();
        c.edit(*person);
        EXPECT_DOUBLE_EQ(c.read(*person), c.expected) << c.name;
    }
}

TEST_F(ResourceTest, MaterialSteppersKeepTheirBounds)
{
    Materials *cement = addMaterial();
    // 999999999 is the most a step can reach, so adding 1 leaves it there. At the other end a step
    // stops at 1, though the setter takes lower numbers.
    cement->unit(999999999);
    cement->addUnits(1);
    EXPECT_EQ(cement->unit(), 999999999);
    cement->unit(1);
    cement->minusUnits(1);
    EXPECT_EQ(cement->unit(), 1);
    cement->unit(-3); // a material's quantity is stored as given
    EXPECT_EQ(cement->unit(), -3);
    // Unlike the quantity, a material's cost per use is still held at zero or above.
    cement->costToUse(-1);
    EXPECT_EQ(cement->costToUse(), 0);
}

TEST_F(ResourceTest, SettersAskForAnUndoSnapshotFirst)
{
    Staff *person = staff(0);
    NotificationRecorder recorder(document.get(), {QStringLiteral("UndoManagerAddChanges"), QStringLiteral("ChangeResource"),
                                                   QStringLiteral("ReloadAllRowsInGanttView")});
    // The undo request must be posted before the colour changes, or the snapshot would already
    // hold the new one. The recorder keeps the order of the posts and writes an id after a colon
    // where there is one.
    person->color(QColor(Qt::red));
    EXPECT_EQ(recorder.posts, (QStringList{QStringLiteral("UndoManagerAddChanges"), QStringLiteral("ChangeResource:0"),
                                           QStringLiteral("ReloadAllRowsInGanttView")}));
}

TEST_F(ResourceTest, TextsUseTheSharedNumberStyle)
{
    Staff *person = staff(0);
    person->unit(1500);
    EXPECT_EQ(person->unitStringValue(), QStringLiteral("1 500%"));
    EXPECT_EQ(person->productivityStringValue(), QStringLiteral("100%"));
    Materials *cement = addMaterial();
    // A material shows the sum of its assigned quantities, so the number comes in through a task's
    // assignment and not through the unit setter.
    Task *t = task(0);
    t->addResourceWithID(cement->uniqueID());
    t->setAssignment(12345, cement->uniqueID());
    EXPECT_EQ(cement->unitStringValue(), QStringLiteral("12 345"));

    // Costs in the project currency of the settings.
    document->projectSettings()->setCurrency(Currency(QStringLiteral("JPY")));
    person->costToUse(1234.5);
    // The expected text is made by the same Currency call, and the check below pins the rounding
    // apart from it: with no decimals, 1234.5 becomes 1235.
    const QString cost = person->costToUseStringValue();
    EXPECT_EQ(cost, Currency(QStringLiteral("JPY")).stringLikeCostFromDouble(1234.5));
    EXPECT_TRUE(cost.contains(QStringLiteral("1 235"))) << cost.toStdString(); // no minor unit for yen
}

TEST_F(ResourceTest, KindChangeConvertsTheAssignments)
{
    Staff *person = staff(0);
    Task *t = task(0);
    t->addResourceWithID(0);
    t->setAssignment(50, 0);

    // Changing the kind puts an object of another class under the same id, so everything below
    // goes through material(0) or staff(0) and not through the pointer taken before.
    project->transformResource(0, ResourceProtocolGSME::kMaterialResource);
    ASSERT_NE(material(0), nullptr);
    // A person's share is a percentage and a material's a plain quantity, so 50 becomes 50 / 100 =
    // 0.5.
    EXPECT_EQ(t->resources().value(0), 0.5);
    EXPECT_EQ(material(0)->unit(), 0.5); // summed again by the reload
    // The new object takes over the list of tasks; without it the reload would have no quantities
    // to sum.
    EXPECT_EQ(material(0)->tasks(), QSet<qint64>{t->uniqueID()});

    // The way back does not restore the old share: the quantity 0.5 becomes a full 100, not 50.
    project->transformResource(0, ResourceProtocolGSME::kWorkResource);
    ASSERT_NE(staff(0), nullptr);
    EXPECT_EQ(t->resources().value(0), 100.0);
    EXPECT_EQ(staff(0)->unit(), 100.0);
    (void)person;
    // A person again, who works by the calendar the project kept under the person's number.
    ASSERT_TRUE(staff(0)->calendarID());
    EXPECT_EQ(staff(0)->calendar(), project->calendarsDictionary().value(*staff(0)->calendarID()));
    EXPECT_NE(staff(0)->calendar(), nullptr);
}

TEST_F(ResourceTest, KindChangeToTheSameOrAnUnknownKindChangesNothing)
{
    // The kind the resource already has, then two numbers that name no kind.
    for (int kind : {int(ResourceProtocolGSME::kWorkResource), 0, 3}) {
        NotificationRecorder recorder(document.get(), {QStringLiteral("UndoManagerAddProjectToBuffer"),
                                                       QStringLiteral("UndoManagerCleanBuffer"), QStringLiteral("ChangeResource")});
        project->transformResource(0, kind);
        // The undo buffer is filled and then cleaned even when nothing is converted, so these two
        // posts are expected. What must be missing is ChangeResource.
        EXPECT_EQ(recorder.posts, (QStringList{QStringLiteral("UndoManagerAddProjectToBuffer"),
                                               QStringLiteral("UndoManagerCleanBuffer")}))
            << kind;
        EXPECT_NE(staff(0), nullptr);
    }
}

TEST_F(ResourceTest, RenamingAnnouncesToTheAssignedTasks)
{
    Task *t = task(0);
    t->addResourceWithID(0);
    Staff *person = staff(0);
    {
        // The block ends this recorder before the next one starts. Setting the title it already
        // has must post nothing.
        NotificationRecorder recorder(document.get(), {QStringLiteral("ChangeResource"), QStringLiteral("RefreshSideInfoViews")});
        person->setTitle(person->title());
        EXPECT_TRUE(recorder.posts.isEmpty());
    }
    NotificationRecorder recorder(document.get(), {QStringLiteral("ChangeResource"), QStringLiteral("RefreshSideInfoViews")});
    person->setTitle(QStringLiteral("Ann"));
    EXPECT_EQ(person->title(), QStringLiteral("Ann"));
    // The resource announces itself first, then the task that uses it is refreshed under the
    // task's own id.
    EXPECT_EQ(recorder.posts, (QStringList{QStringLiteral("ChangeResource:0"),
                                           QStringLiteral("RefreshSideInfoViews:%1").arg(t->uniqueID())}));
}

TEST_F(ResourceTest, StoredRecordKeepsWholeUnits)
{
    ResourceRecordValues record;
    record.uniqueID = 7;
    record.title = QStringLiteral("Bob");
    // Stored fractions are cut off, not rounded: 37.8 gives 37 and 80.6 gives 80.
    record.unit = 37.8;
    record.productivity = 80.6;
    record.tasks = {0, 3};
    auto person = Staff::initWithFactoryObject(record, document.get());
    EXPECT_EQ(person->unit(), 37.0);
    EXPECT_EQ(person->productivity(), 80.0);
    EXPECT_EQ(person->tasks(), (QSet<qint64>{0, 3}));
    // The uses are the number of task ids in the record, here two.
    EXPECT_EQ(person->totalUses(), 2);
}

TEST_F(ResourceTest, StoredWorkResourceKeepsOrGetsItsCalendar)
{
    const qint64 known = *staff(0)->calendarID();
    ResourceRecordValues record;
    record.uniqueID = 8;
    record.calendarID = known;
    auto kept = Staff::initWithFactoryObject(record, document.get());
    // Not yet taken over by a project: it follows the project calendar.
    EXPECT_EQ(kept->calendar(), nullptr);
    EXPECT_EQ(kept->workingCalendar(), project->projectCalendar());
    // Linking turns the stored id into a calendar. The project holds this id, so it is kept and
    // the person leaves the project calendar for it.
    kept->linkCalendar(project);
    EXPECT_EQ(kept->calendarID(), known);
    EXPECT_EQ(kept->calendar(), project->calendarsDictionary().value(known));

    // The count before the next record is read, to show that building the person adds no calendar
    // and that linking adds exactly one.
    const size_t calendars = project->calendars().size();
    // An id the project does not hold. The person keeps it as stored until linking replaces it
    // with the id of a newly made calendar.
    record.calendarID = 4242;
    auto linked = Staff::initWithFactoryObject(record, document.get());
    EXPECT_EQ(linked->calendarID(), 4242);
    EXPECT_EQ(project->calendars().size(), calendars);
    linked->linkCalendar(project);
    const std::optional<qint64> made = linked->calendarID();
    ASSERT_TRUE(made.has_value());
    EXPECT_NE(*made, 4242);
    EXPECT_TRUE(project->calendarsDictionary().contains(*made));
    EXPECT_EQ(project->calendars().size(), calendars + 1);
    EXPECT_EQ(linked->calendar(), project->calendarsDictionary().value(*made));
    // A calendar the project lets go is no longer the person's.
    project->removeCalendar(project->calendarsDictionary().value(*made));
    EXPECT_EQ(linked->calendar(), nullptr);
    EXPECT_EQ(linked->workingCalendar(), project->projectCalendar());

    // A material keeps what was stored.
    EXPECT_EQ(Materials::initWithFactoryObject(record, document.get())->calendarID(), 4242);
}

// An undo step rebuilds a project while the document still holds the present one: the calendar a
// stored person gets belongs to, and is counted by, the rebuilt project.
TEST_F(ResourceTest, RebuiltProjectGivesItsPeopleTheirCalendars)
{
    // Taken before the rebuild, to show afterwards that the present project has gained no calendar
    // and that its counter has not gone back.
    const size_t presentCalendars = project->calendars().size();
    const qint64 presentCounter = project->calendarCurID();
    ProjectContents contents;
    // The rebuilt project numbers its calendars from 40. Dora's stored 77 matches none of its
    // calendars, so she has to be given a new one.
    contents.calendarCurID = 40;
    contents.resourceCurID = 3;
    ResourceRecordValues record;
    record.uniqueID = 2;
    record.title = QStringLiteral("Dora");
    record.calendarID = 77;
    contents.resources.push_back(Staff::initWithFactoryObject(record, document.get()));
    // initWithContents returns a plain pointer, which the test owns, as the document does not take
    // this project over.
    std::unique_ptr<Project> rebuilt(Project::initWithContents(std::move(contents), document.get()));
    // The premise of the test: anything that asked the document for its project would reach the
    // wrong one here.
    ASSERT_EQ(document->project(), project);

    const auto *dora = dynamic_cast<const Staff *>(rebuilt->resourceFromID(2));
    ASSERT_NE(dora, nullptr);
    ASSERT_TRUE(dora->calendarID().has_value());
    VLCalendar *calendar = rebuilt->calendarsDictionary().value(*dora->calendarID());
    ASSERT_NE(calendar, nullptr);
    EXPECT_EQ(calendar->title(), QStringLiteral("Dora"));
    // Dora works by the rebuilt project's calendar, though the document still holds the present one.
    EXPECT_EQ(dora->calendar(), calendar);
    // The new id comes from the rebuilt project's counter, so it is at least 40. The counter must
    // then stand above it, or the next calendar would get the same id.
    EXPECT_GE(*dora->calendarID(), 40);
    EXPECT_GT(rebuilt->calendarCurID(), *dora->calendarID());
    EXPECT_EQ(project->calendars().size(), presentCalendars);
    EXPECT_GE(project->calendarCurID(), presentCounter);
}

TEST_F(ResourceTest, KillSelfWithoutTasksStillLeavesTheProject)
{
    Staff *person = addStaff();
    // Copied first, because the person must not be used once killSelf has taken it out of the
    // project.
    const qint64 id = person->uniqueID();
    person->killSelf();
    EXPECT_EQ(project->resourceFromID(id), nullptr);
    EXPECT_FALSE(project->resourcesOrder().contains(id));
}

// The project's removal and the resource's teardown call each other; the resource must be released
// from its tasks and leave the project exactly once.
TEST_F(ResourceTest, RemovingAnAssignedResourceReleasesItsTasks)
{
    Task *first = task(0);
    Task *second = taskOnDays(2, 1);
    // Only the id is kept, since the checks after the removal must not touch the material itself.
    const qint64 cement = addMaterial()->uniqueID();
    // Both tasks get a person and a material, so each removal has to release two tasks, and the
    // first must leave the other resource's assignments in order.
    for (Task *t : {first, second}) {
        t->addResourceWithID(0);
        t->addResourceWithID(cement);
    }
    project->removeResource(0);
    project->removeResource(cement);
    EXPECT_EQ(project->resourceFromID(0), nullptr);
    EXPECT_EQ(project->resourceFromID(cement), nullptr);
    for (Task *t : {first, second}) {
        EXPECT_TRUE(t->resources().isEmpty());
        // A task keeps its resources in a table and also in an ordered list; an id left in either
        // would point to a resource that is gone.
        EXPECT_TRUE(t->orderResources().isEmpty());
        // With nobody assigned, no share stretches or shortens the task, so its duration equals
        // its effort again.
        EXPECT_EQ(t->duration(), t->effort());
    }
    EXPECT_TRUE(project->resourcesOrder().isEmpty());
}

} // namespace
} // namespace restest
