/*
 * Converts a project into a record that can be archived, and a record back into a project. A
 * record is filled from a live project or by initWithCoder, and ends as archive bytes through
 * encodeWithCoder or as a new project through deserializedProject. Item records are made at once,
 * shared through a memo, handed in ready made, or, for direct writing, made one at a time during
 * encoding. Task numbers may be held aside in m_taskNumbers by position in m_tasks, so the two
 * must stay in step until settleTaskNumbers merges them.
 */
#include "document/ProjectSerializingFactory.h"

#include <functional>

#include "document/SerializingFactory.h"
#include "document/VLDocument.h"
#include "model/ProjectSettings.h"
#include "platform/ApplicationInfo.h"
#include "platform/DateLib.h"
#include "platform/Log.h"
#include "platform/WallClockMove.h"

#include <QHash>

#include <algorithm>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

namespace {

const QString kRecordName = ProjectSerializingFactory::kClassName;

// The entries of an identifier-keyed map in ascending identifier order, so that the same project
// always writes the same bytes.
template<class Map>
auto entriesByIdentifier(const Map &map)
{
    // The entries point into the map without owning anything: the map must outlive them and keep
    // its objects meanwhile. Its keys are unique, so sorting by identifier leaves no ties and the
    // order is fully determined.
    std::vector<std::pair<qint64, typename Map::mapped_type::element_type *>> entries;
    entries.reserve(map.size());
    for (const auto &[id, object] : map)
        entries.emplace_back(id, object.get());
    std::sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    return entries;
}

// Writes the records of a map's items in identifier order, as recordList would write them all, each
// made only when its turn comes and let go once written.
template<class Map, class Make>
void encodeWhileMade(KeyedArchiver &coder, const Map &map, const QString &key, Make make)
{
    // Only identifiers and pointers are gathered up front. The records, which are much larger in
    // sum, exist one after another as the coder asks for them by index.
    const auto entries = entriesByIdentifier(map);
    coder.encodeRecordList(
        qsizetype(entries.size()),
        [&](qsizetype i) -> std::shared_ptr<KeyedArchivable> { return make(*entries[size_t(i)].second); }, key);
}

template<class Record>
ArchiveValue recordList(const QList<std::shared_ptr<Record>> &records)
{
    QList<ArchiveValue> items;
    items.reserve(records.size());
    for (const auto &record : records) {
        // Null records are dropped, so the written list can be shorter: three records with a null
        // in the middle give two entries.
        if (record)
            items.append(ArchiveValue::fromObject(record));
    }
    return ArchiveValue::fromList(items);
}

QVariantList variantsFrom(const ArchiveValue &list)
{
    // Reverses the conversion that initWithProject applies to the attachments.
    QVariantList values;
    values.reserve(list.toList().size());
    for (const ArchiveValue &item : list.toList())
        values.append(SerializingFactory::variantFromArchiveValue(item));
    return values;
}

QList<qint64> integersFrom(const ArchiveValue &list)
{
    QList<qint64> values;
    values.reserve(list.toList().size());
    for (const ArchiveValue &item : list.toList())
        values.append(item.toInt64());
    return values;
}

// Rebuilds each record in list order; one that is missing or rebuilds nothing is left out with a log
// line, so the project never stores an empty object.
// With `pieces`, the list is rebuilt in that many pieces with a step between each two: always
// pieces - 1 steps, so that whoever counts them knows how many come. A step answering false stops the
// rebuild, which then sets `stopped` and answers what was rebuilt so far.
template<class Model, class Record, class Rebuild>
std::vector<std::unique_ptr<Model>> rebuiltAll(const QList<std::shared_ptr<Record>> &records, const QString &key,
                                               Rebuild rebuild, const std::function<bool()> &step = {},
                                               int pieces = 1, bool *stopped = nullptr)
{
    std::vector<std::unique_ptr<Model>> result;
    result.reserve(size_t(records.size()));
    const qsizetype count = records.size();
    // The number of the next step that is due; it lives across calls of stepsBefore, so no step is
    // taken twice.
    int piece = 1;
    // Steps due before the record at `index`.
    const auto stepsBefore = [&](qsizetype index) {
        // Step number `piece` is due at index count * piece / pieces, rounded down. Ten records in
        // four pieces step before the records at 2, 5 and 7. Two records in four pieces have
        // boundaries 0, 1 and 1, so the loop takes all three steps before the record at 1.
        for (; step && piece < pieces && count * piece / pieces <= index; ++piece) {
            if (!step()) {
                if (stopped)
                    *stopped = true;
                return false;
            }
        }
        return true;
    };
    qsizetype index = 0;
    for (const auto &record : records) {
        // Nothing is stepped before the first record; a boundary that falls on 0 is caught up at
        // the next record or after the loop.
        if (index > 0 && !stepsBefore(index))
            return result;
        // Counts records that rebuild nothing too, so the steps depend on the length of the list
        // alone.
        ++index;
        std::unique_ptr<Model> model = record ? rebuild(*record) : nullptr;
        if (!model) {
            SerializingFactory::logSkippedRecord(kRecordName, key);
            continue;
        }
        result.push_back(std::move(model));
    }
    // Takes the steps still owed, which for an empty list or a single record is all of them. The
    // answer is not needed, since no record is left, but a step that answers false here still sets
    // `stopped`.
    stepsBefore(count);
    return result;
}

// Whether a group contains itself, directly or through its members: every sum over the outline
// would go round for ever. Identifiers are taken as the rebuild takes them (the last record of an
// identifier winning); a member that is not a group ends a path.
bool outlineHasLoop(const QList<std::shared_ptr<TaskSerializingFactory>> &tasks)
{
    // Holds the members of groups only. An identifier missing from it belongs to a task, a
    // milestone or nothing at all, and cannot lead any further.
    QHash<qint64, QList<qint64>> members;
    for (const auto &task : tasks) {
        const int type = task->type().toInt32();
        if (type != kMileStoneKind && type != kTaskKind && type != kGroupKind)
            continue; // rebuilds nothing
        const qint64 id = task->uniqueID().toInt64();
        if (type != kGroupKind) {
            // A later record that is no group takes the identifier over, so the members of an
            // earlier group with it no longer count.
            members.remove(id);
            continue;
        }
        QList<qint64> ids;
        for (const ArchiveValue &member : task->children().toList())
            ids.append(member.toInt64());
        members.insert(id, ids);
    }
    // Unvisited is 0, which is what QHash::value answers for an identifier it has not seen. Open
    // groups are those on the current path; Closed ones have been walked to the end without
    // finding a loop.
    enum : quint8 { Unvisited, Open, Closed };
    QHash<qint64, quint8> state;
    for (auto group = members.cbegin(); group != members.cend(); ++group) {
        if (state.value(group.key()) != Unvisited)
            continue;
        // The path is kept on the heap in place of recursion, so a very deep outline cannot
        // exhaust the call stack. Each entry is a group and the index of its next member to visit.
        std::vector<std::pair<qint64, qsizetype>> path{{group.key(), 0}};
        state.insert(group.key(), Open);
        while (!path.empty()) {
            const QList<qint64> &ids = *members.constFind(path.back().first);
            if (path.back().second == ids.size()) {
                // Closing the group spares walking it again when another group lists it as well.
                // Being listed by two groups is not a loop, so this case must stay distinct from
                // Open.
                state.insert(path.back().first, Closed);
                path.pop_back();
                continue;
            }
            // The index moves on before going down, so the walk resumes with the next member when
            // it returns to this group.
            const qint64 member = ids.at(path.back().second++);
            if (!members.contains(member))
                continue;
            const quint8 seen = state.value(member);
            // The member is already on the path above. If group 1 lists 2 and group 2 lists 1,
            // both are Open when 1 comes up again; a group that lists itself is found at its first
            // look.
            if (seen == Open)
                return true;
            if (seen == Unvisited) {
                state.insert(member, Open);
                path.emplace_back(member, 0);
            }
        }
    }
    return false;
}

// The first identifier two records of a list share, with the titles of both (empty where a record has
// none). The project keeps one record per identifier, so the second would be dropped without a word
// and a save would make the loss permanent. `include` leaves out records that rebuild nothing.
template<class Record, class Key, class Title, class Include>
std::optional<std::tuple<qint64, QString, QString>> firstSharedIdentifier(const QList<std::shared_ptr<Record>> &records,
                                                                          Key key, Title title, Include include)
{
    // Maps an identifier to the position of its first record, from which that record's title is
    // fetched when a second one turns up.
    QHash<qint64, qsizetype> seen;
    seen.reserve(records.size());
    for (qsizetype i = 0; i < records.size(); ++i) {
        const auto &record = records[i];
        if (!record || !include(*record))
            continue;
        const qint64 id = key(*record);
        const auto found = seen.constFind(id);
        // Stops at the first repeat: identifiers 4, 7, 4 answer 4 with the titles of the records
        // at 0 and 2.
        if (found != seen.constEnd())
            return std::make_tuple(id, title(*records[*found]), title(*record));
        seen.insert(id, i);
    }
    return std::nullopt;
}

QString titleOf(const ArchiveValue &title)
{
    return title.isNull() ? QString() : title.toString();
}

QString sharedIdentifierText(const QString &kind, const std::tuple<qint64, QString, QString> &shared)
{
    const auto &[id, first, second] = shared;
    QString text = QStringLiteral("Two %1 hold the identifier %2").arg(kind).arg(id);
    // Both titles go in with one arg() call, so a “%2” typed into the first title stays as typed.
    // If only one of the records has a title, the other shows as empty quotes.
    if (!first.isEmpty() || !second.isEmpty())
        text += QStringLiteral(" (“%1” and “%2”)").arg(first, second);
    return text + QStringLiteral("; one of them would be lost.");
}

// Refuses a project whose tasks, relations, resources or conflicts share an identifier. Calendars are
// kept in a list, each one whatever its identifier.
void refuseSharedIdentifiers(KeyedUnarchiver &coder, const QList<std::shared_ptr<TaskSerializingFactory>> &tasks,
                             const QList<std::shared_ptr<RelationSerializingFactory>> &relations,
                             const QList<std::shared_ptr<ResourceSerializingFactory>> &resources,
                             const QList<std::shared_ptr<ConflictSerializingFactory>> &conflicts)
{
    // The lists are checked in turn and the first shared identifier ends the search, so the coder
    // gets one message even if several lists are affected. The same identifier in two different
    // lists is no conflict, because each list is looked at alone.
    auto all = [](const auto &) { return true; };
    auto untitled = [](const auto &) { return QString(); };
    auto byID = [](const auto &record) { return record.uniqueID().toInt64(); };
    std::optional<std::tuple<qint64, QString, QString>> shared;
    shared = firstSharedIdentifier(
        tasks, byID,
        [](const TaskSerializingFactory &task) { return titleOf(task.title()); },
        [](const TaskSerializingFactory &task) {
            // The same three kinds that outlineHasLoop follows. A record of another kind rebuilds
            // nothing and so cannot push a real task out.
            const int type = task.type().toInt32();
            return type == kMileStoneKind || type == kTaskKind || type == kGroupKind;
        });
    if (shared) {
        coder.failWithError(sharedIdentifierText(QStringLiteral("tasks"), *shared));
        return;
    }
    if ((shared = firstSharedIdentifier(relations, byID, untitled, all))) {
        coder.failWithError(sharedIdentifierText(QStringLiteral("relations"), *shared));
        return;
    }
    shared = firstSharedIdentifier(
        resources, byID, [](const ResourceSerializingFactory &resource) { return titleOf(resource.title()); },
        [](const ResourceSerializingFactory &resource) {
            // As with the tasks, resource records of other types are passed over, because they
            // rebuild nothing.
            const qint64 type = resource.typeR().toInt32();
            return type == ResourceSerializingFactory::kWorkCode || type == ResourceSerializingFactory::kMaterialCode;
        });
    if (shared) {
        coder.failWithError(sharedIdentifierText(QStringLiteral("resources"), *shared));
        return;
    }
    const auto conflictRebuilds = [](const ConflictSerializingFactory &conflict) {
        const int type = conflict.type().toInt32();
        return type == ConflictTT::kKindCode || type == ConflictTP::kKindCode || type == ConflictTR::kKindCode;
    };
    if ((shared = firstSharedIdentifier(conflicts, byID, untitled, conflictRebuilds)))
        coder.failWithError(sharedIdentifierText(QStringLiteral("conflicts"), *shared));
}

// The zone a file's dates are written under: another zone opens them at the same wall-clock times.
ArchiveValue writtenZone()
{
    return ArchiveValue::fromString(QString::fromUtf8(DateLib::timeZone().id()));
}

} // namespace

std::shared_ptr<ProjectSerializingFactory> ProjectSerializingFactory::initWithProject(const Project &project,
                                                                                      VLDocument *document)
{
    return initWithProject(project, document, nullptr);
}

std::shared_ptr<ProjectSerializingFactory> ProjectSerializingFactory::initWithProject(const Project &project,
                                                                                      VLDocument *document,
                                                                                      SharedRecordMemo *memo)
{
    return initWithProject(project, document, memo, false);
}

std::shared_ptr<ProjectSerializingFactory> ProjectSerializingFactory::initForWriting(const Project &project,
                                                                                     VLDocument *document)
{
    // The last argument keeps tasks, relations and resources out of the record, which then only
    // points to the project. The project must therefore outlive the record and stay unchanged
    // until it is encoded.
    auto record = initWithProject(project, document, nullptr, true);
    // Only the records made for a file name a zone. In the others the value stays null and
    // encodeWithCoder leaves the key out.
    if (record)
        record->m_timeZone = writtenZone();
    return record;
}

std::shared_ptr<ProjectSerializingFactory> ProjectSerializingFactory::initForDetachedWriting(const Project &project,
                                                                                             VLDocument *document,
                                                                                             SharedRecordMemo *memo)
{
    return initForDetachedWriting(project, document, memo, PartsMadeAhead());
}

std::shared_ptr<ProjectSerializingFactory> ProjectSerializingFactory::initForDetachedWriting(const Project &project,
                                                                                             VLDocument *document,
                                                                                             SharedRecordMemo *memo,
                                                                                             const PartsMadeAhead &ahead)
{
    // Built with forWriting off, so the record holds item records of its own and needs no pointer
    // to the project when it is encoded. Passing `ahead`, even an empty one, also keeps
    // initWithProject from taking the memo's resource records.
    auto record = initWithProject(project, document, memo, false, &ahead);
    // Resources handed in win over recording them here. The flag is reset because initWithProject
    // sets it whenever a memo is used.
    if (record && ahead.hasResources) {
        record->m_resources = ahead.resources;
        record->m_loadsLeftOut = false;
    } else if (record && memo) {
        // The memo leaves the loads out of its resource records; a file holds them.
        record->m_resources.clear();
        // The records are made from the project directly. With neither a memo nor resources made
        // ahead, initWithProject has done this already and neither branch runs.
        for (const auto &[id, resource] : entriesByIdentifier(project.resources())) {
            if (auto resourceRecord = ResourceSerializingFactory::initWithAnyResource(*resource, document))
                record->m_resources.append(std::move(resourceRecord));
        }
        record->m_loadsLeftOut = false;
    }
    if (record)
        record->m_timeZone = writtenZone();
    return record;
}

std::shared_ptr<ProjectSerializingFactory> ProjectSerializingFactory::initWithProject(const Project &project,
                                                                                      VLDocument *document,
                                                                                      SharedRecordMemo *memo,
                                                                                      bool forWriting,
                                                                                      const PartsMadeAhead *ahead)
{
    // Tasks, their numbers and the relations come ahead together under this one flag; resources
    // have a flag of their own.
    const bool itemsAhead = ahead && ahead->hasItems;
    auto record = std::make_shared<ProjectSerializingFactory>();
    record->m_document = document;
    record->m_direction = ArchiveValue::fromInt64(qint64(project.direction()));
    record->m_duration = ArchiveValue::fromDouble(project.duration());
    record->m_taskCurID = ArchiveValue::fromInt64(project.taskCurID());
    record->m_resourceCurID = ArchiveValue::fromInt64(project.resourceCurID());
    record->m_relationCurID = ArchiveValue::fromInt64(project.relationCurID());
    record->m_conflictCurID = ArchiveValue::fromInt64(project.conflictCurID());
    record->m_calendarCurID = ArchiveValue::fromInt64(project.calendarCurID());
    record->m_startDate = ArchiveValue::fromDate(project.startDate());
    record->m_endDate = ArchiveValue::fromDate(project.endDate());
    QList<ArchiveValue> attachments;
    for (const QVariant &attachment : const_cast<Project &>(project).attachments())
        attachments.append(SerializingFactory::archiveValueFromVariant(attachment));
    record->m_attachments = ArchiveValue::fromList(attachments);
    record->m_notes = ArchiveValue::fromString(project.notes());

    // The sources exclude one another in this order: direct writing, items made ahead, memo, and
    // last a fresh record for each task. Direct writing leaves m_tasks empty, which is why
    // encodeWithCoder and listedRecordCount ask m_writtenProject first.
    if (forWriting) {
        record->m_writtenProject = &project;
    } else if (itemsAhead) {
        // Records and numbers must come from the same source, because a number finds its task only
        // by position in the list.
        record->m_tasks = ahead->tasks;
        record->m_taskNumbers = ahead->taskNumbers;
    } else if (memo) {
        // The memo fills both lists in one call. The records may be shared with other snapshots,
        // so from here on they must be copied before any change, as settleTaskNumbers does.
        memo->taskRecords(project, document, &record->m_tasks, &record->m_taskNumbers);
    } else {
        record->m_tasks.reserve(qsizetype(project.allTasks().size()));
        // Identifier order matters beyond stable bytes: the take-over of present items walks two
        // lists side by side and relies on ascending identifiers.
        for (const auto &[id, task] : entriesByIdentifier(project.allTasks())) {
            if (auto taskRecord = TaskSerializingFactory::initWithAnyTask(*task, document))
                record->m_tasks.append(std::move(taskRecord));
        }
    }

    QList<std::shared_ptr<CalendarSerializingFactory>> calendars;
    // A project without calendars of its own records the one from the document's settings. Without
    // a document or settings the list stays empty.
    if (!project.calendars().empty()) {
        for (const VLCalendarPtr &calendar : project.calendars()) {
            if (auto calendarRecord = CalendarSerializingFactory::initWithCalendar(calendar.get(), document))
                calendars.append(std::move(calendarRecord));
        }
    } else if (ProjectSettings *settings = document ? document->projectSettings() : nullptr) {
        if (auto calendarRecord = CalendarSerializingFactory::initWithCalendar(settings->calendar().get(), document))
            calendars.append(std::move(calendarRecord));
    }
    // Assigned even when empty, so a record made from a project always has a list. Only one read
    // from an archive can lack it.
    record->m_calendars = calendars;
    record->m_calendarUID = ArchiveValue::fromInt64(project.calendarUID());

    if (itemsAhead) {
        record->m_relations = ahead->relations;
    } else if (memo) {
        record->m_relations = memo->relationRecords(project, document);
    } else if (!forWriting) {
        for (const auto &[id, relation] : entriesByIdentifier(project.allRelations()))
            record->m_relations.append(RelationSerializingFactory::initWithRelation(*relation, document));
    }
    if (memo) {
        // A record for writing holds every resource whole, loads included: recorded by the caller.
        if (!ahead)
            record->m_resources = memo->resourceRecords(project, document);
        record->m_conflicts = memo->conflictRecords(project);
        record->m_loadsLeftOut = true;
    } else {
        if (!forWriting && !(ahead && ahead->hasResources)) {
            for (const auto &[id, resource] : entriesByIdentifier(project.resources())) {
                if (auto resourceRecord = ResourceSerializingFactory::initWithAnyResource(*resource, document))
                    record->m_resources.append(std::move(resourceRecord));
            }
        }
        // Conflicts are recorded right away even for direct writing, so the encoder takes them
        // from the list in every case.
        for (const auto &[id, conflict] : entriesByIdentifier(project.conflicts())) {
            if (auto conflictRecord = ConflictSerializingFactory::initWithAnyConflict(*conflict))
                record->m_conflicts.append(std::move(conflictRecord));
        }
    }
    record->m_showingResources = ArchiveValue::fromInt64List(const_cast<Project &>(project).showingResources());
    record->m_resourcesOrder = ArchiveValue::fromInt64List(project.resourcesOrder());
    record->m_appVersion = ArchiveValue::fromString(ApplicationInfo::shortVersionString());
    // A null value stands for “no task edited yet”, which keeps it apart from any identifier, 0
    // included.
    record->m_lastTaskEditedID =
        project.lastTaskEditedID() ? ArchiveValue::fromInt64(*project.lastTaskEditedID()) : ArchiveValue();
    return record;
}

void ProjectSerializingFactory::setDocument(VLDocument *document)
{
    // Passes the document on to the tasks, calendars, relations and resources. Conflict records
    // are left out: they are made from the conflict alone, without a document.
    m_document = document;
    for (const auto &task : m_tasks)
        task->setDocument(document);
    if (m_calendars) {
        for (const auto &calendar : *m_calendars)
            calendar->setDocument(document);
    }
    for (const auto &relation : m_relations)
        relation->setDocument(document);
    for (const auto &resource : m_resources)
        resource->setDocument(document);
}

void ProjectSerializingFactory::setBase(std::unique_ptr<Project> base)
{
    // The base is held only until the next rebuild, which moves it out.
    m_base = std::move(base);
}

ProjectContents ProjectSerializingFactory::projectContents()
{
    // Binds the nested records to this record's document before any of them rebuilds its object.
    setDocument(m_document);
    ProjectContents contents;
    contents.direction = m_direction.toInt64();
    contents.duration = m_duration.toDouble();
    contents.taskCurID = m_taskCurID.toInt64();
    contents.resourceCurID = m_resourceCurID.toInt64();
    contents.relationCurID = m_relationCurID.toInt64();
    contents.conflictCurID = m_conflictCurID.toInt64();
    contents.calendarCurID = m_calendarCurID.toInt64();
    contents.startDate = m_startDate.toDate();
    contents.endDate = m_endDate.toDate();
    contents.notes = m_notes.toString();
    contents.attachments = variantsFrom(m_attachments);
    if (!m_lastTaskEditedID.isNull())
        contents.lastTaskEditedID = m_lastTaskEditedID.toInt64();
    // Moved, not copied: a second rebuild from the same record gets no base. The task copies and
    // the donor are likewise given up at their first use.
    contents.base = std::move(m_base);
    contents.filter = m_filter;

    if (m_calendars) {
        for (const auto &calendar : *m_calendars) {
            std::unique_ptr<VLCalendar> rebuilt = calendar ? calendar->deserializedCalendar() : nullptr;
            if (!rebuilt) {
                SerializingFactory::logSkippedRecord(kRecordName, QStringLiteral("calendars"));
                continue;
            }
            contents.calendars.push_back(VLCalendarPtr(std::move(rebuilt)));
        }
    } else {
        // Lets the project tell “no list was stored” from “the list was empty”; both leave
        // contents.calendars empty.
        contents.calendarsAbsent = true;
    }
    if (!m_calendarUID.isNull())
        contents.calendarUID = m_calendarUID.toInt64();

    contents.resources = rebuiltAll<ResourceProtocolGSME>(
        m_resources, QStringLiteral("resources"),
        [](const ResourceSerializingFactory &record) { return record.deserializedAnyResource(); });
    contents.resourcesOrder = integersFrom(m_resourcesOrder);
    // One flag for each record of m_tasks. It is filled only once a take-over has something to
    // work with, so it may be read only when takenOver is not empty.
    std::vector<bool> taken;
    // Copies made along with the records come before a donor: while there are copies, the donor is
    // not asked.
    std::vector<std::unique_ptr<TaskProtocolMTG>> takenOver =
        m_taskCopies.empty() ? takeOverFromDonor(&taken) : takeOverCopies(&taken);
    if (!takenOver.empty()) {
        // Lists made by a memo hold no empty entries: positions count every record.
        QList<std::shared_ptr<TaskSerializingFactory>> rest;
        rest.reserve(m_tasks.size() - qsizetype(takenOver.size()));
        qint32 index = 0;
        std::vector<qint32> indexes;
        for (const auto &record : std::as_const(m_tasks)) {
            if (!taken[size_t(index)]) {
                rest.append(record);
                // Keeps each remaining record's position in m_tasks, the one its held-aside
                // numbers are filed under. If the second of four records was taken over, `rest`
                // holds positions 0, 2 and 3, and its second record must look up 2, not 1.
                indexes.push_back(index);
            }
            ++index;
        }
        size_t next = 0;
        TaskNumbersCursor cursor(m_taskNumbers);
        contents.tasks = rebuiltAll<TaskProtocolMTG>(
            rest, QStringLiteral("tasks"),
            [&next, &indexes, &cursor](const TaskSerializingFactory &record) {
                // Runs once for each record of `rest`, in order, so the cursor is asked for
                // ascending positions.
                return record.deserializedAnyTaskForProject(cursor, indexes[next++]);
            },
            m_rebuildStep, kRebuildPieces, &m_rebuildStopped);
        // The items taken over follow the rebuilt ones, so contents.tasks is not in record order
        // on this path.
        for (auto &task : takenOver)
            contents.tasks.push_back(std::move(task));
    } else if (m_taskNumbers.isEmpty()) {
        contents.tasks = rebuiltAll<TaskProtocolMTG>(
            m_tasks, QStringLiteral("tasks"),
            [](const TaskSerializingFactory &record) { return record.deserializedAnyTaskForProject(); },
            m_rebuildStep, kRebuildPieces, &m_rebuildStopped);
    } else {
        // Lists made with held-aside numbers hold no empty entries: positions count every record.
        qint32 index = 0;
        TaskNumbersCursor cursor(m_taskNumbers);
        contents.tasks = rebuiltAll<TaskProtocolMTG>(
            m_tasks, QStringLiteral("tasks"),
            [&index, &cursor](const TaskSerializingFactory &record) {
                // The count moves on even when a record rebuilds nothing; otherwise all tasks
                // after it would receive their neighbour's numbers.
                return record.deserializedAnyTaskForProject(cursor, index++);
            },
            m_rebuildStep, kRebuildPieces, &m_rebuildStopped);
    }
    contents.relations = rebuiltAll<Relation>(
        m_relations, QStringLiteral("relations"),
        [](const RelationSerializingFactory &record) { return record.deserializedResource(); });
    contents.conflicts = rebuiltAll<ConflictProtocol>(
        m_conflicts, QStringLiteral("conflicts"),
        [](const ConflictSerializingFactory &record) { return record.deserializedAnyConflict(); });
    contents.showingResources = integersFrom(m_showingResources);
    return contents;
}

// A shared record is never changed: the numbers go into a copy of it.
void ProjectSerializingFactory::settleTaskNumbers() const
{
    if (m_taskNumbers.isEmpty())
        return;
    for (qsizetype i = 0; i < m_tasks.size(); ++i) {
        if (!m_tasks[i])
            continue;
        TaskRecordNumbers numbers;
        // A record with nothing held aside for its position stays shared as it is.
        if (!m_taskNumbers.lookUp(qint32(i), SharedRecordMemo::recordedNumbers(*m_tasks[i]), &numbers))
            continue;
        // Other snapshots may hold the same record, and writing into it would change their numbers
        // too. The copy replaces it in this list alone.
        auto copy = std::make_shared<TaskSerializingFactory>(*m_tasks[i]);
        numbers.writeInto(*copy);
        m_tasks[i] = std::move(copy);
    }
    // Cleared after the last record, so a second call returns at once. The method is const because
    // the record means the same before and after; only where the numbers are kept has changed.
    m_taskNumbers.clear();
}

QList<std::pair<qint64, ArchiveValue>> ProjectSerializingFactory::taskCompletions() const
{
    QList<std::pair<qint64, ArchiveValue>> completions;
    completions.reserve(m_tasks.size());
    // Held-aside dates leave the completion as the record holds it.
    TaskNumbersCursor cursor(m_taskNumbers);
    for (qsizetype i = 0; i < m_tasks.size(); ++i) {
        // Read through as_const, because a plain index on a shared QList would detach it and copy
        // the whole list.
        const auto &record = std::as_const(m_tasks)[i];
        if (!record)
            continue;
        std::pair<double, double> dates;
        const TaskRecordNumbers *numbers = nullptr;
        // Completion is held aside only together with the full set of numbers, and then it
        // overrides the one in the record.
        if (cursor.find(qint32(i), &dates, &numbers) == TaskNumbersCursor::Held::Numbers)
            completions.append({record->uniqueID().toInt64(), ArchiveValue::fromFloat(numbers->completed)});
        else
            completions.append({record->uniqueID().toInt64(), record->completed()});
    }
    return completions;
}

Project *ProjectSerializingFactory::deserializedProject()
{
    // The flag stays set after a stopped rebuild and would make a later attempt fail before it
    // began.
    m_rebuildStopped = false;
    ProjectContents contents = projectContents();
    // One more step follows those between the pieces: kRebuildPieces - 1 from the tasks and this
    // one make kRebuildPieces in all. A stop answers null and drops the contents, which may lack
    // tasks, before a project is made from them.
    if (m_rebuildStopped || (m_rebuildStep && !m_rebuildStep()))
        return nullptr;
    contents.timeLinesLike = m_timeLinesLike;
    return Project::initWithContents(std::move(contents), m_document);
}

qint64 ProjectSerializingFactory::listedRecordCount() const
{
    qint64 count = m_conflicts.size() + (m_calendars ? m_calendars->size() : 0);
    // In direct writing the three item lists are empty and the project is counted in their place.
    // With 100 tasks, 40 relations, 5 resources, 2 conflicts and 1 calendar, either way gives 148.
    if (m_writtenProject)
        return count + qint64(m_writtenProject->allTasks().size() + m_writtenProject->allRelations().size()
                              + m_writtenProject->resources().size());
    return count + m_tasks.size() + m_relations.size() + m_resources.size();
}

void ProjectSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    // The keys are the file format: initWithCoder reads them by the same names, so a key changed
    // on one side alone is no longer found on the other.
    coder.encodeObject(m_direction, QStringLiteral("direction"));
    coder.encodeObject(m_duration, QStringLiteral("duration"));
    coder.encodeObject(m_taskCurID, QStringLiteral("taskCurID"));
    coder.encodeObject(m_resourceCurID, QStringLiteral("resourceCurID"));
    coder.encodeObject(m_relationCurID, QStringLiteral("relationCurID"));
    coder.encodeObject(m_conflictCurID, QStringLiteral("conflictCurID"));
    coder.encodeObject(m_calendarCurID, QStringLiteral("calendarCurID"));
    coder.encodeObject(m_startDate, QStringLiteral("startDate"));
    coder.encodeObject(m_endDate, QStringLiteral("endDate"));
    coder.encodeObject(m_attachments, QStringLiteral("attachments"));
    coder.encodeObject(m_notes, QStringLiteral("notes"));
    if (m_writtenProject) {
        // Each task's record is made from the live project when its turn comes, so the project
        // must stay as it is throughout the encoding.
        encodeWhileMade(coder, m_writtenProject->allTasks(), QStringLiteral("tasks"),
                        [this](const TaskProtocolMTG &task) {
                            return TaskSerializingFactory::initWithAnyTask(task, m_document);
                        });
    } else {
        // The records are archived as they stand and know nothing of numbers held aside, so these
        // must be merged first. Otherwise the file would hold outdated dates and completions.
        settleTaskNumbers();
        coder.encodeObject(recordList(m_tasks), QStringLiteral("tasks"));
    }
    // A missing list writes no key at all, which the reading keeps apart from an empty one.
    if (m_calendars)
        coder.encodeObject(recordList(*m_calendars), QStringLiteral("calendars"));
    coder.encodeObject(m_calendarUID, QStringLiteral("calendarUID"));
    if (m_writtenProject) {
        encodeWhileMade(coder, m_writtenProject->allRelations(), QStringLiteral("relations"),
                        [this](const Relation &relation) {
                            return RelationSerializingFactory::initWithRelation(relation, m_document);
                        });
        encodeWhileMade(coder, m_writtenProject->resources(), QStringLiteral("resources"),
                        [this](const ResourceProtocolGSME &resource) {
                            return ResourceSerializingFactory::initWithAnyResource(resource, m_document);
                        });
    } else {
        // These lists were filled in identifier order, the order encodeWhileMade uses too.
        coder.encodeObject(recordList(m_relations), QStringLiteral("relations"));
        coder.encodeObject(recordList(m_resources), QStringLiteral("resources"));
    }
    coder.encodeObject(recordList(m_conflicts), QStringLiteral("conflicts"));
    coder.encodeObject(m_showingResources, QStringLiteral("showingResources"));
    coder.encodeObject(m_resourcesOrder, QStringLiteral("resourcesOrder"));
    coder.encodeObject(m_appVersion, QStringLiteral("appVersion"));
    coder.encodeObject(m_lastTaskEditedID, QStringLiteral("lastTaskEditedID"));
    if (!m_timeZone.isNull())
        coder.encodeObject(m_timeZone, QStringLiteral("timeZone"));
}

void ProjectSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    using Kind = ArchiveValue::Kind;
    // First, so that every date after it is read on the local clock of the zone it was written in.
    m_timeZone = coder.decodeObjectForKey(QStringLiteral("timeZone"), Kind::String);
    if (!m_timeZone.isNull()) {
        // The mapping shares ownership of the move, so it lives as long as the coder keeps the
        // function. When no move comes back, no mapping is set and dates are taken as stored.
        if (std::shared_ptr<WallClockMove> move = WallClockMove::fromZone(m_timeZone.toString().toUtf8()))
            coder.setDateMapping([move](Date date) { return (*move)(date); });
    }
    m_direction = coder.decodeObjectForKey(QStringLiteral("direction"), Kind::Integer);
    m_duration = SerializingFactory::decodeBoundedNumber(coder, QStringLiteral("duration"), Kind::Double,
                                                         SerializingFactory::Bounds::kDuration, kRecordName);
    // The counters and the bounded values are decoded with the record's name.
    m_taskCurID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("taskCurID"), kRecordName);
    m_resourceCurID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("resourceCurID"), kRecordName);
    m_relationCurID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("relationCurID"), kRecordName);
    m_conflictCurID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("conflictCurID"), kRecordName);
    m_calendarCurID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("calendarCurID"), kRecordName);
    m_startDate = coder.decodeObjectForKey(QStringLiteral("startDate"), Kind::Date);
    m_endDate = coder.decodeObjectForKey(QStringLiteral("endDate"), Kind::Date);
    m_attachments = coder.decodeObjectForKey(QStringLiteral("attachments"), Kind::List);
    m_notes = SerializingFactory::decodeBoundedText(coder, QStringLiteral("notes"), TextBounds::kLongText, kRecordName);
    m_tasks = SerializingFactory::decodeRecordList<TaskSerializingFactory>(coder, QStringLiteral("tasks"), kRecordName);
    // Checked on the records, before a project exists whose sums would run through the outline.
    // The method does not return here: the other keys are still decoded, and the failure stays
    // with the coder.
    if (outlineHasLoop(m_tasks))
        coder.failWithError(QStringLiteral("The outline of the project is damaged: a group contains itself, "
                                           "directly or through its members."));
    // An empty list and no list at all read differently: see calendars().
    if (!coder.decodeObjectForKey(QStringLiteral("calendars"), Kind::List).isNull())
        m_calendars = SerializingFactory::decodeRecordList<CalendarSerializingFactory>(coder, QStringLiteral("calendars"),
                                                                                       kRecordName);
    else
        m_calendars.reset();
    m_calendarUID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("calendarUID"), kRecordName);
    m_relations =
        SerializingFactory::decodeRecordList<RelationSerializingFactory>(coder, QStringLiteral("relations"), kRecordName);
    m_resources =
        SerializingFactory::decodeRecordList<ResourceSerializingFactory>(coder, QStringLiteral("resources"), kRecordName);
    m_conflicts =
        SerializingFactory::decodeRecordList<ConflictSerializingFactory>(coder, QStringLiteral("conflicts"), kRecordName);
    // These two are plain lists of identifiers, not records, and are turned into integers by
    // integersFrom at the rebuild.
    m_showingResources = SerializingFactory::decodeListOfKind(coder, QStringLiteral("showingResources"), Kind::Integer);
    m_resourcesOrder = SerializingFactory::decodeListOfKind(coder, QStringLiteral("resourcesOrder"), Kind::Integer);
    m_appVersion = coder.decodeObjectForKey(QStringLiteral("appVersion"), Kind::String);
    m_lastTaskEditedID = coder.decodeObjectForKey(QStringLiteral("lastTaskEditedID"), Kind::Integer);
    // Comes last because it needs all four lists decoded. It has to happen before the rebuild,
    // where records with the same identifier would fall together into one item.
    refuseSharedIdentifiers(coder, m_tasks, m_relations, m_resources, m_conflicts);
}
