/*
 * Checks the desktop launcher and the MIME declaration kept in the resources folder: one test runs
 * an external validator on the launcher, the other parses the MIME XML and looks for the type it
 * read there in the launcher, so the two cannot drift apart.
 */
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

namespace {

// The macro has to expand to a string literal, since it is joined to the relative path at compile
// time.
const QString kResources = QStringLiteral(VELMORA_FIXTURES "/../../resources");

TEST(DesktopIntegration, TheLauncherPassesDesktopFileValidate)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (tool.isEmpty())
        GTEST_SKIP() << "desktop-file-validate is not installed (scripts/setup.sh installs desktop-file-utils)";
    QProcess validate;
    validate.start(tool, {kResources + QStringLiteral("/desktop/velmora.desktop")});
    ASSERT_TRUE(validate.waitForFinished(30000));
    const QString output = QString::fromLocal8Bit(validate.readAllStandardOutput() + validate.readAllStandardError());
    EXPECT_EQ(validate.exitCode(), 0) << output.toStdString();
    // The validator can print warnings or hints and still exit with 0, so silence is required as
    // well.
    EXPECT_TRUE(output.trimmed().isEmpty()) << output.toStdString();
}

TEST(DesktopIntegration, TheArchiveTypeIsDeclaredByItsExtension)
{
    QFile file(kResources + QStringLiteral("/desktop/velmora-mime.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    QString type;
    QStringList globs;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == QLatin1String("mime-type"))
            type = xml.attributes().value(QLatin1String("type")).toString();
        else if (xml.name() == QLatin1String("glob"))
            globs << xml.attributes().value(QLatin1String("pattern")).toString();
    }
    // A parse error also makes atEnd() true, so without this check a malformed file would just end
    // the loop early.
    ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(type, QStringLiteral("application/x-velmora-archive"));
    EXPECT_EQ(globs, QStringList{QStringLiteral("*.vpjz")});

    QFile launcher(kResources + QStringLiteral("/desktop/velmora.desktop"));
    ASSERT_TRUE(launcher.open(QIODevice::ReadOnly));
    // The type must come first in the list, and the closing semicolon keeps a longer type name
    // from matching.
    EXPECT_TRUE(launcher.readAll().contains("MimeType=" + type.toUtf8() + ";"));
}

} // namespace
