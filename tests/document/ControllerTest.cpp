/*
 * Drives the document controller through opening, creating and closing documents, with a recording
 * host in place of the user interface. The extension of a path picks the route: XML goes to an
 * import, an archive is unpacked to a place the host names and then opened, and the rest is read
 * as a package. Failures must reach both the caller and the host, while a cancelled panel or a
 * stopped read stays silent. The progress cases use a plan of 600 tasks and end the read by
 * returning false from the progress callback, then compare the folder with its earlier state.
 */
#include "PackageTestSupport.h"

#include "document/PackageOpenLock.h"
#include "document/VLDocumentController.h"
#include "msxml/MSPDocumentExchange.h"
#include "platform/NotificationCenter.h"
#include "platform/ReadProgress.h"
#include "testsupport/LargePlanXml.h"

using namespace packagetest;
using Kind = VLDocumentController::DocumentKind;

namespace {

// Keeps what the controller tells the host so that a test can compare it afterwards. Until a test
// sets unpackTo, the host answers a request for an unpack location like a cancelled panel.
class RecordingHost : public VLDocumentControllerHost
{
public:
    QStringList errors;
    QList<VLDocument *> shown;
    QString unpackTo;
    void presentError(const QString &message, const QString &) override { errors.append(message); }
    void showDocument(VLDocument *document) override { shown.append(document); }
    QString unpackLocationForArchive(const UnzipPanelRequest &) override { return unpackTo; }
};

std::unique_ptr<VLDocument> savedDocument(const QString &path)
{
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    // The notes carry the file name, "from Plan.vpj" for instance, so a document opened later can
    // be recognised as this one.
    document->project()->setNotes(QStringLiteral("from %1").arg(QFileInfo(path).fileName()));
    EXPECT_TRUE(document->saveToURL(path));
    return document;
}

// A package of a plan large enough for its read to report along the way.
std::unique_ptr<VLDocument> savedLargePlan(const QString &folder, const QString &package)
{
    // The plan is made as XML first and imported, then saved as a package; the XML is only a step
    // on the way and is removed again below.
    const QString xml = folder + QStringLiteral("/plan.xml");
    QFile out(xml);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly) && out.write(largeplan::mspdiPlan(600)) > 0);
    // Closing writes out what the file object still buffers; the import opens the same path and
    // would otherwise see a shortened plan.
    out.close();
    QString error;
    std::unique_ptr<VLDocument> document = mspdocument::importDocument(xml, &error);
    EXPECT_NE(document, nullptr) << error.toStdString();
    // A failed import is recorded and gives null, so callers check the result before they go on.
    if (document) {
        EXPECT_TRUE(document->saveToURL(package, &error)) << error.toStdString();
    }
    QFile::remove(xml);
    return document;
}

} // namespace

TEST(DocumentController, ExtensionOfTheFileChoosesTheKindWhateverItsCase)
{
    // Only the last extension of the file name counts: "archive.vpjz.vpj" is native, and the
    // "x.xml" folder in "/tmp/x.xml/plan.vpj" has no say. Unknown and missing extensions fall back
    // to native, so that kind does not mean the path holds a package.
    const QList<std::pair<const char *, Kind>> cases{
        {"plan.xml", Kind::MicrosoftProjectXML}, {"PLAN.XML", Kind::MicrosoftProjectXML},
        {"plan.Xml", Kind::MicrosoftProjectXML}, {"plan.vpjz", Kind::ZippedArchive},
        {"plan.VPJZ", Kind::ZippedArchive},      {"plan.vpj", Kind::Native},
        {"plan.VPJ", Kind::Native},              {"plan.txt", Kind::Native},
        {"plan", Kind::Native},                  {"archive.vpjz.vpj", Kind::Native},
        {"/tmp/x.xml/plan.vpj", Kind::Native},   {"notes.xmlx", Kind::Native},
    };
    for (const auto &[path, kind] : cases)
        EXPECT_EQ(VLDocumentController::documentKindForPath(QString::fromLatin1(path)), kind) << path;
}

TEST(DocumentController, OpenedExtensionIsNotCarriedIntoNewDocuments)
{
    QTemporaryDir dir;
    RecordingHost host;
    VLDocumentController controller(&host);
    int imports = 0;
    // The hook takes the place of the XML import. No plan.XML is ever written to the folder, so
    // the open can succeed only through the hook.
    controller.setXMLImportHook([&](const QString &, QString *, QString *, QString *, ReadProgress *) {
        ++imports;
        return VLDocument::initWithType(VLDocument::nativeTypeName());
    });
    ASSERT_NE(controller.openDocumentWithContentsOfURL(dir.filePath("plan.XML"), true), nullptr);
    EXPECT_EQ(imports, 1);
    // The extension is kept as it was spelled in the path. The checks that follow show that it
    // does not steer the lookup for the native type or the next new document.
    EXPECT_EQ(controller.openFileExtension(), "XML");
    EXPECT_EQ(controller.documentClassForType(VLDocument::nativeTypeName()), Kind::Native);
    VLDocument *fresh = controller.newDocument();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->project()->allTasks().size(), 1u);
    EXPECT_EQ(controller.documents().size(), 2u);
}

TEST(DocumentController, OpensPackagesAndReportsWhatCannotBeOpened)
{
    QTemporaryDir dir;
    savedDocument(dir.filePath("Plan.vpj"));
    ziptest::writeFile(dir.filePath("notes.txt"), "plain");
    // A package folder whose only entry is not a readable settings record.
    ziptest::writeFile(dir.filePath("Damaged.vpj/Settings.vbin"), "garbage");

    RecordingHost host;
    VLDocumentController controller(&host);
    VLDocument *opened = controller.openDocumentWithContentsOfURL(dir.filePath("Plan.vpj"), true);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->project()->notes(), "from Plan.vpj");
    EXPECT_EQ(host.shown, QList<VLDocument *>{opened});

    // Four ways to fail: a plain file that is no package, a package that is not there, a damaged
    // one, and an XML path with no file behind it and no import hook set.
    for (const char *name : {"notes.txt", "Missing.vpj", "Damaged.vpj", "import.xml"}) {
        SCOPED_TRACE(name);
        // Cleared for each name, so the comparison below demands exactly one report, with the same
        // text the caller receives.
        host.errors.clear();
        QString error;
        EXPECT_EQ(controller.openDocumentWithContentsOfURL(dir.filePath(QString::fromLatin1(name)), true, &error),
                  nullptr);
        EXPECT_FALSE(error.isEmpty());
        EXPECT_EQ(host.errors, QStringList{error});
    }
    // Only a package folder is given default entries: nothing was written anywhere else.
    EXPECT_EQ(ziptest::readFile(dir.filePath("notes.txt")), "plain");
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Missing.vpj")));
    // The failed open adds no entry to the damaged package either.
    EXPECT_EQ(filesBelow(dir.filePath("Damaged.vpj")), QStringList{"Settings.vbin"});
    // Only Plan.vpj, opened before the failures, is still listed.
    EXPECT_EQ(controller.documents().size(), 1u);
}

TEST(DocumentController, ArchiveIsUnpackedWhereTheUserSaysAndOpened)
{
    QTemporaryDir dir;
    auto source = savedDocument(dir.filePath("Plan.vpj"));
    ASSERT_TRUE(source->save_VPJZ_Format(dir.filePath("Plan.VPJZ")));

    RecordingHost host;
    VLDocumentController controller(&host);
    // Cancelled panel: nothing unpacked, nothing reported.
    EXPECT_EQ(controller.openDocumentWithContentsOfURL(dir.filePath("Plan.VPJZ"), true), nullptr);
    EXPECT_TRUE(host.errors.isEmpty());

    // The folder "Unpacked" does not exist yet, so the open has to create it along with the
    // package.
    host.unpackTo = dir.filePath("Unpacked/Plan.vpj");
    VLDocument *opened = controller.openDocumentWithContentsOfURL(dir.filePath("Plan.VPJZ"), true);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(opened->project()->notes(), "from Plan.vpj");
    // The document belongs to the unpacked package, not to the archive it came from.
    EXPECT_EQ(opened->fileURL(), QFileInfo(host.unpackTo).absoluteFilePath());
    EXPECT_EQ(settingsBytes(*opened), settingsBytes(*source));

    // An archive with an entry that leaves its folder opens nothing.
    ASSERT_TRUE(ziptest::writeRawZip(dir.filePath("evil.vpjz"), {{"../x", "boom"}, {"Settings.vbin", "x"}}));
    host.unpackTo = dir.filePath("Evil/Plan.vpj");
    QString error;
    EXPECT_EQ(controller.openDocumentWithContentsOfURL(dir.filePath("evil.vpjz"), true, &error), nullptr);
    EXPECT_FALSE(error.isEmpty());
    // With the package unpacked at Evil/Plan.vpj, "../x" would land at Evil/x; counted from the
    // folder Evil it would land one level higher. Both places are checked.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Evil/x")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("x")));
    EXPECT_EQ(controller.documents().size(), 1u);
}

TEST(DocumentController, ClosingReleasesTheDocumentAndItsObservers)
{
    RecordingHost host;
    VLDocumentController controller(&host);
    VLDocument *document = controller.newDocument();
    int delivered = 0;
    // The document itself is the registered observer, which is what ties the registration to its
    // lifetime.
    NotificationCenter::defaultCenter().addObserver(document, QStringLiteral("ControllerTestPing"),
                                                    [&](const Notification &) { ++delivered; });
    // The first ping proves that the registration works; without it the unchanged count after
    // closing would prove nothing.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ControllerTestPing"));
    EXPECT_EQ(delivered, 1);
    controller.removeDocument(document);
    EXPECT_TRUE(controller.documents().empty());
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ControllerTestPing"));
    // An observer left behind would have raised the count to 2.
    EXPECT_EQ(delivered, 1);
}

TEST(DocumentController, APackageReadReportsItsProgressToTheEnd)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("Plan.vpj");
    const auto source = savedLargePlan(dir.path(), package);
    ASSERT_NE(source, nullptr);

    RecordingHost host;
    VLDocumentController controller(&host);
    QList<int> reports;
    // Returning true lets the read go on; false stops it.
    ReadProgress progress([&](int done) {
        reports.append(done);
        return true;
    });
    VLDocument *opened = controller.openDocumentWithContentsOfURL(package, true, nullptr, &progress);
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(projectBytes(*opened), projectBytes(*source));
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));
    // An empty list also counts as sorted, and last() needs at least one element, so emptiness is
    // ruled out here.
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), ReadProgress::kSteps);
    // The decoding of the plan, the longest part, reports inside its stage.
    EXPECT_TRUE(std::any_of(reports.begin(), reports.end(), [](int done) {
        // Both bounds are strict, because a report at the edge of the stage would come even if the
        // decoding itself reported nothing.
        return done > VLDocument::kReadStep && done < VLDocument::kDecodedStep;
    }));
}

// Stopped anywhere, the open leaves nothing open, says nothing and leaves the package and its folder
// as they were: no lock file, and the same package opens in full afterwards.
TEST(DocumentController, AStoppedPackageReadLeavesNothingOpenAndNothingOnDisk)
{
    QTemporaryDir dir;
    const QString package = dir.filePath("Plan.vpj");
    // The source document is destroyed at the end of this statement, so only the package on disk
    // remains to be opened.
    ASSERT_NE(savedLargePlan(dir.path(), package), nullptr);
    const QMap<QString, QByteArray> before = ziptest::tree(dir.path());

    // The stop points are ranges, not single values, since a read need not report every number.
    // The first one stops at the very first report.
    const QList<std::pair<const char *, std::function<bool(int)>>> cases{
        {"at the start", [](int) { return true; }},
        {"while decoding", [](int done) { return done > VLDocument::kReadStep && done < VLDocument::kDecodedStep; }},
        {"once decoded", [](int done) { return done >= VLDocument::kDecodedStep; }},
        {"once the plan is built", [](int done) { return done >= VLDocument::kBuiltStep; }},
    };
    for (const auto &[when, stopHere] : cases) {
        RecordingHost host;
        VLDocumentController controller(&host);
        bool stopped = false;
        ReadProgress progress([&](int done) {
            // Once set, the stop stays set. The decoding case needs this: a later report beyond
            // kDecodedStep no longer matches its range and would otherwise ask the read to
            // continue.
            stopped = stopped || stopHere(done);
            return !stopped;
        });
        QString error;
        EXPECT_EQ(controller.openDocumentWithContentsOfURL(package, true, &error, &progress), nullptr) << when;
        // Shows that the stop point was reached, so the null result comes from the stop and not
        // from some other failure.
        EXPECT_TRUE(stopped) << when;
        EXPECT_TRUE(controller.documents().empty()) << when;
        EXPECT_TRUE(host.shown.isEmpty()) << when;
        EXPECT_TRUE(host.errors.isEmpty()) << when << " " << host.errors.join(' ').toStdString();
        // A stop is not a failure: neither the host nor the caller gets a message.
        EXPECT_TRUE(error.isEmpty()) << when;
        EXPECT_FALSE(QFileInfo::exists(PackageOpenLock::lockFilePath(package))) << when;
        EXPECT_EQ(ziptest::tree(dir.path()), before) << when;
        // Nothing holds the package: it opens in full.
        VLDocument *opened = controller.openDocumentWithContentsOfURL(package, true);
        ASSERT_NE(opened, nullptr) << when;
        EXPECT_EQ(opened->project()->allTasks().size(), size_t(600)) << when;
    }
}

TEST(DocumentController, AStoppedArchiveOpenTakesBackWhatItUnpacked)
{
    QTemporaryDir dir;
    const auto source = savedLargePlan(dir.path(), dir.filePath("Plan.vpj"));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->save_VPJZ_Format(dir.filePath("Plan.vpjz")));

    RecordingHost host;
    host.unpackTo = dir.filePath("Unpacked/Plan.vpj");
    VLDocumentController controller(&host);
    // Reports up to and including kReadStep let the open continue; the first one beyond it ends
    // the open.
    ReadProgress progress([](int done) { return done <= VLDocument::kReadStep; });
    EXPECT_EQ(controller.openDocumentWithContentsOfURL(dir.filePath("Plan.vpjz"), true, nullptr, &progress), nullptr);
    // A null result alone could also mean an ordinary failure, so the stop is confirmed
    // separately.
    EXPECT_TRUE(progress.stopped());
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join(' ').toStdString();
    EXPECT_TRUE(controller.documents().empty());
    // The folder was made for this open, so it must go too, not just the package inside it.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("Unpacked")));
}
