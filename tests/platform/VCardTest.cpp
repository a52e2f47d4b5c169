/*
 * Feeds vCard texts to VCardReader and checks the contacts and the error it returns. Well-formed
 * cards come first, then sparse ones, then damaged input under small limits, and last a card read
 * from disk. A result carries contacts and an error side by side, so broken input can still yield
 * the cards finished before the break. List sizes are asserted before entries are indexed, so a
 * short list ends the test instead of being read past its end.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "platform/VCard.h"

namespace {

// The text is taken as a C string and ends at its first NUL, so input with NUL bytes has to go to
// VCardReader::read directly, with its length.
VCardReadResult readText(const char *text, const VCardReader::Limits &limits = {})
{
    return VCardReader::read(QByteArray(text), limits);
}

} // namespace

TEST(VCardReader, FoldedLinesAndEscapesAreUndone)
{
    // A doubled backslash here is a single one in the card. In N the escaped semicolon belongs to
    // the family name and does not start the next part, and the escaped comma stays in the given
    // name.
    const auto result = readText("BEGIN:VCARD\r\n"
                                 "VERSION:3.0\r\n"
                                 "N:M\\;ller;Ann\\, Marie;;;\r\n"
                                 "FN:Ann Marie M\r\n"
                                 " ller\r\n"
                                 "ADR;TYPE=WORK:;;Long Street 1\\nBack \r\n"
                                 "\tdoor;Ber\r\n"
                                 " lin;;10115;Germany\r\n"
                                 "NOTE:slash \\\\ stays\r\n"
                                 "END:VCARD\r\n");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.contacts.size(), 1);
    const VCardContact &c = result.contacts[0];
    EXPECT_EQ(c.familyName, QStringLiteral("M;ller"));
    EXPECT_EQ(c.givenName, QStringLiteral("Ann, Marie"));
    EXPECT_EQ(c.fullName, QStringLiteral("Ann Marie Mller")); // a fold drops the line break and one blank
    ASSERT_EQ(c.postalAddresses.size(), 1);
    // The escaped n becomes a real line break. The blank before the fold is kept and the tab after
    // it dropped, which leaves one blank in "Back door".
    EXPECT_EQ(c.postalAddresses[0].street, QStringLiteral("Long Street 1\nBack door"));
    EXPECT_EQ(c.postalAddresses[0].city, QStringLiteral("Berlin"));
    EXPECT_EQ(c.postalAddresses[0].postalCode, QStringLiteral("10115"));
    EXPECT_EQ(c.postalAddresses[0].country, QStringLiteral("Germany"));
}

TEST(VCardReader, TypesAreReadWithoutRegardToCaseInEveryForm)
{
    // These lines end in a bare line feed, and begin and end are in lower case; both must be
    // accepted.
    const auto result = readText("begin:vcard\n"
                                 "VERSION:3.0\n"
                                 "FN:Types\n"
                                 "TEL;TYPE=WORK,VOICE:+1 555 0100\n"
                                 "TEL;TYPE=voice;TYPE=Home:+1 555 0101\n"
                                 "TEL;CELL:+1 555 0102\n"
                                 "TEL:+1 555 0103\n"
                                 "EMAIL;TYPE=INTERNET;TYPE=WORK:ann@example.org\n"
                                 "EMAIL;type=\"home,internet\":ann@home.example\n"
                                 "end:vcard\n");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.contacts.size(), 1);
    const VCardContact &c = result.contacts[0];
    ASSERT_EQ(c.phoneNumbers.size(), 4);
    struct Expect { QString label; QStringList types; QString value; };
    // Types are kept in lower case and in their order, while the label passes over voice:
    // TYPE=voice;TYPE=Home gives the types voice and home but the label home. A bare CELL counts
    // as a type, and a number without types has an empty label.
    const Expect phones[] = {
        {"work", {"work", "voice"}, "+1 555 0100"},
        {"home", {"voice", "home"}, "+1 555 0101"},
        {"cell", {"cell"}, "+1 555 0102"},
        {"", {}, "+1 555 0103"},
    };
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.phoneNumbers[i].label, phones[i].label) << i;
        EXPECT_EQ(c.phoneNumbers[i].types, phones[i].types) << i;
        EXPECT_EQ(c.phoneNumbers[i].value, phones[i].value) << i;
    }
    ASSERT_EQ(c.emailAddresses.size(), 2);
    EXPECT_EQ(c.emailAddresses[0].label, QStringLiteral("work"));
    // The comma inside the quotes separates two types, and internet does not become the label.
    EXPECT_EQ(c.emailAddresses[1].label, QStringLiteral("home"));
    EXPECT_EQ(c.emailAddresses[1].value, QStringLiteral("ann@home.example"));
}

TEST(VCardReader, VersionFourCard)
{
    const auto result = readText("BEGIN:VCARD\r\n"
                                 "VERSION:4.0\r\n"
                                 "N:Smith;John;Q.;Dr.;\r\n"
                                 "FN:Dr. John Q. Smith\r\n"
                                 "TEL;VALUE=uri;PREF=1;TYPE=\"voice,work\":tel:+49-30-1234\r\n"
                                 "EMAIL;type=work;pref=1:john@example.com\r\n"
                                 "ADR;type=home;LABEL=\"Main St 5\\nSpringfield\":;;Main St 5;Springfield;IL;62701;USA\r\n"
                                 "item1.TEL:+1-555-0199\r\n"
                                 "item1.X-ABLabel:_$!<Mobile>!$_\r\n"
                                 "END:VCARD\r\n");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.contacts.size(), 1);
    const VCardContact &c = result.contacts[0];
    EXPECT_EQ(c.familyName, QStringLiteral("Smith"));
    EXPECT_EQ(c.givenName, QStringLiteral("John"));
    ASSERT_EQ(c.phoneNumbers.size(), 2);
    // The value is a URI here, and its tel: scheme is taken off.
    EXPECT_EQ(c.phoneNumbers[0].value, QStringLiteral("+49-30-1234"));
    EXPECT_EQ(c.phoneNumbers[0].label, QStringLiteral("work"));
    // X-ABLabel shares the prefix item1 with the number and so names it; the markers around the
    // word are kept as they are.
    EXPECT_EQ(c.phoneNumbers[1].label, QStringLiteral("_$!<Mobile>!$_")); // the contact application's label
    ASSERT_EQ(c.emailAddresses.size(), 1);
    EXPECT_EQ(c.emailAddresses[0].label, QStringLiteral("work"));
    ASSERT_EQ(c.postalAddresses.size(), 1);
    const VCardPostalAddress &a = c.postalAddresses[0];
    // The label comes from the type and not from the LABEL parameter, whose quoted text must not
    // leak into the street either.
    EXPECT_EQ(a.label, QStringLiteral("home"));
    EXPECT_EQ(a.street, QStringLiteral("Main St 5"));
    EXPECT_EQ(a.city, QStringLiteral("Springfield"));
    EXPECT_EQ(a.state, QStringLiteral("IL"));
    EXPECT_EQ(a.postalCode, QStringLiteral("62701"));
    EXPECT_EQ(a.country, QStringLiteral("USA"));
}

TEST(VCardReader, MissingNameAndAddressesWithEmptyParts)
{
    const auto result = readText("BEGIN:VCARD\nVERSION:3.0\n"
                                 "TEL;TYPE=work:123\n"
                                 "ADR;TYPE=home:;;Main St 1;Berlin;;;\n"
                                 "ADR;TYPE=work:;;;;;;\n"
                                 "ADR:;Suite 4;;;;;\n"
                                 "ADR:;;;;\n" // fewer parts than the format has
                                 "END:VCARD\n"
                                 "BEGIN:VCARD\nVERSION:3.0\nORG:Acme Ltd;Sales\nEND:VCARD\n");
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.contacts.size(), 2);
    const VCardContact &c = result.contacts[0];
    EXPECT_TRUE(c.givenName.isEmpty());
    EXPECT_TRUE(c.familyName.isEmpty());
    // This card has neither a name nor an organization, so there is nothing to show.
    EXPECT_TRUE(c.displayName().isEmpty());
    ASSERT_EQ(c.phoneNumbers.size(), 1);
    // Addresses without content are kept, so four ADR lines give four entries in the order of the
    // card.
    ASSERT_EQ(c.postalAddresses.size(), 4);
    EXPECT_EQ(c.postalAddresses[0].street, QStringLiteral("Main St 1"));
    EXPECT_EQ(c.postalAddresses[0].city, QStringLiteral("Berlin"));
    EXPECT_TRUE(c.postalAddresses[0].state.isEmpty());
    EXPECT_TRUE(c.postalAddresses[0].postalCode.isEmpty());
    EXPECT_TRUE(c.postalAddresses[0].country.isEmpty());
    EXPECT_TRUE(c.postalAddresses[1].isEmpty());
    EXPECT_EQ(c.postalAddresses[2].street, QStringLiteral("Suite 4")); // the extended address stands in
    // Parts that the line does not have read as empty.
    EXPECT_TRUE(c.postalAddresses[3].isEmpty());
    // Without any name the organization stands in, and only its first part: "Sales" after the
    // semicolon is left out.
    EXPECT_EQ(result.contacts[1].displayName(), QStringLiteral("Acme Ltd"));
}

TEST(VCardReader, DamagedOrHostileInputGivesAnErrorAndWhatWasReadBefore)
{
    // Limits small enough for short inputs to reach them. One card is 27 bytes, so three make 81,
    // far below 4000, and only the limit of two contacts stops them.
    VCardReader::Limits small;
    small.maxFileBytes = 4000;
    small.maxLineChars = 64;
    small.maxContacts = 2;
    small.maxValuesPerContact = 3;
    const QByteArray card = "BEGIN:VCARD\nFN:A\nEND:VCARD\n";

    struct Case { const char *name; QByteArray data; int contacts; bool error; };
    // An error is due when no card is found, a card is not closed or a limit on the file or the
    // contacts is passed. Stray bytes, broken lines and a card without content are passed over
    // silently, and a nested card adds no contact of its own.
    const Case cases[] = {
        {"no card at all", "hello\nworld\n", 0, true},
        {"empty", "", 0, true},
        {"ends inside a card", card + "BEGIN:VCARD\nFN:B\n", 1, true},
        {"too many contacts", card + card + card, 2, true},
        {"too large", QByteArray(5000, 'x'), 0, true},
        {"binary", QByteArray("\0\xff\xfe:;\"\\\n", 8) + card, 1, false},
        {"unterminated quote and lines without colon", "BEGIN:VCARD\nTEL;TYPE=\"work:1\nFN\nFN:C\nEND:VCARD\n", 1, false},
        {"nested card skipped whole", "BEGIN:VCARD\nFN:D\nAGENT:\nBEGIN:VCARD\nFN:E\nEND:VCARD\nEND:VCARD\n", 1, false},
        {"empty card left out", "BEGIN:VCARD\nVERSION:3.0\nEND:VCARD\n", 0, false},
    };
    for (const Case &c : cases) {
        const auto result = VCardReader::read(c.data, small);
        // For the card that breaks off, one contact is expected: the finished one stays and the
        // open one is not returned.
        EXPECT_EQ(result.contacts.size(), c.contacts) << c.name;
        EXPECT_EQ(!result.error.isEmpty(), c.error) << c.name;
    }

    // An overlong property is dropped; the rest of its card stays.
    const QByteArray longLine = "BEGIN:VCARD\nFN:F\nPHOTO:" + QByteArray(100, 'A') + "\n " + QByteArray(100, 'B')
                                + "\nTEL:1\nTEL:2\nTEL:3\nTEL:4\nEND:VCARD\n";
    // Unfolded, the PHOTO line has 6 + 100 + 100 = 206 characters against a limit of 64. Its
    // continuation must go with it, and the lines after it must still be read.
    const auto result = VCardReader::read(longLine, small);
    ASSERT_EQ(result.contacts.size(), 1);
    EXPECT_EQ(result.contacts[0].fullName, QStringLiteral("F"));
    EXPECT_EQ(result.contacts[0].phoneNumbers.size(), 3); // capped per contact
    // Neither the dropped line nor the fourth number counts as an error, unlike a contact too
    // many.
    EXPECT_TRUE(result.ok());
}

TEST(VCardReader, ReadsFilesAndReportsUnreadableOnes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("contacts.vcf"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The first three bytes are the UTF-8 byte order mark, which must not hide BEGIN. The literal
    // is split after them because B and E are hex digits and would be taken into the escape.
    file.write("\xEF\xBB\xBF" "BEGIN:VCARD\r\nVERSION:3.0\r\nN:J\xC3\xBCrgens;Eva;;;\r\nEND:VCARD\r\n");
    // Closing writes out the buffered bytes before the reader opens the same path.
    file.close();
    const auto result = VCardReader::readFile(path);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    ASSERT_EQ(result.contacts.size(), 1);
    // The bytes C3 BC are the UTF-8 form of ü, so the name shows that the file is decoded as
    // UTF-8.
    EXPECT_EQ(result.contacts[0].familyName, QStringLiteral("Jürgens"));

    // A file that does not exist is reported through the error, with no contacts.
    const auto missing = VCardReader::readFile(dir.filePath(QStringLiteral("none.vcf")));
    EXPECT_FALSE(missing.ok());
    EXPECT_TRUE(missing.contacts.isEmpty());
}
