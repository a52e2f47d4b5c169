/*
 * Exercises the platform support classes: text lookup, log helpers, fixed switches, the settings
 * store and the writer behind its files. The settings tests mostly share one path: a store in a
 * temporary folder lives in an inner block, so it is destroyed before a second store, QSettings or
 * a plain QFile looks at the same file. Failures are watched from outside, through notification
 * observers, a Qt message handler and the folder's entries. The message handler, the translator,
 * the failing-read switch and the standard file path are process-wide, so the tests that set them
 * put them back or clear them.
 */
#include <gtest/gtest.h>

#include <iostream>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QScopeGuard>
#include <QTranslator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/ApplicationInfo.h"
#include "platform/Localized.h"
#include "platform/Log.h"
#include "platform/NotificationCenter.h"
#include "platform/OwnFolderFile.h"
#include "platform/UserDefaults.h"
#include "testsupport/FullDisk.h"

namespace {

// A Qt message handler is a plain function pointer and carries no state, so it reaches its list
// through this pointer. Null means no capture is running, and messages are then dropped.
QStringList *capturedMessages = nullptr;

void captureMessage(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturedMessages)
        capturedMessages->append(message);
}

// Collects what is written to the log while it lives.
class LogCapture
{
public:
    // The list is declared before m_previous, so it already exists when the handler goes in.
    // Captures must not overlap, because the destructor clears the shared pointer instead of
    // handing it back to an outer capture.
    LogCapture() : m_previous(qInstallMessageHandler(captureMessage)) { capturedMessages = &messages; }
    ~LogCapture()
    {
        // The old handler returns first; only then is the pointer cleared, as the list it points
        // to is about to go.
        qInstallMessageHandler(m_previous);
        capturedMessages = nullptr;
    }
    QStringList messages;

private:
    // What qInstallMessageHandler returned, that is, the handler in force before this capture.
    QtMessageHandler m_previous;
};

// A translator that knows one text, to show that a known key is translated.
class OneTextTranslator : public QTranslator
{
public:
    // A null string tells Qt that this translator has no text for the key, so the lookup falls
    // back to the source text. The check of the context also pins the one under which TQLocalized
    // looks its keys up.
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QByteArray(context) == "Localizable" && QByteArray(sourceText) == "Duration")
            return QStringLiteral("Dauer");
        return {};
    }
    // The base class calls itself empty while no translation data is loaded. This class has a text
    // without loading anything, so it must say otherwise.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(Localized, KnownKeyIsTranslatedAndMissingKeyComesBack)
{
    // With no translator installed, the key has to serve as its own English text.
    EXPECT_EQ(TQLocalized::string(QStringLiteral("Duration")), QStringLiteral("Duration"));
    EXPECT_EQ(TQLocalized::string(QString()), QString());
    // A key that is not itself English text has its English text.
    EXPECT_EQ(TQLocalized::string(QStringLiteral("Group create")), QStringLiteral("Group"));

    // From here to the removal the same key must give the German text, while a key the translator
    // answers with null still comes back unchanged, its non-ASCII sign included.
    OneTextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(TQLocalized::string(QStringLiteral("Duration")), QStringLiteral("Dauer"));
    EXPECT_EQ(TQLocalized::string(QStringLiteral("Start Date ✓")), QStringLiteral("Start Date ✓"));
    // Qt keeps only a pointer to this stack object, and later tests count on untranslated text.
    QCoreApplication::removeTranslator(&translator);
}

TEST(Log, HelpersWriteTheirFixedTextsWithTheMethodName)
{
    LogCapture capture;
    // The text holds a percent sign and %s on purpose: a helper that used it as a printf format
    // would look for arguments that were not passed. It must reach the log character for
    // character.
    TQPrintLog::printLog(QStringLiteral("100% done: %s stays"));
    logNeverHere("refreshRelations");
    logOutOfRange("taskAtIndex");
    EXPECT_EQ(capture.messages, QStringList({"100% done: %s stays", "We must never be here: refreshRelations",
                                             "Is out of range in taskAtIndex"}));
}

// Pins the answer of each switch, so that flipping one is noticed here.
TEST(ApplicationInfo, FixedSwitches)
{
    EXPECT_FALSE(ApplicationInfo::useNewCalendars());
    EXPECT_TRUE(ApplicationInfo::showingCurrentTimeLine());
    EXPECT_TRUE(ApplicationInfo::cycleTest());
}

TEST(UserDefaults, ValuesSurviveAReopenOfTheFileByType)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("defaults.ini"));
    // The half at the end makes a store that drops fractions fail the comparison below.
    const Date when(725'846'400.5);
    {
        UserDefaults defaults(path);
        defaults.setBool(true, QStringLiteral("ShowCriticalPath"));
        // Lies below the 32-bit minimum of -2,147,483,648, so a value cut to 32 bits would not
        // come back.
        defaults.setInteger(-9'000'000'000LL, QStringLiteral("Big"));
        defaults.setDouble(0.25, QStringLiteral("Zoom"));
        // Both = and ; have a meaning in an INI file and must be escaped in the value, while the
        // slash in the key separates a group from a name.
        defaults.setString(QStringLiteral("Ünïcode, with = and ;"), QStringLiteral("Group/Name"));
        defaults.setDate(when, QStringLiteral("LastOpen"));
        // The length is given because the first byte is NUL: taken as a C string, the literal
        // would end at once. The byte 0xff is not valid UTF-8, so data treated as text would be
        // changed.
        defaults.setData(QByteArray("\x00\x01\xff", 3), QStringLiteral("Blob"));
        EXPECT_TRUE(defaults.synchronize());
    }
    // The first store is gone by now, so these answers have to come from the file.
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("ShowCriticalPath")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Big")), -9'000'000'000LL);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("Zoom")), 0.25);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Group/Name")), QStringLiteral("Ünïcode, with = and ;"));
    // Asserted rather than expected, since the next check dereferences the optional.
    ASSERT_TRUE(defaults.dateForKey(QStringLiteral("LastOpen")).has_value());
    EXPECT_DOUBLE_EQ(defaults.dateForKey(QStringLiteral("LastOpen"))->timeIntervalSinceReferenceDate(),
                     when.timeIntervalSinceReferenceDate());
    EXPECT_EQ(defaults.dataForKey(QStringLiteral("Blob")), QByteArray("\x00\x01\xff", 3));
}

// A date given in any form, a zone's included, reads back as the same instant, and reading the file
// logs nothing.
TEST(UserDefaults, DatesOfAnyFormReadBackWithoutComplaint)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("defaults.ini"));
    const qint64 instant = 1'804'000'000'000; // milliseconds since 1970
    // One instant in four forms: a UTC zone, a named zone, a fixed offset of 5 * 3600 + 1800 =
    // 19800 seconds, and the UTC time spec. The wall clocks differ, 15:06:40 in UTC being 20:36:40
    // at the offset, but the milliseconds since 1970 are equal.
    const QDateTime forms[] = {
        QDateTime::fromMSecsSinceEpoch(instant, QTimeZone::utc()),
        QDateTime::fromMSecsSinceEpoch(instant, QTimeZone("America/Havana")),
        QDateTime::fromMSecsSinceEpoch(instant, QTimeZone(5 * 3600 + 1800)),
        QDateTime::fromMSecsSinceEpoch(instant, Qt::UTC),
    };
    {
        UserDefaults defaults(path);
        for (int i = 0; i < int(std::size(forms)); ++i)
            defaults.setObject(forms[i], QStringLiteral("Drawn%1").arg(i));
        ASSERT_TRUE(defaults.synchronize());
    }
    // Static, because only a lambda without captures converts to a message handler. It outlives
    // the test, so it is cleared in case the test is repeated in one process.
    static QStringList logged;
    logged.clear();
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &message) { logged.append(message); });
    // Both opening the store and converting the dates happen while the handler is in place, so a
    // warning from either step is caught.
    const UserDefaults reread(path);
    QList<OptionalDate> dates;
    for (int i = 0; i < int(std::size(forms)); ++i)
        dates.append(reread.dateForKey(QStringLiteral("Drawn%1").arg(i)));
    // Put back before the first check, so a failed assertion cannot leave the handler installed.
    qInstallMessageHandler(before);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(QLatin1Char('\n')).toStdString();
    for (const OptionalDate &date : dates) {
        ASSERT_TRUE(date.has_value());
        // Compares the instant only; the zone in which the date comes back is left open.
        EXPECT_EQ(date->toQDateTime().toMSecsSinceEpoch(), instant);
    }
}

// The settings file is written here and read by QSettings: whatever a key or a value holds comes back
// as QSettings would give it had it written the file itself.
TEST(UserDefaults, WhatIsWrittenReadsBackThroughQSettings)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("written.ini"));
    const struct Case
    {
        const char *name;
        QString key;
        QVariant value;
        // An INI file keeps text rather than types, so 0.1 is expected as "0.1", true as "true"
        // and a list of one as its single text. An unset optional means the value itself, which
        // differs from an optional holding an invalid QVariant, as the empty list needs.
        std::optional<QVariant> readBack = {}; // what QSettings answers, when not the value itself
    } cases[] = {
        {"a text with what the format uses", QStringLiteral("Text"), QStringLiteral(" a, b; c = \"d\" \\e\\ ")},
        {"a text starting with @", QStringLiteral("At"), QStringLiteral("@Variant(not one)")},
        {"control characters before hex digits", QStringLiteral("Control"), QString::fromUtf8("\x01" "a\t1\n\x7f" "F\x1f")},
        {"letters beyond ASCII", QStringLiteral("Wide"), QString::fromUtf8("Zürich — 東京 🚀")},
        {"an empty text", QStringLiteral("Empty"), QString()},
        {"bytes of every value", QStringLiteral("Bytes"), QByteArray("\0\x01\x7f\x80\xff,\"\\@", 10)},
        {"a list", QStringLiteral("List"), QStringList{QStringLiteral("a, b"), QStringLiteral(""), QStringLiteral("@c")}},
        {"a list of one", QStringLiteral("One"), QStringList{QStringLiteral("x, y")}, QStringLiteral("x, y")},
        {"an empty list", QStringLiteral("None"), QStringList{}, QVariant()},
        {"a number", QStringLiteral("Number"), 0.1, QStringLiteral("0.1")},
        {"a large integer", QStringLiteral("Integer"), qint64(-9'000'000'000LL), QStringLiteral("-9000000000")},
        {"a truth", QStringLiteral("Truth"), true, QStringLiteral("true")},
        {"a moment", QStringLiteral("Moment"), QDateTime(QDate(2026, 3, 29), QTime(1, 30, 0, 250), Qt::UTC)},
        {"a map", QStringLiteral("Map"), QVariantMap{{QStringLiteral("k"), QStringList{QStringLiteral("v")}}}},
        {"a key of a path", QStringLiteral("Frame_/home/a b/Plan%1.vpj"), QByteArray("frame")},
        {"a key under General", QStringLiteral("General/Inside"), QStringLiteral("g")},
        {"a key beyond Latin-1", QStringLiteral("Größe/東京"), QStringLiteral("k")},
    };
    {
        UserDefaults defaults(path);
        for (const Case &c : cases)
            defaults.setObject(c.value, c.key);
        ASSERT_TRUE(defaults.synchronize());
    }
    // Opened after the store has saved and gone, so QSettings parses the finished file.
    const QSettings settings(path, QSettings::IniFormat);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(settings.value(c.key), c.readBack.value_or(c.value)) << settings.value(c.key).toString().toStdString();
        // For a missing key value() also gives an invalid QVariant, so for the empty list only
        // this check shows that the entry was written.
        EXPECT_TRUE(settings.contains(c.key));
    }
    // The keys are distinct, so the counts match only if no key was split in two, merged with
    // another or joined by an extra entry.
    EXPECT_EQ(settings.allKeys().size(), std::size(cases));
}

// A write that fails, at once or part way (a full disk), leaves the file as it was and nothing beside
// it; it is told once, until a write succeeds again, and the changes are written once there is room.
TEST(UserDefaults, AFailedWriteLeavesTheFileWholeAndIsToldOnce)
{
    QTemporaryDir dir;
    // Declared after the temporary folder and so destroyed before it, while the folder still
    // exists.
    testsupport::FullDisk disk(dir.filePath(QStringLiteral("home")));
    const QString path = dir.filePath(QStringLiteral("home/settings.ini"));
    QStringList told;
    // The address of the list is the observer's identity, and the callback holds a reference to
    // the list. The guard below is declared later, so it removes the observer before the list is
    // destroyed.
    NotificationCenter::defaultCenter().addObserver(&told, UserDefaults::kWriteFailedNotification,
                                                    [&](const Notification &n) { told.append(n.object.toString()); });
    const auto stopObserving = qScopeGuard([&] { NotificationCenter::defaultCenter().removeObserver(&told); });
    // Gives an empty array when the file cannot be opened. The assertion that the first reading is
    // not empty keeps two failed readings from passing as equal.
    const auto read = [&] {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // Hidden entries are asked for because a copy left by a write has a name that starts with a
    // dot.
    const auto besides = [&] {
        return QDir(dir.filePath(QStringLiteral("home")))
            .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    };
    const QStringList recent{QStringLiteral("/plans/A.vpj"), QStringLiteral("/plans/B.vpj")};
    QByteArray before;
    {
        UserDefaults defaults(path);
        defaults.setObject(recent, QStringLiteral("RecentDocuments"));
        ASSERT_TRUE(defaults.synchronize());
        before = read();
        ASSERT_FALSE(before.isEmpty());

        disk.fill();
        // Makes the next write much larger than the two paths saved before.
        defaults.setObject(QString(3000, u'x'), QStringLiteral("startDrawingDate"));
        EXPECT_FALSE(defaults.synchronize());
        EXPECT_FALSE(defaults.lastWriteError().isEmpty());
        // A second change and a second failed write while the disk is still full: the count of
        // notifications must stay at one.
        defaults.setBool(true, QStringLiteral("Other"));
        EXPECT_FALSE(defaults.synchronize());
        EXPECT_EQ(read(), before);
        ASSERT_EQ(told.size(), 1);
        EXPECT_TRUE(told.first().contains(path)) << told.first().toStdString();
        const QStringList left = besides();
        // The settings file is one entry, and a mounted disk accounts for one more, so 1 or 2 are
        // expected. Anything beyond that is a copy left behind.
        EXPECT_TRUE(left.size() == 1 + (disk.mounted() ? 1 : 0)) << left.join(u' ').toStdString();

        disk.makeRoom();
        // Nothing was changed since the failure, so this must write the changes still pending. The
        // fresh store below finds "Other", which was set while the disk was full.
        EXPECT_TRUE(defaults.synchronize());
        EXPECT_TRUE(defaults.lastWriteError().isEmpty());
        EXPECT_TRUE(UserDefaults(path).boolForKey(QStringLiteral("Other")));

        // Told again after a write that succeeded; the last changes, written as the defaults go,
        // leave the file whole too.
        disk.fill();
        // The new baseline already holds "Other" and the long text, but still the two recent
        // paths.
        before = read();
        // 400 paths of 12 characters make 4,800 characters before any separators.
        defaults.setObject(QStringList(400, QStringLiteral("/plans/C.vpj")), QStringLiteral("RecentDocuments"));
        EXPECT_FALSE(defaults.synchronize());
        EXPECT_EQ(told.size(), 2);
    }
    EXPECT_EQ(read(), before);
    // The long list was never saved and went with its store, so the reread must find the two paths
    // from the first write.
    disk.makeRoom();
    UserDefaults reread(path);
    EXPECT_EQ(reread.objectForKey(QStringLiteral("RecentDocuments")).toStringList(), recent);
    EXPECT_TRUE(reread.boolForKey(QStringLiteral("Other")));
}

// A settings file that cannot be read (no permission, an I/O error on a network home), or something
// other than a file under its name, is kept as it is for the whole run: the run starts from the usual
// settings, nothing is written over it, and the reason is told once, also in the log at the end.
TEST(UserDefaults, WhatCannotBeReadUnderTheNameIsKeptAndToldOnce)
{
    // Takes the wording from strerror, so the expected text follows the system the test runs on.
    const auto reason = [](int code) { return QString::fromLocal8Bit(std::strerror(code)); };
    const QByteArray earlier = "[General]\nRecentDocuments=/plans/Earlier.vpj\n";
    // The returned lambda copies what it uses, since mode is gone once this outer call returns.
    const auto settingsFile = [&](mode_t mode) {
        return [=](const QString &path) {
            QFile file(path);
            // The mode is changed while the file is open. Permissions are checked on opening, so
            // the buffered bytes still reach the file when it closes, even at mode 0.
            return file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size()
                && ::chmod(QFile::encodeName(path).constData(), mode) == 0;
        };
    };
    const struct Case
    {
        const char *what;
        std::function<bool(const QString &)> make;
        QString told;
        // An errno code with which reads are made to fail; zero leaves reading alone.
        int failReads = 0;
        bool asOrdinaryUser = false; // root reads a file whatever its mode
    } cases[] = {
        {"a file that gives an I/O error", settingsFile(0600), reason(EIO), EIO},
        {"a file at mode 000", settingsFile(0), reason(EACCES), 0, true},
        {"a folder", [](const QString &path) { return QDir().mkdir(path); }, QStringLiteral("a folder")},
        {"a named pipe", [](const QString &path) { return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0; },
         QStringLiteral("a named pipe")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.asOrdinaryUser && ::geteuid() == 0) {
            std::cout << "row left out as root (" << c.what << "): root reads it" << std::endl;
            continue;
        }
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("settings.ini"));
        ASSERT_TRUE(c.make(path));
        struct stat before {};
        // Looks at the entry itself without opening it, which works for a file at mode 0 and does
        // not wait on a pipe.
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &before), 0);
        QStringList kept;
        QStringList notSaved;
        // Both registrations name &kept as the observer, though they fill different lists, so the
        // guard needs a single removal call.
        NotificationCenter::defaultCenter().addObserver(&kept, UserDefaults::kKeptForThisRunNotification,
                                                        [&](const Notification &n) { kept.append(n.object.toString()); });
        NotificationCenter::defaultCenter().addObserver(&kept, UserDefaults::kWriteFailedNotification,
                                                        [&](const Notification &n) { notSaved.append(n.object.toString()); });
        const auto stopObserving = qScopeGuard([&] { NotificationCenter::defaultCenter().removeObserver(&kept); });
        // Set before the store is made, so that its first reading already fails. The guard clears
        // the switch even if an assertion leaves the test early.
        UserDefaults::failReadsForTesting(c.failReads);
        const auto readAgain = qScopeGuard([] { UserDefaults::failReadsForTesting(0); });
        // Lives outside the block below, so it also collects what the store logs while it is
        // destroyed.
        LogCapture log;
        {
            UserDefaults defaults(path);
            EXPECT_TRUE(defaults.settingsFileRefusal().contains(c.told)) << defaults.settingsFileRefusal().toStdString();
            EXPECT_FALSE(defaults.contains(QStringLiteral("RecentDocuments")));
            // This run's settings answer for the run.
            defaults.setObject(QStringList{QStringLiteral("/plans/Now.vpj")}, QStringLiteral("RecentDocuments"));
            EXPECT_FALSE(defaults.synchronize());
            // Running the events after each change gives a deferred save or a queued notification
            // the chance to show up before the counts are checked.
            QCoreApplication::processEvents();
            defaults.setBool(true, QStringLiteral("Other"));
            QCoreApplication::processEvents();
            EXPECT_EQ(defaults.objectForKey(QStringLiteral("RecentDocuments")).toStringList(),
                      QStringList{QStringLiteral("/plans/Now.vpj")});
            // One notification, in spite of two changes and a failed synchronize. The refusal must
            // not be reported as a failed write as well, hence the empty second list below.
            ASSERT_EQ(kept.size(), 1);
            EXPECT_TRUE(kept.first().contains(c.told)) << kept.first().toStdString();
            EXPECT_TRUE(notSaved.isEmpty()) << notSaved.join(u'\n').toStdString();
        }
        // The log at the end gives the reason too.
        EXPECT_EQ(log.messages.filter(QStringLiteral("could not be saved: ")).size(), 1) << log.messages.join(u'\n').toStdString();
        EXPECT_EQ(log.messages.filter(QStringLiteral("could not be saved: ")).filter(c.told).size(), 1);
        // Checked again after the store is gone, since its end may log the reason but must not
        // notify a second time.
        EXPECT_EQ(kept.size(), 1);

        // What stood there stands there as it was.
        struct stat after {};
        ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &after), 0);
        // An equal inode shows that no new file was renamed over the name; mode and size show that
        // the entry was not changed in place.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_size, before.st_size);
        if (S_ISREG(before.st_mode)) {
            // A plain file's content can be compared once the failing reads are off and the owner
            // may read it again. A pipe is left out, as opening it for reading would wait for a
            // writer.
            UserDefaults::failReadsForTesting(0);
            ::chmod(QFile::encodeName(path).constData(), 0600);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), earlier);
            // A new store on the same path reads the file, so the refusal belongs to the earlier
            // store and not to the path. The single unquoted text converts to a list of one.
            EXPECT_EQ(UserDefaults(path).objectForKey(QStringLiteral("RecentDocuments")).toStringList(),
                      QStringList{QStringLiteral("/plans/Earlier.vpj")});
        }
    }
}

namespace {

// Sorted here, and the expected names are sorted the same way, so the order in which the folder
// lists them does not matter.
QStringList entriesOf(const QString &folder)
{
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    names.sort();
    return names;
}

bool makeFile(const QString &path, const QByteArray &bytes = "left")
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Each write of the settings leaves a hidden copy beside the file when the program is killed part way.
// Such copies go when the settings are next read, by the form the writer names them with only: a
// person's own names beside the file stay, however much they look like a copy, and so does one that a
// writer in another program holds.
TEST(UserDefaults, CopiesLeftByKilledWritesGoAtTheStartButOneBeingWrittenStays)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    {
        // A real settings file comes first; the value 7 read back later shows that the tidying
        // leaves it alone.
        UserDefaults defaults(path);
        defaults.setInteger(7, QStringLiteral("Answer"));
        ASSERT_TRUE(defaults.synchronize());
    }
    enum class Made { File, Folder, Pipe, HeldFile };
    struct Case
    {
        const char *name;
        Made made;
        bool goes;
    };
    // The rows that go have a leading dot, the name of this settings file, ".writing-" and 16
    // lower-case hex digits. Others break one part each: 0123 is too short, ABCDEF is upper case,
    // .other.ini belongs to another file, and one lacks the dot.
    const QList<Case> cases{
        {".settings.ini.writing-0123456789abcdef", Made::File, true},
        {".settings.ini.writing-00000000000000ff", Made::File, true},
        // The person's own names.
        {".settings.ini.bak", Made::File, false},
        {".settings.ini.old", Made::File, false},
        {".settings.ini.k3j9x2ab0c1d", Made::File, false},
        {".settings.ini.0", Made::File, false},
        {".settings.ini.writing-0123", Made::File, false},
        {".settings.ini.writing-0123456789ABCDEF", Made::File, false},
        {".other.ini.writing-0123456789abcdef", Made::File, false},
        {"settings.ini.writing-0123456789abcdef", Made::File, false},
        {".settings.ini.exporting-Ab12Cd", Made::File, false},
        // Named like a copy but no file (and nothing waits on the pipe).
        {".settings.ini.writing-aaaaaaaaaaaaaaaa", Made::Folder, false},
        {".settings.ini.writing-bbbbbbbbbbbbbbbb", Made::Pipe, false},
        // Held as a writer in another program holds the copy it writes.
        {".settings.ini.writing-cccccccccccccccc", Made::HeldFile, false},
    };
    int holder = -1;
    for (const Case &c : cases) {
        const QString at = dir.filePath(QString::fromUtf8(c.name));
        switch (c.made) {
        case Made::File:
            ASSERT_TRUE(makeFile(at));
            break;
        case Made::Folder:
            ASSERT_TRUE(QDir().mkdir(at));
            break;
        case Made::Pipe:
            ASSERT_EQ(::mkfifo(QFile::encodeName(at).constData(), 0600), 0);
            break;
        case Made::HeldFile:
            ASSERT_TRUE(makeFile(at));
            // An flock lock belongs to the open file description, so a second open of this file
            // conflicts with it even within one process. That lets the test play the other
            // program; reading rights are enough for the lock.
            holder = ::open(QFile::encodeName(at).constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(::flock(holder, LOCK_EX), 0);
            break;
        }
    }

    // Making the store reads the settings and thereby tidies the folder. The temporary store is
    // gone at the end of the statement, before the entries are listed.
    EXPECT_EQ(UserDefaults(path).integerForKey(QStringLiteral("Answer")), 7);
    QStringList expected{QStringLiteral("settings.ini")};
    for (const Case &c : cases) {
        if (!c.goes)
            expected.append(QString::fromUtf8(c.name));
    }
    expected.sort();
    EXPECT_EQ(entriesOf(dir.path()), expected);

    // Once its writer let go, it is a leftover like the others.
    ::close(holder);
    // Closing the only descriptor dropped the lock, so this second reading may remove the file.
    // The folder and the pipe must still be there.
    EXPECT_EQ(UserDefaults(path).integerForKey(QStringLiteral("Answer")), 7);
    expected.removeOne(QStringLiteral(".settings.ini.writing-cccccccccccccccc"));
    EXPECT_EQ(entriesOf(dir.path()), expected);
}

// Writes while another program tidies the folder all the while: no tidy takes a copy being written,
// so every write ends under the name, whole.
TEST(OwnFolderFile, ATidyBesideNeverTakesACopyBeingWritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("settings.ini"));
    // Atomic, because this thread sets it while the other one reads it.
    std::atomic<bool> stop{false};
    std::thread tidy([&] {
        while (!stop)
            OwnFolderFile::removeLeftovers(path);
    });
    // Runs on a failed assertion too: destroying a thread that was not joined would terminate the
    // program. The flag is set first, or the join would wait forever.
    const auto join = qScopeGuard([&] {
        stop = true;
        tidy.join();
    });
    // Each round writes 1 << 20 = 1,048,576 bytes of one letter, which gives the tidying time to
    // meet the copy. The letter changes from round to round, 'a' for 0, 'z' for 25 and 'a' again
    // for 26, so content left from the round before would be noticed.
    for (int i = 0; i < 40; ++i) {
        const QByteArray bytes(1 << 20, char('a' + i % 26));
        QString error;
        ASSERT_TRUE(OwnFolderFile::write(path, bytes, &error)) << i << ": " << error.toStdString();
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        ASSERT_EQ(file.readAll(), bytes);
    }
}

TEST(UserDefaults, MissingKeysAnswerZeroOrTheRegisteredDefault)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("Nothing")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Nothing")), 0);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("Nothing")), 0.0);
    // Null rather than merely empty, so a caller can tell a missing text from a stored empty one.
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("Nothing")).isNull());
    EXPECT_FALSE(defaults.dateForKey(QStringLiteral("Nothing")).has_value());
    EXPECT_FALSE(defaults.contains(QStringLiteral("Nothing")));

    // A registered value answers only while nothing is stored under the key: "Collapsed" gives
    // true, then the stored false, and true again once the stored value is removed.
    defaults.registerDefaults({{QStringLiteral("Collapsed"), true}, {QStringLiteral("Rows"), 12}});
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Collapsed")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Rows")), 12);
    defaults.setBool(false, QStringLiteral("Collapsed"));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("Collapsed")));
    defaults.removeObjectForKey(QStringLiteral("Collapsed"));
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("Collapsed")));

    // A value of another type reads as zero or nothing, not as garbage.
    defaults.setString(QStringLiteral("not a number"), QStringLiteral("Text"));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Text")), 0);
    EXPECT_FALSE(defaults.dateForKey(QStringLiteral("Text")).has_value());
    // A stored text is not handed out as its bytes.
    EXPECT_TRUE(defaults.dataForKey(QStringLiteral("Text")).isEmpty());
}

TEST(UserDefaults, StandardDefaultsCanBePointedAtATestFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standard.ini"));
    // Comes before the first use of the shared store in this test, so that the value goes to the
    // temporary file.
    UserDefaults::setStandardFileForTesting(path);
    UserDefaults::standardUserDefaults().setInteger(3, QStringLiteral("Answer"));
    // The shared store stays alive, so the value must be written out before a second store reads
    // the file.
    UserDefaults::standardUserDefaults().synchronize();
    EXPECT_EQ(UserDefaults(path).integerForKey(QStringLiteral("Answer")), 3);
    // The path is given up while the folder still exists; the folder is removed at the end of the
    // test.
    UserDefaults::setStandardFileForTesting(QString());
}
