#pragma once

#include "calendars/TimeBlockView.h"
#include "calendars/TimeGrids.h"
#include "worktime/VLCalendar.h"

#include <QMap>
#include <QSet>

#include <memory>

class ChButtonCell;
class ProjectSettings;
class VLDocument;

// A working block of the week editor: one interval of one weekday's column.
class TimeIntervalWeekView : public TimeBlockView
{
    Q_OBJECT
public:
    TimeIntervalWeekView(TimeBlockOwner *owner, int columnNumber, QWidget *parent);
    int columnNumber() const { return m_columnNumber; }

private:
    int m_columnNumber;
};

// Index of a block in its column's list, and the column; (-1, -1) for none.
struct WHIndexPath
{
    qint64 index = -1;
    qint64 column = -1;
};

// The week editor of the working-hours sheet: seven day columns starting on the user's first weekday,
// one block per working interval, a rest-day switch above each column. The user draws intervals by
// dragging in a column, moves, stretches and deletes blocks. Everything happens on a working copy;
// `save` writes it into the project calendar as one undo step and re-dates the project.
class WorkHoursView : public FlippedView, public TimeBlockOwner
{
    Q_OBJECT
public:
    explicit WorkHoursView(QWidget *parent = nullptr);
    ~WorkHoursView() override;

    void setDocument(VLDocument *document);
    // Edits `calendar` instead of the project calendar; `writeBack` then hands the edits over.
    void setCalendar(VLCalendar *calendar);
    VLDocument *document() const { return m_document; }
    VLCalendar *calendar() const { return m_calendar; }

    // The columns from a first weekday (1 Sunday .. 7 Saturday); the user's own by default. Re-reads
    // the plan.
    void generateDateArray(int firstWeekday);
    // Weekday number (1 Sunday .. 7 Saturday) of a column, and the column of a weekday.
    int weekdayAtColumn(int column) const { return m_weekdayOfColumn.value(column, 1); }
    int columnOfWeekday(int weekday) const { return int(m_weekdayOfColumn.indexOf(weekday)); }
    ChButtonCell *checkButtonAtColumn(int column) const { return m_checkButtonArray.value(column); }
    WorkHoursViewGrid *gridView() const { return m_gridView; }

    // The working copy of a weekday's intervals, in the order they were drawn.
    TimeIntervalList workingIntervals(int weekday) const { return m_intervalsCopy.value(weekday); }
    QList<TimeBlockView *> arrayTimePeriod(int column) const;
    WHIndexPath selectedTimeIntervalIndex() const { return m_selected; }

    void drawIntervals();
    void redraw();
    void makeItRestSwitchValueChanged(int column);
    bool isAllIntervalNonWorking() const;
    // Writes the working copy into the calendar, bracketed as one undo step, and re-dates the project.
    void save();
    // Writes the working copy into the calendar, sorted and joined, without an undo step or re-dating.
    void writeBack();

    // The week as written back: working days sorted and joined, rest days without an entry. A week
    // that would be left without any working day keeps its plan.
    static VLCalendar::WeeklyPlan writtenWeek(const VLCalendar::WeeklyPlan &plan,
                                              const QMap<int, TimeIntervalList> &workingDays,
                                              const QSet<int> &restDays);

    // Block owner.
    DayScale blockScale() const override { return m_gridView->scale(); }
    QList<TimeBlockView *> blocksBeside(const TimeBlockView *block) const override;
    void didSelectTimeIntervalView(TimeBlockView *block) override;
    void didChangeTimeIntervalView(TimeBlockView *block) override;
    void didDeleteTimeIntervalView(TimeBlockView *block) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void setup();
    void drawRectCheckButtons();
    void redrawCheckButtons();
    void getIntervals();
    void clearSelection();
    QRect blockFrame(int column, const TimeInterval &interval) const;

    VLDocument *m_document = nullptr;
    VLCalendar *m_calendar = nullptr;
    ProjectSettings *m_calendarDelegate = nullptr;
    WorkHoursViewGrid *m_gridView = nullptr;
    std::unique_ptr<NewIntervalDrawing> m_drawing;
    QList<int> m_weekdayOfColumn;
    QList<ChButtonCell *> m_checkButtonArray;
    QMap<int, TimeIntervalList> m_intervalsDictionary;
    QMap<int, TimeIntervalList> m_intervalsCopy;
    QMap<int, QList<TimeBlockView *>> m_arrayTimePeriod;
    WHIndexPath m_selected;
    int m_newIntervalColumn = 0;
};
