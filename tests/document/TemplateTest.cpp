/*
 * Drives TemplateManager against a throwaway folder: its constructor writes the built-in packages
 * there, and the tests then list, open, save, rename and copy them and compare the files on disk
 * with what the manager reports. Opening depends on the current day, so tests that check dates fix
 * the clock first. The built-in tables from builtInTemplateItems serve as the expected values for
 * the plans made from them. Failure cases, such as bad names, taken names and a full disk, are
 * checked both by the returned result and by what is left in the folder.
 */
#include "PackageTestSupport.h"

#include "document/TemplateManager.h"
#include "platform/DateLib.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"
#include "testsupport/FullDisk.h"
#include "testsupport/TestSupport.h"
#include "worktime/VLCalendar.h"

#include <cstring>

using namespace packagetest;

namespace {

class TemplateTest : public ::testing::Test
{
protected:
    // The test clock is set through a free function and would stay set for the next test. TearDown
    // also runs after a failed ASSERT, so the clock is dropped on that path too.
    void TearDown() override { setDateClockForTesting(std::nullopt); }
    QTemporaryDir dir;
    // This only names a path. The folder itself does not exist until a test creates something
    // there, so a TemplateManager starts as on a first run.
    QString support() const { return dir.filePath("Velmora"); }
};

// Phases and milestones are tasks too, told apart by taskType, so allTasks() has to be filtered to
// count one kind.
int countOfKind(const Project &project, int kind)
{
    int count = 0;
    for (const auto &[id, task] : project.allTasks())
        count += task->taskType() == kind ? 1 : 0;
    return count;
}

} // namespace

TEST_F(TemplateTest, StartWritesTheBuiltInTemplatesIntoANewFolder)
{
    // Without this check, files found later might not have come from the constructor below.
    ASSERT_FALSE(QFileInfo::exists(support()));
    TemplateManager manager(support());
    EXPECT_EQ(manager.urlTemplateDirectory(), support() + "/Template");
    // The list is compared in order, and its names carry the .vpj ending. allDefaultTemplates()
    // gives them without it, which is why the loop adds the ending itself.
    EXPECT_EQ(manager.allTemplates(), (QStringList{"Cycle Six Sigma.vpj", "Software Development.vpj"}));
    for (const QString &name : TemplateManager::allDefaultTemplates()) {
        SCOPED_TRACE(name.toStdString());
        // The whole file list is compared, so a stray extra file in a package fails as well as a
        // missing one.
        const QStringList files = filesBelow(support() + "/Template/" + name + ".vpj");
        EXPECT_EQ(files, (QStringList{"Project.vbin", "Settings.vbin"}));
    }
    // A user's edit of a built-in is overwritten at the next start.
    const QString settings = support() + "/Template/Software Development.vpj/Settings.vbin";
    // Read before the edit, to be compared byte for byte after the second start. This also
    // requires that building the same template twice gives identical bytes.
    const QByteArray original = ziptest::readFile(settings);
    ziptest::writeFile(settings, "edited");
    // The constructor does the writing, so a second manager on the same folder stands in for the
    // next start.
    TemplateManager again(support());
    EXPECT_EQ(ziptest::readFile(settings), original);
}

TEST_F(TemplateTest, BuiltInPlansHavePhasesTasksMilestonesAndRelations)
{
    for (const QString &name : TemplateManager::allDefaultTemplates()) {
        SCOPED_TRACE(name.toStdString());
        auto document = TemplateManager::buildBuiltInTemplate(name);
        ASSERT_NE(document, nullptr);
        const Project &project = *document->project();
        const QList<TemplateItem> items = TemplateManager::builtInTemplateItems(name);
        // One task per table row: phases and milestones count as rows as well. The cast is there
        // because allTasks() has an unsigned size and QList a signed one.
        EXPECT_EQ(project.allTasks().size(), size_t(items.size()));
        // Lower bounds, not exact counts, so rows can be added to the tables without touching this
        // test.
        EXPECT_GE(countOfKind(project, kGroupKind), 4);
        EXPECT_GE(countOfKind(project, kMileStoneKind), 1);
        EXPECT_GE(countOfKind(project, kTaskKind), 8);
        // Each predecessor entry must become one relation. A row with two predecessors adds 2
        // here, so a relation that is dropped or made twice shows up as a different total.
        int relations = 0;
        for (const TemplateItem &item : items)
            relations += item.predecessors.size();
        EXPECT_EQ(project.allRelations().size(), size_t(relations));
        // Filling the plan changes the document many times, yet the result has to come out as
        // unedited.
        EXPECT_FALSE(document->isDocumentEdited());
        // Each relation runs forward in the table, so the plan is free of loops.
        for (int i = 0; i < items.size(); ++i) {
            // Strictly less also rules out a row that names itself: row 5 may list rows 0 to 4 but
            // not 5.
            for (int predecessor : items.at(i).predecessors)
                EXPECT_LT(predecessor, i);
        }
    }
    EXPECT_EQ(TemplateManager::buildBuiltInTemplate(QStringLiteral("Nothing")), nullptr);
}

TEST_F(TemplateTest, OpenedTemplateStartsTodayAndIsUntitledAndClean)
{
    TemplateManager manager(support());
    // Forward plan, a working Wednesday afternoon: today at the first working moment.
    setDateClockForTesting(testsupport::localDate(2026, 3, 11, 14, 30));
    QString error;
    auto document = manager.openTemplate(QStringLiteral("Software Development.vpj"), &error);
    ASSERT_NE(document, nullptr) << error.toStdString();
    // The clock says 14:30 but the plan starts at 08:00 the same day: only the day is taken from
    // the clock, and the hour comes from the working time.
    EXPECT_EQ(document->project()->startDate(), testsupport::localDate(2026, 3, 11, 8));
    // The opened plan must not keep the template's path, or saving it would overwrite the
    // template. With no path of its own, the plain save below has to fail.
    EXPECT_TRUE(document->fileURL().isEmpty());
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_TRUE(document->initWithTemplate());
    QString unsaved;
    EXPECT_FALSE(document->saveDocument(&unsaved));

    // A Saturday has no working time: the calendar's default start.
    setDateClockForTesting(testsupport::localDate(2026, 3, 14, 11));
    auto weekend = manager.openTemplate(QStringLiteral("Software Development.vpj"));
    ASSERT_NE(weekend, nullptr);
    // The expected value comes from the opened plan's own calendar, so this holds whatever default
    // start that calendar gives.
    EXPECT_EQ(weekend->project()->startDate(), weekend->projectSettings()->calendar()->defaultStartDateForProject());
    // Guards the check above: if the default start happened to be Saturday at 08:00, the weekend
    // case could not be told from the working-day case.
    EXPECT_NE(weekend->project()->startDate(), testsupport::localDate(2026, 3, 14, 8));

    // This path leads to a template that does exist, so the refusal must come from the form of the
    // name and not from a missing file. The next line covers the missing file.
    EXPECT_EQ(manager.openTemplate(QStringLiteral("../Template/Software Development.vpj")), nullptr);
    EXPECT_EQ(manager.openTemplate(QStringLiteral("Missing.vpj")), nullptr);
}

TEST_F(TemplateTest, BackwardTemplateEndsAtTheEndOfTodaysWork)
{
    TemplateManager manager(support());
    auto source = VLDocument::initWithType(VLDocument::nativeTypeName());
    // Here 1 means planning backward from the end date. It is set before saving so that the
    // template carries it, and it is checked again after opening.
    source->project()->direction(1);
    // The name is given without an ending and the template is opened as "Backward.vpj":
    // saveTemplate adds the extension.
    ASSERT_TRUE(manager.saveTemplate(QStringLiteral("Backward"), source.get()));
    setDateClockForTesting(testsupport::localDate(2026, 3, 11, 9, 15));
    auto document = manager.openTemplate(QStringLiteral("Backward.vpj"));
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->project()->direction(), 1u);
    // A backward plan is anchored at its end, so 09:15 on the clock gives 17:00 that day, the
    // close of work, where a forward plan would get 08:00.
    EXPECT_EQ(document->project()->endDate(), testsupport::localDate(2026, 3, 11, 17));
}

TEST_F(TemplateTest, TypedNamesStayInTheFolderAndNeverTakeABuiltInName)
{
    TemplateManager manager(support());
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    // One typed name, whether it may be saved, and the file name it is stored under. The stored
    // name is empty for refused rows and is not looked at there.
    struct Case
    {
        const char *typed;
        bool saved;
        const char *stored;
    };
    // The rows run in order against one folder, and the last depends on the one before it.
    // Built-in names are matched without regard to case, so "cycle six sigma" is refused. Slashes
    // become hyphens and leading dots go: "../../Escape" is stored as "-..-Escape.vpj", an
    // ordinary name inside the folder.
    const QList<Case> cases{
        {"Software Development", false, ""}, {"cycle six sigma", false, ""}, {"", false, ""},
        {"..", false, ""},                   {"../../Escape", true, "-..-Escape.vpj"},
        {"Mine/Sub", true, "Mine-Sub.vpj"},  {"Mine/Sub", false, ""}, // taken by the line before
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // A fresh document for each row, because a successful save gives the document the
        // template's path and the next row would then start from an already saved plan.
        auto copy = VLDocument::initWithType(VLDocument::nativeTypeName());
        QString error;
        EXPECT_EQ(manager.saveTemplate(QString::fromLatin1(c.typed), copy.get(), &error), c.saved);
        // An error text is set exactly when the save is refused, neither missing on failure nor
        // left behind on success.
        EXPECT_EQ(error.isEmpty(), c.saved);
        if (c.saved) {
            EXPECT_TRUE(manager.allTemplates().contains(QString::fromLatin1(c.stored)));
            EXPECT_EQ(copy->fileURL(), support() + "/Template/" + QString::fromLatin1(c.stored));
        }
    }
    // Taken literally, "../../Escape" from the Template folder would land in dir, two levels up.
    // The next line checks the level in between.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Escape.vpj")));
    EXPECT_FALSE(QFileInfo::exists(support() + "/Escape.vpj"));
    // Renaming follows the same rule as saving: a built-in name is refused in other letter case
    // too. The rename after it also shows that the refused one left "Mine-Sub" in place.
    EXPECT_FALSE(manager.renameTemplate(QStringLiteral("Mine-Sub"), QStringLiteral("Software development")));
    EXPECT_TRUE(manager.renameTemplate(QStringLiteral("Mine-Sub"), QStringLiteral("Mine")));
    EXPECT_TRUE(manager.allTemplates().contains("Mine.vpj"));
}

TEST_F(TemplateTest, CopiesTakeTheNextFreeNumberedName)
{
    TemplateManager manager(support());
    // Proposing a name creates nothing, so asking again inside the copy call below still gives
    // number 1.
    EXPECT_EQ(manager.proposedCopyName(QStringLiteral("Software Development")), "Software Development 1");
    const QString first = manager.edit_a_CopyTemplate(QStringLiteral("Software Development"),
                                                      manager.proposedCopyName(QStringLiteral("Software Development")));
    EXPECT_EQ(first, support() + "/Template/Software Development 1.vpj");
    // Number 1 is now on disk, so the same question gives 2.
    EXPECT_EQ(manager.proposedCopyName(QStringLiteral("Software Development")), "Software Development 2");
    // Compares the file names in the two packages, not their contents.
    EXPECT_EQ(filesBelow(first), filesBelow(support() + "/Template/Software Development.vpj"));
    // A copy typed with a taken name is numbered on.
    const QString second = manager.edit_a_CopyTemplate(QStringLiteral("Software Development"),
                                                       QStringLiteral("Software Development 1"));
    // The number already at the end is raised, not extended: "Software Development 1" becomes
    // "Software Development 2", not "Software Development 1 1".
    EXPECT_EQ(second, support() + "/Template/Software Development 2.vpj");
}

TEST_F(TemplateTest, SavingASavedDocumentAsTemplateCopiesItsPackage)
{
    TemplateManager manager(support());
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    // A recognisable value, looked for again at the end to show that the opened template holds
    // this plan's content.
    document->project()->setNotes(QStringLiteral("weekly review"));
    ASSERT_TRUE(document->saveToURL(dir.filePath("Review.vpj")));
    ASSERT_TRUE(manager.saveTemplate(QStringLiteral("Review"), document.get()));
    // The document now belongs to the template's path, no longer to the file it was saved to
    // before.
    EXPECT_EQ(document->fileURL(), support() + "/Template/Review.vpj");
    // Both trees map relative paths to bytes, so this compares every file's content as well as its
    // name.
    EXPECT_EQ(ziptest::tree(support() + "/Template/Review.vpj"), ziptest::tree(dir.filePath("Review.vpj")));
    auto opened = manager.openTemplate(QStringLiteral("Review.vpj"));
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->project()->notes(), "weekly review");
}

// A template written onto a full disk, whichever way, is not written at all: no half template joins
// the list, nothing is left beside it, and what was there stays whole.
TEST_F(TemplateTest, AWriteOntoAFullDiskLeavesTheTemplatesAsTheyWere)
{
    // Set up on the support folder before anything is written there. The source plan below is
    // saved outside it, so filling the disk does not touch the plan being copied.
    testsupport::FullDisk disk(support());
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    // Larger than the disk takes, so that the copy fails part way, not at its first byte.
    document->project()->setNotes(QString(64 * 1024, QLatin1Char('n')));
    ASSERT_TRUE(document->saveToURL(dir.filePath("Review.vpj")));
    // Made while there is room, so the built-in templates are whole on disk before the first
    // failure is provoked.
    TemplateManager manager(support());
    const QString folder = support() + "/Template";
    // Puts three ways of writing behind one call that returns true when the template was written,
    // so the same checks can run on each.
    struct Case
    {
        const char *name;
        std::function<bool(QString *error)> write;
        bool copy; // a copy of a plan's files, told with the system's reason and what was kept
    };
    // The lambdas refer to this test's locals and must not outlive it. The last one also
    // constructs its manager while the disk is full, so the constructor's own writing is put
    // through the failure too.
    const Case cases[] = {
        {"a saved plan kept as a template",
         [&](QString *error) { return manager.saveTemplate(QStringLiteral("Review"), document.get(), error); }, true},
        {"a copy of a template",
         [&](QString *error) {
             return !manager.edit_a_CopyTemplate(QStringLiteral("Software Development"), QStringLiteral("Copy"), error)
                         .isEmpty();
         },
         true},
        {"the built-in templates written again",
         [&](QString *error) { return TemplateManager(support()).copyCustomTemplate(error); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QMap<QString, QByteArray> before = ziptest::tree(folder);
        // Nothing may leave the test between fill and makeRoom, or the disk would stay full. The
        // result is therefore kept and checked only afterwards.
        disk.fill();
        QString error;
        const bool written = c.write(&error);
        disk.makeRoom();
        EXPECT_FALSE(written);
        if (c.copy) {
            // strerror gives its text in the system's 8-bit encoding, hence fromLocal8Bit. The
            // message must name the real cause and also say that nothing was changed.
            EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("The templates are as they were"))) << error.toStdString();
        }
        const QMap<QString, QByteArray> after = ziptest::tree(folder);
        // The names are compared first so that a failure prints which files are there. The next
        // line then compares the contents.
        EXPECT_EQ(after.keys(), before.keys()) << after.keys().join(QLatin1String(", ")).toStdString();
        EXPECT_TRUE(after == before);
        // The manager's list must agree with the folder: a failed template must not show up there
        // either.
        EXPECT_EQ(manager.allTemplates().join(QLatin1String(", ")), QStringLiteral("Cycle Six Sigma.vpj, Software Development.vpj"));
    }
    // With room again, each is written.
    for (const Case &c : cases)
        EXPECT_TRUE(c.write(nullptr)) << c.name;
}

TEST_F(TemplateTest, OpenedBuiltInTemplatesHoldEachTaskInsideItsPhase)
{
    // Built and opened on one working day, as at a start of the application.
    setDateClockForTesting(testsupport::localDate(2026, 3, 11, 14, 30));
    TemplateManager manager(support());
    for (const QString &name : TemplateManager::allDefaultTemplates()) {
        SCOPED_TRACE(name.toStdString());
        auto document = manager.openTemplate(name + ".vpj");
        ASSERT_NE(document, nullptr);
        const Project &project = *document->project();
        const QList<TemplateItem> items = TemplateManager::builtInTemplateItems(name);
        // An ASSERT, because rows below is sized by the table and indexed by task position.
        ASSERT_EQ(project.allTasks().size(), size_t(items.size()));
        // The outline lists the items in the table's order.
        QList<TaskProtocolMTG *> rows(items.size(), nullptr);
        for (const auto &[id, task] : project.allTasks()) {
            // The range is checked before the position is used as an index. Two tasks at the same
            // position need no check of their own: with as many tasks as slots, one slot would
            // stay null and fail in the next loop.
            ASSERT_GE(task->currentPosition(), 0);
            ASSERT_LT(task->currentPosition(), items.size());
            rows[task->currentPosition()] = task.get();
        }
        for (int i = 0; i < items.size(); ++i) {
            SCOPED_TRACE(items.at(i).title.toStdString());
            const TaskProtocolMTG *row = rows.at(i);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->title(), items.at(i).title);
            // A negative parent marks a top-level row, whose task must report -1 as its father.
            const int parent = items.at(i).parent;
            EXPECT_EQ(row->father(), parent >= 0 ? rows.at(parent)->uniqueID() : qint64(-1));
            if (parent >= 0) {
                // The dot matters: under a parent numbered 1, a child 1.2 passes, while 12 would
                // also pass if the dot were left out.
                EXPECT_TRUE(row->WBSString().startsWith(rows.at(parent)->WBSString() + QLatin1Char('.')))
                    << row->WBSString().toStdString();
            }
            // Both dates are optional and are dereferenced from here on, so a missing one has to
            // stop the test.
            ASSERT_TRUE(row->startDate() && row->endDate());
            // Only work must take time. A milestone may start and end at the same moment, and
            // phases are checked further down.
            if (items.at(i).kind == TemplateItem::Work) {
                EXPECT_LT(*row->startDate(), *row->endDate());
            }
            // Equal is allowed: a task may start at the very moment its predecessor ends.
            for (int predecessor : items.at(i).predecessors)
                EXPECT_GE(*row->startDate(), *rows.at(predecessor)->endDate());
        }
        // Each phase spans exactly its own tasks, and the phases follow one another.
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).kind != TemplateItem::Phase)
                continue;
            SCOPED_TRACE(items.at(i).title.toStdString());
            const TaskProtocolMTG *phase = rows.at(i);
            QSet<qint64> children;
            std::optional<Date> first;
            std::optional<Date> last;
            // Gathers direct children from the whole table, since they need not stand right below
            // their phase. The first child sets both ends and later ones widen them, which gives
            // the earliest start and the latest end.
            for (int j = 0; j < items.size(); ++j) {
                if (items.at(j).parent != i)
                    continue;
                children.insert(rows.at(j)->uniqueID());
                first = first ? std::min(*first, *rows.at(j)->startDate()) : *rows.at(j)->startDate();
                last = last ? std::max(*last, *rows.at(j)->endDate()) : *rows.at(j)->endDate();
            }
            EXPECT_FALSE(children.isEmpty());
            // Compared as sets, so a missing child and one taken from another phase both fail,
            // whatever the order.
            EXPECT_EQ(phase->attachedChildren(), children);
            EXPECT_EQ(phase->startDate(), first);
            EXPECT_EQ(phase->endDate(), last);
            EXPECT_LT(*phase->startDate(), *phase->endDate());
        }
        // The project begins with the first row of the outline.
        EXPECT_EQ(project.startDate(), rows.first()->startDate());
    }
}

TEST_F(TemplateTest, RenamesAndCopiesAnnounceTheChangeEvenWhenARenameFails)
{
    TemplateManager manager(support());
    int announced = 0;
    // Added after the manager is built, so anything announced while the built-ins are written is
    // not counted. The counts are read straight after each call, so the notice has to arrive
    // before the call returns.
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("TemplateChange"),
                                                    [&](const Notification &) { ++announced; });
    const QString copy = manager.edit_a_CopyTemplate(QStringLiteral("Software Development"), QStringLiteral("Mine"));
    ASSERT_FALSE(copy.isEmpty());
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(manager.renameTemplate(QStringLiteral("Mine"), QStringLiteral("Ours")));
    EXPECT_EQ(announced, 2);
    // Taken name: refused, and the list still reloads.
    EXPECT_FALSE(manager.renameTemplate(QStringLiteral("Ours"), QStringLiteral("Software Development")));
    EXPECT_EQ(announced, 3);
    // The lambda refers to the local counter while the centre is shared, so a notice sent after
    // this test would write to a variable that is gone.
    NotificationCenter::defaultCenter().removeObserver(this);
}
