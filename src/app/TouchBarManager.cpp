/*
 * Builds the three strip items for one window and passes each the same controller, with the
 * manager as parent so that their lifetime follows its own.
 */
#include "app/TouchBarManager.h"

#include "app/MainWindowController.h"
#include "app/TouchBarItemAssigments.h"
#include "app/TouchBarItemComplition.h"
#include "app/TouchBarItemTaskColor.h"

TouchBarManager::TouchBarManager(MainWindowController *controller, QObject *parent)
    : QObject(parent), m_controller(controller)
{
    m_touchBarItemAssigments = new TouchBarItemAssigments(QStringLiteral("touchBarItemAssigments"), controller, this);
    m_touchBarItemComplition = new TouchBarItemComplition(QStringLiteral("touchBarItemComplition"), controller, this);
    m_touchBarItemTaskColor = new TouchBarItemTaskColor(QStringLiteral("touchBarItemTaskColor"), controller, this);
}

TouchBarManager::~TouchBarManager() = default;

MainWindowController *TouchBarManager::windowController() const
{
    // Null once the controller is destroyed, since the QPointer clears itself; callers have to
    // check.
    return m_controller.data();
}

void TouchBarManager::stateTouchBar3FromTasks(const QList<qint64> &)
{
}
