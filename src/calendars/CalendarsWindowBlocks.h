#pragma once

#include "calendars/CalendarsWindowGrids.h"
#include "worktime/TimeInterval.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

// Kind of an interval in the calendars window's editors; the calendar stores none, the editors derive
// it from where the interval comes from.
enum class CalendarIntervalType : quint8 { nonWorking = 0, regular = 1, extra = 2 };
std::optional<CalendarIntervalType> calendarIntervalTypeFromRaw(int raw);

// One entry of an editor's list of intervals.
struct TQTimeIntervalItem
{
    std::optional<TimeInterval> interval;
    CalendarIntervalType type = CalendarIntervalType::regular;
    virtual ~TQTimeIntervalItem() = default;
};
using TQTimeIntervalItemPtr = std::shared_ptr<TQTimeIntervalItem>;

// Where an interval of the week editor sits: the column, and 1 for one read from the plan, 0 drawn.
struct TQWHIndexPath
{
    qint64 row = -1;
    qint64 column = -1;
    qint64 length = 0;
};

struct TQTimeIntervalWeekItem : TQTimeIntervalItem
{
    std::optional<TQWHIndexPath> itemIndex;
};

class TQCTimeLineIntervalView;

// What a block tells its editor. Double click answers whether the editor took it; when it does not,
// the click selects as a single one.
class TQCTimeIntervalDelegate
{
public:
    virtual ~TQCTimeIntervalDelegate() = default;
    virtual void deletedTimeInterval(TQCTimeLineIntervalView *) {}
    virtual void selectedTimeInterval(TQCTimeLineIntervalView *) {}
    virtual bool doubleClickTimeInterval(TQCTimeLineIntervalView *) { return false; }
    virtual void rightClickTimeInterval(TQCTimeLineIntervalView *) {}
    virtual void changedTimeInterval(TQCTimeLineIntervalView *) {}
};
using TQCWeekTimeIntervalDelegate = TQCTimeIntervalDelegate;

// One working interval on a grid of the calendars window: a rounded block coloured by its kind and
// titled with the times its frame spans. A click selects it, the middle drags it along the day in
// quarter hours, the 2 points at either end resize it, Delete asks the editor to remove it. While the
// mouse is down only the frame changes; the release writes the rounded times into the interval.
class TQCTimeLineIntervalView : public QWidget
{
    Q_OBJECT
public:
    explicit TQCTimeLineIntervalView(QWidget *parent = nullptr);

    TQCTimeIntervalDelegate *delegate() const { return m_delegate; }
    void setDelegate(TQCTimeIntervalDelegate *delegate) { m_delegate = delegate; }
    // The day grid, for this class; the week grid for the week block.
    QWidget *gridView() const { return m_gridView; }
    void setGridView(QWidget *grid) { m_gridView = grid; }

    bool selected() const { return m_selected; }
    void setSelected(bool value)
    {
        m_selected = value;
        update();
    }
    bool isNewTimeBlock() const { return m_isNewTimeBlock; }
    void setIsNewTimeBlock(bool value) { m_isNewTimeBlock = value; }
    CalendarIntervalType type() const { return m_type; }
    // Applies the kind: the item takes it too, the colours follow.
    void setType(CalendarIntervalType type);
    const TQTimeIntervalItemPtr &intervalItem() const { return m_intervalItem; }
    void setIntervalItem(TQTimeIntervalItemPtr item) { m_intervalItem = std::move(item); }

    QColor backgroundColor() const { return m_backgroundColor; }
    QColor borderColor() const { return m_borderColor; }
    QColor selectedColor() const { return m_selectedColor; }
    QColor textColor() const { return m_textColor; }

    QString intervalTitle() const;
    // The geometry of the grid under the block; none without one.
    virtual std::optional<TQCGridGeometry> gridGeometry() const;
    // The day the grid's times belong to.
    virtual Date gridDay() const;

    // Limits of an edge and the fixed edge of a resize, in the editor's coordinates.
    double newIntervalStartY = 0.0;
    QPointF newIntervalMinEnabledPoint;
    QPointF newIntervalMaxEnabledPoint;
    bool isTopResize() const { return m_isTopResize; }
    bool isBottomResize() const { return m_isBottomResize; }
    bool isMoved() const { return m_isMoved; }

    // The frame while dragging, from the pointer's y in the editor.
    void moveTimeBlock(double y);
    void resizeTimeBlock(double y);
    // Minutes of the day at the frame's top and bottom, on the quarter-hour rule.
    int roundedMinutesAt(double y) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The week block redraws after every drag event.
    virtual void afterDrag() {}

private:
    void press(const QPointF &local, bool doubleClick);

    TQCTimeIntervalDelegate *m_delegate = nullptr;
    QPointer<QWidget> m_gridView;
    bool m_selected = false;
    QRect m_startFrame;
    bool m_isNewTimeBlock = false;
    CalendarIntervalType m_type = CalendarIntervalType::nonWorking;
    bool m_typeApplied = false;
    QColor m_backgroundColor = Qt::gray;
    QColor m_borderColor = Qt::black;
    QColor m_selectedColor = Qt::red;
    QColor m_textColor = Qt::black;
    TQTimeIntervalItemPtr m_intervalItem;
    double m_yOffsetAtTap = 0.0;
    bool m_isTopResize = false;
    bool m_isBottomResize = false;
    bool m_isMoved = false;
    bool m_dragging = false;
};

// The block of the week editor: the week grid's conversions on today's date.
class TQCWeekTimeLineIntervalView : public TQCTimeLineIntervalView
{
    Q_OBJECT
public:
    explicit TQCWeekTimeLineIntervalView(QWidget *parent = nullptr);
    std::optional<TQCGridGeometry> gridGeometry() const override;
    Date gridDay() const override;

protected:
    void afterDrag() override { update(); }
};
