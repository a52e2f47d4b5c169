#pragma once

#include "document/CalendarSerializingFactory.h"
#include "model/PrintSettings.h"
#include "model/ProjectSettings.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "worktime/FormingDictWithDayAndWorkHoursClass.h"

#include <QMutex>

#include <memory>

// The archived record of a document's settings: chart scales and position, time mode and detail,
// currency, the calendar, critical-path and print settings as nested records, the unit tables as
// pairs of lists, the bar labels, the colour theme, the time-of-day switch and the day-hours table.
class ProjectSettingsSerializingFactory : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("ProjectSettingsSerializingFactory");

    static std::shared_ptr<ProjectSettingsSerializingFactory> initWithSettings(const ProjectSettings &settings,
                                                                               ProjectSettingsHost *document);
    // New settings on this record's document; the nested records are rebuilt with that document too.
    std::unique_ptr<ProjectSettings> deserializedSettings() const;
    // What the settings' rebuild takes; each dictionary paired up to its shorter list.
    ProjectSettingsRecordValues recordValues() const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;

    const ArchiveValue &horizontalScale() const { return m_horizontalScale; }
    void setHorizontalScale(const ArchiveValue &value) { m_horizontalScale = value; }
    const ArchiveValue &currency() const { return m_currency; }
    void setCurrency(const ArchiveValue &value) { m_currency = value; }
    const ArchiveValue &verticalScale() const { return m_verticalScale; }
    void setVerticalScale(const ArchiveValue &value) { m_verticalScale = value; }
    const ArchiveValue &timeMode() const { return m_timeMode; }
    void setTimeMode(const ArchiveValue &value) { m_timeMode = value; }
    const ArchiveValue &positionX() const { return m_positionX; }
    void setPositionX(const ArchiveValue &value) { m_positionX = value; }
    const ArchiveValue &positionY() const { return m_positionY; }
    void setPositionY(const ArchiveValue &value) { m_positionY = value; }
    const ArchiveValue &granularity() const { return m_granularity; }
    void setGranularity(const ArchiveValue &value) { m_granularity = value; }
    const std::shared_ptr<CalendarSerializingFactory> &calendar() const { return m_calendar; }
    void setCalendar(std::shared_ptr<CalendarSerializingFactory> value) { m_calendar = std::move(value); }
    // The critical-path record (a CriticalPathsSerializingFactory); when it is missing the settings
    // take their default critical-path settings from the document.
    const std::shared_ptr<KeyedArchivable> &criticalPaths() const { return m_criticalPaths; }
    void setCriticalPaths(std::shared_ptr<KeyedArchivable> value) { m_criticalPaths = std::move(value); }
    const std::shared_ptr<PrintSettingsSerializingFactory> &printSettings() const { return m_printSettings; }
    void setPrintSettings(std::shared_ptr<PrintSettingsSerializingFactory> value) { m_printSettings = std::move(value); }
    const ArchiveValue &effortUnitConversionsKeys() const { return m_effortUnitConversionsKeys; }
    void setEffortUnitConversionsKeys(const ArchiveValue &value) { m_effortUnitConversionsKeys = value; }
    const ArchiveValue &effortUnitConversionsValues() const { return m_effortUnitConversionsValues; }
    void setEffortUnitConversionsValues(const ArchiveValue &value) { m_effortUnitConversionsValues = value; }
    const ArchiveValue &durationFormatKeys() const { return m_durationFormatKeys; }
    void setDurationFormatKeys(const ArchiveValue &value) { m_durationFormatKeys = value; }
    const ArchiveValue &durationFormatValues() const { return m_durationFormatValues; }
    void setDurationFormatValues(const ArchiveValue &value) { m_durationFormatValues = value; }
    const ArchiveValue &effortFormatKeys() const { return m_effortFormatKeys; }
    void setEffortFormatKeys(const ArchiveValue &value) { m_effortFormatKeys = value; }
    const ArchiveValue &effortFormatValues() const { return m_effortFormatValues; }
    void setEffortFormatValues(const ArchiveValue &value) { m_effortFormatValues = value; }
    const ArchiveValue &leftLabelInfo() const { return m_leftLabelInfo; }
    void setLeftLabelInfo(const ArchiveValue &value) { m_leftLabelInfo = value; }
    const ArchiveValue &rightLabelInfo() const { return m_rightLabelInfo; }
    void setRightLabelInfo(const ArchiveValue &value) { m_rightLabelInfo = value; }
    const ArchiveValue &leftLabelPrefix() const { return m_leftLabelPrefix; }
    void setLeftLabelPrefix(const ArchiveValue &value) { m_leftLabelPrefix = value; }
    // The day-hours lists are read and replaced under the record's lock.
    ArchiveValue dateHoursDictionaryKeys() const;
    void setDateHoursDictionaryKeys(const ArchiveValue &value);
    ArchiveValue dateHoursDictionaryValues() const;
    void setDateHoursDictionaryValues(const ArchiveValue &value);
    const ArchiveValue &colorTheme() const { return m_colorTheme; }
    void setColorTheme(const ArchiveValue &value) { m_colorTheme = value; }
    const ArchiveValue &timeOfDay() const { return m_timeOfDay; }
    void setTimeOfDay(const ArchiveValue &value) { m_timeOfDay = value; }
    // The title of the baseline the document showed when it was written; not part of the settings
    // themselves (an undo step's record has none), and only written when there is one.
    const ArchiveValue &shownBaseline() const { return m_shownBaseline; }
    void setShownBaseline(const ArchiveValue &value) { m_shownBaseline = value; }
    ProjectSettingsHost *document() const { return m_document; }
    // Binds the nested calendar and print-settings records to the same document.
    void setDocument(ProjectSettingsHost *document);

    // The day-hours table as a day start to hours map, and back into the two lists. Pairs whose key is
    // not a date or whose value is not a number are left out.
    WorkHoursTable dateHoursTable() const;
    void setDateHoursTable(const WorkHoursTable &table);

private:
    ArchiveValue m_horizontalScale;
    ArchiveValue m_currency;
    ArchiveValue m_verticalScale;
    ArchiveValue m_timeMode;
    ArchiveValue m_positionX;
    ArchiveValue m_positionY;
    ArchiveValue m_granularity;
    std::shared_ptr<CalendarSerializingFactory> m_calendar;
    std::shared_ptr<KeyedArchivable> m_criticalPaths;
    std::shared_ptr<PrintSettingsSerializingFactory> m_printSettings;
    ArchiveValue m_effortUnitConversionsKeys;
    ArchiveValue m_effortUnitConversionsValues;
    ArchiveValue m_durationFormatKeys;
    ArchiveValue m_durationFormatValues;
    ArchiveValue m_effortFormatKeys;
    ArchiveValue m_effortFormatValues;
    ArchiveValue m_leftLabelInfo;
    ArchiveValue m_rightLabelInfo;
    ArchiveValue m_leftLabelPrefix;
    mutable QMutex m_dateHoursLock;
    ArchiveValue m_dateHoursDictionaryKeys;
    ArchiveValue m_dateHoursDictionaryValues;
    ArchiveValue m_colorTheme;
    ArchiveValue m_timeOfDay;
    ArchiveValue m_shownBaseline;
    ProjectSettingsHost *m_document = nullptr; // not archived
};
