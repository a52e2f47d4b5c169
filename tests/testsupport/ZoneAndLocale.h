#pragma once

#include "platform/DateLib.h"

#include <QByteArray>
#include <QLocale>
#include <QTimeZone>

namespace testsupport {

// The date library in another zone and locale while it lives; the ones before come back after.
class ZoneAndLocale
{
public:
    ZoneAndLocale(const QByteArray &zone, const QLocale &locale)
        : m_zone(DateLib::timeZone()), m_locale(DateLib::locale())
    {
        DateLib::setup(QTimeZone(zone), locale);
    }
    explicit ZoneAndLocale(const QByteArray &zone) : ZoneAndLocale(zone, DateLib::locale()) {}
    explicit ZoneAndLocale(const QLocale &locale) : ZoneAndLocale(DateLib::timeZone().id(), locale) {}
    ~ZoneAndLocale() { DateLib::setup(m_zone, m_locale); }
    ZoneAndLocale(const ZoneAndLocale &) = delete;
    ZoneAndLocale &operator=(const ZoneAndLocale &) = delete;

private:
    QTimeZone m_zone;
    QLocale m_locale;
};

} // namespace testsupport
