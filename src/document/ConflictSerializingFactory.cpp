/*
 * Saves a conflict of one of three classes as a flat record and rebuilds an object of the matching
 * class from it. On saving, initWithAnyConflict() finds the class and initWithConflict() copies
 * the fields the classes share. On loading, initWithCoder() fills the record,
 * deserializedAnyConflict() picks the class, and conflictValues() supplies the same set of values
 * to whichever constructor is chosen. An unknown kind is logged and gives a null pointer in both
 * directions, so callers must test for it.
 */
#include "document/ConflictSerializingFactory.h"

#include "document/SerializingFactory.h"
#include "platform/Log.h"

namespace {

// Resolutions are carried as stored: the stored dictionary goes back unchanged (keys keep their kind)
// unless the conflict's map was changed since.
ArchiveValue resolvesToWrite(const QVariantMap &resolves, const ArchiveValue &stored)
{
    // Map keys are strings, so a dictionary rebuilt from the map could not tell an integer key 3
    // from the text "3"; returning the stored value keeps that difference. Anything other than a
    // stored dictionary fails the kind test and is built from the map.
    if (stored.kind() == ArchiveValue::Kind::Dictionary
        && SerializingFactory::variantMapFromArchiveDictionary(stored) == resolves)
        return stored;
    return SerializingFactory::archiveDictionaryFromVariantMap(resolves);
}

} // namespace

std::shared_ptr<ConflictSerializingFactory> ConflictSerializingFactory::initWithAnyConflict(const ConflictProtocol &conflict)
{
    // Kind codes must be zero or greater, because a negative value is taken below to mean that no
    // class matched.
    qint64 sort = -1;
    // The class of the object decides the sort, not its type(), which is stored in a field of its
    // own. If one of these classes ever derives from another, the derived one must be tested
    // first.
    if (dynamic_cast<const ConflictTT *>(&conflict))
        sort = ConflictTT::kKindCode;
    else if (dynamic_cast<const ConflictTP *>(&conflict))
        sort = ConflictTP::kKindCode;
    else if (dynamic_cast<const ConflictTR *>(&conflict))
        sort = ConflictTR::kKindCode;
    if (sort < 0) {
        // Saving goes on without this conflict rather than ending the application.
        TQPrintLog::printLog(QStringLiteral("ConflictSerializingFactory: a conflict of an unknown kind is not stored"));
        return nullptr;
    }
    auto record = std::make_shared<ConflictSerializingFactory>();
    record->initWithConflict(conflict);
    // initWithConflict() sees only the common interface and leaves the sort alone, so it is filled
    // in here, where the class is known.
    record->m_conflictSort = ArchiveValue::fromInt64(sort);
    return record;
}

void ConflictSerializingFactory::initWithConflict(const ConflictProtocol &conflict)
{
    m_type = ArchiveValue::fromInt64(conflict.type());
    m_uniqueID = ArchiveValue::fromInt64(conflict.uniqueID());
    m_guilty = ArchiveValue::fromInt64(conflict.guilty());
    m_victim = ArchiveValue::fromInt64(conflict.victim());
    m_conflictDescriptionForGuilty = ArchiveValue::fromString(conflict.conflictDescriptionForGuilty());
    m_conflictDescriptionForVictim = ArchiveValue::fromString(conflict.conflictDescriptionForVictim());
    m_resolvesForGuilty = resolvesToWrite(conflict.resolvesForGuilty(), conflict.storedResolvesForGuilty());
    m_resolvesForVictim = resolvesToWrite(conflict.resolvesForVictim(), conflict.storedResolvesForVictim());
}

ConflictValues ConflictSerializingFactory::conflictValues() const
{
    ConflictValues values;
    values.uniqueID = m_uniqueID.toInt64();
    values.conflictDescriptionForGuilty = m_conflictDescriptionForGuilty.toString();
    values.conflictDescriptionForVictim = m_conflictDescriptionForVictim.toString();
    values.guilty = m_guilty.toInt64();
    values.resolvesForGuilty = SerializingFactory::variantMapFromArchiveDictionary(m_resolvesForGuilty);
    values.resolvesForVictim = SerializingFactory::variantMapFromArchiveDictionary(m_resolvesForVictim);
    // The raw dictionaries travel beside the converted maps so that resolvesToWrite() can compare
    // the two at the next save.
    values.storedResolvesForGuilty = m_resolvesForGuilty;
    values.storedResolvesForVictim = m_resolvesForVictim;
    values.type = m_type.toInt64();
    values.victim = m_victim.toInt64();
    return values;
}

std::unique_ptr<ConflictProtocol> ConflictSerializingFactory::deserializedAnyConflict() const
{
    // The stored type chooses the class here, not the sort. A conflict therefore comes back as the
    // same class only if its type() equals the kKindCode of that class.
    switch (m_type.toInt32()) {
    case ConflictTT::kKindCode:
        return deserializedConflictTT();
    case ConflictTP::kKindCode:
        return deserializedConflictTP();
    case ConflictTR::kKindCode:
        return deserializedConflictTR();
    default:
        TQPrintLog::printLog(QStringLiteral("ConflictSerializingFactory: unknown conflict type %1 rebuilds nothing")
                                 .arg(m_type.toInt32()));
        return nullptr;
    }
}

// The three typed rebuilds do not look at the stored type: a direct call gives the class it names,
// whatever the record says.
std::unique_ptr<ConflictTT> ConflictSerializingFactory::deserializedConflictTT() const
{
    return std::make_unique<ConflictTT>(conflictValues());
}

std::unique_ptr<ConflictTP> ConflictSerializingFactory::deserializedConflictTP() const
{
    return std::make_unique<ConflictTP>(conflictValues());
}

std::unique_ptr<ConflictTR> ConflictSerializingFactory::deserializedConflictTR() const
{
    return std::make_unique<ConflictTR>(conflictValues());
}

void ConflictSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(m_type, QStringLiteral("type"));
    coder.encodeObject(m_uniqueID, QStringLiteral("uniqueID"));
    coder.encodeObject(m_conflictSort, QStringLiteral("conflictSort"));
    coder.encodeObject(m_guilty, QStringLiteral("guilty"));
    // The spelling "victom", here and in two keys below, belongs to the stored format and is
    // repeated in initWithCoder(). Both sides must stay the same, or the values in existing
    // archives would no longer be found.
    coder.encodeObject(m_victim, QStringLiteral("victom"));
    coder.encodeObject(m_conflictDescriptionForGuilty, QStringLiteral("conflictDescriptionForGuilty"));
    coder.encodeObject(m_conflictDescriptionForVictim, QStringLiteral("conflictDescriptionForVictom"));
    coder.encodeObject(m_resolvesForGuilty, QStringLiteral("resolvesForGuilty"));
    coder.encodeObject(m_resolvesForVictim, QStringLiteral("resolvesForVictom"));
}

void ConflictSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    using Kind = ArchiveValue::Kind;
    m_type = coder.decodeObjectForKey(QStringLiteral("type"), Kind::Integer);
    m_uniqueID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("uniqueID"), kClassName);
    m_conflictSort = coder.decodeObjectForKey(QStringLiteral("conflictSort"), Kind::Integer);
    m_guilty = coder.decodeObjectForKey(QStringLiteral("guilty"), Kind::Integer);
    m_victim = coder.decodeObjectForKey(QStringLiteral("victom"), Kind::Integer);
    m_conflictDescriptionForGuilty = coder.decodeObjectForKey(QStringLiteral("conflictDescriptionForGuilty"), Kind::String);
    m_conflictDescriptionForVictim = coder.decodeObjectForKey(QStringLiteral("conflictDescriptionForVictom"), Kind::String);
    // The dictionaries stay raw archive values in the record and become maps only in
    // conflictValues(), which keeps the original available for writing back.
    m_resolvesForGuilty = coder.decodeDictionaryForKey(QStringLiteral("resolvesForGuilty"));
    m_resolvesForVictim = coder.decodeDictionaryForKey(QStringLiteral("resolvesForVictom"));
}
