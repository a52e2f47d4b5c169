/*
 * Draws a row of titled segments and toggles the one under the pointer when the left button is
 * released. setItems measures the titles and stores the layout that both hit testing and painting
 * use. Press and move only update the tracked segment for the highlight; release changes the
 * selection set and then calls the owner's block. Selection shows only in the title colour.
 */
#include "ui/controls/MultiSelectSegmentView.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "ui/controls/ControlPainting.h"

using namespace ControlGeometry;
using ControlPainting::namedColor;

TQMultiSelectSegmentView::TQMultiSelectSegmentView(QWidget *parent) : QWidget(parent)
{
    // The system font at 12, counted in pixels as every other label of the kit: a point size would
    // grow by the screen's 96/72 and stand a size above the labels beside it.
    m_titleFont = QApplication::font();
    m_titleFont.setPixelSize(12);
    setFocusPolicy(Qt::NoFocus);
}

// The layout is computed only here, from the current width, title font and equal-parts flag, so
// set those first and call this again after a change.
void TQMultiSelectSegmentView::setItems(const QStringList &items)
{
    m_items = items;
    const QFontMetricsF metrics(m_titleFont);
    QList<qreal> widths;
    for (const QString &title : items)
        widths.append(metrics.horizontalAdvance(title));
    m_layout = multiSegmentLayout(widths, width(), m_isEqualParts);
    update();
}

// Changes from code repaint but do not call the select block, which only a click does; an owner
// can set the state without hearing it back.
void TQMultiSelectSegmentView::selectSegment(int index)
{
    m_selectedItems.insert(index);
    update();
}

void TQMultiSelectSegmentView::deselectSegment(int index)
{
    m_selectedItems.remove(index);
    update();
}

// -1 stands for a point outside the control, its borders counting as inside. The layout lookup
// goes by x alone, so y has to be checked here.
int TQMultiSelectSegmentView::trackedIndex(const QPointF &point) const
{
    if (point.x() < 0 || point.x() > width() || point.y() < 0 || point.y() > height())
        return -1;
    return multiSegmentIndexAt(m_layout, point.x());
}

void TQMultiSelectSegmentView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_pressed = true;
    m_enteredItem = multiSegmentIndexAt(m_layout, event->position().x());
    update();
}

void TQMultiSelectSegmentView::mouseMoveEvent(QMouseEvent *event)
{
    // Qt keeps sending moves to the pressed widget outside its bounds, where this yields -1 and
    // the highlight goes out.
    const int entered = trackedIndex(event->position());
    if (entered != m_enteredItem) {
        m_enteredItem = entered;
        update();
    }
}

void TQMultiSelectSegmentView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // The release position decides, not the press: pressing segment 0 and letting go over segment
    // 2 toggles 2, and letting go outside toggles nothing.
    const int toggled = trackedIndex(event->position());
    // The tracking state is cleared and the set changed before a block runs, so the owner's code
    // sees the finished state.
    m_pressed = false;
    m_enteredItem = -1;
    if (toggled >= 0) {
        if (m_selectedItems.contains(toggled)) {
            m_selectedItems.remove(toggled);
            if (m_deselectBlock)
                m_deselectBlock(toggled);
        } else {
            m_selectedItems.insert(toggled);
            if (m_selectBlock)
                m_selectBlock(toggled);
        }
    }
    update();
}

void TQMultiSelectSegmentView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    // Only the fill is drawn now; the border comes last so that highlights and separators do not
    // cover it.
    ControlPainting::drawFlatBox(painter, bounds, kBoxCornerRadius, namedColor("ControlViewType2FillColor"), QColor(), 0);
    const QFontMetricsF metrics(m_titleFont);
    const qreal titleHeight = metrics.height();
    painter.setFont(m_titleFont);
    for (int i = 0; i < m_layout.size(); ++i) {
        const SegmentViewItem &entry = m_layout.at(i);
        if (m_pressed && i == m_enteredItem) {
            const QRectF area(entry.x + 1, 0, entry.width - 1, height());
            // Rounding is applied at the outer ends to follow the box; segments between them stay
            // square.
            unsigned corners = 0;
            if (i == 0)
                corners = ControlPainting::MinXMinY | ControlPainting::MinXMaxY;
            else if (i == m_layout.size() - 1)
                corners = ControlPainting::MaxXMinY | ControlPainting::MaxXMaxY;
            painter.fillPath(ControlPainting::roundedRectPath(area, corners, kBoxCornerRadius, kBoxCornerRadius),
                             QColor::fromRgbF(1, 1, 1, kMultiSegmentHighlightAlpha));
        }
        if (i < m_items.size()) {
            // Disabled wins over selected, so a disabled control does not show which segments are
            // on.
            const char *colour = !isEnabled() ? "ControlViewType2FontDisableColor"
                                 : m_selectedItems.contains(i) ? "ControlViewType2FontSelectColor"
                                                               : "ControlViewType2FontColor";
            painter.setPen(namedColor(colour));
            const QRectF box(entry.x, (height() - titleHeight) / 2, entry.width, titleHeight);
            painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop,
                             metrics.elidedText(m_items.at(i), Qt::ElideRight, qMax<qreal>(0, box.width())));
        }
        // A separator follows each segment but the last, one pixel short of the top and bottom
        // edges.
        if (i + 1 < m_layout.size())
            painter.fillRect(QRectF(entry.x + entry.width, 1, kHairline, height() - 2),
                             namedColor("ControlViewType2BorderColor"));
    }
    ControlPainting::drawFlatBox(painter, bounds, kBoxCornerRadius, QColor(), namedColor("ControlViewType2BorderColor"),
                                 kHairline);
}
