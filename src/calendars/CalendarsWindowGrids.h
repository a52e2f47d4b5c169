#pragma once

#include "platform/Date.h"
#include "platform/DateLib.h"
#include "ui/controls/FlippedView.h"

#include <QLabel>
#include <QList>
#include <QRectF>
#include <QSizeF>

#include <optional>

// The coordinates both grids of the calendars window share: the hours fill whatever height the view
// has below a header, the days whatever width it has right of the hour labels. A frame too small for
// any hour or column has a zero hour height (or column width): positions then collapse onto the
// content's corner and times onto midnight, without a division by zero.
struct TQCGridGeometry
{
    double hourBlockWidth = 0.0;
    double headerBlockHeight = 46.0;
    int columnCount = 1;
    int rowCount = 24;
    QSizeF frame;

    QRectF contentRect() const;
    double hourHeight() const;
    double columnWidth() const;
    // True when there is at least a point for every hour and every column.
    bool isDrawable() const { return hourHeight() > 0.0 && columnWidth() > 0.0; }

    // Whole points, truncated towards zero.
    int positionOfTime(int hour, int minute) const;
    int positionOfDate(Date date) const;
    // The time of day at y in minutes after midnight, whatever the day's clock changes; above the
    // content is 0, the bottom edge 1440.
    int minutesAtPosition(double y) const;
    // The time of day at y on the date's day, second 0; above the content is midnight.
    Date timeAtPosition(double y, Date date) const;
    // The column under x: 0 left of the content, the last one at or beyond its right edge.
    int columnAtPosition(double x) const;
};

// The background of the calendars window's week editor: seven day columns under their weekday titles
// and working-time labels, 24 hour rows that share the view's height, hour and day lines.
class TQCRegularGrid : public FlippedView
{
    Q_OBJECT
public:
    explicit TQCRegularGrid(QWidget *parent = nullptr);

    static constexpr double kHeaderBlockHeight = 46.0;
    static constexpr double kHourBlockWidth = 55.0;

    TQCGridGeometry geometry() const;
    QRectF contentRect() const { return geometry().contentRect(); }
    double hourHeight() const { return geometry().hourHeight(); }
    double columnWidth() const { return geometry().columnWidth(); }
    int columnAtPosition(double x) const { return geometry().columnAtPosition(x); }
    int positionOfTime(int hour, int minute) const { return geometry().positionOfTime(hour, minute); }
    int positionOfDate(Date date) const { return geometry().positionOfDate(date); }
    Date timeAtPosition(double y, Date date) const { return geometry().timeAtPosition(y, date); }

    const QList<QLabel *> &workTimeLabelArray() const { return m_workTimeLabelArray; }
    // The weekday titles in column order, from the user's first weekday.
    static QStringList weekdayTitles();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void layoutWorkTimeLabels();

    QList<QLabel *> m_workTimeLabelArray;
};

// The background of the calendars window's day editor: the shown day's date and working time above
// 24 hour rows that share the view's height.
class TQCTimeLineGrid : public FlippedView
{
    Q_OBJECT
public:
    explicit TQCTimeLineGrid(QWidget *parent = nullptr);

    static constexpr double kHeaderBlockHeight = 46.0;
    static constexpr double kHourBlockWidth = 34.0;

    TQCGridGeometry geometry() const;
    QRectF contentRect() const { return geometry().contentRect(); }
    double hourHeight() const { return geometry().hourHeight(); }
    int positionOfTime(int hour, int minute) const { return geometry().positionOfTime(hour, minute); }
    int positionOfDate(Date date) const { return geometry().positionOfDate(date); }
    // On the shown day; midnight of the reference day while none is shown.
    Date timeAtPosition(double y) const;

    std::optional<Date> currentDate() const { return m_currentDate; }
    // A date shows its day in the header and "0 h" below it; clearing keeps the header.
    void setCurrentDate(std::optional<Date> date);
    QLabel *dayLabel() const { return m_dayLabel; }
    QLabel *workTimeLabel() const { return m_workTimeLabel; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<Date> m_currentDate;
    QLabel *m_dayLabel = nullptr;
    QLabel *m_workTimeLabel = nullptr;
};

namespace tqcgrid {
// The hour labels "1" to "23" right-aligned in a band `labelWidth` wide, each centred in its hour's
// row; and the grid lines in the separator colour.
void drawHourLabels(QPainter &painter, const TQCGridGeometry &geometry, double labelWidth);
} // namespace tqcgrid
