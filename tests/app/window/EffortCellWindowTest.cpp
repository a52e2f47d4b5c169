// The outline's effort cell in the real window: a typed effort changes the task's length, which places
// it where a whole re-date puts it, and the chart draws red exactly the bars of the critical items.

#include "OutlineEditFixture.h"

#include "chart/bars/BarViews.h"
#include "chart/bars/PGRow.h"
#include "chart/rows/ChartRowKeeper.h"
#include "model/CriticalPaths.h"
#include "model/ProjectSettings.h"
#include "model/Relation.h"

#include <map>

namespace outlineedit {
namespace {

class EffortCellWindowTest : public OutlineEditTest
{
protected:
    ChartRowKeeper *keeper() const { return controller->ganttSplitViewController()->projectViewController()->rowOrganizer(); }
    // Every item's dates and whether it is critical, in the order of their numbers.
    std::string placement() const
    {
        project()->calculatingCriticalPath(true);
        std::map<qint64, std::string> lines;
        for (const auto &[id, item] : project()->allTasks())
            lines[id] = QStringLiteral("%1 %2..%3%4")
                            .arg(item->title(), item->startDate()->toIsoString(), item->endDate()->toIsoString(),
                                 item->isCriticalPath() ? QStringLiteral(" critical") : QString())
                            .toStdString();
        std::string all;
        for (const auto &[id, line] : lines)
            all += line + '\n';
        return all;
    }
    // The names of the items whose bars the chart draws as critical.
    QStringList redBars() const
    {
        QStringList names;
        for (const auto &[id, item] : project()->allTasks()) {
            const PGRow *row = keeper()->rowForTaskID(id);
            if (!row)
                continue;
            row->ensureBar();
            if (row->taskViewObject() && row->taskViewObject()->state().critical)
                names << item->title();
        }
        names.sort();
        return names;
    }
    QStringList criticalItems() const
    {
        QStringList names;
        for (const auto &[id, item] : project()->allTasks()) {
            if (item->isCriticalPath())
                names << item->title();
        }
        names.sort();
        return names;
    }
};

TEST_F(EffortCellWindowTest, ATypedEffortPlacesTheTaskAsARedateAndRedrawsTheCriticalBars)
{
    document()->projectSettings()->criticalPath()->setEnabled(true);
    // Survey -FF-> Design -FS-> Walls; Design is one person's work.
    ASSERT_TRUE(Relation::createDefaultFrom(ids.value(QStringLiteral("Survey")), ids.value(QStringLiteral("Design")),
                                            kFinishToFinish, 0.0, document()));
    ASSERT_TRUE(Relation::createDefaultFrom(ids.value(QStringLiteral("Design")), ids.value(QStringLiteral("Walls")),
                                            document()));
    task(QStringLiteral("Design"))->addResourceWithID(project()->addResource());
    project()->reDateAllTasks();
    project()->calculatingCriticalPath(true);
    settle();
    const struct
    {
        const char *typed;
        double hours;
    } cases[] = {{"3d", 24}, {"4h", 4}, {"2d", 16}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        ASSERT_TRUE(typeInto(QStringLiteral("Design"), QStringLiteral("effort"), QString::fromLatin1(c.typed)))
            << "the effort cell opened no editor";
        EXPECT_EQ(task(QStringLiteral("Design"))->effort(), c.hours * 3600.0);
        EXPECT_EQ(refusal(), QString());
        EXPECT_FALSE(criticalItems().isEmpty());
        EXPECT_EQ(redBars(), criticalItems());
        const std::string edited = placement();
        project()->reDateAllTasks();
        EXPECT_EQ(edited, placement());
    }
}

} // namespace
} // namespace outlineedit
