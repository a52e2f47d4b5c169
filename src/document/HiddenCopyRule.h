#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class FolderLock;

// What may become of the hidden copies that stopped saves leave beside a package (".NAME.saving-…",
// ".NAME.previous-…"): the open, the tidy after a save and the recovery of a copy all ask here. A copy
// goes only when its content is broken, or when it holds nothing that the whole package bearing the
// name lacks: the same bytes, or older by what the saves recorded. A copy the system would not let be
// read stays, and so does one whose age nothing tells.
namespace HiddenCopyRule {

// What a save writes inside the package it makes: an identity of its own and those of the packages it
// replaced under that name, newest first, and the shape of the files it wrote. It goes with the folder
// through copies and renames, which the files' modification times do not; it also goes where the
// folder's other files do not (a sync or a restore of some of them), so it is trusted only for a
// folder whose files still have that shape.
struct SaveRecord
{
    QByteArray identity;
    QList<QByteArray> replaced;
    QByteArray shape; // empty where an older version recorded none
};

// The record's file, at the package's top; a read of the package leaves it out of the entries.
QString recordFileName();
// The package's record; none where it holds none that reads (a package an older version wrote).
std::optional<SaveRecord> recordOf(const QString &packagePath);
// The record of a new package that takes the name `packagePath` from what bears it now, whose files
// have `shape`.
QByteArray newRecordReplacing(const QString &packagePath, const QByteArray &shape);

// What tells a package's files apart without reading them: each one's path and size (the record's
// own file left out), in any order.
using FileSizes = QList<std::pair<QString, qint64>>;
QByteArray shapeOf(FileSizes files);

enum class Content {
    NotRead, // not looked at: its record settled it
    Refused, // the system would not let it be read (EIO, EACCES, EPERM, ...)
    Whole,
    Broken, // cut short, undecodable, or without its plan
};

// A package as far as it was looked at.
struct Seen
{
    Content content = Content::NotRead;
    std::optional<SaveRecord> record;
    bool recordAgrees = false; // its files are of the shape its record names
    QByteArray digest; // of its entries' paths and bytes, once read whole
    QString why;       // why it is not whole
};

// The package at `path` with its record and a look at its files' names and sizes (nothing is read).
Seen recordedAt(const QString &path);
// The package at `path` read through: its record, whether it opens, and its digest.
Seen readAt(const QString &path);

enum class Order { Same, Older, Newer, Unknown };
// How `copy` stands to `other`: by what their saves recorded, else by their bytes where both read whole.
// The records tell `copy` the same or older only where its files are of the shape its record names.
Order order(const Seen &copy, const Seen &other);

// Whether a copy is to be read before it is judged beside `named` (what bears the name; null for
// nothing): its record alone settles one that is not newer than a whole package there.
bool needsReading(const Seen &copy, const Seen *named);
// Whether `copy` may be removed beside `named`, what bears the name once the open is through (null for
// nothing): nothing goes while nothing whole bears the name.
bool mayRemove(const Seen &copy, const Seen *named);

// Takes the copy at `path`, held by `lock`, out of the way under a hidden name of the form kept for
// that (".NAME.removing-…" beside the package `packagePath`) and removes it away from the calling
// thread, so that nobody waits while a copy of many files goes; `begins` is called there as its
// removal begins, `removed` once it is gone. The reason (errno) when it could not be renamed, and it
// stays; 0 once it is on its way.
int removeInBackground(const QString &path, const QString &packagePath, std::unique_ptr<FolderLock> lock,
                       std::function<void()> begins = {}, std::function<void()> removed = {});
// Removes, the same way, what removals stopped part-way (a killed run) left beside the package.
void removeLeftTrash(const QString &packagePath);
// Waits until every removal begun so far is through.
void waitForRemovals();
// Holds every removal before it begins until let go, as a removal of very many files would.
void holdRemovalsForTesting(bool hold);

} // namespace HiddenCopyRule
