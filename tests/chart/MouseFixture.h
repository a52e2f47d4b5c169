#pragma once

#include "editing/EditingFixture.h"

#include "chart/connectors/ConnectionOrganizer.h"
#include "chart/axis/DrawingNetForProject.h"
#include "chart/pane/GanttView.h"
#include "chart/mouse/LinkDragging.h"
#include "chart/bars/PGRow.h"
#include "chart/mouse/RowMouseTracking.h"
#include "chart/rows/RowOrganizer.h"
#include "model/ProjectSettings.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"

#include <QCoreApplication>
#include <QTest>

namespace charttest {

using namespace editingtest;

// The chart as its pane holds it: a shown canvas over the document's calendar (Monday to Friday
// 08-12 and 13-17, 10 points per working hour), a row keeper on the canvas' scene with the canvas
// as its axis, and the canvas' mouse handling. The project starts Monday 5 January 2026 08:00.
class MouseTest : public EditingTest
{
protected:
    void SetUp() override
    {
        setUpWith(true);
        organizer = document->editingOrganizer();
        undo = document->undoManager();
        project->setStartDateValue(localDate(2026, 1, 5, 8, 0));
        project->setEndDateValue(localDate(2026, 3, 27, 17, 0));
        document->projectSettings()->setTimeMode(kTimeModeDay);
        document->projectSettings()->setHorizontalScale(72.0f);
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("GConnectTask"),
                                                        [this](const Notification &) { ++connectPosts; });
        NotificationCenter::defaultCenter().addObserver(this, QStringLiteral("GCompleteTask"),
                                                        [this](const Notification &) { ++completePosts; });
    }
    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(this);
        keeper.reset();
        view.reset();
        EditingTest::TearDown();
    }

    // Builds the outline, then the canvas, its rows and its mouse handling.
    void makeChart(const QString &text, const std::function<void()> &arrange = {})
    {
        keeper.reset();
        view.reset();
        build(text);
        if (arrange)
            arrange();
        view = std::make_unique<GanttView>(document.get());
        view->setAttribute(Qt::WA_DontShowOnScreen);
        view->resize(1000, 300);
        view->show();
        QCoreApplication::processEvents();
        keeper = std::make_unique<RowOrganizer>(document.get(), view->canvasScene(), view.get());
        view->startConfiguration();
        redraw();
        // The project's first day a little right of the visible area's left edge.
        view->setContentOffset(QPointF(view->xForDate(*project->startDate()) - 100.0, 0.0));
        tracking = new RowMouseTracking(view.get(), keeper.get());
    }
    // Rows placed anew from the model, as the row keeper does after a change.
    void redraw()
    {
        keeper->reBuildAllRows();
        keeper->drawAllRows();
        view->fitAllParentViewsToContent();
    }

    TaskProtocolMTG *item(const QString &name) const { return project->taskFromID(id(name)); }
    PGRow *row(const QString &name) const { return keeper->rowForTaskID(id(name)); }
    // The bar of a row in chart coordinates.
    QRectF bar(const QString &name) const
    {
        PGRow *r = row(name);
        return r->taskViewObject()->frame().translated(r->frame().topLeft());
    }
    double midY(const QString &name) const { return row(name)->frame().center().y(); }
    QPoint at(QPointF chartPoint) const { return view->mapFromScene(chartPoint); }
    QWidget *viewport() const { return view->viewport(); }

    void press(QPointF q, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseMove(viewport(), at(q));
        QTest::mousePress(viewport(), Qt::LeftButton, modifiers, at(q));
    }
    void dragTo(QPointF q, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(QEvent::MouseMove, at(q), viewport()->mapToGlobal(at(q)), Qt::NoButton, Qt::LeftButton,
                          modifiers);
        QCoreApplication::sendEvent(viewport(), &event);
    }
    void release(QPointF q, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::mouseRelease(viewport(), Qt::LeftButton, modifiers, at(q));
    }
    // Press, a first one-point step (the drag begins), the given points, release at the last.
    void drag(QPointF from, const QList<QPointF> &path, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        press(from, modifiers);
        dragTo(from + QPointF(1.0, 0.0), modifiers);
        for (QPointF p : path)
            dragTo(p, modifiers);
        release(path.isEmpty() ? from : path.last(), modifiers);
    }
    size_t undoSteps() const { return undo->undoArr().size(); }
    QList<const Relation *> relations() const
    {
        QList<const Relation *> result;
        for (const Relation *r : document->project()->relations())
            result.append(r);
        return result;
    }

    std::unique_ptr<GanttView> view;
    std::unique_ptr<RowOrganizer> keeper;
    RowMouseTracking *tracking = nullptr;
    int connectPosts = 0;
    int completePosts = 0;
};

} // namespace charttest
