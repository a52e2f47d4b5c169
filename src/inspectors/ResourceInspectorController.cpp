/*
 * Shows and edits one resource of the project in the window that holds the pane, and sets which
 * resources have their load displayed. The pane holds no resource pointer, only
 * m_selectedResourceID and the id list m_resourcesIDs, which loadData rebuilds together with the
 * pop-up; selectResource then picks an id and showInfoResource fills the controls from the model.
 * An edit goes the other way: the text is read, stored if it differs, and the field is filled
 * again from the resource before a notification goes out. The list must be loaded before anything
 * is selected, because selectResource ignores an id that is not in it. The observers that bring
 * undo, redo and resource changes back into the pane live from its appearing to its hiding.
 */
#include "inspectors/ResourceInspectorController.h"

#include "chart/pane/GanttScrollViews.h"
#include "chart/pane/GanttSplitViewController.h"
#include "chart/pane/ProjectViewController.h"
#include "chart/load/ResourceLoadView.h"
#include "document/VLDocument.h"
#include "editing/TypedValues.h"
#include "inspectors/InspectorSections.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "model/TextBounds.h"
#include "model/Staff.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/WindowServices.h"
#include "ui/controls/ExpandedView.h"
#include "ui/controls/PopUpButtonCells.h"
#include "ui/controls/SegmentView.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

QString tr_(const char *key)
{
    return TQLocalized::string(QString::fromLatin1(key));
}

// The keystroke filter compares this with QString sizes, so it counts UTF-16 units: a character
// outside the basic plane, such as most emoji, uses up two.
constexpr int kMaxNameLength = int(TextBounds::kName);
// The constructor fills both colour lists to this length and the colour well is told the same
// number of rows, so a row always has an entry in each list.
constexpr int kPaletteSize = 8;

// The largest value each number field takes while typing.
double typingLimit(int tag)
{
    // The limits are inclusive: 9999 passes for the units and 10000 does not. A number field added
    // without a case here gets the limit 0, so the filter would take nothing above zero in it.
    switch (tag) {
    case ResourceInspectorController::UnitsTag:
        return 9999.0;
    case ResourceInspectorController::CostUseTag:
        return 999999999.99;
    case ResourceInspectorController::CostHourTag:
        return 999999.99;
    case ResourceInspectorController::ProductivityTag:
        return 999.0;
    default:
        return 0.0;
    }
}

// Only the text colour role is changed, on a copy of the label's palette that is then set back;
// the other roles stay as they were.
void styleLabel(QLabel *label)
{
    label->setFont(AppFonts::SFProTextLight13());
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, AppColors::color(QStringLiteral("ControlViewType1FontColor")).toQColor());
    label->setPalette(palette);
}

} // namespace

// Builds the controls and their texts but loads no resource. That waits for viewWillAppear, when
// the pane is shown and can find the document through its window.
ResourceInspectorController::ResourceInspectorController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ResourceInspector"));
    const QList<VLColor> fills = AppColors::defaultTaskColors();
    const QList<VLColor> borders = AppColors::defaultTaskBorderColors();
    // value(i) yields a default colour past the end of a shorter palette, so the two lists always
    // end up equally long.
    for (int i = 0; i < kPaletteSize; ++i) {
        m_colors.append(fills.value(i));
        m_colorsBorder.append(borders.value(i));
    }
    buildView();
    localizable();
}

// The child widgets are destroyed by the QWidget base after this body has run. The fields and the
// colour well are therefore cut off from their delegate here, or they could call into an object
// whose own part is already gone.
ResourceInspectorController::~ResourceInspectorController()
{
    removeNotifications();
    for (ValidationTextField *field : fields())
        field->setVtfDelegate(nullptr);
    m_colorWell->setDelegate(nullptr);
}

// Looked up through the window at each call and not stored, so the answer follows the window the
// pane is in; null without one.
VLDocument *ResourceInspectorController::document() const
{
    const WindowServices *window = WindowServices::of(this);
    return window ? window->document() : nullptr;
}

// Ids from 0 up are looked up in the project and -1 stands for no selection. The result can be
// null even with an id set, when the project no longer has that resource, for instance after an
// undo. Methods that change the model call this again afterwards instead of going on with the old
// pointer.
ResourceProtocolGSME *ResourceInspectorController::selectedResource() const
{
    VLDocument *doc = document();
    const Project *project = doc ? doc->project() : nullptr;
    return project && m_selectedResourceID >= 0 ? project->resourceFromID(m_selectedResourceID) : nullptr;
}

// The order matters: buildView gives the field at position i the tag at position i of its own
// array, so a new field has to go to the same place in both.
QList<ValidationTextField *> ResourceInspectorController::fields() const
{
    return {m_textFieldName, m_textFieldUnits, m_textFieldCostUse, m_textFieldCostHour, m_textFieldProductivity};
}

// Creates the three sections from top to bottom, then sets fonts and event filters, and connects
// the controls last. The field delegates are left for viewWillAppear.
void ResourceInspectorController::buildView()
{
    const inspectorsections::Body frame = inspectorsections::makeScrollingBody(this);
    QVBoxLayout *sections = frame.sections;
    // Writes the new section into the member passed by reference and returns the parent for its
    // controls together with the form that takes its rows.
    auto section = [&](ExpandedView *&view) { return inspectorsections::addSection(frame, view); };

    auto [load, loadForm] = section(m_expandedViewResourceLoad);
    auto *allRow = new QWidget(load);
    auto *allLayout = new QHBoxLayout(allRow);
    allLayout->setContentsMargins(0, 0, 0, 0);
    m_radioButtonShowAll = new QRadioButton(allRow);
    m_radioButtonHideAll = new QRadioButton(allRow);
    allLayout->addWidget(m_radioButtonShowAll);
    allLayout->addWidget(m_radioButtonHideAll);
    allLayout->addStretch(1);
    loadForm->addRow(allRow);

    auto [add, addForm] = section(m_expandedViewAddNewResource);
    m_buttonNewResource = new QPushButton(add);
    m_buttonNewResourceFromContacts = new QPushButton(add);
    addForm->addRow(m_buttonNewResource);
    addForm->addRow(m_buttonNewResourceFromContacts);

    auto [info, infoForm] = section(m_expandedViewResourceInfo);
    m_labelResource = new QLabel(info);
    m_popUpButtonResource = new PopUpButton(PopUpButton::CellKind::Arrows, info);
    infoForm->addRow(m_labelResource, m_popUpButtonResource);
    m_segmentViewType = new TQSegmentView(info);
    m_segmentViewType->setMinimumHeight(26);
    infoForm->addRow(m_segmentViewType);
    m_labelName = new QLabel(info);
    m_textFieldName = new ValidationTextField(info);
    infoForm->addRow(m_labelName, m_textFieldName);
    m_labelUnits = new QLabel(info);
    m_textFieldUnits = new ValidationTextField(info);
    infoForm->addRow(m_labelUnits, m_textFieldUnits);
    m_labelCostUse = new QLabel(info);
    m_textFieldCostUse = new ValidationTextField(info);
    infoForm->addRow(m_labelCostUse, m_textFieldCostUse);
    m_labelCostHour = new QLabel(info);
    m_textFieldCostHour = new ValidationTextField(info);
    infoForm->addRow(m_labelCostHour, m_textFieldCostHour);
    m_labelProductivity = new QLabel(info);
    m_textFieldProductivity = new ValidationTextField(info);
    infoForm->addRow(m_labelProductivity, m_textFieldProductivity);
    m_messageLabel = new QLabel(info);
    m_messageLabel->setWordWrap(true);
    m_messageLabel->setFont(AppFonts::SFProTextLight12());
    // Hidden until say has a message, so the empty label takes no row space in the form.
    m_messageLabel->hide();
    infoForm->addRow(m_messageLabel);
    m_labelBarColor = new QLabel(info);
    m_colorWell = new DFColorWell(info);
    m_colorWell->setFixedSize(44, 22);
    infoForm->addRow(m_labelBarColor, m_colorWell);
    m_labelResourceLoad = new QLabel(info);
    auto *showRow = new QWidget(info);
    auto *showLayout = new QHBoxLayout(showRow);
    showLayout->setContentsMargins(0, 0, 0, 0);
    m_radioButtonShow = new QRadioButton(showRow);
    m_radioButtonHide = new QRadioButton(showRow);
    showLayout->addWidget(m_radioButtonShow);
    showLayout->addWidget(m_radioButtonHide);
    showLayout->addStretch(1);
    infoForm->addRow(m_labelResourceLoad, showRow);
    m_buttonDeleteResource = new QPushButton(info);
    infoForm->addRow(QString(), m_buttonDeleteResource);
    // Takes up the spare height below the last section, so the sections stay together at the top.
    sections->addStretch(1);

    // Each radio button is set by the pane from the project.
    for (QRadioButton *radio : {m_radioButtonShowAll, m_radioButtonHideAll, m_radioButtonShow, m_radioButtonHide})
        radio->setAutoExclusive(false);
    for (QLabel *label : {m_labelName, m_labelUnits, m_labelCostUse, m_labelBarColor, m_labelCostHour, m_labelResource,
                          m_labelProductivity, m_labelResourceLoad})
        styleLabel(label);
    const QFont font = AppFonts::SFProTextLight13();
    for (QWidget *control : std::initializer_list<QWidget *>{
             m_popUpButtonResource, m_radioButtonShowAll, m_radioButtonHideAll, m_radioButtonShow, m_radioButtonHide,
             m_buttonNewResource, m_buttonNewResourceFromContacts, m_buttonDeleteResource})
        control->setFont(font);

    // The positions carry meaning: index 0 is staff and index 1 is material, both in changeKind
    // and in showInfoResource. Reordering the items means changing both methods.
    QList<TQSegmentViewItem> kinds{TQSegmentViewItem(tr_("Staff")), TQSegmentViewItem(tr_("Material"))};
    m_segmentViewType->setTitleFont(font);
    m_segmentViewType->setItems(kinds);
    m_segmentViewType->setSelectBlock([this](int index) { changeKind(index); });
    // Lets eventFilter see the control's resizes, at which it sets the items again.
    m_segmentViewType->installEventFilter(this);

    // Runs parallel to fields(); the loop below pairs the two by index.
    const int tags[] = {NameTag, UnitsTag, CostUseTag, CostHourTag, ProductivityTag};
    const QList<ValidationTextField *> all = fields();
    for (int i = 0; i < all.size(); ++i) {
        ValidationTextField *field = all.at(i);
        field->setFont(font);
        // textFieldShouldChangeTextInRange reads this property back to find the field's limit in
        // typingLimit.
        field->setProperty("tag", tags[i]);
        field->installEventFilter(this);
        // QLineEdit emits editingFinished on Return as well as on a loss of focus, so one edit can
        // arrive twice; the handler tells them apart by the field's modified flag.
        connect(field, &QLineEdit::editingFinished, this, [this, field] { controlTextDidEndEditing(field); });
    }

    m_colorWell->setDelegate(this);
    m_colorWell->setEnabled(true);
    m_colorWell->setTarget(this, [this](DFColorWell *) { colorWellAction(); });

    // activated comes from a choice made by the user and not from setCurrentIndex, so selecting a
    // resource in code does not come back through this slot.
    connect(m_popUpButtonResource, &QComboBox::activated, this, &ResourceInspectorController::actionPopUpButtonResource);
    connect(m_buttonNewResource, &QPushButton::clicked, this, &ResourceInspectorController::actionButtonNewResource);
    connect(m_buttonDeleteResource, &QPushButton::clicked, this, &ResourceInspectorController::actionButtonDelete);
    // clicked is not emitted by setChecked. The pane can therefore show the project's state on the
    // radio buttons without running the commands behind them.
    connect(m_radioButtonShow, &QRadioButton::clicked, this, &ResourceInspectorController::actionRadioButtonShow);
    connect(m_radioButtonHide, &QRadioButton::clicked, this, &ResourceInspectorController::actionRadioButtonHide);
    connect(m_radioButtonShowAll, &QRadioButton::clicked, this, &ResourceInspectorController::actionRadioButtonShowAll);
    connect(m_radioButtonHideAll, &QRadioButton::clicked, this, &ResourceInspectorController::actionRadioButtonHideAll);
    // The window is looked up when the button is pressed. The callback receives the id of the
    // imported resource and hands it to importResource, which shows it.
    connect(m_buttonNewResourceFromContacts, &QPushButton::clicked, this, [this] {
        if (WindowServices *window = WindowServices::of(this))
            window->showContactsImport(m_buttonNewResourceFromContacts,
                                       [this](qint64 resourceID) { importResource(resourceID); });
    });
}

// Sets the texts of the headers, labels and buttons. The two segment titles are not among them:
// they belong to the items that buildView sets.
void ResourceInspectorController::localizable()
{
    m_expandedViewResourceLoad->labelHeaderTitle()->setText(tr_("Resources Load"));
    m_expandedViewAddNewResource->labelHeaderTitle()->setText(tr_("Add new resource"));
    m_expandedViewResourceInfo->labelHeaderTitle()->setText(tr_("Resource info"));
    m_labelResource->setText(tr_("Resource"));
    m_labelName->setText(tr_("Name"));
    m_labelUnits->setText(tr_("Units"));
    m_labelCostUse->setText(tr_("Cost/Use"));
    m_labelCostHour->setText(tr_("Cost/Hour"));
    m_labelProductivity->setText(tr_("Productivity"));
    m_labelBarColor->setText(tr_("Color"));
    m_labelResourceLoad->setText(tr_("Resource Load"));
    m_radioButtonShowAll->setText(tr_("Show All"));
    m_radioButtonHideAll->setText(tr_("Hide all"));
    m_radioButtonShow->setText(tr_("Show"));
    m_radioButtonHide->setText(tr_("Hide"));
    m_buttonDeleteResource->setText(tr_("Delete"));
    m_buttonNewResource->setText(tr_("New Resource"));
    m_buttonNewResourceFromContacts->setText(tr_("New Resource from Contacts"));
}

// ---- colour well rows ----

int ResourceInspectorController::numberOfRowsInColorWell(DFColorWell *)
{
    return kPaletteSize;
}

// Fill and border are looked up by the same row, so row 3 pairs the fourth fill with the fourth
// border. A row outside the list gives a default colour.
VLColor ResourceInspectorController::colorWell(DFColorWell *, int row)
{
    return m_colors.value(row);
}

VLColor ResourceInspectorController::colorBorderWell(DFColorWell *, int row)
{
    return m_colorsBorder.value(row);
}

// ---- appearing ----

void ResourceInspectorController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A show event also arrives when a minimised window comes back. The flag is cleared only by a
    // real hide, so such a return neither registers the observers again nor resets the selection.
    if (!m_shown) {
        m_shown = true;
        viewWillAppear();
    }
}

void ResourceInspectorController::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A spontaneous hide comes from the window system, as when the window is minimised. The pane
    // then still counts as shown and goes on following the document.
    if (event->spontaneous())
        return;
    m_shown = false;
    // A hidden pane does not follow the document. Nothing is lost by that, since viewWillAppear
    // loads the list afresh at the next showing.
    removeNotifications();
}

// The order counts: loadData fills the id list that startValue and showSelectResource read. Each
// appearing selects the first resource again, whatever was selected before the pane was hidden.
void ResourceInspectorController::viewWillAppear()
{
    addNotification();
    for (ValidationTextField *field : fields())
        field->setVtfDelegate(this);
    m_expandedViewResourceLoad->blockSetKey(QStringLiteral("ShowSectionResourceLoad"));
    m_expandedViewAddNewResource->blockSetKey(QStringLiteral("ShowSectionAddNewResource"));
    m_expandedViewResourceInfo->blockSetKey(QStringLiteral("ShowSectionResourceInfo"));
    loadData();
    startValue();
    showSelectResource();
    m_segmentViewType->setEnabled(true);
    for (QWidget *control : std::initializer_list<QWidget *>{m_radioButtonShowAll, m_radioButtonHideAll,
                                                             m_radioButtonShow, m_radioButtonHide, m_buttonNewResource,
                                                             m_buttonDeleteResource, m_colorWell})
        control->setEnabled(true);
    // This opens the units, cost per hour and productivity fields even for a material, undoing
    // what showInfoResource had just set. isNoResource then closes the fields again if the list is
    // empty, and applyKindRule, which has to come last, closes those three for a material.
    for (ValidationTextField *field : fields())
        field->setEnabled(true);
    isNoResource();
    if (selectedResource())
        applyKindRule();
}

// The three notifications share one handler, which asks for the document at the time of delivery
// and skips notifications for another one. Called once per showing, paired with
// removeNotifications by m_shown.
void ResourceInspectorController::addNotification()
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const char *name : {"PDidUndo", "PDidRedo", "ChangeResource"})
        center.addObserver(this, QString::fromLatin1(name), [this](const Notification &notification) {
            if (notification.isForDocument(document()))
                reload();
        });
}

void ResourceInspectorController::removeNotifications()
{
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

// The document goes along as the notification's object, or null when withObject is false; the
// value part stays empty in both cases.
void ResourceInspectorController::post(const QString &name, bool withObject) const
{
    NotificationCenter::defaultCenter().postNotification(name, QVariant(), withObject ? document() : nullptr);
}

// ---- the list and the shown resource ----

void ResourceInspectorController::loadData()
{
    // Rebuilds the pop-up and m_resourcesIDs side by side, so item n of the one is always the id
    // at n of the other. The selection is left to the caller, which has to call selectResource for
    // the pop-up to show it again.
    VLDocument *doc = document();
    const Project *project = doc ? doc->project() : nullptr;
    {
        // Clearing the box and adding the first item both move its current index; the blocker
        // keeps those signals from going out while the two lists are half built.
        const QSignalBlocker blocker(m_popUpButtonResource);
        m_popUpButtonResource->clear();
        m_resourcesIDs.clear();
        if (project) {
            for (qint64 id : project->resourcesOrder()) {
                const ResourceProtocolGSME *resource = project->resourceFromID(id);
                // An id without a resource is left out of both lists, or the positions would drift
                // apart. With the order 4, 7, 9 and no resource 7, the ids become 4, 9 and item 1
                // stands for 9.
                if (!resource)
                    continue;
                m_resourcesIDs.append(id);
                m_popUpButtonResource->addItem(resource->title());
            }
        }
    }
    // Posted once the list is complete and the box's signals are open again, at each load, even if
    // the list came out the same.
    post(QStringLiteral("PAssignmentsChange"));
}

void ResourceInspectorController::reload()
{
    loadData();
    VLDocument *doc = document();
    const Project *project = doc ? doc->project() : nullptr;
    // A selection that is still in the project is kept. If it is gone, the last resource takes its
    // place: with 3, 5, 8 and 5 selected, an undo that removes 5 leaves 8 selected. With an empty
    // list the selection becomes -1, for which selectResource does nothing.
    if (m_selectedResourceID >= 0 && (!project || !project->resourceFromID(m_selectedResourceID)))
        m_selectedResourceID = m_resourcesIDs.isEmpty() ? -1 : m_resourcesIDs.last();
    selectResource(m_selectedResourceID);
}

// An id that is not in the loaded list changes nothing, neither the selection nor the controls.
// After the project's list has changed, loadData therefore has to run first.
void ResourceInspectorController::selectResource(qint64 resourceID)
{
    const qsizetype item = m_resourcesIDs.indexOf(resourceID);
    if (item < 0)
        return;
    m_selectedResourceID = resourceID;
    {
        const QSignalBlocker blocker(m_popUpButtonResource);
        m_popUpButtonResource->setCurrentIndex(int(item));
    }
    showInfoResource();
}

void ResourceInspectorController::startValue()
{
    isNoResource();
    showAllResourceStatus();
}

// Enables or disables the controls that need a resource, and returns true when there is none. It
// looks at the list alone, not at the kind of the resource, so with a material selected
// applyKindRule must follow to close its three fields again.
bool ResourceInspectorController::isNoResource()
{
    const bool empty = m_resourcesIDs.isEmpty();
    for (ValidationTextField *field : fields())
        field->setEnabled(!empty);
    for (QWidget *control : std::initializer_list<QWidget *>{m_colorWell, m_buttonDeleteResource, m_radioButtonShow,
                                                             m_radioButtonHide})
        control->setEnabled(!empty);
    // From here selectedResource returns null, which stops the handlers that change a resource.
    if (empty)
        m_selectedResourceID = -1;
    return empty;
}

void ResourceInspectorController::showAllResourceStatus()
{
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    // The two buttons are set from counts and can both be off: with 2 of 5 resources shown neither
    // is checked. With no resources at all, or no project, the count is 0 and Hide All is checked.
    const qsizetype shown = project ? project->showingResources().size() : 0;
    m_radioButtonHideAll->setChecked(shown == 0);
    m_radioButtonShowAll->setChecked(shown != 0 && shown == m_resourcesIDs.size());
}

// With an empty list nothing is selected, and the -1 set by isNoResource stays.
void ResourceInspectorController::showSelectResource()
{
    if (!m_resourcesIDs.isEmpty())
        selectResource(m_resourcesIDs.first());
}

void ResourceInspectorController::actionPopUpButtonResource(int index)
{
    // What was said of the last resource's fields goes with it.
    say(nullptr, QString());
    if (index >= 0 && index < m_resourcesIDs.size())
        selectResource(m_resourcesIDs.at(index));
}

void ResourceInspectorController::fillField(ValidationTextField *field, const QString &text)
{
    field->setStringValue(text);
}

void ResourceInspectorController::showInfoResource()
{
    ResourceProtocolGSME *resource = selectedResource();
    if (!resource)
        return;
    // Filling the fields can end an edit. While this flag is set controlTextDidEndEditing returns
    // at once, so a value on its way from the model to a field is not stored back. There is no
    // return before the flag is cleared below.
    m_showingResource = true;
    fillField(m_textFieldName, resource->title());
    fillField(m_textFieldUnits, resource->unitStringValue());
    fillField(m_textFieldCostUse, resource->costToUseStringValue());
    // The productivity exists only on the staff class, so the cast both tells the kind and gives
    // access to it.
    if (auto *staff = dynamic_cast<ResourceProtocolGSE *>(resource)) {
        m_segmentViewType->setSelectedIndex(0);
        fillField(m_textFieldProductivity, staff->productivityStringValue());
        fillField(m_textFieldCostHour, resource->costPerHourStringValue());
    } else {
        m_segmentViewType->setSelectedIndex(1);
        // A material is shown with 0 for productivity and cost per hour; these are fixed texts,
        // not read from the resource, and applyKindRule closes both fields.
        fillField(m_textFieldProductivity, QStringLiteral("0"));
        fillField(m_textFieldCostHour, QStringLiteral("0"));
    }
    applyKindRule();
    resourceLoadStatus(resource->uniqueID());
    m_showingResource = false;
}

// Name and cost per use stay open for both kinds. Without a selected resource the three fields are
// closed as well.
void ResourceInspectorController::applyKindRule()
{
    const ResourceProtocolGSME *resource = selectedResource();
    const bool work = resource && resource->isStaff();
    for (ValidationTextField *field : {m_textFieldUnits, m_textFieldCostHour, m_textFieldProductivity})
        field->setEnabled(work);
}

// The colour is taken from the selected resource and the Show and Hide state from the id passed
// in, so callers pass the id of the selection. Without a project, Hide is checked.
void ResourceInspectorController::resourceLoadStatus(qint64 resourceID)
{
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    if (const ResourceProtocolGSME *resource = selectedResource()) {
        // Showing the model's colour is not a pick.
        m_colorWell->clearTarget();
        m_colorWell->setColor(VLColor::fromQColor(resource->color()));
        // The target is set again only after the colour, so that colorWellAction runs for later
        // picks and not for this one.
        m_colorWell->setTarget(this, [this](DFColorWell *) { colorWellAction(); });
    }
    const bool shown = project && project->showingResources().contains(resourceID);
    m_radioButtonShow->setChecked(shown);
    m_radioButtonHide->setChecked(!shown);
}

// ---- the keystroke filter and reading numbers ----

bool ResourceInspectorController::textFieldShouldChangeTextInRange(ValidationTextField *field, int location,
                                                                   int length, const QString &replacement)
{
    // Judges a change before it takes effect: the text from location on, length characters long,
    // would give way to the replacement. Returning false refuses the change.
    const QString current = field->acceptedText();
    if (location < 0 || length < 0 || location + length > current.size())
        return false;
    const int tag = field->property("tag").toInt();
    // A name is limited in length only. Replacing 3 selected characters by 5 adds 2, so the
    // selection counts as free space.
    if (field == m_textFieldName)
        return current.size() - length + replacement.size() <= kMaxNameLength;
    if (!fields().contains(field))
        return true;
    QString proposed = current;
    proposed.replace(location, length, replacement);
    // A decimal comma is as good as a point: the fields read what the outline's cells read.
    if (!replacement.isEmpty() && !replacement.front().isDigit()
        && !TypedValues::isTypedDecimalSeparator(replacement.front()))
        return false;
    // Counted in the whole proposed text, so a second separator is refused wherever it is put in.
    if (TypedValues::typedDecimalSeparators(proposed) > 1)
        return false;
    // The limit is tested on the number that would result, not on the key. In the units field a
    // further 9 after 999 gives 9999 and is taken; one more would give 99999 and is refused.
    // Deleting passes this test too, since an empty replacement only skips the check of its first
    // character.
    return TypedValues::leadingTypedNumber(proposed) <= typingLimit(tag);
}

// Reads a number with or without a percent sign, either the plain one or the locale's. For " 50 %
// " the steps give "50 %", "50 " and then "50". An empty text, or a percent sign alone, reads as
// 0. A negative or unreadable text returns false and leaves value untouched.
bool ResourceInspectorController::readNumber(const QString &text, double &value)
{
    QString typed = text.trimmed();
    const QString percent = DateLib::locale().percent();
    if (typed.endsWith(QLatin1Char('%')))
        typed.chop(1);
    else if (!percent.isEmpty() && typed.endsWith(percent))
        typed.chop(percent.size());
    typed = typed.trimmed();
    if (typed.isEmpty()) {
        value = 0.0;
        return true;
    }
    const std::optional<double> read = TypedValues::readTypedNumber(typed);
    if (!read || *read < 0.0)
        return false;
    value = *read;
    return true;
}

// The counterpart of readNumber for the two cost fields: no percent sign is stripped, and the text
// goes through readCostText. Empty reads as 0, and a negative amount is refused.
bool ResourceInspectorController::readAmount(const QString &text, double &value)
{
    const QString typed = text.trimmed();
    if (typed.isEmpty()) {
        value = 0.0;
        return true;
    }
    const std::optional<double> read = TypedValues::readCostText(typed);
    if (!read || *read < 0.0)
        return false;
    // Cut before it is handed back, so the caller compares and stores the same value.
    value = TypedValues::cutToHundredths(*read);
    return true;
}

// ---- field edits ----

void ResourceInspectorController::controlTextDidEndEditing(ValidationTextField *field)
{
    ResourceProtocolGSME *resource = selectedResource();
    // Qt ends an edit at every loss of focus; only an edit the user made counts (an undo's reload
    // that takes the focus must not store the field's text again).
    if (!resource || m_showingResource || !field->isModified())
        return;
    // Cleared before any other step, so a second editingFinished for the same edit, such as the
    // loss of focus after Return, stops at the test above.
    field->setModified(false);
    const qint64 id = resource->uniqueID();
    if (field == m_textFieldName) {
        // The rename's step is taken when the edit ends, not at the first keystroke: a command given
        // while the name is typed keeps its own step.
        const QString name = m_textFieldName->text();
        if (name != resource->title()) {
            // Goes out while the resource still has its old title, and its counterpart after the
            // new one is set; the three lines must keep this order. A name that did not change
            // posts neither.
            post(QStringLiteral("UndoManagerAddProjectToBuffer"));
            resource->setTitle(name);
            post(QStringLiteral("UndoManagerMoveBufferProjectToList"));
        }
        // Reloading brings the new title into the pop-up but leaves the box at its first item, so
        // the resource is selected again by the id saved above.
        loadData();
        selectResource(id);
        touchstrip::assignmentsChanged(document());
        post(QStringLiteral("RTName"));
        return;
    }
    double value = 0.0;
    const bool amount = field == m_textFieldCostUse || field == m_textFieldCostHour;
    bool read = amount ? readAmount(field->text(), value) : readNumber(field->text(), value);
    // What does not read, or what the resource would hold as another value, changes nothing and is told.
    const QString typed = field->text().trimmed();
    const QString unchanged = tr_("%1; nothing was changed.");
    if (!read) {
        say(field, unchanged.arg((amount ? tr_("“%1” is not an amount") : tr_("“%1” is not a number")).arg(typed)));
    } else if (field == m_textFieldProductivity && std::round(value) < 1.0) {
        // The value is rounded before the test: 0.4 becomes 0 and is refused, 0.5 becomes 1 and is
        // taken. An empty field reads as 0 and is refused too. Clearing read makes the branch
        // below skip the store and only put the old value back.
        read = false;
        say(field, unchanged.arg(tr_("A productivity lies between 1 and 999 %, not %1").arg(typed)));
    } else {
        say(nullptr, QString());
    }
    if (field == m_textFieldUnits) {
        // Start and stop are posted even if nothing is stored, so they stay paired.
        post(QStringLiteral("StartLoadingCycle"), false);
        // Units are kept whole: 37.5 is stored as 38. The rounded value is also the one compared,
        // so 38.2 typed over 38 stores nothing.
        if (read && std::round(value) != resource->unit())
            resource->unit(std::round(value));
        post(QStringLiteral("StopLoadingCycle"), false);
        // Runs after a refused entry as well, which puts the stored value back in place of the
        // typed text. The resource is looked up again by its id, so the text comes from the object
        // the project holds now.
        if ((resource = selectedResource()))
            fillField(m_textFieldUnits, resource->unitStringValue());
        post(QStringLiteral("RTUnits"));
    } else if (field == m_textFieldCostUse) {
        // No rounding here, since readAmount has already cut the amount; an amount equal to the
        // stored one is not stored again.
        if (read && value != resource->costToUse())
            resource->costToUse(value);
        if ((resource = selectedResource()))
            fillField(m_textFieldCostUse, resource->costToUseStringValue());
        post(QStringLiteral("RTCostUse"), false);
    } else if (field == m_textFieldCostHour) {
        if (read && value != resource->costPerHour())
            resource->costPerHour(value);
        if ((resource = selectedResource()))
            fillField(m_textFieldCostHour, resource->costPerHourStringValue());
        post(QStringLiteral("RTCostHour"), false);
    } else if (field == m_textFieldProductivity) {
        // Checked before StartLoadingCycle is posted, because a return after it would leave the
        // start without its stop.
        auto *staff = dynamic_cast<ResourceProtocolGSE *>(resource);
        if (!staff)
            return;
        post(QStringLiteral("StartLoadingCycle"), false);
        if (read && std::round(value) != staff->productivity())
            staff->productivity(std::round(value));
        post(QStringLiteral("StopLoadingCycle"), false);
        if (auto *present = dynamic_cast<ResourceProtocolGSE *>(selectedResource()))
            fillField(m_textFieldProductivity, present->productivityStringValue());
        post(QStringLiteral("RTProductivity"));
    }
}

// Shows a message under the fields and, if near is given and visible, also as a tooltip. Calling
// it with null and an empty text takes the last message away and hides the label.
void ResourceInspectorController::say(QWidget *near, const QString &message)
{
    m_lastMessage = message;
    m_messageLabel->setText(message);
    m_messageLabel->setVisible(!message.isEmpty());
    // The point lies at the field's lower left corner: for a field 22 pixels high it is (0, 22) in
    // the field's own coordinates, then mapped to the screen.
    if (near && !message.isEmpty() && near->isVisible())
        QToolTip::showText(near->mapToGlobal(QPoint(0, near->height())), message, near);
}

// Returns whether the key is used up, not whether a value changed: the name field and a missing
// resource give true without doing anything. A step starts from the value the resource holds, not
// from the text in the field, and the field is then filled from the result.
bool ResourceInspectorController::stepField(ValidationTextField *field, bool up)
{
    if (!fields().contains(field))
        return false;
    ResourceProtocolGSME *resource = selectedResource();
    if (field == m_textFieldName || !resource)
        return true;
    if (field == m_textFieldUnits) {
        post(QStringLiteral("StartLoadingCycle"), false);
        up ? resource->addUnits(1.0) : resource->minusUnits(1.0);
        post(QStringLiteral("StopLoadingCycle"), false);
        if ((resource = selectedResource()))
            fillField(m_textFieldUnits, resource->unitStringValue());
        post(QStringLiteral("RTUnits"));
    } else if (field == m_textFieldCostUse) {
        up ? resource->addCostUse(1.0) : resource->minusCostUse(1.0);
        if ((resource = selectedResource()))
            fillField(m_textFieldCostUse, resource->costToUseStringValue());
        post(QStringLiteral("RTCostUse"), false);
    } else if (field == m_textFieldCostHour) {
        up ? resource->addCostHour(1.0) : resource->minusCostHour(1.0);
        if ((resource = selectedResource()))
            fillField(m_textFieldCostHour, resource->costPerHourStringValue());
        post(QStringLiteral("RTCostHour"), false);
    } else if (field == m_textFieldProductivity) {
        auto *staff = dynamic_cast<ResourceProtocolGSE *>(resource);
        // True again, so that the arrow is used up although a resource that is not staff has no
        // productivity to step.
        if (!staff)
            return true;
        post(QStringLiteral("StartLoadingCycle"), false);
        up ? staff->addEfficiency(1.0) : staff->minusEfficiency(1.0);
        if (auto *present = dynamic_cast<ResourceProtocolGSE *>(selectedResource()))
            fillField(m_textFieldProductivity, present->productivityStringValue());
        post(QStringLiteral("StopLoadingCycle"), false);
        post(QStringLiteral("RTProductivity"));
    }
    return true;
}

bool ResourceInspectorController::eventFilter(QObject *watched, QEvent *event)
{
    // The segments are laid out over the control's width when they are set: again at each new width.
    if (watched == m_segmentViewType && event->type() == QEvent::Resize)
        m_segmentViewType->setItems(m_segmentViewType->items());
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *field = qobject_cast<ValidationTextField *>(watched);
        // Only plain arrows are taken; with Shift, Ctrl or another modifier the event goes on to
        // its usual handling.
        if (field && key->modifiers() == Qt::NoModifier && (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            // The field keeps the arrows: the window's Move Up and Move Down are for the views.
            if (event->type() == QEvent::ShortcutOverride) {
                // Qt sends ShortcutOverride before it looks for a matching shortcut. Accepting it
                // makes Qt deliver the key as an ordinary KeyPress, which comes through this
                // filter a second time and does the step.
                event->accept();
                return true;
            }
            return stepField(field, key->key() == Qt::Key_Up);
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Index 1 makes the resource a material and any other index makes it staff. Without a resource or
// a project nothing happens.
void ResourceInspectorController::changeKind(int index)
{
    ResourceProtocolGSME *resource = selectedResource();
    VLDocument *doc = document();
    if (!resource || !doc || !doc->project())
        return;
    // Posted before transformResource, while the project still holds the resource in its former
    // kind.
    post(QStringLiteral("UndoManagerAddChanges"));
    doc->project()->transformResource(resource->uniqueID(),
                                      index == 1 ? ResourceProtocolGSME::kMaterialResource
                                                 : ResourceProtocolGSME::kWorkResource);
    // Finds the resource anew through the selected id. The pointer fetched at the top is not used
    // again after the change of kind.
    showInfoResource();
    post(QStringLiteral("RTType"));
}

void ResourceInspectorController::colorWellAction()
{
    ResourceProtocolGSME *resource = selectedResource();
    const VLColor picked = m_colorWell->color();
    if (!resource || !picked.isValid())
        return;
    // A colour equal to the present one is not stored again, though RTColor is posted either way.
    // An invalid pick has already returned above.
    if (!(VLColor::fromQColor(resource->color()) == picked))
        resource->color(picked.toQColor());
    post(QStringLiteral("RTColor"));
}

// ---- commands ----

void ResourceInspectorController::showAddedResource(qint64 resourceID)
{
    // The new id has to be in the list before it can be selected. isNoResource then opens the
    // controls, which were closed if this is the first resource, and applyKindRule follows because
    // isNoResource opens fields that a material does not use.
    loadData();
    selectResource(resourceID);
    isNoResource();
    if (selectedResource())
        applyKindRule();
    touchstrip::assignmentsChanged(document());
}

void ResourceInspectorController::actionButtonNewResource()
{
    VLDocument *doc = document();
    if (!doc || !doc->project())
        return;
    // Posted before addResource, so receivers are told while the project is still without the new
    // resource.
    post(QStringLiteral("UndoManagerAddChanges"));
    showAddedResource(doc->project()->addResource());
}

// Adds nothing to the project itself: it only loads the list and selects the id that the contacts
// import hands back.
void ResourceInspectorController::importResource(qint64 resourceID)
{
    showAddedResource(resourceID);
}

void ResourceInspectorController::actionButtonDelete()
{
    VLDocument *doc = document();
    const int index = m_popUpButtonResource->currentIndex();
    // The position in the pop-up is used as an index into the id list, so it is checked against
    // both ends; an empty box reports -1.
    if (!doc || !doc->project() || m_resourcesIDs.isEmpty() || index < 0 || index >= m_resourcesIDs.size())
        return;
    post(QStringLiteral("UndoManagerAddChanges"));
    doc->project()->removeResource(m_resourcesIDs.at(index));
    loadData();
    if (!m_resourcesIDs.isEmpty()) {
        // The resource that moves up into the gap is selected, or the one before it if the last
        // was deleted. From 3, 5, 8, deleting 5 leaves 3, 8 and position 1 selects 8; deleting 8
        // leaves 3, 5 and position 2 falls back to 1, which is 5.
        const int next = index < m_resourcesIDs.size() ? index : index - 1;
        selectResource(m_resourcesIDs.at(std::max(0, next)));
    } else {
        m_selectedResourceID = -1;
    }
    isNoResource();
    if (selectedResource())
        applyKindRule();
    touchstrip::assignmentsChanged(document());
}

// The one way by which the four Show and Hide commands alter the list of shown resources. Without
// a project the change is not run and nothing is posted.
void ResourceInspectorController::changeShownList(const std::function<void(QList<qint64> &)> &change)
{
    VLDocument *doc = document();
    Project *project = doc ? doc->project() : nullptr;
    if (!project)
        return;
    // The function gets the project's own list by reference and edits it in place, so nothing has
    // to be written back.
    change(project->showingResources());
    // Saved with the document, though no undo step is taken.
    doc->updateChangeCount(VLDocument::kChangeDone);
    post(QStringLiteral("ReloadAllResourceView"));
}

// Run by the four commands after the shown list has changed. It walks from the document's window
// down to the row organizer of the resource view, and ends quietly if one of the links is missing.
void ResourceInspectorController::resizeHeader()
{
    VLDocument *doc = document();
    WindowServices *window = WindowServices::of(doc);
    GanttSplitViewController *split = window ? window->ganttSplitViewController() : nullptr;
    ProjectViewController *pane = split ? split->projectViewController() : nullptr;
    GanttHeaderScrollView *header = pane ? pane->headerScrollView() : nullptr;
    ResourceScrollView *view = header ? header->resourceView() : nullptr;
    if (view && view->rowOrganizer())
        view->rowOrganizer()->resetParentHeadersFrames();
}

void ResourceInspectorController::actionRadioButtonShow()
{
    // The buttons are not exclusive, so a click on a button that is already checked would uncheck
    // it. Setting both here keeps exactly one of the pair checked.
    m_radioButtonShow->setChecked(true);
    m_radioButtonHide->setChecked(false);
    const qint64 id = m_selectedResourceID;
    if (!selectedResource())
        return;
    // An id is added only once. showAllResourceStatus compares the length of this list with the
    // number of resources, and a duplicate would spoil that count.
    changeShownList([id](QList<qint64> &shown) {
        if (!shown.contains(id))
            shown.append(id);
    });
    // Showing one resource can complete the set: with 2 of 3 shown, adding the third checks Show
    // All.
    showAllResourceStatus();
    post(QStringLiteral("RTLoadChange"));
    resizeHeader();
}

void ResourceInspectorController::actionRadioButtonHide()
{
    m_radioButtonHide->setChecked(true);
    m_radioButtonShow->setChecked(false);
    const qint64 id = m_selectedResourceID;
    if (!selectedResource())
        return;
    // If the id is not in the list this leaves it unchanged, but the document is still marked as
    // changed.
    changeShownList([id](QList<qint64> &shown) { shown.removeAll(id); });
    showAllResourceStatus();
    post(QStringLiteral("RTLoadChange"));
    resizeHeader();
}

void ResourceInspectorController::actionRadioButtonShowAll()
{
    m_radioButtonShowAll->setChecked(true);
    m_radioButtonHideAll->setChecked(false);
    const QList<qint64> ids = m_resourcesIDs;
    // Only missing ids are appended, so those already shown keep their places: 5 shown and the ids
    // 3, 5, 8 give 5, 3, 8.
    changeShownList([&ids](QList<qint64> &shown) {
        for (qint64 id : ids)
            if (!shown.contains(id))
                shown.append(id);
    });
    // The selected resource's own Show and Hide buttons depend on the same list and have to be set
    // again.
    resourceLoadStatus(m_selectedResourceID);
    post(QStringLiteral("RTLoadChange"));
    resizeHeader();
}

void ResourceInspectorController::actionRadioButtonHideAll()
{
    m_radioButtonHideAll->setChecked(true);
    m_radioButtonShowAll->setChecked(false);
    // Empties the whole list instead of removing the ids of the pop-up one by one, so the selected
    // resource's Hide button is checked in the next step.
    changeShownList([](QList<qint64> &shown) { shown.clear(); });
    resourceLoadStatus(m_selectedResourceID);
    post(QStringLiteral("RTLoadChange"));
    resizeHeader();
}
