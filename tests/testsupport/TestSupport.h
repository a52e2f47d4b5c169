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

// A value set for the length of a scope and put back after it (a delay a test shortens, say).
template <class T>
class ScopedValue
{
public:
    ScopedValue(T &value, T during) : m_value(value), m_before(value) { m_value = during; }
    ~ScopedValue() { m_value = m_before; }
    ScopedValue(const ScopedValue &) = delete;
    ScopedValue &operator=(const ScopedValue &) = delete;

private:
    T &m_value;
    T m_before;
};

} // namespace testsupport
