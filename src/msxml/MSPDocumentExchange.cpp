#include "MSPDocumentExchange.h"

#include "MSPConversion.h"
#include "XMLProjectDocument.h"
#include "document/VLDocument.h"
#include "document/VLDocumentController.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "platform/Date.h"
#include "platform/Functional.h"
#include "platform/MemoryShortage.h"
#include "platform/ReadProgress.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace mspdocument {

namespace {

// The XML document an import reads through has no window and holds nothing once the native
// document exists; it stays open for a moment and then closes itself.
std::vector<std::shared_ptr<XMLProjectDocument>> &companions()
{
    static std::vector<std::shared_ptr<XMLProjectDocument>> open;
    return open;
}

void openCompanionUntilClosed()
{
    auto companion = std::make_shared<XMLProjectDocument>();
    companions().push_back(companion);
    std::weak_ptr<XMLProjectDocument> weak = companion;
    Functional::executeAfterSpecifiedTime(1.0, [weak] {
        const std::shared_ptr<XMLProjectDocument> closing = weak.lock();
        if (!closing)
            return;
        auto &open = companions();
        open.erase(std::remove(open.begin(), open.end(), closing), open.end());
    });
}

// The model's setters ask the undo keeper for a snapshot each; an import is no user edit, and the
// drawing lock covers only its middle, so the keeper is told to let the whole import pass.
class UndoPause
{
public:
    explicit UndoPause(VLDocument *document)
        : m_manager(document ? document->existingUndoManager() : nullptr)
    {
        if (m_manager)
            m_manager->beginCoveredEdit();
    }
    ~UndoPause()
    {
        if (m_manager)
            m_manager->endCoveredEdit();
    }
    UndoPause(const UndoPause &) = delete;
    UndoPause &operator=(const UndoPause &) = delete;

private:
    UndoRedoManager *m_manager;
};

} // namespace

bool importIntoDocument(const QString &path, VLDocument *document, QStringList *log, QString *error, bool *unreadable,
                        QString *notice, bool *refused, ReadProgress *progress)
{
    UndoPause pause(document);
    return mspconvert::importFile(path, document, log, error, unreadable, notice, refused, progress);
}

std::unique_ptr<VLDocument> importDocument(const QString &path, QString *error, QString *details, QString *notice,
                                           ReadProgress *progress)
{
    openCompanionUntilClosed();
    std::unique_ptr<VLDocument> document = VLDocument::initWithType(VLDocument::nativeTypeName());
    QStringList log;
    QString reason;
    bool unreadable = false;
    bool refused = false;
    bool imported = false;
    const bool hadMemory = MemoryShortage::run([&] {
        MemoryShortage::probe(MemoryShortage::Stage::Build);
        imported = document && importIntoDocument(path, document.get(), &log, &reason, &unreadable, notice, &refused, progress);
    });
    if (!hadMemory) {
        // The half-filled document goes, and with it what the import took.
        document.reset();
        if (error)
            *error = MemoryShortage::openRefusal(path);
        return nullptr;
    }
    if (!imported) {
        document.reset();
        if (progress && progress->stopped())
            return nullptr;
        // The half-filled document goes unseen; its log stays behind the alert's details, and the
        // alert itself says what is wrong rather than how far the import got: the file's structure only
        // when that is at fault.
        document.reset();
        if (error && unreadable) {
            *error = reason;
        } else if (error) {
            const QUrl source = QUrl::fromLocalFile(path);
            *error = refused ? XMLProjectDocument::importRefusalAlertText(source)
                             : XMLProjectDocument::importFailureAlertText(source);
            if (!reason.isEmpty())
                *error += QStringLiteral("\n\n") + reason;
        }
        if (details && !unreadable)
            *details = log.join(QLatin1Char('\n'));
        return nullptr;
    }
    for (const QString &line : std::as_const(log))
        document->addLog(line);
    // The window is named after the plan, as the title follows the window's name from here on.
    if (document->project() && !document->project()->title().trimmed().isEmpty())
        document->setDisplayName(document->project()->title().trimmed());
    // The new document counts as changed until it is saved somewhere. Its project entry is written
    // when the package is taken (save, autosave, duplicate): archiving a large plan here only delayed
    // its window.
    document->changeFileWrapperProjectSettings(document->documentFileWrapper());
    document->updateChangeCount(VLDocument::kChangeRedone);
    return document;
}

void installImport(VLDocumentController &controller)
{
    controller.setXMLImportHook(
        [](const QString &path, QString *error, QString *details, QString *notice, ReadProgress *progress) {
            return importDocument(path, error, details, notice, progress);
        });
}

int openImportCompanions()
{
    return int(companions().size());
}

} // namespace mspdocument
