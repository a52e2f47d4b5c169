/*
 * Builds a tool button with a second, smaller tool button as its child for the arrow. Because the
 * child receives its own clicks, pressing the arrow opens the menu while the body keeps its
 * ordinary click. The arrow is placed again on each resize, and its visibility follows the arrow
 * setting and changes of the enabled state.
 */
#include "ui/controls/ButtonMenu.h"

#include <QEvent>
#include <QMenu>
#include <QToolButton>

#include "ui/controls/AppImages.h"
#include "ui/controls/ControlGeometry.h"

namespace {
const QString kArrowImage = QStringLiteral("popover_unfold");
}

ButtonMenu::ButtonMenu(const QString &title, QWidget *parent) : QToolButton(parent)
{
    setText(title);
    setup();
}

void ButtonMenu::setup()
{
    // The arrow does not exist yet on the first call, so this only stores the flag; the
    // setHidden() at the end applies it.
    setIsShowArrow(true);
    if (!m_bottomButton) {
        m_bottomButton = new QToolButton(this);
        m_bottomButton->setIcon(QIcon(AppImages::image(kArrowImage)));
        m_bottomButton->setIconSize(AppImages::size(kArrowImage));
        m_bottomButton->setAutoRaise(true);
        // Clicking the arrow leaves the keyboard focus where it was.
        m_bottomButton->setFocusPolicy(Qt::NoFocus);
        m_bottomButton->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; }"));
        connect(m_bottomButton, &QToolButton::clicked, this, &ButtonMenu::downButtonClick);
        placeArrow();
    }
    m_bottomButton->setHidden(!m_isShowArrow);
}

void ButtonMenu::setIsShowArrow(bool show)
{
    m_isShowArrow = show;
    if (m_bottomButton)
        m_bottomButton->setHidden(!show);
}

QSize ButtonMenu::sizeHint() const
{
    const QSize intrinsic = ControlGeometry::kButtonMenuIntrinsicSize.toSize();
    // In a toolbar the item's label lies under the picture, inside the button: it grows by the label.
    if (toolButtonStyle() == Qt::ToolButtonTextUnderIcon)
        return QToolButton::sizeHint().expandedTo(intrinsic);
    return intrinsic;
}

QSize ButtonMenu::minimumSizeHint() const
{
    return sizeHint();
}

void ButtonMenu::placeArrow()
{
    if (!m_bottomButton)
        return;
    const QRectF frame = ControlGeometry::buttonMenuArrowFrame(QSizeF(size()), QSizeF(AppImages::size(kArrowImage)));
    m_bottomButton->setGeometry(frame.toRect());
}

void ButtonMenu::resizeEvent(QResizeEvent *event)
{
    QToolButton::resizeEvent(event);
    placeArrow();
}

void ButtonMenu::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    // Testing the flag keeps an arrow that was switched off from reappearing when the button is
    // enabled again.
    if (event->type() == QEvent::EnabledChange && m_isShowArrow && m_bottomButton)
        m_bottomButton->setHidden(!isEnabled());
}

void ButtonMenu::downButtonClick()
{
    if (!m_buttonMenu || !m_isShowArrow || !isEnabled())
        return;
    // popup() returns at once, without waiting for a choice. A menu deleted elsewhere reads as
    // null through the QPointer and is caught above.
    m_buttonMenu->popup(mapToGlobal(QPoint(width(), height())));
}
