#include "chart/pane/GanttSplitViewController.h"

#include "chart/pane/ProjectViewController.h"
#include "chart/load/ResourceLoadView.h"
#include "table/GanttTableHeaderView.h"
#include "table/GanttTableViewController.h"

#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

#include <QEvent>
#include <QSplitter>
#include <QVBoxLayout>

GanttSplitViewController::GanttSplitViewController(VLDocument *document, QObject *parent) : QObject(parent)
{
    m_table = new GanttTableViewController(document, this);
    m_outlineSide = new QWidget;
    auto *layout = new QVBoxLayout(m_outlineSide);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_table->view());
    if (auto *outline = qobject_cast<QTreeView *>(m_table->view())) {
        // The chart's scroll bar scrolls both; the outline keeps a horizontal bar as high as the
        // chart's, so that both panes end at the same line.
        outline->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        outline->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_header = outline->header();
    }
    // The strip beside the load rows lies under the column header, which is level with the time scale.
    m_strip = new TQTableResourcesView(m_header ? static_cast<QWidget *>(m_header.data()) : m_outlineSide.data());
    m_strip->hide();
    if (m_header)
        m_header->installEventFilter(this);
    m_pane = new ProjectViewController(document);
    m_pane->setGanttTableViewController(m_table);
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
    setDividerT(m_dividerT);
    if (split) {
        split->setStretchFactor(1, 1);
        split->installEventFilter(this);
    }
}

bool GanttSplitViewController::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize && watched == m_header)
        placeStrip();
    // The outline a third, the chart the rest, once the split has its first width.
    if (event->type() == QEvent::Resize && watched == m_split && !m_sized && m_split->width() > 0 &&
        m_split->count() == 2) {
        m_sized = true;
        const int width = m_split->width();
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
    m_stripHeight = std::max(0, height);
    // The header grows by the strip, so the first outline row stays level with the first chart row.
    if (m_header) {
        m_header->setFixedHeight(GanttTableHeaderView::kHeight + m_stripHeight);
        // The outline's rows start below the header at once, not at the next resize.
        if (QWidget *outline = m_header->parentWidget())
            QMetaObject::invokeMethod(outline, "updateGeometries");
    }
    placeStrip();
    m_strip->setVisible(m_stripHeight > 0);
}

void GanttSplitViewController::placeStrip()
{
    if (m_strip && m_header)
        m_strip->setGeometry(0, GanttTableHeaderView::kHeight, m_header->width(), m_stripHeight);
}
