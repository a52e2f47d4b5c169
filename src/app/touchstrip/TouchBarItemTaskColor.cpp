/*
 * Offers the task palette as a row of swatches in a pop-up and gives the pressed colour to the
 * selected tasks. Each opening rebuilds the row, rereading the palette and deriving the mark from
 * m_selectedColor. m_colors, m_items and m_selectIndex share one numbering, and setSelectIndex
 * moves the mark so that the old swatch loses it before the new one gets it. A press goes from the
 * swatch's action to selectedItem, which moves the mark and then recolours the selection;
 * setSelectedColor moves the mark without editing a task.
 */
#include "app/touchstrip/TouchBarItemTaskColor.h"

#include "app/window/MainWindowController.h"
#include "app/startup/ShellImages.h"
#include "app/touchstrip/TouchBarColorViewItem.h"
#include "app/window/VLTabBarController.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "editing/TaskColoring.h"
#include "inspectors/TaskInspectorController.h"
#include "platform/NotificationCenter.h"
#include "appearance/AppColors.h"
#include "ui/controls/InfoPopover.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QToolButton>

namespace {
constexpr int kSwatchWidth = 65;
constexpr int kSwatchSpacing = 8;
constexpr int kSwatchMargin = 3;
constexpr int kStripHeight = 44;
} // namespace

TouchBarItemTaskColor::TouchBarItemTaskColor(const QString &identifier, MainWindowController *controller,
                                             QObject *parent)
    : TouchBarItem(identifier, controller, parent), m_colors(AppColors::defaultTaskColors())
{
    setCustomizationLabel(QStringLiteral("Bar Color"));
}

TouchBarItemTaskColor::~TouchBarItemTaskColor()
{
    // Should the pop-up take the row along, m_strip reads null and the second delete has no
    // effect.
    delete m_popover.data();
    delete m_strip.data();
}

InfoPopover *TouchBarItemTaskColor::popover() const
{
    return m_popover.data();
}

qsizetype TouchBarItemTaskColor::indexOfColor(const QColor &color) const
{
    // A default-constructed QColor is invalid, so no swatch is marked until a colour has been set.
    if (!color.isValid())
        return -1;
    // Exact comparison, as the model compares bar colours.
    return m_colors.indexOf(VLColor::fromQColor(color));
}

void TouchBarItemTaskColor::setSelectedColor(const QColor &color)
{
    // Remembered because every rebuild of the row looks its index up again, and the row may not
    // exist yet.
    m_selectedColor = color;
    setSelectIndex(indexOfColor(color));
}

void TouchBarItemTaskColor::setSelectIndex(qsizetype index)
{
    // The stored index can be valid while no row is built, or lie past its end, so both bounds are
    // tested before a swatch is touched.
    if (m_selectIndex >= 0 && m_selectIndex < m_items.size())
        m_items[m_selectIndex]->setSelected(false);
    // Negative values become -1, but an index past the end is kept: with eight swatches, 9 marks
    // none and selectIndex() still returns 9.
    m_selectIndex = index < 0 ? -1 : index;
    if (m_selectIndex >= 0 && m_selectIndex < m_items.size())
        m_items[m_selectIndex]->setSelected(true);
}

QWidget *TouchBarItemTaskColor::touchBarMakeItemForIdentifier(const QString &identifier)
{
    if (identifier != kTaskColorsTouchItem)
        return nullptr;
    m_colors = AppColors::defaultTaskColors();
    // Assigned directly, not through setSelectIndex: the old swatches are about to go, and the
    // loop below marks the new one.
    m_selectIndex = indexOfColor(m_selectedColor);
    // The previous row's swatches go with it.
    m_items.clear();
    // m_items holds plain pointers, so it is emptied before their widgets die; otherwise
    // setSelectIndex could reach a deleted swatch.
    delete m_strip.data();

    auto *scrollView = new QScrollArea;
    scrollView->setObjectName(kTaskColorsTouchItem);
    scrollView->setFrameShape(QFrame::NoFrame);
    scrollView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollView->resize(60, kStripHeight);
    auto *content = new QWidget;
    auto *row = new QHBoxLayout(content);
    // The right margin equals one gap, so each swatch accounts for exactly one width and one gap.
    // Top and bottom leave 44 - 2 * 3 = 38, the height a swatch asks for.
    row->setContentsMargins(0, kSwatchMargin, kSwatchSpacing, kSwatchMargin);
    row->setSpacing(kSwatchSpacing);
    for (qsizetype i = 0; i < m_colors.size(); ++i) {
        auto *swatch = new TouchBarColorViewItem(content);
        swatch->setObjectName(QStringLiteral("item%1").arg(i));
        swatch->setColor(m_colors[i].toQColor());
        swatch->setIndex(i);
        swatch->setSelected(i == m_selectIndex);
        swatch->setFixedWidth(kSwatchWidth);
        swatch->setActionSelected([this](TouchBarColorViewItem *touched) { selectedItem(touched); });
        row->addWidget(swatch);
        m_items.append(swatch);
    }
    // Eight colours give 8 * (65 + 8) = 584; showPopover repeats this sum for the pop-up's size.
    const int width = int(m_colors.size()) * (kSwatchWidth + kSwatchSpacing);
    content->setFixedSize(width, kStripHeight);
    scrollView->setWidget(content);
    m_strip = scrollView;
    return scrollView;
}

void TouchBarItemTaskColor::selectedItem(TouchBarColorViewItem *swatch)
{
    // The mark moves even when no task is selected. A null swatch is not in the list, so its index
    // is -1 and the mark is cleared.
    setSelectIndex(m_items.indexOf(swatch));
    VLDocument *document = this->document();
    if (!document || !swatch)
        return;
    const QList<qint64> selection = document->editingOrganizer()->selectedTaskID();
    if (selection.isEmpty())
        return;
    // One undo step for the whole selection; tasks already of this colour stay as they are.
    TaskColoring::colorTasks(document, selection, swatch->color());
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("TTColor"), QVariant(), document);
    // A single selected task leaves the inspector as it is; from two on it is handed the id -1,
    // provided the window, its tab controller and the inspector all exist.
    if (selection.size() >= 2) {
        MainWindowController *controller = windowController();
        VLTabBarController *tabs = controller ? controller->masterViewController() : nullptr;
        if (TaskInspectorController *inspector = tabs ? tabs->taskInspectorController() : nullptr)
            inspector->setTaskID(-1);
    }
}

void TouchBarItemTaskColor::showPopover()
{
    if (!m_popover) {
        m_popover = new InfoPopover(hasView() ? view()->window() : nullptr);
    }
    // The old strip is deleted inside this call, before the pop-up receives the new one. Building
    // it first also fills m_items, which the width below is computed from.
    QWidget *strip = touchBarMakeItemForIdentifier(kTaskColorsTouchItem);
    m_popover->setContentWidget(strip);
    const int fullWidth = int(m_items.size()) * (kSwatchWidth + kSwatchSpacing);
    m_popover->setContentSize(QSize(fullWidth, kStripHeight));
    if (hasView())
        m_popover->showRelativeToRect(view()->rect(), view(), InfoPopover::Edge::MinY);
}

QWidget *TouchBarItemTaskColor::makeView()
{
    auto *button = new QToolButton;
    button->setObjectName(identifier());
    button->setToolTip(customizationLabel());
    const QPixmap picture = shellimages::image(QStringLiteral("tb_colorbar"));
    if (picture.isNull()) {
        button->setText(customizationLabel());
    } else {
        button->setIcon(picture);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    connect(button, &QToolButton::clicked, this, &TouchBarItemTaskColor::showPopover);
    return button;
}
