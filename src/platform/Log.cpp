/*
 * Sends text to Qt's message handler, as info or warnings.
 */
#include "Log.h"

#include <QDebug>

void TQPrintLog::printLog(const QString &text)
{
    // Without noquote, QDebug would quote and escape the string.
    qInfo().noquote() << text;
}

void logNeverHere(const char *method)
{
    qWarning("We must never be here: %s", method ? method : "");
}

void logOutOfRange(const char *method)
{
    qWarning("Is out of range in %s", method ? method : "");
}
