#pragma once

#include <QString>

class VLDocument;

// Renaming a saved document's package to a title the user typed: the package moves within its folder
// and only then does the document take the new file and title.
namespace PackageRename {

enum class Outcome {
    Renamed,      // the package moved; file, title and display name follow
    Unchanged,    // the same name, or an empty title (the old name stays)
    TargetExists, // something already has that name: both stay as they are
    Refused,      // the title cannot be one file name; `error` says why
    Failed,       // the move failed; nothing changed; `error` says why
};

struct Result
{
    Outcome outcome = Outcome::Unchanged;
    QString error;
};

// Why `title` cannot name a package in `folder` (a separator, "." or "..", a control character, longer
// than the folder's file system allows); empty when it can.
QString titleProblem(const QString &title, const QString &folder);

// Whether the document has a package on disk to rename: its file ends in a name with an extension.
bool isSavedDocument(const VLDocument *document);

Result renamePackage(VLDocument *document, const QString &title);

} // namespace PackageRename
