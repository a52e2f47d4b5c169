#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "model/Conflict.h"

#include <memory>

// The archived record of a conflict of any of the three kinds. "type" chooses the class on reading;
// "conflictSort" is the class's code when written and is never read.
class ConflictSerializingFactory : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("ConflictSerializingFactory");

    // Nothing, with a log line, for a conflict of a class other than the three.
    static std::shared_ptr<ConflictSerializingFactory> initWithAnyConflict(const ConflictProtocol &conflict);
    // Fills every field but "conflictSort" from the conflict.
    void initWithConflict(const ConflictProtocol &conflict);

    // By "type" as a 32-bit integer: 0 (also none) ConflictTT, 1 ConflictTP, 2 ConflictTR; any other
    // code rebuilds nothing, with a log line.
    std::unique_ptr<ConflictProtocol> deserializedAnyConflict() const;
    std::unique_ptr<ConflictTT> deserializedConflictTT() const;
    std::unique_ptr<ConflictTP> deserializedConflictTP() const;
    std::unique_ptr<ConflictTR> deserializedConflictTR() const;
    // The eight values every conflict class's rebuild takes.
    ConflictValues conflictValues() const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;
    std::size_t heapBytes() const override
    {
        std::size_t bytes = sharedBlockBytes<ConflictSerializingFactory>();
        for (const ArchiveValue *field : {&m_type, &m_uniqueID, &m_conflictSort, &m_guilty, &m_victim,
                                          &m_conflictDescriptionForGuilty, &m_conflictDescriptionForVictim,
                                          &m_resolvesForGuilty, &m_resolvesForVictim})
            bytes += field->heapBytes();
        return bytes;
    }

    const ArchiveValue &type() const { return m_type; }
    void setType(const ArchiveValue &value) { m_type = value; }
    const ArchiveValue &uniqueID() const { return m_uniqueID; }
    void setUniqueID(const ArchiveValue &value) { m_uniqueID = value; }
    const ArchiveValue &conflictSort() const { return m_conflictSort; }
    void setConflictSort(const ArchiveValue &value) { m_conflictSort = value; }
    const ArchiveValue &guilty() const { return m_guilty; }
    void setGuilty(const ArchiveValue &value) { m_guilty = value; }
    const ArchiveValue &victim() const { return m_victim; }
    void setVictim(const ArchiveValue &value) { m_victim = value; }
    const ArchiveValue &conflictDescriptionForGuilty() const { return m_conflictDescriptionForGuilty; }
    void setConflictDescriptionForGuilty(const ArchiveValue &value) { m_conflictDescriptionForGuilty = value; }
    const ArchiveValue &conflictDescriptionForVictim() const { return m_conflictDescriptionForVictim; }
    void setConflictDescriptionForVictim(const ArchiveValue &value) { m_conflictDescriptionForVictim = value; }
    const ArchiveValue &resolvesForGuilty() const { return m_resolvesForGuilty; }
    void setResolvesForGuilty(const ArchiveValue &value) { m_resolvesForGuilty = value; }
    const ArchiveValue &resolvesForVictim() const { return m_resolvesForVictim; }
    void setResolvesForVictim(const ArchiveValue &value) { m_resolvesForVictim = value; }

private:
    ArchiveValue m_type;
    ArchiveValue m_uniqueID;
    ArchiveValue m_conflictSort;
    ArchiveValue m_guilty;
    ArchiveValue m_victim;
    ArchiveValue m_conflictDescriptionForGuilty;
    ArchiveValue m_conflictDescriptionForVictim;
    ArchiveValue m_resolvesForGuilty;
    ArchiveValue m_resolvesForVictim;
};
