#pragma once

#include <QtGlobal>

class VLDocument;

// The Edit requests the chart and the outline both send: they are posted for the document's command
// controller, which carries them out with their undo steps.
namespace EditRequests {

enum class Request { Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, DeselectAll };

// When a request can do something: the undo and redo lists, the selection, a buffer holding a task
// that still exists. Without a document only Cut, Copy and Select All stay available.
bool isEnabled(VLDocument *document, Request request);

void undo(VLDocument *document);
void redo(VLDocument *document);
void deleteSelection(VLDocument *document);
// Every task of the project in outline order, those the filter hides included.
void selectAll(VLDocument *document);
void deselectAll(VLDocument *document);
// Paste before (0), after (1), inside (2) the target, or at the end (3, target -1).
void pasteAt(VLDocument *document, quint64 position, qint64 targetTaskID);

} // namespace EditRequests
