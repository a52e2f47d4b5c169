#pragma once

#include <QMenu>
#include <QPointer>
#include <QStringList>

class MainWindowController;
class QMenuBar;
class TemplatePreferencesWindowController;

// File ▸ New From Template: the templates of the template folder, listed anew each time the submenu
// opens, then "Template Preferences". Every item is disabled while the preferences window is shown.
class SubMenuNewFromTemplate : public QMenu
{
    Q_OBJECT
public:
    explicit SubMenuNewFromTemplate(QWidget *parent = nullptr);

    // The template file names (extension included) in the order of the template items.
    const QStringList &templates() const { return m_templates; }
    void settingsTemplates();
    void selectTemplate(int index);
    void templatePreferences();

private:
    QStringList m_templates;
};

// File ▸ Open Recent: the recent packages and files, newest first, read from the settings each time
// the submenu opens, then "Clear Menu".
class SubMenuOpenRecent : public QMenu
{
    Q_OBJECT
public:
    explicit SubMenuOpenRecent(QWidget *parent = nullptr);

    // The entries' paths, in the order of the items.
    const QStringList &recentPaths() const { return m_paths; }
    QAction *itemClearMenu() const { return m_itemClearMenu; }
    void rebuild();

private:
    QStringList m_paths;
    QAction *m_itemClearMenu = nullptr;
};

// The File menu of a document window. Its commands act on the window's document.
class MenuFile : public QMenu
{
    Q_OBJECT
public:
    MenuFile(MainWindowController *controller, QWidget *parent);

    SubMenuNewFromTemplate *subMenuNewFromTemplate() const { return m_subMenuNewFromTemplate; }
    SubMenuOpenRecent *subMenuOpenRecent() const { return m_subMenuOpenRecent; }
    QAction *itemNewFromTemplate() const { return m_itemNewFromTemplate; }
    QAction *itemSaveAs() const { return m_itemSaveAs; }
    QAction *itemDuplicateDocument() const { return m_itemDuplicateDocument; }
    QAction *itemRevertTo() const { return m_itemRevertTo; }
    QAction *itemSaveAsTemplate() const { return m_itemSaveAsTemplate; }
    QAction *itemExport() const { return m_itemExport; }
    // Reports… goes right after this item once it is built.
    QAction *reportsAnchor() const { return m_itemSaveAsTemplate; }

    // Enables the items that depend on the document; done before the menu opens.
    void validateItems();

private:
    MainWindowController *m_controller = nullptr;
    SubMenuNewFromTemplate *m_subMenuNewFromTemplate = nullptr;
    SubMenuOpenRecent *m_subMenuOpenRecent = nullptr;
    QAction *m_itemNewFromTemplate = nullptr;
    QAction *m_itemSaveAs = nullptr;
    QAction *m_itemDuplicateDocument = nullptr;
    QAction *m_itemRevertTo = nullptr;
    QAction *m_itemSaveAsTemplate = nullptr;
    QAction *m_itemExport = nullptr;
};

// Builds the window's File menu into its menu bar, with the window's New, Open, Close, Save, Print
// and Quit actions.
MenuFile *buildFileMenu(MainWindowController *controller, QMenuBar *bar);
