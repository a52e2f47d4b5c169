/*
 * Shows the project's resources as toggles in a pop-up and turns each toggle into an assignment
 * edit on the last selected task. The button from makeView opens the pop-up; the first opening
 * builds the scroll area, later ones reload the row inside it. loadData fills m_allAssignments and
 * the segments in the same order, so a segment's index is also the index of its resource id.
 * selectedAssignments and segmentAction both rely on that, so loadData has to run before the marks
 * are set. After an edit the marks are read back from the task.
 */
#include "app/touchstrip/TouchBarItemAssignments.h"

#include "app/startup/ShellImages.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"
#include "ui/controls/ControlGeometry.h"
#include "ui/controls/InfoPopover.h"
#include "ui/controls/MultiSelectSegmentView.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>

#include <cmath>

namespace {
constexpr int kStripHeight = 44;
constexpr int kSegmentHeight = 30;
constexpr int kSideMargin = 2;
constexpr qreal kSegmentRoom = 24.0;
// Caps the pop-up, not the row: a wider row scrolls inside it.
constexpr int kMostShownWidth = 640;

void post(const QString &name, VLDocument *document)
{
    NotificationCenter::defaultCenter().postNotification(name, QVariant(), document);
}
} // namespace

TouchBarItemAssignments::TouchBarItemAssignments(const QString &identifier, MainWindowController *controller,
                                               QObject *parent)
    : TouchBarItem(identifier, controller, parent)
{
    setCustomizationLabel(QStringLiteral("Assignments"));
}

TouchBarItemAssignments::~TouchBarItemAssignments()
{
    // If the pop-up takes the scroll area with it, the QPointer reads null and the second delete
    // does nothing.
    delete m_popover.data();
    delete m_scrollView.data();
}

TQMultiSelectSegmentView *TouchBarItemAssignments::segmentController() const
{
    return m_segmentController.data();
}

QScrollArea *TouchBarItemAssignments::scrollView() const
{
    return m_scrollView.data();
}

InfoPopover *TouchBarItemAssignments::popover() const
{
    return m_popover.data();
}

QWidget *TouchBarItemAssignments::touchBarMakeItemForIdentifier(const QString &identifier)
{
    if (identifier != kTaskAssignmentsTouchItems)
        return nullptr;
    // Takes the old content and its segments along, which also clears m_segmentController, so
    // loadData finds no old row to retire.
    delete m_scrollView.data();
    m_scrollView = new QScrollArea;
    m_scrollView->setObjectName(kTaskAssignmentsTouchItems);
    m_scrollView->setFrameShape(QFrame::NoFrame);
    m_scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->resize(60, kStripHeight);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    row->setContentsMargins(kSideMargin, 0, kSideMargin, 0);
    // Has to be in place before loadData, which finds the content through the scroll area and
    // builds no row without it.
    m_scrollView->setWidget(content);
    // The content keeps the fixed size loadData gives it and may be wider than the viewport.
    m_scrollView->setWidgetResizable(false);
    loadData();
    selectedAssignments();
    return m_scrollView;
}

void TouchBarItemAssignments::loadData()
{
    VLDocument *document = this->document();
    Project *project = document ? document->project() : nullptr;
    m_allAssignments = project ? project->resourcesOrder() : QList<qint64>();
    QWidget *content = m_scrollView ? m_scrollView->widget() : nullptr;
    // Later, not now: the old row may be the one whose toggle led here.
    if (m_segmentController) {
        // A hidden widget takes no room in the layout, so the old row makes way at once although
        // it is deleted later.
        m_segmentController->hide();
        m_segmentController->deleteLater();
        m_segmentController = nullptr;
    }
    if (!content)
        return;
    auto *segments = new TQMultiSelectSegmentView(content);
    segments->setObjectName(QStringLiteral("segmentController"));
    QStringList titles;
    qreal width = 0.0;
    const QFontMetricsF metrics(segments->titleFont());
    for (qint64 resourceID : std::as_const(m_allAssignments)) {
        const ResourceProtocolGSME *resource = project->resourceFromID(resourceID);
        // A resource that is not found still gets a segment, with an empty title; skipping it
        // would shift every later segment away from its id.
        titles.append(resource ? resource->title() : QString());
        // Two titles 30.4 and 41.2 wide need 30.4 + 41.2 + 2 * 24 = 119.6 plus two paddings; only
        // the final sum is rounded up.
        width += metrics.horizontalAdvance(titles.last()) + ControlGeometry::kMultiSegmentTitlePadding + kSegmentRoom;
    }
    // Sized to fit its segments before they are laid out over that width.
    segments->setFixedSize(int(std::ceil(width)), kSegmentHeight);
    segments->setItems(titles);
    // Both directions share one handler, which asks the control for the segment's new state to
    // tell them apart.
    segments->setSelectBlock([this](int index) { segmentAction(index); });
    segments->setDeselectBlock([this](int index) { segmentAction(index); });
    content->layout()->addWidget(segments);
    content->setFixedSize(segments->width() + 2 * kSideMargin, kStripHeight);
    m_segmentController = segments;
}

void TouchBarItemAssignments::selectedAssignments()
{
    if (!m_segmentController)
        return;
    VLDocument *document = this->document();
    Project *project = document ? document->project() : nullptr;
    const TaskProtocolMTG *task = project ? document->editingOrganizer()->lastSelectTask() : nullptr;
    const QHash<qint64, double> held = task ? task->resources() : QHash<qint64, double>();
    // Holds positions, not ids: with resources 4, 7, 9 and a task holding 7, the set is {1}.
    // Without a task it stays empty and every toggle goes off.
    QSet<int> on;
    for (qsizetype i = 0; i < m_allAssignments.size(); ++i) {
        const ResourceProtocolGSME *resource = project ? project->resourceFromID(m_allAssignments[i]) : nullptr;
        if (resource && held.contains(resource->uniqueID()))
            on.insert(int(i));
    }
    m_segmentController->setSelectedItems(on);
}

void TouchBarItemAssignments::segmentAction(int segment)
{
    VLDocument *document = this->document();
    Project *project = document ? document->project() : nullptr;
    TaskProtocolMTG *task = project ? document->editingOrganizer()->lastSelectTask() : nullptr;
    if (!task || !m_segmentController || segment < 0 || segment >= m_allAssignments.size()) {
        // Nothing to edit: the toggle goes back to what the task holds.
        selectedAssignments();
        return;
    }
    ResourceProtocolGSME *resource = project->resourceFromID(m_allAssignments[segment]);
    project->setLastTaskEditedID(task->uniqueID());
    if (!resource) {
        selectedAssignments();
        return;
    }
    // The control has already flipped when this runs, so "selected" means the user has just turned
    // the toggle on.
    if (m_segmentController->selectedSegment(segment)) {
        // The order matters: the buffer notification goes out before the task changes, the move to
        // the list after it.
        post(QStringLiteral("UndoManagerAddProjectToBuffer"), document);
        task->addResourceWithID(resource->uniqueID());
        post(QStringLiteral("UndoManagerMoveBufferProjectToList"), document);
        post(QStringLiteral("TTAssigned"), document);
    } else {
        // Unassigning has a single undo notification, posted while the task still holds the
        // resource.
        post(QStringLiteral("UndoManagerAddChanges"), document);
        task->removeResourceWithID(resource->uniqueID());
        post(QStringLiteral("TTDeleteResource"), document);
    }
    // The row shows what the task now holds, also where the model refused the change.
    selectedAssignments();
}

void TouchBarItemAssignments::showPopover()
{
    if (!m_popover) {
        m_popover = new InfoPopover(hasView() ? view()->window() : nullptr);
        m_popover->setContentWidget(touchBarMakeItemForIdentifier(kTaskAssignmentsTouchItems));
    } else {
        // The pop-up and its scroll area live on between openings, while resources and selection
        // may have changed, so the row is rebuilt and marked again.
        loadData();
        selectedAssignments();
    }
    // A project without resources gives a content width of 0 + 2 * 2 = 4, raised to 60 below; a
    // row of 900 is cut to 640 and scrolls.
    const int width = m_scrollView && m_scrollView->widget() ? m_scrollView->widget()->width() : 60;
    m_popover->setContentSize(QSize(std::clamp(width, 60, kMostShownWidth), kStripHeight));
    if (hasView())
        m_popover->showRelativeToRect(view()->rect(), view(), InfoPopover::Edge::MinY);
}

QWidget *TouchBarItemAssignments::makeView()
{
    auto *button = new QToolButton;
    button->setObjectName(identifier());
    button->setToolTip(customizationLabel());
    const QPixmap picture = shellimages::image(QStringLiteral("tb_assignment"));
    if (picture.isNull()) {
        button->setText(customizationLabel());
    } else {
        button->setIcon(picture);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    connect(button, &QToolButton::clicked, this, &TouchBarItemAssignments::showPopover);
    return button;
}
