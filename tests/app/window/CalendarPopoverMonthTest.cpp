// The calendar a date cell opens from its button shows the month of the date in the field: the task's
// date, or the date being typed there, never the present month.

#include "OutlineEditFixture.h"

#include "platform/DateLib.h"
#include "testsupport/ZoneAndLocale.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/DatePickerPopover.h"

#include <QApplication>
#include <QToolButton>

using namespace outlineedit;

namespace {

using CalendarPopoverMonthTest = OutlineEditTest;

TEST_F(CalendarPopoverMonthTest, TheCalendarOpensOnTheMonthOfTheFieldsDate)
{
    const testsupport::ZoneAndLocale point(QLocale::c());
    const struct
    {
        const char *what;
        QDate typed; // none: the cell as it opened
        int year;
        int month;
    } cases[] = {{"the task's date", QDate(), 2026, 3}, {"a date being typed", QDate(2026, 5, 12), 2026, 5}};
    for (const auto &test : cases) {
        SCOPED_TRACE(test.what);
        auto *picker = qobject_cast<TFDatePicker *>(open(QStringLiteral("Design"), QStringLiteral("start")));
        ASSERT_NE(picker, nullptr);
        picker->setFocus();
        if (test.typed.isValid()) {
            lineOf(picker)->selectAll();
            QTest::keyClick(picker, Qt::Key_Backspace);
            const QDateTime typed(test.typed, QTime(8, 0));
            QTest::keyClicks(picker, DateLib::locale().toString(typed, picker->displayFormat()));
        }
        QTest::mouseClick(picker->showPopoverButton(), Qt::LeftButton);
        settle();
        ASSERT_NE(picker->datePickerViewController(), nullptr);
        const MonthCalendarView *calendar = picker->datePickerViewController()->datePicker()->calendar();
        EXPECT_EQ(calendar->shownYear(), test.year);
        EXPECT_EQ(calendar->shownMonth(), test.month);
        if (QWidget *popup = QApplication::activePopupWidget())
            popup->close();
        settle();
        if (outline()->indexWidget(cell(QStringLiteral("Design"), QStringLiteral("start"))) == picker)
            QTest::keyClick(picker, Qt::Key_Escape);
        settle();
    }
}

} // namespace
