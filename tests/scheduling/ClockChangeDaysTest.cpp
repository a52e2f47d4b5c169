// A working day's hours are the calendar's hours by that date's own clock, wherever and however the
// zone's clock moves: at midnight (a day that begins at 01:00, a day that repeats its first hour), at
// 02:00, by half an hour, in a zone a half hour off UTC. The table is every move the system's zone
// data holds for 2026 to 2030.

#include "SchedulingFixture.h"

#include "chart/axis/WorkHoursCache.h"
#include "model/ProjectSettings.h"
#include "testsupport/ClockChanges.h"
#include "testsupport/ZoneAndLocale.h"
#include "worktime/TimeInterval.h"
#include "worktime/VLCalendar.h"
#include "worktime/WorkCalendarSnapshot.h"

#include <algorithm>

namespace {

using testsupport::ClockChange;
using testsupport::wallText;

const QList<ClockChange> &changes()
{
    static const QList<ClockChange> all = testsupport::clockChanges(2026, 2030);
    return all;
}

Date wallInstant(const QDate &day, int hour, const QByteArray &zone)
{
    return Date::fromQDateTime(QDateTime(day, QTime(hour, 0), QTimeZone(zone)));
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

QString hours(Date start, Date end, const QByteArray &zone)
{
    const QString from = wallText(start, zone);
    return from + QLatin1Char('-') + (wallText(end, zone).left(10) == from.left(10) ? wallText(end, zone).mid(11)
                                                                                      : wallText(end, zone));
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

// A chain of one-day tasks on the document's engine runs 08:00-17:00 by the wall clock on every
// working day around every move, whether the engine first built its days from before the move or
// from after it (made later, then started earlier); the project calendar's own walks and the chart
// axis's working spans agree with it.
TEST(ClockChangeDays, OneDayTasksRunFromEightToFiveAcrossEveryMove)
{
    QStringList wrong;
    for (const ClockChange &change : changes()) {
        const testsupport::ZoneAndLocale zone(change.zone);
        const QList<QDate> days = daysAround(change);
        for (const QDate &madeOn : {days.first(), days.last().addDays(30)}) {
            setDateClockForTesting(wallInstant(madeOn, 8, change.zone));
            auto document = std::make_unique<VLDocument>();
            Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), document.get());
            testsupport::removeAllTasks(project);
            project->startDate(wallInstant(days.first(), 8, change.zone));
            QList<qint64> chain;
            for (int i = 0; i < days.size(); ++i) {
                chain.append(project->addNewTask(kTaskKind, -1));
                if (i > 0)
                    Relation::createDefaultFrom(chain[i - 1], chain[i], document.get());
            }
            const VLCalendar *calendar = document->projectSettings()->calendar().get();
            const auto axis = WorkHoursCache::build(wallInstant(days.first(), 0, change.zone),
                                                    wallInstant(days.last(), 23, change.zone),
                                                    WorkCalendarSnapshot::fromCalendar(calendar));
            for (int i = 0; i < days.size(); ++i) {
                const QString expected = expectedHours(days[i]);
                const TaskProtocolMTG *task = project->taskFromID(chain[i]);
                const QString scheduled = task->startDate() && task->endDate()
                    ? hours(*task->startDate(), *task->endDate(), change.zone) : QStringLiteral("none");
                if (scheduled != expected)
                    wrong << change.describe() + QStringLiteral(": task %1 runs %2, made %3").arg(i).arg(scheduled, madeOn.toString(Qt::ISODate));

                const Date morning = wallInstant(days[i], 8, change.zone);
                const Date evening = wallInstant(days[i], 17, change.zone);
                const OptionalDate added = calendar->addWorkTimeInterval(8 * 3600.0, morning, false);
                const OptionalDate taken = calendar->minusWorkTimeInterval(8 * 3600.0, evening, true);
                if (added != evening || taken != morning)
                    wrong << change.describe() + QStringLiteral(": the calendar walks a day of %1 to %2 and back to %3")
                                 .arg(days[i].toString(Qt::ISODate), added ? wallText(*added, change.zone) : QStringLiteral("none"),
                                      taken ? wallText(*taken, change.zone) : QStringLiteral("none"));

                QStringList spans;
                for (const WorkHoursCache::Span &span : axis->spans) {
                    if (QDateTime::fromSecsSinceEpoch(qint64(span.begin.secsSinceEpoch()), QTimeZone(change.zone)).date() == days[i])
                        spans << hours(span.begin, span.end, change.zone).mid(11);
                }
                if (spans != QStringList{QStringLiteral("08:00-12:00"), QStringLiteral("13:00-17:00")})
                    wrong << change.describe() + QStringLiteral(": the axis works %1 on %2")
                                 .arg(spans.join(QLatin1Char(' ')), days[i].toString(Qt::ISODate));
            }
            setDateClockForTesting(std::nullopt);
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
