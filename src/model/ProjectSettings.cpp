/*
 * Holds a project's display and calculation settings, built either from defaults or from a stored
 * record; both ways register the object with its document first. Many setters post a row reload,
 * and those that go through changeTable also hand observers the old and new values. The unit
 * tables then feed the functions that turn seconds into text. The document may be null, so calls
 * to it are guarded.
 */
#include "model/ProjectSettings.h"

#include "model/PrintSettings.h"
#include "platform/NotificationCenter.h"
#include "model/CriticalPaths.h"
#include "worktime/TQTimeSpan.h"
#include "worktime/TQTimeSpanFormatter.h"

#include <QMutexLocker>

#include <cmath>

namespace {

const QString kReloadAllRows = QStringLiteral("ReloadAllRowsInGanttView");

// Pairs keys with values by position and stops at the shorter list, dropping the unmatched tail:
// keys 2, 3, 4 with values 3600, 28800 give two entries. A repeated key keeps its last value.
template <typename Value>
QMap<int, Value> mapFromLists(const QList<int> &keys, const QList<Value> &values)
{
    QMap<int, Value> map;
    const qsizetype count = std::min(keys.size(), values.size());
    for (qsizetype i = 0; i < count; ++i)
        map.insert(keys[i], values[i]);
    return map;
}

// A stored coordinate passes through single precision. The volatile keeps g++ 12 at -O2 from folding the
// pair of narrowing conversions away when it vectorises them.
double throughSinglePrecision(double value)
{
    volatile float narrowed = static_cast<float>(value);
    return narrowed;
}

} // namespace

// ---- construction -----------------------------------------------------------------------------------

ProjectSettings::ProjectSettings(ProjectSettingsHost *document)
    : m_document(document),
      m_effortUnitConversions(defaultEffortUnitConversions()),
      m_durationFormat(defaultDurationFormat()),
      m_effortFormat(defaultEffortFormat())
{
    // The document gets this pointer while the calendar, critical path and print settings are not
    // yet set, so setProjectSettings must not rely on them.
    if (m_document)
        m_document->setProjectSettings(this);
    m_calendar = VLCalendar::initWithDefaults(m_document);
    m_calendar->setIsBaseCalendar(true);
    if (m_document) {
        m_criticalPath = m_document->defaultCriticalPaths();
        m_printSettings = m_document->defaultPrintSettings();
    }
    if (!m_criticalPath)
        m_criticalPath = CriticalPaths::initWithDefault(m_document ? m_document->projectHost() : nullptr);
    // Printing reads them without asking: a document always has print settings.
    if (!m_printSettings)
        m_printSettings = PrintSettings::initWithDefault(m_document ? m_document->hostDocument() : nullptr);
}

ProjectSettings::ProjectSettings(const ProjectSettingsRecordValues &record, ProjectSettingsHost *document)
    : m_document(document)
{
    if (m_document)
        m_document->setProjectSettings(this);
    m_horizontalScale = float(record.horizontalScale);
    // The stored vertical scale goes to m_verticalScaleIOS alone; m_verticalScale restarts from
    // the constant, whatever the record says.
    m_verticalScaleIOS = float(record.verticalScale);
    m_verticalScale = kDefaultVerticalScale;
    // Passing through qint32 first extends the sign: a stored -1 becomes 18446744073709551615, not
    // 4294967295.
    m_timeMode = quint64(qint32(record.timeMode));
    // Narrowing changes values a float cannot hold exactly: 0.1 becomes about 0.1000000015, so
    // comparing m_position with the unrounded double reports a difference.
    m_position = QPointF(throughSinglePrecision(record.positionX), throughSinglePrecision(record.positionY));
    m_granularity = record.granularity;
    if (record.calendar) {
        std::unique_ptr<VLCalendar> calendar = VLCalendar::initWithFactoryObject(&*record.calendar, m_document);
        m_calendar = std::move(calendar);
    }
    m_currency = Currency(record.currency);
    // Settings without effort-unit lengths would make a day of effort worth nothing.
    m_effortUnitConversions =
        withDefaultConversions(mapFromLists(record.effortUnitConversionsKeys, record.effortUnitConversionsValues));
    // Empty lists give an empty map here, with no fallback. The effort format gets the default
    // table if its values are absent, but a present, empty list stays empty.
    m_durationFormat = mapFromLists(record.durationFormatKeys, record.durationFormatValues);
    m_effortFormat = record.effortFormatValues ? mapFromLists(record.effortFormatKeys, *record.effortFormatValues)
                                               : defaultEffortFormat();
    m_leftLabelInfo = record.leftLabelInfo;
    m_rightLabelInfo = record.rightLabelInfo;
    m_leftLabelPrefix = record.leftLabelPrefix;
    m_dateHoursDictionary = record.dateHoursDictionary;
    m_dateHoursTable = record.dateHoursTable;
    m_colorTheme = record.colorTheme;
    m_timeOfDay = record.timeOfDay;
    m_criticalPath = record.criticalPaths;
    if (!m_criticalPath && m_document)
        m_criticalPath = m_document->defaultCriticalPaths();
    if (!m_criticalPath)
        m_criticalPath = CriticalPaths::initWithDefault(m_document ? m_document->projectHost() : nullptr);
    m_printSettings = record.printSettings;
    if (!m_printSettings && m_document)
        m_printSettings = m_document->defaultPrintSettings();
    if (!m_printSettings)
        m_printSettings = PrintSettings::initWithDefault(m_document ? m_document->hostDocument() : nullptr);
}

std::unique_ptr<ProjectSettings> ProjectSettings::initWithDefaults(ProjectSettingsHost *document)
{
    return std::make_unique<ProjectSettings>(document);
}

std::unique_ptr<ProjectSettings> ProjectSettings::initWithFactoryObject(const ProjectSettingsRecordValues &record,
                                                                        ProjectSettingsHost *document)
{
    return std::make_unique<ProjectSettings>(record, document);
}

ProjectSettings::~ProjectSettings() = default;

// Seconds per unit code. The lengths build on one another: 8 × 3600 = 28800, 5 × 28800 = 144000, 4
// × 144000 = 576000 and 12 × 576000 = 6912000. Changing one entry does not adjust the others.
ProjectSettings::UnitConversions ProjectSettings::defaultEffortUnitConversions()
{
    return {{2, 3600.0}, {3, 28800.0}, {4, 144000.0}, {5, 576000.0}, {6, 6912000.0}};
}

ProjectSettings::UnitFormat ProjectSettings::defaultDurationFormat()
{
    return {{0, false}, {1, false}, {2, true}, {3, true}, {4, false}, {5, false}, {6, false}};
}

ProjectSettings::UnitFormat ProjectSettings::defaultEffortFormat()
{
    return defaultDurationFormat();
}

// Lays the given lengths over the defaults, so codes 2 to 6 are present whatever is passed in.
// Zero, negative, infinite and NaN lengths are skipped: {3: 0, 4: 108000} keeps 28800 for 3 and
// takes 108000 for 4.
ProjectSettings::UnitConversions ProjectSettings::withDefaultConversions(const UnitConversions &conversions)
{
    UnitConversions result = defaultEffortUnitConversions();
    for (auto it = conversions.cbegin(); it != conversions.cend(); ++it) {
        if (it.value() > 0.0 && std::isfinite(it.value()))
            result.insert(it.key(), it.value());
    }
    return result;
}

// ---- accessors ---------------------------------------------------------------------------------------

std::shared_ptr<WorkHoursCache> ProjectSettings::dateHoursDictionary() const
{
    // The lock covers the pointer, not the cache behind it. A caller's copy keeps its cache alive
    // even after setDateHoursDictionary puts in another one.
    QMutexLocker locker(&m_dateHoursLock);
    return m_dateHoursDictionary;
}

WorkHoursTable ProjectSettings::dateHoursTable() const
{
    QMutexLocker locker(&m_dateHoursLock);
    return m_dateHoursTable;
}

void ProjectSettings::setDateHoursTable(const WorkHoursTable &table)
{
    QMutexLocker locker(&m_dateHoursLock);
    m_dateHoursTable = table;
}

void ProjectSettings::setDateHoursDictionary(std::shared_ptr<WorkHoursCache> cache)
{
    QMutexLocker locker(&m_dateHoursLock);
    m_dateHoursDictionary = std::move(cache);
}

// Answers, among others, the keys passed to changeTable, which reads the old and new values
// through here. A new setter built on changeTable needs its key known here or in Observable.
QVariant ProjectSettings::valueForKey(const QString &key) const
{
    if (key == QLatin1String("effortUnitConversions"))
        return QVariant::fromValue(m_effortUnitConversions);
    if (key == QLatin1String("durationFormat"))
        return QVariant::fromValue(m_durationFormat);
    if (key == QLatin1String("effortFormat"))
        return QVariant::fromValue(m_effortFormat);
    if (key == QLatin1String("granuality"))
        return QVariant::fromValue(m_granularity);
    if (key == QLatin1String("colorTheme"))
        return QVariant::fromValue(m_colorTheme);
    if (key == QLatin1String("timeOfDay"))
        return m_timeOfDay;
    return Observable::valueForKey(key);
}

// ---- setters with side effects ----------------------------------------------------------------------

void ProjectSettings::post(const QString &name, const QVariant &object) const
{
    NotificationCenter::defaultCenter().postNotification(name, object,
                                                         m_document ? m_document->hostDocument() : nullptr);
}

// Callers run this before assigning the field, so the old value is still in place when the
// notification goes out.
void ProjectSettings::takeUndoSnapshot()
{
    if (m_document)
        m_document->recordLastSelectedTaskAsEdited();
    post(QStringLiteral("UndoManagerAddChanges"));
}

void ProjectSettings::markEdited()
{
    if (m_document)
        m_document->markDocumentEdited();
}

void ProjectSettings::granularity(quint64 code)
{
    takeUndoSnapshot();
    m_granularity = code;
    post(kReloadAllRows);
    markEdited();
}

void ProjectSettings::colorTheme(quint64 number)
{
    takeUndoSnapshot();
    m_colorTheme = number;
    post(kReloadAllRows);
}

void ProjectSettings::setCurrency(const Currency &currency)
{
    takeUndoSnapshot();
    m_currency = currency;
    post(kReloadAllRows);
}

void ProjectSettings::setTimeOfDay(bool value)
{
    // Announced: the date fields on screen take or drop their time at once.
    changeTable(QStringLiteral("timeOfDay"), [&] { m_timeOfDay = value; });
    post(kReloadAllRows);
    markEdited();
}

void ProjectSettings::setLeftLabelInfo(quint64 code)
{
    m_leftLabelInfo = code;
    post(kReloadAllRows);
    markEdited();
}

void ProjectSettings::setRightLabelInfo(quint64 code)
{
    m_rightLabelInfo = code;
    post(kReloadAllRows);
    markEdited();
}

void ProjectSettings::leftLabelPrefix(quint64 code)
{
    m_leftLabelPrefix = code;
    post(kReloadAllRows);
    markEdited();
}

void ProjectSettings::setCriticalPath(std::shared_ptr<CriticalPaths> criticalPath)
{
    m_criticalPath = std::move(criticalPath);
    markEdited();
}

// Reads the old value before the change and the new one after it, so observers get both: switching
// code 4 on in the default duration format reports a map with 4 false, then one with 4 true. The
// change must write the field that key names.
void ProjectSettings::changeTable(const QString &key, const std::function<void()> &change)
{
    const QVariant oldValue = valueForKey(key);
    willChangeValueForKey(key);
    change();
    didChangeValueForKey(key, oldValue, valueForKey(key));
}

// Replaces the whole table: a unit missing from conversions, or given an unusable length, goes
// back to its default and not to the length it had before.
void ProjectSettings::setEffortUnitConversions(const UnitConversions &conversions)
{
    changeTable(QStringLiteral("effortUnitConversions"),
                [&] { m_effortUnitConversions = withDefaultConversions(conversions); });
}

// Changes one unit and leaves the rest. A bad length keeps the unit's present value, and returning
// before changeTable means nothing is announced or reloaded.
void ProjectSettings::setEffortUnitConversion(int unitCode, double seconds)
{
    // A unit of no working time would make efforts of that unit worth nothing.
    if (!(seconds > 0.0) || !std::isfinite(seconds))
        return;
    changeTable(QStringLiteral("effortUnitConversions"), [&] {
        UnitConversions copy = m_effortUnitConversions;
        copy.insert(unitCode, seconds);
        m_effortUnitConversions = copy;
    });
    post(kReloadAllRows);
}

void ProjectSettings::setDurationFormat(int unitCode, bool shown)
{
    changeTable(QStringLiteral("durationFormat"), [&] { m_durationFormat.insert(unitCode, shown); });
    post(kReloadAllRows);
}

void ProjectSettings::setEffortFormat(int unitCode, bool shown)
{
    changeTable(QStringLiteral("effortFormat"), [&] { m_effortFormat.insert(unitCode, shown); });
    post(kReloadAllRows);
}

void ProjectSettings::setDurationAndEffortFormat(int unitCode, bool shown)
{
    changeTable(QStringLiteral("durationFormat"), [&] { m_durationFormat.insert(unitCode, shown); });
    changeTable(QStringLiteral("effortFormat"), [&] { m_effortFormat.insert(unitCode, shown); });
    post(kReloadAllRows);
}

// ---- texts ------------------------------------------------------------------------------------------

namespace {

// Work time measures with the project's own unit lengths, calendar time with the formatter's
// standard ones. With the default table, 86400 seconds of work time equal three of unit 3 (3 ×
// 28800).
QString durationText(const ProjectSettings &settings, double seconds, bool workTime)
{
    TQTimeSpanFormatter formatter;
    if (workTime)
        formatter.setStandardWorkTimeProject(settings.effortUnitConversions());
    else
        formatter.setStandardCalendarTime();
    formatter.setDisplayUnitsValues(settings.durationFormat());
    TQTimeSpan span(formatter);
    // A float holds whole seconds exactly up to 16777216; beyond that they may round, so 16777217
    // becomes 16777216.
    span.setSeconds(float(seconds));
    return formatter.stringForObjectValue(span);
}

} // namespace

QString ProjectSettings::parseDurationNSTimeInterval(double seconds) const
{
    return durationText(*this, seconds, true);
}

QString ProjectSettings::parseEffortNSTimeInterval(double seconds) const
{
    return durationText(*this, seconds, true);
}

QString ProjectSettings::parseTimeBufferNSTimeInterval(double seconds) const
{
    const QString text = durationText(*this, seconds, true);
    const QString lag = TQTimeSpanFormatter::signedLagText(text, seconds);
    // If both strings are empty there is nothing to show and the empty lag goes back. The last
    // line is reached just when there is a text but no signed form.
    if (!lag.isEmpty() || text.isEmpty())
        return lag;
    // A lag rounded away shows as no lag at all, not as a lead of nothing.
    return QLatin1Char('+') + durationText(*this, 0.0, true);
}

QString ProjectSettings::parseTimeInterval(double seconds) const
{
    return durationText(*this, seconds, false);
}

// Splits a length into parts, largest unit first, with each step working on what the one before
// left. Years count 365 days and months 30, so 364 days give 12 months and 4 days. The sign and
// fractions of a second are dropped: 100000 seconds give 1 day, 3 hours, 46 minutes and 40
// seconds.
DateComponents ProjectSettings::dateComponentsFrom(double seconds)
{
    DateComponents c;
    c.year = c.month = c.day = c.hour = c.minute = c.second = 0;
    double rest = std::fabs(seconds);
    auto take = [&rest](double unit) {
        const double n = std::trunc(rest / unit);
        rest -= n * unit;
        return static_cast<int>(n);
    };
    c.year = take(31536000.0);
    c.month = take(2592000.0);
    c.day = take(86400.0);
    c.hour = take(3600.0);
    c.minute = take(60.0);
    c.second = static_cast<int>(std::trunc(rest));
    return c;
}

// ---- calendar hand-off ------------------------------------------------------------------------------

void ProjectSettings::calendarWasChanged(const VLCalendar *calendar)
{
    (void)calendar;
    // The true and false posts bracket the recalculation, so a return added between them would
    // leave listeners without the closing false. Time lines are refreshed before start dates are
    // enumerated, and the views reload after the bracket closes. The calendar passed in makes no
    // difference to what is refreshed.
    post(QStringLiteral("RefreshLockAllDrawNotifications"), true);
    if (m_document) {
        m_document->refreshTimeLines();
        m_document->enumerateStartDatesInWBSOrder();
    }
    post(QStringLiteral("RefreshLockAllDrawNotifications"), false);
    post(QStringLiteral("ReloadAllInGanttView"));
    post(QStringLiteral("ReloadAllResourceView"));
}
