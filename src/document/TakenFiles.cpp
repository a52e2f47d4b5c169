#include "document/TakenFiles.h"

#include "document/VLDocumentPackage.h"
#include "platform/Localized.h"

#include <QCryptographicHash>

#include <mutex>

namespace {

const QByteArray kHeader("velmora taken files 1\n");

// Fast enough to take a package of the largest size within the moments a logout grants (about
// 450 MB/s here), made once per file.
QByteArray digestOf(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Blake2b_256).toHex();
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
    m_lines += QByteArray::number(taken.data.size()) + ' ' + digest + ' ' + entry.toUtf8().toPercentEncoding() + '\n';
}

QByteArray TakenFiles::encoded() const
{
    return kHeader + m_lines;
}

QStringList TakenFiles::removeChanged(VLDocumentPackage *copy)
{
    const QString name = entryName();
    const QByteArray record = copy->data(name);
    if (!copy->contains(name) || !record.startsWith(kHeader))
        return {};
    copy->remove(name);
    QStringList changed;
    for (const QByteArray &line : record.mid(kHeader.size()).split('\n')) {
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() != 3)
            continue;
        bool sized = false;
        const qint64 size = fields[0].toLongLong(&sized);
        const QString entry = QString::fromUtf8(QByteArray::fromPercentEncoding(fields[2]));
        if (!sized || entry.isEmpty())
            continue;
        const QByteArray data = copy->data(entry);
        if (copy->contains(entry) && qint64(data.size()) == size && digestOf(data) == fields[1])
            continue;
        copy->remove(entry);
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
                                              "changed them in the package after the recovery copy was written, "
                                              "and the copy had them from there. The recovered document comes "
                                              "back without them. The package keeps them as that program left "
                                              "them, and saving the document over it removes them there: save it "
                                              "under another name to keep both."))
        + QStringLiteral("\n\n") + names.join(QLatin1Char('\n'));
}
