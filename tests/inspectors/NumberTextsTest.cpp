// One locale, one decimal separator: the costs, the currency list and the durations a window shows
// all write decimals the way the user's locale does. The currency list tells every currency apart.
#include "InspectorFixture.h"

#include "inspectors/ProjectInspectorController.h"
#include "inspectors/ResourceInspectorController.h"
#include "model/Currency.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Task.h"
#include "model/TaskProtocol.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "chart/pane/GanttSplitViewController.h"
#include "testsupport/ZoneAndLocale.h"
#include "ui/controls/ComboBoxes.h"

#include <QGlyphRun>
#include <QLineEdit>
#include <QTextLayout>
#include <QSet>
#include <QTreeView>

using namespace inspectortest;

namespace {

class NumberTextsTest : public InspectorTest
{
protected:
    QString outlineText(qint64 task, const char *column) const
    {
        auto *model = dynamic_cast<GanttTableModel *>(
            qobject_cast<QTreeView *>(controller->ganttSplitViewController()->ganttTableViewController()->view())->model());
        return model->data(model->indexForTask(task, GanttTableColumns::indexOf(QString::fromLatin1(column))), Qt::DisplayRole)
            .toString();
    }
};

// The characters of the text that stand between digits and are neither a digit nor a blank.
QSet<QChar> separatorsBetweenDigits(const QString &text)
{
    QSet<QChar> found;
    for (qsizetype i = 1; i + 1 < text.size(); ++i) {
        if (text[i - 1].isDigit() && text[i + 1].isDigit() && !text[i].isDigit() && !text[i].isSpace()
            && text[i] != QChar(0x202F))
            found.insert(text[i]);
    }
    return found;
}

} // namespace

TEST_F(NumberTextsTest, CostsCurrencySamplesAndDurationsShareTheLocalesDecimalSeparator)
{
    struct Case
    {
        const char *locale;
        QChar decimals;
    };
    const Case cases[] = {{"de_DE", QLatin1Char(',')}, {"en_US", QLatin1Char('.')}, {"fr_FR", QLatin1Char(',')}};
    auto *task = dynamic_cast<Task *>(project->allTasks().begin()->second.get());
    ASSERT_NE(task, nullptr);
    const QLocale before;
    // Beside it a task and a person that cost nothing: zero is written as every other amount.
    const qint64 free = project->addNewTask(kTaskKind, -1);
    project->addResource();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale);
        const testsupport::ZoneAndLocale locale{QLocale(QString::fromLatin1(c.locale))};
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        document->projectSettings()->setCurrency(Currency(QStringLiteral("EUR")));
        // As a new plan shows it: nothing costs anything yet.
        task->taskCost(0);
        showTab(VLTabBarController::ProjectTab);
        const QString zeroTotal = tabs->projectInspectorController()->textFieldTotalCost()->text();
        showTab(VLTabBarController::ResourceTab);
        const QString zeroCostUse = tabs->resourceInspectorController()->textFieldCostUse()->text();

        task->taskCost(1234.5);
        task->setDurationValue(8 * 3600.0 + 1.5 * 3600.0);
        showTab(VLTabBarController::ProjectTab);
        ProjectInspectorController *pane = tabs->projectInspectorController();

        const QString texts[] = {
            outlineText(task->uniqueID(), "taskCost"),
            pane->textFieldTotalCost()->text(),
            pane->comboBoxCurrency()->itemText(pane->comboBoxCurrency()->findData(QStringLiteral("EUR"))),
            outlineText(task->uniqueID(), "duration"),
            zeroTotal,
            zeroCostUse,
            outlineText(free, "totalTaskCost"),
        };
        for (const QString &text : texts)
            EXPECT_EQ(separatorsBetweenDigits(text), QSet<QChar>{c.decimals}) << text.toStdString();
        // Where the symbol stands beside zero is where it stands beside any amount.
        const QString amount = pane->textFieldTotalCost()->text();
        const QString zero = Currency(QStringLiteral("EUR")).stringLikeCostFromDouble(0);
        for (const QString &text : {zeroTotal, zeroCostUse, outlineText(free, "totalTaskCost")})
            EXPECT_EQ(text, zero);
        EXPECT_EQ(amount.indexOf(QChar(0x20AC)) == 0, zero.indexOf(QChar(0x20AC)) == 0) << amount.toStdString();
    }
    QLocale::setDefault(before);
}

TEST_F(NumberTextsTest, EveryCurrencyOfTheListCanBeToldApartAndIsDrawn)
{
    showTab(VLTabBarController::ProjectTab);
    LMComboBox *box = tabs->projectInspectorController()->comboBoxCurrency();
    ASSERT_GT(box->count(), 100);
    // As a person sees them: with the list open.
    box->showPopup();
    box->hidePopup();
    QSet<QString> seen;
    for (int i = 0; i < box->count(); ++i) {
        const QString entry = box->itemText(i);
        const QString code = box->itemData(i).toString();
        EXPECT_FALSE(seen.contains(entry)) << entry.toStdString();
        seen.insert(entry);
        EXPECT_TRUE(entry.contains(code)) << entry.toStdString();
        // No character is drawn as a box: the missing glyph of a font, or a run in a script no font
        // on the machine can shape (Qt gives it a face without a character map).
        QTextLayout layout(entry, box->font());
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        for (const QGlyphRun &run : layout.glyphRuns()) {
            EXPECT_FALSE(run.glyphIndexes().contains(0u)) << entry.toStdString();
            EXPECT_FALSE(run.rawFont().fontTable("cmap").isEmpty()) << entry.toStdString();
        }
    }
}

// Whether a fallback font draws a symbol is learnt only by loading fonts, so the list fills at once
// from the font's own glyphs and asks the fonts for the rest when it opens. What a person sees, the
// chosen entry and the open list, is always the finished text.
TEST_F(NumberTextsTest, TheCurrencyListShowsFinishedEntriesWhereverItIsSeen)
{
    showTab(VLTabBarController::ProjectTab);
    ProjectInspectorController *pane = tabs->projectInspectorController();
    LMComboBox *box = pane->comboBoxCurrency();
    ASSERT_GT(box->count(), 100);
    auto finished = [&](int row) { return ProjectInspectorController::currencyEntryText(box->itemData(row).toString(), box->font()); };

    // A currency whose entry waits for the fonts, chosen for the project: shown finished at once.
    int waiting = -1;
    for (int row = 0; row < box->count() && waiting < 0; ++row)
        if (box->itemText(row) != finished(row))
            waiting = row;
    if (waiting >= 0) {
        document->projectSettings()->setCurrency(Currency(box->itemData(waiting).toString()));
        pane->startValue();
        EXPECT_EQ(box->currentIndex(), waiting);
        EXPECT_EQ(box->currentText(), finished(waiting));
    }

    box->showPopup();
    for (int row = 0; row < box->count(); ++row)
        EXPECT_EQ(box->itemText(row), finished(row)) << box->itemData(row).toString().toStdString();
    box->hidePopup();
}
