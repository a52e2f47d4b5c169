/*
 * Lets the user edit working intervals as blocks, for one date in the day editor and for the seven
 * weekdays in the week editor. Both copy intervals from the calendar into shared items, build a
 * block on each item, and let the blocks write their new times into those items. The day editor
 * writes back through saveIntervals(), which runs before another date or calendar is shown and
 * after a deletion; drawn or dragged changes wait in the items until then. The week editor writes
 * nothing until writeBack() is called, so that call must come before setCalendar(), which reads
 * the plan afresh.
 */
#include "calendars/CalendarsWindowEditors.h"

#include "calendars/CalendarSheets.h"
#include "calendars/CalendarTimes.h"
#include "calendars/WorkHoursView.h"
#include "document/VLDocument.h"
#include "model/ProjectSettings.h"
#include "worktime/CalendarDay.h"

#include <QMouseEvent>

#include <algorithm>
#include <cmath>

namespace {

// Items without an interval are left out, so positions in the result need not match those in the
// item list.
TimeIntervalList intervalsOf(const QList<TQTimeIntervalItemPtr> &items)
{
    TimeIntervalList list;
    for (const TQTimeIntervalItemPtr &item : items) {
        if (item->interval)
            list.append(*item->interval);
    }
    return list;
}

// The y of the end of an interval; an end of 00:00 is the bottom of the day.
int endPosition(const TQCGridGeometry &grid, const TimeInterval &interval)
{
    // An end of 17:30 is 1050 minutes and is asked for as hour 17, minute 30. The end of the day
    // is handled apart, since it would otherwise be asked for as an hour past the last one.
    const int end = CalendarTimes::endMinutes(interval);
    if (end >= CalendarTimes::kEndOfDay)
        return int(std::trunc(grid.contentRect().bottom()));
    return grid.positionOfTime(end / 60, end % 60);
}

int beginPosition(const TQCGridGeometry &grid, const TimeInterval &interval)
{
    const int begin = CalendarTimes::beginningMinutes(interval);
    return grid.positionOfTime(begin / 60, begin % 60);
}

// A new interval drawn from `startY` to `endY` (either order): start and end on the quarter-hour rule,
// none when both round to the same time.
std::optional<TimeInterval> drawnInterval(const TQCTimeLineIntervalView &block)
{
    // The frame has its top above its bottom whichever way the mouse went, because the move
    // handlers order the two. A click without a drag leaves a height of 0, so both ends round
    // alike and nothing is added.
    const QRect frame = block.geometry();
    const int begin = block.roundedMinutesAt(frame.y());
    const int end = block.roundedMinutesAt(frame.y() + frame.height());
    if (begin >= end)
        return std::nullopt;
    // On the minute: the working-time engine and the moved blocks count whole minutes.
    return CalendarTimes::intervalFromMinutes(begin, end);
}

double clampedY(double y, const QRectF &content)
{
    // std::clamp needs a top no greater than the bottom, so the press handlers check that the grid
    // can be drawn on before they get here.
    return std::clamp(y, content.top(), content.bottom());
}

} // namespace

// ---- day editor ----

TQCDayTimeLines::TQCDayTimeLines(QWidget *parent) : FlippedView(parent)
{
    setMouseTracking(false);
    m_gridView = new TQCTimeLineGrid(this);
    // The grid stays behind the blocks, which are its siblings and would otherwise depend on
    // creation order.
    m_gridView->lower();
    // One hidden block serves as the preview for each drawing. It never joins m_arrayTimePeriod,
    // so merging and deleting do not see it.
    m_viewNewInterval = new TQCTimeLineIntervalView(this);
    m_viewNewInterval->hide();
    // The preview lets the mouse through to what lies beneath it.
    m_viewNewInterval->setAttribute(Qt::WA_TransparentForMouseEvents);
    // drawnInterval() reads the times through this grid; without it both ends would come out as 0
    // and no drawing would add anything.
    m_viewNewInterval->setGridView(m_gridView);
    m_viewNewInterval->setIsNewTimeBlock(true);
    m_viewNewInterval->setType(CalendarIntervalType::extra);
    m_viewNewInterval->setSelected(true);
}

void TQCDayTimeLines::setCalendar(VLCalendar *calendar)
{
    // The day shown so far belongs to the calendar it was read from.
    saveIntervals();
    m_calendar = calendar;
    m_gridView->setCurrentDate(m_currentDate);
    m_selectedTimeIntervalIndex = -1;
    m_isNewDrawing = false;
    // loadIntervals() looks up exceptions and the plan only while the list is unset, so it has to
    // be cleared first.
    m_intervals.reset();
    loadIntervals();
    reloadIntervalViews();
}

void TQCDayTimeLines::setCurrentDate(std::optional<Date> date)
{
    // Written back even for the same instant: reading the day again must not drop what was edited.
    saveIntervals();
    // For the same date the grid and the selected index stay as they are, while the items and
    // blocks are still rebuilt from the calendar.
    if (date != m_currentDate) {
        m_gridView->setCurrentDate(date);
        m_selectedTimeIntervalIndex = -1;
        m_isNewDrawing = false;
    }
    // Assigned after saveIntervals(), which files the old items under the date held here.
    m_currentDate = date;
    m_intervals.reset();
    loadIntervals();
    reloadIntervalViews();
}

void TQCDayTimeLines::loadIntervals()
{
    // Tries the sources by rank: a rest day gives an empty list, then an exception gives extra
    // items, then the week plan gives regular ones. An empty list means a day off, while an unset
    // one means that no source knows the day; saveIntervals() treats the two differently. Callers
    // must reset the list first.
    if (m_calendar && m_currentDate) {
        const CalendarDay key = CalendarDay::fromDate(*m_currentDate);
        if (m_calendar->isRestDay(key))
            m_intervals = QList<TQTimeIntervalItemPtr>();
        auto itemsOf = [](const TimeIntervalList &list, CalendarIntervalType type) {
            QList<TQTimeIntervalItemPtr> items;
            for (const TimeInterval &interval : list) {
                // Each item holds its own copy of the interval, so edits leave the calendar alone
                // until saveIntervals().
                auto item = std::make_shared<TQTimeIntervalItem>();
                item->interval = interval;
                item->type = type;
                items.append(item);
            }
            return items;
        };
        if (!m_intervals) {
            if (const auto exception = m_calendar->exceptionIntervalsForDay(key))
                m_intervals = itemsOf(*exception, CalendarIntervalType::extra);
        }
        if (!m_intervals) {
            const VLCalendar::WeeklyPlan &plan = m_calendar->workingPlanCalendar();
            const int weekday = DateLib::weekday(*m_currentDate);
            // A weekday missing from the plan leaves the list unset, whereas one stored with no
            // hours gives an empty list.
            if (plan.contains(weekday))
                m_intervals = itemsOf(plan.value(weekday), CalendarIntervalType::regular);
        }
    }
    updateWorkTimeLabel();
}

void TQCDayTimeLines::saveIntervals()
{
    if (!m_currentDate || !m_calendar)
        return;
    const CalendarDay key = CalendarDay::fromDate(*m_currentDate);
    // No blocks left means a day off. If the plan has hours for that weekday, or has no entry for
    // it, the day must be marked as a rest day. If the plan's entry is itself empty, the day is
    // free anyway, and both the rest day and the exception are dropped as needless.
    if (m_intervals && m_intervals->isEmpty()) {
        const std::optional<TimeIntervalList> plan = m_calendar->weekdayIntervals(DateLib::weekday(*m_currentDate));
        if (!plan || !plan->isEmpty()) {
            // A day already marked is left untouched, so showing and leaving it changes nothing in
            // the calendar.
            if (!m_calendar->isRestDay(key)) {
                m_calendar->removeException(key);
                m_calendar->addRestDay(key);
            }
        } else {
            m_calendar->removeRestDay(key);
            m_calendar->removeException(key);
        }
        return;
    }
    const std::optional<TimeIntervalList> stored = m_calendar->exceptionIntervalsForDay(key);
    // A day with intervals, or one that no source knows, cannot stay a rest day, as that mark
    // outranks the others when the day is loaded.
    m_calendar->removeRestDay(key);
    // The first item speaks for the whole day: loading gives all items one type, and an edit that
    // makes the day its own turns them extra together. Regular items merely mirror the plan and
    // are not stored. The list cannot be empty here, since that case returned above.
    if (!m_intervals || m_intervals->first()->type != CalendarIntervalType::extra)
        return;
    // Stored sorted and joined: the engine walks a day's intervals in order.
    const TimeIntervalList day = CalendarTimes::sortedWorkIntervals(intervalsOf(*m_intervals));
    // Merely looking at a day with an exception must not count as a change to the calendar.
    if (stored && CalendarTimes::sameWorkIntervals(*stored, day))
        return;
    m_calendar->setExceptionIntervals(key, day);
}

void TQCDayTimeLines::clearBlocks()
{
    for (TQCTimeLineIntervalView *block : std::as_const(m_arrayTimePeriod)) {
        block->hide();
        block->setParent(nullptr);
        // A block may be the one whose handler runs now.
        block->deleteLater();
    }
    m_arrayTimePeriod.clear();
}

void TQCDayTimeLines::reloadIntervalViews()
{
    // Blocks are built in the order of m_intervals, so one index serves both lists; deleting and
    // changing a block rely on that.
    clearBlocks();
    if (!m_intervals || m_intervals->isEmpty())
        return;
    for (const TQTimeIntervalItemPtr &item : std::as_const(*m_intervals)) {
        auto *block = new TQCTimeLineIntervalView(this);
        block->setGridView(m_gridView);
        block->setDelegate(this);
        block->setIntervalItem(item);
        // Follows setIntervalItem(), as setType() also writes into the item the block holds.
        block->setType(item->type);
        // Gives the block its x, which placeIntervalView() keeps. An item without an interval
        // stays at this full size, because placing returns early for it.
        block->setGeometry(content().toRect());
        placeIntervalView(block);
        m_arrayTimePeriod.append(block);
        block->show();
    }
}

void TQCDayTimeLines::placeIntervalView(TQCTimeLineIntervalView *block)
{
    const TQTimeIntervalItemPtr &item = block->intervalItem();
    if (!item || !item->interval)
        return;
    const TQCGridGeometry grid = m_gridView->geometry();
    const int y1 = beginPosition(grid, *item->interval);
    const int y2 = endPosition(grid, *item->interval);
    // An end above the beginning yields a height of 0 instead of a negative one.
    block->setGeometry(block->x(), y1, int(grid.contentRect().width()), std::max(0, y2 - y1));
}

void TQCDayTimeLines::updateWorkTimeLabel()
{
    if (!m_intervals || !m_calendar) {
        m_gridView->workTimeLabel()->setText(QString());
        return;
    }
    // Adds the items up as they are, so overlapping ones must be merged before this runs. From
    // 09:00 to 18:00 is 1080 * 60 - 32400 = 32400 seconds, nine hours.
    double seconds = 0.0;
    for (const TQTimeIntervalItemPtr &item : std::as_const(*m_intervals)) {
        if (item->interval)
            seconds += CalendarTimes::endMinutes(*item->interval) * 60.0 - item->interval->beginningInterval();
    }
    // The project's settings format the total; if any link on the way to them is null, the label
    // is left blank.
    VLCalendarHost *host = m_calendar->document();
    VLDocument *document = host ? host->hostDocument() : nullptr;
    ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    m_gridView->workTimeLabel()->setText(settings ? settings->parseTimeInterval(seconds) : QString());
}

void TQCDayTimeLines::mergeOverlappingIntervals(TQCTimeLineIntervalView *a)
{
    // Joins the changed block `a` with the blocks it overlaps or touches, comparing frames and not
    // times. With `b` from 100 to 200: `a` at 150-180 lies inside and is dropped; at 150-260 it
    // takes over b's beginning; at 50-150 it takes over b's end; at 50-260 it covers `b`. In the
    // last three cases `b` is dropped.
    if (m_arrayTimePeriod.size() < 2 || !a->intervalItem() || !a->intervalItem()->interval)
        return;
    QList<TQCTimeLineIntervalView *> marked;
    for (TQCTimeLineIntervalView *b : std::as_const(m_arrayTimePeriod)) {
        if (b == a || !b->intervalItem() || !b->intervalItem()->interval)
            continue;
        const int aTop = a->y();
        const int aBottom = a->y() + a->height();
        const int bTop = b->y();
        const int bBottom = b->y() + b->height();
        // Equal edges count as overlap, so 09:00-12:00 and 12:00-15:00 become a single
        // 09:00-15:00.
        const bool endsInB = aBottom <= bBottom && bTop <= aBottom;
        TimeInterval &interval = *a->intervalItem()->interval;
        const TimeInterval &other = *b->intervalItem()->interval;
        if (bTop <= aTop && aTop <= bBottom) {
            if (endsInB) {
                marked.append(a);
                // `a` is going away, so there is nothing left to compare. Blocks it absorbed
                // earlier go too, as their time now lies within `b`.
                break;
            }
            interval.setBeginning(other.beginning());
            marked.append(b);
        } else if (aTop < bTop) {
            if (endsInB) {
                interval.setEnd(other.end());
                marked.append(b);
            } else if (bBottom < aBottom) {
                marked.append(b);
            }
        }
        // Placed again after each join, so the next comparison sees the joined extent.
        placeIntervalView(a);
    }
    // Removal waits until the comparison is over, because that loop walks the same list. Block and
    // item leave together, which keeps the two lists in step.
    for (TQCTimeLineIntervalView *gone : std::as_const(marked)) {
        const qsizetype index = m_arrayTimePeriod.indexOf(gone);
        if (index < 0)
            continue;
        m_arrayTimePeriod.removeAt(index);
        if (m_intervals)
            m_intervals->removeOne(gone->intervalItem());
        gone->hide();
        gone->setParent(nullptr);
        gone->deleteLater();
    }
    if (m_selectedTimeIntervalIndex >= m_arrayTimePeriod.size())
        m_selectedTimeIntervalIndex = -1;
}

void TQCDayTimeLines::selectedTimeInterval(TQCTimeLineIntervalView *block)
{
    // One block is selected at a time, so the old one is cleared first. The bounds check covers an
    // index left from a longer list.
    if (m_selectedTimeIntervalIndex >= 0 && m_selectedTimeIntervalIndex < m_arrayTimePeriod.size())
        m_arrayTimePeriod.at(m_selectedTimeIntervalIndex)->setSelected(false);
    const qsizetype index = m_arrayTimePeriod.indexOf(block);
    // A block that is not in the list gives -1, which stands for no selection.
    m_selectedTimeIntervalIndex = int(index);
    if (index >= 0)
        block->setSelected(true);
}

void TQCDayTimeLines::deletedTimeInterval(TQCTimeLineIntervalView *block)
{
    // The entry to remove comes from the selection, so `block` has to be the selected one;
    // pressing a block gives it both focus and selection. A press on empty ground resets the
    // index, and Delete then does nothing.
    if (m_selectedTimeIntervalIndex < 0 || m_selectedTimeIntervalIndex >= m_arrayTimePeriod.size())
        return;
    const int index = m_selectedTimeIntervalIndex;
    if (m_intervals && index < m_intervals->size())
        m_intervals->removeAt(index);
    m_arrayTimePeriod.removeAt(index);
    block->hide();
    block->setParent(nullptr);
    block->deleteLater();
    m_selectedTimeIntervalIndex = -1;
    // A day that followed its plan is now a day of its own: what remains is its exception.
    if (m_intervals) {
        for (const TQTimeIntervalItemPtr &item : std::as_const(*m_intervals))
            item->type = CalendarIntervalType::extra;
    }
    // Needs the types set above, since regular items would not be stored. If the last block went,
    // the list is empty but not unset, so the day is saved as a day off.
    saveIntervals();
    updateWorkTimeLabel();
}

void TQCDayTimeLines::changedTimeInterval(TQCTimeLineIntervalView *block)
{
    // Merging may drop `block` itself, so its index is looked up afterwards and can be -1.
    mergeOverlappingIntervals(block);
    const qsizetype index = m_arrayTimePeriod.indexOf(block);
    if (index < 0 || !m_intervals || index >= m_intervals->size()) {
        updateWorkTimeLabel();
        return;
    }
    const std::optional<TimeIntervalList> stored =
        m_currentDate && m_calendar ? m_calendar->exceptionIntervalsForDay(CalendarDay::fromDate(*m_currentDate))
                                    : std::nullopt;
    (*m_intervals)[index] = block->intervalItem();
    // The day already has an exception, so its items are extra and the other blocks need no new
    // colour.
    if (stored && !stored->isEmpty()) {
        block->setType(CalendarIntervalType::extra);
        updateWorkTimeLabel();
        return;
    }
    // The day followed its plan until now. Moving the afternoon block of a day with 09:00-13:00
    // and 14:00-18:00 makes both extra, because an exception replaces the whole day.
    for (const TQTimeIntervalItemPtr &item : std::as_const(*m_intervals))
        item->type = CalendarIntervalType::extra;
    // Rebuilds the blocks to take on the new colours. `block` is scheduled for deletion here and
    // must not be used afterwards.
    reloadIntervalViews();
    updateWorkTimeLabel();
}

void TQCDayTimeLines::resizeEvent(QResizeEvent *event)
{
    FlippedView::resizeEvent(event);
    // The grid is sized before the blocks, as placing them reads its geometry.
    m_gridView->setGeometry(m_gridView->x(), m_gridView->y(), width(), height());
    for (TQCTimeLineIntervalView *block : std::as_const(m_arrayTimePeriod)) {
        if (block->intervalItem() && block->intervalItem()->interval)
            placeIntervalView(block);
        else
            block->setGeometry(content().toRect());
        block->update();
    }
}

void TQCDayTimeLines::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        FlippedView::mousePressEvent(event);
        return;
    }
    event->accept();
    m_selectedTimeIntervalIndex = -1;
    const QRectF c = content();
    m_viewNewInterval->newIntervalMinEnabledPoint = QPointF(0.0, c.top());
    m_viewNewInterval->newIntervalMaxEnabledPoint = QPointF(0.0, c.bottom());
    const QPointF p = event->position();
    // A press left of the content area, or on a grid without height, starts no drawing; the later
    // move and release handlers check the flag.
    if (p.x() < c.left() || m_gridView->hourHeight() <= 0.0) {
        m_isNewDrawing = false;
        return;
    }
    // A press above or below the hours starts the drawing at the nearest edge.
    const double y = clampedY(p.y(), c);
    m_isNewDrawing = true;
    m_viewNewInterval->raise();
    m_viewNewInterval->newIntervalStartY = y;
    m_viewNewInterval->setGeometry(QRectF(c.left(), y, c.width(), 0.0).toRect());
    m_viewNewInterval->show();
}

void TQCDayTimeLines::mouseMoveEvent(QMouseEvent *event)
{
    FlippedView::mouseMoveEvent(event);
    if (!m_isNewDrawing)
        return;
    const double y = clampedY(event->position().y(), content());
    const double s = m_viewNewInterval->newIntervalStartY;
    const QRect frame = m_viewNewInterval->geometry();
    // Works in both directions: from a start of 200, a pointer at 150 gives a top of 150 and a
    // height of 50.
    m_viewNewInterval->setGeometry(
        QRectF(frame.x(), std::min(y, s), frame.width(), std::abs(y - s)).toRect());
    setCursor(Qt::SizeVerCursor);
}

void TQCDayTimeLines::mouseReleaseEvent(QMouseEvent *event)
{
    FlippedView::mouseReleaseEvent(event);
    if (m_isNewDrawing) {
        const std::optional<TimeInterval> interval = drawnInterval(*m_viewNewInterval);
        TQTimeIntervalItemPtr added;
        if (interval) {
            added = std::make_shared<TQTimeIntervalItem>();
            added->interval = *interval;
            added->type = CalendarIntervalType::extra;
            // A day that no source knew gets its first list here.
            if (!m_intervals)
                m_intervals = QList<TQTimeIntervalItemPtr>();
            // Drawing one interval makes the day an exception, so those taken from the plan have
            // to be stored along with it.
            for (const TQTimeIntervalItemPtr &item : std::as_const(*m_intervals))
                item->type = CalendarIntervalType::extra;
            m_intervals->append(added);
        }
        // Cleared after drawnInterval() has read the frame, which is where the times come from.
        m_viewNewInterval->setGeometry(QRect());
        m_viewNewInterval->hide();
        if (added) {
            // Merging compares frames, so the new item needs a placed block first.
            reloadIntervalViews();
            for (TQCTimeLineIntervalView *block : std::as_const(m_arrayTimePeriod)) {
                if (block->intervalItem() == added) {
                    mergeOverlappingIntervals(block);
                    // The merge can remove entries from the list this loop walks, so the loop must
                    // stop here.
                    break;
                }
            }
        }
    }
    m_isNewDrawing = false;
    updateWorkTimeLabel();
    unsetCursor();
}

// ---- week editor ----

TQCWeekTimeLines::TQCWeekTimeLines(QWidget *parent) : FlippedView(parent)
{
    m_gridView = new TQCRegularGrid(this);
    m_gridView->lower();
    m_viewNewInterval = new TQCWeekTimeLineIntervalView(this);
    m_viewNewInterval->hide();
    m_viewNewInterval->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_viewNewInterval->setGridView(m_gridView);
    m_viewNewInterval->setIsNewTimeBlock(true);
    m_viewNewInterval->setType(CalendarIntervalType::regular);
    m_viewNewInterval->setSelected(true);
    // The columns must exist before intervals are loaded, since loading goes through them weekday
    // by weekday.
    setupColumnsWeekday();
}

void TQCWeekTimeLines::setCalendar(VLCalendar *calendar)
{
    // Items not yet written back are lost here, as the lists are filled again from the new plan. A
    // null calendar gives seven empty columns.
    m_calendar = calendar;
    setupColumnsWeekday();
    loadIntervals();
    reloadIntervalViews();
}

void TQCWeekTimeLines::setupColumnsWeekday()
{
    m_columnsWeekday.clear();
    int weekday = CalendarSheets::firstWeekday();
    for (int column = 0; column < 7; ++column) {
        m_columnsWeekday.append(weekday);
        // Weekdays run from 1 to 7 and wrap: a first weekday of 2 gives 2, 3, 4, 5, 6, 7, 1.
        weekday = weekday % 7 + 1;
    }
}

void TQCWeekTimeLines::loadIntervals()
{
    for (int weekday : std::as_const(m_columnsWeekday)) {
        QList<std::shared_ptr<TQTimeIntervalWeekItem>> items;
        if (m_calendar) {
            const VLCalendar::WeeklyPlan &plan = m_calendar->workingPlanCalendar();
            for (const TimeInterval &interval : plan.value(weekday)) {
                auto item = std::make_shared<TQTimeIntervalWeekItem>();
                item->interval = interval;
                item->type = CalendarIntervalType::regular;
                item->itemIndex = TQWHIndexPath{-1, std::max<qint64>(0, m_columnsWeekday.indexOf(weekday)), 1};
                items.append(item);
            }
        }
        // Inserted even when empty, which replaces whatever the weekday held for the previous
        // calendar.
        m_intervalsDic.insert(weekday, items);
    }
}

QRect TQCWeekTimeLines::blockFrame(int column, const TimeInterval &interval) const
{
    const TQCGridGeometry grid = m_gridView->geometry();
    const double cw = grid.columnWidth();
    const int y1 = beginPosition(grid, interval);
    const int y2 = endPosition(grid, interval);
    // Leaves a gap of 2 on each side of the column. With the content starting at 40 and columns 60
    // wide, column 2 gives an x of 162 and a width of 56.
    return QRectF(grid.contentRect().left() + cw * column + 2.0, y1, std::max(0.0, cw - 4.0), std::max(0, y2 - y1))
        .toRect();
}

void TQCWeekTimeLines::reloadIntervalViews()
{
    for (const QList<TQCWeekTimeLineIntervalView *> &blocks : std::as_const(m_arrayTimePeriodDic)) {
        for (TQCWeekTimeLineIntervalView *block : blocks) {
            block->hide();
            block->setParent(nullptr);
            block->deleteLater();
        }
    }
    m_arrayTimePeriodDic.clear();
    for (int column = 0; column < m_columnsWeekday.size(); ++column) {
        const int weekday = m_columnsWeekday.at(column);
        QList<TQCWeekTimeLineIntervalView *> blocks;
        for (const std::shared_ptr<TQTimeIntervalWeekItem> &item : m_intervalsDic.value(weekday)) {
            auto *block = new TQCWeekTimeLineIntervalView(this);
            block->setGridView(m_gridView);
            block->setDelegate(this);
            // The block shares this item with m_intervalsDic, so a finished drag changes the entry
            // that writeBack() reads.
            block->setIntervalItem(item);
            block->setType(item->type);
            if (item->interval)
                block->setGeometry(blockFrame(column, *item->interval));
            block->show();
            blocks.append(block);
        }
        // Weekdays without blocks stay out of the map, and value() gives an empty list for them.
        if (!blocks.isEmpty())
            m_arrayTimePeriodDic.insert(weekday, blocks);
    }
    updateWorkTimeLabels();
}

void TQCWeekTimeLines::updateWorkTimeLabels()
{
    VLCalendarHost *host = m_calendar ? m_calendar->document() : nullptr;
    VLDocument *document = host ? host->hostDocument() : nullptr;
    ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    const QList<QLabel *> &labels = m_gridView->workTimeLabelArray();
    for (int column = 0; column < labels.size() && column < m_columnsWeekday.size(); ++column) {
        TimeIntervalList list;
        for (const std::shared_ptr<TQTimeIntervalWeekItem> &item : m_intervalsDic.value(m_columnsWeekday.at(column))) {
            if (item->interval)
                list.append(*item->interval);
        }
        // 09:00-13:00 and 12:00-15:00 join into 09:00-15:00, so they count as 21600 seconds, six
        // hours and not seven.
        double seconds = 0.0;
        // Overlapping intervals count once, as the week will be stored.
        for (const TimeInterval &interval : CalendarTimes::sortedWorkIntervals(list))
            seconds += (CalendarTimes::endMinutes(interval) - CalendarTimes::beginningMinutes(interval)) * 60.0;
        labels.at(column)->setText(settings ? settings->parseTimeInterval(seconds) : QStringLiteral("0 h"));
    }
}

void TQCWeekTimeLines::layoutIntervalViews()
{
    // Moves the existing blocks instead of rebuilding them, so their selection survives a resize
    // of the window.
    for (int column = 0; column < m_columnsWeekday.size(); ++column) {
        for (TQCWeekTimeLineIntervalView *block : m_arrayTimePeriodDic.value(m_columnsWeekday.at(column))) {
            if (block->intervalItem() && block->intervalItem()->interval)
                block->setGeometry(blockFrame(column, *block->intervalItem()->interval));
        }
    }
}

bool TQCWeekTimeLines::writeBack()
{
    if (!m_calendar)
        return false;
    // Weekdays without intervals are left out of this map, and WorkHoursView::writtenWeek() works
    // out the full plan from it and the old one.
    QMap<int, TimeIntervalList> workingDays;
    for (auto it = m_intervalsDic.cbegin(); it != m_intervalsDic.cend(); ++it) {
        TimeIntervalList list;
        for (const std::shared_ptr<TQTimeIntervalWeekItem> &item : it.value()) {
            if (item->interval)
                list.append(*item->interval);
        }
        if (!list.isEmpty())
            workingDays.insert(it.key(), list);
    }
    const VLCalendar::WeeklyPlan before = m_calendar->workingPlanCalendar();
    const VLCalendar::WeeklyPlan after = WorkHoursView::writtenWeek(before, workingDays, {});
    // The weekdays are compared first; once they match, each one in the new plan can be looked up
    // in the old. An unchanged week returns false and leaves the calendar untouched.
    bool changed = after.keys() != before.keys();
    for (auto it = after.cbegin(); !changed && it != after.cend(); ++it)
        changed = !CalendarTimes::sameWorkIntervals(it.value(), before.value(it.key()));
    if (!changed)
        return false;
    m_calendar->setWorkingPlanCalendar(after);
    m_calendar->weekIntervals().setIntervals();
    return true;
}

void TQCWeekTimeLines::resizeEvent(QResizeEvent *event)
{
    FlippedView::resizeEvent(event);
    // As in the day editor, the grid goes first because blockFrame() reads its column width and
    // hours.
    m_gridView->setGeometry(m_gridView->x(), m_gridView->y(), width(), height());
    layoutIntervalViews();
}

void TQCWeekTimeLines::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        FlippedView::mousePressEvent(event);
        return;
    }
    event->accept();
    const QPointF p = event->position();
    const TQCGridGeometry grid = m_gridView->geometry();
    const QRectF c = grid.contentRect();
    const int column = grid.columnAtPosition(p.x());
    // Remembers the column of the press, which decides the weekday on release wherever the pointer
    // ends up.
    m_selectedTimeIntervalIndex = TQWHIndexPath{-1, column, 0};
    m_viewNewInterval->newIntervalMinEnabledPoint = QPointF(0.0, c.top());
    m_viewNewInterval->newIntervalMaxEnabledPoint = QPointF(0.0, c.bottom());
    if (p.x() < c.left() || !grid.isDrawable()) {
        m_isNewDrawing = false;
        return;
    }
    const double y = clampedY(p.y(), c);
    m_isNewDrawing = true;
    m_viewNewInterval->raise();
    m_viewNewInterval->newIntervalStartY = y;
    const double cw = grid.columnWidth();
    // Same gap of 2 on each side as blockFrame(), so the preview covers the place the finished
    // block will take.
    m_viewNewInterval->setGeometry(QRectF(c.left() + cw * column + 2.0, y, cw - 4.0, 0.0).toRect());
    m_viewNewInterval->show();
}

void TQCWeekTimeLines::mouseMoveEvent(QMouseEvent *event)
{
    FlippedView::mouseMoveEvent(event);
    if (!m_isNewDrawing)
        return;
    const double y = clampedY(event->position().y(), content());
    const double s = m_viewNewInterval->newIntervalStartY;
    const QRect frame = m_viewNewInterval->geometry();
    // x and width come from the preview's own frame, so the drawing stays in its first column even
    // if the pointer strays into another.
    m_viewNewInterval->setGeometry(QRectF(frame.x(), std::min(y, s), frame.width(), std::abs(y - s)).toRect());
    setCursor(Qt::SizeVerCursor);
}

void TQCWeekTimeLines::mouseReleaseEvent(QMouseEvent *event)
{
    FlippedView::mouseReleaseEvent(event);
    if (m_isNewDrawing) {
        if (const std::optional<TimeInterval> interval = drawnInterval(*m_viewNewInterval)) {
            auto item = std::make_shared<TQTimeIntervalWeekItem>();
            item->interval = *interval;
            item->type = CalendarIntervalType::regular;
            item->itemIndex = m_selectedTimeIntervalIndex;
            // A column outside the seven falls back to weekday 1.
            const int weekday = m_columnsWeekday.value(int(m_selectedTimeIntervalIndex.column), 1);
            // Added without merging: overlapping blocks stay separate on screen, while the labels
            // count their joined time.
            m_intervalsDic[weekday].append(item);
        }
        m_viewNewInterval->setGeometry(QRect());
        m_viewNewInterval->hide();
        // Runs even if nothing was added, and refreshes the column totals as well.
        reloadIntervalViews();
    }
    m_isNewDrawing = false;
    unsetCursor();
}
