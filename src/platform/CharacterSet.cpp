/*
 * Tests text against a set one code point at a time, so that a character made of two UTF-16 units
 * is judged whole. The title set works by Unicode category; letters, marks, digits and spaces fall
 * outside it, so "A-B (1)" is cleaned to "AB 1".
 */
#include "CharacterSet.h"

#include <QChar>
#include <QStringView>

CharacterSet CharacterSet::characterSetForTitle()
{
    return CharacterSet([](char32_t codePoint) {
        // Values past the Unicode range count as members without asking for a category.
        if (codePoint > 0x10FFFF)
            return true;
        switch (QChar::category(codePoint)) {
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_NotAssigned:
        case QChar::Punctuation_Connector:
        case QChar::Punctuation_Dash:
        case QChar::Punctuation_Open:
        case QChar::Punctuation_Close:
        case QChar::Punctuation_InitialQuote:
        case QChar::Punctuation_FinalQuote:
        case QChar::Punctuation_Other:
        case QChar::Symbol_Math:
        case QChar::Symbol_Currency:
        case QChar::Symbol_Modifier:
        case QChar::Symbol_Other:
            return true;
        default:
            return false;
        }
    });
}

qsizetype CharacterSet::indexOfFirstIn(const QString &text) const
{
    qsizetype index = 0;
    for (char32_t codePoint : QStringView(text).toUcs4()) {
        if (contains(codePoint))
            return index;
        // Keeps the result usable as a QString position: after one letter such as U+1D49C, the
        // next character is at 2.
        index += QChar::requiresSurrogates(codePoint) ? 2 : 1;
    }
    return -1;
}

QString CharacterSet::removingCharacters(const QString &text) const
{
    QString result;
    result.reserve(text.size());
    for (char32_t codePoint : QStringView(text).toUcs4())
        if (!contains(codePoint))
            result.append(QChar::fromUcs4(codePoint));
    return result;
}
