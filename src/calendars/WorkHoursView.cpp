#include "calendars/WorkHoursView.h"

#include "calendars/CalendarSheets.h"
#include "document/VLDocument.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/NotificationCenter.h"
#include "appearance/AppFonts.h"
#include "ui/controls/ButtonCells.h"

#include <QMouseEvent>
#include <QPainter>

using CalendarSheets::color;

TimeIntervalWeekView::TimeIntervalWeekView(TimeBlockOwner *owner, int columnNumber, QWidget *parent)
    : TimeBlockView(owner, Grips::Exclusive, 0.5, parent), m_columnNumber(columnNumber)
{
}

WorkHoursView::WorkHoursView(QWidget *parent) : FlippedView(parent)
{
    setup();
    generateDateArray(CalendarSheets::firstWeekday());
}

WorkHoursView::~WorkHoursView() = default;

void WorkHoursView::setup()
{
    if (!m_gridView) {
        m_gridView = new WorkHoursViewGrid(this);
        m_gridView->lower();
    }
    m_gridView->setGeometry(rect());
    if (!m_drawing)
        m_drawing = std::make_unique<NewIntervalDrawing>(this, TimeBlockView::Grips::Exclusive, 0.5, this);
}

void WorkHoursView::setDocument(VLDocument *document)
{
    m_document = document;
    ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    m_calendar = settings ? settings->calendar().get() : nullptr;
    m_calendarDelegate = settings;
    setup();
    generateDateArray(CalendarSheets::firstWeekday());
}

void WorkHoursView::setCalendar(VLCalendar *calendar)
{
    m_calendar = calendar;
    setup();
    generateDateArray(CalendarSheets::firstWeekday());
}

void WorkHoursView::generateDateArray(int firstWeekday)
{
    m_weekdayOfColumn.clear();
    int weekday = firstWeekday;
    for (int column = 0; column < 7; ++column) {
        weekday = weekday < 8 ? weekday : 1;
        m_weekdayOfColumn.append(weekday);
        ++weekday;
    }
    drawRectCheckButtons();
    clearSelection();
    getIntervals();
    // The grid's geometry is fixed, so the blocks can be laid out at once.
    drawIntervals();
}

void WorkHoursView::drawRectCheckButtons()
{
    qDeleteAll(m_checkButtonArray);
    m_checkButtonArray.clear();
    for (int column = 0; column < 7; ++column) {
        const int qtDay = (weekdayAtColumn(column) + 5) % 7 + 1;
        auto *button = new ChButtonCell(DateLib::locale().dayName(qtDay, QLocale::LongFormat), this);
        button->setFont(AppFonts::SFProTextLight11());
        QPalette palette = button->palette();
        palette.setColor(QPalette::WindowText, color("WorkHoursHeaderFontColor"));
        palette.setColor(QPalette::ButtonText, color("WorkHoursHeaderFontColor"));
        button->setPalette(palette);
        connect(button, &QAbstractButton::clicked, this, [this, column] { makeItRestSwitchValueChanged(column); });
        button->show();
        m_checkButtonArray.append(button);
    }
    redrawCheckButtons();
}

void WorkHoursView::redrawCheckButtons()
{
    for (int column = 0; column < m_checkButtonArray.size(); ++column)
        m_checkButtonArray[column]->setGeometry(int(m_gridView->xAtColumn(column)) + 4, 8,
                                                int(m_gridView->rowWidth()) - 8, 19);
}

void WorkHoursView::getIntervals()
{
    m_intervalsDictionary.clear();
    for (int column = 0; column < 7; ++column) {
        const int weekday = weekdayAtColumn(column);
        TimeIntervalList list;
        if (m_calendar)
            list = m_calendar->workingPlanCalendar().value(weekday);
        m_checkButtonArray[column]->setChecked(list.isEmpty());
        m_intervalsDictionary.insert(weekday, list);
    }
    m_intervalsCopy = m_intervalsDictionary;
}

QRect WorkHoursView::blockFrame(int column, const TimeInterval &interval) const
{
    const DayScale scale = blockScale();
    const int top = scale.positionOfMinutes(CalendarTimes::beginningMinutes(interval));
    const int bottom = scale.positionOfMinutes(CalendarTimes::endMinutes(interval));
    return QRect(int(m_gridView->xAtColumn(column)) + 2, top, int(m_gridView->rowWidth()) - 4, std::max(bottom - top, 0));
}

void WorkHoursView::drawIntervals()
{
    // A block may be the one whose key or click led here: it goes once its event is done.
    for (const QList<TimeBlockView *> &blocks : std::as_const(m_arrayTimePeriod)) {
        for (TimeBlockView *block : blocks) {
            block->hide();
            block->deleteLater();
        }
    }
    m_arrayTimePeriod.clear();
    for (int column = 0; column < 7; ++column) {
        const int weekday = weekdayAtColumn(column);
        const TimeIntervalList &list = m_intervalsCopy[weekday];
        QList<TimeBlockView *> blocks;
        if (!list.isEmpty()) {
            for (int index = 0; index < list.size(); ++index) {
                auto *block = new TimeIntervalWeekView(this, column, this);
                block->setIntervalIndex(index);
                block->setBorderColor(color("WorkHoursTimeBlockBorderColor"));
                block->setBackgroundColor(color("WorkHoursTimeBlockFillColor"));
                block->setGeometry(blockFrame(column, list[index]));
                blocks.append(block);
            }
        } else {
            auto *block = new TimeIntervalWeekView(this, column, this);
            block->setIsNonWorking(true);
            block->setBorderColor(color("WorkHoursNotWorkingBorderColor"));
            block->setBackgroundColor(color("WorkHoursNotWorkingFillColor"));
            block->setGeometry(int(m_gridView->xAtColumn(column)) + 2, int(WorkHoursViewGrid::kContentTop),
                               int(m_gridView->rowWidth()) - 4, int(24 * m_gridView->rowHeight()));
            blocks.append(block);
        }
        for (TimeBlockView *block : blocks)
            block->show();
        m_arrayTimePeriod.insert(weekday, blocks);
    }
}

void WorkHoursView::redraw()
{
    for (int column = 0; column < 7; ++column) {
        const int weekday = weekdayAtColumn(column);
        const TimeIntervalList &list = m_intervalsCopy[weekday];
        for (TimeBlockView *block : m_arrayTimePeriod.value(weekday)) {
            if (!block->isNonWorking() && block->intervalIndex() >= 0 && block->intervalIndex() < list.size())
                block->setGeometry(blockFrame(column, list[block->intervalIndex()]));
        }
    }
}

QList<TimeBlockView *> WorkHoursView::arrayTimePeriod(int column) const
{
    return m_arrayTimePeriod.value(weekdayAtColumn(column));
}

QList<TimeBlockView *> WorkHoursView::blocksBeside(const TimeBlockView *block) const
{
    for (const QList<TimeBlockView *> &blocks : m_arrayTimePeriod) {
        if (blocks.contains(const_cast<TimeBlockView *>(block)))
            return blocks;
    }
    return {};
}

bool WorkHoursView::isAllIntervalNonWorking() const
{
    int restDays = 0;
    for (const ChButtonCell *button : m_checkButtonArray)
        restDays += button->isChecked() ? 1 : 0;
    return restDays == m_checkButtonArray.size();
}

void WorkHoursView::makeItRestSwitchValueChanged(int column)
{
    ChButtonCell *button = checkButtonAtColumn(column);
    if (!button)
        return;
    const int weekday = weekdayAtColumn(column);
    if (button->isChecked()) {
        m_intervalsCopy[weekday] = {};
        // A week of rest days only has no working time to schedule in.
        if (isAllIntervalNonWorking()) {
            m_intervalsCopy[weekday] = VLCalendar::standardIntervals();
            button->setChecked(false);
        }
    } else {
        m_intervalsCopy[weekday] = VLCalendar::standardIntervals();
    }
    clearSelection();
    drawIntervals();
}

void WorkHoursView::clearSelection()
{
    const QList<TimeBlockView *> blocks = m_arrayTimePeriod.value(weekdayAtColumn(int(m_selected.column)));
    if (m_selected.index >= 0 && m_selected.index < blocks.size())
        blocks[m_selected.index]->setSelected(false);
    m_selected = WHIndexPath();
}

void WorkHoursView::didSelectTimeIntervalView(TimeBlockView *block)
{
    clearSelection();
    auto *weekBlock = qobject_cast<TimeIntervalWeekView *>(block);
    if (!weekBlock)
        return;
    const qsizetype index = arrayTimePeriod(weekBlock->columnNumber()).indexOf(block);
    if (index < 0)
        return;
    m_selected = WHIndexPath{index, weekBlock->columnNumber()};
    block->setSelected(true);
}

void WorkHoursView::didChangeTimeIntervalView(TimeBlockView *block)
{
    auto *weekBlock = qobject_cast<TimeIntervalWeekView *>(block);
    if (!weekBlock)
        return;
    TimeIntervalList &list = m_intervalsCopy[weekdayAtColumn(weekBlock->columnNumber())];
    const int index = block->intervalIndex();
    if (index < 0 || index >= list.size())
        return;
    list[index] = CalendarTimes::intervalFromMinutes(block->startMinutes(), block->endMinutes());
}

void WorkHoursView::didDeleteTimeIntervalView(TimeBlockView *block)
{
    auto *weekBlock = qobject_cast<TimeIntervalWeekView *>(block);
    if (!weekBlock)
        return;
    const int weekday = weekdayAtColumn(weekBlock->columnNumber());
    TimeIntervalList &list = m_intervalsCopy[weekday];
    const int index = block->intervalIndex();
    // The last block of a day stays: the rest switch empties a day.
    if (m_arrayTimePeriod.value(weekday).size() < 2 || index < 0 || index >= list.size())
        return;
    list.removeAt(index);
    m_selected = WHIndexPath();
    // The blocks stand for positions in the list, so they are laid out afresh.
    drawIntervals();
}

void WorkHoursView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_calendar)
        return;
    const QPointF point = event->position();
    m_newIntervalColumn = m_gridView->dayNumber(point);
    if (checkButtonAtColumn(m_newIntervalColumn)->isChecked())
        return;
    clearSelection();
    m_drawing->begin(arrayTimePeriod(m_newIntervalColumn), point.y(),
                     int(m_gridView->xAtColumn(m_newIntervalColumn)) + 2, int(m_gridView->rowWidth()) - 4);
}

void WorkHoursView::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_drawing->isActive() || !(event->buttons() & Qt::LeftButton))
        return;
    m_drawing->drag(event->position().y());
    setCursor(Qt::SizeVerCursor);
}

void WorkHoursView::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_drawing->isActive() || event->button() != Qt::LeftButton)
        return;
    // A new interval goes at the end of its day's list; the list is sorted when written back.
    if (const auto drawn = m_drawing->finish()) {
        m_intervalsCopy[weekdayAtColumn(m_newIntervalColumn)].append(
            CalendarTimes::intervalFromMinutes(drawn->first, drawn->second));
        drawIntervals();
    }
    unsetCursor();
}

void WorkHoursView::resizeEvent(QResizeEvent *event)
{
    FlippedView::resizeEvent(event);
    m_gridView->setGeometry(rect());
    redraw();
    redrawCheckButtons();
}

void WorkHoursView::paintEvent(QPaintEvent *event)
{
    FlippedView::paintEvent(event);
    QPainter painter(this);
    CalendarSheets::paintPanel(painter, QRectF(rect()));
}

VLCalendar::WeeklyPlan WorkHoursView::writtenWeek(const VLCalendar::WeeklyPlan &plan,
                                                  const QMap<int, TimeIntervalList> &workingDays,
                                                  const QSet<int> &restDays)
{
    VLCalendar::WeeklyPlan week = plan;
    for (auto it = workingDays.cbegin(); it != workingDays.cend(); ++it) {
        if (!restDays.contains(it.key()))
            week.insert(it.key(), CalendarTimes::sortedWorkIntervals(it.value()));
    }
    for (int weekday : restDays)
        week.remove(weekday);
    // The rule is judged on the week as it ends up, whatever weekday the columns start with.
    bool anyWorkingDay = false;
    for (const TimeIntervalList &list : std::as_const(week))
        anyWorkingDay = anyWorkingDay || !list.isEmpty();
    return anyWorkingDay ? week : plan;
}

void WorkHoursView::save()
{
    if (!m_calendar)
        return;
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("StartLoadingCycle"));
    center.postNotification(QStringLiteral("UndoManagerAddProjectToBuffer"), QVariant(), m_document);
    writeBack();
    center.postNotification(QStringLiteral("UndoManagerMoveBufferProjectToList"), QVariant(), m_document);
    if (m_calendarDelegate)
        m_calendarDelegate->calendarWasChanged(m_calendar);
    center.postNotification(QStringLiteral("StopLoadingCycle"));
}

void WorkHoursView::writeBack()
{
    if (!m_calendar)
        return;
    m_intervalsDictionary = m_intervalsCopy;
    QSet<int> restDays;
    for (int column = 0; column < 7; ++column) {
        if (m_checkButtonArray[column]->isChecked())
            restDays.insert(weekdayAtColumn(column));
    }
    m_calendar->setWorkingPlanCalendar(writtenWeek(m_calendar->workingPlanCalendar(), m_intervalsCopy, restDays));
    m_calendar->weekIntervals().setIntervals();
}
