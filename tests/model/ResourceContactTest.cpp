// A work resource made from a contact of a vCard file.
#include "ResourceFixture.h"

#include "model/ContactResource.h"
#include "model/TextBounds.h"

namespace restest {
namespace {

// Checks how a parsed vCard contact becomes a work resource: its title, its phone numbers, mail
// and postal addresses, their order and their length limits. Some tests run card text through
// contactFrom, which records a failure when the reader reports an error and still returns the
// first contact, or a default-made one if the list is empty. Others fill a VCardContact by hand,
// so that only the resource side is tested. ContactResource then builds the person, whom the tests
// find again by the returned id.
VCardContact contactFrom(const char *card)
{
    const VCardReadResult result = VCardReader::read(QByteArray(card));
    EXPECT_TRUE(result.ok()) << result.error.toStdString();
    return result.contacts.value(0);
}

TEST_F(ResourceTest, ContactNameGivesTheTitle)
{
    struct Case
    {
        QString family, given, title;
    };
    // The parts are joined family name first with one space, and a missing part leaves no stray
    // space. In the last row the family name alone fills kName characters, so the joined text
    // would be kName + 4 long, and the cut drops just the space and "Ann".
    const Case cases[] = {
        {QStringLiteral("Smith"), QString(), QStringLiteral("Smith")},
        {QString(), QStringLiteral("Ann"), QStringLiteral("Ann")},
        {QStringLiteral("Smith"), QStringLiteral("Ann"), QStringLiteral("Smith Ann")},
        // A card's name gets the length a typed name has.
        {QString(TextBounds::kName, QLatin1Char('s')), QStringLiteral("Ann"), QString(TextBounds::kName, QLatin1Char('s'))},
    };
    for (const Case &c : cases) {
        // A new person for each row, so that a title left by the row before cannot satisfy the
        // check.
        Staff *person = addStaff();
        VCardContact contact;
        contact.familyName = c.family;
        contact.givenName = c.given;
        ContactResource::nameFromContact(*person, contact);
        EXPECT_EQ(person->title(), c.title);
    }
}

TEST_F(ResourceTest, ContactBecomesANewWorkResource)
{
    // The card mixes what the ordering has to sort out: TYPE in several cases, a list of types
    // ("Work,voice"), a phone number with no value and an address made of separators alone.
    const VCardContact contact = contactFrom("BEGIN:VCARD\r\nVERSION:3.0\r\n"
                                             "N:Smith;Ann;;;\r\nFN:Ann Smith\r\n"
                                             "TEL;TYPE=home:111\r\nTEL;TYPE=WORK:222\r\nTEL;TYPE=cell:\r\n"
                                             "TEL;TYPE=Work,voice:333\r\n"
                                             "EMAIL;TYPE=INTERNET,HOME:ann@home.example\r\n"
                                             "EMAIL;TYPE=internet,work:ann@work.example\r\n"
                                             "ADR;TYPE=home:;;1 Main St;Springfield;;;\r\n"
                                             "ADR;TYPE=work:;;;;;;\r\n"
                                             "ADR;TYPE=WORK:;;2 Side Rd;Shelby;OH;44875;USA\r\n"
                                             "END:VCARD\r\n");
    // Made after the card is read and before the person is added, so it holds the posts of the
    // adding alone. The undo request must come ahead of the changed count.
    NotificationRecorder recorder(document.get(), {QStringLiteral("UndoManagerAddChanges"), QStringLiteral("ChangeResourcesCount")});
    const qint64 id = ContactResource::addStaffResourceFromContact(contact, document.get());
    Staff *person = staff(id);
    ASSERT_NE(person, nullptr);
    EXPECT_EQ(recorder.posts, (QStringList{QStringLiteral("UndoManagerAddChanges"), QStringLiteral("ChangeResourcesCount")}));
    // The title is built from the N parts, family name first; FN would have given "Ann Smith".
    EXPECT_EQ(person->title(), QStringLiteral("Smith Ann"));
    // Work entries first (the later ahead of the earlier), then the others in their order; empty ones
    // are left out.
    EXPECT_EQ(person->phoneNumbers(), (QStringList{QStringLiteral("333"), QStringLiteral("222"), QStringLiteral("111")}));
    EXPECT_EQ(person->emails(), (QStringList{QStringLiteral("ann@work.example"), QStringLiteral("ann@home.example")}));
    // The postal code moves ahead of the city, although the card lists it after the region. The
    // home address has no code, region or country, and its text ends in a separator after the
    // city.
    EXPECT_EQ(person->addresses(), (QStringList{QStringLiteral("2 Side Rd, 44875, Shelby, OH, USA"),
                                                QStringLiteral("1 Main St, Springfield, ")}));
    EXPECT_EQ(project->resourcesOrder().last(), id);
}

TEST_F(ResourceTest, ContactWithoutNameKeepsTheDefaultName)
{
    const VCardContact contact = contactFrom("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:\r\nEMAIL:x@example.org\r\nEND:VCARD\r\n");
    // Asked for before the adding, as the project's state, and with it the next default name, may
    // differ afterwards.
    const QString defaultName = project->newResourceName();
    const qint64 id = ContactResource::addStaffResourceFromContact(contact, document.get());
    EXPECT_EQ(staff(id)->title(), defaultName);
    EXPECT_EQ(staff(id)->emails(), QStringList{QStringLiteral("x@example.org")});
    EXPECT_TRUE(staff(id)->phoneNumbers().isEmpty());
}

TEST_F(ResourceTest, LettersOfALabel)
{
    struct Case
    {
        QString label, letters;
        bool work;
    };
    // Characters other than letters are stripped from both ends while an inner space stays, so "
    // home office 2" gives "home office". The stripped text must then equal "work" exactly: "
    // work:" counts, "Work" and "workshop" do not.
    const Case cases[] = {
        {QStringLiteral("_$!<Work>!$_"), QStringLiteral("Work"), false},
        {QStringLiteral("work"), QStringLiteral("work"), true},
        {QStringLiteral(" work:"), QStringLiteral("work"), true},
        {QStringLiteral("WORK"), QStringLiteral("WORK"), false},
        {QStringLiteral("Work"), QStringLiteral("Work"), false},
        {QStringLiteral("  home office 2"), QStringLiteral("home office"), false},
        {QStringLiteral("workshop"), QStringLiteral("workshop"), false},
        {QStringLiteral("#1!"), QString(), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ContactResource::getAllLetterFromString(c.label), c.letters) << c.label.toStdString();
        EXPECT_EQ(ContactResource::isWorkLabel(c.label), c.work) << c.label.toStdString();
    }
}

// vCard writers put the kind in TYPE, in any case (TYPE=WORK, type=work, bare WORK in 2.1): that is
// work. A label of the user's own (X-ABLABEL) is taken as typed: "Work" is not "work".
TEST_F(ResourceTest, WorkEntriesComeFirstByTheirTypeNotByALabelInAnotherCase)
{
    struct Case
    {
        const char *phoneLine;
        bool work;
    };
    const Case cases[] = {
        {"TEL;TYPE=WORK:222", true},
        {"TEL;type=work;type=voice:222", true},
        {"TEL;WORK;VOICE:222", true},
        {"item1.TEL:222\r\nitem1.X-ABLABEL:work", true},
        {"item1.TEL:222\r\nitem1.X-ABLABEL:Work", false},
        {"item1.TEL:222\r\nitem1.X-ABLABEL:WORK", false},
        {"TEL;TYPE=workshop:222", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.phoneLine);
        // The home number stands first in the card, so 222 can only come out ahead of 111 when its
        // line is taken as work.
        const QByteArray card = QByteArray("BEGIN:VCARD\r\nVERSION:3.0\r\nN:Smith;Ann;;;\r\nTEL;TYPE=home:111\r\n")
            + c.phoneLine + "\r\nEND:VCARD\r\n";
        const VCardContact contact = contactFrom(card.constData());
        Staff *person = staff(ContactResource::addStaffResourceFromContact(contact, document.get()));
        ASSERT_NE(person, nullptr);
        EXPECT_EQ(person->phoneNumbers(), c.work ? QStringList({"222", "111"}) : QStringList({"111", "222"}));
    }
}

// A card's phone numbers, addresses and mail addresses get the lengths of the resource's fields.
TEST_F(ResourceTest, ContactFieldsAreCutToTheirBounds)
{
    VCardContact contact;
    contact.familyName = QStringLiteral("Smith");
    VCardLabeledValue phone;
    // Ten characters over the limit here and one over for the mail address below, so both a clear
    // excess and the smallest one are cut.
    phone.value = QString(TextBounds::kName + 10, QLatin1Char('1'));
    contact.phoneNumbers.append(phone);
    VCardLabeledValue email;
    email.value = QString(TextBounds::kName + 1, QLatin1Char('e'));
    contact.emailAddresses.append(email);
    VCardPostalAddress address;
    address.label = QStringLiteral("home");
    address.street = QString(TextBounds::kLongText + 5, QLatin1Char('a'));
    contact.postalAddresses.append(address);
    const qint64 id = ContactResource::addStaffResourceFromContact(contact, document.get());
    Staff *person = staff(id);
    ASSERT_NE(person, nullptr);
    // The size is asserted before first() is called, which needs a list that is not empty.
    ASSERT_EQ(person->phoneNumbers().size(), 1);
    EXPECT_EQ(person->phoneNumbers().first().size(), TextBounds::kName);
    ASSERT_EQ(person->emails().size(), 1);
    EXPECT_EQ(person->emails().first().size(), TextBounds::kName);
    ASSERT_EQ(person->addresses().size(), 1);
    // An address is held to the long text limit, not to the kName limit of phone numbers and mail
    // addresses.
    EXPECT_EQ(person->addresses().first().size(), TextBounds::kLongText);
}

} // namespace
} // namespace restest
