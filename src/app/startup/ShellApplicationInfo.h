#pragma once

#include "platform/ApplicationInfo.h"

#include <QIcon>
#include <QString>

#include <memory>

class TemplateManager;

// The application-wide information: the fixed switches, the one template manager, the icon and the
// addresses. There is no web site: help and how-to pages ship with the application as local files,
// and there is no support address, so feedback has no recipient and About shows no link.
class ShellApplicationInfo : public ApplicationInfo
{
public:
    ShellApplicationInfo();
    ~ShellApplicationInfo();

    // Made on the first call.
    TemplateManager *templateManager();
    // Tests give a manager on a folder of their own.
    void setTemplateManager(std::unique_ptr<TemplateManager> manager);
    QIcon appIcon() const;

    QString sitePath() const { return {}; }
    QString helpPath() const;
    QString howToVideoPath() const;
    QString supportPath() const { return {}; }

    // Where the help pages are: installed beside the program, else in the source tree.
    static QString helpDirectory();

private:
    std::unique_ptr<TemplateManager> m_templateManager;
};
