#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/DateLib.h"

#include <ctime>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    // Every test runs in a zone with daylight saving and a UTF-8 locale, whoever starts it; the
    // extra runs name another zone and locale (a half-hour zone, a decimal comma) on purpose.
    const QByteArray zone = qgetenv("VELMORA_TEST_TZ");
    const QByteArray locale = qgetenv("VELMORA_TEST_LOCALE");
    qputenv("TZ", zone.isEmpty() ? QByteArray("Europe/Berlin") : zone);
    tzset();
    qputenv("LC_ALL", locale.isEmpty() ? QByteArray("C.UTF-8") : locale);
    // Settings of its own, Qt's file dialog history among them: a test that pointed a dialog at a
    // place such as /proc must not decide where the next run's dialogs start reading.
    QTemporaryDir settingsHome;
    if (settingsHome.isValid() && qEnvironmentVariableIsEmpty("VELMORA_TEST_SETTINGS_HOME")) {
        qputenv("VELMORA_TEST_SETTINGS_HOME", settingsHome.path().toUtf8());
        qputenv("XDG_CONFIG_HOME", (settingsHome.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (settingsHome.path() + QStringLiteral("/data")).toUtf8());
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VelmoraTests"));
    QApplication::setApplicationName(QStringLiteral("VelmoraTests"));
    DateLib::setupCurrent();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
