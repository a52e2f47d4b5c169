/*
 * Checks what project settings hold, announce and print, and how currencies write amounts.
 * RecordingHost stands in for the document, and PostRecorder appends notifications to that host's
 * call list, so one list comparison covers host calls and posts in their common order. A test
 * builds the host first, then the settings, then the recorder; the settings register themselves
 * with the host while being constructed. The currency tests change the locale shared through
 * DateLib, and set the saved one again as their last step.
 */
#include "model/Currency.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/NotificationCenter.h"
#include "testsupport/ZoneAndLocale.h"

#include <QLocale>
#include <QObject>

#include <gtest/gtest.h>

#include <cmath>


namespace {

// A document stand-in that records what the settings ask of it.
class RecordingHost : public ProjectSettingsHost
{
public:
    qint64 calendarCurID = 0;
    ProjectSettings *settings = nullptr;
    QStringList calls;

    // Post-increment, so the first calendar gets identifier 0, which the defaults test reads back
    // from the standard calendar.
    qint64 takeNextCalendarID() override { return calendarCurID++; }
    void setProjectSettings(ProjectSettings *value) override { settings = value; }
    void recordLastSelectedTaskAsEdited() override { calls << "lastTaskEdited"; }
    void markDocumentEdited() override { calls << "edited"; }
    void refreshTimeLines() override { calls << "refreshAll"; }
    void enumerateStartDatesInWBSOrder() override { calls << "enumerate"; }
};

// Collects every post of the names the settings use, in order, into the host's call list.
class PostRecorder
{
public:
    // The lambdas keep a reference to the list, so the list must outlive the recorder. The tests
    // get this by declaring the host before the recorder, because locals are destroyed in reverse
    // order.
    explicit PostRecorder(QStringList &calls)
    {
        for (const char *name : {"UndoManagerAddChanges", "ReloadAllRowsInGanttView", "RefreshLockAllDrawNotifications",
                                 "ReloadAllInGanttView", "ReloadAllResourceView"}) {
            NotificationCenter::defaultCenter().addObserver(this, QString::fromLatin1(name),
                                                            [&calls](const Notification &n) {
                                                                // An entry is the bare name, or "name:object" when
                                                                // the post carries a value, as in
                                                                // "RefreshLockAllDrawNotifications:true".
                                                                QString entry = n.name;
                                                                if (n.object.isValid())
                                                                    entry += ":" + n.object.toString();
                                                                calls << entry;
                                                            });
        }
    }
    // Observers are removed by address, so this has to be the pointer given to addObserver. Left
    // registered, the lambdas would later write through a reference to a list that is gone.
    ~PostRecorder() { NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this)); }
};

} // namespace

TEST(ProjectSettings, NewDocumentDefaults)
{
    RecordingHost host;
    ProjectSettings settings(&host);
    EXPECT_EQ(host.settings, &settings);
    // Compared as a double without tolerance, so the default has to match to the last bit.
    EXPECT_EQ(double(settings.horizontalScale()), 29.037830352783203125);
    EXPECT_EQ(settings.verticalScale(), 30.0f);
    EXPECT_EQ(settings.verticalScaleIOS(), 30.0f);
    EXPECT_TRUE(settings.timeOfDay());
    EXPECT_EQ(settings.granularity(), 2u);
    EXPECT_EQ(settings.colorTheme(), 1u);
    // Key 3 is the day in the unit tables. Its default of 28800 seconds is a working day of 8
    // hours, not a calendar day.
    EXPECT_EQ(settings.effortUnitConversions().value(3), 28800.0);
    EXPECT_EQ(settings.effortUnitConversions(), ProjectSettings::defaultEffortUnitConversions());
    EXPECT_EQ(settings.durationFormat(), settings.effortFormat());
    EXPECT_TRUE(settings.durationFormat().value(2));
    EXPECT_TRUE(settings.durationFormat().value(3));
    EXPECT_FALSE(settings.durationFormat().value(0));
    ASSERT_NE(settings.calendar(), nullptr);
    EXPECT_TRUE(settings.calendar()->isBaseCalendar());
    EXPECT_EQ(settings.calendar()->title(), "Standard");
    EXPECT_EQ(settings.calendar()->uniqueID(), 0);
    EXPECT_EQ(settings.dateHoursDictionary(), nullptr);
    EXPECT_EQ(settings.position(), QPointF(0, 0));
    // The code itself is left open because the default currency follows the locale the test runs
    // under.
    EXPECT_FALSE(settings.currency().ISOcode().isEmpty());
}

TEST(ProjectSettings, RecordValuesAndFallbacks)
{
    RecordingHost host;
    ProjectSettingsRecordValues record;
    record.horizontalScale = 12.5;
    record.verticalScale = 45;
    record.timeMode = 3;
    record.positionX = 10.1;
    record.positionY = -4;
    record.granularity = 1;
    record.colorTheme = 4;
    record.currency = "EUR";
    // Tables are stored as two parallel lists: the key at an index belongs to the value at the
    // same index.
    record.durationFormatKeys = {2};
    record.durationFormatValues = {true};
    // The calendar is optional in the record and has to be created before its fields are filled.
    // The second record below leaves it out and gets no calendar.
    record.calendar = VLCalendarRecordValues{};
    record.calendar->title = "Shop";
    record.calendar->uniqueID = 5;
    record.calendar->isBaseCalendar = false;
    ProjectSettings settings(record, &host);
    EXPECT_EQ(host.settings, &settings);
    EXPECT_EQ(settings.horizontalScale(), 12.5f);
    EXPECT_EQ(settings.verticalScaleIOS(), 45.0f);
    EXPECT_EQ(settings.verticalScale(), 30.0f); // the row height always starts at 30
    EXPECT_EQ(settings.timeMode(), 3u);
    // 10.1 has no exact float form, and the position passes through a float, so the expected value
    // is that float widened again. A comparison with the double 10.1 would fail.
    EXPECT_EQ(settings.position().x(), double(10.1f));
    EXPECT_EQ(settings.position().y(), -4.0);
    EXPECT_EQ(settings.granularity(), 1u);
    EXPECT_EQ(settings.colorTheme(), 4u);
    EXPECT_FALSE(settings.timeOfDay()); // absent values read as 0
    EXPECT_EQ(settings.currency().ISOcode(), "EUR");
    EXPECT_EQ(settings.durationFormat(), (ProjectSettings::UnitFormat{{2, true}}));
    // Each table falls back on its own: the record brings a duration format but no effort format,
    // so just the latter takes the default.
    EXPECT_EQ(settings.effortFormat(), ProjectSettings::defaultEffortFormat());
    ASSERT_NE(settings.calendar(), nullptr);
    EXPECT_EQ(settings.calendar()->title(), "Shop");
    EXPECT_FALSE(settings.calendar()->isBaseCalendar()); // not re-marked as base
    // No conversion lengths in the record: the default table, so a day of effort is never 0.
    EXPECT_EQ(settings.effortUnitConversions(), ProjectSettings::defaultEffortUnitConversions());
    EXPECT_EQ(settings.secondsPerEffortDay(), 28800.0);
    EXPECT_EQ(settings.parseDurationNSTimeInterval(28800), "8h"); // hours only in this record

    ProjectSettingsRecordValues partial;
    // Three keys with two values exercise both kinds of gap: key 4 has an unusable zero and key 5
    // has nothing at its index.
    partial.effortUnitConversionsKeys = {3, 4, 5};
    partial.effortUnitConversionsValues = {36000, 0}; // day of 10 h, a zero week, no month value
    partial.effortFormatKeys = {3};
    partial.effortFormatValues = QList<bool>{true};
    ProjectSettings mixed(partial, &host);
    EXPECT_EQ(mixed.effortUnitConversions().value(3), 36000.0);
    // The replaced lengths are fixed ones, not multiples of the record's own day: 144000 is five
    // days of 8 hours and 576000 is twenty. Five days of 10 hours would have been 180000.
    EXPECT_EQ(mixed.effortUnitConversions().value(4), 144000.0);
    EXPECT_EQ(mixed.effortUnitConversions().value(5), 576000.0);
    EXPECT_EQ(mixed.effortFormat(), (ProjectSettings::UnitFormat{{3, true}}));
    EXPECT_EQ(mixed.calendar(), nullptr);

    mixed.setEffortUnitConversions({});
    EXPECT_EQ(mixed.effortUnitConversions(), ProjectSettings::defaultEffortUnitConversions());
    // NaN needs its own case because every ordered comparison with it is false, so a plain test
    // for "zero or less" would let it through. After each refusal the day keeps its 28800 seconds.
    for (double refused : {0.0, -3600.0, std::nan("")})
        mixed.setEffortUnitConversion(3, refused);
    EXPECT_EQ(mixed.secondsPerEffortDay(), 28800.0);
}

TEST(ProjectSettings, SettersTakeSnapshotsPostAndMarkEdited)
{
    RecordingHost host;
    ProjectSettings settings(&host);
    // Created after the settings, so that nothing posted during their construction gets into the
    // list.
    PostRecorder recorder(host.calls);
    struct Case {
        const char *name;
        std::function<void()> change;
        QStringList expected;
    };
    const QString reload = "ReloadAllRowsInGanttView";
    const QString undo = "UndoManagerAddChanges";
    // The lists fix the order as well as the content. Granularity, theme and currency record the
    // last edited task and post the undo snapshot before the reload; the other setters take no
    // snapshot. Not every change marks the document edited, and setCriticalPath does that and
    // nothing else. Setting both formats at once still posts a single reload.
    const Case cases[] = {
        {"granuality", [&] { settings.granularity(0); }, {"lastTaskEdited", undo, reload, "edited"}},
        {"colorTheme", [&] { settings.colorTheme(3); }, {"lastTaskEdited", undo, reload}},
        {"setCurrency", [&] { settings.setCurrency(Currency("JPY")); }, {"lastTaskEdited", undo, reload}},
        {"setTimeOfDay", [&] { settings.setTimeOfDay(false); }, {reload, "edited"}},
        {"setLeftLabelInfo", [&] { settings.setLeftLabelInfo(2); }, {reload, "edited"}},
        {"setRightLabelInfo", [&] { settings.setRightLabelInfo(2); }, {reload, "edited"}},
        {"leftLabelPrefix", [&] { settings.leftLabelPrefix(1); }, {reload, "edited"}},
        {"setCriticalPath", [&] { settings.setCriticalPath(nullptr); }, {"edited"}},
        {"setEffortUnitConversion", [&] { settings.setEffortUnitConversion(3, 36000); }, {reload}},
        {"setDurationFormat", [&] { settings.setDurationFormat(1, true); }, {reload}},
        {"setEffortFormat", [&] { settings.setEffortFormat(1, true); }, {reload}},
        {"setDurationAndEffortFormat", [&] { settings.setDurationAndEffortFormat(4, true); }, {reload}},
    };
    for (const Case &c : cases) {
        // The cases share one settings object, so the list is emptied for each while the values
        // add up. The checks after the loop read the state left by the whole sequence.
        host.calls.clear();
        c.change();
        EXPECT_EQ(host.calls, c.expected) << c.name;
    }
    EXPECT_EQ(settings.granularity(), 0u);
    EXPECT_EQ(settings.colorTheme(), 3u);
    EXPECT_EQ(settings.currency().ISOcode(), "JPY");
    EXPECT_EQ(settings.effortUnitConversions().value(3), 36000.0);
    EXPECT_TRUE(settings.durationFormat().value(4));
    EXPECT_TRUE(settings.effortFormat().value(4));
    // Key 1 was set before key 4, so this also shows that setting one unit leaves the others in
    // the table alone.
    EXPECT_TRUE(settings.effortFormat().value(1));
}

TEST(ProjectSettings, TableSettersAnnounceTheirKeys)
{
    RecordingHost host;
    ProjectSettings settings(&host);
    QObject observer;
    QStringList changes;
    for (const char *key : {"effortUnitConversions", "durationFormat", "effortFormat"}) {
        settings.addSafeObserverWithObserver(&observer, QString::fromLatin1(key), ObservingOptions::New,
                                             [&changes](const ObservedChange &change) {
                                                 // Announcements made ahead of a change are skipped,
                                                 // so that one change counts once.
                                                 if (!change.isPrior)
                                                     changes << change.keyPath;
                                             });
    }
    settings.setEffortUnitConversion(2, 3000);
    // One call changes two tables, and each is announced under its own key, duration before
    // effort.
    settings.setDurationAndEffortFormat(0, true);
    EXPECT_EQ(changes, (QStringList{"effortUnitConversions", "durationFormat", "effortFormat"}));
}

TEST(ProjectSettings, DurationTexts)
{
    // Fixes the decimal separator to a point, whatever the machine's own locale is.
    const testsupport::ZoneAndLocale point(QLocale::c());
    RecordingHost host;
    ProjectSettings settings(&host);
    // 43200 seconds are one working day of 28800 plus 14400, which is 4 hours.
    EXPECT_EQ(settings.parseDurationNSTimeInterval(43200), "1d 4h");
    EXPECT_EQ(settings.parseEffortNSTimeInterval(43200), "1d 4h");
    // This text counts calendar days of 24 hours. With working days of 8 hours the same 90000
    // seconds would read "3d 1h".
    EXPECT_EQ(settings.parseTimeInterval(86400 + 3600), "1d 1h");
    EXPECT_EQ(settings.parseTimeBufferNSTimeInterval(3600), "+1h");
    EXPECT_EQ(settings.parseTimeBufferNSTimeInterval(-3600), "-1h");
    EXPECT_EQ(settings.parseTimeBufferNSTimeInterval(0), "+0h");
    // A lag rounded away shows as none, whatever its sign; one that shows keeps its own.
    EXPECT_EQ(settings.parseTimeBufferNSTimeInterval(-0.2), "+0h");
    EXPECT_EQ(settings.parseTimeBufferNSTimeInterval(-1), "+0h");
    EXPECT_EQ(settings.parseTimeBufferNSTimeInterval(0.4), "+0h");
    // Hours are shown to three decimals: 59 / 3600 is 0.01639, so 0.016 remains and the minus
    // stays. One second is 0.00028 hours, which rounds to 0 and loses its sign.
    EXPECT_EQ(settings.parseTimeBufferNSTimeInterval(-59), "-0.016h");
    {
        const testsupport::ZoneAndLocale german(QLocale(QLocale::German, QLocale::Germany));
        EXPECT_EQ(settings.parseTimeBufferNSTimeInterval(-59), "-0,016h");
        // One day of 28800 leaves 16200 seconds, which is 4.5 hours, written with the German
        // decimal comma.
        EXPECT_EQ(settings.parseDurationNSTimeInterval(43200 + 1800), "1d 4,5h");
    }
    settings.setEffortUnitConversion(3, 36000); // a 10-hour day
    // The day length in the settings drives the split: 43200 less 36000 leaves 7200 seconds, so 2
    // hours in place of 4.
    EXPECT_EQ(settings.parseDurationNSTimeInterval(43200), "1d 2h");

    // The sign is dropped and the parts describe the magnitude: one each of day, hour, minute and
    // second.
    const DateComponents c = ProjectSettings::dateComponentsFrom(-(86400 + 3600 + 60 + 1));
    EXPECT_EQ(c.year, 0);
    EXPECT_EQ(c.month, 0);
    EXPECT_EQ(c.day, 1);
    EXPECT_EQ(c.hour, 1);
    EXPECT_EQ(c.minute, 1);
    EXPECT_EQ(c.second, 1);
    // Years count as 365 days and months as 30, without a calendar. The trailing 0.9 seconds is
    // cut off, not rounded up to 1.
    const DateComponents big = ProjectSettings::dateComponentsFrom(31536000.0 * 2 + 2592000 * 3 + 0.9);
    EXPECT_EQ(big.year, 2);
    EXPECT_EQ(big.month, 3);
    EXPECT_EQ(big.second, 0);
}

TEST(ProjectSettings, CalendarHandOffRunsUnderTheDrawingLock)
{
    RecordingHost host;
    ProjectSettings settings(&host);
    PostRecorder recorder(host.calls);
    settings.calendarWasChanged(settings.calendar().get());
    // Lines are refreshed and start dates enumerated between the lock's true and false posts. The
    // two view reloads follow the release, so they reach views that are no longer locked.
    EXPECT_EQ(host.calls, (QStringList{"RefreshLockAllDrawNotifications:true", "refreshAll", "enumerate",
                                       "RefreshLockAllDrawNotifications:false", "ReloadAllInGanttView",
                                       "ReloadAllResourceView"}));
}

// Zero is an amount like any other: its number is written as the locale writes decimals, in the
// same place beside the symbol as every other amount's.
TEST(Currency, ZeroIsWrittenAsEveryOtherAmount)
{
    const QLocale saved = DateLib::locale();
    const QTimeZone zone = DateLib::timeZone();
    // Two of the amounts reach zero by other ways: 0.004 rounds to it at two decimals, and -0.0
    // equals it but carries a sign bit that must not show up as a minus.
    const struct
    {
        const char *locale;
        double amount;
        const char *number;
    } cases[] = {
        {"fr_FR", 0, "0,00"},  {"fr_FR", 20, "20,00"}, {"fr_FR", 1234.5, "1 234,50"}, {"fr_FR", 0.004, "0,00"},
        {"de_DE", 0, "0,00"},  {"de_DE", 20, "20,00"}, {"de_DE", -0.0, "0,00"},
        {"en_US", 0, "0.00"},  {"en_US", 20, "20.00"}, {"en_US", 1234.5, "1 234.50"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.amount));
        // The locale has to be in place before any text is built. The setup takes zone and locale
        // together, so the unchanged zone is passed along.
        DateLib::setup(zone, QLocale(QString::fromLatin1(c.locale)));
        const Currency euro("EUR");
        const QString twenty = euro.stringLikeCostFromDouble(20);
        const QString text = euro.stringLikeCostFromDouble(c.amount);
        const QString number = QString::fromUtf8(c.number);
        // Stops here on a missing number, since the replacement below would then change nothing
        // and its comparison would mislead.
        ASSERT_TRUE(text.contains(number)) << text.toStdString();
        const QString twentyNumber = QString::fromUtf8(c.locale[0] == 'e' ? "20.00" : "20,00");
        // With the number replaced by "#", only the symbol, its side and the spacing remain, and
        // these must equal those of the 20 in the same locale. Copies are used because replace
        // changes the string it is called on.
        EXPECT_EQ(QString(text).replace(number, QStringLiteral("#")), QString(twenty).replace(twentyNumber, QStringLiteral("#")))
            << text.toStdString() << " beside " << twenty.toStdString();
    }
    DateLib::setup(zone, saved);
}

TEST(Currency, CodesAndCostTexts)
{
    const QLocale saved = DateLib::locale();
    const QTimeZone zone = DateLib::timeZone();
    DateLib::setup(zone, QLocale::c());
    // Without a code, the currency is chosen from the locale in force at that moment: USD under
    // the C locale here, EUR under the German one below.
    EXPECT_EQ(Currency().ISOcode(), "USD");
    DateLib::setup(zone, QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(Currency().ISOcode(), "EUR");
    // The shared style groups with a blank and writes decimals as the locale does, as durations do.
    const QString german = Currency("EUR").stringLikeCostFromDouble(1234.5);
    EXPECT_TRUE(german.contains("1 234,50")) << german.toStdString();
    EXPECT_TRUE(german.contains(QString::fromUtf8("€"))) << german.toStdString();
    DateLib::setup(zone, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(Currency("EUR").stringLikeCostFromDouble(1234.5), QString::fromUtf8("€1 234.50"));
    // .125 is exact in binary, so this is a true tie, and it rounds away from zero to .13;
    // rounding half to even would give .12.
    const QString negative = Currency("USD").stringLikeCostFromDouble(-1234567.125);
    EXPECT_TRUE(negative.contains("$1 234 567.13")) << negative.toStdString();
    // Both a leading minus and accounting parentheses are accepted.
    EXPECT_TRUE(negative.startsWith("-") || negative.startsWith("(")) << negative.toStdString();
    const QString yen = Currency("JPY").stringLikeCostFromDouble(1500);
    EXPECT_TRUE(yen.endsWith("1 500")) << yen.toStdString(); // no minor units
    // A code without a known symbol is itself written in front of the amount, with two decimals.
    EXPECT_EQ(Currency("XYZ").stringLikeCostFromDouble(2), "XYZ2.00");
    // The code is kept as given, neither put in capitals nor refused.
    EXPECT_EQ(Currency::initWithISOcode("abc").ISOcode(), "abc");
    DateLib::setup(zone, saved);
}
