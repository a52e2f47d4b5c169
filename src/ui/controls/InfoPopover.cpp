/*
 * Places a pop-up frame, sized to the one content widget it holds, beside a rectangle of another
 * widget and within that widget's screen.
 */
#include "ui/controls/InfoPopover.h"

#include <QScreen>
#include <QVBoxLayout>

InfoPopover::InfoPopover(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
}

void InfoPopover::setContentWidget(QWidget *content)
{
    if (m_content == content)
        return;
    // Deleting the old widget also takes it out of the layout. The QPointer is null if it was
    // destroyed elsewhere.
    delete m_content;
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void InfoPopover::setContentSize(const QSize &size)
{
    if (m_content)
        m_content->setFixedSize(size);
    adjustSize();
}

void InfoPopover::showRelativeToRect(const QRect &rect, QWidget *view, Edge preferredEdge)
{
    if (!view)
        return;
    // The size must be settled first, as the origin is computed from width() and height().
    adjustSize();
    const QRect global(view->mapToGlobal(rect.topLeft()), rect.size());
    QPoint origin(global.center().x() - width() / 2,
                  preferredEdge == Edge::MaxY ? global.bottom() + 1 : global.top() - height());
    if (const QScreen *screen = view->screen()) {
        const QRect available = screen->availableGeometry();
        if (preferredEdge == Edge::MaxY && origin.y() + height() > available.bottom())
            origin.setY(global.top() - height());
        // The left edge wins when the popover is wider than the screen, so the bounds never cross.
        origin.setX(qBound(available.left(), origin.x(), qMax(available.left(), available.right() - width())));
    }
    move(origin);
    show();
}

void InfoPopover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit popoverWillClose();
}
