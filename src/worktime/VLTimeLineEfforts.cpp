/*
 * Finds the segment of one day's effort line that matches an instant or a running effort total,
 * answering its index or NSNotFound.
 */
#include "worktime/VLTimeLineEfforts.h"

namespace {

QString debugText(Date date)
{
    return DateLib::format(date, QStringLiteral("MM-dd HH:mm:ss zzz"));
}

} // namespace

QString VLTimeLineEffort::log() const
{
    return QStringLiteral("Description: ") + debugText(m_timeLine.start()) + QStringLiteral(" - ")
        + debugText(m_timeLine.end()) + QStringLiteral(" \nEffort:") + QString::number(m_start)
        + QStringLiteral(" - ") + QString::number(m_end) + QStringLiteral(" \ncoefficientDurationEffort:")
        + QString::number(m_coefficientDurationEffort);
}

qint64 VLTimeLineEfforts::searchIndex(Date date) const
{
    // Where two pieces touch, both hold the shared instant, and the scan from the front picks the
    // earlier one.
    for (qint64 i = 0; i < m_dayEfforts.size(); ++i) {
        const VLTimeLine &line = m_dayEfforts[i].timeLine();
        if (line.start() <= date && date <= line.end())
            return i;
    }
    return NSNotFound;
}

qint64 VLTimeLineEfforts::searchAvailableDateIndex(Date date) const
{
    const qint64 count = m_dayEfforts.size();
    if (count == 0)
        return NSNotFound;
    if (date <= m_dayEfforts.first().timeLine().start())
        return 0;
    if (date >= m_dayEfforts.last().timeLine().end())
        return count - 1;
    if (count == 1)
        return 0;
    // In a gap the later piece answers: between 09:00-13:00 and 14:00-18:00, 13:30 gives index 1.
    // An instant strictly inside one of several pieces fits no gap and ends in NSNotFound.
    for (qint64 k = 0; k + 1 < count; ++k) {
        if (m_dayEfforts[k].timeLine().end() <= date && date <= m_dayEfforts[k + 1].timeLine().start())
            return k + 1;
    }
    return NSNotFound;
}

qint64 VLTimeLineEfforts::searchIndexWithEffort(double effort) const
{
    // Needs running totals that ascend. With (0, 14400] and (14400, 28800], an effort of 14400
    // fails at index 1 and then matches index 0; an effort of 0 matches neither.
    qint64 low = 0;
    qint64 high = m_dayEfforts.size() - 1;
    while (low <= high) {
        const qint64 middle = high - (high - low) / 2;
        const VLTimeLineEffort &segment = m_dayEfforts[middle];
        if (segment.start() < effort && effort <= segment.end())
            return middle;
        if (segment.end() < effort)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return NSNotFound;
}
