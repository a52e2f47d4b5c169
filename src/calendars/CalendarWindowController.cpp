/*
 * Builds the dialog that edits a project's calendar exceptions and hands the result back on OK.
 * The constructor copies the project's calendar and points both the month view and the day
 * timeline at the copy, so edits stay off the project until actionButtonOK moves them over. The
 * month view reports through the delegate interface: didChangeCalendarDate brings the switch title
 * and the timeline to the new day, setCalendarTitle fills the label. Without a document or a
 * calendar there is no copy, and the views get null.
 */
#include "calendars/CalendarWindowController.h"

#include "calendars/CalendarSheets.h"
#include "calendars/DayTimeline.h"
#include "document/VLDocument.h"
#include "editing/UndoRedoManager.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/DateTexts.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "appearance/AppFonts.h"
#include "ui/controls/ButtonCells.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using CalendarSheets::color;

// Sets two roles because it serves both a label, which draws with WindowText, and a button, which
// draws with ButtonText.
void useHeaderColor(QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color("WorkHoursHeaderFontColor"));
    palette.setColor(QPalette::ButtonText, color("WorkHoursHeaderFontColor"));
    widget->setPalette(palette);
}

} // namespace

TQCalendarSplitView::TQCalendarSplitView(QWidget *parent) : QSplitter(parent)
{
    setChildrenCollapsible(false);
    setHandleWidth(1);
}

void TQCalendarSplitView::paintEvent(QPaintEvent *event)
{
    {
        // The inner scope ends this painter before the base class paints: only one painter may be
        // active on a widget at a time.
        QPainter painter(this);
        CalendarSheets::paintPanel(painter, QRectF(rect()));
    }
    QSplitter::paintEvent(event);
}

CalendarWindowController::CalendarWindowController(VLDocument *document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setWindowTitle(TQLocalized::string(QStringLiteral("Calendar")));
    if (document)
        document->undoManager();
    ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    if (settings && settings->calendar())
        m_calendarCopy = settings->calendar()->copy();

    m_mainSplitView = new TQCalendarSplitView(this);
    auto *left = new QWidget(m_mainSplitView);
    m_downButton = new QToolButton(left);
    m_downButton->setArrowType(Qt::LeftArrow);
    m_downButton->setAutoRaise(true);
    m_upButton = new QToolButton(left);
    m_upButton->setArrowType(Qt::RightArrow);
    m_upButton->setAutoRaise(true);
    m_labelTitle = new QLabel(left);
    m_labelTitle->setFont(AppFonts::SFProTextLight12());
    useHeaderColor(m_labelTitle);
    m_calendarView = new CalendarView(left);
    m_calendarView->setFixedSize(350, 268);
    auto *navigation = new QHBoxLayout;
    navigation->addWidget(m_labelTitle);
    navigation->addStretch();
    navigation->addWidget(m_downButton);
    navigation->addWidget(m_upButton);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(16, 12, 16, 12);
    leftLayout->addLayout(navigation);
    leftLayout->addWidget(m_calendarView);
    leftLayout->addStretch();

    auto *right = new QWidget(m_mainSplitView);
    m_dayTimeline = new DayTimeline(right);
    m_dayTimeline->setMinimumSize(300, 530);
    // The switch sits in the band above the day, over the blocks' column.
    m_checkButton = new ChButtonCell(QString(), m_dayTimeline);
    m_checkButton->setFont(AppFonts::SFProTextLight12());
    useHeaderColor(m_checkButton);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 4, 12, 0);
    rightLayout->addWidget(m_dayTimeline, 1);
    m_mainSplitView->addWidget(left);
    m_mainSplitView->addWidget(right);
    m_mainSplitView->setSizes({382, 360});

    connect(m_upButton, &QToolButton::clicked, m_calendarView, &CalendarView::upButtonPressed);
    connect(m_downButton, &QToolButton::clicked, m_calendarView, &CalendarView::downButtonPressed);

    CalendarSheets::layOutSheet(this, m_mainSplitView, &m_buttonOK, &m_buttonCancel);
    connect(m_buttonOK, &QPushButton::clicked, this, &CalendarWindowController::actionButtonOK);
    connect(m_buttonCancel, &QPushButton::clicked, this, &CalendarWindowController::actionButtonCancel);

    // Prepared on today.
    m_calendarView->setCalendarDelegate(this);
    m_dayTimeline->setCheckButton(m_checkButton);
    m_dayTimeline->setCalendar(m_calendarCopy.get());
    m_calendarView->setCalendar(m_calendarCopy.get());
    m_dayTimeline->setCalendarDelegate(settings);
    m_dayTimeline->setDocument(document);
    // The month view set its date before it had a delegate, so nothing has reached the dialog yet:
    // switch title, month title and timeline day are filled by hand. The timeline gets its day
    // last, once it has its calendar and document.
    showSwitchTitle(m_calendarView->currentDate());
    m_calendarView->reloadNavigationTitle();
    m_dayTimeline->setDate(m_calendarView->currentDate());
}

CalendarWindowController::~CalendarWindowController()
{
    // The views point at the copy; they go with the dialog, after it.
    m_dayTimeline->setCalendar(nullptr);
    m_calendarView->setCalendar(nullptr);
}

// Returns at once, since open() doesn't wait for the user. The sheet blocks just its parent window
// and is deleted after closing, so callers must not keep the pointer past that.
CalendarWindowController *CalendarWindowController::openSheet(VLDocument *document, QWidget *parent)
{
    auto *sheet = new CalendarWindowController(document, parent ? parent : CalendarSheets::documentWindow(document));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    return sheet;
}

// The two trailing spaces belong to the button's text; showSwitchTitle trims them off for the
// description and the tooltip.
QString CalendarWindowController::switchTitle(Date date)
{
    return DateTexts::text(date, DateText::DayMonthYear).toUpper() + QStringLiteral("  ");
}

void CalendarWindowController::showSwitchTitle(Date date)
{
    m_checkButton->setText(switchTitle(date));
    // The title is the date alone: what the switch does is said to whoever points at it or reads
    // the sheet aloud.
    const QString day = switchTitle(date).trimmed();
    m_checkButton->setAccessibleName(TQLocalized::string(QStringLiteral("Non-working day")));
    m_checkButton->setAccessibleDescription(day);
    m_checkButton->setToolTip(
        TQLocalized::string(QStringLiteral("Non-working day: when on, no work is scheduled on %1.")).arg(day));
    // No layout holds the switch, so it is resized to each new title here and lined up with the
    // left edge of the grid's content.
    m_checkButton->adjustSize();
    m_checkButton->move(int(m_dayTimeline->gridView()->contentRect().x()), 10);
}

// Reached from a click on a day and from the month arrows alike, so paging the month also moves
// the day editor.
void CalendarWindowController::didChangeCalendarDate(Date date, int, int)
{
    showSwitchTitle(date);
    m_dayTimeline->setDate(date);
}

void CalendarWindowController::setCalendarTitle(const QString &title)
{
    m_labelTitle->setText(title);
}

void CalendarWindowController::actionButtonOK()
{
    // The two buffer notifications bracket the changes to the project's calendar, which makes them
    // one undo step; a further change belongs between them.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("StartLoadingCycle"));
    center.postNotification(QStringLiteral("UndoManagerAddProjectToBuffer"), QVariant(), m_document);
    // The timeline works on the copy, so it saves before the copy's days are read below.
    m_dayTimeline->save();
    ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    // A copy exists only if the project had a calendar when the sheet opened; the lines below
    // count on that calendar still being there.
    if (settings && m_calendarCopy) {
        // The copy's days go into the calendar object the project already holds, so its calendar
        // list and the settings keep naming one calendar.
        VLCalendar *calendar = settings->calendar().get();
        calendar->setWorkDayExceptions(m_calendarCopy->workDayExceptions());
        calendar->setRestDays(m_calendarCopy->restDays());
        calendar->setWorkingPlanCalendar(m_calendarCopy->workingPlanCalendar());
        calendar->weekIntervals().setIntervals();
        // Called after the setters, when exceptions, rest days and weekly plan are all in place,
        // so the project never reacts to a half-filled calendar.
        settings->calendarWasChanged(calendar);
    }
    center.postNotification(QStringLiteral("UndoManagerMoveBufferProjectToList"), QVariant(), m_document);
    center.postNotification(QStringLiteral("StopLoadingCycle"));
    done(QDialog::Accepted);
    // Members can still be used after done(): a dialog with WA_DeleteOnClose is deleted later from
    // the event loop, not inside that call.
    center.postNotification(QStringLiteral("PCalendar"), QVariant(), m_document);
}

void CalendarWindowController::actionButtonCancel()
{
    done(QDialog::Rejected);
}

CalendarButtonCell::CalendarButtonCell(const QString &title, QWidget *parent) : ButtonCell2(title, parent)
{
    setPictures(QStringLiteral("icon_calendar"), QStringLiteral("icon_calendar_inactive"));
}
