#pragma once

#include <QDateTime>
#include <QString>

#include <compare>
#include <optional>

// An absolute instant: seconds since 2001-01-01 00:00:00 UTC. Knows nothing of calendars or zones;
// DateLib turns it into calendar fields.
class Date
{
public:
    constexpr Date() = default;
    constexpr explicit Date(double secondsSinceReferenceDate) : m_seconds(secondsSinceReferenceDate) {}

    static Date now();
    static constexpr Date distantPast() { return Date(-63113904000.0); }
    static constexpr Date distantFuture() { return Date(63113904000.0); }

    // Seconds from 1970-01-01 to 2001-01-01.
    static constexpr double kReferenceOffset = 978307200.0;

    static Date fromSecsSinceEpoch(double seconds) { return Date(seconds - kReferenceOffset); }
    static Date fromQDateTime(const QDateTime &dateTime);

    constexpr double timeIntervalSinceReferenceDate() const { return m_seconds; }
    constexpr double secsSinceEpoch() const { return m_seconds + kReferenceOffset; }
    constexpr double timeIntervalSinceDate(Date other) const { return m_seconds - other.m_seconds; }
    constexpr Date addingTimeInterval(double seconds) const { return Date(m_seconds + seconds); }

    QDateTime toQDateTime() const;
    QString toIsoString() const;

    constexpr auto operator<=>(const Date &) const = default;
    constexpr bool operator==(const Date &) const = default;

private:
    double m_seconds = 0.0;
};

// A date that may be absent ("none").
using OptionalDate = std::optional<Date>;

// Makes `Date::now()` answer a fixed instant (tests and benchmarks); pass nothing to go back to the clock.
void setDateClockForTesting(std::optional<Date> fixedNow);
