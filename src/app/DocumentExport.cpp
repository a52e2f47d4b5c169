/*
 * Exports a document's chart and outline either as one PDF or as one image file per page.
 * exportChartAndOutline checks the input and builds a print job, whose view is then handed to the
 * PDF writer or to writePages. Failures come back as false with a text in the optional error, and
 * the files put in place are added to the optional written list.
 */
#include "app/DocumentExport.h"

#include "app/ExportFormats.h"
#include "document/VLDocument.h"
#include "platform/Localized.h"
#include "print/DocumentPrinting.h"
#include "print/PrintView.h"

#include <QFileInfo>
#include <QImageWriter>
#include <QSaveFile>

#include <memory>
#include <vector>

namespace DocumentExport {

namespace {

// Returns false so that a caller can report and leave in one statement; a null error drops the
// text.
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
                QString *error, QStringList *written)
{
    // The page count decides the number of files. For three pages the indexes are 0, 1 and 2, and
    // only the files of 1 and 2 are looked up for replacement.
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
    // The empty text tells a declined replacement from a real failure. Without a callback,
    // existing files count as declined.
    if (!existing.isEmpty() && (!confirmReplace || !confirmReplace(existing)))
        return fail(error, QString());

    const QByteArray type(ExportFormats::formats().at(format).imageType);
    std::vector<std::unique_ptr<QSaveFile>> files;
    for (qint64 page = 0; page < count; ++page) {
        const QString &target = paths.at(page);
        // QSaveFile writes to a temporary file and discards it when destroyed without commit(), so
        // an early return below leaves the targets as they were.
        auto file = std::make_unique<QSaveFile>(target);
        if (!file->open(QIODevice::WriteOnly))
            return fail(error, localized("“%1” could not be written: %2").arg(QFileInfo(target).fileName(), file->errorString()));
        // Pages are numbered from 1 in the renderer but from 0 in this loop.
        const QImage image = DocumentPrinting::renderPage(view, page + 1, kImageZoom);
        QImageWriter writer(file.get(), type);
        if (!writer.write(image)) {
            // The reason is taken from the image writer before the file is cancelled, as it
            // describes the encoding failure.
            const QString reason = writer.errorString();
            file->cancelWriting();
            return fail(error, localized("“%1” could not be written: %2").arg(QFileInfo(target).fileName(), reason));
        }
        files.push_back(std::move(file));
    }
    // The written list grows with each commit, so if a later one fails it still names exactly the
    // files already in place.
    for (size_t i = 0; i < files.size(); ++i) {
        if (!files[i]->commit())
            return fail(error, localized("“%1” could not be written: %2")
                                   .arg(QFileInfo(paths.at(qsizetype(i))).fileName(), files[i]->errorString()));
        if (written)
            written->append(paths.at(qsizetype(i)));
    }
    return true;
}

} // namespace

bool exportChartAndOutline(VLDocument *document, quint64 printContentType, int format, const QString &path,
                           const ConfirmReplace &confirmReplace, QString *error, QStringList *written)
{
    if (!document || !document->project())
        return fail(error, localized("There is nothing to export."));
    // This check also guards writePages, which uses the format as an index into the format table.
    if (format != ExportFormats::PDF && !ExportFormats::isImage(format))
        return fail(error, localized("This format cannot be exported here."));
    // The print job makes the copy without resource rows and lays it out for paper.
    PrintJob job(document, printContentType);
    // The job is a local that must outlive all use of its view, so both writers finish before this
    // function returns.
    if (!job.view())
        return fail(error, localized("There is nothing to export."));
    // A PDF holds all pages in the one chosen file, so confirmReplace isn't consulted on this
    // path.
    if (format == ExportFormats::PDF) {
        if (!DocumentPrinting::writePDF(*job.view(), path, error))
            return false;
        if (written)
            written->append(path);
        return true;
    }
    return writePages(*job.view(), format, path, confirmReplace, error, written);
}

} // namespace DocumentExport
