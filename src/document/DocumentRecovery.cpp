#include "document/DocumentRecovery.h"

#include "document/FolderLock.h"
#include "document/VLDocumentPackage.h"
#include "platform/DiskSync.h"
#include "platform/OwnFolderFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStandardPaths>
#include <QUuid>

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <optional>

#include <sys/stat.h>

namespace {

const QLatin1String kSessionPrefix("session-");
// In a session's folder, beside its copies, once the program was ended with them written.
const QLatin1String kEndedMark("ended-with-copies-kept");

QString infoPath(const QString &copy)
{
    return copy + QStringLiteral(".info");
}

// One line per field: the name, the package path, the fingerprint (each percent-encoded), then the
// lineage with the generation, where the copy has one.
QByteArray encodedInfo(const RecoveryCopyInfo &info)
{
    QByteArray text = info.displayName.toUtf8().toPercentEncoding() + '\n' + info.packagePath.toUtf8().toPercentEncoding()
        + '\n' + info.packageFingerprint.toPercentEncoding() + '\n';
    if (!info.lineage.isEmpty())
        text += info.lineage + ' ' + QByteArray::number(info.generation) + '\n';
    return text;
}

// Larger than any info a copy is written with (a fingerprint lists every file of its package).
constexpr qint64 kMaxInfoBytes = qint64(64) << 20;
// A file name and a path, in bytes, as Linux bounds them.
constexpr qsizetype kMaxNameBytes = 255;
constexpr qsizetype kMaxPathBytes = 4096;

// The text of a field, when it is whole UTF-8 without control characters and at most maxBytes long.
std::optional<QString> readableText(const QByteArray &field, qsizetype maxBytes)
{
    const QByteArray bytes = QByteArray::fromPercentEncoding(field);
    if (bytes.isEmpty() || bytes.size() > maxBytes)
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control)
            return std::nullopt;
    }
    return text;
}

// A name the document showed: a file name (its package's, or an untitled one).
bool isReadableName(const QString &name)
{
    return !name.contains(QLatin1Char('/')) && name != QLatin1String(".") && name != QLatin1String("..");
}

// A package the document was saved as: an absolute, plain path to a folder named *.vpj.
bool isReadablePackagePath(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && path != QLatin1String("/")
        && name.toUtf8().size() <= kMaxNameBytes && isReadableName(name)
        && name.endsWith(QLatin1Char('.') + VLDocumentPackage::packageExtension())
        && name.size() > VLDocumentPackage::packageExtension().size() + 1;
}

// As fingerprintOnDisk writes one: the folder's device and inode first.
bool isReadableFingerprint(const QByteArray &print)
{
    static const QRegularExpression shape(QStringLiteral("^[0-9]+:[0-9]+(\\n|$)"));
    return shape.match(QString::fromLatin1(print.left(64))).hasMatch();
}

// On a file system that keeps a name only once the folder holding it is flushed (network and FUSE ones,
// a home on a disk of its own), a power cut would take back what the recovery folder gained or lost
// since: a copy written with its whole folder, or one removed as older than a save. A flush that is
// refused leaves the folder as usable as before, so nothing is given up for it.
void flushNames(const QString &folder)
{
    DiskSync::sync(folder);
}

// Makes `folder` with whatever folders above it are missing, each new one's name flushed in the folder
// that holds it before anything is written into it.
bool makeFolders(const QString &folder)
{
    QStringList missing;
    for (QString at = QDir::cleanPath(QFileInfo(folder).absoluteFilePath()); !QFileInfo::exists(at);) {
        missing.prepend(at);
        const QString above = QFileInfo(at).absolutePath();
        if (above == at)
            break;
        at = above;
    }
    if (!QDir().mkpath(folder))
        return false;
    for (const QString &made : std::as_const(missing))
        flushNames(QFileInfo(made).absolutePath());
    return true;
}

// Moves a copy's information along with it; anything but a regular file there is no information of
// ours and stays behind, to go with the folder it was found in.
void carryInfo(const QString &copy, const QString &target)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(infoPath(copy)).constData(), &status) == 0 && S_ISREG(status.st_mode))
        QFile::rename(infoPath(copy), infoPath(target));
}

} // namespace

// A session folder's lock, held from taking it to the end of the process (or of the session).
struct DocumentRecovery::Lock : FolderLock
{
    bool take(const QString &folder) { return lock(folder, false); }
};

QString DocumentRecovery::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/Recovery");
}

DocumentRecovery::DocumentRecovery(const QString &folder) : m_folder(folder) {}

DocumentRecovery::~DocumentRecovery()
{
    if (m_session.isEmpty())
        return;
    QDir(m_session).removeRecursively();
    flushNames(m_folder);
}

bool DocumentRecovery::openSession()
{
    if (!m_session.isEmpty() && m_sessionLock->isAt(m_session))
        return true;
    if (m_folder.isEmpty() || !makeFolders(m_folder))
        return false;
    // Copies of unsaved work are the user's alone.
    QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // A session that only could not be reached (its folder's permissions taken away) is still this
    // one's: a second session would leave two copies of one document behind.
    if (!m_session.isEmpty() && m_sessionLock->isAt(m_session))
        return true;
    // Removed while the program runs (by hand, a cleaner): a new one is made and locked.
    m_session.clear();
    m_sessionLock.reset();
    const QString session = QDir(m_folder).filePath(kSessionPrefix + QUuid::createUuid().toString(QUuid::Id128));
    if (!QDir().mkdir(session))
        return false;
    auto lock = std::make_unique<Lock>();
    if (!lock->take(session)) {
        QDir().rmdir(session);
        return false;
    }
    flushNames(m_folder);
    m_session = session;
    m_sessionLock = std::move(lock);
    return true;
}

QString DocumentRecovery::newCopyPath()
{
    if (!openSession())
        return {};
    QString path;
    do {
        path = QDir(m_session).filePath(QStringLiteral("Untitled-%1.%2").arg(++m_serial).arg(VLDocumentPackage::packageExtension()));
    } while (QFileInfo::exists(path));
    return path;
}

bool DocumentRecovery::holds(const QString &path) const
{
    const QString root = QFileInfo(m_folder).canonicalFilePath();
    const QString inside = QFileInfo(path).canonicalFilePath();
    return !root.isEmpty() && !inside.isEmpty() && (inside == root || inside.startsWith(root + QLatin1Char('/')));
}

void DocumentRecovery::noteEndedWithCopiesKept()
{
    if (m_session.isEmpty() || !m_sessionLock->isAt(m_session))
        return;
    // Never written through a link someone left under the name.
    if (OwnFolderFile::write(QDir(m_session).filePath(kEndedMark), QByteArray()))
        flushNames(m_session);
}

bool DocumentRecovery::wasKeptAtEnd(const QString &copy)
{
    struct stat status {};
    const QString mark = QDir(QFileInfo(copy).absolutePath()).filePath(kEndedMark);
    return ::lstat(QFile::encodeName(mark).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

QStringList DocumentRecovery::orphanedCopies(QStringList *superseded)
{
    struct Found
    {
        QString path;
        QDateTime modified;
        RecoveryCopyInfo info;
    };
    QList<Found> found;
    const QDir root(m_folder);
    for (const QFileInfo &session : root.entryInfoList({kSessionPrefix + QLatin1Char('*')}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString sessionPath = session.absoluteFilePath();
        if (sessionPath == m_session || session.isSymLink())
            continue;
        bool held = false;
        for (const auto &orphan : m_orphans)
            held = held || orphan.first == sessionPath;
        if (!held) {
            auto lock = std::make_unique<Lock>();
            if (!lock->take(sessionPath))
                continue; // a running instance holds it
            m_orphans.emplace_back(sessionPath, std::move(lock));
        }
        for (const QFileInfo &copy : QDir(sessionPath).entryInfoList({QStringLiteral("*.") + VLDocumentPackage::packageExtension()},
                                                                       QDir::Dirs | QDir::NoDotAndDotDot)) {
            if (!copy.isSymLink())
                found.append({copy.absoluteFilePath(),
                              VLDocumentPackage::modificationDateOnDisk(copy.absoluteFilePath()).value_or(Date()).toQDateTime(),
                              copyInfo(copy.absoluteFilePath())});
        }
    }
    std::stable_sort(found.begin(), found.end(), [](const Found &a, const Found &b) { return a.modified < b.modified; });
    // A document's copies in more than one session (one made while its first could not be reached):
    // the latest generation stands for it. Dates prove nothing here; a clock or a copy by hand moves them.
    QHash<QByteArray, qsizetype> latest;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const RecoveryCopyInfo &info = found[i].info;
        if (info.lineage.isEmpty())
            continue;
        const auto known = latest.constFind(info.lineage);
        if (known == latest.cend() || found[*known].info.generation < info.generation)
            latest.insert(info.lineage, i);
    }
    QStringList paths;
    for (qsizetype i = 0; i < found.size(); ++i) {
        const RecoveryCopyInfo &info = found[i].info;
        const bool older = !info.lineage.isEmpty() && latest.value(info.lineage) != i
            && found[latest.value(info.lineage)].info.generation > info.generation;
        if (!older)
            paths.append(found[i].path);
        else if (superseded)
            superseded->append(found[i].path);
    }
    return paths;
}

QString DocumentRecovery::adopt(const QString &copy)
{
    const QString target = newCopyPath();
    if (target.isEmpty() || !QDir().rename(copy, target))
        return {};
    carryInfo(copy, target);
    // In one session only, whatever a power cut takes back: the next start offers it once.
    flushNames(QFileInfo(target).absolutePath());
    flushNames(QFileInfo(copy).absolutePath());
    return target;
}

bool DocumentRecovery::writeCopyInfo(const QString &copy, const RecoveryCopyInfo &info, QString *error)
{
    return OwnFolderFile::write(infoPath(copy), encodedInfo(info), error);
}

RecoveryCopyInfo DocumentRecovery::copyInfo(const QString &copy)
{
    RecoveryCopyInfo info;
    // Only a regular file is read, and only so much: a pipe or a device there would hold the start.
    const QByteArray encodedPath = QFile::encodeName(infoPath(copy));
    struct stat status {};
    if (::lstat(encodedPath.constData(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_size > kMaxInfoBytes)
        return info;
    QFile file(infoPath(copy));
    if (!file.open(QIODevice::ReadOnly))
        return info;
    const QList<QByteArray> lines = file.read(kMaxInfoBytes).split('\n');
    if (lines.size() < 3)
        return info;
    // Each field that does not read as one is left out: the copy comes back untitled, or unsaved.
    if (const auto name = readableText(lines[0], kMaxNameBytes); name && isReadableName(*name))
        info.displayName = *name;
    if (const auto path = readableText(lines[1], kMaxPathBytes); path && isReadablePackagePath(*path)) {
        info.packagePath = *path;
        // One that does not read makes the first save over the package ask, as a change there does.
        const QByteArray print = QByteArray::fromPercentEncoding(lines[2]);
        if (isReadableFingerprint(print))
            info.packageFingerprint = print;
    }
    // Without a lineage that reads, nothing proves the copy older than another.
    static const QRegularExpression lineage(QStringLiteral("^([0-9a-f]{32}) ([0-9]{1,19})$"));
    if (lines.size() > 3) {
        const QRegularExpressionMatch match = lineage.match(QString::fromLatin1(lines[3].left(64)));
        bool counted = false;
        const quint64 generation = match.hasMatch() ? match.captured(2).toULongLong(&counted) : 0;
        if (counted) {
            info.lineage = match.captured(1).toLatin1();
            info.generation = generation;
        }
    }
    return info;
}

QByteArray DocumentRecovery::newLineage()
{
    return QUuid::createUuid().toByteArray(QUuid::Id128);
}

void DocumentRecovery::removeCopy(const QString &copy)
{
    if (copy.isEmpty())
        return;
    // Out of sight in one step first: a removal of many files cut short (the process ended meanwhile)
    // leaves no broken copy to be offered at the next start, which removes the session whole.
    const QFileInfo named(copy);
    const QString hidden = named.dir().filePath(QStringLiteral(".removing-") + QUuid::createUuid().toString(QUuid::Id128));
    const bool hiddenAway = named.isDir() && !named.isSymLink() && QDir().rename(copy, hidden);
    QFile::remove(infoPath(copy));
    if (!hiddenAway)
        QDir(copy).removeRecursively();
    // Gone for good before the caller relies on it (a save told done): after a power cut the next start
    // would offer it over the newer package.
    flushNames(named.absolutePath());
    if (hiddenAway)
        QDir(hidden).removeRecursively();
}

bool DocumentRecovery::keepForNextStart(const QString &copy)
{
    const QString kept = QDir(m_folder).filePath(kSessionPrefix + QUuid::createUuid().toString(QUuid::Id128));
    if (!makeFolders(kept))
        return false;
    const QString target = QDir(kept).filePath(QFileInfo(copy).fileName());
    if (!QDir().rename(copy, target)) {
        QDir().rmdir(kept);
        return false;
    }
    carryInfo(copy, target);
    flushNames(kept);
    flushNames(QFileInfo(copy).absolutePath());
    return true;
}

void DocumentRecovery::leaveForNextStart(const QString &copy)
{
    m_leftSessions.insert(QFileInfo(copy).absolutePath());
}

void DocumentRecovery::removeOrphanedSessions()
{
    for (auto &orphan : m_orphans) {
        // Let go of, not removed: the lock goes with the entry.
        if (!m_leftSessions.contains(orphan.first))
            QDir(orphan.first).removeRecursively();
    }
    // What the person let go of is not offered again after a power cut.
    if (!m_orphans.empty())
        flushNames(m_folder);
    m_orphans.clear();
    m_leftSessions.clear();
}
