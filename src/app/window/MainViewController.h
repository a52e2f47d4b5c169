#pragma once

#include <QSplitter>
#include <QWidget>

class NetworkDiagramViewController;
class PlaceholderPane;
class VLDocument;
class VLTabBarController;
class ViewsDiagramViewController;

// The window's split between the views container and the inspector panel: its divider is drawn in
// the divider colour, 3 points thick.
class MainSplitView : public QSplitter
{
    Q_OBJECT
public:
    explicit MainSplitView(QWidget *parent = nullptr);
    static constexpr int kDividerThickness = 3;

protected:
    QSplitterHandle *createHandle() override;
};

// Item 0 the views container, item 1 the inspector panel, which is exactly 300 points wide or
// collapsed.
class SplitViewController : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kInspectorWidth = 300;

    explicit SplitViewController(QWidget *parent = nullptr);

    VLTabBarController *masterViewController() const { return m_masterViewController; }
    ViewsDiagramViewController *viewsDiagramViewController() const { return m_viewsDiagramViewController; }
    MainSplitView *splitView() const { return m_splitView; }

    // The inspector panel's collapsed state; every change, by the user or by code, is announced.
    bool isInspectorCollapsed() const;
    void setInspectorCollapsed(bool collapsed);

signals:
    void inspectorCollapsedChanged(bool collapsed);

private:
    void noteCollapsedState();

    MainSplitView *m_splitView = nullptr;
    VLTabBarController *m_masterViewController = nullptr;
    ViewsDiagramViewController *m_viewsDiagramViewController = nullptr;
    bool m_collapsed = false;
};

// The views container: its border view shows either the Gantt split (outline beside chart) or the
// network diagram. The window controller chooses by view mode; both exist from creation on.
class ViewsDiagramViewController : public QWidget
{
    Q_OBJECT
public:
    explicit ViewsDiagramViewController(QWidget *parent = nullptr);

    QWidget *borderView() const { return m_borderView; }
    // The split of outline (item 0) and chart (item 1).
    QSplitter *ganttSplitView() const { return m_ganttSplitView; }
    // What the border view shows in Gantt mode: the split above.
    QWidget *ganttSplitViewController() const { return m_ganttSplitView; }
    NetworkDiagramViewController *networkDiagramViewController() const { return m_networkDiagramViewController; }
    QWidget *outlineView() const { return m_outlineView; }
    QWidget *chartView() const { return m_chartView; }

    // Puts the real outline table and chart pane in the Gantt split in place of the two empty panes
    // (which are deleted); the split takes ownership. Either may be null to keep its current pane.
    // Call it once the window exists; the split's sizes are kept.
    void installGanttViews(QWidget *outline, QWidget *chart);

    // Shows the view of the mode (0 Gantt split, 1 network diagram) in the border view, pinned to its
    // edges; any other value leaves the border view empty.
    void showViewOfMode(quint64 mode);
    // Which of the two is shown: what the chart and diagram read as their active flag.
    bool isGanttActive() const { return m_ganttActive; }
    bool isNetworkDiagramActive() const { return m_networkActive; }

private:
    QWidget *m_borderView = nullptr;
    QSplitter *m_ganttSplitView = nullptr;
    QWidget *m_outlineView = nullptr;
    QWidget *m_chartView = nullptr;
    NetworkDiagramViewController *m_networkDiagramViewController = nullptr;
    bool m_ganttActive = false;
    bool m_networkActive = false;
};

// The content of a document window: a thin separator line above the split.
class MainViewController : public QWidget
{
    Q_OBJECT
public:
    explicit MainViewController(QWidget *parent = nullptr);

    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document);
    QWidget *topSeparator() const { return m_topSeparator; }
    SplitViewController *splitViewController() const { return m_splitViewController; }

private:
    VLDocument *m_document = nullptr;
    QWidget *m_topSeparator = nullptr;
    SplitViewController *m_splitViewController = nullptr;
};
