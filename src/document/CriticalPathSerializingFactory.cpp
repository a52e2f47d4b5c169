/*
 * Carries critical-path settings into a keyed archive and back. Writing copies the live settings
 * into a record of archive values, which then encodes itself; reading fills such a record from the
 * coder, reduces it to plain values and builds new settings from those. The document pointer is
 * not part of the archive, so a new record filled by decoding has none until setDocument gives it
 * one.
 */
#include "document/CriticalPathSerializingFactory.h"

#include "document/SerializingFactory.h"
#include "document/VLDocument.h"

std::shared_ptr<CriticalPathsSerializingFactory> CriticalPathsSerializingFactory::initWithAnyCriticalPaths(
    const CriticalPaths &paths, VLDocument *document)
{
    auto record = std::make_shared<CriticalPathsSerializingFactory>();
    record->m_document = document;
    // The colour the settings hold, not the palette's stand-in for none.
    record->m_color = Color::initFromNSColor(paths.storedColor());
    const ArchiveValue limit = SerializingFactory::archiveValueFromVariant(paths.slackLimit());
    // Only a number is a slack limit; anything else would not read back.
    record->m_slackLimit = limit.isNumber() ? limit : ArchiveValue::fromInt64(0);
    record->m_enabled = ArchiveValue::fromBool(paths.enabled());
    return record;
}

CriticalPathsRecordValues CriticalPathsSerializingFactory::recordValues() const
{
    CriticalPathsRecordValues values;
    values.color = Color::colorFrom(m_color);
    // A null limit becomes a 64-bit 0, so that the rebuild is not handed an empty variant.
    values.slackLimit = m_slackLimit.isNull() ? QVariant(qint64(0)) : SerializingFactory::variantFromArchiveValue(m_slackLimit);
    values.enabled = m_enabled.toBool();
    return values;
}

std::shared_ptr<CriticalPaths> CriticalPathsSerializingFactory::deserializedAnyCriticalPaths() const
{
    return CriticalPaths::initWithFactoryObject(recordValues(), m_document);
}

void CriticalPathsSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(m_color, QStringLiteral("color"));
    coder.encodeObject(m_slackLimit, QStringLiteral("slackLimit"));
    coder.encodeObject(m_enabled, QStringLiteral("enabled"));
}

void CriticalPathsSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    using Kind = ArchiveValue::Kind;
    // The keys have to match those encodeWithCoder writes, letter for letter.
    m_color = coder.decodeObjectOfClassForKey<Color>(QStringLiteral("color"));
    m_slackLimit = coder.decodeObjectForKey(QStringLiteral("slackLimit"), Kind::Integer);
    m_enabled = coder.decodeObjectForKey(QStringLiteral("enabled"), Kind::Bool);
}
