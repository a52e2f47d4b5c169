#pragma once

#include "keyed_archive.h"

#include "document/PackageRecords.h"
#include "document/VLDocument.h"
#include "model/Project.h"

#include <QByteArrayView>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace fuzzharness {

namespace documentpackage {

// Between the two entries of an input: the settings come before it, the project after it. An input
// without it is a project entry alone; an empty side leaves that entry out of the package.
inline constexpr char kSeparator[] = "\n==Project.vbin==\n";

inline QByteArray join(const QByteArray &settings, const QByteArray &project)
{
    return settings + QByteArray(kSeparator) + project;
}

inline bool writeEntry(const QString &path, QByteArrayView bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes.data(), bytes.size()) == bytes.size();
}

} // namespace documentpackage

// A package folder holding the input's two entries, opened as the application opens a document. A
// refused package says why; an opened one has a project, saves as another package, and that package
// opens to the same records.
inline QString document_package(QByteArrayView data)
{
    const QByteArrayView separator(documentpackage::kSeparator);
    const qsizetype split = data.indexOf(separator);
    const QByteArrayView settings = split < 0 ? QByteArrayView() : data.first(split);
    const QByteArrayView project = split < 0 ? data : data.sliced(split + separator.size());

    QTemporaryDir temporary;
    if (!temporary.isValid())
        return {};
    const QString package = temporary.filePath(QStringLiteral("Plan.vpj"));
    if (!QDir().mkpath(package))
        return {};
    if (!settings.isEmpty() && !documentpackage::writeEntry(package + QStringLiteral("/Settings.vbin"), settings))
        return {};
    if (!project.isEmpty() && !documentpackage::writeEntry(package + QStringLiteral("/Project.vbin"), project))
        return {};

    auto opened = std::make_unique<VLDocument>();
    QString error;
    if (!opened->readFromURL(package, &error))
        return error.isEmpty() ? QStringLiteral("a refused package without a message") : QString();
    // Saved and opened again, the records write the same bytes (the project's span aside, see
    // writtenProject), at the latest after one more pass: reading may settle a value once.
    for (int pass = 0; pass < 2; ++pass) {
        if (!opened->project() || !opened->projectSettings())
            return QStringLiteral("an opened package without a project or settings");
        const QByteArray settingsBytes = PackageRecords::settingsData(*opened->projectSettings(), opened.get());
        const keyedarchive::Written project = keyedarchive::writtenProject(*opened->project(), opened.get());
        if (settingsBytes.isEmpty() || project.bytes.isEmpty() || project.compared.isEmpty())
            return QStringLiteral("an opened document cannot write its records");
        const QString copy = temporary.filePath(QStringLiteral("Again%1.vpj").arg(pass));
        if (!opened->saveToURL(copy, &error))
            return QStringLiteral("an opened document cannot be saved: ") + error;
        auto reopened = std::make_unique<VLDocument>();
        if (!reopened->readFromURL(copy, &error))
            return QStringLiteral("a saved document does not open again: ") + error;
        if (!reopened->project() || !reopened->projectSettings())
            return QStringLiteral("a saved document opens without a project or settings");
        if (PackageRecords::settingsData(*reopened->projectSettings(), reopened.get()) == settingsBytes
            && keyedarchive::writtenProject(*reopened->project(), reopened.get()).compared == project.compared)
            return {};
        opened = std::move(reopened);
    }
    return QStringLiteral("a saved document opens different every time");
}

} // namespace fuzzharness
