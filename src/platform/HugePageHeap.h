#pragma once

namespace hugepageheap {

// Starts the program again, once, with the C library's allocator told to back its heap with huge
// pages where the system offers them on request. Opening a large plan touches a hundred megabytes of
// fresh memory, and taken a 4 KB page at a time that is a good part of the time to the first paint.
// Returns (doing nothing) when the allocator has been told already, when the system has no huge
// pages to give, or when the restart fails; call it first thing in main, before any thread starts.
void restartWithHugePages(char **argv);

// Whether the allocator was told about huge pages, either way: for a benchmark's report.
bool allocatorTold();

// Hands the heap's free pages back to the system. The allocator keeps inside its heap what a large
// passing job such as a save freed, and a program that runs for days would hold that mark for good.
void giveBackFreePages();

} // namespace hugepageheap
