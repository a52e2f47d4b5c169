/*
 * Turns a contact into a resource of the project: the entry point adds an empty one, then hands it
 * to four steps that each read one part of the card and set one property of the Staff object. The
 * three list steps skip empty values and share one ordering rule, which rests on the label test at
 * the end. Texts are bounded just before they are stored.
 */
#include "model/ContactResource.h"

#include "model/ProjectHost.h"
#include "model/Project.h"
#include "model/Staff.h"
#include "model/TextBounds.h"
#include "platform/NotificationCenter.h"

#include <QStringList>

namespace {
// Work entries go to the front (a later one ahead of an earlier one), the others keep their order.
void place(QStringList &list, const QString &label, const QString &value)
{
    // Prepending reverses the work entries: home A, work B, work C comes out as C, B, A.
    if (ContactResource::isWorkLabel(label))
        list.prepend(value);
    else
        list.append(value);
}
} // namespace

qint64 ContactResource::addStaffResourceFromContact(const VCardContact &contact, ProjectHost *document)
{
    Project *project = document ? document->project() : nullptr;
    // Leaving here, before the post, means a document without a project gets no undo notification.
    if (!project)
        return -1;
    // Has to come before addResource(), so that observers are told while the project is still
    // unchanged.
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("UndoManagerAddChanges"), QVariant(),
                                                         document ? document->hostDocument() : nullptr);
    const qint64 id = project->addResource();
    // If the new resource is not a Staff, it stays unfilled but its identifier is still returned.
    if (auto *staff = dynamic_cast<Staff *>(project->resourceFromID(id)))
        setDataFromABRecordRef(*staff, contact);
    return id;
}

void ContactResource::setDataFromABRecordRef(Staff &staff, const VCardContact &contact)
{
    nameFromContact(staff, contact);
    phonesFromContact(staff, contact);
    emailsFromContact(staff, contact);
    addressesFromContact(staff, contact);
}

void ContactResource::nameFromContact(Staff &staff, const VCardContact &contact)
{
    // A card with neither name leaves the title the resource already has.
    if (contact.familyName.isEmpty() && contact.givenName.isEmpty())
        return;
    // The space is added only between two names, so a lone family name gets no trailing blank.
    const QString blank = !contact.familyName.isEmpty() && !contact.givenName.isEmpty() ? QStringLiteral(" ")
                                                                                          : QString();
    // A card may hold anything: its texts get the lengths typed ones have.
    staff.setTitleValue(TextBounds::bounded(contact.familyName + blank + contact.givenName, TextBounds::kName));
}

void ContactResource::phonesFromContact(Staff &staff, const VCardContact &contact)
{
    QStringList phones;
    for (const VCardLabeledValue &phone : contact.phoneNumbers) {
        if (!phone.value.isEmpty())
            place(phones, phone.label, phone.value);
    }
    staff.setPhoneNumbers(TextBounds::bounded(phones, TextBounds::kName));
}

void ContactResource::emailsFromContact(Staff &staff, const VCardContact &contact)
{
    QStringList emails;
    for (const VCardLabeledValue &email : contact.emailAddresses) {
        if (!email.value.isEmpty())
            place(emails, email.label, email.value);
    }
    staff.setEmails(TextBounds::bounded(emails, TextBounds::kName));
}

void ContactResource::addressesFromContact(Staff &staff, const VCardContact &contact)
{
    QStringList addresses;
    for (const VCardPostalAddress &address : contact.postalAddresses) {
        if (address.isEmpty())
            continue;
        QString text;
        // Each filled part brings its own separator, so a gap leaves no doubled comma: street "1
        // Elm", no postal code, city "Oslo", no state, country "Norway" gives "1 Elm, Oslo,
        // Norway".
        for (const QString &part : {address.street, address.postalCode, address.city, address.state}) {
            if (!part.isEmpty())
                text += part + QStringLiteral(", ");
        }
        text += address.country;
        place(addresses, address.label, text);
    }
    staff.setAddresses(TextBounds::bounded(addresses, TextBounds::kLongText));
}

QString ContactResource::getAllLetterFromString(const QString &text)
{
    // The kept range is [begin, end). For "<work>1" it shrinks to "work"; without letters both
    // bounds meet and the result is empty. Characters between letters stay.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && !text.at(begin).isLetter())
        ++begin;
    while (end > begin && !text.at(end - 1).isLetter())
        --end;
    return text.mid(begin, end - begin);
}

bool ContactResource::isWorkLabel(const QString &label)
{
    // The whole trimmed text must match: "work2" counts, "work fax" does not.
    return getAllLetterFromString(label) == QLatin1String("work");
}
