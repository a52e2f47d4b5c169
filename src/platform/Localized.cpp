#include "Localized.h"

#include <QCoreApplication>

QString TQLocalized::string(const QString &englishKey)
{
    if (englishKey.isEmpty())
        return englishKey;
    const QByteArray key = englishKey.toUtf8();
    return QCoreApplication::translate("Localizable", key.constData());
}
