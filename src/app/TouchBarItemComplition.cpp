#include "app/TouchBarItemComplition.h"

#include <QSlider>

TouchBarItemComplition::TouchBarItemComplition(const QString &identifier, MainWindowController *controller,
                                               QObject *parent)
    : TouchBarItem(identifier, controller, parent)
{
    setCustomizationLabel(QStringLiteral("Completed"));
}

void TouchBarItemComplition::setValue(double percent)
{
    m_value = percent;
}

QWidget *TouchBarItemComplition::makeView()
{
    auto *slider = new QSlider(Qt::Horizontal);
    slider->setRange(0, 100);
    slider->setValue(int(m_value));
    return slider;
}
