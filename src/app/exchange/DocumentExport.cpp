#include "app/exchange/DocumentExport.h"

#include "app/exchange/ExportFormats.h"
#include "document/VLDocument.h"
#include "platform/Localized.h"
#include "print/DocumentPrinting.h"
#include "print/PageOutput.h"
#include "print/PrintAccessories.h"
#include "print/PrintView.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageWriter>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>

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
        QTemporaryFile file(target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1String(".XXXXXX"));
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
        const bool flushed = encoded && file.write(bytes) == bytes.size() && file.flush()
                             && file.error() == QFileDevice::NoError;
        const QString reason = encoded ? file.errorString() : writer.errorString();
        file.close();
        if (!encoded || !flushed) {
            discard();
            return fail(error, localized("“%1” could not be written: %2").arg(target.fileName(), reason));
        }
        QFile::setPermissions(file.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                   | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (!progress.pageDone(page + 1)) {
            discard();
            return fail(error, QString());
        }
    }
    for (qsizetype i = 0; i < temporaries.size(); ++i) {
        // rename(2) replaces the target in one step: there is never a moment without a whole file.
        if (::rename(QFile::encodeName(temporaries.at(i)).constData(), QFile::encodeName(paths.at(i)).constData()) != 0) {
            const QString reason = QString::fromLocal8Bit(std::strerror(errno));
            for (qsizetype rest = i; rest < temporaries.size(); ++rest)
                QFile::remove(temporaries.at(rest));
            return fail(error, localized("“%1” could not be written: %2").arg(QFileInfo(paths.at(i)).fileName(), reason));
        }
        if (written)
            written->append(paths.at(i));
    }
    return true;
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
    const std::unique_ptr<PrintJob> job =
        DocumentPrinting::layOutPrint(document, printContentType, window, localized("Exporting"));
    if (!job)
        return fail(error, QString());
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

} // namespace DocumentExport
