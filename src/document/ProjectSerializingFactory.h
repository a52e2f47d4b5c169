#pragma once

#include "document/CalendarSerializingFactory.h"
#include "document/ConflictSerializingFactory.h"
#include "document/RelationSerializingFactory.h"
#include "document/ResourceSerializingFactory.h"
#include "document/SharedRecordSerializingFactory.h"
#include "document/TaskSerializingFactory.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <functional>
#include <memory>
#include <optional>

#include "model/Project.h"
class VLDocument;

// The archived record of a whole project: its counters, dates, notes, and the records of its tasks,
// calendars, relations, resources and conflicts. The baseline and the task filter are kept in memory
// only (an undo restore hands them to the rebuilt project); a project read from a file has neither.
class ProjectSerializingFactory : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("ProjectSerializingFactory");

    static std::shared_ptr<ProjectSerializingFactory> initWithProject(const Project &project, VLDocument *document);
    // An undo snapshot's record: items and relations that did not change since the memo's last
    // snapshot share its records, and numbers that scheduling changed are held aside for the rebuild.
    static std::shared_ptr<ProjectSerializingFactory> initWithProject(const Project &project, VLDocument *document,
                                                                      SharedRecordMemo *memo);
    // A record for writing the project once, with the bytes of initWithProject's: each task, relation
    // and resource record is made only while the archiver writes it and let go right after, so that a
    // save of a large plan never holds all of them at once. It holds no such records itself and reads
    // the project's items when written: the project must outlive it unchanged.
    static std::shared_ptr<ProjectSerializingFactory> initForWriting(const Project &project, VLDocument *document);
    // A record with the bytes of initWithProject's that can be written on another thread while the
    // project goes on changing: it holds its own records and reads nothing of the project once made.
    // With a memo, items, relations and conflicts that did not change since the memo's last snapshot
    // share its records (which nobody changes); resources are recorded whole, loads included.
    static std::shared_ptr<ProjectSerializingFactory> initForDetachedWriting(const Project &project, VLDocument *document,
                                                                             SharedRecordMemo *memo);
    // Parts of such a record made earlier for the project as it still is: the caller vouches that
    // nothing changed since. An empty part is made now.
    struct PartsMadeAhead
    {
        // The memo's task list and its overlay, and its relation list, made together.
        bool hasItems = false;
        QList<std::shared_ptr<TaskSerializingFactory>> tasks;
        TaskNumbersOverlay taskNumbers;
        QList<std::shared_ptr<RelationSerializingFactory>> relations;
        // Every resource's record with its load, in ascending identifier order.
        bool hasResources = false;
        QList<std::shared_ptr<ResourceSerializingFactory>> resources;
    };
    static std::shared_ptr<ProjectSerializingFactory> initForDetachedWriting(const Project &project, VLDocument *document,
                                                                             SharedRecordMemo *memo,
                                                                             const PartsMadeAhead &ahead);
    // A new project on this record's document. Resources are rebuilt first, then the tasks, whose
    // assignments are checked against those resources, then relations and conflicts; a nested record
    // that rebuilds nothing is left out with a log line. The document takes the project when it has
    // none yet; otherwise the caller owns it. The baseline set on this record passes to the project.
    Project *deserializedProject();
    // How many pieces the items' rebuild is cut into when a rebuild step is set: the step is called
    // kRebuildPieces - 1 times between them, whatever the plan's size, and once more before the
    // project is made of the rebuilt parts.
    static constexpr int kRebuildPieces = 8;
    static constexpr int kRebuildSteps = kRebuildPieces;
    // Called between the pieces of the items' rebuild (and may let the application handle its
    // events); false stops the rebuild, and deserializedProject() then answers null.
    void setRebuildStep(std::function<bool()> step) { m_rebuildStep = std::move(step); }
    const std::function<bool()> &rebuildStep() const { return m_rebuildStep; }
    // The rebuilt parts, as the project takes them over.
    ProjectContents projectContents();
    // Gives `project` this record's plan without rebuilding it, when `present` (a record of that
    // project as it is now, from the same memo) holds the same items and relations in the same shared
    // records, and the same project fields apart from its end and duration: only the numbers that
    // differ are put back, into the present objects, so that the project holds what a rebuild from this
    // record would. The caller has checked that calendars, resources and the start are the same. False,
    // with the project untouched, otherwise.
    bool restoreNumbersInPlace(Project &project, const ProjectSerializingFactory &present) const;
    // What giving `project` this record's plan changes against `present` (a record of it as it is
    // now, from the same memo): the items whose record or numbers differ, and the relations added,
    // removed or changed. False when the two list other items or put one elsewhere in the outline
    // (another parent, place, children or collapse).
    bool differingItems(const ProjectSerializingFactory &present, QList<qint64> *taskIDs,
                        QList<qint64> *relationIDs) const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;
    // How many records of its lists (tasks, calendars, relations, resources, conflicts) it writes: the
    // whole of an archive's progress.
    qint64 listedRecordCount() const;

    // The project a rebuild may take unchanged items from (it is dropped afterwards), and the record
    // of it as it is now, made by the same memo as this one: an item whose record both share is
    // taken over with this record's numbers instead of being rebuilt.
    void setDonor(Project *project, const ProjectSerializingFactory *present)
    {
        m_donor = project;
        m_donorRecord = present;
    }
    // Copies of the recorded project's items as they stood when this record was made, in ascending
    // identifier order: a rebuild takes each in place of rebuilding its record.
    void setTaskCopies(std::vector<std::unique_ptr<TaskProtocolMTG>> copies) { m_taskCopies = std::move(copies); }
    // The working time of a project with the same calendars and people, which the rebuilt one shares.
    void setTimeLinesLike(std::shared_ptr<const VLTimeLines> lines) { m_timeLinesLike = std::move(lines); }

    VLDocument *document() const { return m_document; }
    // Binds every nested record to the same document.
    void setDocument(VLDocument *document);
    Project *base() const { return m_base.get(); }
    void setBase(std::unique_ptr<Project> base);
    qint64 filter() const { return m_filter; }
    void filter(qint64 value) { m_filter = value; }

    const ArchiveValue &direction() const { return m_direction; }
    void setDirection(const ArchiveValue &value) { m_direction = value; }
    const ArchiveValue &duration() const { return m_duration; }
    void setDuration(const ArchiveValue &value) { m_duration = value; }
    const ArchiveValue &taskCurID() const { return m_taskCurID; }
    void setTaskCurID(const ArchiveValue &value) { m_taskCurID = value; }
    const ArchiveValue &resourceCurID() const { return m_resourceCurID; }
    void setResourceCurID(const ArchiveValue &value) { m_resourceCurID = value; }
    const ArchiveValue &relationCurID() const { return m_relationCurID; }
    void setRelationCurID(const ArchiveValue &value) { m_relationCurID = value; }
    const ArchiveValue &conflictCurID() const { return m_conflictCurID; }
    void setConflictCurID(const ArchiveValue &value) { m_conflictCurID = value; }
    const ArchiveValue &calendarCurID() const { return m_calendarCurID; }
    void setCalendarCurID(const ArchiveValue &value) { m_calendarCurID = value; }
    const ArchiveValue &startDate() const { return m_startDate; }
    void setStartDate(const ArchiveValue &value) { m_startDate = value; }
    const ArchiveValue &endDate() const { return m_endDate; }
    void setEndDate(const ArchiveValue &value) { m_endDate = value; }
    const ArchiveValue &attachments() const { return m_attachments; }
    void setAttachments(const ArchiveValue &value) { m_attachments = value; }
    const ArchiveValue &notes() const { return m_notes; }
    void setNotes(const ArchiveValue &value) { m_notes = value; }
    // The task records as a file holds them (numbers held aside are written in first).
    const QList<std::shared_ptr<TaskSerializingFactory>> &tasks() const
    {
        settleTaskNumbers();
        return m_tasks;
    }
    // Every task's identifier and stored completion, without writing held-aside numbers in.
    QList<std::pair<qint64, ArchiveValue>> taskCompletions() const;
    void setTasks(const QList<std::shared_ptr<TaskSerializingFactory>> &value)
    {
        m_tasks = value;
        m_taskNumbers.clear();
    }
    // Nothing when the record holds no calendar list (not even an empty one).
    const std::optional<QList<std::shared_ptr<CalendarSerializingFactory>>> &calendars() const { return m_calendars; }
    void setCalendars(const std::optional<QList<std::shared_ptr<CalendarSerializingFactory>>> &value)
    {
        m_calendars = value;
    }
    const ArchiveValue &calendarUID() const { return m_calendarUID; }
    void setCalendarUID(const ArchiveValue &value) { m_calendarUID = value; }
    const QList<std::shared_ptr<RelationSerializingFactory>> &relations() const { return m_relations; }
    void setRelations(const QList<std::shared_ptr<RelationSerializingFactory>> &value) { m_relations = value; }
    const QList<std::shared_ptr<ResourceSerializingFactory>> &resources() const { return m_resources; }
    // Made for an undo step: the resources' loads are not held and must be worked out again.
    bool loadsLeftOut() const { return m_loadsLeftOut; }
    void setResources(const QList<std::shared_ptr<ResourceSerializingFactory>> &value) { m_resources = value; }
    const QList<std::shared_ptr<ConflictSerializingFactory>> &conflicts() const { return m_conflicts; }
    void setConflicts(const QList<std::shared_ptr<ConflictSerializingFactory>> &value) { m_conflicts = value; }
    const ArchiveValue &showingResources() const { return m_showingResources; }
    void setShowingResources(const ArchiveValue &value) { m_showingResources = value; }
    const ArchiveValue &resourcesOrder() const { return m_resourcesOrder; }
    void setResourcesOrder(const ArchiveValue &value) { m_resourcesOrder = value; }
    const ArchiveValue &appVersion() const { return m_appVersion; }
    void setAppVersion(const ArchiveValue &value) { m_appVersion = value; }
    const ArchiveValue &lastTaskEditedID() const { return m_lastTaskEditedID; }
    void setLastTaskEditedID(const ArchiveValue &value) { m_lastTaskEditedID = value; }
    // The zone the dates were written under ("timeZone", kept only in the package's entries). Read back
    // under another zone, every date of the record keeps its wall-clock time.
    const ArchiveValue &timeZone() const { return m_timeZone; }
    void setTimeZone(const ArchiveValue &value) { m_timeZone = value; }

private:
    ArchiveValue m_direction;
    ArchiveValue m_duration;
    ArchiveValue m_taskCurID;
    ArchiveValue m_resourceCurID;
    ArchiveValue m_relationCurID;
    ArchiveValue m_conflictCurID;
    ArchiveValue m_calendarCurID;
    ArchiveValue m_startDate;
    ArchiveValue m_endDate;
    ArchiveValue m_attachments;
    ArchiveValue m_notes;
    // Mutable: held-aside numbers are written into copies of the shared records when asked for.
    mutable QList<std::shared_ptr<TaskSerializingFactory>> m_tasks;
    mutable TaskNumbersOverlay m_taskNumbers;
    void settleTaskNumbers() const;
    std::optional<QList<std::shared_ptr<CalendarSerializingFactory>>> m_calendars;
    ArchiveValue m_calendarUID;
    QList<std::shared_ptr<RelationSerializingFactory>> m_relations;
    QList<std::shared_ptr<ResourceSerializingFactory>> m_resources;
    QList<std::shared_ptr<ConflictSerializingFactory>> m_conflicts;
    ArchiveValue m_showingResources;
    ArchiveValue m_resourcesOrder;
    ArchiveValue m_appVersion;
    ArchiveValue m_lastTaskEditedID;
    ArchiveValue m_timeZone;
    bool m_loadsLeftOut = false; // not archived
    std::function<bool()> m_rebuildStep; // not archived
    bool m_rebuildStopped = false;
    // Not archived: the project whose tasks, relations and resources are recorded while this record is
    // written.
    const Project *m_writtenProject = nullptr;
    static std::shared_ptr<ProjectSerializingFactory> initWithProject(const Project &project, VLDocument *document,
                                                                      SharedRecordMemo *memo, bool forWriting,
                                                                      const PartsMadeAhead *ahead = nullptr);
    // Not archived.
    std::unique_ptr<Project> m_base;
    qint64 m_filter = 0;
    VLDocument *m_document = nullptr;
    Project *m_donor = nullptr;
    const ProjectSerializingFactory *m_donorRecord = nullptr;
    std::shared_ptr<const VLTimeLines> m_timeLinesLike;
    std::vector<std::unique_ptr<TaskProtocolMTG>> m_taskCopies;
    std::vector<std::unique_ptr<TaskProtocolMTG>> takeOverFromDonor(std::vector<bool> *taken);
    std::vector<std::unique_ptr<TaskProtocolMTG>> takeOverCopies(std::vector<bool> *taken);
};
