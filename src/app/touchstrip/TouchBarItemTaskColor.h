#pragma once

#include "app/touchstrip/TouchBarItem.h"
#include "appearance/VLColor.h"

#include <QColor>
#include <QList>
#include <QPointer>

class InfoPopover;
class QScrollArea;
class TouchBarColorViewItem;

// The strip's bar colour item: a button that opens the eight task bar colours; a swatch marks the
// selected task's colour and a tap gives the colour to every selected task.
class TouchBarItemTaskColor : public TouchBarItem
{
    Q_OBJECT
public:
    // The identifier of the colour row inside the item's pop-up.
    static inline const QString kTaskColorsTouchItem = QStringLiteral("TaskColorsTouchItem");

    TouchBarItemTaskColor(const QString &identifier, MainWindowController *controller, QObject *parent = nullptr);
    ~TouchBarItemTaskColor() override;

    QColor selectedColor() const { return m_selectedColor; }
    // Marks the swatch of this colour; none for a colour not among the eight or an invalid one.
    void setSelectedColor(const QColor &color);
    qsizetype selectIndex() const { return m_selectIndex; }
    // Moves the mark; an index past the last swatch (or -1) marks none.
    void setSelectIndex(qsizetype index);

    // Builds the colour row afresh from the palette for its identifier; null for any other. The
    // caller owns the row.
    QWidget *touchBarMakeItemForIdentifier(const QString &identifier);
    // A swatch of the row was touched: it is marked and its colour goes to the selected tasks.
    void selectedItem(TouchBarColorViewItem *swatch);

    const QList<TouchBarColorViewItem *> &items() const { return m_items; }
    // The pop-up holding the row, made when the button first opens it.
    InfoPopover *popover() const;
    void showPopover();

protected:
    QWidget *makeView() override;

private:
    qsizetype indexOfColor(const QColor &color) const;

    QList<VLColor> m_colors;
    QColor m_selectedColor;
    qsizetype m_selectIndex = -1;
    QList<TouchBarColorViewItem *> m_items;
    QPointer<QScrollArea> m_strip;
    QPointer<InfoPopover> m_popover;
};
