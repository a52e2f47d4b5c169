/*
 * Takes work and material resources through archiving and back, and checks what happens to odd,
 * missing and damaged data. ResourceRecordValues fills a Staff or Materials object,
 * initWithAnyResource() copies that into a ResourceSerializingFactory, and the record is archived,
 * read, given its document and rebuilt. The stored typeR decides which class
 * deserializedAnyResource() creates, while deserializedStaff() and deserializedMaterial() ask for
 * one kind directly. Tests of single fields set them on a record or remove them from a finished
 * archive, and two small archivable classes supply records that the real one would not write.
 */
#include "RecordTestSupport.h"

#include "document/ResourceSerializingFactory.h"
#include "scheduling/SchedulingFixture.h"
#include "appearance/AppColors.h"

#include <cmath>

using namespace recordtest;

namespace {

// Compared in order with what rootKeys() returns. A work record has five keys that a material
// lacks: productivity, totalHours, emails, addresses and phoneNumbers.
const QStringList kWorkKeys{"typeR",       "uniqueID",    "title",        "costToUse", "costPerHour",
                            "totalCost",   "totalUses",   "calendar",     "periodsForVisualDiagram",
                            "productivity", "attachments", "notes",       "tasks",     "totalHours",
                            "unit",        "emails",      "addresses",    "phoneNumbers", "color",
                            "calendarID"};
// The shared fields, in the same relative order as in kWorkKeys. A new field that both kinds store
// has to be added to both lists.
const QStringList kMaterialKeys{"typeR",     "uniqueID", "title", "costToUse", "costPerHour", "totalCost",
                                "totalUses", "calendar", "periodsForVisualDiagram", "attachments", "notes",
                                "tasks",     "unit",     "color", "calendarID"};

// A record class this application does not read.
class Stranger : public KeyedArchivable
{
public:
    // The name is what gets this record refused, since the body writes no fields that could be at
    // fault.
    QString archiveClassName() const override { return "GroupOfResources"; }
    void encodeWithCoder(KeyedArchiver &) const override {}
    void initWithCoder(KeyedUnarchiver &) override {}
};

// Writes one field under the resource record's class name.
class Impostor : public KeyedArchivable
{
public:
    Impostor(QString key, ArchiveValue value) : m_key(std::move(key)), m_value(std::move(value)) {}
    // The reader picks the class by the name in the archive, so data written here is read by
    // ResourceSerializingFactory.
    QString archiveClassName() const override { return ResourceSerializingFactory::kClassName; }
    void encodeWithCoder(KeyedArchiver &coder) const override
    {
        // A valid kind is written first, so that a refusal can be put down to the one other field.
        coder.encodeObject(ArchiveValue::fromInt64(1), "typeR");
        coder.encodeObject(m_value, m_key);
    }
    // Empty because the archive is read back as a ResourceSerializingFactory, not as this class.
    void initWithCoder(KeyedUnarchiver &) override {}

private:
    QString m_key;
    ArchiveValue m_value;
};

// Holds what the tests of both kinds share: the sample values, the reading step and the comparison
// of the common fields.
class ResourceRecordTest : public schedtest::SchedulingTest
{
protected:
    // Every field holds a value; the calendar is the resource's own.
    ResourceRecordValues sampleValues(int typeR) const
    {
        // The work fields are filled whatever typeR is, so a material made from these values shows
        // that they stay out of its archive.
        ResourceRecordValues values;
        values.typeR = typeR;
        // Mixes text, a negative integer, a real and a nested list holding a boolean, so that the
        // list has to keep the kind of each element.
        values.attachments = {QString("plan.pdf"), qint64(-3), 2.5, QVariantList{QString("inner"), true}};
        values.notes = "Works nights";
        values.uniqueID = -5;
        values.title = "Dora";
        values.costToUse = 12.5;
        values.costPerHour = 40.25;
        values.totalCost = 1234.75;
        values.totalUses = 9; // stored, but the getter counts the tasks
        // The last identifier does not fit in 32 bits. There are three tasks against the 9 in
        // totalUses, which lets a test tell the counted number from the given one.
        values.tasks = {9, 4, 1LL << 40};
        std::shared_ptr<VLCalendar> calendar = VLCalendar::initWithDocument(document.get());
        calendar->setWeekdayIntervals(2, {TimeInterval::fromHoursMinutes(7, 30, 15, 0)});
        calendar->setTitle("Dora's hours");
        calendar->setIsBaseCalendar(false);
        // The same number goes into calendarID below. The two are stored separately, one inside
        // the calendar's record and one in the resource's own, and both are compared after
        // reading.
        calendar->setUniqueID(61);
        values.calendar = calendar;
        values.calendarID = 61;
        values.unit = 150.0;
        // The alpha of 200 makes a loss of transparency visible.
        values.color = QColor(91, 175, 238, 200);
        // The period ends on half a second, which would be lost if dates were stored as whole
        // seconds.
        values.periodsForVisualDiagram =
            TMTimePeriodCollection(150, {TMTimePeriod(Date(1000.0), Date(4600.5), {4, 9}, 150)});
        values.productivity = 80.0;
        values.totalHours = 320;
        values.emails = {"dora@example.org", "d@example.net"};
        // The line break inside the address has to survive as part of one entry, not split it in
        // two.
        values.addresses = {"1 Mill Lane\nSpringfield"};
        values.phoneNumbers = {"+49 30 1234"};
        return values;
    }

    // Archives the record, reads it and attaches the fixture's document, which the archive does
    // not carry. A refused record comes back as null with the reason in `error`, so callers that
    // expect success check the pointer before rebuilding.
    std::shared_ptr<ResourceSerializingFactory> readBack(const ResourceSerializingFactory &record, QString *error = nullptr)
    {
        auto read = archivedAndRead<ResourceSerializingFactory>(record, error);
        if (read)
            read->setDocument(document.get());
        return read;
    }

    // The fields both kinds keep, compared one by one.
    static void expectSharedFields(const ResourceProtocolGSME &rebuilt, const ResourceRecordValues &values)
    {
        // Comparing the lists is not enough for the kinds, because QVariant can call numbers of
        // different types equal. The type of the second element is therefore checked by itself.
        EXPECT_EQ(rebuilt.attachments(), values.attachments);
        EXPECT_EQ(rebuilt.attachments().at(1).typeId(), QMetaType::LongLong);
        EXPECT_EQ(rebuilt.notes(), values.notes);
        EXPECT_EQ(rebuilt.uniqueID(), values.uniqueID);
        EXPECT_EQ(rebuilt.title(), values.title);
        EXPECT_EQ(rebuilt.costToUse(), values.costToUse);
        EXPECT_EQ(rebuilt.costPerHour(), values.costPerHour);
        EXPECT_EQ(rebuilt.totalCost(), values.totalCost);
        // Expects 3, the number of tasks, although sampleValues() put 9 into totalUses: the record
        // was written from the getter, which counts.
        EXPECT_EQ(rebuilt.storedTotalUses(), values.tasks.size());
        // Compared as sets, so the order of the stored task identifiers does not matter.
        EXPECT_EQ(rebuilt.tasks(), QSet<qint64>(values.tasks.cbegin(), values.tasks.cend()));
        // A failed ASSERT leaves this function but not the test that called it. The checks below
        // are skipped, which keeps them from using a null calendar, and the caller goes on.
        ASSERT_NE(rebuilt.realCalendar(), nullptr);
        EXPECT_EQ(rebuilt.realCalendar()->uniqueID(), 61);
        EXPECT_EQ(rebuilt.realCalendar()->title(), "Dora's hours");
        EXPECT_FALSE(rebuilt.realCalendar()->isBaseCalendar());
        EXPECT_EQ(rebuilt.realCalendar()->workingPlanCalendar(), values.calendar->workingPlanCalendar());
        // The nested calendar has to end up with the same document as the resource that owns it.
        EXPECT_EQ(rebuilt.realCalendar()->document(), rebuilt.document());
        EXPECT_EQ(rebuilt.calendarID(), values.calendarID);
        EXPECT_EQ(rebuilt.unit(), values.unit);
        EXPECT_EQ(rebuilt.colorValue(), values.color);
        EXPECT_EQ(rebuilt.periodsForVisualDiagram(), values.periodsForVisualDiagram);
    }
};

} // namespace

TEST_F(ResourceRecordTest, WorkResourceRoundTripKeepsEveryField)
{
    const ResourceRecordValues values = sampleValues(1);
    // The record is made from a model object, not from the plain values, so the test covers the
    // model's getters as well as the archive.
    const auto staff = Staff::initWithFactoryObject(values, document.get());
    const auto record = ResourceSerializingFactory::initWithAnyResource(*staff, document.get());
    ASSERT_TRUE(record);
    EXPECT_EQ(record->document(), document.get());
    // The record hands its document on to the nested calendar record.
    EXPECT_EQ(record->calendar()->document(), document.get());
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*record);
    EXPECT_EQ(rootKeys(archive), kWorkKeys);

    QString error;
    const auto read = readBack(*record, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->typeR().toInt64(), 1);
    const std::unique_ptr<ResourceProtocolGSME> rebuilt = read->deserializedAnyResource();
    ASSERT_TRUE(rebuilt);
    // deserializedAnyResource() returns the base class, and the contact fields, hours and
    // productivity are read through Staff. The cast also proves that typeR 1 chose the right
    // class.
    const auto *person = dynamic_cast<const Staff *>(rebuilt.get());
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(person->document(), document.get());
    expectSharedFields(*person, values);
    EXPECT_EQ(person->productivity(), 80.0);
    EXPECT_EQ(person->totalHours(), 320);
    EXPECT_EQ(person->emails(), values.emails);
    EXPECT_EQ(person->addresses(), values.addresses);
    EXPECT_EQ(person->phoneNumbers(), values.phoneNumbers);
}

TEST_F(ResourceRecordTest, MaterialRoundTripKeepsItsFieldsAndWritesNoWorkKeys)
{
    ResourceRecordValues values = sampleValues(2);
    // Differs from the 150 that the work resource uses. It is changed before the material is
    // built, so the shared comparison expects 42 as well.
    values.unit = 42.0;
    const auto material = Materials::initWithFactoryObject(values, document.get());
    const auto record = ResourceSerializingFactory::initWithAnyResource(*material, document.get());
    ASSERT_TRUE(record);
    const QByteArray archive = KeyedArchiver::archivedDataWithRootObject(*record);
    // sampleValues() also filled in emails, addresses and the other work fields. Their keys must
    // be absent here, not present with empty values.
    EXPECT_EQ(rootKeys(archive), kMaterialKeys);

    QString error;
    const auto read = readBack(*record, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->typeR().toInt64(), 2);
    const std::unique_ptr<ResourceProtocolGSME> rebuilt = read->deserializedAnyResource();
    ASSERT_TRUE(rebuilt);
    // The type is checked before the shared fields, since those would compare equal in a resource
    // of either class.
    ASSERT_NE(dynamic_cast<const Materials *>(rebuilt.get()), nullptr);
    expectSharedFields(*rebuilt, values);
}

TEST_F(ResourceRecordTest, UnitsAndProductivityAreStoredAsWholeNumbers)
{
    // Written from the model: truncated toward zero, boxed as integers.
    Staff *person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    // addResource() returns an identifier and resourceFromID() the base class, so the cast
    // confirms that a new resource is a work resource.
    ASSERT_NE(person, nullptr);
    person->unit(100.0);
    // Cut, not rounded: 87.9 is stored as 87, and the fraction is gone for good after a round
    // trip.
    person->productivity(87.9);
    auto written = ResourceSerializingFactory::initWithAnyResource(*person, document.get());
    // The kind is checked besides the value, because a real 100.0 would give the same number from
    // toInt64().
    EXPECT_EQ(written->unit().kind(), ArchiveValue::Kind::Integer);
    EXPECT_EQ(written->productivity().kind(), ArchiveValue::Kind::Integer);
    EXPECT_EQ(written->unit().toInt64(), 100);
    EXPECT_EQ(written->productivity().toInt64(), 87);
    auto rebuilt = readBack(*written)->deserializedStaff();
    EXPECT_EQ(rebuilt->unit(), 100.0);
    EXPECT_EQ(rebuilt->productivity(), 87.0);

    // Read from a file whatever kind of number it holds: whole numbers, widened to reals; a negative
    // rate of work would run time backwards, and reads as none.
    struct Case
    {
        const char *name;
        ArchiveValue unit;
        ArchiveValue productivity;
        double expectedUnit;
        double expectedProductivity;
    };
    // Fractions are cut as on writing, so 12.75 gives 12 and 99.99 gives 99. The productivity of
    // -3.5 becomes 0 instead of -3, and a value that is not a number becomes 0 in both fields.
    const Case cases[] = {
        {"integers", ArchiveValue::fromInt64(37), ArchiveValue::fromInt64(120), 37.0, 120.0},
        {"doubles", ArchiveValue::fromDouble(12.75), ArchiveValue::fromDouble(99.99), 12.0, 99.0},
        {"single precision", ArchiveValue::fromFloat(7.5f), ArchiveValue::fromFloat(-3.5f), 7.0, 0.0},
        {"unsigned", ArchiveValue::fromUInt64(250), ArchiveValue::fromUInt64(1), 250.0, 1.0},
        {"not a number", ArchiveValue::fromDouble(std::nan("")), ArchiveValue::fromDouble(std::nan("")), 0.0, 0.0},
    };
    for (const Case &c : cases) {
        // Holds nothing but the kind and the two numbers under test. The other keys are missing,
        // which reading accepts.
        ResourceSerializingFactory record;
        record.setTypeR(ArchiveValue::fromInt64(1));
        record.setUnit(c.unit);
        record.setProductivity(c.productivity);
        const auto read = readBack(record);
        ASSERT_TRUE(read) << c.name;
        const auto staff = read->deserializedStaff();
        EXPECT_EQ(staff->unit(), c.expectedUnit) << c.name;
        EXPECT_EQ(staff->productivity(), c.expectedProductivity) << c.name;
    }
}

TEST_F(ResourceRecordTest, TypeRChoosesTheKindAndUnknownKindsRebuildNothing)
{
    struct Case
    {
        const char *name;
        ArchiveValue typeR;
        int expectedKind; // 0: nothing
    };
    // Kinds 1 and 2 can be rebuilt, whatever sort of integer holds them. For 2^32 + 1 the low 32
    // bits are 1, so it counts as work. A missing typeR is treated like an unknown kind, not like
    // a default one.
    const Case cases[] = {
        {"work", ArchiveValue::fromInt64(1), ResourceProtocolGSME::kWorkResource},
        {"material", ArchiveValue::fromInt64(2), ResourceProtocolGSME::kMaterialResource},
        {"material, unsigned", ArchiveValue::fromUInt64(2), ResourceProtocolGSME::kMaterialResource},
        // Only the low 32 bits choose.
        {"2^32 + 1", ArchiveValue::fromInt64((1LL << 32) + 1), ResourceProtocolGSME::kWorkResource},
        {"no typeR", ArchiveValue(), 0},
        {"group", ArchiveValue::fromInt64(0), 0},
        {"equipment", ArchiveValue::fromInt64(3), 0},
        {"7", ArchiveValue::fromInt64(7), 0},
        {"-1", ArchiveValue::fromInt64(-1), 0},
    };
    for (const Case &c : cases) {
        ResourceSerializingFactory record;
        record.setTypeR(c.typeR);
        // A marker that shows the rebuilt resource was filled from this record and not just
        // created with the right class.
        record.setUniqueID(ArchiveValue::fromInt64(6));
        const auto read = readBack(record);
        // An unknown kind is no reason to refuse the archive. The record is read, and the failure
        // comes when a resource is asked for.
        ASSERT_TRUE(read) << c.name;
        // Started after the reading, so the message found below comes from
        // deserializedAnyResource(). It is destroyed at the end of each pass, which puts the
        // previous handler back before the next case.
        LogCapture log;
        const auto resource = read->deserializedAnyResource();
        if (c.expectedKind == 0) {
            EXPECT_EQ(resource, nullptr) << c.name;
            EXPECT_TRUE(log.contains("ResourceSerializingFactory: unknown resource type")) << c.name;
            // There is no resource to look at in these cases.
            continue;
        }
        ASSERT_TRUE(resource) << c.name;
        EXPECT_EQ(resource->resourceType(), c.expectedKind) << c.name;
        EXPECT_EQ(resource->uniqueID(), 6) << c.name;
    }
}

TEST_F(ResourceRecordTest, MissingKeysReadAsZeroFalseOrEmpty)
{
    const auto staff = Staff::initWithFactoryObject(sampleValues(1), document.get());
    // One complete archive serves every case, and each case removes one key from it. Whatever
    // reads as empty is then due to the missing key, not to the sample.
    const QByteArray full =
        KeyedArchiver::archivedDataWithRootObject(*ResourceSerializingFactory::initWithAnyResource(*staff, document.get()));
    // Returns null when the record is refused, which the loop reports with the name of the key.
    // The document is attached before rebuilding, as readBack() does it.
    const auto readWithout = [&](const QString &key) -> std::unique_ptr<Staff> {
        const auto record = KeyedUnarchiver::unarchivedRootObjectOfClass<ResourceSerializingFactory>(
            withoutRootField(full, key), SerializingFactory::recordClassRegistry());
        if (!record)
            return nullptr;
        record->setDocument(document.get());
        return record->deserializedStaff();
    };
    struct Case
    {
        const char *key;
        std::function<bool(const Staff &)> isEmpty;
    };
    // Some fields look related but are read independently. Without "totalUses" the stored count is
    // 0 although the tasks are still there, and without "calendar" the resource has no calendar of
    // its own although calendarID is kept. A missing calendarID gives an empty optional, which
    // differs from a stored 0.
    const Case cases[] = {
        {"uniqueID", [](const Staff &s) { return s.uniqueID() == 0; }},
        {"title", [](const Staff &s) { return s.title().isEmpty(); }},
        {"costToUse", [](const Staff &s) { return s.costToUse() == 0.0; }},
        {"costPerHour", [](const Staff &s) { return s.costPerHour() == 0.0; }},
        {"totalCost", [](const Staff &s) { return s.totalCost() == 0.0; }},
        {"totalUses", [](const Staff &s) { return s.storedTotalUses() == 0; }},
        {"calendar", [](const Staff &s) { return s.realCalendar() == nullptr; }},
        {"periodsForVisualDiagram", [](const Staff &s) { return s.periodsForVisualDiagram() == TMTimePeriodCollection(); }},
        {"productivity", [](const Staff &s) { return s.productivity() == 0.0; }},
        {"attachments", [](const Staff &s) { return s.attachments().isEmpty(); }},
        {"notes", [](const Staff &s) { return s.notes().isEmpty(); }},
        {"tasks", [](const Staff &s) { return s.tasks().isEmpty(); }},
        {"totalHours", [](const Staff &s) { return s.totalHours() == 0; }},
        {"unit", [](const Staff &s) { return s.unit() == 0.0; }},
        {"emails", [](const Staff &s) { return s.emails().isEmpty(); }},
        {"addresses", [](const Staff &s) { return s.addresses().isEmpty(); }},
        {"phoneNumbers", [](const Staff &s) { return s.phoneNumbers().isEmpty(); }},
        // No colour of its own: the getter answers the default.
        {"color", [](const Staff &s) { return !s.colorValue().isValid() && s.color() == AppColors::defaultTaskColor().toQColor(); }},
        {"calendarID", [](const Staff &s) { return !s.calendarID().has_value(); }},
    };
    for (const Case &c : cases) {
        // Each pass works on its own copy of the archive with one key taken out, so the cases do
        // not add up.
        const auto rebuilt = readWithout(c.key);
        ASSERT_TRUE(rebuilt) << c.key;
        EXPECT_TRUE(c.isEmpty(*rebuilt)) << c.key;
        // The other fields are still there.
        EXPECT_EQ(rebuilt->emails().isEmpty(), QString(c.key) == "emails") << c.key;
    }
    // A record without any key rebuilds nothing: its kind is unknown.
    EXPECT_EQ(readBack(ResourceSerializingFactory())->deserializedAnyResource(), nullptr);
}

TEST_F(ResourceRecordTest, CalendarLinkAndOwnCalendar)
{
    // A person without a calendar of their own writes no calendar record.
    Staff *person = dynamic_cast<Staff *>(project->resourceFromID(project->addResource()));
    ASSERT_NE(person, nullptr);
    ASSERT_EQ(person->realCalendar(), nullptr);
    auto record = ResourceSerializingFactory::initWithAnyResource(*person, document.get());
    // The key is left out altogether, which reads back in the same way as the missing "calendar"
    // key above.
    EXPECT_FALSE(rootKeys(KeyedArchiver::archivedDataWithRootObject(*record)).contains("calendar"));

    // A stored calendar identifier the project lacks gives the person a calendar of their own there.
    record->setCalendarID(ArchiveValue::fromInt64(4242));
    // Reading alone does not check the identifier against the project: 4242 is still there until
    // linkCalendar() is called.
    auto stranger = readBack(*record)->deserializedStaff();
    EXPECT_EQ(stranger->calendarID(), 4242);
    // Counted before linking, so that the check below can show that exactly one calendar was
    // added.
    const size_t calendars = project->calendars().size();
    stranger->linkCalendar(project);
    // The resource must end up with an identifier that is set, differs from 4242 and is found in
    // the project's dictionary.
    ASSERT_TRUE(stranger->calendarID().has_value());
    EXPECT_NE(*stranger->calendarID(), 4242);
    EXPECT_TRUE(project->calendarsDictionary().contains(*stranger->calendarID()));
    EXPECT_EQ(project->calendars().size(), calendars + 1);

    // A material keeps what was stored.
    record->setTypeR(ArchiveValue::fromInt64(2));
    EXPECT_EQ(readBack(*record)->deserializedMaterial()->calendarID(), 4242);
}

TEST_F(ResourceRecordTest, UnknownResourceClassIsLoggedAndNotStoredWithoutEndingTheProcess)
{
    // A resource class that is neither Staff nor Materials. The empty overrides are there to make
    // it a concrete class that can be created.
    class Equipment final : public ResourceProtocolGSME
    {
    public:
        using ResourceProtocolGSME::ResourceProtocolGSME;
        int resourceType() const override { return 3; }
        void killSelf() override {}
        void unit(double) override {}
        void costToUse(double) override {}
        void costPerHour(double) override {}
        void addUnits(double) override {}
        void minusUnits(double) override {}
        QString unitStringValue() const override { return {}; }
        double costForTask(qint64) override { return 0.0; }

    protected:
        void reloadDataNow() override {}
    };
    // Has to exist before the call, since it collects what is logged during its lifetime.
    LogCapture log;
    // The temporary resource lives until the end of this statement, which is long enough because
    // no record comes back that could refer to it.
    EXPECT_EQ(ResourceSerializingFactory::initWithAnyResource(Equipment(document.get()), document.get()), nullptr);
    EXPECT_TRUE(log.contains("ResourceSerializingFactory"));
}

TEST_F(ResourceRecordTest, UnknownClassesAndFieldsOfTheWrongKindAreRefused)
{
    const auto staff = Staff::initWithFactoryObject(sampleValues(1), document.get());
    // Unlike the record in `color`, this one has a class name the registry does not know, so it
    // tests a different reason for refusal.
    const ArchiveValue stranger = ArchiveValue::fromObject(std::make_shared<Stranger>());
    const ArchiveValue color = ArchiveValue::fromObject(std::make_shared<Color>());
    const ArchiveValue text = ArchiveValue::fromString("x");
    struct Case
    {
        const char *name;
        std::function<void(ResourceSerializingFactory &)> change;
    };
    // Each entry puts one wrong value into a record that is otherwise valid. The list fields are
    // tested in two ways: a list with an element of the wrong kind, and plain text where a list
    // belongs.
    const Case cases[] = {
        {"unknown class in the attachments",
         [&](ResourceSerializingFactory &r) { r.setAttachments(ArchiveValue::fromList({stranger})); }},
        {"typeR is text", [&](ResourceSerializingFactory &r) { r.setTypeR(text); }},
        {"title is a number", [](ResourceSerializingFactory &r) { r.setTitle(ArchiveValue::fromInt64(4)); }},
        {"cost is text", [&](ResourceSerializingFactory &r) { r.setCostPerHour(text); }},
        {"unit is text", [&](ResourceSerializingFactory &r) { r.setUnit(text); }},
        {"calendarID is text", [&](ResourceSerializingFactory &r) { r.setCalendarID(text); }},
        {"tasks hold text", [&](ResourceSerializingFactory &r) { r.setTasks(ArchiveValue::fromList({text})); }},
        {"emails hold a number",
         [](ResourceSerializingFactory &r) { r.setEmails(ArchiveValue::fromList({ArchiveValue::fromInt64(1)})); }},
        {"attachments are text", [&](ResourceSerializingFactory &r) { r.setAttachments(text); }},
    };
    for (const Case &c : cases) {
        // Made anew for each case, so that the damage of one case does not carry over into the
        // next.
        auto damaged = ResourceSerializingFactory::initWithAnyResource(*staff, document.get());
        c.change(*damaged);
        QString error;
        EXPECT_EQ(archivedAndRead<ResourceSerializingFactory>(*damaged, &error), nullptr) << c.name;
        // A null record alone would not tell the caller why the file could not be read.
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
    // Nested records of the wrong class or of no class this application reads, written by a stand-in
    // under the record's class name: the record's own setters only take records of the right class.
    const std::pair<const char *, ArchiveValue> nested[] = {
        {"calendar", color},
        {"color", ArchiveValue::fromObject(std::make_shared<CalendarSerializingFactory>())},
        {"periodsForVisualDiagram", color},
        {"calendar", stranger},
    };
    // "calendar" appears twice on purpose, once with a known class that does not belong there and
    // once with an unknown one. The colour field gets a calendar record, since a Color would be
    // right for it.
    for (const auto &[key, value] : nested) {
        QString error;
        EXPECT_EQ(archivedAndRead<ResourceSerializingFactory>(Impostor(key, value), &error), nullptr) << key;
        EXPECT_FALSE(error.isEmpty()) << key;
    }
}
