#pragma once

#include <QList>
#include <QtGlobal>

#include <algorithm>

// Lists of identifiers are compared element by element, never with QList's own ==: Qt 6.4 hands
// memcmp the null data of an empty list when the other empty list has storage (as any list has
// once sorted), which is undefined behaviour.
inline bool sameIdentifiers(const QList<qint64> &a, const QList<qint64> &b)
{
    return std::equal(a.cbegin(), a.cend(), b.cbegin(), b.cend());
}
