#include "print/ReportDateTexts.h"

#include "platform/DateLib.h"
#include "platform/DateTexts.h"

#include <cmath>

ReportDateTexts::ReportDateTexts(bool withTime)
    : m_withTime(withTime), m_zone(DateLib::timeZone()), m_locale(DateLib::locale()),
      m_pattern(DateTexts::dateTimePattern(m_locale, withTime))
{
    // The fields of a zone's reading are those of the same reading on a clock without a zone; a
    // pattern that names the zone reads it whole.
    m_shortcut = m_zone.isValid() && m_zone.hasTransitions() && !m_pattern.contains(QLatin1Char('t'));
}

bool ReportDateTexts::offsetAt(qint64 ms, qint64 *offset)
{
    if (ms >= m_from && ms < m_to) {
        *offset = m_offset;
        return true;
    }
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(ms, m_zone);
    const qint64 here = qint64(at.offsetFromUtc()) * 1000;
    // The last change at or before the instant, and the first after it.
    const QTimeZone::OffsetData before = m_zone.previousTransition(at.addMSecs(1));
    const QTimeZone::OffsetData after = m_zone.nextTransition(at);
    const bool hasBefore = before.atUtc.isValid();
    if (hasBefore && qint64(before.offsetFromUtc) * 1000 != here)
        return false;
    m_from = hasBefore ? before.atUtc.toMSecsSinceEpoch() : LLONG_MIN;
    m_to = after.atUtc.isValid() ? after.atUtc.toMSecsSinceEpoch() : LLONG_MAX;
    if (ms < m_from || ms >= m_to) {
        m_from = m_to = 0;
        return false;
    }
    m_offset = here;
    *offset = here;
    return true;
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
    qint64 offset = 0;
    const QString text = offsetAt(ms, &offset)
        ? m_locale.toString(QDateTime::fromMSecsSinceEpoch(ms + offset, Qt::UTC), m_pattern)
        : DateTexts::dateTimeText(date, m_withTime);
    m_texts.insert(ms, text);
    return text;
}
