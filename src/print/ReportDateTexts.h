#pragma once

#include "platform/Date.h"

#include <QHash>
#include <QLocale>
#include <QString>

// The date texts of one report, each as DateTexts::dateTimeText() gives it in the zone and locale
// of the moment it is made. Reading an instant through the zone costs several times formatting it:
// the zone's offsets are read from the table the date library keeps, and each distinct instant is
// formatted once.
class ReportDateTexts
{
public:
    explicit ReportDateTexts(bool withTime);

    QString text(Date date);

private:
    bool m_withTime;
    QLocale m_locale;
    QString m_pattern;
    bool m_shortcut = false;
    QHash<qint64, QString> m_texts;
};
