/*
 * Helpers for widget focus, stacking, centring and scrolling, along with shadow values and a path
 * that is recorded first and built later. The stacking functions share one step that moves a view
 * under the right parent before its order is changed. The path keeps its elements in the order
 * they were added and replays them into a QPainterPath on request.
 */
#include "ui/controls/ViewHelpers.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QScrollArea>
#include <QScrollBar>

#include "platform/Log.h"

namespace MyView {

// A window remembers its focus widget while it is inactive, so hasFocus() is needed too: in an
// inactive window the answer is false.
bool isFirstResponder(const QWidget *view)
{
    return view && view->window() && view->window()->focusWidget() == view && view->hasFocus();
}

// Searches depth first, the view itself before its children, and gives null when none has the
// focus.
QWidget *findFirstResponder(QWidget *view)
{
    if (!view)
        return nullptr;
    if (isFirstResponder(view))
        return view;
    for (QObject *child : view->children()) {
        if (auto *widget = qobject_cast<QWidget *>(child)) {
            if (QWidget *found = findFirstResponder(widget))
                return found;
        }
    }
    return nullptr;
}

namespace {

// Changing the parent hides a widget, hence the show(). A view already under this parent is left
// as it is, so a hidden one stays hidden.
void adopt(QWidget *parent, QWidget *view)
{
    if (view->parentWidget() != parent) {
        view->setParent(parent);
        view->show();
    }
}

} // namespace

void bringSubviewToFront(QWidget *parent, QWidget *view)
{
    if (!parent || !view)
        return;
    adopt(parent, view);
    view->raise();
}

void sendSubviewToBack(QWidget *parent, QWidget *view)
{
    if (!parent || !view)
        return;
    adopt(parent, view);
    view->lower();
}

void insertSubviewAboveSubview(QWidget *view, QWidget *sibling)
{
    if (!view || !sibling || !sibling->parentWidget())
        return;
    adopt(sibling->parentWidget(), view);
    // Directly above: below whatever was above the sibling.
    view->raise();
    // Child order is stacking order, and raise() has just put the view last, so the list has to be
    // read after it. From sibling, B, view, the view goes under B and ends up directly above the
    // sibling. If no other widget follows, raising was enough.
    const QObjectList siblings = sibling->parentWidget()->children();
    const qsizetype at = siblings.indexOf(sibling);
    for (qsizetype i = at + 1; i < siblings.size(); ++i) {
        auto *above = qobject_cast<QWidget *>(siblings.at(i));
        if (above && above != view) {
            view->stackUnder(above);
            break;
        }
    }
}

void insertSubviewBelowSubview(QWidget *view, QWidget *sibling)
{
    if (!view || !sibling || !sibling->parentWidget())
        return;
    adopt(sibling->parentWidget(), view);
    // stackUnder() works only between widgets of one parent, so the view has to be adopted first.
    view->stackUnder(sibling);
}

void reloadInputViews(QWidget *view)
{
    if (view)
        view->update();
}

// In the parent's coordinates. Halves are kept, which QRect::center() would lose. The view must
// not be null.
QPointF center(const QWidget *view)
{
    const QRect frame = view->geometry();
    return QPointF(frame.x() + frame.width() / 2.0, frame.y() + frame.height() / 2.0);
}

void setCenter(QWidget *view, const QPointF &point)
{
    // Widgets sit on whole pixels, so the centre can be half a pixel off: a width of 5 centred on
    // x = 10 starts at 8, and center() then gives 10.5.
    view->move(qRound(point.x() - view->width() / 2.0), qRound(point.y() - view->height() / 2.0));
}

} // namespace MyView

namespace MyScrollView {

QPoint vlContentOffset(const QAbstractScrollArea *scrollView)
{
    return QPoint(scrollView->horizontalScrollBar()->value(), scrollView->verticalScrollBar()->value());
}

void setVlContentOffset(QAbstractScrollArea *scrollView, const QPoint &offset)
{
    // Scroll bars clamp to their range, so an offset beyond the content stops at its edge.
    scrollView->horizontalScrollBar()->setValue(offset.x());
    scrollView->verticalScrollBar()->setValue(offset.y());
}

void setVlContentOffsetX(QAbstractScrollArea *scrollView, int x)
{
    setVlContentOffset(scrollView, QPoint(x, vlContentOffset(scrollView).y()));
}

void setVlContentOffsetY(QAbstractScrollArea *scrollView, int y)
{
    setVlContentOffset(scrollView, QPoint(vlContentOffset(scrollView).x(), y));
}

QSize vlContentSize(const QScrollArea *scrollView)
{
    // An invalid size stands for no content widget.
    return scrollView->widget() ? scrollView->widget()->size() : QSize();
}

void setVlContentSize(QScrollArea *scrollView, const QSize &size)
{
    if (QWidget *document = scrollView->widget())
        document->resize(size);
}

} // namespace MyScrollView

// The vertical offset comes first here but second in the QPointF, so a call with (-1, 1) means one
// right and one up.
KTShadow KTShadow::shadowWith(qreal dy, qreal dx, qreal blur, const QColor &color)
{
    return KTShadow{QPointF(dx, dy), blur, color};
}

KTShadow KTShadow::controlView()
{
    return shadowWith(1, 0, 0.5, QColor::fromRgbF(0, 0, 0, 0.15f));
}

KTShadow KTShadow::scrollView()
{
    return shadowWith(-1, 1, 1, QColor::fromRgbF(0, 0, 0, 0.15f));
}

KTShadow KTShadow::scrollViewInner()
{
    return shadowWith(0, 0, 1, Qt::white);
}

// Makes a new effect on each call, since an effect can serve only one widget. The caller owns it
// until a widget takes it through setGraphicsEffect().
QGraphicsDropShadowEffect *KTShadow::makeEffect() const
{
    auto *effect = new QGraphicsDropShadowEffect;
    effect->setOffset(offset);
    effect->setBlurRadius(blurRadius);
    effect->setColor(color);
    return effect;
}

void BezierPath::moveTo(const QPointF &point)
{
    m_elements.append({ElementKind::MoveTo, {point, {}, {}}});
}

void BezierPath::lineTo(const QPointF &point)
{
    m_elements.append({ElementKind::LineTo, {point, {}, {}}});
}

void BezierPath::curveTo(const QPointF &end, const QPointF &control1, const QPointF &control2)
{
    // The end point comes first in the call but is stored last, in the order cubicTo() expects.
    m_elements.append({ElementKind::CurveTo, {control1, control2, end}});
}

void BezierPath::closePath()
{
    m_elements.append({ElementKind::ClosePath, {}});
}

QPainterPath BezierPath::cgPath() const
{
    QPainterPath path;
    for (const Element &element : m_elements) {
        switch (element.kind) {
        case ElementKind::MoveTo:
            path.moveTo(element.points[0]);
            break;
        case ElementKind::LineTo:
            path.lineTo(element.points[0]);
            break;
        case ElementKind::CurveTo:
            path.cubicTo(element.points[0], element.points[1], element.points[2]);
            break;
        case ElementKind::ClosePath:
            path.closeSubpath();
            break;
        // An element of this kind is logged and left out, and the rest of the path is still built.
        case ElementKind::Other:
            TQPrintLog::printLog(QStringLiteral("error"));
            break;
        }
    }
    return path;
}
