#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include "ui/controls/ExpandedView.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class ButtonMenu;
class TemplateManager;

// The name sheet of Save as Template, Rename and Edit a Copy.
class TemplateNameWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit TemplateNameWindowController(QWidget *parent = nullptr);

    QLineEdit *textFieldFilename() const { return m_textFieldFilename; }
    // Calls `completion` at once with the name as typed.
    void getNewFilename(const std::function<void(const QString &)> &completion) const;

private:
    QLabel *m_labelFilename = nullptr;
    QLineEdit *m_textFieldFilename = nullptr;
    QPushButton *m_buttonOK = nullptr;
    QPushButton *m_buttonCancel = nullptr;
};

// The template list: every template of the folder, built-in ones marked, with Edit, Edit a Copy,
// Rename and Move to Trash under the settings button. Built-in templates offer only Edit a Copy:
// they are written anew at every start.
class TemplatePreferencesViewController : public QWidget, private ExtendedTableViewDelegate
{
    Q_OBJECT
public:
    TemplatePreferencesViewController(TemplateManager *manager, QWidget *parent = nullptr);
    ~TemplatePreferencesViewController() override;

    TableViewExtended *tableTemplates() const { return m_tableTemplates; }
    ButtonMenu *buttonSettings() const { return m_buttonSettings; }
    const QStringList &dataSource() const { return m_dataSource; }
    QAction *menuItemEdit() const { return m_menuItemEdit; }
    QAction *menuItemEdit_a_Copy() const { return m_menuItemEditCopy; }
    QAction *menuItemRename() const { return m_menuItemRename; }
    QAction *menuItemMoveToTrash() const { return m_menuItemMoveToTrash; }

    // The row's title: the name without extension, " - built in" for the built-in ones.
    static QString rowTitle(const QString &fileName);
    void loadData();
    // Selects the template of that name (without extension); false when it is not listed.
    bool selectTemplate(const QString &name);

    void edit();
    void edit_a_Copy();
    void rename();
    void moveToTrash();

private:
    // Delete in the list moves the template to the Trash; without a selection the list beeps.
    void tableViewRemoveRows(TableViewExtended *table, const QList<int> &rows) override;
    void moveTemplateToTrash(const QString &name);
    void createButtonSettingsItems();
    void buttonSettingsItemsState();
    QString selectedName() const;
    void alertFailure(const QString &message, const QString &reason);

    TemplateManager *m_manager = nullptr;
    QStringList m_dataSource;
    TableViewExtended *m_tableTemplates = nullptr;
    QStandardItemModel *m_model = nullptr;
    ButtonMenu *m_buttonSettings = nullptr;
    QAction *m_menuItemEdit = nullptr;
    QAction *m_menuItemEditCopy = nullptr;
    QAction *m_menuItemRename = nullptr;
    QAction *m_menuItemMoveToTrash = nullptr;
};

// The template preferences window, made by New From Template ▸ Template Preferences.
class TemplatePreferencesWindowController : public QWidget
{
    Q_OBJECT
public:
    explicit TemplatePreferencesWindowController(TemplateManager *manager, QWidget *parent = nullptr);
    TemplatePreferencesViewController *viewController() const { return m_viewController; }

private:
    TemplatePreferencesViewController *m_viewController = nullptr;
};
