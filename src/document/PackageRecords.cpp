/*
 * Turns project settings and projects into keyed-archive bytes and back, through an intermediate
 * record object. Writing fills a record from the model and archives it; reading decodes a record,
 * binds it to a document and then lets it build the model object. The decoding of each entry sits
 * in one internal helper, so error texts and the check of a project's dates apply to every way of
 * reading it. A project can be read in one call, or decoded first and built later from the same
 * record.
 */
#include "document/PackageRecords.h"

#include "document/ProjectSerializingFactory.h"
#include "document/SerializingFactory.h"
#include "document/SettingsSerializingFactory.h"
#include "document/TaskSerializingFactory.h"
#include "document/VLDocument.h"
#include "model/PlanYears.h"
#include "model/Project.h"
#include "platform/Localized.h"
#include "platform/ReadProgress.h"
#include "platform/ZoneOffsets.h"

namespace {

QString damaged(const QString &entry, const QString &reason)
{
    // Both texts go in with one arg() call, so a “%1” or “%2” inside the entry or the reason is
    // not taken for a placeholder.
    return TQLocalized::string(QStringLiteral("The entry “%1” of the document is damaged: %2"))
        .arg(entry, reason);
}

} // namespace

namespace PackageRecords {

QByteArray settingsData(const ProjectSettings &settings, ProjectSettingsHost *document, const QString &shownBaseline)
{
    const auto record = ProjectSettingsSerializingFactory::initWithSettings(settings, document);
    if (record && !shownBaseline.isEmpty())
        record->setShownBaseline(ArchiveValue::fromString(shownBaseline));
    // An empty array tells the caller that no record could be made.
    return record ? KeyedArchiver::archivedDataWithRootObject(*record) : QByteArray();
}

namespace {

std::shared_ptr<ProjectSettingsSerializingFactory> settingsRecord(const QByteArray &data, QString *error)
{
    QString reason;
    auto record = KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSettingsSerializingFactory>(
        data, SerializingFactory::recordClassRegistry(), &reason);
    if (!record && error)
        *error = damaged(QStringLiteral("Settings.vbin"), reason);
    return record;
}

} // namespace

bool settingsDataIsReadable(const QByteArray &data, QString *error)
{
    return settingsRecord(data, error) != nullptr;
}

std::unique_ptr<ProjectSettings> settingsFromData(const QByteArray &data, ProjectSettingsHost *document,
                                                  QString *error, QString *shownBaseline)
{
    const auto record = settingsRecord(data, error);
    if (!record)
        return nullptr;
    // A failed reading has returned before this, so the caller's string is then left as it was.
    if (shownBaseline)
        *shownBaseline = record->shownBaseline().isNull() ? QString() : record->shownBaseline().toString();
    record->setDocument(document);
    return record->deserializedSettings();
}

// ---- project entry -------------------------------------------------------------------------------

namespace {

// A missing date counts as placed; only a date that is present can fall outside the years.
bool placed(const ArchiveValue &value)
{
    const OptionalDate date = value.toDate();
    return !date || ZoneOffsets::placesDate(*date);
}

std::shared_ptr<ProjectSerializingFactory> projectRecord(const QByteArray &data, QString *error,
                                                         ReadProgress *progress = nullptr)
{
    QString reason;
    KeyedUnarchiver::Progress reportTo;
    if (progress)
        reportTo = [progress](qint64 decoded, qint64 total) { return progress->advance(decoded, total); };
    auto record = KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSerializingFactory>(
        data, SerializingFactory::recordClassRegistry(), &reason, reportTo);
    // This comes before the damage check: a reading that was stopped answers null without writing
    // a message, which keeps it apart from a damaged entry.
    if (progress && progress->stopped())
        return nullptr;
    if (!record && error)
        *error = damaged(QStringLiteral("Project.vbin"), reason);
    if (record) {
        // An archive can decode well and still be refused here. The reason is passed on as it is,
        // without the “damaged” wording.
        if (const QString why = datesOutsideYears(*record); !why.isEmpty()) {
            if (error)
                *error = why;
            return nullptr;
        }
    }
    return record;
}

} // namespace

QString datesOutsideYears(const ProjectSerializingFactory &record)
{
    // The project's own dates decide first; the tasks are not looked at when these fail.
    if (!placed(record.startDate()) || !placed(record.endDate()))
        return PlanYears::outsideYearsText(true, {}, 0);
    QStringList named;
    qsizetype count = 0;
    for (const auto &task : record.tasks()) {
        if (!task || (placed(task->startDate()) && placed(task->endDate())))
            continue;
        // The count goes on after the list of names is full. If the limit were 3, five such tasks
        // would give three names and a count of 5.
        if (++count <= PlanYears::kNamedTasks)
            named << TQLocalized::string(QStringLiteral("“%1”")).arg(task->title().isNull() ? QString() : task->title().toString());
    }
    return PlanYears::outsideYearsText(false, named, count);
}

QByteArray projectData(const Project &project, VLDocument *document)
{
    // This record only points to the project for its tasks, relations and resources, and makes
    // their records during the archiving below. The project must not change until that has
    // finished.
    const auto record = ProjectSerializingFactory::initForWriting(project, document);
    return record ? KeyedArchiver::archivedDataWithRootObject(*record) : QByteArray();
}

Project *projectFromData(const QByteArray &data, VLDocument *document, QString *error)
{
    const auto record = projectRecord(data, error);
    return record ? projectFromRecord(*record, document) : nullptr;
}

std::shared_ptr<ProjectSerializingFactory> projectRecordFromData(const QByteArray &data, QString *error,
                                                                 ReadProgress *progress)
{
    return projectRecord(data, error, progress);
}

Project *projectFromRecord(ProjectSerializingFactory &record, VLDocument *document)
{
    // The build hands the record's document on to the new project, so the binding has to come
    // first.
    record.setDocument(document);
    return record.deserializedProject();
}

} // namespace PackageRecords
