// The Page Margins pane of the print dialog says every margin in one unit of the locale's system,
// whatever its size.
#include "print/PrintView.h"
#include "print/PrintAccessories.h"

#include "PrintFixture.h"
#include "PreviewFixture.h"
#include "app/ShellFixture.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPrintDialog>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class MarginUnitsTest : public shelltest::ShellTest
{
protected:
    void TearDown() override
    {
        printtest::closeDialogs();
        flushDeletes();
        QLocale::setDefault(m_locale);
        shelltest::ShellTest::TearDown();
    }
    QLocale m_locale;
};

TEST_F(MarginUnitsTest, EveryMarginIsShownInOneUnit)
{
    using Side = PageMarginsAccessoryController::Side;
    const struct
    {
        const char *locale;
        // What is typed into the top, bottom, left and right fields, and what each shows after.
        const char *typed[4];
        const char *shown[4];
    } cases[] = {
        {"de_DE", {"5 mm", "1,5 cm", "2 cm", "3 mm"}, {"0,5 cm", "1,5 cm", "2 cm", "0,3 cm"}},
        {"en_US", {"0.25 in", "1 in", "0.5 in", "0.75 in"}, {"0.25 in", "1 in", "0.5 in", "0.75 in"}},
        // An exponent is read with its number, in the unit written or the field's own.
        {"de_DE", {"1e1", "2.5E-2 m", "5e-1 in", "1,5e1 mm"}, {"10 cm", "2,5 cm", "1,27 cm", "1,5 cm"}},
    };
    auto plan = printtest::makePlan(3);
    ASSERT_TRUE(plan->saveToURL(path(QStringLiteral("Plan.vpj"))));
    MainWindowController *window =
        delegate->windowControllerForDocument(delegate->openDocument(path(QStringLiteral("Plan.vpj"))));
    ASSERT_NE(window, nullptr);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        window->printAction()->trigger();
        auto *dialog = window->window()->findChild<QPrintDialog *>();
        ASSERT_NE(dialog, nullptr);
        auto *margins = dialog->findChild<PageMarginsAccessoryController *>();
        ASSERT_NE(margins, nullptr);
        for (QWidget *up = margins->parentWidget(); up; up = up->parentWidget()) {
            if (auto *tabs = qobject_cast<QTabWidget *>(up)) {
                tabs->setCurrentWidget(margins);
                break;
            }
        }
        for (int side = 0; side < 4; ++side) {
            QDoubleSpinBox *field = margins->field(Side(side));
            QLineEdit *line = field->findChild<QLineEdit *>();
            ASSERT_NE(line, nullptr);
            field->setFocus();
            line->selectAll();
            QTest::keyClicks(line, QString::fromUtf8(c.typed[side]));
            // Leaving the field takes what was typed (Return would press the dialog's Print).
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(field, &leave);
        }
        for (int side = 0; side < 4; ++side)
            EXPECT_EQ(margins->field(Side(side))->text(), QString::fromUtf8(c.shown[side])) << "side " << side;
        dialog->reject();
        flushDeletes();
    }
}

} // namespace
