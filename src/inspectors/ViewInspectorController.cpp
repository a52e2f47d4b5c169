/*
 * Builds the inspector's four sections (filter, baseline, bar labels, critical path) and keeps
 * their controls in step with the document of the window they sit in. Each appearance registers
 * the observers, refills the pop-ups and selects the stored values; hiding the inspector drops the
 * observers again. A user's choice goes the other way: it is written to the project, its settings
 * or the baseline display, and filter, baseline and critical path changes are then announced by
 * notification. Item positions carry meaning throughout, so the pop-ups, m_resourceKeys and
 * m_baselines have to be filled in matching order.
 */
#include "inspectors/ViewInspectorController.h"

#include "document/BaselineDisplay.h"
#include "document/VLDocument.h"
#include "document/WorkWithFileSystem.h"
#include "editing/TaskFilterCodes.h"
#include "inspectors/InspectorSections.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "model/CriticalPaths.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/WindowServices.h"
#include "ui/controls/ExpandedView.h"
#include "ui/controls/PopUpButtonCells.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

QString tr_(const char *key)
{
    return TQLocalized::string(QString::fromLatin1(key));
}

// The code that choosing each filter kind sets at once: the first value of the kind.
qint64 firstCodeOfKind(int kind)
{
    switch (kind) {
    case ViewInspectorController::ByResource:
        return taskfilter::kAssigned;
    case ViewInspectorController::ByStatus:
        return taskfilter::kNotStarted;
    case ViewInspectorController::ByType:
        return taskfilter::kTasks;
    default:
        return taskfilter::kNone;
    }
}

// Prefix items 0, 1, 2 store 0, 1, 3: the outline position (2) is not offered.
constexpr quint64 kPrefixCodes[] = {0, 1, 3};

} // namespace

ViewInspectorController::ViewInspectorController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ViewInspector"));
    // The widgets have to exist before localizable(), which sets text on them without testing for
    // null. The pop-ups stay empty until the inspector is first shown.
    buildView();
    localizable();
}

ViewInspectorController::~ViewInspectorController()
{
    // The registered handlers capture this object, so they are withdrawn before it goes away.
    removeNotifications();
    removeObservers();
}

// Looked up through the window at every use and not kept, so the inspector follows whatever
// document its window has. The result is null while no window services are found, which is why the
// callers test it before they reach for the project or settings.
VLDocument *ViewInspectorController::document() const
{
    const WindowServices *window = WindowServices::of(this);
    return window ? window->document() : nullptr;
}

void ViewInspectorController::buildView()
{
    const inspectorsections::Body frame = inspectorsections::makeScrollingBody(this);
    QVBoxLayout *sections = frame.sections;
    // Creates one section, stores its view in the given member and returns the content widget with
    // its form layout, which the structured bindings below take apart. The content widget becomes
    // the parent of the section's controls.
    auto section = [&](ExpandedView *&view) { return inspectorsections::addSection(frame, view); };
    auto popUp = [](QWidget *content, const char *name) {
        auto *button = new PopUpButton(PopUpButton::CellKind::Arrows, content);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };

    auto [filter, filterForm] = section(m_expandedViewFilter);
    m_labelFilterBy = new QLabel(filter);
    m_popUpButtonFilterBy = popUp(filter, "popUpButtonFilterBy");
    filterForm->addRow(m_labelFilterBy, m_popUpButtonFilterBy);
    m_labelOption = new QLabel(filter);
    m_popUpButtonFilter = popUp(filter, "popUpButtonFilter");
    filterForm->addRow(m_labelOption, m_popUpButtonFilter);

    auto [baseline, baselineForm] = section(m_expandedViewBaseline);
    m_labelBaseline = new QLabel(baseline);
    m_popUpButtonBaseline = popUp(baseline, "popUpButtonBaseline");
    baselineForm->addRow(m_labelBaseline, m_popUpButtonBaseline);
    m_buttonDeleteBaseline = new QPushButton(baseline);
    baselineForm->addRow(QString(), m_buttonDeleteBaseline);

    auto [labels, labelsForm] = section(m_expandedViewGanttBarLabels);
    m_labelTaskPrefix = new QLabel(labels);
    m_popUpButtonTaskPrefix = popUp(labels, "popUpButtonTaskPrefix");
    labelsForm->addRow(m_labelTaskPrefix, m_popUpButtonTaskPrefix);
    m_labelLeftLabel = new QLabel(labels);
    m_popUpButtonLeftLabel = popUp(labels, "popUpButtonLeftLabel");
    labelsForm->addRow(m_labelLeftLabel, m_popUpButtonLeftLabel);
    m_labelRightLabel = new QLabel(labels);
    m_popUpButtonRightLabel = popUp(labels, "popUpButtonRightLabel");
    labelsForm->addRow(m_labelRightLabel, m_popUpButtonRightLabel);

    auto [critical, criticalForm] = section(m_expandedViewCriticalPath);
    m_checkBoxShowCriticalPath = new QCheckBox(critical);
    m_checkBoxShowCriticalPath->setLayoutDirection(Qt::RightToLeft);
    criticalForm->addRow(m_checkBoxShowCriticalPath);
    // The stretch takes up the spare height below the last section, so the sections stay together
    // at the top.
    sections->addStretch(1);

    const QFont font = AppFonts::SFProTextLight13();
    const QColor textColour = AppColors::color(QStringLiteral("ControlViewType1FontColor")).toQColor();
    for (QLabel *label :
         {m_labelFilterBy, m_labelOption, m_labelBaseline, m_labelTaskPrefix, m_labelLeftLabel, m_labelRightLabel}) {
        label->setFont(font);
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, textColour);
        label->setPalette(palette);
    }
    for (QWidget *control :
         std::initializer_list<QWidget *>{m_popUpButtonFilterBy, m_popUpButtonFilter, m_popUpButtonBaseline,
                                          m_popUpButtonTaskPrefix, m_popUpButtonLeftLabel, m_popUpButtonRightLabel,
                                          m_checkBoxShowCriticalPath, m_buttonDeleteBaseline})
        control->setFont(font);

    // Only the user's choices act: filling and selecting from code stays silent.
    connect(m_popUpButtonFilterBy, &QComboBox::activated, this, &ViewInspectorController::popUpButtonFilterByChange);
    connect(m_popUpButtonFilter, &QComboBox::activated, this, &ViewInspectorController::popUpButtonFilterChange);
    connect(m_popUpButtonBaseline, &QComboBox::activated, this, &ViewInspectorController::popUpButtonBaselineChange);
    connect(m_popUpButtonTaskPrefix, &QComboBox::activated, this,
            &ViewInspectorController::popUpButtonTaskPrefixChange);
    connect(m_popUpButtonLeftLabel, &QComboBox::activated, this, &ViewInspectorController::popUpButtonLeftLabelChange);
    connect(m_popUpButtonRightLabel, &QComboBox::activated, this,
            &ViewInspectorController::popUpButtonRightLabelChange);
    connect(m_buttonDeleteBaseline, &QPushButton::clicked, this, &ViewInspectorController::buttonBaselineDelete);
    // The box shows the model's state, set after each click, never its own toggling.
    m_checkBoxShowCriticalPath->setCheckable(true);
    connect(m_checkBoxShowCriticalPath, &QCheckBox::clicked, this,
            &ViewInspectorController::checkBoxShowCriticalPathChange);
}

// Sets the fixed texts only. The items of the pop-ups are translated in viewWillAppear() and the
// fill methods it calls, so they are renewed at each appearance while these are set once, from the
// constructor.
void ViewInspectorController::localizable()
{
    m_expandedViewFilter->labelHeaderTitle()->setText(tr_("Filter"));
    m_expandedViewBaseline->labelHeaderTitle()->setText(tr_("Baseline"));
    m_expandedViewGanttBarLabels->labelHeaderTitle()->setText(tr_("Gantt Bar Labels"));
    m_expandedViewCriticalPath->labelHeaderTitle()->setText(tr_("Critical Path"));
    m_labelFilterBy->setText(tr_("Filter by"));
    m_labelOption->setText(tr_("Options"));
    m_labelBaseline->setText(tr_("Baseline"));
    m_labelTaskPrefix->setText(tr_("Task Prefix"));
    m_labelLeftLabel->setText(tr_("Left Label"));
    m_labelRightLabel->setText(tr_("Right Label"));
    m_buttonDeleteBaseline->setText(tr_("Delete"));
    m_checkBoxShowCriticalPath->setText(tr_("Show critical path of this project") + QStringLiteral("   "));
}

// ---- appearing ----

void ViewInspectorController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The flag lets one appearance fill the controls once. A minimised window sends a spontaneous
    // hide, which hideEvent() ignores, so m_shown is still true when the window is restored and
    // the show event that follows registers and refills nothing.
    if (!m_shown) {
        m_shown = true;
        viewWillAppear();
    }
}

void ViewInspectorController::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Spontaneous events come from the window system. The inspector still counts as shown then and
    // keeps its observers, so changes made meanwhile still reach its controls.
    if (event->spontaneous())
        return;
    m_shown = false;
    removeObservers();
    removeNotifications();
}

void ViewInspectorController::viewWillAppear()
{
    addObservers();
    addNotification();
    // While this is false, popUpButtonFilterByChange() returns at once, so nothing done during the
    // filling can overwrite the project's stored filter. It has to be true again before the user
    // can choose.
    m_isSetData = false;
    {
        const QSignalBlocker blocker(m_popUpButtonFilterBy);
        m_popUpButtonFilterBy->clear();
        for (const char *title : {"No Filter", "Filter by Resource", "Filter by Status", "Filter by Type"})
            m_popUpButtonFilterBy->addItem(tr_(title));
    }
    // The first call selects the filter kind, the next fills the options for it, which is also
    // what fills them when no filter is set. Refilling resets the option to the first item, so
    // startValue() below calls startValueFilter() again to select the stored one.
    startValueFilter();
    setPopUpButtonFilterArray();
    // setPopUpButtonBaselineArray() rebuilds its list only for a notification of this document.
    // This one is made here and passed directly, without being posted, so no other observer hears
    // of it.
    Notification own;
    own.name = QStringLiteral("PBaselineChange");
    own.document = document();
    setPopUpButtonBaselineArray(own);
    {
        const QSignalBlocker blocker(m_popUpButtonTaskPrefix);
        m_popUpButtonTaskPrefix->clear();
        for (const char *title : {"None", "WBS Number", "ID"})
            m_popUpButtonTaskPrefix->addItem(tr_(title));
    }
    fillLabelPopUp(m_popUpButtonLeftLabel);
    fillLabelPopUp(m_popUpButtonRightLabel);
    startValue();
    m_isSetData = true;
    m_expandedViewFilter->blockSetKey(QStringLiteral("ShowSectionFilter"));
    m_expandedViewBaseline->blockSetKey(QStringLiteral("ShowSectionBaseline"));
    m_expandedViewGanttBarLabels->blockSetKey(QStringLiteral("ShowSectionGanttBarLabels"));
    m_expandedViewCriticalPath->blockSetKey(QStringLiteral("ShowSectionCriticalPath"));
    // Has to come after the filling: setPopUpButtonFilterArray() enables the options pop-up for
    // every kind but "No Filter", and view mode 1 has to switch it off again.
    updateEnabledControls();
}

// The position of each item is the code stored in the settings, 0 for "None" to 8 for "Task Cost".
// Inserting or moving an item would therefore change the meaning of stored values, and the limit
// of 8 in startValue() and in the two change handlers depends on this count.
void ViewInspectorController::fillLabelPopUp(PopUpButton *button)
{
    const QSignalBlocker blocker(button);
    button->clear();
    QString assigned = tr_("assigned");
    // The translation is looked up under a lower-case key, so its first letter is raised for the
    // menu. An empty translation has no character to replace.
    if (!assigned.isEmpty())
        assigned[0] = assigned.at(0).toUpper();
    button->addItems({tr_("None"), tr_("Title"), assigned, tr_("Start Date"), tr_("End Date"), tr_("Effort"),
                      tr_("Duration"), tr_("Completed"), tr_("Task Cost")});
}

void ViewInspectorController::addObservers()
{
    // Clears earlier registrations first, so calling this twice does not leave two connections
    // behind.
    removeObservers();
    VLDocument *doc = document();
    WindowServices *window = WindowServices::of(doc);
    if (!window)
        return;
    m_viewModeConnection = window->whenViewModeChanges(this, [this] {
        // Waits for the next turn of the event loop, so the view mode is read after the code that
        // changes it has returned. The timer is bound to this object and does not fire once the
        // inspector is destroyed.
        QTimer::singleShot(0, this, &ViewInspectorController::updateEnabledControls);
    });
    observeCriticalPath();
}

void ViewInspectorController::removeObservers()
{
    disconnect(m_viewModeConnection);
    m_viewModeConnection = {};
    // Deleting the observer leaves every registry it is in.
    delete m_criticalPathObserver;
    m_criticalPathObserver = nullptr;
}

// Run at each appearance, after undo and redo, and after a click, since each of these may find a
// different path object in the settings. The old observer is deleted first, so the box does not go
// on following a path that has been replaced.
void ViewInspectorController::observeCriticalPath()
{
    delete m_criticalPathObserver;
    m_criticalPathObserver = nullptr;
    VLDocument *doc = document();
    ProjectSettings *settings = doc ? doc->projectSettings() : nullptr;
    if (!settings || !settings->criticalPath())
        return;
    // The box follows the path's own state, whichever command, window or undo step switches it.
    m_criticalPathObserver = new QObject(this);
    settings->criticalPath()->addSafeObserverWithObserver(m_criticalPathObserver, QStringLiteral("enabled"),
                                                          ObservingOption::New,
                                                          [this](const ObservedChange &) { showCriticalPathState(); });
    showCriticalPathState();
}

void ViewInspectorController::showCriticalPathState()
{
    VLDocument *doc = document();
    const ProjectSettings *settings = doc ? doc->projectSettings() : nullptr;
    // A missing document, settings or path counts as off. setChecked() does not emit clicked(), so
    // showing the state cannot run checkBoxShowCriticalPathChange() and write it back to the
    // model.
    m_checkBoxShowCriticalPath->setChecked(settings && settings->criticalPath() && settings->criticalPath()->enabled());
}

// The default center is shared by all documents, so the handlers compare the notification's
// document with their own before they act on its content. viewWillAppear() registers them and
// hideEvent() removes them, which keeps one set per appearance.
void ViewInspectorController::addNotification()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.addObserver(this, QStringLiteral("PBaselineChange"),
                       [this](const Notification &n) { setPopUpButtonBaselineArray(n); });
    center.addObserver(this, QStringLiteral("BaselineSelect"), [this](const Notification &n) { selectBaseline(n); });
    // An undo or redo may put other settings in place: the box observes the present ones.
    for (const char *name : {"PDidUndo", "PDidRedo"}) {
        center.addObserver(this, QString::fromLatin1(name), [this](const Notification &n) {
            if (n.isForDocument(document()))
                observeCriticalPath();
        });
    }
}

void ViewInspectorController::removeNotifications()
{
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

// Attaches the present document to the notification, which is what lets receivers tell their own
// document's changes from those of others.
void ViewInspectorController::post(const QString &name, const QVariant &object) const
{
    NotificationCenter::defaultCenter().postNotification(name, object, document());
}

// ---- showing the stored values ----

void ViewInspectorController::startValue()
{
    VLDocument *doc = document();
    const ProjectSettings *settings = doc ? doc->projectSettings() : nullptr;
    if (!settings)
        return;
    // Reverses kPrefixCodes: 1 selects item 1 and 3 selects item 2. Any other value, 0 and 2
    // included, leaves the freshly filled pop-up on its first item, "None".
    const quint64 prefix = settings->leftLabelPrefix();
    if (prefix == 1)
        m_popUpButtonTaskPrefix->setCurrentIndex(1);
    else if (prefix == 3)
        m_popUpButtonTaskPrefix->setCurrentIndex(2);
    startValueFilter();
    // The stored code is the item position. A value above 8 has no item, so the selection is left
    // as it is.
    if (settings->leftLabelInfo() <= 8)
        m_popUpButtonLeftLabel->setCurrentIndex(int(settings->leftLabelInfo()));
    if (settings->rightLabelInfo() <= 8)
        m_popUpButtonRightLabel->setCurrentIndex(int(settings->rightLabelInfo()));
    selectShownBaseline();
    showCriticalPathState();
}

// Turns the single stored filter code back into two selections, the kind and the option within it.
// A code outside both ranges below, such as that of no filter, leaves the pop-ups untouched.
void ViewInspectorController::startValueFilter()
{
    VLDocument *doc = document();
    const Project *project = doc ? doc->project() : nullptr;
    if (!project)
        return;
    const qint64 f = project->filter();
    if (f >= taskfilter::kNotStarted && f <= taskfilter::kGroups) {
        const int kind = f <= taskfilter::kCompleted ? ByStatus : ByType;
        // The options have to belong to the right kind before one is selected. They are rebuilt
        // only when the kind changes.
        if (m_popUpButtonFilterBy->currentIndex() != kind) {
            m_popUpButtonFilterBy->setCurrentIndex(kind);
            setPopUpButtonFilterArray();
        }
        // Relies on the three statuses and the three types being six codes in a row. The fifth
        // code has offset 4, and 4 % 3 = 1 selects "Milestone"; the first has offset 0 and selects
        // "Not started".
        m_popUpButtonFilter->setCurrentIndex(int((f - taskfilter::kNotStarted) % 3));
    } else if (f == taskfilter::kAssigned || f > taskfilter::kUnassignedArgument) {
        if (m_popUpButtonFilterBy->currentIndex() != ByResource) {
            m_popUpButtonFilterBy->setCurrentIndex(ByResource);
            setPopUpButtonFilterArray();
        }
        if (f == taskfilter::kAssigned) {
            m_popUpButtonFilter->setCurrentIndex(0);
        } else if (f % taskfilter::kResourceBase >= taskfilter::kUnassignedArgument) {
            // setPopUpButtonFilterArray() adds "Unassigned" after the resources, so it is the last
            // item however many there are.
            m_popUpButtonFilter->setCurrentIndex(m_popUpButtonFilter->count() - 1);
        } else {
            // A key's position equals its item's position. A resource that is no longer listed
            // gives -1 and leaves the selection alone.
            const qsizetype item = m_resourceKeys.indexOf(f);
            if (item >= 0)
                m_popUpButtonFilter->setCurrentIndex(int(item));
        }
    }
}

// Rebuilds the options for the kind now selected and leaves the first one current. For resources,
// every item added is paired with a code appended to m_resourceKeys: three resources give five
// items and five keys, with "Assigned" at 0 and "Unassigned" at 4. The other kinds leave the keys
// empty, as their codes are computed from the item position.
void ViewInspectorController::setPopUpButtonFilterArray()
{
    const QSignalBlocker blocker(m_popUpButtonFilter);
    m_popUpButtonFilter->clear();
    m_popUpButtonFilter->setEnabled(true);
    m_resourceKeys.clear();
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    switch (m_popUpButtonFilterBy->currentIndex()) {
    case NoFilter:
        m_popUpButtonFilter->addItem(tr_("None"));
        m_popUpButtonFilter->setEnabled(false);
        break;
    case ByResource:
        m_popUpButtonFilter->addItem(tr_("Assigned"));
        m_resourceKeys.append(taskfilter::kAssigned);
        if (project) {
            for (qint64 id : project->resourcesOrder()) {
                const ResourceProtocolGSME *resource = project->resourceFromID(id);
                // An identifier without a resource is skipped before either list grows, which
                // keeps items and keys aligned.
                if (!resource)
                    continue;
                m_popUpButtonFilter->addItem(resource->title());
                m_resourceKeys.append(taskfilter::resourceCode(id));
            }
        }
        m_popUpButtonFilter->addItem(tr_("Unassigned"));
        m_resourceKeys.append(taskfilter::kUnassigned);
        break;
    case ByStatus:
        m_popUpButtonFilter->addItems({tr_("Not started"), tr_("In progress"), tr_("Completed")});
        break;
    case ByType:
        m_popUpButtonFilter->addItems({tr_("Task"), tr_("Milestone"), tr_("Group")});
        break;
    default:
        break;
    }
}

// ---- enabled states ----

void ViewInspectorController::updateEnabledControls()
{
    VLDocument *doc = document();
    const WindowServices *window = WindowServices::of(doc);
    // With no window services the mode counts as not being the diagram, and the controls stay
    // usable.
    const bool diagram = window && window->viewMode() == 1;
    for (QWidget *control : std::initializer_list<QWidget *>{m_buttonDeleteBaseline, m_popUpButtonLeftLabel,
                                                             m_popUpButtonRightLabel, m_popUpButtonTaskPrefix,
                                                             m_popUpButtonFilterBy})
        control->setEnabled(!diagram);
    m_checkBoxShowCriticalPath->setEnabled(true);
    // The options pop-up is handled apart from the loop because outside this mode it depends on
    // the kind: under "No Filter" it holds only "None" and stays disabled.
    if (diagram) {
        m_popUpButtonFilter->setEnabled(false);
        return;
    }
    m_popUpButtonBaseline->setEnabled(!WorkWithFileSystem::baselinesWithDocument(doc).isEmpty());
    if (m_popUpButtonFilterBy->currentIndex() != NoFilter)
        m_popUpButtonFilter->setEnabled(true);
}

// ---- filter choices ----

void ViewInspectorController::popUpButtonFilterByChange(int index)
{
    if (!m_isSetData)
        return;
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    if (project)
        project->filter(firstCodeOfKind(index));
    // The model already holds the first code of the new kind, and the refilled list stands on its
    // first item, so both agree: choosing "Filter by Status" stores the code for "Not started" and
    // shows that item. The notification goes out last, when receivers can read the new filter.
    setPopUpButtonFilterArray();
    post(QStringLiteral("VTFilter"));
}

void ViewInspectorController::popUpButtonFilterChange(int index)
{
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    if (!project || index < 0)
        return;
    switch (m_popUpButtonFilterBy->currentIndex()) {
    case ByResource:
        // The code recorded with the item: the order may have changed since the list was built.
        if (index < m_resourceKeys.size())
            project->filter(m_resourceKeys.at(index));
        break;
    case ByStatus:
        // The bound keeps the result within the three codes of its kind. Item 2 gives the first
        // status code plus 2, which startValueFilter() shows as "Completed".
        project->filter(taskfilter::kNotStarted + qBound(0, index, 2));
        break;
    case ByType:
        project->filter(taskfilter::kTasks + qBound(0, index, 2));
        break;
    default:
        return;
    }
    post(QStringLiteral("VTFilter"));
}

// ---- baselines ----

void ViewInspectorController::setPopUpButtonBaselineArray(const Notification &notification)
{
    VLDocument *doc = document();
    // A notification from another document does not rebuild the list; the selection is only set
    // again from the project. "None" takes item 0, so the baseline at position i of m_baselines is
    // item i + 1, and two baselines make three items.
    if (doc && notification.document == doc) {
        const QSignalBlocker blocker(m_popUpButtonBaseline);
        m_popUpButtonBaseline->clear();
        m_popUpButtonBaseline->addItem(tr_("None"));
        m_baselines = WorkWithFileSystem::baselinesWithDocument(doc);
        m_popUpButtonBaseline->setEnabled(!m_baselines.isEmpty());
        m_popUpButtonBaseline->addItems(m_baselines);
    }
    selectShownBaseline();
}

void ViewInspectorController::selectShownBaseline()
{
    VLDocument *doc = document();
    const Project *project = doc ? doc->project() : nullptr;
    const QSignalBlocker blocker(m_popUpButtonBaseline);
    // findText() returns -1 for a title that is not in the list. The lower bound of 0 on the next
    // line turns that into "None" instead of an empty selection.
    const int item = project && project->base() ? m_popUpButtonBaseline->findText(project->base()->title()) : 0;
    m_popUpButtonBaseline->setCurrentIndex(std::max(0, item));
}

void ViewInspectorController::selectBaseline(const Notification &notification)
{
    VLDocument *doc = document();
    if (!doc || notification.document != doc)
        return;
    bool ok = false;
    // The object is the item position that popUpButtonBaselineChange() posts, with 0 for "None".
    // Anything that is not a number, or is past the end of this list, is ignored.
    const int index = notification.object.toInt(&ok);
    if (ok && index >= 0 && index < m_popUpButtonBaseline->count()) {
        const QSignalBlocker blocker(m_popUpButtonBaseline);
        m_popUpButtonBaseline->setCurrentIndex(index);
    }
}

void ViewInspectorController::alert(const QString &message, const QString &information)
{
    if (AlertPanels *panels = ApplicationServices::panels())
        panels->alert(window(), message, information);
}

void ViewInspectorController::popUpButtonBaselineChange(int index)
{
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    if (!project || index < 0)
        return;
    // Item 0 hides the baseline; item 1 stands for m_baselines.at(0). Both notifications are
    // posted only after the display has really changed, so receivers are not told of a baseline
    // that failed to load or of a hide that did nothing.
    if (index >= 1) {
        if (index - 1 >= m_baselines.size())
            return;
        const QString name = m_baselines.at(index - 1);
        QString reason;
        if (!BaselineDisplay::showBaseline(doc, name, &reason)) {
            // Nothing was loaded: the pickers go back to what is shown.
            selectShownBaseline();
            alert(TQLocalized::string(QStringLiteral("The baseline cannot be shown")), reason);
            return;
        }
    } else if (!BaselineDisplay::hideBaseline(doc)) {
        return;
    }
    post(QStringLiteral("BaselineSelect"), index);
    post(QStringLiteral("VTBaselineSelect"), index);
}

void ViewInspectorController::buttonBaselineDelete()
{
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    const int index = m_popUpButtonBaseline->currentIndex();
    // Item 0 is "None" and names no baseline, so there is nothing to delete for it.
    if (doc && project && index >= 1 && index - 1 < m_baselines.size()) {
        const QString name = m_baselines.at(index - 1);
        // The entry leaves the package for good: no undo brings it back.
        AlertPanels *panels = ApplicationServices::panels();
        if (panels && !panels->confirmDestructive(
                window(), TQLocalized::string(QStringLiteral("Delete the baseline “%1”?")).arg(name),
                TQLocalized::string(QStringLiteral("The baseline is removed from the document. This cannot be undone.")),
                tr_("Delete")))
            return;
        WorkWithFileSystem::deleteBases({name}, doc);
        // A project that shows the deleted baseline lets go of it before the rows are reloaded and
        // the list is rebuilt. selectShownBaseline() then finds no base and selects "None".
        if (project->base() && project->base()->title() == name)
            project->setBase(nullptr);
        post(QStringLiteral("ReloadAllRowsInGanttView"));
        Notification own;
        own.document = doc;
        setPopUpButtonBaselineArray(own);
    }
    post(QStringLiteral("PBaselineChange"));
    post(QStringLiteral("VTBaselineDelete"));
}

// ---- labels, prefix and critical path ----

void ViewInspectorController::popUpButtonTaskPrefixChange(int index)
{
    VLDocument *doc = document();
    // The range test guards the table of three codes. The third item, "ID" at index 2, stores 3,
    // which startValue() maps back to item 2.
    if (doc && doc->projectSettings() && index >= 0 && index < 3)
        doc->projectSettings()->leftLabelPrefix(kPrefixCodes[index]);
}

void ViewInspectorController::popUpButtonLeftLabelChange(int index)
{
    VLDocument *doc = document();
    // Items 1 to 8 are stored as they are and everything else becomes 0, "None". The right label
    // follows the same rule, so one item list serves both.
    if (doc && doc->projectSettings())
        doc->projectSettings()->setLeftLabelInfo(index >= 1 && index <= 8 ? quint64(index) : 0);
}

void ViewInspectorController::popUpButtonRightLabelChange(int index)
{
    VLDocument *doc = document();
    if (doc && doc->projectSettings())
        doc->projectSettings()->setRightLabelInfo(index >= 1 && index <= 8 ? quint64(index) : 0);
}

void ViewInspectorController::checkBoxShowCriticalPathChange()
{
    VLDocument *doc = document();
    const ProjectSettings *settings = doc ? doc->projectSettings() : nullptr;
    // Borrowed from the settings, which the change may replace, so it is not used after
    // setEnabled().
    CriticalPaths *paths = settings ? settings->criticalPath().get() : nullptr;
    // The click asks for what the box now shows, never for the opposite of a state it may not show.
    const bool wanted = m_checkBoxShowCriticalPath->isChecked();
    // A path already in the wanted state is not set again, so no change is announced when nothing
    // changed.
    if (paths && paths->enabled() != wanted) {
        paths->setEnabled(wanted);
        post(QStringLiteral("VTShowCriticalPath"));
    }
    // The settings may have been replaced by the change's snapshot: observe and show the present ones.
    observeCriticalPath();
}
