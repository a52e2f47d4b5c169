#include "app/startup/ShellApplication.h"

#include "platform/Log.h"
#include "platform/MemoryShortage.h"

#include <QEvent>

#include <new>

bool ShellApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::bad_alloc &) {
        MemoryShortage::shortageMet();
        // A paint left half-done holds the toolkit's painter and regions as they were when it stopped,
        // which the next paint would work on: that cannot be taken back, so it ends the program as
        // before.
        if (event && (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest
                      || event->type() == QEvent::UpdateLater))
            throw;
        // The line takes memory too: without it the event is still dropped.
        try {
            TQPrintLog::printLog(QStringLiteral("An event (type %1) was dropped: there was not enough memory to handle it.")
                                     .arg(int(event ? event->type() : QEvent::None)));
        } catch (const std::bad_alloc &) {
        }
        return false;
    }
}
