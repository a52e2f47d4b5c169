// New resources from contacts: the contacts file chosen once and remembered, the grouped and
// searchable list, and a click that makes a work resource of a contact.
#include "app/exchange/ImportResourceViewController.h"

#include "../ShellFixture.h"
#include "app/window/VLTabBarController.h"
#include "inspectors/ResourceInspectorController.h"
#include "model/Project.h"
#include "model/Staff.h"
#include "ui/controls/PopUpButtonCells.h"
#include "ui/controls/ExpandedView.h"
#include "ui/controls/TextFieldCells.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Drives the contacts list over a fresh untitled document, with the file question and the alert
// answered by the fixture. The path held in contactssource decides which file open() reads; the
// popover hands its rows back through data(), a row index picks one, and the id of the new
// resource lands in `imported`. Path and panels live outside the fixture: the panels are put back
// after each test, and a test that needs a certain file sets the path before it opens the list.
const QString kFixtures = QStringLiteral(VELMORA_FIXTURES "/contacts/");

// The list as the person reads it: headers in brackets.
QStringList shown(const ImportResourceViewController &popover)
{
    // One line is made for each row, header or contact, so an index into the result is also a row
    // of the table. rowOf() depends on that.
    QStringList lines;
    for (const ImportResourceViewController::Row &row : popover.data()) {
        if (const auto *header = std::get_if<QString>(&row))
            lines << QStringLiteral("[%1]").arg(*header);
        else
            lines << std::get<ContactEntry>(row).title;
    }
    return lines;
}

// Replaces the two panels with answers queued by the test and records what was asked, said and
// imported. The replacements capture the fixture itself, so they must not outlive it.
class ContactsImportTest : public shelltest::ShellTest
{
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        document = controller->document();
        // Copied before the two assignments below, or TearDown would put the test's own answers
        // back.
        saved = contactssource::panels();
        contactssource::panels().chooseFile = [this](QWidget *) {
            // Counted before the queue is looked at, so a question that ends in a cancel counts
            // too.
            ++fileQuestions;
            // With no answer queued the question is answered as a cancel, so an unexpected
            // question shows up as a failed open.
            if (fileAnswers.empty())
                return QString();
            const QString answer = fileAnswers.front();
            fileAnswers.pop_front();
            return answer;
        };
        contactssource::panels().alert = [this](QWidget *, const QString &message, const QString &information) {
            // Each alert adds two strings, so a single alert leaves a size of 2: the message at 0
            // and the information at 1.
            alerts << message << information;
            return chooseAnotherAfterAlert;
        };
    }
    void TearDown() override
    {
        // Goes first, so that nothing run by the closing below can reach the fixture's lambdas.
        contactssource::panels() = saved;
        // A test that ends with its list open, or stops early at a failed ASSERT, leaves the
        // popover among the top-level widgets; it is closed here and cleared away before the base
        // teardown.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (qobject_cast<ImportResourceViewController *>(widget))
                widget->close();
        }
        flushDeletes();
        shelltest::ShellTest::TearDown();
    }
    ImportResourceViewController *open()
    {
        // The result is null when no list is shown, for instance after a cancelled question, so
        // callers check it before use.
        return showContactsImport(document, controller->window(), [this](qint64 id) { imported << id; });
    }
    // Gives -1 for a title not listed, which callers must rule out before they use it as a row. In
    // contacts-3.0.vcf the rows run [A], Adam Joanna, anna, [L], Lee Ann, so "Lee Ann" is row 4.
    // Headers carry brackets and so don't match a plain title.
    int rowOf(const ImportResourceViewController &popover, const QString &title) const
    {
        return int(shown(popover).indexOf(title));
    }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
    contactssource::Panels saved;
    std::deque<QString> fileAnswers;
    int fileQuestions = 0;
    // What the alert returns: true stands for the person asking to choose another file.
    bool chooseAnotherAfterAlert = false;
    QStringList alerts;
    QList<qint64> imported;
};

TEST_F(ContactsImportTest, TheFileIsChosenOnceAndRemembered)
{
    // Just one answer is queued: if the second open() asked again, it would get a cancel, return
    // null and raise the count to 2.
    fileAnswers.push_back(kFixtures + QStringLiteral("contacts-3.0.vcf"));
    ImportResourceViewController *popover = open();
    ASSERT_NE(popover, nullptr);
    EXPECT_TRUE(popover->isVisible());
    EXPECT_TRUE(popover->isShowPopOver());
    EXPECT_EQ(contactssource::path(), kFixtures + QStringLiteral("contacts-3.0.vcf"));
    popover->close();
    flushDeletes();
    ASSERT_NE(open(), nullptr);
    EXPECT_EQ(fileQuestions, 1);
    EXPECT_TRUE(alerts.isEmpty());

    // Cancelling the first question shows nothing.
    contactssource::setPath(QString());
    EXPECT_EQ(open(), nullptr);
    EXPECT_EQ(contactssource::authorizationStatus(), contactssource::Access::NotDetermined);
}

TEST_F(ContactsImportTest, ADeletedOrDamagedFileSaysSoAndOffersAnother)
{
    const struct
    {
        const char *name;
        bool makeThenDelete;
        const char *message;
    } cases[] = {{"gone.vcf", true, "To import contacts choose a contacts file you can read"},
                 {"damaged.vcf", false, "The contacts file is damaged"}};
    for (const auto &c : cases) {
        alerts.clear();
        // The damaged file is read straight from the fixtures; the deleted one gets a path in the
        // test's folder instead.
        QString file = kFixtures + QString::fromUtf8(c.name);
        if (c.makeThenDelete) {
            file = path(QString::fromUtf8(c.name));
            QFile made(file);
            ASSERT_TRUE(made.open(QIODevice::WriteOnly));
            made.close();
            QFile::remove(file);
        }
        contactssource::setPath(file);
        // The round before left this true, which would send the first open() of this round on to
        // the file question.
        chooseAnotherAfterAlert = false;
        EXPECT_EQ(open(), nullptr) << c.name;
        ASSERT_EQ(alerts.size(), 2) << c.name;
        EXPECT_EQ(alerts.at(0), QString::fromUtf8(c.message));
        EXPECT_TRUE(alerts.at(1).contains(QFileInfo(file).fileName())) << alerts.at(1).toStdString();

        // "Choose File…" then a good file: the list opens and the new file is remembered.
        chooseAnotherAfterAlert = true;
        // The good file stays remembered afterwards, so the next round has to set its own bad path
        // again.
        fileAnswers.push_back(kFixtures + QStringLiteral("contacts-4.0.vcf"));
        ImportResourceViewController *popover = open();
        ASSERT_NE(popover, nullptr) << c.name;
        EXPECT_FALSE(popover->data().isEmpty());
        EXPECT_EQ(contactssource::path(), kFixtures + QStringLiteral("contacts-4.0.vcf"));
        popover->close();
        flushDeletes();
    }
}

TEST_F(ContactsImportTest, ContactsAreGroupedUnderInitialsAndSearched)
{
    contactssource::setPath(kFixtures + QStringLiteral("contacts-3.0.vcf"));
    ImportResourceViewController *popover = open();
    ASSERT_NE(popover, nullptr);
    // A contact without given and family name is not listed; digits come last under "#".
    EXPECT_EQ(shown(*popover), (QStringList{QStringLiteral("[A]"), QStringLiteral("Adam Joanna"), QStringLiteral("anna"),
                                             QStringLiteral("[L]"), QStringLiteral("Lee Ann"), QStringLiteral("[#]"),
                                             QStringLiteral("42nd Street Band")}));
    // The contacts' own search field: its magnifier before the text, its own placeholder only.
    const auto *field = qobject_cast<ContactSearchField *>(popover->importContactSearchBar());
    ASSERT_NE(field, nullptr);
    EXPECT_GE(field->textMargins().left(), int(field->searchTextRect().left()) - 1);
    EXPECT_GT(field->textMargins().left(), 10);
    EXPECT_TRUE(field->placeholderText().isEmpty());
    // The match ignores case and may fall inside a word: "ANN" finds Joanna as well as anna and
    // Lee Ann. The band doesn't match, and its "#" header goes with it.
    popover->importContactSearchBar()->setText(QStringLiteral("ANN"));
    EXPECT_EQ(shown(*popover), (QStringList{QStringLiteral("[A]"), QStringLiteral("Adam Joanna"), QStringLiteral("anna"),
                                             QStringLiteral("[L]"), QStringLiteral("Lee Ann")}));
    EXPECT_FALSE(popover->tableViewLabel()->isVisible());
    popover->importContactSearchBar()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(popover->data().isEmpty());
    EXPECT_EQ(popover->tableViewImport()->count(), 0);
    EXPECT_TRUE(popover->tableViewLabel()->isVisible());
    popover->importContactSearchBar()->clear();
    // Three headers and four contacts: the cleared search brings back the whole list.
    EXPECT_EQ(shown(*popover).size(), 7);

    // Entries under one initial sort without regard to case.
    QList<ContactEntry> entries;
    for (const char *title : {"Adam", "abel", "#1 Fan", "Émile", "9 lives", "bob"})
        entries << ContactEntry{QString::fromUtf8(title), {}};
    QStringList grouped;
    for (const auto &row : ImportResourceViewController::groupContacts(entries))
        grouped << (std::holds_alternative<QString>(row) ? QStringLiteral("[%1]").arg(std::get<QString>(row))
                                                         : std::get<ContactEntry>(row).title);
    // The two must be neighbours in this order; a plain comparison of character codes would put
    // "Adam" first, as capitals come before small letters.
    EXPECT_EQ(grouped.indexOf(QStringLiteral("abel")) + 1, grouped.indexOf(QStringLiteral("Adam")));
    // "#1 Fan" and "9 lives" share the one "#" group, which comes after the letters, even after É
    // with its own header.
    EXPECT_EQ(grouped.last(), QStringLiteral("9 lives"));
    EXPECT_EQ(grouped.count(QStringLiteral("[#]")), 1);
    EXPECT_TRUE(grouped.contains(QStringLiteral("[É]")));
}

// Delete in the contacts list removes nothing; with no contact selected it beeps.
TEST_F(ContactsImportTest, DeleteInTheListBeepsWithoutASelectionAndRemovesNothing)
{
    contactssource::setPath(kFixtures + QStringLiteral("contacts-3.0.vcf"));
    ImportResourceViewController *popover = open();
    ASSERT_NE(popover, nullptr);
    QListWidget *table = popover->tableViewImport();
    const QStringList before = shown(*popover);
    const qsizetype resources = qsizetype(document->project()->resources().size());
    table->setFocus();
    table->clearSelection();
    QTest::keyClick(table, Qt::Key_Delete);
    // The handler attached to the table counts its beeps, so the test can check them without
    // sound.
    ExtendedTableDeleteKey *key = ExtendedTableDeleteKey::of(table);
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(key->beeps(), 1);
    // A selected contact stays too, and nothing beeps.
    table->setCurrentRow(rowOf(*popover, QStringLiteral("Lee Ann")));
    QTest::keyClick(table, Qt::Key_Delete);
    EXPECT_EQ(key->beeps(), 1);
    EXPECT_EQ(shown(*popover), before);
    EXPECT_EQ(qsizetype(document->project()->resources().size()), resources);
    EXPECT_TRUE(popover->isVisible());
    popover->close();
}

TEST_F(ContactsImportTest, AClickMakesOneWorkResourceWithWorkEntriesFirst)
{
    for (const char *file : {"contacts-3.0.vcf", "contacts-4.0.vcf"}) {
        contactssource::setPath(kFixtures + QString::fromUtf8(file));
        // The callback appends to the fixture's list, so without this the second file's round
        // would find two ids.
        imported.clear();
        ImportResourceViewController *popover = open();
        ASSERT_NE(popover, nullptr) << file;
        // Taken anew for each file, as the resource imported in the round before stays in the
        // document.
        const qsizetype before = document->project()->resources().size();
        // A header does nothing.
        popover->tableViewDidClickedRow(0);
        EXPECT_EQ(document->project()->resources().size(), before);
        EXPECT_TRUE(popover->isVisible());

        // The click may close and delete the popover; the guard turns null then, while the plain
        // pointer would dangle.
        QPointer<ImportResourceViewController> guard = popover;
        const int row = rowOf(*popover, QStringLiteral("Lee Ann"));
        ASSERT_GE(row, 0) << file;
        QListWidget *table = popover->tableViewImport();
        const QRect rect = table->visualItemRect(table->item(row));
        // visualItemRect() answers in viewport coordinates, so the click is sent to the viewport
        // and not to the table.
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, rect.center());
        flushDeletes();
        EXPECT_TRUE(guard.isNull() || !guard->isVisible()) << file;
        ASSERT_EQ(imported.size(), 1) << file;
        EXPECT_EQ(document->project()->resources().size(), before + 1);
        // The cast gives null for any other kind of resource, so it also proves that a work
        // resource was made.
        auto *staff = dynamic_cast<Staff *>(document->project()->resourceFromID(imported.first()));
        ASSERT_NE(staff, nullptr) << file;
        EXPECT_EQ(staff->title(), QStringLiteral("Lee Ann"));
        ASSERT_EQ(staff->emails().size(), 2) << file;
        EXPECT_TRUE(staff->emails().first().contains(QStringLiteral("ann@work.example"))) << file;
        ASSERT_EQ(staff->phoneNumbers().size(), 2) << file;
        EXPECT_TRUE(staff->phoneNumbers().first().contains(QStringLiteral("30"))) << file;
        ASSERT_EQ(staff->addresses().size(), 2) << file;
        EXPECT_TRUE(staff->addresses().first().contains(QStringLiteral("München"))) << file;
        EXPECT_TRUE(staff->addresses().last().contains(QStringLiteral("Berlin"))) << file;
    }
}

TEST_F(ContactsImportTest, TheResourceInspectorsButtonImportsIntoItsDocumentAndShowsTheResource)
{
    contactssource::setPath(kFixtures + QStringLiteral("contacts-3.0.vcf"));
    ResourceInspectorController *inspector = controller->masterViewController()->resourceInspectorController();
    ASSERT_NE(inspector, nullptr);
    ASSERT_TRUE(inspector->buttonNewResourceFromContacts()->isEnabled());
    inspector->buttonNewResourceFromContacts()->click();
    ImportResourceViewController *popover = nullptr;
    // The button doesn't hand its popover back, so it is looked for among the top-level widgets;
    // the visibility check passes over one that is closed but not yet deleted.
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *shown = qobject_cast<ImportResourceViewController *>(widget); shown && shown->isVisible())
            popover = shown;
    }
    ASSERT_NE(popover, nullptr);
    const qsizetype before = document->project()->resources().size();
    const int row = rowOf(*popover, QStringLiteral("Lee Ann"));
    ASSERT_GE(row, 0);
    popover->tableViewDidClickedRow(row);
    flushDeletes();
    // This popover wasn't opened through open(), so `imported` stays empty; the count and the
    // inspector's pop-up show the result instead.
    EXPECT_EQ(document->project()->resources().size(), before + 1);
    EXPECT_EQ(inspector->popUpButtonResource()->currentText(), QStringLiteral("Lee Ann"));
}

} // namespace
