#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "ui/controls/ColorWell.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/TextFields.h"

class ExpandedView;
class Group;
class Project;
class ProjectSettings;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QRadioButton;
class QScrollArea;
class TaskAssignmentTable;
class TaskProtocolMTG;
class TaskRelationTable;
class TQSegmentView;
class VLDocument;
struct Notification;

// The inspector of the one selected task, milestone or group: its name, kind, amounts, dates, fixed
// type, bar colour and notes in five collapsible sections with its predecessors, successors and
// assignments. It holds the task's identifier only and looks the task up at each use: an undo, a redo
// and a change of kind put new objects in the model's place.
class TaskInspectorController : public QWidget,
                                private ValidationTextFieldDelegate,
                                private TFDatePickerDelegate,
                                private DFColorWellDelegate
{
    Q_OBJECT
public:
    explicit TaskInspectorController(QWidget *parent = nullptr);
    ~TaskInspectorController() override;

    // The task shown, -1 for none. An identifier the project does not hold counts as -1; the task
    // object already shown refreshes nothing.
    qint64 taskID() const { return m_taskID; }
    void setTaskID(qint64 taskID);

    // The document of the window that holds the pane; outside a window the one given here (gallery
    // and benchmarks), else none.
    VLDocument *document() const;
    void setDetachedDocument(VLDocument *document) { m_detachedDocument = document; }
    // The shown task, looked up now; null with no task or when it is gone.
    TaskProtocolMTG *selectedTask() const;

    // Refreshes every field, the kind display, the dates, the rows and the fixed type from the task.
    void getAndShowInfo();
    void reloadTextField();
    void dateInfo();
    // The amounts and the dates, as the task has them now.
    void showValues();
    void reloadRelationsData();
    void reloadResourceData();
    // Applies the no-task rule; true when no task is shown.
    bool isNoSelectTask();

    // The last reason an entry changed nothing, as the person was told; empty after a successful edit.
    QString lastMessage() const { return m_lastMessage; }
    void say(QWidget *near, const QString &message);

    // Controls, for the window's tests and the gallery.
    ValidationTextField *textFieldTaskName() const { return m_textFieldTaskName; }
    TQSegmentView *segmentViewTaskType() const { return m_segmentViewTaskType; }
    TextFieldClicked *textFieldEffort() const { return m_textFieldEffort; }
    TextFieldClicked *textFieldDuration() const { return m_textFieldDuration; }
    VLTextField *textFieldCompletion() const { return m_textFieldCompletion; }
    VLTextField *textFieldTaskCost() const { return m_textFieldTaskCost; }
    TFDatePicker *datePickerStartDate() const { return m_datePickerStartDate; }
    TFDatePicker *datePickerEndDate() const { return m_datePickerEndDate; }
    QRadioButton *radioButtonOptionsFixedEffort() const { return m_radioFixedEffort; }
    QRadioButton *radioButtonOptionsFixedDuration() const { return m_radioFixedDuration; }
    DFColorWell *colorWell() const { return m_colorWell; }
    QPlainTextEdit *textViewTaskNote() const { return m_textViewTaskNote; }
    TaskRelationTable *tablePrerequisites() const { return m_tablePrerequisites; }
    TaskRelationTable *tableDependents() const { return m_tableDependents; }
    TaskAssignmentTable *tableAssignments() const { return m_tableAssignments; }
    QComboBox *comboBoxAssignments() const;
    ExpandedView *expandedView(int section) const { return m_sections.value(section); }
    QList<QLabel *> captions() const { return m_captions; }
    QList<QWidget *> noTaskControls() const { return m_noTaskControls; }

    // The kind segment's choice (0 task, 1 milestone, 2 group), as a click on it makes it.
    void changeKind(int segmentIndex);
    // The well's action: the chosen colour for the shown task or every selected task, as one step.
    void colorWellAction(DFColorWell *well);
    // The note view's end of editing; `saveNote` stores only a changed note (the pane disappearing).
    void noteDidEndEditing();
    void saveNote();

    // The resources not yet assigned to the shown task, in the project's order.
    QList<qint64> assignmentCandidates() const;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool relationConcernsShownTask(const Notification &notification) const;
    void buildView();
    void localizable();
    // The controls as they are with a task, or greyed and empty as they are without one.
    void showTaskControls(bool task);
    void applyKindDisplay(TaskProtocolMTG *task);
    void labelsText(const QList<QLabel *> &labels, bool enabled);
    void showColor(const QColor &color);

    void addNotification();
    void removeNotifications();
    void addObservers();
    void removeObservers();
    // The shown task is observed as this very object.
    bool observes(const TaskProtocolMTG *task) const;

    // The end of an edit of one of the fields.
    void nameDidBeginEditing();
    void nameDidEndEditing();
    void completionDidEndEditing();
    void costDidEndEditing();
    void amountDidEndEditing(bool effort);
    void fixedTypeClicked(qint64 type);
    // Up (+1) and Down (-1) in a number field; false for any other field.
    bool stepField(QWidget *field, int direction);

    bool textFieldShouldChangeTextInRange(ValidationTextField *field, int location, int length,
                                          const QString &replacement) override;
    void datePickerCellValidateProposedDateValue(TFDatePicker *picker, Date &proposed, double &timeInterval) override;
    // Places the task's start or end; true when it moved. A date out of reach is refused and said.
    bool placeDate(TFDatePicker *picker, Date &proposed);
    int numberOfRowsInColorWell(DFColorWell *) override { return m_colors.size(); }
    VLColor colorWell(DFColorWell *, int row) override;
    VLColor colorBorderWell(DFColorWell *, int row) override;

    qint64 m_taskID = -1;
    VLDocument *m_detachedDocument = nullptr;
    bool m_isChangeDate = true;
    // The dates typed into the pickers, placed when their edit ends.
    bool m_nameEditing = false;
    bool m_shown = false;
    bool m_showsTaskControls = false;
    QString m_lastMessage;
    // The objects observed now; compared, never dereferenced once replaced.
    const void *m_observedTask = nullptr;
    const void *m_observedSettings = nullptr;
    QList<VLColor> m_colors;
    QList<VLColor> m_colorsBorder;

    QScrollArea *m_settingsScrollView = nullptr;
    QHash<int, ExpandedView *> m_sections;
    ValidationTextField *m_textFieldTaskName = nullptr;
    TQSegmentView *m_segmentViewTaskType = nullptr;
    TextFieldClicked *m_textFieldEffort = nullptr;
    TextFieldClicked *m_textFieldDuration = nullptr;
    VLTextField *m_textFieldCompletion = nullptr;
    VLTextField *m_textFieldTaskCost = nullptr;
    TFDatePicker *m_datePickerStartDate = nullptr;
    TFDatePicker *m_datePickerEndDate = nullptr;
    QRadioButton *m_radioFixedEffort = nullptr;
    QRadioButton *m_radioFixedDuration = nullptr;
    DFColorWell *m_colorWell = nullptr;
    QPlainTextEdit *m_textViewTaskNote = nullptr;
    TaskRelationTable *m_tablePrerequisites = nullptr;
    TaskRelationTable *m_tableDependents = nullptr;
    TaskAssignmentTable *m_tableAssignments = nullptr;
    QLabel *m_labelEffort = nullptr;
    QLabel *m_labelDuration = nullptr;
    QLabel *m_labelCompletion = nullptr;
    QLabel *m_labelTaskCost = nullptr;
    QLabel *m_labelBarColor = nullptr;
    QLabel *m_labelStartDate = nullptr;
    QLabel *m_labelEndDate = nullptr;
    QLabel *m_labelOptions = nullptr;
    QLabel *m_labelNote = nullptr;
    QLabel *m_labelName = nullptr;
    QLabel *m_messageLabel = nullptr;
    QList<QLabel *> m_captions;
    QList<QWidget *> m_noTaskControls;
};

// Section numbers of expandedView().
enum TaskInspectorSection {
    TaskInfoSection,
    SchedulingSection,
    PrerequisitesSection,
    DependentsSection,
    AssignmentsSection
};
