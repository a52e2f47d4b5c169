/*
 * Holds the selected colour and index as separate values, so setting one leaves the other alone;
 * until set, the colour is invalid and the index is -1. The view is a plain captioned button.
 */
#include "app/TouchBarItemTaskColor.h"

#include <QToolButton>

TouchBarItemTaskColor::TouchBarItemTaskColor(const QString &identifier, MainWindowController *controller,
                                             QObject *parent)
    : TouchBarItem(identifier, controller, parent)
{
    setCustomizationLabel(QStringLiteral("Bar Color"));
}

void TouchBarItemTaskColor::setSelectedColor(const QColor &color)
{
    m_selectedColor = color;
}

void TouchBarItemTaskColor::setSelectIndex(qsizetype index)
{
    m_selectIndex = index;
}

QWidget *TouchBarItemTaskColor::makeView()
{
    auto *button = new QToolButton;
    button->setText(customizationLabel());
    return button;
}
