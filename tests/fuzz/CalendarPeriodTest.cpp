#include <gtest/gtest.h>

#include "msxml/MSPCalendarElements.h"
#include "msxml/MSPElement.h"
#include "worktime/VLCalendar.h"

#include <QElapsedTimer>
#include <QFile>

// The days of an imported exception period are counted on the calendar; these pin that the count
// is the one the day-by-day walk gave, and that long periods stay cheap and bounded.

namespace {

class Host : public VLCalendarHost
{
public:
    qint64 takeNextCalendarID() override { return m_next++; }

private:
    qint64 m_next = 0;
};

const QByteArray kWeek = "<Calendar><UID>1</UID><WeekDays><WeekDay><DayType>2</DayType><DayWorking>1</DayWorking>"
                         "<WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime><ToTime>12:00:00</ToTime>"
                         "</WorkingTime></WorkingTimes></WeekDay></WeekDays>";

std::unique_ptr<VLCalendar> importCalendar(const QByteArray &xml, Host &host)
{
    auto element = MSPMapping::readDocument<MSPCalendar>(xml);
    return element ? element->makeCalendar(&host) : nullptr;
}

} // namespace

TEST(CalendarPeriod, DaysRunWhileTheStartTimeComesBeforeTheEnd)
{
    const struct
    {
        const char *from;
        const char *to;
        QList<CalendarDay> days;
    } cases[] = {
        {"2025-03-01T08:00:00", "2025-03-03T07:00:00", {{2025, 3, 1}, {2025, 3, 2}}},
        {"2025-03-01T08:00:00", "2025-03-03T09:00:00", {{2025, 3, 1}, {2025, 3, 2}, {2025, 3, 3}}},
        {"2025-03-01T08:00:00", "2025-03-01T08:30:00", {{2025, 3, 1}}},
        {"2025-03-01T08:00:00", "2025-03-01T08:00:00", {}},
        {"2025-03-02T00:00:00", "2025-03-01T00:00:00", {}},
        // 02:30 does not exist on the day the clocks go forward; the day still counts once.
        {"2025-03-29T02:30:00", "2025-03-31T02:00:00", {{2025, 3, 29}, {2025, 3, 30}}},
        {"2025-10-25T02:30:00", "2025-10-27T03:00:00", {{2025, 10, 25}, {2025, 10, 26}, {2025, 10, 27}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.from) + " .. " + c.to);
        Host host;
        const QByteArray xml = kWeek + "<Exceptions><Exception><TimePeriod><FromDate>" + c.from + "</FromDate><ToDate>"
                               + c.to + "</ToDate></TimePeriod><DayWorking>0</DayWorking></Exception></Exceptions></Calendar>";
        const auto calendar = importCalendar(xml, host);
        ASSERT_TRUE(calendar);
        QList<CalendarDay> days = calendar->restDays();
        std::sort(days.begin(), days.end());
        EXPECT_EQ(days, c.days);
    }
}

TEST(CalendarPeriod, CenturiesLongExceptionsImportQuicklyAndBounded)
{
    // Exceptions spanning two thousand years each, rest days and working days: stepping through the
    // time zone day by day took minutes here, and every period added its days without bound.
    for (const char *name : {"centuries-long-exceptions.xml", "many-long-working-exceptions.xml"}) {
        SCOPED_TRACE(name);
        QFile file(QStringLiteral(VELMORA_FIXTURES "/fuzz/mspdi_calendar/") + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        const qsizetype start = text.indexOf("<Calendar>");
        const qsizetype end = text.indexOf("</Calendar>") + qstrlen("</Calendar>");
        Host host;
        QElapsedTimer timer;
        timer.start();
        const auto calendar = importCalendar(text.mid(start, end - start), host);
        ASSERT_TRUE(calendar);
        EXPECT_LT(timer.elapsed(), 30000);
        const qsizetype days = calendar->restDays().size() + calendar->workDayExceptions().size();
        EXPECT_GT(days, 200 * 365);
        EXPECT_LE(days, 10 * 200 * 366);
    }
}
