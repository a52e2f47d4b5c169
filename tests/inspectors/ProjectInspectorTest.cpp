#include "InspectorFixture.h"

#include "platform/DateLib.h"
#include "testsupport/ZoneAndLocale.h"

#include "calendars/CalendarWindowController.h"
#include "calendars/WorkHoursWindowController.h"
#include "chart/pane/GanttSplitViewController.h"
#include "app/menus/FileMenu.h"
#include "app/menus/WindowCommands.h"
#include "app/startup/RecentDocuments.h"
#include "app/toolbar/MainToolBar.h"
#include "inspectors/ProjectInspectorController.h"
#include "inspectors/ResourceInspectorController.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Task.h"
#include "editing/ProjectOrganizer.h"
#include "table/GanttTableColumns.h"
#include "table/GanttTableModel.h"
#include "table/GanttTableViewController.h"
#include "testsupport/TestSupport.h"
#include "ui/controls/AppImages.h"
#include "ui/controls/ComboBoxes.h"
#include "ui/controls/ControlPainting.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/MultiSelectSegmentView.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QToolButton>
#include <QToolTip>

#include <unistd.h>

using namespace inspectortest;

namespace {

class ProjectInspectorTest : public InspectorTest
{
protected:
    void SetUp() override
    {
        InspectorTest::SetUp();
        showTab(VLTabBarController::ProjectTab);
        pane = tabs->projectInspectorController();
        ASSERT_TRUE(pane->isVisible());
    }

    void typeInto(QLineEdit *field, const QString &text)
    {
        field->setFocus();
        field->clear();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
    }

    // A click where a radio button's label is, not in the empty width of its row.
    static void clickRadio(QAbstractButton *button)
    {
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
    }

    void clickSegment(int index)
    {
        TQMultiSelectSegmentView *segments = pane->multiSelectSegmentView();
        const int x = segments->width() * (2 * index + 1) / 12;
        QTest::mouseClick(segments, Qt::LeftButton, {}, QPoint(x, segments->height() / 2));
    }

    ProjectSettings *settings() const { return document->projectSettings(); }

    ProjectInspectorController *pane = nullptr;
};

// The working-hours and calendar buttons read as a pair: each a filled box with its picture beside its
// title, the picture turning inactive with the button.
TEST_F(ProjectInspectorTest, TheSheetButtonsAreAPairOfBoxedButtonsWithTheirPictures)
{
    EXPECT_NE(qobject_cast<WorkingHoursButtonCell *>(pane->buttonWorkHours()), nullptr);
    EXPECT_NE(qobject_cast<CalendarButtonCell *>(pane->buttonCalendar()), nullptr);
    const struct
    {
        QPushButton *button;
        const char *active;
        const char *inactive;
    } cases[] = {{pane->buttonWorkHours(), "icon_working_hours", "icon_working_hours_inactive"},
                 {pane->buttonCalendar(), "icon_calendar", "icon_calendar_inactive"}};
    const QColor fill = ControlPainting::namedColor("ControlViewType2FillColor");
    for (const auto &test : cases) {
        const QString active = QString::fromLatin1(test.active);
        auto picture = [&test, &active] {
            return test.button->icon().pixmap(AppImages::size(active), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        auto expected = [](const char *name) {
            return AppImages::image(QString::fromLatin1(name)).toImage().convertToFormat(QImage::Format_ARGB32);
        };
        EXPECT_EQ(picture(), expected(test.active)) << test.active;
        // The box is filled inside its border; the picture stands left of the title, in its own ink.
        const QImage shown = test.button->grab().toImage();
        EXPECT_EQ(shown.pixelColor(3, shown.height() / 2).rgb(), fill.rgb()) << test.active;
        const QColor accent = ControlPainting::namedColor("ControlViewType2FontSelectColor");
        int accented = 0;
        for (int x = 0; x < shown.width(); ++x)
            for (int y = 0; y < shown.height(); ++y) {
                const QColor c = shown.pixelColor(x, y);
                accented += std::abs(c.red() - accent.red()) + std::abs(c.green() - accent.green()) +
                                    std::abs(c.blue() - accent.blue()) < 60 ? 1 : 0;
            }
        EXPECT_GT(accented, 6) << test.active;
        test.button->setEnabled(false);
        EXPECT_EQ(picture(), expected(test.inactive)) << test.active;
        EXPECT_NE(expected(test.inactive), expected(test.active)) << test.active;
        test.button->setEnabled(true);
        EXPECT_EQ(picture(), expected(test.active)) << test.active;
    }
}

// Each control reaches the model, marks the document edited, and where the change is undoable an undo
// brings the old value back.
TEST_F(ProjectInspectorTest, FieldsReachTheModelAndMarkTheDocumentEdited)
{
    struct Case
    {
        const char *name;
        std::function<void()> edit;
        std::function<QVariant()> read;
        bool undoable;
    };
    const Case cases[] = {
        {"backward direction", [this] { clickRadio(pane->buttonDirectionFixedEnd()); },
         [this] { return QVariant::fromValue(project->direction()); }, true},
        {"start date",
         [this] {
             pane->datePickerStart()->setDateTime(
                 DateLib::toLocal(testsupport::localDate(2027, 3, 1, 9)));
         },
         [this] { return QVariant(project->startDate() ? project->startDate()->timeIntervalSinceReferenceDate() : 0.0); }, true},
        {"currency",
         [this] {
             pane->comboBoxCurrency()->setFocus();
             QTest::keyClick(pane->comboBoxCurrency(), Qt::Key_Down);
         },
         [this] { return settings()->currency().ISOcode(); }, true},
        {"hours of a day", [this] { typeInto(pane->textFieldECDay(), QStringLiteral("7.5")); },
         [this] { return settings()->effortUnitConversions().value(3); }, false},
        {"minutes shown", [this] { clickSegment(0); }, [this] { return settings()->durationFormat().value(1); },
         false},
        {"date or date and time",
         [this] {
             clickRadio(settings()->timeOfDay() ? pane->radioButtonDateOnly() : pane->radioButtonDateAndTime());
         },
         [this] { return settings()->timeOfDay(); }, false},
    };
    for (const Case &test : cases) {
        if (test.name == std::string("currency"))
            settings()->setCurrency(Currency(QStringLiteral("EUR")));
        document->updateChangeCount(VLDocument::kChangeCleared);
        pane->startValue();
        const QVariant before = test.read();
        test.edit();
        const QVariant after = test.read();
        EXPECT_NE(after, before) << test.name;
        EXPECT_TRUE(document->isDocumentEdited()) << test.name;
        if (test.undoable) {
            undo();
            EXPECT_EQ(test.read(), before) << test.name;
        }
    }
}

// A number of hours outside a day's range takes the nearer bound, whichever key ends the edit; a text
// with no number leaves the day as it was and says why.
TEST_F(ProjectInspectorTest, HoursOfADayAreKeptWithinADayAndSetTheLongerUnits)
{
    // Typed and shown with a decimal point.
    const testsupport::ZoneAndLocale point(QLocale::c());
    struct Case
    {
        const char *typed;
        Qt::Key end;
        double hours;
        const char *shown;
        bool refused;
    };
    const Case cases[] = {
        {"7.5", Qt::Key_Return, 7.5, "7.5", false}, {"8", Qt::Key_Tab, 8.0, "8", false},
        {"30", Qt::Key_Return, 24.0, "24", false},  {"7", Qt::Key_Tab, 7.0, "7", false},
        {"30", Qt::Key_Tab, 24.0, "24", false},     {"", Qt::Key_Tab, 24.0, "24", true},
        {"0.05", Qt::Key_Return, 0.1, "0.1", false}, {"7.5.3", Qt::Key_Tab, 7.5, "7.5", false},
        {"0", Qt::Key_Tab, 0.1, "0.1", false},      {"...", Qt::Key_Return, 0.1, "0.1", true},
        {"24", Qt::Key_Return, 24.0, "24", false},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.typed);
        QLineEdit *field = pane->textFieldECDay();
        field->setFocus();
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, QString::fromLatin1(test.typed));
        QTest::keyClick(field, test.end);
        const ProjectSettings::UnitConversions &units = settings()->effortUnitConversions();
        EXPECT_DOUBLE_EQ(units.value(3), test.hours * 3600.0);
        EXPECT_DOUBLE_EQ(units.value(4), 5 * test.hours * 3600.0);
        EXPECT_DOUBLE_EQ(units.value(5), 20 * test.hours * 3600.0);
        EXPECT_DOUBLE_EQ(units.value(6), 240 * test.hours * 3600.0);
        EXPECT_EQ(field->text(), QString::fromLatin1(test.shown));
        EXPECT_EQ(!pane->lastMessage().isEmpty(), test.refused) << pane->lastMessage().toStdString();
        if (test.refused) {
            // Told where the field is, also when a Tab moved the focus on.
            QCoreApplication::processEvents();
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), pane->lastMessage());
            QToolTip::hideText();
        }
    }
    // Letters do not survive typing.
    pane->textFieldECDay()->clear();
    QTest::keyClicks(pane->textFieldECDay(), QStringLiteral("a2b3"));
    EXPECT_EQ(pane->textFieldECDay()->text(), QStringLiteral("23"));
}

// An arrow key steps by one hour, not below nothing, and ends the edit at once: the step shows where
// it lands, then the day's bounds take it back. The field stays the one being edited.
TEST_F(ProjectInspectorTest, ArrowKeysStepAnHourAndTheEndOfTheEditKeepsTheDay)
{
    const testsupport::ZoneAndLocale point(QLocale::c());
    const struct
    {
        const char *from;
        Qt::Key key;
        QStringList shown; // every text the field shows after the key, in order
        double hours;
    } cases[] = {
        {"0.5", Qt::Key_Down, {QStringLiteral("0.000000"), QStringLiteral("0.1")}, 0.1},
        {"23.5", Qt::Key_Up, {QStringLiteral("24.500000"), QStringLiteral("24")}, 24.0},
        {"7.5", Qt::Key_Up, {QStringLiteral("8.500000"), QStringLiteral("8.5")}, 8.5},
        {"7.5", Qt::Key_Down, {QStringLiteral("6.500000"), QStringLiteral("6.5")}, 6.5},
        {"0.1", Qt::Key_Up, {QStringLiteral("1.100000"), QStringLiteral("1.1")}, 1.1},
    };
    QLineEdit *field = pane->textFieldECDay();
    for (const auto &test : cases) {
        SCOPED_TRACE(std::string(test.from) + (test.key == Qt::Key_Up ? " up" : " down"));
        typeInto(field, QString::fromLatin1(test.from));
        QSignalSpy texts(field, &QLineEdit::textChanged);
        QTest::keyClick(field, test.key);
        QStringList shown;
        for (const QList<QVariant> &signal : texts)
            shown << signal.at(0).toString();
        EXPECT_EQ(shown, test.shown);
        EXPECT_NEAR(settings()->effortUnitConversions().value(3), test.hours * 3600.0, 1e-3);
        EXPECT_TRUE(field->hasFocus());
    }
}

// In a decimal-comma locale the field shows and reads the comma; the point form still reads, and the
// arrow keys step from what is shown.
TEST_F(ProjectInspectorTest, HoursOfADayReadTheUsersDecimalComma)
{
    struct LocaleGuard
    {
        QLocale saved = DateLib::locale();
        LocaleGuard() { DateLib::setup(DateLib::timeZone(), QLocale(QLocale::German, QLocale::Germany)); }
        ~LocaleGuard() { DateLib::setup(DateLib::timeZone(), saved); }
    } german;
    const struct
    {
        const char *typed;
        double hours;
        const char *shown;
    } cases[] = {{"7,5", 7.5, "7,5"}, {"7.5", 7.5, "7,5"}, {"6", 6.0, "6"}, {"0,05", 0.1, "0,1"}};
    for (const auto &test : cases) {
        typeInto(pane->textFieldECDay(), QString::fromLatin1(test.typed));
        EXPECT_DOUBLE_EQ(settings()->effortUnitConversions().value(3), test.hours * 3600.0) << test.typed;
        EXPECT_EQ(pane->textFieldECDay()->text(), QString::fromLatin1(test.shown)) << test.typed;
    }
    typeInto(pane->textFieldECDay(), QStringLiteral("7,5"));
    QTest::keyClick(pane->textFieldECDay(), Qt::Key_Up);
    EXPECT_DOUBLE_EQ(settings()->effortUnitConversions().value(3), 8.5 * 3600.0);
    EXPECT_EQ(pane->textFieldECDay()->text(), QStringLiteral("8,5"));
    QTest::keyClick(pane->textFieldECDay(), Qt::Key_Down);
    EXPECT_DOUBLE_EQ(settings()->effortUnitConversions().value(3), 7.5 * 3600.0);
}

// Letters typed with the number are taken out as they are typed, and what is left is still the edit:
// Return or Tab stores it, so the field shows what the plan holds, on coming back from another tab and
// in the durations of the tasks too.
TEST_F(ProjectInspectorTest, HoursOfADayTypedWithAUnitAreStoredAsShown)
{
    const struct
    {
        const char *locale;
        const char *typed;
        Qt::Key end;
        double hours;
        const char *shown;
        const char *eightHours; // the duration text of a task of eight hours
    } cases[] = {
        {"C", "7h", Qt::Key_Return, 7.0, "7", "1d 1h"},
        {"C", "7h", Qt::Key_Tab, 7.0, "7", "1d 1h"},
        {"C", "7 h", Qt::Key_Return, 7.0, "7", "1d 1h"},
        {"C", "7", Qt::Key_Return, 7.0, "7", "1d 1h"},
        {"C", "h30", Qt::Key_Tab, 24.0, "24", "8h"},
        {"de_DE", "7,5h", Qt::Key_Tab, 7.5, "7,5", "1d 0,5h"},
        {"de_DE", "7", Qt::Key_Return, 7.0, "7", "1d 1h"},
    };
    const qint64 task = project->allTasks().begin()->first;
    const auto durationText = [&] {
        GanttTableModel *model = controller->ganttSplitViewController()->ganttTableViewController()->model();
        return model->data(model->indexForTask(task, GanttTableColumns::indexOf(QStringLiteral("duration"))), Qt::DisplayRole)
            .toString();
    };
    for (const auto &test : cases) {
        SCOPED_TRACE(std::string(test.locale) + " " + test.typed + (test.end == Qt::Key_Tab ? " Tab" : " Return"));
        const testsupport::ZoneAndLocale locale{QLocale(QString::fromLatin1(test.locale))};
        static_cast<Task *>(project->taskFromID(task))->setDurationValue(8 * 3600.0);
        settings()->setEffortUnitConversion(3, 6.5 * 3600.0);
        showTab(VLTabBarController::ProjectTab);
        QLineEdit *field = pane->textFieldECDay();
        ASSERT_EQ(field->text(), ProjectInspectorController::hoursText(6.5));

        field->setFocus();
        field->selectAll();
        QTest::keyClicks(field, QString::fromLatin1(test.typed));
        QTest::keyClick(field, test.end);
        QCoreApplication::processEvents();
        EXPECT_EQ(field->text(), QString::fromLatin1(test.shown));
        EXPECT_DOUBLE_EQ(settings()->effortUnitConversions().value(3), test.hours * 3600.0);
        EXPECT_DOUBLE_EQ(settings()->effortUnitConversions().value(4), 5 * test.hours * 3600.0);
        EXPECT_TRUE(pane->lastMessage().isEmpty()) << pane->lastMessage().toStdString();
        EXPECT_EQ(durationText(), QString::fromLatin1(test.eightHours));

        tabs->selectItem(VLTabBarController::TaskTab);
        QCoreApplication::processEvents();
        tabs->selectItem(VLTabBarController::ProjectTab);
        QCoreApplication::processEvents();
        EXPECT_EQ(pane->textFieldECDay()->text(), QString::fromLatin1(test.shown));
    }
}

// The pane writes back the settings it reads at the edit, not a copy taken when it appeared.
TEST_F(ProjectInspectorTest, AnEditStoresNoStaleCopyOfTheUnits)
{
    for (QLineEdit *field : {pane->textFieldTitleProject(), pane->textFieldECDay()}) {
        settings()->setEffortUnitConversion(2, 1800.0 + field->text().size());
        const double changed = settings()->effortUnitConversions().value(2);
        typeInto(field, field == pane->textFieldECDay() ? QStringLiteral("7") : project->title());
        EXPECT_DOUBLE_EQ(settings()->effortUnitConversions().value(2), changed);
    }
}

// A unit change in the pane reaches the outline's duration cells, also after an undo put rebuilt
// settings in place.
TEST_F(ProjectInspectorTest, AUnitChangeUpdatesTheOutlineCells)
{
    GanttTableViewController *table = controller->ganttSplitViewController()->ganttTableViewController();
    ASSERT_NE(table, nullptr);
    GanttTableModel *model = table->model();
    const int durationColumn = int(GanttTableColumns::indexOf(QStringLiteral("duration")));
    auto durationRefreshed = [&](QSignalSpy &spy) {
        for (const QList<QVariant> &signal : spy) {
            const auto from = signal.at(0).value<QModelIndex>();
            const auto to = signal.at(1).value<QModelIndex>();
            if (from.column() <= durationColumn && to.column() >= durationColumn)
                return true;
        }
        return false;
    };
    for (int round = 0; round < 2; ++round) {
        QSignalSpy spy(model, &QAbstractItemModel::dataChanged);
        clickSegment(4);
        EXPECT_TRUE(durationRefreshed(spy)) << round;
        // A snapshot, then its undo, replaces the settings object the outline first saw.
        settings()->setCurrency(Currency(round == 0 ? QStringLiteral("JPY") : QStringLiteral("GBP")));
        ProjectSettings *before = settings();
        undo();
        if (round == 0) {
            EXPECT_NE(settings(), before);
        }
        pane->startValue();
    }
}

TEST_F(ProjectInspectorTest, AnUnsavedDocumentTakesTheTitleAsItsName)
{
    typeInto(pane->textFieldTitleProject(), QStringLiteral("Plan.final"));
    EXPECT_EQ(document->displayName(), QStringLiteral("Plan.final"));
    EXPECT_EQ(project->title(), QStringLiteral("Plan"));
    EXPECT_EQ(pane->textFieldTitleProject()->text(), QStringLiteral("Plan"));
}

// An undo here refreshes this window's inspector only: another window's project and resource panes
// keep what they show, rather than adding up their own plan again for a change that is not theirs.
TEST_F(ProjectInspectorTest, AnUndoInOneWindowLeavesAnotherWindowsPanesAlone)
{
    MainWindowController *other = openUntitled();
    ASSERT_NE(other, nullptr);
    other->window()->show();
    VLTabBarController *otherTabs = other->masterViewController();
    const struct
    {
        VLTabBarController::Tab tab;
        std::function<QLineEdit *()> field;
    } cases[] = {
        {VLTabBarController::ProjectTab, [&] { return otherTabs->projectInspectorController()->textFieldTotalCost(); }},
        {VLTabBarController::ResourceTab, [&] { return otherTabs->resourceInspectorController()->textFieldName(); }},
    };
    for (const auto &test : cases) {
        otherTabs->selectItem(VLTabBarController::ViewTab);
        otherTabs->selectItem(test.tab);
        QCoreApplication::processEvents();
        QLineEdit *field = test.field();
        ASSERT_TRUE(field->isVisible()) << test.tab;
        field->setText(QStringLiteral("as shown"));

        clickRadio(pane->buttonDirectionFixedEnd());
        ASSERT_EQ(project->direction(), 1u);
        pressIn(controller->window(), Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(document->project()->direction(), 0u) << test.tab;
        EXPECT_EQ(field->text(), QStringLiteral("as shown")) << test.tab;
        // The undo brought this window's task pane forward.
        showTab(VLTabBarController::ProjectTab);
        pane = tabs->projectInspectorController();
        project = document->project();
    }
}

class ProjectRenameTest : public ProjectInspectorTest
{
protected:
    void SetUp() override
    {
        ProjectInspectorTest::SetUp();
        folder = path(QStringLiteral("Plans"));
        ASSERT_TRUE(QDir().mkpath(folder));
        original = QDir(folder).filePath(QStringLiteral("Alpha.vpj"));
        ASSERT_TRUE(document->saveToURL(original));
        project->setTitle(QStringLiteral("Alpha"));
        pane->startValue();
    }
    void TearDown() override
    {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ProjectInspectorTest::TearDown();
    }

    QString folder;
    QString original;
};

TEST_F(ProjectRenameTest, TheTitleRenamesTheSavedPackageOnlyWhenItCanBeOneFileName)
{
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("Taken.vpj")));
    struct Case
    {
        const char *name;
        QString typed;
        bool renamed;
        bool alerted;
    };
    const Case cases[] = {
        {"separator", QStringLiteral("a/b"), false, true},
        {"parent", QStringLiteral(".."), false, true},
        {"control character", QStringLiteral("a\tb"), false, true},
        // As many characters as a name holds, each three bytes in a file name: too long for one.
        {"too long", QString(200, QChar(0x20AC)), false, true},
        {"empty keeps the name", QString(), false, false},
        {"existing name", QStringLiteral("Taken"), false, false},
        {"plain", QStringLiteral("Beta"), true, false},
    };
    for (const Case &test : cases) {
        const QString before = document->fileURL();
        panels->alerts.clear();
        pane->textFieldTitleProject()->setText(test.typed);
        pane->textFieldTitleProject()->setModified(true);
        pane->controlTextDidEndEditing(pane->textFieldTitleProject());
        if (test.renamed) {
            const QString target = QDir(folder).filePath(test.typed + QStringLiteral(".vpj"));
            EXPECT_EQ(document->fileURL(), target) << test.name;
            EXPECT_TRUE(QFileInfo(target).isDir()) << test.name;
            EXPECT_FALSE(QFileInfo::exists(before)) << test.name;
            EXPECT_EQ(project->title(), test.typed) << test.name;
            EXPECT_EQ(document->displayName(), QStringLiteral("Beta.vpj")) << test.name;
        } else {
            EXPECT_EQ(document->fileURL(), before) << test.name;
            EXPECT_TRUE(QFileInfo(before).isDir()) << test.name;
            EXPECT_EQ(project->title(), QStringLiteral("Alpha")) << test.name;
            EXPECT_EQ(pane->textFieldTitleProject()->text(), QStringLiteral("Alpha")) << test.name;
        }
        EXPECT_EQ(!panels->alerts.isEmpty(), test.alerted) << test.name;
    }
    EXPECT_TRUE(QFileInfo(QDir(folder).filePath(QStringLiteral("Taken.vpj"))).isDir());
}

// Open Recent names the package by its new name where the old one stood, and that entry brings up
// the window the plan is open in.
TEST_F(ProjectRenameTest, OpenRecentFollowsARenameByTheTitle)
{
    const QString other = path(QStringLiteral("Other.vpj"));
    ASSERT_TRUE(QDir().mkpath(other));
    RecentDocuments::note(original);
    RecentDocuments::note(other);
    pane->textFieldTitleProject()->setText(QStringLiteral("Beta"));
    pane->textFieldTitleProject()->setModified(true);
    pane->controlTextDidEndEditing(pane->textFieldTitleProject());
    const QString renamed = QDir(folder).filePath(QStringLiteral("Beta.vpj"));
    ASSERT_EQ(document->fileURL(), renamed);

    SubMenuOpenRecent *recent = controller->fileMenu()->subMenuOpenRecent();
    emit recent->aboutToShow();
    EXPECT_EQ(recent->recentPaths(), (QStringList{other, renamed}));
    QAction *entry = nullptr;
    for (QAction *action : recent->actions()) {
        if (action->text() == QStringLiteral("Beta.vpj"))
            entry = action;
    }
    ASSERT_NE(entry, nullptr);
    panels->alerts.clear();
    const qsizetype windows = delegate->windowControllers().size();
    entry->trigger();
    EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(delegate->windowControllers().size(), windows);
    EXPECT_EQ(RecentDocuments::paths().first(), renamed);
}

TEST_F(ProjectRenameTest, AFailedMoveIsReportedAndChangesNothing)
{
    struct Case
    {
        const char *name;
        std::function<void()> breakIt;
        bool ignoredBySuperuser;
    };
    const Case cases[] = {
        {"read-only folder",
         [this] { ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner)); }, true},
        {"package gone from disk", [this] { ASSERT_TRUE(QDir(original).removeRecursively()); }, false},
    };
    for (const Case &test : cases) {
        if (test.ignoredBySuperuser && ::geteuid() == 0)
            continue; // the superuser writes into read-only folders
        panels->alerts.clear();
        test.breakIt();
        pane->textFieldTitleProject()->setText(QStringLiteral("Gamma"));
        pane->textFieldTitleProject()->setModified(true);
        pane->controlTextDidEndEditing(pane->textFieldTitleProject());
        EXPECT_EQ(document->fileURL(), original) << test.name;
        EXPECT_EQ(project->title(), QStringLiteral("Alpha")) << test.name;
        EXPECT_EQ(pane->textFieldTitleProject()->text(), QStringLiteral("Alpha")) << test.name;
        EXPECT_FALSE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("Gamma.vpj")))) << test.name;
        EXPECT_FALSE(panels->alerts.isEmpty()) << test.name;
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
}

// A project end typed key by key re-dates the plan once, when the edit ends: the texts on the way
// (the year 2 while "2026" is typed) are no dates to plan to.
TEST_F(ProjectInspectorTest, ATypedProjectEndRedatesThePlanOnceWhenTheEditEnds)
{
    project->direction(kDirectionBackward);
    showTab(VLTabBarController::ProjectTab);
    TFDatePicker *end = pane->datePickerEnd();
    ASSERT_TRUE(end->isEnabled());
    ASSERT_TRUE(project->endDate().has_value());
    const Date before = *project->endDate();
    const QDate target = DateLib::toLocal(before).date().addDays(-10);
    PostLog log({QStringLiteral("PTEndDate")});
    end->setFocus();
    end->findChild<QLineEdit *>()->selectAll();
    for (const QChar key : DateLib::locale().toString(QDateTime(target, DateLib::toLocal(before).time()), end->displayFormat())) {
        QTest::keyClicks(end, QString(key));
        EXPECT_EQ(*project->endDate(), before);
    }
    EXPECT_EQ(*project->endDate(), before);
    EXPECT_EQ(log.count(QStringLiteral("PTEndDate")), 0);
    QTest::keyClick(end, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(project->endDate().has_value());
    EXPECT_EQ(DateLib::toLocal(*project->endDate()).date(), target);
    EXPECT_EQ(log.count(QStringLiteral("PTEndDate")), 1);
}

// The project start typed over the whole text (Ctrl+A), in the field's own format with its time,
// gives exactly that date and time; a text that reads as no date moves nothing and is told.
TEST_F(ProjectInspectorTest, ATypedProjectStartGivesThatDateOrIsRefusedWithTheReason)
{
    settings()->setTimeOfDay(true);
    showTab(VLTabBarController::ProjectTab);
    TFDatePicker *start = pane->datePickerStart();
    ASSERT_TRUE(start->isEnabled());
    const QDateTime target(QDate(2027, 3, 1), QTime(8, 0));
    start->setFocus();
    QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(start, DateLib::locale().toString(target, start->displayFormat()));
    QTest::keyClick(start, Qt::Key_Return);
    QCoreApplication::processEvents();
    ASSERT_TRUE(project->startDate().has_value());
    EXPECT_EQ(*project->startDate(), testsupport::localDate(2027, 3, 1, 8, 0));

    const Date before = *project->startDate();
    panels->alerts.clear();
    start->setFocus();
    QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(start, QStringLiteral("next week"));
    QTest::keyClick(start, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(*project->startDate(), before);
    EXPECT_EQ(panels->alerts.size(), 2);
}

// The project's start takes any date the years of a plan hold, however far from where the plan
// stands; before or past them it is refused, and the alert names the whole range.
TEST_F(ProjectInspectorTest, TheProjectStartTakesAnyDateWithinTheYearsOfAPlan)
{
    project->startDate(testsupport::localDate(2026, 12, 18, 8, 0));
    showTab(VLTabBarController::ProjectTab);
    TFDatePicker *start = pane->datePickerStart();
    const QLocale locale = DateLib::locale();
    const QString first = locale.toString(QDate(1900, 1, 1), QLocale::ShortFormat);
    const QString last = locale.toString(QDate(2199, 12, 31), QLocale::ShortFormat);
    const struct
    {
        const char *name;
        QDate typed;
        bool taken;
    } cases[] = {
        {"twelve years on", QDate(2038, 1, 18), true},
        {"the first day", QDate(1900, 1, 1), true},
        {"the last day", QDate(2199, 12, 31), true},
        {"back to where it stood", QDate(2026, 12, 18), true},
        {"the day before the first", QDate(1899, 12, 31), false},
        {"the day after the last", QDate(2200, 1, 1), false},
    };
    // A locale that writes years in two digits (de_DE) cannot name the years at the bounds in the field.
    const bool fullYears = start->displayFormat().contains(QStringLiteral("yyyy"));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (!fullYears && (c.typed.year() < 2000 || c.typed.year() > 2049))
            continue;
        const Date before = *project->startDate();
        panels->alerts.clear();
        start->setFocus();
        QTest::keyClick(start, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(start, locale.toString(QDateTime(c.typed, QTime(8, 0)), start->displayFormat()));
        QTest::keyClick(start, Qt::Key_Return);
        QCoreApplication::processEvents();
        project = document->project();
        ASSERT_TRUE(project->startDate().has_value());
        if (c.taken) {
            EXPECT_EQ(DateLib::toLocal(*project->startDate()).date(), c.typed);
            EXPECT_TRUE(panels->alerts.isEmpty()) << panels->alerts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(start->dateValue(), *project->startDate());
        } else {
            EXPECT_EQ(*project->startDate(), before);
            ASSERT_EQ(panels->alerts.size(), 2);
            const QString reason = panels->alerts[1];
            EXPECT_TRUE(reason.contains(first) && reason.endsWith(last + QStringLiteral(" can be set")))
                << reason.toStdString();
        }
    }
}

// A start picked in the calendar re-dates the plan, and the end shown beside it follows at once,
// with the popover still open and after Escape closes it.
TEST_F(ProjectInspectorTest, TheEndShownFollowsAStartPickedInTheCalendar)
{
    TFDatePicker *start = pane->datePickerStart();
    ASSERT_TRUE(project->startDate() && project->endDate());
    const Date endBefore = *project->endDate();
    start->performClick();
    QCoreApplication::processEvents();
    GraphicalDatePicker *picker = start->datePickerViewController()->datePicker();
    MonthCalendarView *calendar = picker->calendar();
    const int day = DateLib::day(*project->startDate());
    const int target = day <= 14 ? day + 7 : day - 7;
    QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->dayRect(target).center().toPoint());
    QCoreApplication::processEvents();
    ASSERT_EQ(DateLib::day(*project->startDate()), target);
    ASSERT_NE(*project->endDate(), endBefore);
    EXPECT_EQ(pane->datePickerEnd()->dateValue(), *project->endDate());
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : calendar, Qt::Key_Escape);
    QCoreApplication::processEvents();
    EXPECT_EQ(pane->datePickerEnd()->dateValue(), *project->endDate());
    EXPECT_EQ(pane->datePickerStart()->dateValue(), *project->startDate());
}

// The pane shows what the project holds after every change, whichever control, view, command or step
// of undo made it, while it stays shown: the dates, the direction, the total cost, the hours of a day.
TEST_F(ProjectInspectorTest, ShownValuesFollowEveryChangeOfTheProject)
{
    // A start on a Saturday: the first item starts on the Monday, which planning back makes the
    // project's start.
    pane->datePickerStart()->setDateTime(DateLib::toLocal(testsupport::localDate(2027, 3, 6, 9)));
    controller->commands()->action(WindowCommands::AddTask)->trigger();
    QCoreApplication::processEvents();
    ASSERT_EQ(document->editingOrganizer()->selectedTaskID().size(), 1);
    const qint64 id = document->editingOrganizer()->selectedTaskID().first();
    // The new task brought its own pane forward.
    showTab(VLTabBarController::ProjectTab);
    auto item = [this, id] { return static_cast<Task *>(project->taskFromID(id)); };
    ASSERT_NE(item(), nullptr);
    ASSERT_EQ(item()->taskType(), int(kTaskKind));
    // A day and a half ends at noon; planned back from the end of that day it starts after lunch.
    item()->setDurationWithNumber(12 * 3600.0);
    QCoreApplication::processEvents();
    struct Case
    {
        const char *name;
        std::function<void()> change;
        bool movesStart = false;
    };
    const Case cases[] = {
        // The pane must not keep the Saturday it was given.
        {"Backward clicked", [this] { clickRadio(pane->buttonDirectionFixedEnd()); }, true},
        {"Forward from the window's menu",
         [this] { controller->commands()->action(WindowCommands::Forward)->trigger(); }},
        // As the outline's cells change them.
        {"a longer item", [&] { item()->setDurationWithNumber(3 * 8 * 3600.0); }},
        {"an item's cost", [&] { item()->taskCost(250.0); }},
        {"hours of a day typed", [this] { typeInto(pane->textFieldECDay(), QStringLiteral("7.5")); }},
        {"date only or date and time",
         [this] { clickRadio(settings()->timeOfDay() ? pane->radioButtonDateOnly() : pane->radioButtonDateAndTime()); }},
        {"undo", [this] { controller->toolBar()->button(QStringLiteral("Undo"))->click(); }},
        {"undo again", [this] { controller->toolBar()->button(QStringLiteral("Undo"))->click(); }},
        {"redo", [this] { controller->toolBar()->button(QStringLiteral("Redo"))->click(); }},
    };
    for (const Case &c : cases) {
        const auto startBefore = pane->datePickerStart()->dateValue();
        c.change();
        QCoreApplication::processEvents();
        project = document->project();
        ASSERT_TRUE(pane->isVisible()) << c.name;
        ASSERT_TRUE(project->startDate() && project->endDate()) << c.name;
        if (c.movesStart) {
            ASSERT_NE(*project->startDate(), startBefore) << c.name << ": the case no longer moves the start";
        }
        EXPECT_EQ(pane->datePickerStart()->dateValue(), *project->startDate()) << c.name;
        EXPECT_EQ(pane->datePickerEnd()->dateValue(), *project->endDate()) << c.name;
        const bool forward = project->direction() == kDirectionForward;
        EXPECT_EQ(pane->buttonDirectionFixedStart()->isChecked(), forward) << c.name;
        EXPECT_EQ(pane->datePickerStart()->isEnabled(), forward) << c.name;
        EXPECT_EQ(pane->datePickerEnd()->isEnabled(), !forward) << c.name;
        EXPECT_EQ(pane->textFieldTotalCost()->text(), project->totalCostString()) << c.name;
        EXPECT_EQ(showsTime(pane->datePickerStart()->datePickerElements()), settings()->timeOfDay()) << c.name;
        EXPECT_EQ(showsTime(pane->datePickerEnd()->datePickerElements()), settings()->timeOfDay()) << c.name;
        EXPECT_EQ(pane->textFieldECDay()->text(),
                  ProjectInspectorController::hoursText(settings()->effortUnitConversions().value(3) / 3600.0))
            << c.name;
    }
}

} // namespace
