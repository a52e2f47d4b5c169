#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QStringList>
#include <QTemporaryDir>
#include <QTranslator>

#include "platform/ApplicationInfo.h"
#include "platform/Localized.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

namespace {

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
    LogCapture() : m_previous(qInstallMessageHandler(captureMessage)) { capturedMessages = &messages; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        capturedMessages = nullptr;
    }
    QStringList messages;

private:
    QtMessageHandler m_previous;
};

// A translator that knows one text, to show that a known key is translated.
class OneTextTranslator : public QTranslator
{
public:
    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        if (QByteArray(context) == "Localizable" && QByteArray(sourceText) == "Duration")
            return QStringLiteral("Dauer");
        return {};
    }
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(Localized, KnownKeyIsTranslatedAndMissingKeyComesBack)
{
    EXPECT_EQ(TQLocalized::string(QStringLiteral("Duration")), QStringLiteral("Duration"));
    EXPECT_EQ(TQLocalized::string(QString()), QString());
    // A key that is not itself English text has its English text.
    EXPECT_EQ(TQLocalized::string(QStringLiteral("Group create")), QStringLiteral("Group"));

    OneTextTranslator translator;
    QCoreApplication::installTranslator(&translator);
    EXPECT_EQ(TQLocalized::string(QStringLiteral("Duration")), QStringLiteral("Dauer"));
    EXPECT_EQ(TQLocalized::string(QStringLiteral("Start Date ✓")), QStringLiteral("Start Date ✓"));
    QCoreApplication::removeTranslator(&translator);
}

TEST(Log, HelpersWriteTheirFixedTextsWithTheMethodName)
{
    LogCapture capture;
    TQPrintLog::printLog(QStringLiteral("100% done: %s stays"));
    logNeverHere("refreshRelations");
    logOutOfRange("taskAtIndex");
    EXPECT_EQ(capture.messages, QStringList({"100% done: %s stays", "We must never be here: refreshRelations",
                                             "Is out of range in taskAtIndex"}));
}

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
    const Date when(725'846'400.5);
    {
        UserDefaults defaults(path);
        defaults.setBool(true, QStringLiteral("ShowCriticalPath"));
        defaults.setInteger(-9'000'000'000LL, QStringLiteral("Big"));
        defaults.setDouble(0.25, QStringLiteral("Zoom"));
        defaults.setString(QStringLiteral("Ünïcode, with = and ;"), QStringLiteral("Group/Name"));
        defaults.setDate(when, QStringLiteral("LastOpen"));
        defaults.setData(QByteArray("\x00\x01\xff", 3), QStringLiteral("Blob"));
        EXPECT_TRUE(defaults.synchronize());
    }
    UserDefaults defaults(path);
    EXPECT_TRUE(defaults.boolForKey(QStringLiteral("ShowCriticalPath")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Big")), -9'000'000'000LL);
    EXPECT_DOUBLE_EQ(defaults.doubleForKey(QStringLiteral("Zoom")), 0.25);
    EXPECT_EQ(defaults.stringForKey(QStringLiteral("Group/Name")), QStringLiteral("Ünïcode, with = and ;"));
    ASSERT_TRUE(defaults.dateForKey(QStringLiteral("LastOpen")).has_value());
    EXPECT_DOUBLE_EQ(defaults.dateForKey(QStringLiteral("LastOpen"))->timeIntervalSinceReferenceDate(),
                     when.timeIntervalSinceReferenceDate());
    EXPECT_EQ(defaults.dataForKey(QStringLiteral("Blob")), QByteArray("\x00\x01\xff", 3));
}

TEST(UserDefaults, MissingKeysAnswerZeroOrTheRegisteredDefault)
{
    QTemporaryDir dir;
    UserDefaults defaults(dir.filePath(QStringLiteral("defaults.ini")));
    EXPECT_FALSE(defaults.boolForKey(QStringLiteral("Nothing")));
    EXPECT_EQ(defaults.integerForKey(QStringLiteral("Nothing")), 0);
    EXPECT_EQ(defaults.doubleForKey(QStringLiteral("Nothing")), 0.0);
    EXPECT_TRUE(defaults.stringForKey(QStringLiteral("Nothing")).isNull());
    EXPECT_FALSE(defaults.dateForKey(QStringLiteral("Nothing")).has_value());
    EXPECT_FALSE(defaults.contains(QStringLiteral("Nothing")));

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
    EXPECT_TRUE(defaults.dataForKey(QStringLiteral("Text")).isEmpty());
}

TEST(UserDefaults, StandardDefaultsCanBePointedAtATestFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("standard.ini"));
    UserDefaults::setStandardFileForTesting(path);
    UserDefaults::standardUserDefaults().setInteger(3, QStringLiteral("Answer"));
    UserDefaults::standardUserDefaults().synchronize();
    EXPECT_EQ(UserDefaults(path).integerForKey(QStringLiteral("Answer")), 3);
    UserDefaults::setStandardFileForTesting(QString());
}
