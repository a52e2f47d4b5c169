#pragma once

#include "calendars/CalendarView.h"
#include "ui/controls/PushButtonCells.h"
#include "worktime/VLCalendar.h"

#include <QDialog>
#include <QSplitter>

#include <memory>

class ChButtonCell;
class DayTimeline;
class QLabel;
class QPushButton;
class QToolButton;
class VLDocument;

// The split view of the exceptions sheet, drawn as one rounded panel.
class TQCalendarSplitView : public QSplitter
{
    Q_OBJECT
public:
    explicit TQCalendarSplitView(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The calendar exceptions sheet: a month calendar picks a day, the day editor edits its intervals,
// the switch titled with the date makes it non-working. It works on a copy of the project calendar:
// OK hands the copy over as one undo step and re-dates the project; Cancel drops it.
class CalendarWindowController : public QDialog, public CalendarViewDelegate
{
    Q_OBJECT
public:
    explicit CalendarWindowController(VLDocument *document, QWidget *parent = nullptr);
    ~CalendarWindowController() override;

    static CalendarWindowController *openSheet(VLDocument *document, QWidget *parent = nullptr);

    VLDocument *document() const { return m_document; }
    VLCalendar *calendarCopy() const { return m_calendarCopy.get(); }
    CalendarView *calendarView() const { return m_calendarView; }
    DayTimeline *dayTimeline() const { return m_dayTimeline; }
    ChButtonCell *checkButton() const { return m_checkButton; }
    QLabel *labelTitle() const { return m_labelTitle; }
    QToolButton *upButton() const { return m_upButton; }
    QToolButton *downButton() const { return m_downButton; }
    QPushButton *buttonOK() const { return m_buttonOK; }
    QPushButton *buttonCancel() const { return m_buttonCancel; }

    // "MONTH d, yyyy  " of the picked day.
    static QString switchTitle(Date date);

    void actionButtonOK();
    void actionButtonCancel();

    void didChangeCalendarDate(Date date, int type, int event) override;
    void setCalendarTitle(const QString &title) override;

private:
    void showSwitchTitle(Date date);

    VLDocument *m_document;
    std::unique_ptr<VLCalendar> m_calendarCopy;
    QLabel *m_labelTitle;
    QToolButton *m_upButton;
    QToolButton *m_downButton;
    ChButtonCell *m_checkButton;
    TQCalendarSplitView *m_mainSplitView;
    CalendarView *m_calendarView;
    DayTimeline *m_dayTimeline;
    QPushButton *m_buttonOK;
    QPushButton *m_buttonCancel;
};

// The cell of the calendar buttons: the push-button cell with the calendar picture, active while enabled
// and inactive while disabled.
class CalendarButtonCell : public ButtonCell2
{
    Q_OBJECT
public:
    explicit CalendarButtonCell(const QString &title = QString(), QWidget *parent = nullptr);
};
