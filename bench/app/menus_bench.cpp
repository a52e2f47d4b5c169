// Opening the window's menus on a large plan: the generated Microsoft Project XML file of 10,000 rows,
// opened through the application delegate as the program opens it, with 1,000 tasks selected (every
// tenth, so the selection is cut into many runs).
//  - OpenMenusAfterSelection: a new selection, then each of the Edit, Editor, Project and View menus
//    and the chart's context menu about to open (what the person waits for after a click).
//  - OpenMenusAgain: the same menus opened again with nothing changed.
// Aim: under 5 ms for one menu.
// Run: QT_QPA_PLATFORM=offscreen ./build/bench/menus_bench
#include <benchmark/benchmark.h>

#include "../../tests/testsupport/LargePlanXml.h"

#include "app/startup/AppDelegate.h"
#include "app/menus/GanttContextMenu.h"
#include "app/window/MainWindowController.h"
#include "app/startup/ShellPanels.h"
#include "app/menus/WindowCommands.h"
#include "document/VLDocument.h"
#include "model/Project.h"

#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>

#include <algorithm>

namespace {

class DiscardingPanels : public ShellPanels
{
public:
    Review reviewChanges(QWidget *, const QString &) override { return Review::Discard; }
};

struct Window
{
    MainWindowController *controller = nullptr;
    QList<qint64> selections[2];
};

Window &window()
{
    static QTemporaryDir dir;
    static Window opened = [] {
        Window made;
        const QString file = dir.filePath(QStringLiteral("Large plan.xml"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(largeplan::mspdiPlan()) < 0)
            return made;
        out.close();
        auto *delegate = new AppDelegate;
        delegate->setQuitsWhenLastWindowCloses(false);
        delegate->setPanels(std::make_unique<DiscardingPanels>());
        delegate->applicationWillFinishLaunching();
        VLDocument *document = delegate->openDocument(file);
        if (!document)
            return made;
        made.controller = delegate->windowControllerForDocument(document);
        QList<qint64> ids;
        for (const auto &[id, task] : document->project()->allTasks())
            ids.append(id);
        ids = document->project()->taskIDsSortedByPosition(ids);
        for (qsizetype i = 0; i < ids.size() && made.selections[0].size() < 1000; i += 10) {
            made.selections[0].append(ids.at(i));
            made.selections[1].append(ids.at(std::min(i + 1, ids.size() - 1)));
        }
        qAddPostRoutine([] {
            if (AppDelegate *own = AppDelegate::shared()) {
                for (MainWindowController *controller : QList<MainWindowController *>(own->windowControllers()))
                    controller->window()->close();
                QCoreApplication::sendPostedEvents();
                delete own;
            }
        });
        return made;
    }();
    return opened;
}

void openMenus(MainWindowController *controller)
{
    WindowCommands *commands = controller->commands();
    for (const char *name : {"Edit", "Editor", "Project", "View"})
        emit commands->menu(QString::fromLatin1(name))->aboutToShow();
    emit controller->ganttContextMenu()->aboutToShow();
}

void OpenMenusAfterSelection(benchmark::State &state)
{
    Window &opened = window();
    if (!opened.controller) {
        state.SkipWithError("the plan did not open");
        return;
    }
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        opened.controller->selectionRowsWasChanged(opened.selections[turn++ % 2], nullptr);
        state.ResumeTiming();
        opened.controller->commands()->invalidate();
        openMenus(opened.controller);
    }
}
BENCHMARK(OpenMenusAfterSelection)->Unit(benchmark::kMillisecond);

void OpenMenusAgain(benchmark::State &state)
{
    Window &opened = window();
    if (!opened.controller) {
        state.SkipWithError("the plan did not open");
        return;
    }
    opened.controller->selectionRowsWasChanged(opened.selections[0], nullptr);
    for (auto _ : state)
        openMenus(opened.controller);
}
BENCHMARK(OpenMenusAgain)->Unit(benchmark::kMillisecond);

} // namespace
