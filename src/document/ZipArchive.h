#pragma once

#include <QString>
#include <QStringList>

class ReadProgress;

// Bounds on what one unpack may write, so that a small hostile archive cannot fill the disk. They are
// checked against the sizes the archive declares before anything is written, and again while writing.
struct ZipLimits
{
    qint64 maxEntries = 100000;
    qint64 maxTotalBytes = qint64(1) << 30; // uncompressed, summed over every entry
    qint64 maxEntryBytes = qint64(256) << 20;
    // An entry above this size may unpack to at most maxExpansion times what it takes in the archive:
    // a package's records and pictures never compress anywhere near that far.
    qint64 expansionCheckedFrom = qint64(1) << 20;
    qint64 maxExpansion = 100;
    // Each file reaches the disk before the folder takes the name: for folders kept for good, not for
    // those unpacked to be read once.
    bool durable = false;
};

// Makes a folder with whatever folders lead to it, remembering which of them it made, so that a step
// that fails afterwards can take away exactly those (emptied ones only) and leave nothing behind.
class MadeFolders
{
public:
    MadeFolders() = default;
    MadeFolders(const MadeFolders &) = delete;
    MadeFolders &operator=(const MadeFolders &) = delete;
    // Removes the folders it made unless kept.
    ~MadeFolders() { removeMade(); }

    bool make(const QString &folderPath);
    bool madeAny() const { return !m_made.isEmpty(); }
    // The folders stay: the step they were made for succeeded.
    void keep() { m_made.clear(); }
    // Removes every folder made here, deepest first, each with everything in it.
    void removeMade();

private:
    QStringList m_made; // outermost first
};

// The zip container of a package (the vpjz form): packs the regular files of a folder and
// unpacks an archive into a folder. Both answer false with a message for the alert on failure.
class ZipArchive
{
public:
    ZipArchive() = delete;

    // Writes every regular file below folderPath under its folder-relative path, deflated at
    // zlib's default level. The archive is written beside archivePath and swapped in only when
    // complete, so a failed write leaves an existing file as it was. Symbolic links are neither
    // followed nor stored. A missing folder is a failure, not an empty archive. Whatever unpackToFolder
    // would refuse under the same limits is not written (too many files, an entry or all of them too
    // large); an entry that deflates further than the limits believe is stored as it is.
    static bool packFolder(const QString &folderPath, const QString &archivePath,
                           QString *error = nullptr, const ZipLimits &limits = {});
    // The same archive written into the file at archivePath as it is (made or emptied first), for a
    // caller that puts it in place itself. With `progress`, the bytes packed are told within its
    // current stage; stopped, it ends at once and answers false without a reason.
    static bool packFolderInto(const QString &folderPath, const QString &archivePath, QString *error = nullptr,
                               ReadProgress *progress = nullptr, const ZipLimits &limits = {});

    // Extracts every entry of the archive into folderPath (created when missing), replacing files
    // of the same path and keeping every other file. Every entry name is checked before anything
    // is written: a name that could reach outside the folder refuses the whole archive, and so do
    // declared sizes beyond the limits or beyond the free space. Entries are extracted beside the
    // folder first and moved in only when all of them came out whole; a refusal leaves nothing. With
    // `progress`, the entries and bytes unpacked are told within its current stage; stopped, it ends
    // leaving nothing, and answers false without a reason.
    static bool unpackToFolder(const QString &archivePath, const QString &folderPath,
                               QString *error = nullptr, const ZipLimits &limits = {},
                               ReadProgress *progress = nullptr);

    // The folder-relative paths of the regular files below folderPath, sorted; symbolic links
    // (to files or folders) are left out and not descended into.
    static QStringList regularFilesBelow(const QString &folderPath, bool *ok = nullptr);

    // Whether a stored entry name stays inside the folder it is unpacked into: not empty, not
    // absolute, no drive letter, no ".." component, no NUL byte; a backslash separates folders.
    static bool isSafeEntryName(const QByteArray &name);
};
