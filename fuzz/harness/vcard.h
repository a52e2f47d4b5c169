#pragma once

#include "platform/VCard.h"

#include <QByteArrayView>
#include <QString>

namespace fuzzharness {

// A contacts file as the user picks it: read with tight bounds and with the usual ones. The bounds
// must hold whatever the file says.
inline QString vcard(QByteArrayView data)
{
    const QByteArray bytes = data.toByteArray();
    VCardReader::Limits limits;
    limits.maxFileBytes = 1 << 20;
    limits.maxLineChars = 4096;
    limits.maxContacts = 64;
    limits.maxValuesPerContact = 16;

    for (const VCardReader::Limits &bounds : {limits, VCardReader::Limits()}) {
        const VCardReadResult result = VCardReader::read(bytes, bounds);
        if (result.contacts.size() > bounds.maxContacts)
            return QStringLiteral("more contacts than the bound");
        for (const VCardContact &contact : result.contacts) {
            if (contact.phoneNumbers.size() > bounds.maxValuesPerContact
                || contact.emailAddresses.size() > bounds.maxValuesPerContact
                || contact.postalAddresses.size() > bounds.maxValuesPerContact)
                return QStringLiteral("more values in one contact than the bound");
            (void)contact.displayName();
        }
    }
    return {};
}

} // namespace fuzzharness
