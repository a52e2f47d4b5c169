// A working day's hours are the calendar's hours by that date's own clock, wherever and however the
// zone's clock moves: at midnight (a day that begins at 01:00, a day that repeats its first hour), at
// 02:00, by half an hour, in a zone a half hour off UTC. The table is every move the system's zone
// data holds for 2026 to 2030, and for a few zones every one from 2031 to the last year a plan takes.

#include "SchedulingFixture.h"

#include "chart/axis/WorkHoursCache.h"
#include "model/ProjectSettings.h"
#include "platform/ZoneOffsets.h"
#include "testsupport/ClockChanges.h"
#include "testsupport/ZoneAndLocale.h"
#include "worktime/TimeInterval.h"
#include "worktime/VLCalendar.h"
#include "worktime/WorkCalendarSnapshot.h"

#include <algorithm>

namespace {

using testsupport::ClockChange;

const QList<ClockChange> &changes()
{
    static const QList<ClockChange> all = testsupport::clockChanges(2026, 2030);
    return all;
}

// Ten working days from a week before the move: the move falls among them.
QList<QDate> daysAround(const ClockChange &change)
{
    return testsupport::workingDaysFrom(change.day().addDays(-7), 10);
}

QString expectedHours(const QDate &day)
{
    return day.toString(Qt::ISODate) + QStringLiteral(" 08:00-17:00");
}

// The table reaches every kind of move this machine's zone data has.
TEST(ClockChangeDays, TheTableHoldsEveryKindOfMove)
{
    auto any = [](auto property) { return std::any_of(changes().cbegin(), changes().cend(), property); };
    EXPECT_TRUE(any([](const ClockChange &c) { return c.minuteBefore() == 0 && c.forward(); })) << "00:00 skipped";
    EXPECT_TRUE(any([](const ClockChange &c) { return c.minuteAfter() == 0 && !c.forward(); })) << "00:00 repeated";
    EXPECT_TRUE(any([](const ClockChange &c) { return c.minuteBefore() == 0 && !c.forward(); })) << "back at 24:00";
    EXPECT_TRUE(any([](const ClockChange &c) { return c.minuteBefore() == 120 && !c.atMidnight(); })) << "at 02:00";
    EXPECT_TRUE(any([](const ClockChange &c) { return std::abs(c.offsetAfter - c.offsetBefore) == 1800; }))
        << "by half an hour";
    EXPECT_TRUE(any([](const ClockChange &c) { return c.offsetBefore % 3600 != 0; })) << "a zone off the hour";
}

// What goes wrong on the working days around one move: a chain of one-day tasks on the document's
// engine runs 08:00-17:00 by the wall clock on every one, whether the engine first built its days from
// before the move or from after it (made later, then started earlier); the project calendar's own
// walks and the chart axis's working spans agree with it. The C library's reading of the zone is the
// reference.
void checkDaysAround(const ClockChange &change, QStringList &wrong)
{
    const testsupport::ZoneAndLocale zone(change.zone);
    const testsupport::SystemZone system(change.zone);
    auto hours = [&system](Date start, Date end) {
        const QString from = system.wallText(start);
        const QString to = system.wallText(end);
        return from + QLatin1Char('-') + (to.left(10) == from.left(10) ? to.mid(11) : to);
    };
    const QList<QDate> days = daysAround(change);
    for (const QDate &madeOn : {days.first(), days.last().addDays(30)}) {
        setDateClockForTesting(system.instant(madeOn, 8));
        auto document = std::make_unique<VLDocument>();
        Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), document.get());
        testsupport::removeAllTasks(project);
        project->startDate(system.instant(days.first(), 8));
        QList<qint64> chain;
        for (int i = 0; i < days.size(); ++i) {
            chain.append(project->addNewTask(kTaskKind, -1));
            if (i > 0)
                Relation::createDefaultFrom(chain[i - 1], chain[i], document.get());
        }
        const VLCalendar *calendar = document->projectSettings()->calendar().get();
        const auto axis = WorkHoursCache::build(system.instant(days.first(), 0), system.instant(days.last(), 23),
                                                WorkCalendarSnapshot::fromCalendar(calendar));
        for (int i = 0; i < days.size(); ++i) {
            const QString expected = expectedHours(days[i]);
            const TaskProtocolMTG *task = project->taskFromID(chain[i]);
            const QString scheduled = task->startDate() && task->endDate()
                ? hours(*task->startDate(), *task->endDate()) : QStringLiteral("none");
            if (scheduled != expected)
                wrong << change.describe() + QStringLiteral(": task %1 runs %2, made %3").arg(i).arg(scheduled, madeOn.toString(Qt::ISODate));

            const Date morning = system.instant(days[i], 8);
            const Date evening = system.instant(days[i], 17);
            const OptionalDate added = calendar->addWorkTimeInterval(8 * 3600.0, morning, false);
            const OptionalDate taken = calendar->minusWorkTimeInterval(8 * 3600.0, evening, true);
            if (added != evening || taken != morning)
                wrong << change.describe() + QStringLiteral(": the calendar walks a day of %1 to %2 and back to %3")
                             .arg(days[i].toString(Qt::ISODate), added ? system.wallText(*added) : QStringLiteral("none"),
                                  taken ? system.wallText(*taken) : QStringLiteral("none"));

            QStringList spans;
            for (const WorkHoursCache::Span &span : axis->spans) {
                if (system.dateOf(span.begin) == days[i])
                    spans << hours(span.begin, span.end).mid(11);
            }
            if (spans != QStringList{QStringLiteral("08:00-12:00"), QStringLiteral("13:00-17:00")})
                wrong << change.describe() + QStringLiteral(": the axis works %1 on %2")
                             .arg(spans.join(QLatin1Char(' ')), days[i].toString(Qt::ISODate));
        }
        setDateClockForTesting(std::nullopt);
    }
}

TEST(ClockChangeDays, OneDayTasksRunFromEightToFiveAcrossEveryMove)
{
    QStringList wrong;
    for (const ClockChange &change : changes())
        checkDaysAround(change, wrong);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, the first:\n"
                                 << wrong.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// The same past the zone data's listed years, to the last year a plan may take, where the zone's rule
// gives the moves: zones of both hemispheres, at midnight, at 24:00 and at -1:00, by half an hour, far
// east and west.
TEST(ClockChangeDays, OneDayTasksRunFromEightToFiveAcrossEveryMoveToTheLastYear)
{
    const char *zones[] = {"America/Santiago", "America/Havana", "Australia/Lord_Howe", "Pacific/Auckland",
                           "Europe/Berlin",    "America/Nuuk"};
    QStringList wrong;
    for (const char *zone : zones) {
        const QList<ClockChange> moves = testsupport::SystemZone(zone).changes(2031, ZoneOffsets::kLastYear);
        EXPECT_GT(moves.size(), 300) << zone;
        for (const ClockChange &change : moves) {
            if (change.day().addDays(40).year() <= ZoneOffsets::kLastYear)
                checkDaysAround(change, wrong);
        }
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.size() << " wrong, the first:\n"
                                 << wrong.mid(0, 40).join(QLatin1Char('\n')).toStdString();
}

// Where the clock skips 00:00, the day before ends at the skipped day's first moment: measured up to
// it, the day has its own hours and none of the next day's, and the skipped day only hours it has.
TEST(ClockChangeDays, ADayEndsWhereTheNextBeginsWhenMidnightIsSkipped)
{
    QStringList wrong;
    for (const ClockChange &change : changes()) {
        if (!(change.forward() && change.minuteBefore() == 0))
            continue;
        const testsupport::ZoneAndLocale zone(change.zone);
        const QDate skipped = change.day();
        auto document = std::make_unique<VLDocument>();
        VLCalendar *calendar = document->projectSettings()->calendar().get();
        for (int weekday = 1; weekday <= 7; ++weekday)
            calendar->removeWeekday(weekday);
        // The skipped day and the day before work from 00:00 to 04:00, no other day.
        for (const QDate &day : {skipped.addDays(-1), skipped})
            calendar->setWeekdayIntervals(day.dayOfWeek() % 7 + 1, {TimeInterval::fromHoursMinutes(0, 0, 4, 0)});
        const Date before = testsupport::firstMomentOf(skipped.addDays(-1), QTimeZone(change.zone));
        const Date first = testsupport::firstMomentOf(skipped, QTimeZone(change.zone));
        const Date next = testsupport::firstMomentOf(skipped.addDays(1), QTimeZone(change.zone));
        const double dayBefore = calendar->workHoursForTimePeriodWithStart(before, first);
        const double dayItself = calendar->workHoursForTimePeriodWithStart(first, next);
        const double beforeAlone = calendar->workSecondsForDayFromDate(before, first) / 3600.0;
        const double jump = (change.offsetAfter - change.offsetBefore) / 3600.0;
        if (dayBefore != 4.0 || beforeAlone != 4.0 || dayItself != 4.0 - jump)
            wrong << change.describe() + QStringLiteral(": the day before works %1 h (%2 h alone), the day itself %3 h")
                         .arg(dayBefore).arg(beforeAlone).arg(dayItself);
    }
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QLatin1Char('\n')).toStdString();
}

} // namespace
