#pragma once

#include <QByteArray>
#include <QString>

// Writing the files the program keeps in folders of its own (recovery copies' information, settings,
// templates). Whatever stands under the name is looked at first and never written through: a link
// there is replaced, not followed; a folder, a pipe, a socket or a device refuses the write, and the
// reason says what it is. Nothing here opens what stands under the name, so nothing waits on a pipe.
namespace OwnFolderFile {

// Writes `bytes` under `path` in one step: into a fresh hidden file beside it (".NAME.writing-" and a
// tag of 16 hexadecimal digits), made so that it can be
// neither a link nor anything that was there, then renamed over the name; it stays locked (flock)
// until then. A regular file replaced keeps its permissions. False, with the reason, when nothing was
// written.
bool write(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// Takes away the hidden copies beside `path` that killed writes of it left, by the form `write` names
// them with and no other; one that a writer (of any process) is still writing is kept, and so is
// anything else.
void removeLeftovers(const QString &path);

enum class Holds { File, Folder };

// Readies the name for a writer that would follow a link there (one writing through QSaveFile, or
// unpacking into a folder): a link is removed. False, with the reason, when something other than what
// the writer makes (a regular file, or a folder) stands there.
bool clearForWriting(const QString &path, QString *error = nullptr, Holds holds = Holds::File);

} // namespace OwnFolderFile
