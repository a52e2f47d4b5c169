/*
 * Computes the geometry of the chart's time axis without keeping any state.
 * requiredViewTimePeriodOfProject widens the project's dates to the range to draw, and
 * axisFirstInstant and axisLastInstant extend such a range to whole units.
 * verticalLinesWithHelpOfTimeMode walks those units and adds up their working hours to get each x.
 * Unit starts are found on local calendar days, not by adding seconds, so a day of 23 or 25 hours
 * does not shift them.
 */
#include "chart/axis/DrawingNetForProject.h"

#include "chart/axis/WorkHoursCache.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/ZoneOffsets.h"
#include "worktime/VLCalendar.h"

#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace {

// Through the kept offsets: the axis asks for a day start per unit, and Qt answers those slowly.
QDate localDay(Date date) { return ZoneOffsets::localDate(date); }
Date startOf(const QDate &day) { return ZoneOffsets::localMidnight(day); }

// Turns a stored unit length in seconds into hours: 28800 gives 8. The fallback serves for missing
// settings or a missing entry, and also for a stored length that is zero, negative or not finite.
double effortUnitHours(const ProjectSettings *settings, int unit, double fallbackSeconds)
{
    const double seconds = settings ? settings->effortUnitConversions().value(unit, fallbackSeconds) : fallbackSeconds;
    // In single precision, as the stored unit lengths are.
    const float hours = float(seconds) / 3600.0f;
    return std::isfinite(hours) && hours > 0.0f ? double(hours) : fallbackSeconds / 3600.0;
}

} // namespace

float DrawingNetForProject::boundedScale(float scale)
{
    // Clamping would not catch a NaN, so it is sorted out first. An infinite scale also gets the
    // default, not the maximum.
    if (!std::isfinite(scale))
        return ProjectSettings::kDefaultHorizontalScale;
    return std::clamp(scale, kMinimumScale, kMaximumScale);
}

double DrawingNetForProject::nominalUnitHours(quint64 timeMode, const ProjectSettings *settings)
{
    switch (timeMode) {
    case kTimeModeDay:
        return effortUnitHours(settings, 3, 28800.0);
    case kTimeModeWeek:
        return effortUnitHours(settings, 4, 144000.0);
    case kTimeModeYear:
        return effortUnitHours(settings, 6, 6912000.0);
    // A month has no nominal length here and yields 0, so its width has to be measured from a
    // calendar.
    default:
        return 0.0;
    }
}

Date DrawingNetForProject::unitStart(quint64 timeMode, Date date)
{
    const QDate day = localDay(date);
    switch (timeMode) {
    case kTimeModeWeek: {
        const int first = int(DateLib::locale().firstDayOfWeek());
        // Days since the week began; adding 7 keeps the remainder from going negative. With Monday
        // (1) first, a Thursday (4) goes back 3 days; with Sunday (7) first, a Monday goes back (1
        // - 7 + 7) % 7 = 1.
        const int back = (day.dayOfWeek() - first + 7) % 7;
        return startOf(day.addDays(-back));
    }
    case kTimeModeMonth:
        return startOf(QDate(day.year(), day.month(), 1));
    case kTimeModeYear:
        return startOf(QDate(day.year(), 1, 1));
    default:
        return startOf(day);
    }
}

// Expects the start of a unit: from the 1st, months and years land on a 1st again, whereas from a
// 31st Qt would stop at the last day of a shorter month. A negative count goes back.
Date DrawingNetForProject::addingUnits(quint64 timeMode, int count, Date unitStartDate)
{
    const QDate day = localDay(unitStartDate);
    switch (timeMode) {
    case kTimeModeWeek:
        return startOf(day.addDays(qint64(count) * 7));
    case kTimeModeMonth:
        return startOf(day.addMonths(count));
    case kTimeModeYear:
        return startOf(day.addYears(count));
    default:
        return startOf(day.addDays(count));
    }
}

Date DrawingNetForProject::axisFirstInstant(quint64 timeMode, Date drawStart)
{
    return addingUnits(timeMode, -1, unitStart(timeMode, drawStart));
}

Date DrawingNetForProject::axisLastInstant(quint64 timeMode, Date drawEnd)
{
    // The unit after the range's last one is measured too; its end closes the axis.
    return addingUnits(timeMode, 2, unitStart(timeMode, drawEnd));
}

QList<Date> DrawingNetForProject::requiredViewTimePeriodOfProject(Project *project, double horizontalScale,
                                                                  quint64 timeMode, const VLCalendar *calendar,
                                                                  const ProjectSettings *settings, double paneWidth)
{
    OptionalDate start = project ? project->startDate() : std::nullopt;
    OptionalDate end = project ? project->endDate() : std::nullopt;
    // The dates are worked out from the tasks only if the project has none, and are then read back
    // from the project, which is why it is not const.
    if (project && !start) {
        project->findStartDateFromTasks();
        start = project->startDate();
    }
    if (project && !end) {
        project->findEndDateFromTasks();
        end = project->endDate();
    }
    const double scale = boundedScale(float(horizontalScale));
    // Modes beyond the year are kept out here, so the default branch in the lambda below can only
    // mean the year.
    if (paneWidth > 0.0 && timeMode <= kTimeModeYear) {
        double unitWidth = 0.0;
        // Months differ in working time, so the month before the start is measured as a sample.
        // 720 / scale is the number of pixels per working hour.
        if (timeMode == kTimeModeMonth) {
            if (start && calendar)
                unitWidth = calendar->workHoursForTimePeriodWithStart(DateLib::adding(CalendarUnit::Month, -1, *start),
                                                                     *start) * 720.0 / scale;
        } else {
            unitWidth = nominalUnitHours(timeMode, settings) * 720.0 / scale;
        }
        const VLCalendar *planCalendar = settings && settings->calendar() ? settings->calendar().get() : calendar;
        const int workingWeekdays = planCalendar ? int(planCalendar->workingPlanCalendar().size()) : 5;
        // Fewer than three working weekdays make the margin larger: 2 give a factor of 5, 1 gives
        // 6, none gives 7.
        const int multiplier = workingWeekdays < 3 ? 7 - workingWeekdays : 1;
        // A unit of no width (an effort unit of 0 s, a month without working time) counts as one unit.
        double units = 1.0;
        // Counts the units that fill half the pane, and one more: 1000 pixels with units 80 wide
        // give 500 / 80 + 1 = 7.25, cut to 7. The upper bound keeps very narrow units from
        // producing a huge range.
        if (unitWidth > 0.0 && std::isfinite(unitWidth))
            units = std::clamp(std::trunc(paneWidth * 0.5 / unitWidth + 1.0), 1.0, 10000.0);
        const int margin = multiplier * int(units);
        // Moves one end outwards in place. An end that is still unknown is left to the defaults
        // after this block.
        auto move = [&](int sign) {
            if (sign < 0 && !start)
                return;
            if (sign > 0 && !end)
                return;
            Date &date = sign < 0 ? *start : *end;
            switch (timeMode) {
            case kTimeModeDay:
                date = DateLib::adding(CalendarUnit::Day, sign * (margin + 4), date);
                break;
            case kTimeModeWeek:
                date = DateLib::adding(CalendarUnit::WeekOfYear, sign * margin, date);
                break;
            case kTimeModeMonth:
                date = DateLib::adding(CalendarUnit::Month, sign * (margin + 1), date);
                break;
            default:
                date = DateLib::adding(CalendarUnit::Year, sign * (margin + 1), date);
                break;
            }
        };
        move(-1);
        move(1);
    }
    if (!start)
        start = Date::now();
    if (!end)
        end = DateLib::addingDays(1, *start);
    return {*start, *end};
}

void DrawingNetForProject::verticalLinesWithHelpOfTimeMode(quint64 timeMode, double horizontalScale, Date drawStart,
                                                           Date drawEnd, const WorkHoursCache &cache,
                                                           const ProjectSettings *settings,
                                                           QList<Date> &formingDatePeriodArray,
                                                           QList<double> &widthsOfEveryPeriodInPixelsArray)
{
    // At a scale of 720 a working hour is one pixel wide; a larger scale makes it narrower.
    const double pixelsPerHour = 720.0 / double(boundedScale(float(horizontalScale)));
    const Date first = axisFirstInstant(timeMode, drawStart);
    const Date last = unitStart(timeMode, axisLastInstant(timeMode, drawEnd)); // exclusive
    const double nominalYear = nominalUnitHours(kTimeModeYear, settings);
    double x = 0.0;
    for (Date unit = first; unit < last;) {
        const Date next = addingUnits(timeMode, 1, unit);
        // Years all get the same nominal length, so they are equally wide; the other modes use the
        // hours the cache holds.
        const double hours = timeMode == kTimeModeYear ? nominalYear : cache.hoursBetween(unit, next);
        // A unit without working time gets no entry and no width, so neighbouring entries may be
        // more than one unit apart. Both lists grow together, which keeps date and x under the
        // same index if they came in equally long.
        if (hours > 0.0) {
            formingDatePeriodArray.append(unit);
            widthsOfEveryPeriodInPixelsArray.append(x);
            x += hours * pixelsPerHour;
        }
        unit = next;
    }
}

QRectF DrawingNetForProject::getFrameForViewToHours(double hours, double pixelsPerHour, int visibleRows,
                                                    double rowHeight, QSizeF visibleSize)
{
    double width = pixelsPerHour * hours;
    // The first test also replaces an infinite or NaN width, which would make the rectangle
    // useless.
    if (!std::isfinite(width) || width < visibleSize.width())
        width = visibleSize.width();
    double height = visibleRows * rowHeight;
    if (height < visibleSize.height())
        height = visibleSize.height();
    // The 50 is added after the minimum is applied: 10 rows of 20 in a view 300 high give 350.
    return QRectF(0.0, 0.0, width, height + 50.0);
}
