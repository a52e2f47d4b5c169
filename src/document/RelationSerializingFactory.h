#pragma once

#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"
#include "model/Relation.h"

#include <memory>

class VLDocument;

// The archived record of a dependency between two tasks: its identifier, both task identifiers, the
// type code and the lag in working seconds.
class RelationSerializingFactory : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("RelationSerializingFactory");

    static std::shared_ptr<RelationSerializingFactory> initWithRelation(const Relation &relation, VLDocument *document);
    // A new relation on this record's document, as stored: not checked and not registered (the
    // project's loader registers it). The name is the format's; it rebuilds a relation.
    std::unique_ptr<Relation> deserializedResource() const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;
    // Numbers only, and made by the thousand: no archiving to tell it.
    std::size_t heapBytes() const override { return sharedBlockBytes<RelationSerializingFactory>(); }

    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document) { m_document = document; }

    const ArchiveValue &uniqueID() const { return m_uniqueID; }
    void setUniqueID(const ArchiveValue &value) { m_uniqueID = value; }
    const ArchiveValue &from() const { return m_from; }
    void setFrom(const ArchiveValue &value) { m_from = value; }
    const ArchiveValue &to() const { return m_to; }
    void setTo(const ArchiveValue &value) { m_to = value; }
    const ArchiveValue &type() const { return m_type; }
    void setType(const ArchiveValue &value) { m_type = value; }
    const ArchiveValue &connectionTimeBuffer() const { return m_connectionTimeBuffer; }
    void setConnectionTimeBuffer(const ArchiveValue &value) { m_connectionTimeBuffer = value; }

private:
    ArchiveValue m_uniqueID;
    ArchiveValue m_from;
    ArchiveValue m_to;
    ArchiveValue m_type;
    ArchiveValue m_connectionTimeBuffer;
    VLDocument *m_document = nullptr; // not archived
};
