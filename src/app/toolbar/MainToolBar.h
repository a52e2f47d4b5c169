#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>
#include <QToolBar>

class ButtonMenu;
class MainWindowController;
class QAction;
class QMenu;
class QToolButton;
class WindowCommands;

// The document window's toolbar: the view switch, add, group, connect, disconnect, undo and redo,
// resources, set baseline, critical path, calendar (only while the calendars window is in use) and
// inspectors. Add, Connect, Resources and Baseline carry their menus behind an arrow. Its buttons and
// their menus run the window's commands and are enabled with them, so that they never disagree with
// the menus. People choose the items shown in a small dialog; the choice is kept in the settings.
class MainToolBar : public QToolBar
{
    Q_OBJECT
public:
    static constexpr const char *kHiddenItemsKey = "MainToolBarHiddenItems";

    MainToolBar(MainWindowController *controller, WindowCommands *commands);
    ~MainToolBar() override;

    // Registers the toolbar's observers for the controller's document; null removes them, so that a
    // closed window's toolbar is never called.
    void setWindowController(MainWindowController *controller);
    bool isObserving() const { return m_observing; }

    // The items by their label keys, in toolbar order.
    QStringList itemKeys() const;
    QAction *item(const QString &key) const;
    QToolButton *button(const QString &key) const;
    void setItemShown(const QString &key, bool shown);
    bool isItemShown(const QString &key) const;
    QMenu *addMenu() const { return m_addMenu; }
    QMenu *connectMenu() const { return m_connectMenu; }
    QMenu *assignmentsMenu() const { return m_assignmentsMenu; }
    QMenu *baselineMenu() const { return m_baselineMenu; }
    // Shows baseline-menu item `index` (0 "None"); a baseline that cannot be read is named in an alert
    // and the one shown before stays.
    void selectBaseline(int index);

    // The dialog that shows and hides the items.
    void customize();

protected:
    void changeEvent(QEvent *event) override;

private:
    // Sets every item's picture, drawn in the current appearance.
    void refreshPictures();
    QToolButton *addButton(const QString &key, QAction *action);
    // A menu button: its body sends the action, its arrow pops the menu up.
    ButtonMenu *addMenuButton(const QString &key, QAction *action, QMenu *menu);
    QToolButton *addItem(const QString &key, QAction *action, QToolButton *button);
    // A menu entry with a title of its own that runs `command` and is enabled exactly with it.
    QAction *addCommandEntry(QMenu *menu, const QString &title, QAction *command);
    void followGroupCommands();
    void fitGroupButton();
    // The items that are no command of their own read the window's facts when its commands do.
    void followCommandStates();
    void rebuildAssignments();
    void rebuildBaselines();
    void saveShownItems() const;

    // Guarded: a controller deleted on its own, not with its window, must not be reached by the observers.
    QPointer<MainWindowController> m_controller;
    // Guarded too: the commands go with the controller, which a closed window may outlive a while.
    QPointer<WindowCommands> m_commands;
    QList<QPair<QString, QAction *>> m_items;
    QToolButton *m_groupButton = nullptr;
    QAction *m_resources = nullptr;
    QMenu *m_addMenu = nullptr;
    QMenu *m_connectMenu = nullptr;
    QMenu *m_assignmentsMenu = nullptr;
    QMenu *m_baselineMenu = nullptr;
    QStringList m_baselines;
    bool m_observing = false;
};
