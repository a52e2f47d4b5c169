#include "app/startup/ShellApplication.h"

#include "platform/Log.h"

#include <QEvent>

#include <new>

bool ShellApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        // The line takes memory too: without it the event is still dropped.
        try {
            TQPrintLog::printLog(QStringLiteral("An event (type %1) was dropped: there was not enough memory to handle it.")
                                     .arg(int(event ? event->type() : QEvent::None)));
        } catch (const std::bad_alloc &) {
        }
        return false;
    }
}
