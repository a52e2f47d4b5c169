#pragma once

#include "document/VLDocumentPackage.h"
#include "document/WorkWithFileSystem.h"
#include "model/ProjectSettings.h"

#include <QList>
#include <QRectF>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class Project;
class DataContainer;
class SchedulingEnvironment;
class TaskProtocolMTG;
class QImage;
class QTimer;
class PackageOpenLock;
class ReadProgress;
class SharedRecordMemo;
class ProjectSerializingFactory;

// ---- document package and lifecycle: interfaces ----
// The chart's picture for "QuickLook/Preview.jpg"; the chart implements it, headless use has none.
class PreviewImageSource
{
public:
    virtual ~PreviewImageSource() = default;
    // JPEG bytes of the chart area; empty when no picture could be made.
    virtual QByteArray previewJPEG() = 0;
    // The picture itself, which must be taken where it is shown (the main thread); a save encodes it
    // on its worker, so that the window is held only while it is taken. Null: previewJPEG gives it.
    virtual QImage previewPicture();
    // The JPEG a package holds for a picture: the lowest quality, the smallest file. Empty for none.
    static QByteArray encodeJPEG(const QImage &picture);
};
class ProjectOrganizer;
class UndoRedoManager;

// What the document tells its window; the shell implements it, headless use has none.
class DocumentWindowInterface
{
public:
    virtual ~DocumentWindowInterface() = default;
    // The count of unsaved changes moved: the window shows the edited state again.
    virtual void documentChangeCountChanged() {}
    // The recovery copy could not be written, for the reason given: told once until a copy is
    // written again. Autosave keeps trying meanwhile.
    virtual void autosaveFailed(const QString &reason) { Q_UNUSED(reason); }
    // An edit carried the plan's dates outside the years a package can hold and was taken back
    // (`takenBack`), or could not be (it made no undo step): the reason names the dates.
    virtual void editRefused(const QString &reason, bool takenBack) { Q_UNUSED(reason); Q_UNUSED(takenBack); }
};

// The hub of one open project: it owns the model and its per-document services, is the plan's host,
// and reaches the views only through interfaces (the plan's in model/ProjectHost.h, the window's above),
// which the user interface sets.
class VLDocument : public ProjectHost, public BaselineStore
{
public:
    // A new document: default settings, scheduling on the settings' calendar, no project yet.
    VLDocument();
    ~VLDocument() override;
    VLDocument(const VLDocument &) = delete;
    VLDocument &operator=(const VLDocument &) = delete;

    Project *project() const override { return m_project.get(); }
    // Takes the project over; the project's constructors call it themselves.
    void setProject(Project *project) override;
    Project *takeProject() { return m_project.release(); }

    ProjectSettings *projectSettings() const override { return m_settings; }
    void setProjectSettings(ProjectSettings *settings) override { m_settings = settings; }
    // Takes settings over (built from a record); they are the document's settings from now on.
    void adoptProjectSettings(std::unique_ptr<ProjectSettings> settings);

    // What calendars and settings ask of their document.
    VLDocument *hostDocument() const override { return const_cast<VLDocument *>(this); }
    qint64 takeNextCalendarID() override;
    QList<VLCalendar *> calendars() const override;
    QString newCalendarName() const override;
    OptionalDate projectEndDate() const override;
    int projectDirection() const override;
    OptionalDate timeLinesAddWorkTime(double duration, Date startDate, bool forStartDate) override;
    OptionalDate timeLinesMinusWorkTime(double duration, Date endDate, bool forStartDate) override;
    double timeLinesWorkSeconds(Date startDate, Date endDate) override;
    void recordLastSelectedTaskAsEdited() override;
    void markDocumentEdited() override { updateChangeCount(0); }
    void refreshTimeLines() override;
    void enumerateStartDatesInWBSOrder() override;

    SchedulingEnvironment *schedulingEnvironment() const override { return m_environment.get(); }
    void setSchedulingEnvironment(std::unique_ptr<SchedulingEnvironment> environment);

    DataContainer *dataContainer();
    // The data container when one was made, without making it (it loads images and fonts).
    DataContainer *existingDataContainer() const override { return m_dataContainer.get(); }

    RowOrganizerInterface *rowOrganizer() const override { return m_rowOrganizer; }
    void setRowOrganizer(RowOrganizerInterface *value) { m_rowOrganizer = value; }
    GanttTableInterface *ganttTableViewController() const override { return m_ganttTable; }
    void setGanttTableViewController(GanttTableInterface *value) { m_ganttTable = value; }
    GanttViewInterface *ganttView() const override { return m_ganttView; }
    void setGanttView(GanttViewInterface *value) { m_ganttView = value; }
    ProjectOrganizerInterface *projectOrganizer() const override { return m_projectOrganizer; }
    void setProjectOrganizer(ProjectOrganizerInterface *value) { m_projectOrganizer = value; }
    // The document window's controller; the window clears it when it closes.
    DocumentWindowInterface *windowController() const { return m_windowController; }
    void setWindowController(DocumentWindowInterface *value) { m_windowController = value; }

    QString displayName() const { return m_displayName; }
    // A new name for a document that has one: the project takes it as its title, extension dropped.
    void setDisplayName(const QString &value);

    // 0 marks the document edited; the count says how many change notices came since it was cleared.
    // Whether the document differs from its last save does not follow the count but its content
    // (see contentState): an undo and a new edit can bring a count back where it was.
    void updateChangeCount(int kind);
    int changeCount() const { return m_changeCount; }
    // Which content the document holds: every change gives a state never seen before; an undo or a
    // redo brings back the state its step was taken at. The document is edited while this differs
    // from the state it was last saved (or opened) at.
    quint64 contentState() const { return m_contentState; }
    // An undo (kChangeUndone) or a redo (kChangeRedone) put back the content of `state`.
    void contentRestored(int kind, quint64 state);

    // --- editing organizer and undo keeper (src/editing/DocumentEditing.cpp) ---
    // Made on first use; the organizer then also answers `projectOrganizer` unless one is set.
    ProjectOrganizer *editingOrganizer();
    // Made on first use with the project's title; from then on it takes the snapshots.
    UndoRedoManager *undoManager();
    UndoRedoManager *existingUndoManager() const;
    void editAsOneUndoStep(const std::function<bool()> &edit) override;
    // Once an edit has run (at the next turn of the event loop): an edit that carried the plan's
    // dates outside the years a package can hold is taken back, and the window told why. Answers
    // whether the plan is within them now.
    bool keepPlanWithinYears();
    // Puts rebuilt settings in place and hands back the settings the document owned until now.
    std::unique_ptr<ProjectSettings> exchangeProjectSettings(std::unique_ptr<ProjectSettings> settings);

    // ---- Microsoft Project XML export (src/document/VLDocumentXMLExport.cpp) ----
    // Writes the current project as a Microsoft Project XML file at `path`; false, with the reason,
    // when the file cannot be written (nothing is left at `path` then unless it was there).
    bool exportToMicrosoftProjectXML(const QString &path, QString *error = nullptr);
    // ---- end of Microsoft Project XML export ----

    // ---- document package and lifecycle (VLDocumentLifecycle.cpp) ----
    // The platform's change kinds.
    enum ChangeKind { kChangeDone = 0, kChangeUndone = 1, kChangeCleared = 2, kChangeRedone = 5,
                      kChangeDiscardable = 256 };
    static QString nativeTypeName();   // ends in ".vpj"
    static QString templateTypeName(); // the native type followed by "_template"
    // A new untitled document: default settings and project written into its package and read back.
    // The template type leaves the package empty for initWithURL to fill.
    static std::unique_ptr<VLDocument> initWithType(const QString &typeName);
    // A new untitled document from a template package, re-anchored to today; null with a message
    // when the template cannot be read.
    static std::unique_ptr<VLDocument> initWithURL(const QString &templatePath, bool isTemplate,
                                                   QString *error = nullptr);
    // Settles, before the package at packagePath is opened, the copies that stopped saves left beside
    // it (see VLDocumentPackage::restoreInterruptedSave).
    static VLDocumentPackage::StoppedSaves restoreInterruptedSave(const QString &packagePath);
    // Opens the package on disk into this document; false with a message for the alert. The read
    // reports to `progress` up to the stage it ends with (from kBuiltStep on, the caller's); stopped
    // there, it answers false having installed nothing. Copies of stopped saves beside it are settled
    // first unless `settleStoppedSaves` is false (the caller settles them once the window shows).
    static constexpr int kReadStep = 30;
    static constexpr int kDecodedStep = 550;
    static constexpr int kBuiltStep = 900;
    bool readFromURL(const QString &packagePath, QString *error = nullptr, ReadProgress *progress = nullptr,
                     bool settleStoppedSaves = true);
    // Installs the record entries of a package (a missing entry is replaced by defaults and written
    // into the package). A damaged entry installs nothing and answers false with a message.
    bool openWithFileWrapper(const VLDocumentPackage &package, QString *error = nullptr,
                             ReadProgress *progress = nullptr);
    // The package as it is to be written: both records replaced, empty folders gone.
    const VLDocumentPackage &fileWrapperOfType();
    bool changeFileWrapperProject(VLDocumentPackage &package);
    bool changeFileWrapperProjectSettings(VLDocumentPackage &package);
    VLDocumentPackage &documentFileWrapper() { return m_package; }
    // Saves to the document's own package unless the package changed on disk since the document read
    // or last saved it: the check and the swap are one step against every other save of it (see
    // VLDocumentPackage::writeToFolder). Such a save is refused, false with `changedOnDisk` set, and
    // the document stays edited. A never-saved document is a failure.
    bool saveDocument(QString *error = nullptr, bool *changedOnDisk = nullptr);
    // Saves to that package path, replacing whatever is there, and makes it the document's file.
    bool saveToURL(const QString &packagePath, QString *error = nullptr);
    // Save as saveDocument does, without holding the window: the records are taken now, encoded and
    // written on the worker, and `finished` runs on this thread once the write ended (whether it was
    // saved, the failure, whether the package had changed on disk). The document is marked saved only
    // when nothing was edited meanwhile. False, with the reason, when it cannot start (never saved).
    // Asked for while a save is being written, it does not wait: its records are taken now and written
    // once that save saved, to the package it saved; a later one asked for meanwhile takes its place
    // (its `finished` never runs). When that save fails this one is dropped: the failure is told once.
    using SaveFinished = std::function<void(bool saved, const QString &error, bool changedOnDisk)>;
    bool startSaveDocument(SaveFinished finished, QString *error = nullptr);
    // Save As without holding the window: saveToURL's save, written on the worker as startSaveDocument
    // writes. Once saved the package is the document's file and its name the document's; a failure
    // leaves the document as it was. False, with the reason, when it cannot start (no path). Asked for
    // while a save is being written, it follows that save as startSaveDocument does, and is written
    // even when that save fails; a Save asked for after it while it waits goes into it.
    bool startSaveToURL(const QString &packagePath, SaveFinished finished, QString *error = nullptr);
    // Whether a save is being written on the worker, or waits for the recovery copy being written to
    // start; waiting ends it and runs its `finished`.
    bool isSaving() const;
    void waitForSave();
    // Waits for the save in flight at most `milliseconds`: true once it ended (its `finished` ran).
    bool waitForSave(int milliseconds);
    // The package the saves in flight end up writing (a Save As waiting its turn among them); empty
    // when none is.
    QString savingURL() const;
    // How far the save in flight got: the bytes of the package's files written, of all they hold (0 of
    // 0 while its records are still being encoded), counted as the files are written. A save waiting
    // for it counts as writing as much again, and the bytes of the ones before carry on, so that the
    // count only rises while saves follow each other.
    void saveProgress(qint64 *written, qint64 *total) const;
    void setPackageFileWriter(PackageFileWriter *writer) { m_packageWriter = writer; }
    QString fileURL() const { return m_fileURL; }
    void setFileURL(const QString &packagePath) { m_fileURL = packagePath; }
    // The document works on another package from now on, one holding what it last saved (a copy
    // of its package): its name follows, and that package counts as the one read.
    void adoptPackageFile(const QString &packagePath);
    bool initWithTemplate() const { return m_initWithTemplate; }
    bool isDocumentEdited() const { return m_contentState != m_savedContentState; }
    bool isDiscardable() const { return m_discardable; }
    // Installs a project built elsewhere (the XML import) with its settings, replacing both entries.
    void setProject(Project *project, std::unique_ptr<ProjectSettings> settings);
    // What keeps other running instances from opening the package while this document has it open.
    std::shared_ptr<PackageOpenLock> openLock() const { return m_openLock; }
    void setOpenLock(std::shared_ptr<PackageOpenLock> lock) { m_openLock = std::move(lock); }
    // ---- autosave to recovery copies ----
    // Autosaves a short while (the delay) after the last edit into the document's recovery copy, for
    // saved and untitled documents alike: the package itself changes only when it is saved. The
    // records are taken on the main thread, encoded and written on a worker. 0 turns autosave off.
    void setAutosaveDelay(int milliseconds);
    int autosaveDelay() const { return m_autosaveDelay; }
    bool isAutosavePending() const;
    // While it answers true (a mouse button held down in a window) the autosave waits; it also waits
    // while a change in several steps (a drag, a title edit) or a bulk change is under way.
    void setAutosavePostponer(std::function<bool()> postponer) { m_autosavePostponer = std::move(postponer); }
    bool autosaveIsPostponed() const;
    // Whether the costly parts of the project's record (the items' and the people's records) were made
    // in idle turns since the last change, for the content the document holds now: a save or an
    // autosave then only hands them over.
    bool recordsAheadAreCurrent() const;
    // Starts writing the recovery copy of an edited document; a write under way is followed by another
    // once it ends. Nothing without a recovery copy path.
    void startAutosave();
    // Whether a recovery copy is being written on the worker; waiting ends that write.
    bool isAutosaveWriting() const;
    void waitForAutosave();
    // Waits for the copy being written at most `milliseconds`: true once it ended.
    bool waitForAutosave(int milliseconds);
    // Writes the recovery copy now and waits for it. False, with lastAutosaveError, when nothing could
    // be written. The document stays edited and its undo steps stay.
    bool autosave();
    // The program ends on a signal, and nothing is told. The recovery copy of an edited document is
    // started with what it holds now, before any wait: the copy already written, or one being written,
    // that holds all of it is kept (or waited for) instead, and one being written that holds less is
    // stopped, so that it never takes the place of this one. Nothing of the package's own file system
    // is asked where the copy lies on another.
    void startCopyBeforeEnding();
    // Waits for the documents' copies for as long as they advance (each piece and step written, their
    // encoding), giving up those still being written once none advanced for `stallMilliseconds`;
    // `advancing` is told whenever one did. Answers the documents whose work is in a copy made durable
    // (or that hold nothing unsaved, or have no place for a copy).
    static QList<VLDocument *> finishCopiesBeforeEnding(const QList<VLDocument *> &documents, int stallMilliseconds,
                                                        const std::function<void()> &advancing = {});
    // The same for this document alone: whether its work is in such a copy.
    bool finishCopyBeforeEnding(int stallMilliseconds);
    // The package a save's worker is writing now; empty when none is (one waiting for a copy to start
    // writes nothing yet).
    QString packageBeingWritten() const;
    QString lastAutosaveError() const { return m_lastAutosaveError; }
    // Where the document keeps its recovery copy; empty for none.
    void setRecoveryURL(const QString &packagePath) { m_recoveryURL = packagePath; }
    // Asked for a recovery copy path while the document has none (the folder could not be made
    // before): empty, with the reason, when there is still none; autosave then fails and tries again.
    using RecoveryPathSource = std::function<QString(QString *error)>;
    void setRecoveryPathSource(RecoveryPathSource source) { m_recoveryPathSource = std::move(source); }
    QString recoveryURL() const { return m_recoveryURL; }
    // An edited document from a recovery copy, which stays its recovery copy: a copy of a saved
    // document works on that package again (saving asks when the package changed since), one of an
    // untitled document is untitled; either shows the name it had. Null with a message when the copy
    // cannot be read. Files the copy took from the package that changed there since are not given back:
    // `lost` says which, empty when none.
    static std::unique_ptr<VLDocument> recoverFromCopy(const QString &copyPath, QString *error = nullptr,
                                                       QString *lost = nullptr);
    // Removes the recovery copy, which a later autosave writes anew: the document was saved.
    void removeRecoveryCopy();
    // Removes the recovery copy for good: the document was discarded or closed.
    void dropRecoveryCopy();
    // Whether the package on disk is no longer the one this document read or last saved (another
    // program, a copy synchronised in, another instance). False for an untitled document and for a
    // package that is gone (a save writes it anew).
    bool packageChangedOnDisk() const;
    // The package is marked read-only: a plain save asks before it replaces it.
    bool packageIsReadOnly() const;
    // Why no save can replace the package where it lies (a read-only file system, a folder this
    // account may not write to): the system's reason, empty where one can.
    QString packageFolderNotWritable() const;
    // ---- end of autosave ----
    // The close check: writes the preview into the package in memory.
    void canCloseDocument();
    void addPreviewImage();
    PreviewImageSource *previewImageSource() const { return m_previewSource; }
    void setPreviewImageSource(PreviewImageSource *source) { m_previewSource = source; }
    // An untitled copy of the document as it is now (records, baselines, attachments), named after it
    // and edited, so that closing it asks; null with a message when it cannot be made.
    std::unique_ptr<VLDocument> duplicateDocument(QString *error = nullptr);
    // The vpjz of the package as saved on disk.
    bool save_VPJZ_Format(const QString &destinationPath, QString *error = nullptr) const;
    // The vpjz of the document as it is now, saved or not: the package as a save would write it,
    // packed without touching the package on disk, which stays the last explicit save.
    bool writeArchiveOfCurrentState(const QString &destinationPath, QString *error = nullptr);
    void addLog(const QString &text);
    QString getLog() const { return m_logImport; }
    void setLogImport(const QString &log) { m_logImport = log; }
    // Baselines in the package's "Bases" folder.
    QStringList baselines(bool keepExtension) const override;
    bool addBaseline(const QByteArray &data, const QString &fileName) override;
    QByteArray baselineData(const QString &fileName) const override;
    void removeBaseline(const QString &fileName) override;

private:
    void reanchorTemplate(Project *project);
    void refreshViewsAfterOpen();
    VLDocumentPackage m_package;
    QString m_fileURL;
    bool m_initWithTemplate = false;
    bool m_discardable = false;
    PackageFileWriter *m_packageWriter = nullptr;
    PreviewImageSource *m_previewSource = nullptr;
    bool saveToPackage(const QString &packagePath, QString *error, const QByteArray *expectedOnDisk,
                       bool *changedOnDisk);
    void startSaveToPackage(const QString &packagePath, std::optional<QByteArray> expectedOnDisk,
                            SaveFinished finished);
    struct SaveJob;
    SaveJob takeSaveJob();
    void launchSave(SaveJob job, bool followsSave);
    void startSaveWorker(SaveJob job);
    void startSaveAfterCopy();
    void saveAfterTheOneInFlight(SaveFinished finished, const QString &packagePath = QString());
    void saveWritten();
    void writeRecoveryCopy(bool duringSave);
    struct PackageSave;
    struct PackageSaveDeleter
    {
        void operator()(PackageSave *save) const;
    };
    std::unique_ptr<PackageSave, PackageSaveDeleter> m_save;
    void scheduleAutosave();
    void autosaveWritten();
    // The costly parts of the project's record for the document's present content, made in idle turns
    // while the autosave waits, for the next save or autosave of the same content: a slice at a time
    // (one turn's worth, true once all are made), or `whole` what is missing of the people's records.
    bool makeRecordsAheadSlice(bool whole = false);
    double m_itemsWalkNsPerItem = 0; // what the items' walk took last time, per item; 0 unknown
    quint64 m_changeNotices = 0;     // changes, undos and redos told so far
    // The project's record for writing on a worker, with the records made ahead where still current.
    std::shared_ptr<ProjectSerializingFactory> projectRecordForWriting();
    struct RecordsAhead;
    struct RecordsAheadDeleter
    {
        void operator()(RecordsAhead *records) const;
    };
    std::unique_ptr<RecordsAhead, RecordsAheadDeleter> m_recordsAhead;
    // The settings entry as written: the settings with the baseline shown.
    QByteArray settingsEntryData();
    void showStoredBaseline();
    std::unique_ptr<QTimer> m_autosaveTimer;
    std::unique_ptr<QTimer> m_yearsCheck; // keepPlanWithinYears after each edit
    struct AutosaveWrite;
    struct AutosaveWriteDeleter
    {
        void operator()(AutosaveWrite *write) const;
    };
    std::unique_ptr<AutosaveWrite, AutosaveWriteDeleter> m_autosaveWrite;
    bool m_autosaveAgain = false;
    std::shared_ptr<PackageOpenLock> m_openLock;
    int m_autosaveDelay = 0;
    std::function<bool()> m_autosavePostponer;
    QString m_lastAutosaveError;
    RecoveryPathSource m_recoveryPathSource;
    bool m_autosaveFailureTold = false;
    void autosaveFailedWith(const QString &reason);
    QString m_recoveryURL;
    // Shared by every copy this document's work is kept in, counted up at each (see RecoveryCopyInfo).
    QByteArray m_copyLineage;
    quint64 m_copyGeneration = 0;
    QString m_logImport;
    OptionalDate m_packageDateOnDisk;
    QByteArray m_packageFingerprint; // of the package as read or last saved
    // ---- end of document package and lifecycle ----

private:
    std::unique_ptr<ProjectSettings> m_ownedSettings;
    ProjectSettings *m_settings = nullptr;
    std::unique_ptr<SchedulingEnvironment> m_environment;
    std::unique_ptr<Project> m_project;
    std::unique_ptr<DataContainer> m_dataContainer;
    RowOrganizerInterface *m_rowOrganizer = nullptr;
    GanttTableInterface *m_ganttTable = nullptr;
    GanttViewInterface *m_ganttView = nullptr;
    ProjectOrganizerInterface *m_projectOrganizer = nullptr;
    DocumentWindowInterface *m_windowController = nullptr;
    QString m_displayName;
    int m_changeCount = 0;
    quint64 m_contentState = 0;
    quint64 m_savedContentState = 0;
    quint64 m_lastContentState = 0; // the last state given out
    std::optional<quint64> m_copiedContentState; // what the recovery copy written whole holds; none once removed
    void contentChanged(int kind);

    // --- editing organizer and undo keeper ---
    // The records the undo steps share with a save; none without an undo keeper.
    SharedRecordMemo *undoRecordMemo() const;
    struct EditingParts;
    struct EditingPartsDeleter
    {
        void operator()(EditingParts *parts) const;
    };
    std::unique_ptr<EditingParts, EditingPartsDeleter> m_editing;
};
