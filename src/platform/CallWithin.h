#pragma once

#include <functional>

// Runs `call` on a thread of its own and waits for it at most `milliseconds`: true once it ended by
// then. A call that does not end (a file system that stopped answering holds it) goes on where it is,
// and the caller does not wait for it again; whatever it uses it must own, so it takes copies. Where
// no thread can be made, the call runs on the caller's own, unbounded.
bool callWithin(int milliseconds, std::function<void()> call);
