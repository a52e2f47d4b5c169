#pragma once

#include "table/GanttTableViewController.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class ChartEditActions;
class ChartEditingCommands;
class ChartRowKeeper;
class RowMouseTracking;
class GanttScrollView;
class GanttView;
class GanttHeaderScrollView;
class VLDocument;
namespace hugepageheap {
class HeapReserve;
}

// The chart pane: on first appearance it builds the chart canvas with its rows and connectors, the
// time-scale header with the resource-load rows above it, and joins the outline to the chart. It
// follows the model only while shown; while hidden one listener notes whether the plan changed, and a
// later appearance rebuilds the rows only then (otherwise it shows a selection made meanwhile).
class ProjectViewController : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectViewController(VLDocument *document, QWidget *parent = nullptr);
    ~ProjectViewController() override;

    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document) { m_document = document; }
    // The outline beside the chart; it scrolls vertically with the chart.
    GanttTableViewController *ganttTableViewController() const { return m_table; }
    void setGanttTableViewController(GanttTableViewController *table);

    bool isOpen() const { return m_isOpen; }
    // The first build, or the records made ahead for the first edit, could not get the memory they
    // asked for: the pane builds nothing more, and its window is to go.
    bool lackedMemory() const { return m_lackedMemory; }
    // A pane that only prints (a print or export copy's) is never edited: it makes nothing ready for edits.
    void setPrintsOnly() { m_printsOnly = true; }
    GanttView *ganttView() const { return m_canvas; }
    ChartRowKeeper *rowOrganizer() const { return m_rows; }
    ChartEditingCommands *editingCommands() const { return m_commands.get(); }
    ChartEditActions *editActions() const { return m_actions; }
    GanttScrollView *ganttScrollView() const { return m_scrollView; }
    GanttHeaderScrollView *headerScrollView() const { return m_headerScrollView; }

    // Builds the pane for the document and configures the chart; `piece` as the chart's
    // startConfiguration takes it. False when stopped.
    bool runProject(VLDocument *document, const std::function<bool()> &piece = {});
    void addNotifications();
    void removeNotifications();

    void viewWillAppear();
    // Held, the pane does not build itself on the event loop's next turn after it first shows: the
    // window that shows it under an open's progress builds it with appearInPieces.
    void holdFirstBuild(bool held) { m_buildHeld = held; }
    // viewWillAppear, the first build told `piece` between its stretches (see runProject). False when
    // stopped: the pane stays unbuilt, for its window to go.
    bool appearInPieces(const std::function<bool()> &piece);
    void viewWillDisappear();

signals:
    // The chart built its rows on first appearance: what depends on them can be judged now.
    void opened();
    // lackedMemory() became true.
    void memoryRanOut();
    // The load rows' area changed height: the outline's strip follows.
    void resourceAreaHeightChanged(int height);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool openOnFirstAppearance(const std::function<bool()> &piece);
    void lackMemory();
    void layoutChildren();
    void resourceAreaChanged();
    void joinOutline();
    void watchWhileAway();
    void stopWatching();
    // Whether the rows as they stand no longer show the plan.
    bool staleSinceAway() const;
    void showSelectionMadeAway();
    // Fresh heap memory for what the plan's first large builds take, `bytesPerItem` for each item of
    // the plan and at most `most`, taken a slice per idle turn and then let go to the allocator for
    // them; `then` runs once it is.
    void reserveHeapAhead(std::size_t bytesPerItem, std::size_t most, std::function<void()> then);
    void reserveHeapSlice(std::size_t target, const std::function<void()> &then);

    VLDocument *m_document = nullptr;
    QPointer<GanttTableViewController> m_table;
    QPointer<GanttTableViewController> m_joinedTable;
    bool m_isOpen = false;
    bool m_printsOnly = false;
    bool m_buildHeld = false;
    bool m_lackedMemory = false;
    // Set while the first build goes in pieces: the show's own build, queued before it, then waits for it.
    bool m_buildingInPieces = false;
    bool m_observing = false;
    GanttView *m_canvas = nullptr;
    ChartRowKeeper *m_rows = nullptr;
    std::unique_ptr<ChartEditingCommands> m_commands;
    ChartEditActions *m_actions = nullptr;
    RowMouseTracking *m_mouse = nullptr;
    GanttHeaderScrollView *m_headerScrollView = nullptr;
    GanttScrollView *m_scrollView = nullptr;
    // While hidden: the plan as the rows show it, and whether a change was heard since.
    QObject *m_awayWatcher = nullptr;
    std::unique_ptr<hugepageheap::HeapReserve> m_heapReserve;
    bool m_changedAway = true;
    const void *m_awayProject = nullptr;
    quint64 m_awayGeneration = 0;
    quint64 m_awayAssignments = 0;
    int m_awayChangeCount = 0;
    QList<qint64> m_awaySelection;
};
