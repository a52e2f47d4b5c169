/*
 * Shows the project's calendars in a window and lets the user edit, add, rename and remove them
 * while the project's own calendars stay as they are until OK. The work is done on copies in
 * m_calendars; the row array points at them, the table mirrors that array row by row, and
 * selecting a row hands its calendar to the week, month and day editors. Adding or removing a
 * calendar rebuilds the array, then the table, then the selection, in that order. OK merges the
 * copies into the project by unique ID, while Cancel or closing only puts the ID counters back.
 */
#include "calendars/ProjectCalendars.h"

#include "calendars/CalendarSheets.h"
#include "calendars/CalendarsMonthCalendar.h"
#include "calendars/CalendarsWindowEditors.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/WindowServices.h"
#include "ui/controls/AppImages.h"
#include "ui/controls/PopUpButtonCells.h"
#include "ui/controls/SegmentView.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

QString tr_(const char *text)
{
    return TQLocalized::string(QString::fromLatin1(text));
}

// Heights for the three kinds of row that reloadTable tells apart: calendars, the separator and
// the headings.
constexpr int kCalendarRowHeight = 30;
constexpr int kSeparatorRowHeight = 15;
constexpr int kHeaderRowHeight = 25;

QColor named(const char *name)
{
    return AppColors::color(QString::fromLatin1(name)).toQColor();
}

// Rows of the calendars table: the selected calendar on a rounded highlight, the separator as a thin
// rule, headers and titles in their own fonts and colours.
class CalendarsTableDelegate : public QStyledItemDelegate
{
public:
    // The owner is read at each paint, so a new default calendar or row array shows at the next
    // repaint without the delegate being told.
    CalendarsTableDelegate(const TQProjectCalendars *owner, QObject *parent)
        : QStyledItemDelegate(parent), m_owner(owner)
    {
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QList<TQProjectCalendars::Row> &rows = m_owner->calendarsArray();
        // A table row without an entry in the array stays unpainted; the lookup below would
        // otherwise run past the list.
        if (index.row() < 0 || index.row() >= rows.size())
            return;
        const TQProjectCalendars::Row &row = rows.at(index.row());
        const QRectF r = option.rect;
        // Each way out from here has to call restore, or the pen and font would carry over to the
        // next cell.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // In a row 15 high the rule starts 7.25 below the top: (15 - 0.5) / 2.
        if (row.isSeparator()) {
            // A hairline half a point high, in the middle of the row.
            painter->fillRect(QRectF(r.x() + 13.0, r.y() + (r.height() - 0.5) / 2.0, r.width() - 26.0, 0.5),
                              named("TQCalendarsTableSeparator"));
            painter->restore();
            return;
        }
        // The base class paint is not called, so this is the only highlight a selected row gets.
        if (row.isCalendar() && (option.state & QStyle::State_Selected)) {
            QPainterPath path;
            path.addRoundedRect(r.adjusted(3.0, 0.0, -3.0, 0.0), 4.0, 4.0);
            painter->fillPath(path, named("TQCalendarsTableCellSelectBackground"));
            painter->setPen(QPen(named("TQCalendarsTableCellSelectBorder"), 0.5));
            painter->drawPath(path);
        }
        const QRectF text = r.adjusted(10.0, 0.0, -10.0, 0.0);
        if (row.isCalendar()) {
            painter->setFont(AppFonts::SFProTextLight13());
            painter->setPen(named("TQCalendarsTableTitle"));
            // The title gives up 55 on the right for the default mark, whether or not this row
            // carries it: a cell 220 wide leaves 200 for text and 145 for the title.
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                              QFontMetricsF(painter->font()).elidedText(index.data().toString(), Qt::ElideRight,
                                                                         text.width() - 55.0));
            // Compared with the choice made in this window, which the project learns of only on
            // OK.
            if (row.calendar->uniqueID() == m_owner->defaultCalendarID()) {
                painter->setFont(AppFonts::SFProTextLight12());
                painter->setPen(named("TQCalendarsTableDefault"));
                painter->drawText(text, Qt::AlignRight | Qt::AlignVCenter, tr_("default"));
            }
        } else {
            painter->setFont(AppFonts::SFProTextLight12());
            painter->setPen(named("TQCalendarsTableHeaderTitle"));
            painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, row.text);
        }
        painter->restore();
    }

private:
    const TQProjectCalendars *m_owner;
};

} // namespace

TQCalendarsBlockView::TQCalendarsBlockView(double lineWidth, QWidget *parent) : QWidget(parent), m_lineWidth(lineWidth) {}

void TQCalendarsBlockView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The stroke lies within the bounds, half its width in from the edge.
    const double inset = m_lineWidth / 2.0;
    path.addRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), 2.0, 2.0);
    painter.fillPath(path, named("TQCalendarsBlockViewBackground"));
    painter.setPen(QPen(named("TQCalendarsBlockViewBorder"), m_lineWidth));
    painter.drawPath(path);
}

// Copies the project's calendars, then builds and connects the widgets. The table is filled last,
// because selecting a row drives the editors, the popup and the remove button, which must exist by
// then.
TQProjectCalendars::TQProjectCalendars(VLDocument *document, QWidget *parent)
    : QWidget(parent)
    , m_document(document)
{
    Project *project = document ? document->project() : nullptr;
    if (project) {
        // Copies advance the calendar counter; it is given back so new calendars number on from the
        // project's own state, and Cancel can leave both counters as they were.
        m_savedCalendarCurID = project->calendarCurID();
        m_savedResourceCurID = project->resourceCurID();
        for (const VLCalendarPtr &calendar : project->calendars()) {
            if (!calendar)
                continue;
            VLCalendarPtr copy = calendar->copy();
            // The base flag and the base link are set on the copy explicitly; isRemovable and the
            // grouping of the rows depend on them. The unique ID is what pairs a copy with its
            // original on OK.
            copy->setIsBaseCalendar(calendar->isBaseCalendar());
            copy->setBaseCalendarID(calendar->baseCalendarID());
            m_calendars.push_back(std::move(copy));
        }
        project->setCalendarCurID(m_savedCalendarCurID);
        m_defaultCalendarID = project->calendarUID();
    }

    // Table and its bottom bar.
    m_table = new QTableWidget(0, 1, this);
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    // Without this the style's minimum section size could make the low separator row taller than
    // asked.
    m_table->verticalHeader()->setMinimumSectionSize(0);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // No click or key opens a cell editor. Renaming starts from editItem in the context menu,
    // which works whatever the triggers are but needs the editable flag that reloadTable sets.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setContextMenuPolicy(Qt::CustomContextMenu);
    m_table->setFixedWidth(220);
    m_table->setItemDelegate(new CalendarsTableDelegate(this, m_table));
    m_table->setFont(AppFonts::SFProTextLight13());
    // The block around the table draws the border.
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setStyleSheet(QStringLiteral("QTableWidget { background: %1; border: none; selection-background-color: transparent; outline: 0; }")
                               .arg(named("TQCalendarsBlockViewBackground").name(QColor::HexArgb)));
    m_table->installEventFilter(this);
    connect(m_table, &QTableWidget::itemSelectionChanged, this, &TQProjectCalendars::updateForSelectedRow);
    connect(m_table, &QTableWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        const int row = m_table->rowAt(at.y());
        if (row < 0 || row >= m_calendarsArray.size() || !m_calendarsArray[row].isCalendar())
            return;
        VLCalendar *calendar = m_calendarsArray[row].calendar;
        setCurrentCalendar(calendar);
        // A right click on a resource calendar still makes it current, but the menu is for base
        // calendars only.
        if (!calendar->isBaseCalendar())
            return;
        // exec returns only once the menu has closed, so the menu can live on the stack and the
        // row captured below is used while this handler is still running.
        QMenu menu;
        menu.addAction(tr_("Rename"), this, [this, row] {
            if (QTableWidgetItem *item = m_table->item(row, 0))
                m_table->editItem(item);
        });
        menu.addAction(tr_("Set default project calendar"), this, &TQProjectCalendars::setCurrentAsDefault);
        menu.exec(m_table->viewport()->mapToGlobal(at));
    });
    // This comes for a change to any cell, so the row must belong to the current calendar before
    // its text counts as a rename. Code that fills cells itself blocks the table's signals to stay
    // out of here.
    connect(m_table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        const int row = item->row();
        if (row >= 0 && row < m_calendarsArray.size() && m_calendarsArray[row].calendar == m_currentCalendar)
            renameCurrentCalendar(item->text());
    });

    m_buttonAdd = new QToolButton(this);
    m_buttonAdd->setText(QStringLiteral("+"));
    m_buttonAdd->setAccessibleName(tr_("Add Calendar"));
    connect(m_buttonAdd, &QToolButton::clicked, this, &TQProjectCalendars::showAddMenu);
    m_buttonMinus = new QPushButton(QStringLiteral("\u2212"), this);
    m_buttonMinus->setFixedWidth(30);
    m_buttonMinus->setAccessibleName(tr_("Remove Calendar"));
    connect(m_buttonMinus, &QPushButton::clicked, this, &TQProjectCalendars::removeSelectedCalendar);
    m_buttonHelp = new QToolButton(this);
    m_buttonHelp->setText(QStringLiteral("?"));
    m_buttonHelp->setAccessibleName(tr_("Help"));
    m_buttonHelp->setToolTip(tr_("Help"));
    connect(m_buttonHelp, &QToolButton::clicked, this, [this] { helppages::open(window()); });
    auto *bottomBar = new QHBoxLayout;
    bottomBar->addWidget(m_buttonAdd);
    bottomBar->addWidget(m_buttonMinus);
    bottomBar->addStretch();
    bottomBar->addWidget(m_buttonHelp);
    auto *tableBlock = new TQCalendarsBlockView(0.5, this);
    auto *tableBlockLayout = new QVBoxLayout(tableBlock);
    tableBlockLayout->setContentsMargins(1, 1, 1, 1);
    tableBlockLayout->addWidget(m_table);
    auto *tableColumn = new QVBoxLayout;
    tableColumn->addWidget(tableBlock, 1);
    tableColumn->addLayout(bottomBar);

    // Settings panel: edit-mode segment, base-calendar section, editors.
    m_segment = new TQSegmentView(this);
    // Sized first: the items share the width the control has when they are set.
    m_segment->setFixedSize(220, 24);
    m_segment->setItems({TQSegmentViewItem(tr_("Regular")), TQSegmentViewItem(tr_("Exceptions"))});
    m_segment->setTitleFont(AppFonts::SFProTextLight13());
    m_segment->setFillColor(named("TQCalendarsCalendarSegmentBackground"));
    m_segment->setBorderColor(named("TQCalendarsCalendarSegmentBorder"));
    m_segment->setFontColor(named("TQCalendarsCalendarSegmentFont"));
    m_segment->setFontSelectColor(named("TQCalendarsCalendarSegmentSelectFont"));
    m_segment->setSelectBlock([this](int index) {
        setEditMode(index == 0 ? CalendarEditMode::regular : CalendarEditMode::exceptions);
    });
    auto *segment = new QHBoxLayout;
    segment->addStretch();
    segment->addWidget(m_segment);
    segment->addStretch();

    m_baseSection = new QWidget(this);
    auto *baseLayout = new QHBoxLayout(m_baseSection);
    baseLayout->setContentsMargins(10, 0, 10, 0);
    auto *baseLabel = new QLabel(tr_("Base calendar:"), m_baseSection);
    baseLabel->setFont(AppFonts::SFProTextLight13());
    QPalette labelPalette = baseLabel->palette();
    labelPalette.setColor(QPalette::WindowText, named("TQCalendarsBaseCalendarLabel"));
    baseLabel->setPalette(labelPalette);
    baseLayout->addWidget(baseLabel);
    auto *popup = new PopUpButton(PopUpButton::CellKind::Arrows, m_baseSection);
    popup->setFont(AppFonts::SFProTextLight13());
    popup->popUpButtonCell()->setBorderColor(named("TQCalendarsBaseCalendarPopupBorder"));
    popup->popUpButtonCell()->setFillColor(named("TQCalendarsBaseCalendarPopupBackground"));
    m_popup = popup;
    baseLayout->addWidget(m_popup, 1);
    m_baseSection->setFixedHeight(37);
    m_baseSection->hide();
    // activated comes only from a choice by the user, so the setCurrentIndex in
    // updateForSelectedRow does not write a base calendar back.
    connect(m_popup, &QComboBox::activated, this, &TQProjectCalendars::didChangeBaseCalendar);

    // The order of the pages matters: setEditMode shows 0 for the week editor and 1 for the
    // exceptions. The stack owns its pages, so deleting it in the destructor takes all the editors
    // with it.
    m_editors = new QStackedWidget(this);
    m_weekEditor = new TQCWeekTimeLines;
    m_weekEditor->setMinimumSize(440, 530);
    m_editors->addWidget(m_weekEditor);
    auto *exceptions = new QWidget;
    auto *exceptionsLayout = new QHBoxLayout(exceptions);
    m_monthCalendar = new TQCDayTimeLinesCalendar(exceptions);
    m_monthCalendar->setFixedSize(m_monthCalendar->sizeHint());
    m_monthCalendar->changeCalendarDateBlock = [this](Date date) { showDayInEditor(date); };
    m_dayEditor = new TQCDayTimeLines(exceptions);
    m_dayEditor->setMinimumSize(300, 530);
    auto *monthColumn = new QVBoxLayout;
    monthColumn->addWidget(m_monthCalendar);
    monthColumn->addStretch();
    exceptionsLayout->addLayout(monthColumn);
    exceptionsLayout->addWidget(m_dayEditor, 1);
    m_editors->addWidget(exceptions);

    auto *panelBlock = new TQCalendarsBlockView(1.0, this);
    auto *panel = new QVBoxLayout(panelBlock);
    panel->addLayout(segment);
    panel->addWidget(m_baseSection);
    panel->addWidget(m_editors, 1);

    auto *layout = new QHBoxLayout(this);
    layout->addLayout(tableColumn);
    layout->addWidget(panelBlock, 1);

    // The day editor gets the month calendar's date before either has a calendar, so both stand on
    // the same day when selectRow hands them one.
    m_dayEditor->setCurrentDate(m_monthCalendar->currentDate());
    reloadCalendarsArray();
    reloadTable();
    // Row 0 is a heading, so row 1 is the first base calendar. With no base calendars row 1 is the
    // separator, and selectRow then does nothing.
    selectRow(1);
    setEditMode(CalendarEditMode::regular);
}

// Members are destroyed before QWidget deletes its children, so editors left to the parent would
// outlive the copies in m_calendars. That is why they are deleted by hand here.
TQProjectCalendars::~TQProjectCalendars()
{
    // A window closed without OK or Cancel has changed nothing.
    if (!m_finished)
        restoreCounters();
    // The editors point at the copies: they go first.
    delete m_editors;
}

// Turns Delete and Backspace in the table into a removal. The key is swallowed even when nothing
// can be removed; removeTableRow does the checking, including for the -1 of an empty selection.
bool TQProjectCalendars::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
            removeTableRow(selectedRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Searches this window's copies, added ones included, and not the project. applyCalendarChanges
// relies on the null result to tell which of the project's calendars were removed here.
VLCalendar *TQProjectCalendars::calendarWithID(qint64 identifier) const
{
    for (const VLCalendarPtr &calendar : m_calendars) {
        if (calendar->uniqueID() == identifier)
            return calendar.get();
    }
    return nullptr;
}

// Keeps the order of m_calendars, so the popup lists base calendars in the same order as the
// table.
QList<VLCalendar *> TQProjectCalendars::baseCalendars() const
{
    QList<VLCalendar *> result;
    for (const VLCalendarPtr &calendar : m_calendars) {
        if (calendar->isBaseCalendar())
            result.append(calendar.get());
    }
    return result;
}

// The rows hold bare pointers to the copies, so this has to run after a calendar is added or
// removed and before reloadTable. With base calendars A and B and a resource calendar R the rows
// are heading 0, A 1, B 2, separator 3, heading 4, R 5. The headings and the separator are there
// even when a group is empty.
void TQProjectCalendars::reloadCalendarsArray()
{
    QList<Row> others;
    m_calendarsArray.clear();
    m_calendarsArray.append(Row{nullptr, tr_("Base calendars")});
    for (const VLCalendarPtr &calendar : m_calendars) {
        if (calendar->isBaseCalendar())
            m_calendarsArray.append(Row{calendar.get(), {}});
        else
            others.append(Row{calendar.get(), {}});
    }
    m_calendarsArray.append(Row{nullptr, kSeparator});
    m_calendarsArray.append(Row{nullptr, tr_("Resources calendars")});
    m_calendarsArray.append(others);
}

void TQProjectCalendars::reloadTable()
{
    // Keeps the refill from being taken for renames or a new selection. The old selection is lost
    // without a signal, so whoever calls this selects a row afterwards.
    const QSignalBlocker blocker(m_table);
    m_table->clearContents();
    m_table->setRowCount(int(m_calendarsArray.size()));
    for (int row = 0; row < m_calendarsArray.size(); ++row) {
        const Row &entry = m_calendarsArray[row];
        auto *item = new QTableWidgetItem;
        if (entry.isCalendar()) {
            // An untitled calendar gets a readable cell, but its own title stays empty.
            QString title = entry.calendar->title().isEmpty() ? tr_("Calendar") : entry.calendar->title();
            item->setText(title);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            m_table->setRowHeight(row, kCalendarRowHeight);
        } else if (entry.isSeparator()) {
            // With no flags here, and only the enabled flag on a heading, neither kind of row can
            // be selected.
            item->setFlags(Qt::NoItemFlags);
            m_table->setRowHeight(row, kSeparatorRowHeight);
        } else {
            item->setText(entry.text);
            item->setFlags(Qt::ItemIsEnabled);
            m_table->setRowHeight(row, kHeaderRowHeight);
        }
        m_table->setItem(row, 0, item);
    }
}

// Headings and the separator hold a null calendar, so a null argument must give -1 and not match
// row 0.
int TQProjectCalendars::rowOfCalendar(const VLCalendar *calendar) const
{
    for (int row = 0; row < m_calendarsArray.size(); ++row) {
        if (calendar && m_calendarsArray[row].calendar == calendar)
            return row;
    }
    return -1;
}

// A row that is no calendar is ignored and the present selection stays. updateForSelectedRow is
// called directly because selecting a row that is already selected sends no signal. When the
// signal does come, the second pass finds the calendar already current, so the editors are not
// reloaded.
void TQProjectCalendars::selectRow(int row)
{
    if (row < 0 || row >= m_calendarsArray.size() || !m_calendarsArray[row].isCalendar())
        return;
    m_table->selectRow(row);
    updateForSelectedRow();
}

int TQProjectCalendars::selectedRow() const
{
    const QList<QTableWidgetItem *> items = m_table->selectedItems();
    return items.isEmpty() ? -1 : items.first()->row();
}

// Points the three editors at another copy. Choosing the current calendar again does nothing, so
// edits that are not yet written back stay in the editors.
void TQProjectCalendars::setCurrentCalendar(VLCalendar *calendar)
{
    if (calendar == m_currentCalendar)
        return;
    // Each editor hands the edits it holds to the calendar they came from before it shows another.
    if (m_currentCalendar)
        m_weekEditor->writeBack();
    m_currentCalendar = calendar;
    m_monthCalendar->setCalendar(calendar);
    m_dayEditor->setCalendar(calendar);
    m_weekEditor->setCalendar(calendar);
}

// Resource calendars cannot be removed, nor can the default calendar or one that another calendar
// names as its base, since that link would then lead nowhere. A calendar without a base link
// blocks nothing here, because an empty optional equals no ID.
bool TQProjectCalendars::isRemovable(const VLCalendar *calendar) const
{
    if (!calendar || !calendar->isBaseCalendar() || calendar->uniqueID() == m_defaultCalendarID)
        return false;
    for (const VLCalendarPtr &other : m_calendars) {
        if (other->baseCalendarID() == calendar->uniqueID())
            return false;
    }
    return true;
}

// Brings the editors, the remove button and the base section in line with the selection. When
// nothing is selected, everything stays on the calendar last shown.
void TQProjectCalendars::updateForSelectedRow()
{
    const int row = selectedRow();
    if (row < 0 || row >= m_calendarsArray.size() || !m_calendarsArray[row].isCalendar())
        return;
    VLCalendar *calendar = m_calendarsArray[row].calendar;
    setCurrentCalendar(calendar);
    if (!calendar->isBaseCalendar()) {
        // Rebuilds m_popupCalendars, so it has to come before the search for the base calendar's
        // index in that list.
        reloadBaseCalendarPopUp();
        m_buttonMinus->setEnabled(false);
        m_baseSection->show();
        // A resource calendar without a base link is shown as based on the default one: with an
        // empty link and a default ID of 3, calendar 3 is looked up. The link itself is not filled
        // in.
        VLCalendar *base = calendarWithID(calendar->baseCalendarID().value_or(m_defaultCalendarID));
        const qsizetype index = m_popupCalendars.indexOf(base);
        if (index >= 0)
            m_popup->setCurrentIndex(int(index));
    } else {
        m_buttonMinus->setEnabled(isRemovable(calendar));
        m_baseSection->hide();
    }
}

// m_popupCalendars and the popup's entries run in parallel, which lets didChangeBaseCalendar find
// a calendar by the popup's index. Clearing the popup drops its choice, so updateForSelectedRow
// sets the index again afterwards.
void TQProjectCalendars::reloadBaseCalendarPopUp()
{
    m_popupCalendars = baseCalendars();
    const QSignalBlocker blocker(m_popup);
    m_popup->clear();
    for (VLCalendar *calendar : std::as_const(m_popupCalendars))
        m_popup->addItem(calendar->title());
}

void TQProjectCalendars::didChangeBaseCalendar(int index)
{
    if (!m_currentCalendar || index < 0 || index >= m_popupCalendars.size())
        return;
    // Only the copy changes. From here on isRemovable also refuses to remove the chosen base
    // calendar.
    m_currentCalendar->setBaseCalendarID(m_popupCalendars[index]->uniqueID());
}

// Takes the document's proposal unless a copy already has that title. If Calendar is proposed and
// both Calendar and Calendar 1 are taken, the loop passes over Calendar 1 and returns Calendar 2.
// The titles are finite in number, so a free one is found.
QString TQProjectCalendars::newCalendarName() const
{
    QSet<QString> titles;
    for (const VLCalendarPtr &calendar : m_calendars)
        titles.insert(calendar->title());
    const QString proposed = m_document ? m_document->newCalendarName() : tr_("Calendar");
    if (!titles.contains(proposed))
        return proposed;
    // Calendars added in this window are not in the project yet, so its proposal may be taken.
    for (int number = 1;; ++number) {
        const QString title = tr_("Calendar") + QLatin1Char(' ') + QString::number(number);
        if (!titles.contains(title))
            return title;
    }
}

// Adds to this window's lists; the project gets the new objects on OK. The base kind makes a
// calendar with default settings or, given an ID, one with the working plan, exceptions and rest
// days of that calendar. The resource kind makes a resource together with its calendar. Without a
// project, or with an ID that is not found, nothing is added.
void TQProjectCalendars::addCalendar(TQCalendarsAddMenuCompleted kind, std::optional<qint64> fromCalendarID)
{
    Project *project = m_document ? m_document->project() : nullptr;
    VLCalendar *added = nullptr;
    if (project && kind == TQCalendarsAddMenuCompleted::base) {
        if (fromCalendarID) {
            if (const VLCalendar *source = calendarWithID(*fromCalendarID)) {
                VLCalendarPtr calendar = VLCalendar::initWithDefaults(m_document);
                calendar->setWorkingPlanCalendar(source->workingPlanCalendar());
                // Called once the plan has been replaced, in the same order as in
                // applyCalendarChanges.
                calendar->weekIntervals().setIntervals();
                calendar->setWorkDayExceptions(source->workDayExceptions());
                calendar->setRestDays(source->restDays());
                calendar->setIsBaseCalendar(source->isBaseCalendar());
                // The new calendar names its source as its base, so the source cannot be removed
                // while this link stands.
                calendar->setBaseCalendarID(source->uniqueID());
                calendar->setTitle(newCalendarName());
                // Taken before the move, which leaves the local pointer empty.
                added = calendar.get();
                m_calendars.push_back(std::move(calendar));
            }
        } else {
            VLCalendarPtr calendar = VLCalendar::initWithDefaults(m_document);
            calendar->setTitle(newCalendarName());
            added = calendar.get();
            m_calendars.push_back(std::move(calendar));
        }
    } else if (project && kind == TQCalendarsAddMenuCompleted::resource) {
        std::unique_ptr<Staff> staff = Staff::initWithDefaultsAndTitle(project->newResourceName(), m_document);
        VLCalendarPtr calendar = VLCalendar::initWithResource(staff->title(), m_document);
        // The ID ties the resource to its calendar. The resource then waits in m_newResources
        // until applyCalendarChanges hands it to the project; after Cancel it goes with this
        // object.
        staff->setCalendarID(calendar->uniqueID());
        added = calendar.get();
        m_calendars.push_back(std::move(calendar));
        m_newResources.push_back(std::move(staff));
    }
    reloadCalendarsArray();
    reloadTable();
    // When nothing was added this gives -1 and the last row is tried instead; if that is the
    // resources heading, selectRow ignores it.
    const int row = rowOfCalendar(added);
    if (row >= 0)
        selectRow(row);
    else
        selectRow(int(m_calendarsArray.size()) - 1);
}

void TQProjectCalendars::removeSelectedCalendar()
{
    const int row = selectedRow();
    if (row < 0 || !m_calendarsArray[row].isCalendar())
        return;
    removeTableRow(row);
}

// The keyboard reaches this even while the remove button is disabled, so isRemovable is asked
// again here. The calendar is made current first, which writes the week edits of the previous one
// back; that holds even when the removal is then refused.
void TQProjectCalendars::removeTableRow(int row)
{
    if (row < 0 || row >= m_calendarsArray.size() || !m_calendarsArray[row].isCalendar())
        return;
    VLCalendar *calendar = m_calendarsArray[row].calendar;
    setCurrentCalendar(calendar);
    if (!isRemovable(calendar))
        return;
    // The editors let go of the calendar before it goes.
    m_currentCalendar = nullptr;
    // With m_currentCalendar already null, the selectRow at the end does not ask the week editor
    // to write back on behalf of a calendar that is gone.
    m_weekEditor->setCalendar(nullptr);
    m_dayEditor->setCalendar(nullptr);
    m_monthCalendar->setCalendar(nullptr);
    m_calendars.erase(std::remove_if(m_calendars.begin(), m_calendars.end(),
                                     [calendar](const VLCalendarPtr &held) { return held.get() == calendar; }),
                      m_calendars.end());
    reloadCalendarsArray();
    reloadTable();
    // The same row number now holds the next base calendar or, after the last of them, the
    // separator. From heading 0, A 1, B 2, separator 3, removing B leaves the separator at 2, so
    // row 1 is selected; removing A moves B to row 1 and selects it.
    int next = row < m_calendarsArray.size() && m_calendarsArray[row].isCalendar() ? row : row - 1;
    next = std::min(next, int(m_calendarsArray.size()) - 1);
    selectRow(next);
}

void TQProjectCalendars::setCurrentAsDefault()
{
    if (!m_currentCalendar || !m_currentCalendar->isBaseCalendar())
        return;
    // Held in this window only; applyCalendarChanges passes it on to the project and its settings.
    m_defaultCalendarID = m_currentCalendar->uniqueID();
    VLCalendar *current = m_currentCalendar;
    // Replaces the items and drops the selection, so the row is looked up and selected again.
    reloadTable();
    selectRow(rowOfCalendar(current));
    // The button goes off here, since the default calendar cannot be removed.
    m_buttonMinus->setEnabled(isRemovable(current));
}

// A title of blanks alone is refused. Any other is stored as typed, including blanks around it.
void TQProjectCalendars::renameCurrentCalendar(const QString &title)
{
    if (m_currentCalendar && !title.trimmed().isEmpty() && title != m_currentCalendar->title())
        m_currentCalendar->setTitle(title);
    // The cell shows the stored title again, an empty edit included.
    const int row = rowOfCalendar(m_currentCalendar);
    if (QTableWidgetItem *item = row >= 0 ? m_table->item(row, 0) : nullptr) {
        // Without the blocker this write would set off itemChanged and lead back into this method.
        const QSignalBlocker blocker(m_table);
        item->setText(m_currentCalendar->title().isEmpty() ? tr_("Calendar") : m_currentCalendar->title());
    }
    if (m_currentCalendar && !m_currentCalendar->isBaseCalendar())
        reloadBaseCalendarPopUp();
}

// Segment 0 goes with the week page and segment 1 with the exceptions page. Switching changes only
// what is visible; the calendar and the date stay as they are.
void TQProjectCalendars::setEditMode(CalendarEditMode mode)
{
    m_editMode = mode;
    const bool regular = mode == CalendarEditMode::regular;
    m_segment->setSelectedIndex(regular ? 0 : 1);
    m_editors->setCurrentIndex(regular ? 0 : 1);
}

void TQProjectCalendars::showDayInEditor(Date date)
{
    m_dayEditor->setCurrentDate(date);
}

void TQProjectCalendars::showAddMenu()
{
    // Made once and kept; its items are set anew at each press, so the base calendars and the pictures
    // (drawn in the current appearance) are those of the moment.
    if (!m_addMenu) {
        m_addMenu = new QMenu(tr_("Add Calendar"), this);
        m_addMenu->setObjectName(QStringLiteral("TQCalendarsAddMenu"));
    }
    m_addMenu->clear();
    const QList<VLCalendar *> bases = baseCalendars();
    QAction *itemBase = m_addMenu->addAction(QIcon(AppImages::image(QStringLiteral("CalendarsCalendar"))), tr_("Base Calendar"));
    // With one base calendar, or none, the action adds a new one at once. From two on, a submenu
    // offers either a new calendar or one modelled on any of those listed.
    if (bases.size() > 1) {
        auto *submenu = new QMenu(m_addMenu);
        submenu->addAction(tr_("New Calendar"), this, [this] { addCalendar(TQCalendarsAddMenuCompleted::base); });
        submenu->addSeparator();
        for (VLCalendar *base : bases) {
            // The action keeps the ID and not the pointer, and addCalendar looks the calendar up
            // again when it runs.
            const qint64 identifier = base->uniqueID();
            submenu->addAction(base->title().isEmpty() ? tr_("Calendar") : base->title(), this,
                               [this, identifier] { addCalendar(TQCalendarsAddMenuCompleted::base, identifier); });
        }
        itemBase->setMenu(submenu);
    } else {
        connect(itemBase, &QAction::triggered, this, [this] { addCalendar(TQCalendarsAddMenuCompleted::base); });
    }
    QAction *itemResource =
        m_addMenu->addAction(QIcon(AppImages::image(QStringLiteral("CalendarsResource"))), tr_("Resource Calendar"));
    connect(itemResource, &QAction::triggered, this, [this] { addCalendar(TQCalendarsAddMenuCompleted::resource); });
    m_addMenu->popup(m_buttonAdd->mapToGlobal(QPoint(0, m_buttonAdd->height())));
}

// Both editors are asked, whichever page is shown, since either may hold edits made before the
// page was switched.
void TQProjectCalendars::writeEditorsBack()
{
    m_dayEditor->saveIntervals();
    m_weekEditor->writeBack();
}

// Used when the window ends without OK, and by applyCalendarChanges for as long as the snapshot is
// taken.
void TQProjectCalendars::restoreCounters()
{
    if (Project *project = m_document ? m_document->project() : nullptr) {
        project->setCalendarCurID(m_savedCalendarCurID);
        project->setResourceCurID(m_savedResourceCurID);
    }
}

void TQProjectCalendars::applyCalendarChanges()
{
    if (m_finished)
        return;
    // Set before the next return, so that neither the destructor nor a later cancel puts the old
    // counters back over the applied changes.
    m_finished = true;
    Project *project = m_document ? m_document->project() : nullptr;
    ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    if (!project || !settings)
        return;
    // Edits still held by the editors must be in the copies before these are merged below.
    writeEditorsBack();

    // The snapshot holds the project as it was, counters included.
    const qint64 calendarCurID = project->calendarCurID();
    // The counters as they stand after the additions are kept aside. If the calendar counter was 5
    // on opening and is 7 now, the snapshot sees 5, and 7 is put back after the merge so that the
    // IDs given out here are not handed out again.
    const qint64 resourceCurID = project->resourceCurID();
    restoreCounters();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // From here on no early return is allowed: the loading cycle and the undo buffer are opened
    // before the first change and closed by the last two notifications.
    center.postNotification(QStringLiteral("StartLoadingCycle"));
    center.postNotification(QStringLiteral("UndoManagerAddProjectToBuffer"), QVariant(), m_document);

    // Calendars that stay are written into the objects the project holds, so whatever points at them
    // keeps pointing at the edited calendar.
    std::vector<VLCalendar *> removed;
    // Collected first and removed afterwards, because removing a calendar inside this loop would
    // change the list it walks.
    for (const VLCalendarPtr &held : project->calendars()) {
        if (held && !calendarWithID(held->uniqueID()))
            removed.push_back(held.get());
    }
    for (VLCalendar *calendar : removed)
        project->removeCalendar(calendar);
    for (const VLCalendarPtr &copy : m_calendars) {
        // No calendar under this ID means it was added in this window, so the copy itself joins
        // the project.
        VLCalendar *target = project->calendarsDictionary().value(copy->uniqueID());
        if (!target) {
            project->addCalendar(copy);
            continue;
        }
        target->setTitle(copy->title());
        target->setIsBaseCalendar(copy->isBaseCalendar());
        target->setBaseCalendarID(copy->baseCalendarID());
        target->setWorkingPlanCalendar(copy->workingPlanCalendar());
        target->setWorkDayExceptions(copy->workDayExceptions());
        target->setRestDays(copy->restDays());
        target->weekIntervals().setIntervals();
    }
    // Noted now, because the list is emptied before the notification that depends on it.
    const bool resourcesAdded = !m_newResources.empty();
    for (std::unique_ptr<Staff> &staff : m_newResources) {
        // The calendars were merged first, so the project already holds the new resource's
        // calendar when linkCalendar is given the project.
        staff->linkCalendar(project);
        project->addResourceObject(std::move(staff));
    }
    m_newResources.clear();

    // The project schedules on the settings' calendar: it becomes the default one of the list.
    project->setCalendarUID(m_defaultCalendarID);
    // Runs after the merge, so a default calendar added in this window is found too. The settings
    // get the object that the project holds.
    for (const VLCalendarPtr &held : project->calendars()) {
        if (held && held->uniqueID() == m_defaultCalendarID)
            settings->setCalendar(held);
    }
    project->setCalendarCurID(calendarCurID);
    project->setResourceCurID(resourceCurID);
    // Sent only after the new resources are in the project and the counters are back at their
    // later values.
    if (resourcesAdded)
        center.postNotification(QStringLiteral("ChangeResourcesCount"), QVariant(), m_document);
    // Comes once the settings have their calendar and the merged plans, exceptions and rest days
    // are in place.
    settings->calendarWasChanged(settings->calendar().get());
    center.postNotification(QStringLiteral("UndoManagerMoveBufferProjectToList"), QVariant(), m_document);
    center.postNotification(QStringLiteral("StopLoadingCycle"));
}

// The copies and the waiting resources go with this object, so the counters are all that has to be
// put back. After OK, or on a second call, this does nothing.
void TQProjectCalendars::cancelCalendarChanges()
{
    if (m_finished)
        return;
    m_finished = true;
    restoreCounters();
}

// --- window --------------------------------------------------------------------------------------

TQProjectCalendarsWindowController::TQProjectCalendarsWindowController(VLDocument *document, QWidget *parent)
    : QDialog(parent)
    , m_viewController(new TQProjectCalendars(document, this))
{
    setWindowTitle(tr_("Calendars"));
    // Fills in the two button pointers, so the connections have to come after it.
    CalendarSheets::layOutSheet(this, m_viewController, &m_buttonOK, &m_buttonCancel);
    connect(m_buttonOK, &QPushButton::clicked, this, &TQProjectCalendarsWindowController::actionButtonOK);
    connect(m_buttonCancel, &QPushButton::clicked, this, &TQProjectCalendarsWindowController::actionButtonCancel);
}

// Without a given parent the sheet belongs to the document's window. open returns at once while
// the sheet is still showing, and the sheet deletes itself on closing, so the returned pointer
// must not be used after that.
TQProjectCalendarsWindowController *TQProjectCalendarsWindowController::openSheet(VLDocument *document, QWidget *parent)
{
    auto *sheet = new TQProjectCalendarsWindowController(document, parent ? parent : CalendarSheets::documentWindow(document));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    return sheet;
}

void TQProjectCalendarsWindowController::actionButtonOK()
{
    // Comes before done, which closes the dialog and, for a sheet made by openSheet, leads to its
    // deletion.
    m_viewController->applyCalendarChanges();
    done(QDialog::Accepted);
}

void TQProjectCalendarsWindowController::actionButtonCancel()
{
    m_viewController->cancelCalendarChanges();
    done(QDialog::Rejected);
}

// Escape and the window's close button end up here and not in actionButtonCancel, so the counters
// are put back on this path as well.
void TQProjectCalendarsWindowController::reject()
{
    m_viewController->cancelCalendarChanges();
    QDialog::reject();
}
