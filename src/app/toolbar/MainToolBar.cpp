/*
 * Builds the window's toolbar from the shared command actions and keeps its few items of its own
 * in step with them. The constructor makes each button, registers it under a label key, then
 * applies labels, saved visibility and pictures. The keys tie the parts together: they find the
 * toolbar item, the button, its pictures and its entry in the saved hidden list. The controller is
 * attached separately through setWindowController, and until then Resources stays disabled and the
 * Baseline menu offers only a disabled "None". The Resources and Baseline menus are filled as they
 * open.
 */
#include "app/toolbar/MainToolBar.h"

#include "app/startup/AppDelegate.h"
#include "app/window/MainWindowController.h"
#include "app/startup/ShellImages.h"
#include "app/startup/ShellPanels.h"
#include "app/menus/WindowCommands.h"
#include "document/BaselineDisplay.h"
#include "document/VLDocument.h"
#include "document/WorkWithFileSystem.h"
#include "model/Project.h"
#include "platform/ApplicationInfo.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "ui/controls/ButtonMenu.h"

#include <QAction>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {
// The items share one width where their labels allow, as toolbar items do.
constexpr int kLeastButtonWidth = 50;
} // namespace

// The controller must not be null, as its window becomes the parent. It is not stored here:
// m_controller stays null until setWindowController is called, and the document-dependent items
// read as having no document.
MainToolBar::MainToolBar(MainWindowController *controller, WindowCommands *commands)
    : QToolBar(controller->window()), m_commands(commands)
{
    setObjectName(QStringLiteral("MainToolBar"));
    setMovable(false);
    setFloatable(false);
    setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    setIconSize(QSize(shellimages::kPictureSize, shellimages::kPictureSize));
    using C = WindowCommands;

    // The buttons and their menus are the window's commands, so they are enabled exactly when the
    // Editor menu's items are; the body of a menu button is its menu's commonest command.
    QAction *addTask = commands->action(C::AddTask);
    // These entries are the shared actions themselves, so they keep the command's own title and
    // state. The Connect menu below needs separate entries because its titles differ from the
    // commands'.
    m_addMenu = new QMenu(this);
    m_addMenu->addActions({addTask, commands->action(C::AddGroup), commands->action(C::AddMilestone)});
    addMenuButton(QStringLiteral("Add"), addTask, m_addMenu);

    // One button for Group and Ungroup: it carries whichever of the two the selection allows.
    m_groupButton = addButton(QStringLiteral("Group create"), commands->action(C::Group));
    // Both are watched because either one's change of state can decide which of the two the button
    // should carry.
    for (C::Command command : {C::Group, C::Ungroup})
        connect(commands->action(command), &QAction::changed, this, [this] { followGroupCommands(); });
    fitGroupButton();

    m_connectMenu = new QMenu(this);
    // The titles are UTF-8 because of the arrow, and serve as the localization keys. SS, SF, FS
    // and FF follow the order of the two ends in the title: "Start ⟶ Finish" runs ConnectSF.
    const struct
    {
        const char *title;
        C::Command command;
    } types[] = {{"Start ⟶ Start", C::ConnectSS},
                 {"Start ⟶ Finish", C::ConnectSF},
                 {"Finish ⟶ Start", C::ConnectFS},
                 {"Finish ⟶ Finish", C::ConnectFF}};
    for (const auto &type : types)
        addCommandEntry(m_connectMenu, TQLocalized::string(QString::fromUtf8(type.title)), commands->action(type.command));
    addMenuButton(QStringLiteral("Connect"), commands->action(C::ConnectFS), m_connectMenu);

    addButton(QStringLiteral("Disconnect"), commands->action(C::Disconnect));
    addSeparator();

    addButton(QStringLiteral("Undo"), commands->action(C::Undo));
    addButton(QStringLiteral("Redo"), commands->action(C::Redo));
    addSeparator();
    addButton(QStringLiteral("Gantt chart"), commands->action(C::Gantt))
        ->setToolTip(TQLocalized::string(QStringLiteral("Gantt chart")));
    addButton(QStringLiteral("Network diagram"), commands->action(C::Network))
        ->setToolTip(TQLocalized::string(QStringLiteral("Network diagram")));
    addSeparator();

    // Not a command of its own: it opens the assignments, which the selection's tasks can take.
    m_resources = new QAction(TQLocalized::string(QStringLiteral("Resources")), this);
    m_assignmentsMenu = new QMenu(this);
    connect(m_assignmentsMenu, &QMenu::aboutToShow, this, [this] { rebuildAssignments(); });
    // The body pops the menu up too: the button has nothing else to do.
    ButtonMenu *resources = addMenuButton(QStringLiteral("Resources"), m_resources, m_assignmentsMenu);
    connect(m_resources, &QAction::triggered, resources, &ButtonMenu::downButtonClick);

    addButton(QStringLiteral("Set Baseline"), commands->action(C::SetBaseline));
    auto *baseline = new QAction(TQLocalized::string(QStringLiteral("Baseline")), this);
    m_baselineMenu = new QMenu(this);
    // Filled on each opening, so the list and its check mark reflect the document at that moment
    // rather than when the toolbar was built.
    connect(m_baselineMenu, &QMenu::aboutToShow, this, [this] { rebuildBaselines(); });
    ButtonMenu *baselineButton = addMenuButton(QStringLiteral("Baseline"), baseline, m_baselineMenu);
    connect(baseline, &QAction::triggered, baselineButton, &ButtonMenu::downButtonClick);
    addButton(QStringLiteral("Critical Path"), commands->action(C::CriticalPath));
    // Only while the calendars window is in use: it edits every calendar of the project.
    if (ApplicationInfo::useNewCalendars())
        addButton(QStringLiteral("Calendar"), commands->action(C::Calendar));
    addButton(QStringLiteral("Inspectors"), commands->action(C::Inspectors));

    // The window's actions read as commands in the menus ("Set Baseline…"); the items show their labels.
    for (C::Command command : {C::Undo, C::Redo, C::Group, C::Ungroup, C::Disconnect, C::SetBaseline, C::CriticalPath,
                               C::Calendar, C::Inspectors}) {
        // The icon text is what a tool button shows, while a menu shows the action's text, so one
        // shared action can carry a short label here and its full wording there. The action's
        // object name is the localization key.
        QAction *shared = commands->action(command);
        shared->setIconText(TQLocalized::string(shared->objectName()));
    }
    // The bodies of Add and Connect are named after their items, not after their menu entries.
    for (const auto &[command, label] : {std::pair{C::AddTask, "Add"}, std::pair{C::ConnectFS, "Connect"}}) {
        // Their object names are not used as keys here, since the button is called "Add" while its
        // action adds a task. The tooltip is set as well, or it would be derived from the action's
        // menu text.
        QAction *shared = commands->action(command);
        shared->setIconText(TQLocalized::string(QString::fromLatin1(label)));
        shared->setToolTip(shared->iconText());
    }

    // The signals report later changes only, so both follow methods also run once by hand. The
    // second needs m_resources to exist already.
    connect(commands, &WindowCommands::statesApplied, this, &MainToolBar::followCommandStates);
    followGroupCommands();
    followCommandStates();

    // The setting lists the hidden items, not the shown ones, so an item that the saved list does
    // not mention appears. A key without an item, such as "Calendar" while that button is not
    // built, is skipped by setItemShown.
    const QStringList hidden = UserDefaults::standardUserDefaults().objectForKey(QString::fromLatin1(kHiddenItemsKey)).toStringList();
    for (const QString &key : hidden)
        setItemShown(key, false);
    // Comes after the buttons are made, because the pictures are assigned by looking up each
    // button by its key.
    refreshPictures();
}

MainToolBar::~MainToolBar()
{
    // The same QObject pointer that was given at registration identifies the observers; they
    // capture this toolbar and must not outlive it.
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
}

QToolButton *MainToolBar::addButton(const QString &key, QAction *action)
{
    return addItem(key, action, new QToolButton(this));
}

ButtonMenu *MainToolBar::addMenuButton(const QString &key, QAction *action, QMenu *menu)
{
    auto *button = new ButtonMenu(QString(), this);
    button->setButtonMenu(menu);
    addItem(key, action, button);
    return button;
}

// Common end of both ways to add an item. The button and the action that addWidget returns both
// get the key as object name, but they are different things: the button's default action runs the
// command, the returned action stands for the place in the toolbar.
QToolButton *MainToolBar::addItem(const QString &key, QAction *action, QToolButton *button)
{
    button->setDefaultAction(action);
    button->setObjectName(key);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setMinimumWidth(kLeastButtonWidth);
    // This returned action is what has to be shown or hidden. In a QToolBar the visibility of an
    // added widget is governed by its action, not by the widget's own show and hide.
    QAction *item = addWidget(button);
    item->setObjectName(key);
    m_items.append({key, item});
    return button;
}

void MainToolBar::setWindowController(MainWindowController *controller)
{
    // The old observers go first, so a second call does not register the toolbar twice. With null
    // the method stops after this and after disabling Resources.
    NotificationCenter::defaultCenter().removeObserver(static_cast<QObject *>(this));
    m_observing = false;
    m_controller = controller;
    followCommandStates();
    if (!controller)
        return;
    // The resources list follows the project's resources.
    for (const char *name : {"PAssignmentsChange", "ChangeResourcesCount"}) {
        NotificationCenter::defaultCenter().addObserver(static_cast<QObject *>(this), QString::fromLatin1(name),
                                                        [this](const Notification &n) {
                                                            // Notifications arrive for other windows' documents
                                                            // too; only those for this controller's document
                                                            // rebuild the list.
                                                            if (m_controller && n.isForDocument(m_controller->document()))
                                                                rebuildAssignments();
                                                        });
    }
    m_observing = true;
}

void MainToolBar::rebuildBaselines()
{
    m_baselineMenu->clear();
    VLDocument *document = m_controller ? m_controller->document() : nullptr;
    const Project *project = document ? document->project() : nullptr;
    // Kept as a member because selectBaseline resolves a menu index against the very list the menu
    // was built from.
    m_baselines = document ? WorkWithFileSystem::baselinesWithDocument(document) : QStringList();
    // "None" takes row 0 and shifts the names by one. With baselines A and B the rows are None, A,
    // B, and row 2 stands for m_baselines.at(1), which is B.
    QStringList titles{TQLocalized::string(QStringLiteral("None"))};
    titles += m_baselines;
    const QString shown = project && project->base() ? project->base()->title() : QString();
    for (int i = 0; i < titles.size(); ++i) {
        QAction *choice = m_baselineMenu->addAction(titles.at(i));
        choice->setCheckable(true);
        choice->setEnabled(project != nullptr);
        // The check mark goes by the shown baseline's title; "None" while none is shown.
        choice->setChecked(i == 0 ? shown.isEmpty() : titles.at(i) == shown);
        connect(choice, &QAction::triggered, this, [this, i] { selectBaseline(i); });
    }
}

void MainToolBar::selectBaseline(int index)
{
    VLDocument *document = m_controller ? m_controller->document() : nullptr;
    // The index counts the "None" row, so it may equal the number of baselines: with two of them
    // 0, 1 and 2 pass, and 3 is refused.
    if (!document || index < 0 || index > m_baselines.size())
        return;
    if (index > 0) {
        const QString name = m_baselines.at(index - 1);
        QString reason;
        // On failure the method returns before the notifications, so observers hear only of a
        // change that took place. The alert is left out when there is no delegate or no panels to
        // show it.
        if (!BaselineDisplay::showBaseline(document, name, &reason)) {
            if (AppDelegate *delegate = AppDelegate::shared(); delegate && delegate->panels()) {
                delegate->panels()->alert(window(),
                                          TQLocalized::string(QStringLiteral("The baseline “%1” cannot be shown.")).arg(name),
                                          reason, QString());
            }
            return;
        }
    } else if (!BaselineDisplay::hideBaseline(document)) {
        return;
    }
    // Two notifications for one change: the first carries the chosen row, with 0 for "None", the
    // second only says that the document's baseline changed.
    NotificationCenter &center = NotificationCenter::defaultCenter();
    center.postNotification(QStringLiteral("BaselineSelect"), index, document);
    center.postNotification(QStringLiteral("PBaselineChange"), QVariant(), document);
}

// The pictures of the items whose picture does not follow the selection: off and, for the items that
// show a state, on.
namespace {
struct ItemPicture
{
    // Must equal the key given to addButton or addMenuButton. A key that matches no button is
    // passed over silently, which is how "Calendar" is handled when it is not in the toolbar.
    const char *key;
    const char *off;
    const char *on;
};
constexpr ItemPicture kItemPictures[] = {
    {"Add", "toolbar_add", nullptr},
    {"Connect", "toolbar_connect", nullptr},
    // Its disabled form is the inactive picture.
    {"Disconnect", "Disconnect_active", nullptr},
    {"Undo", "toolbar_undo", nullptr},
    {"Redo", "toolbar_redo", nullptr},
    {"Gantt chart", "tb_gantt", "tb_gantt_selected"},
    {"Network diagram", "tb_network", "tb_network_selected"},
    {"Resources", "toolbar_resources", nullptr},
    {"Set Baseline", "toolbar_set_baseline", nullptr},
    {"Baseline", "toolbar_baseline", nullptr},
    {"Critical Path", "toolbar_critical_path", "toolbar_critical_path_on"},
    {"Calendar", "toolbar_calendar", nullptr},
    {"Inspectors", "toolbar_inspectors", "toolbar_inspectors_on"},
};
} // namespace

void MainToolBar::refreshPictures()
{
    if (!m_groupButton || !m_commands)
        return; // still being built, or closing
    // The picture goes on the button's default action, not on the button, because the button takes
    // its icon from that action. For shared commands this reaches the menus as well, hence the
    // second call.
    auto setPicture = [](QAction *action, const QIcon &icon) {
        action->setIcon(icon);
        // Several of these actions are the menus' too; menus show no pictures.
        action->setIconVisibleInMenu(false);
    };
    for (const ItemPicture &picture : kItemPictures) {
        QToolButton *shown = button(QString::fromLatin1(picture.key));
        if (QAction *action = shown ? shown->defaultAction() : nullptr)
            setPicture(action, shellimages::icon(QString::fromLatin1(picture.off),
                                                 picture.on ? QString::fromLatin1(picture.on) : QString()));
    }
    // Both, whichever the Group button carries now.
    setPicture(m_commands->action(WindowCommands::Group), shellimages::icon(QStringLiteral("Group")));
    // The Group button has no row in the table: its picture changes with the action it carries, so
    // both actions need theirs beforehand.
    setPicture(m_commands->action(WindowCommands::Ungroup), shellimages::icon(QStringLiteral("Ungroup")));
}

void MainToolBar::changeEvent(QEvent *event)
{
    QToolBar::changeEvent(event);
    // The pictures are drawn in the appearance's colours.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange)
        refreshPictures();
    // Each of these can alter the labels' measured widths. A style change passes both tests, so it
    // redraws the pictures and then measures again. The null check covers events that arrive
    // before the button is made.
    if (m_groupButton && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange
                          || event->type() == QEvent::LanguageChange))
        fitGroupButton();
}

QAction *MainToolBar::addCommandEntry(QMenu *menu, const QString &title, QAction *command)
{
    QAction *entry = menu->addAction(title);
    entry->setEnabled(command->isEnabled());
    // The entry is the context object, so this connection ends when the entry is deleted. The one
    // below has the command as its context and ends with the command.
    connect(command, &QAction::changed, entry, [entry, command] { entry->setEnabled(command->isEnabled()); });
    connect(entry, &QAction::triggered, command, [command] { command->trigger(); });
    return entry;
}

void MainToolBar::followGroupCommands()
{
    if (!m_commands)
        return;
    QAction *ungroup = m_commands->action(WindowCommands::Ungroup);
    // Ungroup wins whenever it is enabled. When neither is, the button falls back to Group and
    // appears disabled.
    QAction *shown = ungroup->isEnabled() ? ungroup : m_commands->action(WindowCommands::Group);
    if (m_groupButton->defaultAction() != shown)
        m_groupButton->setDefaultAction(shown);
}

// As wide as the wider of its two labels, so that the buttons after it stay where they are when Group
// becomes Ungroup.
void MainToolBar::fitGroupButton()
{
    // Measuring puts each action on the button in turn, so the current one is remembered and put
    // back. Size hints of 62 and 78 give a width of 78; hints of 40 and 45 give the least width,
    // 50.
    QAction *shown = m_groupButton->defaultAction();
    m_groupButton->setMinimumWidth(0);
    int widest = kLeastButtonWidth;
    for (WindowCommands::Command command : {WindowCommands::Group, WindowCommands::Ungroup}) {
        m_groupButton->setDefaultAction(m_commands->action(command));
        widest = std::max(widest, m_groupButton->sizeHint().width());
    }
    m_groupButton->setDefaultAction(shown);
    m_groupButton->setMinimumWidth(widest);
}

void MainToolBar::followCommandStates()
{
    // The rule of the Editor's assigned resources, less a lone group, which takes no assignment.
    VLDocument *document = m_controller ? m_controller->document() : nullptr;
    // Without the commands there are no facts to read, so Resources is simply switched off.
    if (!m_commands) {
        m_resources->setEnabled(false);
        return;
    }
    // Nothing selected disables the item, as does a single group. One plain task enables it, and
    // so do three items of which the last is a group, because the group test applies only to a
    // count of one.
    const SelectionFacts &facts = m_commands->appliedFacts();
    m_resources->setEnabled(document && document->project() && facts.count > 0
                            && !(facts.count == 1 && facts.lastIsGroup));
}

void MainToolBar::rebuildAssignments()
{
    // QMenu::clear deletes the actions the menu owns and merely takes out the others, so the
    // shared Clear Assignments action survives each rebuild.
    m_assignmentsMenu->clear();
    if (!m_controller || !m_commands)
        return;
    // The Editor menu's list and rules, then "Clear Assignments".
    m_commands->rebuildAssignmentsMenu(m_assignmentsMenu);
    // No separator on an empty list, where Clear Assignments would be the first entry.
    if (!m_assignmentsMenu->isEmpty())
        m_assignmentsMenu->addSeparator();
    m_assignmentsMenu->addAction(m_commands->action(WindowCommands::ClearAssignments));
}

QStringList MainToolBar::itemKeys() const
{
    QStringList keys;
    for (const auto &item : m_items)
        keys.append(item.first);
    return keys;
}

QAction *MainToolBar::item(const QString &key) const
{
    for (const auto &item : m_items) {
        if (item.first == key)
            return item.second;
    }
    return nullptr;
}

QToolButton *MainToolBar::button(const QString &key) const
{
    // Only direct children are searched, which suffices because the buttons are parented to the
    // toolbar. The type in the search keeps the item's action, which has the same object name,
    // from being returned.
    return findChild<QToolButton *>(key, Qt::FindDirectChildrenOnly);
}

void MainToolBar::setItemShown(const QString &key, bool shown)
{
    if (QAction *found = item(key))
        found->setVisible(shown);
}

bool MainToolBar::isItemShown(const QString &key) const
{
    QAction *found = item(key);
    // This is the action's own flag, not whether the toolbar is on screen, so it stays true in a
    // window that is hidden. An unknown key counts as not shown.
    return found && found->isVisible();
}

void MainToolBar::saveShownItems() const
{
    QStringList hidden;
    for (const auto &item : m_items) {
        if (!item.second->isVisible())
            hidden.append(item.first);
    }
    UserDefaults::standardUserDefaults().setObject(hidden, QString::fromLatin1(kHiddenItemsKey));
}

void MainToolBar::customize()
{
    auto *dialog = new QDialog(window());
    dialog->setObjectName(QStringLiteral("CustomizeToolbar"));
    dialog->setWindowTitle(TQLocalized::string(QStringLiteral("Customize Toolbar")));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto *layout = new QVBoxLayout(dialog);
    QList<QPair<QString, QCheckBox *>> boxes;
    for (const auto &item : m_items) {
        auto *box = new QCheckBox(TQLocalized::string(item.first), dialog);
        box->setObjectName(item.first);
        // The boxes only start from the present state; nothing in the toolbar changes until OK, so
        // Cancel has nothing to undo.
        box->setChecked(item.second->isVisible());
        layout->addWidget(box);
        boxes.append({item.first, box});
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The list is captured by value because this method returns while the dialog is still open.
    // The box pointers in it stay valid as the dialog owns the boxes.
    connect(buttons, &QDialogButtonBox::accepted, dialog, [this, dialog, boxes] {
        for (const auto &box : boxes)
            setItemShown(box.first, box.second->isChecked());
        saveShownItems();
        dialog->accept();
    });
    // Unlike exec, open returns at once; the dialog then deletes itself on closing.
    dialog->open();
}
