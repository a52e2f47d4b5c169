/*
 * Paints a rounded, filled and outlined box behind the single text view placed in its layout,
 * whose margins keep the view off the border.
 */
#include "inspectors/NoteScrollView.h"

#include "ui/controls/ControlPainting.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

NoteScrollView::NoteScrollView(QWidget *parent) : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 3, 4, 3);
}

void NoteScrollView::setDocumentView(QWidget *view)
{
    layout()->addWidget(view);
}

void NoteScrollView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    // The inset is half the 0.5 pen width, so the outline's outer edge falls on the widget's edge
    // instead of being cut off.
    box.addRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
    painter.fillPath(box, ControlPainting::namedColor("ControlViewType1FillColor"));
    painter.setClipPath(box);
    painter.setPen(QPen(ControlPainting::namedColor("ControlViewType1BorderColor"), 0.5));
    painter.drawPath(box);
}
