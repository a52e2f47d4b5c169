/*
 * Moves an instant written under one zone to the instant at which the library's zone shows the
 * same wall clock: it reads the clock in the old zone, then rebuilds a date from those components.
 */
#include "WallClockMove.h"

#include "DateLib.h"

#include <QDateTime>

#include <cmath>

std::shared_ptr<WallClockMove> WallClockMove::fromZone(const QByteArray &writtenIn)
{
    if (writtenIn.isEmpty() || writtenIn == DateLib::timeZone().id())
        return nullptr;
    const QTimeZone zone(writtenIn);
    if (!zone.isValid())
        return nullptr;
    return std::make_shared<WallClockMove>(zone);
}

WallClockMove::WallClockMove(const QTimeZone &writtenIn) : m_zone(writtenIn), m_offsets(writtenIn)
{
}

Date WallClockMove::operator()(Date date)
{
    const double seconds = date.secsSinceEpoch();
    if (!std::isfinite(seconds) || std::abs(seconds) > 1e11)
        return date;
    // Floor, not truncation, keeps the fraction from 0 up to 1 before 1970 too: -0.5 gives -1 and
    // 0.5.
    const qint64 whole = qint64(std::floor(seconds));
    const double fraction = seconds - double(whole);
    const std::optional<int> known = m_offsets.offsetAt(whole);
    const int offset = known ? *known : m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(whole, QTimeZone::utc()));
    const DateComponents c = DateLib::wallClockComponents(whole + offset);
    return DateLib::dateFromComponents(c).addingTimeInterval(fraction);
}
