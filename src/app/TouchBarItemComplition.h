#pragma once

#include "app/TouchBarItem.h"

// The strip's completion slider, 0 to 100 percent, for the last selected task. Edits made elsewhere
// set its value so that it follows the task.
class TouchBarItemComplition : public TouchBarItem
{
    Q_OBJECT
public:
    TouchBarItemComplition(const QString &identifier, MainWindowController *controller, QObject *parent = nullptr);

    double value() const { return m_value; }
    // Moves the slider without editing the task.
    void setValue(double percent);

protected:
    QWidget *makeView() override;

private:
    double m_value = 50.0;
};
