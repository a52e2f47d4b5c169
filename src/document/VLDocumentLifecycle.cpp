// The document's package and lifecycle: new, open, save, close, autosave, baselines and the log.
#include "document/VLDocument.h"

#include "document/PackageRecords.h"
#include "document/ProjectSerializingFactory.h"
#include "document/VLZDocument.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "worktime/VLCalendar.h"
#include "worktime/VLTimeLinePieces.h"
#include "worktime/VLTimeLines.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

QString basesPath(const QString &fileName)
{
    return VLDocumentPackage::basesFolderName() + QLatin1Char('/') + fileName;
}

QString previewPath()
{
    return VLDocumentPackage::quickLookFolderName() + QLatin1Char('/') + VLDocumentPackage::previewFileName();
}

QString withoutExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > 0 ? name.left(dot) : name;
}

Date todayAtSeconds(Date now, double seconds)
{
    if (seconds >= 86400.0)
        return DateLib::startOfNextDay(now);
    const int whole = int(seconds);
    return DateLib::atTimeOfDay(now, whole / 3600, (whole / 60) % 60, whole % 60);
}

} // namespace

QString VLDocument::nativeTypeName()
{
    return QStringLiteral("org.velmora.vpj");
}

QString VLDocument::templateTypeName()
{
    return nativeTypeName() + QStringLiteral("_template");
}

std::unique_ptr<VLDocument> VLDocument::initWithType(const QString &typeName)
{
    auto document = std::make_unique<VLDocument>();
    document->m_displayName = TQLocalized::string(QStringLiteral("Untitled"));
    if (typeName == templateTypeName()) {
        document->m_initWithTemplate = true;
        return document;
    }
    VLDocument *self = document.get();
    self->m_package.setData(VLDocumentPackage::settingsEntryName(),
                            PackageRecords::settingsData(*self->m_settings, self));
    // The project registers itself with the document.
    Project *project = Project::initWithDefaultsAndTitle(self->m_displayName, self);
    if (self->project() != project)
        self->setProject(project);
    self->changeFileWrapperProject(self->m_package);
    // Read back what was just written, as an opened file is: the built project shares the settings'
    // calendar object, a reopened one has its own copy.
    const VLDocumentPackage written = self->m_package;
    if (!self->openWithFileWrapper(written)) {
        self->updateChangeCount(kChangeCleared);
        self->refreshViewsAfterOpen();
    }
    return document;
}

std::unique_ptr<VLDocument> VLDocument::initWithURL(const QString &templatePath, bool isTemlate, QString *error)
{
    Q_UNUSED(isTemlate);
    std::unique_ptr<VLDocument> document = initWithType(templateTypeName());
    VLDocumentPackage package;
    if (!VLDocumentPackage::readFromFolder(templatePath, &package, error))
        return nullptr;
    if (!document->openWithFileWrapper(package, error))
        return nullptr;
    // Untitled: the template file itself is never written by this document.
    document->m_fileURL.clear();
    document->updateChangeCount(kChangeCleared);
    return document;
}

bool VLDocument::readFromURL(const QString &packagePath, QString *error)
{
    // Taken before reading: a save elsewhere during the read makes the next save ask, not pass.
    const QByteArray fingerprint = VLDocumentPackage::fingerprintOnDisk(packagePath);
    const OptionalDate onDisk = VLDocumentPackage::modificationDateOnDisk(packagePath);
    VLDocumentPackage package;
    if (!VLDocumentPackage::readFromFolder(packagePath, &package, error))
        return false;
    const QString previousURL = m_fileURL;
    const QString previousName = m_displayName;
    // A re-read of the package this document already holds keeps the model.
    if (m_project && previousURL == packagePath && onDisk && m_packageDateOnDisk == onDisk)
        return true;
    m_fileURL = QFileInfo(packagePath).absoluteFilePath();
    m_displayName = QFileInfo(packagePath).fileName();
    if (!openWithFileWrapper(package, error)) {
        m_fileURL = previousURL;
        m_displayName = previousName;
        return false;
    }
    m_packageDateOnDisk = onDisk;
    m_packageFingerprint = fingerprint;
    return true;
}

bool VLDocument::openWithFileWrapper(const VLDocumentPackage &package, QString *error)
{
    const QString settingsName = VLDocumentPackage::settingsEntryName();
    const QString projectName = VLDocumentPackage::projectEntryName();
    // Both entries are checked before anything is replaced, so a damaged one leaves the document as it was.
    if (package.contains(settingsName) && !PackageRecords::settingsDataIsReadable(package.data(settingsName), error))
        return false;
    std::shared_ptr<ProjectSerializingFactory> projectRecord;
    if (package.contains(projectName)) {
        projectRecord = PackageRecords::projectRecordFromData(package.data(projectName), error);
        if (!projectRecord)
            return false;
    }

    m_package = package;
    // The old project reads the old settings while it goes.
    m_project.reset();

    std::unique_ptr<ProjectSettings> settings;
    if (m_package.contains(settingsName))
        settings = PackageRecords::settingsFromData(m_package.data(settingsName), this);
    if (!settings) {
        settings = ProjectSettings::initWithDefaults(this);
        m_package.setData(settingsName, PackageRecords::settingsData(*settings, this));
    }
    adoptProjectSetings(std::move(settings));
    refreshTimeLines();

    Project *project = nullptr;
    if (projectRecord)
        project = PackageRecords::projectFromRecord(*projectRecord, this);
    if (project) {
        project->setTitle(withoutExtension(m_displayName));
        project->setPath(m_fileURL.isEmpty() ? QString() : QFileInfo(m_fileURL).absolutePath());
        if (m_project.get() != project)
            setProject(project);
        if (m_initWithTemplate)
            reanchorTemplate(project);
    } else {
        project = Project::initWithDefaultsAndTitle(m_displayName, this);
        if (m_project.get() != project)
            setProject(project);
        changeFileWrapperProject(m_package);
    }
    updateChangeCount(kChangeCleared);
    refreshViewsAfterOpen();
    return true;
}

void VLDocument::refreshViewsAfterOpen()
{
    if (m_rowOrganizer)
        m_rowOrganizer->refreshTreeTasks();
    if (m_gantTable)
        m_gantTable->reloadData();
    if (m_project)
        m_project->calculatingCriticalPath(true);
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ReloadAllResourceView"), QVariant(), this);
    if (m_project && m_project->lastTaskEditedID())
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("MoveRowToVisibleRect"),
                                                             QVariant(*m_project->lastTaskEditedID()), this);
}

void VLDocument::reanchorTemplate(Project *project)
{
    const Date now = Date::now();
    QList<VLTimeLineIntervalPtr> intervals;
    if (VLTimeLines *lines = project->timeLines())
        intervals = lines->timeLineIntervals(now);
    VLCalendar *calendar = m_settings ? m_settings->calendar().get() : nullptr;
    if (project->direction() == 0) {
        OptionalDate start;
        if (!intervals.isEmpty())
            start = todayAtSeconds(now, intervals.first()->startInterval());
        else if (calendar)
            start = calendar->defaultStartDateForProject();
        project->startDate(start.value_or(now));
    } else {
        OptionalDate end;
        if (!intervals.isEmpty())
            end = todayAtSeconds(now, intervals.last()->endInterval());
        else if (calendar)
            end = calendar->defaultEndDateForProject();
        project->endDate(end.value_or(now));
    }
}

bool VLDocument::changeFileWrapperProject(VLDocumentPackage &package)
{
    if (!m_project)
        return false;
    const QByteArray data = PackageRecords::projectData(*m_project, this);
    if (data.isEmpty())
        return false; // the old entry stays
    package.setData(VLDocumentPackage::projectEntryName(), data);
    return true;
}

bool VLDocument::changeFileWrapperProjectSettings(VLDocumentPackage &package)
{
    if (!m_settings)
        return false;
    const QByteArray data = PackageRecords::settingsData(*m_settings, this);
    if (data.isEmpty())
        return false;
    package.setData(VLDocumentPackage::settingsEntryName(), data);
    return true;
}

const VLDocumentPackage &VLDocument::fileWrapperOfType()
{
    changeFileWrapperProject(m_package);
    changeFileWrapperProjectSettings(m_package);
    // "Bases", "Attachments" and "Other" exist only through their files, so an empty one is not written.
    return m_package;
}

bool VLDocument::writePackage(const QString &packagePath, QString *error, QByteArray *fingerprint)
{
    const VLDocumentPackage &package = fileWrapperOfType();
    // What the records and encoded entries of a large plan took stays in the heap for the next save:
    // handing it back would break up the heap's huge pages under the open plan.
    return package.writeToFolder(packagePath, error, m_packageWriter, fingerprint);
}

bool VLDocument::saveToURL(const QString &packagePath, QString *error)
{
    if (packagePath.isEmpty())
        return fail(error, TQLocalized::string(QStringLiteral("The document has no place to be saved to.")));
    // Every saved package carries the chart's picture, not only the one saved on closing.
    addPreviewImage();
    QByteArray fingerprint;
    if (!writePackage(packagePath, error, &fingerprint))
        return false;
    m_fileURL = QFileInfo(packagePath).absoluteFilePath();
    m_displayName = QFileInfo(packagePath).fileName();
    m_packageDateOnDisk = VLDocumentPackage::modificationDateOnDisk(m_fileURL);
    m_packageFingerprint = fingerprint;
    removeRecoveryCopy();
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    updateChangeCount(kChangeCleared);
    return true;
}

bool VLDocument::saveDocument(QString *error)
{
    if (m_fileURL.isEmpty())
        return fail(error, TQLocalized::string(QStringLiteral("The document has never been saved: choose where to save it.")));
    return saveToURL(m_fileURL, error);
}

bool VLDocument::packageChangedOnDisk() const
{
    if (m_fileURL.isEmpty())
        return false;
    const QByteArray now = VLDocumentPackage::fingerprintOnDisk(m_fileURL);
    return !now.isEmpty() && now != m_packageFingerprint;
}

void VLDocument::setAutosaveDelay(int milliseconds)
{
    m_autosaveDelay = std::max(0, milliseconds);
    if (m_autosaveDelay == 0) {
        m_autosaveTimer.reset();
        return;
    }
    if (!m_autosaveTimer) {
        m_autosaveTimer = std::make_unique<QTimer>();
        m_autosaveTimer->setSingleShot(true);
        m_autosaveTimer->callOnTimeout([this] {
            // A drag or an edit in several steps is not saved half-way: try again a while later.
            if (autosaveIsPostponed())
                scheduleAutosave();
            else
                autosave();
        });
    }
    if (isDocumentEdited())
        scheduleAutosave();
}

void VLDocument::scheduleAutosave()
{
    // Restarted on every edit, so it runs once the edits pause.
    if (m_autosaveTimer && m_autosaveDelay > 0)
        m_autosaveTimer->start(m_autosaveDelay);
}

bool VLDocument::isAutosavePending() const
{
    return m_autosaveTimer && m_autosaveTimer->isActive();
}

bool VLDocument::autosaveIsPostponed() const
{
    if (const UndoRedoManager *undo = existingUndoManager(); undo && (undo->hasBuffer() || undo->lock()))
        return true;
    return m_autosavePostponer && m_autosavePostponer();
}

bool VLDocument::autosave()
{
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    if (!isDocumentEdited())
        return true;
    m_lastAutosaveError.clear();
    if (m_fileURL.isEmpty()) {
        if (m_recoveryURL.isEmpty())
            return true;
        // The recovery copy is no save: the document stays untitled and edited.
        return writePackage(m_recoveryURL, &m_lastAutosaveError);
    }
    if (packageChangedOnDisk()) {
        m_lastAutosaveError = TQLocalized::string(
            QStringLiteral("The document “%1” was changed by another application; it was not saved over.")).arg(m_displayName);
        return false;
    }
    // In place, without a new preview: drawing the chart is kept for explicit saves and closing.
    QByteArray fingerprint;
    if (!writePackage(m_fileURL, &m_lastAutosaveError, &fingerprint))
        return false;
    m_packageDateOnDisk = VLDocumentPackage::modificationDateOnDisk(m_fileURL);
    m_packageFingerprint = fingerprint;
    updateChangeCount(kChangeCleared);
    return true;
}

std::unique_ptr<VLDocument> VLDocument::recoverFromCopy(const QString &copyPath, QString *error)
{
    VLDocumentPackage package;
    if (!VLDocumentPackage::readFromFolder(copyPath, &package, error))
        return nullptr;
    auto document = std::make_unique<VLDocument>();
    document->m_displayName = TQLocalized::string(QStringLiteral("Untitled"));
    if (!document->openWithFileWrapper(package, error))
        return nullptr;
    document->m_recoveryURL = copyPath;
    // Work nobody saved: closing it asks again.
    document->updateChangeCount(kChangeDone);
    return document;
}

void VLDocument::removeRecoveryCopy()
{
    if (m_recoveryURL.isEmpty())
        return;
    QDir(m_recoveryURL).removeRecursively();
    m_recoveryURL.clear();
}

void VLDocument::canCloseDocument()
{
    addPreviewImage();
}

void VLDocument::addPreviewImage()
{
    const QByteArray jpeg = m_previewSource ? m_previewSource->previewJPEG() : QByteArray();
    if (!jpeg.isEmpty())
        m_package.setData(previewPath(), jpeg);
}

bool VLDocument::save_VPJZ_Format(const QString &destinationPath, QString *error) const
{
    if (m_fileURL.isEmpty() || !QFileInfo(m_fileURL).isDir())
        return fail(error, TQLocalized::string(QStringLiteral("The document has never been saved, so there is no archive to write.")));
    return VLZDocument::writeArchiveOfPackage(m_fileURL, destinationPath, error);
}

void VLDocument::setDisplayName(const QString &value)
{
    if (m_displayName.isEmpty() || value == m_displayName)
        return;
    m_displayName = value;
    if (m_project)
        m_project->setTitle(withoutExtension(value));
}

void VLDocument::addLog(const QString &text)
{
    const QDateTime now = Date::now().toQDateTime().toUTC();
    const QString stamp = now.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QLatin1Char('.')
        + QString::number(now.time().msecsSinceStartOfDay());
    m_logImport += stamp + QLatin1Char(' ') + text + QLatin1Char('\n');
}

void VLDocument::setProject(Project *project, std::unique_ptr<ProjectSettings> settings)
{
    if (!project)
        return;
    if (settings) {
        if (m_project.get() != project)
            m_project.reset();
        adoptProjectSetings(std::move(settings));
        changeFileWrapperProjectSettings(m_package);
    }
    project->setDocument(this);
    setProject(project);
    changeFileWrapperProject(m_package);
    updateChangeCount(kChangeCleared);
    refreshViewsAfterOpen();
}

// ---- baselines ----

QStringList VLDocument::baselines(bool keepExtension) const
{
    struct Listed
    {
        QString name;
        double date;
    };
    QList<Listed> listed;
    for (const QString &name : m_package.filesInFolder(VLDocumentPackage::basesFolderName())) {
        const OptionalDate date = m_package.date(basesPath(name));
        if (!date)
            continue;
        listed.append({name, date->timeIntervalSinceReferenceDate()});
    }
    std::stable_sort(listed.begin(), listed.end(),
                     [](const Listed &a, const Listed &b) { return a.date < b.date; });
    QStringList names;
    names.reserve(listed.size());
    for (const Listed &item : listed)
        names.append(keepExtension ? item.name : withoutExtension(item.name));
    return names;
}

bool VLDocument::addBaseline(const QByteArray &data, const QString &fileName)
{
    if (!WorkWithFileSystem::isPlainFileName(fileName))
        return false;
    m_package.setData(basesPath(fileName), data);
    updateChangeCount(kChangeDone);
    return true;
}

QByteArray VLDocument::baselineData(const QString &fileName) const
{
    if (!WorkWithFileSystem::isPlainFileName(fileName))
        return {};
    return m_package.data(basesPath(fileName));
}

void VLDocument::removeBaseline(const QString &fileName)
{
    if (WorkWithFileSystem::isPlainFileName(fileName) && m_package.remove(basesPath(fileName)))
        updateChangeCount(kChangeDone);
}
