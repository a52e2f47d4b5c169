#include "document/PackageRecords.h"

#include "document/SerializingFactory.h"
#include "document/SettingsSerializingFactory.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "platform/Localized.h"

namespace {

QString damaged(const QString &entry, const QString &reason)
{
    return TQLocalized::string(QStringLiteral("The entry “%1” of the document is damaged: %2"))
        .arg(entry, reason);
}

} // namespace

namespace PackageRecords {

QByteArray settingsData(const ProjectSettings &settings, ProjectSettingsHost *document)
{
    const auto record = ProjectSettingsSerializingFactory::initWithSettings(settings, document);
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
                                                  QString *error)
{
    const auto record = settingsRecord(data, error);
    if (!record)
        return nullptr;
    record->setDocument(document);
    return record->deserializedSettings();
}

// ---- project entry -------------------------------------------------------------------------------
// STAND-IN until the project record (ProjectSerializingFactory) lands: a keyed archive whose root is
// a dictionary of the project's dates, direction and identifier counters. Tasks, relations and
// resources are not kept. Replace the three functions below with the record's
// initWithProject/deserializedProject when it exists.

namespace {

const QString kStandInMarker = QStringLiteral("ProjectRecordStandIn");

bool readStandIn(const QByteArray &data, ProjectContents *contents, QString *error)
{
    QString reason;
    const ArchiveValue root = KeyedUnarchiver::unarchivedRootObject(data, SerializingFactory::recordClassRegistry(),
                                                                   &reason);
    if (reason.isEmpty() && root.kind() != ArchiveValue::Kind::Dictionary)
        reason = QStringLiteral("the archive's root is a %1, not a project record.")
                     .arg(ArchiveValue::kindName(root.kind()));
    QHash<QString, ArchiveValue> fields;
    if (reason.isEmpty()) {
        const QList<ArchiveValue> &keys = root.dictionaryKeys();
        const QList<ArchiveValue> &values = root.dictionaryValues();
        for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i)
            fields.insert(keys.at(i).toString(), values.at(i));
        if (fields.value(QStringLiteral("record")).toString() != kStandInMarker)
            reason = QStringLiteral("the archive does not hold a project record.");
    }
    if (!reason.isEmpty()) {
        if (error)
            *error = damaged(QStringLiteral("Project.vbin"), reason);
        return false;
    }
    if (!contents)
        return true;
    auto number = [&](const char *key) { return fields.value(QString::fromLatin1(key)).toInt64(); };
    contents->direction = number("direction");
    contents->taskCurID = number("taskCurID");
    contents->relationCurID = number("relationCurID");
    contents->resourceCurID = number("resourceCurID");
    contents->conflictCurID = number("conflictCurID");
    contents->calendarCurID = number("calendarCurID");
    contents->startDate = fields.value(QStringLiteral("startDate")).toDate();
    contents->endDate = fields.value(QStringLiteral("endDate")).toDate();
    contents->notes = fields.value(QStringLiteral("notes")).toString();
    return true;
}

} // namespace

QByteArray projectData(const Project &project, VLDocument *document)
{
    Q_UNUSED(document);
    QList<ArchiveValue> keys;
    QList<ArchiveValue> values;
    auto add = [&](const char *key, const ArchiveValue &value) {
        keys.append(ArchiveValue::fromString(QString::fromLatin1(key)));
        values.append(value);
    };
    add("record", ArchiveValue::fromString(kStandInMarker));
    add("direction", ArchiveValue::fromInt64(qint64(project.direction())));
    add("taskCurID", ArchiveValue::fromInt64(project.taskCurID()));
    add("relationCurID", ArchiveValue::fromInt64(project.relationCurID()));
    add("resourceCurID", ArchiveValue::fromInt64(project.resourceCurID()));
    add("conflictCurID", ArchiveValue::fromInt64(project.conflictCurID()));
    add("calendarCurID", ArchiveValue::fromInt64(project.calendarCurID()));
    if (project.startDate())
        add("startDate", ArchiveValue::fromDate(*project.startDate()));
    if (project.endDate())
        add("endDate", ArchiveValue::fromDate(*project.endDate()));
    add("notes", ArchiveValue::fromString(project.notes()));
    return KeyedArchiver::archivedDataWithRootObject(ArchiveValue::fromDictionary(keys, values));
}

bool projectDataIsReadable(const QByteArray &data, QString *error)
{
    return readStandIn(data, nullptr, error);
}

Project *projectFromData(const QByteArray &data, VLDocument *document, QString *error)
{
    ProjectContents contents;
    if (!readStandIn(data, &contents, error))
        return nullptr;
    return Project::initWithContents(std::move(contents), document);
}

bool projectRecordIsStandIn()
{
    return true;
}

} // namespace PackageRecords
