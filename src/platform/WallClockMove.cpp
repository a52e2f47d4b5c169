#include "WallClockMove.h"

#include "DateLib.h"

#include <QDateTime>

#include <cmath>

namespace {

constexpr qint64 kDay = 86400;
constexpr qint64 kJulianDayOf1970 = 2440588;

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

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
    const qint64 whole = qint64(std::floor(seconds));
    const double fraction = seconds - double(whole);
    const std::optional<int> known = m_offsets.offsetAt(whole);
    const int offset = known ? *known : m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(whole, QTimeZone::utc()));
    const qint64 wall = whole + offset;
    const QDate day = QDate::fromJulianDay(floorDiv(wall, kDay) + kJulianDayOf1970);
    const qint64 second = wall - floorDiv(wall, kDay) * kDay;
    DateComponents c;
    c.year = day.year();
    c.month = day.month();
    c.day = day.day();
    c.hour = int(second / 3600);
    c.minute = int(second / 60 % 60);
    c.second = int(second % 60);
    return DateLib::dateFromComponents(c).addingTimeInterval(fraction);
}
