/*
 * Hands out the template manager it owns, the icon drawn from shellimages, and file URLs of two
 * pages that share one help folder, looked for anew at each call.
 */
#include "app/startup/ShellApplicationInfo.h"

#include "app/startup/ShellImages.h"
#include "document/TemplateManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

ShellApplicationInfo::ShellApplicationInfo() = default;
ShellApplicationInfo::~ShellApplicationInfo() = default;

TemplateManager *ShellApplicationInfo::templateManager()
{
    if (!m_templateManager)
        m_templateManager = std::make_unique<TemplateManager>();
    return m_templateManager.get();
}

QIcon ShellApplicationInfo::appIcon() const
{
    return shellimages::applicationIcon();
}

QString ShellApplicationInfo::helpDirectory()
{
    const QString installed =
        QDir(QCoreApplication::applicationDirPath()).absoluteFilePath(QStringLiteral("../share/velmora/help"));
    // Only a folder holding index.html counts as installed.
    if (QFileInfo::exists(installed + QStringLiteral("/index.html")))
        return QDir::cleanPath(installed);
#ifdef VELMORA_HELP_SOURCE_DIR
    return QStringLiteral(VELMORA_HELP_SOURCE_DIR);
#else
    // With no source folder compiled in, the installed path is returned even when nothing is
    // there.
    return QDir::cleanPath(installed);
#endif
}

QString ShellApplicationInfo::helpPath() const
{
    return QUrl::fromLocalFile(helpDirectory() + QStringLiteral("/index.html")).toString();
}

QString ShellApplicationInfo::howToVideoPath() const
{
    return QUrl::fromLocalFile(helpDirectory() + QStringLiteral("/how-to.html")).toString();
}

void ShellApplicationInfo::setTemplateManager(std::unique_ptr<TemplateManager> manager)
{
    // Destroys the manager held before, so pointers from templateManager() end here; a null one
    // makes the next call build a default.
    m_templateManager = std::move(manager);
}
