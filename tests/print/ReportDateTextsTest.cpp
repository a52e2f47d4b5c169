// A report's date texts read each instant in the zone the way every other date text does, across
// the zone's changes, whatever the locale.
#include "platform/DateLib.h"
#include "platform/DateTexts.h"
#include "print/ReportDateTexts.h"

#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

struct ZoneCase
{
    const char *zone;
    const char *locale;
    // A day with a change of the zone's offset (or none), local midnight.
    int year, month, day;
};

// A half-hour change (Lord Howe), a zone that no longer changes (Kolkata), both changes of a
// European year, a southern one, and dates long before and far after today.
const ZoneCase kZones[] = {
    {"Europe/Berlin", "de_DE", 2026, 3, 29},    {"Europe/Berlin", "en_US", 2026, 10, 25},
    {"Australia/Lord_Howe", "en_AU", 2026, 4, 5}, {"Asia/Kolkata", "de_DE", 2026, 6, 1},
    {"America/Sao_Paulo", "pt_BR", 2005, 10, 16}, {"America/New_York", "en_US", 1918, 3, 31},
    {"Europe/Berlin", "de_DE", 2090, 3, 26},
};

TEST(ReportDateTexts, EveryInstantReadsAsTheDateTextsReadIt)
{
    for (const ZoneCase &c : kZones) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.locale);
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid());
        DateLib::setup(zone, QLocale(QString::fromUtf8(c.locale)));
        const QDateTime midnight(QDate(c.year, c.month, c.day), QTime(0, 0), zone);
        const double from = double(midnight.toSecsSinceEpoch()) - 86400.0;
        for (bool withTime : {true, false}) {
            ReportDateTexts texts(withTime);
            // Every ten minutes over three days, with the odd second and millisecond, forth and back.
            for (int pass = 0; pass < 2; ++pass) {
                for (int step = 0; step <= 3 * 144; ++step) {
                    const int at = pass == 0 ? step : 3 * 144 - step;
                    for (double within : {0.0, 59.0, 599.9996}) {
                        const Date date = Date::fromSecsSinceEpoch(from + at * 600.0 + within);
                        ASSERT_EQ(texts.text(date), DateTexts::dateTimeText(date, withTime))
                            << withTime << ' ' << at << ' ' << within;
                    }
                }
            }
        }
    }
    DateLib::setupCurrent();
}

} // namespace
