// Importing a long plan from an interchange file: a chain of tasks of one working day each, every
// seventh task also linked to the one seven before it, 100 resources, one assignment per task. At
// 10,000 tasks the file is about 13 MB and the plan runs from 2024 to 2062. The 1,000-task run beside
// it shows how the import grows; a 10,000-task plan of quarter days shows the same count within a
// decade.
// Run: ./build/bench/msxml_import_bench --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
// The file is written to disk and read back as the program opens it, so that the bytes are held only
// while they are read. Peak memory of one import alone (the "peak_MB" counter is the process's peak so
// far):
//   /usr/bin/time -v ./build/bench/msxml_import_bench --benchmark_filter='Import/10000/1/'

#include <benchmark/benchmark.h>

#include "document/VLDocument.h"
#include "model/Project.h"
#include "msxml/MSPConversion.h"
#include "msxml/MSPDateTime.h"
#include "msxml/XMLProjectDocument.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <functional>

#include <string>

namespace {

constexpr int kResources = 100;

// The working days from 1 January 2024, Monday to Friday.
QList<QDate> workingDays(int count)
{
    QList<QDate> days;
    days.reserve(count);
    for (QDate day(2024, 1, 1); days.size() < count; day = day.addDays(1)) {
        if (day.dayOfWeek() <= 5)
            days.append(day);
    }
    return days;
}

QByteArray dateText(const QDate &day, const char *time)
{
    return day.toString(Qt::ISODate).toLatin1() + 'T' + time;
}

// The fields a planning tool writes for every task, so that the file has the size of a real one.
const QByteArray kTaskFields =
    "<Type>0</Type><IsNull>0</IsNull><Priority>500</Priority>"
    "<DurationFormat>7</DurationFormat><EffortDriven>1</EffortDriven><Milestone>0</Milestone>"
    "<Summary>0</Summary><Critical>1</Critical><FreeSlack>0</FreeSlack><TotalSlack>0</TotalSlack><FixedCost>0</FixedCost>"
    "<PercentComplete>0</PercentComplete><Cost>320</Cost><ActualDuration>PT0H0M0S</ActualDuration>"
    "<ActualWork>PT0H0M0S</ActualWork>"
    "<ConstraintType>0</ConstraintType><CalendarUID>-1</CalendarUID><LevelAssignments>1</LevelAssignments>"
    "<LevelingCanSplit>1</LevelingCanSplit><IgnoreResourceCalendar>0</IgnoreResourceCalendar>"
    "<EarnedValueMethod>0</EarnedValueMethod>";

// A task's place in its working day: one task a day, or four of two hours each.
struct Slot
{
    const char *start;
    const char *finish;
};
const Slot kWholeDay[] = {{"08:00:00", "17:00:00"}};
const Slot kQuarterDays[] = {{"08:00:00", "10:00:00"}, {"10:00:00", "12:00:00"}, {"13:00:00", "15:00:00"}, {"15:00:00", "17:00:00"}};

QByteArray generatedFile(int tasks, int perDay)
{
    const QList<QDate> days = workingDays((tasks + perDay - 1) / perDay);
    const Slot *places = perDay == 4 ? kQuarterDays : kWholeDay;
    const QByteArray duration = perDay == 4 ? "PT2H0M0S" : "PT8H0M0S";
    QByteArray xml;
    xml.reserve(qsizetype(tasks) * 1400 + 65536);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
           "<SaveVersion>14</SaveVersion><Title>Long plan</Title><ScheduleFromStart>1</ScheduleFromStart>"
           "<StartDate>2024-01-01T08:00:00</StartDate><FinishDate>"
        + dateText(days.last(), "17:00:00")
        + "</FinishDate><CalendarUID>1</CalendarUID>\n<Calendars><Calendar><UID>1</UID><Name>Standard</Name>"
          "<IsBaseCalendar>1</IsBaseCalendar><BaseCalendarUID>-1</BaseCalendarUID><WeekDays>"
          "<WeekDay><DayType>1</DayType><DayWorking>0</DayWorking></WeekDay>";
    for (int day = 2; day <= 6; ++day)
        xml += "<WeekDay><DayType>" + QByteArray::number(day)
               + "</DayType><DayWorking>1</DayWorking><WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime>"
                 "<ToTime>12:00:00</ToTime></WorkingTime><WorkingTime><FromTime>13:00:00</FromTime>"
                 "<ToTime>17:00:00</ToTime></WorkingTime></WorkingTimes></WeekDay>";
    xml += "<WeekDay><DayType>7</DayType><DayWorking>0</DayWorking></WeekDay></WeekDays></Calendar></Calendars>\n<Tasks>\n"
           "<Task><UID>0</UID><ID>0</ID><Name>Long plan</Name><Summary>1</Summary><OutlineLevel>0</OutlineLevel></Task>\n";
    for (int uid = 1; uid <= tasks; ++uid) {
        const QDate &day = days[(uid - 1) / perDay];
        const Slot &slot = places[(uid - 1) % perDay];
        xml += "<Task><UID>" + QByteArray::number(uid) + "</UID><ID>" + QByteArray::number(uid) + "</ID><Name>Task "
               + QByteArray::number(uid) + "</Name><WBS>" + QByteArray::number(uid) + "</WBS><OutlineNumber>"
               + QByteArray::number(uid) + "</OutlineNumber><OutlineLevel>1</OutlineLevel><Start>" + dateText(day, slot.start)
               + "</Start><Finish>" + dateText(day, slot.finish) + "</Finish><Duration>" + duration + "</Duration><Work>"
               + duration + "</Work><RemainingDuration>" + duration + "</RemainingDuration><RemainingWork>" + duration
               + "</RemainingWork>" + kTaskFields + "<EarlyStart>" + dateText(day, slot.start) + "</EarlyStart><EarlyFinish>"
               + dateText(day, slot.finish) + "</EarlyFinish>";
        if (uid > 1)
            xml += "<PredecessorLink><PredecessorUID>" + QByteArray::number(uid - 1)
                   + "</PredecessorUID><Type>1</Type><CrossProject>0</CrossProject><LinkLag>0</LinkLag>"
                     "<LagFormat>7</LagFormat></PredecessorLink>";
        if (uid > 7 && uid % 7 == 0)
            xml += "<PredecessorLink><PredecessorUID>" + QByteArray::number(uid - 7)
                   + "</PredecessorUID><Type>3</Type><CrossProject>0</CrossProject><LinkLag>0</LinkLag>"
                     "<LagFormat>7</LagFormat></PredecessorLink>";
        xml += "</Task>\n";
    }
    xml += "</Tasks>\n<Resources>\n<Resource><UID>0</UID><ID>0</ID><Type>1</Type><IsNull>0</IsNull></Resource>\n";
    for (int uid = 1; uid <= kResources; ++uid)
        xml += "<Resource><UID>" + QByteArray::number(uid) + "</UID><ID>" + QByteArray::number(uid) + "</ID><Name>Person "
               + QByteArray::number(uid) + "</Name><Type>1</Type><IsNull>0</IsNull><MaxUnits>1.00</MaxUnits>"
               + "<StandardRate>40</StandardRate><CostPerUse>0</CostPerUse><CalendarUID>1</CalendarUID></Resource>\n";
    xml += "</Resources>\n<Assignments>\n";
    for (int uid = 1; uid <= tasks; ++uid) {
        const QDate &day = days[(uid - 1) / perDay];
        const Slot &slot = places[(uid - 1) % perDay];
        xml += "<Assignment><UID>" + QByteArray::number(uid) + "</UID><TaskUID>" + QByteArray::number(uid)
               + "</TaskUID><ResourceUID>" + QByteArray::number(uid % kResources + 1)
               + "</ResourceUID><Start>" + dateText(day, slot.start) + "</Start><Finish>" + dateText(day, slot.finish)
               + "</Finish><Units>1</Units><Work>" + duration + "</Work></Assignment>\n";
    }
    xml += "</Assignments>\n</Project>\n";
    return xml;
}

// The generated file's path; empty when it cannot be written.
QString file(int tasks, int perDay)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plan-%1-%2.xml").arg(tasks).arg(perDay));
    if (!QFileInfo::exists(path)) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(generatedFile(tasks, perDay)) < 0)
            return {};
    }
    return path;
}

double peakMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Reading the file and building the document's project from it; the last task must end where the file
// says.
void Import(benchmark::State &state)
{
    const int tasks = int(state.range(0));
    const int perDay = int(state.range(1));
    const QString path = file(tasks, perDay);
    if (path.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    const QDate lastDay = workingDays((tasks + perDay - 1) / perDay).last();
    for (auto _ : state) {
        auto document = std::make_unique<VLDocument>();
        QString error;
        if (!mspconvert::importFile(path, document.get(), nullptr, &error)) {
            static std::string message;
            message = ("the import failed: " + error).toStdString();
            state.SkipWithError(message.c_str());
            break;
        }
        const TaskProtocolMTG *last = document->project()->taskFromID(tasks);
        if (document->project()->allTasks().size() != size_t(tasks) || !last || !last->endDate()
            || last->endDate()->toQDateTime().date() != lastDay) {
            state.SkipWithError("the plan does not end where the file says");
            break;
        }
        state.PauseTiming(); // the document's teardown is not the import's
        document.reset();
        state.ResumeTiming();
    }
    state.counters["file_MB"] = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    state.counters["peak_MB"] = peakMegabytes();
}

// The path of a file of generated bytes, written once per run; empty when it cannot be written.
QString writtenFile(const QString &name, const std::function<QByteArray()> &bytes)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    if (!QFileInfo::exists(path)) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes()) < 0)
            return {};
    }
    return path;
}

// An outline nested `levels` + 1 deep: each level a summary holding one half-done task of a day and the
// next level's summary.
QByteArray deepOutlineFile(int levels)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
                     "<SaveVersion>14</SaveVersion><Title>Deep outline</Title><ScheduleFromStart>1</ScheduleFromStart>"
                     "<StartDate>2024-01-01T08:00:00</StartDate>\n<Tasks>\n";
    int uid = 0;
    for (int level = 1; level <= levels; ++level) {
        QByteArray number = QByteArray::number(++uid);
        xml += "<Task><UID>" + number + "</UID><ID>" + number + "</ID><Name>Level "
               + QByteArray::number(level) + "</Name><OutlineLevel>" + QByteArray::number(level)
               + "</OutlineLevel><Summary>1</Summary></Task>\n";
        number = QByteArray::number(++uid);
        xml += "<Task><UID>" + number + "</UID><ID>" + number + "</ID><Name>Work "
               + QByteArray::number(level) + "</Name><OutlineLevel>" + QByteArray::number(level + 1)
               + "</OutlineLevel><Summary>0</Summary><Start>2024-01-01T08:00:00</Start><Duration>PT8H0M0S</Duration>"
                 "<Work>PT8H0M0S</Work><PercentComplete>50</PercentComplete></Task>\n";
    }
    xml += "</Tasks>\n</Project>\n";
    return xml;
}

// Importing an outline nested deep: each summary's roll-up is made once, after its children.
void ImportDeepOutline(benchmark::State &state)
{
    const int levels = int(state.range(0));
    const QString path = writtenFile(QStringLiteral("deep-%1.xml").arg(levels), [levels] { return deepOutlineFile(levels); });
    if (path.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    for (auto _ : state) {
        auto document = std::make_unique<VLDocument>();
        QString error;
        if (!mspconvert::importFile(path, document.get(), nullptr, &error)) {
            state.SkipWithError("the import failed");
            break;
        }
        if (document->project()->allTasks().size() != size_t(2 * levels)) {
            state.SkipWithError("the outline lost tasks");
            break;
        }
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
// 999 summaries nest their last task 1,000 levels down, the deepest a file may go.
BENCHMARK(ImportDeepOutline)->Arg(125)->Arg(250)->Arg(500)->Arg(999)->Unit(benchmark::kMillisecond)->Iterations(1);

// One chain of day-long tasks, each after the one before it; `closed` has the first task follow the last
// too, so that the chain's last link would close a loop and is left out.
QByteArray chainFile(int tasks, bool closed)
{
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
                     "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
                     "<SaveVersion>14</SaveVersion><Title>Chain</Title><ScheduleFromStart>1</ScheduleFromStart>"
                     "<StartDate>2024-01-01T08:00:00</StartDate>\n<Tasks>\n";
    xml.reserve(qsizetype(tasks) * 400 + 4096);
    auto link = [](int from) {
        return "<PredecessorLink><PredecessorUID>" + QByteArray::number(from)
               + "</PredecessorUID><Type>1</Type><LinkLag>0</LinkLag><LagFormat>7</LagFormat></PredecessorLink>";
    };
    for (int uid = 1; uid <= tasks; ++uid) {
        const QByteArray number = QByteArray::number(uid);
        xml += "<Task><UID>" + number + "</UID><ID>" + number + "</ID><Name>Task " + number
               + "</Name><OutlineLevel>1</OutlineLevel><Summary>0</Summary><Start>2024-01-01T08:00:00</Start>"
                 "<Duration>PT8H0M0S</Duration><Work>PT8H0M0S</Work>";
        if (uid > 1)
            xml += link(uid - 1);
        else if (closed)
            xml += link(tasks);
        xml += "</Task>\n";
    }
    xml += "</Tasks>\n</Project>\n";
    return xml;
}

// Importing a chain whose links close a loop, beside the same chain open: the closed one has its links
// checked one by one, and one is left out.
void ImportChain(benchmark::State &state)
{
    const int tasks = int(state.range(0));
    const bool closed = state.range(1) != 0;
    const QString path = writtenFile(QStringLiteral("chain-%1-%2.xml").arg(tasks).arg(int(closed)),
                                     [tasks, closed] { return chainFile(tasks, closed); });
    if (path.isEmpty()) {
        state.SkipWithError("the file could not be written");
        return;
    }
    for (auto _ : state) {
        auto document = std::make_unique<VLDocument>();
        QString error;
        if (!mspconvert::importFile(path, document.get(), nullptr, &error)) {
            state.SkipWithError("the import failed");
            break;
        }
        if (document->project()->allTasks().size() != size_t(tasks)
            || document->project()->allRelations().size() != size_t(tasks - 1)) {
            state.SkipWithError("the chain lost tasks or links");
            break;
        }
        state.PauseTiming();
        document.reset();
        state.ResumeTiming();
    }
}
// Arguments: tasks, closed (1) or open (0).
BENCHMARK(ImportChain)->Args({10000, 0})->Args({10000, 1})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// Arguments: tasks, tasks per working day. One a day runs 1,000 tasks to 2027 and 10,000 to 2062; four a
// day keep 10,000 tasks before 2034, which shows what the years past 2037 cost on their own.
BENCHMARK(Import)
    ->Args({1000, 1})
    ->Args({10000, 1})
    ->Args({10000, 4})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
