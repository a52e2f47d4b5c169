#pragma once

#include <QString>

// Interface texts are looked up with their English wording as the key; without a translation the key
// itself comes back.
class TQLocalized
{
public:
    static QString string(const QString &englishKey);
};
