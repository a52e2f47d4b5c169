#pragma once

#include "worktime/TQTimeSpan.h"
#include "worktime/TQTimeSpanFormatter.h"

#include <QByteArrayView>
#include <QDataStream>
#include <QIODevice>
#include <QLocale>
#include <QString>
#include <QVariant>

#include <array>

namespace fuzzharness {

// Typed duration text and the formatter's own archived settings. The first byte chooses: below 0x80
// it sets the options (bits) and the next two bytes pick the shown units and the locale, the rest
// is the typed text; from 0x80 on the rest is an archived formatter, which then parses and shows a
// few fixed values.
inline QString duration_text(QByteArrayView data)
{
    if (data.isEmpty())
        return {};
    const auto mode = quint8(data[0]);
    TQTimeSpanFormatter formatter;

    auto exercise = [&formatter](const QString &text) -> QString {
        QVariant object;
        QString message;
        if (!formatter.getObjectValue(&object, text, &message)) {
            if (message.isEmpty())
                return QStringLiteral("a refused text without a message");
            return {};
        }
        (void)formatter.stringForObjectValue(object);
        (void)formatter.editingStringForObjectValue(object);
        if (object.typeId() == QMetaType::Double)
            (void)formatter.stringForObjectValue(formatter.timeSpanValueForNumberValue(object.toDouble()));
        return {};
    };

    if (mode >= 0x80) {
        QByteArray archived = data.sliced(1).toByteArray();
        QDataStream stream(&archived, QIODevice::ReadOnly);
        if (!formatter.initWithCoder(stream))
            return {};
        for (double value : {0.0, 1.5, 12345.0, -7.25, 1e12})
            (void)formatter.stringForObjectValue(value);
        (void)formatter.placeholderString();
        return exercise(QStringLiteral("1y 2mo 3w 4d 5h 6m 7s"));
    }
    if (data.size() < 3)
        return {};
    static const std::array<QLocale, 6> locales{
        QLocale::c(), QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France),
        QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::Arabic, QLocale::Egypt),
        QLocale(QLocale::Hindi, QLocale::India)};
    if (mode & 0x01)
        formatter.setStandardCalendarTime();
    formatter.setShouldReturnNumber(mode & 0x02);
    formatter.setFloatValuesInSeconds(mode & 0x04);
    formatter.setUsesArchiveUnitStrings(mode & 0x08);
    formatter.setUseVerboseFormat(mode & 0x10);
    if (mode & 0x40)
        formatter.setRoundingInterval(0.25f);
    const auto units = quint8(data[1]);
    for (int unit = 0; unit < 7; ++unit) {
        const bool shown = units & (1 << unit);
        switch (unit) {
        case 0: formatter.setDisplayYears(shown); break;
        case 1: formatter.setDisplayMonths(shown); break;
        case 2: formatter.setDisplayWeeks(shown); break;
        case 3: formatter.setDisplayDays(shown); break;
        case 4: formatter.setDisplayHours(shown); break;
        case 5: formatter.setDisplayMinutes(shown); break;
        default: formatter.setDisplaySeconds(shown); break;
        }
    }
    // The number format comes with the locale only through the archive, as a document restores it:
    // the archived settings are read back with the locale's name in front.
    QByteArray archived;
    {
        QDataStream out(&archived, QIODevice::WriteOnly);
        formatter.encodeWithCoder(out);
    }
    QByteArray localized;
    {
        QDataStream in(archived);
        QString ignoredName;
        in >> ignoredName;
        QDataStream out(&localized, QIODevice::WriteOnly);
        out << locales[quint8(data[2]) % locales.size()].name();
        out.writeRawData(archived.constData() + in.device()->pos(), int(archived.size() - in.device()->pos()));
    }
    QDataStream restore(localized);
    if (!formatter.initWithCoder(restore))
        return QStringLiteral("the formatter's own archive does not read back");
    formatter.setDisplayUnmodifiedTimeSpan(mode & 0x20);
    return exercise(QString::fromUtf8(data.sliced(3)));
}

} // namespace fuzzharness
