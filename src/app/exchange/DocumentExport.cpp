#include "app/exchange/DocumentExport.h"

#include "app/exchange/BackgroundExport.h"
#include "app/exchange/ExportFormats.h"
#include "document/ProjectSerializingFactory.h"
#include "document/VLDocument.h"
#include "document/ZipArchive.h"
#include "editing/UndoRedoManager.h"
#include "msxml/MSPConversion.h"
#include "platform/AsideFile.h"
#include "platform/DiskWrite.h"
#include "platform/KeyedArchiver.h"
#include "platform/Localized.h"
#include "platform/MemoryShortage.h"
#include "platform/ReadProgress.h"
#include "print/DocumentPrinting.h"
#include "print/PageOutput.h"
#include "print/PrintAccessories.h"
#include "print/PrintView.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QImageWriter>
#include <QScopeGuard>
#include <QTemporaryFile>


namespace DocumentExport {

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString localized(const char *text)
{
    return TQLocalized::string(QString::fromUtf8(text));
}

// Every page is written beside its file first and only put in place once all were written, so a
// failure on page three leaves no half-made set behind.
bool writePages(PrintView &view, int format, const QString &path, const ConfirmReplace &confirmReplace,
                QString *error, QStringList *written, QWidget *window)
{
    const qint64 count = view.knowsPageRange();
    if (count < 1)
        return fail(error, localized("There is nothing to export."));
    QStringList paths;
    QStringList existing;
    for (qint64 page = 0; page < count; ++page) {
        paths.append(ExportFormats::pageFilePath(path, int(page)));
        // The first file's name was chosen (and its replacement confirmed) in the panel.
        if (page > 0 && QFileInfo::exists(paths.last()))
            existing.append(paths.last());
    }
    if (!existing.isEmpty() && (!confirmReplace || !confirmReplace(existing)))
        return fail(error, QString());

    AsideFile::removeLeftovers(QFileInfo(path).absolutePath());
    const QByteArray type(ExportFormats::formats().at(format).imageType);
    // Pages are written to hidden files beside their targets (a plan may have hundreds of pages, so
    // none stays open), then renamed over them once every page was written.
    QStringList temporaries;
    pageoutput::PageProgress progress(window, localized("Exporting"), count);
    auto discard = [&temporaries] {
        for (const QString &temporary : std::as_const(temporaries))
            QFile::remove(temporary);
    };
    for (qint64 page = 0; page < count; ++page) {
        const QFileInfo target(paths.at(page));
        QTemporaryFile file(AsideFile::hiddenNameTemplate(target.absoluteFilePath()));
        file.setAutoRemove(false);
        if (!file.open()) {
            discard();
            return fail(error, localized("“%1” could not be written: %2").arg(target.fileName(), file.errorString()));
        }
        temporaries.append(file.fileName());
        const QImage image = DocumentPrinting::renderPage(view, page + 1, kImageZoom);
        // Encoded in memory first: an image writer that meets a failing file midway leaves its own
        // buffers behind, and the file's error is the one to tell.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, type);
        const bool encoded = writer.write(image);
        const int failure = encoded ? DiskWrite::writeAll(file.handle(), bytes) : 0;
        const QString reason = encoded ? DiskWrite::reason(failure) : writer.errorString();
        file.close();
        if (!encoded || failure) {
            discard();
            return fail(error, localized("“%1” could not be written: %2").arg(target.fileName(), reason));
        }
        if (!progress.pageDone(page + 1)) {
            discard();
            return fail(error, QString());
        }
    }
    // A Cancel taken while the last page was written is heard before any goes in place.
    if (!progress.finish()) {
        discard();
        return fail(error, QString());
    }
    for (qsizetype i = 0; i < temporaries.size(); ++i) {
        if (!AsideFile::putInPlace(temporaries.at(i), paths.at(i), error)) {
            for (qsizetype rest = i + 1; rest < temporaries.size(); ++rest)
                QFile::remove(temporaries.at(rest));
            return false;
        }
        if (written)
            written->append(paths.at(i));
    }
    return true;
}

// The archive of the document as it is now in two halves, so that the window is held only for the
// first: the records are taken here, as a save takes them (sharing the undo steps' records of items
// that did not change), and the writer returned encodes them, writes the package aside and packs it.
BackgroundExport::Writer prepareArchive(VLDocument *document)
{
    PreviewImageSource *preview = document->previewImageSource();
    QImage picture = preview ? preview->previewPicture() : QImage();
    if (picture.isNull())
        document->addPreviewImage();
    UndoRedoManager *undo = document->existingUndoManager();
    std::shared_ptr<ProjectSerializingFactory> record = ProjectSerializingFactory::initForDetachedWriting(
        *document->project(), document, undo ? undo->recordMemo() : nullptr);
    VLDocumentPackage package = document->documentFileWrapper();
    document->changeFileWrapperProjectSettings(package);
    return [record = std::move(record), package = std::move(package),
            picture = std::move(picture)](const QString &path, ReadProgress *progress, QString *reason) {
        // Encoding the records takes the most of it, the bytes laid out after the last record up to
        // the half; the package written aside and packed the rest.
        constexpr int kRecordsEnd = 450;
        constexpr int kBytesEnd = 500;
        if (progress && !progress->stage(0, kRecordsEnd))
            return false;
        VLDocumentPackage filled = package;
        if (const QByteArray jpeg = PreviewImageSource::encodeJPEG(picture); !jpeg.isEmpty())
            filled.setData(VLDocumentPackage::quickLookFolderName() + QLatin1Char('/') + VLDocumentPackage::previewFileName(),
                           jpeg);
        if (record) {
            KeyedArchiver::Progress told;
            KeyedArchiver::LayoutProgress laidOut;
            if (progress) {
                told = [progress, records = record->listedRecordCount()](qint64 written) {
                    return progress->advance(written, records);
                };
                laidOut = [progress](qint64 done, qint64 total) {
                    return (done > 0 || progress->stage(kRecordsEnd, kBytesEnd)) && progress->advance(done, total);
                };
            }
            const QByteArray data =
                KeyedArchiver::archivedDataWithRootObject(*record, std::move(told), std::move(laidOut));
            if (progress && progress->stopped())
                return false;
            if (!data.isEmpty())
                filled.setData(VLDocumentPackage::projectEntryName(), data);
        }
        if (progress && !progress->stage(kBytesEnd, 650))
            return false;
        // Packed from a package written aside: the archive reader sees the same entries a save makes.
        QTemporaryDir aside;
        if (!aside.isValid())
            return fail(reason, localized("No temporary folder could be made for the archive."));
        const QString packagePath = aside.filePath(QStringLiteral("Archive.") + VLDocumentPackage::packageExtension());
        if (!filled.writeToFolder(packagePath, reason, nullptr, nullptr, nullptr, nullptr, PackageWriteKind::Archive))
            return false;
        if (progress && !progress->stage(650, ReadProgress::kSteps))
            return false;
        return ZipArchive::packFolderInto(packagePath, path, reason, progress);
    };
}

} // namespace

bool exportChartAndOutline(VLDocument *document, quint64 printContentType, int format, const QString &path,
                           const ConfirmReplace &confirmReplace, QString *error, QStringList *written, QWidget *window)
{
    if (!document || !document->project())
        return fail(error, localized("There is nothing to export."));
    if (format != ExportFormats::PDF && !ExportFormats::isImage(format))
        return fail(error, localized("This format cannot be exported here."));
    // The print job makes the copy without resource rows and lays it out for paper, with progress
    // that Cancel stops.
    std::unique_ptr<PrintJob> job =
        DocumentPrinting::layOutPrint(document, printContentType, window, localized("Exporting"));
    if (!job)
        return fail(error, QString());
    // Written, failed or cancelled: the copy of a large plan takes seconds to take down, so it goes in
    // pieces on the window's loop.
    const auto dropped = qScopeGuard([&job, window] {
        if (window)
            job.release()->dropInPieces(window);
    });
    if (!pageoutput::confirmPageCount(*job->view(), window))
        return fail(error, QString());
    if (format == ExportFormats::PDF) {
        pageoutput::PageProgress progress(window, localized("Exporting"), job->view()->knowsPageRange());
        if (!DocumentPrinting::writePDF(*job->view(), path, error, &progress))
            return false;
        if (written)
            written->append(path);
        return true;
    }
    return writePages(*job->view(), format, path, confirmReplace, error, written, window);
}

bool startFileExport(QObject *owner, QWidget *window, VLDocument *document, int format, const QString &path,
                     const std::function<void(bool written, const QString &error)> &finished, QString *error,
                     QString *notice)
{
    if (!document || !document->project())
        return fail(error, localized("There is nothing to export."));
    if (format != ExportFormats::MicrosoftProjectXML && format != ExportFormats::Archive)
        return fail(error, localized("This format cannot be exported here."));
    BackgroundExport::Writer writer;
    // The plan as it is now is taken here, on the window's thread: where memory runs out for it,
    // nothing is exported and the window goes on.
    if (!MemoryShortage::run([&] {
            MemoryShortage::probe(MemoryShortage::Stage::Take);
            if (format == ExportFormats::MicrosoftProjectXML) {
                writer = mspconvert::prepareExport(document, Date::now(), error, notice);
            } else {
                // The document as the window shows it, unsaved edits included; the package stays the
                // last explicit save, so Revert to Saved still goes back to it.
                writer = prepareArchive(document);
            }
        }))
        return fail(error, MemoryShortage::writeRefusal(path));
    return writer && BackgroundExport::start(owner, window, path, std::move(writer), finished, error);
}

} // namespace DocumentExport
