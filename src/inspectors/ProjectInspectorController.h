#pragma once

#include "model/ProjectSettings.h"
#include "ui/controls/DatePicker.h"

#include <QStringList>
#include <QWidget>

#include <optional>

class ExpandedView;
class LMComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollArea;
class TQMultiSelectSegmentView;
class VLDocument;

// The Project tab of the inspector: the project's title (which renames a saved package), planning
// direction, start and end dates and total cost; the currency, the display units, the hours of a
// working day and the date display; the buttons of the working-hours and calendar sheets. It keeps no
// copy of project data: every refresh reads the document of the window that shows it.
class ProjectInspectorController : public QWidget, private TFDatePickerDelegate
{
    Q_OBJECT
public:
    explicit ProjectInspectorController(QWidget *parent = nullptr);
    ~ProjectInspectorController() override;

    static QStringList commonCurrencies();
    // A currency list entry: the sample amount with the code beside it (unless the sample shows the
    // code already), the code standing for a symbol the font cannot draw.
    static QString currencyEntryText(const QString &code, const QFont &font);

    // The document of the window that shows the pane; null outside a document window.
    VLDocument *document() const;

    // The title the document hands back after its display name changed.
    void setTitleProject(const QString &title);
    // Refreshes every control from the document; the handler of the observed notifications.
    void startValue();
    void directionViewsSettings();
    void changeDirection(quint64 direction);
    void actionButtonWorkHours();
    void actionButtonCalendar();
    void actionDayOfDay(bool dateAndTime);
    // The end of an edit of the title or the hours-per-day field.
    void controlTextDidEndEditing(QLineEdit *field);
    void effortPlus();
    void effortMinus();
    void chooseCurrency(int row);

    const QStringList &sortedKeys() const { return m_sortedKeys; }
    bool isChangeDate() const { return m_isChangeDate; }

    ExpandedView *expandedViewDataPresets() const { return m_expandedViewDataPresets; }
    ExpandedView *expandedViewFormats() const { return m_expandedViewFormats; }
    ExpandedView *expandedViewWork() const { return m_expandedViewWork; }
    QLineEdit *textFieldTitleProject() const { return m_textFieldTitleProject; }
    QRadioButton *buttonDirectionFixedStart() const { return m_buttonDirectionFixedStart; }
    QRadioButton *buttonDirectionFixedEnd() const { return m_buttonDirectionFixedEnd; }
    QLabel *labelStartDate() const { return m_labelStartDate; }
    QLabel *labelEndDate() const { return m_labelEndDate; }
    TFDatePicker *datePickerStart() const { return m_datePickerStart; }
    TFDatePicker *datePickerEnd() const { return m_datePickerEnd; }
    QLineEdit *textFieldTotalCost() const { return m_textFieldTotalCost; }
    LMComboBox *comboBoxCurrency() const { return m_comboBoxCurrency; }
    TQMultiSelectSegmentView *multiSelectSegmentView() const { return m_multiSelectSegmentView; }
    QLineEdit *textFieldECDay() const { return m_textFieldECDay; }
    QRadioButton *radioButtonDateOnly() const { return m_radioButtonDateOnly; }
    QRadioButton *radioButtonDateAndTime() const { return m_radioButtonDateAndTime; }
    QPushButton *buttonWorkHours() const { return m_buttonWorkHours; }
    QPushButton *buttonCalendar() const { return m_buttonCalendar; }
    // Why the last entry of the hours-per-day field was refused; empty when it was taken.
    QString lastMessage() const { return m_lastMessage; }

    // A number written as the hours-per-day field shows it, in the user's locale: at most one
    // fractional digit.
    static QString hoursText(double hours);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The arrow keys' hour up or down, then the end of the edit.
    void stepHours(double step);
    // The hours the field's text reads as: the whole text, else the number it begins with; empty
    // when it begins with no number.
    static std::optional<double> hoursTyped(const QString &text);
    void datePickerCellValidateProposedDateValue(TFDatePicker *picker, Date &proposed, double &timeInterval) override;
    // Sets the project's start or end, as one undo step; a date where no task can be placed is refused.
    void placeProjectDate(TFDatePicker *picker, Date &proposed);
    // Says why a typed or picked date was not taken.
    void refuseDate(const QString &reason);
    // The two dates, within the range a date can be placed in.
    void showProjectDates();
    void buildView();
    void localizable();
    // The list of currencies, each entry at once where the font's own glyphs tell whether its symbol
    // can be drawn; the others are finished when shown (settleCurrencyRows).
    void loadCurrencies();
    // Finishes the provisional entries: the current one, or all before the list opens.
    void settleCurrencyRows(bool all);
    void loadDataEffort();
    void saveEffort(VLDocument *document);
    void addNotification();
    void removeNotifications();
    void addObservers();
    void removeObservers();
    // The total cost, added up again once the present event is handled.
    void showTotalCostSoon();
    void applyTimeOfDayToPickers(bool withSeconds);
    void titleDidEndEditing(VLDocument *document);
    void hoursDidEndEditing(VLDocument *document);
    void post(const QString &name, VLDocument *document, bool withObject = true) const;

    bool m_isChangeDate = false;
    bool m_shown = false;
    bool m_endingEdit = false;
    QString m_lastMessage;
    QStringList m_sortedKeys;
    QList<int> m_provisionalCurrencyRows;
    ProjectSettings::UnitConversions m_dataDictionary;
    ProjectSettings *m_observedSettings = nullptr;
    // Compared, never dereferenced: an undo may have replaced it.
    const void *m_observedProject = nullptr;
    bool m_totalCostDue = false;

    QScrollArea *m_settingsScrollView = nullptr;
    ExpandedView *m_expandedViewDataPresets = nullptr;
    ExpandedView *m_expandedViewFormats = nullptr;
    ExpandedView *m_expandedViewWork = nullptr;
    QLabel *m_labelTitle = nullptr;
    QLineEdit *m_textFieldTitleProject = nullptr;
    QLabel *m_labelPlanningDirection = nullptr;
    QRadioButton *m_buttonDirectionFixedStart = nullptr;
    QRadioButton *m_buttonDirectionFixedEnd = nullptr;
    QLabel *m_labelStartDate = nullptr;
    TFDatePicker *m_datePickerStart = nullptr;
    QLabel *m_labelEndDate = nullptr;
    TFDatePicker *m_datePickerEnd = nullptr;
    QLabel *m_labelTotalCost = nullptr;
    QLineEdit *m_textFieldTotalCost = nullptr;
    QLabel *m_labelCurrency = nullptr;
    LMComboBox *m_comboBoxCurrency = nullptr;
    QLabel *m_labelDurationAndEffortTimeUnits = nullptr;
    TQMultiSelectSegmentView *m_multiSelectSegmentView = nullptr;
    QLabel *m_labelDay = nullptr;
    QLineEdit *m_textFieldECDay = nullptr;
    QLabel *m_labelDayH = nullptr;
    QLabel *m_labelTimeOptions = nullptr;
    QRadioButton *m_radioButtonDateOnly = nullptr;
    QRadioButton *m_radioButtonDateAndTime = nullptr;
    QLabel *m_labelWorkingAndTime = nullptr;
    QPushButton *m_buttonWorkHours = nullptr;
    QPushButton *m_buttonCalendar = nullptr;
};
