#pragma once

#include "platform/Date.h"
#include "worktime/VLCalendar.h"

#include <QDialog>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QToolButton;
class Staff;
class VLDocument;
class TQCDayTimeLines;
class TQCDayTimeLinesCalendar;
class TQCWeekTimeLines;
class TQSegmentView;

// Which editor the settings panel shows.
enum class CalendarEditMode : quint8 { regular = 0, exceptions = 1 };

// What the add menu asks for.
enum class TQCalendarsAddMenuCompleted : quint8 { base = 0, resource = 1 };

// A rounded block of the calendars window: its own ground and a thin border around the table or the
// settings panel.
class TQCalendarsBlockView : public QWidget
{
    Q_OBJECT
public:
    TQCalendarsBlockView(double lineWidth, QWidget *parent = nullptr);
    double lineWidth() const { return m_lineWidth; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_lineWidth;
};

// The calendars window's content: the table of base and resource calendars, the settings panel with the
// week editor or the month calendar and day editor, and the commands on the set of calendars.
//
// Every edit happens on copies of the project's calendars (and on resources made for new resource
// calendars); `applyCalendarChanges` installs them as one undo step and re-dates the project once;
// `cancelCalendarChanges` drops them and gives the project's counters back.
class TQProjectCalendars : public QWidget
{
    Q_OBJECT
public:
    // A table row: a calendar, or a header text, or the separator (`kSeparator`).
    struct Row
    {
        VLCalendar *calendar = nullptr;
        QString text;
        bool isCalendar() const { return calendar != nullptr; }
        bool isSeparator() const { return !calendar && text == kSeparator; }
    };
    static inline const QString kSeparator = QStringLiteral("Separator");

    explicit TQProjectCalendars(VLDocument *document, QWidget *parent = nullptr);
    ~TQProjectCalendars() override;

    VLDocument *document() const { return m_document; }
    const QList<Row> &calendarsArray() const { return m_calendarsArray; }
    // The working copies, in the order of the project's calendar list, new ones at the end.
    const std::vector<VLCalendarPtr> &calendars() const { return m_calendars; }
    VLCalendar *calendarWithID(qint64 identifier) const;
    VLCalendar *currentCalendar() const { return m_currentCalendar; }
    qint64 defaultCalendarID() const { return m_defaultCalendarID; }
    QList<VLCalendar *> baseCalendars() const;
    // Resources made for resource calendars added here, handed to the project on OK.
    qsizetype pendingResourceCount() const { return qsizetype(m_newResources.size()); }

    QTableWidget *table() const { return m_table; }
    QPushButton *buttonMinus() const { return m_buttonMinus; }
    QToolButton *buttonAdd() const { return m_buttonAdd; }
    QToolButton *buttonHelp() const { return m_buttonHelp; }
    // The add button's menu, once it was first shown.
    QMenu *addCalendarMenu() const { return m_addMenu; }
    QComboBox *popupSelectBaseCalendar() const { return m_popup; }
    QWidget *baseCalendarSection() const { return m_baseSection; }
    TQCWeekTimeLines *weekTimeLines() const { return m_weekEditor; }
    TQCDayTimeLines *timeLineView() const { return m_dayEditor; }
    TQCDayTimeLinesCalendar *monthCalendar() const { return m_monthCalendar; }
    TQSegmentView *segmentTimeLineType() const { return m_segment; }

    // Selects a row alone; header and separator rows are refused.
    void selectRow(int row);
    int selectedRow() const;
    int rowOfCalendar(const VLCalendar *calendar) const;

    CalendarEditMode editMode() const { return m_editMode; }
    void setEditMode(CalendarEditMode mode);

    // Kind base with a calendar identifier copies that calendar; without one a standard calendar is
    // made. Kind resource makes a new work resource with a calendar of its own.
    void addCalendar(TQCalendarsAddMenuCompleted kind, std::optional<qint64> fromCalendarID = std::nullopt);
    void removeSelectedCalendar();
    // The Delete key on a row.
    void removeTableRow(int row);
    // A base calendar may go when it is not the default and no calendar derives from it.
    bool isRemovable(const VLCalendar *calendar) const;
    // The pop-up's choice: the current calendar derives from that base calendar from now on.
    void didChangeBaseCalendar(int index);
    void setCurrentAsDefault();
    // An empty title keeps the old one.
    void renameCurrentCalendar(const QString &title);

    // The month calendar's pick moves the day editor, which first writes back the day it showed.
    void showDayInEditor(Date date);

    // OK and Cancel.
    void applyCalendarChanges();
    void cancelCalendarChanges();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void reloadCalendarsArray();
    void reloadTable();
    void updateForSelectedRow();
    void setCurrentCalendar(VLCalendar *calendar);
    void reloadBaseCalendarPopUp();
    void writeEditorsBack();
    void showAddMenu();
    QString newCalendarName() const;
    void restoreCounters();

    VLDocument *m_document;
    std::vector<VLCalendarPtr> m_calendars;
    std::vector<std::unique_ptr<Staff>> m_newResources;
    qint64 m_defaultCalendarID = 0;
    qint64 m_savedCalendarCurID = 0;
    qint64 m_savedResourceCurID = 0;
    bool m_finished = false;
    VLCalendar *m_currentCalendar = nullptr;
    QList<Row> m_calendarsArray;
    QList<VLCalendar *> m_popupCalendars;
    CalendarEditMode m_editMode = CalendarEditMode::regular;

    QTableWidget *m_table = nullptr;
    QToolButton *m_buttonAdd = nullptr;
    QPushButton *m_buttonMinus = nullptr;
    QToolButton *m_buttonHelp = nullptr;
    QMenu *m_addMenu = nullptr;
    TQSegmentView *m_segment = nullptr;
    QWidget *m_baseSection = nullptr;
    QComboBox *m_popup = nullptr;
    QStackedWidget *m_editors = nullptr;
    TQCWeekTimeLines *m_weekEditor = nullptr;
    TQCDayTimeLinesCalendar *m_monthCalendar = nullptr;
    TQCDayTimeLines *m_dayEditor = nullptr;
};

// The calendars window: the calendars content above OK and Cancel. Opens window-modal on the document.
class TQProjectCalendarsWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit TQProjectCalendarsWindowController(VLDocument *document, QWidget *parent = nullptr);

    // Opens the window window-modal on the document's window (or `parent`); it deletes itself when
    // closed.
    static TQProjectCalendarsWindowController *openSheet(VLDocument *document, QWidget *parent = nullptr);

    TQProjectCalendars *viewController() const { return m_viewController; }
    QPushButton *buttonOK() const { return m_buttonOK; }
    QPushButton *buttonCancel() const { return m_buttonCancel; }

    void actionButtonOK();
    void actionButtonCancel();

protected:
    void reject() override;

private:
    TQProjectCalendars *m_viewController;
    QPushButton *m_buttonOK = nullptr;
    QPushButton *m_buttonCancel = nullptr;
};
