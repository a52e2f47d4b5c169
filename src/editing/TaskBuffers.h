#pragma once

#include <QSet>

class VLDocument;

// Copy and Cut of the chart and the outline: both fill the document's buffers with identifiers.
namespace TaskBuffers {

// Holds the selection, in selection order, for pasting copies.
void copySelectedTasks(VLDocument *document);

// Holds the selection with the descendants of its groups for a move and takes them out of the
// chart and the outline. The tasks stay in the project until a paste moves them, and no undo step is
// taken: the paste is the step. Answers the held identifiers.
QSet<qint64> cutSelectedTasks(VLDocument *document);

} // namespace TaskBuffers
