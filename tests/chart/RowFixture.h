#pragma once

#include "RowTestAxis.h"

#include "editing/EditingFixture.h"

#include "chart/bars/PGRow.h"
#include "chart/rows/RowOrganizer.h"
#include "model/ProjectSettings.h"

#include <QGraphicsScene>

#include <algorithm>

namespace charttest {

// The rows among a scene's items (the keeper also files them in bands).
inline qsizetype rowItemsIn(const QGraphicsScene *scene)
{
    const QList<QGraphicsItem *> items = scene->items();
    return std::count_if(items.cbegin(), items.cend(), [](QGraphicsItem *item) { return dynamic_cast<PGRow *>(item); });
}

using namespace editingtest;

// A document with an outline, a scene and a row keeper over a linear axis that starts at the
// project's start (Monday 5 January 2026, 09:00) at 10 pixels per hour.
class RowTest : public EditingTest
{
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        axis = std::make_unique<LinearTestAxis>(*project->startDate(), 10.0, 20000.0);
        scene = std::make_unique<QGraphicsScene>();
        keeper = std::make_unique<RowOrganizer>(document.get(), scene.get(), axis.get());
    }
    void TearDown() override
    {
        keeper.reset();
        scene.reset();
        EditingTest::TearDown();
    }

    // Builds the outline and the rows for it.
    void buildRows(const QString &text)
    {
        build(text);
        keeper->reBuildAllRows();
        keeper->drawAllRows();
    }
    PGRow *row(const QString &name) const { return keeper->rowForTaskID(id(name)); }
    double y(const QString &name) const { return row(name)->frame().y(); }
    bool hidden(const QString &name) const { return row(name)->isHiddenRow(); }
    void setCollapsed(const QString &name, bool collapsed) { group(id(name))->setCollapsedInUI(collapsed); }
    // Titles of the shown rows, top to bottom.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (const PGRow *r : keeper->visibleRows())
            titles << r->task()->title();
        return titles;
    }

    std::unique_ptr<LinearTestAxis> axis;
    std::unique_ptr<QGraphicsScene> scene;
    std::unique_ptr<RowOrganizer> keeper;
};

} // namespace charttest
