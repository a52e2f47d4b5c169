#pragma once

#include "platform/VCard.h"

#include <QString>

class Staff;
class ProjectHost;
class VLDocument;

// A work resource made from a person of the user's contacts: named after the person, with the
// person's phone numbers, e-mail addresses and postal addresses. Values labelled "work" come first.
class ContactResource
{
public:
    // A new work resource of the document's project filled from the contact, as one undoable change;
    // answers its identifier, -1 when the document has no project.
    static qint64 addStaffResourceFromContact(const VCardContact &contact, ProjectHost *document);

    // Name, phones, e-mails and addresses, in that order.
    static void setDataFromABRecordRef(Staff &staff, const VCardContact &contact);
    static void nameFromContact(Staff &staff, const VCardContact &contact);
    static void phonesFromContact(Staff &staff, const VCardContact &contact);
    static void emailsFromContact(Staff &staff, const VCardContact &contact);
    static void addressesFromContact(Staff &staff, const VCardContact &contact);

    // The text without the characters that are not letters at its start and its end.
    static QString getAllLetterFromString(const QString &text);
    // Whether a label marks a work entry: its letters read "work", in that case. The vCard reader
    // folds TYPE values to lower case (they are case-insensitive there), so "TYPE=WORK" is work; a
    // label the user typed ("Work") is not.
    static bool isWorkLabel(const QString &label);
};
