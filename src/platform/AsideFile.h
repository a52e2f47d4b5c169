#pragma once

#include <QString>

// A file written under a hidden name beside its target, on the target's file system, and put in place
// under the target's name by one rename only once it is whole: neither a failure nor a cancel leaves a
// part of it under that name, and a file there before stays as it was until then. Exports and prints to
// a file write this way.
namespace AsideFile {

// The hidden name a file is written under beside `target`, for QTemporaryFile.
QString hiddenNameTemplate(const QString &target);
// Makes the hidden file beside `target` (empty, closed, for this user alone) and answers its path;
// empty, with the reason, when no file can be made there.
QString create(const QString &target, QString *error = nullptr);
// Gives the hidden file the permissions of the file it replaces (or the usual ones), makes it reach the
// disk and renames it over `target`. False, with the reason, when it cannot; the hidden file is then taken away.
bool putInPlace(const QString &hidden, const QString &target, QString *error = nullptr);

// A hidden file of that naming left in a folder by a write that never ended (the program was killed or
// crashed) is taken away once it is this old: one being written is younger.
constexpr int kLeftoverAgeSecs = 60 * 60;
// Takes away such leftovers of this user's from `folder`; anything else there stays.
void removeLeftovers(const QString &folder);

} // namespace AsideFile
