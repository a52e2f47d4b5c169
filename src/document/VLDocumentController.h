#pragma once

#include "document/VLZDocument.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ReadProgress;
class VLDocument;

// The windows side of the controller: alerts and showing a document. Headless use leaves it empty.
class VLDocumentControllerHost
{
public:
    virtual ~VLDocumentControllerHost() = default;
    // The message says what went wrong; details, when there are any, hold the log behind it.
    virtual void presentError(const QString & /*message*/, const QString & /*details*/ = QString()) {}
    virtual void showDocument(VLDocument * /*document*/) {}
    // What the person should know about a document that did open (an import whose plan could not keep
    // every date of its file), shown over its window.
    virtual void presentNotice(VLDocument * /*document*/, const QString & /*message*/) {}
    // Where to unpack an opened archive; empty when the panel was cancelled.
    virtual QString unpackLocationForArchive(const UnzipPanelRequest & /*request*/) { return {}; }
};

// Keeps the open documents and decides which kind of document reads a file: the extension of the
// file, whatever its case, picks it, and nothing of it carries over into File > New.
class VLDocumentController : private VLZDocumentHost
{
public:
    enum class DocumentKind { Native, ZippedArchive, MicrosoftProjectXML };

    // Imports a Microsoft Project XML file into a new native document; the XML import sets it. On failure
    // `error` says what is wrong and `details` holds the import's log; on success `notice` may say what
    // the person should know about the opened plan.
    // `progress`, when given, hears how far the import got and may stop it: then null comes back with
    // nothing to say.
    using XMLImportHook = std::function<std::unique_ptr<VLDocument>(const QString &path, QString *error,
                                                                    QString *details, QString *notice,
                                                                    ReadProgress *progress)>;

    explicit VLDocumentController(VLDocumentControllerHost *host = nullptr);
    ~VLDocumentController() override;
    VLDocumentController(const VLDocumentController &) = delete;
    VLDocumentController &operator=(const VLDocumentController &) = delete;

    static DocumentKind documentKindForPath(const QString &path);
    // Documents made without a file (new, template, import target) are always native.
    DocumentKind documentClassForType(const QString &typeName) const;
    // The extension of the last file opened through the controller.
    QString openFileExtension() const { return m_openFileExtension; }

    void setXMLImportHook(XMLImportHook hook) { m_xmlImport = std::move(hook); }

    // Opens a file by its kind. Null with a message (also presented) when nothing opened; an archive
    // whose unpack panel was cancelled opens nothing without an error. A package that is open
    // already is not read again: its document is shown and answered. A package another running
    // instance has open is not opened (see PackageOpenLock). With `progress`, a long read tells how far
    // it got and may be stopped: nothing opens then, and no error is presented.
    VLDocument *openDocumentWithContentsOfURL(const QString &path, bool display, QString *error = nullptr,
                                              ReadProgress *progress = nullptr);
    // While set, a package opens as it lies under its name, and the copies stopped saves left beside it
    // are left to the caller, which judges them away from this thread once the window shows.
    void setStoppedSavesLeftToCaller(bool left) { m_stoppedSavesLeftToCaller = left; }
    // A new untitled document named "Untitled", or "Untitled 2", "Untitled 3"... while the name is taken.
    VLDocument *newDocument();
    // The open document of that package, matched by canonical path; null when it is not open.
    VLDocument *documentForURL(const QString &path) const;
    static QString canonicalPackagePath(const QString &path);
    // The first untitled name no open document has.
    QString untitledName() const;
    // The name itself when no open document goes by it (a saved one by its package's name without the
    // extension), else the first "name 2", "name 3"... free.
    QString untitledName(const QString &base) const;
    // Takes a document made elsewhere (a template, an import) into the list.
    VLDocument *addDocument(std::unique_ptr<VLDocument> document);
    // Closes a document: the close check, then its object graph is taken apart and destroyed.
    void removeDocument(VLDocument *document);

    const std::vector<std::unique_ptr<VLDocument>> &documents() const { return m_documents; }
    VLDocument *currentDocument() const { return m_documents.empty() ? nullptr : m_documents.back().get(); }

private:
    QString unpackLocationForArchive(const UnzipPanelRequest &request) override;
    bool packageWasUnpacked(VLZDocument *archive, const QString &packagePath, QString *error) override;
    VLDocument *openNativePackage(const QString &path, bool display, QString *error,
                                  ReadProgress *progress = nullptr);
    VLDocument *reportFailure(const QString &message, QString *error, const QString &details = QString());

    VLDocumentControllerHost *m_host = nullptr;
    VLDocumentControllerHost m_headless;
    XMLImportHook m_xmlImport;
    QString m_openFileExtension;
    std::vector<std::unique_ptr<VLDocument>> m_documents;
    VLDocument *m_lastUnpacked = nullptr;
    // The progress of the archive being opened, for the package unpacked from it.
    ReadProgress *m_unpackedProgress = nullptr;
    bool m_stoppedSavesLeftToCaller = false;
};
