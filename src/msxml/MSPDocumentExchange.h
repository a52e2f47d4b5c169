#pragma once

#include <QString>
#include <QStringList>

#include <memory>

class ReadProgress;
class VLDocument;
class VLDocumentController;

// Microsoft Project XML files as documents: an opened file becomes a new native document, and a
// native document is written out as such a file.
namespace mspdocument {

// Imports the file into the document as one bulk operation. The import log's lines go to `log`; an
// undo keeper the document already has records nothing of it. False as for mspconvert::importFile.
bool importIntoDocument(const QString &path, VLDocument *document, QStringList *log, QString *error = nullptr,
                        bool *unreadable = nullptr, QString *notice = nullptr, bool *refused = nullptr,
                        ReadProgress *progress = nullptr);

// A new untitled, edited native document holding the imported project, its import log kept on it.
// Null when nothing could be imported: `error` then says what is wrong (the reading error, or the
// alert text naming the file followed by the reason, with its line where the reader knows it; the
// alert blames the file's structure only when the reason is one of structure) and
// `details` holds the import's log; nothing half-imported survives. `notice` says what the person should
// know about a plan that did open (tasks that could not keep the file's dates). With `progress`, the
// import is told as it goes; stopped, it answers null with nothing in `error` or `details`.
std::unique_ptr<VLDocument> importDocument(const QString &path, QString *error = nullptr, QString *details = nullptr,
                                           QString *notice = nullptr, ReadProgress *progress = nullptr);

// Lets the controller open Microsoft Project XML files through importDocument.
void installImport(VLDocumentController &controller);

// How many companion documents of imports are still open; each closes itself a second after its
// import ended.
int openImportCompanions();

} // namespace mspdocument
