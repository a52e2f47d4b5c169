/*
 * Moves print settings and page headers between live objects and keyed-archive records, and maps
 * header tags to their titles and back. To save, the live settings are boxed into a record that
 * encodes itself; to read, the record decodes itself and then builds the live settings, and the
 * header and footer records nested in it go the same way. The document pointer is not part of the
 * archive, so a record that was just read needs one set before it builds live objects, or they get
 * a null document. The class registration has to reach the registry before reading, because both
 * record classes are found through their registered names.
 */
#include "PrintSettings.h"

#include "platform/Localized.h"

namespace {

// Tag identifiers with their English titles, in the order titles are matched.
struct TagTitle
{
    // Bound to the static string of PrintSettingsHeader, not a copy: binding needs only its
    // address, so the table does not depend on the string being constructed first.
    const QString &identifier;
    const char *title;
};

// The none identifier has no row, so its title is empty and an unmatched title falls back to it. A
// new tag needs a row here, or it has no title and its title reads back as none.
const TagTitle kTagTitles[] = {
    {PrintSettingsHeader::kPrintTimeIdentifier, "Print time"},
    {PrintSettingsHeader::kProjectTitleIdentifier, "Project title"},
    {PrintSettingsHeader::kPageNumberIdentifier, "Page number"},
    {PrintSettingsHeader::kLastEditTimeIdentifier, "Last edit time"},
    {PrintSettingsHeader::kPathFileIdentifier, "Path file"},
    {PrintSettingsHeader::kPageCountIdentifier, "Page count"},
};

// The English title is the lookup text, and it is read as Latin-1, so titles in the table must
// stay within that character set.
QString localized(const char *english)
{
    return TQLocalized::string(QString::fromLatin1(english));
}

// The box follows the type the variant holds, not what it could convert to: the text "12" stays a
// string. The narrower integers are widened to 64 bits.
ArchiveValue archiveValueFromVariant(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return ArchiveValue::fromBool(value.toBool());
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Long:
    case QMetaType::Short:
        return ArchiveValue::fromInt64(value.toLongLong());
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
    case QMetaType::UShort:
        return ArchiveValue::fromUInt64(value.toULongLong());
    case QMetaType::Float:
        return ArchiveValue::fromFloat(value.toFloat());
    case QMetaType::Double:
        return ArchiveValue::fromDouble(value.toDouble());
    // Other types are stored as their text, which is empty where the variant has no conversion to
    // text. An invalid variant is therefore stored as an empty string and not left out.
    default:
        return ArchiveValue::fromString(value.toString());
    }
}

// Not an exact inverse of archiveValueFromVariant: an int comes back as a 64-bit integer and a
// float as a double. Kinds without a case give an invalid variant, which zoneFromArchive takes as
// the sign to drop the entry.
QVariant variantFromArchiveValue(const ArchiveValue &value)
{
    switch (value.kind()) {
    case ArchiveValue::Kind::Bool:
        return value.toBool();
    case ArchiveValue::Kind::Integer:
        return value.toInt64();
    case ArchiveValue::Kind::UnsignedInteger:
        return value.toUInt64();
    case ArchiveValue::Kind::Float:
    case ArchiveValue::Kind::Double:
        return value.toDouble();
    case ArchiveValue::Kind::String:
        return value.toString();
    default:
        return QVariant();
    }
}

// An empty zone gives an empty list. A QVariantMap is walked in key order, so equal items are
// stored with their entries in the same order, "contents" ahead of "type".
ArchiveValue zoneToArchive(const QList<PrintHeaderItem> &items)
{
    QList<ArchiveValue> list;
    list.reserve(items.size());
    for (const PrintHeaderItem &item : items) {
        // Two parallel lists, filled in the same step: the key at index i belongs to the value at
        // index i, and zoneFromArchive pairs them the same way.
        QList<ArchiveValue> keys;
        QList<ArchiveValue> values;
        for (auto entry = item.constBegin(); entry != item.constEnd(); ++entry) {
            keys.append(ArchiveValue::fromString(entry.key()));
            values.append(archiveValueFromVariant(entry.value()));
        }
        list.append(ArchiveValue::fromDictionary(keys, values));
    }
    return ArchiveValue::fromList(list);
}

// A fresh copy of a stored zone. Items that are not dictionaries become empty items, so that the
// zone keeps its length but such an item prints nothing; text keys only.
QList<PrintHeaderItem> zoneFromArchive(const ArchiveValue &zone)
{
    QList<PrintHeaderItem> items;
    for (const ArchiveValue &stored : zone.toList()) {
        PrintHeaderItem item;
        const QList<ArchiveValue> &keys = stored.dictionaryKeys();
        const QList<ArchiveValue> &values = stored.dictionaryValues();
        // An item without keys skips this loop and is still appended below, empty. The index runs
        // over the keys, so each key needs a value at the same place.
        for (qsizetype i = 0; i < keys.size(); ++i) {
            const QVariant value = variantFromArchiveValue(values.at(i));
            // Entries are dropped one by one, not with their item: if only "contents" has an
            // unsupported kind, "type" stays. When a key occurs twice, the later value wins.
            if (keys.at(i).kind() == ArchiveValue::Kind::String && value.isValid())
                item.insert(keys.at(i).toString(), value);
        }
        items.append(item);
    }
    return items;
}

} // namespace

// ---------------------------------------------------------------------------------------------------
// PrintSettingsHeader

std::shared_ptr<PrintSettingsHeader> PrintSettingsHeader::initWithDefault(VLDocument *document)
{
    auto header = std::make_shared<PrintSettingsHeader>();
    header->m_document = document;
    return header;
}

// The document comes from the argument, not from the record, whose own pointer may still be null
// after reading.
std::shared_ptr<PrintSettingsHeader> PrintSettingsHeader::initWithFactoryObject(
    const PrintSettingsHeaderSerializingFactory &record, VLDocument *document)
{
    auto header = std::make_shared<PrintSettingsHeader>();
    header->m_document = document;
    header->m_lefts = zoneFromArchive(record.lefts());
    header->m_centers = zoneFromArchive(record.centers());
    header->m_rights = zoneFromArchive(record.rights());
    return header;
}

// The item stores the identifier and not the title, so the title can be looked up in whatever
// language is current when it is shown.
PrintHeaderItem PrintSettingsHeader::tagItem(const QString &identifier)
{
    return {{QStringLiteral("type"), QStringLiteral("tags")}, {QStringLiteral("contents"), identifier}};
}

// The title is translated at each call, so nothing is kept from an earlier language.
// kPageNumberIdentifier gives the translation of "Page number".
QString PrintSettingsHeader::stringIdentifierFrom(const QString &identifier)
{
    for (const TagTitle &tag : kTagTitles) {
        if (tag.identifier == identifier)
            return localized(tag.title);
    }
    return QString();
}

// Each row is tried in English and in translation before the next one, so the first row matching
// either way wins. "Page number" is recognized in every language; the comparison is exact and
// case-sensitive.
QString PrintSettingsHeader::typeIdentifierFrom(const QString &title)
{
    for (const TagTitle &tag : kTagTitles) {
        if (title == QLatin1String(tag.title) || title == localized(tag.title))
            return tag.identifier;
    }
    return kNoneIdentifier;
}

// ---------------------------------------------------------------------------------------------------
// PrintSettings

std::shared_ptr<PrintSettings> PrintSettings::initWithDefault(VLDocument *document)
{
    auto settings = std::make_shared<PrintSettings>();
    settings->m_document = document;
    // The class itself starts with a scale of 0.0 and zero margins, so usable defaults exist only
    // after these assignments.
    settings->m_nsScalingFactor = 1.0;
    settings->m_nsOrientation = 0;
    // With 72 points to the inch, 54 is three quarters of an inch and 36 is half an inch.
    settings->m_nsTopMargin = 54.0;
    settings->m_nsBottomMargin = 54.0;
    settings->m_nsLeftMargin = 36.0;
    settings->m_nsRightMargin = 36.0;
    settings->m_header = PrintSettingsHeader::initWithDefault(document);
    settings->m_header->setLefts({PrintSettingsHeader::tagItem(PrintSettingsHeader::kProjectTitleIdentifier)});
    settings->m_header->setRights({PrintSettingsHeader::tagItem(PrintSettingsHeader::kLastEditTimeIdentifier)});
    settings->m_footer = PrintSettingsHeader::initWithDefault(document);
    settings->m_footer->setRights({PrintSettingsHeader::tagItem(PrintSettingsHeader::kPageNumberIdentifier)});
    return settings;
}

std::shared_ptr<PrintSettings> PrintSettings::initWithFactoryObject(const PrintSettingsSerializingFactory &record,
                                                                    VLDocument *document)
{
    auto settings = std::make_shared<PrintSettings>();
    settings->m_document = document;
    // The numbers are taken as the record gives them, without a range check; the values of
    // initWithDefault do not stand in here.
    settings->m_nsScalingFactor = record.nsScalingFactor().toDouble();
    settings->m_nsOrientation = record.nsOrientation().toInt64();
    settings->m_nsTopMargin = record.nsTopMargin().toDouble();
    settings->m_nsBottomMargin = record.nsBottomMargin().toDouble();
    settings->m_nsLeftMargin = record.nsLeftMargin().toDouble();
    settings->m_nsRightMargin = record.nsRightMargin().toDouble();
    // The nested records are rebuilt with this document: after reading, only the outer record has one.
    settings->m_header = record.header() ? PrintSettingsHeader::initWithFactoryObject(*record.header(), document)
                                         : PrintSettingsHeader::initWithDefault(document);
    settings->m_footer = record.footer() ? PrintSettingsHeader::initWithFactoryObject(*record.footer(), document)
                                         : PrintSettingsHeader::initWithDefault(document);
    return settings;
}

// ---------------------------------------------------------------------------------------------------
// PrintSettingsHeaderSerializingFactory

std::shared_ptr<PrintSettingsHeaderSerializingFactory> PrintSettingsHeaderSerializingFactory::initWithPrintSettingsHeader(
    const PrintSettingsHeader &header, VLDocument *document)
{
    auto record = std::make_shared<PrintSettingsHeaderSerializingFactory>();
    record->m_document = document;
    record->m_lefts = zoneToArchive(header.lefts());
    record->m_centers = zoneToArchive(header.centers());
    record->m_rights = zoneToArchive(header.rights());
    return record;
}

// Hands on the record's own document, so setDocument has to come first on a record that was read
// from an archive.
std::shared_ptr<PrintSettingsHeader> PrintSettingsHeaderSerializingFactory::deserializedPrintSettingsHeader() const
{
    return PrintSettingsHeader::initWithFactoryObject(*this, m_document);
}

void PrintSettingsHeaderSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    // The three keys are part of the stored format and must stay the same as those in
    // initWithCoder.
    coder.encodeObject(m_lefts, QStringLiteral("lefts"));
    coder.encodeObject(m_centers, QStringLiteral("centers"));
    coder.encodeObject(m_rights, QStringLiteral("rights"));
}

void PrintSettingsHeaderSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    // Each zone is requested as a list, the kind zoneToArchive produces. The contents of the list
    // are not looked at until zoneFromArchive walks it.
    m_lefts = coder.decodeObjectForKey(QStringLiteral("lefts"), ArchiveValue::Kind::List);
    m_centers = coder.decodeObjectForKey(QStringLiteral("centers"), ArchiveValue::Kind::List);
    m_rights = coder.decodeObjectForKey(QStringLiteral("rights"), ArchiveValue::Kind::List);
}

// ---------------------------------------------------------------------------------------------------
// PrintSettingsSerializingFactory

std::shared_ptr<PrintSettingsSerializingFactory> PrintSettingsSerializingFactory::initWithPrinterSettings(
    const PrintSettings &settings, VLDocument *document)
{
    auto record = std::make_shared<PrintSettingsSerializingFactory>();
    record->m_document = document;
    // The boxes chosen here, an integer for the orientation and doubles for the rest, are the
    // kinds initWithCoder asks for; change both together.
    record->m_nsScalingFactor = ArchiveValue::fromDouble(settings.nsScalingFactor());
    record->m_nsOrientation = ArchiveValue::fromInt64(settings.nsOrientation());
    record->m_nsTopMargin = ArchiveValue::fromDouble(settings.nsTopMargin());
    record->m_nsBottomMargin = ArchiveValue::fromDouble(settings.nsBottomMargin());
    record->m_nsLeftMargin = ArchiveValue::fromDouble(settings.nsLeftMargin());
    record->m_nsRightMargin = ArchiveValue::fromDouble(settings.nsRightMargin());
    // Without a live header the record's pointer stays null, and building settings from that
    // record then gives an empty header, not a null one. The footer follows the same rule.
    if (settings.header())
        record->m_header = PrintSettingsHeaderSerializingFactory::initWithPrintSettingsHeader(*settings.header(), document);
    if (settings.footer())
        record->m_footer = PrintSettingsHeaderSerializingFactory::initWithPrintSettingsHeader(*settings.footer(), document);
    return record;
}

std::shared_ptr<PrintSettings> PrintSettingsSerializingFactory::deserializedPrintSettings() const
{
    return PrintSettings::initWithFactoryObject(*this, m_document);
}

void PrintSettingsSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(m_nsScalingFactor, QStringLiteral("nsScalingFactor"));
    // The spelling of this key belongs to the stored format, and initWithCoder reads the same one.
    // Changing it on either side would lose the orientation of plans already saved.
    coder.encodeObject(m_nsOrientation, QStringLiteral("nsOrintation"));
    coder.encodeObject(m_nsTopMargin, QStringLiteral("nsTopMargin"));
    coder.encodeObject(m_nsBottomMargin, QStringLiteral("nsBottomMargin"));
    coder.encodeObject(m_nsLeftMargin, QStringLiteral("nsLeftMargin"));
    coder.encodeObject(m_nsRightMargin, QStringLiteral("nsRightMargin"));
    coder.encodeObject(m_header, QStringLiteral("header"));
    coder.encodeObject(m_footer, QStringLiteral("footer"));
}

void PrintSettingsSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    m_nsScalingFactor = coder.decodeObjectForKey(QStringLiteral("nsScalingFactor"), ArchiveValue::Kind::Double);
    m_nsOrientation = coder.decodeObjectForKey(QStringLiteral("nsOrintation"), ArchiveValue::Kind::Integer);
    m_nsTopMargin = coder.decodeObjectForKey(QStringLiteral("nsTopMargin"), ArchiveValue::Kind::Double);
    m_nsBottomMargin = coder.decodeObjectForKey(QStringLiteral("nsBottomMargin"), ArchiveValue::Kind::Double);
    m_nsLeftMargin = coder.decodeObjectForKey(QStringLiteral("nsLeftMargin"), ArchiveValue::Kind::Double);
    m_nsRightMargin = coder.decodeObjectForKey(QStringLiteral("nsRightMargin"), ArchiveValue::Kind::Double);
    // The nested records come back without a document, which is why
    // PrintSettings::initWithFactoryObject passes its own one down to them.
    m_header = coder.decodeObjectOfClassForKey<PrintSettingsHeaderSerializingFactory>(QStringLiteral("header"));
    m_footer = coder.decodeObjectOfClassForKey<PrintSettingsHeaderSerializingFactory>(QStringLiteral("footer"));
}

void PrintSettingsSerializingFactory::registerClasses(KeyedClassRegistry &registry)
{
    // The header class is needed as well, since a settings record holds header records. The names
    // must equal what archiveClassName returns, as that is how a record names its class.
    registry.registerClass<PrintSettingsSerializingFactory>(kClassName);
    registry.registerClass<PrintSettingsHeaderSerializingFactory>(PrintSettingsHeaderSerializingFactory::kClassName);
}
