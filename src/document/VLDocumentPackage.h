#pragma once

#include "document/ZipArchive.h"
#include "platform/Date.h"

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

// Writes one file of a package being saved. Saving goes through it so that a test can make a write
// stop half-way; the default writes the bytes with QFile.
class PackageFileWriter
{
public:
    virtual ~PackageFileWriter() = default;
    // Writes in pieces of at most kPieceBytes, each told to pieceWritten once on disk.
    virtual bool writeFile(const QString &path, const QByteArray &data, QString *error);
    static constexpr qint64 kPieceBytes = qint64(256) << 10;
    // Where the pieces written on the calling thread are added up from now on (a save's progress, so
    // that it moves within a large file); null stops it.
    static void countPiecesOnThisThread(std::atomic<qint64> *counter);
    // Makes a written file or folder durable (fsync), so that a power cut after the save cannot leave
    // empty files under the package's name.
    virtual bool flushToDisk(const QString &path, QString *error);
    // How a folder takes another name: plainly (where nothing has it: checked, then renamed), swapped with
    // the folder that has it in one step, or only while nothing has it.
    enum class Rename { Plain, Exchange, NoReplace };
    // Renames one folder of the save; false with errno set when the file system refused (EINVAL where
    // it cannot swap or refuse in one step).
    virtual bool renameFolder(const QString &from, const QString &to, Rename how);
    // Why no save can be made in a folder (the errno of a read-only file system, or of a folder this
    // account may not write to); 0 where one can.
    virtual int folderWriteError(const QString &folder);
    // A file of a recovery copy was taken from the package (a clone or a link) instead of written: a
    // step, for whoever follows how far the copy got.
    virtual void fileTaken(const QString &path) { Q_UNUSED(path); }

protected:
    // A piece of `bytes` of the file at `path` was written: added where this thread counts pieces.
    virtual void pieceWritten(const QString &path, qint64 bytes);
};

// What a package being written is for, which its failures name: a save of the document, the recovery
// copy the autosave keeps, or the package an archive is packed from.
enum class PackageWriteKind { Document, RecoveryCopy, Archive };

// The file an entry was read from, as it was when read: while it is still so (same file, size,
// modification time and change time), a recovery copy takes it (a clone or a link) instead of writing
// its bytes again. Another program can put a file's modification time back after writing it, never
// its change time; links this process makes and removes change it too, and move it on here.
struct PackageFileOrigin
{
    QByteArray path; // as the file system spells it
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedSeconds = 0;
    qint64 modifiedNanoseconds = 0;
    // The change time (nanoseconds since the epoch) this process last saw or made.
    mutable std::atomic<qint64> changedNanoseconds{0};
    // A span within which this process changed the file's change time without looking at it after
    // (removing links to it): a change time within it is this process's own. Open at its end while
    // such removals are under way.
    mutable std::atomic<qint64> ownChangesFrom{0};
    mutable std::atomic<qint64> ownChangesUntil{0};
    mutable std::atomic<int> ownChangesUnderWay{0};
    // The digest of the entry's bytes, made once the first recovery copy takes the file (TakenFiles).
    mutable std::once_flag digestMade;
    mutable QByteArray digest;
};

// One regular file of a package in memory. The date is the moment the entry was added or replaced;
// it is written as the file's modification time and read back from it. `origin` is the file it was
// read from, none once it is replaced.
struct PackageEntry
{
    QByteArray data;
    OptionalDate date;
    std::shared_ptr<const PackageFileOrigin> origin;
};

// The document package (a folder with the extension vpj) held in memory as its regular files, keyed
// by package-relative path with "/" between components. Folders exist only through their files, so
// a folder that holds nothing ("Bases", "Attachments", "Other", "QuickLook") is never written.
class VLDocumentPackage
{
public:
    using EntryMap = QMap<QString, PackageEntry>;

    static QString packageExtension();   // "vpj"
    static QString recordExtension();    // "vbin"
    static QString settingsEntryName();  // "Settings.vbin"
    static QString projectEntryName();   // "Project.vbin"
    static QString basesFolderName();    // "Bases"
    static QString attachmentsFolderName(); // "Attachments"
    static QString otherFolderName();    // "Other"
    static QString quickLookFolderName(); // "QuickLook"
    static QString previewFileName();    // "Preview.jpg"

    bool isEmpty() const { return m_entries.isEmpty(); }
    bool contains(const QString &path) const { return m_entries.contains(path); }
    QByteArray data(const QString &path) const { return m_entries.value(path).data; }
    OptionalDate date(const QString &path) const { return m_entries.value(path).date; }
    // Replaces any entry of that path; the entry is dated now.
    void setData(const QString &path, const QByteArray &data);
    void setEntry(const QString &path, const PackageEntry &entry) { m_entries.insert(path, entry); }
    bool remove(const QString &path) { return m_entries.remove(path) > 0; }
    // The file names directly inside a folder of the package.
    QStringList filesInFolder(const QString &folder) const;
    bool folderHasEntries(const QString &folder) const;
    void removeFolder(const QString &folder);
    QStringList paths() const { return m_entries.keys(); }

    // The most one entry may hold, read from disk or written to it, as in an archive
    // (ZipLimits::maxEntryBytes): a larger file refuses the package with the reason rather than being
    // read whole, and a larger entry is never written, so that whatever is written opens again.
    static qint64 maxEntryBytes() { return ZipLimits{}.maxEntryBytes; }
    // The most the whole package may hold, and its most files, as in an archive (ZipLimits): a larger
    // package is refused with the reason before a file of it is read, and never written.
    static qint64 maxTotalBytes() { return ZipLimits{}.maxTotalBytes; }
    static qint64 maxEntries() { return ZipLimits{}.maxEntries; }

    // The package on disk: its regular files (symbolic links are neither followed nor read), each
    // read into as much memory as it holds. False with a message when the folder cannot be listed, a
    // file cannot be read or is larger than maxEntryBytes, or the files together hold more than
    // maxTotalBytes or are more than maxEntries.
    // `expectedSizes`, when given, names files that are to be read only while they hold that many bytes
    // (what a recovery copy took, see TakenFiles): one that does not is left out unread, whatever it
    // holds, and bounds nothing.
    static bool readFromFolder(const QString &packagePath, VLDocumentPackage *package, QString *error = nullptr,
                               const QHash<QString, qint64> *expectedSizes = nullptr);

    // One read of a folder that no save swaps meanwhile (a copy beside the package, held by its lock):
    // false with the reason when a file of it cannot be read or it holds more than a package may.
    static bool readCopyFolder(const QString &path, VLDocumentPackage *package, QString *error = nullptr);
    // Makes the reads of files below `folder` fail with `code` (0 for none), as a failing medium does.
    static void failReadsForTesting(const QString &folder, int code);

    // Why the package at packagePath has no entry `entry` to read: there is none, or what bears its
    // name is not a regular file (a folder, a link, a pipe or a device).
    static QString absentEntryReason(const QString &packagePath, const QString &entry);

    // Writes the package beside packagePath and swaps it in only once every file is written and on the
    // disk (in one atomic exchange where the file system offers it). A recovery copy takes the files
    // of entries still as they were read (a clone or a link) instead of writing them, and records what
    // it took (TakenFiles). On any failure the folder that was there
    // stays as it was and the message, worded for `kind`, says why. An entry larger than
    // maxEntryBytes, or entries that hold more than maxTotalBytes or are more than maxEntries, refuse
    // the write before anything is made.
    // `fingerprint`, when given, receives the written package's fingerprintOnDisk, taken before the
    // swap so that a save elsewhere right after it is still noticed.
    // The swap holds the lock of the package folder (see lockPackage), so that it is one step with the
    // check against `expectedOnDisk`: when given, a package changed since that fingerprint (see
    // changedSince; judged by `heldOnDisk`, the entries read from it, or else by this package's) is left
    // as it is, and the answer is false with `changedOnDisk` set. A package that is not there counts as
    // unchanged.
    // `written`, when given, receives once the package took its name the entries as written, each with
    // the origin of its file under that name (taken once the files were flushed: renames keep it).
    bool writeToFolder(const QString &packagePath, QString *error = nullptr,
                       PackageFileWriter *writer = nullptr, QByteArray *fingerprint = nullptr,
                       const QByteArray *expectedOnDisk = nullptr, bool *changedOnDisk = nullptr,
                       PackageWriteKind kind = PackageWriteKind::Document, EntryMap *written = nullptr,
                       const EntryMap *heldOnDisk = nullptr) const;

    // After a save of this package's content: each entry that still is what the save wrote (the very
    // bytes it wrote, not a copy that may differ, and their date) takes the origin of its written file,
    // so that a recovery copy links it. The others keep theirs.
    void takeOriginsOf(const EntryMap &written);

    // After a save of the package under the name: removes, away from the calling thread, the copies
    // that saves stopped part-way left beside it (".NAME.saving-…", ".NAME.previous-…") where
    // HiddenCopyRule lets them go (broken, or nothing newer than the package), and what removals
    // stopped part-way left. A folder whose save is still running (in this or another process) holds a
    // lock and stays; while the package is not there, all of them stay, for restoreInterruptedSave.
    static void removeLeftoversOfEarlierSaves(const QString &packagePath);

    // What putting back after stopped saves did.
    struct StoppedSaves
    {
        bool putBack = false; // a copy a stopped save left now bears the package's name
        QString told;         // what the person should know of it; empty when nothing
    };

    // Where folders cannot be swapped in one step a save renames the package away and then its new
    // one in; stopped in between (or delivered out of order by a synchronised folder), it leaves the
    // old one (".NAME.previous-…") and the new one (".NAME.saving-…" of the same tag) beside the
    // name, either of them possibly not whole; a save stopped before its swap leaves its new one. Where
    // such copies are there and no save holds them, the package and the copies are judged as
    // HiddenCopyRule says: a whole copy newer than a whole package under the name, or else the newest
    // whole one where the package does not read whole, is put back, the package that had the name
    // kept under a visible name beside it; then the copies the rule lets go are removed (away from the
    // calling thread) and the others stay. The answer says what was found and what became of each,
    // or why nothing could be put back; it is empty where every copy went beside a whole package.
    // `files`, when given, makes the renames.
    static StoppedSaves restoreInterruptedSave(const QString &packagePath, PackageFileWriter *files = nullptr);
    // The same in two steps, so that the reading may run on another thread while the package under the
    // name is open: judgeStoppedSaves only reads (the package and the copies, as far as the rule needs)
    // and holds the copies it found; settleStoppedSaves acts on that. With `mayPutBack` false nothing is
    // put back (the package under the name changed or is being worked on meanwhile): a newer copy stays,
    // and is told as kept.
    struct StoppedSavesJudged;
    static std::shared_ptr<StoppedSavesJudged> judgeStoppedSaves(const QString &packagePath);
    static StoppedSaves settleStoppedSaves(StoppedSavesJudged &judged, PackageFileWriter *files = nullptr,
                                           bool mayPutBack = true);
    // Whether the judging found a copy to put back over the package under the name.
    static bool wouldPutBack(StoppedSavesJudged &judged);
    // Whether copies that saves of the package left are beside it (cheap: nothing is read).
    static bool hasCopiesOfStoppedSaves(const QString &packagePath);

    // A package of this account's that is marked read-only (a plain save is refused over it; a save
    // asked for by the person replaces it whole).
    static bool isReadOnlyPackage(const QString &packagePath);

    // What identifies the package's present content on disk: the folder, and each file's path, size,
    // modification time, inode and change time. Empty when no package is there. Any save (ours swaps a
    // new folder in) or any change by another program gives a different one, even one that puts the
    // file's times back: nobody can set a change time.
    static QByteArray fingerprintOnDisk(const QString &packagePath);
    // Whether the package at packagePath is no longer the one `expected` (its fingerprintOnDisk) was
    // taken of; false when nothing is there. A file whose change time alone moved (its mode or links
    // changed: a recovery copy links it) is still the same where `held`, the entries read from or
    // saved to that package, says so: its entry's origin still is that file (as a recovery copy judges
    // what it may take), or the entry holds the very bytes the file holds.
    static bool changedSince(const QString &packagePath, const QByteArray &expected, const EntryMap &held);
    const EntryMap &entries() const { return m_entries; }

    // The newest modification time among the package's files on disk; none when nothing is there.
    static OptionalDate modificationDateOnDisk(const QString &packagePath);

private:
    EntryMap m_entries;
};
