#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

class VLDocumentPackage;
struct PackageEntry;

// What a recovery copy took from a package without writing its bytes (a clone or a link, see
// FileClone): each file's entry, size and digest, recorded in a file of the copy's own as the copy is
// written. A file taken by a link is still the package's own, which another program may write over in
// place after the copy was made; recovering, each taken file is checked against the record, and none
// that changed is given back as the document's.
class TakenFiles
{
public:
    // The record's place at the copy's root. A document that holds an entry of that name has nothing
    // taken into its copies.
    static QString entryName();

    // An entry whose file the copy took; its bytes are the document's (the digest is made once per file
    // it came from).
    void add(const QString &entry, const PackageEntry &taken);
    bool isEmpty() const { return m_lines.isEmpty(); }
    QByteArray encoded() const;

    // A record read back: each taken entry's size and digest. Not `read` where the copy holds none, or
    // an entry of that name that is no record (a document's own).
    struct Record
    {
        bool read = false;
        QHash<QString, qint64> sizes;
        QHash<QString, QByteArray> digests;
    };
    static Record decoded(const QByteArray &bytes);
    // The record at the root of the copy at copyPath, read before its entries are: a taken file that is
    // no longer its size is not read at all (see VLDocumentPackage::readFromFolder).
    static Record recordAt(const QString &copyPath);

    // Takes the record out of a recovery copy read back, and with it every entry it lists whose bytes
    // are not those recorded (or that is gone, or was left out unread): their names, sorted. A copy
    // whose record was not read keeps every entry.
    static QStringList removeChanged(VLDocumentPackage *copy, const Record &record);

    // What the person is told of the entries removeChanged took out.
    static QString lossText(const QStringList &changed);

private:
    QByteArray m_lines;
};
