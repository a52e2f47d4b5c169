#pragma once

#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QSize>

class QAbstractScrollArea;
class QGraphicsDropShadowEffect;
class QScrollArea;
class QWidget;

// Positions, stacking order and focus of views, in one vocabulary. Positions are in the parent's
// coordinates.
namespace MyView {

bool isFirstResponder(const QWidget *view);
// This view when it has the focus, else the first such view of its children, depth first; null when none.
QWidget *findFirstResponder(QWidget *view);
// Makes `view` a child of `parent` (when it is not yet) placed above, or below, all others.
void bringSubviewToFront(QWidget *parent, QWidget *view);
void sendSubviewToBack(QWidget *parent, QWidget *view);
// Makes `view` a sibling of `sibling`, directly above or below it.
void insertSubviewAboveSubview(QWidget *view, QWidget *sibling);
void insertSubviewBelowSubview(QWidget *view, QWidget *sibling);
void reloadInputViews(QWidget *view);
QPointF center(const QWidget *view);
// Moves the view so that its centre is the point; the size stays.
void setCenter(QWidget *view, const QPointF &point);

} // namespace MyView

// Content offset and size of a scroll view. Nothing is clamped here; the scroll bars keep their own range.
namespace MyScrollView {

QPoint vlContentOffset(const QAbstractScrollArea *scrollView);
void setVlContentOffset(QAbstractScrollArea *scrollView, const QPoint &offset);
void setVlContentOffsetX(QAbstractScrollArea *scrollView, int x);
void setVlContentOffsetY(QAbstractScrollArea *scrollView, int y);
QSize vlContentSize(const QScrollArea *scrollView);
void setVlContentSize(QScrollArea *scrollView, const QSize &size);

} // namespace MyScrollView

// A shadow as offset, blur and colour; made into a widget effect where a view wants one.
struct KTShadow
{
    QPointF offset;
    qreal blurRadius = 0;
    QColor color;

    // The vertical offset comes first.
    static KTShadow shadowWith(qreal dy, qreal dx, qreal blur, const QColor &color);
    static KTShadow controlView();
    static KTShadow scrollView();
    static KTShadow scrollViewInner();
    // The caller owns the effect (a widget takes it over with setGraphicsEffect).
    QGraphicsDropShadowEffect *makeEffect() const;
};

// A path recorded element by element and turned into a QPainterPath that draws the same figure: open
// subpaths stay open (a stroked chevron must not become a triangle), closed ones are closed once.
class BezierPath
{
public:
    enum class ElementKind { MoveTo, LineTo, CurveTo, ClosePath, Other };
    struct Element
    {
        ElementKind kind = ElementKind::MoveTo;
        QPointF points[3];
    };

    void moveTo(const QPointF &point);
    void lineTo(const QPointF &point);
    void curveTo(const QPointF &end, const QPointF &control1, const QPointF &control2);
    void closePath();
    void addElement(const Element &element) { m_elements.append(element); }
    const QList<Element> &elements() const { return m_elements; }

    // An element of an unknown kind is reported in the log and skipped.
    QPainterPath cgPath() const;

private:
    QList<Element> m_elements;
};
