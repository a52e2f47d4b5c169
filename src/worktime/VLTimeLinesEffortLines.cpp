#include "worktime/VLTimeLines.h"

#include "platform/DateLib.h"

#include <algorithm>

const QString &VLTimeLines::keyForTask(const TimeLinesTask *task, QString &made)
{
    static const QString none = QStringLiteral("None");
    if (!task)
        return none;
    if (const QString *held = task->heldEffortLineID())
        return held->isEmpty() ? none : *held;
    made = task->effortLineID();
    return made.isEmpty() ? none : made;
}

VLEffortLinePtr VLTimeLines::getEffortLineWithTask(const TimeLinesTask *task) const
{
    return getEffortLine(task ? task->effortLineID() : QStringLiteral("None"));
}

VLEffortLinePtr VLTimeLines::getEffortLine(const QString &key) const
{
    if (key.isEmpty()) {
        static const VLEffortLinePtr empty = std::make_shared<const VLEffortLine>();
        return empty;
    }
    // The same string as last time (an item asks with the key it holds) needs no compare.
    if (!m_lastLineKey.isNull()
        && ((key.constData() == m_lastLineKey.constData() && key.size() == m_lastLineKey.size()) || key == m_lastLineKey))
        return m_lastLine;
    m_lastLine = m_effortTimeLines.value(key);
    m_lastLineKey = key;
    return m_lastLine;
}

void VLTimeLines::updateCalendarLineWithTask(const TimeLinesTask *task, const QString &key)
{
    const TimeLinesRateTerms terms = TimeLinesRateTerms::forTask(task);
    const OptionalDate projectStart = m_project ? m_project->startDate() : std::nullopt;
    double preDay = 0.0;
    if (projectStart)
        preDay = VLTimeLineDay::dayIndexElement(*projectStart);
    if (!m_generalTimeLines.isEmpty() && (!projectStart || preDay >= m_generalTimeLines.first().day()))
        preDay = std::min(preDay, m_generalTimeLines.first().day() - 1.0);

    // A line for the same terms on the same days is the same line.
    const double firstPreDay = preDay;
    const QByteArray signature = termsSignature(terms, firstPreDay);
    if (const VLEffortLinePtr same = m_linesByTerms.value(signature).lock(); same && !same->isEmpty()
        && same->size() == m_generalTimeLines.size() && !isStale(*same)) {
        m_effortTimeLines.insert(key, same);
        forgetLastLine();
        return;
    }

    ++m_linesBuilt;
    auto line = std::make_shared<VLEffortLine>();
    line->reserve(m_generalTimeLines.size());
    double runningTotal = 0.0;
    qsizetype first = 0;
    // After the day list grew forward, the old line is a prefix of the new one: keep its days (they share
    // their segments) and compute only the added ones. Growing a long plan day by day stays linear.
    if (const VLEffortLinePtr old = m_effortTimeLines.value(key); old && !old->isEmpty()
        && old->size() < m_generalTimeLines.size() && old->first().date() == m_generalTimeLines.first().date()
        && old->last().date() == m_generalTimeLines.at(old->size() - 1).date()) {
        *line = *old;
        first = old->size();
        preDay = old->last().day();
        for (qsizetype i = old->size() - 1; i >= 0; --i) {
            if (!old->at(i).dayEfforts().isEmpty()) {
                runningTotal = old->at(i).dayEfforts().last().end();
                break;
            }
        }
    }
    for (qsizetype i = first; i < m_generalTimeLines.size(); ++i) {
        const VLTimeLineDay &day = m_generalTimeLines.at(i);
        QList<VLTimeLineEffort> segments = day.effortIntervalWithTerms(terms, runningTotal);
        if (!segments.isEmpty())
            runningTotal = segments.last().end();
        line->append(VLTimeLineEfforts(preDay, day.day(), day.date(), day.nextDate(), std::move(segments)));
        preDay = day.day();
    }
    if (m_linesByTerms.size() > 4 * m_effortTimeLines.size() + 64) {
        for (auto it = m_linesByTerms.begin(); it != m_linesByTerms.end();)
            it = it.value().expired() ? m_linesByTerms.erase(it) : std::next(it);
    }
    // Filed under what a fresh build gives: a line grown from an older one keeps that one's first entry.
    if (!line->isEmpty())
        m_linesByTerms.insert(line->first().preDay() == firstPreDay ? signature : termsSignature(terms, line->first().preDay()), line);
    m_effortTimeLines.insert(key, std::move(line));
    forgetLastLine();
}

QByteArray VLTimeLines::termsSignature(const TimeLinesRateTerms &terms, double firstPreDay)
{
    QByteArray bytes;
    bytes.reserve(qsizetype(sizeof(double)) * (1 + 2 * terms.terms.size()));
    auto add = [&bytes](double value) { bytes.append(reinterpret_cast<const char *>(&value), sizeof value); };
    add(firstPreDay);
    for (const TimeLinesRateTerms::Term &term : terms.terms) {
        add(term.unitsFraction);
        add(term.productivity);
        // A resource's own hours make its line its own.
        add(term.ownCalendar ? double(term.resource) : -1.0);
    }
    return bytes;
}

void VLTimeLines::addCalendarLines()
{
    if (!m_project)
        return;
    // Neighbouring items mostly share a key: one that was just seen is there now.
    QString previous;
    for (const TimeLinesTask *task : m_project->timeLinesTasks()) {
        if (!task)
            continue;
        const QString key = task->effortLineID();
        if (key.isEmpty() || key == previous)
            continue;
        previous = key;
        // An item that walks its lengths on the calendar's line has its own made only when asked for.
        if (hoursOf(task) && !m_effortTimeLines.contains(key))
            updateCalendarLineWithTask(task, key);
    }
}

void VLTimeLines::removeNotUsedCalendarLines()
{
    QSet<QString> used;
    if (m_project) {
        QString previous;
        for (const TimeLinesTask *task : m_project->timeLinesTasks()) {
            if (!task)
                continue;
            const QString key = task->effortLineID();
            if (!key.isEmpty() && key != previous) {
                used.insert(key);
                previous = key;
            }
        }
    }
    for (auto it = m_effortTimeLines.begin(); it != m_effortTimeLines.end();) {
        if (used.contains(it.key())) {
            ++it;
        } else {
            it = m_effortTimeLines.erase(it);
            forgetLastLine();
        }
    }
}

void VLTimeLines::changeResourcesParameters(const QList<qint64> &resourceIDs)
{
    removeNotUsedCalendarLines();
    removeResources(resourceIDs);
}

void VLTimeLines::removeResources(const QList<qint64> &resourceIDs)
{
    for (qint64 identifier : resourceIDs) {
        const QString part = QLatin1Char('|') + QString::number(identifier) + QLatin1Char('.');
        for (auto it = m_effortTimeLines.begin(); it != m_effortTimeLines.end();) {
            if (it.key().contains(part)) {
                it = m_effortTimeLines.erase(it);
                forgetLastLine();
            } else {
                ++it;
            }
        }
    }
}

void VLTimeLines::removeTask(const TimeLinesTask *)
{
    removeNotUsedCalendarLines();
    addCalendarLines();
}

void VLTimeLines::addTask(const TimeLinesTask *task)
{
    removeTask(task);
}

// ---- searches ----

namespace {

// Entries are working days in order, mostly a calendar day or two apart, with about as much effort
// each: a guess from the positions at both ends lands on or near the entry sought, and a galloping
// step from there leaves the binary search a narrow window that still holds the last entry for which
// `atOrBefore` holds (when there is one). `position` grows with the index.
template <typename Position, typename AtOrBefore>
void narrowByGuess(double target, qint64 &low, qint64 &high, Position position, AtOrBefore atOrBefore)
{
    if (high - low < 16)
        return;
    const double first = position(low);
    const double last = position(high);
    if (!(first < target && target < last))
        return;
    qint64 guess = low + qint64((target - first) / (last - first) * double(high - low));
    guess = std::clamp(guess, low, high);
    qint64 step = 1;
    if (atOrBefore(guess)) {
        while (guess + step <= high && atOrBefore(guess + step)) {
            guess += step;
            step *= 2;
        }
        low = guess;
        high = std::min(high, guess + step - 1);
    } else {
        while (guess - step >= low && !atOrBefore(guess - step)) {
            guess -= step;
            step *= 2;
        }
        high = guess - 1;
        low = std::max(low, guess - step);
    }
}

void narrowByDateGuess(Date date, const VLEffortLine &line, qint64 &low, qint64 &high)
{
    narrowByGuess(
        date.timeIntervalSinceReferenceDate(), low, high,
        [&line](qint64 i) { return line[i].date().timeIntervalSinceReferenceDate(); },
        [&line, date](qint64 i) { return line[i].date() <= date; });
}

// Only over entries that hold effort; a line with an empty entry keeps the plain search.
void narrowByEffortGuess(double effort, const VLEffortLine &line, qint64 &low, qint64 &high)
{
    if (high - low < 16 || line[low].dayEfforts().isEmpty() || line[high].dayEfforts().isEmpty())
        return;
    bool empty = false;
    auto start = [&line, &empty](qint64 i) {
        const QList<VLTimeLineEffort> &segments = line[i].dayEfforts();
        if (segments.isEmpty()) {
            empty = true;
            return 0.0;
        }
        return segments.first().start();
    };
    qint64 narrowLow = low;
    qint64 narrowHigh = high;
    narrowByGuess(effort, narrowLow, narrowHigh, start, [&start, effort](qint64 i) { return start(i) < effort; });
    if (!empty) {
        low = narrowLow;
        high = narrowHigh;
    }
}

} // namespace

VLTimeLineIndexes VLTimeLines::searchIndexesWithDate(Date date, const VLEffortLine &line, qint64 low, qint64 high)
{
    if (line.isEmpty())
        return {};
    low = std::max<qint64>(low, 0);
    high = std::min<qint64>(high, line.size() - 1);
    narrowByDateGuess(date, line, low, high);
    // The entry whose day holds the instant: the last one that begins at or before it.
    qint64 found = NSNotFound;
    while (low <= high) {
        const qint64 middle = high - (high - low) / 2;
        if (line[middle].date() <= date) {
            found = middle;
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    if (found == NSNotFound || !(date < line[found].nextDate()))
        return {};
    return {found, line[found].searchIndex(date)};
}

VLTimeLineIndexes VLTimeLines::searchIndexesWithDate(Date date, const VLEffortLine &line)
{
    return searchIndexesWithDate(date, line, 0, line.size() - 1);
}

VLTimeLineIndexes VLTimeLines::searchIndexesWithEffort(double effort, const VLEffortLine &line, qint64 low, qint64 high)
{
    if (line.isEmpty())
        return {};
    low = std::max<qint64>(low, 0);
    high = std::min<qint64>(high, line.size() - 1);
    narrowByEffortGuess(effort, line, low, high);
    while (low <= high) {
        const qint64 middle = high - (high - low) / 2;
        const QList<VLTimeLineEffort> &segments = line[middle].dayEfforts();
        if (segments.isEmpty())
            return {};
        if (segments.first().start() < effort && effort <= segments.last().end())
            return {middle, line[middle].searchIndexWithEffort(effort)};
        if (segments.last().end() < effort)
            low = middle + 1;
        else
            high = middle - 1;
    }
    return {};
}

VLTimeLineIndexes VLTimeLines::searchIndexesWithEffort(double effort, const VLEffortLine &line)
{
    return searchIndexesWithEffort(effort, line, 0, line.size() - 1);
}

qint64 VLTimeLines::firstEntryAfter(const VLEffortLine &line, Date date)
{
    auto before = [](Date instant, const VLTimeLineEfforts &entry) { return instant < entry.date(); };
    const auto it = std::upper_bound(line.cbegin(), line.cend(), date, before);
    return it == line.cend() ? NSNotFound : it - line.cbegin();
}

// ---- searches from a hint ----

namespace {

// Entries walked forward from the low end of an effort search: a chain's tasks are mostly a few days long.
constexpr qint64 kEffortSteps = 4;

// The hint's entry, or the neighbour on the instant's side of it: at most two entries are read before
// a miss falls back to the full search.
qint64 nearCandidate(const VLEffortLine &line, Date date, qint64 hint)
{
    if (hint < 0 || hint >= line.size())
        return NSNotFound;
    if (date < line[hint].date())
        return hint > 0 ? hint - 1 : NSNotFound;
    if (date < line[hint].nextDate() || hint + 1 == line.size())
        return hint;
    return hint + 1;
}

} // namespace

VLTimeLineIndexes VLTimeLines::searchIndexesWithDateNear(Date date, const VLEffortLine &line, qint64 hint)
{
    // Entries are disjoint days in order: the one that holds the instant is what the full search finds.
    const qint64 i = nearCandidate(line, date, hint);
    if (i != NSNotFound && line[i].date() <= date && date < line[i].nextDate())
        return {i, line[i].searchIndex(date)};
    return searchIndexesWithDate(date, line);
}

qint64 VLTimeLines::firstEntryAfterNear(const VLEffortLine &line, Date date, qint64 hint)
{
    // Entry i begins at or before the instant and the next one (if any) after it.
    const qint64 i = nearCandidate(line, date, hint);
    if (i != NSNotFound && line[i].date() <= date) {
        if (i + 1 == line.size())
            return NSNotFound;
        if (date < line[i + 1].date())
            return i + 1;
    }
    return firstEntryAfter(line, date);
}

VLTimeLineIndexes VLTimeLines::searchIndexesWithEffortNear(double effort, const VLEffortLine &line, qint64 low,
                                                           qint64 high)
{
    if (line.isEmpty())
        return {};
    low = std::max<qint64>(low, 0);
    high = std::min<qint64>(high, line.size() - 1);
    // Running totals grow along the line, so the first entry whose range reaches the effort is the only
    // one that holds it.
    for (qint64 i = low; i <= high && i < low + kEffortSteps; ++i) {
        const QList<VLTimeLineEffort> &segments = line[i].dayEfforts();
        if (segments.isEmpty() || !(segments.first().start() < effort))
            break;
        if (effort <= segments.last().end())
            return {i, line[i].searchIndexWithEffort(effort)};
    }
    return searchIndexesWithEffort(effort, line, low, high);
}

VLTimeLineIndexes VLTimeLines::searchIndexesWithEffortBackFrom(double effort, const VLEffortLine &line, qint64 high)
{
    if (line.isEmpty())
        return {};
    high = std::min<qint64>(high, line.size() - 1);
    for (qint64 i = high; i >= 0 && i > high - kEffortSteps; --i) {
        const QList<VLTimeLineEffort> &segments = line[i].dayEfforts();
        if (segments.isEmpty() || segments.last().end() < effort)
            break;
        if (segments.first().start() < effort)
            return {i, line[i].searchIndexWithEffort(effort)};
    }
    return searchIndexesWithEffort(effort, line);
}
