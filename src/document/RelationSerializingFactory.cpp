/*
 * Carries a relation between the model and the archive as a record of plain numbers. For storing,
 * initWithRelation copies the numbers into a record and encodeWithCoder writes them under text
 * keys; for loading, initWithCoder fills a record from the same keys and deserializedResource
 * builds a relation from it. The document pointer is not among the keys, so a decoded record needs
 * setDocument before deserializedResource can pass a document on.
 */
#include "document/RelationSerializingFactory.h"

#include "document/SerializingFactory.h"
#include "document/VLDocument.h"

std::shared_ptr<RelationSerializingFactory> RelationSerializingFactory::initWithRelation(const Relation &relation,
                                                                                         VLDocument *document)
{
    auto record = std::make_shared<RelationSerializingFactory>();
    record->m_document = document;
    record->m_uniqueID = ArchiveValue::fromInt64(relation.uniqueID());
    record->m_from = ArchiveValue::fromInt64(relation.from());
    record->m_to = ArchiveValue::fromInt64(relation.to());
    // Held as a signed number like the other integers, and read back as unsigned by
    // deserializedResource.
    record->m_type = ArchiveValue::fromInt64(static_cast<qint64>(relation.typeOfRelation()));
    record->m_connectionTimeBuffer = ArchiveValue::fromDouble(relation.connectionTimeBuffer());
    return record;
}

std::unique_ptr<Relation> RelationSerializingFactory::deserializedResource() const
{
    return std::make_unique<Relation>(m_uniqueID.toInt64(), m_from.toInt64(), m_to.toInt64(), m_type.toUInt64(),
                                      m_connectionTimeBuffer.toDouble(), m_document);
}

void RelationSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    // These keys must stay the same as those in initWithCoder: a key changed on one side only is
    // no longer found on loading.
    coder.encodeObject(m_uniqueID, QStringLiteral("uniqueID"));
    coder.encodeObject(m_from, QStringLiteral("from"));
    coder.encodeObject(m_to, QStringLiteral("to"));
    coder.encodeObject(m_type, QStringLiteral("type"));
    coder.encodeObject(m_connectionTimeBuffer, QStringLiteral("connectionTimeBuffer"));
}

void RelationSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    using Kind = ArchiveValue::Kind;
    m_uniqueID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("uniqueID"), kClassName);
    m_from = coder.decodeObjectForKey(QStringLiteral("from"), Kind::Integer);
    m_to = coder.decodeObjectForKey(QStringLiteral("to"), Kind::Integer);
    m_type = coder.decodeObjectForKey(QStringLiteral("type"), Kind::Integer);
    // The lag is decoded against Bounds::kLag, under this class name.
    m_connectionTimeBuffer = SerializingFactory::decodeBoundedNumber(coder, QStringLiteral("connectionTimeBuffer"),
                                                                     Kind::Double, SerializingFactory::Bounds::kLag,
                                                                     kClassName);
}
