/*
 * Drives a collapsible section and an extended table view with simulated mouse and key events. The
 * section tests compare three things after each toggle: the visible content, the header button and
 * the value stored in the defaults, which a temporary file holds for the length of one test. The
 * table tests attach a recording delegate and check which clicks and keys reach it, and with which
 * rows. In both groups the widget is set up first and shown last, then receives its events.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "ControlsTestSupport.h"
#include "platform/UserDefaults.h"
#include "ui/controls/ExpandedView.h"

using controlstest::shown;

namespace {

// The standard defaults in a file of their own for one test.
class DefaultsFile
{
public:
    DefaultsFile() { UserDefaults::setStandardFileForTesting(m_dir.filePath(QStringLiteral("defaults.ini"))); }
    // The body runs before m_dir is destroyed, so the defaults leave the file while its directory
    // still exists.
    ~DefaultsFile() { UserDefaults::setStandardFileForTesting(QString()); }

private:
    QTemporaryDir m_dir;
};

std::unique_ptr<ExpandedView> section(const QString &key)
{
    auto view = std::make_unique<ExpandedView>(QStringLiteral("Scheduling"));
    view->setContentView(new QLabel(QStringLiteral("content")));
    // The key is bound after the content is set and before the view is shown; an empty key leaves
    // the section unbound.
    if (!key.isEmpty())
        view->setKey(key);
    return shown(std::move(view), QSize(240, 120));
}

} // namespace

TEST(ExpandedView, FirstBindingStoresShownAndHeaderClicksToggleAndStore)
{
    DefaultsFile file;
    const QString key = QStringLiteral("ShowSectionScheduling");
    auto view = section(key);
    UserDefaults &defaults = UserDefaults::standardUserDefaults();
    // Checked before the value is read, so that the false below is known to be a stored one.
    ASSERT_TRUE(defaults.contains(key));
    // The stored value means hidden, despite the key's name: false while the content shows, true
    // once it is collapsed. The button is the other way round, checked while the content shows.
    EXPECT_FALSE(defaults.boolForKey(key));
    EXPECT_TRUE(view->contentView()->isVisible());
    EXPECT_TRUE(view->buttonHidden()->isChecked());

    QTest::mouseClick(view->viewHeader(), Qt::LeftButton, {}, QPoint(20, 8));
    EXPECT_TRUE(view->contentIsHidden());
    EXPECT_FALSE(view->contentView()->isVisible());
    EXPECT_FALSE(view->buttonHidden()->isChecked());
    EXPECT_TRUE(defaults.boolForKey(key));

    // The button sits with the header, so this also shows that one click toggles once: a second
    // toggle would leave the content hidden.
    QTest::mouseClick(view->buttonHidden(), Qt::LeftButton);
    EXPECT_FALSE(view->contentIsHidden());
    EXPECT_TRUE(view->buttonHidden()->isChecked());
    EXPECT_FALSE(defaults.boolForKey(key));
}

TEST(ExpandedView, StateSurvivesANewInstanceAndASectionWithoutKeyStoresNothing)
{
    DefaultsFile file;
    const QString key = QStringLiteral("ShowSectionResourceLoad");
    {
        // The first section is gone before the second is built, so the second can take its
        // collapsed state only from the defaults.
        auto first = section(key);
        first->viewHeaderClick();
    }
    auto second = section(key);
    EXPECT_TRUE(second->contentIsHidden());
    EXPECT_FALSE(second->contentView()->isVisible());
    EXPECT_FALSE(second->buttonHidden()->isChecked());

    auto keyless = section(QString());
    keyless->viewHeaderClick();
    EXPECT_TRUE(keyless->contentIsHidden());
    EXPECT_FALSE(UserDefaults::standardUserDefaults().contains(QString()));
    EXPECT_EQ(keyless->minHeight(), 20);
}

namespace {

class TableRecorder : public ExtendedTableViewDelegate
{
public:
    QList<int> clicked, rightClicked;
    QList<QPoint> rightLocations;
    // One entry for each call, holding all rows of that call, so a key press that removes two rows
    // adds one entry.
    QList<QList<int>> removed;
    void tableViewDidClickedRow(TableViewExtended *, int row) override { clicked.append(row); }
    void tableViewDidRightMouseClickedRow(TableViewExtended *, int row, const QPoint &location) override
    {
        rightClicked.append(row);
        rightLocations.append(location);
    }
    void tableViewRemoveRows(TableViewExtended *, const QList<int> &rows) override { removed.append(rows); }
};

struct TableFixture
{
    // Declared before the table, so the model is destroyed after the view that shows it.
    QStandardItemModel model{3, 2};
    std::unique_ptr<TableViewExtended> table = std::make_unique<TableViewExtended>();
    TableRecorder recorder;

    TableFixture()
    {
        table->setModel(&model);
        // Three rows of 20 end at 60, which leaves y = 150 in the 200-high table clear of any row.
        table->verticalHeader()->setDefaultSectionSize(20);
        table->setExtendedDelegate(&recorder);
        table = shown(std::move(table), QSize(300, 200));
    }
    // The middle of a row in viewport coordinates: row 1 starts at 20, so the point is (30, 30)
    // while the table is not scrolled.
    QPoint rowPoint(int row) const { return QPoint(30, table->rowViewportPosition(row) + 10); }
};

} // namespace

TEST(TableViewExtended, ForwardsClicksRightClicksAndDelete)
{
    TableFixture f;
    QWidget *viewport = f.table->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, f.rowPoint(1));
    EXPECT_EQ(f.recorder.clicked, QList<int>{1});
    QTest::mouseClick(viewport, Qt::LeftButton, {}, QPoint(30, 150)); // below the last row
    EXPECT_EQ(f.recorder.clicked, QList<int>{1});

    QTest::mouseClick(viewport, Qt::RightButton, {}, f.rowPoint(2));
    EXPECT_EQ(f.recorder.rightClicked, QList<int>{2});
    // The location arrives in window coordinates, not in those of the viewport that got the click.
    EXPECT_EQ(f.recorder.rightLocations.first(), viewport->mapTo(f.table->window(), f.rowPoint(2)));
    QTest::mouseClick(viewport, Qt::RightButton, {}, QPoint(30, 150));
    EXPECT_EQ(f.recorder.rightClicked.size(), 1);

    f.table->selectionModel()->clearSelection();
    f.table->selectRow(0);
    // Added through the selection model, since a second selectRow could replace row 0. Rows 0 and
    // 2 are not adjacent, so the delegate must get a list with a gap.
    f.table->selectionModel()->select(f.model.index(2, 0),
                                      QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(f.table.get(), Qt::Key_Delete);
    // The recorder leaves the model alone, so the same rows are still selected for the second key.
    QTest::keyClick(f.table.get(), Qt::Key_Backspace);
    ASSERT_EQ(f.recorder.removed.size(), 2);
    EXPECT_EQ(f.recorder.removed.first(), (QList<int>{0, 2}));
    QTest::keyClick(f.table.get(), Qt::Key_A);
    EXPECT_EQ(f.recorder.removed.size(), 2);
}

TEST(TableViewExtended, DeleteWithoutSelectionBeepsAndCallsNothing)
{
    TableFixture f;
    f.table->selectionModel()->clearSelection();
    QTest::keyClick(f.table.get(), Qt::Key_Delete);
    EXPECT_EQ(f.table->beeps(), 1);
    EXPECT_TRUE(f.recorder.removed.isEmpty());

    // A delegate that keeps the defaults hears nothing, and nothing fails.
    ExtendedTableViewDelegate silent;
    f.table->setExtendedDelegate(&silent);
    f.table->selectRow(1);
    QTest::keyClick(f.table.get(), Qt::Key_Delete);
    // The count stays at 1 because a row is selected; the beep depends on the selection, not on
    // what the delegate does.
    EXPECT_EQ(f.table->beeps(), 1);
}
