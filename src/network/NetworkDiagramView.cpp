/*
 * Shows the network diagram as a graphics scene in a scrolling, zooming view, and draws the same
 * scene for paper. The controller owns the canvas, which owns the organizer of the nodes and the
 * one of the lines; keys, clicks and notifications end as calls on the node organizer. A document
 * comes in through the controller's setDocument(), which resumes a suspended build if it can and
 * builds anew otherwise. Hiding the controller suspends the organizer, and showing it takes up the
 * document again.
 */
#include "network/NetworkDiagramView.h"

#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "network/NDTaskView.h"
#include "network/NetworkDiagramConnect.h"
#include "network/NetworkDiagramOrganizer.h"
#include "platform/NotificationCenter.h"
#include "model/TaskProtocol.h"

#include <QCoreApplication>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

// ---- NetworkDiagramScrollView ----

NetworkDiagramScrollView::NetworkDiagramScrollView(QWidget *parent) : QGraphicsView(parent)
{
    setObjectName(QStringLiteral("NetworkDiagramScrollView"));
    // A diagram smaller than the view then sits in the top left corner; a graphics view centres it
    // by default.
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setFrameShape(QFrame::NoFrame);
    setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
    setViewportUpdateMode(QGraphicsView::MinimalViewportUpdate);
    setFocusPolicy(Qt::StrongFocus);
}

// Null while no scene is set, as during teardown, so callers test it.
NetworkDiagramView *NetworkDiagramScrollView::canvas() const
{
    return qobject_cast<NetworkDiagramView *>(scene());
}

void NetworkDiagramScrollView::setMagnification(double magnification, QPointF viewPoint)
{
    // Taken before the scale changes: this is the point of the diagram that must stay under
    // `viewPoint`. If it was at x = 100 in the view and maps to 110 after the change, the bar
    // moves on by 10. At the ends of the bars' range the point can still shift.
    const QPointF scenePoint = mapToScene(viewPoint.toPoint());
    m_magnification = magnification;
    setTransform(QTransform::fromScale(magnification, magnification));
    const QPointF moved = mapFromScene(scenePoint);
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound(moved.x() - viewPoint.x()));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound(moved.y() - viewPoint.y()));
}

QRectF NetworkDiagramScrollView::visibleRect() const
{
    return mapToScene(viewport()->rect()).boundingRect();
}

// The distance is in scene units and the bars count view pixels, hence the factor: going from x =
// 100 to x = 300 at magnification 0.5 moves the bar by 100.
void NetworkDiagramScrollView::scrollToOrigin(QPointF origin)
{
    const QPointF current = visibleRect().topLeft();
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + qRound((origin.x() - current.x()) * m_magnification));
    verticalScrollBar()->setValue(verticalScrollBar()->value() + qRound((origin.y() - current.y()) * m_magnification));
}

void NetworkDiagramScrollView::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))) {
        QGraphicsView::wheelEvent(event);
        return;
    }
    int steps = event->angleDelta().y();
    // X11 turns a wheel with Alt into a horizontal one; a touchpad's horizontal swipe stays one.
    if (steps == 0 && (event->modifiers() & Qt::AltModifier) && event->pixelDelta().isNull()
        && event->phase() == Qt::NoScrollPhase)
        steps = event->angleDelta().x();
    event->accept();
    // A purely sideways movement neither zooms nor scrolls.
    if (steps == 0)
        return;
    // Only the direction counts: a delta of 15 zooms by as much as one of 120. The point under the
    // pointer stays in place.
    if (NetworkDiagramView *diagram = canvas())
        diagram->boundsZoomWithDelta(steps < 0 ? -kWheelZoomStep : kWheelZoomStep, event->position());
}

void NetworkDiagramScrollView::resizeEvent(QResizeEvent *event)
{
    QGraphicsView::resizeEvent(event);
    NetworkDiagramView *diagram = canvas();
    NetworkDiagramOrganizer *organizer = diagram ? diagram->organizer() : nullptr;
    // The diagram has kept its size but the viewport around it has not, so the organizer is given
    // the same size again. Before it has set one there is nothing to adjust.
    if (organizer && organizer->contentSize)
        organizer->resizeDiagramView(organizer->contentSize->width(), organizer->contentSize->height());
}

bool NetworkDiagramScrollView::viewportEvent(QEvent *event)
{
    // Shown or hidden in the active window, the view activates or deactivates the canvas, which sorts
    // every node and line of the diagram and tells each one. Leaving the diagram keeps the canvas
    // active instead, and a return to the same active window finds it so; when the window is no
    // longer active by then, the deactivation held back is given first.
    QGraphicsScene *shown = scene();
    // Calls the scroll area's handler directly, because QGraphicsView's own would deactivate the
    // scene. A spontaneous hide, such as a minimised window, takes the usual way below.
    if (shown && event->type() == QEvent::Hide && !event->spontaneous() && isActiveWindow() && shown->isActive()) {
        m_activationKept = true;
        return QAbstractScrollArea::viewportEvent(event);
    }
    if (shown && event->type() == QEvent::Show && m_activationKept) {
        // Cleared before either way out, so that a deactivation held back is settled by one show
        // and not by a later one.
        m_activationKept = false;
        if (isActiveWindow())
            return QAbstractScrollArea::viewportEvent(event);
        QEvent deactivate(QEvent::WindowDeactivate);
        QCoreApplication::sendEvent(shown, &deactivate);
    }
    return QGraphicsView::viewportEvent(event);
}

// ---- NetworkDiagramView ----

NetworkDiagramView::NetworkDiagramView(QObject *parent) : QGraphicsScene(parent)
{
    // Indexed by place: a paint or a click visits only the items near it. Without an index every paint
    // visits every node and line of a large diagram, and each keeps a record of where it was painted.
    setItemIndexMethod(QGraphicsScene::BspTreeIndex);
    m_organizer = new NetworkDiagramOrganizer(this);
    m_organizer->diagramView = this;
}

NetworkDiagramView::~NetworkDiagramView()
{
    // Lines first: they point at the nodes. Then the organizer, while its nodes still exist; the
    // scene frees the shown nodes and lines afterwards, all at once.
    if (m_connectOrganizer)
        m_connectOrganizer->leaveShownLinesToScene();
    m_connectOrganizer.reset();
    m_organizer->setDocument(nullptr);
    delete m_organizer;
    m_organizer = nullptr;
}

// The result is thrown away; a point above and left of the diagram's origin keeps it small.
void NetworkDiagramView::settleIndex()
{
    // Any query by place brings the index up to date first.
    items(QPointF(-1.0, -1.0));
}

// Made at the first request and kept for the canvas's life; the canvas stays the owner of the
// pointer returned.
NetworkDiagramConnectOrganizer *NetworkDiagramView::connectOrganizer()
{
    if (!m_connectOrganizer)
        m_connectOrganizer = std::make_unique<NetworkDiagramConnectOrganizer>(m_organizer);
    return m_connectOrganizer.get();
}

void NetworkDiagramView::drawBackground(QPainter *painter, const QRectF &rect)
{
    // The flag set by renderDiagram() picks the light colour for paper, whatever the screen shows.
    painter->fillRect(rect, NetworkDiagramSettings::color(QStringLiteral("NDViewFill"), m_printing));
}

bool NetworkDiagramView::event(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        appearanceChanged();
    return QGraphicsScene::event(event);
}

// The line organizer redraws its layers first; update() then marks the whole scene for painting.
void NetworkDiagramView::appearanceChanged()
{
    if (m_connectOrganizer)
        m_connectOrganizer->redrawAllLayers();
    update();
}

void NetworkDiagramView::keyPressEvent(QKeyEvent *event)
{
    // Key events arrive accepted. Ignoring this one first makes the test below tell whether an
    // item took it, so that Return or Backspace in an item with the focus neither adds nor deletes
    // tasks.
    event->ignore();
    QGraphicsScene::keyPressEvent(event);
    if (event->isAccepted())
        return;
    // Holds for each key no item took, including those that do nothing here.
    event->accept();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        m_organizer->addTaskAfterSelected(kTaskKind);
    else if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace)
        m_organizer->deleteSelectedTasks();
}

void NetworkDiagramView::mousePressEvent(QGraphicsSceneMouseEvent *event)
{
    // Has to come first: it offers the press to the items, and the one that takes it becomes the
    // mouse grabber. No grabber means a click on empty ground, which clears the selection.
    QGraphicsScene::mousePressEvent(event);
    if (mouseGrabberItem())
        return;
    m_organizer->deselectTaskViews();
}

void NetworkDiagramView::takeFocus()
{
    if (NetworkDiagramScrollView *view = m_organizer->scrollView.data(); view && view->window()) {
        view->setFocus(Qt::OtherFocusReason);
        // Comes after the view has the focus, since a scene gaining focus may hand it back to the
        // item that had it last. With no focus item, Return and Delete reach the canvas.
        setFocusItem(nullptr);
    }
}

// Changes nothing itself: it announces the wish for this document, and the listeners carry it out.
// The focus then returns to the diagram, as after redo().
void NetworkDiagramView::undo()
{
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("WillUndo"), QVariant(),
                                                         m_organizer->document());
    takeFocus();
}

void NetworkDiagramView::redo()
{
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("WillRedo"), QVariant(),
                                                         m_organizer->document());
    takeFocus();
}

void NetworkDiagramView::selectAll()
{
    // Gathered first and marked in one call, so the organizer handles the nodes as one change.
    // Nodes not drawn stay out, as they do in canSelectAll().
    QList<NDTaskView *> marked;
    for (NDTaskView *view : std::as_const(m_organizer->taskViews)) {
        if (view->drawing() && !view->selected())
            marked.append(view);
    }
    m_organizer->setNodesSelected(marked, true);
    takeFocus();
}

void NetworkDiagramView::boundsZoomWithDelta(double delta, std::optional<QPointF> viewPoint)
{
    NetworkDiagramScrollView *view = m_organizer->scrollView.data();
    if (!view)
        return;
    // The delta is added, not multiplied: 0.5 and a step of 0.1 give 0.6. The result is held
    // between the view's two limits, so a step past one ends exactly on it.
    const double magnification =
        std::min(view->maxMagnification(), std::max(view->minMagnification(), view->magnification() + delta));
    // Without a point given, the middle of the viewport stays in place.
    view->setMagnification(magnification, viewPoint.value_or(QPointF(view->viewport()->rect().center())));
}

// ---- paper ----

QRectF NetworkDiagramView::visiblePrintedRect() const
{
    QRectF covered;
    for (const NDTaskView *view : m_organizer->taskViews) {
        // Nodes not drawn, or not in this scene, take no room on paper.
        if (view->drawing() && view->scene() == this)
            covered = covered.united(view->frame());
    }
    if (covered.isEmpty())
        return QRectF();
    // Lines into the first column turn at x = 10; the grid's margins go round the rest.
    return QRectF(QPointF(0.0, 0.0),
                  QPointF(covered.right() + m_organizer->leftIndent, covered.bottom() + m_organizer->topIndent));
}

// render() paints before it returns, so the flag covers just this drawing and later screen paints
// use the current appearance. The aspect is kept: a source of 200 by 100 in a target of 100 by 100
// fills 100 by 50.
void NetworkDiagramView::renderDiagram(QPainter *painter, const QRectF &target, const QRectF &source)
{
    m_printing = true;
    render(painter, target, source, Qt::KeepAspectRatio);
    m_printing = false;
}

// ---- NetworkDiagramViewController ----

NetworkDiagramViewController::NetworkDiagramViewController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("NetworkDiagramViewController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_scrollView = new NetworkDiagramScrollView(this);
    m_canvas = new NetworkDiagramView(this);
    m_scrollView->setScene(m_canvas);
    layout->addWidget(m_scrollView);
}

// The observer goes first, as its callback uses this object. The canvas is taken off the view and
// deleted while the scroll view still exists, since the organizer refers to both.
NetworkDiagramViewController::~NetworkDiagramViewController()
{
    removeObservers();
    m_scrollView->setScene(nullptr);
    delete m_canvas;
}

// Only switching off acts at once; switching on just records the state, and work is taken up by
// setDocument() or the next show.
void NetworkDiagramViewController::setIsActive(bool value)
{
    m_isActive = value;
    if (!value) {
        removeObservers();
        m_canvas->organizer()->suspend();
    }
}

// True for no document, as there is nothing to build, and for a resumed build; otherwise the
// answer is that of buildForShowing().
bool NetworkDiagramViewController::setDocument(VLDocument *document)
{
    const bool same = document && document == m_document;
    m_document = document;
    if (!document)
        return true;
    NetworkDiagramOrganizer *organizer = m_canvas->organizer();
    // Back on the diagram with the plan's structure as it was: the build stands, the nodes of the
    // tasks that changed meanwhile take their new values, and requests are carried out again.
    if (same && organizer->resume())
        return true;
    // The organizer gets its views before the document, and the line organizer is made before the
    // build, so that all are in place when the nodes are laid out.
    organizer->diagramViewController = this;
    organizer->scrollView = m_scrollView;
    organizer->diagramView = m_canvas;
    organizer->setDocument(document);
    m_canvas->connectOrganizer();
    return organizer->buildForShowing();
}

void NetworkDiagramViewController::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    viewWillAppear();
}

void NetworkDiagramViewController::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    viewWillDisappear();
}

void NetworkDiagramViewController::viewWillAppear()
{
    addObservers();
    NetworkDiagramOrganizer *organizer = m_canvas->organizer();
    // An organizer that already observes the document is left alone. A suspended one goes through
    // setDocument() above, which resumes or rebuilds; one that was never suspended is only given
    // the document.
    if (m_document && !organizer->isObserving()) {
        if (organizer->isSuspended())
            setDocument(m_document);
        else
            organizer->setDocument(m_document);
    }
    m_canvas->takeFocus();
}

// Also suspends when setIsActive(false) has already done so, so suspend() may be called twice in a
// row.
void NetworkDiagramViewController::viewWillDisappear()
{
    removeObservers();
    m_canvas->organizer()->suspend();
}

void NetworkDiagramViewController::addObservers()
{
    // Showing the widget again must not register a second time, or one notification would add
    // several tasks.
    removeObservers();
    m_observing = true;
    NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("WillAddTask"), [this](const Notification &n) {
        // Other documents post under the same name; theirs are passed over, as is an object that
        // does not read as a number.
        if (!m_document || !n.isForDocument(m_document))
            return;
        bool ok = false;
        const int kind = n.object.toInt(&ok);
        if (ok)
            m_canvas->organizer()->addTaskAfterSelected(kind);
    });
}

void NetworkDiagramViewController::removeObservers()
{
    m_observing = false;
    NotificationCenter::defaultCenter().removeObserver(this, QStringLiteral("WillAddTask"));
}

void NetworkDiagramViewController::deselectAll()
{
    m_canvas->organizer()->deselectTaskViews();
}

// Compares counts: with 5 nodes drawn and 3 tasks selected there is more to select, with 5 and 5
// there is not. An empty diagram with no selection gives 0 and 0, so false.
bool NetworkDiagramViewController::canSelectAll() const
{
    if (!m_document)
        return false;
    qsizetype drawn = 0;
    for (const NDTaskView *view : m_canvas->organizer()->taskViews)
        drawn += view->drawing() ? 1 : 0;
    return m_document->editingOrganizer()->selectedTaskID().size() != drawn;
}

// Asks the document's selection, not the marks on the nodes; canDelete() rests on the same answer.
bool NetworkDiagramViewController::canDeselectAll() const
{
    return m_document && !m_document->editingOrganizer()->selectedTaskID().isEmpty();
}

bool NetworkDiagramViewController::canDelete() const
{
    return canDeselectAll();
}
