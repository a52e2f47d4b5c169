#pragma once

#include "platform/Date.h"

class Project;

namespace testsupport {

// A local wall-clock instant in the time zone the tests run in.
Date localDate(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

// A new project starts with one task; fixtures that build their own plan take it away first.
void removeAllTasks(Project *project);

// Lets the event loop run `rounds` times, waiting `waitMs` after each, so that queued notices,
// zero-delay timers and paints are done.
void settle(int rounds, int waitMs = 0);

} // namespace testsupport
