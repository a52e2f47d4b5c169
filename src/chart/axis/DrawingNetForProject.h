#pragma once

#include "platform/Date.h"

#include <QList>
#include <QRectF>
#include <QSizeF>

class Project;
class ProjectSettings;
class VLCalendar;
struct WorkHoursCache;

// Time modes of the chart's axis.
enum ChartTimeMode : quint64 { kTimeModeDay = 0, kTimeModeWeek = 1, kTimeModeMonth = 2, kTimeModeYear = 3 };

// Stateless geometry of the chart's time axis: the drawn range of dates, the period starts of a time
// mode, the canvas frame, and the calendar units the axis is made of.
class DrawingNetForProject
{
public:
    static constexpr float kMinimumScale = 15.5f;
    static constexpr float kMaximumScale = 3700.0f;

    // The project's start and end widened by a margin of units that depends on the pane's width; a
    // pane width of 0 (no window) adds no margin. Always two dates, start first.
    static QList<Date> requiredViewTimePeriodOfProject(Project *project, double horizontalScale, quint64 timeMode,
                                                       const VLCalendar *calendar, const ProjectSettings *settings,
                                                       double paneWidth);

    // The first instant of the axis for a drawn range (a unit before the range's first unit) and the
    // end of the days the axis can reach (after the unit that follows the range's last unit).
    static Date axisFirstInstant(quint64 timeMode, Date drawStart);
    static Date axisLastInstant(quint64 timeMode, Date drawEnd);

    // Appends the start of every unit of the axis that holds working time, and its x at the scale.
    // The cache must hold the days from axisFirstInstant to axisLastInstant.
    static void verticalLinesWithHelpOfTimeMode(quint64 timeMode, double horizontalScale, Date drawStart, Date drawEnd,
                                                const WorkHoursCache &cache, const ProjectSettings *settings,
                                                QList<Date> &formingDatePeriodArray,
                                                QList<double> &widthsOfEveryPeriodInPixelsArray);

    // The canvas: as wide as the axis (at least the visible width), as high as the shown rows (at
    // least the visible height), plus 50 points.
    static QRectF getFrameForViewToHours(double hours, double pixelsPerHour, int visibleRows, double rowHeight,
                                         QSizeF visibleSize);

    // Calendar units of a time mode, in the current calendar, locale and zone.
    static Date unitStart(quint64 timeMode, Date date);
    static Date addingUnits(quint64 timeMode, int count, Date unitStartDate);
    // Working hours of one nominal unit (effort units 3, 4 and 6), for modes without a day cache.
    static double nominalUnitHours(quint64 timeMode, const ProjectSettings *settings);

    // The scale as a stored file or a setter may leave it: not a number, or out of bounds.
    static float boundedScale(float scale);
    static quint64 boundedTimeMode(quint64 timeMode) { return timeMode <= kTimeModeYear ? timeMode : kTimeModeDay; }
};
