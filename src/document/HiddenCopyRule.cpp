/*
 * Judges one package folder against another and clears away folders no longer needed. A save's
 * record names the save, those it replaced and a hash of its file names and sizes; recordedAt
 * checks that hash from a listing, readAt by reading and decoding the package. order weighs two
 * such findings, and needsReading and mayRemove turn its answer into a decision. For removal a
 * folder is first renamed to a trash name, then emptied by a background worker fed from a
 * mutex-guarded queue. Trash left behind earlier is found by name and queued again.
 */
#include "document/HiddenCopyRule.h"

#include "document/FolderLock.h"
#include "document/PackageRecords.h"
#include "document/VLDocumentPackage.h"
#include "document/ZipArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

namespace HiddenCopyRule {

namespace {

constexpr char kRecordHeader[] = "velmora save record";
// Enough to tell a copy older than any save it could have been left by.
constexpr int kMostReplaced = 256;
constexpr qint64 kMostRecordBytes = qint64(64) << 10;
constexpr int kTrashTagLength = 12;

bool isIdentity(const QByteArray &text)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
    return shape.match(QString::fromLatin1(text)).hasMatch();
}

bool isShape(const QByteArray &text)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9a-f]{64}$"));
    return shape.match(QString::fromLatin1(text)).hasMatch();
}

// The shape of the files below `path` as they lie; empty where they cannot be listed.
QByteArray shapeOnDisk(const QString &path)
{
    bool listed = false;
    const QStringList files = ZipArchive::regularFilesBelow(path, &listed);
    if (!listed)
        return {};
    const QDir root(path);
    FileSizes sizes;
    sizes.reserve(files.size());
    for (const QString &file : files) {
        struct stat status {};
        if (::lstat(QFile::encodeName(root.filePath(file)).constData(), &status) != 0)
            return {};
        sizes.append({file, qint64(status.st_size)});
    }
    return shapeOf(std::move(sizes));
}

// For Plan.vpj this matches .Plan.vpj.removing-0123456789ab: twelve lower-case hex digits and
// nothing after. It has to stay in step with the name removeInBackground builds, or
// removeLeftTrash no longer finds what was left.
QRegularExpression trashPattern(const QString &packageName)
{
    return QRegularExpression(QStringLiteral("^\\.%1\\.removing-[0-9a-f]{%2}$")
                                  .arg(QRegularExpression::escape(packageName))
                                  .arg(kTrashTagLength));
}

// The removals under way: one worker takes them in turn, and ends when none is left. Never destroyed, so
// that a worker still removing when the program ends finds it there.
struct Removals
{
    std::mutex mutex;
    std::condition_variable through;
    struct Job
    {
        QString path;
        std::unique_ptr<FolderLock> lock;
        std::function<void()> begins;
        std::function<void()> removed;
    };
    std::deque<Job> waiting;
    bool working = false;
    bool held = false;
    // Jobs queued plus the one in hand, which has already left the queue; an empty queue alone
    // does not mean that all is removed.
    int pending = 0;
};

Removals &removals()
{
    static auto *all = new Removals;
    return *all;
}

// Removes what the folder open as `folder` holds, by name from the folder itself: nothing is looked up
// from the root, and a file's type comes with its name where the file system gives it. False when
// something stayed.
bool removeBelow(int folder)
{
    // On success the stream takes the descriptor over and closedir closes it; only after a failure
    // is it still this function's to close.
    DIR *listing = ::fdopendir(folder);
    if (!listing) {
        ::close(folder);
        return false;
    }
    bool removed = true;
    while (const struct dirent *found = ::readdir(listing)) {
        const char *name = found->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        bool isFolder = found->d_type == DT_DIR;
        if (found->d_type == DT_UNKNOWN) {
            struct stat status {};
            isFolder = ::fstatat(::dirfd(listing), name, &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(status.st_mode);
        }
        if (isFolder) {
            const int inner = ::openat(::dirfd(listing), name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            // The earlier result comes last in the chain: placed first, one failure would
            // short-circuit the rest and leave the later entries untried.
            removed = inner >= 0 && removeBelow(inner) && ::unlinkat(::dirfd(listing), name, AT_REMOVEDIR) == 0 && removed;
        } else {
            removed = ::unlinkat(::dirfd(listing), name, 0) == 0 && removed;
        }
    }
    ::closedir(listing);
    return removed;
}

// A copy of many files goes at the pace of its unlinks alone; what could not go so is tried once more.
void removeTree(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    const int folder = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0 && removeBelow(folder) && ::rmdir(name.constData()) == 0)
        return;
    std::error_code code;
    std::filesystem::remove_all(name.toStdString(), code);
}

void removeInTurn()
{
    Removals &all = removals();
    std::unique_lock<std::mutex> guard(all.mutex);
    while (!all.waiting.empty()) {
        // The hold is looked at only between jobs, so a removal already begun runs to its end.
        all.through.wait(guard, [&all] { return !all.held; });
        auto job = std::move(all.waiting.front());
        all.waiting.pop_front();
        guard.unlock();
        if (job.begins)
            job.begins();
        removeTree(job.path);
        // The folder's lock is dropped after the removal and before the callback; pending falls
        // only after both, so waitForRemovals returns with the callbacks done.
        job.lock.reset();
        if (job.removed)
            job.removed();
        guard.lock();
        --all.pending;
        all.through.notify_all();
    }
    // Cleared under the same hold of the mutex that found the queue empty: a later enqueue sees
    // false and starts a new worker, so no job is left without one.
    all.working = false;
}

void enqueue(const QString &path, std::unique_ptr<FolderLock> lock, std::function<void()> begins = {},
             std::function<void()> removed = {})
{
    Removals &all = removals();
    std::lock_guard<std::mutex> guard(all.mutex);
    all.waiting.push_back({path, std::move(lock), std::move(begins), std::move(removed)});
    ++all.pending;
    if (!all.working) {
        all.working = true;
        // Detached, the worker does not keep the program from ending; a folder cut short then lies
        // under its trash name until removeLeftTrash queues it again.
        std::thread(removeInTurn).detach();
    }
}

} // namespace

QString recordFileName()
{
    return QStringLiteral(".save-record");
}

// Reads the header, an identity, an optional shape and any number of replaced identities, in that
// order. One line out of form voids the whole record rather than being skipped, so a garbled
// record proves nothing about age.
std::optional<SaveRecord> recordOf(const QString &packagePath)
{
    const QString path = QDir(packagePath).filePath(recordFileName());
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || status.st_size > kMostRecordBytes)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.read(kMostRecordBytes).split('\n');
    if (lines.size() < 2 || lines[0] != kRecordHeader || !lines[1].startsWith("identity "))
        return std::nullopt;
    SaveRecord record;
    record.identity = lines[1].mid(9);
    if (!isIdentity(record.identity))
        return std::nullopt;
    qsizetype first = 2;
    if (lines.size() > 2 && lines[2].startsWith("shape ")) {
        record.shape = lines[2].mid(6);
        if (!isShape(record.shape))
            return std::nullopt;
        ++first;
    }
    for (qsizetype i = first; i < lines.size(); ++i) {
        if (lines[i].isEmpty())
            continue;
        if (!lines[i].startsWith("replaced ") || !isIdentity(lines[i].mid(9)))
            return std::nullopt;
        record.replaced.append(lines[i].mid(9));
    }
    return record;
}

// Answers the text of a record with a fresh identity; nothing is written here. Replaced identities
// run from the newest back: saving over B, which had replaced A, lists B and then A. A path that
// is absent, a link or not a folder gives a record that replaces nothing.
QByteArray newRecordReplacing(const QString &packagePath, const QByteArray &shape)
{
    QByteArray text = QByteArray(kRecordHeader) + "\nidentity " + QUuid::createUuid().toString(QUuid::Id128).toLatin1()
        + "\nshape " + shape + '\n';
    struct stat there {};
    if (::lstat(QFile::encodeName(packagePath).constData(), &there) != 0 || !S_ISDIR(there.st_mode))
        return text;
    if (const std::optional<SaveRecord> old = recordOf(packagePath)) {
        text += "replaced " + old->identity + '\n';
        // One line is already in, so this lets through at most 255 more, 256 in all; the oldest
        // drop out.
        for (qsizetype i = 0; i < old->replaced.size() && i + 1 < kMostReplaced; ++i)
            text += "replaced " + old->replaced[i] + '\n';
    }
    return text;
}

// Hashes names and sizes, not contents, so a listing is enough to check it. The record file is
// left out because the shape is written into it, and sorting makes the order of the listing
// irrelevant.
QByteArray shapeOf(FileSizes files)
{
    QList<std::pair<QByteArray, qint64>> named;
    named.reserve(files.size());
    for (const auto &[file, size] : files) {
        if (file != recordFileName())
            named.append({file.toUtf8(), size});
    }
    std::sort(named.begin(), named.end());
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const auto &[file, size] : named) {
        // A file named a of 258 bytes feeds 61 00 02 01 00 00 00 00 00 00: the zero ends the name,
        // and the size has a fixed width and byte order on any machine.
        hash.addData(file);
        hash.addData(QByteArrayView("\0", 1));
        const quint64 bytes = qToLittleEndian(quint64(size));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&bytes), sizeof bytes));
    }
    return hash.result().toHex();
}

// The cheap look: no content is decoded and no digest is set, so order can go by the records
// alone.
Seen recordedAt(const QString &path)
{
    Seen seen;
    seen.record = recordOf(path);
    seen.recordAgrees = seen.record && !seen.record->shape.isEmpty() && shapeOnDisk(path) == seen.record->shape;
    return seen;
}

Seen readAt(const QString &path)
{
    Seen seen;
    seen.record = recordOf(path);
    VLDocumentPackage package;
    // Any file that cannot be read through is the system's refusal (or more than a package may hold,
    // which no save of ours wrote): the copy is not known to be broken.
    if (!VLDocumentPackage::readCopyFolder(path, &package, &seen.why)) {
        seen.content = Content::Refused;
        return seen;
    }
    if (seen.record && !seen.record->shape.isEmpty()) {
        FileSizes sizes;
        for (const QString &entry : package.paths())
            sizes.append({entry, qint64(package.data(entry).size())});
        seen.recordAgrees = shapeOf(std::move(sizes)) == seen.record->shape;
    }
    const QString settingsName = VLDocumentPackage::settingsEntryName();
    const QString projectName = VLDocumentPackage::projectEntryName();
    if (!package.contains(projectName)) {
        seen.content = Content::Broken;
        seen.why = VLDocumentPackage::absentEntryReason(path, projectName);
        return seen;
    }
    // Whole is what opens: its settings and its plan decode.
    if ((package.contains(settingsName) && !PackageRecords::settingsDataIsReadable(package.data(settingsName), &seen.why))
        || !PackageRecords::projectRecordFromData(package.data(projectName), &seen.why)) {
        seen.content = Content::Broken;
        return seen;
    }
    seen.content = Content::Whole;
    seen.why.clear();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const QString &entry : package.paths()) {
        const QByteArray data = package.data(entry);
        hash.addData(entry.toUtf8());
        hash.addData(QByteArrayView("\0", 1));
        const quint64 size = qToLittleEndian(quint64(data.size()));
        hash.addData(QByteArrayView(reinterpret_cast<const char *>(&size), sizeof size));
        hash.addData(data);
    }
    seen.digest = hash.result();
    return seen;
}

// Says how copy stands to other, by records first and digests after. If other lists A as replaced
// and copy is A with its files agreeing, copy is Older. Same and Older permit a removal, so by
// record they need recordAgrees; Newer does not, as it only keeps the copy. A record that does not
// agree leaves the matter to the digests.
Order order(const Seen &copy, const Seen &other)
{
    if (copy.record && other.record) {
        // A record that came along with other files tells nothing of them.
        if (copy.record->identity == other.record->identity) {
            if (copy.recordAgrees)
                return Order::Same;
        } else if (other.record->replaced.contains(copy.record->identity)) {
            if (copy.recordAgrees)
                return Order::Older;
        } else if (copy.record->replaced.contains(other.record->identity)) {
            return Order::Newer;
        }
    }
    // Two empty digests must not pass for equal content; readAt sets one only for a whole package.
    if (!copy.digest.isEmpty() && copy.digest == other.digest)
        return Order::Same;
    return Order::Unknown;
}

// Spares a full read when copy already proves the same as, or older than, a whole named package;
// without such a package the answer is to read.
bool needsReading(const Seen &copy, const Seen *named)
{
    if (!named || named->content != Content::Whole)
        return true;
    const Order standing = order(copy, *named);
    return standing != Order::Same && standing != Order::Older;
}

// Nothing goes unless named was read whole. A refused copy stays, since its content is unknown; a
// broken one goes without comparison; otherwise only Same or Older will do, so Newer and Unknown
// stay.
bool mayRemove(const Seen &copy, const Seen *named)
{
    if (!named || named->content != Content::Whole || copy.content == Content::Refused)
        return false;
    if (copy.content == Content::Broken)
        return true;
    const Order standing = order(copy, *named);
    return standing == Order::Same || standing == Order::Older;
}

// Answers 0 once the folder is renamed and queued, or errno when the rename failed; the folder
// then keeps its name, neither callback runs and the lock goes with its pointer. A lock rests on
// an open descriptor, so the rename does not release it.
int removeInBackground(const QString &path, const QString &packagePath, std::unique_ptr<FolderLock> lock,
                       std::function<void()> begins, std::function<void()> removed)
{
    const QFileInfo target(packagePath);
    const QString trash = target.absolutePath() + QLatin1String("/.") + target.fileName() + QLatin1String(".removing-")
        + QUuid::createUuid().toString(QUuid::Id128).left(kTrashTagLength);
    // The flag makes the call fail rather than replace something under the trash name. EINVAL can
    // mean that the file system does not support the flag, so a plain rename is tried; any other
    // error is final.
    if (::renameat2(AT_FDCWD, QFile::encodeName(path).constData(), AT_FDCWD, QFile::encodeName(trash).constData(),
                    RENAME_NOREPLACE)
            != 0
        && (errno != EINVAL || ::rename(QFile::encodeName(path).constData(), QFile::encodeName(trash).constData()) != 0))
        return errno;
    enqueue(trash, std::move(lock), std::move(begins), std::move(removed));
    return 0;
}

void removeLeftTrash(const QString &packagePath)
{
    const QFileInfo target(packagePath);
    if (target.fileName().isEmpty())
        return;
    const QRegularExpression trash = trashPattern(target.fileName());
    const QDir folder(target.absolutePath());
    // Trash names begin with a dot, so Hidden is needed to list them.
    for (const QFileInfo &sibling : folder.entryInfoList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System)) {
        if (!trash.match(sibling.fileName()).hasMatch() || sibling.isSymLink())
            continue;
        // One being removed holds its lock.
        auto lock = std::make_unique<FolderLock>();
        if (lock->lock(sibling.absoluteFilePath(), false))
            enqueue(sibling.absoluteFilePath(), std::move(lock));
    }
}

void holdRemovalsForTesting(bool hold)
{
    Removals &all = removals();
    std::lock_guard<std::mutex> guard(all.mutex);
    all.held = hold;
    all.through.notify_all();
}

// Returns once no job is queued or in hand. Not to be called from begins or removed, whose own job
// still counts, and it blocks while removals are held with jobs waiting.
void waitForRemovals()
{
    Removals &all = removals();
    std::unique_lock<std::mutex> guard(all.mutex);
    all.through.wait(guard, [&all] { return all.pending == 0; });
}

} // namespace HiddenCopyRule
