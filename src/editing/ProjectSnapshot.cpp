#include "editing/ProjectSnapshot.h"

#include "document/ProjectSerializingFactory.h"
#include "document/CalendarSerializingFactory.h"
#include "document/ResourceSerializingFactory.h"
#include "document/SettingsSerializingFactory.h"
#include "document/TaskSerializingFactory.h"
#include "document/VLDocument.h"
#include "editing/UndoRedoManager.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "model/ResourceLoadHandIn.h"
#include "model/TaskProtocol.h"
#include "model/ProjectSettings.h"
#include "platform/KeyedArchiver.h"
#include "model/CriticalPaths.h"
#include "worktime/VLTimeLines.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Copies of the project's items in ascending identifier order; an item of a kind that cannot be
// copied is left to its record.
std::vector<std::unique_ptr<TaskProtocolMTG>> copiesOfItems(const Project &project)
{
    std::vector<std::unique_ptr<TaskProtocolMTG>> copies;
    copies.reserve(project.allTasks().size());
    for (const auto &[id, item] : project.allTasks()) {
        if (std::unique_ptr<TaskProtocolMTG> copy = item ? item->copyForAnotherProject() : nullptr)
            copies.push_back(std::move(copy));
    }
    std::sort(copies.begin(), copies.end(),
              [](const auto &a, const auto &b) { return a->uniqueID() < b->uniqueID(); });
    return copies;
}

} // namespace

ProjectSnapshot::~ProjectSnapshot() = default;

void ProjectSnapshot::setRebuildStep(std::function<bool()> step)
{
    if (m_record)
        m_record->setRebuildStep(std::move(step));
}

std::unique_ptr<ProjectSnapshot> ProjectSnapshot::take(VLDocument *document, SharedRecordMemo *memo)
{
    return take(document, memo, false);
}

std::unique_ptr<ProjectSnapshot> ProjectSnapshot::takeForCopy(VLDocument *document, bool loads)
{
    const UndoRedoManager *undo = document ? document->existingUndoManager() : nullptr;
    return take(document, undo ? undo->recordMemo() : nullptr, true, loads);
}

std::unique_ptr<ProjectSnapshot> ProjectSnapshot::take(VLDocument *document, SharedRecordMemo *memo,
                                                       bool forCopy, bool loads)
{
    const Project *project = document ? document->project() : nullptr;
    if (!project)
        return nullptr;
    std::unique_ptr<ProjectSnapshot> snapshot(new ProjectSnapshot());
    // A copy takes the people's records whole, with the loads they have worked out: the undo
    // keeper's leave them out, and the copy would work every load out again.
    snapshot->m_record = forCopy && memo && loads
        ? ProjectSerializingFactory::initForDetachedWriting(*project, document, memo)
        : ProjectSerializingFactory::initWithProject(*project, document, memo);
    if (!snapshot->m_record)
        return nullptr;
    // The working time as it stands now: the copy is rebuilt a few turns later, when the original may
    // have moved on.
    snapshot->m_forCopy = forCopy;
    if (forCopy && project->timeLines())
        snapshot->m_timeLinesLike = project->timeLines()->sharedCopy();
    // The items themselves as they stand now: copied, they take far less than rebuilt from records.
    if (forCopy)
        snapshot->m_record->setTaskCopies(copiesOfItems(*project));
    if (const ProjectSettings *settings = document->projectSettings()) {
        snapshot->m_settingsRecord = ProjectSettingsSerializingFactory::initWithSettings(*settings, document);
        if (!snapshot->m_settingsRecord)
            return nullptr;
    }
    // A copy's new records are counted by the undo step that shares them next.
    if (memo && !forCopy) {
        const ProjectSerializingFactory &record = *snapshot->m_record;
        std::size_t bytes = memo->takeBytesMade() + heapBlockBytes(sizeof(ProjectSnapshot))
            + sharedBlockBytes<ProjectSerializingFactory>();
        for (const ArchiveValue *field : {&record.attachments(), &record.notes(), &record.showingResources(),
                                          &record.resourcesOrder(), &record.appVersion()})
            bytes += field->heapBytes();
        if (record.calendars()) {
            for (const auto &calendar : *record.calendars())
                bytes += calendar ? calendar->heapBytes() : 0;
        }
        if (snapshot->m_settingsRecord)
            bytes += snapshot->m_settingsRecord->heapBytes();
        snapshot->m_heldBytes = bytes;
    }
    return snapshot;
}

namespace {

template<class Record>
bool sameRecord(const std::shared_ptr<Record> &a, const std::shared_ptr<Record> &b)
{
    if (a == b)
        return true;
    if (!a || !b)
        return false;
    return KeyedArchiver::archivedDataWithRootObject(*a) == KeyedArchiver::archivedDataWithRootObject(*b);
}

// The loads and people's costs the snapshot left out, worked out from the restored tasks; a load that
// comes out as it is announces nothing. A load no one has asked for since its last reload would be
// worked out from the restored tasks too, so it is left for its first ask. With the items that came
// back with other numbers known, a person none of whose items is among them keeps the load as it is,
// and the others are reloaded, their loads left for the first ask: a load asked for once, by a report
// or a print, is then not worked out again at every undo while nothing shows it.
void reloadLoads(const Project &project, const SnapshotChanges *changed = nullptr)
{
    // The changed items marked by identifier, made at the first loaded person: identifiers are
    // mostly dense, and a far one goes to a set.
    std::vector<bool> marked;
    QSet<qint64> markedFar;
    bool marksMade = false;
    const auto isMarked = [&](qint64 taskID) {
        if (taskID >= 0 && taskID < qint64(marked.size()))
            return bool(marked[size_t(taskID)]);
        return !markedFar.isEmpty() && markedFar.contains(taskID);
    };
    const auto touched = [&](const ResourceProtocolGSME &resource) {
        if (!marksMade) {
            marksMade = true;
            marked.assign(size_t(4 * changed->taskIDs.size() + 1024), false);
            for (qint64 taskID : changed->taskIDs) {
                if (taskID >= 0 && taskID < qint64(marked.size()))
                    marked[size_t(taskID)] = true;
                else
                    markedFar.insert(taskID);
            }
        }
        const QSet<qint64> &tasks = resource.tasks();
        return std::any_of(tasks.cbegin(), tasks.cend(), isMarked);
    };
    for (const auto &[id, resource] : project.resources()) {
        if (resource->loadPending()) {
            resource->forgetTotalCost();
            continue;
        }
        if (changed) {
            if (touched(*resource))
                resource->reloadData();
            continue;
        }
        TMTimePeriodCollection periods = resource->createPeriodsForVisualDiagram();
        if (!(periods == resource->periodsForVisualDiagram()))
            reloadResourceWithLoad(*resource, std::move(periods));
    }
}

void leaveLoadsForFirstAsk(const Project &project)
{
    for (const auto &[id, resource] : project.resources())
        resource->reloadData();
}

// Whether a person's load was asked for since its last reload, so that an undo must give it back.
bool anyLoadAsked(const Project &project)
{
    for (const auto &[id, resource] : project.resources()) {
        if (!resource->loadPending())
            return true;
    }
    return false;
}

template<class Record>
bool sameRecords(const QList<std::shared_ptr<Record>> &a, const QList<std::shared_ptr<Record>> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameRecord(a[i], b[i]))
            return false;
    }
    return true;
}

// A zoom, a label choice, the time-of-day switch or a print pane records no step, so undoing an edit
// made before one must not take it back: the restored settings keep the present values of these.
void keepUnrecordedSettings(ProjectSettingsSerializingFactory &restored, const ProjectSettingsSerializingFactory &present)
{
    restored.setHorizontalScale(present.horizontalScale());
    restored.setVerticalScale(present.verticalScale());
    restored.setTimeMode(present.timeMode());
    restored.setLeftLabelInfo(present.leftLabelInfo());
    restored.setRightLabelInfo(present.rightLabelInfo());
    restored.setLeftLabelPrefix(present.leftLabelPrefix());
    restored.setTimeOfDay(present.timeOfDay());
    restored.setPrintSettings(present.printSettings());
}

} // namespace

// The chart position is left out: each step keeps the one of its moment, and restoring puts it back
// into the settings that stay.
bool ProjectSnapshot::sameSettingsAs(const ProjectSnapshot &other) const
{
    if (!m_settingsRecord || !other.m_settingsRecord)
        return false;
    if (m_settingsRecord == other.m_settingsRecord)
        return true;
    // Compared with the other's position in place of its own, which then goes back.
    ProjectSettingsSerializingFactory &mine = *m_settingsRecord;
    const ArchiveValue x = mine.positionX();
    const ArchiveValue y = mine.positionY();
    mine.setPositionX(other.m_settingsRecord->positionX());
    mine.setPositionY(other.m_settingsRecord->positionY());
    const bool same = sameRecord(m_settingsRecord, other.m_settingsRecord);
    mine.setPositionX(x);
    mine.setPositionY(y);
    return same;
}

void ProjectSnapshot::putPositionInto(ProjectSettings &settings) const
{
    settings.setPosition(QPointF(m_settingsRecord->positionX().toDouble(), m_settingsRecord->positionY().toDouble()));
}

// The day list is cut from the calendars and the resources (who works when); the effort lines also
// start from the project start.
bool ProjectSnapshot::sameWorkingTimeAs(const ProjectSnapshot &other) const
{
    const ProjectSerializingFactory &a = *m_record;
    const ProjectSerializingFactory &b = *other.m_record;
    if (a.calendars().has_value() != b.calendars().has_value())
        return false;
    if (a.calendars() && !sameRecords(*a.calendars(), *b.calendars()))
        return false;
    return a.startDate() == b.startDate() && a.calendarUID() == b.calendarUID()
        && a.resourcesOrder() == b.resourcesOrder() && sameRecords(a.resources(), b.resources());
}

bool ProjectSnapshot::restoreInto(VLDocument *document, const ProjectSnapshot *presentState,
                                  std::optional<SnapshotChanges> *changes)
{
    if (changes)
        changes->reset();
    if (!m_record || !document || !document->project())
        return false;
    if (presentState && presentState->m_settingsRecord && m_settingsRecord
        && m_settingsRecord != presentState->m_settingsRecord)
        keepUnrecordedSettings(*m_settingsRecord, *presentState->m_settingsRecord);
    // Equal settings give an equal rebuild: the present ones stay, with what they keep in memory.
    const bool keepSettings = presentState && presentState->m_record && document->projectSettings()
        && sameSettingsAs(*presentState);
    const bool keepTimeLines =
        keepSettings && document->project()->timeLines() && sameWorkingTimeAs(*presentState);
    // Told before the record is used up.
    std::optional<SnapshotChanges> found;
    if (keepTimeLines && (changes || (m_record->loadsLeftOut() && anyLoadAsked(*document->project())))) {
        SnapshotChanges differing;
        if (m_record->differingItems(*presentState->m_record, &differing.taskIDs, &differing.relationIDs))
            found = std::move(differing);
    }
    // The same items, relations, calendars and settings: the present objects stay and take back
    // their numbers, which gives what a rebuild would, without one.
    if (keepTimeLines && m_record->restoreNumbersInPlace(*document->project(), *presentState->m_record)) {
        if (m_record->loadsLeftOut())
            reloadLoads(*document->project(), found ? &*found : nullptr);
        putPositionInto(*document->projectSettings());
        m_record.reset();
        m_settingsRecord.reset();
        if (changes)
            *changes = std::move(found);
        return true;
    }
    std::unique_ptr<Project> present(document->takeProject());
    const QString path = present->path();
    const QString title = present->title();
    m_record->setDocument(document);
    m_record->setBase(present->takeBase());
    m_record->filter(present->filter());
    std::shared_ptr<ProjectSerializingFactory> record = std::move(m_record);

    // The settings go first, as when a file is read: the rebuilt project takes their calendar.
    ProjectSettings *presentSettings = document->projectSettings();
    std::unique_ptr<ProjectSettings> ownedPresentSettings;
    bool settingsReplaced = false;
    if (m_settingsRecord && !keepSettings) {
        m_settingsRecord->setDocument(document);
        if (std::unique_ptr<ProjectSettings> settings = m_settingsRecord->deserializedSettings()) {
            ownedPresentSettings = document->exchangeProjectSettings(std::move(settings));
            settingsReplaced = true;
            // The critical path's visiting orders hold while the plan's graph is the same.
            CriticalPaths *rebuiltPaths = document->projectSettings()->criticalPath().get();
            if (presentSettings && presentSettings->criticalPath() && rebuiltPaths)
                rebuiltPaths->adoptOrdersFrom(*presentSettings->criticalPath());
            document->refreshTimeLines();
        } else {
            document->setProjectSettings(presentSettings);
        }
    }
    // Items whose records the present state shares are taken over rather than rebuilt.
    if (presentState && presentState->m_record)
        record->setDonor(present.get(), presentState->m_record.get());
    // The same calendars and people: the rebuilt project works by the days and lines already made.
    if (keepTimeLines)
        record->setTimeLinesLike(present->timeLines()->sharedCopy());
    else if (m_timeLinesLike)
        record->setTimeLinesLike(std::move(m_timeLinesLike));
    Project *rebuilt = record->deserializedProject();
    if (!rebuilt) {
        if (settingsReplaced) {
            document->exchangeProjectSettings(std::move(ownedPresentSettings));
            document->setProjectSettings(presentSettings);
            document->refreshTimeLines();
        }
        m_record = std::move(record);
        document->setProject(present.release());
        return false;
    }
    if (keepSettings)
        putPositionInto(*document->projectSettings());
    m_settingsRecord.reset();
    // Between making the project and reading its tasks and loads again, a turn for whoever waits.
    if (const std::function<bool()> &step = record->rebuildStep())
        step();
    // Reading a file keeps whole percents of a stored completion; an undo gives back the exact one.
    for (const auto &[taskID, stored] : record->taskCompletions()) {
        if (stored.isNull())
            continue;
        const double completion = stored.toDouble();
        if (TaskProtocolMTG *task = rebuilt->taskFromID(taskID); task && std::isfinite(completion))
            task->setCompletedValue(float(completion));
    }
    // The filtered view was chosen with the whole percents: a filter by completion chooses again.
    rebuilt->reloadTasks();
    if (document->project() != rebuilt)
        document->setProject(rebuilt);
    rebuilt->setPath(path);
    rebuilt->setTitle(title);
    if (record->loadsLeftOut()) {
        // Nothing shows a fresh copy's loads yet: each is worked out when first asked for.
        if (m_forCopy)
            leaveLoadsForFirstAsk(*rebuilt);
        else
            reloadLoads(*rebuilt);
    }
    // The old project may still read settings on its way out; the old settings go after it.
    present.reset();
    ownedPresentSettings.reset();
    if (changes)
        *changes = std::move(found);
    return true;
}
