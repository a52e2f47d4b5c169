/*
 * Builds a table side with a strip above it and a chart pane, and sizes the strip whenever the
 * pane reports a new resource area height. The widgets start without a parent, and the destructor
 * deletes them only while no split is recorded. installInto records the split and watches its
 * resizes, but leaves adding the widgets to the caller.
 */
#include "chart/GanttSplitViewController.h"

#include "chart/ProjectViewController.h"
#include "chart/ResourceLoadView.h"
#include "table/GantaTableViewController.h"

#include <QEvent>
#include <QSplitter>
#include <QVBoxLayout>

GanttSplitViewController::GanttSplitViewController(VLDocument *document, QObject *parent) : QObject(parent)
{
    m_table = new GantaTableViewController(document, this);
    m_outlineSide = new QWidget;
    auto *layout = new QVBoxLayout(m_outlineSide);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_strip = new TQTableResourcesView(m_outlineSide);
    m_strip->setFixedHeight(0);
    m_strip->hide();
    layout->addWidget(m_strip);
    layout->addWidget(m_table->view());
    m_pane = new ProjectViewController(document);
    m_pane->setGantaTableViewController(m_table);
    connect(m_pane, &ProjectViewController::resourceAreaHeightChanged, this,
            &GanttSplitViewController::showResourcesView);
}

GanttSplitViewController::~GanttSplitViewController()
{
    // The split owns the widgets once installed; before that they are ours.
    if (!m_split) {
        delete m_pane.data();
        delete m_outlineSide.data();
    }
}

void GanttSplitViewController::installInto(QSplitter *split)
{
    m_split = split;
    // Applies the stored value again: before a split was known, setDividerT could only keep it.
    setDividerT(m_dividerT);
    if (split) {
        // The split should hold both panes by now, as Qt ignores a stretch factor for an index
        // without a widget.
        split->setStretchFactor(1, 1);
        split->installEventFilter(this);
    }
}

bool GanttSplitViewController::eventFilter(QObject *watched, QEvent *event)
{
    // The outline a third, the chart the rest, once the split has its first width.
    if (watched == m_split && event->type() == QEvent::Resize && !m_sized && m_split->width() > 0 &&
        m_split->count() == 2) {
        m_sized = true;
        const int width = m_split->width();
        // Subtracting hands out the rounding rest too: 1000 becomes 333 and 667.
        m_split->setSizes({width / 3, width - width / 3});
    }
    return QObject::eventFilter(watched, event);
}

void GanttSplitViewController::setDividerT(int value)
{
    m_dividerT = value;
    if (m_split)
        m_split->setHandleWidth(dividerT());
}

void GanttSplitViewController::showResourcesView(int height)
{
    if (!m_strip)
        return;
    m_strip->setFixedHeight(height);
    m_strip->setVisible(height > 0);
}
