/*
 * Common ground for the calendar tests: a fixture with a fresh document under a fixed zone, locale
 * and clock, text forms of working times for comparison, and simulated mouse input. SetUp replaces
 * settings shared by the whole process and TearDown puts them back, so a derived fixture that
 * overrides SetUp has to call the base version first. The text helpers turn whole calendars into
 * strings, so that one comparison covers everything and a failure shows the difference in readable
 * form.
 */
#pragma once

#include "calendars/CalendarTimes.h"
#include "document/VLDocument.h"
#include "editing/UndoRedoManager.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/NotificationCenter.h"
#include "testsupport/TestSupport.h"
#include "worktime/VLCalendar.h"

#include <QTest>
#include <QTimeZone>
#include <QWidget>

#include <gtest/gtest.h>

namespace caltest {

using testsupport::localDate;

// "08:00-12:00 13:00-17:00"; an end of 00:00 reads 24:00.
inline QString text(const TimeIntervalList &intervals)
{
    QStringList parts;
    for (const TimeInterval &interval : intervals) {
        // Works in minutes since midnight, so 510 prints as 08:30 and an end of 1440 as 24:00.
        const int start = CalendarTimes::beginningMinutes(interval);
        const int end = CalendarTimes::endMinutes(interval);
        parts << QStringLiteral("%1:%2-%3:%4")
                     .arg(start / 60, 2, 10, QLatin1Char('0'))
                     .arg(start % 60, 2, 10, QLatin1Char('0'))
                     .arg(end / 60, 2, 10, QLatin1Char('0'))
                     .arg(end % 60, 2, 10, QLatin1Char('0'));
    }
    return parts.join(QLatin1Char(' '));
}

// The whole of what a calendar says about working time, for exact comparisons.
inline QString describe(const VLCalendar &calendar)
{
    // The first letter keeps the kinds apart: w for a weekday of the plan, x for a day with its
    // own hours, r for a rest day.
    QStringList lines;
    for (auto it = calendar.workingPlanCalendar().cbegin(); it != calendar.workingPlanCalendar().cend(); ++it)
        lines << QStringLiteral("w%1 %2").arg(it.key()).arg(text(it.value()));
    for (auto it = calendar.workDayExceptions().cbegin(); it != calendar.workDayExceptions().cend(); ++it)
        lines << QStringLiteral("x%1-%2-%3 %4").arg(it.key().year).arg(it.key().month).arg(it.key().day).arg(text(it.value()));
    for (const CalendarDay &day : calendar.restDays())
        lines << QStringLiteral("r%1-%2-%3").arg(day.year).arg(day.month).arg(day.day);
    return lines.join(QLatin1Char('\n'));
}

// Records what is posted under some names while it lives.
class PostLog
{
public:
    // Registers this object's address as the observer and captures it in the callback, so a
    // PostLog must stay where it was created.
    explicit PostLog(const QStringList &names)
    {
        for (const QString &name : names)
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) { posts << n.name; });
    }
    // Must use the same address as the registration; a callback left behind would write into a
    // destroyed list.
    ~PostLog() { NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this)); }
    QStringList posts;
};

// A new document on the standard calendar, in a zone and locale of the test's choice.
class CalendarTest : public ::testing::Test
{
protected:
    void useLocale(const char *zone, const char *locale)
    {
        // Changes DateLib for everyone, not just for this test, until TearDown calls
        // setupCurrent().
        DateLib::setup(QTimeZone(QByteArray(zone)), QLocale(QString::fromLatin1(locale)));
    }
    void SetUp() override
    {
        useLocale("Europe/Berlin", "de_DE");
        setDateClockForTesting(localDate(2026, 3, 3, 10, 0)); // a Tuesday
        document = VLDocument::initWithType(VLDocument::nativeTypeName());
        settings = document->projectSettings();
    }
    void TearDown() override
    {
        // The document goes first, while the test's clock and zone still apply to whatever its
        // destruction does.
        document.reset();
        setDateClockForTesting(std::nullopt);
        DateLib::setupCurrent();
    }
    VLCalendar &calendar() const { return *document->projectSettings()->calendar(); }
    qsizetype undoSteps() const { return document->undoManager()->undoArr().size(); }

    // A drag as a person makes it: pressed on whatever lies under the pointer in `view`, moved and
    // released on the widget that took the press.
    static void drag(QWidget *view, QPoint from, QPoint to)
    {
        // childAt() answers null where no child lies under the point; the press then belongs to
        // the view itself.
        QWidget *target = view->childAt(from);
        if (!target)
            target = view;
        QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(view, from));
        const int steps = 4;
        // Passes through intermediate points as a real drag does: from y 100 to 140 the moves
        // arrive at 110, 120, 130 and 140.
        for (int i = 1; i <= steps; ++i) {
            const QPoint at = from + (to - from) * i / steps;
            // Mapped anew for each move, because the target may itself be moved or resized by the
            // drag and its local coordinates shift with it.
            QTest::mouseMove(target, target->mapFrom(view, at));
        }
        QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(view, to));
    }
    static void click(QWidget *view, QPoint at)
    {
        QWidget *target = view->childAt(at);
        if (!target)
            target = view;
        QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(view, at));
    }

    std::unique_ptr<VLDocument> document;
    // Not owned here; taken from the document in SetUp and of no use once TearDown has reset it.
    ProjectSettings *settings = nullptr;
};

} // namespace caltest
