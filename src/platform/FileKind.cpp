/*
 * Tells what lies at a path, a descriptor or a folder's listing entry, and words the answer for
 * the user. The path and descriptor lookups take a status and hand its mode to one shared mapping;
 * a failed status counts as missing. The texts build on the resulting kind. The search for an
 * undecodable name stands apart: it walks the path from the root, name by name, and reads a
 * folder's raw entries only at the first name that is not found.
 */
#include "platform/FileKind.h"

#include "platform/Localized.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <dirent.h>
#include <sys/stat.h>

namespace FileKind {

// The link test comes first because is_directory and is_regular_file follow links, so a link to a
// folder would otherwise be told as a folder. On an error the result is none and `code` says why.
std::filesystem::file_type listedType(const std::filesystem::directory_entry &entry, std::error_code &code)
{
    // A link, or a type the listing did not tell, takes one look that does not follow it; any other
    // type the listing told is taken as it is.
    if (entry.is_symlink(code) || code)
        return code ? std::filesystem::file_type::none : std::filesystem::file_type::symlink;
    if (entry.is_directory(code))
        return std::filesystem::file_type::directory;
    if (!code && entry.is_regular_file(code))
        return std::filesystem::file_type::regular;
    return code ? std::filesystem::file_type::none : entry.symlink_status(code).type();
}

// Missing is not a result here, and a mode of no listed type gives Other, as a link's own mode
// from lstat does.
Kind ofMode(mode_t mode)
{
    if (S_ISREG(mode))
        return Kind::RegularFile;
    if (S_ISDIR(mode))
        return Kind::Folder;
    if (S_ISFIFO(mode))
        return Kind::NamedPipe;
    if (S_ISCHR(mode))
        return Kind::CharacterDevice;
    if (S_ISBLK(mode))
        return Kind::BlockDevice;
    if (S_ISSOCK(mode))
        return Kind::Socket;
    return Kind::Other;
}

Kind of(const QString &path)
{
    struct stat status {};
    // Any failure counts as missing, so a dangling link or a path through a folder that may not be
    // searched gives Missing too.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &status) != 0)
        return Kind::Missing;
    return ofMode(status.st_mode);
}

Kind ofDescriptor(int descriptor)
{
    struct stat status {};
    if (::fstat(descriptor, &status) != 0)
        return Kind::Missing;
    return ofMode(status.st_mode);
}

QString described(Kind kind)
{
    switch (kind) {
    case Kind::Missing:
        return TQLocalized::string(QStringLiteral("missing"));
    case Kind::RegularFile:
        return TQLocalized::string(QStringLiteral("a file"));
    case Kind::Folder:
        return TQLocalized::string(QStringLiteral("a folder"));
    case Kind::NamedPipe:
        return TQLocalized::string(QStringLiteral("a named pipe (FIFO)"));
    case Kind::CharacterDevice:
        return TQLocalized::string(QStringLiteral("a character device"));
    case Kind::BlockDevice:
        return TQLocalized::string(QStringLiteral("a block device"));
    case Kind::Socket:
        return TQLocalized::string(QStringLiteral("a socket"));
    case Kind::Other:
        break;
    }
    return TQLocalized::string(QStringLiteral("a special file"));
}

QString refusal(const QString &path, Kind kind)
{
    const QString name = QFileInfo(path).fileName();
    if (kind == Kind::Missing)
        return TQLocalized::string(QStringLiteral("“%1” does not exist.")).arg(name);
    // Both values go in with one arg call, so a “%2” inside the file's name is not taken for a
    // place to fill.
    return TQLocalized::string(QStringLiteral("“%1” is %2, not a regular file, so nothing was read from it."))
        .arg(name, described(kind));
}

QString undecodableName(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QString absolute = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    QString folder = QStringLiteral("/");
    for (const QString &name : absolute.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QString next = QDir(folder).filePath(name);
        struct stat entry {};
        // lstat, so that a dangling link on the path counts as found.
        if (::lstat(QFile::encodeName(next).constData(), &entry) == 0) {
            folder = next;
            continue;
        }
        // Missing here: an entry of the folder whose bytes read as this name, but are not it.
        if (!name.contains(QChar::ReplacementCharacter))
            return {};
        DIR *listing = ::opendir(QFile::encodeName(folder).constData());
        if (!listing)
            return {};
        bool found = false;
        while (const dirent *item = ::readdir(listing)) {
            const QByteArray bytes(item->d_name);
            // For example, the bytes “caf” and 0xE9 read as “caf” and U+FFFD, which encodes to EF
            // BF BD: the decoded names match, the bytes do not.
            if (QFile::decodeName(bytes) == name && QFile::encodeName(name) != bytes) {
                found = true;
                break;
            }
        }
        ::closedir(listing);
        if (!found)
            return {};
        return TQLocalized::string(QStringLiteral("“%1” cannot be opened: the name “%2” on its path holds bytes that "
                                                  "are not UTF-8, so Velmora cannot reach it by name. Rename it, then "
                                                  "open it again."))
            .arg(QFileInfo(absolute).fileName(), name);
    }
    return {};
}

} // namespace FileKind
