#include "document/VLDocumentPackage.h"

#include "document/FolderLock.h"
#include "document/HiddenCopyRule.h"
#include "document/TakenFiles.h"

#include "document/ZipArchive.h"
#include "platform/DiskSync.h"
#include "platform/DiskWrite.h"
#include "platform/FileClone.h"
#include "platform/FileKind.h"
#include "platform/Localized.h"
#include "platform/SizeBound.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimeZone>
#include <QLocale>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString localized(const char *englishText)
{
    return TQLocalized::string(QString::fromUtf8(englishText));
}

constexpr int kSiblingTagLength = 12;

// A sibling of the package that no other save picks: hidden, named after the package.
QString siblingPath(const QFileInfo &target, const char *kind)
{
    return target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1Char('.')
        + QLatin1String(kind) + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(kSiblingTagLength);
}

// The old package's folder while the save's new one (at `saving`) takes its name: of the same tag, so
// that a stopped save's new package is known to be whole by it.
QString previousPathFor(const QString &saving)
{
    const QString tag = saving.right(kSiblingTagLength);
    return saving.chopped(kSiblingTagLength + QLatin1String("saving-").size()) + QLatin1String("previous-") + tag;
}

// The folders a save makes beside the package: its new package while written, and the old one
// while the new one takes its name.
QRegularExpression leftoverPattern(const QFileInfo &target)
{
    return QRegularExpression(QStringLiteral("^\\.%1\\.(saving|previous)-[0-9a-f]{%2}$")
                                  .arg(QRegularExpression::escape(target.fileName()))
                                  .arg(kSiblingTagLength));
}

// Whether a save has renamed the package away and not yet renamed its new one in.
bool saveIsBetweenRenames(const QString &packagePath)
{
    const QFileInfo target(packagePath);
    const QRegularExpression leftover = leftoverPattern(target);
    const QDir folder(target.absolutePath());
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        const QRegularExpressionMatch match = leftover.match(name);
        if (match.hasMatch() && match.captured(1) == QLatin1String("previous"))
            return true;
    }
    return false;
}

// Every folder below root, deepest first, then root itself.
QStringList foldersDeepestFirst(const QString &root)
{
    QStringList folders;
    std::error_code code;
    for (std::filesystem::recursive_directory_iterator it(QFile::encodeName(root).toStdString(), code), end;
         !code && it != end; it.increment(code)) {
        if (it->is_directory(code) && !it->is_symlink(code))
            folders.prepend(QFile::decodeName(QByteArray::fromStdString(it->path().string())));
    }
    folders.append(root);
    return folders;
}

// The identity of the folder at path, none when nothing is there.
std::optional<std::pair<dev_t, ino_t>> folderIdentity(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return std::make_pair(info.st_dev, info.st_ino);
}

// What keeps this process from removing a package once another takes its name: a folder or file of it
// that it may not write. A read-only one of its own it can make writable again; a folder of another
// user's it cannot, and the old package would stay beside the new one where nobody here can remove it.
struct RemovalHold
{
    bool readOnly = false;
    bool otherUsers = false;
    uid_t owner = 0;
};

RemovalHold removalHold(const QString &packagePath)
{
    RemovalHold hold;
    const auto look = [&](const QString &path, bool folder) {
        const QByteArray name = QFile::encodeName(path);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0)
            return;
        const bool denied = ::faccessat(AT_FDCWD, name.constData(), folder ? (W_OK | X_OK) : W_OK, AT_EACCESS) != 0;
        // Marked read-only by its owner counts too where this account could write it anyway (root).
        const bool marked = info.st_uid == ::geteuid() && !(info.st_mode & S_IWUSR);
        if (!denied && !marked)
            return;
        if (denied && folder && info.st_uid != ::geteuid()) {
            hold.otherUsers = true;
            hold.owner = info.st_uid;
        } else {
            hold.readOnly = true;
        }
    };
    for (const QString &folder : foldersDeepestFirst(packagePath))
        look(folder, true);
    const QDir root(packagePath);
    for (const QString &file : ZipArchive::regularFilesBelow(packagePath))
        look(root.filePath(file), false);
    return hold;
}

// Gives this process back the right to change the folders of a package of its own, so that it can be
// removed whole.
void makeFoldersWritable(const QString &packagePath)
{
    for (const QString &folder : foldersDeepestFirst(packagePath)) {
        const QByteArray name = QFile::encodeName(folder);
        struct stat info {};
        if (::lstat(name.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
            ::chmod(name.constData(), (info.st_mode & 07777) | S_IRWXU);
    }
}

QString userName(uid_t user)
{
    const struct passwd *entry = ::getpwuid(user);
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString::number(user);
}

// Reads the whole file into as much memory as it holds, no further than `limit` + 1 bytes should it
// grow meanwhile. False when it cannot be read.
bool readBounded(QFile &file, qint64 limit, QByteArray *data)
{
    const qint64 expected = std::min(std::max<qint64>(file.size(), 0), limit + 1);
    QByteArray bytes(qsizetype(expected), Qt::Uninitialized);
    qint64 got = 0;
    while (got < expected) {
        const qint64 count = file.read(bytes.data() + got, expected - got);
        if (count < 0)
            return false;
        if (count == 0)
            break;
        got += count;
    }
    if (got < expected) {
        bytes.truncate(qsizetype(got)); // shrank since its size was taken
        bytes.squeeze();
    }
    // Grown since its size was taken: read on in small steps, up to the bound.
    char chunk[64 * 1024];
    while (qint64(bytes.size()) <= limit) {
        const qint64 count = file.read(chunk, std::min<qint64>(qint64(sizeof chunk), limit + 1 - bytes.size()));
        if (count < 0)
            return false;
        if (count == 0)
            break;
        bytes.append(chunk, qsizetype(count));
    }
    *data = std::move(bytes);
    return true;
}

// Why a package's files could not be listed, by what the system said.
QString listingFailure(const QString &packagePath)
{
    std::error_code code;
    std::filesystem::recursive_directory_iterator it(QFile::encodeName(packagePath).toStdString(), code);
    for (const std::filesystem::recursive_directory_iterator end; !code && it != end; it.increment(code))
        it->symlink_status(code);
    return QString::fromLocal8Bit(code ? code.message().c_str() : std::strerror(EIO));
}

qint64 changeTimeOf(const struct stat &status)
{
    return qint64(status.st_ctim.tv_sec) * 1000000000 + qint64(status.st_ctim.tv_nsec);
}

// What tells a file's content without reading it: where it lies, which file it is, its size and its
// modification and change times to the nanosecond.
std::shared_ptr<const PackageFileOrigin> originFrom(const struct stat &status, const QByteArray &path)
{
    auto origin = std::make_shared<PackageFileOrigin>();
    origin->path = path;
    origin->device = status.st_dev;
    origin->inode = status.st_ino;
    origin->size = status.st_size;
    origin->modifiedSeconds = status.st_mtim.tv_sec;
    origin->modifiedNanoseconds = status.st_mtim.tv_nsec;
    origin->changedNanoseconds = changeTimeOf(status);
    return origin;
}

// The same file, size and modification time: what another program may put back after writing it.
bool looksTheSame(const struct stat &status, const PackageFileOrigin &origin)
{
    return S_ISREG(status.st_mode) && quint64(status.st_dev) == origin.device && quint64(status.st_ino) == origin.inode
        && qint64(status.st_size) == origin.size && status.st_mtim.tv_sec == origin.modifiedSeconds
        && status.st_mtim.tv_nsec == origin.modifiedNanoseconds;
}

// And the change time it was last seen with, which nobody puts back, or one this process gave it while
// it removed links of its own (see removeReplacedCopy): nothing else wrote it since.
bool isStill(const struct stat &status, const PackageFileOrigin &origin)
{
    const qint64 changed = changeTimeOf(status);
    return looksTheSame(status, origin)
        && (changed == origin.changedNanoseconds.load()
            || ((origin.ownChangesUnderWay.load() > 0 || changed <= origin.ownChangesUntil.load())
                && changed >= origin.ownChangesFrom.load()));
}

// The file as it was before its bytes were read, when it still is so after: nobody wrote it meanwhile,
// so what was read is what it holds.
std::shared_ptr<const PackageFileOrigin> originOf(const QFile &file, const struct stat &before, const QByteArray &data)
{
    auto origin = originFrom(before, QFile::encodeName(QFileInfo(file).absoluteFilePath()));
    struct stat after {};
    if (::fstat(file.handle(), &after) != 0 || !isStill(after, *origin) || origin->size != data.size())
        return {};
    return origin;
}

// The file just written for an entry at `path`, flushed and not yet renamed, as it will be at
// `published` once the package takes its name. None when it is not the entry's bytes as written.
std::shared_ptr<const PackageFileOrigin> originOfWritten(const QString &path, const QString &published,
                                                         const QByteArray &data)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || qint64(status.st_size) != qint64(data.size()))
        return {};
    return originFrom(status, QFile::encodeName(published));
}

// Takes the entry's file into place (a clone, or a link) when it is still the file the entry was read
// from. False when it is not, or neither could be made (another file system, no links there): the
// bytes are written then.
bool takeUnchanged(const PackageEntry &entry, const QString &path, quint64 device, FileClone::Maker &maker)
{
    // A file on another file system is neither cloned nor linked: nothing there is asked (a share that
    // stopped answering would hold the copy), and the bytes in memory are written instead.
    if (!entry.origin || qint64(entry.data.size()) != entry.origin->size || entry.origin->device != device)
        return false;
    const PackageFileOrigin &origin = *entry.origin;
    qint64 changed = 0;
    const auto still = [&origin, &changed](const struct stat &now, bool made) {
        changed = changeTimeOf(now);
        return made ? looksTheSame(now, origin) : isStill(now, origin);
    };
    const FileClone::Made made = maker.make(origin.path, QFile::encodeName(path), still);
    // The link's own change of the file is no other program's.
    if (made == FileClone::Made::Link)
        origin.changedNanoseconds = changed;
    return made != FileClone::Made::Nothing;
}

qint64 clockNanoseconds(clockid_t clock)
{
    struct timespec now {};
    ::clock_gettime(clock, &now);
    return qint64(now.tv_sec) * 1000000000 + qint64(now.tv_nsec);
}

// Removes a copy that a new one replaced (see writeToFolder); a recovery copy away from the writing
// thread where it can be taken out of the way, as one of many files takes a second or more to go. Its
// links to the files the new one took go with it, which changes those files' change times: from the
// removal's start to its end, a change time is this process's own. From the coarse clock, which the
// file system's times never precede, floored to the second for one that keeps no finer times; to the
// fine clock, which they never pass.
void removeReplacedCopy(const QString &folder, const QString &packagePath,
                        std::vector<std::shared_ptr<const PackageFileOrigin>> taken, bool inBackground)
{
    const auto shared = std::make_shared<const std::vector<std::shared_ptr<const PackageFileOrigin>>>(std::move(taken));
    const auto begins = [shared] {
        const qint64 from = clockNanoseconds(CLOCK_REALTIME_COARSE) / 1000000000 * 1000000000;
        for (const auto &origin : *shared) {
            // One under way already began earlier.
            if (origin->ownChangesUnderWay.load() == 0)
                origin->ownChangesFrom = from;
            ++origin->ownChangesUnderWay;
        }
    };
    const auto removed = [shared] {
        const qint64 until = clockNanoseconds(CLOCK_REALTIME);
        for (const auto &origin : *shared) {
            origin->ownChangesUntil = until;
            --origin->ownChangesUnderWay;
        }
    };
    auto lock = std::make_unique<FolderLock>();
    if (!inBackground || !lock->lock(folder, false)
        || HiddenCopyRule::removeInBackground(folder, packagePath, std::move(lock), begins, removed) != 0) {
        begins();
        QDir(folder).removeRecursively();
        removed();
    }
}

// The system's reason for a failed call.
QString reasonText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// A read of the files below a folder that fails as the test asked (see failReadsForTesting).
struct ReadFault
{
    std::mutex mutex;
    QString folder;
    int code = 0;
};

ReadFault &readFault()
{
    static ReadFault fault;
    return fault;
}

int readFaultFor(const QString &path)
{
    ReadFault &fault = readFault();
    std::lock_guard<std::mutex> guard(fault.mutex);
    return fault.code && path.startsWith(fault.folder + QLatin1Char('/')) ? fault.code : 0;
}

bool readPackageOnce(const QString &packagePath, VLDocumentPackage::EntryMap *entries, QString *error,
                     const QHash<QString, qint64> *expectedSizes = nullptr)
{
    const QFileInfo info(packagePath);
    bool listed = false;
    QStringList files = ZipArchive::regularFilesBelow(packagePath, &listed);
    // What the save recorded is no entry of the document.
    files.removeOne(HiddenCopyRule::recordFileName());
    if (!listed)
        return fail(error, localized("The document “%1” could not be read (%2).").arg(info.fileName(), listingFailure(packagePath)));
    const QDir root(packagePath);
    const qint64 limit = VLDocumentPackage::maxEntryBytes();
    const auto tooLarge = [&](const QString &relative, qint64 size) {
        const SizeBound::Texts sizes = SizeBound::texts(size, limit);
        return fail(error, localized("The document “%1” was not opened: its entry “%2” holds %3, more than the %4 "
                                     "an entry may hold.")
                               .arg(info.fileName(), relative, sizes.size, sizes.bound));
    };
    // The whole package is bounded as an archive is, told by the files' count and sizes before a byte
    // is read: a package of any size would otherwise be read whole, and autosaved whole after an edit.
    const qint64 totalLimit = VLDocumentPackage::maxTotalBytes();
    const auto tooMuch = [&](qint64 total) {
        const SizeBound::Texts sizes = SizeBound::texts(total, totalLimit);
        return fail(error, localized("The document “%1” was not opened: its entries hold %2, more than the %3 a "
                                     "document may hold.")
                               .arg(info.fileName(), sizes.size, sizes.bound));
    };
    if (qint64(files.size()) > VLDocumentPackage::maxEntries())
        return fail(error, localized("The document “%1” was not opened: it holds %2 files, more than the %3 a "
                                     "document may hold.")
                               .arg(info.fileName())
                               .arg(files.size())
                               .arg(VLDocumentPackage::maxEntries()));
    // Not of the size it is expected to hold: left out unread.
    const auto leftOut = [expectedSizes](const QString &relative, qint64 size) {
        if (!expectedSizes)
            return false;
        const auto expected = expectedSizes->constFind(relative);
        return expected != expectedSizes->cend() && *expected != size;
    };
    qint64 total = 0;
    for (const QString &relative : files) {
        struct stat status {};
        if (::lstat(QFile::encodeName(root.filePath(relative)).constData(), &status) != 0)
            continue; // gone meanwhile: the read below says so
        if (leftOut(relative, qint64(status.st_size)))
            continue;
        if (qint64(status.st_size) > limit)
            return tooLarge(relative, qint64(status.st_size));
        total += qint64(status.st_size);
    }
    if (total > totalLimit)
        return tooMuch(total);
    total = 0;
    for (const QString &relative : files) {
        QFile file(root.filePath(relative));
        if (const int code = readFaultFor(file.fileName()))
            return fail(error, localized("The entry “%1” of the document could not be read (%2).").arg(relative, reasonText(code)));
        if (!file.open(QIODevice::ReadOnly))
            return fail(error, localized("The entry “%1” of the document could not be read (%2).").arg(relative, file.errorString()));
        if (leftOut(relative, file.size()))
            continue;
        // Told by its size before a byte is read.
        if (file.size() > limit)
            return tooLarge(relative, file.size());
        PackageEntry entry;
        struct stat before {};
        const bool known = ::fstat(file.handle(), &before) == 0;
        if (!readBounded(file, limit, &entry.data) || file.error() != QFileDevice::NoError)
            return fail(error, localized("The entry “%1” of the document could not be read (%2).").arg(relative, file.errorString()));
        if (leftOut(relative, entry.data.size()))
            continue;
        if (known)
            entry.origin = originOf(file, before, entry.data);
        if (entry.data.size() > limit)
            return tooLarge(relative, std::max(file.size(), qint64(entry.data.size())));
        // Grown since it was looked at.
        total += entry.data.size();
        if (total > totalLimit)
            return tooMuch(total);
        const QDateTime modified = QFileInfo(file).lastModified();
        if (modified.isValid())
            entry.date = Date::fromQDateTime(modified);
        entries->insert(relative, entry);
    }
    return true;
}

// The words of a failed write, for what the package is written for.
QString forKind(PackageWriteKind kind, const char *document, const char *recoveryCopy, const char *archive)
{
    switch (kind) {
    case PackageWriteKind::RecoveryCopy:
        return localized(recoveryCopy);
    case PackageWriteKind::Archive:
        return localized(archive);
    case PackageWriteKind::Document:
        break;
    }
    return localized(document);
}

} // namespace

bool PackageFileWriter::writeFile(const QString &path, const QByteArray &data, QString *error)
{
    // Written by hand rather than through QFile: after a short write QFile keeps no reason, so a disk
    // that fills part-way through would be told as an unknown error.
    const auto failed = [error](int code) { return fail(error, QString::fromLocal8Bit(strerror(code))); };
    const int descriptor = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (descriptor < 0)
        return failed(errno);
    for (qsizetype written = 0; written < data.size();) {
        const qint64 piece = std::min<qint64>(kPieceBytes, data.size() - written);
        if (const int code = DiskWrite::writeAll(descriptor, data.constData() + written, piece)) {
            ::close(descriptor);
            return failed(code);
        }
        written += piece;
        pieceWritten(path, piece);
    }
    // Some file systems (network ones, quotas) tell of a full disk only on closing.
    if (::close(descriptor) != 0 && errno != EINTR)
        return failed(errno);
    return true;
}

namespace {

thread_local std::atomic<qint64> *piecesCounter = nullptr;

} // namespace

void PackageFileWriter::countPiecesOnThisThread(std::atomic<qint64> *counter)
{
    piecesCounter = counter;
}

void PackageFileWriter::pieceWritten(const QString &path, qint64 bytes)
{
    Q_UNUSED(path);
    if (piecesCounter)
        *piecesCounter += bytes;
}

bool PackageFileWriter::flushToDisk(const QString &path, QString *error)
{
    return DiskSync::sync(path) || fail(error, QString::fromLocal8Bit(strerror(errno)));
}

bool PackageFileWriter::renameFolder(const QString &from, const QString &to, Rename how)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    switch (how) {
    case Rename::Plain: {
        // Never over what is there, not even an empty folder.
        struct stat there {};
        if (::lstat(target.constData(), &there) == 0) {
            errno = EEXIST;
            return false;
        }
        return ::rename(source.constData(), target.constData()) == 0;
    }
    case Rename::Exchange:
        return ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0;
    case Rename::NoReplace:
        return ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(), RENAME_NOREPLACE) == 0;
    }
    return false;
}

int PackageFileWriter::folderWriteError(const QString &folder)
{
    // A save makes its new package beside the old one: it needs to write and enter the folder.
    return ::faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK | X_OK, AT_EACCESS) == 0 ? 0 : errno;
}

QString VLDocumentPackage::packageExtension() { return QStringLiteral("vpj"); }
QString VLDocumentPackage::recordExtension() { return QStringLiteral("vbin"); }
QString VLDocumentPackage::settingsEntryName() { return QStringLiteral("Settings.vbin"); }
QString VLDocumentPackage::projectEntryName() { return QStringLiteral("Project.vbin"); }
QString VLDocumentPackage::basesFolderName() { return QStringLiteral("Bases"); }
QString VLDocumentPackage::attachmentsFolderName() { return QStringLiteral("Attachments"); }
QString VLDocumentPackage::otherFolderName() { return QStringLiteral("Other"); }
QString VLDocumentPackage::quickLookFolderName() { return QStringLiteral("QuickLook"); }
QString VLDocumentPackage::previewFileName() { return QStringLiteral("Preview.jpg"); }

void VLDocumentPackage::setData(const QString &path, const QByteArray &data)
{
    // Dates only ever grow, so entries added within one clock tick keep the order of their adding.
    // They step by whole milliseconds, the precision a file's time is written and read back with, so
    // that the order survives the package's round trip through the disk.
    qint64 milliseconds = Date::now().toQDateTime().toMSecsSinceEpoch();
    for (const PackageEntry &entry : std::as_const(m_entries)) {
        if (entry.date)
            milliseconds = std::max(milliseconds, entry.date->toQDateTime().toMSecsSinceEpoch() + 1);
    }
    PackageEntry entry;
    entry.data = data;
    entry.date = Date::fromQDateTime(QDateTime::fromMSecsSinceEpoch(milliseconds, QTimeZone::utc()));
    m_entries.insert(path, entry);
}

QStringList VLDocumentPackage::filesInFolder(const QString &folder) const
{
    QStringList names;
    const QString prefix = folder + QLatin1Char('/');
    for (auto it = m_entries.lowerBound(prefix); it != m_entries.cend() && it.key().startsWith(prefix); ++it) {
        const QString rest = it.key().mid(prefix.size());
        if (!rest.contains(QLatin1Char('/')))
            names.append(rest);
    }
    return names;
}

bool VLDocumentPackage::folderHasEntries(const QString &folder) const
{
    const QString prefix = folder + QLatin1Char('/');
    auto it = m_entries.lowerBound(prefix);
    return it != m_entries.cend() && it.key().startsWith(prefix);
}

void VLDocumentPackage::removeFolder(const QString &folder)
{
    const QString prefix = folder + QLatin1Char('/');
    auto it = m_entries.lowerBound(prefix);
    while (it != m_entries.end() && it.key().startsWith(prefix))
        it = m_entries.erase(it);
}

bool VLDocumentPackage::readFromFolder(const QString &packagePath, VLDocumentPackage *package, QString *error,
                                       const QHash<QString, qint64> *expectedSizes)
{
    const QFileInfo info(packagePath);
    const auto notFound = [&] {
        return fail(error, localized("The document “%1” could not be found.").arg(info.fileName()));
    };
    // A link (never followed) or a file under the name is told as what it is.
    struct stat there {};
    if (::lstat(QFile::encodeName(packagePath).constData(), &there) == 0 && !S_ISDIR(there.st_mode)) {
        const QString what = S_ISLNK(there.st_mode) ? localized("a symbolic link, which is not followed")
                                                    : FileKind::described(FileKind::ofMode(there.st_mode));
        return fail(error, localized("The document “%1” was not opened: it is %2, not a document package.")
                               .arg(info.fileName(), what));
    }
    // A save elsewhere may swap a new package in while this one is read. Every save swaps while holding
    // the package folder's lock, so a shared hold keeps the folder in place for the whole read; where
    // the lock cannot be had, read again until the folder stayed the same from start to end.
    constexpr int kAttempts = 8;
    // Where folders cannot be exchanged in one step, a save renames the package away and its new one
    // in: for that moment only the renamed one is there.
    constexpr int kGapWaits = 200;
    int gapWaits = 0;
    QString reason;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        FolderLock readLock;
        if (readLock.lock(packagePath, true, true) && !readLock.isAt(packagePath))
            continue; // swapped away while waiting: the folder that bears the name now is the one to read
        const auto before = folderIdentity(packagePath);
        if (!before) {
            // The save may rename its package in between the two looks: then it is there again.
            if (++gapWaits < kGapWaits && (saveIsBetweenRenames(packagePath) || folderIdentity(packagePath))) {
                readLock.release();
                QThread::msleep(5);
                --attempt;
                continue;
            }
            return notFound();
        }
        EntryMap entries;
        reason.clear();
        const bool read = readPackageOnce(packagePath, &entries, &reason, expectedSizes);
        if (folderIdentity(packagePath) != before)
            continue;
        if (!read)
            return fail(error, reason);
        package->m_entries = std::move(entries);
        return true;
    }
    return fail(error, reason.isEmpty() ? localized("The document “%1” could not be read: it kept being replaced "
                                                    "while it was read.").arg(info.fileName())
                                        : reason);
}

bool VLDocumentPackage::readCopyFolder(const QString &path, VLDocumentPackage *package, QString *error)
{
    return readPackageOnce(path, &package->m_entries, error);
}

void VLDocumentPackage::failReadsForTesting(const QString &folder, int code)
{
    ReadFault &fault = readFault();
    std::lock_guard<std::mutex> guard(fault.mutex);
    fault.folder = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    fault.code = code;
}

void VLDocumentPackage::takeOriginsOf(const EntryMap &written)
{
    for (auto it = written.cbegin(); it != written.cend(); ++it) {
        const auto held = m_entries.find(it.key());
        // The same buffer, which the written map keeps alive: bytes that compare equal may still
        // differ from the file by the time a recovery copy links it.
        if (held == m_entries.end() || !it.value().origin || held->data.constData() != it.value().data.constData()
            || held->data.size() != it.value().data.size() || held->date != it.value().date)
            continue;
        held->origin = it.value().origin;
    }
}

bool VLDocumentPackage::writeToFolder(const QString &packagePath, QString *error, PackageFileWriter *writer,
                                      QByteArray *fingerprint, const QByteArray *expectedOnDisk,
                                      bool *changedOnDisk, PackageWriteKind kind, EntryMap *written,
                                      const EntryMap *heldOnDisk) const
{
    if (changedOnDisk)
        *changedOnDisk = false;
    if (written)
        written->clear();
    const QFileInfo target(packagePath);
    if (packagePath.isEmpty() || target.fileName().isEmpty())
        return fail(error, forKind(kind, "The document has no place to be saved to.",
                                   "The recovery copy has no place to be written to.",
                                   "The archive has no place to be written to."));
    if (target.exists() && (!target.isDir() || target.isSymLink()))
        return fail(error, localized("“%1” is not a document package.").arg(target.fileName()));
    // Reading refuses a larger entry: one written would make a package that never opens again.
    const qint64 limit = maxEntryBytes();
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const SizeBound::Texts sizes = SizeBound::texts(it.value().data.size(), limit);
        if (it.value().data.size() > limit)
            return fail(error, forKind(kind,
                                       "The document was not saved: its entry “%1” would hold %2, more than the %3 an "
                                       "entry may hold, so it could not be opened again. Nothing was written.",
                                       "The recovery copy was not written: its entry “%1” would hold %2, more than the "
                                       "%3 an entry may hold, so it could not be opened again.",
                                       "The archive was not written: its entry “%1” would hold %2, more than the %3 an "
                                       "entry may hold, so it could not be opened again.")
                                   .arg(it.key(), sizes.size, sizes.bound));
    }
    // Nor a package larger than a read takes, or with more files: a recovery copy of it included.
    qint64 total = 0;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        total += it.value().data.size();
    const SizeBound::Texts totalSizes = SizeBound::texts(total, maxTotalBytes());
    if (total > maxTotalBytes())
        return fail(error, forKind(kind,
                                   "The document was not saved: its entries would hold %1, more than the %2 a "
                                   "document may hold, so it could not be opened again. Nothing was written.",
                                   "The recovery copy was not written: its entries would hold %1, more than the %2 a "
                                   "document may hold, so it could not be opened again.",
                                   "The archive was not written: its entries would hold %1, more than the %2 a "
                                   "document may hold, so it could not be opened again.")
                               .arg(totalSizes.size, totalSizes.bound));
    if (qint64(m_entries.size()) > maxEntries())
        return fail(error, forKind(kind,
                                   "The document was not saved: it would hold %1 files, more than the %2 a document "
                                   "may hold, so it could not be opened again. Nothing was written.",
                                   "The recovery copy was not written: it would hold %1 files, more than the %2 a "
                                   "document may hold, so it could not be opened again.",
                                   "The archive was not written: it would hold %1 files, more than the %2 a document "
                                   "may hold, so it could not be opened again.")
                               .arg(m_entries.size())
                               .arg(maxEntries()));
    // Why the package's new folder could not be made beside it, by what the system said.
    const auto folderNotMade = [&](int code) {
        if (code == ENOENT || code == ENOTDIR)
            return forKind(kind, "The document could not be saved: the folder “%1” does not exist.",
                           "The recovery copy could not be written: the folder “%1” does not exist.",
                           "The archive could not be written: the folder “%1” does not exist.")
                .arg(target.absolutePath());
        if (code == ENAMETOOLONG) {
            // The folder written first takes the name with a few characters more.
            const long most = ::pathconf(QFile::encodeName(target.absolutePath()).constData(), _PC_NAME_MAX);
            const qsizetype room = (most > 0 ? qsizetype(most) : 255) - (siblingPath(target, "saving").size()
                                                                         - target.absoluteFilePath().size());
            const qsizetype length = QFile::encodeName(target.fileName()).size();
            if (length <= room)
                return forKind(kind, "The document could not be saved: the path of “%1” is too long.",
                               "The recovery copy could not be written: the path of “%1” is too long.",
                               "The archive could not be written: the path of “%1” is too long.")
                    .arg(target.absoluteFilePath());
            return forKind(kind, "The document could not be saved: the name “%1” is too long (%2 bytes; at most %3 here).",
                           "The recovery copy could not be written: the name “%1” is too long (%2 bytes; at most %3 here).",
                           "The archive could not be written: the name “%1” is too long (%2 bytes; at most %3 here).")
                .arg(target.fileName())
                .arg(length)
                .arg(room);
        }
        if (code == EACCES || code == EPERM || code == EROFS)
            return forKind(kind, "The document could not be saved: the folder “%1” cannot be written (%2).",
                           "The recovery copy could not be written: the folder “%1” cannot be written (%2).",
                           "The archive could not be written: the folder “%1” cannot be written (%2).")
                .arg(target.absolutePath(), reasonText(code));
        return forKind(kind, "The document could not be saved in the folder “%1” (%2).",
                       "The recovery copy could not be written in the folder “%1” (%2).",
                       "The archive could not be written in the folder “%1” (%2).")
            .arg(target.absolutePath(), QString::fromLocal8Bit(strerror(code)));
    };
    const auto entryNotWritten = [kind](const QString &entry, const QString &reason) {
        return forKind(kind, "The document could not be saved: the entry “%1” could not be written (%2).",
                       "The recovery copy could not be written: its entry “%1” could not be written (%2).",
                       "The archive could not be written: its entry “%1” could not be written (%2).")
            .arg(entry, reason);
    };
    // Replacing a package leaves nothing of the old one behind: one this process could not remove is
    // not replaced, and a read-only one only where the person asked for it (a save to that path, not
    // a plain save of the document).
    bool unlockReplaced = false;
    if (kind == PackageWriteKind::Document && target.isDir() && !target.isSymLink()) {
        const RemovalHold hold = removalHold(target.absoluteFilePath());
        if (hold.otherUsers)
            return fail(error, localized("The document was not saved over “%1”: it belongs to %2, and this account "
                                         "cannot remove their copy of it, which would stay behind. Save it under "
                                         "another name.")
                                   .arg(target.fileName(), userName(hold.owner)));
        if (hold.readOnly && expectedOnDisk)
            return fail(error, localized("The document was not saved over “%1”: the package is read-only. Save it "
                                         "under another name, or choose it in Save As to replace it.")
                                   .arg(target.fileName()));
        unlockReplaced = hold.readOnly;
    }
    HiddenCopyRule::removeLeftTrash(packagePath);
    QDir dir;
    QString saving;
    FolderLock savingLock;
    for (int attempt = 0; attempt < 4 && saving.isEmpty(); ++attempt) {
        const QString candidate = siblingPath(target, "saving");
        if (::mkdir(QFile::encodeName(candidate).constData(), 0777) != 0)
            return fail(error, folderNotMade(errno));
        // Made and locked are two steps: another process tidying up in between takes the folder away.
        if (savingLock.lock(candidate, true) && savingLock.isAt(candidate))
            saving = candidate;
        else
            savingLock.release();
    }
    if (saving.isEmpty())
        return fail(error, folderNotMade(EBUSY));

    PackageFileWriter defaultWriter;
    PackageFileWriter *out = writer ? writer : &defaultWriter;
    const QDir root(saving);
    QSet<QString> madeFolders;
    // A recovery copy has to be written within the moments a logout grants: what is unchanged since it
    // was read is taken (a clone, or a link), which costs no bytes and keeps the file's date. A link is
    // the package's file still, which another program may write over: what was taken is recorded, for
    // the recovery to check.
    struct stat savingStatus {};
    const bool takes = kind == PackageWriteKind::RecoveryCopy && !m_entries.contains(TakenFiles::entryName())
        && ::stat(QFile::encodeName(saving).constData(), &savingStatus) == 0;
    FileClone::Maker maker;
    TakenFiles taken;
    std::vector<std::shared_ptr<const PackageFileOrigin>> takenOrigins;
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
        const QString path = root.filePath(it.key());
        QString reason;
        const QString folder = QFileInfo(path).absolutePath();
        if (!madeFolders.contains(folder) && dir.mkpath(folder))
            madeFolders.insert(folder);
        if (takes && madeFolders.contains(folder) && takeUnchanged(it.value(), path, quint64(savingStatus.st_dev), maker)) {
            taken.add(it.key(), it.value());
            takenOrigins.push_back(it.value().origin);
            out->fileTaken(path);
            continue;
        }
        bool written = madeFolders.contains(folder) && out->writeFile(path, it.value().data, &reason);
        if (written && it.value().date) {
            QFile file(path);
            if (file.open(QIODevice::ReadWrite))
                file.setFileTime(it.value().date->toQDateTime(), QFileDevice::FileModificationTime);
        }
        if (!written) {
            QDir(saving).removeRecursively();
            return fail(error, entryNotWritten(it.key(), reason));
        }
    }
    // The files as the record names them, for a copy of them to be told by without being read.
    HiddenCopyRule::FileSizes sizes;
    sizes.reserve(m_entries.size() + 1);
    for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it)
        sizes.append({it.key(), qint64(it.value().data.size())});
    if (!taken.isEmpty()) {
        QString reason;
        const QByteArray record = taken.encoded();
        sizes.append({TakenFiles::entryName(), qint64(record.size())});
        if (!out->writeFile(root.filePath(TakenFiles::entryName()), record, &reason)) {
            QDir(saving).removeRecursively();
            return fail(error, entryNotWritten(TakenFiles::entryName(), reason));
        }
    }

    // What this save is and what it replaces, for the copies stopped saves leave to be told apart by.
    // Written after every entry, so that a copy holding it was written whole; not through `writer`,
    // which writes and counts the document's entries. A package packed into an archive takes no name.
    if (kind != PackageWriteKind::Archive) {
        struct Uncounted : PackageFileWriter
        {
            void pieceWritten(const QString &, qint64) override {}
        } recordWriter;
        QString reason;
        if (!recordWriter.writeFile(root.filePath(HiddenCopyRule::recordFileName()),
                                           HiddenCopyRule::newRecordReplacing(target.absoluteFilePath(),
                                                                              HiddenCopyRule::shapeOf(std::move(sizes))),
                                           &reason)) {
            QDir(saving).removeRecursively();
            return fail(error, entryNotWritten(HiddenCopyRule::recordFileName(), reason));
        }
    }

    // Every file and folder reaches the disk before the new package takes the name: a power cut after
    // the swap must not leave empty files behind it. The files first (see DiskSync::syncFiles), then each folder.
    if (!DiskSync::syncFiles(saving)) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        QDir(saving).removeRecursively();
        return fail(error, forKind(kind, "The document could not be saved to “%1” (%2).",
                                   "The recovery copy could not be written to “%1” (%2).",
                                   "The archive could not be written from “%1” (%2).")
                               .arg(target.fileName(), reason));
    }
    for (const QString &folder : foldersDeepestFirst(saving)) {
        QString reason;
        if (!out->flushToDisk(folder, &reason)) {
            QDir(saving).removeRecursively();
            return fail(error, forKind(kind, "The document could not be saved to “%1” (%2).",
                                       "The recovery copy could not be written to “%1” (%2).",
                                       "The archive could not be written from “%1” (%2).")
                                   .arg(target.fileName(), reason));
        }
    }
    // The folder holding the package records the new name; a failure there leaves a whole package.
    const QString parent = target.absolutePath();
    // Renaming keeps the folder's and the files' identities, so this is the package's once swapped in.
    if (fingerprint)
        *fingerprint = fingerprintOnDisk(saving);
    EntryMap writtenEntries;
    if (written) {
        const QDir named(target.absoluteFilePath());
        for (auto it = m_entries.cbegin(); it != m_entries.cend(); ++it) {
            PackageEntry entry = it.value();
            entry.origin = originOfWritten(root.filePath(it.key()), named.filePath(it.key()), entry.data);
            writtenEntries.insert(it.key(), entry);
        }
    }
    // Told only once the package bears its name; what stopped saves left beside it is settled against it.
    const auto published = [&] {
        if (written)
            *written = std::move(writtenEntries);
        removeLeftoversOfEarlierSaves(packagePath);
        return true;
    };

    const auto giveUp = [&](const QString &text) {
        QDir(saving).removeRecursively();
        return fail(error, text);
    };
    // Every writer of this package takes the lock of the folder that bears its name, checks and swaps
    // while holding it: two saves at one moment cannot both pass the check and then both swap.
    constexpr int kLockAttempts = 64;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        FolderLock packageLock;
        const bool locked = packageLock.lock(target.absoluteFilePath(), true);
        if (locked && !packageLock.isAt(target.absoluteFilePath()))
            continue; // swapped away while waiting: the package that bears the name now is the one to lock
        // A folder that cannot be opened for its lock is still replaced, as it was before locks.
        const bool present = locked || QFileInfo(target.absoluteFilePath()).isDir();
        if (expectedOnDisk) {
            if (changedSince(target.absoluteFilePath(), *expectedOnDisk, heldOnDisk ? *heldOnDisk : m_entries)) {
                if (changedOnDisk)
                    *changedOnDisk = true;
                return giveUp(localized("The document “%1” was changed by another application since it was opened "
                                        "or saved; it was not saved over.").arg(target.fileName()));
            }
        }
        if (!present) {
            // A new package: it takes the name only while nothing else has it.
            if (out->renameFolder(saving, target.absoluteFilePath(), PackageFileWriter::Rename::NoReplace)
                || (errno == EINVAL && !QFileInfo::exists(target.absoluteFilePath())
                    && out->renameFolder(saving, target.absoluteFilePath(), PackageFileWriter::Rename::Plain))) {
                out->flushToDisk(parent, nullptr);
                return published();
            }
            const int code = errno;
            if (code == EEXIST || QFileInfo::exists(target.absoluteFilePath()))
                continue; // another save put one there first: lock it and check again
            // What was written is whole: it stays where it lies, and the message says where.
            return fail(error, forKind(kind, "The document could not be saved to “%1” (%2). What this save wrote is "
                                             "kept beside it as “%3”.",
                                       "The recovery copy could not be written to “%1” (%2). What was written is kept "
                                       "beside it as “%3”.",
                                       "The archive could not be written from “%1” (%2). What was written is kept "
                                       "beside it as “%3”.")
                                   .arg(target.fileName(), reasonText(code), QFileInfo(saving).fileName()));
        }
        // One atomic exchange where the file system offers it: no moment without a whole package.
        if (out->renameFolder(saving, target.absoluteFilePath(), PackageFileWriter::Rename::Exchange)) {
            out->flushToDisk(parent, nullptr);
            if (unlockReplaced)
                makeFoldersWritable(saving);
            // Its lock guards what no longer bears the name: the removal takes it.
            packageLock.release();
            // Now the previous package.
            removeReplacedCopy(saving, packagePath, std::move(takenOrigins), kind == PackageWriteKind::RecoveryCopy);
            return published();
        }
        // Stopped between the two renames, the save leaves both folders whole for the next open to find
        // (see restoreInterruptedSave).
        const QString previous = previousPathFor(saving);
        // Where the renames fail (a network file system giving EIO), no whole copy is removed: the old
        // package stays under the name, or goes back there, and the new one stays beside it.
        const auto notReplaced = [&](int code) {
            return fail(error, forKind(kind, "The document could not be saved: “%1” cannot be replaced (%2). It is as "
                                             "it was before this save; what this save wrote is kept beside it as “%3”.",
                                       "The recovery copy could not be written: “%1” cannot be replaced (%2). It is "
                                       "as it was before; what was written is kept beside it as “%3”.",
                                       "The archive could not be written: “%1” cannot be replaced (%2). It is as it "
                                       "was before; what was written is kept beside it as “%3”.")
                                   .arg(target.fileName(), reasonText(code), QFileInfo(saving).fileName()));
        };
        if (!out->renameFolder(target.absoluteFilePath(), previous, PackageFileWriter::Rename::Plain))
            return notReplaced(errno);
        if (!out->renameFolder(saving, target.absoluteFilePath(), PackageFileWriter::Rename::Plain)) {
            const int code = errno;
            if (out->renameFolder(previous, target.absoluteFilePath(), PackageFileWriter::Rename::Plain))
                return notReplaced(code);
            const int backCode = errno;
            // Nothing bears the name now; both copies stay whole under their hidden names, and an open
            // of the name puts the new one back.
            const QString reason = backCode == code ? reasonText(code)
                                                    : reasonText(code) + QStringLiteral("; ") + reasonText(backCode);
            return fail(error, forKind(kind, "The document could not be saved: neither the new version of “%1” nor "
                                             "the one before it could take its name (%2), so nothing is under that "
                                             "name now. The new version lies in “%3” and the one before it in “%4”, "
                                             "both in the folder %5. Opening “%1” again puts the new version back "
                                             "under its name.",
                                       "The recovery copy could not be written: neither the new copy of “%1” nor "
                                       "the one before it could take its name (%2), so nothing is under that name "
                                       "now. The new copy lies in “%3” and the one before it in “%4”, both in the "
                                       "folder %5.",
                                       "The archive could not be written: neither the new package “%1” nor the one "
                                       "before it could take its name (%2), so nothing is under that name now. The "
                                       "new package lies in “%3” and the one before it in “%4”, both in the folder %5.")
                                   .arg(target.fileName(), reason, QFileInfo(saving).fileName(),
                                        QFileInfo(previous).fileName(), QDir::toNativeSeparators(parent)));
        }
        out->flushToDisk(parent, nullptr);
        if (unlockReplaced)
            makeFoldersWritable(previous);
        packageLock.release();
        removeReplacedCopy(previous, packagePath, std::move(takenOrigins), kind == PackageWriteKind::RecoveryCopy);
        return published();
    }
    return giveUp(forKind(kind, "The document could not be saved: “%1” kept being replaced.",
                          "The recovery copy could not be written: “%1” kept being replaced.",
                          "The archive could not be written: “%1” kept being replaced.")
                      .arg(target.fileName()));
}

QString VLDocumentPackage::absentEntryReason(const QString &packagePath, const QString &entry)
{
    const QString name = QFileInfo(packagePath).fileName();
    struct stat info {};
    if (::lstat(QFile::encodeName(QDir(packagePath).filePath(entry)).constData(), &info) == 0 && !S_ISREG(info.st_mode)) {
        const QString what = S_ISLNK(info.st_mode) ? localized("a symbolic link, which is not followed")
            : S_ISDIR(info.st_mode)                ? localized("a folder (%1)").arg(QString::fromLocal8Bit(strerror(EISDIR)))
                                                   : FileKind::described(FileKind::ofMode(info.st_mode));
        return localized("The document “%1” was not opened: its entry “%2” is not a regular file but %3.")
            .arg(name, entry, what);
    }
    return localized("The document “%1” was not opened: its entry “%2” is missing.").arg(name, entry);
}

namespace {

// A copy a stopped save left beside the package, held while it is judged, moved or removed: no tidy
// elsewhere takes it meanwhile.
struct StoppedCopy
{
    enum class Fate { Kept, PutBack, Removed };
    QString path;
    bool saving = false;
    bool paired = false; // a new package whose old one was renamed away: newer than any other
    double seconds = -1e300;
    std::unique_ptr<FolderLock> lock;
    HiddenCopyRule::Seen seen;
    Fate fate = Fate::Kept;
    int notRemoved = 0; // why it stayed where it was to go
};

// The copies beside the package that no save holds, newest first; `held` tells whether a save under
// way holds one.
std::vector<StoppedCopy> stoppedCopies(const QFileInfo &target, bool *held)
{
    std::vector<StoppedCopy> copies;
    const QRegularExpression leftover = leftoverPattern(target);
    const QDir folder(target.absolutePath());
    for (const QFileInfo &sibling : folder.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        const QRegularExpressionMatch match = leftover.match(sibling.fileName());
        if (!match.hasMatch() || sibling.isSymLink())
            continue;
        StoppedCopy copy;
        copy.path = sibling.absoluteFilePath();
        copy.saving = match.captured(1) == QLatin1String("saving");
        copy.paired = copy.saving && QFileInfo(previousPathFor(copy.path)).isDir();
        copy.lock = std::make_unique<FolderLock>();
        if (!copy.lock->lock(copy.path, false)) {
            *held = true;
            continue;
        }
        if (const OptionalDate date = VLDocumentPackage::modificationDateOnDisk(copy.path))
            copy.seconds = date->timeIntervalSinceReferenceDate();
        copies.push_back(std::move(copy));
    }
    std::stable_sort(copies.begin(), copies.end(), [](const StoppedCopy &a, const StoppedCopy &b) {
        if (a.paired != b.paired)
            return a.paired;
        if (a.seconds != b.seconds)
            return a.seconds > b.seconds;
        return a.saving && !b.saving;
    });
    return copies;
}

// Looks at each copy as far as the rule needs beside `named` (null for nothing whole under the name).
void judge(std::vector<StoppedCopy> &copies, const HiddenCopyRule::Seen *named)
{
    for (StoppedCopy &copy : copies) {
        copy.seen = HiddenCopyRule::recordedAt(copy.path);
        if (HiddenCopyRule::needsReading(copy.seen, named))
            copy.seen = HiddenCopyRule::readAt(copy.path);
    }
}

// Sends off the copies the rule lets go beside `named`, what bears the package's name now.
void removeWhatMayGo(std::vector<StoppedCopy> &copies, const HiddenCopyRule::Seen *named, const QString &packagePath)
{
    for (StoppedCopy &copy : copies) {
        if (copy.fate != StoppedCopy::Fate::Kept || !HiddenCopyRule::mayRemove(copy.seen, named))
            continue;
        copy.notRemoved = HiddenCopyRule::removeInBackground(copy.path, packagePath, std::move(copy.lock));
        if (!copy.notRemoved)
            copy.fate = StoppedCopy::Fate::Removed;
    }
}

// What lies beside the name and what became of it, one line a copy; `named` is what bears the name.
QString copiesTold(const std::vector<StoppedCopy> &copies, const HiddenCopyRule::Seen *named)
{
    using HiddenCopyRule::Content;
    using HiddenCopyRule::Order;
    QStringList lines;
    for (const StoppedCopy &copy : copies) {
        const QString sibling = QFileInfo(copy.path).fileName();
        QString kind = copy.saving ? localized("“%1”, the copy a stopped save was writing").arg(sibling)
                                   : localized("“%1”, the document as it was before a stopped save").arg(sibling);
        // In a shared folder it may be another user's save that stopped.
        struct stat owner {};
        if (::lstat(QFile::encodeName(copy.path).constData(), &owner) == 0 && owner.st_uid != ::geteuid())
            kind += localized(" (it belongs to %1)").arg(userName(owner.st_uid));
        const Order standing = named ? HiddenCopyRule::order(copy.seen, *named) : Order::Unknown;
        QString line;
        if (copy.fate == StoppedCopy::Fate::PutBack)
            line = localized("• %1: whole, put back under the name.").arg(kind);
        else if (copy.seen.content == Content::Broken)
            line = (copy.fate == StoppedCopy::Fate::Removed ? localized("• %1: unreadable, removed. %2")
                                                            : localized("• %1: unreadable, kept. %2"))
                       .arg(kind, copy.seen.why);
        else if (copy.seen.content == Content::Refused)
            line = localized("• %1: could not be read, kept. %2").arg(kind, copy.seen.why);
        else if (copy.fate == StoppedCopy::Fate::Removed)
            line = standing == Order::Same ? localized("• %1: the same as the document under the name, removed.").arg(kind)
                                           : localized("• %1: older than the document under the name, removed.").arg(kind);
        else if (standing == Order::Newer)
            line = localized("• %1: whole and newer than the document under the name, kept.").arg(kind);
        else if (named && standing == Order::Unknown)
            line = localized("• %1: whole, kept: nothing tells that it is older than the document under the name.")
                       .arg(kind);
        else
            line = localized("• %1: whole, kept.").arg(kind);
        if (copy.notRemoved)
            line += QLatin1Char(' ') + localized("It could not be taken away (%1).").arg(reasonText(copy.notRemoved));
        lines.append(line);
    }
    return lines.join(QLatin1Char('\n'));
}

// A visible name beside the package that nothing has yet: "NAME (unreadable).vpj", "NAME (older 2).vpj".
QString freeNameBeside(const QFileInfo &target, const char *plain, const char *numbered, int attempt)
{
    const QString base = target.completeBaseName();
    const QString suffix = target.suffix().isEmpty() ? QString() : QLatin1Char('.') + target.suffix();
    return QDir(target.absolutePath())
        .filePath(attempt == 1 ? localized(plain).arg(base, suffix) : localized(numbered).arg(base, suffix).arg(attempt));
}

} // namespace

void VLDocumentPackage::removeLeftoversOfEarlierSaves(const QString &packagePath)
{
    const QFileInfo target(packagePath);
    if (target.fileName().isEmpty())
        return;
    HiddenCopyRule::removeLeftTrash(packagePath);
    // While the package is not there, any of them may be the one to put back.
    if (!target.isDir() || target.isSymLink())
        return;
    bool held = false;
    std::vector<StoppedCopy> copies = stoppedCopies(target, &held);
    if (copies.empty())
        return;
    // The package under the name is one a save just made whole.
    HiddenCopyRule::Seen named = HiddenCopyRule::recordedAt(target.absoluteFilePath());
    named.content = HiddenCopyRule::Content::Whole;
    judge(copies, &named);
    removeWhatMayGo(copies, &named, target.absoluteFilePath());
}

bool VLDocumentPackage::hasCopiesOfStoppedSaves(const QString &packagePath)
{
    const QFileInfo target(packagePath);
    if (target.fileName().isEmpty())
        return false;
    const QRegularExpression leftover = leftoverPattern(target);
    const QDir folder(target.absolutePath());
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        if (leftover.match(name).hasMatch())
            return true;
    }
    return false;
}

struct VLDocumentPackage::StoppedSavesJudged
{
    QFileInfo target;
    bool named = false;
    struct stat there {};
    bool held = false;
    std::vector<StoppedCopy> copies;
    HiddenCopyRule::Seen nameSeen;
    // What the copies were judged beside: nothing whole (null) or the package under the name.
    bool besideWhole = false;
};

std::shared_ptr<VLDocumentPackage::StoppedSavesJudged> VLDocumentPackage::judgeStoppedSaves(const QString &packagePath)
{
    using HiddenCopyRule::Content;
    auto judged = std::make_shared<StoppedSavesJudged>();
    judged->target = QFileInfo(packagePath);
    if (judged->target.fileName().isEmpty())
        return judged;
    const QString packageAt = judged->target.absoluteFilePath();
    judged->named = ::lstat(QFile::encodeName(packageAt).constData(), &judged->there) == 0;
    judged->copies = stoppedCopies(judged->target, &judged->held);
    if (judged->copies.empty() || (!judged->named && judged->held))
        return judged;
    if (judged->named && !S_ISDIR(judged->there.st_mode)) {
        judge(judged->copies, nullptr);
        return judged;
    }
    if (judged->named)
        judged->nameSeen = HiddenCopyRule::readAt(packageAt);
    judged->besideWhole = judged->named && judged->nameSeen.content == Content::Whole;
    judge(judged->copies, judged->besideWhole ? &judged->nameSeen : nullptr);
    return judged;
}

namespace {

// The copy to put back: a whole copy newer than a whole package under the name, or else the newest whole
// one, unless another whole one is recorded newer still.
StoppedCopy *copyToPutBack(std::vector<StoppedCopy> &copies, const HiddenCopyRule::Seen *whole)
{
    StoppedCopy *chosen = nullptr;
    for (StoppedCopy &copy : copies) {
        if (copy.seen.content != HiddenCopyRule::Content::Whole
            || (whole && HiddenCopyRule::order(copy.seen, *whole) != HiddenCopyRule::Order::Newer))
            continue;
        if (!chosen || HiddenCopyRule::order(copy.seen, chosen->seen) == HiddenCopyRule::Order::Newer)
            chosen = &copy;
    }
    return chosen;
}

} // namespace

bool VLDocumentPackage::wouldPutBack(StoppedSavesJudged &judged)
{
    return (!judged.named || S_ISDIR(judged.there.st_mode)) && !(judged.copies.empty() || (!judged.named && judged.held))
        && copyToPutBack(judged.copies, judged.besideWhole ? &judged.nameSeen : nullptr);
}

VLDocumentPackage::StoppedSaves VLDocumentPackage::restoreInterruptedSave(const QString &packagePath,
                                                                         PackageFileWriter *files)
{
    return settleStoppedSaves(*judgeStoppedSaves(packagePath), files);
}

VLDocumentPackage::StoppedSaves VLDocumentPackage::settleStoppedSaves(StoppedSavesJudged &judged, PackageFileWriter *files,
                                                                     bool mayPutBack)
{
    StoppedSaves result;
    const QFileInfo &target = judged.target;
    if (target.fileName().isEmpty())
        return result;
    const QString packagePath = target.absoluteFilePath();
    HiddenCopyRule::removeLeftTrash(packagePath);
    const QString name = target.fileName();
    const QString packageAt = target.absoluteFilePath();
    const QString folder = QDir::toNativeSeparators(target.absolutePath());
    const bool named = judged.named;
    const struct stat &there = judged.there;
    std::vector<StoppedCopy> &copies = judged.copies;
    // Once settled, the copies that stay are let go, whoever keeps the judgement.
    const auto letGo = qScopeGuard([&copies] {
        for (StoppedCopy &copy : copies)
            copy.lock.reset();
    });
    if (copies.empty() || (!named && judged.held))
        return result;
    // A file or a link under the name is no package of ours to settle: the copies stay, and what is there
    // is told as what it is.
    if (named && !S_ISDIR(there.st_mode)) {
        const QString what = S_ISLNK(there.st_mode) ? localized("a symbolic link") : FileKind::described(FileKind::ofMode(there.st_mode));
        result.told = localized("“%1” is %2, not a document package. Copies that stopped saves of it left lie beside "
                                "it in “%3”:\n%4\nThey were kept as they are.")
                          .arg(name, what, folder, copiesTold(copies, nullptr));
        return result;
    }

    const HiddenCopyRule::Seen &nameSeen = judged.nameSeen;
    const HiddenCopyRule::Seen *whole = judged.besideWhole ? &nameSeen : nullptr;
    StoppedCopy *chosen = mayPutBack ? copyToPutBack(copies, whole) : nullptr;
    const QString lead = !named ? localized("Nothing is left under the name “%1”: a save of it was stopped part-way.").arg(name)
        : whole                 ? localized("A save of “%1” was stopped before what it wrote took the name.").arg(name)
                                : localized("“%1” could not be read. %2").arg(name, nameSeen.why);

    if (!chosen) {
        removeWhatMayGo(copies, whole, packageAt);
        const bool kept = std::any_of(copies.begin(), copies.end(),
                                      [](const StoppedCopy &copy) { return copy.fate == StoppedCopy::Fate::Kept; });
        // Nothing whole to put back: everything stays as it is for someone to look at. What was removed
        // is told all the same.
        if (whole && !kept) {
            result.told = localized("Copies that stopped saves of “%1” left lay beside it in “%2”:\n%3\nThe document "
                                    "under the name opens as it is.")
                              .arg(name, folder, copiesTold(copies, whole));
            return result;
        }
        result.told = whole ? localized("Copies that stopped saves of “%1” left lie beside it in “%2”:\n%3\nThe "
                                        "document under the name opens as it is; what was kept stays hidden beside it.")
                                  .arg(name, folder, copiesTold(copies, whole))
                            : localized("%1\nCopies that stopped saves left lie beside it in “%2”, none of them "
                                        "whole:\n%3\nThey were kept as they are.")
                                  .arg(lead, folder, copiesTold(copies, nullptr));
        return result;
    }

    PackageFileWriter defaultFiles;
    PackageFileWriter *out = files ? files : &defaultFiles;
    const auto move = [out](const QString &from, const QString &to) {
        return out->renameFolder(from, to, PackageFileWriter::Rename::NoReplace)
            || (errno == EINVAL && out->renameFolder(from, to, PackageFileWriter::Rename::Plain));
    };
    const QString chosenName = QFileInfo(chosen->path).fileName();
    // Nothing was moved: the text says so, and what the person can do.
    const auto notPutBack = [&](int code) {
        QString text = localized("%1\nCopies that stopped saves left lie beside it in “%2”:\n%3\n“%4” could not be put "
                                 "back under the name (%5); nothing was changed.")
                           .arg(lead, folder, copiesTold(copies, whole), chosenName, reasonText(code));
        struct stat owner {};
        if (::lstat(QFile::encodeName(chosen->path).constData(), &owner) == 0 && owner.st_uid != ::geteuid())
            return text + QLatin1Char(' ')
                + localized("It belongs to %1, whose save left it: they can put it back, or you can copy it to another "
                            "name and open the copy.")
                      .arg(userName(owner.st_uid));
        // The person's own folder needs nobody else.
        if (out->folderWriteError(target.absolutePath()) == 0)
            return text + QLatin1Char(' ') + localized("Copy it to another name and open the copy.");
        return text + QLatin1Char(' ')
            + localized("Copy it to another name and open the copy, or ask whoever may change that folder to rename it "
                        "to “%1”.")
                  .arg(name);
    };

    // The package that had the name is never removed: it is kept under a visible name.
    constexpr int kNamesAside = 99;
    const auto nameAside = [&](int attempt) {
        return whole ? freeNameBeside(target, "%1 (older)%2", "%1 (older %3)%2", attempt)
                     : freeNameBeside(target, "%1 (unreadable)%2", "%1 (unreadable %3)%2", attempt);
    };
    QString aside;
    if (named) {
        for (int attempt = 1; attempt <= kNamesAside && aside.isEmpty(); ++attempt) {
            const QString candidate = nameAside(attempt);
            struct stat taken {};
            if (::lstat(QFile::encodeName(candidate).constData(), &taken) == 0)
                continue;
            if (!move(packageAt, candidate)) {
                if (errno == EEXIST)
                    continue;
                result.told = notPutBack(errno);
                return result;
            }
            aside = candidate;
        }
        if (aside.isEmpty()) {
            // Nothing failed but the room beside it: what is in the way is told, and what frees it.
            QString text = localized("%1\nCopies that stopped saves left lie beside it in “%2”:\n%3\n“%4” could not "
                                     "be put back under the name: the package that has the name is kept under a name "
                                     "of its own first, and “%5” to “%6” are all taken. Nothing was changed.")
                               .arg(lead, folder, copiesTold(copies, whole), chosenName,
                                    QFileInfo(nameAside(1)).fileName(), QFileInfo(nameAside(kNamesAside)).fileName());
            result.told = text + QLatin1Char(' ')
                + (out->folderWriteError(target.absolutePath()) == 0
                       ? localized("Move or remove some of them, then open “%1” again.").arg(name)
                       : localized("Ask whoever may change that folder to move some of them, or copy “%1” to another "
                                   "name and open the copy.")
                             .arg(chosenName));
            return result;
        }
    }
    if (!move(chosen->path, packageAt)) {
        const int code = errno;
        if (aside.isEmpty() || move(aside, packageAt)) {
            result.told = notPutBack(code);
            return result;
        }
        // Nothing bears the name now: what was moved is told with where it lies.
        const int backCode = errno;
        result.told = localized("%1\nCopies that stopped saves left lie beside it in “%2”:\n%3\n“%4” could not be put "
                                "back under the name (%5). The package that had the name was moved to “%6” and could "
                                "not go back (%7), so nothing is under the name “%8” now; “%4” and “%6” are kept as "
                                "they are.")
                          .arg(lead, folder, copiesTold(copies, whole), chosenName, reasonText(code),
                               QFileInfo(aside).fileName(), reasonText(backCode), name);
        return result;
    }
    out->flushToDisk(target.absolutePath(), nullptr);
    chosen->fate = StoppedCopy::Fate::PutBack;
    removeWhatMayGo(copies, &chosen->seen, packageAt);
    result.putBack = true;

    QStringList text{lead, localized("Copies that stopped saves left lay beside it in “%1”:").arg(folder),
                     copiesTold(copies, &chosen->seen)};
    text.append(chosen->saving ? localized("The document was put back as that save wrote it.")
                               : localized("The document was put back as it was before that save."));
    if (!aside.isEmpty())
        text.append((whole ? localized("The package that had the name, older than the one put back, was kept as “%1”.")
                           : localized("The unreadable package that had the name was kept as “%1”."))
                        .arg(QFileInfo(aside).fileName()));
    result.told = text.join(QLatin1Char('\n'));
    return result;
}

bool VLDocumentPackage::isReadOnlyPackage(const QString &packagePath)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(packagePath).constData(), &info) != 0 || !S_ISDIR(info.st_mode))
        return false;
    const RemovalHold hold = removalHold(packagePath);
    return hold.readOnly && !hold.otherUsers;
}

QByteArray VLDocumentPackage::fingerprintOnDisk(const QString &packagePath)
{
    const auto folder = folderIdentity(packagePath);
    if (!folder)
        return {};
    bool listed = false;
    const QStringList files = ZipArchive::regularFilesBelow(packagePath, &listed);
    QByteArray print = QByteArray::number(quint64(folder->first)) + ':' + QByteArray::number(quint64(folder->second));
    if (!listed)
        return print + "?";
    const QDir root(packagePath);
    for (const QString &relative : files) {
        struct stat info {};
        if (::lstat(QFile::encodeName(root.filePath(relative)).constData(), &info) != 0)
            continue;
        print += '\n' + relative.toUtf8() + ' ' + QByteArray::number(qint64(info.st_size)) + ' '
            + QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' + QByteArray::number(qint64(info.st_mtim.tv_nsec))
            + ' ' + QByteArray::number(quint64(info.st_ino)) + ' ' + QByteArray::number(qint64(info.st_ctim.tv_sec))
            + '.' + QByteArray::number(qint64(info.st_ctim.tv_nsec));
    }
    return print;
}

namespace {

// A file's line of a fingerprint: its name with what another program can put back as it was (size,
// modification time, inode), and its change time, which nobody can. A line written before change
// times were kept has none: its change time is not known.
struct PrintedFile
{
    QByteArrayView name;
    QByteArrayView kept;
    QByteArrayView changed;
};

PrintedFile printedFile(QByteArrayView line)
{
    PrintedFile file{line, line, {}};
    // The change time alone of the fields holds a point after the inode.
    if (const qsizetype last = line.lastIndexOf(' '); last >= 0 && line.sliced(last).contains('.')) {
        file.kept = line.first(last);
        file.changed = line.sliced(last + 1);
    }
    qsizetype start = file.kept.size();
    for (int field = 0; field < 3 && start > 0; ++field)
        start = file.kept.first(start).lastIndexOf(' ');
    file.name = file.kept.first(std::max<qsizetype>(start, 0));
    return file;
}

// The file at `path`, whose change time moved since the fingerprint, still holds what `entry` was read
// or saved as: the entry's origin is still that file, or the file holds the entry's very bytes (a
// change of its mode, or of its links, or bytes written as they were).
bool stillHolds(const QString &path, const PackageEntry *entry)
{
    struct stat status {};
    if (!entry || ::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    if (entry->origin && isStill(status, *entry->origin))
        return true;
    if (qint64(status.st_size) != qint64(entry->data.size()))
        return false;
    QFile file(path);
    QByteArray bytes;
    return file.open(QIODevice::ReadOnly) && readBounded(file, VLDocumentPackage::maxEntryBytes(), &bytes)
        && bytes == entry->data;
}

} // namespace

bool VLDocumentPackage::changedSince(const QString &packagePath, const QByteArray &expected, const EntryMap &held)
{
    const QByteArray now = fingerprintOnDisk(packagePath);
    if (now.isEmpty() || now == expected)
        return false;
    const QList<QByteArray> before = expected.split('\n');
    const QList<QByteArray> after = now.split('\n');
    if (before.size() != after.size() || before.first() != after.first())
        return true;
    const QDir root(packagePath);
    for (qsizetype i = 1; i < after.size(); ++i) {
        const PrintedFile was = printedFile(before[i]);
        const PrintedFile is = printedFile(after[i]);
        if (was.kept != is.kept)
            return true;
        if (!was.changed.isEmpty() && was.changed == is.changed)
            continue;
        const QString name = QString::fromUtf8(is.name);
        // What a save recorded of itself is no entry of the document: writing over it loses nothing.
        if (name == HiddenCopyRule::recordFileName())
            continue;
        const auto entry = held.constFind(name);
        if (!stillHolds(root.filePath(name), entry == held.cend() ? nullptr : &*entry))
            return true;
    }
    return false;
}

OptionalDate VLDocumentPackage::modificationDateOnDisk(const QString &packagePath)
{
    bool listed = false;
    const QStringList files = ZipArchive::regularFilesBelow(packagePath, &listed);
    if (!listed)
        return std::nullopt;
    OptionalDate newest;
    const QDir root(packagePath);
    for (const QString &relative : files) {
        // Written at the save's moment, not an entry's: the package's date is its entries'.
        if (relative == HiddenCopyRule::recordFileName())
            continue;
        const QDateTime modified = QFileInfo(root.filePath(relative)).lastModified();
        if (!modified.isValid())
            continue;
        const Date date = Date::fromQDateTime(modified);
        if (!newest || date.timeIntervalSinceReferenceDate() > newest->timeIntervalSinceReferenceDate())
            newest = date;
    }
    return newest;
}
