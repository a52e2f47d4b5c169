#pragma once

#include "calendars/CalendarTimes.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <optional>
#include <utility>

class TimeBlockView;

// A band a moved block must keep to: its top not above `startY`, its bottom not below `endY`.
struct ConstraintsMoved
{
    double startY = 0.0;
    double endY = 0.0;
};

// The editor that holds the blocks: it answers where the day lies and which blocks share a day, and
// hears what the user did with a block.
class TimeBlockOwner
{
public:
    virtual ~TimeBlockOwner() = default;

    virtual DayScale blockScale() const = 0;
    // The blocks of the same day as `block`, the block included.
    virtual QList<TimeBlockView *> blocksBeside(const TimeBlockView *block) const = 0;

    virtual void didSelectTimeIntervalView(TimeBlockView *) {}
    virtual void didDoubleClickTimeIntervalView(TimeBlockView *) {}
    virtual void didChangeTimeIntervalView(TimeBlockView *) {}
    virtual void didDeleteTimeIntervalView(TimeBlockView *) {}
};

// Limits of an edge dragged at `y` among other blocks: a quarter hour clear of the nearest block
// above and below, and within the day (its bottom edge is 24:00).
namespace BlockLimits {
double upper(const QList<TimeBlockView *> &others, double y, const DayScale &scale);
double lower(const QList<TimeBlockView *> &others, double y, const DayScale &scale);
} // namespace BlockLimits

// One rounded block over a day scale: a working interval, the "All day non-working" marker, or the
// interval being drawn. A working block is selected by a click, moved by its middle, stretched at
// either end (2-point grips) and deleted by the Delete key; it changes only its own frame while the
// mouse is down and reports to its owner on release.
class TimeBlockView : public QWidget
{
    Q_OBJECT
public:
    enum class Grips { Exclusive, Inclusive };

    TimeBlockView(TimeBlockOwner *owner, Grips grips, double borderWidth, QWidget *parent);

    TimeBlockOwner *delegate() const { return m_owner; }

    bool isNonWorking() const { return m_isNonWorking; }
    void setIsNonWorking(bool value) { m_isNonWorking = value; }
    bool isNewTimeBlock() const { return m_isNewTimeBlock; }
    void setIsNewTimeBlock(bool value) { m_isNewTimeBlock = value; }
    bool selected() const { return m_selected; }
    void setSelected(bool value);
    // Position of the block's interval in its owner's list; -1 for the marker and the new block.
    int intervalIndex() const { return m_intervalIndex; }
    void setIntervalIndex(int index) { m_intervalIndex = index; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    void setBorderColor(const QColor &color) { m_borderColor = color; }
    QString timeBlockStringValue() const { return m_timeBlockStringValue; }
    void setTimeBlockStringValue(const QString &value);

    // The times at the block's edges on the quarter-hour rule.
    int startMinutes() const;
    int endMinutes() const;
    QString title() const;

    const ConstraintsMoved &constraintsMoved() const { return m_constraintsMoved; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    bool isWorkingBlock() const { return !m_isNonWorking && !m_isNewTimeBlock; }
    QList<TimeBlockView *> otherBlocks() const;
    QPointF inOwner(const QPointF &local) const { return mapToParent(local); }
    void viewResize(const QPointF &point);
    void viewMoved(const QPointF &point);
    void getConstraintsMoved(double top);
    void getConstraints(double top);
    void updateCursor(double localY);

    TimeBlockOwner *m_owner;
    Grips m_grips;
    double m_borderWidth;
    double m_yOffsetAtTap = 0.0;
    double m_newIntervalStartY = 0.0;
    bool m_isTopResize = false;
    bool m_isBottomResize = false;
    bool m_isMoved = false;
    bool m_pressed = false;
    double m_minEnabled = 0.0;
    double m_maxEnabled = 0.0;
    ConstraintsMoved m_constraintsMoved;
    bool m_isNonWorking = false;
    bool m_selected = false;
    bool m_isNewTimeBlock = false;
    int m_intervalIndex = -1;
    QColor m_backgroundColor;
    QColor m_borderColor;
    QString m_timeBlockStringValue;
};

// The block an editor stretches while the user draws a new interval: it starts where the press was,
// within a quarter hour of the blocks around it, follows the pointer on quarter hours, and ends as
// the interval between its rounded edges.
class NewIntervalDrawing
{
public:
    NewIntervalDrawing(TimeBlockOwner *owner, TimeBlockView::Grips grips, double borderWidth, QWidget *editor);

    TimeBlockView *view() const { return m_view; }
    bool isActive() const { return m_active; }
    void begin(const QList<TimeBlockView *> &blocks, double y, int x, int width);
    void drag(double y);
    // Start and end minutes of what was drawn, none when nothing was dragged or both ends round to
    // the same quarter hour. The block is put away.
    std::optional<std::pair<int, int>> finish();

private:
    TimeBlockOwner *m_owner;
    TimeBlockView *m_view;
    double m_startY = 0.0;
    double m_min = 0.0;
    double m_max = 0.0;
    bool m_active = false;
    bool m_isNewDrawing = false;
};
