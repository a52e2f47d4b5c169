#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class VLDocument;
class VLDocumentController;

// Microsoft Project XML files as documents: an opened file becomes a new native document, and a
// native document is written out as such a file.
namespace mspdocument {

// Imports the file into the document as one bulk operation. The import log's lines go to `log`; an
// undo keeper the document already has records nothing of it. False as for mspconvert::importFile.
bool importIntoDocument(const QString &path, VLDocument *document, QStringList *log, QString *error = nullptr,
                        bool *unreadable = nullptr);

// A new untitled, edited native document holding the imported project, its import log kept on it.
// Null when nothing could be imported: `error` then holds the reading error, or the failure
// document's log followed by the alert text; nothing half-imported survives.
std::unique_ptr<VLDocument> importDocument(const QString &path, QString *error = nullptr);

// Lets the controller open Microsoft Project XML files through importDocument.
void installImport(VLDocumentController &controller);

// How many companion documents of imports are still open; each closes itself a second after its
// import ended.
int openImportCompanions();

} // namespace mspdocument
