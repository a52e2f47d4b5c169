#pragma once

#include <QString>

#include "document/ZipArchive.h"

class VLZDocument;

// What the unpack-location panel is asked to show.
struct UnzipPanelRequest
{
    QString message;         // "Please select a path where to save unzip file"
    QString title;           // "Unzip file..."
    QString startFolder;     // the user's Desktop
    QString proposedName;    // the archive's file name without its extension
    QString allowedExtension; // "vpj"; other types allowed too, extension hidden, folders creatable
};

// The windows side of an archive document: the panel that asks where to unpack and the document
// controller that opens the unpacked package. Headless use and tests give their own.
class VLZDocumentHost
{
public:
    virtual ~VLZDocumentHost() = default;
    // The package path the user chose; empty when the panel was cancelled.
    virtual QString unpackLocationForArchive(const UnzipPanelRequest &request) = 0;
    // Opens and shows the package, then closes the archive document. False, with the message, when
    // the package was refused: the unpacking is then undone where it made the folder.
    virtual bool packageWasUnpacked(VLZDocument *archive, const QString &packagePath, QString *error) = 0;
};

// An opened vpjz archive: asks where to unpack it, unpacks it and hands the package on. It shows
// no window and is never edited or saved.
class VLZDocument
{
public:
    explicit VLZDocument(VLZDocumentHost *host = nullptr);

    static QString fileExtension(); // "vpjz"

    QString fileURL() const { return m_fileURL; }

    // Opening an archive. Cancelling the panel is not a failure; an archive that cannot be
    // unpacked is, with the message for the alert.
    // With `progress`, the unpacking runs on a worker thread and takes the first half of its current
    // stage, this thread handling events meanwhile; stopped, nothing unpacked stays.
    bool readFromURL(const QString &archivePath, const QString &typeName, QString *error = nullptr,
                     ReadProgress *progress = nullptr);
    // Unpacks this archive into packagePath and hands the package to the host. When the archive or
    // the package is refused, the folders made for the purpose are removed again.
    bool addProjectFromURL(const QString &packagePath, QString *error = nullptr, ReadProgress *progress = nullptr);

    // Unpacks with overwrite; false with a message when the archive cannot be opened or unpacked.
    static bool extractArchivedFileToPath(const QString &folderPath, const QString &archivePath,
                                          QString *error = nullptr, const ZipLimits &limits = {},
                                          ReadProgress *progress = nullptr);
    // The vpjz of a saved package (the document's export); false when the package is not on disk.
    static bool writeArchiveOfPackage(const QString &packagePath, const QString &archivePath,
                                      QString *error = nullptr);

private:
    VLZDocumentHost *m_host = nullptr;
    QString m_fileURL;
};
