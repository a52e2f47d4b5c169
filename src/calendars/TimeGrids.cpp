#include "calendars/TimeGrids.h"

#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"

#include <QPainter>
#include <QTime>

#include <cmath>

TimeScaleGrid::TimeScaleGrid(double contentTop, QWidget *parent) : FlippedView(parent)
{
    m_scale.top = contentTop;
    // The editor beneath takes the clicks that reach the grid.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
}

int TimeScaleGrid::convertTimeToPixel(Date date) const
{
    const DateComponents c = DateLib::components(date);
    return convertTimeComponentToPixel(c);
}

int TimeScaleGrid::convertTimeComponentToPixel(const DateComponents &components) const
{
    auto field = [](int value) { return DateComponents::isSet(value) ? value : 0; };
    return m_scale.positionOfMinutes(field(components.hour) * 60 + field(components.minute));
}

Date TimeScaleGrid::convertPixelToTime(Date date, double y) const
{
    const double d = y - m_scale.top;
    if (d <= -1.0)
        return date;
    const int minutes = m_scale.minutesAt(y);
    return setTimeWithCurrentDate(date, minutes / 60, minutes % 60, 0);
}

Date TimeScaleGrid::setTimeWithCurrentDate(Date date, int hour, int minute, int second) const
{
    DateComponents c = DateLib::components(date);
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    c.nanosecond = DateComponents::kUndefined;
    c.weekday = DateComponents::kUndefined;
    return DateLib::dateFromComponents(c);
}

void TimeScaleGrid::drawHourLabels(QPainter &painter, double labelWidth) const
{
    painter.setFont(AppFonts::SFProTextLight10());
    painter.setPen(AppColors::color(QStringLiteral("WorkHoursHeaderFontColor")).toQColor());
    const QFontMetricsF metrics(painter.font());
    for (int hour = 1; hour <= 23; ++hour) {
        // Hours of the clock, not of a date: the same "1" to "23" on days of a clock change.
        const QString text = QTime(hour, 0).toString(QStringLiteral("H")).toUpper();
        const double height = metrics.height();
        const QRectF box(0, m_scale.top + rowHeight() * hour + 0.3 - height / 2, labelWidth, height);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

WorkHoursViewGrid::WorkHoursViewGrid(QWidget *parent) : TimeScaleGrid(kContentTop, parent) {}

int WorkHoursViewGrid::dayNumber(const QPointF &point) const
{
    const QRectF content = contentRect();
    if (point.x() < content.left())
        return 0;
    if (point.x() >= content.left() + content.width())
        return 6;
    return std::clamp(int((point.x() - content.left()) / kRowWidth), 0, 6);
}

void WorkHoursViewGrid::paintEvent(QPaintEvent *event)
{
    FlippedView::paintEvent(event);
    QPainter painter(this);
    const QColor line = AppColors::color(QStringLiteral("WorkHoursSeparatorColor")).toQColor();
    const QRectF content = contentRect();
    // Lines replace what lies below rather than blending with it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRectF(34, content.top() - 2, content.width() + 34, 1.5), line);
    for (int hour = 1; hour <= 23; ++hour)
        painter.fillRect(QRectF(content.left(), content.top() + rowHeight() * hour, content.width(), 0.5), line);
    for (int column = 0; column < 7; ++column)
        painter.fillRect(QRectF(xAtColumn(column), 0, column == 0 ? 0.85 : 0.5, height()), line);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawHourLabels(painter, 40);
}

DayTimelineGrid::DayTimelineGrid(QWidget *parent) : TimeScaleGrid(kContentTop, parent) {}

void DayTimelineGrid::paintEvent(QPaintEvent *event)
{
    FlippedView::paintEvent(event);
    QPainter painter(this);
    const QColor line = AppColors::color(QStringLiteral("WorkHoursSeparatorColor")).toQColor();
    const QRectF grid = gridRect();
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (int hour = 1; hour <= 23; ++hour)
        painter.fillRect(QRectF(grid.left(), grid.top() + rowHeight() * hour, grid.width(), 0.5), line);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawHourLabels(painter, 29);
}
