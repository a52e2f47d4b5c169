/*
 * Lists the contacts of a vCard file in a popup and makes a staff resource of the one clicked.
 * showContactsImport finds a usable file through the contactssource functions, whose remembered
 * path lives in the user defaults, and then creates the popover. getAllData reads that file into
 * m_contactsArray, the full grouped list. Searching derives m_data from the full list, and
 * reloadTable rebuilds the widget from m_data. Widget row n is therefore element n of m_data,
 * which is what a click relies on, so m_data must not change without a reload.
 */
#include "app/exchange/ImportResourceViewController.h"

#include "document/VLDocument.h"
#include "model/ContactResource.h"
#include "platform/Localized.h"
#include "platform/UserDefaults.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/controls/ExpandedView.h"
#include "ui/controls/TextFieldCells.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace contactssource {

QString settingsKey()
{
    return QStringLiteral("ContactsSourceFile");
}

QString path()
{
    return UserDefaults::standardUserDefaults().stringForKey(settingsKey());
}

void setPath(const QString &value)
{
    UserDefaults::standardUserDefaults().setString(value, settingsKey());
    UserDefaults::standardUserDefaults().synchronize();
}

// Looks only at the path and the file's permissions, not at its contents. A damaged but readable
// file counts as Authorized and is found out later by getAllData, while a file that was moved
// away, or a folder, counts as Denied.
Access authorizationStatus()
{
    const QString file = path();
    if (file.isEmpty())
        return Access::NotDetermined;
    const QFileInfo info(file);
    return info.isFile() && info.isReadable() ? Access::Authorized : Access::Denied;
}

Panels &panels()
{
    // One shared object handed out by reference: replacing one of its functions changes the
    // question for every later import in the process.
    static Panels answers{
        [](QWidget *parent) {
            return QFileDialog::getOpenFileName(parent, TQLocalized::string(QStringLiteral("Choose Contacts")),
                                                QString(),
                                                TQLocalized::string(QStringLiteral("Contacts (*.vcf *.vcard)")));
        },
        [](QWidget *parent, const QString &message, const QString &information) {
            QMessageBox box(QMessageBox::Warning, QString(), message, QMessageBox::Ok, parent);
            box.setInformativeText(information);
            QPushButton *choose =
                box.addButton(TQLocalized::string(QStringLiteral("Choose File…")), QMessageBox::ActionRole);
            box.exec();
            // Leaving the alert in any way other than the "Choose File…" button counts as giving
            // up.
            return box.clickedButton() == choose;
        }};
    return answers;
}

} // namespace contactssource

namespace {

constexpr int kHeaderRole = Qt::UserRole + 1;
constexpr int kEntryHeight = 23;
constexpr int kHeaderHeight = 32;

// Headers with a hairline under them; selected entries on the inspectors' selection colour.
class ContactRowDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool header = index.data(kHeaderRole).toBool();
        // The two row heights differ, which is why the table has uniform item sizes switched off.
        return QSize(option.rect.width(), header ? kHeaderHeight : kEntryHeight);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const bool header = index.data(kHeaderRole).toBool();
        const QRect row = option.rect;
        painter->save();
        if (!header && (option.state & QStyle::State_Selected))
            painter->fillRect(row, AppColors::color(QStringLiteral("InspectorBackgroundSelectFillColor")).toQColor());
        painter->setPen(AppColors::color(QStringLiteral("ImportTableHeaderFontColor")).toQColor());
        painter->setFont(header ? AppFonts::SFProTextRegular14() : AppFonts::SFProTextLight13());
        // The header's text area ends 4 pixels higher, which lifts the text away from the hairline
        // below it.
        painter->drawText(row.adjusted(header ? 12 : 20, 0, -12, header ? -4 : 0), Qt::AlignVCenter | Qt::AlignLeft,
                          index.data(Qt::DisplayRole).toString());
        // QRect's bottom() is one less than the real edge, hence the + 1. A header 32 high that
        // starts at 0 has bottom 31, so its line is drawn at 29.
        if (header)
            painter->fillRect(QRectF(row.left() + 12, row.bottom() + 1 - 3, row.width() - 24, 0.5),
                              AppColors::color(QStringLiteral("ImportTableSeparatorColor")).toQColor());
        // The view paints its rows with the same painter, so the pen and font set here must not
        // leak into the next row.
        painter->restore();
    }
};

QString headerOf(const QString &title)
{
    // Titles that start with a digit or a sign share the header "#", so a header is never empty.
    const QString header = title.left(1).toUpper();
    return ImportResourceViewController::isStartFromLetter(header) ? header : QStringLiteral("#");
}

} // namespace

ImportResourceViewController::ImportResourceViewController(VLDocument *document, QWidget *parent)
    : QFrame(parent, Qt::Popup), m_document(document)
{
    setObjectName(QStringLiteral("ImportResourceViewController"));
    // The popover deletes itself once closed, so a pointer to it must not be kept beyond that.
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameShape(QFrame::StyledPanel);
    resize(260, 360);

    // The search field draws its own rounded box, magnifier and placeholder.
    m_search = new ContactSearchField(this);
    m_search->setObjectName(QStringLiteral("importContactSearchBar"));
    m_search->setClearButtonEnabled(true);
    m_search->setFont(AppFonts::SFProTextLight13());
    connect(m_search, &QLineEdit::textChanged, this, &ImportResourceViewController::controlTextDidChange);

    m_table = new QListWidget(this);
    m_table->setObjectName(QStringLiteral("tableViewImport"));
    m_table->setFrameShape(QFrame::NoFrame);
    m_table->setItemDelegate(new ContactRowDelegate(m_table));
    m_table->setUniformItemSizes(false);
    m_table->viewport()->setAutoFillBackground(false);
    connect(m_table, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { tableViewDidClickedRow(m_table->row(item)); });
    // Delete removes nothing here; with no contact selected it beeps.
    ExtendedTableDeleteKey::install(m_table);

    // The label is a child of the table and lies over it outside the layout, so its place is fixed
    // by hand. With the width of 260 set above it is 230 wide.
    m_label = new QLabel(TQLocalized::string(QStringLiteral("No relevant contacts to display")), m_table);
    m_label->setObjectName(QStringLiteral("tableViewLabel"));
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setFont(AppFonts::SFProTextLight13());
    m_label->setStyleSheet(QStringLiteral("color: rgb(124, 124, 124);"));
    m_label->setGeometry(5, 55, width() - 30, 60);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(m_search);
    layout->addWidget(m_table, 1);
}

QString ImportResourceViewController::displayName(const VCardContact &contact)
{
    if (!contact.familyName.isEmpty() && !contact.givenName.isEmpty())
        return contact.familyName + QLatin1Char(' ') + contact.givenName;
    return contact.familyName.isEmpty() ? contact.givenName : contact.familyName;
}

bool ImportResourceViewController::isStartFromLetter(const QString &text)
{
    return !text.isEmpty() && text.at(0).isLetter();
}

// Sorts its own copy of the entries and then puts a header before each run of equal initials.
// "bob", "7th" and "Anna" become A, Anna, B, bob, #, 7th.
QList<ImportResourceViewController::Row> ImportResourceViewController::groupContacts(QList<ContactEntry> entries)
{
    // Entries with equal titles keep the order they came in, because the sort is stable.
    std::stable_sort(entries.begin(), entries.end(), [](const ContactEntry &a, const ContactEntry &b) {
        const bool aLetter = isStartFromLetter(a.title);
        const bool bLetter = isStartFromLetter(b.title);
        // Titles that do not start with a letter go last, which gathers them under a single "#" at
        // the end.
        if (aLetter != bLetter)
            return aLetter;
        return QString::localeAwareCompare(a.title.toLower(), b.title.toLower()) < 0;
    });
    QList<Row> result;
    QString previous;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QString header = headerOf(entries.at(i).title);
        if (i == 0 || header != previous)
            result << Row(header);
        previous = header;
        result << Row(entries.at(i));
    }
    return result;
}

bool ImportResourceViewController::getAllData(QString *error)
{
    // Emptied before reading, so that after a failed read the contacts of an earlier file do not
    // remain.
    m_contactsArray.clear();
    const VCardReadResult read = VCardReader::readFile(contactssource::path());
    QList<ContactEntry> entries;
    if (read.ok()) {
        for (const VCardContact &contact : read.contacts) {
            const QString name = displayName(contact);
            // A contact with neither a family name nor a given name has nothing to be listed under
            // and is left out.
            if (!name.isEmpty())
                entries << ContactEntry{name, contact};
        }
        m_contactsArray = groupContacts(entries);
    } else if (error) {
        *error = read.error;
    }
    m_data = m_contactsArray;
    const QString typed = m_search->text();
    // A search already typed is applied again to the newly read contacts. controlTextDidChange
    // reloads the table itself, so only the other branch has to.
    if (!typed.isEmpty())
        controlTextDidChange(typed);
    else
        reloadTable();
    return read.ok();
}

void ImportResourceViewController::controlTextDidChange(const QString &text)
{
    if (text.isEmpty()) {
        m_data = m_contactsArray;
    } else {
        const QString needle = text.toLower();
        QList<ContactEntry> kept;
        // The search starts from the full list each time, not from the last result, so deleting a
        // character brings contacts back.
        for (const Row &row : std::as_const(m_contactsArray)) {
            // Header rows hold a string and are skipped here; groupContacts makes new ones for the
            // entries kept. With "an", Anna stays under A and Hanna under H, since both sides are
            // compared in lower case.
            if (const auto *entry = std::get_if<ContactEntry>(&row); entry && entry->title.toLower().contains(needle))
                kept << *entry;
        }
        m_data = groupContacts(kept);
    }
    reloadTable();
}

void ImportResourceViewController::reloadTable()
{
    m_table->clear();
    for (const Row &row : std::as_const(m_data)) {
        // Constructing the item with the table as parent appends it and gives the table ownership,
        // so rows appear in the order of m_data.
        auto *item = new QListWidgetItem(m_table);
        if (const auto *header = std::get_if<QString>(&row)) {
            item->setText(*header);
            item->setData(kHeaderRole, true);
            // Enabled but not selectable, so a header cannot become the selected row.
            item->setFlags(Qt::ItemIsEnabled);
        } else {
            item->setText(displayName(std::get<ContactEntry>(row).contact));
            item->setData(kHeaderRole, false);
        }
    }
    // Covers both cases of an empty list: a file without usable contacts and a search that matches
    // nothing.
    m_label->setVisible(m_data.isEmpty());
}

void ImportResourceViewController::tableViewDidClickedRow(int row)
{
    if (row < 0 || row >= m_data.size())
        return;
    // The pointer leads into m_data, so the list must stay unchanged until the resource has been
    // made.
    const auto *entry = std::get_if<ContactEntry>(&m_data.at(row));
    if (!entry || !m_document)
        return;
    const qint64 resourceID = ContactResource::addStaffResourceFromContact(entry->contact, m_document);
    // The callback is optional and runs before close(), because closing also sets off the deletion
    // of this object.
    if (m_reload)
        m_reload(resourceID);
    close();
}

void ImportResourceViewController::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    m_isShowPopOver = true;
}

// Also reached when a click outside dismisses the popup, so the flag follows every way of hiding
// it.
void ImportResourceViewController::hideEvent(QHideEvent *event)
{
    QFrame::hideEvent(event);
    m_isShowPopOver = false;
}

ImportResourceViewController *showContactsImport(VLDocument *document, QWidget *anchor,
                                                 std::function<void(qint64 resourceID)> importResource)
{
    using contactssource::Access;
    if (!document)
        return nullptr;
    contactssource::Panels &ask = contactssource::panels();
    // Asks for a file until one reads, or the person gives up.
    QString error;
    for (;;) {
        const Access access = contactssource::authorizationStatus();
        bool chooseAnother = false;
        if (access == Access::NotDetermined) {
            const QString chosen = ask.chooseFile(anchor);
            if (chosen.isEmpty())
                return nullptr;
            // Stored first and then judged by the next pass, so an unreadable choice ends in the
            // alert like any remembered file would.
            contactssource::setPath(chosen);
            continue;
        }
        if (access == Access::Denied) {
            chooseAnother = ask.alert(anchor, TQLocalized::string(QStringLiteral("To import contacts choose a contacts file you can read")),
                                      TQLocalized::string(QStringLiteral("No access to contacts: “%1” cannot be read."))
                                          .arg(QDir::toNativeSeparators(contactssource::path())));
        } else {
            auto *popover = new ImportResourceViewController(document, anchor);
            popover->setImportResource(std::move(importResource));
            // The file is read before anything is shown, so a damaged one leads to the alert and
            // not to an empty popover.
            if (popover->getAllData(&error)) {
                // Places the popover's top left corner at the anchor's lower left corner. Without
                // an anchor it goes to the screen origin.
                const QPoint below = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : QPoint();
                popover->move(below);
                popover->show();
                popover->importContactSearchBar()->setFocus();
                return popover;
            }
            delete popover;
            chooseAnother = ask.alert(anchor, TQLocalized::string(QStringLiteral("The contacts file is damaged")),
                                      QStringLiteral("%1\n%2").arg(QDir::toNativeSeparators(contactssource::path()), error));
        }
        if (!chooseAnother)
            return nullptr;
        const QString chosen = ask.chooseFile(anchor);
        // Cancelling here leaves the remembered path as it was, so the next import starts with the
        // same file again.
        if (chosen.isEmpty())
            return nullptr;
        contactssource::setPath(chosen);
    }
}
