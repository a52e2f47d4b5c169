#pragma once

#include "document/CalendarSerializingFactory.h"
#include "document/ColorSerializingFactory.h"
#include "document/TimePeriodSerializingFactory.h"
#include "model/Materials.h"
#include "model/Staff.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <memory>

class VLDocument;

// The archived record of a resource of either kind. "typeR" tells the kind (1 work, 2 material);
// each kind writes and reads its own subset of the keys, and a key a kind does not write holds nothing.
// "unit" and "productivity" are stored as whole numbers, truncated toward zero.
class ResourceSerializingFactory : public KeyedArchivable
{
public:
    static inline const QString kClassName = QStringLiteral("ResorceSerializingFactory");
    static constexpr qint64 kWorkCode = 1;
    static constexpr qint64 kMaterialCode = 2;

    // Nothing, with a log line, for a resource of another kind: saving goes on without it.
    // Without `withLoad` (an undo step's record) the record holds no load pieces (their record stays
    // null) and a work resource's total cost is left out too: both are worked out from the tasks.
    static std::shared_ptr<ResourceSerializingFactory> initWithAnyResource(const ResourceProtocolGSME &resource,
                                                                          VLDocument *document, bool withLoad = true);
    // Fill this record in place from a resource of that kind.
    void initWithStaff(const Staff &staff, bool withLoad = true);
    void initWithMaterials(const Materials &materials, bool withLoad = true);

    // By "typeR" as a 32-bit integer: 1 a work resource, 2 a material; anything else (also none)
    // rebuilds nothing, with a log line.
    std::unique_ptr<ResourceProtocolGSME> deserializedAnyResource() const;
    std::unique_ptr<Staff> deserializedStaff() const;
    std::unique_ptr<Materials> deserializedMaterial() const;
    // What the resources' rebuild takes. The calendar and the load are rebuilt here, the calendar on
    // this record's document (a calendar stored without an identifier takes the project's next one).
    ResourceRecordValues resourceValues() const;

    QString archiveClassName() const override { return kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override;
    void initWithCoder(KeyedUnarchiver &coder) override;

    VLDocument *document() const { return m_document; }
    // Binds the nested calendar record to the same document.
    void setDocument(VLDocument *document);

    const ArchiveValue &typeR() const { return m_typeR; }
    void setTypeR(const ArchiveValue &value) { m_typeR = value; }
    const ArchiveValue &uniqueID() const { return m_uniqueID; }
    void setUniqueID(const ArchiveValue &value) { m_uniqueID = value; }
    const ArchiveValue &title() const { return m_title; }
    void setTitle(const ArchiveValue &value) { m_title = value; }
    const ArchiveValue &costToUse() const { return m_costToUse; }
    void setCostToUse(const ArchiveValue &value) { m_costToUse = value; }
    const ArchiveValue &costPerHour() const { return m_costPerHour; }
    void setCostPerHour(const ArchiveValue &value) { m_costPerHour = value; }
    const ArchiveValue &totalCost() const { return m_totalCost; }
    void setTotalCost(const ArchiveValue &value) { m_totalCost = value; }
    const ArchiveValue &totalUses() const { return m_totalUses; }
    void setTotalUses(const ArchiveValue &value) { m_totalUses = value; }
    const std::shared_ptr<CalendarSerializingFactory> &calendar() const { return m_calendar; }
    void setCalendar(std::shared_ptr<CalendarSerializingFactory> value) { m_calendar = std::move(value); }
    const std::shared_ptr<TMTimePeriodCollectionSerializingFactory> &periodsForVisualDiagram() const
    {
        return m_periodsForVisualDiagram;
    }
    void setPeriodsForVisualDiagram(std::shared_ptr<TMTimePeriodCollectionSerializingFactory> value)
    {
        m_periodsForVisualDiagram = std::move(value);
    }
    const ArchiveValue &productivity() const { return m_productivity; }
    void setProductivity(const ArchiveValue &value) { m_productivity = value; }
    const ArchiveValue &attachments() const { return m_attachments; }
    void setAttachments(const ArchiveValue &value) { m_attachments = value; }
    const ArchiveValue &notes() const { return m_notes; }
    void setNotes(const ArchiveValue &value) { m_notes = value; }
    const ArchiveValue &tasks() const { return m_tasks; }
    void setTasks(const ArchiveValue &value) { m_tasks = value; }
    const ArchiveValue &totalHours() const { return m_totalHours; }
    void setTotalHours(const ArchiveValue &value) { m_totalHours = value; }
    const ArchiveValue &unit() const { return m_unit; }
    void setUnit(const ArchiveValue &value) { m_unit = value; }
    const ArchiveValue &emails() const { return m_emails; }
    void setEmails(const ArchiveValue &value) { m_emails = value; }
    const ArchiveValue &addresses() const { return m_addresses; }
    void setAddresses(const ArchiveValue &value) { m_addresses = value; }
    const ArchiveValue &phoneNumbers() const { return m_phoneNumbers; }
    void setPhoneNumbers(const ArchiveValue &value) { m_phoneNumbers = value; }
    const std::shared_ptr<Color> &color() const { return m_color; }
    void setColor(std::shared_ptr<Color> value) { m_color = std::move(value); }
    const ArchiveValue &calendarID() const { return m_calendarID; }
    void setCalendarID(const ArchiveValue &value) { m_calendarID = value; }

private:
    // The keys both kinds write.
    void initWithSharedFields(const ResourceProtocolGSME &resource, bool withLoad);

    ArchiveValue m_typeR;
    ArchiveValue m_uniqueID;
    ArchiveValue m_title;
    ArchiveValue m_costToUse;
    ArchiveValue m_costPerHour;
    ArchiveValue m_totalCost;
    ArchiveValue m_totalUses;
    std::shared_ptr<CalendarSerializingFactory> m_calendar;
    std::shared_ptr<TMTimePeriodCollectionSerializingFactory> m_periodsForVisualDiagram;
    ArchiveValue m_productivity;
    ArchiveValue m_attachments;
    ArchiveValue m_notes;
    ArchiveValue m_tasks;
    ArchiveValue m_totalHours;
    ArchiveValue m_unit;
    ArchiveValue m_emails;
    ArchiveValue m_addresses;
    ArchiveValue m_phoneNumbers;
    std::shared_ptr<Color> m_color;
    ArchiveValue m_calendarID;
    VLDocument *m_document = nullptr; // not archived
    bool m_costLeftOut = false;       // not archived
};
