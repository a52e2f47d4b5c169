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
    values.conflictDescriptionForVictom = conflictDescriptionForVictom();
    values.guilty = guilty();
    values.resolvesForGuilty = resolvesForGuilty();
    values.resolvesForVictom = resolvesForVictom();
    values.type = type();
    values.victom = victom();
    values.storedResolvesForGuilty = storedResolvesForGuilty();
    values.storedResolvesForVictom = storedResolvesForVictom();
    return values;
}
