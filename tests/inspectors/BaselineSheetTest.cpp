/*
 * Saves baselines through the sheet and checks the names they are stored under, the names that are
 * turned down and the document they go to. Each save uses a new sheet made for a given document:
 * the name is put in the field and OK is clicked. The results are read from the document's list of
 * baselines, the posted notification and the stored plan loaded again.
 */
#include "InspectorFixture.h"

#include "document/BaselineLoading.h"
#include "inspectors/BaselineSheet.h"

#include <QLabel>
#include <QPushButton>

using namespace inspectortest;

namespace {

class BaselineSheetTest : public InspectorTest
{
protected:
    std::unique_ptr<NewBaselineWindowController> sheetFor(VLDocument *owner)
    {
        return std::make_unique<NewBaselineWindowController>(owner, controller->window());
    }

    static void saveAs(NewBaselineWindowController &sheet, const QString &name)
    {
        sheet.textFieldBaselineName()->setStringValue(name);
        QTest::mouseClick(sheet.buttonOK(), Qt::LeftButton);
    }
};

TEST_F(BaselineSheetTest, NamesAreMadeUniqueAndTheDefaultIsDated)
{
    // Has to exist before the first save, as it records only what is posted while it lives.
    PostLog log({QStringLiteral("PBaselineChange")});
    auto sheet = sheetFor(document);
    const QString proposed = sheet->textFieldBaselineName()->text();
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("Baseline "))) << proposed.toStdString();
    EXPECT_FALSE(proposed.contains(QLatin1Char('/')));

    struct Case
    {
        QString typed;
        QString stored;
    };
    // The order matters, as each baseline stays in the document for the rows after it. The second
    // "Plan" finds the first and becomes "Plan (1)"; typing "Plan (1)" then counts on to "Plan
    // (2)" and not "Plan (1) (1)".
    const Case cases[] = {
        {QString(), proposed},
        {QString(), proposed + QStringLiteral(" (1)")},
        {QStringLiteral("Plan"), QStringLiteral("Plan")},
        {QStringLiteral("Plan"), QStringLiteral("Plan (1)")},
        {QStringLiteral("Plan (1)"), QStringLiteral("Plan (2)")},
    };
    for (const Case &test : cases) {
        auto one = sheetFor(document);
        saveAs(*one, test.typed);
        EXPECT_EQ(one->result(), 1);
        EXPECT_EQ(log.objects.last().toString(), test.stored);
        EXPECT_EQ(log.documents.last(), document);
        EXPECT_TRUE(document->baselines(false).contains(test.stored)) << test.stored.toStdString();
        // What is stored reads back as the plan under the same name.
        const BaselineLoad load = loadBaseline(test.stored, document);
        // Stops here on a failed load, since the next line reads through the pointer.
        ASSERT_NE(load.project, nullptr) << load.error.toStdString();
        EXPECT_EQ(load.project->title(), test.stored);
    }
}

TEST_F(BaselineSheetTest, NamesThatCannotBeOneFileNameAreRefused)
{
    // The last name holds a real tab character between "tab" and "here", as \t is an escape.
    for (const QString &typed : {QStringLiteral("a/b"), QStringLiteral(".."), QStringLiteral("."),
                                 QStringLiteral(".hidden"), QStringLiteral("a\\b"), QStringLiteral("tab\there")}) {
        const QStringList before = document->baselines(false);
        auto sheet = sheetFor(document);
        saveAs(*sheet, typed);
        EXPECT_EQ(document->baselines(false), before) << typed.toStdString();
        // isHidden asks for the label's own state. isVisible would also need the sheet to be on
        // screen, and this test does not show it.
        EXPECT_FALSE(sheet->labelProblem()->isHidden()) << typed.toStdString();
        // The refused text stays in the field, so it can be corrected.
        EXPECT_EQ(sheet->textFieldBaselineName()->text(), typed);
    }
}

// The sheet stores into the document of its own window, whichever document is current.
TEST_F(BaselineSheetTest, TwoWindowsKeepTheirOwnBaselines)
{
    MainWindowController *second = openUntitled();
    ASSERT_NE(second, nullptr);
    VLDocument *other = second->document();
    second->window()->show();
    // Brings the other window to the front before the sheet is made, so a sheet that went by the
    // active window would store into the wrong document.
    second->window()->activateWindow();
    QCoreApplication::processEvents();

    auto sheet = sheetFor(document);
    saveAs(*sheet, QStringLiteral("Mine"));
    EXPECT_TRUE(document->baselines(false).contains(QStringLiteral("Mine")));
    EXPECT_FALSE(other->baselines(false).contains(QStringLiteral("Mine")));
    EXPECT_TRUE(document->isDocumentEdited());
}

} // namespace
