#pragma once

#include "calendars/CalendarTimes.h"
#include "platform/Date.h"
#include "platform/DateLib.h"
#include "ui/controls/FlippedView.h"

#include <QRectF>

class QPainter;

// What both day scales share: the conversions between a time of day and a vertical position, and the
// hour lines and labels.
class TimeScaleGrid : public FlippedView
{
    Q_OBJECT
public:
    explicit TimeScaleGrid(double contentTop, QWidget *parent = nullptr);

    double rowHeight() const { return m_scale.rowHeight; }
    const DayScale &scale() const { return m_scale; }

    // The y of the date's time of day (seconds ignored), truncated to a whole point.
    int convertTimeToPixel(Date date) const;
    int convertTimeComponentToPixel(const DateComponents &components) const;
    // The date's day at the time found at y; y a point or more above the day gives the date back.
    Date convertPixelToTime(Date date, double y) const;
    Date setTimeWithCurrentDate(Date date, int hour, int minute, int second) const;

protected:
    // Labels "1" to "23" right-aligned in a band `labelWidth` wide, centred on their hour lines.
    void drawHourLabels(QPainter &painter, double labelWidth) const;

private:
    DayScale m_scale;
};

// The background of the week editor: seven day columns of 24 hours, with hour and day lines.
class WorkHoursViewGrid : public TimeScaleGrid
{
    Q_OBJECT
public:
    explicit WorkHoursViewGrid(QWidget *parent = nullptr);

    static constexpr double kRowWidth = 111.0;
    static constexpr double kContentX = 50.0;
    static constexpr double kContentTop = 36.0;

    double rowWidth() const { return kRowWidth; }
    QRectF contentRect() const { return QRectF(kContentX, kContentTop, 7 * kRowWidth, 24 * rowHeight()); }
    // The column 0..6 under x; left of the grid is 0, right of it 6.
    int dayNumber(const QPointF &point) const;
    double xAtColumn(int column) const { return kContentX + kRowWidth * column; }

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The background of the day editor: one day of 24 hours, as wide as the view.
class DayTimelineGrid : public TimeScaleGrid
{
    Q_OBJECT
public:
    explicit DayTimelineGrid(QWidget *parent = nullptr);

    static constexpr double kContentTop = 40.0;

    QRectF gridRect() const { return QRectF(39, kContentTop, width() - 39, 24 * rowHeight()); }
    QRectF contentRect() const { return QRectF(59, kContentTop, width() - 75, 24 * rowHeight()); }

protected:
    void paintEvent(QPaintEvent *event) override;
};
