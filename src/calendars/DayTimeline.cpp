/*
 * Edits the working time of one date of a calendar as blocks on a time scale. Setting a date first
 * saves the one shown, then reads the new day's intervals and builds a block for each, or a single
 * non-working block when there are none. Drawing with the mouse and the callbacks from the blocks
 * change the interval list, and saving compares that list with the weekday's plan to decide what
 * the calendar stores. A block finds its interval by position in the list, so adding or removing
 * an interval means building the blocks again.
 */
#include "calendars/DayTimeline.h"

#include "platform/DateLib.h"
#include "calendars/CalendarSheets.h"

#include <QAbstractButton>
#include <QMouseEvent>

using CalendarSheets::color;

TimeIntervalView::TimeIntervalView(TimeBlockOwner *owner, QWidget *parent)
    : TimeBlockView(owner, Grips::Inclusive, 1.0, parent)
{
}

DayTimeline::DayTimeline(QWidget *parent) : FlippedView(parent)
{
    setup();
}

// Runs from the constructor and again from setDocument, so the grid and the drawing helper are
// made only when absent. The grid is lowered to stay behind the blocks, which are its siblings.
void DayTimeline::setup()
{
    if (!m_gridView) {
        m_gridView = new DayTimelineGrid(this);
        m_gridView->lower();
    }
    m_gridView->setGeometry(rect());
    if (!m_drawing)
        m_drawing = std::make_unique<NewIntervalDrawing>(this, TimeBlockView::Grips::Inclusive, 1.0, this);
}

void DayTimeline::setDocument(VLDocument *document)
{
    m_document = document;
    setup();
}

// The old button is disconnected first, otherwise it would go on switching this day. The handler
// hangs on clicked, which Qt does not emit for setChecked, so setRestSwitch can move the switch
// without replacing the intervals.
void DayTimeline::setCheckButton(QAbstractButton *button)
{
    if (m_checkButton)
        disconnect(m_checkButton, nullptr, this, nullptr);
    m_checkButton = button;
    if (button)
        connect(button, &QAbstractButton::clicked, this, &DayTimeline::makeItRestSwitchValueChanged);
}

bool DayTimeline::isRestSwitchOn() const
{
    return m_checkButton && m_checkButton->isChecked();
}

void DayTimeline::setRestSwitch(bool on)
{
    if (m_checkButton)
        m_checkButton->setChecked(on);
}

void DayTimeline::setDate(Date date)
{
    // Must run while m_date, the intervals and the switch still describe the old day; further down
    // it would write the wrong state.
    save();
    m_selectedTimeIntervalIndex = -1;
    m_date = date;
    m_intervals.clear();
    // Turned off before reading, because getIntervals only ever turns the switch on.
    setRestSwitch(false);
    getIntervals();
    drawIntervals();
}

// Reading never changes the calendar: a rest day, an empty exception and a weekday without a plan
// all open with the switch on.
void DayTimeline::getIntervals()
{
    if (!m_calendar || !m_date)
        return;
    const CalendarDay key = CalendarDay::fromDate(*m_date);
    if (m_calendar->isRestDay(key)) {
        m_intervals.clear();
        setRestSwitch(true);
        return;
    }
    if (const auto exception = m_calendar->exceptionIntervalsForDay(key))
        m_intervals = *exception;
    else if (const auto plan = m_calendar->weekdayIntervals(DateLib::weekday(*m_date)))
        m_intervals = *plan;
    if (m_intervals.isEmpty())
        setRestSwitch(true);
}

// Start and end minutes become pixels through the grid's scale. An end above the start gives
// height 0, not a negative one.
QRect DayTimeline::blockFrame(const TimeInterval &interval) const
{
    const DayScale scale = blockScale();
    const QRectF content = m_gridView->contentRect();
    const int top = scale.positionOfMinutes(CalendarTimes::beginningMinutes(interval));
    const int bottom = scale.positionOfMinutes(CalendarTimes::endMinutes(interval));
    return QRect(int(content.x()), top, int(content.width()), std::max(bottom - top, 0));
}

void DayTimeline::drawIntervals()
{
    // A block may be the one whose key or click led here: it goes once its event is done.
    for (TimeBlockView *block : std::as_const(m_arrayTimePeriod)) {
        block->hide();
        block->deleteLater();
    }
    m_arrayTimePeriod.clear();
    if (!m_intervals.isEmpty()) {
        for (int index = 0; index < m_intervals.size(); ++index) {
            auto *block = new TimeIntervalView(this, this);
            // The index ties the block to its entry in m_intervals; redraw and the callbacks rely
            // on it.
            block->setIntervalIndex(index);
            block->setBorderColor(color("WorkHoursTimeBlockBorderColor"));
            block->setBackgroundColor(color("WorkHoursTimeBlockFillColor"));
            block->setGeometry(blockFrame(m_intervals[index]));
            block->show();
            m_arrayTimePeriod.append(block);
        }
        return;
    }
    auto *block = new TimeIntervalView(this, this);
    block->setIsNonWorking(true);
    block->setFocusPolicy(Qt::NoFocus);
    block->setBackgroundColor(color("WorkHoursNotWorkingFillColor"));
    block->setBorderColor(color("WorkHoursNotWorkingBorderColor"));
    block->setGeometry(m_gridView->contentRect().toRect());
    block->show();
    m_arrayTimePeriod.append(block);
}

// Moves the existing blocks instead of building new ones, so a resize keeps the selection.
void DayTimeline::redraw()
{
    for (TimeBlockView *block : std::as_const(m_arrayTimePeriod)) {
        const int index = block->intervalIndex();
        if (block->isNonWorking())
            block->setGeometry(m_gridView->contentRect().toRect());
        else if (index >= 0 && index < m_intervals.size())
            block->setGeometry(blockFrame(m_intervals[index]));
    }
}

void DayTimeline::makeItRestSwitchValueChanged()
{
    if (isRestSwitchOn()) {
        m_intervals.clear();
        getIntervals();
        // Whatever the calendar says of the day, the switch has just made it non-working.
        m_intervals.clear();
    } else {
        // The former intervals were cleared when the switch went on, so work starts again from the
        // standard ones.
        m_intervals = VLCalendar::standardIntervals();
    }
    m_selectedTimeIntervalIndex = -1;
    drawIntervals();
}

void DayTimeline::didSelectTimeIntervalView(TimeBlockView *block)
{
    if (m_selectedTimeIntervalIndex >= 0 && m_selectedTimeIntervalIndex < m_arrayTimePeriod.size())
        m_arrayTimePeriod[m_selectedTimeIntervalIndex]->setSelected(false);
    m_selectedTimeIntervalIndex = int(m_arrayTimePeriod.indexOf(block));
    if (m_selectedTimeIntervalIndex >= 0)
        block->setSelected(true);
}

void DayTimeline::didChangeTimeIntervalView(TimeBlockView *block)
{
    const int index = block->intervalIndex();
    const int start = block->startMinutes();
    const int end = block->endMinutes();
    // An interval of no length is refused: with start and end both 540 the entry keeps its former
    // value. The calendar hears of a change only through save.
    if (index >= 0 && index < m_intervals.size() && start != end)
        m_intervals[index] = CalendarTimes::intervalFromMinutes(start, end);
}

void DayTimeline::didDeleteTimeIntervalView(TimeBlockView *block)
{
    // The last block cannot be deleted; a day without work is made with the switch.
    if (m_arrayTimePeriod.size() < 2 || m_selectedTimeIntervalIndex < 0)
        return;
    const int index = block->intervalIndex();
    if (index < 0 || index >= m_intervals.size())
        return;
    m_intervals.removeAt(index);
    m_selectedTimeIntervalIndex = -1;
    // The blocks stand for positions in the list, so they are laid out afresh.
    drawIntervals();
    save();
}

void DayTimeline::save()
{
    if (!m_calendar || !m_date)
        return;
    const CalendarDay key = CalendarDay::fromDate(*m_date);
    const TimeIntervalList plan = m_calendar->weekdayIntervals(DateLib::weekday(*m_date)).value_or(TimeIntervalList());
    if (!isRestSwitchOn()) {
        m_calendar->removeRestDay(key);
        const TimeIntervalList day = CalendarTimes::sortedWorkIntervals(m_intervals);
        // A day equal to its weekday's plan needs no exception, so a stored one is dropped and the
        // date follows the plan again. Both lists are sorted first, because an interval drawn for
        // the morning may stand last in m_intervals.
        if (CalendarTimes::sameWorkIntervals(day, CalendarTimes::sortedWorkIntervals(plan)))
            m_calendar->removeException(key);
        else
            m_calendar->setExceptionIntervals(key, day);
        return;
    }
    if (!plan.isEmpty()) {
        // A date already marked as a rest day is left alone; otherwise its exception goes first,
        // so the date is not held as both.
        if (!m_calendar->isRestDay(key)) {
            m_calendar->removeException(key);
            m_calendar->addRestDay(key);
        }
        return;
    }
    // A weekday without a plan is non-working by the plan alone.
    m_calendar->removeRestDay(key);
    m_calendar->removeException(key);
}

void DayTimeline::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || isRestSwitchOn() || !m_date)
        return;
    m_selectedTimeIntervalIndex = -1;
    const QRectF content = m_gridView->contentRect();
    m_drawing->begin(m_arrayTimePeriod, event->position().y(), int(content.x()), int(content.width()));
}

void DayTimeline::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drawing->isActive() || !(event->buttons() & Qt::LeftButton))
        return;
    m_drawing->drag(event->position().y());
    setCursor(Qt::SizeVerCursor);
}

void DayTimeline::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_drawing->isActive() || event->button() != Qt::LeftButton)
        return;
    // A new interval goes at the end of the list; the list is sorted when written back.
    if (const auto drawn = m_drawing->finish()) {
        m_intervals.append(CalendarTimes::intervalFromMinutes(drawn->first, drawn->second));
        drawIntervals();
    }
    unsetCursor();
}

void DayTimeline::resizeEvent(QResizeEvent *event)
{
    FlippedView::resizeEvent(event);
    m_gridView->setGeometry(rect());
    redraw();
}
