#include "document/VLDocumentController.h"

#include "document/PackageOpenLock.h"
#include "document/VLDocument.h"
#include "platform/FileKind.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/ReadProgress.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

VLDocumentController::VLDocumentController(VLDocumentControllerHost *host)
    : m_host(host ? host : &m_headless)
{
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

VLDocument *VLDocumentController::openDocumentWithContentsOfURL(const QString &path, bool display, QString *error,
                                                                ReadProgress *progress)
{
    m_openFileExtension = QFileInfo(path).suffix();
    QString message;
    // A named pipe, a device or a socket (or a link to one) is refused before any reader opens it: a
    // pipe holds the open until something writes, a device never ends. A package is a folder; an
    // archive or an XML file is a file.
    const FileKind::Kind kind = FileKind::of(path);
    const bool folderForm = documentKindForPath(path) == DocumentKind::Native;
    if (kind != FileKind::Kind::Missing && kind != FileKind::Kind::RegularFile
        && !(folderForm && kind == FileKind::Kind::Folder))
        return reportFailure(FileKind::refusal(path, kind), error);
    switch (documentKindForPath(path)) {
    case DocumentKind::MicrosoftProjectXML: {
        if (!m_xmlImport)
            return reportFailure(TQLocalized::string(QStringLiteral("Microsoft Project XML files cannot be opened yet.")),
                                 error);
        QString details;
        QString notice;
        std::unique_ptr<VLDocument> document = m_xmlImport(path, &message, &details, &notice, progress);
        if (!document && progress && progress->stopped())
            return nullptr;
        if (!document)
            return reportFailure(message, error, details);
        VLDocument *added = addDocument(std::move(document));
        if (display) {
            m_host->showDocument(added);
            if (!notice.isEmpty())
                m_host->presentNotice(added, notice);
        }
        return added;
    }
    case DocumentKind::ZippedArchive: {
        VLZDocument archive(this);
        m_lastUnpacked = nullptr;
        m_unpackedProgress = progress;
        const bool read = archive.readFromURL(path, QStringLiteral("vpjz"), &message, progress);
        m_unpackedProgress = nullptr;
        // Stopped: the package unpacked for it went again with the rest.
        if (!read && progress && progress->stopped())
            return nullptr;
        if (!read)
            return reportFailure(message, error);
        return m_lastUnpacked; // null when the panel was cancelled
    }
    case DocumentKind::Native:
        break;
    }
    VLDocument *opened = openNativePackage(path, display, &message, progress);
    if (!opened && progress && progress->stopped())
        return nullptr;
    return opened ? opened : reportFailure(message, error);
}

VLDocument *VLDocumentController::openNativePackage(const QString &path, bool display, QString *error,
                                                    ReadProgress *progress)
{
    // One document per package: opening it again shows the window it already has.
    if (VLDocument *existing = documentForURL(path)) {
        if (display)
            m_host->showDocument(existing);
        return existing;
    }
    // One running instance per package: another one that has it open holds its lock.
    std::shared_ptr<PackageOpenLock> lock = PackageOpenLock::acquire(path, error);
    if (!lock)
        return nullptr;
    auto document = std::make_unique<VLDocument>();
    if (!document->readFromURL(path, error, progress, !m_stoppedSavesLeftToCaller))
        return nullptr;
    // Stopped while the plan was built: it goes with its lock, before any window shows it.
    if (progress && !progress->stage(VLDocument::kBuiltStep, ReadProgress::kSteps))
        return nullptr;
    document->setOpenLock(std::move(lock));
    VLDocument *added = addDocument(std::move(document));
    if (display)
        m_host->showDocument(added);
    if (progress)
        progress->finish();
    return added;
}

QString VLDocumentController::canonicalPackagePath(const QString &path)
{
    if (path.isEmpty())
        return {};
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

VLDocument *VLDocumentController::documentForURL(const QString &path) const
{
    const QString wanted = canonicalPackagePath(path);
    if (wanted.isEmpty())
        return nullptr;
    for (const std::unique_ptr<VLDocument> &document : m_documents) {
        if (!document->fileURL().isEmpty() && canonicalPackagePath(document->fileURL()) == wanted)
            return document.get();
    }
    return nullptr;
}

QString VLDocumentController::untitledName() const
{
    return untitledName(TQLocalized::string(QStringLiteral("Untitled")));
}

QString VLDocumentController::untitledName(const QString &base) const
{
    // A saved plan goes by its package's name without the extension, as its project's title does.
    QSet<QString> taken;
    for (const std::unique_ptr<VLDocument> &document : m_documents) {
        const QString name = document->displayName();
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        taken.insert(document->fileURL().isEmpty() || dot <= 0 ? name : name.left(dot));
    }
    if (!taken.contains(base))
        return base;
    for (int number = 2;; ++number) {
        const QString name = base + QLatin1Char(' ') + QString::number(number);
        if (!taken.contains(name))
            return name;
    }
}

VLDocument *VLDocumentController::newDocument()
{
    return addDocument(VLDocument::initWithType(VLDocument::nativeTypeName()));
}

VLDocument *VLDocumentController::addDocument(std::unique_ptr<VLDocument> document)
{
    if (!document)
        return nullptr;
    // Each untitled document has a name of its own, so that its window and the questions about it
    // can be told apart: "Untitled 2", or "Garden 2" for a second import of a plan called Garden. The
    // project's title follows the name.
    if (document->fileURL().isEmpty() && !document->displayName().isEmpty())
        document->setDisplayName(untitledName(document->displayName()));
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
    closing->setAutosaveDelay(0);
    // Saved, discarded or closed: its recovery copy has done its work.
    closing->dropRecoveryCopy();
    // The views go first: nothing may reach the model while it is taken apart.
    closing->setRowOrganizer(nullptr);
    closing->setGanttTableViewController(nullptr);
    closing->setGanttView(nullptr);
    closing->setProjectOrganizer(nullptr);
    closing->setPreviewImageSource(nullptr);
    NotificationCenter::defaultCenter().removeObserver(closing.get());
    closing.reset();
}

QString VLDocumentController::unpackLocationForArchive(const UnzipPanelRequest &request)
{
    return m_host->unpackLocationForArchive(request);
}

bool VLDocumentController::packageWasUnpacked(VLZDocument *archive, const QString &packagePath, QString *error)
{
    Q_UNUSED(archive);
    // The unpacking took its share of the bar; the open fills the rest.
    ReadProgress *outer = m_unpackedProgress;
    if (outer && !outer->stage(outer->done(), ReadProgress::kSteps))
        return false;
    // A tick there, where the package is read on a worker, is told on: the events turn meanwhile.
    ReadProgress rest([outer](int done) { return outer->advance(done, ReadProgress::kSteps) && outer->tick(); });
    m_lastUnpacked = openNativePackage(packagePath, true, error, outer ? &rest : nullptr);
    return m_lastUnpacked != nullptr;
}
