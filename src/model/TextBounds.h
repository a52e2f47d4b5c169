#pragma once

#include <QString>
#include <QStringList>

// The lengths texts may have in a plan, in UTF-16 code units. A name is what the outline's title cell
// and the resource inspector take when typed; notes and the other free texts take far more, but stay
// well below what the text layout can draw: a name or note of hundreds of megabytes brought in from a
// file would otherwise make a paint fail. Texts that come from outside are cut to these.
namespace TextBounds {

inline constexpr qsizetype kName = 200;
inline constexpr qsizetype kLongText = qsizetype(1) << 20;

// The text cut to `limit`, never between the two halves of a surrogate pair. `cut`, when given, is
// set when something was taken off.
inline QString bounded(const QString &text, qsizetype limit, bool *cut = nullptr)
{
    if (text.size() <= limit) {
        if (cut)
            *cut = false;
        return text;
    }
    if (cut)
        *cut = true;
    qsizetype length = limit;
    if (length > 0 && text.at(length - 1).isHighSurrogate())
        --length;
    return text.left(length);
}

// Each entry of the list cut to `limit`; `cut` is set when any was.
inline QStringList bounded(const QStringList &texts, qsizetype limit, bool *cut = nullptr)
{
    QStringList result;
    result.reserve(texts.size());
    bool any = false;
    for (const QString &text : texts) {
        bool one = false;
        result.append(bounded(text, limit, &one));
        any = any || one;
    }
    if (cut)
        *cut = any;
    return result;
}

} // namespace TextBounds
