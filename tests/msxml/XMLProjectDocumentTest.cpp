/*
 * Exercises the import, the log texts and the export of Microsoft Project XML. A read ends with a
 * project or with an error text, and two flags tell a file that could not be read from a form of
 * XML or a size that is refused. Export tests build a small tree, write it at a fixed moment and,
 * in some cases, pass the text back through the reader. The tests on disk work in temporary
 * folders, and the last one also sets a process-wide write fault and may mount a file system, both
 * of which must be undone before it ends.
 */
#include <gtest/gtest.h>

#include "msxml/XMLProjectDocument.h"
#include "platform/DiskWrite.h"
#include "testsupport/SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/mount.h>
#include <unistd.h>

namespace {

// The exporter writes the moment into its closing comment, so a fixed one makes the whole text
// predictable.
const Date kMoment = Date::fromSecsSinceEpoch(1714558830); // 2024-05-01 10:20:30 UTC

// Bytes already in memory cannot be unreadable, so a failure here is either a fault of the text
// or, for the document type and the undeclared entity, a refusal.
TEST(XMLProjectDocumentRead, WhichFilesAreTaken)
{
    const struct
    {
        const char *label;
        QByteArray bytes;
        bool taken;
        bool refused = false; // a form of XML the import does not take, rather than a fault of the text
    } cases[] = {
        {"the format's namespace", R"(<Project xmlns="http://schemas.microsoft.com/project"><Title>x</Title></Project>)", true},
        // Only host and path count.
        {"another scheme", R"(<Project xmlns="https://schemas.microsoft.com/project"><Title>x</Title></Project>)", true},
        {"no namespace", R"(<Project><Title>x</Title></Project>)", false},
        {"another namespace", R"(<Project xmlns="http://example.org/project"/>)", false},
        {"not XML", "Title: x", false},
        {"not well-formed", R"(<Project xmlns="http://schemas.microsoft.com/project"><Title>x</Project>)", false},
        {"empty", "", false},
        // A document type declaration could define entities that expand without bound: refused.
        {"document type", "<?xml version=\"1.0\"?>\n<!DOCTYPE Project [<!ENTITY a \"aaaa\">]>\n"
                          "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>&a;</Title></Project>", false, true},
        {"undeclared entity", R"(<Project xmlns="http://schemas.microsoft.com/project"><Title>&a;</Title></Project>)", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.label);
        const XMLProjectDocument::ReadResult result = XMLProjectDocument::readBytes(c.bytes);
        EXPECT_EQ(bool(result.project), c.taken);
        EXPECT_FALSE(result.unreadable);
        EXPECT_EQ(result.refused, c.refused);
        // Both sides are booleans, so this checks two things: a project comes without an error
        // text, and a failure never comes without one.
        EXPECT_EQ(result.error.isEmpty(), c.taken) << result.error.toStdString();
    }
    // These two lines pick rows by position: 7 is the document type and 8 the undeclared entity. A
    // row inserted above them shifts both.
    EXPECT_TRUE(XMLProjectDocument::readBytes(cases[7].bytes).error.contains(QStringLiteral("document type")));
    EXPECT_TRUE(XMLProjectDocument::readBytes(cases[8].bytes).error.contains(QStringLiteral("“&a;”")));
}

TEST(XMLProjectDocumentRead, DeepUnknownNestingIsSkippedWithoutRecursion)
{
    QByteArray deep;
    // A reader that called itself for each level would need 200000 nested stack frames for this
    // text and run out of stack.
    constexpr int kDepth = 200000;
    for (int i = 0; i < kDepth; ++i)
        deep += "<Newer>";
    for (int i = 0; i < kDepth; ++i)
        deep += "</Newer>";
    const QByteArray xml = R"(<Project xmlns="http://schemas.microsoft.com/project"><Tasks><Task><UID>1</UID>)" + deep
                           + "<Name>after</Name></Task></Tasks></Project>";
    const XMLProjectDocument::ReadResult read = XMLProjectDocument::readBytes(xml);
    ASSERT_TRUE(read.project) << read.error.toStdString();
    // The name stands after the unknown block inside the same task, so finding it shows that the
    // skip stopped at the matching end tag and the task's own reading went on.
    EXPECT_EQ(read.project->pTasks->pTask[0]->pName, QStringLiteral("after"));
}

TEST(XMLProjectDocumentRead, EncodingsAndUnreadableFiles)
{
    const QString body = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Project xmlns=\"http://schemas.microsoft.com/project\">"
        "<Title>Straße</Title></Project>");
    // FF FE is the byte order mark of little-endian UTF-16. The units appended next are in the
    // machine's own order, so mark and text agree on a little-endian machine.
    QByteArray utf16("\xFF\xFE", 2);
    // QString counts 16-bit units, hence twice its size in bytes.
    utf16.append(reinterpret_cast<const char *>(body.utf16()), body.size() * 2);
    const XMLProjectDocument::ReadResult read = XMLProjectDocument::readBytes(utf16);
    ASSERT_TRUE(read.project) << read.error.toStdString();
    EXPECT_EQ(read.project->pTitle, QStringLiteral("Straße"));

    // A file that is not there counts as unreadable, and the error text must say something about
    // it.
    const XMLProjectDocument::ReadResult missing = XMLProjectDocument::readFile(QStringLiteral("/nonexistent/plan.xml"));
    EXPECT_TRUE(missing.unreadable);
    EXPECT_FALSE(missing.error.isEmpty());
}

// What is not a regular file is refused unread with what it is, and a file larger than the import can
// hold before a byte of it is read: a pipe held the read until something wrote to it, and a device
// filled the memory.
TEST(XMLProjectDocumentRead, SpecialAndOversizedFilesAreRefusedUnread)
{
    QTemporaryDir dir;
    const testsupport::WatchedPipe pipe(dir.filePath(QStringLiteral("pipe.xml")));
    ASSERT_TRUE(pipe.made());
    // The link is followed to find out what the file is, yet the message names the link:
    // "zero.xml" is reported as a character device.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("zero.xml"))));
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.xml")));
    {
        // Sparse: it takes no room on the disk.
        QFile large(dir.filePath(QStringLiteral("large.xml")));
        ASSERT_TRUE(large.open(QIODevice::WriteOnly));
        // The length is one byte above kMaxFileBytes, and the end of the block closes the file
        // before the import looks at it.
        ASSERT_TRUE(large.resize(XMLProjectDocument::kMaxFileBytes + 1));
    }
    const struct
    {
        const char *name;
        bool unreadable; // otherwise refused
        const char *reason;
    } cases[] = {
        {"pipe.xml", true, "“pipe.xml” is a named pipe (FIFO), not a regular file"},
        {"zero.xml", true, "“zero.xml” is a character device, not a regular file"},
        {"folder.xml", true, "“folder.xml” is a folder, not a regular file"},
        {"large.xml", false, "more than an import can hold"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const XMLProjectDocument::ReadResult read = XMLProjectDocument::readFile(dir.filePath(QString::fromUtf8(c.name)));
        EXPECT_FALSE(read.project);
        EXPECT_EQ(read.unreadable, c.unreadable);
        // Exactly one of the two flags is set in each row: special files are unreadable, while the
        // oversized regular file is refused.
        EXPECT_EQ(read.refused, !c.unreadable);
        EXPECT_TRUE(read.error.contains(QString::fromUtf8(c.reason))) << read.error.toStdString();
    }
}

TEST(XMLProjectDocumentTexts, ImportLogAndAlert)
{
    const QUrl source = QUrl::fromLocalFile(QStringLiteral("/home/a/My Plan.xml"));
    // The URL line keeps the space percent-encoded, whereas the Input line shows the plain local
    // path.
    EXPECT_EQ(XMLProjectDocument::importStartLog(source),
              (QStringList{QStringLiteral("Import from URL:'file:///home/a/My%20Plan.xml'"),
                           QStringLiteral("Importing XML (MSPDI) file to VL document bundle..."),
                           QStringLiteral("Input:'/home/a/My Plan.xml'"), QStringLiteral("Begin loading XML document ..."),
                           QStringLiteral("Process XML DOM ...")}));
    const QStringList withOutput =
        XMLProjectDocument::importStartLog(source, QUrl::fromLocalFile(QStringLiteral("/home/a/My Plan.vpj")));
    // An output adds two lines to the five above: its URL directly after the source's, at index 1,
    // and its path directly after the Input line, at index 4. The size is asserted first because
    // the checks below index into the list.
    ASSERT_EQ(withOutput.size(), 7);
    EXPECT_EQ(withOutput[1], QStringLiteral("Write to URL (bundle):'file:///home/a/My%20Plan.vpj'"));
    EXPECT_EQ(withOutput[4], QStringLiteral("Output:'/home/a/My Plan.vpj'"));
    EXPECT_EQ(XMLProjectDocument::importEndLog(), QStringLiteral("End loading XML document ..."));
    EXPECT_EQ(XMLProjectDocument::importFailureLog(),
              (QStringList{QStringLiteral("Source XML DOM is not a valid MSPDI document."), QStringLiteral("Import FAILED.")}));
    EXPECT_EQ(XMLProjectDocument::importFailureAlertText(source),
              QStringLiteral("The document 'My Plan.xml' could not be imported. The structure of this XML file does not "
                             "match the requirements of Microsoft Project® XML"));
    EXPECT_EQ(XMLProjectDocument::importFailureAlertButton(), QStringLiteral("Ok"));
}

// Each call returns a new tree, so that no two exports share nodes; the title is the one thing
// that varies.
std::shared_ptr<MSPProject> smallTree(const QString &title)
{
    auto project = std::make_shared<MSPProject>();
    project->nodeName = QStringLiteral("Project");
    project->nodesOrder = MSPProject::exportOrder();
    project->xmlns = MSPProject::mspdiNamespace();
    project->pTitle = title;
    project->pSaveVersion = 14;
    project->pTasks = std::make_shared<MSPTasks>();
    auto task = std::make_shared<MSPTask>();
    task->nodesOrder = MSPTask::taskOrder();
    task->pUID = 1;
    // The ampersand and the angle brackets have to be escaped in XML, so this name tests the
    // escaping in both directions.
    task->pName = QStringLiteral("Fish & <chips>");
    project->pTasks->pTask << task;
    return project;
}

TEST(XMLProjectDocumentExport, TextCarriesTheExporterCommentLast)
{
    XMLProjectDocument document;
    const QByteArray text = document.exportText(smallTree(QStringLiteral("Plan")), kMoment);
    ASSERT_FALSE(text.isEmpty());
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<Project xmlns=\"http://schemas.microsoft.com/project\">"))
        << text.left(200).constData();
    // The comment is the last child of the root element, just before its end tag, and gives the
    // moment in UTC. trimmed() leaves the white space after the root out of the comparison.
    EXPECT_TRUE(text.trimmed().endsWith("<!--2024-05-01 10:20:30 +0000: Velmora Exporter.-->\n</Project>")) << text.constData();
    ASSERT_TRUE(document.dataString());
    // The document keeps the text it exported, and it must match the returned bytes exactly.
    EXPECT_EQ(document.dataString()->toUtf8(), text);
    EXPECT_TRUE(document.project());

    // The escaped title reads back as written.
    const XMLProjectDocument::ReadResult back = XMLProjectDocument::readBytes(text);
    ASSERT_TRUE(back.project) << back.error.toStdString();
    EXPECT_EQ(back.project->pTasks->pTask[0]->pName, QStringLiteral("Fish & <chips>"));

    // Two exports differ only in the comment's time.
    XMLProjectDocument other;
    // 61 seconds after 10:20:30 is 10:21:31. With that one time put back, the bytes must be equal,
    // which shows that nothing else in the text depends on when it was exported.
    QByteArray later = other.exportText(smallTree(QStringLiteral("Plan")), kMoment.addingTimeInterval(61));
    later.replace("10:21:31", "10:20:30");
    EXPECT_EQ(later, text);
}

TEST(XMLProjectDocumentExport, ATitleWithCharactersXmlCannotHoldIsStillExported)
{
    XMLProjectDocument document;
    // A control character, half of a surrogate pair and U+FFFF are all outside the characters XML
    // 1.0 allows.
    const QString title = QStringLiteral("Plan") + QChar(0x1) + QStringLiteral(" A") + QChar(0xD800) + QStringLiteral("B")
                          + QChar(0xFFFF);
    QString error;
    const QByteArray text = document.exportText(smallTree(title), kMoment, &error);
    // An empty result is how exportText() reports failure, with the reason left in error.
    ASSERT_FALSE(text.isEmpty()) << error.toStdString();
    const XMLProjectDocument::ReadResult back = XMLProjectDocument::readBytes(text);
    ASSERT_TRUE(back.project) << back.error.toStdString();
    ASSERT_TRUE(back.project->pTitle);
    // The prefix holds only if the control character is dropped without a substitute. What becomes
    // of the lone surrogate is left open: only the B after it has to survive.
    EXPECT_TRUE(back.project->pTitle->startsWith(QStringLiteral("Plan A")));
    EXPECT_TRUE(back.project->pTitle->contains(QLatin1Char('B')));
}

TEST(XMLProjectDocumentExport, WriteFailuresAreReported)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    XMLProjectDocument document;
    QString error;

    const QString good = dir.filePath(QStringLiteral("plan.xml"));
    ASSERT_TRUE(document.saveToFile(good, smallTree(QStringLiteral("Plan")), kMoment, &error)) << error.toStdString();
    QFile written(good);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // The bytes on disk are the same text that the document keeps in memory.
    EXPECT_EQ(written.readAll(), document.dataString()->toUtf8());
    written.close();

    // Replacing an existing file works; a folder that cannot be written leaves nothing and says why.
    EXPECT_TRUE(document.saveToFile(good, smallTree(QStringLiteral("Again")), kMoment, &error));
    // A destination that cannot be written leaves nothing there and says why.
    const QString folderInTheWay = dir.filePath(QStringLiteral("folder.xml"));
    ASSERT_TRUE(QDir().mkdir(folderInTheWay));
    // Cleared so that a message found below can only come from the save that follows.
    error.clear();
    EXPECT_FALSE(document.saveToFile(folderInTheWay, smallTree(QStringLiteral("Plan")), kMoment, &error));
    EXPECT_FALSE(error.isEmpty());
    // The failed save must not have removed or replaced the folder that stood at its destination.
    EXPECT_TRUE(QFileInfo(folderInTheWay).isDir());

    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    // The owner may list and enter the folder but not create anything in it.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    const QString target = locked + QStringLiteral("/plan.xml");
    error.clear();
    const bool saved = document.saveToFile(target, smallTree(QStringLiteral("Plan")), kMoment, &error);
    // Write permission comes back before any check, so that the temporary folder can be deleted
    // with its contents whatever the result.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // Only where folder permissions bind (not for the superuser).
    if (!saved) {
        EXPECT_FALSE(error.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(target));
    }

    // Missing parent folders are not created, so the save fails.
    EXPECT_FALSE(document.saveToFile(dir.filePath(QStringLiteral("none/at/all.xml")), smallTree(QStringLiteral("P")), kMoment, &error));
    // A null project gives an empty text rather than a crash.
    EXPECT_TRUE(document.exportText(nullptr, kMoment, &error).isEmpty());
}

// A disk that fills part way through a write says so, as the system tells it, whether the file is
// written in pieces as the background export does or saved whole.
TEST(XMLProjectDocumentExport, ADiskFilledPartWayThroughGivesTheSystemsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Larger than the room below, so that a write is cut short part way through.
    const std::shared_ptr<MSPProject> tree = smallTree(QString(300000, QLatin1Char('x')));
    const QString small = dir.filePath(QStringLiteral("small"));
    const QString filling = dir.filePath(QStringLiteral("filling"));
    ASSERT_TRUE(QDir().mkdir(small));
    ASSERT_TRUE(QDir().mkdir(filling));
    const bool mounted = ::geteuid() == 0
        && ::mount("tmpfs", QFile::encodeName(small).constData(), "tmpfs", 0, "size=64k") == 0;
    // A real small file system where one can be mounted; else the writer's own stand-in, which fails
    // only the writes into its folder.
    struct Limit
    {
        const char *name;
        QString folder;
        // True where DiskWrite simulates the limit, false where the mounted file system enforces
        // it.
        bool standIn;
        // The errno value whose system text the writer must report. Two different values on the
        // same folder show that the reason is passed on and not a fixed phrase.
        int reason;
    };
    const Limit limits[] = {
        {"a file system with 64 KiB room", small, false, ENOSPC},
        {"a disk that fills after 64 KiB", filling, true, ENOSPC},
        {"a quota used up after 64 KiB", filling, true, EDQUOT},
    };
    // Both ways of writing share one signature, so that each limit is tried against each of them
    // with the same checks.
    const struct
    {
        const char *name;
        std::function<bool(const QString &path, QString *error)> write;
    } writers[] = {
        {"in pieces", [&](const QString &path, QString *error) {
             return XMLProjectDocument::writeText(*tree, kMoment, path, nullptr, error);
         }},
        {"whole", [&](const QString &path, QString *error) {
             XMLProjectDocument document;
             return document.saveToFile(path, tree, kMoment, error);
         }},
    };
    for (const Limit &limit : limits) {
        if (limit.folder == small && !mounted)
            continue; // mounting needs the superuser
        for (const auto &writer : writers) {
            SCOPED_TRACE(std::string(limit.name) + ", " + writer.name);
            // The shift turns 64 KiB into 65536 bytes.
            if (limit.standIn)
                DiskWrite::setFaultForTesting(limit.folder, qint64(64) << 10, limit.reason);
            QString error;
            const bool written = writer.write(limit.folder + QStringLiteral("/plan.xml"), &error);
            // Called straight after each write and before the checks, so that the limit of one row
            // does not carry over into the next.
            DiskWrite::setFaultForTesting(QString());
            EXPECT_FALSE(written);
            EXPECT_EQ(error, QString::fromLocal8Bit(std::strerror(limit.reason)));
            // Every combination writes to the same name in its folder, so whatever is left is
            // removed before the next one starts.
            QFile::remove(limit.folder + QStringLiteral("/plan.xml"));
        }
    }
    // The mount lies inside the temporary folder and must be gone before dir is destroyed at the
    // end of the test and deletes the tree.
    if (mounted)
        ::umount(QFile::encodeName(small).constData());
}

} // namespace
