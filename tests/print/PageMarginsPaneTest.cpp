// The Page Margins tab of the chart's print dialog as a person meets it: steps that come back to
// where they began leave the plan unedited, the margins read with at most two decimals, and the
// dialog opens wide enough to show the tab whole.
#include "print/PrintAccessories.h"
#include "print/PrintView.h"

#include "PrintFixture.h"
#include "PreviewFixture.h"
#include "app/ShellFixture.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using Side = PageMarginsAccessoryController::Side;

class PageMarginsPaneTest : public shelltest::ShellTest
{
protected:
    void SetUp() override
    {
        shelltest::ShellTest::SetUp();
        auto plan = printtest::makePlan(12);
        ASSERT_TRUE(plan->saveToURL(path(QStringLiteral("Plan.vpj"))));
        window = delegate->windowControllerForDocument(delegate->openDocument(path(QStringLiteral("Plan.vpj"))));
        ASSERT_NE(window, nullptr);
        window->window()->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        printtest::closeDialogs();
        flushDeletes();
        QLocale::setDefault(m_locale);
        shelltest::ShellTest::TearDown();
    }
    // The dialog as File ▸ Print opens it, its Page Margins tab brought to the front.
    QPrintDialog *openPrintDialog()
    {
        window->printAction()->trigger();
        dialog = window->window()->findChild<QPrintDialog *>();
        margins = dialog ? dialog->findChild<PageMarginsAccessoryController *>() : nullptr;
        if (QTabWidget *tabs = tabsOf(margins))
            tabs->setCurrentWidget(margins);
        QCoreApplication::processEvents();
        return margins ? dialog : nullptr;
    }
    static QTabWidget *tabsOf(QWidget *pane)
    {
        for (QWidget *up = pane ? pane->parentWidget() : nullptr; up; up = up->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(up))
                return tabs;
        }
        return nullptr;
    }
    // A step of the field's arrows by the keyboard, as a person gives it in the field.
    void step(Side side, int steps)
    {
        QDoubleSpinBox *field = margins->field(side);
        field->setFocus();
        for (int i = 0; i < std::abs(steps); ++i)
            QTest::keyClick(field, steps > 0 ? Qt::Key_Up : Qt::Key_Down);
    }
    VLDocument *document() const { return window->document(); }
    PrintSettings *settings() const { return printtest::printSettings(document()); }

    MainWindowController *window = nullptr;
    QPrintDialog *dialog = nullptr;
    PageMarginsAccessoryController *margins = nullptr;
    QLocale m_locale;
};

// The plan counts as edited after the dialog exactly when it printed with a margin other than it
// began with: Cancel puts every margin back.
TEST_F(PageMarginsPaneTest, StepsThatEndWhereTheyBeganLeaveThePlanUnedited)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    const struct
    {
        const char *what;
        QList<std::pair<Side, int>> steps;
        bool print;
        bool edited;
    } cases[] = {
        {"top up and down, Cancel", {{Side::kTop, 1}, {Side::kTop, -1}}, false, false},
        {"every side up twice and down twice, Cancel",
         {{Side::kTop, 2}, {Side::kBottom, 2}, {Side::kLeft, 2}, {Side::kRight, 2}, {Side::kTop, -2},
          {Side::kBottom, -2}, {Side::kLeft, -2}, {Side::kRight, -2}},
         false, false},
        {"left up, Cancel", {{Side::kLeft, 1}}, false, false},
        {"right up and down, Print", {{Side::kRight, 1}, {Side::kRight, -1}}, true, false},
        {"bottom up twice, Print", {{Side::kBottom, 2}}, true, true},
    };
    int printed = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        document()->updateChangeCount(VLDocument::kChangeCleared);
        const double before[] = {settings()->nsTopMargin(), settings()->nsBottomMargin(), settings()->nsLeftMargin(),
                                 settings()->nsRightMargin()};
        ASSERT_NE(openPrintDialog(), nullptr);
        for (const auto &[side, count] : c.steps)
            step(side, count);
        QString file;
        if (c.print) {
            file = path(QStringLiteral("printed-%1.pdf").arg(++printed));
            // Print to File, as the dialog's own field names it.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("filename"));
            ASSERT_NE(name, nullptr);
            name->setText(file);
            dialog->accept();
        } else {
            dialog->reject();
        }
        flushDeletes();
        for (int i = 0; i < 200 && c.print && !QFileInfo::exists(file); ++i)
            QTest::qWait(20);
        EXPECT_TRUE(!c.print || QFileInfo::exists(file));
        EXPECT_EQ(document()->isDocumentEdited(), c.edited);
        const double after[] = {settings()->nsTopMargin(), settings()->nsBottomMargin(), settings()->nsLeftMargin(),
                                settings()->nsRightMargin()};
        for (int side = 0; side < 4 && !c.edited; ++side)
            EXPECT_EQ(after[side], before[side]) << "side " << side;
        // The next case begins from the margins the plan was saved with.
        if (c.edited) {
            settings()->setNsTopMargin(54.0);
            settings()->setNsBottomMargin(54.0);
            settings()->setNsLeftMargin(36.0);
            settings()->setNsRightMargin(36.0);
        }
    }
}

TEST_F(PageMarginsPaneTest, MarginsReadWithAtMostTwoDecimals)
{
    const struct
    {
        const char *locale;
        // Top, bottom, left and right as the plan's defaults show.
        const char *shown[4];
    } cases[] = {
        {"de_DE", {"1,91 cm", "1,91 cm", "1,27 cm", "1,27 cm"}},
        {"C", {"1.91 cm", "1.91 cm", "1.27 cm", "1.27 cm"}},
        {"en_US", {"0.75 in", "0.75 in", "0.5 in", "0.5 in"}},
    };
    const QRegularExpression twoDecimals(QStringLiteral("^\\d+([.,]\\d{1,2})? (cm|in)$"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        ASSERT_NE(openPrintDialog(), nullptr);
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(margins->field(Side(side))->text().toStdString(), c.shown[side]) << "side " << side;
        // A step on keeps to two decimals; the step back shows the margin as it was.
        for (int side = 0; side < 4; ++side) {
            step(Side(side), 1);
            const QString text = margins->field(Side(side))->text();
            EXPECT_TRUE(twoDecimals.match(text).hasMatch()) << "side " << side << ": " << text.toStdString();
            step(Side(side), -1);
            EXPECT_EQ(margins->field(Side(side))->text().toStdString(), c.shown[side]) << "side " << side;
        }
        dialog->reject();
        flushDeletes();
    }
}

// Opened at its own size, the dialog shows every tab's title whole and the Page Margins tab's fields
// at the size they ask for.
TEST_F(PageMarginsPaneTest, TheDialogOpensWideEnoughForThePageMarginsTab)
{
    ASSERT_NE(openPrintDialog(), nullptr);
    dialog->show();
    // The tabs come with the dialog's "Options >>".
    for (QPushButton *button : dialog->findChildren<QPushButton *>()) {
        if (button->text().contains(QStringLiteral(">>")))
            QTest::mouseClick(button, Qt::LeftButton);
    }
    QCoreApplication::processEvents();
    QTabWidget *tabs = tabsOf(margins);
    ASSERT_NE(tabs, nullptr);
    const QTabBar *bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        EXPECT_TRUE(bar->rect().contains(bar->tabRect(i))) << bar->tabText(i).toStdString();
    }
    EXPECT_GE(margins->width(), margins->sizeHint().width());
    EXPECT_GE(margins->height(), margins->minimumSizeHint().height());
    for (int side = 0; side < 4; ++side) {
        QDoubleSpinBox *field = margins->field(Side(side));
        EXPECT_GE(field->width(), field->sizeHint().width()) << "side " << side;
        EXPECT_TRUE(margins->rect().contains(field->geometry())) << "side " << side;
    }
}

} // namespace
