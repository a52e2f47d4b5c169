#include "../ShellFixture.h"

#include "app/startup/ShellApplicationInfo.h"
#include "document/DocumentRecovery.h"
#include "document/TemplateManager.h"
#include "model/Project.h"
#include "testsupport/SpecialFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>

#include <functional>
#include <optional>

#include <sys/stat.h>

using namespace shelltest;

namespace {

enum class Planted { LinkToAFile, LinkToAFolder, Pipe, Folder };

const char *describe(Planted planted)
{
    switch (planted) {
    case Planted::LinkToAFile:
        return "a link to a file outside";
    case Planted::LinkToAFolder:
        return "a link to a folder outside";
    case Planted::Pipe:
        return "a named pipe";
    case Planted::Folder:
        return "a folder";
    }
    return "";
}

QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// What stands under a name, without following a link.
mode_t standing(const QString &path)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

class OwnFoldersShellTest : public ShellTest
{
protected:
    QString settingsFile() const { return path(QStringLiteral("settings.ini")); }
    QString supportFolder() const { return path(QStringLiteral("Support")); }
    QString templatePackage() const { return supportFolder() + QStringLiteral("/Template/Cycle Six Sigma.vpj"); }

    // A saved plan's package, moved where a killed run leaves its copy.
    QString leftCopy()
    {
        const QString copy = recoveryFolder() + QStringLiteral("/session-killed/Untitled-1.vpj");
        EXPECT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
        auto document = VLDocument::initWithType(VLDocument::nativeTypeName());
        document->project()->setNotes(QStringLiteral("left by the crash"));
        EXPECT_TRUE(document->saveToURL(copy));
        return copy;
    }

    // The settings as the application reads them afresh, from the file the fixture gives it.
    static void reopenSettings(const QString &file)
    {
        UserDefaults::setStandardFileForTesting(file);
        UserDefaults::standardUserDefaults();
    }
};

} // namespace

// Whatever stands under the name of a file the program writes in its own folders is never written
// through or read: a link there is replaced by what the program writes, the file or folder it leads to
// keeps what it held; a pipe or a folder where a file goes is left as it is, and the program says what
// it is instead of waiting on it.
TEST_F(OwnFoldersShellTest, WhatStandsUnderTheNameOfAFileOfItsOwnIsNeverWrittenThrough)
{
    struct Writer
    {
        const char *what;
        bool folder = false; // the program writes a folder under the name (a package)
        bool leftBehind = false; // what stands there stays in the folder it was found in, which goes
        // Sets up what the writer needs and answers the name to put something under.
        std::function<QString()> prepare;
        // Writes through the window; answers where the program's own file is now, and what it told.
        std::function<std::pair<QString, QString>()> write;
        // Whether what was written there is the program's.
        std::function<bool(const QString &written)> holdsOwn;
    };
    VLDocument *document = nullptr;
    // The information file beside a document's recovery copy; empty while it has no copy, never a
    // name on its own.
    const auto copyInfoOf = [](const VLDocument *of) {
        const QString copy = of->recoveryURL();
        return copy.isEmpty() ? QString() : copy + QStringLiteral(".info");
    };
    const QString openedPlan = path(QStringLiteral("Opened.vpj"));
    // The settings are read afresh, as at a start, and written as a plan opened is noted as recent.
    const auto openingNotesARecentDocument = [&]() -> std::pair<QString, QString> {
        reopenSettings(settingsFile());
        delegate->openDocument(openedPlan);
        return {settingsFile(), UserDefaults::standardUserDefaults().settingsFileRefusal()};
    };
    // The application's own settings, where QSettings keeps them (in the tests' configuration folder).
    const QString applicationSettings = QSettings().fileName();
    const auto removeApplicationSettings = [&] {
        for (const QString &name : {applicationSettings, applicationSettings + QStringLiteral(".lock")}) {
            if (QFileInfo(name).isDir() && !QFileInfo(name).isSymLink())
                QDir(name).removeRecursively();
            else
                QFile::remove(name);
        }
    };
    // Whatever the cases end with, nothing is left in the configuration folder for the tests after.
    const auto tidy = qScopeGuard([&] {
        delegate.reset();
        removeApplicationSettings();
    });
    const auto holdsTheRecentDocument = [&](const QString &written) {
        return QSettings(written, QSettings::IniFormat).value(QStringLiteral("RecentDocuments")).toStringList()
            == QStringList{openedPlan};
    };
    const Writer writers[] = {
        {"the information of a copy left by a crash, once recovered",
         false,
         true,
         [&] { return leftCopy() + QStringLiteral(".info"); },
         [&]() -> std::pair<QString, QString> {
             delegate->applicationDidFinishLaunching({});
             if (delegate->windowControllers().size() != 1)
                 return {};
             document = delegate->windowControllers().first()->document();
             document->autosave();
             return {copyInfoOf(document), document->lastAutosaveError()};
         },
         [&](const QString &written) {
             return document->project()->notes() == QLatin1String("left by the crash")
                 && DocumentRecovery::copyInfo(written.chopped(5)).displayName == document->displayName();
         }},
        {"the information of an open document's recovery copy",
         false,
         false,
         [&] {
             document = openUntitled()->document();
             return copyInfoOf(document);
         },
         [&]() -> std::pair<QString, QString> {
             document->project()->setNotes(QStringLiteral("typed"));
             document->updateChangeCount(VLDocument::kChangeDone);
             document->autosave();
             return {copyInfoOf(document), document->lastAutosaveError()};
         },
         [&](const QString &written) { return readBytes(written).startsWith("Untitled\n\n\n"); }},
        {"the settings file",
         false,
         false,
         [&] { return settingsFile(); },
         openingNotesARecentDocument,
         holdsTheRecentDocument},
        {"the settings file's lock",
         false,
         false,
         [&] { return settingsFile() + QStringLiteral(".lock"); },
         openingNotesARecentDocument,
         holdsTheRecentDocument},
        {"the application's settings file",
         false,
         false,
         [&] {
             QDir().mkpath(QFileInfo(applicationSettings).absolutePath());
             return applicationSettings;
         },
         [&]() -> std::pair<QString, QString> {
             reopenSettings(QString());
             delegate->openDocument(openedPlan);
             return {applicationSettings, UserDefaults::standardUserDefaults().settingsFileRefusal()};
         },
         holdsTheRecentDocument},
        {"a built-in template",
         true,
         false,
         [&] {
             QDir().mkpath(QFileInfo(templatePackage()).absolutePath());
             return templatePackage();
         },
         [&]() -> std::pair<QString, QString> {
             // Unpacked when the application first asks for its templates; asked again, the unpack
             // tells why it refused.
             QString told;
             TemplateManager manager(supportFolder());
             manager.copyCustomTemplate(&told);
             delegate->applicationInfo()->setTemplateManager(std::make_unique<TemplateManager>(supportFolder()));
             return {templatePackage(), told};
         },
         [&](const QString &) {
             VLDocument *opened = delegate->openTemplate(QFileInfo(templatePackage()).fileName());
             return opened && opened->project()->allTasks().size() > 1;
         }},
    };
    const Planted plantings[] = {Planted::LinkToAFile, Planted::LinkToAFolder, Planted::Pipe, Planted::Folder};

    // A plan the settings rows open, so that the recent documents are written.
    {
        auto plan = VLDocument::initWithType(VLDocument::nativeTypeName());
        ASSERT_TRUE(plan->saveToURL(openedPlan));
    }
    const QString outsideFile = path(QStringLiteral("outside/passwd"));
    const QString outsideFolder = path(QStringLiteral("outside/folder"));
    const QByteArray outsideBytes = "root:x:0:0:root:/root:/bin/bash\n";
    for (const Writer &writer : writers) {
        for (const Planted planted : plantings) {
            SCOPED_TRACE(std::string(writer.what) + ", under its name " + describe(planted));
            // Each case starts from a clean folder and a fresh application.
            delegate.reset();
            flushDeletes();
            removeApplicationSettings();
            for (const QString &name :
                 QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
                const QFileInfo entry(path(name));
                if (entry.filePath() == openedPlan)
                    continue;
                if (entry.isDir() && !entry.isSymLink())
                    QDir(entry.filePath()).removeRecursively();
                else
                    QFile::remove(entry.filePath());
            }
            SetUp();
            QDir().mkpath(outsideFolder);
            {
                QFile file(outsideFile);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(outsideBytes) == outsideBytes.size());
                QFile inFolder(outsideFolder + QStringLiteral("/Project.vbin"));
                ASSERT_TRUE(inFolder.open(QIODevice::WriteOnly) && inFolder.write(outsideBytes) == outsideBytes.size());
            }
            document = nullptr;

            const QString name = writer.prepare();
            ASSERT_FALSE(name.isEmpty());
            std::optional<testsupport::WatchedPipe> pipe;
            switch (planted) {
            case Planted::LinkToAFile:
                ASSERT_TRUE(QFile::link(outsideFile, name));
                break;
            case Planted::LinkToAFolder:
                ASSERT_TRUE(QFile::link(outsideFolder, name));
                break;
            case Planted::Pipe:
                pipe.emplace(name);
                ASSERT_TRUE(pipe->made());
                break;
            case Planted::Folder:
                ASSERT_TRUE(QDir().mkdir(name));
                break;
            }

            const auto [written, told] = writer.write();

            // The file and the folder outside hold what they held, and nothing read the pipe.
            EXPECT_EQ(readBytes(outsideFile), outsideBytes);
            EXPECT_EQ(QDir(outsideFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"Project.vbin"});
            EXPECT_EQ(readBytes(outsideFolder + QStringLiteral("/Project.vbin")), outsideBytes);
            if (pipe) {
                EXPECT_FALSE(pipe->openedForReading());
            }

            const bool takesThePlace = planted == Planted::LinkToAFile || planted == Planted::LinkToAFolder
                || (planted == Planted::Folder && writer.folder);
            if (takesThePlace || writer.leftBehind) {
                // The program's own file (or package) stands there now, holding what it wrote.
                ASSERT_FALSE(written.isEmpty());
                EXPECT_EQ(standing(written), mode_t(writer.folder ? S_IFDIR : S_IFREG));
                EXPECT_TRUE(writer.holdsOwn(written));
                EXPECT_TRUE(told.isEmpty()) << told.toStdString();
            } else {
                // Left as it was, and told as what it is.
                EXPECT_EQ(standing(name), mode_t(planted == Planted::Pipe ? S_IFIFO : S_IFDIR));
                const QString kind = planted == Planted::Pipe ? QStringLiteral("a named pipe") : QStringLiteral("a folder");
                EXPECT_TRUE(told.contains(kind)) << told.toStdString();
            }
        }
    }
}
