// The document's package and lifecycle: new, open, save, close, autosave, baselines and the log.
#include "document/VLDocument.h"

#include "document/BaselineDisplay.h"
#include "document/DocumentRecovery.h"
#include "document/PackageOpenLock.h"
#include "document/PackageRecords.h"
#include "document/ProjectSerializingFactory.h"
#include "document/ReadOnWorker.h"
#include "document/SettingsSerializingFactory.h"
#include "document/SharedRecordSerializingFactory.h"
#include "document/TakenFiles.h"
#include "document/VLZDocument.h"
#include "model/GraphGeneration.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "platform/MemoryShortage.h"
#include "platform/NotificationCenter.h"
#include "platform/ReadProgress.h"
#include "worktime/VLCalendar.h"
#include "worktime/VLTimeLinePieces.h"
#include "worktime/VLTimeLines.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QThreadPool>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

#include <cerrno>
#include <cstring>

namespace {

bool fail(QString *error, const QString &text)
{
    if (error)
        *error = text;
    return false;
}

// Waits while `busy`, letting `takeIfReady` finish what has ended (true when it took something, so
// that `busy` is asked again at once), until `milliseconds` pass in which `advanced` never answered true
// (what is waited for got further since it was last asked); whether nothing was left busy.
template <typename Busy, typename TakeIfReady, typename Advanced>
bool waitWhileAdvancing(int milliseconds, Busy busy, TakeIfReady takeIfReady, Advanced advanced)
{
    QElapsedTimer still;
    still.start();
    while (busy()) {
        if (takeIfReady())
            continue;
        if (advanced())
            still.restart();
        const qint64 left = milliseconds - still.elapsed();
        if (left <= 0)
            return false;
        QThread::msleep(unsigned(std::min<qint64>(left, 5)));
    }
    return true;
}

// Waits at most `milliseconds` while `busy` (see waitWhileAdvancing); whether nothing was left busy in time.
template <typename Busy, typename TakeIfReady>
bool waitBounded(int milliseconds, Busy busy, TakeIfReady takeIfReady)
{
    return waitWhileAdvancing(milliseconds, busy, takeIfReady, [] { return false; });
}

QString basesPath(const QString &fileName)
{
    return VLDocumentPackage::basesFolderName() + QLatin1Char('/') + fileName;
}

// Why a recovery copy was not written where memory ran out for it.
QString copyWithoutMemory()
{
    return TQLocalized::string(QStringLiteral("The recovery copy could not be written: there is not enough memory."));
}

// Runs `take`, which takes the plan's records on the window's thread; false where memory ran out for
// it. What was being made ahead may then be half-made: the caller drops it.
bool tookWithMemory(const std::function<void()> &take)
{
    return MemoryShortage::run([&] {
        MemoryShortage::probe(MemoryShortage::Stage::Take);
        take();
    });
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

// Whether a comes before b, runs of digits compared by their value ("Baseline (2)" before
// "Baseline (10)"), the rest by character; the plain texts settle what that leaves equal.
bool naturalOrder(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a[i].isDigit() && b[j].isDigit()) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && a[endA].isDigit())
                ++endA;
            while (endB < b.size() && b[endB].isDigit())
                ++endB;
            // Leading zeros aside, the longer run is the larger number.
            QStringView runA = QStringView(a).mid(i, endA - i);
            QStringView runB = QStringView(b).mid(j, endB - j);
            while (runA.size() > 1 && runA.front() == QLatin1Char('0'))
                runA = runA.mid(1);
            while (runB.size() > 1 && runB.front() == QLatin1Char('0'))
                runB = runB.mid(1);
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (const int order = runA.compare(runB); order != 0)
                return order < 0;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j];
        ++i;
        ++j;
    }
    if ((a.size() - i) != (b.size() - j))
        return (a.size() - i) < (b.size() - j);
    return a < b;
}

// A package read from disk to be opened as a document: without its project entry, as a regular
// file, it is refused, naming the entry, rather than opened as a new plan under its name.
bool readDocumentPackage(const QString &packagePath, VLDocumentPackage *package, QString *error,
                         const QHash<QString, qint64> *expectedSizes = nullptr)
{
    if (!VLDocumentPackage::readFromFolder(packagePath, package, error, expectedSizes))
        return false;
    const QString projectName = VLDocumentPackage::projectEntryName();
    if (!package->contains(projectName))
        return fail(error, VLDocumentPackage::absentEntryReason(packagePath, projectName));
    return true;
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

std::unique_ptr<VLDocument> VLDocument::initWithURL(const QString &templatePath, bool isTemplate, QString *error)
{
    Q_UNUSED(isTemplate);
    std::unique_ptr<VLDocument> document = initWithType(templateTypeName());
    VLDocumentPackage package;
    restoreInterruptedSave(templatePath);
    if (!readDocumentPackage(templatePath, &package, error))
        return nullptr;
    if (!document->openWithFileWrapper(package, error))
        return nullptr;
    // Untitled: the template file itself is never written by this document.
    document->m_fileURL.clear();
    document->updateChangeCount(kChangeCleared);
    return document;
}

VLDocumentPackage::StoppedSaves VLDocument::restoreInterruptedSave(const QString &packagePath)
{
    return VLDocumentPackage::restoreInterruptedSave(packagePath);
}

bool VLDocument::readFromURL(const QString &packagePath, QString *error, ReadProgress *progress, bool settleStoppedSaves)
{
    // Before the package is looked at: one a stopped save hid is the one read.
    const VLDocumentPackage::StoppedSaves stopped =
        settleStoppedSaves ? restoreInterruptedSave(packagePath) : VLDocumentPackage::StoppedSaves{};
    // What lies beside a package that does not open is told with its reason.
    const auto withStopped = [&] {
        if (error && !stopped.putBack && !stopped.told.isEmpty())
            *error = error->isEmpty() ? stopped.told : *error + QStringLiteral("\n\n") + stopped.told;
        return false;
    };
    QByteArray fingerprint;
    OptionalDate onDisk;
    VLDocumentPackage package;
    QString reason;
    bool read = false;
    const auto readPackage = [&] {
        // Taken before reading: a save elsewhere during the read makes the next save ask, not pass.
        fingerprint = VLDocumentPackage::fingerprintOnDisk(packagePath);
        onDisk = VLDocumentPackage::modificationDateOnDisk(packagePath);
        MemoryShortage::probe(MemoryShortage::Stage::Read);
        read = readDocumentPackage(packagePath, &package, &reason);
    };
    if (progress && !progress->stage(0, kReadStep))
        return false;
    // A package of many files takes seconds to read: on a worker while the open's progress turns, the
    // model built here alone.
    const ReadOnWorker::Ended ended = progress ? ReadOnWorker::run(progress, [&](ReadOnWorker::Report &) { readPackage(); })
                                    : MemoryShortage::run(readPackage) ? ReadOnWorker::Ended::Done
                                                                       : ReadOnWorker::Ended::OutOfMemory;
    if (ended == ReadOnWorker::Ended::OutOfMemory) {
        if (error)
            *error = MemoryShortage::openRefusal(packagePath);
        return withStopped();
    }
    if (ended != ReadOnWorker::Ended::Done)
        return false;
    if (!read) {
        if (error)
            *error = reason;
        return withStopped();
    }
    const QString previousURL = m_fileURL;
    const QString previousName = m_displayName;
    // A re-read of the package this document already holds keeps the model.
    if (m_project && previousURL == packagePath && onDisk && m_packageDateOnDisk == onDisk)
        return true;
    m_fileURL = QFileInfo(packagePath).absoluteFilePath();
    m_displayName = QFileInfo(packagePath).fileName();
    bool opened = false;
    if (!MemoryShortage::run([&] {
            MemoryShortage::probe(MemoryShortage::Stage::Build);
            opened = openWithFileWrapper(package, error, progress);
        })) {
        // What was built goes with this document, which nothing shows yet and the caller drops.
        if (error)
            *error = MemoryShortage::openRefusal(packagePath);
    }
    if (!opened) {
        m_fileURL = previousURL;
        m_displayName = previousName;
        return withStopped();
    }
    m_packageDateOnDisk = onDisk;
    m_packageFingerprint = fingerprint;
    return true;
}

bool VLDocument::openWithFileWrapper(const VLDocumentPackage &package, QString *error, ReadProgress *progress)
{
    const QString settingsName = VLDocumentPackage::settingsEntryName();
    const QString projectName = VLDocumentPackage::projectEntryName();
    // A package without its plan is no document: opened, it would pass for a new plan under its name.
    if (!package.contains(projectName))
        return fail(error, TQLocalized::string(QStringLiteral("The document was not opened: its entry “%1” is missing."))
                               .arg(projectName));
    // Both entries are checked before anything is replaced, so a damaged one leaves the document as it was.
    if (package.contains(settingsName) && !PackageRecords::settingsDataIsReadable(package.data(settingsName), error))
        return false;
    std::shared_ptr<ProjectSerializingFactory> projectRecord;
    if (package.contains(projectName)) {
        if (progress && !progress->stage(kReadStep, kDecodedStep))
            return false;
        projectRecord = PackageRecords::projectRecordFromData(package.data(projectName), error, progress);
        if (!projectRecord)
            return false;
    }
    // The last moment to stop with nothing replaced.
    if (progress && !progress->stage(kDecodedStep, kBuiltStep))
        return false;

    m_package = package;
    // The old project reads the old settings while it goes.
    m_recordsAhead.reset();
    m_project.reset();

    std::unique_ptr<ProjectSettings> settings;
    QString shownBaseline;
    if (m_package.contains(settingsName))
        settings = PackageRecords::settingsFromData(m_package.data(settingsName), this, nullptr, &shownBaseline);
    if (!settings) {
        settings = ProjectSettings::initWithDefaults(this);
        m_package.setData(settingsName, PackageRecords::settingsData(*settings, this));
    }
    adoptProjectSettings(std::move(settings));
    refreshTimeLines();

    Project *project = nullptr;
    if (projectRecord) {
        // A document no view shows yet (one being opened) builds its plan in pieces under the open's
        // progress, which moves and hears Cancel meanwhile; one on screen builds it at once, its views
        // never meeting it half made.
        const bool inPieces = progress && !m_rowOrganizer && !m_ganttTable;
        if (inPieces) {
            projectRecord->setRebuildStep([progress, piece = 0]() mutable {
                return progress->advance(++piece, ProjectSerializingFactory::kRebuildSteps + 1);
            });
        }
        project = PackageRecords::projectFromRecord(*projectRecord, this);
        projectRecord->setRebuildStep({});
        if (!project && inPieces && progress->stopped())
            return false;
    }
    if (project) {
        project->setTitle(withoutExtension(m_displayName));
        project->setPath(m_fileURL.isEmpty() ? QString() : QFileInfo(m_fileURL).absolutePath());
        if (m_project.get() != project)
            setProject(project);
        if (m_initWithTemplate)
            reanchorTemplate(project);
        // The baseline shown when the package was written is shown again; one that is gone is not.
        if (!shownBaseline.isEmpty())
            BaselineDisplay::showBaseline(this, shownBaseline);
    } else {
        project = Project::initWithDefaultsAndTitle(withoutExtension(m_displayName), this);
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
    if (m_ganttTable)
        m_ganttTable->reloadData();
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
    const QByteArray data = settingsEntryData();
    if (data.isEmpty())
        return false;
    package.setData(VLDocumentPackage::settingsEntryName(), data);
    return true;
}

QByteArray VLDocument::settingsEntryData()
{
    if (!m_settings)
        return {};
    const QString shown = m_project && m_project->base() ? m_project->base()->title() : QString();
    return PackageRecords::settingsData(*m_settings, this, shown);
}

const VLDocumentPackage &VLDocument::fileWrapperOfType()
{
    changeFileWrapperProject(m_package);
    changeFileWrapperProjectSettings(m_package);
    // "Bases", "Attachments" and "Other" exist only through their files, so an empty one is not written.
    return m_package;
}

bool VLDocument::saveToPackage(const QString &packagePath, QString *error, const QByteArray *expectedOnDisk,
                               bool *changedOnDisk)
{
    if (changedOnDisk)
        *changedOnDisk = false;
    if (packagePath.isEmpty())
        return fail(error, TQLocalized::string(QStringLiteral("The document has no place to be saved to.")));
    // One save at a time: the one in flight ends first (and its word is given), then this one.
    waitForSave();
    bool saved = false;
    bool changed = false;
    QString reason;
    startSaveToPackage(packagePath, expectedOnDisk ? std::optional<QByteArray>(*expectedOnDisk) : std::nullopt,
                       [&](bool ok, const QString &why, bool changedThere) {
                           saved = ok;
                           reason = why;
                           changed = changedThere;
                       });
    waitForSave();
    if (changedOnDisk)
        *changedOnDisk = changed;
    return saved || fail(error, reason);
}

bool VLDocument::saveToURL(const QString &packagePath, QString *error)
{
    return saveToPackage(packagePath, error, nullptr, nullptr);
}

bool VLDocument::saveDocument(QString *error, bool *changedOnDisk)
{
    if (m_fileURL.isEmpty())
        return fail(error, TQLocalized::string(QStringLiteral("The document has never been saved: choose where to save it.")));
    // The package as read or last saved; one that is not there yet counts as unchanged.
    const QByteArray expected = m_packageFingerprint;
    return saveToPackage(m_fileURL, error, &expected, changedOnDisk);
}

bool VLDocument::startSaveDocument(SaveFinished finished, QString *error)
{
    // The save in flight (a Save As among them) gives the package this one writes once it saved.
    if (isSaving()) {
        saveAfterTheOneInFlight(std::move(finished));
        return true;
    }
    if (m_fileURL.isEmpty())
        return fail(error, TQLocalized::string(QStringLiteral("The document has never been saved: choose where to save it.")));
    // Checked against what this document read or last saved.
    startSaveToPackage(m_fileURL, m_packageFingerprint, std::move(finished));
    return true;
}

bool VLDocument::startSaveToURL(const QString &packagePath, SaveFinished finished, QString *error)
{
    if (packagePath.isEmpty())
        return fail(error, TQLocalized::string(QStringLiteral("The document has no place to be saved to.")));
    if (isSaving())
        saveAfterTheOneInFlight(std::move(finished), packagePath);
    else
        startSaveToPackage(packagePath, std::nullopt, std::move(finished));
    return true;
}

// What a save writes, taken from the model on the main thread; encoded and written on the worker.
struct VLDocument::SaveJob
{
    std::shared_ptr<ProjectSerializingFactory> projectRecord;
    VLDocumentPackage package;
    QImage picture;
    PackageFileWriter *writer = nullptr;
    quint64 contentState = 0;
    SaveFinished finished;
    // Where it is written, checked against what; an empty path, for a save waiting for another, is the
    // package that save leaves, checked against what it wrote.
    QString path;
    std::optional<QByteArray> expectedOnDisk;
    // Its records could not be taken for want of memory: nothing is written, and the reason is told.
    bool outOfMemory = false;
};

// The package being saved on the worker, and what it reports back.
struct VLDocument::PackageSave
{
    struct Result
    {
        bool saved = false;
        bool changedOnDisk = false;
        QString error;
        QByteArray fingerprint;
        QByteArray projectData;
        QByteArray previewJPEG;
        // The entries as written, with their files under the package's name; shared so that the copy
        // the future keeps lets their bytes go once they were looked at.
        std::shared_ptr<VLDocumentPackage::EntryMap> written = std::make_shared<VLDocumentPackage::EntryMap>();
    };
    QFutureWatcher<Result> watcher;
    // Told by the worker as it writes, read by whoever waits for it.
    std::shared_ptr<std::atomic<qint64>> written = std::make_shared<std::atomic<qint64>>(0);
    std::shared_ptr<std::atomic<qint64>> total = std::make_shared<std::atomic<qint64>>(0);
    bool running = false;
    QString path;
    quint64 contentState = 0; // what is being written
    SaveFinished finished;
    // A save asked for while this one is written: its content taken then, written once this one saved.
    std::unique_ptr<SaveJob> next;
    // This one, taken while a recovery copy was being written: started once the copy ended.
    std::unique_ptr<SaveJob> afterCopy;
    // The bytes of the saves this one follows, and the size of the last of them (what a save not yet
    // encoded is taken to write), so that the progress of saves that follow each other only rises.
    qint64 writtenBefore = 0;
    qint64 sizeGuess = 0;
};

void VLDocument::PackageSaveDeleter::operator()(PackageSave *save) const
{
    delete save;
}

namespace {

// Writes through the document's writer (or the plain one) and counts the bytes written, for the
// progress shown while something waits for the save.
class CountingWriter : public PackageFileWriter
{
public:
    CountingWriter(PackageFileWriter *inner, std::atomic<qint64> *written) : m_inner(inner), m_written(written) {}

    bool writeFile(const QString &path, const QByteArray &data, QString *error) override
    {
        // Counted as its pieces are written, so that a large file moves the progress as it goes.
        const qint64 before = m_written->load();
        PackageFileWriter::countPiecesOnThisThread(m_written);
        const bool written = m_inner ? m_inner->writeFile(path, data, error) : PackageFileWriter::writeFile(path, data, error);
        PackageFileWriter::countPiecesOnThisThread(nullptr);
        // Whole once written, also from a writer that tells no pieces; nothing of a file that failed.
        m_written->store(before + (written ? data.size() : 0));
        return written;
    }
    bool flushToDisk(const QString &path, QString *error) override
    {
        return m_inner ? m_inner->flushToDisk(path, error) : PackageFileWriter::flushToDisk(path, error);
    }
    bool renameFolder(const QString &from, const QString &to, Rename how) override
    {
        return m_inner ? m_inner->renameFolder(from, to, how) : PackageFileWriter::renameFolder(from, to, how);
    }

private:
    PackageFileWriter *m_inner;
    std::atomic<qint64> *m_written;
};

} // namespace

void VLDocument::startSaveToPackage(const QString &packagePath, std::optional<QByteArray> expectedOnDisk,
                                    SaveFinished finished)
{
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    SaveJob job = takeSaveJob();
    job.finished = std::move(finished);
    job.path = packagePath;
    job.expectedOnDisk = std::move(expectedOnDisk);
    launchSave(std::move(job), false);
}

void VLDocument::saveAfterTheOneInFlight(SaveFinished finished, const QString &packagePath)
{
    // No recovery copy is written while a save is (see startAutosave): only the timer is stopped.
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    auto job = std::make_unique<SaveJob>(takeSaveJob());
    job->finished = std::move(finished);
    job->path = packagePath;
    // One asked for earlier and still waiting holds less than this one: this one takes its place. A
    // Save As waiting keeps its package, which is the one a Save after it means, and both are told.
    if (std::unique_ptr<SaveJob> &waiting = m_save->next; waiting && packagePath.isEmpty() && !waiting->path.isEmpty()) {
        job->path = waiting->path;
        job->finished = [first = std::move(waiting->finished), then = std::move(job->finished)](
                            bool saved, const QString &error, bool changedOnDisk) {
            if (first)
                first(saved, error, changedOnDisk);
            if (then)
                then(saved, error, changedOnDisk);
        };
    }
    m_save->next = std::move(job);
}

VLDocument::SaveJob VLDocument::takeSaveJob()
{
    SaveJob job;
    job.writer = m_packageWriter;
    job.contentState = m_contentState;
    job.outOfMemory = !tookWithMemory([&] {
        // Every saved package carries the chart's picture, not only the one saved on closing: taken
        // here, encoded with the records on the worker.
        job.picture = m_previewSource ? m_previewSource->previewPicture() : QImage();
        if (job.picture.isNull())
            addPreviewImage();
        // Taken here, the only thread that touches the model, as autosave takes them: the records
        // shared with the undo steps where items did not change. Encoding and writing them is the
        // worker's.
        job.projectRecord = projectRecordForWriting();
        const QByteArray settingsData = settingsEntryData();
        if (!settingsData.isEmpty())
            m_package.setData(VLDocumentPackage::settingsEntryName(), settingsData);
        job.package = m_package;
    });
    if (job.outOfMemory) {
        m_recordsAhead.reset();
        job.projectRecord.reset();
        job.picture = QImage();
    }
    return job;
}

void VLDocument::launchSave(SaveJob job, bool followsSave)
{
    if (job.outOfMemory) {
        // Nothing is written: the package stays the last save, the window edited, and its recovery
        // copy goes on being kept.
        scheduleAutosave();
        if (job.finished)
            job.finished(false, MemoryShortage::writeRefusal(job.path.isEmpty() ? m_fileURL : job.path), false);
        return;
    }
    // The save in flight, whose end saveWritten() reports to `finished`.
    if (!m_save) {
        m_save.reset(new PackageSave);
        QObject::connect(&m_save->watcher, &QFutureWatcher<PackageSave::Result>::finished, [this] { saveWritten(); });
    }
    if (followsSave) {
        m_save->writtenBefore += m_save->total->load();
        m_save->sizeGuess = m_save->total->load();
    } else {
        m_save->writtenBefore = 0;
        m_save->sizeGuess = 0;
    }
    m_save->running = true;
    *m_save->written = 0;
    *m_save->total = 0;
    m_save->path = job.path;
    m_save->contentState = job.contentState;
    m_save->finished = std::move(job.finished);
    // The worker's writer is not shared with a recovery copy being written, nor are the files the copy
    // takes from the package replaced under it: the save starts once the copy ended, the window free
    // meanwhile.
    if (isAutosaveWriting()) {
        m_save->afterCopy = std::make_unique<SaveJob>(std::move(job));
        return;
    }
    startSaveWorker(std::move(job));
}

void VLDocument::startSaveAfterCopy()
{
    if (m_save && m_save->afterCopy && !isAutosaveWriting())
        startSaveWorker(std::move(*std::exchange(m_save->afterCopy, nullptr)));
}

void VLDocument::startSaveWorker(SaveJob job)
{
    // The entries as read from the package or saved to it, before this save replaces any: by them a
    // file whose change time alone moved is judged (see VLDocumentPackage::changedSince).
    VLDocumentPackage::EntryMap held = job.package.entries();
    m_save->watcher.setFuture(QtConcurrent::run(
        [projectRecord = std::move(job.projectRecord), package = std::move(job.package), held = std::move(held),
         packagePath = job.path,
         writer = job.writer, expectedOnDisk = std::move(job.expectedOnDisk), picture = std::move(job.picture),
         written = m_save->written, total = m_save->total]() mutable -> PackageSave::Result {
            const auto write = [&]() -> PackageSave::Result {
                PackageSave::Result result;
                MemoryShortage::probe(MemoryShortage::Stage::Write);
                // A plan that could not be opened again is not written: the package stays the last save.
                // Checked on what is written, as an opening checks it.
                if (const QString outside = projectRecord ? PackageRecords::datesOutsideYears(*projectRecord) : QString();
                    !outside.isEmpty()) {
                    result.error = outside + QLatin1Char(' ')
                        + TQLocalized::string(QStringLiteral("A package with such dates could not be opened again, so it was "
                                                             "not written: take back the edit that carried the plan there."));
                    return result;
                }
                if (!picture.isNull()) {
                    result.previewJPEG = PreviewImageSource::encodeJPEG(picture);
                    picture = QImage();
                    if (!result.previewJPEG.isEmpty())
                        package.setData(previewPath(), result.previewJPEG);
                }
                result.projectData = projectRecord ? KeyedArchiver::archivedDataWithRootObject(*projectRecord) : QByteArray();
                projectRecord.reset();
                if (!result.projectData.isEmpty())
                    package.setData(VLDocumentPackage::projectEntryName(), result.projectData);
                // Opening refuses a package without its plan.
                if (!package.contains(VLDocumentPackage::projectEntryName())) {
                    result.error = TQLocalized::string(QStringLiteral("The document holds no project, so it was not saved: "
                                                                      "a package without one would not open again."));
                    return result;
                }
                qint64 bytes = 0;
                for (const QString &entry : package.paths())
                    bytes += package.data(entry).size();
                *total = bytes;
                CountingWriter counting(writer, written.get());
                result.saved = package.writeToFolder(packagePath, &result.error, &counting, &result.fingerprint,
                                                     expectedOnDisk ? &*expectedOnDisk : nullptr, &result.changedOnDisk,
                                                     PackageWriteKind::Document, result.written.get(), &held);
                if (!result.saved && result.error.isEmpty() && !result.changedOnDisk)
                    result.error = TQLocalized::string(QStringLiteral("The document could not be saved."));
                return result;
            };
            // A plan that takes more memory to encode than there is left is not saved: the package stays
            // as it was (it is replaced only once the new one was written whole), and the reason is told.
            PackageSave::Result result;
            if (!MemoryShortage::run([&] { result = write(); })) {
                projectRecord.reset();
                result = PackageSave::Result();
                result.error = MemoryShortage::writeRefusal(packagePath);
            }
            return result;
        }));
}

void VLDocument::saveWritten()
{
    // A late word of a save already waited for is no news, nor that of the save before one waiting
    // for a recovery copy.
    if (!isSaving() || m_save->afterCopy || !m_save->watcher.isFinished())
        return;
    m_save->running = false;
    const PackageSave::Result result = m_save->watcher.result();
    SaveFinished finished = std::exchange(m_save->finished, nullptr);
    if (result.saved) {
        if (!result.projectData.isEmpty())
            m_package.setData(VLDocumentPackage::projectEntryName(), result.projectData);
        if (!result.previewJPEG.isEmpty())
            m_package.setData(previewPath(), result.previewJPEG);
        // The files the entries were read from are gone with the package this save replaced: what is
        // still as written is taken from the new files by the next recovery copy, not written again.
        m_package.takeOriginsOf(*result.written);
        result.written->clear();
        m_fileURL = QFileInfo(m_save->path).absoluteFilePath();
        m_displayName = QFileInfo(m_save->path).fileName();
        // The title is the package's name, now as when the package is opened again.
        if (m_project)
            m_project->setTitle(withoutExtension(m_displayName));
        m_packageDateOnDisk = VLDocumentPackage::modificationDateOnDisk(m_fileURL);
        m_packageFingerprint = result.fingerprint;
        // The package holds the content the save started from, whatever came after it.
        m_savedContentState = m_save->contentState;
        if (!isDocumentEdited()) {
            removeRecoveryCopy();
            if (m_autosaveTimer)
                m_autosaveTimer->stop();
            updateChangeCount(kChangeCleared);
        } else {
            // What was written is behind the window: it stays edited and the next autosave keeps the
            // newer work.
            if (m_changeCount == 0)
                m_changeCount = 1;
            if (m_windowController)
                m_windowController->documentChangeCountChanged();
            scheduleAutosave();
        }
    }
    // The save asked for meanwhile goes on from what this one left: checked against the package it
    // wrote. After a failure it is not tried: the failure is told once, and the document stays edited.
    // A Save As waiting writes elsewhere, and is written either way.
    if (std::unique_ptr<SaveJob> next = std::move(m_save->next); next && (result.saved || !next->path.isEmpty())) {
        if (m_autosaveTimer)
            m_autosaveTimer->stop();
        if (next->path.isEmpty()) {
            next->path = m_fileURL;
            next->expectedOnDisk = m_packageFingerprint;
        }
        launchSave(std::move(*next), true);
    }
    if (finished)
        finished(result.saved, result.error, result.changedOnDisk);
}

bool VLDocument::isSaving() const
{
    return m_save && m_save->running;
}

void VLDocument::waitForSave()
{
    while (isSaving()) {
        if (m_save->afterCopy) {
            waitForAutosave();
            startSaveAfterCopy();
            continue;
        }
        m_save->watcher.waitForFinished();
        saveWritten();
    }
}

bool VLDocument::waitForSave(int milliseconds)
{
    return waitBounded(milliseconds, [this] { return isSaving(); }, [this] {
        if (m_save->afterCopy) {
            // Started once the copy it waits for was written.
            if (!waitForAutosave(0))
                return false;
            startSaveAfterCopy();
            return true;
        }
        if (!m_save->watcher.isFinished())
            return false;
        saveWritten();
        return true;
    });
}

QString VLDocument::savingURL() const
{
    if (!isSaving())
        return {};
    return m_save->next && !m_save->next->path.isEmpty() ? m_save->next->path : m_save->path;
}

QString VLDocument::packageBeingWritten() const
{
    return isSaving() && !m_save->afterCopy ? m_save->path : QString();
}

void VLDocument::saveProgress(qint64 *written, qint64 *total) const
{
    *written = 0;
    *total = 0;
    if (!isSaving())
        return;
    const qint64 running = m_save->total->load();
    if (running == 0 && m_save->writtenBefore == 0)
        return; // still encoding: no size known yet
    // A save still encoding, or one waiting, is taken to write about as much as the one before it.
    const qint64 size = running > 0 ? running : m_save->sizeGuess;
    *written = m_save->writtenBefore + m_save->written->load();
    *total = m_save->writtenBefore + size + (m_save->next ? size : 0);
}

bool VLDocument::packageChangedOnDisk() const
{
    if (m_fileURL.isEmpty())
        return false;
    return VLDocumentPackage::changedSince(m_fileURL, m_packageFingerprint, m_package.entries());
}

bool VLDocument::packageIsReadOnly() const
{
    return !m_fileURL.isEmpty() && VLDocumentPackage::isReadOnlyPackage(m_fileURL);
}

QString VLDocument::packageFolderNotWritable() const
{
    if (m_fileURL.isEmpty())
        return {};
    PackageFileWriter plain;
    PackageFileWriter *files = m_packageWriter ? m_packageWriter : &plain;
    const int code = files->folderWriteError(QFileInfo(m_fileURL).absolutePath());
    // A missing folder or another trouble is told by the save itself.
    if (code != EROFS && code != EACCES && code != EPERM)
        return {};
    return QString::fromLocal8Bit(std::strerror(code));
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
            bool made = false;
            if (autosaveIsPostponed())
                scheduleAutosave();
            else if (!tookWithMemory([&] { made = makeRecordsAheadSlice(); })) {
                m_recordsAhead.reset();
                autosaveFailedWith(copyWithoutMemory());
            }
            else if (!made)
                m_autosaveTimer->start(0); // the rest in the next passes of the event loop
            else
                startAutosave();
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

namespace {

// The writer of a recovery copy, which the ending can stop: once stopped, no file of it is written or
// flushed and its folder does not take the copy's name, so that a copy written after it is never
// replaced by it. A rename under way is waited for. It also tells how far the copy got, for the ending
// to wait while it advances: a count that rises with every piece of a file written and every step
// ended, and whether the copy's worker is encoding, which asks no file system and always ends.
class StoppableCopyWriter : public PackageFileWriter
{
public:
    explicit StoppableCopyWriter(PackageFileWriter *inner) : m_inner(inner) {}

    qint64 advance() const { return m_advance; }
    bool isEncoding() const { return m_encoding; }
    void setEncoding(bool encoding)
    {
        m_encoding = encoding;
        ++m_advance;
    }
    void stepEnded() { ++m_advance; }

    // False when a rename under way did not end within `milliseconds`: the copy may still take the name.
    bool stopWithin(int milliseconds)
    {
        std::unique_lock<std::timed_mutex> renaming(m_renaming, std::defer_lock);
        if (!renaming.try_lock_for(std::chrono::milliseconds(std::max(0, milliseconds))))
            return false;
        m_stopped = true;
        return true;
    }
    bool isStopped() const { return m_stopped; }

    bool writeFile(const QString &path, const QByteArray &data, QString *error) override
    {
        if (m_stopped)
            return refused(error);
        const StepEnds ends(*this);
        PackageFileWriter::countPiecesOnThisThread(&m_advance);
        const bool written = m_inner ? m_inner->writeFile(path, data, error) : PackageFileWriter::writeFile(path, data, error);
        PackageFileWriter::countPiecesOnThisThread(nullptr);
        return written;
    }
    bool flushToDisk(const QString &path, QString *error) override
    {
        if (m_stopped)
            return refused(error);
        const StepEnds ends(*this);
        return m_inner ? m_inner->flushToDisk(path, error) : PackageFileWriter::flushToDisk(path, error);
    }
    bool renameFolder(const QString &from, const QString &to, Rename how) override
    {
        const std::lock_guard<std::timed_mutex> renaming(m_renaming);
        if (m_stopped) {
            errno = ECANCELED;
            return false;
        }
        const StepEnds ends(*this);
        return m_inner ? m_inner->renameFolder(from, to, how) : PackageFileWriter::renameFolder(from, to, how);
    }
    int folderWriteError(const QString &folder) override
    {
        return m_inner ? m_inner->folderWriteError(folder) : PackageFileWriter::folderWriteError(folder);
    }
    void fileTaken(const QString &path) override
    {
        if (m_inner)
            m_inner->fileTaken(path);
        stepEnded();
    }

private:
    static bool refused(QString *error)
    {
        errno = ECANCELED;
        return fail(error, QString::fromLocal8Bit(std::strerror(ECANCELED)));
    }

    // Counted once the call returned, whatever it answered: a call that never returns never counts.
    struct StepEnds
    {
        explicit StepEnds(StoppableCopyWriter &writer) : m_writer(writer) {}
        ~StepEnds() { m_writer.stepEnded(); }
        StoppableCopyWriter &m_writer;
    };

    PackageFileWriter *m_inner;
    std::timed_mutex m_renaming;
    std::atomic<bool> m_stopped{false};
    std::atomic<qint64> m_advance{0};
    std::atomic<bool> m_encoding{false};
};

// Recovery copies have threads of their own, more than copies are written at once: a save held by a
// share that stopped answering, or a copy stopped while a call of it is held, never keeps the copy
// written as the program ends waiting for a thread.
Q_GLOBAL_STATIC(QThreadPool, recoveryCopyPool)

QThreadPool *recoveryCopyThreads()
{
    QThreadPool *pool = recoveryCopyPool();
    static const bool sized = [pool] {
        pool->setMaxThreadCount(std::max(8, QThread::idealThreadCount()));
        return true;
    }();
    Q_UNUSED(sized);
    return pool;
}

// How long the ending waits for a copy being renamed before it writes its own in that copy's place.
constexpr int kStopWaitMs = 500;

} // namespace

// The recovery copy being written on the worker, and what it reports back.
struct VLDocument::AutosaveWrite
{
    QFutureWatcher<QString> watcher; // the failure, empty when written
    bool running = false;
    quint64 contentState = 0; // what it holds
    std::shared_ptr<StoppableCopyWriter> writer = std::make_shared<StoppableCopyWriter>(nullptr);
};

void VLDocument::AutosaveWriteDeleter::operator()(AutosaveWrite *write) const
{
    delete write;
}

void VLDocument::startAutosave()
{
    writeRecoveryCopy(false);
}

void VLDocument::writeRecoveryCopy(bool duringSave)
{
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    if (!m_project)
        return;
    // A copy whose folder was removed while the program runs is written under a new path, for which
    // the folder is made again.
    if (!m_recoveryURL.isEmpty() && m_recoveryPathSource && isDocumentEdited() && !isAutosaveWriting()
        && !QFileInfo(QFileInfo(m_recoveryURL).absolutePath()).isDir())
        m_recoveryURL.clear();
    if (m_recoveryURL.isEmpty() && m_recoveryPathSource && isDocumentEdited() && !isAutosaveWriting()) {
        QString reason;
        m_recoveryURL = m_recoveryPathSource(&reason);
        if (m_recoveryURL.isEmpty()) {
            autosaveFailedWith(reason.isEmpty() ? TQLocalized::string(QStringLiteral("There is no folder to keep the recovery copy in."))
                                                : reason);
            return;
        }
    }
    if (m_recoveryURL.isEmpty())
        return;
    if (!isDocumentEdited()) {
        // Undone back to what was saved: nothing is left to recover.
        removeRecoveryCopy();
        return;
    }
    if (isSaving() && !duringSave) {
        // The save in flight writes this work; an edit meanwhile is autosaved once it ended.
        scheduleAutosave();
        return;
    }
    if (isAutosaveWriting()) {
        // The copy being written is already behind: one more follows it.
        m_autosaveAgain = true;
        return;
    }
    // Taken here, the only thread that touches the model: the records shared with the undo steps where
    // items did not change, the settings' record and the package's other entries. Encoding and writing
    // them is the worker's.
    std::shared_ptr<ProjectSerializingFactory> projectRecord;
    QByteArray settingsData;
    if (!tookWithMemory([&] {
            projectRecord = projectRecordForWriting();
            settingsData = settingsEntryData();
        })) {
        m_recordsAhead.reset();
        autosaveFailedWith(copyWithoutMemory());
        return;
    }
    VLDocumentPackage package = m_package;
    const QString copy = m_recoveryURL;
    RecoveryCopyInfo info;
    info.displayName = m_displayName;
    info.packagePath = m_fileURL;
    info.packageFingerprint = m_packageFingerprint;
    if (m_copyLineage.isEmpty())
        m_copyLineage = DocumentRecovery::newLineage();
    info.lineage = m_copyLineage;
    info.generation = ++m_copyGeneration;
    m_lastAutosaveError.clear();
    if (!m_autosaveWrite) {
        m_autosaveWrite.reset(new AutosaveWrite);
        QObject::connect(&m_autosaveWrite->watcher, &QFutureWatcher<QString>::finished, [this] { autosaveWritten(); });
    }
    m_autosaveWrite->running = true;
    m_autosaveWrite->contentState = m_contentState;
    auto writer = std::make_shared<StoppableCopyWriter>(m_packageWriter);
    m_autosaveWrite->writer = writer;
    m_autosaveWrite->watcher.setFuture(QtConcurrent::run(
        recoveryCopyThreads(),
        [projectRecord = std::move(projectRecord), settingsData = std::move(settingsData), package = std::move(package),
         copy, info, writer]() mutable -> QString {
            QString failure;
            const auto write = [&]() -> QString {
                writer->setEncoding(true);
                const QByteArray projectData =
                    projectRecord ? KeyedArchiver::archivedDataWithRootObject(*projectRecord) : QByteArray();
                projectRecord.reset();
                writer->setEncoding(false);
                if (!projectData.isEmpty())
                    package.setData(VLDocumentPackage::projectEntryName(), projectData);
                if (!settingsData.isEmpty())
                    package.setData(VLDocumentPackage::settingsEntryName(), settingsData);
                // Said first: a copy without it would come back as untitled work. The copy is still
                // written when it cannot be, and the reason told after.
                QString infoError;
                const bool infoWritten = DocumentRecovery::writeCopyInfo(copy, info, &infoError);
                writer->stepEnded();
                QString error;
                if (!package.writeToFolder(copy, &error, writer.get(), nullptr, nullptr, nullptr, PackageWriteKind::RecoveryCopy)) {
                    // No word of a copy that is not there: the next start would find nothing behind it. A
                    // stopped copy leaves the word to the one written in its place.
                    if (!QFileInfo::exists(copy) && !writer->isStopped())
                        DocumentRecovery::removeCopy(copy);
                    return error.isEmpty() ? TQLocalized::string(QStringLiteral("The recovery copy could not be written."))
                                           : error;
                }
                return infoWritten ? QString() : infoError;
            };
            // A plan that takes more memory to encode than there is left: the copy fails with the reason,
            // as one the disk refused does, and the window goes on.
            if (!MemoryShortage::run([&] { failure = write(); })) {
                projectRecord.reset();
                writer->setEncoding(false);
                if (!QFileInfo::exists(copy) && !writer->isStopped())
                    DocumentRecovery::removeCopy(copy);
                return copyWithoutMemory();
            }
            return failure;
        }));
}

void VLDocument::autosaveWritten()
{
    // A late word of a write already waited for is no news.
    if (!isAutosaveWriting() || !m_autosaveWrite->watcher.isFinished())
        return;
    m_autosaveWrite->running = false;
    const QString failure = m_autosaveWrite->watcher.result();
    // A save that waited for this copy goes on; it writes what a copy to follow would have held.
    if (m_save && m_save->afterCopy) {
        m_autosaveAgain = false;
        startSaveAfterCopy();
    }
    if (!failure.isEmpty()) {
        m_autosaveAgain = false;
        autosaveFailedWith(failure);
        return;
    }
    m_lastAutosaveError.clear();
    m_autosaveFailureTold = false;
    m_copiedContentState = m_autosaveWrite->contentState;
    if (std::exchange(m_autosaveAgain, false)) {
        // Through the timer's slices, as the autosave it follows.
        if (m_autosaveTimer)
            m_autosaveTimer->start(0);
        else
            startAutosave();
    }
}

void VLDocument::autosaveFailedWith(const QString &reason)
{
    m_lastAutosaveError = reason;
    // Tried again a while later (a full disk may have room by then); the window hears of it once. A copy
    // that ran out of memory is tried again at the next edit: tried meanwhile, it would press the
    // memory to its end again and again.
    if (reason != copyWithoutMemory())
        scheduleAutosave();
    if (!std::exchange(m_autosaveFailureTold, true) && m_windowController)
        m_windowController->autosaveFailed(reason);
}

bool VLDocument::isAutosaveWriting() const
{
    return m_autosaveWrite && m_autosaveWrite->running;
}

void VLDocument::waitForAutosave()
{
    while (isAutosaveWriting()) {
        m_autosaveWrite->watcher.waitForFinished();
        m_autosaveAgain = false;
        autosaveWritten();
    }
}

bool VLDocument::waitForAutosave(int milliseconds)
{
    return waitBounded(milliseconds, [this] { return isAutosaveWriting(); }, [this] {
        if (!m_autosaveWrite->watcher.isFinished())
            return false;
        m_autosaveAgain = false;
        autosaveWritten();
        return true;
    });
}

void VLDocument::startCopyBeforeEnding()
{
    // Nobody is there to read of a failure.
    m_autosaveFailureTold = true;
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    // A copy that ended meanwhile is taken as written.
    waitForAutosave(0);
    m_autosaveAgain = false;
    if (!isDocumentEdited() || (m_recoveryURL.isEmpty() && !m_recoveryPathSource))
        return;
    // The last copy written holds all there is, and lies where it was written: encoding and writing it
    // again would only take the moments the ending has.
    if (!isAutosaveWriting() && m_copiedContentState == m_contentState && m_lastAutosaveError.isEmpty()
        && QFileInfo::exists(m_recoveryURL))
        return;
    if (isAutosaveWriting()) {
        // The copy being written holds all there is: writing another beside it would take as long.
        if (m_autosaveWrite->contentState == m_contentState)
            return;
        // It holds less. Stopped, it never takes the copy's name, and this one is written in its place;
        // one held in its rename is waited for instead, as this one could not take the name either.
        if (!m_autosaveWrite->writer->stopWithin(kStopWaitMs))
            return;
        QObject::disconnect(&m_autosaveWrite->watcher, nullptr, nullptr, nullptr);
        m_autosaveWrite.reset();
    }
    writeRecoveryCopy(true);
}

bool VLDocument::finishCopyBeforeEnding(int stallMilliseconds)
{
    return finishCopiesBeforeEnding({this}, stallMilliseconds).size() == 1;
}

QList<VLDocument *> VLDocument::finishCopiesBeforeEnding(const QList<VLDocument *> &documents, int stallMilliseconds,
                                                       const std::function<void()> &advancing)
{
    // Judged together: a copy that stopped answering costs the bound once, however many there are,
    // and while another copy advances it may still end.
    std::vector<qint64> seen(size_t(documents.size()), -1);
    const auto writing = [](const VLDocument *document) { return document->isAutosaveWriting(); };
    waitWhileAdvancing(
        stallMilliseconds, [&] { return std::any_of(documents.begin(), documents.end(), writing); },
        [&] {
            bool took = false;
            for (VLDocument *document : documents) {
                if (document->isAutosaveWriting() && document->m_autosaveWrite->watcher.isFinished()) {
                    document->m_autosaveAgain = false;
                    document->autosaveWritten();
                    took = true;
                }
            }
            return took;
        },
        [&] {
            bool advanced = false;
            for (qsizetype i = 0; i < documents.size(); ++i) {
                if (!documents[i]->isAutosaveWriting())
                    continue;
                const StoppableCopyWriter &writer = *documents[i]->m_autosaveWrite->writer;
                const qint64 advance = writer.advance();
                if (writer.isEncoding() || advance != std::exchange(seen[size_t(i)], advance))
                    advanced = true;
            }
            if (advanced && advancing)
                advancing();
            return advanced;
        });
    QList<VLDocument *> copied;
    for (VLDocument *document : documents) {
        document->m_autosaveAgain = false;
        if (!document->isDocumentEdited() || (document->m_recoveryURL.isEmpty() && !document->m_recoveryPathSource)
            || (!document->isAutosaveWriting() && document->m_lastAutosaveError.isEmpty()
                && document->m_copiedContentState == document->m_contentState))
            copied.append(document);
    }
    return copied;
}

bool VLDocument::autosave()
{
    if (m_autosaveTimer)
        m_autosaveTimer->stop();
    waitForSave();
    waitForAutosave();
    if (!isDocumentEdited() || (m_recoveryURL.isEmpty() && !m_recoveryPathSource))
        return true;
    startAutosave();
    waitForAutosave();
    return m_lastAutosaveError.isEmpty();
}

std::unique_ptr<VLDocument> VLDocument::recoverFromCopy(const QString &copyPath, QString *error, QString *lost)
{
    // The copy's folder bears a name of the recovery folder's own, which means nothing to the person.
    const auto told = [&copyPath, error] {
        if (!error)
            return;
        const QString internal = QStringLiteral("“%1”").arg(QFileInfo(copyPath).fileName());
        error->replace(TQLocalized::string(QStringLiteral("The document %1")).arg(internal),
                       TQLocalized::string(QStringLiteral("Its recovery copy")));
        error->replace(internal, TQLocalized::string(QStringLiteral("its recovery copy")));
    };
    VLDocumentPackage package;
    // Written as a package is saved: a write stopped between its renames hid it the same way.
    restoreInterruptedSave(copyPath);
    // What the copy took from its package is judged before a byte of it is read: a file another
    // program grew since is left out, not read, and bounds nothing.
    const TakenFiles::Record taken = TakenFiles::recordAt(copyPath);
    if (!readDocumentPackage(copyPath, &package, error, taken.read ? &taken.sizes : nullptr)) {
        told();
        return nullptr;
    }
    const QStringList changed = TakenFiles::removeChanged(&package, taken);
    if (lost)
        *lost = changed.isEmpty() ? QString() : TakenFiles::lossText(changed);
    const RecoveryCopyInfo info = DocumentRecovery::copyInfo(copyPath);
    auto document = std::make_unique<VLDocument>();
    document->m_displayName = info.displayName.isEmpty() ? TQLocalized::string(QStringLiteral("Untitled")) : info.displayName;
    if (!info.packagePath.isEmpty()) {
        // The package stays as it was last saved: saving writes the recovered work over it, and asks
        // first when it changed since.
        document->m_fileURL = QFileInfo(info.packagePath).absoluteFilePath();
        document->m_displayName = QFileInfo(info.packagePath).fileName();
        document->m_packageFingerprint = info.packageFingerprint;
    }
    if (!document->openWithFileWrapper(package, error)) {
        told();
        return nullptr;
    }
    document->m_recoveryURL = copyPath;
    // Its next copies carry on from this one's count.
    document->m_copyLineage = info.lineage;
    document->m_copyGeneration = info.generation;
    // Work nobody saved: closing it asks again.
    document->updateChangeCount(kChangeDone);
    return document;
}

void VLDocument::removeRecoveryCopy()
{
    waitForAutosave();
    DocumentRecovery::removeCopy(m_recoveryURL);
    m_copiedContentState.reset();
}

void VLDocument::dropRecoveryCopy()
{
    removeRecoveryCopy();
    m_recoveryURL.clear();
}

// The costly parts of a project's record for one content of the document, made in idle turns while
// the autosave waits so that a save or an autosave of that content only hands them over: the items'
// and relations' records (the undo keeper's memo walks every item, made in one turn where that is
// short) and the people's records with their loads (a slice at a time).
struct VLDocument::RecordsAhead
{
    const Project *project = nullptr;
    quint64 projectIdentity = 0;
    quint64 contentState = 0;
    int changeCount = 0;
    quint64 changeNotices = 0;
    ProjectSerializingFactory::PartsMadeAhead parts;
    quint64 itemsGeneration = 0; // the structure the items' records were made for
    std::vector<qint64> ids;     // the people's, ascending, as a record lists them
    size_t made = 0;             // how many of `ids` were looked at

    bool isFor(const VLDocument &document) const
    {
        return project && project == document.project() && projectIdentity == document.project()->graphIdentity()
            && contentState == document.contentState() && changeCount == document.changeCount()
            && changeNotices == document.m_changeNotices && ids.size() == document.project()->resources().size();
    }
    bool itemsAreFor(const VLDocument &document) const
    {
        return parts.hasItems && isFor(document) && itemsGeneration == graphgeneration::current();
    }
};

void VLDocument::RecordsAheadDeleter::operator()(RecordsAhead *records) const
{
    delete records;
}

namespace {

// Short enough that input waiting meanwhile is not held up noticeably.
constexpr qint64 kRecordsSliceNs = 6'000'000;
// The items' walk is done ahead only where it takes about one slice.
constexpr qint64 kItemsAheadNs = 2 * kRecordsSliceNs;

} // namespace

bool VLDocument::makeRecordsAheadSlice(bool whole)
{
    if (!m_project)
        return true;
    if (!m_recordsAhead)
        m_recordsAhead.reset(new RecordsAhead);
    RecordsAhead &ahead = *m_recordsAhead;
    if (!ahead.isFor(*this)) {
        // Made for another content: begun anew.
        ahead = RecordsAhead();
        ahead.project = m_project.get();
        ahead.projectIdentity = m_project->graphIdentity();
        ahead.contentState = m_contentState;
        ahead.changeCount = m_changeCount;
        ahead.changeNotices = m_changeNotices;
        ahead.ids.reserve(m_project->resources().size());
        for (const auto &[id, resource] : m_project->resources())
            ahead.ids.push_back(id);
        std::sort(ahead.ids.begin(), ahead.ids.end());
    }
    QElapsedTimer clock;
    clock.start();
    SharedRecordMemo *memo = undoRecordMemo();
    const size_t itemCount = m_project->allTasks().size() + m_project->allRelations().size();
    // Not known yet: items and relations this many or fewer walk in about a slice on a slow machine.
    constexpr size_t kItemsShortUnmeasured = 40'000;
    const bool itemsShort = m_itemsWalkNsPerItem == 0 ? itemCount <= kItemsShortUnmeasured
                                                      : qint64(double(itemCount) * m_itemsWalkNsPerItem) <= kItemsAheadNs;
    // An empty memo records every item anew, far longer than a walk: the undo keeper fills it first.
    if (!whole && memo && !memo->isEmpty() && itemsShort && !ahead.itemsAreFor(*this)) {
        // The same records a save's walk makes, shared with the undo steps where items did not change.
        memo->taskRecords(*m_project, this, &ahead.parts.tasks, &ahead.parts.taskNumbers);
        ahead.parts.relations = memo->relationRecords(*m_project, this);
        ahead.parts.hasItems = true;
        ahead.itemsGeneration = graphgeneration::current();
        if (itemCount > 0)
            m_itemsWalkNsPerItem = std::max(1.0, double(clock.nsecsElapsed()) / double(itemCount));
    }
    // Making a person's record works out their load and cost, which are kept once worked out.
    const Project::ResourceMap &resources = m_project->resources();
    while (ahead.made < ahead.ids.size()) {
        if (!whole && clock.nsecsElapsed() > kRecordsSliceNs)
            break;
        const auto found = resources.find(ahead.ids[ahead.made]);
        ++ahead.made;
        if (found != resources.end() && found->second) {
            if (auto record = ResourceSerializingFactory::initWithAnyResource(*found->second, this))
                ahead.parts.resources.append(std::move(record));
        }
    }
    ahead.parts.hasResources = ahead.made == ahead.ids.size();
    return ahead.parts.hasResources && (ahead.parts.hasItems || !memo || memo->isEmpty() || !itemsShort);
}

bool VLDocument::recordsAheadAreCurrent() const
{
    return m_recordsAhead && m_recordsAhead->itemsAreFor(*this) && m_recordsAhead->made == m_recordsAhead->ids.size()
        && !autosaveIsPostponed();
}

std::shared_ptr<ProjectSerializingFactory> VLDocument::projectRecordForWriting()
{
    if (!m_project)
        return nullptr;
    SharedRecordMemo *memo = undoRecordMemo();
    // Mid-way through a change in several steps (a drag) the model moves without a new content state.
    if (!memo || autosaveIsPostponed())
        return ProjectSerializingFactory::initForDetachedWriting(*m_project, this, memo);
    // What was made ahead for this content is handed over; the people's records not made yet are
    // made now, and the items' walk when it was not made ahead.
    makeRecordsAheadSlice(true);
    ProjectSerializingFactory::PartsMadeAhead parts = m_recordsAhead->parts;
    parts.hasItems = m_recordsAhead->itemsAreFor(*this);
    if (!parts.hasItems) {
        parts.tasks.clear();
        parts.taskNumbers.clear();
        parts.relations.clear();
    }
    return ProjectSerializingFactory::initForDetachedWriting(*m_project, this, memo, parts);
}

QImage PreviewImageSource::previewPicture()
{
    return {};
}

QByteArray PreviewImageSource::encodeJPEG(const QImage &picture)
{
    if (picture.isNull())
        return {};
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "JPG", 0))
        return {};
    return jpeg;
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

bool VLDocument::writeArchiveOfCurrentState(const QString &destinationPath, QString *error)
{
    if (!m_project)
        return fail(error, TQLocalized::string(QStringLiteral("The document holds no project to archive.")));
    // Packed from a package written aside: the archive reader sees the same entries a save makes.
    addPreviewImage();
    const VLDocumentPackage package = fileWrapperOfType();
    QTemporaryDir aside;
    if (!aside.isValid())
        return fail(error, TQLocalized::string(QStringLiteral("No temporary folder could be made for the archive.")));
    const QString packagePath = aside.filePath(QStringLiteral("Archive.") + VLDocumentPackage::packageExtension());
    if (!package.writeToFolder(packagePath, error, m_packageWriter, nullptr, nullptr, nullptr, PackageWriteKind::Archive))
        return false;
    return VLZDocument::writeArchiveOfPackage(packagePath, destinationPath, error);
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
        adoptProjectSettings(std::move(settings));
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
    // Two of one date (files copied in, or times the file system keeps coarser) go by name, numbers
    // by their value, so that the order never follows how the folder happens to list them.
    std::sort(listed.begin(), listed.end(), [](const Listed &a, const Listed &b) {
        if (a.date != b.date)
            return a.date < b.date;
        return naturalOrder(withoutExtension(a.name), withoutExtension(b.name));
    });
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
