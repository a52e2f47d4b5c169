#pragma once

#include "calendars/TimeBlockView.h"
#include "calendars/TimeGrids.h"
#include "worktime/CalendarDay.h"
#include "worktime/VLCalendar.h"

#include <QPointer>

#include <memory>

#include <QAbstractButton>
class ProjectSettings;
class VLDocument;

// A working block of the day editor.
class TimeIntervalView : public TimeBlockView
{
    Q_OBJECT
public:
    TimeIntervalView(TimeBlockOwner *owner, QWidget *parent);
};

// The right pane of the calendar exceptions sheet: the working time of one date of the edited
// calendar as blocks on a 24-hour scale, with the sheet's switch that makes the day non-working.
// `save` writes the day back as an exception, a rest day or nothing, as it compares with the plan.
class DayTimeline : public FlippedView, public TimeBlockOwner
{
    Q_OBJECT
public:
    explicit DayTimeline(QWidget *parent = nullptr);

    void setDocument(VLDocument *document);
    void setCalendar(VLCalendar *calendar) { m_calendar = calendar; }
    VLCalendar *calendar() const { return m_calendar; }
    void setCalendarDelegate(ProjectSettings *settings) { m_calendarDelegate = settings; }
    ProjectSettings *calendarDelegate() const { return m_calendarDelegate; }
    // On: the day has no working time.
    void setCheckButton(QAbstractButton *button);
    QAbstractButton *checkButton() const { return m_checkButton; }

    // Saves the day shown so far, then shows this one.
    void setDate(Date date);
    std::optional<Date> date() const { return m_date; }
    void save();

    const TimeIntervalList &intervals() const { return m_intervals; }
    QList<TimeBlockView *> arrayTimePeriod() const { return m_arrayTimePeriod; }
    int selectedTimeIntervalIndex() const { return m_selectedTimeIntervalIndex; }
    DayTimelineGrid *gridView() const { return m_gridView; }

    void drawIntervals();
    void redraw();
    void makeItRestSwitchValueChanged();

    DayScale blockScale() const override { return m_gridView->scale(); }
    QList<TimeBlockView *> blocksBeside(const TimeBlockView *) const override { return m_arrayTimePeriod; }
    void didSelectTimeIntervalView(TimeBlockView *block) override;
    void didChangeTimeIntervalView(TimeBlockView *block) override;
    void didDeleteTimeIntervalView(TimeBlockView *block) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setup();
    void getIntervals();
    bool isRestSwitchOn() const;
    void setRestSwitch(bool on);
    QRect blockFrame(const TimeInterval &interval) const;

    VLDocument *m_document = nullptr;
    VLCalendar *m_calendar = nullptr;
    ProjectSettings *m_calendarDelegate = nullptr;
    QPointer<QAbstractButton> m_checkButton;
    DayTimelineGrid *m_gridView = nullptr;
    std::unique_ptr<NewIntervalDrawing> m_drawing;
    std::optional<Date> m_date;
    TimeIntervalList m_intervals;
    QList<TimeBlockView *> m_arrayTimePeriod;
    int m_selectedTimeIntervalIndex = -1;
};
