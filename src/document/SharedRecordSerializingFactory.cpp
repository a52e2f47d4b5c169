/*
 * Makes the archive records of a project's tasks, relations, resources and conflicts so that
 * consecutive snapshots share what has not changed between them. For a task, the memo compares the
 * item's fields with those its last record was made from; if just the dates or numbers moved, the
 * old record stays and the new numbers go into an overlay keyed by the record's position in the
 * list. An overlay is filled in ascending position, closed with finish, and then read by lookUp at
 * random or by a cursor walking forward. Relations are compared by their few fields, while
 * resources and conflicts are built anew and swapped for the memo's record when equal. Task and
 * relation orders are cached per project graph and generation, and a change of document drops the
 * records held.
 */
#include "document/SharedRecordSerializingFactory.h"

#include "model/Project.h"
#include "platform/IdentifierLists.h"
#include "platform/KeyedArchiver.h"
#include "model/GraphGeneration.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>
#include <type_traits>

namespace {

// Compares the stored bytes, so two NaNs of the same pattern are equal and 0.0 differs from -0.0.
// T must have no padding, since its bytes would be compared too.
template<class T>
bool sameBits(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

bool sameDate(const OptionalDate &a, const OptionalDate &b)
{
    // Once both have a value or both have none, testing `a` alone settles the empty case below.
    if (a.has_value() != b.has_value())
        return false;
    return !a || sameBits(a->timeIntervalSinceReferenceDate(), b->timeIntervalSinceReferenceDate());
}

// An empty date becomes NaN, so that an overlay entry can hold its two dates as a bare pair of
// doubles.
double plain(const OptionalDate &date)
{
    return date ? date->timeIntervalSinceReferenceDate() : std::numeric_limits<double>::quiet_NaN();
}

// The way back from plain(): NaN of whatever pattern gives an empty date.
OptionalDate fromPlain(double value)
{
    return std::isnan(value) ? OptionalDate() : OptionalDate(Date(value));
}

} // namespace

// ---- numbers -----------------------------------------------------------------------------------------

bool TaskRecordNumbers::sameApartFromDates(const TaskRecordNumbers &other) const
{
    // The test by which add() picks the short or the full form of an overlay entry. A number added
    // to the struct must be compared here too, or its change would be lost in a dates-only entry.
    return sameBits(duration, other.duration) && sameBits(effort, other.effort)
        && sameBits(effortDone, other.effortDone) && sameBits(taskCost, other.taskCost)
        && sameBits(totalTaskCost, other.totalTaskCost) && sameBits(resourcesCost, other.resourcesCost)
        && sameBits(completed, other.completed);
}

bool TaskRecordNumbers::sameAs(const TaskRecordNumbers &other) const
{
    return sameDate(startDate, other.startDate) && sameDate(endDate, other.endDate) && sameApartFromDates(other);
}

// Finds the item's class and keeps the typed pointer, so that later steps need no cast of their
// own. A result whose kind is 0 means none of the three classes fits, and taskRecords leaves such
// an item out.
TaskRecordKind TaskRecordKind::of(const TaskProtocolMTG &item)
{
    TaskRecordKind kind;
    // The kind the item tells first: one check for the usual item.
    switch (item.taskType()) {
    case kMileStoneKind:
        if ((kind.milestone = dynamic_cast<const MileStone *>(&item)))
            kind.kind = kMileStoneKind;
        break;
    case kTaskKind:
        if ((kind.task = dynamic_cast<const Task *>(&item)))
            kind.kind = kTaskKind;
        break;
    case kGroupKind:
        if ((kind.group = dynamic_cast<const Group *>(&item)))
            kind.kind = kGroupKind;
        break;
    default:
        break;
    }
    // Still 0 when the type is not one of the three or when the item's class does not bear out the
    // type it tells; the casts below then decide by class alone.
    if (kind.kind != 0)
        return kind;
    if ((kind.milestone = dynamic_cast<const MileStone *>(&item)))
        kind.kind = kMileStoneKind;
    else if ((kind.task = dynamic_cast<const Task *>(&item)))
        kind.kind = kTaskKind;
    else if ((kind.group = dynamic_cast<const Group *>(&item)))
        kind.kind = kGroupKind;
    return kind;
}

TaskRecordNumbers TaskRecordNumbers::of(const TaskProtocolMTG &task)
{
    return of(task, TaskRecordKind::of(task));
}

// The same accessors, in the same order, as the record's own constructors read them.
TaskRecordNumbers TaskRecordNumbers::of(const TaskProtocolMTG &task, const TaskRecordKind &kind)
{
    TaskRecordNumbers numbers;
    // Stays null for a milestone, whose end date, duration and effort then keep their defaults.
    const TaskProtocolTG *span = nullptr;
    if (kind.milestone) {
        numbers.taskCost = kind.milestone->taskCost();
        numbers.completed = kind.milestone->completed();
    } else if (kind.task) {
        // For a task the completion is read before the cost, through a non-const call that might
        // affect what later accessors give; the other two kinds read the cost first.
        numbers.completed = const_cast<Task *>(kind.task)->completed();
        numbers.taskCost = kind.task->taskCost();
        span = kind.task;
    } else if (kind.group) {
        numbers.taskCost = kind.group->taskCost();
        numbers.completed = kind.group->completed();
        span = kind.group;
    }
    numbers.startDate = task.startDate();
    numbers.totalTaskCost = task.totalCost();
    numbers.resourcesCost = task.resourcesCost();
    if (span) {
        numbers.endDate = span->endDate();
        numbers.duration = span->duration();
        numbers.effort = span->effort();
        numbers.effortDone = span->effortDone();
    }
    return numbers;
}

// Puts the numbers into a record in the archive kinds it holds: the completion as a float, the
// other numbers as doubles. recordedNumbers() is the reading side and must cover the same fields.
void TaskRecordNumbers::writeInto(TaskSerializingFactory &record) const
{
    record.setStartDate(ArchiveValue::fromDate(startDate));
    record.setTaskCost(ArchiveValue::fromDouble(taskCost));
    record.setTotalTaskCost(ArchiveValue::fromDouble(totalTaskCost));
    record.setResourcesCost(ArchiveValue::fromDouble(resourcesCost));
    record.setCompleted(ArchiveValue::fromFloat(completed));
    // The record's own type decides here: a milestone's record keeps its end, duration and effort
    // fields untouched.
    if (record.type().toInt32() == kMileStoneKind)
        return;
    record.setEndDate(ArchiveValue::fromDate(endDate));
    record.setDuration(ArchiveValue::fromDouble(duration));
    record.setEffort(ArchiveValue::fromDouble(effort));
    record.setEffortDone(ArchiveValue::fromDouble(effortDone));
}

// The same for the plain values a rebuild takes. The total cost is not passed on in this form.
void TaskRecordNumbers::writeInto(TaskRecordValues &values, int kind) const
{
    values.startDate = startDate;
    values.taskCost = taskCost;
    values.resourcesCost = resourcesCost;
    // Goes through a float archive value so that the double is the one reading a record's
    // completion would give, whether the number came from a record or from an overlay.
    values.completed = ArchiveValue::fromFloat(completed).toDouble();
    if (kind == kMileStoneKind)
        return;
    values.endDate = endDate;
    values.duration = duration;
    values.effort = effort;
    values.effortDone = effortDone;
}

// A milestone has a single moment: with start 1000 and end 5000 it gets 1000 for both, and the end
// passed in is ignored.
void TaskRecordNumbers::putDatesInto(TaskProtocolMTG &item, int kind, const OptionalDate &start,
                                     const OptionalDate &end)
{
    item.setStartDateValue(start);
    item.setEndDateValue(kind == kMileStoneKind ? start : end);
}

// Writes the numbers straight into a live item through its value setters. The total cost is not
// put back.
void TaskRecordNumbers::putInto(TaskProtocolMTG &item, int kind) const
{
    putDatesInto(item, kind, startDate, endDate);
    item.setTaskCostValue(taskCost);
    // A NaN or infinite completion becomes 0.
    item.setResourcesCostValue(resourcesCost);
    // The completion as an undo gives it back: exact, where the rebuild's own reading is whole percents.
    item.setCompletedValue(std::isfinite(completed) ? completed : 0.0f);
    if (kind == kMileStoneKind)
        return;
    item.setDurationValue(duration);
    item.setEffortValue(effort);
    // The effort done has its setter on the span interface, so an item that does not implement it
    // is passed over.
    if (auto *span = dynamic_cast<TaskProtocolTG *>(&item))
        span->setEffortDoneValue(effortDone);
}

// ---- overlay -----------------------------------------------------------------------------------------

bool TaskNumbersOverlay::Block::sameAs(const Block &other) const
{
    // Bits rather than ==, because NaN stands for an empty date and two NaNs would otherwise make
    // equal blocks look different.
    auto sameDates = [](const std::pair<double, double> &a, const std::pair<double, double> &b) {
        return sameBits(a.first, b.first) && sameBits(a.second, b.second);
    };
    auto sameWide = [](const std::pair<qint32, TaskRecordNumbers> &a, const std::pair<qint32, TaskRecordNumbers> &b) {
        return a.first == b.first && a.second.sameAs(b.second);
    };
    // The four-iterator form of std::equal also compares the lengths, so a block with extra
    // entries at its end is not taken as equal.
    return dateIndexes == other.dateIndexes
        && std::equal(dates.begin(), dates.end(), other.dates.begin(), other.dates.end(), sameDates)
        && std::equal(wide.begin(), wide.end(), other.wide.begin(), other.wide.end(), sameWide);
}

// Lets go of the blocks; those that another overlay also holds live on there.
void TaskNumbersOverlay::clear()
{
    m_blocks.clear();
}

// Notes that the record at position `index` is to be read with `numbers` in place of `recorded`,
// the numbers it was made with. Calls must come in ascending index, each index once: entries are
// appended, and both lookUp and the cursor rely on sorted indexes. A negative index is ignored.
void TaskNumbersOverlay::add(qint32 index, const TaskRecordNumbers &numbers, const TaskRecordNumbers &recorded)
{
    if (index < 0)
        return;
    // Each block covers a fixed run of positions, so an edit leaves the blocks of other runs equal
    // and shareable. With runs of 100, for instance, index 250 would fall into block 2.
    const size_t at = size_t(index / kBlockPositions);
    if (m_blocks.size() <= at)
        m_blocks.resize(at + 1);
    std::shared_ptr<Block> &block = m_blocks[at];
    // Blocks another overlay holds are never written to.
    if (!block)
        block = std::make_shared<Block>();
    else if (block.use_count() > 1)
        block = std::make_shared<Block>(*block);
    // When just the dates moved, an index and two doubles are enough, and the rest is read from
    // the record. Otherwise the full set of numbers is kept.
    if (numbers.sameApartFromDates(recorded)) {
        // dateIndexes and dates run in parallel: the same position in both belongs to one entry,
        // so they must grow together.
        block->dateIndexes.push_back(index);
        block->dates.emplace_back(plain(numbers.startDate), plain(numbers.endDate));
    } else {
        block->wide.emplace_back(index, numbers);
    }
}

// Swaps each block that equals the previous overlay's block at the same place for that very block,
// so that snapshots share it and later comparisons can go by pointer. `previous` may be null, and
// then nothing is shared.
void TaskNumbersOverlay::finish(const TaskNumbersOverlay *previous)
{
    for (size_t at = 0; at < m_blocks.size(); ++at) {
        std::shared_ptr<Block> &block = m_blocks[at];
        if (!block)
            continue;
        if (previous && at < previous->m_blocks.size()) {
            const std::shared_ptr<Block> &before = previous->m_blocks[at];
            // A block that is already the same object needs no comparison.
            if (before && before != block && block->sameAs(*before)) {
                block = before;
                continue;
            }
        }
        // Blocks that stay are trimmed to their contents, as bytesNotIn counts capacities rather
        // than sizes.
        block->dateIndexes.shrink_to_fit();
        block->dates.shrink_to_fit();
        block->wide.shrink_to_fit();
    }
    while (!m_blocks.empty() && !m_blocks.back())
        m_blocks.pop_back();
    m_blocks.shrink_to_fit();
}

size_t TaskNumbersOverlay::size() const
{
    size_t total = 0;
    for (const std::shared_ptr<Block> &block : m_blocks)
        total += block ? block->size() : 0;
    return total;
}

// Counts entries in blocks that are the same object at the same place in both overlays. Equal
// contents in separate blocks do not count, so the figure depends on finish() having swapped them.
size_t TaskNumbersOverlay::sharedEntries(const TaskNumbersOverlay &other) const
{
    size_t shared = 0;
    for (size_t at = 0; at < m_blocks.size() && at < other.m_blocks.size(); ++at) {
        if (m_blocks[at] && m_blocks[at] == other.m_blocks[at])
            shared += m_blocks[at]->size();
    }
    return shared;
}

size_t TaskNumbersOverlay::bytesNotIn(const TaskNumbersOverlay &other) const
{
    // The list of block pointers belongs to each overlay alone, so it is counted even when the
    // blocks themselves are shared.
    size_t bytes = heapBlockBytes(m_blocks.capacity() * sizeof(std::shared_ptr<Block>));
    for (size_t at = 0; at < m_blocks.size(); ++at) {
        const std::shared_ptr<Block> &block = m_blocks[at];
        // A block that the other overlay holds at the same place costs nothing more.
        if (!block || (at < other.m_blocks.size() && other.m_blocks[at] == block))
            continue;
        bytes += sharedBlockBytes<Block>() + heapBlockBytes(block->dateIndexes.capacity() * sizeof(qint32))
            + heapBlockBytes(block->dates.capacity() * sizeof(std::pair<double, double>))
            + heapBlockBytes(block->wide.capacity() * sizeof(std::pair<qint32, TaskRecordNumbers>));
    }
    return bytes;
}

// Moves forward through a block, so within one block indexes must be asked in ascending order; an
// entry already passed is not found again. With date entries at 3 and 7 and a full entry at 5,
// asking 3, 5, 6, 7 gives Dates, Numbers, Nothing, Dates. The out parameter that does not match
// the result is left unset.
TaskNumbersCursor::Held TaskNumbersCursor::find(qint32 index, std::pair<double, double> *dates,
                                                const TaskRecordNumbers **numbers)
{
    const TaskNumbersOverlay::Block *block = m_overlay.block(index);
    if (!block)
        return Held::Nothing;
    // The two positions count within one block, so entering another block starts them afresh.
    if (block != m_block) {
        m_block = block;
        m_date = 0;
        m_wide = 0;
    }
    const auto &dateIndexes = block->dateIndexes;
    // Stops at the index itself rather than after it, so asking for the same index twice gives the
    // same answer.
    while (m_date < dateIndexes.size() && dateIndexes[m_date] < index)
        ++m_date;
    if (m_date < dateIndexes.size() && dateIndexes[m_date] == index) {
        *dates = block->dates[m_date];
        return Held::Dates;
    }
    const auto &wide = block->wide;
    while (m_wide < wide.size() && wide[m_wide].first < index)
        ++m_wide;
    if (m_wide < wide.size() && wide[m_wide].first == index) {
        *numbers = &wide[m_wide].second;
        return Held::Numbers;
    }
    return Held::Nothing;
}

// Expects `values` to hold the record's own values already and overwrites just what the overlay
// has for this position; with no entry they stay as they are.
void TaskNumbersCursor::apply(qint32 index, int kind, TaskRecordValues &values)
{
    std::pair<double, double> dates;
    const TaskRecordNumbers *numbers = nullptr;
    switch (find(index, &dates, &numbers)) {
    case Held::Dates:
        values.startDate = fromPlain(dates.first);
        // The end of a milestone is left alone, as writeInto does for the full form.
        if (kind != kMileStoneKind)
            values.endDate = fromPlain(dates.second);
        break;
    case Held::Numbers:
        numbers->writeInto(values, kind);
        break;
    case Held::Nothing:
        break;
    }
}

// The same question as the cursor's find, but by binary search and so for indexes in no particular
// order. Returns false and leaves `out` untouched when the overlay has nothing for the index; the
// recorded numbers then hold.
bool TaskNumbersOverlay::lookUp(qint32 index, const TaskRecordNumbers &recorded, TaskRecordNumbers *out) const
{
    const Block *held = block(index);
    if (!held)
        return false;
    const std::vector<qint32> &dateIndexes = held->dateIndexes;
    const auto date = std::lower_bound(dateIndexes.begin(), dateIndexes.end(), index);
    // A dates-only entry was stored because all other numbers equalled the recorded ones, so those
    // are copied first and the two dates laid over them. `recorded` must therefore be the numbers
    // of the very record at this position.
    if (date != dateIndexes.end() && *date == index) {
        *out = recorded;
        const auto &[start, end] = held->dates[size_t(date - dateIndexes.begin())];
        out->startDate = fromPlain(start);
        out->endDate = fromPlain(end);
        return true;
    }
    const auto &entries = held->wide;
    const auto wide = std::lower_bound(entries.begin(), entries.end(), index,
                                       [](const auto &entry, qint32 key) { return entry.first < key; });
    if (wide != entries.end() && wide->first == index) {
        *out = wide->second;
        return true;
    }
    return false;
}

// ---- memo --------------------------------------------------------------------------------------------

TaskRecordNumbers SharedRecordMemo::recordedNumbers(const TaskSerializingFactory &record)
{
    // Reads back what writeInto puts into a record. A milestone's end, duration and effort keep
    // their defaults, just as TaskRecordNumbers::of leaves them, so the two can be compared bit
    // for bit.
    TaskRecordNumbers numbers;
    numbers.startDate = record.startDate().toDate();
    numbers.taskCost = record.taskCost().toDouble();
    numbers.totalTaskCost = record.totalTaskCost().toDouble();
    numbers.resourcesCost = record.resourcesCost().toDouble();
    // The completion was widened from float to double, which is exact, so narrowing it gives the
    // same float again.
    numbers.completed = float(record.completed().toDouble());
    if (record.type().toInt32() != kMileStoneKind) {
        numbers.endDate = record.endDate().toDate();
        numbers.duration = record.duration().toDouble();
        numbers.effort = record.effort().toDouble();
        numbers.effortDone = record.effortDone().toDouble();
    }
    return numbers;
}

namespace {

// Equal without reading the data: the same shared data, or the same plain value.
bool identical(const QString &a, const QString &b)
{
    // A quick yes, not a sure no: equal strings in separate buffers fail here and are settled by
    // sameValues.
    return a.constData() == b.constData() && a.size() == b.size();
}
bool identical(const QList<qint64> &a, const QList<qint64> &b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}
bool identical(const IdentifierSet &a, const IdentifierSet &b)
{
    return a.begin() == b.begin() && a.size() == b.size();
}
bool identical(const QHash<qint64, double> &a, const QHash<qint64, double> &b)
{
    return a.isSharedWith(b);
}
bool identical(const QSet<qint64> &a, const QSet<qint64> &b)
{
    return a == b; // compares the shared data first
}
// The colour model and the five component words, without the library's call: a colour the record took from
// the item stays a copy of the item's fields. Only the fields are read: the padding after them is
// never written, and reading it would read uninitialised memory. A colour whose fields differ but
// means the same is settled by the equality below.
struct ColorFields
{
    QColor::Spec model;
    quint16 components[5];
};
// The overload below reads QColor's bytes at the offsets of ColorFields; a QColor of another size
// or alignment stops the build here instead of being misread.
static_assert(std::is_trivially_copyable_v<QColor> && sizeof(QColor) == sizeof(ColorFields)
              && alignof(QColor) == alignof(ColorFields));
bool identical(const QColor &a, const QColor &b)
{
    if (a.spec() != b.spec())
        return false;
    // Starts after the model field and compares the five 16-bit components, ten bytes in all,
    // which leaves out the padding behind them.
    constexpr size_t at = offsetof(ColorFields, components);
    return std::memcmp(reinterpret_cast<const char *>(&a) + at, reinterpret_cast<const char *>(&b) + at,
                       sizeof(ColorFields::components)) == 0;
}
// Types without an overload of their own, such as flags, have no shared data to look at, so plain
// equality is used.
template<class T>
bool identical(const T &a, const T &b)
{
    return a == b;
}

bool sameValues(const QList<qint64> &a, const QList<qint64> &b)
{
    return sameIdentifiers(a, b);
}
template<class T>
bool sameValues(const T &a, const T &b)
{
    return a == b;
}

// A field equal to the item's value shares the item's data from then on, so that the next
// comparison reads no data.
template<class Field>
void refreshField(Field &field, const Field &value, bool &changed)
{
    // Three outcomes: shared data ends here; equal values in separate data are taken over without
    // setting `changed`; different values are taken over and set it. `changed` is not reset, so
    // one flag gathers the result of many fields.
    if (identical(field, value))
        return;
    if (!sameValues(field, value))
        changed = true;
    field = value;
}

// The map's objects in ascending identifier order: in the order of the memo's entries when the map
// holds exactly their identifiers (true), sorted afresh otherwise.
template<class Map, class Entries, class Object>
bool inIdentifierOrder(const Map &map, const Entries &entries, std::vector<const Object *> *order)
{
    // The order holds plain pointers to objects the map owns, so it is good just as long as those
    // objects live.
    order->clear();
    // The entries' identifiers are distinct, so equal sizes and every entry found prove the same
    // set. With entries 2, 5, 9 and a map of 2, 5, 8 the search for 9 fails, the order stays one
    // short and the sort below takes over.
    if (map.size() == entries.size()) {
        order->reserve(map.size());
        for (const auto &entry : entries) {
            const auto found = map.find(entry.id);
            if (found == map.end())
                break;
            order->push_back(found->second.get());
        }
        if (order->size() == map.size())
            return true;
        order->clear();
    }
    std::vector<std::pair<qint64, const Object *>> sorted;
    sorted.reserve(map.size());
    for (const auto &[id, object] : map)
        sorted.emplace_back(id, object.get());
    std::sort(sorted.begin(), sorted.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    order->reserve(sorted.size());
    for (const auto &[id, object] : sorted)
        order->push_back(object);
    // Tells the caller that its entries do not line up with the order and must be made afresh.
    return false;
}

// The entry of `id` in a list being made afresh in ascending identifier order: taken over from the
// memo's old entries (walked once, from `old` on) when one has that identifier, new otherwise.
template<class Entry>
Entry *freshEntry(std::vector<Entry> &entries, size_t &old, std::vector<Entry> &rebuilt, qint64 id)
{
    // Passes entries of items that are gone. With old entries 1, 3, 4 and new identifiers 3 and 5:
    // for 3 it skips 1 and moves entry 3 over; for 5 it skips 4 and leaves a new, empty entry.
    while (old < entries.size() && entries[old].id < id)
        ++old;
    rebuilt.emplace_back();
    if (old < entries.size() && entries[old].id == id)
        rebuilt.back() = std::move(entries[old++]);
    // A new entry has no record yet, which is what makes the callers build one.
    rebuilt.back().id = id;
    // The pointer holds until `rebuilt` grows beyond its reserved room; the callers reserve for
    // all items and use it within the same round.
    return &rebuilt.back();
}

} // namespace

// Brings the entry's copy of the fields up to date and tells whether any differed. It goes through
// every field even after a difference, as each must match the item for the next comparison. A
// field that the record archives but that is not listed here would leave the old record in use
// after an edit; the dates and numbers are compared apart from this.
bool SharedRecordMemo::TaskBody::refresh(const TaskProtocolMTG &task, const TaskRecordKind &view)
{
    bool changed = kind != view.kind;
    kind = view.kind;
    refreshField(title, task.m_title, changed);
    refreshField(conflicts, task.conflicts(), changed);
    refreshField(currentPosition, task.currentPosition(), changed);
    refreshField(father, task.father(), changed);
    refreshField(priority, task.priority(), changed);
    refreshField(notes, task.m_notes, changed);
    refreshField(relations, task.relations(), changed);
    refreshField(isStartDateConstant, task.isStartDateConstant(), changed);
    refreshField(fixedTaskType, task.fixedTaskType(), changed);
    refreshField(color, task.colorValue(), changed);
    refreshField(borderColor, task.borderColorValue(), changed);
    refreshField(completeColor, task.completeColorValue(), changed);
    refreshField(direction, task.direction(), changed);
    refreshField(WBSString, task.m_WBSString, changed);
    // A lasting empty hash lets the choice below stay a reference to one of two existing hashes
    // instead of copying one.
    static const QHash<qint64, double> noResources;
    // A group's own answer is made from its children; its record holds none.
    refreshField(resources, view.group ? noResources : task.m_resources, changed);
    // Null for a milestone, whose end is then noted as not constant.
    const TaskProtocolTG *span = view.task ? static_cast<const TaskProtocolTG *>(view.task) : view.group;
    refreshField(isEndDateConstant, span ? span->isEndDateConstant() : false, changed);
    static const QSet<qint64> noChildren;
    refreshField(children, view.group ? view.group->allChildren() : noChildren, changed);
    refreshField(collapsedInUI, view.group ? view.group->collapsedInUI() : false, changed);
    refreshField(collapsedInUIND, view.group ? view.group->collapsedInUIND() : false, changed);
    return changed;
}

// The task, relation and resource records are made with the document passed in, so none may carry
// over to another one.
void SharedRecordMemo::bindTo(VLDocument *document)
{
    if (document == m_document)
        return;
    m_document = document;
    m_tasks.clear();
    // The cached orders are not cleared, as they depend on the project and not on the document.
    // This flag makes sure that the emptied entries are no longer taken to match the task order.
    m_entriesFollowOrder = false;
    m_relations.clear();
    m_lastTasks.clear();
    m_lastOverlay.clear();
    m_lastRelations.clear();
    m_resources.clear();
    m_conflicts.clear();
}

// A cached order is a list of plain pointers, so it may be used just for the same graph at the
// same generation; after a change it could point to objects that are gone. Storing generation 0 is
// how one order's renewal voids the other.
bool SharedRecordMemo::orderHolds(const Project &project, quint64 generation) const
{
    return m_orderProject == project.graphIdentity() && generation == graphgeneration::current();
}

void SharedRecordMemo::taskRecords(const Project &project, VLDocument *document,
                                   QList<std::shared_ptr<TaskSerializingFactory>> *records,
                                   TaskNumbersOverlay *overlay)
{
    bindTo(document);
    const auto &tasks = project.allTasks();
    // The entries follow the order they were last made in, unless the order is made anew.
    bool aligned = m_entriesFollowOrder;
    // The size is checked besides the generation, so an order whose length no longer matches the
    // project is not used.
    if (!orderHolds(project, m_taskOrderGeneration) || m_taskOrder.size() != tasks.size()) {
        aligned = false;
        // The result is not needed here: `aligned` stays false, and the overload below compares
        // the identifiers itself.
        inIdentifierOrder(tasks, m_tasks, &m_taskOrder);
        if (m_orderProject != project.graphIdentity()) {
            m_orderProject = project.graphIdentity();
            // Both orders share m_orderProject. Once it names the new project, the relation order
            // of the old one would pass for valid unless its generation were voided.
            m_relationOrderGeneration = 0;
        }
        m_taskOrderGeneration = graphgeneration::current();
    }
    taskRecords(m_taskOrder, aligned, document, records, overlay);
}

// `tasks` must be in ascending identifier order, which freshEntry needs, and `aligned` promises
// that entry i belongs to task i. The output is the list of records plus an overlay of the numbers
// that differ from them.
void SharedRecordMemo::taskRecords(const std::vector<const TaskProtocolMTG *> &tasks, bool aligned,
                                   VLDocument *document, QList<std::shared_ptr<TaskSerializingFactory>> *records,
                                   TaskNumbersOverlay *overlay)
{
    records->clear();
    overlay->clear();
    // Mostly the same items as last time: the entries are then brought up to date where they are.
    aligned = aligned && m_tasks.size() == tasks.size();
    // Without that promise the identifiers are compared pairwise, and `aligned` turns true just
    // when the last pair matches too. An empty list stays unaligned, which merely builds an empty
    // entry list.
    for (size_t i = 0; !aligned && m_tasks.size() == tasks.size() && i < tasks.size(); ++i) {
        if (m_tasks[i].id != tasks[i]->uniqueID())
            break;
        aligned = i + 1 == tasks.size();
    }
    std::vector<TaskEntry> rebuilt;
    if (!aligned)
        rebuilt.reserve(tasks.size());
    size_t count = 0; // entries made so far
    size_t old = 0;
    // The list is made only from the first record that differs from the last snapshot's.
    bool sameAsLast = m_lastTasks.size() == qsizetype(tasks.size());
    for (size_t i = 0; i < tasks.size(); ++i) {
        const TaskProtocolMTG *task = tasks[i];
        const TaskRecordKind kind = TaskRecordKind::of(*task);
        if (kind.kind == 0) {
            // Logged and left out, as when a file is written.
            TaskSerializingFactory::initWithAnyTask(*task, document);
            // Without a record the entry is dropped at the end, so the item does not keep a place
            // among the entries.
            if (aligned)
                m_tasks[i].record.reset();
            sameAsLast = false;
            // The records made so far were the same as the last list's, so its first `count` are
            // taken over before the list goes its own way. If `records` is empty because none was
            // made yet, `count` is 0 and nothing is added.
            if (records->isEmpty())
                records->append(m_lastTasks.mid(0, qsizetype(count)));
            continue;
        }
        const qint64 id = task->uniqueID();
        TaskEntry *entry = nullptr;
        if (aligned) {
            entry = &m_tasks[i];
        } else {
            entry = freshEntry(m_tasks, old, rebuilt, id);
        }
        // Read before deciding, as they serve either as the numbers of a new record or as the
        // overlay's entry for the old one.
        const TaskRecordNumbers numbers = TaskRecordNumbers::of(*task, kind);
        const bool changed = entry->body.refresh(*task, kind);
        // A new record takes in the present numbers, so they become the entry's recorded ones and
        // no overlay entry is needed.
        if (changed || !entry->record) {
            entry->record = TaskSerializingFactory::initWithAnyTask(*task, document);
            entry->numbers = numbers;
            if (entry->record)
                m_bytesMade += entry->record->heapBytes();
        } else if (!numbers.sameAs(entry->numbers)) {
            // entry->numbers is left as it is, because it must go on describing the record and not
            // the item. If a record was made with duration 100, an edit to 120 gives an overlay
            // entry, and an edit back to 100 gives none. The position is `count`, not `i`, since
            // left-out items take no place in the list.
            overlay->add(qint32(count), numbers, entry->numbers);
        }
        // If the third of five records is the first to differ, the first two are copied from the
        // last list here and the other three are appended one by one.
        if (sameAsLast && m_lastTasks.at(qsizetype(count)) != entry->record) {
            sameAsLast = false;
            records->reserve(qsizetype(tasks.size()));
            records->append(m_lastTasks.mid(0, qsizetype(count)));
        }
        if (!sameAsLast)
            records->append(entry->record);
        ++count;
    }
    // Must come before the bytes are counted and the overlay is remembered: it is what swaps equal
    // blocks for the last overlay's, so that they are not counted again.
    overlay->finish(&m_lastOverlay);
    m_bytesMade += overlay->bytesNotIn(m_lastOverlay);
    // Copies the block pointers, not the blocks; add() makes its own copy before it writes to a
    // block held elsewhere.
    m_lastOverlay = *overlay;
    // With nothing changed, the list shares the last one's data, so no memory is counted for it.
    if (sameAsLast)
        *records = m_lastTasks;
    else
        m_bytesMade += containerBlockBytes<std::shared_ptr<TaskSerializingFactory>>(records->capacity());
    m_lastTasks = *records;
    if (aligned) {
        // Entries of items that were left out hold no record.
        std::erase_if(m_tasks, [](const TaskEntry &entry) { return !entry.record; });
    } else {
        m_tasks = std::move(rebuilt);
    }
    // If an item was left out, the entries no longer match the order position by position, and the
    // next call compares identifiers again.
    m_entriesFollowOrder = m_tasks.size() == tasks.size();
}

QList<std::shared_ptr<RelationSerializingFactory>> SharedRecordMemo::relationRecords(const Project &project,
                                                                                   VLDocument *document)
{
    bindTo(document);
    const auto &map = project.allRelations();
    // The sizes alone do not prove a match; they are trusted together with a valid order, since
    // the entries were last made in that order.
    bool aligned = m_relationOrder.size() == m_relations.size() && m_relationOrder.size() == map.size();
    if (!aligned || !orderHolds(project, m_relationOrderGeneration)) {
        // Even when the order is made anew, the entries can be kept in place if they hold the same
        // identifiers.
        aligned = inIdentifierOrder(map, m_relations, &m_relationOrder);
        if (m_orderProject != project.graphIdentity()) {
            m_orderProject = project.graphIdentity();
            // The counterpart of the step in taskRecords: the task order still belongs to the old
            // project and must not pass as valid.
            m_taskOrderGeneration = 0;
        }
        m_relationOrderGeneration = graphgeneration::current();
    }
    const qsizetype count = qsizetype(m_relationOrder.size());
    std::vector<RelationEntry> rebuilt;
    if (!aligned)
        rebuilt.reserve(m_relationOrder.size());
    QList<std::shared_ptr<RelationSerializingFactory>> records;
    // No relation is left out, so position i here is also position i in the last list.
    bool sameAsLast = m_lastRelations.size() == count;
    size_t old = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const Relation *relation = m_relationOrder[size_t(i)];
        RelationEntry *entry = nullptr;
        if (aligned) {
            entry = &m_relations[size_t(i)];
        } else {
            entry = freshEntry(m_relations, old, rebuilt, relation->uniqueID());
        }
        const quint64 type = static_cast<quint64>(relation->typeOfRelation());
        const double lag = relation->connectionTimeBuffer();
        // These four fields stand for the whole record, so a further field in the relation's
        // record would have to be compared here as well. The lag is compared by its bits, as a NaN
        // would otherwise force a new record each time.
        if (!entry->record || entry->from != relation->from()
            || entry->to != relation->to() || entry->type != type || !sameBits(entry->lag, lag)) {
            entry->record = RelationSerializingFactory::initWithRelation(*relation, document);
            m_bytesMade += entry->record ? entry->record->heapBytes() : 0;
            entry->from = relation->from();
            entry->to = relation->to();
            entry->type = type;
            entry->lag = lag;
        }
        if (sameAsLast && m_lastRelations.at(i) != entry->record) {
            sameAsLast = false;
            records.reserve(count);
            records.append(m_lastRelations.mid(0, i));
        }
        if (!sameAsLast)
            records.append(entry->record);
    }
    if (!aligned)
        m_relations = std::move(rebuilt);
    if (sameAsLast)
        return m_lastRelations;
    m_bytesMade += containerBlockBytes<std::shared_ptr<RelationSerializingFactory>>(records.capacity());
    m_lastRelations = records;
    return records;
}

namespace {

// Numbers bit for bit, as their archived bytes would tell them apart.
bool sameValue(const ArchiveValue &a, const ArchiveValue &b)
{
    // The kinds must match as well: a float and a double of the same value are different, while
    // two NaNs of the same pattern are equal.
    if (a.kind() == ArchiveValue::Kind::Double || a.kind() == ArchiveValue::Kind::Float)
        return b.kind() == a.kind() && std::bit_cast<quint64>(a.toDouble()) == std::bit_cast<quint64>(b.toDouble());
    return a == b;
}

// Declared ahead because it and sameItems call each other for nested lists.
bool sameDeepValue(const ArchiveValue &a, const ArchiveValue &b);

// Compares by position, so the same items in another order count as different.
bool sameItems(const QList<ArchiveValue> &a, const QList<ArchiveValue> &b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!sameDeepValue(a.at(i), b.at(i)))
            return false;
    }
    return true;
}

bool sameTimeInterval(const TimeIntervalCoder &a, const TimeIntervalCoder &b)
{
    return sameDeepValue(a.beginning(), b.beginning()) && sameDeepValue(a.end(), b.end());
}

// Archives both sides in full, which is costly, so it serves as the last resort for records
// without a comparison of their own.
bool sameArchivedRecord(const KeyedArchivable &a, const KeyedArchivable &b)
{
    return KeyedArchiver::archivedDataWithRootObject(a) == KeyedArchiver::archivedDataWithRootObject(b);
}

// Lists and records by their content: a record built anew from an unchanged calendar holds new
// interval records equal to the old ones. The intervals (the bulk of a calendar) compare field by
// field; any other record by its archived bytes.
bool sameDeepValue(const ArchiveValue &a, const ArchiveValue &b)
{
    if (a.kind() != b.kind())
        return false;
    switch (a.kind()) {
    case ArchiveValue::Kind::List:
    case ArchiveValue::Kind::Set:
        // Sets go by the order of their lists too. A mere difference in order costs a new record
        // but does not keep an outdated one.
        return sameItems(a.toList(), b.toList());
    case ArchiveValue::Kind::Dictionary:
        return sameItems(a.dictionaryKeys(), b.dictionaryKeys()) && sameItems(a.dictionaryValues(), b.dictionaryValues());
    case ArchiveValue::Kind::Object: {
        const std::shared_ptr<KeyedArchivable> x = a.toObject();
        const std::shared_ptr<KeyedArchivable> y = b.toObject();
        // Covers both the same object and two missing ones, so a null below means that exactly one
        // side is missing.
        if (x == y)
            return true;
        if (!x || !y || x->archiveClassName() != y->archiveClassName())
            return false;
        const auto *intervalX = dynamic_cast<const TimeIntervalCoder *>(x.get());
        const auto *intervalY = dynamic_cast<const TimeIntervalCoder *>(y.get());
        if (intervalX && intervalY)
            return sameTimeInterval(*intervalX, *intervalY);
        return sameArchivedRecord(*x, *y);
    }
    default:
        return sameValue(a, b);
    }
}

// The overload is picked at compile time from the pointer's declared type. A field added to the
// calendar's record must be added here, or its change would go unnoticed and the old record would
// be kept.
bool sameRecordContent(const CalendarSerializingFactory &a, const CalendarSerializingFactory &b)
{
    return sameDeepValue(a.workingPlanCalendarKeys(), b.workingPlanCalendarKeys())
        && sameDeepValue(a.workingPlanCalendarValues(), b.workingPlanCalendarValues())
        && sameDeepValue(a.workDayExceptionsKeys(), b.workDayExceptionsKeys())
        && sameDeepValue(a.workDayExceptionsValues(), b.workDayExceptionsValues())
        && sameDeepValue(a.restDays(), b.restDays()) && sameDeepValue(a.isBaseCalendar(), b.isBaseCalendar())
        && sameDeepValue(a.title(), b.title()) && sameDeepValue(a.baseCalendarID(), b.baseCalendarID())
        && sameDeepValue(a.uniqueID(), b.uniqueID());
}

bool sameRecordContent(const Color &a, const Color &b)
{
    return sameDeepValue(a.red(), b.red()) && sameDeepValue(a.green(), b.green())
        && sameDeepValue(a.blue(), b.blue()) && sameDeepValue(a.alpha(), b.alpha());
}

// Taken for record types without a closer overload of their own above.
bool sameRecordContent(const KeyedArchivable &a, const KeyedArchivable &b)
{
    return sameArchivedRecord(a, b);
}

// Each edit's snapshot compares every resource's calendar and colour with the memo's: field by
// field, without archiving either side.
template<class Record>
bool sameNestedRecord(const std::shared_ptr<Record> &a, const std::shared_ptr<Record> &b)
{
    // Two missing records are equal; one missing is a difference.
    if (!a || !b)
        return !a && !b;
    return a == b || sameRecordContent(*a, *b);
}

// Key by key what the two records would archive; the long lists (the tasks) compare without being
// archived first.
bool sameResourceRecord(const ResourceSerializingFactory &a, const ResourceSerializingFactory &b)
{
    // Sharing hangs on this list being complete: a key left out could change without the memo
    // giving up its old record. The plain values come first, so most differences end the
    // comparison before the nested records are looked at.
    return sameValue(a.typeR(), b.typeR()) && sameValue(a.uniqueID(), b.uniqueID()) && sameValue(a.title(), b.title())
        && sameValue(a.costToUse(), b.costToUse()) && sameValue(a.costPerHour(), b.costPerHour())
        && sameValue(a.totalCost(), b.totalCost()) && sameValue(a.totalUses(), b.totalUses())
        && sameValue(a.productivity(), b.productivity()) && sameValue(a.attachments(), b.attachments())
        && sameValue(a.notes(), b.notes()) && sameValue(a.tasks(), b.tasks())
        && sameValue(a.totalHours(), b.totalHours()) && sameValue(a.unit(), b.unit())
        && sameValue(a.emails(), b.emails()) && sameValue(a.addresses(), b.addresses())
        && sameValue(a.phoneNumbers(), b.phoneNumbers()) && sameValue(a.calendarID(), b.calendarID())
        && sameNestedRecord(a.calendar(), b.calendar()) && sameNestedRecord(a.color(), b.color())
        && sameNestedRecord(a.periodsForVisualDiagram(), b.periodsForVisualDiagram());
}

} // namespace

// Unlike the tasks, each resource is turned into a record on every call and then compared with the
// memo's. What is saved is memory, since an equal new record is thrown away and the old one
// shared.
QList<std::shared_ptr<ResourceSerializingFactory>> SharedRecordMemo::resourceRecords(const Project &project,
                                                                                   VLDocument *document)
{
    bindTo(document);
    std::vector<std::pair<qint64, const ResourceProtocolGSME *>> resources;
    resources.reserve(project.resources().size());
    for (const auto &[id, resource] : project.resources())
        resources.emplace_back(id, resource.get());
    // Sorting by identifier gives the list the same order in each snapshot, whatever order the
    // project's container is walked in.
    std::sort(resources.begin(), resources.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<std::shared_ptr<ResourceSerializingFactory>> records;
    records.reserve(qsizetype(resources.size()));
    std::unordered_map<qint64, std::shared_ptr<ResourceSerializingFactory>> kept;
    for (const auto &[id, resource] : resources) {
        std::shared_ptr<ResourceSerializingFactory> record =
            ResourceSerializingFactory::initWithAnyResource(*resource, document, false);
        // A resource that yields no record is left out of both the list and the memo.
        if (!record)
            continue;
        const auto found = m_resources.find(id);
        // Just records that are really kept anew count towards the bytes made.
        if (found != m_resources.end() && sameResourceRecord(*found->second, *record))
            record = found->second;
        else
            m_bytesMade += record->heapBytes();
        records.append(record);
        kept.emplace(id, std::move(record));
    }
    // Replaces the memo with what this call met, so records of resources no longer in the project
    // are let go.
    m_resources = std::move(kept);
    m_bytesMade += containerBlockBytes<std::shared_ptr<ResourceSerializingFactory>>(records.capacity());
    return records;
}

namespace {

// Decides whether the memo's conflict record may stand in for a new one, so each archived field of
// a conflict has to appear here.
bool sameConflictRecord(const ConflictSerializingFactory &a, const ConflictSerializingFactory &b)
{
    return a.type() == b.type() && a.uniqueID() == b.uniqueID() && a.conflictSort() == b.conflictSort()
        && a.guilty() == b.guilty() && a.victim() == b.victim()
        && a.conflictDescriptionForGuilty() == b.conflictDescriptionForGuilty()
        && a.conflictDescriptionForVictim() == b.conflictDescriptionForVictim()
        && a.resolvesForGuilty() == b.resolvesForGuilty() && a.resolvesForVictim() == b.resolvesForVictim();
}

} // namespace

// The same scheme as for resources: build, compare, and keep the old record when equal. The
// records are made from the conflict alone, without a document.
QList<std::shared_ptr<ConflictSerializingFactory>> SharedRecordMemo::conflictRecords(const Project &project)
{
    std::vector<std::pair<qint64, const ConflictProtocol *>> conflicts;
    conflicts.reserve(project.conflicts().size());
    for (const auto &[id, conflict] : project.conflicts())
        conflicts.emplace_back(id, conflict.get());
    std::sort(conflicts.begin(), conflicts.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    QList<std::shared_ptr<ConflictSerializingFactory>> records;
    records.reserve(qsizetype(conflicts.size()));
    std::unordered_map<qint64, std::shared_ptr<ConflictSerializingFactory>> kept;
    for (const auto &[id, conflict] : conflicts) {
        std::shared_ptr<ConflictSerializingFactory> record = ConflictSerializingFactory::initWithAnyConflict(*conflict);
        if (!record)
            continue;
        const auto found = m_conflicts.find(id);
        if (found != m_conflicts.end() && sameConflictRecord(*found->second, *record))
            record = found->second;
        else
            m_bytesMade += record->heapBytes();
        records.append(record);
        kept.emplace(id, std::move(record));
    }
    m_conflicts = std::move(kept);
    // The list itself is made afresh on each call, so its memory is counted even when every record
    // in it is shared.
    m_bytesMade += containerBlockBytes<std::shared_ptr<ConflictSerializingFactory>>(records.capacity());
    return records;
}
