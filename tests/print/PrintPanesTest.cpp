#include "network/NetworkDiagramPrinting.h"
#include "print/DocumentPrinting.h"
#include "print/PrintAccessories.h"
#include "print/PrintPreview.h"
#include "print/PrintView.h"

#include "PrintFixture.h"
#include "PreviewFixture.h"
#include "app/ShellFixture.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QMessageBox>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>
#include <QDoubleSpinBox>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using printtest::openPreview;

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
        printtest::closeDialogs();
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
    // A window on a saved plan of `count` tasks.
    MainWindowController *openPlanWindow(int count)
    {
        auto plan = printtest::makePlan(count);
        const QString package = path(QStringLiteral("Plan.vpj"));
        EXPECT_TRUE(plan->saveToURL(package));
        return delegate->windowControllerForDocument(delegate->openDocument(package));
    }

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
    EXPECT_NEAR(margins->margin(PageMarginsAccessoryController::kTop), 0.01904999999994179, 1e-12);
    EXPECT_NEAR(margins->margin(PageMarginsAccessoryController::kLeft), 0.012699999999961194, 1e-12);
}

// Every pane writes through to the document on screen, which counts as edited while the dialog is
// open; Cancel puts back what the panes wrote, and the plan is as it was.
TEST_F(PrintPanesTest, PaneEditsReachTheDocumentAndCancelPutsThemBack)
{
    const QList<PrintHeaderItem> footerRightBefore = settings()->footer()->rights();
    const QList<PrintHeaderItem> headerLeftBefore = settings()->header()->lefts();
    const double leftBefore = settings()->nsLeftMargin();
    const double scaleBefore = settings()->nsScalingFactor();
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
    EXPECT_EQ(zones->container(Zone::kFooterRight), pageCount);
    EXPECT_TRUE(document->isDocumentEdited());
    EXPECT_TRUE(controller->window()->isWindowModified());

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
    EXPECT_EQ(settings()->footer()->rights(), footerRightBefore);
    EXPECT_EQ(settings()->header()->lefts(), headerLeftBefore);
    EXPECT_EQ(settings()->nsLeftMargin(), leftBefore);
    EXPECT_EQ(settings()->nsScalingFactor(), scaleBefore);
    EXPECT_FALSE(document->isDocumentEdited());
    EXPECT_FALSE(controller->window()->isWindowModified());
}

// Whether the plan counts as edited after a print dialog follows its settings: a setting changed and
// changed back, or any change cancelled, leaves it as it was; a change printed with is kept and saved
// with the plan, in the chart's dialog and the diagram's alike.
TEST_F(PrintPanesTest, PrintSettingsChangedBackOrCancelledLeaveThePlanUnedited)
{
    using Zone = PrintHeaderFooterAccessoryController::Zone;
    using Step = std::function<void(QPrintDialog *)>;
    const auto scaleKey = [](Qt::Key key) -> Step {
        return [key](QPrintDialog *dialog) {
            QDoubleSpinBox *field = dialog->findChild<PrintScaleAccessory *>()->scaleField();
            field->setFocus();
            QTest::keyClick(field, key);
        };
    };
    const auto headerCentreKey = [](Qt::Key key) -> Step {
        return [key](QPrintDialog *dialog) {
            QTest::keyClick(dialog->findChild<PrintHeaderFooterAccessoryController *>()->popUpButton(Zone::kHeaderCenter),
                            key);
        };
    };
    const Step leftMarginUp = [](QPrintDialog *dialog) {
        QDoubleSpinBox *field = dialog->findChild<PageMarginsAccessoryController *>()->field(PageMarginsAccessoryController::kLeft);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Up);
    };
    const struct
    {
        const char *what;
        QList<Step> steps;
        bool print;
        bool edited;
        // What the plan keeps: the scale and whether the header's centre prints the print time.
        double scale;
        bool printTime;
    } cases[] = {
        {"scale 100 to 101 to 100 %, Print", {scaleKey(Qt::Key_Up), scaleKey(Qt::Key_Down)}, true, false, 1.0, false},
        {"header centre None to Print time to None, Cancel",
         {headerCentreKey(Qt::Key_Down), headerCentreKey(Qt::Key_Up)}, false, false, 1.0, false},
        {"scale, header centre and left margin changed, Cancel",
         {scaleKey(Qt::Key_Up), headerCentreKey(Qt::Key_Down), leftMarginUp}, false, false, 1.0, false},
        {"scale 101 %, Print", {scaleKey(Qt::Key_Up)}, true, true, 1.01, false},
        {"header centre Print time, Print", {headerCentreKey(Qt::Key_Down)}, true, true, 1.0, true},
    };
    const QList<PrintHeaderItem> printTime{PrintSettingsHeader::tagItem(PrintSettingsHeader::kPrintTimeIdentifier)};
    const double leftMargin = settings()->nsLeftMargin();
    int printed = 0;
    for (qint64 mode : {0, 1}) {
        controller->setViewMode(mode);
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(mode == 0 ? "chart: " : "diagram: ") + c.what);
            ASSERT_TRUE(settings()->header()->centers().isEmpty());
            document->updateChangeCount(VLDocument::kChangeCleared);
            QPrintDialog *dialog = openPrintDialog();
            ASSERT_NE(dialog, nullptr);
            for (const Step &step : c.steps)
                step(dialog);
            if (c.print)
                EXPECT_TRUE(printtest::printToFile(dialog, path(QStringLiteral("printed-%1.pdf").arg(++printed))));
            else
                dialog->reject();
            flushDeletes();
            EXPECT_EQ(document->isDocumentEdited(), c.edited);
            EXPECT_EQ(controller->window()->isWindowModified(), c.edited);
            EXPECT_DOUBLE_EQ(settings()->nsScalingFactor(), c.scale);
            EXPECT_EQ(settings()->header()->centers(), c.printTime ? printTime : QList<PrintHeaderItem>());
            EXPECT_EQ(settings()->nsLeftMargin(), leftMargin);
            // The next case begins from the settings the plan was saved with.
            settings()->setNsScalingFactor(1.0);
            settings()->header()->setCenters({});
        }
    }
}

// Margins that leave no paper to print on are refused: the field shows the margin kept.
TEST_F(PrintPanesTest, MarginsLeavingNoPrintableAreaAreRefused)
{
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    auto *margins = dialog->findChild<PageMarginsAccessoryController *>();
    ASSERT_NE(margins, nullptr);
    const double paperWidth = margins->horizontalLimit();
    EXPECT_FALSE(margins->setMargin(PageMarginsAccessoryController::kLeft, paperWidth));
    EXPECT_FALSE(margins->setMargin(PageMarginsAccessoryController::kRight, std::numeric_limits<double>::quiet_NaN()));
    margins->field(PageMarginsAccessoryController::kRight)->setValue(paperWidth - 0.01);
    EXPECT_DOUBLE_EQ(settings()->nsLeftMargin(), 36.0);
    EXPECT_DOUBLE_EQ(settings()->nsRightMargin(), 36.0);
    EXPECT_NEAR(margins->field(PageMarginsAccessoryController::kRight)->value(), 36.0 / 2834.6456693, 1e-9);
    EXPECT_FALSE(document->isDocumentEdited());
    dialog->reject();
}

// The preview of hundreds of pages draws the pages in view when they come into view, and keeps only a
// few drawn: going through many pages leaves its memory where a few screens put it.
TEST_F(PrintPanesTest, PreviewDrawsOnlyThePagesInViewOnDemand)
{
    MainWindowController *window = openPlanWindow(1000);
    ASSERT_NE(window, nullptr);
    PrintPreviewDialog *preview = openPreview(window);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->windowModality(), Qt::WindowModal);
    PrintPreviewPages *pages = preview->pages();
    const qint64 count = PrintJob(window->document(), PrintView::kChart).view()->knowsPageRange();
    ASSERT_GT(count, 300);
    EXPECT_EQ(pages->pageCount(), count);
    EXPECT_GE(pages->pagesDrawn(), 1);
    EXPECT_LE(pages->pagesDrawn(), 3);
    EXPECT_EQ(preview->pageLabel()->text(), QStringLiteral("Page 1 of %1").arg(QLocale().toString(count)));

    pages->showPage(count);
    pages->viewport()->grab();
    EXPECT_EQ(pages->currentPage(), count);
    EXPECT_EQ(preview->pageLabel()->text(),
              QStringLiteral("Page %1 of %1").arg(QLocale().toString(count)));
    EXPECT_LE(pages->pagesDrawn(), 6);

    for (qint64 page = 1; page <= 120; page += 3) {
        pages->showPage(page);
        pages->viewport()->grab();
    }
    EXPECT_GE(pages->pagesDrawn(), 40);
    EXPECT_LE(pages->keptBytes(), 128ll * 1024 * 1024);
    preview->reject();
}

// The panes stand beside the pages, and what the Content pane chooses is what the pages show.
TEST_F(PrintPanesTest, PreviewShowsTheContentChosenInItsPanes)
{
    MainWindowController *window = openPlanWindow(120);
    ASSERT_NE(window, nullptr);
    PrintPreviewDialog *preview = openPreview(window);
    ASSERT_NE(preview, nullptr);
    auto *content = preview->findChild<PrintContentAccessoryController *>();
    ASSERT_NE(content, nullptr);
    EXPECT_NE(preview->findChild<PrintHeaderFooterAccessoryController *>(), nullptr);
    EXPECT_NE(preview->findChild<PageMarginsAccessoryController *>(), nullptr);
    EXPECT_EQ(preview->panes()->count(), 3);

    const struct
    {
        QRadioButton *button;
        quint64 type;
    } cases[] = {{content->radioButtonOutline(), PrintView::kOutline},
                 {content->radioButtonGanttOutline(), PrintView::kChartAndOutline},
                 {content->radioButtonGantt(), PrintView::kChart}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.type);
        c.button->click();
        QCoreApplication::processEvents();
        preview->pages()->viewport()->grab();
        PrintJob alone(window->document(), c.type);
        EXPECT_EQ(preview->pages()->pageCount(), alone.view()->knowsPageRange());
        // The first page drawn for the preview is the first page of that content.
        const double zoom = preview->pages()->zoom() * preview->pages()->devicePixelRatioF();
        const QImage shown = DocumentPrinting::renderPage(*content->printView(), 1, zoom);
        const QImage expected = DocumentPrinting::renderPage(*alone.view(), 1, zoom);
        EXPECT_EQ(shown, expected);
    }
    // A smaller scale in the pane: fewer pages at once.
    const qint64 before = preview->pages()->pageCount();
    content->scaleField()->setValue(25.0);
    QCoreApplication::processEvents();
    EXPECT_LT(preview->pages()->pageCount(), before);
    preview->reject();
}

} // namespace

namespace {

class PrintTimeChecksTest : public PrintPanesTest
{
protected:
    // The dialog's printer writes a PDF file, as "Print to File" does.
    QString printToFile(QPrintDialog *dialog, const QString &name)
    {
        const QString file = path(name);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(file);
        return file;
    }
    QMessageBox *refusal() const { return controller->window()->findChild<QMessageBox *>(QStringLiteral("printRefusedAlert")); }
};

// What the tab holding the pane shows: "&&" shows one "&", a lone "&" marks the next letter and is
// not shown.
QString shownTabText(QWidget *pane)
{
    QTabWidget *tabs = nullptr;
    for (QWidget *up = pane ? pane->parentWidget() : nullptr; up && !tabs; up = up->parentWidget())
        tabs = qobject_cast<QTabWidget *>(up);
    if (!tabs)
        return QStringLiteral("(no tab)");
    const QString written = tabs->tabText(tabs->indexOf(pane));
    QString shown;
    for (qsizetype i = 0; i < written.size(); ++i) {
        if (written[i] == QLatin1Char('&') && i + 1 < written.size())
            ++i;
        shown += written[i];
    }
    return shown;
}

// The tab shows "Header & Footer", in the print dialog and in the preview alike: its "&" is no
// shortcut mark, and no second "&" shows.
TEST_F(PrintPanesTest, TheHeaderAndFooterTabReadsAsWritten)
{
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(shownTabText(dialog->findChild<PrintHeaderFooterAccessoryController *>()),
              QStringLiteral("Header & Footer"));
    dialog->reject();
    flushDeletes();

    controller->printPreviewAction()->trigger();
    auto *preview = controller->window()->findChild<PrintPreviewDialog *>();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(shownTabText(preview->findChild<PrintHeaderFooterAccessoryController *>()),
              QStringLiteral("Header & Footer"));
    preview->reject();
}

// Return in the preview's scale field takes the scale; the preview stays open and nothing prints.
TEST_F(PrintPanesTest, ReturnInThePreviewsScaleFieldTakesTheScaleOnly)
{
    MainWindowController *window = openPlanWindow(40);
    ASSERT_NE(window, nullptr);
    PrintPreviewDialog *preview = openPreview(window);
    ASSERT_NE(preview, nullptr);
    auto *content = preview->findChild<PrintContentAccessoryController *>();
    ASSERT_NE(content, nullptr);
    QDoubleSpinBox *scale = content->scaleField();
    preview->panes()->setCurrentWidget(content);
    preview->activateWindow();
    scale->setFocus();
    scale->selectAll();
    QTest::keyClicks(scale, QStringLiteral("50"));
    QTest::keyClick(scale, Qt::Key_Return);
    QCoreApplication::processEvents();
    flushDeletes();
    EXPECT_TRUE(preview->isVisible());
    EXPECT_EQ(window->window()->findChild<QPrintDialog *>(), nullptr);
    EXPECT_DOUBLE_EQ(scale->value(), 50.0);
    preview->reject();
}

// Margins accepted on upright paper leave no room once the printer turns the paper: nothing is
// printed, and the window says why.
TEST_F(PrintTimeChecksTest, MarginsAreCheckedAgainstThePaperAsItLiesWhenPrinting)
{
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    auto *margins = dialog->findChild<PageMarginsAccessoryController *>();
    ASSERT_NE(margins, nullptr);
    ASSERT_EQ(dialog->printer()->pageLayout().orientation(), QPageLayout::Portrait);
    margins->field(PageMarginsAccessoryController::kTop)->setValue(0.195);
    ASSERT_NEAR(settings()->nsTopMargin(), 0.195 * PageMarginsAccessoryController::kPointsPerMetre, 1e-6);
    // The printer's own properties turn the paper.
    dialog->printer()->setPageOrientation(QPageLayout::Landscape);
    const QString file = printToFile(dialog, QStringLiteral("Turned.pdf"));
    dialog->done(QDialog::Accepted);
    flushDeletes();
    EXPECT_FALSE(QFileInfo::exists(file));
    QMessageBox *alert = refusal();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->isVisible());
    EXPECT_TRUE(alert->informativeText().contains(QStringLiteral("margins"))) << alert->informativeText().toStdString();
}

// Margins typed in the printer's own page set-up are the print's margins, written through to the
// document like the pane's; margins there that leave no room are refused.
TEST_F(PrintTimeChecksTest, MarginsTypedInThePrintersSetUpAreTaken)
{
    const struct
    {
        const char *name;
        QMarginsF typed;
        bool printed;
    } cases[] = {
        {"Typed.pdf", QMarginsF(20.0, 30.0, 40.0, 50.0), true},
        {"NoRoom.pdf", QMarginsF(20.0, 400.0, 40.0, 430.0), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QPrintDialog *dialog = openPrintDialog();
        ASSERT_NE(dialog, nullptr);
        // The printer's set-up shows the print's margins.
        ASSERT_EQ(dialog->printer()->pageLayout().margins(QPageLayout::Point),
                  QMarginsF(settings()->nsLeftMargin(), settings()->nsTopMargin(), settings()->nsRightMargin(),
                            settings()->nsBottomMargin()));
        dialog->printer()->setPageMargins(c.typed, QPageLayout::Point);
        const QString file = printToFile(dialog, QString::fromUtf8(c.name));
        dialog->done(QDialog::Accepted);
        flushDeletes();
        EXPECT_EQ(QFileInfo::exists(file), c.printed);
        EXPECT_EQ(refusal() != nullptr, !c.printed);
        if (QMessageBox *alert = refusal())
            alert->close();
        flushDeletes();
    }
    // The first set was taken, the second left it as it was.
    EXPECT_DOUBLE_EQ(settings()->nsLeftMargin(), 20.0);
    EXPECT_DOUBLE_EQ(settings()->nsTopMargin(), 30.0);
    EXPECT_DOUBLE_EQ(settings()->nsRightMargin(), 40.0);
    EXPECT_DOUBLE_EQ(settings()->nsBottomMargin(), 50.0);
    EXPECT_TRUE(document->isDocumentEdited());
    // The next print shows them in its pane.
    QPrintDialog *next = openPrintDialog();
    ASSERT_NE(next, nullptr);
    auto *margins = next->findChild<PageMarginsAccessoryController *>();
    ASSERT_NE(margins, nullptr);
    EXPECT_NEAR(margins->margin(PageMarginsAccessoryController::kLeft) * PageMarginsAccessoryController::kPointsPerMetre,
                20.0, 1e-9);
    next->reject();
}

// The page range offered follows the page count as the Content pane changes the scale, and a range
// beyond the count prints nothing.
TEST_F(PrintTimeChecksTest, ThePageRangeFollowsThePageCount)
{
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    auto *content = dialog->findChild<PrintContentAccessoryController *>();
    ASSERT_NE(content, nullptr);
    auto *to = dialog->findChild<QSpinBox *>(QStringLiteral("to"));
    ASSERT_NE(to, nullptr);
    content->scaleField()->setValue(1000.0);
    const int many = dialog->maxPage();
    ASSERT_GT(many, 1);
    EXPECT_EQ(many, content->widthField()->value() * content->heightField()->value());
    EXPECT_EQ(to->maximum(), many);
    content->scaleField()->setValue(100.0);
    const int few = dialog->maxPage();
    EXPECT_LT(few, many);
    EXPECT_EQ(to->maximum(), few);

    // A range typed before the count went down.
    dialog->printer()->setPrintRange(QPrinter::PageRange);
    dialog->printer()->setFromTo(few + 1, few + 3);
    const QString file = printToFile(dialog, QStringLiteral("Beyond.pdf"));
    dialog->done(QDialog::Accepted);
    flushDeletes();
    EXPECT_FALSE(QFileInfo::exists(file));
    QMessageBox *alert = refusal();
    ASSERT_NE(alert, nullptr);
    EXPECT_TRUE(alert->informativeText().contains(QString::number(few + 1))) << alert->informativeText().toStdString();
}

} // namespace

namespace {

// The printer's own Properties show the print's margins; one typed there is taken, the others stay.
TEST_F(PrintTimeChecksTest, TheMarginsOfThePrintersPropertiesAreThePrintsMargins)
{
    QPrintDialog *dialog = openPrintDialog();
    ASSERT_NE(dialog, nullptr);
    auto *properties = dialog->findChild<QPushButton *>(QStringLiteral("properties"));
    auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
    ASSERT_TRUE(properties && name);
    const QString file = path(QStringLiteral("Properties.pdf"));
    name->setText(file);
    double shownTop = -1.0;
    QString unit;
    QTimer::singleShot(0, [&shownTop, &unit] {
        QWidget *sheet = QApplication::activeModalWidget();
        auto *top = sheet ? sheet->findChild<QDoubleSpinBox *>(QStringLiteral("topMargin")) : nullptr;
        auto *units = sheet ? sheet->findChild<QComboBox *>(QStringLiteral("unitCombo")) : nullptr;
        if (top && units) {
            unit = units->currentText();
            shownTop = top->value();
            top->setValue(30.0);
        }
        if (auto *asDialog = qobject_cast<QDialog *>(sheet))
            asDialog->accept();
    });
    properties->click();
    ASSERT_TRUE(unit.contains(QStringLiteral("mm"))) << unit.toStdString();
    EXPECT_NEAR(shownTop, 19.05, 0.01); // 54 points

    dialog->accept(); // the dialog's own Print
    flushDeletes();
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_EQ(refusal(), nullptr);
    EXPECT_NEAR(settings()->nsTopMargin(), 30.0 / 25.4 * 72.0, 0.1);
    EXPECT_NEAR(settings()->nsLeftMargin(), 36.0, 0.1);
    EXPECT_NEAR(settings()->nsBottomMargin(), 54.0, 0.1);
}

} // namespace
