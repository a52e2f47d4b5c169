#include "ui/controls/InfoPopover.h"

#include <QScreen>
#include <QVBoxLayout>

#include "platform/NotificationCenter.h"
#include "ui/controls/FlippedView.h"

namespace {

QVariant addressOf(const InfoPopover *popover)
{
    return QVariant::fromValue(quintptr(popover));
}

} // namespace

InfoPopover::InfoPopover(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setFrameShape(QFrame::StyledPanel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
}

InfoPopover::~InfoPopover()
{
    // The center must never call a popover that is gone.
    NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this));
}

void InfoPopover::setContentWidget(QWidget *content)
{
    if (m_content == content)
        return;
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

PopoverV *InfoPopover::backgroundView()
{
    if (!m_background) {
        m_background = new PopoverV(this);
        m_background->hide();
        NotificationCenter::defaultCenter().addObserver(static_cast<const void *>(this),
                                                        QLatin1String(kPopoverWillShowNotification),
                                                        [this](const Notification &notification) {
                                                            if (notification.object == addressOf(this))
                                                                popoverWillOpen();
                                                        });
    }
    return m_background;
}

void InfoPopover::setBackgroundColor(const QColor &color)
{
    backgroundView()->setVColor(color);
    backgroundView()->update();
}

QColor InfoPopover::backgroundColor() const
{
    return m_background ? m_background->vColor() : QColor();
}

void InfoPopover::popoverWillOpen()
{
    if (!m_background || m_backgroundInserted)
        return;
    m_backgroundInserted = true;
    m_background->setGeometry(rect().adjusted(1, 1, -1, -1));
    m_background->lower();
    m_background->show();
}

void InfoPopover::showRelativeToRect(const QRect &rect, QWidget *view, Edge preferredEdge)
{
    if (!view)
        return;
    adjustSize();
    const QRect global(view->mapToGlobal(rect.topLeft()), rect.size());
    QPoint origin(global.center().x() - width() / 2,
                  preferredEdge == Edge::MaxY ? global.bottom() + 1 : global.top() - height());
    if (const QScreen *screen = view->screen()) {
        const QRect available = screen->availableGeometry();
        if (preferredEdge == Edge::MaxY && origin.y() + height() > available.bottom())
            origin.setY(global.top() - height());
        origin.setX(qBound(available.left(), origin.x(), qMax(available.left(), available.right() - width())));
    }
    move(origin);
    show();
}

void InfoPopover::showEvent(QShowEvent *event)
{
    NotificationCenter::defaultCenter().postNotification(QLatin1String(kPopoverWillShowNotification), addressOf(this));
    QFrame::showEvent(event);
}

void InfoPopover::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    emit popoverWillClose();
}

void InfoPopover::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    if (m_background && m_backgroundInserted)
        m_background->setGeometry(rect().adjusted(1, 1, -1, -1));
}
