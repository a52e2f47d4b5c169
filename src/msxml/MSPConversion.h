#pragma once

#include "MSPProject.h"
#include "platform/Date.h"

#include <QStringList>

#include <functional>
#include <memory>

class ReadProgress;
class VLDocument;

// The conversion between an element tree and the model of a document, in both directions.
namespace mspconvert {

// Builds the project of a fresh document from a tree. The whole file is planned first, so a file that
// cannot be imported fails before the model is touched; then settings, calendar and currency, the
// project, resources in file order, tasks with their assignments, the outline and the relations go in
// as one bulk operation, re-dated once at the end. Lines worth reading go to `log`; false, with the
// reason in `error`, when the file cannot be imported: one without a usable project (dates outside the
// years the engine places) or calendar (no working time in its week). Lags in elapsed time or percent,
// elapsed durations, constraints, over-long lags and tasks the schedule cannot place are converted or
// held with a log line each. Everything of the file the plan does not keep as it stands (links left out,
// values held to their bounds, texts cut, UIDs renumbered, tasks moved) is told in `notice`, a line per
// kind with the first few named, for the person to read after opening.
bool importInto(const MSPProject &tree, VLDocument *document, QStringList *log, QString *error = nullptr,
                QString *notice = nullptr);

// The tree written for a document: project fields, the project calendar and one per resource, the
// project summary task and every task in outline order, the placeholder and every resource in the
// project's order, every assignment.
std::shared_ptr<MSPProject> exportProject(VLDocument *document);

// Reads a file and imports it into the document. The start and end lines of the import log and, on
// failure, the failure lines are added to `log`. False when the file is unreadable, not of the format
// or not importable; `unreadable` tells the first case apart, and `refused` a file whose structure is
// not at fault: one the import does not take (its size, a document type declaration, an undeclared
// entity) or whose plan it cannot hold (its years, its depth, a week without working time).
// With `progress`, each stage of the read and the build is told as it goes; when it says stop, the
// import ends at once and answers false with nothing in `error`, the document half built, to be dropped.
bool importFile(const QString &path, VLDocument *document, QStringList *log, QString *error = nullptr,
                bool *unreadable = nullptr, QString *notice = nullptr, bool *refused = nullptr,
                ReadProgress *progress = nullptr);

// Exports a document to a file, replacing it only once everything is written. False, with the reason,
// when the tree cannot be written or the file cannot be. Written, `notice` says what other programs
// will not read as the plan holds it (empty when nothing), for the person to read.
bool exportToFile(VLDocument *document, const QString &path, Date now, QString *error = nullptr,
                  QString *notice = nullptr);

// The same export in two halves, so that the window is held only for the first: what the tree is made
// of is read from the plan as it is now here, on the thread that owns the document (the values of its
// tasks, not their texts), and the function returned makes the same tree and text of it and writes
// them into the file at `path` on any thread, once, telling `progress` as it goes (stopped, it ends at
// once and answers false). It writes that file as it is: putting it in place is the caller's. Null,
// with the reason, when there is nothing to export. `notice` is that of exportToFile, for the file the
// writer will write.
using ExportWriter = std::function<bool(const QString &path, ReadProgress *progress, QString *error)>;
ExportWriter prepareExport(VLDocument *document, Date now, QString *error = nullptr, QString *notice = nullptr);

} // namespace mspconvert
