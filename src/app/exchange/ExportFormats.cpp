/*
 * Works out the names an export writes to, by fitting a path to the chosen format and by numbering
 * the pages after the first.
 */
#include "app/exchange/ExportFormats.h"

#include <QDir>
#include <QFileInfo>

namespace ExportFormats {

QString pathWithExtension(const QString &path, int format)
{
    if (format < 0 || format >= formats().size() || path.isEmpty())
        return path;
    const FormatInfo &chosen = formats().at(format);
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    auto same = [&suffix](const char *extension) {
        // An empty alias must not match an empty suffix, or "Plan" would pass as already correct
        // and get no extension.
        return *extension && suffix.compare(QLatin1String(extension), Qt::CaseInsensitive) == 0;
    };
    if (same(chosen.extension) || same(chosen.alias))
        return path;
    QString base = path;
    for (const FormatInfo &other : formats()) {
        if (same(other.extension) || same(other.alias)) {
            base.chop(suffix.size() + 1);
            break;
        }
    }
    return base + QLatin1Char('.') + QLatin1String(chosen.extension);
}

QString pageFilePath(const QString &path, int index)
{
    if (index <= 0)
        return path;
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    // Only the last suffix is set aside, so page 2 of "Plan.v2.png" becomes "Plan.v2 2.png".
    const QString name = info.completeBaseName() + QStringLiteral(" %1").arg(index)
        + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
    return QDir(info.path()).filePath(name);
}

} // namespace ExportFormats
