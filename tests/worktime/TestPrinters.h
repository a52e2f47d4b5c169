#pragma once

#include "platform/Date.h"

#include <QString>

#include <ostream>

// Readable failure messages for dates and texts.
inline void PrintTo(const Date &date, std::ostream *os)
{
    *os << date.toIsoString().toStdString();
}

inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
