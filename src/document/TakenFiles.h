#pragma once

#include <QByteArray>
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

    // Takes the record out of a recovery copy read back, and with it every entry it lists whose bytes
    // are not those recorded (or that is gone): their names, sorted. A copy without a record, or with
    // an entry of that name that is no record, keeps every entry.
    static QStringList removeChanged(VLDocumentPackage *copy);

    // What the person is told of the entries removeChanged took out.
    static QString lossText(const QStringList &changed);

private:
    QByteArray m_lines;
};
