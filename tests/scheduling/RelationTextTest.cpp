#include "SchedulingFixture.h"

#include "platform/DateLib.h"
#include "model/TQRelationFormatter.h"
#include "testsupport/ZoneAndLocale.h"

using namespace schedtest;

namespace {
constexpr double kDay = 28800.0;
}

TEST_F(SchedulingTest, RelationItemsParse)
{
    const struct
    {
        const char *text;
        bool readable;
        qint64 number;
        quint64 type;
        double lag;
    } kCases[] = {
        {"", false, 0, 0, 0},
        {"3", true, 3, kFinishToStart, 0},
        {"3ss", true, 3, kStartToStart, 0},
        {"3 SS", true, 3, kStartToStart, 0},
        {" 12SF ", true, 12, kStartToFinish, 0},
        {"7FF+2d", true, 7, kFinishToFinish, 2 * kDay},
        {"x3", false, 0, 0, 0},
        {"-3", false, 0, 0, 0},
        {"5-1d", true, 5, kFinishToStart, -kDay},
        {"5 FS + 4h", true, 5, kFinishToStart, 4 * 3600.0},
        {"12 -4h", true, 12, kFinishToStart, -4 * 3600.0}, // a printed lead
        // An item reads whole or not at all: what it would leave out is refused, not dropped.
        {"3XY", false, 0, 0, 0},
        {"16,17", false, 0, 0, 0},
        {"23 24", false, 0, 0, 0},
        {"30FF 2d", false, 0, 0, 0}, // a lag needs its sign
        {"37+zz", false, 0, 0, 0},
        {"5+soon", false, 0, 0, 0},
        {"5+", false, 0, 0, 0},
        {"5-1d+2d", false, 0, 0, 0}, // a "+" wins over an earlier "-", which the number cannot take
        // Lags and leads reach no further than the longest task.
        {"4FS+99999d", true, 4, kFinishToStart, Relation::kMaxTimeBuffer},
        {"4SS-99999d", true, 4, kStartToStart, -Relation::kMaxTimeBuffer},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        const auto span = TQRelationFormatter::relationFromString(QString::fromUtf8(c.text), document.get());
        ASSERT_EQ(span.has_value(), c.readable);
        if (!span)
            continue;
        EXPECT_EQ(span->number(), c.number);
        EXPECT_EQ(span->type(), c.type);
        EXPECT_DOUBLE_EQ(span->timeBuffer(), c.lag);
    }
}

TEST_F(SchedulingTest, RelationListsDropRepeatsAndSortByNumber)
{
    const struct
    {
        const char *text;
        QList<qint64> numbers;
    } kCases[] = {
        {"", {}},
        {";;", {}},
        {"3FS+2d; 3FS+2d; 1", {1, 3}},
        {"3FS+2d; 3SS+2d", {3, 3}},
        {"9; x; 4SS", {4, 9}}, // a list drops the items that do not read
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        QList<qint64> numbers;
        for (const TQRelationSpan &span : TQRelationFormatter::relationsFromString(QString::fromUtf8(c.text), document.get()))
            numbers.append(span.number());
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST_F(SchedulingTest, TypedRelationListsReadWholeOrSayWhy)
{
    const struct
    {
        const char *text;
        bool readable;
        QList<qint64> numbers;
    } kCases[] = {
        {"", true, {}},
        {" ; ;", true, {}},
        {"9; 4SS +1d", true, {4, 9}},
        {"3FS+2d; 3FS+2d", true, {3}},
        {"9; x; 4SS", false, {}},
        {"16,17", false, {}},
        {"1 +1d; 37+zz", false, {}},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.text);
        QList<TQRelationSpan> spans;
        QString why;
        ASSERT_EQ(TQRelationFormatter::readRelations(QString::fromUtf8(c.text), document.get(), &spans, &why), c.readable);
        EXPECT_EQ(why.isEmpty(), c.readable);
        QList<qint64> numbers;
        for (const TQRelationSpan &span : spans)
            numbers.append(span.number());
        EXPECT_EQ(numbers, c.numbers);
    }
}

TEST_F(SchedulingTest, PrintedRelationListsReadBack)
{
    const qint64 b = addTask();
    const qint64 c = addTask();
    const qint64 d = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(0, d, kStartToStart, kDay, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, kFinishToStart, 0.0, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(0, c, kFinishToFinish, -2 * 3600.0, document.get()));

    const QString text = TQRelationFormatter::dependenciesStringWithTask(task(0));
    EXPECT_EQ(text, QStringLiteral("1; 2FF -2h; 3SS +1d"));
    EXPECT_EQ(TQRelationFormatter::prerequisitesStringWithTask(task(d)), QStringLiteral("0SS +1d"));
    EXPECT_EQ(TQRelationFormatter::prerequisitesStringWithTask(task(0)), QString());

    const QList<TQRelationSpan> spans = TQRelationFormatter::relationsFromString(text, document.get());
    ASSERT_EQ(spans.size(), 3);
    EXPECT_EQ(spans[0].number(), b);
    EXPECT_EQ(spans[0].type(), kFinishToStart);
    EXPECT_EQ(spans[1].number(), c);
    EXPECT_EQ(spans[1].type(), kFinishToFinish);
    EXPECT_DOUBLE_EQ(spans[1].timeBuffer(), -2 * 3600.0);
    EXPECT_EQ(spans[2].number(), d);
    EXPECT_EQ(spans[2].type(), kStartToStart);
    EXPECT_DOUBLE_EQ(spans[2].timeBuffer(), kDay);
}

// On the document's own working time, whose duration text follows the user's locale.
class DocumentRelationTextTest : public SchedulingTest
{
protected:
    void SetUp() override { setUpWith(true); }
};

TEST_F(DocumentRelationTextTest, PrintedLagsReadBackInEveryLocale)
{
    const qint64 b = addTask();
    const qint64 c = addTask();
    ASSERT_TRUE(Relation::createDefaultFrom(0, b, kFinishToStart, 1.5 * kDay + 1800.0, document.get()));
    ASSERT_TRUE(Relation::createDefaultFrom(0, c, kStartToStart, -(1234 * kDay + 4 * 3600.0), document.get()));
    const QLocale saved = DateLib::locale();
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        SCOPED_TRACE(locale.name().toStdString());
        DateLib::setup(DateLib::timeZone(), locale);
        const QString text = TQRelationFormatter::dependenciesStringWithTask(task(0));
        // Grouped thousands, a decimal separator and a lead of two parts.
        EXPECT_TRUE(text.contains(locale.toString(1234)) && text.contains(locale.decimalPoint())) << text.toStdString();
        QList<TQRelationSpan> spans;
        QString why;
        ASSERT_TRUE(TQRelationFormatter::readRelations(text, document.get(), &spans, &why))
            << text.toStdString() << " " << why.toStdString();
        ASSERT_EQ(spans.size(), 2);
        EXPECT_DOUBLE_EQ(spans[0].timeBuffer(), 1.5 * kDay + 1800.0);
        EXPECT_DOUBLE_EQ(spans[1].timeBuffer(), double(-float(1234 * kDay + 4 * 3600.0)));
    }
    DateLib::setup(DateLib::timeZone(), saved);
}

// Every lag written reads back as the relation its text shows: the same task and type, a lag within
// the text's rounding, which writes the same text again. A lag the text rounds away is written as
// none (its digits alone, or with a sign, read as another relation or not at all), any other with
// its own sign.
TEST_F(SchedulingTest, WrittenLagsReadBackAsTheSameRelation)
{
    const struct
    {
        bool documentCalendar; // the document's duration text (hours to three decimals), or whole minutes
        double lag;
        quint64 type;
        const char *written; // what follows the task number
    } kCases[] = {
        {true, -0.2, kFinishToStart, ""},
        {true, -0.2, kStartToFinish, "SF"},
        {true, -1.0, kFinishToStart, ""},
        {true, -59.0, kFinishToStart, " -0.016h"},
        {true, 0.4, kFinishToStart, ""},
        {true, 59.0, kFinishToFinish, "FF +0.016h"},
        {true, -1.5 * 3600.0, kStartToStart, "SS -1.5h"},
        {false, -0.2, kFinishToStart, ""},
        {false, -1.0, kStartToFinish, "SF"},
        {false, -29.0, kFinishToStart, ""},
        {false, -59.0, kFinishToStart, " -1m"},
        {false, 0.4, kFinishToStart, ""},
        {false, 90.0, kStartToStart, "SS +2m"},
    };
    // The texts are written with a decimal point; a German user sees and types a comma instead.
    for (const QLocale &locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)})
    for (const bool documentCalendar : {true, false}) {
        const testsupport::ZoneAndLocale there(locale);
        setUpWith(documentCalendar);
        // Whole seconds as a span holds them, then the shown rounding.
        const double tolerance = 0.5 + (documentCalendar ? 0.0005 * 3600.0 : 30.0);
        for (const auto &c : kCases) {
            if (c.documentCalendar != documentCalendar)
                continue;
            SCOPED_TRACE(testing::Message() << locale.name().toStdString() << (documentCalendar ? " hours " : " minutes ")
                                            << c.lag << " s");
            const QString shown = QString::fromUtf8(c.written).replace(u'.', locale.decimalPoint());
            const qint64 from = addTask();
            const qint64 to = addTask();
            ASSERT_TRUE(Relation::createDefaultFrom(from, to, c.type, c.lag, document.get()));
            const QString written = TQRelationFormatter::prerequisitesStringWithTask(project->taskFromID(to));
            EXPECT_EQ(written, QString::number(from) + shown);

            QList<TQRelationSpan> spans;
            QString why;
            ASSERT_TRUE(TQRelationFormatter::readRelations(written, document.get(), &spans, &why))
                << written.toStdString() << ": " << why.toStdString();
            ASSERT_EQ(spans.size(), 1);
            EXPECT_EQ(spans[0].number(), from);
            EXPECT_EQ(spans[0].type(), c.type);
            EXPECT_NEAR(spans[0].timeBuffer(), c.lag, tolerance);

            const qint64 againFrom = addTask();
            const qint64 againTo = addTask();
            ASSERT_TRUE(Relation::createDefaultFrom(againFrom, againTo, spans[0].type(), spans[0].timeBuffer(),
                                                   document.get()));
            EXPECT_EQ(TQRelationFormatter::prerequisitesStringWithTask(project->taskFromID(againTo)),
                      QString::number(againFrom) + shown);
        }
    }
}
