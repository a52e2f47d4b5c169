// Archiving and unarchiving 10,000 records of about thirty keys each, shaped like task records (numbers
// of every kind, dates, strings, identifier lists and three nested colour records), to and from bytes.
#include <benchmark/benchmark.h>

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

namespace {

// Sets how many records are built. The unarchiving benchmark also checks its result against this
// count, and both benchmarks divide by it for bytesPerRecord.
constexpr int kRecordCount = 10000;

// Small nested record of four floats. Each task holds three of them, so one archive carries 30,000
// colour objects besides the 10,000 tasks.
class ColorSample : public KeyedArchivable
{
public:
    // benchRegistry() registers the class under this same text, which is not the C++ class name.
    // Change both together.
    QString archiveClassName() const override { return QStringLiteral("Color"); }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeFloat(red, QStringLiteral("red"));
        coder.encodeFloat(green, QStringLiteral("green"));
        coder.encodeFloat(blue, QStringLiteral("blue"));
        coder.encodeFloat(alpha, QStringLiteral("alpha"));
    }
    void initWithCoder(KeyedUnarchiver &coder) override
    {
        red = coder.decodeFloatForKey(QStringLiteral("red"));
        green = coder.decodeFloatForKey(QStringLiteral("green"));
        blue = coder.decodeFloatForKey(QStringLiteral("blue"));
        alpha = coder.decodeFloatForKey(QStringLiteral("alpha"));
    }
    // These defaults give opaque black. initWithCoder() assigns all four, so they only show in
    // colours that makeProject() creates and does not fill in.
    float red = 0, green = 0, blue = 0, alpha = 1;
};

// Writes and reads each field by key, so a key has to be spelled alike in encodeWithCoder() and
// initWithCoder(). That includes conflictes, curentPosition, compliteColor and comlited, which
// differ from their member names: changing one side alone would separate the field from its stored
// value.
class TaskSample : public KeyedArchivable
{
public:
    QString archiveClassName() const override { return QStringLiteral("TaskSample"); }

    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        coder.encodeInt64(type, QStringLiteral("type"));
        coder.encodeInt64(uniqueID, QStringLiteral("uniqueID"));
        coder.encodeString(title, QStringLiteral("title"));
        coder.encodeDate(startDate, QStringLiteral("startDate"));
        coder.encodeObject(ArchiveValue::fromInt64List(conflicts), QStringLiteral("conflictes"));
        coder.encodeInt64(currentPosition, QStringLiteral("curentPosition"));
        coder.encodeDouble(taskCost, QStringLiteral("taskCost"));
        coder.encodeDouble(totalTaskCost, QStringLiteral("totalTaskCost"));
        coder.encodeInt64(father, QStringLiteral("father"));
        coder.encodeInt64(priority, QStringLiteral("priority"));
        coder.encodeString(notes, QStringLiteral("notes"));
        coder.encodeDouble(resourcesCost, QStringLiteral("resourcesCost"));
        coder.encodeObject(ArchiveValue::fromInt64List(resourcesKeys), QStringLiteral("resourcesKeys"));
        QList<ArchiveValue> units;
        for (const double value : resourcesValues)
            units.append(ArchiveValue::fromDouble(value));
        coder.encodeList(units, QStringLiteral("resourcesValues"));
        coder.encodeObject(ArchiveValue::fromInt64List(relations), QStringLiteral("relations"));
        coder.encodeBool(isStartDateConstant, QStringLiteral("isStartDateConstant"));
        coder.encodeInt64(fixedTaskType, QStringLiteral("fixedTaskType"));
        coder.encodeObject(color, QStringLiteral("color"));
        coder.encodeObject(borderColor, QStringLiteral("borderColor"));
        coder.encodeObject(completeColor, QStringLiteral("compliteColor"));
        coder.encodeInt64(direction, QStringLiteral("direction"));
        coder.encodeFloat(completed, QStringLiteral("comlited"));
        coder.encodeString(wbs, QStringLiteral("WBSString"));
        coder.encodeDate(endDate, QStringLiteral("endDate"));
        coder.encodeDouble(duration, QStringLiteral("duration"));
        coder.encodeDouble(effort, QStringLiteral("effort"));
        coder.encodeDouble(effortDone, QStringLiteral("effortDone"));
        coder.encodeBool(isEndDateConstant, QStringLiteral("isEndDateConstant"));
        coder.encodeUInt64(outlineLevel, QStringLiteral("outlineLevel"));
        coder.encodeBool(collapsed, QStringLiteral("collapsedInUI"));
    }

    void initWithCoder(KeyedUnarchiver &coder) override
    {
        // The integers from type to fixedTaskType are written with encodeInt64() but read through
        // the 32-bit call, so their values have to fit 32 bits. The samples range from -1 to 9999.
        // Only direction and outlineLevel are read back with 64-bit calls.
        type = coder.decodeInt32ForKey(QStringLiteral("type"));
        uniqueID = coder.decodeInt32ForKey(QStringLiteral("uniqueID"));
        title = coder.decodeStringForKey(QStringLiteral("title"));
        startDate = coder.decodeDateForKey(QStringLiteral("startDate"));
        conflicts = coder.decodeInt64ListForKey(QStringLiteral("conflictes"));
        currentPosition = coder.decodeInt32ForKey(QStringLiteral("curentPosition"));
        taskCost = coder.decodeDoubleForKey(QStringLiteral("taskCost"));
        totalTaskCost = coder.decodeDoubleForKey(QStringLiteral("totalTaskCost"));
        father = coder.decodeInt32ForKey(QStringLiteral("father"));
        priority = coder.decodeInt32ForKey(QStringLiteral("priority"));
        notes = coder.decodeStringForKey(QStringLiteral("notes"));
        resourcesCost = coder.decodeDoubleForKey(QStringLiteral("resourcesCost"));
        resourcesKeys = coder.decodeInt64ListForKey(QStringLiteral("resourcesKeys"));
        // The loop below appends, so without this a second decode into the same object would add
        // to the old values. The other fields are plainly assigned.
        resourcesValues.clear();
        for (const ArchiveValue &value : coder.decodeListForKey(QStringLiteral("resourcesValues")))
            resourcesValues.append(value.toDouble());
        relations = coder.decodeInt64ListForKey(QStringLiteral("relations"));
        isStartDateConstant = coder.decodeBoolForKey(QStringLiteral("isStartDateConstant"));
        fixedTaskType = coder.decodeInt32ForKey(QStringLiteral("fixedTaskType"));
        color = coder.decodeObjectOfClassForKey<ColorSample>(QStringLiteral("color"));
        borderColor = coder.decodeObjectOfClassForKey<ColorSample>(QStringLiteral("borderColor"));
        completeColor = coder.decodeObjectOfClassForKey<ColorSample>(QStringLiteral("compliteColor"));
        direction = coder.decodeInt64ForKey(QStringLiteral("direction"));
        completed = coder.decodeFloatForKey(QStringLiteral("comlited"));
        wbs = coder.decodeStringForKey(QStringLiteral("WBSString"));
        endDate = coder.decodeDateForKey(QStringLiteral("endDate"));
        duration = coder.decodeDoubleForKey(QStringLiteral("duration"));
        effort = coder.decodeDoubleForKey(QStringLiteral("effort"));
        effortDone = coder.decodeDoubleForKey(QStringLiteral("effortDone"));
        isEndDateConstant = coder.decodeBoolForKey(QStringLiteral("isEndDateConstant"));
        outlineLevel = coder.decodeUInt64ForKey(QStringLiteral("outlineLevel"));
        collapsed = coder.decodeBoolForKey(QStringLiteral("collapsedInUI"));
    }

    // makeProject() leaves type, priority, fixedTaskType and direction at these defaults, so every
    // record carries the same values for them. A father of -1 marks a record without a parent.
    qint64 type = 2, uniqueID = 0, currentPosition = 0, father = -1, priority = 500, fixedTaskType = 0, direction = 0;
    quint64 outlineLevel = 0;
    QString title, notes, wbs;
    OptionalDate startDate, endDate;
    QList<qint64> conflicts, resourcesKeys, relations;
    QList<double> resourcesValues;
    double taskCost = 0, totalTaskCost = 0, resourcesCost = 0, duration = 0, effort = 0, effortDone = 0;
    float completed = 0;
    bool isStartDateConstant = false, isEndDateConstant = false, collapsed = false;
    // Null until makeProject() or initWithCoder() fills them in.
    std::shared_ptr<ColorSample> color, borderColor, completeColor;
};

// Root object of the archive. It holds nothing but the task list, stored under one key, so nearly
// all the measured work lies in the tasks and their colours.
class ProjectSample : public KeyedArchivable
{
public:
    QString archiveClassName() const override { return QStringLiteral("ProjectSample"); }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        QList<ArchiveValue> records;
        records.reserve(tasks.size());
        for (const auto &task : tasks)
            records.append(ArchiveValue::fromObject(task));
        coder.encodeList(records, QStringLiteral("tasks"));
    }
    void initWithCoder(KeyedUnarchiver &coder) override
    {
        // Replaces the whole list, naming TaskSample as the element class, so the result needs no
        // cast.
        tasks = coder.decodeObjectListOfClassForKey<TaskSample>(QStringLiteral("tasks"));
    }
    QList<std::shared_ptr<TaskSample>> tasks;
};

// Derives every varying field from the index and uses neither clock nor random numbers, so both
// benchmarks and repeated runs work on equal content.
std::shared_ptr<ProjectSample> makeProject()
{
    auto project = std::make_shared<ProjectSample>();
    for (int i = 0; i < kRecordCount; ++i) {
        auto task = std::make_shared<TaskSample>();
        task->uniqueID = i;
        task->currentPosition = i;
        // Groups the records in tens under the first of each group: record 27 gets father 20,
        // while record 20 itself gets -1. The outline level below follows the same test, 0 for the
        // head and 1 for the other nine.
        task->father = i % 10 == 0 ? -1 : i - i % 10;
        task->title = QStringLiteral("Task %1").arg(i);
        // One record in seven has a note and the others a null string, so both cases pass through
        // the archiver.
        task->notes = i % 7 == 0 ? QStringLiteral("Check with the supplier before ordering.") : QString();
        // Group number and place in the group, both counted from 1: record 27 becomes 3.8 and its
        // father, record 20, becomes 3.1.
        task->wbs = QStringLiteral("%1.%2").arg(i / 10 + 1).arg(i % 10 + 1);
        // Starts lie one hour apart and each task lasts eight hours (28,800 seconds). Record 3
        // starts 10,800 seconds after the base and ends 39,600 seconds after it.
        task->startDate = Date(788918400.0 + i * 3600.0);
        task->endDate = Date(788918400.0 + i * 3600.0 + 28800.0);
        task->duration = 28800.0;
        // Cycles through 28,800, 57,600 and 86,400 seconds. A quarter of it counts as done, so
        // record 1 has 14,400.
        task->effort = 28800.0 * (1 + i % 3);
        task->effortDone = task->effort * 0.25;
        task->taskCost = i * 1.5;
        task->totalTaskCost = i * 2.5;
        task->resourcesCost = i;
        // Runs from 0 to 100 inclusive and then starts again: record 100 gets 100 and record 101
        // gets 0.
        task->completed = static_cast<float>(i % 101);
        // Two keys five apart, to go with the two values on the next line: record 7 gets 2 and 7.
        task->resourcesKeys = {i % 5, i % 5 + 5};
        task->resourcesValues = {100.0, 50.0};
        task->relations = {i, i + 1};
        // Only every fiftieth record has a conflict, record 150 for instance listing 3. The rest
        // archive an empty list.
        task->conflicts = i % 50 == 0 ? QList<qint64>{i / 50} : QList<qint64>{};
        task->outlineLevel = i % 10 == 0 ? 0 : 1;
        task->color = std::make_shared<ColorSample>();
        // The remainder runs from 0 to 16, so dividing by 16 covers 0 to 1 with both ends: record
        // 8 gets 0.5 and record 16 gets 1.
        task->color->red = (i % 17) / 16.0f;
        task->color->green = 0.4f;
        task->color->blue = 0.6f;
        // Keeps the default colour but is still a new object for each task, so no colour instance
        // is shared between records.
        task->borderColor = std::make_shared<ColorSample>();
        task->completeColor = std::make_shared<ColorSample>();
        task->completeColor->green = 0.8f;
        project->tasks.append(task);
    }
    return project;
}

// Tells the unarchiver which class to create for a stored class name. Each name repeats what that
// class returns from archiveClassName(), so a new nested class needs an entry here too.
KeyedClassRegistry benchRegistry()
{
    KeyedClassRegistry registry;
    registry.registerClass<ColorSample>(QStringLiteral("Color"));
    registry.registerClass<TaskSample>(QStringLiteral("TaskSample"));
    registry.registerClass<ProjectSample>(QStringLiteral("ProjectSample"));
    return registry;
}

// The project is built before the loop, so only archiving is timed, together with freeing each
// iteration's bytes.
void BM_ArchiveRecords(benchmark::State &state)
{
    const auto project = makeProject();
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(*project);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.counters["records"] = kRecordCount;
    // The last iteration's size, spread over the records. The cast keeps the fraction that integer
    // division would drop.
    state.counters["bytesPerRecord"] = static_cast<double>(size) / kRecordCount;
}

void BM_UnarchiveRecords(benchmark::State &state)
{
    // The temporary project lives until the end of this statement, long enough for the archiver to
    // read it. The loop then needs only the bytes.
    const QByteArray bytes = KeyedArchiver::archivedDataWithRootObject(*makeProject());
    const KeyedClassRegistry registry = benchRegistry();
    for (auto _ : state) {
        QString error;
        // The decoded project is destroyed at the end of each iteration, so the time covers
        // freeing the object tree as well as building it.
        const auto project = KeyedUnarchiver::unarchivedRootObjectOfClass<ProjectSample>(bytes, registry, &error);
        // A null result or a wrong task count ends the run as an error, so a failed decode is not
        // reported as a fast one. The loop has to be left by hand after SkipWithError().
        if (!project || project->tasks.size() != kRecordCount) {
            state.SkipWithError(qPrintable(error));
            break;
        }
        benchmark::DoNotOptimize(project.get());
    }
    state.counters["records"] = kRecordCount;
    state.counters["bytesPerRecord"] = static_cast<double>(bytes.size()) / kRecordCount;
}

} // namespace

// Five repetitions are run, but only their aggregates, such as mean and median, are printed.
BENCHMARK(BM_ArchiveRecords)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_UnarchiveRecords)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
