#include "ui/controls/ButtonMenu.h"

#include <QEvent>
#include <QMenu>
#include <QToolButton>

#include "ui/controls/AppImages.h"
#include "ui/controls/ControlGeometry.h"

namespace {
const QString kArrowImage = QStringLiteral("popover_unfold");
}

ButtonMenu::ButtonMenu(const QString &title, QWidget *parent) : QPushButton(title, parent)
{
    setup();
}

void ButtonMenu::setup()
{
    setIsShowArrow(true);
    if (!m_bottomButton) {
        m_bottomButton = new QToolButton(this);
        m_bottomButton->setIcon(QIcon(AppImages::image(kArrowImage)));
        m_bottomButton->setIconSize(AppImages::size(kArrowImage));
        m_bottomButton->setAutoRaise(true);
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
    return ControlGeometry::kButtonMenuIntrinsicSize.toSize();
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
    QPushButton::resizeEvent(event);
    placeArrow();
}

void ButtonMenu::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && m_isShowArrow && m_bottomButton)
        m_bottomButton->setHidden(!isEnabled());
}

void ButtonMenu::downButtonClick()
{
    if (!m_buttonMenu || !m_isShowArrow || !isEnabled())
        return;
    m_buttonMenu->popup(mapToGlobal(QPoint(width(), height())));
}
