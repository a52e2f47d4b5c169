#include "network/NetworkDiagramPrinting.h"
#include "print/PrintAccessories.h"
#include "print/PrintView.h"

#include "PrintFixture.h"
#include "app/ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

class PrintPanesTest : public shelltest::ShellTest
{
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        document = controller->document();
        // Saved: the window starts unedited.
        document->updateChangeCount(VLDocument::kChangeCleared);
    }
    void TearDown() override
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *dialog = qobject_cast<QDialog *>(widget))
                dialog->close();
        }
        flushDeletes();
        shelltest::ShellTest::TearDown();
    }
    QPrintDialog *openPrintDialog()
    {
        EXPECT_TRUE(controller->printAction()->isEnabled());
        controller->printAction()->trigger();
        return controller->window()->findChild<QPrintDialog *>();
    }
    PrintSettings *settings() const { return printtest::printSettings(document); }

    MainWindowController *controller = nullptr;
    VLDocument *document = nullptr;
};

TEST_F(PrintPanesTest, FilePrintIsEnabledWithADocumentAndNotWithout)
{
    EXPECT_EQ(controller->printAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_P));
    EXPECT_TRUE(controller->printAction()->isEnabled());
    EXPECT_TRUE(controller->printPreviewAction()->isEnabled());
    // The File menu holds both.
    bool inMenu = false;
    for (QAction *menu : controller->window()->menuBar()->actions()) {
        if (menu->menu() && menu->menu()->actions().contains(controller->printAction()))
            inMenu = menu->menu()->actions().contains(controller->printPreviewAction());
    }
    EXPECT_TRUE(inMenu);
    controller->setDocument(nullptr);
    EXPECT_FALSE(controller->printAction()->isEnabled());
    EXPECT_FALSE(controller->printPreviewAction()->isEnabled());
    // The network diagram prints itself, with a content pane of its own.
    controller->setDocument(document);
    controller->setViewMode(1);
    EXPECT_TRUE(controller->printAction()->isEnabled());
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_NE(dialog->findChild<NDPrintContentAccessoryController *>(), nullptr);
    EXPECT_EQ(dialog->findChild<PrintContentAccessoryController *>(), nullptr);
    dialog->reject();
    flushDeletes();
    controller->setViewMode(0);
    EXPECT_TRUE(controller->printAction()->isEnabled());
}

TEST_F(PrintPanesTest, TheDialogCarriesTheThreePanes)
{
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
    auto *content = dialog->findChild<PrintContentAccessoryController *>();
    auto *zones = dialog->findChild<PrintHeaderFooterAccessoryController *>();
    auto *margins = dialog->findChild<PageMarginsAccessoryController *>();
    ASSERT_TRUE(content && zones && margins);
    // The chart prints unless the pane says otherwise; the zones show the defaults.
    EXPECT_TRUE(content->radioButtonGantt()->isChecked());
    using Zone = PrintHeaderFooterAccessoryController::Zone;
    const int expected[] = {2, 0, 4, 0, 0, 3};
    for (int zone = 0; zone < 6; ++zone)
        EXPECT_EQ(zones->popUpButton(Zone(zone))->currentIndex(), expected[zone]) << zone;
    EXPECT_NEAR(margins->marge(PageMarginsAccessoryController::kTop), 0.01904999999994179, 1e-12);
    EXPECT_NEAR(margins->marge(PageMarginsAccessoryController::kLeft), 0.012699999999961194, 1e-12);
}

// Every pane writes through to the document on screen, which counts as edited; Cancel keeps what the
// panes wrote.
TEST_F(PrintPanesTest, PaneEditsReachTheDocumentAndMarkItEdited)
{
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    auto *zones = dialog->findChild<PrintHeaderFooterAccessoryController *>();
    auto *margins = dialog->findChild<PageMarginsAccessoryController *>();
    auto *content = dialog->findChild<PrintContentAccessoryController *>();
    ASSERT_TRUE(zones && margins && content);
    EXPECT_FALSE(document->isDocumentEdited());

    using Zone = PrintHeaderFooterAccessoryController::Zone;
    QComboBox *footerRight = zones->popUpButton(Zone::kFooterRight);
    footerRight->setCurrentIndex(6);
    emit footerRight->activated(6);
    const QList<PrintHeaderItem> pageCount = {PrintSettingsHeader::tagItem(PrintSettingsHeader::kPageCountIdentifier)};
    EXPECT_EQ(settings()->footer()->rights(), pageCount);
    EXPECT_EQ(zones->conteiner(Zone::kFooterRight), pageCount);
    EXPECT_TRUE(document->isDocumentEdited());

    // "None" empties the zone.
    QComboBox *headerLeft = zones->popUpButton(Zone::kHeaderLeft);
    headerLeft->setCurrentIndex(0);
    emit headerLeft->activated(0);
    EXPECT_TRUE(settings()->header()->lefts().isEmpty());

    margins->field(PageMarginsAccessoryController::kLeft)->setValue(0.02);
    EXPECT_NEAR(settings()->nsLeftMargin(), 56.692913386, 1e-6);

    content->scaleField()->setValue(50.0);
    EXPECT_DOUBLE_EQ(settings()->nsScalingFactor(), 0.5);

    dialog->reject();
    QApplication::processEvents();
    EXPECT_EQ(settings()->footer()->rights(), pageCount);
    EXPECT_NEAR(settings()->nsLeftMargin(), 56.692913386, 1e-6);
    EXPECT_DOUBLE_EQ(settings()->nsScalingFactor(), 0.5);
    EXPECT_TRUE(document->isDocumentEdited());
}

// Margins that leave no paper to print on are refused: the field shows the margin kept.
TEST_F(PrintPanesTest, MarginsLeavingNoPrintableAreaAreRefused)
{
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    auto *margins = dialog->findChild<PageMarginsAccessoryController *>();
    ASSERT_NE(margins, nullptr);
    const double paperWidth = margins->horizontalLimit();
    EXPECT_FALSE(margins->setMarge(PageMarginsAccessoryController::kLeft, paperWidth));
    EXPECT_FALSE(margins->setMarge(PageMarginsAccessoryController::kRight, std::numeric_limits<double>::quiet_NaN()));
    margins->field(PageMarginsAccessoryController::kRight)->setValue(paperWidth - 0.01);
    EXPECT_DOUBLE_EQ(settings()->nsLeftMargin(), 36.0);
    EXPECT_DOUBLE_EQ(settings()->nsRightMargin(), 36.0);
    EXPECT_NEAR(margins->field(PageMarginsAccessoryController::kRight)->value(), 36.0 / 2834.6456693, 1e-9);
    EXPECT_FALSE(document->isDocumentEdited());
    dialog->reject();
}

TEST_F(PrintPanesTest, PrintPreviewOpensOnTheWindow)
{
    controller->printPreviewAction()->trigger();
    auto *preview = controller->window()->findChild<QPrintPreviewDialog *>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowModality(), Qt::WindowModal);
    preview->reject();
}

} // namespace
