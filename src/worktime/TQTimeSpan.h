#pragma once

#include "worktime/TQTimeSpanFormatter.h"

#include <QMetaType>
#include <QString>

#include <memory>

// A duration held as separate amounts of years .. seconds, as typed. It converts itself to seconds with
// the unit sizes of the formatter it was made with (a snapshot that later changes to that formatter do
// not reach).
class TQTimeSpan
{
public:
    struct Components
    {
        float years = 0.0f;
        float months = 0.0f;
        float weeks = 0.0f;
        float days = 0.0f;
        float hours = 0.0f;
        float minutes = 0.0f;
        float seconds = 0.0f;
    };

    // Whole amounts, rounded toward negative infinity.
    struct WholeComponents
    {
        int year = 0;
        int month = 0;
        int weekOfYear = 0;
        int day = 0;
        int hour = 0;
        int minute = 0;
        int second = 0;
    };

    // A zero span under a default formatter.
    TQTimeSpan();
    // A zero span holding a copy of the formatter's settings.
    explicit TQTimeSpan(const TQTimeSpanFormatter &formatter);
    static TQTimeSpan initWithTimeSpanFormatter(const TQTimeSpanFormatter &formatter) { return TQTimeSpan(formatter); }

    float years() const { return m_components.years; }
    float months() const { return m_components.months; }
    float weeks() const { return m_components.weeks; }
    float days() const { return m_components.days; }
    float hours() const { return m_components.hours; }
    float minutes() const { return m_components.minutes; }
    float seconds() const { return m_components.seconds; }
    void setYears(float value) { m_components.years = value; }
    void setMonths(float value) { m_components.months = value; }
    void setWeeks(float value) { m_components.weeks = value; }
    void setDays(float value) { m_components.days = value; }
    void setHours(float value) { m_components.hours = value; }
    void setMinutes(float value) { m_components.minutes = value; }
    void setSeconds(float value) { m_components.seconds = value; }
    const Components &components() const { return m_components; }

    // By unit-table index (0 years .. 6 seconds).
    float amount(int unitIndex) const;
    void setAmount(int unitIndex, float value);

    float floatValueInSeconds() const;
    // Seconds when the formatter works in seconds, else hours.
    float floatValue() const;
    double doubleValue() const { return floatValue(); }
    WholeComponents dateComponentsValue() const;
    bool isZero() const;
    // Equal when every amount is bit for bit the same; the formatters are not compared.
    bool isEqual(const TQTimeSpan &other) const;
    bool operator==(const TQTimeSpan &other) const { return isEqual(other); }
    QString shortDescription() const;

    const TQTimeSpanFormatter &formatter() const { return *m_formatter; }

private:
    std::shared_ptr<const TQTimeSpanFormatter> m_formatter;
    Components m_components;
};

// Consistent with isEqual: spans that convert differently may still be equal.
inline size_t qHash(const TQTimeSpan &, size_t = 0) noexcept
{
    return 0;
}

Q_DECLARE_METATYPE(TQTimeSpan)
