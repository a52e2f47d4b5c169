#pragma once

#include "platform/Date.h"

#include <QDate>

// Walks local calendar days one after the other, giving each day's first moment ("midnight"), date and
// weekday. Where the zone keeps its offset the next midnight is 86,400 s on; only near an offset
// change (and outside the years whose offsets are kept) is the clock asked, so a long walk costs a few
// lookups per year. A day whose 00:00 the clock skips begins where it jumped.
class LocalDayWalk
{
public:
    // Starts at the midnight of `from`'s day.
    explicit LocalDayWalk(Date from);

    Date midnight() const { return m_midnight; }
    Date nextMidnight() const { return m_nextMidnight; }
    const QDate &date() const { return m_date; }
    int weekday() const { return m_weekday; } // 1 Sunday .. 7 Saturday
    void advance();

private:
    bool offsetMayChangeBetween(double fromSeconds, double toSeconds) const;
    Date followingMidnight() const;

    Date m_midnight;
    Date m_nextMidnight;
    QDate m_date;
    int m_weekday = 1;
};
