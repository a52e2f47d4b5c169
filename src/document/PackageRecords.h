#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class Project;
class ProjectSerializingFactory;
class ProjectSettings;
class ProjectSettingsHost;
class ReadProgress;
class VLDocument;

// The two record entries of a package as bytes: "Settings.vbin" and "Project.vbin", each a keyed
// archive of its record. Reading answers nothing with a message that names the entry when the
// bytes are damaged (truncated, not an archive, a record of the wrong class).
namespace PackageRecords {

// `shownBaseline`, when not empty, is the title of the baseline the document shows.
QByteArray settingsData(const ProjectSettings &settings, ProjectSettingsHost *document,
                        const QString &shownBaseline = QString());
// Checks the archive without building anything.
bool settingsDataIsReadable(const QByteArray &data, QString *error = nullptr);
// New settings bound to the document (their constructor makes them the document's settings).
// `shownBaseline`, when given, receives the title of the baseline the document showed (empty for none).
std::unique_ptr<ProjectSettings> settingsFromData(const QByteArray &data, ProjectSettingsHost *document,
                                                  QString *error = nullptr, QString *shownBaseline = nullptr);

QByteArray projectData(const Project &project, VLDocument *document);
// A new project on the document's settings; the caller installs it as the document's project.
Project *projectFromData(const QByteArray &data, VLDocument *document, QString *error = nullptr);
// The same in two steps, so that an opening checks the entry and builds from one decoding: the
// decoded record (nothing when damaged), then the project it holds. The decoding reports to `progress`
// within its current stage, and answers nothing once that is stopped.
std::shared_ptr<ProjectSerializingFactory> projectRecordFromData(const QByteArray &data, QString *error = nullptr,
                                                                 ReadProgress *progress = nullptr);
Project *projectFromRecord(ProjectSerializingFactory &record, VLDocument *document);
// Why the record cannot be opened: the project's or some tasks' dates lie outside the years the
// engine places (PlanYears), as a package written before those years were enforced may hold. Empty
// when it can. Reads the record alone, so a save checks what it writes on its worker.
QString datesOutsideYears(const ProjectSerializingFactory &record);

} // namespace PackageRecords
