#include "app/exchange/TemplateWindows.h"

#include "app/startup/AppDelegate.h"
#include "app/startup/ShellPanels.h"
#include "document/TemplateManager.h"
#include "document/WorkWithFileSystem.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"

#include <QAction>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QString text(const char *english)
{
    return TQLocalized::string(QString::fromUtf8(english));
}

QString withoutExtension(const QString &fileName)
{
    return fileName.endsWith(QLatin1String(".vpj")) ? fileName.chopped(4) : fileName;
}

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
    setWindowModality(Qt::WindowModal);
    m_labelFilename = new QLabel(QStringLiteral("%1:").arg(text("Filename")), this);
    m_textFieldFilename = new QLineEdit(this);
    m_textFieldFilename->setObjectName(QStringLiteral("textFieldFilename"));
    m_textFieldFilename->setMinimumWidth(260);
    m_labelFilename->setBuddy(m_textFieldFilename);
    m_buttonOK = new QPushButton(text("OK"), this);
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

void TemplateNameWindowController::getNewFilename(const std::function<void(const QString &)> &completion) const
{
    if (completion)
        completion(m_textFieldFilename->text());
}

TemplatePreferencesViewController::TemplatePreferencesViewController(TemplateManager *manager, QWidget *parent)
    : QWidget(parent), m_manager(manager)
{
    m_tableTemplates = new QListWidget(this);
    m_tableTemplates->setObjectName(QStringLiteral("tableTemplates"));
    m_tableTemplates->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tableTemplates->setStyleSheet(QStringLiteral("QListWidget { border: 1px solid rgb(207, 207, 207); }"));
    m_buttonSettings = new QToolButton(this);
    m_buttonSettings->setObjectName(QStringLiteral("buttonSettings"));
    m_buttonSettings->setText(text("Settings"));
    m_buttonSettings->setPopupMode(QToolButton::InstantPopup);
    createButtonSettingsItems();

    auto *bar = new QHBoxLayout;
    bar->addWidget(m_buttonSettings);
    bar->addStretch(1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tableTemplates, 1);
    layout->addLayout(bar);

    connect(m_tableTemplates, &QListWidget::itemSelectionChanged, this, [this] { buttonSettingsItemsState(); });
    connect(m_tableTemplates, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        m_tableTemplates->setCurrentItem(item);
        if (!TemplateManager::isDefaultTemplate(selectedName()))
            edit();
    });
    NotificationCenter::defaultCenter().addObserver(static_cast<QObject *>(this), QStringLiteral("TemplateChange"),
                                                    [this](const Notification &) { loadData(); });
    loadData();
}

TemplatePreferencesViewController::~TemplatePreferencesViewController()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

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
    m_buttonSettings->setMenu(menu);
}

void TemplatePreferencesViewController::loadData()
{
    const QString selected = selectedName();
    m_dataSource = m_manager ? m_manager->allTemplates() : QStringList();
    m_tableTemplates->clear();
    for (const QString &fileName : std::as_const(m_dataSource))
        m_tableTemplates->addItem(rowTitle(fileName));
    if (!selected.isEmpty())
        selectTemplate(selected);
    buttonSettingsItemsState();
}

bool TemplatePreferencesViewController::selectTemplate(const QString &name)
{
    const qsizetype row = m_dataSource.indexOf(name + QStringLiteral(".vpj"));
    if (row < 0)
        return false;
    m_tableTemplates->setCurrentRow(int(row));
    return true;
}

QString TemplatePreferencesViewController::selectedName() const
{
    const int row = m_tableTemplates ? m_tableTemplates->currentRow() : -1;
    if (row < 0 || row >= m_dataSource.size() || !m_tableTemplates->item(row)->isSelected())
        return {};
    return withoutExtension(m_dataSource.at(row));
}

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

void TemplatePreferencesViewController::edit_a_Copy()
{
    const QString name = selectedName();
    AppDelegate *delegate = AppDelegate::shared();
    ShellPanels *shell = panels();
    if (name.isEmpty() || !m_manager || !delegate || !shell)
        return;
    const QString typed = shell->templateName(window(), m_manager->proposedCopyName(name));
    if (typed.isEmpty())
        return;
    QString error;
    const QString copy = m_manager->edit_a_CopyTemplate(name, typed, &error);
    if (copy.isEmpty()) {
        if (!error.isEmpty())
            alertFailure(text("The template “%1” could not be copied.").arg(name), error);
        return;
    }
    if (delegate->openDocument(copy))
        window()->close();
}

void TemplatePreferencesViewController::rename()
{
    const QString name = selectedName();
    ShellPanels *shell = panels();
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
    loadData();
}

void TemplatePreferencesViewController::moveToTrash()
{
    const QString name = selectedName();
    if (name.isEmpty() || TemplateManager::isDefaultTemplate(name) || !m_manager)
        return;
    QString error;
    if (!m_manager->moveToTrashTemplate(name, &error))
        alertFailure(text("The template “%1” could not be moved to the Trash.").arg(name), error);
    loadData();
}

void TemplatePreferencesViewController::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        moveToTrash();
        return;
    }
    QWidget::keyPressEvent(event);
}

TemplatePreferencesWindowController::TemplatePreferencesWindowController(TemplateManager *manager, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("TemplatePreferencesWindowController"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(text("Templates Preferences"));
    m_viewController = new TemplatePreferencesViewController(manager, this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(m_viewController);
    resize(420, 320);
}
