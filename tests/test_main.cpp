#include <QApplication>
#include <gtest/gtest.h>

#include "platform/DateLib.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

#include <sys/stat.h>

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
    // A test program (not a child process one of its tests starts, which shares its folders) keeps
    // its temporary files in a folder of its own, and takes it away with whatever is left there as the
    // process ends: a child a test killed, a name that is not UTF-8 (which QTemporaryDir cannot
    // remove), a settings file written back as Qt shuts down. Settings of its own too, Qt's file
    // dialog history among them: a test that pointed a dialog at a place such as /proc must not decide
    // where the next run's dialogs start reading.
    if (qEnvironmentVariableIsEmpty("VELMORA_TEST_SETTINGS_HOME")) {
        const QByteArray parent = qEnvironmentVariableIsEmpty("TMPDIR") ? QByteArray("/tmp") : qgetenv("TMPDIR");
        static std::string root = (parent + "/velmora-test-XXXXXX").toStdString();
        if (::mkdtemp(root.data())) {
            // Registered before Qt makes anything that writes as it is destroyed: runs after all of it.
            std::atexit([] {
                std::error_code ignored;
                std::filesystem::remove_all(root, ignored);
            });
            // Passable by other users, as the folder it stands for is: some tests act as one.
            ::chmod(root.c_str(), 0755);
            const QByteArray home = QByteArray::fromStdString(root) + "/settings";
            qputenv("TMPDIR", QByteArray::fromStdString(root));
            qputenv("VELMORA_TEST_SETTINGS_HOME", home);
            qputenv("XDG_CONFIG_HOME", home + "/config");
            qputenv("XDG_DATA_HOME", home + "/data");
        }
    }
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("VelmoraTests"));
    QApplication::setApplicationName(QStringLiteral("VelmoraTests"));
    DateLib::setupCurrent();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
