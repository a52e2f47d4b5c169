/*
 * Paints the chart's time axis into one picture per time mode. renderAxis() builds a plan with
 * fixed dates under a fixed clock, lets a GanttView lay itself out off screen, then composes
 * header, scene and period lines by hand. All three are shifted by the same horizontal origin,
 * which is what keeps them aligned. The clock is set first and released last, so each picture
 * starts from the same present.
 */
#include "Gallery.h"

#include "chart/axis/DrawingNetForProject.h"
#include "chart/pane/GanttView.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "testsupport/TestSupport.h"
#include "appearance/AppColors.h"

#include <QApplication>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// The time-scale header over the canvas of a two-month plan, with a line at every period's end and
// the current-time line, as the chart shows them in one time mode.
QImage renderAxis(quint64 mode)
{
    using testsupport::localDate;
    setDateClockForTesting(localDate(2026, 3, 10, 10, 0));
    VLDocument document;
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), &document);
    project->setStartDateValue(localDate(2026, 3, 2, 8, 0));
    project->setEndDateValue(localDate(2026, 4, 30, 17, 0));
    document.projectSettings()->setTimeMode(mode);
    // The scale has to follow the mode, and both are set before the canvas is built from the
    // document.
    document.projectSettings()->setHorizontalScale(GanttView::fixedScaleForTimeMode(mode));
    const QSize size(960, 200);
    GanttView canvas(&document);
    // Lets show() run the real show and layout handling without a window appearing.
    canvas.setAttribute(Qt::WA_DontShowOnScreen);
    // The top 34 pixels of the picture belong to the header, which leaves 166 for the canvas.
    canvas.resize(size.width(), size.height() - 34);
    canvas.show();
    QApplication::processEvents();
    canvas.startConfiguration();
    canvas.setCurrentTimeViewPositionWithTimer();

    // The part of the axis around the present, where the current-time line is.
    const double origin = std::clamp(canvas.xForDate(Date::now()) - 400.0, 0.0,
                                     std::max(0.0, canvas.canvasWidth() - size.width()));
    QImage image(size, QImage::Format_ARGB32);
    image.fill(AppColors::color(QStringLiteral("GanttFillColor")).toQColor());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF header(0.0, 0.0, size.width(), 34.0);
    painter.fillRect(header, AppColors::color(QStringLiteral("TableHeaderFillColor")).toQColor());
    // Source and target have the same size, so nothing is scaled. The origin puts the present 400
    // pixels from the left edge, unless that would run past either end of the canvas.
    canvas.timeHeaderView()->render(&painter, header, header.translated(origin, 0.0));
    const QRectF chart(0.0, 34.0, size.width(), size.height() - 34.0);
    canvas.canvasScene()->render(&painter, chart, QRectF(origin, 0.0, chart.width(), chart.height()));
    painter.setPen(QPen(AppColors::color(QStringLiteral("PeriodLineColor")).toQColor(), 1.0));
    for (const auto &period : canvas.periodArray()) {
        // A one-pixel pen is sharp only on a pixel's centre: an end line at 120.7 after the shift
        // is drawn at 120.5.
        const double x = std::floor(period->getPeriodEndLineXCoordinate() - origin) + 0.5;
        if (x > 0.0 && x < size.width())
            painter.drawLine(QPointF(x, 0.0), QPointF(x, size.height()));
    }
    painter.drawLine(QPointF(0.0, 33.5), QPointF(size.width(), 33.5));
    painter.end();
    setDateClockForTesting(std::nullopt);
    return image;
}

} // namespace

TEST(ChartAxisGallery, AnAxisInEachTimeMode)
{
    const struct
    {
        quint64 mode;
        const char *name;
    } modes[] = {{kTimeModeDay, "chart-axis-day"},
                 {kTimeModeWeek, "chart-axis-week"},
                 {kTimeModeMonth, "chart-axis-month"},
                 {kTimeModeYear, "chart-axis-year"}};
    for (const auto &m : modes)
        gallery::shootImage(QString::fromLatin1(m.name), [&] { return renderAxis(m.mode); });
}
