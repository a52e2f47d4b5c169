#pragma once

#include "platform/Date.h"
#include "worktime/TimeLinesCalendarAccess.h"
#include "worktime/TimeLinesInterfaces.h"
#include "worktime/VLTimeLineEfforts.h"
#include "worktime/VLTimeLinePieces.h"

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class VLCalendar;
struct CalendarDay;

// Weekday (1 Sunday .. 7 Saturday) to the pieces of an ordinary day of that weekday.
using VLWeekTemplate = QHash<int, QList<VLTimeLineIntervalPtr>>;

// A position on an effort line: entry (day) index and segment index, NSNotFound where missing.
struct VLTimeLineIndexes
{
    qint64 day = NSNotFound;
    qint64 segment = NSNotFound;
    bool operator==(const VLTimeLineIndexes &) const = default;
};

// The project's working-time engine: a cache of the working days of a covered range, cut into pieces,
// and per assignment pattern an effort line of running totals over those days. Adding, subtracting
// and measuring working time for a task are binary searches on those lines.
// Main thread only.
class VLTimeLines
{
public:
    // initWithNewDocument: builds the year from the project's start (or from now without one).
    explicit VLTimeLines(const TimeLinesProject *project);
    // The days and lines as these hold them, for another project of the same calendars and people:
    // shared rather than built again. The copy looks up its calendars once it is given its project.
    std::unique_ptr<VLTimeLines> sharedCopy() const;

    // ---- fields ----
    const QList<VLCalendar *> &allCalendars() const { return m_allCalendars; }
    void setAllCalendars(const QList<VLCalendar *> &calendars) { m_allCalendars = calendars; }
    const TimeLinesProject *project() const { return m_project; }
    void setProject(const TimeLinesProject *project) { m_project = project; }
    const QList<VLTimeLineDay> &generalTimeLines() const { return m_generalTimeLines; }
    void setGeneralTimeLines(const QList<VLTimeLineDay> &days)
    {
        m_generalTimeLines = days;
        forgetLastLine();
    }
    const QHash<QString, VLEffortLinePtr> &effortTimeLines() const { return m_effortTimeLines; }
    void setEffortTimeLines(const QHash<QString, VLEffortLinePtr> &lines)
    {
        m_effortTimeLines = lines;
        forgetLastLine();
    }

    // ---- the day cache ----
    void refreshCalendars();
    // The project calendar, then every distinct resource calendar with working time of its own.
    QList<VLCalendar *> calendarsInUse() const;
    // The ascending boundary times (seconds of day, 86,400 for 24:00) of a date, or of a weekday without one.
    QList<double> allDateComponentsWithDate(OptionalDate date, int weekDay) const;
    static QList<double> sortDateComponents(const QSet<double> &times);
    static bool isCorrectPeriodWithStartSeconds(double start, double end, const WorkSpan &interval);
    QList<VLTimeLineIntervalPtr> timeLineIntervalsWithPeriods(const QList<double> &periods, OptionalDate date,
                                                              int weekDay) const;
    VLWeekTemplate getOneDefaultWeek() const;
    bool isExceptionsWithDate(Date date) const;
    bool isExceptionDay(const CalendarDay &day) const;
    QList<VLTimeLineIntervalPtr> timeLineIntervals(Date date) const;
    void setWithStartDate(Date start, Date end);
    void refreshAll();
    void removeAll();

    // ---- merging and extension ----
    void addForward(const QList<VLTimeLineDay> &block, bool removedEnd, bool withoutInspections);
    void checkingBoundariesTimelineWithDate(OptionalDate date);
    qint64 previousDayIndexWithDay(const VLTimeLineDay &day) const;
    qint64 nextDayIndexWithDay(const VLTimeLineDay &day) const;
    // Binary search of the day list for an exact day key.
    qint64 dayIndexWithKey(double key) const;

    // One step of growing ahead, for an idle turn: when the days end less than `margin` days after
    // `until` (the plan's end), one block more, and every effort line the plan's items use brought up
    // to the days, so that the next re-date that reaches there finds both made. Answers whether there
    // was anything to do (call again while it answers true).
    bool growAheadSlice(Date until, int margin = 365);
    // The same in idle turns of the event loop, one slice a turn, up to the date `until` answers then.
    void growAheadWhileIdle(std::function<OptionalDate()> until);

    // ---- effort lines ----
    VLEffortLinePtr getEffortLineWithTask(const TimeLinesTask *task) const;
    VLEffortLinePtr getEffortLine(const QString &key) const;
    void updateCalendarLineWithTask(const TimeLinesTask *task, const QString &key);
    void addCalendarLines();
    void removeNotUsedCalendarLines();
    void changeResourcesParameters(const QList<qint64> &resourceIDs);
    // The effort lines worked out since these lines were made (a line shared by a key of the same
    // rates not counted).
    quint64 linesBuilt() const { return m_linesBuilt; }
    void removeResources(const QList<qint64> &resourceIDs);
    void removeTask(const TimeLinesTask *task);
    void addTask(const TimeLinesTask *task);

    static VLTimeLineIndexes searchIndexesWithDate(Date date, const VLEffortLine &line, qint64 low, qint64 high);
    static VLTimeLineIndexes searchIndexesWithEffort(double effort, const VLEffortLine &line, qint64 low, qint64 high);
    static VLTimeLineIndexes searchIndexesWithDate(Date date, const VLEffortLine &line);
    static VLTimeLineIndexes searchIndexesWithEffort(double effort, const VLEffortLine &line);
    // The same answers, first trying the entries next to `hint` (any index, even a stale one): a
    // re-date walks a chain in date order, so each look-up lands beside the one before.
    static VLTimeLineIndexes searchIndexesWithDateNear(Date date, const VLEffortLine &line, qint64 hint);
    static VLTimeLineIndexes searchIndexesWithEffortNear(double effort, const VLEffortLine &line, qint64 low,
                                                         qint64 high);
    // The same as the full search, walking back first from `high`: a subtraction ends at or before its start.
    static VLTimeLineIndexes searchIndexesWithEffortBackFrom(double effort, const VLEffortLine &line, qint64 high);
    // Index of the first entry whose day begins after the instant, NSNotFound when none.
    static qint64 firstEntryAfter(const VLEffortLine &line, Date date);
    static qint64 firstEntryAfterNear(const VLEffortLine &line, Date date, qint64 hint);

    // ---- measuring ----
    qint64 effortSeconds(const TimeLinesTask *task, OptionalDate startDate, OptionalDate endDate);
    qint64 workSeconds(const TimeLinesTask *task, OptionalDate startDate, OptionalDate endDate);
    // The effort between the dates, not cut to whole seconds.
    double effortBetween(const TimeLinesTask *task, OptionalDate startDate, OptionalDate endDate);
    static OptionalDate removeMillisecondsWithDate(OptionalDate date);
    OptionalDate availabilityDate(OptionalDate date, const TimeLinesTask *task);

    // ---- adding and subtracting working time ----
    OptionalDate addWorkTimeIntervalEffort(const TimeLinesTask *task, double effort, OptionalDate startDate,
                                           bool forStartDate);
    OptionalDate minusWorkTimeIntervalEffort(const TimeLinesTask *task, double effort, OptionalDate endDate,
                                             bool forStartDate);
    OptionalDate addWorkTimeIntervalDuration(const TimeLinesTask *task, double duration, OptionalDate startDate,
                                             bool forStartDate);
    OptionalDate minusWorkTimeIntervalDuration(const TimeLinesTask *task, double duration, OptionalDate endDate,
                                               bool forStartDate);

    // Effort = duration × the task's rate; the duration unchanged without a work resource.
    static double convertDurationToEffort(const TimeLinesTask *task, double duration);
    static double convertEffortToDuration(const TimeLinesTask *task, double effort);

    // Growth gives up after this many consecutive blocks without a working day, once past every dated
    // day of the calendars in use (before them a run of days off says nothing of what follows)...
    static constexpr int kMaxEmptyBlocks = 3;
    // ...and after this many blocks in one call, whatever they held.
    static constexpr int kMaxBlocksPerGrowth = 200;
    // Nor does it build days further beyond the years a plan's dates may take (PlanYears) than this:
    // a placement out there is only placed to be refused with its date, and a lag or duration far
    // beyond would otherwise grow the days call after call for ever.
    static constexpr int kYearsGrownPastThePlanYears = 200;
    static Date lastDayToGrow();
    static Date firstDayToGrow();

private:
    VLTimeLines() = default;

    struct Location
    {
        double base = 0.0;
        qint64 day = NSNotFound;
    };

    VLCalendar *projectCalendar() const { return m_allCalendars.value(0, nullptr); }
    // The task whose line its working time is walked and measured on: for an item whose length is
    // hours only, none (the calendar's line) unless a resource on it keeps hours of its own.
    static const TimeLinesTask *hoursOf(const TimeLinesTask *task);
    // The key read in place where the task holds it, else made into `made`.
    static const QString &keyForTask(const TimeLinesTask *task, QString &made);
    bool isStale(const VLEffortLine &line) const;
    // Algorithm of preparing a task's line: grows the cache to the date and rebuilds a missing or stale line.
    // A line as a walk reads it: borrowed from its prepared slot, or held when it was just built. A
    // slot keeps its line while the lines stay as they are, and every walk that changes them reads the
    // rebuilt line from then on; borrowing spares each placement two counts on the shared line.
    class LineRef
    {
    public:
        LineRef() = default;
        LineRef(VLEffortLinePtr held) : m_held(std::move(held)), m_line(m_held.get()) {}
        static LineRef borrowed(const VLEffortLine *line)
        {
            LineRef ref;
            ref.m_line = line;
            return ref;
        }
        const VLEffortLine *get() const { return m_line; }
        const VLEffortLine &operator*() const { return *m_line; }
        const VLEffortLine *operator->() const { return m_line; }
        explicit operator bool() const { return m_line != nullptr; }

    private:
        VLEffortLinePtr m_held;
        const VLEffortLine *m_line = nullptr;
    };
    LineRef preparedLine(const TimeLinesTask *task, const QString &key, Date date);
    VLEffortLinePtr rebuiltLine(const TimeLinesTask *task, const QString &key);
    std::optional<Location> locate(const VLEffortLine &line, Date date, bool fromStart) const;
    double runningTotal(const VLEffortLine &line, Date date, bool fromStart) const;
    // The running total the last placement already knows for this date on this line: its start, or an
    // end inside the piece it ended in. The same value the walk gives, without the walk.
    std::optional<double> placedRunningTotal(const VLEffortLine &line, Date date, bool fromStart) const;

    Date spanStart() const;
    Date spanEnd() const;
    // One block of 365 days after (before) what was built; answers the number of working days added.
    qint64 growForward(int days = 365);
    qint64 growBackward(int days = 365);
    Date forwardBase() const;
    Date backwardBase() const;
    bool grownToLastDay() const;
    bool grownToFirstDay() const;
    // Whether a calendar in use has a rest day or an exception after (before) the date's day.
    bool datedDayAfter(Date date) const;
    bool datedDayBefore(Date date) const;
    // Whether growth past `emptyBlocks` blocks in a row without a working day stops.
    bool forwardGrowthEnds(int emptyBlocks) const;
    bool backwardGrowthEnds(int emptyBlocks) const;
    // Grows through blocks without a working day, forward then back, until the days hold one or growth
    // ends; false when they still hold none.
    bool growToFirstWorkingDay();
    // Grows forward until `needed` more effort than `lineEnd` is cached for the terms; false when it gives up.
    bool growForwardForEffort(const TimeLinesRateTerms &terms, double lineEnd, double target);
    bool growBackwardForEffort(const TimeLinesRateTerms &terms, double deficit);
    void tidyEffortLines();
    QList<VLTimeLineDay> buildBlock(Date start, Date end) const;
    QList<VLTimeLine> linesForDay(Date midnight, Date nextMidnight, const QDate &localDate, int weekday,
                                  const VLWeekTemplate &week) const;

    QList<VLCalendar *> m_allCalendars;
    const TimeLinesProject *m_project = nullptr;
    QList<VLTimeLineDay> m_generalTimeLines;
    QHash<QString, VLEffortLinePtr> m_effortTimeLines;
    // Lines by the rate terms they were built with: keys whose resources yield the same terms (the same
    // units and productivity on the one day list) share one line instead of one each per day.
    QHash<QByteArray, std::weak_ptr<const VLEffortLine>> m_linesByTerms;
    static QByteArray termsSignature(const TimeLinesRateTerms &terms, double firstPreDay);
    // The line asked for last: a plan asks for the same one over and over, and hashing its key each
    // time costs more than the walk. Forgotten whenever the lines change.
    mutable QString m_lastLineKey;
    mutable VLEffortLinePtr m_lastLine;
    void forgetLastLine()
    {
        ++m_linesChanges;
        m_lastLineKey = QString();
        m_lastLine.reset();
        forgetPrepared();
        m_lastPlacement = Placement();
    }
    // Lines prepared lately and the span the days covered then: a date inside it needs neither growth
    // nor a rebuild while the days and lines stay as they were (any change forgets them). A pass asks
    // for the lines of the plan's resource sets in turn, each item with the key string it holds: a slot
    // per string (held here, so that its address names it alone) finds them without hashing the text.
    // Slots are probed onwards from the address' own, so that two strings of one slot do not keep
    // pushing each other out while a pass alternates between them.
    struct Prepared
    {
        QString key;
        VLEffortLinePtr line;
        Date from;
        Date to;
    };
    static constexpr size_t kPreparedSlots = 256;
    static constexpr size_t kPreparedMostHeld = kPreparedSlots * 3 / 4;
    std::array<Prepared, kPreparedSlots> m_prepared;
    size_t m_preparedHeld = 0;
    static size_t preparedSlot(const QString &key)
    {
        const auto address = quintptr(key.constData());
        return size_t((address >> 4) ^ (address >> 12)) % kPreparedSlots;
    }
    static bool holds(const Prepared &slot, const QString &key)
    {
        return key.constData() == slot.key.constData() && key.size() == slot.key.size();
    }
    // The slot holding a line prepared for this very string, or null.
    const Prepared *preparedFor(const QString &key) const
    {
        for (size_t i = preparedSlot(key);; i = (i + 1) % kPreparedSlots) {
            const Prepared &slot = m_prepared[i];
            if (!slot.line)
                return nullptr;
            if (holds(slot, key))
                return &slot;
        }
    }
    void keepPrepared(const QString &key, const VLEffortLinePtr &line)
    {
        if (m_generalTimeLines.isEmpty())
            return;
        // Never full: a probe always ends at an empty slot.
        if (m_preparedHeld >= kPreparedMostHeld)
            forgetPrepared();
        size_t i = preparedSlot(key);
        while (m_prepared[i].line && !holds(m_prepared[i], key))
            i = (i + 1) % kPreparedSlots;
        if (!m_prepared[i].line)
            ++m_preparedHeld;
        m_prepared[i] = Prepared{key, line, spanStart(), spanEnd()};
    }
    void forgetPrepared()
    {
        if (m_preparedHeld == 0)
            return;
        for (Prepared &slot : m_prepared)
            slot = Prepared();
        m_preparedHeld = 0;
    }
    // The last placement: its line, start and effort, the running total at its start, and the segment
    // and running total it ended at. The line is not held: every change of the lines forgets the
    // placement before a line can go.
    struct Placement
    {
        const VLEffortLine *line = nullptr;
        Date start;
        double effort = 0.0;
        double base = 0.0;
        double target = 0.0;
        VLTimeLineIndexes found;
    };
    Placement m_lastPlacement;
    // The entry the last look-up ended on; only ever a guess, checked before use.
    mutable qint64 m_dayHint = 0;
    // Its turn calls back into the lines that started it: lines moved elsewhere start their own.
    struct IdleGrowth
    {
        std::unique_ptr<QTimer> timer;
        std::function<OptionalDate()> until;
        // The lines as the last whole walk over the items left them, every one up to date with the
        // days: the walk is not repeated while neither the days nor the lines changed. A line for a
        // key that appeared since is made by the re-date that met it.
        struct Walked
        {
            const void *project = nullptr;
            quint64 lines = 0;
            bool operator==(const Walked &) const = default;
        };
        std::optional<Walked> walked;
        IdleGrowth() = default;
        IdleGrowth(IdleGrowth &&) noexcept {}
        IdleGrowth &operator=(IdleGrowth &&) noexcept { return *this; }
        ~IdleGrowth();
    };
    IdleGrowth m_growAhead;
    quint64 m_linesBuilt = 0;
    // Counts every change of the days and of the lines kept (each forgets the last line looked up).
    quint64 m_linesChanges = 0;
    // Midnights of the first and last calendar day ever built, working or not.
    OptionalDate m_builtFrom;
    OptionalDate m_builtTo;
};
