#pragma once

#include "platform/VCard.h"

#include <QFrame>
#include <QList>
#include <QString>
#include <QVariant>

#include <variant>

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QWidget;
class VLDocument;

// Where the contacts come from: a vCard file the person picks once, remembered in the settings. No
// file chosen yet stands for access not yet asked for, a file that cannot be read for access denied.
namespace contactssource {

enum class Access { NotDetermined, Denied, Authorized };

QString settingsKey();
QString path();
void setPath(const QString &path);
Access authorizationStatus();

// The questions the import asks; tests give their own answers.
struct Panels
{
    // A vCard file to read contacts from; empty when cancelled.
    std::function<QString(QWidget *parent)> chooseFile;
    // An alert with OK and "Choose File…"; true when the person chose another file.
    std::function<bool(QWidget *parent, const QString &message, const QString &information)> alert;
};
Panels &panels();

} // namespace contactssource

// One contact in the list: the name it is listed under and the card it came from.
struct ContactEntry
{
    QString title;
    VCardContact contact;
};

// The popover that lists the person's contacts under initial letters, filtered by a search field; a
// click on a contact makes a work resource of it in the document.
class ImportResourceViewController : public QFrame
{
    Q_OBJECT
public:
    // A header string or an entry.
    using Row = std::variant<QString, ContactEntry>;

    explicit ImportResourceViewController(VLDocument *document, QWidget *parent = nullptr);

    void setDocument(VLDocument *document) { m_document = document; }
    VLDocument *document() const { return m_document; }
    // Told the new resource's identifier after an import.
    void setImportResource(std::function<void(qint64 resourceID)> reload) { m_reload = std::move(reload); }
    bool isShowPopOver() const { return m_isShowPopOver; }

    QLineEdit *importContactSearchBar() const { return m_search; }
    QListWidget *tableViewImport() const { return m_table; }
    QLabel *tableViewLabel() const { return m_label; }
    const QList<Row> &data() const { return m_data; }

    // Reads the contacts file and lists its contacts; false with the reason when it cannot be read
    // or is damaged (the list is then empty).
    bool getAllData(QString *error = nullptr);
    void controlTextDidChange(const QString &text);
    // A click on a row: a header does nothing, an entry becomes a resource and the popover closes.
    void tableViewDidClickedRow(int row);

    // Family name, a space and given name; whichever exists alone; else empty.
    static QString displayName(const VCardContact &contact);
    static bool isStartFromLetter(const QString &text);
    static QList<Row> groupContacts(QList<ContactEntry> entries);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void reloadTable();

    VLDocument *m_document;
    std::function<void(qint64)> m_reload;
    QLineEdit *m_search;
    QListWidget *m_table;
    QLabel *m_label;
    QList<Row> m_contactsArray;
    QList<Row> m_data;
    bool m_isShowPopOver = false;
};

// "New Resource from Contacts": makes sure a readable contacts file is chosen (asking for one the
// first time, or again when the remembered one cannot be read or is damaged), then shows the
// popover under the anchor. `importResource` hears the new resource's identifier. Null when nothing
// is shown.
ImportResourceViewController *showContactsImport(VLDocument *document, QWidget *anchor,
                                                 std::function<void(qint64 resourceID)> importResource);
