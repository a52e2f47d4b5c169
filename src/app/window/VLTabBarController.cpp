/*
 * Builds an inspector panel in which a strip of tabs picks the pane shown below it. The
 * constructor sizes the panel, makes the four inspectors, then builds the strip, the content area
 * and the tabs; each step relies on the one before. A click or selectItem goes to
 * VLTabBarItem::setSelected, which calls back changeSelectedItem; that deselects the other tabs,
 * hides their panes, shows the new one and repaints the strip. The selected tab's number is the
 * shared state: the strip places its notch by it and layoutBar finds the pane to resize by it.
 */
#include "app/window/VLTabBarController.h"

#include "app/window/MainWindowController.h"
#include "app/window/PlaceholderPane.h"
#include "app/startup/ShellImages.h"
#include "inspectors/ProjectInspectorController.h"
#include "inspectors/ResourceInspectorController.h"
#include "inspectors/TaskInspectorController.h"
#include "inspectors/ViewInspectorController.h"
#include "platform/Localized.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"

#include <QEnterEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace {

// Names go without the generation suffix: InspectorLineColor finds the entry
// InspectorLineColor_11, in the variant of the appearance current at the call.
QColor paletteColour(const char *name)
{
    return AppColors::color(QString::fromLatin1(name)).toQColor();
}

// The rows, the Tab enum and the controllers array in setWithArray must keep the same order,
// because one tab number stands for the same tab in each.
struct TabEntry
{
    const char *title;
    const char *image;
    const char *selectImage;
};

// Tab number = row.
constexpr TabEntry kTabs[] = {
    {"Project", "inspector_project_inactive", "inspector_project_active"},
    {"View", "inspector_view_inactive", "inspector_view_active"},
    {"Resource", "inspector_resources_inactive", "inspector_resources_active"},
    {"Task", "inspector_task_inactive", "inspector_task_active"},
    {"Note", "inspector_notes_inactive", "inspector_notes_active"},
};

// The panel's width when its tabs are built: the split keeps it at exactly this.
constexpr int kPanelWidth = 300;

} // namespace

// ---- VLTabBarFlippedView ----

VLTabBarFlippedView::VLTabBarFlippedView(QWidget *parent) : QWidget(parent) {}

void VLTabBarFlippedView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void VLTabBarFlippedView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // Resolved at each paint, so the view follows a change of appearance.
    painter.fillRect(event->rect(), m_backgroundColor.isValid() ? m_backgroundColor
                                                                : paletteColour("InspectorBackgroundColor"));
}

// ---- VLTabBarNavigationView ----

VLTabBarNavigationView::VLTabBarNavigationView(VLTabBarController *tabController, QWidget *parent)
    : VLTabBarFlippedView(parent), m_tabController(tabController)
{
}

void VLTabBarNavigationView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double w = width();
    const double h = height();
    const qint64 s = m_tabController ? m_tabController->selectedTabNumber() : 0;
    const double a = w * 0.25 * double(s);
    // With a strip 300 wide and tab 1 current, a is 75 and b is 150. The quarter must agree with
    // m_tabWidth, which setWithArray also takes as a quarter of the width, or the notch would miss
    // its tab.
    const double b = w * 0.25 * double(s + 1);

    // Under the nonzero rule the column of the current tab lies outside this outline: a notch.
    QPainterPath background;
    background.setFillRule(Qt::WindingFill);
    background.moveTo(0, 0);
    background.lineTo(0, h);
    background.lineTo(a, h);
    background.lineTo(a, 0);
    background.lineTo(b, 0);
    background.lineTo(b, h);
    background.lineTo(w, h);
    background.lineTo(w, 0);
    background.closeSubpath();
    painter.fillPath(background, paletteColour("InspectorBackgroundFillColor"));

    // Each one-pixel line follows the bottom edge to the notch and turns up its side, so the
    // current tab looks joined to the content below. For tab 0 the left line falls wholly at x
    // below 0, and for tab 3 the right one starts at b = w, so the widget's edge clips them away.
    const QColor line = paletteColour("InspectorLineColor");
    QPainterPath left;
    left.moveTo(0, h);
    left.lineTo(0, h - 1);
    left.lineTo(a - 1, h - 1);
    left.lineTo(a - 1, -1);
    left.lineTo(a, -1);
    left.lineTo(a, h);
    left.closeSubpath();
    painter.fillPath(left, line);

    QPainterPath right;
    right.moveTo(b, 0);
    right.lineTo(b + 1, 0);
    right.lineTo(b + 1, h - 1);
    right.lineTo(w, h - 1);
    right.lineTo(w, h);
    right.lineTo(b, h);
    right.closeSubpath();
    painter.fillPath(right, line);
}

// ---- VLTabBarItem ----

VLTabBarItem::VLTabBarItem(const QString &title, const QRect &frame, VLTabBarController *tabController,
                           QWidget *parent)
    : VLTabBarFlippedView(parent), m_title(title), m_tabController(tabController)
{
    // The image view has to exist before the setters below, since both reach showLook, which
    // writes to it. The title label comes later, and showLook skips it while it is null.
    m_itemImageView = new QLabel(this);
    setGeometry(frame);
    setItemImage(shellimages::image(QStringLiteral("tabBarItem_DEFAULT")));
    setItemSelectImage(shellimages::image(QStringLiteral("tabBarItemSelect_DEFAULT")));
    m_tabLabel = new QLabel(title, this);
    m_tabLabel->setAlignment(Qt::AlignCenter);
    // Without text interaction the label ignores mouse presses, so a click on the title goes on to
    // the tab's mousePressEvent.
    m_tabLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    m_tabLabel->setGeometry(0, frame.height() - 20, frame.width(), 20);
    m_tabLabel->setFont(AppFonts::SFProTextLight13());
    setSelected(false);
}

void VLTabBarItem::setItemImage(const QPixmap &image)
{
    m_itemImage = image;
    showLook();
}

void VLTabBarItem::setItemSelectImage(const QPixmap &image)
{
    m_itemSelectImage = image;
    // The size in device independent pixels keeps a high resolution pixmap at its intended width.
    // An icon 20 wide in a tab 75 wide starts at (75 - 20) / 2 = 27. This setter alone places the
    // view, so the unselected icon is drawn in the same rectangle.
    const int imageWidth = qRound(image.deviceIndependentSize().width());
    m_itemImageView->setGeometry((width() - imageWidth) / 2, 9, imageWidth, 20);
    showLook();
}

void VLTabBarItem::setSelected(bool selected)
{
    m_selected = selected;
    showLook();
    // Only selecting calls the controller. It answers with setSelected(false) on the others, which
    // stops here, so the two do not call each other without end.
    if (selected && m_tabController)
        m_tabController->changeSelectedItem(this);
}

void VLTabBarItem::showLook()
{
    m_itemImageView->setPixmap(m_selected ? m_itemSelectImage : m_itemImage);
    if (!m_tabLabel)
        return;
    // The label's own palette is changed, not the tab's, so this does not set off another
    // PaletteChange in changeEvent.
    QPalette labelPalette = m_tabLabel->palette();
    labelPalette.setColor(QPalette::WindowText,
                          paletteColour(m_selected ? "InspectorBarHeaderSelectFontColor" : "InspectorBarHeaderFontColor"));
    m_tabLabel->setPalette(labelPalette);
}

void VLTabBarItem::mousePressEvent(QMouseEvent *event)
{
    VLTabBarFlippedView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        setSelected(true);
}

void VLTabBarItem::paintEvent(QPaintEvent *)
{
    // Clear: the strip's shape shows through.
}

void VLTabBarItem::changeEvent(QEvent *event)
{
    VLTabBarFlippedView::changeEvent(event);
    // The drawn icons and the label colour belong to one appearance: take the new one's.
    if (event->type() == QEvent::PaletteChange && m_tabController) {
        const qint64 row = m_number;
        if (row >= 0 && row < qint64(std::size(kTabs))) {
            m_itemImage = shellimages::image(QString::fromLatin1(kTabs[row].image));
            m_itemSelectImage = shellimages::image(QString::fromLatin1(kTabs[row].selectImage));
        }
        showLook();
    }
}

// ---- VLTabBarController ----

VLTabBarController::VLTabBarController(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("VLTabBarController"));
    setCursor(Qt::ArrowCursor);
    // The width must be set before setWithArray, which derives the tab width from it: 300 * 0.25 =
    // 75.
    resize(kPanelWidth, 600);
    loadView();
    QStringList titles;
    for (const TabEntry &tab : kTabs)
        titles.append(TQLocalized::string(QString::fromLatin1(tab.title)));
    setWithArray(titles);
}

VLTabBarController::~VLTabBarController() = default;

void VLTabBarController::loadView()
{
    // Made once, living with the panel.
    m_viewInspectorController = new ViewInspectorController(this);
    m_projectInspectorController = new ProjectInspectorController(this);
    m_resourceInspectorController = new ResourceInspectorController(this);
    m_taskInspectorController = new TaskInspectorController(this);
    for (QWidget *pane : std::initializer_list<QWidget *>{m_viewInspectorController, m_projectInspectorController,
                                                          m_resourceInspectorController, m_taskInspectorController})
        pane->hide();
}

void VLTabBarController::setWithArray(const QStringList &titles)
{
    const int w = width();
    const int h = height();
    // The tabs are children of the strip and die with it below, so the list lets go of their
    // pointers first.
    m_tabItems.clear();
    if (m_tabWidth == 0.0)
        m_tabWidth = w * 0.25;

    delete m_tabNavigation;
    m_tabNavigation = new VLTabBarNavigationView(this, this);
    m_tabNavigation->setBackgroundColor(paletteColour("InspectorBackgroundFillColor"));
    const int stripHeight = int(m_tabNavigation->navigationTabBarHeight());
    m_tabNavigation->setGeometry(0, 0, w, stripHeight);

    if (!m_tabContentView)
        m_tabContentView = new VLTabBarFlippedView(this);
    m_tabContentView->setGeometry(0, stripHeight, w, h - stripHeight);
    for (QWidget *pane : std::initializer_list<QWidget *>{m_viewInspectorController, m_projectInspectorController,
                                                          m_resourceInspectorController, m_taskInspectorController})
        pane->setParent(m_tabContentView);

    // The null stands for the Note tab, which has no pane, so selecting it leaves the content area
    // empty.
    QWidget *controllers[] = {m_projectInspectorController, m_viewInspectorController,
                              m_resourceInspectorController, m_taskInspectorController, nullptr};
    double x = 0.0;
    for (int i = 0; i < titles.size(); ++i) {
        // Rounding the running x, not adding up rounded widths, keeps the error of a fractional
        // tab width from growing. The height leaves the strip's last pixel row free for the line
        // drawn there.
        const QRect frame(qRound(x), 0, qRound(m_tabWidth), stripHeight - 1);
        auto *item = new VLTabBarItem(titles.at(i), frame, this, m_tabNavigation);
        const bool known = i < int(std::size(kTabs));
        item->setNumber(i);
        if (known) {
            item->setItemImage(shellimages::image(QString::fromLatin1(kTabs[i].image)));
            item->setItemSelectImage(shellimages::image(QString::fromLatin1(kTabs[i].selectImage)));
            item->setViewController(controllers[i]);
        }
        x += m_tabWidth;
        m_tabItems.append(item);
    }
    m_tabNavigation->show();
    m_tabContentView->show();
    // The window opens on the project inspector, its tab in the selected look.
    if (!m_tabItems.isEmpty())
        m_tabItems.first()->setSelected(true);
}

// The item must not be null, and its number must be its position in m_tabItems, since the pane to
// show is looked up by that number.
void VLTabBarController::changeSelectedItem(VLTabBarItem *item)
{
    for (VLTabBarItem *other : std::as_const(m_tabItems)) {
        if (other == item)
            continue;
        if (other->selected())
            other->setSelected(false);
        if (QWidget *view = other->viewController())
            view->hide();
    }
    // Set before the strip is told to repaint, because its paintEvent reads the number to place
    // the notch.
    m_selectedTabNumber = item->number();
    if (m_selectedTabNumber >= 0 && m_selectedTabNumber < m_tabItems.size()) {
        if (QWidget *view = m_tabItems.at(int(m_selectedTabNumber))->viewController()) {
            view->setGeometry(0, 0, m_tabContentView->width(), m_tabContentView->height());
            view->show();
        }
    }
    m_tabNavigation->update();
}

void VLTabBarController::selectItem(qint64 number)
{
    // With five tabs 0 to 4 pass, and -1 or 5 is ignored. Right after construction selectItem(0)
    // does nothing, as that tab is already current.
    if (number == m_selectedTabNumber || number < 0 || number >= m_tabItems.size())
        return;
    VLTabBarItem *item = m_tabItems.at(int(number));
    item->setSelected(true);
    changeSelectedItem(item);
}

VLDocument *VLTabBarController::document() const
{
    const auto *window = qobject_cast<const MainWindow *>(this->window());
    return window && window->windowController() ? window->windowController()->document() : nullptr;
}

void VLTabBarController::enterEvent(QEnterEvent *event)
{
    QWidget::enterEvent(event);
    setCursor(Qt::ArrowCursor);
}

void VLTabBarController::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutBar();
}

void VLTabBarController::layoutBar()
{
    // Strip and content follow the panel's width; the tabs keep their frames.
    if (!m_tabNavigation || !m_tabContentView)
        return;
    const int stripHeight = int(m_tabNavigation->navigationTabBarHeight());
    m_tabNavigation->setGeometry(0, 0, width(), stripHeight);
    // A panel shorter than the strip would give a negative height: 30 - 50 is held at 0.
    m_tabContentView->setGeometry(0, stripHeight, width(), qMax(0, height() - stripHeight));
    if (m_selectedTabNumber >= 0 && m_selectedTabNumber < m_tabItems.size()) {
        if (QWidget *view = m_tabItems.at(int(m_selectedTabNumber))->viewController())
            view->setGeometry(0, 0, m_tabContentView->width(), m_tabContentView->height());
    }
}
