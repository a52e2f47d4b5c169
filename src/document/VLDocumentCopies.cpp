/*
 * Duplicates a document by reopening its current package contents in a second, fileless one, and
 * ties a document to a given package path.
 */
#include "document/VLDocument.h"

#include "model/Project.h"
#include "platform/Localized.h"

#include <QFileInfo>

std::unique_ptr<VLDocument> VLDocument::duplicateDocument(QString *error)
{
    if (!m_project)
        return nullptr;
    // The package as it would be saved now: both records from the model, the other entries kept.
    const VLDocumentPackage package = fileWrapperOfType();
    auto copy = std::make_unique<VLDocument>();
    QString name = m_displayName;
    if (name.endsWith(QLatin1String(".vpj"), Qt::CaseInsensitive))
        name.chop(4);
    // Set before opening, which titles the project from this name: "Plan.vpj" becomes "Plan copy"
    // in English.
    copy->m_displayName = TQLocalized::string(QStringLiteral("%1 copy")).arg(name);
    if (!copy->openWithFileWrapper(package, error))
        return nullptr;
    copy->m_logImport = m_logImport;
    // Must follow the opening, which clears the change count; otherwise the unsaved copy would
    // pass for unedited.
    copy->updateChangeCount(kChangeDone);
    return copy;
}

void VLDocument::adoptPackageFile(const QString &packagePath)
{
    m_fileURL = QFileInfo(packagePath).absoluteFilePath();
    m_displayName = QFileInfo(packagePath).fileName();
    if (m_project)
        m_project->setTitle(QFileInfo(packagePath).completeBaseName());
    m_packageDateOnDisk = VLDocumentPackage::modificationDateOnDisk(m_fileURL);
    // The next plain save checks the package on disk against this fingerprint.
    m_packageFingerprint = VLDocumentPackage::fingerprintOnDisk(m_fileURL);
}
