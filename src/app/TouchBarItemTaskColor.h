#pragma once

#include "app/TouchBarItem.h"

#include <QColor>

// The strip's bar colour item: a button that opens the eight task bar colours; a swatch marks the
// selected task's colour and a tap gives the colour to every selected task.
class TouchBarItemTaskColor : public TouchBarItem
{
    Q_OBJECT
public:
    TouchBarItemTaskColor(const QString &identifier, MainWindowController *controller, QObject *parent = nullptr);

    QColor selectedColor() const { return m_selectedColor; }
    // Marks the swatch of this colour; none for a colour not among the eight or an invalid one.
    void setSelectedColor(const QColor &color);
    qsizetype selectIndex() const { return m_selectIndex; }
    void setSelectIndex(qsizetype index);

protected:
    QWidget *makeView() override;

private:
    QColor m_selectedColor;
    qsizetype m_selectIndex = -1;
};
