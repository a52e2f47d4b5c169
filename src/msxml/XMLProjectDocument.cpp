#include "XMLProjectDocument.h"

#include "platform/DiskWrite.h"
#include "platform/FileKind.h"
#include "platform/Localized.h"
#include "platform/ReadProgress.h"
#include "platform/SizeBound.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QStringEncoder>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

QStringList XMLProjectDocument::importStartLog(const QUrl &source, const QUrl &destination)
{
    QStringList lines;
    lines << QStringLiteral("Import from URL:'") + source.toString(QUrl::FullyEncoded) + QStringLiteral("'");
    if (!destination.isEmpty())
        lines << QStringLiteral("Write to URL (bundle):'") + destination.toString(QUrl::FullyEncoded) + QStringLiteral("'");
    lines << QStringLiteral("Importing XML (MSPDI) file to VL document bundle...");
    lines << QStringLiteral("Input:'") + source.toLocalFile() + QStringLiteral("'");
    if (!destination.isEmpty())
        lines << QStringLiteral("Output:'") + destination.toLocalFile() + QStringLiteral("'");
    lines << QStringLiteral("Begin loading XML document ...");
    lines << QStringLiteral("Process XML DOM ...");
    return lines;
}

QString XMLProjectDocument::importEndLog()
{
    return QStringLiteral("End loading XML document ...");
}

QStringList XMLProjectDocument::importFailureLog()
{
    return {QStringLiteral("Source XML DOM is not a valid MSPDI document."), QStringLiteral("Import FAILED.")};
}

QStringList XMLProjectDocument::importRefusalLog()
{
    return {QStringLiteral("Import FAILED.")};
}

QString XMLProjectDocument::importFailureAlertText(const QUrl &source)
{
    return TQLocalized::string(QStringLiteral("The document '%@' could not be imported. The structure of this XML "
                                              "file does not match the requirements of Microsoft Project® XML"))
        .replace(QStringLiteral("%@"), source.fileName());
}

QString XMLProjectDocument::importRefusalAlertText(const QUrl &source)
{
    return TQLocalized::string(QStringLiteral("The document '%@' could not be imported."))
        .replace(QStringLiteral("%@"), source.fileName());
}

QString XMLProjectDocument::importFailureAlertButton()
{
    return TQLocalized::string(QStringLiteral("Ok"));
}

XMLProjectDocument::ReadResult XMLProjectDocument::readFile(const QString &path, ReadProgress *progress)
{
    auto unreadable = [](const QString &reason) {
        ReadResult result;
        result.unreadable = true;
        result.error = reason;
        return result;
    };
    auto tooLarge = [&path](qint64 bytes) {
        ReadResult result;
        result.refused = true;
        const SizeBound::Texts sizes = SizeBound::texts(bytes, kMaxFileBytes);
        result.error = TQLocalized::string(QStringLiteral("“%1” holds %2, more than an import can hold (%3), so it was not read."))
                           .arg(QFileInfo(path).fileName(), sizes.size, sizes.bound);
        return result;
    };
    // Opened without waiting, and looked at before anything is read: a named pipe would hold the open
    // until something writes to it, and a device never ends.
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return unreadable(qt_error_string(errno));
    if (const FileKind::Kind kind = FileKind::ofDescriptor(descriptor); kind != FileKind::Kind::RegularFile) {
        ::close(descriptor);
        return unreadable(FileKind::refusal(path, kind));
    }
    QFile file;
    if (!file.open(descriptor, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(descriptor);
        return unreadable(file.errorString());
    }
    const qint64 size = file.size();
    if (size > kMaxFileBytes)
        return tooLarge(size);
    // One block of the file's size: reading to the end grows the buffer by doubling, up to a third more
    // than the file held while the tree is built from it. What a growing file holds beyond its size is
    // read after, within the same bound.
    QByteArray bytes = file.read(size);
    while (file.error() == QFileDevice::NoError) {
        const QByteArray more = file.read(std::min<qint64>(1 << 20, kMaxFileBytes + 1 - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
        if (bytes.size() > kMaxFileBytes)
            return tooLarge(bytes.size());
    }
    if (file.error() != QFileDevice::NoError)
        return unreadable(file.errorString());
    return readBytes(bytes, progress);
}

XMLProjectDocument::ReadResult XMLProjectDocument::readBytes(const QByteArray &bytes, ReadProgress *progress)
{
    ReadResult result;
    std::shared_ptr<MSPProject> tree = MSPProject::fromXml(bytes, &result.error, &result.refused, progress);
    if (progress && progress->stopped()) {
        result = ReadResult();
        result.canceled = true;
        return result;
    }
    if (!tree)
        return result;
    if (!tree->isMSPDIDocument()) {
        result.error = TQLocalized::string(QStringLiteral("The root element does not declare the Microsoft Project XML namespace."));
        return result;
    }
    result.project = std::move(tree);
    return result;
}

QString XMLProjectDocument::exporterComment(Date now)
{
    const QDateTime utc = now.toQDateTime().toTimeZone(QTimeZone::utc());
    return utc.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" +0000: Velmora Exporter.");
}

QByteArray XMLProjectDocument::exportText(std::shared_ptr<MSPProject> tree, Date now, QString *error)
{
    m_project = tree;
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return QByteArray();
    };
    if (!tree)
        return fail(TQLocalized::string(QStringLiteral("There is nothing to export.")));
    // The writer escapes every text and leaves out characters XML cannot hold, and every element name
    // comes from the binding tables, so what it gives is well-formed; it answers nothing when it fails.
    const QByteArray text = tree->toXml(exporterComment(now));
    if (text.isEmpty())
        return fail(TQLocalized::string(QStringLiteral("The project could not be written as XML.")));
    m_dataString = QString::fromUtf8(text);
    return text;
}

bool XMLProjectDocument::saveToFile(const QString &path, std::shared_ptr<MSPProject> tree, Date now, QString *error)
{
    const QByteArray text = exportText(std::move(tree), now, error);
    if (text.isEmpty())
        return false;
    return writeFile(path, text, error);
}

namespace {

// Writes every byte to the file, opened unbuffered: empty, or the system's reason.
QString writeAll(QFileDevice &file, const QByteArray &bytes)
{
    const int code = DiskWrite::writeAll(file.handle(), bytes);
    return code ? DiskWrite::reason(code) : QString();
}

} // namespace

bool XMLProjectDocument::writeFile(const QString &path, const QByteArray &bytes, QString *error)
{
    auto fail = [error](const QString &message) {
        if (error)
            *error = message;
        return false;
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return fail(file.errorString());
    if (const QString reason = writeAll(file, bytes); !reason.isEmpty()) {
        file.cancelWriting();
        return fail(reason);
    }
    if (!file.commit())
        return fail(file.errorString());
    return true;
}

namespace {

// The text is encoded and written in about this many pieces, each within these bounds (characters).
constexpr qsizetype kPiecesPerText = 64;
constexpr qsizetype kSmallestPiece = 1024;
constexpr qsizetype kLargestPiece = qsizetype(4) << 20;
// The file's written size and place on the disk are recorded (a data sync) once this much was written
// since the last time, so that the sync before it is put in place has almost nothing left to wait for.
constexpr qint64 kSyncEveryBytes = qint64(4) << 20;

} // namespace

bool XMLProjectDocument::writeText(const MSPProject &tree, Date now, const QString &path, ReadProgress *progress,
                                   QString *error)
{
    auto fail = [error, progress](const QString &message) {
        if (error && !(progress && progress->stopped()))
            *error = message;
        return false;
    };
    // Making the text takes far longer than encoding and writing it; the last percent is the sync and
    // the move into place, so a full bar means a file under its name.
    constexpr int kTextEnds = ReadProgress::kSteps * 9 / 10;
    constexpr int kBytesEnd = ReadProgress::kSteps * 99 / 100;
    if (progress)
        progress->stage(0, kTextEnds);
    const QString text = tree.toXmlText(exporterComment(now), progress);
    if (progress && progress->stopped())
        return false;
    if (text.isEmpty())
        return fail(TQLocalized::string(QStringLiteral("The project could not be written as XML.")));
    if (progress && !progress->stage(kTextEnds, kBytesEnd))
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered))
        return fail(file.errorString());
    // Encoded, written and put on the disk a piece at a time, so that the bar moves with the disk and a
    // stop is heard meanwhile; the encoder keeps a character cut between two pieces whole.
    const qsizetype piece = std::clamp<qsizetype>(text.size() / kPiecesPerText, kSmallestPiece, kLargestPiece);
    QStringEncoder encoder(QStringEncoder::Utf8);
    qint64 onDisk = 0;
    qint64 unsynced = 0;
    for (qsizetype at = 0; at < text.size(); at += piece) {
        const QByteArray bytes = encoder.encode(QStringView(text).mid(at, std::min(piece, text.size() - at)));
        if (const QString reason = writeAll(file, bytes); !reason.isEmpty())
            return fail(reason);
        unsynced += bytes.size();
        if (unsynced >= kSyncEveryBytes) {
            if (::fdatasync(file.handle()) != 0)
                return fail(qt_error_string(errno));
            unsynced = 0;
        } else {
            // Best effort: the syncs are what make the file durable.
            ::sync_file_range(file.handle(), onDisk, bytes.size(),
                              SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        }
        onDisk += bytes.size();
        if (progress && !progress->advance(at + piece, text.size()))
            return false;
    }
    if (progress && !progress->stage(kBytesEnd, ReadProgress::kSteps))
        return false;
    if (!file.flush())
        return fail(file.errorString());
    // Durable before it is put in place, as a saved file is.
    if (::fsync(file.handle()) != 0)
        return fail(qt_error_string(errno));
    file.close();
    if (file.error() != QFileDevice::NoError)
        return fail(file.errorString());
    return !(progress && progress->stopped());
}
