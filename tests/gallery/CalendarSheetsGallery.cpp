#include "Gallery.h"

#include "calendars/CalendarWindowController.h"
#include "calendars/CalendarsMonthCalendar.h"
#include "calendars/ProjectCalendars.h"
#include "calendars/WorkHoursWindowController.h"
#include "document/VLDocument.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "testsupport/TestSupport.h"
#include "worktime/VLCalendar.h"

#include <QMenu>
#include <QTimeZone>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A calendar with a little of everything: a short Friday, a late Wednesday shift that runs to
// midnight, a rest day, a working Saturday and a shortened day, shown on Tuesday 10 March 2026.
class CalendarSheetsGallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        DateLib::setup(QTimeZone(QByteArrayLiteral("Europe/Berlin")), QLocale(QStringLiteral("en_GB")));
        setDateClockForTesting(testsupport::localDate(2026, 3, 10, 9, 0));
        document = VLDocument::initWithType(VLDocument::nativeTypeName());
        VLCalendar &calendar = *document->projectSettings()->calendar();
        calendar.setWeekdayIntervals(6, {TimeInterval::fromHoursMinutes(8, 0, 13, 0)});
        calendar.setWeekdayIntervals(4, {TimeInterval::fromHoursMinutes(8, 0, 12, 0),
                                         TimeInterval::fromHoursMinutes(18, 0, 0, 0)});
        calendar.addRestDay(CalendarDay{2026, 3, 12});
        calendar.setExceptionIntervals(CalendarDay{2026, 3, 14}, {TimeInterval::fromHoursMinutes(9, 0, 14, 0)});
        calendar.setExceptionIntervals(CalendarDay{2026, 3, 10}, {TimeInterval::fromHoursMinutes(7, 30, 11, 45),
                                                                  TimeInterval::fromHoursMinutes(12, 30, 15, 0)});
    }
    void TearDown() override
    {
        document.reset();
        setDateClockForTesting(std::nullopt);
        DateLib::setupCurrent();
    }
    std::unique_ptr<VLDocument> document;
};

TEST_F(CalendarSheetsGallery, WorkingHoursSheet)
{
    gallery::shoot(QStringLiteral("calendars-work-hours"),
                   [this] { return new WorkHoursWindowController(document.get()); });
}

TEST_F(CalendarSheetsGallery, CalendarExceptionsSheet)
{
    gallery::shoot(QStringLiteral("calendars-exceptions"),
                   [this] { return new CalendarWindowController(document.get()); }, QSize(800, 640));
}

// The calendars window on the project calendar, beside the presets and the first resource's calendar.
TEST_F(CalendarSheetsGallery, CalendarsWindow)
{
    gallery::shoot(QStringLiteral("calendars-window-regular"),
                   [this] { return new TQProjectCalendarsWindowController(document.get()); }, QSize(1200, 700));
    gallery::shoot(QStringLiteral("calendars-window-exceptions"), [this] {
        auto *window = new TQProjectCalendarsWindowController(document.get());
        window->viewController()->addCalendar(TQCalendarsAddMenuCompleted::resource);
        window->viewController()->setEditMode(CalendarEditMode::exceptions);
        return window;
    }, QSize(1200, 700));
}

// The calendars window's add menu, each kind of calendar beside its picture.
TEST_F(CalendarSheetsGallery, CalendarsAddMenu)
{
    gallery::shootImage(QStringLiteral("calendars-add-menu"), [this] {
        TQProjectCalendarsWindowController window(document.get());
        window.resize(1200, 700);
        window.show();
        window.viewController()->buttonAdd()->click();
        QMenu *menu = window.viewController()->addCalendarMenu();
        menu->ensurePolished();
        menu->resize(menu->sizeHint());
        const QImage image = menu->grab().toImage();
        menu->hide();
        return image;
    });
}

// The calendars window's month calendar on its own: the plan's colours, a rest day, exceptions
// underlined, today ringed beside the picked day.
TEST_F(CalendarSheetsGallery, CalendarsMonthCalendar)
{
    gallery::shoot(QStringLiteral("calendars-month-calendar"), [this] {
        auto *month = new TQCDayTimeLinesCalendar;
        month->setCurrentDate(testsupport::localDate(2026, 3, 18));
        month->setCalendar(document->projectSettings()->calendar().get());
        return month;
    }, QSize(280, 321));
}

} // namespace
