#pragma once

#include <QString>

// Sizes told against the bound they pass ("holds %1, more than the %2 an entry may hold").
namespace SizeBound {

struct Texts
{
    QString size;
    QString bound;
};

// The rounded figures ("256.00 MiB") where they differ; exact bytes where rounding would show a size
// just past its bound as equal to it.
Texts texts(qint64 size, qint64 bound);

} // namespace SizeBound
