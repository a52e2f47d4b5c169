#pragma once

#include <QString>

#include <cstddef>
#include <functional>
#include <new>
#include <type_traits>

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
// The program's allocation function: `bytes` after checkRoom, a refusal of the allocator handed to
// the new-handler.
void *allocate(std::size_t bytes);

// Qt's hash tables grow inside functions that must not throw: a refusal met there ends the program.
// Their growth runs through this: a refusal of the program's own is held back to its end and thrown
// there, the growth having had the room (the margin, or the reserve let go) it asked for.
void holdRefusals();
void throwHeldRefusal(); // ends the hold; throws std::bad_alloc where a refusal was held back
template<class Grow>
auto growing(Grow &&grow) -> decltype(grow())
{
    holdRefusals();
    if constexpr (std::is_void_v<decltype(grow())>) {
        grow();
        throwHeldRefusal();
    } else {
        auto result = grow();
        throwHeldRefusal();
        return result;
    }
}

// Qt's lists and strings do not check that they got the memory they asked for, and go on with the null
// they were given (their own reserve copies the items into it): their room is asked for through this,
// which throws std::bad_alloc where it is not given, the container as it was.
template<class Container>
void reserve(Container &container, qsizetype size)
{
    if (size <= container.capacity() && container.isDetached())
        return;
    // Asked for by an empty one, which a refusal leaves empty rather than broken.
    Container grown;
    grown.reserve(size);
    if (grown.capacity() < size)
        throw std::bad_alloc();
    grown.append(container);
    container = std::move(grown);
}

// Why the open of the file at `path` stopped there, as its alert says it.
QString openRefusal(const QString &path);

// Why a save or an export to `path` stopped there.
QString writeRefusal(const QString &path);

// The stretches of an open; the taking of the plan's records for a save, a recovery copy or an export
// on the window's thread, and their encoding on the worker. Room: the look at the room left that
// checkRoom takes.
enum class Stage { Read, Build, FirstView, Snapshot, Take, Write, Room };

// Called at the start of each stretch, inside its boundary. Tests stand in for a memory that runs out
// there by throwing std::bad_alloc from a probe; without one, nothing happens. The probe must not
// allocate: at Room it is asked at every request of the program's allocation function.
void probe(Stage stage);
void setProbeForTesting(std::function<void(Stage)> probe);

} // namespace MemoryShortage
