#pragma once

#include <QString>

#include <functional>

// A set of Unicode code points given by a membership test.
class CharacterSet
{
public:
    using Predicate = std::function<bool(char32_t)>;

    explicit CharacterSet(Predicate predicate) : m_predicate(std::move(predicate)) {}

    // Control and format, unassigned and surrogate, punctuation and symbol characters: what a title
    // is cleaned of.
    static CharacterSet characterSetForTitle();

    bool contains(char32_t codePoint) const { return m_predicate && m_predicate(codePoint); }
    // Index (in UTF-16 units) of the first character of the text in the set, or -1.
    qsizetype indexOfFirstIn(const QString &text) const;
    // The text without the characters of the set.
    QString removingCharacters(const QString &text) const;

private:
    Predicate m_predicate;
};
