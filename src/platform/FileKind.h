#pragma once

#include <QString>

#include <filesystem>
#include <system_error>

#include <sys/types.h>

// What lies at a path, told before anything opens it: opening a named pipe waits until something
// writes to it, and a device never ends, so a reader that takes them hangs or fills the memory.
namespace FileKind {

enum class Kind { Missing, RegularFile, Folder, NamedPipe, CharacterDevice, BlockDevice, Socket, Other };

// Links are followed: a link counts as what it leads to.
Kind of(const QString &path);
// The same for a descriptor already open.
Kind ofDescriptor(int descriptor);
// The kind a stat's mode tells, for callers that looked without following a link (lstat).
Kind ofMode(mode_t mode);

// "a named pipe (FIFO)", "a folder", ...
QString described(Kind kind);
// Why `path`, which is `kind`, is not read: it names the file and what it is.
QString refusal(const QString &path, Kind kind);

// Why `path` cannot be found when one of its names on disk is not UTF-8: such a name reaches the
// program with its stray bytes replaced, so the path given leads nowhere. Names the file and the
// name; empty when the path exists or is missing for another reason.
QString undecodableName(const QString &path);

// The type of an entry a folder's listing gave, a link not followed: from the listing itself where it
// tells (as local file systems do), so that a walk over many files costs no look at each.
std::filesystem::file_type listedType(const std::filesystem::directory_entry &entry, std::error_code &code);

} // namespace FileKind
