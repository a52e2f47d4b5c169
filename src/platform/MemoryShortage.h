#pragma once

#include <QString>

#include <cstddef>
#include <functional>

// Opening a large plan takes memory in a few large stretches: the read, the plan's build, the first
// drawing of its window and the records the first undo step shares. Where the allocator cannot give
// what one of them asks for, the libraries say so with std::bad_alloc; at the boundary of each stretch
// that becomes a failure with its reason, what the stretch took going back as it unwinds. A save, a
// recovery copy and an export take the plan's records and encode them in the same way.
namespace MemoryShortage {

// Runs `work`; false when it could not get the memory it asked for, or, without it begun, when too
// little room is left to hold back some for what follows a failure.
bool run(const std::function<void()> &work);

// Holds back some room for what follows a shortage: once a request is refused (or one of the
// stretches above fails), it is let go, and taken again at the next stretch where there is room.
void holdReserve();
// Lets the room held back go: a shortage was met outside the stretches.
void shortageMet();
// Throws std::bad_alloc, now and then, where the room left is nearly gone: pressed to its last byte,
// some of the toolkit's requests fail without a word and their null is used, so the program's own
// requests are refused a little before that. For the program's allocation function, `bytes` the size
// it is asked for.
void checkRoom(std::size_t bytes);

// Why the open of the file at `path` stopped there, as its alert says it.
QString openRefusal(const QString &path);

// Why a save or an export to `path` stopped there.
QString writeRefusal(const QString &path);

// The stretches of an open; the taking of the plan's records for a save, a recovery copy or an export
// on the window's thread, and their encoding on the worker.
enum class Stage { Read, Build, FirstView, Snapshot, Take, Write };

// Called at the start of each stretch, inside its boundary. Tests stand in for a memory that runs out
// there by throwing std::bad_alloc from a probe; without one, nothing happens.
void probe(Stage stage);
void setProbeForTesting(std::function<void(Stage)> probe);

} // namespace MemoryShortage
