#pragma once

#include "platform/Date.h"

#include <QHash>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <climits>

// The date texts of one report, each as DateTexts::dateTimeText() gives it in the zone and locale
// of the moment it is made. Reading an instant through the zone costs several times formatting it:
// the zone's offset is found once for each stretch between two of its changes, and each distinct
// instant is formatted once.
class ReportDateTexts
{
public:
    explicit ReportDateTexts(bool withTime);

    QString text(Date date);

private:
    // The zone's offset for the instant, in milliseconds; false when it must be read whole.
    bool offsetAt(qint64 ms, qint64 *offset);

    bool m_withTime;
    QTimeZone m_zone;
    QLocale m_locale;
    QString m_pattern;
    bool m_shortcut = false;
    qint64 m_from = 0; // the stretch with the offset below, from its first millisecond
    qint64 m_to = 0;   // to the one after its last: none yet
    qint64 m_offset = 0;
    QHash<qint64, QString> m_texts;
};
