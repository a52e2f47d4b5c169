/*
 * Unpacks the input bytes inside a temporary folder and judges the result by what is then on disk.
 * zip_unpack lays out the fixtures, runs both unpacks one after the other, and hands the whole
 * folder to checkTree, whether or not they succeeded. checkTree knows the fixtures by exact
 * relative path, so a new link, or a new fixture outside "fresh" and "existing", must be added to
 * its list too. An empty result means nothing to report, which includes a setup that failed; other
 * text names the broken rule.
 */
#pragma once

#include "document/VLZDocument.h"
#include "document/ZipArchive.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

namespace fuzzharness {

namespace zipunpack {

namespace fs = std::filesystem;

inline bool writeFile(const fs::path &path, const QByteArray &bytes)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A file that cannot be opened reads as empty, so a deleted target.txt fails the comparison with
// "untouched" just as a changed one does.
inline QByteArray readFile(const fs::path &path)
{
    QFile file(QString::fromStdString(path.string()));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything below `root`, links not followed: what lies outside the unpack folders must be exactly
// what was put there, and the unpacker itself never makes a link.
inline QString checkTree(const fs::path &root, qint64 maxBytes)
{
    std::error_code code;
    qint64 bytes = 0;
    for (fs::recursive_directory_iterator it(root, code), end; !code && it != end; it.increment(code)) {
        const fs::path relative = it->path().lexically_relative(root);
        const std::string first = relative.begin()->string();
        const fs::file_status status = it->symlink_status(code);
        // Leaving with the code still set lets the check after the loop report it; another
        // increment would overwrite it.
        if (code)
            break;
        if (relative == "archive.vpjz" || relative == "outside" || relative == "outside/target.txt"
            || relative == "existing/link" || relative == "existing/file-link")
            continue;
        // The whole first component is compared, not a prefix: "fresh/a/b" passes, while a sibling
        // such as "fresh2" is reported.
        if (first != "fresh" && first != "existing")
            return QStringLiteral("the unpack left or wrote “%1” outside its folder")
                .arg(QString::fromStdString(relative.string()));
        // The two planted links were skipped above, so a link found here came from the unpack.
        if (status.type() == fs::file_type::symlink)
            return QStringLiteral("the unpack made the link “%1”").arg(QString::fromStdString(relative.string()));
        if (status.type() == fs::file_type::regular)
            bytes += qint64(it->file_size(code));
    }
    if (code)
        return QStringLiteral("the unpacked tree cannot be listed: %1").arg(QString::fromStdString(code.message()));
    if (bytes > maxBytes)
        return QStringLiteral("the unpack wrote %1 bytes, more than its bound").arg(bytes);
    if (readFile(root / "outside" / "target.txt") != "untouched")
        return QStringLiteral("a file outside the folder was changed");
    fs::directory_iterator outside(root / "outside", code);
    int count = 0;
    for (; !code && outside != fs::directory_iterator(); outside.increment(code))
        ++count;
    if (count != 1)
        return QStringLiteral("something was written into a folder outside the package");
    return {};
}

} // namespace zipunpack

// A vpjz archive unpacked twice: into a new folder, and over an existing package that holds links
// to a folder and a file outside it. Nothing may land outside the chosen folder, a refused archive
// leaves no new folder behind, and the bounds on entries and bytes hold.
inline QString zip_unpack(QByteArrayView data)
{
    namespace fs = std::filesystem;
    QTemporaryDir temporary;
    if (!temporary.isValid())
        return {};
    const fs::path root = fs::path(temporary.path().toStdString());
    std::error_code code;
    fs::create_directories(root / "outside", code);
    fs::create_directories(root / "existing", code);
    if (code || !zipunpack::writeFile(root / "outside" / "target.txt", "untouched")
        || !zipunpack::writeFile(root / "existing" / "keep.txt", "kept") || !zipunpack::writeFile(root / "archive.vpjz", data.toByteArray()))
        return {};
    // Entries such as "link/x" or "file-link" in an archive would reach outside the package if the
    // unpack followed these links.
    fs::create_directory_symlink(root / "outside", root / "existing" / "link", code);
    fs::create_symlink(root / "outside" / "target.txt", root / "existing" / "file-link", code);
    if (code)
        return {};

    ZipLimits limits;
    limits.maxEntries = 256;
    limits.maxTotalBytes = 4 << 20;
    const QString archive = QString::fromStdString((root / "archive.vpjz").string());
    QString error;
    const bool fresh = VLZDocument::extractArchivedFileToPath(QString::fromStdString((root / "fresh").string()),
                                                              archive, &error, limits);
    if (!fresh && error.isEmpty())
        return QStringLiteral("a refused archive without a message");
    if (!fresh && fs::exists(root / "fresh"))
        return QStringLiteral("a refused archive left its folder behind");
    // Without this, a message left from the first unpack would hide a second refusal that gives
    // none.
    error.clear();
    const bool over = ZipArchive::unpackToFolder(archive, QString::fromStdString((root / "existing").string()), &error, limits);
    if (!over && error.isEmpty())
        return QStringLiteral("a refused archive without a message");
    // Both unpacks may each write up to 4194304 bytes, and the extra 64 leave room for the 4 bytes
    // of keep.txt, which are counted too.
    return zipunpack::checkTree(root, 2 * limits.maxTotalBytes + 64);
}

} // namespace fuzzharness
