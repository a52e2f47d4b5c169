#include "Gallery.h"

#include "chart/connectors/ArrowView.h"
#include "chart/bars/ChartBarFrames.h"
#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/rows/GanttGridView.h"
#include "chart/pane/GanttView.h"
#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/CriticalPaths.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "testsupport/TestSupport.h"
#include "appearance/AppColors.h"

#include <QApplication>
#include <QGraphicsRectItem>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

// Stand-ins for the rows: one row per task in outline order, the bar from the task's dates.
class PlanRows : public RowOrganizerInterface, public ChartBarFrames
{
public:
    // The project and the axis are borrowed and must outlive this object. Frames are worked out on
    // each call, so they follow the axis's current scale.
    PlanRows(const QList<qint64> &order, const Project *project, const ChartAxis *axis)
        : m_order(order), m_project(project), m_axis(axis)
    {
    }
    int rowCount() const override { return int(m_order.size()); }
    int visibleRowCount() const override { return int(m_order.size()); }
    const QList<qint64> &selectedRowsIndex() const override { return m_selected; }
    // Index 2, the third task, counts as the selected row.
    QList<qint64> m_selected{2};
    QRectF rowFrameForTask(qint64 taskID) const override
    {
        const qsizetype index = m_order.indexOf(taskID);
        // An unknown task gets an empty rectangle. Index 2 gives a top of 34 + 60 = 94, the 34
        // being the header's height.
        return index < 0 ? QRectF() : QRectF(0.0, 34.0 + 30.0 * double(index), 2000.0, 30.0);
    }
    QRectF barFrameForTask(qint64 taskID) const override
    {
        const TaskProtocolMTG *task = m_project->taskFromID(taskID);
        if (!task)
            return {};
        const QRectF row = rowFrameForTask(taskID);
        // Both dates are dereferenced, so a task needs a start and an end before its frame is
        // asked for.
        const double left = m_axis->xForDate(*task->startDate());
        const double right = m_axis->xForDate(*task->endDate());
        // A milestone is a 24-pixel square centred on its start date; in the row at 94 it runs
        // from 97 to 121.
        if (task->isMileStone())
            return QRectF(left - 12.0, row.top() + 3.0, 24.0, 24.0);
        // A very short task keeps a width of 2 pixels so that it stays visible. The 18-pixel bar
        // leaves 6 pixels free above and below.
        return QRectF(left, row.top() + 6.0, std::max(2.0, right - left), 18.0);
    }

private:
    QList<qint64> m_order;
    const Project *m_project;
    const ChartAxis *m_axis;
};

// Tasks linked by every relation type, the longest chain critical.
QImage renderConnectors()
{
    using testsupport::localDate;
    setDateClockForTesting(localDate(2026, 3, 4, 11, 0));
    VLDocument document;
    Project *project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), &document);
    project->setStartDateValue(localDate(2026, 3, 2, 8, 0));
    project->setEndDateValue(localDate(2026, 3, 31, 17, 0));
    document.projectSettings()->setHorizontalScale(GanttView::fixedScaleForTimeMode(0));
    QList<qint64> order;
    for (int i = 0; i < 6; ++i)
        order.append(project->addNewTask(i == 4 ? kMileStoneKind : kTaskKind, -1));
    Relation::createDefaultFrom(order[0], order[1], 0, 0.0, &document);            // finish-to-start
    Relation::createDefaultFrom(order[1], order[2], 0, 0.0, &document);
    Relation::createDefaultFrom(order[2], order[3], 3, 4 * 3600.0, &document);     // start-to-start
    Relation::createDefaultFrom(order[3], order[4], 1, 0.0, &document);            // finish-to-finish
    Relation::createDefaultFrom(order[5], order[0], 2, 0.0, &document);            // start-to-finish, upward
    // The critical path is enabled before the calculation, and both come after the links that form
    // the chain.
    document.projectSettings()->criticalPath()->setEnabled(true);
    project->calculatingCriticalPath(true);

    const QSize size(900, 260);
    GanttView canvas(&document);
    canvas.resize(size);
    // The canvas itself serves as the axis, so bars, arrows and header share one scale.
    PlanRows rows(order, project, &canvas);
    document.setRowOrganizer(&rows);
    canvas.startConfiguration();
    canvas.connectionOrganizer()->setBarFrames(&rows);
    canvas.updateGrid();
    canvas.ganttGridView()->selectRows();
    // The arrows take their ends from the bar frames, so those are set beforehand.
    canvas.connectionOrganizer()->reDrawAllArrowsConnections();
    canvas.setCurrentTimeViewPositionWithTimer();
    QList<QGraphicsRectItem *> bars;
    for (qint64 id : order) {
        const QRectF bar = rows.barFrameForTask(id);
        auto *item = canvas.canvasScene()->addRect(bar, Qt::NoPen, QColor(0x4a, 0x90, 0xd9));
        if (project->taskFromID(id)->isMileStone()) {
            // A square turned by 45 degrees is as wide as its diagonal. A side of 24 / 1.4142,
            // about 17, therefore gives a diamond that fills the 24-pixel frame.
            item->setRect(QRectF(0, 0, bar.width() / 1.4142, bar.width() / 1.4142));
            // Turning about the centre keeps the diamond in place; the default origin would swing
            // it around the item's corner.
            item->setTransformOriginPoint(item->rect().center());
            item->setPos(bar.center() - item->rect().center());
            item->setRotation(45.0);
        }
        bars.append(item);
    }

    // The canvas of an unshown chart is as wide as its axis.
    const QSize shot(std::min(size.width(), int(canvas.canvasWidth())), size.height());
    QImage image(shot, QImage::Format_ARGB32);
    image.fill(AppColors::color(QStringLiteral("GanttFillColor")).toQColor());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF header(0.0, 0.0, shot.width(), 34.0);
    painter.fillRect(header, AppColors::color(QStringLiteral("TableHeaderFillColor")).toQColor());
    canvas.timeHeaderView()->render(&painter, header, header);
    // Row frames already include the 34-pixel header offset, so the scene is copied from and to
    // the same rectangle.
    canvas.canvasScene()->render(&painter, QRectF(0, 34, shot.width(), shot.height() - 34),
                                 QRectF(0, 34, shot.width(), shot.height() - 34));
    painter.end();
    // Deleting an item also takes it out of its scene, so the canvas finds none of these left when
    // it is destroyed.
    qDeleteAll(bars);
    // The rows object is destroyed before the document, which must not keep a pointer to it.
    document.setRowOrganizer(nullptr);
    setDateClockForTesting(std::nullopt);
    return image;
}

} // namespace

TEST(ChartConnectorsGallery, EveryRelationTypeAndACriticalPath)
{
    gallery::shootImage(QStringLiteral("chart-connectors"), renderConnectors);
}
