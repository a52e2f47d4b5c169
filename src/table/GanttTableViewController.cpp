/*
 * Ties one document to its outline widget: it owns the widget and the item model, and turns
 * program-wide announcements and settings changes into reloads, repaints, selection updates or
 * refreshed columns. Binding a document first drops the observers of the old one, then registers
 * the new ones, rebuilds the organizer's tree and reloads. Traffic also runs the other way: clicks
 * open editors, and folding a row is passed on to the group's own flag. Several paths depend on
 * whether the document has a row organizer; without one, this class refreshes the tree and carries
 * out selection requests itself. The flag m_undoKeptOutline links two announcements, so that an
 * undo which moved no rows costs a repaint and not a reload.
 */
#include "table/GanttTableViewController.h"

#include "editing/BranchTreeProject.h"
#include "editing/GroupFolding.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "model/Group.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableDelegate.h"
#include "table/GanttTableHeaderView.h"
#include "table/GanttTableModel.h"
#include "table/TableCellEditor.h"

#include <QScrollBar>
#include <QSet>
#include <QTimer>

#include <utility>

namespace {
// Shown on a first start: title, ID, WBS Number and Note.
const QStringList &columnsHiddenAtFirst()
{
    // Built once and handed out by reference; it is applied only when no column state has been
    // stored yet, so a stored layout is never overridden.
    static const QStringList hidden{
        QStringLiteral("duration"), QStringLiteral("effort"), QStringLiteral("effortDone"),
        QStringLiteral("remainingEffort"), QStringLiteral("prerequisite"), QStringLiteral("dependents"),
        QStringLiteral("start"), QStringLiteral("end"), QStringLiteral("completed"), QStringLiteral("assigned"),
        QStringLiteral("taskCost"), QStringLiteral("resourceCost"), QStringLiteral("totalTaskCost")};
    return hidden;
}

// Announcements after which the whole outline is read again: those of this document, and those
// posted for no document.
const QStringList &reloadingNotifications()
{
    static const QStringList names{
        QStringLiteral("PDidUndo"), QStringLiteral("PDidRedo"), QStringLiteral("VTFilter"), QStringLiteral("GCMType"),
        QStringLiteral("TTType"), QStringLiteral("PTDirection"), QStringLiteral("PDirection"),
        QStringLiteral("PTFormatsCurrency"), QStringLiteral("RefreshAssignment"), QStringLiteral("RTCostUse"),
        QStringLiteral("RTCostHour"), QStringLiteral("GConnectTask"), QStringLiteral("TTConnectType"),
        QStringLiteral("TTConnectBuffer"), QStringLiteral("TTOptions"), QStringLiteral("TTDeleteConnect")};
    return names;
}

constexpr int kNewTaskFocusDelayMilliseconds = 5;

// A selection request names its tasks as a list of identifiers, a generic list, one identifier or
// nothing (clear).
QList<qint64> identifiersOf(const QVariant &object)
{
    // A list of exactly this type is taken whole. The forms below are converted value by value.
    if (object.metaType() == QMetaType::fromType<QList<qint64>>())
        return object.value<QList<qint64>>();
    QList<qint64> ids;
    if (object.typeId() == QMetaType::QVariantList) {
        for (const QVariant &value : object.toList()) {
            bool ok = false;
            // Values that are not numbers are dropped without failing the rest: a list of 7, "x"
            // and 9 gives 7 and 9.
            const qint64 id = value.toLongLong(&ok);
            if (ok)
                ids.append(id);
        }
        return ids;
    }
    bool ok = false;
    // An invalid or null object leaves ok false, so the result is empty, which callers read as
    // "clear the selection". A real number 0 converts and is kept as an identifier.
    const qint64 id = object.isValid() && !object.isNull() ? object.toLongLong(&ok) : 0;
    if (ok)
        ids.append(id);
    return ids;
}
} // namespace

GanttTableViewController::GanttTableViewController(VLDocument *document, QObject *parent) : QObject(parent)
{
    m_model = new GanttTableModel(this);
    // No rows until a document is bound; setDocument() turns access on.
    m_model->setAccessReload(false);
    // Created without a parent, so the destructor deletes it if it still exists by then.
    m_outline = new OutlineViewHideableOutline;
    m_outline->setTableModel(m_model);
    m_outline->setExtendedDelegate(this);
    connect(m_outline->verticalScrollBar(), &QScrollBar::valueChanged, this, &GanttTableViewController::contentTopChanged);
    connect(m_model, &GanttTableModel::expandBeforeDrop, this, [this](const QModelIndex &group) {
        if (m_outline)
            m_outline->expand(group);
    });
    // Runs before a document is bound, so the columns are already chosen when the first reload and
    // the fitting of the date columns take place.
    setupOutlineView();
    if (document)
        setDocument(document);
}

GanttTableViewController::~GanttTableViewController()
{
    // Goes first, while m_document still leads to the settings: the registered callbacks capture
    // this object and must not outlive it.
    removeNotifications();
    // The document may already name another controller, whose registration has to stay.
    if (m_document && m_document->ganttTableViewController() == this)
        m_document->setGanttTableViewController(nullptr);
    if (m_outline) {
        // Cleared before the deletion, so that the outline cannot call back into a controller that
        // is being destroyed.
        m_outline->setExtendedDelegate(nullptr);
        delete m_outline.data();
    }
}

QWidget *GanttTableViewController::view() const
{
    return m_outline;
}

void GanttTableViewController::setupOutlineView()
{
    // Read before the calls below, so that it tells what was stored earlier, whatever they may
    // store themselves.
    const bool hadState = UserDefaults::standardUserDefaults().contains(OutlineViewHideableOutline::kStateKey);
    m_outline->createHideableColumnContextualMenu();
    if (!hadState) {
        m_outline->hideColumnWithIdentifiers(columnsHiddenAtFirst());
        m_outline->fitTitleColumnOnFirstLayout();
    }
}

void GanttTableViewController::setDocument(VLDocument *document)
{
    // Must come before m_document changes, because the settings observers are removed through the
    // old document.
    removeNotifications();
    if (m_document && m_document->ganttTableViewController() == this)
        m_document->setGanttTableViewController(nullptr);
    m_document = document;
    m_outline->setDocument(document);
    m_model->setDocument(document);
    // With no document, the outline and model have been told so above and nothing is observed.
    if (!document)
        return;
    document->setGanttTableViewController(this);
    addNotifications();
    // The table pane is shown until the window says otherwise.
    m_model->setAccessReload(true);
    // The model answers from this tree, so it has to be current before the reload asks for rows.
    if (ProjectOrganizer *organizer = document->editingOrganizer())
        organizer->rebuildTreeThroughRows();
    reloadData();
    fitDateColumns();
}

bool GanttTableViewController::accessReload() const
{
    return m_model->accessReload();
}

void GanttTableViewController::setAccessReload(bool value)
{
    // An unchanged value costs no reload. A changed one needs it, since the flag decides whether
    // the outline has any rows.
    if (m_model->accessReload() == value)
        return;
    m_model->setAccessReload(value);
    reloadData();
}

int GanttTableViewController::contentTop() const
{
    return m_outline ? m_outline->verticalScrollBar()->value() : 0;
}

void GanttTableViewController::applyRowHeight()
{
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    // Missing settings count as a scale of 1. The scale is rounded to whole units: 21.6 gives rows
    // of 22, while 0.3 is raised to 1.
    const float height = settings ? settings->verticalScale() : 1.0f;
    // One height for every row, that of the chart's rows, and never below one.
    const int rowHeight = std::max(1, int(std::lround(std::max(1.0f, height))));
    // Setting the same height again is skipped, so calling this before each reload is cheap.
    if (m_outline->rowHeight() != rowHeight)
        m_outline->setRowHeight(rowHeight);
}

void GanttTableViewController::fitDateColumns()
{
    // Hidden date columns are left alone; the others are fitted when a document is bound and when
    // the time of day setting changes.
    for (const QString &identifier : {QStringLiteral("start"), QStringLiteral("end")}) {
        if (m_outline->isColumnShown(identifier))
            m_outline->sizeToFitColumn(identifier, false);
    }
}

void GanttTableViewController::reloadData()
{
    if (!m_outline)
        return;
    applyRowHeight();
    m_outline->reloadData();
}

void GanttTableViewController::removeTask(qint64 taskID)
{
    // The model takes out both the row and the task's branch of the tree, so no reload follows,
    // only a repaint.
    m_model->removeTaskRow(taskID);
    m_outline->viewport()->update();
}

void GanttTableViewController::selectItems()
{
    if (m_outline)
        m_outline->applyOrganizerSelection();
}

// --- notifications ---------------------------------------------------------------------------------

void GanttTableViewController::addNotifications()
{
    // Everything is registered under this object, so a single removeObserver() call takes all of
    // it back, including the two separate observers of undo and redo.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    for (const QString &name : reloadingNotifications())
        center.addObserver(this, name, [this, name](const Notification &n) {
            // Another document's edit leaves this outline as it is.
            if (n.document && !n.isForDocument(m_document))
                return;
            // Reading the flag also clears it, whichever announcement arrives, so it serves one
            // announcement at most. If a filter change comes between, the outline reloads then,
            // and reloads again at the undo that follows.
            const bool kept = std::exchange(m_undoKeptOutline, false);
            if (kept && (name == QLatin1String("PDidUndo") || name == QLatin1String("PDidRedo"))) {
                // The cells read their tasks when painted.
                if (m_outline)
                    m_outline->viewport()->update();
                return;
            }
            reloadData();
        });
    // The handler itself checks which document the announcement is for.
    center.addObserver(this, QStringLiteral("PDidNewTask"),
                       [this](const Notification &n) { reloadDataBecomeFirstResponder(n); });
    center.addObserver(this, GroupFolding::kChanged, [this](const Notification &n) {
        if (n.isForDocument(m_document) && m_outline)
            m_outline->followCollapsedState(n.identifiers());
    });
    // The organizer's selection is the one that counts: the outline copies it from there and
    // ignores the list in the announcement. Selections made by selectTaskWithoutChart() reach the
    // outline this way too.
    center.addObserver(this, QStringLiteral("ChangedSelectedTask"), [this](const Notification &n) {
        if (n.isForDocument(m_document))
            selectItems();
    });
    // The chart's row keeper carries out selection requests; a table without a chart does it itself.
    center.addObserver(this, QStringLiteral("SelectTask"), [this](const Notification &n) { selectTaskWithoutChart(n); });
    // While drawing is locked this is ignored altogether, and m_undoKeptOutline keeps its value.
    center.addObserver(this, QStringLiteral("ReloadAllRowsInGanttView"), [this](const Notification &n) {
        if (!n.isForDocument(m_document) || !m_document->project() || m_document->project()->isDrawingLocked())
            return;
        // Without a row organizer the tree is brought up to date here, before the rows are read
        // from it.
        if (!m_document->rowOrganizer()) {
            m_document->editingOrganizer()->refreshTreeTasks();
            reloadData();
        } else if (n.object.userType() == QMetaType::QVariantMap) {
            // An undo or redo that kept every item in its place: the rows stay, and the cells, which
            // read their tasks when painted, show the restored values at the next paint.
            m_undoKeptOutline = n.object.toMap().value(QStringLiteral("outlineKept")).toBool();
            if (m_outline)
                m_outline->viewport()->update();
        }
    });
    // An undo or redo may put rebuilt settings in place: the observations move to them.
    for (const char *name : {"PDidUndo", "PDidRedo"})
        center.addObserver(this, QString::fromLatin1(name), [this](const Notification &n) {
            if (n.isForDocument(m_document))
                observeSettings();
        });
    // The first registration for this document; later ones follow each undo or redo.
    observeSettings();
}

void GanttTableViewController::observeSettings()
{
    ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    if (!settings)
        return;
    // Registering a registered pair changes nothing; settings replaced earlier took theirs with them.
    settings->addSafeObserverWithObserver(this, QStringLiteral("timeOfDay"), ObservingOptions::New,
                                          [this](const ObservedChange &) {
                                              // The cells' texts change first, then the columns
                                              // are fitted to the new texts.
                                              m_model->refreshColumns({QStringLiteral("start"), QStringLiteral("end")});
                                              fitDateColumns();
                                          });
    // Only the row height depends on this, so the rows are not read again.
    settings->addSafeObserverWithObserver(this, QStringLiteral("verticalScale"), ObservingOptions::New,
                                          [this](const ObservedChange &) { applyRowHeight(); });
    for (const char *key : {"durationFormat", "effortFormat", "effortUnitConversions"})
        settings->addSafeObserverWithObserver(this, QString::fromLatin1(key), ObservingOptions::New,
                                              [this](const ObservedChange &) {
                                                  // These four columns show amounts in the units the
                                                  // three settings govern; their widths are left as
                                                  // they are.
                                                  m_model->refreshColumns({QStringLiteral("duration"),
                                                                           QStringLiteral("effort"),
                                                                           QStringLiteral("effortDone"),
                                                                           QStringLiteral("remainingEffort")});
                                              });
}

void GanttTableViewController::removeNotifications()
{
    NotificationCenter::defaultCenter().removeObserver(this);
    if (ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr) {
        // Must name every key that observeSettings() registers. One left out would keep a callback
        // on the settings that still points to this object.
        for (const char *key : {"timeOfDay", "verticalScale", "durationFormat", "effortFormat", "effortUnitConversions"})
            settings->removeSafeObserverWithObserver(this, QString::fromLatin1(key));
    }
}

void GanttTableViewController::selectTaskWithoutChart(const Notification &notification)
{
    // When a row organizer exists it handles the request, and acting here as well would select
    // twice.
    if (!notification.isForDocument(m_document) || m_document->rowOrganizer() || !m_document->project())
        return;
    Project *project = m_document->project();
    QList<qint64> ids;
    QSet<qint64> seen; // select all names every task: no search of the list per identifier
    // Unknown and repeated identifiers fall away and the order is kept: for 4, 9, 4 with no task
    // 9, the result is 4. An empty result is still passed on and clears the selection.
    for (qint64 id : identifiersOf(notification.object)) {
        if (project->taskFromID(id) && !seen.contains(id)) {
            seen.insert(id);
            ids.append(id);
        }
    }
    ProjectOrganizer *organizer = m_document->editingOrganizer();
    // Has to precede the announcement below, whose observers read the selection back from the
    // organizer.
    organizer->setSelectedTaskID(ids);
    project->generateBlocks(ids);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"),
                                                         QVariant::fromValue(ids), m_document);
}

void GanttTableViewController::reloadDataBecomeFirstResponder(const Notification &notification)
{
    if (!notification.isForDocument(m_document) || !notification.object.isValid() || notification.object.isNull())
        return;
    bool ok = false;
    const qint64 taskID = notification.object.toLongLong(&ok);
    ProjectOrganizer *organizer = m_document->editingOrganizer();
    if (!ok || !organizer)
        return;
    // Without a chart nobody put the task into the tree yet.
    if (!organizer->nodeForTask(taskID) && !m_document->rowOrganizer())
        organizer->refreshTreeTasks();
    // Looked up only now, because the refresh above may just have added the node.
    const BranchTreeProject *node = organizer->nodeForTask(taskID);
    const Project *project = m_document->project();
    if (!node || !project || !project->taskFromID(taskID))
        return;
    // Starts at the parent: the task's own folding does not hide its own row. One collapsed group
    // at any level above is enough to stop.
    for (const BranchTreeProject *up = node->parent(); up; up = up->parent()) {
        const TaskProtocolMTG *group = project->taskFromID(up->taskID());
        if (group && group->collapsedInUI())
            return; // inside a collapsed group the task has no row
    }
    // A reload rather than one inserted row: other announcements of the same edit may have shown the
    // row already, and a row must never be announced twice.
    reloadData();
    const int title = GanttTableColumns::indexOf(GanttTableColumns::kTitle);
    QPointer<OutlineViewHideableOutline> outline = m_outline;
    // Tied to this object, so the call is dropped if the controller goes first; the guarded
    // pointer covers an outline that goes alone. The identifier is captured and not an index,
    // since rows can move before the timer fires.
    QTimer::singleShot(kNewTaskFocusDelayMilliseconds, this, [this, outline, taskID, title] {
        // The row may be gone by now (an undo, a delete): only a row that still exists is edited.
        if (!outline)
            return;
        const QModelIndex index = m_model->indexForTask(taskID, title);
        if (!index.isValid() || !m_model->task(index))
            return;
        outline->scrollTo(index);
        // A row that may not be edited is still scrolled into view.
        if (m_model->flags(index) & Qt::ItemIsEditable)
            outline->edit(index);
    });
}

// --- clicks and groups -----------------------------------------------------------------------------

void GanttTableViewController::didMouseClickedRow(const QModelIndex &index)
{
    if (!m_document || !m_outline)
        return;
    // The clicked column decides the editor; a column without one ignores the click.
    const TableCellEditor *editor = TableCellEditors::editorForColumn(GanttTableColumns::identifier(index.column()));
    const qint64 taskID = GanttTableModel::taskID(index);
    if (!editor || !m_model->task(index))
        return;
    if (editor->opensPopover())
        editor->openPopover(m_outline->viewport(), m_outline->visualRect(index), m_document, taskID);
    else if (m_model->flags(index) & Qt::ItemIsEditable)
        m_outline->edit(index);
}

void GanttTableViewController::didExpandItem(const QModelIndex &index)
{
    groupExpansionChanged(index, true);
}

void GanttTableViewController::didCollapseItem(const QModelIndex &index)
{
    groupExpansionChanged(index, false);
}

void GanttTableViewController::groupExpansionChanged(const QModelIndex &index, bool expanded)
{
    // Null for a plain task or a row whose task is gone; then only the selection is applied again.
    auto *group = dynamic_cast<Group *>(m_model->task(index));
    // Only a change that disagrees with the group's own flag is the person's: its owner takes it, and
    // the chart follows as the outline does.
    if (group && group->collapsedInUI() == expanded)
        GroupFolding::setCollapsed(m_document, {group->uniqueID()}, !expanded);
    // Done even when the flag already agreed, because folding changes which rows are there to show
    // the selection.
    if (m_outline)
        m_outline->applyOrganizerSelection();
}
