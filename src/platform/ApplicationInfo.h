#pragma once

#include <QString>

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
    // The application's short version ("0.1"), fixed by the build.
    static QString shortVersionString();
};
