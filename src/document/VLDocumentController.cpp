#include "document/VLDocumentController.h"

#include "document/VLDocument.h"
#include "msxml/MSPDocumentExchange.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"

#include <QFileInfo>

VLDocumentController::VLDocumentController(VLDocumentControllerHost *host)
    : m_host(host ? host : &m_headless)
{
    mspdocument::installImport(*this);
}

VLDocumentController::~VLDocumentController()
{
    while (!m_documents.empty())
        removeDocument(m_documents.back().get());
}

VLDocumentController::DocumentKind VLDocumentController::documentKindForPath(const QString &path)
{
    const QString extension = QFileInfo(path).suffix();
    if (extension.compare(QLatin1String("xml"), Qt::CaseInsensitive) == 0)
        return DocumentKind::MicrosoftProjectXML;
    if (extension.compare(VLZDocument::fileExtension(), Qt::CaseInsensitive) == 0)
        return DocumentKind::ZippedArchive;
    return DocumentKind::Native;
}

VLDocumentController::DocumentKind VLDocumentController::documentClassForType(const QString &typeName) const
{
    Q_UNUSED(typeName);
    return DocumentKind::Native;
}

VLDocument *VLDocumentController::reportFailure(const QString &message, QString *error, const QString &details)
{
    if (error)
        *error = message;
    m_host->presentError(message, details);
    return nullptr;
}

VLDocument *VLDocumentController::openDocumentWithContentsOfURL(const QString &path, bool display, QString *error)
{
    m_openFileExtension = QFileInfo(path).suffix();
    QString message;
    switch (documentKindForPath(path)) {
    case DocumentKind::MicrosoftProjectXML: {
        if (!m_xmlImport)
            return reportFailure(TQLocalized::string(QStringLiteral("Microsoft Project XML files cannot be opened yet.")),
                                 error);
        QString details;
        std::unique_ptr<VLDocument> document = m_xmlImport(path, &message, &details);
        if (!document)
            return reportFailure(message, error, details);
        VLDocument *added = addDocument(std::move(document));
        if (display)
            m_host->showDocument(added);
        return added;
    }
    case DocumentKind::ZippedArchive: {
        VLZDocument archive(this);
        m_lastUnpacked = nullptr;
        m_unpackError.clear();
        if (!archive.readFromURL(path, QStringLiteral("vpjz"), &message))
            return reportFailure(message, error);
        if (!m_unpackError.isEmpty()) {
            // Already presented by the open of the unpacked package.
            if (error)
                *error = m_unpackError;
            return nullptr;
        }
        return m_lastUnpacked; // null when the panel was cancelled
    }
    case DocumentKind::Native:
        break;
    }
    auto document = std::make_unique<VLDocument>();
    if (!document->readFromURL(path, &message))
        return reportFailure(message, error);
    VLDocument *added = addDocument(std::move(document));
    if (display)
        m_host->showDocument(added);
    return added;
}

VLDocument *VLDocumentController::newDocument()
{
    return addDocument(VLDocument::initWithType(VLDocument::nativeTypeName()));
}

VLDocument *VLDocumentController::addDocument(std::unique_ptr<VLDocument> document)
{
    if (!document)
        return nullptr;
    m_documents.push_back(std::move(document));
    return m_documents.back().get();
}

void VLDocumentController::removeDocument(VLDocument *document)
{
    auto it = std::find_if(m_documents.begin(), m_documents.end(),
                           [document](const std::unique_ptr<VLDocument> &item) { return item.get() == document; });
    if (it == m_documents.end())
        return;
    std::unique_ptr<VLDocument> closing = std::move(*it);
    m_documents.erase(it);
    closing->canCloseDocument();
    closing->setAutosaveInterval(0);
    // The views go first: nothing may reach the model while it is taken apart.
    closing->setRowOrganizer(nullptr);
    closing->setGantTableViewController(nullptr);
    closing->setGantView(nullptr);
    closing->setProjectOrganizer(nullptr);
    closing->setPreviewImageSource(nullptr);
    NotificationCenter::defaultCenter().removeObserver(closing.get());
    closing.reset();
}

QString VLDocumentController::unpackLocationForArchive(const UnzipPanelRequest &request)
{
    return m_host->unpackLocationForArchive(request);
}

void VLDocumentController::packageWasUnpacked(VLZDocument *archive, const QString &packagePath)
{
    Q_UNUSED(archive);
    QString message;
    m_lastUnpacked = openDocumentWithContentsOfURL(packagePath, true, &message);
    if (!m_lastUnpacked)
        m_unpackError = message;
}
