// Every control of the chart's and the diagram's print dialogs, changed through its own widget as a
// person does; and the orientation chosen in a preview, which the next print and export keep.
#include "network/NetworkDiagramPrinting.h"
#include "print/DocumentPrinting.h"
#include "print/PrintAccessories.h"
#include "print/PrintPreview.h"
#include "print/PrintView.h"

#include "PrintFixture.h"
#include "PreviewFixture.h"
#include "app/ShellFixture.h"
#include "app/exchange/ExportDialog.h"
#include "app/exchange/ExportFormats.h"
#include "app/menus/FileMenu.h"
#include "table/OutlineViewHideableOutline.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using printtest::openPreview;

namespace {

// A click on a spin box's up or down arrow.
void clickArrow(QAbstractSpinBox *box, bool up)
{
    QStyleOptionSpinBox option;
    option.initFrom(box);
    option.frame = box->hasFrame();
    option.buttonSymbols = box->buttonSymbols();
    option.subControls = QStyle::SC_SpinBoxFrame | QStyle::SC_SpinBoxEditField | QStyle::SC_SpinBoxUp
        | QStyle::SC_SpinBoxDown;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect arrow =
        box->style()->subControlRect(QStyle::CC_SpinBox, &option, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, box);
    ASSERT_FALSE(arrow.isEmpty());
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, arrow.center());
}

// Brings the tab holding the pane to the front, as a person does before using its controls.
void showTabOf(QWidget *pane)
{
    for (QWidget *up = pane->parentWidget(); up; up = up->parentWidget()) {
        if (auto *tabs = qobject_cast<QTabWidget *>(up)) {
            tabs->setCurrentWidget(pane);
            break;
        }
    }
}

// The page size pdfinfo reads from a PDF, in points; empty when the tool is missing.
QSizeF pdfPageSize(const QString &path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        return {};
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(60000);
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (!line.startsWith(QLatin1String("Page size:")))
            continue;
        const QStringList words = line.mid(10).simplified().split(QLatin1Char(' '));
        if (words.size() >= 3)
            return QSizeF(words.at(0).toDouble(), words.at(2).toDouble());
    }
    return {};
}

class PrintDialogControlsTest : public shelltest::ShellTest
{
protected:
    void TearDown() override
    {
        printtest::closeDialogs();
        flushDeletes();
        shelltest::ShellTest::TearDown();
    }
    // A window on a saved plan of `count` tasks, in the chart (0) or the diagram (1).
    MainWindowController *openPlanWindow(int count, qint64 viewMode = 0)
    {
        auto plan = printtest::makePlan(count);
        const QString package = path(QStringLiteral("Plan.vpj"));
        EXPECT_TRUE(plan->saveToURL(package));
        MainWindowController *window = delegate->windowControllerForDocument(delegate->openDocument(package));
        if (window)
            window->setViewMode(viewMode);
        return window;
    }
    static QPrintDialog *openPrintDialog(MainWindowController *window)
    {
        window->printAction()->trigger();
        auto *dialog = window->window()->findChild<QPrintDialog *>();
        if (dialog) {
            dialog->resize(900, 700);
            QCoreApplication::processEvents();
        }
        return dialog;
    }
};

using Zone = PrintHeaderFooterAccessoryController::Zone;
using Side = PageMarginsAccessoryController::Side;

double marginOf(const PrintSettings *settings, Side side)
{
    switch (side) {
    case PageMarginsAccessoryController::kTop:
        return settings->nsTopMargin();
    case PageMarginsAccessoryController::kBottom:
        return settings->nsBottomMargin();
    case PageMarginsAccessoryController::kLeft:
        return settings->nsLeftMargin();
    case PageMarginsAccessoryController::kRight:
        return settings->nsRightMargin();
    }
    return 0.0;
}

const QList<PrintHeaderItem> &zoneOf(const PrintSettings *settings, Zone zone)
{
    const PrintSettingsHeader &band = zone < 3 ? *settings->header() : *settings->footer();
    return zone % 3 == 0 ? band.lefts() : zone % 3 == 1 ? band.centers() : band.rights();
}

// What a control is and what the document holds once a person changed it.
struct Control
{
    const char *name;
    bool chartOnly;
    // Whether the document keeps the value (the content printed is the print's own).
    bool kept;
    // Changes the control through its widget; answers a check of what the document took.
    std::function<std::function<void()>(QPrintDialog *, PrintSettings *)> change;
};

std::function<std::function<void()>(QPrintDialog *, PrintSettings *)> scaleArrow(bool up)
{
    return [up](QPrintDialog *dialog, PrintSettings *settings) -> std::function<void()> {
        auto *content = dialog->findChild<PrintScaleAccessory *>();
        showTabOf(content);
        const double before = settings->nsScalingFactor();
        clickArrow(content->scaleField(), up);
        return [=] {
            EXPECT_NEAR(settings->nsScalingFactor(), before + (up ? 0.01 : -0.01), 1e-9);
            EXPECT_NEAR(content->scaleField()->value(), settings->nsScalingFactor() * 100.0, 1e-6);
        };
    };
}

std::function<std::function<void()>(QPrintDialog *, PrintSettings *)> pagesArrow(bool across)
{
    return [across](QPrintDialog *dialog, PrintSettings *settings) -> std::function<void()> {
        auto *content = dialog->findChild<PrintScaleAccessory *>();
        showTabOf(content);
        QSpinBox *field = across ? content->widthField() : content->heightField();
        const int before = field->value();
        const double scale = settings->nsScalingFactor();
        clickArrow(field, true);
        // The scale that gives one page more.
        return [=] {
            EXPECT_EQ(field->value(), before + 1);
            EXPECT_GT(settings->nsScalingFactor(), scale);
        };
    };
}

std::function<std::function<void()>(QPrintDialog *, PrintSettings *)> marginArrow(Side side)
{
    return [side](QPrintDialog *dialog, PrintSettings *settings) -> std::function<void()> {
        auto *margins = dialog->findChild<PageMarginsAccessoryController *>();
        showTabOf(margins);
        const double before = marginOf(settings, side);
        clickArrow(margins->field(side), true);
        return [=] {
            EXPECT_NEAR(marginOf(settings, side),
                        before + margins->field(side)->singleStep() * PageMarginsAccessoryController::kPointsPerMetre, 1e-6);
        };
    };
}

std::function<std::function<void()>(QPrintDialog *, PrintSettings *)> zoneKey(Zone zone)
{
    return [zone](QPrintDialog *dialog, PrintSettings *settings) -> std::function<void()> {
        auto *zones = dialog->findChild<PrintHeaderFooterAccessoryController *>();
        showTabOf(zones);
        QComboBox *popUp = zones->popUpButton(zone);
        const int before = popUp->currentIndex();
        QTest::keyClick(popUp, Qt::Key_Down);
        return [=] {
            ASSERT_EQ(popUp->currentIndex(), before + 1);
            const QList<PrintHeaderItem> expected{
                PrintSettingsHeader::tagItem(zones->arrayLabel().at(before + 1).key)};
            EXPECT_EQ(zoneOf(settings, zone), expected);
        };
    };
}

std::function<std::function<void()>(QPrintDialog *, PrintSettings *)> contentChoice(QRadioButton *(
    PrintContentAccessoryController::*button)() const, quint64 type)
{
    return [button, type](QPrintDialog *dialog, PrintSettings *) -> std::function<void()> {
        auto *content = dialog->findChild<PrintContentAccessoryController *>();
        showTabOf(content);
        QRadioButton *radio = (content->*button)();
        // On the round mark, which the button takes clicks on.
        QTest::mouseClick(radio, Qt::LeftButton, Qt::NoModifier, QPoint(8, radio->height() / 2));
        return [=] {
            EXPECT_EQ(content->printView()->printContentType(), type);
            EXPECT_TRUE((content->*button)()->isChecked());
        };
    };
}

// Each control in turn, in the chart's and the diagram's dialog: the value is taken and written
// through to the document, and the Content pane's page counts and the dialog's page range follow it.
TEST_F(PrintDialogControlsTest, EveryControlOfBothPrintDialogsTakesItsValue)
{
    const Control controls[] = {
        {"scale up", false, true, scaleArrow(true)},
        {"scale down", false, true, scaleArrow(false)},
        {"pages across", false, true, pagesArrow(true)},
        {"pages down", false, true, pagesArrow(false)},
        {"top margin", false, true, marginArrow(PageMarginsAccessoryController::kTop)},
        {"bottom margin", false, true, marginArrow(PageMarginsAccessoryController::kBottom)},
        {"left margin", false, true, marginArrow(PageMarginsAccessoryController::kLeft)},
        {"right margin", false, true, marginArrow(PageMarginsAccessoryController::kRight)},
        {"header left", false, true, zoneKey(Zone::kHeaderLeft)},
        {"header centre", false, true, zoneKey(Zone::kHeaderCenter)},
        {"header right", false, true, zoneKey(Zone::kHeaderRight)},
        {"footer left", false, true, zoneKey(Zone::kFooterLeft)},
        {"footer centre", false, true, zoneKey(Zone::kFooterCenter)},
        {"footer right", false, true, zoneKey(Zone::kFooterRight)},
        {"outline only", true, false, contentChoice(&PrintContentAccessoryController::radioButtonOutline, PrintView::kOutline)},
        {"chart and outline", true, false,
         contentChoice(&PrintContentAccessoryController::radioButtonGanttOutline, PrintView::kChartAndOutline)},
        {"chart only", true, false, contentChoice(&PrintContentAccessoryController::radioButtonGantt, PrintView::kChart)},
    };
    MainWindowController *window = openPlanWindow(60);
    ASSERT_NE(window, nullptr);
    VLDocument *document = window->document();
    PrintSettings *settings = printtest::printSettings(document);
    int printed = 0;
    for (qint64 mode : {0, 1}) {
        window->setViewMode(mode);
        for (const Control &control : controls) {
            if (control.chartOnly && mode == 1)
                continue;
            SCOPED_TRACE(std::string(mode == 0 ? "chart: " : "diagram: ") + control.name);
            QPrintDialog *dialog = openPrintDialog(window);
            ASSERT_NE(dialog, nullptr);
            auto *content = dialog->findChild<PrintScaleAccessory *>();
            ASSERT_NE(content, nullptr);
            // Pages enough that every change shows in the counts.
            content->scaleField()->setValue(150.0);
            document->updateChangeCount(VLDocument::kChangeCleared);
            const std::function<void()> took = control.change(dialog, settings);
            QCoreApplication::processEvents();
            took();
            EXPECT_EQ(document->isDocumentEdited(), control.kept);
            // The Content pane shows the pages the print has, and the page range offers them all.
            const int across = content->widthField()->value();
            const int down = content->heightField()->value();
            EXPECT_EQ(content->totalField()->text(), QString::number(across * down));
            EXPECT_EQ(dialog->maxPage(), across * down);
            auto *to = dialog->findChild<QSpinBox *>(QStringLiteral("to"));
            ASSERT_NE(to, nullptr);
            EXPECT_EQ(to->maximum(), across * down);
            if (!control.kept) {
                dialog->reject();
                flushDeletes();
                continue;
            }
            // Printed with: the document keeps the value.
            ASSERT_TRUE(printtest::printToFile(dialog, path(QStringLiteral("control-%1.pdf").arg(++printed))));
            flushDeletes();
            // A fresh print of the document lays out the same pages.
            QPrintDialog *next = openPrintDialog(window);
            ASSERT_NE(next, nullptr);
            EXPECT_EQ(next->maxPage(), across * down);
            next->reject();
            flushDeletes();
        }
    }
}

// Landscape chosen in the preview turns the pages at once, and the document keeps it: the Content
// pane counts the turned pages, and the next print and the PDF export lie the same way.
TEST_F(PrintDialogControlsTest, TheOrientationChosenInThePreviewHoldsInPrintAndExport)
{
    MainWindowController *window = openPlanWindow(60);
    ASSERT_NE(window, nullptr);
    VLDocument *document = window->document();
    document->updateChangeCount(VLDocument::kChangeCleared);
    PrintPreviewDialog *preview = openPreview(window);
    ASSERT_NE(preview, nullptr);
    auto *content = preview->findChild<PrintContentAccessoryController *>();
    ASSERT_NE(content, nullptr);
    content->radioButtonGanttOutline()->click();
    QCoreApplication::processEvents();
    const qint64 upright = preview->pages()->pageCount();

    preview->orientationBox()->setCurrentIndex(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(printtest::printSettings(document)->nsOrientation(), 1);
    EXPECT_TRUE(document->isDocumentEdited());
    // The pane and the pages shown are those of the turned paper.
    PrintJob turned(document, PrintView::kChartAndOutline);
    ASSERT_EQ(turned.view()->printInfo().orientation, 1);
    const qint64 pages = turned.view()->knowsPageRange();
    EXPECT_EQ(content->widthField()->value(), turned.view()->columns());
    EXPECT_EQ(content->heightField()->value(), turned.view()->rows());
    EXPECT_NE(pages, upright);
    EXPECT_EQ(content->totalField()->text(), QString::number(pages));
    EXPECT_EQ(preview->pages()->pageCount(), pages);
    preview->reject();
    flushDeletes();

    QPrintDialog *dialog = openPrintDialog(window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->printer()->pageLayout().orientation(), QPageLayout::Landscape);
    dialog->reject();
    flushDeletes();

    const QString file = path(QStringLiteral("Turned.pdf"));
    panels->exportAnswers.push_back({file, ExportFormats::PDF, ExportFormats::ChartAndOutline});
    window->fileMenu()->itemExport()->trigger();
    flushDeletes();
    ASSERT_TRUE(QFileInfo::exists(file));
    const QSizeF sheet = pdfPageSize(file);
    if (sheet.isEmpty())
        GTEST_SKIP() << "pdfinfo is not installed";
    const QSizeF paper = PrintInfo::shared().portraitPaperSize;
    EXPECT_NEAR(sheet.width(), paper.height(), 1.0);
    EXPECT_NEAR(sheet.height(), paper.width(), 1.0);
    EXPECT_EQ(printtest::pdfPages(file), pages);
}

// The outline's captions are all in the exported PDF of the chart and outline, the columns on the
// right too, as the preview shows them.
TEST_F(PrintDialogControlsTest, TheExportedChartAndOutlineCarriesEveryColumnCaption)
{
    MainWindowController *window = openPlanWindow(20);
    ASSERT_NE(window, nullptr);
    // The columns shown through the outline's column menu, as a person does.
    auto *outline = window->window()->findChild<OutlineViewHideableOutline *>();
    ASSERT_NE(outline, nullptr);
    for (const char *column : {"start", "end", "totalTaskCost", "assigned", "prerequisite"})
        outline->setColumnShown(QString::fromLatin1(column), true);
    const QString file = path(QStringLiteral("Captions.pdf"));
    panels->exportAnswers.push_back({file, ExportFormats::PDF, ExportFormats::ChartAndOutline});
    window->fileMenu()->itemExport()->trigger();
    flushDeletes();
    ASSERT_TRUE(QFileInfo::exists(file));
    const QString text = printtest::pdfText(file);
    if (text.isEmpty())
        GTEST_SKIP() << "pdftotext is not installed";
    for (const char *caption : {"Title", "Start Date", "End Date", "Total Task Cost", "Resources", "Predecessors"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(caption))) << caption << "\n" << text.left(2000).toStdString();
}

} // namespace
