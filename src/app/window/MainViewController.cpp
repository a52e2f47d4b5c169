/*
 * Nests the panes of a document window: a separator line above a split with the diagrams on the
 * left and the inspector on the right. The diagram side keeps the Gantt split and the network
 * diagram alive together and moves one of them at a time into its border view, by mode. The
 * inspector's collapsed flag changes by two routes, a call or a dragged divider, and both emit the
 * signal only when the flag really changes.
 */
#include "app/window/MainViewController.h"

#include "app/window/PlaceholderPane.h"
#include "app/window/VLTabBarController.h"
#include "network/NetworkDiagramView.h"
#include "appearance/AppColors.h"

#include <QPainter>
#include <QPaintEvent>
#include <QVBoxLayout>

namespace {

QColor dividerColour()
{
    return AppColors::color(QStringLiteral("SplitViewDiverColor")).toQColor();
}

// Fills the handle with one flat colour in place of the style's drawing, looking the colour up at
// each paint.
class DividerHandle : public QSplitterHandle
{
public:
    using QSplitterHandle::QSplitterHandle;

protected:
    void paintEvent(QPaintEvent *event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), dividerColour());
    }
};

// A one-point line in a palette colour, resolved at each paint so it follows the appearance.
class SeparatorLine : public QWidget
{
public:
    explicit SeparatorLine(QWidget *parent) : QWidget(parent) { setFixedHeight(1); }
    void setColourName(const QString &name)
    {
        m_colourName = name;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The name is empty until MainViewController::setDocument gives one; until then the line
        // takes up its height but paints nothing.
        if (m_colourName.isEmpty())
            return;
        QPainter painter(this);
        painter.fillRect(event->rect(), AppColors::color(m_colourName).toQColor());
    }

private:
    QString m_colourName;
};

} // namespace

// ---- MainSplitView ----

MainSplitView::MainSplitView(QWidget *parent) : QSplitter(Qt::Horizontal, parent)
{
    setHandleWidth(kDividerThickness);
    setChildrenCollapsible(false);
}

// QSplitter calls this itself as widgets are added and owns the handle it gets back.
QSplitterHandle *MainSplitView::createHandle()
{
    return new DividerHandle(orientation(), this);
}

// ---- SplitViewController ----

SplitViewController::SplitViewController(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_splitView = new MainSplitView(this);
    layout->addWidget(m_splitView);

    m_viewsDiagramViewController = new ViewsDiagramViewController(m_splitView);
    m_masterViewController = new VLTabBarController(m_splitView);
    // Exactly 300 wide: dragging the divider cannot widen or narrow it, only collapse it.
    m_masterViewController->setMinimumWidth(kInspectorWidth);
    m_masterViewController->setMaximumWidth(kInspectorWidth);
    // The order of these two calls fixes the indexes used below and in the size lists: 0 for the
    // diagrams, 1 for the inspector.
    m_splitView->addWidget(m_viewsDiagramViewController);
    m_splitView->addWidget(m_masterViewController);
    // Extra window width goes to the diagrams.
    m_splitView->setStretchFactor(0, 1);
    m_splitView->setStretchFactor(1, 0);
    m_splitView->setCollapsible(0, false);
    // Overrides, for the inspector alone, the ban on collapsing that MainSplitView sets for its
    // children.
    m_splitView->setCollapsible(1, true);
    // The signal comes from moving the divider, not from setSizes, which is why
    // setInspectorCollapsed keeps the flag itself.
    connect(m_splitView, &QSplitter::splitterMoved, this, [this] { noteCollapsedState(); });
}

bool SplitViewController::isInspectorCollapsed() const
{
    return m_collapsed;
}

void SplitViewController::setInspectorCollapsed(bool collapsed)
{
    QList<int> sizes = m_splitView->sizes();
    if (sizes.size() != 2)
        return;
    // With sizes 700 and 300 the total is 1000: collapsing asks for 1000 and 0, opening again for
    // 700 and 300. A total under 300 asks for 0 on the left, not a negative width.
    const int total = sizes[0] + sizes[1];
    if (collapsed)
        sizes = {total, 0};
    else
        sizes = {qMax(0, total - kInspectorWidth), kInspectorWidth};
    m_splitView->setSizes(sizes);
    // setSizes may not reach the widget before the split is laid out: the state is what was asked.
    if (m_collapsed != collapsed) {
        // The flag is set before the signal, so a slot that calls isInspectorCollapsed reads the
        // new state.
        m_collapsed = collapsed;
        emit inspectorCollapsedChanged(collapsed);
    }
}

void SplitViewController::noteCollapsedState()
{
    const QList<int> sizes = m_splitView->sizes();
    const bool collapsed = sizes.size() == 2 && sizes[1] == 0;
    // A drag reports many positions; only the one that crosses between zero and non-zero width
    // goes further.
    if (collapsed == m_collapsed)
        return;
    m_collapsed = collapsed;
    emit inspectorCollapsedChanged(collapsed);
}

// ---- ViewsDiagramViewController ----

ViewsDiagramViewController::ViewsDiagramViewController(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_borderView = new QWidget(this);
    m_borderView->setObjectName(QStringLiteral("borderView"));
    layout->addWidget(m_borderView);
    auto *borderLayout = new QVBoxLayout(m_borderView);
    borderLayout->setContentsMargins(0, 0, 0, 0);

    m_ganttSplitView = new QSplitter(Qt::Horizontal, this);
    m_ganttSplitView->setObjectName(QStringLiteral("ganttSplitView"));
    m_outlineView = new PlaceholderPane(QStringLiteral("GanttOutline"), m_ganttSplitView);
    m_chartView = new PlaceholderPane(QStringLiteral("GanttChart"), m_ganttSplitView);
    // The outline can be narrowed to almost nothing without collapsing.
    m_outlineView->setMinimumWidth(1);
    m_ganttSplitView->addWidget(m_outlineView);
    m_ganttSplitView->addWidget(m_chartView);
    m_ganttSplitView->setCollapsible(0, false);
    m_ganttSplitView->setCollapsible(1, false);
    m_ganttSplitView->setStretchFactor(0, 0);
    m_ganttSplitView->setStretchFactor(1, 1);
    m_ganttSplitView->setSizes({360, 640});
    // Both views start hidden and outside any layout, until showViewOfMode places one.
    m_ganttSplitView->hide();

    m_networkDiagramViewController = new NetworkDiagramViewController(this);
    m_networkDiagramViewController->hide();
}

void ViewsDiagramViewController::installGanttViews(QWidget *outline, QWidget *chart)
{
    // Read before any pane is swapped, so the divider can be put back at the end.
    const QList<int> sizes = m_ganttSplitView->sizes();
    // Passing the pane already installed must change nothing: without the second test it would be
    // deleted while still in use.
    if (outline && outline != m_outlineView) {
        QWidget *old = m_outlineView;
        m_ganttSplitView->replaceWidget(0, outline);
        // Caps the minimum at 1: an outline that asks for 200 gets 1, one that asks for 0 keeps 0.
        outline->setMinimumWidth(qMin(outline->minimumWidth(), 1));
        m_outlineView = outline;
        // replaceWidget does not delete the pane it takes out, so that is done here, once the
        // member points to the new one.
        delete old;
    }
    if (chart && chart != m_chartView) {
        QWidget *old = m_chartView;
        m_ganttSplitView->replaceWidget(1, chart);
        m_chartView = chart;
        delete old;
    }
    m_ganttSplitView->setCollapsible(0, false);
    m_ganttSplitView->setCollapsible(1, false);
    m_ganttSplitView->setSizes(sizes);
}

void ViewsDiagramViewController::showViewOfMode(quint64 mode)
{
    QLayout *layout = m_borderView->layout();
    // Take out whatever the border view shows.
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            // The view goes back to this container, hidden, so it outlives the switch and can be
            // shown again.
            widget->setParent(this);
        }
        // takeAt hands over the layout item; deleting it does not delete the widget it held.
        delete item;
    }
    // Set before the early return below, so a mode such as 2 leaves both flags false along with
    // the empty border view.
    m_ganttActive = mode == 0;
    m_networkActive = mode == 1;
    QWidget *shown = mode == 0 ? static_cast<QWidget *>(m_ganttSplitView)
                   : mode == 1 ? m_networkDiagramViewController
                               : nullptr;
    if (!shown)
        return;
    shown->setParent(m_borderView);
    layout->addWidget(shown);
    // Changing a widget's parent hides it, so it has to be shown explicitly.
    shown->show();
}

// ---- MainViewController ----

MainViewController::MainViewController(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_topSeparator = new SeparatorLine(this);
    m_topSeparator->setObjectName(QStringLiteral("topSeparator"));
    m_splitViewController = new SplitViewController(this);
    layout->addWidget(m_topSeparator);
    // The split takes all the height the separator leaves.
    layout->addWidget(m_splitViewController, 1);
}

void MainViewController::setDocument(VLDocument *document)
{
    m_document = document;
    // The member is a plain QWidget because SeparatorLine is local to this source file; the cast
    // holds as long as the constructor creates that type.
    static_cast<SeparatorLine *>(m_topSeparator)->setColourName(QStringLiteral("ToolBarSeparator"));
}
