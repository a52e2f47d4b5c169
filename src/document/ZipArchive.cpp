#include "document/ZipArchive.h"

#include "document/HiddenCopyRule.h"
#include "document/ZipFileAccess.h"
#include "platform/DiskSync.h"
#include "platform/DiskWrite.h"
#include "platform/FileKind.h"
#include "platform/Localized.h"
#include "platform/ReadProgress.h"
#include "platform/SizeBound.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QtEndian>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr qint64 kChunkSize = 256 * 1024;
constexpr unsigned long kUtf8NameFlag = 1u << 11;

QString message(const char *englishText)
{
    return TQLocalized::string(QString::fromUtf8(englishText));
}

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

fs::path toPath(const QString &path)
{
    return fs::path(QFile::encodeName(path).toStdString());
}

QString fromPath(const fs::path &path)
{
    return QFile::decodeName(QByteArray::fromStdString(path.string()));
}

tm_zip zipDate(const QDateTime &modified)
{
    const QDateTime local = modified.toLocalTime();
    tm_zip date{};
    // The zip date cannot express years before 1980.
    if (!local.isValid() || local.date().year() < 1980) {
        date.tm_year = 1980;
        date.tm_mday = 1;
        return date;
    }
    date.tm_sec = uInt(local.time().second());
    date.tm_min = uInt(local.time().minute());
    date.tm_hour = uInt(local.time().hour());
    date.tm_mday = uInt(local.date().day());
    date.tm_mon = uInt(local.date().month() - 1);
    date.tm_year = uInt(local.date().year());
    return date;
}

QDateTime entryDate(const tm_unz &date)
{
    const QDate day(int(date.tm_year), int(date.tm_mon) + 1, int(date.tm_mday));
    const QTime time(int(date.tm_hour), int(date.tm_min), int(date.tm_sec));
    if (!day.isValid() || !time.isValid())
        return {};
    return QDateTime(day, time, Qt::LocalTime);
}

// The classic end record counts entries in 16 bits; zipClose adds the zip64 end record only for an archive
// past 4 GiB, so one of 65,535 entries or more would be read as damaged. The zip64 record and its locator
// go in before the classic one, whose count then says "see zip64". 0, or the errno of the call that failed.
int addZip64End(const QString &archivePath, quint64 entries)
{
    constexpr qint64 kEndSize = 22; // no archive comment is written
    constexpr qint64 kLocatorSize = 20;
    if (entries < 0xffff)
        return 0;
    const int descriptor = ::open(QFile::encodeName(archivePath).constData(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0)
        return errno;
    const auto done = [descriptor](int code) {
        if (::close(descriptor) != 0 && !code && errno != EINTR)
            code = errno;
        return code;
    };
    const off64_t size = ::lseek64(descriptor, 0, SEEK_END);
    if (size < kEndSize + kLocatorSize)
        return done(EINVAL);
    unsigned char tail[kLocatorSize + kEndSize];
    if (::pread64(descriptor, tail, sizeof tail, size - off64_t(sizeof tail)) != ssize_t(sizeof tail))
        return done(EIO);
    const unsigned char *end = tail + kLocatorSize;
    if (qFromLittleEndian<quint32>(end) != 0x06054b50u)
        return done(EINVAL);
    if (qFromLittleEndian<quint32>(tail) == 0x07064b50u)
        return done(0); // zipClose wrote them: an archive past 4 GiB
    const quint64 directorySize = qFromLittleEndian<quint32>(end + 12);
    const quint64 directoryOffset = qFromLittleEndian<quint32>(end + 16);
    const quint64 recordOffset = quint64(size - kEndSize);

    QByteArray bytes;
    const auto put = [&bytes](auto value) {
        const auto little = qToLittleEndian(value);
        bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
    };
    put(quint32(0x06064b50u));
    put(quint64(44)); // the record's size after this field
    put(quint16(45)); // made by, and needed: zip64
    put(quint16(45));
    put(quint32(0)); // this disk, and the one the directory starts on
    put(quint32(0));
    put(quint64(entries));
    put(quint64(entries));
    put(directorySize);
    put(directoryOffset);
    put(quint32(0x07064b50u));
    put(quint32(0));
    put(recordOffset);
    put(quint32(1)); // disks in all
    QByteArray classic(reinterpret_cast<const char *>(end), kEndSize);
    qToLittleEndian(quint16(0xffff), classic.data() + 8);
    qToLittleEndian(quint16(0xffff), classic.data() + 10);
    bytes.append(classic);
    if (::lseek64(descriptor, off64_t(recordOffset), SEEK_SET) < 0)
        return done(errno);
    return done(DiskWrite::writeAll(descriptor, bytes));
}

struct ZipWriter
{
    zipFile handle = nullptr;
    int failure = 0; // the system's reason for the first write that failed
    ~ZipWriter()
    {
        if (handle)
            zipClose(handle, nullptr);
    }
    bool open(const QString &path)
    {
        zlib_filefunc64_def files = ZipFileAccess::functions(&failure);
        handle = zipOpen2_64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE, nullptr, &files);
        return handle != nullptr;
    }
    // Why a write failed, after ": ", where the system said.
    QString reason() const { return failure ? QStringLiteral(": ") + DiskWrite::reason(failure) : QString(); }
};

struct ZipReader
{
    unzFile handle = nullptr;
    int failure = 0;
    ~ZipReader()
    {
        if (handle)
            unzClose(handle);
    }
    bool open(const QString &path)
    {
        zlib_filefunc64_def files = ZipFileAccess::functions(&failure);
        handle = unzOpen2_64(QFile::encodeName(path).constData(), &files);
        return handle != nullptr;
    }
};

// `stored` writes the entry as it is, for one that deflates further than the reader believes.
// `packed` of `total` bytes were packed before this file; the file's are added as they are read, and told
// to `progress`, which may stop the packing (false, without a reason).
// `buffer` is reused from file to file.
bool addFile(const ZipWriter &writer, const QString &fullPath, const QString &entryName, bool stored, QByteArray &buffer,
             QString *error, ReadProgress *progress, qint64 &packed, qint64 total)
{
    zipFile zip = writer.handle;
    const auto notWritten = [&] {
        return fail(error, message("The archive entry “%1” could not be written%2.").arg(entryName, writer.reason()));
    };
    QFile in(fullPath);
    if (!in.open(QIODevice::ReadOnly))
        return fail(error, message("The file “%1” could not be read (%2).").arg(entryName, in.errorString()));

    zip_fileinfo info{};
    info.tmz_date = zipDate(QFileInfo(fullPath).lastModified());
    const QByteArray name = entryName.toUtf8();
    const int zip64 = in.size() >= qint64(0xffffffff) ? 1 : 0;
    if (zipOpenNewFileInZip4_64(zip, name.constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                stored ? 0 : Z_DEFLATED, stored ? 0 : Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, 8,
                                Z_DEFAULT_STRATEGY, nullptr, 0, 0, kUtf8NameFlag, zip64)
        != ZIP_OK)
        return notWritten();

    bool ok = true;
    while (ok) {
        const qint64 count = in.read(buffer.data(), buffer.size());
        if (count < 0)
            ok = fail(error, message("The file “%1” could not be read (%2).").arg(entryName, in.errorString()));
        if (count <= 0)
            break;
        if (zipWriteInFileInZip(zip, buffer.constData(), unsigned(count)) != ZIP_OK)
            ok = notWritten();
        packed += count;
        if (ok && progress && !progress->advance(packed, total))
            ok = false;
    }
    if (zipCloseFileInZip(zip) != ZIP_OK && ok)
        ok = notWritten();
    return ok;
}

struct Entry
{
    QByteArray name;
    bool isFolder = false;
    quint64 size = 0;
    tm_unz date{};
};

QString sizeText(qint64 bytes)
{
    return QLocale().formattedDataSize(bytes);
}

QString sameFileRefusal(const QString &first, const QString &second)
{
    return first == second ? message("The archive was not opened: it holds two entries named “%1”.").arg(first)
                           : message("The archive was not opened: its entries “%1” and “%2” would be unpacked to one "
                                     "file.")
                                 .arg(first, second);
}

// Whether a relative name, followed component by component, climbs above the folder it starts in.
bool climbsOutside(const QByteArray &path)
{
    int depth = 0;
    for (const QByteArray &component : path.split('/')) {
        if (component == "..")
            --depth;
        else if (!component.isEmpty() && component != ".")
            ++depth;
        if (depth < 0)
            return true;
    }
    return false;
}

// Why a name isSafeEntryName turns down is refused. One that goes up and back down stays inside, but
// such a name is never written by a packer, so it is refused all the same, saying so.
QString unsafeNameRefusal(const QByteArray &name)
{
    const QByteArray path = QByteArray(name).replace('\\', '/');
    const bool absolute = path.startsWith('/')
        || (path.size() >= 2 && path.at(1) == ':' && std::isalpha(static_cast<unsigned char>(path.at(0))));
    if (!path.isEmpty() && !absolute && !climbsOutside(path))
        return message("The archive was not opened: the path of its entry “%1” leaves its folder through “..” "
                       "and comes back, which no package holds.")
            .arg(QString::fromUtf8(name));
    return message("The archive was not opened: its entry “%1” would be written outside the chosen folder.")
        .arg(QString::fromUtf8(name));
}

// Moves to the entry after the index-th of `count`. The count decides where the list ends: minizip walks
// on past an archive's 65,535th entry, taking that count for one that overflowed 16 bits.
int goToNextEntry(unzFile zip, quint64 &index, quint64 count)
{
    return ++index < count ? unzGoToNextFile(zip) : UNZ_END_OF_LIST_OF_FILE;
}

// Reads the names and sizes of every entry without extracting anything.
bool readDirectory(unzFile zip, const ZipLimits &limits, std::vector<Entry> &entries, quint64 &total,
                   QString *error)
{
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK)
        return fail(error, message("The archive is damaged."));
    if (qint64(global.number_entry) > limits.maxEntries)
        return fail(error, message("The archive holds more files than can be unpacked (%1, at most %2).")
                               .arg(global.number_entry).arg(limits.maxEntries));
    entries.reserve(size_t(global.number_entry));

    total = 0;
    QHash<QString, QString> names; // by the path each is unpacked to
    quint64 index = 0;
    int status = unzGoToFirstFile(zip);
    for (; status == UNZ_OK; status = goToNextEntry(zip, index, global.number_entry)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            return fail(error, message("The archive is damaged."));
        // One byte more for the terminator minizip writes.
        QByteArray name(qsizetype(info.size_filename) + 1, '\0');
        if (unzGetCurrentFileInfo64(zip, &info, name.data(), uLong(name.size()), nullptr, 0,
                                    nullptr, 0)
            != UNZ_OK)
            return fail(error, message("The archive is damaged."));
        name.chop(1);
        // Archives made on Windows separate folders with a backslash.
        name.replace('\\', '/');
        // No file name can hold a NUL; shown, the name would end there.
        if (name.contains('\0'))
            return fail(error, message("The archive was not opened: its entry “%1” has a NUL character in its name, "
                                       "which no file name can hold.")
                                   .arg(QString::fromUtf8(QByteArray(name).replace('\0', "\\0"))));
        if (!ZipArchive::isSafeEntryName(name))
            return fail(error, unsafeNameRefusal(name));
        if (qint64(entries.size()) >= limits.maxEntries)
            return fail(error, message("The archive holds more files than can be unpacked (more than %1).")
                                   .arg(limits.maxEntries));
        const QString shownName = QString::fromUtf8(name);
        if (info.uncompressed_size > quint64(limits.maxEntryBytes)) {
            const SizeBound::Texts sizes = SizeBound::texts(
                qint64(std::min<quint64>(info.uncompressed_size, quint64(LLONG_MAX))), limits.maxEntryBytes);
            return fail(error, message("The archive was not opened: its entry “%1” unpacks to %2, more than "
                                       "the %3 a project file may hold.")
                                   .arg(shownName, sizes.size, sizes.bound));
        }
        if (info.uncompressed_size > quint64(limits.expansionCheckedFrom)
            && info.uncompressed_size / std::max<quint64>(info.compressed_size, 1) > quint64(limits.maxExpansion))
            return fail(error, message("The archive was not opened: its entry “%1” would unpack from %2 to %3, "
                                       "far more than a project file compresses.")
                                   .arg(shownName, sizeText(qint64(info.compressed_size)),
                                        sizeText(qint64(info.uncompressed_size))));
        if (info.uncompressed_size > quint64(limits.maxTotalBytes)
            || total + info.uncompressed_size > quint64(limits.maxTotalBytes))
            return fail(error, message("The archive was not opened: it unpacks to more than %1.")
                                   .arg(sizeText(limits.maxTotalBytes)));
        total += info.uncompressed_size;
        Entry entry;
        entry.isFolder = name.endsWith('/');
        entry.name = entry.isFolder ? name.chopped(1) : name;
        // Two entries the unpacker would write to one file: the later would silently win. Names that
        // differ in letter case only meet where the file system folds it, found while unpacking.
        const QString key = QDir::cleanPath(QString::fromUtf8(entry.name));
        if (const auto first = names.constFind(key); first != names.cend())
            return fail(error, sameFileRefusal(first.value(), shownName));
        names.insert(key, shownName);
        entry.size = info.uncompressed_size;
        entry.date = info.tmu_date;
        entries.push_back(std::move(entry));
    }
    if (status != UNZ_END_OF_LIST_OF_FILE)
        return fail(error, message("The archive is damaged."));
    if (entries.empty())
        return fail(error, message("The archive holds no files."));
    return true;
}

// The names of the archive's entries that unpack further than limits allow from what they take in it.
QSet<QString> overExpandedEntries(const QString &archivePath, const ZipLimits &limits)
{
    QSet<QString> names;
    ZipReader zip;
    if (!zip.open(archivePath))
        return names;
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip.handle, &global) != UNZ_OK)
        return names;
    quint64 index = 0;
    for (int status = unzGoToFirstFile(zip.handle); status == UNZ_OK;
         status = goToNextEntry(zip.handle, index, global.number_entry)) {
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip.handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        QByteArray name(qsizetype(info.size_filename) + 1, '\0');
        if (unzGetCurrentFileInfo64(zip.handle, &info, name.data(), uLong(name.size()), nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        name.chop(1);
        if (info.uncompressed_size > quint64(limits.expansionCheckedFrom)
            && info.uncompressed_size / std::max<quint64>(info.compressed_size, 1) > quint64(limits.maxExpansion))
            names.insert(QString::fromUtf8(name));
    }
    return names;
}

// The moment an entry's local date and time name, in milliseconds since the epoch; -1 for none. Each
// conversion of a local time may look at the zone's file, and the entries one save wrote share a few
// seconds: each is converted once.
qint64 entryMoment(const tm_unz &date, QHash<quint64, qint64> &known)
{
    const quint64 key = quint64(date.tm_year & 0xffff) << 40 | quint64(date.tm_mon & 0xff) << 32
        | quint64(date.tm_mday & 0xff) << 24 | quint64(date.tm_hour & 0xff) << 16 | quint64(date.tm_min & 0xff) << 8
        | quint64(date.tm_sec & 0xff);
    if (const auto found = known.constFind(key); found != known.cend())
        return found.value();
    const QDateTime modified = entryDate(date);
    const qint64 moment = modified.isValid() ? modified.toMSecsSinceEpoch() : -1;
    return known.insert(key, moment).value();
}

// Extracts the current entry to target, never writing more than the entry declared. The file is made
// afresh: one there already is an earlier entry whose name the file system took for the same (EEXIST).
// `buffer` is reused from entry to entry.
bool extractCurrent(unzFile zip, const Entry &entry, const QString &target, qint64 &budget, QByteArray &buffer,
                    QHash<quint64, qint64> &moments, int *existing, QString *error)
{
    const QString shownName = QString::fromUtf8(entry.name);
    const QString damaged = message("The archive entry “%1” is damaged.").arg(shownName);
    if (unzOpenCurrentFile(zip) != UNZ_OK)
        return fail(error, damaged);

    const int out = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                           0666);
    bool ok = out >= 0;
    if (!ok) {
        *existing = errno == EEXIST ? EEXIST : 0;
        fail(error, message("The file “%1” could not be written: %2").arg(shownName, DiskWrite::reason(errno)));
    }
    quint64 written = 0;
    while (ok) {
        const int count = unzReadCurrentFile(zip, buffer.data(), unsigned(buffer.size()));
        if (count < 0) {
            ok = fail(error, damaged);
            break;
        }
        if (count == 0)
            break;
        written += quint64(count);
        budget -= count;
        if (written > entry.size || budget < 0) {
            ok = fail(error, message("The archive entry “%1” unpacks to more than it declares.")
                                 .arg(shownName));
            break;
        }
        if (const int code = DiskWrite::writeAll(out, buffer.constData(), count))
            ok = fail(error, message("The file “%1” could not be written: %2").arg(shownName, DiskWrite::reason(code)));
    }
    // Closing the entry checks its CRC.
    if (unzCloseCurrentFile(zip) != UNZ_OK && ok)
        ok = fail(error, damaged);
    if (const qint64 ms = ok ? entryMoment(entry.date, moments) : -1; ms >= 0) {
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
        ::futimens(out, times);
    }
    if (out >= 0 && ::close(out) != 0 && errno != EINTR && ok)
        ok = fail(error, message("The file “%1” could not be written: %2").arg(shownName, DiskWrite::reason(errno)));
    return ok;
}

// True when no folder on the way from root to root/relative is a symbolic link or a file, so a
// move into it cannot land outside root.
bool staysInside(const fs::path &root, const fs::path &relative)
{
    fs::path current = root;
    const fs::path parent = relative.parent_path();
    for (const fs::path &component : parent) {
        current /= component;
        std::error_code code;
        const fs::file_status status = fs::symlink_status(current, code);
        if (code || status.type() == fs::file_type::not_found)
            return true; // created fresh below
        if (status.type() != fs::file_type::directory)
            return false;
    }
    return true;
}

bool isEmptyFolder(const fs::path &path)
{
    std::error_code code;
    return fs::is_empty(path, code) && !code;
}

} // namespace

bool MadeFolders::make(const QString &folderPath)
{
    QStringList missing;
    QFileInfo info(QFileInfo(folderPath).absoluteFilePath());
    while (!info.exists() && !info.isSymLink()) {
        missing.prepend(info.absoluteFilePath());
        const QString up = info.absolutePath();
        if (up == info.absoluteFilePath())
            break;
        info = QFileInfo(up);
    }
    for (const QString &folder : std::as_const(missing)) {
        if (!QDir().mkdir(folder))
            return false;
        m_made.append(folder);
    }
    return QFileInfo(folderPath).isDir();
}

void MadeFolders::removeMade()
{
    if (m_made.isEmpty())
        return;
    // The outermost one holds all the others.
    std::error_code code;
    fs::remove_all(toPath(m_made.constFirst()), code);
    m_made.clear();
}

bool ZipArchive::isSafeEntryName(const QByteArray &name)
{
    if (name.isEmpty() || name == "/")
        return false;
    if (name.contains('\0'))
        return false;
    // A backslash separates folders as a slash does.
    const QByteArray path = QByteArray(name).replace('\\', '/');
    if (path.startsWith('/'))
        return false;
    if (path.size() >= 2 && path.at(1) == ':' && std::isalpha(static_cast<unsigned char>(path.at(0))))
        return false;
    for (const QByteArray &component : path.split('/'))
        if (component == "..")
            return false;
    return true;
}

QStringList ZipArchive::regularFilesBelow(const QString &folderPath, bool *ok)
{
    QStringList files;
    if (ok)
        *ok = false;
    const fs::path root = toPath(folderPath);
    std::error_code code;
    fs::recursive_directory_iterator it(root, fs::directory_options::none, code);
    if (code)
        return {};
    for (const fs::recursive_directory_iterator end; it != end; it.increment(code)) {
        if (code)
            return {};
        // A link is never taken for what it points to.
        const fs::file_type type = FileKind::listedType(*it, code);
        if (code)
            return {};
        if (type == fs::file_type::regular)
            files.append(fromPath(it->path().lexically_relative(root)));
    }
    if (code)
        return {};
    std::sort(files.begin(), files.end());
    if (ok)
        *ok = true;
    return files;
}

namespace {

// The files below a folder that an archive of it holds, or false with the reason when its reader would
// refuse that archive (too many files, an entry or all of them too large). `total` receives their bytes.
bool filesToPack(const QString &folderPath, const ZipLimits &limits, QStringList &files, qint64 &total, QString *error)
{
    if (folderPath.isEmpty() || !QFileInfo(folderPath).isDir())
        return fail(error, message("The document has not been saved yet, so there is nothing to archive."));
    bool listed = false;
    files = ZipArchive::regularFilesBelow(folderPath, &listed);
    if (!listed) {
        // The listing keeps no reason: walk again for what the system said.
        std::error_code code;
        fs::recursive_directory_iterator it(toPath(folderPath), code);
        for (const fs::recursive_directory_iterator end; !code && it != end; it.increment(code))
            it->symlink_status(code);
        return fail(error, message("The document package could not be read (%1).")
                               .arg(QString::fromLocal8Bit(code ? code.message().c_str() : std::strerror(EIO))));
    }
    // What a save recorded of itself is no entry of the document: an archive holds the entries alone.
    files.removeOne(HiddenCopyRule::recordFileName());
    const QDir folder(folderPath);

    // What the archive's reader would refuse is not written: an archive written opens again.
    if (files.isEmpty())
        return fail(error, message("The archive was not written: the package holds no files."));
    if (qint64(files.size()) > limits.maxEntries)
        return fail(error, message("The archive was not written: the package holds %1 files, more than the %2 an "
                                   "archive may hold.")
                               .arg(files.size()).arg(limits.maxEntries));
    total = 0;
    for (const QString &relative : files) {
        const qint64 size = QFileInfo(folder.filePath(relative)).size();
        if (size > limits.maxEntryBytes) {
            const SizeBound::Texts sizes = SizeBound::texts(size, limits.maxEntryBytes);
            return fail(error, message("The archive was not written: its entry “%1” holds %2, more than the %3 an "
                                       "entry may hold.")
                                   .arg(relative, sizes.size, sizes.bound));
        }
        total += size;
    }
    if (total > limits.maxTotalBytes) {
        const SizeBound::Texts sizes = SizeBound::texts(total, limits.maxTotalBytes);
        return fail(error, message("The archive was not written: the package holds %1, more than the %2 an archive "
                                   "may unpack to.")
                               .arg(sizes.size, sizes.bound));
    }
    return true;
}

// Packs `files` of the folder into the file at archivePath, made or emptied first, and checks it as its
// reader will. `shownFolder` names the place in the reason when the file cannot be made.
bool packInto(const QString &folderPath, const QStringList &files, qint64 total, const QString &archivePath,
              const QString &shownFolder, const ZipLimits &limits, QString *error, ReadProgress *progress)
{
    const QDir folder(folderPath);
    const auto write = [&](const QSet<QString> &stored) {
        ZipWriter zip;
        if (!zip.open(archivePath))
            return fail(error, message("The archive could not be created in “%1”%2.").arg(shownFolder, zip.reason()));
        qint64 packed = 0;
        QByteArray buffer(kChunkSize, Qt::Uninitialized);
        for (const QString &relative : files)
            if (!addFile(zip, folder.filePath(relative), relative, stored.contains(relative), buffer, error, progress,
                         packed, total))
                return false;
        const int closed = zipClose(zip.handle, nullptr);
        zip.handle = nullptr;
        if (closed == ZIP_OK && !zip.failure)
            zip.failure = addZip64End(archivePath, quint64(files.size()));
        if (closed != ZIP_OK || zip.failure)
            return fail(error, message("The archive could not be written%1.").arg(zip.reason()));
        return true;
    };
    if (!write({}))
        return false;
    // The reader takes an entry that deflates further than a package's files ever do for a bomb: such
    // an entry (a record of one repeated text) is written again as it is.
    if (const QSet<QString> stored = overExpandedEntries(archivePath, limits); !stored.isEmpty()) {
        if (!write(stored))
            return false;
    }
    // Files may have grown while being packed: the archive is checked as its reader will check it.
    ZipReader zip;
    std::vector<Entry> entries;
    quint64 declared = 0;
    QString reason;
    if (!zip.open(archivePath))
        return fail(error, message("The archive could not be written."));
    if (!readDirectory(zip.handle, limits, entries, declared, &reason))
        return fail(error, message("The archive was not kept: it would not open again (%1)").arg(reason));
    return true;
}

} // namespace

bool ZipArchive::packFolder(const QString &folderPath, const QString &archivePath, QString *error,
                            const ZipLimits &limits)
{
    QStringList files;
    qint64 total = 0;
    if (!filesToPack(folderPath, limits, files, total, error))
        return false;

    const QFileInfo archiveInfo(archivePath);
    QTemporaryFile temporary(archiveInfo.absolutePath() + QLatin1String("/.")
                             + archiveInfo.fileName() + QLatin1String(".XXXXXX"));
    if (!temporary.open())
        return fail(error, message("The archive could not be created in “%1”.")
                               .arg(archiveInfo.absolutePath()));
    temporary.close();
    if (!packInto(folderPath, files, total, temporary.fileName(), archiveInfo.absolutePath(), limits, error, nullptr))
        return false;
    if (!DiskSync::sync(temporary.fileName()))
        return fail(error, message("The archive could not be saved as “%1”.").arg(archivePath));

    QFile::setPermissions(temporary.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    std::error_code code;
    fs::rename(toPath(temporary.fileName()), toPath(archiveInfo.absoluteFilePath()), code);
    if (code)
        return fail(error, message("The archive could not be saved as “%1”.").arg(archivePath));
    temporary.setAutoRemove(false);
    return true;
}

bool ZipArchive::packFolderInto(const QString &folderPath, const QString &archivePath, QString *error,
                                ReadProgress *progress, const ZipLimits &limits)
{
    QStringList files;
    qint64 total = 0;
    if (!filesToPack(folderPath, limits, files, total, error))
        return false;
    if (!packInto(folderPath, files, total, archivePath, QFileInfo(archivePath).absolutePath(), limits, error, progress))
        return false;
    return !(progress && progress->stopped());
}

bool ZipArchive::unpackToFolder(const QString &archivePath, const QString &folderPath,
                                QString *error, const ZipLimits &limits, ReadProgress *progress)
{
    // Opening a named pipe would wait for a writer, and a device never ends.
    if (const FileKind::Kind kind = FileKind::of(archivePath);
        kind != FileKind::Kind::RegularFile && kind != FileKind::Kind::Missing)
        return fail(error, FileKind::refusal(archivePath, kind));
    ZipReader zip;
    if (!zip.open(archivePath))
        return fail(error, message("The archive “%1” could not be opened: it is damaged or not a zip archive.")
                               .arg(QFileInfo(archivePath).fileName()));
    std::vector<Entry> entries;
    quint64 declared = 0;
    if (!readDirectory(zip.handle, limits, entries, declared, error))
        return false;

    const QFileInfo destination(folderPath);
    if (destination.exists() && !destination.isDir())
        return fail(error, message("“%1” is not a folder.").arg(folderPath));
    const QString parent = destination.absolutePath();
    MadeFolders madeParent;
    if (!madeParent.make(parent))
        return fail(error, message("The folder “%1” could not be created.").arg(parent));
    const QStorageInfo storage(parent);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && quint64(storage.bytesAvailable()) < declared) {
        const SizeBound::Texts sizes = SizeBound::texts(qint64(declared), storage.bytesAvailable());
        return fail(error, message("The archive was not opened: it unpacks to %1, but only %2 are free there.")
                               .arg(sizes.size, sizes.bound));
    }

    // Everything comes out into a hidden folder beside the destination first.
    QTemporaryDir staging(parent + QLatin1String("/.") + destination.fileName()
                          + QLatin1String(".unpacking-XXXXXX"));
    if (!staging.isValid())
        return fail(error, message("The folder “%1” could not be created.").arg(folderPath));
    const QDir stagingDir(staging.path());

    qint64 budget = limits.maxTotalBytes;
    QHash<QString, QString> unpacked; // the entries written, by their path in folded letter case
    QSet<QString> folders{stagingDir.path()}; // made already: an archive of many files asks for few
    QByteArray buffer(kChunkSize, Qt::Uninitialized);
    QHash<quint64, qint64> moments;
    // Each entry weighs as a small file does besides its bytes: an archive of many tiny files moves too.
    constexpr qint64 kEntryWeight = 4096;
    const qint64 work = qint64(declared) + qint64(entries.size()) * kEntryWeight;
    qint64 worked = 0;
    quint64 index = 0;
    int status = unzGoToFirstFile(zip.handle);
    for (; status == UNZ_OK && index < entries.size(); status = goToNextEntry(zip.handle, index, entries.size())) {
        const Entry &entry = entries[index];
        worked += qint64(entry.size) + kEntryWeight;
        if (progress && !progress->advance(worked, work))
            return false;
        const QString shownName = QString::fromUtf8(entry.name);
        const QString target = QDir::cleanPath(stagingDir.filePath(shownName));
        if (!target.startsWith(stagingDir.path() + QLatin1Char('/')))
            return fail(error, message("The archive was not opened: its entry “%1” would be written "
                                       "outside the chosen folder.")
                                   .arg(shownName));
        const QString folder = entry.isFolder ? target : target.left(target.lastIndexOf(QLatin1Char('/')));
        if (!folders.contains(folder)) {
            if (!QDir().mkpath(folder))
                return fail(error, message("The folder for “%1” could not be created.").arg(shownName));
            folders.insert(folder);
        }
        if (entry.isFolder)
            continue;
        const QString folded = target.toCaseFolded();
        int existing = 0;
        if (!extractCurrent(zip.handle, entry, target, budget, buffer, moments, &existing, error)) {
            // A file there already is an earlier entry whose name the file system took for the same.
            if (existing)
                fail(error, sameFileRefusal(unpacked.value(folded, shownName), shownName));
            return false;
        }
        unpacked.insert(folded, shownName);
    }
    if (index != entries.size())
        return fail(error, message("The archive is damaged."));
    if (progress && progress->stopped())
        return false;
    // Every file and folder reaches the disk before any of them takes its name.
    if (limits.durable && !DiskSync::syncTree(staging.path())) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        return fail(error, message("The archive was not opened: its files could not be written to the disk (%1).")
                               .arg(reason));
    }

    // The last moment to stop with nothing moved in.
    if (progress && !progress->advance(work, work))
        return false;
    const fs::path destinationPath = toPath(destination.absoluteFilePath());
    std::error_code code;
    if (!destination.exists() || isEmptyFolder(destinationPath)) {
        // The staging folder was made private; the package gets a folder's usual permissions.
        QFileDevice::Permissions permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner
            | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::ExeOther;
        if (destination.exists()) {
            permissions = destination.permissions();
            fs::remove(destinationPath, code);
        }
        QFile::setPermissions(staging.path(), permissions);
        fs::rename(toPath(staging.path()), destinationPath, code);
        if (code)
            return fail(error, message("The package could not be moved to “%1”.").arg(folderPath));
        staging.setAutoRemove(false);
        madeParent.keep();
        // The new name itself; the package is whole under it or under the hidden one either way.
        if (limits.durable)
            DiskSync::sync(parent);
        return true;
    }

    // Unpacking over an existing package replaces the files the archive holds and keeps the rest.
    // Every target is checked before the first file moves.
    const fs::path stagingPath = toPath(staging.path());
    std::vector<std::pair<fs::path, bool>> moves; // relative path, is folder
    QSet<QByteArray> seen;
    for (const Entry &entry : entries) {
        if (seen.contains(entry.name))
            continue;
        seen.insert(entry.name);
        const fs::path relative = toPath(QString::fromUtf8(entry.name)).lexically_normal();
        if (!staysInside(destinationPath, entry.isFolder ? relative / "." : relative))
            return fail(error, message("The archive entry “%1” would be written through a link "
                                       "outside the chosen folder.")
                                   .arg(QString::fromUtf8(entry.name)));
        moves.emplace_back(relative, entry.isFolder);
    }
    std::set<fs::path> renamedInto;
    for (const auto &[relative, isFolder] : moves) {
        const fs::path target = destinationPath / relative;
        fs::create_directories(isFolder ? target : target.parent_path(), code);
        if (!code && !isFolder)
            fs::rename(stagingPath / relative, target, code);
        if (code)
            return fail(error, message("The file “%1” could not be written.")
                                   .arg(fromPath(relative)));
        renamedInto.insert(isFolder ? target : target.parent_path());
    }
    madeParent.keep();
    // The names the files took; a deeper folder sorts after the one that holds it.
    if (limits.durable) {
        for (auto it = renamedInto.crbegin(); it != renamedInto.crend(); ++it)
            DiskSync::sync(fromPath(*it));
        DiskSync::sync(parent);
    }
    return true;
}
