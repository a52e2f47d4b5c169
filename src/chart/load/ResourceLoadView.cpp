/*
 * Lays out the load rows under the chart and scrolls them. The organizer builds RSRow items in the
 * order of the project's shown resources, puts them on the view's scene and then hands the view
 * two heights, the capped one of the area and the full one of the rows. The view clamps its
 * vertical offset to the difference and shows the rows by moving its scene rectangle.
 * Notifications for the same document redraw one row or rebuild them all, unless a lock is set.
 * Horizontal wheel steps are passed on as a signal, while the horizontal offset comes in through
 * setOffsetX.
 */
#include "chart/load/ResourceLoadView.h"

#include "chart/pane/GanttView.h"
#include "chart/load/ResourceRow.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/NotificationCenter.h"
#include "appearance/AppColors.h"

#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

// ---- RSRowsOrganizer ----

RSRowsOrganizer::RSRowsOrganizer(ResourceScrollView *view) : QObject(view), m_view(view) {}

RSRowsOrganizer::~RSRowsOrganizer()
{
    removeNotifications();
    dropRows();
}

VLDocument *RSRowsOrganizer::document() const
{
    return m_view ? m_view->document() : nullptr;
}

int RSRowsOrganizer::areaHeightForRows(qsizetype rows)
{
    // Nine rows give the height of seven, and a negative count gives zero.
    return int(RSRow::kHeight) * int(std::min<qsizetype>(std::max<qsizetype>(rows, 0), kMaxShownRows));
}

void RSRowsOrganizer::addNotifications()
{
    // Asked again (a pane shown once more) it observes once, not once per ask.
    removeNotifications();
    NotificationCenter &center = NotificationCenter::defaultCenter();
    QObject *owner = this;
    center.addObserver(owner, QStringLiteral("RefreshLockAllDrawNotifications"),
                       [this](const Notification &n) { refreshLockAllDrawNotificationFired(n); });
    center.addObserver(owner, QStringLiteral("ChangeResource"),
                       [this](const Notification &n) { resourceReDrawNotificationUsed(n); });
    center.addObserver(owner, QStringLiteral("ReloadAllResourceView"),
                       [this](const Notification &n) { resourceReDrawAllViewNotificationUsed(n); });
}

void RSRowsOrganizer::removeNotifications()
{
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

void RSRowsOrganizer::dropRows()
{
    // Deleting an item also takes it off the scene. The hash holds the same pointers as the list,
    // so both are cleared together and neither keeps a deleted row.
    for (RSRow *row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    m_rowsToResourceIDs.clear();
}

void RSRowsOrganizer::reDrawAllResources()
{
    dropRows();
    Project *project = document() ? document()->project() : nullptr;
    const double width = m_view && m_view->ganttView() ? m_view->ganttView()->canvasWidth() : 0.0;
    if (project) {
        // The y position comes from the rows made so far, not from the loop's place: if the second
        // of three identifiers has no resource, the third sits at one row height. A repeated
        // identifier is skipped too, since the hash holds one row per resource.
        for (qint64 id : project->showingResources()) {
            // An identifier whose resource is gone gets no row and leaves no gap.
            if (!project->resourceFromID(id) || m_rowsToResourceIDs.contains(id))
                continue;
            auto *row = new RSRow(this);
            row->setFrame(QRectF(0.0, double(m_rows.size()) * RSRow::kHeight, width, RSRow::kHeight));
            // The identifier has to be set before elementsBuilding, which looks the resource up by
            // it.
            row->setResourceID(id);
            m_view->rowsScene()->addItem(row);
            row->elementsBuilding();
            m_rows.append(row);
            m_rowsToResourceIDs.insert(id, row);
        }
    }
    // Sized by the rows just made, not by the ones they replaced.
    resetParentHeadersFrames();
    refreshResourceLabelPositions();
}

void RSRowsOrganizer::reDrawAllResource(qint64 resourceID)
{
    if (RSRow *row = m_rowsToResourceIDs.value(resourceID))
        row->elementsRefresh();
    else
        reDrawAllResources();
}

// For a changed canvas width or time scale: rows and bars stay, and the bars work out their place
// again from the periods they already have.
void RSRowsOrganizer::refreshFramesInAllRows()
{
    const double width = m_view && m_view->ganttView() ? m_view->ganttView()->canvasWidth() : 0.0;
    for (RSRow *row : std::as_const(m_rows)) {
        QRectF frame = row->frame();
        frame.setWidth(width);
        row->setFrame(frame);
        row->frameReDrawing();
    }
    resetParentHeadersFrames();
}

void RSRowsOrganizer::refreshResourceLabelPositions()
{
    for (RSRow *row : std::as_const(m_rows))
        row->setLabelPosition();
}

void RSRowsOrganizer::resetParentHeadersFrames()
{
    if (!m_view)
        return;
    const qsizetype count = m_rows.size();
    // The second height is not capped. With nine rows the area is seven high and the content nine,
    // which leaves two row heights to scroll.
    m_view->setAreaSize(areaHeightForRows(count), RSRow::kHeight * double(count));
}

void RSRowsOrganizer::removeResourceWithID(qint64 resourceID)
{
    // The index equals the list's size when no row has this identifier; then nothing is removed
    // and the area is merely sized again.
    const qsizetype index = std::find_if(m_rows.cbegin(), m_rows.cend(),
                                         [resourceID](const RSRow *row) { return row->resourceID() == resourceID; }) -
                            m_rows.cbegin();
    if (index < m_rows.size()) {
        RSRow *row = m_rows.takeAt(index);
        m_rows.removeAll(row);
        m_rowsToResourceIDs.remove(resourceID);
        delete row;
        // Without this the next full rebuild would bring the row back.
        if (Project *project = document() ? document()->project() : nullptr)
            project->showingResources().removeAll(resourceID);
        // takeAt has already closed the gap in the list, so the rows from this index on are those
        // that stood below and move up by one height.
        for (qsizetype i = index; i < m_rows.size(); ++i) {
            const QRectF frame = m_rows.at(i)->frame();
            m_rows.at(i)->setFrame(frame.translated(0.0, -RSRow::kHeight));
        }
    }
    resetParentHeadersFrames();
}

void RSRowsOrganizer::refreshLockAllDrawNotificationFired(const Notification &notification)
{
    if (!document() || !notification.isForDocument(document()))
        return;
    // Redraw notifications that arrive while locked are dropped, not queued, and unlocking draws
    // nothing by itself. Direct calls to the redraw methods ignore the lock.
    m_locked = notification.object.toBool();
}

void RSRowsOrganizer::resourceReDrawNotificationUsed(const Notification &notification)
{
    if (!document() || !notification.isForDocument(document()) || m_locked)
        return;
    bool ok = false;
    const qint64 id = notification.object.toLongLong(&ok);
    // A notification without an identifier changes nothing here. A found row is built anew, so its
    // title is read again, which elementsRefresh does not do.
    if (RSRow *row = ok && !notification.object.isNull() ? m_rowsToResourceIDs.value(id) : nullptr)
        row->elementsBuilding();
}

void RSRowsOrganizer::resourceReDrawAllViewNotificationUsed(const Notification &notification)
{
    if (!document() || !notification.isForDocument(document()) || m_locked)
        return;
    bool ok = false;
    const qint64 id = notification.object.toLongLong(&ok);
    // Here a missing or unreadable identifier means all rows.
    if (ok && !notification.object.isNull())
        reDrawAllResource(id);
    else
        reDrawAllResources();
}

// ---- ResourceScrollView ----

ResourceScrollView::ResourceScrollView(VLDocument *document, QWidget *parent)
    : QGraphicsView(parent), m_document(document)
{
    setScene(&m_scene);
    setFrameShape(QFrame::NoFrame);
    // Both bars are off because the offset is kept in m_offset, not in the view's scroll bars.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setMouseTracking(true);
    QColor fill = AppColors::color(QStringLiteral("ResourcePeriodViewFillColor")).toQColor();
    fill.setAlphaF(fill.alphaF() * 0.9f);
    setBackgroundBrush(fill);
    // Rows and bars are moved and replaced often; without an index the scene has none to keep up
    // to date.
    m_scene.setItemIndexMethod(QGraphicsScene::NoIndex);
    m_keeper = new RSRowsOrganizer(this);
    setFixedHeight(0);
    applyOffset();
}

ResourceScrollView::~ResourceScrollView()
{
    // The rows must go while m_scene still exists. Members are destroyed after this body, and the
    // scene would then delete the rows itself, leaving the organizer with dead pointers.
    delete m_keeper;
    m_keeper = nullptr;
}

void ResourceScrollView::reDrawAllResources()
{
    if (m_keeper)
        m_keeper->reDrawAllResources();
}

void ResourceScrollView::refreshFramesOfViewsInResourceView()
{
    if (m_keeper)
        m_keeper->refreshFramesInAllRows();
}

void ResourceScrollView::setOffsetX(double x)
{
    if (m_offset.x() == x)
        return;
    // Not clamped, unlike the vertical offset: the caller decides how far the rows follow.
    m_offset.setX(x);
    applyOffset();
    if (m_keeper)
        m_keeper->refreshResourceLabelPositions();
}

void ResourceScrollView::setOffsetY(double y)
{
    // With nine rows shown seven high the offset ends at two row heights; when all rows fit, the
    // limit is zero.
    const double bounded = std::clamp(y, 0.0, std::max(0.0, m_contentHeight - double(m_areaHeight)));
    if (m_offset.y() == bounded)
        return;
    m_offset.setY(bounded);
    applyOffset();
}

void ResourceScrollView::setAreaSize(int areaHeight, double contentHeight)
{
    m_contentHeight = contentHeight;
    const bool changed = areaHeight != m_areaHeight;
    m_areaHeight = areaHeight;
    setFixedHeight(areaHeight);
    // Fewer rows can leave the old offset past the end: going from nine to eight while at two row
    // heights pulls it back to one.
    m_offset.setY(std::clamp(m_offset.y(), 0.0, std::max(0.0, m_contentHeight - double(m_areaHeight))));
    applyOffset();
    // Going from nine rows to eight keeps the height at seven, so no signal is sent. It comes
    // last, so receivers read the new offset and sizes.
    if (changed)
        emit areaHeightChanged(areaHeight);
}

void ResourceScrollView::applyOffset()
{
    // The rectangle is as large as the viewport, so its corner alone decides what shows. At least
    // one unit a side keeps it from being null, which would make the view fall back to the scene's
    // own rectangle.
    setSceneRect(QRectF(m_offset, QSizeF(std::max(1, viewport()->width()), std::max(1, m_areaHeight))));
}

void ResourceScrollView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    applyOffset();
}

void ResourceScrollView::mouseMoveEvent(QMouseEvent *event)
{
    // Stops here: the chart behind keeps no hover from the load area.
    QGraphicsView::mouseMoveEvent(event);
    event->accept();
}

void ResourceScrollView::wheelEvent(QWheelEvent *event)
{
    const QPoint pixels = event->pixelDelta();
    // Devices that report pixels are followed exactly; otherwise one wheel notch, an angle of 120,
    // moves 60 pixels.
    const QPointF step = !pixels.isNull() ? QPointF(pixels) : QPointF(event->angleDelta()) / 120.0 * 60.0;
    if (step.y() != 0.0)
        setOffsetY(m_offset.y() - step.y());
    if (step.x() != 0.0)
        emit scrollRequested(-step.x());
    event->accept();
}

// ---- TQTableResourcesView ----

TQTableResourcesView::TQTableResourcesView(QWidget *parent) : QWidget(parent) {}

void TQTableResourcesView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The same colour and opacity as the load area's background, so the two must change together.
    QColor fill = AppColors::color(QStringLiteral("ResourcePeriodViewFillColor")).toQColor();
    fill.setAlphaF(fill.alphaF() * 0.9f);
    painter.fillRect(event->rect(), fill);
}
