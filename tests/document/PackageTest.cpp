#include "PackageTestSupport.h"

#include "document/ProjectSerializingFactory.h"
#include "document/TemplateManager.h"
#include "document/VLZDocument.h"
#include "document/WorkWithFileSystem.h"
#include "model/ProjectSettings.h"
#include "model/Relation.h"
#include "model/Staff.h"
#include "model/Task.h"
#include "worktime/VLCalendar.h"
#include "worktime/VLTimeLines.h"
#include "platform/DateLib.h"
#include "platform/DiskWrite.h"
#include "testsupport/TestSupport.h"

#include <QImage>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <functional>

#include <QScopeGuard>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace packagetest;

namespace {

// The two entry names of a package's records. Expected lists name kProject before kSettings,
// because the listings compared with them are in alphabetical order.
const QString kSettings = QStringLiteral("Settings.vbin");
const QString kProject = QStringLiteral("Project.vbin");

// A document that differs from a new one in settings and project.
std::unique_ptr<VLDocument> editedDocument()
{
    // Starts from the native type, so the document has a project and settings to change; a bare
    // VLDocument serves in these tests as the empty one to open into.
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    document->projectSettings()->setHorizontalScale(33.0f);
    document->projectSettings()->setVerticalScale(41.0f);
    document->project()->setNotes(QStringLiteral("Kick-off on Monday"));
    document->project()->startDate(testsupport::localDate(2026, 3, 2, 8));
    // The setters above are followed by an explicit change notice, so a test can tell that a save
    // clears the edited mark rather than finding it clear from the start.
    document->updateChangeCount(VLDocument::kChangeDone);
    return document;
}

// Gives each test a folder of its own. GoogleTest builds a new fixture object per test, so
// packages of one test are not seen by another, and listings of the whole folder can be compared
// exactly.
class PackageTest : public ::testing::Test
{
protected:
    // Removed with its content when the fixture goes. A test that takes permissions away inside it
    // has to give them back, or the removal cannot get at the files.
    QTemporaryDir dir;
    // Only joins the name to the folder and creates nothing. Without an argument it names the
    // package most tests save to, which is also why "Plan" is the title expected after opening.
    QString path(const QString &name = QStringLiteral("Plan.vpj")) const { return dir.filePath(name); }
};

} // namespace

TEST_F(PackageTest, SaveAndOpenRoundTripKeepsTheRecords)
{
    auto saved = editedDocument();
    QString error;
    ASSERT_TRUE(saved->saveToURL(path(), &error)) << error.toStdString();
    EXPECT_FALSE(saved->isDocumentEdited());
    EXPECT_EQ(saved->displayName(), "Plan.vpj");
    // Exactly the two records: a new document has no baselines, attachments or preview, so any
    // further name here is something the save added to the document's content.
    EXPECT_EQ(filesBelow(path()), (QStringList{kProject, kSettings}));

    VLDocument opened;
    ASSERT_TRUE(opened.readFromURL(path(), &error)) << error.toStdString();
    // Comparing the serialised bytes covers the whole of both records, including fields the single
    // checks below do not name. It needs serialising to be repeatable: the same model must give
    // the same bytes.
    EXPECT_EQ(settingsBytes(opened), settingsBytes(*saved));
    EXPECT_EQ(projectBytes(opened), projectBytes(*saved));
    EXPECT_FLOAT_EQ(opened.projectSettings()->horizontalScale(), 33.0f);
    EXPECT_EQ(opened.project()->notes(), "Kick-off on Monday");
    // Title and path are taken from where the package lies, not from the notes or name set before:
    // "Plan.vpj" gives the title "Plan", and the path is the folder that contains the package, not
    // the package itself.
    EXPECT_EQ(opened.project()->title(), "Plan");
    EXPECT_EQ(opened.project()->path(), dir.path());
    EXPECT_EQ(opened.fileURL(), QFileInfo(path()).absoluteFilePath());
    EXPECT_FALSE(opened.isDocumentEdited());

    // Opening takes no identifier: a second round trip stores the same records again.
    ASSERT_TRUE(opened.saveDocument(&error)) << error.toStdString();
    VLDocument again;
    ASSERT_TRUE(again.readFromURL(path(), &error)) << error.toStdString();
    EXPECT_EQ(projectBytes(again), projectBytes(*saved));
    // The calendar counter is compared with the first document's, two round trips back. If opening
    // took a new identifier for a calendar, the counter would have moved on with each opening and
    // the records would differ on every save.
    EXPECT_EQ(again.project()->calendarCurID(), saved->project()->calendarCurID());
}

// A day off on a person's calendar is saved with the project's calendars: the reopened person works by
// the same calendar, and a re-date keeps the person's task off that day (Tuesday) as before the save.
TEST_F(PackageTest, RoundTripKeepsAPersonsDayOffInTheirScheduling)
{
    auto saved = VLDocument::initWithType(VLDocument::nativeTypeName());
    Project *project = saved->project();
    // Monday, 2 March 2026, 08:00. The start is fixed so that the weekdays below do not depend on
    // the day the test runs.
    project->startDate(testsupport::localDate(2026, 3, 2, 8));
    const qint64 id = project->addResource();
    auto *person = dynamic_cast<Staff *>(project->resourceFromID(id));
    // A new project already holds one task under the identifier 0, which is the one given to the
    // person here.
    auto *work = dynamic_cast<Task *>(project->taskFromID(0));
    ASSERT_TRUE(person && work);
    work->addResourceWithID(id);
    work->effort(16 * 3600.0);
    VLCalendar *days = person->workingCalendar();
    // The person must have a calendar apart from the project's. Were it the same object, the day
    // off would move the task through the project's calendar and the test would say nothing about
    // the person's.
    ASSERT_NE(days, project->projectCalendar());
    const CalendarDay dayOff = CalendarDay::fromDate(testsupport::localDate(2026, 3, 3, 12));
    days->addRestDay(dayOff);
    // Adding the day changes the calendar object only; the settings are then told, and the end
    // date read next must already reflect it, as no re-date is asked for here by the test.
    saved->projectSettings()->calendarWasChanged(days);
    const OptionalDate end = work->endDate();
    ASSERT_TRUE(end);
    // Sixteen hours of work beginning Monday at 08:00 end on Wednesday, 4 March, at 17:00: Tuesday
    // the 3rd contributes nothing. Had the day off been ignored, the work would have been over
    // before Wednesday.
    EXPECT_EQ(end->toIsoString(), testsupport::localDate(2026, 3, 4, 17).toIsoString());
    QString error;
    ASSERT_TRUE(saved->saveToURL(path(), &error)) << error.toStdString();

    VLDocument opened;
    ASSERT_TRUE(opened.readFromURL(path(), &error)) << error.toStdString();
    const auto *reopened = dynamic_cast<const Staff *>(opened.project()->resourceFromID(id));
    ASSERT_TRUE(reopened);
    const VLCalendar *reopenedDays = reopened->workingCalendar();
    // Checked again after opening, since a person who fell back to the project's calendar would
    // also have a valid calendar, just without the day off.
    ASSERT_NE(reopenedDays, opened.project()->projectCalendar());
    // Compares pointers, not content: the person must refer to the very object the project keeps
    // under that calendar identifier. A private copy would look the same now but miss later
    // changes made through the project's calendars.
    EXPECT_EQ(reopenedDays, opened.project()->calendarsDictionary().value(*reopened->calendarID()));
    EXPECT_TRUE(reopenedDays->isRestDay(dayOff));
    // Dates stored in the record could hide a lost calendar, so the plan is calculated anew before
    // the end is compared with the one from before the save.
    opened.project()->reDateAllTasks();
    EXPECT_EQ(opened.project()->taskFromID(0)->endDate(), end);
}

TEST_F(PackageTest, RoundTripKeepsTasksGroupsMilestonesAndRelations)
{
    // The template supplies what editedDocument lacks, several tasks joined by relations. Counts
    // and end date are compared first because they tell more on failure than two unequal byte
    // arrays.
    auto saved = TemplateManager::buildBuiltInTemplate(QStringLiteral("Software Development"));
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->saveToURL(path()));
    VLDocument opened;
    QString error;
    ASSERT_TRUE(opened.readFromURL(path(), &error)) << error.toStdString();
    EXPECT_EQ(opened.project()->allTasks().size(), saved->project()->allTasks().size());
    EXPECT_EQ(opened.project()->allRelations().size(), saved->project()->allRelations().size());
    EXPECT_EQ(opened.project()->endDate(), saved->project()->endDate());
    EXPECT_EQ(projectBytes(opened), projectBytes(*saved));
}

TEST_F(PackageTest, AMissingSettingsEntryOpensWithDefaultsWrittenIntoThePackage)
{
    auto source = editedDocument();
    ASSERT_TRUE(source->saveToURL(path(QStringLiteral("Source.vpj"))));
    // A document nobody changed, kept only for its settings bytes: these are the defaults the
    // opened package is expected to end up with.
    VLDocument defaults;
    const QString package = path();
    // The package is put together from the project record alone, so the settings are absent as a
    // file. An empty settings file is another matter and is refused, as the test of damaged
    // entries shows.
    ziptest::writeFile(package + "/Project.vbin", ziptest::readFile(path(QStringLiteral("Source.vpj/Project.vbin"))));

    VLDocument opened;
    QString error;
    ASSERT_TRUE(opened.readFromURL(package, &error)) << error.toStdString();
    // Looks at the document's own copy of the package, not at the folder. The defaults are there
    // for the next save to write, yet supplying them does not count as an edit by the user.
    EXPECT_TRUE(opened.documentFileWrapper().contains(kSettings));
    EXPECT_FALSE(opened.isDocumentEdited());
    EXPECT_EQ(settingsBytes(opened), settingsBytes(defaults));
    EXPECT_EQ(opened.project()->notes(), "Kick-off on Monday");
}

// A package without its project record as a regular file is refused, naming the entry: opened, it
// would pass for a new one-task plan under the package's name, and a save would write that over it.
// What bears the entry's name is neither read nor followed (a pipe would hold the opening forever).
TEST_F(PackageTest, APackageWithoutItsProjectRecordIsRefusedNamingIt)
{
    // A sound package is saved first as the source of the settings bytes and as the target of the
    // last case's link.
    auto source = editedDocument();
    ASSERT_TRUE(source->saveToURL(path(QStringLiteral("Source.vpj"))));
    const QString record = path(QStringLiteral("Source.vpj/Project.vbin"));
    const QByteArray settings = ziptest::readFile(path(QStringLiteral("Source.vpj/Settings.vbin")));

    // One way the project record can fail to be a regular file, with the words the refusal must
    // use for it.
    struct Case
    {
        const char *name;
        std::function<bool(const QString &entry)> make; // what takes the record's place; nothing when empty
        QString says;
    };
    // The first case has an empty function and so leaves the name unused. The last one links to a
    // perfectly good record: it is refused all the same, which shows that the kind of the entry
    // decides, not what a reader would find behind it.
    const QList<Case> cases{
        {"no record", nullptr, "missing"},
        {"a folder", [](const QString &entry) { return QDir().mkpath(entry + "/inner"); },
         QStringLiteral("not a regular file but a folder (%1)").arg(QString::fromLocal8Bit(std::strerror(EISDIR)))},
        {"a pipe", [](const QString &entry) { return ::mkfifo(QFile::encodeName(entry).constData(), 0600) == 0; },
         "not a regular file but a named pipe"},
        {"a link to a device", [](const QString &entry) { return QFile::link(QStringLiteral("/dev/zero"), entry); },
         "not a regular file but a symbolic link"},
        {"a link to a record", [&](const QString &entry) { return QFile::link(record, entry); },
         "not a regular file but a symbolic link"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString package = path(QString::fromLatin1(c.name).replace(' ', '-') + ".vpj");
        // The settings are sound in every case, so the refusal can only come from the project
        // entry.
        ASSERT_TRUE(ziptest::writeFile(package + "/Settings.vbin", settings));
        if (c.make) {
            ASSERT_TRUE(c.make(package + "/Project.vbin"));
        }
        // QDir::System is needed for the listing to include the named pipe, which Qt counts among
        // system files. Without it the comparison after the opening could not notice a pipe that
        // had vanished.
        const QStringList before = QDir(package).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);

        VLDocument opened;
        QString error;
        EXPECT_FALSE(opened.readFromURL(package, &error));
        EXPECT_TRUE(error.contains(kProject)) << error.toStdString();
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
        // A refused opening leaves the document without a project and without a URL, so nothing
        // half-read can be shown, or saved over the package later.
        EXPECT_EQ(opened.project(), nullptr);
        EXPECT_TRUE(opened.fileURL().isEmpty());
        EXPECT_EQ(QDir(package).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot), before);
    }
}

// A file or folder of the package the system refuses to read is told with the system's reason, when it
// is opened and when it is packed into an archive.
TEST_F(PackageTest, AnEntryThatCannotBeReadIsToldWithTheSystemsReason)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads whatever the modes say";
    // One entry made unreadable: a record itself, or a folder whose content can then not be
    // listed.
    struct Case
    {
        const char *name;
        const char *locked; // what is made unreadable, inside the package
        const char *says;
    };
    // Only the record's case demands the name of the entry in the message; for the folder the
    // common words are enough, with the system's reason checked for both.
    const QList<Case> cases{
        {"an unreadable record", "Project.vbin", "The entry “Project.vbin” of the document could not be read"},
        {"an unreadable folder", "Bases", "could not be read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString package = path(QString::fromLatin1(c.name).replace(' ', '-') + ".vpj");
        auto source = editedDocument();
        ASSERT_TRUE(source->saveToURL(package));
        // Added after the save to give the second case a folder to lock. In the first case it is
        // simply one more readable entry.
        ASSERT_TRUE(ziptest::writeFile(package + "/Bases/Base.vbin", "base"));
        const QByteArray locked = QFile::encodeName(package + '/' + QString::fromLatin1(c.locked));
        ASSERT_EQ(::chmod(locked.constData(), 0), 0);
        // Gives the access back however the loop turn ends, a failed ASSERT included. A folder
        // left at mode 0 could not be emptied, and the temporary folder would stay behind.
        const auto unlock = qScopeGuard([&] { ::chmod(locked.constData(), 0755); });

        VLDocument opened;
        QString error;
        EXPECT_FALSE(opened.readFromURL(package, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.says))) << error.toStdString();
        // The text of EACCES comes from strerror in the same process, so the check holds whatever
        // language the system's messages are in.
        EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << error.toStdString();
        // Packed into an archive, the same.
        error.clear();
        // Packs the folder straight from disk, without a document. The archive's name is the
        // package's plus "z", for example "an-unreadable-record.vpjz", and so lies beside the
        // package.
        EXPECT_FALSE(ZipArchive::packFolder(package, package + QStringLiteral("z"), &error));
        EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(EACCES)))) << error.toStdString();
    }
}

TEST_F(PackageTest, DamagedEntryOpensNothingAndSaysWhich)
{
    auto source = editedDocument();
    ASSERT_TRUE(source->saveToURL(path(QStringLiteral("Source.vpj"))));
    const QByteArray settings = ziptest::readFile(path(QStringLiteral("Source.vpj/Settings.vbin")));
    const QByteArray project = ziptest::readFile(path(QStringLiteral("Source.vpj/Project.vbin")));

    // The bytes put under each record's name, and the entry the message has to blame for them.
    struct Case
    {
        const char *name;
        QByteArray settings;
        QByteArray project;
        const char *entry;
    };
    // Cuts, swaps, foreign bytes and emptiness. The swapped cases use whole, valid archives, so
    // they pass only if the kind of record is checked and not just its encoding. Empty settings
    // are refused although missing ones would be replaced by defaults.
    const QList<Case> cases{
        {"truncated settings", settings.left(settings.size() / 2), project, "Settings.vbin"},
        {"truncated project", settings, project.left(project.size() - 7), "Project.vbin"},
        {"project where settings belong", project, project, "Settings.vbin"},
        {"settings where the project belongs", settings, settings, "Project.vbin"},
        {"not an archive", settings, QByteArray("hello, world"), "Project.vbin"},
        {"empty settings", QByteArray(), project, "Settings.vbin"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString package = path(QString::fromLatin1(c.name).replace(' ', '-') + ".vpj");
        ziptest::writeFile(package + "/Settings.vbin", c.settings);
        ziptest::writeFile(package + "/Project.vbin", c.project);
        // Taken before the opening, so that the comparison at the end proves a refused opening
        // repairs, renames or adds nothing in the folder.
        const auto before = ziptest::tree(package);

        VLDocument opened;
        QString error;
        EXPECT_FALSE(opened.readFromURL(package, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.entry))) << error.toStdString();
        EXPECT_EQ(opened.project(), nullptr);
        EXPECT_TRUE(opened.fileURL().isEmpty());
        EXPECT_EQ(ziptest::tree(package), before);
    }
}

TEST_F(PackageTest, ResavingKeepsOneEntryOfEachAndDropsEmptyFolders)
{
    auto document = editedDocument();
    ASSERT_TRUE(document->saveToURL(path()));
    // A baseline goes into the document only; it reaches the folder with the save on the next
    // line, which is why the files are listed after that save.
    ASSERT_TRUE(WorkWithFileSystem::saveBaseline(QStringLiteral("First"), document.get(), QByteArray("base")));
    ASSERT_TRUE(document->saveDocument());
    EXPECT_EQ(filesBelow(path()), (QStringList{"Bases/First.vbin", kProject, kSettings}));

    // With its only baseline deleted, the Bases folder has no entry left and must not survive as
    // an empty folder in the saved package.
    WorkWithFileSystem::deleteBases({QStringLiteral("First")}, document.get());
    document->project()->setNotes(QStringLiteral("second save"));
    ASSERT_TRUE(document->saveDocument());
    // Saves a second time without any change between: a save that appended to what was there,
    // rather than replacing it, would show by now as a doubled entry.
    ASSERT_TRUE(document->saveDocument());
    EXPECT_EQ(filesBelow(path()), (QStringList{kProject, kSettings}));
    // Nothing of the saves is left beside the package.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Plan.vpj"});

    VLDocument opened;
    ASSERT_TRUE(opened.readFromURL(path()));
    EXPECT_EQ(opened.project()->notes(), "second save");
    // Asks the reopened document as well as the folder, so a baseline remembered somewhere in the
    // records would also be noticed.
    EXPECT_TRUE(opened.baselines(false).isEmpty());
}

TEST_F(PackageTest, InterruptedSaveLeavesThePreviousPackageAndReportsFailure)
{
    // One good save first, so that there is a previous package for the failing ones to leave
    // alone.
    auto document = editedDocument();
    ASSERT_TRUE(document->saveToURL(path()));
    // With this baseline the document holds three entries, as many as the loop has stopping
    // points. The folder does not have it yet: the tree taken next is that of the first save, and
    // it must stay so until the save that succeeds.
    ASSERT_TRUE(WorkWithFileSystem::saveBaseline(QStringLiteral("B"), document.get(), QByteArray("base")));
    const auto before = ziptest::tree(path());

    for (int stopAt : {0, 1, 2}) {
        SCOPED_TRACE(stopAt);
        StoppingWriter writer(stopAt);
        // The document is handed a pointer to a writer living in this loop turn. It must be
        // replaced or cleared before the document writes again, which the next turn or the reset
        // after the loop does.
        document->setPackageFileWriter(&writer);
        document->project()->setNotes(QStringLiteral("not saved %1").arg(stopAt));
        QString error;
        EXPECT_FALSE(document->saveDocument(&error));
        EXPECT_TRUE(error.contains("no space left on device")) << error.toStdString();
        // The edited mark must survive the failure; if it were cleared, the user could close the
        // document and lose the changes without being asked.
        EXPECT_TRUE(document->isDocumentEdited());
        EXPECT_EQ(ziptest::tree(path()), before);
        // Hidden names are listed too, so a part-written folder left beside the package would be
        // found even when its name begins with a dot.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                  QStringList{"Plan.vpj"});
    }
    // Goes back to the ordinary writer. The last stopping writer has gone out of scope with its
    // loop turn, so this has to come before the save that follows.
    document->setPackageFileWriter(nullptr);
    EXPECT_TRUE(document->saveDocument());
    VLDocument opened;
    ASSERT_TRUE(opened.readFromURL(path()));
    // The notes set in the last failing turn: three failed saves neither lost nor reverted what
    // the document held in memory.
    EXPECT_EQ(opened.project()->notes(), "not saved 2");
}

// A write that stops part-way is told with the system's own reason, through the real write: a disk
// that fills after some bytes went out (the writer's stand-in, on this folder alone), a full device at once.
TEST_F(PackageTest, AWriteThatFailsPartWayIsToldWithTheSystemsReason)
{
    auto document = editedDocument();
    ASSERT_TRUE(document->saveToURL(path()));
    // The tree of the whole temporary folder, not of the package alone, so that leftovers of the
    // failed save beside the package count as a difference as well.
    const auto saved = ziptest::tree(dir.path());
    // Notes that make the plan's record larger than the room.
    document->project()->setNotes(QString(200 * 1024, QLatin1Char('n')));
    // Writes below this folder fail with ENOSPC once 64 KiB have gone out. The notes alone are 200
    // × 1024 characters, so the project record is cut in its midst and not at its first byte.
    DiskWrite::setFaultForTesting(dir.path(), 64 * 1024, ENOSPC);
    QString error;
    EXPECT_FALSE(document->saveDocument(&error));
    // The fault is a static setting and outlives the document, so it is lifted at once, before any
    // check and before another test writes.
    DiskWrite::setFaultForTesting(QString());
    EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << error.toStdString();
    // Naming the record shows that the failure was met while writing the project, the entry that
    // outgrew the room.
    EXPECT_TRUE(error.contains(kProject)) << error.toStdString();
    EXPECT_FALSE(error.contains("Unknown error")) << error.toStdString();
    EXPECT_EQ(ziptest::tree(dir.path()), saved);

    PackageFileWriter writer;
    error.clear();
    // On Linux every write to /dev/full fails with ENOSPC, so here the first of the 100 bytes is
    // already refused. The writer alone gives the bare reason; the sentence around it, seen in the
    // save above, comes from its callers.
    EXPECT_FALSE(writer.writeFile(QStringLiteral("/dev/full"), QByteArray(100, 'x'), &error));
    EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(ENOSPC)));
}

// A save that cannot make its folder says what is in the way.
TEST_F(PackageTest, ASaveThatCannotMakeItsFolderSaysWhy)
{
    // A target the save cannot create, and the part of the message that has to explain it.
    struct Case
    {
        const char *what;
        QString target;
        QString says;
    };
    // With the four characters of ".vpj", 296 become a name of 300 bytes and 236 one of 240. File
    // names on the usual Linux file systems end at 255 bytes, so 240 would fit by itself; it fails
    // since the folder the save works in has a longer name than the package.
    const QList<Case> cases{
        {"a name of 300 characters", path(QString(296, QLatin1Char('x')) + QStringLiteral(".vpj")), "is too long (300 bytes"},
        {"a name only the save's own folder overflows", path(QString(236, QLatin1Char('x')) + QStringLiteral(".vpj")),
         "is too long (240 bytes"},
        {"a folder that does not exist", dir.filePath(QStringLiteral("Missing/Plan.vpj")),
         QStringLiteral("the folder “%1” does not exist").arg(dir.filePath(QStringLiteral("Missing")))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        auto document = editedDocument();
        QString error;
        EXPECT_FALSE(document->saveToURL(c.target, &error));
        EXPECT_TRUE(error.contains(c.says)) << error.toStdString();
        // The general phrase must not appear: it would mean that the particular cause was
        // recognised too late or not at all.
        EXPECT_FALSE(error.contains("cannot be written")) << error.toStdString();
        // No case has a successful save, so the folder must still be completely empty, hidden
        // entries included.
        EXPECT_TRUE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    }
}

// Renames that fail on the way to the name remove no whole copy: the old package stays under the
// name, or goes back there where it can, the new one stays beside it, and the message says where
// each lies and why. The next open puts the new one back and loses neither.
TEST_F(PackageTest, ASaveWhoseRenamesFailKeepsEveryWholeCopyAndSaysWhere)
{
    struct Case
    {
        const char *what;
        bool packageThere;
        // The renames to fail, counted from 1 in the order the save makes them. Over an existing
        // package the first moves the old one aside, the second gives the new one the name, and
        // the third puts the old one back after the second failed. For a new package the first
        // already is the one that gives the name.
        QList<int> failing;
        // The errno the failing renames report, whose text must appear in the message.
        int code;
        const char *underTheName; // the plan under the package's name afterwards, empty for none
        // Counted after the opening has put the new plan under the name: 2 means the old plan
        // still lies beside it, 1 that the new plan is the only one.
        int copiesAfterOpen;      // whole ones, the name's included
    };
    // With {1} the old plan has not moved. With {2} it was moved aside and the third rename brings
    // it back. With {2, 3} neither gets the name, so both lie beside it and the name is empty.
    // EXDEV and EACCES show that the reason is passed on and not assumed.
    const QList<Case> cases{
        {"the old package cannot be moved aside", true, {1}, EIO, "old plan", 2},
        {"the new one cannot take the name; the old one goes back", true, {2}, EXDEV, "old plan", 2},
        // The old one is older than the new one by what the save recorded: it goes once the new one is back.
        {"neither the new one nor the old one can take the name", true, {2, 3}, EIO, "", 1},
        {"the renames fail with another reason", true, {2, 3}, EACCES, "", 1},
        {"a new package cannot take the name", false, {1}, EIO, "", 1},
    };
    // A package of a document with the plan's notes, and the notes a package's plan holds.
    const auto packageOf = [](const char *notes) {
        // Built from a fresh document for each call, without going through a save, so the folder
        // is written only by the call under test.
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        document->project()->setNotes(QString::fromUtf8(notes));
        VLDocumentPackage package;
        package.setData(kSettings, settingsBytes(*document));
        package.setData(kProject, projectBytes(*document));
        return package;
    };
    // Plans are told apart by comparing bytes, which works only because building the same package
    // twice gives identical records. Anything in the record that changed from one call to the next
    // would break all the checks below.
    const QByteArray oldPlan = packageOf("old plan").data(kProject);
    const QByteArray newPlan = packageOf("new plan").data(kProject);
    const auto planIn = [&](const QString &package) -> QByteArray {
        const QByteArray bytes = ziptest::readFile(package + QLatin1Char('/') + kProject);
        // Names the plan where the bytes are known and returns them as they are otherwise. A cut
        // or damaged record therefore matches neither name and fails the comparison; an absent
        // package gives an empty array.
        return bytes == oldPlan ? "old plan" : bytes == newPlan ? "new plan" : bytes;
    };
    // The plans of every folder found beside each other, hidden ones included. A folder without a
    // whole plan is listed too and makes the result wrong, so this finds unfinished copies as well
    // as missing ones. Sorting makes it independent of the order and names of the folders.
    const auto wholeCopies = [&](const QString &folder) {
        QList<QByteArray> plans;
        for (const QString &name : QDir(folder).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
            plans.append(planIn(QDir(folder).filePath(name)));
        std::sort(plans.begin(), plans.end());
        return plans;
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case, since the copies left by one case would otherwise be counted, or
        // even put back, in the next.
        QTemporaryDir folder;
        const QString package = folder.filePath(QStringLiteral("Plan.vpj"));
        if (c.packageThere) {
            ASSERT_TRUE(packageOf("old plan").writeToFolder(package));
        }
        // Fails the renames with the given numbers and reports the case's code. It is given to
        // this one call, so the writing of the old package above and the opening below are not
        // affected.
        FailingRenames fileSystem(c.failing, c.code);
        QString error;
        EXPECT_FALSE(packageOf("new plan").writeToFolder(package, &error, &fileSystem));

        EXPECT_EQ(planIn(package), QByteArray(c.underTheName));
        // Every whole copy is still there, and each not under the name is named with the reason.
        for (const QString &name : QDir(folder.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
            // Each folder with another name must appear in the message in quotation marks: without
            // it the user could not find the copy that holds the work.
            if (name != QLatin1String("Plan.vpj")) {
                EXPECT_TRUE(error.contains(QStringLiteral("“%1”").arg(name))) << error.toStdString();
            }
        }
        // Both plans must exist whole after every failure over an old package. Which of them bears
        // the name was checked before; here only that none was lost.
        EXPECT_EQ(wholeCopies(folder.path()),
                  c.packageThere ? (QList<QByteArray>{"new plan", "old plan"}) : QList<QByteArray>{"new plan"});
        EXPECT_TRUE(error.contains(QString::fromLocal8Bit(std::strerror(c.code)))) << error.toStdString();
        // Only where a package had been there and its name is now empty: the user would look for
        // it in vain, so the message has to say so and give the folder.
        if (c.packageThere && !*c.underTheName) {
            EXPECT_TRUE(error.contains(QStringLiteral("nothing is under that name"))) << error.toStdString();
            EXPECT_TRUE(error.contains(QDir::toNativeSeparators(folder.path()))) << error.toStdString();
        }
        // An open of the name puts the new version back, as the message says, and the old one stays
        // where nothing newer holds it.
        const VLDocumentPackage::StoppedSaves stopped = VLDocumentPackage::restoreInterruptedSave(package);
        EXPECT_TRUE(stopped.putBack) << stopped.told.toStdString();
        // Superseded copies are removed apart from the call that puts the new one back, so the
        // count of folders is settled only after this wait.
        HiddenCopyRule::waitForRemovals();
        EXPECT_EQ(planIn(package), "new plan");
        EXPECT_EQ(wholeCopies(folder.path()).size(), c.copiesAfterOpen);
    }
}

// Saving over a package this account could not remove whole once replaced: a read-only one of its own
// is replaced only when asked for by name (Save As, or Overwrite), a plain save says so; one holding
// another user's folders is never replaced. Nothing is ever left beside it. Run as another user when
// the test runs as the superuser, whom permissions do not bind.
TEST_F(PackageTest, SavingOverAPackageThatCouldNotBeRemovedLeavesNothingBehind)
{
    // Both packages lie in the same folder; "Theirs" is made only when the test runs as root,
    // since it takes a second user to own it.
    const QString mine = path(QStringLiteral("Mine.vpj"));
    const QString theirs = path(QStringLiteral("Theirs.vpj"));
    // As root, the checks run in a child under another user id, because root could remove anything
    // and no case would be refused.
    const bool asOtherUser = ::geteuid() == 0;
    VLDocumentPackage package;
    package.setData(kProject, "old plan");
    // Written while still root, so the package belongs to root. The temporary folder itself is
    // then opened to everyone, as the other user has to create and rename packages in it.
    if (asOtherUser) {
        ASSERT_TRUE(package.writeToFolder(theirs));
        ::chmod(QFile::encodeName(dir.path()).constData(), 0777);
    }
    // Does all the checks and returns the failures as text instead of using EXPECT: in a forked
    // child, failures recorded by GoogleTest would end with the child and the parent would report
    // success.
    const auto run = [&]() -> QStringList {
        QStringList failures;
        const auto check = [&](bool condition, const QString &what) {
            if (!condition)
                failures << what;
        };
        const auto entries = [&] { return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot); };
        const auto planIn = [](const QString &at) {
            VLDocumentPackage read;
            // Reads through the package code into a fresh object. The words "<unreadable>" keep a
            // failed reading apart from a package whose project record is empty.
            return VLDocumentPackage::readFromFolder(at, &read) ? read.data(kProject) : QByteArray("<unreadable>");
        };
        VLDocumentPackage old;
        old.setData(kProject, "old plan");
        check(old.writeToFolder(mine), QStringLiteral("the package could not be made"));
        // Made read-only as `chmod -R a-w` does.
        for (const QString &file : QDir(mine).entryList(QDir::Files))
            ::chmod(QFile::encodeName(mine + QLatin1Char('/') + file).constData(), 0444);
        ::chmod(QFile::encodeName(mine).constData(), 0555);
        // Taken after the package was made read-only. Each later comparison with it shows whether
        // a save left a working folder or an old copy behind.
        const QStringList before = entries();

        VLDocumentPackage updated;
        updated.setData(kProject, "new plan");
        QString error;
        bool changed = false;
        // The fingerprint of the package as it stands on disk. Handing it over marks the save as a
        // plain one, which expects to replace just what it knows; the asked-for save further down
        // passes none.
        const QByteArray expected = VLDocumentPackage::fingerprintOnDisk(mine);
        check(!updated.writeToFolder(mine, &error, nullptr, nullptr, &expected, &changed),
              QStringLiteral("a plain save replaced the read-only package"));
        check(error.contains(QStringLiteral("read-only")), QStringLiteral("plain save said: ") + error);
        // The refusal must come before anything is moved: the same names as before, and the old
        // plan still readable under its own.
        check(entries() == before && planIn(mine) == "old plan", QStringLiteral("the plain save left something"));

        error.clear();
        // The same package and the same content, now without an expected fingerprint, as for a
        // save under a name the user chose. The read-only modes do not stop it, and the old copy
        // must be gone too.
        check(updated.writeToFolder(mine, &error), QStringLiteral("the asked-for save failed: ") + error);
        check(entries() == before, QStringLiteral("the asked-for save left: ") + entries().join(QLatin1Char(' ')));
        check(planIn(mine) == "new plan", QStringLiteral("the asked-for save did not replace the plan"));

        // Without root there is no package of another user to try.
        if (asOtherUser) {
            error.clear();
            // Also an asked-for save, the stronger of the two kinds, and still refused: the choice
            // of a name does not help where this user could not remove the old folders afterwards.
            check(!updated.writeToFolder(theirs, &error), QStringLiteral("another user's package was replaced"));
            check(error.contains(QStringLiteral("belongs to")), QStringLiteral("another user's package: ") + error);
            check(entries() == before && planIn(theirs) == "old plan", QStringLiteral("another user's package was touched"));
        }
        return failures;
    };
    if (!asOtherUser) {
        const QStringList failures = run();
        EXPECT_TRUE(failures.isEmpty()) << failures.join(QLatin1Char('\n')).toStdString();
        return;
    }
    // The pipe carries the child's list of failures to the parent; an empty text means that there
    // were none.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t child = ::fork();
    // The child ends with _exit. A normal return would go on with the remaining tests in a second
    // process and run the fixture's destructor, which removes the folder the parent still uses.
    if (child == 0) {
        ::close(report[0]);
        QByteArray text;
        // The group has to change first: after setuid the process is no longer root and could not
        // change its group. If either fails, that is reported as a failure, as the checks would
        // otherwise run with root's rights.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            text = "the other user could not be taken";
        else
            text = run().join(QLatin1Char('\n')).toUtf8();
        (void)!::write(report[1], text.constData(), size_t(text.size()));
        ::_exit(0);
    }
    ::close(report[1]);
    QByteArray text;
    char buffer[512];
    // Reads until the end of the pipe, which comes only because the parent has closed its own
    // writing end and the child's goes with its exit. Reading comes before waitpid, so a report
    // larger than the pipe holds cannot leave both waiting for each other.
    for (ssize_t count; (count = ::read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, qsizetype(count));
    ::close(report[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child that crashed would also have sent no text, so the empty report counts only together
    // with a normal exit.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_TRUE(text.isEmpty()) << text.toStdString();
}

TEST_F(PackageTest, SaveIntoReadOnlyFolderFailsAndKeepsThePackage)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind the superuser";
    auto document = editedDocument();
    ASSERT_TRUE(document->saveToURL(path()));
    const auto before = ziptest::tree(path());
    // Without the write permission on the folder around it, nothing can be created or renamed
    // beside the package, although the package itself is still writable.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    document->project()->setNotes(QStringLiteral("changed"));
    QString error;
    EXPECT_FALSE(document->saveDocument(&error));
    EXPECT_FALSE(error.isEmpty());
    // Given back before the last comparison, and needed for the temporary folder to be removed at
    // the end.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(ziptest::tree(path()), before);
}

TEST_F(PackageTest, NeverSavedDocumentIsAReportedFailure)
{
    auto document = editedDocument();
    QString error;
    // The document has no URL yet, so there is nowhere to save to; it must be an error with a text
    // and not a silent success.
    EXPECT_FALSE(document->saveDocument(&error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    // The archive is made from the saved package, which does not exist here, so no archive may
    // appear either, not even an empty one.
    EXPECT_FALSE(document->save_VPJZ_Format(path(QStringLiteral("Plan.vpjz")), &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Plan.vpjz"))));
    // Saving onto a file that is not a package is refused and leaves the file.
    ziptest::writeFile(path(QStringLiteral("file.vpj")), "text");
    // The target exists but is an ordinary file. It must not be replaced by a folder, though
    // saving over a package of that name would be allowed.
    EXPECT_FALSE(document->saveToURL(path(QStringLiteral("file.vpj")), &error));
    EXPECT_EQ(ziptest::readFile(path(QStringLiteral("file.vpj"))), "text");
}

TEST_F(PackageTest, OpeningSomethingThatIsNoFolderWritesNothing)
{
    ziptest::writeFile(path(QStringLiteral("notes.txt")), "plain text");
    // One name is a file and the other does not exist. The second shows that opening does not
    // create the package it was asked for.
    for (const QString &name : {QStringLiteral("notes.txt"), QStringLiteral("missing.vpj")}) {
        SCOPED_TRACE(name.toStdString());
        VLDocument document;
        QString error;
        EXPECT_FALSE(document.readFromURL(path(name), &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(ziptest::readFile(path(QStringLiteral("notes.txt"))), "plain text");
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("missing.vpj"))));
}

TEST_F(PackageTest, VpjzOfTheSavedPackageUnpacksToTheSameFiles)
{
    auto document = editedDocument();
    ASSERT_TRUE(document->saveToURL(path()));
    ASSERT_TRUE(WorkWithFileSystem::saveBaseline(QStringLiteral("B"), document.get(), QByteArray("base")));
    ASSERT_TRUE(document->saveDocument());
    QString error;
    ASSERT_TRUE(document->save_VPJZ_Format(path(QStringLiteral("Plan.vpjz")), &error)) << error.toStdString();
    // The archive lists the document's entries and nothing else: the file in which a save records
    // something about itself stays out.
    EXPECT_EQ(ziptest::entryNames(path(QStringLiteral("Plan.vpjz"))),
              (QStringList{"Bases/B.vbin", kProject, kSettings}));
    // The target comes first and the archive second. Unpacking to another name keeps the saved
    // package there for the comparison.
    ASSERT_TRUE(VLZDocument::extractArchivedFileToPath(path(QStringLiteral("Copy.vpj")), path(QStringLiteral("Plan.vpjz"))));
    // The tree of the folder includes the save's own record file, which the archive does not
    // carry, so it is taken out of the expected side before comparing names and contents.
    QMap<QString, QByteArray> saved = ziptest::tree(path());
    saved.remove(HiddenCopyRule::recordFileName()); // what the save recorded of itself, not the document's
    EXPECT_EQ(ziptest::tree(path(QStringLiteral("Copy.vpj"))), saved);
}

TEST_F(PackageTest, BaselinesAreUniqueOrderedAndKeptInTheirFolder)
{
    auto document = editedDocument();
    // Sets the count to 0, as editedDocument has already told one change. The 4 expected below is
    // then one for each of the four baselines.
    document->updateChangeCount(VLDocument::kChangeCleared);
    // Each baseline holds the name it was asked for as its content, so one can later be recognised
    // whatever name it was given.
    for (const char *name : {"Baseline", "Baseline", "Baseline", "../../escape"})
        ASSERT_TRUE(WorkWithFileSystem::saveBaseline(QString::fromLatin1(name), document.get(), QByteArray(name)));
    EXPECT_EQ(document->changeCount(), 4);
    // A repeated name gets a number, beginning with (1) at the second use. In "../../escape" the
    // leading dots go and each slash becomes a dash, which leaves "-..-escape", a plain file name
    // that cannot lead out of the Bases folder. The list is in the order of saving.
    const QStringList expected{"Baseline", "Baseline (1)", "Baseline (2)", "-..-escape"};
    EXPECT_EQ(WorkWithFileSystem::baselinesWithDocument(document.get()), expected);
    // The second baseline was also asked for as "Baseline", so that is its content under the
    // numbered name.
    EXPECT_EQ(WorkWithFileSystem::openBaseline(QStringLiteral("Baseline (1)"), document.get()), "Baseline");
    // A name that points to the project record by way of the parent folder finds no baseline and
    // gives nothing, so the function cannot be used to read other entries.
    EXPECT_TRUE(WorkWithFileSystem::openBaseline(QStringLiteral("../Project"), document.get()).isEmpty());

    ASSERT_TRUE(document->saveToURL(path()));
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Plan.vpj/Bases/-..-escape.vbin"))));
    VLDocument opened;
    ASSERT_TRUE(opened.readFromURL(path()));
    EXPECT_EQ(WorkWithFileSystem::baselinesWithDocument(&opened), expected);

    // Three of one date, as files copied in or a coarser file system give them: still in one order,
    // whatever order the folder lists them in.
    const QDateTime same = QFileInfo(path(QStringLiteral("Plan.vpj/Bases/Baseline.vbin"))).lastModified();
    // Gives the three numbered names one date, handled here in the reverse of the expected order,
    // so an order taken from the last change of the files would come out wrong.
    for (const char *name : {"Baseline (2)", "Baseline (1)", "Baseline"}) {
        QFile file(path(QStringLiteral("Plan.vpj/Bases/%1.vbin").arg(QLatin1String(name))));
        // ReadWrite keeps the content, where WriteOnly alone would empty the file; setFileTime
        // needs an open file.
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(same, QFileDevice::FileModificationTime));
    }
    VLDocument tied;
    ASSERT_TRUE(tied.readFromURL(path()));
    EXPECT_EQ(WorkWithFileSystem::baselinesWithDocument(&tied), expected);

    // The unknown name is passed over, and the call as a whole counts as one change: the count was
    // 0 after opening and is 1 now.
    WorkWithFileSystem::deleteBases({QStringLiteral("nothing"), QStringLiteral("Baseline (1)")}, &opened);
    EXPECT_EQ(opened.changeCount(), 1);
    EXPECT_EQ(WorkWithFileSystem::baselinesWithDocument(&opened), (QStringList{"Baseline", "Baseline (2)", "-..-escape"}));
}

// The count follows the notices; being edited follows the content: a change told without the state
// it went back to is content no save holds, however the count stands.
TEST(DocumentChanges, ChangeKindsCount)
{
    // One notice with the count and the edited mark expected after it. The steps work on the same
    // document, so each starts from the result of the one before and their order matters.
    struct Step
    {
        int kind;
        int count;
        bool edited;
    };
    VLDocument document;
    // Two changes and two undos bring the count back to 0, and the document still counts as
    // edited. Only kChangeCleared ends that. After it an undo takes the count to -1, below the
    // saved state, and the redo to 0, again edited: a count of 0 therefore proves nothing by
    // itself.
    const QList<Step> steps{
        {VLDocument::kChangeDone, 1, true},    {VLDocument::kChangeDone, 2, true},
        {VLDocument::kChangeUndone, 1, true},  {VLDocument::kChangeUndone, 0, true},
        {VLDocument::kChangeRedone, 1, true},  {VLDocument::kChangeCleared, 0, false},
        {VLDocument::kChangeUndone, -1, true}, {VLDocument::kChangeRedone, 0, true},
    };
    for (const Step &step : steps) {
        document.updateChangeCount(step.kind);
        EXPECT_EQ(document.changeCount(), step.count) << step.kind;
        EXPECT_EQ(document.isDocumentEdited(), step.edited) << step.kind;
    }
    document.updateChangeCount(VLDocument::kChangeDiscardable);
    EXPECT_TRUE(document.isDiscardable());
}

TEST_F(PackageTest, AutosaveWritesTheRecoveryCopyOnItsTimerAndLeavesThePackage)
{
    auto document = editedDocument();
    ASSERT_TRUE(document->saveToURL(path()));
    const QString copy = path(QStringLiteral("Copy.vpj"));
    // Autosaving goes to this copy, separate from the package's own URL; the checks below rely on
    // the two being different files.
    document->setRecoveryURL(copy);
    document->project()->setNotes(QStringLiteral("autosaved"));
    document->updateChangeCount(VLDocument::kChangeDone);
    document->setAutosaveDelay(5);
    QElapsedTimer timer;
    timer.start();
    // The timer fires only while events are processed, so the loop turns them. It waits for the
    // copy to exist and for the writing to end, as the file could be seen before the autosave has
    // finished, and gives up after 5 seconds.
    while ((!QFileInfo::exists(copy) || document->isAutosaveWriting()) && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    document->setAutosaveDelay(0);
    // The changes are in the recovery copy but not in the package, so the document must still ask
    // to be saved.
    EXPECT_TRUE(document->isDocumentEdited());
    VLDocument fromCopy;
    ASSERT_TRUE(fromCopy.readFromURL(copy));
    EXPECT_EQ(fromCopy.project()->notes(), "autosaved");
    VLDocument opened;
    ASSERT_TRUE(opened.readFromURL(path()));
    // The package still holds the notes of the last real save, while the copy read above holds the
    // later ones.
    EXPECT_EQ(opened.project()->notes(), "Kick-off on Monday");

    // A document without a recovery copy has nothing to autosave to.
    auto untitled = editedDocument();
    // Having nowhere to write counts as success and not as an error, but it does not clear the
    // edited mark.
    EXPECT_TRUE(untitled->autosave());
    EXPECT_TRUE(untitled->isDocumentEdited());
}

TEST_F(PackageTest, ClosingPutsThePreviewIntoThePackage)
{
    // Hands over ready-made JPEG bytes, and none until the test sets them. It is declared before
    // the document and so outlives it, which matters because the document keeps only a pointer.
    struct Picture : PreviewImageSource
    {
        QByteArray jpeg;
        QByteArray previewJPEG() override { return jpeg; }
    } picture;
    auto document = editedDocument();
    document->setPreviewImageSource(&picture);
    document->canCloseDocument(); // no picture: no folder
    EXPECT_FALSE(document->documentFileWrapper().folderHasEntries("QuickLook"));
    // The bytes need not be a real picture: they are expected to be stored just as handed over,
    // and the test compares them without decoding.
    picture.jpeg = QByteArray("\xff\xd8 jpeg \xff\xd9");
    // Closing is what asks for the preview and puts it among the document's entries; the save
    // after it only writes what is there.
    document->canCloseDocument();
    ASSERT_TRUE(document->saveToURL(path()));
    EXPECT_EQ(ziptest::readFile(path(QStringLiteral("Plan.vpj/QuickLook/Preview.jpg"))), picture.jpeg);
}

// A source that hands over the picture itself has it encoded by the save (on its worker): the package
// on disk and the document's own copy of it hold the JPEG of that picture.
TEST_F(PackageTest, EverySaveCarriesTheChartsPictureEncodedByTheSave)
{
    struct Picture : PreviewImageSource
    {
        QImage picture;
        // Counts requests for finished bytes. It must stay at 0, as a source that offers the
        // picture itself leaves the encoding to the save.
        int jpegsAsked = 0;
        QByteArray previewJPEG() override
        {
            ++jpegsAsked;
            return encodeJPEG(picture);
        }
        QImage previewPicture() override { return picture; }
    } source;
    source.picture = QImage(64, 48, QImage::Format_RGB32);
    // Red 200 against green 40 is a difference of 160. The check on the decoded pixel in the
    // middle, (32, 24), asks for more than 100 and so allows for what the encoding loses.
    source.picture.fill(QColor(200, 40, 40));
    auto document = editedDocument();
    document->setPreviewImageSource(&source);
    ASSERT_TRUE(document->saveToURL(path()));

    const QByteArray onDisk = ziptest::readFile(path(QStringLiteral("Plan.vpj/QuickLook/Preview.jpg")));
    const QImage decoded = QImage::fromData(onDisk, "JPG");
    ASSERT_EQ(decoded.size(), QSize(64, 48));
    // The lowest quality keeps the colour only roughly.
    EXPECT_GT(qRed(decoded.pixel(32, 24)), qGreen(decoded.pixel(32, 24)) + 100);
    EXPECT_EQ(source.jpegsAsked, 0);
    // The document's copy must be the same bytes as on disk; otherwise the document would hold an
    // older preview than the package it has just saved.
    EXPECT_EQ(document->documentFileWrapper().data(QStringLiteral("QuickLook/Preview.jpg")), onDisk);
    document->setPreviewImageSource(nullptr);
}

TEST(DocumentLog, LinesCarryGreenwichTimeAndMillisecondsOfTheDay)
{
    // Stops the clock at 13:02:03.250 UTC on 4 May 2026. The figure after the point in the log is
    // the milliseconds since midnight, not a fraction of a second: 13 × 3600 + 2 × 60 + 3 = 46923
    // seconds, with the 250 ms gives 46923250.
    setDateClockForTesting(Date::fromSecsSinceEpoch(QDateTime(QDate(2026, 5, 4), QTime(13, 2, 3, 250), Qt::UTC)
                                                        .toMSecsSinceEpoch() / 1000.0));
    VLDocument document;
    document.addLog(QStringLiteral("Read tasks"));
    document.addLog(QStringLiteral("Done"));
    // The clock is shared by the whole process, so the real one is put back before the check and
    // before any other test asks for the time.
    setDateClockForTesting(std::nullopt);
    EXPECT_EQ(document.getLog(), "2026-05-04 13:02:03.46923250 Read tasks\n2026-05-04 13:02:03.46923250 Done\n");
}

TEST_F(PackageTest, RereadingAnUnchangedPackageKeepsTheModel)
{
    auto saved = editedDocument();
    ASSERT_TRUE(saved->saveToURL(path()));
    VLDocument opened;
    ASSERT_TRUE(opened.readFromURL(path()));
    Project *first = opened.project();
    ASSERT_TRUE(opened.readFromURL(path()));
    // The same pointer, not just an equal project: other objects may hold on to the model, and
    // building a new one for an unchanged package would leave them with a deleted one.
    EXPECT_EQ(opened.project(), first);
}

TEST_F(PackageTest, LinksInsideAPackageAreNeitherReadNorFollowed)
{
    auto document = editedDocument();
    ASSERT_TRUE(document->saveToURL(path()));
    // Lies outside the package and is the target of the link. Its content is checked at the end,
    // to show that saving did not write through the link.
    ziptest::writeFile(path(QStringLiteral("secret.txt")), "outside");
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Plan.vpj/Other"))));
    ASSERT_TRUE(QFile::link(path(QStringLiteral("secret.txt")), path(QStringLiteral("Plan.vpj/Other/notes.txt"))));
    // An empty folder beside the one that holds nothing but a link. Neither gives the document an
    // entry, so both are expected to be gone after the next save.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Plan.vpj/Attachments"))));

    VLDocument opened;
    ASSERT_TRUE(opened.readFromURL(path()));
    EXPECT_EQ(opened.documentFileWrapper().paths(), (QStringList{kProject, kSettings}));
    // The save writes the package from the entries the document holds. The link was not among
    // them, so it disappears from the folder, while the file it pointed to stays.
    ASSERT_TRUE(opened.saveDocument());
    EXPECT_EQ(filesBelow(path()), (QStringList{kProject, kSettings}));
    EXPECT_EQ(ziptest::readFile(path(QStringLiteral("secret.txt"))), "outside");
}

TEST(DocumentName, NewNameRetitlesTheProjectOnlyForANamedDocument)
{
    VLDocument unnamed;
    // A document made without a type has no name to replace, so setting one has no effect here.
    unnamed.setDisplayName(QStringLiteral("Plan.vpj"));
    EXPECT_TRUE(unnamed.displayName().isEmpty());

    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    const QString untitled = document->displayName();
    ASSERT_FALSE(untitled.isEmpty());
    document->project()->setTitle(QStringLiteral("kept"));
    // Setting the name it already has must not touch the title, which was set separately just
    // before.
    document->setDisplayName(untitled);
    EXPECT_EQ(document->project()->title(), "kept");
    document->setDisplayName(QStringLiteral("Road map.v2.vpj"));
    EXPECT_EQ(document->displayName(), "Road map.v2.vpj");
    // Only the last suffix is cut off, so the dot inside the name stays: "Road map.v2.vpj" becomes
    // "Road map.v2", not "Road map".
    EXPECT_EQ(document->project()->title(), "Road map.v2");
}

TEST_F(PackageTest, ImportedProjectReplacesBothEntriesAndSavesOneOfEach)
{
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    // The new settings are held here until setProject takes them over by std::move; after that
    // call the pointer is empty and only the document's own settings may be used.
    std::unique_ptr<ProjectSettings> settings = ProjectSettings::initWithDefaults(document.get());
    settings->setHorizontalScale(27.0f);
    // As the import does it: the new settings first, then the project on them.
    Project *imported = Project::initWithProjectSettings(document.get());
    imported->setNotes(QStringLiteral("imported"));
    // Marks the document as edited, so that the check after setProject shows the import clears the
    // mark instead of finding it clear.
    document->updateChangeCount(VLDocument::kChangeDone);
    document->setProject(imported, std::move(settings));
    EXPECT_EQ(document->project(), imported);
    EXPECT_FLOAT_EQ(document->projectSettings()->horizontalScale(), 27.0f);
    EXPECT_FALSE(document->isDocumentEdited());
    // The document's entries already are those of the imported project, one of each. Entries added
    // beside the old ones would show here, before any save.
    EXPECT_EQ(document->documentFileWrapper().paths(), (QStringList{kProject, kSettings}));

    ASSERT_TRUE(document->saveToURL(path()));
    ASSERT_TRUE(document->saveDocument());
    EXPECT_EQ(filesBelow(path()), (QStringList{kProject, kSettings}));
    VLDocument opened;
    ASSERT_TRUE(opened.readFromURL(path()));
    EXPECT_EQ(opened.project()->notes(), "imported");
    EXPECT_FLOAT_EQ(opened.projectSettings()->horizontalScale(), 27.0f);
}

// A file larger than an entry may hold refuses the package with the reason, before it is read: the
// record itself or any other file of the package. The files are sparse, so the test writes nothing.
TEST_F(PackageTest, AnOversizedEntryRefusesThePackageWithoutReadingIt)
{
    auto source = editedDocument();
    ASSERT_TRUE(source->saveToURL(path(QStringLiteral("Source.vpj"))));
    // A file too large for an entry, with its size and the bound as the message is expected to
    // write them.
    struct Case
    {
        const char *name;
        const char *entry;
        qint64 size;
        QString sizeShown, boundShown; // figures that tell the two apart
    };
    const QLocale locale;
    const qint64 bound = VLDocumentPackage::maxEntryBytes();
    // 8 GiB and 3 GiB differ visibly from the bound when rounded. One byte more does not: both
    // figures would be shown as the same rounded size, so that case expects exact byte counts.
    const QList<Case> cases{
        {"huge project record", "Project.vbin", qint64(8) << 30, locale.formattedDataSize(qint64(8) << 30),
         locale.formattedDataSize(bound)},
        {"huge extra file", "Other/movie.bin", qint64(3) << 30, locale.formattedDataSize(qint64(3) << 30),
         locale.formattedDataSize(bound)},
        {"one byte over the bound", "Attachments/scan.pdf", bound + 1,
         QStringLiteral("%1 bytes").arg(locale.toString(bound + 1)), QStringLiteral("%1 bytes").arg(locale.toString(bound))},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString package = path(QString::fromLatin1(c.name).replace(' ', '-') + ".vpj");
        // Saved anew under a name of its own for each case, so the package is sound except for the
        // one file enlarged below.
        ASSERT_TRUE(source->saveToURL(package));
        const QString big = package + QLatin1Char('/') + QLatin1String(c.entry);
        QDir().mkpath(QFileInfo(big).absolutePath());
        QFile file(big);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Extends the file without writing any data. For the project record the file already
        // exists, and opening it with ReadWrite keeps its beginning, so only the size is wrong.
        ASSERT_TRUE(file.resize(c.size));
        file.close();

        VLDocument opened;
        QString error;
        EXPECT_FALSE(opened.readFromURL(package, &error));
        EXPECT_TRUE(error.contains(QString::fromLatin1(c.entry))) << error.toStdString();
        EXPECT_TRUE(error.contains(QStringLiteral("holds %1, more than the %2 ").arg(c.sizeShown, c.boundShown)))
            << error.toStdString();
        EXPECT_EQ(opened.project(), nullptr);
        QFile::remove(big);
    }
}

namespace {

// The package at `package` with its project entry changed by `change`, from a saved template.
void writeChangedPackage(const QString &source, const QString &package,
                         const std::function<void(ProjectSerializingFactory &)> &change)
{
    const QByteArray settings = ziptest::readFile(source + "/Settings.vbin");
    const auto record = PackageRecords::projectRecordFromData(ziptest::readFile(source + "/Project.vbin"));
    // ASSERT leaves only this helper and not the test that called it. The changed package is then
    // not written, and the caller notices when its opening does not go as expected.
    ASSERT_TRUE(record);
    change(*record);
    ziptest::writeFile(package + "/Settings.vbin", settings);
    // The record is archived again after the change, so the package is well formed and an opening
    // gets past the decoding to the value that was altered.
    ziptest::writeFile(package + "/Project.vbin", KeyedArchiver::archivedDataWithRootObject(*record));
}

} // namespace

// A hand-made lag of 2^62 s opened at once and then held the first re-date for minutes: it opens at
// the longest lag a person can type, and an edit re-dates the plan.
TEST_F(PackageTest, AStoredLagBeyondTheBoundsOpensAtTheBoundAndEditsReDate)
{
    auto saved = TemplateManager::buildBuiltInTemplate(QStringLiteral("Software Development"));
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->saveToURL(path(QStringLiteral("Source.vpj"))));
    // Two to the power of 62 seconds, once as a lag and once, negative, as a lead: both ends of
    // the range have to be held.
    for (const double lag : {std::ldexp(1.0, 62), -std::ldexp(1.0, 62)}) {
        SCOPED_TRACE(lag);
        const QString package = path(lag > 0 ? QStringLiteral("Lag.vpj") : QStringLiteral("Lead.vpj"));
        writeChangedPackage(path(QStringLiteral("Source.vpj")), package, [lag](ProjectSerializingFactory &record) {
            for (const auto &relation : record.relations())
                relation->setConnectionTimeBuffer(ArchiveValue::fromDouble(lag));
        });
        VLDocument opened;
        QString error;
        ASSERT_TRUE(opened.readFromURL(package, &error)) << error.toStdString();
        ASSERT_FALSE(opened.project()->allRelations().empty());
        // std::copysign gives the bound the sign of the stored value, so a lag opens at plus
        // kMaxTimeBuffer and a lead at minus kMaxTimeBuffer.
        for (const auto &[id, relation] : opened.project()->allRelations())
            EXPECT_EQ(relation->connectionTimeBuffer(), std::copysign(Relation::kMaxTimeBuffer, lag));
        const auto &[id, relation] = *opened.project()->allRelations().begin();
        auto *predecessor = dynamic_cast<Task *>(opened.project()->taskFromID(relation->from()));
        ASSERT_NE(predecessor, nullptr);
        // Doubling the duration of a task that another depends on makes the plan calculate with
        // the bounded lag. A calculation that took minutes would show here, not at the opening.
        predecessor->setDurationWithNumber(predecessor->duration() * 2);
        EXPECT_TRUE(opened.keepPlanWithinYears());
    }
}

// Two task records under one identifier opened as one task, and a save made the loss permanent.
TEST_F(PackageTest, TasksSharingAnIdentifierAreRefusedWithTheReason)
{
    auto saved = TemplateManager::buildBuiltInTemplate(QStringLiteral("Software Development"));
    ASSERT_NE(saved, nullptr);
    ASSERT_TRUE(saved->saveToURL(path(QStringLiteral("Source.vpj"))));
    const QString package = path(QStringLiteral("Twins.vpj"));
    writeChangedPackage(path(QStringLiteral("Source.vpj")), package, [](ProjectSerializingFactory &record) {
        // A copy of the list, as auto drops any reference, so the extended list has to be given
        // back with setTasks.
        auto tasks = record.tasks();
        // The twin is a full copy of the last task under the first task's identifier. The first
        // and the last entry of the list then share one identifier and differ in the rest, and the
        // list is longer by one.
        auto twin = std::make_shared<TaskSerializingFactory>(*tasks.last());
        twin->setUniqueID(tasks.first()->uniqueID());
        tasks.append(twin);
        record.setTasks(tasks);
    });
    const auto before = ziptest::tree(package);
    VLDocument opened;
    QString error;
    EXPECT_FALSE(opened.readFromURL(package, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Project.vbin"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Two tasks hold the identifier"))) << error.toStdString();
    EXPECT_EQ(opened.project(), nullptr);
    // The refusal also leaves the folder as it was, so the two tasks are both still in the file.
    EXPECT_EQ(ziptest::tree(package), before);
}

// The first re-date after opening found the working time built only a year from the plan's start:
// idle turns grow it past the plan's end before anyone edits.
TEST_F(PackageTest, IdleTurnsAfterOpeningGrowTheWorkingTimePastThePlansEnd)
{
    auto saved = TemplateManager::buildBuiltInTemplate(QStringLiteral("Software Development"));
    ASSERT_NE(saved, nullptr);
    saved->project()->startDate(testsupport::localDate(2026, 3, 2, 8));
    // The new start is applied to all tasks before the project's end is found from them; in the
    // other order the end would still belong to the old dates.
    saved->project()->reDateAllTasks();
    saved->project()->findEndDateFromTasks();
    ASSERT_TRUE(saved->saveToURL(path()));
    VLDocument opened;
    QString error;
    ASSERT_TRUE(opened.readFromURL(path(), &error)) << error.toStdString();
    const OptionalDate end = opened.project()->endDate();
    ASSERT_TRUE(end);
    const VLTimeLines *lines = opened.project()->timeLines();
    // Nearly a year after the end of the plan, so the lines must have grown past the end itself
    // and also leave room for a task that an edit pushes later.
    const Date wanted = DateLib::addingDays(364, *end);
    // Each call handles waiting events once, with nobody editing. The loop stops as soon as the
    // lines reach far enough, and after 100 turns at the latest, so growth that has stopped fails
    // the check instead of hanging the test.
    for (int turn = 0; turn < 100 && lines->generalTimeLines().last().date() < wanted; ++turn)
        QCoreApplication::processEvents();
    EXPECT_GE(lines->generalTimeLines().last().date(), wanted);
}

// Each entry is read into as much memory as it holds, not into a buffer of the most an entry may
// hold: a package of many small files (an archive may carry a hundred thousand) must fit in memory.
TEST_F(PackageTest, EachEntryIsReadIntoTheMemoryItsSizeNeeds)
{
    auto document = editedDocument();
    ASSERT_TRUE(document->saveToURL(path()));
    // Nothing, one byte and 300 KiB: the smallest sizes show an oversized buffer most clearly, and
    // the largest checks that a file of several blocks is read whole.
    const QList<QPair<QString, QByteArray>> extra{
        {QStringLiteral("Other/empty"), QByteArray()},
        {QStringLiteral("Other/one byte"), QByteArray("x")},
        {QStringLiteral("Attachments/scan.pdf"), QByteArray(300 * 1024, 's')},
    };
    for (const auto &[entry, bytes] : extra)
        ASSERT_TRUE(ziptest::writeFile(path() + QLatin1Char('/') + entry, bytes));

    VLDocumentPackage package;
    QString error;
    ASSERT_TRUE(VLDocumentPackage::readFromFolder(path(), &package, &error)) << error.toStdString();
    // Five entries, the two records and the three files added here.
    ASSERT_EQ(package.paths().size(), 2 + extra.size());
    for (const QString &entry : package.paths()) {
        SCOPED_TRACE(entry.toStdString());
        const QByteArray data = package.data(entry);
        EXPECT_EQ(data, ziptest::readFile(path() + QLatin1Char('/') + entry));
        // Looks at the memory reserved, not at the size used. Up to 64 KiB more than the content
        // is allowed, so the entry of one byte may reserve 65537 bytes but nothing near the
        // largest size an entry can have.
        EXPECT_LE(data.capacity(), data.size() + 64 * 1024);
    }
}

namespace {

// One autosave of the document into the recovery copy at `copy`; the reason when it was not written.
bool autosaveInto(VLDocument &document, const QString &copy, QString *error)
{
    QDir().mkpath(QFileInfo(copy).absolutePath());
    // Set for this one autosave and cleared after it, so that the document does not go on writing
    // into the copy while the test compares files. The error is stored on success too, replacing
    // whatever the caller's string held.
    document.setRecoveryURL(copy);
    const bool written = document.autosave();
    *error = document.lastAutosaveError();
    document.setRecoveryURL(QString());
    return written;
}

} // namespace

// One bound for reading and writing: an entry larger than a read takes is never written, by a save,
// the recovery copy or an archive, so that whatever is written opens again. Nothing is written, and
// what was there stays. An entry of exactly the bound is written and opens again.
TEST_F(PackageTest, AnEntryLargerThanAnOpeningTakesIsNeverWritten)
{
    const qint64 limit = VLDocumentPackage::maxEntryBytes();
    struct Case
    {
        const char *name;
        qint64 size;
        // Does the write under test and passes its result on, so that saving, autosaving and
        // archiving can be judged by the same checks.
        std::function<bool(VLDocument &document, QString *error)> write;
        QString written; // what the write would make
        const char *says;
    };
    const QString recovery = path(QStringLiteral("Recovery/Untitled-1.vpj"));
    // Four ways of writing at one byte over the bound, and one at exactly the bound, which has to
    // succeed. A check that compared with "at least" instead of "more than" would fail only that
    // last case.
    const QList<Case> cases{
        {"save as", limit + 1, [&](VLDocument &d, QString *e) { return d.saveToURL(path(QStringLiteral("New.vpj")), e); },
         path(QStringLiteral("New.vpj")), "The document was not saved"},
        {"save over the package", limit + 1, [&](VLDocument &d, QString *e) { return d.saveDocument(e); }, QString(),
         "The document was not saved"},
        {"recovery copy", limit + 1,
         [&](VLDocument &d, QString *e) { return autosaveInto(d, recovery, e); },
         recovery, "The recovery copy was not written"},
        {"archive", limit + 1,
         [&](VLDocument &d, QString *e) { return d.writeArchiveOfCurrentState(path(QStringLiteral("Plan.vpjz")), e); },
         path(QStringLiteral("Plan.vpjz")), "The archive was not written"},
        {"save at the bound", limit, [&](VLDocument &d, QString *e) { return d.saveDocument(e); }, QString(), ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto document = editedDocument();
        ASSERT_TRUE(document->saveToURL(path()));
        // Taken before the large baseline is added, so it is the package every refused write has
        // to leave untouched.
        const auto before = ziptest::tree(path());
        // Uninitialised: a refused write never touches it.
        ASSERT_TRUE(document->addBaseline(QByteArray(qsizetype(c.size), Qt::Uninitialized), QStringLiteral("Huge.vbin")));

        QString error;
        const bool written = c.write(*document, &error);
        EXPECT_EQ(written, c.size <= limit) << error.toStdString();
        if (!written) {
            EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
            EXPECT_TRUE(error.contains(QStringLiteral("Bases/Huge.vbin"))) << error.toStdString();
            // Where the write would have made a new file, that file must not exist. A save over
            // the package has no such file, and the tree compared next covers it.
            EXPECT_FALSE(c.written.isEmpty() ? false : QFileInfo::exists(c.written));
            EXPECT_EQ(ziptest::tree(path()), before);
            EXPECT_TRUE(document->isDocumentEdited());
        } else {
            VLDocument opened;
            ASSERT_TRUE(opened.readFromURL(path(), &error)) << error.toStdString();
            // Only the size is compared, as the content was left uninitialised and has no expected
            // value.
            EXPECT_EQ(opened.baselineData(QStringLiteral("Huge.vbin")).size(), c.size);
        }
        // Makes room for the next case, which saves a fresh document to the same name and must not
        // find the large entry of this one.
        QDir(path()).removeRecursively();
    }
}

// Files each within their bound but together more than a document may hold: the save and the
// autosave refuse them before writing anything, as an opening would refuse the package.
TEST_F(PackageTest, APackageLargerThanAnOpeningTakesIsNeverWritten)
{
    const QString recovery = path(QStringLiteral("Recovery/Plan.vpj"));
    struct Case
    {
        const char *name;
        std::function<bool(VLDocument &document, QString *error)> write;
        QString written;
        const char *says;
    };
    const QList<Case> cases{
        {"save over the package", [&](VLDocument &d, QString *e) { return d.saveDocument(e); }, QString(),
         "The document was not saved"},
        {"recovery copy",
         [&](VLDocument &d, QString *e) { return autosaveInto(d, recovery, e); },
         recovery, "The recovery copy was not written"},
    };
    // One buffer shared by every entry: the test holds it once.
    const QByteArray part(qsizetype(250) << 20, Qt::Uninitialized);
    // Guards what the test is about: each part has to be allowed by itself, or the refusal would
    // come from the bound for one entry and not from the one for the whole package.
    ASSERT_LT(part.size(), VLDocumentPackage::maxEntryBytes());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto document = editedDocument();
        ASSERT_TRUE(document->saveToURL(path()));
        const auto before = ziptest::tree(path());
        // Five times 250 MiB are 1250 MiB, counted as five entries although they share one buffer
        // in memory. The bound must be worked out from the sizes of the entries, not from the
        // memory they take.
        for (int i = 0; i < 5; ++i)
            ASSERT_TRUE(document->addBaseline(part, QStringLiteral("Part %1.vbin").arg(i)));

        QString error;
        EXPECT_FALSE(c.write(*document, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.says))) << error.toStdString();
        // The bound for the whole document has to be named in the message. This also tells the
        // refusal apart from one for a single entry, which names a file and the smaller bound.
        EXPECT_TRUE(error.contains(QLocale().formattedDataSize(VLDocumentPackage::maxTotalBytes()))) << error.toStdString();
        if (!c.written.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(c.written));
        }
        // The earlier package is still complete, which shows the sum was checked before the first
        // file was written or the old package moved.
        EXPECT_EQ(ziptest::tree(path()), before);
        EXPECT_TRUE(document->isDocumentEdited());
        QDir(path()).removeRecursively();
    }
}
