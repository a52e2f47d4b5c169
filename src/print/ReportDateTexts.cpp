#include "print/ReportDateTexts.h"

#include "platform/DateLib.h"
#include "platform/DateTexts.h"
#include "platform/ZoneOffsets.h"

#include <cmath>

ReportDateTexts::ReportDateTexts(bool withTime)
    : m_withTime(withTime), m_locale(DateLib::locale()), m_pattern(DateTexts::dateTimePattern(m_locale, withTime))
{
    // The fields of a zone's reading are those of the same reading on a clock without a zone; a
    // pattern that names the zone reads it whole.
    m_shortcut = !m_pattern.contains(QLatin1Char('t'));
}

QString ReportDateTexts::text(Date date)
{
    const double seconds = date.secsSinceEpoch();
    if (!m_shortcut || !std::isfinite(seconds) || std::abs(seconds) > 1e12)
        return DateTexts::dateTimeText(date, m_withTime);
    // Rounded to the millisecond as the zone's reading is.
    const qint64 ms = qint64(std::floor(seconds * 1000.0 + 0.5));
    const auto found = m_texts.constFind(ms);
    if (found != m_texts.cend())
        return *found;
    const std::optional<QDateTime> clock = ZoneOffsets::localClock(date);
    const QString text = clock ? m_locale.toString(*clock, m_pattern) : DateTexts::dateTimeText(date, m_withTime);
    m_texts.insert(ms, text);
    return text;
}
