#pragma once

// Fixed switches of the application.
class ApplicationInfo
{
public:
    // The older calendar editors stay in use.
    static constexpr bool useNewCalendars() { return false; }
    // The chart draws the line of the current time.
    static constexpr bool showingCurrentTimeLine() { return true; }
    // Re-dating relations keeps its guard against visiting a task twice.
    static constexpr bool cycleTest() { return true; }
};
