#include "worktime/TQTimeSpan.h"

#include "worktime/TQTimeSpanUnit.h"

#include <cmath>
#include <cstring>

TQTimeSpan::TQTimeSpan() : m_formatter(std::make_shared<const TQTimeSpanFormatter>()) {}

TQTimeSpan::TQTimeSpan(const TQTimeSpanFormatter &formatter)
    : m_formatter(std::make_shared<const TQTimeSpanFormatter>(formatter))
{
}

float TQTimeSpan::amount(int unitIndex) const
{
    const auto &units = TQTimeSpanUnit::units();
    if (unitIndex < 0 || unitIndex >= units.size())
        return 0.0f;
    return units[unitIndex].spanGetImplementation(*this);
}

void TQTimeSpan::setAmount(int unitIndex, float value)
{
    const auto &units = TQTimeSpanUnit::units();
    if (unitIndex < 0 || unitIndex >= units.size())
        return;
    units[unitIndex].spanSetImplementation(*this, value);
}

float TQTimeSpan::floatValueInSeconds() const
{
    const TQTimeSpanFormatter &f = *m_formatter;
    const Components &c = m_components;
    float h = c.years * f.hoursPerYear() + c.months * f.hoursPerMonth();
    h = h + c.weeks * f.hoursPerWeek();
    h = h + c.days * f.hoursPerDay();
    h = c.hours + h;
    return c.seconds + (c.minutes * 60.0f + h * 3600.0f);
}

float TQTimeSpan::floatValue() const
{
    const float seconds = floatValueInSeconds();
    return m_formatter->floatValuesInSeconds() ? seconds : seconds / 3600.0f;
}

TQTimeSpan::WholeComponents TQTimeSpan::dateComponentsValue() const
{
    auto whole = [](float value) { return static_cast<int>(std::floor(value)); };
    const Components &c = m_components;
    return {whole(c.years), whole(c.months), whole(c.weeks), whole(c.days),
            whole(c.hours), whole(c.minutes), whole(c.seconds)};
}

bool TQTimeSpan::isZero() const
{
    const Components &c = m_components;
    return c.years == 0 && c.months == 0 && c.weeks == 0 && c.days == 0 && c.hours == 0 && c.minutes == 0
        && c.seconds == 0;
}

bool TQTimeSpan::isEqual(const TQTimeSpan &other) const
{
    return std::memcmp(&m_components, &other.m_components, sizeof(Components)) == 0;
}

QString TQTimeSpan::shortDescription() const
{
    static const char *const suffixes[] = {"y", "mo", "w", "d", "h", "m", "s"};
    QString text;
    for (int i = 0; i < TQTimeSpanUnit::Count; ++i) {
        const float value = amount(i);
        if (value != 0.0f)
            text += QString::asprintf(" %g%s", double(value), suffixes[i]);
    }
    return text;
}
