#pragma once

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QList>
#include <QMap>
#include <QString>

#include <minizip/unzip.h>
#include <minizip/zip.h>
#include <zlib.h>

#include <ostream>

// Readable QString values in assertion messages.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace ziptest {

// One entry of a hand-made archive; a wrong CRC stands for data damaged in transit.
struct RawEntry
{
    QByteArray name;
    QByteArray data;
    bool wrongCrc = false;
};

// Writes entries exactly as named, which our own writer would never do.
inline bool writeRawZip(const QString &path, const QList<RawEntry> &entries)
{
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const RawEntry &entry : entries) {
        zip_fileinfo info{};
        info.tmz_date.tm_year = 2024;
        info.tmz_date.tm_mday = 1;
        if (entry.wrongCrc) {
            // Stored raw so that the CRC can be set by hand.
            ok &= zipOpenNewFileInZip2_64(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0,
                                          nullptr, 0, 0, 1, 0) == ZIP_OK;
            ok &= zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size())) == ZIP_OK;
            const uLong crc = crc32(0, reinterpret_cast<const Bytef *>(entry.data.constData()),
                                    uInt(entry.data.size()));
            ok &= zipCloseFileInZipRaw64(zip, ZPOS64_T(entry.data.size()), crc ^ 0x5a5a5a5aUL) == ZIP_OK;
        } else {
            ok &= zipOpenNewFileInZip64(zip, entry.name.constData(), &info, nullptr, 0, nullptr, 0,
                                        nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION, 0) == ZIP_OK;
            ok &= zipWriteInFileInZip(zip, entry.data.constData(), unsigned(entry.data.size())) == ZIP_OK;
            ok &= zipCloseFileInZip(zip) == ZIP_OK;
        }
    }
    ok &= zipClose(zip, nullptr) == ZIP_OK;
    return ok;
}

// The stored entry names, in archive order; empty when the archive does not open.
inline QStringList entryNames(const QString &path)
{
    QStringList names;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return names;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[1024] = {};
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0);
        names.append(QString::fromUtf8(name));
    }
    unzClose(zip);
    return names;
}

inline bool writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file and folder below root (hidden ones too), relative, with the content of files.
inline QMap<QString, QByteArray> tree(const QString &root)
{
    QMap<QString, QByteArray> result;
    QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        result.insert(base.relativeFilePath(path),
                      info.isDir() && !info.isSymLink() ? QByteArray("<folder>") : readFile(path));
    }
    return result;
}

} // namespace ziptest
