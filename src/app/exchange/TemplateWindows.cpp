/*
 * Two windows for template files: a modal dialog that asks for a name, and a list with a settings
 * menu to open, copy, rename or trash the selected template. The string list from TemplateManager
 * is the source: table row n shows entry n, and the actions turn the selected row back into a bare
 * name before they call the manager. ShellPanels asks for new names and shows the alerts. The list
 * is read again by some actions themselves and on the TemplateChange notification, with the
 * selection put back by name. The menu actions must exist before the first loadData().
 */
#include "app/exchange/TemplateWindows.h"

#include "app/startup/AppDelegate.h"
#include "app/startup/ShellPanels.h"
#include "document/TemplateManager.h"
#include "document/WorkWithFileSystem.h"
#include "model/TextBounds.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/ButtonMenu.h"
#include "ui/controls/RowViews.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStandardItemModel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The literals hold curly quotes, so they are decoded as UTF-8 before they serve as the lookup
// key.
QString text(const char *english)
{
    return TQLocalized::string(QString::fromUtf8(english));
}

// The match is case-sensitive and takes off just the last four characters: "Plan.vpj" gives
// "Plan", while "Plan.VPJ" stays whole.
QString withoutExtension(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".vpj")) ? fileName.chopped(4) : fileName;
}

// Null when there is no application delegate, so callers test the result before they ask or alert.
ShellPanels *panels()
{
    AppDelegate *delegate = AppDelegate::shared();
    return delegate ? delegate->panels() : nullptr;
}

} // namespace

TemplateNameWindowController::TemplateNameWindowController(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TemplateNameWindowController"));
    setWindowTitle(text("Template"));
    // Asked in the middle of a save: every window waits, or a quit from another one would close this
    // one under its question.
    setWindowModality(Qt::ApplicationModal);
    m_labelFilename = new QLabel(QStringLiteral("%1:").arg(text("Filename")), this);
    m_textFieldFilename = new QLineEdit(this);
    m_textFieldFilename->setObjectName(QStringLiteral("textFieldFilename"));
    // A typed name holds to what a name read from a file holds.
    m_textFieldFilename->setMaxLength(int(TextBounds::kName));
    m_textFieldFilename->setMinimumWidth(260);
    m_labelFilename->setBuddy(m_textFieldFilename);
    m_buttonOK = new QPushButton(text("OK"), this);
    // Return in the name field then accepts the dialog without a click on OK.
    m_buttonOK->setDefault(true);
    m_buttonCancel = new QPushButton(text("Cancel"), this);
    connect(m_buttonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_buttonCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *field = new QHBoxLayout;
    field->addWidget(m_labelFilename);
    field->addWidget(m_textFieldFilename, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_buttonCancel);
    buttons->addWidget(m_buttonOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(field);
    layout->addLayout(buttons);
}

// Hands over the text untrimmed, and even when it is empty. Whether the dialog was accepted is not
// looked at here; that is for the caller to know from its result.
void TemplateNameWindowController::getNewFilename(const std::function<void(const QString &)> &completion) const
{
    if (completion)
        completion(m_textFieldFilename->text());
}

TemplatePreferencesViewController::TemplatePreferencesViewController(TemplateManager *manager, QWidget *parent)
    : QWidget(parent), m_manager(manager)
{
    m_model = new QStandardItemModel(0, 1, this);
    m_tableTemplates = new TableViewExtended(this);
    m_tableTemplates->setObjectName(QStringLiteral("tableTemplates"));
    m_tableTemplates->setModel(m_model);
    m_tableTemplates->setSelectionMode(QAbstractItemView::SingleSelection);
    // A double click must not open a cell editor: it is taken below as the command to edit the
    // template itself.
    m_tableTemplates->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tableTemplates->setShowGrid(false);
    m_tableTemplates->horizontalHeader()->hide();
    m_tableTemplates->horizontalHeader()->setStretchLastSection(true);
    m_tableTemplates->verticalHeader()->hide();
    m_tableTemplates->verticalHeader()->setDefaultSectionSize(24);
    m_tableTemplates->setStyleSheet(QStringLiteral("QTableView { border: 1px solid rgb(207, 207, 207); }"));
    // A selected template is flat light grey rather than the style's highlight.
    RowViewDelegate::install(m_tableTemplates, new TemplateRowView);
    // Makes this object the receiver of the table's row removal, which arrives in
    // tableViewRemoveRows().
    m_tableTemplates->setExtendedDelegate(this);
    m_buttonSettings = new ButtonMenu(text("Settings"), this);
    m_buttonSettings->setObjectName(QStringLiteral("buttonSettings"));
    // Room for the title beside the arrow.
    m_buttonSettings->setMinimumWidth(m_buttonSettings->fontMetrics().horizontalAdvance(m_buttonSettings->text()) + 44);
    // The body pops the menu up under the button as the arrow does.
    connect(m_buttonSettings, &QToolButton::clicked, m_buttonSettings, &ButtonMenu::downButtonClick);
    // Has to come before loadData() below, which ends by enabling and disabling these menu items
    // through their pointers.
    createButtonSettingsItems();

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_buttonSettings);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tableTemplates, 1);
    layout->addLayout(bar);

    // The selection model belongs to the model set above. Another setModel() call would bring a
    // new one, and this connection would stay with the old.
    connect(m_tableTemplates->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { buttonSettingsItemsState(); });
    connect(m_tableTemplates, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // edit() works on the selection, not on an index, so the clicked row is selected first. A
        // double click on a built-in template does nothing more.
        m_tableTemplates->selectRow(index.row());
        if (!TemplateManager::isDefaultTemplate(selectedName()))
            edit();
    });
    NotificationCenter::defaultCenter().addObserver(static_cast<QObject *>(this), QStringLiteral("TemplateChange"),
                                                    [this](const Notification &) { loadData(); });
    // Fills the list at once; the observer above covers just the changes that come later.
    loadData();
}

TemplatePreferencesViewController::~TemplatePreferencesViewController()
{
    // The observer's lambda holds a bare `this`, so the registration has to end with the object or
    // a later notification would call into freed memory.
    NotificationCenter::defaultCenter().removeObserver(this);
}

// For display alone: a built-in "Plan.vpj" shows as "Plan - built in". The actions read their
// names from m_dataSource, so the suffix never reaches the manager.
QString TemplatePreferencesViewController::rowTitle(const QString &fileName)
{
    const QString name = withoutExtension(fileName);
    if (TemplateManager::isDefaultTemplate(name))
        return QStringLiteral("%1 - %2").arg(name, text("built in"));
    return name;
}

void TemplatePreferencesViewController::createButtonSettingsItems()
{
    auto *menu = new QMenu(m_buttonSettings);
    m_menuItemEdit = menu->addAction(text("Edit"), this, &TemplatePreferencesViewController::edit);
    m_menuItemEditCopy = menu->addAction(text("Edit a Copy"), this, &TemplatePreferencesViewController::edit_a_Copy);
    m_menuItemRename = menu->addAction(text("Rename"), this, &TemplatePreferencesViewController::rename);
    m_menuItemMoveToTrash = menu->addAction(text("Move to Trash"), this, &TemplatePreferencesViewController::moveToTrash);
    m_buttonSettings->setIsShowArrow(true);
    m_buttonSettings->setButtonMenu(menu);
}

// Rebuilds the rows from the manager and selects the earlier template again by name, since its row
// may have moved. If it is gone, nothing is selected here.
void TemplatePreferencesViewController::loadData()
{
    // Must be read before m_dataSource is replaced: the selected row would otherwise be looked up
    // in the new list and could name another template.
    const QString selected = selectedName();
    m_dataSource = m_manager ? m_manager->allTemplates() : QStringList();
    m_model->removeRows(0, m_model->rowCount());
    for (const QString &fileName : std::as_const(m_dataSource)) {
        auto *item = new QStandardItem(rowTitle(fileName));
        item->setEditable(false);
        m_model->appendRow(item);
    }
    if (!selected.isEmpty())
        selectTemplate(selected);
    // Called directly as well as from selectionChanged, because a reload that ends without a
    // selection may send no such signal.
    buttonSettingsItemsState();
}

// The index in m_dataSource is also the table row. The comparison is exact, so the name must have
// the same case as the file; on a miss the selection stays as it was.
bool TemplatePreferencesViewController::selectTemplate(const QString &name)
{
    const qsizetype row = m_dataSource.indexOf(name + QStringLiteral(".vpj"));
    if (row < 0)
        return false;
    m_tableTemplates->selectRow(int(row));
    return true;
}

QString TemplatePreferencesViewController::selectedName() const
{
    const QModelIndexList selected =
        m_tableTemplates && m_tableTemplates->selectionModel() ? m_tableTemplates->selectionModel()->selectedRows()
                                                               : QModelIndexList();
    // While loadData() swaps the list, m_dataSource is already new but the table still has its old
    // rows. Going from five templates to three, a selected row 4 would lie past the end; the empty
    // name stands for no selection.
    if (selected.isEmpty() || selected.first().row() >= m_dataSource.size())
        return {};
    return withoutExtension(m_dataSource.at(selected.first().row()));
}

// With no selection all four items are off; with a built-in one just Edit a Copy is on; with one
// of the user's own all are on. The actions test the same conditions again, since a double click
// or the Delete key reaches them without the menu.
void TemplatePreferencesViewController::buttonSettingsItemsState()
{
    const QString name = selectedName();
    const bool any = !name.isEmpty();
    const bool own = any && !TemplateManager::isDefaultTemplate(name);
    m_menuItemEdit->setEnabled(own);
    m_menuItemEditCopy->setEnabled(any);
    m_menuItemRename->setEnabled(own);
    m_menuItemMoveToTrash->setEnabled(own);
}

// Without the shell's panels there is nowhere to show the message, and the failure passes
// silently.
void TemplatePreferencesViewController::alertFailure(const QString &message, const QString &reason)
{
    if (ShellPanels *shell = panels())
        shell->alert(window(), message, reason);
}

void TemplatePreferencesViewController::edit()
{
    const QString name = selectedName();
    AppDelegate *delegate = AppDelegate::shared();
    if (name.isEmpty() || TemplateManager::isDefaultTemplate(name) || !m_manager || !delegate)
        return;
    delegate->openDocument(m_manager->editTemplate(name));
    loadData();
}

// Built-in templates are allowed here, unlike in the other actions, because the original is left
// as it is and the copy is what gets opened.
void TemplatePreferencesViewController::edit_a_Copy()
{
    const QString name = selectedName();
    AppDelegate *delegate = AppDelegate::shared();
    ShellPanels *shell = panels();
    if (name.isEmpty() || !m_manager || !delegate || !shell)
        return;
    const QString typed = shell->templateName(window(), m_manager->proposedCopyName(name));
    // An empty name ends the command with nothing copied.
    if (typed.isEmpty())
        return;
    QString error;
    const QString copy = m_manager->edit_a_CopyTemplate(name, typed, &error);
    // An empty path means no copy was made. It is alerted only when the manager gave a reason;
    // otherwise the command just ends.
    if (copy.isEmpty()) {
        if (!error.isEmpty())
            alertFailure(text("The template “%1” could not be copied.").arg(name), error);
        return;
    }
    // The list window closes only once the copy has opened, so after a failure the user is still
    // at the list. With delete-on-close set this view goes too, so nothing that uses it should
    // follow.
    if (delegate->openDocument(copy))
        window()->close();
}

void TemplatePreferencesViewController::rename()
{
    const QString name = selectedName();
    ShellPanels *shell = panels();
    // Built-in templates are turned away here too, whatever state the menu item is in.
    if (name.isEmpty() || TemplateManager::isDefaultTemplate(name) || !m_manager || !shell)
        return;
    const QString typed = shell->templateName(window(), name);
    if (typed.isEmpty())
        return;
    QString error;
    if (!m_manager->renameTemplate(name, typed, &error) && !error.isEmpty())
        alertFailure(text("The template “%1” could not be renamed.").arg(name), error);
    else
        selectTemplate(WorkWithFileSystem::fileNameFromUserText(typed));
    // Reads the folder's list again whether or not the rename worked, so the rows show what the
    // manager now has.
    loadData();
}

void TemplatePreferencesViewController::moveToTrash()
{
    moveTemplateToTrash(selectedName());
}

// Takes the last of the given rows; the table allows a single selection. The row is checked
// against m_dataSource before it is turned into a name.
void TemplatePreferencesViewController::tableViewRemoveRows(TableViewExtended *, const QList<int> &rows)
{
    if (!rows.isEmpty() && rows.last() < m_dataSource.size())
        moveTemplateToTrash(withoutExtension(m_dataSource.at(rows.last())));
}

// The common end of the menu item and the Delete key, so the refusal of empty names and built-in
// templates stands here once for both. The list is reloaded after a failure as well.
void TemplatePreferencesViewController::moveTemplateToTrash(const QString &name)
{
    if (name.isEmpty() || TemplateManager::isDefaultTemplate(name) || !m_manager)
        return;
    QString error;
    if (!m_manager->moveToTrashTemplate(name, &error))
        alertFailure(text("The template “%1” could not be moved to the Trash.").arg(name), error);
    loadData();
}

TemplatePreferencesWindowController::TemplatePreferencesWindowController(TemplateManager *manager, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TemplatePreferencesWindowController"));
    // Closing destroys the window together with the view controller, its child, whose destructor
    // ends the observation. A pointer kept to this window is dead after that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("Templates Preferences"));
    m_viewController = new TemplatePreferencesViewController(manager, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_viewController);
    resize(420, 320);
}
