/*
 * Formats both numbers in the default locale, then compares the resulting texts, not the values.
 */
#include "platform/SizeBound.h"

#include "platform/Localized.h"

#include <QLocale>

namespace SizeBound {

Texts texts(qint64 size, qint64 bound)
{
    const QLocale locale;
    Texts rounded{locale.formattedDataSize(size), locale.formattedDataSize(bound)};
    if (rounded.size != rounded.bound)
        return rounded;
    // Sizes 268435457 and 268435456 both round to 256.00 MiB, so only full digits tell them apart.
    const QString exact = TQLocalized::string(QStringLiteral("%1 bytes"));
    return {exact.arg(locale.toString(size)), exact.arg(locale.toString(bound))};
}

} // namespace SizeBound
