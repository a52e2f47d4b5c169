#pragma once

// A large Microsoft Project XML plan as a planning tool writes it, for the window benchmark and the
// tests that open a big plan: one-day tasks in a chain (finish-to-start from each working task to the
// next) with a cross link from every seventh working task to the one three places on, a summary task
// heading each phase of 20 rows, 100 people, and each working task that is not tenth in its phase
// assigned to one of the first ten people (9,000 assignments at 10,000 rows). A chain holds at most
// kChainDays working tasks, so that a plan of any size stays within the years a plan may span: past
// that a new chain starts on the first day, at a phase's start.

#include <QByteArray>
#include <QDate>

#include <algorithm>
#include <vector>

namespace largeplan {

constexpr int kDefaultTasks = 10000;
constexpr int kPeople = 100;
constexpr int kPhaseRows = 20;
// A whole number of phases' working tasks (19 each): about 73 years of working days.
constexpr int kChainDays = 19 * 1000;

inline bool isSummaryRow(int row) { return row % kPhaseRows == 0; }
inline bool isAssignedRow(int row) { return row % 10 != 0; }

// The plan with `taskCount` rows (summaries included).
inline QByteArray mspdiPlan(int taskCount = kDefaultTasks)
{
    auto number = [](qint64 value) { return QByteArray::number(value); };
    // Working day `n` from Monday 2024-01-01, weekends skipped.
    auto workday = [](int n) {
        const QDate monday(2024, 1, 1);
        return monday.addDays(qint64(n / 5) * 7 + n % 5).toString(Qt::ISODate).toLatin1();
    };
    QByteArray xml;
    xml.reserve(taskCount * 900 + 100000);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
           "<Project xmlns=\"http://schemas.microsoft.com/project\">\n"
           "<SaveVersion>14</SaveVersion><Title>Large plan</Title><ScheduleFromStart>1</ScheduleFromStart>"
           "<StartDate>2024-01-01T08:00:00</StartDate><FinishDate>"
        + workday(std::min(taskCount, kChainDays)) + "T17:00:00</FinishDate><MinutesPerDay>480</MinutesPerDay>"
        + "<CalendarUID>1</CalendarUID>\n<Calendars><Calendar><UID>1</UID><Name>Standard</Name>"
          "<IsBaseCalendar>1</IsBaseCalendar><BaseCalendarUID>-1</BaseCalendarUID><WeekDays>";
    // Monday to Friday, 08:00-12:00 and 13:00-17:00.
    for (int day = 1; day <= 7; ++day) {
        const bool working = day != 1 && day != 7;
        xml += "<WeekDay><DayType>" + number(day) + "</DayType><DayWorking>" + (working ? "1" : "0") + "</DayWorking>";
        if (working)
            xml += "<WorkingTimes><WorkingTime><FromTime>08:00:00</FromTime><ToTime>12:00:00</ToTime></WorkingTime>"
                   "<WorkingTime><FromTime>13:00:00</FromTime><ToTime>17:00:00</ToTime></WorkingTime></WorkingTimes>";
        xml += "</WeekDay>";
    }
    xml += "</WeekDays></Calendar></Calendars>\n<Tasks>\n";

    // Working rows in chain order, each with its working day.
    std::vector<int> working;
    std::vector<int> dayOfRow(size_t(taskCount) + 1, 0);
    for (int row = 1; row <= taskCount; ++row) {
        if (!isSummaryRow(row - 1)) {
            dayOfRow[size_t(row)] = int(working.size()) % kChainDays;
            working.push_back(row);
        }
    }
    // Predecessors of each working row (its UID is its row number), within its chain.
    const auto sameChain = [](size_t a, size_t b) { return a / kChainDays == b / kChainDays; };
    std::vector<std::vector<int>> predecessors(size_t(taskCount) + 1);
    for (size_t k = 0; k < working.size(); ++k) {
        if (k > 0 && sameChain(k - 1, k))
            predecessors[size_t(working[k])].push_back(working[k - 1]);
        if (k % 7 == 0 && k + 3 < working.size() && sameChain(k, k + 3))
            predecessors[size_t(working[k + 3])].push_back(working[k]);
    }
    for (int row = 1; row <= taskCount; ++row) {
        const bool summary = isSummaryRow(row - 1);
        int firstDay = dayOfRow[size_t(row)];
        int lastDay = firstDay;
        if (summary) {
            const int end = std::min(taskCount, row + kPhaseRows - 1);
            firstDay = row + 1 <= end ? dayOfRow[size_t(row + 1)] : 0;
            lastDay = row + 1 <= end ? dayOfRow[size_t(end)] : firstDay;
        }
        const int days = lastDay - firstDay + 1;
        xml += "<Task><UID>" + number(row) + "</UID><ID>" + number(row) + "</ID><Name>"
               + (summary ? "Phase " : "Task ") + number(row) + "</Name><OutlineLevel>" + (summary ? "1" : "2")
               + "</OutlineLevel><Summary>" + (summary ? "1" : "0")
               + "</Summary><Milestone>0</Milestone><Type>1</Type><Start>" + workday(firstDay)
               + "T08:00:00</Start><Finish>" + workday(lastDay) + "T17:00:00</Finish><Duration>PT"
               + number(8 * days) + "H0M0S</Duration><DurationFormat>7</DurationFormat><Work>PT"
               + number(summary ? 0 : 8) + "H0M0S</Work><PercentComplete>0</PercentComplete>";
        for (int from : predecessors[size_t(row)])
            xml += "<PredecessorLink><PredecessorUID>" + number(from) + "</PredecessorUID><Type>1</Type>"
                   "<LinkLag>0</LinkLag><LagFormat>7</LagFormat></PredecessorLink>";
        xml += "</Task>\n";
    }
    xml += "</Tasks>\n<Resources>\n";
    for (int uid = 1; uid <= kPeople; ++uid)
        xml += "<Resource><UID>" + number(uid) + "</UID><ID>" + number(uid) + "</ID><Name>Person " + number(uid)
               + "</Name><Type>1</Type><MaxUnits>1.00</MaxUnits><StandardRate>40</StandardRate></Resource>\n";
    xml += "</Resources>\n<Assignments>\n";
    int assignment = 0;
    for (int row = 1; row <= taskCount; ++row) {
        if (isSummaryRow(row - 1) || !isAssignedRow(row - 1))
            continue;
        const QByteArray day = workday(dayOfRow[size_t(row)]);
        xml += "<Assignment><UID>" + number(assignment + 1) + "</UID><TaskUID>" + number(row) + "</TaskUID><ResourceUID>"
               + number(assignment % 10 + 1) + "</ResourceUID><Units>1</Units><Work>PT8H0M0S</Work><Start>" + day
               + "T08:00:00</Start><Finish>" + day + "T17:00:00</Finish></Assignment>\n";
        ++assignment;
    }
    xml += "</Assignments>\n</Project>\n";
    return xml;
}

} // namespace largeplan
