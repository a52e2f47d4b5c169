#pragma once

#include "document/PackageRecords.h"
#include "document/ProjectSerializingFactory.h"
#include "document/SerializingFactory.h"
#include "document/SettingsSerializingFactory.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QByteArrayView>
#include <QString>

namespace fuzzharness {

namespace keyedarchive {

// Archives what was read and reads it again: the second archive must read back and write the same
// bytes, or a save of what was opened would not keep it.
inline QString checkRecordRoundTrip(const ArchiveValue &root)
{
    const std::shared_ptr<KeyedArchivable> object = root.toObject();
    const QByteArray written = object ? KeyedArchiver::archivedDataWithRootObject(*object)
                                      : KeyedArchiver::archivedDataWithRootObject(root);
    if (written.isEmpty())
        return QStringLiteral("what was read cannot be archived again");
    QString error;
    const ArchiveValue again = KeyedUnarchiver::unarchivedRootObject(written, SerializingFactory::recordClassRegistry(), &error);
    if (!error.isEmpty())
        return QStringLiteral("the archive of what was read does not read back: ") + error;
    const std::shared_ptr<KeyedArchivable> againObject = again.toObject();
    const QByteArray rewritten = againObject ? KeyedArchiver::archivedDataWithRootObject(*againObject)
                                             : KeyedArchiver::archivedDataWithRootObject(again);
    if (rewritten != written)
        return QStringLiteral("the archive of what was read reads back different");
    return {};
}

// A record as written, and the bytes of it that must come back the same.
struct Written
{
    QByteArray bytes;
    QByteArray compared;
};

// The project as written, compared without its own span: opening takes the end from the tasks again
// and, when no task has an end (as on a calendar without working time), takes the current moment,
// so such a project's span follows the clock. The tasks' dates are compared.
inline Written writtenProject(const Project &project, VLDocument *document)
{
    Written written{PackageRecords::projectData(project, document), {}};
    if (const auto record = ProjectSerializingFactory::initWithProject(project, document)) {
        record->setStartDate(ArchiveValue());
        record->setEndDate(ArchiveValue());
        record->setDuration(ArchiveValue());
        written.compared = KeyedArchiver::archivedDataWithRootObject(*record);
    }
    return written;
}

// Written records read back, and what they read back as writes the same again, at the latest after
// one more pass: reading may settle a value once (a calendar without a title is read as
// "Standard"), but never keeps changing what was saved.
template<class Reopen>
QString checkSettles(Written written, Reopen reopen, const QString &what)
{
    for (int pass = 0; pass < 2; ++pass) {
        QString error;
        const Written again = reopen(written.bytes, &error);
        if (again.bytes.isEmpty())
            return QStringLiteral("a written %1 does not read back: %2").arg(what, error);
        if (again.compared == written.compared)
            return {};
        written = again;
    }
    return QStringLiteral("a written %1 reads back different every time").arg(what);
}

// Settings rebuilt on a document the way an opening document installs them.
inline QString checkSettings(ProjectSettingsSerializingFactory &record)
{
    VLDocument document;
    record.setDocument(&document);
    std::unique_ptr<ProjectSettings> settings = record.deserializedSettings();
    if (!settings)
        return QStringLiteral("a settings record that was read rebuilds nothing");
    document.adoptProjectSettings(std::move(settings));
    document.refreshTimeLines();
    const QByteArray written = PackageRecords::settingsData(*document.projectSettings(), &document);
    if (written.isEmpty())
        return QStringLiteral("rebuilt settings cannot be written");
    return checkSettles(
        Written{written, written},
        [](const QByteArray &bytes, QString *error) {
            VLDocument reopened;
            std::unique_ptr<ProjectSettings> again = PackageRecords::settingsFromData(bytes, &reopened, error);
            if (!again)
                return Written();
            reopened.adoptProjectSettings(std::move(again));
            reopened.refreshTimeLines();
            const QByteArray rewritten = PackageRecords::settingsData(*reopened.projectSettings(), &reopened);
            return Written{rewritten, rewritten};
        },
        QStringLiteral("settings record"));
}

// A project rebuilt on a new document with default settings, as an opening document does.
inline QString checkProject(ProjectSerializingFactory &record)
{
    VLDocument document;
    record.setDocument(&document);
    Project *project = record.deserializedProject();
    if (!project)
        return QStringLiteral("a project record that was read rebuilds nothing");
    if (document.project() != project)
        document.setProject(project);
    project->calculatingCriticalPath(true);
    const Written written = writtenProject(*project, &document);
    if (written.bytes.isEmpty() || written.compared.isEmpty())
        return QStringLiteral("a rebuilt project cannot be written");
    return checkSettles(
        written,
        [](const QByteArray &bytes, QString *error) {
            VLDocument reopened;
            Project *again = PackageRecords::projectFromData(bytes, &reopened, error);
            if (!again)
                return Written();
            if (reopened.project() != again)
                reopened.setProject(again);
            again->calculatingCriticalPath(true);
            return writtenProject(*again, &reopened);
        },
        QStringLiteral("project record"));
}

} // namespace keyedarchive

// Bytes read as a keyed archive of the document's records. A refused archive says why; whatever is
// read archives again and reads back the same, and a settings or project record rebuilds into the
// model, which writes and reads back (see checkSettles).
inline QString keyed_archive(QByteArrayView data)
{
    QString error;
    const ArchiveValue root =
        KeyedUnarchiver::unarchivedRootObject(data.toByteArray(), SerializingFactory::recordClassRegistry(), &error);
    if (!error.isEmpty())
        return {};
    if (const QString broken = keyedarchive::checkRecordRoundTrip(root); !broken.isEmpty())
        return broken;
    if (const auto settings = root.toObject<ProjectSettingsSerializingFactory>())
        return keyedarchive::checkSettings(*settings);
    if (const auto project = root.toObject<ProjectSerializingFactory>())
        return keyedarchive::checkProject(*project);
    return {};
}

} // namespace fuzzharness
