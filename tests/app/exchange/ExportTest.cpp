// File ▸ Export through the window's own action, with the panel answered: every format and content
// writes a file that reads back as its kind, under the format's extension, and a failure leaves the
// earlier file.
#include "app/exchange/DocumentExport.h"
#include "app/exchange/ExportDialog.h"
#include "app/exchange/ExportFormats.h"
#include "app/menus/FileMenu.h"
#include "document/ZipArchive.h"
#include "msxml/MSPDocumentExchange.h"
#include "print/DocumentPrinting.h"
#include "print/PageOutput.h"
#include "print/PrintScaleAccessory.h"
#include "print/PrintFixture.h"
#include "print/PrintView.h"
#include "model/Staff.h"
#include "model/TaskProtocol.h"
#include "platform/DiskWrite.h"
#include "testsupport/ProgressCancel.h"
#include "../ShellFixture.h"
#include "ExportFixture.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTimer>

#include <cstring>
#include <functional>
#include <unistd.h>

namespace {

using namespace shelltest;
using ExportFormats::Content;
using ExportFormats::Format;

// A file that is missing or cannot be opened reads as empty bytes, so a comparison with the
// earlier content or with "%PDF" fails as an ordinary expectation, and no caller has to check for
// the file first.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The ASSERT returns from this helper alone: the calling test goes on after a failed open, with
// the failure recorded. The bytes reach the disk when the QFile closes at the end of the function,
// so a caller may read or list the file at once.
void writeText(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Each test opens a plan, hands the panels the answer they will give, triggers the real menu
// action and then looks at two things: the files in the test's folder and the texts collected in
// panels->alerts. The alerts add up over a test, so one that checks them by position clears them
// before each export.
class ExportTest : public ShellTest
{
protected:
    // A saved plan of `count` tasks in its window.
    MainWindowController *openPlan(int count)
    {
        // The package has the same name in each test, "Plan.vpj"; the check of the name the export
        // panel proposes counts on it.
        return exporttest::openSavedPlan(*delegate, path(QStringLiteral("Plan.vpj")), count);
    }

    // The request must be queued before the action is triggered, because the panel is answered
    // while the action runs. On return the wait is over too, so the caller can check files and
    // alerts straight away.
    void exportThroughMenu(MainWindowController *controller, const ExportRequest &request)
    {
        panels->exportAnswers.push_back(request);
        controller->fileMenu()->itemExport()->trigger();
        waitForBackgroundExports();
    }

    // Pages and paper of the content, as a print of the same document lays them out.
    static std::pair<qint64, QSize> pagesOf(VLDocument *document, int content)
    {
        // The job is a local one and goes when the function returns, so nothing of it stays with
        // the window. The paper is in points and is scaled by the picture zoom, then rounded to
        // whole pixels: at a zoom of 2, a width of 595.2 points would give 1190.
        PrintJob job(document, ExportFormats::printContentType(content));
        const qint64 pages = job.view()->knowsPageRange();
        const QSizeF paper = job.view()->printInfo().paperSize() * DocumentExport::kImageZoom;
        return {pages, paper.toSize()};
    }

    // Hidden files are listed too, so a temporary file left beside the target shows up. Folders
    // are not, which keeps the plan's own package out. Sorting by name lets two lists taken at
    // different times be compared directly.
    QStringList filesInFolder() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The files an export may have left: the settings file is the application's own.
    QStringList exportedFiles() const
    {
        // The settings may be written at any moment of a test, so a list that held them could
        // differ before and after an export that left nothing.
        QStringList files = filesInFolder();
        files.removeAll(QStringLiteral("settings.ini"));
        return files;
    }
};

// An extension that belongs to another format is replaced, and one that already fits is kept as
// typed, be it "XML" in capitals or "jpg" for JPEG. A suffix that is no format's extension counts
// as part of the name: "Plan.v2" as TIFF becomes "Plan.v2.tiff". In "Release 1.0.png" only ".png"
// is exchanged, so the dot inside "1.0" survives.
TEST(ExportFormatsTest, TheWrittenNameAlwaysCarriesTheChosenFormatsExtension)
{
    const struct
    {
        const char *typed;
        Format format;
        const char *written;
    } cases[] = {
        {"/p/Plan.pdf", Format::MicrosoftProjectXML, "/p/Plan.xml"},
        {"/p/Plan.xml", Format::PDF, "/p/Plan.pdf"},
        {"/p/Plan.XML", Format::MicrosoftProjectXML, "/p/Plan.XML"},
        {"/p/Plan", Format::Archive, "/p/Plan.vpjz"},
        {"/p/Plan.jpg", Format::JPEG, "/p/Plan.jpg"},
        {"/p/Plan.tif", Format::PNG, "/p/Plan.png"},
        {"/p/Plan.v2", Format::TIFF, "/p/Plan.v2.tiff"},
        {"/p/Release 1.0.png", Format::JPEG, "/p/Release 1.0.jpeg"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExportFormats::pathWithExtension(QString::fromUtf8(c.typed), c.format), QString::fromUtf8(c.written))
            << c.typed;
    // Page indexes start at 0 and the first page keeps the chosen name; later ones put their index
    // before the extension. Three pages of "Plan.png" are therefore "Plan.png", "Plan 1.png" and
    // "Plan 2.png". Only the last dot starts the extension, as "Plan v1.2 1.jpg" shows.
    EXPECT_EQ(ExportFormats::pageFilePath(QStringLiteral("/p/Plan.png"), 0), "/p/Plan.png");
    EXPECT_EQ(ExportFormats::pageFilePath(QStringLiteral("/p/Plan.png"), 2), "/p/Plan 2.png");
    EXPECT_EQ(ExportFormats::pageFilePath(QStringLiteral("/p/Plan v1.2.jpg"), 1), "/p/Plan v1.2 1.jpg");
}

// The cases run one after another on the same open document, so an export that changed the
// document or left an alert behind would also show in the cases after it and in the edited check
// at the end.
TEST_F(ExportTest, EveryFormatAndContentWritesAFileOfItsKind)
{
    MainWindowController *controller = openPlan(40);
    ASSERT_TRUE(controller);
    VLDocument *document = controller->document();
    // Taken from the open document before the first export; the XML and the archive must both read
    // back with this many tasks.
    const size_t tasks = document->project()->allTasks().size();
    // Where the typed and written names differ, the typed one has another format's extension or
    // none, and the export must correct it. "Pages.tif" and "Table.jpg" check the opposite: a
    // second accepted spelling stays as typed.
    const struct
    {
        Format format;
        Content content;
        const char *typed;
        const char *written;
    } cases[] = {
        {Format::MicrosoftProjectXML, Content::ChartAndOutline, "Out.pdf", "Out.xml"},
        {Format::Archive, Content::ChartAndOutline, "Archive.pdf", "Archive.vpjz"},
        {Format::PDF, Content::ChartAndOutline, "Both.pdf", "Both.pdf"},
        {Format::PDF, Content::Outline, "Outline", "Outline.pdf"},
        {Format::PNG, Content::Chart, "Chart.jpeg", "Chart.png"},
        {Format::TIFF, Content::ChartAndOutline, "Pages.tif", "Pages.tif"},
        {Format::JPEG, Content::Outline, "Table.jpg", "Table.jpg"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.written);
        exportThroughMenu(controller, {path(QString::fromUtf8(c.typed)), c.format, c.content});
        EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char(' ')).toStdString();
        const QString written = path(QString::fromUtf8(c.written));
        ASSERT_TRUE(QFileInfo::exists(written));
        // A corrected name must replace the typed one, not add to it: exporting "Out.pdf" as XML
        // leaves "Out.xml" and no "Out.pdf".
        if (QString::fromUtf8(c.typed) != QString::fromUtf8(c.written)) {
            EXPECT_FALSE(QFileInfo::exists(path(QString::fromUtf8(c.typed))));
        }
        QString error;
        switch (c.format) {
        case Format::MicrosoftProjectXML: {
            // Reading the file back through the importer proves more than its existence: it has to
            // parse, and no task may be lost or added on the way.
            std::unique_ptr<VLDocument> imported = mspdocument::importDocument(written, &error);
            ASSERT_TRUE(imported) << error.toStdString();
            EXPECT_EQ(imported->project()->allTasks().size(), tasks);
            break;
        }
        case Format::Archive: {
            // An archive holds a package, so it is unpacked to a folder first and that folder is
            // opened as a document of its own, apart from the one in the window.
            const QString unpacked = path(QStringLiteral("Unpacked.vpj"));
            ASSERT_TRUE(ZipArchive::unpackToFolder(written, unpacked, &error)) << error.toStdString();
            VLDocument reopened;
            ASSERT_TRUE(reopened.readFromURL(unpacked, &error)) << error.toStdString();
            EXPECT_EQ(reopened.project()->allTasks().size(), tasks);
            break;
        }
        case Format::PDF: {
            EXPECT_TRUE(readAll(written).startsWith("%PDF"));
            // A negative result means that no page count could be had; then the "%PDF" header is
            // the only check. Otherwise the file must have as many pages as a print of the same
            // content.
            const int pages = printtest::pdfPages(written);
            if (pages >= 0) {
                EXPECT_EQ(pages, pagesOf(document, c.content).first);
            }
            break;
        }
        default: {
            // The picture formats write one file per page, so each page index is turned into its
            // file name and checked by itself, against the pixel size that pagesOf works out from
            // the paper.
            const auto [pages, size] = pagesOf(document, c.content);
            for (qint64 page = 0; page < pages; ++page) {
                const QString file = ExportFormats::pageFilePath(written, int(page));
                QImageReader reader(file);
                EXPECT_TRUE(reader.canRead()) << file.toStdString();
                EXPECT_EQ(reader.size(), size) << file.toStdString();
                // The format is the table index here, so the values of Format and the order of
                // formats() have to stay in step. The reader names the kind it found in the file,
                // which catches a picture of one kind saved under another's extension.
                EXPECT_EQ(reader.format(), QByteArray(ExportFormats::formats().at(c.format).imageType));
                // The resolution written is the one drawn at: the picture measures as the paper does.
                const QImage image = reader.read();
                // Dividing the pixels by the zoom gives the paper size in points again.
                const QSizeF paperPoints = QSizeF(size) / DocumentExport::kImageZoom;
                // A picture without a resolution would make the divisions below meaningless, so
                // the test stops here.
                ASSERT_GT(image.dotsPerMeterX(), 0);
                // A point is 1/72 inch and an inch 0.0254 metres: 595 points come to about 0.210
                // metres, the width of A4. The tolerance of a millimetre covers the rounding to
                // whole pixels and to whole dots per metre.
                const double metresPerPoint = 0.0254 / 72.0;
                EXPECT_NEAR(image.width() / double(image.dotsPerMeterX()), paperPoints.width() * metresPerPoint, 0.001);
                EXPECT_NEAR(image.height() / double(image.dotsPerMeterY()), paperPoints.height() * metresPerPoint, 0.001);
            }
            // The index just past the last page: for "Chart.png" with 3 pages this is "Chart
            // 3.png", and finding it would mean a page too many was written.
            EXPECT_FALSE(QFileInfo::exists(ExportFormats::pageFilePath(written, int(pages))));
            break;
        }
        }
    }
    // Exporting is no edit, and the panel proposed the document's own place.
    EXPECT_FALSE(document->isDocumentEdited());
    // The first proposal, made before any file was exported. value(0) gives an empty string when
    // the panel was not asked at all, so that case fails the comparison and does not crash.
    EXPECT_EQ(QFileInfo(panels->exportProposals.value(0)).fileName(), "Plan.vpj");
}

// Other programs know no productivity: once the file is written, the window names the people whose
// work they will count in hours worked.
TEST_F(ExportTest, AMicrosoftProjectFileTellsWhoseProductivityOtherProgramsDoNotKnow)
{
    MainWindowController *controller = openPlan(3);
    ASSERT_TRUE(controller);
    Project *project = controller->document()->project();
    // addResource gives back an ID, and the lookup by ID gives a general resource; the cast makes
    // sure it is a Staff, the type whose productivity is set below.
    auto *karim = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    ASSERT_TRUE(karim);
    karim->setTitle(QStringLiteral("Karim"));
    karim->productivity(200);
    // The person has to work on a task for the notice to matter, so Karim is assigned to the first
    // one in the project's map.
    project->allTasks().begin()->second->addResourceWithID(karim->uniqueID());

    exportThroughMenu(controller, {path(QStringLiteral("Faster.xml")), Format::MicrosoftProjectXML, Content::ChartAndOutline});
    ASSERT_TRUE(QFileInfo::exists(path(QStringLiteral("Faster.xml"))));
    // Two texts are expected although the export succeeded: the first names the written file, the
    // second the person. The file is checked first, so that the alerts of a failed export are not
    // taken for this notice.
    ASSERT_EQ(panels->alerts.size(), 2);
    EXPECT_TRUE(panels->alerts[0].contains(QStringLiteral("“Faster.xml”"))) << panels->alerts[0].toStdString();
    EXPECT_TRUE(panels->alerts[1].contains(QStringLiteral("“Karim”"))) << panels->alerts[1].toStdString();
}

// Only the second page's file exists beforehand, not the name chosen in the panel. A question
// about the chosen name alone would miss it, so the export has to look at the names of all its
// pages before it writes the first.
TEST_F(ExportTest, PicturesOfSeveralPagesAskBeforeReplacingPageFiles)
{
    MainWindowController *controller = openPlan(200);
    ASSERT_TRUE(controller);
    const qint64 pages = pagesOf(controller->document(), Content::ChartAndOutline).first;
    ASSERT_GE(pages, 3) << "the plan must fill several pages";
    const QString first = path(QStringLiteral("Plan.png"));
    const QString second = path(QStringLiteral("Plan 1.png"));
    writeText(second, "old");

    // Declined, the export must write nothing at all: the first page's name is free, yet it may
    // not appear either. The question lists just the file that would be lost, not each page to be
    // written.
    panels->replaceAnswers = {false};
    exportThroughMenu(controller, {first, Format::PNG, Content::ChartAndOutline});
    ASSERT_EQ(panels->replaceQuestions.size(), 1);
    EXPECT_EQ(panels->replaceQuestions.at(0), QStringList{second});
    EXPECT_EQ(readAll(second), "old");
    EXPECT_FALSE(QFileInfo::exists(first));
    EXPECT_TRUE(panels->alerts.isEmpty());

    // The same request again, now allowed. The old text was no picture, so the second file being
    // readable as one shows that it was replaced.
    panels->replaceAnswers = {true};
    exportThroughMenu(controller, {first, Format::PNG, Content::ChartAndOutline});
    EXPECT_TRUE(QImageReader(second).canRead());
    // Indexes start at 0, so the last page is pages - 1: with 3 pages, "Plan 2.png".
    EXPECT_TRUE(QFileInfo::exists(ExportFormats::pageFilePath(first, int(pages) - 1)));
    EXPECT_TRUE(panels->alerts.isEmpty());
}

// A disk that fills while an export is written: the export is told as not done with the system's
// reason, never an unknown error, and the earlier file stays whole with nothing beside it. The stand-in
// fills only the export's folder: what the application writes meanwhile (its settings) is untouched.
TEST_F(ExportTest, AFailingWriteIsReportedAndLeavesTheEarlierFile)
{
    // The six formats fail in turn against a simulated full disk; after that a real folder without
    // write permission is tried with PDF.
    MainWindowController *controller = openPlan(20);
    ASSERT_TRUE(controller);
    const QString folder = path(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const auto inFolder = [&] {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    };
    // The fault is shared by the whole process, and a failed ASSERT leaves the test early. Without
    // this guard the tests that follow would then still find the disk full.
    const auto lift = qScopeGuard([] { DiskWrite::setFaultForTesting(QString()); });
    // The expected text is built from the system's own message for a full disk, so the check does
    // not depend on how the platform words it.
    const QString noSpace = QString::fromLocal8Bit(std::strerror(ENOSPC));
    const struct
    {
        Format format;
        const char *name;
    } cases[] = {
        {Format::MicrosoftProjectXML, "Old.xml"}, {Format::Archive, "Old.vpjz"}, {Format::PDF, "Old.pdf"},
        {Format::PNG, "Old.png"},                 {Format::JPEG, "Old.jpeg"},    {Format::TIFF, "Old.tiff"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = folder + QLatin1Char('/') + QString::fromUtf8(c.name);
        writeText(target, "old");
        // Taken once the old file is in place, so the same list afterwards means that the target
        // is still there and that nothing, hidden files included, was added beside it.
        const QStringList before = inFolder();
        // The checks below read the alerts by position, at(0) for the message and at(1) for the
        // reason; texts of the case before would shift them.
        panels->alerts.clear();
        // Room for a few bytes: each write fails part-way, not at its first byte.
        DiskWrite::setFaultForTesting(folder, 64);
        exportThroughMenu(controller, {target, c.format, Content::Chart});
        DiskWrite::setFaultForTesting(QString());
        ASSERT_EQ(panels->alerts.size(), 2) << panels->alerts.join(u'\n').toStdString();
        EXPECT_TRUE(panels->alerts.at(0).contains(QStringLiteral("could not be exported")));
        EXPECT_TRUE(panels->alerts.at(1).contains(noSpace)) << panels->alerts.at(1).toStdString();
        EXPECT_FALSE(panels->alerts.at(1).contains(QStringLiteral("Unknown error")));
        EXPECT_EQ(readAll(target), "old");
        EXPECT_EQ(inFolder(), before) << "nothing half-written is left beside it";
    }
    // Permission bits do not hold back root, for whom the export would simply succeed, so this
    // part is left out when the tests run as root.
    if (geteuid() != 0) {
        const QString locked = path(QStringLiteral("locked"));
        ASSERT_TRUE(QDir().mkdir(locked));
        writeText(locked + QStringLiteral("/Old.pdf"), "old");
        // Read and execute without write: the folder can be entered and its files read, but no
        // file can be created, renamed or removed in it.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        panels->alerts.clear();
        exportThroughMenu(controller, {locked + QStringLiteral("/Old.pdf"), Format::PDF, Content::Chart});
        // Write permission comes back before the checks, so that the temporary folder can be
        // emptied when the test ends, whatever their outcome.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_EQ(panels->alerts.size(), 2);
        EXPECT_EQ(readAll(locked + QStringLiteral("/Old.pdf")), "old");
    }
}

// An export lays its copy out, then counts its pages, in a progress dialog on the window; Cancel at
// either stage stops it with no file of its own left: not the target, not a page picture, not a
// hidden one beside them.
TEST_F(ExportTest, ALongExportShowsPagesDoneOfTotalAndACancelLeavesNoFile)
{
    MainWindowController *controller = openPlan(200);
    ASSERT_TRUE(controller);
    const qint64 pages = pagesOf(controller->document(), Content::ChartAndOutline).first;
    ASSERT_GE(pages, 3);
    // Above this limit the export would first ask about the number of pages, and nothing in this
    // test answers that question.
    ASSERT_LE(pages, pageoutput::kManyPages) << "no question before this export";
    // The count is written in the form of the current locale, as in the label. The anchors make
    // the whole label match: with 12 pages, "Page 1 of 12" fits and "Page 1 of 120" does not.
    const QString pageCount = QStringLiteral("^Page \\d+ of %1$").arg(QLocale().toString(pages));
    const QString layout = QStringLiteral("^Laying out the pages…$");
    const struct
    {
        Format format;
        const char *name;
        QString stage; // the label of the progress cancelled
    } cases[] = {{Format::PDF, "Cancelled.pdf", pageCount},
                 {Format::PNG, "Cancelled.png", pageCount},
                 {Format::PDF, "CancelledLayout.pdf", layout},
                 {Format::PNG, "CancelledLayout.png", layout}};
    // The progress normally appears only after a delay, which a quick export might not reach. With
    // 0 it shows at once, and the former delay comes back at the end of the scope.
    testsupport::ScopedValue showAtOnce(pageoutput::PageProgress::showAfterMs(), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = exportedFiles();
        const QRegularExpression stage(c.stage);
        QString shownText;
        // Set up before the export starts, because the dialog comes and goes while
        // exportThroughMenu is still running. The condition waits for the wanted stage: a case
        // that cancels at the pages lets the layout's label pass by.
        QPointer<QObject> asking = printtest::answerWhenShown<QProgressDialog>(
            controller->window(),
            [&stage](QProgressDialog *progress) { return stage.match(progress->labelText()).hasMatch(); },
            [&shownText](QProgressDialog *progress) {
                EXPECT_EQ(progress->windowModality(), Qt::ApplicationModal);
                shownText = progress->labelText();
                progress->cancel();
            });
        exportThroughMenu(controller, {path(QString::fromUtf8(c.name)), c.format, Content::ChartAndOutline});
        // Drops a watcher that may still be waiting, so it cannot cancel the next case's dialog.
        // The QPointer is null if the object has already gone, and deleting null does nothing.
        delete asking;
        EXPECT_TRUE(panels->alerts.isEmpty()) << "a cancel is no failure";
        // If no dialog of this stage appeared, the text is still empty and does not match, so an
        // export that simply ran through cannot pass as cancelled.
        EXPECT_TRUE(stage.match(shownText).hasMatch()) << shownText.toStdString();
        EXPECT_EQ(exportedFiles(), before);
        // A dialog waiting for its deferred deletion would still be found as a child of the
        // window; only after the flush does the search tell whether one really stays.
        flushDeletes();
        EXPECT_EQ(controller->window()->findChild<QProgressDialog *>(), nullptr) << "the progress goes with its export";
    }
}

// Cancel at the first page, half-way or with every page made (the bar at its end) stops a print to a
// PDF file (Print… with "Print to File"), a PDF export and a picture export alike: nothing is left under
// the chosen name (not even the pages done so far, which would pass for a whole file), no hidden file
// beside it, and a file of that name from before stays as it was.
TEST_F(ExportTest, ACancelUpToTheLastPageLeavesNothingUnderTheChosenName)
{
    // Three kinds of work, each stopped at four moments, make twelve cancelled runs; one print
    // that is allowed to finish follows.
    MainWindowController *controller = openPlan(300);
    ASSERT_TRUE(controller);
    const QByteArray earlier("earlier");
    enum class Work { PrintToFile, PDF, PNG };
    const struct
    {
        Work work;
        const char *title;
        const char *name;
    } works[] = {{Work::PrintToFile, "print to a PDF file", "Printed.pdf"},
                 {Work::PDF, "PDF export", "Exported.pdf"},
                 {Work::PNG, "picture export", "Exported.png"}};
    testsupport::ScopedValue showAtOnce(pageoutput::PageProgress::showAfterMs(), 0);
    using testsupport::CancelPoint;
    for (const auto &w : works) {
        // Each moment to a new name, and the last one over a file from before.
        for (const auto &[at, existing] : {std::pair{CancelPoint::First, false}, std::pair{CancelPoint::Middle, false},
                                           std::pair{CancelPoint::Last, false}, std::pair{CancelPoint::Last, true}}) {
            SCOPED_TRACE(std::string(w.title) + (existing ? " over an earlier file, " : ", ")
                         + testsupport::cancelPointName(at));
            const QString target = path(QString::fromUtf8(w.name));
            // A run without an earlier file starts from a free name, and the run over an earlier
            // file comes last for each kind of work. A file found afterwards in the first three
            // can therefore only come from the cancelled run.
            if (existing)
                writeText(target, earlier);
            else
                QFile::remove(target);
            const QStringList before = exportedFiles();
            // Made after the list of files is taken and before the work starts, since the progress
            // runs within the calls below. It lives for one turn of the loop, so each moment gets
            // a fresh one.
            testsupport::CancelProgressAt cancel(QStringLiteral("PageProgress"), at);
            // The layout before the pages shows a progress of its own: only the pages' is cancelled.
            cancel.onlyWhereTextStarts(QStringLiteral("Page "));
            if (w.work == Work::PrintToFile) {
                // The print dialog is already there as a child of the window when trigger()
                // returns. Its printer is set to write a PDF file, and done(Accepted) then stands
                // for the user's click on Print.
                controller->printAction()->trigger();
                auto *dialog = controller->window()->findChild<QPrintDialog *>();
                ASSERT_NE(dialog, nullptr);
                dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
                dialog->printer()->setOutputFileName(target);
                dialog->done(QDialog::Accepted);
                flushDeletes();
            } else {
                exportThroughMenu(controller,
                                  {target, w.work == Work::PDF ? Format::PDF : Format::PNG, Content::ChartAndOutline});
            }
            // Without a cancel that really happened, the unchanged files below would prove
            // nothing, so the run stops here if Cancel was not pressed.
            ASSERT_TRUE(cancel.pressed);
            // With at least three pages the first, the middle and the last are different moments;
            // with two, some of the runs would test the same one.
            EXPECT_GE(cancel.maximum, 3) << "pages enough for a middle";
            EXPECT_LE(cancel.maximum, pageoutput::kManyPages) << "no question before the pages";
            EXPECT_TRUE(panels->alerts.isEmpty()) << "a cancel is no failure";
            EXPECT_EQ(exportedFiles(), before);
            if (existing) {
                EXPECT_EQ(readAll(target), earlier);
            }
            // The export's copy goes in pieces on the turns that follow.
            if (w.work != Work::PrintToFile) {
                // Right after the export its copy is still a child of the window, since it is
                // taken down in pieces. This shows that the loop below has something to wait for.
                EXPECT_EQ(controller->window()->findChildren<PrintJob *>().size(), 1);
            }
            // Each turn handles the pending events and the deferred deletions until no job is
            // left. The limit of 1000 turns makes a job that stays behind a failed expectation,
            // not a test that hangs.
            for (int turn = 0; turn < 1000 && !controller->window()->findChildren<PrintJob *>().isEmpty(); ++turn) {
                QCoreApplication::processEvents();
                flushDeletes();
            }
            EXPECT_TRUE(controller->window()->findChildren<PrintJob *>().isEmpty());
            // Only a visible progress is a fault here; one that is hidden and waiting to be
            // deleted may still be found.
            for (QProgressDialog *progress : controller->window()->findChildren<QProgressDialog *>())
                EXPECT_FALSE(progress->isVisible());
        }
    }
    // Not cancelled, the print to a file writes the whole file under its name.
    const QStringList before = exportedFiles();
    // The last cancelled print left its earlier file under this name, so this print replaces it
    // and the list of files stays the same. That the content now starts with "%PDF" is the proof
    // that it was written.
    const QString printed = path(QStringLiteral("Printed.pdf"));
    controller->printAction()->trigger();
    auto *dialog = controller->window()->findChild<QPrintDialog *>();
    ASSERT_NE(dialog, nullptr);
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(printed);
    dialog->done(QDialog::Accepted);
    flushDeletes();
    EXPECT_TRUE(readAll(printed).startsWith("%PDF"));
    EXPECT_EQ(exportedFiles(), before);
}

// Before an export of hundreds of pages the window says how many it makes, with the Content pane to
// ask for fewer pages across and down; Go On exports at the scale then set, Cancel exports nothing.
TEST_F(ExportTest, AnExportOfManyPagesSaysHowManyAndCanBeMadeSmaller)
{
    MainWindowController *controller = openPlan(1000);
    ASSERT_TRUE(controller);
    VLDocument *document = controller->document();
    const qint64 pages = pagesOf(document, Content::ChartAndOutline).first;
    // The plan has to pass the limit, or the question would not come up and neither case would
    // test anything.
    ASSERT_GT(pages, pageoutput::kManyPages);
    // The declined export comes first, and the second must still announce the full number of
    // pages: a refusal leaves the scale as it was.
    const struct
    {
        const char *name;
        int across; // pages across asked for in the question, 0 for none
        bool goOn;
    } cases[] = {{"Declined.pdf", 0, false}, {"Smaller.pdf", 1, true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QStringList before = exportedFiles();
        QString asked;
        qint64 counted = 0;
        // The answer is given from inside the export, which waits on the question. The text is
        // read before the scale is touched, so it holds the number announced first, while counted
        // takes the number after the change.
        QPointer<QTimer> asking = printtest::answerWhenShown<pageoutput::PageCountQuestion>(
            controller->window(), [&](pageoutput::PageCountQuestion *question) {
            asked = question->textLabel()->text();
            if (c.across > 0) {
                // Setting the field stands for the user typing 1 page across. The events are
                // handled before the new count is read, and the label has to show that same count.
                question->pane()->widthField()->setValue(c.across);
                QCoreApplication::processEvents();
                counted = question->pages();
                EXPECT_TRUE(question->textLabel()->text().contains(QLocale().toString(counted)));
            }
            if (c.goOn)
                question->accept();
            else
                question->reject();
        });
        exportThroughMenu(controller, {path(QString::fromUtf8(c.name)), Format::PDF, Content::ChartAndOutline});
        delete asking;
        EXPECT_TRUE(asked.contains(QLocale().toString(pages))) << asked.toStdString();
        EXPECT_TRUE(panels->alerts.isEmpty());
        if (!c.goOn) {
            EXPECT_EQ(exportedFiles(), before);
            // The remaining checks are about a written file, which a declined export does not
            // have.
            continue;
        }
        ASSERT_TRUE(QFileInfo::exists(path(QString::fromUtf8(c.name))));
        // Fewer pages than announced, but at least one. Where the PDF's pages can be counted, the
        // file must have just the number the question last showed.
        EXPECT_LT(counted, pages);
        EXPECT_GE(counted, 1);
        const int written = printtest::pdfPages(path(QString::fromUtf8(c.name)));
        if (written >= 0) {
            EXPECT_EQ(written, counted);
        }
    }
}

// Fake dialogs, but the real template-name sheet.
class RealTemplateSheet : public shelltest::FakePanels
{
public:
    QString templateName(QWidget *parent, const QString &proposedName) override
    {
        // The qualified call goes past the FakePanels level to the ShellPanels code, so a real
        // dialog opens for the test to find, while the other panels stay faked.
        return ShellPanels::templateName(parent, proposedName);
    }
};

// A question asked in the middle of a command holds every window: a quit from another window would
// close the asking one under its own question. Once answered, the same key quits.
TEST_F(ExportTest, AQuitFromAnotherWindowWaitsForAQuestionAskedInTheMiddleOfACommand)
{
    // The raw pointer is taken before the move, which leaves realSheet empty. The fixture's panels
    // must point to the object the delegate now uses, since exportThroughMenu queues its answers
    // through it.
    auto realSheet = std::make_unique<RealTemplateSheet>();
    panels = realSheet.get();
    delegate->setPanels(std::move(realSheet));
    MainWindowController *controller = openPlan(1000);
    ASSERT_TRUE(controller);
    controller->window()->show();
    MainWindowController *other = openUntitled();
    ASSERT_TRUE(other);
    other->window()->show();
    QCoreApplication::processEvents();
    // The key goes to the other window, not to the one whose command is waiting for an answer.
    const auto quitFromOther = [&] { pressIn(other->window(), Qt::Key_Q, Qt::ControlModifier); };
    // The two questions come from different commands, an export and Save as Template, so the rule
    // is checked for both and not for a single dialog. Each is recognised by its object name.
    const struct
    {
        const char *name;
        std::function<void()> ask;
        const char *question; // the object name of the dialog asking
    } cases[] = {
        {"many pages",
         [&] { exportThroughMenu(controller, {path(QStringLiteral("Many.pdf")), Format::PDF, Content::ChartAndOutline}); },
         "PageCountQuestion"},
        {"template name", [&] { controller->fileMenu()->itemSaveAsTemplate()->trigger(); }, "TemplateNameWindowController"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        bool asked = false;
        // Runs while the command is still waiting: the quit is tried with the question open, and
        // only then is the question rejected so that the command can end. The asked flag shows
        // that this really took place.
        QPointer<QObject> asking = printtest::answerWhenShown<QDialog>(
            controller->window(),
            [&c](QDialog *dialog) { return dialog->objectName() == QLatin1String(c.question) && dialog->isVisible(); },
            [&](QDialog *dialog) {
                asked = true;
                quitFromOther();
                dialog->reject();
            });
        c.ask();
        delete asking;
        EXPECT_TRUE(asked);
        // Both windows must still be there, the asking one and the one that got the key.
        EXPECT_EQ(delegate->windowControllers().size(), 2);
        flushDeletes();
    }
    // The same key with no question open now closes both windows; this shows that the earlier
    // presses were held back by the question and did not just miss their target.
    quitFromOther();
    flushDeletes();
    EXPECT_TRUE(delegate->windowControllers().isEmpty());
}

// The archive holds what the window shows; the package stays the last explicit save, so Revert to
// Saved still goes back to it, and nothing is asked.
TEST_F(ExportTest, TheArchiveHoldsUnsavedEditsAndLeavesThePackageAsSaved)
{
    MainWindowController *controller = openPlan(5);
    ASSERT_TRUE(controller);
    VLDocument *document = controller->document();
    const QString package = document->fileURL();
    TaskProtocolMTG *task = document->project()->taskFromID(document->project()->allTasks().begin()->first);
    // The ID is what finds the same task again in the unpacked archive and in the reverted
    // document; the pointer belongs to the document open now.
    const qint64 editedID = task->uniqueID();
    const QString savedTitle = task->title();
    // One line per file with its path, size and time of change in milliseconds, so a file written
    // again shows up even at the same size. The iterator promises no order, hence the sort.
    const auto packageFiles = [&] {
        QStringList files;
        for (QDirIterator it(package, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext();) {
            it.next();
            files << it.filePath() + QLatin1Char(' ') + QString::number(it.fileInfo().size()) + QLatin1Char(' ')
                    + QString::number(it.fileInfo().lastModified().toMSecsSinceEpoch());
        }
        files.sort();
        return files;
    };
    const QStringList before = packageFiles();
    task->setTitle(QStringLiteral("Edited before export"));
    // The change is counted by hand, since the title is set directly on the task and not through
    // the window; the edited checks after the export depend on it.
    document->updateChangeCount(VLDocument::kChangeDone);

    exportThroughMenu(controller, {path(QStringLiteral("Edited.vpjz")), Format::Archive, Content::ChartAndOutline});
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char(' ')).toStdString();
    // No name was put up for review: the export did not ask to save the edited document first.
    EXPECT_TRUE(panels->reviewedNames.isEmpty());
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(controller->window()->isWindowModified());
    // Same paths, sizes and times: the archive was made without saving into the package.
    EXPECT_EQ(packageFiles(), before);
    QString error;
    ASSERT_TRUE(ZipArchive::unpackToFolder(path(QStringLiteral("Edited.vpjz")), path(QStringLiteral("Edited.vpj")), &error))
        << error.toStdString();
    VLDocument reopened;
    ASSERT_TRUE(reopened.readFromURL(path(QStringLiteral("Edited.vpj")), &error)) << error.toStdString();
    EXPECT_EQ(reopened.project()->taskFromID(editedID)->title(), "Edited before export");

    // Revert goes back to the save before the export.
    ASSERT_TRUE(delegate->revertDocumentToSaved(controller));
    flushDeletes();
    // The document is looked up anew by its package, because the pointers from before the revert
    // may no longer be valid.
    VLDocument *reverted = delegate->documentController()->documentForURL(package);
    ASSERT_TRUE(reverted);
    EXPECT_EQ(reverted->project()->taskFromID(editedID)->title(), savedTitle);

    // An untitled document is archived as it is, without a save panel.
    MainWindowController *untitled = openUntitled();
    // An untitled document has no package on disk to pack, so the archive has to come from what is
    // in memory.
    exportThroughMenu(untitled, {path(QStringLiteral("Untitled.vpjz")), Format::Archive, Content::ChartAndOutline});
    EXPECT_TRUE(panels->alerts.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Untitled.vpjz"))));
    // The address stays empty: being archived does not give the document a place of its own.
    EXPECT_TRUE(untitled->document()->fileURL().isEmpty());
    ASSERT_TRUE(ZipArchive::unpackToFolder(path(QStringLiteral("Untitled.vpjz")), path(QStringLiteral("Untitled.vpj")), &error))
        << error.toStdString();
    VLDocument unpacked;
    EXPECT_TRUE(unpacked.readFromURL(path(QStringLiteral("Untitled.vpj")), &error)) << error.toStdString();
}

TEST_F(ExportTest, TheNetworkDiagramExportsAsOnePdfPageOrOnePicture)
{
    // The diagram is exported twice, as a PDF and as a picture, and a third export is cancelled.
    // The alerts are not cleared in between, so the last check covers all three.
    MainWindowController *controller = openPlan(3);
    exportThroughMenu(controller, {path(QStringLiteral("Diagram.pdf")), Format::PDF, Content::NetworkDiagram});
    QFile pdf(path(QStringLiteral("Diagram.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    exportThroughMenu(controller, {path(QStringLiteral("Diagram")), Format::PNG, Content::NetworkDiagram});
    EXPECT_TRUE(QImageReader(path(QStringLiteral("Diagram.png"))).canRead());
    // A second page would have this name; its absence shows that the diagram went into a single
    // picture.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Diagram 1.png"))));
    EXPECT_TRUE(panels->alerts.isEmpty());

    // Its progress shows over the window: Cancel leaves no file and says nothing.
    testsupport::ScopedValue showAtOnce(pageoutput::PageProgress::showAfterMs(), 0);
    testsupport::CancelProgressAt cancel(QStringLiteral("PageProgress"), testsupport::CancelPoint::Middle);
    exportThroughMenu(controller, {path(QStringLiteral("Cancelled.pdf")), Format::PDF, Content::NetworkDiagram});
    // The missing file counts only if the cancel was really pressed.
    EXPECT_TRUE(cancel.pressed);
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("Cancelled.pdf"))));
    EXPECT_TRUE(panels->alerts.isEmpty());
}

// The panel itself: the accessory follows the format, the name its extension.
TEST(ExportDialogTest, TheFormatChoiceDrivesTheAccessoryAndTheName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The proposed package does not exist on disk; the dialog takes from its path the folder and
    // the base name, and gives that name the first format's extension: "Plan.vpj" becomes
    // "Plan.xml".
    ExportDialog dialog(nullptr, dir.filePath(QStringLiteral("Plan.vpj")));
    // The temporary folder may be reached through a symbolic link, so both paths are resolved
    // before they are compared.
    EXPECT_EQ(QDir(dialog.directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
    auto *name = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_TRUE(name);
    EXPECT_EQ(name->text(), "Plan.xml");
    EXPECT_EQ(dialog.popupButtonFormat()->currentIndex(), 0);
    // The accessory is 32 high while only the format can be chosen and 64 once the content choice
    // is shown as well.
    EXPECT_EQ(dialog.accessoryView()->height(), 32);
    EXPECT_FALSE(dialog.contentShown());
    auto *contents = qobject_cast<QStandardItemModel *>(dialog.popupButtonContentType()->model());
    ASSERT_TRUE(contents);
    // The content values serve as rows of the popup's model, so their order and that of the popup
    // have to agree.
    EXPECT_TRUE(contents->item(Content::NetworkDiagram)->isEnabled());

    // The order goes from a format with a content choice to one without and back again, so the
    // accessory has to shrink as well as grow. Each name builds on the step before: "Plan.png"
    // becomes "Plan.vpjz", and no extensions pile up.
    const struct
    {
        Format format;
        const char *name;
        int height;
    } steps[] = {
        {Format::PDF, "Plan.pdf", 64}, {Format::JPEG, "Plan.jpeg", 64}, {Format::PNG, "Plan.png", 64},
        {Format::Archive, "Plan.vpjz", 32}, {Format::TIFF, "Plan.tiff", 64}, {Format::MicrosoftProjectXML, "Plan.xml", 32},
    };
    for (const auto &step : steps) {
        dialog.popupButtonFormat()->setCurrentIndex(step.format);
        EXPECT_EQ(name->text(), QString::fromUtf8(step.name));
        EXPECT_EQ(dialog.accessoryView()->height(), step.height) << step.name;
        EXPECT_EQ(dialog.contentShown(), step.height == 64) << step.name;
    }
}

TEST(ExportDialogTest, ATypedExtensionOfAnotherFormatIsCorrectedBeforeReplacingIsAsked)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The existing file has the corrected name, not the typed one, so the question about replacing
    // comes up only if the extension is put right first.
    writeText(dir.filePath(QStringLiteral("Report.xml")), "old");
    ExportDialog dialog(nullptr, QStringLiteral("Plan"));
    dialog.setDirectory(dir.path());
    QStringList asked;
    // The lambda holds this by reference, so the same handler declines at first and agrees after
    // the value is changed below.
    bool answer = false;
    dialog.confirmReplace = [&](const QString &path) {
        asked.append(path);
        return answer;
    };
    // No name: the folder is no file to write.
    dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->clear();
    dialog.accept();
    EXPECT_TRUE(dialog.request().path.isEmpty());
    EXPECT_TRUE(asked.isEmpty());

    // The format is still the first one, XML, so the typed "Report.pdf" stands for "Report.xml",
    // and that is the path asked about.
    dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Report.pdf"));
    dialog.accept();
    EXPECT_EQ(asked, QStringList{dir.filePath(QStringLiteral("Report.xml"))});
    EXPECT_TRUE(dialog.request().path.isEmpty()) << "declined: the panel stays";

    answer = true;
    // With PNG chosen, the typed "Report.xml" turns into "Report.png". The existing XML file is
    // then no longer the target, and the request carries the corrected path together with the
    // format and content chosen here.
    dialog.popupButtonFormat()->setCurrentIndex(Format::PNG);
    dialog.popupButtonContentType()->setCurrentIndex(Content::Outline);
    dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QStringLiteral("Report.xml"));
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.request().path, dir.filePath(QStringLiteral("Report.png")));
    EXPECT_EQ(dialog.request().format, Format::PNG);
    EXPECT_EQ(dialog.request().content, Content::Outline);
}

} // namespace
