/*
 * Paints the header's cells and tells a click, a long press and a double click on a column apart.
 * A left press notes its column in m_pressedSection and starts a single-shot timer. Whichever
 * comes first, the timer, a drag or the release, sets the column back to -1, so one press gives at
 * most one of the signals. Presses, moves and releases also go to QHeaderView, which does the
 * moving and resizing of columns.
 */
#include "table/GanttTableHeaderView.h"

#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "appearance/PageTexts.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kLongPressMilliseconds = 500;
constexpr int kTitleBoxHeight = 22;
} // namespace

GanttTableHeaderView::GanttTableHeaderView(QWidget *parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setStretchLastSection(false);
    setMinimumSectionSize(20);
    setDefaultAlignment(Qt::AlignCenter);
    setFixedHeight(kHeight);
    m_longPress.setSingleShot(true);
    m_longPress.setInterval(kLongPressMilliseconds);
    // The column is cleared after the signal, which is how the release that follows knows the
    // press has been used.
    connect(&m_longPress, &QTimer::timeout, this, [this] {
        if (m_pressedSection >= 0)
            emit fitRequested(m_pressedSection, false);
        m_pressedSection = -1;
    });
}

QSize GanttTableHeaderView::sizeHint() const
{
    return QSize(QHeaderView::sizeHint().width(), kHeight);
}

// The base class is not called, so nothing of the style's own header, such as a sort arrow,
// appears.
void GanttTableHeaderView::paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    painter->save();
    // The cells keep the time scale's height; a strip the header is given below them covers the rest.
    const QRect cell(rect.x(), rect.y(), rect.width(), qMin(rect.height(), kHeight));
    // A strip of one point along the bottom is the border; the rest is the flat fill.
    const QRect rest(cell.x(), cell.y(), cell.width(), cell.height() - 1);
    painter->fillRect(rest, AppColors::color(QStringLiteral("TableHeaderFillColor")).toQColor());
    const QColor border = AppColors::color(QStringLiteral("TableHeaderBorderColor")).toQColor();
    // In a cell of 34 from y 0 the fill covers 0 to 32 and this line is drawn at 33.
    painter->fillRect(QRect(cell.x(), cell.bottom(), cell.width(), 1), border);
    painter->fillRect(QRect(rest.right(), rest.y(), 1, rest.height()), border);
    // With 33 points of fill the inset is 5, which leaves the title 23. A cell lower than the
    // title box gets an inset of 0, not a negative one that would enlarge the box.
    const int inset = qMax(0, (rest.height() - kTitleBoxHeight) / 2);
    const QRect titleBox = rest.adjusted(2, inset, -2, -inset);
    painter->setFont(AppFonts::SFProTextLight12());
    painter->setPen(AppColors::color(QStringLiteral("TableHeaderLabelColor")).toQColor());
    const QString title = model() ? model()->headerData(logicalIndex, orientation()).toString() : QString();
    const QString shown = painter->fontMetrics().elidedText(title, Qt::ElideRight, titleBox.width());
    PageTexts::draw(painter, static_cast<const QWidget *>(this), titleBox, Qt::AlignCenter, shown);
    painter->restore();
}

int GanttTableHeaderView::sectionForGesture(int x) const
{
    const int logical = logicalIndexAt(x);
    if (logical < 0)
        return -1;
    // Near a section edge the press belongs to resizing.
    const int left = sectionViewportPosition(logical);
    // For a column from 100 to 180, x from 104 to 176 counts as a press on it; 103 and 177 belong
    // to the edges.
    const int right = left + sectionSize(logical);
    if (x - left < 4 || right - x < 4)
        return -1;
    return logical;
}

void GanttTableHeaderView::mousePressEvent(QMouseEvent *event)
{
    QHeaderView::mousePressEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    // The base class has already had the press, so resizing starts as usual where this gives -1.
    m_pressedSection = sectionForGesture(event->position().toPoint().x());
    if (m_pressedSection >= 0)
        m_longPress.start();
}

void GanttTableHeaderView::mouseMoveEvent(QMouseEvent *event)
{
    // Dragging a column to move it is no long press.
    if (event->buttons() & Qt::LeftButton) {
        // Any movement with the button down is enough, however small; moves without it leave the
        // press alone.
        m_longPress.stop();
        m_pressedSection = -1;
    }
    QHeaderView::mouseMoveEvent(event);
}

void GanttTableHeaderView::mouseReleaseEvent(QMouseEvent *event)
{
    // After a long press fired, or a move, the section is no longer pressed: no click.
    m_longPress.stop();
    // Read before the reset on the next line, which would lose the answer.
    const bool click = m_pressedSection >= 0;
    m_pressedSection = -1;
    QHeaderView::mouseReleaseEvent(event);
    if (click && event->button() == Qt::LeftButton)
        emit clicked();
}

// The first press and release of the pair have already sent clicked, so a double click gives that
// signal once and then the fit. The edges are not left out here: a double click there fits the
// column under the pointer. The base class is passed over in that case, and its own double-click
// signals stay silent.
void GanttTableHeaderView::mouseDoubleClickEvent(QMouseEvent *event)
{
    m_longPress.stop();
    m_pressedSection = -1;
    const int logical = logicalIndexAt(event->position().toPoint());
    if (logical >= 0 && event->button() == Qt::LeftButton) {
        emit fitRequested(logical, true);
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}
