// The places that open the calendar editors, with the calendars window in use and without: the toolbar,
// the Project menu and the project inspector, each driven through a real window.
#include "../ShellFixture.h"

#include "app/menus/WindowCommands.h"
#include "app/toolbar/MainToolBar.h"
#include "app/window/VLTabBarController.h"
#include "calendars/CalendarWindowController.h"
#include "calendars/ProjectCalendars.h"
#include "calendars/WorkHoursWindowController.h"
#include "inspectors/ProjectInspectorController.h"
#include "platform/ApplicationInfo.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace shelltest;

namespace {

using C = WindowCommands;

class CalendarOpenersTest : public ShellTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        // The window reads the switch as it is built.
        ApplicationInfo::setUseNewCalendars(GetParam());
        controller = openUntitled();
        ASSERT_NE(controller, nullptr);
        // Wide enough for every toolbar item, as a new window on a desktop is; a narrower one moves the
        // last items into the toolbar's overflow menu.
        controller->window()->resize(1280, 800);
        controller->window()->show();
    }
    void TearDown() override
    {
        ApplicationInfo::setUseNewCalendars(false);
        ShellTest::TearDown();
    }

    template<typename Sheet>
    static QList<QDialog *> asDialogs(const QList<Sheet *> &sheets)
    {
        return QList<QDialog *>(sheets.cbegin(), sheets.cend());
    }

    // The one editor open on the window now, as its kind's name; each is closed again.
    QString openedEditor()
    {
        QCoreApplication::processEvents();
        QStringList kinds;
        auto take = [&kinds](const QList<QDialog *> &sheets, const char *kind) {
            for (QDialog *sheet : sheets) {
                kinds << QString::fromLatin1(kind);
                sheet->close();
            }
        };
        QWidget *window = controller->window();
        take(asDialogs(window->findChildren<TQProjectCalendarsWindowController *>()), "calendars window");
        take(asDialogs(window->findChildren<CalendarWindowController *>()), "exceptions sheet");
        take(asDialogs(window->findChildren<WorkHoursWindowController *>()), "work hours sheet");
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return kinds.join(QLatin1Char(','));
    }

    MainWindowController *controller = nullptr;
};

} // namespace

TEST_P(CalendarOpenersTest, EachPlaceOpensTheEditorTheSwitchChooses)
{
    const bool calendarsWindow = GetParam();
    const QString calendarEditor = calendarsWindow ? QStringLiteral("calendars window") : QStringLiteral("exceptions sheet");

    // The toolbar has a Calendar item only while the calendars window is in use.
    MainToolBar *bar = controller->toolBar();
    EXPECT_EQ(bar->itemKeys().contains(QStringLiteral("Calendar")), calendarsWindow);
    if (calendarsWindow) {
        QToolButton *calendar = bar->button(QStringLiteral("Calendar"));
        ASSERT_NE(calendar, nullptr);
        EXPECT_TRUE(calendar->isVisible());
        EXPECT_TRUE(calendar->isEnabled());
        calendar->click();
        EXPECT_EQ(openedEditor(), calendarEditor);
    }

    // The Project menu drops Work Hours while the calendars window edits the hours; Calendar opens the
    // chosen editor.
    QMenu *projectMenu = controller->commands()->menu(QStringLiteral("Project"));
    ASSERT_NE(projectMenu, nullptr);
    emit projectMenu->aboutToShow();
    QAction *workHours = controller->commands()->action(C::WorkHours);
    EXPECT_TRUE(projectMenu->actions().contains(workHours));
    EXPECT_EQ(workHours->isVisible(), !calendarsWindow);
    controller->commands()->action(C::Calendar)->trigger();
    EXPECT_EQ(openedEditor(), calendarEditor);
    if (!calendarsWindow) {
        workHours->trigger();
        EXPECT_EQ(openedEditor(), QStringLiteral("work hours sheet"));
    }

    // The project inspector shows its two buttons only without the calendars window; its calendar
    // action opens the chosen editor either way.
    VLTabBarController *tabs = controller->masterViewController();
    tabs->selectItem(VLTabBarController::ProjectTab);
    QCoreApplication::processEvents();
    ProjectInspectorController *inspector = tabs->projectInspectorController();
    ASSERT_NE(inspector, nullptr);
    EXPECT_EQ(inspector->buttonWorkHours()->isVisible(), !calendarsWindow);
    EXPECT_EQ(inspector->buttonCalendar()->isVisible(), !calendarsWindow);
    if (calendarsWindow) {
        inspector->actionButtonCalendar();
        EXPECT_EQ(openedEditor(), calendarEditor);
    } else {
        QTest::mouseClick(inspector->buttonCalendar(), Qt::LeftButton);
        EXPECT_EQ(openedEditor(), calendarEditor);
        QTest::mouseClick(inspector->buttonWorkHours(), Qt::LeftButton);
        EXPECT_EQ(openedEditor(), QStringLiteral("work hours sheet"));
    }
}

INSTANTIATE_TEST_SUITE_P(BothSettings, CalendarOpenersTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return std::string(info.param ? "CalendarsWindow" : "ProjectCalendarSheets");
                         });
