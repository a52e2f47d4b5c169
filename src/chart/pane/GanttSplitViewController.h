#pragma once

#include "chart/pane/ProjectViewController.h"
#include "chart/load/ResourceLoadView.h"

#include <QObject>
#include <QPointer>
#include <QSplitter>

class QHeaderView;


// The Gantt split of a document window: the task outline on the left, the chart pane on the right.
// The outline's column header, level with the time scale, carries below it the strip that lies beside
// the resource-load rows, so that the first outline row stays level with the first chart row.
class GanttSplitViewController : public QObject
{
    Q_OBJECT
public:
    GanttSplitViewController(VLDocument *document, QObject *parent = nullptr);
    ~GanttSplitViewController() override;

    GanttTableViewController *ganttTableViewController() const { return m_table; }
    ProjectViewController *projectViewController() const { return m_pane; }
    // The outline side as the split shows it: the strip above the outline.
    QWidget *outlineSide() const { return m_outlineSide; }
    TQTableResourcesView *tableResourcesView() const { return m_strip; }

    // Hands both sides to the split (which owns them from then on) and styles its divider.
    void installInto(QSplitter *split);

    bool isActive() const { return m_isActive; }
    void setIsActive(bool value) { m_isActive = value; }
    // The divider's thickness: 2 until set.
    int dividerT() const { return m_dividerT == 0 ? 2 : m_dividerT; }
    void setDividerT(int value);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showResourcesView(int height);
    void placeStrip();

    GanttTableViewController *m_table = nullptr;
    QPointer<QWidget> m_outlineSide;
    QPointer<ProjectViewController> m_pane;
    QPointer<TQTableResourcesView> m_strip;
    QPointer<QHeaderView> m_header;
    int m_stripHeight = 0;
    QPointer<QSplitter> m_split;
    bool m_isActive = false;
    int m_dividerT = 0;
    bool m_sized = false;
};
