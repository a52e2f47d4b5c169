#include "document/TakenFiles.h"

#include "document/VLDocumentPackage.h"
#include "platform/Localized.h"

#include <QCryptographicHash>
#include <QFile>
#include <QtEndian>

#include <mutex>

#include <sys/stat.h>

namespace {

// One line a file ("SIZE DIGEST NAME"), packed: a package of the most files gives a record of about a
// megabyte, written and flushed within the moments a logout grants.
const QByteArray kHeader("velmora taken files 2\n");
// As earlier versions wrote it, unpacked, with whole digests: still read.
const QByteArray kUnpackedHeader("velmora taken files 1\n");
// Enough to tell a file another program changed from the one taken, by chance once in 2^64.
constexpr qsizetype kDigestHexDigits = 16;

// Fast enough to take a package of the largest size within the moments a logout grants (about
// 450 MB/s here), made once per file.
QByteArray digestOf(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Blake2b_256).toHex();
}

// The name as the last field of its line: only what would end the line, and '%', is encoded.
QByteArray encodedName(const QString &entry)
{
    QByteArray name = entry.toUtf8();
    if (name.contains('%') || name.contains('\n') || name.contains('\r'))
        name = name.toPercentEncoding("/");
    return name;
}

} // namespace

QString TakenFiles::entryName()
{
    return QStringLiteral(".recovery-taken");
}

void TakenFiles::add(const QString &entry, const PackageEntry &taken)
{
    QByteArray digest;
    if (taken.origin) {
        // The entry's bytes are those of its file: the same digest for every copy that takes it.
        std::call_once(taken.origin->digestMade, [&] { taken.origin->digest = digestOf(taken.data); });
        digest = taken.origin->digest;
    } else {
        digest = digestOf(taken.data);
    }
    m_lines += QByteArray::number(taken.data.size()) + ' ' + digest.left(kDigestHexDigits) + ' '
        + encodedName(entry) + '\n';
}

QByteArray TakenFiles::encoded() const
{
    return kHeader + qCompress(m_lines, 1);
}

TakenFiles::Record TakenFiles::decoded(const QByteArray &bytes)
{
    Record record;
    QByteArray lines;
    if (bytes.startsWith(kHeader)) {
        const QByteArray packed = bytes.mid(kHeader.size());
        // qCompress puts the unpacked size first: a record that would unpack larger than any entry is none.
        if (packed.size() < 4 || qFromBigEndian<quint32>(packed.constData()) > quint64(VLDocumentPackage::maxEntryBytes()))
            return record;
        lines = qUncompress(packed);
        if (lines.isEmpty() && !packed.isEmpty() && qFromBigEndian<quint32>(packed.constData()) != 0)
            return record;
    } else if (bytes.startsWith(kUnpackedHeader)) {
        lines = bytes.mid(kUnpackedHeader.size());
    } else {
        return record;
    }
    record.read = true;
    for (qsizetype start = 0; start < lines.size();) {
        qsizetype end = lines.indexOf('\n', start);
        if (end < 0)
            end = lines.size();
        const QByteArrayView line = QByteArrayView(lines).sliced(start, end - start);
        start = end + 1;
        const qsizetype first = line.indexOf(' ');
        const qsizetype second = first < 0 ? -1 : line.indexOf(' ', first + 1);
        if (second < 0)
            continue;
        bool sized = false;
        const qint64 size = line.first(first).toLongLong(&sized);
        const QByteArray digest = line.sliced(first + 1, second - first - 1).toByteArray();
        const QString entry = QString::fromUtf8(QByteArray::fromPercentEncoding(line.sliced(second + 1).toByteArray()));
        if (!sized || size < 0 || digest.size() < kDigestHexDigits || entry.isEmpty())
            continue;
        record.sizes.insert(entry, size);
        record.digests.insert(entry, digest);
    }
    return record;
}

TakenFiles::Record TakenFiles::recordAt(const QString &copyPath)
{
    const QString path = copyPath + QLatin1Char('/') + entryName();
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISREG(status.st_mode)
        || qint64(status.st_size) > VLDocumentPackage::maxEntryBytes())
        return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return decoded(file.read(VLDocumentPackage::maxEntryBytes()));
}

QStringList TakenFiles::removeChanged(VLDocumentPackage *copy, const Record &record)
{
    if (!record.read)
        return {};
    copy->remove(entryName());
    QStringList changed;
    for (auto it = record.sizes.cbegin(); it != record.sizes.cend(); ++it) {
        const QString &entry = it.key();
        if (copy->contains(entry)) {
            const QByteArray data = copy->data(entry);
            const QByteArray &digest = record.digests[entry];
            if (qint64(data.size()) == it.value() && digestOf(data).startsWith(digest))
                continue;
            copy->remove(entry);
        }
        changed.append(entry);
    }
    changed.sort();
    return changed;
}

QString TakenFiles::lossText(const QStringList &changed)
{
    constexpr qsizetype kNamed = 20;
    QStringList names;
    for (qsizetype i = 0; i < changed.size() && i < kNamed; ++i)
        names.append(QStringLiteral("“%1”").arg(changed[i]));
    if (changed.size() > kNamed)
        names.append(TQLocalized::string(QStringLiteral("and %1 more")).arg(changed.size() - kNamed));
    return TQLocalized::string(QStringLiteral("What the document held in these files is lost: another program "
                                              "changed them in the package after the recovery copy took them from "
                                              "there. The recovered document comes back without them. The package "
                                              "keeps them as that program left them, and saving the document over it "
                                              "removes them there: save it under another name to keep both."))
        + QStringLiteral("\n\n") + names.join(QLatin1Char('\n'));
}
