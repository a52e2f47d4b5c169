#pragma once

#include "model/TMTimePeriod.h"
#include "model/TMTimePeriodCollection.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <memory>

// The archived record of one piece of a resource's load.
class TMTimePeriodSerializingFactory : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("TMTimePeriodSerializingFactory");

    static std::shared_ptr<TMTimePeriodSerializingFactory> initWithPeriod(const TMTimePeriod &period);
    // The dates and the units sum as stored (a missing date is the reference date, a missing sum none);
    // the task identifiers as a set.
    TMTimePeriod deserializedPeriod() const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;

    const ArchiveValue &StartDate() const { return m_StartDate; }
    void setStartDate(const ArchiveValue &value) { m_StartDate = value; }
    const ArchiveValue &EndDate() const { return m_EndDate; }
    void setEndDate(const ArchiveValue &value) { m_EndDate = value; }
    const ArchiveValue &tasksIDs() const { return m_tasksIDs; }
    void setTasksIDs(const ArchiveValue &value) { m_tasksIDs = value; }
    const ArchiveValue &unitsSum() const { return m_unitsSum; }
    void setUnitsSum(const ArchiveValue &value) { m_unitsSum = value; }

private:
    ArchiveValue m_StartDate;
    ArchiveValue m_EndDate;
    ArchiveValue m_tasksIDs;
    ArchiveValue m_unitsSum;
};

// The archived record of a resource's whole load: the largest units sum and the pieces in order.
class TMTimePeriodCollectionSerializingFactory : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("TMTimePeriodCollectionSerializingFactory");

    static std::shared_ptr<TMTimePeriodCollectionSerializingFactory> initWithPeriodsCollection(
        const TMTimePeriodCollection &collection);
    // The largest sum as stored, then each piece in list order; an empty piece record is left out
    // with a log line.
    TMTimePeriodCollection deserializedPeriodsCollection() const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;

    const ArchiveValue &maxUnitVal() const { return m_maxUnitVal; }
    void setMaxUnitVal(const ArchiveValue &value) { m_maxUnitVal = value; }
    const QList<std::shared_ptr<TMTimePeriodSerializingFactory>> &periods() const { return m_periods; }
    void setPeriods(const QList<std::shared_ptr<TMTimePeriodSerializingFactory>> &value) { m_periods = value; }

private:
    ArchiveValue m_maxUnitVal;
    QList<std::shared_ptr<TMTimePeriodSerializingFactory>> m_periods;
};
