/*
 * Looks a text up in the installed translators, then in a small English table, then gives the key
 * itself.
 */
#include "Localized.h"

#include <QCoreApplication>
#include <QHash>

namespace {

// Keys whose English text is not the key itself.
const QHash<QString, QString> &englishTexts()
{
    static const QHash<QString, QString> texts{{QStringLiteral("Group create"), QStringLiteral("Group")}};
    return texts;
}

} // namespace

QString TQLocalized::string(const QString &englishKey)
{
    if (englishKey.isEmpty())
        return englishKey;
    const QByteArray key = englishKey.toUtf8();
    const QString translated = QCoreApplication::translate("Localizable", key.constData());
    // Qt hands the key back when nothing translates it; "Group create" then becomes "Group" below.
    if (translated != englishKey)
        return translated;
    return englishTexts().value(englishKey, englishKey);
}
