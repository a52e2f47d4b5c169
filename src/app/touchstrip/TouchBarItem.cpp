/*
 * Creates an item's widget on demand and reaches the window and its document through a guarded
 * pointer, which reads null once the window is gone.
 */
#include "app/touchstrip/TouchBarItem.h"

#include "app/window/MainWindowController.h"
#include "platform/Localized.h"

TouchBarItem::TouchBarItem(const QString &identifier, MainWindowController *controller, QObject *parent)
    : QObject(parent), m_identifier(identifier), m_controller(controller)
{
}

TouchBarItem::~TouchBarItem()
{
    delete m_view.data();
}

void TouchBarItem::setCustomizationLabel(const QString &englishKey)
{
    m_customizationLabel = TQLocalized::string(englishKey);
}

QWidget *TouchBarItem::view()
{
    // Also true after someone else deleted the widget; the next call then makes a new one.
    if (m_view.isNull())
        m_view = makeView();
    return m_view.data();
}

MainWindowController *TouchBarItem::windowController() const
{
    return m_controller.data();
}

VLDocument *TouchBarItem::document() const
{
    return m_controller ? m_controller->document() : nullptr;
}
