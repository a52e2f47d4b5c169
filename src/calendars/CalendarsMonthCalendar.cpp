/*
 * Draws a month grid that fills its widget, under a bar with a Today button, a title and two
 * arrows. The shown month and the picked day share one state: m_currentDate and the three numbers
 * setCurrentDate derives from it. generateDayItems turns that state and the widget's size into
 * cells, which tap searches and paintEvent draws, and refreshes the title too. A change of month
 * therefore runs in the order setCurrentDate, generateDayItems, update. A click on a day, or Up or
 * Down in the title, is reported through changeCalendarDateBlock; the bar's buttons report
 * nothing.
 */
#include "calendars/CalendarsMonthCalendar.h"

#include "calendars/CalendarSheets.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/controls/AppImages.h"
#include "ui/controls/VLClickGestureRecognizer.h"
#include "worktime/CalendarDay.h"
#include "worktime/VLCalendar.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace {

QColor named(const char *name)
{
    return AppColors::color(QString::fromLatin1(name)).toQColor();
}

// Some locales write month and weekday names in lower case: "janvier" becomes "Janvier". Only the
// first character changes, and empty text comes back as it is.
QString capitalised(const QString &text)
{
    return text.isEmpty() ? text : text.left(1).toUpper() + text.mid(1);
}

constexpr double kBarInset = 16.0;
constexpr double kArrowSize = 20.0;
constexpr double kArrowGap = 10.0;
// The bar's controls sit a little above its middle.
constexpr double kControlsRaise = 5.0;

} // namespace

// --- navigation bar -------------------------------------------------------------------------------

TQCCalendarNavigation::TQCCalendarNavigation(TQCDayTimeLinesCalendar *parent, double height)
    : FlippedView(parent), m_height(height)
{
    m_todayButton = new QPushButton(TQLocalized::string(QStringLiteral("Today")), this);
    m_todayButton->setFlat(true);
    m_todayButton->setFont(AppFonts::SFProTextLight14());
    m_todayButton->setCursor(Qt::PointingHandCursor);
    QPalette todayPalette = m_todayButton->palette();
    todayPalette.setColor(QPalette::ButtonText, named("TQCalendarsCalendarTodayLabel"));
    m_todayButton->setPalette(todayPalette);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setFont(AppFonts::SFProTextLight14());
    m_titleLabel->setAlignment(Qt::AlignCenter);
    // The selection is also the input of titleCommand: the selected word tells whether Up and Down
    // change the month or the year. The focus policy lets the label receive these keys after a
    // click or Tab.
    m_titleLabel->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_titleLabel->setFocusPolicy(Qt::StrongFocus);
    QPalette titlePalette = m_titleLabel->palette();
    titlePalette.setColor(QPalette::WindowText, named("TQCalendarsCalendarTodayLabel"));
    m_titleLabel->setPalette(titlePalette);

    auto arrow = [this](const char *image, const char *name) {
        auto *button = new QPushButton(this);
        button->setFlat(true);
        button->setIcon(QIcon(AppImages::image(QString::fromLatin1(image))));
        button->setIconSize(AppImages::size(QString::fromLatin1(image)));
        button->setFixedSize(int(kArrowSize), int(kArrowSize));
        button->setAccessibleName(TQLocalized::string(QString::fromLatin1(name)));
        button->setToolTip(button->accessibleName());
        return button;
    };
    m_downButton = arrow("CalendarDown", "Previous month");
    m_upButton = arrow("CalendarUp", "Next month");

    connect(m_todayButton, &QPushButton::clicked, parent, &TQCDayTimeLinesCalendar::todayButtonPressed);
    connect(m_downButton, &QPushButton::clicked, parent, &TQCDayTimeLinesCalendar::downButtonPressed);
    connect(m_upButton, &QPushButton::clicked, parent, &TQCDayTimeLinesCalendar::upButtonPressed);
    // Clicks in the bar stay with its controls, never the calendar's day click.
    setAttribute(Qt::WA_NoMousePropagation);
    // Comes after the controls exist, because the size set here leads to resizeEvent, and that
    // lays them out.
    placeInParent();
}

// Starts kBarInset from the left and runs to the parent's right edge: a parent 300 wide gives x =
// 16 and width 284. A parent narrower than the inset gives width 0, not a negative one.
void TQCCalendarNavigation::placeInParent()
{
    if (QWidget *parent = parentWidget())
        setGeometry(int(kBarInset), 0, std::max(0, parent->width() - int(kBarInset)), int(m_height));
}

void TQCCalendarNavigation::resizeEvent(QResizeEvent *event)
{
    FlippedView::resizeEvent(event);
    layOutControls();
}

void TQCCalendarNavigation::layOutControls()
{
    const double centreY = m_height / 2.0 - kControlsRaise;
    const QSize today = m_todayButton->sizeHint();
    m_todayButton->setGeometry(1, int(centreY - today.height() / 2.0), today.width(), today.height());

    // The title stays centred at its natural width; the arrows keep clear of the bar's ends where
    // there is room, and only a bar too narrow for both squeezes the title.
    const double room = width() - 2.0 * (kArrowSize + kArrowGap);
    // The upper limit is kept at 0 or more because std::clamp needs its limits in order. In a bar
    // 300 wide, room is 240: a title 100 wide stays whole at x = 100, with the arrows at 70 and
    // 210. In a bar 120 wide, room is 60: the title shrinks to 60 at x = 30, with the arrows at 0
    // and 100.
    const double titleWidth = std::clamp(double(m_titleLabel->sizeHint().width()), 0.0, std::max(0.0, room));
    const double titleHeight = m_titleLabel->sizeHint().height();
    const double left = width() / 2.0 - titleWidth / 2.0;
    m_titleLabel->setGeometry(int(left), int(centreY - titleHeight / 2.0), int(std::ceil(titleWidth)), int(titleHeight));
    const int arrowTop = int(centreY - kArrowSize / 2.0);
    m_downButton->move(int(left - kArrowGap - kArrowSize), arrowTop);
    m_upButton->move(int(left + titleWidth + kArrowGap), arrowTop);
}

// --- month calendar -------------------------------------------------------------------------------

TQCDayTimeLinesCalendar::TQCDayTimeLinesCalendar(QWidget *parent)
    : FlippedView(parent), m_defaultFont(AppFonts::SFProTextLight12())
{
    // The order counts. The size comes before the bar, which takes its width from this widget, and
    // before the cells, which divide it up. The cells come last, because building them also writes
    // the title into the bar.
    setCurrentDate(Date::now());
    resize(sizeHint());
    m_navigationView = new TQCCalendarNavigation(this, kHeaderViewHeight);
    m_navigationView->titleLabel()->installEventFilter(this);
    new VLClickGestureRecognizer(this, [this](const QPointF &location) { tap(location); });
    generateDayItems();
}

Date TQCDayTimeLinesCalendar::dateOf(int year, int month, int day) const
{
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    return DateLib::dateFromComponents(c);
}

// Sets the date and its three numbers together. Paging and the title read m_currentDate, cells and
// painting read the numbers, so changing just one side would make them disagree. A part the date
// lacks falls back to day 1, month 1 or year 2022.
void TQCDayTimeLinesCalendar::setCurrentDate(Date date)
{
    m_currentDate = date;
    const DateComponents c = DateLib::components(date);
    m_currentDay = DateComponents::isSet(c.day) ? c.day : 1;
    m_currentMonth = DateComponents::isSet(c.month) ? c.month : 1;
    m_currentYear = DateComponents::isSet(c.year) ? c.year : 2022;
}

void TQCDayTimeLinesCalendar::setCalendar(VLCalendar *calendar)
{
    m_calendar = calendar;
    // A repaint is enough: the calendar affects colours and underlines, not where cells lie. Null
    // is allowed and paints the days other than the picked one in the off colour.
    update();
}

void TQCDayTimeLinesCalendar::reloadNavigationTitle()
{
    if (!m_navigationView || !m_navigationView->titleLabel())
        return;
    const DateComponents c = DateLib::components(m_currentDate);
    const QString month = capitalised(DateLib::locale().standaloneMonthName(c.month, QLocale::LongFormat));
    m_navigationView->titleLabel()->setText(month + QLatin1Char(' ') + QString::number(c.year));
    m_navigationView->layOutControls();
}

void TQCDayTimeLinesCalendar::generateDayItems()
{
    m_dayItems.clear();
    const float y0 = float(kHeaderViewHeight + kWeekDayLabelCellHeight + 6.0);
    const float offset = float(m_cellOffset);
    // paintEvent works out the column width by the same formula for the weekday names; change both
    // together or the names drift off their columns. The height is shared among kMaxLinesCount
    // rows whatever the month needs, so cells don't change size between months.
    const float cw = float(width()) / kDaysInWeek - offset * (kDaysInWeek - 1);
    const float ch = (float(height()) - y0) / kMaxLinesCount - offset * (kMaxLinesCount - 1);
    const QDate month = DateLib::toLocal(dateOf(m_currentYear, m_currentMonth, 1)).date();
    const int days = month.daysInMonth();
    // Both weekdays count from 1 for Sunday. With weeks starting on Monday (2), a month beginning
    // on Saturday (7) starts in column 5, and one beginning on Sunday gives -1, which becomes 6.
    int column = DateLib::weekday(dateOf(m_currentYear, m_currentMonth, 1)) - CalendarSheets::firstWeekday();
    if (column < 0)
        column += kDaysInWeek;
    int row = 0;
    float y = y0;
    for (int day = 1; day <= days; ++day) {
        m_dayItems.append({day, QString::number(day), QRectF(column * (offset + cw), y, cw, ch)});
        if (++column == kDaysInWeek) {
            column = 0;
            ++row;
            y = y0 + (offset + ch) * float(row);
        }
    }
    reloadNavigationTitle();
}

void TQCDayTimeLinesCalendar::resizeEvent(QResizeEvent *event)
{
    FlippedView::resizeEvent(event);
    m_navigationView->placeInParent();
    generateDayItems();
    update();
}

void TQCDayTimeLinesCalendar::tap(const QPointF &location)
{
    if (m_navigationView && m_navigationView->geometry().contains(location.toPoint()))
        return;
    const auto cell = std::find_if(m_dayItems.cbegin(), m_dayItems.cend(),
                                   [&](const TQCalendarItem &item) { return item.frame.contains(location); });
    if (cell == m_dayItems.cend())
        return;
    m_currentDay = cell->value;
    setCurrentDate(dateOf(m_currentYear, m_currentMonth, m_currentDay));
    update();
    changeCalendarDateBlock(m_currentDate);
}

// Moves the picked day along with the month but leaves out changeCalendarDateBlock. Paging goes on
// from the stored date, so once a step has turned the 31st into the 30th, the next one starts from
// the 30th.
void TQCDayTimeLinesCalendar::showMonthOf(Date date)
{
    setCurrentDate(date);
    generateDayItems();
    update();
}

// The buttons only turn the pages: the owner's day stays until the next pick.
void TQCDayTimeLinesCalendar::upButtonPressed()
{
    showMonthOf(DateLib::adding(CalendarUnit::Month, 1, m_currentDate));
}

void TQCDayTimeLinesCalendar::downButtonPressed()
{
    showMonthOf(DateLib::adding(CalendarUnit::Month, -1, m_currentDate));
}

void TQCDayTimeLinesCalendar::todayButtonPressed()
{
    showMonthOf(Date::now());
}

// For "March 2026" the space is at 5: the first word covers 0 to 4, the last starts at 6 with
// length 4. A title without a space is selected whole.
void TQCDayTimeLinesCalendar::selectTitleWord(bool first)
{
    QLabel *title = m_navigationView->titleLabel();
    const QString text = title->text();
    const qsizetype space = first ? text.indexOf(QLatin1Char(' ')) : text.lastIndexOf(QLatin1Char(' '));
    if (space < 0)
        title->setSelection(0, int(text.size()));
    else if (first)
        title->setSelection(0, int(space));
    else
        title->setSelection(int(space + 1), int(text.size() - space - 1));
}

// Handles a key pressed in the title, whose selection says what to change. It returns true in each
// case, so eventFilter keeps the key from the label.
bool TQCDayTimeLinesCalendar::titleCommand(int key)
{
    QLabel *title = m_navigationView->titleLabel();
    if (key == Qt::Key_Escape || key == Qt::Key_Return || key == Qt::Key_Enter)
        title->setSelection(0, 0);
    const QString selected = title->selectedText();
    if (selected.isEmpty())
        return true;
    // One character that isn't a digit is enough to mean the month, so with the whole title
    // selected the month is stepped.
    const bool isMonth = std::any_of(selected.cbegin(), selected.cend(), [](QChar c) { return !c.isDigit(); });
    if ((key != Qt::Key_Up && key != Qt::Key_Down) || selected.isEmpty()) {
        if (isMonth && key == Qt::Key_Right)
            selectTitleWord(false);
        else if (!isMonth && key == Qt::Key_Left)
            selectTitleWord(true);
        return true;
    }
    const int step = key == Qt::Key_Up ? 1 : -1;
    int year = m_currentYear;
    int month = m_currentMonth;
    if (isMonth) {
        // Past December comes January of the next year, before January December of the one before.
        month += step;
        if (month == 13) {
            month = 1;
            ++year;
        } else if (month == 0) {
            month = 12;
            --year;
        }
    } else {
        year += step;
    }
    // A day the new month lacks becomes its last day, so the step never skips a month.
    const int day = std::min(m_currentDay, QDate(year, month, 1).daysInMonth());
    // On 31 January 2026, Up on the month gives min(31, 28) and so 28 February; on 29 February
    // 2024, Up on the year gives 28 February 2025.
    setCurrentDate(dateOf(year, month, day));
    generateDayItems();
    update();
    changeCalendarDateBlock(m_currentDate);
    // The new month name may differ in length, so its word is selected afresh and the next Up or
    // Down steps the month again.
    if (isMonth)
        selectTitleWord(true);
    return true;
}

bool TQCDayTimeLinesCalendar::eventFilter(QObject *watched, QEvent *event)
{
    if (m_navigationView && watched == m_navigationView->titleLabel() && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Shift with the arrows still selects in the title; Tab still leaves it.
        if (!(key->modifiers() & Qt::ShiftModifier)) {
            switch (key->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Escape:
            case Qt::Key_Return:
            case Qt::Key_Enter:
                return titleCommand(key->key());
            default:
                break;
            }
        }
    }
    return FlippedView::eventFilter(watched, event);
}

void TQCDayTimeLinesCalendar::drawWeekDayLabels(QPainter &painter, double cellWidth) const
{
    const QLocale locale = DateLib::locale();
    const QFontMetricsF metrics(m_defaultFont);
    painter.setFont(m_defaultFont);
    painter.setPen(named("TQCalendarsCalendarFontHeaderColor"));
    // With Monday as first weekday (2), first is 1: column 0 gives 1, Monday, and column 6 gives
    // 0, which the locale knows as 7, Sunday.
    const int first = CalendarSheets::firstWeekday() - 1;
    for (int i = 0; i < kDaysInWeek; ++i) {
        // Weekdays count from Sunday (0); the locale's days from Monday (1) to Sunday (7).
        const int weekday = (first + i) % kDaysInWeek;
        const QString name = capitalised(locale.dayName(weekday == 0 ? 7 : weekday, QLocale::ShortFormat));
        const QRectF rect(i * (m_cellOffset + cellWidth),
                          kHeaderViewHeight + kWeekDayLabelCellHeight / 2.0 - metrics.height() / 2.0, cellWidth,
                          kWeekDayLabelCellHeight);
        painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, name);
    }
}

void TQCDayTimeLinesCalendar::paintEvent(QPaintEvent *event)
{
    FlippedView::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = event->rect();
    painter.fillRect(area, named("TQCalendarsCalendar"));
    painter.fillRect(QRectF(0, kHeaderViewHeight, area.width(), kWeekDayLabelCellHeight), named("TQCalendarsCalendar"));
    const double cellWidth = width() / double(kDaysInWeek) - m_cellOffset * (kDaysInWeek - 1);
    drawWeekDayLabels(painter, cellWidth);

    const QColor picked = named("TQCalendarsCalendarFontSelectedColor");
    const QColor working = named("TQCalendarsCalendarStandardWorkingDays");
    const QColor off = named("TQCalendarsCalendarOffDays");
    const QColor ring = named("TQCalendarsCalendarSelectionColor");
    const double boxHeight = QFontMetricsF(m_defaultFont).height();
    const DateComponents today = DateLib::components(Date::now());
    painter.setFont(m_defaultFont);
    for (const TQCalendarItem &cell : std::as_const(m_dayItems)) {
        const QRectF &frame = cell.frame;
        const QRectF text(frame.x(), frame.center().y() - boxHeight / 2.0, frame.width(), boxHeight + 4.0);
        QColor color = picked;
        // The picked day shows by its colour alone, without ring or underline.
        if (cell.value != m_currentDay) {
            const bool isToday = cell.value == today.day && m_currentMonth == today.month && m_currentYear == today.year;
            if (isToday) {
                // At least 2 more than the text box, or half the cell if that is larger: with a
                // box 19 high, a cell 50 high gives 25 and a cell 30 high gives 21.
                const double diameter = std::max(text.height() + 2.0, frame.height() / 2.0);
                painter.setPen(QPen(ring, 1.0));
                painter.setBrush(Qt::NoBrush);
                painter.drawEllipse(text.center(), diameter / 2.0, diameter / 2.0);
            }
            color = off;
            if (m_calendar) {
                const Date date = dateOf(m_currentYear, m_currentMonth, cell.value);
                const DateComponents c = DateLib::components(date);
                const CalendarDay key{c.year, c.month, c.day};
                const auto plan = m_calendar->workingPlanCalendar().value(DateLib::weekday(date));
                color = plan.isEmpty() ? off : working;
                if (m_calendar->isRestDay(key))
                    color = off;
                if (m_calendar->workDayExceptions().contains(key)) {
                    // Inside today's ring the line is shorter and 3 higher, which keeps it within
                    // the circle.
                    const double width = isToday ? 15.0 : 21.0;
                    const double y = isToday ? text.bottom() - 3.0 : text.bottom();
                    painter.fillRect(QRectF(frame.center().x() - width / 2.0, y, width, 0.5), picked);
                }
            }
        }
        painter.setPen(color);
        painter.drawText(text, Qt::AlignHCenter | Qt::AlignTop,
                         QFontMetricsF(m_defaultFont).elidedText(cell.str, Qt::ElideRight, text.width()));
    }
}
