#pragma once

#include <QString>

// Fixed switches of the application.
class ApplicationInfo
{
public:
    // Off: the project calendar is the one calendar, edited in the working-hours and exceptions sheets,
    // and the calendars window stays closed. The application never turns it on; tests do, to check
    // the other side of the places that read it.
    static bool useNewCalendars() { return s_useNewCalendars; }
    static void setUseNewCalendars(bool on) { s_useNewCalendars = on; }
    // The chart draws the line of the current time.
    static constexpr bool showingCurrentTimeLine() { return true; }
    // Re-dating relations keeps its guard against visiting a task twice.
    static constexpr bool cycleTest() { return true; }
    // The application's short version ("0.1"), fixed by the build.
    static QString shortVersionString();

private:
    static inline bool s_useNewCalendars = false;
};
