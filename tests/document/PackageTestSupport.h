#pragma once

#include "ZipTestSupport.h"

#include "document/HiddenCopyRule.h"
#include "document/PackageRecords.h"
#include "document/VLDocument.h"
#include "model/Project.h"

#include <QTemporaryDir>

#include <cerrno>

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
// What a save records of itself beside a package's entries is left out.
inline QStringList filesBelow(const QString &root)
{
    QStringList names;
    const QMap<QString, QByteArray> all = ziptest::tree(root);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        if (it.value() != "<folder>" && QFileInfo(it.key()).fileName() != HiddenCopyRule::recordFileName())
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

// A file system that cannot swap two folders in one step (a network one), whose renames fail with
// `code` at the given counts (1 for the first rename asked for).
class FailingRenames : public PackageFileWriter
{
public:
    FailingRenames(QList<int> failing, int code) : m_failing(std::move(failing)), m_code(code) {}
    bool renameFolder(const QString &from, const QString &to, Rename how) override
    {
        if (how == Rename::Exchange) {
            errno = EINVAL;
            return false;
        }
        if (m_failing.contains(++m_renames)) {
            errno = m_code;
            return false;
        }
        return PackageFileWriter::renameFolder(from, to, how);
    }

private:
    QList<int> m_failing;
    int m_code;
    int m_renames = 0;
};

// A copy of a folder with everything in it, hidden files included.
inline bool copyFolder(const QString &from, const QString &to)
{
    if (!QDir().mkpath(to))
        return false;
    const QMap<QString, QByteArray> all = ziptest::tree(from);
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        const QString at = QDir(to).filePath(it.key());
        if (it.value() == "<folder>" ? !QDir().mkpath(at) : !ziptest::writeFile(at, it.value()))
            return false;
    }
    return true;
}

} // namespace packagetest
