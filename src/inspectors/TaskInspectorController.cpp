/*
 * Shows one task in five collapsible sections and keeps them in step with the model. The task is
 * held by identifier and looked up at each use, since undo, redo or a change of kind can put
 * another object in its place. setTaskID() stores what was typed for the old task, moves the
 * observers and refills the pane. While the pane is visible, observers on the task and
 * program-wide notifications lead to small refreshers for the amounts, dates, relations or
 * assignments. Controls are first switched on as a whole and then narrowed by the task's kind and
 * the project's direction.
 */
#include "inspectors/TaskInspectorController.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "editing/TaskColoring.h"
#include "editing/TypedValues.h"
#include "inspectors/NoteScrollView.h"
#include "inspectors/TaskAssignmentTable.h"
#include "inspectors/TaskRelationTable.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/TextByKind.h"
#include "table/cells/DateGanttTableCell.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/WindowServices.h"
#include "ui/controls/CellSupport.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/ExpandedView.h"
#include "ui/controls/FlippedView.h"
#include "ui/controls/PlainTextView.h"
#include "ui/controls/SegmentView.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Section number, title and the key under which its collapsed state is kept.
struct SectionEntry
{
    int section;
    const char *title;
    const char *key;
};
// The order of the entries is the order of the sections on screen. The section number also picks
// the content widget in buildView(), so a new entry needs a widget there too. The titles serve as
// keys for the translation.
constexpr SectionEntry kSections[] = {
    {TaskInfoSection, "Task Info", "ShowSectionTaskInfo"},
    {SchedulingSection, "Scheduling", "ShowSectionScheduling"},
    {PrerequisitesSection, "Predecessors", "ShowSectionPrerequisites"},
    {DependentsSection, "Successors", "ShowSectionDependends"},
    {AssignmentsSection, "Assignments", "ShowSectionAssignts"},
};

// Segment index = row; the model's kind code beside it.
constexpr struct
{
    const char *title;
    int kind;
} kKinds[] = {{"Task", kTaskKind}, {"Milestone", kMileStoneKind}, {"Group", kGroupKind}};

// Handlers that refresh from the pane's own task whichever document posted.
constexpr const char *kRefreshAll[] = {"GCMType",     "PDidUndo",     "PDidRedo",   "PTDirection",
                                       "PDirection",  "PTStartDate",  "PTEndDate",  "RTCostUse",
                                       "RTCostHour", "GConnectTask", "PDidDeleteTask"};
// Which relations the shown task has, it announces itself, whichever view made or removed one; a
// relation's type ("ChangeRelation", when the relation concerns the task shown) and lag are told by
// these.
constexpr const char *kRefreshRelations[] = {"ConnectionTimeBuffer"};
// These reload the assignments without asking which document posted; the table reads this pane's
// own task, so a post from elsewhere merely repeats the same display.
constexpr const char *kRefreshResources[] = {"ChangeResourcesCount", "GTVAssignedTask", "ChangeResource"};
// After these only the amounts and dates are shown again, through showValues(); the name, notes
// and tables stay as they are.
constexpr const char *kRefreshAmounts[] = {"ReloadAllInGanttView", "RefreshAssignment"};

QColor named(const char *name)
{
    return ControlPainting::namedColor(name);
}

// Both roles are set because labels and radio buttons draw with WindowText, while editable fields
// draw with Text.
void setTextColour(QWidget *widget, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget->setPalette(palette);
}

// The lambda is generic so that textByKind() can settle the type of the task on which the accessor
// is called.
QString completionText(TaskProtocolMTG *task)
{
    return textByKind(task, [](auto *t) { return t->completedStringValue(); });
}

QString costText(TaskProtocolMTG *task)
{
    return textByKind(task, [](auto *t) { return t->taskCostStringValue(); });
}

} // namespace

// The order matters: localizable() and isNoSelectTask() use controls that buildView() creates. The
// last call puts the controls in the state that m_taskID asks for.
TaskInspectorController::TaskInspectorController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TaskInspector"));
    for (const VLColor &colour : AppColors::defaultTaskColors())
        m_colors.append(colour);
    for (const VLColor &colour : AppColors::defaultTaskBorderColors())
        m_colorsBorder.append(colour);
    buildView();
    localizable();
    m_colorWell->setDelegate(this);
    m_colorWell->setEnabled(true);
    isNoSelectTask();
}

// The child widgets outlive this body, being deleted by the QWidget destructor, so their links
// back to the pane are cut here while both sides still exist. Otherwise a picker or the colour
// well could call into a half-destroyed object.
TaskInspectorController::~TaskInspectorController()
{
    removeNotifications();
    m_datePickerStartDate->setDelegate(nullptr);
    m_datePickerEndDate->setDelegate(nullptr);
    m_colorWell->setDelegate(nullptr);
    m_colorWell->clearTarget();
    removeObservers();
}

// ---- building ----

void TaskInspectorController::buildView()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    m_settingsScrollView = new QScrollArea(this);
    m_settingsScrollView->setFrameShape(QFrame::NoFrame);
    m_settingsScrollView->setWidgetResizable(true);
    m_settingsScrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *body = new FlippedView;
    body->setAutoFillBackground(false);
    m_settingsScrollView->viewport()->setAutoFillBackground(false);
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 4, 0, 8);
    bodyLayout->setSpacing(2);
    // QScrollArea wants the layout in place before it is given the widget. From here on it owns
    // the body and deletes it.
    m_settingsScrollView->setWidget(body);
    outer->addWidget(m_settingsScrollView, 1);
    // Placed below the scroll area and not inside it, so a message stays in view however far the
    // sections are scrolled.
    m_messageLabel = new QLabel(this);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setContentsMargins(10, 4, 10, 6);
    m_messageLabel->setFont(AppFonts::SFProTextLight12());
    m_messageLabel->hide();
    outer->addWidget(m_messageLabel);

    // Takes the member pointer by reference, fills it and returns the label, so that a caption can
    // be created within the addWidget() call. The label has no parent until the layout adopts it.
    auto caption = [this](QLabel *&label) {
        label = new QLabel;
        label->setFont(AppFonts::SFProTextLight13());
        return label;
    };
    // Both grids reserve the same 86 pixels for the captions, so the fields of Task Info and
    // Scheduling start at the same place.
    auto grid = [](QWidget *content) {
        auto *layout = new QGridLayout(content);
        layout->setContentsMargins(10, 4, 10, 8);
        layout->setHorizontalSpacing(8);
        layout->setVerticalSpacing(6);
        layout->setColumnMinimumWidth(0, 86);
        layout->setColumnStretch(1, 1);
        return layout;
    };

    // Task Info: name, kind, completion, cost, bar colour and notes.
    auto *info = new QWidget;
    QGridLayout *infoLayout = grid(info);
    m_textFieldTaskName = new ValidationTextField;
    m_textFieldTaskName->setObjectName(QStringLiteral("textFieldTaskName"));
    m_segmentViewTaskType = new TQSegmentView;
    m_segmentViewTaskType->setFixedHeight(24);
    m_textFieldCompletion = new VLTextField;
    m_textFieldTaskCost = new VLTextField;
    m_colorWell = new DFColorWell;
    m_colorWell->setFixedSize(44, 22);
    m_textViewTaskNote = new VLPlainTextView;
    m_textViewTaskNote->setFrameShape(QFrame::NoFrame);
    m_textViewTaskNote->viewport()->setAutoFillBackground(false);
    m_textViewTaskNote->setFont(AppFonts::SFProTextLight13());
    auto *noteBox = new NoteScrollView;
    noteBox->setDocumentView(m_textViewTaskNote);
    noteBox->setFixedHeight(84);
    infoLayout->addWidget(m_textFieldTaskName, 0, 0, 1, 2);
    infoLayout->addWidget(m_segmentViewTaskType, 1, 0, 1, 2);
    infoLayout->addWidget(caption(m_labelCompletion), 2, 0);
    infoLayout->addWidget(m_textFieldCompletion, 2, 1);
    infoLayout->addWidget(caption(m_labelTaskCost), 3, 0);
    infoLayout->addWidget(m_textFieldTaskCost, 3, 1);
    infoLayout->addWidget(caption(m_labelBarColor), 4, 0);
    infoLayout->addWidget(m_colorWell, 4, 1, Qt::AlignLeft);
    infoLayout->addWidget(caption(m_labelNote), 5, 0, 1, 2);
    infoLayout->addWidget(noteBox, 6, 0, 1, 2);

    // Scheduling: effort, duration, dates and the fixed type.
    auto *scheduling = new QWidget;
    QGridLayout *schedulingLayout = grid(scheduling);
    m_textFieldEffort = new TextFieldClicked;
    m_textFieldDuration = new TextFieldClicked;
    m_datePickerStartDate = new TFDatePicker;
    m_datePickerEndDate = new TFDatePicker;
    m_radioFixedEffort = new QRadioButton;
    m_radioFixedDuration = new QRadioButton;
    // The group makes the two buttons exclusive although they sit in a nested layout. Its numbers,
    // 0 for effort and 1 for duration, match the values of fixedTaskType() and the arguments of
    // fixedTypeClicked().
    auto *fixedType = new QButtonGroup(this);
    fixedType->addButton(m_radioFixedEffort, 0);
    fixedType->addButton(m_radioFixedDuration, 1);
    schedulingLayout->addWidget(caption(m_labelEffort), 0, 0);
    schedulingLayout->addWidget(m_textFieldEffort, 0, 1);
    schedulingLayout->addWidget(caption(m_labelDuration), 1, 0);
    schedulingLayout->addWidget(m_textFieldDuration, 1, 1);
    schedulingLayout->addWidget(caption(m_labelStartDate), 2, 0);
    schedulingLayout->addWidget(m_datePickerStartDate, 2, 1);
    schedulingLayout->addWidget(caption(m_labelEndDate), 3, 0);
    schedulingLayout->addWidget(m_datePickerEndDate, 3, 1);
    schedulingLayout->addWidget(caption(m_labelOptions), 4, 0, Qt::AlignTop);
    auto *radios = new QVBoxLayout;
    radios->setSpacing(4);
    radios->addWidget(m_radioFixedEffort);
    radios->addWidget(m_radioFixedDuration);
    schedulingLayout->addLayout(radios, 4, 1);

    // The flag tells the two relation tables apart: true lists predecessors, false lists
    // successors.
    m_tablePrerequisites = new TaskRelationTable(this, true);
    m_tableDependents = new TaskRelationTable(this, false);
    m_tableAssignments = new TaskAssignmentTable(this);

    // Indexed by the section constant, not by the position in kSections, so the order here must
    // follow the values of those constants.
    QWidget *contents[] = {info, scheduling, m_tablePrerequisites, m_tableDependents, m_tableAssignments};
    for (const SectionEntry &entry : kSections) {
        auto *section = new ExpandedView(QString(), body);
        section->setContentView(contents[entry.section]);
        section->blockSetKey(QString::fromLatin1(entry.key));
        m_sections.insert(entry.section, section);
        bodyLayout->addWidget(section);
    }
    bodyLayout->addStretch(1);

    // The caption of the notes is left out on purpose of colouring: labelsText() greys these eight
    // when there is no task, while the notes caption keeps its normal colour.
    m_captions = {m_labelEffort,  m_labelEndDate,   m_labelOptions,   m_labelBarColor,
                  m_labelTaskCost, m_labelDuration, m_labelStartDate, m_labelCompletion};
    // Reads m_sections, so it can be used only after the loop above has filled it. The cast gives
    // the list below one common element type.
    auto header = [this](int section) { return static_cast<QWidget *>(m_sections.value(section)->labelHeaderTitle()); };
    // What showTaskControls() switches on and off as a whole. The colour well is not among them;
    // it is handled apart, because it stays usable while several items are selected.
    m_noTaskControls = {header(TaskInfoSection),
                        header(SchedulingSection),
                        m_labelEffort,
                        m_labelDuration,
                        m_labelCompletion,
                        m_labelTaskCost,
                        m_labelBarColor,
                        m_labelStartDate,
                        m_labelEndDate,
                        header(PrerequisitesSection),
                        m_textFieldTaskName,
                        m_segmentViewTaskType,
                        m_textFieldEffort,
                        m_textFieldDuration,
                        m_textFieldCompletion,
                        m_textFieldTaskCost,
                        m_datePickerStartDate,
                        m_datePickerEndDate,
                        m_tablePrerequisites->comboBox(),
                        m_tableDependents->comboBox(),
                        header(AssignmentsSection),
                        header(DependentsSection),
                        m_labelOptions,
                        m_tableAssignments->comboBox(),
                        m_radioFixedEffort,
                        m_radioFixedDuration};

    // Wiring: the end of each edit, the checks while typing, the steps of Up and Down.
    m_textFieldTaskName->setVtfDelegate(this);
    m_textFieldCompletion->setVtfDelegate(this);
    m_textFieldTaskCost->setVtfDelegate(this);
    // textEdited is emitted for a person's typing only, not for setText(), so filling the field
    // from the model does not count as the start of an edit.
    connect(m_textFieldTaskName, &QLineEdit::textEdited, this, [this] { nameDidBeginEditing(); });
    // Qt emits editingFinished on Return and also when the field loses the focus, so an
    // end-of-edit handler can run with nothing changed.
    connect(m_textFieldTaskName, &QLineEdit::editingFinished, this, [this] { nameDidEndEditing(); });
    connect(m_textFieldCompletion, &QLineEdit::editingFinished, this, [this] { completionDidEndEditing(); });
    connect(m_textFieldTaskCost, &QLineEdit::editingFinished, this, [this] { costDidEndEditing(); });
    // The argument tells the two amounts apart: false for the duration, true for the effort.
    connect(m_textFieldDuration, &QLineEdit::editingFinished, this, [this] { amountDidEndEditing(false); });
    connect(m_textFieldEffort, &QLineEdit::editingFinished, this, [this] { amountDidEndEditing(true); });
    // Connected to clicked and not to toggled: setChecked() in getAndShowInfo() emits toggled too,
    // and merely showing a task would then act as a choice.
    connect(m_radioFixedEffort, &QRadioButton::clicked, this, [this] { fixedTypeClicked(0); });
    connect(m_radioFixedDuration, &QRadioButton::clicked, this, [this] { fixedTypeClicked(1); });
    for (QWidget *field : {static_cast<QWidget *>(m_textFieldTaskName), static_cast<QWidget *>(m_textFieldCompletion),
                           static_cast<QWidget *>(m_textFieldTaskCost), static_cast<QWidget *>(m_textFieldDuration),
                           static_cast<QWidget *>(m_textFieldEffort), static_cast<QWidget *>(m_textViewTaskNote)})
        field->installEventFilter(this);
    m_segmentViewTaskType->setSelectBlock([this](int index) { changeKind(index); });
    m_segmentViewTaskType->installEventFilter(this);
    m_datePickerStartDate->setDelegate(this);
    m_datePickerEndDate->setDelegate(this);
    // The picker is captured by value, as the loop variable is gone by the time a date is refused.
    // The message then appears beside the picker in which the date was typed.
    for (TFDatePicker *picker : {m_datePickerStartDate, m_datePickerEndDate}) {
        connect(picker, &TFDatePicker::typedDateRefused, this, [this, picker](const QString &reason) {
            say(picker, TQLocalized::string(QStringLiteral("%1; nothing was changed.")).arg(reason));
        });
    }
    m_colorWell->setTarget(this, [this](DFColorWell *well) { colorWellAction(well); });
}

void TaskInspectorController::localizable()
{
    for (const SectionEntry &entry : kSections)
        m_sections.value(entry.section)->labelHeaderTitle()->setText(
            TQLocalized::string(QString::fromLatin1(entry.title)));
    QList<TQSegmentViewItem> items;
    for (const auto &kind : kKinds)
        items.append(TQSegmentViewItem(TQLocalized::string(QString::fromLatin1(kind.title))));
    m_segmentViewTaskType->setItems(items);
    m_segmentViewTaskType->setTitleFont(AppFonts::SFProTextLight13());
    m_textFieldTaskName->setPlaceholderText(TQLocalized::string(QStringLiteral("Task Name")));
    const struct
    {
        QLabel *label;
        const char *text;
    } captions[] = {{m_labelEffort, "Effort"},         {m_labelDuration, "Duration"},
                    {m_labelCompletion, "Completed"},  {m_labelTaskCost, "Task Cost"},
                    {m_labelBarColor, "Bar Color"},    {m_labelStartDate, "Start Date"},
                    {m_labelEndDate, "End Date"},      {m_labelOptions, "Options"},
                    {m_labelNote, "Notes"}};
    for (const auto &entry : captions)
        entry.label->setText(TQLocalized::string(QString::fromLatin1(entry.text)));
    m_radioFixedEffort->setText(TQLocalized::string(QStringLiteral("Fixed Effort")));
    m_radioFixedDuration->setText(TQLocalized::string(QStringLiteral("Fixed Duration")));
    for (QRadioButton *radio : {m_radioFixedEffort, m_radioFixedDuration}) {
        radio->setFont(AppFonts::SFProTextLight13());
        setTextColour(radio, named("ControlViewType1FontColor"));
    }
    for (QLabel *label : m_captions)
        setTextColour(label, named("ControlViewType1FontColor"));
    // Set separately because this label is not in m_captions.
    setTextColour(m_labelNote, named("ControlViewType1FontColor"));
}

// ---- the shown task ----

VLDocument *TaskInspectorController::document() const
{
    // A pane inside a document window follows that window; the detached document answers only when
    // no window services are found.
    if (const WindowServices *window = WindowServices::of(this))
        return window->document();
    return m_detachedDocument;
}

TaskProtocolMTG *TaskInspectorController::selectedTask() const
{
    // Looked up anew on each call, so no pointer can go stale. The result is null for a negative
    // identifier and also when the task has left the model while m_taskID still names it, so
    // callers must test it.
    return m_taskID < 0 ? nullptr : CellSupport::taskOf(document(), m_taskID);
}

void TaskInspectorController::setTaskID(qint64 taskID)
{
    Project *project = CellSupport::projectOf(document());
    const TaskProtocolMTG *task = taskID >= 0 && project ? project->taskFromID(taskID) : nullptr;
    const bool known = task != nullptr;
    // The task already shown refreshes nothing. Identifiers are reused (an add after an undone add
    // gets the removed task's), so it is the object that must be the same; a hidden pane shows
    // afresh when it appears.
    if (known && taskID == m_taskID && (!m_shown || observes(task)))
        return;
    // What was typed for the task shown so far is kept before another is shown.
    nameDidEndEditing();
    m_datePickerStartDate->finishTyping();
    m_datePickerEndDate->finishTyping();
    saveNote();
    // Must come before m_taskID changes: removeObservers() finds the observed object through
    // selectedTask(). With the new identifier already set it would see another task and leave the
    // old one's registrations behind.
    removeObservers();
    // An identifier unknown to the project is stored as -1, so it leads to the same state as no
    // selection.
    m_taskID = known ? taskID : -1;
    m_lastMessage.clear();
    m_messageLabel->hide();
    // Switches the controls as a whole; getAndShowInfo() further down then restricts them to what
    // the task's kind allows. In the other order that restriction would be lost.
    isNoSelectTask();
    addObservers();
    // The tables are emptied here because with no task selected getAndShowInfo() returns without
    // touching them, and the rows of the previous task would remain.
    m_tablePrerequisites->clear();
    m_tableDependents->clear();
    m_tableAssignments->clear();
    getAndShowInfo();
    reloadRelationsData();
}

// More than a query: each call also resets the controls. It goes by the identifier alone, so a
// task that was deleted while shown still counts as selected here; getAndShowInfo() deals with
// that case.
bool TaskInspectorController::isNoSelectTask()
{
    showTaskControls(m_taskID != -1);
    return m_taskID == -1;
}

void TaskInspectorController::showTaskControls(bool task)
{
    // Remembered so that getAndShowInfo() can tell when a task has come back, for example through
    // undo, and the controls must be switched on again.
    m_showsTaskControls = task;
    if (!task) {
        m_textViewTaskNote->setPlainText(QString());
        m_textViewTaskNote->setReadOnly(true);
        for (QWidget *control : std::as_const(m_noTaskControls))
            control->setEnabled(false);
        VLDocument *document = this->document();
        if (!document) {
            m_colorWell->setEnabled(true);
        } else if (ProjectOrganizer *organizer = document->editingOrganizer();
                   organizer->selectedTaskID().size() >= 2) {
            // With two or more items selected no single task is shown, yet the well stays usable
            // and starts from the colour of the first one.
            m_colorWell->setEnabled(true);
            if (const TaskProtocolMTG *first = organizer->firstSelectTask())
                showColor(first->color());
        }
        // Emptied here because reloadTextField() does nothing without a task and would leave the
        // old amounts standing.
        for (QLineEdit *field : {static_cast<QLineEdit *>(m_textFieldTaskName),
                                 static_cast<QLineEdit *>(m_textFieldEffort),
                                 static_cast<QLineEdit *>(m_textFieldDuration),
                                 static_cast<QLineEdit *>(m_textFieldTaskCost),
                                 static_cast<QLineEdit *>(m_textFieldCompletion)})
            CellSupport::setShownText(field, QString());
        labelsText(m_captions, false);
        return;
    }
    m_textViewTaskNote->setReadOnly(false);
    // This also enables controls that the kind forbids, such as a group's cost field, so
    // applyKindDisplay() has to run afterwards.
    for (QWidget *control : std::as_const(m_noTaskControls))
        control->setEnabled(true);
    labelsText(m_captions, true);
}

// Changes the colour only; whether the matching field accepts input is decided where this is
// called.
void TaskInspectorController::labelsText(const QList<QLabel *> &labels, bool enabled)
{
    const QColor colour = named(enabled ? "ControlViewType1FontColor" : "ControlViewType1FontDisableColor");
    for (QLabel *label : labels)
        setTextColour(label, colour);
}

void TaskInspectorController::showColor(const QColor &color)
{
    // Only a person's choice reaches the action: the target is away while the model's colour is shown.
    m_colorWell->clearTarget();
    m_colorWell->setColor(VLColor::fromQColor(color));
    m_colorWell->setTarget(this, [this](DFColorWell *well) { colorWellAction(well); });
}

// The full refresh, apart from the relations, which callers reload themselves. It copes with a
// task that has vanished, one that has returned and one whose object was replaced under the same
// identifier.
void TaskInspectorController::getAndShowInfo()
{
    TaskProtocolMTG *task = selectedTask();
    if (!task) {
        if (m_taskID != -1) {
            // Deleted or undone: nothing left to show or edit until the selection moves, or a step of
            // undo brings the task back.
            showTaskControls(false);
            m_tablePrerequisites->clear();
            m_tableDependents->clear();
            m_tableAssignments->clear();
        }
        // The pickers show the project's dates, not those of the item shown last.
        dateInfo();
        return;
    }
    if (!m_showsTaskControls)
        showTaskControls(true);
    // An undo, a redo or a change of kind put another object in the task's place: observe that one.
    if (!observes(task))
        addObservers();
    CellSupport::setShownText(m_textFieldTaskName, task->title());
    // The text is left alone only when the person is in the notes and they already match the
    // model, since setPlainText() would send the cursor back to the start. The document is then
    // marked unmodified, as its text came from the model.
    if (!m_textViewTaskNote->hasFocus() || m_textViewTaskNote->toPlainText() != task->notes()) {
        m_textViewTaskNote->setPlainText(task->notes());
        m_textViewTaskNote->document()->setModified(false);
    }
    // A colour never set shows as the palette's default, which the bar is drawn in.
    showColor(task->color());
    applyKindDisplay(task);
    dateInfo();
    reloadResourceData();
    // Both calls are needed because an exclusive group refuses to uncheck its checked button.
    // Going from type 0 to type 1, the first call has no effect, and the second checks the
    // duration button and thereby releases the effort button.
    m_radioFixedEffort->setChecked(task->fixedTaskType() == 0);
    m_radioFixedDuration->setChecked(task->fixedTaskType() == 1);
}

void TaskInspectorController::applyKindDisplay(TaskProtocolMTG *task)
{
    Project *project = CellSupport::projectOf(document());
    const bool forward = !project || project->direction() == kDirectionForward;
    const int kind = task->taskType();
    // Translates the model's kind code into a segment: a milestone selects index 1, its row in
    // kKinds. A kind not listed there leaves the selection as it was.
    for (int index = 0; index < int(std::size(kKinds)); ++index) {
        if (kKinds[index].kind == kind)
            m_segmentViewTaskType->setSelectedIndex(index);
    }
    const bool ordinary = kind == kTaskKind;
    const bool group = kind == kGroupKind;
    // Three levels: an ordinary task allows all four amounts, a milestone only completion and
    // cost, a group none of them.
    m_textFieldEffort->setEnabled(ordinary);
    m_textFieldDuration->setEnabled(ordinary);
    m_textFieldCompletion->setEnabled(!group);
    m_textFieldTaskCost->setEnabled(!group);
    if (group) {
        m_tableAssignments->comboBox()->setEnabled(false);
        // A group can be turned into another kind only while it has no children.
        m_segmentViewTaskType->setEnabled(task->children().isEmpty());
        labelsText({m_labelEffort, m_labelTaskCost, m_labelDuration, m_labelCompletion}, false);
    }
    // Only the date at the project's anchored side can be edited: the start when the project runs
    // forward, the end otherwise. Without a project it counts as forward.
    m_datePickerStartDate->setEnabled(forward);
    m_datePickerEndDate->setEnabled(!forward);
    labelsText({m_labelStartDate}, forward);
    labelsText({m_labelEndDate}, !forward);
    reloadTextField();
}

void TaskInspectorController::dateInfo()
{
    VLDocument *document = this->document();
    Project *project = CellSupport::projectOf(document);
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    const TaskProtocolMTG *task = selectedTask();
    // Filling the pickers must not pass for an edit, so the flag is lowered and the delegates are
    // detached until both dates are in place. The last three lines undo this, and an early return
    // between them would leave the pickers without a delegate.
    m_isChangeDate = false;
    m_datePickerStartDate->setDelegate(nullptr);
    m_datePickerEndDate->setDelegate(nullptr);
    // The elements are bits combined with OR: year, month and day are shown in either case, hour
    // and minute only when the project settings use the time of day.
    const unsigned elements = YearMonthDayDatePickerElementFlag
                              | (settings && settings->timeOfDay() ? HourMinuteDatePickerElementFlag : 0u);
    m_datePickerStartDate->setDatePickerElements(elements);
    m_datePickerEndDate->setDatePickerElements(elements);
    // A task without a start date falls back on the start of the project. The end date has no such
    // fallback for a task; the project's end is used only when no task is shown.
    OptionalDate start = task ? task->startDate() : std::nullopt;
    if (!start && project)
        start = project->startDate();
    // With no task the end picker has the project's end to show: a picker keeps what it showed when
    // given no date.
    const OptionalDate end = task ? task->endDate() : project ? project->endDate() : std::nullopt;
    // The pickers step and pick within the dates a task can be placed on, and where it stands now. A
    // picker holding a date being typed keeps the person's text.
    const auto [earliest, latest] = DateGanttTableCell::placeableRange(document);
    const struct
    {
        TFDatePicker *picker;
        OptionalDate date;
    } shown[] = {{m_datePickerStartDate, start}, {m_datePickerEndDate, end}};
    for (const auto &[picker, date] : shown) {
        if (!picker->isTyping())
            picker->showDateWithin(date, earliest, latest);
    }
    m_datePickerStartDate->setDelegate(this);
    m_datePickerEndDate->setDelegate(this);
    m_isChangeDate = true;
}

// The light refresh for changes of amounts or dates. It leaves the name, notes, kind and tables
// alone, which matters because observers may call it several times for one edit.
void TaskInspectorController::showValues()
{
    reloadTextField();
    dateInfo();
}

void TaskInspectorController::reloadTextField()
{
    TaskProtocolMTG *task = selectedTask();
    if (!task)
        return;
    // A field being typed into keeps the person's text.
    auto show = [](QLineEdit *field, const QString &text) {
        // Focus alone does not hold back an update: a focused field whose text is unchanged is
        // refreshed as well, and only text that a person has altered is kept.
        if (!field->hasFocus() || CellSupport::textUnchanged(field))
            CellSupport::setShownText(field, text);
    };
    show(m_textFieldDuration, textByKind(task, [](auto *t) { return t->durationStringValue(); }));
    show(m_textFieldEffort, textByKind(task, [](auto *t) { return t->effortStringValue(); }));
    show(m_textFieldCompletion, completionText(task));
    show(m_textFieldTaskCost, costText(task));
}

void TaskInspectorController::reloadRelationsData()
{
    m_tablePrerequisites->reload();
    m_tableDependents->reload();
}

// A re-dating pass announces every relation it passed through, thousands on a large plan: only those
// of the task shown (or listed in its tables) change what the tables show.
bool TaskInspectorController::relationConcernsShownTask(const Notification &notification) const
{
    // A post that names no relation may concern any.
    const QList<qint64> relationIDs = notification.identifiers();
    if (relationIDs.isEmpty())
        return true;
    // The shown task lists its own relations, so none needs looking up: one neither there nor in
    // the tables does not concern it. Asked of the posting document: a task of the same number in
    // another document costs a reload at worst.
    VLDocument *posting = notification.document ? notification.document : document();
    // May be null when the posting document has no such task; the tables' own lists still decide
    // then.
    const TaskProtocolMTG *shown = m_taskID < 0 ? nullptr : CellSupport::taskOf(posting, m_taskID);
    const QList<qint64> &prerequisites = m_tablePrerequisites->relationIDs();
    const QList<qint64> &dependents = m_tableDependents->relationIDs();
    // From the back: a pass names the arrows of the item it started from last, and that item is
    // mostly the one shown.
    return std::any_of(relationIDs.crbegin(), relationIDs.crend(), [&](qint64 relationID) {
        // The tables are asked as well as the task because a relation just removed is gone from
        // the task but still listed on screen. If relation 12 was deleted, only the table still
        // contains 12, and that is what brings about the reload.
        return prerequisites.contains(relationID) || dependents.contains(relationID)
            || (shown && shown->relations().contains(relationID));
    });
}

void TaskInspectorController::reloadResourceData()
{
    // One change can arrive here more than once, from the table itself, the task's observer and a
    // notification. Repeats are cheap, since the table only refreshes its texts when the
    // identifiers are the same.
    m_tableAssignments->reload();
}

QList<qint64> TaskInspectorController::assignmentCandidates() const
{
    Project *project = CellSupport::projectOf(document());
    const TaskProtocolMTG *task = selectedTask();
    if (!project || !task)
        return {};
    const QHash<qint64, double> assigned = task->resources();
    QList<qint64> result;
    // Keeps the project's own order of resources: with the order 3, 1, 8 and resource 1 assigned,
    // the result is 3, 8. Identifiers for which the project has no resource are skipped.
    for (qint64 resourceID : project->resourcesOrder()) {
        if (!assigned.contains(resourceID) && project->resourceFromID(resourceID))
            result.append(resourceID);
    }
    return result;
}

QComboBox *TaskInspectorController::comboBoxAssignments() const
{
    return m_tableAssignments->comboBox();
}

void TaskInspectorController::say(QWidget *near, const QString &message)
{
    m_lastMessage = message;
    m_messageLabel->setText(message);
    setTextColour(m_messageLabel, named("ControlViewType1FontColor"));
    m_messageLabel->setVisible(!message.isEmpty());
    // The tip is shown only beside a visible widget, at its lower left corner; the label below the
    // sections carries the message in any case.
    if (near && !message.isEmpty() && near->isVisible())
        QToolTip::showText(near->mapToGlobal(QPoint(0, near->height())), message, near);
}

// ---- lifecycle and observation ----

void TaskInspectorController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Show events can repeat without a hide having been handled, for example when a minimised
    // window is restored. The flag keeps the registrations from being made twice.
    if (m_shown)
        return;
    // Raised before addObservers(), which does nothing while the pane counts as hidden.
    m_shown = true;
    addNotification();
    addObservers();
    getAndShowInfo();
    reloadRelationsData();
    // The kind's rules hold from the first moment: a group's cost field must not act on the group.
    isNoSelectTask();
    // Needed again because isNoSelectTask() has just enabled the controls of the kind along with
    // the rest.
    if (TaskProtocolMTG *task = selectedTask())
        applyKindDisplay(task);
}

void TaskInspectorController::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A minimised window sends a hide event although its widgets still count as visible to Qt; the
    // pane then keeps observing.
    if (!m_shown || isVisible())
        return;
    // While this is false, setTaskID() changes the task without registering observers; the next
    // showEvent() registers them and refills the pane.
    m_shown = false;
    saveNote();
    removeObservers();
    removeNotifications();
}

void TaskInspectorController::addNotification()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    // Unlike the names in kRefreshResources, this one is followed only when it was posted for the
    // pane's own document.
    center.addObserver(this, QStringLiteral("PAssignmentsChange"), [this](const Notification &notification) {
        if (notification.isForDocument(document()))
            reloadResourceData();
    });
    for (const char *name : kRefreshResources)
        center.addObserver(this, QString::fromLatin1(name), [this](const Notification &) { reloadResourceData(); });
    for (const char *name : kRefreshRelations)
        center.addObserver(this, QString::fromLatin1(name), [this](const Notification &) { reloadRelationsData(); });
    // Filtered by relation, since reloading both tables for each relation of a large pass would be
    // slow.
    center.addObserver(this, QStringLiteral("ChangeRelation"), [this](const Notification &notification) {
        if (relationConcernsShownTask(notification))
            reloadRelationsData();
    });
    for (const char *name : kRefreshAmounts)
        center.addObserver(this, QString::fromLatin1(name), [this](const Notification &) { showValues(); });
    // A re-dating pass gathers its items' changes into one post.
    center.addObserver(this, QStringLiteral("ChangeTask"), [this](const Notification &notification) {
        // Task numbers mean something only within one document, so the document is checked before
        // the identifiers. A post without identifiers may concern any task and refreshes the
        // values; one naming 4 and 7 does so only if one of them is shown.
        if (m_taskID < 0 || !notification.isForDocument(document()))
            return;
        const QList<qint64> changed = notification.identifiers();
        if (changed.isEmpty() || changed.contains(m_taskID))
            showValues();
    });
    for (const char *name : kRefreshAll) {
        center.addObserver(this, QString::fromLatin1(name), [this](const Notification &notification) {
            getAndShowInfo();
            // After an undo or redo the relation objects are new, whatever their number.
            if (notification.name == QLatin1String("PDidUndo") || notification.name == QLatin1String("PDidRedo")
                || notification.name == QLatin1String("PDidDeleteTask"))
                reloadRelationsData();
        });
    }
}

void TaskInspectorController::removeNotifications()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Asks about "title" alone, which stands for the other keys because addObservers() registers them
// together. The stored pointer is only compared, not followed, since its object may be gone.
bool TaskInspectorController::observes(const TaskProtocolMTG *task) const
{
    // A new task may be made where a removed one was: the registration tells them apart.
    return task && task == m_observedTask && task->hasSafeObserver(this, QStringLiteral("title"));
}

// Begins by removing the old registrations, so it can be called repeatedly without doubling them.
// The callbacks look the task up again instead of capturing it, and so cannot act on an object
// that was replaced.
void TaskInspectorController::addObservers()
{
    removeObservers();
    TaskProtocolMTG *task = selectedTask();
    VLDocument *document = this->document();
    if (!task || !m_shown)
        return;
    const ObservingOptions options(ObservingOptions::New);
    // A name being edited is not overwritten by a change arriving from another view.
    task->addSafeObserverWithObserver(this, QStringLiteral("title"), options, [this](const ObservedChange &) {
        if (const TaskProtocolMTG *t = selectedTask(); t && !m_nameEditing)
            CellSupport::setShownText(m_textFieldTaskName, t->title());
    });
    task->addSafeObserverWithObserver(this, QStringLiteral("notes"), options, [this](const ObservedChange &) {
        if (const TaskProtocolMTG *t = selectedTask(); t && !m_textViewTaskNote->hasFocus())
            m_textViewTaskNote->setPlainText(t->notes());
    });
    // The amounts and dates hang together (a new duration moves an end): any of them changing shows
    // them all again, whichever view or pass changed it.
    for (const char *key : {"duration", "complited", "effortDone", "effort", "taskCost", "startDate", "endDate"})
        task->addSafeObserverWithObserver(this, QString::fromLatin1(key), options,
                                          [this](const ObservedChange &) { showValues(); });
    task->addSafeObserverWithObserver(this, QStringLiteral("resources"), options,
                                      [this](const ObservedChange &) { reloadResourceData(); });
    task->addSafeObserverWithObserver(this, QStringLiteral("relations"), options,
                                      [this](const ObservedChange &) { reloadRelationsData(); });
    task->addSafeObserverWithObserver(this, QStringLiteral("color"), options, [this](const ObservedChange &) {
        if (const TaskProtocolMTG *t = selectedTask())
            showColor(t->color());
    });
    // Kept for comparison in observes() and removeObservers(); it does not own the task or keep it
    // alive.
    m_observedTask = task;
    if (ProjectSettings *settings = document ? document->projectSettings() : nullptr) {
        settings->addSafeObserverWithObserver(this, QStringLiteral("timeOfDay"), options,
                                              [this](const ObservedChange &) { dateInfo(); });
        m_observedSettings = settings;
    }
}

void TaskInspectorController::removeObservers()
{
    // Only an object still in the model is asked: a replaced one took its registrations with it.
    if (m_observedTask) {
        if (TaskProtocolMTG *task = selectedTask(); task && task == m_observedTask) {
            // The same twelve keys that addObservers() registers. A key added there must be added
            // here, or its callback would outlast the pane's interest in the task.
            for (const char *key : {"title", "notes", "duration", "complited", "effortDone", "effort", "taskCost",
                                    "startDate", "endDate", "resources", "relations", "color"})
                task->removeSafeObserverWithObserver(this, QString::fromLatin1(key));
        }
        m_observedTask = nullptr;
    }
    if (m_observedSettings) {
        VLDocument *document = this->document();
        // The settings are treated like the task: they are asked to let go only if the document
        // still has the very object that was registered with. The stored pointer is cleared either
        // way.
        if (ProjectSettings *settings = document ? document->projectSettings() : nullptr; settings == m_observedSettings)
            settings->removeSafeObserverWithObserver(this, QStringLiteral("timeOfDay"));
        m_observedSettings = nullptr;
    }
}
