#pragma once

#include "model/Currency.h"
#include "model/ProjectHost.h"
#include "platform/Date.h"
#include "platform/DateLib.h"
#include "platform/Observable.h"
#include "worktime/FormingDictWithDayAndWorkHoursClass.h"
#include "worktime/VLCalendar.h"

#include <QMap>
#include <QMutex>
#include <QPointF>
#include <QString>

#include <memory>
#include <optional>

class CriticalPaths;
class PrintSettings;
class ProjectSettings;
class VLDocument;

// The per-day work-hours cache of the chart's drawn period; the chart defines its content.
struct WorkHoursCache;

// The values of a settings record. A value the record lacks stays at its zero here (false for
// `timeOfDay`): only the effort format, the critical-path and the print settings fall back to defaults.
struct ProjectSettingsRecordValues
{
    double horizontalScale = 0.0;
    double verticalScale = 0.0;
    qint64 timeMode = 0;
    double positionX = 0.0;
    double positionY = 0.0;
    quint64 granularity = 0;
    quint64 leftLabelInfo = 0;
    quint64 rightLabelInfo = 0;
    quint64 leftLabelPrefix = 0;
    quint64 colorTheme = 0;
    bool timeOfDay = false;
    QString currency;
    std::optional<VLCalendarRecordValues> calendar;
    QList<int> effortUnitConversionsKeys;
    QList<double> effortUnitConversionsValues;
    QList<int> durationFormatKeys;
    QList<bool> durationFormatValues;
    QList<int> effortFormatKeys;
    std::optional<QList<bool>> effortFormatValues;
    std::shared_ptr<WorkHoursCache> dateHoursDictionary;
    WorkHoursTable dateHoursTable;
    std::shared_ptr<CriticalPaths> criticalPaths;
    std::shared_ptr<PrintSettings> printSettings;
};

// What a document stores beside its project: chart scale and scroll position, display units of
// durations and efforts, working seconds per effort unit, bar labels, colour theme, currency, the
// project calendar, critical-path and print settings and the work-hours cache. Formats durations, lags
// and plain intervals as text with the project's units.
class ProjectSettings : public Observable
{
public:
    using UnitConversions = QMap<int, double>; // unit code (2 hour .. 6 year) -> working seconds
    using UnitFormat = QMap<int, bool>;        // unit code (0 second .. 6 year) -> shown

    static constexpr float kDefaultVerticalScale = 30.0f;
    static constexpr float kDefaultHorizontalScale = 29.03783f;

    // A new document's settings; the settings become the document's own.
    explicit ProjectSettings(ProjectSettingsHost *document);
    // Settings rebuilt from a record's values.
    ProjectSettings(const ProjectSettingsRecordValues &record, ProjectSettingsHost *document);
    static std::unique_ptr<ProjectSettings> initWithDefaults(ProjectSettingsHost *document);
    static std::unique_ptr<ProjectSettings> initWithFactoryObject(const ProjectSettingsRecordValues &record,
                                                                  ProjectSettingsHost *document);
    ~ProjectSettings() override;

    static UnitConversions defaultEffortUnitConversions();
    static UnitFormat defaultDurationFormat();
    static UnitFormat defaultEffortFormat();

    // Plain accessors.
    ProjectSettingsHost *document() const { return m_document; }
    void setDocument(ProjectSettingsHost *document) { m_document = document; }
    bool timeOfDay() const { return m_timeOfDay; }
    float verticalScale() const { return m_verticalScale; }
    void setVerticalScale(float value) { m_verticalScale = value; }
    float horizontalScale() const { return m_horizontalScale; }
    void setHorizontalScale(float value) { m_horizontalScale = value; }
    float verticalScaleIOS() const { return m_verticalScaleIOS; }
    void setVerticalScaleIOS(float value) { m_verticalScaleIOS = value; }
    quint64 timeMode() const { return m_timeMode; }
    void setTimeMode(quint64 value) { m_timeMode = value; }
    quint64 granularity() const { return m_granularity; }
    const VLCalendarPtr &calendar() const { return m_calendar; }
    void setCalendar(VLCalendarPtr calendar) { m_calendar = std::move(calendar); }
    const Currency &currency() const { return m_currency; }
    const UnitConversions &effortUnitConversions() const { return m_effortUnitConversions; }
    // Replaces the table; entries it lacks keep their default length.
    void setEffortUnitConversions(const UnitConversions &conversions);
    const UnitFormat &durationFormat() const { return m_durationFormat; }
    const UnitFormat &effortFormat() const { return m_effortFormat; }
    quint64 leftLabelInfo() const { return m_leftLabelInfo; }
    quint64 rightLabelInfo() const { return m_rightLabelInfo; }
    quint64 leftLabelPrefix() const { return m_leftLabelPrefix; }
    quint64 colorTheme() const { return m_colorTheme; }
    const std::shared_ptr<CriticalPaths> &criticalPath() const { return m_criticalPath; }
    const std::shared_ptr<PrintSettings> &printSettings() const { return m_printSettings; }
    void setPrintSettings(std::shared_ptr<PrintSettings> settings) { m_printSettings = std::move(settings); }
    // Read and replaced from the chart's background work: both under a lock.
    std::shared_ptr<WorkHoursCache> dateHoursDictionary() const;
    void setDateHoursDictionary(std::shared_ptr<WorkHoursCache> cache);
    // The work hours per day as the settings record stores them ("dateHoursDictionary"): saved,
    // read back and restored by undo with the other settings. Under the same lock.
    WorkHoursTable dateHoursTable() const;
    void setDateHoursTable(const WorkHoursTable &table);
    QPointF position() const { return m_position; }
    void setPosition(QPointF position) { m_position = position; }

    // Working seconds of one day of effort (unit 3).
    double secondsPerEffortDay() const { return m_effortUnitConversions.value(3); }

    // Setters with side effects (see each).
    void granularity(quint64 code);
    void colorTheme(quint64 number);
    void setCurrency(const Currency &currency);
    void setTimeOfDay(bool value);
    void setLeftLabelInfo(quint64 code);
    void setRightLabelInfo(quint64 code);
    void leftLabelPrefix(quint64 code);
    void setCriticalPath(std::shared_ptr<CriticalPaths> criticalPath);
    // Lengths that are not positive are refused and leave the table as it was.
    void setEffortUnitConversion(int unitCode, double seconds);
    void setDurationFormat(int unitCode, bool shown);
    void setEffortFormat(int unitCode, bool shown);
    void setDurationAndEffortFormat(int unitCode, bool shown);

    // Texts with the project's display units.
    QString parseDurationNSTimeInterval(double seconds) const;
    QString parseEffortNSTimeInterval(double seconds) const;
    // A lag: non-empty text without a leading sign gets "+".
    QString parseTimeBufferNSTimeInterval(double seconds) const;
    // Calendar time (24-hour days).
    QString parseTimeInterval(double seconds) const;
    // |seconds| as 365-day years, 30-day months, days, hours, minutes and seconds.
    static DateComponents dateComponentsFrom(double seconds);

    // After a calendar edit: re-dates every task on the new working time under the drawing lock.
    void calendarWasChanged(const VLCalendar *calendar);

    QVariant valueForKey(const QString &key) const override;

private:
    void post(const QString &name, const QVariant &object = {}) const;
    void takeUndoSnapshot();
    void markEdited();
    static UnitConversions withDefaultConversions(const UnitConversions &conversions);
    void changeTable(const QString &key, const std::function<void()> &change);

    bool m_timeOfDay = true;
    float m_verticalScale = kDefaultVerticalScale;
    float m_horizontalScale = kDefaultHorizontalScale;
    float m_verticalScaleIOS = kDefaultVerticalScale;
    ProjectSettingsHost *m_document = nullptr;
    quint64 m_timeMode = 0;
    quint64 m_granularity = 2;
    VLCalendarPtr m_calendar;
    Currency m_currency;
    UnitConversions m_effortUnitConversions;
    UnitFormat m_durationFormat;
    UnitFormat m_effortFormat;
    quint64 m_leftLabelInfo = 0;
    quint64 m_rightLabelInfo = 0;
    quint64 m_leftLabelPrefix = 0;
    quint64 m_colorTheme = 1;
    std::shared_ptr<CriticalPaths> m_criticalPath;
    std::shared_ptr<PrintSettings> m_printSettings;
    mutable QMutex m_dateHoursLock;
    std::shared_ptr<WorkHoursCache> m_dateHoursDictionary;
    WorkHoursTable m_dateHoursTable;
    QPointF m_position;
};
