#pragma once

#include "platform/Date.h"
#include "ui/controls/FlippedView.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPixmap>
#include <QRectF>

#include <functional>

class QLabel;
class QPushButton;
class VLCalendar;
class TQCDayTimeLinesCalendar;

// One day cell of the month calendar.
struct TQCalendarItem
{
    int value = 0;
    QString str;
    QRectF frame;
};

// The bar across the top of the calendars window's month calendar: Today at the left, the month title
// between the previous-month and next-month buttons in the middle. The calendar owns what they do.
class TQCCalendarNavigation : public FlippedView
{
    Q_OBJECT
public:
    // Places itself across the top of `parent`, 16 in from its left edge, `height` tall.
    TQCCalendarNavigation(TQCDayTimeLinesCalendar *parent, double height);

    QPushButton *upButton() const { return m_upButton; }
    QPushButton *downButton() const { return m_downButton; }
    QPushButton *todayButton() const { return m_todayButton; }
    QLabel *titleLabel() const { return m_titleLabel; }
    double barHeight() const { return m_height; }

    // Fits the bar to its parent's width and the title between the arrows.
    void placeInParent();
    void layOutControls();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    double m_height;
    QPushButton *m_upButton;
    QPushButton *m_downButton;
    QPushButton *m_todayButton;
    QLabel *m_titleLabel;
};

// The month calendar of the calendars window's exceptions pane: one month of day numbers under the
// navigation bar and the weekday names. Numbers are coloured by the shown calendar's week plan, rest
// days and exceptions; today is ringed. A click or a key in the title hands the picked date to the
// owner; the bar's buttons only change the shown month.
class TQCDayTimeLinesCalendar : public FlippedView
{
    Q_OBJECT
public:
    explicit TQCDayTimeLinesCalendar(QWidget *parent = nullptr);

    TQCCalendarNavigation *navigationView() const { return m_navigationView; }
    int currentDay() const { return m_currentDay; }
    int currentMonth() const { return m_currentMonth; }
    int currentYear() const { return m_currentYear; }
    Date currentDate() const { return m_currentDate; }
    void setCurrentDate(Date date);
    const QList<TQCalendarItem> &dayItems() const { return m_dayItems; }

    VLCalendar *calendar() const { return m_calendar; }
    void setCalendar(VLCalendar *calendar);
    std::function<void(Date)> changeCalendarDateBlock = [](Date) {};

    static constexpr double kWeekDayLabelCellHeight = 25.0;
    static constexpr double kHeaderViewHeight = 50.0;
    static constexpr int kDaysInWeek = 7;
    static constexpr int kMaxLinesCount = 6;

    void reloadNavigationTitle();
    void generateDayItems();

    void upButtonPressed();
    void downButtonPressed();
    void todayButtonPressed();

    // A key on the title label, with the label's selected word; true when the key was the calendar's.
    bool titleCommand(int key);

    QSize sizeHint() const override { return QSize(280, 321); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void tap(const QPointF &location);
    void showMonthOf(Date date);
    void drawWeekDayLabels(QPainter &painter, double cellWidth) const;
    void selectTitleWord(bool first);
    Date dateOf(int year, int month, int day) const;

    TQCCalendarNavigation *m_navigationView = nullptr;
    int m_currentDay = 1;
    int m_currentMonth = 1;
    int m_currentYear = 2022;
    Date m_currentDate;
    QList<TQCalendarItem> m_dayItems;
    VLCalendar *m_calendar = nullptr;
    double m_cellOffset = 0.0;
    QFont m_defaultFont;
};
