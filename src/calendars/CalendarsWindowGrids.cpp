/*
 * Turns a view's size into hour rows and day columns, converts between times and positions, and
 * paints the week and day backgrounds on that basis. Both grids build a fresh geometry from their
 * current size whenever one is needed, so painting, label layout and position queries agree and no
 * cached measure can go stale. A resize moves the header labels and asks for a repaint. The
 * painting code stops early when the geometry has no room for rows or columns, while the
 * conversions still return a defined value.
 */
#include "calendars/CalendarsWindowGrids.h"

#include "calendars/CalendarSheets.h"
#include "platform/DateTexts.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTime>

#include <algorithm>
#include <cmath>

// ---- geometry ----

QRectF TQCGridGeometry::contentRect() const
{
    // The 4 points kept free at the bottom leave room for the 2 point closing line, which both
    // grids paint below the content. In a small frame the width or height goes negative, which the
    // row and column sizes turn into 0.
    return QRectF(hourBlockWidth, headerBlockHeight, frame.width() - hourBlockWidth,
                  frame.height() - headerBlockHeight - 4.0);
}

double TQCGridGeometry::hourHeight() const
{
    // A view 530 high with a 46 point header has 530 - 46 - 4 = 480 points of content, so 24 rows
    // get 20 points each.
    const double height = contentRect().height();
    return height > 0.0 && rowCount > 0 ? height / rowCount : 0.0;
}

double TQCGridGeometry::columnWidth() const
{
    const double width = contentRect().width();
    return width > 0.0 && columnCount > 0 ? width / columnCount : 0.0;
}

int TQCGridGeometry::positionOfTime(int hour, int minute) const
{
    const double h = hourHeight();
    // With 20 point rows, 9:30 lies at 46 + 180 + 10 = 236.
    return int(std::trunc(headerBlockHeight + h * hour + (minute / 60.0) * h));
}

int TQCGridGeometry::positionOfDate(Date date) const
{
    // Uses only the clock's hour and minute; seconds do not move the position.
    const DateComponents c = DateLib::components(date);
    return positionOfTime(c.hour, c.minute);
}

int TQCGridGeometry::minutesAtPosition(double y) const
{
    const double h = hourHeight();
    // Guards the divisions below when the view has no room for rows.
    if (h <= 0.0)
        return 0;
    const double d = std::max(y, headerBlockHeight) - headerBlockHeight;
    const int hour = int(std::trunc(d / h));
    // The rest within the hour is cut to whole points, so precision depends on the row height: at
    // 20 points an hour, one point is 3 minutes. A round trip can therefore lose minutes: 9:31 is
    // placed at 236, and 236 reads back as 190 points, hour 9, rest 10, which is 9:30. There is no
    // upper limit here, so a y below the content gives more than 1440.
    const double remainder = std::trunc(d - hour * h);
    return hour * 60 + int(std::trunc(remainder / h * 60.0));
}

Date TQCGridGeometry::timeAtPosition(double y, Date date) const
{
    const int minutes = minutesAtPosition(y);
    DateComponents c = DateLib::components(date);
    // At the content's bottom edge the 1440 minutes become hour 24, minute 0, so the date library
    // is handed an hour past 23.
    c.hour = minutes / 60;
    c.minute = minutes % 60;
    c.second = 0;
    // The fraction and the weekday came from the passed date; they are cleared so that neither is
    // handed on with the new clock time.
    c.nanosecond = DateComponents::kUndefined;
    c.weekday = DateComponents::kUndefined;
    return DateLib::dateFromComponents(c);
}

int TQCGridGeometry::columnAtPosition(double x) const
{
    const QRectF content = contentRect();
    const double width = columnWidth();
    // The width test comes before the right edge test, so a view too narrow for columns gives 0
    // and not the last column.
    if (x < content.x() || width <= 0.0)
        return 0;
    if (x >= content.x() + content.width())
        return columnCount - 1;
    // With content from 55 and columns 100 wide, x = 260 gives 205 / 100, column 2. The clamp
    // keeps rounding near the right edge from yielding a column that does not exist.
    return std::clamp(int(std::trunc((x - content.x()) / width)), 0, columnCount - 1);
}

namespace tqcgrid {

// Leaves its own font and pen set on the painter, so a caller that draws more text must set them
// again.
void drawHourLabels(QPainter &painter, const TQCGridGeometry &geometry, double labelWidth)
{
    const double h = geometry.hourHeight();
    painter.setFont(AppFonts::SFProTextLight10());
    painter.setPen(AppColors::color(QStringLiteral("TQCalendarsDayTimelineHours")).toQColor());
    const QFontMetricsF metrics(painter.font());
    const double textHeight = metrics.height();
    // Starts at 1, which leaves the midnight row without a label. QTime accepts hours up to 23,
    // which fits the 24 rows.
    for (int hour = 1; hour < geometry.rowCount; ++hour) {
        // Hours of the clock, not of a date: the same "1" to "23" on days of a clock change.
        const QString text = QTime(hour, 0).toString(QStringLiteral("H")).toUpper();
        const QRectF box(0.0, geometry.headerBlockHeight + hour * h + h / 2.0 - textHeight / 2.0, labelWidth, textHeight);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    }
}

} // namespace tqcgrid

namespace {

QColor separatorColor()
{
    return AppColors::color(QStringLiteral("WorkHoursSeparatorColor")).toQColor();
}

// The parent owns the label through Qt's object tree. Mouse events pass through it, so it does not
// block what lies beneath.
QLabel *headerLabel(QWidget *parent, const QString &colour)
{
    auto *label = new QLabel(parent);
    label->setFont(AppFonts::SFProTextLight13());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppColors::color(colour).toQColor());
    label->setPalette(palette);
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

} // namespace

// ---- week grid ----

TQCRegularGrid::TQCRegularGrid(QWidget *parent) : FlippedView(parent)
{
    // The editor above takes the mouse.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // A label's index in the list is its column, which the layout relies on; the count must match
    // the column count in `geometry`.
    for (int column = 0; column < 7; ++column) {
        QLabel *label = headerLabel(this, QStringLiteral("TQCalendarsDayTimelineHeaderHours"));
        label->setText(QStringLiteral("0 h"));
        m_workTimeLabelArray.append(label);
    }
    layoutWorkTimeLabels();
}

TQCGridGeometry TQCRegularGrid::geometry() const
{
    TQCGridGeometry g;
    g.hourBlockWidth = kHourBlockWidth;
    g.headerBlockHeight = kHeaderBlockHeight;
    g.columnCount = 7;
    g.frame = QSizeF(size());
    return g;
}

QStringList TQCRegularGrid::weekdayTitles()
{
    QStringList titles;
    const QLocale locale = DateLib::locale();
    int weekday = CalendarSheets::firstWeekday(); // 1 Sunday .. 7 Saturday
    for (int column = 0; column < 7; ++column) {
        // QLocale numbers Monday 1 .. Sunday 7.
        const int qtDay = weekday == 1 ? 7 : weekday - 1;
        QString title = locale.dayName(qtDay, QLocale::ShortFormat);
        // Some locales write day names in lower case; only the first letter is raised.
        if (!title.isEmpty())
            title[0] = title[0].toUpper();
        titles << title;
        // Wraps Saturday to Sunday, as 7 % 7 + 1 = 1. From a first weekday of 2 the columns run 2
        // to 7, then 1, which are QLocale's days 1 to 7.
        weekday = weekday % 7 + 1;
    }
    return titles;
}

void TQCRegularGrid::resizeEvent(QResizeEvent *event)
{
    FlippedView::resizeEvent(event);
    layoutWorkTimeLabels();
    update();
}

void TQCRegularGrid::layoutWorkTimeLabels()
{
    const TQCGridGeometry g = geometry();
    const QRectF content = g.contentRect();
    const double width = g.columnWidth();
    const double b = QFontMetricsF(AppFonts::SFProTextLight13()).height();
    for (int column = 0; column < m_workTimeLabelArray.size(); ++column) {
        QLabel *label = m_workTimeLabelArray.at(column);
        label->setVisible(width > 0.0);
        // The label ends 8 points above the content, at 38, whatever the font: a 16 point line
        // spans 22 to 38, below the weekday titles painted at the top.
        label->setGeometry(QRectF(content.x() + column * width, kHeaderBlockHeight - 8.0 - b, width, b).toRect());
    }
}

void TQCRegularGrid::paintEvent(QPaintEvent *event)
{
    FlippedView::paintEvent(event);
    const TQCGridGeometry g = geometry();
    // Too small for an hour or a day: nothing to draw.
    if (!g.isDrawable())
        return;
    QPainter painter(this);
    const QRectF c = g.contentRect();
    const double h = g.hourHeight();
    const double cw = g.columnWidth();
    const QColor line = separatorColor();
    // Half a point, but never less than a device pixel: thinner lines vanish on a plain screen.
    const double hair = std::max(0.5, 1.0 / devicePixelRatioF());
    painter.fillRect(QRectF(c.x() - 18.0, c.y() - 2.0, c.width() + 18.0, 2.0), line);
    // Rounding down puts each line on the same whole point that `positionOfTime` gives for the
    // full hour, so anything placed by that method meets the line.
    for (int i = 1; i < g.rowCount; ++i)
        painter.fillRect(QRectF(c.x(), std::floor(c.y() + i * h), c.width(), hair), line);
    painter.fillRect(QRectF(c.x() - 18.0, c.y() + c.height(), c.width() + 18.0, 2.0), line);
    // Day lines start at 0, not at the content, so they also divide the header.
    for (int j = 1; j < g.columnCount; ++j)
        painter.fillRect(QRectF(std::floor(c.x() + j * cw), 0.0, hair, height() - 2.0), line);
    tqcgrid::drawHourLabels(painter, g, c.x() - 12.0);

    // Needed again because drawing the hour labels changed the font and pen.
    painter.setFont(AppFonts::SFProTextLight13());
    painter.setPen(AppColors::color(QStringLiteral("TQCalendarsDayTimelineHeaderWeekday")).toQColor());
    const double textHeight = QFontMetricsF(painter.font()).height();
    const QStringList titles = weekdayTitles();
    for (int column = 0; column < titles.size(); ++column)
        painter.drawText(QRectF(c.x() + column * cw, 0.0, cw, textHeight), Qt::AlignHCenter | Qt::AlignTop,
                         titles.at(column));
}

// ---- day grid ----

TQCTimeLineGrid::TQCTimeLineGrid(QWidget *parent) : FlippedView(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // Both labels get their place in `resizeEvent`, which Qt delivers before the widget is first
    // shown.
    m_dayLabel = headerLabel(this, QStringLiteral("TQCalendarsDayTimelineHeaderWeekday"));
    m_workTimeLabel = headerLabel(this, QStringLiteral("TQCalendarsDayTimelineHeaderHours"));
}

TQCGridGeometry TQCTimeLineGrid::geometry() const
{
    TQCGridGeometry g;
    g.hourBlockWidth = kHourBlockWidth;
    g.headerBlockHeight = kHeaderBlockHeight;
    g.columnCount = 1;
    g.frame = QSizeF(size());
    return g;
}

Date TQCTimeLineGrid::timeAtPosition(double y) const
{
    return geometry().timeAtPosition(y, m_currentDate.value_or(DateLib::startOfDay(Date())));
}

void TQCTimeLineGrid::setCurrentDate(std::optional<Date> date)
{
    m_currentDate = date;
    if (!date)
        return;
    // Showing a date resets the working time, so a caller must set the day's real total after this
    // call, not before.
    m_workTimeLabel->setText(QStringLiteral("0 h"));
    QString text = DateTexts::text(*date, DateText::WeekdayDayMonthYear);
    // Every word capitalised.
    bool start = true;
    // Any character that is not a letter makes the next one start a word: "monday, 5 MAY" becomes
    // "Monday, 5 May".
    for (QChar &ch : text) {
        ch = start ? ch.toUpper() : ch.toLower();
        start = !ch.isLetter();
    }
    m_dayLabel->setText(text);
}

void TQCTimeLineGrid::resizeEvent(QResizeEvent *event)
{
    FlippedView::resizeEvent(event);
    // The header lines sit at the top, each as wide as the grid.
    const int line = int(std::ceil(QFontMetricsF(AppFonts::SFProTextLight13()).height()));
    m_dayLabel->setGeometry(0, 0, width(), line);
    // With a 16 point line the date takes 0 to 16 and the working time 17 to 33, clear of the
    // content at 46.
    m_workTimeLabel->setGeometry(0, line + 1, width(), line);
    update();
}

void TQCTimeLineGrid::paintEvent(QPaintEvent *event)
{
    FlippedView::paintEvent(event);
    const TQCGridGeometry g = geometry();
    if (!g.isDrawable())
        return;
    QPainter painter(this);
    const QRectF c = g.contentRect();
    const double h = g.hourHeight();
    const QColor colour = separatorColor();
    const double hair = std::max(0.5, 1.0 / devicePixelRatioF());
    painter.fillRect(QRectF(0.0, c.y() - 2.0, width(), 2.0), colour);
    for (int i = 1; i < g.rowCount; ++i)
        painter.fillRect(QRectF(c.x(), std::floor(c.y() + i * h), c.width(), hair), colour);
    // Rows times row height is the content height, so this line falls just below the last hour,
    // inside the reserved 4 points.
    painter.fillRect(QRectF(0.0, c.y() + g.rowCount * h, width(), 2.0), colour);
    tqcgrid::drawHourLabels(painter, g, c.x() - 12.0);
}
