#pragma once

#include "ZipTestSupport.h"

#include "document/PackageRecords.h"
#include "document/VLDocument.h"
#include "model/Project.h"

#include <QTemporaryDir>

namespace packagetest {

// The two records of a document as bytes: equal bytes, equal records.
inline QByteArray settingsBytes(VLDocument &document)
{
    return PackageRecords::settingsData(*document.projectSettings(), &document);
}

inline QByteArray projectBytes(VLDocument &document)
{
    return PackageRecords::projectData(*document.project(), &document);
}

// The files of a package folder, with their content; hidden siblings of the package too when asked
// for the folder above it.
inline QStringList filesBelow(const QString &root)
{
    QStringList names;
    const QMap<QString, QByteArray> all = ziptest::tree(root);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it.value() != "<folder>")
            names.append(it.key());
    }
    return names;
}

// Stops the save at the given file: half its bytes are written, then the write fails.
class StoppingWriter : public PackageFileWriter
{
public:
    explicit StoppingWriter(int stopAt) : m_stopAt(stopAt) {}
    bool writeFile(const QString &path, const QByteArray &data, QString *error) override
    {
        if (m_written++ == m_stopAt) {
            PackageFileWriter::writeFile(path, data.left(data.size() / 2), nullptr);
            if (error)
                *error = QStringLiteral("no space left on device");
            return false;
        }
        return PackageFileWriter::writeFile(path, data, error);
    }

private:
    int m_stopAt = 0;
    int m_written = 0;
};

} // namespace packagetest
