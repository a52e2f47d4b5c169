/*
 * Copies a conflict's values through its virtual getters, so one function serves every kind;
 * kindCode() is not among them.
 */
#include "model/Conflict.h"

std::unique_ptr<ConflictProtocol> ConflictProtocol::initWithConflict(const ConflictProtocol &)
{
    return nullptr;
}

ConflictValues ConflictProtocol::values() const
{
    ConflictValues values;
    values.uniqueID = uniqueID();
    values.conflictDescriptionForGuilty = conflictDescriptionForGuilty();
    values.conflictDescriptionForVictim = conflictDescriptionForVictim();
    values.guilty = guilty();
    values.resolvesForGuilty = resolvesForGuilty();
    values.resolvesForVictim = resolvesForVictim();
    values.type = type();
    values.victim = victim();
    // In ConflictOfKind the map setters leave these two untouched, so they can differ from the
    // maps copied above.
    values.storedResolvesForGuilty = storedResolvesForGuilty();
    values.storedResolvesForVictim = storedResolvesForVictim();
    return values;
}
