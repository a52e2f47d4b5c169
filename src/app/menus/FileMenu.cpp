/*
 * Builds a document window's File menu, with its submenus for templates and recent documents. Menu
 * commands look up the application delegate when they are chosen and do nothing without one. Both
 * submenus refill themselves just before they open, so their items and the lists behind them
 * change together. The main menu keeps its items and only switches those that depend on the
 * document on or off, once when built and again before each opening. New, Open, Close, Save, Print
 * and Quit are the window's own actions, placed here but not managed here.
 */
#include "app/menus/FileMenu.h"

#include "app/startup/AppDelegate.h"
#include "app/window/MainWindowController.h"
#include "app/startup/RecentDocuments.h"
#include "app/exchange/TemplateWindows.h"
#include "document/TemplateManager.h"
#include "document/VLDocument.h"
#include "platform/Localized.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMenuBar>

namespace {

QString text(const char *english)
{
    // Read as UTF-8 because some of the texts hold characters outside ASCII, such as the "…" in
    // "Save As…".
    return TQLocalized::string(QString::fromUtf8(english));
}

} // namespace

SubMenuNewFromTemplate::SubMenuNewFromTemplate(QWidget *parent) : QMenu(text("New From Template"), parent)
{
    setObjectName(QStringLiteral("SubMenuNewFromTemplate"));
    // Nothing is filled in here, so templates() is empty until the submenu first opens or
    // settingsTemplates() is called.
    connect(this, &QMenu::aboutToShow, this, &SubMenuNewFromTemplate::settingsTemplates);
}

void SubMenuNewFromTemplate::settingsTemplates()
{
    // Deletes the old items, the preferences item included, so everything below is made anew.
    clear();
    AppDelegate *delegate = AppDelegate::shared();
    TemplateManager *manager = delegate ? delegate->templateManager() : nullptr;
    m_templates = manager ? manager->allTemplates() : QStringList();
    const TemplatePreferencesWindowController *preferences = delegate ? delegate->templatePreferencesWindowController() : nullptr;
    // A preferences window that does not exist counts as hidden, which leaves the items enabled.
    const bool enabled = !(preferences && preferences->isVisible());
    for (int i = 0; i < m_templates.size(); ++i) {
        QString title = m_templates.at(i);
        // "Plan.vpj" is shown as "Plan". Four characters go whatever they are, so each name in the
        // list must carry the extension.
        title.chop(4); // ".vpj"
        // The item keeps a position and not a name, so m_templates must not change without the
        // items being rebuilt.
        QAction *item = addAction(title, this, [this, i] { selectTemplate(i); });
        item->setEnabled(enabled);
    }
    addSeparator();
    QAction *preferencesItem = addAction(text("Template Preferences"), this, &SubMenuNewFromTemplate::templatePreferences);
    preferencesItem->setEnabled(enabled);
}

void SubMenuNewFromTemplate::selectTemplate(int index)
{
    AppDelegate *delegate = AppDelegate::shared();
    // The range is checked because the method is public and the list may have become shorter since
    // the caller last read it.
    if (delegate && index >= 0 && index < m_templates.size())
        delegate->openTemplate(m_templates.at(index));
}

void SubMenuNewFromTemplate::templatePreferences()
{
    if (AppDelegate *delegate = AppDelegate::shared())
        delegate->showTemplatePreferences();
}

SubMenuOpenRecent::SubMenuOpenRecent(QWidget *parent) : QMenu(text("Open Recent"), parent)
{
    setObjectName(QStringLiteral("SubMenuOpenRecent"));
    connect(this, &QMenu::aboutToShow, this, &SubMenuOpenRecent::rebuild);
    // Has to exist before rebuild() runs below, which adds it and sets its state. It is made once
    // and reused by every rebuild.
    m_itemClearMenu = new QAction(text("Clear Menu"), this);
    // Tied to the item, not the menu: a menu cuts every tie of an item to itself when the item leaves
    // it, which each rebuild does.
    connect(m_itemClearMenu, &QAction::triggered, m_itemClearMenu, [this] {
        RecentDocuments::clear();
        rebuild();
    });
    rebuild();
}

void SubMenuOpenRecent::rebuild()
{
    // The entries go; Clear Menu stays, being the menu's own.
    for (QAction *action : actions()) {
        // actions() returned a list of its own, so removing items does not disturb the loop.
        // deleteLater() leaves the deletion to the event loop, so an entry whose signal is still
        // being handled is not destroyed under it.
        removeAction(action);
        if (action != m_itemClearMenu)
            action->deleteLater();
    }
    m_paths = RecentDocuments::paths();
    // Names are counted in a pass of their own, because the first of two equal names must already
    // know about the second. "/a/Plan.vpj" and "/b/Plan.vpj" give a count of 2 and the titles
    // "Plan.vpj — /a" and "Plan.vpj — /b".
    QHash<QString, int> named;
    for (const QString &path : std::as_const(m_paths))
        ++named[QFileInfo(path).fileName()];
    for (const QString &path : std::as_const(m_paths)) {
        const QFileInfo info(path);
        // Two entries of one name tell their folders apart.
        QString title = info.fileName();
        if (named.value(title) > 1)
            title = QStringLiteral("%1 — %2").arg(title, QDir::toNativeSeparators(info.absolutePath()));
        // A single "&" would mark a shortcut letter: "R&D" becomes "R&&D" and shows as "R&D". Done
        // last, so that the folder part is covered too.
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The path is copied into the handler, so a click does not depend on m_paths.
        QAction *item = addAction(title, this, [path] {
            if (AppDelegate *delegate = AppDelegate::shared())
                delegate->openRecentDocument(path);
        });
        item->setToolTip(QDir::toNativeSeparators(path));
    }
    if (!m_paths.isEmpty())
        addSeparator();
    addAction(m_itemClearMenu);
    m_itemClearMenu->setEnabled(!m_paths.isEmpty());
}

MenuFile::MenuFile(MainWindowController *controller, QWidget *parent)
    : QMenu(text("&File"), parent), m_controller(controller)
{
    setObjectName(QStringLiteral("MenuFile"));
    // Wraps a command as a slot that reads the delegate and m_controller at the moment of the
    // click, not while the menu is being built.
    auto delegateDo = [this](auto command) {
        return [this, command] {
            if (AppDelegate *delegate = AppDelegate::shared())
                command(delegate, m_controller);
        };
    };

    m_subMenuNewFromTemplate = new SubMenuNewFromTemplate(this);
    m_subMenuOpenRecent = new SubMenuOpenRecent(this);
    m_itemSaveAs = new QAction(text("Save As…"), this);
    m_itemSaveAs->setShortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    connect(m_itemSaveAs, &QAction::triggered, this,
            delegateDo([](AppDelegate *d, MainWindowController *c) { d->startSavingDocumentAs(c); }));
    m_itemDuplicateDocument = new QAction(text("Duplicate"), this);
    connect(m_itemDuplicateDocument, &QAction::triggered, this,
            delegateDo([](AppDelegate *d, MainWindowController *c) { d->duplicateDocument(c); }));
    m_itemRevertTo = new QAction(text("Revert to Saved…"), this);
    connect(m_itemRevertTo, &QAction::triggered, this,
            delegateDo([](AppDelegate *d, MainWindowController *c) { d->revertDocumentToSaved(c); }));
    // The "…" is added after translation, so the text to translate is "Save as Template" without
    // it.
    m_itemSaveAsTemplate = new QAction(QStringLiteral("%1%2").arg(text("Save as Template"), QStringLiteral("…")), this);
    connect(m_itemSaveAsTemplate, &QAction::triggered, this,
            delegateDo([](AppDelegate *d, MainWindowController *c) { d->saveAsTemplate(c); }));
    m_itemExport = new QAction(QStringLiteral("%1%2").arg(text("Export"), QStringLiteral("…")), this);
    m_itemExport->setShortcut(Qt::CTRL | Qt::ALT | Qt::Key_E);
    connect(m_itemExport, &QAction::triggered, this,
            delegateDo([](AppDelegate *d, MainWindowController *c) { d->exportDocumentFromPanel(c); }));

    // The controller must not be null and must have made its actions before this menu is built.
    addAction(controller->newAction());
    addAction(controller->openAction());
    addMenu(m_subMenuOpenRecent);
    m_itemNewFromTemplate = addMenu(m_subMenuNewFromTemplate);
    addSeparator();
    addAction(controller->closeAction());
    addAction(controller->saveAction());
    addAction(m_itemSaveAs);
    addAction(m_itemDuplicateDocument);
    addAction(m_itemRevertTo);
    addSeparator();
    addAction(m_itemSaveAsTemplate);
    addSeparator();
    addAction(m_itemExport);
    addAction(controller->printPreviewAction());
    addAction(controller->printAction());
    addSeparator();
    addAction(controller->quitAction());

    connect(this, &QMenu::aboutToShow, this, &MenuFile::validateItems);
    // Sets a proper state before the first opening. A disabled action ignores its shortcut as
    // well, so this also governs Ctrl+Shift+S and Ctrl+Alt+E.
    validateItems();
}

void MenuFile::validateItems()
{
    VLDocument *document = m_controller ? m_controller->document() : nullptr;
    const bool hasDocument = document && document->project();
    m_itemSaveAs->setEnabled(hasDocument);
    m_itemDuplicateDocument->setEnabled(hasDocument);
    m_itemSaveAsTemplate->setEnabled(hasDocument);
    m_itemExport->setEnabled(hasDocument);
    // Reverting needs a file to go back to and changes to drop, so a document never saved, with an
    // empty fileURL(), keeps it disabled. `hasDocument` comes first because it guards the null
    // pointer.
    m_itemRevertTo->setEnabled(hasDocument && !document->fileURL().isEmpty() && document->isDocumentEdited());
}

MenuFile *buildFileMenu(MainWindowController *controller, QMenuBar *bar)
{
    // The menu bar is the parent and deletes the menu; the caller gets a pointer it does not own.
    auto *menu = new MenuFile(controller, bar);
    bar->addMenu(menu);
    return menu;
}
