/*
 * Checks how MSPMapping turns trees of MSPElement objects into XML and back, and that its two
 * readers agree. The writing tests fill an object by hand, give it a nodeName and often a
 * nodesOrder, then look at the bytes or read them back; the reading tests parse a literal document
 * and look at which fields hold a value. The last two tests send the same text through
 * MSPMapping::read and MSPMapping::readWithStreamReader and compare success, error text and the
 * tree written out again, while MSPXmlScanner tells which texts the fast path accepts. No state
 * passes from one test to another.
 */
#include <gtest/gtest.h>

#include "msxml/MSPCalendarElements.h"
#include "msxml/MSPCustomFieldElements.h"
#include "msxml/MSPElement.h"
#include "msxml/MSPProject.h"
#include "msxml/MSPXmlScanner.h"

#include "../testsupport/LargePlanXml.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <QXmlStreamReader>

namespace {

// A class that binds one element to two fields of different kinds, as a resource does with its
// "ExtendedAttribute" child.
class SharedChild : public MSPElement
{
public:
    // The two types read the same child differently: a ValueID of "abc" leaves the field empty
    // here, where a number is wanted, and is kept as text in the second type.
    std::shared_ptr<MSPExtendedAttribute> pExtendedAttribute;
    std::shared_ptr<MSPExtendedAttribute2> pExtendedAttribute2;

    const MSPBindings &bindings() const override
    {
        // Built on the first call and kept until the program ends, since the method hands out a
        // reference to it. The same element name stands in both entries, each with its own member,
        // so a lookup that stopped at the first match would leave pExtendedAttribute2 null.
        static const MSPBindings table{
            mspbind::field(QStringLiteral("ExtendedAttribute"), &SharedChild::pExtendedAttribute),
            mspbind::field(QStringLiteral("ExtendedAttribute"), &SharedChild::pExtendedAttribute2),
        };
        return table;
    }
};

// The child element names of the root, in document order.
QStringList childNames(const QByteArray &xml, const QString &parent)
{
    QStringList names;
    QXmlStreamReader reader(xml);
    // Counts the elements open at this point: the root's start tag makes it 1 and a direct child's
    // makes it 2, so anything nested deeper is passed over.
    int depth = 0;
    bool inside = false;
    // The stream reader also reports the end after a parse error, so malformed text ends the loop
    // with the names found so far instead of running on.
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (inside && depth == 2)
                names << reader.name().toString();
            // If the root has another name, inside stays false and the result is an empty list.
            if (depth == 1 && reader.name() == parent)
                inside = true;
        } else if (reader.isEndElement()) {
            // A self-closing element is reported as a start and an end too, so the depth balances
            // for it as well.
            --depth;
        }
    }
    return names;
}

// Leaves nodeName and nodesOrder unset. The test of nested objects relies on such a child still
// being written under its element's name with both times.
std::shared_ptr<MSPWorkingTime> workingTime(const QString &from, const QString &to)
{
    auto time = std::make_shared<MSPWorkingTime>();
    time->pFromTime = from;
    time->pToTime = to;
    return time;
}

TEST(MSPMapping, NodesOrderDecidesWhichChildrenAreWrittenAndHow)
{
    MSPCalendar calendar;
    calendar.nodeName = QStringLiteral("Calendar");
    calendar.pUID = 1;
    calendar.pName = QStringLiteral("Standard");
    calendar.pIsBaseCalendar = 1;
    // A negative number is a value like any other: the case without an order expects
    // BaseCalendarUID to be written.
    calendar.pBaseCalendarUID = -1;

    const struct
    {
        QStringList order;
        QStringList expected;
    } cases[] = {
        // An absent field writes nothing, the next one follows directly.
        {{"UID", "WeekDays", "Name"}, {"UID", "Name"}},
        // Order is the list's, not the binding table's.
        {{"BaseCalendarUID", "UID"}, {"BaseCalendarUID", "UID"}},
        // Names compare exactly; a field left out of the list is not written.
        {{"uid", "Name"}, {"Name"}},
        {{"Unknown", "IsBaseCalendar"}, {"IsBaseCalendar"}},
        // No order: every field with a value.
        {{}, {"UID", "Name", "IsBaseCalendar", "BaseCalendarUID"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.order.join(QLatin1Char(',')).toStdString());
        // The same calendar serves every case, so only the order can account for a difference in
        // the output. pWeekDays is never set, which makes "WeekDays" the absent field of the first
        // case.
        calendar.nodesOrder = c.order;
        const QByteArray xml = MSPMapping::write(calendar);
        ASSERT_TRUE(xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
        // Compares the names of the direct children and their sequence, not their contents.
        EXPECT_EQ(childNames(xml, QStringLiteral("Calendar")), c.expected);
    }
}

TEST(MSPMapping, NestedObjectsListsAndEmptyElements)
{
    MSPWeekDay day;
    day.nodeName = QStringLiteral("WeekDay");
    day.nodesOrder = QStringList{"DayType", "DayWorking", "WorkingTimes"};
    day.pDayType = 2;
    day.pDayWorking = 1;
    // An object that is present but holds nothing is written as a self-closing element, whereas a
    // null pointer writes no element at all.
    day.pWorkingTimes = std::make_shared<MSPWorkingTimes>();
    const QByteArray empty = MSPMapping::write(day);
    EXPECT_TRUE(empty.contains("<WorkingTimes/>")) << empty.constData();

    day.pWorkingTimes->pWorkingTime = {workingTime("08:00:00", "12:00:00"), workingTime("13:00:00", "17:00:00")};
    // Only the first entry gets an order. The second, whose times are checked after reading, has
    // none and so depends on every field with a value being written.
    day.pWorkingTimes->pWorkingTime[0]->nodesOrder = QStringList{"FromTime", "ToTime"};
    const QByteArray xml = MSPMapping::write(day);

    auto read = MSPMapping::readDocument<MSPWeekDay>(xml);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pDayType, 2);
    EXPECT_EQ(read->pDayWorking, 1);
    ASSERT_TRUE(read->pWorkingTimes);
    ASSERT_EQ(read->pWorkingTimes->pWorkingTime.size(), 2);
    EXPECT_EQ(read->pWorkingTimes->pWorkingTime[1]->pFromTime, QStringLiteral("13:00:00"));
    EXPECT_EQ(read->pWorkingTimes->pWorkingTime[1]->pToTime, QStringLiteral("17:00:00"));
    // Nothing set a time period, so the pointer has to come back null and not as an empty object.
    EXPECT_FALSE(read->pTimePeriod);
}

TEST(MSPMapping, ReadingKeepsDocumentOrderSkipsUnknownElementsAndOddValues)
{
    const QByteArray xml = R"(<?xml version="1.0"?>
<Project xmlns="http://schemas.microsoft.com/project">
  <SaveVersion>12.0</SaveVersion>
  <Title>A &amp; B &lt; C</Title>
  <NewerThanUs><Deep><Deeper>1</Deeper></Deep></NewerThanUs>
  <DefaultStandardRate>3</DefaultStandardRate>
  <CalendarUID> 1</CalendarUID>
  <MinutesPerDay>480</MinutesPerDay>
  <Calendars>
    <Calendar><UID>1</UID><Name>First</Name><IsBaseCalendar>true</IsBaseCalendar></Calendar>
    <Calendar><UID>2</UID><Name>Second</Name><IsBaseCalendar>0</IsBaseCalendar>
      <WeekDays><WeekDay><DayType>1</DayType><DayWorking>false</DayWorking></WeekDay></WeekDays>
    </Calendar>
    <Calendar><UID>3</UID></Calendar>
  </Calendars>
</Project>)";
    QString error;
    auto project = MSPMapping::readDocument<MSPProject>(xml, &error);
    ASSERT_TRUE(project) << error.toStdString();
    EXPECT_EQ(project->xmlns, QStringLiteral("http://schemas.microsoft.com/project"));
    // "12.0" is not accepted as a whole number. The field stays empty, and neither an error nor a
    // cut-off value such as 12 comes of it.
    EXPECT_FALSE(project->pSaveVersion);
    // The space before the 1 is enough to leave this field without a value; the elements after it
    // are still read.
    EXPECT_FALSE(project->pCalendarUID);
    EXPECT_EQ(project->pMinutesPerDay, 480);
    EXPECT_EQ(project->pTitle, QStringLiteral("A & B < C"));
    // The text has no decimal point, yet a real field takes "3" as 3.0.
    EXPECT_EQ(project->pDefaultStandardRate, 3.0);
    ASSERT_TRUE(project->pCalendars);
    const auto &calendars = project->pCalendars->pCalendar;
    ASSERT_EQ(calendars.size(), 3);
    EXPECT_EQ(calendars[0]->pName, QStringLiteral("First"));
    // The words true and false are read into integer fields as 1 and 0, next to the digits
    // themselves.
    EXPECT_EQ(calendars[0]->pIsBaseCalendar, 1);
    // A calendar without the element gets a null pointer, so callers must test it before looking
    // into the list.
    EXPECT_FALSE(calendars[0]->pWeekDays);
    EXPECT_EQ(calendars[1]->pUID, 2);
    ASSERT_TRUE(calendars[1]->pWeekDays);
    ASSERT_EQ(calendars[1]->pWeekDays->pWeekDay.size(), 1); // one occurrence, a list of one
    // The optional must hold 0 to match: "false" is a value that was read, and differs from a
    // missing element.
    EXPECT_EQ(calendars[1]->pWeekDays->pWeekDay[0]->pDayWorking, 0);
    EXPECT_EQ(calendars[2]->pUID, 3);

    // Written again, the text survives escaping and the real keeps its point.
    project->nodeName = QStringLiteral("Project");
    project->nodesOrder = QStringList{"Title", "DefaultStandardRate", "NewerThanUs"};
    const QByteArray again = MSPMapping::write(*project);
    EXPECT_TRUE(again.contains("<DefaultStandardRate>3.0</DefaultStandardRate>")) << again.constData();
    // An element without a field is dropped on reading, so naming it in nodesOrder cannot bring it
    // back.
    EXPECT_FALSE(again.contains("NewerThanUs"));
    auto reread = MSPMapping::readDocument<MSPProject>(again);
    ASSERT_TRUE(reread);
    EXPECT_EQ(reread->pTitle, QStringLiteral("A & B < C"));
    // The namespace comes back although nodesOrder does not list it: the order governs child
    // elements, and the namespace is an attribute of the root.
    EXPECT_EQ(reread->xmlns, project->xmlns);
}

TEST(MSPMapping, EmptyListWritesNoElementAndControlCharactersAreLeftOut)
{
    MSPWorkingTimes times;
    times.nodeName = QStringLiteral("WorkingTimes");
    // The list writes one element for each entry, so with no entries the root is left without
    // children.
    EXPECT_EQ(childNames(MSPMapping::write(times), QStringLiteral("WorkingTimes")), QStringList());

    MSPCalendar calendar;
    calendar.nodeName = QStringLiteral("Calendar");
    // XML 1.0 does not allow the character 7 in a document, even as a reference, so the writer
    // drops it, while a tab is allowed and must survive. The space after \x07 also ends the
    // escape, which would otherwise take in further hex digits.
    calendar.pName = QStringLiteral("Bell\x07 and tab\tend");
    auto read = MSPMapping::readDocument<MSPCalendar>(MSPMapping::write(calendar));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->pName, QStringLiteral("Bell and tab\tend"));

    // Without a nodeName there is no root to write, and the result is empty bytes, without even
    // the XML declaration.
    MSPCalendar unnamed;
    EXPECT_TRUE(MSPMapping::write(unnamed).isEmpty());
}

TEST(MSPMapping, OneElementFillsEveryFieldBoundToIt)
{
    const QByteArray xml = "<Resource><ExtendedAttribute><UID>4</UID><FieldID>205521</FieldID>"
                           "<ValueID>abc</ValueID><DurationFormat>7</DurationFormat></ExtendedAttribute>"
                           "</Resource>";
    auto owner = MSPMapping::readDocument<SharedChild>(xml);
    ASSERT_TRUE(owner);
    // One occurrence of the element has to create both objects, each filled from the complete
    // content.
    ASSERT_TRUE(owner->pExtendedAttribute);
    ASSERT_TRUE(owner->pExtendedAttribute2);
    EXPECT_EQ(owner->pExtendedAttribute->pUID, 4);
    EXPECT_FALSE(owner->pExtendedAttribute->pValueID); // an integer there
    EXPECT_EQ(owner->pExtendedAttribute2->pValueID, QStringLiteral("abc"));
    // This type keeps FieldID as text and DurationFormat as a number, so both kinds are read from
    // the same element.
    EXPECT_EQ(owner->pExtendedAttribute2->pFieldID, QStringLiteral("205521"));
    EXPECT_EQ(owner->pExtendedAttribute2->pDurationFormat, 7);
}

TEST(MSPMapping, CustomFieldDefinitionsAreReadAndDropped)
{
    const QByteArray xml = R"(<Project xmlns="http://schemas.microsoft.com/project">
  <OutlineCodes>
    <OutlineCode><Guid>G1</Guid><FieldID>188743731</FieldID>
      <Values><Value><ValueID>1</ValueID><Value>A</Value></Value></Values>
      <Masks><Mask><Level>1</Level><Type>3</Type><Length>0</Length><Separator>.</Separator></Mask></Masks>
    </OutlineCode>
  </OutlineCodes>
  <ExtendedAttributes>
    <ExtendedAttribute><FieldID>188743731</FieldID><FieldName>Text1</FieldName></ExtendedAttribute>
  </ExtendedAttributes>
  <Title>kept</Title>
</Project>)";
    auto project = MSPMapping::readDocument<MSPProject>(xml);
    ASSERT_TRUE(project);
    // The title stands after both skipped structures, so reading it shows that the reader came out
    // of them at the right depth.
    EXPECT_EQ(project->pTitle, QStringLiteral("kept"));
    // The definitions sit one level deeper than the fields of these classes look for them.
    ASSERT_TRUE(project->pExtendedAttributes);
    EXPECT_FALSE(project->pExtendedAttributes->pFieldID);
    EXPECT_FALSE(project->pExtendedAttributes->pFieldName);
    ASSERT_TRUE(project->pOutlineCodes);
    EXPECT_FALSE(project->pOutlineCodes->pGuid);
    EXPECT_FALSE(project->pOutlineCodes->pValues);
}

TEST(MSPMapping, DocumentTypeDeclarationsAndMalformedTextAreRefused)
{
    // The first four texts are refused for having a document type declaration at all, even the
    // bare one that declares nothing. The others are not well-formed documents, among them those
    // with no root element or with two.
    const struct
    {
        const char *name;
        QByteArray text;
    } cases[] = {
        {"internal entity",
         "<?xml version=\"1.0\"?><!DOCTYPE Project [<!ENTITY x \"boom\">]>"
         "<Project xmlns=\"http://schemas.microsoft.com/project\"><Title>&x;</Title></Project>"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE Project [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
         "<Project><Title>&x;</Title></Project>"},
        {"external subset", "<!DOCTYPE Project SYSTEM \"http://example.invalid/p.dtd\"><Project/>"},
        {"bare doctype", "<!DOCTYPE Project><Project/>"},
        {"not closed", "<Project><Title>x</Title>"},
        {"undeclared entity", "<Project><Title>&x;</Title></Project>"},
        {"no element", "<?xml version=\"1.0\"?>"},
        {"empty", ""},
        {"two roots", "<Project/><Project/>"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        auto project = MSPMapping::readDocument<MSPProject>(c.text, &error);
        EXPECT_FALSE(project);
        // Each refusal must give a reason along with the null result, for empty input too.
        EXPECT_FALSE(error.isEmpty());
    }
    // Reads the first case once more to check the wording: the complaint is about the declaration,
    // not about the entity used further down.
    QString error;
    MSPMapping::readDocument<MSPProject>(cases[0].text, &error);
    EXPECT_TRUE(error.contains(QStringLiteral("document type declaration"))) << error.toStdString();
}

// What a text reads into: the tree written out again, or the refusal.
struct ReadOutcome
{
    // The tree is filled only on success; after a refusal it stays empty and the error carries the
    // result.
    bool ok = false;
    QByteArray tree;
    QString error;
};

// Read is any callable that takes the text, the root to fill and a place for the error, and
// returns whether it succeeded. Writing the tree out lets two results be compared as bytes without
// walking the fields, but shows only what the writer puts out.
template<typename Read>
ReadOutcome readWith(const QByteArray &text, Read read)
{
    ReadOutcome outcome;
    // A new project for each call keeps values left by one reader from showing up in the other's
    // result.
    MSPProject project;
    outcome.ok = read(text, project, &outcome.error);
    // A refused read may have filled part of the project, so that tree is not written or compared.
    if (outcome.ok)
        outcome.tree = MSPMapping::write(project, QStringLiteral("Project"), QString());
    return outcome;
}

// The fast reader takes what it can vouch for and leaves the rest to the general one; either way the
// tree, or the refusal and its words, are what the general reader alone gives.
void expectSameAsStreamReader(const QByteArray &text)
{
    const ReadOutcome fast = readWith(text, [](const QByteArray &t, MSPElement &root, QString *error) {
        return MSPMapping::read(t, root, error);
    });
    const ReadOutcome general = readWith(text, [](const QByteArray &t, MSPElement &root, QString *error) {
        return MSPMapping::readWithStreamReader(t, root, error);
    });
    // These go on after a failure, so a mismatch in success is shown together with the errors and
    // trees that explain it.
    EXPECT_EQ(fast.ok, general.ok);
    EXPECT_EQ(fast.error, general.error);
    EXPECT_EQ(fast.tree, general.tree);
}

TEST(MSPMapping, TheFastReaderReadsWhatTheGeneralReaderReadsOrLeavesItToIt)
{
    const QByteArray head = "<Project xmlns=\"http://schemas.microsoft.com/project\">";
    // In the first case, XML reads both \r\n and a lone \r as \n, while &#13; stays a real
    // carriage return, and &#65;&#x42; gives AB. The two readers must agree on each of these.
    const struct
    {
        const char *name;
        // Bytes rather than text, because some cases are not valid UTF-8. The UTF-16 case passes
        // its length of 10, two bytes for the byte order mark and two for each of four characters,
        // since a plain literal would end at the first zero.
        QByteArray text;
        // False does not mean that the text is refused: the ISO-8859-1 document and the one with a
        // declared prefix are well-formed and merely left to the general reader.
        bool fast; // whether the fast reader takes it
    } cases[] = {
        {"line ends and references",
         head + "<Title>one\r\ntwo\rthree &lt;&amp;&gt;&quot;&apos; &#65;&#x42;&#13;&#x1F600;</Title></Project>", true},
        {"namespace with references and line ends",
         "<Project xmlns=\"http://schemas.microsoft.com/&amp;\r\n\tproject\"><Title>x</Title></Project>", true},
        {"declaration, byte order mark, comments and instructions",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\n<!-- before -->\n<?keep this?>" + head
             + "<Title>a<!-- inside -->b<?pi?>c</Title><!----></Project>\n<!-- after -->\n",
         true},
        {"character data", head + "<Title><![CDATA[<b>&amp;</b>\r\n]]>tail</Title><Name><![CDATA[]]></Name></Project>", true},
        {"empty, self-closing and nested text",
         head + "<Title/><Name></Name><Subject>a<Unknown>b<Deeper/></Unknown>c</Subject><Unknown2 at=\"1\"/></Project>", true},
        {"other scripts", head + "<Title>Z\xC3\xBCrich \xE2\x80\x93 \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80</Title></Project>", true},
        {"one element, two fields",
         head + "<Resources><Resource><UID>1</UID><ExtendedAttribute><FieldID>188743731</FieldID><Value>v</Value>"
                "</ExtendedAttribute></Resource></Resources></Project>",
         true},
        {"numbers and lists",
         head + "<Tasks><Task><UID> 7 </UID><Name>A</Name><PredecessorLink><PredecessorUID>2</PredecessorUID><LinkLag>-4800"
                "</LinkLag></PredecessorLink><PredecessorLink><PredecessorUID>3</PredecessorUID></PredecessorLink>"
                "<Cost>12.5</Cost><Work>x</Work></Task><Task/></Tasks></Project>",
         true},
        {"no namespace", "<Project><Title>t</Title></Project>", true},
        {"other encoding", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Project><Title>Z\xFCrich</Title></Project>", false},
        {"prefixed names", "<p:Project xmlns:p=\"http://schemas.microsoft.com/project\"><p:Title>t</p:Title></p:Project>", false},
        {"undeclared prefix", "<p:Project><Title>t</Title></p:Project>", false},
        {"document type", "<!DOCTYPE Project><Project/>", false},
        {"unknown entity", head + "<Title>&nbsp;</Title></Project>", false},
        {"reference to a forbidden character", head + "<Title>&#1;</Title></Project>", false},
        {"end of character data in text", head + "<Title>a]]>b</Title></Project>", false},
        {"crossed tags", head + "<Title><Name></Title></Name></Project>", false},
        {"double dash in a comment", head + "<!-- a -- b --></Project>", false},
        {"attributes without space", "<Project a=\"1\"b=\"2\"/>", false},
        {"attribute twice", "<Project a=\"1\" a=\"2\"/>", false},
        {"less-than in an attribute", "<Project a=\"<\"/>", false},
        {"control character", head + "<Title>a\x01</Title></Project>", false},
        {"broken UTF-8", head + "<Title>a\xC3(</Title></Project>", false},
        {"overlong UTF-8", head + "<Title>\xC0\xAF</Title></Project>", false},
        {"declaration not first", " <?xml version=\"1.0\"?><Project/>", false},
        {"text after the root", "<Project/>x", false},
        {"element after the root", "<Project/><Project/>", false},
        {"not closed", head + "<Title>t</Title>", false},
        {"empty", "", false},
        {"UTF-16", QByteArray("\xFF\xFE<\0P\0/\0>\0", 10), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Asks the scanner directly, because the comparison below gives the same result whichever
        // reader did the work.
        EXPECT_EQ(MSPXmlScanner(c.text).wellFormed(), c.fast);
        expectSameAsStreamReader(c.text);
    }
}

TEST(MSPMapping, TheFastReaderReadsEveryKnownFileAsTheGeneralReaderDoes)
{
    QStringList files;
    // The macros must be string literals, as they are joined to the path at compile time. A folder
    // that does not exist yields no files and no failure.
    for (const QString &dir : {QStringLiteral(VELMORA_SAMPLES "/mspdi"), QStringLiteral(VELMORA_FIXTURES "/../../fuzz/corpus")}) {
        QDirIterator found(dir, QDir::Files, QDirIterator::Subdirectories);
        while (found.hasNext())
            files << found.next();
    }
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The file need not be a valid plan: if the general reader refuses it, read has to refuse
        // it with the same words.
        expectSameAsStreamReader(file.readAll());
    }
    SCOPED_TRACE("a generated plan");
    const QByteArray plan = largeplan::mspdiPlan(400);
    // Makes sure the generated plan goes through the fast reader, as otherwise the comparison
    // would set the general reader against itself.
    EXPECT_TRUE(MSPXmlScanner(plan).wellFormed());
    expectSameAsStreamReader(plan);
}

} // namespace

