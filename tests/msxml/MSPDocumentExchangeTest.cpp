#include "ConversionTestSupport.h"

#include "document/VLDocumentController.h"
#include "editing/UndoRedoManager.h"
#include "model/ResourceProtocolGSME.h"
#include "msxml/MSPDocumentExchange.h"
#include "msxml/XMLProjectDocument.h"
#include "platform/NotificationCenter.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>

using namespace msxmltest;

namespace {

class RecordingHost : public VLDocumentControllerHost
{
public:
    QStringList errors;
    QStringList details;
    QList<VLDocument *> shown;
    void presentError(const QString &message, const QString &log) override
    {
        errors.append(message);
        details.append(log);
    }
    void showDocument(VLDocument *document) override { shown.append(document); }
};

QStringList sampleFiles()
{
    const QDir dir(QStringLiteral(VELMORA_SAMPLES "/mspdi"));
    QStringList files;
    for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A small plan: a group with two tasks and a milestone, linked, and two resources.
QByteArray planFile()
{
    return projectFile(QStringLiteral(
        "<Tasks>"
        "<Task><UID>1</UID><ID>1</ID><Name>Build &amp; test</Name><OutlineLevel>1</OutlineLevel><Summary>1</Summary>"
        "<Start>2024-05-06T08:00:00</Start><Finish>2024-05-10T17:00:00</Finish></Task>"
        "<Task><UID>2</UID><ID>2</ID><Name>Frame</Name><OutlineLevel>2</OutlineLevel>"
        "<Start>2024-05-06T08:00:00</Start><Finish>2024-05-07T17:00:00</Finish><Duration>PT16H0M0S</Duration></Task>"
        "<Task><UID>3</UID><ID>3</ID><Name>Roof</Name><OutlineLevel>2</OutlineLevel>"
        "<Start>2024-05-08T08:00:00</Start><Finish>2024-05-10T17:00:00</Finish><Duration>PT24H0M0S</Duration>"
        "<PredecessorLink><PredecessorUID>2</PredecessorUID><Type>1</Type><LinkLag>4800</LinkLag></PredecessorLink></Task>"
        "<Task><UID>4</UID><ID>4</ID><Name>Handover</Name><OutlineLevel>1</OutlineLevel><Milestone>1</Milestone>"
        "<Start>2024-05-10T17:00:00</Start><Finish>2024-05-10T17:00:00</Finish><Duration>PT0H0M0S</Duration>"
        "<PredecessorLink><PredecessorUID>3</PredecessorUID><Type>3</Type></PredecessorLink></Task>"
        "</Tasks>"
        "<Resources><Resource><UID>1</UID><ID>1</ID><Name>Mason</Name><Type>1</Type></Resource>"
        "<Resource><UID>2</UID><ID>2</ID><Name>Bricks</Name><Type>0</Type></Resource></Resources>"));
}

// What survives a trip through a file: outline codes stand in for identifiers.
struct Outline
{
    QStringList tasks;     // wbs, kind, title
    QStringList relations; // wbs -> wbs, type, lag
    QStringList resources; // kind, title, in the project's order
    bool operator==(const Outline &) const = default;
};

Outline outlineOf(const Project &project)
{
    Outline outline;
    QList<TaskProtocolMTG *> all;
    for (const auto &[id, task] : project.allTasks())
        all.append(task.get());
    for (TaskProtocolMTG *task : project.tasksSortedByWBS(all))
        outline.tasks << QStringLiteral("%1 %2 %3")
                             .arg(task->WBSString(), task->isGroup() ? "group" : task->isMileStone() ? "milestone" : "task",
                                  task->title());
    for (const auto &[id, relation] : project.allRelations()) {
        const double lag = std::trunc(relation->connectionTimeBuffer() / 6.0) * 6.0;
        outline.relations << QStringLiteral("%1 -> %2 type %3 lag %4")
                                 .arg(project.taskFromID(relation->from())->WBSString(),
                                      project.taskFromID(relation->to())->WBSString())
                                 .arg(relation->typeOfRelation())
                                 .arg(lag);
    }
    outline.relations.sort();
    for (qint64 id : project.resourcesOrder()) {
        const ResourceProtocolGSME *resource = project.resourceFromID(id);
        outline.resources << QStringLiteral("%1 %2").arg(resource->resourceType()).arg(resource->title());
    }
    return outline;
}

QStringList logLines(const VLDocument &document)
{
    QStringList lines;
    for (const QString &line : document.getLog().split(QLatin1Char('\n'), Qt::SkipEmptyParts))
        lines << line.section(QLatin1Char(' '), 2); // date and time stamp dropped
    return lines;
}

void processEventsFor(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

} // namespace

// An opened file becomes one new untitled, edited document with the project the file holds and the
// log of its import; the reading document closes itself shortly after.
TEST(MSPDocumentImport, OpeningAFileMakesOneNewDocumentWithItsLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Plan.XML"));
    writeFile(path, planFile());

    RecordingHost host;
    VLDocumentController controller(&host);
    mspdocument::installImport(controller);
    VLDocument *document = controller.openDocumentWithContentsOfURL(path, true);
    ASSERT_NE(document, nullptr);
    EXPECT_TRUE(host.errors.isEmpty()) << host.errors.join('\n').toStdString();
    EXPECT_EQ(host.shown, QList<VLDocument *>{document});
    ASSERT_EQ(controller.documents().size(), 1u);
    EXPECT_EQ(document->displayName(), "Untitled");
    EXPECT_TRUE(document->fileURL().isEmpty());
    EXPECT_TRUE(document->isDocumentEdited());

    const Outline outline = outlineOf(*document->project());
    EXPECT_EQ(outline.tasks, (QStringList{"1 group Build & test", "1.1 task Frame", "1.2 task Roof", "2 milestone Handover"}));
    EXPECT_EQ(outline.relations, (QStringList{"1.1 -> 1.2 type 0 lag 28800", "1.2 -> 2 type 3 lag 0"}));
    EXPECT_EQ(outline.resources, (QStringList{"1 Mason", "2 Bricks"}));

    const QStringList log = logLines(*document);
    ASSERT_GE(log.size(), 5);
    EXPECT_EQ(log.first(), "Import from URL:'" + QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + "'");
    EXPECT_EQ(log[1], "Importing XML (MSPDI) file to VL document bundle...");
    EXPECT_EQ(log[2], "Input:'" + path + "'");
    EXPECT_TRUE(log.contains("Begin loading XML document ..."));
    EXPECT_EQ(log.last(), "End loading XML document ...");
    EXPECT_FALSE(log.contains("Import FAILED."));
    // Every line carries its time stamp.
    EXPECT_TRUE(document->getLog().startsWith(QStringLiteral("20")));

    // The package in memory holds the imported project, not the empty one the document began with.
    QString error;
    const QString saved = dir.filePath(QStringLiteral("Plan.vpj"));
    ASSERT_TRUE(document->saveToURL(saved, &error)) << error.toStdString();
    VLDocument *reopened = controller.openDocumentWithContentsOfURL(saved, false);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(outlineOf(*reopened->project()), outline);

    EXPECT_GE(mspdocument::openImportCompanions(), 1);
    processEventsFor(1300);
    EXPECT_EQ(mspdocument::openImportCompanions(), 0);
}

// A file that is not one of the format reports the failure document's log and the alert naming
// the file, and leaves nothing open; a file that cannot be read reports the reading error. The alert
// blames the file's structure only when that is what is wrong: a plan outside the years, a document
// type declaration or an undeclared entity is said as itself.
TEST(MSPDocumentImport, FilesThatCannotBeImportedOpenNothing)
{
    QTemporaryDir dir;
    enum Kind { Structure, Refused, Unreadable };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        Kind kind;
        const char *reason; // what the alert says is wrong
    };
    const QList<Case> cases{
        {"broken.xml", "<Project xmlns=\"http://schemas.microsoft.com/project\">\n<Tasks>\n<Task>", Structure,
         "Line 3, column 6: Premature end of document."},
        {"other.xml", "<Project><Title>Not ours</Title></Project>", Structure,
         "The root element does not declare the Microsoft Project XML namespace."},
        {"baddate.xml",
         "<Project xmlns=\"http://schemas.microsoft.com/project\"><StartDate>soon</StartDate></Project>", Structure,
         "The project's start date cannot be read."},
        {"doctype.xml",
         "<?xml version=\"1.0\"?><!DOCTYPE Project [<!ENTITY big \"xxxxxxxxxx\">]>"
         "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>&big;</Title></Project>",
         Refused, "Line 1, column 68: The XML document has a document type declaration"},
        {"entity.xml", "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>&nbsp;</Title></Project>", Refused,
         "The XML document uses the entity “&nbsp;”, which it does not declare"},
        {"years.xml", projectFile(QString(), QStringLiteral("1850-03-02T08:00:00")), Refused,
         "The project's dates lie outside the years 1900 to 2199."},
        {"missing.xml", QByteArray(), Unreadable, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.kind != Unreadable)
            writeFile(path, c.bytes);
        RecordingHost host;
        VLDocumentController controller(&host);
        mspdocument::installImport(controller);
        QString error;
        EXPECT_EQ(controller.openDocumentWithContentsOfURL(path, true, &error), nullptr);
        EXPECT_TRUE(controller.documents().empty());
        EXPECT_TRUE(host.shown.isEmpty());
        ASSERT_EQ(host.errors.size(), 1);
        EXPECT_EQ(host.errors.first(), error);
        const QUrl source = QUrl::fromLocalFile(path);
        const QString structureAlert = XMLProjectDocument::importFailureAlertText(source);
        if (c.kind == Unreadable) {
            EXPECT_FALSE(error.isEmpty());
            EXPECT_FALSE(error.contains(structureAlert));
            EXPECT_TRUE(host.details.first().isEmpty());
            continue;
        }
        // The alert names the file and says what is wrong, with the line where the reader knows it...
        const QString alert =
            c.kind == Structure ? structureAlert : XMLProjectDocument::importRefusalAlertText(source);
        EXPECT_TRUE(alert.contains(QString::fromLatin1(c.name)));
        EXPECT_TRUE(error.startsWith(alert)) << error.toStdString();
        EXPECT_EQ(error.contains(QStringLiteral("structure of this XML file")), c.kind == Structure) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("Import from URL"))) << error.toStdString();
        EXPECT_FALSE(error.contains(QStringLiteral("Process XML DOM"))) << error.toStdString();
        // ...and the import's own steps stay behind the details.
        const QStringList lines = host.details.first().split(QLatin1Char('\n'));
        ASSERT_GE(lines.size(), 4);
        EXPECT_TRUE(lines.first().startsWith("Import from URL:'"));
        EXPECT_TRUE(lines.contains(QStringLiteral("Process XML DOM ...")));
        EXPECT_EQ(lines.contains(QStringLiteral("Source XML DOM is not a valid MSPDI document.")), c.kind == Structure);
        EXPECT_EQ(lines.last(), "Import FAILED.");
    }
}

// The import is no user edit: an undo keeper the document already has keeps no step per element.
TEST(MSPDocumentImport, UndoKeeperRecordsNoStepPerElement)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.xml"));
    writeFile(path, planFile());
    auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
    UndoRedoManager *undo = document->undoManager();
    ASSERT_NE(undo, nullptr);
    QStringList log;
    QString error;
    ASSERT_TRUE(mspdocument::importIntoDocument(path, document.get(), &log, &error)) << error.toStdString();
    EXPECT_EQ(document->project()->allTasks().size(), 4u);
    const size_t steps = undo->undoArr().size();
    EXPECT_LE(steps, 1u);
    // The keeper is not left paused: the edits that follow are recorded.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(),
                                                         document.get());
    EXPECT_EQ(undo->undoArr().size(), steps + 1);
}

// Every sample opens through the controller as what a direct import of the file gives, and comes
// back the same after an export and a second open.
TEST(MSPDocumentImport, SamplesOpenAndSurviveExportAndReopen)
{
    const QStringList files = sampleFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "no sample files";
    QTemporaryDir dir;
    int withTasks = 0;
    int withRelations = 0;
    int withResources = 0;
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        RecordingHost host;
        VLDocumentController controller(&host);
        mspdocument::installImport(controller);
        VLDocument *document = controller.openDocumentWithContentsOfURL(path, true);
        ASSERT_NE(document, nullptr) << host.errors.join('\n').toStdString();

        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const auto direct = importBytes(file.readAll());
        const Outline outline = outlineOf(*document->project());
        EXPECT_EQ(outline, outlineOf(*direct->project()));
        withTasks += outline.tasks.isEmpty() ? 0 : 1;
        withRelations += outline.relations.isEmpty() ? 0 : 1;
        withResources += outline.resources.isEmpty() ? 0 : 1;
        EXPECT_EQ(logLines(*document).last(), "End loading XML document ...");

        const QString exported = dir.filePath(QFileInfo(path).completeBaseName() + QStringLiteral("-out.xml"));
        QString error;
        ASSERT_TRUE(document->exportToMicrosoftProjectXML(exported, &error)) << error.toStdString();
        VLDocument *again = controller.openDocumentWithContentsOfURL(exported, true);
        ASSERT_NE(again, nullptr) << host.errors.join('\n').toStdString();
        const Outline back = outlineOf(*again->project());
        EXPECT_EQ(back.tasks.join('\n').toStdString(), outline.tasks.join('\n').toStdString());
        EXPECT_EQ(back.relations.join('\n').toStdString(), outline.relations.join('\n').toStdString());
        EXPECT_EQ(back.resources.join('\n').toStdString(), outline.resources.join('\n').toStdString());
        EXPECT_EQ(controller.documents().size(), 2u);
    }
    EXPECT_GT(withTasks, 0);
    EXPECT_GT(withRelations, 0);
    EXPECT_GT(withResources, 0);
}

// The export writes the file or says why not; a failed write leaves nothing behind.
TEST(MSPDocumentExport, WriteFailuresAreReported)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan.xml"));
    writeFile(path, planFile());
    RecordingHost host;
    VLDocumentController controller(&host);
    mspdocument::installImport(controller);
    VLDocument *document = controller.openDocumentWithContentsOfURL(path, false);
    ASSERT_NE(document, nullptr);
    const int changes = document->changeCount();

    const QList<QString> unwritable{dir.filePath(QStringLiteral("no/such/folder/out.xml")), dir.path()};
    for (const QString &target : unwritable) {
        SCOPED_TRACE(target.toStdString());
        QString error;
        EXPECT_FALSE(document->exportToMicrosoftProjectXML(target, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("no"))));

    const QString out = dir.filePath(QStringLiteral("out.xml"));
    QString error;
    ASSERT_TRUE(document->exportToMicrosoftProjectXML(out, &error)) << error.toStdString();
    QFile written(out);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
    EXPECT_TRUE(text.contains("Build &amp; test"));
    EXPECT_TRUE(text.contains(": Velmora Exporter."));
    EXPECT_EQ(document->changeCount(), changes);
}
