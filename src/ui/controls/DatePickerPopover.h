#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

#include "platform/Date.h"

#include "ui/controls/InfoPopover.h"
class QTimeEdit;
class GraphicalDatePicker;

// What a date field shows, as flags (the platform's values).
enum DatePickerElement : unsigned {
    HourMinuteDatePickerElementFlag = 0x000c,
    HourMinuteSecondDatePickerElementFlag = 0x000e,
    YearMonthDatePickerElementFlag = 0x00c0,
    YearMonthDayDatePickerElementFlag = 0x00e0,
};
bool showsFullDate(unsigned elements);
bool showsTime(unsigned elements);

// A month of the date library's calendar: a header to step months and years and a grid of days.
class MonthCalendarView : public QWidget
{
    Q_OBJECT
public:
    explicit MonthCalendarView(QWidget *parent = nullptr);

    // The month shown follows the date.
    void setDateValue(Date date);
    Date dateValue() const { return m_date; }
    int shownYear() const { return m_year; }
    int shownMonth() const { return m_month; }
    void stepMonths(int months);

    // Where a day of the shown month is; empty for another month.
    QRectF dayRect(int day) const;
    QRectF stepButtonRect(int which) const; // 0 year back, 1 month back, 2 month forward, 3 year forward
    // The header's "Month year", where it is drawn and in which font: one that fits it there.
    QString title() const;
    QRectF titleRect() const;
    QFont titleFont() const;

signals:
    // A day was picked: the date at the same wall-clock time.
    void dayPicked(Date date);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    int firstColumn() const;
    qreal headerHeight() const;
    qreal cellHeight() const;

    Date m_date;
    int m_year = 2001;
    int m_month = 1;
};

// An analog clock face with an editor for hours and minutes.
class ClockView : public QWidget
{
    Q_OBJECT
public:
    explicit ClockView(QWidget *parent = nullptr);
    void setDateValue(Date date);
    QTimeEdit *timeEdit() const { return m_edit; }

signals:
    void timePicked(int hour, int minute);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QTimeEdit *m_edit;
    int m_hour = 0;
    int m_minute = 0;
};

// Told of every date picked in a graphical picker, before it becomes the picker's action.
class GraphicalDatePickerDelegate
{
public:
    virtual ~GraphicalDatePickerDelegate() = default;
    virtual void datePickerCellValidateProposedDateValue(GraphicalDatePicker *picker, Date &proposed,
                                                         double &timeInterval) = 0;
};

// The calendar and clock of the popover.
class GraphicalDatePicker : public QWidget
{
    Q_OBJECT
public:
    explicit GraphicalDatePicker(QWidget *parent = nullptr);

    void setDateValue(Date date);
    Date dateValue() const { return m_date; }
    void setDatePickerElements(unsigned elements);
    unsigned datePickerElements() const { return m_elements; }
    void setDelegate(GraphicalDatePickerDelegate *delegate) { m_delegate = delegate; }
    GraphicalDatePickerDelegate *delegate() const { return m_delegate; }

    MonthCalendarView *calendar() const { return m_calendar; }
    ClockView *clock() const { return m_clock; }

signals:
    // The action: the date changed by the user.
    void dateChanged(Date date);

private:
    void pick(Date date);
    void layoutParts();

    Date m_date;
    unsigned m_elements = YearMonthDayDatePickerElementFlag;
    GraphicalDatePickerDelegate *m_delegate = nullptr;
    MonthCalendarView *m_calendar;
    ClockView *m_clock;
};

// The content of the calendar popover: the picker in a 400 by 180 view, 5 points inside its edges,
// sized by what it shows; every change and the closing go to the completion handler.
class TFDatePickerPopoverController : public QObject
{
    Q_OBJECT
public:
    using CompletionHandler = std::function<void(Date)>;

    explicit TFDatePickerPopoverController(QObject *parent = nullptr);
    ~TFDatePickerPopoverController() override;

    GraphicalDatePicker *datePicker() const { return m_datePicker; }
    QWidget *view() const { return m_view; }
    InfoPopover *popover() const { return m_popover; }
    void setCompletionHandler(CompletionHandler handler) { m_completionHandler = std::move(handler); }

    // A new popover each time, below the rectangle of the view.
    void showDatePickerRelativeToRect(const QRect &rect, QWidget *view, CompletionHandler handler);
    void dateChanged();
    void popoverWillClose();

private:
    // Lives in the popover while shown; a popover that goes with its anchor takes it along.
    QPointer<QWidget> m_view;
    GraphicalDatePicker *m_datePicker;
    QPointer<InfoPopover> m_popover;
    CompletionHandler m_completionHandler;
};
