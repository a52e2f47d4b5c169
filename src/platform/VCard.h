#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// One phone number or e-mail address of a contact. `types` are the TYPE values in lower case (vCard
// treats them without regard to case); `label` is the contact application's own label when the file
// has one (X-ABLabel), else the first type that says where the value belongs (work, home, cell, ...),
// else empty.
struct VCardLabeledValue
{
    QString label;
    QStringList types;
    QString value;
};

struct VCardPostalAddress
{
    QString label;
    QStringList types;
    QString street; // street address, with the extended address (suite, floor) after a comma
    QString city;
    QString state;
    QString postalCode;
    QString country;
    QString postOfficeBox;

    bool isEmpty() const
    {
        return street.isEmpty() && city.isEmpty() && state.isEmpty() && postalCode.isEmpty() && country.isEmpty();
    }
};

struct VCardContact
{
    QString givenName;
    QString familyName;
    QString fullName;     // FN as written
    QString organization; // first part of ORG
    QList<VCardLabeledValue> phoneNumbers;
    QList<VCardLabeledValue> emailAddresses;
    QList<VCardPostalAddress> postalAddresses;

    // What a list of contacts shows: the full name, else the names, else the organisation.
    QString displayName() const;
};

struct VCardReadResult
{
    QList<VCardContact> contacts; // every complete contact read, even when an error stopped the reading
    QString error;                // empty when the whole file was read
    bool ok() const { return error.isEmpty(); }
};

// A reader of vCard 3.0 and 4.0 files (and the common 2.1 habits): folded lines, escapes, groups,
// quoted and repeated parameters. Bounded in size and counts (an overlong property is dropped), so a
// hostile file gives an error and what was read before it.
class VCardReader
{
public:
    struct Limits
    {
        qint64 maxFileBytes = 64LL * 1024 * 1024;
        qsizetype maxLineChars = 1024 * 1024; // one property after unfolding
        qsizetype maxContacts = 100000;
        qsizetype maxValuesPerContact = 1000; // phones, e-mails or addresses each
    };

    static VCardReadResult readFile(const QString &path);
    static VCardReadResult readFile(const QString &path, const Limits &limits);
    static VCardReadResult read(const QByteArray &data);
    static VCardReadResult read(const QByteArray &data, const Limits &limits);
};
