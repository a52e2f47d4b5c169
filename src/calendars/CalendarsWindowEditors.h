#pragma once

#include "calendars/CalendarsWindowBlocks.h"
#include "calendars/CalendarsWindowGrids.h"
#include "worktime/VLCalendar.h"

#include <QList>
#include <QMap>

#include <optional>

// The day editor of the calendars window: the working intervals of one date of one calendar as blocks
// over the day grid. The user draws an interval by dragging on the day, moves, resizes and deletes
// blocks; overlapping intervals are joined. The day is read as a rest day, its exception or its
// weekday's plan, and written back as a rest day or as the day's exception, sorted and joined.
class TQCDayTimeLines : public FlippedView, public TQCTimeIntervalDelegate
{
    Q_OBJECT
public:
    explicit TQCDayTimeLines(QWidget *parent = nullptr);

    TQCTimeLineGrid *gridView() const { return m_gridView; }
    VLCalendar *calendar() const { return m_calendar; }
    // The shown day goes back into the calendar it came from first.
    void setCalendar(VLCalendar *calendar);
    std::optional<Date> currentDate() const { return m_currentDate; }
    // The shown day goes back into the calendar first, then the new one is read.
    void setCurrentDate(std::optional<Date> date);

    const std::optional<QList<TQTimeIntervalItemPtr>> &intervals() const { return m_intervals; }
    const QList<TQCTimeLineIntervalView *> &arrayTimePeriod() const { return m_arrayTimePeriod; }
    int selectedTimeIntervalIndex() const { return m_selectedTimeIntervalIndex; }
    TQCTimeLineIntervalView *viewNewInterval() const { return m_viewNewInterval; }
    bool isNewDrawing() const { return m_isNewDrawing; }

    void loadIntervals();
    void saveIntervals();
    void reloadIntervalViews();
    void placeIntervalView(TQCTimeLineIntervalView *block);
    void updateWorkTimeLabel();
    void mergeOverlappingIntervals(TQCTimeLineIntervalView *block);

    void selectedTimeInterval(TQCTimeLineIntervalView *block) override;
    void deletedTimeInterval(TQCTimeLineIntervalView *block) override;
    void changedTimeInterval(TQCTimeLineIntervalView *block) override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF content() const { return m_gridView->contentRect(); }
    void clearBlocks();

    TQCTimeLineGrid *m_gridView = nullptr;
    VLCalendar *m_calendar = nullptr;
    std::optional<Date> m_currentDate;
    std::optional<QList<TQTimeIntervalItemPtr>> m_intervals;
    QList<TQCTimeLineIntervalView *> m_arrayTimePeriod;
    int m_selectedTimeIntervalIndex = -1;
    bool m_isNewDrawing = false;
    TQCTimeLineIntervalView *m_viewNewInterval = nullptr;
};

// The week editor of the calendars window: one column per weekday from the user's first weekday, a
// block per interval of the calendar's weekly plan, new intervals drawn by dragging in a column.
// Edits stay in the editor's lists until `writeBack` puts them into the calendar's plan.
class TQCWeekTimeLines : public FlippedView, public TQCWeekTimeIntervalDelegate
{
    Q_OBJECT
public:
    explicit TQCWeekTimeLines(QWidget *parent = nullptr);

    TQCRegularGrid *gridView() const { return m_gridView; }
    VLCalendar *calendar() const { return m_calendar; }
    // Shows the calendar's weekly plan; edits not written back are dropped.
    void setCalendar(VLCalendar *calendar);

    const QList<int> &columnsWeekday() const { return m_columnsWeekday; }
    const QMap<int, QList<std::shared_ptr<TQTimeIntervalWeekItem>>> &intervalsDic() const { return m_intervalsDic; }
    QList<TQCWeekTimeLineIntervalView *> arrayTimePeriod(int weekday) const { return m_arrayTimePeriodDic.value(weekday); }
    TQWHIndexPath selectedTimeIntervalIndex() const { return m_selectedTimeIntervalIndex; }
    TQCWeekTimeLineIntervalView *viewNewInterval() const { return m_viewNewInterval; }

    void setupColumnsWeekday();
    void loadIntervals();
    void reloadIntervalViews();
    void layoutIntervalViews();
    // Each column's label shows the working time of its weekday as shown.
    void updateWorkTimeLabels();
    // Puts the shown week into the calendar's plan, each day sorted and joined; a week that would be
    // left without any working day keeps its plan. True when the plan changed.
    bool writeBack();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    QRectF content() const { return m_gridView->contentRect(); }
    QRect blockFrame(int column, const TimeInterval &interval) const;

    TQCRegularGrid *m_gridView = nullptr;
    VLCalendar *m_calendar = nullptr;
    QList<int> m_columnsWeekday;
    TQWHIndexPath m_selectedTimeIntervalIndex;
    QMap<int, QList<TQCWeekTimeLineIntervalView *>> m_arrayTimePeriodDic;
    QMap<int, QList<std::shared_ptr<TQTimeIntervalWeekItem>>> m_intervalsDic;
    bool m_isNewDrawing = false;
    TQCWeekTimeLineIntervalView *m_viewNewInterval = nullptr;
};
