/*
 * Converts a resource's load between the model's time periods and the keyed records stored in an
 * archive. On saving, a collection is turned into one record per period and the records are
 * encoded; on loading, the records are decoded first and the model values are then built from
 * them. In between, the fields stay archive values, so a missing one can still be told from zero.
 * The key strings are part of the stored format and have to match between encoding and decoding.
 */
#include "document/TimePeriodSerializingFactory.h"

#include "document/SerializingFactory.h"

// ---------------------------------------------------------------------------------------------------
// TMTimePeriodSerializingFactory

std::shared_ptr<TMTimePeriodSerializingFactory> TMTimePeriodSerializingFactory::initWithPeriod(const TMTimePeriod &period)
{
    auto record = std::make_shared<TMTimePeriodSerializingFactory>();
    record->m_StartDate = ArchiveValue::fromDate(period.StartDate());
    record->m_EndDate = ArchiveValue::fromDate(period.EndDate());
    record->m_tasksIDs = ArchiveValue::fromInt64List(period.tasksIDs());
    // Without a sum the field keeps its default value, which keeps "no sum" distinct from a sum of
    // 0.0.
    if (period.unitsSum())
        record->m_unitsSum = ArchiveValue::fromDouble(*period.unitsSum());
    return record;
}

TMTimePeriod TMTimePeriodSerializingFactory::deserializedPeriod() const
{
    QList<qint64> tasksIDs;
    tasksIDs.reserve(m_tasksIDs.toList().size());
    for (const ArchiveValue &identifier : m_tasksIDs.toList())
        tasksIDs.append(identifier.toInt64());
    std::optional<double> unitsSum;
    if (!m_unitsSum.isNull())
        unitsSum = m_unitsSum.toDouble();
    // A date that is missing or cannot be read falls back to a default Date, so a period is built
    // in any case.
    return TMTimePeriod(m_StartDate.toDate().value_or(Date()), m_EndDate.toDate().value_or(Date()),
                        std::move(tasksIDs), unitsSum);
}

void TMTimePeriodSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(m_StartDate, QStringLiteral("StartDate"));
    coder.encodeObject(m_EndDate, QStringLiteral("EndDate"));
    coder.encodeObject(m_tasksIDs, QStringLiteral("tasksIDs"));
    coder.encodeObject(m_unitsSum, QStringLiteral("unitsSum"));
}

void TMTimePeriodSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    using Kind = ArchiveValue::Kind;
    m_StartDate = coder.decodeObjectForKey(QStringLiteral("StartDate"), Kind::Date);
    m_EndDate = coder.decodeObjectForKey(QStringLiteral("EndDate"), Kind::Date);
    m_tasksIDs = SerializingFactory::decodeListOfKind(coder, QStringLiteral("tasksIDs"), Kind::Integer);
    // Older files hold whole numbers; any number reads.
    m_unitsSum = coder.decodeObjectForKey(QStringLiteral("unitsSum"), Kind::Double);
}

// ---------------------------------------------------------------------------------------------------
// TMTimePeriodCollectionSerializingFactory

std::shared_ptr<TMTimePeriodCollectionSerializingFactory> TMTimePeriodCollectionSerializingFactory::initWithPeriodsCollection(
    const TMTimePeriodCollection &collection)
{
    auto record = std::make_shared<TMTimePeriodCollectionSerializingFactory>();
    record->m_maxUnitVal = ArchiveValue::fromDouble(collection.maxUnitVal());
    record->m_periods.reserve(collection.count());
    for (const TMTimePeriod &period : collection.periods())
        record->m_periods.append(TMTimePeriodSerializingFactory::initWithPeriod(period));
    return record;
}

TMTimePeriodCollection TMTimePeriodCollectionSerializingFactory::deserializedPeriodsCollection() const
{
    // The helper takes an optional result for each record; this function fills it each time, so no
    // piece is dropped for failing to rebuild.
    const QList<TMTimePeriod> periods = SerializingFactory::rebuiltEach<TMTimePeriodSerializingFactory, TMTimePeriod>(
        m_periods, kClassName, QStringLiteral("periods"),
        [](const TMTimePeriodSerializingFactory &record) { return std::optional(record.deserializedPeriod()); });
    return TMTimePeriodCollection(m_maxUnitVal.toDouble(), periods);
}

void TMTimePeriodCollectionSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(m_maxUnitVal, QStringLiteral("maxUnitVal"));
    // Reserved for the full count, though fewer may be written: three entries with one null give a
    // list of two, in the same order.
    QList<ArchiveValue> periods;
    periods.reserve(m_periods.size());
    for (const auto &period : m_periods) {
        if (period) // an empty entry has nothing to write
            periods.append(ArchiveValue::fromObject(period));
    }
    coder.encodeList(periods, QStringLiteral("periods"));
}

void TMTimePeriodCollectionSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    // Only the records are restored here; the model collection is not built until
    // deserializedPeriodsCollection is called.
    m_maxUnitVal = coder.decodeObjectForKey(QStringLiteral("maxUnitVal"), ArchiveValue::Kind::Double);
    m_periods = SerializingFactory::decodeRecordList<TMTimePeriodSerializingFactory>(coder, QStringLiteral("periods"),
                                                                                    kClassName);
}
