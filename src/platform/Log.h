#pragma once

#include <QString>

// Writing to the system log (the Qt message handler: standard error or the journal).
class TQPrintLog
{
public:
    // Writes the text unchanged.
    static void printLog(const QString &text);
};

// "We must never be here: <method>", for branches that are not expected to be reached.
void logNeverHere(const char *method);
// "Is out of range in <method>", for indexes and values outside what a method accepts.
void logOutOfRange(const char *method);
