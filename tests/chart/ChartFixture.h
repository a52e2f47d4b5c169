#pragma once

#include "chart/axis/CurrentTimeDashLineView.h"
#include "chart/axis/DrawingNetForProject.h"
#include "chart/pane/GanttView.h"
#include "chart/axis/WorkHoursCache.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/NotificationCenter.h"
#include "testsupport/TestSupport.h"
#include "worktime/TimeInterval.h"
#include "worktime/VLCalendar.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <memory>

namespace charttest {

using testsupport::localDate;

// What the canvas asks of a row keeper, with no rows unless told, recording the calls that matter.
class FakeRows : public RowOrganizerInterface
{
public:
    int rowCount() const override { return rows; }
    int visibleRowCount() const override { return rows; }
    bool hasRowForTask(qint64) const override { return rows > 0; }
    std::optional<QRectF> firstRowBarFrame() const override
    {
        return rows > 0 ? std::optional<QRectF>(QRectF(120.0, 34.0, 80.0, 30.0)) : std::nullopt;
    }
    std::optional<QRectF> firstRowFrame() const override
    {
        return rows > 0 ? std::optional<QRectF>(QRectF(0.0, 34.0, 500.0, 30.0)) : std::nullopt;
    }
    void reDrawAllRow() override { ++redraws; }
    void reBuildAllRows() override { ++rebuilds; }
    void makeRowsWiderToTheRightIn(const QRectF &rect) override { widened.append(rect); }
    const QList<qint64> &selectedRowsIndex() const override { return selection; }
    int rows = 0;
    QList<qint64> selection;
    int redraws = 0;
    int rebuilds = 0;
    QList<QRectF> widened;
};

// A document whose project runs from Monday 2 March 2026 08:00 to Thursday 30 April 2026 17:00 on the
// standard calendar (Monday to Friday 08-12 and 13-17), with the clock on Tuesday 3 March 10:00.
// The canvas is not shown, so the drawn range gets no margin.
class ChartTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        setDateClockForTesting(localDate(2026, 3, 3, 10, 0));
        document = std::make_unique<VLDocument>();
        project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), document.get());
        project->setStartDateValue(localDate(2026, 3, 2, 8, 0));
        project->setEndDateValue(localDate(2026, 4, 30, 17, 0));
        settings()->setTimeMode(kTimeModeDay);
        settings()->setHorizontalScale(72.0f); // 10 points per working hour
    }
    void TearDown() override
    {
        view.reset();
        document.reset();
        setDateClockForTesting(std::nullopt);
    }
    ProjectSettings *settings() const { return document->projectSettings(); }
    VLCalendar *calendar() const { return settings()->calendar().get(); }

    GanttView *makeView(QSize size = QSize(800, 400))
    {
        view = std::make_unique<GanttView>(document.get());
        view->resize(size);
        view->startConfiguration();
        return view.get();
    }

    // A canvas laid out as on screen (scroll bars and viewport in place), with the pane's margins.
    GanttView *makeShownView(QSize size)
    {
        view = std::make_unique<GanttView>(document.get());
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(size);
        view->show();
        QCoreApplication::processEvents();
        view->startConfiguration();
        return view.get();
    }

    // Wednesday works 7.5 hours (08-12, 13-16:30) and Friday 6 March is a holiday.
    void useShortWednesdayAndHoliday()
    {
        calendar()->setWeekdayIntervals(4, {TimeInterval::fromHoursMinutes(8, 0, 12, 0),
                                            TimeInterval::fromHoursMinutes(13, 0, 16, 30)});
        calendar()->addRestDay(CalendarDay{2026, 3, 6});
    }

    std::unique_ptr<VLDocument> document;
    Project *project = nullptr;
    std::unique_ptr<GanttView> view;
};

} // namespace charttest
