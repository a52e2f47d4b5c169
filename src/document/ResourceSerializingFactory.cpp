/*
 * Converts a work resource or a material to one flat record and back, with a type code telling the
 * two apart. On the way out, initWithAnyResource picks the kind, the shared fields are filled for
 * both and the work-only ones for staff, and encodeWithCoder writes them under text keys. On the
 * way in, initWithCoder reads the keys, resourceValues turns the record into plain model values
 * and deserializedAnyResource builds the kind the code names. Calendar, periods and colour are
 * nested records with their own conversion. The document must be set before rebuilding, since it
 * is handed to the new resource and its calendar.
 */
#include "document/ResourceSerializingFactory.h"

#include "document/SerializingFactory.h"
#include "document/VLDocument.h"
#include "platform/Log.h"

#include <algorithm>
#include <limits>

namespace {

const QString kRecordName = ResourceSerializingFactory::kClassName;

// Units and productivity are stored as whole numbers: truncated toward zero, clamped to the 64-bit
// range, and 0 for a value that is not a number.
ArchiveValue wholeNumber(double value)
{
    // Going through toInt64 here gives the same rounding as resourceValues uses on reading: 2.9 is
    // stored as 2 and -2.9 as -2, and both come back unchanged.
    return ArchiveValue::fromInt64(ArchiveValue::fromDouble(value).toInt64());
}

// Order and duplicates are kept, and an empty list is stored as an empty list rather than as a
// null value.
ArchiveValue stringList(const QStringList &strings)
{
    QList<ArchiveValue> items;
    items.reserve(strings.size());
    for (const QString &text : strings)
        items.append(ArchiveValue::fromString(text));
    return ArchiveValue::fromList(items);
}

// Reverses stringList. Each item is converted with toString and none is dropped, so positions
// match the stored list.
QStringList stringsFrom(const ArchiveValue &list)
{
    QStringList strings;
    strings.reserve(list.toList().size());
    for (const ArchiveValue &item : list.toList())
        strings.append(item.toString());
    return strings;
}

// The items may differ in kind, so each one is converted by the shared helper; variantsFrom has to
// use its counterpart to get the same values back.
ArchiveValue variantList(const QVariantList &values)
{
    QList<ArchiveValue> items;
    items.reserve(values.size());
    for (const QVariant &value : values)
        items.append(SerializingFactory::archiveValueFromVariant(value));
    return ArchiveValue::fromList(items);
}

QVariantList variantsFrom(const ArchiveValue &list)
{
    QVariantList values;
    values.reserve(list.toList().size());
    for (const ArchiveValue &item : list.toList())
        values.append(SerializingFactory::variantFromArchiveValue(item));
    return values;
}

} // namespace

// The kind is found from the object's class, not from a code the resource reports. The result is
// null for a class that is neither Staff nor Materials, so a caller has to check it before use.
std::shared_ptr<ResourceSerializingFactory> ResourceSerializingFactory::initWithAnyResource(
    const ResourceProtocolGSME &resource, VLDocument *document, bool withLoad)
{
    auto record = std::make_shared<ResourceSerializingFactory>();
    // Set before either branch runs, because initWithSharedFields passes m_document on to the
    // calendar's record.
    record->m_document = document;
    if (const auto *staff = dynamic_cast<const Staff *>(&resource)) {
        record->initWithStaff(*staff, withLoad);
    } else if (const auto *materials = dynamic_cast<const Materials *>(&resource)) {
        record->initWithMaterials(*materials, withLoad);
    } else {
        // Saving goes on without this resource rather than ending the application.
        TQPrintLog::printLog(QStringLiteral("ResourceSerializingFactory: a resource of an unknown kind is not stored"));
        return nullptr;
    }
    return record;
}

// Fills what both kinds have in common. Without withLoad the record is a lighter one: it has no
// periods for the diagram and, for staff, no total cost.
void ResourceSerializingFactory::initWithSharedFields(const ResourceProtocolGSME &resource, bool withLoad)
{
    m_uniqueID = ArchiveValue::fromInt64(resource.uniqueID());
    m_title = ArchiveValue::fromString(resource.title());
    m_costToUse = ArchiveValue::fromDouble(resource.costToUse());
    m_costPerHour = ArchiveValue::fromDouble(resource.costPerHour());
    // A person's total cost sums a measure of every assigned task's working time: an undo step
    // leaves it to the rebuild rather than measuring thousands of tasks for every step.
    m_costLeftOut = !withLoad && resource.isStaff();
    // A staff record made without load holds a null value here and sets the flag; a material's
    // cost is stored either way. The flag is not archived, so it only tells resourceValues about a
    // record made from a live resource.
    m_totalCost = m_costLeftOut ? ArchiveValue() : ArchiveValue::fromDouble(resource.totalCost());
    m_totalUses = ArchiveValue::fromInt64(resource.totalUses());
    m_calendar = CalendarSerializingFactory::initWithCalendar(resource.realCalendar(), m_document);
    // The null pointer makes resourceValues leave the periods at their default instead of
    // rebuilding them.
    m_periodsForVisualDiagram =
        withLoad ? TMTimePeriodCollectionSerializingFactory::initWithPeriodsCollection(resource.periodsForVisualDiagram())
                 : nullptr;
    m_attachments = variantList(resource.attachments());
    m_notes = ArchiveValue::fromString(resource.notes());
    // Sorted, so that the same resource always writes the same bytes.
    QList<qint64> tasks(resource.tasks().cbegin(), resource.tasks().cend());
    // It is a copy that gets sorted, so the resource's own tasks stay as they are: 7, 3, 5 is
    // written as 3, 5, 7.
    std::sort(tasks.begin(), tasks.end());
    m_tasks = ArchiveValue::fromInt64List(tasks);
    // A fraction is lost here: 1.5 units are stored as 1.
    m_unit = wholeNumber(resource.unit());
    m_color = Color::initFromNSColor(VLColor::fromQColor(resource.color()));
    // An absent identifier becomes a null value rather than 0, so that resourceValues can tell
    // "none" from a number.
    m_calendarID = resource.calendarID() ? ArchiveValue::fromInt64(*resource.calendarID()) : ArchiveValue();
}

void ResourceSerializingFactory::initWithStaff(const Staff &staff, bool withLoad)
{
    // This code is what deserializedAnyResource switches on, and what initWithCoder uses to choose
    // the bounds for the units.
    m_typeR = ArchiveValue::fromInt64(kWorkCode);
    initWithSharedFields(staff, withLoad);
    // From here on the fields belong to staff alone; initWithMaterials leaves them at their
    // defaults.
    m_productivity = wholeNumber(staff.productivity());
    m_totalHours = ArchiveValue::fromInt64(staff.totalHours());
    m_emails = stringList(staff.emails());
    m_addresses = stringList(staff.addresses());
    m_phoneNumbers = stringList(staff.phoneNumbers());
}

// Productivity, hours, emails, addresses and phone numbers are not set, yet encodeWithCoder still
// writes their keys, so both kinds of record have the same layout.
void ResourceSerializingFactory::initWithMaterials(const Materials &materials, bool withLoad)
{
    m_typeR = ArchiveValue::fromInt64(kMaterialCode);
    initWithSharedFields(materials, withLoad);
}

// Gathers the values for both kinds, without looking at the type code beyond copying it. The
// record itself is not changed, so it can be used to build a resource more than once.
ResourceRecordValues ResourceSerializingFactory::resourceValues() const
{
    ResourceRecordValues values;
    values.typeR = m_typeR.toInt32();
    values.attachments = variantsFrom(m_attachments);
    values.notes = m_notes.toString();
    values.uniqueID = m_uniqueID.toInt64();
    values.title = m_title.toString();
    values.costToUse = m_costToUse.toDouble();
    values.costPerHour = m_costPerHour.toDouble();
    // Not-a-number marks a cost that was left out on purpose; 0 would look like a real cost.
    values.totalCost = m_costLeftOut ? std::numeric_limits<double>::quiet_NaN() : m_totalCost.toDouble();
    values.totalUses = m_totalUses.toInt64();
    for (const ArchiveValue &task : m_tasks.toList())
        values.tasks.append(task.toInt64());
    if (m_calendar) {
        // Kept in a local variable because initWithFactoryObject takes its address, so the values
        // have to live through that call.
        const VLCalendarRecordValues calendar = m_calendar->recordValues();
        values.calendar = VLCalendar::initWithFactoryObject(&calendar, m_document);
        // A calendar that cannot be rebuilt is logged and left null, and the rest of the resource
        // is still returned.
        if (!values.calendar)
            SerializingFactory::logSkippedRecord(kRecordName, QStringLiteral("calendar"));
    }
    // With a null value the field keeps its default, which matches a resource stored without a
    // calendar identifier.
    if (!m_calendarID.isNull())
        values.calendarID = m_calendarID.toInt64();
    // Whole numbers, whatever kind of number was stored.
    values.unit = double(m_unit.toInt64());
    values.color = Color::colorFrom(m_color).toQColor();
    if (m_periodsForVisualDiagram)
        values.periodsForVisualDiagram = m_periodsForVisualDiagram->deserializedPeriodsCollection();
    values.productivity = double(m_productivity.toInt64());
    values.totalHours = m_totalHours.toInt64();
    values.emails = stringsFrom(m_emails);
    values.addresses = stringsFrom(m_addresses);
    values.phoneNumbers = stringsFrom(m_phoneNumbers);
    return values;
}

// The stored code alone decides the class. For any other code the result is null after a log line,
// so the caller must be ready to get no resource.
std::unique_ptr<ResourceProtocolGSME> ResourceSerializingFactory::deserializedAnyResource() const
{
    switch (m_typeR.toInt32()) {
    case kWorkCode:
        return deserializedStaff();
    case kMaterialCode:
        return deserializedMaterial();
    default:
        TQPrintLog::printLog(QStringLiteral("ResourceSerializingFactory: unknown resource type %1 rebuilds nothing")
                                 .arg(m_typeR.toInt32()));
        return nullptr;
    }
}

// The code is not checked here: deserializedAnyResource has already done so, and a direct caller
// has to know that the record describes staff.
std::unique_ptr<Staff> ResourceSerializingFactory::deserializedStaff() const
{
    return Staff::initWithFactoryObject(resourceValues(), m_document);
}

std::unique_ptr<Materials> ResourceSerializingFactory::deserializedMaterial() const
{
    // A material takes none of the keys only work resources write, even when a record holds them.
    return Materials::initWithFactoryObject(resourceValues(), m_document);
}

// The nested calendar record has a document of its own, so it is updated too; otherwise the two
// records would point at different documents.
void ResourceSerializingFactory::setDocument(VLDocument *document)
{
    m_document = document;
    if (m_calendar)
        m_calendar->setDocument(document);
}

// Every key is written for either kind, including fields that are null. The document and the
// left-out flag are not stored. The keys must match those in initWithCoder.
void ResourceSerializingFactory::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(m_typeR, QStringLiteral("typeR"));
    coder.encodeObject(m_uniqueID, QStringLiteral("uniqueID"));
    coder.encodeObject(m_title, QStringLiteral("title"));
    coder.encodeObject(m_costToUse, QStringLiteral("costToUse"));
    coder.encodeObject(m_costPerHour, QStringLiteral("costPerHour"));
    coder.encodeObject(m_totalCost, QStringLiteral("totalCost"));
    coder.encodeObject(m_totalUses, QStringLiteral("totalUses"));
    coder.encodeObject(m_calendar, QStringLiteral("calendar"));
    coder.encodeObject(m_periodsForVisualDiagram, QStringLiteral("periodsForVisualDiagram"));
    coder.encodeObject(m_productivity, QStringLiteral("productivity"));
    coder.encodeObject(m_attachments, QStringLiteral("attachments"));
    coder.encodeObject(m_notes, QStringLiteral("notes"));
    coder.encodeObject(m_tasks, QStringLiteral("tasks"));
    coder.encodeObject(m_totalHours, QStringLiteral("totalHours"));
    coder.encodeObject(m_unit, QStringLiteral("unit"));
    coder.encodeObject(m_emails, QStringLiteral("emails"));
    coder.encodeObject(m_addresses, QStringLiteral("addresses"));
    coder.encodeObject(m_phoneNumbers, QStringLiteral("phoneNumbers"));
    coder.encodeObject(m_color, QStringLiteral("color"));
    coder.encodeObject(m_calendarID, QStringLiteral("calendarID"));
}

void ResourceSerializingFactory::initWithCoder(KeyedUnarchiver &coder)
{
    using Kind = ArchiveValue::Kind;
    // Needed again at the end of this method, where the kind decides which bounds apply.
    m_typeR = coder.decodeObjectForKey(QStringLiteral("typeR"), Kind::Integer);
    m_uniqueID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("uniqueID"), kRecordName);
    m_title = SerializingFactory::decodeBoundedText(coder, QStringLiteral("title"), TextBounds::kName, kRecordName);
    m_costToUse = SerializingFactory::decodeBoundedNumber(coder, QStringLiteral("costToUse"), Kind::Double,
                                                  SerializingFactory::Bounds::kCostToUse, kRecordName);
    m_costPerHour = SerializingFactory::decodeBoundedNumber(coder, QStringLiteral("costPerHour"), Kind::Double,
                                                  SerializingFactory::Bounds::kCostPerHour, kRecordName);
    m_totalCost = coder.decodeObjectForKey(QStringLiteral("totalCost"), Kind::Double);
    m_totalUses = coder.decodeObjectForKey(QStringLiteral("totalUses"), Kind::Integer);
    m_calendar = coder.decodeObjectOfClassForKey<CalendarSerializingFactory>(QStringLiteral("calendar"));
    m_periodsForVisualDiagram = coder.decodeObjectOfClassForKey<TMTimePeriodCollectionSerializingFactory>(
        QStringLiteral("periodsForVisualDiagram"));
    m_productivity = coder.decodeObjectForKey(QStringLiteral("productivity"), Kind::Integer);
    // Only the list itself is asked for by kind, since attachments may hold mixed values;
    // variantsFrom converts the items later.
    m_attachments = coder.decodeObjectForKey(QStringLiteral("attachments"), Kind::List);
    m_notes = SerializingFactory::decodeBoundedText(coder, QStringLiteral("notes"), TextBounds::kLongText, kRecordName);
    // Here the items are given a kind as well, because resourceValues reads each one as a task's
    // integer identifier.
    m_tasks = SerializingFactory::decodeListOfKind(coder, QStringLiteral("tasks"), Kind::Integer);
    m_totalHours = coder.decodeObjectForKey(QStringLiteral("totalHours"), Kind::Integer);
    // Read as it stands for now: its bounds depend on whether this is a work resource, which is
    // settled below.
    m_unit = coder.decodeObjectForKey(QStringLiteral("unit"), Kind::Integer);
    m_emails = SerializingFactory::decodeBoundedTextList(coder, QStringLiteral("emails"), TextBounds::kName, kRecordName);
    m_addresses = SerializingFactory::decodeBoundedTextList(coder, QStringLiteral("addresses"), TextBounds::kLongText,
                                                            kRecordName);
    m_phoneNumbers = SerializingFactory::decodeBoundedTextList(coder, QStringLiteral("phoneNumbers"), TextBounds::kName,
                                                               kRecordName);
    m_color = coder.decodeObjectOfClassForKey<Color>(QStringLiteral("color"));
    m_calendarID = SerializingFactory::decodeIdentifier(coder, QStringLiteral("calendarID"), kRecordName);
    const bool work = m_typeR.toInt32() == kWorkCode;
    // Units are measured differently by kind, so work resources and materials each have their own
    // bounds. The bounded value replaces the one read above.
    m_unit = SerializingFactory::boundedNumber(
        m_unit, work ? SerializingFactory::Bounds::kWorkUnits : SerializingFactory::Bounds::kMaterialUnits, kRecordName,
        QStringLiteral("unit"));
    // Productivity is bounded for work resources only, as a material makes no use of it.
    if (work)
        m_productivity = SerializingFactory::boundedNumber(m_productivity, SerializingFactory::Bounds::kProductivity,
                                                           kRecordName, QStringLiteral("productivity"));
}
